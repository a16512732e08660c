// Per-thread corrected format settings.
#include "zt/zrl/iFormatSettings.h"

#include "platform/rtl/RtlThreadLocal.h"

#include <memory>

#include "zt/zrl/uThreadVars.h"

namespace zt {

namespace {

// Builds one format record per thread on demand and serves it by copy or by reference. Both
// accessors go through ThreadSettings, which corrects the date fields before storing the record.
// Clean-up resets the flag, so a later call on that thread builds afresh.
thread_local bool tBuilt = false;
thread_local TFormatSettings* tSettings = nullptr;

void DropThreadSettings() {
  tBuilt = false;
  rtl::ReleaseThreadObject(tSettings);
}

TFormatSettings& ThreadSettings() {
  if (!tBuilt || !tSettings) {
    TFormatSettings fs = TFormatSettings::Create();
    ZRLFormatSettings::CorrectDateFormat(fs.DateSeparator, fs.ShortDateFormat);
    rtl::ThreadObject(tSettings) = std::move(fs);
    // Set last, so an exception while building leaves the flag false and the next call starts
    // again.
    tBuilt = true;
  }
  return *tSettings;
}

bool NotSeparator(Char c) {
  switch (c) {
    case u' ': case u'/': case u'D': case u'G': case u'M': case u'Y':
    case u'd': case u'g': case u'm': case u'y': case u'\u00A0':
      return true;
    default:
      return false;
  }
}

}  // namespace

// Correcting twice is harmless: "yyyy-MM-dd" gives "-" and "yyyy/MM/dd"; a second pass finds no
// separator character, keeps "-" and changes nothing.
void ZRLFormatSettings::CorrectDateFormat(Char& dateSeparator, String& shortDateFormat) {
  for (Char c : shortDateFormat)
    if (!NotSeparator(c)) {
      dateSeparator = c;
      break;
    }
  String fmt;
  for (Char c : shortDateFormat)
    if (c != u' ' && c != u'\u00A0') fmt.push_back(c);
  if (dateSeparator != u'/')
    for (Char& c : fmt)
      if (c == dateSeparator) c = u'/';
  shortDateFormat = std::move(fmt);
}

TFormatSettings ZRLFormatSettings::New() { return ThreadSettings(); }

const TFormatSettings& ZRLFormatSettings::Current() { return ThreadSettings(); }

void ZRLFormatSettings::CorrectFormatSettings() {
  CorrectDateFormat(rtl::FormatSettings.DateSeparator, rtl::FormatSettings.ShortDateFormat);
  // Only the calling thread's record takes the two corrected fields; its other fields stay as
  // built.
  TFormatSettings& mine = ThreadSettings();
  mine.DateSeparator = rtl::FormatSettings.DateSeparator;
  mine.ShortDateFormat = rtl::FormatSettings.ShortDateFormat;
}

void InitializeFormatSettings() { RegisterThreadVarFinalizer(DropThreadSettings); }

void FinalizeFormatSettings() { UnregisterThreadVarFinalizer(DropThreadSettings); }

}  // namespace zt
