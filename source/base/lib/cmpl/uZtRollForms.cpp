/*
 * Keeps the placement of the large and small roll windows in a few fields and moves it between the
 * stored properties and the window. Loading fills the fields, NormalizePosition replaces the
 * corner, FormShow applies them and reads back what the window accepted, later resizes refresh
 * them, and saving writes them out. The thread's wait board is exchanged for the form's own
 * through a posted message and given back on closing or destruction. The small form builds on the
 * large one with its own size properties, lower minimums and a container that pins just the roll
 * client.
 */
#include "base/lib/cmpl/uZtRollForms.h"

#include "base/lib/Core/uParams.h"
#include "base/lib/cmpl/uCtlFunc.h"
#include "base/lib/cmpl/uZtContainerPins.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uDialogWaitWinBoard.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zcl/uZCLFunc.h"

namespace zt {

namespace {

Integer RollScreenWidth() { return vcl::Screen ? vcl::Screen->Width() : vcl::GetSystemMetrics(vcl::SM_CXSCREEN); }
Integer RollScreenHeight() { return vcl::Screen ? vcl::Screen->Height() : vcl::GetSystemMetrics(vcl::SM_CYSCREEN); }

void SetRollParam(TZtParameters* params, StringView name, Integer value) {
  params->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
}

void InjectRoll(IZtSiteContainer* container, IZtRoll* roll) {
  if (container) IntfCast<IZtRollInjection>(IPtr<IInterface>(container))->SetRoll(roll);
}

}  // namespace

// --- the large form ------------------------------------------------------------------------

TRollForm::TRollForm(vcl::TComponent* owner) : TSiteContainerForm(owner) {
  SetCaption(u"RollForm");
  SetClientWidth(339);
  SetClientHeight(291);
  SetPosition(vcl::poDesigned);
  OnActivate = rtl::MethodOf<&TRollForm::FormActivate>(this);
  OnClose = rtl::MethodOf<&TRollForm::FormClose>(this);
  OnResize = rtl::MethodOf<&TRollForm::FormResize>(this);
  fWaitWinBoard = CreateWaitWinBoard();
}

TRollForm::~TRollForm() {
  // The old board goes back only if this form's board is still the current one, so a board
  // assigned by someone else in the meantime stays. This has to happen before the form's board is
  // disposed of.
  if (fWaitWinBoardExchanged && ThreadWaitWinManager().Board() == fWaitWinBoard)
    AssignWaitWindowBoard(fOldWaitWinBoard.get());
  ZtDisposeWaitWinBoard(fWaitWinBoard);
}

IPtr<IZtWaitWinBoard> TRollForm::CreateWaitWinBoard() {
  return IPtr<IZtWaitWinBoard>(NewObject<TZtDialogWaitWinBoard>(this));
}

void TRollForm::CreateParams(vcl::TCreateParams& params) {
  TSiteContainerForm::CreateParams(params);
  CFxShowWindows::CreateModalFormParams(this, params);
}

void TRollForm::ConnectContainer(TZtFormSiteContainer* container) {
  TSiteContainerForm::ConnectContainer(container);
  // SetRoll only stores the roll, so it has to be set before the container is created or
  // connected; otherwise the container is not given it here.
  if (fRoll) InjectRoll(container, fRoll.get());
}

IPtr<IZtSiteContainer> TRollForm::CreateContainer() {
  IPtr<IZtSiteContainer> container = TSiteContainerForm::CreateContainer();
  if (fRoll) InjectRoll(container.get(), fRoll.get());
  return container;
}

void TRollForm::LoadProperties() {
  // Stays set until FormShow, so that resizes in between do not overwrite the loaded placement
  // with the window's provisional size.
  fLoading = true;
  TSiteContainerForm::LoadProperties();
}

void TRollForm::PropertiesLoaded(TZtParameters* params) {
  fWidth = params->ParamAsInteger(u"LargeWidth", 600);
  fHeight = params->ParamAsInteger(u"LargeHeight", 400);
  // Without a stored corner the form is centred by its loaded size: a width of 600 on a screen
  // 1920 wide gives (1920 - 600) / 2 = 660.
  fLeft = params->ParamAsInteger(u"LargeLeft", (RollScreenWidth() - fWidth) / 2);
  fTop = params->ParamAsInteger(u"LargeTop", (RollScreenHeight() - fHeight) / 2);
  fState = params->ParamAsInteger(u"LargeState", 1);
}

void TRollForm::SavingProperties(TZtParameters* params) {
  SetRollParam(params, u"LargeWidth", fWidth);
  SetRollParam(params, u"LargeHeight", fHeight);
  SetRollParam(params, u"LargeLeft", fLeft);
  SetRollParam(params, u"LargeTop", fTop);
  SetRollParam(params, u"LargeState", fState);
}

void TRollForm::NormalizePosition(const TRect& rect) {
  // The result depends on fWidth and fHeight, so the size must be loaded before this is called.
  const TPoint p = ZCLRect::GetHappyPosition(rect, fWidth, fHeight, false);
  fLeft = p.X;
  fTop = p.Y;
}

void TRollForm::FormCreate(TObject* sender) {
  TSiteContainerForm::FormCreate(sender);
  Constraints()->SetMinWidth(900);
  Constraints()->SetMinHeight(550);
}

void TRollForm::FormShow(TObject* sender) {
  TSiteContainerForm::FormShow(sender);
  fLoading = false;
  ZtSetFormPlacement(this, fTop, fLeft, fWidth, fHeight, fState);
  // What the placement made of the stored values (the form's constraints
  // hold) is what the form keeps, also when it is not resized again.
  if (HandleAllocated()) ZtGetFormPlacement(this, fTop, fLeft, fWidth, fHeight, fState);
  // The form keeps the maximized state it was placed in when its window
  // is shown.
  if (vcl::IsZoomed(Handle())) SetWindowState(vcl::wsMaximized);
  SetWaitWinBoard();
}

void TRollForm::FormResize(TObject*) {
  if (fLoading) return;
  ZtGetFormPlacement(this, fTop, fLeft, fWidth, fHeight, fState);
}

// Posting delays the exchange until the form's messages are dispatched; WndProc then calls
// TakeWaitWinBoard.
void TRollForm::SetWaitWinBoard() { vcl::PostMessage(Handle(), ZtWinMsgTakeWaitBoard, 0, 0); }

void TRollForm::TakeWaitWinBoard() {
  // The message can arrive more than once, as both FormShow and the roll service post it. Only the
  // first one saves the old board; a second save would record the form's own board as the old one.
  if (!fWaitWinBoardExchanged) {
    fOldWaitWinBoard = ThreadWaitWinManager().Board();
    fWaitWinBoardExchanged = true;
  }
  AssignWaitWindowBoard(fWaitWinBoard.get());
  if (HandleAllocated() && Visible() && CanFocus()) SetFocus();
}

void TRollForm::FormActivate(TObject*) {
  // Closing puts the old board back but leaves the flag set, so a form activated again takes the
  // wait window over once more.
  if (fWaitWinBoardExchanged) AssignWaitWindowBoard(fWaitWinBoard.get());
}

void TRollForm::FormClose(TObject*, vcl::TCloseAction&) {
  if (fWaitWinBoardExchanged) AssignWaitWindowBoard(fOldWaitWinBoard.get());
}

void TRollForm::WndProc(vcl::TMessage& message) {
  if (message.Msg == ZtWinMsgTakeWaitBoard) {
    TakeWaitWinBoard();
    message.Result = 0;
    return;
  }
  TSiteContainerForm::WndProc(message);
}

// --- the small form ------------------------------------------------------------------------

void TZtRollPopupContainer::PinComponent(Integer type, vcl::TComponent* component) {
  if (type == ZtSiteComponentRollClient && Panel()) Panel()->SetControl(dynamic_cast<vcl::TControl*>(component));
}

void TZtRollPopupContainer::GetDefaultSize(Integer& width, Integer& height) {
  width = 0;
  height = 0;
  IPtr<IZtRollSite> site;
  if (Supports(GetSite().get(), site)) site->GetDefaultSmallSize(width, height);
}

TRollPopupForm::TRollPopupForm(vcl::TComponent* owner) : TRollForm(owner) {
  SetBorderStyle(vcl::bsSizeToolWin);
  SetCaption(u"RollPopupForm");
  SetClientHeight(294);
}

IPtr<IZtSiteContainer> TRollPopupForm::CreateContainer() {
  return IPtr<IZtSiteContainer>(NewObject<TZtRollPopupContainer>(this));
}

void TRollPopupForm::PropertiesLoaded(TZtParameters* params) {
  // The inherited call supplies place and state; the size it sets is replaced below by the small
  // one.
  TRollForm::PropertiesLoaded(params);
  Integer width = 0, height = 0;
  IPtr<IZtRollSite> site;
  if (Container() && Supports(Container()->GetSite().get(), site)) site->GetDefaultSmallSize(width, height);
  // A stored small size wins over the site's default, which stays 0 by 0 when there is no
  // container or no roll site.
  fWidth = params->ParamAsInteger(u"SmallWidth", width);
  fHeight = params->ParamAsInteger(u"SmallHeight", height);
}

void TRollPopupForm::SavingProperties(TZtParameters* params) {
  // The inherited method is not called, so the small form never writes its size into the large
  // form's values.
  SetRollParam(params, u"SmallWidth", fWidth);
  SetRollParam(params, u"SmallHeight", fHeight);
}

void TRollPopupForm::FormCreate(TObject* sender) {
  TRollForm::FormCreate(sender);
  // Must follow the inherited call, which sets the large form's minimum of 900 by 550.
  Constraints()->SetMinWidth(400);
  Constraints()->SetMinHeight(300);
}

}  // namespace zt
