// The application context: registration, lookup with initialisation on
// first use, the parent chain, disposal, and the top context.
#include "zt/zrl/uAppContext.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlConvert.h"

namespace zt {

namespace {

[[noreturn]] void RaiseContextError(const char16_t* text, const TGUID& iid) {
  throw EApplicationContext(Format(text, {iid.ToString()}));
}

std::mutex gTopMutex;
IPtr<IZtApplicationContext> gTopContext;

}  // namespace

// ---------------------------------------------------------------------------
TZtApplicationContext::TZtApplicationContext(IZtApplicationContext* parent)
    : fIIDs(CFxDictionaryFactory<TGUID, Integer>::New()), fParent(parent) {
  if (parent) fParentInternals = IntfCast<IZtApplicationContextInternals>(parent);
}

TZtApplicationContext::~TZtApplicationContext() {
  try {
    Dispose();
  } catch (...) {
  }
}

HResult TZtApplicationContext::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (QueryInterfaceTable<IZtStyle, IZtDisposable, IZtApplicationContextInternals,
                          IZtApplicationContext>(this, iid, obj))
    return S_OK;
  if (TInterfacedObject::QueryInterface(iid, obj) == S_OK) return S_OK;
  *obj = nullptr;
  try {
    IPtr<IInterface> service;
    if (QueryExtension(iid, service) != S_OK) return E_NOINTERFACE;
    return service->QueryInterface(iid, obj);
  } catch (...) {
    // A plain interface query cannot raise: a service whose initialisation
    // fails is simply not offered through it.
    return E_NOINTERFACE;
  }
}

IPtr<IInterface> TZtApplicationContext::LocalService(const TGUID& iid, bool& registered) {
  std::lock_guard lk(fLock);
  Integer slot;
  registered = fIIDs && fIIDs->TryGetValue(iid, slot);
  if (!registered) return nullptr;
  IPtr<IInterface> service = fExtensions[size_t(slot)];
  if (!service) return nullptr;
  auto internals = IntfCast<IZtApplicationContextExtensionInternals>(service);
  if (!internals->GetInitialized()) {
    // Init runs under this context's lock; meeting the same service again on
    // this thread means its dependencies lead back to it.
    const void* key = internals.get();
    if (std::find(fInitializing.begin(), fInitializing.end(), key) != fInitializing.end())
      RaiseContextError(SZtDependenceCycle, iid);
    fInitializing.push_back(key);
    bool first = false;
    try {
      first = internals->Init(this);
    } catch (...) {
      fInitializing.erase(std::find(fInitializing.begin(), fInitializing.end(), key));
      throw;
    }
    fInitializing.erase(std::find(fInitializing.begin(), fInitializing.end(), key));
    if (first) fInitOrder.push_back(internals);
  }
  return service;
}

HResult TZtApplicationContext::QueryExtension(const TGUID& iid, IPtr<IInterface>& obj) {
  obj = nullptr;
  bool registered = false;
  IPtr<IInterface> service = LocalService(iid, registered);
  if (registered) {
    // The parent is not asked, even when the service does not answer `iid`.
    if (!service || !Supports(service.get(), iid)) return E_NOINTERFACE;
    obj = std::move(service);
    return S_OK;
  }
  IPtr<IZtApplicationContext> parent;
  {
    std::lock_guard lk(fLock);
    parent = fParent;
  }
  return parent ? parent->QueryExtension(iid, obj) : E_NOINTERFACE;
}

bool TZtApplicationContext::SupportsExtension(const TGUID& iid, IPtr<IInterface>& obj) {
  return QueryExtension(iid, obj) == S_OK;
}

void TZtApplicationContext::GetExtension(const TGUID& iid, IPtr<IInterface>& obj) {
  if (QueryExtension(iid, obj) != S_OK) RaiseContextError(SZtExtensionNotRegistered, iid);
}

void TZtApplicationContext::CheckNotDisposed() const {
  if (fDisposed) throw EApplicationContext(String(SZtContextDisposed));
}

void TZtApplicationContext::CheckNotInContext(const TGUID& iid) {
  IPtr<IZtApplicationContextInternals> parent;
  {
    std::lock_guard lk(fLock);
    parent = fParentInternals;
  }
  if (parent) parent->CheckNotInContext(iid);
  std::lock_guard lk(fLock);
  if (fIIDs && fIIDs->ContainsKey(iid)) RaiseContextError(SZtExtensionInParentContext, iid);
}

void TZtApplicationContext::RegisterExtension(const TGUID& iid, IInterface* extension) {
  CheckNotDisposed();
  if (fParentInternals) fParentInternals->CheckNotInContext(iid);
  std::lock_guard lk(fLock);
  fExtensions.emplace_back(extension);
  const Integer slot = Integer(fExtensions.size() - 1);
  if (fIIDs->ContainsKey(iid)) {
    fExtensions.pop_back();
    RaiseContextError(SZtExtensionAlreadyRegistered, iid);
  }
  try {
    fIIDs->Add(iid, slot);
  } catch (...) {
    fExtensions.pop_back();
    throw;
  }
}

void TZtApplicationContext::UnregisterExtension(const TGUID& iid, bool dispose) {
  CheckNotDisposed();
  IPtr<IInterface> service;
  {
    std::lock_guard lk(fLock);
    Integer slot;
    if (fIIDs->TryGetValue(iid, slot)) {
      fIIDs->Remove(iid);
      service = std::move(fExtensions[size_t(slot)]);
      fExtensions[size_t(slot)] = nullptr;
      IPtr<IZtApplicationContextExtensionInternals> internals;
      if (Supports(service, internals)) {
        auto it = std::find(fInitOrder.begin(), fInitOrder.end(), internals);
        if (it != fInitOrder.end()) fInitOrder.erase(it);
      }
    }
  }
  IPtr<IZtDisposable> disposable;
  if (dispose && Supports(service, disposable)) disposable->Dispose();
}

IPtr<IZtApplicationContext> TZtApplicationContext::NewChildContext() {
  return ZtNewApplicationContext(this);
}

void TZtApplicationContext::Dispose() {
  fDisposed = true;
  // Taken out under the lock, disposed without it: a service's disposal may
  // wait for threads of its own (the thread pool waits for its workers) that
  // look services up in this context meanwhile; they find none, and nobody
  // waits for this context's lock.
  std::vector<IPtr<IZtApplicationContextExtensionInternals>> initialised;
  std::vector<IPtr<IInterface>> services;
  IPtr<IZtApplicationContext> parent;
  IPtr<IZtApplicationContextInternals> parentInternals;
  {
    std::lock_guard lk(fLock);
    initialised.swap(fInitOrder);
    if (fIIDs) fIIDs->Clear();
    services.swap(fExtensions);
    parent = std::move(fParent);
    parentInternals = std::move(fParentInternals);
    fParent = nullptr;
    fParentInternals = nullptr;
  }
  auto disposeQuietly = [](IInterface* service) {
    IPtr<IZtDisposable> d;
    if (!Supports(service, d)) return;
    try {
      d->Dispose();
    } catch (...) {
    }
  };
  for (auto it = initialised.rbegin(); it != initialised.rend(); ++it) disposeQuietly(it->get());
  for (auto it = services.rbegin(); it != services.rend(); ++it)
    if (*it) disposeQuietly(it->get());
  // Released only now: a service may still refer back.
  initialised.clear();
  services.clear();
}

// ---------------------------------------------------------------------------
bool TZtApplicationContextExtension::Init(IZtApplicationContext* context) {
  if (fIntialized) return false;
  fAppContext = context;
  CheckDependencies();
  DoInitialize();
  fIntialized = true;
  return true;
}

void TZtApplicationContextExtension::CheckDependencies() {
  TStringList list;
  GetDependencies(list);
  for (Integer i = 0; i < list.Count(); ++i) {
    const String text = list.Get(i);
    TGUID guid;
    if (!StringToGUID(text, guid)) throw EConvertError(Format(SInvalidGUID, {text}));
    IPtr<IInterface> service;
    if (!fAppContext || !fAppContext->SupportsExtension(guid, service))
      throw EApplicationContextDependenceNotFound(Format(SZtDependenceNotFound, {guid.ToString()}));
  }
}

void TZtApplicationContextExtension::Dispose() {
  DoFinalize();
  fAppContext = nullptr;
}

// ---------------------------------------------------------------------------
IPtr<IZtApplicationContext> ZtNewApplicationContext(IZtApplicationContext* parent) {
  return NewObject<TZtApplicationContext>(parent);
}

IPtr<IZtApplicationContext> ZtTopContext() {
  std::lock_guard lk(gTopMutex);
  return gTopContext;
}

void ZtSetUpTopContext() {
  auto context = ZtNewApplicationContext(nullptr);
  std::lock_guard lk(gTopMutex);
  gTopContext = std::move(context);
}

void ZtTearDownTopContext() {
  IPtr<IZtApplicationContext> context;
  {
    std::lock_guard lk(gTopMutex);
    context = std::move(gTopContext);
    gTopContext = nullptr;
  }
  IPtr<IZtDisposable> disposable;
  if (Supports(context, disposable)) disposable->Dispose();
}

}  // namespace zt
