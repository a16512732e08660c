// The record-count panel shown under a data grid: which record is current
// of how many (" Záznam: 5 z 120 "), and how many are selected
// (" Označené: 3 "). A data set that cannot count without asking its server
// (a paging one) gets a button instead, which fetches count and position
// when clicked. The panel knows nothing of grids or data sets: its owner
// feeds it through the properties and answers its events.
#pragma once

#include "platform/rtl/RtlEvents.h"
#include "platform/graphics/GfxTypes.h"
#include "zt/zcl/uZCLInfoGridPanel.h"

namespace zt {

class TZtPanel;
class TZtLabel;
class TZtButton;

using TZtOnIsPagingDataSetEvent = rtl::TMethod<bool()>;
using TZtOnRecordCountEvent = rtl::TMethod<Integer()>;

inline constexpr char16_t SZtInfoPanelTotal[] = u"Celkom: ";
inline constexpr char16_t SZtInfoPanelRecord[] = u"Záznam: ";
inline constexpr char16_t SZtInfoPanelOf[] = u"z ";
inline constexpr char16_t SZtInfoPanelNoRecords[] = u"Žiadne záznamy";
inline constexpr char16_t SZtInfoPanelSelected[] = u"Označené: ";
inline constexpr char16_t SZtInfoPanelCountButton[] = u"Počet záznamov";
inline constexpr char16_t SZtInfoPanelCountButtonHint[] =
    u"Zobrazí počet záznamov v databáze vyhovujúcich vybranému filtru.";
inline constexpr char16_t SZtInfoPanelFilteredHint[] =
    u"Spôsob filtrovania zoznamu neumožňuje zobraziť\r\npočet záznamov a aktuálnu pozíciu.";
inline constexpr char16_t SZtInfoPanelUnknown[] = u"???";

class TZtInfoGridPanel : public TZCLInfoGridPanel {
  VCL_CLASS(TZtInfoGridPanel, TZCLInfoGridPanel)
  explicit TZtInfoGridPanel(vcl::TComponent* owner = nullptr);

  Integer AllCount() const { return fAllCount; }
  // 0 while the data set pages (the button shows instead of the summary).
  void SetAllCount(Integer value);
  Integer SelectedCount() const { return fSelectedCount; }
  // Above 0 shows the selected part right of the summary; else hides it.
  void SetSelectedCount(Integer value);
  Integer Actual() const { return fActualNumber; }
  // Stays 0 while there are no records or the data set pages.
  void SetActual(Integer value);
  bool MultiSelect() const { return fMultiSelect; }
  // Off hides the selected part.
  void SetMultiSelect(bool value);
  bool Filtered() const { return fFiltered; }
  // Shows "???" from the next change of the texts on.
  void SetFiltered(bool value) { fFiltered = value; }
  // The panel's width follows its parts (the control's own AutoSize is
  // another thing: fitting a control to its children).
  bool PanelAutoSize() const { return fAutoSize; }
  void SetPanelAutoSize(bool value) { fAutoSize = value; }
  Integer LeftTextSpace() const { return fLeftTextSpace; }
  void SetLeftTextSpace(Integer value) { fLeftTextSpace = value; }
  TZtOnIsPagingDataSetEvent OnIsPagingDataSet;
  TZtOnRecordCountEvent OnRecordCount;
  TZtOnRecordCountEvent OnRecordPosition;

  void InitRecordCountButtonCaption();
  // Clicks the record-count button when it shows, fetching both again.
  void UpdateRecordCount();

  // The parts, for the owner's layout and for tests.
  TZtPanel* SummaryPanel() const { return fSummaryPanel; }
  TZtPanel* SelectedPanel() const { return fSelectedPanel; }
  TZtPanel* SpacePanel() const { return fSpacePanel; }
  TZtButton* RecordCountButton() const { return fRecordCountButton; }
  TZtLabel* SummaryCaption() const { return fLabelSummaryDesc; }
  TZtLabel* ActualLabel() const { return fActual; }
  TZtLabel* DividerLabel() const { return fLabelSummaryDividerDesc; }
  TZtLabel* AllLabel() const { return fAll; }
  TZtLabel* SelectedCaption() const { return fLabelSelectedDesc; }
  TZtLabel* SelectedLabel() const { return fSelected; }

  void Loaded() override;
  void WndProc(vcl::TMessage& message) override;

 private:
  bool IsPaging() { return OnIsPagingDataSet && OnIsPagingDataSet(); }
  void SetSummaryTexts(bool noRecords);
  void ArrangeSummary();
  void ArrangeSelected();
  void AutoSizePanel();
  void RecordCountButtonClick(TObject* sender);
  void AdjustRecordCountButtonWidth();
  TZtPanel* NewPart();
  TZtLabel* NewLabel(TZtPanel* part, StringView caption, bool bold);

  TZtPanel* fSummaryPanel = nullptr;
  TZtPanel* fSelectedPanel = nullptr;
  TZtPanel* fSpacePanel = nullptr;
  TZtLabel* fLabelSummaryDesc = nullptr;
  TZtLabel* fLabelSummaryDividerDesc = nullptr;
  TZtLabel* fLabelSelectedDesc = nullptr;
  TZtLabel* fSelected = nullptr;
  TZtLabel* fAll = nullptr;
  TZtLabel* fActual = nullptr;
  TZtButton* fRecordCountButton = nullptr;
  // The button caption last measured, the measuring font and density of
  // that time, and its width: the owner sets the same caption again on
  // every refresh, and measuring makes a label. Another default font or
  // density measures again.
  String fMeasuredCaption;
  vcl::TFontData fMeasuredFont;
  Integer fMeasuredPPI = 0;
  Integer fMeasuredWidth = -1;
  bool fMultiSelect = false;
  bool fFiltered = false;
  Integer fAllCount = 0;
  bool fAutoSize = true;
  Integer fSelectedCount = -1;
  Integer fActualNumber = 0;
  Integer fLeftTextSpace = 5;
};

// The width of `text` in a label of the dialog font, plus one font-scaled
// pixel.
Integer ZtInfoPanelMeasureText(StringView text);
// How many texts ZtInfoPanelMeasureText has measured so far (each one
// makes and frees a label), for tests and benchmarks.
Integer ZtInfoPanelMeasureCount();

// Unit start-up: both info panels are registered for form streams.
void InitializeZtInfoGridPanel();
void FinalizeZtInfoGridPanel();

}  // namespace zt
