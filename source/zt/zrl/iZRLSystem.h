// `ZRLSystem`: the framework's one place for facts about the running
// process, thread, user, machine and operating system, and for the few
// platform calls the rest of the framework must not make directly. A static
// class; its only state is listed under "State" below.
//
// This system runs on Linux. Where a fact is the Linux counterpart of a
// Windows one, the comment says what is read; where a fact has no Linux
// meaning, the operation returns the neutral value it names ("", 0, False)
// and never fails:
//   - process and thread ids are getpid/gettid; the main thread is the one
//     whose id is the process id;
//   - the user is the effective user's entry in the password database; the
//     host name is the node name (uname) up to its first ".";
//   - the operating system's name comes from /etc/os-release, its version
//     from the kernel release;
//   - memory, processor and thread figures come from /proc;
//   - folders follow the XDG rules (platform/winapi/WinEnvironment.h); the
//     user's application-data folder is $XDG_DATA_HOME or ~/.local/share,
//     and the maker's folder below it is "Velto Software";
//   - the registry facts (the default browser) come from this system's
//     registry store (platform/winapi/WinRegistry.h);
//   - environment references in values are written %NAME%, as the
//     framework's configuration writes them;
//   - debugger output goes to standard error only when the environment
//     variable PLAVEX_ODS is "1"; otherwise it goes nowhere.
//
// Names that end up in file names are sanitised here, in one place
// (`SanitizeNamePart`): the machine name (host name, VELTO_NET, CLIENTNAME)
// and the session client name keep only ASCII letters, digits, "-", "_" and
// "."; any other character becomes "_", a run of dots becomes one dot, a
// leading dot becomes "_", and the text is cut to 63 characters. A value
// that is empty after sanitising counts as not set.
//
// State: per thread, the cached user name, the cached machine name and the
// thread's `TZtWMIHelper` (dropped by the clean-up procedure this unit
// registers with the per-thread clean-up registry); per process, the
// application idle mark, the call-stack provider, the processor count
// taken at unit initialisation, the guard-started flag and the table of
// started programs (uZRLProcess). Every operation may be called from any
// thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TStream;
}

namespace zt {

// A loaded module: the handle `ZRLDllFunc.LoadLibrary` gives (0 = none).
using HMODULE = NativeUInt;
// An operating-system handle (a thread, a token): 0 = none.
using THandle = NativeUInt;

inline constexpr char16_t SZRLThreadIDSize[] = u"ASize must be 4 or 8";
inline constexpr char16_t SZRLNotImplemented[] = u"not implemented";
inline constexpr char16_t SZRLWorkingSetBytes[] = u"%d bytes";
inline constexpr char16_t SZRLWorkingSetKB[] = u"%f KB";
inline constexpr char16_t SZRLWorkingSetMB[] = u"%f MB";
inline constexpr char16_t SZRLWorkingSetGB[] = u"%f GB";
inline constexpr char16_t SZRLWorkingSetTB[] = u"%f TB";
inline constexpr char16_t SZRLOSVersion[] = u"%d.%d Build: %d, SP: %d.%d";
inline constexpr char16_t SZRLExceptionErrorMessage[] = u"Exception %s in module %s at %p.\n%s";
// Texts of the management-query errors (raised as EOleSysError with the code).
inline constexpr char16_t SZRLWmiInvalidQuery[] = u"Invalid query: %s";
inline constexpr char16_t SZRLWmiInvalidClass[] = u"Invalid class: %s";
inline constexpr char16_t SZRLWmiNotFound[] = u"Not found: %s";
inline constexpr HResult WBEM_E_NOT_FOUND = HResult(0x80041002u);
inline constexpr HResult WBEM_E_INVALID_CLASS = HResult(0x80041010u);
inline constexpr HResult WBEM_E_INVALID_QUERY = HResult(0x80041017u);
// Texts of the program-starting and library-registration operations.
inline constexpr char16_t SZRLCreateProcessFailed[] = u"Create process \"%s\" failed.";
inline constexpr char16_t SZRLLoadLibraryFailed[] = u"Nie je možné načítať \"%s\" - %s";
inline constexpr char16_t SZRLCallFailed[] = u"Call to %s failed in \"%s\"";
inline constexpr char16_t SZRLCallFailedWithMessage[] = u"Call to %s failed in \"%s\"\r\n\r\n%s";
inline constexpr char16_t SZRLProcNotFound[] = u"%s procedúra nenájdená v \"%s\"";
inline constexpr char16_t SZRLCallSucceeded[] = u"Vyvolanie %s bolo úspešné!";

// Answers management queries (WQL) about processes and processors. On this
// system they are answered from /proc; two classes are known:
//   Win32_PerfRawData_PerfProc_Process, properties IDProcess,
//     PercentProcessorTime and PercentUserTime and PercentPrivilegedTime
//     (processor time in 100-nanosecond units), WorkingSet and
//     WorkingSetPeak and VirtualBytes and PrivateBytes (bytes), ThreadCount;
//     filter "WHERE IDProcess = n" (parentheses allowed) or none (all
//     processes);
//   Win32_PerfFormattedData_PerfOS_Processor, properties
//     PercentProcessorTime, PercentUserTime, PercentPrivilegedTime and
//     PercentIdleTime (percent over the time since this helper's previous
//     query, at least 100 ms: a first query waits that long); filter
//     "WHERE Name = '_Total'" or "'<processor number>'", or none.
// Keywords, classes and properties compare ignoring case. One helper per
// thread (it remembers the previous processor sample).
class TZtWMIHelper : public TObject {
 public:
  TZtWMIHelper();
  ~TZtWMIHelper() override;

  // One element per property name, 0 at first; for every row found, each
  // property's value is stored at its index, so the result holds the last
  // row (all 0 with no row). A malformed query raises EOleSysError
  // WBEM_E_INVALID_QUERY, an unknown class WBEM_E_INVALID_CLASS, a property
  // the class or the select list lacks WBEM_E_NOT_FOUND.
  std::vector<Int64> WMISelectProperties(StringView wql, const std::vector<String>& properties);

 private:
  struct TCpuSample;
  std::unique_ptr<TCpuSample> fPrevious;
  std::unique_ptr<TCpuSample> TakeCpuSample();
};

struct ZRLSystem {
  ZRLSystem() = delete;

  enum TWindowsVersion : Byte {
    wvUnknown, wvWin95, wvWin95OSR2, wvWin98, wvWin98SE, wvWinME, wvWinNT31, wvWinNT35,
    wvWinNT351, wvWinNT4, wvWin2000, wvWinXP, wvWin2003, wvWinXP64, wvWin2003R2, wvWinVista,
    wvWinServer2008, wvWin7, wvWinServer2008R2, wvWin8, wvWin81, wvWin10,
  };

  struct TProcInfo {
    Int64 CPU = 0;             // percent of one processor over 750 ms
    Int64 CPUTotal = 0;        // machine's percent x processor count
    Int64 WorkingSet = 0;      // KiB
    Int64 WorkingSetPeak = 0;  // KiB
    Int64 ThreadCount = 0;
    Int64 ProcessorTime = 0;   // milliseconds
    void Clear() { *this = TProcInfo(); }
  };

  enum TFloatValue : Byte { fvExtended, fvCurrency };

  // A function from a thread handle to a call-stack text.
  using TRetrieveCallstack = std::function<String(NativeUInt)>;
  using TThreadFunc = Integer (*)(void*);

  // --- identity, threads, time ---
  static Cardinal GetCurrentProcessId();
  static Cardinal GetCurrentThreadId();
  // True on the main (GUI) thread: the thread that initialised the units.
  static bool IsMainThread();
  // 2 x size upper-case hexadecimal digits; a size other than 4 or 8 raises
  // EArgumentOutOfRangeException "ASize must be 4 or 8".
  static String ThreadIDToHex(UInt64 threadId, Integer size);
  // Ends the process (the C++ exit path: static destructors run).
  [[noreturn]] static void ExitProcess(Cardinal exitCode);
  // Ends the calling thread (pthread_exit: the stack is unwound, so a
  // catch-all handler on the way must rethrow).
  [[noreturn]] static void ExitThread(Cardinal exitCode);
  static void Sleep(Cardinal milliseconds);
  // Starts a thread running func(parameter) with at least `stackSize` bytes
  // of stack (0 = the default); `threadId` receives its id. The handle only
  // names the thread (for GetCallstack); the thread is never waited for
  // through it. Security attributes are ignored. Returns 0 (and threadId 0)
  // when the thread cannot be started or CREATE_SUSPENDED (4) is asked:
  // threads cannot start suspended here.
  static THandle BeginThread(void* securityAttributes, Cardinal stackSize, TThreadFunc func,
                             void* parameter, Cardinal creationFlags, Cardinal& threadId);
  // Milliseconds since the system started (sleep included), 32 bits
  // (wraps after about 49.7 days) and 64 bits.
  static Cardinal GetTickCount();
  static UInt64 GetTickCount64();
  // Seconds since the last user input of the session: 0, there is no such
  // session input here.
  static Cardinal GetIdleTime();
  static void ResetAppIdleTime();
  // 0 before the first ResetAppIdleTime, else whole seconds since it.
  static UInt64 GetAppIdleTime();
  // A monotonic counter in nanoseconds; the frequency is 10^9. True.
  static bool QueryPerformanceCounter(Int64& value);
  static bool QueryPerformanceFrequency(Int64& value);

  // --- debugger output (see the unit comment); never fails ---
  static bool ODS(StringView text);
  // Formats with Format and writes it; a format that does not fit its
  // arguments is written as it stands followed by " (FmtError!)" (no raise).
  static bool ODS(StringView format, std::initializer_list<TVarRec> args);
  static bool ODS(Integer number);
  // The debug-build forms: in a release build (NDEBUG) they write nothing
  // and return True; the format form still formats (and never raises).
  static bool ODSD(StringView text);
  static bool ODSD(StringView format, std::initializer_list<TVarRec> args);
  static bool ODSD(Integer number);

  // --- environment ---
  // The value with %NAME% references to set variables replaced (a
  // reference to an unset variable stays as written; one pass, values are
  // not expanded again), cut at a NUL; "" when unset or empty.
  static String GetEnvironmentVariable(StringView name);
  static bool SetEnvironmentVar(StringView name, StringView value);
  // The %NAME% expansion on any text.
  static String ExpandEnvironmentStrings(StringView text);

  // --- names of user, machine and session ---
  // Cached per thread (computed again while empty); "" on failure.
  static String GetUserName();
  // No directory service here: False, nothing written.
  static bool GetUserNameEx(Cardinal nameFormat, Char* buffer, Cardinal& size);
  // The node name up to its first ".", at most 256 characters; "" on failure.
  static String GetHostComputerName();
  // Cached per thread: VELTO_NET when set; else host + "." + CLIENTNAME
  // when SESSIONNAME is set and is not "Console" (ignoring case) and
  // CLIENTNAME is set; else the host name. Every part sanitised.
  static String GetMachineName();
  // Not cached: VELTO_NET when set; else CLIENTNAME under the SESSIONNAME
  // rule above; else "". Sanitised.
  static String GetSessionClientName();
  // No access tokens here: 0.
  static THandle GetAccessToken();
  // No domain accounts here: False, all three empty.
  static bool GetDomainAndUser(String& user, String& domain, String& domainId);
  // False (no domain logon here).
  static bool IsLoggedInDomain();
  // ASCII letters, digits, "-", "_" and "." kept, as the unit comment says.
  static String SanitizeNamePart(StringView text);

  // --- operating system ---
  // "Linux".
  static String PlatformName();
  // PRETTY_NAME of /etc/os-release, else "<sysname> <release>" of uname.
  static String OperationSystemVersionName();
  // "%d.%d Build: %d, SP: %d.%d" with the kernel's major, minor and patch
  // number and 0, 0.
  static String OperationSystemVersion();
  // wvUnknown: this is no Windows.
  static TWindowsVersion GetWindowsVersion();
  // The display text of GetWindowsVersion: "".
  static String GetWindowsVersionStr();
  // The display text of a version; `minorVersion` fills the NT 3 and NT 4
  // texts; wvUnknown gives "".
  static String GetWindowsVersionStr(TWindowsVersion version, Cardinal minorVersion);
  // False here (wvUnknown).
  static bool WindowsVersionHigherThanVista();
  // True exactly for Vista, Server 2008, 7 and Server 2008 R2.
  static bool WindowsVersionHigherThanVista(TWindowsVersion version);
  // False: no NT platform.
  static bool RunningOnNT();
  // True: the module is a 64-bit process.
  static bool IsWindows64bit() { return true; }

  // --- memory (0 when /proc cannot be read) ---
  // Resident set in bytes, low 32 bits.
  static Cardinal WorkingSetSize();
  // Private memory (anonymous resident plus swapped out) in bytes, low 32 bits.
  static Cardinal PageFileUsage();
  static String WorkingSetSizeHuman();
  // The text for `bytes`: "%d bytes" below 1024, else "%f KB"/"MB"/"GB"/"TB"
  // with two decimals in the process-wide format settings.
  static String WorkingSetSizeHuman(UInt64 bytes);

  // --- folders and modules ---
  // $TMPDIR when it is an absolute path, else "/tmp"; with a trailing "/".
  static String GetTempDir();
  // "" when the current folder cannot be read.
  static String GetCurrentDir();
  // The module this framework is linked into (the program or the shared
  // library): a handle GetDLLName accepts.
  static HMODULE HInstance();
  // The full file name of a loaded module; 0 names the program. The handle
  // must come from HInstance or ZRLDllFunc.LoadLibrary. "" on failure.
  static String GetDLLName(HMODULE module);
  // $XDG_DATA_HOME or ~/.local/share, no trailing "/"; "" when there is no
  // home folder.
  static String GetUserAppDataPath();
  // GetUserAppDataPath + "/Velto Software".
  static String GetUserVeltoAppDataPath();
  // The command line registered for opening https links, from the registry
  // store: the "Progid" value of the user's choice key (HKEY_CURRENT_USER,
  // "Software\Microsoft\Windows\Shell\Associations\UrlAssociations\https\UserChoice"),
  // then the default value of HKEY_CLASSES_ROOT "<Progid>\shell\open\command",
  // else that of HKEY_CLASSES_ROOT "https\shell\open\command"; "" when
  // none. The text is returned, never run.
  static String GetDefaultBrowser();

  // --- call stacks ---
  // Installs the process-wide provider (an empty function removes it).
  static void SetRetrieveCallstack(TRetrieveCallstack provider);
  // The provider's text for the thread, "" without a provider. Threads
  // cannot be suspended here: the provider is called with the thread
  // running and must take its own snapshot. Its exceptions pass on.
  static String GetCallstack(NativeUInt threadHandle);

  // --- process information ---
  // Takes at least 750 ms: two samples of the process, then the machine's
  // processor use, through the calling thread's TZtWMIHelper. An unknown
  // process gives 0 everywhere but CPUTotal.
  static TProcInfo GetProcInfo(NativeUInt pid);

  // --- external processes, services and libraries ---
  // (uZRLProcess.h says how command lines are split, how programs are found
  // and what a child inherits: never a shell, never the current folder.)
  // A started program: `hProcess` is a handle of the process table (close
  // it with CloseHandle); there are no thread handles here, `hThread` is 0
  // and the thread id is the process id.
  struct TProcessInformation {
    THandle hProcess = 0;
    THandle hThread = 0;
    Cardinal dwProcessId = 0;
    Cardinal dwThreadId = 0;
  };
  enum TRegAction : Byte { raReg, raUnreg };  // DllRegisterServer / DllUnregisterServer

  // Starts the command line; True when the program was started (never
  // raises: a command line that cannot be split or names no runnable
  // program gives False and processInfo stays zero). `hide` has no meaning
  // here (no windows). With `wait` it returns when the program has ended.
  // With `closeOnTerminate` the program's process group is killed at unit
  // finalisation when it still runs. The caller owns processInfo.hProcess.
  static bool ExecFile(StringView cmdLine, bool hide, bool wait, TProcessInformation& processInfo,
                       bool closeOnTerminate);
  // The same without closeOnTerminate; the handle is closed before return.
  static bool ExecFile(StringView cmdLine, bool hide, bool wait);
  // Runs a console program to its end; what it writes to standard output
  // and standard error goes, in the order written, to `output` (read and
  // dropped when null). Its standard input is empty. The exit code is not
  // returned. A program that cannot be started raises Exception "Create
  // process "<command line>" failed."; a write error of `output` passes on.
  static void RunConsoleApp(StringView commandLine, TStream* output, bool showWindow);
  // The same into text, decoded from the console code page (UTF-8 here,
  // where the machine records none).
  static void RunConsoleApp(StringView commandLine, String& output, bool showWindow);
  // Starts the guard tool "VeltoGuard.exe" (found on PATH) with
  // "-KillProcess  <pid> -ExitCode <code> -Timeout <timeout>", not waiting,
  // killed at finalisation; only the first call in the process starts it.
  static void TerminateAppByVeltoGuard(UInt64 processId, UInt64 timeout, UInt64 exitCode);
  static void TerminateAppByVeltoGuard(Cardinal timeout, Cardinal exitCode);
  // Loads the library, calls its DllRegisterServer / DllUnregisterServer
  // (an `Integer (*)()` entry; non-zero is a failure) and returns
  // "Vyvolanie <entry> bolo úspešné!". A library that cannot be loaded gives
  // "" when `silent`, else raises Exception "Nie je možné načítať "<path>"
  // - <loader's text>"; a missing entry raises "<entry> procedúra nenájdená
  // v "<path>"" unless `silent` (then nothing is called and the success
  // text returned); a failing entry raises "Call to <entry> failed in
  // "<path>"\r\n\r\n<message>". The library is unloaded in every case.
  static String RegisterAxLib(StringView libraryPath, TRegAction regAction, bool silent);
  // No service manager here: False.
  static bool StartNTService(StringView serviceName);
  static bool IsNTServiceRunning(StringView serviceName);
  // No windows here: False.
  static bool ForceForegroundWindow(NativeUInt window);
  // The process handle's operations. WaitForProcess: True when the program
  // ended within `timeoutMs` (0xFFFFFFFF waits for ever). GetExitCodeProcess:
  // 259 while it runs, its exit status after (128 + the signal for one
  // ended by a signal). TerminateProcess kills its process group; the exit
  // code becomes `exitCode`. CloseHandle forgets the handle (the program
  // runs on). All give False for 0 or an unknown handle.
  static bool WaitForProcess(THandle process, Cardinal timeoutMs);
  static bool GetExitCodeProcess(THandle process, Cardinal& exitCode);
  static bool TerminateProcess(THandle process, Cardinal exitCode);
  static bool CloseHandle(THandle handle);

  // --- forwards to the platform ---
  // Raises ENotImplemented "not implemented".
  [[noreturn]] static void NotImplemented();
  static Integer PosEx(StringView subStr, StringView str, Integer offset = 1);
  // Ordinal comparison ignoring the case of a-z; negative, 0 or positive.
  static Integer StrIComp(StringView s1, StringView s2);
  // Ordinal comparison of at most maxLen characters.
  static Integer StrLComp(StringView s1, StringView s2, Cardinal maxLen);
  // Index of the first value equal to text ignoring case (Slovak locale); -1.
  static Integer AnsiIndexText(StringView text, std::initializer_list<StringView> values);
  static Integer AnsiIndexText(StringView text, const std::vector<String>& values);
  // The last character (a surrogate pair whole); "" for "".
  static String AnsiLastChar(StringView s);
  // When src starts with `quote`: the text up to the closing quote with
  // doubled quotes made single, and src left with what follows the closing
  // quote ("" when there is none). Else "" and src unchanged.
  static String AnsiExtractQuotedStr(String& src, Char quote);
  static void FmtStr(String& result, StringView format, std::initializer_list<TVarRec> args);
  static String Format(StringView format, std::initializer_list<TVarRec> args);
  static String Format(StringView format, std::initializer_list<TVarRec> args,
                       const TFormatSettings& fs);
  // The calling thread's last error number (errno).
  static Cardinal GetLastError();
  static String SysErrorMessage(Integer code);
  // No console to detach from: False.
  static bool FreeConsole();
  // "Exception <class> in module <module> at <address>.\n<message>", a
  // full stop added to a message without one, at most 4095 characters; ""
  // for a null exception. The module is the file (no folder) that holds the
  // address, else the program's.
  static String ExceptionErrorMessage(const Exception* exceptObject, const void* exceptAddr);
  // The platform's text-to-float conversion (fvCurrency rounds to four
  // decimals); a text that is exactly the decimal separator, or "-" and the
  // separator, also succeeds, with 0.
  static bool TextToFloat(StringView buffer, double& value, TFloatValue valueType,
                          const TFormatSettings& fs);
};

// Unit initialisation / finalisation.
void InitializeZRLSystem();
void FinalizeZRLSystem();

}  // namespace zt
