// The registry of this system: a small per-user file store of named string
// and integer values under key paths, standing in for the operating
// system's registry that the framework reads and writes its settings in.
//
// Store file: the path in the environment variable PLAVEX_REGISTRY_FILE
// when it is set and not empty (tests point it at a scratch file); else
// $XDG_CONFIG_HOME/velto-software/registry.ini, or
// ~/.config/velto-software/registry.ini when XDG_CONFIG_HOME is not an
// absolute path. The file is UTF-8 text, one section per key:
//
//   [HKEY_CURRENT_USER\Software\Velto Software\Zantor]
//   @=sz:the key's default value
//   LogLevel=dword:3
//   Progid=sz:text with \\ \r \n escaped
//
// Key paths are written with "\" between their parts ("\Software\Velto
// Software\Zantor" and "Software\Velto Software\Zantor\" are the same key;
// empty parts are dropped). Keys and value names compare ignoring the case
// of A-Z. The empty value name is the key's default value ("@" in the file).
// Lines that are not a section, a value or a comment (";" or "#") are
// ignored when read and dropped when the file is next written, as are
// comments.
//
// Failure: reads report absence (false) for a missing file, key or value,
// or a value of the other kind; they never raise. Writes return false when
// the file cannot be written, and RegLastWriteError says why. A write of
// the user's own store (or of none yet) replaces the whole file atomically
// (a new file, mode 0600, renamed over the old one; the folder is created
// with mode 0700). A store another user owns and shares (a group's store in
// a shared folder) is written in place, keeping its owner, group and mode:
// its old bytes go to "<store file>.journal" first, which readers and the
// next writer take instead of a store a cut-off write left half written,
// and which is emptied once the store is whole. Either way a reader never
// sees half a file. Writes of this process are serialised by a lock,
// writes of several processes by an advisory lock on "<store file>.lock"
// and its folder.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

using HKEY = NativeUInt;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

// The store file's path as the rules above give it now; "" when there is no
// home folder to put it in.
String RegistryFileName();

// Does the key hold at least one value? (Keys exist only through values.)
bool RegKeyExists(HKEY root, StringView key);
bool RegValueExists(HKEY root, StringView key, StringView name);
// False (and `value` unchanged) when the value is missing or of the other kind.
bool RegReadString(HKEY root, StringView key, StringView name, String& value);
bool RegReadInteger(HKEY root, StringView key, StringView name, Integer& value);
// Creates or replaces the value. False for an unknown root, a key holding a
// line break or "]", or a file that cannot be written.
bool RegWriteString(HKEY root, StringView key, StringView name, StringView value);
bool RegWriteInteger(HKEY root, StringView key, StringView name, Integer value);
// True when the value was there and is gone.
bool RegDeleteValue(HKEY root, StringView key, StringView name);
// Why the last write of this thread that returned false failed, naming the
// file and the reason; empty after one that succeeded or changed nothing.
String RegLastWriteError();

}  // namespace rtl
