#include "base/lib/cmpl/uZtSiteContainer.h"

#include "base/lib/Core/uBaseObjects.h"
#include "base/lib/cmpl/uCtlFunc.h"
#include "base/lib/cmpl/uZtContainerPins.h"
#include "platform/vcl/VclComCtrls.h"
#include "platform/vcl/VclForms.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

// One section of the site log, left on every way out.
class TSiteLogSection {
 public:
  explicit TSiteLogSection(String title) : fTitle(std::move(title)) {
    if (LogSiteOperation) LogSiteOperation->EnterSectionEvent(fTitle);
  }
  ~TSiteLogSection() {
    if (LogSiteOperation) LogSiteOperation->LeaveSectionEvent(fTitle);
  }
  TSiteLogSection(const TSiteLogSection&) = delete;
  TSiteLogSection& operator=(const TSiteLogSection&) = delete;

 private:
  String fTitle;
};

// Every tab sheet on the way up to the form becomes its page control's
// active page; false when one of them did not.
bool RevealSiteControl(vcl::TWinControl* control) {
  for (vcl::TWinControl* p = control->Parent(); p; p = p->Parent()) {
    auto* sheet = dynamic_cast<vcl::TTabSheet*>(p);
    if (!sheet || !sheet->PageControl()) continue;
    sheet->PageControl()->SetActivePage(sheet);
    if (sheet->PageControl()->ActivePage() != sheet) return false;
  }
  return true;
}

}  // namespace

TZtCustomSiteContainer::TZtCustomSiteContainer() : fActiveControl(std::make_unique<TZtComponentHolder>(nullptr)) {}

TZtCustomSiteContainer::~TZtCustomSiteContainer() {
  try {
    SetSite(nullptr);
  } catch (...) {
    // The site's errors on the way out end here.
  }
  ClearPins();
  fPins.reset();
  fActiveControl.reset();
}

String TZtCustomSiteContainer::Caption() { return fSite ? fSite->GetCaption() : String(SZtSiteContainerEmptyCaption); }

TZtContainerPinList* TZtCustomSiteContainer::Pins() {
  if (!fPins) fPins = std::make_unique<TZtContainerPinList>(false);
  return fPins.get();
}

void TZtCustomSiteContainer::SetPins(std::initializer_list<TZtCustomContainerPin*> pins) {
  ClearPins();
  for (TZtCustomContainerPin* pin : pins) Pins()->Add(pin);
}

void TZtCustomSiteContainer::ClearPins() {
  if (!fPins) return;
  fPins->Reset();
  fPins->DeleteAll();
}

IPtr<IZtWindowEvents> TZtCustomSiteContainer::WindowEvents() {
  return IntfCast<IZtWindowEvents>(IPtr<IInterface>(fSite.get()));
}

void TZtCustomSiteContainer::SetSite(IZtSite* value) {
  TSiteLogSection section(String(ClassName()) + u".SetSite");
  if (fConnecting || fSite.get() == value) return;
  fConnecting = true;
  struct TClearConnecting {
    bool& Flag;
    ~TClearConnecting() { Flag = false; }
  } clear{fConnecting};
  // The container lives while it exchanges its site, whoever lets go of it.
  IPtr<IZtSiteContainer> self(static_cast<IZtSiteContainer*>(this));
  if (fSite) {
    UnlinkSite();
    fSite->SetContainer(nullptr);
  }
  fSite = value;
  if (!fSite) return;
  try {
    fSite->SetContainer(static_cast<IZtSiteContainer*>(this));
    TSiteLogSection link(String(ClassName()) + u".SetSite.Link");
    IPtr<IZtSiteFormClass> formClass;
    if (LogSiteOperation && LogSiteOperation->Active() && Supports(fSite.get(), formClass))
      LogSiteOperation->TextEvent(u"FormClass: %s", {formClass->GetFormClassName()});
    LinkSite();
  } catch (...) {
    IPtr<IZtSite> failed = fSite;
    try {
      failed->SetContainer(nullptr);
    } catch (...) {
    }
    failed->DestroyForm(true);
    throw;
  }
}

void TZtCustomSiteContainer::LinkSite() {
  fSite->EnumComponents(ZtSiteComponentsAll, rtl::MethodOf<&TZtCustomSiteContainer::PinComponentProc>(this));
  fSite->AfterContainerLink();
}

void TZtCustomSiteContainer::UnlinkSite() {
  if (fVisible) SetVisible(false);
  fSite->BeforeContainerUnlink();
  if (fPins) fPins->Reset();
  fClosePrepared = false;
  fActiveControl->SetComponent(nullptr);
}

void TZtCustomSiteContainer::SetVisible(bool value) {
  if (value == fVisible) return;
  if (!value && fFocused) SetFocused(false);
  fVisible = value;
  if (!value && fSite) WindowEvents()->Hide();
  BeginVisibilityChange();
  try {
    if (fPins) fPins->SetActive(value);
  } catch (...) {
    EndVisibilityChange();
    throw;
  }
  EndVisibilityChange();
  if (value && fSite) WindowEvents()->Show();
}

void TZtCustomSiteContainer::SetFocused(bool value) {
  if (value == fFocused) return;
  if (value && !fVisible) SetVisible(true);
  fFocused = value;
  if (!fSite) return;
  if (value) {
    WindowEvents()->Activate();
    if (vcl::TComponent* held = fActiveControl->Component()) {
      ZtFocusControl(held);
    } else if (!fActiveControl->ComponentName().empty()) {
      if (auto* found =
              dynamic_cast<vcl::TWinControl*>(FindHostControl(fActiveControl->ComponentName(), fActiveControl->ComponentClass())))
        ZtFocusControl(found);
    }
  } else {
    fActiveControl->SetComponent(GetHostActiveControl());
    WindowEvents()->Deactivate();
  }
}

vcl::TControl* TZtCustomSiteContainer::FindHostControl(const String&, vcl::TPersistentClass) { return nullptr; }

void TZtCustomSiteContainer::GetDefaultSize(Integer& width, Integer& height) {
  width = 0;
  height = 0;
  if (fSite) fSite->GetDefaultSize(width, height);
}

vcl::TWinControl* TZtCustomSiteContainer::GetActiveControl() {
  if (fFocused) return GetHostActiveControl();
  return dynamic_cast<vcl::TWinControl*>(fActiveControl->Component());
}

void TZtCustomSiteContainer::SetActiveControl(vcl::TWinControl* value) {
  if (!value) return;
  if (fFocused) {
    if (RevealSiteControl(value) && value->CanFocus()) value->SetFocus();
    return;
  }
  if (fPins && fPins->ContainsControl(value)) fActiveControl->SetComponent(value);
}

TZtSiteContainerStatus TZtCustomSiteContainer::GetStatus() {
  TZtSiteContainerStatus status;
  if (fSite) status.Include(scActive);
  if (fVisible) status.Include(scVisible);
  if (fFocused) status.Include(scFocused);
  return status;
}

bool TZtCustomSiteContainer::CanCloseSiteNow() {
  bool answer = true;
  if (fSite) WindowEvents()->CloseQuery(answer);
  if (answer && GetFrozen()) answer = false;
  fClosePrepared = answer;
  return answer;
}

void TZtCustomSiteContainer::CloseSite() {
  // The site may drop its own reference to the container on the way.
  IPtr<IZtSiteContainer> self(static_cast<IZtSiteContainer*>(this));
  if (fSite && fRoll && !fRoll->GetRollSite()) {
    if (fClosePrepared || CanCloseSiteNow()) {
      IPtr<IZtSite> site = fSite;
      fRoll->SetRollSite(site.get());
      SetSite(nullptr);
      IPtr<IZtRollSite> cached;
      if (Supports(fRoll->GetRollSite().get(), cached)) cached->StopDetailed();
    }
  }
  if (fSite && (fClosePrepared || CanCloseSiteNow())) {
    IPtr<IZtSite> site = fSite;
    site->SetContainer(nullptr);
    site->Close();
  }
}

}  // namespace zt
