/*
 * Checks how date formats are normalised and how settings stay apart between threads. A format's
 * own separator moves into the separator field and '/' takes its place, which formatting turns
 * back into that character. New() hands out copies of the calling thread's settings, while
 * CorrectFormatSettings rewrites the process-wide record.
 */
#include "zt/zrl/iFormatSettings.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uThreadVars.h"

namespace {

using namespace zt;

TEST(ZRLFormatSettings, DateCorrection) {
  struct Case {
    const char16_t* Format;
    Char Separator;
    const char16_t* ExpectedFormat;
    Char ExpectedSeparator;
  } cases[] = {
      {u"d. M. yyyy", u'.', u"d/M/yyyy", u'.'},
      {u"yyyy-MM-dd", u'/', u"yyyy/MM/dd", u'-'},
      {u"dd/MM/yyyy", u'/', u"dd/MM/yyyy", u'/'},
      {u"d.\u00A0M.\u00A0yyyy", u'.', u"d/M/yyyy", u'.'},
      {u"dd MM yyyy", u'#', u"ddMMyyyy", u'#'},  // no separator character: kept as given
      {u"dd.MM-yyyy", u'/', u"dd/MM-yyyy", u'.'},  // only the first one counts
      {u"gg yy/MM/dd", u'/', u"ggyy/MM/dd", u'/'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Format));
    Char sep = c.Separator;
    String fmt = c.Format;
    // Both arguments are read and rewritten: "yyyy-MM-dd" with '/' comes back as "yyyy/MM/dd" with
    // '-', and blanks are dropped.
    ZRLFormatSettings::CorrectDateFormat(sep, fmt);
    EXPECT_EQ(fmt, c.ExpectedFormat);
    EXPECT_EQ(sep, c.ExpectedSeparator);
  }
}

TEST(ZRLFormatSettings, PerThreadCopies) {
  TFormatSettings a = ZRLFormatSettings::New();
  const TFormatSettings b = ZRLFormatSettings::New();
  EXPECT_EQ(a.ShortDateFormat, u"d/M/yyyy");
  EXPECT_EQ(a.DateSeparator, u'.');
  EXPECT_EQ(DateToStr(EncodeDate(2026, 1, 12), a), u"12.1.2026");
  // a is a separate value, so these edits must not show up in later New() results.
  a.ShortDateFormat = u"changed";
  a.DecimalSeparator = u'.';
  EXPECT_EQ(ZRLFormatSettings::New().ShortDateFormat, b.ShortDateFormat);
  EXPECT_EQ(ZRLFormatSettings::New().DecimalSeparator, u',');

  TFormatSettings other;
  std::thread([&] {
    other = ZRLFormatSettings::New();
    FinalizeThreadVars();
  }).join();
  EXPECT_EQ(other.ShortDateFormat, b.ShortDateFormat);
  EXPECT_EQ(other.LongMonthNames, b.LongMonthNames);
}

TEST(ZRLFormatSettings, CorrectFormatSettingsChangesTheProcessRecord) {
  const TFormatSettings saved = rtl::FormatSettings;
  // A fresh thread holds no settings yet, so its New() reflects the changed record instead of
  // values built earlier.
  std::thread([&] {
    rtl::FormatSettings.ShortDateFormat = u"yyyy-MM-dd";
    ZRLFormatSettings::CorrectFormatSettings();
    EXPECT_EQ(rtl::FormatSettings.ShortDateFormat, u"yyyy/MM/dd");
    EXPECT_EQ(rtl::FormatSettings.DateSeparator, u'-');
    const TFormatSettings mine = ZRLFormatSettings::New();
    EXPECT_EQ(mine.ShortDateFormat, u"yyyy/MM/dd");
    EXPECT_EQ(mine.DateSeparator, u'-');
    EXPECT_EQ(DateToStr(EncodeDate(2026, 1, 12), mine), u"2026-01-12");
    FinalizeThreadVars();
  }).join();
  // Restored only after the join, so the thread is done with the shared record and later tests
  // find it unchanged.
  rtl::FormatSettings = saved;
  // Other threads keep their own.
  EXPECT_EQ(ZRLFormatSettings::New().ShortDateFormat, u"d/M/yyyy");
}

}  // namespace
