// Menu items, main and popup menus, the popup menu's window and loop.
//
// Index of this file (each section opens with "// [SECTION]"):
//   TMenuItem
//   TMenu, TMainMenu
//   TMenuActionLink
//   The popup menu's window
//   TPopupMenu
//   The menu bar
//   The popup list and the responder's picking
#include "platform/vcl/VclMenus.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenuImages.h"

namespace vcl {

namespace {

constexpr char16_t SMenuIndexError[] = u"Menu index out of range";
constexpr char16_t SMenuReinserted[] = u"Menu inserted twice";
constexpr char16_t SMenuNotFound[] = u"Sub-menu is not in menu";

// Items by command, and a count that moves whenever an item changes or
// goes (an open menu lays itself out again then).
std::unordered_map<Word, TMenuItem*>& CommandMap() {
  // Built on first use, so an item constructed during another unit's static initialization still
  // finds a map.
  static std::unordered_map<Word, TMenuItem*> map;
  return map;
}
Word gNextCommand = 0;
// Also dates a menu's short-cut index (TMenu::FindItem): a change that adds, drops or re-keys
// items has to move it, or the index goes stale.
UInt64 gMenuGeneration = 0;
HWND gPopupListWindow = 0;

// Commands are 16 bits wide because they travel in the low word of WM_COMMAND, and 0 is skipped
// since it means that nothing was chosen. The counter wraps from 0xFFFF to 0, then to 1, and steps
// over commands still in the map. With all 65535 values taken the loop would never end, hence the
// size test before it.
Word NewCommand() {
  auto& map = CommandMap();
  if (map.size() >= 0xFFFF) throw EMenuError(u"Too many menu items");
  do {
    ++gNextCommand;
  } while (gNextCommand == 0 || map.count(gNextCommand) != 0);
  return gNextCommand;
}

// Hotkeys are compared as single UTF-16 units, so a character whose upper case takes more than one
// unit stays as it is.
rtl::Char UpperChar(rtl::Char c) {
  const String up = rtl::UpperCase(String(1, c));
  return up.size() == 1 ? up[0] : c;
}

}  // namespace

// "&Save && E&xit" gives "Save & Exit": a single "&" is dropped, a double one becomes one. A lone
// "&" at the end is dropped too.
String StripHotkey(StringView caption) {
  String s;
  s.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != u'&') {
      s += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == u'&') {
      s += u'&';
      ++i;
    }
  }
  return s;
}

// The first marked character counts, in upper case, so callers compare it with an UpperChar
// result; 0 means none. "&&" is skipped as a pair, else its second half would be read as a marker:
// "R&&D &Plan" gives "P", not "D". The loop stops one short of the end, so a trailing "&" marks
// nothing.
rtl::Char GetHotkey(StringView caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;
      continue;
    }
    return UpperChar(caption[i + 1]);
  }
  return 0;
}

// =============================================================================
// [SECTION] TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), fCommand(NewCommand()) {
  // Registered under its command until the destructor, so a WM_COMMAND that arrives late finds a
  // living item or none at all.
  CommandMap()[fCommand] = this;
}

// The generation moves first, so an open menu lays itself out again before it reads its rows, and
// the command goes, so a message already posted for this item does nothing. Freeing the last
// sub-item shortens fItems, because its own destructor calls Remove on this item; that is what
// ends the loop.
TMenuItem::~TMenuItem() {
  ++gMenuGeneration;
  CommandMap().erase(fCommand);
  while (!fItems.empty()) rtl::FreeObject(fItems.back());
  if (fParent) fParent->Remove(this);
  delete fActionLink;
  fActionLink = nullptr;
}

TMenuItem* TMenuItem::Items(Integer index) const {
  if (index < 0 || index >= Count()) throw EMenuError(String(SMenuIndexError));
  return fItems[size_t(index)];
}

Integer TMenuItem::IndexOf(const TMenuItem* item) const {
  // From the back: an item is in the list once, and a menu frees its items
  // from the last, each asking for its place as it goes.
  for (size_t i = fItems.size(); i-- > 0;)
    if (fItems[i] == item) return Integer(i);
  return -1;
}

Integer TMenuItem::MenuIndex() const { return fParent ? fParent->IndexOf(this) : -1; }

// `value` is the index the item has after the move, which is why it is erased first and inserted
// after. It is clamped to the places there are: among four sub-items, 9 moves the item to 3 and -1
// to 0.
void TMenuItem::SetMenuIndex(Integer value) {
  if (!fParent) return;
  TMenuItem* parent = fParent;
  const Integer current = MenuIndex();
  value = std::clamp(value, 0, parent->Count() - 1);
  if (value == current) return;
  parent->fItems.erase(parent->fItems.begin() + current);
  parent->fItems.insert(parent->fItems.begin() + value, this);
  parent->MenuChanged(true);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Add(const std::vector<TMenuItem*>& items) {
  for (TMenuItem* item : items) Add(item);
}

// From here on the item is freed together with this one, whoever its Owner is; to keep it, take it
// out with Delete or Remove first. Null is ignored, and an item that still has a parent is refused
// rather than moved.
void TMenuItem::Insert(Integer index, TMenuItem* item) {
  if (!item) return;
  if (item->fParent) throw EMenuError(String(SMenuReinserted));
  // Putting an item under itself or under one of its own sub-items would close a ring, and the
  // walks up the parents (GetParentMenu, IsAutomaticHotkeys) would never end.
  for (const TMenuItem* p = this; p; p = p->fParent)
    if (p == item) throw EMenuError(String(SMenuNotFound));
  if (index < 0 || index > Count()) throw EMenuError(String(SMenuIndexError));
  fItems.insert(fItems.begin() + index, item);
  item->fParent = this;
  // A checked radio item that comes in wins over the one checked in its group before. fParent must
  // be set by now, as TurnSiblingsOff goes through it.
  if (item->fChecked && item->fRadioItem) item->TurnSiblingsOff();
  MenuChanged(true);
}

// Unlinks the item without freeing it: it lives on without a parent, and whoever took it out is
// responsible for it. Items raises EMenuError for an index out of range, before anything changes.
void TMenuItem::Delete(Integer index) {
  TMenuItem* item = Items(index);
  fItems.erase(fItems.begin() + index);
  item->fParent = nullptr;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* item) {
  const Integer i = IndexOf(item);
  if (i < 0) throw EMenuError(String(SMenuNotFound));
  Delete(i);
}

// Unlike Delete this frees the sub-items; they unlink themselves as they go.
void TMenuItem::Clear() {
  while (!fItems.empty()) rtl::FreeObject(fItems.back());
}

// Looks at the direct sub-items alone, without hotkey markers and regardless of case: "open" finds
// "&Open". The first match is returned.
TMenuItem* TMenuItem::Find(StringView caption) const {
  const String wanted = StripHotkey(caption);
  for (TMenuItem* item : fItems)
    if (rtl::AnsiSameText(StripHotkey(item->fCaption), wanted)) return item;
  return nullptr;
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // A copy, so that the walk holds when proc moves items in or out of the list.
  const std::vector<TMenuItem*> items = fItems;
  for (TMenuItem* item : items)
    if (item->Owner() == root) proc(item);
}

// The root item stands for its menu: a top-level item names the menu as its parent, and
// SetParentComponent turns a menu back into its root item. The two have to stay inverse for a
// streamed menu to come back in the same shape.
TComponent* TMenuItem::GetParentComponent() const {
  if (fParent && fParent->fMenu) return fParent->fMenu;
  return fParent;
}

bool TMenuItem::HasParent() const { return true; }

// A value that is neither a menu nor a menu item changes nothing. The item leaves its old parent
// before it joins the new one, since Insert refuses an item that has a parent.
void TMenuItem::SetParentComponent(TComponent* value) {
  TMenuItem* parent = nullptr;
  if (auto* menu = dynamic_cast<TMenu*>(value)) parent = menu->Items();
  else parent = dynamic_cast<TMenuItem*>(value);
  if (!parent || parent == fParent) return;
  if (fParent) fParent->Remove(this);
  parent->Add(this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->fParent) root = root->fParent;
  return root->fMenu;
}

// A separator waits in pendingLine until a visible item follows it, and only the first of a run
// can wait. For line, A, line, line, hidden B, C, line the second line alone is shown: the first
// has no item before it, the third follows a waiting line, and the last has nothing after it.
// fVisible is written directly so that the menu hears of one change, not one for each line.
bool TMenuItem::RethinkLines() {
  // What each line should be: shown only between two visible items.
  std::vector<bool> show(fItems.size(), false);
  bool afterItem = false;
  Integer pendingLine = -1;
  for (size_t i = 0; i < fItems.size(); ++i) {
    TMenuItem* item = fItems[i];
    if (item->IsLine()) {
      if (afterItem && pendingLine < 0) pendingLine = Integer(i);
    } else if (item->fVisible) {
      if (pendingLine >= 0) show[size_t(pendingLine)] = true;
      pendingLine = -1;
      afterItem = true;
    }
  }
  bool changed = false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->IsLine() && fItems[i]->fVisible != show[i]) {
      fItems[i]->fVisible = show[i];
      changed = true;
    }
  if (changed) MenuChanged(false);
  return changed;
}

// The nearest setting other than maParent decides, starting with the item itself. A root left at
// maParent asks its menu, and a root without a menu counts as automatic.
bool TMenuItem::IsAutomaticHotkeys() const {
  for (const TMenuItem* item = this; item; item = item->fParent) {
    if (item->fAutoHotkeys != maParent) return item->fAutoHotkeys == maAutomatic;
    if (!item->fParent) return !item->fMenu || item->fMenu->AutoHotkeys() == maAutomatic;
  }
  return true;
}

namespace {

bool CanBeHotkey(rtl::Char c) {
  return rtl::IsUpperLetter(c) || rtl::IsLowerLetter(c) || rtl::IsDecimalDigit(c);
}

// "&" written as it shows.
String EscapeAmpersands(StringView text) {
  String s;
  for (rtl::Char c : text) {
    if (c == u'&') s += u'&';
    s += c;
  }
  return s;
}

}  // namespace

// Works on the direct sub-items in two rounds: captions with a hotkey nobody had before keep it,
// then the others get their first letter or digit still free. With "&File", "Find" and "Fill", F
// is taken, so they become "F&ind" and "Fi&ll". An item whose characters are all taken keeps its
// caption, and with it a hotkey it may share with a sibling.
bool TMenuItem::RethinkHotkeys() {
  if (!IsAutomaticHotkeys() || ComponentState().Contains(csDesigning)) return false;
  std::vector<rtl::Char> used;
  std::vector<TMenuItem*> pending;
  auto isUsed = [&](rtl::Char c) { return std::find(used.begin(), used.end(), c) != used.end(); };
  // Accelerators given by hand stay (the first of a kind).
  for (TMenuItem* item : fItems) {
    if (item->IsLine() || item->fCaption.empty()) continue;
    const rtl::Char key = GetHotkey(item->fCaption);
    if (key && !isUsed(key)) used.push_back(key);
    else pending.push_back(item);
  }
  bool changed = false;
  for (TMenuItem* item : pending) {
    const String text = StripHotkey(item->fCaption);
    for (size_t i = 0; i < text.size(); ++i) {
      if (!CanBeHotkey(text[i]) || isUsed(UpperChar(text[i]))) continue;
      used.push_back(UpperChar(text[i]));
      // The text was stripped, so a plain "&" in it has to be doubled again or it would turn into
      // a marker: "A && B" is stripped to "A & B" and comes back as "&A && B".
      item->SetCaption(EscapeAmpersands(StringView(text).substr(0, i)) + u"&" +
                       EscapeAmpersands(StringView(text).substr(i)));
      changed = true;
      break;
    }
  }
  return changed;
}

void TMenuItem::SetCaption(StringView value) {
  if (fCaption == value) return;
  fCaption = String(value);
  MenuChanged(false);
}

// Radio items exclude one another within one parent and one GroupIndex; a checked item that is no
// radio item is left alone. The siblings are written directly, since switching one off has no
// effect on the rest of the group.
void TMenuItem::TurnSiblingsOff() {
  if (!fParent) return;
  for (TMenuItem* sibling : fParent->fItems)
    if (sibling != this && sibling->fRadioItem && sibling->fGroupIndex == fGroupIndex && sibling->fChecked) {
      sibling->fChecked = false;
      sibling->MenuChanged(false);
    }
}

void TMenuItem::SetChecked(bool value) {
  if (fChecked == value) return;
  fChecked = value;
  if (value && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool value) {
  if (fEnabled == value) return;
  fEnabled = value;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool value) {
  if (fVisible == value) return;
  fVisible = value;
  MenuChanged(true);
}

void TMenuItem::SetDefault(bool value) {
  if (fDefault == value) return;
  // The siblings lose the mark without a change message of their own; the one sent below covers
  // them, because the generation it moves lays out and repaints the whole open menu.
  if (value && fParent)
    for (TMenuItem* sibling : fParent->fItems) sibling->fDefault = false;
  fDefault = value;
  MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool value) {
  if (fRadioItem == value) return;
  fRadioItem = value;
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetGroupIndex(Byte value) {
  if (fGroupIndex == value) return;
  fGroupIndex = value;
  // The new group index is stored already, so this clears the check in the group the item joins,
  // not in the one it left.
  if (fChecked && fRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak value) {
  if (fBreak == value) return;
  fBreak = value;
  MenuChanged(true);
}

void TMenuItem::SetShortCut(TShortCut value) {
  if (fShortCut == value) return;
  fShortCut = value;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(Integer value) {
  if (fImageIndex == value) return;
  fImageIndex = value;
  MenuChanged(false);
}

// The generation moves before the tests, so an open menu and the short-cut index notice the change
// even when the item has no menu or is being destroyed. The menu's OnChange is told only of items
// that are not on their way out.
void TMenuItem::MenuChanged(bool rebuild) {
  ++gMenuGeneration;
  if (ComponentState().Contains(csDestroying)) return;
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged(this, rebuild);
}

// The check changes before the handler runs, so OnClick sees the new state. A radio item is only
// ever switched on by a click; another of its group has to switch it off. Where AutoCheck is
// linked to an action, the item leaves its own check alone so that it is not flipped on both
// sides.
void TMenuItem::Click() {
  if (!fEnabled) return;
  if (fAutoCheck && !(fActionLink && fActionLink->IsAutoCheckLinked()))
    SetChecked(fRadioItem ? true : !fChecked);
  TBasicAction* action = Action();
  // An OnClick of the item's own wins over its action. An OnClick that is merely the action's
  // OnExecute goes through the link instead, so that the action itself is executed and not just
  // its handler.
  if (OnClick && action && !(OnClick == action->OnExecute())) OnClick(this);
  else if (fActionLink && !ComponentState().Contains(csDesigning)) fActionLink->Execute(this);
  else if (OnClick) OnClick(this);
}

void TMenuItem::InitiateAction() {
  if (fActionLink) fActionLink->Update();
}

TBasicAction* TMenuItem::Action() const { return fActionLink ? fActionLink->Action() : nullptr; }

// Null deletes the link, but the properties the action supplied keep their last values, OnClick
// included. A new action reuses an existing link, so a link made by an overridden CreateActionLink
// stays in place.
void TMenuItem::SetAction(TBasicAction* value) {
  if (value == Action()) return;
  if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
  if (!value) {
    delete fActionLink;
    fActionLink = nullptr;
    return;
  }
  if (!fActionLink) fActionLink = CreateActionLink();
  fActionLink->SetAction(value);
  fActionLink->OnChange = rtl::MethodOf<&TMenuItem::DoActionChange>(this);
  // While the item is being loaded, just the properties still at their defaults are taken from the
  // action, so the values the stream gave the item stay.
  ActionChange(value, ComponentState().Contains(csLoading));
  value->FreeNotification(this);
}

TMenuActionLink* TMenuItem::CreateActionLink() { return new TMenuActionLink(this); }

void TMenuItem::DoActionChange(TObject* sender) {
  if (fActionLink && sender == fActionLink->Action()) ActionChange(sender, false);
}

// With `checkDefaults` a property is copied only where the item still has the default: a caption
// "Open" stays, an empty one takes the action's. Without it everything is copied. An action that
// is no TCustomAction has none of these properties and is left out.
void TMenuItem::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  if (!checkDefaults || fAutoCheck == false) SetAutoCheck(action->AutoCheck());
  if (!checkDefaults || fCaption.empty()) SetCaption(action->Caption());
  if (!checkDefaults || !fChecked) SetChecked(action->Checked());
  if (!checkDefaults || fEnabled) SetEnabled(action->Enabled());
  if (!checkDefaults || fHelpContext == 0) SetHelpContext(action->HelpContext());
  if (!checkDefaults || fHint.empty()) SetHint(action->Hint());
  if (!checkDefaults || fRadioItem == false) SetRadioItem(action->GroupIndex() > 0);
  // A menu item's group is one byte, so an action's group of 300 becomes 255 and -1 becomes 0.
  if (!checkDefaults || fGroupIndex == 0) SetGroupIndex(Byte(std::clamp(action->GroupIndex(), 0, 255)));
  if (!checkDefaults || fImageIndex == -1) SetImageIndex(action->ImageIndex());
  if (!checkDefaults || fShortCut == 0) SetShortCut(action->ShortCut());
  if (!checkDefaults || fVisible) SetVisible(action->Visible());
  if (!checkDefaults || !OnClick) OnClick = action->OnExecute();
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // An action being freed has already cut its links.
  if (operation == opRemove && fActionLink && (component == fActionLink->Action() || !fActionLink->Action())) {
    delete fActionLink;
    fActionLink = nullptr;
  }
}

// =============================================================================
// [SECTION] TMenu, TMainMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), fItems(new TMenuItem(this)) { fItems->fMenu = this; }

// The root is cut off first: its items then find no menu through GetParentMenu, so their change
// messages do not reach an object half destroyed. fItems is null while the root is being freed,
// which ShownItems tests for.
TMenu::~TMenu() {
  fItems->fMenu = nullptr;
  TMenuItem* items = fItems;
  fItems = nullptr;
  rtl::FreeObject(items);
}

void TMenu::SetImages(TCustomImageList* value) {
  if (fImages == value) return;
  if (fImages) fImages->RemoveFreeNotification(this);
  fImages = value;
  if (fImages) fImages->FreeNotification(this);
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) { fItems->GetChildren(proc, root); }

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // The image list is not owned. When it is freed first, the pointer has to go, since painting
  // would otherwise read it.
  if (operation == opRemove && component == fImages) fImages = nullptr;
}

void TMenu::MenuChanged(TMenuItem* source, bool rebuild) {
  if (OnChange && !ComponentState().Contains(csDestroying)) OnChange(this, source, rebuild);
}

void TMenu::MeasureItem(TMenuItem* item, TCanvas* canvas, Integer& width, Integer& height) {
  if (item->OnMeasureItem) item->OnMeasureItem(item, canvas, width, height);
}

void TMenu::DrawItem(TMenuItem* item, TCanvas* canvas, const TRect& rect, bool selected) {
  if (item->OnDrawItem) item->OnDrawItem(item, canvas, rect, selected);
}

// Gives the top-level items whether visible or not; callers test that themselves. The result is a
// snapshot, and TMainMenu overrides it to blend in the merged menu.
std::vector<TMenuItem*> TMenu::ShownItems() const {
  std::vector<TMenuItem*> items;
  for (Integer i = 0; fItems && i < fItems->Count(); ++i) items.push_back(fItems->Items(i));
  return items;
}

namespace {

TMenuItem* FindInItem(TMenuItem* item, NativeUInt value, TFindItemKind kind) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    if (kind == fkCommand && sub->Command() == value) return sub;
    if (TMenuItem* found = FindInItem(sub, value, kind)) return found;
  }
  return nullptr;
}

// emplace keeps the entry that is there, so of two items with the same short cut the one met first
// gets it: an item before its sub-items, and an earlier branch before a later one.
void IndexShortCuts(TMenuItem* item, std::unordered_map<TShortCut, TMenuItem*>& index) {
  if (item->ShortCut() != 0) index.emplace(item->ShortCut(), item);
  for (Integer i = 0; i < item->Count(); ++i) IndexShortCuts(item->Items(i), index);
}

}  // namespace

// Short cuts are looked up for key messages, so they come from an index that is rebuilt only when
// the generation has moved; since a freed item moves it, the index never hands out a dead pointer.
// Commands are searched for by walking the tree. Both start from ShownItems, so items of a merged
// menu are found as well.
TMenuItem* TMenu::FindItem(NativeUInt value, TFindItemKind kind) const {
  if (kind == fkShortCut) {
    if (fShortCutIndexGeneration != gMenuGeneration) {
      fShortCutIndex.clear();
      for (TMenuItem* top : ShownItems()) IndexShortCuts(top, fShortCutIndex);
      fShortCutIndexGeneration = gMenuGeneration;
    }
    // A short cut has 16 bits. A larger value would lose its upper bits in the cast below and
    // could match a short cut nobody pressed.
    if (value == 0 || value > 0xFFFF) return nullptr;
    const auto it = fShortCutIndex.find(TShortCut(value));
    return it == fShortCutIndex.end() ? nullptr : it->second;
  }
  for (TMenuItem* top : ShownItems()) {
    if (kind == fkCommand && top->Command() == value) return top;
    if (TMenuItem* found = FindInItem(top, value, kind)) return found;
  }
  return nullptr;
}

bool TMenu::IsShortCut(TMessage& keyMessage) {
  const TShortCut shortCut = ShortCutFromMessage(keyMessage);
  if (shortCut == scNone) return false;
  TMenuItem* item = FindItem(shortCut, fkShortCut);
  if (!item) return false;
  // The item and its parents take their state from their actions first.
  std::vector<TMenuItem*> chain;
  for (TMenuItem* p = item; p && p != fItems; p = p->Parent()) chain.push_back(p);
  // From the outermost parent down to the item, so a parent's update has run before those of the
  // items under it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->InitiateAction();
  // The update may have freed the item.
  if (FindItem(shortCut, fkShortCut) != item) return false;
  // One disabled parent blocks the short cuts of everything beneath it. Visible is not asked: the
  // short cut of a hidden item still works.
  for (TMenuItem* p : chain)
    if (!p->Enabled()) return false;
  item->Click();
  return true;
}

// True says that the item was found, not that it ran: Click does nothing for a disabled item, and
// the command still counts as handled.
bool TMenu::DispatchCommand(Word command) {
  TMenuItem* item = FindItem(command, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

// Only a pointer is kept. Both menus keep their own items, and ShownItems blends them at each
// call, so nothing has to be moved back when the merge ends. Null ends it.
void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == fMerged || menu == this) return;
  if (fMerged) fMerged->RemoveFreeNotification(this);
  fMerged = menu;
  if (fMerged) fMerged->FreeNotification(this);
  ++gMenuGeneration;  // the items shown are others now
  MenuChanged(Items(), true);
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  if (menu && menu == fMerged) Merge(nullptr);
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == fMerged) {
    fMerged = nullptr;
    ++gMenuGeneration;
  }
}

void TMainMenu::MenuChanged(TMenuItem* source, bool rebuild) {
  TMenu::MenuChanged(source, rebuild);
  if (!Screen || ComponentState().Contains(csDestroying)) return;
  for (Integer i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    // A form whose own menu has this one merged into it shows these items too, so its bar is
    // refreshed as well.
    if (form->Menu() == this || (form->Menu() && form->Menu()->MergedMenu() == this)) form->UpdateMenuBar();
  }
}

// Say this menu has File (group 0), Edit (1) and Help (9), and the merged one has its own Edit (1)
// and Window (5). This menu's Edit drops out, leaving File and Help; the merged Edit then goes
// after File and Window after that: File, Edit, Window, Help. Merged items of one group keep their
// order, since the place is sought after the last equal group.
std::vector<TMenuItem*> TMainMenu::ShownItems() const {
  std::vector<TMenuItem*> own = TMenu::ShownItems();
  if (!fMerged) return own;
  // Called on TMenu by name, not as a virtual: a menu merged into the merged one is left out, and
  // two menus merged into each other do not recurse without end.
  std::vector<TMenuItem*> merged = fMerged->TMenu::ShownItems();
  // The merged menu's groups replace this menu's groups of the same index.
  std::vector<TMenuItem*> result;
  for (TMenuItem* item : own) {
    const bool replaced = std::any_of(merged.begin(), merged.end(),
                                      [&](TMenuItem* m) { return m->GroupIndex() == item->GroupIndex(); });
    if (!replaced) result.push_back(item);
  }
  // Merged items go after the last item of a lower or equal group.
  for (TMenuItem* m : merged) {
    auto pos = result.begin();
    for (auto it = result.begin(); it != result.end(); ++it)
      if ((*it)->GroupIndex() <= m->GroupIndex()) pos = it + 1;
    result.insert(pos, m);
  }
  return result;
}

// =============================================================================
// [SECTION] TMenuActionLink

namespace {
TCustomAction* MenuCustomAction(TBasicAction* a) { return dynamic_cast<TCustomAction*>(a); }
}  // namespace

// Linked means that the item's value equals the action's at this moment; nothing is remembered.
// Giving an item a caption of its own thus unlinks the caption, and setting it back to the
// action's links it again. The tests below work the same way, and none holds for an action that is
// no TCustomAction, apart from the one for OnExecute, which does without that class.
bool TMenuActionLink::IsAutoCheckLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->AutoCheck() == a->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->Caption() == a->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->Checked() == a->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->Enabled() == a->Enabled();
}
bool TMenuActionLink::IsGroupIndexLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->GroupIndex() == a->GroupIndex();
}
bool TMenuActionLink::IsHelpLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->HelpContext() == a->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->Hint() == a->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->ImageIndex() == a->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->ShortCut() == a->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  TCustomAction* a = MenuCustomAction(fAction);
  return a && fClient->Visible() == a->Visible();
}
bool TMenuActionLink::IsOnExecuteLinked() { return fAction && fClient->OnClick == fAction->OnExecute(); }

// The test compares with the value the action has now, so the action has to call these setters
// before it stores its new value. Called afterwards, the item would still hold the old value, seem
// unlinked and miss the change.
void TMenuActionLink::SetAutoCheck(bool value) {
  if (IsAutoCheckLinked()) fClient->SetAutoCheck(value);
}
void TMenuActionLink::SetCaption(StringView value) {
  if (IsCaptionLinked()) fClient->SetCaption(value);
}
void TMenuActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) fClient->SetChecked(value);
}
void TMenuActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) fClient->SetEnabled(value);
}
void TMenuActionLink::SetGroupIndex(Integer value) {
  // Clamped into the item's byte just as TMenuItem::ActionChange does.
  if (IsGroupIndexLinked()) fClient->SetGroupIndex(Byte(std::clamp(value, 0, 255)));
}
void TMenuActionLink::SetHelpContext(Integer value) {
  if (IsHelpLinked()) fClient->SetHelpContext(value);
}
void TMenuActionLink::SetHint(StringView value) {
  if (IsHintLinked()) fClient->SetHint(value);
}
void TMenuActionLink::SetImageIndex(Integer value) {
  if (IsImageIndexLinked()) fClient->SetImageIndex(value);
}
void TMenuActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) fClient->SetShortCut(value);
}
void TMenuActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) fClient->SetVisible(value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) fClient->OnClick = value;
}

// =============================================================================
// [SECTION] The popup menu's window

namespace {

// Sizes of the items as drawn.
constexpr Integer kFrame = 2;           // border around the items
constexpr Integer kGutter = 24;         // check marks and images
constexpr Integer kTextGap = 4;         // gutter to caption
constexpr Integer kShortCutGap = 24;    // caption to shortcut
constexpr Integer kArrowWidth = 18;     // sub-menu arrow
constexpr Integer kLineHeight = 9;      // separator
constexpr Integer kColumnGap = 6;       // between columns of a break

struct TMenuRow {
  TMenuItem* Item = nullptr;
  TRect Rect;  // client coordinates of its window
};

}  // namespace

// One open level: the sub-items of `Parent` in `Window` (the form for the
// first level).
struct TMenuLevel {
  TMenuItem* Parent = nullptr;
  std::vector<TMenuRow> Rows;
  // Index into Rows of the highlighted row, -1 for none. Layout rebuilds Rows, so Sync has to find
  // the row again by its item.
  Integer Hot = -1;
  TSize Size;
  // The popup form itself for level 0. From level 1 on it is a TMenuLevelWindow, which
  // CloseLevelsFrom frees.
  TWinControl* Window = nullptr;
};

class TMenuLevelWindow;

// One form runs the whole menu. It holds the mouse capture and the keyboard for all levels, while
// the windows of the sub-menus do nothing but paint. fLevels is the open path: level 0 is the
// form, and a deeper one shows the sub-items of a row in the level before it. The menu ends
// through Finish, which leaves a command, a bar item to go on with, or neither; the caller reads
// them after ShowModal and before it frees the form.
class TPopupMenuWindow : public TCustomForm {
  VCL_CLASS(TPopupMenuWindow, TCustomForm)
  explicit TPopupMenuWindow(TComponent* owner = nullptr) : TCustomForm(owner) {}
  // The sub-items of `root` (a popup menu's items, or an item of a menu
  // bar: then `bar` and the item's index there).
  TPopupMenuWindow(TMenu* menu, TMenuItem* root, TPoint at, TMenuBar* bar = nullptr, Integer barIndex = -1,
                   bool selectFirst = false);
  ~TPopupMenuWindow() override;

  Word ChosenCommand() const { return fChosen; }
  // The menu bar's item to go on with (-1: none), and whether a key chose it.
  Integer SwitchTo() const { return fSwitchTo; }
  bool SwitchByKey() const { return fSwitchByKey; }
  void ForgetBar() { fBar = nullptr; }
  // Lays the open levels out again when items changed since.
  void Sync();
  Integer LevelCount() const { return Integer(fLevels.size()); }
  TMenuLevel& Level(Integer i) { return *fLevels[size_t(i)]; }
  // The screen rectangle of a row.
  TRect RowScreenRect(Integer level, Integer row);
  void PaintLevel(Integer level, TCanvas* canvas);
  // Closes the menu without choosing.
  void Cancel() { Finish(0); }

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void DoShow() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void Layout(TMenuLevel& level);
  // `avoidLeft` is the left edge of the parent level: a sub-menu that does not fit on the right
  // ends there instead. Level 0 has no parent and does not use it.
  void PlaceLevel(Integer index, TPoint at, Integer avoidLeft);
  // Opens the sub-menu of a row of `level` (closing deeper ones); true
  // when one opened.
  bool OpenSub(Integer level, Integer row, bool selectFirst);
  void CloseLevelsFrom(Integer level);
  void Choose(TMenuItem* item);
  void Finish(Word command);
  void SetHot(Integer level, Integer row);
  void MoveHot(Integer level, Integer step);
  // A disabled item can be highlighted too; it is Choose and OpenSub that refuse it.
  bool Selectable(const TMenuRow& row) const { return !row.Item->IsLine(); }
  // The level and row under a screen point (-1 when none).
  void HitTest(TPoint screen, Integer& level, Integer& row);
  void MouseMessage(TMessage& m);
  // Enter on a row: a sub-menu opens, an item is chosen.
  void ActivateRow(Integer level, Integer row);
  // Left or Right (`step`) on a row without sub-menu: the row beside it in
  // the neighbouring column; false when there is none.
  bool MoveToColumn(Integer level, Integer step);
  // Leaves for another item of the menu bar.
  void SwitchBar(Integer index, bool byKey);
  // The next enabled item of the bar in that direction (-1: none).
  Integer NextBarItem(Integer step) const;

  TMenu* fMenu = nullptr;
  TMenuBar* fBar = nullptr;
  Integer fBarIndex = -1;
  Integer fSwitchTo = -1;
  bool fSwitchByKey = false;
  TPoint fAt;
  // Held by pointer, so a reference to one level stays good when the vector grows.
  std::vector<std::unique_ptr<TMenuLevel>> fLevels;
  Word fChosen = 0;
  // Set once by Finish. Input that still arrives before the modal loop returns is ignored, and the
  // first result stands.
  bool fFinished = false;
  // The gMenuGeneration the rows were laid out for; Sync compares the two.
  UInt64 fGeneration = 0;
  Integer fRowHeight = 20;
};

// The window of a sub-menu: painted by the menu's form, never active.
class TMenuLevelWindow : public TCustomControl {
  VCL_CLASS(TMenuLevelWindow, TCustomControl)
  explicit TMenuLevelWindow(TComponent* owner = nullptr) : TCustomControl(owner) { fVisible = false; }
  TMenuLevelWindow(TPopupMenuWindow* form, Integer level) : TCustomControl(nullptr), fForm(form), fLevel(level) {
    fVisible = false;
    SetColor(clMenu);
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    // The window must not take the activation: the form would get WM_ACTIVATE as inactive and
    // cancel the whole menu.
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.WndParent = fForm && fForm->HandleAllocated() ? fForm->Handle() : 0;
  }
  void Paint() override {
    if (fForm) fForm->PaintLevel(fLevel, Canvas());
  }

 private:
  TPopupMenuWindow* fForm = nullptr;
  Integer fLevel = 0;
};

TPopupMenuWindow::TPopupMenuWindow(TMenu* menu, TMenuItem* root, TPoint at, TMenuBar* bar, Integer barIndex,
                                   bool selectFirst)
    : TCustomForm(nullptr), fMenu(menu), fBar(bar), fBarIndex(barIndex), fAt(at) {
  SetBorderStyle(bsNone);
  SetColor(clMenu);
  if (Screen) Font()->Assign(Screen->MenuFont());
  try {
    // A name the form refuses is no reason not to open the menu; the window then goes without it.
    SetName(menu->Name());
  } catch (const rtl::Exception&) {
  }
  SetCaption(menu->Name().empty() ? String(u"PopupMenu") : menu->Name());
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  // The font is measured on a device of its own, so no window has to exist yet. A row is the text
  // height plus 8, but at least 20: a height of 17 gives 25, one of 10 gives 20.
  fRowHeight = std::max<Integer>(20, canvas.TextHeight(u"Wy") + 8);
  canvas.SetHandle(nullptr);
  auto level = std::make_unique<TMenuLevel>();
  level->Parent = root;
  level->Window = this;
  // Should the root item be freed while the menu is open, Notification hears of it and closes the
  // menu.
  root->FreeNotification(this);
  fLevels.push_back(std::move(level));
  fGeneration = gMenuGeneration;
  Layout(*fLevels[0]);
  PlaceLevel(0, at, 0x7FFFFFFF);
  if (selectFirst) MoveHot(0, 1);
}

TPopupMenuWindow::~TPopupMenuWindow() {
  // Frees the sub-menu windows and withdraws the notifications of their items; level 0 is the form
  // being destroyed.
  CloseLevelsFrom(1);
  if (GetCapture() && HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

void TPopupMenuWindow::CreateParams(TCreateParams& params) {
  TCustomForm::CreateParams(params);
  params.Style = (params.Style & ~(WS_CAPTION | WS_THICKFRAME | WS_BORDER)) | WS_POPUP;
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TPopupMenuWindow::DoShow() {
  TCustomForm::DoShow();
  // With the capture, clicks outside the menu and moves over the sub-menu windows all arrive here.
  // That is how a press elsewhere closes the menu, and why HitTest goes by screen points.
  SetCapture(Handle());
}

// Finish only marks the end, and the modal loop returns later. The pointers to what is being freed
// are therefore cleared at once, so that a paint or a key in between does not follow them.
void TPopupMenuWindow::Notification(TComponent* component, TOperation operation) {
  TCustomForm::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fMenu) {
    fMenu = nullptr;
    if (!fFinished) Finish(0);
  }
  for (size_t i = 0; i < fLevels.size(); ++i)
    if (fLevels[i]->Parent == component) {
      // The items of an open level went: the menu closes.
      fLevels[i]->Parent = nullptr;
      fLevels[i]->Rows.clear();
      if (!fFinished) Finish(0);
    }
}

// Works in three passes: which items are shown, which columns they fall into and how wide those
// are, and last the rectangle of each row. Separators stay in Rows as rows of their own, so row
// indexes count them.
void TPopupMenuWindow::Layout(TMenuLevel& level) {
  level.Rows.clear();
  if (!level.Parent) {
    level.Size = TSize(2 * kFrame + 60, 2 * kFrame + fRowHeight);
    return;
  }
  std::vector<TMenuItem*> items;
  for (Integer i = 0; i < level.Parent->Count(); ++i) {
    TMenuItem* item = level.Parent->Items(i);
    if (!item->Visible()) continue;
    // No separator first, last or after another.
    if (item->IsLine() && (items.empty() || items.back()->IsLine())) continue;
    items.push_back(item);
  }
  while (!items.empty() && items.back()->IsLine()) items.pop_back();

  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(Font());
  const bool ownerDraw = fMenu && fMenu->OwnerDraw();
  // Items flowing into further columns stop at the monitor's bottom.
  auto* popup = dynamic_cast<TPopupMenu*>(fMenu);
  // Height starts at the frame, 2. On a monitor 600 high the limit is 598: 29 rows of 20 reach
  // 582, and a thirtieth would reach 602, so it opens the second column. For menus that do not
  // flow the limit is too large to be reached.
  const Integer limit = popup && popup->AutoColumns() && Screen ? Screen->MonitorFromPoint(fAt)->Height() - kFrame
                                                                : 0x7FFFFFFF;
  // Columns: an item with a break starts a new one.
  struct TColumn {
    size_t First, Last;
    Integer Caption = 0, ShortCut = 0, Drawn = 0, Height = kFrame;
  };
  std::vector<TColumn> columns;
  std::vector<Integer> heights(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    TMenuItem* item = items[i];
    Integer h = item->IsLine() ? kLineHeight : fRowHeight, w = 0;
    if (!item->IsLine()) {
      const Integer caption = canvas.TextWidth(StripHotkey(item->Caption()));
      const Integer shortCut = item->ShortCut() ? canvas.TextWidth(ShortCutToText(item->ShortCut())) : 0;
      if (ownerDraw) {
        // The width the handler starts from, wide enough for the standard drawing. It may change
        // both width and height, and the column then takes the widest result as it stands.
        w = kGutter + kTextGap + caption + (shortCut ? kShortCutGap + shortCut : 0) + kArrowWidth;
        fMenu->MeasureItem(item, &canvas, w, h);
      }
      if (columns.empty() || (item->Break() != mbNone && i > 0) ||
          (columns.back().Height + h > limit && columns.back().Height > kFrame))
        columns.push_back({i, i});
      TColumn& col = columns.back();
      col.Caption = std::max(col.Caption, caption);
      col.ShortCut = std::max(col.ShortCut, shortCut);
      col.Drawn = std::max(col.Drawn, w);
    } else if (columns.empty() || (item->Break() != mbNone && i > 0)) {
      // A separator starts a column through its own break, not for want of room, and it does not
      // widen the column it is in.
      columns.push_back({i, i});
    }
    heights[i] = h;
    columns.back().Last = i;
    columns.back().Height += h;
  }
  canvas.SetHandle(nullptr);
  Integer x = kFrame, height = 0;
  for (const TColumn& col : columns) {
    // The widest caption and the widest short cut are taken separately, so that the short cuts
    // line up on the right. A caption of 80 and a short cut of 40 give 24 + 4 + 80 + 24 + 40 + 18
    // = 190; a column without short cuts gives 126.
    const Integer width =
        ownerDraw ? col.Drawn
                  : kGutter + kTextGap + col.Caption + (col.ShortCut ? kShortCutGap + col.ShortCut : 0) + kArrowWidth;
    Integer y = kFrame;
    for (size_t i = col.First; i <= col.Last; ++i) {
      level.Rows.push_back({items[i], TRect(x, y, x + width, y + heights[i])});
      y += heights[i];
    }
    height = std::max(height, y);
    x += width + kColumnGap;
  }
  if (!columns.empty()) x -= kColumnGap;
  // x and height include the frame at the left and top but not the one at the right and bottom.
  // One column of 190 with three rows of 20 is 194 by 64. A menu is at least 64 wide and one row
  // high, even when nothing in it is visible.
  level.Size = TSize(std::max<Integer>(x + kFrame, 2 * kFrame + 60), std::max(height, kFrame + fRowHeight) + kFrame);
  if (level.Hot >= Integer(level.Rows.size())) level.Hot = -1;
}

// `at` is the wished-for top-left corner in screen coordinates, moved so that the window stays
// within the work area of the monitor there. The popup menu's Alignment shifts the first level
// only.
void TPopupMenuWindow::PlaceLevel(Integer index, TPoint at, Integer avoidLeft) {
  TMenuLevel& level = *fLevels[size_t(index)];
  TRect work = Screen ? Screen->MonitorFromPoint(at)->WorkareaRect() : TRect(0, 0, 1920, 1080);
  Integer x = at.X, y = at.Y;
  if (auto* popup = dynamic_cast<TPopupMenu*>(fMenu); index == 0 && popup) {
    if (popup->Alignment() == paRight) x -= level.Size.cx;
    else if (popup->Alignment() == paCenter) x -= level.Size.cx / 2;
  }
  if (x + level.Size.cx > work.Right) x = index == 0 ? work.Right - level.Size.cx : avoidLeft - level.Size.cx;
  if (x < work.Left) x = work.Left;
  // A first level that does not fit below its point goes above it when there is room: 200 high at
  // 900 with the work area ending at 1000, it starts at 700. Without room above, and for
  // sub-menus, it is pushed up just far enough, to 800.
  if (y + level.Size.cy > work.Bottom) y = index == 0 && at.Y - level.Size.cy >= work.Top ? at.Y - level.Size.cy
                                                                                             : work.Bottom - level.Size.cy;
  // Left and top are tested last, so a menu larger than the work area shows its beginning and is
  // cut off at the far end.
  if (y < work.Top) y = work.Top;
  if (index == 0) {
    SetBounds(x, y, level.Size.cx, level.Size.cy);
    return;
  }
  TWinControl* w = level.Window;
  w->SetBounds(x, y, level.Size.cx, level.Size.cy);
  SetWindowPos(w->Handle(), HWND_TOPMOST, x, y, level.Size.cx, level.Size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  w->Invalidate();
}

// Has to run before rows are read after anything that could change items: rows hold bare item
// pointers, and a freed item leaves them only by a new layout. Painting, keys and the mouse all
// begin with it. When the generation has not moved it costs one comparison.
void TPopupMenuWindow::Sync() {
  if (fGeneration == gMenuGeneration) return;
  fGeneration = gMenuGeneration;
  for (size_t i = 0; i < fLevels.size(); ++i) {
    TMenuLevel& level = *fLevels[i];
    // Only good for comparing with the new rows: the item may have been freed, so it must not be
    // followed.
    const TMenuItem* hot = level.Hot >= 0 ? level.Rows[size_t(level.Hot)].Item : nullptr;
    Layout(level);
    level.Hot = -1;
    for (size_t r = 0; r < level.Rows.size(); ++r)
      if (level.Rows[r].Item == hot) level.Hot = Integer(r);
    // A deeper level stays open only under its hot row.
    if (i + 1 < fLevels.size() &&
        (level.Hot < 0 || level.Rows[size_t(level.Hot)].Item != fLevels[i + 1]->Parent)) {
      // This shortens fLevels, and the loop ends by itself as it asks for the size anew on each
      // round.
      CloseLevelsFrom(Integer(i) + 1);
    }
    if (i == 0) {
      SetBounds(Left(), Top(), level.Size.cx, level.Size.cy);
      Invalidate();
    } else {
      TWinControl* w = level.Window;
      w->SetBounds(w->Left(), w->Top(), level.Size.cx, level.Size.cy);
      w->Invalidate();
    }
  }
}

TRect TPopupMenuWindow::RowScreenRect(Integer level, Integer row) {
  TMenuLevel& l = *fLevels[size_t(level)];
  TRect r = l.Rows[size_t(row)].Rect;
  const TPoint origin = l.Window->ClientOrigin();
  r.Offset(origin.X, origin.Y);
  return r;
}

// Level 0 is the form and stays, whatever `level` says. A level leaves the list before its window
// is freed, so whatever runs during the freeing no longer finds it.
void TPopupMenuWindow::CloseLevelsFrom(Integer level) {
  while (Integer(fLevels.size()) > std::max(level, 1)) {
    std::unique_ptr<TMenuLevel> l = std::move(fLevels.back());
    fLevels.pop_back();
    if (l->Parent) l->Parent->RemoveFreeNotification(this);
    if (l->Window) rtl::FreeObject(l->Window);
  }
  if (!fLevels.empty() && level <= Integer(fLevels.size()) - 1) {
    // The row that had the closed sub-menu stays highlighted.
  }
}

// Closes what was open below `level` first, so false leaves no deeper level open. The sub-menu is
// measured and placed only after the handlers have filled it.
bool TPopupMenuWindow::OpenSub(Integer level, Integer row, bool selectFirst) {
  CloseLevelsFrom(level + 1);
  TMenuItem* item = fLevels[size_t(level)]->Rows[size_t(row)].Item;
  // An item needs at least one sub-item, visible or not, before its OnClick is asked to build the
  // others.
  if (!item->Enabled() || item->Count() == 0) return false;
  // The sub-menu is built on demand: the parent's OnClick fills it.
  item->FreeNotification(this);
  if (item->OnClick) item->OnClick(item);
  // OnClick is the program's code and may have ended the menu or closed this very level; then
  // there is nothing left to open a sub-menu under.
  if (fFinished || Integer(fLevels.size()) <= level || fLevels[size_t(level)]->Parent == nullptr) return false;
  for (Integer i = 0; i < item->Count(); ++i) item->Items(i)->InitiateAction();
  item->RethinkHotkeys();
  Sync();
  bool any = false;
  for (Integer i = 0; i < item->Count(); ++i) any = any || item->Items(i)->Visible();
  // The handlers may have hidden all the sub-items, and an empty window would be of no use. Asked
  // after the actions were updated, since they set Visible as well.
  if (!any) return false;
  auto sub = std::make_unique<TMenuLevel>();
  sub->Parent = item;
  fLevels.push_back(std::move(sub));
  const Integer index = Integer(fLevels.size()) - 1;
  TMenuLevel& l = *fLevels.back();
  l.Window = new TMenuLevelWindow(this, index);
  l.Window->Font()->Assign(Font());
  Layout(l);
  const TRect r = RowScreenRect(level, row);
  const TPoint parentOrigin = fLevels[size_t(level)]->Window->ClientOrigin();
  // One frame higher than the row, because the rows of a level begin kFrame below its top: the
  // first row of the sub-menu lines up with the row it belongs to.
  PlaceLevel(index, TPoint(r.Right + kFrame, r.Top - kFrame), parentOrigin.X);
  if (selectFirst) MoveHot(index, 1);
  return true;
}

void TPopupMenuWindow::SetHot(Integer level, Integer row) {
  TMenuLevel& l = *fLevels[size_t(level)];
  if (l.Hot == row) return;
  l.Hot = row;
  l.Window->Invalidate();
  if (row >= 0 && l.Rows[size_t(row)].Item->Hint().size() && Application)
    Application->SetHint(GetLongHint(l.Rows[size_t(row)].Item->Hint()));
}

// Goes round at both ends: with five rows, up from row 0 gives (0 - 1 + 5) % 5 = 4. Without a
// highlighted row, down starts at the first and up at the last. Separators are stepped over, and n
// tries end the search when no row can be highlighted.
void TPopupMenuWindow::MoveHot(Integer level, Integer step) {
  TMenuLevel& l = *fLevels[size_t(level)];
  const Integer n = Integer(l.Rows.size());
  if (n == 0) return;
  Integer r = l.Hot;
  for (Integer i = 0; i < n; ++i) {
    r = r < 0 ? (step > 0 ? 0 : n - 1) : (r + step + n) % n;
    if (Selectable(l.Rows[size_t(r)])) {
      SetHot(level, r);
      return;
    }
  }
}

// Only records the command. The item's Click runs later, from the message the caller posts once
// the modal loop is over.
void TPopupMenuWindow::Choose(TMenuItem* item) {
  if (!item->Enabled() || item->IsLine()) return;
  Finish(item->Command());
}

void TPopupMenuWindow::Finish(Word command) {
  if (fFinished) return;
  // Has to be set before the capture is released: releasing sends WM_CAPTURECHANGED, and its
  // handler would otherwise cancel the menu and replace the chosen command by 0.
  fFinished = true;
  fChosen = command;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  SetModalResult(command ? mrOk : mrCancel);
}

// Goes round the bar from the item that is open and skips disabled ones: from item 3 of four, a
// step of 1 gives (3 + 1 + 4) % 4 = 0. When no other item is enabled the search ends at the open
// one, which SwitchBar then ignores.
Integer TPopupMenuWindow::NextBarItem(Integer step) const {
  const Integer n = fBar ? Integer(fBar->Items().size()) : 0;
  Integer i = fBarIndex;
  for (Integer tries = 0; tries < n; ++tries) {
    i = (i + step + n) % n;
    if (fBar->Items()[size_t(i)].Item->Enabled()) return i;
  }
  return -1;
}

void TPopupMenuWindow::SwitchBar(Integer index, bool byKey) {
  if (!fBar || index < 0 || index == fBarIndex || fFinished) return;
  // The mouse passes over disabled items.
  if (index >= Integer(fBar->Items().size()) || !fBar->Items()[size_t(index)].Item->Enabled()) return;
  // The next menu is not opened here. This one ends without a command, and TMenuBar::Open reads
  // the index and opens a new window for it.
  fSwitchTo = index;
  fSwitchByKey = byKey;
  Finish(0);
}

bool TPopupMenuWindow::MoveToColumn(Integer level, Integer step) {
  TMenuLevel& l = *fLevels[size_t(level)];
  // A row with a sub-menu is left to the caller, so that Right opens the sub-menu rather than
  // changing the column.
  if (l.Hot < 0 || l.Rows[size_t(l.Hot)].Item->Count() > 0) return false;
  const TRect hot = l.Rows[size_t(l.Hot)].Rect;
  // The nearest column on that side.
  Integer edge = -1;
  for (const TMenuRow& row : l.Rows) {
    if (step < 0 && row.Rect.Right <= hot.Left) edge = std::max(edge, row.Rect.Left);
    if (step > 0 && row.Rect.Left >= hot.Right && (edge < 0 || row.Rect.Left < edge)) edge = row.Rect.Left;
  }
  if (edge < 0) return false;
  // Its row at the same height, or its last row when it is shorter.
  Integer target = -1;
  for (size_t r = 0; r < l.Rows.size(); ++r) {
    const TMenuRow& row = l.Rows[r];
    if (row.Rect.Left != edge || !Selectable(row)) continue;
    // The rows of a column run downwards, so the last hit is the lowest one not below the
    // highlighted row. With tops at 2, 22 and 42, a row at 22 leads to 22 and a row at 62 leads to
    // 42.
    if (row.Rect.Top <= hot.Top) target = Integer(r);
  }
  if (target < 0) return false;
  SetHot(level, target);
  return true;
}

void TPopupMenuWindow::ActivateRow(Integer level, Integer row) {
  if (row < 0) return;
  TMenuItem* item = fLevels[size_t(level)]->Rows[size_t(row)].Item;
  if (item->Count() > 0) OpenSub(level, row, true);
  else Choose(item);
}

// Keys act on the deepest open level, taken after Sync because Sync may close levels. A key used
// here becomes 0 and goes no further; any other is left as it is, so that letters still reach
// KeyPress as characters.
void TPopupMenuWindow::KeyDown(Word& key, TShiftState shift) {
  TCustomForm::KeyDown(key, shift);
  if (key == 0 || fFinished) return;
  Sync();
  const Integer deepest = Integer(fLevels.size()) - 1;
  TMenuLevel& l = *fLevels.back();
  switch (key) {
    case VK_DOWN: MoveHot(deepest, 1); break;
    case VK_UP: MoveHot(deepest, -1); break;
    case VK_HOME:
      // With no row highlighted MoveHot starts at an end of the list, which makes Home the first
      // row that can be highlighted and End the last.
      l.Hot = -1;
      MoveHot(deepest, 1);
      break;
    case VK_END:
      l.Hot = -1;
      MoveHot(deepest, -1);
      break;
    case VK_RIGHT:
      // Right tries three things in turn: the column beside, the row's own sub-menu, and the next
      // item of the menu bar. Left does the same, but closes the sub-menu where Right would open
      // one.
      if (MoveToColumn(deepest, 1)) break;
      if (l.Hot >= 0 && l.Rows[size_t(l.Hot)].Item->Count() > 0) OpenSub(deepest, l.Hot, true);
      else if (fBar)
        SwitchBar(NextBarItem(1), true);
      break;
    case VK_LEFT:
      if (MoveToColumn(deepest, -1)) break;
      if (deepest > 0) CloseLevelsFrom(deepest);
      else if (fBar)
        SwitchBar(NextBarItem(-1), true);
      break;
    case VK_ESCAPE:
      // Esc goes back one level at a time and leaves the menu only from the first.
      if (deepest > 0) CloseLevelsFrom(deepest);
      else Cancel();
      break;
    case VK_RETURN: ActivateRow(deepest, l.Hot); break;
    default: return;
  }
  key = 0;
}

void TPopupMenuWindow::KeyPress(rtl::Char& key) {
  TCustomForm::KeyPress(key);
  // Control characters, such as those Enter and Esc produce, belong to KeyDown.
  if (key < u' ' || fFinished) return;
  Sync();
  const rtl::Char wanted = UpperChar(key);
  // The character is used up even when no item answers to it.
  key = 0;
  const Integer deepest = Integer(fLevels.size()) - 1;
  TMenuLevel& l = *fLevels.back();
  std::vector<Integer> matches;
  for (size_t r = 0; r < l.Rows.size(); ++r)
    if (!l.Rows[r].Item->IsLine() && GetHotkey(l.Rows[r].Item->Caption()) == wanted) matches.push_back(Integer(r));
  if (matches.empty()) return;
  if (matches.size() == 1) {
    SetHot(deepest, matches[0]);
    ActivateRow(deepest, matches[0]);
    return;
  }
  // Several: the next one after the highlighted row.
  Integer next = matches[0];
  for (Integer m : matches)
    if (m > l.Hot) {
      next = m;
      break;
    }
  SetHot(deepest, next);
}

// Searched from the deepest level outwards, since a sub-menu may lie over its parent. A point on a
// level's frame or between its columns gives the level with row -1, so a press there is not taken
// for one outside the menu.
void TPopupMenuWindow::HitTest(TPoint screen, Integer& level, Integer& row) {
  level = row = -1;
  for (Integer i = Integer(fLevels.size()) - 1; i >= 0; --i) {
    TMenuLevel& l = *fLevels[size_t(i)];
    const TPoint p = screen - l.Window->ClientOrigin();
    if (p.X < 0 || p.Y < 0 || p.X >= l.Size.cx || p.Y >= l.Size.cy) continue;
    level = i;
    for (size_t r = 0; r < l.Rows.size(); ++r)
      if (l.Rows[r].Rect.Contains(p)) row = Integer(r);
    return;
  }
}

void TPopupMenuWindow::MouseMessage(TMessage& m) {
  Sync();
  // The halves are signed: with the capture held the mouse can be left of the window or above it,
  // and 0xFFFB then means -5.
  TPoint p(SmallInt(m.LParam & 0xFFFF), SmallInt((m.LParam >> 16) & 0xFFFF));
  const TPoint screen = ClientToScreen(p);
  Integer level, row;
  HitTest(screen, level, row);
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      // Over another item of the menu bar: its sub-menu instead.
      if (level < 0 && fBar) SwitchBar(fBar->ItemAtScreen(screen), false);
      // Off the menu the highlight and the open sub-menus stay as they were.
      if (level < 0) return;
      if (row >= 0 && !Selectable(fLevels[size_t(level)]->Rows[size_t(row)])) row = -1;
      if (row < 0) return;
      // The sub-menu of this row is open already. Going on would close and build it again at each
      // move within the row.
      if (Integer(fLevels.size()) > level + 1 && fLevels[size_t(level)]->Hot == row) return;
      SetHot(level, row);
      if (fLevels[size_t(level)]->Rows[size_t(row)].Item->Count() > 0) OpenSub(level, row, false);
      else CloseLevelsFrom(level + 1);
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (level < 0 && fBar) {
        // A press on the open item closes it, on another opens that one.
        const Integer item = fBar->ItemAtScreen(screen);
        if (item >= 0 && item != fBarIndex) SwitchBar(item, false);
        else Cancel();
        return;
      }
      if (level < 0) Cancel();
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Items are chosen when the button is released, so press, drag and release works too. A
      // release outside is ignored, since it can belong to the press that opened the menu.
      if (level < 0 || row < 0) return;
      if (!Selectable(fLevels[size_t(level)]->Rows[size_t(row)])) return;
      SetHot(level, row);
      if (fLevels[size_t(level)]->Rows[size_t(row)].Item->Count() > 0) {
        // Moving onto the row has usually opened its sub-menu already; it is opened here only when
        // it is not the one standing open.
        if (Integer(fLevels.size()) <= level + 1 || fLevels[size_t(level) + 1]->Parent !=
                                                        fLevels[size_t(level)]->Rows[size_t(row)].Item)
          OpenSub(level, row, false);
      } else {
        Choose(fLevels[size_t(level)]->Rows[size_t(row)].Item);
      }
      return;
    default: return;
  }
}

void TPopupMenuWindow::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
      if (!fFinished) MouseMessage(message);
      message.Result = 0;
      return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      // The second press of a double click is swallowed. Its release still arrives as a button-up
      // and is treated as any other.
      message.Result = 0;
      return;
    case WM_GETDLGCODE:
      // Without this answer the dialog key handling would take the arrows, Tab, Enter and Esc
      // before KeyDown saw them.
      message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return;
    case WM_CAPTURECHANGED:
      // Someone else took the mouse: the menu is left.
      if (!fFinished && HandleAllocated() && HWND(message.LParam) != Handle()) Cancel();
      break;
    case WM_ACTIVATE:
      // Visible is asked so that a change of activation before the window is shown does not cancel
      // the menu. The form handles the message first, as Cancel ends the modal state.
      if ((message.WParam & 0xFFFF) == WA_INACTIVE && !fFinished && Visible()) {
        TCustomForm::WndProc(message);
        Cancel();
        return;
      }
      break;
    default: break;
  }
  TCustomForm::WndProc(message);
}

void TPopupMenuWindow::Paint() {
  Sync();
  PaintLevel(0, Canvas());
}

// Draws any level, for the form as well as for the sub-menu windows, which keep no rows
// themselves. The coordinates are those of the level's own window.
void TPopupMenuWindow::PaintLevel(Integer index, TCanvas* c) {
  // CloseLevelsFrom drops a level before it frees the window, so a paint in between can ask for a
  // level that is gone.
  if (index < 0 || index >= Integer(fLevels.size())) return;
  TMenuLevel& level = *fLevels[size_t(index)];
  const TRect client(0, 0, level.Size.cx, level.Size.cy);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clMenu);
  c->FillRect(client);
  c->Brush()->SetColor(clBtnShadow);
  c->FrameRect(client);
  for (size_t r = 0; r < level.Rows.size(); ++r) {
    const TMenuRow& row = level.Rows[r];
    TMenuItem* item = row.Item;
    const TRect& rc = row.Rect;
    if (item->Break() == mbBarBreak && rc.Left > kFrame) {
      c->Pen()->SetColor(clBtnShadow);
      // The bar stands in the middle of the gap between two columns: for a column starting at 198
      // it is drawn at 195. The first column, at kFrame, has no gap on its left and gets none.
      c->MoveTo(rc.Left - kColumnGap / 2, kFrame + 2);
      c->LineTo(rc.Left - kColumnGap / 2, level.Size.cy - kFrame - 2);
    }
    if (item->IsLine()) {
      c->Pen()->SetColor(clBtnShadow);
      const Integer y = (rc.Top + rc.Bottom) / 2;
      c->MoveTo(rc.Left + kGutter, y);
      c->LineTo(rc.Right - 4, y);
      continue;
    }
    const bool hot = Integer(r) == level.Hot;
    if (fMenu && fMenu->OwnerDraw()) {
      // Font and brush are set anew for each item, so that what one handler changes does not carry
      // over to the next. Separators were drawn above and do not reach the handler.
      c->Font()->Assign(Font());
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clMenu);
      fMenu->DrawItem(item, c, rc, hot);
      continue;
    }
    TColor text = item->Enabled() ? clMenuText : clGrayText;
    if (hot) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clHighlight);
      c->FillRect(rc);
      // A disabled row gets the highlight bar but keeps its gray text.
      if (item->Enabled()) text = clHighlightText;
    }
    c->Font()->SetColor(text);
    TFontStyles style = Font()->Style();
    if (item->Default()) style.Include(fsBold);
    c->Font()->SetStyle(style);
    // The check or radio mark.
    if (item->Checked()) {
      // The mark and the image share the gutter, so a checked item shows its mark and not its
      // image.
      DrawMenuMark(c, rc.Left + kGutter / 2, (rc.Top + rc.Bottom) / 2, text, item->RadioItem());
    } else if (TCustomImageList* images = MenuItemImageList(item, fMenu);
               images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count()) {
      images->Draw(c, rc.Left + (kGutter - images->Width()) / 2, (rc.Top + rc.Bottom - images->Height()) / 2,
                   item->ImageIndex(), item->Enabled());
    }
    // Text is drawn without filling its background, which would cover the highlight.
    c->Brush()->SetStyle(bsClear);
    TRect tr(rc.Left + kGutter + kTextGap, rc.Top, rc.Right - kArrowWidth, rc.Bottom);
    String caption = item->Caption();
    c->TextRect(tr, caption, {tfLeft, tfSingleLine, tfVerticalCenter});
    if (item->ShortCut()) {
      TRect sr(rc.Left, rc.Top, rc.Right - kArrowWidth, rc.Bottom);
      String sc = ShortCutToText(item->ShortCut());
      // tfNoPrefix, because an "&" in a short cut is the name of a key, while in the caption above
      // it marks the hotkey.
      c->TextRect(sr, sc, {tfRight, tfSingleLine, tfVerticalCenter, tfNoPrefix});
    }
    if (item->Count() > 0) {
      c->Pen()->SetColor(text);
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(text);
      const Integer ax = rc.Right - kArrowWidth / 2 - 2, ay = (rc.Top + rc.Bottom) / 2;
      c->Polygon({TPoint(ax, ay - 4), TPoint(ax + 4, ay), TPoint(ax, ay + 4)});
    }
  }
}

// =============================================================================
// [SECTION] TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu() {
  if (fWindow) fWindow->Cancel();
  SetPopupComponent(nullptr);
}

TCustomForm* TPopupMenu::MenuWindow() const { return fWindow; }

void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (fPopupComponent == value) return;
  if (fPopupComponent) fPopupComponent->RemoveFreeNotification(this);
  fPopupComponent = value;
  if (fPopupComponent) fPopupComponent->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == fPopupComponent) fPopupComponent = nullptr;
}

void TPopupMenu::DoPopup(TObject* sender) {
  if (OnPopup) OnPopup(sender);
}

void TPopupMenu::CloseMenu() {
  if (fWindow) fWindow->Cancel();
}

// Returns when the menu has closed. The chosen item has not run by then: its command is posted, so
// its Click runs from the message loop and not inside this call. While the menu is open a second
// call does nothing.
void TPopupMenu::Popup(Integer x, Integer y) {
  if (fWindow) return;
  fPopupPoint = TPoint(x, y);
  DoPopup(this);
  if (!ComponentState().Contains(csDesigning)) {
    // The order matters: OnPopup may have built the items, their actions then set captions and
    // visibility, and the hotkeys are dealt out over the final captions. Only after that can be
    // told whether there is anything to show.
    for (Integer i = 0; i < Items()->Count(); ++i) Items()->Items(i)->InitiateAction();
    Items()->RethinkHotkeys();
  }
  bool any = false;
  for (Integer i = 0; i < Items()->Count(); ++i) any = any || Items()->Items(i)->Visible();
  // Nothing to show, or nothing can show it (no display, no responder).
  if (!any || !CanShowModal()) return;
  TPopupMenuWindow* window = new TPopupMenuWindow(this, Items(), TPoint(x, y));
  fWindow = window;
  // The window hears when this menu is freed and then lets go of it and closes.
  FreeNotification(window);
  Word command = 0;
  // The window is freed and fWindow cleared on every way out of the function, also when ShowModal
  // or OnClose raises; otherwise later calls would find the menu open.
  struct TEnd {
    TPopupMenu* Menu;
    TPopupMenuWindow* Window;
    ~TEnd() {
      Menu->fWindow = nullptr;
      rtl::FreeObject(Window);
    }
  } end{this, window};
  window->ShowModal();
  command = window->ChosenCommand();
  if (OnClose) OnClose(this);
  // The command is sent, not the item: if OnClose or anything after it frees the item, the look-up
  // finds nothing and no dead pointer is used.
  if (command) PostMessage(PopupListWindow(), WM_COMMAND, command, 0);
}

// =============================================================================
// [SECTION] The menu bar

namespace {

constexpr Integer kBarPadding = 8;  // left and right of a caption on the bar

}  // namespace

// Open may still be waiting in its modal loop, further up the call stack. The shared flag tells it
// that the bar is gone, and the open window forgets the bar before it is cancelled, so neither
// touches it again.
TMenuBar::~TMenuBar() {
  *fAlive = false;
  if (fOpenWindow) {
    fOpenWindow->ForgetBar();
    fOpenWindow->Cancel();
  }
}

// Lays the captions out from left to right and returns the height of the band, 0 without a menu or
// a visible item. At a width of 200, items of 60, 80 and 70 take two rows, since 60 + 80 + 70 is
// 210; with rows of 20 the height is 2 * 20 + 1 = 41. An item wider than the band gets a row of
// its own. The rectangles are relative to the band.
Integer TMenuBar::Layout(Integer width) {
  fItems.clear();
  fHeight = 0;
  TMainMenu* menu = fForm ? fForm->Menu() : nullptr;
  if (!menu) return 0;
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  if (Screen) canvas.SetFont(Screen->MenuFont());
  fRowHeight = std::max<Integer>(GetSystemMetrics(SM_CYMENU), canvas.TextHeight(u"Wy") + 6);
  Integer x = 0, y = 0;
  for (TMenuItem* item : menu->ShownItems()) {
    if (!item->Visible() || item->IsLine()) continue;
    const Integer w = canvas.TextWidth(StripHotkey(item->Caption())) + 2 * kBarPadding;
    // Too wide for the row: the next row.
    if (x > 0 && x + w > width) {
      x = 0;
      y += fRowHeight;
    }
    fItems.push_back({item, rtl::Bounds(x, y, w, fRowHeight)});
    x += w;
  }
  canvas.SetHandle(nullptr);
  if (fHot >= Integer(fItems.size())) fHot = -1;
  // A line under the rows parts the bar from the client area.
  fHeight = fItems.empty() ? 0 : y + fRowHeight + 1;
  return fHeight;
}

Integer TMenuBar::ItemAt(TPoint bandPoint) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].Rect.Contains(bandPoint)) return Integer(i);
  return -1;
}

// -1 for a point off the band, and also while the form has no window or shows no bar; SwitchBar
// takes that as no item.
Integer TMenuBar::ItemAtScreen(TPoint screen) const {
  TRect band;
  if (!fForm || !fForm->HandleAllocated() || !GetMenuBarRect(fForm->Handle(), band) || !band.Contains(screen)) return -1;
  return ItemAt(screen - band.TopLeft());
}

TRect TMenuBar::ItemScreenRect(Integer index) const {
  TRect band;
  if (index < 0 || index >= Integer(fItems.size()) || !fForm || !fForm->HandleAllocated() ||
      !GetMenuBarRect(fForm->Handle(), band))
    return TRect();
  TRect r = fItems[size_t(index)].Rect;
  r.Offset(band.Left, band.Top);
  return r;
}

void TMenuBar::SetHot(Integer index) {
  if (fHot == index) return;
  fHot = index;
  // The bar is not part of the client area, so it is repainted by way of DrawMenuBar.
  if (fForm && fForm->HandleAllocated()) DrawMenuBar(fForm->Handle());
}

void TMenuBar::Paint(TCanvas* c, TPoint origin, Integer width) {
  if (fHeight <= 0) return;
  if (Screen) c->Font()->Assign(Screen->MenuFont());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clMenuBar);
  c->FillRect(rtl::Bounds(origin.X, origin.Y, width, fHeight));
  c->Pen()->SetColor(clBtnShadow);
  // The lowest pixel row of the band, the one Layout adds to the height for it.
  c->MoveTo(origin.X, origin.Y + fHeight - 1);
  c->LineTo(origin.X + width, origin.Y + fHeight - 1);
  for (size_t i = 0; i < fItems.size(); ++i) {
    TMenuItem* item = fItems[i].Item;
    TRect r = fItems[i].Rect;
    r.Offset(origin.X, origin.Y);
    TColor text = item->Enabled() ? clMenuText : clGrayText;
    // A disabled item is not highlighted on the bar, unlike in a popup menu.
    if (Integer(i) == fHot && item->Enabled()) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clHighlight);
      c->FillRect(r);
      text = clHighlightText;
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(text);
    String caption = item->Caption();
    c->TextRect(r, caption, {tfCenter, tfSingleLine, tfVerticalCenter});
  }
}

// Without a character the first enabled item opens. With one, the first item that has it as its
// hotkey is taken even if it is disabled: Open then shows nothing, but the key still counts as
// used. The captions are those of the last Layout.
bool TMenuBar::KeyMenu(rtl::Char key) {
  if (fTracking || fItems.empty()) return false;
  const rtl::Char wanted = key ? UpperChar(key) : rtl::Char(0);
  for (size_t i = 0; i < fItems.size(); ++i) {
    TMenuItem* item = fItems[i].Item;
    if (wanted ? GetHotkey(item->Caption()) == wanted : item->Enabled()) {
      Open(Integer(i), true);
      return true;
    }
  }
  return false;
}

// Each round of the loop runs the menu of one item and goes on with the one it was left for, so
// moving along the bar does not nest modal loops. The handlers called meanwhile may destroy the
// bar, so the shared flag is held on the stack and tested after OnClick and after the modal loop
// before members are used.
void TMenuBar::Open(Integer index, bool byKey) {
  if (fTracking || !fForm) return;
  const std::shared_ptr<bool> alive = fAlive;
  fTracking = true;
  // Ends the tracking and takes the highlight away on every way out, exceptions included, unless
  // the bar itself is gone.
  struct TEnd {
    TMenuBar* Bar;
    std::shared_ptr<bool> Alive;
    ~TEnd() {
      if (!*Alive) return;
      Bar->fTracking = false;
      Bar->SetHot(-1);
    }
  } end{this, alive};
  while (index >= 0 && index < Integer(fItems.size())) {
    TMainMenu* menu = fForm->Menu();
    TMenuItem* item = fItems[size_t(index)].Item;
    if (!menu) return;
    SetHot(index);
    if (!item->Enabled()) return;
    if (item->Count() == 0) {
      // An item without sub-items works like a button; its command goes the same way as one chosen
      // in a menu.
      PostMessage(PopupListWindow(), WM_COMMAND, item->Command(), 0);
      return;
    }
    // Built on demand: the item's OnClick may fill or change its sub-items.
    if (item->OnClick) item->OnClick(item);
    if (!*alive || index >= Integer(fItems.size()) || fItems[size_t(index)].Item != item) return;
    for (Integer i = 0; i < item->Count(); ++i) item->Items(i)->InitiateAction();
    item->RethinkHotkeys();
    bool any = false;
    for (Integer i = 0; i < item->Count(); ++i) any = any || item->Items(i)->Visible();
    if (!any || !CanShowModal()) return;
    const TRect r = ItemScreenRect(index);
    // The window opens at the lower left corner of the item. When a key opened it, `byKey` has its
    // first row highlighted at once, while after a click no row is.
    auto* window = new TPopupMenuWindow(menu, item, TPoint(r.Left, r.Bottom), this, index, byKey);
    fOpenWindow = window;
    try {
      window->ShowModal();
    } catch (...) {
      // The destroyed bar must not be written to, but the window is freed in either case, as
      // nobody else does it.
      if (*alive) fOpenWindow = nullptr;
      rtl::FreeObject(window);
      throw;
    }
    // What the window has to say is read out before it is freed, and the bar's flag is tested only
    // afterwards, so that the window goes and the command is posted even when the bar no longer
    // exists.
    const Word command = window->ChosenCommand();
    const Integer next = window->SwitchTo();
    byKey = window->SwitchByKey();
    rtl::FreeObject(window);
    if (command) PostMessage(PopupListWindow(), WM_COMMAND, command, 0);
    if (!*alive) return;
    fOpenWindow = nullptr;
    if (command || next < 0) return;
    index = next;
  }
}

// =============================================================================
// [SECTION] The popup list and the responder's picking

HWND PopupListWindow() {
  // Made on first use, and again when the window has been destroyed meanwhile. The item is looked
  // up when the message arrives, not when it is posted, so a command whose item was freed in
  // between does nothing. LParam 0 is how WM_COMMAND marks a menu's command; a control's
  // notification carries its handle there.
  if (!gPopupListWindow || !IsWindow(gPopupListWindow)) {
    gPopupListWindow = AllocateHWnd([](TMessage& m) {
      if (m.Msg == WM_COMMAND && m.LParam == 0) {
        const auto it = CommandMap().find(Word(m.WParam & 0xFFFF));
        if (it != CommandMap().end()) {
          it->second->Click();
          m.Result = 0;
          return;
        }
      }
      m.Result = 0;
    });
  }
  return gPopupListWindow;
}

void DrawMenuMark(TCanvas* canvas, Integer cx, Integer cy, TColor color, bool radio) {
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(color);
  if (radio) {
    // The right and bottom edges lie outside the figure, so this is a dot 7 pixels across with
    // (cx, cy) in its middle.
    canvas->Ellipse(cx - 3, cy - 3, cx + 4, cy + 4);
    return;
  }
  // The tick is drawn twice, the second time one pixel lower, which makes it two pixels thick.
  for (Integer w = 0; w < 2; ++w) {
    canvas->MoveTo(cx - 4, cy - 1 + w);
    canvas->LineTo(cx - 1, cy + 2 + w);
    canvas->LineTo(cx + 5, cy - 4 + w);
  }
}

// Clicks its way through a menu as a person would, with mouse input at the middle of each item, so
// highlighting, opening and choosing run their normal course. The path names visible captions
// without "&", parted by "/" and compared regardless of case. On failure `error` says why, and the
// levels opened so far stay open.
bool ClickMenuPath(TCustomForm* window, StringView path, String& error) {
  auto* menu = dynamic_cast<TPopupMenuWindow*>(window);
  if (!menu && window && window->MenuBar() && window->HandleAllocated() && GetMenuBarHeight(window->Handle()) > 0) {
    // A form's menu bar: a click on the item; its menu is a window of its own.
    const String caption = rtl::Trim(String(path));
    if (caption.find(u'/') != String::npos) {
      error = u"A menu bar's item opens its menu in a window of its own: one item at a time";
      return false;
    }
    TMenuBar* bar = window->MenuBar();
    for (size_t i = 0; i < bar->Items().size(); ++i) {
      TMenuItem* item = bar->Items()[i].Item;
      if (!rtl::AnsiSameText(StripHotkey(item->Caption()), caption)) continue;
      if (!item->Enabled()) {
        error = rtl::Format(u"Item '%s' is disabled", {caption});
        return false;
      }
      const TRect r = bar->ItemScreenRect(Integer(i));
      const TPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      // The move comes first, as a real mouse would be over the item before it is pressed.
      for (TMouseAction action : {TMouseAction::Move, TMouseAction::Down, TMouseAction::Up}) {
        TMouseInput in;
        in.Action = action;
        in.ScreenPos = p;
        InputMouse(in);
      }
      return true;
    }
    error = rtl::Format(u"No item '%s' in the menu bar", {caption});
    return false;
  }
  if (!menu) {
    error = u"The window is no menu";
    return false;
  }
  // Blanks around the parts are dropped: "Edit / Paste" gives "Edit" and "Paste". The first names
  // an item of level 0, the second one of the sub-menu it opens.
  std::vector<String> captions;
  for (size_t start = 0;;) {
    const size_t bar = path.find(u'/', start);
    captions.push_back(rtl::Trim(String(path.substr(start, bar == StringView::npos ? StringView::npos : bar - start))));
    if (bar == StringView::npos) break;
    start = bar + 1;
  }
  auto send = [](TMouseAction action, TPoint p) {
    TMouseInput in;
    in.Action = action;
    in.ScreenPos = p;
    InputMouse(in);
  };
  for (size_t i = 0; i < captions.size(); ++i) {
    menu->Sync();
    if (menu->ModalResult() != mrNone || Integer(i) >= menu->LevelCount()) {
      error = rtl::Format(u"The sub-menu of '%s' did not open", {captions[i - 1]});
      return false;
    }
    TMenuLevel& level = menu->Level(Integer(i));
    Integer row = -1;
    // The first match wins. Rows holds visible items only, so a hidden one is reported as not
    // being there.
    for (size_t r = 0; r < level.Rows.size() && row < 0; ++r)
      if (!level.Rows[r].Item->IsLine() && rtl::AnsiSameText(StripHotkey(level.Rows[r].Item->Caption()), captions[i]))
        row = Integer(r);
    if (row < 0) {
      error = rtl::Format(u"No item '%s' in the menu", {captions[i]});
      return false;
    }
    if (!level.Rows[size_t(row)].Item->Enabled()) {
      error = rtl::Format(u"Item '%s' is disabled", {captions[i]});
      return false;
    }
    const TRect rect = menu->RowScreenRect(Integer(i), row);
    const TPoint p((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    send(TMouseAction::Move, p);
    send(TMouseAction::Down, p);
    send(TMouseAction::Up, p);
    // Lets what the click queued take effect before the next round looks for the level it should
    // have opened.
    Application->ProcessMessages();
  }
  return true;
}

namespace {

// A property of a menu item that a linked action supplies is the action's
// and is not written with the item.
template <bool (TMenuActionLink::*Linked)()>
bool MenuItemOwnValue(TMenuItem* item) {
  // Linked means equal to the action's value, so a property is written only where the item
  // differs. What is left out comes back on loading from ActionChange, which fills in the
  // properties still at their defaults.
  return !item->ActionLink() || !(item->ActionLink()->*Linked)();
}

}  // namespace

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 3> MenusStreamedClasses() {
  return {TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()};
}

void InitializeVclMenus() {
  using I = TMenuItem;
  // Default and Stored apply to the Property named just before them, so their place in the chain
  // matters. A property that equals its Default is left out of the stream, so that value has to be
  // the one a new object starts with, or the property comes back changed.
  rtl::RegisterPublishedClass<I, TComponent>()
      .Property(u"Action", &I::Action, &I::SetAction)
      .Property(u"AutoCheck", &I::AutoCheck, &I::SetAutoCheck)
      .Default(false)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsAutoCheckLinked>)
      .Property(u"AutoHotkeys", &I::AutoHotkeys, &I::SetAutoHotkeys)
      .Default(maParent)
      .Property(u"Break", &I::Break, &I::SetBreak)
      .Default(mbNone)
      .Property(u"Caption", &I::Caption, &I::SetCaption)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsCaptionLinked>)
      .Property(u"Checked", &I::Checked, &I::SetChecked)
      .Default(false)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsCheckedLinked>)
      .Property(u"Default", &I::Default, &I::SetDefault)
      .Default(false)
      .Property(u"Enabled", &I::Enabled, &I::SetEnabled)
      .Default(true)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsEnabledLinked>)
      .Property(u"GroupIndex", &I::GroupIndex, &I::SetGroupIndex)
      .Default(Byte(0))
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsGroupIndexLinked>)
      .Property(u"HelpContext", &I::HelpContext, &I::SetHelpContext)
      .Default(0)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsHelpLinked>)
      .Property(u"Hint", &I::Hint, &I::SetHint)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsHintLinked>)
      .Property(u"ImageIndex", &I::ImageIndex, &I::SetImageIndex)
      .Default(-1)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsImageIndexLinked>)
      .Property(u"RadioItem", &I::RadioItem, &I::SetRadioItem)
      .Default(false)
      .Property(u"ShortCut", &I::ShortCut, &I::SetShortCut)
      .Default(TShortCut(0))
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsShortCutLinked>)
      .Property(u"Visible", &I::Visible, &I::SetVisible)
      .Default(true)
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsVisibleLinked>)
      .Property(
          u"OnClick", [](I* i) { return i->OnClick; }, [](I* i, TNotifyEvent e) { i->OnClick = e; })
      .Stored(&MenuItemOwnValue<&TMenuActionLink::IsOnExecuteLinked>)
      .Property(
          u"OnDrawItem", [](I* i) { return i->OnDrawItem; }, [](I* i, TMenuDrawItemEvent e) { i->OnDrawItem = e; })
      .Property(
          u"OnMeasureItem", [](I* i) { return i->OnMeasureItem; },
          [](I* i, TMenuMeasureItemEvent e) { i->OnMeasureItem = e; });
  rtl::RegisterPublishedClass<TMenu, TComponent>()
      .Property(u"AutoHotkeys", &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys)
      .Default(maAutomatic)
      .Property(u"Images", &TMenu::Images, &TMenu::SetImages)
      .Property(u"OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw)
      .Default(false)
      .Property(
          u"OnChange", [](TMenu* m) { return m->OnChange; }, [](TMenu* m, TMenuChangeEvent e) { m->OnChange = e; });
  rtl::RegisterPublishedClass<TMainMenu, TMenu>()
      .Property(u"AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge)
      .Default(false);
  using P = TPopupMenu;
  rtl::RegisterPublishedClass<P, TMenu>()
      .Property(u"Alignment", &P::Alignment, &P::SetAlignment)
      .Default(paLeft)
      .Property(u"AutoPopup", &P::AutoPopup, &P::SetAutoPopup)
      .Default(true)
      .Property(u"AutoColumns", &P::AutoColumns, &P::SetAutoColumns)
      .Default(false)
      .Property(u"OnClose", [](P* m) { return m->OnClose; }, [](P* m, TNotifyEvent e) { m->OnClose = e; })
      .Property(u"OnPopup", [](P* m) { return m->OnPopup; }, [](P* m, TNotifyEvent e) { m->OnPopup = e; });
  RegisterClasses(MenusStreamedClasses());
}

// The classes go in the reverse order of their registration, descendants before TMenu. The
// window's handle is zeroed so that nobody takes it for a living one.
void FinalizeVclMenus() {
  UnRegisterClasses(MenusStreamedClasses());
  for (const std::type_info* c : {&typeid(TPopupMenu), &typeid(TMainMenu), &typeid(TMenu), &typeid(TMenuItem)})
    rtl::UnregisterPublishedClass(*c);
  if (gPopupListWindow && IsWindow(gPopupListWindow)) DeallocateHWnd(gPopupListWindow);
  gPopupListWindow = 0;
}

}  // namespace vcl
