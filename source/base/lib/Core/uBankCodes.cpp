// The bank codes of Slovakia and the Czech Republic, as data.
#include "base/lib/Core/uBankCodes.h"

#include <algorithm>
#include <array>

namespace zt {

namespace {

// Slovakia: the national bank's list of codes of banks, branches of foreign
// banks and payment institutions, with the codes of banks that merged or
// closed whose accounts may still be named (sorted).
constexpr std::array<std::u16string_view, 37> kSlovak = {
    u"0200", u"0720", u"0900", u"1100", u"1111", u"3000", u"3100", u"4900", u"5200", u"5600", u"5900", u"6500",
    u"7300", u"7500", u"7930", u"8020", u"8050", u"8100", u"8120", u"8130", u"8160", u"8170", u"8180", u"8191",
    u"8300", u"8320", u"8330", u"8350", u"8360", u"8370", u"8400", u"8410", u"8420", u"8430", u"8440", u"9951",
    u"9952",
};

// The Czech Republic: the national bank's list of codes of banks and
// savings associations (sorted).
constexpr std::array<std::u16string_view, 58> kCzech = {
    u"0100", u"0300", u"0600", u"0710", u"0800", u"2010", u"2020", u"2060", u"2070", u"2100", u"2200", u"2220",
    u"2250", u"2260", u"2275", u"2600", u"2700", u"3030", u"3050", u"3060", u"3500", u"4000", u"4300", u"5500",
    u"5800", u"6000", u"6100", u"6200", u"6210", u"6300", u"6363", u"6700", u"6800", u"7910", u"7950", u"7960", u"7970",
    u"7990", u"8030", u"8040", u"8060", u"8090", u"8150", u"8190", u"8198", u"8199", u"8200", u"8220", u"8230",
    u"8240", u"8250", u"8255", u"8265", u"8270", u"8280", u"8293", u"8299", u"8500",
};

// A bank code and the BICs of its bank.
struct TCodeBICs {
  std::u16string_view Code;
  std::u16string_view BICs;
};

// Slovakia: the BICs the national bank's directory of identification codes
// gives (version 219, June 2024, and earlier ones for codes no longer in
// it). 3100, kept for payments to accounts of the bank Prima banka took
// over, is also reached by Prima banka's own code. Codes of no known BIC
// are not listed (sorted).
constexpr TCodeBICs kSlovakBICs[] = {
    {u"0200", u"SUBASKBX"}, {u"0720", u"NBSBSKBX"}, {u"0900", u"GIBASKBX"},          {u"1100", u"TATRSKBX"},
    {u"1111", u"UNCRSKBX"}, {u"3000", u"SLZBSKBA"}, {u"3100", u"LUBASKBX KOMASK2X"}, {u"5200", u"OTPVSKBX"},
    {u"5600", u"KOMASK2X"}, {u"5900", u"PRVASKBA"}, {u"6500", u"POBNSKBA"},          {u"7300", u"INGBSKBX"},
    {u"7500", u"CEKOSKBX"}, {u"7930", u"WUSTSKBA"}, {u"8050", u"COBASKBX"},          {u"8100", u"KOMBSKBA"},
    {u"8120", u"BSLOSK22"}, {u"8130", u"CITISKBA"}, {u"8160", u"EXSKSKBX"},          {u"8170", u"KBSPSKBX"},
    {u"8180", u"SPSRSKBA"}, {u"8320", u"JTBPSKBA"}, {u"8330", u"FIOZSKBA"},          {u"8350", u"ABNASKBX"},
    {u"8360", u"BREXSKBX"}, {u"8370", u"OBKLSKBA"}, {u"8410", u"RIDBSKBX"},          {u"8420", u"BFKKSKBB"},
};

// The Czech Republic: the BICs of the national bank's list of payment
// codes. 6100, Equa bank's, belongs to Raiffeisenbank since 2022. Codes of
// no BIC are not listed (sorted).
constexpr TCodeBICs kCzechBICs[] = {
    {u"0100", u"KOMBCZPP"}, {u"0300", u"CEKOCZPP"}, {u"0600", u"AGBACZPP"}, {u"0710", u"CNBACZPP"},
    {u"0800", u"GIBACZPX"}, {u"2010", u"FIOBCZPP"}, {u"2020", u"BOTKCZPP"}, {u"2060", u"CITFCZPP"},
    {u"2070", u"MPUBCZPP"}, {u"2220", u"ARTTCZPP"}, {u"2250", u"CTASCZ22"}, {u"2600", u"CITICZPX"},
    {u"2700", u"BACXCZPP"}, {u"3030", u"AIRACZPP"}, {u"3050", u"BPPFCZP1"}, {u"3060", u"BPKOCZPP"},
    {u"3500", u"INGBCZPP"}, {u"4000", u"EXPNCZPP"}, {u"4300", u"NROZCZPP"}, {u"5500", u"RZBCCZPP"},
    {u"5800", u"JTBPCZPP"}, {u"6000", u"PMBPCZPP"}, {u"6100", u"EQBKCZPP RZBCCZPP"}, {u"6200", u"COBACZPX"},
    {u"6210", u"BREXCZPP"}, {u"6300", u"GEBACZPP"}, {u"6700", u"SUBACZPP"}, {u"6800", u"VBOECZ2X"},
    {u"7910", u"DEUTCZPX"}, {u"8030", u"GENOCZ21"}, {u"8040", u"OBKLCZ2X"}, {u"8090", u"CZEECZPP"},
    {u"8150", u"MIDLCZPP"}, {u"8198", u"FFCSCZP1"}, {u"8199", u"MOUSCZP2"}, {u"8220", u"PAERCZP1"},
    {u"8250", u"BKCHCZPP"}, {u"8255", u"COMMCZPP"}, {u"8265", u"ICBKCZPP"}, {u"8270", u"FAPOCZP1"},
    {u"8280", u"BEFKCZP1"}, {u"8293", u"MRPSCZPP"}, {u"8299", u"BEORCZP2"},
};

template <size_t N>
constexpr bool SortedBICs(const TCodeBICs (&list)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (!(list[i - 1].Code < list[i].Code)) return false;
  return true;
}
static_assert(SortedBICs(kSlovakBICs) && SortedBICs(kCzechBICs), "the lists are searched by halves");

template <size_t N>
StringView FindBICs(const TCodeBICs (&list)[N], StringView code) {
  const auto at = std::lower_bound(std::begin(list), std::end(list), code,
                                   [](const TCodeBICs& entry, StringView c) { return entry.Code < c; });
  return at != std::end(list) && at->Code == code ? at->BICs : StringView();
}

template <size_t N>
constexpr bool Sorted(const std::array<std::u16string_view, N>& codes) {
  for (size_t i = 1; i < N; ++i)
    if (!(codes[i - 1] < codes[i])) return false;
  return true;
}
static_assert(Sorted(kSlovak) && Sorted(kCzech), "the lists are searched by halves");

}  // namespace

bool ZtHasBankCodeList(StringView country) { return country == u"SK" || country == u"CZ"; }

StringView ZtBankCodeBICs(StringView country, StringView code) {
  if (country == u"SK") return FindBICs(kSlovakBICs, code);
  if (country == u"CZ") return FindBICs(kCzechBICs, code);
  return StringView();
}

bool ZtIsKnownBankCode(StringView country, StringView code) {
  if (country == u"SK") return std::binary_search(kSlovak.begin(), kSlovak.end(), code);
  if (country == u"CZ") return std::binary_search(kCzech.begin(), kCzech.end(), code);
  return false;
}

}  // namespace zt
