/*
 * Tests helper functions for number texts, text checks, dialogs and simulated input. No window is
 * opened: hooks answer in place of a user, and a fake interaction service can refuse before they
 * are reached. With neither installed, the dialog functions throw. The hooks, the application
 * title and the registered service are global state, so the dialog fixture resets them around its
 * tests.
 */
#include "zt/zrl/uFunc.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iInteractiveACe.h"
#include "zt/zrl/uAppContext.h"

namespace {

using namespace zt;

// ---------------------------------------------------------------------------
// Number texts

TEST(ZtNumberText, GroupDigits) {
  // Read from the settings in force, so the expectations use the same character as the functions.
  const String sep(1, ZRLFormatSettings::New().ThousandSeparator);
  auto g = [&](const char16_t* s) {  // "_" in the expectation is the separator
    String r = s;
    for (auto& c : r)
      if (c == u'_') c = sep[0];
    return r;
  };
  // Groups of three are counted back from the end of the integer part: "1234567.891" ends it at
  // the point and splits into 1, 234 and 567. A leading sign is not counted. In "1234,5.5" the
  // comma counts as a character, so the six characters "1234,5" split into "123" and "4,5".
  struct Case {
    const char16_t* Text;
    bool Group;
    const char16_t* Result;
  } cases[] = {
      {u"1234567.891", true, u"1_234_567.891"},
      {u"-1234", true, u"-1_234"},
      {u"+1234", true, u"+1_234"},
      {u"123", true, u"123"},
      {u"1234567", false, u"1234567"},
      {u"1.5E10", true, u"1.5E10"},
      {u"12345e5", true, u"12_345e5"},      // the exponent ends the integer part
      {u"12345,5", true, u"12_345,5"},      // "," as decimal separator
      {u"1234,5.5", true, u"123_4,5.5"},    // "." wins when both appear; "1234,5" is the integer part
      {u"123456", true, u"123_456"},
      {u"", true, u""},
      {u"-", true, u"-"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZtGroupDigits(c.Text, c.Group), g(c.Result)) << StringToUtf8(c.Text);

  EXPECT_EQ(ZtDropGroupSeparators(g(u"1_234_567,5")), u"1234567,5");
  EXPECT_EQ(ZtFloatToGroupedText(1234567.891, 15, 2), g(u"1_234_567,89"));
  // With no decimals the half is rounded away from zero: -1234.5 gives -1235, where rounding to
  // even would give -1234.
  EXPECT_EQ(ZtFloatToGroupedText(-1234.5, 15, 0), g(u"-1_235"));
}

TEST(ZtNumberText, TextIsFloat) {
  struct Case {
    const char16_t* Text;
    TZtDecimalSeparator Separator;
    bool Ok;
    double Value;
  } cases[] = {
      {u"1,5", u',', true, 1.5},
      {u"1.5", u',', false, 0},  // the point is not allowed
      {u"1.5", u'.', true, 1.5},
      {u"1,5", std::nullopt, true, 1.5},  // the settings' separator is ","
      {u"-1,5E2", std::nullopt, true, -150},
      {u"12a", std::nullopt, false, 0},
      {u" 12", std::nullopt, false, 0},
      {u"", std::nullopt, false, 0},
      {u"1-2", std::nullopt, false, 0},  // allowed characters that do not convert
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    // Marks an untouched result. "12a" is refused for its characters and leaves 42, whereas "1-2"
    // passes that test and fails only in the conversion, after which the value is not checked.
    double v = 42;
    EXPECT_EQ(ZtTextIsFloat(c.Text, v, c.Separator), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(v, c.Value);
    } else if (String(c.Text).find_first_not_of(u"0123456789+-Ee,") != String::npos || !*c.Text) {
      EXPECT_EQ(v, 42);  // refused by the character test: untouched
    }
  }
}

// ---------------------------------------------------------------------------
// Text tests

TEST(ZtTextTests, NamesQuotesBitsAndWords) {
  // A name refers to an ID when it ends in "ID" in any case and has at least one character before
  // it: "_ID" does, a bare "ID" does not.
  struct IdCase {
    const char16_t* Name;
    bool RefersToID;
  } ids[] = {{u"FIRM_ID", true}, {u"firm_id", true}, {u"ID", false},     {u"_ID", true},
             {u"OBJID", true},   {u"ObjId", true},   {u"OBJIDX", false}, {u"X_IDS", false},
             {u"", false}};
  for (const auto& c : ids) EXPECT_EQ(ZtNameRefersToID(c.Name), c.RefersToID) << StringToUtf8(c.Name);

  // Only the quoted part goes; the spaces on both sides of it stay, hence two in a row.
  EXPECT_EQ(ZtStripQuotedParts(u"a \"b\" c"), u"a  c");
  EXPECT_EQ(ZtStripQuotedParts(u"x\"y\"z\"rest"), u"xz");  // an unclosed quote drops the rest
  EXPECT_EQ(ZtStripQuotedParts(u"\"\""), u"");

  // Positive indexes wrap at 32, so 33 gives bit 1, value 2. Negative ones do not wrap but give
  // the lowest bit, as 0 does.
  struct BitCase {
    Integer N;
    Cardinal Bit;
  } bits[] = {{0, 1}, {-5, 1}, {3, 8}, {31, 0x80000000u}, {32, 1}, {33, 2}};
  for (const auto& c : bits) EXPECT_EQ(ZtBitForIndex(c.N), c.Bit) << c.N;

  EXPECT_TRUE(ZtTextsMatch(u"Abc", u"aBC"));
  EXPECT_FALSE(ZtTextsMatch(u"č", u"Č"));  // only A-Z ignore case
  EXPECT_FALSE(ZtTextsMatch(u"ab", u"abc"));
  // An empty text passes because no character breaks the rule; a caller that needs a number must
  // test for empty itself.
  EXPECT_TRUE(ZtOnlyDigits(u""));
  EXPECT_TRUE(ZtOnlyDigits(u"0123"));
  EXPECT_FALSE(ZtOnlyDigits(u"-1"));
  EXPECT_EQ(ZtBoolToYesNoWord(true), S("Áno"));
  EXPECT_EQ(ZtBoolToYesNoWord(false), u"Nie");
}

TEST(ZtTextTests, FillListsFromArray) {
  TStringList list, index;
  list.Add(u"old");
  index.Add(u"old");
  // Both lists are emptied first, so "old" disappears. The second receives the positions as texts,
  // counted from 0.
  ZtFillListsFromArray({u"a", u"b", u"c"}, &list, &index);
  EXPECT_EQ(list.Text(), u"a\r\nb\r\nc\r\n");
  EXPECT_EQ(index.Text(), u"0\r\n1\r\n2\r\n");
  // Either list may be null; the other is still filled or emptied.
  ZtFillListsFromArray({u"x"}, nullptr, &index);
  EXPECT_EQ(index.Text(), u"0\r\n");
  ZtFillListsFromArray({}, &list, nullptr);
  EXPECT_EQ(list.Count(), 0);
}

// ---------------------------------------------------------------------------
// Message boxes and modal forms

class TTestForm : public TObject {};

// A form that brings its own text for the case that it cannot be shown.
class TFormWithOwnText : public TInterfacedObject, public virtual IZtCannotShowFormErrorMessage {
 public:
  using inherited = TInterfacedObject;
  ZT_INTERFACE_TABLE(inherited, IZtCannotShowFormErrorMessage)
  String GetErrorMessage() override { return u"Formulár nie je možné zobraziť bez používateľa"; }
};

// A class of its own, so the tests can tell a refusal by the service from the EZtCannotShowWindow
// the functions throw themselves.
RTL_DECLARE_EXCEPTION(ETestRefused, Exception)

// An interaction service that records what it was asked and refuses in
// non-interactive mode (as the real one does, with its own text).
class TFakeInteractive : public TZtApplicationContextExtension, public virtual IZtInteractiveACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtInteractiveACe)
  bool GetIsInteractive() override { return fInteractive; }
  void SetToNonInteractive() override { fInteractive = false; }
  bool GetSuppressMessages() override { return false; }
  void SetSuppressMessages(bool) override {}
  void CheckCanShowWindow(StringView windowName, IZtCannotShowFormErrorMessage* errorMessage) override {
    // Recorded before the decision, so a refused window is listed too.
    Asked.emplace_back(windowName);
    if (fInteractive) return;
    if (errorMessage) throw ETestRefused(errorMessage->GetErrorMessage());
    throw ETestRefused(Format(u"Okno %s nie je možné modálne zobraziť", {windowName}));
  }
  std::vector<String> Asked;

 private:
  bool fInteractive = true;
};

class ZtDialogs : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    // The top context outlives the test; a service left there would go on being asked in later
    // tests.
    if (fService) IntfCast<IZtApplicationContextInternals>(ZtTopContext())->UnregisterExtension(IZtInteractiveACe::IID, false);
  }
  static void Reset() {
    // Without hooks the dialog functions are back in the state in which they refuse to show
    // anything.
    ZtSetMessageBoxHook(nullptr);
    ZtSetShowModalHook(nullptr);
    ZtSetApplicationTitle(u"");
  }
  TFakeInteractive& RegisterService() {
    fService = NewObject<TFakeInteractive>();
    IntfCast<IZtApplicationContextInternals>(ZtTopContext())
        ->RegisterExtension(IZtInteractiveACe::IID, static_cast<IZtInteractiveACe*>(fService.get()));
    return *fService;
  }
  // The scripted responder: answers `answer` and records every request.
  void Respond(Integer answer) {
    // The hook captures the fixture, so it must be removed before the fixture is destroyed;
    // TearDown does that.
    ZtSetMessageBoxHook([this, answer](const TZtMessageBoxRequest& r) {
      fRequests.push_back(r);
      return answer;
    });
    // The second function supplies the form's caption, which becomes part of the window name
    // passed to the service.
    ZtSetShowModalHook(
        [this, answer](TObject* form, TObject* parent) {
          fForms.emplace_back(form, parent);
          return answer;
        },
        [](TObject*) { return String(u"Formulár"); });
  }

  IPtr<TFakeInteractive> fService;
  std::vector<TZtMessageBoxRequest> fRequests;
  std::vector<std::pair<TObject*, TObject*>> fForms;
};

TEST_F(ZtDialogs, RefusedWithoutADisplay) {
  TTestForm form;
  try {
    ZtMessageDialog(u"Titul", u"Text", mdError, mdbYesNo, 1, {}, nullptr, false, 0);
    ADD_FAILURE();
  } catch (const EZtCannotShowWindow& e) {
    // The window name is made of the caption, a colon, the text and a line break, and is then
    // placed in the sentence of the refusal.
    EXPECT_EQ(e.Message(), S("Okno Titul: Text\r\n nie je možné modálne zobraziť"));
  }
  try {
    ZtRunModalForm(&form, nullptr);
    ADD_FAILURE();
  } catch (const EZtCannotShowWindow& e) {
    // No hook supplies a caption here, so it is empty and leaves two spaces before the class name.
    EXPECT_EQ(e.Message(), S("Okno  (TTestForm) nie je možné modálne zobraziť"));
  }
  EXPECT_THROW(ZtNotifyPlainMessage(u"x", nullptr), EZtCannotShowWindow);
  // The class of the interaction service's refusal: one handler sees both.
  try {
    ZtNotifyPlainMessage(u"x", nullptr);
    ADD_FAILURE();
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(e.ClassName(), u"ECannotShowWindow");
  }
}

TEST_F(ZtDialogs, ScriptedResponderSeesTheRequest) {
  Respond(6);
  TTestForm parent;
  EXPECT_EQ(ZtMessageDialog(u"Titul", u"Text", mdConfirm, mdbYesNoCancel, 2, {mdpHelp}, &parent, true, 77), 6);
  ASSERT_EQ(fRequests.size(), 1u);
  const auto& r = fRequests[0];
  EXPECT_EQ(r.Caption, u"Titul");
  EXPECT_EQ(r.Text, u"Text");
  EXPECT_EQ(r.Type, mdConfirm);
  EXPECT_EQ(r.Buttons, mdbYesNoCancel);
  EXPECT_EQ(r.Default, 2);
  EXPECT_EQ(r.Params, TMsgDlgParams{mdpHelp});
  EXPECT_EQ(r.ParentForm, &parent);
  EXPECT_TRUE(r.WithBeep);
  EXPECT_EQ(r.HelpContext, 77);

  EXPECT_EQ(ZtMessageDialogFmt(u"Suma", u"Spolu %d ks", {5}, mdWarning, mdbOk, 0, {}, nullptr, false, 0), 6);
  EXPECT_EQ(fRequests.back().Text, u"Spolu 5 ks");
  // A format that does not fit: the platform's error, nothing shown.
  EXPECT_THROW(ZtMessageDialogFmt(u"Suma", u"%d", {u"x"}, mdWarning, mdbOk, 0, {}, nullptr, false, 0),
               EConvertError);
  // The count stays at 2: the text is formatted before the hook is called, so a bad format never
  // reaches it.
  EXPECT_EQ(fRequests.size(), 2u);

  ZtNotifyMessage(u"Pozor", u"Hotovo", mdWarning, nullptr, true, 5);
  // The caller of a notification chooses neither buttons nor default; these are fixed to OK and 0.
  EXPECT_EQ(fRequests.back().Buttons, mdbOk);
  EXPECT_EQ(fRequests.back().Default, 0);
  EXPECT_EQ(fRequests.back().Params, TMsgDlgParams{});
  EXPECT_TRUE(fRequests.back().WithBeep);

  ZtSetApplicationTitle(u"Plavex");
  ZtNotifyPlainMessage(u"Hotovo", nullptr);
  // A plain message has no caption of its own and takes the application title.
  EXPECT_EQ(fRequests.back().Caption, u"Plavex");
  EXPECT_EQ(fRequests.back().Type, mdInformation);
  EXPECT_FALSE(fRequests.back().WithBeep);
  EXPECT_EQ(fRequests.back().HelpContext, 0);

  TTestForm form;
  EXPECT_EQ(ZtRunModalForm(&form, &parent), 6);
  ASSERT_EQ(fForms.size(), 1u);
  EXPECT_EQ(fForms[0], std::make_pair(static_cast<TObject*>(&form), static_cast<TObject*>(&parent)));
  EXPECT_THROW(ZtRunModalForm(&form, &form), EAssertionFailed);
}

TEST_F(ZtDialogs, NonInteractiveModeRefusesEvenWithADisplay) {
  Respond(1);
  TFakeInteractive& service = RegisterService();
  // Interactive: the service is asked with the window's name, then shown.
  TTestForm form;
  EXPECT_EQ(ZtMessageDialog(u"Titul", u"Text", mdError, mdbOk, 0, {}, nullptr, false, 0), 1);
  EXPECT_EQ(ZtRunModalForm(&form, nullptr), 1);
  // The service is asked once per window, and the name carries enough to recognise it: caption and
  // text for a message, caption and class for a form.
  EXPECT_EQ(service.Asked, (std::vector<String>{u"Titul: Text\r\n", S("Formulár (TTestForm)")}));

  service.SetToNonInteractive();
  // Drops what the interactive calls recorded, so that the empty lists at the end prove that the
  // service refuses before a hook is called.
  fRequests.clear();
  fForms.clear();
  try {
    ZtMessageDialog(u"Titul", u"Text", mdError, mdbOk, 0, {}, nullptr, false, 0);
    ADD_FAILURE();
  } catch (const ETestRefused& e) {  // the service's refusal, unchanged
    EXPECT_EQ(e.Message(), S("Okno Titul: Text\r\n nie je možné modálne zobraziť"));
  }
  EXPECT_THROW(ZtRunModalForm(&form, nullptr), ETestRefused);
  // The form's own text has to travel with the request: the service then throws it in place of its
  // standard sentence.
  IPtr<TFormWithOwnText> own = NewObject<TFormWithOwnText>();
  try {
    ZtRunModalForm(own.get(), nullptr);
    ADD_FAILURE();
  } catch (const ETestRefused& e) {
    EXPECT_EQ(e.Message(), S("Formulár nie je možné zobraziť bez používateľa"));
  }
  EXPECT_TRUE(fRequests.empty());
  EXPECT_TRUE(fForms.empty());
}

TEST(ZtSimulatedInput, NothingToSendTo) {
  // Unlike the dialogs, simulated input does not throw when it cannot act; a false result tells
  // the caller.
  EXPECT_FALSE(ZtSimulateKey(65, {ssCtrl, ssShift}, false));
  EXPECT_FALSE(ZtTypeText(u"abc"));
}

}  // namespace
