// Non-native clients: client sessions that work in a language other than the
// framework's user language ("cs"). The process keeps, per serving thread,
// the client's language; descriptors that support non-native clients read
// the language version of their key ("\LANG\<language>...") and refuse to be
// opened for writing there. The repository's language branch of the user
// language is seeded once from the file "Storage.stf" beside the module.
//
// The client list is process-wide, keyed by the serving thread's id, behind
// the unit's critical section; the emptiness checks read its count without
// the lock. `ClientLanguage` consults the list only while the switch
// `NonNativeLanguageSwitch` is on (off by default; the host turns it on with
// `SetNonNativeLanguageSwitch`). Events go to the log "NonNativeClients".
#pragma once

#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

class TZtNonNativeClientInfo : public TObject {
 public:
  bool IsNonNative() const { return fIsNonNative; }
  void SetIsNonNative(bool value) { fIsNonNative = value; }
  const String& ClientLanguage() const { return fClientLanguage; }
  void SetClientLanguage(String value) { fClientLanguage = std::move(value); }

 private:
  bool fIsNonNative = false;
  String fClientLanguage;
};

struct CFxNonNativeClient {
  CFxNonNativeClient() = delete;

  // The client list (made on first use, sorted, owning its entries).
  static TStrings* List();
  // The calling thread serves a non-native client.
  static bool IsNonNativeClient();
  // The calling thread's client language while the switch is on, else (and
  // when it has none) the user language.
  static String ClientLanguage();
  // A language other than the user language makes the calling thread a
  // non-native client of it; an existing entry is kept as it is.
  static void SetClientLanguage(const String& language);
  // The calling thread is no client any more.
  static void DeleteClient();
  // On a non-native client: seeds "\LANG\<user language>" from Storage.stf
  // when that key is missing (serialised across processes by a server lock).
  static void TestInstrumentedStorage(IZtApplicationContext* appContext);
};

// The switch that lets ClientLanguage consult the client list.
bool NonNativeLanguageSwitch();
void SetNonNativeLanguageSwitch(bool value);

// The unit's start-up and shutdown.
void InitializeNonNativeClient();
void FinalizeNonNativeClient();

}  // namespace zt
