// The area helpers' base and the base detail form.
#include "base/lib/profilerw/rProfilerArea.h"

#include "base/lib/Core/uRepObj.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"

#include "zt/zrl/iZRLGuids.h"

namespace zt {

bool ZtProfilerOpenClass(TZtPersistCustomDescriptor& aDesc, StringView aPackedGuid) {
  const TGUID id = ZRLGuid::Unpack(aPackedGuid);
  return !id.IsNull() && aDesc.Open(id, toReadOnly);
}

TZtProfilerAreaFormClass TZtProfilerAreaFrame::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerAreaForm>();
}

// The virtual GetFormClass picks the class, so an area changes its form without overriding this.
// The helper is set before InitFrameForm because the form's constructor cannot know it yet; the
// form then holds a reference to it.
TZtProfilerAreaForm* TZtProfilerAreaFrame::CreateFrameForm(vcl::TComponent* aOwner) {
  TZtProfilerAreaForm* form = GetFormClass().Create(aOwner);
  form->SetProfilerArea(this);
  form->InitFrameForm();
  return form;
}

TZtProfilerAreaForm::TZtProfilerAreaForm(vcl::TComponent* aOwner) : vcl::TForm(aOwner) {
  SetCaption(u"Detail");
  SetClientWidth(400);
  SetClientHeight(120);
  // Made in the base constructor, so a derived form finds the panel ready for its own controls.
  pnFrame = NewClientPanel(u"pnFrame", this);
  lblDescription = new TZCLLabel(this);
  lblDescription->SetName(u"lblDescription");
  lblDescription->SetCaption(SZtProfilerNoDetail);
  lblDescription->SetLeft(8);
  lblDescription->SetTop(8);
  lblDescription->SetParent(pnFrame);
}

TZtProfilerAreaForm::~TZtProfilerAreaForm() = default;

TZCLPanel* TZtProfilerAreaForm::NewClientPanel(StringView aName, vcl::TWinControl* aParent) {
  // The form owns the panel whatever its parent is, so a panel docked elsewhere is still freed
  // with the form.
  auto* panel = new TZCLPanel(this);
  panel->SetName(aName);
  // Cleared after SetName, since the VCL copies a new name into a caption that still equals the
  // old one.
  panel->SetCaption(u"");
  panel->SetBevelOuter(vcl::bvNone);
  panel->SetParent(aParent);
  panel->SetAlign(vcl::alClient);
  return panel;
}

TZtSynEdit* TZtProfilerAreaForm::NewTextView(vcl::TWinControl* aParent, Integer aFontSize) {
  auto* edit = new TZtSynEdit(this);
  // The fixed name allows one such view per form: the VCL refuses two components of one name under
  // the same owner.
  edit->SetName(u"synText");
  edit->SetParent(aParent);
  edit->SetAlign(vcl::alClient);
  edit->SetBorderStyle(vcl::bsNone);
  edit->Font()->SetName(u"Courier New");
  edit->Font()->SetSize(aFontSize);
  edit->Gutter()->SetShowLineNumbers(true);
  return edit;
}

vcl::TWinControl* TZtProfilerAreaForm::DockTo() const { return pnFrame->Parent(); }

void TZtProfilerAreaForm::SetDockTo(vcl::TWinControl* aValue) {
  pnFrame->SetParent(aValue);
  // Comes after the move, because destroying a window destroys its child windows too.
  if (HandleAllocated()) DestroyHandle();
}

void TZtProfilerAreaForm::ActivateFrameForm() { pnFrame->SetVisible(true); }

void TZtProfilerAreaForm::DeactivateFrameForm() { pnFrame->SetVisible(false); }

void TZtProfilerAreaForm::UpdateData(IZtMethodStatistics* aStatistics) {
  // Checked here, ahead of the virtual call, so the overrides need no check of their own.
  ZT_ASSERT(aStatistics);
  DoUpdateData(aStatistics);
}

}  // namespace zt
