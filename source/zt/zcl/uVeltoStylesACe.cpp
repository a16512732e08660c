/*
 * Loads the application's own visual style, draws the elements and texts that need special
 * treatment, and switches between that style and the system's, along with the named colours and
 * images that depend on it. DoInitialize has to run before a style is set: it creates the style
 * manager, the style object, the colour table and the control hooks, and DoFinalize takes them
 * down again. Setting the own style loads its file, makes it active, fills the colour table and
 * then reloads the images; colours come after activation because some are sampled from what the
 * active style draws. A flag records whether the style object has been handed to the style
 * manager, which decides who frees it.
 */
#include "zt/zcl/uVeltoStylesACe.h"

#include <filesystem>

#include "platform/graphics/GfxBitmap.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/styles/StyleSettings.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uZCLCheckBox.h"
#include "zt/zrl/iZRLZantorEnv.h"
#include "zt/zrl/iZantorEnvACe.h"
#include "zt/zrl/uFunc.h"
#include "zt/zrl/uZRLSpecialLogs.h"

namespace zt {

namespace {

constexpr char16_t SVeltoStyleName[] = u"Kestrix";
// The placeholder takes the full path of the file.
constexpr char16_t SCannotLoadVsf[] = u"Nemôžem nahrať VSF súbor %s";
constexpr char16_t SStyleLoadError[] = u"Pri načítaní štýlu %s došlo k chybe.";
constexpr char16_t SStyleApplyError[] = u"Pri nastavovaní vizuálneho štýlu došlo k chybe.";
constexpr char16_t SColorNotDefinedInStyle[] =
    u"Nebola nájdená žiadna definícia farby %0:s v štýlovom QCL súbore ani v súbore východiskových farieb "
    u"(default.qcl).";

bool StyleFileExists(const String& fileName) {
  // With an error code the check does not throw: a missing or unreadable path gives false, and so
  // does a folder.
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(StringToUtf8(fileName)), ec);
}

const char16_t* StyleBoolText(bool value) { return value ? u"True" : u"False"; }

}  // namespace

// --- the own style ----------------------------------------------------------------------

namespace {

// Where a text object puts its text, by the style's alignment name.
struct TVeltoTextPosition {
  Integer Horizontal;  // 0 left, 1 centre, 2 right
  Integer Vertical;    // 0 top, 1 middle, 2 bottom
};

bool VeltoTextPosition(StringView align, TVeltoTextPosition& position) {
  static constexpr struct {
    const char16_t* Name;
    TVeltoTextPosition Position;
  } kAligns[] = {{u"taTopLeft", {0, 0}},    {u"taTopCenter", {1, 0}},    {u"taTopRight", {2, 0}},
                 {u"taLeft", {0, 1}},       {u"taCenter", {1, 1}},       {u"taRight", {2, 1}},
                 {u"taBottomLeft", {0, 2}}, {u"taBottomCenter", {1, 2}}, {u"taBottomRight", {2, 2}}};
  // The name is compared without regard to case. An unknown name leaves the caller's position as
  // it was.
  for (const auto& a : kAligns)
    if (SameText(align, a.Name)) {
      position = a.Position;
      return true;
    }
  return false;
}

// Fills the area around (x, y) bounded by `border` (within `limit`).
void VeltoFloodFill(vcl::TCanvas* canvas, Integer x, Integer y, vcl::TColor border, const TRect& limit) {
  // A stack of points takes the place of recursion, so a large area cannot exhaust the call stack.
  std::vector<TPoint> stack{TPoint(x, y)};
  const vcl::TColor fill = canvas->Brush()->Color();
  const vcl::TColor borderRGB = vcl::ColorToRGB(border), fillRGB = vcl::ColorToRGB(fill);
  while (!stack.empty()) {
    const TPoint p = stack.back();
    stack.pop_back();
    // The limit is tested before the pixel is read; right and bottom are exclusive. It also stops
    // the fill from running away when the border has a gap.
    if (p.X < limit.Left || p.X >= limit.Right || p.Y < limit.Top || p.Y >= limit.Bottom) continue;
    const vcl::TColor here = vcl::ColorToRGB(canvas->Pixels(p.X, p.Y));
    // A pixel already filled is skipped like the border, which ends the loop although each filled
    // point pushes its four neighbours, the one it came from included. A start point in either
    // colour fills nothing.
    if (here == borderRGB || here == fillRGB) continue;
    canvas->SetPixels(p.X, p.Y, fill);
    stack.push_back(TPoint(p.X + 1, p.Y));
    stack.push_back(TPoint(p.X - 1, p.Y));
    stack.push_back(TPoint(p.X, p.Y + 1));
    stack.push_back(TPoint(p.X, p.Y - 1));
  }
}

}  // namespace

void TZtVeltoStyle::LoadFromFile(const String& fileName) {
  // Others may keep the file open for reading or writing meanwhile.
  rtl::TFileStream stream(fileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
  const Int64 size = stream.Size();
  auto read = [&stream, size] {
    std::string bytes(size_t(size), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), Integer(bytes.size()));
    return bytes;
  };
  // Parsing is skipped when the file holds the very bytes parsed last time. The sizes are compared
  // first, so a file of another length is not read just for this test.
  if (fParsed && size == Int64(fParsedBytes.size())) {
    if (read() == fParsedBytes) return;
    // The comparison has read to the end, and the parser must start at the beginning.
    stream.SetPosition(0);
  }
  // The mark is cleared before parsing and set after it. If LoadFromStream throws, the next call
  // parses again instead of trusting half-loaded data.
  fParsed = false;
  LoadFromStream(&stream);
  // The parser has moved the position, so the stream is rewound before the bytes are kept for the
  // next comparison.
  stream.SetPosition(0);
  fParsedBytes = read();
  fParsed = true;
}

vcl::TThemedElementDetails TZtVeltoStyle::GetElementDetails(vcl::TThemedButton detail) {
  // A default button looks pressed.
  if (detail == vcl::tbPushButtonDefaulted) return {vcl::teButton, 1, 2};
  return TZtFriendlyCustomStyle::GetElementDetails(detail);
}

vcl::TThemedElementDetails TZtVeltoStyle::GetElementDetails(vcl::TThemedExplorerBar) {
  // Each explorer bar detail gets the look of a normal push button, whatever was asked for.
  return {vcl::teButton, 1, 0};
}

vcl::TThemedElementDetails TZtVeltoStyle::GetElementDetails(vcl::TThemedStartPanel) { return {vcl::tePanel, 0, 0}; }

bool TZtVeltoStyle::DoGetElementContentRect(vcl::HDC dc, const vcl::TThemedElementDetails& details,
                                            const TRect& bounds, TRect& content, Integer dpi) {
  const bool result = TZtFriendlyCustomStyle::DoGetElementContentRect(dc, details, bounds, content, dpi);
  // A content rectangle without width and height would leave the caller no room, so the full
  // bounds are given and the call counts as successful. One that is empty in a single direction is
  // kept.
  if (content.Right == content.Left && content.Bottom == content.Top) {
    content = bounds;
    return true;
  }
  return result;
}

bool TZtVeltoStyle::DoDrawElement(vcl::HDC dc, const vcl::TThemedElementDetails& details, const TRect& rect,
                                  const TRect* clip, Integer dpi) {
  if (details.Element == vcl::teHeader && details.Part == vcl::HP_HEADERSORTARROW_PART) {
    // Other arrow states paint nothing and still report success, so the caller does not draw an
    // arrow of its own.
    if (details.State != 0 && details.State != 1) return true;
    const vcl::TColor color = GetStyleFontColor(vcl::sfHeaderSectionTextNormal);
    vcl::TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Pen()->SetStyle(vcl::psSolid);
    canvas.Pen()->SetColor(color);
    canvas.Brush()->SetStyle(vcl::bsSolid);
    canvas.Brush()->SetColor(color);
    const Integer l = rect.Left, t = rect.Top;
    if (details.State == 0) {
      // State 0 points up: the base runs from 4 to 12 at height 11 and the tip is at 8, 7. The
      // limit ends at 13 and 12 because its right and bottom are exclusive. The fill starts at 8,
      // 9, inside the outline.
      canvas.Polyline({TPoint(l + 4, t + 11), TPoint(l + 12, t + 11), TPoint(l + 8, t + 7), TPoint(l + 4, t + 11)});
      VeltoFloodFill(&canvas, l + 8, t + 9, color, TRect(l + 4, t + 7, l + 13, t + 12));
    } else {
      // State 1 is the same triangle upside down, with its base at height 7 and its tip at 11, so
      // the fill starts one pixel higher, nearer the wide side.
      canvas.Polyline({TPoint(l + 4, t + 7), TPoint(l + 12, t + 7), TPoint(l + 8, t + 11), TPoint(l + 4, t + 7)});
      VeltoFloodFill(&canvas, l + 8, t + 8, color, TRect(l + 4, t + 7, l + 13, t + 12));
    }
    // The device context belongs to the caller, so the canvas lets go of it before it is
    // destroyed.
    canvas.SetHandle(nullptr);
    return true;
  }
  try {
    return TZtFriendlyCustomStyle::DoDrawElement(dc, details, rect, clip, dpi);
  } catch (const Exception&) {
    // A window part that cannot be drawn is left to the window.
    if (details.Element == vcl::teWindow) return false;
    throw;
  }
}

bool TZtVeltoStyle::DrawOwnText(vcl::HDC dc, const vcl::TThemedElementDetails& details, StringView text,
                                TRect& rect, Cardinal flags, const vcl::TStyleTextOptions& options) {
  const vcl::TStyleData* data = Source();
  // Without style data nothing is drawn, and the false goes back through DoDrawText to its caller.
  if (!data) return false;
  const vcl::TColor color =
      options.Flags.Contains(vcl::stfTextColor) ? options.TextColor : ElementTextColor(details);
  // The style maps a system colour to its own before it becomes plain RGB. The former text colour
  // and background mode are kept and put back at the end, since the caller goes on using the
  // context.
  const vcl::TColorRef oldColor = vcl::SetTextColor(dc, vcl::ColorToRGB(GetSystemColor(color)));
  const Integer oldMode = vcl::SetBkMode(dc, vcl::TRANSPARENT);
  TVeltoTextPosition position{0, 0};
  const bool pushButton = details.Element == vcl::teButton && details.Part == 1;
  // The alignment comes from the style's button object. Top left needs no shift, so it goes the
  // plain way below, as do an unknown alignment and elements that are no push button.
  if (pushButton && VeltoTextPosition(data->ObjectProperty(u"Button", u"TextAlign"), position) &&
      (position.Horizontal != 0 || position.Vertical != 0)) {
    // Measured, then moved inside the button rectangle.
    TRect measured = rect;
    vcl::DrawText(dc, text, measured, flags | vcl::DT_CALCRECT);
    // The free room is halved for the middle and used whole for right or bottom. A text of 60 by
    // 13 in a button of 100 by 30 leaves 40 and 17; centred, it moves by 20 and 8.
    Integer dx = rect.Width() - measured.Width(), dy = rect.Height() - measured.Height();
    dx = position.Horizontal == 0 ? 0 : position.Horizontal == 1 ? dx / 2 : dx;
    dy = position.Vertical == 0 ? 0 : position.Vertical == 1 ? dy / 2 : dy;
    TRect target = rtl::Bounds(rect.Left + dx, rect.Top + dy, measured.Width(), measured.Height());
    vcl::DrawText(dc, text, target, flags);
  } else {
    vcl::DrawText(dc, text, rect, flags);
  }
  vcl::SetBkMode(dc, oldMode);
  vcl::SetTextColor(dc, oldColor);
  return true;
}

bool TZtVeltoStyle::DoDrawText(vcl::HDC dc, const vcl::TThemedElementDetails& details, StringView text, TRect& rect,
                               Cardinal flags, const vcl::TStyleTextOptions& options, Integer dpi) {
  using namespace vcl;
  // 1. A label with a colour of its own: plain in that colour.
  if (details.Element == teTextLabel && details.Part == 0 && options.Flags.Contains(stfTextColor) &&
      options.TextColor != clWindowText) {
    // Only the text colour is changed and restored; the background mode stays as the caller set
    // it.
    const TColorRef old = SetTextColor(dc, ColorToRGB(options.TextColor));
    vcl::DrawText(dc, text, rect, flags);
    SetTextColor(dc, old);
    return true;
  }
  // 2. A centred, word-wrapped push-button caption.
  if (details.Element == teButton && details.Part == 1 && !text.empty() && (flags & DT_CENTER) &&
      (flags & DT_WORDBREAK) && !(flags & DT_CALCRECT))
    return DrawOwnText(dc, details, text, rect, flags, options);
  // 3. Popup-menu item text.
  if (details.Element == teMenu && details.Part == 0 && (details.State == 28 || details.State == 29) &&
      !text.empty()) {
    // A measuring call must not paint, so the engine answers it; DrawOwnText is for real drawing.
    if (flags & DT_CALCRECT) return TZtFriendlyCustomStyle::DoDrawText(dc, details, text, rect, flags, options, dpi);
    return DrawOwnText(dc, details, text, rect, flags, options);
  }
  // 4. Window captions: a rectangle above the window moves down into it;
  // no scaling.
  if (details.Element == teWindow) {
    // A rectangle from -5 to 15 becomes 0 to 20: the height is kept. The caller's own rectangle is
    // moved, as it is passed by reference.
    if (rect.Top < 0) rect.Offset(0, -rect.Top);
    return TZtFriendlyCustomStyle::DoDrawText(dc, details, text, rect, flags, options, 0);
  }
  // 5. Toolbar text with an accelerator: light on dark, dark on light.
  TStyleTextOptions own = options;
  // The options are copied first, so the colour chosen here does not reach the caller's.
  if (details.Element == teToolBar && details.Part == 0 && details.State == 2 &&
      text.find(u'&') != StringView::npos) {
    // The top left pixel of the text area stands for the background, so the toolbar must be
    // painted before its text.
    const TColorRef pixel = GetPixel(dc, rect.Left, rect.Top);
    // The plain mean of red, green and blue is the brightness. A pixel of 30, 60, 90 gives 60,
    // below 140, and takes the normal text colour; a mean of exactly 140 already takes the
    // selected one.
    const Integer average = (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3;
    own.Flags.Include(stfTextColor);
    own.TextColor = GetStyleFontColor(average < 140 ? sfToolItemTextNormal : sfToolItemTextSelected);
  }
  // 6. The engine's drawing, unscaled.
  return TZtFriendlyCustomStyle::DoDrawText(dc, details, text, rect, flags, own, 0);
}

// --- the service --------------------------------------------------------------------------

// The colour table of the service: a missing name raises the service's own
// error once a style is loaded.
class TZtVeltoStyleManagerACe::TColorTable : public vcl::TQclColorTable {
 protected:
  vcl::TColor MissingColor(StringView name) override {
    // Until the first style is completely set, a missing name gives white, so that code asking for
    // colours during start-up or loading goes on. Later the error carries the missing name.
    if (!StyleLoaded) return vcl::TColor(0xFFFFFF);
    throw EZtVELTOColorNotDefined(Format(SColorNotDefinedInStyle, {String(name)}));
  }
};

class TZtVeltoStyleManagerACe::TZtStyleManager : public TInterfacedObject, public virtual IZtStyleManager {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtStyleManager)
  void SetStyle(vcl::TCustomStyleServices* style) override {
    vcl::TStyleManager::SetStyle(style);
    // The hooks are emptied after each style set through here, so the engine does not take over
    // the system's menus, dialogs and tooltips.
    vcl::TStyleManager::SetSystemHooks({});
  }
  void UnRegisterStyle(vcl::TCustomStyleServices* style) override {
    // The test looks at the active style, not at the argument: while the system style is active,
    // nothing is unregistered.
    if (!vcl::TStyleManager::ActiveStyle()->IsSystemStyle()) vcl::TStyleManager::UnRegisterStyle(style);
  }
  vcl::TStyleEngineClass GetEngineClass() override { return vcl::TStyleManager::EngineClass(); }
  void SetEngineClass(vcl::TStyleEngineClass engineClass) override { vcl::TStyleManager::SetEngineClass(engineClass); }
  vcl::TCustomStyleServices* GetSystemStyle() override { return vcl::TStyleManager::SystemStyle(); }
  void CallInitStyleAPI() override { TZtFriendlyCustomStyle::CallInitStyleAPI(); }
  void CallFinalizeStyleAPI() override { TZtFriendlyCustomStyle::CallFinalizeStyleAPI(); }
  void RegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) override {
    vcl::TStyleManager::RegisterStyleHook(controlClass, hookClass);
  }
  void UnRegisterStyleHook(vcl::TPersistentClass controlClass, vcl::TStyleHookClass hookClass) override {
    vcl::TStyleManager::UnRegisterStyleHook(controlClass, hookClass);
  }
};

IPtr<IZtStyleManager> ZtNewStyleManager() {
  return IPtr<IZtStyleManager>(NewObject<TZtVeltoStyleManagerACe::TZtStyleManager>());
}

TZtVeltoStyleManagerACe::TZtVeltoStyleManagerACe() = default;

TZtVeltoStyleManagerACe::~TZtVeltoStyleManagerACe() {
  // A registered style belongs to the style manager and must not be deleted here. After DoFinalize
  // the pointer is null, so nothing is freed twice.
  if (fVeltoStyle && !fVeltoStyleRegistered) delete fVeltoStyle;
}

TZtCustomLog* TZtVeltoStyleManagerACe::GetLog() { return LogStyles; }

String TZtVeltoStyleManagerACe::GetStylesFolder() { return ZRLZantorEnv::GetFilePath(u"Styles\\"); }

String TZtVeltoStyleManagerACe::GetDefaultColorFileName() { return GetStylesFolder() + u"default.qcl"; }

// Before DoInitialize and after DoFinalize there is no colour table, and the answer is false.
bool TZtVeltoStyleManagerACe::StyleLoaded() const { return fColorNames && fColorNames->StyleLoaded; }

IPtr<IZtImageListACe> TZtVeltoStyleManagerACe::ImageLists() {
  const IPtr<IZtApplicationContext> context = GetOwnerContext();
  // Without an owner context there are no image lists. The callers take the null result as nothing
  // to reload.
  return context ? ContextQuery<IZtImageListACe>(context.get()) : nullptr;
}

void TZtVeltoStyleManagerACe::ReloadImageLists() {
  if (const IPtr<IZtImageListACe> lists = ImageLists()) lists->ReLoadComponentImages();
}

bool TZtVeltoStyleManagerACe::IsDeveloper() {
  const IPtr<IZtApplicationContext> context = GetOwnerContext();
  // With no context or no environment service the answer is false, so SetSelectedStyle does not
  // force the own style on that account.
  if (!context) return false;
  const IPtr<IZtZantorEnvACe> env = ContextQuery<IZtZantorEnvACe>(context.get());
  return env && env->GetIsDeveloper();
}

void TZtVeltoStyleManagerACe::DoInitialize() {
  inherited::DoInitialize();
  fStyleManager = ZtNewStyleManager();
  // The engine class is in place before the style API is initialised, and DoFinalize clears it
  // again after the API is finalised.
  fStyleManager->SetEngineClass(vcl::TStyleEngine::StaticClass());
  fStyleManager->CallInitStyleAPI();
  // The style is only created here, neither loaded nor active. Until ApplyStyle hands it over,
  // this object owns it.
  fVeltoStyle = new TZtVeltoStyle();
  fVeltoStyleRegistered = false;
  fColorNames = std::make_unique<TColorTable>();
  fSelectedStyle = ssVelto;
  fColorNames->StyleLoaded = false;
  // The hooks go through fStyleManager, so this comes after its creation.
  RegisterStyleHooks(true);
}

TZCLCustRadioButtonStyleHook::TZCLCustRadioButtonStyleHook(vcl::TWinControl* control)
    : vcl::TRadioButtonStyleHook(control) {
  DoubleBuffered = false;
}

void TZCLCustRadioButtonStyleHook::Paint(vcl::TCanvas* canvas) {
  // Without an active custom style the platform's own painting is used.
  if (!vcl::TStyleManager::Enabled() || !vcl::TStyleManager::IsCustomStyleActive()) {
    vcl::TRadioButtonStyleHook::Paint(canvas);
    return;
  }
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  const vcl::TThemedElementDetails details = style->GetElementDetails(MarkDetail());
  canvas->SetFont(Control()->Font());
  const String caption = Control()->Caption();
  vcl::TRect circle;
  // This call also sets the circle's rectangle, which the drawing below needs. The mark is 13 wide
  // and 14 high, and the text gets the room left beside it.
  const vcl::TRect text = ZCLMarkCaptionRect(canvas, Control(), caption, false, vcl::TSize{13, 14}, circle);
  style->DrawElement(canvas->Handle(), details, circle);
  // The caption stands out while the button is focused, checked or under the mouse; the focus is
  // passed on separately as well.
  const bool emphasised = Focused() || CheckState() == 1 || fMouseInControl;
  ZCLDrawMarkCaption(canvas, this, Control(), details, caption, text, false, emphasised, Focused(), false);
}

Integer TZCLCustRadioButtonStyleHook::CheckState() {
  // The control itself is asked, so the mark follows Checked directly. The base class answers for
  // a control that is not a radio button.
  if (auto* radio = dynamic_cast<vcl::TRadioButton*>(Control())) return radio->Checked() ? 1 : 0;
  return vcl::TRadioButtonStyleHook::CheckState();
}

void TZtVeltoStyleManagerACe::RegisterStyleHooks(bool on) {
  const vcl::TStyleHookClass form = vcl::StyleHookClass<TZCLFormStyleHook>(u"TZCLFormStyleHook");
  const vcl::TStyleHookClass radio = vcl::StyleHookClass<TZCLCustRadioButtonStyleHook>(u"TZCLCustRadioButtonStyleHook");
  // The two arrays run in parallel: a class added here needs its hook at the same place below.
  // Registering and unregistering walk the same pairs, so what was added is exactly what is taken
  // back.
  const vcl::TPersistentClass classes[] = {vcl::TCustomForm::StaticClass(), vcl::TForm::StaticClass(),
                                           vcl::TRadioButton::StaticClass(), vcl::TGroupButton::StaticClass()};
  const vcl::TStyleHookClass hooks[] = {form, form, radio, radio};
  for (size_t i = 0; i < std::size(classes); ++i) {
    if (on)
      fStyleManager->RegisterStyleHook(classes[i], hooks[i]);
    else
      fStyleManager->UnRegisterStyleHook(classes[i], hooks[i]);
  }
}

void TZtVeltoStyleManagerACe::DoFinalize() {
  // The registrations are counted: the service takes back its own.
  if (fStyleManager) RegisterStyleHooks(false);
  // A second call finds the pointer null and skips the release of the style, the API and the
  // engine class.
  if (fVeltoStyle) {
    if (fVeltoStyleRegistered) {
      // The style manager owns a style it has been given; unregistering it
      // frees it (the system style takes over when it is the active one).
      vcl::TStyleManager::UnRegisterStyle(fVeltoStyle);
    } else {
      delete fVeltoStyle;
    }
    // The destructor tests this pointer, so it is cleared once the style is gone.
    fVeltoStyle = nullptr;
    fVeltoStyleRegistered = false;
    fStyleManager->CallFinalizeStyleAPI();
    fStyleManager->SetEngineClass(nullptr);
  }
  fColorNames.reset();
  // The style manager wrapper goes after the calls above, which still need it.
  fStyleManager = nullptr;
  inherited::DoFinalize();
}

void TZtVeltoStyleManagerACe::LoadStyleFile(const String& fileName) {
  // A missing file is reported by exception alone. A file that exists but fails to load is shown
  // to the user below.
  if (!StyleFileExists(fileName)) throw ECannotLoadVSF(Format(SCannotLoadVsf, {fileName}));
  LogFmt(llDebug, u"Loading the file %s.", {fileName});
  try {
    fVeltoStyle->LoadFromFile(fileName);
  } catch (const Exception& e) {
    ZtNotifyPlainMessage(Format(SStyleLoadError, {fileName}) + u"\r\n" + e.Message(), nullptr);
    // The user has seen the message, so a silent exception ends the work; the steps that would
    // follow, such as activating the style, do not run.
    Abort();
  }
}

void TZtVeltoStyleManagerACe::ApplyStyle() {
  try {
    // The flag is set before the call. Should SetStyle fail after taking the style, DoFinalize
    // unregisters it rather than deleting an object the style manager may hold.
    fVeltoStyleRegistered = true;
    fStyleManager->SetStyle(fVeltoStyle);
  } catch (const Exception& e) {
    ZtNotifyPlainMessage(String(SStyleApplyError) + u"\r\n" + e.Message(), nullptr);
    Abort();
  }
}

void TZtVeltoStyleManagerACe::ApplyVeltoStyleSteps() {
  LogFmt(llDebug, u"Setting the %s style.", {String(SVeltoStyleName)});
  // The style file and the colour file share the style's name and differ in their extension.
  LoadStyleFile(GetStylesFolder() + SVeltoStyleName + u".vsf");
  ApplyStyle();
  // The colours have to wait for ApplyStyle, because SampleEditButtonColors draws with whichever
  // style is active.
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
}

void TZtVeltoStyleManagerACe::SetVeltoStyle() {
  Log(llDebug, u"Setting the VELTO style.");
  fSelectedStyle = ssVelto;
  ApplyVeltoStyleSteps();
  ReloadImageLists();
  // This comes last, so a colour missing during the first setting is white rather than an error.
  // If a step throws, the flag keeps its former value.
  fColorNames->StyleLoaded = true;
}

void TZtVeltoStyleManagerACe::SetSystemStyle(bool forceVelto) {
  LogFmt(llDebug, u"Setting System Style, Forcing Velto style: %s.", {String(StyleBoolText(forceVelto))});
  const bool enabled = fStyleManager->GetSystemStyle()->Enabled();
  // The system style is really used only when it is enabled and the own style is not forced. Not
  // forced but disabled gives ssSystemForcedVelto, the same as forced.
  if (forceVelto)
    fSelectedStyle = ssSystemForcedVelto;
  else
    fSelectedStyle = enabled ? ssSystem : ssSystemForcedVelto;
  // ReloadColors adds to the table without emptying it, so the system branch relies on this to get
  // rid of the former style's colours.
  fColorNames->Clear();
  LogFmt(llDebug, u"Styles are enabled: %s.", {String(StyleBoolText(enabled))});
  if (fSelectedStyle != ssSystem) {
    Log(llDebug, u"Setting style Velto.");
    ApplyVeltoStyleSteps();
  } else {
    Log(llDebug, u"Setting style using graphics from API Windows.");
    fStyleManager->SetStyle(fStyleManager->GetSystemStyle());
    // The system style has no colour file of its own: the table gets the sampled colours and the
    // default file.
    ReloadColors();
  }
  ReloadImageLists();
  fColorNames->StyleLoaded = true;
}

void TZtVeltoStyleManagerACe::SetSelectedStyle(Integer style, TSelectedStyle defaultStyle) {
  switch (style) {
    case ssSystem:
      SetSystemStyle(false);
      break;
    case ssSystemForcedVelto:
      // A developer gets the own style in any case; for others it depends on whether the system
      // style is enabled.
      SetSystemStyle(IsDeveloper());
      break;
    case ssVelto:
      SetVeltoStyle();
      break;
    default:
      // An unknown number falls back to the default given. The default of that second call is
      // ssVelto, so if the first default is unknown too, the third call ends the recursion.
      SetSelectedStyle(defaultStyle, ssVelto);
  }
}

void TZtVeltoStyleManagerACe::SetStyleFromRegistry(TSelectedStyle) { SetSelectedStyle(ssVelto, ssVelto); }

void TZtVeltoStyleManagerACe::SaveSelectedStyleToRegistry() { SaveStyleToRegistry(GetSelectedStyle()); }

void TZtVeltoStyleManagerACe::SaveStyleToRegistry(TSelectedStyle style) { vcl::WriteSelectedStyleIndex(Integer(style)); }

void TZtVeltoStyleManagerACe::ReloadColorForVeltoStyle(Integer colorVariant) {
  // The forced own style is left alone too, although it uses the same files, and an unchanged
  // variant costs nothing.
  if (fSelectedStyle != ssVelto || colorVariant == fColorForQCL) return;
  Log(llDebug, u"Reloading colors for current VELTO style.");
  // The variant is stored before the loading, since LoadColorFile passes it on to the colour
  // table.
  fColorForQCL = colorVariant;
  // The image lists are told the new variant but do not reload their images here; the next method
  // does that as well.
  if (const IPtr<IZtImageListACe> lists = ImageLists()) lists->SetColorForQCL(colorVariant);
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
}

void TZtVeltoStyleManagerACe::ReloadColorAndBitmapsForVeltoStyle(Integer colorVariant) {
  if (fSelectedStyle != ssVelto || colorVariant == fColorForQCL) return;
  Log(llDebug, u"Reloading colors and bitmaps for current VELTO style.");
  fColorForQCL = colorVariant;
  LoadStyleColors(GetStylesFolder() + SVeltoStyleName + u".qcl", 0);
  // The images are reloaded after the colours, and the lists get the variant before the reload.
  if (const IPtr<IZtImageListACe> lists = ImageLists()) {
    lists->SetColorForQCL(colorVariant);
    lists->ReLoadComponentImages();
  }
}

vcl::TColor TZtVeltoStyleManagerACe::GetVELTOColor(StringView name) {
  // Outside the time between DoInitialize and DoFinalize the answer is white. Otherwise the table
  // answers, and a name it lacks ends in MissingColor.
  if (!fColorNames) return vcl::TColor(0xFFFFFF);
  return fColorNames->GetColor(name);
}

void TZtVeltoStyleManagerACe::LoadStyleColors(const String& fileName, Integer) {
  // The table is emptied and then filled from the general to the particular: sampled button
  // colours, the default file, and last the style's own file.
  fColorNames->Clear();
  ReloadColors();
  LoadColorFile(fileName);
}

void TZtVeltoStyleManagerACe::ReloadColors() {
  // The samples depend on the active style, so they are taken anew at each reload.
  SampleEditButtonColors();
  LoadColorFile(GetDefaultColorFileName());
}

void TZtVeltoStyleManagerACe::SampleEditButtonColors() {
  static constexpr struct {
    const char16_t* Name;
    vcl::TThemedComboBox Detail;
  } kSamples[] = {{u"qcl_EditButtonNormal", vcl::tcDropDownButtonNormal},
                  {u"qcl_EditButtonDisabled", vcl::tcDropDownButtonDisabled},
                  {u"qcl_EditButtonHot", vcl::tcDropDownButtonHot}};
  // The active style does the drawing, which may be the system style.
  vcl::TCustomStyleServices* style = vcl::StyleServices();
  for (const auto& sample : kSamples) {
    vcl::TBitmap bitmap;
    // The button is drawn 20 by 20 on a bitmap of 2 by 2, so only its top left corner lands there.
    // The pixel at 1, 1 is read because it lies inside the outermost line.
    bitmap.SetSize(2, 2);
    style->DrawElement(bitmap.Canvas()->Handle(), style->GetElementDetails(sample.Detail), TRect(0, 0, 20, 20));
    fColorNames->SetColor(sample.Name, vcl::ColorToRGB(bitmap.Canvas()->Pixels(1, 1)));
  }
}

void TZtVeltoStyleManagerACe::LoadColorFile(const String& fileName) {
  vcl::TQclColorSource source;
  try {
    fColorNames->LoadFromFile(fileName, fColorForQCL, source);
  } catch (const vcl::EQclFileError& e) {
    // The table's errors become the service's own types with the same text, so callers need to
    // know only those. Unlike a failed style load, nothing is shown to the user here.
    throw ECannotLoadQCL(e.Message());
  } catch (const vcl::EQclColorNotDefined& e) {
    throw EZtVELTOColorNotDefined(e.Message());
  }
}

}  // namespace zt
