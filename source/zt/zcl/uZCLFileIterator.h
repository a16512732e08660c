// The file iterator: a non-visual component that walks a folder tree depth
// first and reports every file through events, letting its owner filter each
// file before it is reported.
//
// `Iterate` runs the whole walk synchronously on the calling thread. Each
// folder's entries come in the order the file system gives them; a
// sub-folder is searched where it is met, so its files come before the
// later entries of its parent. Folders whose names begin with "." are never
// entered. A folder reached again through symbolic links while it is still
// being searched (a link loop) is not entered a second time.
//
// A folder that cannot be opened or read (missing, not a folder, no access)
// ends the walk with EZCLFileIteratorError naming it and the system's
// reason; errors of the event handlers end it the same way. Either way
// OnTerminate fires, the status returns to fsIdle and the error reaches the
// caller of `Iterate`.
//
// While a walk runs, changing the settings or starting another walk (also
// from a handler) raises EZCLFileIteratorError and changes nothing; `Cancel`
// from a handler stops the walk before the next entry of every level.
#pragma once

#include <sys/types.h>

#include <utility>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlSet.h"
#include "platform/rtl/RtlTypInfo.h"
#include "zt/zrl/uFileSelection.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZCLFileIteratorError, Exception)

inline constexpr char16_t SZCLFileIteratorBusySettings[] =
    u"Nie je možné meniť nastavenie v priebehu vyhľadávania, skúste zmenu vykonať neskôr.";
inline constexpr char16_t SZCLFileIteratorBusy[] =
    u"Vyhľadávanie súborov nie je v tejto chvíli dostupné, skúste ich spustiť neskôr.";
inline constexpr char16_t SZCLFileIteratorCannotRead[] = u"Priečinok \"%s\" nie je možné prečítať: %s";

// Report full paths, fill the file information, descend into sub-folders.
enum TZCLFileIteratorOption : Byte { fiPath, fiDetails, fiRecurseFolders };
RTL_ENUM_TYPEINFO(TZCLFileIteratorOption, u"fiPath", u"fiDetails", u"fiRecurseFolders")
using TZCLFileIteratorOptions = rtl::TSet<TZCLFileIteratorOption>;

enum TZCLFileIteratorStatus : Byte { fsIdle, fsActive, fsTerminated };
RTL_ENUM_TYPEINFO(TZCLFileIteratorStatus, u"fsIdle", u"fsActive", u"fsTerminated")

// Attribute bits of TZCLFileInfo::Attr: the owner may not write the file;
// its name begins with ".".
inline constexpr Integer faZCLReadOnly = 0x01;
inline constexpr Integer faZCLHidden = 0x02;

using TZCLAddFileEvent = rtl::TMethod<void(TObject*, const String&, const TZCLFileInfo&)>;
using TZCLAddFileQueryEvent = rtl::TMethod<void(TObject*, const String&, const TZCLFileInfo&, bool&)>;

class TZCLCustFileIterator : public vcl::TComponent {
  VCL_CLASS(TZCLCustFileIterator, vcl::TComponent)
  // Idle, all three options, root folder "C:".
  explicit TZCLCustFileIterator(vcl::TComponent* owner = nullptr);

  TZCLFileIteratorStatus Status() const { return fStatus; }
  bool IsIdle() const { return fStatus == fsIdle; }

  // Walks the root folder (see the top). Without OnAddFile and
  // OnAddFileQuery nothing happens at all.
  void Iterate();
  // An active walk becomes fsTerminated; otherwise nothing.
  void Cancel();

  TZCLFileIteratorOptions Options() const { return fOptions; }
  void SetOptions(TZCLFileIteratorOptions value);
  const String& RootFolder() const { return fRootFolder; }
  // "\" counts as a folder delimiter like "/".
  void SetRootFolder(StringView value);

  const TZCLAddFileEvent& OnAddFile() const { return fOnAddFile; }
  void SetOnAddFile(TZCLAddFileEvent value) { fOnAddFile = value; }
  const TZCLAddFileQueryEvent& OnAddFileQuery() const { return fOnAddFileQuery; }
  void SetOnAddFileQuery(TZCLAddFileQueryEvent value) { fOnAddFileQuery = value; }
  const rtl::TNotifyEvent& OnActivate() const { return fOnActivate; }
  void SetOnActivate(rtl::TNotifyEvent value) { fOnActivate = value; }
  const rtl::TNotifyEvent& OnTerminate() const { return fOnTerminate; }
  void SetOnTerminate(rtl::TNotifyEvent value) { fOnTerminate = value; }

 protected:
  // Reports the files of `folder` (a trailing delimiter is dropped) and,
  // with fiRecurseFolders, of its sub-folders.
  virtual void SearchFolder(const String& folder);
  virtual void DoAddFile(const String& fileName, const TZCLFileInfo& fileInfo);
  virtual void DoAddFileQuery(const String& fileName, const TZCLFileInfo& fileInfo, bool& canAdd);
  virtual void DoActivate();
  virtual void DoTerminate();

 private:
  void CheckSettingsChange() const;

  TZCLFileIteratorOptions fOptions;
  TZCLFileIteratorStatus fStatus = fsIdle;
  String fRootFolder;
  TZCLAddFileEvent fOnAddFile;
  TZCLAddFileQueryEvent fOnAddFileQuery;
  rtl::TNotifyEvent fOnActivate;
  rtl::TNotifyEvent fOnTerminate;
  // Device and inode of the folders being searched, outermost first.
  std::vector<std::pair<dev_t, ino_t>> fOpenFolders;
};

class TZCLFileIterator : public TZCLCustFileIterator {
  VCL_CLASS(TZCLFileIterator, TZCLCustFileIterator)
  using TZCLCustFileIterator::TZCLCustFileIterator;
};

}  // namespace zt
