// Site requests: questions put to a site (a host screen) that the site
// answers later, and the messenger that delivers the answered ones.
//
// A request starts waiting; the site answers it (only a waiting request
// becomes answered) or someone cancels it (from any state); it never
// waits again. A validate request carries its own parameter list (in and
// out) and a result.
//
// The messenger keeps, per site (by its packed id), a queue of requests
// with the message number and the object that waits for each. `Proceed`
// delivers the site's queue in arrival order through the object's message
// dispatch (vcl::Dispatch: its handler for the number, else its default
// handler), with the request in WParam and Result 0: an item whose handler
// left Result at 0 is done and dropped; a non-zero Result keeps it queued.
// A silent abort of one handler does not stop the others and is raised
// once at the end; any other exception leaves at once with the failing
// item still queued. Items added to the queue by a handler during the walk
// are delivered in the same walk. A receiver that is freed while its
// requests wait is forgotten with them (components through their free
// notification, other objects by `Forget`), so nothing is delivered to a
// freed object. The GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/classes/ClassesMessages.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

class TZtParameters;

enum TZtSiteRequestStatus : Byte { srsWaiting, srsAnswered, srsCanceled };

struct IZtSiteRequest : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6845BE60-FE47-11D2-A0FC-006008ABDC8E}");
  virtual TZtSiteRequestStatus GetStatus() = 0;
  virtual void Answer() = 0;
  virtual void Cancel() = 0;
};

struct IZtValidateRequest : virtual IZtSiteRequest {
  static constexpr TGUID IID = TGUID::Parse("{03B9FFC0-FE91-11D2-B36B-CEBBA0936994}");
  // The request's own list (owned by the request).
  virtual TZtParameters* GetParams() = 0;
  // The own list becomes a copy of `params`.
  virtual void SetParams(TZtParameters* params) = 0;
  virtual bool GetResult() = 0;
  virtual void SetResult(bool value) = 0;
};

class TZtCustomSiteRequest : public TZtInterfacedObject, public virtual IZtSiteRequest {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtSiteRequest)
  TZtSiteRequestStatus GetStatus() override { return fStatus; }
  void Answer() override {
    if (fStatus == srsWaiting) fStatus = srsAnswered;
  }
  void Cancel() override { fStatus = srsCanceled; }

 protected:
  TZtSiteRequestStatus fStatus = srsWaiting;
};

class TZtValidateRequest : public TZtCustomSiteRequest, public virtual IZtValidateRequest {
 public:
  ZT_INTERFACE_TABLE(TZtCustomSiteRequest, IZtValidateRequest)
  TZtValidateRequest();
  ~TZtValidateRequest() override;
  TZtSiteRequestStatus GetStatus() override { return TZtCustomSiteRequest::GetStatus(); }
  void Answer() override { TZtCustomSiteRequest::Answer(); }
  void Cancel() override { TZtCustomSiteRequest::Cancel(); }
  TZtParameters* GetParams() override { return fParams.get(); }
  void SetParams(TZtParameters* params) override;
  bool GetResult() override { return fResult; }
  void SetResult(bool value) override { fResult = value; }

 private:
  std::unique_ptr<TZtParameters> fParams;
  bool fResult = false;
};

// The message an object waiting for a request receives, read through the
// message it came in: its number, the request (WParam), an unused word
// (LParam) and the result (0 before dispatch; a handler that leaves it at
// 0 is done with the request).
class TZtSiteRequestMessage {
 public:
  explicit TZtSiteRequestMessage(vcl::TMessage& message) : fMessage(message) {}
  Cardinal Msg() const { return fMessage.Msg; }
  IZtSiteRequest* Request() const { return reinterpret_cast<IZtSiteRequest*>(fMessage.WParam); }
  NativeInt Unused() const { return fMessage.LParam; }
  NativeInt Result() const { return fMessage.Result; }
  void SetResult(NativeInt value) { fMessage.Result = value; }

 private:
  vcl::TMessage& fMessage;
};

// One queued request and the object that waits for its answer (not owned).
class TZtSiteRequestItem : public TObject {
 public:
  TZtSiteRequestItem(IZtSiteRequest* request, Cardinal msg, TObject* receiver)
      : fRequest(request), fMsg(msg), fObject(receiver) {}
  // Dispatches the message (see the top); `dispatched` tells whether the
  // handler left Result at 0.
  void DispatchMessage(bool& dispatched);
  IZtSiteRequest* Request() const { return fRequest.get(); }
  // Nil once the receiver was forgotten.
  TObject* Receiver() const { return fObject; }
  void ForgetReceiver() { fObject = nullptr; }

 private:
  IPtr<IZtSiteRequest> fRequest;
  Cardinal fMsg;
  TObject* fObject;
};

class TZtSiteRequestMessenger : public TObject {
 public:
  TZtSiteRequestMessenger() = default;
  ~TZtSiteRequestMessenger() override;
  void Add(IZtSiteRequest* request, const TGUID& siteID, Cardinal msg, TObject* receiver);
  void Proceed(const TGUID& siteID);
  // Drops the site's queue without telling the requests anything.
  void Cancel(const TGUID& siteID);
  // The requests queued for the site (0 without a queue).
  Integer QueuedCount(const TGUID& siteID) const;
  bool HasQueue(const TGUID& siteID) const;
  // Drops every request that waits for `receiver` (about to be freed).
  void Forget(TObject* receiver);

 private:
  using TQueue = std::vector<std::unique_ptr<TZtSiteRequestItem>>;
  // Hears of the receivers that are components being freed.
  class TReceiverWatch : public vcl::TComponent {
   public:
    explicit TReceiverWatch(TZtSiteRequestMessenger* messenger) : fMessenger(messenger) {}

   protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

   private:
    TZtSiteRequestMessenger* fMessenger;
  };
  void Purge();
  std::map<String, std::unique_ptr<TQueue>> fSites;
  std::unique_ptr<TReceiverWatch> fWatch;
  // Walks under way: forgotten items are dropped by the walk then.
  Integer fWalking = 0;
};

// The process-wide messenger (made by the unit's start-up).
TZtSiteRequestMessenger* SiteRequestMessenger();
void InitializeZtSiteRequests();
void FinalizeZtSiteRequests();

}  // namespace zt
