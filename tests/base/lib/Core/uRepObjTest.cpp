// The stored descriptors: every class written and read back, older stream
// versions read with the later fields empty, actions, extra fields, the
// persistence-definition iterator and look-ups.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "base/lib/Core/uDataProtectionClassDescriptors.h"
#include "base/lib/Core/uRepObj.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxIcon.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uZRLMemoryStream.h"

namespace zt {
namespace {

const TGUID kRepObjClass = TGUID::Parse("{1B2C3D4E-5F60-4718-92A3-B4C5D6E7F809}");

// The persistent stream of a descriptor as an older version wrote it: the
// class id, the data version, then what `body` writes.
template <class F>
Variant OldStream(Integer classId, Integer version, F body) {
  // The writer is flushed inside its own block, so its buffered bytes have reached the stream
  // before ToBytes copies them out.
  TZRLMemoryStream stream;
  {
    TZtWriter w(&stream, 4096);
    w.WriteInteger(classId);
    w.WriteInteger(version);
    body(w);
    w.FlushBuffer();
  }
  return Variant::FromBytes(stream.ToBytes());
}

// gtest builds a fresh fixture for each test, so f belongs to one test and the tests can reuse the
// same class id. New hands out descriptors that the test owns; Store plants raw bytes for them to
// read.
class RepObj : public ::testing::Test {
 protected:
  template <class D>
  std::unique_ptr<D> New() {
    return std::unique_ptr<D>(NewObject<D>(f.Context().get()));
  }
  // Writes straight to the value Data, past the descriptor classes, so a test can plant a stream
  // in an older layout than Flush writes. A failed ASSERT leaves just this function; the calling
  // test runs on.
  void Store(const String& key, const Variant& data) {
    IPtr<IZtComStorage> s = f.Host().NewStorage(false);
    s->Open(u"m", u"u");
    ASSERT_TRUE(s->OpenKey(key, true));
    s->WriteData(u"Data", data);
  }
  host::testing::THostFixtureBase f;
};

TEST_F(RepObj, PersistenceDefinitionsOfOlderVersions) {
  const String key = u"\\PERSISTENCE\\CLASSES\\" + ZRLGuid::Pack(kRepObjClass);
  TZtParameters noActions;
  // The version 1 body is read back by position: five strings, then two parameter sets. SELECT is
  // written second and ends in CmdSelect, ALL is fifth and ends in CmdAllIDs.
  auto v1 = [&](TZtWriter& w) {
    for (const char16_t* s : {u"UPDATE", u"SELECT", u"INSERT", u"DELETE", u"ALL"}) w.WriteString(s);
    w.WriteObject(&noActions);
    w.WriteObject(&noActions);
  };
  Store(key, OldStream(77, 1, v1));
  auto d = New<TZtPersistSQLClassDescriptor>();
  // Version 1 carries no name, so Open itself has to empty this field, or the old text would pass
  // for stored data.
  d->Name = u"stale";
  ASSERT_TRUE(d->Open(kRepObjClass, toReadOnly));
  EXPECT_EQ(d->ReadVersion(), 1);
  EXPECT_EQ(d->CmdSelect, u"SELECT");
  EXPECT_EQ(d->CmdAllIDs, u"ALL");
  EXPECT_TRUE(d->Name.empty());
  EXPECT_TRUE(d->TableName.empty());

  // Version 2 is the version 1 body with one string added at the end, so v1 is called again for
  // the shared part.
  Store(key, OldStream(77, 2, [&](TZtWriter& w) {
          v1(w);
          w.WriteString(u"Firms");
        }));
  ASSERT_TRUE(d->Open(kRepObjClass, toReadOnly));
  EXPECT_EQ(d->Name, u"Firms");
  EXPECT_TRUE(d->TableName.empty());
  EXPECT_TRUE(d->TableConstraint.empty());
}

TEST_F(RepObj, AboutRecordsOfOlderVersions) {
  // Where a version's stream lacks a field, the descriptor shows a default: -1 for SystemID, an
  // empty DB, 0 for Line.
  const struct {
    Integer Version;
    Integer SystemID;
    const char16_t* DB;
    Integer Line;
  } cases[] = {{1, -1, u"", 0}, {2, -1, u"ORA", 0}, {3, 7, u"", 0}, {4, 7, u"ORA", 0}, {5, 7, u"ORA", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Version);
    Store(u"\\ABOUTKV", OldStream(86, c.Version, [&](TZtWriter& w) {
            for (const char16_t* s : {u"10.1", u"SYS", u"SK", u"sk"}) w.WriteString(s);
            // The layouts do not simply grow: the DB string is in version 2, absent from 3 and
            // back from 4 on. Version 3 has the number 7 right after the four strings, version 4
            // has ORA between them, so a reader must choose by version.
            if (c.Version == 2 || c.Version >= 4) w.WriteString(u"ORA");
            if (c.Version >= 3) w.WriteInteger(7);
            if (c.Version >= 5) w.WriteInteger(9);
          }));
    auto d = New<TZtAboutKvDescriptor>();
    ASSERT_TRUE(d->Open(toReadOnly));
    EXPECT_EQ(d->Version, u"10.1");
    EXPECT_EQ(d->UserLang, u"sk");
    EXPECT_EQ(d->SystemID, c.SystemID);
    EXPECT_EQ(d->DB, c.DB);
    EXPECT_EQ(d->Line, c.Line);
  }
}

// Each block writes through one object and reads through a second one, so the compared values come
// from storage and cannot be fields still held by the writer. Flush stores the data and has to
// come before the second Open.
TEST_F(RepObj, EveryDescriptorReadsBackWhatItWrote) {
  {
    auto w = New<TZtClassDescriptor>();
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly));
    w->SetRemote(corRemoteSingle);
    w->SetDescription(u"d");
    w->SetName(u"n");
    w->SetRelativePathText(u"lib/x.so");
    w->Flush();
    auto r = New<TZtClassDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly));
    EXPECT_EQ(r->Remote(), corRemoteSingle);
    EXPECT_EQ(r->Description(), u"d");
    EXPECT_EQ(r->RelativePath(), u"lib/x.so");
    EXPECT_EQ(r->GuidID(), kRepObjClass);
  }
  {
    auto w = New<TZtPersistSQLClassDescriptor>();
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly));
    w->CmdSelect = u"SELECT * FROM FIRMS WHERE ID = :ID";
    w->TableName = u"FIRMS";
    w->TableConstraint = u"ACTIVE = 'A'";
    w->SetCmdObjectAction(12, u"UPDATE FIRMS SET X = 1 WHERE ID = :OBJID");
    w->SetCmdObjectActionName(12, u"Mark");
    w->Flush();
    auto r = New<TZtPersistSQLClassDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly));
    // Flush writes version 3, which carries TableConstraint; a version 2 stream leaves that field
    // empty.
    EXPECT_EQ(r->ReadVersion(), 3);
    EXPECT_EQ(r->TableConstraint, u"ACTIVE = 'A'");
    EXPECT_EQ(r->GetCmdObjectAction(12), u"UPDATE FIRMS SET X = 1 WHERE ID = :OBJID");
    EXPECT_EQ(r->GetCmdObjectActionName(12), u"Mark");
  }
  {
    auto w = New<TZtPersistModuleDescriptor>();
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly));
    w->Code = 5;
    w->Name = u"Module";
    w->Flush();
    auto r = New<TZtPersistModuleDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly));
    EXPECT_EQ(r->Code, 5);
    EXPECT_EQ(r->Name, u"Module");
  }
  {
    auto w = New<TZtBitmapDescriptor>();
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly));
    // These five bytes are no complete picture, yet they are stored and read back: the round trip
    // does not depend on decoding them.
    const Byte picture[] = {'B', 'M', 0, 1, 2};
    w->Data()->Write(picture, 5);
    w->Flush();
    auto r = New<TZtBitmapDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly));
    EXPECT_EQ(r->Data()->Size(), 5);
  }
  {
    auto w = New<TZtAppModulDescriptor>();
    ASSERT_TRUE(w->Open(u"Banking", toWriteOnly));
    w->SetBitmap(bkSmall, kRepObjClass);
    w->Caption = u"Bankovníctvo";
    w->ClassID = kRepObjClass;
    w->ServiceType = stUnloadAfterExecute;
    w->HasSetup = true;
    w->DefaultPosition = 3;
    w->Flush();
    auto r = New<TZtAppModulDescriptor>();
    ASSERT_TRUE(r->Open(u"Banking", toReadOnly));
    EXPECT_EQ(r->Name(), u"Banking");
    EXPECT_EQ(r->DefaultKey(), u"\\APP_MODULES\\Banking");
    EXPECT_EQ(r->GetBitmap(bkSmall), kRepObjClass);
    // Only bkSmall was set, so the other size has to come back as the null id instead of borrowing
    // the small one.
    EXPECT_TRUE(r->GetBitmap(bkLarge).IsNull());
    EXPECT_EQ(r->Caption, u"Bankovníctvo");
    EXPECT_EQ(r->ClassID, kRepObjClass);
    EXPECT_EQ(r->ServiceType, stUnloadAfterExecute);
    EXPECT_TRUE(r->HasSetup);
    EXPECT_EQ(r->DefaultPosition, 3);
  }
  {
    auto w = New<TZtSiteDescriptor>();
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly));
    w->Visible = true;
    w->Privileges = u"RW";
    w->Flush();
    auto r = New<TZtSiteDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly));
    EXPECT_EQ(r->DefaultKey(), u"\\SITES\\" + ZRLGuid::Pack(kRepObjClass));
    EXPECT_TRUE(r->Visible);
    EXPECT_EQ(r->Privileges, u"RW");
  }
  {
    auto w = New<TZtDataProtectionClassDescriptor>();
    // The caller supplies the key pattern for this class, so Open and Delete need the same pattern
    // and id to reach the same entry.
    const String key = u"\\CLASSES_ROOT\\DataProtection\\%s";
    ASSERT_TRUE(w->Open(kRepObjClass, toWriteOnly, key));
    w->SetName(u"Protected");
    w->Flush();
    auto r = New<TZtDataProtectionClassDescriptor>();
    ASSERT_TRUE(r->Open(kRepObjClass, toReadOnly, key));
    EXPECT_EQ(r->Name(), u"Protected");
    // ClearData empties the fields of this object but leaves the stored entry: Delete still
    // returns true, and after that a new descriptor fails to open it.
    r->ClearData();
    EXPECT_TRUE(r->Name().empty());
    EXPECT_TRUE(r->Delete(kRepObjClass, key));
    EXPECT_FALSE(New<TZtDataProtectionClassDescriptor>()->Open(kRepObjClass, toReadOnly, key));
  }
}

// Nothing is flushed here, so the whole test works on actions held in memory. Open supplies the
// class id that the error message quotes.
TEST_F(RepObj, Actions) {
  auto d = New<TZtPersistSQLClassDescriptor>();
  ASSERT_TRUE(d->Open(kRepObjClass, toWriteOnly));
  // The code and text of the error are compared too, which EXPECT_THROW cannot do. ADD_FAILURE
  // reports the case where nothing is thrown.
  try {
    d->GetCmdClassAction(7);
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 2801);
    EXPECT_EQ(e.Message(), u"Neexistujúca akcia triedy " + ZRLGuid::Pack(kRepObjClass) + u" (7)");
  }
  EXPECT_THROW(d->GetCmdObjectAction(7), ZtError);
  EXPECT_TRUE(d->GetCmdClassActionName(7).empty()) << "no error";
  // A name alone makes the action with an empty text.
  d->SetCmdClassActionName(7, u"Seven");
  EXPECT_EQ(d->GetCmdClassAction(7), u"");
  EXPECT_EQ(d->GetCmdClassActionName(7), u"Seven");
  d->SetCmdClassAction(7, u"SELECT 7");
  EXPECT_EQ(d->GetCmdClassActionName(7), u"Seven");
  // The name is cleared and then set again, so that the removal below has a name to take away with
  // the action.
  d->SetCmdClassActionName(7, u"");
  EXPECT_TRUE(d->GetCmdClassActionName(7).empty());
  d->SetCmdClassActionName(7, u"Again");
  // An empty text removes the action with its name.
  d->SetCmdClassAction(7, u"");
  EXPECT_THROW(d->GetCmdClassAction(7), ZtError);
  EXPECT_TRUE(d->GetCmdClassActionName(7).empty());
}

TEST_F(RepObj, ExtraFields) {
  const TGUID connection = TGUID::Parse("{AAAAAAAA-0000-0000-0000-000000000001}");
  auto w = New<TZtBOExtraFieldsDescriptor>();
  // The table name is put in upper case before it enters the key, which is why orders and Orders
  // reach the same entry in the later calls.
  ASSERT_TRUE(w->Open(connection, u"orders", toWriteOnly));
  EXPECT_EQ(w->TableName(), u"ORDERS");
  EXPECT_TRUE(w->DefaultKey().ends_with(u"\\EXTRAFIELDS\\ORDERS"));
  w->BOExtraFields()->NewFromDataType(dtString, u"A");
  w->BOExtraFields()->NewFromDataType(dtInteger, u"B");
  // Every field brings its own leading comma, so the text can follow a SET list that already has
  // an entry. FieldsAssociatedBy likewise puts its argument before each name, not between names.
  EXPECT_EQ(w->FieldsForUpdate(), u",A=:A,B=:B");
  EXPECT_EQ(w->FieldsAssociatedBy(u",:"), u",:A,:B");
  w->Flush();
  auto r = New<TZtBOExtraFieldsDescriptor>();
  ASSERT_TRUE(r->Open(connection, u"Orders", toReadOnly));
  EXPECT_EQ(r->BOExtraFields()->Count(), 2);
  EXPECT_EQ(New<TZtBOExtraFieldsDescriptor>()->FieldsAssociatedBy(u","), u"");
  EXPECT_TRUE(r->Delete(connection, u"orders"));
}

TEST_F(RepObj, PersistenceDefinitionIteratorAndLookups) {
  // The constraint starts with a value, so the failed look-up must clear it besides returning
  // false.
  String table, constraint = u"x";
  EXPECT_FALSE(TZtPersistSQLClassIterator::GetPersistTableAndConstraint(f.Context().get(), kRepObjClass, table, constraint));
  EXPECT_TRUE(table.empty());
  EXPECT_TRUE(constraint.empty());
  const TGUID other = TGUID::Parse("{0F0E0D0C-0B0A-0908-0706-050403020100}");
  for (const TGUID& id : {kRepObjClass, other}) {
    auto w = New<TZtPersistSQLClassDescriptor>();
    ASSERT_TRUE(w->Open(id, toWriteOnly));
    w->TableName = id == kRepObjClass ? u"FIRMS" : u"ORDERS";
    w->TableConstraint = u"C";
    w->Flush();
  }
  EXPECT_TRUE(TZtPersistSQLClassIterator::GetPersistTableAndConstraint(f.Context().get(), ZRLGuid::Pack(kRepObjClass),
                                                                       table, constraint));
  EXPECT_EQ(table, u"FIRMS");
  EXPECT_EQ(constraint, u"C");
  EXPECT_EQ(TZtPersistSQLClassIterator::GetTableNameForPersistCLSID(f.Context().get(), other), u"ORDERS");

  TZtPersistSQLClassIterator it(f.Context().get());
  ASSERT_EQ(it.Count(), 2);
  // The iterator keeps this object, so the test must not delete it. The cast relies on the
  // iterator making persistence descriptors behind the base type.
  auto* first = static_cast<TZtPersistSQLClassDescriptor*>(it.GetItems(0));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsOpen());
  EXPECT_EQ(first->TableName, u"FIRMS");
  // GetUncachedItem hands over an object that the caller has to free, hence the unique_ptr.
  std::unique_ptr<TZtCustomDescriptor> own(it.GetUncachedItem(ZRLGuid::Pack(other)));
  ASSERT_TRUE(own);
  EXPECT_EQ(static_cast<TZtPersistSQLClassDescriptor*>(own.get())->TableName, u"ORDERS");
}

TEST_F(RepObj, StoredPictureAsIcon) {
  const String key = u"\\BITMAPS\\" + ZRLGuid::Pack(kRepObjClass);
  // A 3 x 2 picture: red, its lower-left corner fuchsia (the transparent
  // colour of a bitmap without alpha).
  vcl::TBitmap bitmap;
  // A 24-bit picture has no alpha channel, so the icon's transparency has to be worked out from
  // the colour.
  bitmap.SetPixelFormat(vcl::pf24bit);
  bitmap.SetSize(3, 2);
  bitmap.Canvas()->Brush()->SetColor(vcl::clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, 3, 2));
  bitmap.Canvas()->SetPixels(0, 1, vcl::clFuchsia);
  TZRLMemoryStream bmp;
  bitmap.SaveToStream(&bmp);
  vcl::TIcon original;
  // The top byte is alpha: all four pixels start opaque, then the lower-right one gets alpha 0.
  vcl::TPixelBuffer pixels(2, 2, 0xFF0000FF);
  pixels.SetPixel(1, 1, 0x00000000);
  original.SetPixelData(pixels);
  TZRLMemoryStream ico;
  original.SaveToStream(&ico);
  const auto bytesOf = [](TZRLMemoryStream& s) { return s.ToBytes(); };
  // A stored picture is its length followed by that many bytes, under version 1 as well as version
  // 2.
  const auto store = [&](Integer version, const TBytes& bytes) {
    Store(key, OldStream(83, version, [&](TZtWriter& w) {
            w.WriteInteger(Integer(bytes.size()));
            w.Write(bytes.data(), Integer(bytes.size()));
          }));
  };

  for (const Integer version : {1, 2}) {
    SCOPED_TRACE(version);
    // One descriptor is opened three times per version, so each Open has to replace the bytes read
    // before.
    auto d = New<TZtBitmapDescriptor>();
    vcl::TIcon icon;
    store(version, bytesOf(bmp));
    ASSERT_TRUE(d->Open(kRepObjClass, toReadOnly));
    d->GetDataAsIcon(&icon);
    ASSERT_EQ(icon.Width(), 3);
    ASSERT_EQ(icon.Height(), 2);
    // Shifting right by 24 bits leaves the alpha byte: 0xFF for the red pixel at (2, 0), 0 for the
    // fuchsia one at (0, 1).
    EXPECT_EQ(icon.PixelData().Pixel(2, 0) >> 24, 0xFFu) << "opaque";
    EXPECT_EQ(icon.PixelData().Pixel(0, 1) >> 24, 0u) << "the transparent colour";

    vcl::TIcon again;
    store(version, bytesOf(ico));
    ASSERT_TRUE(d->Open(kRepObjClass, toReadOnly));
    d->GetDataAsIcon(&again);
    ASSERT_EQ(again.Width(), 2);
    EXPECT_EQ(again.PixelData().Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(again.PixelData().Pixel(1, 1) >> 24, 0u);

    // Open succeeds on these bytes; the error comes when GetDataAsIcon tries to decode them.
    store(version, TBytes{1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(d->Open(kRepObjClass, toReadOnly));
    EXPECT_THROW(d->GetDataAsIcon(&again), Exception) << "neither a bitmap nor an icon";
    // The stored bytes are still undecodable, yet the expected error is the assertion, so the
    // target is checked before any decoding.
    EXPECT_THROW(d->GetDataAsIcon(nullptr), EAssertionFailed);
  }
}

}  // namespace
}  // namespace zt
