// Temporary files and small file and folder helpers.
//
// `CFxTempFile` hands out temporary files as counted `IZtTempFile` objects
// that delete their file, and the folders made for it, when the last
// reference goes; the caller asks for a name, writes the file there and
// drops the reference. `CFxFile` copies, deletes, moves and renames files
// and cleans file names; `CFxDirectory` creates, deletes and empties
// folders.
//
// Paths are written with "/"; a "\" in a path from outside is read as "/".
// Temporary-file names are refused (EZtTempFile) when they contain a ".."
// part, when a part is longer than 255 bytes or the path longer than 4095,
// and when the path is a symbolic link. Deleting folders never follows a
// link: the link itself is removed. Failures of the operating system raise
// EOSError with the system's error code and text.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

RTL_DECLARE_EXCEPTION(EZtTempFile, Exception)

// A file operation that failed: the files, then the system's reason.
inline constexpr char16_t SFxFileCopyError[] = u"Cannot copy file \"%s\" to \"%s\". %s";
inline constexpr char16_t SFxFileMoveError[] = u"Cannot move file \"%s\" to \"%s\". %s";
inline constexpr char16_t SFxFileRenameError[] = u"Cannot rename file \"%s\" to \"%s\". %s";
inline constexpr char16_t SFxFileDeleteError[] = u"Cannot delete file \"%s\". %s";
inline constexpr char16_t SZtTempFileCreateError[] = u"Nepodarilo sa vytvoriť dočasný súbor:\r\n%s";
inline constexpr char16_t SZtTempFileMaxAttempts[] =
    u"Bpl dosiahnutý maximálny počet pokusov o vytvorenie dočasného súboru";
inline constexpr char16_t SZtTempFileCreateNamedError[] =
    u"Nepodarilo sa vytvoriť dočasný súbor %s:\r\n%s";
inline constexpr char16_t SZtTempFileExists[] = u"Súbor už existuje";
inline constexpr char16_t SZtTempFileIsLink[] = u"Cesta je symbolický odkaz";
inline constexpr char16_t SZtTempFileBadName[] = u"Neplatný názov súboru";

struct IZtTempFile : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{42EE3A93-63EF-4B6B-A8B3-023F34E0E176}");
  // The full path of the temporary file.
  virtual String Path() = 0;
};

// A temporary file; on its last release the file is deleted (if it exists)
// and then the folders made for it, deepest first, up to the first one that
// is not empty. Nothing is raised on release.
class TZtTempFile : public TInterfacedObject, public virtual IZtTempFile {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtTempFile)
  static constexpr Integer MaxAttempts = 100;

  // An empty file with a new name in the temporary folder.
  static IPtr<IZtTempFile> Create();
  // A free name with the extension (a "." is put in front when missing) in
  // the temporary folder; nothing is created.
  static IPtr<IZtTempFile> CreateWithExt(StringView ext);
  // A name with a folder part stays in that folder; a bare name goes into a
  // new subfolder of the temporary folder. An existing file there raises
  // EZtTempFile unless `canOverwrite`. Nothing is created but the folder.
  static IPtr<IZtTempFile> CreateWithFileName(StringView fileName, bool canOverwrite);
  // The name part in a new subfolder of the temporary folder, below the
  // name's own relative folders when `createSubdir`; the folders are made.
  static IPtr<IZtTempFile> CreateWithFileNameWithSubdir(StringView fileName, bool createSubdir,
                                                        bool canOverwrite);

  TZtTempFile(String baseDir, String subDir, String fileName);
  ~TZtTempFile() override;

  String Path() override;
  const String& BaseDir() const { return fBaseDir; }
  const String& SubDir() const { return fSubDir; }
  const String& FileName() const { return fFileName; }

 private:
  String fBaseDir;
  String fSubDir;
  String fFileName;
  Integer fMaxAttempts = MaxAttempts;
};

struct CFxTempFile {
  CFxTempFile() = delete;
  static IPtr<IZtTempFile> New() { return TZtTempFile::Create(); }
  static IPtr<IZtTempFile> NewWithExt(StringView ext) { return TZtTempFile::CreateWithExt(ext); }
  static IPtr<IZtTempFile> NewWithFileName(StringView fileName, bool canOverwrite) {
    return TZtTempFile::CreateWithFileName(fileName, canOverwrite);
  }
  static IPtr<IZtTempFile> NewWithFileNameWithSubdir(StringView fileName, bool createSubdir,
                                                     bool canOverwrite) {
    return TZtTempFile::CreateWithFileNameWithSubdir(fileName, createSubdir, canOverwrite);
  }
};

struct CFxFile {
  CFxFile() = delete;
  // Copies the bytes and the permission bits. Without `canOverwrite` an
  // existing target fails; a target that is a symbolic link always fails.
  // The copy is written under a private name beside the target and takes
  // its place only when whole: a copy that fails or is killed midway leaves
  // the old target (or none) as it was.
  static void Copy(StringView sourceFile, StringView targetFile, bool canOverwrite);
  // Failure raises EOSError unless `ignoreError`.
  static void Delete(StringView fileName, bool ignoreError);
  // The name part (after the last folder delimiter) without its extension
  // (from its last "." on); a name without "." stays whole.
  static String ExtractFileNameWithoutExt(StringView name);
  // The source takes the target's name; an existing target, read-only or
  // not (a symbolic link: the link itself), is replaced in the same step.
  // A move that fails (a missing source, a target that is a folder) leaves
  // both files as they were; a move of a file onto its own name changes
  // nothing, and onto another link of the same file removes only the
  // source's name. Across file systems the source is copied as Copy does
  // and then deleted.
  static void Move(StringView srcFileName, StringView destFileName);
  // Each of \ / : * ? " < > | replaced by `replacement` (any text, also
  // empty).
  static String ReplaceNotAllowedChars(StringView fileName, StringView replacement);
  static void Rename(StringView oldName, StringView newName);
};

struct CFxDirectory {
  CFxDirectory() = delete;
  // With every missing parent; an existing folder is fine.
  static void Create(StringView path);
  // The folder and everything in it (hidden entries too); links are removed,
  // never followed. Failures raise EOSError unless `ignoreError`, which
  // passes over them and goes on.
  static void Delete(StringView path, bool ignoreError);
  // Everything in the folder, keeping the folder; a folder that cannot be
  // read is left alone.
  static void Empty(StringView path, bool ignoreError);
};

}  // namespace zt
