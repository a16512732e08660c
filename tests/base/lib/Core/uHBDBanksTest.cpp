#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/lib/Core/iHBD.h"
#include "base/lib/Core/uBankCodes.h"
#include "base/lib/Core/uHBDBanks.h"
#include "base/lib/Core/uHBDConsts.h"
#include "base/lib/Core/uXML.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;

TZtHBDBankArray Banks(StringView country) {
  TZtHBDBankArray banks;
  CFxHBDBankCommon::BanksForCountry(country, banks);
  return banks;
}

TEST(HBDBanks, CodesOfABank) {
  struct Case {
    TZtHBDBank Bank;
    const char16_t* Code;
    const char16_t* Swift;
  };
  const Case cases[] = {
      {hbbVUB_SK, u"0200", u"SUBASKBX"},
      {hbbNone, u"", u""},
      {hbbCS_CZ, u"0800", u"GIBACZPX"},
      {hbbFio_CZ, u"2010", u""},
      {hbbUBS_CH, u"", u"UBSWCHXX"},
      {hbbBTV_AT, u"", u"BTVAATXX"},
      {hbbFio_SK, u"8330", u"FIOZSKBA"},
      {hbbExpobank_CZ, u"4000", u"EXPNCZPP"},  // loaded after 7 June 2015
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Bank));
    EXPECT_EQ(CFxHBDBank::BankCode(c.Bank), c.Code);
    EXPECT_EQ(CFxHBDBank::SwiftCode(c.Bank), c.Swift);
  }
  EXPECT_THROW((void)CFxHBDBank::BankCode(TZtHBDBank(60)), EAssertionFailed);
  EXPECT_EQ(ZtHBDBankNames[hbbNone], S("<Žiadna>"));
  EXPECT_EQ(ZtHBDBankNames[hbbVUB_SK], S("Všeobecná úverová banka (SK)"));
  EXPECT_EQ(ZtHBDBankNames[hbbFio_SK], u"FIO (SK)");
}

TEST(HBDBanks, ExpobankChangedItsSwiftCodeOnDay42162) {
  EXPECT_EQ(ZtHBDExpobankSwiftCode(42161.99), u"SOLACZPP");
  EXPECT_EQ(ZtHBDExpobankSwiftCode(42162), u"EXPNCZPP");
}

TEST(HBDBanks, LookUpsSearchTheHomeCountryListInItsOrder) {
  struct Case {
    const char16_t* Code;
    TZtHBDBank ByBankCode;
    TZtHBDBank BySwiftCode;
  };
  const Case cases[] = {
      {u"3100", hbbLUBA_SK, hbbNone},        // before hbbSber_SK, which shares it
      {u"0800", hbbNone, hbbNone},           // a Czech code
      {u"5600", hbbPrimaBanka_SK, hbbNone},  // hbbDexia_SK is in no list
      {u"8330", hbbNone, hbbNone},           // hbbFio_SK neither
      {u"0200", hbbVUB_SK, hbbNone},
      {u"subaskbx", hbbNone, hbbVUB_SK},  // ignoring case
      {u"UNCRSKBX", hbbNone, hbbUni_SK},  // the first of two banks with it
      {u"LUBASKBX", hbbNone, hbbLUBA_SK},
      {u"KOMASK2X", hbbNone, hbbPrimaBanka_SK},
      {u"", hbbNone, hbbNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Code));
    EXPECT_EQ(CFxHBDBank::BankWithBankCode(c.Code), c.ByBankCode);
    EXPECT_EQ(CFxHBDBank::BankWithSwiftCode(c.Code), c.BySwiftCode);
  }
  EXPECT_EQ(ZtHBDHomeCountryBanks(), Banks(u"SK"));
}

TEST(HBDBanks, CountryLists) {
  const TZtHBDBankArray cz = Banks(u"CZ");
  ASSERT_EQ(cz.size(), 34u);
  EXPECT_EQ(cz.front(), hbbABN_CZ);
  EXPECT_EQ(cz[24], hbbCNB_CZ);
  EXPECT_EQ(cz.back(), hbbEquaBank_CZ);
  const TZtHBDBankArray sk = Banks(u"SK");
  EXPECT_EQ(sk,
            (TZtHBDBankArray{hbbOTP_SK, hbbSlSp_SK, hbbUni_SK, hbbIstro_SK, hbbCSOB_SK, hbbING_SK,
                             hbbKB_SK, hbbTatra_SK, hbbVUB_SK, hbbLUBA_SK, hbbCiti_SK, hbbHVB_SK,
                             hbbUniCredit_SK, hbbPrimaBanka_SK, hbbSber_SK}));
  EXPECT_EQ(Banks(u"CH"), (TZtHBDBankArray{hbbCreditSuisse_CH, hbbUBS_CH, hbbPostFinance_CH,
                                           hbbCantonalBank_CH, hbbBTV_AT}));

  // An unknown code, or a known one in lower case, leaves the array alone.
  for (const char16_t* code : {u"sk", u"AT", u""}) {
    TZtHBDBankArray banks = {hbbVUB_SK, hbbNone};
    CFxHBDBankCommon::BanksForCountry(code, banks);
    EXPECT_EQ(banks, (TZtHBDBankArray{hbbVUB_SK, hbbNone}));
  }

  // Every bank is in exactly one list, except six that are in none.
  const TZtHBDBank inNone[] = {hbbNone,       hbbDexia_SK,  hbbERBBank_CZ,
                               hbbPPFBank_CZ, hbbCitfin_CZ, hbbFio_SK};
  for (Integer i = 0; i < ZtHBDBankCount; ++i) {
    const TZtHBDBank bank = TZtHBDBank(i);
    SCOPED_TRACE(i);
    int lists = 0;
    for (const char16_t* code : {u"CZ", u"SK", u"CH"})
      lists += CFxHBDBankCommon::IsBankForCountry(code, bank);
    const bool none = std::find(std::begin(inNone), std::end(inNone), bank) != std::end(inNone);
    EXPECT_EQ(lists, none ? 0 : 1);
  }
  EXPECT_FALSE(CFxHBDBankCommon::IsBankForCountry(u"SK", hbbFio_SK));
  EXPECT_TRUE(CFxHBDBankCommon::IsBankForCountry(u"CH", hbbBTV_AT));
  EXPECT_FALSE(CFxHBDBankCommon::IsBankForCountry(u"sk", hbbVUB_SK));
}

TEST(HBDBanks, ForeignIssueTexts) {
  EXPECT_EQ(CFxHBDBank::ForeignIssueAsText(hfiOUR), u"OUR");
  EXPECT_EQ(CFxHBDBank::ForeignIssueAsText(hfiBEN), u"BEN");
  EXPECT_EQ(CFxHBDBank::ForeignIssueAsText(hfiSHA), u"SHA");
  EXPECT_THROW((void)CFxHBDBank::ForeignIssueAsText(TZtHBDForeignIssue(3)), EAssertionFailed);
}

TEST(HBDBanks, ConstantTexts) {
  EXPECT_EQ(ZtSEPAPaymentOrderModes[0], S("Nepoužívať SEPA ISO XML"));
  EXPECT_EQ(ZtSEPAPaymentOrderModes[3], S("SEPA ISO XML pre všetky zahraničné príkazy"));
  EXPECT_EQ(ZtSEPAStatementModes[2], S("Používať oba formáty naraz"));
  EXPECT_EQ(StringView(ZtISO20022PainVersions[2]), u"pain.001.001.09");
}

// ---------------------------------------------------------------------------

TEST(HBDriverCommon, HomeCountry) {
  EXPECT_EQ(CFxHBDriverCommon::HBDCountry(), hcSlovak);
  EXPECT_TRUE(CFxHBDriverCommon::IsDriverUsedInHomeLand());
  EXPECT_EQ(CFxHBDriverCommon::CountryCode(hcCzech), u"CZ");
  EXPECT_EQ(CFxHBDriverCommon::CountryCode(hcSwitzer), u"CH");
  try {
    (void)CFxHBDriverCommon::CountryCode(TZtHBDCountry(3));
    FAIL() << "accepted";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(SZtHBDCountryNotHandled), String::npos);
  }
}

TEST(HBDriverCommon, PaymentTypeDecidesUnlessAutomatic) {
  struct Case {
    TZtPaymentOrderType Type;
    bool Before;
    bool Result;
    bool After;
  };
  const Case cases[] = {
      {potForeign, true, false, false},   {potForeign, false, false, false},
      {potLocal, false, false, true},     {potAutomatic, true, true, true},  // left for the caller
      {potAutomatic, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Type));
    bool local = c.Before;
    EXPECT_EQ(CFxHBDriverCommon::LocalPaymentAccordingDriver(c.Type, local), c.Result);
    EXPECT_EQ(local, c.After);
  }
}

TEST(HBDriverCommon, AutomaticPaymentTypeInTheRows) {
  struct Case {
    const char* Note;
    const char* Xml;
    bool Automatic;
  };
  const Case cases[] = {
      {"one automatic row",
       "<Order><Rows><Row><PaymentType>1</PaymentType></Row><Row><PaymentType>0</PaymentType></Row>"
       "</Rows></Order>",
       true},
      {"none automatic",
       "<Order><Rows><Row><PaymentType>1</PaymentType></Row><Row><PaymentType>2</PaymentType></Row>"
       "</Rows></Order>",
       false},
      {"absent counts as 0", "<Order><Rows><Row><Amount>1</Amount></Row></Rows></Order>", true},
      {"unreadable counts as 0",
       "<Order><Rows><Row><PaymentType>x</PaymentType></Row></Rows></Order>", true},
      {"rows without rows", "<Order><Rows>  </Rows></Order>", false},
      {"rows holding only text", "<Order><Rows>text</Rows></Order>", false},
      {"no rows", "<Order><Row><PaymentType>0</PaymentType></Row></Order>", false},
      {"name ignores case", "<Order><ROWS><Row/></ROWS></Order>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Note);
    const IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
    const std::string xml = c.Xml;
    ASSERT_TRUE(doc->LoadFromBytes(TBytes(xml.begin(), xml.end()), true));
    EXPECT_EQ(CFxHBDriverCommon::IsThereAutomaticPaymentType(doc), c.Automatic);
    EXPECT_EQ(doc->GetElementName(), u"Order");  // the caller's cursor stays
  }
  EXPECT_THROW((void)CFxHBDriverCommon::IsThereAutomaticPaymentType(nullptr), EAssertionFailed);
}

}  // namespace

// Codes that banks still hold, or that accounts of merged banks still name,
// pass; codes no bank of the country has are refused.
TEST(BankCodes, KnownCodesOfTheCountry) {
  struct Case {
    const char16_t* Country;
    const char16_t* Code;
    bool Known;
  };
  const Case cases[] = {
      {u"SK", u"0200", true},  {u"SK", u"8400", true},  {u"SK", u"4900", true},  {u"SK", u"8020", true},
      {u"SK", u"9951", true},  {u"SK", u"9952", true},  {u"SK", u"0000", false}, {u"SK", u"9999", false},
      {u"SK", u"0800", false}, {u"SK", u"1200", false}, {u"CZ", u"0800", true},  {u"CZ", u"2010", true},
      {u"CZ", u"0200", false}, {u"CZ", u"9999", false}, {u"AT", u"0200", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(zt::ZtIsKnownBankCode(c.Country, c.Code), c.Known);
  }
  EXPECT_TRUE(zt::ZtHasBankCodeList(u"SK"));
  EXPECT_FALSE(zt::ZtHasBankCodeList(u"AT"));
}

// A bank code's BICs come from the national lists; a code of no known BIC,
// another country or another text gives none. Every code of a known BIC is
// a known code of its country.
TEST(BankCodes, BICsOfABankCode) {
  struct Case {
    const char16_t* Country;
    const char16_t* Code;
    const char16_t* BICs;
  };
  const Case cases[] = {
      {u"SK", u"0200", u"SUBASKBX"}, {u"SK", u"1100", u"TATRSKBX"},          {u"SK", u"3100", u"LUBASKBX KOMASK2X"},
      {u"SK", u"8420", u"BFKKSKBB"}, {u"SK", u"8400", u""},                  {u"SK", u"0800", u""},
      {u"CZ", u"0800", u"GIBACZPX"}, {u"CZ", u"6100", u"EQBKCZPP RZBCCZPP"}, {u"CZ", u"8299", u"BEORCZP2"},
      {u"CZ", u"2100", u""},         {u"CZ", u"6363", u""},                  {u"AT", u"0200", u""},
      {u"SK", u"200", u""},          {u"sk", u"0200", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(zt::ZtBankCodeBICs(c.Country, c.Code), zt::StringView(c.BICs));
  }
  for (const char16_t* country : {u"SK", u"CZ"})
    for (int n = 0; n < 10000; ++n) {
      const char16_t code[] = {char16_t(u'0' + n / 1000), char16_t(u'0' + n / 100 % 10), char16_t(u'0' + n / 10 % 10),
                               char16_t(u'0' + n % 10), 0};
      const zt::StringView bics = zt::ZtBankCodeBICs(country, code);
      if (bics.empty()) continue;
      SCOPED_TRACE(zt::StringToUtf8(code));
      EXPECT_TRUE(zt::ZtIsKnownBankCode(country, code));
      EXPECT_EQ(bics.size() % 9, 8u);
      EXPECT_EQ(bics.substr(4, 2), zt::StringView(country));
    }
}
