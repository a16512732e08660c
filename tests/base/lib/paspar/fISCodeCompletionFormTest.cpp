// The code-completion form: entities from the interpreter's registrations
// and the reserved words, prefix and substring matching chosen by the user
// setting "FilterEx", one request at a time, the row drawing with the
// filter in red and the form's growth, placement on the screen, and the
// chosen candidate reported.
#include "base/lib/paspar/fISCodeCompletionForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zcl/uZCLListBox.h"
#include "zt/zvcl/uZtListBox.h"

namespace {

using namespace zt;

// A program with registrations and nothing to run.
class TCodeComplTestScript : public script::TfsScript {
 public:
  using script::TfsScript::TfsScript;
  bool IsProcedure(const String&) const override { return false; }
  void CallProcedure(const String&, rtl::TObject*) override {}
};

script::TfsItem CodeComplItem(script::TfsItemKind kind, const char16_t* name, const char16_t* typeName = u"",
                              const char16_t* syntax = u"") {
  script::TfsItem item;
  item.Kind = kind;
  item.Name = name;
  item.TypeName = typeName;
  item.Syntax = syntax;
  return item;
}

// A company cache that keeps the user settings of one user; a hook may run
// while a setting is read.
class TCodeComplCache : public TInterfacedObject, public virtual IZtCompanyCache, public virtual IZtContext {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtCompanyCache, IZtContext)
  IPtr<IZtContext> CreateContext() override { return nullptr; }
  String GetLoginID() override { return u"login"; }
  String GetUserID() override { return u"user"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  // The hook runs before the lookup, so it can change Settings, start another request or throw
  // while the form waits for its answer. A key missing from the map adds nothing to params, so a
  // setting never stored differs from one stored as false.
  void LoadProperties(const String& key, TZtParameters* params) override {
    if (WhileReading) {
      // Assigning to a std::function destroys the callable it held, so a hook that clears
      // WhileReading would destroy its own captures while running if the member were called
      // directly.
      const std::function<void()> hook = WhileReading;  // the hook may replace itself
      hook();
    }
    if (const auto it = Settings.find(key); it != Settings.end()) {
      TZtParameter* p = params->NewFromDataType(dtBoolean, key);
      p->SetAsBoolean(it->second);
    }
  }
  void SaveProperties(const String&, TZtParameters*) override {}
  void LoadPropertiesForCompany(const String&, TZtParameters*) override {}
  void SavePropertiesForCompany(const String&, TZtParameters*) override {}
  IPtr<IZtContext> Clone(TZtContextLevel) override { return nullptr; }
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override { return IPtr<IZtCompanyCache>(this); }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  IPtr<IInterface> CreateContextualObject(const TGUID&) override { return nullptr; }

  std::map<String, bool> Settings;
  std::function<void()> WhileReading;
};

class CodeComplFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
    vcl::TStyleManager::Reset();
    Form = new TZtCodeComplForm(nullptr);
    // Cache is a plain pointer for changing settings from the test; the reference in Context keeps
    // the object alive, also after a test takes the site context away from the form.
    Cache = NewObject<TCodeComplCache>();
    Context = IPtr<IZtContext>(Cache);
    Form->SetSiteContext(Context);
  }
  void TearDown() override {
    rtl::FreeObject(Form);
    vcl::Application->ProcessMessages();
  }
  void ParseText(const char16_t* text, const char16_t* module = u"") {
    rtl::TStringList lines;
    lines.SetText(text);
    Form->ParseSS(&lines, false, module, true, false);
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> out;
    for (Integer i = 0; i < Form->ListBox()->Items()->Count(); ++i)
      out.push_back(rtl::StringToUtf8(Form->EntityAt(i)->NameEnt()));
    return out;
  }
  // Red pixels in the list's first row, as the window shows it.
  Integer RedInFirstRow() {
    // Painting happens while messages are processed, so the form is shown, its list invalidated
    // and the queue run before the pixels are read.
    Form->Show();
    Form->ListBox()->Invalidate();
    vcl::Application->ProcessMessages();
    vcl::TSize size;
    Integer stride = 0;
    const std::uint32_t* pixels = vcl::WindowPixels(Form->Handle(), size, stride);
    EXPECT_NE(pixels, nullptr);
    Integer red = 0;
    // EXPECT_NE does not end the function, so the loop tests the pointer itself and a missing
    // bitmap yields 0. Taking the smaller height keeps the scan inside a window lower than one
    // row.
    for (Integer y = 0; pixels && y < std::min<Integer>(size.cy, ZtCodeComplRowHeight + 2); ++y)
      for (Integer x = 0; x < size.cx; ++x)
      {
        // Red, or red blended with the background at a glyph's edge.
        const std::uint32_t p = pixels[size_t(y) * size_t(stride) + size_t(x)];
        // With red, green and blue from the high byte down, 0xFF0000 counts, and so does the edge
        // tone 0xFF4040, whose 64 is below 90; 0xFF8080 does not, since 128 is too much.
        if (((p >> 16) & 0xFF) > 160 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90) ++red;
      }
    return red;
  }


 public:
  // Public because the tests form a pointer to it as &CodeComplFormTest::Completed, and C++
  // refuses that for a protected member named through the base class.
  void Completed(rtl::TObject*, TQDParEntity* e, Integer index) {
    Chosen.push_back(rtl::StringToUtf8(e->ResultText()) + "@" + std::to_string(index));
  }


 protected:
  vcl::TTestFontScope Font;
  std::vector<std::string> Chosen;
  TZtCodeComplForm* Form = nullptr;
  TCodeComplCache* Cache = nullptr;
  IPtr<IZtContext> Context;
};

TEST_F(CodeComplFormTest, InterpreterRegistrationsBecomeEntitiesUpTheProgramChain) {
  using script::TfsItemKind;
  TCodeComplTestScript top;
  // Max is registered in the parent alone; ReadFromScript is given the child, so the Max row can
  // be met only by climbing the chain.
  top.AddItem(CodeComplItem(TfsItemKind::Method, u"Max", u"", u"function Max(a, b: Integer): Integer"));
  TCodeComplTestScript program(&top);
  program.AddItem(CodeComplItem(TfsItemKind::Macro, u"DEBUG"));
  program.AddItem(CodeComplItem(TfsItemKind::Type, u"Integer", u"Integer"));
  script::TfsItem styles = CodeComplItem(TfsItemKind::Enumeration, u"TFontStyle", u"TFontStyle");
  styles.ValueNames = {u"fsBold", u"fsItalic"};
  program.AddItem(styles);
  // Type name and values carry over from the enumeration, so the TFontStyles row expects
  // TFontStyle as its type and the same two value names.
  styles.Kind = TfsItemKind::EnumSet;
  styles.Name = u"TFontStyles";
  program.AddItem(styles);
  script::TfsItem style = CodeComplItem(TfsItemKind::Variable, u"CurrentStyle", u"TFontStyle");
  // The value type separates the variable rows: CurrentStyle is expected as stEnumVar, Count,
  // where the test sets none, as stVar.
  style.ValueType = script::fvtEnum;
  program.AddItem(style);
  program.AddItem(CodeComplItem(TfsItemKind::Variable, u"Count", u"Integer"));
  script::TfsItem button = CodeComplItem(TfsItemKind::Class, u"Button", u"TButton");
  // The class entity takes its name from TypeName, so Button appears as TButton, and its ancestor
  // TControl lands in the type column.
  button.AncestorName = u"TControl";
  // The result type marks the special methods: "function Create(AOwner: TComponent): Constructor"
  // is expected back as "constructor Create(AOwner: TComponent)" with an empty type, and Free
  // likewise as a destructor.
  button.Members = {
      CodeComplItem(TfsItemKind::Property, u"Caption", u"String"),
      CodeComplItem(TfsItemKind::Event, u"OnClick", u"TNotifyEvent"),
      CodeComplItem(TfsItemKind::Method, u"Create", u"", u"function Create(AOwner: TComponent): Constructor"),
      CodeComplItem(TfsItemKind::Method, u"Free", u"", u"function Free: Destructor"),
      CodeComplItem(TfsItemKind::Method, u"Click", u"", u"procedure Click"),
      CodeComplItem(TfsItemKind::Method, u"Perform", u"", u"method Perform(Msg: Integer)"),
  };
  program.AddItem(button);
  Form->ReadFromScript(&program);

  struct Row {
    const char* name;
    TQDStatementType kind;
    const char* owner;
    const char* typeEnt;
    const char* param;
    const char* enumPar;
  } rows[] = {
      {"Integer", stType, "ROOT", "Integer", "", ""},
      {"TFontStyle", stEnum, "ROOT", "TFontStyle", "", "fsBold, fsItalic"},
      {"TFontStyles", stEnumSet, "ROOT", "TFontStyle", "", "fsBold, fsItalic"},
      {"CurrentStyle", stEnumVar, "ROOT", "TFontStyle", "", ""},
      {"Count", stVar, "ROOT", "Integer", "", ""},
      {"TButton", stClass, "ROOT", "TControl", "", ""},
      {"Caption", stProperty, "TButton", "String", "", ""},
      {"OnClick", stEvent, "TButton", "TNotifyEvent", "", ""},
      {"Create", stConstructor, "TButton", "", "constructor Create(AOwner: TComponent)", ""},
      {"Free", stDestructor, "TButton", "", "destructor Free", ""},
      {"Click", stProcedure, "TButton", "", "procedure Click", ""},
      {"Perform", stMethod, "TButton", "", "method Perform(Msg: Integer)", ""},
      {"Max", stFunction, "ROOT", "Integer", "function Max(a, b: Integer): Integer", ""},
  };
  std::vector<const TQDParEntity*> all;
  std::function<void(const TQDParEntity*)> walk = [&](const TQDParEntity* e) {
    for (const TQDParEntity* c : e->KindPars()) {
      all.push_back(c);
      walk(c);
    }
  };
  walk(Form->Parser()->RootEntity());
  // The loop below looks only for expected names, so this count, 13 for the table, is what catches
  // a surplus entity.
  ASSERT_EQ(all.size(), std::size(rows));  // the macro made nothing
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const TQDParEntity* e) { return rtl::StringToUtf8(e->NameEnt()) == r.name; });
    ASSERT_NE(it, all.end());
    const TQDParEntity* e = *it;
    EXPECT_EQ(e->StatementKind(), r.kind);
    EXPECT_EQ(rtl::StringToUtf8(e->Parent()->NameEnt()), r.owner);
    EXPECT_EQ(rtl::StringToUtf8(e->TypeEnt()), r.typeEnt);
    EXPECT_EQ(rtl::StringToUtf8(e->Param()), r.param);
    EXPECT_EQ(rtl::StringToUtf8(e->EnumPar()), r.enumPar);
    EXPECT_EQ(rtl::StringToUtf8(e->ModuleName()), "-sys-");
  }
}

TEST_F(CodeComplFormTest, ReservedWordsAreAddedAsOftenAsAsked) {
  Form->AddReserved();
  Form->AddReserved();
  const TQDParEntities& words = Form->Parser()->RootEntity()->KindPars();
  // Nothing is merged on the second call: each adds 41 words, so indexes 0 to 40 are the first
  // run, ending in Result, and index 41 starts over.
  ASSERT_EQ(words.Count(), 82);
  EXPECT_EQ(rtl::StringToUtf8(words[0]->NameEnt()), "and");
  EXPECT_EQ(rtl::StringToUtf8(words[40]->NameEnt()), "Result");
  EXPECT_EQ(rtl::StringToUtf8(words[41]->NameEnt()), "and");
  EXPECT_EQ(words[5]->StatementKind(), stReserved);
  EXPECT_EQ(rtl::StringToUtf8(words[5]->ModuleName()), "-reserved-");
}

TEST_F(CodeComplFormTest, FilterExChoosesSubstringMatchingAndTheFilterShowsInRed) {
  // The filter nt, compared without regard to case, begins Ntx but lies inside Print, so prefix
  // matching gives one row and substring matching two.
  ParseText(u"procedure Print;\r\nbegin\r\nend;\r\nprocedure Ntx;\r\nbegin\r\nend;\r\n", u"Utils");
  // Without the setting only names that begin with the filter.
  EXPECT_FALSE(Form->CorrrectCompletion(u"nt", u"", u"Utils", 7));
  EXPECT_TRUE(Form->FindFromBegin());
  EXPECT_EQ(Listed(), std::vector<std::string>{"Ntx"});
  Cache->Settings[u"FilterEx"] = true;
  Form->CorrrectCompletion(u"nt", u"", u"Utils", 7);
  EXPECT_FALSE(Form->FindFromBegin());
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Print", "Ntx"}));
  EXPECT_EQ(Form->ListBox()->ItemIndex(), 0);
  EXPECT_GT(RedInFirstRow(), 0);
  // No filter, no red.
  Form->CorrrectCompletion(u"", u"", u"Utils", 7);
  EXPECT_EQ(RedInFirstRow(), 0);
  // Without a site context prefix matching is used.
  Form->SetSiteContext(nullptr);
  Form->CorrrectCompletion(u"nt", u"", u"Utils", 7);
  // FilterEx is still true in the cache, so a single row shows that the setting is out of reach
  // without the context.
  EXPECT_EQ(Listed(), std::vector<std::string>{"Ntx"});
}

TEST_F(CodeComplFormTest, ARequestDuringAnotherAnswersFalseAndLeavesTheList) {
  ParseText(u"var Alpha, Beta: Integer;\r\n");
  Form->CorrrectCompletion(u"", u"", u"-loc-", 1);
  const std::vector<std::string> before = Listed();
  ASSERT_EQ(before.size(), 2u);
  bool inner = true;
  Cache->WhileReading = [&] {
    // Cleared first, so that a setting read by the inner request could not run the hook again. The
    // lambda refers to locals of this test and must not stay behind.
    Cache->WhileReading = nullptr;
    inner = Form->CorrrectCompletion(u"Al", u"", u"-loc-", 1);
    EXPECT_EQ(Listed(), before);
  };
  Form->CorrrectCompletion(u"Be", u"", u"-loc-", 1);
  EXPECT_FALSE(inner);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Beta"});
  // A failing request leaves the flag clear for the next one.
  Cache->WhileReading = [] { throw rtl::Exception(u"cache gone"); };
  EXPECT_THROW(Form->CorrrectCompletion(u"Al", u"", u"-loc-", 1), rtl::Exception);
  Cache->WhileReading = nullptr;
  // A flag left set would give false, as for the inner request above; the filter equals a full
  // name, for which true is expected.
  EXPECT_TRUE(Form->CorrrectCompletion(u"Alpha", u"", u"-loc-", 1));
}

TEST_F(CodeComplFormTest, ALongRowWidensTheFormUpToAThousandPixels) {
  // At 2.5 pixels a letter, 400 of them already fill 1000 pixels, so the name is long enough to
  // run into the limit.
  ParseText((u"var " + String(400, u'W') + u": Integer;\r\nvar Short: Integer;\r\n").c_str());
  Form->CorrrectCompletion(u"", u"", u"-loc-", 2);
  // A small starting width makes sure that the growth comes from drawing the row, which is why the
  // form is shown and its messages run before the check.
  Form->SetRequiredWidth(100);
  Form->Show();
  Form->ListBox()->Invalidate();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(Form->RequiredWidth(), 1000);
  EXPECT_EQ(Form->Width(), 1000);
}

TEST_F(CodeComplFormTest, PlacedBelowTheCaretAndKeptOnTheScreen) {
  auto* host = new vcl::TForm(nullptr);
  host->SetBounds(0, 0, vcl::Screen->Width(), vcl::Screen->Height());
  auto* editor = new vcl::TPanel(host);
  editor->SetParent(host);
  editor->SetBounds(10, 20, 200, 100);
  host->Show();
  // The editor stands at 10, 20 in the host, so 38 puts the origin 18 pixels below its top. A
  // caret at 5, 5 therefore expects the form at 15, 43 in host coordinates.
  const vcl::TPoint origin = host->ClientToScreen(vcl::TPoint(10, 38));
  struct Case {
    vcl::TPoint caret;
    bool left, up;
  } cases[] = {
      {{5, 5}, false, false},
      {{vcl::Screen->Width() - origin.X - 100, 5}, true, false},   // near the right edge: 320 to the left
      {{5, vcl::Screen->Height() - origin.Y - 100}, false, true},  // near the bottom: 256 up
  };
  for (const Case& c : cases) {
    Form->SetPosition(editor, c.caret);
    // In the second case the unshifted left edge would be 100 pixels from the right side, so the
    // form moves to 420 from it; in the third the top goes from 100 to 356 above the bottom.
    EXPECT_EQ(Form->Left(), origin.X + c.caret.X - (c.left ? 320 : 0));
    EXPECT_EQ(Form->Top(), origin.Y + c.caret.Y - (c.up ? 256 : 0));
  }
  rtl::FreeObject(host);
}

TEST_F(CodeComplFormTest, EnterReportsTheSelectedCandidateAndHides) {
  ParseText(u"var Alpha, Beta: Integer;\r\n");
  Form->CorrrectCompletion(u"", u"", u"-loc-", 1);
  Form->OnCompletion = rtl::MethodOf<&CodeComplFormTest::Completed>(this);
  Form->Show();
  EXPECT_TRUE(Form->Visible());
  // Row 1 is Beta, so the report cannot be confused with row 0, the one a new list selects.
  Form->ListBox()->SetItemIndex(1);
  Word key = vcl::VK_RETURN;
  Form->ListBox()->OnKeyDown(Form->ListBox(), key, {});
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Chosen, std::vector<std::string>{"Beta@1"});
  // A parameter text and its entries.
  TQDParEntity* alpha = Form->FindEntityByName(nullptr, u"Alpha");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(rtl::StringToUtf8(Form->LocParamForNameEnt(alpha)), rtl::StringToUtf8(alpha->Arguments()));
  EXPECT_TRUE(Form->LocParamForNameEnt(nullptr).empty());
  // Alpha exists but is a variable, so a search for procedures and functions finds nothing.
  EXPECT_TRUE(Form->FindProcOrFunc(nullptr, u"Alpha").empty());
}

}  // namespace
