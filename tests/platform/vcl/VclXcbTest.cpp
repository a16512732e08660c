// The X11 back-end on a display of its own (VclXvfbSupport.h): a form shows
// as a real window and takes typed text and Enter; a message box is a real
// window that Enter answers. Skipped, with the reason, when Xvfb or xdotool
// is not installed.
#include "platform/vcl/VclXcb.h"

#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/styles/StyleServices.h"
#include "platform/styles/StyleTestSupport.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDialogs.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclMask.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "platform/vcl/VclX11PeerSupport.h"
#include "platform/vcl/VclXvfbSupport.h"

namespace {

using namespace vcl;

// A scratch folder with the two files another program (xclip) reads text
// from (`In`) and writes what it pasted to (`Out`); gone with the object.
class TXclipFiles {
 public:
  TXclipFiles() {
    if (!::mkdtemp(fDir)) return;
    In = std::string(fDir) + "/in.txt";
    Out = std::string(fDir) + "/out.txt";
  }
  ~TXclipFiles() {
    if (In.empty()) return;
    std::remove(In.c_str());
    std::remove(Out.c_str());
    ::rmdir(fDir);
  }
  TXclipFiles(const TXclipFiles&) = delete;
  TXclipFiles& operator=(const TXclipFiles&) = delete;
  bool Made() const { return !In.empty(); }
  void WriteIn(const char* text) const {
    if (FILE* f = std::fopen(In.c_str(), "wb")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  }
  std::string ReadOut() const {
    std::string text;
    if (FILE* f = std::fopen(Out.c_str(), "rb")) {
      char buffer[256];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }
  std::string In, Out;

 private:
  char fDir[32] = "/tmp/plavex-xclip-XXXXXX";
};

// The locale variables of the environment set to `locale` for a while, as
// a machine set up so would have them; the old values come back after.
class TMachineLocale {
 public:
  explicit TMachineLocale(const char* locale) {
    for (size_t i = 0; i < kCount; ++i) {
      if (const char* old = std::getenv(kNames[i])) fOld[i] = old;
      ::setenv(kNames[i], locale, 1);
    }
  }
  ~TMachineLocale() {
    for (size_t i = 0; i < kCount; ++i) {
      if (fOld[i]) ::setenv(kNames[i], fOld[i]->c_str(), 1);
      else ::unsetenv(kNames[i]);
    }
  }
  TMachineLocale(const TMachineLocale&) = delete;
  TMachineLocale& operator=(const TMachineLocale&) = delete;

 private:
  static constexpr size_t kCount = 3;
  static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::optional<std::string> fOld[kCount];
};

class VclXcb : public vcltest::X11Test {
 protected:
  // A form named `caption` with one edit along its top, shown, active with
  // the edit focused, and given the display's keyboard; false when any of
  // that did not come (the form is made all the same).
  bool ShowEditForm(const char16_t* caption, Integer height, TForm*& form, TEdit*& edit) {
    form = new TForm;
    form->SetCaption(caption);
    form->SetBounds(100, 100, 360, height);
    edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 300, 24);
    form->Show();
    TForm* const shown = form;
    TEdit* const focused = edit;
    return Application->ProcessMessagesUntil([&] { return shown->Active() && focused->Focused(); }, 10000) &&
           FocusWindow(rtl::StringToUtf8(caption));
  }
};

TEST_F(VclXcb, AFormShowsAsARealWindowAndTakesTypedText) {
  EXPECT_EQ(WindowBackend().Name(), u"x11");
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);

  vcltest::TRecorder clicks;
  auto* form = new TForm;
  form->SetCaption(u"Príkaz na úhradu");
  form->SetBounds(100, 100, 320, 160);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 200, 24);
  auto* ok = new TButton(form);
  ok->SetName(u"OK");
  ok->SetParent(form);
  ok->SetBounds(10, 50, 75, 25);
  ok->SetDefault(true);
  ok->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&clicks);
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active() && edit->Focused(); }, 10000));

  // The display's keyboard types the text; then Enter. Typing starts once
  // the server has given the window the keyboard.
  ASSERT_TRUE(Xdotool({"search", "--sync", "--classname", "plavex", "windowfocus", "--sync", "type", "--delay", "1",
                       "Hello"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return edit->Text() == u"Hello"; }, 10000));
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  const bool done = Application->ProcessMessagesUntil([&] { return !clicks.Log.empty(); }, 10000);
  EXPECT_TRUE(done) << "the default button was not clicked";
  EXPECT_EQ(edit->Text(), u"Hello");
  EXPECT_EQ(clicks.Log, std::vector<std::string>{"click:OK"});
  EXPECT_EQ(form->ModalResult(), mrNone);

  rtl::FreeObject(form);
}

// A passing window such as a wait window: shown over the form a person
// works in while work runs, then freed. The keyboard goes back to the form
// whether the display had already given the passing window the focus or
// not, and keys typed afterwards (with no window named: they go wherever
// the display's focus is) reach the form's edit.
TEST_F(VclXcb, KeysTypedAfterAPassingWindowHasGoneReachTheFormThatWasActive) {
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  ASSERT_TRUE(ShowEditForm(u"Zoznam platieb", 160, form, edit));
  struct TPass {
    const char* Name;
    bool Shown;   // pumped until the display shows it
    bool Again;   // shown a second time before it goes (a wait window's next step)
    const char* Typed;
  };
  const TPass passes[] = {
      {"freed at once", false, false, "ab"},
      {"freed once on screen", true, false, "cd"},
      {"hidden and shown again, then freed", true, true, "ef"},
  };
  std::string expected;
  for (const TPass& p : passes) {
    SCOPED_TRACE(p.Name);
    auto* wait = new TForm;
    wait->SetCaption(u"Čakajte");
    wait->SetBorderStyle(bsToolWindow);
    wait->SetBounds(150, 150, 300, 90);
    wait->Show();
    EXPECT_EQ(GetActiveWindow(), wait->Handle());
    if (p.Shown) {
      ASSERT_TRUE(ShowsOnScreen(wait->Handle()));
      // The display gives it the keyboard (the form loses it there).
      ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return GetActiveWindow() == wait->Handle(); }, 20000));
    }
    if (p.Again) {
      wait->Hide();
      wait->Show();
      ASSERT_TRUE(ShowsOnScreen(wait->Handle()));
    }
    rtl::FreeObject(wait);
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    ASSERT_TRUE(Keys({std::string(1, p.Typed[0]), std::string(1, p.Typed[1])}));
    expected += p.Typed;
    Application->ProcessMessagesUntil([&] { return rtl::StringToUtf8(edit->Text()) == expected; }, 20000);
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), expected);
    EXPECT_TRUE(form->Active());
    EXPECT_TRUE(edit->Focused());
  }
  rtl::FreeObject(form);
}

TEST_F(VclXcb, AMessageBoxIsARealWindowThatEnterAnswers) {
  // xdotool waits for the box's window, gives it the keyboard and presses
  // Return while the box's modal loop runs on this thread.
  const pid_t pid = vcltest::Spawn(vcltest::FocusThenKeys(XdotoolPath, "Potvrdenie", {"Return"}),
                                   {"DISPLAY=" + Server.Display});
  ASSERT_GT(pid, 0);
  std::atomic<int> status{-1};
  std::thread waiter([&] {
    int s = 0;
    ::waitpid(pid, &s, 0);
    status = s;
  });
  vcltest::TQuitWatchdog watchdog(30);
  const Integer result = MessageBox(0, u"Uložiť zmeny?", u"Potvrdenie", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
  watchdog.Stop();
  waiter.join();
  EXPECT_EQ(result, IDNO) << "Return answers with the default button";
  EXPECT_TRUE(WIFEXITED(status.load()) && WEXITSTATUS(status.load()) == 0);
}

TEST_F(VclXcb, TheEditsWordKeysAndMultipleClicksFromTheDisplay) {
  auto* form = new TForm;
  form->SetCaption(u"Účel platby");
  form->SetBounds(100, 100, 360, 120);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 10, 300, 24);
  edit->SetText(u"Platba za faktúru č.17");
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active() && edit->Focused(); }, 10000));
  ASSERT_TRUE(FocusWindow("Účel platby"));

  struct TStep {
    const char* Keys;  // xdotool's names
    const char16_t* Text;
    Integer SelStart, SelLength;
  };
  const TStep steps[] = {
      {"End", u"Platba za faktúru č.17", 22, 0},
      {"ctrl+Left", u"Platba za faktúru č.17", 20, 0},
      {"ctrl+Left", u"Platba za faktúru č.17", 19, 0},
      {"ctrl+Left", u"Platba za faktúru č.17", 18, 0},
      {"ctrl+Left", u"Platba za faktúru č.17", 10, 0},
      {"ctrl+shift+Right", u"Platba za faktúru č.17", 10, 8},
      {"ctrl+Right", u"Platba za faktúru č.17", 19, 0},
      {"ctrl+BackSpace", u"Platba za faktúru .17", 18, 0},
      {"Home", u"Platba za faktúru .17", 0, 0},
      {"ctrl+Delete", u"za faktúru .17", 0, 0},
      {"ctrl+a", u"za faktúru .17", 0, 14},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Keys);
    ASSERT_TRUE(Keys({s.Keys}));
    const auto reached = [&] {
      return edit->Text() == s.Text && edit->SelStart() == s.SelStart && edit->SelLength() == s.SelLength;
    };
    Application->ProcessMessagesUntil(reached, 20000);
    EXPECT_EQ(rtl::StringToUtf8(edit->Text()), rtl::StringToUtf8(s.Text));
    EXPECT_EQ(edit->SelStart(), s.SelStart);
    EXPECT_EQ(edit->SelLength(), s.SelLength);
  }

  // Between the "z" and the "a" of "za": two clicks select the word, three
  // the whole text, one later only places the caret.
  const TPoint p = edit->ClientToScreen(TPoint(2 + edit->Canvas()->TextWidth(u"z"), edit->ClientHeight() / 2));
  struct TClicks {
    const char* Repeat;
    const char16_t* Selected;
  };
  for (const TClicks& c : {TClicks{"2", u"za"}, TClicks{"3", u"za faktúru .17"}, TClicks{"1", u""}}) {
    SCOPED_TRACE(c.Repeat);
    ASSERT_TRUE(Xdotool({"sleep", "1", "mousemove", std::to_string(p.X), std::to_string(p.Y), "click", "--repeat",
                         c.Repeat, "--delay", "80", "1"}));
    Application->ProcessMessagesUntil([&] { return edit->SelText() == c.Selected; }, 20000);
    EXPECT_EQ(rtl::StringToUtf8(edit->SelText()), rtl::StringToUtf8(c.Selected));
  }
  EXPECT_EQ(edit->SelStart(), 1) << "the caret where the single click was";

  // Two presses another program sends (XSendEvent, without a time of the
  // display) three seconds apart are two clicks, not a double click.
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y), "search", "--onlyvisible", "--name",
                       "Účel platby", "click", "--window", "%1", "--repeat", "2", "--delay", "3000", "1"}));
  // Shift+End after them selects from where the clicks left the caret.
  ASSERT_TRUE(Keys({"shift+End"}));
  Application->ProcessMessagesUntil([&] { return edit->SelText() == u"a faktúru .17"; }, 20000);
  EXPECT_EQ(rtl::StringToUtf8(edit->SelText()), "a faktúru .17");
  rtl::FreeObject(form);
}

// What the display shows as the pointer, as another client sees it: the
// serial of the cursor (XFixes), one per cursor the display holds.
class TPointerProbe {
 public:
  explicit TPointerProbe(const std::string& display) {
    fXcb = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    fXfixes = ::dlopen("libxcb-xfixes.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!fXcb || !fXfixes) return;
    fConnect = reinterpret_cast<decltype(fConnect)>(::dlsym(fXcb, "xcb_connect"));
    fDisconnect = reinterpret_cast<decltype(fDisconnect)>(::dlsym(fXcb, "xcb_disconnect"));
    fVersion = reinterpret_cast<decltype(fVersion)>(::dlsym(fXfixes, "xcb_xfixes_query_version"));
    fVersionReply = reinterpret_cast<decltype(fVersionReply)>(::dlsym(fXfixes, "xcb_xfixes_query_version_reply"));
    fImage = reinterpret_cast<decltype(fImage)>(::dlsym(fXfixes, "xcb_xfixes_get_cursor_image"));
    fImageReply = reinterpret_cast<decltype(fImageReply)>(::dlsym(fXfixes, "xcb_xfixes_get_cursor_image_reply"));
    if (!fConnect || !fDisconnect || !fVersion || !fVersionReply || !fImage || !fImageReply) return;
    fConn = fConnect(display.c_str(), nullptr);
    if (xcb_xfixes_query_version_reply_t* r = fVersionReply(fConn, fVersion(fConn, 4, 0), nullptr)) {
      fReady = r->major_version >= 1;
      std::free(r);
    }
  }
  ~TPointerProbe() {
    if (fConn) fDisconnect(fConn);
    if (fXfixes) ::dlclose(fXfixes);
    if (fXcb) ::dlclose(fXcb);
  }
  bool Ready() const { return fReady; }
  uint32_t Serial() {
    uint32_t serial = 0;
    if (xcb_xfixes_get_cursor_image_reply_t* r = fImageReply(fConn, fImage(fConn), nullptr)) {
      serial = r->cursor_serial;
      std::free(r);
    }
    return serial;
  }

 private:
  void* fXcb = nullptr;
  void* fXfixes = nullptr;
  xcb_connection_t* fConn = nullptr;
  bool fReady = false;
  decltype(&::xcb_connect) fConnect = nullptr;
  decltype(&::xcb_disconnect) fDisconnect = nullptr;
  decltype(&::xcb_xfixes_query_version) fVersion = nullptr;
  decltype(&::xcb_xfixes_query_version_reply) fVersionReply = nullptr;
  decltype(&::xcb_xfixes_get_cursor_image) fImage = nullptr;
  decltype(&::xcb_xfixes_get_cursor_image_reply) fImageReply = nullptr;
};

TEST_F(VclXcb, ThePointerShowsTheShapeOfWhatIsUnderItAndTheHourglassAtOnce) {
  TPointerProbe probe(Server.Display);
  if (!probe.Ready()) GTEST_SKIP() << "the display tells no cursor (XFixes)";
  auto* form = new TForm;
  form->SetCaption(u"Kurzory");
  form->SetBounds(100, 100, 400, 200);
  auto* left = new TPanel(form);
  left->SetParent(form);
  left->SetAlign(alLeft);
  left->SetWidth(80);
  auto* splitter = new TSplitter(form);
  splitter->SetParent(form);
  splitter->SetAlign(alLeft);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(100, 20, 150, 24);
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetBounds(100, 60, 75, 25);
  form->Show();
  ASSERT_TRUE(ShowsOnScreen(form->Handle()));

  // Each shape the kernel asks for is a cursor of its own on the display.
  struct TPlace {
    TControl* Control;
    TCursorShape Shape;
  } const places[] = {{edit, TCursorShape::IBeam}, {button, TCursorShape::Arrow}, {splitter, TCursorShape::HSplit}};
  // What the display shows once it has carried out every request the
  // program sent so far: a reply on the program's own connection (reading
  // a pixel) comes after them, so the probe's answer is no stale one. No
  // message is pumped meanwhile.
  const auto shown = [&] {
    std::vector<std::uint32_t> pixel;
    WindowBackend().ReadScreen(TRect(0, 0, 1, 1), pixel);
    return probe.Serial();
  };
  std::vector<uint32_t> serials;
  for (const TPlace& p : places) {
    SCOPED_TRACE(rtl::StringToUtf8(p.Control->ClassName()));
    const TPoint at = p.Control->ClientToScreen(TPoint(1, p.Control->Height() / 2));
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(at.X), std::to_string(at.Y)}));
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return GetCursor() == p.Shape; }, 20000));
    const uint32_t serial = shown();
    EXPECT_EQ(std::count(serials.begin(), serials.end(), serial), 0) << "the shape of an earlier place";
    serials.push_back(serial);
  }
  // Work that pumps nothing shows the hourglass over the splitter, and the
  // splitter's own again when it ends.
  Screen->SetCursor(crHourGlass);
  const uint32_t hourglass = shown();
  EXPECT_EQ(std::count(serials.begin(), serials.end(), hourglass), 0);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(shown(), serials.back());
  rtl::FreeObject(form);
}

TEST_F(VclXcb, DeadKeysOfTheSlovakLayoutTypeAccentedLetters) {
  if (!CanChangeLayout()) GTEST_SKIP() << "setxkbmap or xkbcomp is not installed";
  ASSERT_TRUE(UseSlovakLayout());
  // The machine's locale has no say in what the keys compose: the back-end
  // starts again under a single-byte Slovak locale, whose own table knows
  // none of these sequences.
  {
    const TMachineLocale singleByte("sk_SK.ISO8859-2");
    SetWindowBackend(NewX11Backend(rtl::Utf8ToString(Server.Display)));
  }
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  ASSERT_TRUE(ShowEditForm(u"Príjemca", 120, form, edit));
  // A dead key types nothing until the key after it; a sequence that makes
  // no letter types nothing at all; keys outside sequences type as ever.
  ASSERT_TRUE(Keys({"dead_acute", "e", "dead_caron", "shift+d", "dead_circumflex", "o", "dead_caron", "x", "a"}));
  Application->ProcessMessagesUntil([&] { return edit->Text().size() >= 4; }, 20000);
  EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "éĎôa");
  rtl::FreeObject(form);
}

// A person on a Slovak keyboard types @, EUR, brackets and other letters
// with AltGr: each reaches the text control with the keyboard, as the
// character alone. AltGr is no Alt of a menu accelerator (AltGr+V is no
// Alt+V), and the Ctrl it holds makes no shortcut of a key that types
// (AltGr+A selects nothing, AltGr+X and AltGr+C cut and copy nothing);
// AltGr pressed and let go alone opens no menu bar.
TEST_F(VclXcb, AltGrTypesTheThirdLevelOfTheKeyboardIntoEveryTextControl) {
  if (!CanChangeLayout()) GTEST_SKIP() << "setxkbmap or xkbcomp is not installed";
  ASSERT_TRUE(UseSlovakLayout());
  SetWindowBackend(NewX11Backend(rtl::Utf8ToString(Server.Display)));

  auto* form = new TForm;
  form->SetCaption(u"Tretia úroveň");
  form->SetBounds(100, 100, 420, 300);
  vcltest::TRecorder menuClicks;
  auto* bar = new TMainMenu(form);
  for (const char16_t* caption : {u"&Vložiť", u"&Účet", u"&Akcie", u"&Xtra", u"&Cesta"}) {
    auto* item = new TMenuItem(form);
    item->SetCaption(caption);
    item->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&menuClicks);
    bar->Items()->Add(item);
  }
  form->SetMenu(bar);
  auto* edit = new TEdit(form);
  auto* combo = new TComboBox(form);
  combo->Items()->Add(u"Tatra banka");
  auto* memo = new TMemo(form);
  auto* masked = new TMaskEdit(form);
  masked->SetEditMask(u"cccccccccccccccc;0;_");
  Integer top = 10;
  for (TWinControl* c : std::initializer_list<TWinControl*>{edit, combo, memo, masked}) {
    c->SetParent(form);
    c->SetBounds(10, top, 380, c == memo ? 60 : 24);
    top += c == memo ? 70 : 34;
  }
  form->Show();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return form->Active(); }, 10000));
  ASSERT_TRUE(FocusWindow(rtl::StringToUtf8(form->Caption())));

  // AltGr with V, E, F, G, K, A, X, C on the Slovak layout; AltGr alone;
  // then Z.
  const std::vector<std::string> keys = {"ISO_Level3_Shift+v", "ISO_Level3_Shift+e", "ISO_Level3_Shift+f",
                                         "ISO_Level3_Shift+g", "ISO_Level3_Shift+k", "ISO_Level3_Shift+a",
                                         "ISO_Level3_Shift+x", "ISO_Level3_Shift+c", "ISO_Level3_Shift",
                                         "z"};
  const String typed = u"@€[]ł~#&z";
  struct TCase {
    const char* Name;
    TWinControl* Control;
    std::function<String()> Text;
    String Before;
  };
  Clipboard()->SetAsText(u"schránka");
  const TCase cases[] = {
      {"edit", edit, [&] { return edit->Text(); }, u"Účet "},
      {"combo box", combo, [&] { return combo->Text(); }, u"Tatra "},
      {"memo", memo, [&] { return memo->Text(); }, u"Riadok\r\nDruhý "},
      {"masked edit", masked, [&] { return masked->Text(); }, u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Before.empty()) SetWindowText(c.Control->Handle(), c.Before);
    c.Control->SetFocus();
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return c.Control->Focused(); }, 10000));
    // The caret at the end of the text there is.
    if (c.Control == combo) {
      combo->SetSelStart(Integer(c.Before.size()));
      combo->SetSelLength(0);
    } else {
      SendMessage(c.Control->Handle(), EM_SETSEL, WPARAM(c.Before.size()), LPARAM(c.Before.size()));
    }
    ASSERT_TRUE(Keys(keys));
    Application->ProcessMessagesUntil([&] { return c.Text().size() >= c.Before.size() + typed.size(); }, 20000);
    EXPECT_EQ(rtl::StringToUtf8(c.Text()), rtl::StringToUtf8(c.Before + typed));
  }
  EXPECT_EQ(rtl::StringToUtf8(Clipboard()->AsText()), "schránka") << "nothing was cut or copied";
  EXPECT_TRUE(menuClicks.Log.empty()) << "no accelerator of the menu bar";

  // Alt with a letter is the menu bar's accelerator still.
  ASSERT_TRUE(Keys({"alt+v"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return menuClicks.Log.size() == 1; }, 20000));
  rtl::FreeObject(form);
}

TEST_F(VclXcb, TheClipboardIsSharedWithOtherProgramsOfTheDisplay) {
  const std::string xclip = vcltest::FindProgram("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  const TXclipFiles files;
  ASSERT_TRUE(files.Made());
  const std::string &in = files.In, &out = files.Out;
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  ASSERT_TRUE(ShowEditForm(u"Schránka", 120, form, edit));

  // Another program copies; Ctrl+V pastes it.
  files.WriteIn("Ďakujeme za platbu");
  ASSERT_TRUE(Run({xclip, "-selection", "clipboard", "-i", in}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return Clipboard()->AsText() == u"Ďakujeme za platbu"; }, 20000));
  ASSERT_TRUE(Keys({"ctrl+v"}));
  Application->ProcessMessagesUntil([&] { return !edit->Text().empty(); }, 20000);
  EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Ďakujeme za platbu");

  // The program copies: other programs read it as UTF-8 text while the
  // program serves the clipboard from its message loop.
  edit->SetText(u"Príkaz č. 17");
  ASSERT_TRUE(Keys({"ctrl+a", "ctrl+c"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return Clipboard()->AsText() == u"Príkaz č. 17"; }, 20000));
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "clipboard", "-o"}, Server.Display, 20000, out));
  EXPECT_EQ(files.ReadOut(), "Príkaz č. 17");
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "clipboard", "-o", "-t", "TARGETS"}, Server.Display, 20000, out));
  EXPECT_NE(files.ReadOut().find("UTF8_STRING"), std::string::npos) << files.ReadOut();
  // Copied again, the other program reads the new text.
  Clipboard()->SetAsText(u"Suma 12,50 €");
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "clipboard", "-o"}, Server.Display, 20000, out));
  EXPECT_EQ(files.ReadOut(), "Suma 12,50 €");
  rtl::FreeObject(form);
}

// A file name whose bytes are no UTF-8 (held as the framework holds such a
// name) reaches another program with its bytes: copied with Ctrl+C and
// selected, a terminal pasting it names the same file.
TEST_F(VclXcb, AFileNameCopiedOrSelectedKeepsItsBytesForOtherPrograms) {
  const std::string xclip = vcltest::FindProgram("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  const TXclipFiles files;
  ASSERT_TRUE(files.Made());
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  ASSERT_TRUE(ShowEditForm(u"Názov súboru", 120, form, edit));
  const std::string bytes = "/data/v\xFDpisy \xE8\x61st.csv";
  edit->SetText(rtl::FileNameToString(bytes));
  ASSERT_TRUE(Keys({"ctrl+a", "ctrl+c"}));
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return Clipboard()->AsText() == edit->Text(); }, 20000));
  for (const char* selection : {"clipboard", "primary"}) {
    SCOPED_TRACE(selection);
    ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", selection, "-o"}, Server.Display, 20000, files.Out));
    EXPECT_EQ(files.ReadOut(), bytes);
  }
  rtl::FreeObject(form);
}

// Text selected in an edit is what other programs paste with a middle
// click (the PRIMARY selection), without a copy; what another program
// selected, a middle click pastes into the edit where it clicks.
TEST_F(VclXcb, TheSelectionOfTheMomentIsSharedWithOtherPrograms) {
  const std::string xclip = vcltest::FindProgram("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  const TXclipFiles files;
  ASSERT_TRUE(files.Made());
  const std::string &in = files.In, &out = files.Out;
  TForm* form = nullptr;
  TEdit* edit = nullptr;
  ASSERT_TRUE(ShowEditForm(u"Výber", 120, form, edit));
  edit->SetText(u"Účet 1234");
  // The person selects the text with the keys; nothing is copied.
  ASSERT_TRUE(Keys({"End", "shift+Home"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return edit->SelLength() == 9; }, 20000));
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "primary", "-o"}, Server.Display, 20000, out));
  EXPECT_EQ(files.ReadOut(), "Účet 1234");
  EXPECT_EQ(Clipboard()->AsText(), u"") << "a selection is no copy";
  // A double click on a word selects it, and that is offered now.
  const TPoint word = edit->ClientToScreen(TPoint(8, edit->Height() / 2));
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(word.X), std::to_string(word.Y), "click", "--repeat", "2",
                       "--delay", "80", "1"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return edit->SelText() == u"Účet"; }, 20000));
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "primary", "-o"}, Server.Display, 20000, out));
  EXPECT_EQ(files.ReadOut(), "Účet");

  // Another program selects; a middle click at the end of the text pastes
  // it there.
  files.WriteIn("č. 17");
  ASSERT_TRUE(Run({xclip, "-selection", "primary", "-i", in}));
  // xclip takes the selection only after it went into the background: the
  // click waits until it holds it (on a busy machine the edit's own
  // selection was pasted first).
  bool taken = false;
  for (int i = 0; i < 200 && !taken; ++i) {
    taken = vcltest::RunOnDisplay({xclip, "-selection", "primary", "-o"}, Server.Display, 20000, out) &&
            files.ReadOut() == "č. 17";
    if (!taken) Application->ProcessMessagesUntil([] { return false; }, 50);
  }
  ASSERT_TRUE(taken) << "xclip did not take the selection";
  const TPoint end = edit->ClientToScreen(TPoint(edit->ClientWidth() - 4, edit->Height() / 2));
  ASSERT_TRUE(ClickAt(end, 2));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return edit->Text() != u"Účet 1234"; }, 20000));
  EXPECT_EQ(rtl::StringToUtf8(edit->Text()), "Účet 1234č. 17");
  rtl::FreeObject(form);
}

// A text of `lines` numbered lines (about 80 bytes of UTF-8 each), Slovak
// letters in every line.
std::string LongSlovakText(int lines, const char* tag) {
  std::string text;
  text.reserve(size_t(lines) * 90);
  for (int i = 0; i < lines; ++i)
    text += std::string(tag) + " " + std::to_string(i) + ": Ďakujeme za platbu, účet príjemcu ľščťžýáíé ôň ä\n";
  return text;
}

TEST_F(VclXcb, TextsOfSeveralMegabytesTravelInPartsBothWays) {
  const std::string xclip = vcltest::FindProgram("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  vcltest::TX11Peer peer;
  std::string reason;
  ASSERT_TRUE(peer.Connect(Server.Display, reason)) << reason;
  char dir[] = "/tmp/plavex-clipboard-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string in = std::string(dir) + "/in.txt", out = std::string(dir) + "/out.txt";
  // The peer reads on a thread of its own while the pump serves the
  // program's side.
  const auto peerRead = [&](std::string& data, bool& inParts) {
    std::atomic<bool> done{false}, ok{false};
    std::thread reader([&] {
      ok = peer.ReadClipboard(data, inParts);
      done = true;
      PostThreadMessage(WM_NULL, 0, 0);
    });
    Application->ProcessMessagesUntil([&] { return done.load(); }, 30000);
    reader.join();
    return ok.load();
  };

  // Another program copies 4 MB: the program reads all of it, sent in parts.
  const std::string incoming = LongSlovakText(56000, "Prijaté");
  ASSERT_GT(incoming.size(), size_t(4) << 20);
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    std::fwrite(incoming.data(), 1, incoming.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(Run({xclip, "-selection", "clipboard", "-i", in}));
  ASSERT_TRUE(peer.WaitForClipboardOwner()) << "xclip did not take the clipboard";
  std::string seen;
  bool inParts = false;
  ASSERT_TRUE(peerRead(seen, inParts));
  EXPECT_TRUE(inParts) << "the other program sent the text whole";
  const String expected = rtl::Utf8ToString(incoming);
  String pasted;
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return (pasted = Clipboard()->AsText()).size() == expected.size(); }, 20000))
      << pasted.size();
  EXPECT_TRUE(pasted == expected);

  // The program copies 5 MB: other programs read it whole, sent in parts
  // (more than one request of the server could carry at once).
  const std::string outgoing = LongSlovakText(66000, "Odoslané");
  Clipboard()->SetAsText(rtl::Utf8ToString(outgoing));
  ASSERT_TRUE(peerRead(seen, inParts));
  EXPECT_TRUE(inParts);
  EXPECT_EQ(seen.size(), outgoing.size());
  EXPECT_TRUE(seen == outgoing);
  ASSERT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "clipboard", "-o"}, Server.Display, 30000, out));
  std::string read;
  if (FILE* f = std::fopen(out.c_str(), "rb")) {
    std::vector<char> buffer(1 << 16);
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) read.append(buffer.data(), n);
    std::fclose(f);
  }
  EXPECT_EQ(read.size(), outgoing.size());
  EXPECT_TRUE(read == outgoing);
  // A small text goes whole, as before.
  Clipboard()->SetAsText(u"Suma 12,50 €");
  ASSERT_TRUE(peerRead(seen, inParts));
  EXPECT_FALSE(inParts);
  EXPECT_EQ(seen, "Suma 12,50 €");
  std::remove(in.c_str());
  std::remove(out.c_str());
  ::rmdir(dir);
}

TEST_F(VclXcb, AClipboardManagerKeepsTheTextAfterTheProgramEnds) {
  const std::string xclip = vcltest::FindProgram("xclip");
  if (xclip.empty()) GTEST_SKIP() << "xclip is not installed";
  vcltest::TX11Peer manager;
  std::string reason;
  ASSERT_TRUE(manager.Connect(Server.Display, reason)) << reason;
  std::atomic<bool> stop{false};
  std::thread running([&] { manager.RunManager(stop); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!manager.Ready && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(manager.Ready);

  Clipboard()->SetAsText(u"Platba č. 42 – Ďakujeme");
  // The back-end ends as at the program's exit: the manager takes the text.
  UseHeadlessBackend();
  EXPECT_TRUE(manager.Saved);
  EXPECT_EQ(manager.SavedText(), "Platba č. 42 – Ďakujeme");
  // Another program pastes it after the program is gone from the display.
  char dir[] = "/tmp/plavex-clipboard-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string out = std::string(dir) + "/out.txt";
  EXPECT_TRUE(vcltest::RunOnDisplay({xclip, "-selection", "clipboard", "-o"}, Server.Display, 20000, out));
  std::string read;
  if (FILE* f = std::fopen(out.c_str(), "rb")) {
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) read.append(buffer, n);
    std::fclose(f);
  }
  EXPECT_EQ(read, "Platba č. 42 – Ďakujeme");
  stop = true;
  running.join();
  std::remove(out.c_str());
  ::rmdir(dir);
}

// A form with a drop-down combo box and an edit with a hint, and a second
// form to take the activation from it.
struct TStackForms {
  TForm* Form = nullptr;
  TComboBox* Combo = nullptr;
  TEdit* Edit = nullptr;
  TForm* Other = nullptr;
  TStackForms() {
    Form = new TForm;
    Form->SetCaption(u"Výber banky");
    Form->SetBounds(100, 100, 360, 220);
    Combo = new TComboBox(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 200, 24);
    Combo->SetStyle(csDropDownList);
    for (const char16_t* s : {u"Tatra banka", u"Slovenská sporiteľňa", u"VÚB", u"ČSOB"}) Combo->Items()->Add(s);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 150, 200, 24);
    Edit->SetHint(u"Číslo účtu príjemcu");
    Edit->SetShowHint(true);
    Other = new TForm;
    Other->SetCaption(u"Iné okno");
    Other->SetBounds(500, 100, 300, 200);
  }
  ~TStackForms() {
    rtl::FreeObject(Other);
    rtl::FreeObject(Form);
  }
  // Away to the other form and back, as the program does it: each
  // activation raises its form.
  void Reactivate() {
    SetActiveWindow(Other->Handle());
    Application->ProcessMessages();
    SetActiveWindow(Form->Handle());
    Application->ProcessMessages();
  }
};

TEST_F(VclXcb, DroppedListsAndHintsStayAboveTheirFormAfterItIsActivatedAgain) {
  TStackForms f;
  f.Other->Show();
  f.Form->Show();
  f.Combo->SetFocus();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Form->Active() && f.Combo->Focused(); }, 10000));
  ASSERT_TRUE(FocusWindow("Výber banky"));

  // Each drop, after the form was activated again, shows the list on top:
  // the display shows its pixels, and a click there picks from it.
  for (Integer pick : {1, 3}) {
    SCOPED_TRACE(pick);
    f.Reactivate();
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Combo->DroppedDown(); }, 10000));
    EXPECT_TRUE(ShowsOnScreen(f.Combo->ListHandle())) << "the list is hidden beneath its form";
    const TRect item = f.Combo->List()->ItemRect(pick);
    ASSERT_TRUE(ClickAt(f.Combo->List()->ClientToScreen(TPoint(item.Left + 20, (item.Top + item.Bottom) / 2))));
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !f.Combo->DroppedDown(); }, 10000));
    EXPECT_EQ(f.Combo->ItemIndex(), pick);
  }

  // A hint shown, its form activated again: the hint stays on top; so does
  // a hint shown again.
  const Integer hidePause = Application->HintHidePause();
  Application->SetHintHidePause(0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Application->ActivateHint(f.Edit->ClientToScreen(TPoint(20, 10)));
    ASSERT_NE(Application->HintWindow(), nullptr);
    const HWND hint = Application->HintWindow()->Handle();
    EXPECT_TRUE(ShowsOnScreen(hint));
    f.Reactivate();
    EXPECT_TRUE(ShowsOnScreen(hint)) << "the hint went beneath its form";
    Application->CancelHint();
  }
  Application->SetHintHidePause(hidePause);
}

// A pixel of the screen (0 when the display does not tell).
std::uint32_t ScreenPixel(TPoint p) {
  std::vector<std::uint32_t> pixel;
  return WindowBackend().ReadScreen(rtl::Bounds(p.X, p.Y, 1, 1), pixel) && pixel.size() == 1 ? pixel[0] : 0;
}

// A window that frames itself shows one border colour on all four edges,
// another than what lies just inside it (x 1, halfway down).
bool ShowsItsBorder(HWND top) {
  const TRect r = GetSurfaceRect(top);
  const Integer midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  const std::uint32_t edge = ScreenPixel(TPoint(r.Left, midY));
  return ScreenPixel(TPoint(r.Right - 1, midY)) == edge && ScreenPixel(TPoint(midX, r.Top)) == edge &&
         ScreenPixel(TPoint(midX, r.Bottom - 1)) == edge && ScreenPixel(TPoint(r.Left + 1, midY)) != edge;
}

TEST_F(VclXcb, BordersAndOwnScrollBarsShowOnTheDisplayInBothLooks) {
  TStackForms f;
  f.Form->Show();
  f.Combo->SetFocus();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Form->Active() && f.Combo->Focused(); }, 10000));
  // The form's own vertical bar, in the frame the display draws.
  TScrollInfo range;
  range.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  range.nMax = 99;
  range.nPage = 20;
  SetScrollInfo(f.Form->Handle(), SB_VERT, range, true);
  ASSERT_TRUE(GetWindowLong(f.Form->Handle(), GWL_STYLE) & WS_VSCROLL);
  ASSERT_TRUE(FocusWindow("Výber banky"));
  const Integer bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(GetSurfaceRect(f.Form->Handle()).Width(), f.Form->ClientWidth() + bar)
      << "the display's window holds the bar beside the client area";
  // The thumb of the bar, just below its upper arrow, on the screen.
  const TPoint thumb = f.Form->ClientToScreen(TPoint(f.Form->ClientWidth() + bar / 2, GetSystemMetrics(SM_CYVSCROLL) + 3));
  const char* pngDir = std::getenv("PLAVEX_XVFB_PNG_DIR");
  std::vector<std::uint32_t> thumbs;
  // The system look again afterwards, whatever happens.
  struct TStyleReset {
    ~TStyleReset() { TStyleManager::Reset(); }
  } reset;
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system look");
    if (styled) TStyleManager::SetStyle(TStyleManager::LoadFromFile(styletest::StyleFile("Kestrix.vsf")));
    RedrawWindow(f.Form->Handle(), nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(ShowsOnScreen(f.Form->Handle()));
    thumbs.push_back(ScreenPixel(thumb));
    // The dropped list and the hint draw their borders.
    ASSERT_TRUE(Keys({"alt+Down"}));
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Combo->DroppedDown(); }, 10000));
    ASSERT_TRUE(ShowsOnScreen(f.Combo->ListHandle()));
    EXPECT_TRUE(ShowsItsBorder(f.Combo->ListHandle()));
    Application->ActivateHint(f.Edit->ClientToScreen(TPoint(20, 10)));
    ASSERT_NE(Application->HintWindow(), nullptr);
    const HWND hint = Application->HintWindow()->Handle();
    ASSERT_TRUE(ShowsOnScreen(hint));
    EXPECT_TRUE(ShowsItsBorder(hint));
    if (pngDir) {
      TRect shot;
      GetWindowRect(f.Form->Handle(), shot);
      shot.Bottom += 60;
      SaveScreenToPng(shot, rtl::Utf8ToString(std::string(pngDir) + (styled ? "/looks-kestrix.png" : "/looks-system.png")));
    }
    Application->CancelHint();
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return !f.Combo->DroppedDown(); }, 10000));
  }
  EXPECT_NE(thumbs[0], thumbs[1]) << "the bar follows the style";
}

TEST_F(VclXcb, PopupsCloseOnAPressOutsideTheApplication) {
  TStackForms f;
  f.Form->Show();
  f.Combo->SetFocus();
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Form->Active() && f.Combo->Focused(); }, 10000));
  ASSERT_TRUE(FocusWindow("Výber banky"));
  f.Combo->SetItemIndex(2);
  // The screen's corner, far from every window of ours.
  const TPoint outside(1000, 740);

  // A dropped list.
  ASSERT_TRUE(Keys({"alt+Down"}));
  ASSERT_TRUE(Application->ProcessMessagesUntil([&] { return f.Combo->DroppedDown(); }, 10000));
  ASSERT_TRUE(ShowsOnScreen(f.Combo->ListHandle()));
  ASSERT_TRUE(ClickAt(outside));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !f.Combo->DroppedDown(); }, 10000));
  EXPECT_EQ(f.Combo->ItemIndex(), 2) << "closed without a choice";

  // A popup menu: its loop ends without a choice.
  vcltest::TRecorder events;
  auto* menu = new TPopupMenu(f.Form);
  menu->SetName(u"AccountMenu");
  auto* item = new TMenuItem(f.Form);
  item->SetName(u"Copy");
  item->SetCaption(u"Kopírovať");
  item->OnClick = rtl::MethodOf<&vcltest::TRecorder::Click>(&events);
  menu->Items()->Add(item);
  // The click once the menu shows and has the input.
  vcltest::TXdotoolSteps steps(XdotoolPath, Server.Display, 60);
  steps.Then(vcltest::ClickArgs(outside), [&] { return vcltest::MenuUp(menu); });
  menu->Popup(150, 150);
  const bool fired = steps.Fired();
  steps.Stop();
  EXPECT_TRUE(steps.Run());
  EXPECT_FALSE(fired) << "the menu stayed open";
  Application->ProcessMessages();
  EXPECT_TRUE(events.Log.empty());
}

// Ends the X server (a logout, a dropped forwarded display) once the
// display shows `top`: a timer of the main thread looks, whatever loop
// runs it.
class TEndServerOnceShown {
 public:
  TEndServerOnceShown(vcltest::TXvfb& server, std::function<HWND()> top) : fServer(server), fTop(std::move(top)) {
    gSelf = this;
    fTimer = SetTimer(0, 0, 50, [](HWND, UINT, NativeUInt, Cardinal) {
      if (!gSelf || gSelf->fDone) return;
      const HWND h = gSelf->fTop();
      if (!h || !vcltest::X11Test::OnScreen(h)) return;
      gSelf->fDone = true;
      gSelf->fServer.Stop();
    });
  }
  ~TEndServerOnceShown() {
    KillTimer(0, fTimer);
    gSelf = nullptr;
  }

 private:
  static inline TEndServerOnceShown* gSelf = nullptr;
  vcltest::TXvfb& fServer;
  std::function<HWND()> fTop;
  NativeUInt fTimer = 0;
  bool fDone = false;
};

TEST_F(VclXcb, ALostDisplayEndsTheModalLoopWithAnErrorAndLogsIt) {
  std::vector<String> told;
  SetDisplayLostHandler([&](const String& reason) { told.push_back(reason); });
  auto* dialog = new TForm;
  dialog->SetCaption(u"Príkaz");
  dialog->SetBounds(200, 200, 300, 150);
  TEndServerOnceShown end(Server, [&] { return dialog->HandleAllocated() ? dialog->Handle() : HWND(0); });
  vcltest::TQuitWatchdog watchdog(30);
  String error;
  try {
    dialog->ShowModal();
  } catch (const EDisplayLost& e) {
    error = e.Message();
  }
  const bool fired = watchdog.Fired();
  EXPECT_FALSE(fired) << "the loop waited for the display";
  EXPECT_EQ(error, u"connection to the X11 display lost");
  EXPECT_EQ(told, std::vector<String>{u"connection to the X11 display lost"});
  EXPECT_FALSE(WindowBackend().ShowsWindows());
  // The loop outside it ends too.
  TApplication outer(nullptr);
  if (!fired) outer.Run();
  EXPECT_TRUE(outer.Terminated());
  watchdog.Stop();
  rtl::FreeObject(dialog);
  SetDisplayLostHandler(nullptr);
}

TEST_F(VclXcb, ALostDisplayEndsApplicationRun) {
  auto* form = new TForm;
  form->SetCaption(u"Hlavné okno");
  form->SetBounds(100, 100, 300, 150);
  form->Show();
  TEndServerOnceShown end(Server, [&] { return form->Handle(); });
  vcltest::TQuitWatchdog watchdog(30);
  TApplication app(nullptr);
  app.Run();
  EXPECT_FALSE(watchdog.Fired()) << "Run waited for the display";
  EXPECT_EQ(DisplayLostReason(), u"connection to the X11 display lost");
  watchdog.Stop();
  rtl::FreeObject(form);
}

// A form sized several times after its window was made, as a dialog's
// constructors size it, stays at its last size when the display reports
// the earlier ones afterwards: it never goes back to one of them, and its
// controls are laid out for the last.
TEST_F(VclXcb, AFormSizedWhileItIsMadeNeverGoesBackToAnEarlierSize) {
  struct TSizes {
    TForm* Form = nullptr;
    std::vector<Integer> Heights;  // the client heights the form took
    void Resized(rtl::TObject*) { Heights.push_back(Form->ClientHeight()); }
  } sizes;
  auto* form = new TForm;
  sizes.Form = form;
  form->SetCaption(u"Rozloženie");
  form->HandleNeeded();
  auto* bottom = new TPanel(form);
  bottom->SetParent(form);
  bottom->SetAlign(alBottom);
  bottom->SetHeight(33);
  form->SetClientWidth(320);
  form->SetClientHeight(308);
  form->SetClientWidth(440);
  form->SetClientHeight(255);
  form->OnResize = rtl::MethodOf<&TSizes::Resized>(&sizes);
  // The display's reports of the three sizes come in.
  Application->ProcessMessagesUntil([] { return false; }, 500);
  form->Show();
  ASSERT_TRUE(ShowsOnScreen(form->Handle()));
  Application->ProcessMessagesUntil([] { return false; }, 300);
  EXPECT_EQ(sizes.Heights, std::vector<Integer>{});
  EXPECT_EQ(form->ClientWidth(), 440);
  EXPECT_EQ(form->ClientHeight(), 255);
  EXPECT_EQ(bottom->Top(), 255 - 33);
  form->OnResize = {};
  rtl::FreeObject(form);
}

// A window manager maximises a window as the person asks (it sets the
// window's state and gives it the work area, in either order) and restores
// it: the program knows its window maximised, and the place it comes back
// to is the one it had before.
TEST_F(VclXcb, AWindowManagersMaximiseIsKnownWithThePlaceToComeBackTo) {
  vcltest::TX11Peer manager;
  std::string reason;
  ASSERT_TRUE(manager.Connect(Server.Display, reason)) << reason;
  char file[] = "/tmp/plavex-window-XXXXXX";
  const int fd = ::mkstemp(file);
  ASSERT_GE(fd, 0);
  ::close(fd);
  auto* form = new TForm;
  form->SetCaption(u"Výpisy");
  form->SetBounds(100, 100, 300, 150);
  form->Show();
  ASSERT_TRUE(ShowsOnScreen(form->Handle()));
  const TRect normal = form->BoundsRect();
  // What the display places: the window's surface.
  const TRect surface = GetSurfaceRect(form->Handle());
  ASSERT_TRUE(vcltest::RunOnDisplay({XdotoolPath, "search", "--sync", "--onlyvisible", "--name", "Výpisy"},
                                    Server.Display, 20000, file));
  std::string id;
  if (FILE* f = std::fopen(file, "rb")) {
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, f)) id = buffer;
    std::fclose(f);
  }
  std::remove(file);
  const xcb_window_t window = xcb_window_t(std::strtoul(id.c_str(), nullptr, 10));
  ASSERT_NE(window, 0u);
  for (const bool stateFirst : {true, false}) {
    SCOPED_TRACE(stateFirst ? "the state first" : "the place first");
    manager.ManageWindow(window, true, 0, 0, 1024, 768, stateFirst);
    EXPECT_TRUE(Application->ProcessMessagesUntil(
        [&] { return form->WindowState() == wsMaximized && form->Width() >= 1000; }, 10000));
    TWindowPlacement placement;
    ASSERT_TRUE(GetWindowPlacement(form->Handle(), placement));
    EXPECT_EQ(placement.showCmd, SW_SHOWMAXIMIZED);
    EXPECT_EQ(placement.rcNormalPosition.Size(), normal.Size());
    // Restored: the state goes, the window gets its place back.
    manager.ManageWindow(window, false, surface.Left, surface.Top, surface.Width(), surface.Height(), stateFirst);
    EXPECT_TRUE(Application->ProcessMessagesUntil(
        [&] { return form->WindowState() == wsNormal && form->Width() < 1000; }, 10000));
    EXPECT_EQ(form->BoundsRect(), normal);
  }
  rtl::FreeObject(form);
}

// A program's own loop of HandleMessage (as a tool runs its window) ends
// on the quit the lost display posts, although its window still counts as
// shown; and no wait for a message lasts long once the display is gone,
// so a loop that missed the quit still gets its turns.
TEST_F(VclXcb, ALostDisplayEndsAHandleMessageLoopAndNoWaitLastsLong) {
  auto* form = new TForm;
  form->SetCaption(u"Profil");
  form->SetBounds(100, 100, 300, 150);
  form->Show();
  vcltest::TQuitWatchdog watchdog(30);
  TApplication app(nullptr);
  {
    TEndServerOnceShown end(Server, [&] { return form->Handle(); });
    while (form->Visible() && !app.Terminated()) app.HandleMessage();
  }
  EXPECT_FALSE(watchdog.Fired()) << "the loop waited for the display";
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(DisplayLostReason(), u"connection to the X11 display lost");

  // Nothing is left to do; a message comes only after a minute. The wait
  // must end within a tenth of that: a busy machine delays it by far less,
  // a wait for the message misses the bound by ten times.
  TMsg msg;
  while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(msg);
  std::atomic<bool> waited{false};
  std::thread late([&] {
    for (int i = 0; i < 600 && !waited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostThreadMessage(WM_NULL, 0, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  WaitMessage();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  waited = true;
  late.join();
  EXPECT_LT(ms.count(), 6000) << "the wait outlasted the display";
  while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
  }
  watchdog.Stop();
  rtl::FreeObject(form);
}

TEST_F(VclXcb, AWindowDestroyedByAnotherClientIsClosedByItsProgram) {
  // A form that lets itself close is closed (hidden).
  vcltest::TRecorder events;
  auto* form = new TForm;
  form->SetCaption(u"Výpis");
  form->SetBounds(100, 100, 300, 150);
  form->Show();
  ASSERT_TRUE(ShowsOnScreen(form->Handle()));
  ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "Výpis", "windowclose"}));
  EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !form->Visible(); }, 10000));

  // A form that keeps itself open (a question it did not get answered)
  // shows again; so does an owner disabled by its modal dialog, which
  // takes no close request meanwhile.
  bool mayClose = false;
  auto* keeper = new TForm;
  keeper->SetCaption(u"Neuložené");
  keeper->SetBounds(100, 100, 300, 150);
  struct TGuard : rtl::TObject {
    bool* May;
    void CloseQuery(rtl::TObject*, bool& canClose) { canClose = *May; }
  } guard;
  guard.May = &mayClose;
  keeper->OnCloseQuery = rtl::MethodOf<&TGuard::CloseQuery>(&guard);
  keeper->Show();
  ASSERT_TRUE(ShowsOnScreen(keeper->Handle()));
  ASSERT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "Neuložené", "windowclose"}));
  EXPECT_TRUE(Xdotool({"search", "--sync", "--onlyvisible", "--name", "Neuložené"})) << "it did not come back";
  EXPECT_TRUE(keeper->Visible());
  EXPECT_TRUE(ShowsOnScreen(keeper->Handle()));

  auto* dialog = new TForm(keeper);
  dialog->SetCaption(u"Otázka");
  dialog->SetBounds(150, 300, 200, 100);
  auto* cancel = new TButton(dialog);
  cancel->SetParent(dialog);
  cancel->SetBounds(10, 10, 75, 25);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // The owner's window destroyed once the dialog shows; once it is back,
  // Escape on the dialog. xdotool's requests reach the display in order: a
  // search after the window was destroyed finds only the new one.
  const pid_t pid = vcltest::Spawn({XdotoolPath, "search", "--sync", "--onlyvisible", "--name", "Otázka", "search",
                                    "--onlyvisible", "--name", "Neuložené", "windowclose", "search", "--sync",
                                    "--onlyvisible", "--name", "Neuložené", "search", "--onlyvisible", "--name",
                                    "Otázka", "windowfocus", "--sync", "key", "Escape"},
                                   {"DISPLAY=" + Server.Display});
  ASSERT_GT(pid, 0);
  vcltest::TQuitWatchdog watchdog(120);
  mayClose = true;  // were it asked, it would close now
  dialog->ShowModal();
  EXPECT_FALSE(watchdog.Fired());
  watchdog.Stop();
  EXPECT_TRUE(vcltest::WaitOrKill(pid, 10000));
  EXPECT_TRUE(keeper->Visible()) << "the disabled owner was closed";
  rtl::FreeObject(keeper);
  rtl::FreeObject(form);
}

TEST(VclXcbPixels, PixelsReachTheDisplayThroughSharedMemoryOrElseTheConnection) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "MIT-SHM" : "without MIT-SHM");
    vcltest::TXvfb server;
    std::string reason;
    if (!server.Start(reason, shared ? std::vector<std::string>{} : std::vector<std::string>{"-extension", "MIT-SHM"}))
      GTEST_SKIP() << reason;
    vcltest::TInteractiveScope interactive(true);
    SetWindowBackend(NewX11Backend(rtl::Utf8ToString(server.Display)));
    EXPECT_EQ(X11BackendSharesPixels(WindowBackend()), shared);
    auto* form = new TForm;
    form->SetCaption(u"Platby");
    form->SetBounds(50, 50, 300, 200);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 24);
    form->Show();
    EXPECT_TRUE(vcltest::X11Test::ShowsOnScreen(form->Handle()));
    // A change, and a larger window (a larger piece of memory for it).
    edit->SetText(u"Ďakujeme");
    EXPECT_TRUE(vcltest::X11Test::ShowsOnScreen(form->Handle()));
    form->SetBounds(50, 50, 640, 480);
    edit->SetWidth(500);
    EXPECT_TRUE(vcltest::X11Test::ShowsOnScreen(form->Handle()));
    rtl::FreeObject(form);
    Application->ProcessMessages();
    UseHeadlessBackend();
  }
}

TEST(VclXcbStart, WithoutADisplayTheBackEndRefusesToStart) {
  // A display that cannot exist.
  EXPECT_THROW(NewX11Backend(u":9999"), EX11Error);
}

}  // namespace
