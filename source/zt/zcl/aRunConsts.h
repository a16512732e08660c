// The command-line switches of the framework's applications (name, syntax
// line, description and an example each, for their help output) and the
// two routines that ask the process command line for a switch.
//
// A parameter counts only with a prefix: "--", or one "-" or "/", and at
// least two characters. Names ignore case; the first matching parameter
// wins. At start-up the unit writes the command line, the package folder
// and the current directory to the system log; the values of switches
// whose name speaks of a password, pass phrase, secret or token are
// written as "*****".
#pragma once

#include <vector>

#include "platform/rtl/RtlTypes.h"

namespace zt {

struct TZtCmdLineSwitch {
  const char16_t* Name;
  const char16_t* Syntax;
  const char16_t* Description;
  const char16_t* Example;
};

// In their order (index 0 first).
extern const TZtCmdLineSwitch CmdLineSwitchNames[19];

// Some parameter, after its prefix, is the name.
bool CmdLineHasOption(StringView name);
// The first parameter whose text after the prefix starts with the name:
// the rest, one leading ":" or "=" removed; empty when none matches.
String CmdLineOptionValue(StringView name);

// The command line's parameters (without the program): the process's own
// (/proc/self/cmdline), or those set here (tests; nil: the process's again).
std::vector<String> CmdLineParams();
void ZtSetCmdLineParams(const std::vector<String>* params);

// The parameters as the start-up log writes them: each followed by one
// space, the whole trimmed; secret values as "*****".
String ZtCmdLineForLog(const std::vector<String>& params);

// Unit start: the start-up lines of the system log.
void InitializeRunConsts();
void FinalizeRunConsts();

}  // namespace zt
