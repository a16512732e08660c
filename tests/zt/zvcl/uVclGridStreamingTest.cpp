// The grids in a component stream: their published properties, the cell
// extents ("ColWidths", "RowHeights", "ColAligments") and the sparse
// list's "List", each written, read back into a new and into an existing
// component and through the text form; damaged values refused.
#include "zt/zvcl/uVclGridStreaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/ClassesFiler.h"
#include "zt/zcl/uZVclComCtrls.h"
#include "zt/zcl/uZCLEdit.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/graphics/GfxGraphics.h"
#include "platform/classes/ClassesPersistent.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "zt/zvcl/uVclDBGrids.h"
#include "zt/zvcl/uVclGrids.h"

namespace {

using rtl::Integer;
using rtl::String;
using vcl::TComponent;
using zt::TZVclStringGrid;

// Converts the UTF-8 text form to the binary form in the caller's stream and returns that same
// stream. The caller keeps ownership, and the result can go straight to a reader because the
// position is back at 0.
rtl::TMemoryStream* GridStreamFromText(const char* text, rtl::TMemoryStream& out) {
  rtl::TMemoryStream in;
  const std::string utf8(text);
  // The size is the string's length in bytes, so the terminating zero of the literal does not
  // become part of the text.
  in.WriteBuffer(utf8.data(), Integer(utf8.size()));
  // Writing left the position at the end. Without going back to 0 the converter would find nothing
  // left to read.
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &out);
  out.SetPosition(0);
  return &out;
}

// Selects the headless backend before the grid is constructed. The grid has neither owner nor
// parent, so the unique_ptr is its one owner and no form has to be freed.
std::unique_ptr<TZVclStringGrid> NewStreamGrid() {
  vcl::UseHeadlessBackend();
  return std::make_unique<TZVclStringGrid>(nullptr);
}

// Sends a changed grid through a round trip: into a freshly created grid, into one that already
// exists, and by way of the text form. Comparing the written results catches any lost property,
// and the direct checks afterwards look at values in the existing grid.
TEST(GridStreaming, ExtentsAndPropertiesReadBackIntoANewAndAnExistingGrid) {
  auto grid = NewStreamGrid();
  grid->SetName(u"Grid");
  // The counts come before the single extents, because an index has to lie below the count. Row 3,
  // set further down, is the last of these 4 rows.
  grid->SetColCount(3);
  grid->SetRowCount(4);
  grid->SetFixedCols(0);
  // The default width has to be set before the single widths: a new default drops the widths set
  // so far, and the ColWidths list would then not hold 10, -1 and 70.
  grid->SetDefaultColWidth(50);
  grid->SetColWidths(0, 10);
  // -1 marks a hidden column and is the lowest width a stream may hold; the damaged lists below
  // show -2 refused.
  grid->SetColWidths(1, -1);
  grid->SetColWidths(2, 70);
  grid->SetRowHeights(3, 40);
  grid->SetColAlignments(0, zt::taRightJustify);
  grid->SetColAlignments(2, zt::taCenter);
  grid->SetOptions(zt::TGridOptions{zt::goEditing, zt::goRowSelect});

  // This grid starts with the default 5 columns and 5 rows and one fixed column, so the read has
  // to replace its counts before lists of 3 and 4 entries can fit.
  auto existing = NewStreamGrid();
  const filertest::TFtRoundTrip r = filertest::RoundTrip(grid.get(), existing.get());
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesOfFresh, r.Bytes);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  // The list has one entry for each column, also for column 1 whose alignment was not set: its 0
  // stands between right (1) and centre (2). The property name is part of the stored format and
  // has to stay spelled this way.
  EXPECT_NE(r.Text.find(u"  ColAligments = (\n    1\n    0\n    2)\n"), String::npos) << rtl::StringToUtf8(r.Text);
  EXPECT_NE(r.Text.find(u"  ColWidths = (\n    10\n    -1\n    70)\n"), String::npos) << rtl::StringToUtf8(r.Text);
  EXPECT_EQ(existing->GetColWidths(1), -1);
  EXPECT_EQ(existing->GetRowHeights(3), 40);
  // Row 0 was not given a height of its own. It comes back at the default of 24 although the table
  // was needed for row 3.
  EXPECT_EQ(existing->GetRowHeights(0), 24);
  EXPECT_EQ(existing->GetColAlignments(2), zt::taCenter);
  EXPECT_EQ(existing->FixedCols(), 0);
}

// Each case changes a new grid and lists which of the seven grid properties must then appear in
// the stream. Setting a table to its default values counts as no change, and switching the saving
// of extents off leaves out the tables that do differ.
TEST(GridStreaming, ExtentsAreWrittenOnlyWhenTheGridKeepsThemAndHoldsATable) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the grid
    // through their argument alone.
    void (*setUp)(TZVclStringGrid*);
    // The names are in stream order, since the vectors are compared element by element.
    std::vector<String> written;
  };
  const Case cases[] = {
      {"defaults", [](TZVclStringGrid*) {}, {}},
      {"a width", [](TZVclStringGrid* g) { g->SetColWidths(1, 9); }, {u"ColWidths"}},
      {"a height", [](TZVclStringGrid* g) { g->SetRowHeights(1, 9); }, {u"RowHeights"}},
      {"an alignment", [](TZVclStringGrid* g) { g->SetColAlignments(4, zt::taCenter); }, {u"ColAligments"}},
      {"alignments at the default",
       [](TZVclStringGrid* g) { g->SetColAlignments(4, g->DefaultColAlignment()); },
       {}},
      {"not kept",
       [](TZVclStringGrid* g) {
         // Three tables are filled first, so the empty expectation comes from the switch at the
         // end and not from missing tables.
         g->SetColWidths(1, 9);
         g->SetRowHeights(1, 9);
         g->SetColAlignments(1, zt::taCenter);
         g->SetSaveCellExtents(false);
       },
       {}},
      {"counts and fixed",
       [](TZVclStringGrid* g) {
         // With 2 rows and no fixed row two scalar properties leave their defaults. ColCount stays
         // at 5 and is therefore not expected.
         g->SetRowCount(2);
         g->SetFixedRows(0);
       },
       {u"RowCount", u"FixedRows"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto grid = NewStreamGrid();
    grid->SetName(u"G");
    c.setUp(grid.get());
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, grid.get());
    // Of the grid's own properties, those written.
    std::vector<String> written;
    // Runs over the stream's names outside and the known names inside, so the result keeps the
    // order of the stream. A name can match one entry at most and is added once. Properties that
    // belong to the base classes fall away here.
    for (const String& name : filertest::WrittenProperties(stream, u"G"))
      for (const char16_t* own : {u"ColCount", u"RowCount", u"FixedCols", u"FixedRows", u"ColWidths",
                                  u"RowHeights", u"ColAligments"})
        if (name == own) written.push_back(name);
    EXPECT_EQ(written, c.written);
  }
}

// Each text holds one bad extent property. The read has to fail with an error that names the
// component and the property, and the grid must come out as it went in.
TEST(GridStreaming, ADamagedExtentListIsRefusedAndTheGridKeepsItsOwn) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // In turn: three widths for two columns, one height for the default five rows, an alignment of 7
  // outside the known values, a width of -2 below the hidden mark, a text in place of a number,
  // and a single number in place of a list.
  const Case cases[] = {
      {"object G: TZVclStringGrid\n  ColCount = 2\n  ColWidths = (\n    1\n    2\n    3)\nend\n", "G.ColWidths"},
      {"object G: TZVclStringGrid\n  RowHeights = (\n    1)\nend\n", "G.RowHeights"},
      {"object G: TZVclStringGrid\n  ColCount = 2\n  ColAligments = (\n    0\n    7)\nend\n", "G.ColAligments"},
      {"object G: TZVclStringGrid\n  ColCount = 2\n  ColWidths = (\n    0\n    -2)\nend\n", "G.ColWidths"},
      {"object G: TZVclStringGrid\n  ColCount = 2\n  ColWidths = (\n    0\n    'x')\nend\n", "G.ColWidths"},
      {"object G: TZVclStringGrid\n  ColCount = 2\n  ColWidths = 5\nend\n", "G.ColWidths"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto grid = NewStreamGrid();
    grid->SetName(u"G");
    // One width of its own gives the grid a table that a half-finished read would overwrite.
    grid->SetColWidths(0, 33);
    rtl::TMemoryStream stream;
    GridStreamFromText(c.text, stream);
    try {
      vcl::ReadComponentIntoRoot(&stream, grid.get());
      // Reached when the damaged text was accepted. The failure is recorded without leaving the
      // test, so the state of the grid is still checked below.
      ADD_FAILURE() << "read";
    } catch (const vcl::EComponentReadError& e) {
      EXPECT_NE(e.Message().find(rtl::S(c.reason)), String::npos) << rtl::StringToUtf8(e.Message());
    }
    // Five of the six texts set ColCount to 2 ahead of the bad list. Finding 5 here shows that a
    // count read before the failure does not stay behind either.
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->GetColWidths(0), 33);
    // Column 1 still answers with the default of 64, so no entry of the refused list was taken
    // over.
    EXPECT_EQ(grid->GetColWidths(1), 64);
  }
}

// A component that keeps a sparse string list.
class TGsSparseHolder : public TComponent {
  VCL_CLASS(TGsSparseHolder, TComponent)
  explicit TGsSparseHolder(TComponent* owner = nullptr)
      : TComponent(owner), fList(std::make_unique<zt::TStringSparseList>(zt::SPASmall)) {}
  // Hands out the list itself and the holder stays its owner. There is no setter, so a reader has
  // to fill this list in place and cannot exchange it.
  zt::TStringSparseList* List() const { return fList.get(); }

 private:
  // Created in the constructor and not replaced afterwards, so List() gives the same non-null
  // pointer for the whole life of the holder.
  std::unique_ptr<zt::TStringSparseList> fList;
};

// Both sparse list tests call this, so either can run alone. The function-local static makes the
// registration happen once per process however often it is called.
void RegisterSparseHolder() {
  static const bool done = [] {
    // Publishes the getter under the name "Cells". The list's own content then appears below it as
    // "Cells.List".
    rtl::RegisterPublishedClass<TGsSparseHolder, TComponent>().Property(u"Cells", &TGsSparseHolder::List);
    // A reader finds a class by the name in the stream, so the class has to be registered before a
    // new holder can be made from it.
    vcl::RegisterClass(TGsSparseHolder::StaticClass());
    return true;
  }();
  (void)done;
}

// Stores three texts with wide gaps and checks that the stream holds pairs of index and text, not
// a line for each empty slot.
TEST(GridStreaming, TheSparseListKeepsItsTextsAtTheirIndexes) {
  RegisterSparseHolder();
  TGsSparseHolder holder;
  holder.SetName(u"Holder");
  holder.List()->Put(0, u"first");
  holder.List()->Put(5, u"fifth");
  holder.List()->Put(1000, u"far");
  TGsSparseHolder existing;
  const filertest::TFtRoundTrip r = filertest::RoundTrip(&holder, &existing);
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  // The first number is the count of pairs, followed by each index with its text: 3, then 0
  // 'first', 5 'fifth', 1000 'far'. Seven values describe a list of 1001 slots.
  EXPECT_NE(r.Text.find(u"Cells.List = (\n    3\n    0\n    'first'\n    5\n    'fifth'\n    1000\n    'far')"),
            String::npos)
      << rtl::StringToUtf8(r.Text);
  // The count is the highest used index plus one, here 1000 + 1. Index 4 lies in a gap and reads
  // as an empty text.
  EXPECT_EQ(existing.List()->Count(), 1001);
  EXPECT_EQ(existing.List()->Strings(5), u"fifth");
  EXPECT_EQ(existing.List()->Strings(4), u"");

  // An empty list is written too: its count 0.
  TGsSparseHolder empty;
  empty.SetName(u"Empty");
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, &empty);
  EXPECT_EQ(filertest::WrittenProperties(stream, u"Empty"), std::vector<String>{u"Cells.List"});
}

// The rules for a stored sparse list: the count matches the pairs that follow and is not negative,
// the indexes are not negative, fit an Integer and rise strictly, and each value is a text.
TEST(GridStreaming, ASparseListWhoseCountOrIndexesDoNotHoldIsRefused) {
  RegisterSparseHolder();
  // In turn: two pairs announced and one given, a count of -1, index 5 twice, index 1 after 5,
  // index -3, an index one above the largest Integer (2147483647), and the number 7 where a text
  // belongs.
  const char* const cases[] = {
      "object H: TGsSparseHolder\n  Cells.List = (\n    2\n    0\n    'a')\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    -1)\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    2\n    5\n    'a'\n    5\n    'b')\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    2\n    5\n    'a'\n    1\n    'b')\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    1\n    -3\n    'a')\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    1\n    2147483648\n    'a')\nend\n",
      "object H: TGsSparseHolder\n  Cells.List = (\n    1\n    0\n    7)\nend\n",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    TGsSparseHolder holder;
    holder.SetName(u"H");
    // One item at index 2 makes the count 3, which is what must still be there after the refusal.
    holder.List()->Put(2, u"kept");
    rtl::TMemoryStream stream;
    GridStreamFromText(text, stream);
    // Several texts begin with a valid pair, such as 5 'a' before the repeated 5. That pair must
    // not show up in the holder's list once the read has failed.
    EXPECT_THROW(vcl::ReadComponentIntoRoot(&stream, &holder), vcl::EComponentReadError);
    EXPECT_EQ(holder.List()->Count(), 3);
    EXPECT_EQ(holder.List()->Strings(2), u"kept");
  }
}

// The data-aware grid keeps customized columns under "Columns", a
// collection with nested titles and fonts; default columns are not written.
TEST(GridStreaming, TheDataAwareGridKeepsItsCustomizedColumns) {
  // The grid lays its columns out in a window: it goes on a form.
  vcl::UseHeadlessBackend();
  // The class is looked up first because another test in the same process may already have
  // registered it. Reading a new form needs it by name.
  if (!vcl::GetClass(u"TForm")) vcl::RegisterClass(vcl::TForm::StaticClass());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"Frm");
  // The form owns the grid, which is why nothing deletes it here; freeing the form at the end
  // takes it along. The parent is set separately.
  auto* grid = new zt::TZVclDBGrid(form);
  grid->SetName(u"Db");
  grid->SetParent(form);
  zt::TColumn* name = grid->Columns()->Add();
  name->SetFieldName(u"NAME");
  name->Title()->SetCaption(u"Meno");
  // The second column changes far more than the first: width, alignment, two fonts, a pick list
  // and visibility. Together they cover plain values as well as nested objects inside a collection
  // item.
  zt::TColumn* amount = grid->Columns()->Add();
  amount->SetFieldName(u"AMOUNT");
  amount->SetWidth(120);
  amount->SetAlignment(zt::taRightJustify);
  amount->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
  amount->Title()->Font()->SetHeight(-15);
  amount->PickList()->Add(u"1");
  amount->SetVisible(false);
  ASSERT_EQ(grid->Columns()->State(), zt::csCustomized);
  grid->SetDragKind(vcl::dkDock);

  // The existing form has no grid, so the read has to create "Db" inside it and not just update
  // one.
  vcl::TForm* existing = rtl::NewObject<vcl::TForm>(nullptr);
  const filertest::TFtRoundTrip r = filertest::RoundTrip(form, existing);
  EXPECT_EQ(r.Fresh, r.Original);
  EXPECT_EQ(r.Existing, r.Original);
  EXPECT_EQ(r.BytesOfFresh, r.Bytes);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  // A column whose only change is its title caption.
  EXPECT_NE(r.Text.find(u"    Columns = <\n      item\n        Expanded = False\n        FieldName = 'NAME'\n"
                        u"        Title.Caption = 'Meno'\n        Visible = True\n      end\n"),
            String::npos)
      << rtl::StringToUtf8(r.Text);
  auto* read = dynamic_cast<zt::TZVclDBGrid*>(existing->FindComponent(u"Db"));
  // An assertion, because the lines below use the pointer. The cast gives null both when no
  // component has that name and when it is of another class.
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Columns()->Count(), 2);
  zt::TColumn* back = read->Columns()->GetColumn(1);
  // A column remembers which of its values were set explicitly. The read must restore that same
  // set; otherwise a value taken from a default would turn into one that is written the next time.
  EXPECT_EQ(back->AssignedValues(), amount->AssignedValues());
  EXPECT_EQ(back->RealWidth(), 120);
  EXPECT_FALSE(back->Visible());
  EXPECT_EQ(back->Title()->Font()->Height(), -15);
  EXPECT_TRUE(back->Font()->Style().Contains(vcl::fsBold));
  EXPECT_NE(r.Text.find(u"    DragKind = dkDock\n"), String::npos) << rtl::StringToUtf8(r.Text);
  EXPECT_EQ(read->DragKind(), vcl::dkDock);

  // Default columns are the grid's own: nothing is written for them, nor
  // for the drag kind at its default.
  grid->Columns()->SetState(zt::csDefault);
  grid->SetDragKind(vcl::dkDrag);
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form);
  const std::vector<String> written = filertest::WrittenProperties(stream, u"Db");
  EXPECT_EQ(std::find(written.begin(), written.end(), String(u"Columns")), written.end());
  EXPECT_EQ(std::find(written.begin(), written.end(), String(u"DragKind")), written.end());
  rtl::FreeObject(existing);
  rtl::FreeObject(form);
}

// A data-aware grid whose loading fails once it is read (its columns
// refused).
class TGsRefusingDBGrid : public zt::TZVclDBGrid {
  VCL_CLASS(TGsRefusingDBGrid, zt::TZVclDBGrid)
  explicit TGsRefusingDBGrid(TComponent* owner = nullptr) : zt::TZVclDBGrid(owner) {}
  // The inherited part runs first and lays the columns out; the exception comes after it, at the
  // very end of loading.
  void Loaded() override {
    zt::TZVclDBGrid::Loaded();
    throw rtl::EInvalidOperation(u"Stĺpce sa nedajú rozložiť");
  }
};

// A data-aware grid lays its columns out once it is loaded, also read on
// its own without a window; a grid whose loading fails is refused with
// the filer's error.
TEST(GridStreaming, ADataAwareGridReadWithoutAWindowLaysItsColumnsOutOrIsRefusedWithTheFilersError) {
  vcl::UseHeadlessBackend();
  // Registers the refusing class once per process, so that the second text can name it.
  static const bool registered = [] {
    vcl::RegisterClass(TGsRefusingDBGrid::StaticClass());
    return true;
  }();
  (void)registered;
  rtl::TMemoryStream stream;
  GridStreamFromText(
      "object Db: TZVclDBGrid\n  Columns = <\n    item\n      FieldName = 'ID'\n    end>\nend\n", stream);
  // No root is given, so the reader creates the component named in the stream and the caller has
  // to free it.
  vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
  auto* grid = dynamic_cast<zt::TZVclDBGrid*>(read);
  ASSERT_NE(grid, nullptr);
  // No window was made, so the column count and row height checked below were worked out without
  // one.
  EXPECT_FALSE(grid->HandleAllocated());
  ASSERT_EQ(grid->Columns()->Count(), 1);
  EXPECT_EQ(grid->ColCount(), 2) << "the indicator and the column";
  EXPECT_GT(grid->DefaultRowHeight(), 0);
  rtl::FreeObject(read);

  rtl::TMemoryStream refused;
  GridStreamFromText(
      "object Db: TGsRefusingDBGrid\n  Columns = <\n    item\n      FieldName = 'ID'\n    end>\nend\n", refused);
  try {
    // Frees the component in case the read wrongly succeeds. When it throws, as expected, there is
    // no result to free.
    rtl::FreeObject(vcl::ReadComponentFromStream(&refused, nullptr));
    ADD_FAILURE() << "read";
  } catch (const vcl::EComponentReadError& e) {
    // Searching backwards from position 0 finds the text there or not at all, which makes this a
    // test for the start of the message. The grid's own exception type would not match this
    // handler.
    EXPECT_EQ(e.Message().rfind(u"Error reading Db at offset ", 0), 0u) << rtl::StringToUtf8(e.Message());
  }
}

// The column stream is a component stream of the wrapper: it converts to
// the text form, and a stream of anything else is refused.
TEST(GridStreaming, TheColumnStreamIsAComponentStreamOfTheWrapper) {
  zt::TDBGridColumns columns(nullptr, nullptr);
  columns.Add()->SetFieldName(u"ID");
  rtl::TMemoryStream stream;
  columns.SaveToStream(&stream);
  // Saving leaves the position behind the data; the converter has to start at the beginning.
  stream.SetPosition(0);
  rtl::TMemoryStream text;
  vcl::ComponentStreamToText(&stream, &text);
  const String shown = rtl::Utf8ToString(filertest::StreamBytes(text));
  // 32 characters are the 22 of the first line, its line break and the 9 of "  Columns". No
  // component name follows "object", since the wrapper has none.
  EXPECT_EQ(shown.substr(0, 32), u"object TColumnsWrapper\n  Columns") << rtl::StringToUtf8(shown);

  auto grid = NewStreamGrid();
  grid->SetName(u"G");
  rtl::TMemoryStream other;
  vcl::WriteComponentToStream(&other, grid.get());
  other.SetPosition(0);
  zt::TDBGridColumns back(nullptr, nullptr);
  // The column already present shows whether a refused load empties the collection before it looks
  // at the stream.
  back.Add()->SetFieldName(u"KEPT");
  EXPECT_THROW(back.LoadFromStream(&other), vcl::EComponentReadError);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetColumn(0)->FieldName(), u"KEPT");
}

// The text form of a column stream, as docs/FILER.md shows it.
TEST(GridStreaming, AColumnStreamReadsAsAPersonExpects) {
  zt::TDBGridColumns columns(nullptr, nullptr);
  zt::TColumn* name = columns.Add();
  name->SetFieldName(u"NAME");
  name->Title()->SetCaption(u"Meno");
  zt::TColumn* amount = columns.Add();
  amount->SetFieldName(u"AMOUNT");
  amount->SetAlignment(zt::taRightJustify);
  amount->PickList()->Add(u"1");
  amount->PickList()->Add(u"2");
  amount->SetWidth(120);
  amount->SetVisible(false);
  rtl::TMemoryStream stream, text;
  columns.SaveToStream(&stream);
  stream.SetPosition(0);
  vcl::ComponentStreamToText(&stream, &text);
  // Compares the whole text. The values stand in the order of the stored format and not in the
  // order they were set above, so Alignment comes before FieldName. The first column has no Width
  // or Alignment line because neither was assigned, while Expanded and Visible are there for both.
  EXPECT_EQ(rtl::Utf8ToString(filertest::StreamBytes(text)),
            u"object TColumnsWrapper\n"
            u"  Columns = <\n"
            u"    item\n"
            u"      Expanded = False\n"
            u"      FieldName = 'NAME'\n"
            u"      Title.Caption = 'Meno'\n"
            u"      Visible = True\n"
            u"    end\n"
            u"    item\n"
            u"      Alignment = taRightJustify\n"
            u"      Expanded = False\n"
            u"      FieldName = 'AMOUNT'\n"
            u"      PickList.Strings = (\n"
            u"        '1'\n"
            u"        '2')\n"
            u"      Width = 120\n"
            u"      Visible = False\n"
            u"    end>\n"
            u"end\n");
}

// A form with pages, a data-aware grid with its columns (a collection whose
// items hold nested objects) and an edit, in the text form docs/FILER.md
// shows.
TEST(GridStreaming, AFormWithPagesAndColumnsReadsAsAPersonExpects) {
  vcl::UseHeadlessBackend();
  if (!vcl::GetClass(u"TForm")) vcl::RegisterClass(vcl::TForm::StaticClass());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"Objednavky");
  form->SetBounds(0, 0, 480, 320);
  auto* pages = new zt::TZVclPageControl(form);
  pages->SetName(u"Strany");
  pages->SetParent(form);
  pages->SetAlign(vcl::alClient);
  auto* list = new zt::TZvclTabSheet(form);
  list->SetName(u"Zoznam");
  list->SetCaption(u"Zoznam");
  // Makes the sheet a page of the control. The form owns it, but the text nests it under its
  // parent "Strany".
  list->SetPageControl(pages);
  auto* detail = new zt::TZvclTabSheet(form);
  detail->SetName(u"Detail");
  detail->SetCaption(u"Podrobnosti");
  detail->SetPageControl(pages);
  auto* grid = new zt::TZVclDBGrid(form);
  grid->SetName(u"Mriezka");
  grid->SetParent(list);
  grid->SetAlign(vcl::alClient);
  zt::TColumn* number = grid->Columns()->Add();
  number->SetFieldName(u"CISLO");
  number->Title()->SetCaption(u"Číslo");
  // Changing the style alone makes the text carry the title font in full: charset, colour, height,
  // name and style.
  number->Title()->Font()->SetStyle(vcl::TFontStyles{vcl::fsBold});
  zt::TColumn* amount = grid->Columns()->Add();
  amount->SetFieldName(u"SUMA");
  amount->SetAlignment(zt::taRightJustify);
  amount->SetWidth(90);
  auto* note = new zt::TZCLEdit(form);
  note->SetName(u"Poznamka");
  note->SetParent(detail);
  note->SetBounds(8, 8, 200, 21);
  note->SetText(u"Doručiť do piatku");
  // The active page is stored by name and stands in the text ahead of both sheets. A reader meets
  // "Detail" before that object exists and has to resolve the name later.
  pages->SetActivePage(detail);
  const String text = vcl::ComponentToText(form);
  // Both sheets open alike, with their names and captions.
  const auto sheet = [](const char16_t* name, const char16_t* caption) {
    return String(u"    object ") + name + u": TZvclTabSheet\n"
           u"      Left = 4\n"
           u"      Top = 25\n"
           u"      Width = 456\n"
           u"      Height = 252\n"
           u"      Align = alClient\n"
           u"      Anchors = [akLeft, akTop, akRight, akBottom]\n"
           u"      Color = clBtnFace\n"
           u"      ParentColor = False\n"
           u"      ParentFont = True\n"
           u"      TabStop = False\n"
           u"      Caption = '" + caption + u"'\n";
  };
  EXPECT_EQ(text,
            String(u"object Objednavky: TForm\n"
            u"  Left = 0\n"
            u"  Top = 0\n"
            u"  Width = 480\n"
            u"  Height = 320\n"
            u"  Visible = False\n"
            u"  Color = clBtnFace\n"
            u"  ParentColor = False\n"
            u"  Font.Charset = 1\n"
            u"  Font.Color = clWindowText\n"
            u"  Font.Height = -11\n"
            u"  Font.Name = 'Tahoma'\n"
            u"  ParentFont = False\n"
            u"  TabStop = False\n"
            u"  Caption = 'Objednavky'\n"
            u"  object Strany: TZVclPageControl\n"
            u"    Left = 0\n"
            u"    Top = 0\n"
            u"    Width = 464\n"
            u"    Height = 281\n"
            u"    Align = alClient\n"
            u"    Anchors = [akLeft, akTop, akRight, akBottom]\n"
            u"    Color = clBtnFace\n"
            u"    ParentColor = False\n"
            u"    ParentFont = True\n"
            u"    TabStop = True\n"
            u"    ActivePage = Detail\n") +
            sheet(u"Zoznam", u"Zoznam") +
            u"      object Mriezka: TZVclDBGrid\n"
            u"        Left = 0\n"
            u"        Top = 0\n"
            u"        Width = 456\n"
            u"        Height = 252\n"
            u"        Align = alClient\n"
            u"        Anchors = [akLeft, akTop, akRight, akBottom]\n"
            u"        Color = clWindow\n"
            u"        ParentColor = False\n"
            u"        ParentFont = True\n"
            u"        Columns = <\n"
            u"          item\n"
            u"            Expanded = False\n"
            u"            FieldName = 'CISLO'\n"
            u"            Title.Caption = 'Číslo'\n"
            u"            Title.Font.Charset = 1\n"
            u"            Title.Font.Color = clWindowText\n"
            u"            Title.Font.Height = -11\n"
            u"            Title.Font.Name = 'Tahoma'\n"
            u"            Title.Font.Style = [fsBold]\n"
            u"            Visible = True\n"
            u"          end\n"
            u"          item\n"
            u"            Alignment = taRightJustify\n"
            u"            Expanded = False\n"
            u"            FieldName = 'SUMA'\n"
            u"            Width = 90\n"
            u"            Visible = True\n"
            u"          end>\n"
            u"      end\n"
            u"    end\n" +
            sheet(u"Detail", u"Podrobnosti") +
            u"      object Poznamka: TZCLEdit\n"
            u"        Left = 8\n"
            u"        Top = 8\n"
            u"        Width = 200\n"
            u"        Height = 21\n"
            u"        Color = clWindow\n"
            u"        ParentColor = False\n"
            u"        ParentFont = True\n"
            u"        TabStop = True\n"
            u"        Text = 'Doručiť do piatku'\n"
            u"      end\n"
            u"    end\n"
            u"  end\n"
            u"end\n");
  vcl::TForm* existing = rtl::NewObject<vcl::TForm>(nullptr);
  const filertest::TFtRoundTrip r = filertest::RoundTrip(form, existing);
  EXPECT_EQ(r.BytesOfFresh, r.Bytes);
  EXPECT_EQ(r.BytesFromText, r.Bytes);
  auto* read = dynamic_cast<zt::TZVclPageControl*>(existing->FindComponent(u"Strany"));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->ActivePage(), nullptr);
  // Shows that the forward reference was resolved to the sheet read after it.
  EXPECT_EQ(read->ActivePage()->Name(), u"Detail");
  rtl::FreeObject(existing);
  rtl::FreeObject(form);
}

}  // namespace
