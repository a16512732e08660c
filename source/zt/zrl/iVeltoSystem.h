// `ZRLVeltoSystem`: which edition of the maker's product line hosts the
// framework, with its codes, identification text and contact addresses.
//
// Editions and what they give (identification, file-name code, internal
// code, raw code, output code; every known edition links in colour $FF0000):
//    0: "Kestrix", "Kestrix", "K3", "K3", "K3"
//    2: "Kestrix", "Kestrix", "K4", "K4", "K4"
//    3: "Kestrix", "Kestrix", "K1", "K1", "K3"
//    4: "Kestrix", "Kestrix", "K4", "Q4", "K4"
//   10: "BRANDEL", "Kestrix", "K4", "K4", "K4"
// Another edition gives empty codes, and an internal assertion "Unknown
// system %d" for the identification, the file-name code and the colour.
// Edition 11 is known only to IsBrandel.
//
// The contact addresses are placeholders of this build (the ".example"
// domain), one set per national localisation; a localisation outside the
// three is an internal assertion (CFxLocalization.UnknownLocalizationText).
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

inline constexpr char16_t SZRLUnknownSystem[] = u"Unknown system %d";

// A platform colour value: red in the low byte, blue in the third.
using TColor = Integer;

struct ZRLVeltoSystem {
  ZRLVeltoSystem() = delete;

  // The running edition (ZtSystemID).
  static Integer SystemID();
  // True when the low 8 bits of `edition` are the running edition.
  static bool IsActualSystem(Integer edition);
  static bool IsVELTOK1();  // edition 3
  static bool IsVELTOK4();  // edition 2 or 4
  static bool IsBrandel();  // edition 10 or 11

  static String SystemIdentification();
  static String SystemIdentification(Integer edition);
  static String FileNameCode();
  static String FileNameCode(Integer edition);
  static String InternalSystemCode();
  static String InternalSystemCode(Integer edition);
  static String RawSystemCode();
  static String RawSystemCode(Integer edition);
  static String SystemOutCode();
  static String SystemOutCode(Integer edition);
  static TColor SystemLinkColor();
  static TColor SystemLinkColor(Integer edition);

  static String VeltoEmail();
  static String VeltoWWWAddress();
  static String SystemEmailAddress();
  static String SystemWWWAddress();
};

}  // namespace zt
