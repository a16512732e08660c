// The framework's bound edit, with and without an edit mask, on a real X11
// display (Xvfb of the test's own), driven with xdotool as a person would:
// a click into the edit (on its text or right of it), End, keys typed and
// a paste with Ctrl+V, then Tab; the record then holds what the person
// meant. The edit is drawn as PNG in the system look and the framework's
// style after each case. Skipped, with the reason, without Xvfb or
// xdotool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/DbTestSupport.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/uZtEdit.h"

namespace {

using namespace zt;

// A step of a person: a click at the edit's x (on its text, or right of
// it), keys (xdotool's names), text typed (xdotool type), or a paste.
struct TStep {
  int ClickX = -1;
  std::vector<std::string> Keys;
  std::string Typed;
  const char16_t* Pasted = nullptr;
};
TStep Click(int x) { return {x, {}, {}, nullptr}; }
TStep Press(std::vector<std::string> keys) { return {-1, std::move(keys), {}, nullptr}; }
TStep Type(std::string text) { return {-1, {}, std::move(text), nullptr}; }
TStep Paste(const char16_t* text) { return {-1, {}, {}, text}; }

class ZclBoundEditXcb : public vcltest::X11Test {
 protected:
  void TearDown() override {
    vcl::Application->OnException = nullptr;
    vcl::TStyleManager::Reset();
    vcltest::X11Test::TearDown();
  }
};

// Where the caret was put, by a click or End, is where the first key goes,
// also when that key starts the record's editing; a click right of a
// masked edit's places puts the caret after the last place filled, so that
// keys and pastes are taken there. An 8-bit field refuses a pasted
// character its code page lacks with a message instead of storing "?".
TEST_F(ZclBoundEditXcb, KeysAndPastesLandWhereThePersonPutTheCaret) {
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Field;
    const char16_t* Start;  // nullptr: null
    std::vector<TStep> Steps;
    const char16_t* Stored;  // nullptr: null
    size_t Errors = 0;       // messages raised by leaving the edit
  };
  constexpr int kOnText = 12, kRightOfText = 180;
  const TCase cases[] = {
      {"End, then a digit", u"000-000;1;_", u"M", u"123-45", {Click(kOnText), Press({"End"}), Type("6")}, u"123-456"},
      {"a digit after a click right of the text", u"000-000;1;_", u"M", u"123-45", {Click(kRightOfText), Type("6")},
       u"123-456"},
      {"a mask without literals, a click right of the text", u"000-000;0;_", u"M", u"12345",
       {Click(kRightOfText), Type("6")}, u"123456"},
      {"typed after a click right of the blanks", u"cccccc;0;_", u"M", nullptr, {Click(kRightOfText), Type("ab")}, u"ab"},
      {"pasted after a click right of the blanks", u"cccccc;0;_", u"M", nullptr,
       {Click(kRightOfText), Press({"ctrl+v"})}, u"XY"},
      {"an emoji pasted into an 8-bit field", u"", u"LATIN", u"abc", {Click(kRightOfText), Paste(u"x\U0001F600")}, u"abc",
       1},
  };
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    for (size_t index = 0; index < std::size(cases); ++index) {
      const TCase& c = cases[index];
      SCOPED_TRACE(c.Name);
      vcltest::TRefDataSet data;
      data.FieldDefs()->Add(u"M", vcl::ftWideString, 20);
      data.FieldDefs()->Add(u"LATIN", vcl::ftString, 10);  // 8-bit, code page 1250
      data.Open();
      data.Append();
      if (c.Start) data.FieldByName(c.Field)->SetAsString(c.Start);
      data.Post();
      data.FieldByName(c.Field)->SetEditMask(c.Mask);
      vcl::TDataSource source;
      source.SetDataSet(&data);
      std::vector<String> errors;
      struct TCatcher {
        std::vector<String>* Errors;
        void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
      } catcher{&errors};
      vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);

      auto* form = rtl::NewObject<vcl::TForm>(nullptr);
      const std::string title = "ZclBoundEdit" + std::to_string(index) + (styled ? "Styled" : "");
      form->SetCaption(rtl::Utf8ToString(title));
      form->SetBounds(100, 100, 320, 120);
      auto* edit = rtl::NewObject<TZtEdit>(form);
      edit->SetParent(form);
      edit->SetBounds(10, 10, 200, 24);
      edit->SetDataSource(&source);
      edit->SetDataField(c.Field);
      auto* other = rtl::NewObject<vcl::TEdit>(form);
      other->SetParent(form);
      other->SetBounds(10, 50, 200, 24);
      form->Show();
      ASSERT_TRUE(FocusWindow(title));
      ASSERT_TRUE(ShowsOnScreen(form->Handle()));
      other->SetFocus();
      vcl::Clipboard()->SetAsText(u"XY");

      for (const TStep& s : c.Steps) {
        if (s.ClickX >= 0) {
          ASSERT_TRUE(ClickAt(edit->ClientToScreen(vcl::TPoint(s.ClickX, 10))));
          ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return edit->Focused(); }, 10000));
        } else if (!s.Keys.empty()) {
          ASSERT_TRUE(Keys(s.Keys));
        } else if (!s.Typed.empty()) {
          ASSERT_TRUE(Xdotool({"type", "--delay", "40", s.Typed}));
        } else {
          vcl::Clipboard()->SetAsText(s.Pasted);
          ASSERT_TRUE(Keys({"ctrl+v"}));
        }
      }
      // Tab marks the end of the keys: once it is handled, so are they.
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data.State() == vcl::dsEdit; }, 10000));
      form->Update();
      vcl::Application->ProcessMessages();
      const auto png = std::filesystem::path(testing::TempDir()) /
                       ("zcl-bound-edit-" + std::to_string(index) + (styled ? "-styled" : "") + ".png");
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png.string())));
      ASSERT_TRUE(Keys({"Tab"}));
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil(
          [&] { return c.Errors ? errors.size() >= c.Errors : !edit->Focused(); }, 10000));
      EXPECT_EQ(errors.size(), c.Errors);
      if (c.Errors) {
        EXPECT_TRUE(edit->Focused()) << "the refused value keeps the focus";
        data.Cancel();
      } else if (data.State() != vcl::dsBrowse) {
        data.Post();
      }
      vcl::TField* field = data.FieldByName(c.Field);
      if (c.Stored) {
        EXPECT_EQ(field->AsString(), c.Stored) << rtl::StringToUtf8(field->AsString());
      } else {
        EXPECT_TRUE(field->IsNull()) << rtl::StringToUtf8(field->AsString());
      }
      vcl::Application->OnException = nullptr;
      rtl::FreeObject(form);
      vcl::Application->ProcessMessages();
    }
  }
}

// A masked edit whose record holds a letter where the mask has a digit
// place (a value a program or an older mask put there): the record put in
// edit by a key in another edit, a click into the masked edit and Tab
// leave it, the value kept; typed over, leaving names the refused place,
// and Esc then puts the value back and Tab leaves. Drawn as PNG in both
// looks after each road.
TEST_F(ZclBoundEditXcb, AnUntouchedMaskedValueLetsThePersonLeave) {
  for (const bool styled : {false, true}) {
    SCOPED_TRACE(styled ? "Kestrix" : "system");
    vcl::TStyleManager::Reset();
    if (styled)
      vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
    vcltest::TRefDataSet data;
    data.FieldDefs()->Add(u"M", vcl::ftWideString, 20);
    data.FieldDefs()->Add(u"N", vcl::ftWideString, 20);
    data.Open();
    data.AppendRecord({rtl::Variant(u"12a456"), rtl::Variant(u"abc")});
    data.First();
    data.FieldByName(u"M")->SetEditMask(u"000-000;0;_");
    vcl::TDataSource source;
    source.SetDataSet(&data);
    std::vector<String> errors;
    struct TCatcher {
      std::vector<String>* Errors;
      void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
    } catcher{&errors};
    vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
    auto* form = rtl::NewObject<vcl::TForm>(nullptr);
    const std::string title = std::string("ZclMaskedUntouched") + (styled ? "Styled" : "");
    form->SetCaption(rtl::Utf8ToString(title));
    form->SetBounds(100, 100, 320, 150);
    auto* masked = rtl::NewObject<TZtEdit>(form);
    masked->SetParent(form);
    masked->SetBounds(10, 10, 200, 24);
    masked->SetDataSource(&source);
    masked->SetDataField(u"M");
    auto* name = rtl::NewObject<TZtEdit>(form);
    name->SetParent(form);
    name->SetBounds(10, 50, 200, 24);
    name->SetDataSource(&source);
    name->SetDataField(u"N");
    auto* other = rtl::NewObject<vcl::TEdit>(form);
    other->SetParent(form);
    other->SetBounds(10, 90, 200, 24);
    form->Show();
    ASSERT_TRUE(FocusWindow(title));
    ASSERT_TRUE(ShowsOnScreen(form->Handle()));
    // Each click at its own place: two at one place come as a double click.
    int x = 12;
    auto into = [&](vcl::TWinControl* c) {
      x += 20;
      return ClickAt(c->ClientToScreen(vcl::TPoint(x, 10))) &&
             vcl::Application->ProcessMessagesUntil([&] { return c->Focused(); }, 10000);
    };
    auto png = [&](const std::string& road) {
      form->Update();
      vcl::Application->ProcessMessages();
      const auto file = std::filesystem::path(testing::TempDir()) /
                        ("zcl-masked-untouched-" + road + (styled ? "-styled" : "") + ".png");
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(file.string())));
    };

    // The record in edit by a key typed into the other field.
    ASSERT_TRUE(into(name));
    ASSERT_TRUE(Keys({"End", "x"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return data.State() == vcl::dsEdit; }, 10000));
    ASSERT_TRUE(into(masked));
    EXPECT_EQ(masked->EditText(), u"12a-456") << "the value as the record holds it";
    png("entered");
    ASSERT_TRUE(Keys({"Tab"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !masked->Focused(); }, 10000))
        << "the untouched value held the person in the edit";
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(data.FieldByName(u"M")->AsString(), u"12a456");

    // Typed over: leaving names the place the mask refuses; Esc puts the
    // value back and Tab leaves.
    ASSERT_TRUE(into(masked));
    ASSERT_TRUE(Keys({"Home", "9", "Tab"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !errors.empty(); }, 10000));
    EXPECT_TRUE(masked->Focused());
    ASSERT_TRUE(Keys({"Escape"}));
    ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return masked->EditText() == u"12a-456"; }, 10000))
        << rtl::StringToUtf8(masked->EditText());
    png("esc");
    ASSERT_TRUE(Keys({"Tab"}));
    EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !masked->Focused(); }, 10000))
        << "Esc did not free the person";
    EXPECT_EQ(errors.size(), 1u);
    data.Post();
    EXPECT_EQ(data.FieldByName(u"M")->AsString(), u"12a456");
    EXPECT_EQ(data.FieldByName(u"N")->AsString(), u"abcx");
    vcl::Application->OnException = nullptr;
    rtl::FreeObject(form);
    vcl::Application->ProcessMessages();
  }
}


// A record value written without the mask's literals (123456 under
// 999-999;1;_, shown 123-456): the person clicks in, puts the caret at
// the start and types 9 over the 1; the edit shows 923-456 and the record
// takes 923-456, no character cut. A value longer than the mask (1234567
// under 000-000;0;_) is shown whole, and typed over it is named on
// leaving instead of stored cut. Drawn as PNG in both looks.
TEST_F(ZclBoundEditXcb, ATypedPlaceChangesThatPlaceAlone) {
  struct TCase {
    const char* Name;
    const char16_t* Mask;
    const char16_t* Start;
    const char16_t* Shown;  // after the 9
    const char16_t* Stored;
    size_t Errors;
  };
  const TCase cases[] = {
      {"no-literals", u"999-999;1;_", u"123456", u"923-456", u"923-456", 0},
      {"longer", u"000-000;0;_", u"1234567", u"923-4567", u"1234567", 1},
  };
  for (const bool styled : {false, true}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (styled ? ", Kestrix" : ", system"));
      vcl::TStyleManager::Reset();
      if (styled)
        vcl::TStyleManager::SetStyle(vcl::TStyleManager::LoadFromFile(rtl::S(PLAVEX_STYLE_FILES) + u"/Kestrix.vsf"));
      vcltest::TRefDataSet data;
      data.FieldDefs()->Add(u"M", vcl::ftWideString, 20);
      data.Open();
      data.AppendRecord({rtl::Variant(c.Start)});
      data.First();
      data.FieldByName(u"M")->SetEditMask(c.Mask);
      vcl::TDataSource source;
      source.SetDataSet(&data);
      std::vector<String> errors;
      struct TCatcher {
        std::vector<String>* Errors;
        void Handle(rtl::TObject*, const rtl::Exception& e) { Errors->push_back(e.Message()); }
      } catcher{&errors};
      vcl::Application->OnException = rtl::MethodOf<&TCatcher::Handle>(&catcher);
      auto* form = rtl::NewObject<vcl::TForm>(nullptr);
      const std::string title = std::string("ZclMaskedPlace") + c.Name + (styled ? "Styled" : "");
      form->SetCaption(rtl::Utf8ToString(title));
      form->SetBounds(100, 100, 320, 110);
      auto* masked = rtl::NewObject<TZtEdit>(form);
      masked->SetParent(form);
      masked->SetBounds(10, 10, 200, 24);
      masked->SetDataSource(&source);
      masked->SetDataField(u"M");
      auto* other = rtl::NewObject<vcl::TEdit>(form);
      other->SetParent(form);
      other->SetBounds(10, 50, 200, 24);
      form->Show();
      ASSERT_TRUE(FocusWindow(title));
      ASSERT_TRUE(ShowsOnScreen(form->Handle()));
      ASSERT_TRUE(ClickAt(masked->ClientToScreen(vcl::TPoint(30, 10))));
      ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return masked->Focused(); }, 10000));
      ASSERT_TRUE(Keys({"Home", "9"}));
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return masked->EditText() == c.Shown; }, 10000))
          << rtl::StringToUtf8(masked->EditText());
      form->Update();
      vcl::Application->ProcessMessages();
      const auto file = std::filesystem::path(testing::TempDir()) /
                        ("zcl-masked-place-" + std::string(c.Name) + (styled ? "-styled" : "") + ".png");
      EXPECT_TRUE(vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(file.string())));
      ASSERT_TRUE(Keys({"Tab"}));
      if (c.Errors) {
        ASSERT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !errors.empty(); }, 10000));
        EXPECT_TRUE(masked->Focused());
        ASSERT_TRUE(Keys({"Escape", "Tab"}));
      }
      EXPECT_TRUE(vcl::Application->ProcessMessagesUntil([&] { return !masked->Focused(); }, 10000));
      EXPECT_EQ(errors.size(), c.Errors);
      if (data.State() != vcl::dsBrowse) data.Post();
      EXPECT_EQ(rtl::StringToUtf8(data.FieldByName(u"M")->AsString()), rtl::StringToUtf8(c.Stored));
      vcl::Application->OnException = nullptr;
      rtl::FreeObject(form);
      vcl::Application->ProcessMessages();
    }
  }
}

}  // namespace
