// Action managers: an action list that also keeps the look (an action-bar
// style) of the bars its commands are shown on, and the bars themselves.
//
// A bar (`TCustomActionBar`) shows the client items (`TActionClient`) of
// the bar item (`TActionBarItem`) that names it in its manager's
// `ActionBars`; each client stands for one command (a caption, an action,
// an image, a shortcut, sub-clients). What shows a client on a bar is an
// action control (`TCustomActionControl`), made by the bar for each
// client it is asked to show: of the class the bar's style answers
// (`TActionBarStyle::GetControlClass`), which the bar's
// OnGetControlClass may replace. A control measures and draws the
// client's row; the platform's own item control draws a plain menu row.
//
// The colours a bar's rows are drawn with are its colour map
// (`TCustomActionBarColorMap`): the bar's maker creates one of the class
// its style answers (`TActionBarStyle::GetColorMapClass`; the platform's
// default answers the system colours, `TStandardColorMap`), gives it to the
// bar for the bar's life and frees it after the bar; the bar keeps a
// reference only.
//
// Styles are kept by name in one list (`ActionBarStyles`), made when the
// unit starts with the platform's default style ("Platform Default") and
// freed when it ends (nil before and after); `RegisterActnBarStyle` adds
// one (the list owns it), `UnRegisterActnBarStyle` takes it out and frees
// it. A manager's Style is a reference: it never frees it.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesComponent.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclShortCuts.h"

namespace vcl {

class TActionBarStyle;
class TActionClients;
class TCanvas;
class TCustomActionBar;
class TCustomActionManager;

inline constexpr char16_t DefaultActnBarStyle[] = u"Platform Default";

// One command shown on a bar. `Tag` is what its maker keeps with it (a
// menu keeps the menu item it stands for).
class TActionClient : public TCollectionItem {
  VCL_CLASS(TActionClient, TCollectionItem)
  explicit TActionClient(TCollection* collection = nullptr);
  ~TActionClient() override;

  const String& Caption() const { return fCaption; }
  void SetCaption(StringView value) { fCaption = String(value); }
  // Forgotten when the action is freed.
  TBasicAction* Action() const { return fAction; }
  void SetAction(TBasicAction* value);
  TObject* Tag() const { return fTag; }
  void SetTag(TObject* value) { fTag = value; }
  Integer ImageIndex() const { return fImageIndex; }
  void SetImageIndex(Integer value) { fImageIndex = value; }
  TShortCut ShortCut() const { return fShortCut; }
  void SetShortCut(TShortCut value) { fShortCut = value; }
  bool Default() const { return fDefault; }
  void SetDefault(bool value) { fDefault = value; }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value) { fHelpContext = value; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool value) { fVisible = value; }
  // The clients below this one (a sub-menu).
  TActionClients* Items() const { return fItems.get(); }
  bool HasItems() const;
  // The action as a custom action (nil for none or another kind).
  TCustomAction* CustomAction() const;

 private:
  void ActionFreed(TComponent* action);
  String fCaption;
  TBasicAction* fAction = nullptr;
  TObject* fTag = nullptr;
  Integer fImageIndex = -1;
  TShortCut fShortCut = 0;
  bool fDefault = false;
  Integer fHelpContext = 0;
  bool fVisible = true;
  std::unique_ptr<TActionClients> fItems;
  std::unique_ptr<TComponent> fWatch;
};

class TActionClients : public TOwnedCollection {
  VCL_CLASS(TActionClients, TOwnedCollection)
  explicit TActionClients(TPersistent* owner);
  TActionClient* Add() { return static_cast<TActionClient*>(TOwnedCollection::Add()); }
  TActionClient* ActionClient(Integer index) const { return static_cast<TActionClient*>(Items(index)); }
  // Whether the bar gives the clients accelerators of its own.
  bool AutoHotKeys() const { return fAutoHotKeys; }
  void SetAutoHotKeys(bool value) { fAutoHotKeys = value; }

 private:
  bool fAutoHotKeys = true;
};

// The item of a manager's ActionBars that names a bar: its clients are
// what the bar shows.
class TActionBarItem : public TActionClient {
  VCL_CLASS(TActionBarItem, TActionClient)
  explicit TActionBarItem(TCollection* collection = nullptr) : TActionClient(collection) {}
  ~TActionBarItem() override;
  TCustomActionBar* ActionBar() const { return fActionBar; }
  // The bar takes this item as its action client (and leaves the old).
  void SetActionBar(TCustomActionBar* value);
  bool AutoSize() const { return fAutoSize; }
  void SetAutoSize(bool value) { fAutoSize = value; }

 private:
  friend class TCustomActionBar;
  TCustomActionBar* fActionBar = nullptr;
  bool fAutoSize = true;
};

class TActionBars : public TOwnedCollection {
  VCL_CLASS(TActionBars, TOwnedCollection)
  explicit TActionBars(TPersistent* owner);
  TActionBarItem* Add() { return static_cast<TActionBarItem*>(TOwnedCollection::Add()); }
  TActionBarItem* ActionBar(Integer index) const { return static_cast<TActionBarItem*>(Items(index)); }
};

// The colours of a bar's rows; a new map takes them from `UpdateColors`.
class TCustomActionBarColorMap : public TComponent {
  VCL_CLASS(TCustomActionBarColorMap, TComponent)
  explicit TCustomActionBarColorMap(TComponent* owner = nullptr) : TComponent(owner) {}
  // Sets every colour from the look the map stands for (nothing here).
  virtual void UpdateColors() {}

  TColor Color = clMenu;                  // the rows' background
  TColor FontColor = clMenuText;          // an enabled row's text
  TColor SelectedColor = clHighlight;     // the selected row's background
  TColor SelectedFontColor = clHighlightText;
  TColor DisabledFontColor = clGrayText;  // a disabled row's text
  TColor FrameColor = clBtnShadow;        // lines and frames
};
using TCustomColorMapClass = TClassOf<TCustomActionBarColorMap>;

// The system's menu colours.
class TStandardColorMap : public TCustomActionBarColorMap {
  VCL_CLASS(TStandardColorMap, TCustomActionBarColorMap)
  explicit TStandardColorMap(TComponent* owner = nullptr);
  void UpdateColors() override;
};

// A new colour map of `cls` (the standard one for none) with its colours
// set; the caller owns it.
TCustomActionBarColorMap* NewColorMap(TCustomColorMapClass cls);

// Shows one client on a bar: its row's size and drawing. Owned by the bar.
class TCustomActionControl : public TComponent {
  VCL_CLASS(TCustomActionControl, TComponent)
  explicit TCustomActionControl(TComponent* owner = nullptr) : TComponent(owner) {}

  TActionClient* ActionClient() const { return fActionClient; }
  void SetActionClient(TActionClient* value) { fActionClient = value; }
  // The bar that made it (its owner).
  TCustomActionBar* ActionBar() const;
  // The width and height the row would get come in; the control may
  // change them.
  virtual void CalcBounds(TCanvas* canvas, Integer& width, Integer& height) {}
  // Draws the whole row.
  virtual void DrawItem(TCanvas* canvas, const TRect& rect, bool selected) {}

 private:
  TActionClient* fActionClient = nullptr;
};
using TCustomActionControlClass = TClassOf<TCustomActionControl>;

// The platform's menu row: the caption, the shortcut at the right, a
// check mark in the gutter, the highlight colours when selected.
class TXPStyleMenuItem : public TCustomActionControl {
  VCL_CLASS(TXPStyleMenuItem, TCustomActionControl)
  explicit TXPStyleMenuItem(TComponent* owner = nullptr) : TCustomActionControl(owner) {}
  void DrawItem(TCanvas* canvas, const TRect& rect, bool selected) override;
};

using TGetControlClassEvent = rtl::TMethod<void(TCustomActionBar*, TActionClient*, TCustomActionControlClass&)>;

// The look of bars: which control shows a client.
class TActionBarStyle : public TObject {
 public:
  virtual String StyleName() const = 0;
  virtual TCustomActionControlClass GetControlClass(TCustomActionBar* bar, TActionClient* item) = 0;
  // The class of the colour map a bar of this look gets: the system's
  // colours here.
  virtual TCustomColorMapClass GetColorMapClass(TCustomActionBar* bar);
};

// The platform's default look: plain menu rows.
class TPlatformDefaultStyleActionBars : public TActionBarStyle {
 public:
  String StyleName() const override { return DefaultActnBarStyle; }
  TCustomActionControlClass GetControlClass(TCustomActionBar* bar, TActionClient* item) override;
};

class TActionBarStyleList {
 public:
  Integer Count() const { return Integer(fStyles.size()); }
  TActionBarStyle* Style(Integer index) const { return fStyles.at(size_t(index)).get(); }
  // The style of that name (ignoring case), nil when none.
  TActionBarStyle* StyleNamed(StringView name) const;
  // The style named DefaultActnBarStyle, else the first, else nil.
  TActionBarStyle* DefaultStyle() const;

 private:
  friend void RegisterActnBarStyle(TActionBarStyle* style);
  friend void UnRegisterActnBarStyle(TActionBarStyle* style);
  std::vector<std::unique_ptr<TActionBarStyle>> fStyles;
};

// The list of styles; nil while the unit is not started.
TActionBarStyleList* ActionBarStyles();
void RegisterActnBarStyle(TActionBarStyle* style);
void UnRegisterActnBarStyle(TActionBarStyle* style);

// A bar showing the clients of its action client.
class TCustomActionBar : public TComponent {
  VCL_CLASS(TCustomActionBar, TComponent)
  explicit TCustomActionBar(TComponent* owner = nullptr) : TComponent(owner) {}
  ~TCustomActionBar() override;

  // The bar item naming this bar; nil until one does.
  TActionBarItem* ActionClient() const { return fActionClient; }
  TCustomActionManager* ActionManager() const;
  // The manager's style (nil without one).
  TActionBarStyle* Style() const;
  // The control showing `client`, made on first asking (nil for nil).
  TCustomActionControl* ControlFor(TActionClient* client);
  // The class the style answers, then OnGetControlClass's; nil when
  // neither gives one.
  TCustomActionControlClass ControlClassFor(TActionClient* client);
  // Frees the controls made so far.
  void ClearControls();
  // The colours its rows are drawn with; a reference (nil: none given).
  TCustomActionBarColorMap* ColorMap() const { return fColorMap; }
  void SetColorMap(TCustomActionBarColorMap* value) { fColorMap = value; }

  TGetControlClassEvent OnGetControlClass;

 private:
  friend class TActionBarItem;
  TActionBarItem* fActionClient = nullptr;
  std::vector<TCustomActionControl*> fControls;
  TCustomActionBarColorMap* fColorMap = nullptr;
};

// An action list with a style and the bars it feeds.
class TCustomActionManager : public TCustomActionList {
  VCL_CLASS(TCustomActionManager, TCustomActionList)
  explicit TCustomActionManager(TComponent* owner = nullptr);
  ~TCustomActionManager() override;

  TActionBarStyle* Style() const { return fStyle; }
  void SetStyle(TActionBarStyle* value) { fStyle = value; }
  TActionBars* ActionBars() const { return fActionBars.get(); }

 private:
  TActionBarStyle* fStyle = nullptr;
  std::unique_ptr<TActionBars> fActionBars;
};

class TActionManager : public TCustomActionManager {
  VCL_CLASS(TActionManager, TCustomActionManager)
  explicit TActionManager(TComponent* owner = nullptr) : TCustomActionManager(owner) {}
};

// Unit start-up: the style list with the platform's default style.
void InitializeVclActnMan();
void FinalizeVclActnMan();

}  // namespace vcl
