// The default roll of a business-object class: the stored definition of its
// standard list (names, business object, site, bitmap) together with the ids
// of the dynamic SQL and the program point behind it, kept in the repository
// under "\DEFROLLS".
//
// Storing a default roll also stores or completes its linked objects: the
// dynamic SQL gets a "MAIN" dataset, the five standard conditions and the
// keys "Code" and "Name" where they are missing (what the user changed
// survives), the program point is stored, and the relation between the two.
// Deleting it deletes them, then itself. Nothing is rolled back: an error
// leaves the steps before it done.
#pragma once

#include "base/lib/Core/uRepObj.h"

namespace zt {

class TZtDynamicSQLDescriptor;

inline constexpr char16_t SZtDefRollKeyCode[] = u"Kód";
inline constexpr char16_t SZtDefRollKeyName[] = u"Názov";
inline constexpr char16_t SZtDefRollClassCaption[] = u"Třída objektu";

class TZtDefRollDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtDefRollDescriptor, TZtPersistCustomDescriptor)

  explicit TZtDefRollDescriptor(IZtApplicationContext* appContext) : TZtPersistCustomDescriptor(appContext) {}

  // Data version 4: HideSystemFields from 2, SiteDefaultPath from 3,
  // BOWebAPICollectionName from 4; GUIDs travel as packed texts.
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  // Stores the default roll, then its dynamic SQL, program point and
  // relation (those whose ids are set).
  void Flush() override;
  Integer GetVersion() override { return 4; }
  String GetDescriptorKey() override { return u"\\DEFROLLS"; }
  // Everything empty, null or False except SiteDefaultPage and
  // SiteDefaultPosition.
  void ClearData() override;

  using TZtPersistCustomDescriptor::Delete;
  // Deletes the relation, the program point and the dynamic SQL, then the
  // default roll; answers whether the default roll's own key was deleted.
  bool Delete();

  String BOCLSIDPacked() const;
  String SiteCLSIDPacked() const;
  String DynSQLIDPacked() const;
  String ProgPointIDPacked() const;
  String BitmapIDPacked() const;

  bool System = false;
  String BOName, BOUserName, DynSQLName, SiteUserDescription, RollUserName, SiteUserName, ProgPointName,
      RollName, SiteName, SiteDefaultPage;
  Integer SiteDefaultPosition = 0;
  TGUID BOCLSID, SiteCLSID, ProgPointID, DynSQLID, BitmapID;
  bool HideSystemFields = false;
  String SiteDefaultPath, BOWebAPICollectionName;

 private:
  void EnsureMainDataSet(TZtDynamicSQLDescriptor* d);
  void EnsureConditions(TZtDynamicSQLDescriptor* d);
  void EnsureKeys(TZtDynamicSQLDescriptor* d);
};

// The unit's start-up: the persistent class ID 82.
void InitializeDefRollDescriptor();

}  // namespace zt
