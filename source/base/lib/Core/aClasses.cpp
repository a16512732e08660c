// The localisation-dependent vocabulary tables.
#include "base/lib/Core/aClasses.h"

#include <iterator>

#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlException.h"

namespace zt {

// Holds the global name and code tables for employment, contracts, VAT and income and expense
// categories, and fills them for one localisation. `InitializeClasses` passes the current
// localisation to `ZtFillCountryTables`, which first resets everything to the default texts and
// then applies the Slovak differences. Category names and codes are parallel vectors, matched by
// position. `FinalizeClasses` empties it all again.
std::array<String, 10> ZtEmploymentKindNames;
std::vector<String> ZtContractTermNames;
std::array<String, 6> ZtVATRateNames;
// The number of leading entries of `ZtVATRateNames` in use; the array itself stays six long.
Integer ZtVATRateCount = 0;
std::vector<String> ZtIncomeCategoryNames;
std::vector<String> ZtIncomeCategoryCodes;
std::vector<String> ZtExpenseCategoryNames;
std::vector<String> ZtExpenseCategoryCodes;
std::array<String, 8> ZtExpenseKindNames;

namespace {

// --- resource texts ---

const char16_t* const kEmploymentKinds[10] = {
    u"0 - prvý pracovný pomer",
    u"1 - druhý pracovný pomer",
    u"2 - tretí pracovný pomer",
    u"3 - prvá dohoda o pracovnej činnosti",
    u"4 - nepoužité",
    u"5 - zamestnanci na nepravidelnú výpomoc",
    u"6 - druhá dohoda o pracovnej činnosti",
    u"7 - spoločníci, jednatelia s.r.o., komandisti",
    u"8 - členovia družstiev",
    u"9 - domáci zamestnanci",
};
// Replaces the default list as a whole, since the same leading digit means a different kind here:
// 3 is "dohoda o vykonaní práce", not "prvá dohoda o pracovnej činnosti".
const char16_t* const kEmploymentKindsSK[10] = {
    u"0 - hlavný pracovný pomer",
    u"1 - skrátený pracovný pomer",
    u"2 - dohoda o pracovnej činnosti",
    u"3 - dohoda o vykonaní práce",
    u"4 - dohoda o brigádnickej činnosti študentov",
    u"5 - spoločníci a konatelia",
    u"6 - členovia družstva",
    u"7 - domáci pracovníci",
    u"8 - nezaradené",
    u"9 - rezerva",
};
const char16_t* const kContractTerms[3] = {u"nezadané", u"neurčitú", u"určitú"};
// Appended after the three common terms, so it sits at index 3 and exists for Slovak only.
constexpr char16_t kContractTermSK[] = u"so žiakom učilišťa";
const char16_t* const kVATRates[6] = {u"Znížená sadzba", u"Normálna sadzba", u"Sadzba 1.pásmo",
                                      u"Sadzba 2.pásmo", u"Sadzba 3.pásmo", u"Sadzba 4.pásmo"};
const char16_t* const kIncomeCategories[5] = {
    u"Príjmy za výrobky, tovary a služby", u"Ostatné danené príjmy", u"Príjem DPH",
    u"Vklady podnikateľa", u"Ostatné príjmy nepodliehajúce dani"};
const char16_t* const kIncomeCategoriesSK[2] = {u"Príjmy za tovar", u"Príjmy za výrobky a služby"};
const char16_t* const kExpenseCategories[8] = {
    u"Nákup materiálu, tovarov a služieb", u"Mzdy", u"Poistné", u"Prevádzková réžia",
    u"Výdaj DPH", u"Výbery podnikateľa", u"Nákup dlhodobého majetku",
    u"Ostatné neodpočítateľné výdaje"};
constexpr char16_t kOtherExpensesSK[] = u"Ostatné výdaje";
const char16_t* const kExpenseCategoriesSK[3] = {u"Zásoby", u"Služby", u"Tvorba sociálneho fondu"};

constexpr Integer kVATRateCountSK = 2;

// Brings every table to a known state, so a refill for another localisation keeps nothing from the
// previous one.
void LoadFixedDefaults() {
  for (size_t i = 0; i < ZtEmploymentKindNames.size(); ++i) ZtEmploymentKindNames[i] = kEmploymentKinds[i];
  for (size_t i = 0; i < ZtVATRateNames.size(); ++i) ZtVATRateNames[i] = kVATRates[i];
  // The kinds start from the same eight texts as the expense categories; both arrays must keep the
  // same length, as the loop is bounded by the target alone.
  for (size_t i = 0; i < ZtExpenseKindNames.size(); ++i) ZtExpenseKindNames[i] = kExpenseCategories[i];
  ZtVATRateCount = Integer(ZtVATRateNames.size());
  // The vectors are later filled by appending, so without clearing them a second fill would double
  // the entries.
  ZtContractTermNames.clear();
  ZtIncomeCategoryNames.clear();
  ZtIncomeCategoryCodes.clear();
  ZtExpenseCategoryNames.clear();
  ZtExpenseCategoryCodes.clear();
}

}  // namespace

// Can be called repeatedly; the defaults must load first because the Slovak branches only
// overwrite or extend them.
void ZtFillCountryTables(CFxLocalization::TKind kind) {
  LoadFixedDefaults();
  const bool slovak = kind == CFxLocalization::lkSlovak;

  // Contract terms (and, for Slovak, the employment kinds).
  ZtContractTermNames.assign(std::begin(kContractTerms), std::end(kContractTerms));
  if (slovak) {
    for (size_t i = 0; i < ZtEmploymentKindNames.size(); ++i) ZtEmploymentKindNames[i] = kEmploymentKindsSK[i];
    ZtContractTermNames.emplace_back(kContractTermSK);
  } else if (kind != CFxLocalization::lkCzech && kind != CFxLocalization::lkSwitzer) {
    // Reached for a kind other than Slovak, Czech and Switzer, after the default names and the
    // three common contract terms are already in place.
    AssertFailed(CFxLocalization::UnknownLocalizationText(), __FILE__, __LINE__);
  }

  // VAT rates.
  if (slovak) {
    ZtVATRateCount = kVATRateCountSK;
    // Indexes 2 to 5 still hold the default texts at this point, so they are blanked to match the
    // count of 2.
    for (size_t i = size_t(kVATRateCountSK); i < ZtVATRateNames.size(); ++i) ZtVATRateNames[i].clear();
  } else {
    ZtVATRateCount = Integer(ZtVATRateNames.size());
  }

  // Income categories, codes "0" .. "4" (Slovak adds "100", "101").
  for (size_t i = 0; i < std::size(kIncomeCategories); ++i) {
    ZtIncomeCategoryNames.emplace_back(kIncomeCategories[i]);
    // Pushed together with the name to keep both vectors aligned.
    ZtIncomeCategoryCodes.push_back(IntToStr(Int64(i)));
  }
  if (slovak) {
    for (size_t i = 0; i < std::size(kIncomeCategoriesSK); ++i) {
      ZtIncomeCategoryNames.emplace_back(kIncomeCategoriesSK[i]);
      // From here a code is no longer its position: i = 1 gives "101" at index 6.
      ZtIncomeCategoryCodes.push_back(IntToStr(Int64(100 + i)));
    }
  }

  // Expense categories, codes "0" .. "7" (Slovak renames "3" and adds
  // "100", "101", "111").
  for (size_t i = 0; i < std::size(kExpenseCategories); ++i) {
    ZtExpenseCategoryNames.emplace_back(kExpenseCategories[i]);
    ZtExpenseCategoryCodes.push_back(IntToStr(Int64(i)));
  }
  if (slovak) {
    // Needs the loop above to have created index 3. Only the text changes; the code stays "3". The
    // kinds table is a separate copy, so it is renamed as well.
    ZtExpenseCategoryNames[3] = kOtherExpensesSK;
    ZtExpenseKindNames[3] = kOtherExpensesSK;
    // Listed rather than computed, since "111" breaks the run. The order must follow
    // `kExpenseCategoriesSK`; "111" belongs to "Tvorba sociálneho fondu".
    const char16_t* const codes[3] = {u"100", u"101", u"111"};
    for (size_t i = 0; i < std::size(kExpenseCategoriesSK); ++i) {
      ZtExpenseCategoryNames.emplace_back(kExpenseCategoriesSK[i]);
      ZtExpenseCategoryCodes.emplace_back(codes[i]);
    }
  }
}

// Reads the localisation once, at the call; a later change reaches the tables only through another
// fill.
void InitializeClasses() { ZtFillCountryTables(CFxLocalization::Current()); }

// The fixed arrays keep their length and only lose their texts, while the vectors become empty.
void FinalizeClasses() {
  for (String& s : ZtEmploymentKindNames) s.clear();
  for (String& s : ZtVATRateNames) s.clear();
  for (String& s : ZtExpenseKindNames) s.clear();
  ZtVATRateCount = 0;
  ZtContractTermNames.clear();
  ZtIncomeCategoryNames.clear();
  ZtIncomeCategoryCodes.clear();
  ZtExpenseCategoryNames.clear();
  ZtExpenseCategoryCodes.clear();
}

}  // namespace zt
