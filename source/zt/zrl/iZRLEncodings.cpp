// The framework's encodings over the platform's.
#include "zt/zrl/iZRLEncodings.h"

#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iLocalization.h"
#include "zt/zrl/uEncodingCP895.h"

namespace zt {

Integer ZtAnsiCodePage = 1250;
TEncoding* ZtAnsiEncoding = nullptr;

namespace {

std::unique_ptr<TEncoding> MakeEncoding(Integer codePage) {
  switch (codePage) {
    case 895: return std::make_unique<TZtEncodingCP895>();
    case 20127: return std::make_unique<TMBCSEncoding>(20127);
    default: return TEncoding::GetEncoding(codePage);
  }
}

}  // namespace

std::unique_ptr<TEncoding> ZRLEncoding::NewEncoding(Integer codePage) {
  try {
    return MakeEncoding(codePage);
  } catch (const Exception& e) {
    throw EZRLEncoding(Format(SZRLEncodingCreateFailed, {codePage, e.Message()}));
  }
}

std::unique_ptr<TEncoding> ZRLEncoding::NewEncoding(StringView encodingName) {
  if (encodingName == SZtEncodingCP895Name) return NewEncoding(895);
  try {
    return TEncoding::GetEncoding(encodingName);
  } catch (const Exception& e) {
    throw EZRLEncoding(Format(SZRLEncodingNameCreateFailed, {encodingName, e.Message()}));
  }
}

TBytes ZRLEncoding::Convert(const TBytes& bytes, const TEncoding& source,
                            const TEncoding& destination) {
  return TEncoding::Convert(source, destination, bytes);
}

TBytes ZRLEncoding::Convert(const TBytes& bytes, Integer sourceCodePage, Integer destCodePage) {
  const auto source = NewEncoding(sourceCodePage);
  const auto destination = NewEncoding(destCodePage);
  return Convert(bytes, *source, *destination);
}

TBytes ZRLEncoding::Convert(StringView text, Integer destCodePage) {
  ZT_ASSERT(destCodePage != -1);
  const TBytes utf16 = TEncoding::Unicode()->GetBytes(text);
  if (destCodePage == CP_UTF16LE) return utf16;
  return Convert(utf16, CP_UTF16LE, destCodePage);
}

TBytes ZRLEncoding::Convert(StringView text, const TEncoding& destination) {
  return Convert(TEncoding::Unicode()->GetBytes(text), *TEncoding::Unicode(), destination);
}

void ZRLEncoding::WritePreamble(TStream* stream, Integer codePage) {
  if (!stream) throw EZRLEncoding(SZRLPreambleNoStream);
  if (stream->Position() != 0) throw EZRLEncoding(SZRLPreamblePosition);
  const TBytes preamble = NewEncoding(codePage)->GetPreamble();
  if (!preamble.empty()) stream->WriteBuffer(preamble);
}

Integer ZRLEncoding::ConsoleCodePage() { return -1; }

String ZRLEncoding::CorrectToAnsiCharacters(StringView text) {
  if (text.empty()) return {};
  String normalized;
  const Integer length = NormalizeString(TNormalizationForm::nfC, text, normalized);
  if (length <= 0) throw Exception(Format(SZRLNormalizeError, {length}));

  TEncoding* const ansi = ZtAnsiEncoding ? ZtAnsiEncoding : TEncoding::ANSI();
  // The best fit of the 8-bit page: a letter with marks that the page cannot
  // hold is written as its base letter when the page holds that.
  String fitted;
  fitted.reserve(normalized.size());
  for (size_t i = 0; i < normalized.size(); ++i) {
    const Char c = normalized[i];
    if (c < 0x80) {
      fitted += c;
      continue;
    }
    const String one(1, c);
    if (ansi->GetString(ansi->GetBytes(one)) == one) {
      fitted += c;
      continue;
    }
    String decomposed;
    if (NormalizeString(TNormalizationForm::nfD, one, decomposed) > 1) {
      const String base(1, decomposed[0]);
      bool marksOnly = true;
      for (size_t k = 1; k < decomposed.size(); ++k)
        marksOnly = marksOnly && GetUnicodeCategory(decomposed[k]) == TUnicodeCategory::ucNonSpacingMark;
      if (marksOnly && ansi->GetString(ansi->GetBytes(base)) == base) {
        fitted += base;
        continue;
      }
    }
    fitted += c;  // becomes "?" below
  }
  return ansi->GetString(ansi->GetBytes(fitted));
}

String ZRLEncoding::RemoveDiacritics(StringView text) {
  if (text.empty()) return {};
  const String folded = FoldComposite(text);
  String out;
  out.reserve(folded.size());
  for (Char c : folded)
    if (GetUnicodeCategory(c) != TUnicodeCategory::ucNonSpacingMark) out += c;
  return out;
}

void InitializeZRLEncodings() {
  ZtAnsiCodePage = CFxLocalization::AnsiCodePage();
  ZtAnsiEncoding = ZRLEncoding::NewEncoding(ZtAnsiCodePage).release();
}

void FinalizeZRLEncodings() {
  delete ZtAnsiEncoding;
  ZtAnsiEncoding = nullptr;
}

}  // namespace zt
