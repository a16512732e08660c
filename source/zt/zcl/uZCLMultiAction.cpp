/*
 * Turns a list of choices held by one action into menu items, and turns a click or shortcut back
 * into the execution of one choice. A change of the action's items runs through its client links
 * to the hidden control, which copies the list and rebuilds the sub-items under its owning menu
 * item. A click returns by the item's Tag as an index, passes through the control to the action,
 * and is offered to the action list, the application and the handlers in turn. The holder at the
 * end feeds the same list from a popup menu and sends the chosen index back to that menu.
 */
#include "zt/zcl/uZCLMultiAction.h"

#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclMenus.h"
#include "zt/zcl/uHelperTControl.h"
#include "zt/zcl/uZCLFunc.h"
#include "zt/zcl/uZCLPopupMenu.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

using namespace vcl;

namespace {

// The item captions of a menu item may not hold line breaks: the first
// line of a text.
String MultiActionFirstLine(StringView text) {
  // GetToken takes what it returns out of its argument, so it works on a copy. "Save\r\nAll" gives
  // "Save".
  String rest(text);
  String line = ZRLToken::GetToken(rest, u"\r\n");
  // GetToken skips leading separators: a text starting with a line break
  // has an empty first line.
  if (!text.empty() && (text[0] == u'\r' || text[0] == u'\n')) return String();
  return line;
}

String MultiActionStripAmpersands(StringView text) {
  String out;
  for (const char16_t ch : text)
    if (ch != u'&') out.push_back(ch);
  return out;
}

}  // namespace

// [SECTION] shortcut list -------------------------------------------------------------------------------

TShortCut TZCLShortCutList::GetShortCuts(Integer index) const {
  // The index is not checked here: ApplyExtendedShortCut tests it first, and
  // HandleExtendedShortCuts loops below Count.
  const String& text = Strings(index);
  return text.empty() ? TShortCut(0) : TextToShortCut(text);
}

// [SECTION] the multi-menu control ---------------------------------------------------------------------

TZCLMultiMenuControl::TZCLMultiMenuControl(TComponent* owner)
    : TControl(owner), fItems(std::make_unique<rtl::TStringList>()) {
  // With another kind of owner this stays null, and both the rebuild and the mirroring then return
  // at once.
  fMenuItem = dynamic_cast<TMenuItem*>(owner);
  fItems->SetOnChange(rtl::MethodOf<&TZCLMultiMenuControl::ItemsChanged>(this));
}

TZCLMultiMenuControl::~TZCLMultiMenuControl() {
  // The action has to be looked up before SetAction(nullptr) drops it. Its pointer is cleared just
  // when it still names this control, since a later CreateMenuItem may have put another one there.
  fItems->SetOnChange(nullptr);
  // The action's reference goes with the control.
  if (auto* action = dynamic_cast<TZCLCustMultiAction*>(Action()); action && action->Control() == this)
    action->SetControl(nullptr);
  SetAction(nullptr);
}

// This link type is what carries later changes of the action on to the menu item; a plain control
// link would stop at this control.
TControlActionLink* TZCLMultiMenuControl::CreateActionLink() { return new TZCLMultiMenuActionLink(this); }

void TZCLMultiMenuControl::MirrorToMenuItem() {
  // The values go to the menu item's own action, the TMenuItemAction made in CreateMenuItem, and
  // not to the item itself. An item without such an action is left alone.
  if (!fMenuItem) return;
  auto* itemAction = dynamic_cast<TCustomAction*>(fMenuItem->Action());
  if (!itemAction) return;
  itemAction->SetCaption(Caption());
  itemAction->SetEnabled(Enabled());
  itemAction->SetHint(Hint());
  itemAction->SetVisible(Visible());
}

void TZCLMultiMenuControl::ActionChange(rtl::TObject* sender, bool checkDefaults) {
  TControl::ActionChange(sender, checkDefaults);
  MirrorToMenuItem();
  if (auto* action = dynamic_cast<TCustomAction*>(sender)) {
    if (fMenuItem) {
      // With checkDefaults a value is taken over just where the target still has its default:
      // unchecked, help context 0, image index -1, and below shortcut 0 and no click handler.
      if (!checkDefaults || !fMenuItem->Checked()) fMenuItem->SetChecked(action->Checked());
      if (!checkDefaults || fMenuItem->HelpContext() == 0) fMenuItem->SetHelpContext(action->HelpContext());
      if (!checkDefaults || fMenuItem->ImageIndex() == -1) fMenuItem->SetImageIndex(action->ImageIndex());
    }
    // This has to come before SetItems, because the rebuild which that call sets off reads
    // fShortCut.
    if (!checkDefaults || fShortCut == 0) fShortCut = action->ShortCut();
  }
  if (auto* multi = dynamic_cast<TZCLCustMultiAction*>(sender)) {
    SetItems(multi->Items());
    if (!checkDefaults || !OnClick) OnClick = multi->OnExecuteItem;
  }
}

void TZCLMultiMenuControl::ZtActionChange(rtl::TObject* sender, bool checkDefaults) {
  TControlHelper::SyncEnabledFromAction(this, sender, checkDefaults);
}

void TZCLMultiMenuControl::ApplyExtendedShortCut(TMenuItem* item) {
  // The extended shortcuts are found through ownership: this control belongs to the menu item, and
  // the menu item to the action. CreateMenuItem sets up that chain; another owner that is no
  // multi-action ends the method quietly.
  ZT_ASSERT(item != nullptr);
  ZT_ASSERT(Owner() != nullptr);
  ZT_ASSERT(Owner()->Owner() != nullptr);
  auto* action = dynamic_cast<TZCLCustMultiAction*>(Owner()->Owner());
  if (!action) return;
  const Integer index = Integer(item->Tag());
  TZCLShortCutList* list = action->ExtendedShortCuts();
  if (index >= 0 && index < list->Count() && !list->Strings(index).empty())
    item->SetShortCut(list->GetShortCuts(index));
}

void TZCLMultiMenuControl::ItemsChanged(rtl::TObject*) {
  if (!fMenuItem) return;
  // A working copy: further down it may become Enter for the choice entry, while fShortCut keeps
  // the action's real value for the next rebuild.
  TShortCut s = fShortCut;
  fMenuItem->Clear();
  const auto click = rtl::MethodOf<&TZCLMultiMenuControl::MenuItemClick>(this);
  // One item needs no sub-menu. MenuItemClick recognises the menu item as the sender and runs item
  // 0.
  if (fItems->Count() == 1) {
    fMenuItem->OnClick = click;
    fMenuItem->SetShortCut(s);
    fMenuItem->SetTag(0);
    return;
  }
  // With sub-items the parent gives up its click and shortcut, which a leaf or the hidden twin
  // takes over. An empty list also comes this way and gets no leaves.
  fMenuItem->OnClick = nullptr;
  fMenuItem->SetShortCut(0);
  auto* multi = dynamic_cast<TZCLCustMultiAction*>(Action());
  const bool ctrlNumbers = multi && multi->ShortCutCtrlNumber();
  const String delimiter = multi ? multi->SubItemsDelimiter() : String();
  TMenuItem* hiddenTwin = nullptr;
  for (Integer i = 0; i < fItems->Count(); ++i) {
    TMenuItem* parent = fMenuItem;
    String caption = fItems->Strings(i);
    if (!delimiter.empty()) {
      String rest = caption;
      String token = ZRLToken::GetToken(rest, delimiter);
      // The loop ends when nothing is left after a token, so the last token becomes the leaf.
      // "A\B\X" first finds or adds A, then B inside A, and leaves X as the caption. Texts with
      // the same beginning share their sub-menus through Find.
      while (!rest.empty()) {
        TMenuItem* sub = parent->Find(token);
        if (!sub) {
          sub = new TMenuItem(fMenuItem);
          sub->SetCaption(token);
          parent->Add(sub);
        }
        parent = sub;
        token = ZRLToken::GetToken(rest, delimiter);
      }
      caption = token;
    }
    auto* leaf = new TMenuItem(fMenuItem);
    leaf->SetCaption(caption);
    // The Tag keeps the index in the flat item list, as the position inside a sub-menu says
    // nothing about it.
    leaf->SetTag(i);
    leaf->OnClick = click;
    if (ctrlNumbers) {
      if (i == 0) {
        // The visible first leaf will show Ctrl+1, so this invisible item keeps the action's own
        // shortcut working for item 0. With F5 and three items the leaves get Ctrl+1 to Ctrl+3 and
        // the twin F5. It does not pass through ApplyExtendedShortCut, so an extended shortcut for
        // item 0 leaves F5 in place.
        hiddenTwin = new TMenuItem(fMenuItem);
        hiddenTwin->SetCaption(caption);
        hiddenTwin->SetTag(0);
        hiddenTwin->OnClick = click;
        hiddenTwin->SetShortCut(s);
        hiddenTwin->SetVisible(false);
      }
      if (s != 0) leaf->SetShortCut(TextToShortCut(u"Ctrl+" + rtl::IntToStr(i + 1)));
    } else if (i == 0) {
      leaf->SetShortCut(s);
    }
    // Called after the shortcuts above are set, so that an extended one replaces them.
    ApplyExtendedShortCut(leaf);
    parent->Add(leaf);
  }
  // A default action without a shortcut answers to Enter, so its choice entry gets Shift+Enter.
  // The leaves are already built and do not receive Enter.
  if (s == 0)
    if (auto* zclAction = dynamic_cast<TZCLAction*>(Action()); zclAction && zclAction->Default())
      s = TextToShortCut(u"Enter");
  if (s != 0 && multi && multi->EnableShiftModify()) {
    auto* line = new TMenuItem(fMenuItem);
    line->SetCaption(cLineCaption);
    fMenuItem->Add(line);
    auto* choice = new TMenuItem(fMenuItem);
    choice->SetCaption(fMenuItem->Caption() + u"...");
    choice->OnClick = click;
    // An index no item can have: MenuItemClick sends it to Choice.
    choice->SetTag(-1);
    // F5 gives Shift+F5 here. If the shortcut already contains Shift, as in Shift+F5, adding it
    // would repeat the action's own shortcut, so the entry has none.
    choice->SetShortCut((s & scShift) ? TShortCut(0) : TShortCut(s | scShift));
    fMenuItem->Add(choice);
  }
  if (hiddenTwin) fMenuItem->Add(hiddenTwin);
}

void TZCLMultiMenuControl::MenuItemClick(rtl::TObject* sender) {
  if (sender == fMenuItem) {
    DoClick(sender, 0);
    return;
  }
  // The cast relies on the sender being a component, which holds for the menu items built in
  // ItemsChanged. A Tag outside the current list, -1 included, leads to Choice.
  const auto tag = static_cast<TComponent*>(sender)->Tag();
  if (tag >= 0 && tag < fItems->Count()) DoClick(sender, Integer(tag));
  else Choice();
}

void TZCLMultiMenuControl::DoClick(rtl::TObject* sender, Integer index) {
  auto* multi = dynamic_cast<TZCLCustMultiAction*>(Action());
  // A handler of its own, such as StandardMultiClickEvent, takes the click. If OnClick is merely
  // the action's OnExecuteItem copied by ActionChange, the click goes through ExecuteItem instead,
  // so that the action list and the application are asked first. At design time, or without a
  // multi-action, a handler that is set is called directly.
  if (OnClick && multi && !(OnClick == multi->OnExecuteItem)) {
    OnClick(sender, index);
  } else if (!ComponentState().Contains(csDesigning) && multi) {
    multi->ExecuteItem(index, false);
  } else if (OnClick) {
    OnClick(sender, index);
  }
}

void TZCLMultiMenuControl::Choice() {
  // Reached from the "..." entry unless a descendant overrides it.
  throw rtl::Exception(u"Choice is not a supported method in class TZCLMultiMenuControl.");
}

// [SECTION] the control's link --------------------------------------------------------------------------

void TZCLMultiMenuActionLink::Mirror() {
  // Each setter below calls the base first, since the values copied here are read back from the
  // control.
  if (auto* control = dynamic_cast<TZCLMultiMenuControl*>(fClient)) control->MirrorToMenuItem();
}

void TZCLMultiMenuActionLink::SetCaption(StringView value) {
  TControlActionLink::SetCaption(value);
  Mirror();
}

void TZCLMultiMenuActionLink::SetEnabled(bool value) {
  TControlActionLink::SetEnabled(value);
  Mirror();
}

void TZCLMultiMenuActionLink::SetHint(StringView value) {
  TControlActionLink::SetHint(value);
  Mirror();
}

void TZCLMultiMenuActionLink::SetVisible(bool value) {
  TControlActionLink::SetVisible(value);
  Mirror();
}

TMenuItemAction::TMenuItemAction(TComponent* owner) : TAction(owner) {
  SetOnExecute(rtl::MethodOf<&TMenuItemAction::OnExecuteEvent>(this));
}

// [SECTION] the multi-action ----------------------------------------------------------------------------

TZCLCustMultiAction::TZCLCustMultiAction(TComponent* owner)
    : TZCLAction(owner),
      fItems(std::make_unique<rtl::TStringList>()),
      fExtendedShortCuts(std::make_unique<TZCLShortCutList>()) {
  fItems->SetOnChange(rtl::MethodOf<&TZCLCustMultiAction::ItemsChange>(this));
  // The work may hang on OnExecuteItem with OnExecute left empty, so a missing OnExecute must not
  // disable the action.
  SetDisableIfNoHandler(false);
}

TZCLCustMultiAction::~TZCLCustMultiAction() {
  fItems->SetOnChange(nullptr);
  if (fControl) {
    // The control (owned by a menu item of this action) must not call back.
    fControl->SetAction(nullptr);
    fControl = nullptr;
  }
}

void TZCLCustMultiAction::ItemsChange(rtl::TObject*) { NotifyClientLinks(); }

void TZCLCustMultiAction::NotifyClientLinks() {
  // A change handler may remove links from the list while it is walked. Going backwards and
  // testing the count again keeps the index inside it.
  for (Integer i = ClientCount() - 1; i >= 0; --i) {
    if (i >= ClientCount()) continue;
    auto* link = dynamic_cast<TControlActionLink*>(Clients(i));
    if (link && link->OnChange) link->OnChange(this);
  }
}

String TZCLCustMultiAction::ControlHint() const {
  // With the hint "Print\r\nPrints the page", the first item "&Now", Default set and no shortcut,
  // the result is "Print (Enter) - Now". An empty first line stays empty, as both additions
  // require text.
  String text = MultiActionFirstLine(Hint());
  if (Application && Application->HintShortCuts() && !text.empty() && ShortCut() == 0 && Default())
    text = rtl::Format(u"%s (%s)", {text, ShortCutToText(TextToShortCut(u"Enter"))});
  if (!text.empty() && fItems->Count() > 0 && !fItems->Strings(0).empty() && !fForcedMenu)
    text = rtl::Format(u"%s - %s", {text, MultiActionStripAmpersands(fItems->Strings(0))});
  return text;
}

void TZCLCustMultiAction::StandardMultiClickEvent(rtl::TObject* sender, Integer index) {
  // The postponed call carries a sender but no index, so the index waits in this field until
  // StandardClickEvent runs.
  fDelayedIndex = index;
  StandardClickEvent(sender);
}

void TZCLCustMultiAction::StandardClickEvent(rtl::TObject* sender) {
  if (PostponeEvent(rtl::MethodOf<&TZCLCustMultiAction::StandardClickEvent>(this), sender, this)) return;
  const void* ident = this;
  try {
    // A click on the tool control names no item. Without the reset it would repeat the last index:
    // after item 2 was picked in the menu, the button would run item 2 instead of item 0.
    if (sender != nullptr && sender == ToolControl()) fDelayedIndex = 0;
    ExecuteItem(fDelayedIndex, false);
  } catch (...) {
    // The postponed event is cancelled on the failing path as well as on the normal one, with the
    // action's address as its key.
    CancelPostponedEvent(ident);
    throw;
  }
  CancelPostponedEvent(ident);
}

void TZCLCustMultiAction::ExecuteItem(Integer index, bool withoutActionListCheck) {
  TActionExecuteDeep::BeginExecute();
  // The destructor of this local ends the count begun above on each way out, including the early
  // returns and an exception from a handler.
  struct TEnd {
    ~TEnd() { TActionExecuteDeep::EndExecute(); }
  } end;
  // Set before anyone is asked, because handlers of the action list or the application receive
  // just the action and read the index from it.
  fExecuteItem_Index = index;
  const auto itemHandler = [&]() -> bool {
    if (OnExecuteItem) {
      OnExecuteItem(this, index);
      return true;
    }
    if (OnExecute()) {
      OnExecute()(this);
      return true;
    }
    return false;
  };
  if (withoutActionListCheck) {
    itemHandler();
    return;
  }
  if (ActionList() && ActionList()->ExecuteAction(this)) return;
  if (Application && Application->ExecuteAction(this)) return;
  if (itemHandler()) return;
  if (Application) Application->DispatchAction(CM_ACTIONEXECUTE, this);
}

bool TZCLCustMultiAction::Execute() {
  const bool result = TZCLAction::Execute();
  if (result || !Enabled()) return result;
  // The base has had its turn, so the item handler alone is tried here. An enabled action reports
  // true after that, whether or not a handler was set.
  ExecuteItem(0, true);
  return true;
}

bool TZCLCustMultiAction::HandleExtendedShortCuts(TShortCut shortCut, TShiftState shift) {
  if (TZCLAction::HandleExtendedShortCuts(shortCut, shift) || !Enabled()) return false;
  // The position in this list is the item index. Empty texts read as 0, so a shortcut of 0 must
  // not match; of two equal shortcuts the lower index wins.
  for (Integer i = 0; i < fExtendedShortCuts->Count(); ++i)
    if (fExtendedShortCuts->GetShortCuts(i) == shortCut && shortCut != 0) {
      ExecuteItem(i, false);
      return true;
    }
  return false;
}

void TZCLCustMultiAction::EnabledChanged() {
  TZCLAction::EnabledChanged();
  if (!ClearShortCutWhenDisable() || !fControl) return;
  // The control's copy has to be renewed before Rebuild, which takes the shortcut from it.
  fControl->SetShortCut(ShortCut());
  // Rebuild the menu with the cleared or restored shortcut.
  fControl->Rebuild();
  NotifyClientLinks();
}

void TZCLCustMultiAction::Clean() {
  TZCLAction::Clean();
  // The control belongs to its menu item, so the pointer is dropped without deleting anything.
  fControl = nullptr;
}

TZCLMultiMenuControl* TZCLCustMultiAction::CreateMultiMenuControl(TComponent* owner) {
  return new TZCLMultiMenuControl(owner);
}

TMenuItem* TZCLCustMultiAction::CreateMenuItem() {
  // The action owns the item and the item owns the control; ApplyExtendedShortCut and the
  // control's constructor depend on this chain.
  auto* item = new TMenuItem(this);
  item->SetAction(new TMenuItemAction(this));
  fControl = CreateMultiMenuControl(item);
  fControl->SetBounds(-1, -1, 0, 0);
  fControl->SetAction(this);
  // Assigned after SetAction, which runs ActionChange and would otherwise overwrite it with
  // OnExecuteItem. Clicks thus take the postponed route.
  fControl->OnClick = rtl::MethodOf<&TZCLCustMultiAction::StandardMultiClickEvent>(this);
  return item;
}

TZCLCustMultiAction* TZCLCustMultiAction::CreatePopupMenuAction(TComponent* owner, StringView caption,
                                                                TZCLPopupMenu* menu) {
  auto* action = new TZCLCustMultiAction(owner);
  action->SetCaption(caption);
  if (menu && menu->Items()->Count() > 0) action->SetHint(menu->Items()->Items(0)->Hint());
  // The action owns the holder, so the two handlers set below go with it. The items are not filled
  // here: that happens at the first Prepare or at a change of the menu.
  auto* holder = new TZCLPopupMenuActionEventHolder(action);
  holder->SetAction(action);
  holder->SetMenu(menu);
  action->OnPrepare = rtl::MethodOf<&TZCLPopupMenuActionEventHolder::Prepare>(holder);
  action->OnExecuteItem = rtl::MethodOf<&TZCLPopupMenuActionEventHolder::ExecuteItem>(holder);
  if (menu) action->OnPopup = TComboButtonOnPopupEvent(menu->OnPopup);
  return action;
}

// [SECTION] wrapped popup menus -------------------------------------------------------------------------

TZCLPopupMenuActionEventHolder::~TZCLPopupMenuActionEventHolder() {
  // Both setters take back the handlers that point to this object before it goes away.
  SetMenu(nullptr);
  SetAction(nullptr);
}

void TZCLPopupMenuActionEventHolder::SetAction(TZCLCustMultiAction* value) {
  if (fAction == value) return;
  if (fAction) {
    fAction->OnPrepare = nullptr;
    fAction->OnExecuteItem = nullptr;
    fAction->RemoveFreeNotification(this);
  }
  fAction = value;
  // The notification lets the holder forget an action that is destroyed first; SetMenu does the
  // same for the menu.
  if (fAction) fAction->FreeNotification(this);
}

void TZCLPopupMenuActionEventHolder::SetMenu(TZCLPopupMenu* value) {
  if (fMenu == value) return;
  if (fMenu) {
    // The handler is taken off the old menu first, so that its later changes cannot rebuild the
    // items of the new one.
    fMenu->OnChange = nullptr;
    fMenu->RemoveFreeNotification(this);
  }
  fMenu = value;
  if (fMenu) {
    fMenu->FreeNotification(this);
    fMenu->OnChange = rtl::MethodOf<&TZCLPopupMenuActionEventHolder::MenuChange>(this);
  }
}

void TZCLPopupMenuActionEventHolder::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // The component is already being destroyed, so its pointer is just cleared and its handlers are
  // not touched.
  if (component == fAction) fAction = nullptr;
  if (component == fMenu) fMenu = nullptr;
}

void TZCLPopupMenuActionEventHolder::Prepare(rtl::TObject*, TContainedAction*, bool& active) {
  // This can turn the action inactive but never active: an earlier false stays, and a missing menu
  // makes it false.
  active = active && fMenu != nullptr;
  if (active) Rebuild();
}

void TZCLPopupMenuActionEventHolder::MenuChange(rtl::TObject*, TMenuItem*, bool) { Rebuild(); }

void TZCLPopupMenuActionEventHolder::AddLeaves(TMenuItem* item, const String& path) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* sub = item->Items(i);
    // Sub-menus give no entry of their own, just a part of the path: PDF in Export in File becomes
    // "File\Export\PDF". The menu item is stored beside the text so that ExecuteItem can find it
    // again.
    const String subPath = path + u"\\" + sub->Caption();
    if (sub->Count() == 0) fAction->Items()->AddObject(subPath, sub);
    else AddLeaves(sub, subPath);
  }
}

void TZCLPopupMenuActionEventHolder::Rebuild() {
  if (!fAction || !fMenu) return;
  rtl::TStrings* items = fAction->Items();
  // Between BeginUpdate and EndUpdate the list holds back its change event, so the menu is rebuilt
  // once and not for each added text. The catch block restores this balance before passing the
  // exception on.
  items->BeginUpdate();
  try {
    items->Clear();
    TMenuItem* root = fMenu->Items();
    for (Integer i = 0; i < root->Count(); ++i) {
      TMenuItem* top = root->Items(i);
      if (top->Count() == 0) {
        items->AddObject(top->Caption(), top);
      } else {
        // Set before EndUpdate, because the rebuild which that call sets off splits the paths by
        // this delimiter.
        fAction->SetSubItemsDelimiter(u"\\");
        AddLeaves(top, top->Caption());
      }
    }
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

void TZCLPopupMenuActionEventHolder::ExecuteItem(rtl::TObject*, Integer index) {
  // An index outside the list, or a menu item that is disabled, results in no click.
  if (!fAction || index < 0 || index >= fAction->Items()->Count()) return;
  auto* item = dynamic_cast<TMenuItem*>(fAction->Items()->Objects(index));
  if (item && item->Enabled()) item->Click();
}

// [SECTION] unit start-up -------------------------------------------------------------------------------

void InitializeZCLMultiAction() {
  using A = TZCLCustMultiAction;
  // The defaults given here repeat the initial values of the fields in the class; change both
  // together.
  rtl::RegisterPublishedClass<TZCLMultiAction, TZCLAction>()
      .Property(u"ShortCutCtrlNumber", &A::ShortCutCtrlNumber, &A::SetShortCutCtrlNumber)
      .Default(false)
      .Property(u"SubItemsDelimiter", &A::SubItemsDelimiter, &A::SetSubItemsDelimiter)
      .Property(u"ForcedMenu", &A::ForcedMenu, &A::SetForcedMenu)
      .Default(false)
      .Property(u"EnableShiftModify", &A::EnableShiftModify, &A::SetEnableShiftModify)
      .Default(true);
  // The menu control's items and shortcut; its menu item is its owner's.
  using M = TZCLMultiMenuControl;
  rtl::RegisterPublishedClass<M, TControl>()
      .Property(u"Items", &M::Items, &M::SetItems)
      .Property(u"ShortCut", &M::ShortCut, &M::SetShortCut)
      .Default(TShortCut(0));
  RegisterClass(TZCLMultiMenuControl::StaticClass());
}

void FinalizeZCLMultiAction() {
  // Undone in the reverse order of the registration.
  UnRegisterClass(TZCLMultiMenuControl::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLMultiMenuControl));
  rtl::UnregisterPublishedClass(typeid(TZCLMultiAction));
}

}  // namespace zt
