// A form holding a DB grid beside a multi grid over one data set, read
// into by streams that are refused: what the person had in either grid
// (marked rows, columns that follow the fields, the caret's column and its
// editor) stays. A unit of its own: the two grids' headers name editor
// styles alike, which one unit of the other tests cannot see together.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/lib/cmpl/uZtDBGrid.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"

namespace {

using namespace zt::mg;

// The binary stream of a form's text.
std::string MgbStream(const std::string& text) {
  rtl::TMemoryStream in, out;
  in.WriteBuffer(text.data(), Integer(text.size()));
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &out);
  return filertest::StreamBytes(out);
}

// The form "Root": a memory data set of five records (CISLO, NAZOV)
// through "Source", the DB grid "Db" with multi-select and the multi grid
// "Grid" with columns colA (CISLO) and colB (NAZOV), every row marked in
// both, the multi grid's caret on colB.
struct TTwoGrids {
  zt::TZtMemoryDataset Data;
  vcl::TForm* Form = nullptr;
  zt::TZtDBGrid* Db = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TZtMultiGridColumn* Second = nullptr;
  TTwoGrids() {
    vcl::UseHeadlessBackend();
    Data.FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data.FieldDefs()->Add(u"NAZOV", vcl::ftString, 20);
    Data.Open();
    for (Integer i = 1; i <= 5; ++i) Data.AppendRecord({rtl::Variant(i), rtl::Variant(u"Riadok")});
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetName(u"Root");
    Form->SetBounds(0, 0, 800, 500);
    auto* source = new vcl::TDataSource(Form);
    source->SetName(u"Source");
    source->SetDataSet(&Data);
    Grid = new TZtMultiGrid(Form);
    Grid->SetName(u"Grid");
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 300);
    for (const auto& [name, field, order] : {std::tuple{u"colA", u"CISLO", 0}, std::tuple{u"colB", u"NAZOV", 1}}) {
      auto* column = new TZtMultiGridColumn(Form);
      column->SetName(name);
      column->SetFieldName(field);
      column->SetOrder(order);
      column->SetParentComponent(Grid);
      if (order == 1) Second = column;
    }
    Grid->SetDataSource(source);
    Grid->SetOptions(Grid->Options() + TZtMultiGridOptions{goMultiSelect, goAllowEdit});
    Db = new zt::TZtDBGrid(Form);
    Db->SetName(u"Db");
    Db->SetParent(Form);
    Db->SetBounds(400, 0, 400, 300);
    Db->SetDataSource(source);
    Db->SetMultiSelect(true);
    Form->Show();
    vcl::Application->ProcessMessages();
    Db->SelectAll();
    Grid->SelectAll();
    Data.First();
    Grid->SetSelectedColumn(Second);
  }
  ~TTwoGrids() { rtl::FreeObject(Form); }
  TTwoGrids(const TTwoGrids&) = delete;
  TTwoGrids& operator=(const TTwoGrids&) = delete;
};

// A form with a DB grid and a multi grid over one data set, the person's
// rows marked in both, the multi grid's caret on its second column (the
// editor open there in one case): a stream that changes either grid and is
// then refused leaves what the person had. The DB grid's marks went when a
// stream turned its multi-select off, its columns stayed the form's own (a
// field added later never showed), and the multi grid's caret moved to
// another column whenever the read laid the grid out.
TEST(ZtMultiGridBesideDBGrid, ARefusedStreamLeavesTheGridsMarksColumnsAndCaret) {
  const std::string refusal = "    object colA: TZtMultiGridColumn\n      FieldName = 'NOPE'\n    end\n";
  const auto grid = [&](const std::string& body) {
    return MgbStream("object Root: TForm\n  object Grid: TZtMultiGrid\n" + body + refusal + "  end\nend\n");
  };
  const auto dbThenGrid = [&](const std::string& db) {
    return MgbStream("object Root: TForm\n  object Db: TZtDBGrid\n" + db + "  end\n  object Grid: TZtMultiGrid\n" +
                     refusal + "  end\nend\n");
  };
  const struct {
    const char* What;
    std::string Stream;
    bool Editing;  // the person's editor open on the second column
  } cases[] = {
      {"the DB grid's multi-select off", dbThenGrid("    MultiSelect = False\n"), false},
      {"the DB grid's options without multi-select", dbThenGrid("    Options = [dgTitles, dgIndicator]\n"), false},
      {"the DB grid's columns named", dbThenGrid("    Columns = <\n      item\n        FieldName = 'NAZOV'\n      end>\n"),
       false},
      {"the caret's column hidden", grid("    object colB: TZtMultiGridColumn\n      Visible = False\n    end\n"), false},
      {"the caret's column moved to another layout", grid("    object colB: TZtMultiGridColumn\n      Layout = 1\n    end\n"),
       false},
      {"a new column put first", grid("    object colC: TZtMultiGridColumn\n      FieldName = 'CISLO'\n    end\n"), false},
      {"the multi grid read-only while its editor is open", grid("    ReadOnly = True\n"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTwoGrids f;
    if (c.Editing) f.Grid->SetEditMode(true);
    ASSERT_EQ(f.Db->SelectedRows()->Count(), 5);
    ASSERT_EQ(f.Db->Columns()->State(), zt::csDefault);
    ASSERT_EQ(f.Grid->SelectedColumn(), f.Second);
    ASSERT_EQ(f.Grid->EditMode(), c.Editing);
    const String before = filertest::DescribeTree(f.Form);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.Stream.data(), Integer(c.Stream.size()));
    stream.SetPosition(0);
    std::string message;
    try {
      vcl::ReadComponentIntoRoot(&stream, f.Form);
    } catch (const vcl::EComponentReadError& e) {
      message = rtl::StringToUtf8(e.Message());
    }
    vcl::Application->ProcessMessages();
    EXPECT_EQ(message, "Error reading colA.FieldName: Field 'NOPE' not found");
    EXPECT_EQ(rtl::StringToUtf8(filertest::DescribeTree(f.Form)), rtl::StringToUtf8(before));
    EXPECT_TRUE(f.Db->MultiSelect());
    EXPECT_EQ(f.Db->SelectedRows()->Count(), 5) << "the DB grid's marks";
    EXPECT_EQ(f.Grid->SelectedRows()->Count(), 5) << "the multi grid's marks";
    EXPECT_EQ(f.Db->Columns()->State(), zt::csDefault) << "the DB grid's columns follow the fields";
    EXPECT_EQ(f.Grid->SelectedColumn(), f.Second) << "the caret's column";
    EXPECT_EQ(f.Grid->EditMode(), c.Editing) << "the editor";
    // The columns still follow the data set: a field added shows.
    f.Data.Close();
    f.Data.FieldDefs()->Add(u"SUMA", vcl::ftFloat);
    f.Data.Open();
    vcl::Application->ProcessMessages();
    EXPECT_EQ(f.Db->Columns()->Count(), 3) << "a field added later";
  }
  // Read whole, a stream that turns the DB grid's multi-select off drops
  // its marks.
  TTwoGrids f;
  const std::string whole = MgbStream("object Root: TForm\n  object Db: TZtDBGrid\n    MultiSelect = False\n  end\nend\n");
  rtl::TMemoryStream stream;
  stream.WriteBuffer(whole.data(), Integer(whole.size()));
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, f.Form);
  EXPECT_FALSE(f.Db->MultiSelect());
  EXPECT_EQ(f.Db->SelectedRows()->Count(), 0);
}

// The multi grid's marks as the DB grid's: a stream that turns its
// multi-select off and is refused by a component read after it (once the
// multi grid heard the read was through) leaves the marks (5 marked, 0
// after the refusal); read whole, it drops them.
TEST(ZtMultiGridBesideDBGrid, ARefusedStreamThatTurnedMultiSelectOffLeavesTheMultiGridsMarks) {
  const std::string off = "  object Grid: TZtMultiGrid\n    Options = [goHeaders, goAllowEdit]\n  end\n";
  const std::string refusedLater =
      "  object Later: TZtMultiGrid\n    DataSource = Source\n"
      "    object colZ: TZtMultiGridColumn\n      FieldName = 'NOPE'\n    end\n  end\n";
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "read whole");
    TTwoGrids f;
    ASSERT_EQ(f.Grid->SelectedRows()->Count(), 5);
    const std::string bytes = MgbStream("object Root: TForm\n" + off + (refused ? refusedLater : "") + "end\n");
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    std::string message;
    try {
      vcl::ReadComponentIntoRoot(&stream, f.Form);
    } catch (const vcl::EComponentReadError& e) {
      message = rtl::StringToUtf8(e.Message());
    }
    vcl::Application->ProcessMessages();
    EXPECT_EQ(message, refused ? "Error reading colZ.FieldName: Field 'NOPE' not found" : "");
    EXPECT_EQ(f.Grid->Options().Contains(goMultiSelect), refused);
    EXPECT_EQ(f.Grid->SelectedRows()->Count(), refused ? 5 : 0);
    if (refused) {
      // The marks are the grid's again: one taken off by the person goes.
      f.Data.First();
      f.Grid->SelectedRows()->SetCurrentRowSelected(false);
      EXPECT_EQ(f.Grid->SelectedRows()->Count(), 4);
    }
  }
}

}  // namespace
