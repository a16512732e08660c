// `ZRLFormatSettings`: the framework's locale format settings, kept per
// thread and corrected so that short dates have no spaces and one
// single-character separator.
//
// A thread's settings are built on its first use from the platform's
// settings (the fixed Slovak record, TFormatSettings::Create) and kept in
// the thread; the unit's clean-up procedure, registered with the
// per-thread clean-up registry, drops them when the thread ends.
#pragma once

#include "platform/rtl/RtlFormatSettings.h"

namespace zt {

struct ZRLFormatSettings {
  ZRLFormatSettings() = delete;

  // A copy of the calling thread's settings; the caller may change it.
  static TFormatSettings New();
  // The calling thread's settings themselves, for reading without a copy;
  // valid on the calling thread until its settings are corrected or it
  // ends.
  static const TFormatSettings& Current();
  // Corrects the date of the process-wide platform settings (FormatSettings:
  // separator and short date format) and stores the corrected two also in
  // the calling thread's settings. Writes the process-wide record without a
  // lock: meant for start-up.
  static void CorrectFormatSettings();

  // The correction itself: the separator becomes the first character of the
  // short date format that is none of space, "/", D G M Y d g m y and
  // U+00A0 (kept as it is when there is none); spaces and U+00A0 are removed
  // from the format, and, unless the separator is "/", every separator
  // character in it becomes "/" (the placeholder for the separator).
  // "d. M. yyyy" gives "." and "d/M/yyyy".
  static void CorrectDateFormat(Char& dateSeparator, String& shortDateFormat);
};

// Unit initialisation / finalisation (the per-thread clean-up procedure).
void InitializeFormatSettings();
void FinalizeFormatSettings();

}  // namespace zt
