/*
 * Shows a popup menu whose rows are measured and painted here, through action clients that live
 * for one showing. Popup builds a bar, a colour map and a close hook, then runs the platform's
 * loop. While it runs, MeasureItem and DrawItem look up the client of a menu item with ClientFor,
 * which has LoadMenu fill a level on first asking, and hand the work to that client's action
 * control. The framework's own control leads back to the static Measure and Draw, which also serve
 * when there is no control. The bar and the map belong to the menu and go in FinalizePopup, which
 * the close hook, the end of Popup and the destructor all reach.
 */
#include "zt/zcl/uZCLPopupMenu.h"

#include <algorithm>
#include <string>

#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclForms.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uZCLImageList.h"

namespace zt {

using namespace vcl;

namespace {

constexpr char16_t kPopupMenuImages[] = u"PopupMenuImages";
constexpr Integer kPopupGutter = 28;   // marks and images
// Kept free at the right of a row whether or not it has a sub-menu, so that shortcuts end at the
// same edge in all rows.
constexpr Integer kPopupArrow = 18;    // the sub-menu arrow
constexpr Integer kPopupExtra = 25;    // every item is this much wider
constexpr Integer kPopupGlyphLeft = 10;  // the menu's image with the framework's marks

bool PopupStyled() { return TStyleManager::IsCustomStyleActive() && StyleServices()->Available(); }

// A registered list, nil without the registry or the name.
TCustomImageList* RegisteredPopupList(StringView name) {
  if (name.empty()) return nullptr;
  IPtr<IZtImageListACe> registry = ZtImageListACe();
  if (!registry || !registry->ImageListExists(name)) return nullptr;
  return registry->GetImageList(name);
}

// Draws image `index` of `list` centred in the square as high as `row` at
// its left, moved 2 pixels (by the font's scale) to the right; without the
// framework's marks (`square` false) centred in the gutter.
void DrawPopupImage(TCanvas* canvas, TCustomImageList* list, Integer index, const TRect& row, bool enabled,
                    bool square) {
  // Callers may pass an index of -1 or one past the end of the list; nothing is drawn then.
  if (!list || index < 0 || index >= list->Count()) return;
  // In a row 24 high with a list 20 wide and a font scale of 1, the square form gives Left + 2 + 2
  // = Left + 4. The gutter form gives Left + 6 for a list 16 wide.
  const Integer x = row.Left + (square ? CFxDPIScaling::ScaleByFont(2) + (row.Height() - list->Width()) / 2
                                       : (kPopupGutter - list->Width()) / 2);
  const Integer y = row.Top + (row.Height() - list->Height()) / 2;
  list->Draw(canvas, x, y, index, enabled);
}

// The framework's marks; nil in the system's look or without the list.
TCustomImageList* PopupMarks() { return PopupStyled() ? RegisteredPopupList(kPopupMenuImages) : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// The converted items' actions

TMenuAction::TMenuAction(TComponent* owner, TMenuItem* menuItem) : TCustomAction(owner), fMenuItem(menuItem) {
  // The item may be freed before this action. The notification lets Notification clear the
  // pointer, so that Execute doesn't reach a dead item.
  if (menuItem) menuItem->FreeNotification(this);
}

TMenuAction::~TMenuAction() {
  if (fMenuItem) fMenuItem->RemoveFreeNotification(this);
}

void TMenuAction::Notification(TComponent* component, TOperation operation) {
  TCustomAction::Notification(component, operation);
  if (operation == opRemove && component == fMenuItem) fMenuItem = nullptr;
}

bool TMenuAction::Execute() {
  // The handler is read from the item when the action runs, so one assigned after the conversion
  // is the one called. The action's own OnExecute is not consulted here.
  if (fMenuItem && fMenuItem->OnClick) fMenuItem->OnClick(fMenuItem);
  return true;
}

// ---------------------------------------------------------------------------
// The popup bar

void TZCLCustActionPopupMenuEx::LoadMenu(TActionClients* clients, TMenuItem* menu) {
  clients->SetAutoHotKeys(false);
  for (Integer i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    TActionClient* client = clients->Add();
    // The tag is the link back to the menu item: ClientFor searches by it, and TZtThemedMenuItem
    // casts it to find what to measure and draw.
    client->SetTag(item);
    client->SetAction(item->Action());
    // The placeholder carries no item in its tag, so a search for a real child fails in it, and
    // ClientFor then loads the level. A visible item with children gets no TMenuAction; an action
    // linked to it stays on the client.
    if (item->Count() > 0 && item->Visible()) {
      // A placeholder: the sub-menu's clients are made when it shows.
      client->Items()->Add();
    } else if (!item->Caption().empty() && !item->Action() && !item->IsLine()) {
      // Owned by the bar, so the action lasts until FinalizePopup frees the bar. The menu item
      // itself is not linked to it: item->Action() stays nil, which HasRadioMark and Draw rely on
      // when they look for an action of the application.
      auto* action = new TMenuAction(this, item);
      action->SetActionList(fPopupMenu ? fPopupMenu->ActionManager() : nullptr);
      action->SetTag(item->Tag());
      action->SetHelpContext(item->HelpContext());
      action->SetAutoCheck(item->AutoCheck());
      action->SetOnExecute(item->OnClick);
      action->SetImageIndex(item->ImageIndex());
      action->SetVisible(item->Visible());
      // Checked before the group: a radio group of its own must not
      // uncheck the marks of the items converted before it.
      action->SetChecked(item->Checked());
      action->SetHint(item->Hint());
      action->SetShortCut(item->ShortCut());
      action->SetEnabled(item->Enabled());
      // A radio item with group 0 gets 255, one with group 3 keeps 3, and a plain item with group
      // 0 stays at 0.
      action->SetGroupIndex(item->RadioItem() && item->GroupIndex() == 0 ? 255 : item->GroupIndex());
      client->SetAction(action);
      client->SetDefault(item->Default());
    }
    // The shown caption; a converted item's action takes it (and the
    // radio group when the caption ends in " .."). An action the
    // application linked to the item is left as it is.
    const String caption = TZCLCustPopupMenu::ShownCaption(item);
    if (auto* action = dynamic_cast<TMenuAction*>(client->Action())) {
      action->SetCaption(caption);
      // The lengths differ just when ShownCaption has cut the ending, so this is the test for a
      // caption such as "Large ..".
      if (caption.size() != item->Caption().size() && action->GroupIndex() == 0) action->SetGroupIndex(255);
    }
    client->SetCaption(caption);
    client->SetShortCut(item->ShortCut());
    client->SetHelpContext(item->HelpContext());
    client->SetImageIndex(item->ImageIndex());
    client->SetVisible(item->Visible());
  }
}

// ---------------------------------------------------------------------------
// The corrected style

vcl::TCustomActionControlClass TZtCorrectedPopupStyle::GetControlClass(vcl::TCustomActionBar* bar,
                                                                      vcl::TActionClient* item) {
  if (dynamic_cast<TZCLCustActionPopupMenuEx*>(bar)) return vcl::TCustomActionControlClass::Of<TZtThemedMenuItem>();
  return vcl::TPlatformDefaultStyleActionBars::GetControlClass(bar, item);
}

// ---------------------------------------------------------------------------
// The menu

TZCLCustPopupMenu::TZCLCustPopupMenu(TComponent* owner) : TPopupMenu(owner) {
  // Owner drawing is what brings the rows to MeasureItem and DrawItem.
  SetOwnerDraw(true);
  SetAutoColumns(true);
  fActionManager = new TCustomActionManager(this);
  // In the designer, while loading or without a style list no style is set here, so Popup,
  // IsStyleNameStored and DefineProperties allow for a nil Style.
  if (!ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading) && ActionBarStyles()) {
    fActionManager->SetStyle(ActionBarStyles()->StyleNamed(DefaultActnBarStyle));
    fCorrectedStyle = std::make_unique<TZtCorrectedPopupStyle>();
    SetStyle(fCorrectedStyle.get());
  }
}

TZCLCustPopupMenu::~TZCLCustPopupMenu() {
  FinalizePopup();
  // The manager is a component owned by this menu and is freed by the base destructor, after the
  // member fCorrectedStyle is gone. Detaching the style here keeps the manager from holding a dead
  // one.
  if (fActionManager) fActionManager->SetStyle(nullptr);
}

TActionBarStyle* TZCLCustPopupMenu::Style() const { return fActionManager->Style(); }

void TZCLCustPopupMenu::SetStyle(TActionBarStyle* value) { fActionManager->SetStyle(value); }

// May be called repeatedly: a second call finds both fields nil. The fields are cleared before
// anything is freed, so a row drawn meanwhile takes the path without a bar. The bar lets go of the
// colour map before it is freed, and the map is freed last.
void TZCLCustPopupMenu::FinalizePopup() {
  TCustomActionBarColorMap* colors = fColorMap;
  fColorMap = nullptr;
  if (fBar) {
    TZCLCustActionPopupMenuEx* bar = fBar;
    fBar = nullptr;
    bar->SetColorMap(nullptr);
    rtl::FreeObject(bar);
    fActionManager->ActionBars()->Clear();
  }
  rtl::FreeObject(colors);
}

// Works from the root down: for an item two levels deep it first finds the client of the parent,
// loading that level if need be, then searches the parent's clients. An item whose chain of
// parents doesn't end at this menu's Items gives nil.
TActionClient* TZCLCustPopupMenu::ClientFor(TMenuItem* item) {
  if (!fBar || !item || !fBar->ActionClient()) return nullptr;
  TMenuItem* parent = item->Parent();
  if (!parent) return nullptr;
  TActionClients* clients = nullptr;
  if (parent == Items()) {
    clients = fBar->ActionClient()->Items();
  } else {
    TActionClient* parentClient = ClientFor(parent);
    if (!parentClient) return nullptr;
    clients = parentClient->Items();
  }
  const auto find = [clients, item]() -> TActionClient* {
    for (Integer i = 0; i < clients->Count(); ++i)
      if (clients->ActionClient(i)->Tag() == item) return clients->ActionClient(i);
    return nullptr;
  };
  if (TActionClient* client = find()) return client;
  // Not loaded yet (a placeholder), or the level was filled anew: load it.
  fBar->ClearControls();
  // LoadMenu only appends, so without this the placeholder or the old clients would stay beside
  // the new ones. Client pointers of this level obtained earlier are no longer valid afterwards.
  clients->Clear();
  fBar->LoadMenu(clients, parent);
  return find();
}

bool TZCLCustPopupMenu::IsStyleNameStored() const {
  TActionBarStyleList* styles = ActionBarStyles();
  TActionBarStyle* style = Style();
  if (!styles) return style != nullptr;
  TActionBarStyle* standard = styles->DefaultStyle();
  // With one of the two nil there is no name to compare: they count as different, and two nils as
  // equal.
  if (!style || !standard) return style != standard;
  return !rtl::SameText(style->StyleName(), standard->StyleName());
}

void TZCLCustPopupMenu::ReadStyleName(StringView name) {
  if (name.empty()) return;
  // The current style is compared before the list is asked. The corrected style is set on the
  // manager directly, and a lookup by its name could replace it with the list's entry, losing the
  // framework's rows.
  if (Style() && rtl::SameText(Style()->StyleName(), name)) return;
  TActionBarStyle* style = ActionBarStyles() ? ActionBarStyles()->StyleNamed(name) : nullptr;
  if (!style) throw rtl::Exception(rtl::Format(SZCLStyleNotRegistered, {String(name)}));
  SetStyle(style);
}

void TZCLCustPopupMenu::DefineProperties(TPropertyFiler& filer) {
  TPopupMenu::DefineProperties(filer);
  filer.DefineProperty(
      u"StyleName", [this](rtl::TReader& reader) { ReadStyleName(reader.ReadString()); },
      [this](rtl::TWriter& writer) {
        TActionBarStyle* style = Style();
        // An empty name would be ignored on reading, so the list's first name is written when the
        // menu has no style.
        if (!style && ActionBarStyles() && ActionBarStyles()->Count() > 0) style = ActionBarStyles()->Style(0);
        writer.WriteString(style ? style->StyleName() : String());
      },
      IsStyleNameStored());
}

String TZCLCustPopupMenu::ShownCaption(const TMenuItem* item) {
  const String& caption = item->Caption();
  // "Zoom .." becomes "Zoom", while "Open..." stays whole because its last three characters are
  // all dots. The length test also keeps the unsigned subtraction from wrapping on short captions.
  if (caption.size() >= 3 && caption.compare(caption.size() - 3, 3, u" ..") == 0)
    return caption.substr(0, caption.size() - 3);
  return caption;
}

bool TZCLCustPopupMenu::HasRadioMark(const TMenuItem* item) {
  if (item->RadioItem() || ShownCaption(item).size() != item->Caption().size()) return true;
  // A linked action decides alone: the item's own Tag counts only when it has no TCustomAction. A
  // group index on an item that is not a radio item gives no radio mark by itself.
  if (auto* action = dynamic_cast<TCustomAction*>(item->Action()))
    return action->GroupIndex() > 0 || action->Tag() == 255;
  return item->Tag() == 255;
}

// For "Open~Small~Big" the normal name is "Small" and the selected one "Big"; for "Open~Small"
// both are "Small". Further tildes stay in the selected name. An empty part gives an empty name,
// for which RegisteredPopupList answers nil, so Draw goes on to the mark or the menu's image.
String TZCLCustPopupMenu::HintImageListName(StringView hint, bool selected) {
  const size_t first = hint.find(u'~');
  if (first == StringView::npos) return String();
  const StringView rest = hint.substr(first + 1);
  const size_t second = rest.find(u'~');
  if (second == StringView::npos) return String(rest);
  return String(selected ? rest.substr(second + 1) : rest.substr(0, second));
}

void TZCLCustPopupMenu::Closed(rtl::TObject* sender) {
  // The user's handler runs while the bar and its clients still exist; OnExitMenu runs after they
  // are gone, when PopupBar is nil.
  if (fUserOnClose) fUserOnClose(sender);
  FinalizePopup();
  if (OnExitMenu) OnExitMenu(this);
}

void TZCLCustPopupMenu::Popup(Integer x, Integer y) {
  // A second call during a showing does nothing, since the bar, the colour map and the saved
  // OnClose exist once per menu.
  if (MenuActive() || fBar) return;
  // The bar of this showing: its clients are made as the rows show.
  fActionManager->ActionBars()->Clear();
  fBar = new TZCLAutoBreakPopupMenu(nullptr);
  fBar->SetPopupMenu(this);
  fBar->OnGetControlClass = OnGetControlClass;
  fActionManager->SetImages(Images());
  TActionBarItem* barItem = fActionManager->ActionBars()->Add();
  barItem->SetActionBar(fBar);
  barItem->SetAutoSize(false);
  if (!fBar->ActionClient()) throw rtl::Exception(rtl::Format(SZCLNoActionManager, {Name()}));
  // The colours of this showing, of the class the look gives for the bar.
  fColorMap = NewColorMap(Style() ? Style()->GetColorMapClass(fBar) : TCustomColorMapClass());
  fBar->SetColorMap(fColorMap);
  // The loop's end reaches OnExitMenu after the user's OnClose.
  fUserOnClose = OnClose;
  OnClose = rtl::MethodOf<&TZCLCustPopupMenu::Closed>(this);
  // A destructor does the restoring so that it also happens when the loop ends in an exception.
  // After a normal close the bar is already gone and FinalizePopup has nothing left to free.
  struct TRestore {
    TZCLCustPopupMenu* Menu;
    ~TRestore() {
      Menu->OnClose = Menu->fUserOnClose;
      Menu->fUserOnClose = nullptr;
      Menu->FinalizePopup();
    }
  } restore{this};
  Items()->RethinkLines();
  // No clients have been loaded by this method; the first ClientFor, from measuring or drawing a
  // row, loads the top level, so it reflects the items as they are then.
  TPopupMenu::Popup(x, y);
}

void TZCLCustPopupMenu::MeasureItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height) {
  if (TCustomActionControl* control = fBar ? fBar->ControlFor(ClientFor(item)) : nullptr)
    control->CalcBounds(canvas, width, height);
  else
    TZtThemedMenuItem::Measure(item, canvas, width, height);
  // The inherited call comes last, so it receives the finished size and has the final word on it.
  TPopupMenu::MeasureItem(item, canvas, width, height);
}

void TZCLCustPopupMenu::DrawItem(TMenuItem* item, TCanvas* c, const TRect& rect, bool selected) {
  // A control class given through OnGetControlClass therefore replaces the whole row. The fallback
  // draws the framework's look with the same colour map, or with default colours when that is nil.
  if (TCustomActionControl* control = fBar ? fBar->ControlFor(ClientFor(item)) : nullptr)
    control->DrawItem(c, rect, selected);
  else
    TZtThemedMenuItem::Draw(item, Images(), c, rect, selected, fColorMap);
}

// ---------------------------------------------------------------------------
// The framework's rows

void TZtThemedMenuItem::CalcBounds(TCanvas* canvas, Integer& width, Integer& height) {
  // A client whose tag is not a menu item leaves the size as it came in.
  if (auto* item = ActionClient() ? dynamic_cast<TMenuItem*>(ActionClient()->Tag()) : nullptr)
    Measure(item, canvas, width, height);
}

void TZtThemedMenuItem::DrawItem(TCanvas* canvas, const TRect& rect, bool selected) {
  auto* item = ActionClient() ? dynamic_cast<TMenuItem*>(ActionClient()->Tag()) : nullptr;
  if (!item) return;
  // Popup has given the manager the menu's image list, so the row gets the same images as the path
  // without a control.
  TCustomActionManager* manager = ActionBar() ? ActionBar()->ActionManager() : nullptr;
  Draw(item, manager ? manager->Images() : nullptr, canvas, rect, selected,
       ActionBar() ? ActionBar()->ColorMap() : nullptr);
}

// Adds to the width and height passed in, so they must already hold the measure of the plain text.
// The height is at least 22: with the framework's marks the images ask for 20 + 2 = 22, without
// them 16 + 2 = 18. The menu's own image list is not asked.
void TZtThemedMenuItem::Measure(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height) {
  if (item->Default()) {
    // The bold caption needs more room than the plain one measured.
    const String caption = StripHotkey(TZCLCustPopupMenu::ShownCaption(item));
    const Integer plain = canvas->TextWidth(caption);
    const TFontStyles style = canvas->Font()->Style();
    canvas->Font()->SetStyle(style + TFontStyles{fsBold});
    width += canvas->TextWidth(caption) - plain;
    // The canvas is the caller's, so the bold style must not stay on it for the text measured
    // next.
    canvas->Font()->SetStyle(style);
  }
  // Adds 25 + (28 - 24) = 29 pixels; a wider gutter widens the rows by the same amount.
  width += kPopupExtra + (kPopupGutter - 24);
  // Room for the images and a pixel above and below them.
  height = std::max<Integer>({height, 22, ImageSize(nullptr).cy + 2});
}

TSize TZtThemedMenuItem::ImageSize(TCustomImageList* images) {
  if (PopupMarks()) return TSize(20, 20);
  return images ? TSize(images->Width(), images->Height()) : TSize(16, 16);
}

// Paints from back to front: the background, one picture in the gutter, the caption, the shortcut,
// the arrow. For the gutter the image named by the action's hint comes first, then the mark of a
// checked item, then the menu's image; `drawn` keeps a later one from covering an earlier one.
void TZtThemedMenuItem::Draw(TMenuItem* item, TCustomImageList* images, TCanvas* c, const TRect& rect, bool selected,
                             const TCustomActionBarColorMap* colors) {
  const bool enabled = item->Enabled();
  const bool styled = PopupStyled();
  TCustomStyleServices* style = StyleServices();
  const TCustomActionBarColorMap standard;
  if (!colors) colors = &standard;
  // Being disabled outweighs being selected. Under a style this colour is only the fallback for
  // when the style gives no text colour.
  TColor text = selected && enabled ? colors->SelectedFontColor : enabled ? colors->FontColor : colors->DisabledFontColor;
  if (styled) {
    const TThemedElementDetails details = style->GetElementDetails(
        !enabled ? (selected ? tmPopupItemDisabledHot : tmPopupItemDisabled) : selected ? tmPopupItemHot : tmPopupItemNormal);
    style->DrawElement(c->Handle(), details, rect);
    TColor color;
    if (style->GetElementColor(details, ecTextColor, color) && color != clNone) text = color;
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(selected ? colors->SelectedColor : colors->Color);
    c->FillRect(rect);
  }
  // The gutter: the named image, the menu's image, or the mark.
  TCustomImageList* marks = PopupMarks();
  const bool square = marks != nullptr;
  auto* action = dynamic_cast<TCustomAction*>(item->Action());
  bool drawn = false;
  if (action && action->ImageIndex() >= 0) {
    if (TCustomImageList* named = RegisteredPopupList(TZCLCustPopupMenu::HintImageListName(action->Hint(), selected))) {
      DrawPopupImage(c, named, action->ImageIndex(), rect, enabled, square);
      // An index past the end of the named list drew nothing, so the mark or the menu's image
      // still gets its turn. With 5 images, index 4 counts as drawn and index 5 does not.
      drawn = named->Count() > action->ImageIndex();
    }
  }
  if (!drawn && item->Checked()) {
    const bool radio = TZCLCustPopupMenu::HasRadioMark(item);
    if (marks) {
      DrawPopupImage(c, marks, radio ? (selected ? 10 : 8) : (selected ? 6 : 4), rect, enabled, true);
    } else {
      DrawMenuMark(c, rect.Left + kPopupGutter / 2, (rect.Top + rect.Bottom) / 2, text, radio);
    }
    drawn = true;
  }
  if (!drawn && images) {
    // The range is checked here because this branch draws directly and not through DrawPopupImage,
    // which has its own check.
    if (square && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
      images->Draw(c, rect.Left + kPopupGlyphLeft, rect.Top + (rect.Height() - images->Height()) / 2,
                   item->ImageIndex(), enabled);
    else
      DrawPopupImage(c, images, item->ImageIndex(), rect, enabled, false);
  }
  // The caption (bold for the default item) and the shortcut.
  TFontStyles fontStyle = c->Font()->Style();
  if (item->Default()) c->Font()->SetStyle(fontStyle + TFontStyles{fsBold});
  c->Font()->SetColor(text);
  // A clear brush lets the text stand on the background already painted instead of filling its own
  // box.
  c->Brush()->SetStyle(bsClear);
  // The caption starts 28 + 4 = 32 pixels from the left and ends 18 before the right edge.
  TRect tr(rect.Left + kPopupGutter + 4, rect.Top, rect.Right - kPopupArrow, rect.Bottom);
  String caption = TZCLCustPopupMenu::ShownCaption(item);
  c->TextRect(tr, caption, {tfLeft, tfSingleLine, tfVerticalCenter});
  // Restored before the shortcut is drawn, so a default item has a bold caption but a plain
  // shortcut.
  c->Font()->SetStyle(fontStyle);
  if (item->ShortCut()) {
    TRect sr(rect.Left, rect.Top, rect.Right - kPopupArrow, rect.Bottom);
    String sc = ShortCutToText(item->ShortCut());
    // Without tfNoPrefix an ampersand in the shortcut's text would be taken as an accelerator
    // mark.
    c->TextRect(sr, sc, {tfRight, tfSingleLine, tfVerticalCenter, tfNoPrefix});
  }
  // The arrow of a sub-menu with something to show.
  bool anyVisible = false;
  for (Integer i = 0; i < item->Count() && !anyVisible; ++i) anyVisible = item->Items(i)->Visible();
  if (!anyVisible) return;
  // The arrows are images 0 and 2, so the list needs at least three; a shorter one falls through
  // to the drawn triangle.
  if (marks && marks->Count() > 2) {
    marks->Draw(c, rect.Right - marks->Width() - 2, rect.Top + (rect.Height() - marks->Height()) / 2, selected ? 2 : 0,
                enabled);
    return;
  }
  c->Pen()->SetColor(text);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(text);
  // For a right edge of 200 the base is at 200 - 9 - 2 = 189 and the tip at 193, pointing right, 8
  // pixels high about the middle of the row.
  const Integer ax = rect.Right - kPopupArrow / 2 - 2, ay = (rect.Top + rect.Bottom) / 2;
  c->Polygon({TPoint(ax, ay - 4), TPoint(ax + 4, ay), TPoint(ax, ay + 4)});
}

// ---------------------------------------------------------------------------

void InitializeZCLPopupMenu() { RegisterClass(TZCLPopupMenu::StaticClass()); }

// Undoes the registration; afterwards a stream can no longer create the menu by its class name.
void FinalizeZCLPopupMenu() { UnRegisterClass(TZCLPopupMenu::StaticClass()); }

}  // namespace zt
