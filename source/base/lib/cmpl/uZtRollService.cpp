/*
 * Opens a roll's site for the user and brings the answer back in the caller's parameters. Callers
 * go through ZtOpenRoll or ZtOpenClassRoll, which get the service from a small container that
 * InitializeZtRollService must have filled first. Execute reuses or creates the site, attaches a
 * request to it and then either docks the site with the host and returns at once, or shows it in
 * modal forms, round after round, until the request is no longer waiting.
 */
#include "base/lib/cmpl/uZtRollService.h"

#include <algorithm>

#include <cstring>

#include "base/lib/Core/iZtSite.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtRollForms.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

// Held through a plain pointer, so the container is released only by FinalizeZtRollService and not
// by a static destructor at program exit.
IPtr<IZtSimpleIOC>* gRollServiceIOC = nullptr;

// One section of the roll log, left on every way out.
class TRollLogSection {
 public:
  explicit TRollLogSection(String title) : fTitle(std::move(title)) {
    if (LogRollOperation) LogRollOperation->EnterSectionEvent(fTitle);
  }
  ~TRollLogSection() {
    if (LogRollOperation) LogRollOperation->LeaveSectionEvent(fTitle);
  }
  TRollLogSection(const TRollLogSection&) = delete;
  TRollLogSection& operator=(const TRollLogSection&) = delete;

 private:
  String fTitle;
};

bool RollLogActive() { return LogRollOperation && LogRollOperation->Active(); }

void RollLogParams(StringView when, TZtParameters* params) {
  // The activity test comes first so that the parameter text is not built for an inactive log.
  if (RollLogActive()) LogRollOperation->SeriousTextEvent(String(when) + u"\r\n\r\n" + params->ShowValues());
}

const char16_t* RollRequestStatusName(TZtSiteRequestStatus status) {
  switch (status) {
    case srsWaiting: return u"srsWaiting";
    case srsAnswered: return u"srsAnswered";
    case srsCanceled: return u"srsCanceled";
  }
  return u"";
}

// The host's service of the context (nil when the context has no look-up
// or the host no such service).
template <class I>
IPtr<I> RollHostService(IZtContext* context, const TGUID& serviceID) {
  IPtr<IZtContextServices> services;
  if (!context || !Supports(context, services)) return nullptr;
  IPtr<I> service;
  // A service that is found but does not support the wanted interface also gives null.
  if (IPtr<IInterface> found = services->GetService(serviceID)) Supports(found.get(), service);
  return service;
}

// "_Rect": 16 bytes, left, top, right, bottom; empty when missing.
TRect RollCallerRect(TZtParameters* params) {
  TRect rect;
  if (TZtParameter* p = params->ParamByName(ZtRollParamRect)) {
    const TBytes bytes = p->GetAsBytes();
    // Four 32-bit integers make the 16 bytes; data of another length is ignored and leaves the
    // default rectangle. The copy avoids reading integers from a possibly unaligned buffer.
    if (bytes.size() == 16) {
      std::int32_t v[4];
      std::memcpy(v, bytes.data(), 16);
      rect = TRect(v[0], v[1], v[2], v[3]);
    }
  }
  return rect;
}

void SetRollBool(TZtParameters* params, StringView name, bool value) {
  params->GetOrCreateParam(dtBoolean, name)->SetAsBoolean(value);
}

}  // namespace

IPtr<IZtSimpleIOC> ZtRollServiceIOC() { return gRollServiceIOC ? *gRollServiceIOC : nullptr; }

bool ZtOpenRoll(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
                const String& siteCommand) {
  IPtr<IZtSimpleIOC> ioc = ZtRollServiceIOC();
  // The container is null before InitializeZtRollService and again after FinalizeZtRollService.
  ZT_ASSERT_MSG(ioc, u"uZtRollService");
  IPtr<IZtShowRoll> service = ioc->NewAs<IZtShowRoll>(ZtShowRollServiceName);
  return service->Execute(context, parentForm, roll, params, siteCommand);
}

bool ZtOpenClassRoll(IZtContext* context, vcl::TCustomForm* parentForm, const TGUID& classID, TZtParameters* params,
                     Integer mask, const String& siteCommand) {
  IPtr<IZtRoll> roll = IntfCast<IZtRollProvider>(IPtr<IInterface>(context))->GetRoll(classID, mask);
  return ZtOpenRoll(context, parentForm, roll.get(), params, siteCommand);
}

// --- the service ---------------------------------------------------------------------------

Integer TZtShowRoll::ShowForm(vcl::TCustomForm* form, vcl::TCustomForm* parentForm) {
  // Execute ignores the modal result and takes the outcome from the request instead.
  return ZtRunModalForm(form, parentForm);
}

bool TZtShowRoll::Execute(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
                          const String& siteCommand) {
  TRollLogSection section(u"ZtShowRoll");
  ZT_ASSERT(roll != nullptr && params != nullptr);
  String command = siteCommand;
  bool result = false;

  // The site: the roll's cached one, unless a detailed opening finds it in
  // asynchronous mode; else a new one of the roll's site class.
  IPtr<IZtSite> site = roll->GetRollSite();
  // The site is taken off the roll while it is in use here, so a nested opening of the same roll
  // does not pick it up as the cached one.
  if (site) roll->SetRollSite(nullptr);
  bool detailWish = params->ParamAsBoolean(ZtRollParamDetailed, false);
  if (site && detailWish && IntfCast<IZtRollSite>(IPtr<IInterface>(site.get()))->GetAsyncMode()) site = nullptr;
  if (!site) {
    ZT_ASSERT_MSG(context != nullptr, u"A roll's site needs a context");
    site = IntfCast<IZtSite>(context->CreateContextualObject(roll->SiteClassID()));
  }
  IPtr<IZtRollSite> rollSite = IntfCast<IZtRollSite>(IPtr<IInterface>(site.get()));
  TObject* receiver = params->ParamAsObject(ZtRollParamAsyncRequestObject, nullptr);
  // Stays null when the host offers no dock slot, which rules out docking further down.
  TGUID queue{};
  if (IPtr<IZtSiteDockSlot> slot = RollHostService<IZtSiteDockSlot>(context, ZtSiteDockSlotService))
    queue = slot->GetRequestQueueID();
  // Set before the request receives the parameters, so that the site finds the mask in them during
  // InitRequest.
  params->GetOrCreateParam(dtInteger, ZtRollParamRollMask)->SetAsInteger(roll->GetMask());

  IPtr<IZtValidateRequest> request;
  {
    TRollLogSection init(u"ZtShowRoll.InitRequest");
    request = IPtr<IZtValidateRequest>(NewObject<TZtValidateRequest>());
    request->SetParams(params);
    RollLogParams(u"Before: ", request->GetParams());
    site->InitRequest(request.get());
    RollLogParams(u"After: ", request->GetParams());
  }
  const bool withoutDecision = detailWish && params->ParamAsBoolean(ZtRollParamWithoutDecision, false);

  // Each round asks the site again whether it is detailed and builds the matching form. If the
  // small form closes with the request still waiting and the site has become detailed, the next
  // round shows the large form or docks the site.
  do {
    site->VerifyFormExists();
    bool detailed = rollSite->GetDetailed();
    if (detailWish && !detailed) {
      rollSite->SetDetailed(true);
      detailed = true;
      // Once applied, the wish is dropped, so a site that later goes back to its small view is not
      // forced into the detailed one again.
      detailWish = false;
    }
    TRollForm* form = nullptr;
    if (!detailed) {
      TRollLogSection made(u"ZtShowRoll.NewFormNotDetailed");
      form = NewObject<TRollPopupForm>(vcl::Application);
    } else {
      IPtr<IZtSiteContainerProvider> provider =
          RollHostService<IZtSiteContainerProvider>(context, ZtSiteContainerProviderService);
      // Docking needs a provider, an object to receive the answer and a request queue; if one is
      // missing, the detailed site is shown in a modal form.
      if (provider && receiver && !queue.IsNull()) {
        // Docked: the answer comes later through the messenger.
        TRollLogSection dock(u"ZtShowRoll.DockSite");
        if (withoutDecision)
          rollSite->SetRolled(false);
        else
          rollSite->StartAsyncMode();
        // The request is registered and the parameters marked asynchronous before the site is
        // docked, so both are in place when the docking callbacks and the site command run.
        SiteRequestMessenger()->Add(request.get(), queue, ZtMsgValidateRequestDone, receiver);
        SetRollBool(params, ZtRollParamAsyncRequest, true);
        try {
          IPtr<IZtSiteDockingNotification> docking;
          Supports(site.get(), docking);
          if (docking) docking->BeforeDocking();
          if (params->ParamAsBoolean(ZtRollParamInOtherSlot, false))
            provider->PinSite(site.get());
          else
            provider->PushSite(site.get());
          if (roll->HasSiteCaching())
            if (IPtr<IZtSiteContainer> container = site->GetContainer())
              IntfCast<IZtRollInjection>(IPtr<IInterface>(container.get()))->SetRoll(roll);
          site->ApplySiteCommand(command);
          if (docking) docking->AfterDocking();
          rollSite->DetailedChanged();
        } catch (...) {
          // Without this the caller would still see the opening marked as asynchronous after it
          // failed. The site is closed and the exception passed on.
          SetRollBool(params, ZtRollParamAsyncRequest, false);
          site->Close();
          site = nullptr;
          throw;
        }
        // False here means that there is no answer yet, not a refusal; the asynchronous flag in
        // the parameters tells the two apart.
        return false;
      }
      TRollLogSection made(u"ZtShowRoll.NewFormDetailed");
      form = NewObject<TRollForm>(vcl::Application);
      rollSite->DisableCommand();
      if (roll->HasSiteCaching()) form->SetRoll(roll);
      rollSite->DetailedChanged();
    }
    if (!detailed && roll->HasSiteCaching()) form->SetRoll(roll);

    // One round in the form; the form goes afterwards in any case.
    struct TReleaseRollForm {
      TRollForm* Form;
      // Runs at the end of each round and also when an exception leaves it. Release lets the form
      // finish its pending messages before it is destroyed, which a direct delete would not.
      ~TReleaseRollForm() { Form->Release(); }
    } release{form};
    form->InitSite(site.get(), command);
    Integer minWidth = form->Constraints()->MinWidth(), minHeight = form->Constraints()->MinHeight();
    Integer maxWidth = form->Constraints()->MaxWidth(), maxHeight = form->Constraints()->MaxHeight();
    // Copied because GetConstraints may overwrite the variables, which start with the form's own
    // limits.
    const Integer ownMinWidth = minWidth, ownMinHeight = minHeight;
    site->GetConstraints(minWidth, minHeight, maxWidth, maxHeight);
    // A site may ask for more room than the form's own minimum, never for
    // less: below it the form cannot show the site and its bars.
    form->Constraints()->SetMinWidth(std::max(minWidth, ownMinWidth));
    // With a form minimum of 400 by 300, a site asking for 350 by 500 gets 400 by 500. The
    // maximums are taken over as the site leaves them.
    form->Constraints()->SetMinHeight(std::max(minHeight, ownMinHeight));
    form->Constraints()->SetMaxWidth(maxWidth);
    form->Constraints()->SetMaxHeight(maxHeight);
    // Comes after InitSite because the place is worked out from the form's current size fields.
    form->NormalizePosition(RollCallerRect(params));
    form->SetCaption(site->GetCaption());
    form->SetWaitWinBoard();
    ShowForm(form, parentForm);
    result = request->GetResult();
    TZtParameters* answered = request->GetParams();
    TZtParameter* extend = answered->GetOrCreateParam(dtString, ZtRollParamExtendSiteCommand);
    // A command left by the answer replaces the current one for the next round; an empty one keeps
    // what was there.
    if (!extend->AsString().empty()) command = extend->AsString();
    // Copied back after each round, so the caller sees the answered values, whatever the result
    // is.
    params->Assign(answered);
    if (RollLogActive())
      LogRollOperation->SeriousTextEvent(String(u"Request.Status: ") + RollRequestStatusName(request->GetStatus()));
  } while (request->GetStatus() == srsWaiting);
  return result;
}

void InitializeZtRollService() {
  // A repeated call keeps the existing container and its registration.
  if (gRollServiceIOC) return;
  gRollServiceIOC = new IPtr<IZtSimpleIOC>(ZtNewSimpleIOC());
  (*gRollServiceIOC)->RegisterType(ZtShowRollServiceName, [] {
    return IPtr<IInterface>(static_cast<IZtShowRoll*>(NewObject<TZtShowRoll>()));
  });
}

void FinalizeZtRollService() {
  delete gRollServiceIOC;
  // Clearing the pointer makes ZtRollServiceIOC answer null from here on and allows a new
  // initialization.
  gRollServiceIOC = nullptr;
}

}  // namespace zt
