// The file iterator: a non-visual component that walks a folder tree depth
// first and reports every file through events, letting its owner filter each
// file before it is reported.
//
// `Iterate` runs the whole walk synchronously on the calling thread. Each
// folder's entries come in the order the file system gives them; a
// sub-folder is searched where it is met, so its files come before the
// later entries of its parent. Folders whose names begin with "." are never
// entered. Links to folders are followed, but a walk enters each folder (by
// device and inode) once: a folder reached again, through a link loop or
// through two links to one folder, is not searched again.
//
// A root folder that cannot be opened or read (missing, not a folder, no
// access) ends the walk with EZCLFileIteratorError naming it and the
// system's reason. A sub-folder that cannot be read is reported through
// OnFolderError (with the same text) and the walk goes on with the rest.
// Errors of the event handlers end the walk. Either way OnTerminate fires,
// the status returns to fsIdle and the error reaches the caller of
// `Iterate`.
//
// File sizes are 64-bit (TZCLFileInfo::Size).
//
// While a walk runs, changing the settings or starting another walk (also
// from a handler) raises EZCLFileIteratorError and changes nothing; `Cancel`
// from a handler stops the walk before the next entry of every level.
#pragma once

#include <sys/types.h>

#include <set>
#include <utility>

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
// A sub-folder that could not be read: the folder and the error's text.
using TZCLFolderErrorEvent = rtl::TMethod<void(TObject*, const String&, const String&)>;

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
  const TZCLFolderErrorEvent& OnFolderError() const { return fOnFolderError; }
  void SetOnFolderError(TZCLFolderErrorEvent value) { fOnFolderError = value; }

 protected:
  // Reports the files of `folder` (a trailing delimiter is dropped) and,
  // with fiRecurseFolders, of its sub-folders.
  virtual void SearchFolder(const String& folder);
  virtual void DoAddFile(const String& fileName, const TZCLFileInfo& fileInfo);
  virtual void DoAddFileQuery(const String& fileName, const TZCLFileInfo& fileInfo, bool& canAdd);
  virtual void DoActivate();
  virtual void DoTerminate();
  virtual void DoFolderError(const String& folder, const String& message);

 private:
  void CheckSettingsChange() const;
  // The root raises; a sub-folder is reported and left.
  [[noreturn]] void RaiseCannotRead(const String& folder, int error);
  void CannotRead(const String& folder, int error);

  TZCLFileIteratorOptions fOptions;
  TZCLFileIteratorStatus fStatus = fsIdle;
  String fRootFolder;
  TZCLAddFileEvent fOnAddFile;
  TZCLAddFileQueryEvent fOnAddFileQuery;
  rtl::TNotifyEvent fOnActivate;
  rtl::TNotifyEvent fOnTerminate;
  TZCLFolderErrorEvent fOnFolderError;
  // Device and inode of every folder entered during the walk.
  std::set<std::pair<dev_t, ino_t>> fEntered;
  // Folders being searched (0: none, 1: the root).
  Integer fDepth = 0;
};

class TZCLFileIterator : public TZCLCustFileIterator {
  VCL_CLASS(TZCLFileIterator, TZCLCustFileIterator)
  using TZCLCustFileIterator::TZCLCustFileIterator;
};

}  // namespace zt
