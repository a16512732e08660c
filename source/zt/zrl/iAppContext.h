// The application context: the framework's service registry.
//
// A service (an "extension") is registered in a context under the GUID of
// the interface it is used through; asking a context for that interface
// initialises the service on first use, after the services it depends on.
// A lookup that fails in a context continues in its parent. One top context
// lives from the first unit initialisation to the last finalisation.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlStringList.h"

namespace zt {

// The lookups give the service object that answers `iid` (held through its
// IInterface); `ContextQuery<I>` / `ContextGet<I>` give it typed.
struct IZtApplicationContext : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E395D0C7-0C42-4C84-8FF1-515E2DA16686}");
  // Raises EApplicationContext "Doplnok %s nie je zaregistrovaný." when
  // nobody in the chain offers `iid`.
  virtual void GetExtension(const TGUID& iid, IPtr<IInterface>& obj) = 0;
  virtual bool SupportsExtension(const TGUID& iid, IPtr<IInterface>& obj) = 0;
  // S_OK or E_NOINTERFACE; raises only what a service's initialisation raises.
  virtual HResult QueryExtension(const TGUID& iid, IPtr<IInterface>& obj) = 0;
};

struct IZtApplicationContextInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{61953AAC-207F-4A23-9FA8-0BEA9EE7AD8D}");
  virtual void RegisterExtension(const TGUID& iid, IInterface* extension) = 0;
  virtual void UnregisterExtension(const TGUID& iid, bool dispose) = 0;
  virtual IPtr<IZtApplicationContext> NewChildContext() = 0;
  virtual void CheckNotInContext(const TGUID& iid) = 0;
};

// The parent of every service interface: a service interface's own methods
// follow these two.
struct IZtApplicationContextExtension : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{9C4907C3-F0E0-4544-A32D-3C75F63292E7}");
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

struct IZtApplicationContextExtensionInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B9ABED0A-3BE6-4F5B-A26F-A8076FBDC3C7}");
  virtual bool GetInitialized() = 0;
  virtual bool Init(IZtApplicationContext* context) = 0;
};

struct IZtDisposable : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{00DF0C74-5CEF-47C5-900F-D1905C1A6FC9}");
  virtual void Dispose() = 0;
};

struct IZtAppContext : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BA350903-83CA-4CF9-96CB-A30AA5C5E366}");
  virtual IPtr<IZtApplicationContext> GetAppContext() = 0;
};

struct IZtAppContext2 : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B833DFC4-E513-4B06-B376-61115FD84BB7}");
  virtual void ConnectToAppContext(IZtApplicationContext* context) = 0;
};

// A marker interface answered by every context.
struct IZtStyle : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7C1A79F7-6B00-4C35-A466-3B10B63C1D90}");
};

RTL_DECLARE_EXCEPTION(EApplicationContext, Exception)
RTL_DECLARE_EXCEPTION(EApplicationContextDependenceNotFound, EApplicationContext)

inline constexpr char16_t SZtExtensionNotRegistered[] = u"Doplnok %s nie je zaregistrovaný.";
inline constexpr char16_t SZtExtensionAlreadyRegistered[] = u"Doplnok %s je už zaregistrovaný.";
inline constexpr char16_t SZtExtensionInParentContext[] = u"Doplnok %s obsahuje rodičovský kontext.";
inline constexpr char16_t SZtContextDisposed[] =
    u"Operácia nie je vykonateľná, pretože inštancia už uvoľnila svoje zdroje!";
inline constexpr char16_t SZtDependenceNotFound[] = u"Inicializácia vyžaduje doplnok %s.";
inline constexpr char16_t SZtDependenceCycle[] =
    u"Doplnok %s je počas svojej inicializácie závislý sám na sebe.";

// Typed lookups: the service as interface I, or null / EApplicationContext.
template <class I>
IPtr<I> ContextQuery(IZtApplicationContext* context) {
  IPtr<IInterface> service;
  IPtr<I> out;
  if (context && context->QueryExtension(I::IID, service) == S_OK) Supports(service, out);
  return out;
}
template <class I>
IPtr<I> ContextGet(IZtApplicationContext* context) {
  IPtr<IInterface> service;
  context->GetExtension(I::IID, service);
  return IntfCast<I>(service);
}

// The process-wide top context (null before its set-up and after its
// tear-down).
IPtr<IZtApplicationContext> ZtTopContext();
void ZtSetUpTopContext();
void ZtTearDownTopContext();
// A new context whose parent is `parent` (or none).
IPtr<IZtApplicationContext> ZtNewApplicationContext(IZtApplicationContext* parent);

}  // namespace zt
