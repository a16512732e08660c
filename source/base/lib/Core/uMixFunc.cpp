// Accounts and IBANs, bank-file encodings, number formatting, substitution
// and the texts about deleted records.
#include "base/lib/Core/uMixFunc.h"

#include <algorithm>
#include <cstring>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLProperties.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

// ===========================================================================
// IBAN and bank accounts

const TZtIBANCountry ZtIBANCountries[74] = {
    {u"--", u""},
    {u"AL", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNN"},
    {u"AN", u"LLXXBBBBEEEENNNNNNNNNNNN"},
    {u"AZ", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"BH", u"LLXXBBBBNNNNNNNNNNNNNN"},
    {u"BE", u"LLXXBBBNNNNNNNYY"},
    {u"BY", u"LLXXBBBBEEEENNNNNNNNNNNNNNNN"},
    {u"BA", u"LLXXBBBEEENNNNNNNNYY"},
    {u"BR", u"LLXXBBBBBBBBEEENNNNNNNNNNNNNN"},
    {u"VG", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"BG", u"LLXXBBBBEEEENNNNNNNNNN"},
    {u"ME", u"LLXXBBBNNNNNNNNNNNNNYY"},
    {u"CZ", u"LLXXBBBBFFFFFFNNNNNNNNNN"},
    {u"DK", u"LLXXBBBBNNNNNNNNNY"},
    {u"DO", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"EE", u"LLXXBBNNNNNNNNNNNNNN"},
    {u"FI", u"LLXXBBBBBBNNNNNNNY"},
    {u"FR", u"LLXXBBBBBEEEEENNNNNNNNNNNYY"},
    {u"GI", u"LLXXBBBBNNNNNNNNNNNNNNN"},
    {u"GE", u"LLXXBBNNNNNNNNNNNNNNNN"},
    {u"GT", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"HR", u"LLXXBBBBBBBNNNNNNNNNN"},
    {u"IQ", u"LLXXBBBBEEENNNNNNNNNNNN"},
    {u"IE", u"LLXXBBBBEEEEEENNNNNNNN"},
    {u"IS", u"LLXXBBBBEENNNNNNOOOOOOOOOO"},
    {u"IT", u"LLXXYBBBBBEEEEENNNNNNNNNNNN"},
    {u"IL", u"LLXXBBBEEENNNNNNNNNNNNN"},
    {u"JO", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNNN"},
    {u"QA", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"KZ", u"LLXXBBBNNNNNNNNNNNNN"},
    {u"XK", u"LLXXBBEENNNNNNNNNNYY"},
    {u"CR", u"LLXXRBBBNNNNNNNNNNNNNN"},
    {u"KW", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNN"},
    {u"CY", u"LLXXBBBEEEEENNNNNNNNNNNNNNNN"},
    {u"LB", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNN"},
    {u"LI", u"LLXXBBBBBNNNNNNNNNNNN"},
    {u"LT", u"LLXXBBBBBNNNNNNNNNNN"},
    {u"LV", u"LLXXBBBBNNNNNNNNNNNNN"},
    {u"LU", u"LLXXBBBNNNNNNNNNNNNN"},
    {u"HU", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNZ"},
    {u"MK", u"LLXXBBBNNNNNNNNNNYY"},
    {u"MT", u"LLXXBBBBEEEEENNNNNNNNNNNNNNNNNN"},
    {u"MU", u"LLXXBBBBBBEENNNNNNNNNNNNRRRCCC"},
    {u"MR", u"LL13BBBBBEEEEENNNNNNNNNNNYY"},
    {u"MD", u"LLXXBBNNNNNNNNNNNNNNNNNN"},
    {u"MC", u"LLXXBBBBBEEEEENNNNNNNNNNNYY"},
    {u"DE", u"LLXXBBBBBBBBNNNNNNNNNN"},
    {u"NL", u"LLXXBBBBNNNNNNNNNN"},
    {u"NO", u"LLXXBBBBNNNNNNY"},
    {u"PK", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"PS", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"PL", u"LLXXBBBBBBBBNNNNNNNNNNNNNNNN"},
    {u"PT", u"LL50BBBBEEEENNNNNNNNNNNYY"},
    {u"AT", u"LLXXBBBBBNNNNNNNNNNN"},
    {u"RO", u"LLXXBBBBNNNNNNNNNNNNNNNN"},
    {u"GR", u"LLXXBBBEEEENNNNNNNNNNNNNNNN"},
    {u"SV", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNN"},
    {u"SM", u"LLXXYBBBBBEEEEENNNNNNNNNNNN"},
    {u"SA", u"LLXXBBNNNNNNNNNNNNNNNNNN"},
    {u"SC", u"LLXXBBBBEEEENNNNNNNNNNNNNNNNCCC"},
    {u"SK", u"LLXXBBBBFFFFFFNNNNNNNNNN"},
    {u"SI", u"LLXXBBEEENNNNNNNNYY"},
    {u"AE", u"LLXXBBBNNNNNNNNNNNNNNNN"},
    {u"RS", u"LLXXBBBNNNNNNNNNNNNNYY"},
    {u"LC", u"LLXXBBBBNNNNNNNNNNNNNNNNNNNNNNNN"},
    {u"ST", u"LLXXBBBBEEEENNNNNNNNNNNNN"},
    {u"ES", u"LLXXBBBBEEEEYYNNNNNNNNNN"},
    {u"SE", u"LLXXBBBNNNNNNNNNNNNNNNNY"},
    {u"CH", u"LLXXBBBBBNNNNNNNNNNNN"},
    {u"TN", u"LL59BBEEENNNNNNNNNNNNNYY"},
    {u"TR", u"LLXXBBBBBRNNNNNNNNNNNNNNNN"},
    {u"UA", u"LLXXBBBBBBNNNNNNNNNNNNNNNNNNN"},
    {u"GB", u"LLXXBBBBEEEEEENNNNNNNN"},
    {u"TL", u"LL38BBBNNNNNNNNNNNNNNYY"},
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
  for (Integer i = 1; i < 74; ++i) {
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

bool ZtIBANCheckPasses(StringView text) {
  // The text without blanks, at most 35 characters.
  Char buffer[35];
  size_t n = 0;
  for (const Char c : text) {
    if (c == u' ') continue;
    if (n == std::size(buffer)) return false;
    buffer[n++] = c;
  }
  const StringView compact(buffer, n);
  if (compact.size() < 5) return false;
  if (ZtIBANCountryIndex(compact) == 0) return false;
  // The check digits of what follows them, moved before the country and
  // "00" (upper case; the part after the check digits without blanks and
  // control characters at its ends).
  size_t from = 4, to = n;
  while (from < to && compact[from] <= u' ') ++from;
  while (to > from && compact[to - 1] <= u' ') --to;
  Char moved[35 + 4];
  size_t m = 0;
  for (size_t i = from; i < to; ++i) moved[m++] = AsciiUpper(compact[i]);
  moved[m++] = AsciiUpper(compact[0]);
  moved[m++] = AsciiUpper(compact[1]);
  moved[m++] = u'0';
  moved[m++] = u'0';
  const Integer check = 98 - Mod97OfLetters(StringView(moved, m));
  return AsciiUpper(compact[2]) == Char(u'0' + check / 10) && AsciiUpper(compact[3]) == Char(u'0' + check % 10);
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
  const StringView head = compact.substr(0, slash);
  const size_t dash = head.find(u'-');
  const StringView prefix = dash == StringView::npos ? StringView() : head.substr(0, dash);
  const StringView number = dash == StringView::npos ? head : head.substr(dash + 1);
  if (dash != StringView::npos && (prefix.empty() || prefix.size() > 6)) return false;
  if (number.empty() || number.size() > 10) return false;
  const auto digits = [](StringView t) { return std::all_of(t.begin(), t.end(), IsAccountDigit); };
  return digits(prefix) && digits(number);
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
    if (!ZtIBANCheckPasses(c)) return afIBANCheckDigits;
    if (ZtIBANCountries[ZtIBANCountryIndex(c)].Pattern != kDomesticLayout) return afNotDomesticIBAN;
    prefix = ZtIBANPieceFromLayout(c, ibpPrefix);
    number = ZtIBANPieceFromLayout(c, ibpNumber);
  } else {
    // "[prefix-]number[/bank code]": only digits beside the separators, and
    // no digit that the domestic form would cut off.
    const size_t slash = c.find(u'/');
    const StringView head = c.substr(0, slash);
    const size_t dash = head.find(u'-');
    const StringView prefixText = dash == StringView::npos ? StringView() : head.substr(0, dash);
    const StringView numberText = dash == StringView::npos ? head : head.substr(dash + 1);
    const auto digits = [](StringView t) { return std::all_of(t.begin(), t.end(), IsAccountDigit); };
    if (!digits(prefixText) || !digits(numberText) || numberText.empty() || numberText.size() > 10 ||
        prefixText.size() > 6 || (dash != StringView::npos && prefixText.empty()))
      return afNotAnAccount;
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
