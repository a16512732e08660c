#include "base/lib/cmpl/uZtInfoGridPanel.h"

#include "platform/graphics/GfxGraphics.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/uZtBevel.h"
#include "zt/zcl/uZtButton.h"
#include "zt/zcl/uZtLabel.h"
#include "zt/zcl/uZtPanel.h"

namespace zt {

namespace {

// The system look draws each part as a raised box; a custom style draws
// the parts flat on the panel.
bool InfoPanelSystemLook() {
  return vcl::TStyleManager::Enabled() && vcl::StyleServices()->IsSystemStyle();
}

String NumberText(Integer value) { return rtl::IntToStr(value) + u" "; }

Integer gInfoPanelMeasureCount = 0;

}  // namespace

Integer ZtInfoPanelMeasureCount() { return gInfoPanelMeasureCount; }

Integer ZtInfoPanelMeasureText(StringView text) {
  ++gInfoPanelMeasureCount;
  auto* label = new TZtLabel(nullptr);
  Integer width = 0;
  try {
    label->Font()->SetName(u"MS Shell Dlg 2");
    label->SetAutoSize(true);
    label->SetCaption(text);
    width = label->Width();
  } catch (...) {
    rtl::FreeObject(label);
    throw;
  }
  rtl::FreeObject(label);
  return width + CFxDPIScaling::ScaleByFont(1);
}

TZtInfoGridPanel::TZtInfoGridPanel(vcl::TComponent* owner) : TZCLInfoGridPanel(owner) {
  SetWidth(269);
  SetHeight(25);

  fSummaryPanel = NewPart();
  fLabelSummaryDesc = NewLabel(fSummaryPanel, String(u" ") + SZtInfoPanelTotal, false);
  fActual = NewLabel(fSummaryPanel, u"0 ", true);
  fLabelSummaryDividerDesc = NewLabel(fSummaryPanel, SZtInfoPanelOf, false);
  fAll = NewLabel(fSummaryPanel, u"0 ", true);
  ArrangeSummary();

  fSpacePanel = new TZtPanel(this);
  fSpacePanel->SetParent(this);
  fSpacePanel->SetAlign(vcl::alLeft);
  fSpacePanel->SetBevelOuter(vcl::bvNone);
  fSpacePanel->SetBevelInner(vcl::bvNone);
  fSpacePanel->SetShowCaption(false);
  fSpacePanel->SetWidth(5);

  fSelectedPanel = NewPart();
  fLabelSelectedDesc = NewLabel(fSelectedPanel, String(u" ") + SZtInfoPanelSelected, false);
  fSelected = NewLabel(fSelectedPanel, u"0 ", true);
  ArrangeSelected();

  fRecordCountButton = new TZtButton(this);
  fRecordCountButton->SetParent(this);
  fRecordCountButton->SetName(u"btnRecordCount");
  fRecordCountButton->SetAlign(vcl::alLeft);
  fRecordCountButton->OnClick = rtl::MethodOf<&TZtInfoGridPanel::RecordCountButtonClick>(this);
  fRecordCountButton->SetVisible(false);
  fRecordCountButton->SetHint(SZtInfoPanelCountButtonHint);
  fRecordCountButton->SetShowHint(true);
  fRecordCountButton->Font()->SetHeight(CFxDPIScaling::UnscaleByFont(fRecordCountButton->Font()->Height()));
  InitRecordCountButtonCaption();

  const TZCLPanelColor partColor = InfoPanelSystemLook() ? pcTabSheetGray : pcTransparent;
  for (TZtPanel* part : {fSummaryPanel, fSpacePanel, fSelectedPanel}) part->SetPanelColor(partColor);

  fAllCount = 0;
  SetSelectedCount(0);
  SetActual(0);
}

TZtPanel* TZtInfoGridPanel::NewPart() {
  auto* part = new TZtPanel(this);
  part->SetParent(this);
  part->SetAlign(vcl::alLeft);
  part->SetBevelOuter(vcl::bvNone);
  part->SetBevelInner(vcl::bvNone);
  part->SetShowCaption(false);
  if (InfoPanelSystemLook()) {
    auto* bevel = new TZtBevel(part);
    bevel->SetParent(part);
    bevel->SetAlign(vcl::alClient);
    bevel->SetShape(vcl::bsBox);
    bevel->SetStyle(vcl::bsRaised);
  }
  return part;
}

TZtLabel* TZtInfoGridPanel::NewLabel(TZtPanel* part, StringView caption, bool bold) {
  auto* label = new TZtLabel(part);
  label->SetParent(part);
  label->SetCaption(caption);
  label->SetLayout(vcl::tlCenter);
  if (bold) {
    label->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
    label->Font()->SetHeight(CFxDPIScaling::UnscaleByFont(label->Font()->Height()));
  }
  return label;
}

void TZtInfoGridPanel::SetSummaryTexts(bool noRecords) {
  if (fFiltered) {
    fLabelSummaryDesc->SetCaption(u"");
    fLabelSummaryDividerDesc->SetCaption(u"");
    fAll->SetCaption(u"");
    fActual->SetCaption(SZtInfoPanelUnknown);
    SetHint(SZtInfoPanelFilteredHint);
    SetParentShowHint(false);
    SetShowHint(true);
  } else if (noRecords) {
    fLabelSummaryDesc->SetCaption(String(u" ") + SZtInfoPanelNoRecords);
    fLabelSummaryDividerDesc->SetCaption(u"");
    fActual->SetCaption(u"");
    fAll->SetCaption(u"");
  } else {
    fLabelSummaryDesc->SetCaption(String(u" ") + SZtInfoPanelRecord);
    fLabelSummaryDividerDesc->SetCaption(SZtInfoPanelOf);
  }
}

void TZtInfoGridPanel::SetAllCount(Integer value) {
  const bool paging = IsPaging();
  fAllCount = paging ? 0 : value;
  if (paging) {
    fSummaryPanel->SetVisible(false);
    fRecordCountButton->SetVisible(true);
  } else if (value != 0) {
    SetSummaryTexts(false);
    fAll->SetCaption(NumberText(value));
  } else {
    SetSummaryTexts(true);
    fActualNumber = 0;
  }
  ArrangeSummary();
  AutoSizePanel();
}

void TZtInfoGridPanel::SetActual(Integer value) {
  if (IsPaging()) {
    fActualNumber = 0;
    return;
  }
  if (fAllCount == 0) {
    fActualNumber = 0;
    SetSummaryTexts(true);
  } else if (value != fActualNumber) {
    fActualNumber = value;
    SetSummaryTexts(false);
    fActual->SetCaption(NumberText(value));
  } else {
    return;
  }
  ArrangeSummary();
  AutoSizePanel();
}

void TZtInfoGridPanel::SetSelectedCount(Integer value) {
  if (value == fSelectedCount) return;
  if (value <= 0) {
    fSpacePanel->SetVisible(false);
    fSelectedPanel->SetVisible(false);
  } else {
    if (!fSelectedPanel->Visible()) {
      // Each part moved to the left edge goes before the others: the order
      // from the left ends summary (or button), space, selected.
      fSelectedPanel->SetVisible(true);
      fSelectedPanel->SetLeft(0);
      fSpacePanel->SetVisible(true);
      fSpacePanel->SetLeft(0);
      if (IsPaging()) {
        fRecordCountButton->SetVisible(true);
        fRecordCountButton->SetLeft(0);
      } else {
        fSummaryPanel->SetVisible(true);
        fSummaryPanel->SetLeft(0);
        fRecordCountButton->SetVisible(false);
      }
    }
    fSelected->SetCaption(NumberText(value));
    if (!IsPaging()) SetSummaryTexts(fAllCount == 0 && !fFiltered);
  }
  ArrangeSelected();
  AutoSizePanel();
  fSelectedCount = value;
}

void TZtInfoGridPanel::SetMultiSelect(bool value) {
  if (value == fMultiSelect) return;
  fMultiSelect = value;
  if (!value) {
    fSelectedPanel->SetVisible(false);
    fSpacePanel->SetVisible(false);
    AutoSizePanel();
  }
}

void TZtInfoGridPanel::ArrangeSummary() {
  if (!fSummaryPanel || !fSummaryPanel->Visible()) return;
  const Integer h = Height() - 2 * BorderWidth();
  const auto centre = [h](TZtLabel* l) { return (h - l->Height()) / 2; };
  fLabelSummaryDesc->SetLeft(fLeftTextSpace);
  fLabelSummaryDesc->SetTop(centre(fLabelSummaryDesc));
  fActual->SetLeft(fLabelSummaryDesc->Left() + fLabelSummaryDesc->Width() + 2);
  fActual->SetTop(centre(fActual));
  fLabelSummaryDividerDesc->SetLeft(fActual->Left() + fActual->Width() + 2);
  fLabelSummaryDividerDesc->SetTop(fLabelSummaryDesc->Top());
  fAll->SetLeft(fLabelSummaryDividerDesc->Left() + fLabelSummaryDividerDesc->Width() + 2);
  fAll->SetTop(centre(fAll));
  fSummaryPanel->SetWidth(fAll->Left() + fAll->Width() + 2);
}

void TZtInfoGridPanel::ArrangeSelected() {
  if (!fSelectedPanel || !fSelectedPanel->Visible()) return;
  const Integer h = Height() - 2 * BorderWidth();
  fLabelSelectedDesc->SetLeft(fLeftTextSpace);
  fLabelSelectedDesc->SetTop((h - fLabelSelectedDesc->Height()) / 2);
  fSelected->SetLeft(fLabelSelectedDesc->Left() + fLabelSelectedDesc->Width() + 2);
  fSelected->SetTop((h - fSelected->Height()) / 2);
  fSelectedPanel->SetWidth(fSelected->Left() + fSelected->Width() + 2);
}

void TZtInfoGridPanel::AutoSizePanel() {
  if (!fAutoSize || !fSelectedPanel) return;
  Integer width = IsPaging() ? fRecordCountButton->Width() : fSummaryPanel->Width();
  if (fSelectedPanel->Visible()) width += fSelectedPanel->Width() + fSpacePanel->Width();
  SetWidth(width);
}

void TZtInfoGridPanel::InitRecordCountButtonCaption() {
  fRecordCountButton->SetCaption(SZtInfoPanelCountButton);
  AdjustRecordCountButtonWidth();
}

void TZtInfoGridPanel::UpdateRecordCount() {
  if (fRecordCountButton->Visible()) fRecordCountButton->Click();
}

void TZtInfoGridPanel::RecordCountButtonClick(TObject*) {
  const Integer count = OnRecordCount ? OnRecordCount() : 0;
  const Integer position = OnRecordPosition ? OnRecordPosition() : 0;
  if (count != 0)
    fRecordCountButton->SetCaption(String(SZtInfoPanelRecord) + NumberText(position) + SZtInfoPanelOf +
                                   rtl::IntToStr(count));
  else
    fRecordCountButton->SetCaption(SZtInfoPanelNoRecords);
  AdjustRecordCountButtonWidth();
}

void TZtInfoGridPanel::AdjustRecordCountButtonWidth() {
  const String caption = fRecordCountButton->Caption();
  const vcl::TFontData font = vcl::DefaultFontData();
  const Integer ppi = vcl::ScreenPixelsPerInch();
  if (fMeasuredWidth < 0 || caption != fMeasuredCaption || !(font == fMeasuredFont) || ppi != fMeasuredPPI) {
    fMeasuredWidth = ZtInfoPanelMeasureText(caption) + 23;
    fMeasuredCaption = caption;
    fMeasuredFont = font;
    fMeasuredPPI = ppi;
  }
  fRecordCountButton->SetWidth(fMeasuredWidth);
  AutoSizePanel();
}

void TZtInfoGridPanel::Loaded() {
  TZCLInfoGridPanel::Loaded();
  ArrangeSummary();
  fSelectedCount = -1;
  SetSelectedCount(0);
  AutoSizePanel();
}

void TZtInfoGridPanel::WndProc(vcl::TMessage& message) {
  if (message.Msg == vcl::WM_SIZE) {
    ArrangeSummary();
    ArrangeSelected();
    AutoSizePanel();
  }
  TZCLInfoGridPanel::WndProc(message);
}

void InitializeZtInfoGridPanel() {
  vcl::RegisterClasses({TZCLInfoGridPanel::StaticClass(), TZtInfoGridPanel::StaticClass()});
}

void FinalizeZtInfoGridPanel() {
  vcl::UnRegisterClass(TZtInfoGridPanel::StaticClass());
  vcl::UnRegisterClass(TZCLInfoGridPanel::StaticClass());
}

}  // namespace zt
