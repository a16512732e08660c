// The framework's panel: a platform panel whose background is a colour
// role (`PanelColor`) rather than a raw colour, so that it follows the
// style and its named colours; children ask it for that background
// (`IZCLCustPanelBackgroundColor`). It can carry a sunken client edge,
// shows a dotted frame in the designer, and lays itself out as a modal
// dialog's bottom button row when `BottomInModalDialog` is on. While the
// style engine is on, the style paints the panel's border (its edit
// border) and a transparent panel shows what its parent paints under it;
// without it the panel draws the platform's bevels.
//
// The button row (`TAdjustInModalDialog`): every framework panel in the
// row takes the form-title background, the row is 33 pixels high (scaled)
// without bevels, framework buttons become at least 75 x 25 (scaled, wider
// when their caption needs it), and the free controls (alNone) line up at
// the right edge with 6 pixels before each non-panel control, vertically
// centred; a sub-panel aligned alLeft lines its own controls up from its
// left edge. `GetOptimalWidth` is the width the row needs: the widths of
// the visible alNone/alLeft/alRight controls, 6 for each non-panel one,
// plus 42.
//
// Named colours come from the style service of the top application
// context; without one the panel takes the platform colour of its role
// (clBtnFace, white, clAppWorkSpace; its Color for a style-defined name),
// which the active style maps as it maps every system colour. Main thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "platform/vcl/VclExtCtrls.h"
#include "zt/zcl/iControls.h"
#include "zt/zcl/iZCLOverlapControl.h"
#include "zt/zcl/iZtLabelOnPanel.h"

namespace zt {

// The effective background colour of a container (child panels and
// buttons ask their parent).
struct IZCLCustPanelBackgroundColor : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{54A433A6-D528-479A-8132-ADDD50C2EE6A}");
  virtual vcl::TColor GetBackgroundColor() = 0;
};

using TZCLCustPanelOnWndProcPropertyMethod = rtl::TMethod<void(vcl::TMessage&)>;

class TZCLCustPanel : public vcl::TCustomPanel,
                      public virtual IZCLOverlappedControlInfo,
                      public virtual IZCLOverlappedControl,
                      public virtual IZCLCustPanelBackgroundColor,
                      public virtual IZtWinControl,
                      public virtual IZtLabelOnPanel {
  VCL_CLASS(TZCLCustPanel, vcl::TCustomPanel)
  ZT_INTERFACE_TABLE(vcl::TCustomPanel, IZCLOverlappedControlInfo, IZCLOverlappedControl,
                     IZCLCustPanelBackgroundColor, IZtWinControl, IZtLabelOnPanel)

  enum TZCLPanelColor : Byte {
    pcDefault, pcCustom, pcWizardWhite, pcTabSheetGray, pcStyleDefined, pcTransparent, pcFormTitleBackground,
    pcCustomStrict
  };

  // The layout of a dialog's bottom button row: one node per control.
  class TAdjustInModalDialog {
   public:
    TAdjustInModalDialog(vcl::TControl* control, bool hasParent);
    ~TAdjustInModalDialog();
    TAdjustInModalDialog(const TAdjustInModalDialog&) = delete;
    TAdjustInModalDialog& operator=(const TAdjustInModalDialog&) = delete;

    // Sizes and places the row's controls.
    static void Adjust(vcl::TControl* control);
    // The width the row needs; nothing changes.
    static Integer GetOptimalWidth(vcl::TControl* control);

    bool HasParent() const { return FHasParent; }
    vcl::TControl* Control() const { return FControl; }
    vcl::TAlign Align() const { return FAlign; }
    void SetAlign(vcl::TAlign value) { FAlign = value; }
    Integer Left() const { return FLeft; }
    void SetLeft(Integer value) { FLeft = value; }
    Integer Top() const { return FTop; }
    void SetTop(Integer value) { FTop = value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer value) { FWidth = value; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer value) { FHeight = value; }
    // The child nodes, in sorted order; the node owns them.
    const std::vector<std::unique_ptr<TAdjustInModalDialog>>& Controls() const { return FControls; }

   private:
    void Fill();
    void SizePass();
    void ArrangePass();
    Integer OptimalWidth() const;
    void PlaceFromLeft();
    void PlaceFromRight();

    bool FHasParent;
    vcl::TAlign FAlign;
    Integer FTop, FLeft, FWidth, FHeight;
    vcl::TControl* FControl;
    std::vector<std::unique_ptr<TAdjustInModalDialog>> FControls;
  };

  explicit TZCLCustPanel(vcl::TComponent* owner = nullptr);
  ~TZCLCustPanel() override;

  TZCLPanelColor PanelColor() const { return fPanelColor; }
  void SetPanelColor(TZCLPanelColor value);
  const String& ColorStyleDefName() const { return fColorStyleDefName; }
  void SetColorStyleDefName(StringView value);
  // The colour last looked up for ColorStyleDefName.
  vcl::TColor StyleDefColor() const { return fStyleDefColor; }
  bool PaintBorder() const { return fPaintBorder; }
  // Re-creates the window (a sunken client edge).
  void SetPaintBorder(bool value);
  bool DesignFrame() const { return fDesignFrame; }
  void SetDesignFrame(bool value) { fDesignFrame = value; }
  bool BottomInModalDialog() const { return fBottomInModalDialog; }
  // Laid out on the next resize or BottomInModalDialogAdjust.
  void SetBottomInModalDialog(bool value) { fBottomInModalDialog = value; }
  const TZCLCustPanelOnWndProcPropertyMethod& OnWndProc() const { return fOnWndProc; }
  void SetOnWndProc(TZCLCustPanelOnWndProcPropertyMethod value) { fOnWndProc = value; }
  using vcl::TCustomControl::Canvas;

  void BottomInModalDialogAdjust();
  // The button row's width with BottomInModalDialog, else Width.
  Integer GetOptimalWidth();

  // IZCLCustPanelBackgroundColor (and the restoring colour of overlap
  // bands)
  vcl::TColor GetBackgroundColor() override;
  // IZCLOverlappedControlInfo
  TPoint GetScreenOrigin() override;
  TRect GetOverlapRect(const TRect& rect, TZCLOverlappingDirection direction) override;
  vcl::HWND GetHandle() override { return Handle(); }
  TRect GetClientRectInWindow() override;
  // IZCLOverlappedControl: through the panel's executor, made on first use
  bool Overlap(vcl::HWND handle, TRect& screenRect, TZCLOverlappingDirection direction, vcl::TColor color) override;
  void RemoveOverlap(vcl::HWND handle, TZCLOverlappingDirection direction) override;
  void RefreshOverlaps() override;
  // IZtWinControl
  vcl::TWinControl* GetParent() override { return Parent(); }
  void SetParent(vcl::TWinControl* value) override { vcl::TCustomPanel::SetParent(value); }
  vcl::TWinControl* GetControl() override { return this; }
  String TabbedParentPath() override;
  bool IsOnVisiblePage() override;
  // IZtLabelOnPanel
  bool GetLabelFontColor(vcl::TColor& color) override;

  virtual void PanelColorChanged(TZCLPanelColor value) {}
  // Looks a pcStyleDefined colour up again.
  virtual void StyleChanged();

  void WndProc(vcl::TMessage& message) override;
  void Loaded() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;
  static void RegisterMessages();

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void Paint() override;
  void LoadStyleDefColor();

  void WMEraseBkgnd(vcl::TMessage& m);
  void WMNCPaint(vcl::TMessage& m);
  IZCLOverlappedControl* Executor();
  void WMPrintClient(vcl::TMessage& m);
  void WMSize(vcl::TMessage& m);
  void ZtStyleChanged(vcl::TMessage& m);
  void ZtFormActiveChanged(vcl::TMessage& m);

 private:
  TZCLPanelColor fPanelColor = pcDefault;
  String fColorStyleDefName;
  vcl::TColor fStyleDefColor = 0;
  bool fPaintBorder = false;
  bool fDesignFrame = true;
  bool fBottomInModalDialog = false;
  TZCLCustPanelOnWndProcPropertyMethod fOnWndProc;
  IPtr<IZCLOverlappedControl> fOverlappedExecutor;
};

class TZCLPanel : public TZCLCustPanel {
  VCL_CLASS(TZCLPanel, TZCLCustPanel)
  explicit TZCLPanel(vcl::TComponent* owner = nullptr) : TZCLCustPanel(owner) {}
};

void InitializeZCLPanel();
void FinalizeZCLPanel();

}  // namespace zt
