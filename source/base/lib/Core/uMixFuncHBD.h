// Small routines the home-banking driver and its exports lean on: what
// becomes of a processed statement file (keep, move into a folder, delete
// into the trash), the default statement file, two checks of payment
// fields, messages appended to a settings entry for non-interactive runs,
// and the user's commands run around export and import with the file
// placeholders %1 to %5.
//
// Paths from outside (settings, the host) may use "/" or "\" as delimiter;
// both are read as "/". A statement file is moved only under a name that is
// free in the target folder: an existing entry of that name - a file, a
// folder or a symbolic link, dangling or not - is never replaced or followed.
// "Deleted" files go into the user's trash (the XDG trash folder
// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash), never straight away.
//
// User commands never pass through a shell. The configured command is split
// into words first (the shell-like quoting of uZRLProcess.h), the
// placeholders are then filled inside each word, and the program is started
// with those words as its argument vector. A file name holding blanks,
// quotes, ";" or "$(...)" therefore reaches the program as one argument and
// starts nothing else.
#pragma once

#include "base/lib/Core/aClasses.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// The values of TZtStatementFileAction::ActionType (those of the setting
// "StatementFileAfterProcess"); their texts are ZtStatementFileActionCaptions
// (aConsts.h).
inline constexpr Integer ZtStatementFileKeep = 0;
inline constexpr Integer ZtStatementFileMove = 1;
inline constexpr Integer ZtStatementFileDelete = 2;

// What to do with a processed statement file.
struct CFxHBDUtil {
  CFxHBDUtil() = delete;

  // True when the account trimmed of blanks is empty or is "/".
  static bool BankAccountIsEmpty(StringView bankAccount);
  // The first 10 characters of the value; empty when those are all "0".
  static String CorrectSpecSymbol(StringView value);

  // False, `defaultImportFileName` unchanged, unless the settings hold
  // "SupportDefaultImportFileName" (True), "DefaultImportFileName" and the
  // member `importPathParamName`. Then `defaultImportFileName` becomes the
  // tidied folder of that member followed by the trimmed file name (with
  // "\" read as "/"), and the result says whether that file exists; when it
  // does not, `defaultImportFileName` becomes empty. A null list gives
  // False.
  static bool ExistsDefaultImportFileName(const TZtParameters* hbdParams,
                                          StringView importPathParamName,
                                          String& defaultImportFileName);

  // Carries out the action for a statement that was processed completely
  // (`ProcessedAll`) and whose ActionType is 0, 1 or 2; otherwise nothing
  // is done and the result is False. A statement that came from an archive
  // holding this one file only (`Zipped`, `ZippedFileName` names an
  // existing archive, not `isAuto`) takes the archive along.
  //  - keep: nothing is done; False.
  //  - delete: the statement file (when it exists) and such an archive
  //    (when it exists) go into the trash; True when everything that
  //    existed went there, False when one of them could not be moved.
  //  - move: only when the statement file exists and StatementMoveFolder is
  //    an absolute path. The folder is created when missing (one level,
  //    mode 0700). The file, and such an archive, are moved into it under
  //    their names when those names are free there (a move across file
  //    systems is a copy and a delete). True only when every file asked
  //    for was moved (or already is that file in the folder); False when a
  //    name is taken, the folder cannot be created or opened, or a move
  //    fails. A failed move leaves the file where it was.
  // An archive that cannot be read raises the archive's error (EZipFile)
  // before anything is done.
  static bool ManageStatementFileAfterProcesing(const TZtStatementFileAction& fileAct, bool isAuto);
};

// The string member `name` of `params` (created when missing) gets `text`
// appended, after CR LF when its old value is not blank. Nothing happens
// for a null list.
void ZtAppendParamLine(TZtParameters* params, StringView text, StringView name);
// ZtAppendParamLine with the member "ErrorMessage_NV".
void ZtAppendErrorMessageNV(TZtParameters* params, StringView text);

// The text with the placeholders filled in one pass from left to right:
// "%1" the path followed by the file name, "%2" the path, "%3" the file
// name, "%4" the file name without its extension, "%5" the extension
// without the point. The inserted values are not searched again, so a
// value holding "%2" stays as it is. Any other "%" stays.
String ZtFillCommandParams(StringView command, StringView path, StringView fileName);

// Why a user's command did not do its work (ZtExecuteUserCommand).
inline constexpr char16_t SZtCommandCannotSplit[] =
    u"Príkaz \"%s\" nie je možné rozdeliť na slová (neuzavreté úvodzovky alebo \\ na konci).";
inline constexpr char16_t SZtCommandNoProgram[] = u"Príkaz \"%s\" po doplnení nemá program, ktorý by spustil.";
inline constexpr char16_t SZtCommandCannotStart[] = u"Príkaz \"%s\" nie je možné spustiť: %s.";
inline constexpr char16_t SZtCommandFailed[] = u"Príkaz \"%s\" skončil s kódom %d.";

inline constexpr char16_t SZtCommandTimedOut[] =
    u"Príkaz \"%s\" neskončil do %d s (CommandTimeLimit), a preto bol ukončený.";
inline constexpr char16_t SZtCommandInterrupted[] =
    u"Čakanie na príkaz \"%s\" prerušil signál %s; príkaz bol ukončený.";

// How long a user's command may run, and how its wait ended.
struct TZtUserCommandWait {
  // Seconds the command may run; 0 or less: no limit.
  Integer TimeLimit = 0;
  // Out: the terminating signal that came while the command ran (SIGINT,
  // ...), which ended the wait; 0: none.
  int Interrupted = 0;
};

// Runs the user's command when it is not blank: splits it into words
// (ZtSplitCommandLine), fills the placeholders inside each word
// (ZtFillCommandParams), drops a word that the filling left empty (an
// empty quoted word "" of the command itself stays; a program word left
// empty runs nothing, so an argument never becomes the program), starts the
// first word as the program with the words as its arguments (no shell) and
// waits until it ends. "" when the command is blank or its program ended
// with exit code 0; otherwise why not, naming the command (its words as
// run, joined by blanks): it cannot be split (an unclosed quote), it has no
// program, the program cannot be started (with the system's reason), it
// ended with another exit code (128 + the signal for a program ended by a
// signal), it ran longer than `wait`'s time limit, or a terminating signal
// came to this process while it waited (`wait->Interrupted` tells which).
// The wait holds the signals that end a program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) for the whole process (RtlSignals.h): a command that did not
// end in time, or whose wait such a signal ended, is
// asked to end (SIGTERM to its process group), and killed after a second;
// the signal then reaches the process as it came, once the command is gone.
String ZtExecuteUserCommand(StringView command, StringView path, StringView fileName,
                            TZtUserCommandWait* wait = nullptr);

}  // namespace zt
