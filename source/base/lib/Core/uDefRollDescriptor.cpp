/*
 * Reads, writes, stores and deletes one default roll record together with the dynamic SQL, program
 * point and relation it refers to by id. ReadData and WriteData share one field order, with GUIDs
 * carried as packed strings. Flush writes the roll's own record first, then its linked objects
 * through their iterators, and the Ensure methods add to the dynamic SQL what it lacks. Delete
 * works from the links inwards and removes the roll's own key last.
 */
#include "base/lib/Core/uDefRollDescriptor.h"

#include <memory>

#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace zt {

namespace {

// A GUID takes one string slot in the stream. This function and DefRollWriteGuid must stay exact
// inverses, Unpack against Pack, or stored records would come back with other ids.
TGUID DefRollReadGuid(TZtReader* reader) { return ZRLGuid::Unpack(reader->ReadString()); }

void DefRollWriteGuid(TZtWriter* writer, const TGUID& value) { writer->WriteString(ZRLGuid::Pack(value)); }

}  // namespace

// The packed text has the same form as in the stream. Delete also uses it as the item name when it
// looks for the program point.
String TZtDefRollDescriptor::BOCLSIDPacked() const { return ZRLGuid::Pack(BOCLSID); }
String TZtDefRollDescriptor::SiteCLSIDPacked() const { return ZRLGuid::Pack(SiteCLSID); }
String TZtDefRollDescriptor::DynSQLIDPacked() const { return ZRLGuid::Pack(DynSQLID); }
String TZtDefRollDescriptor::ProgPointIDPacked() const { return ZRLGuid::Pack(ProgPointID); }
String TZtDefRollDescriptor::BitmapIDPacked() const { return ZRLGuid::Pack(BitmapID); }

void TZtDefRollDescriptor::ReadData(TZtReader* reader) {
  TZtPersistCustomDescriptor::ReadData(reader);
  // Asked for only after the base call, because the version is stored ahead of the fields below.
  const Integer version = ReadVersion();
  RollName = reader->ReadString();
  RollUserName = reader->ReadString();
  BOName = reader->ReadString();
  BOUserName = reader->ReadString();
  BOCLSID = DefRollReadGuid(reader);
  SiteName = reader->ReadString();
  SiteUserName = reader->ReadString();
  SiteUserDescription = reader->ReadString();
  SiteDefaultPage = reader->ReadString();
  SiteDefaultPosition = reader->ReadInteger();
  SiteCLSID = DefRollReadGuid(reader);
  DynSQLName = reader->ReadString();
  DynSQLID = DefRollReadGuid(reader);
  ProgPointName = reader->ReadString();
  ProgPointID = DefRollReadGuid(reader);
  System = reader->ReadBoolean();
  BitmapID = DefRollReadGuid(reader);
  // Later additions sit at the end and are read only from records new enough to hold them. A
  // version 2 record stops after HideSystemFields, so SiteDefaultPath and BOWebAPICollectionName
  // are not read and keep the values they had.
  if (version >= 2) HideSystemFields = reader->ReadBoolean();
  if (version >= 3) SiteDefaultPath = reader->ReadString();
  if (version >= 4) BOWebAPICollectionName = reader->ReadString();
}

// The order must match ReadData, which takes the values purely by position. The version-dependent
// fields are written without a test because the record is stamped with the current version, 4,
// whatever version was read. A new field goes last, with GetVersion raised and a matching test in
// ReadData.
void TZtDefRollDescriptor::WriteData(TZtWriter* writer) {
  TZtPersistCustomDescriptor::WriteData(writer);
  writer->WriteString(RollName);
  writer->WriteString(RollUserName);
  writer->WriteString(BOName);
  writer->WriteString(BOUserName);
  DefRollWriteGuid(writer, BOCLSID);
  writer->WriteString(SiteName);
  writer->WriteString(SiteUserName);
  writer->WriteString(SiteUserDescription);
  writer->WriteString(SiteDefaultPage);
  writer->WriteInteger(SiteDefaultPosition);
  DefRollWriteGuid(writer, SiteCLSID);
  writer->WriteString(DynSQLName);
  DefRollWriteGuid(writer, DynSQLID);
  writer->WriteString(ProgPointName);
  DefRollWriteGuid(writer, ProgPointID);
  writer->WriteBoolean(System);
  DefRollWriteGuid(writer, BitmapID);
  writer->WriteBoolean(HideSystemFields);
  writer->WriteString(SiteDefaultPath);
  writer->WriteString(BOWebAPICollectionName);
}

void TZtDefRollDescriptor::ClearData() {
  TZtPersistCustomDescriptor::ClearData();
  System = false;
  HideSystemFields = false;
  for (String* s : {&BOName, &BOUserName, &DynSQLName, &SiteUserDescription, &RollUserName, &SiteUserName,
                    &ProgPointName, &RollName, &SiteName, &SiteDefaultPath, &BOWebAPICollectionName})
    s->clear();
  for (TGUID* g : {&BOCLSID, &SiteCLSID, &ProgPointID, &DynSQLID, &BitmapID}) *g = TGUID{};
}

void TZtDefRollDescriptor::EnsureMainDataSet(TZtDynamicSQLDescriptor* d) {
  // An existing MAIN is left whole, so edited SQL survives, and a later change of RollUserName
  // does not reach its label.
  if (d->DataSetByName(u"MAIN")) return;
  TZtDynamicSQLDatasetDesc* main = d->NewDataSet();
  main->Name = u"MAIN";
  main->SQL = u"SELECT {LIMIT} {FIELDS} FROM DefRollData A\r\n{JOIN}\r\n{WHERE}\r\n{ORDERBY}";
  main->DisplayLabel = RollUserName;
  TZtDynamicSQLAliasDesc* alias = main->NewAlias();
  // The conditions and keys made below rely on this alias, for example in the key SQL A.Code, so
  // it cannot be renamed here alone.
  alias->Alias = u"A";
  alias->CLSID = BOCLSIDPacked();
}

void TZtDefRollDescriptor::EnsureConditions(TZtDynamicSQLDescriptor* d) {
  // Answers null when the condition already exists, so the bodies of the ifs below fill in new
  // conditions only and stored edits stay as they are.
  auto add = [&](const char16_t* id) -> TZtDynamicSQLConditionDesc* {
    if (d->GetCondition(id)) return nullptr;
    TZtDynamicSQLConditionDesc* c = d->NewCondition();
    c->ID = id;
    c->DataSet = 0;
    c->Alias = u"A";
    return c;
  };
  if (auto* c = add(u"ID")) {
    c->Template = u"LKR4PB0W0NEL3DW201C0CX3F40";
    c->Params()->Add(u"CLASSID=" + BOCLSIDPacked());
  }
  if (auto* c = add(u"Code")) c->Template = u"2GH0OO0G2NEL3C5V00CA141B44";
  if (auto* c = add(u"Name")) c->Template = u"2KH0OO0G2NEL3C5V00CA141B44";
  if (auto* c = add(u"Hidden")) c->Template = u"W25BBPY1QCA4X3HAZSGTA1YEDW";
  // Restricts the rows to this business-object class. It is the one condition here without a
  // template, so its caption, type, value and SQL are spelled out. For a packed id X the parameter
  // reads Values='X', while {ALIAS} and {:VALUE} stay in the SQL text as placeholders.
  if (auto* c = add(u"CLSID")) {
    c->Caption = SZtDefRollClassCaption;
    c->DataType = ctSpecial;
    c->SpecialSubtype = 1;
    c->Params()->Add(u"Hidden=True");
    c->Params()->Add(u"AlwaysUsed=True");
    c->Params()->Add(u"NeverShow=True");
    c->Params()->Add(u"Names=CLSID");
    c->Params()->Add(Format(u"Values='%s'", {BOCLSIDPacked()}));
    c->NewKindParams(ckSingle)->SQL()->SetText(u"{ALIAS}.CLSID = {:VALUE}");
  }
}

void TZtDefRollDescriptor::EnsureKeys(TZtDynamicSQLDescriptor* d) {
  auto add = [&](const char16_t* id, const char16_t* sql, const char16_t* label) {
    // The lookup passes the same dataset number, 0, that a new key gets below.
    if (d->GetKey(id, 0)) return;
    TZtDynamicSQLKeyDesc* key = d->NewKey();
    key->ID = id;
    key->SQL = sql;
    key->DataSet = 0;
    key->DisplayLabel = label;
  };
  add(u"Code", u"A.Code", SZtDefRollKeyCode);
  add(u"Name", u"A.Name", SZtDefRollKeyName);
}

void TZtDefRollDescriptor::Flush() {
  TZtPersistCustomDescriptor::Flush();
  // The holder keeps the context referenced while the raw pointer is in use.
  const IPtr<IZtApplicationContext> holder = AppContext();
  IZtApplicationContext* context = holder.get();
  if (!DynSQLID.IsNull()) {
    std::unique_ptr<TZtDynamicSQLIterator> sqls(NewObject<TZtDynamicSQLIterator>(context));
    // The descriptor is not freed here and is used only while its iterator lives. A null answer
    // skips this step, and the later ones still run.
    if (TZtDynamicSQLDescriptor* d = sqls->NewSQL(DynSQLID)) {
      // Name and System are overwritten on every store, unlike the dataset, conditions and keys,
      // which are only completed.
      d->Name = DynSQLName;
      d->System = System;
      EnsureMainDataSet(d);
      EnsureConditions(d);
      EnsureKeys(d);
      d->Flush();
    }
  }
  if (!ProgPointID.IsNull()) {
    std::unique_ptr<TZtProgPointIterator> points(NewObject<TZtProgPointIterator>(context));
    if (TZtProgPointDescriptor* p = points->NewProgPoint(ProgPointID)) {
      p->Name = ProgPointName;
      p->System = System;
      p->Flush();
    }
  }
  if (!DynSQLID.IsNull()) {
    std::unique_ptr<TZtProgPointRelationsIterator> relations(
        NewObject<TZtProgPointRelationsIterator>(context, ProgPointID));
    if (TZtCustomProgPointRelationDescriptor* r = relations->NewRelation(DynSQLID)) {
      r->System = System;
      r->Flush();
    }
  }
}

bool TZtDefRollDescriptor::Delete() {
  const IPtr<IZtApplicationContext> holder = AppContext();
  IZtApplicationContext* context = holder.get();
  {
    // The relation goes before its program point, because the relations are reached through
    // ProgPointID. If the point is not found, this step is skipped. The block ends both iterators
    // before the deletions below begin.
    std::unique_ptr<TZtProgPointIterator> points(NewObject<TZtProgPointIterator>(context));
    if (points->ItemByName(ProgPointIDPacked())) {
      std::unique_ptr<TZtProgPointRelationsIterator> relations(
          NewObject<TZtProgPointRelationsIterator>(context, ProgPointID));
      relations->DeleteRelation(DynSQLID);
    }
  }
  if (!ProgPointID.IsNull()) {
    std::unique_ptr<TZtProgPointIterator> points(NewObject<TZtProgPointIterator>(context));
    points->DeleteProgPoint(ProgPointID);
  }
  if (!DynSQLID.IsNull()) {
    std::unique_ptr<TZtDynamicSQLIterator> sqls(NewObject<TZtDynamicSQLIterator>(context));
    sqls->DeleteSQL(DynSQLID);
  }
  // The result speaks for the roll's own key only; how the linked deletions went does not show in
  // it.
  return TZtPersistCustomDescriptor::Delete(GuidID());
}

void InitializeDefRollDescriptor() { ZtDeclarePersistentClass(82, TZtDefRollDescriptor::StaticClass()); }

}  // namespace zt
