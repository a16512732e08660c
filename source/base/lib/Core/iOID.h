// Object identifiers (OIDs): the static toolbox `CFxOID` that makes random
// OIDs, increments sequential ones, tells the null, full, empty and system
// values, validates an OID against a connection's infix and site, orders
// OIDs and converts them to and from numbers.
//
// An OID is ten characters over the digits "0-9A-Z" (upper case only), in
// one of two layouts told apart by the first character:
// - site-suffixed: counter digits, least significant first, then an optional
//   infix, then the site ("01" by default);
// - marked: "~" or "#", the optional infix, then the counter digits, most
//   significant first (the sites "~~" and "##" stand for these layouts).
//
// Only `Inc` and `CreateRandomOIDInSite` with an over-long posfix raise
// (`EOID`); every other operation answers bad input with a plain result.
// `CFxOID` keeps no state: any thread may call it.
#pragma once

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct IZtApplicationContext;

RTL_DECLARE_EXCEPTION(EOID, Exception)

inline constexpr char16_t SZtOIDOutOfRange[] = u"Out of range (Order %d)";
inline constexpr char16_t SZtOIDWrongLength[] = u"Wrong length (Length %d)";
inline constexpr char16_t SZtOIDPosfixTooLong[] = u"Posfix too long (Length %d)";
// The counter of a site-suffixed OID has overflowed.
inline constexpr char16_t SZtOIDMaxSizeReached[] =
    u"Bola dosiahnutá maximálna veľkosť OID.\r\n"
    u"Zapnite používanie novej schémy pre generovanie identifikátorov v nastavení spojenia v "
    u"aplikácii Morvane.";
// The counter of a marked OID with an infix has overflowed.
inline constexpr char16_t SZtOIDMaxSizeInRangeReached[] =
    u"Bola dosiahnutá maximálna veľkosť OID v danom rozsahu.\r\n"
    u"Použite nový rozsah pomocou zmeny OID infix pre generovanie ID v nastavení spojenia v "
    u"aplikácii Morvane.";
// The counter of a marked OID without an infix has overflowed.
inline constexpr char16_t SZtOIDMaxSizeContactMaker[] =
    u"Bola dosiahnutá maximálna veľkosť OID.\r\nKontaktujte výrobcu systému.";

struct CFxOID {
  CFxOID() = delete;

  // A random OID in site "01" (the context plays no part).
  static String CreateRandomOID(IZtApplicationContext* appContext);
  static String CreateRandomOID(IZtApplicationContext* appContext, StringView posfix);
  // 8 random digits and the site; never the null OID. The site's length is
  // not checked.
  static String CreateRandomOIDInSite(StringView site);
  // (8 - posfix length) random digits, the posfix and the site; never the
  // null OID. A posfix of 8 or more characters leaves no random digit and
  // raises EOID "Posfix too long (Length %d)".
  static String CreateRandomOIDInSite(StringView site, StringView posfix);

  // The OID with its digit of `order` (1 = least significant) incremented,
  // carrying into the more significant counter digits. Raises EOID: "Out of
  // range (Order %d)" for an order below 1 or one that names no place in
  // the counter side of the string (above 10 in the site-suffixed layout,
  // the marker or beyond in the marked one); "Wrong length (Length %d)" for
  // a text not 10 characters long; the overflow texts when the counter
  // cannot grow. A character that is no digit becomes "0" without carry.
  static String Inc(StringView currentOID, Integer order, StringView oidInfix);

  // Ten characters, all digits (after the marker in the marked layout).
  static bool IsValid(StringView id);
  // IsValid, and of this infix and site (compared exactly).
  static bool IsValid(StringView id, StringView oidInfix, StringView site);
  static bool IsValidLength(StringView id) { return id.size() == 10; }
  static bool IsZeroOrValidLength(StringView id) { return id.empty() || IsValidLength(id); }
  // Not 10 characters long, the null OID, or ten blanks.
  static bool IsEmpty(StringView id);
  static bool IsFull(StringView id) { return id == Full(); }
  static bool IsEmptyOrFull(StringView id) { return IsEmpty(id) || IsFull(id); }
  // A site-suffixed OID whose 8th character is "0".
  static bool IsSystem(StringView id);
  // `id`, or the null OID when it is empty.
  static String GetCorrectWhenEmpty(StringView id);
  static String Null() { return u"0000000000"; }
  static String Full() { return u"__________"; }
  // Negative, 0 or positive. Equal texts 0; an empty second 1 (before an
  // empty first -1); site-suffixed OIDs by their reversed text (site, then
  // counter from the most significant digit); marked after site-suffixed;
  // two marked by their text.
  static Integer Compare(StringView first, StringView second);
  static Int64 ToInt(StringView id);
  static String ToOID(Int64 value, StringView site);
  static constexpr Integer Length() { return 10; }
};

}  // namespace zt
