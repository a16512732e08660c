// Repository descriptors: definition objects (application modules, sites,
// persistence SQL, bitmaps, ...) that live in the repository under a key of
// their own.
//
// `TZtCustomDescriptor` ties a persistent object to a repository key with an
// open mode, a repository made on demand and kept while brackets hold it
// (`BeginRepository`/`EndRepository`), update brackets (the outermost
// `EndUpdate` writes), refresh and flush. `TZtVersionStreamedDescriptor`
// stores the whole object as one streamed value "Data" (a one-element
// variant array holding the persistent stream as a byte array) with a data
// version after the base data, under the key `DescriptorKey` + "\" + ID;
// descendants branch on `ReadVersion` when they read.
//
// States: closed (no key) and open. A read that finds no key, or a write
// that fails, closes the descriptor; missing keys are no errors. Open
// failures become ZtError 1805 "Nie je možné otvoriť kľúč %s.\r\n%s"
// (esFatal) except ZtError 1711, which passes; update brackets are refused
// in read-only mode (1801 "TypeOpenInBeginUpdate", 1802
// "TypeOpenInEndUpdate"). On a non-native client a descriptor that supports
// them reads the language version of its key and cannot be opened for
// writing. A descriptor belongs to one thread at a time.
#pragma once

#include <memory>

#include "base/lib/Core/uParams.h"
#include "base/lib/repos/uRepos.h"
#include "zt/zrl/uPersistent.h"

namespace zt {

class TZtCustomDescriptor;

// A descriptor class: its persistent class and its virtual constructor.
struct TZtDescriptorClassInfo {
  TZtPersistentClass Persistent;
  TZtCustomDescriptor* (*Create)(IZtApplicationContext* appContext);
};
using TZtDescriptorClass = const TZtDescriptorClassInfo*;

}  // namespace zt

// Gives a descriptor class its class references: the persistent one (an
// object the persistent registry makes gets the top context) and
// `DescriptorClass`. Put it first in the class body; it leaves the access at
// public.
#define ZT_DESCRIPTOR_CLASS(Name, Base)                                                      \
 public:                                                                                     \
  static ::zt::TZtPersistentClass StaticClass() {                                            \
    static const ::zt::TZtPersistentClassInfo info{                                          \
        typeid(Name), Base::StaticClass(),                                                   \
        []() -> ::zt::TZtPersistent* { return ::rtl::NewObject<Name>(::zt::ZtTopContext().get()); }}; \
    return &info;                                                                            \
  }                                                                                          \
  ::zt::TZtPersistentClass ClassType() const override { return StaticClass(); }            \
  static ::zt::TZtDescriptorClass DescriptorClass() {                                       \
    static const ::zt::TZtDescriptorClassInfo info{                                          \
        StaticClass(), [](::zt::IZtApplicationContext* c) -> ::zt::TZtCustomDescriptor* {    \
          return ::rtl::NewObject<Name>(c);                                                  \
        }};                                                                                  \
    return &info;                                                                            \
  }

namespace zt {

RTL_DECLARE_EXCEPTION(EDescriptor, Exception)
RTL_DECLARE_EXCEPTION(EDescriptorParamIsNil, EDescriptor)
RTL_DECLARE_EXCEPTION(EDescriptorUnsuportedDataType, EDescriptor)
RTL_DECLARE_EXCEPTION(EDescriptorUnsupportedObjectDataType, EDescriptor)
RTL_DECLARE_EXCEPTION(EDescriptorObjectDataTypeIsNil, EDescriptor)

inline constexpr char16_t SZtTypeOpenInBeginUpdate[] = u"TypeOpenInBeginUpdate";
inline constexpr char16_t SZtTypeOpenInEndUpdate[] = u"TypeOpenInEndUpdate";
inline constexpr char16_t SZtCannotOpenDescriptorKey[] = u"Nie je možné otvoriť kľúč %s.\r\n%s";
inline constexpr char16_t SZtDescriptorNoNonNativeWrite[] =
    u"Descriptor %s nepodporuje zápis v režime cudzojazyčného klienta";
inline constexpr char16_t SZtDescriptorNonNativeNeedsRoot[] =
    u"Deskriptor, ktorý podporuje cudzojazyčné verzie, musí mať nastavený ROOT ako DefaultRootKey";
inline constexpr char16_t SZtCrateIsNil[] = u"Prepravka je nil!";
inline constexpr char16_t SZtObjectPropertyIsNil[] = u"Objektová vlastnosť %s je nil!";
inline constexpr char16_t SZtObjectPropertyUnsupported[] = u"Typ %0:s objektové vlastnosti %1:s nie je podporovaný!";
inline constexpr char16_t SZtPropertyUnsupported[] = u"Properta %s je nepodporovaného typu!";

class TZtCustomDescriptor : public TZtPersistent {
  ZT_DESCRIPTOR_CLASS(TZtCustomDescriptor, TZtPersistent)

  // An absent context is an assertion failure.
  explicit TZtCustomDescriptor(IZtApplicationContext* appContext);
  ~TZtCustomDescriptor() override;

  // The repository (made when missing and held once), its root set to the
  // descriptor's root on every call.
  virtual TZtRepository* GetRepository();
  // Opens in a mode; the result is IsOpen after the refresh that a
  // read-only open runs.
  virtual bool SetTypeOpen(TZtTypeOpen typeOpen);
  virtual bool UseLocalStorage() { return true; }
  virtual void BeginUpdate();
  virtual void EndUpdate();
  virtual bool BeginRepository();
  virtual void EndRepository();
  virtual void DoRefresh() {}
  // Writes the parameters (when there are any) in one WriteValuesEx.
  virtual void Flush();
  virtual bool OpenParams(TZtTypeOpen typeOpen, TZtRootKey defaultRoot, const String& defaultKey);
  virtual bool SupportsNonNativeClient() { return false; }
  virtual void Close();

  // On a non-native client, a descriptor that supports them reads the
  // language version of its key when one exists; then DoRefresh.
  void Refresh();
  // One parameter per published property of the descriptor's class.
  void ExportProperties(TZtParameters* crate);

  bool IsOpen() const { return fIsOpen; }
  TZtRepository* Repository() { return GetRepository(); }
  TZtTypeOpen TypeOpen() const { return fTypeOpen; }
  TZtRootKey DefaultRoot() const { return fDefaultRoot; }
  const String& DefaultKey() const { return fDefaultKey; }
  // The parameters the base Flush writes.
  TZtParameters* Params() const { return fParams.get(); }
  IPtr<IZtApplicationContext> AppContext() const { return fAppContext; }

 protected:
  std::unique_ptr<TZtRepository> fRepository;
  Integer fUpdateCount = 0;
  Integer fRepositoryCount = 0;
  TZtRootKey fDefaultRoot = ROOT;
  String fDefaultKey;
  std::unique_ptr<TZtParameters> fParams;
  TZtTypeOpen fTypeOpen = toReadOnly;
  bool fIsOpen = false;
  IPtr<IZtApplicationContext> fAppContext;
};

// Holds the descriptor's repository for a scope.
class TZtRepositoryBracket {
 public:
  explicit TZtRepositoryBracket(TZtCustomDescriptor* descriptor) : fDescriptor(descriptor) {
    fDescriptor->BeginRepository();
  }
  ~TZtRepositoryBracket() { fDescriptor->EndRepository(); }
  TZtRepositoryBracket(const TZtRepositoryBracket&) = delete;
  TZtRepositoryBracket& operator=(const TZtRepositoryBracket&) = delete;

 private:
  TZtCustomDescriptor* fDescriptor;
};

class TZtVersionStreamedDescriptor : public TZtCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtVersionStreamedDescriptor, TZtCustomDescriptor)

  explicit TZtVersionStreamedDescriptor(IZtApplicationContext* appContext) : TZtCustomDescriptor(appContext) {}

  // The parent's data, then the data version.
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  // Reads "Data" of the key: loads the descriptor from a stored stream,
  // resets it (ClearData) for a value that is no array, closes it when the
  // key is missing.
  void DoRefresh() override;
  // Writes "Data"; closes the descriptor when that fails.
  void Flush() override;

  virtual Integer GetVersion() { return 1; }
  virtual TZtRootKey GetDefaultRootKey() { return ROOT; }
  virtual String GetDescriptorKey() { return String(); }
  virtual void ClearData() {}

  // Opens the descriptor of identifier `id` (its key DescriptorKey\id); the
  // identifier is emptied again when that fails.
  bool Open(const String& id, TZtTypeOpen typeOpen);
  bool Delete(const String& id);

  Integer ReadVersion() const { return fReadVersion; }
  Integer Version() { return GetVersion(); }
  String DescriptorKey() { return GetDescriptorKey(); }
  const String& ID() const { return fID; }
  void SetID(String value) { fID = std::move(value); }

 protected:
  Integer fReadVersion = 0;
  String fID;
};

// The unit's start-up: the published properties of the base classes.
void InitializeDescriptors();

}  // namespace zt
