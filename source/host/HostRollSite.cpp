/*
 * Shows a roll's records in a list on a form of the site's own and turns the user's pick into the
 * answer to a validate request. InitRequest takes the request and selects its record; keys, double
 * clicks and the menu lead to Choose or GiveUp, which settle the request and then call Finish.
 * Finish either delivers the answer through the dock's messenger or asks the container to close
 * the site. The list's items and fIds run in parallel, so an index into one is an index into the
 * other. The form can be destroyed and made again while the site lives on.
 */
#include "host/HostRollSite.h"

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uZtSiteRequests.h"
#include "host/HostRoll.h"
#include "host/HostSiteDock.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclWindows.h"

namespace zt::host {

// Flips fixed bits of D1, so different roll classes get different site classes, and applying it
// twice gives the roll class back. A D1 of 0x00000001 becomes 0x51E51E50.
TGUID HostRollSiteClass(const TGUID& rollClassID) {
  TGUID site = rollClassID;
  site.D1 ^= 0x51E51E51u;
  return site;
}

THostRollSite::THostRollSite(THost* host, IZtRoll* roll, IZtContext* context)
    : fHost(host), fRoll(roll), fContext(context), fDetailed(host && host->RollSitesDetailed()) {
  MakeForm();
}

THostRollSite::~THostRollSite() { DestroyForm(true); }

void THostRollSite::Record(StringView call) {
  fCalls.emplace_back(call);
  if (fHost) fHost->Record(u"RollSite." + String(call));
}

// Every control is created with fForm as its owner, so freeing the form frees them too and the
// site's pointers are only borrowed. Fill comes last because it writes to both fList and fStatus.
void THostRollSite::MakeForm() {
  fForm = NewObject<vcl::TForm>(nullptr);
  fForm->SetCaption(u"THostRollSiteForm");
  fForm->SetBounds(0, 0, DefaultWidth, DefaultHeight);
  fClient = new vcl::TPanel(fForm);
  fClient->SetName(u"pnRecords");
  fClient->SetCaption(u"");
  fClient->SetBevelOuter(vcl::bvNone);
  fClient->SetParent(fForm);
  fClient->SetAlign(vcl::alClient);
  fList = new vcl::TListBox(fForm);
  fList->SetName(u"lbRecords");
  fList->SetParent(fClient);
  fList->SetAlign(vcl::alClient);
  fList->OnMouseDown = rtl::MethodOf<&THostRollSite::ListMouseDown>(this);
  fList->OnKeyPress = rtl::MethodOf<&THostRollSite::ListKeyPress>(this);
  fStatus = new vcl::TPanel(fForm);
  fStatus->SetName(u"pnRecordCount");
  fStatus->SetParent(fForm);
  fStatus->SetAlign(vcl::alBottom);
  fStatus->SetHeight(21);
  fStatus->SetAlignment(rtl::taLeftJustify);
  fMenu = new vcl::TMainMenu(fForm);
  fMenu->SetName(u"mnuRecords");
  auto* record = new vcl::TMenuItem(fForm);
  record->SetName(u"miRecord");
  record->SetCaption(u"&Záznam");
  auto* choose = new vcl::TMenuItem(fForm);
  choose->SetName(u"miChoose");
  choose->SetCaption(u"&Vybrať");
  choose->OnClick = rtl::MethodOf<&THostRollSite::ChooseClick>(this);
  record->Add(choose);
  fMenu->Items()->Add(record);
  Fill();
}

void THostRollSite::Fill() {
  fIds.clear();
  fList->Items()->Clear();
  // Only a THostRoll can list its records; with another kind of roll the list stays empty and the
  // status bar keeps its text.
  auto* roll = dynamic_cast<THostRoll*>(fRoll.get());
  if (!roll) return;
  const String field = roll->Definition().SearchFields.front();
  // At most 1000 records are loaded, so the status bar counts the loaded ones and a selection by
  // id reaches only these.
  for (const THostRollRecord& r : roll->From(field, u"", 1000)) {
    fIds.push_back(r.ID);
    fList->Items()->Add(r.Text);
  }
  fStatus->SetCaption(u"  Záznamov: " + rtl::IntToStr(Integer(fIds.size())));
}

void THostRollSite::DestroyForm(bool) {
  if (!fForm) return;
  Record(u"DestroyForm");
  // The pointers are cleared before the form is freed, so a list handler called while it goes down
  // finds fList nil and returns.
  vcl::TForm* form = fForm;
  fForm = nullptr;
  fClient = nullptr;
  fStatus = nullptr;
  fList = nullptr;
  fMenu = nullptr;
  rtl::FreeObject(form);
}

// After DestroyForm this builds a new form, which also reads the roll's records afresh.
void THostRollSite::VerifyFormExists() {
  Record(u"VerifyFormExists");
  if (!fForm) MakeForm();
}

String THostRollSite::GetCaption() { return fRoll ? fRoll->GetDescription() : String(u"Číselník"); }

void THostRollSite::GetConstraints(Integer& minWidth, Integer& minHeight, Integer&, Integer&) {
  Record(u"GetConstraints");
  minWidth = 300;
  minHeight = 200;
}

void THostRollSite::GetDefaultSize(Integer& width, Integer& height) {
  width = DefaultWidth;
  height = DefaultHeight;
}

void THostRollSite::GetDefaultSmallSize(Integer& width, Integer& height) {
  width = SmallWidth;
  height = SmallHeight;
}

void THostRollSite::SetContainer(IZtSiteContainer* value) {
  Record(value ? u"SetContainer" : u"SetContainer nil");
  if (!value) {
    // Leaving: out of the container that still holds the site.
    IPtr<IZtSiteContainer> old = fContainer;
    fContainer = nullptr;
    // fContainer is already nil here, so a nested SetContainer(nil) finds nothing left to do. A
    // container that holds another site by now is left alone.
    if (old && old->GetSite().get() == static_cast<IZtSite*>(this)) old->SetSite(nullptr);
    return;
  }
  fContainer = value;
  // A site answers its new container by joining it.
  value->SetSite(this);
}

void THostRollSite::EnumComponents(Integer, const TZtEnumComponentsProc& proc) {
  VerifyFormExists();
  proc(ZtSiteComponentMenu, fMenu);
  proc(ZtSiteComponentClient, fClient);
  proc(ZtSiteComponentStatusBar, fStatus);
  proc(ZtSiteComponentRollClient, fClient);
}

void THostRollSite::Close() {
  Record(u"Close");
  // A site closed without an answer gives up.
  if (fRequest && fRequest->GetStatus() == srsWaiting) fRequest->Cancel();
}

// The request must be a validate request, since its parameters are read at once. The form is made
// first because the search needs fIds and fList.
void THostRollSite::InitRequest(IZtSiteRequest* request) {
  Record(u"InitRequest");
  fRequest = IntfCast<IZtValidateRequest>(IPtr<IInterface>(request));
  VerifyFormExists();
  const String id = fRequest->GetParams()->ParamAsString(u"_ID", u"");
  for (size_t i = 0; i < fIds.size(); ++i)
    if (fIds[i] == id) fList->SetItemIndex(Integer(i));
  // An id that is not among the loaded records leaves the selection as it was; only a list without
  // one falls back to the first record.
  if (fList->ItemIndex() < 0 && !fIds.empty()) fList->SetItemIndex(0);
}

// Understands one command, "DoShow;" followed by an id: "DoShow;0000000012" selects the record
// 0000000012. Any other command is only recorded, and an unknown id changes nothing.
void THostRollSite::ApplySiteCommand(const String& siteCommand) {
  Record(u"ApplySiteCommand " + siteCommand);
  const String show = u"DoShow;";
  if (siteCommand.compare(0, show.size(), show) != 0 || !fList) return;
  const String id = siteCommand.substr(show.size());
  for (size_t i = 0; i < fIds.size(); ++i)
    if (fIds[i] == id) fList->SetItemIndex(Integer(i));
}

void THostRollSite::CloseQuery(bool& canClose) {
  Record(u"CloseQuery");
  canClose = AllowClose;
}

void THostRollSite::Activate() {
  Record(u"Activate");
  if (fList && fList->CanFocus()) fList->SetFocus();
}

void THostRollSite::KeyDown(Word& key, vcl::TShiftState) {
  Record(u"KeyDown " + rtl::IntToStr(Integer(key)));
  if (key == vcl::VK_RETURN) {
    // A zeroed key counts as handled, so the same Enter is not acted on again further along.
    key = 0;
    Choose();
  } else if (key == vcl::VK_ESCAPE) {
    key = 0;
    GiveUp();
  }
}

void THostRollSite::SetDetailed(bool value) {
  Record(value ? u"SetDetailed True" : u"SetDetailed False");
  fDetailed = value;
}

void THostRollSite::SetRolled(bool value) {
  Record(value ? u"SetRolled True" : u"SetRolled False");
  fRolled = value;
}

void THostRollSite::StartAsyncMode() {
  Record(u"StartAsyncMode");
  fAsyncMode = true;
}

// Ends asynchronous mode as well, so a later answer closes the site through its container instead
// of going to the dock's queue.
void THostRollSite::StopDetailed() {
  Record(u"StopDetailed");
  fDetailed = false;
  fAsyncMode = false;
}

TGUID THostRollSite::GetCOMCLSID() {
  return HostRollSiteClass(fRoll ? fRoll->GetBusinessObjectCLSID() : TGUID{});
}

void THostRollSite::ListMouseDown(TObject*, vcl::TMouseButton button, vcl::TShiftState shift, Integer x,
                                  Integer y) {
  if (button != vcl::mbLeft || !shift.Contains(vcl::ssDouble) || !fList) return;
  const Integer index = fList->ItemAtPos(vcl::TPoint(x, y), true);
  if (index < 0) return;
  fList->SetItemIndex(index);
  Choose();
}

void THostRollSite::ListKeyPress(TObject*, rtl::Char& key) {
  // Control characters such as Backspace are not part of a search and pass on untouched.
  if (!fList || key < u' ') return;
  const Cardinal now = vcl::GetTickCount();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF38 to 200 it
  // gives 400.
  if (now - fTypedAt > 1000) fTyped.clear();
  fTypedAt = now;
  fTyped += key;
  // Keeps the list's built-in search from handling the same letter again.
  key = 0;
  // The list's own search: the first record after `start` (round the end)
  // whose text begins with `typed`, selected; -1 when none does.
  auto select = [&](const String& typed, Integer start) {
    return Integer(fList->Perform(vcl::LB_SELECTSTRING, vcl::WPARAM(start), vcl::LPARAM(typed.c_str())));
  };
  const Integer current = fList->ItemIndex();
  if (fTyped.size() == 1) {
    // A first letter: the next record it begins.
    select(fTyped, current);
    return;
  }
  // Starting one before the current record lets it stay selected while it still matches: after "n"
  // chose record 4, typing "o" looks for "no" from record 4 on.
  if (select(fTyped, current - 1) >= 0) return;
  const String letter(1, fTyped.back());
  if (fTyped.find_first_not_of(letter) == String::npos) {
    // One letter typed again and again walks the records it begins.
    fTyped = letter;
    select(letter, current);
  }
}

void THostRollSite::Choose() {
  if (!fRequest || fRequest->GetStatus() != srsWaiting || !fList || fList->ItemIndex() < 0) return;
  Record(u"Choose");
  TZtParameters* params = fRequest->GetParams();
  // LookUp reads "_ID" from these same parameters, so the id has to be written first. The result
  // is set before Answer, and Finish comes last because it passes the settled request on.
  params->GetOrCreateParam(dtString, u"_ID")->SetAsString(fIds[size_t(fList->ItemIndex())]);
  fRequest->SetResult(fRoll->LookUp(params));
  fRequest->Answer();
  Finish();
}

void THostRollSite::GiveUp() {
  if (!fRequest || fRequest->GetStatus() != srsWaiting) return;
  Record(u"GiveUp");
  fRequest->Cancel();
  Finish();
}

void THostRollSite::Finish() {
  if (fAsyncMode) {
    // The waiting control hears of the answer through the dock's queue.
    fAsyncMode = false;
    SiteRequestMessenger()->Proceed(HostSiteDockQueue);
    return;
  }
  if (fContainer) fContainer->PostCloseSiteMessage();
}

}  // namespace zt::host
