// The 8-bit string and the process-wide 8-bit code page.
#include "platform/rtl/RtlAnsiString.h"

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlException.h"
#include "platform/winapi/WinCodePages.h"

namespace rtl {

Word DefaultSystemCodePage = 1250;

namespace {

// The code page an operation means: 0 is the default page; only 8-bit pages
// are accepted.
Word CheckedCodePage(Word codePage) {
  if (codePage == CP_ACP) codePage = DefaultSystemCodePage;
  if (!IsCodePageSupported(codePage) || codePage == 1200 || codePage == 1201)
    throw EEncodingError(SInvalidCodePage);
  return codePage;
}

}  // namespace

AnsiString::AnsiString() : fCodePage(CheckedCodePage(CP_ACP)) {}

AnsiString::AnsiString(std::string bytes, Word codePage)
    : fBytes(std::move(bytes)), fCodePage(CheckedCodePage(codePage)) {}

AnsiString AnsiString::FromBytes(const TBytes& bytes, Word codePage) {
  return AnsiString(std::string(bytes.begin(), bytes.end()), codePage);
}

AnsiString AnsiString::FromString(StringView text, Word codePage) {
  codePage = CheckedCodePage(codePage);
  return AnsiString(UnicodeToCodePage(codePage, text), codePage);
}

String AnsiString::ToString() const { return CodePageToUnicode(fCodePage, fBytes); }

AnsiString AnsiString::ConvertTo(Word codePage) const {
  codePage = CheckedCodePage(codePage);
  if (codePage == fCodePage) return *this;
  return FromString(ToString(), codePage);
}

void AnsiString::SetCodePage(Word codePage, bool convert) {
  codePage = CheckedCodePage(codePage);
  if (codePage == fCodePage) return;
  if (convert) fBytes = UnicodeToCodePage(codePage, ToString());
  fCodePage = codePage;
}

AnsiString& AnsiString::operator+=(const AnsiString& other) {
  if (other.fCodePage == fCodePage)
    fBytes += other.fBytes;
  else
    fBytes += UnicodeToCodePage(fCodePage, other.ToString());
  return *this;
}

bool operator==(const AnsiString& a, const AnsiString& b) {
  if (a.fCodePage == b.fCodePage) return a.fBytes == b.fBytes;
  return a.ToString() == b.ToString();
}

std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
  // std::string compares chars through char_traits<char>, which compares as
  // unsigned char.
  const int r = a.fCodePage == b.fCodePage ? a.fBytes.compare(b.fBytes)
                                           : a.ToString().compare(b.ToString());
  return r < 0 ? std::strong_ordering::less
               : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace rtl
