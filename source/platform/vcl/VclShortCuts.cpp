// Shortcut texts both ways.
#include "platform/vcl/VclShortCuts.h"

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclControls.h"

namespace vcl {

namespace {

// Converts shortcuts between their packed word, their text and a key with its modifiers. KeyName
// is the one source of key names: writing calls it directly, and reading tries it on each key code
// until the name fits, so both directions agree. A key without a name cannot be written or read as
// text.
struct TKeyName {
  Word Key;
  const char16_t* Name;
};

// Keys whose name is not their character.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},       {VK_TAB, u"Tab"},          {VK_ESCAPE, u"Esc"},      {VK_RETURN, u"Enter"},
    {VK_SPACE, u"Space"},     {VK_PRIOR, u"PgUp"},       {VK_NEXT, u"PgDn"},       {VK_END, u"End"},
    {VK_HOME, u"Home"},       {VK_LEFT, u"Left"},        {VK_UP, u"Up"},           {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},       {VK_INSERT, u"Ins"},       {VK_DELETE, u"Del"},      {VK_PAUSE, u"Pause"},
    {VK_MULTIPLY, u"Num *"},  {VK_ADD, u"Num +"},        {VK_SUBTRACT, u"Num -"},  {VK_DECIMAL, u"Num ."},
    {VK_DIVIDE, u"Num /"},    {VK_OEM_1, u";"},          {VK_OEM_PLUS, u"="},      {VK_OEM_COMMA, u","},
    {VK_OEM_MINUS, u"-"},     {VK_OEM_PERIOD, u"."},     {VK_OEM_2, u"/"},         {VK_OEM_3, u"`"},
    {VK_OEM_4, u"["},         {VK_OEM_5, u"\\"},         {VK_OEM_6, u"]"},         {VK_OEM_7, u"'"},
};

// The "+" is part of the text as written; TakeModifier cuts it off to allow blanks before it.
constexpr char16_t kShift[] = u"Shift+";
constexpr char16_t kCtrl[] = u"Ctrl+";
constexpr char16_t kAlt[] = u"Alt+";

String KeyName(Word key) {
  // The key codes of letters and digits equal their character codes.
  if ((key >= u'A' && key <= u'Z') || (key >= u'0' && key <= u'9')) return String(1, rtl::Char(key));
  if (key >= VK_F1 && key <= VK_F24) return u"F" + rtl::Utf8ToString(std::to_string(key - VK_F1 + 1));
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return u"Num " + String(1, rtl::Char(u'0' + key - VK_NUMPAD0));
  for (const TKeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  return String();
}

bool EqualsIgnoringCase(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    rtl::Char x = a[i], y = b[i];
    // Only a to z are folded; other characters must be identical.
    if (x >= u'a' && x <= u'z') x = rtl::Char(x - 32);
    if (y >= u'a' && y <= u'z') y = rtl::Char(y - 32);
    if (x != y) return false;
  }
  return true;
}

StringView Trimmed(StringView s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// Removes a modifier prefix ("Ctrl" followed by "+", blanks allowed).
bool TakeModifier(StringView& text, StringView name) {
  StringView rest = Trimmed(text);
  const StringView word = name.substr(0, name.size() - 1);  // without "+"
  // Something has to follow the word, so "Ctrl" alone is not taken as a modifier.
  if (rest.size() <= word.size() || !EqualsIgnoringCase(rest.substr(0, word.size()), word)) return false;
  StringView after = Trimmed(rest.substr(word.size()));
  // A "+" with nothing behind it is refused too. `text` changes only on success: "ctrl + A"
  // becomes " A", while "Ctrl+" stays whole and later matches no key.
  if (after.empty() || after.front() != u'+' || after.size() == 1) return false;
  text = after.substr(1);
  return true;
}

}  // namespace

TShortCut ShortCut(Word key, TShiftState shift) {
  // A key has to fit the low byte, since the modifier bits lie above it.
  if ((key & 0xFF00) != 0) return scNone;
  TShortCut s = TShortCut(key & 0xFF);
  if (shift.Contains(ssShift)) s |= scShift;
  if (shift.Contains(ssCtrl)) s |= scCtrl;
  if (shift.Contains(ssAlt)) s |= scAlt;
  return s;
}

void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = Word(shortCut & 0xFF);
  shift = TShiftState();
  if (shortCut & scShift) shift.Include(ssShift);
  if (shortCut & scCtrl) shift.Include(ssCtrl);
  if (shortCut & scAlt) shift.Include(ssAlt);
}

String ShortCutToText(TShortCut shortCut) {
  const String name = KeyName(Word(shortCut & 0xFF));
  // Modifiers alone give no text.
  if (name.empty()) return String();
  String text;
  // The order is fixed: 0x6041 (scShift, scCtrl and "A") gives "Shift+Ctrl+A".
  if (shortCut & scShift) text += kShift;
  if (shortCut & scCtrl) text += kCtrl;
  if (shortCut & scAlt) text += kAlt;
  return text + name;
}

TShortCut TextToShortCut(StringView text) {
  TShortCut mods = 0;
  // Each pass strips one modifier until none is left, so any order is read and repeats do no harm:
  // "Alt+Ctrl+X" gives 0xC058.
  for (bool found = true; found;) {
    found = false;
    if (TakeModifier(text, kShift)) {
      mods |= scShift;
      found = true;
    } else if (TakeModifier(text, kCtrl)) {
      mods |= scCtrl;
      found = true;
    } else if (TakeModifier(text, kAlt)) {
      mods |= scAlt;
      found = true;
    }
  }
  const StringView name = Trimmed(text);
  if (name.empty()) return scNone;
  // Starts at 1 because 0 is scNone; the lowest key code with a matching name wins.
  for (Word key = 1; key <= 0xFF; ++key) {
    const String k = KeyName(key);
    if (!k.empty() && EqualsIgnoringCase(k, name)) return TShortCut(mods | key);
  }
  return scNone;
}

TShortCut ShortCutFromMessage(const TMessage& keyMessage) {
  return ShortCut(Word(keyMessage.WParam), KeyDataToShiftState(keyMessage.LParam));
}

}  // namespace vcl
