// `ZRLTempFunc`: temporary files and folders with unique names, created
// atomically: a name is claimed by creating it (O_CREAT|O_EXCL for files,
// mkdir for folders), never by testing first, and a name that is already
// taken is replaced by another. Files get mode 0600, folders 0700. No
// registry of created files is kept: the caller deletes what it creates.
//
// File names are "File_%8x%4x%4x%16x_~ZTT" filled from a new GUID (its
// 32-bit field, its two 16-bit fields and its last eight bytes read as one
// little-endian 64-bit number, upper-case hexadecimal right-aligned with
// spaces), so a name can contain spaces and has no extension. Folder names
// are a new GUID in its packed 26-character form.
#pragma once

#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct ZRLTempFunc {
  ZRLTempFunc() = delete;

  // Creates a folder in the temporary folder (ZRLSystem.GetTempDir); True
  // and its full path (no trailing "/") in `path`; False (path unchanged)
  // when the temporary folder is missing or the folder cannot be made.
  static bool CreateTempDir(String& path);
  // CreateTempFileEx in the temporary folder.
  static bool CreateTempFile(String& fileName);
  // Creates an empty file in `folder` ("\" read as "/"; "" means the
  // temporary folder); True and its full name in `fileName`. False when the
  // file cannot be created (`fileName` holds the name tried). A failure to
  // make a GUID raises EOSError.
  static bool CreateTempFileEx(StringView folder, String& fileName);

  // The file name (without folder) for a GUID.
  static String TempFileName(const TGUID& guid);

  // Where new names come from: ZRLGuid::CreateNew unless a source is set
  // (null restores it). Tests set a source that repeats itself to show that
  // a taken name is never reused.
  using TGuidSource = TGUID (*)();
  static void SetGuidSource(TGuidSource source);
};

}  // namespace zt
