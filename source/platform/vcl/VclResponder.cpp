// The scripted responder.
#include "platform/vcl/VclResponder.h"

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

namespace {

// Runs a script against modal windows. The builder methods, called directly or by the text parser,
// append steps that pair an expected window with a closure, and each call of Respond performs one
// of them on the form the modal loop hands in. Clicks and keys are only queued as input, so their
// effect shows after the step has returned to the loop. Failures found while a step is being run
// go through Fail, which stores the first one and throws; every later Respond throws it again.
bool ResponderWindowMatches(TCustomForm* form, StringView window) {
  if (window.empty()) return true;
  return rtl::SameText(form->Name(), window) || rtl::SameText(form->ClassName(), window) ||
         rtl::SameText(form->Caption(), window);
}

// All direct children are compared before any subtree is entered, so a near match wins over a
// deeper control of the same name. The subtrees are then searched in child order and the first hit
// is returned.
TControl* FindControlBelow(TWinControl* root, StringView name) {
  for (Integer i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (rtl::SameText(c->Name(), name)) return c;
  }
  for (Integer i = 0; i < root->ControlCount(); ++i)
    if (auto* wc = dynamic_cast<TWinControl*>(root->Controls(i)))
      if (TControl* found = FindControlBelow(wc, name)) return found;
  return nullptr;
}

// The result of a message-box button by its name or number; 0 when unknown.
Integer ResponderButtonId(StringView text) {
  static const struct {
    const char16_t* Name;
    Integer Id;
  } kIds[] = {{u"OK", IDOK},       {u"Cancel", IDCANCEL},     {u"Abort", IDABORT},       {u"Retry", IDRETRY},
              {u"Ignore", IDIGNORE}, {u"Yes", IDYES},         {u"No", IDNO},             {u"Close", IDCLOSE},
              {u"Help", IDHELP},   {u"TryAgain", IDTRYAGAIN}, {u"Continue", IDCONTINUE}};
  for (const auto& k : kIds)
    if (rtl::SameText(text, k.Name)) return k.Id;
  // A text that is no known name is read as a number: "6" gives 6, and "maybe" gives 0, which Load
  // refuses.
  return rtl::StrToIntDef(text, 0);
}

// Splits off the first blank-separated word of `rest`.
String ResponderWord(StringView& rest) {
  // Leading blanks are dropped, but just one blank after the word is. From "Edit1  a b" the word
  // is "Edit1" and " a b" stays in `rest`, so a step's text can begin with a blank.
  size_t start = 0;
  while (start < rest.size() && (rest[start] == u' ' || rest[start] == u'\t')) ++start;
  size_t end = start;
  while (end < rest.size() && rest[end] != u' ' && rest[end] != u'\t') ++end;
  String word(rest.substr(start, end - start));
  size_t next = end;
  if (next < rest.size()) ++next;  // one separator; the rest is kept as it is
  rest.remove_prefix(next);
  return word;
}

}  // namespace

// ===========================================================================
// Helpers

TControl* FindControlByPath(TWinControl* root, StringView path) {
  TControl* current = root;
  size_t start = 0;
  // For "a/b" (size 3) `start` goes 0, 2, 4 and the loop ends after the last name. Equality is
  // allowed because a path may end in a separator, which leaves an empty name at the end.
  while (current && start <= path.size()) {
    size_t end = path.find_first_of(u"/.", start);
    if (end == StringView::npos) end = path.size();
    const StringView name = path.substr(start, end - start);
    // Empty names are skipped, so "a//b" equals "a/b" and an empty path gives `root` itself.
    if (!name.empty()) {
      auto* wc = dynamic_cast<TWinControl*>(current);
      // A control that is not a window control has no children to search, so a path that goes on
      // past it gives nullptr.
      current = wc ? FindControlBelow(wc, name) : nullptr;
    }
    start = end + 1;
  }
  return current;
}

void ClickControl(TControl* control) {
  // The centre is computed relative to the control and then converted, since the mouse functions
  // take screen points.
  const TPoint centre = control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
  MouseClick(centre);
}

void SaveControlToPng(TWinControl* control, StringView fileName) {
  const TRect client = control->ClientRect();
  TBitmap bitmap;
  // An empty client area still gives a bitmap of 1 by 1.
  bitmap.SetSize(std::max<Integer>(client.Width(), 1), std::max<Integer>(client.Height(), 1));
  // The control's colour is laid down first, so that pixels the painting leaves alone have a
  // defined background.
  bitmap.Canvas()->Brush()->SetColor(control->Color());
  bitmap.Canvas()->FillRect(rtl::Rect(0, 0, bitmap.Width(), bitmap.Height()));
  // PaintTo draws the client area where it lies inside the frame.
  TWinControl* parent = control->Parent();
  // The distance from the control's outer corner to its client area. A form at (100, 50) whose
  // client area starts at (108, 80) gives (8, 30); painting at (-8, -30) then puts the client area
  // at the bitmap's origin and the frame outside it. Left and Top are relative to the parent's
  // client area, or to the screen without a parent.
  const TPoint inner = control->ClientOrigin() -
                       (parent ? parent->ClientOrigin() + TPoint(control->Left(), control->Top())
                               : TPoint(control->Left(), control->Top()));
  control->PaintTo(bitmap.Canvas()->Handle(), -inner.X, -inner.Y);
  TPngImage png;
  png.Assign(&bitmap);
  png.SaveToFile(fileName);
}

String DescribeWindow(TCustomForm* form) {
  String name = form->Name().empty() ? String(u"(no name)") : form->Name();
  return name + u" (" + form->ClassName() + u", \"" + form->Caption() + u"\")";
}

// ===========================================================================
// TScriptedResponder

TScriptedResponder::TScriptedResponder() = default;

TScriptedResponder::~TScriptedResponder() { Uninstall(); }

void TScriptedResponder::Install() {
  // A second call must do nothing: it would otherwise store this object as its own predecessor.
  if (fInstalled) return;
  fPrevious = ModalResponder();
  SetModalResponder(this);
  fInstalled = true;
}

void TScriptedResponder::Uninstall() {
  if (!fInstalled) return;
  // The predecessor is put back only while this object is still the current responder; one
  // installed later stays in place.
  if (ModalResponder() == this) SetModalResponder(fPrevious);
  fInstalled = false;
  fPrevious = nullptr;
}

TScriptedResponder& TScriptedResponder::Add(String text,
                                            std::function<void(TScriptedResponder&, TCustomForm*)> action) {
  // The step takes a copy of the window expected now, so a later Expect leaves the steps already
  // added unchanged.
  fSteps.push_back(TStep{fWindow, std::move(text), std::move(action)});
  return *this;
}

void TScriptedResponder::Fail(const String& text) {
  // Only the first failure is kept and written to the transcript, and that one is thrown whatever
  // `text` says. The function never returns, which is why the steps use a pointer right after the
  // check that calls it.
  if (fFailure.empty()) {
    fFailure = text;
    fTranscript.push_back(u"failed: " + text);
  }
  throw EResponderError(fFailure);
}

TScriptedResponder& TScriptedResponder::Expect(StringView window) {
  // This adds no step; it sets the window for the steps that follow. An empty name lets them act
  // on any window.
  fWindow = String(window);
  return *this;
}

namespace {

// Fail is private to the responder, so this free function reports through a callback. The
// callbacks passed here throw, so callers never get nullptr back.
TControl* ResponderControl(TScriptedResponder& r, TCustomForm* form, const String& path,
                           const std::function<void(const String&)>& fail) {
  TControl* c = FindControlByPath(form, path);
  if (!c) fail(rtl::Format(u"No control '%s' in %s", {path, DescribeWindow(form)}));
  return c;
}

}  // namespace

TScriptedResponder& TScriptedResponder::SetText(StringView path, StringView text) {
  // The closure runs long after this call, when the caller's views may be gone, so it captures
  // copies. The other steps do the same.
  const String p(path), t(text);
  return Add(u"set " + p + u" \"" + t + u"\"", [p, t](TScriptedResponder& r, TCustomForm* form) {
    TControl* c = ResponderControl(r, form, p, [&](const String& s) { r.Fail(s); });
    c->SetText(t);
  });
}

TScriptedResponder& TScriptedResponder::Click(StringView path) {
  const String p(path);
  return Add(u"click " + p, [p](TScriptedResponder& r, TCustomForm* form) {
    TControl* c = ResponderControl(r, form, p, [&](const String& s) { r.Fail(s); });
    // The click goes to a screen point and not to the control itself, so a hidden control has to
    // be refused here; otherwise whatever lies at that point would be clicked.
    if (!c->IsShowing() || !c->Enabled())
      r.Fail(rtl::Format(u"Control '%s' cannot be clicked (hidden or disabled)", {p}));
    ClickControl(c);
  });
}

TScriptedResponder& TScriptedResponder::Key(StringView shortCut) {
  const String s(shortCut);
  const TShortCut sc = TextToShortCut(s);
  return Add(u"key " + s, [s, sc](TScriptedResponder& r, TCustomForm*) {
    // The text is parsed when the step is added, but a bad one fails only when the step runs. Load
    // tests the key beforehand and so reports it with its line.
    if (sc == 0) r.Fail(rtl::Format(u"Unknown key '%s'", {s}));
    Word key = 0;
    TShiftState shift;
    ShortCutToKey(sc, key, shift);
    TypeKey(key, shift);
  });
}

TScriptedResponder& TScriptedResponder::Type(StringView text) {
  const String t(text);
  return Add(u"type \"" + t + u"\"", [t](TScriptedResponder&, TCustomForm*) { TypeText(t); });
}

TScriptedResponder& TScriptedResponder::Menu(StringView itemPath) {
  const String p(itemPath);
  return Add(u"menu " + p, [p](TScriptedResponder& r, TCustomForm* form) {
    String error;
    if (!ClickMenuPath(form, p, error)) r.Fail(error + u" (" + DescribeWindow(form) + u")");
  });
}

namespace {

// "#N" or an item's text: its index, -1 when none.
Integer PickIndex(rtl::TStrings* items, const String& item) {
  // "#2" gives index 2, and in a list of three "#3" and "#x" give -1. Such a text is never
  // compared with the items, so an item reading "#2" must be picked by its position; a lone "#" is
  // compared. A negative number comes back as it is, so callers test for less than zero.
  if (item.size() > 1 && item[0] == u'#') {
    const Integer index = rtl::StrToIntDef(StringView(item).substr(1), -1);
    return index < items->Count() ? index : -1;
  }
  // Unlike the names of controls, item texts must match exactly, including case; of equal items
  // the first is taken.
  for (Integer i = 0; i < items->Count(); ++i)
    if (items->Strings(i) == item) return i;
  return -1;
}

}  // namespace

// A list box's item is clicked where it shows - also a list floating below
// the control that dropped it, shown without being a visible control.
void TScriptedResponder::PickListItem(TCustomListBox* list, const String& path, const String& item) {
  const Integer index = PickIndex(list->Items(), item);
  if (index < 0) Fail(rtl::Format(u"No item \"%s\" in '%s'", {item, path}));
  const bool shown = list->HandleAllocated() ? IsWindowVisible(list->Handle()) : list->IsShowing();
  if (!shown || !list->Enabled()) Fail(rtl::Format(u"Control '%s' cannot be clicked (hidden or disabled)", {path}));
  // Scrolling has to come before ItemRect, since the rectangle depends on which items are in view.
  list->MakeVisible(index);
  const TRect rect = list->ItemRect(index);
  const TPoint p = list->ClientToScreen(TPoint((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2));
  MouseMove(p);
  MouseClick(p);
}

TScriptedResponder& TScriptedResponder::Pick(StringView path, StringView item) {
  const String p(path), it(item);
  return Add(u"pick " + p + u" \"" + it + u"\"", [p, it](TScriptedResponder& r, TCustomForm* form) {
    TControl* control = ResponderControl(r, form, p, [&](const String& s) { r.Fail(s); });
    if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
      r.PickListItem(list, p, it);
      return;
    }
    auto* combo = dynamic_cast<TCustomComboBox*>(control);
    if (!combo) r.Fail(rtl::Format(u"Control '%s' is neither a combo box nor a list box", {p}));
    const Integer index = PickIndex(combo->Items(), it);
    if (index < 0) r.Fail(rtl::Format(u"No item \"%s\" in '%s'", {it, p}));
    if (!combo->Enabled()) r.Fail(rtl::Format(u"Control '%s' is disabled", {p}));
    // The combo box item is selected directly and not by mouse, so the control has to be enabled
    // but its visibility is not checked.
    combo->Select(index);
  });
}

TScriptedResponder& TScriptedResponder::Check(StringView path, bool checked) {
  const String p(path);
  return Add(u"check " + p + (checked ? u" on" : u" off"), [p, checked](TScriptedResponder& r, TCustomForm* form) {
    auto* box = dynamic_cast<TCustomCheckBox*>(ResponderControl(r, form, p, [&](const String& s) { r.Fail(s); }));
    if (!box) r.Fail(rtl::Format(u"Control '%s' is not a check box", {p}));
    // A box already in the wanted state needs no click, so the step succeeds even when the box is
    // hidden or disabled.
    if (box->Checked() == checked) return;
    if (!box->IsShowing() || !box->Enabled())
      r.Fail(rtl::Format(u"Control '%s' cannot be clicked (hidden or disabled)", {p}));
    ClickControl(box);
  });
}

TScriptedResponder& TScriptedResponder::Answer(Integer id) {
  return Add(rtl::Format(u"answer %d", {id}), [id](TScriptedResponder& r, TCustomForm* form) {
    // The button is looked up by its window id, which is the result it stands for: "Yes" was
    // turned into IDYES, and the child with that id is clicked.
    TWinControl* button = FindControl(GetDlgItem(form->Handle(), id));
    if (!button) r.Fail(rtl::Format(u"No button %d in %s", {id, DescribeWindow(form)}));
    if (!button->IsShowing() || !button->Enabled())
      r.Fail(rtl::Format(u"Button %d cannot be clicked (hidden or disabled)", {id}));
    ClickControl(button);
  });
}

TScriptedResponder& TScriptedResponder::File(StringView fileName) {
  const String f(fileName);
  return Add(u"file \"" + f + u"\"", [f](TScriptedResponder& r, TCustomForm* form) {
    auto* dialog = dynamic_cast<TFileDialogForm*>(form);
    if (!dialog) r.Fail(DescribeWindow(form) + u" is not a file dialog");
    // The name is set at once while the click is only queued, so the edit already holds it when OK
    // is handled.
    dialog->FileNameEdit()->SetText(f);
    ClickControl(dialog->OkButton());
  });
}

TScriptedResponder& TScriptedResponder::Folder(StringView folder) {
  const String f(folder);
  return Add(u"folder \"" + f + u"\"", [f](TScriptedResponder& r, TCustomForm* form) {
    auto* dialog = dynamic_cast<TFolderDialogForm*>(form);
    if (!dialog) r.Fail(DescribeWindow(form) + u" is not a folder dialog");
    dialog->FolderEdit()->SetText(f);
    ClickControl(dialog->OkButton());
  });
}

TScriptedResponder& TScriptedResponder::Cancel() {
  return Add(u"cancel", [](TScriptedResponder&, TCustomForm*) { TypeKey(VK_ESCAPE); });
}

TScriptedResponder& TScriptedResponder::Close() {
  // The message is posted, so the step returns first and the window gets WM_CLOSE from the message
  // queue afterwards.
  return Add(u"close", [](TScriptedResponder&, TCustomForm* form) { PostMessage(form->Handle(), WM_CLOSE, 0, 0); });
}

TScriptedResponder& TScriptedResponder::Png(StringView fileName) {
  const String f(fileName);
  return Add(u"png " + f, [f](TScriptedResponder&, TCustomForm* form) { SaveControlToPng(form, f); });
}

TScriptedResponder& TScriptedResponder::Do(StringView what, std::function<void(TCustomForm*)> action) {
  // An exception thrown by the action passes through Respond without being stored as the failure.
  return Add(String(what), [action = std::move(action)](TScriptedResponder&, TCustomForm* form) { action(form); });
}

TScriptedResponder& TScriptedResponder::Load(StringView script) {
  Integer lineNo = 0;
  size_t start = 0;
  // The last line needs no line feed. A script that ends in one yields a further empty line, which
  // is skipped below.
  while (start <= script.size()) {
    size_t end = script.find(u'\n', start);
    if (end == StringView::npos) end = script.size();
    StringView line = script.substr(start, end - start);
    start = end + 1;
    // Skipped lines count too, so that errors give the line's position in the script text.
    ++lineNo;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const String trimmed = rtl::Trim(line);
    if (trimmed.empty() || trimmed[0] == u'#') continue;
    // This is a view into `trimmed`, which lives until the end of the pass; the step methods copy
    // what they keep.
    StringView rest = trimmed;
    const String verb = rtl::LowerCase(ResponderWord(rest));
    // Throws without calling Fail, so a bad line does not mark the responder as failed. Steps from
    // the lines before it stay in the script.
    auto bad = [&](const char16_t* why) {
      throw EResponderError(rtl::Format(u"Line %d: %s", {lineNo, String(why)}));
    };
    if (verb == u"expect") {
      if (rest.empty()) bad(u"expect needs a window");
      Expect(rest);
    } else if (verb == u"set") {
      const String path = ResponderWord(rest);
      // Only the path is required: "set Edit1" with nothing after it empties the control.
      if (path.empty()) bad(u"set needs a control");
      SetText(path, rest);
    } else if (verb == u"click") {
      if (rest.empty()) bad(u"click needs a control");
      Click(rtl::Trim(rest));
    } else if (verb == u"key") {
      if (TextToShortCut(rest) == 0) bad(u"unknown key");
      Key(rest);
    } else if (verb == u"type") {
      Type(rest);
    } else if (verb == u"pick") {
      const String path = ResponderWord(rest);
      if (path.empty() || rest.empty()) bad(u"pick needs a control and an item");
      Pick(path, rest);
    } else if (verb == u"menu") {
      if (rtl::Trim(rest).empty()) bad(u"menu needs an item");
      Menu(rtl::Trim(rest));
    } else if (verb == u"check") {
      const String path = ResponderWord(rest);
      const String state = rtl::LowerCase(rtl::Trim(rest));
      if (path.empty() || (state != u"on" && state != u"off")) bad(u"check needs a control and on or off");
      Check(path, state == u"on");
    } else if (verb == u"answer") {
      const Integer id = ResponderButtonId(rtl::Trim(rest));
      // Zero means the text was neither a name nor a number; negative numbers are refused as well.
      if (id <= 0) bad(u"unknown button");
      Answer(id);
    } else if (verb == u"file") {
      File(rest);
    } else if (verb == u"folder") {
      Folder(rest);
    } else if (verb == u"cancel") {
      Cancel();
    } else if (verb == u"close") {
      Close();
    } else if (verb == u"png") {
      if (rest.empty()) bad(u"png needs a file name");
      Png(rest);
    } else {
      bad(u"unknown step");
    }
  }
  return *this;
}

void TScriptedResponder::Respond(TCustomForm* form) {
  if (!fFailure.empty()) throw EResponderError(fFailure);
  if (fNext >= fSteps.size())
    Fail(rtl::Format(u"The script ended while %s is open", {DescribeWindow(form)}));
  // With a budget of 200 the 201st step fails. The count is never reset, so it covers all scripts
  // loaded into this object.
  if (++fTaken > fBudget) Fail(rtl::Format(u"More than %d steps", {fBudget}));
  TStep& step = fSteps[fNext];
  // The window is checked before the step is counted as done, so after a mismatch Finished() still
  // returns false.
  if (!ResponderWindowMatches(form, step.Window))
    Fail(rtl::Format(u"Unexpected window %s while '%s' was expected", {DescribeWindow(form), step.Window}));
  // Advancing comes before the action: an action that opens a modal window itself leads back into
  // Respond, which must then find the next step and not this one again.
  ++fNext;
  fTranscript.push_back(DescribeWindow(form) + u": " + step.Text);
  step.Action(*this, form);
}

}  // namespace vcl
