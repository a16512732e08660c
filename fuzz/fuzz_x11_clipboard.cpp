// Arbitrary bytes as what another program on an X11 display answers when
// the program reads the clipboard, and asks while it waits: the clipboard
// of the X11 back-end runs against a display of this file's own, played
// from the bytes, whose other program owns the clipboard.
//
//   byte 0   bits 0-1 who owns the clipboard (0 nobody, 1 the other
//            program, 2 this program, 3 the other program after this one
//            copied); bit 2 the owner answers with a property (else with
//            none); bit 3 the answer comes in parts (INCR); bits 4-5 the
//            type of the text (UTF8_STRING, STRING, TEXT, an image type);
//            bits 6-7 its format (8, 16, 32, 8 bits a unit)
//   byte 1   the display's largest request (1 KiB and up in steps of
//            256 bytes): what this program offers goes in parts beyond it
//   byte 2   how many requests the other program makes first (up to 7):
//            two bytes each follow, the target asked (TARGETS,
//            UTF8_STRING, TEXT, STRING, another) with the selection
//            (CLIPBOARD, PRIMARY) and whether a property is named
//   the rest the text's bytes; in parts: a byte of length before each part,
//            0 the empty part that ends the text (missing: the other
//            program stopped sending)
//
// The text read is what the other program sent, read by its type (UTF-8,
// Latin-1; no text of another type or format, none of a transfer stopped
// halfway); every request is answered, the text this program offers in the
// form asked for, whole or in parts. Anything else, a crash or a leak is a
// finding.
//
// Seeds: fuzz/corpus/x11_clipboard.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclXcbApi.h"
#include "platform/vcl/VclXcbClipboard.h"
#include "FuzzStartUnits.h"

namespace {

using namespace vcl::x11;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

constexpr xcb_window_t kRoot = 0x100, kOther = 0x500, kFirstId = 0x200;

struct TProperty {
  xcb_atom_t Type = 0;
  uint8_t Format = 8;
  std::string Bytes;
};

// The display: atoms, selection owners, properties, the events queued for
// this program, and the other program that owns the clipboard.
struct TDisplay {
  std::map<std::string, xcb_atom_t> Atoms;
  std::vector<std::string> Names;
  std::map<xcb_atom_t, xcb_window_t> Owners;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, TProperty> Properties;
  std::deque<std::vector<uint8_t>> Events;
  uint32_t NextId = kFirstId;
  xcb_window_t Own = 0;  // the clipboard's window
  bool HungUp = false;

  // The other program's answer to a conversion, and its parts.
  bool Answers = false;
  bool InParts = false;
  xcb_atom_t TextType = 0;
  uint8_t Format = 8;
  std::string Whole;
  std::deque<std::string> Parts;
  bool PartsEnd = false;  // the empty part comes after the parts
  bool Sending = false;   // a transfer in parts has started
  xcb_atom_t Transfer = 0;
  // What this program answered the other program, with the property the
  // answer names as it stood then.
  std::vector<std::pair<xcb_selection_notify_event_t, TProperty>> Notified;

  xcb_atom_t Atom(const std::string& name) {
    auto it = Atoms.find(name);
    if (it != Atoms.end()) return it->second;
    const xcb_atom_t a = xcb_atom_t(100 + Names.size());
    Atoms[name] = a;
    Names.push_back(name);
    return a;
  }
  template <class E>
  void Queue(const E& e) {
    std::vector<uint8_t> bytes(sizeof(xcb_generic_event_t) > sizeof(E) ? sizeof(xcb_generic_event_t) : sizeof(E));
    std::memcpy(bytes.data(), &e, sizeof(E));
    Events.push_back(std::move(bytes));
  }
  void NewValue(xcb_window_t w, xcb_atom_t property) {
    xcb_property_notify_event_t e{};
    e.response_type = XCB_PROPERTY_NOTIFY;
    e.window = w;
    e.atom = property;
    e.state = XCB_PROPERTY_NEW_VALUE;
    Queue(e);
  }
  // This program took away a property of its window: the owner sending in
  // parts puts the next part there.
  void Deleted(xcb_window_t w, xcb_atom_t property) {
    if (w == kOther) {
      xcb_property_notify_event_t e{};
      e.response_type = XCB_PROPERTY_NOTIFY;
      e.window = w;
      e.atom = property;
      e.state = XCB_PROPERTY_DELETE;
      Queue(e);
      return;
    }
    if (w != Own || property != Transfer || !Sending) return;
    if (!Parts.empty()) {
      Properties[{Own, Transfer}] = {TextType, Format, Parts.front()};
      Parts.pop_front();
      NewValue(Own, Transfer);
    } else if (PartsEnd) {
      Properties[{Own, Transfer}] = {TextType, Format, std::string()};
      NewValue(Own, Transfer);
      Sending = false;
    }
  }
};

TDisplay* gD = nullptr;
auto* const kConn = reinterpret_cast<xcb_connection_t*>(&gD);

template <class R>
R* Reply() {
  return static_cast<R*>(std::calloc(1, sizeof(R)));
}

xcb_intern_atom_cookie_t InternAtom(xcb_connection_t*, uint8_t, uint16_t len, const char* name) {
  return {gD->Atom(std::string(name, len))};
}
xcb_intern_atom_reply_t* InternAtomReply(xcb_connection_t*, xcb_intern_atom_cookie_t c, xcb_generic_error_t**) {
  auto* r = Reply<xcb_intern_atom_reply_t>();
  r->atom = c.sequence;
  return r;
}
uint32_t GenerateId(xcb_connection_t*) { return gD->NextId++; }
xcb_void_cookie_t CreateWindow(xcb_connection_t*, uint8_t, xcb_window_t w, xcb_window_t parent, int16_t, int16_t,
                               uint16_t, uint16_t, uint16_t, uint16_t, xcb_visualid_t, uint32_t, const void*) {
  if (parent != kRoot) Finding("a window outside the screen");
  gD->Own = w;
  return {0};
}
xcb_void_cookie_t DestroyWindow(xcb_connection_t*, xcb_window_t) { return {0}; }
xcb_void_cookie_t ChangeProperty(xcb_connection_t*, uint8_t mode, xcb_window_t w, xcb_atom_t property,
                                 xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
  if (mode != XCB_PROP_MODE_REPLACE) Finding("a property appended to");
  if (format != 8 && format != 16 && format != 32) Finding("a property of no format");
  gD->Properties[{w, property}] = {type, format, std::string(static_cast<const char*>(data), count * (format / 8))};
  return {0};
}
xcb_void_cookie_t DeleteProperty(xcb_connection_t*, xcb_window_t w, xcb_atom_t property) {
  const bool had = gD->Properties.erase({w, property}) > 0;
  if (had) gD->Deleted(w, property);
  return {0};
}
// The cookie of a property request names the property read (and taken).
std::vector<std::pair<std::pair<xcb_window_t, xcb_atom_t>, bool>> gPropertyAsks;
xcb_get_property_cookie_t GetProperty(xcb_connection_t*, uint8_t del, xcb_window_t w, xcb_atom_t property,
                                      xcb_atom_t, uint32_t, uint32_t) {
  gPropertyAsks.push_back({{w, property}, del != 0});
  return {unsigned(gPropertyAsks.size() - 1)};
}
xcb_get_property_reply_t* GetPropertyReply(xcb_connection_t*, xcb_get_property_cookie_t c, xcb_generic_error_t**) {
  const auto [key, del] = gPropertyAsks.at(c.sequence);
  auto it = gD->Properties.find(key);
  const TProperty p = it == gD->Properties.end() ? TProperty{} : it->second;
  auto* r = static_cast<xcb_get_property_reply_t*>(std::calloc(1, sizeof(xcb_get_property_reply_t) + p.Bytes.size() + 1));
  r->type = p.Type;
  r->format = it == gD->Properties.end() ? 0 : p.Format;
  r->value_len = p.Format ? uint32_t(p.Bytes.size() / (p.Format / 8)) : 0;
  std::memcpy(r + 1, p.Bytes.data(), p.Bytes.size());
  if (del && it != gD->Properties.end()) {
    gD->Properties.erase(it);
    gD->Deleted(key.first, key.second);
  }
  return r;
}
void* GetPropertyValue(const xcb_get_property_reply_t* r) { return const_cast<xcb_get_property_reply_t*>(r + 1); }
int GetPropertyValueLength(const xcb_get_property_reply_t* r) { return int(r->value_len * (r->format / 8)); }
xcb_generic_event_t* PollForEvent(xcb_connection_t*) {
  if (gD->Events.empty()) {
    // Nothing more will come: the other side is gone.
    gD->HungUp = true;
    return nullptr;
  }
  const std::vector<uint8_t> bytes = std::move(gD->Events.front());
  gD->Events.pop_front();
  auto* e = static_cast<xcb_generic_event_t*>(std::malloc(bytes.size()));
  std::memcpy(e, bytes.data(), bytes.size());
  return e;
}
int Flush(xcb_connection_t*) { return 1; }
int FileDescriptor(xcb_connection_t*) { return -1; }
xcb_void_cookie_t SendEvent(xcb_connection_t*, uint8_t, xcb_window_t to, uint32_t, const char* event) {
  if (to != kOther) Finding("an event sent to a window that asked nothing");
  xcb_selection_notify_event_t n;
  std::memcpy(&n, event, sizeof n);
  if ((n.response_type & 0x7F) != XCB_SELECTION_NOTIFY) Finding("an answer that is no selection notice");
  auto it = gD->Properties.find({kOther, n.property});
  gD->Notified.push_back({n, it == gD->Properties.end() ? TProperty{} : it->second});
  return {0};
}
xcb_void_cookie_t ChangeWindowAttributes(xcb_connection_t*, xcb_window_t, uint32_t, const void*) { return {0}; }
xcb_void_cookie_t SetSelectionOwner(xcb_connection_t*, xcb_window_t owner, xcb_atom_t selection, xcb_timestamp_t) {
  gD->Owners[selection] = owner;
  return {0};
}
xcb_get_selection_owner_cookie_t GetSelectionOwner(xcb_connection_t*, xcb_atom_t selection) { return {selection}; }
xcb_get_selection_owner_reply_t* GetSelectionOwnerReply(xcb_connection_t*, xcb_get_selection_owner_cookie_t c,
                                                        xcb_generic_error_t**) {
  auto* r = Reply<xcb_get_selection_owner_reply_t>();
  auto it = gD->Owners.find(c.sequence);
  r->owner = it == gD->Owners.end() ? XCB_NONE : it->second;
  return r;
}
xcb_void_cookie_t ConvertSelection(xcb_connection_t*, xcb_window_t requestor, xcb_atom_t selection, xcb_atom_t target,
                                   xcb_atom_t property, xcb_timestamp_t) {
  TDisplay& d = *gD;
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.requestor = requestor;
  n.selection = selection;
  n.target = target;
  n.property = XCB_NONE;
  if (d.Owners[selection] == kOther && d.Answers && property != XCB_NONE) {
    d.Transfer = property;
    if (d.InParts) {
      const uint32_t size = 0;
      d.Properties[{requestor, property}] = {d.Atom("INCR"), 32, std::string(reinterpret_cast<const char*>(&size), 4)};
      d.Sending = true;
    } else {
      d.Properties[{requestor, property}] = {d.TextType, d.Format, d.Whole};
    }
    n.property = property;
  }
  d.Queue(n);
  return {0};
}

TXcbApi MakeApi() {
  TXcbApi api;
  api.xcb_intern_atom = InternAtom;
  api.xcb_intern_atom_reply = InternAtomReply;
  api.xcb_generate_id = GenerateId;
  api.xcb_create_window = CreateWindow;
  api.xcb_destroy_window = DestroyWindow;
  api.xcb_change_property = ChangeProperty;
  api.xcb_delete_property = DeleteProperty;
  api.xcb_get_property = GetProperty;
  api.xcb_get_property_reply = GetPropertyReply;
  api.xcb_get_property_value = GetPropertyValue;
  api.xcb_get_property_value_length = GetPropertyValueLength;
  api.xcb_poll_for_event = PollForEvent;
  api.xcb_flush = Flush;
  api.xcb_get_file_descriptor = FileDescriptor;
  api.xcb_send_event = SendEvent;
  api.xcb_change_window_attributes = ChangeWindowAttributes;
  api.xcb_set_selection_owner = SetSelectionOwner;
  api.xcb_get_selection_owner = GetSelectionOwner;
  api.xcb_get_selection_owner_reply = GetSelectionOwnerReply;
  api.xcb_convert_selection = ConvertSelection;
  return api;
}

rtl::String Latin1(const std::string& bytes) {
  rtl::String s;
  for (const unsigned char c : bytes) s.push_back(char16_t(c));
  return s;
}

// The text this program offers: Latin-1 letters and others, long enough
// for parts at the smallest requests.
const std::string& Offered() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < 3000) t += "Žluťoučký kůň úpěl ďábelské ódy, € 100 \xF0\x9F\x98\x80 naïve. ";
    return t;
  }();
  return text;
}

struct TRequest {
  xcb_atom_t Selection, Target, Property;
};

// The other program's request for this program's selection is answered
// as the conventions ask.
void CheckAnswer(TDisplay& d, const xcb_selection_notify_event_t& n, const TProperty& p, const TRequest& r,
                 size_t chunk) {
  const xcb_atom_t into = r.Property != XCB_NONE ? r.Property : r.Target;
  if (n.selection != r.Selection || n.target != r.Target) Finding("an answer to another request");
  const bool text = r.Target == d.Atom("UTF8_STRING") || r.Target == d.Atom("TEXT") || r.Target == XCB_ATOM_STRING;
  if (r.Target != d.Atom("TARGETS") && !text) {
    if (n.property != XCB_NONE) Finding("a target it cannot give given");
    return;
  }
  if (n.property != into) Finding("a request refused");
  if (r.Target == d.Atom("TARGETS")) {
    if (p.Type != XCB_ATOM_ATOM || p.Format != 32 || p.Bytes.size() != 16) Finding("targets not given as atoms");
    return;
  }
  std::string expected = Offered();
  if (r.Target == XCB_ATOM_STRING) {
    expected.clear();
    // One "?" for each character Latin-1 lacks, a pair of surrogates too.
    const rtl::String utf16 = rtl::Utf8ToString(Offered());
    for (size_t i = 0; i < utf16.size(); ++i) {
      const char16_t c = utf16[i];
      expected += c <= 0xFF ? char(c) : '?';
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) ++i;
    }
  }
  if (expected.size() <= chunk) {
    if (p.Bytes != expected || p.Format != 8) Finding("the offered text given otherwise");
    return;
  }
  // In parts, announced with the whole size.
  if (p.Type != d.Atom("INCR") || p.Bytes.size() != 4) Finding("a long text not given in parts");
  uint32_t whole;
  std::memcpy(&whole, p.Bytes.data(), 4);
  if (whole != expected.size()) Finding("a transfer in parts announced at another size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TDisplay display;
  gD = &display;
  gPropertyAsks.clear();
  const TXcbApi api = MakeApi();
  xcb_screen_t screen{};
  screen.root = kRoot;
  const uint32_t maxRequest = 1024 + uint32_t(data[1]) * 256;
  TClipboardHost host;
  host.ConnectionAlive = [] { return !gD->HungUp; };
  host.Defer = [](xcb_generic_event_t* e) { std::free(e); };
  {
    TX11Clipboard clipboard(api, kConn, &screen, maxRequest, host);
    TDisplay& d = display;
    const xcb_atom_t clip = d.Atom("CLIPBOARD");
    const uint8_t mode = data[0];
    const unsigned owner = mode & 3;
    d.Answers = (mode & 4) != 0;
    d.InParts = (mode & 8) != 0;
    const xcb_atom_t types[] = {d.Atom("UTF8_STRING"), XCB_ATOM_STRING, d.Atom("TEXT"), d.Atom("image/png")};
    d.TextType = types[(mode >> 4) & 3];
    const uint8_t formats[] = {8, 16, 32, 8};
    d.Format = formats[mode >> 6];

    // This program's selection, then the other program's requests for it
    // while the clipboard is read.
    clipboard.PublishSelection(rtl::Utf8ToString(Offered()));
    if (owner == 2 || owner == 3) clipboard.Publish(true, Offered());
    if (owner == 1 || owner == 3) d.Owners[clip] = kOther;
    size_t p = 3;
    const size_t requests = std::min<size_t>(data[2] & 7, (size - p) / 2);
    std::vector<TRequest> asked;
    for (size_t i = 0; i < requests; ++i, p += 2) {
      const xcb_atom_t targets[] = {d.Atom("TARGETS"), d.Atom("UTF8_STRING"), d.Atom("TEXT"), XCB_ATOM_STRING,
                                    d.Atom("image/png")};
      TRequest r{(data[p] & 8) ? xcb_atom_t(XCB_ATOM_PRIMARY) : clip, targets[data[p] % 5],
                 (data[p] & 16) ? d.Atom("PLAVEX_FUZZ_" + std::to_string(i)) : xcb_atom_t(XCB_NONE)};
      if (data[p + 1] & 1) r.Target = xcb_atom_t(100 + data[p + 1] % 40);
      asked.push_back(r);
      xcb_selection_request_event_t e{};
      e.response_type = XCB_SELECTION_REQUEST;
      e.owner = d.Own;
      e.requestor = kOther;
      e.selection = r.Selection;
      e.target = r.Target;
      e.property = r.Property;
      d.Queue(e);
    }
    std::string expected;
    if (d.InParts) {
      while (p < size) {
        const size_t n = std::min<size_t>(data[p], size - p - 1);
        ++p;
        if (n == 0) {
          d.PartsEnd = true;
          break;
        }
        d.Parts.emplace_back(reinterpret_cast<const char*>(data + p), n);
        expected += d.Parts.back();
        p += n;
      }
    } else {
      d.Whole.assign(reinterpret_cast<const char*>(data + p), size - p);
      expected = d.Whole;
    }

    bool hasText = false;
    rtl::String text;
    const bool foreign = clipboard.Foreign(hasText, text);
    const bool answered = owner == 1 || owner == 3;
    if (!answered) {
      if (owner == 2 ? foreign : !foreign || hasText) Finding("a clipboard nobody else owns read otherwise");
    } else {
      const bool readable = d.Answers && (!d.InParts || d.PartsEnd) && d.Format == 8 && d.TextType != types[3];
      if (!foreign) Finding("the other program's clipboard taken for this program's");
      if (hasText != readable) Finding(readable ? "the text sent was not read" : "a text read from what was no text");
      if (readable) {
        const rtl::String want = d.TextType == XCB_ATOM_STRING ? Latin1(expected) : rtl::Utf8ToString(expected);
        if (text != want) Finding("the text read is not the text sent");
      } else if (!text.empty()) {
        Finding("a text without the text");
      }
    }
    // The requests made meanwhile were answered in turn (those the wait
    // got to): this program's selection as asked, the other one refused.
    if (d.Notified.size() > asked.size()) Finding("more answers than requests");
    const size_t chunk =
        std::max<size_t>(1024, std::min<size_t>(256 * 1024, maxRequest > 4096 ? maxRequest - 1024 : 0));
    for (size_t i = 0; i < d.Notified.size(); ++i) {
      const auto& [n, property] = d.Notified[i];
      if (asked[i].Selection == XCB_ATOM_PRIMARY || owner == 2)
        CheckAnswer(d, n, property, asked[i], chunk);
      else if (n.property != XCB_NONE)
        Finding("a clipboard this program does not own given");
    }
    d.HungUp = false;
    d.Events.clear();
  }
  gD = nullptr;
  return 0;
}
