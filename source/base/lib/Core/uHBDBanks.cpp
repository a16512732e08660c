// Bank look-ups and the home-country bank list.
#include "base/lib/Core/uHBDBanks.h"

#include <initializer_list>

#include "base/lib/Core/uHBDConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

namespace {

// The order counts: the look-ups by code go through the home-country list from the front and stop
// at the first match. hbbNone is in none of the three lists, so IsBankForCountry answers false for
// it.
const std::initializer_list<TZtHBDBank> kCzechBanks = {
    hbbABN_CZ, hbbUniCredit_CZ,  hbbBNP_CZ,      hbbCiti_CZ,     hbbComm_CZ,   hbbCredit_CZ,
    hbbCEB_CZ, hbbCS_CZ,         hbbCSOB_CZ,     hbbDeut_CZ,     hbbEBanka_CZ, hbbGECB_CZ,
    hbbING_CZ, hbbInter_CZ,      hbbKB_CZ,       hbbKoB_CZ,      hbbPB_CZ,     hbbJT_CZ,
    hbbPMB_CZ, hbbRaiff_CZ,      hbbSocie_CZ,    hbbUnion_CZ,    hbbSber_CZ,   hbbZIBA_CZ,
    hbbCNB_CZ, hbbBNPParibas_CZ, hbbExpobank_CZ, hbbOberbank_CZ, hbbFio_CZ,    hbbWaldViertler_CZ,
    hbbVUB_CZ, hbbHSBC_CZ,       hbbmBank_CZ,    hbbEquaBank_CZ};
const std::initializer_list<TZtHBDBank> kSlovakBanks = {
    hbbOTP_SK,  hbbSlSp_SK, hbbUni_SK,       hbbIstro_SK,      hbbCSOB_SK,
    hbbING_SK,  hbbKB_SK,   hbbTatra_SK,     hbbVUB_SK,        hbbLUBA_SK,
    hbbCiti_SK, hbbHVB_SK,  hbbUniCredit_SK, hbbPrimaBanka_SK, hbbSber_SK};
// hbbBTV_AT belongs to this list in spite of its suffix: membership comes from the lists alone,
// not from the names.
const std::initializer_list<TZtHBDBank> kSwissBanks = {
    hbbCreditSuisse_CH, hbbUBS_CH, hbbPostFinance_CH, hbbCantonalBank_CH, hbbBTV_AT};

// Null marks an unlisted country. The match is exact, so u"cz" gives null as well.
const std::initializer_list<TZtHBDBank>* ListOf(StringView country) {
  if (country == u"CZ") return &kCzechBanks;
  if (country == u"SK") return &kSlovakBanks;
  if (country == u"CH") return &kSwissBanks;
  return nullptr;
}

TZtHBDBankArray gHomeCountryBanks;

void CheckBank(TZtHBDBank bank) { ZT_ASSERT(Integer(bank) < ZtHBDBankCount); }

}  // namespace

void CFxHBDBankCommon::BanksForCountry(StringView country, TZtHBDBankArray& banks) {
  if (const auto* list = ListOf(country)) banks.assign(list->begin(), list->end());
}

bool CFxHBDBankCommon::IsBankForCountry(StringView country, TZtHBDBank bank) {
  const auto* list = ListOf(country);
  if (list == nullptr) return false;
  for (const TZtHBDBank b : *list)
    if (b == bank) return true;
  return false;
}

String CFxHBDBank::BankCode(TZtHBDBank bank) {
  CheckBank(bank);
  return ZtHBDBankCodes[bank];
}

String CFxHBDBank::SwiftCode(TZtHBDBank bank) {
  CheckBank(bank);
  return ZtHBDBankSwiftCodes[bank];
}

// A code held only by a bank of another country gives hbbNone, although the table contains it.
// Where two banks share a code the list order decides: for "SK", "3100" finds hbbLUBA_SK, which
// stands before hbbSber_SK.
TZtHBDBank CFxHBDBank::BankWithBankCode(StringView bankCode) {
  for (const TZtHBDBank bank : gHomeCountryBanks)
    if (SameText(ZtHBDBankCodes[bank], bankCode)) return bank;
  return hbbNone;
}

// Compares with the table that InitializeHBDConsts fills, so that must have run before.
TZtHBDBank CFxHBDBank::BankWithSwiftCode(StringView swiftCode) {
  for (const TZtHBDBank bank : gHomeCountryBanks)
    if (SameText(ZtHBDBankSwiftCodes[bank], swiftCode)) return bank;
  return hbbNone;
}

String CFxHBDBank::ForeignIssueAsText(TZtHBDForeignIssue value) {
  switch (value) {
    case hfiOUR:
      return u"OUR";
    case hfiBEN:
      return u"BEN";
    case hfiSHA:
      return u"SHA";
  }
  ZT_ASSERT_MSG(false, u"TZtHBDForeignIssue");
  return String();
}

const TZtHBDBankArray& ZtHBDHomeCountryBanks() { return gHomeCountryBanks; }

// The list is emptied first because BanksForCountry leaves it as it is for an unlisted country;
// otherwise a repeated call could keep the earlier banks.
void InitializeHBDBanks() {
  gHomeCountryBanks.clear();
  CFxHBDBankCommon::BanksForCountry(CFxHBDriverCommon::CountryCode(CFxHBDriverCommon::HBDCountry()),
                                    gHomeCountryBanks);
}

// Swapping with a temporary gives the storage back too, which clear() need not do.
void FinalizeHBDBanks() { TZtHBDBankArray().swap(gHomeCountryBanks); }

}  // namespace zt
