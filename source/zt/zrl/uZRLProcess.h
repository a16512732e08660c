// Child processes for `ZRLSystem`'s program-starting operations: splitting a
// command line into words, finding the program, starting it, waiting for it
// and capturing what it prints.
//
// No shell ever runs. A command line is split into words by this unit's own
// tokenizer (shell-like quoting, below), the first word names the program
// and the words go to it as its argument vector, so a word holding blanks,
// quotes or shell characters ($(...), ;, |, &&, *) reaches the program as one
// argument and starts nothing else. A program name holding "/" is used as
// that path; any other name is looked up in the folders of PATH that are
// absolute paths (empty and relative entries, which would mean the current
// folder, are skipped; without PATH "/usr/local/bin:/usr/bin:/bin"). The
// current folder is never searched.
//
// Every child is started with posix_spawn in a process group of its own
// (so that a time-out or a termination ends everything it started), with
// the signal mask cleared and every signal at its default action, standard
// input from /dev/null and no descriptor of this process above 2: the
// child's descriptor table is closed from 3 up before the program runs,
// whatever flags the descriptors carry here. The environment and the current
// folder are inherited.
//
// Started children that are not run to their end at once are kept in a
// process-wide table under a handle (a number, never 0). One thread per such
// child ("ZtChildWait") waits for it and keeps its exit status, so a child
// whose handle is closed before it ends never stays a zombie. A child started
// with `KillAtFinalize` has its process group killed at unit finalisation
// when it is still running; started with ZtSpawn's `endWithProcess`, it
// also gets SIGKILL from the kernel when this process dies in any other
// way. The finalisation then ends and joins every waiting thread, since a
// module may be unloaded right after: a child still running is from then on
// only waited for by ZtWaitChild and ZtChildExitCode, which poll (as they
// do where no thread could be started).
//
// Exit codes: the program's exit status, or 128 + the signal number for a
// program ended by a signal; a program ended through `ZtTerminateChild`
// reports the code given there. 259 (STILL_ACTIVE) while it runs.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

inline constexpr Cardinal ZtStillActive = 259;
inline constexpr Cardinal ZtInfinite = 0xFFFFFFFFu;

// Splits a command line into words. Blanks, tabs, CR and LF separate words.
// Inside '...' every character is literal; inside "..." too, except that a
// backslash before ", \, $ or ` stands for that character; outside quotes a
// backslash makes the next character literal. Quoted and unquoted parts that
// touch form one word ('' and "" give an empty word). Nothing is expanded:
// $, *, ~, ;, | and the rest are ordinary characters. False (and `words`
// holding what was split so far) for an unclosed quote or a backslash at the
// end.
bool ZtSplitCommandLine(StringView commandLine, std::vector<String>& words);

// The file that would run for `program` (see the unit comment): an
// executable regular file; "" when there is none (`error` then holds ENOENT,
// or EACCES for a file that is not executable).
String ZtFindProgram(StringView program, int& error);

// Starts `argv` (argv[0] found by ZtFindProgram). `outputFd` >= 0 becomes the
// child's standard output and standard error; -1 leaves both inherited.
// With `endWithProcess` the child is killed (SIGKILL) when this process
// ends, also by a crash or a kill: it is started by one long-lived thread
// with the parent-death signal set, and that thread ends at unit
// finalisation. Returns the child's id (also its process group), or -1 with
// `error` set to the errno of the failure (never raises).
int ZtSpawn(const std::vector<String>& argv, int outputFd, int& error, bool endWithProcess = false);

struct TZtSpawnOptions {
  bool KillAtFinalize = false;
  // Called once with the exit code on the thread that waits for the child,
  // when it has ended. A child that no thread waits for (the system gives
  // no process descriptor, or no thread can be started) or that still runs
  // when the units are finalised never calls it.
  std::function<void(Cardinal exitCode)> OnEnd;
};

// Hands a child started by ZtSpawn to the handle table; the handle (never 0).
THandle ZtAdoptChild(int pid, TZtSpawnOptions options = {});
// True when the child ended within `timeoutMs` (ZtInfinite waits for ever);
// False on time-out or for an unknown handle.
bool ZtWaitChild(THandle handle, Cardinal timeoutMs);
// The exit code (ZtStillActive while running); False for an unknown handle.
bool ZtChildExitCode(THandle handle, Cardinal& exitCode);
// Kills the child's process group (SIGKILL); its exit code becomes
// `exitCode`. False for an unknown handle or a child that already ended.
bool ZtTerminateChild(THandle handle, Cardinal exitCode);
// Sends `signal` to the child's process group while the child has not
// ended (a terminating signal that asks it to end, say). False for an
// unknown handle or a child that already ended.
bool ZtSignalChild(THandle handle, int signal);
// Forgets the handle (the child runs on and is reaped when it ends). False
// for 0 or an unknown handle.
bool ZtCloseChild(THandle handle);

struct TZtRunResult {
  Cardinal ExitCode = 0;
  bool TimedOut = false;
};

// Runs `argv` to its end with standard output and standard error going into
// one private pipe; every byte read is passed to `sink` (when given) in the
// order written. Reading stops when the pipe is closed, or soon after the
// program ended when something it started still holds the pipe open. With a
// time-out (`timeoutMs` other than ZtInfinite) the process group is killed
// when the time is up. False (with `error` the errno: ENOENT for a program
// not found) when the program cannot be started; a pipe that cannot be made
// raises EOSError; what `sink` raises passes on after the child's process
// group was killed and the child reaped.
bool ZtRunCaptured(const std::vector<String>& argv,
                   const std::function<void(const Byte*, size_t)>& sink, Cardinal timeoutMs,
                   TZtRunResult& result, int& error);

// The desktop's default application opened for a document or an address
// (the opener of WinShell.h, installed at unit start-up): `xdg-open` with
// `target` as its one argument, not waited for (the child is reaped when it
// ends). False when xdg-open cannot be started; otherwise `opened` (when
// given) learns from xdg-open's exit status, when it has ended, whether the
// document opened (status 0), on the thread that waited for it.
bool ZtOpenDocument(const String& target);
bool ZtOpenDocument(const String& target, std::function<void(bool opened)> opened);

// Unit finalisation: kills the process groups of the KillAtFinalize children
// that still run, then ends and joins the waiting threads.
void FinalizeZRLProcess();

}  // namespace zt
