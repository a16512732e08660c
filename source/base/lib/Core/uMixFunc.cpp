// Accounts and IBANs, bank-file encodings, number formatting, substitution
// and the texts about deleted records.
#include "base/lib/Core/uMixFunc.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLProperties.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uFunc.h"

namespace zt {

// ===========================================================================
// IBAN and bank accounts

const TZtIBANCountry ZtIBANCountries[ZtIBANCountryCount] = {
    {u"--", u"", u""},
    {u"AL", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNN", u"8!n16!c"},
    {u"AZ", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN", u"4!a20!c"},
    {u"BH", u"LLXXBBBBNNNNNNNNNNNNNN", u"4!a14!c"},
    {u"BE", u"LLXXBBBNNNNNNNYY", u"3!n7!n2!n"},
    {u"BY", u"LLXXBBBBEEEENNNNNNNNNNNNNNNN", u"4!c4!n16!c"},
    {u"BA", u"LLXXBBBEEENNNNNNNNYY", u"3!n3!n8!n2!n"},
    {u"BR", u"LLXXBBBBBBBBEEENNNNNNNNNNNNNN", u"8!n5!n10!n1!a1!c"},
    {u"VG", u"LLXXBBBBNNNNNNNNNNNNNNNN", u"4!a16!n"},
    {u"BG", u"LLXXBBBBEEEENNNNNNNNNN", u"4!a4!n2!n8!c"},
    {u"ME", u"LLXXBBBNNNNNNNNNNNNNYY", u"3!n13!n2!n"},
    {u"CZ", u"LLXXBBBBFFFFFFNNNNNNNNNN", u"4!n6!n10!n"},
    {u"DK", u"LLXXBBBBNNNNNNNNNY", u"4!n9!n1!n"},
    {u"DO", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN", u"4!c20!n"},
    {u"EE", u"LLXXBBNNNNNNNNNNNNNN", u"2!n2!n11!n1!n"},
    {u"FI", u"LLXXBBBBBBNNNNNNNY", u"3!n11!n"},
    {u"FR", u"LLXXBBBBBEEEEENNNNNNNNNNNYY", u"5!n5!n11!c2!n"},
    {u"GI", u"LLXXBBBBNNNNNNNNNNNNNNN", u"4!a15!c"},
    {u"GE", u"LLXXBBNNNNNNNNNNNNNNNN", u"2!a16!n"},
    {u"GT", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN", u"4!c20!c"},
    {u"HR", u"LLXXBBBBBBBNNNNNNNNNN", u"7!n10!n"},
    {u"IQ", u"LLXXBBBBEEENNNNNNNNNNNN", u"4!a3!n12!n"},
    {u"IE", u"LLXXBBBBEEEEEENNNNNNNN", u"4!a6!n8!n"},
    {u"IS", u"LLXXBBBBEENNNNNNOOOOOOOOOO", u"4!n2!n6!n10!n"},
    {u"IT", u"LLXXYBBBBBEEEEENNNNNNNNNNNN", u"1!a5!n5!n12!c"},
    {u"IL", u"LLXXBBBEEENNNNNNNNNNNNN", u"3!n3!n13!n"},
    {u"JO", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNNN", u"4!a4!n18!c"},
    {u"QA", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN", u"4!a21!c"},
    {u"KZ", u"LLXXBBBNNNNNNNNNNNNN", u"3!n13!c"},
    {u"XK", u"LLXXBBEENNNNNNNNNNYY", u"4!n10!n2!n"},
    {u"CR", u"LLXXRBBBNNNNNNNNNNNNNN", u"4!n14!n"},
    {u"KW", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNN", u"4!a22!c"},
    {u"CY", u"LLXXBBBEEEEENNNNNNNNNNNNNNNN", u"3!n5!n16!c"},
    {u"LB", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN", u"4!n20!c"},
    {u"LI", u"LLXXBBBBBNNNNNNNNNNNN", u"5!n12!c"},
    {u"LT", u"LLXXBBBBBNNNNNNNNNNN", u"5!n11!n"},
    {u"LV", u"LLXXBBBBNNNNNNNNNNNNN", u"4!a13!c"},
    {u"LU", u"LLXXBBBNNNNNNNNNNNNN", u"3!n13!c"},
    {u"HU", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNZ", u"3!n4!n1!n15!n1!n"},
    {u"MK", u"LLXXBBBNNNNNNNNNNYY", u"3!n10!c2!n"},
    {u"MT", u"LLXXBBBBEEEEENNNNNNNNNNNNNNNNNN", u"4!a5!n18!c"},
    {u"MU", u"LLXXBBBBBBEENNNNNNNNNNNNRRRCCC", u"4!a2!n2!n12!n3!n3!a"},
    {u"MR", u"LL13BBBBBEEEEENNNNNNNNNNNYY", u"5!n5!n11!n2!n"},
    {u"MD", u"LLXXBBNNNNNNNNNNNNNNNNNN", u"2!c18!c"},
    {u"MC", u"LLXXBBBBBEEEEENNNNNNNNNNNYY", u"5!n5!n11!c2!n"},
    {u"DE", u"LLXXBBBBBBBBNNNNNNNNNN", u"8!n10!n"},
    {u"NL", u"LLXXBBBBNNNNNNNNNN", u"4!a10!n"},
    {u"NO", u"LLXXBBBBNNNNNNY", u"4!n6!n1!n"},
    {u"PK", u"LLXXBBBBNNNNNNNNNNNNNNNN", u"4!a16!c"},
    {u"PS", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN", u"4!a21!c"},
    {u"PL", u"LLXXBBBBBBBBNNNNNNNNNNNNNNNN", u"8!n16!n"},
    {u"PT", u"LL50BBBBEEEENNNNNNNNNNNYY", u"4!n4!n11!n2!n"},
    {u"AT", u"LLXXBBBBBNNNNNNNNNNN", u"5!n11!n"},
    {u"RO", u"LLXXBBBBNNNNNNNNNNNNNNNN", u"4!a16!c"},
    {u"GR", u"LLXXBBBEEEENNNNNNNNNNNNNNNN", u"3!n4!n16!c"},
    {u"SV", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN", u"4!a20!n"},
    {u"SM", u"LLXXYBBBBBEEEEENNNNNNNNNNNN", u"1!a5!n5!n12!c"},
    {u"SA", u"LLXXBBNNNNNNNNNNNNNNNNNN", u"2!n18!c"},
    {u"SC", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNCCC", u"4!a2!n2!n16!n3!a"},
    {u"SK", u"LLXXBBBBFFFFFFNNNNNNNNNN", u"4!n6!n10!n"},
    {u"SI", u"LLXXBBEEENNNNNNNNYY", u"5!n8!n2!n"},
    {u"AE", u"LLXXBBBNNNNNNNNNNNNNNNN", u"3!n16!n"},
    {u"RS", u"LLXXBBBNNNNNNNNNNNNNYY", u"3!n13!n2!n"},
    {u"LC", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNNNN", u"4!a24!c"},
    {u"ST", u"LLXXBBBBEEEENNNNNNNNNNNNN", u"4!n4!n11!n2!n"},
    {u"ES", u"LLXXBBBBEEEEYYNNNNNNNNNN", u"4!n4!n1!n1!n10!n"},
    {u"SE", u"LLXXBBBNNNNNNNNNNNNNNNNY", u"3!n16!n1!n"},
    {u"CH", u"LLXXBBBBBNNNNNNNNNNNN", u"5!n12!c"},
    {u"TN", u"LL59BBEEENNNNNNNNNNNNNYY", u"2!n3!n13!n2!n"},
    {u"TR", u"LLXXBBBBBRNNNNNNNNNNNNNNNN", u"5!n1!n16!c"},
    {u"UA", u"LLXXBBBBBBNNNNNNNNNNNNNNNNNNN", u"6!n19!c"},
    {u"GB", u"LLXXBBBBEEEEEENNNNNNNN", u"4!a6!n8!n"},
    {u"TL", u"LL38BBBNNNNNNNNNNNNNNYY", u"3!n14!n2!n"},
    {u"AD", u"LLXXBBBBEEEENNNNNNNNNNNN", u"4!n4!n12!c"},
    {u"BI", u"LLXXBBBBBEEEEENNNNNNNNNNNYY", u"5!n5!n11!n2!n"},
    {u"DJ", u"LLXXBBBBBEEEEENNNNNNNNNNNYY", u"5!n5!n11!n2!n"},
    {u"EG", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNN", u"4!n4!n17!n"},
    {u"FO", u"LLXXBBBBNNNNNNNNNY", u"4!n9!n1!n"},
    {u"GL", u"LLXXBBBBNNNNNNNNNY", u"4!n9!n1!n"},
    {u"LY", u"LLXXBBBEEENNNNNNNNNNNNNNN", u"3!n3!n15!n"},
    {u"RU", u"LLXXBBBBBBBBBEEEEENNNNNNNNNNNNNNN", u"9!n5!n15!c"},
    {u"SD", u"LLXXBBNNNNNNNNNNNN", u"2!n12!n"},
    {u"VA", u"LLXXBBBNNNNNNNNNNNNNNN", u"3!n15!n"},
};

namespace {

// The layout letter of a piece kind; 0 for kinds without one.
Char KindLetter(Integer kind) {
  static constexpr char16_t kLetters[] = u"FNB\0LXYZOECR";
  return kind >= 0 && kind <= 11 ? kLetters[kind] : Char(0);
}

bool IsAccountDigit(Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

Integer ZtIBANCountryIndex(StringView text) {
  if (text.size() < 2) return 0;
  const Char a = text[0], b = text[1];
  // Every code is two capital letters.
  if (a < u'A' || a > u'Z' || b < u'A' || b > u'Z') return 0;
  for (Integer i = 1; i < ZtIBANCountryCount; ++i) {
    const char16_t* code = ZtIBANCountries[i].Code;
    if (code[0] == a && code[1] == b && code[2] == 0) return i;
  }
  return 0;
}

String ZtIBANPieceFromLayout(StringView iban, Integer kind) {
  const Integer country = ZtIBANCountryIndex(iban);
  if (country == 0) return String();
  const StringView pattern = ZtIBANCountries[country].Pattern;
  const Char letter = KindLetter(kind);
  size_t start = 0;
  if (kind == ibpFixedDigits) {
    start = 0;
  } else if (letter != 0) {
    start = pattern.find(letter);
    if (start == StringView::npos) return String();
  } else {
    return String();  // kind 3 and unknown kinds
  }
  String out;
  for (size_t p = start; p < iban.size(); ++p) {
    const bool match = kind == ibpFixedDigits ? (p >= pattern.size() || IsAccountDigit(pattern[p]))
                                              : (p < pattern.size() && pattern[p] == letter);
    if (match)
      out += iban[p];
    else if (!out.empty())
      break;
  }
  return out;
}

namespace {

// An account without its blanks, kept on the stack when it is short.
class TCompactAccount {
 public:
  explicit TCompactAccount(StringView account) {
    if (account.size() > std::size(fLocal)) {
      fHeap.resize(account.size());
      fData = fHeap.data();
    }
    for (const Char c : account)
      if (c != u' ') fData[fSize++] = c;
  }
  TCompactAccount(const TCompactAccount&) = delete;
  TCompactAccount& operator=(const TCompactAccount&) = delete;

  StringView View() const { return {fData, fSize}; }
  void Erase(size_t index) {
    std::copy(fData + index + 1, fData + fSize, fData + index);
    --fSize;
  }

 private:
  Char fLocal[48];
  String fHeap;
  Char* fData = fLocal;
  size_t fSize = 0;
};

// The view of what Copy gives.
StringView CopyView(StringView s, Integer from, Integer count) {
  if (from < 1) from = 1;
  if (count < 1 || size_t(from) > s.size()) return {};
  return s.substr(size_t(from - 1), size_t(count));
}

// Appends the piece padded on the left with "0" to `length` characters, or
// its first `length` characters, as ZtLeftPad gives it.
void AppendZeroPadded(String& out, StringView piece, size_t length) {
  if (piece.size() < length) out.append(length - piece.size(), u'0');
  out += piece.substr(0, length);
}

// The part of a domestic account before its slash (no blanks) split into
// the prefix and the number as written: "prefix-number" (a prefix of 1 to 6
// digits, a number of 1 to 10), or digits alone: up to ten, the number, or
// sixteen, the prefix and the number padded as banks write them
// (0000191234567899). False when it is no such text; 11 to 15 digits
// without a dash are none, as they leave open whether a digit was typed
// too many.
bool SplitDomesticHead(StringView head, StringView& prefix, StringView& number) {
  const size_t dash = head.find(u'-');
  if (dash != StringView::npos) {
    prefix = head.substr(0, dash);
    number = head.substr(dash + 1);
    if (prefix.empty()) return false;
  } else {
    if (head.size() > 10 && head.size() != 16) return false;
    const size_t from = head.size() > 10 ? head.size() - 10 : 0;
    prefix = head.substr(0, from);
    number = head.substr(from);
  }
  const auto digits = [](StringView t) { return std::all_of(t.begin(), t.end(), IsAccountDigit); };
  return prefix.size() <= 6 && !number.empty() && number.size() <= 10 && digits(prefix) && digits(number);
}

// A domestic account without blanks split at its slash and dash (1-based
// places, 0 when absent); a dash four places before the slash joins the
// two parts of the number and is taken out.
struct TDomesticAccount {
  explicit TDomesticAccount(TCompactAccount& compact) {
    StringView c = compact.View();
    slash = ZRLString::Pos(u"/", c);
    dash = ZRLString::Pos(u"-", c);
    if (slash >= 5 && c[size_t(slash - 5)] == u'-') {
      compact.Erase(size_t(slash - 5));
      if (dash == slash - 4) dash = 0;
      --slash;
    }
    text = compact.View();
  }

  // Appends the piece `part` (ibpPrefix .. ibpAccount).
  void Append(Integer part, String& out) const {
    const Integer length = Integer(text.size());
    switch (part) {
      case ibpPrefix: {
        StringView prefix;
        if (dash > 0)
          prefix = CopyView(text, 1, dash - 1);
        else if (slash >= 12)
          prefix = CopyView(text, 1, slash - 11);
        else if (slash == 0 && length > 10)
          prefix = CopyView(text, 1, length - 10);
        AppendZeroPadded(out, prefix, 6);
        return;
      }
      case ibpNumber: {
        StringView number;
        if (dash > 0)
          number = slash > 0 ? CopyView(text, dash + 1, slash - dash - 1) : CopyView(text, dash + 1, length);
        else if (slash > 0)
          number = CopyView(text, std::max(1, slash - 10), slash - std::max(1, slash - 10));
        else
          number = text.substr(text.size() > 10 ? text.size() - 10 : 0);
        AppendZeroPadded(out, number, 10);
        return;
      }
      case ibpBankCode:
        AppendZeroPadded(out, slash > 0 ? CopyView(text, slash + 1, 4) : StringView(), 4);
        return;
      default:  // ibpAccount
        out += slash > 0 ? CopyView(text, 1, slash - 1) : text;
    }
  }

  StringView text;
  Integer slash = 0;
  Integer dash = 0;
};

}  // namespace

void ZtAppendAccountNumberPiece(StringView account, Integer part, String& out) {
  TCompactAccount compact(account);
  if (ZtIBANCheckPasses(compact.View())) {
    if (part == ibpAccount) {
      const String prefix = ZtIBANPieceFromLayout(compact.View(), ibpPrefix);
      const String number = ZtIBANPieceFromLayout(compact.View(), ibpNumber);
      const bool zeros =
          std::all_of(prefix.begin(), prefix.end(), [](Char c) { return c == u'0'; });
      if (!zeros) out += prefix;
      out += number;
      return;
    }
    out += ZtIBANPieceFromLayout(compact.View(), part);
    return;
  }
  if (part < 0 || part > 3 || ZRLString::IsBlank(compact.View())) return;
  TDomesticAccount(compact).Append(part, out);
}

String ZtAccountNumberPiece(StringView account, Integer part) {
  String out;
  ZtAppendAccountNumberPiece(account, part, out);
  return out;
}

namespace {

// The remainder by 97 of the number the text gives with letters as two
// digits (A = 10 ... Z = 35) and any other character that is no digit as
// "00", as ZtMod97OfDigits(ZtIBANLettersToDigits(text)) gives it.
Integer Mod97OfLetters(StringView text, Integer remainder = 0) {
  for (const Char c : text) {
    if (IsAccountDigit(c)) {
      remainder = (remainder * 10 + Integer(c - u'0')) % 97;
    } else if (c >= u'A' && c <= u'Z') {
      remainder = (remainder * 100 + Integer(c - u'A') + 10) % 97;
    } else {
      remainder = remainder * 100 % 97;
    }
  }
  return remainder;
}

Char AsciiUpper(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }

}  // namespace

namespace {

bool IsIBANLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

Integer DigitAt(StringView digits, size_t at) { return Integer(digits[at] - u'0'); }

// The remainder by `divisor` of the digits (a BBAN of digits only, as the
// countries below have).
Integer RemainderOfDigits(StringView digits, Integer divisor) {
  Integer remainder = 0;
  for (size_t i = 0; i < digits.size(); ++i) remainder = (remainder * 10 + DigitAt(digits, i)) % divisor;
  return remainder;
}

// Spain: two check digits, the first over "00", the bank and the branch,
// the second over the account number; the digits weighted 1 2 4 8 5 10 9 7
// 3 6 from the left, the check 11 minus the sum's remainder by 11 (0 and 1
// stay as they are).
Char SpanishCheckDigit(StringView digits) {
  static constexpr Integer kWeights[10] = {1, 2, 4, 8, 5, 10, 9, 7, 3, 6};
  Integer sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) sum += kWeights[i] * DigitAt(digits, i);
  const Integer check = sum % 11;
  return Char(u'0' + (check < 2 ? check : 11 - check));
}

// The Luhn check of the digits: every second digit from the right doubled
// (its digits summed), the sum a multiple of 10.
bool LuhnPasses(StringView digits) {
  Integer sum = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    Integer d = DigitAt(digits, digits.size() - 1 - i);
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

// The national check of the account inside an IBAN whose ISO check passed,
// for the countries whose check is known here; afNone for the others. The
// BBAN has its country's form (digits only for each of these countries).
TZtAccountFault NationalCheckFault(StringView country, StringView bban) {
  if (country == u"SK" || country == u"CZ") {
    // Bank code (4), prefix (6), number (10): the domestic account's check.
    const StringView number = bban.substr(10, 10);
    if (!ZtAccountPrefixCheckPasses(bban.substr(4, 6))) return afPrefixCheck;
    if (number.find_first_not_of(u'0') == StringView::npos || !ZtAccountNumberCheckPasses(number)) return afNumberCheck;
    return afNone;
  }
  if (country == u"BE") {
    // The last two digits: the first ten's remainder by 97 (97 for 0).
    const Integer check = RemainderOfDigits(bban.substr(0, 10), 97);
    const Integer expected = check == 0 ? 97 : check;
    return DigitAt(bban, 10) * 10 + DigitAt(bban, 11) == expected ? afNone : afIBANNationalCheck;
  }
  if (country == u"ES") {
    // Bank (4), branch (4), check digits (2), number (10).
    String head(u"00");
    head.append(bban.substr(0, 8));
    return bban[8] == SpanishCheckDigit(head) && bban[9] == SpanishCheckDigit(bban.substr(10, 10))
               ? afNone
               : afIBANNationalCheck;
  }
  if (country == u"ME") return RemainderOfDigits(bban, 97) == 1 ? afNone : afIBANNationalCheck;
  if (country == u"NO") {
    // Bank (4), account (6), check digit (1): the first ten weighted
    // 6 7 8 9 4 5 6 7 8 9 give the check digit as their sum's remainder by
    // 11 (10 has no digit); an account of the bank "0000" (the old postal
    // giro) is seven digits with the Luhn check.
    if (bban.substr(0, 4) == u"0000") return LuhnPasses(bban.substr(4)) ? afNone : afIBANNationalCheck;
    static constexpr Integer kWeights[10] = {6, 7, 8, 9, 4, 5, 6, 7, 8, 9};
    Integer sum = 0;
    for (size_t i = 0; i < 10; ++i) sum += kWeights[i] * DigitAt(bban, i);
    return sum % 11 == DigitAt(bban, 10) ? afNone : afIBANNationalCheck;
  }
  return afNone;
}

}  // namespace

TZtIBANCheck ZtCheckIBAN(StringView text) {
  TZtIBANCheck r;
  // The text without blanks: letters and digits only; the first 35 are
  // kept (no country has longer IBANs).
  Char compact[35];
  size_t n = 0;
  for (const Char c : text) {
    if (c == u' ') continue;
    if (!IsIBANLetter(c) && !IsAccountDigit(c)) {
      r.Fault = afIBANCharacter;
      r.Position = Integer(n + 1);
      r.Character = c;
      return r;
    }
    if (n < std::size(compact)) compact[n] = c;
    ++n;
  }
  r.Length = Integer(std::min<size_t>(n, size_t(std::numeric_limits<Integer>::max())));
  r.Country = n >= 2 ? ZtIBANCountryIndex(StringView(compact, 2)) : 0;
  if (r.Country == 0) {
    r.Fault = afIBANCountry;
    return r;
  }
  const StringView pattern = ZtIBANCountries[r.Country].Pattern;
  if (n != pattern.size()) {
    r.Fault = afIBANLength;
    return r;
  }
  // The check digits are two digits, then the BBAN has its country's form.
  const auto wrong = [&](size_t at, Char expected) {
    r.Fault = afIBANForm;
    r.Position = Integer(at + 1);
    r.Character = compact[at];
    r.Expected = expected;
    return r;
  };
  for (size_t at = 2; at < 4; ++at)
    if (!IsAccountDigit(compact[at])) return wrong(at, u'n');
  size_t at = 4;
  const StringView format = ZtIBANCountries[r.Country].Format;
  for (size_t f = 0; f < format.size();) {
    // "<count>!<kind>"
    size_t count = 0;
    while (f < format.size() && IsAccountDigit(format[f])) count = count * 10 + size_t(format[f++] - u'0');
    f += 1;  // "!"
    const Char kind = format[f++];
    for (size_t k = 0; k < count; ++k, ++at) {
      const Char c = compact[at];
      const bool fits = kind == u'n' ? IsAccountDigit(c) : kind == u'a' ? IsIBANLetter(c) : true;
      if (!fits) return wrong(at, kind);
    }
  }
  // The check digits of the BBAN followed by the country and "00", in
  // capitals.
  Integer remainder = 0;
  for (size_t i = 4; i < n; ++i) {
    const Char upper = AsciiUpper(compact[i]);
    remainder = Mod97OfLetters(StringView(&upper, 1), remainder);
  }
  remainder = Mod97OfLetters(StringView(compact, 2), remainder);
  remainder = Mod97OfLetters(u"00", remainder);
  const Integer check = 98 - remainder;
  if (compact[2] != Char(u'0' + check / 10) || compact[3] != Char(u'0' + check % 10)) r.Fault = afIBANCheckDigits;
  return r;
}

TZtAccountFault ZtCheckIBANAccount(StringView text) {
  const TZtIBANCheck check = ZtCheckIBAN(text);
  if (check.Fault != afNone) return check.Fault;
  const String compact = ZtIBANCompact(text);
  return NationalCheckFault(ZtIBANCountries[check.Country].Code, StringView(compact).substr(4));
}

bool ZtIBANCheckPasses(StringView text) { return ZtCheckIBAN(text).Fault == afNone; }

String ZtIBANCompact(StringView text) {
  String out;
  out.reserve(text.size());
  for (const Char c : text)
    if (c != u' ') out += AsciiUpper(c);
  return out;
}

String ZtIBANLettersToDigits(StringView text) {
  String out;
  out.reserve(text.size() * 2);
  for (const Char c : text) {
    if (IsAccountDigit(c)) {
      out += c;
    } else if (c >= u'A' && c <= u'Z') {
      const Integer v = Integer(c - u'A') + 10;
      out += Char(u'0' + v / 10);
      out += Char(u'0' + v % 10);
    } else {
      out += u"00";
    }
  }
  return out;
}

Integer ZtMod97OfDigits(StringView digits) {
  // Six digits at a time after the remainder so far, as the remainder is
  // carried in two digits; any character that is no digit is refused with
  // the number it is part of.
  Integer value = 0;
  for (size_t i = 0; i < digits.size(); i += 6) {
    const StringView chunk = digits.substr(i, 6);
    Integer n = value;
    for (const Char c : chunk) {
      if (!IsAccountDigit(c)) {
        const String carried = value != 0 ? Format(u"%.2d", {value}) : String();
        throw EConvertError(Format(SInvalidInteger, {carried + String(chunk)}));
      }
      n = n * 10 + Integer(c - u'0');
    }
    value = n % 97;
  }
  return value;
}

String ZtIBANCheckDigits(StringView text) {
  const Integer check = 98 - Mod97OfLetters(text);
  return String{Char(u'0' + check / 10), Char(u'0' + check % 10)};
}

namespace {

// The layout of the countries whose IBAN is the domestic account itself:
// bank code (4), prefix (6) and number (10).
constexpr StringView kDomesticLayout = u"LLXXBBBBFFFFFFNNNNNNNNNN";

// The compact account is "[prefix-]number/bank code" in digits: a prefix of
// up to 6 digits and a dash, up to 10 digits, a slash and 4 digits.
bool IsDomesticAccount(StringView compact) {
  const size_t slash = compact.find(u'/');
  if (slash == StringView::npos || compact.size() - slash - 1 != 4) return false;
  for (size_t i = slash + 1; i < compact.size(); ++i)
    if (!IsAccountDigit(compact[i])) return false;
  StringView prefix, number;
  return SplitDomesticHead(compact.substr(0, slash), prefix, number);
}

}  // namespace

String ZtAccountToIBAN(StringView account, StringView countryCode) {
  if (ZtIBANCheckPasses(account)) return String(account);
  // An IBAN is made only where it is the domestic account itself, and only
  // from a whole domestic account: any other country, or an account without
  // its bank code, has no IBAN that could be known here.
  TCompactAccount compact(account);
  const Integer country = ZtIBANCountryIndex(countryCode);
  if (countryCode.size() != 2 || country == 0 || ZtIBANCountries[country].Pattern != kDomesticLayout ||
      !IsDomesticAccount(compact.View()))
    return String();
  // Country code, check digits, then bank code, prefix and number (the
  // account is in digits, so it is no IBAN itself).
  String out(countryCode);
  out += u"00";
  const TDomesticAccount domestic(compact);
  domestic.Append(ibpBankCode, out);
  domestic.Append(ibpPrefix, out);
  domestic.Append(ibpNumber, out);
  // The check digits of the account followed by the country and "00".
  const Integer check = 98 - Mod97OfLetters(u"00", Mod97OfLetters(countryCode, Mod97OfLetters(StringView(out).substr(4))));
  out[2] = Char(u'0' + check / 10);
  out[3] = Char(u'0' + check % 10);
  return out;
}

namespace {

template <size_t N>
bool WeightsPass(StringView digits, const Integer (&weights)[N]) {
  if (digits.empty() || digits.size() > N) return false;
  Integer sum = 0;
  const size_t offset = N - digits.size();
  for (size_t i = 0; i < digits.size(); ++i) {
    if (!IsAccountDigit(digits[i])) return false;
    sum += weights[offset + i] * Integer(digits[i] - u'0');
  }
  return sum % 11 == 0;
}

bool IsAsciiLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

bool ZtAccountPrefixCheckPasses(StringView prefix) {
  static constexpr Integer kWeights[6] = {10, 5, 8, 4, 2, 1};
  return WeightsPass(prefix, kWeights);
}

bool ZtAccountNumberCheckPasses(StringView number) {
  static constexpr Integer kWeights[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
  return WeightsPass(number, kWeights);
}

bool ZtLooksLikeIBAN(StringView text) {
  const TCompactAccount compact(text);
  const StringView c = compact.View();
  return c.size() >= 4 && IsAsciiLetter(c[0]) && IsAsciiLetter(c[1]) && IsAccountDigit(c[2]) &&
         IsAccountDigit(c[3]);
}

TZtAccountFault ZtCheckDomesticAccount(StringView account, bool bankCodeNeeded) {
  if (ZRLString::IsBlank(account)) return afEmpty;
  TCompactAccount compact(account);
  const StringView c = compact.View();
  String prefix, number;
  if (ZtLooksLikeIBAN(c)) {
    if (const TZtAccountFault fault = ZtCheckIBAN(c).Fault; fault != afNone) return fault;
    if (ZtIBANCountries[ZtIBANCountryIndex(c)].Pattern != kDomesticLayout) return afNotDomesticIBAN;
    prefix = ZtIBANPieceFromLayout(c, ibpPrefix);
    number = ZtIBANPieceFromLayout(c, ibpNumber);
  } else {
    // "[prefix-]number[/bank code]": only digits beside the separators, and
    // no digit that the domestic form would cut off.
    const size_t slash = c.find(u'/');
    StringView prefixText, numberText;
    if (!SplitDomesticHead(c.substr(0, slash), prefixText, numberText)) return afNotAnAccount;
    const auto digits = [](StringView t) { return std::all_of(t.begin(), t.end(), IsAccountDigit); };
    if (slash == StringView::npos) {
      if (bankCodeNeeded) return afBankCode;
    } else {
      const StringView code = c.substr(slash + 1);
      if (code.size() != 4 || !digits(code)) return afBankCode;
    }
    prefix = ZtAccountNumberPiece(c, ibpPrefix);
    number = ZtAccountNumberPiece(c, ibpNumber);
    // The pieces are what the account says: a dash four places before the
    // slash is read as part of the number, which "19-123/0200" is not.
    String said;
    AppendZeroPadded(said, prefixText, 6);
    AppendZeroPadded(said, numberText, 10);
    if (said != prefix + number) return afAmbiguous;
  }
  if (!ZtAccountPrefixCheckPasses(prefix)) return afPrefixCheck;
  if (std::all_of(number.begin(), number.end(), [](Char ch) { return ch == u'0'; }) ||
      !ZtAccountNumberCheckPasses(number))
    return afNumberCheck;
  return afNone;
}

// ===========================================================================
// Currencies

namespace {

// The alphabetic codes of ISO 4217, sorted, each followed by a blank: the
// currencies, the funds and the units of account in use; not XXX (no
// currency) nor XTS (kept for testing), nor a withdrawn currency, which no
// bank pays any more (SKK, DEM, HRK since 2023, ANG since 2025).
constexpr StringView kISOCurrencies =
    u"AED AFN ALL AMD AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BOV BRL BSD BTN BWP BYN BZD "
    u"CAD CDF CHE CHF CHW CLF CLP CNY COP COU CRC CUC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP "
    u"GEL GHS GIP GMD GNF GTQ GYD HKD HNL HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW "
    u"KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MXV MYR MZN NAD "
    u"NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLE "
    u"SLL SOS SRD SSP STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USD USN UYI UYU UYW UZS VED "
    u"VES VND VUV WST XAF XAG XAU XBA XBB XBC XBD XCD XCG XDR XOF XPD XPF XPT XSU XUA YER ZAR ZMW ZWG ZWL";

// Whether `code` is an entry of `table`: sorted codes of code.size()
// characters, each followed by a blank (the last one may go without).
bool IsInCodeTable(StringView table, StringView code) {
  const size_t width = code.size() + 1;
  size_t low = 0, high = (table.size() + 1) / width;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const StringView entry = table.substr(middle * width, code.size());
    if (entry == code) return true;
    if (entry < code)
      low = middle + 1;
    else
      high = middle;
  }
  return false;
}

}  // namespace

bool ZtIsISOCurrencyCode(StringView code) {
  if (code.size() != 3) return false;
  for (const Char c : code)
    if (c < u'A' || c > u'Z') return false;
  return IsInCodeTable(kISOCurrencies, code);
}

// ===========================================================================
// Countries and bank identifier codes

namespace {

// The two-letter codes of ISO 3166-1 and XK, sorted, each followed by a
// blank.
constexpr StringView kISOCountries =
    u"AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT "
    u"BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH "
    u"ER ES ET FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT "
    u"HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS "
    u"LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI "
    u"NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG "
    u"SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG "
    u"UM US UY UZ VA VC VE VG VI VN VU WF WS XK YE YT ZA ZM ZW ";

bool IsCapital(Char c) { return c >= u'A' && c <= u'Z'; }
bool IsBlankAround(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The text without the blanks, tabs and line breaks around it, in capitals.
String TrimmedCapitals(StringView text) {
  size_t from = 0, to = text.size();
  while (from < to && IsBlankAround(text[from])) ++from;
  while (to > from && IsBlankAround(text[to - 1])) --to;
  String out(text.substr(from, to - from));
  for (Char& c : out)
    if (c >= u'a' && c <= u'z') c = Char(c - u'a' + u'A');
  return out;
}

}  // namespace

bool ZtIsISOCountryCode(StringView code) {
  if (code.size() != 2 || !IsCapital(code[0]) || !IsCapital(code[1])) return false;
  return IsInCodeTable(kISOCountries, code);
}

String ZtNormalCountryCode(StringView text) {
  String code = TrimmedCapitals(text);
  if (code.size() == 2 && IsCapital(code[0]) && IsCapital(code[1])) return code;
  return String(text);
}

bool ZtIsBICShaped(StringView text) {
  if (text.size() != 8 && text.size() != 11) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (!(IsCapital(c) || (i >= 6 && c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

String ZtNormalBIC(StringView text) {
  String code = TrimmedCapitals(text);
  if (ZtIsBICShaped(code)) return code;
  return String(text);
}

// ===========================================================================
// Bank-file encodings

Integer ZtHBDEncodingCodePage(TZtHBDEncoding encoding) {
  if (size_t(encoding) >= ZtHBDEncodingCodePages.size())
    throw EZRLEncoding(Format(SZtHBDUnknownEncoding, {Integer(encoding)}));
  return ZtHBDEncodingCodePages[encoding];
}

TBytes ZtConvertCodePage(const TBytes& bytes, TZtHBDEncoding from, TZtHBDEncoding to) {
  return ZRLEncoding::Convert(bytes, ZtHBDEncodingCodePage(from), ZtHBDEncodingCodePage(to));
}

void CFxHBDEncoding::FillList(TStrings* list) {
  ZT_ASSERT(list != nullptr);
  for (const char16_t* name : ZtHBDEncodingNames) {
    const StringView n(name);
    ZT_ASSERT_MSG(n.substr(0, 3) == u"hbd", n);
    list->Add(String(n.substr(3)));
  }
}

TZtHBDEncoding CFxHBDEncoding::ExportEncoding(const TZtHBDEncodingSettings& settings) {
  Integer target = hbdWINDOWS_1250;
  bool final = false;
  if (settings.SEPACheckEncoding) {
    target = hbdUTF_8;
    if (settings.SEPAOrderEncoding) {
      target = *settings.SEPAOrderEncoding;
      final = true;
    }
  }
  if (!final && settings.SupportEncoding.value_or(false) && settings.ExportEncoding)
    target = *settings.ExportEncoding;
  return TZtHBDEncoding(Byte(target & 0xFF));
}

TZtHBDEncoding CFxHBDEncoding::ImportEncoding(const TZtHBDEncodingSettings& settings,
                                              TZtHBDEncoding given) {
  if (settings.SupportEncoding.value_or(false) && settings.ImportEncoding)
    return TZtHBDEncoding(Byte(*settings.ImportEncoding & 0xFF));
  return given;
}

TBytes CFxHBDEncoding::PaymentOrderConvertCharSet(const TBytes& contentUTF16,
                                                  const TZtHBDEncodingSettings& settings) {
  const TZtHBDEncoding target = ExportEncoding(settings);
  if (target == hbdUTF_16) return contentUTF16;
  return ZRLEncoding::Convert(contentUTF16, 1200, ZtHBDEncodingCodePage(target));
}

TBytes CFxHBDEncoding::PaymentOrderTextBytes(StringView content, const TZtHBDEncodingSettings& settings) {
  const TZtHBDEncoding target = ExportEncoding(settings);
  if (target == hbdUTF_16) {
    TBytes utf16(content.size() * 2);
    if (!content.empty()) std::memcpy(utf16.data(), content.data(), utf16.size());
    return utf16;
  }
  // UTF-16LE bytes read back give the text's own code units: the text is
  // encoded as it stands.
  return ZRLEncoding::NewEncoding(ZtHBDEncodingCodePage(target))->GetBytes(content);
}

TBytes CFxHBDEncoding::BankStatementConvertCharSet(const TBytes& content,
                                                   const TZtHBDEncodingSettings& settings,
                                                   TZtHBDEncoding encoding) {
  const TZtHBDEncoding source = ImportEncoding(settings, encoding);
  if (source == hbdUTF_16) return content;
  return ZRLEncoding::Convert(content, ZtHBDEncodingCodePage(source), 1200);
}

// ===========================================================================
// Number formatting

bool ZtIsFloatPattern(StringView text) {
  return std::all_of(text.begin(), text.end(), [](Char c) {
    return c == u'#' || c == u',' || c == u'.' || c == u'0' || c == u'E' || c == u'e';
  });
}

String ZtFormatFloatPattern(StringView format, double value, IInterface* lookup,
                            StringView decimalSeparator) {
  String f(format);
  if (lookup != nullptr && !ZtIsFloatPattern(f)) {
    if (Trim(f).empty()) {
      f = u"#########0.###";
    } else {
      IPtr<IZtNumberFormatService> service;
      if (Supports(lookup, service)) {
        const String translated = service->TranslateNumberFormat(f);
        if (!translated.empty()) f = translated;
      }
    }
  }
  const TZtDecimalSeparator separator =
      decimalSeparator.empty() ? TZtDecimalSeparator() : TZtDecimalSeparator(decimalSeparator[0]);
  return CFxFloat::FormatFloat(f, value, separator);
}

String ZtFormatFloatWithSeparator(StringView format, double value, Char decimalChar,
                                  IInterface* lookup) {
  return ZtFormatFloatPattern(format, value, lookup, StringView(&decimalChar, 1));
}

// ===========================================================================
// Substitution

String ZtSubstituteFromPairs(StringView text, const std::vector<std::pair<String, String>>& pairs,
                             bool upper) {
  String result(text);
  const auto valueOf = [&](const String& name) -> String {
    for (const auto& [n, v] : pairs)
      if (SameText(n, name)) return upper ? ZRLString::AnsiUpperCase(v) : v;
    return String();
  };
  for (Integer pass = 0; pass < ZtSubstituteMaxPasses; ++pass) {
    bool found = false;
    for (const auto& entry : pairs) {
      const String& name = entry.first;
      if (name.empty()) continue;
      if (ZRLString::Search(result, name, {}, 1) > 0) found = true;
      result = ZRLString::SearchReplace(result, name, valueOf(name), {srAll});
    }
    if (!found) break;
  }
  return result;
}

namespace {

Char SubstituteNameUpper(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }

bool SubstituteNameAt(StringView text, size_t pos, StringView name) {
  if (name.empty() || pos + name.size() > text.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (SubstituteNameUpper(text[pos + i]) != SubstituteNameUpper(name[i])) return false;
  return true;
}

}  // namespace

bool ZtSubstituteOnce(StringView text, const std::vector<std::pair<String, String>>& pairs, size_t maxLength,
                      String& result) {
  String out;
  out.reserve(std::min(text.size(), maxLength));
  size_t pos = 0;
  while (pos < text.size()) {
    const std::pair<String, String>* hit = nullptr;
    for (const auto& pair : pairs)
      if (SubstituteNameAt(text, pos, pair.first)) {
        hit = &pair;
        break;
      }
    const size_t adds = hit ? hit->second.size() : 1;
    if (out.size() + adds > maxLength) {
      result.clear();
      return false;
    }
    if (hit) {
      out += hit->second;
      pos += hit->first.size();
    } else {
      out += text[pos++];
    }
  }
  result = std::move(out);
  return true;
}

String ZtSubstituteOnce(StringView text, const std::vector<std::pair<String, String>>& pairs) {
  String result;
  (void)ZtSubstituteOnce(text, pairs, String::npos, result);
  return result;
}

String ZtSubstituteFromList(StringView text, TStrings* list, bool upper) {
  if (list == nullptr) return String(text);
  std::vector<std::pair<String, String>> pairs;
  for (Integer i = 0; i < list->Count(); ++i)
    pairs.emplace_back(list->Names(i), list->ValueFromIndex(i));
  return ZtSubstituteFromPairs(text, pairs, upper);
}

// ===========================================================================
// Deleted records

String ZtDeletedCountText(Integer count) {
  if (count == 0) return u"Neboli vymazané žiadne záznamy.";
  if (count == 1) return u"Bol vymazaný 1 záznam.";
  if (count >= 2 && count <= 4) return Format(u"Boli vymazané %d záznamy.", {count});
  return Format(u"Bolo vymazaných %d záznamov.", {count});
}

void ZtShowDeletedCount(Integer count, TObject* parentForm) {
  ZtNotifyMessage(u"Informačný oznam", ZtDeletedCountText(count), mdInformation, parentForm, false, 0);
}

// ---------------------------------------------------------------------------
// Published properties by name

bool ZtPropExists(const TObject* object, StringView name) { return ZRLProperty::HasProperty(object, name); }

Integer ZtOrdPropValue(TObject* object, StringView name) { return ZRLProperty::GetOrdProp(object, name); }

TObject* ZtObjectPropValue(TObject* object, StringView name) {
  return ZRLProperty::GetObjectProp(object, name);
}

String ZtStrPropValue(TObject* object, StringView name) { return ZRLProperty::GetStrProp(object, name); }

void ZtAssignOrdProp(TObject* object, StringView name, Integer value) {
  ZRLProperty::SetOrdProp(object, name, value);
}

void ZtAssignObjectProp(TObject* object, StringView name, TObject* value) {
  ZRLProperty::SetObjectProp(object, name, value);
}

void ZtAssignStrProp(TObject* object, StringView name, StringView value) {
  ZRLProperty::SetStrProp(object, name, value);
}

void ZtAssignBooleanProp(TObject* object, StringView name, bool value) {
  ZRLProperty::SetBooleanProp(object, name, value);
}

// ---------------------------------------------------------------------------

String ZtDeleteMarkedPrompt(Integer count) {
  if (count == 1) return u"Naozaj chcete vymazať 1 označený záznam?";
  if (count >= 2 && count <= 4)
    return Format(u"Naozaj chcete vymazať %d označené záznamy?", {count});
  return Format(u"Naozaj chcete vymazať %d označených záznamov?", {count});
}

}  // namespace zt
