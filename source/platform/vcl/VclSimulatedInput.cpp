// Simulated input (VclSimulatedInput.h): keys and mouse actions queued
// through the kernel's input entries.
#include "platform/vcl/VclSimulatedInput.h"

#include "platform/vcl/VclBackend.h"

namespace vcl {

// --- keys -------------------------------------------------------------------------

namespace {

// Turns characters, keys and mouse actions into input entries for InputKey and InputMouse.
// KeyForChar and CharsForKey read the same US keyboard tables in opposite directions: TypeText
// starts from characters, TypeKey from a key. In both, modifiers go down before the key and come
// up after it, so the key is handled with the right key state.
struct TKeyChar {
  rtl::Char Plain;
  rtl::Char Shifted;
  Word Key;
};

// Punctuation of a US keyboard.
constexpr TKeyChar kPunctuation[] = {
    {u';', u':', VK_OEM_1},  {u'=', u'+', VK_OEM_PLUS},   {u',', u'<', VK_OEM_COMMA},
    {u'-', u'_', VK_OEM_MINUS}, {u'.', u'>', VK_OEM_PERIOD}, {u'/', u'?', VK_OEM_2},
    {u'`', u'~', VK_OEM_3},  {u'[', u'{', VK_OEM_4},     {u'\\', u'|', VK_OEM_5},
    {u']', u'}', VK_OEM_6},  {u'\'', u'"', VK_OEM_7},
};
// The position is the digit: "!" at index 1 is Shift with 1.
constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";

}  // namespace

void KeyForChar(rtl::Char c, Word& virtualKey, bool& shift) {
  shift = false;
  if (c >= u'a' && c <= u'z') {
    virtualKey = Word(c - u'a' + u'A');
    return;
  }
  if (c >= u'A' && c <= u'Z') {
    virtualKey = Word(c);
    shift = true;
    return;
  }
  if (c >= u'0' && c <= u'9') {
    virtualKey = Word(c);
    return;
  }
  // Ten entries are compared and not the terminator, so a zero character does not count as a
  // shifted digit.
  for (int i = 0; i < 10; ++i)
    if (c == kShiftedDigits[i]) {
      virtualKey = Word(u'0' + i);
      shift = true;
      return;
    }
  switch (c) {
    case u' ': virtualKey = VK_SPACE; return;
    case u'\r':
    case u'\n': virtualKey = VK_RETURN; return;
    case u'\t': virtualKey = VK_TAB; return;
    case u'\b': virtualKey = VK_BACK; return;
    case 0x1B: virtualKey = VK_ESCAPE; return;
    default: break;
  }
  for (const TKeyChar& k : kPunctuation) {
    if (c == k.Plain) {
      virtualKey = k.Key;
      return;
    }
    if (c == k.Shifted) {
      virtualKey = k.Key;
      shift = true;
      return;
    }
  }
  // No key of this layout gives the character, "é" for example; TypeText then sends the character
  // itself.
  virtualKey = VK_PACKET;
}

String CharsForKey(Word virtualKey, TShiftState shift) {
  const bool up = shift.Contains(ssShift);
  if (shift.Contains(ssCtrl)) {
    if (shift.Contains(ssAlt)) return String();
    // Ctrl with a letter gives its control character: "A" gives 1 and "C" gives 3.
    if (virtualKey >= u'A' && virtualKey <= u'Z') return String(1, rtl::Char(virtualKey - u'A' + 1));
    if (virtualKey == VK_RETURN) return u"\n";
    return String();
  }
  if (virtualKey >= u'A' && virtualKey <= u'Z') return String(1, rtl::Char(up ? virtualKey : virtualKey + 32));
  if (virtualKey >= u'0' && virtualKey <= u'9')
    return String(1, up ? rtl::Char(kShiftedDigits[virtualKey - u'0']) : rtl::Char(virtualKey));
  switch (virtualKey) {
    case VK_SPACE: return u" ";
    case VK_RETURN: return u"\r";
    case VK_TAB: return u"\t";
    case VK_BACK: return u"\b";
    case VK_ESCAPE: return u"\x1b";
    default: break;
  }
  for (const TKeyChar& k : kPunctuation)
    if (virtualKey == k.Key) return String(1, up ? k.Shifted : k.Plain);
  // Keys that type nothing, such as the arrows, give an empty string.
  return String();
}

namespace {

void Modifiers(TShiftState shift, bool down) {
  if (shift.Contains(ssShift)) InputKey({VK_SHIFT, 0x2A, down, false, {}});
  if (shift.Contains(ssCtrl)) InputKey({VK_CONTROL, 0x1D, down, false, {}});
  if (shift.Contains(ssAlt)) InputKey({VK_MENU, 0x38, down, false, {}});
}

}  // namespace

void TypeKey(Word virtualKey, TShiftState shift) {
  Modifiers(shift, true);
  // The characters travel with the press; the release carries none.
  InputKey({virtualKey, 0, true, false, CharsForKey(virtualKey, shift)});
  InputKey({virtualKey, 0, false, false, {}});
  Modifiers(shift, false);
}

void TypeText(StringView text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const rtl::Char c = text[i];
    // A character beyond the basic plane comes in one key, as a display
    // delivers it: both halves of its surrogate pair.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // U+1F600 arrives as the pair D83D DE00 in one press. A half without its partner fails the
      // test above and is sent alone further down.
      InputKey({VK_PACKET, 0, true, false, String(text.substr(i, 2))});
      InputKey({VK_PACKET, 0, false, false, {}});
      // Skips the second half, which has just been sent.
      ++i;
      continue;
    }
    Word vk;
    bool shift;
    KeyForChar(c, vk, shift);
    if (vk == VK_PACKET) {
      // No modifiers are pressed here, because the character does not come from a real key.
      InputKey({vk, 0, true, false, String(1, c)});
      InputKey({vk, 0, false, false, {}});
      continue;
    }
    TShiftState s;
    if (shift) s.Include(ssShift);
    Modifiers(s, true);
    // A line feed is typed as Enter, which delivers a carriage return. Each character counts by
    // itself, so "\r\n" presses Enter twice.
    InputKey({vk, 0, true, false, c == u'\n' ? String(u"\r") : String(1, c)});
    InputKey({vk, 0, false, false, {}});
    Modifiers(s, false);
  }
}

void MouseMove(TPoint screenPoint) { InputMouse({TMouseAction::Move, mbLeft, screenPoint, 0}); }
void MouseDown(TPoint screenPoint, TMouseButton button) { InputMouse({TMouseAction::Down, button, screenPoint, 0}); }
void MouseUp(TPoint screenPoint, TMouseButton button) { InputMouse({TMouseAction::Up, button, screenPoint, 0}); }

void MouseClick(TPoint screenPoint, TMouseButton button) {
  // The pointer is moved first, so that it is already over the target when the button goes down.
  MouseMove(screenPoint);
  MouseDown(screenPoint, button);
  MouseUp(screenPoint, button);
}

TPoint WindowCenter(HWND wnd) {
  TRect r;
  // Without a client rectangle the result is a default point and not an error.
  if (!GetClientRect(wnd, r)) return {};
  TPoint p(r.Width() / 2, r.Height() / 2);
  // Converts `p` in place: a client area of 200 by 100 starts from (100, 50), to which the
  // window's position on the screen is added.
  ClientToScreen(wnd, p);
  return p;
}

}  // namespace vcl
