/*
 * Opens, deletes and streams a repository descriptor that holds one string and is found by a class
 * id. Open and Delete pack the id into the caller's key pattern the same way, so equal arguments
 * reach the same key. The streaming overrides put the name after the inherited data.
 */
#include "base/lib/Core/uDataProtectionClassDescriptors.h"

#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

bool TZtDataProtectionClassDescriptor::Open(const TGUID& classId, TZtTypeOpen typeOpen, const String& key) {
  // The identifier is the class's, so that the refresh reads the key.
  fID = ZRLGuid::Pack(classId);
  const bool result = OpenParams(typeOpen, ROOT, Format(key, {fID}));
  // A failed open must not leave the id of a class that was not loaded.
  if (!result) fID.clear();
  return result;
}

bool TZtDataProtectionClassDescriptor::Delete(const TGUID& classId, const String& key) {
  TZtRepositoryBracket bracket(this);
  TZtRepository* repository = GetRepository();
  repository->SetRootKey(ROOT);
  return repository->DeleteKey(Format(key, {ZRLGuid::Pack(classId)}));
}

void TZtDataProtectionClassDescriptor::ReadData(TZtReader* reader) {
  // Inherited part first, then the name: the order WriteData uses.
  TZtPersistCustomDescriptor::ReadData(reader);
  fName = reader->ReadString();
}

void TZtDataProtectionClassDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteString(fName);
}

void TZtDataProtectionClassDescriptor::ClearData() {
  TZtPersistCustomDescriptor::ClearData();
  fName.clear();
}

void InitializeDataProtectionClassDescriptors() {
  ZtDeclarePersistentClass(199700, TZtDataProtectionClassDescriptor::StaticClass());
  RegisterPublishedClass<TZtDataProtectionClassDescriptor, TZtVersionStreamedDescriptor>().Property(
      u"Name", &TZtDataProtectionClassDescriptor::Name, &TZtDataProtectionClassDescriptor::SetName);
}

}  // namespace zt
