// The persistence area: its method decoder, the class and method captions
// by the persistence definition, the parameter layout and the detail text.
#include "base/lib/profilerw/rProfilerPSAWrapper.h"

#include <gtest/gtest.h>

#include "ProfilerAreasTestSupport.h"
#include "base/lib/profilerw/rProfilerSRVWrapper.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "base/lib/paspar/uZtSynSQLSyn.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZtCheckBox.h"

namespace {

using namespace zt;
using PersistArea = profareastest::AreasFixture;

const TGUID kPsaClass = TGUID::Parse("{5D1C0E3B-8A2F-4C6D-9E71-2B3A4C5D6E7F}");

const String kRule = u"\r\n" + String(80, u'-') + u"\r\n";

TEST(PersistDecoder, SplitsNameKindCodeAndParameters) {
  const struct {
    const char16_t* Text;
    bool Decodes;
    const char16_t* Name;
    bool Object;
    Integer Code;
    const char16_t* Params;
  } cases[] = {
      {u"Load?O12", true, u"Load", true, 12, u""},
      {u"a?b?C7x=1", true, u"a?b", false, 7, u"x=1"},
      {u"Load", false, u"", false, -1, u""},
      {u"Save?C3a=1\nb=2", true, u"Save", false, 3, u"a=1\nb=2"},
      {u"Big?O99999999999", true, u"Big", true, -1, u""},
      {u"?O5", true, u"", true, 5, u""},
  };
  IPtr<psawrapper::IZtMethodDecoder> decoder = NewObject<psawrapper::TZtMethodDecoder>();
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Text));
    ASSERT_EQ(decoder->Decode(c.Text), c.Decodes);
    if (!c.Decodes) continue;
    EXPECT_EQ(decoder->GetMethodName(), c.Name);
    EXPECT_EQ(decoder->GetIsObjectAction(), c.Object);
    EXPECT_EQ(decoder->GetActionCode(), c.Code);
    EXPECT_EQ(decoder->GetParams(), c.Params);
  }
}

// The persistence and server decoders take every short text of the
// characters that matter (marks, both kind letters, digits of two scripts,
// other characters, a line break) apart as their patterns do in the
// expression engine, and a call of ten million characters decodes: the
// engine went back from the end one character at a time and gave up there,
// so such a call was listed as recorded and its detail stayed empty.
TEST(PersistDecoder, DecodesAsThePatternAtAnySize) {
  IPtr<psawrapper::IZtMethodDecoder> psa = NewObject<psawrapper::TZtMethodDecoder>();
  IPtr<srvwrapper::IZtMethodDecoder> srv = NewObject<srvwrapper::TZtMethodDecoder>();
  TZtRegEx psaRegex, srvRegex;
  psaRegex.SetRegEx(psawrapper::TZtMethodDecoder::Pattern);
  srvRegex.SetRegEx(srvwrapper::TZtMethodDecoder::Pattern);
  profareastest::ForEachText(u"?OC1a\n\u0663", 6, [&](const String& text) {
    const std::vector<String> groups = profareastest::MatchGroups(psaRegex, text);
    const bool decoded = psa->Decode(text);
    EXPECT_EQ(decoded, !groups.empty()) << rtl::StringToUtf8(text);
    if (decoded && !groups.empty()) {
      EXPECT_EQ(psa->GetMethodName(), groups[1]) << rtl::StringToUtf8(text);
      EXPECT_EQ(psa->GetIsObjectAction(), groups[2] == u"O") << rtl::StringToUtf8(text);
      EXPECT_EQ(psa->GetActionCode(), ZtDecoderCode(groups[3])) << rtl::StringToUtf8(text);
      EXPECT_EQ(psa->GetParams(), groups[4]) << rtl::StringToUtf8(text);
    }
    const std::vector<String> srvGroups = profareastest::MatchGroups(srvRegex, text);
    const bool srvDecoded = srv->Decode(text);
    EXPECT_EQ(srvDecoded, !srvGroups.empty()) << rtl::StringToUtf8(text);
    if (srvDecoded && !srvGroups.empty()) {
      EXPECT_EQ(rtl::StringToUtf8(srv->GetMethodName()), rtl::StringToUtf8(srvGroups[1].empty() && srvGroups.size() > 5 ? srvGroups[5] : srvGroups[1])) << rtl::StringToUtf8(text);
      EXPECT_EQ(srv->GetIsObjectAction(), srvGroups[2] == u"O") << rtl::StringToUtf8(text);
      EXPECT_EQ(srv->GetActionCode(), ZtDecoderCode(srvGroups[3])) << rtl::StringToUtf8(text);
    }
    return !::testing::Test::HasFailure();
  });
  const String xs(10000000, u'x');
  const char16_t rs = char16_t(30);
  ASSERT_TRUE(psa->Decode(u"Load?O1P=" + xs));
  EXPECT_EQ(psa->GetMethodName(), u"Load");
  EXPECT_EQ(psa->GetActionCode(), 1);
  EXPECT_EQ(psa->GetParams(), u"P=" + xs);
  ASSERT_TRUE(psa->Decode(String(u"Load?O1P=abc") + rs + u"Q=" + xs));
  EXPECT_EQ(psa->GetParams().size(), 10000008u);
  ASSERT_TRUE(psa->Decode(xs + u"?C7"));
  EXPECT_EQ(psa->GetMethodName(), xs);
  EXPECT_FALSE(psa->GetIsObjectAction());
  ASSERT_TRUE(srv->Decode(u"Execute?O1" + xs));
  EXPECT_EQ(srv->GetMethodName(), u"Execute");
  EXPECT_EQ(srv->GetActionCode(), 1);
}

TEST(PersistParams, EachPieceIsNameThenValueBetweenRules) {
  const char16_t rs = char16_t(30);
  const struct {
    String Params;
    String Expected;
  } cases[] = {
      {String(u"a=1") + rs + u"b=2", u"a:\r\n1" + kRule + u"b:\r\n2"},
      {u"a=b=c", u"a:\r\nb=c"},
      {u"novalue", u":\r\n"},
      {u"", u":\r\n"},
      // A separator at the end leaves a last, empty piece.
      {String(u"a=1") + rs, u"a:\r\n1" + kRule + u":\r\n"},
      // A quoted piece: doubled quotes stand for one, separators inside stay.
      {String(u"\"q=\"\"x") + rs + u"y\"\"\"" + rs + u"b=2",
       String(u"q:\r\n\"x") + rs + u"y\"" + kRule + u"b:\r\n2"},
      // Line breaks do not split.
      {u"a=1\r\nb=2", u"a:\r\n1\r\nb=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Params));
    EXPECT_EQ(TZtProfilerPSAAreaForm::FormatParams(c.Params), c.Expected);
  }
}

// A call of very many parameters shows the first MaxShownParams of them and
// a last line counting the others, instead of three lines and a rule for
// each: a million separators (1 MB of profile) took 590 MB open.
TEST(PersistParams, AtMostTheFirstParametersAreShownAndTheOthersCounted) {
  const char16_t rs = char16_t(30);
  const size_t max = TZtProfilerPSAAreaForm::MaxShownParams;
  String params;
  for (size_t i = 0; i < max + 2; ++i) {
    if (i > 0) params += rs;
    // The last shown piece is quoted and holds a separator.
    params += i + 1 == max ? String(u"\"q=a") + rs + u"b\"" : u"p=" + rtl::IntToStr(Int64(i));
  }
  const String text = TZtProfilerPSAAreaForm::FormatParams(params);
  const String last = kRule + u"Ďalšie parametre (2) sa nezobrazujú.";
  ASSERT_GT(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  const String shownLast = kRule + String(u"q:\r\na") + rs + u"b" + last;
  EXPECT_EQ(text.substr(text.size() - shownLast.size()), shownLast);
  EXPECT_EQ(text.substr(0, 8), u"p:\r\n0" + kRule.substr(0, 3));
  // Exactly the most that are shown: no count.
  String exact;
  for (size_t i = 0; i < max; ++i) exact += (i > 0 ? String(1, rs) : String()) + u"p=1";
  EXPECT_EQ(TZtProfilerPSAAreaForm::FormatParams(exact).find(u"Ďalšie"), String::npos);
  // A million separators make a text of the shown pieces only.
  const String many = TZtProfilerPSAAreaForm::FormatParams(String(1000000, rs));
  EXPECT_LT(many.size(), (max + 1) * 100);
  EXPECT_NE(many.find(u"(990001)"), String::npos);
}

TEST_F(PersistArea, CaptionsFollowThePersistenceDefinition) {
  const String cls = ZRLGuid::Pack(kPsaClass);
  // Without a definition: the decoded name, or the text as recorded.
  EXPECT_EQ(Display(u"PA", cls, u"Load?O12"), u"PA." + cls + u".Load");
  EXPECT_EQ(Display(u"PA", cls, u"Plain"), u"PA." + cls + u".Plain");
  StorePersist(kPsaClass, [](TZtPersistSQLClassDescriptor& d) {
    d.Name = u"Firms";
    d.SetCmdObjectAction(12, u"UPDATE FIRMS SET X = 1");
    d.SetCmdObjectActionName(12, u"Mark");
    d.SetCmdClassAction(4, u"DELETE FROM FIRMS");
  });
  const struct {
    const char16_t* Method;
    const char16_t* Caption;
  } cases[] = {
      {u"Load?O12", u"Mark(Load)"},
      // The same code as a class action has no name.
      {u"Load?C12", u"Load"},
      {u"Purge?C4", u"Purge"},
      // No name decoded and no action name: the recorded text.
      {u"?C4", u"?C4"},
      {u"?O12", u"Mark()"},
      {u"Plain", u"Plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    EXPECT_EQ(Display(u"PA", cls, c.Method), String(u"PA.Firms.") + c.Caption);
  }
  EXPECT_EQ(Display(u"PA", u"NotAGuid", u"x"), u"PA.NotAGuid.x");
}

TEST_F(PersistArea, DetailIsTheActionSqlAndTheParameters) {
  const String cls = ZRLGuid::Pack(kPsaClass);
  StorePersist(kPsaClass, [](TZtPersistSQLClassDescriptor& d) {
    d.Name = u"Firms";
    d.SetCmdObjectAction(1, u"UPDATE FIRMS SET X = :X");
    d.SetCmdClassAction(2, u"  {sql} ");
  });
  IPtr<IZtProfilerAreaFrame> area = IntfCast<IZtProfilerAreaFrame>(Area(u"PA"));
  std::unique_ptr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
  auto* form = dynamic_cast<TZtProfilerPSAAreaForm*>(area->CreateFrameForm(owner.get()));
  ASSERT_TRUE(form);
  const char16_t rs = char16_t(30);
  const struct {
    String Method;
    String Text;
  } cases[] = {
      {u"Save?O1", u"UPDATE FIRMS SET X = :X"},
      {u"Save?O1X=5", u"UPDATE FIRMS SET X = :X\r\nX:\r\n5"},
      // An action whose SQL is just {SQL} shows only the parameters.
      {String(u"Run?C2a=1") + rs + u"b=2", u"a:\r\n1" + kRule + u"b:\r\n2"},
      {u"Run?C2", u"  {sql} "},
      {u"NoDecode", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    form->UpdateData(Stats(u"PA", cls, c.Method).get());
    EXPECT_EQ(form->DetailText(), c.Text);
    EXPECT_EQ(form->synText->Text(), c.Text);
  }
  // A class without definition: only the parameters.
  form->UpdateData(Stats(u"PA", u"X", u"Run?C2p=q").get());
  EXPECT_EQ(form->DetailText(), u"p:\r\nq");
  // An action code without an action: the descriptor's error, the text stays.
  EXPECT_ANY_THROW(form->UpdateData(Stats(u"PA", cls, u"Save?O77").get()));
  EXPECT_EQ(form->DetailText(), u"p:\r\nq");
  EXPECT_EQ(form->synText->Text(), u"p:\r\nq");
  // The detail is in the code editor (SQL colours, line numbers), which the
  // detail label leads to; the check box switches word wrap, and the
  // scroll bars with it: the vertical one alone while the lines wrap.
  EXPECT_FALSE(form->lblDescription->Visible());
  EXPECT_EQ(form->GetFocusControl(), form->synText);
  EXPECT_EQ(form->synText->Highlighter(), form->synSQL);
  EXPECT_TRUE(form->synText->Gutter()->ShowLineNumbers());
  EXPECT_FALSE(form->synText->WordWrap());
  EXPECT_EQ(form->synText->ScrollBars(), vcl::TScrollStyle::ssBoth);
  form->cbxWordWrap->SetChecked(true);
  EXPECT_TRUE(form->synText->WordWrap());
  EXPECT_EQ(form->synText->ScrollBars(), vcl::TScrollStyle::ssVertical);
  form->cbxWordWrap->SetChecked(false);
  EXPECT_FALSE(form->synText->WordWrap());
  EXPECT_EQ(form->synText->ScrollBars(), vcl::TScrollStyle::ssBoth);
}

}  // namespace
