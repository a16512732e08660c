// The style engine: style services that draw the elements of controls
// (buttons, tabs, scroll bars, edits, ...) either in the system look or in a
// custom style read from a style file, and the style manager that knows
// the styles, the active one, the engine and the style hooks registered
// per control class.
//
// `StyleServices()` is the active style. The system style (`IsSystemStyle`)
// draws with the platform's frame controls and system colours; a custom
// style (`TCustomStyle`, loaded from a style file, StyleFile.h) draws every
// element from its description in the file and answers its own colours.
// Drawing operations take a device context and return false when they
// drew nothing.
//
// Style hooks (StyleHooks.h) paint controls under a custom style. They are
// registered per control class (`TStyleManager::RegisterStyleHook`); a
// registration is counted, so registering the same pair twice needs two
// unregistrations, and the latest registration for a class wins. The
// engine gives a window control the hook of its class or its nearest
// ancestor class when it first handles a message while the engine is set
// (`InitStyleAPI` installs it into the window kernel, `FinalizeStyleAPI`
// removes it and frees every hook). `TStyleManager::Reset` returns to the
// system style with the engine's default hooks and those the units
// registered at their start-up (tests run both looks, and leave the
// registrations as they found them).
//
// Everything runs on the main thread.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxDC.h"
#include "platform/rtl/RtlException.h"
#include "platform/styles/StyleFile.h"
#include "platform/styles/StyleThemes.h"
#include "platform/vcl/VclMessages.h"

namespace vcl {

class TCustomImageList;
class TWinControl;
class TStyleHook;
class TStyleEngine;

RTL_DECLARE_EXCEPTION(ECustomStyleException, Exception)
RTL_DECLARE_EXCEPTION(EStyleEngineException, Exception)

// Text options of DrawText: an explicit text colour and friends.
enum TStyleTextFlag : Byte { stfTextColor, stfBorderColor, stfBorderSize, stfShadowColor, stfGlowSize };
using TStyleTextFlags = rtl::TSet<TStyleTextFlag>;
struct TStyleTextOptions {
  TStyleTextFlags Flags;
  TColor TextColor = clNone;
  TColor BorderColor = clNone;
  Integer BorderSize = 0;
  TColor ShadowColor = clNone;
  Integer GlowSize = 0;
};

enum TElementMargin : Byte { emContent, emCaption, emSizing };
enum TElementColor : Byte { ecBorderColor, ecFillColor, ecTextColor, ecGlyphColor, ecGradientColor1, ecGradientColor2 };

// Style services: what every style answers.
class TCustomStyleServices : public rtl::TObject {
 public:
  TCustomStyleServices() = default;
  ~TCustomStyleServices() override = default;

  virtual String Name() const = 0;
  // The style engine is on (always, while a style exists).
  bool Enabled() const { return true; }
  // Drawing is possible: the style has what it draws with.
  virtual bool Available() const { return true; }
  virtual bool IsSystemStyle() const { return false; }

  // The details of a detail kind; a style may map a kind otherwise.
  virtual TThemedElementDetails GetElementDetails(TThemedButton detail) { return vcl::GetElementDetails(detail); }
  virtual TThemedElementDetails GetElementDetails(TThemedExplorerBar detail) {
    return vcl::GetElementDetails(detail);
  }
  virtual TThemedElementDetails GetElementDetails(TThemedStartPanel detail) {
    return vcl::GetElementDetails(detail);
  }
  template <class TDetail>
  TThemedElementDetails GetElementDetails(TDetail detail) {
    return vcl::GetElementDetails(detail);
  }

  // Draws the element into `rect` (clipped to `clip` when given).
  bool DrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip = nullptr,
                   Integer dpi = 0);
  // Draws text in the element's text colour (or the options' colour) with
  // DT_ flags; with DT_CALCRECT it measures into `rect` instead.
  bool DrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect, Cardinal flags,
                const TStyleTextOptions& options = {}, Integer dpi = 0);
  bool DrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect, TTextFormat format,
                TColor color = clNone, Integer dpi = 0);
  // The platform's DrawEdge (BDR_*, BF_*) in the style's colours; with
  // BF_ADJUST `rect` shrinks to the inside.
  bool DrawEdge(HDC dc, const TThemedElementDetails& details, TRect& rect, Cardinal edges, Cardinal flags);
  // Draws image `index` of `images` centred in `rect`.
  bool DrawIcon(HDC dc, const TThemedElementDetails& details, const TRect& rect, TCustomImageList* images,
                Integer index);
  // The part of `bounds` where an element's content goes.
  bool GetElementContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds, TRect& content,
                             Integer dpi = 0);
  bool GetElementSize(HDC dc, const TThemedElementDetails& details, TElementSize kind, TSize& size,
                      Integer dpi = 0);
  bool GetElementSize(HDC dc, const TThemedElementDetails& details, const TRect& rect, TElementSize kind,
                      TSize& size, Integer dpi = 0);
  bool GetElementMargins(HDC dc, const TThemedElementDetails& details, TElementMargin kind,
                         TElementMargins& margins, Integer dpi = 0);
  bool GetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color);
  bool HasTransparentParts(const TThemedElementDetails& details);

  // Paints the border of `control`'s window (a client edge or a thin
  // border) over its frame in this style's edit border, normal or disabled
  // after the control; the client area and the window's own scroll bars
  // are left alone, and the box between two scroll bars is filled with the
  // style's button face when `eraseLRCorner`. Nothing for a control
  // without a window or without a border.
  void PaintBorder(TWinControl* control, bool eraseLRCorner);
  // Draws into `dc` (origin at `wnd`'s client origin) what `wnd`'s parent
  // shows under `wnd`: its background (WM_ERASEBKGND) and what it paints
  // (WM_PRINTCLIENT), only inside `bounds` (client coordinates of `wnd`)
  // when given. With `onlyIfTransparent` and an element given, only when
  // the element has transparent parts. False when nothing was drawn.
  bool DrawParentBackground(HWND wnd, HDC dc, const TThemedElementDetails* details, bool onlyIfTransparent,
                            const TRect* bounds = nullptr);

  // A system colour (clBtnFace ...) as this style paints it (RGB); other
  // colours come back unchanged.
  virtual TColor GetSystemColor(TColor color) = 0;
  virtual TColor GetStyleColor(TStyleColor color) = 0;
  virtual TColor GetStyleFontColor(TStyleFont font) = 0;

 protected:
  virtual bool DoDrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                             Integer dpi) = 0;
  virtual bool DoDrawText(HDC dc, const TThemedElementDetails& details, StringView text, TRect& rect,
                          Cardinal flags, const TStyleTextOptions& options, Integer dpi);
  virtual bool DoDrawEdge(HDC dc, const TThemedElementDetails& details, TRect& rect, Cardinal edges,
                          Cardinal flags);
  virtual bool DoGetElementContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds,
                                       TRect& content, Integer dpi);
  virtual bool DoGetElementSize(HDC dc, const TThemedElementDetails& details, const TRect* rect,
                                TElementSize kind, TSize& size, Integer dpi);
  virtual bool DoGetElementMargins(HDC dc, const TThemedElementDetails& details, TElementMargin kind,
                                   TElementMargins& margins, Integer dpi);
  virtual bool DoGetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) = 0;
  // The text colour of an element in this style.
  virtual TColor ElementTextColor(const TThemedElementDetails& details);
};

// The operating system's look: frame controls, edges and system colours.
class TSystemStyle : public TCustomStyleServices {
 public:
  String Name() const override { return u"Windows"; }
  bool IsSystemStyle() const override { return true; }
  TColor GetSystemColor(TColor color) override;
  TColor GetStyleColor(TStyleColor color) override;
  TColor GetStyleFontColor(TStyleFont font) override;

 protected:
  bool DoDrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                     Integer dpi) override;
  bool DoGetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) override;
};

// A style read from a style file. Descendants change single points of its
// drawing through the Do* operations.
class TCustomStyle : public TCustomStyleServices {
 public:
  TCustomStyle();
  explicit TCustomStyle(TStyleData data);
  ~TCustomStyle() override;

  String Name() const override;
  bool Available() const override { return fSource != nullptr; }

  // Reads the style data (raises EStyleFileError for a damaged file,
  // EFOpenError for one that cannot be opened).
  void LoadFromFile(const String& fileName);
  void LoadFromStream(rtl::TStream* stream);
  // The loaded style data; nil before loading.
  const TStyleData* Source() const { return fSource.get(); }

  TColor GetSystemColor(TColor color) override;
  TColor GetStyleColor(TStyleColor color) override;
  TColor GetStyleFontColor(TStyleFont font) override;

 protected:
  // The engine's start-up and clean-up (the kernel's entry, the default
  // hooks); see TStyleManager.
  static void InitStyleAPI();
  static void FinalizeStyleAPI();

  bool DoDrawElement(HDC dc, const TThemedElementDetails& details, const TRect& rect, const TRect* clip,
                     Integer dpi) override;
  bool DoGetElementContentRect(HDC dc, const TThemedElementDetails& details, const TRect& bounds, TRect& content,
                               Integer dpi) override;
  bool DoGetElementSize(HDC dc, const TThemedElementDetails& details, const TRect* rect, TElementSize kind,
                        TSize& size, Integer dpi) override;
  bool DoGetElementMargins(HDC dc, const TThemedElementDetails& details, TElementMargin kind,
                           TElementMargins& margins, Integer dpi) override;
  bool DoGetElementColor(const TThemedElementDetails& details, TElementColor kind, TColor& color) override;
  bool DoDrawEdge(HDC dc, const TThemedElementDetails& details, TRect& rect, Cardinal edges,
                  Cardinal flags) override;

 private:
  std::unique_ptr<TStyleData> fSource;
};

// The active style (the system style when no other is set).
TCustomStyleServices* StyleServices();

// A reference to a style hook class: its name and how it is made.
struct TStyleHookClassInfo {
  String Name;
  TStyleHook* (*Create)(TWinControl* control);
};
using TStyleHookClass = const TStyleHookClassInfo*;
// The reference of hook class `T` (constructible from a TWinControl*).
template <class T>
TStyleHookClass StyleHookClass(const char16_t* name) {
  static const TStyleHookClassInfo info{name, [](TWinControl* c) -> TStyleHook* { return new T(c); }};
  return &info;
}

// A reference to an engine class.
struct TStyleEngineClassInfo {
  String Name;
  TStyleEngine* (*Create)();
};
using TStyleEngineClass = const TStyleEngineClassInfo*;

// The style engine: hands window messages to the hooks of controls.
class TStyleEngine : public rtl::TObject {
 public:
  static TStyleEngineClass StaticClass();
  TStyleEngine() = default;
  ~TStyleEngine() override;

  // The hook that paints `control`, made on first use; nil without one.
  TStyleHook* HookOf(TWinControl* control, bool create);
  bool HandleMessage(TWinControl* control, TMessage& message);
  bool PaintControl(TWinControl* control, HDC dc);
  void ControlDestroyed(TWinControl* control);
  // Frees the hooks made of `hookClass` (all with nil).
  void FreeHooks(TStyleHookClass hookClass);
  Integer HookCount() const { return fHookCount; }

 private:
  struct THookEntry {
    TStyleHookClass Class;
    TStyleHook* Hook;  // nil: the control's class has no hook
  };
  std::unordered_map<TWinControl*, THookEntry> fHooks;
  Integer fHookCount = 0;
};

enum TSystemHook : Byte { shMenus, shDialogs, shToolTips };
using TSystemHooks = rtl::TSet<TSystemHook>;

// The style manager (class operations only).
class TStyleManager {
 public:
  TStyleManager() = delete;

  // The active style and the system style.
  static TCustomStyleServices* ActiveStyle();
  static TCustomStyleServices* SystemStyle();
  static bool IsCustomStyleActive();
  // Styles are on: an engine class is set.
  static bool Enabled();

  // Makes `style` the active style (registering it when it is not). Every
  // control of every window is told (CM_STYLECHANGED, parents first) and
  // every window is repainted.
  static void SetStyle(TCustomStyleServices* style);
  // By registered name (ignoring case); EStyleEngineException when none.
  static void SetStyle(StringView name);
  static bool TrySetStyle(StringView name);
  // Reads a style file and registers the style (the manager owns it).
  static TCustomStyleServices* LoadFromFile(const String& fileName);
  static bool IsValidStyle(const String& fileName);
  // A style made by the caller; the manager owns it from then on.
  static void RegisterStyle(TCustomStyleServices* style);
  // Unregisters and frees a style; the active one first gives way to the
  // system style.
  static void UnRegisterStyle(TCustomStyleServices* style);
  static std::vector<String> StyleNames();

  static TStyleEngineClass EngineClass();
  // Sets (or with nil removes) the engine; hooks of the old engine go.
  static void SetEngineClass(TStyleEngineClass engineClass);
  static TStyleEngine* Engine();

  static TSystemHooks SystemHooks();
  static void SetSystemHooks(TSystemHooks hooks);

  // Counted registration of a hook class for a control class.
  static void RegisterStyleHook(TPersistentClass controlClass, TStyleHookClass hookClass);
  static void UnRegisterStyleHook(TPersistentClass controlClass, TStyleHookClass hookClass);
  // The registration count of the pair (0: not registered).
  static Integer StyleHookRegistrations(TPersistentClass controlClass, TStyleHookClass hookClass);
  // The hook class for a control class: the latest registration for the
  // class or its nearest ancestor; nil without one.
  static TStyleHookClass HookClassFor(TPersistentClass controlClass);

  // Start-up and clean-up of the engine in the window kernel.
  static void InitStyleAPI();
  static void FinalizeStyleAPI();
  static bool StyleAPIActive();

  // Back to the system style with the engine set, no custom style
  // registered, and the hooks as the units' start-up left them: the default
  // hooks and the registrations the units made (tests).
  static void Reset();
};

// Unit start-up and clean-up (zt/zrl/uUnitList.cpp).
void InitializeStyleServices();
void FinalizeStyleServices();

}  // namespace vcl
