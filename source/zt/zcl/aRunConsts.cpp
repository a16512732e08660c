// The command-line switches of the framework's applications.
#include "zt/zcl/aRunConsts.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iZRLZantorEnv.h"
#include "zt/zrl/uZRLLogs.h"

namespace zt {

// The option readers below take the name from their caller and do not consult this table, so a new
// entry adds help text but no behaviour. The bound 19 is repeated in the header: a longer list
// does not compile, while a shorter one leaves entries with null pointers at the end.
const TZtCmdLineSwitch CmdLineSwitchNames[19] = {
    {u"Help", u"- help alebo -? (bez parametra)", u"Zobrazí nápovedu k parametrom spustenia aplikácie.",
     u"Kestrix.exe -help"},
    {u"MacAddress", u"-macaddress=<fyzická adresa>",
     u"Ručné odovzdanie MAC adresy stanice, kvôli používaniu pokladne POSu prostredníctvom terminálu.",
     u"Kestrix.exe -macaddress=00-00-00-00-00-00"},
    {u"Connection", u"-connection=<názov spojenia>", u"Názov spojenia, ku ktorému sa má aplikácia pripojiť.",
     u"Kestrix.exe -connection=<názov spojenia>"},
    {u"LoginName", u"-loginname=<užívateľské meno>",
     u"Užívateľské meno užívateľa, ktorý sa má do aplikácie nalogovať.", u"Kestrix.exe -loginname=<meno>"},
    {u"Password", u"-password=<heslo>",
     u"Heslo prihlasovaného užívateľa (obvykle sa používa v kombinácii s parametrom LoginName).",
     u"Kestrix.exe -loginname=<meno> -password=<heslo>"},
    {u"Run", u"-run=\"<názov služby>\"",
     u"Vyvolanie služieb aplikácie (otvorenie agendy, spustenie zálohy a ďalšie).",
     u"Kestrix.exe -run=\"<názov služby>\""},
    {u"ShowInspector", u"-showinspector (bez parametra)",
     u"Zobrazí okno informácií o tom komponente okna, na ktorom sa nachádza kurzor myši.",
     u"Kestrix.exe -showinspector"},
    {u"FirstRun", u"-firstrun (bez parametra)",
     u"V prihlasovacom dialógu sa zobrazí nápoveda k prvému prihláseniu do systému.", u"Kestrix.exe -firstrun"},
    {u"NoScripting", u"-noscripting (bez parametra)", u"Zakáže použitie skriptovania.",
     u"Kestrix.exe -noscripting"},
    {u"NoSplash", u"-nosplash (bez parametra)", u"Spustenie bez zobrazenia štartovacej obrazovky.",
     u"Kestrix.exe -nosplash"},
    {u"Terminate", u"-terminate (bez parametra)",
     u"Po vykonaní služby sa ukončí aplikácia. Používa sa obvykle v kombinácii s parametrom Run.",
     u"Kestrix.exe -run=\"<názov služby>\" -terminate"},
    {u"NoNotify", u"-nonotify (bez parametra)", u"Spustenie bez zobrazenia servisných informácií.",
     u"Kestrix.exe -nonotify"},
    {u"UpdateAll", u"-updateall (bez parametra)",
     u"Vykoná update všetkých spojení, ktoré majú nastavený príznak \"update\".", u"Kestrix.exe -updateall"},
    {u"Quiet", u"-quiet (bez parametra)", u"Nebude hlásiť chyby prostredníctvom dialógu.", u"Kestrix.exe -quiet"},
    {u"ConnectionPassphrase", u"-connectionpassphrase=<heslo pre spojenie>", u"Heslo pre spojenie",
     u"Kestrix.exe -connection=<názov spojenia> -connectionpassphrase=<heslo pre spojenie>"},
    {u"nodebugger", u"-nodebugger (bez parametra)", u"Zakáže pripojenie k script debuggeru.",
     u"Kestrix.exe -nodebugger"},
    {u"nointeractive", u"-nointeractive (bez parametra)", u"Zabráni interakcii s užívateľom.",
     u"Kestrix.exe -nointeractive"},
    {u"console", u"-console (bez parametra)",
     u"Určený pre dávkové spracovanie. Umožní posielať informačný a v prípade kombinácie s parametrom "
     u"-nointeractive i chybové texty do konzole (napr. procesu update). Odporúčané použitie v kombinácii s "
     u"parametrami -nointeractive a -terminate.",
     u"Kestrix.exe -console -nointeractive -terminate"},
    {u"ExportDataToOffice", u"-exportdatatooffice=<office> (office: 1=MS Excel, 2=LibreOffice/OpenOffice)",
     u"Exportovať dáta do zvoleného tabuľkového programu", u"Kestrix.exe -exportdatatooffice=2"},
};

namespace {

// Guards gCmdLineParams, which is read and replaced only while this lock is held.
std::mutex gCmdLineLock;
// No value means that the process's own command line counts; an empty vector is a value and stands
// for a command line without parameters.
std::optional<std::vector<String>> gCmdLineParams;

// Splits the NUL-separated arguments and drops the first, the program. Two NULs in a row give an
// empty parameter, which is kept, so positions stay those of the real command line.
std::vector<String> ProcessParams() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<String> params;
  size_t start = 0;
  bool first = true;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first) params.push_back(rtl::Utf8ToString(std::string_view(all).substr(start, end - start)));
    first = false;
    start = end + 1;
  }
  return params;
}

// The text after the prefix; false for a parameter without one.
bool AfterPrefix(StringView param, StringView& rest) {
  // A lone "-" or "/" is no switch. A bare "--" passes with an empty rest, which matches no
  // non-empty name.
  if (param.size() < 2) return false;
  // Tested before the single dash, which would otherwise leave one dash in front of the name.
  if (param[0] == u'-' && param[1] == u'-') {
    rest = param.substr(2);
    return true;
  }
  if (param[0] == u'-' || param[0] == u'/') {
    rest = param.substr(1);
    return true;
  }
  return false;
}

// Ignores case; an empty prefix matches every text.
bool StartsWithText(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && rtl::SameText(text.substr(0, prefix.size()), prefix);
}

// Where the secret begins in a switch (the text after its prefix): after
// the first word that speaks of one and the ":" or "=" that may follow it,
// so that a value glued to the name ("-passwordabc", which the readers take
// as the value "abc") is hidden as well. npos for a switch without such a
// word.
size_t SecretValueStart(StringView name) {
  // Positions found in the lower-case copy are applied to the name itself, so this relies on both
  // having the same length.
  const String lower = rtl::LowerCase(name);
  size_t start = String::npos;
  for (const char16_t* word : {u"password", u"passphrase", u"secret", u"token"}) {
    const size_t at = lower.find(word);
    if (at == String::npos) continue;
    const size_t end = at + std::char_traits<char16_t>::length(word);
    // The earliest end wins, so that the most is hidden: in "tokenpassword=x" the word "password"
    // ends at 13 and "token" at 5, and the result is 5.
    if (start == String::npos || end < start) start = end;
  }
  // At most one separator is skipped: "password=" gives 8 from the word and 9 after the "=".
  if (start != String::npos && start < name.size() && (name[start] == u':' || name[start] == u'=')) ++start;
  return start;
}

}  // namespace

std::vector<String> CmdLineParams() {
  {
    // The lock covers only the copy of the set parameters; it is released before the process's
    // file is read. Callers get their own vector, which a later ZtSetCmdLineParams does not
    // change.
    std::lock_guard lock(gCmdLineLock);
    if (gCmdLineParams) return *gCmdLineParams;
  }
  return ProcessParams();
}

void ZtSetCmdLineParams(const std::vector<String>* params) {
  std::lock_guard lock(gCmdLineLock);
  if (params)
    gCmdLineParams = *params;
  else
    gCmdLineParams.reset();
}

bool CmdLineHasOption(StringView name) {
  for (const String& param : CmdLineParams()) {
    StringView rest;
    // The whole rest must equal the name, so "-run=backup" is no match for "Run"; switches that
    // carry a value are read with CmdLineOptionValue.
    if (AfterPrefix(param, rest) && rtl::SameText(rest, name)) return true;
  }
  return false;
}

String CmdLineOptionValue(StringView name) {
  for (const String& param : CmdLineParams()) {
    StringView rest;
    // A start match is enough because the separator is optional: for "Run", both "-run:backup" and
    // "-runbackup" give "backup". A plain "-run" gives an empty string, the same as a missing
    // switch; CmdLineHasOption tells the two apart.
    if (!AfterPrefix(param, rest) || !StartsWithText(rest, name)) continue;
    StringView value = rest.substr(name.size());
    if (!value.empty() && (value[0] == u':' || value[0] == u'=')) value.remove_prefix(1);
    // Copied into a String because the view points into the loop's temporary parameter list.
    return String(value);
  }
  return String();
}

String ZtCmdLineForLog(const std::vector<String>& params) {
  String line;
  for (const String& param : params) {
    String shown = param;
    StringView rest;
    if (AfterPrefix(param, rest)) {
      // The name ends at the first ":" or "=", which is passed on with it so that SecretValueStart
      // can step over it. In "-run=token" only "run=" is searched, and the parameter is logged in
      // full.
      const size_t sep = rest.find_first_of(u":=");
      // Only the switch's name counts: a secret word inside a value is data.
      const size_t secret = SecretValueStart(rest.substr(0, sep == StringView::npos ? rest.size() : sep + 1));
      // For "-password=abc" the rest has 12 characters and the secret starts at 9, so 13 - 12 + 9
      // = 10 characters are kept: "-password=*****". A plain "-password" has nothing after the
      // word and no separator, so it stays as it is, whereas "-password=" gets the stars although
      // its value is empty.
      if (secret != String::npos && (secret < rest.size() || sep != StringView::npos))
        shown = param.substr(0, param.size() - rest.size() + secret) + u"*****";
    }
    line += shown + u" ";
  }
  return rtl::Trim(line);
}

void InitializeRunConsts() {
  // With no parameters the line is empty and the first message is left out; the second is written
  // in either case.
  const String line = ZtCmdLineForLog(CmdLineParams());
  if (!line.empty())
    CFxLog::LogFmt(LogSysLog, llSystem, u"Aplikácia bola spustená z príkazového riadka s týmito parametrami: %s",
                   {line});
  // The first argument is a line break and both paths bring their own, so each stands on a
  // separate line of a single log entry.
  CFxLog::LogFmt(LogSysLog, llSystem, u"%sZRLPackagePath: %sCurrent directory: %s",
                 {String(u"\r\n"), ZRLZantorEnv::ZRLPackagePath() + u"\r\n", ZRLSystem::GetCurrentDir() + u"\r\n"});
}

// Drops parameters set by ZtSetCmdLineParams, so later readers see the process's own again.
void FinalizeRunConsts() { ZtSetCmdLineParams(nullptr); }

}  // namespace zt
