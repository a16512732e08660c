/*
 * Links clients, bars, styles and managers, and draws the platform's plain menu row. A bar finds
 * its style through its bar item: the item's collection is owned by the manager, and the manager
 * refers to the style. ControlFor sends a client down that path once, to get a control class, and
 * then keeps the control it made. Links between objects are plain pointers, so the destructors and
 * the free notifications here clear the other side. The style list is shared by the whole unit and
 * has to exist before a style can be registered.
 */
#include "platform/vcl/VclActnMan.h"

#include <algorithm>
#include <functional>

#include "platform/graphics/GfxCanvas.h"
#include "platform/graphics/GfxColors.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclMenus.h"

namespace vcl {

namespace {

std::unique_ptr<TActionBarStyleList> gActionBarStyles;

// A row starting at x = 100 centres its mark at 112 and starts its caption at 124.
constexpr Integer kMenuGutter = 24;  // the check mark's column

// Lets a client forget its action when the action is freed.
class TActionClientWatch : public TComponent {
 public:
  TActionClientWatch() = default;
  std::function<void(TComponent*)> Freed;

 protected:
  // Reacts to every removal it is told of, so the callback has to check which component is going.
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && Freed) Freed(component);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Clients

TActionClient::TActionClient(TCollection* collection)
    : TCollectionItem(collection), fItems(std::make_unique<TActionClients>(this)) {}

// Withdraws the free notification while the watch still exists; the watch's callback captures this
// client.
TActionClient::~TActionClient() { SetAction(nullptr); }

void TActionClient::SetAction(TBasicAction* value) {
  if (fAction == value) return;
  // The watch is kept and reused for later actions, so it must first stop following the old one.
  if (fAction && fWatch) fAction->RemoveFreeNotification(fWatch.get());
  fAction = value;
  if (!value) return;
  if (!fWatch) {
    auto watch = std::make_unique<TActionClientWatch>();
    watch->Freed = [this](TComponent* c) { ActionFreed(c); };
    fWatch = std::move(watch);
  }
  value->FreeNotification(fWatch.get());
}

void TActionClient::ActionFreed(TComponent* action) {
  // A removal of some other component leaves the current action in place.
  if (action == fAction) fAction = nullptr;
}

bool TActionClient::HasItems() const { return fItems->Count() > 0; }

TCustomAction* TActionClient::CustomAction() const { return dynamic_cast<TCustomAction*>(fAction); }

TActionClients::TActionClients(TPersistent* owner)
    : TOwnedCollection(owner, TCollectionItemClass::Of<TActionClient>()) {}

TActionBarItem::~TActionBarItem() { SetActionBar(nullptr); }

void TActionBarItem::SetActionBar(TCustomActionBar* value) {
  if (fActionBar == value) return;
  // Both old partners are unlinked before the new pair is joined. This keeps the relation one to
  // one: if item A showed bar X and item B takes X, A ends up without a bar.
  if (fActionBar) fActionBar->fActionClient = nullptr;
  if (value && value->fActionClient) value->fActionClient->fActionBar = nullptr;
  fActionBar = value;
  if (value) value->fActionClient = this;
}

TActionBars::TActionBars(TPersistent* owner) : TOwnedCollection(owner, TCollectionItemClass::Of<TActionBarItem>()) {}

// ---------------------------------------------------------------------------
// Controls

TCustomActionBar* TCustomActionControl::ActionBar() const { return dynamic_cast<TCustomActionBar*>(Owner()); }

void TXPStyleMenuItem::DrawItem(TCanvas* c, const TRect& rect, bool selected) {
  TActionClient* client = ActionClient();
  if (!client) return;
  TCustomAction* action = client->CustomAction();
  const bool enabled = !action || action->Enabled();
  // A disabled row keeps grey text even when selected; only its background changes to the
  // highlight. A client without a custom action counts as enabled.
  const TColor text = selected && enabled ? clHighlightText : enabled ? clMenuText : clGrayText;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? clHighlight : clMenu);
  c->FillRect(rect);
  if (action && action->Checked())
    DrawMenuMark(c, rect.Left + kMenuGutter / 2, (rect.Top + rect.Bottom) / 2, text, action->GroupIndex() > 0);
  c->Font()->SetColor(text);
  // The background is already filled, so the text is drawn without painting over it.
  c->Brush()->SetStyle(bsClear);
  TRect tr(rect.Left + kMenuGutter, rect.Top, rect.Right - 4, rect.Bottom);
  String caption = client->Caption();
  c->TextRect(tr, caption, {tfLeft, tfSingleLine, tfVerticalCenter});
  if (client->ShortCut()) {
    String shortCut = ShortCutToText(client->ShortCut());
    // Shares the caption's rectangle but is aligned right. tfNoPrefix keeps an ampersand in the
    // shortcut text literal, while in the caption it marks the accelerator.
    c->TextRect(tr, shortCut, {tfRight, tfSingleLine, tfVerticalCenter, tfNoPrefix});
  }
}

// ---------------------------------------------------------------------------
// Colour maps

TStandardColorMap::TStandardColorMap(TComponent* owner) : TCustomActionBarColorMap(owner) {}

void TStandardColorMap::UpdateColors() {
  Color = clMenu;
  FontColor = clMenuText;
  SelectedColor = clHighlight;
  SelectedFontColor = clHighlightText;
  DisabledFontColor = clGrayText;
  FrameColor = clBtnShadow;
}

TCustomActionBarColorMap* NewColorMap(TCustomColorMapClass cls) {
  TCustomActionBarColorMap* map =
      cls ? cls.Create(nullptr) : static_cast<TCustomActionBarColorMap*>(new TStandardColorMap(nullptr));
  // Called here rather than left to the constructors, so that a derived map's override sets the
  // colours.
  map->UpdateColors();
  return map;
}

// ---------------------------------------------------------------------------
// Styles

TCustomColorMapClass TActionBarStyle::GetColorMapClass(TCustomActionBar*) {
  return TCustomColorMapClass::Of<TStandardColorMap>();
}

TCustomActionControlClass TPlatformDefaultStyleActionBars::GetControlClass(TCustomActionBar*, TActionClient*) {
  return TCustomActionControlClass::Of<TXPStyleMenuItem>();
}

TActionBarStyle* TActionBarStyleList::StyleNamed(StringView name) const {
  // With equal names the style registered first wins.
  for (const auto& style : fStyles)
    if (rtl::SameText(style->StyleName(), name)) return style.get();
  return nullptr;
}

TActionBarStyle* TActionBarStyleList::DefaultStyle() const {
  if (TActionBarStyle* style = StyleNamed(DefaultActnBarStyle)) return style;
  return fStyles.empty() ? nullptr : fStyles.front().get();
}

TActionBarStyleList* ActionBarStyles() { return gActionBarStyles.get(); }

void RegisterActnBarStyle(TActionBarStyle* style) {
  // Without a list the style is not taken over, and the caller still owns it.
  if (!style || !gActionBarStyles) return;
  gActionBarStyles->fStyles.emplace_back(style);
}

void UnRegisterActnBarStyle(TActionBarStyle* style) {
  if (!gActionBarStyles) return;
  auto& styles = gActionBarStyles->fStyles;
  // Matches by pointer, not by name; erasing the entry deletes the style.
  std::erase_if(styles, [style](const std::unique_ptr<TActionBarStyle>& s) { return s.get() == style; });
}

// ---------------------------------------------------------------------------
// Bars and managers

TCustomActionBar::~TCustomActionBar() {
  if (fActionClient) fActionClient->SetActionBar(nullptr);
}

TCustomActionManager* TCustomActionBar::ActionManager() const {
  if (!fActionClient || !fActionClient->Collection()) return nullptr;
  return dynamic_cast<TCustomActionManager*>(fActionClient->Collection()->Owner());
}

TActionBarStyle* TCustomActionBar::Style() const {
  TCustomActionManager* manager = ActionManager();
  return manager ? manager->Style() : nullptr;
}

TCustomActionControlClass TCustomActionBar::ControlClassFor(TActionClient* client) {
  TCustomActionControlClass cls;
  if (TActionBarStyle* style = Style()) cls = style->GetControlClass(this, client);
  // The event receives the style's answer by reference, so it can keep, replace or clear it. It is
  // also asked when the bar has no style.
  if (OnGetControlClass) OnGetControlClass(this, client, cls);
  return cls;
}

TCustomActionControl* TCustomActionBar::ControlFor(TActionClient* client) {
  if (!client) return nullptr;
  for (TCustomActionControl* control : fControls)
    if (control->ActionClient() == client) return control;
  const TCustomActionControlClass cls = ControlClassFor(client);
  // An empty or abstract class cannot be instantiated. Nothing is stored in that case, so the next
  // request asks for the class again.
  if (!cls.Class() || cls->IsAbstract()) return nullptr;
  // The bar becomes the owner, which is what the control's ActionBar() relies on.
  TCustomActionControl* control = cls.Create(this);
  control->SetActionClient(client);
  fControls.push_back(control);
  return control;
}

void TCustomActionBar::ClearControls() {
  std::vector<TCustomActionControl*> controls;
  // Emptied before the controls are freed, so the bar's list never holds a control that is being
  // destroyed.
  controls.swap(fControls);
  for (TCustomActionControl* control : controls) rtl::FreeObject(control);
}

TCustomActionManager::TCustomActionManager(TComponent* owner)
    : TCustomActionList(owner), fActionBars(std::make_unique<TActionBars>(this)) {}

// Destroying the bar items unlinks their bars, so a bar that outlives the manager reports no
// action client and no style.
TCustomActionManager::~TCustomActionManager() { fActionBars.reset(); }

// ---------------------------------------------------------------------------

void InitializeVclActnMan() {
  // The list must come first, because registering without one does nothing.
  gActionBarStyles = std::make_unique<TActionBarStyleList>();
  RegisterActnBarStyle(new TPlatformDefaultStyleActionBars());
}

// Frees the registered styles too, so a manager's Style must not be used after this.
void FinalizeVclActnMan() { gActionBarStyles.reset(); }

}  // namespace vcl
