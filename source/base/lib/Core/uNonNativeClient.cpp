/*
 * Keeps a process-wide list that maps a thread's id to its client language and answers questions
 * about the calling thread from it. SetClientLanguage adds the entry, ClientLanguage and
 * IsNonNativeClient look it up, and DeleteClient removes it, each searching under one critical
 * section. InitializeNonNativeClient must run first because it creates that section.
 * TestInstrumentedStorage uses the list only to decide whether the repository's language branch
 * needs seeding.
 */
#include "base/lib/Core/uNonNativeClient.h"

#include <atomic>
#include <memory>

#include "base/lib/Core/uServerLock.h"
#include "base/lib/repos/uRepos.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlLocks.h"
#include "zt/zrl/iUserLang.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/iZRLZantorEnv.h"
#include "zt/zrl/uClasses.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr TGUID kInstrumentationLockId = TGUID::Parse("{D1834578-C481-8838-B6E4-D8A4999AFD85}");

TCriticalSection* gClientsLock = nullptr;
TZtObjectStringList* gList = nullptr;
std::atomic<bool> gSwitch{false};

String ThreadKey() { return IntToStr(Int64(ZRLSystem::GetCurrentThreadId())); }

bool ListEmpty() { return !gList || gList->Count() == 0; }

TZtCustomLog* Log() { return LogNonNativeClients; }

bool LogActive() { return Log() && Log()->Active(); }

}  // namespace

bool NonNativeLanguageSwitch() { return gSwitch; }

void SetNonNativeLanguageSwitch(bool value) { gSwitch = value; }

TStrings* CFxNonNativeClient::List() {
  if (!gList) {
    std::lock_guard lk(*gClientsLock);
    if (!gList) {
      auto* list = new TZtObjectStringList();
      // Find relies on sorted order, so sorting is switched on before the list is published and
      // receives entries.
      list->SetSorted(true);
      gList = list;
    }
  }
  return gList;
}

bool CFxNonNativeClient::IsNonNativeClient() {
  if (ListEmpty()) return false;
  std::lock_guard lk(*gClientsLock);
  Integer index;
  return gList->Find(ThreadKey(), index);
}

String CFxNonNativeClient::ClientLanguage() {
  // The switch is tested first, so while it is off no lock is taken. The language is copied into
  // the result before the lock is released, so later changes to the list cannot affect it.
  if (gSwitch && !ListEmpty()) {
    std::lock_guard lk(*gClientsLock);
    Integer index;
    if (gList->Find(ThreadKey(), index)) {
      const auto* info = static_cast<TZtNonNativeClientInfo*>(gList->Objects(index));
      if (info && !info->ClientLanguage().empty()) return info->ClientLanguage();
    }
  }
  return CFxUserLang::UserLanguage();
}

void CFxNonNativeClient::SetClientLanguage(const String& language) {
  // The user language returns without touching the list, so an entry made earlier stays until
  // DeleteClient removes it.
  if (language == CFxUserLang::UserLanguage()) return;
  const String key = ThreadKey();
  bool added = false;
  TStrings* list = List();
  {
    std::lock_guard lk(*gClientsLock);
    Integer index;
    if (!static_cast<TStringList*>(list)->Find(key, index)) {
      auto* info = new TZtNonNativeClientInfo();
      info->SetIsNonNative(true);
      info->SetClientLanguage(language);
      list->AddObject(key, info);
      added = true;
    }
  }
  // The events are written after the lock is released, so logging a new client does not hold up
  // other threads.
  if (added && LogActive()) {
    Log()->WriteEventFmt(logInfo, u"New client id = %s", {key});
    Log()->WriteEventFmt(logInfo, u"Client id = %s; Language = %s; IsNonNative = %s", {key, language, String(u"-1")});
  }
}

void CFxNonNativeClient::DeleteClient() {
  if (ListEmpty()) return;
  std::lock_guard lk(*gClientsLock);
  Integer index;
  const String key = ThreadKey();
  if (!gList->Find(key, index)) return;
  if (LogActive()) Log()->WriteEventFmt(logNotice, u"Ukončený klient %s", {key});
  gList->Delete(index);
}

void CFxNonNativeClient::TestInstrumentedStorage(IZtApplicationContext* appContext) {
  if (!IsNonNativeClient()) return;
  auto lock = std::make_unique<TZtServerLock>(kInstrumentationLockId, TGUID(), -1);
  const String key = ZRLSystem::GetMachineName();
  lock->Acquire(key);
  try {
    TZtRepository repository(appContext, true);
    repository.SetRootKey(ROOT);
    const String lang = u"\\LANG\\" + CFxUserLang::UserLanguage();
    // Tested only once the server lock is held: a process that waited for another one's seeding
    // finds the key and does not load the file again.
    if (!repository.KeyExists(lang)) {
      if (LogActive()) Log()->WriteEvent(logNotice, u"Inštrumentácia repository");
      repository.OpenKey(lang, true);
      String folder = ZRLZantorEnv::ZRLPackagePath();
      if (folder.empty() || (folder.back() != u'/' && folder.back() != u'\\')) folder += u'/';
      repository.LoadKey(folder + u"Storage.stf");
      repository.CloseKey();
      // The stamps are written only when the key can be opened again after the load.
      if (repository.OpenKey(lang, false)) {
        repository.WriteString(u"InstrumentedAt", DateTimeToStr(Now()));
        repository.WriteString(u"InstrumentedBy", ZRLSystem::GetUserName());
        repository.WriteString(u"MachineName", ZRLSystem::GetMachineName());
        repository.CloseKey();
      }
    }
  } catch (...) {
    // The lock is released on the failing path too, before the exception travels on; otherwise it
    // would stay held.
    lock->Release(key);
    throw;
  }
  lock->Release(key);
}

void InitializeNonNativeClient() { gClientsLock = new TCriticalSection(); }

void FinalizeNonNativeClient() {
  delete gList;
  // With the list pointer null, ListEmpty is true, so IsNonNativeClient and DeleteClient return
  // before they reach the deleted critical section.
  gList = nullptr;
  delete gClientsLock;
  gClientsLock = nullptr;
}

}  // namespace zt
