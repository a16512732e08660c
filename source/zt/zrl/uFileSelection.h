// What the framework knows of a file it lists (its size, time and
// attributes), the routine that describes a listed file, packed DOS dates
// and times, and the modal results of the platform's forms. The dialog that
// lets the user pick a file of a folder is `ZtSelectFileInDirectory`
// (base/objrepos/fFileSelectionDialog.h).
#pragma once

#include <functional>

#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// Modal results of the platform's forms.
inline constexpr Integer mrNone = 0;
inline constexpr Integer mrOk = 1;
inline constexpr Integer mrCancel = 2;
inline constexpr Integer mrYes = 6;
inline constexpr Integer mrNo = 7;

// What the file iterator knows of a file: its size, its modification time
// as a packed DOS date and time (local time), and its attributes (0 for a
// plain file).
struct TZCLFileInfo {
  Int64 Size = 0;
  Integer Time = 0;
  Integer Attr = 0;
};

// The "Description" of a file from its full path and its search record.
using TZtGetFileDescriptionRoutine =
    std::function<String(StringView fileName, const TZCLFileInfo& fileInfo)>;

// The packed DOS date and time of a moment (local time); 0 before 1980.
Integer ZtDateTimeToFileDate(TDateTime value);
// The moment of a packed DOS date and time; 0 for an impossible one.
TDateTime ZtFileDateToDateTime(Integer fileDate);

}  // namespace zt
