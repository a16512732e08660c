// Dynamic-SQL definitions in the repository.
//
// A dynamic SQL is a list definition: the SQL texts of one or more datasets
// (with replacement marks such as "{FIELDS}", "{JOIN}", "{WHERE}",
// "{ANDWHERE}", "{ORDERBY}" and "{LIMIT}"), the table aliases and output
// fields of each dataset, the conditions (filter definitions with an SQL
// fragment per condition kind) and the keys (named SQL expressions of a
// dataset). `TZtDynamicSQLDescriptor` holds one in memory and stores it as
// a versioned stream in the value "Data" of "\DYNSQL\DYNSQLS\<packed id>";
// the host reads and writes the same stream, so its layout is fixed (data
// versions 1 to 6 are read, 6 is written).
//
// Beside it the folder "\DYNSQL\" holds condition templates, program
// points, reporting groups, the relations that hang dynamic SQLs under a
// program point or a reporting group, and business-object field settings:
//
//   \DYNSQL\DYNSQLS\<id>                    dynamic SQL          class ID 72
//   \DYNSQL\DYNSQLTEMPLATES\<id>            condition template   78
//   \DYNSQL\PROGPOINTS\<id>                 program point        60
//   \DYNSQL\PROGPOINTS\<pp>\<id>            relation             70
//   \DYNSQL\REPORTING_GROUPS\<id>           reporting group      74
//   \DYNSQL\REPORTING_GROUPS\<group>\<id>   relation             71
//   \DYNSQL\BOFIELDS\<id>                   field settings       89
//
// Every id is a packed GUID. The iterators list, create and delete dynamic
// SQLs, program points and relations; `CFxDynSql` answers, from a
// process-wide cache, program-point names and the program point a dynamic
// SQL hangs under.
//
// What the texts stored here mean as SQL is the business of the code that
// expands them (the final-SQL builder and the host); nothing here runs SQL.
//
// Failures: a stream of another class is ZtError 1751; a stream that ends
// early, misses a list marker or holds a value of another type or out of
// range raises the persistent reader's EReadError, the descriptor keeping
// what was read before it. Descriptors, iterators and the cache are used by
// one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "base/lib/Core/uDescriptorIterators.h"
#include "base/lib/Core/uRepObj.h"
#include "base/lib/Core/uSQLJoin.h"
#include "platform/rtl/RtlStringList.h"
#include "zt/zrl/iGenericsStrings.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

// ---------------------------------------------------------------------------
// Enumerations

enum TZtDynSQLConditionKind : Byte { ckUnknown, ckSingle, ckRange, ckList, ckLink, ckSpecial, ckNull };
inline constexpr Integer ZtDynSQLConditionKindCount = Integer(ckNull) + 1;
inline constexpr const char16_t* ZtDynSQLConditionKindNames[ZtDynSQLConditionKindCount] = {
    u"ckUnknown", u"ckSingle", u"ckRange", u"ckList", u"ckLink", u"ckSpecial", u"ckNull"};

enum TZtDynamicConditionDataType : Byte {
  ctString,
  ctInteger,
  ctExtended,
  ctDateTime,
  ctBoolean,
  ctSpecial,
  ctDynUserSQL
};
inline constexpr Integer ZtDynamicConditionDataTypeCount = Integer(ctDynUserSQL) + 1;

// ---------------------------------------------------------------------------
// Localisation codes: a comma-separated list of "CZ", "SK", "CH"; empty
// means all.

// The empty text gives all three kinds; otherwise the parts up to the first
// empty one, looked up ignoring case (a text of blanks gives the empty
// set). A part that is none of the codes is an assertion failure.
CFxLocalization::TKindSet ZtLegislativesOfText(const String& text);
// All three kinds and the empty set give ""; otherwise the codes in kind
// order joined by ", ".
String ZtTextOfLegislatives(const CFxLocalization::TKindSet& kinds);

// The localisation property shared by the parts.
class TZtLocalizedPart {
 public:
  const String& NationalLocalization() const { return fNationalLocalization; }
  void SetNationalLocalization(const String& value) { fNationalLocalization = value; }
  CFxLocalization::TKindSet Legislatives() const { return ZtLegislativesOfText(fNationalLocalization); }
  void SetLegislatives(const CFxLocalization::TKindSet& value) {
    fNationalLocalization = ZtTextOfLegislatives(value);
  }

 private:
  String fNationalLocalization;
};

// ---------------------------------------------------------------------------
// The parts of a dynamic SQL

// One output field of a dataset.
class TZtDynamicSQLFieldDesc : public TObject, public TZtLocalizedPart {
 public:
  String Expression;
  String FieldName;
  String DisplayLabel;
  String PackedCLSID;
  Integer FieldSize = 0;
  TZtDataType DataType = dtUnknown;
  // Run-time values that users of the descriptor set; never streamed.
  bool PrefixedField = false;
  String MasterMonikerPCLSID;
  TZtSQLJoinBindingResult SQLJoinBinding;
  String OriginalFieldName;
};

// One table alias of a dataset.
class TZtDynamicSQLAliasDesc : public TObject {
 public:
  String Alias;
  String CLSID;  // packed class id
  String Prefix;
  String Description;
  String JoinSQL;
  bool Clearable = false;  // memory only

  // The parent alias and field that `JoinSQL` binds this alias to (empty
  // without a JOIN text). Made on the first read that succeeds and kept;
  // a failed analysis is tried again at the next read, and a later change
  // of `JoinSQL` is not seen.
  TZtSQLJoinBindingResult SQLJoinBinding();

 private:
  bool fTryMakeMater = false;
  TZtSQLJoinBindingResult fSQLJoinBinding;
};

// One dataset: owns its fields and aliases.
class TZtDynamicSQLDatasetDesc : public TObject, public TZtLocalizedPart {
 public:
  TZtDynamicSQLDatasetDesc();
  ~TZtDynamicSQLDatasetDesc() override;

  String Name;
  String SQL;
  String Master;
  String DisplayLabel;
  Integer Limit = 0;  // memory only

  // A new field whose Expression is a random 8-character text.
  TZtDynamicSQLFieldDesc* NewField();
  // Removes and frees the field (nothing for one of another dataset).
  void DeleteField(TZtDynamicSQLFieldDesc* field);
  // A new, empty alias.
  TZtDynamicSQLAliasDesc* NewAlias();
  void DeleteAlias(TZtDynamicSQLAliasDesc* alias);
  // The first field whose FieldName equals `name` ignoring case, or nil.
  TZtDynamicSQLFieldDesc* FieldByName(const String& name) const;

  TZtDynamicSQLFieldDesc* GetFields(Integer index) const;
  TZtDynamicSQLAliasDesc* GetAliases(Integer index) const;
  Integer FieldCount() const { return Integer(fFields.size()); }
  Integer AliasCount() const { return Integer(fAliases.size()); }
  // The parameter names in SQL (":Name"), each once, joined by ",".
  String MasterFields() const;
  // Whether every top-level FROM of SQL has both a where mark and a join
  // mark; ENotMatched for text the SQL tokenizer does not know.
  bool MatchingJoinWhereMarks() const;

 private:
  std::vector<std::unique_ptr<TZtDynamicSQLFieldDesc>> fFields;
  std::vector<std::unique_ptr<TZtDynamicSQLAliasDesc>> fAliases;
};

// The SQL fragment of one condition kind, such as "{ALIAS}.CLSID = {:VALUE}".
class TZtDynamicSQLConditionKindParamDesc : public TObject {
 public:
  explicit TZtDynamicSQLConditionKindParamDesc(TZtDynSQLConditionKind kind) : fKind(kind) {}
  TZtDynSQLConditionKind Kind() const { return fKind; }
  TStringList* SQL() { return &fSQL; }
  // Copies the lines.
  void SetSQL(TStrings* value) { fSQL.Assign(value); }

 private:
  TZtDynSQLConditionKind fKind;
  TStringList fSQL;
};

// One condition: owns its kind entries (at most one per kind) and lists.
class TZtDynamicSQLConditionDesc : public TObject, public TZtLocalizedPart {
 public:
  String ID;
  Integer DataSet = 0;  // index of the dataset in the descriptor
  String ParentID;
  TZtDynamicConditionDataType DataType = ctString;
  Integer SpecialSubtype = 0;
  String Caption;
  String Template;  // packed id of a condition template
  String Alias;     // the table alias the condition applies to

  // Lines "name=value", such as "Hidden=True".
  TStringList* Params() { return &fParams; }
  void SetParams(TStrings* value) { fParams.Assign(value); }
  // Memory only.
  TStringList* Description() { return &fDescription; }
  void SetDescription(TStrings* value) { fDescription.Assign(value); }

  // The entry of that kind, or nil.
  TZtDynamicSQLConditionKindParamDesc* GetKindParams(TZtDynSQLConditionKind kind) const;
  // The entry of that kind, made (with an empty SQL) when there is none.
  TZtDynamicSQLConditionKindParamDesc* NewKindParams(TZtDynSQLConditionKind kind);
  Integer KindParamsCount() const { return Integer(fKindParams.size()); }
  TZtDynamicSQLConditionKindParamDesc* GetKindParamsAt(Integer index) const;

 private:
  std::vector<std::unique_ptr<TZtDynamicSQLConditionKindParamDesc>> fKindParams;
  TStringList fParams;
  TStringList fDescription;
};

// A named SQL expression of a dataset, such as "A.Code" labelled "Kód".
class TZtDynamicSQLKeyDesc : public TObject, public TZtLocalizedPart {
 public:
  String ID;
  String SQL;
  Integer DataSet = 0;
  String DisplayLabel;
  bool Hidden = false;
};

// ---------------------------------------------------------------------------
// Descriptors

// The base of the descriptors of "\DYNSQL\" (the field settings aside): a
// flag set by the definition's creator, the localisations it is meant for,
// data version 6.
class TZtCustomDynamicDescriptor : public TZtPersistCustomDescriptor, public TZtLocalizedPart {
  ZT_DESCRIPTOR_CLASS(TZtCustomDynamicDescriptor, TZtPersistCustomDescriptor)

  explicit TZtCustomDynamicDescriptor(IZtApplicationContext* appContext);

  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  Integer GetVersion() override { return 6; }
  void ClearData() override;

  bool System = false;
};

class TZtDynamicSQLDescriptor : public TZtCustomDynamicDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtDynamicSQLDescriptor, TZtCustomDynamicDescriptor)

  explicit TZtDynamicSQLDescriptor(IZtApplicationContext* appContext);
  ~TZtDynamicSQLDescriptor() override;

  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\DYNSQLS\\"; }
  // Frees the conditions, datasets and keys.
  void ClearData() override;

  // The descriptor's id, unpacked from its key name.
  TGUID SQLID() const { return GuidID(); }

  String Name;
  TGUID ControllerCLSID;  // the controller that serves this dynamic SQL
  bool SingleKeys = false;

  // New parts, appended; datasets get a random 8-character Name, conditions
  // and keys a random 8-character ID (not checked for uniqueness).
  TZtDynamicSQLDatasetDesc* NewDataSet();
  TZtDynamicSQLConditionDesc* NewCondition();
  TZtDynamicSQLKeyDesc* NewKey();
  // Removes and frees the dataset; the conditions and keys of a later
  // dataset move down one index, those of the deleted one go to dataset 0.
  // A dataset of another descriptor is an assertion failure.
  void DeleteDataSet(TZtDynamicSQLDatasetDesc* dataSet);
  void DeleteCondition(TZtDynamicSQLConditionDesc* condition);
  void DeleteKey(TZtDynamicSQLKeyDesc* key);

  // The first condition whose ID equals `name` ignoring case, or nil.
  TZtDynamicSQLConditionDesc* GetCondition(const String& name) const;
  // The first dataset whose Name equals `name` ignoring case, or nil.
  TZtDynamicSQLDatasetDesc* DataSetByName(const String& name) const;
  // The first key whose ID equals `name` exactly and whose DataSet is
  // `dataSet`, or nil.
  TZtDynamicSQLKeyDesc* GetKey(const String& name, Integer dataSet) const;

  Integer ConditionCount() const { return Integer(fConditions.size()); }
  Integer DataSetCount() const { return Integer(fDataSets.size()); }
  Integer KeyCount() const { return Integer(fKeys.size()); }
  TZtDynamicSQLConditionDesc* GetConditions(Integer index) const;
  TZtDynamicSQLDatasetDesc* GetDataSets(Integer index) const;
  TZtDynamicSQLKeyDesc* GetKeys(Integer index) const;

 private:
  void FreeParts();

  std::vector<std::unique_ptr<TZtDynamicSQLDatasetDesc>> fDataSets;
  std::vector<std::unique_ptr<TZtDynamicSQLConditionDesc>> fConditions;
  std::vector<std::unique_ptr<TZtDynamicSQLKeyDesc>> fKeys;
};

// A condition template.
class TZtTemplateDescriptor : public TZtCustomDynamicDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtTemplateDescriptor, TZtCustomDynamicDescriptor)

  explicit TZtTemplateDescriptor(IZtApplicationContext* appContext);
  ~TZtTemplateDescriptor() override;

  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\DYNSQLTEMPLATES\\"; }
  void ClearData() override;

  String Name;
  Integer DataType = 0;
  Integer SpecialSubType = 0;
  String Caption;
  String DefaultAlias;
  TStringList* Params() const { return fParams.get(); }
  TStringList* Description() const { return fDescription.get(); }
  TZtParameters* ConditionKinds() const { return fConditionKinds.get(); }

 private:
  std::unique_ptr<TStringList> fParams;
  std::unique_ptr<TStringList> fDescription;
  std::unique_ptr<TZtParameters> fConditionKinds;
};

class TZtCustomProgPointDescriptor : public TZtCustomDynamicDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtCustomProgPointDescriptor, TZtCustomDynamicDescriptor)

  explicit TZtCustomProgPointDescriptor(IZtApplicationContext* appContext)
      : TZtCustomDynamicDescriptor(appContext) {}

  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  void ClearData() override;

  String Name;
};

class TZtProgPointDescriptor : public TZtCustomProgPointDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtProgPointDescriptor, TZtCustomProgPointDescriptor)

  explicit TZtProgPointDescriptor(IZtApplicationContext* appContext) : TZtCustomProgPointDescriptor(appContext) {}
  String GetDescriptorKey() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

// A reporting group: a program point of one site.
class TZtRepGroupDescriptor : public TZtCustomProgPointDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtRepGroupDescriptor, TZtCustomProgPointDescriptor)

  explicit TZtRepGroupDescriptor(IZtApplicationContext* appContext) : TZtCustomProgPointDescriptor(appContext) {}

  // SiteID is read only from data version 4 on.
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  String GetDescriptorKey() override { return u"\\DYNSQL\\REPORTING_GROUPS\\"; }
  void ClearData() override;

  TGUID SiteID;
};

// A relation of an item (for program points: a dynamic SQL) to the program
// point or reporting group `Master`; its key is folder\master\item.
class TZtCustomProgPointRelationDescriptor : public TZtCustomDynamicDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtCustomProgPointRelationDescriptor, TZtCustomDynamicDescriptor)

  explicit TZtCustomProgPointRelationDescriptor(IZtApplicationContext* appContext)
      : TZtCustomDynamicDescriptor(appContext) {}

  virtual String GetMasterFolder() { return String(); }
  String GetDescriptorKey() override;

  using TZtCustomDynamicDescriptor::Delete;
  using TZtCustomDynamicDescriptor::Open;
  bool Open(const TGUID& master, const TGUID& id, TZtTypeOpen typeOpen);
  bool Delete(const TGUID& master, const TGUID& id);

  TGUID Master;
};

class TZtProgPointRelationDescriptor : public TZtCustomProgPointRelationDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtProgPointRelationDescriptor, TZtCustomProgPointRelationDescriptor)

  explicit TZtProgPointRelationDescriptor(IZtApplicationContext* appContext)
      : TZtCustomProgPointRelationDescriptor(appContext) {}
  String GetMasterFolder() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

class TZtRepGroupRelationDescriptor : public TZtCustomProgPointRelationDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtRepGroupRelationDescriptor, TZtCustomProgPointRelationDescriptor)

  explicit TZtRepGroupRelationDescriptor(IZtApplicationContext* appContext)
      : TZtCustomProgPointRelationDescriptor(appContext) {}
  String GetMasterFolder() override { return u"\\DYNSQL\\REPORTING_GROUPS\\"; }
};

// ---------------------------------------------------------------------------
// Business-object field settings

// The settings of one business-object field.
class TZtBOFieldInfoDesc : public TObject {
 public:
  TZtBOFieldInfoDesc(Integer fieldCode, Integer securityMask, bool withNull)
      : fFieldCode(fieldCode), fSecurityMask(securityMask), fWithNull(withNull) {}
  Integer FieldCode() const { return fFieldCode; }
  Integer SecurityMask() const { return fSecurityMask; }
  bool WithNull() const { return fWithNull; }

 private:
  Integer fFieldCode;
  Integer fSecurityMask;
  bool fWithNull;
};

// Per-field settings under one id; data version 1. The host interprets
// them.
class TZtBOFieldInfoDescriptor : public TZtPersistCustomDescriptor {
  ZT_DESCRIPTOR_CLASS(TZtBOFieldInfoDescriptor, TZtPersistCustomDescriptor)

  explicit TZtBOFieldInfoDescriptor(IZtApplicationContext* appContext);
  ~TZtBOFieldInfoDescriptor() override;

  // Reading replaces the entries with those of the stream, in stream
  // order (repeated field codes included).
  void ReadData(TZtReader* reader) override;
  void WriteData(TZtWriter* writer) override;
  Integer GetVersion() override { return 1; }
  String GetDescriptorKey() override { return u"\\DYNSQL\\BOFIELDS\\"; }

  // Appends a new entry after freeing the first one of the same field
  // code, so a field's new settings move to the end.
  TZtBOFieldInfoDesc* NewFieldInfo(Integer fieldCode, Integer securityMask, bool withNull);
  // Removes and frees the entry.
  void DeleteFieldInfo(TZtBOFieldInfoDesc* fieldInfo);
  Integer BOFieldInfoCount() const { return fFieldInfo->GetCount(); }
  TZtBOFieldInfoDesc* GetFieldInfo(Integer index) const { return fFieldInfo->GetItem(index); }

 private:
  IPtr<IZtObjectList<TZtBOFieldInfoDesc*>> fFieldInfo;
};

// ---------------------------------------------------------------------------
// Iterators. Items are looked up by packed id and handed out loaded (opened
// read-only); the cached item belongs to the iterator and stays valid until
// the next cached look-up or the iterator's end.

class TZtDynamicSQLIterator : public TZtCustomDescriptorIterator {
  ZT_PERSISTENT_CLASS(TZtDynamicSQLIterator, TZtCustomDescriptorIterator)

  TZtDynamicSQLIterator() = default;
  explicit TZtDynamicSQLIterator(IZtApplicationContext* appContext);

  TZtCustomDescriptor* GetCachedItem(const String& name) override;
  TZtCustomDescriptor* GetUncachedItem(const String& name) override;
  void LoadNames() override;

  // The dynamic SQL of `id`, made when missing: loaded with its stored
  // content when there is one, then opened for writing; nil when the
  // iterator gives none. The iterator owns it; fill it and Flush.
  TZtDynamicSQLDescriptor* NewSQL(const TGUID& id);
  // False when no listed dynamic SQL has that id.
  bool DeleteSQL(const TGUID& id);
};

class TZtProgPointIterator : public TZtCustomDescriptorIterator {
  ZT_PERSISTENT_CLASS(TZtProgPointIterator, TZtCustomDescriptorIterator)

  TZtProgPointIterator() = default;
  explicit TZtProgPointIterator(IZtApplicationContext* appContext);

  TZtCustomDescriptor* GetCachedItem(const String& name) override;
  TZtCustomDescriptor* GetUncachedItem(const String& name) override;
  void LoadNames() override;

  TZtProgPointDescriptor* NewProgPoint(const TGUID& id);
  bool DeleteProgPoint(const TGUID& id);
};

// The relations under one program point or reporting group (`Master`).
class TZtCustomProgPointRelationsIterator : public TZtCustomDescriptorIterator {
  ZT_PERSISTENT_CLASS(TZtCustomProgPointRelationsIterator, TZtCustomDescriptorIterator)

  TZtCustomProgPointRelationsIterator() = default;

  TZtCustomDescriptor* GetCachedItem(const String& name) override;
  TZtCustomDescriptor* GetUncachedItem(const String& name) override;
  void LoadNames() override;
  virtual String GetMasterFolder() { return String(); }

  TZtCustomProgPointRelationDescriptor* NewRelation(const TGUID& id);
  // Looks through the names only (nothing is loaded).
  bool DeleteRelation(const TGUID& id);

  const TGUID& Master() const { return fMaster; }

 protected:
  // Keeps the master, then the base iterator over its folder.
  void CreateOn(IZtApplicationContext* appContext, const TGUID& master);

 private:
  TGUID fMaster;
};

class TZtProgPointRelationsIterator : public TZtCustomProgPointRelationsIterator {
  ZT_PERSISTENT_CLASS(TZtProgPointRelationsIterator, TZtCustomProgPointRelationsIterator)

  TZtProgPointRelationsIterator() = default;
  TZtProgPointRelationsIterator(IZtApplicationContext* appContext, const TGUID& master);

  TZtCustomDescriptor* CreateDefaultItem() override;
  String GetMasterFolder() override { return u"\\DYNSQL\\PROGPOINTS\\"; }
};

// ---------------------------------------------------------------------------

// Program-point names and the program points of dynamic SQLs, from a
// process-wide cache built on first use and kept until `FreeProgPoints`
// (changes in the repository are not seen before). Unknown ids give "" or
// the null packed id; only the repository's errors are raised.
struct CFxDynSql {
  CFxDynSql() = delete;

  static String GetProgPointName(IZtApplicationContext* appContext, const TGUID& progPoint);
  static String GetProgPointName(IZtApplicationContext* appContext, const String& packedProgPoint);
  // The packed id of a program point the dynamic SQL hangs under (which
  // one, when there are several, is not fixed), or 26 zeros.
  static String GetProgPointForDynSource(IZtApplicationContext* appContext, const TGUID& dynSource);
  static String GetProgPointForDynSource(IZtApplicationContext* appContext, const String& packedDynSource);
  // The packed program-point ids, sorted.
  static void FillProgPointGuids(IZtApplicationContext* appContext, IZtStrings<String>* guids);
  static void FreeProgPoints();
  // The stored name of a dynamic SQL ("" when it is not stored).
  static String GetDynSourceName(IZtApplicationContext* appContext, const TGUID& dynSource);
  // Whether the stored dynamic SQL (read in the top context) has a
  // condition of that name, ignoring case.
  static bool ExistConditionByName(const String& conditionName, const TGUID& dynSource);

  // Fills both lists (emptied first) from the repository, then sorts them.
  static void LoadProgPoints(IZtApplicationContext* appContext, IZtStrings<String>* names,
                             IZtStrings<String>* dynSources);
};

// The unit's start-up: the persistent class IDs 72, 78, 60, 74, 70, 71, 89.
void InitializeDynamicSQLDescriptor();
// The unit's end: the program-point cache is released.
void FinalizeDynamicSQLDescriptor();

}  // namespace zt
