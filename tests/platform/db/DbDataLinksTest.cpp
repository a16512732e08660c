#include "platform/db/DbDataLinks.h"

#include <gtest/gtest.h>

#include "platform/db/DbConsts.h"
#include "platform/db/DbTestSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace vcltest {
namespace {

using rtl::S;


// A control bound to one field: it shows the field's display text and
// writes its own text back when asked.
struct TEditControl : rtl::TObject {
  TFieldDataLink link;
  String text;
  TLog log;

  TEditControl() {
    link.OnDataChange = rtl::MethodOf<&TEditControl::DataChange>(this);
    link.OnEditingChange = rtl::MethodOf<&TEditControl::EditingChange>(this);
    link.OnUpdateData = rtl::MethodOf<&TEditControl::UpdateData>(this);
    link.OnActiveChange = rtl::MethodOf<&TEditControl::ActiveChange>(this);
  }
  void DataChange(rtl::TObject*) {
    text = link.Field() ? link.Field()->DisplayText() : String();
    log.push_back("data " + rtl::StringToUtf8(text));
  }
  void EditingChange(rtl::TObject*) { log.push_back(link.Editing() ? "editing" : "browsing"); }
  void UpdateData(rtl::TObject*) {
    log.push_back("update");
    link.Field()->SetText(text);
  }
  void ActiveChange(rtl::TObject*) { log.push_back(link.Active() ? "active" : "inactive"); }
  // The user types a new text.
  void Type(const String& value) {
    if (!link.Edit()) return;
    text = value;
    link.Modified();
  }
};

TEST(DbDataLinks, AFieldDataLinkShowsEditsAndPostsAValue) {
  auto ds = MakeNumbered(3);
  TDataSource source;
  source.SetDataSet(ds.get());
  TEditControl edit;
  edit.link.SetDataSource(&source);
  edit.link.SetFieldName(u"NAME");
  EXPECT_EQ(edit.text, u"Name 1");
  EXPECT_EQ(edit.log, (TLog{"active", "data Name 1"}));
  ds->Next();
  EXPECT_EQ(edit.text, u"Name 2");

  edit.log.clear();
  edit.Type(S("Nový"));
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(edit.link.Editing());
  EXPECT_TRUE(edit.link.IsModified());
  ds->Post();
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), S("Nový"));
  EXPECT_EQ(edit.text, S("Nový"));
  EXPECT_FALSE(edit.link.IsModified());
  EXPECT_EQ(edit.log, (TLog{"editing", "data Name 2", "update", "browsing", "data Nový"}))
      << "the typed value is written once, before the post";

  // Moving away from an edited record posts what the control holds.
  edit.Type(u"Third");
  ds->Next();
  EXPECT_EQ(ds->State(), dsBrowse);
  ds->Prior();
  EXPECT_EQ(ds->FieldByName(u"NAME")->AsString(), u"Third");

  // Reset drops what the control typed.
  edit.Type(u"dropped");
  edit.link.Reset();
  EXPECT_EQ(edit.text, u"Third");
  EXPECT_FALSE(edit.link.IsModified());
  ds->Cancel();

  // Read-only links, data sources without AutoEdit and calculated fields
  // do not edit.
  edit.link.SetReadOnly(true);
  EXPECT_FALSE(edit.link.Edit());
  EXPECT_EQ(ds->State(), dsBrowse);
  edit.link.SetReadOnly(false);
  source.SetAutoEdit(false);
  EXPECT_FALSE(edit.link.Edit());
  EXPECT_EQ(ds->State(), dsBrowse);
  source.SetAutoEdit(true);
  EXPECT_TRUE(edit.link.Edit());
  ds->Cancel();

  try {
    edit.link.SetFieldName(u"NOPE");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(Msg(e), "Field 'NOPE' not found");
  }

  // Closing unbinds the field before the default fields go; opening binds
  // the new one.
  edit.link.SetFieldName(u"ID");
  ds->Close();
  EXPECT_EQ(edit.link.Field(), nullptr);
  EXPECT_FALSE(edit.link.Active());
  ds->Open();
  ds->AppendRecord({Variant(42)});
  EXPECT_EQ(edit.link.Field(), ds->FieldByName(u"ID"));
  EXPECT_EQ(edit.text, u"42");
}

// A data set with a master data source.
class TDetailDataSet : public TRefDataSet {
 public:
  void SetMasterSource(TDataSource* value) {
    if (value && IsLinkedTo(value)) DatabaseError(SCircularDataLink, this);
    fMaster = value;
  }
  TDataSource* GetDataSource() const override { return fMaster; }

 private:
  TDataSource* fMaster = nullptr;
};

TEST(DbDataLinks, CircularDataLinksAreRefused) {
  TDetailDataSet a, b, c;
  TDataSource sourceA, sourceB, sourceC;
  sourceB.SetDataSet(&b);
  a.SetMasterSource(&sourceB);  // a follows b
  b.SetMasterSource(&sourceC);  // b follows what sourceC shows
  auto refused = [](auto&& action) {
    try {
      action();
      return std::string("accepted");
    } catch (const EDatabaseError& e) {
      return Msg(e);
    }
  };
  EXPECT_EQ(refused([&] { sourceC.SetDataSet(&a); }), "Circular datalinks are not allowed");
  EXPECT_EQ(sourceC.DataSet(), nullptr) << "the refused data set is not taken";
  EXPECT_EQ(refused([&] { sourceB.SetDataSet(&a); }), "Circular datalinks are not allowed");
  EXPECT_EQ(sourceB.DataSet(), &b);
  EXPECT_EQ(refused([&] { b.SetMasterSource(&sourceB); }), "Circular datalinks are not allowed");
  EXPECT_EQ(refused([&] { c.SetMasterSource(&sourceA); sourceA.SetDataSet(&c); }),
            "Circular datalinks are not allowed");
  EXPECT_EQ(refused([&] { sourceC.SetDataSet(&c); }), "accepted");
}

TEST(DbDataLinks, LinksFollowSourcesAndBufferCounts) {
  auto ds = MakeNumbered(10);
  TDataSource source;
  source.SetDataSet(ds.get());
  TRecordingLink big, small;
  big.SetDataSource(&source);
  small.SetDataSource(&source);
  big.SetBufferCount(5);
  small.SetBufferCount(2);
  EXPECT_EQ(ds->BufferCount(), 5);
  EXPECT_EQ(big.RecordCount(), 5);
  EXPECT_EQ(small.RecordCount(), 2);
  ds->MoveBy(4);
  big.SetDataSource(nullptr);
  EXPECT_EQ(ds->BufferCount(), 2) << "the largest remaining link decides";
  EXPECT_EQ(small.RecordCount(), 2);
  EXPECT_EQ(WindowIds(small, *ds)[size_t(small.ActiveRecord())], 5);
  EXPECT_EQ(big.Log.back(), "inactive");
  EXPECT_THROW(small.SetBufferCount(0), EDatabaseError);

  small.Log.clear();
  source.SetEnabled(false);
  EXPECT_FALSE(small.Active());
  EXPECT_EQ(source.State(), dsInactive);
  source.SetEnabled(true);
  EXPECT_TRUE(small.Active());
  EXPECT_EQ(small.Log, (TLog{"inactive", "active"}));

  small.SetDataSourceFixed(true);
  EXPECT_THROW(small.SetDataSource(nullptr), EDatabaseError);
  EXPECT_EQ(small.DataSource(), &source);
  small.SetDataSourceFixed(false);
}

TEST(DbDataLinks, EitherSideMayGoFirst) {
  {
    auto ds = MakeNumbered(2);
    TDataSource source;
    source.SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(&source);
    ds.reset();
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
  }
  {
    auto ds = MakeNumbered(2);
    auto source = std::make_unique<TDataSource>();
    source->SetDataSet(ds.get());
    TRecordingLink link;
    link.SetDataSource(source.get());
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
    EXPECT_FALSE(link.Active());
    ds->Next();
  }
  {
    auto ds = MakeNumbered(2);
    TDataSource source;
    source.SetDataSet(ds.get());
    auto link = std::make_unique<TRecordingLink>();
    link->SetDataSource(&source);
    link->SetBufferCount(2);
    link.reset();
    EXPECT_EQ(source.DataLinkCount(), 0);
    EXPECT_EQ(ds->BufferCount(), 1);
  }
}

TEST(DbDataLinks, AFocusRequestGoesToTheFirstControlOfTheField) {
  static std::vector<TComponent*> focused;
  focused.clear();
  TFieldDataLink::SetFocusHandler([](TComponent* control) {
    focused.push_back(control);
    return true;
  });
  auto ds = MakeNumbered(2);
  TDataSource source;
  source.SetDataSet(ds.get());
  TComponent control1, control2, control3;
  TFieldDataLink other, first, second;
  other.SetControl(&control3);
  first.SetControl(&control1);
  second.SetControl(&control2);
  for (TFieldDataLink* l : {&other, &first, &second}) l->SetDataSource(&source);
  other.SetFieldName(u"ID");
  first.SetFieldName(u"NAME");
  second.SetFieldName(u"NAME");
  ds->FieldByName(u"NAME")->FocusControl();
  EXPECT_EQ(focused, (std::vector<TComponent*>{&control1}));
  TFieldDataLink::SetFocusHandler(nullptr);
  ds->FieldByName(u"NAME")->FocusControl();
  EXPECT_EQ(focused.size(), 1u) << "without a window layer nobody takes the focus";
}

}  // namespace
}  // namespace vcltest
