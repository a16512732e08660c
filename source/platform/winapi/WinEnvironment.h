// The process environment and the per-user base folders, as the operating
// system services of this system read them.
//
// Every read and change of the environment made through this unit holds one
// process-wide lock, so a change made here never races a read made here
// (the C library's getenv/setenv are not safe against each other). Code that
// calls getenv/setenv directly is outside that protection.
//
// Per-user folders follow the XDG base-directory rules: a variable such as
// XDG_DATA_HOME counts only when it holds an absolute path; otherwise the
// folder below the home folder is used. The home folder is $HOME when it is
// absolute, else the password database's entry of the effective user.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace rtl {

// True and the value when the variable is set (also when set to ""); false
// and an empty value when it is not set. Names are UTF-8 on the system side.
bool GetEnvVar(StringView name, String& value);
// The value, or "" when the variable is not set.
String GetEnvVarOrEmpty(StringView name);
// Sets (overwrites) the variable. False for an empty name or one holding
// "=" or NUL, or a value holding NUL, and when the system refuses.
bool SetEnvVar(StringView name, StringView value);
// Removes the variable; false only for an invalid name.
bool UnsetEnvVar(StringView name);

// The home folder without a trailing "/"; "" when none can be found.
String HomeFolder();
// The folder named by the XDG variable `xdgVariable` when it is absolute,
// else HomeFolder() + "/" + `homeRelative`; "" when neither is available.
// No trailing "/".
String XdgFolder(StringView xdgVariable, StringView homeRelative);

}  // namespace rtl
