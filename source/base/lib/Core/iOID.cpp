// Object identifiers.
#include "base/lib/Core/iOID.h"

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

constexpr StringView kOIDDigitSet = ZtOIDDigits;
constexpr Integer kOIDLen = 10;
constexpr Integer kRandomDigits = 8;
// The carry of a site-suffixed OID never leaves the first 7 places.
constexpr Integer kSiteCounterPlaces = 7;
constexpr StringView kDefaultSite = u"01";

bool IsMarker(Char c) { return c == u'~' || c == u'#'; }
bool IsOIDDigit(Char c) { return kOIDDigitSet.find(c) != StringView::npos; }

// Increments one place; true when it wrapped from "Z" to "0". A character
// that is no digit counts as one below "0".
bool IncrementPlace(Char& c) {
  const size_t p = kOIDDigitSet.find(c);
  if (p == kOIDDigitSet.size() - 1) {
    c = kOIDDigitSet[0];
    return true;
  }
  // A character outside the digit set becomes the first digit and reports no carry, so the
  // increment ends at this place.
  c = p == StringView::npos ? kOIDDigitSet[0] : kOIDDigitSet[p + 1];
  return false;
}

// Ordinal comparison of UTF-16 code units; the difference of the first
// differing units or of the lengths.
template <class It>
Integer Ordinal(It a, It aEnd, It b, It bEnd) {
  for (; a != aEnd && b != bEnd; ++a, ++b)
    if (*a != *b) return Integer(*a) - Integer(*b);
  // When one text is the beginning of the other, the longer one ranks higher: "AB" against "ABC"
  // gives -1.
  return Integer(aEnd - a) - Integer(bEnd - b);
}

}  // namespace

String CFxOID::CreateRandomOID(IZtApplicationContext* appContext) {
  return CreateRandomOIDInSite(kDefaultSite);
}

String CFxOID::CreateRandomOID(IZtApplicationContext* appContext, StringView posfix) {
  return CreateRandomOIDInSite(kDefaultSite, posfix);
}

String CFxOID::CreateRandomOIDInSite(StringView site) {
  String result;
  do {
    // Eight random characters and a two-character site make the ten that IsValid and Inc demand,
    // so the site must be two characters long. A draw that happens to equal the null OID is thrown
    // away and repeated.
    result = ZRLString::Random(kRandomDigits) + String(site);
  } while (result == Null());
  return result;
}

String CFxOID::CreateRandomOIDInSite(StringView site, StringView posfix) {
  // The posfix replaces random digits instead of lengthening the OID: three characters leave five
  // random ones, and 5 + 3 + 2 is again ten. A posfix of eight or more is refused.
  const Integer randomDigits = kRandomDigits - Integer(posfix.size());
  // Without a random digit the loop could never leave the null OID.
  if (randomDigits <= 0) throw EOID(Format(SZtOIDPosfixTooLong, {Integer(posfix.size())}));
  String result;
  do {
    result = ZRLString::Random(randomDigits) + String(posfix) + String(site);
  } while (result == Null());
  return result;
}

// Adds one at place `order` and carries on while places wrap. The two kinds of OID count in
// opposite directions: after a marker, place 1 is the last character and the carry runs left, so
// "~00000000Z" becomes "~000000010"; without one, place 1 is the first character and the carry
// runs right, so "Z000000001" becomes "0100000001". The work is done on a copy, so a throw leaves
// the caller's OID as it was.
String CFxOID::Inc(StringView currentOID, Integer order, StringView oidInfix) {
  if (order < 1) throw EOID(Format(SZtOIDOutOfRange, {order}));
  if (Integer(currentOID.size()) != kOIDLen)
    throw EOID(Format(SZtOIDWrongLength, {Integer(currentOID.size())}));
  String result(currentOID);
  Integer i = order;
  if (IsMarker(result[0])) {
    // Places count from the right; the marker is no place of the counter.
    if (i > kOIDLen - 1) throw EOID(Format(SZtOIDOutOfRange, {order}));
    // Keeps the carry out of the infix that follows the marker. An infix of two characters gives
    // 7, so the last place a carry may reach is index 3, just behind the infix at indexes 1 and 2.
    const Integer bound = kOIDLen - 1 - Integer(oidInfix.size());
    while (IncrementPlace(result[size_t(kOIDLen - i)])) {
      ++i;
      if (i > bound)
        throw EOID(oidInfix.empty() ? SZtOIDMaxSizeContactMaker : SZtOIDMaxSizeInRangeReached);
    }
  } else {
    if (i > kOIDLen) throw EOID(Format(SZtOIDOutOfRange, {order}));
    while (IncrementPlace(result[size_t(i - 1)])) {
      ++i;
      // Stopping after place 7 leaves the eighth character and the two-character site untouched by
      // a carry. oidInfix plays no part in this branch.
      if (i > kSiteCounterPlaces) throw EOID(SZtOIDMaxSizeReached);
    }
  }
  return result;
}

bool CFxOID::IsValid(StringView id) {
  if (Integer(id.size()) != kOIDLen) return false;
  // A marker is accepted only as the first character; the other nine must then be digits.
  const StringView digits = IsMarker(id[0]) ? id.substr(1) : id;
  for (Char c : digits)
    if (!IsOIDDigit(c)) return false;
  return true;
}

bool CFxOID::IsValid(StringView id, StringView oidInfix, StringView site) {
  if (!IsValid(id)) return false;
  if (id[0] == u'~' || id[0] == u'#') {
    // A marked OID holds no site of its own, so the caller must pass the marker doubled as the
    // site, and the infix is looked for right after the marker. In an unmarked OID the infix
    // stands just before the site: infix "AB" and site "01" require the ending "AB01".
    const StringView markerSite = id[0] == u'~' ? StringView(u"~~") : StringView(u"##");
    return id.substr(1).starts_with(oidInfix) && site == markerSite;
  }
  String tail(oidInfix);
  tail += site;
  return id.ends_with(tail);
}

bool CFxOID::IsEmpty(StringView id) { return ZtOIDIsUnset(id); }

bool CFxOID::IsSystem(StringView id) { return ZtOIDSystemTest(id); }

// Whatever ZtOIDIsUnset takes as unset becomes the one null OID. Other texts pass through without
// a validity test.
String CFxOID::GetCorrectWhenEmpty(StringView id) { return IsEmpty(id) ? Null() : String(id); }

// Unset OIDs rank lowest, then unmarked ones, then marked ones.
Integer CFxOID::Compare(StringView first, StringView second) {
  if (first == second) return 0;
  if (IsEmpty(second)) return 1;
  if (IsEmpty(first)) return -1;
  const bool firstMarked = IsMarker(first[0]);
  const bool secondMarked = IsMarker(second[0]);
  if (!firstMarked && !secondMarked)
    return Ordinal(first.rbegin(), first.rend(), second.rbegin(), second.rend());
  if (firstMarked && !secondMarked) return 1;
  if (!firstMarked && secondMarked) return -1;
  // Marked OIDs have their heaviest place on the left, so they are read forwards; the marker comes
  // first and puts "#" before "~".
  return Ordinal(first.begin(), first.end(), second.begin(), second.end());
}

Int64 CFxOID::ToInt(StringView id) { return ZtOIDToNumber(id); }

String CFxOID::ToOID(Int64 value, StringView site) { return ZtNumberToOID(value, site); }

}  // namespace zt
