// Clipboard retries and their diagnosis over the in-process clipboard, and
// disposing an interface out of its variable.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "platform/rtl/RtlFormat.h"
#include "platform/vcl/VclClipboard.h"
#include "zt/zrl/Core.System.h"

namespace {

using namespace zt;

// Another program's window holding the clipboard open; the store is reset
// around each test.
struct ClipboardFixture : ::testing::Test {
  vcl::HWND Blocker = 0;
  void SetUp() override {
    vcl::ResetClipboardStore();
    Blocker = vcl::ClipboardNewWindow(u"OtherAppWindow", u"/opt/other/bin/other");
  }
  void TearDown() override {
    vcl::ClipboardFreeWindow(Blocker);
    vcl::ResetClipboardStore();
  }
  void Block(bool takeOwnership) {
    int error = 0;
    ASSERT_TRUE(vcl::OpenClipboard(Blocker, error));
    if (takeOwnership) {
      ASSERT_TRUE(vcl::EmptyClipboard(Blocker, error));
    }
  }
  void Unblock() {
    int error = 0;
    vcl::CloseClipboard(Blocker, error);
  }
  static String Hex(vcl::HWND window) { return Format(u"%x", {Int64(window)}); }
};

TEST_F(ClipboardFixture, AnOperationThatFailsTwiceThenSucceeds) {
  Block(true);
  Integer attempts = 0;
  const auto start = std::chrono::steady_clock::now();
  Utils::DoClipboard(TProcRef<>([&] {
    if (++attempts == 3) Unblock();  // the other program lets go
    vcl::Clipboard()->SetAsText(u"IBAN SK31 1200 0000 1987 4263 7541");
  }));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(attempts, 3);
  EXPECT_GE(waited, std::chrono::milliseconds(200));  // two pauses
  EXPECT_LT(waited, std::chrono::milliseconds(300 + 2000));
  EXPECT_EQ(vcl::Clipboard()->AsText(), u"IBAN SK31 1200 0000 1987 4263 7541");
}

TEST_F(ClipboardFixture, ALastingFailureExplainsWhoBlocks) {
  Block(true);
  Integer attempts = 0;
  try {
    Utils::DoClipboard(TProcRef<>([&] {
      ++attempts;
      vcl::Clipboard()->SetAsText(u"x");
    }));
    FAIL() << "no error";
  } catch (const EClipboard& e) {
    const String expected =
        u"Chyba pri prístupe k schránke: \r\nCannot open clipboard: " + SysErrorMessage(EACCES) +
        u"\r\nSchránku blokuje okno: OtherAppWindow (hwnd $" + Hex(Blocker) +
        u", proces /opt/other/bin/other)\r\nVlastník schránky: /opt/other/bin/other (hwnd $" +
        Hex(Blocker) + u")";
    EXPECT_EQ(e.Message(), expected);
  }
  EXPECT_EQ(attempts, 6);
}

TEST_F(ClipboardFixture, DiagnosisTexts) {
  struct Case {
    const char* What;
    bool Block, Own;
    int OpenError, OwnerError;
    String Expected;
  };
  const String ioText = SysErrorMessage(EIO);
  const Case cases[] = {
      {"nobody", false, false, 0, 0, u"\r\nSchránka nie je blokovaná\r\nSchránka nemá vlastníka"},
      {"queries fail", true, true, EIO, EIO,
       u"\r\nNepodarilo sa získať handle blokujúci schránku (" + ioText +
           u")\r\nNepodarilo sa získať vlastníka schránky (" + ioText + u")"},
      {"blocked without owner", true, false, 0, 0, String()},  // filled below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    vcl::ResetClipboardStore();
    if (c.Block) Block(c.Own);
    vcl::SetClipboardQueryErrors(c.OpenError, c.OwnerError);
    String expected = c.Expected;
    if (expected.empty())
      expected = u"\r\nSchránku blokuje okno: OtherAppWindow (hwnd $" + Hex(Blocker) +
                 u", proces /opt/other/bin/other)\r\nSchránka nemá vlastníka";
    EXPECT_EQ(Utils::ClipboardDiagnosis(), expected);
  }
}

TEST_F(ClipboardFixture, LongWindowTextsAreCut) {
  const String longClass(300, u'C'), longModule(2500, u'm');
  const vcl::HWND window = vcl::ClipboardNewWindow(longClass, longModule);
  int error = 0;
  ASSERT_TRUE(vcl::OpenClipboard(window, error));
  const String text = Utils::ClipboardDiagnosis();
  EXPECT_NE(text.find(String(200, u'C') + u" (hwnd"), String::npos);
  EXPECT_EQ(text.find(String(201, u'C')), String::npos);
  EXPECT_NE(text.find(u"proces " + String(2000, u'm') + u")"), String::npos);
  vcl::ClipboardFreeWindow(window);
}

TEST_F(ClipboardFixture, OtherExceptionsPassAtOnce) {
  Integer attempts = 0;
  EXPECT_THROW(Utils::DoClipboard(TProcRef<>([&] {
                 ++attempts;
                 throw EArgumentException(u"not a clipboard failure");
               })),
               EArgumentException);
  EXPECT_EQ(attempts, 1);
}

// ---------------------------------------------------------------------------
// Dispose::Now

class TDisposable : public TInterfacedObject, public virtual IZtDisposable {
 public:
  explicit TDisposable(bool fail) : fFail(fail) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDisposable)
  void Dispose() override {
    ++Disposed;
    if (fFail) throw EArgumentException(u"dispose failed");
  }
  Integer Disposed = 0;

 private:
  bool fFail;
};

TEST(DisposeNow, TakesTheInterfaceOutFirst) {
  IPtr<IZtDisposable> empty;
  Dispose::Now(empty);  // nil: nothing
  EXPECT_FALSE(empty);

  TDisposable* object = NewObject<TDisposable>(false);
  IPtr<IInterface> keep(static_cast<IZtDisposable*>(object));
  IPtr<IZtDisposable> held(object);
  Dispose::Now(held);
  EXPECT_FALSE(held);
  EXPECT_EQ(object->Disposed, 1);

  TDisposable* failing = NewObject<TDisposable>(true);
  IPtr<IInterface> keepFailing(static_cast<IZtDisposable*>(failing));
  IPtr<IInterface> variable(static_cast<IZtDisposable*>(failing));
  EXPECT_THROW(Dispose::Now(variable), EArgumentException);
  EXPECT_FALSE(variable);  // nil also when Dispose raises
  EXPECT_EQ(failing->Disposed, 1);
}

}  // namespace
