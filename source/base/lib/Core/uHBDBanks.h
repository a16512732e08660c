// Look-ups over the bank tables: the banks of each home country, a bank's
// codes, and the bank of a bank code or SWIFT code among the banks of the
// build's home country.
//
// The home-country list is filled at unit initialisation (after uHBDConsts)
// from CFxHBDriverCommon::HBDCountry and emptied at finalisation; the
// look-ups by code answer hbbNone outside that span.
#pragma once

#include "base/lib/Core/iHBD.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct CFxHBDBankCommon {
  CFxHBDBankCommon() = delete;

  // `banks` := the banks of "CZ" (34), "SK" (15) or "CH" (5), in their
  // list order; the code is compared exactly, and for any other code
  // `banks` is left as it is.
  static void BanksForCountry(StringView country, TZtHBDBankArray& banks);
  // `bank` is in the list of that country.
  static bool IsBankForCountry(StringView country, TZtHBDBank bank);
};

struct CFxHBDBank {
  CFxHBDBank() = delete;

  // A bank outside the enumeration is an assertion failure.
  static String BankCode(TZtHBDBank bank);
  static String SwiftCode(TZtHBDBank bank);
  // The first bank of the home-country list whose code equals the given one
  // ignoring case; hbbNone when none does.
  static TZtHBDBank BankWithBankCode(StringView bankCode);
  static TZtHBDBank BankWithSwiftCode(StringView swiftCode);
  // "OUR", "BEN" or "SHA"; another ordinal is an assertion failure.
  static String ForeignIssueAsText(TZtHBDForeignIssue value);
};

// The banks of the build's home country.
const TZtHBDBankArray& ZtHBDHomeCountryBanks();

// Unit initialisation / finalisation.
void InitializeHBDBanks();
void FinalizeHBDBanks();

}  // namespace zt
