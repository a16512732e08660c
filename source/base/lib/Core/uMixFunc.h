// Plain routines of the driver library that the rest of the framework shares:
// - bank accounts taken apart and IBANs checked and built (ISO 13616 check
//   digits, the national IBAN layouts);
// - the code pages of bank files (`CFxHBDEncoding`: which code page an
//   export or a statement file uses by the driver's settings, and the
//   conversion between it and UTF-16);
// - number formatting with an explicit decimal separator, text substitution
//   from name-value lists, access to published properties by name, and the
//   Slovak texts about deleted records.
//
// An account comes either in the domestic form - an optional prefix and a
// dash, the number, a slash and the 4-digit bank code - or as an IBAN;
// blanks inside are ignored. The account routines never fail on odd input:
// they answer with what the rules give (often an empty or zero-padded text).
//
// The settings-driven routines read the driver's settings list through the
// members ParamExist, ParamAsInteger, ParamAsBoolean (encodings) and Count,
// GetParam, Name, AsString (substitution); any list type with these members
// will do, a null list counts as an empty one.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/lib/Core/aConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iZRLEncodings.h"

namespace rtl {
class TStrings;
}

namespace zt {

// ---------------------------------------------------------------------------
// IBAN and bank accounts

// One country of the IBAN registry: its code, the layout of its IBANs, one
// letter per character (L country code, X check digits - digits where they
// are fixed -, B bank code, E branch, N account number, F account prefix,
// Y national check digits, Z a final national check digit, O owner
// identification, C currency, R reserved), so that the layout's length is
// the length of the country's IBANs, and the form of the part after the
// check digits (the BBAN) in the registry's notation: "4!n6!n10!n" is 4
// digits, 6 digits, 10 digits; "a" stands for a capital letter, "c" for a
// letter or a digit.
struct TZtIBANCountry {
  const char16_t* Code;
  const char16_t* Pattern;
  const char16_t* Format;
};
// Index 0 is a placeholder ("--", empty pattern and form); then one entry
// for each country of the registry.
inline constexpr Integer ZtIBANCountryCount = 83;
extern const TZtIBANCountry ZtIBANCountries[ZtIBANCountryCount];

// Piece kinds of ZtIBANPieceFromLayout and ZtAccountNumberPiece.
enum : Integer {
  ibpPrefix = 0,         // F; domestic: the prefix, 6 characters
  ibpNumber = 1,         // N; domestic: the number, 10 characters
  ibpBankCode = 2,       // B; domestic: the bank code, 4 characters
  ibpAccount = 3,        // none in an IBAN; domestic: the account without the bank code
  ibpCountry = 4,        // L
  ibpCheckDigits = 5,    // X
  ibpNationalCheck = 6,  // Y
  ibpFinalCheck = 7,     // Z
  ibpOwner = 8,          // O
  ibpBranch = 9,         // E
  ibpCurrency = 10,      // C
  ibpReserved = 11,      // R
  ibpFixedDigits = 12    // the run of digits of the pattern
};

// Index in ZtIBANCountries of the first two characters of `text`, compared
// exactly (so upper case only); 0 when there is none.
Integer ZtIBANCountryIndex(StringView text);
// The characters of the compact `iban` at the first run of positions whose
// layout letter is that of `kind` (kind 12: a digit of the pattern, a
// position past the pattern's end counting as one). Empty for an unknown
// country, a letter the layout lacks, kind 3 and unknown kinds.
String ZtIBANPieceFromLayout(StringView iban, Integer kind);
// A piece of an account in either form (blanks removed first). For an IBAN
// the layout's piece (kind 3: the number, after the prefix when the prefix
// is not all zeros). For the domestic form kinds 0 to 3 as listed above,
// padded on the left with "0" (or cut to their first characters); any other
// kind, or a blank account, gives the empty text.
String ZtAccountNumberPiece(StringView account, Integer part);
// The same piece appended to `out` (no temporary texts for a domestic
// account).
void ZtAppendAccountNumberPiece(StringView account, Integer part, String& out);
// The text is a valid IBAN (ZtCheckIBAN finds nothing wrong).
bool ZtIBANCheckPasses(StringView text);
// The IBAN as it is written into files: without blanks, letters in capitals.
String ZtIBANCompact(StringView text);
// Digits stay, "A" to "Z" become 10 to 35, anything else "00".
String ZtIBANLettersToDigits(StringView text);
// The remainder modulo 97 of a decimal text of any length (0 for the empty
// text); a character that is no digit raises EConvertError.
Integer ZtMod97OfDigits(StringView digits);
// 98 minus the remainder of the text's digits, with two digits ("02" to
// "98"). Raises as ZtMod97OfDigits.
String ZtIBANCheckDigits(StringView text);
// An account that is an IBAN comes back unchanged. Otherwise the IBAN is
// made only for a country whose IBAN is the domestic account (bank code 4,
// prefix 6, number 10: SK, CZ; the code in upper case) from an account in
// the domestic form "[prefix-]number/bank code" in digits: country code +
// check digits + bank code + prefix + number. Anything else - another
// country, an account without its bank code, a blank account - gives the
// empty text: no IBAN is ever guessed.
String ZtAccountToIBAN(StringView account, StringView countryCode);

// The national check of a domestic account (Slovak and Czech accounts): the
// prefix, padded on the left with "0" to 6 digits, weighted 10 5 8 4 2 1,
// and the number, padded to 10 digits, weighted 6 3 7 9 10 5 8 4 2 1, each
// give a sum of products divisible by 11. False for a text that is not 1 to
// 6 (10) digits.
bool ZtAccountPrefixCheckPasses(StringView prefix);
bool ZtAccountNumberCheckPasses(StringView number);
// The text without blanks starts with two letters and two digits, as an
// IBAN does.
bool ZtLooksLikeIBAN(StringView text);

// What ZtCheckDomesticAccount finds wrong with an account that is to be
// written in the domestic form (6-digit prefix, 10-digit number, 4-digit
// bank code).
enum TZtAccountFault : Byte {
  afNone,
  afEmpty,            // blank
  afNotAnAccount,     // neither "[prefix-]number[/bank code]" in digits (a prefix of up to
                      // 6, a number of up to 10 digits; without a dash also 16 digits,
                      // the prefix and number padded) nor shaped like an IBAN
  afBankCode,         // the domestic form without a bank code of four digits
  afAmbiguous,        // the domestic form with a number of three digits after the dash,
                      // which the account pieces read as part of the number
  afIBANCheckDigits,  // shaped like an IBAN, but its check digits are wrong
  afNotDomesticIBAN,  // a valid IBAN of a country whose IBAN is not the domestic form
  afPrefixCheck,      // the prefix fails the national check
  afNumberCheck,      // the number is all zeros or fails the national check
  afIBANCharacter,    // shaped like an IBAN, but holds a character that is no letter or digit
  afIBANCountry,      // shaped like an IBAN, but of no country of the table (ZtIBANCountryIndex)
  afIBANLength,       // shaped like an IBAN, but not as long as its country's IBANs
  afIBANForm,         // shaped like an IBAN, but a character is not what its country's form holds there
  afIBANNationalCheck,  // a valid IBAN of ISO 13616 whose account inside fails its country's own
                        // check digits (Belgium, Spain, Montenegro, Norway)
};

// What ZtCheckIBAN finds: the fault (afNone, or one of the IBAN faults) and
// where it lies.
struct TZtIBANCheck {
  TZtAccountFault Fault = afNone;
  // The index in ZtIBANCountries of the text's country (0: none).
  Integer Country = 0;
  // The text's length without blanks.
  Integer Length = 0;
  // afIBANCharacter, afIBANForm: the character at fault and its place
  // (from 1) in the text without blanks.
  Integer Position = 0;
  Char Character = 0;
  // afIBANForm: what the country's form holds there: 'n' a digit, 'a' a
  // capital letter, 'c' a letter or a digit.
  Char Expected = 0;
};
// The text as an IBAN, checked in this order: without its blanks only
// letters and digits (afIBANCharacter), a country code of the table in
// capitals (afIBANCountry), the country's length (afIBANLength), the form
// of the country's BBAN with its letters read as capitals (afIBANForm), and
// the check digits of ISO 13616 (afIBANCheckDigits).
TZtIBANCheck ZtCheckIBAN(StringView text);
// The IBAN as a payee's account: what ZtCheckIBAN finds, then the national
// check of the account inside where its country has one: the prefix and
// number of a Slovak or Czech one (afPrefixCheck, afNumberCheck, as
// ZtCheckDomesticAccount), the check digits of a Belgian, Spanish,
// Montenegrin or Norwegian one (afIBANNationalCheck). No bank table is
// consulted.
TZtAccountFault ZtCheckIBANAccount(StringView text);
// The account in the domestic form or as a Slovak or Czech IBAN, checked
// with the national check on its prefix and number; with `bankCodeNeeded`
// False an account without "/" and bank code passes as well.
TZtAccountFault ZtCheckDomesticAccount(StringView account, bool bankCodeNeeded = true);

// ---------------------------------------------------------------------------
// Currencies

// The code is one of the alphabetic codes of ISO 4217 (three capitals): a
// currency, a fund or a unit of account; not XXX (no currency) nor XTS
// (for testing).
bool ZtIsISOCurrencyCode(StringView code);

// ---------------------------------------------------------------------------
// Countries and bank identifier codes

// The code is one of the two-letter codes of ISO 3166-1 (two capitals),
// or XK, which the IBAN registry and banks use for Kosovo.
bool ZtIsISOCountryCode(StringView code);
// A country code as hosts hand it over - padded to the width of its column,
// on a line of its own, in small letters - made the code it stands for:
// without the blanks, tabs and line breaks around it and in capitals, when
// two letters are all it holds. Any other text comes back as it is, for a
// check to refuse it as it was written.
String ZtNormalCountryCode(StringView text);
// The text is a bank identifier code of ISO 9362 as a payment carries it:
// 4 letters (the bank), 2 letters (its country), 2 letters or digits (the
// place), optionally 3 more (the branch), all in capitals.
bool ZtIsBICShaped(StringView text);
// A bank identifier code made the code it stands for as
// ZtNormalCountryCode makes a country code: trimmed and in capitals when it
// then has the shape of one; any other text as it is.
String ZtNormalBIC(StringView text);

// ---------------------------------------------------------------------------
// Bank-file encodings

inline constexpr char16_t SZtHBDUnknownEncoding[] = u"Neznáme kódovanie bankového súboru (%d).";

// The code page of an encoding (0 for hbdWINDOWS_1250 means the framework's
// 8-bit code page). An ordinal above 5 raises the framework's encoding
// failure EZRLEncoding "Neznáme kódovanie bankového súboru (%d)."
Integer ZtHBDEncodingCodePage(TZtHBDEncoding encoding);
// The bytes converted from the code page of `from` to that of `to`; no
// byte-order mark is added or removed. Raises as ZtHBDEncodingCodePage.
TBytes ZtConvertCodePage(const TBytes& bytes, TZtHBDEncoding from, TZtHBDEncoding to);

// What the encoding choice reads of the driver's settings: presence, and the
// value where one is given.
struct TZtHBDEncodingSettings {
  bool SEPACheckEncoding = false;
  std::optional<Integer> SEPAOrderEncoding;
  std::optional<bool> SupportEncoding;
  std::optional<Integer> ExportEncoding;
  std::optional<Integer> ImportEncoding;

  template <class TParams>
  static TZtHBDEncodingSettings Of(TParams* params) {
    TZtHBDEncodingSettings s;
    if (params == nullptr) return s;
    s.SEPACheckEncoding = params->ParamExist(u"SEPACheckEncoding");
    if (params->ParamExist(u"SEPAOrderEncoding"))
      s.SEPAOrderEncoding = params->ParamAsInteger(u"SEPAOrderEncoding", 0);
    if (params->ParamExist(u"SupportEncoding"))
      s.SupportEncoding = params->ParamAsBoolean(u"SupportEncoding", false);
    if (params->ParamExist(u"ExportEncoding"))
      s.ExportEncoding = params->ParamAsInteger(u"ExportEncoding", 0);
    if (params->ParamExist(u"ImportEncoding"))
      s.ImportEncoding = params->ParamAsInteger(u"ImportEncoding", 0);
    return s;
  }
};

struct CFxHBDEncoding {
  CFxHBDEncoding() = delete;

  // Adds WINDOWS_1250, UTF_8, ISO_8859_2, CP_852, CP_895, UTF_16 (the value
  // names without "hbd"), so that a position equals the ordinal.
  static void FillList(TStrings* list);

  // The export file's encoding: UTF-8 when "SEPACheckEncoding" is present,
  // "SEPAOrderEncoding" when that is present too (final); otherwise
  // "ExportEncoding" when "SupportEncoding" is present and True; else
  // hbdWINDOWS_1250. Only the lowest byte of an integer setting counts.
  static TZtHBDEncoding ExportEncoding(const TZtHBDEncodingSettings& settings);
  // The statement file's encoding: "ImportEncoding" when it and
  // "SupportEncoding" are present and the latter is True, else `given`.
  static TZtHBDEncoding ImportEncoding(const TZtHBDEncodingSettings& settings,
                                       TZtHBDEncoding given);

  // UTF-16LE text converted to the export encoding (returned unchanged for
  // hbdUTF_16). Raises as ZtHBDEncodingCodePage.
  static TBytes PaymentOrderConvertCharSet(const TBytes& contentUTF16,
                                           const TZtHBDEncodingSettings& settings);
  // The same for a text, without a copy of its UTF-16LE bytes first.
  static TBytes PaymentOrderTextBytes(StringView content, const TZtHBDEncodingSettings& settings);
  // File bytes in the statement encoding converted to UTF-16LE (unchanged
  // for hbdUTF_16).
  static TBytes BankStatementConvertCharSet(const TBytes& content,
                                            const TZtHBDEncodingSettings& settings,
                                            TZtHBDEncoding encoding);

  template <class TParams>
  static TBytes PaymentOrderConvertCharSet(const TBytes& contentUTF16, TParams* params) {
    return PaymentOrderConvertCharSet(contentUTF16, TZtHBDEncodingSettings::Of(params));
  }
  template <class TParams>
  static TBytes PaymentOrderTextBytes(StringView content, TParams* params) {
    return PaymentOrderTextBytes(content, TZtHBDEncodingSettings::Of(params));
  }
  template <class TParams>
  static TBytes BankStatementConvertCharSet(const TBytes& content, TParams* params,
                                            TZtHBDEncoding encoding) {
    return BankStatementConvertCharSet(content, TZtHBDEncodingSettings::Of(params), encoding);
  }
};

// ---------------------------------------------------------------------------
// Number formatting

// A service provider's translation of number formats that are not patterns
// (named formats of a business object, for example). An empty translation
// keeps the format.
struct IZtNumberFormatService : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6A1D0C52-3E7B-4F0A-9C61-2B8E5D4F7A13}");
  virtual String TranslateNumberFormat(StringView format) = 0;
};

// Every character is one of # , . 0 E e (True for the empty text).
bool ZtIsFloatPattern(StringView text);
// The value in the run-time's number format with `decimalSeparator` (its
// first character; empty means the framework's own). With a provider
// (`lookup`) a format that is not a pattern is first adapted: a blank one
// becomes "#########0.###", any other is translated by the provider's
// IZtNumberFormatService when it offers one.
String ZtFormatFloatPattern(StringView format, double value, IInterface* lookup,
                            StringView decimalSeparator);
String ZtFormatFloatWithSeparator(StringView format, double value, Char decimalChar,
                                  IInterface* lookup);

// ---------------------------------------------------------------------------
// Substitution

// The highest number of passes; names that bring themselves back (a value
// holding its own name) stop there with the text as it then stands.
inline constexpr Integer ZtSubstituteMaxPasses = 16;

// Every occurrence of each entry's name (ignoring case) replaced by its
// value (upper-cased with `upper`), entry after entry in list order, pass
// after pass until a pass finds no name. Entries without a name are
// skipped; a name given twice takes its first value. A null list leaves the
// text as it is.
String ZtSubstituteFromPairs(StringView text, const std::vector<std::pair<String, String>>& pairs,
                             bool upper);
// Every occurrence of each name (ignoring the case of a-z) replaced by its
// value in one pass over `text`, left to right: at each position the first
// entry (in order) whose name stands there wins, and replaced text is never
// searched again, so a value holding a name stays as it is. Entries without
// a name are skipped.
String ZtSubstituteOnce(StringView text, const std::vector<std::pair<String, String>>& pairs);
// The same with a bound: False (and `result` empty) as soon as the text
// would grow beyond `maxLength` characters.
[[nodiscard]] bool ZtSubstituteOnce(StringView text, const std::vector<std::pair<String, String>>& pairs,
                                    size_t maxLength, String& result);
// The entries of a list of Name=Value lines.
String ZtSubstituteFromList(StringView text, TStrings* list, bool upper);
// The entries are the members of the settings list: names and values as text.
template <class TParams>
String ZtSubstituteFromParams(StringView text, TParams* params, bool upper) {
  if (params == nullptr) return String(text);
  std::vector<std::pair<String, String>> pairs;
  for (Integer i = 0; i < params->Count(); ++i) {
    auto* member = params->GetParam(i);
    pairs.emplace_back(String(member->Name()), member->AsString());
  }
  return ZtSubstituteFromPairs(text, pairs, upper);
}

// ---------------------------------------------------------------------------
// Published properties by name

// Each is the `ZRLProperty` routine of its kind (zt/zrl/iZRLProperties.h):
// a property the object's class does not publish reads as 0, nil or "" and
// is not written; a property of another kind raises the platform's
// property errors. `ZtPropExists` expects an object with published type
// information (every component has it).
bool ZtPropExists(const TObject* object, StringView name);
Integer ZtOrdPropValue(TObject* object, StringView name);
TObject* ZtObjectPropValue(TObject* object, StringView name);
String ZtStrPropValue(TObject* object, StringView name);
void ZtAssignOrdProp(TObject* object, StringView name, Integer value);
// An object that is not of the property's class is not written.
void ZtAssignObjectProp(TObject* object, StringView name, TObject* value);
void ZtAssignStrProp(TObject* object, StringView name, StringView value);
void ZtAssignBooleanProp(TObject* object, StringView name, bool value);

// ---------------------------------------------------------------------------
// Deleted records

// "Neboli vymazané žiadne záznamy.", "Bol vymazaný 1 záznam.", "Boli
// vymazané %d záznamy." (2 to 4) or "Bolo vymazaných %d záznamov.".
String ZtDeletedCountText(Integer count);
// The count in an information box "Informačný oznam" over the form.
void ZtShowDeletedCount(Integer count, TObject* parentForm);
// "Naozaj chcete vymazať 1 označený záznam?", "... %d označené záznamy?" (2
// to 4) or "... %d označených záznamov?".
String ZtDeleteMarkedPrompt(Integer count);

}  // namespace zt
