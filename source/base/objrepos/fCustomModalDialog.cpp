/*
 * Gives a form what a modal dialog needs around its content: a context, a controller for its
 * frames, message boxes with the right owner and settings that outlive it.
 * InitializeCustomModalDialog has to run before a dialog is constructed, since the constructor
 * takes the frame controller from the registry. InitContext comes next; showing the form then
 * loads the stored list, applies it and keeps a copy in fLoadPars. On closing, a new list is
 * collected and compared with that copy to decide whether to write. ZtSpareSize measures the
 * layout so that a stored size does not cut the content.
 */
#include "base/objrepos/fCustomModalDialog.h"

#include <algorithm>
#include <memory>

#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iTCPComm.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uParams.h"
#include "base/lib/Core/uSimpleIOC.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iFrame.h"
#include "zt/zcl/iFrameController.h"
#include "zt/zcl/iShowWindowsACe.h"
#include "zt/zcl/uFrame.h"
#include "zt/zcl/uFrameController.h"
#include "zt/zcl/uParentForms.h"
#include "zt/zcl/uWmUser.h"
#include "zt/zrl/uError.h"

namespace zt {


namespace {

// Empty before start-up and after shutdown; a dialog made then has no frame controller, which is
// why each use of fFrameController tests it first.
IPtr<IZtSimpleIOC> gModalDialogRegistry;

inline constexpr char16_t kModalDialogKeyPrefix[] = u"CustModalDlg\\";

}  // namespace

// A null form gives 0, as does a form without a minimum.
Integer ZtMinStoredWidth(vcl::TControl* form) { return form ? form->Constraints()->MinWidth() : 0; }

Integer ZtMinStoredHeight(vcl::TControl* form) { return form ? form->Constraints()->MinHeight() : 0; }

// Recursive: each shown child reports its own spare room, and the tightest one limits the
// container. Example: a 300 x 200 client holds a childless bottom panel 40 high and a childless
// grid filling the 300 x 160 above it. The panel allows 240 of width, the grid 240 x 120, so the
// result is 240 x 120: what remains is 60 wide and 80 high, 40 for the panel and 40 for the grid.
vcl::TSize ZtSpareSize(vcl::TControl* control) {
  // What a control without shown children keeps when it fills.
  constexpr Integer kLeafWidth = 60, kLeafHeight = 40, kMargin = 8;
  auto* container = dynamic_cast<vcl::TWinControl*>(control);
  vcl::TSize spare(0, 0);
  bool shownChildren = false;
  if (container) {
    const Integer clientWidth = container->ClientWidth(), clientHeight = container->ClientHeight();
    spare = vcl::TSize(std::max<Integer>(clientWidth, 0), std::max<Integer>(clientHeight, 0));
    // The bands along the edges: where the left and right ones meet the
    // room between them (none when a filling child lies there), the same
    // for the top and bottom ones.
    Integer leftEnd = 0, rightStart = clientWidth, topEnd = 0, bottomStart = clientHeight;
    bool filled = false;
    for (Integer i = 0; i < container->ControlCount(); ++i) {
      vcl::TControl* c = container->Controls(i);
      if (!c->Visible()) continue;
      shownChildren = true;
      const vcl::TSize own = ZtSpareSize(c);
      switch (c->Align()) {
        // A band along an edge limits only the other direction through its own spare room; its
        // thickness counts through topEnd and the like.
        case vcl::alTop:
          spare.cx = std::min(spare.cx, own.cx);
          topEnd = std::max(topEnd, c->Top() + c->Height());
          break;
        case vcl::alBottom:
          spare.cx = std::min(spare.cx, own.cx);
          bottomStart = std::min(bottomStart, c->Top());
          break;
        case vcl::alLeft:
          spare.cy = std::min(spare.cy, own.cy);
          leftEnd = std::max(leftEnd, c->Left() + c->Width());
          break;
        case vcl::alRight:
          spare.cy = std::min(spare.cy, own.cy);
          rightStart = std::min(rightStart, c->Left());
          break;
        case vcl::alClient:
          filled = true;
          spare.cx = std::min(spare.cx, own.cx);
          spare.cy = std::min(spare.cy, own.cy);
          break;
        default: {
          // A 100 wide child at Left 10 in a 331 wide client, anchored left but not right, leaves
          // 331 - 10 - 100 - 8 = 213. One anchored to the right as well gives 0, so the width
          // can't shrink at all.
          const vcl::TAnchors anchors = c->Anchors();
          const bool leftOnly = !anchors.Contains(vcl::akRight);
          const bool topOnly = !anchors.Contains(vcl::akBottom);
          // It keeps a margin after it as it has one before it (up to
          // kMargin).
          spare.cx = std::min(spare.cx, leftOnly && anchors.Contains(vcl::akLeft)
                                            ? std::max<Integer>(clientWidth - c->Left() - c->Width() -
                                                                    std::clamp<Integer>(c->Left(), 0, kMargin),
                                                                0)
                                            : 0);
          spare.cy = std::min(spare.cy, topOnly && anchors.Contains(vcl::akTop)
                                            ? std::max<Integer>(clientHeight - c->Top() - c->Height() -
                                                                    std::clamp<Integer>(c->Top(), 0, kMargin),
                                                                0)
                                            : 0);
          break;
        }
      }
    }
    // Without a filling child the gap between opposite bands is what can go: a left band ending at
    // 50 and a right one starting at 200 leave 150. With one, its own spare room has already set
    // the limit, as it lies between the bands.
    if (!filled) {
      spare.cx = std::min(spare.cx, std::max<Integer>(rightStart - leftEnd, 0));
      spare.cy = std::min(spare.cy, std::max<Integer>(bottomStart - topEnd, 0));
    }
  }
  // Also reached by a container whose children are all hidden, replacing the client size set
  // above. A control 200 wide can lose 140; one only 30 wide keeps its 30 and loses nothing.
  if (!shownChildren) {
    const Integer keepWidth = std::min(control->Width(), kLeafWidth);
    const Integer keepHeight = std::min(control->Height(), kLeafHeight);
    spare = vcl::TSize(std::max<Integer>(control->Width() - keepWidth, 0),
                       std::max<Integer>(control->Height() - keepHeight, 0));
  }
  // Its own constraints hold too.
  if (const Integer min = control->Constraints()->MinWidth(); min > 0)
    spare.cx = std::min(spare.cx, std::max<Integer>(control->Width() - min, 0));
  if (const Integer min = control->Constraints()->MinHeight(); min > 0)
    spare.cy = std::min(spare.cy, std::max<Integer>(control->Height() - min, 0));
  return spare;
}

// [SECTION] construction ------------------------------------------------------------------------

TZtCustomModalDialog::TZtCustomModalDialog(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetCaption(u"Filter");
  SetClientWidth(331);
  SetClientHeight(162);
  SetColor(vcl::clBtnFace);
  Font()->SetName(u"MS Shell Dlg 2");
  Font()->SetHeight(-11);
  Font()->SetColor(vcl::clWindowText);
  SetPosition(vcl::poScreenCenter);
  // The events go to forwarders that call the virtual handlers, so a descendant changes the
  // behaviour by overriding FormShow and the others, without assigning the events again.
  OnShow = rtl::MethodOf<&TZtCustomModalDialog::DoFormShow>(this);
  OnCloseQuery = rtl::MethodOf<&TZtCustomModalDialog::DoFormCloseQuery>(this);
  OnDestroy = rtl::MethodOf<&TZtCustomModalDialog::DoFormDestroy>(this);
  if (gModalDialogRegistry) fFrameController = gModalDialogRegistry->NewAs<IZtFrameController>(u"FrameController");
}

void TZtCustomModalDialog::AfterConstruction() {
  // Every constructor has run: the hook, then OnCreate.
  AfterCreate();
  vcl::TForm::AfterConstruction();
}

TZtCustomModalDialog::~TZtCustomModalDialog() {
  // A frame that fails to go is logged: a destructor raises nothing.
  if (IPtr<IZtFrameController> controller = std::move(fFrameController))
    ZtDisposeQuietly(controller.get(), ClassName());
  fFrameController = nullptr;
  // Already null when FormDestroy has run; deleting null does nothing.
  delete fLoadPars;
  fLoadPars = nullptr;
}

void TZtCustomModalDialog::CreateParams(vcl::TCreateParams& params) {
  // The inherited call fills the parameters first, so that the modal settings are applied on top
  // of them.
  vcl::TForm::CreateParams(params);
  CFxShowWindows::CreateModalFormParams(this, params);
}

IPtr<IZtFrameController> TZtCustomModalDialog::FrameController() const { return fFrameController; }

// [SECTION] contexts ----------------------------------------------------------------------------

IPtr<IZtContext> TZtCustomModalDialog::Context() const { return fContext; }
IPtr<IZtContext> TZtCustomModalDialog::GetContext() { return fContext; }

IPtr<IZtObjectSpace> TZtCustomModalDialog::ObjectSpace() const {
  ZT_ASSERT_MSG(fContext, u"fCustomModalDialog");
  IPtr<IZtObtainObjectSpace> obtain;
  // A context that does not offer IZtObtainObjectSpace is no error: the caller gets null and has
  // to test for it.
  if (Supports(fContext.get(), obtain)) return obtain->GetObjectSpace();
  return nullptr;
}

void TZtCustomModalDialog::InitContext(IZtContext* context) {
  fContext = context ? ZtModalFormContext(context) : nullptr;
  // Kept when it exists already, so a second InitContext does not lose the snapshot of loaded
  // settings.
  if (!fLoadPars) fLoadPars = new TZtParameters;
  IPtr<IZtContextualObject2> contextual;
  if (fFrameController && Supports(fFrameController.get(), contextual)) contextual->InitContext(context);
  if (context) {
    IPtr<IZtAppContext> own;
    // A virtual call, so descendants that override ConnectToAppContext see this connection too.
    // The temporary pointer lives until the call returns.
    if (Supports(static_cast<IInterface*>(context), own)) ConnectToAppContext(own->GetAppContext().get());
  }
  // Last, so that an override finds the context, the frame controller and the application context
  // already set up.
  ContextInitialized();
}

void TZtCustomModalDialog::ConnectToAppContext(IZtApplicationContext* context) {
  fAppContext = context;
  IPtr<IZtAppContext2> connect;
  if (fFrameController && Supports(fFrameController.get(), connect)) connect->ConnectToAppContext(context);
}

IPtr<IZtApplicationContext> TZtCustomModalDialog::GetAppContext() {
  // Asked only when nothing was connected; the answer is kept, so later calls do not query the
  // context again.
  if (!fAppContext && fContext) {
    IPtr<IZtAppContext> own;
    if (Supports(fContext.get(), own)) fAppContext = own->GetAppContext();
  }
  if (!fAppContext) throw ZtError(ZtModalDialogNoAppContextCode, String(SZtModalDialogNoAppContext), esFatal);
  return fAppContext;
}

// [SECTION] messages ----------------------------------------------------------------------------

vcl::TCustomForm* TZtCustomModalDialog::GetMessageParentForm() {
  // The order matters for boxes shown before the dialog is on screen, such as a loading failure: a
  // hidden dialog is passed over for the form behind it.
  if (Visible()) return this;
  if (fParentForm) return fParentForm;
  IPtr<IZtParentFormProvider> provider;
  if (Owner() && Supports(static_cast<rtl::TObject*>(Owner()), provider))
    return dynamic_cast<vcl::TCustomForm*>(provider->ProvideParentForm(true));
  return nullptr;
}

Integer TZtCustomModalDialog::ShowMessageBox(StringView caption, StringView text, TMsgDlgType type,
                                             TMsgDlgButtons buttons, Integer defaultButton, TMsgDlgParams params,
                                             bool withBeep) {
  return ZtMessageDialog(caption, text, type, buttons, defaultButton, params, GetMessageParentForm(), withBeep, 0);
}

void TZtCustomModalDialog::ShowMessage(StringView caption, StringView text, TMsgDlgType type, bool withBeep) {
  ZtNotifyMessage(caption, text, type, GetMessageParentForm(), withBeep, 0);
}

// [SECTION] stored settings ---------------------------------------------------------------------

String TZtCustomModalDialog::GetPropertiesKey() { return kModalDialogKeyPrefix + GetPropertiesKeyName() + u"\\"; }
// Dialogs with the same Name share one set of stored settings unless a descendant overrides this
// or GetPropertiesKey.
String TZtCustomModalDialog::GetPropertiesKeyName() { return Name(); }

bool TZtCustomModalDialog::StoresSize() {
  return BorderStyle() == vcl::bsSizeable || BorderStyle() == vcl::bsSizeToolWin;
}

void TZtCustomModalDialog::DialogLoadProperties() {
  if (!StoresProperties() || fPropertyLoaded) return;
  // Set before loading, so neither a nested call nor a failure leads to a second attempt. It is
  // set without a context too: InitContext must come before the first call, or the stored settings
  // are not loaded for this object.
  fPropertyLoaded = true;
  LoadStoredProperties();
}

void TZtCustomModalDialog::LoadStoredProperties() {
  if (!fContext) return;
  auto params = std::make_unique<TZtParameters>();
  try {
    const IPtr<IZtCompanyCache> cache = fContext->GetCompanyCache();
    if (cache) cache->LoadProperties(GetPropertiesKey(), params.get());
  } catch (...) {
    // Whatever the cache throws ends here. A partly read list is dropped, and the empty one still
    // goes through LoadingProperties, which sets the minimum size.
    params->Clear();
  }
  try {
    LoadingProperties(params.get());
    PropertiesLoaded();
    if (!fLoadPars) fLoadPars = new TZtParameters;
    // Copied only after applying succeeded; SaveStoredProperties compares with this list.
    fLoadPars->Assign(params.get());
  } catch (const ETCPError&) {
    // Passed on before the general handler can turn it into a message box.
    throw;
  } catch (const rtl::Exception&) {
    ShowMessage(SZtModalDialogErrorCaption, SZtModalDialogLoadFailed, mdError, false);
  }
}

void TZtCustomModalDialog::SaveStoredProperties() {
  if (!fContext) return;
  try {
    auto params = std::make_unique<TZtParameters>();
    SavingProperties(params.get());
    // A dialog that loaded FH 300 and FW 400 and collects an equal list on closing does not touch
    // the cache.
    if (!ZtParametersEqual(params.get(), fLoadPars)) {
      const IPtr<IZtCompanyCache> cache = fContext->GetCompanyCache();
      if (cache) cache->SaveProperties(GetPropertiesKey(), params.get());
    }
  } catch (const ETCPError&) {
    throw;
  } catch (const rtl::Exception&) {
    ShowMessage(SZtModalDialogErrorCaption, SZtModalDialogSaveFailed, mdError, false);
  }
}

// Measures the current layout, so the children must be placed before this is called. In a 300 x
// 200 client with 240 x 120 to spare the result is 60 x 80.
vcl::TSize TZtCustomModalDialog::NeededClientSize() {
  const vcl::TSize spare = ZtSpareSize(this);
  return vcl::TSize(ClientWidth() - spare.cx, ClientHeight() - spare.cy);
}

void TZtCustomModalDialog::KeepContentShown() {
  const vcl::TSize needed = NeededClientSize();
  // Constraints are outer sizes, so the border is added: 347 outside, 331 inside and 200 needed
  // give 216.
  const Integer width = Width() - ClientWidth() + needed.cx;
  const Integer height = Height() - ClientHeight() + needed.cy;
  Constraints()->SetMinWidth(std::max(Constraints()->MinWidth(), width));
  Constraints()->SetMinHeight(std::max(Constraints()->MinHeight(), height));
}

void TZtCustomModalDialog::LoadingProperties(TZtParameters* params) {
  if (!params) return;
  if (StoresSize()) {
    // Has to come before the stored values are read: ZtMinStoredHeight and ZtMinStoredWidth return
    // the constraints raised here.
    KeepContentShown();
    // Each value on its own, only when it is below the screen's size and
    // not below the form's minimum.
    if (params->ParamExist(u"FH")) {
      const Integer h = params->ParamAsInteger(u"FH", Height());
      // With a minimum of 200 on a screen 1080 high, 200 and 1079 are applied, while 199 and 1080
      // leave the height as it is.
      if (h < vcl::Screen->Height() && h >= ZtMinStoredHeight(this)) SetHeight(h);
    }
    if (params->ParamExist(u"FW")) {
      const Integer w = params->ParamAsInteger(u"FW", Width());
      if (w < vcl::Screen->Width() && w >= ZtMinStoredWidth(this)) SetWidth(w);
    }
  }
  if (TZtParameter* rolls = params->ParamByName(u"RollComboEdits"))
    ZtApplyRollComboEditSettings(rolls, this, String());
  IPtr<IZtFrame> frame;
  if (fFrameController && Supports(fFrameController.get(), frame)) frame->LoadProperties(params);
}

void TZtCustomModalDialog::SavingProperties(TZtParameters* params) {
  if (!params) return;
  if (StoresSize()) {
    // The restored placement: a maximised dialog stores its normal size.
    Integer h = Height(), w = Width();
    // Without a window, or when the placement can't be read or is empty, the current Height and
    // Width are stored.
    if (HandleAllocated()) {
      vcl::TWindowPlacement placement;
      if (vcl::GetWindowPlacement(Handle(), placement) && !placement.rcNormalPosition.IsEmpty()) {
        h = placement.rcNormalPosition.Height();
        w = placement.rcNormalPosition.Width();
      }
    }
    params->NewFromDataType(dtInteger, u"FH")->SetAsInteger(h);
    params->NewFromDataType(dtInteger, u"FW")->SetAsInteger(w);
  }
  ZtCollectRollComboEditSettings(params->NewFromDataType(dtList, u"RollComboEdits"), this, String());
  IPtr<IZtFrame> frame;
  if (fFrameController && Supports(fFrameController.get(), frame)) frame->SaveProperties(params);
}

// [SECTION] form events -------------------------------------------------------------------------

void TZtCustomModalDialog::FormShow(rtl::TObject*) {
  // Before the controller's FormShow, so the frames have their settings when they are told of the
  // showing.
  DialogLoadProperties();
  if (fFrameController) {
    fFrameController->SetIsInteractive(true);
    fFrameController->FormShow();
  }
}

void TZtCustomModalDialog::FormCloseQuery(rtl::TObject*, bool&) {
  // Runs at the question, not at the closing itself, and leaves the answer as it was.
  if (StoresProperties()) SaveStoredProperties();
}

void TZtCustomModalDialog::FormDestroy(rtl::TObject*) {
  delete fLoadPars;
  // Nulled because the destructor deletes the same pointer later.
  fLoadPars = nullptr;
}

void TZtCustomModalDialog::WndProc(vcl::TMessage& message) {
  // Handled here completely and not passed on. The window, its frame and its children are only
  // marked for painting; they are drawn with their next paint messages.
  if (message.Msg == ZtWinMsgRedrawAll) {
    if (HandleAllocated())
      vcl::RedrawWindow(Handle(), nullptr, vcl::RDW_INVALIDATE | vcl::RDW_ERASE | vcl::RDW_NOINTERNALPAINT | vcl::RDW_ALLCHILDREN | vcl::RDW_FRAME);
    return;
  }
  vcl::TForm::WndProc(message);
}

// [SECTION] unit start-up -----------------------------------------------------------------------

void InitializeCustomModalDialog() {
  gModalDialogRegistry = ZtNewSimpleIOC();
  // The factory makes a new controller on each call, so dialogs do not share one.
  gModalDialogRegistry->RegisterType(u"FrameController", [] {
    return IPtr<IInterface>(static_cast<IZtFrameController*>(NewObject<TZtFrameController>()));
  });
}

// Dialogs still alive keep their controller through their own reference.
void FinalizeCustomModalDialog() { gModalDialogRegistry = nullptr; }

}  // namespace zt
