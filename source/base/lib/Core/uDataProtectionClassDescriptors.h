// The data-protection class descriptor: the name of the data-protection
// settings of one business class, kept in the repository under a key made
// from a pattern with one "%s" (the packed class id), below
// "\CLASSES_ROOT\DataProtection" by default.
#pragma once

#include "base/lib/Core/uRepObj.h"

namespace zt {

class TZtDataProtectionClassDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtDataProtectionClassDescriptor, TZtPersistCustomDescriptor)

  explicit TZtDataProtectionClassDescriptor(IZtApplicationContext* appContext)
      : TZtPersistCustomDescriptor(appContext) {}

  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\CLASSES_ROOT\\DataProtection"; }
  void ClearData() override;

  using TZtPersistCustomDescriptor::Delete;
  using TZtPersistCustomDescriptor::Open;
  // The descriptor of the class under `key`, a pattern with one "%s" that
  // takes the packed class id (also the descriptor's identifier).
  bool Open(const TGUID& classId, TZtTypeOpen typeOpen, const String& key);
  bool Delete(const TGUID& classId, const String& key);

  const String& Name() const { return fName; }
  void SetName(String value) { fName = std::move(value); }

 private:
  String fName;
};

// The unit's start-up: the persistent class identifier and the published
// property.
void InitializeDataProtectionClassDescriptors();

}  // namespace zt
