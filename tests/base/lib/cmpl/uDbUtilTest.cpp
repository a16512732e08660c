// The common data set and protected field access.
#include "base/lib/cmpl/uDbUtil.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/lib/Core/uHelperTDataSet.h"
#include "base/lib/cmpl/RowDataSet.h"
#include "base/lib/cmpl/uHelperTField.h"

namespace {

using namespace zt;
using botest::TFakeField;
using dstest::TRowDataSet;

// A data set that closes the field "Secret" to the user.
class TProtectedRows : public TRowDataSet, public virtual IZtDatasetDataProtection {
 public:
  ZT_INTERFACE_TABLE(TRowDataSet, IZtDatasetDataProtection)
  using TRowDataSet::TRowDataSet;
  // SameText ignores case, so "secret" is as closed as "Secret"; the second argument plays no part
  // in the answer.
  bool Accessible(StringView fieldName, StringView) override { return !SameText(fieldName, u"Secret"); }
  // Asking by field goes through the name check, so both questions agree for one field.
  bool AccessibleByField(vcl::TField* field) override { return Accessible(field->FieldName(), u""); }
};

// Log grows only when SetText runs, so an empty Log proves that no text reached the setter.
struct TTextHandlers {
  std::vector<std::string> Log;
  void GetText(vcl::TField*, String& text, bool display) { text = display ? u"shown" : u"edited"; }
  void SetText(vcl::TField* f, const String& value) { Log.push_back("set " + U8(value)); }
};

TEST(ProtectedFieldAccess, ClosedFieldsReadAsTheMaskAndAreNeverWritten) {
  TProtectedRows ds({TFakeField(u"Open"), TFakeField(u"Secret")});
  ds.StoreRow(u"1", {Variant(u"visible"), Variant(u"hidden")});
  ds.Open();
  vcl::TField* open = ds.FieldByName(u"Open");
  vcl::TField* secret = ds.FieldByName(u"Secret");
  TTextHandlers handlers;
  // The closed field gets handlers too, so the mask has to win over them: a helper that asked the
  // getter would return "shown" or "edited" instead of "*****".
  secret->OnGetText = MethodOf<&TTextHandlers::GetText>(&handlers);
  secret->OnSetText = MethodOf<&TTextHandlers::SetText>(&handlers);
  EXPECT_EQ(U8(ProtectedAsString(*open)), "visible");
  for (const String& text : {ProtectedAsString(*secret), ProtectedDisplayText(*secret), ProtectedText(*secret)})
    EXPECT_EQ(U8(text), "*****");
  // Edit state comes first, so that the dropped write is due to the protection and not to a data
  // set that is merely browsing.
  ds.Edit();
  SetProtectedText(*secret, u"overwritten");
  EXPECT_TRUE(handlers.Log.empty());
  // AsString reads the field directly, past the protected helpers, and so reveals the stored value
  // behind the mask.
  EXPECT_EQ(U8(secret->AsString()), "hidden");
  ds.Cancel();

  open->OnGetText = MethodOf<&TTextHandlers::GetText>(&handlers);
  EXPECT_EQ(U8(ProtectedDisplayText(*open)), "shown");
  EXPECT_EQ(U8(ProtectedText(*open)), "edited");
}

TEST(ProtectedFieldAccess, ADataSetWithoutProtectionShowsEverything) {
  // The field is again called "Secret", but this class does not add the protection interface, so
  // the name alone hides nothing.
  TRowDataSet ds({TFakeField(u"Secret")});
  ds.StoreRow(u"1", {Variant(u"hidden")});
  ds.Open();
  vcl::TField* secret = ds.FieldByName(u"Secret");
  EXPECT_EQ(U8(ProtectedAsString(*secret)), "hidden");
  EXPECT_EQ(U8(ProtectedDisplayText(*secret)), "hidden");
  EXPECT_EQ(U8(ProtectedText(*secret)), "hidden");
  ds.Edit();
  SetProtectedText(*secret, u"changed");
  EXPECT_EQ(U8(secret->AsString()), "changed");
  ds.Cancel();
}

TEST(CommonDataSet, ExpressionsReadTheCurrentRecordThroughTheEvaluatorView) {
  TProtectedRows ds({TFakeField(u"Name"), TFakeField(u"Code", dtInteger, 0), TFakeField(u"Secret")});
  ds.StoreRow(u"1", {Variant(u"first"), Variant(7), Variant(u"hidden")});
  ds.StoreRow(u"2", {Variant(u"second"), Variant(8), Variant(u"hidden")});
  ds.Open();
  // Moving to the second row makes the expected 8 and "second" prove that the current record is
  // read, not the first one.
  ds.Next();
  IPtr<IZtDataSetToEvaluator> view = IntfCast<IZtDataSetToEvaluator>(static_cast<IZtInstance*>(&ds));
  ASSERT_TRUE(view);
  // The lower-case name still finds the field "Code". An unknown name raises nothing and comes
  // back as ftUnknown.
  const TFieldToEvaluatorData code = view->GetFieldToEvaluatorData(u"code");
  EXPECT_EQ(code.DataType, vcl::ftInteger);
  EXPECT_EQ(code.DataInt, 8);
  EXPECT_EQ(U8(view->GetFieldToEvaluatorData(u"Name").DataString), "second");
  EXPECT_EQ(view->GetFieldToEvaluatorData(u"Missing").DataType, vcl::ftUnknown);
  EXPECT_EQ(U8(ds.GetFieldText(u"Name")), "second");
  EXPECT_EQ(U8(ds.GetFieldText(u"Secret")), "*****");
  EXPECT_EQ(U8(ds.GetFieldText(u"Missing")), "");
}

TEST(CommonDataSet, ResyncLeavesAnEditedRecordAloneAndReportsAFailedConversion) {
  TRowDataSet ds({TFakeField(u"Name")});
  ds.StoreRow(u"1", {Variant(u"a")});
  ds.StoreRow(u"2", {Variant(u"b")});
  ds.Open();
  ds.Edit();
  // The item goes away while its record is being edited; a resync that looked for it now would
  // fail, so staying in dsEdit shows that the edit is respected.
  ds.Collection()->Delete(0);
  EXPECT_NO_THROW(ds.Resync({vcl::rmExact}));
  EXPECT_EQ(ds.State(), vcl::dsEdit);
  ds.Cancel();

  ds.Close();
  ds.Open();
  static_cast<dstest::TRowItem*>(ds.Collection()->GetItem(0))->FailRead = true;
  try {
    ds.Resync({vcl::rmExact});
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(Msg(e), "value cannot be converted");
    EXPECT_EQ(e.ErrorCode(), 0);
  }
  // The flag is taken back so that the next failure comes from the emptied collection and not from
  // the conversion.
  static_cast<dstest::TRowItem*>(ds.Collection()->GetItem(0))->FailRead = false;
  ds.Collection()->Clear();
  // Without a conversion text the database error itself arrives.
  EXPECT_THROW(ds.Resync({vcl::rmExact}), vcl::EDatabaseError);
}

class TCacheCountingRows : public TRowDataSet {
 public:
  using TRowDataSet::TRowDataSet;
  Integer Created = 0;

 protected:
  void ExternalLoadCacheCreated() override { ++Created; }
};

TEST(CommonDataSet, TheLoadCacheIsMadeOnceAndClearedOnCloseOnlyWhenAsked) {
  IPtr<botest::TFakeObjectSpace> space(NewObject<botest::TFakeObjectSpace>());
  TCacheCountingRows ds({TFakeField(u"Name")});
  IPtr<IZtBusinessObjectLoadCache> cache = ds.ExternalLoadCache();
  EXPECT_EQ(ds.ExternalLoadCache().get(), cache.get());
  EXPECT_EQ(ds.Created, 1);
  // The cache gets its object space before the first load, because that is where the fake objects
  // come from.
  IntfCast<IZtObjectSpaceInjection>(static_cast<IInterface*>(cache.get()))->SetObjectSpace(space.get());
  const TGUID cls = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  IPtr<IZtBusinessObject> first = cache->LoadBusinessObject(cls, u"0000000001", false);
  ds.Open();
  ds.Close();
  // Opening and closing without the load-cache setting keeps the cached object, so the same
  // pointer returns.
  EXPECT_EQ(cache->LoadBusinessObject(cls, u"0000000001", false).get(), first.get());
  ds.SetLoadCache(true);
  ds.Open();
  ds.Close();
  // The variable first still holds the old object, so its address cannot be reused and a different
  // pointer really means a new load.
  EXPECT_NE(cache->LoadBusinessObject(cls, u"0000000001", false).get(), first.get());
}

TEST(CommonDataSet, HeldObjectAndInstance) {
  TRowDataSet ds({TFakeField(u"Name")});
  IPtr<IZtInstance> instance = IntfCast<IZtInstance>(static_cast<IInterface*>(static_cast<vcl::TDataSet*>(&ds)));
  EXPECT_EQ(instance->GetInstance(), static_cast<TObject*>(static_cast<vcl::TDataSet*>(&ds)));
  ds.Hold();
  ds.Unhold();
  ds.SetModifiedFlag(true);
  EXPECT_TRUE(ds.Modified());
}

TEST(DataSetHelpers, AutomaticFieldsAreThoseNotDefinedBeforehand) {
  TRowDataSet automatic({TFakeField(u"Name")});
  automatic.Open();
  EXPECT_TRUE(HasAutoFields(automatic));
  TRowDataSet persistent({TFakeField(u"Name")});
  // The data set is passed as the owner and frees the field, so there is no delete here. The field
  // is attached without opening the data set, which is what makes it count as defined beforehand.
  auto* f = new vcl::TWideStringField(&persistent);
  f->SetFieldName(u"Name");
  f->SetSize(40);
  f->SetDataSet(&persistent);
  EXPECT_FALSE(HasAutoFields(persistent));
}

}  // namespace
