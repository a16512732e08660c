// The code-completion form.
#include "base/lib/paspar/fISCodeCompletionForm.h"

#include <algorithm>

#include "base/lib/Core/uParams.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclMessages.h"
#include "platform/vcl/VclWindows.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zvcl/uZtListBox.h"
#include "zt/zcl/uZtMemo.h"

namespace zt {

using namespace vcl;

namespace {

// One request at a time in the process (see the header).
bool gZtCodeComplBusy = false;

// The module name given to entities read from a script. It is built once and handed out by
// reference; lbCompletionDrawItem shows no module suffix for it.
const String& ZtCodeComplSysModule() {
  static const String module(QDModuleSys);
  return module;
}

// Label points at a string literal, so the struct can be copied freely and owns nothing.
struct TZtCodeComplKind {
  TColor Color;
  const char16_t* Label;
};

// The colour of an unselected row and the label of each kind.
TZtCodeComplKind ZtCodeComplKind(TQDStatementType kind) {
  // A TColor holds its bytes as blue, green, red from the high end: 0xFF0000 is therefore blue,
  // and 0x000080 is a half-bright red, the maroon.
  constexpr TColor green = 0x008000, blue = 0xFF0000, navy = 0x800000, maroon = 0x000080, aqua = 0xFFFF00,
                   fuchsia = 0xFF00FF, black = 0x000000;
  switch (kind) {
    case stFunction: return {green, u"function"};
    case stProcedure: return {green, u"procedure"};
    case stClassFunction: return {green, u"class func"};
    case stClassProcedure: return {green, u"class proc"};
    case stMethod: return {green, u"method"};
    case stFormalParam: return {blue, u"parameter"};
    case stVar: return {blue, u"var"};
    case stLocalVar: return {blue, u"local var"};
    case stProperty: return {blue, u"property"};
    case stIndexProperty: return {blue, u"index prop"};
    case stType: return {navy, u"type"};
    case stClass: return {maroon, u"class"};
    case stEvent: return {aqua, u"event"};
    case stEnum: return {fuchsia, u"enum"};
    case stEnumSet: return {fuchsia, u"enum set"};
    case stEnumVar: return {fuchsia, u"enum var"};
    case stConst: return {black, u"const"};
    case stLocalType: return {black, u"loc type"};
    case stLocalConst: return {black, u"loc const"};
    case stConstructor: return {black, u"constructor"};
    case stDestructor: return {black, u"destructor"};
    case stReserved: return {black, u"reserved"};
    case stDataField: return {black, u"field"};
    case stDataClass: return {black, u"data class"};
    // A kind added to the enumeration without a case here is still drawn, in black and labelled
    // unknown.
    default: return {black, u"unknown"};
  }
}

// Replaces the first exact occurrence of `what` in `text`.
void ZtCodeComplReplaceFirst(String& text, StringView what, StringView by) {
  // The search respects case, and text without a match is left as it is; the test keeps replace
  // from being called with npos as a position.
  const size_t at = text.find(what);
  if (at != String::npos) text.replace(at, what.size(), by);
}

}  // namespace

// The parser is created in the initializer list, so it exists before a control or handler could
// ask for it. The list and the memo are owned by the form, which frees them.
TZtCodeComplForm::TZtCodeComplForm(TComponent* AOwner)
    : TForm(AOwner), fQDPasPar(std::make_unique<TQDPasPar>()), fDataTree(std::make_unique<rtl::TStringList>()) {
  SetName(u"ZtCodeComplForm");
  SetCaption(u"");
  fVisible = false;
  SetBorderIcons({});
  SetBorderStyle(bsNone);
  SetClientWidth(566);
  SetClientHeight(166);
  Constraints()->SetMinWidth(256);
  Constraints()->SetMinHeight(128);
  SetColor(clBtnFace);
  Font()->SetName(u"MS Shell Dlg 2");
  Font()->SetHeight(-11);
  SetKeyPreview(true);

  lbCompletion = new TZtListBox(this);
  lbCompletion->SetName(u"lbCompletion");
  lbCompletion->SetParent(this);
  lbCompletion->SetAlign(alClient);
  // Fixed owner drawing makes the list call lbCompletionDrawItem for each row, all of them
  // ZtCodeComplRowHeight high.
  lbCompletion->SetStyle(lbOwnerDrawFixed);
  lbCompletion->SetItemHeight(ZtCodeComplRowHeight);
  lbCompletion->SetBorderStyle(bsNone);
  lbCompletion->SetTabStop(false);
  lbCompletion->OnDblClick = rtl::MethodOf<&TZtCodeComplForm::lbCompletionDblClick>(this);
  lbCompletion->OnDrawItem = rtl::MethodOf<&TZtCodeComplForm::lbCompletionDrawItem>(this);
  lbCompletion->OnKeyDown = rtl::MethodOf<&TZtCodeComplForm::lbCompletionKeyDown>(this);

  // The memo is never meant to be seen: it only stores the reserved words that AddReserved later
  // turns into entities. It is hidden before it gets its parent, so it cannot flash up.
  mmReserved = new TZtMemo(this);
  mmReserved->SetName(u"mmReserved");
  mmReserved->SetVisible(false);
  mmReserved->SetParent(this);
  static const char16_t* const kReserved[] = {
      u"and",   u"array",    u"begin", u"break", u"case",   u"const",     u"continue", u"div",      u"do",
      u"downto", u"else",    u"end",   u"except", u"exit",  u"finally",   u"for",      u"function", u"if",
      u"in",    u"is",       u"mod",   u"not",   u"of",     u"on",        u"or",       u"procedure", u"repeat",
      u"set",   u"shl",      u"shr",   u"then",  u"to",     u"type",      u"try",      u"until",    u"uses",
      u"var",   u"while",    u"with",  u"xor",   u"Result"};
  // The words are gathered in a local list and assigned in one step, which also replaces whatever
  // the memo held.
  rtl::TStringList words;
  for (const char16_t* w : kReserved) words.Add(w);
  mmReserved->Lines()->Assign(&words);

  // FormShow is reached through this event, which WndProc raises itself.
  OnShow = rtl::MethodOf<&TZtCodeComplForm::FormShow>(this);
}

// This body runs before the members are destroyed, so the parser's entities still exist while the
// rows are dropped. The list box goes later still, with the components the base class frees.
TZtCodeComplForm::~TZtCodeComplForm() {
  // The rows point into the tree: the list lets go of them first.
  if (lbCompletion) lbCompletion->Items()->Clear();
}

// The base fills in the parameters first; the two style words are then replaced outright, so
// nothing the border settings put there survives, while the class style only gains a bit.
// WS_EX_NOACTIVATE keeps a click from activating the popup, and a parent of 0 makes it a top-level
// window.
void TZtCodeComplForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.Style = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = 0;
  params.WindowClassStyle |= CS_SAVEBITS;
}

void TZtCodeComplForm::WndProc(vcl::TMessage& message) {
  switch (message.Msg) {
    // MA_NOACTIVATE refuses the activation but still lets the click through, so rows can be picked
    // and double-clicked while the editor keeps the keyboard.
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      return;
    case CM_SHOWINGCHANGED:
      // A form would show itself activated: this one never is.
      message.Result = 0;
      // Without a window handle there is nothing to show or hide, and asking for Handle would
      // create one.
      if (!HandleAllocated()) return;
      if (Showing()) {
        // The message does not go on to TForm, so OnShow has to be raised here; otherwise FormShow
        // would not prepare the list.
        if (OnShow) OnShow(this);
        ShowWindow(Handle(), SW_SHOWNOACTIVATE);
      } else {
        ShowWindow(Handle(), SW_HIDE);
      }
      return;
    default: TForm::WndProc(message);
  }
}

// SetPosition should come first, as Left and Top are used here. The zero sizes are ignored because
// of SWP_NOSIZE. The window is raised to the top without activation, and SetVisible then brings
// the form's own state into line.
void TZtCodeComplForm::Show() {
  SetWindowPos(Handle(), HWND_TOPMOST, Left(), Top(), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
}

// The popup is never activated by focusing one of its controls: the list
// becomes its focused control (see FormShow), the keyboard stays where it is.
void TZtCodeComplForm::SetFocus() {
  if (Active()) TForm::SetFocus();
}

void TZtCodeComplForm::Hide() {
  // Should the popup hold the keyboard, the editor that owns it takes it
  // back: a hidden window would swallow the keys.
  const bool hadFocus = Active();
  // The handle test keeps hiding from creating a window. The flags make the zero position and size
  // meaningless, so only the visibility changes.
  if (HandleAllocated())
    SetWindowPos(Handle(), 0, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  SetVisible(false);
  // Focus returns only if the popup held it, and only to an owner that is a window control, is not
  // being destroyed and can take the focus. In other cases it is left alone.
  if (hadFocus)
    if (auto* editor = dynamic_cast<TWinControl*>(Owner());
        editor && !editor->ComponentState().Contains(csDestroying) && editor->CanFocus())
      editor->SetFocus();
}

// Value is an offset in screen pixels, added to a point 18 below the sender's top left corner. The
// sender's Left and Top count in its parent's client area, so the parent converts them to the
// screen.
void TZtCodeComplForm::SetPosition(TWinControl* Sender, TPoint Value) {
  if (!Sender) return;
  TPoint p(Sender->Left(), Sender->Top() + 18);
  p = Sender->Parent() ? Sender->Parent()->ClientToScreen(p) : Sender->ClientToScreen(p);
  p.X += Value.X;
  p.Y += Value.Y;
  const Integer screenWidth = Screen ? Screen->Width() : 0, screenHeight = Screen ? Screen->Height() : 0;
  // The room needed is taken as a fixed 320 by 240. On a screen 1920 by 1080, a point at 1700, 900
  // fails both tests (2020 and 1140) and the popup goes to 1380, 644: left by 320 and up by 256,
  // which is 16 more than the height tested.
  SetLeft(p.X + 320 > screenWidth ? p.X - 320 : p.X);
  SetTop(p.Y + 240 > screenHeight ? p.Y - 256 : p.Y);
}

void TZtCodeComplForm::FormShow(rtl::TObject*) {
  lbCompletion->Font()->SetName(u"Arial");
  lbCompletion->Font()->SetSize(8);
  // The list becomes the popup's focused control; the popup is not
  // activated by it (SetFocus), so the keys stay with the editor, which
  // steers the list. (The surfaces are double-buffered already.)
  if (lbCompletion->CanFocus()) lbCompletion->SetFocus();
  // A row is selected at once so that Enter has something to complete. With an empty list the
  // index is not touched.
  if (lbCompletion->Items()->Count() > 0) lbCompletion->SetItemIndex(0);
}

// --- the entity tree -------------------------------------------------------------------

void TZtCodeComplForm::ParseSS(rtl::TStrings* ASS, bool AAppend, String ANameStream, bool AWithImplementation,
                               bool AWithUses) {
  // An empty name is replaced before anything else, so the clearing and the parsing below work
  // under the same module name.
  if (ANameStream.empty()) ANameStream = QDModuleLocal;
  // The rows hold plain pointers to entities, so they must go before the tree is cleared; a
  // repaint in between would otherwise follow dead pointers.
  lbCompletion->Items()->Clear();
  // When appending, entities are cleared under ANameStream, by unit name if the uses are wanted
  // and by module name if not, so that an earlier parse of the same stream does not stay beside
  // the new one.
  if (!AAppend) fQDPasPar->ClearEntitiesByModuleName(String());
  else if (AWithUses) fQDPasPar->ClearEntitiesByUnitName(ANameStream);
  else fQDPasPar->ClearEntitiesByModuleName(ANameStream);
  fQDPasPar->Parse(ASS, ANameStream, AWithImplementation);
}

// The names taLeft and taRight give "taLeft, taRight"; no names give an empty text, and the row
// then shows the entity's arguments instead.
String TZtCodeComplForm::EnumValuesText(const std::vector<String>& names) {
  String text;
  for (const String& n : names) {
    if (!text.empty()) text += u", ";
    text += n;
  }
  return text;
}

// Turns one script item into an entity, and a class into an entity with its members below it by
// calling itself. The new entity is handed to the root in its constructor and moved under AOwner
// if there is one; no pointer to it is kept here.
void TZtCodeComplForm::AddScriptItem(const script::TfsItem& AItem, TQDParEntity* AOwner) {
  using script::TfsItemKind;
  // Skipped kinds are sorted out before the entity is created, so none is left half filled in the
  // tree.
  if (AItem.Kind == TfsItemKind::Macro || AItem.Kind == TfsItemKind::Other) return;
  auto* e = new TQDParEntity(fQDPasPar->RootEntity());
  if (AOwner) e->SetParent(AOwner);
  e->SetNameEnt(AItem.Kind == TfsItemKind::Class ? AItem.TypeName : AItem.Name);
  e->SetTypeEnt(AItem.TypeName);
  e->SetModuleName(ZtCodeComplSysModule());
  switch (AItem.Kind) {
    case TfsItemKind::Type: e->SetStatementKind(stType); break;
    case TfsItemKind::Enumeration:
      e->SetStatementKind(stEnum);
      e->SetEnumPar(EnumValuesText(AItem.ValueNames));
      break;
    case TfsItemKind::EnumSet:
      e->SetStatementKind(stEnumSet);
      e->SetEnumPar(EnumValuesText(AItem.ValueNames));
      break;
    // A variable of an enumerated type gets its own kind, which gives it another label and colour
    // in the list.
    case TfsItemKind::Variable: e->SetStatementKind(AItem.ValueType == script::fvtEnum ? stEnumVar : stVar); break;
    case TfsItemKind::Class:
      e->SetStatementKind(stClass);
      // For a class the type set above is overwritten by its ancestor's name; its own name is
      // already in the entity's name.
      e->SetTypeEnt(AItem.AncestorName);
      for (const script::TfsItem& member : AItem.Members) AddScriptItem(member, e);
      break;
    case TfsItemKind::Property: e->SetStatementKind(stProperty); break;
    case TfsItemKind::Event: e->SetStatementKind(stEvent); break;
    case TfsItemKind::Method: {
      String param = AItem.Syntax;
      // The syntax must be stored before the tests below, because ParamTypeMethod and
      // ParamResultMethod are asked of the entity itself.
      e->SetParam(param);
      const String upper = rtl::UpperCase(param);
      const String result = rtl::UpperCase(rtl::Trim(e->ParamResultMethod()));
      // Constructors and destructors arrive written as functions, so a function counts as one only
      // if neither word occurs in its syntax. With a result of Constructor, "function
      // Create(AOwner: TComponent): Constructor" passes the first two tests by and becomes
      // "constructor Create(AOwner: TComponent)".
      if (rtl::SameText(e->ParamTypeMethod(), u"function") && upper.find(u"CONSTRUCTOR") == String::npos &&
          upper.find(u"DESTRUCTOR") == String::npos) {
        e->SetStatementKind(stFunction);
      } else if (rtl::SameText(e->ParamTypeMethod(), u"procedure")) {
        e->SetStatementKind(stProcedure);
      } else if (result == u"CONSTRUCTOR") {
        e->SetStatementKind(stConstructor);
        ZtCodeComplReplaceFirst(param, u"function", u"constructor");
        ZtCodeComplReplaceFirst(param, u": Constructor", u"");
      } else if (result == u"DESTRUCTOR") {
        e->SetStatementKind(stDestructor);
        ZtCodeComplReplaceFirst(param, u"function", u"destructor");
        ZtCodeComplReplaceFirst(param, u": Destructor", u"");
      } else {
        e->SetStatementKind(stMethod);
      }
      // Stored a second time for the rewritten text. The type is read after it, so a constructor's
      // type comes from the text without the ": Constructor" ending.
      e->SetParam(param);
      e->SetTypeEnt(e->ParamResultMethod());
      break;
    }
    default: break;
  }
}

// Only adds to the tree: items of an earlier reading stay, so a caller that reads again should
// first clear the entities of the system module.
void TZtCodeComplForm::ReadFromScript(script::TfsScript* AfsScript) {
  lbCompletion->Items()->Clear();
  // The chain of programs is walked up to its top; a program met twice
  // (a chain that loops) ends the walk.
  std::vector<const script::TfsScript*> seen;
  for (script::TfsScript* s = AfsScript; s; s = s->Parent()) {
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) break;
    seen.push_back(s);
    for (const script::TfsItem& item : s->Items()) AddScriptItem(item, nullptr);
  }
  // The entities were added without going through Parse, so the parser is told once, after the
  // whole chain, to drop its earlier queries.
  fQDPasPar->ForgetQueries();
}

// The words get a module name of their own, by which they can be cleared together and by which the
// drawing knows to leave out the suffix. Each call adds the full set again.
void TZtCodeComplForm::AddReserved() {
  rtl::TStrings* words = mmReserved->Lines();
  for (Integer i = 0; i < words->Count(); ++i) {
    auto* e = new TQDParEntity(fQDPasPar->RootEntity());
    e->SetNameEnt(words->Get(i));
    e->SetStatementKind(stReserved);
    e->SetModuleName(QDModuleReserved);
  }
  fQDPasPar->ForgetQueries();
}

// As in ParseSS, the rows are dropped before the entities they point to.
void TZtCodeComplForm::ClearEntities(const String& AModuleName) {
  lbCompletion->Items()->Clear();
  fQDPasPar->ClearEntitiesByModuleName(AModuleName);
}

void TZtCodeComplForm::ClearEntitiesWithoutBasic() {
  lbCompletion->Items()->Clear();
  fQDPasPar->ClearEntitiesWithoutBasic();
}

TQDParEntity* TZtCodeComplForm::FindEntityByName(TQDParEntity* AParent, const String& AName) {
  return fQDPasPar->FindEntityByName(AParent, AName, 0);
}

// Gives the arguments only for a function or procedure. A name not found and an entity of another
// kind, such as a constructor, both give an empty text.
String TZtCodeComplForm::FindProcOrFunc(TQDParEntity* AParent, const String& ANameEnt) {
  TQDParEntity* e = FindEntityByName(AParent, ANameEnt);
  if (e && (e->StatementKind() == stFunction || e->StatementKind() == stProcedure)) return e->Arguments();
  return String();
}

// Entities with a stored declaration have their formal parameters taken from it; the others fall
// back on their arguments. No entity gives an empty text.
String TZtCodeComplForm::LocParamForNameEnt(TQDParEntity* AEnt) {
  if (!AEnt) return String();
  return AEnt->Param().empty() ? AEnt->Arguments() : AEnt->ParamFormalParMethod();
}

// --- completion ----------------------------------------------------------------------------

rtl::Variant TZtCodeComplForm::ReadSiteParameter(const String& AName, const rtl::Variant& ADefault) {
  // The default stands unless a parameter is found: a missing site context, a missing cache and an
  // unknown name all return it unchanged.
  rtl::Variant result = ADefault;
  if (!fSiteContext) return result;
  auto params = std::make_unique<TZtParameters>();
  const IPtr<IZtCompanyCache> cache = fSiteContext->GetCompanyCache();
  if (!cache) return result;
  cache->LoadProperties(AName, params.get());
  if (TZtParameter* p = params->ParamByName(AName)) {
    // The variant takes the parameter's own type, not that of the default; types without a case
    // come back as strings.
    switch (p->DataType()) {
      case dtInteger: result = rtl::Variant(p->AsInteger()); break;
      case dtBoolean: result = rtl::Variant(p->AsBoolean()); break;
      case dtFloat: result = rtl::Variant(p->AsFloat()); break;
      case dtDateTime: result = rtl::Variant(p->AsDateTime()); break;
      default: result = rtl::Variant(p->AsString()); break;
    }
  }
  return result;
}

bool TZtCodeComplForm::CorrrectCompletion(const String& AFilter, const String& AParentClass, const String& ANameStream,
                                          Integer ALine) {
  // A request made while another is running is turned away with false, and the rows and filter of
  // the running one are not disturbed.
  if (gZtCodeComplBusy) return false;
  gZtCodeComplBusy = true;
  bool result = false;
  try {
    // Kept beyond the call because lbCompletionDrawItem marks this text within the names.
    fFilter = AFilter;
    // The setting has the opposite sense of the flag: when FilterEx is missing it counts as false,
    // so fFindFromBegin is true.
    fFindFromBegin = !ReadSiteParameter(u"FilterEx", rtl::Variant(false)).AsBoolean();
    rtl::TStringList list;
    result = fQDPasPar->CorrrectCompletion(AFilter, AParentClass, String(), ANameStream, ALine, fFindFromBegin, &list);
    rtl::TStrings* items = lbCompletion->Items();
    items->BeginUpdate();
    items->Clear();
    // The objects are the entities themselves, not copies, which is why each method that clears
    // the tree empties these rows first.
    for (Integer i = 0; i < list.Count(); ++i) items->AddObject(list.Get(i), list.GetObject(i));
    items->EndUpdate();
    if (items->Count() > 0) lbCompletion->SetItemIndex(0);
  } catch (...) {
    // Without this reset an exception would leave the flag set, and every later request in the
    // process would return false.
    gZtCodeComplBusy = false;
    throw;
  }
  gZtCodeComplBusy = false;
  return result;
}

// Returns null for an index outside the list, including the -1 of no selection, and for a row
// whose object is not an entity. Callers have to reckon with null.
TQDParEntity* TZtCodeComplForm::EntityAt(Integer index) const {
  rtl::TStrings* items = lbCompletion->Items();
  if (index < 0 || index >= items->Count()) return nullptr;
  return dynamic_cast<TQDParEntity*>(items->GetObject(index));
}

// The popup is hidden before the handler runs, so the focus is already back with the editor when
// the text is inserted. The handler may be given a null entity.
void TZtCodeComplForm::DoCompletion() {
  Hide();
  const Integer index = lbCompletion->ItemIndex();
  if (index >= 0 && OnCompletion) OnCompletion(this, EntityAt(index), index);
}

void TZtCodeComplForm::lbCompletionKeyDown(rtl::TObject*, Word& Key, TShiftState) {
  if (Key == VK_TAB || Key == VK_RETURN) DoCompletion();
  else if (Key == VK_ESCAPE) Hide();
}

void TZtCodeComplForm::lbCompletionDblClick(rtl::TObject*) {
  // A double click is first reported as a typed Enter, for a listener that follows the keys, and
  // then completes like one. Changes the listener makes to the character are not looked at.
  if (OnKeyPress) {
    rtl::Char enter = u'\r';
    OnKeyPress(this, enter);
  }
  DoCompletion();
}

void TZtCodeComplForm::lbCompletionDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState State) {
  if (!fQDPasPar || !lbCompletion->Visible() || fQDPasPar->RootEntity()->KindPars().Count() == 0) return;
  TQDParEntity* e = EntityAt(Index);
  if (!e) return;
  TCanvas* c = lbCompletion->Canvas();
  // The row height also serves as the icon's width. With a height of 16 the label starts 24 from
  // the left edge and the parent class at 84, so the label has 60 pixels.
  const Integer h = Rect.Height();
  const bool selected = State.Contains(odSelected);
  const bool styled = TStyleManager::IsCustomStyleActive();
  const TZtCodeComplKind kind = ZtCodeComplKind(e->StatementKind());
  c->Brush()->SetStyle(bsSolid);
  if (selected) {
    c->Brush()->SetColor(styled ? StyleServices()->GetSystemColor(clHighlight) : clHighlight);
    c->Font()->SetColor(styled ? StyleServices()->GetSystemColor(clBlack) : clBlack);
  } else {
    c->Brush()->SetColor(lbCompletion->Color());
    c->Font()->SetColor(kind.Color);
  }
  c->FillRect(Rect);
  // After the background is filled the brush is cleared, so the texts that follow do not paint
  // boxes over it.
  c->Brush()->SetStyle(bsClear);
  if (e->Icon()) c->Draw(Rect.Left + 4, Rect.Top, e->Icon());
  c->Font()->SetStyle({});
  c->TextOut(Rect.Left + h + 8, Rect.Top, kind.Label);
  // Only the label keeps the colour of its kind. In a selected row everything stays in the
  // selection's text colour, apart from the red filter.
  if (!selected) c->Font()->SetColor(clWindowText);
  c->Font()->SetStyle({});
  Integer x = Rect.Left + h + 68;
  const String parentClass = e->ParentClass();
  c->TextOut(x, Rect.Top, parentClass);
  x += c->TextWidth(parentClass + u" ");
  // The name in bold, the typed filter in red inside it.
  c->Font()->SetStyle({fsBold});
  const String& name = e->NameEnt();
  if (fFilter.empty()) {
    c->TextOut(x, Rect.Top, name);
    x += c->TextWidth(name + u" ");
  } else {
    // Both texts are put in upper case so that case does not matter, and the position found is
    // then used in the original name. For GetFileName and the filter file it is 3, so Get is drawn
    // plainly, File in red and Name after it.
    const size_t found = rtl::AnsiUpperCase(name).find(rtl::AnsiUpperCase(fFilter));
    size_t start = 0;
    if (found != String::npos && found >= 1) {
      const String before = name.substr(0, found);
      c->TextOut(x, Rect.Top, before);
      x += c->TextWidth(before) + 1;
      start = found;
    }
    const TColor previous = c->Font()->Color();
    const String marked = name.substr(std::min(start, name.size()), fFilter.size());
    c->Font()->SetColor(clRed);
    c->TextOut(x, Rect.Top, marked);
    x += c->TextWidth(marked);
    c->Font()->SetColor(previous);
    // The filter may be longer than the name, and substr throws when its start lies past the end;
    // the limit makes the rest empty instead.
    const size_t restFrom = std::min(name.size(), start + fFilter.size());
    const String rest = name.substr(restFrom, 255);
    c->TextOut(x, Rect.Top, rest);
    x += c->TextWidth(rest + u" ");
  }
  c->Font()->SetStyle({});
  // The values of an enumeration take the place of arguments where there are any.
  const String params = e->EnumPar().empty() ? e->Arguments() : e->EnumPar();
  c->TextOut(x, Rect.Top, params);
  x += c->TextWidth(params + u" ");
  const String& module = e->ModuleName();
  if (!module.empty() && module != QDModuleReserved && module != QDModuleSys) {
    const String suffix = u" (" + module + u")";
    c->Font()->SetStyle({fsItalic});
    const TColor previous = c->Font()->Color();
    if (!selected) c->Font()->SetColor(clGray);
    c->TextOut(x, Rect.Top, suffix);
    x += c->TextWidth(suffix);
    c->Font()->SetColor(previous);
    c->Font()->SetStyle({});
  }
  // The popup grows while its rows are being painted, to the widest row drawn so far but to no
  // more than 1000, and is not narrowed here again.
  x = std::min<Integer>(x, 1000);
  if (x > fRequiredWidth) fRequiredWidth = x;
  if (x > Width()) SetWidth(x);
}

// Passes the index on to the proposal's form; a null proposal is ignored.
void QDSetCurrentIndexOfSynPropForm(TSynCompletionProposal* AProposal, Integer AIndex) {
  if (AProposal) AProposal->Form()->SetCurrentIndex(AIndex);
}

}  // namespace zt
