// The host's rolls: look-ups and searches over a table, suggestions, the
// provider, hostile texts that must stay values, and the indexes that the
// searches seek through.
#include "host/HostRoll.h"

#include <gtest/gtest.h>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/Core/uParams.h"
#include "host/HostDatabase.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlStringList.h"

namespace zt::host {
namespace {

using testing::FirmsRollClass;

// Each test gets a fresh host with the FIRMS table and its roll loaded, so a test may delete rows
// without touching the others.
class HostRollTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::LoadFirmsRoll(f.Host()); }
  IPtr<IZtRoll> Roll() {
    return IntfCast<IZtRollProvider>(f.Host().UserContext())->GetRoll(FirmsRollClass, 0);
  }
  // Used after texts that contain SQL: a count of 6 shows that the table still exists and has lost
  // no rows.
  Integer FirmCount() {
    const auto connection = f.Host().Database().OwnConnection();
    auto stmt = connection->Prepare(u"SELECT COUNT(*) FROM FIRMS");
    stmt->Step();
    return Integer(stmt->ColumnInt64(0));
  }
  // Builds the list that a search reads its question from and writes its answer to. `_TextField`
  // is added only when given, so the other cases run with the parameter absent, not empty.
  static std::unique_ptr<TZtParameters> Params(StringView id, StringView text, StringView textField = u"") {
    auto p = std::make_unique<TZtParameters>();
    p->GetOrCreateParam(dtString, u"_ID")->SetAsString(id);
    p->GetOrCreateParam(dtString, u"_Text")->SetAsString(text);
    if (!textField.empty()) p->GetOrCreateParam(dtString, u"_TextField")->SetAsString(textField);
    return p;
  }
  struct TSuggestion {
    String ID, Caption, Secondary, Header;
  };
  // Walks the items in order and copies them out, so tests can compare them after the roll's list
  // is gone. A null item ends the walk early.
  static std::vector<TSuggestion> Suggestions(IZtRoll* roll, StringView text, bool onlyFirst = false) {
    std::vector<TSuggestion> out;
    IPtr<IZtWhispererItems> items = roll->GetWhispererItems(String(text), onlyFirst, nullptr);
    for (items->First(); !items->Eof(); items->Next()) {
      IPtr<IZtWhispererItem> item = items->GetItem();
      if (!item) break;
      out.push_back({item->GetID(), item->GetCaption(), item->GetSecondaryRow(), item->GetHaderCaption()});
    }
    return out;
  }
  // Recording is switched on so that a test can read the host's calls back through Calls(). The
  // initializer may use a function declared below it, because the class is complete at that point.
  testing::THostFixtureBase f{RecordingOptions()};
  static THostOptions RecordingOptions() {
    THostOptions options;
    options.Record = true;
    return options;
  }
};

TEST_F(HostRollTest, TheProviderHandsOutOneRollPerClassAndMaskAndRefusesAnUnknownClass) {
  IPtr<IZtRollProvider> provider = IntfCast<IZtRollProvider>(f.Host().UserContext());
  IPtr<IZtRoll> roll = provider->GetRoll(FirmsRollClass, 0);
  // The same class and mask must give the same object, while mask 7 gives another one that reports
  // its own mask.
  EXPECT_EQ(provider->GetRoll(FirmsRollClass, 0), roll);
  EXPECT_NE(provider->GetRoll(FirmsRollClass, 7), roll);
  EXPECT_EQ(provider->GetRoll(FirmsRollClass, 7)->GetMask(), 7);
  EXPECT_EQ(roll->GetNullID(), u"0000000000");
  EXPECT_EQ(roll->GetDescription(), u"Firmy");
  EXPECT_EQ(roll->GetWhispererMinWidth(), 320);
  rtl::TStringList names, values;
  roll->EditableFields(&names, &values);
  EXPECT_EQ(names.Count(), 2);
  EXPECT_THROW(provider->GetRoll(TGUID::Parse("{00000000-0000-0000-0000-0000000000AA}"), 0), EHost);
}

TEST_F(HostRollTest, ADefinitionNamingWhatTheTableLacksIsRefused) {
  // Three bad definitions: a table that does not exist, a search field that is SQL text and no
  // column, and a field list with no name in it. Loading the rows raises nothing; the refusal
  // comes when the roll is asked for.
  THostFixture::LoadText(f.Host(),
                         u"[rows HOST_ROLLS]\nCLASS_ID|TABLE_NAME|ID_FIELD|SEARCH_FIELDS\n"
                         u"{00000000-0000-0000-0000-0000000000B1}|NOTHERE|ID|CODE\n"
                         u"{00000000-0000-0000-0000-0000000000B2}|FIRMS|ID|CODE;\"; DROP TABLE FIRMS; --\n"
                         u"{00000000-0000-0000-0000-0000000000B3}|FIRMS|ID|;\n");
  IPtr<IZtRollProvider> provider = IntfCast<IZtRollProvider>(f.Host().UserContext());
  for (const char* id : {"{00000000-0000-0000-0000-0000000000B1}", "{00000000-0000-0000-0000-0000000000B2}",
                         "{00000000-0000-0000-0000-0000000000B3}"}) {
    EXPECT_THROW(provider->GetRoll(TGUID::Parse(id), 0), EHost) << id;
  }
  EXPECT_EQ(FirmCount(), 6);
}

TEST_F(HostRollTest, SearchesAnswerTheRecordsIdAndTheAskedField) {
  IPtr<IZtRoll> roll = Roll();
  // `text` and `foundText` are what `_Text` holds before and after. A search that finds nothing
  // leaves the question as it was, so "bet" stays "bet", and an unknown ID keeps its ID with an
  // empty text. Letter case does not matter, in the text or in the field's name. A part is matched
  // from the beginning, and the first match in order wins: "b" gives BETA, "br" gives BRAVO.
  struct TCase {
    TZtValidate kind;
    const char16_t* id;
    const char16_t* text;
    const char16_t* textField;
    bool found;
    const char16_t* foundID;
    const char16_t* foundText;
  } cases[] = {
      {vkLookUp, u"0000000201", u"", u"", true, u"0000000201", u"BETA"},
      {vkLookUp, u"0000000201", u"", u"name", true, u"0000000201", u"Beta a.s."},
      {vkLookUp, u"0000000999", u"", u"", false, u"0000000999", u""},
      {vkLookUp, u"0000000000", u"", u"", false, u"0000000000", u""},
      {vkFindExact, u"", u"beta", u"", true, u"0000000201", u"BETA"},
      {vkFindExact, u"", u"bet", u"", false, u"", u"bet"},
      {vkFindExact, u"", u"alfa s.r.o.", u"NAME", true, u"0000000101", u"Alfa s.r.o."},
      {vkFindPart, u"", u"b", u"", true, u"0000000201", u"BETA"},
      {vkFindPart, u"", u"br", u"", true, u"0000000301", u"BRAVO"},
      {vkFindPart, u"", u"alž", u"Name", true, u"0000000601", u"Alžbeta Gama"},
      {vkFindPart, u"", u"x", u"", false, u"", u"x"},
      {vkFindPart, u"", u"", u"", false, u"", u""},
      {vkCorrectSelected, u"0000000101", u"", u"", true, u"0000000101", u"ALFA"},
  };
  for (const TCase& c : cases) {
    auto p = Params(c.id, c.text, c.textField);
    EXPECT_EQ(roll->DeprecatedValidate(c.kind, p.get(), pmNone), c.found) << StringToUtf8(c.text) << StringToUtf8(c.id);
    EXPECT_EQ(p->ParamAsString(u"_ID", u"?"), c.foundID) << StringToUtf8(c.text);
    EXPECT_EQ(p->ParamAsString(u"_Text", u"?"), c.foundText) << StringToUtf8(c.text);
  }
  // A field the table lacks is an error and raises, unlike a record that is not found, which
  // returns false.
  auto unknown = Params(u"0000000101", u"", u"PHONE");
  EXPECT_THROW(roll->LookUp(unknown.get()), EHost);
  auto list = Params(u"", u"");
  EXPECT_THROW(roll->DeprecatedValidate(vkList, list.get(), pmNone), EHost);
}

TEST_F(HostRollTest, PrefillingTakesTheOnlyRecordAndNothingOutOfMany) {
  IPtr<IZtRoll> roll = Roll();
  auto p = Params(u"", u"");
  // Six records match, so there is no single one to take.
  EXPECT_FALSE(roll->DeprecatedValidate(vkPrefill, p.get(), pmOnlyIfOne));
  // The rows are deleted straight in the database. The roll, created earlier, must see that one
  // record is left.
  f.Host().Database().OwnConnection()->Exec(u"DELETE FROM FIRMS WHERE ID <> '0000000301'");
  // A lone record is not enough by itself: it is filled in only when the caller asks with
  // pmOnlyIfOne.
  EXPECT_FALSE(roll->DeprecatedValidate(vkPrefill, p.get(), pmNone));
  EXPECT_TRUE(roll->DeprecatedValidate(vkPrefill, p.get(), pmOnlyIfOne));
  EXPECT_EQ(p->ParamAsString(u"_ID", u""), u"0000000301");
  EXPECT_EQ(p->ParamAsString(u"_Text", u""), u"BRAVO");
}

TEST_F(HostRollTest, SuggestionsGroupCodesThenNamesEachRecordOnce) {
  IPtr<IZtRoll> roll = Roll();
  // The blanks around the text are trimmed before searching; a text of blanks alone, further down,
  // suggests nothing.
  auto b = Suggestions(roll.get(), u" b ");
  ASSERT_EQ(b.size(), 2u);  // BETA and BRAVO by code; their names are the same records
  EXPECT_EQ(b[0].Caption, u"BETA");
  EXPECT_EQ(b[0].Secondary, u"Beta a.s.");
  EXPECT_EQ(b[0].Header, u"Kód");
  EXPECT_EQ(b[1].ID, u"0000000301");
  // The header stands only on the first item of a group. BRAVO follows BETA in the code group, so
  // its header is empty.
  EXPECT_EQ(b[1].Header, u"");
  auto al = Suggestions(roll.get(), u"al");
  ASSERT_EQ(al.size(), 2u);  // ALFA by code, then Alžbeta Gama by name (Alfa s.r.o. is ALFA)
  EXPECT_EQ(al[0].Caption, u"ALFA");
  EXPECT_EQ(al[1].Caption, u"GAMA");
  EXPECT_EQ(al[1].Secondary, u"Alžbeta Gama");
  EXPECT_EQ(al[1].Header, u"Názov");
  EXPECT_EQ(Suggestions(roll.get(), u"al", true).size(), 1u);
  EXPECT_TRUE(Suggestions(roll.get(), u"   ").empty());
  // Captions follow the configured text field.
  roll->ConfigWhisperer(u"Name", nullptr);
  // "gam" still matches by the code GAMA. With Name as the text field the two columns change
  // places: the name becomes the caption and the code the second row.
  auto named = Suggestions(roll.get(), u"gam");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].Caption, u"Alžbeta Gama");
  EXPECT_EQ(named[0].Secondary, u"GAMA");
  EXPECT_THROW(roll->ConfigWhisperer(u"PHONE", nullptr), EHost);
}

TEST_F(HostRollTest, TypedTextsStayValuesAndNeverReachTheSQLText) {
  IPtr<IZtRoll> roll = Roll();
  // Five hundred apostrophes, a length and content that would break a statement if the text were
  // pasted into it.
  const String longText(500, u'\'');
  // "100%" is found as a literal text and "10" as its beginning. "%", "_" and "B_TA" must find
  // nothing, although as LIKE patterns they would match, the last one BETA.
  struct TCase {
    String text;
    const char16_t* exactID;  // empty: not found
    const char16_t* partID;
  } cases[] = {
      {u"O'N", u"0000000401", u"0000000401"},
      {u"o'", u"", u"0000000401"},
      {u"100%", u"0000000501", u"0000000501"},
      {u"10", u"", u"0000000501"},
      {u"%", u"", u""},
      {u"_", u"", u""},
      {u"B_TA", u"", u""},
      {u"'; DROP TABLE FIRMS; --", u"", u""},
      {u"\" OR 1=1 --", u"", u""},
      {u"/* x */", u"", u""},
      {u"ALFA' OR '1'='1", u"", u""},
      {u";", u"", u""},
      {longText, u"", u""},
      {String(500, u'A'), u"", u""},
  };
  for (const TCase& c : cases) {
    auto exact = Params(u"", c.text);
    // `*c.exactID` is the first character, which is 0 for an empty string, so an empty ID in the
    // table means that false is expected.
    EXPECT_EQ(roll->FindExact(exact.get()), *c.exactID != 0) << StringToUtf8(c.text);
    if (*c.exactID) {
      EXPECT_EQ(exact->ParamAsString(u"_ID", u""), c.exactID);
    }
    auto part = Params(u"", c.text);
    EXPECT_EQ(roll->FindPart(part.get()), *c.partID != 0) << StringToUtf8(c.text);
    if (*c.partID) {
      EXPECT_EQ(part->ParamAsString(u"_ID", u""), c.partID);
    }
    auto suggestions = Suggestions(roll.get(), c.text);
    // Suggestions must agree with the part search: a text has some exactly when FindPart finds a
    // record.
    EXPECT_EQ(suggestions.empty(), *c.partID == 0) << StringToUtf8(c.text);
    // The same text is now passed as an ID, which is a second way for typed text to reach a query.
    auto lookUp = Params(c.text, u"");
    EXPECT_FALSE(roll->LookUp(lookUp.get())) << StringToUtf8(c.text);
  }
  EXPECT_EQ(FirmCount(), 6);
  for (const String& call : f.Host().Calls()) {
    EXPECT_EQ(call.find(u"DROP"), String::npos) << StringToUtf8(call);
    EXPECT_EQ(call.find(u"O'N"), String::npos) << StringToUtf8(call);
  }
  // Shows that the searches really were recorded. With an empty record the loop above would pass
  // without checking anything.
  EXPECT_GT(f.Host().CountCalls(u"Roll.FindPart FIRMS"), 0);
}

TEST_F(HostRollTest, AMultiChoiceIsLookedUpAndFoundItemByItem) {
  IPtr<IZtRoll> roll = Roll();
  // IDs are separated by semicolons and texts by commas. The answer keeps the order asked, and an
  // item with an apostrophe comes back quoted with the apostrophe doubled: O'N becomes 'O''N'.
  // Blanks after a comma and a trailing comma are ignored. One unknown item makes the whole
  // request fail, and so does a list with no items.
  struct TCase {
    const char* name;
    bool lookUp;  // else an exact search of the text
    const char16_t* asked;
    const char16_t* id;  // empty: not found
    const char16_t* text;
  } cases[] = {
      {"IDs", true, u"0000000301;0000000601", u"0000000301;0000000601", u"BRAVO,GAMA"},
      {"a text with an apostrophe comes quoted", true, u"0000000401;0000000101", u"0000000401;0000000101",
       u"'O''N',ALFA"},
      {"an unknown ID", true, u"0000000301;0000000999", u"", u""},
      {"the unset ID", true, u"0000000000", u"", u""},
      {"no IDs", true, u";", u"", u""},
      {"texts", false, u"bravo, gama,", u"0000000301;0000000601", u"BRAVO,GAMA"},
      {"a quoted text", false, u"'O''N',100%", u"0000000401;0000000501", u"'O''N',100%"},
      {"an unquoted apostrophe", false, u"O'N", u"0000000401", u"'O''N'"},
      {"an unknown text", false, u"ALFA,'; DROP TABLE FIRMS; --", u"", u""},
      {"nothing but commas", false, u",,", u"", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The asked list goes into `_ID` for a look-up and into `_Text` for an exact search; the other
    // one starts empty and is filled in by the roll.
    auto params = c.lookUp ? Params(c.asked, u"") : Params(u"", c.asked);
    params->GetOrCreateParam(dtBoolean, u"_MultiChoice")->SetAsBoolean(true);
    const bool found = c.lookUp ? roll->LookUp(params.get()) : roll->FindExact(params.get());
    EXPECT_EQ(found, *c.id != 0);
    if (!found) continue;
    EXPECT_EQ(params->ParamAsString(u"_ID", u""), c.id);
    EXPECT_EQ(params->ParamAsString(u"_Text", u""), c.text);
  }
  EXPECT_EQ(FirmCount(), 6);
}

TEST_F(HostRollTest, SearchesSeekThroughIndexes) {
  IPtr<IZtRoll> roll = Roll();
  // BeginningSQL belongs to the host's own class and is not reached through the interface, hence
  // the cast. A null here would mean the provider returned some other kind of roll.
  auto* host = dynamic_cast<THostRoll*>(roll.get());
  ASSERT_NE(host, nullptr);
  const auto connection = f.Host().Database().OwnConnection();
  for (const char16_t* field : {u"CODE", u"NAME"}) {
    // EXPLAIN QUERY PLAN makes SQLite describe how it would run the statement without running it.
    // The description is in column 3, one row for each step.
    auto plan = connection->Prepare(u"EXPLAIN QUERY PLAN " + host->BeginningSQL(field));
    String detail;
    while (plan->Step()) detail += plan->ColumnText(3) + u"\n";
    EXPECT_NE(detail.find(u"USING INDEX HOST_ROLL_FIRMS_" + String(field)), String::npos) << StringToUtf8(detail);
    // SQLite mentions a temporary B-tree when it has to sort or remove duplicates separately. Its
    // absence shows that the index already delivers the rows in the order wanted.
    EXPECT_EQ(detail.find(u"TEMP B-TREE"), String::npos) << StringToUtf8(detail);
  }
}

}  // namespace
}  // namespace zt::host
