// The data-aware code editor on a memory data set: the first key on a
// browsed record enters edit mode and stays undoable, Escape brings the
// stored text back, a wide memo goes in and out as UTF-16 byte for byte,
// a hidden field shows "*****", the designer shows the editor's name, and
// text dragged inside the editor edits the record.
#include "adopted/zal/uZALSynEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/codeedit/CodeEditTestSupport.h"
#include "adopted/zal/rx/RxMemDS.h"
#include "base/lib/Core/iDataSet.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclTestSupport.h"
#include "zt/zcl/uHelperTControl.h"

namespace {

using namespace zt;
using namespace vcl;

// A memory table ID, NAME, SCRIPT (wide memo), SECRET; SECRET is hidden by
// the data protection.
class TZalSynProtectedData : public TRxMemoryData, public virtual IZtDatasetDataProtection {
 public:
  ZT_INTERFACE_TABLE(TRxMemoryData, IZtDatasetDataProtection)
  bool Accessible(StringView fieldName, StringView) override { return fieldName != u"SECRET"; }
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
};

std::string ZalSynBytes(TDataSet& ds, const char16_t* field) {
  std::unique_ptr<rtl::TStream> s = ds.CreateBlobStream(ds.FieldByName(field), bmRead);
  std::string out(size_t(s->Size()), '\0');
  s->ReadBuffer(out.data(), Integer(out.size()));
  return out;
}

std::string ZalSynUtf16(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    out += char(*p & 0xFF);
    out += char(*p >> 8);
  }
  return out;
}

class ZALSynEditTest : public codeedittest::THeadlessFormTest {
 protected:
  void SetUp() override {
    Data = std::make_unique<TZalSynProtectedData>();
    Data->FieldDefs()->Add(u"ID", ftInteger);
    Data->FieldDefs()->Add(u"NAME", ftString, 40);
    Data->FieldDefs()->Add(u"SCRIPT", ftWideMemo);
    Data->FieldDefs()->Add(u"SECRET", ftString, 20);
    Data->Open();
    Data->AppendRecord({Variant(1), Variant(String(u"alpha")), Variant::Null(), Variant(String(u"pin"))});
    Data->AppendRecord({Variant(2), Variant(String(u"beta")), Variant::Null(), Variant(String(u"pin2"))});
    Data->First();
    Source = new TDataSource(nullptr);
    Source->SetDataSet(Data.get());
    MakeForm(400, 300);
    Edit = new TZALSynEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(0, 0, 400, 200);
    Edit->OnLoadData() = rtl::MethodOf<&ZALSynEditTest::Loaded>(this);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 220, 100, 24);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    codeedittest::THeadlessFormTest::TearDown();
    delete Source;
    Data.reset();
  }
  void Bind(const char16_t* field) {
    Edit->SetDataSource(Source);
    Edit->SetDataField(field);
  }
  void Loaded(TObject*) { ++Loads; }
  std::string Text() const { return rtl::StringToUtf8(Edit->Text()); }

  std::unique_ptr<TZalSynProtectedData> Data;
  TDataSource* Source = nullptr;
  TZALSynEdit* Edit = nullptr;
  TEdit* Other = nullptr;
  int Loads = 0;
};

TEST_F(ZALSynEditTest, FirstKeyOnABrowsedRecordEditsWithoutReloadingAndStaysUndoable) {
  Bind(u"NAME");
  EXPECT_EQ(Text(), "alpha");
  EXPECT_GE(Loads, 1);
  EXPECT_EQ(Edit->Field(), Data->FieldByName(u"NAME"));
  Edit->SetFocus();
  Application->ProcessMessages();
  Key(VK_END);
  Type(u"X");
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_EQ(Text(), "alphaX");
  ASSERT_TRUE(Edit->CanUndo());
  Key(u'Z', {ssCtrl});
  EXPECT_EQ(Text(), "alpha");
  Type(u"2");
  // Leaving writes the text to the field; posting keeps it.
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(rtl::StringToUtf8(Data->FieldByName(u"NAME")->AsString()), "alpha2");
  Data->Post();
  // Another record is loaded as it comes.
  Data->Next();
  EXPECT_EQ(Text(), "beta");
  Data->First();
  EXPECT_EQ(Text(), "alpha2");
}

TEST_F(ZALSynEditTest, EscapeBringsTheStoredTextBack) {
  Bind(u"NAME");
  Edit->SetFocus();
  Application->ProcessMessages();
  Type(u"zz");
  EXPECT_EQ(Text(), "zzalpha");
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(), "alpha");
}

TEST_F(ZALSynEditTest, AWideMemoGoesInAndOutAsUtf16WithoutAByteOrderMark) {
  const char16_t* stored = u"begin\r\n  Názov := 'ľ';\r\nend;\r\n";
  Data->Edit();
  {
    std::unique_ptr<rtl::TStream> s = Data->CreateBlobStream(Data->FieldByName(u"SCRIPT"), bmWrite);
    const std::string bytes = ZalSynUtf16(stored);
    s->WriteBuffer(bytes.data(), Integer(bytes.size()));
  }
  Data->Post();
  Bind(u"SCRIPT");
  EXPECT_EQ(Edit->Lines()->Count(), 3);
  EXPECT_EQ(rtl::StringToUtf8(Edit->LineText(2)), "  Názov := 'ľ';");
  EXPECT_FALSE(Edit->Modified());
  EXPECT_FALSE(Edit->CanUndo());
  // Unchanged, it is written back byte for byte.
  Data->Edit();
  Data->Post();
  EXPECT_EQ(ZalSynBytes(*Data, u"SCRIPT"), ZalSynUtf16(stored));
  // Changed, the new text goes in the same form.
  Edit->SetFocus();
  Application->ProcessMessages();
  Edit->SetCaretXY(BufferCoord(1, 3));
  Type(u"x");
  Other->SetFocus();
  Application->ProcessMessages();
  Data->Post();
  EXPECT_EQ(ZalSynBytes(*Data, u"SCRIPT"), ZalSynUtf16(u"begin\r\n  Názov := 'ľ';\r\nxend;\r\n"));
}

TEST_F(ZALSynEditTest, AHiddenFieldShowsStarsAndCannotBeEdited) {
  Bind(u"SECRET");
  Edit->SetReadOnly(false);
  EXPECT_EQ(Text(), "*****");
  EXPECT_TRUE(Edit->ReadOnly());
  Edit->SetFocus();
  Application->ProcessMessages();
  Type(u"a");
  EXPECT_EQ(Text(), "*****");
  EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(ZALSynEditTest, WithoutAFieldTheDesignerShowsTheName) {
  // A closed data set has no field yet.
  Edit->SetName(u"synScript");
  Data->Close();
  Bind(u"NAME");
  EXPECT_EQ(Edit->Field(), nullptr);
  TComponentHelper::CallSetDesigning(Edit, true, false);
  Edit->Loaded();
  EXPECT_EQ(Text(), "synScript");
  TComponentHelper::CallSetDesigning(Edit, false, false);
  // Unbound it is a plain code editor.
  Edit->SetDataSource(nullptr);
  EXPECT_EQ(Edit->DataSource(), nullptr);
  EXPECT_EQ(rtl::StringToUtf8(Edit->DataField()), "");
  Edit->SetText(u"");
  Edit->SetFocus();
  Application->ProcessMessages();
  Type(u"free");
  EXPECT_EQ(Text(), "free");
}

// Text dragged inside the editor is an edit: the browsed record goes into
// edit mode and leaving the editor writes the moved text.
TEST_F(ZALSynEditTest, DroppingDraggedTextEditsTheRecord) {
  Bind(u"NAME");
  Edit->SetFocus();
  Application->ProcessMessages();
  Edit->SetCaretAndSelection(BufferCoord(3, 1), BufferCoord(1, 1), BufferCoord(3, 1));
  ASSERT_EQ(Data->State(), dsBrowse);
  const auto at = [&](Integer ch, Integer dx) {
    const TPoint p = Edit->RowColumnToPixels(Edit->BufferToDisplayPos(BufferCoord(ch, 1)));
    return Edit->ClientToScreen(TPoint(p.X + dx, p.Y + Edit->LineHeight() / 2));
  };
  StartDrag(at(1, Edit->CharWidth() / 2));
  Drop(at(6, 1));
  EXPECT_EQ(Text(), "phaal");
  EXPECT_EQ(Data->State(), dsEdit);
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(rtl::StringToUtf8(Data->FieldByName(u"NAME")->AsString()), "phaal");
}

}  // namespace
