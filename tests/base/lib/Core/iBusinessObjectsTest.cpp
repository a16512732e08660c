/*
 * Tests three helpers around business objects: the records that form a tree of validation results,
 * the list of monikers, and the lookup of the persistent class behind a business class. Validation
 * records nest through fItems, from a collection over its rows down to single fields. The lookup
 * asks the object space for a dummy object and reads the class id from its IZtPersistClassInfo, so
 * the fakes below vary what that dummy can answer.
 */
#include "base/lib/Core/iBusinessObjects.h"

#include <gtest/gtest.h>

#include "BusinessObjectStubs.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;

const TGUID kFirm = TGUID::Parse("{5D2C9A61-7E3B-4F10-A8C4-9B0E1D2F3A4B}");
const TGUID kFirmData = TGUID::Parse("{0F1E2D3C-4B5A-4968-8776-655443322110}");

TEST(ValidationRec, RecordsOfTheResultTree) {
  // A default record is an object field without children, not a kind of its own for "nothing".
  const TValidationRec empty;
  EXPECT_EQ(empty.fKind, vkObjectField);
  EXPECT_EQ(empty.fItems.GetCount(), 0);

  const TValidationRec plain = TValidationRec::NewField(12, u"Name", u"Povinné", u"Názov", TGUID());
  EXPECT_EQ(plain.fKind, vkField);
  EXPECT_EQ(plain.fField, u"Name");
  EXPECT_EQ(plain.fInfo.fFieldCode, 12);
  EXPECT_EQ(plain.fInfo.fDescription, u"Povinné");
  EXPECT_EQ(plain.fInfo.fDisplayLabel, u"Názov");
  // An empty class id is stored as an empty text and not as a packed zero GUID, so a field without
  // a linked class can be recognised by it.
  EXPECT_EQ(plain.fInfo.fCLSID, u"");
  const TValidationRec linked = TValidationRec::NewField(3, u"Firm", u"x", u"Firma", kFirm);
  // The class id is kept as packed text of 26 characters, and unpacking must give back the same
  // GUID.
  EXPECT_EQ(linked.fInfo.fCLSID.size(), 26u);
  EXPECT_EQ(ZRLGuid::Unpack(linked.fInfo.fCLSID), kFirm);

  // Builds three levels: the collection holds one row object, and that row holds the plain field
  // from above.
  const TValidationRec rows =
      TValidationRec::NewCollectionField(u"Rows", Vec::FromArray({TValidationRec::NewObjectField(u"Row", Vec::FromArray({plain}))}));
  EXPECT_EQ(rows.fKind, vkCollectionField);
  ASSERT_EQ(rows.fItems.GetCount(), 1);
  EXPECT_EQ(rows.fItems.GetItem(0).fKind, vkObjectField);
  EXPECT_EQ(rows.fItems.GetItem(0).fItems.GetItem(0).fField, u"Name");
  EXPECT_EQ(rows.fInfo.fCLSID, u"");
}

class TObjectsMoniker : public botest::TStubMoniker {};

TEST(ListOfMonikers, HoldsMonikersByReference) {
  IPtr<IZtListOfMonikers> list = TZtListOfMonikers::New();
  EXPECT_EQ(list->GetCount(), 0);
  IPtr<IZtBusinessMoniker> moniker(NewObject<TObjectsMoniker>());
  list->Add(moniker);
  // The same moniker may be entered twice. Both entries count, and IndexOf returns the first one.
  list->Add(moniker);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->IndexOf(moniker), 0);
  EXPECT_TRUE(Supports(static_cast<IInterface*>(list.get()), IZtListOfMonikers::IID));
}

class TDummy : public botest::TStubBusinessObject, public virtual IZtPersistClassInfo {
 public:
  ZT_INTERFACE_TABLE(botest::TStubBusinessObject, IZtPersistClassInfo)
  IPtr<IZtObjectSpace> GetObjectSpace() override { botest::Unexpected(u"GetObjectSpace"); }
  TGUID GetPersistClassId() override { return kFirmData; }
};

class TObjectsSpace : public botest::TStubObjectSpace {
 public:
  // Three answers for three cases: a dummy with persistence information for kFirm, null for the
  // empty GUID, and a dummy without that information for any other class.
  IPtr<IZtBusinessObject> GetDummyObject(const TGUID& clsid) override {
    if (clsid == kFirm) return IPtr<IZtBusinessObject>(NewObject<TDummy>());
    if (clsid == TGUID()) return nullptr;
    return IPtr<IZtBusinessObject>(NewObject<botest::TStubBusinessObject>());
  }
  IPtr<IZtBusinessObject> GetDummyObject(StringView) override { botest::Unexpected(u"GetDummyObject(packed)"); }
};

TEST(ResolvePersistClassId, AskedOfTheDummyObject) {
  IPtr<TObjectsSpace> space = NewObject<TObjectsSpace>();
  // The answer differs from the class asked about, so returning the argument unchanged would not
  // pass.
  EXPECT_EQ(ZtResolvePersistClassId(space.get(), kFirm), kFirmData);
  EXPECT_THROW(ZtResolvePersistClassId(space.get(), kFirmData), EIntfCastError);  // no persistence facts
  EXPECT_THROW(ZtResolvePersistClassId(space.get(), TGUID()), EIntfCastError);    // no dummy object
  // A null space is stopped by an assertion, which sets it apart from the cast errors above, where
  // the space exists but its answer does not fit.
  EXPECT_THROW(ZtResolvePersistClassId(nullptr, kFirm), EAssertionFailed);
}

}  // namespace
