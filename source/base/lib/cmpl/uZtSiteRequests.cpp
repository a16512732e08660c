#include "base/lib/cmpl/uZtSiteRequests.h"

#include <algorithm>

#include "base/lib/Core/uParams.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {
TZtSiteRequestMessenger* gSiteRequestMessenger = nullptr;
}

TZtValidateRequest::TZtValidateRequest() : fParams(std::make_unique<TZtParameters>()) {}

TZtValidateRequest::~TZtValidateRequest() = default;

void TZtValidateRequest::SetParams(TZtParameters* params) { fParams->Assign(params); }

void TZtSiteRequestItem::DispatchMessage(bool& dispatched) {
  vcl::TMessage message;
  message.Msg = fMsg;
  message.WParam = reinterpret_cast<NativeUInt>(fRequest.get());
  TZtSiteRequestMessage request(message);
  request.SetResult(0);
  dispatched = false;
  vcl::Dispatch(fObject, message);
  dispatched = request.Result() == 0;
}

TZtSiteRequestMessenger::~TZtSiteRequestMessenger() {
  fWatch.reset();
  while (!fSites.empty()) {
    auto last = std::prev(fSites.end());
    TQueue& queue = *last->second;
    while (!queue.empty()) queue.pop_back();
    fSites.erase(last);
  }
}

void TZtSiteRequestMessenger::Add(IZtSiteRequest* request, const TGUID& siteID, Cardinal msg, TObject* receiver) {
  auto& queue = fSites[ZRLGuid::Pack(siteID)];
  if (!queue) queue = std::make_unique<TQueue>();
  queue->push_back(std::make_unique<TZtSiteRequestItem>(request, msg, receiver));
  if (auto* component = dynamic_cast<vcl::TComponent*>(receiver)) {
    if (!fWatch) fWatch = std::make_unique<TReceiverWatch>(this);
    component->FreeNotification(fWatch.get());
  }
}

void TZtSiteRequestMessenger::TReceiverWatch::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  vcl::TComponent::Notification(component, operation);
  if (operation == vcl::opRemove) fMessenger->Forget(component);
}

void TZtSiteRequestMessenger::Forget(TObject* receiver) {
  if (!receiver) return;
  for (auto& site : fSites)
    for (auto& item : *site.second)
      if (item->Receiver() == receiver) item->ForgetReceiver();
  if (fWalking == 0) Purge();
}

void TZtSiteRequestMessenger::Purge() {
  for (auto it = fSites.begin(); it != fSites.end();) {
    TQueue& queue = *it->second;
    std::erase_if(queue, [](const std::unique_ptr<TZtSiteRequestItem>& item) { return !item->Receiver(); });
    if (queue.empty())
      it = fSites.erase(it);
    else
      ++it;
  }
}

void TZtSiteRequestMessenger::Proceed(const TGUID& siteID) {
  const String key = ZRLGuid::Pack(siteID);
  auto found = fSites.find(key);
  if (found == fSites.end()) return;
  TQueue* queue = found->second.get();
  bool aborted = false;
  size_t index = 0;
  // Items whose receivers went while the queue was walked are purged once
  // the outermost walk ends, however it ends.
  struct TWalk {
    TZtSiteRequestMessenger* Messenger;
    explicit TWalk(TZtSiteRequestMessenger* m) : Messenger(m) { ++Messenger->fWalking; }
    ~TWalk() {
      if (--Messenger->fWalking == 0) Messenger->Purge();
    }
  };
  {
    TWalk walk(this);
    while (index < queue->size()) {
      bool dispatched = true;  // an item whose receiver was freed is dropped
      if ((*queue)[index]->Receiver()) {
        try {
          (*queue)[index]->DispatchMessage(dispatched);
        } catch (const EAbort&) {
          aborted = true;
        }
      }
      // A handler may have dropped the queue (Cancel) meanwhile.
      found = fSites.find(key);
      if (found == fSites.end() || found->second.get() != queue) return;
      if (dispatched) queue->erase(queue->begin() + std::ptrdiff_t(index));
      else ++index;
    }
    if (queue->empty()) fSites.erase(key);
  }
  if (aborted) Abort();
}

void TZtSiteRequestMessenger::Cancel(const TGUID& siteID) {
  auto found = fSites.find(ZRLGuid::Pack(siteID));
  if (found == fSites.end()) return;
  TQueue& queue = *found->second;
  while (!queue.empty()) queue.pop_back();
  fSites.erase(found);
}

Integer TZtSiteRequestMessenger::QueuedCount(const TGUID& siteID) const {
  const auto found = fSites.find(ZRLGuid::Pack(siteID));
  return found == fSites.end() ? 0 : Integer(found->second->size());
}

bool TZtSiteRequestMessenger::HasQueue(const TGUID& siteID) const { return fSites.count(ZRLGuid::Pack(siteID)) != 0; }

TZtSiteRequestMessenger* SiteRequestMessenger() { return gSiteRequestMessenger; }

void InitializeZtSiteRequests() {
  if (!gSiteRequestMessenger) gSiteRequestMessenger = new TZtSiteRequestMessenger();
}

void FinalizeZtSiteRequests() {
  delete gSiteRequestMessenger;
  gSiteRequestMessenger = nullptr;
}

}  // namespace zt
