// The multi grid in the component stream: its columns are written under it
// and read back into the grid they were written under, also one that is
// not visible; a column's stream defaults are not written.
#include "base/lib/mgrid/uZtMultiGridStreaming.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/lib/mgrid/uZtMultiGrid.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerTestSupport.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"

namespace {

using namespace zt::mg;

bool MgsWritten(rtl::TStream& stream, const char16_t* component, const char16_t* property) {
  const std::vector<String> written = filertest::WrittenProperties(stream, component);
  return std::find(written.begin(), written.end(), String(property)) != written.end();
}

TEST(ZtMultiGridStreaming, ColumnsReadBackIntoTheGridTheyWereWrittenUnder) {
  vcl::UseHeadlessBackend();
  if (!vcl::GetClass(u"TForm")) vcl::RegisterClass(vcl::TForm::StaticClass());
  vcl::TForm* form = rtl::NewObject<vcl::TForm>(nullptr);
  form->SetName(u"Root");
  auto* grid = new TZtMultiGrid(form);
  grid->SetName(u"Grid");
  grid->SetParent(form);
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

}  // namespace
