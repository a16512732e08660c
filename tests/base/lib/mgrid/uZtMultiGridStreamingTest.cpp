// The multi grid in the component stream: its columns are written under it
// and read back into the grid they were written under, also one that is
// not visible or set aside by the visible line; a column's stream defaults
// are not written; the events of the grid and of its columns travel as
// the names of the form's methods; the border style reaches the window.
#include "base/lib/mgrid/uZtMultiGridStreaming.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "base/lib/cmpl/uZtInfoGridPanel.h"
#include "base/lib/cmpl/uZtMemoryData.h"
#include "base/lib/mgrid/MultiGridTestSupport.h"
#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclForms.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclMessages.h"

namespace {

using namespace zt::mg;

bool MgsWritten(rtl::TStream& stream, const char16_t* component, const char16_t* property) {
  const std::vector<String> written = filertest::WrittenProperties(stream, component);
  return std::find(written.begin(), written.end(), String(property)) != written.end();
}

// A form "Root" of class F holding a multi grid "Grid".
template <class F = vcl::TForm>
F* MgsNewForm(TZtMultiGrid*& grid) {
  vcl::UseHeadlessBackend();
  F* form = rtl::NewObject<F>(nullptr);
  form->SetName(u"Root");
  grid = new TZtMultiGrid(form);
  grid->SetName(u"Grid");
  grid->SetParent(form);
  return form;
}

TEST(ZtMultiGridStreaming, ColumnsReadBackIntoTheGridTheyWereWrittenUnder) {
  TZtMultiGrid* grid = nullptr;
  vcl::TForm* form = MgsNewForm(grid);
  auto* name = new TZtMultiGridColumn(form);
  name->SetName(u"colName");
  name->SetFieldName(u"NAME");
  name->SetCaption(u"Meno");
  name->SetWidth(150);
  name->SetParentComponent(grid);
  auto* flag = new TZtMultiGridBooleanColumn(form);
  flag->SetName(u"colFlag");
  flag->SetOrder(1);
  flag->SetParentComponent(grid);
  auto* hidden = new TZtMultiGridColumn(form);
  hidden->SetName(u"colHidden");
  hidden->SetVisible(false);
  hidden->SetParentComponent(grid);
  hidden->SetOrder(2);
  ASSERT_EQ(grid->ColumnCount(), 3);

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form);
  const std::string text = rtl::StringToUtf8(vcl::ComponentToText(form));
  const size_t gridAt = text.find("object Grid: TZtMultiGrid");
  ASSERT_NE(gridAt, std::string::npos) << text;
  EXPECT_NE(text.find("object colName: TZtMultiGridColumn", gridAt), std::string::npos) << text;
  EXPECT_NE(text.find("object colFlag: TZtMultiGridBooleanColumn", gridAt), std::string::npos) << text;
  EXPECT_NE(text.find("object colHidden: TZtMultiGridColumn", gridAt), std::string::npos) << text;
  EXPECT_TRUE(MgsWritten(stream, u"colHidden", u"Visible"));
  EXPECT_NE(text.find("Options = [goHeaders"), std::string::npos) << text;
  // Width: 150 of the plain column is written; the Boolean column's own
  // default width (50) is not, nor the default height.
  EXPECT_TRUE(MgsWritten(stream, u"colName", u"Width"));
  EXPECT_FALSE(MgsWritten(stream, u"colFlag", u"Width"));
  EXPECT_FALSE(MgsWritten(stream, u"colName", u"Height"));
  EXPECT_TRUE(MgsWritten(stream, u"colName", u"Order"));

  stream.SetPosition(0);
  vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
  auto* readGrid = dynamic_cast<TZtMultiGrid*>(read->FindComponent(u"Grid"));
  ASSERT_NE(readGrid, nullptr);
  ASSERT_EQ(readGrid->ColumnCount(), 3);
  TZtMultiGridCustomColumn* first = readGrid->GetColumn(0);
  EXPECT_EQ(first->Name(), u"colName");
  EXPECT_EQ(first->Grid(), readGrid);
  EXPECT_EQ(first->Caption(), u"Meno");
  EXPECT_EQ(first->FieldName(), u"NAME");
  EXPECT_EQ(first->Width(), 150);
  EXPECT_NE(dynamic_cast<TZtMultiGridBooleanColumn*>(readGrid->GetColumn(1)), nullptr);
  EXPECT_FALSE(readGrid->GetColumn(2)->Visible());
  EXPECT_EQ(readGrid->GetColumn(2)->Name(), u"colHidden");
  rtl::TMemoryStream again;
  vcl::WriteComponentToStream(&again, read);
  EXPECT_EQ(filertest::StreamBytes(again), filertest::StreamBytes(stream));
  rtl::FreeObject(read);
  rtl::FreeObject(form);
}

// A form whose published methods the grid's and its columns' events are
// bound to.
class TMgsEventForm : public vcl::TForm {
  VCL_CLASS(TMgsEventForm, vcl::TForm)
  explicit TMgsEventForm(vcl::TComponent* owner = nullptr) : vcl::TForm(owner) {}
  int Entered = 0;
  int Validated = 0;
  void GridLayout(rtl::TObject*, Integer& layout) { layout = 2; }
  void GridEnter(rtl::TObject*) { ++Entered; }
  void ColumnText(TZtMultiGridCustomColumn*, String& text) { text += u"!"; }
  void LookupValues(TZtMultiGridLookupColumn*) {}
  void RollValidated(TZtMultiGridCustomColumn*, bool, TZtParameters*, TZtValidate) { ++Validated; }
};

void MgsRegisterEventForm() {
  static const bool done = [] {
    rtl::RegisterPublishedClass<TMgsEventForm, vcl::TForm>()
        .Method<&TMgsEventForm::GridLayout>(u"GridLayout")
        .Method<&TMgsEventForm::GridEnter>(u"GridEnter")
        .Method<&TMgsEventForm::ColumnText>(u"ColumnText")
        .Method<&TMgsEventForm::LookupValues>(u"LookupValues")
        .Method<&TMgsEventForm::RollValidated>(u"RollValidated");
    return true;
  }();
  (void)done;
}

TEST(ZtMultiGridStreaming, EventsAndTheRollTextFieldReadBackBoundToTheNewForm) {
  MgsRegisterEventForm();
  TZtMultiGrid* grid = nullptr;
  auto* form = MgsNewForm<TMgsEventForm>(grid);
  grid->OnLayoutIndexNeeded = rtl::MethodOf<&TMgsEventForm::GridLayout>(form);
  grid->OnEnter = rtl::MethodOf<&TMgsEventForm::GridEnter>(form);
  auto* lookup = new TZtMultiGridLookupColumn(form);
  lookup->SetName(u"colKind");
  lookup->SetParentComponent(grid);
  lookup->OnGetTextEvent = rtl::MethodOf<&TMgsEventForm::ColumnText>(form);
  lookup->OnGetValues = rtl::MethodOf<&TMgsEventForm::LookupValues>(form);
  auto* roll = new TZtMultiGridRollColumn(form);
  roll->SetName(u"colPartner");
  roll->SetOrder(1);
  roll->SetParentComponent(grid);
  roll->SetTextField(u"Name");
  roll->OnBeforeValidate = rtl::MethodOf<&TMgsEventForm::RollValidated>(form);
  auto* plain = new TZtMultiGridRollColumn(form);
  plain->SetName(u"colOwnerless");
  plain->SetOrder(2);
  plain->SetParentComponent(grid);
  plain->SetTextField(u"");
  auto* coded = new TZtMultiGridRollColumn(form);
  coded->SetName(u"colCoded");
  coded->SetOrder(3);
  coded->SetParentComponent(grid);

  const std::string text = rtl::StringToUtf8(vcl::ComponentToText(form));
  for (const char* line : {"OnLayoutIndexNeeded = GridLayout", "OnEnter = GridEnter", "OnGetTextEvent = ColumnText",
                           "OnGetValues = LookupValues", "OnBeforeValidate = RollValidated", "TextField = 'Name'"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form);
  // "Code", what a new column has, is not written; an empty one is.
  EXPECT_TRUE(MgsWritten(stream, u"colOwnerless", u"TextField"));
  EXPECT_FALSE(MgsWritten(stream, u"colCoded", u"TextField"));
  EXPECT_NE(text.find("TextField = ''"), std::string::npos) << text;
  auto* read = rtl::NewObject<TMgsEventForm>(nullptr);
  read->SetName(u"Root");
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, read);
  auto* readGrid = dynamic_cast<TZtMultiGrid*>(read->FindComponent(u"Grid"));
  ASSERT_NE(readGrid, nullptr);
  Integer layout = 0;
  ASSERT_TRUE(bool(readGrid->OnLayoutIndexNeeded));
  readGrid->OnLayoutIndexNeeded(readGrid, layout);
  EXPECT_EQ(layout, 2);
  ASSERT_TRUE(bool(readGrid->OnEnter));
  readGrid->OnEnter(readGrid);
  EXPECT_EQ(read->Entered, 1);
  EXPECT_EQ(form->Entered, 0) << "bound to the form read, not the one written";
  auto* readLookup = dynamic_cast<TZtMultiGridLookupColumn*>(read->FindComponent(u"colKind"));
  ASSERT_NE(readLookup, nullptr);
  String cell = u"A";
  ASSERT_TRUE(bool(readLookup->OnGetTextEvent));
  readLookup->OnGetTextEvent(readLookup, cell);
  EXPECT_EQ(cell, u"A!");
  EXPECT_TRUE(bool(readLookup->OnGetValues));
  auto* readRoll = dynamic_cast<TZtMultiGridRollColumn*>(read->FindComponent(u"colPartner"));
  ASSERT_NE(readRoll, nullptr);
  EXPECT_EQ(readRoll->OwnTextField(), u"Name");
  ASSERT_TRUE(bool(readRoll->OnBeforeValidate));
  readRoll->OnBeforeValidate(readRoll, true, nullptr, vkLookUp);
  EXPECT_EQ(read->Validated, 1);
  auto* readPlain = dynamic_cast<TZtMultiGridRollColumn*>(read->FindComponent(u"colOwnerless"));
  ASSERT_NE(readPlain, nullptr);
  EXPECT_EQ(readPlain->OwnTextField(), u"") << "an empty text field stays empty, not the new column's Code";
  EXPECT_EQ(readPlain->TextField(), u"Code");
  rtl::TMemoryStream again;
  vcl::WriteComponentToStream(&again, read);
  EXPECT_EQ(filertest::StreamBytes(again), filertest::StreamBytes(stream));
  rtl::FreeObject(read);
  rtl::FreeObject(form);
}

TEST(ZtMultiGridStreaming, ColumnsSetAsideByTheVisibleLineReadBackIntoTheGrid) {
  TZtMultiGrid* grid = nullptr;
  vcl::TForm* form = MgsNewForm(grid);
  const struct {
    const char16_t* name;
    Integer line;
  } columns[] = {{u"colTop", 0}, {u"colBottom", 1}, {u"colBottomToo", 1}};
  for (const auto& c : columns) {
    auto* column = new TZtMultiGridColumn(form);
    column->SetName(c.name);
    column->SetLine(c.line);
    column->SetParentComponent(grid);
  }
  grid->SetVisibleLine(0);
  ASSERT_EQ(grid->ColumnCount(), 1);
  ASSERT_EQ(grid->HiddenColumns().size(), 2u);

  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form);
  stream.SetPosition(0);
  vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
  auto* readGrid = dynamic_cast<TZtMultiGrid*>(read->FindComponent(u"Grid"));
  ASSERT_NE(readGrid, nullptr);
  EXPECT_EQ(readGrid->VisibleLine(), -1);
  ASSERT_EQ(readGrid->ColumnCount(), 3) << "every column joins the grid read";
  for (const auto& c : columns) {
    auto* column = dynamic_cast<TZtMultiGridCustomColumn*>(read->FindComponent(c.name));
    ASSERT_NE(column, nullptr) << rtl::StringToUtf8(c.name);
    EXPECT_EQ(column->Grid(), readGrid) << rtl::StringToUtf8(c.name);
    EXPECT_EQ(column->Line(), c.line) << rtl::StringToUtf8(c.name);
  }
  // Showing one line again in the copy sets the same columns aside.
  readGrid->SetVisibleLine(0);
  EXPECT_EQ(readGrid->ColumnCount(), 1);
  EXPECT_EQ(readGrid->GetColumn(0)->Name(), u"colTop");
  rtl::FreeObject(read);
  rtl::FreeObject(form);
}

// A form with a grid and one column ("name: class") with one property line
// of the text form, as a binary component stream.
std::string MgsFormStream(const std::string& column, const std::string& line) {
  const std::string text = "object Root: TForm\n"
                           "  object Grid: TZtMultiGrid\n"
                           "    object " + column + "\n"
                           "      " + line + "\n"
                           "    end\n"
                           "  end\n"
                           "end\n";
  rtl::TMemoryStream in, out;
  in.WriteBuffer(text.data(), Integer(text.size()));
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &out);
  return filertest::StreamBytes(out);
}

// A column's place and size size what the grid lays out and draws for it
// (a list per layout, a height per line, the row bitmaps): a stream that
// names a place or a size beyond what a person lays out is refused where
// it says so, before the grid lays anything out, and reading it into a
// form leaves the form as it was; the API refuses the same values.
TEST(ZtMultiGridStreaming, APlaceBeyondWhatAPersonLaysOutIsRefused) {
  struct Case {
    const char* property;
    rtl::Int64 value;
    bool refused;
  };
  const Case cases[] = {
      {"Layout", 2147483647, true}, {"Line", 2147483647, true}, {"Order", 2147483647, true},
      {"Line", 1000000, true},      {"Layout", 256, true},      {"Order", 256, true},
      {"Line", -1, true},           {"Layout", -2147483647 - 1, true},
      {"Height", 2147483647, true}, {"Width", 2147483647, true}, {"Height", -1, true},
      {"Layout", 255, false},       {"Line", 255, false},       {"Order", 0, false},
      {"Height", 4096, false},      {"Width", 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.property << " = " << c.value);
    const std::string bytes =
        MgsFormStream("colName: TZtMultiGridColumn", std::string(c.property) + " = " + std::to_string(c.value));
    // Into a new form.
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    try {
      rtl::FreeObject(vcl::ReadComponentFromStream(&stream, nullptr));
      EXPECT_FALSE(c.refused) << "read";
    } catch (const vcl::EComponentReadError& e) {
      EXPECT_TRUE(c.refused) << rtl::StringToUtf8(e.Message());
      const std::string message = rtl::StringToUtf8(e.Message());
      EXPECT_NE(message.find("colName." + std::string(c.property) + " at offset"), std::string::npos) << message;
      EXPECT_NE(message.find("Invalid property value"), std::string::npos) << message;
    }
    // Into a form that has the grid and the column already.
    TZtMultiGrid* grid = nullptr;
    vcl::TForm* form = MgsNewForm(grid);
    auto* column = new TZtMultiGridColumn(form);
    column->SetName(u"colName");
    column->SetParentComponent(grid);
    stream.SetPosition(0);
    try {
      vcl::ReadComponentIntoRoot(&stream, form);
    } catch (const vcl::EComponentReadError&) {
    }
    if (c.refused) {
      EXPECT_EQ(grid->LayoutCount(), 1);
      EXPECT_EQ(column->Layout() + column->Line() + column->Order(), 0);
      EXPECT_EQ(column->Width(), 100);
      EXPECT_EQ(column->StoredHeight(), 19);
    }
    // Through the API.
    const auto set = [&] {
      const std::string p = c.property;
      const Integer v = Integer(c.value);
      if (p == "Layout") column->SetLayout(v);
      else if (p == "Line") column->SetLine(v);
      else if (p == "Order") column->SetOrder(v);
      else if (p == "Width") column->SetWidth(v);
      else column->SetHeight(v);
    };
    if (c.refused && c.value == Integer(c.value)) {
      EXPECT_THROW(set(), rtl::EPropertyError);
    } else if (!c.refused) {
      EXPECT_NO_THROW(set());
    }
    rtl::FreeObject(form);
  }
}

// Orders moved up by an insert stay within the highest: all move or none.
TEST(ZtMultiGridStreaming, InsertingBeforeTheHighestOrderMovesNothing) {
  TZtMultiGrid* grid = nullptr;
  vcl::TForm* form = MgsNewForm(grid);
  const auto add = [&](const char16_t* name, Integer order) {
    auto* column = new TZtMultiGridColumn(form);
    column->SetName(name);
    column->SetOrder(order);
    grid->AddColumn(column);
    return column;
  };
  TZtMultiGridColumn* low = add(u"colLow", 10);
  TZtMultiGridColumn* top = add(u"colTop", ZtMultiGridMaxPlace);
  auto* inserted = new TZtMultiGridColumn(form);
  inserted->SetName(u"colNew");
  inserted->SetOrder(5);
  EXPECT_THROW(grid->InsertColumn(inserted), rtl::EPropertyError);
  EXPECT_EQ(low->Order(), 10);
  EXPECT_EQ(top->Order(), ZtMultiGridMaxPlace);
  rtl::FreeObject(form);
}

// The kinds with words, dates and durations of their own publish only
// what they keep: a stream cannot give a Boolean column other words for
// true and false (its pick list), another kind, or rows to drop down.
TEST(ZtMultiGridStreaming, TheBooleanColumnsWordsAreNoneOfTheStreams) {
  struct Case {
    const char* line;
    bool refused;
  };
  const Case cases[] = {
      {"PickList.Strings = (\n        'Áno'\n        'Nie')", true},
      {"Kind = ckText", true},
      {"DropDownRows = 9", true},
      {"ButtonStyle = cbsNone", true},
      {"Caption = 'Zaplatené'", false},
      {"Width = 60", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string bytes = MgsFormStream("colFlag: TZtMultiGridBooleanColumn", c.line);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    vcl::TComponent* read = nullptr;
    try {
      read = vcl::ReadComponentFromStream(&stream, nullptr);
      EXPECT_FALSE(c.refused) << "read";
    } catch (const vcl::EComponentReadError& e) {
      EXPECT_TRUE(c.refused) << rtl::StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(u"does not exist"), String::npos) << rtl::StringToUtf8(e.Message());
    }
    if (!read) continue;
    auto* flag = dynamic_cast<TZtMultiGridBooleanColumn*>(read->FindComponent(u"colFlag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(rtl::StringToUtf8(flag->PickList()->Text()), "Nie\r\nÁno\r\n");
    EXPECT_EQ(flag->Kind(), ckLookup);
    rtl::FreeObject(read);
  }
  // What each kind publishes beyond the place, size, caption and field.
  const struct {
    const char* cls;
    std::vector<const char*> has, lacks;
  } kinds[] = {
      {"TZtMultiGridColumn", {"Kind", "PickList", "DropDownRows", "ButtonStyle", "AutoSize", "OnUserActionEvent"}, {}},
      {"TZtMultiGridBooleanColumn", {"OnUserActionEvent"}, {"Kind", "PickList", "DropDownRows", "Complete"}},
      {"TZtMultiGridDateColumn", {"ShowTime", "Complete"}, {"Kind", "PickList", "OnUserActionEvent"}},
      {"TZtMultiGridNumericTimeColumn", {"EditMask", "Complete"}, {"Kind", "PickList", "OnUserActionEvent"}},
      {"TZtMultiGridLookupColumn",
       {"Values", "TextFromField", "RefreshValuesInGetText", "OnGetValues", "OnRefreshColumnText"},
       {"Kind", "PickList", "DropDownRows", "OnAllowUserAction"}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.cls);
    vcl::TPersistentClass cls = vcl::GetClass(rtl::Utf8ToString(k.cls));
    ASSERT_NE(cls, nullptr);
    vcl::TComponent* sample = vcl::TComponentClass(cls).Create(nullptr);
    for (const char* p : k.has) EXPECT_NE(rtl::GetPropInfo(sample, rtl::Utf8ToString(p)), nullptr) << p;
    for (const char* p : k.lacks) EXPECT_EQ(rtl::GetPropInfo(sample, rtl::Utf8ToString(p)), nullptr) << p;
    rtl::FreeObject(sample);
  }
}

// The binary stream of a text form.
std::string MgsStream(const std::string& text) {
  rtl::TMemoryStream in, out;
  in.WriteBuffer(text.data(), Integer(text.size()));
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &out);
  return filertest::StreamBytes(out);
}

// A form "Root" with the grid and `columns` elastic columns on its line 0
// (orders counting up to the highest and round again), after a caption.
std::string MgsElasticStream(Integer columns) {
  std::string text = "object Root: TForm\n  Caption = 'HACKED'\n  object Grid: TZtMultiGrid\n";
  for (Integer i = 0; i < columns; ++i)
    text += "    object colE" + std::to_string(i) + ": TZtMultiGridColumn\n      Width = 10\n      Order = " +
            std::to_string(i % (ZtMultiGridMaxPlace + 1)) + "\n      Elastic = True\n    end\n";
  return MgsStream(text + "  end\nend\n");
}

// A form as a person's program makes it: a grid with two columns, bound
// through the form's data source to an open data set of numbers and names.
struct TMgsBoundForm {
  zt::TZtMemoryDataset Data;
  vcl::TForm* Form = nullptr;
  TZtMultiGrid* Grid = nullptr;
  TMgsBoundForm() {
    Data.FieldDefs()->Add(u"CISLO", vcl::ftInteger);
    Data.FieldDefs()->Add(u"NAZOV", vcl::ftString, 20);
    Data.Open();
    Data.AppendRecord({rtl::Variant(1), rtl::Variant(u"Prvy")});
    Form = MgsNewForm(Grid);
    Form->SetCaption(u"Platby");
    auto* source = new vcl::TDataSource(Form);
    source->SetName(u"Source");
    source->SetDataSet(&Data);
    for (const auto& [name, field, order] : {std::tuple{u"colA", u"CISLO", 0}, std::tuple{u"colB", u"NAZOV", 1}}) {
      auto* column = new TZtMultiGridColumn(Form);
      column->SetName(name);
      column->SetFieldName(field);
      column->SetOrder(order);
      column->SetParentComponent(Grid);
    }
    Grid->SetDataSource(source);
  }
  ~TMgsBoundForm() { rtl::FreeObject(Form); }
  TMgsBoundForm(const TMgsBoundForm&) = delete;
  TMgsBoundForm& operator=(const TMgsBoundForm&) = delete;
};

// The names of a grid's elastic columns.
std::vector<std::string> MgsElastic(vcl::TComponent* root) {
  std::vector<std::string> names;
  auto* grid = dynamic_cast<TZtMultiGrid*>(root->FindComponent(u"Grid"));
  if (!grid) return names;
  for (TZtMultiGridCustomColumn* c : grid->Columns())
    if (c->Elastic()) names.push_back(rtl::StringToUtf8(c->Name()));
  return names;
}

// Hostile streams of a form with a multi grid, read into a new form and
// into a form whose grid has two columns and is bound to an open data set:
// each is read whole, or refused where it says and the form read into
// stays as it was, whatever the stream changed before: many elastic
// columns on one line (the first keeps the flag), a column renamed to a
// name the form holds, a field the bound data set lacks, a reference to a
// component of another class than the property holds, and grid values
// out of their range.
TEST(ZtMultiGridStreaming, HostileFormStreamsAreReadWholeOrRefusedLeavingTheFormAsItWas) {
  vcl::UseHeadlessBackend();
  const std::string head = "object Root: TForm\n  Caption = 'HACKED'\n  object Grid: TZtMultiGrid\n";
  const std::string tail = "  end\nend\n";
  struct Case {
    const char* what;
    std::string stream;
    const char* intoNew;       // a part of the refusal; nullptr: read
    const char* intoExisting;  // the same, read into the bound form
    std::vector<std::string> elastic;  // read: the elastic columns
  };
  const Case cases[] = {
      {"three elastic columns on a line", MgsElasticStream(3), nullptr, nullptr, {"colE0"}},
      {"2,000 elastic columns on a line", MgsElasticStream(2000), nullptr, nullptr, {"colE0"}},
      {"a column renamed to a name the form holds",
       MgsStream(head + "    object colA: TZtMultiGridColumn\n      Width = 70\n      Name = 'colB'\n    end\n" + tail),
       nullptr, "Error reading colA.Name at offset", {}},
      {"a field the bound data set lacks",
       MgsStream(head + "    GapSize = 20\n    object colB: TZtMultiGridColumn\n      Caption = 'X'\n"
                        "      FieldName = 'NOPE'\n    end\n" + tail),
       nullptr, "Error reading colB.FieldName: Field 'NOPE' not found", {}},
      {"a data source that is a column",
       MgsStream(head + "    DataSource = colA\n    object colA: TZtMultiGridColumn\n    end\n" + tail),
       "Grid.DataSource at offset", "Grid.DataSource at offset", {}},
      {"a gap that overflows a sum", MgsStream(head + "    GapSize = -2147483647\n" + tail), "Grid.GapSize at offset",
       "Grid.GapSize at offset", {}},
      {"a gap wider than a cell", MgsStream(head + "    GapSize = 4097\n" + tail), "Grid.GapSize at offset",
       "Grid.GapSize at offset", {}},
      {"a default layout no column names", MgsStream(head + "    DefaultLayout = 256\n" + tail),
       "Grid.DefaultLayout at offset", "Grid.DefaultLayout at offset", {}},
      {"a negative default layout", MgsStream(head + "    DefaultLayout = -1\n" + tail),
       "Grid.DefaultLayout at offset", "Grid.DefaultLayout at offset", {}},
      {"the widest gap and the highest layout",
       MgsStream(head + "    GapSize = 4096\n    DefaultLayout = 255\n" + tail), nullptr, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.stream.data(), Integer(c.stream.size()));
    const auto refusedAs = [&](const char* expected, const auto& read) {
      stream.SetPosition(0);
      try {
        read();
        EXPECT_EQ(expected, nullptr) << "read";
        return false;
      } catch (const vcl::EComponentReadError& e) {
        const std::string message = rtl::StringToUtf8(e.Message());
        EXPECT_NE(expected, nullptr) << message;
        if (expected) {
          EXPECT_NE(message.find(expected), std::string::npos) << message;
        }
        return true;
      }
    };
    vcl::TComponent* fresh = nullptr;
    if (!refusedAs(c.intoNew, [&] { fresh = vcl::ReadComponentFromStream(&stream, nullptr); })) {
      EXPECT_EQ(MgsElastic(fresh), c.elastic);
      rtl::FreeObject(fresh);
    }
    TMgsBoundForm bound;
    const String before = filertest::DescribeTree(bound.Form);
    if (refusedAs(c.intoExisting, [&] { vcl::ReadComponentIntoRoot(&stream, bound.Form); })) {
      EXPECT_EQ(filertest::DescribeTree(bound.Form), before);
      EXPECT_EQ(bound.Grid->ColumnCount(), 2);
      EXPECT_EQ(bound.Grid->LayoutCount(), 1);
    } else {
      EXPECT_EQ(MgsElastic(bound.Form), c.elastic);
      EXPECT_EQ(bound.Form->Caption(), u"HACKED") << "read whole";
    }
  }
}

// More hostile streams, read into a form whose grid marks rows (two of
// three marked), tells its marks to a record-count panel and has an
// elastic column: a refused stream leaves every component of the form as
// it was, not only those it named, and the person's marks too. An
// elastic column read outside its grid (the grid not loading, so the
// layout pass runs at once) took the flag off the form's elastic column,
// which a later refusal did not give back; multi-select turned off by a
// stream that was then refused dropped the marks and changed the panel.
TEST(ZtMultiGridStreaming, RefusedStreamsLeaveEveryComponentAndTheMarksAsTheyWere) {
  vcl::UseHeadlessBackend();
  struct TMarkedForm {
    TMgsBoundForm Bound;
    TZtMultiGridColumn* Elastic = nullptr;
    zt::TZtInfoGridPanel* Info = nullptr;
    TMarkedForm() {
      Bound.Data.AppendRecord({rtl::Variant(2), rtl::Variant(u"Druhy")});
      Bound.Data.AppendRecord({rtl::Variant(3), rtl::Variant(u"Treti")});
      Elastic = new TZtMultiGridColumn(Bound.Form);
      Elastic->SetName(u"colC");
      Elastic->SetOrder(2);
      Elastic->SetElastic(true);
      Elastic->SetParentComponent(Bound.Grid);
      Info = new zt::TZtInfoGridPanel(Bound.Form);
      Info->SetName(u"Info");
      Info->SetParent(Bound.Form);
      Bound.Grid->SetInfoGridPanel(Info);
      Bound.Grid->SetOptions(Bound.Grid->Options() + TZtMultiGridOptions{goMultiSelect});
      Bound.Data.First();
      Bound.Grid->SelectAll();
      Bound.Data.Last();
      // The last one unmarked again, as Insert toggles it.
      Bound.Grid->Perform(vcl::WM_KEYDOWN, vcl::VK_INSERT, 0);
    }
  };
  const std::string tail = "end\n";
  const struct {
    const char* What;
    std::string Stream;
    const char* Refusal;
  } cases[] = {
      {"an elastic column read outside its grid, then a field the data set lacks",
       MgsStream("object Root: TForm\n  Caption = 'HACKED'\n"
                 "  component colA: TZtMultiGridColumn\n    Elastic = True\n  end\n"
                 "  component colB: TZtMultiGridColumn\n    FieldName = 'NOPE'\n  end\n" + tail),
       "Error reading colB.FieldName: Field 'NOPE' not found"},
      {"multi-select turned off, then a field the data set lacks",
       MgsStream("object Root: TForm\n  Caption = 'HACKED'\n  object Grid: TZtMultiGrid\n"
                 "    Options = [goHeaders, goRowLines, goColLines]\n"
                 "    object colB: TZtMultiGridColumn\n      FieldName = 'NOPE'\n    end\n  end\n" + tail),
       "Error reading colB.FieldName: Field 'NOPE' not found"},
      {"multi-select turned off, then a gap out of range",
       MgsStream("object Root: TForm\n  object Grid: TZtMultiGrid\n    Options = [goHeaders]\n"
                 "    GapSize = 5000\n  end\n" + tail),
       "Grid.GapSize at offset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TMarkedForm f;
    ASSERT_EQ(f.Bound.Grid->SelectedRows()->Count(), 2);
    ASSERT_EQ(MgsElastic(f.Bound.Form), std::vector<std::string>{"colC"});
    const String before = filertest::DescribeTree(f.Bound.Form);
    const TRect panel = f.Info->BoundsRect();
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.Stream.data(), Integer(c.Stream.size()));
    stream.SetPosition(0);
    std::string message;
    try {
      vcl::ReadComponentIntoRoot(&stream, f.Bound.Form);
    } catch (const vcl::EComponentReadError& e) {
      message = rtl::StringToUtf8(e.Message());
    }
    EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
    EXPECT_EQ(rtl::StringToUtf8(filertest::DescribeTree(f.Bound.Form)), rtl::StringToUtf8(before));
    EXPECT_EQ(MgsElastic(f.Bound.Form), std::vector<std::string>{"colC"});
    EXPECT_EQ(f.Bound.Grid->SelectedRows()->Count(), 2) << "the person's marks";
    EXPECT_TRUE(f.Bound.Grid->MultiSelect());
    EXPECT_EQ(f.Info->BoundsRect(), panel) << "the panel";
  }
  // Read whole, the same stream without its fault turns multi-select off
  // and the marks go.
  TMarkedForm f;
  const std::string whole = MgsStream("object Root: TForm\n  object Grid: TZtMultiGrid\n    Options = [goHeaders]\n"
                                      "  end\nend\n");
  rtl::TMemoryStream stream;
  stream.WriteBuffer(whole.data(), Integer(whole.size()));
  stream.SetPosition(0);
  vcl::ReadComponentIntoRoot(&stream, f.Bound.Form);
  EXPECT_FALSE(f.Bound.Grid->MultiSelect());
  EXPECT_EQ(f.Bound.Grid->SelectedRows()->Count(), 0);
}

// A stream that moves the grid to another data source together with its
// columns' fields is read whole into the form: each field is looked up in
// the source the read leaves the grid with. One that leaves a column on a
// field the new source lacks is refused, and so is the same move by code,
// which then changes nothing (neither the source nor the person's marks).
TEST(ZtMultiGridStreaming, AStreamMovesTheGridToAnotherSourceWithItsColumnsFields) {
  vcl::UseHeadlessBackend();
  const struct {
    const char* What;
    std::string Stream;
    const char* Refusal;  // nullptr: read whole
  } cases[] = {
      {"both columns to the new source's field",
       MgsStream("object Root: TForm\n  object Grid: TZtMultiGrid\n    DataSource = Other\n"
                 "    object colA: TZtMultiGridColumn\n      FieldName = 'X'\n    end\n"
                 "    object colB: TZtMultiGridColumn\n      FieldName = 'X'\n    end\n  end\nend\n"),
       nullptr},
      {"one column left on a field the new source lacks",
       MgsStream("object Root: TForm\n  object Grid: TZtMultiGrid\n    DataSource = Other\n"
                 "    object colA: TZtMultiGridColumn\n      FieldName = 'X'\n    end\n  end\nend\n"),
       "Field 'NAZOV' not found"},
      {"a column on a field neither source has",
       MgsStream("object Root: TForm\n  object Grid: TZtMultiGrid\n    DataSource = Other\n"
                 "    object colA: TZtMultiGridColumn\n      FieldName = 'X'\n    end\n"
                 "    object colB: TZtMultiGridColumn\n      FieldName = 'Y'\n    end\n  end\nend\n"),
       "Error reading colB.FieldName: Field 'Y' not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TMgsBoundForm f;
    zt::TZtMemoryDataset other;
    other.FieldDefs()->Add(u"X", vcl::ftInteger);
    other.Open();
    other.AppendRecord({rtl::Variant(42)});
    auto* otherSource = new vcl::TDataSource(f.Form);
    otherSource->SetName(u"Other");
    otherSource->SetDataSet(&other);
    f.Grid->SetOptions(f.Grid->Options() + TZtMultiGridOptions{goMultiSelect});
    f.Grid->SelectAll();
    ASSERT_EQ(f.Grid->SelectedRows()->Count(), 1);
    vcl::TDataSource* before = f.Grid->DataSource();
    // The same move by code is refused before anything changes.
    EXPECT_ANY_THROW(f.Grid->SetDataSource(otherSource));
    EXPECT_EQ(f.Grid->DataSource(), before);
    EXPECT_EQ(f.Grid->SelectedRows()->Count(), 1) << "the marks";
    const String tree = filertest::DescribeTree(f.Form);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.Stream.data(), Integer(c.Stream.size()));
    stream.SetPosition(0);
    std::string message;
    try {
      vcl::ReadComponentIntoRoot(&stream, f.Form);
    } catch (const vcl::EComponentReadError& e) {
      message = rtl::StringToUtf8(e.Message());
    }
    if (c.Refusal) {
      EXPECT_NE(message.find(c.Refusal), std::string::npos) << message;
      EXPECT_EQ(rtl::StringToUtf8(filertest::DescribeTree(f.Form)), rtl::StringToUtf8(tree));
      EXPECT_EQ(f.Grid->DataSource(), before);
      EXPECT_EQ(f.Grid->SelectedRows()->Count(), 1) << "the marks";
    } else {
      EXPECT_EQ(message, "");
      EXPECT_EQ(f.Grid->DataSource(), otherSource);
      for (TZtMultiGridCustomColumn* column : f.Grid->Columns()) {
        ASSERT_NE(column->Field(), nullptr) << rtl::StringToUtf8(column->Name());
        EXPECT_EQ(column->Field()->DataSet(), &other);
        EXPECT_EQ(rtl::StringToUtf8(column->DisplayText()), "42");
      }
    }
    f.Grid->SetDataSource(nullptr);
  }
}

// The peak of the memory the process holds (its resident set's high-water
// mark), and what it holds now; the peak is reset to that.
size_t MgsPeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}
size_t MgsResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(line.substr(6))) * 1024;
  return 0;
}
bool MgsResetPeak() {
  // Freed memory goes back first, so that memory used again counts too.
  malloc_trim(0);
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return bool(clear);
}

// A grid's stream of 5,000 and 50,000 named columns, each with its field,
// caption, width and place, read into a new form and into the form it was
// written from: the memory the read takes at its peak stays within 20
// times the stream's bytes at both sizes (a column kept a copy of every
// format setting, names of months and days included: 48 times the stream
// into a new form, 91 into the existing one).
TEST(ZtMultiGridStreaming, AGridsStreamTakesWithinTwentyTimesItsBytes) {
  if (kSanitized) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  if (!MgsResetPeak()) GTEST_SKIP() << "the peak of the resident set cannot be reset here";
  for (const Integer count : {5000, 50000}) {
    SCOPED_TRACE(count);
    TZtMultiGrid* grid = nullptr;
    vcl::TForm* form = MgsNewForm(grid);
    grid->BeginLoading();
    for (Integer i = 0; i < count; ++i) {
      auto* c = new TZtMultiGridColumn(form);
      c->SetName(u"colStlpec" + rtl::IntToStr(i));
      c->SetFieldName(u"POLE" + rtl::IntToStr(i));
      c->SetCaption(u"Stĺpec " + rtl::IntToStr(i));
      c->SetWidth(60 + i % 40);
      c->SetLine(i / (ZtMultiGridMaxPlace + 1) % (ZtMultiGridMaxPlace + 1));
      c->SetOrder(i % (ZtMultiGridMaxPlace + 1));
      c->SetParentComponent(grid);
    }
    grid->Loaded();
    rtl::TMemoryStream stream;
    vcl::WriteComponentToStream(&stream, form);
    const double bytes = double(stream.Size());
    // Into a new form.
    stream.SetPosition(0);
    MgsResetPeak();
    const size_t before = MgsResidentBytes();
    vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
    const double fresh = double(MgsPeakBytes() - before) / bytes;
    ASSERT_EQ(dynamic_cast<TZtMultiGrid*>(read->FindComponent(u"Grid"))->ColumnCount(), count);
    rtl::FreeObject(read);
    // Into the form it was written from.
    stream.SetPosition(0);
    MgsResetPeak();
    const size_t beforeInto = MgsResidentBytes();
    vcl::ReadComponentIntoRoot(&stream, form);
    const double into = double(MgsPeakBytes() - beforeInto) / bytes;
    EXPECT_EQ(grid->ColumnCount(), count);
    rtl::FreeObject(form);
    EXPECT_LT(fresh, 20.0) << "into a new form: " << fresh << " bytes a byte of " << bytes;
    EXPECT_LT(into, 20.0) << "into the existing form: " << into << " bytes a byte of " << bytes;
    std::printf("%d columns, %.0f bytes: %.1fx into a new form, %.1fx into the existing one\n", int(count), bytes,
                fresh, into);
  }
}

// A short stream that sizes a grid 10,000 pixels square, shown on a screen
// of its usual size: the first paint keeps bitmaps for the rows and the
// width the screen shows, not for the whole grid (784 MB before; a few
// megabytes now), as a grid that fits the screen does.
TEST(ZtMultiGridStreaming, AGridSizedFarPastTheScreenPaintsWhatTheScreenShows) {
  if (kSanitized) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  if (!MgsResetPeak()) GTEST_SKIP() << "the peak of the resident set cannot be reset here";
  // Shown as on a person's screen: windows keep their pixels.
  const auto interactive = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true);
  const struct {
    const char* What;
    Integer Size;
    size_t Bound;  // bytes at the peak of the first paint
  } cases[] = {{"10,000 pixels square", 10000, 8u << 20}, {"within the screen", 400, 8u << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const std::string size = std::to_string(c.Size);
    // The form of a usual size, the grid in it as large as the stream says.
    const std::string bytes = MgsStream("object Root: TForm\n  Width = 800\n  Height = 600\n"
                                        "  object Grid: TZtMultiGrid\n    Width = " + size + "\n    Height = " +
                                        size + "\n  end\nend\n");
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    auto* form = static_cast<vcl::TForm*>(vcl::ReadComponentFromStream(&stream, nullptr));
    auto* grid = dynamic_cast<TZtMultiGrid*>(form->FindComponent(u"Grid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->Width(), c.Size);
    MgsResetPeak();
    const size_t before = MgsResidentBytes();
    form->Show();
    vcl::Application->ProcessMessages();
    form->Update();
    const size_t peak = MgsPeakBytes() - before;
    EXPECT_GT(grid->RowsCopied(), 0) << "painted";
    EXPECT_LT(peak, c.Bound) << "the first paint took " << (peak >> 20) << " MB of a stream of " << bytes.size()
                             << " bytes";
    std::printf("%s (a stream of %zu bytes): the first paint took %zu KB\n", c.What, bytes.size(), peak >> 10);
    rtl::FreeObject(form);
  }
  vcl::UseHeadlessBackend();
  vcl::SetInteractiveCheck(interactive);
}

// A form whose grid shows one line keeps the columns it set aside when a
// stream of itself is read into it, and a refused stream that placed one
// of them leaves the shown and the set-aside columns as they were.
TEST(ZtMultiGridStreaming, ColumnsSetAsideStayAsideWhenAStreamIsReadIntoTheForm) {
  TZtMultiGrid* grid = nullptr;
  vcl::TForm* form = MgsNewForm(grid);
  TZtMultiGridColumn* bottom = nullptr;
  for (const auto& [name, line] : {std::pair{u"colTop", 0}, std::pair{u"colBottom", 1}}) {
    auto* column = new TZtMultiGridColumn(form);
    column->SetName(name);
    column->SetLine(line);
    column->SetParentComponent(grid);
    if (line == 1) bottom = column;
  }
  grid->SetVisibleLine(0);
  rtl::TMemoryStream own;
  vcl::WriteComponentToStream(&own, form);
  own.SetPosition(0);
  vcl::ReadComponentIntoRoot(&own, form);
  EXPECT_EQ(grid->ColumnCount(), 1);
  ASSERT_EQ(grid->HiddenColumns().size(), 1u);
  EXPECT_EQ(bottom->AsideGrid(), grid);

  const String before = filertest::DescribeTree(form);
  const std::string hostile = MgsStream(
      "object Root: TForm\n  Caption = 'HACKED'\n  object Grid: TZtMultiGrid\n"
      "    object colBottom: TZtMultiGridColumn\n      Width = 70\n    end\n"
      "    object colTop: TZtMultiGridColumn\n      Name = 'colBottom'\n    end\n  end\nend\n");
  rtl::TMemoryStream stream;
  stream.WriteBuffer(hostile.data(), Integer(hostile.size()));
  stream.SetPosition(0);
  EXPECT_THROW(vcl::ReadComponentIntoRoot(&stream, form), vcl::EComponentReadError);
  EXPECT_EQ(filertest::DescribeTree(form), before);
  EXPECT_EQ(grid->ColumnCount(), 1);
  ASSERT_EQ(grid->HiddenColumns().size(), 1u);
  EXPECT_EQ(bottom->AsideGrid(), grid);
  EXPECT_EQ(bottom->Width(), 100);
  rtl::FreeObject(form);
}

// The record-count panel is written by reference and read back bound.
TEST(ZtMultiGridStreaming, TheRecordCountPanelReadsBackBoundToTheGrid) {
  TZtMultiGrid* grid = nullptr;
  vcl::TForm* form = MgsNewForm(grid);
  auto* panel = new zt::TZtInfoGridPanel(form);
  panel->SetName(u"Info");
  panel->SetParent(form);
  grid->SetInfoGridPanel(panel);
  const std::string text = rtl::StringToUtf8(vcl::ComponentToText(form));
  EXPECT_NE(text.find("InfoGridPanel = Info"), std::string::npos) << text;
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, form);
  stream.SetPosition(0);
  vcl::TComponent* read = vcl::ReadComponentFromStream(&stream, nullptr);
  auto* readGrid = dynamic_cast<TZtMultiGrid*>(read->FindComponent(u"Grid"));
  ASSERT_NE(readGrid, nullptr);
  EXPECT_EQ(readGrid->InfoGridPanel(), read->FindComponent(u"Info"));
  // Freeing the panel leaves the grid without it.
  rtl::FreeObject(read->FindComponent(u"Info"));
  EXPECT_EQ(readGrid->InfoGridPanel(), nullptr);
  rtl::FreeObject(read);
  rtl::FreeObject(form);
}

// The grid's window parameters, as the window is made with them.
class TMgsParamsGrid : public TZtMultiGrid {
 public:
  using TZtMultiGrid::TZtMultiGrid;
  vcl::TCreateParams Params() {
    vcl::TCreateParams params;
    CreateParams(params);
    return params;
  }
};

TEST(ZtMultiGridStreaming, BorderStyleGivesTheWindowASunkenEdge) {
  vcl::UseHeadlessBackend();
  const struct {
    vcl::TBorderStyle style;
    bool edge;
  } cases[] = {{vcl::bsNone, false}, {vcl::bsSingle, true}};
  for (const auto& c : cases) {
    TMgsParamsGrid grid(nullptr);
    grid.SetBorderStyle(c.style);
    const vcl::TCreateParams params = grid.Params();
    EXPECT_EQ((params.ExStyle & vcl::WS_EX_CLIENTEDGE) != 0, c.edge) << int(c.style);
    EXPECT_EQ(params.Style & vcl::WS_BORDER, 0u) << int(c.style);
    EXPECT_NE(params.Style & vcl::WS_CLIPCHILDREN, 0u);
    EXPECT_EQ(params.WindowClassStyle & (vcl::CS_HREDRAW | vcl::CS_VREDRAW), 0u) << "no full redraw on resizing";
  }
}

// A refused read into a form undoes what the setters it ran changed on
// their own: an elastic column is not sized by its text, so making one
// elastic takes its AutoSize off; the stream is refused later (a field
// the bound data set lacks, which only the form's own grid sees) and the
// column is sized by its text again. The form writes what it wrote.
std::string ZtMgSideEffectBytes(vcl::TComponent* root) {
  rtl::TMemoryStream m;
  vcl::WriteComponentToStream(&m, root);
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

TEST(ZtMultiGridStreamingSideEffects, ARefusedReadPutsBackWhatASetterChangedOnItsOwn) {
  mgtest::TMgForm form(3), other(3);
  form.Number->SetAutoSize(true);
  form.Amount->SetElastic(true);
  // The other form's stream: the number column elastic, the amount one
  // sized by its text, and a column bound to a field the payments lack.
  other.Grid->SetDataSource(nullptr);
  other.Number->SetElastic(true);
  other.Amount->SetAutoSize(true);
  other.Paid->SetFieldName(u"CHYBA");
  const std::string stream = ZtMgSideEffectBytes(other.Form), before = ZtMgSideEffectBytes(form.Form);
  rtl::TMemoryStream in;
  in.WriteBuffer(stream.data(), Integer(stream.size()));
  in.SetPosition(0);
  EXPECT_THROW(vcl::ReadComponentIntoRoot(&in, form.Form), vcl::EReadError);
  EXPECT_TRUE(form.Number->AutoSize());
  EXPECT_FALSE(form.Number->Elastic());
  EXPECT_TRUE(form.Amount->Elastic());
  EXPECT_FALSE(form.Amount->AutoSize());
  EXPECT_TRUE(ZtMgSideEffectBytes(form.Form) == before) << "the refused read changed the form";
}

// A hidden column keeps the width it shows with again: it is what the
// stream holds, so a form read back, or a refused read that had set it,
// leaves the column as wide as it was when it shows.
TEST(ZtMultiGridStreamingSideEffects, AHiddenColumnKeepsTheWidthItShowsWith) {
  {
    mgtest::TMgForm form(3), other(3);
    form.Amount->SetVisible(false);
    other.Grid->SetDataSource(nullptr);
    other.Amount->SetWidth(50);
    other.Paid->SetFieldName(u"CHYBA");
    const std::string stream = ZtMgSideEffectBytes(other.Form);
    rtl::TMemoryStream in;
    in.WriteBuffer(stream.data(), Integer(stream.size()));
    in.SetPosition(0);
    EXPECT_THROW(vcl::ReadComponentIntoRoot(&in, form.Form), vcl::EReadError);
    form.Amount->SetVisible(true);
    EXPECT_EQ(form.Amount->Width(), 120) << "after a refused read";
  }
  {
    mgtest::TMgForm form(3), fresh(3);
    form.Amount->SetVisible(false);
    form.Paid->SetVisible(false);
    const std::string stream = ZtMgSideEffectBytes(form.Form);
    rtl::TMemoryStream in;
    in.WriteBuffer(stream.data(), Integer(stream.size()));
    in.SetPosition(0);
    vcl::ReadComponentIntoRoot(&in, fresh.Form);
    EXPECT_FALSE(fresh.Amount->Visible());
    fresh.Amount->SetVisible(true);
    fresh.Paid->SetVisible(true);
    EXPECT_EQ(fresh.Amount->Width(), 120) << "read into another form";
    EXPECT_EQ(fresh.Paid->Width(), 80) << "read into another form";
  }
}

}  // namespace
