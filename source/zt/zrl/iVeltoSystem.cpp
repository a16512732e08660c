// The product edition table and the maker's contact addresses.
#include "zt/zrl/iVeltoSystem.h"

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/uSystem.h"

namespace zt {

namespace {

// Describes the editions of the product and answers which one this build is, what its names and
// codes are and which contact addresses apply. The edition questions start from ZtSystemID: the
// overloads without an argument pass it to those that take a number, and these look it up in one
// constant table. The contact texts do not depend on the edition; they are chosen by the build's
// localisation.
struct TEdition {
  Integer Number;
  const char16_t* Identification;
  const char16_t* FileNameCode;
  const char16_t* InternalCode;
  const char16_t* RawCode;
  const char16_t* OutCode;
};

// Edition numbers have gaps, so rows are found by Number and not by position. The three codes can
// differ within a row: edition 3 has K1 inside but K3 as OutCode, and edition 4 has Q4 only as
// RawCode.
constexpr TEdition kEditions[] = {
    {0, u"Kestrix", u"Kestrix", u"K3", u"K3", u"K3"},
    {2, u"Kestrix", u"Kestrix", u"K4", u"K4", u"K4"},
    {3, u"Kestrix", u"Kestrix", u"K1", u"K1", u"K3"},
    {4, u"Kestrix", u"Kestrix", u"K4", u"Q4", u"K4"},
    {10, u"BRANDEL", u"Kestrix", u"K4", u"K4", u"K4"},
};

constexpr TColor kLinkColor = 0xFF0000;

const TEdition* Find(Integer edition) {
  for (const auto& e : kEditions)
    if (e.Number == edition) return &e;
  return nullptr;
}

// For lookups that need a row: an unknown number fails the assertion before the pointer is
// dereferenced. Callers that can live with an unknown edition use Find and return an empty string.
const TEdition& FindOrAssert(Integer edition) {
  const TEdition* e = Find(edition);
  ZT_ASSERT_MSG(e != nullptr, Format(SZRLUnknownSystem, {edition}));
  return *e;
}

// One text per localisation kind (Czech, Slovak, Swiss).
String ByLocalization(const char16_t* cz, const char16_t* sk, const char16_t* ch) {
  // Current() is fixed to lkSlovak, so `sk` is the text returned in this build.
  switch (CFxLocalization::Current()) {
    case CFxLocalization::lkCzech: return cz;
    case CFxLocalization::lkSlovak: return sk;
    case CFxLocalization::lkSwitzer: return ch;
  }
  // Does not return, which is why no value follows it.
  AssertFailed(CFxLocalization::UnknownLocalizationText(), __FILE__, __LINE__);
}

}  // namespace

Integer ZRLVeltoSystem::SystemID() { return ZtSystemID; }

// Only the low byte of `edition` is compared, so 259 (0x103) matches system 3. Find compares the
// whole number and has no row for 259.
bool ZRLVeltoSystem::IsActualSystem(Integer edition) { return (edition & 0xFF) == ZtSystemID; }

bool ZRLVeltoSystem::IsVELTOK1() { return IsActualSystem(3); }

// Not the same as testing for internal code K4, which edition 10 also carries.
bool ZRLVeltoSystem::IsVELTOK4() { return IsActualSystem(2) || IsActualSystem(4); }

bool ZRLVeltoSystem::IsBrandel() { return IsActualSystem(10) || IsActualSystem(11); }

String ZRLVeltoSystem::SystemIdentification() { return SystemIdentification(SystemID()); }

String ZRLVeltoSystem::SystemIdentification(Integer edition) {
  return FindOrAssert(edition).Identification;
}

String ZRLVeltoSystem::FileNameCode() { return FileNameCode(SystemID()); }

String ZRLVeltoSystem::FileNameCode(Integer edition) { return FindOrAssert(edition).FileNameCode; }

String ZRLVeltoSystem::InternalSystemCode() { return InternalSystemCode(SystemID()); }

// The code getters return an empty string for an unknown edition, unlike SystemIdentification and
// FileNameCode, which assert.
String ZRLVeltoSystem::InternalSystemCode(Integer edition) {
  const TEdition* e = Find(edition);
  return e ? String(e->InternalCode) : String();
}

String ZRLVeltoSystem::RawSystemCode() { return RawSystemCode(SystemID()); }

String ZRLVeltoSystem::RawSystemCode(Integer edition) {
  const TEdition* e = Find(edition);
  return e ? String(e->RawCode) : String();
}

String ZRLVeltoSystem::SystemOutCode() { return SystemOutCode(SystemID()); }

String ZRLVeltoSystem::SystemOutCode(Integer edition) {
  const TEdition* e = Find(edition);
  return e ? String(e->OutCode) : String();
}

TColor ZRLVeltoSystem::SystemLinkColor() { return SystemLinkColor(SystemID()); }

TColor ZRLVeltoSystem::SystemLinkColor(Integer edition) {
  // Called only for its assertion; the colour is the same for each known edition.
  FindOrAssert(edition);
  return kLinkColor;
}

// The texts must stay in the order Czech, Slovak, Swiss: all three parameters have the same type,
// so the compiler would not notice a swap.
String ZRLVeltoSystem::VeltoEmail() {
  return ByLocalization(u"info@velto-software.example", u"info@velto-software.example",
                        u"info@velto-software-ch.example");
}

String ZRLVeltoSystem::VeltoWWWAddress() {
  return ByLocalization(u"https://www.velto-software.example/cz", u"https://www.velto-software.example/sk",
                        u"https://www.velto-software-ch.example");
}

String ZRLVeltoSystem::SystemEmailAddress() {
  return ByLocalization(u"podpora@kestrix.example", u"podpora@kestrix.example",
                        u"support@kestrix-ch.example");
}

String ZRLVeltoSystem::SystemWWWAddress() {
  return ByLocalization(u"https://www.kestrix.example/cz", u"https://www.kestrix.example/sk",
                        u"https://www.kestrix-ch.example");
}

}  // namespace zt
