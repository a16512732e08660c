// `TZtZipFile`: the framework's one small interface over ZIP archives,
// `IZtZipFile` - open an archive file or an archive held in a stream, list
// its entries, read an entry into a stream, add files and streams, and
// extract entries into a folder. Made by CfxZipFileFactory::NewZipFile
// (iZipFileFactory.h). The ZIP library stays behind this unit: no other
// unit sees its types.
//
// Entry names are stored with "/"; a name asked for with "\" is found as
// with "/". Failures: an entry that cannot be extracted raises
// EExtractZipFile "Nie je možné rozbaliť súbor %s." followed by the reason
// (SZtZipNameEmpty and the texts after it), any other failure of the
// archive or an entry EZipFile "Nastala chyba pri práci so súborom %s."
// (the entry's or the archive's name); file errors of the platform pass on.
// Nothing is caught for the caller.
//
// Extraction is guarded, because archives come from outside: an entry is
// written only as a plain file inside the target folder. An entry whose
// name is empty, absolute (also "C:..." or a leading "\"), holds "..", has
// an empty or "." part, or is a symbolic link or another special file, is
// refused with EExtractZipFile before anything of the call is written; so
// are two files of one path, a file whose path is the folder of another
// entry, and a place of the target that holds a link or a file where a
// folder goes, or a link, a folder, a special file or a file this process
// may not write where a file goes.
// Where entries go flat into the folder, "/" and "\" both separate folders
// in a stored name: a file goes under its bare name, a folder entry writes
// nothing, and two files of one bare name are refused. Sub-folders
// are created (mode 0700) only when asked and never followed through a
// symbolic link. Each file is streamed in chunks into a new temporary file
// of mode 0600 beside its target and renamed onto the target (replacing a
// file of that name) only when complete (a signal that ends the process
// meanwhile takes the temporary file along); the sizes an archive claims are
// never used to reserve memory, and an entry that yields more bytes than
// its recorded size is refused before more is written. A file replaced
// keeps its permissions, access list, extended attributes and, where this
// process may give them, its owner and group (rtl::TFileReplacement's rule).
//
// Limits: entries are read with the archive's password, but added entries
// are not encrypted. An archive opened from a stream is held in memory and
// written back into the stream (from its start) by Close when entries were
// added; the stream must live until then. One thread at a time.
#pragma once

#include <memory>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStream;
}

namespace zt {

RTL_DECLARE_EXCEPTION(EZipFile, Exception)
RTL_DECLARE_EXCEPTION(EExtractZipFile, EZipFile)

inline constexpr char16_t SZtZipExtractError[] = u"Nie je možné rozbaliť súbor %s.";
// Why an entry cannot be extracted: the text after SZtZipExtractError.
// Its name is empty, absolute, holds a part ".." (refused wherever it
// stands, also where it would stay inside the folder), or names no file.
inline constexpr char16_t SZtZipNameEmpty[] = u"Meno súboru je prázdne.";
inline constexpr char16_t SZtZipNameAbsolute[] =
    u"Meno súboru je absolútne (začína lomkou alebo písmenom jednotky), viedlo by mimo cieľovej zložky.";
inline constexpr char16_t SZtZipNameParent[] =
    u"Meno súboru obsahuje časť \"..\" (nadradená zložka); také mená sa nerozbaľujú.";
inline constexpr char16_t SZtZipNameNoFile[] = u"Meno súboru nepomenúva žiadny súbor (má len časti \".\" a lomky).";
inline constexpr char16_t SZtZipNotAFile[] = u"Položka archívu nie je obyčajný súbor (odkaz alebo iný zvláštny súbor).";
// An entry's place holds a link, a folder or another entry that is no
// regular file: it is not replaced.
inline constexpr char16_t SZtZipNameTaken[] =
    u"Na mieste %s je odkaz, zložka alebo iný než obyčajný súbor; nebol nahradený.";
inline constexpr char16_t SZtZipSameBareName[] = u"Archív obsahuje viac súborov s menom %s.";
// A file of the archive whose path is the folder of another entry.
inline constexpr char16_t SZtZipFileAndFolder[] = u"Archív obsahuje súbor %s aj zložku toho mena.";
// A folder of an entry's path is, in the target, a link or a file.
inline constexpr char16_t SZtZipFolderIsLink[] = u"Na mieste zložky %s je odkaz; nebol nasledovaný ani nahradený.";
inline constexpr char16_t SZtZipFolderIsFile[] = u"Na mieste zložky %s je súbor; nebol nahradený.";
// A file of the target that this process may not write is not replaced.
inline constexpr char16_t SZtZipFileNotWritable[] = u"Súbor %s nie je možné prepísať: %s.";
inline constexpr char16_t SZtZipFolderNotWritable[] = u"Do zložky %s nie je možné zapisovať: %s.";
inline constexpr char16_t SZtZipEntryDamaged[] =
    u"Obsah súboru v archíve je poškodený, zašifrovaný alebo dlhší, ako archív uvádza.";
inline constexpr char16_t SZtZipNoSuchEntry[] = u"Archív taký súbor neobsahuje.";
inline constexpr char16_t SZtZipProcessError[] = u"Nastala chyba pri práci so súborom %s.";

// How Open opens an archive file: for reading (a missing file raises
// EFOpenError; reading never makes a file), for reading and writing, or
// created anew. An archive file opened to be written is worked on in memory
// and replaced whole by Close (rtl::TReplacingFileStream): until then, and
// when Close fails, the file on the disk is as it was, and so it stays
// when the archive is released without Close (a failure before it);
// zfomWrite and a missing file make the archive (empty when nothing was
// added) at Close.
enum TZtZipFileOpenMode : Byte { zfomRead, zfomReadWrite, zfomWrite };

struct IZtZipFile : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{92413AAB-9C85-48DC-ADBD-B94D357A5FD0}");

  virtual String Password() = 0;
  virtual void SetPassword(StringView value) = 0;
  // The stored name of the entry; an index outside 0..count-1 raises
  // EListError.
  virtual String GetFileName(Integer index) = 0;
  // 0 without an open archive.
  virtual Integer GetFileCount() = 0;
  // The entry is a folder (by its attributes or a final "/" or "\"); an
  // index outside 0..count-1 raises EListError.
  virtual bool IsFolder(Integer index) = 0;
  // The entry's modification time as a 32-bit DOS date-time (local time);
  // 0 for an index outside the range.
  virtual Integer GetModifiedDateTime(Integer index) = 0;
  // The uncompressed size the archive records; 0 for an index outside the
  // range.
  virtual Int64 GetUncompressSize(Integer index) = 0;
  // An existing file is opened in the mode (zfomWrite empties it); a
  // missing one is created as an empty archive file. A file that is no
  // archive raises EZipFile; an open mode outside the three is an assertion
  // failure. An archive already open is closed first.
  virtual void Open(StringView zipFileName, TZtZipFileOpenMode openMode) = 0;
  // The archive in the stream (its whole content; an empty stream is an
  // empty archive); the mode is not used.
  virtual void Open(TStream* zipFileStream, TZtZipFileOpenMode openMode) = 0;
  // Saves pending changes and releases the archive; nothing without one. A
  // failed save raises EZipFile and the archive is released all the same.
  virtual void Close() = 0;
  // The entry unpacked into the stream at its position: by name ("\" taken
  // as "/"; a missing entry raises EExtractZipFile) or by index (outside the
  // range: EListError).
  virtual void Read(StringView fileName, TStream* stream) = 0;
  virtual void Read(Integer index, TStream* stream) = 0;
  // The file's content under `archiveFileName`, or under the file's bare
  // name when that is empty (an entry of that name is replaced). A file
  // that cannot be opened raises the platform's file-open error.
  virtual void Add(StringView fileName, StringView archiveFileName) = 0;
  // The stream's whole content; a missing stream raises EZipFile.
  virtual void Add(TStream* data, StringView archiveFileName) = 0;
  // The index of the entry of that name ("\" taken as "/"; exact case
  // first, then ignoring case); -1 when none. Every entry is found by the
  // name GetFileName gives for it, also one stored with "\" or with a name
  // that is no UTF-8.
  virtual Integer IndexOf(StringView fileName) = 0;
  // The entry IndexOf finds, written into the folder `path`: under its
  // stored path with `createSubdirs` (folders made as needed), else under
  // the bare file name of `fileName`. Nothing happens when there is no
  // such entry. Refused as ExtractAll refuses it: another file of the
  // entry's path, and with `createSubdirs` a file of the archive in the
  // place of one of its folders, or a folder in its place.
  virtual void Extract(StringView fileName, StringView path, bool createSubdirs) = 0;
  // Every entry written into `path`: under its stored path, folders made
  // with `createSubdirs`; without it every file under its bare name (folder
  // entries skipped; two files of one bare name raise EExtractZipFile).
  // All names are checked before the first file is written.
  virtual void ExtractAll(StringView path, bool createSubdirs) = 0;

  Integer FileCount() { return GetFileCount(); }
};

class TZtZipFile : public TInterfacedObject, public virtual IZtZipFile {
 public:
  TZtZipFile();
  ~TZtZipFile() override;
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtZipFile)

  String Password() override;
  void SetPassword(StringView value) override;
  String GetFileName(Integer index) override;
  Integer GetFileCount() override;
  bool IsFolder(Integer index) override;
  Integer GetModifiedDateTime(Integer index) override;
  Int64 GetUncompressSize(Integer index) override;
  void Open(StringView zipFileName, TZtZipFileOpenMode openMode) override;
  void Open(TStream* zipFileStream, TZtZipFileOpenMode openMode) override;
  void Close() override;
  void Read(StringView fileName, TStream* stream) override;
  void Read(Integer index, TStream* stream) override;
  void Add(StringView fileName, StringView archiveFileName) override;
  void Add(TStream* data, StringView archiveFileName) override;
  Integer IndexOf(StringView fileName) override;
  void Extract(StringView fileName, StringView path, bool createSubdirs) override;
  void ExtractAll(StringView path, bool createSubdirs) override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> fImpl;
};

}  // namespace zt
