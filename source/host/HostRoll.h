// The host stand-in's rolls: the pick lists of business-object classes over
// tables of the host database, handed out by the host's roll provider
// (`IZtRollProvider`, answered by the user's context).
//
// A roll is defined by a row of HOST_ROLLS, loaded from fixtures like any
// other host data:
//
//   CLASS_ID             the class, "{...}"
//   TABLE_NAME           the table of the records
//   ID_FIELD             its column of the 10-character object ids
//   SEARCH_FIELDS        the columns a typed text is searched in, ";"
//                        between them; the first is the roll's default text
//                        field (what "_Text" means without "_TextField")
//   HEADERS              optional: the suggestions' group headers, one per
//                        search field, ";" between them
//   DESCRIPTION          optional: the roll's description
//   WHISPERER_MIN_WIDTH  optional: the suggestion popup's width (300)
//   EDITABLE_FIELDS      optional: what EditableFields answers, ";" between
//
// The roll's fields are the table's columns, named as the table names them
// with A-Z case ignored; a field the table lacks raises EHost. Names from
// the definition are checked against the table's columns and quoted as
// identifiers; everything a caller passes (a typed text, an id) is bound
// as a parameter value and never becomes SQL text. Opening a roll makes an
// index on the id field and on every search field (case-blind for A-Z), so
// that look-ups, exact and prefix searches seek instead of scanning.
//
// Searches (the parameter members of the roll protocol):
// - `LookUp`: the record "_ID"; "_Text" := its value of "_TextField".
// - `FindExact`: the first record (by text, then id) whose "_TextField"
//   equals "_Text", A-Z case ignored; "_ID" and "_Text" := the record's.
// - `FindPart`: the same for the first record whose text begins with
//   "_Text".
// - With "_MultiChoice" True, `LookUp` takes "_ID" as IDs joined by ";"
//   and `FindExact` takes "_Text" as a multi-choice text (items between
//   commas, an item with a comma or an apostrophe in apostrophes, inner
//   ones doubled); every item must be found; "_ID" := the IDs joined by
//   ";", "_Text" := the texts written the same way, joined by ",".
// - `Prefill`: with `pmOnlyIfOne`, the only record of the roll; with
//   `pmNone` nothing.
// - `GetWhispererItems`: for each search field in turn, the records whose
//   value begins with the trimmed text, at most `MaxWhispererItems` in
//   all, each record once; the caption is the value of the text field set
//   by `ConfigWhisperer` (the default text field at first), the second row
//   the other search fields' values, and the first suggestion of each
//   field's group carries that field's header. A blank text finds nothing.
// - `DeprecatedValidate` runs the search of its kind; the list (`vkList`)
//   is not a search: the roll service shows it (the stand-in's roll form,
//   HostRollSite.h).
// Every call is recorded ("Roll.FindPart FIRMS"), never with its values.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/iZtSite.h"
#include "host/HostSQLite.h"

namespace zt::host {

class THost;

struct THostRollDefinition {
  TGUID ClassID{};
  String Table;
  String IDField;
  std::vector<String> SearchFields;
  std::vector<String> Headers;
  String Description;
  Integer WhispererMinWidth = 300;
  std::vector<String> EditableFields;
};

// One record a search found: its id and the asked field's value.
struct THostRollRecord {
  String ID;
  String Text;
};

// A suggestion of the stand-in's rolls: a caption and a second row.
class THostWhispererItem : public TZtWhispererItem {
 public:
  THostWhispererItem(const String& id, const String& caption, const String& secondaryRow, const String& header)
      : TZtWhispererItem(id, header), fCaption(caption), fSecondaryRow(secondaryRow) {}
  String GetCaption() override { return fCaption; }
  String GetSecondaryRow() override { return fSecondaryRow; }
  bool GetHasSecondaryRow() override { return !fSecondaryRow.empty(); }
  String GetClassIdentification() override { return u"THostWhispererItem"; }

 private:
  String fCaption;
  String fSecondaryRow;
};

class THostRoll : public TInterfacedObject, public virtual IZtRoll {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtRoll)
  static constexpr Integer MaxWhispererItems = 20;

  // Checks the definition against the table (EHost naming what is wrong)
  // and makes the indexes.
  THostRoll(THost* host, THostRollDefinition definition, Integer mask);

  const THostRollDefinition& Definition() const { return fDef; }
  // The column the field names (A-Z case ignored); EHost when the table has
  // no such column.
  String Column(StringView field) const;
  std::optional<String> ValueOf(StringView id, StringView field);
  std::optional<THostRollRecord> FirstEqual(StringView field, StringView text);
  // Records whose field begins with `prefix`, ordered by that field (A-Z
  // case ignored), then id; at most `limit`.
  std::vector<THostRollRecord> Beginning(StringView field, StringView prefix, Integer limit);
  // The statement of that search (?1 the prefix, ?2 above its texts, ?3
  // the limit), for looking at its plan.
  String BeginningSQL(StringView field) const;
  // Records from the first whose field is not below `from`, ordered as
  // above; at most `limit` (the roll form's window).
  std::vector<THostRollRecord> From(StringView field, StringView from, Integer limit);
  // The other search fields' values of a record, " · " between them.
  String SecondaryRow(StringView id, StringView captionField);
  // The field's header for the suggestions' groups.
  String Header(Integer searchField) const;

  // --- IZtRoll: what the stand-in offers ---
  TZtRollCacheType GetCacheType() override { return ctTemporary; }
  void Init(Integer mask, const TZtGetRollCacheFunc&) override { fMask = mask; }
  void InitParams(TZtParameters*) override {}
  String GetNullID() override { return u"0000000000"; }
  bool IsNullID(const String& id) override;
  String GetSQLNullID() override { return u"'0000000000'"; }
  void ReLoad() override {}
  bool DeprecatedValidate(TZtValidate type, TZtParameters* params, TZtPrefillingMethod prefilling) override;
  bool CanReload() override { return false; }
  String GetDescription() override { return fDef.Description; }
  // The stand-in's roll site of the class (HostRollSite.h).
  TGUID SiteClassID() override;
  // The roll keeps the site the roll service parks in it when the host
  // says its rolls do (`THost::RollSiteCaching`).
  bool HasSiteCaching() override;
  IPtr<IZtSite> GetRollSite() override { return fSite; }
  void SetRollSite(IZtSite* site) override { fSite = site; }
  void EditableFields(rtl::TStrings* names, rtl::TStrings* values) override;
  void ComboBevelFields(rtl::TStrings*, rtl::TStrings*) override {}
  String GetDefaultTextKey() override { return fDef.SearchFields.front(); }
  Integer GetMask() override { return fMask; }
  TGUID GetBusinessObjectCLSID() override { return fDef.ClassID; }
  String GetDeafultDescriptionFieldName() override;
  bool LookUp(TZtParameters* params) override;
  String LookUp(const String& id, const String& fieldName, TZtParameters* params) override;
  bool LookUp(const String& id, const String& fieldName, String& result, TZtParameters* params) override;
  bool LookUp(const String& id, TZtParameters* params) override;
  bool FindExact(TZtParameters* params) override;
  String FindExact(const String& fieldName, const String& value, TZtParameters* params) override;
  String FindExact(const String& fieldName, double value, TZtParameters* params) override;
  bool FindPart(TZtParameters* params) override;
  bool CorrectSelected(TZtParameters* params) override { return LookUp(params); }
  bool CorrectSelected(TZtParameters*, TZtParameters* params) override { return LookUp(params); }
  bool Prefill(TZtParameters* params, TZtPrefillingMethod prefilling) override;
  IPtr<IZtWhispererItems> GetWhispererItems(const String& value, bool onlyFirstItem,
                                            IZtBusinessObject* dataObject) override;
  Integer GetWhispererMinWidth() override { return fDef.WhispererMinWidth; }
  Integer GetDefaultWhispererMinWidth() override { return fDef.WhispererMinWidth; }
  bool HasWhisperer() override { return true; }
  bool HasOnlyAutoCompleteDataSource() override { return false; }
  void ConfigWhisperer(const String& textFieldToWhispererSource, TZtParameters* filterData) override;
  Integer GetDefaultSecurityMask(IZtObjectSpace*) override { return 0; }
  void SetNewTimeStamp() override { ++fTimeStamp.D1; }
  TGUID GetTimeStamp() override { return fTimeStamp; }
  TWhispererTypes AutoEnabledWhispererMethodOnUpdate() override { return TWhispererTypes{wtAutoComplete}; }

  // --- IZtRoll: not offered by the stand-in (EHost) ---
  void GetFieldsDescriptions(rtl::TStrings*, rtl::TStrings*, Integer) override { Unsupported(u"GetFieldsDescriptions"); }
  void GetFilterParametersDescriptions(rtl::TObjectList*) override { Unsupported(u"GetFilterParametersDescriptions"); }
  void SaveProperties() override {}
  Integer AddMoniker(IZtBusinessMoniker*) override { Unsupported(u"AddMoniker"); }
  void GetMonikers(TZtParameters*, rtl::TInterfaceList*) override { Unsupported(u"GetMonikers"); }
  IPtr<IZtListOfMonikers> GetMonikers(TZtParameters*) override { Unsupported(u"GetMonikers"); }
  void GetIDs(TZtParameters*, rtl::TStrings*, bool) override { Unsupported(u"GetIDs"); }
  IPtr<IZtListString> GetIDs(TZtParameters*, bool) override { Unsupported(u"GetIDs"); }
  void GetIDs(const String&, const String&, TZtParameters*, rtl::TStringList*) override { Unsupported(u"GetIDs"); }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  TGUID GetDynSource() override { return TGUID{}; }
  void AddMonikerIfNotExists(const String&) override { Unsupported(u"AddMonikerIfNotExists"); }
  IPtr<IZtRollHiddenItems> PopulateHidden() override { Unsupported(u"PopulateHidden"); }
  void AddMissingToPackage(IZtCompanyCache*, const TGUID&, rtl::TStringList*, rtl::TStringList*, Integer) override {
    Unsupported(u"AddMissingToPackage");
  }
  vcl::TDataSet* RequestDataSet(Integer&) override { Unsupported(u"RequestDataSet"); }
  void ReleaseDataSet(Integer, vcl::TDataSet*) override { Unsupported(u"ReleaseDataSet"); }
  rtl::TStrings* GetDefaultKeys() override { return nullptr; }
  void SetDefaultKeys(rtl::TStrings*) override {}
  void SetDefaultKeysDefinition() override {}
  String GetDefaultKey() override { return String(); }
  void SetDefaultKey(const String&) override {}
  IPtr<IZtRollServicePaging> GetPaging() override { return nullptr; }

 private:
  [[noreturn]] void Unsupported(StringView what);
  // The asked text field: "_TextField" when present and not empty, else the
  // default text field.
  String TextFieldOf(TZtParameters* params) const;
  std::unique_ptr<THostSQLiteStatement> Prepare(THostSQLiteConnection& connection, const String& sql);
  void Record(StringView call);
  static void Answer(TZtParameters* params, const THostRollRecord& record);
  bool LookUpMultiChoice(TZtParameters* params);
  bool FindExactMultiChoice(TZtParameters* params);

  THost* fHost;
  THostRollDefinition fDef;
  Integer fMask;
  // Upper-cased column name -> the column as the table names it.
  std::unordered_map<String, String> fColumns;
  String fWhispererTextField;
  TGUID fTimeStamp{};
  IPtr<IZtSite> fSite;
};

// The host's rolls by class, read from HOST_ROLLS on first use of a class.
class THostRolls {
 public:
  explicit THostRolls(THost* host) : fHost(host) {}
  ~THostRolls() { Clear(); }
  THostRolls(const THostRolls&) = delete;
  THostRolls& operator=(const THostRolls&) = delete;
  // The roll of the class (EHost when HOST_ROLLS defines none).
  IPtr<IZtRoll> Roll(const TGUID& classID, Integer mask);
  // The definition of the class, read again from HOST_ROLLS.
  THostRollDefinition Definition(const TGUID& classID);
  // The roll made before whose site class (HostRollSite.h) is `siteClassID`;
  // nil when none.
  IPtr<IZtRoll> RollOfSiteClass(const TGUID& siteClassID);
  // Forgets the rolls made so far (a fixture changed the definitions) and
  // the sites they keep (a kept site holds its roll).
  void Clear();

 private:
  THost* fHost;
  std::mutex fLock;
  std::unordered_map<String, IPtr<IZtRoll>> fRolls;
};

}  // namespace zt::host
