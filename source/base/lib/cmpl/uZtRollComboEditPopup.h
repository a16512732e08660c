// The suggestion popup of roll combo edits: a framework popup window under
// the edit holding an owner-drawn list of the roll's suggestions for the
// typed text. Each line is a suggestion's identification; a line shows the
// caption, an optional second row (smaller) and, over the first suggestion
// of a group, a header band; the words of the searched text are drawn bold
// wherever they occur (diacritics and case ignored), nothing for an error
// suggestion, which is drawn red. While a new search is under way
// (`StartUpdateWhisperer`) the texts are italic and headers show a
// magnifier. With the system's combo-box animation on (VclWindowsAnimate.h)
// the popup slides open downwards in 200 ms when it is shown.
//
// Keys reach the popup from its edit: Ctrl+Home and Ctrl+End go to the
// first and last suggestion, Home and End stay with the edit (End also
// copies the highlighted caption into it), Left and Right stay with the
// edit, everything else moves through the list. A click on a line closes
// the popup accepting that line. The popup never takes the focus or the
// activation from its edit.
#pragma once

#include "base/lib/Core/Roll.Interfaces.h"
#include "platform/graphics/GfxBitmap.h"
#include "zt/profilere/iProfiler.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zcl/uZCLPopupWindow.h"

namespace zt {

using TZtOnSetTextToEditEvent = rtl::TMethod<void(rtl::TObject*, const String&)>;
using TGetDataItemEvent = rtl::TMethod<IPtr<IZtWhispererItem>(const String&)>;

struct IZtOnSetTextToEditEventInjection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{27E4895E-DAA3-4550-9077-A904790E99BD}");
  virtual void SetOnSetTextToEditEvent(const TZtOnSetTextToEditEvent& value) = 0;
};

// The words of `words` (upper case, without diacritics) searched in `text`
// with its diacritics removed and upper-cased: the 1-based position in
// `text` of the earliest (0: none; equal positions: the later word of the
// list), and in `length` how many code units of `text` it covers (whole
// characters, with the marks that follow them).
Integer ZtFindFilterWord(const std::vector<String>& words, StringView text, Integer& length);

class TZtPopupRollListBox : public TZCLListBox, public virtual IZtProfilerProperty {
  VCL_CLASS(TZtPopupRollListBox, TZCLListBox)
  explicit TZtPopupRollListBox(vcl::TComponent* owner = nullptr);
  ~TZtPopupRollListBox() override;
  ZT_INTERFACE_TABLE(TZCLListBox, IZtProfilerProperty)

  bool IsOnlyAutoCompleteDataSource() const { return fIsOnlyAutoCompleteDataSource; }
  void SetIsOnlyAutoCompleteDataSource(bool value) { fIsOnlyAutoCompleteDataSource = value; }
  TGetDataItemEvent OnGetDataItemEvent;
  const String& FilterText() const { return fFilter; }
  void SetFilterText(const String& value);
  bool IsLoading() const { return fIsLoading; }
  void SetIsLoading(bool value);
  // Measures every line (storing its height); answers the height of the
  // first `maxCalculateItem` lines.
  Integer MeasureItems(Integer maxCalculateItem);
  Integer NormalTextHeight();
  Integer SmallTextHeight();

  IPtr<IZtProfiler> GetProfiler() override { return fProfiler; }
  void SetProfiler(IZtProfiler* value) override { fProfiler = IPtr<IZtProfiler>(value); }
  void WndProc(vcl::TMessage& message) override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;

 private:
  void MeasureLine(vcl::TWinControl* control, Integer index, Integer& height);
  void DrawLine(vcl::TWinControl* control, Integer index, vcl::TRect rect, vcl::TOwnerDrawState state);
  void DrawHighlightedText(const std::vector<String>& words, vcl::TRect rect, Integer top, const String& text);
  Integer fNormalHeightFont = -1;
  Integer fSmallHeightFont = -1;
  Integer fNormalFontSize = 10;
  Integer fSmallFontSize = 8;
  String fFilter;
  vcl::TBitmap* fFindImg = nullptr;
  bool fIsOnlyAutoCompleteDataSource = false;
  bool fIsLoading = false;
  IPtr<IZtProfiler> fProfiler;
};

class TZtRollComboEditPopup : public TZCLPopupWindow,
                              public virtual IZtOnSetTextToEditEventInjection,
                              public virtual IZtOnGetRollEventInjection {
  VCL_CLASS(TZtRollComboEditPopup, TZCLPopupWindow)
  explicit TZtRollComboEditPopup(vcl::TComponent* owner);
  ~TZtRollComboEditPopup() override;
  ZT_INTERFACE_TABLE(TZCLPopupWindow, IZtOnSetTextToEditEventInjection, IZtOnGetRollEventInjection)

  Integer ItemCount() const;
  TZtPopupRollListBox* List() const { return fControl; }
  Integer DisplayCount() const { return fDisplayCount; }
  // Refills the list with the roll's suggestions for the text; true when
  // there are some. A nested call answers false and changes nothing.
  bool UpdateWhisperer(const String& text, IZtBusinessObject* dataObject);
  void StartUpdateWhisperer();
  void StopUpdateWhisperer();

  // The highlighted suggestion (an IZtWhispererItem), or a null item.
  IPtr<IInterface> GetValue() override;
  void SetValue(IInterface*) override {}
  void Show(vcl::TPoint origin) override;
  void KeyDown(Word& key, vcl::TShiftState shift) override;
  void SetOnGetRollEvent(const TZtOnGetRollEvent& value) override { fOnGetRoll = value; }
  void SetOnSetTextToEditEvent(const TZtOnSetTextToEditEvent& value) override { fOnSetTextToEditEvent = value; }

 protected:
  void KeyPress(rtl::Char&) override {}

 private:
  bool InternalUpdateWhisperer(const String& text, IZtBusinessObject* dataObject);
  void AdjustWidth();
  void ListMouseClick(rtl::TObject* sender, vcl::TMouseButton button, vcl::TShiftState shift, Integer x, Integer y);
  IPtr<IZtWhispererItem> GetDataItem(const String& itemID);
  IPtr<IZtProfiler> Profiler();

  Integer fDisplayCount = 6;
  TZtPopupRollListBox* fControl = nullptr;
  IPtr<IZtWhispererItems> fData;
  TZtOnGetRollEvent fOnGetRoll;
  bool fUpdatingWhisperer = false;
  String fActuallySearched;
  bool fUseActuallySearched = false;
  TZtOnSetTextToEditEvent fOnSetTextToEditEvent;
  IPtr<IZtProfiler> fProfiler;
};

}  // namespace zt
