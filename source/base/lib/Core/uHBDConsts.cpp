// The bank tables, the SEPA mode texts and the ISO 20022 versions.
#include "base/lib/Core/uHBDConsts.h"

#include "platform/rtl/RtlDateTime.h"

namespace zt {

namespace {

// The bank names; the first one is the resource text set at initialisation.
const char16_t* const kBankNames[ZtHBDBankCount] = {
    u"",
    u"ABN Amro Bank",
    u"UniCredit Bank (CZ)",
    u"BNP-Dresdner Bank",
    u"CitiBank (CZ)",
    u"CommerzBank",
    u"Credit Lyonnais Bank",
    u"Česká exportní banka",
    u"Česká spořitelna",
    u"ČSOB (CZ)",
    u"Deutsche Bank",
    u"eBanka",
    u"MONETA Money Bank",
    u"ING Bank (CZ)",
    u"InterBanka",
    u"Komerční banka (CZ)",
    u"Konsolidační banka",
    u"Plzeňská banka",
    u"J & T Banka",
    u"PPF Banka (nepoužívat!)",
    u"Raiffeisen Bank",
    u"Societe Generale",
    u"Union banka",
    u"Sberbank (CZ)",
    u"Živnostenská banka",
    u"OTP banka",
    u"ČNB",
    u"BNP Paribas Bank",
    u"Slovenská sporiteľňa",
    u"UniBanka",
    u"IstroBanka",
    u"ČSOB (SK)",
    u"ING Bank (SK)",
    u"Komerční banka (SK)",
    u"Expobank",
    u"Tatra Banka",
    u"Všeobecná úverová banka (SK)",
    u"Ľudová banka",
    u"Oberbank",
    u"CitiBank (SK)",
    u"HVB SK",
    u"UniCredit Bank (SK)",
    u"Fio (CZ)",
    u"Dexia Bank (zrušena, nyní Prima Banka)",
    u"Waldviertler Sparkasse",
    u"Všeobecná úverová banka (CZ)",
    u"HSBC Bank plc",
    u"Sberbank (SK)",
    u"mBank",
    u"Evropsko-ruská banka",
    u"PPF Banka",
    u"Citfin",
    u"Prima banka",
    u"Equa Bank",
    u"Credit Suisse (CH)",
    u"UBS (CH)",
    u"Postfinance (CH)",
    u"Kantonal Bank (CH)",
    u"BTV (AT)",
    u"FIO (SK)",
};

// Runs parallel to kBankNames and ZtHBDBankCodes: one index is one bank in all three, so index 34
// has "EXPNCZPP" here and "4000" there. A new bank needs its entry at the same place in each
// table; a missing entry would shift the later ones and leave a null pointer at the end without a
// compile error. Codes may repeat, as "LUBASKBX" does at 37 and 47.
const char16_t* const kSwiftCodes[ZtHBDBankCount] = {
    u"",         u"ABNACZPP", u"BACXCZPP", u"BNDBCZPX", u"CITICZPX", u"COBACZPX", u"CRLYCZPP",
    u"CZEECZPP", u"GIBACZPX", u"CEKOCZPP", u"DEUTCZPX", u"EBNKCZPP", u"AGBACZPP", u"INGBCZPP",
    u"INPACZPP", u"KOMBCZPP", u"KOBPCZPP", u"PLBACZPI", u"JTBPCZP1", u"PMBPCZPP", u"RZBCCZPP",
    u"SOGECZPP", u"UNBACZ22", u"VBOECZ2X", u"ZIBACZPP", u"INRBSKBX", u"CNBACZPP", u"GEBACZPP",
    u"GIBASKBX", u"UNCRSKBX", u"ISTRSKBA", u"CEKOSKBX", u"INGBSKBX", u"KOMBSKBA", u"EXPNCZPP",
    u"TATRSKBX", u"SUBASKBX", u"LUBASKBX", u"OBKLCZ2X", u"CITISKBA", u"BACXSKBA", u"UNCRSKBX",
    u"",         u"KOMASK2X", u"SPWTCZ21", u"SUBACZPP", u"MIDLCZPP", u"LUBASKBX", u"",
    u"FICHCZPP", u"PMBPCZPP", u"CITFCZPP", u"KOMASK2X", u"EQBKCZPP", u"CRESCHXX", u"UBSWCHXX",
    u"POFICHXX", u"KBXXCHXX", u"BTVAATXX", u"FIOZSKBA",
};

// The index is the mode: 0 uses no SEPA XML, 1 nothing else, 2 only for orders into the SEPA area,
// 3 for all foreign orders. The length must match ZtSEPAPaymentOrderModes, whose size bounds the
// copying loop.
const char16_t* const kSEPAPaymentOrderModes[4] = {
    u"Nepoužívať SEPA ISO XML", u"Používať len SEPA ISO XML",
    u"SEPA ISO XML len pre príkazy do oblasti SEPA", u"SEPA ISO XML pre všetky zahraničné príkazy"};
// By mode: 0 leaves the SEPA XML statement unused, 1 uses it alone, 2 uses both formats side by
// side.
const char16_t* const kSEPAStatementModes[3] = {u"Nepoužívať výpis SEPA ISO XML",
                                                u"Používať len výpis SEPA ISO XML",
                                                u"Používať oba formáty naraz"};

}  // namespace

// Codes are kept as text because leading zeros count, as in "0800". Entries 54 to 58 are empty
// like the first one. The table needs no initialisation call, unlike the String arrays below.
const std::array<const char16_t*, ZtHBDBankCount> ZtHBDBankCodes = {
    u"",     u"5400", u"2700", u"XXXX", u"2600", u"6200", u"5000", u"8090", u"0800", u"0300",
    u"7910", u"2400", u"0600", u"3500", u"2500", u"0100", u"3300", u"4600", u"5800", u"6000",
    u"5500", u"1900", u"3400", u"6800", u"0400", u"5200", u"0710", u"6300", u"0900", u"1200",
    u"4900", u"7500", u"7300", u"8100", u"4000", u"1100", u"0200", u"3100", u"8040", u"8130",
    u"8080", u"1111", u"2010", u"5600", u"7940", u"6700", u"8150", u"3100", u"6210", u"2210",
    u"6000", u"2060", u"5600", u"6100", u"",     u"",     u"",     u"",     u"",     u"8330",
};

std::array<String, ZtHBDBankCount> ZtHBDBankNames;
std::array<String, ZtHBDBankCount> ZtHBDBankSwiftCodes;
std::array<String, 4> ZtSEPAPaymentOrderModes;
std::array<String, 3> ZtSEPAStatementModes;

// The comparison is strict: 42161.99 still gives the old code, 42162.0 already the new one.
String ZtHBDExpobankSwiftCode(TDateTime date) {
  return date < ZtHBDExpobankSwiftChangeDate ? u"SOLACZPP" : u"EXPNCZPP";
}

// The loop copies the raw tables first; the two single assignments after it replace entries the
// loop has just written, so they must stay behind it.
void InitializeHBDConsts() {
  for (Integer i = 0; i < ZtHBDBankCount; ++i) {
    ZtHBDBankNames[size_t(i)] = kBankNames[i];
    ZtHBDBankSwiftCodes[size_t(i)] = kSwiftCodes[i];
  }
  ZtHBDBankNames[hbbNone] = SZtHBDNoBank;
  // kSwiftCodes already holds the newer code, so this changes the entry only when the system date
  // lies before the change date. The table does not follow a later change of date; for another day
  // call ZtHBDExpobankSwiftCode.
  ZtHBDBankSwiftCodes[hbbExpobank_CZ] = ZtHBDExpobankSwiftCode(Date());
  for (size_t i = 0; i < ZtSEPAPaymentOrderModes.size(); ++i)
    ZtSEPAPaymentOrderModes[i] = kSEPAPaymentOrderModes[i];
  for (size_t i = 0; i < ZtSEPAStatementModes.size(); ++i)
    ZtSEPAStatementModes[i] = kSEPAStatementModes[i];
}

// Only the texts are emptied; the arrays keep their length, so an index stays valid and reads an
// empty string, and InitializeHBDConsts can fill them again.
void FinalizeHBDConsts() {
  for (auto& s : ZtHBDBankNames) s.clear();
  for (auto& s : ZtHBDBankSwiftCodes) s.clear();
  for (auto& s : ZtSEPAPaymentOrderModes) s.clear();
  for (auto& s : ZtSEPAStatementModes) s.clear();
}

}  // namespace zt
