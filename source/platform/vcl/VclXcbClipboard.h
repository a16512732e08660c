// The system's clipboard on an X11 display, as the X11 back-end offers it
// to the clipboard store (VclClipboard.h) through the back-end seam
// (`TWindowBackend::Clipboard`, VclBackend.h).
//
// Text copied in the program owns the CLIPBOARD selection, and text
// selected in it the PRIMARY selection (what a middle click pastes); each
// is served as UTF8_STRING (TEXT, STRING and TARGETS too) while the
// message loop runs;
// a text larger than one request of the server goes in parts (INCR) as the
// other program takes them. Reading asks the selection's owner for
// UTF8_STRING (at most two seconds for the answer) and follows a transfer
// in parts (each part at most 5 s, the whole at most 60 s and 256 MiB; a
// transfer stopped halfway gives no text). The answer is read by its type:
// UTF-8 of UTF8_STRING, Latin-1 of an older owner's STRING, and no text of
// any other type or of units other than bytes. At the end a clipboard manager,
// where one runs, takes the text over.
//
// The clipboard shares the back-end's connection: the back-end hands it
// the selection events of its event loop (`HandleEvent`), and it hands
// back, for the back-end's next turn, the other events it reads while it
// waits for an answer. Only the X11 units include this header.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclXcbApi.h"

namespace vcl::x11 {

// What the clipboard needs of the back-end it lives in.
struct TClipboardHost {
  // Keeps an event the clipboard read but does not take for the
  // back-end's next turn (the back-end frees it).
  std::function<void(xcb_generic_event_t*)> Defer;
  // The time of the last input: selections are taken at it.
  std::function<xcb_timestamp_t()> LastInputTime;
  // Looks at the connection after a round trip: false once it broke (the
  // back-end tells the kernel).
  std::function<bool()> ConnectionAlive;
};

class TX11Clipboard : public TSystemClipboard {
 public:
  // Makes the hidden window that owns the selection and receives what
  // other programs send.
  TX11Clipboard(const TXcbApi& api, xcb_connection_t* conn, xcb_screen_t* screen, uint32_t maxRequestBytes,
                TClipboardHost host);
  // Stops being the store's system clipboard and lets the window go (the
  // connection must still be open).
  ~TX11Clipboard() override;
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;

  void Publish(bool hasText, std::string utf8) override;
  bool Foreign(bool& hasText, rtl::String& text) override;
  void PublishSelection(rtl::StringView text) override;
  rtl::String SelectionText() override;

  // An event of the back-end's loop: true when it was the clipboard's (a
  // request for its content, a step of a transfer in parts, the loss of
  // the selection), which the clipboard then handled.
  bool HandleEvent(xcb_generic_event_t* ev);
  // Drops transfers in parts whose other side stopped taking them (the
  // back-end calls it every turn).
  void ExpireTransfers();
  // Hands the text to a clipboard manager, where one runs and the program
  // owns the clipboard (before the connection ends).
  void HandOver();
  // The connection broke: nothing more is sent.
  void ConnectionLost() { fBroken = true; }

 private:
  // A selection sent in parts (INCR) to a program that asked for it: each
  // time the program deletes the property, the next part goes there; an
  // empty part ends it.
  struct TIncrSend {
    xcb_window_t Requestor = 0;
    xcb_atom_t Property = 0;
    xcb_atom_t Type = 0;
    std::shared_ptr<const std::string> Data;
    size_t Sent = 0;
    std::chrono::steady_clock::time_point LastStep;
  };

  // What the program offers under one selection.
  struct TOffer {
    xcb_atom_t Selection = 0;
    bool Own = false;
    bool HasText = false;
    // UTF-8; shared with the transfers in parts still sending it.
    std::shared_ptr<const std::string> Text8 = std::make_shared<const std::string>();
  };

  xcb_atom_t Intern(const char* name);
  // The selection taken for the text whose UTF-8 is `utf8` (none when not
  // `hasText`).
  void Take(TOffer& offer, bool hasText, std::string utf8);
  // The offer of `selection` (nil for another selection).
  TOffer* OfferOf(xcb_atom_t selection);
  // Asks the owner of `selection` for its text (see the top).
  void ReadSelection(xcb_atom_t selection, bool& hasText, rtl::String& text);
  void SetProperty(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, uint8_t format, uint32_t count, const void* data);
  xcb_window_t OwnerOf(xcb_atom_t selection);
  // Answers another program's request for the clipboard's content.
  void OnSelectionRequest(const xcb_selection_request_event_t* e);
  // Puts `data` into the requestor's property: at once when it fits one
  // part, else in parts as the requestor takes them.
  void SendSelectionData(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                         std::shared_ptr<const std::string> data);
  // A property of another program's window changed: a transfer in parts
  // waiting for it to be deleted sends its next part. False when no
  // transfer waited for it.
  bool OnIncrPropertyNotify(const xcb_property_notify_event_t* e);
  // A requestor's window is watched only while a transfer goes to it.
  void UnwatchRequestor(xcb_window_t requestor);
  // The largest part sent at once.
  size_t IncrChunk() const;
  // Waits (at most `ms`) for an event that `match` takes, serving requests
  // and transfers in parts meanwhile and deferring other events; nil when
  // none came.
  xcb_generic_event_t* WaitForEvent(const std::function<bool(xcb_generic_event_t*)>& match, int ms);
  // The answer to a request of the selection window's (see WaitForEvent).
  xcb_selection_notify_event_t* WaitForSelection(xcb_atom_t selection, int ms);
  // Reads the bytes of a transfer in parts into `text`, and the type of
  // its parts: false when the owner stopped sending, sent parts of another
  // format or type than the first, or the text grew past any clipboard's
  // size.
  bool ReceiveIncr(std::string& text, xcb_atom_t& type);
  // The text of a selection's bytes of that type and format: UTF-8 of
  // UTF8_STRING (and TEXT), Latin-1 of STRING, 8 bits a unit; false (no
  // text) for any other.
  bool TextOf(xcb_atom_t type, uint8_t format, const std::string& bytes, rtl::String& text) const;
  bool Alive();

  const TXcbApi& X;
  xcb_connection_t* fConn;
  uint32_t fMaxRequestBytes;
  TClipboardHost fHost;
  bool fBroken = false;
  xcb_atom_t fClipboard = 0, fTargets = 0, fText = 0, fUtf8String = 0, fIncr = 0, fTransfer = 0, fManager = 0,
             fSaveTargets = 0;
  // The hidden window that owns the selection and receives what others
  // send.
  xcb_window_t fWindow = 0;
  TOffer fCopied;    // CLIPBOARD
  TOffer fSelected;  // PRIMARY
  std::vector<TIncrSend> fIncrSends;
};

}  // namespace vcl::x11
