// Object data sets: data data sets whose records are business objects of
// one class of the host.
//
// Each record is a moniker data item; field values travel through the
// object's business data, honouring the host's data protection (a field the
// user may not read raises EDataProtection_CannotRead when touched). A new
// record gets a new object of the class (prefilled), which the item that
// keeps it receives only when the record is posted. Objects are refreshed
// before editing and deleting when asked, field changes can be pushed into
// the object at once, and a save that the object refuses is recovered: the
// object is refreshed (or, when new, made again) and the user is told what
// happened to the record.
//
// `TZtCustomObjectDataSet` leaves open the class and how items are held;
// `TZtObjectDataSet` is the concrete data set over a collection of
// stand-alone moniker items, filled moniker by moniker or from a moniker
// collection of the host. Its key sorter is made by name from its own
// container under "{06BD537B-A35F-42E9-B667-88A8DA824F49}", where each data
// set registers `TZtObjectDataSet::TZtSorter`; exchanging the registration
// before the first sort replaces the sorter.
#pragma once

#include <memory>

#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iZRLDataSetSorter.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/uMonikerStandaloneData.h"
#include "base/lib/Core/uSimpleIOC.h"
#include "base/lib/Core/iContextualObject.h"
#include "base/lib/cmpl/iCmplZantor.h"
#include "base/lib/cmpl/uDataSet.h"

namespace zt {

class TZtCustomObjectDataSet;

// --- interfaces ------------------------------------------------------------------------------

struct IZtCustomObjectDataSet : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{B96BAF8E-218E-487A-B2E0-F2AAF9E14DFA}");
  virtual TGUID GetBusinessObjectCLSID() = 0;
  virtual String GetBusinessObjectCLSIDText() = 0;
};


// The host's script engine is told when a data set's set-up is copied.
struct IZtScriptDatasetAssign : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{822CD4CD-9DF9-40B2-89E9-4C9ADDEC16F7}");
  virtual void DatasetAssigned(StringView className, TObject* source, TObject* target) = 0;
};

// --- the moniker collection --------------------------------------------------------------------

struct IZtMonikerDataCollection : virtual IZtCustomDataCollection {
  static constexpr TGUID IID = TGUID::Parse("{345EECCF-BA05-4101-9070-C1DD2B6E25C9}");
  virtual TZtMonikerStandaloneData* GetMonikerItem(Integer index) = 0;
  virtual Integer AddMoniker(IZtBusinessMoniker* moniker) = 0;
};

class TZtMonikerDataCollection : public TZtDataCollection,
                                 public virtual IZtDisposable,
                                 public virtual IZtMonikerDataCollection {
 public:
  ZT_INTERFACE_TABLE(TZtDataCollection, IZtDisposable, IZtMonikerDataCollection)
  using TZtDataCollection::TZtDataCollection;
  // Clear.
  void Dispose() override { Clear(); }
  TZtMonikerStandaloneData* GetMonikerItem(Integer index) override;
  // A new item on the moniker, added; its position.
  Integer AddMoniker(IZtBusinessMoniker* moniker) override;
  TZtDataItem* CreateDataItem() override { return new TZtMonikerStandaloneData(); }
};

// --- events ------------------------------------------------------------------------------------

using TZtCustomDataSetEvent = TMethod<void(TZtCustomDataSet* dataSet)>;
using TZtObjectDataSetInsertEvent = TMethod<IPtr<IZtBusinessObject>(TZtCustomObjectDataSet* dataSet)>;
using TZtObjectDataSetDeleteEvent = TMethod<void(TZtCustomObjectDataSet* dataSet, IZtBusinessObject* object)>;
using TZtObjectDataSetBeforePrefillEvent = TZtObjectDataSetDeleteEvent;
using TZtObjectDataSetFinalPrefillObjectEvent = TZtObjectDataSetDeleteEvent;
using TZtFilterRowEvent = TMethod<void(IZtBusinessMoniker* row, bool& accept)>;

inline constexpr char16_t SZtObjectSpaceNotAssigned[] = u"ObjectSpace is not Assigned.";
inline constexpr char16_t SZtNoInsertingData[] = u"DataSet doesn't support inserting data.";
inline constexpr char16_t SZtProtectedFieldValue[] =
    u"Nemáte oprávnenie k hodnote chránenej položky \"%0:s\" z triedy \"%1:s\" záznamu \"%2:s\"!";
inline constexpr char16_t SZtFieldChangeRefused[] =
    u"Zmena hodnoty \"%s\" nie je povolená alebo nie je povolená zmena inej hodnoty, ktorá se zmení po zmene "
    u"položky \"%s\".\r\n%s";
inline constexpr char16_t SZtInformationCaption[] = u"Informačný oznam";
inline constexpr char16_t SZtRecordChangedByOther[] =
    u"Editovaný záznam bol zmenený iným užívateľom a už nie je platný.\r\n\r\nZáznam bude pred editáciou "
    u"občerstvený.";
inline constexpr char16_t SZtErrorCaption[] = u"Chyba";
inline constexpr char16_t SZtRecordNotFound[] =
    u"Záznam nenájdený. Je možné, že ho zmazal iný užívateľ.\r\nOdporúčame občerstviť agendu.";
inline constexpr char16_t SZtRefreshFailed[] =
    u"Dáta nebolo možné občerstviť. Záznam bol pravdepodobne zmazaný iným užívateľom. Odporúčame vám ukončiť "
    u"editáciu a občerstviť agendu.\r\n%s";
inline constexpr char16_t SZtChangesForgotten[] =
    u"\r\nPrípadné vami vykonané zmeny nebolo možné uložiť. Záznam bol znovu načítaný (obnovený podľa aktuálneho "
    u"stavu v databáze), teda vami vykonané zmeny boli zabudnuté. Teraz môžete v editácii pokračovať, "
    u"požadované zmeny zadať znovu a pokúsiť sa záznam opäť uložiť alebo celú editáciu zrušiť.";
inline constexpr char16_t SZtMessageDuringSave[] = u"%s\r\n\r\nHlásenie získané v priebehu ukladania:\r\n%s";
// The name under which an object data set's container makes its sorter.
inline constexpr char16_t ZtObjectDataSetSorterName[] = u"{06BD537B-A35F-42E9-B667-88A8DA824F49}";

// --- the custom object data set ------------------------------------------------------------------

class TZtCustomObjectDataSet : public TZtDataDataSet,
                               public virtual IZtCustomObjectDataSet,
                               public virtual IZtObjectSpaceKeeper,
                               public virtual IZtDatasetDataProtection,
                               public virtual IZtDatasetFields,
                               public virtual IZtDatasetHashOfCurrentObject,
                               public virtual IZtDatasetHashOfActiveBuffer,
                               public virtual IZtContextualObject {
  VCL_CLASS(TZtCustomObjectDataSet, TZtDataDataSet)
  ZT_INTERFACE_TABLE(TZtDataDataSet, IZtCustomObjectDataSet, IZtObjectSpaceKeeper, IZtDatasetDataProtection,
                     IZtDatasetFields, IZtDatasetHashOfCurrentObject, IZtDatasetHashOfActiveBuffer,
                     IZtContextualObject)

  explicit TZtCustomObjectDataSet(vcl::TComponent* owner = nullptr);
  ~TZtCustomObjectDataSet() override;

  // --- objects ---------------------------------------------------------------------------------
  // The object of the record the cursor is on (the new object while
  // inserting); nil without one.
  IPtr<IZtBusinessObject> CurrentObject();
  // The object of the active record buffer.
  IPtr<IZtBusinessObject> ActiveObject();
  String CurrentObjectOID();
  IPtr<IZtObjectSpace> ObjectSpace() { return LocateObjectSpace(); }
  const IPtr<IZtBusinessObject>& NewObject_() const { return fNewObject; }
  // The class id in its packed form (cached once a class is known).
  String BusinessObjectCLSID();
  virtual void SetBusinessObjectCLSID(StringView value);
  virtual TGUID GetBusinessObjectCLSIDValue() = 0;

  // --- properties --------------------------------------------------------------------------------
  bool ForcedFieldUpdates() const { return fForcedFieldUpdates; }
  void SetForcedFieldUpdates(bool value) { fForcedFieldUpdates = value; }
  bool ForcedRefresh() const { return fForcedRefresh; }
  void SetForcedRefresh(bool value) { fForcedRefresh = value; }
  bool RefreshBeforeEdit() const { return fRefreshBeforeEdit; }
  void SetRefreshBeforeEdit(bool value) { fRefreshBeforeEdit = value; }
  bool RefreshBeforeDelete() const { return fRefreshBeforeDelete; }
  void SetRefreshBeforeDelete(bool value) { fRefreshBeforeDelete = value; }
  bool RefreshCurrentItemMode() const { return fRefreshCurrentItemMode; }
  TZtFieldsSource FieldsSource() const { return fFieldsSource; }
  void SetFieldsSource(TZtFieldsSource value) { fFieldsSource = value; }
  bool AutomaticRecover() const { return fAutomaticRecover; }
  void SetAutomaticRecover(bool value) { fAutomaticRecover = value; }
  bool InteractiveMode() const { return fInteractiveMode; }
  void SetInteractiveMode(bool value) { fInteractiveMode = value; }
  rtl::TStrings* Mappings() const { return fMappings.get(); }
  void SetMappings(rtl::TStrings* value);
  const TZtOnGetObjectSpaceEvent& OnGetObjectSpace() const { return fOnGetObjectSpace; }
  virtual void SetOnGetObjectSpace(const TZtOnGetObjectSpaceEvent& value) { fOnGetObjectSpace = value; }

  TZtCustomDataSetEvent OnOpen;
  TZtCustomDataSetEvent OnClose;
  TZtObjectDataSetInsertEvent OnInsertObject;
  TZtObjectDataSetBeforePrefillEvent OnBeforePrefillObject;
  TZtObjectDataSetFinalPrefillObjectEvent OnFinalPrefillObject;
  TZtObjectDataSetDeleteEvent OnDeleteObject;
  TZtObjectDataSetDeleteEvent OnValidateHide;
  TNotifyEvent OnAfterUpdateFields;

  // --- operations --------------------------------------------------------------------------------
  // Refreshes and keeps the cursor on the same object; whether it was found.
  bool RefreshAndRestoreLastSelectedItem();
  void AppendWithCarry() override;
  // Reads the current object into the record (not while inactive).
  void UpdateFields(bool withoutChilds, bool withChangeFields);
  void RefreshLinkedDataSets() { NotifyLinkedDatasets(1); }
  // Deletes the record with OnValidateHide in place of the delete
  // validation.
  void Hide();
  // A control bound to a field becomes read-only when the current object
  // may not change the field (or there is none).
  void UpdateReadOnlyControlsState(vcl::TComponent* control);
  void UpdateReadOnlyControlsState(std::initializer_list<vcl::TComponent*> controls);
  void UpdateReadOnlyControlsStateRecursive(vcl::TComponent* control);
  String BookmarkToID(const TBytes& bookmark) { return GetBookmarkID(bookmark); }
  // Copies the set-up of another object data set (its fields move here).
  void ZtAssignDataset(TZtCustomObjectDataSet* source);
  virtual IPtr<IZtBusinessObject> CreateBusinessObject();
  virtual void RefreshCurrentItem();
  virtual void SetSelected(TZtDataItem* item, bool refresh);
  virtual void SetSelected(StringView id, bool refresh);
  virtual void SetSelected(IZtHashSet<String>* ids, bool refresh);
  virtual void DataChanged(StringView id);
  virtual void RefreshDataItem(StringView id);
  virtual IPtr<IZtBusinessMoniker> GetMonikerById(StringView id);
  virtual void AssignSortingFrom(TZtDataDataSet* source);
  virtual void AssignGroupingFrom(TZtDataDataSet* source);

  // --- interfaces ----------------------------------------------------------------------------------
  TGUID GetBusinessObjectCLSID() override { return GetBusinessObjectCLSIDValue(); }
  String GetBusinessObjectCLSIDText() override { return BusinessObjectCLSID(); }
  IPtr<IZtObjectSpace> GetObjectSpace() override { return ObjectSpace(); }
  bool Accessible(StringView fieldName, StringView objectLinkField) override;
  bool AccessibleByField(vcl::TField* field) override;
  bool HasUnicodeData(StringView) override { return true; }
  Cardinal GetHashOfCurrentObject() override;
  Cardinal GetHashOfActiveBuffer() override;
  IPtr<IZtContext> GetContext() override;

  // --- the data data set's item operations -------------------------------------------------------
  IPtr<IZtFieldsStructure> GetFieldsStructure(rtl::TStringList* fieldNames) override;
  void GetFieldsData(rtl::TStringList* fieldNames, TZtParameters* row) override;
  void SaveItem(TZtDataItem* item) override;
  void DeleteItem(TZtDataItem* item) override;
  void SoftValidateAbort() override;
  bool GetFieldData(const vcl::TField* field, void* buffer) override;
  using TZtDataDataSet::GetFieldData;
  void SetFieldData(vcl::TField* field, const void* buffer) override;
  void FieldValueChanged(vcl::TField* field, vcl::TRecordBuffer recBuf) override;

 protected:
  virtual IPtr<IZtBusinessObject> DoInsertObject();
  virtual IPtr<IZtObjectSpace> LocateObjectSpace();
  virtual IPtr<IZtKeysDefinition> CreateKeysDefinition();
  virtual String GetBookmarkID(const TBytes& bookmark);
  virtual void LastSelectedItemNotFound(bool found) {}
  // Raises "ObjectSpace is not Assigned." without an object space.
  IPtr<IZtObjectSpace> CheckObjectSpace();
  void InternalUpdateFields(bool withoutChilds, bool withChangeFields);
  // The object's values into Row, with data protection.
  void ReadObjectIntoRow(IZtBusinessObject* object);
  IPtr<IZtBusinessObject> ObjectOfItem(TZtDataItem* item);
  void CheckFieldAccess(const vcl::TField* field);
  [[noreturn]] void RaiseSaveError(const Exception& e, const String& explanation);

  void DoOpen() override;
  void DoClose() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalInitFieldDefs() override;
  void DoAfterCancel() override;
  void DoAfterPost() override;
  void DoBeforeDelete() override;
  void DoBeforeEdit() override;
  void DoOnCalcFields() override;
  void DoOnNewRecord() override;
  void ExternalLoadCacheCreated() override;

  IPtr<IZtBusinessObject> fNewObject;
  IPtr<IZtBusinessObject> fCarriedObject;

 private:
  TZtOnGetObjectSpaceEvent fOnGetObjectSpace;
  bool fForcedFieldUpdates = false;
  bool fForcedRefresh = false;
  bool fRefreshBeforeEdit = false;
  bool fRefreshBeforeDelete = true;
  bool fRefreshCurrentItemMode = false;
  TZtFieldsSource fFieldsSource = fsFixed;
  bool fDoNotNotifyChilds = false;
  bool fAutomaticRecover = true;
  bool fTemporaryDelete = false;
  bool fInteractiveMode = true;
  std::unique_ptr<rtl::TStringList> fMappings;
  vcl::TRecordBuffer fActiveBufferFromInsert = nullptr;
  String fPackedBusinessObjectCLSID;
};

// The current object of `dataSet` when it is an object data set (the new
// object while inserting); nil otherwise.
IPtr<IZtBusinessObject> ZtCurrentObjectOf(vcl::TDataSet* dataSet);

// --- the object data set -----------------------------------------------------------------------

class TZtObjectDataSet : public TZtCustomObjectDataSet, public virtual IZRLDataSetSort {
  VCL_CLASS(TZtObjectDataSet, TZtCustomObjectDataSet)
  ZT_INTERFACE_TABLE(TZtCustomObjectDataSet, IZRLDataSetSort, IZRLSort)

  // The key sorter (uDataSetKeysSorter.h).
  class TZtSorter;

  explicit TZtObjectDataSet(vcl::TComponent* owner = nullptr);
  ~TZtObjectDataSet() override;

  // The data set's own container of replaceable parts.
  const IPtr<IZtSimpleIOC>& IOC() const { return fIOC; }
  TGUID GetBusinessObjectCLSIDValue() override { return fBusinessObjectCLSID; }
  // Only while closed; drops the keys definition.
  void SetBusinessObjectCLSID(StringView value) override;
  // The inherited one, made from the class when there is none.
  IPtr<IZtKeysDefinition> GetKeysDefinition() override;
  IPtr<IZtMonikerDataCollection> MonikerCollection();
  // Gives the moniker the data set's keys definition and adds it.
  Integer AddMoniker(IZtBusinessMoniker* moniker);
  // Fills the collection from a moniker collection of the host (rows that
  // are deleted or marked for deletion, and rows OnFilterRowEvent refuses,
  // are left out).
  void FillFromCollectionMoniker(IZtBusinessMonikerCollection* collMoniker);
  TZtFilterRowEvent OnFilterRowEvent;

  // IZRLDataSetSort, through the sorter.
  bool SortData(IZRLFieldsSortCrate* dataCrate) override;
  bool SortByField(const String& fieldName, TZRLDatasetSorting sortingType) override;
  bool CanSortField(const String& fieldName) override;
  Integer GetSortingItemsCount() override;
  IPtr<IZRLFldSortProps> GetSortingItems(Integer index) override;
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& value) override { fOnAfterSort = value; }

  TZtDataItem* NewDataItem() override;

 protected:
  IPtr<IZtCustomDataCollection> CreateCollection() override;
  void AddItem(TZtDataItem* item, bool append) override;
  IPtr<IZRLSorter> Sorter();
  // A new moniker of the class (the host's factory) with the keys
  // definition, bound to the object.
  IPtr<IZtBusinessMoniker> NewMonikerFor(IZtObjectSpace* objectSpace, const TGUID& clsid,
                                         IZtKeysDefinition* keys, IZtBusinessObject* object);

 private:
  IPtr<IZtSimpleIOC> fIOC;
  TGUID fBusinessObjectCLSID;
  IPtr<IZRLSorter> fSorter;
  TNotifyEvent fOnAfterSort;
};

}  // namespace zt
