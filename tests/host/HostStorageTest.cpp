// The host stand-in's repository storage: the key tree with its roots, typed
// values, the storage file form and key locks.
#include <gtest/gtest.h>

#include "HostTesting.h"
#include "host/HostStorage.h"

namespace zt::host {
namespace {

// Drives the repository's key tree through the storage interface and checks what it returns and
// leaves behind. A test starts with its own host and one storage opened for machine PC1 and user
// anna; more storages made on the same host see the same tree but keep their own current key.
// Names and values are resolved against that current key, so the order of OpenKey calls decides
// what the later calls act on.
class HostStorage : public ::testing::Test {
 protected:
  void SetUp() override { fStorage = NewStorage(u"PC1", u"anna"); }
  IPtr<IZtComStorage> NewStorage(const String& machine, const String& user) {
    IPtr<IZtComStorage> s = f.Host().NewStorage(false);
    s->Open(machine, user);
    return s;
  }
  // Lists the current key's subkeys or values in the order the storage reports them, unsorted, so
  // that tests can check the order itself.
  std::vector<String> Names(bool keys) {
    TStringList list;
    if (keys)
      fStorage->GetKeyNames(&list);
    else
      fStorage->GetValueNames(&list);
    std::vector<String> out;
    for (Integer i = 0; i < list.Count(); ++i) out.push_back(list.Strings(i));
    return out;
  }

  // Declared before fStorage: members are destroyed in reverse, so the storage is released while
  // its host still exists.
  testing::THostFixtureBase f;
  IPtr<IZtComStorage> fStorage;
};

TEST_F(HostStorage, KeysOpenAbsoluteAndRelative) {
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\");
  // With false a missing path fails and makes nothing; with true the next call makes both A and B.
  EXPECT_FALSE(fStorage->OpenKey(u"\\A\\B", false));
  EXPECT_TRUE(fStorage->OpenKey(u"\\A\\B", true));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\A\\B");
  EXPECT_TRUE(fStorage->OpenKey(u"C", true));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\A\\B\\C");
  // A failed open leaves the current key as it was.
  EXPECT_FALSE(fStorage->OpenKey(u"Missing", false));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\A\\B\\C");
  // Names ignore the case of A-Z and empty components; the stored spelling
  // is the one reported.
  EXPECT_TRUE(fStorage->OpenKey(u"\\\\a\\\\b\\", false));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\A\\B");
  EXPECT_TRUE(fStorage->KeyExists(u"c"));
  // CloseStorage steps up one level, here from \A\B to \A. At the root no parent is left, so the
  // last call returns false.
  EXPECT_TRUE(fStorage->CloseStorage());
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\A");
  fStorage->CloseKey();
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\");
  EXPECT_FALSE(fStorage->CloseStorage());
}

TEST_F(HostStorage, KeyTreeOperations) {
  // The missing parent \P is made along with X; a second call returns false because the key is
  // there.
  EXPECT_TRUE(fStorage->CreateKey(u"\\P\\X"));
  EXPECT_FALSE(fStorage->CreateKey(u"\\P\\X"));
  EXPECT_TRUE(fStorage->CreateKey(u"\\P\\Y"));
  EXPECT_TRUE(fStorage->CreateKey(u"\\P\\A"));
  ASSERT_TRUE(fStorage->OpenKey(u"\\P\\X", false));
  // The value lets the copy made below prove that values travel with their key.
  fStorage->WriteData(u"V", Variant(1));
  ASSERT_TRUE(fStorage->OpenKey(u"\\P", false));
  EXPECT_TRUE(fStorage->HasSubKeys());
  // A is made last so that a sorted list, which would be A, X, Y, fails here.
  EXPECT_EQ(Names(true), (std::vector<String>{u"X", u"Y", u"A"})) << "in the order made";

  // Copy, then move, then rename.
  EXPECT_TRUE(fStorage->MoveKey(u"X", u"\\Q\\X2", false));
  // The last argument of MoveKey chooses: false copies and leaves X in place, true, as for Y
  // below, removes the source.
  EXPECT_TRUE(fStorage->KeyExists(u"X"));
  EXPECT_FALSE(fStorage->MoveKey(u"X", u"\\Q\\X2", false)) << "the target exists";
  EXPECT_FALSE(fStorage->MoveKey(u"X", u"X\\Below", true)) << "not below itself";
  EXPECT_TRUE(fStorage->MoveKey(u"Y", u"\\Q\\Y", true));
  EXPECT_FALSE(fStorage->KeyExists(u"Y"));
  EXPECT_TRUE(fStorage->RenameStorage(u"A", u"Z"));
  EXPECT_FALSE(fStorage->RenameStorage(u"A", u"W"));
  EXPECT_EQ(Names(true), (std::vector<String>{u"X", u"Z"}));
  ASSERT_TRUE(fStorage->OpenKey(u"\\Q\\X2", false));
  EXPECT_EQ(fStorage->ReadData(u"V").AsInteger(), 1);

  // Deleting takes the tree.
  EXPECT_TRUE(fStorage->DeleteKey(u"\\P"));
  EXPECT_FALSE(fStorage->DeleteKey(u"\\P"));
  EXPECT_FALSE(fStorage->KeyExists(u"\\P\\X"));
  // Y was moved out of \P before the delete, so it must survive.
  EXPECT_TRUE(fStorage->KeyExists(u"\\Q\\Y"));
}

TEST_F(HostStorage, ValuesKeepTheirType) {
  ASSERT_TRUE(fStorage->OpenKey(u"\\V", true));
  // Each row gives a value and the type the storage must report. 1LL << 40 does not fit 32 bits,
  // yet it is ztInteger like -5.
  const struct {
    const char16_t* Name;
    Variant Value;
    TZtStorageDataType Type;
  } cases[] = {
      {u"empty", Variant(), ztUnknown},
      {u"bool", Variant(true), ztBoolean},
      {u"currency", Variant(Currency::FromRaw(-123456789)), ztCurrency},
      {u"date", Variant::FromDate(45123.25), ztDateTime},
      {u"double", Variant(0.1), ztFloat},
      {u"int", Variant(-5), ztInteger},
      {u"int64", Variant(1LL << 40), ztInteger},
      {u"string", Variant(String(u"a'b;\r\n%=[]")), ztString},
      {u"bytes", Variant::FromBytes(TBytes{0, 1, 255}), ztBinary},
      {u"no bytes", Variant::FromBytes(TBytes{}), ztBinary},
  };
  // All rows are written before one is read, so a write that disturbs another row shows. The order
  // matters too: "bool" goes second, which the check of index 1 below relies on.
  for (const auto& c : cases) fStorage->WriteData(c.Name, c.Value);
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    EXPECT_EQ(fStorage->GetDataType(c.Name), c.Type);
    const Variant read = fStorage->ReadData(c.Name);
    EXPECT_TRUE(VarSameValue(read, c.Value));
    // An empty byte array must also come back as a byte array, not as an empty variant.
    if (c.Type == ztBinary) {
      EXPECT_EQ(read.VarType(), varArray | varByte);
    }
  }
  EXPECT_TRUE(fStorage->ReadData(u"missing").IsEmpty());
  // A stored empty variant reports ztUnknown as well, so this type alone does not tell that a
  // value is missing.
  EXPECT_EQ(fStorage->GetDataType(u"missing"), ztUnknown);
  EXPECT_EQ(fStorage->GetDataSize(u"missing"), -1);
  EXPECT_EQ(fStorage->GetDataSize(u"bytes"), 3);
  // Null and arrays of variants have no stored form, so they are refused. The value count at the
  // end also shows that neither left an entry.
  EXPECT_THROW(fStorage->WriteData(u"null", Variant::Null()), EHost);
  EXPECT_THROW(fStorage->WriteData(u"array", VarArrayOf({Variant(1)})), EHost);

  // Overwriting keeps the value's place; renaming and deleting.
  fStorage->WriteData(u"BOOL", Variant(7));
  // "BOOL" finds the value stored as "bool": the type changes to integer, while the spelling and
  // the place stay.
  EXPECT_EQ(fStorage->GetDataType(u"bool"), ztInteger);
  EXPECT_EQ(Names(false).at(1), u"bool");
  EXPECT_TRUE(fStorage->RenameValue(u"int", u"integer"));
  EXPECT_FALSE(fStorage->RenameValue(u"int", u"x"));
  EXPECT_FALSE(fStorage->RenameValue(u"integer", u"double")) << "taken";
  EXPECT_TRUE(fStorage->DeleteValue(u"integer"));
  EXPECT_FALSE(fStorage->DeleteValue(u"integer"));
  EXPECT_FALSE(fStorage->ValueExists(u"integer"));

  Variant info;
  ASSERT_TRUE(fStorage->GetDataInfo(u"string", info));
  EXPECT_EQ(VarArrayGet(info, 0).AsInteger(), Integer(ztString));
  // The size is in bytes: the text has 10 UTF-16 characters, so 20.
  EXPECT_EQ(VarArrayGet(info, 1).AsInteger(), 20);
  ASSERT_TRUE(fStorage->GetKeyInfo(info));
  // Ten rows were written and "integer", the renamed "int", was deleted, which leaves 9.
  EXPECT_EQ(VarArrayGet(info, 2).AsInteger(), Integer(std::size(cases)) - 1);
}

TEST_F(HostStorage, SeveralValuesAtOnce) {
  ASSERT_TRUE(fStorage->WriteValuesEx(u"\\M", true, false, u"A;B;C;",
                                      VarArrayOf({Variant(1), Variant(String(u"two")), Variant(3.5), Variant()})));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\") << "not stayed in";
  Variant values;
  EXPECT_FALSE(fStorage->ReadValuesEx(u"\\Missing", false, true, u"A", values));
  ASSERT_TRUE(fStorage->ReadValuesEx(u"\\M", false, true, u"C;A;X", values));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\M");
  // One result for each name asked for, in that order: C, A, then X, which does not exist and
  // reads as empty.
  ASSERT_EQ(VarArrayHighBound(values, 1), 2);
  EXPECT_EQ(VarArrayGet(values, 0).AsDouble(), 3.5);
  EXPECT_EQ(VarArrayGet(values, 1).AsInteger(), 1);
  EXPECT_TRUE(VarArrayGet(values, 2).IsEmpty());
  // Two names with one value do not match up, which throws.
  EXPECT_THROW(fStorage->WriteValues(u"A;B", VarArrayOf({Variant(1)})), EHost);
}

TEST_F(HostStorage, RootsAreSeparateTrees) {
  const IPtr<IZtComStorage> bob = NewStorage(u"PC2", u"bob");
  const TZtRootKey roots[] = {ROOT, CLASSES_ROOT, CURRENT_USER, CURRENT_MACHINE};
  for (TZtRootKey root : roots) {
    fStorage->Set_RootKey(root);
    ASSERT_TRUE(fStorage->OpenKey(u"\\K", true));
    // Every root gets its own number under the same path. Reading starts only after all are
    // written, so two roots sharing one tree would show the later number.
    fStorage->WriteData(u"Root", Variant(Integer(root)));
  }
  for (TZtRootKey root : roots) {
    fStorage->Set_RootKey(root);
    ASSERT_TRUE(fStorage->OpenKey(u"\\K", false));
    EXPECT_EQ(fStorage->ReadData(u"Root").AsInteger(), Integer(root));
    // Another user and machine share only the common roots.
    bob->Set_RootKey(root);
    EXPECT_EQ(bob->KeyExists(u"\\K"), root == ROOT || root == CLASSES_ROOT) << Integer(root);
  }
}

TEST_F(HostStorage, AKeyDeletedElsewhereIsMissing) {
  ASSERT_TRUE(fStorage->OpenKey(u"\\Gone", true));
  // The same machine and user, so that both storages look at the same tree.
  const IPtr<IZtComStorage> other = NewStorage(u"PC1", u"anna");
  EXPECT_TRUE(other->DeleteKey(u"\\Gone"));
  EXPECT_EQ(fStorage->Get_CurrentPath(), u"\\Gone");
  EXPECT_TRUE(fStorage->ReadData(u"X").IsEmpty());
  // The storage still names the deleted key as current; reading finds nothing, and writing throws
  // instead of making the key again.
  EXPECT_THROW(fStorage->WriteData(u"X", Variant(1)), EHost);
}

TEST_F(HostStorage, SavedKeysLoadBackUnchanged) {
  testing::TTempFolder folder;
  // The names hold characters that the text form uses itself, such as = and ], so they must be
  // escaped on saving and restored on loading.
  ASSERT_TRUE(fStorage->OpenKey(u"\\Src\\Sub % = ] [x]", true));
  fStorage->WriteData(u"na=me;%", Variant(String(u"line 1\nline 2\t% 100%")));
  fStorage->WriteData(u"[bracket", Variant::FromBytes(TBytes{0xDE, 0xAD}));
  fStorage->WriteData(u"money", Variant(Currency::FromRaw(12345)));
  fStorage->WriteData(u"when", Variant::FromDate(45000.123456789));
  fStorage->WriteData(u"empty", Variant());
  ASSERT_TRUE(fStorage->OpenKey(u"\\Src\\Empty key", true));
  // SaveKey writes the tree below the current key, so \Src has to be opened again after its
  // subkeys.
  ASSERT_TRUE(fStorage->OpenKey(u"\\Src", false));
  const String file = folder.File("src.key");
  ASSERT_TRUE(fStorage->SaveKey(file));

  ASSERT_TRUE(fStorage->OpenKey(u"\\Dst", true));
  ASSERT_TRUE(fStorage->LoadKey(file));
  EXPECT_FALSE(fStorage->LoadKey(folder.File("missing.key")));
  ASSERT_TRUE(fStorage->OpenKey(u"\\Dst", false));
  // The loaded tree saves to the same text.
  const TBytes loaded = fStorage->GetStorageBytes();
  ASSERT_TRUE(fStorage->OpenKey(u"\\Src", false));
  // The texts can only match because paths in them are relative to the saved key: neither \Src nor
  // \Dst appears.
  EXPECT_EQ(loaded, fStorage->GetStorageBytes());
  ASSERT_TRUE(fStorage->OpenKey(u"\\Dst\\Sub % = ] [x]", false));
  EXPECT_EQ(fStorage->ReadData(u"na=me;%").AsString(), u"line 1\nline 2\t% 100%");
  EXPECT_EQ(fStorage->ReadData(u"money").AsCurrency().Value, 12345);
  EXPECT_EQ(fStorage->ReadData(u"when").AsDate(), 45000.123456789);
  EXPECT_TRUE(fStorage->KeyExists(u"\\Dst\\Empty key"));
}

TEST_F(HostStorage, TextThatDoesNotReadLoadsNothing) {
  auto* storage = dynamic_cast<THostStorage*>(fStorage.get());
  ASSERT_TRUE(storage);
  ASSERT_TRUE(fStorage->OpenKey(u"\\T", true));
  try {
    storage->LoadText(u"[key \\A]\nX=integer:1\n[key \\B]\nY=integer:one\n", u"bad.key");
    FAIL();
  } catch (const EHost& e) {
    EXPECT_NE(e.Message().find(u"bad.key, line 4"), String::npos) << StringToUtf8(e.Message());
  }
  EXPECT_FALSE(fStorage->KeyExists(u"\\T\\A")) << "all of it or nothing";
  // A value before the first key line is refused, and so is the unknown type "word" below.
  EXPECT_THROW(storage->LoadText(u"X=integer:1\n", u"t"), EHost);
  EXPECT_THROW(storage->LoadText(u"[key \\A]\nX=word:1\n", u"t"), EHost);
}

TEST_F(HostStorage, KeyLocksBelongToOneStorage) {
  IPtr<IZtComStorage> other = NewStorage(u"PC1", u"anna");
  ASSERT_TRUE(fStorage->OpenKey(u"\\L", true));
  ASSERT_TRUE(other->OpenKey(u"\\l", false));
  bool wasUnlocked = false;
  // The result tells whether this storage holds the lock, wasUnlocked whether it was free before
  // the call. Locking again therefore succeeds with wasUnlocked false.
  EXPECT_TRUE(fStorage->LockKey(wasUnlocked));
  EXPECT_TRUE(wasUnlocked);
  EXPECT_TRUE(fStorage->LockKey(wasUnlocked));
  EXPECT_FALSE(wasUnlocked);
  EXPECT_FALSE(other->LockKey(wasUnlocked));
  EXPECT_FALSE(other->UnLockKey());
  // One unlock is enough after two locks: they are not counted, and the other storage can lock at
  // once.
  EXPECT_TRUE(fStorage->UnLockKey());
  EXPECT_TRUE(other->LockKey(wasUnlocked));
  other.Reset();  // a storage that goes lets go of its locks
  EXPECT_TRUE(fStorage->LockKey(wasUnlocked));
  EXPECT_TRUE(wasUnlocked);
}

TEST_F(HostStorage, Timestamp) {
  EXPECT_TRUE(fStorage->GetTimestamp().IsNull());
  const TGUID stamp = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  fStorage->UpdateTimestamp(stamp);
  // Read through another machine and user, so the timestamp belongs to the whole repository.
  EXPECT_EQ(NewStorage(u"x", u"y")->GetTimestamp(), stamp);
}

}  // namespace
}  // namespace zt::host
