#include "platform/vcl/VclXcbClipboard.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/RtlUnicode.h"

namespace vcl::x11 {

namespace {

// Text above this size comes no faster for being sent whole, and a request
// may not exceed the server's largest.
constexpr size_t kIncrChunkMax = 256 * 1024;
// A transfer in parts whose other side did nothing for this long is dropped.
constexpr int kIncrStepMs = 5000;
// What is received of another program's clipboard, at most: no text a
// person pastes is near it; a program that sends more is not heard.
constexpr size_t kIncrReceiveMax = size_t(256) * 1024 * 1024;

}  // namespace

TX11Clipboard::TX11Clipboard(const TXcbApi& api, xcb_connection_t* conn, xcb_screen_t* screen,
                             uint32_t maxRequestBytes, TClipboardHost host)
    : X(api), fConn(conn), fMaxRequestBytes(maxRequestBytes), fHost(std::move(host)) {
  fClipboard = Intern("CLIPBOARD");
  fCopied.Selection = fClipboard;
  fSelected.Selection = XCB_ATOM_PRIMARY;
  fTargets = Intern("TARGETS");
  fText = Intern("TEXT");
  fUtf8String = Intern("UTF8_STRING");
  fIncr = Intern("INCR");
  fTransfer = Intern("PLAVEX_TRANSFER");
  fManager = Intern("CLIPBOARD_MANAGER");
  fSaveTargets = Intern("SAVE_TARGETS");
  fWindow = X.xcb_generate_id(fConn);
  const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  X.xcb_create_window(fConn, XCB_COPY_FROM_PARENT, fWindow, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                      values);
}

TX11Clipboard::~TX11Clipboard() {
  if (SystemClipboard() == this) SetSystemClipboard(nullptr);
  if (!fBroken) X.xcb_destroy_window(fConn, fWindow);
}

xcb_atom_t TX11Clipboard::Intern(const char* name) {
  xcb_intern_atom_reply_t* r =
      X.xcb_intern_atom_reply(fConn, X.xcb_intern_atom(fConn, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

void TX11Clipboard::SetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t count,
                                const void* data) {
  if (prop == XCB_ATOM_NONE) return;
  X.xcb_change_property(fConn, XCB_PROP_MODE_REPLACE, w, prop, type, format, count, data);
}

bool TX11Clipboard::Alive() {
  if (!fBroken && fHost.ConnectionAlive && !fHost.ConnectionAlive()) fBroken = true;
  return !fBroken;
}

xcb_window_t TX11Clipboard::OwnerOf(xcb_atom_t selection) {
  xcb_window_t owner = XCB_NONE;
  if (xcb_get_selection_owner_reply_t* r =
          X.xcb_get_selection_owner_reply(fConn, X.xcb_get_selection_owner(fConn, selection), nullptr)) {
    owner = r->owner;
    std::free(r);
  }
  return owner;
}

TX11Clipboard::TOffer* TX11Clipboard::OfferOf(xcb_atom_t selection) {
  if (selection == fCopied.Selection) return &fCopied;
  if (selection == fSelected.Selection) return &fSelected;
  return nullptr;
}

void TX11Clipboard::Take(TOffer& offer, bool hasText, std::string utf8) {
  if (fBroken) return;
  offer.HasText = hasText;
  offer.Text8 = std::make_shared<const std::string>(std::move(utf8));
  X.xcb_set_selection_owner(fConn, fWindow, offer.Selection,
                            fHost.LastInputTime ? fHost.LastInputTime() : XCB_CURRENT_TIME);
  // The display refuses a time older than the present owner's.
  offer.Own = OwnerOf(offer.Selection) == fWindow;
  Alive();
}

void TX11Clipboard::Publish(bool hasText, std::string utf8) { Take(fCopied, hasText, std::move(utf8)); }

bool TX11Clipboard::Foreign(bool& hasText, rtl::String& text) {
  hasText = false;
  text.clear();
  if (fBroken) return false;
  const xcb_window_t owner = OwnerOf(fClipboard);
  if (!Alive()) return false;
  if (owner == fWindow && fCopied.Own) return false;
  fCopied.Own = false;
  if (owner == XCB_NONE) return true;
  ReadSelection(fClipboard, hasText, text);
  return true;
}

// A file name's byte that is no UTF-8 (held as a lone surrogate) is
// offered as that byte, so that a name pasted elsewhere names the same file.
void TX11Clipboard::PublishSelection(rtl::StringView text) { Take(fSelected, true, rtl::StringToFileName(text)); }

rtl::String TX11Clipboard::SelectionText() {
  if (fBroken) return {};
  const xcb_window_t owner = OwnerOf(fSelected.Selection);
  if (!Alive() || owner == XCB_NONE) return {};
  if (owner == fWindow && fSelected.Own) return rtl::FileNameToString(*fSelected.Text8);
  fSelected.Own = false;
  bool hasText = false;
  rtl::String text;
  ReadSelection(fSelected.Selection, hasText, text);
  return text;
}

void TX11Clipboard::ReadSelection(xcb_atom_t selection, bool& hasText, rtl::String& text) {
  X.xcb_delete_property(fConn, fWindow, fTransfer);
  X.xcb_convert_selection(fConn, fWindow, selection, fUtf8String, fTransfer,
                          fHost.LastInputTime ? fHost.LastInputTime() : XCB_CURRENT_TIME);
  xcb_selection_notify_event_t* answer = WaitForSelection(selection, 2000);
  if (!answer) return;
  const bool sent = answer->property != XCB_NONE;
  std::free(answer);
  if (!sent) return;
  // Deleting the property tells an owner sending in parts to send the
  // first one.
  xcb_get_property_reply_t* r = X.xcb_get_property_reply(
      fConn, X.xcb_get_property(fConn, 1, fWindow, fTransfer, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
  if (!r) return;
  if (r->type == fIncr) {
    std::free(r);
    std::string bytes;
    xcb_atom_t type = XCB_NONE;
    if (ReceiveIncr(bytes, type)) hasText = TextOf(type, 8, bytes, text);
    return;
  }
  const int len = X.xcb_get_property_value_length(r);
  const auto* v = static_cast<const char*>(X.xcb_get_property_value(r));
  hasText = TextOf(r->type, r->format, std::string(v, size_t(std::max(0, len))), text);
  std::free(r);
}

bool TX11Clipboard::TextOf(xcb_atom_t type, uint8_t format, const std::string& bytes, rtl::String& text) const {
  text.clear();
  if (format != 8) return false;
  // UTF8_STRING as asked for; an owner that names the target asked by
  // TEXT sends the same.
  if (type == fUtf8String || type == fText) {
    text = rtl::Utf8ToString(bytes);
    return true;
  }
  // An older owner's STRING is Latin-1.
  if (type == XCB_ATOM_STRING) {
    text.reserve(bytes.size());
    for (const char c : bytes) text.push_back(char16_t(static_cast<unsigned char>(c)));
    return true;
  }
  // Anything else (a picture, a list of files) is no text.
  return false;
}

bool TX11Clipboard::ReceiveIncr(std::string& text, xcb_atom_t& type) {
  using TClock = std::chrono::steady_clock;
  const TClock::time_point end = TClock::now() + std::chrono::seconds(60);
  text.clear();
  while (TClock::now() < end) {
    // Each part comes as a new value of the property.
    xcb_generic_event_t* ev = WaitForEvent(
        [this](xcb_generic_event_t* e) {
          if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
          auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
          return p->window == fWindow && p->atom == fTransfer && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        kIncrStepMs);
    if (!ev) break;
    std::free(ev);
    xcb_get_property_reply_t* r = X.xcb_get_property_reply(
        fConn, X.xcb_get_property(fConn, 1, fWindow, fTransfer, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    if (!r) break;
    const int len = X.xcb_get_property_value_length(r);
    // Every part is bytes of the first part's type.
    const bool first = type == XCB_NONE;
    if (first) type = r->type;
    if (len <= 0 && (!first || r->format == 8)) {
      // The empty part: the text is whole.
      std::free(r);
      return true;
    }
    if (r->format != 8 || r->type != type) {
      std::free(r);
      break;
    }
    if (text.size() + size_t(len) > kIncrReceiveMax) {
      std::free(r);
      break;
    }
    text.append(static_cast<const char*>(X.xcb_get_property_value(r)), size_t(len));
    std::free(r);
  }
  // Half a text is no text: nothing is pasted.
  if (!fBroken) X.xcb_delete_property(fConn, fWindow, fTransfer);
  text.clear();
  return false;
}

bool TX11Clipboard::HandleEvent(xcb_generic_event_t* ev) {
  switch (ev->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST:
      OnSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(ev));
      return true;
    case XCB_PROPERTY_NOTIFY:
      return OnIncrPropertyNotify(reinterpret_cast<xcb_property_notify_event_t*>(ev));
    case XCB_SELECTION_CLEAR: {
      // Another program took the selection: it is asked from now on.
      auto* e = reinterpret_cast<xcb_selection_clear_event_t*>(ev);
      TOffer* offer = OfferOf(e->selection);
      if (!offer || e->owner != fWindow) return false;
      offer->Own = false;
      return true;
    }
    default:
      return false;
  }
}

void TX11Clipboard::OnSelectionRequest(const xcb_selection_request_event_t* e) {
  if (fBroken) return;
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = e->time;
  n.requestor = e->requestor;
  n.selection = e->selection;
  n.target = e->target;
  n.property = XCB_NONE;  // refused
  // Clients of old name no property: the target's name stands for it.
  const xcb_atom_t property = e->property != XCB_NONE ? e->property : e->target;
  const TOffer* offer = OfferOf(e->selection);
  if (offer && e->owner == fWindow && offer->Own) {
    if (e->target == fTargets) {
      std::vector<xcb_atom_t> targets = {fTargets};
      if (offer->HasText) targets.insert(targets.end(), {fUtf8String, fText, XCB_ATOM_STRING});
      SetProperty(e->requestor, property, XCB_ATOM_ATOM, 32, uint32_t(targets.size()), targets.data());
      n.property = property;
    } else if (offer->HasText && (e->target == fUtf8String || e->target == fText)) {
      SendSelectionData(e->requestor, property, fUtf8String, offer->Text8);
      n.property = property;
    } else if (offer->HasText && e->target == XCB_ATOM_STRING) {
      // Latin-1, one "?" for each character it lacks (a pair of
      // surrogates is one).
      auto latin = std::make_shared<std::string>();
      const rtl::String text = rtl::Utf8ToString(*offer->Text8);
      for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        *latin += c <= 0xFF ? char(c) : '?';
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
      }
      SendSelectionData(e->requestor, property, XCB_ATOM_STRING, std::move(latin));
      n.property = property;
    }
  }
  X.xcb_send_event(fConn, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  X.xcb_flush(fConn);
}

size_t TX11Clipboard::IncrChunk() const {
  // Room for the request's own fields below the server's largest request.
  return std::max<size_t>(1024, std::min<size_t>(kIncrChunkMax, fMaxRequestBytes > 4096 ? fMaxRequestBytes - 1024 : 0));
}

void TX11Clipboard::SendSelectionData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                                      std::shared_ptr<const std::string> data) {
  if (data->size() <= IncrChunk()) {
    SetProperty(requestor, property, type, 8, uint32_t(data->size()), data->data());
    return;
  }
  // A transfer to the same property starts over.
  std::erase_if(fIncrSends, [&](const TIncrSend& t) { return t.Requestor == requestor && t.Property == property; });
  // The requestor's deletions of the property drive the transfer.
  if (requestor != fWindow) {
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    X.xcb_change_window_attributes(fConn, requestor, XCB_CW_EVENT_MASK, mask);
  }
  const uint32_t size = uint32_t(std::min<size_t>(data->size(), UINT32_MAX));
  SetProperty(requestor, property, fIncr, 32, 1, &size);
  TIncrSend t;
  t.Requestor = requestor;
  t.Property = property;
  t.Type = type;
  t.Data = std::move(data);
  t.LastStep = std::chrono::steady_clock::now();
  fIncrSends.push_back(std::move(t));
}

bool TX11Clipboard::OnIncrPropertyNotify(const xcb_property_notify_event_t* e) {
  if (e->state != XCB_PROPERTY_DELETE || fBroken) return false;
  auto it = std::find_if(fIncrSends.begin(), fIncrSends.end(),
                         [&](const TIncrSend& t) { return t.Requestor == e->window && t.Property == e->atom; });
  if (it == fIncrSends.end()) return false;
  TIncrSend& t = *it;
  const size_t n = std::min(IncrChunk(), t.Data->size() - t.Sent);
  SetProperty(t.Requestor, t.Property, t.Type, 8, uint32_t(n), t.Data->data() + t.Sent);
  t.Sent += n;
  t.LastStep = std::chrono::steady_clock::now();
  // The empty part ends the transfer.
  if (n == 0) fIncrSends.erase(it);
  UnwatchRequestor(e->window);
  X.xcb_flush(fConn);
  return true;
}

void TX11Clipboard::ExpireTransfers() {
  if (fIncrSends.empty() || fBroken) return;
  const auto limit = std::chrono::steady_clock::now() - std::chrono::milliseconds(kIncrStepMs);
  std::vector<xcb_window_t> left;
  std::erase_if(fIncrSends, [&](const TIncrSend& t) {
    if (t.LastStep >= limit) return false;
    left.push_back(t.Requestor);
    return true;
  });
  for (const xcb_window_t w : left) UnwatchRequestor(w);
}

void TX11Clipboard::UnwatchRequestor(xcb_window_t requestor) {
  if (requestor == fWindow ||
      std::any_of(fIncrSends.begin(), fIncrSends.end(), [&](const TIncrSend& t) { return t.Requestor == requestor; }))
    return;
  const uint32_t mask[] = {XCB_EVENT_MASK_NO_EVENT};
  X.xcb_change_window_attributes(fConn, requestor, XCB_CW_EVENT_MASK, mask);
}

xcb_generic_event_t* TX11Clipboard::WaitForEvent(const std::function<bool(xcb_generic_event_t*)>& match, int ms) {
  if (fBroken) return nullptr;
  X.xcb_flush(fConn);
  using TClock = std::chrono::steady_clock;
  const TClock::time_point end = TClock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (xcb_generic_event_t* ev = X.xcb_poll_for_event(fConn)) {
      if (match(ev)) return ev;
      const uint8_t type = ev->response_type & 0x7F;
      // Requests and transfers in parts are served meanwhile (the owner of
      // a selection may be this program itself); the rest waits for the
      // back-end.
      if ((type == XCB_SELECTION_REQUEST || type == XCB_PROPERTY_NOTIFY) && HandleEvent(ev))
        std::free(ev);
      else if (fHost.Defer)
        fHost.Defer(ev);
      else
        std::free(ev);
    }
    if (!Alive()) return nullptr;
    const TClock::time_point now = TClock::now();
    if (now >= end) return nullptr;
    pollfd fd{X.xcb_get_file_descriptor(fConn), POLLIN, 0};
    ::poll(&fd, 1, int(std::min<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count() + 1, 50)));
  }
}

xcb_selection_notify_event_t* TX11Clipboard::WaitForSelection(xcb_atom_t selection, int ms) {
  return reinterpret_cast<xcb_selection_notify_event_t*>(WaitForEvent(
      [&](xcb_generic_event_t* ev) {
        if ((ev->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
        return e->requestor == fWindow && e->selection == selection;
      },
      ms));
}

void TX11Clipboard::HandOver() {
  if (fBroken || !fCopied.Own || !fCopied.HasText || fManager == XCB_NONE) return;
  if (OwnerOf(fManager) == XCB_NONE) return;
  // The manager asks for the targets and the text while we wait.
  X.xcb_convert_selection(fConn, fWindow, fManager, fSaveTargets, XCB_NONE,
                          fHost.LastInputTime ? fHost.LastInputTime() : XCB_CURRENT_TIME);
  std::free(WaitForSelection(fManager, 2000));
}

}  // namespace vcl::x11
