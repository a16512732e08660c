#include "zt/zrl/uFileSelection.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "base/lib/Core/uCoreFunc.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/uFunc.h"

namespace zt {

Integer ZtDateTimeToFileDate(TDateTime value) {
  Word y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(value, y, mo, d, h, mi, s, ms);
  if (y < 1980 || y > 2107) return 0;
  const Cardinal date = Cardinal((y - 1980) << 9 | mo << 5 | d);
  const Cardinal time = Cardinal(h << 11 | mi << 5 | s / 2);
  return Integer(date << 16 | time);
}

TDateTime ZtFileDateToDateTime(Integer fileDate) {
  const auto packed = Cardinal(fileDate);
  const Word date = Word(packed >> 16), time = Word(packed & 0xFFFF);
  TDateTime d = 0, t = 0;
  if (!rtl::TryEncodeDate(Word(1980 + (date >> 9)), Word((date >> 5) & 15), Word(date & 31), d))
    return 0;
  if (!rtl::TryEncodeTime(Word(time >> 11), Word((time >> 5) & 63), Word((time & 31) * 2), 0, t))
    return 0;
  return d + t;
}

namespace {

// The search record of a plain file; False for anything else.
bool FileInfoOf(const std::string& path, TZCLFileInfo& info) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  info.Size = Int64(st.st_size);
  std::tm local {};
  const time_t mtime = st.st_mtime;
  localtime_r(&mtime, &local);
  TDateTime d = 0, t = 0;
  if (rtl::TryEncodeDate(Word(local.tm_year + 1900), Word(local.tm_mon + 1), Word(local.tm_mday), d) &&
      rtl::TryEncodeTime(Word(local.tm_hour), Word(local.tm_min), Word(local.tm_sec), 0, t))
    info.Time = ZtDateTimeToFileDate(d + t);
  info.Attr = 0;
  return true;
}

// The mask test of the file dialog: the upper-cased name ("." appended when
// it has none) against each mask until one matches.
bool MatchesFileMask(const String& fileName, StringView masks) {
  String upper = rtl::UpperCase(fileName);
  if (upper.find(u'.') == String::npos) upper += u'.';
  String rest(masks);
  while (!ZtTextIsVoid(rest)) {
    const String mask = rtl::UpperCase(rtl::Trim(ZtCutFirstToken(rest, u";")));
    if (!mask.empty() && ZRLFile::MatchesMask(upper, mask)) return true;
  }
  return false;
}

}  // namespace

void TZtFileSelectionDialog::Fill(StringView caption, StringView folder, StringView mask,
                                  const TZtGetFileDescriptionRoutine& description,
                                  StringView defaultFile, TZtParameters* params) {
  fCaption = String(caption);
  fFolder = String(folder);
  fMask = String(mask);
  fShowsDescription = bool(description);
  fParams = params;
  fItems.clear();
  fItemIndex = -1;
  const String tidy = ZtTidyDirPath(folder);
  if (tidy.empty()) return;
  std::error_code ec;
  std::filesystem::directory_iterator it(StringToUtf8(ZRLFile::ToSystemPath(tidy)), ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string full = it->path().string();
    TZCLFileInfo info;
    if (!FileInfoOf(full, info)) continue;
    const String name = Utf8ToString(it->path().filename().string());
    if (!MatchesFileMask(name, mask)) continue;
    TItem item{name, String()};
    if (description) item.Description = description(tidy + name, info);
    fItems.push_back(std::move(item));
  }
  std::stable_sort(fItems.begin(), fItems.end(), [](const TItem& a, const TItem& b) {
    return rtl::CompareText(a.FileName, b.FileName) < 0;
  });
  if (fItems.empty()) return;
  fItemIndex = 0;
  if (!defaultFile.empty()) {
    for (size_t i = 0; i < fItems.size(); ++i)
      if (fItems[i].FileName == defaultFile) {
        fItemIndex = Integer(i);
        break;
      }
  }
}

String ZtSelectFileInDirectory(TObject* owner, StringView caption, StringView folder,
                               StringView mask, const TZtGetFileDescriptionRoutine& description,
                               StringView defaultFile, TZtParameters* params) {
  // The dialog is a window: made, shown and freed on the GUI thread.
  String chosen;
  ZtShowOnGuiThread(String(caption) + u" (TZtFileSelectionDialog)", nullptr, [&] {
    TZtFileSelectionDialog dialog;
    dialog.Fill(caption, folder, mask, description, defaultFile, params);
    if (ZtRunModalForm(&dialog, owner) != mrOk) return;
    const Integer index = dialog.ItemIndex();
    if (index < 0 || index >= Integer(dialog.Items().size())) return;
    chosen = ZtTidyDirPath(folder) + dialog.Items()[size_t(index)].FileName;
  });
  return chosen;
}

}  // namespace zt
