// The common data set.
#include "base/lib/cmpl/uDbUtil.h"

#include <atomic>
#include <mutex>

#include "base/lib/Core/uBusinessObjectLoadCache.h"
#include "base/lib/cmpl/uHelperTField.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/uError.h"

namespace zt {

namespace {
std::mutex gDataSetExceptionHandlerLock;
// The function-local static is built on first call, so a registration made during static
// initialisation of another source still finds a constructed handler.
std::function<void(TObject*)>& DataSetExceptionHandler() {
  static std::function<void(TObject*)> handler;
  return handler;
}
}  // namespace

void ZtSetDataSetExceptionHandler(std::function<void(TObject* sender)> handler) {
  std::lock_guard<std::mutex> lock(gDataSetExceptionHandlerLock);
  DataSetExceptionHandler() = std::move(handler);
}

void ZtHandleDataSetException(TObject* sender) {
  std::function<void(TObject*)> handler;
  {
    std::lock_guard<std::mutex> lock(gDataSetExceptionHandlerLock);
    // The handler is copied under the lock and called after its release, so it may register
    // another handler without deadlocking on this mutex.
    handler = DataSetExceptionHandler();
  }
  // A bare throw needs an exception in flight; outside a catch block it ends the program through
  // std::terminate.
  if (!handler) throw;
  handler(sender);
}

namespace {
std::atomic<bool> gHighlightErrorControls{false};
std::function<void()>& HighlightActiveControlHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

bool ZtHighlightErrorControls() { return gHighlightErrorControls.load(); }
void ZtSetHighlightErrorControls(bool value) { gHighlightErrorControls = value; }

void ZtSetHighlightActiveControlHook(std::function<void()> hook) {
  // Shares the mutex of the exception handler, hence the hook too is called only after the lock is
  // released.
  std::lock_guard<std::mutex> lock(gDataSetExceptionHandlerLock);
  HighlightActiveControlHook() = std::move(hook);
}

void ZtHighlightActiveControl() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(gDataSetExceptionHandlerLock);
    hook = HighlightActiveControlHook();
  }
  if (hook) hook();
}

TZtCommonDataSet::TZtCommonDataSet(vcl::TComponent* owner) : vcl::TDataSet(owner) {}

// Virtual calls made while closing here resolve to this class's versions, as the descendants'
// parts are already destroyed.
TZtCommonDataSet::~TZtCommonDataSet() { CloseOnDestroy(); }

IPtr<IZtBusinessObjectLoadCache> TZtCommonDataSet::ExternalLoadCache() {
  if (!fExternalLoadCache) {
    // The member is assigned before the notification, so an override of ExternalLoadCacheCreated
    // can call ExternalLoadCache without recursing.
    fExternalLoadCache = TZtBusinessObjectLoadCache::New();
    ExternalLoadCacheCreated();
  }
  return fExternalLoadCache;
}

void TZtCommonDataSet::InternalClose() {
  // Empties the cache but keeps the object, so references handed out earlier still point to the
  // cache in use after reopening.
  if (fLoadCache && fExternalLoadCache) fExternalLoadCache->ClearLoadedBusinessObjects();
}

void TZtCommonDataSet::Resync(vcl::TResyncMode mode) {
  if (State() == vcl::dsEdit || State() == vcl::dsInsert) return;
  try {
    vcl::TDataSet::Resync(mode);
  } catch (const vcl::EDatabaseError&) {
    // With no conversion text recorded, the platform's own error goes on unchanged.
    if (ZRLString::IsBlank(fFieldValueFromBusinessObjectToDatasetLastErrorText)) throw;
    throw ZtError(0, fFieldValueFromBusinessObjectToDatasetLastErrorText, esInformational);
  }
}

TFieldToEvaluatorData TZtCommonDataSet::GetFieldToEvaluatorData(StringView fieldName) {
  return TFieldToEvaluatorData::Create(FindField(fieldName));
}

String TZtCommonDataSet::GetFieldText(StringView fieldName) {
  const vcl::TField* field = FindField(fieldName);
  return field ? ProtectedDisplayText(*field) : String();
}

void TZtCommonDataSet::Hold() {
  // The new holder is complete before it replaces the old one, so a repeated Hold leaves no moment
  // without a holder.
  auto holder = std::make_unique<TZtInterfaceHolder>(static_cast<IZtHeldObject*>(this));
  fHolder = std::move(holder);
}

void TZtCommonDataSet::Unhold() { fHolder.reset(); }

}  // namespace zt
