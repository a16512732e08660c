/*
 * Keeps the column definitions of a data set as a tree and creates fields from them. A change made
 * by a setter or by Assign runs through Changed to TFieldDefs::Update; a child list passes it up
 * to the root list, which tells the data set. Field numbers come from one counter in the root
 * list, so nested definitions share a single sequence. TFieldDefList flattens the tree into full
 * names on first use and holds plain pointers to the definitions, so it has to be invalidated when
 * the tree changes.
 */
#include "platform/db/DbFieldDefs.h"

#include "platform/db/DbConsts.h"
#include "platform/db/DbDataSet.h"

namespace vcl {

// ===========================================================================
// TFieldDef

TFieldDef::TFieldDef(TCollection* collection) : TCollectionItem(collection) {
  // In a plain collection, or in none, the cast fails and the number stays 0.
  if (auto* defs = dynamic_cast<TFieldDefs*>(collection)) fFieldNo = defs->NextFieldNo();
}

// Delegates first, so the definition has its list and its number before the values go in. The name
// is written without a check here; TFieldDefs::Add does the checks before it calls this.
TFieldDef::TFieldDef(TFieldDefs* owner, StringView name, TFieldType dataType, Integer size,
                     bool required)
    : TFieldDef(owner) {
  fName = String(name);
  fDataType = dataType;
  fSize = size;
  if (required) fAttributes.Include(faRequired);
  // One notification serves for the values above, where the setters would send one each.
  Changed(false);
}

TFieldDef::~TFieldDef() { rtl::FreeObject(fChildDefs); }

TFieldDefs* TFieldDef::Owner() const { return dynamic_cast<TFieldDefs*>(Collection()); }

void TFieldDef::SetName(StringView value) {
  if (value == fName) return;
  if (TFieldDefs* owner = Owner()) {
    // The search ignores case, so a change from "Id" to "ID" finds this definition itself and is
    // allowed. A hit on another one raises before the name is touched.
    const Integer i = owner->IndexOf(value);
    if (i >= 0 && owner->Items(i) != this)
      DatabaseErrorFmt(SDuplicateFieldName, {value}, owner->DataSet());
  }
  fName = String(value);
  Changed(false);
}

void TFieldDef::SetDataType(TFieldType value) {
  fDataType = value;
  Changed(false);
}

void TFieldDef::SetSize(Integer value) {
  fSize = value;
  Changed(false);
}

void TFieldDef::SetPrecision(Integer value) {
  fPrecision = value;
  Changed(false);
}

void TFieldDef::SetAttributes(TFieldAttributes value) {
  fAttributes = value;
  Changed(false);
}

void TFieldDef::SetRequired(bool value) {
  if (value) fAttributes.Include(faRequired);
  else fAttributes.Exclude(faRequired);
  Changed(false);
}

TFieldDefs* TFieldDef::ChildDefs() {
  // The new list knows this definition as its parent and reaches the data set and the number
  // counter through it.
  if (!fChildDefs) fChildDefs = rtl::NewObject<TFieldDefs>(this);
  return fChildDefs;
}

// Looks at the pointer itself, because ChildDefs() would create an empty list just by being asked.
bool TFieldDef::HasChildDefs() const { return fChildDefs && fChildDefs->Count() > 0; }

TFieldDef* TFieldDef::ParentDef() const { return Owner() ? Owner()->ParentDef() : nullptr; }

TFieldClass TFieldDef::FieldClass() const {
  TDataSet* ds = Owner() ? Owner()->DataSet() : nullptr;
  // A data set may choose its own class for a type; without a data set the general table decides.
  return ds ? ds->GetFieldClass(fDataType) : DefaultFieldClass(fDataType);
}

void TFieldDef::Assign(TPersistent* source) {
  auto* from = dynamic_cast<TFieldDef*>(source);
  if (!from) {
    TCollectionItem::Assign(source);
    return;
  }
  // The field number is left alone: it belongs to this definition's place in its own tree.
  fName = from->fName;
  fDataType = from->fDataType;
  fSize = from->fSize;
  fPrecision = from->fPrecision;
  fAttributes = from->fAttributes;
  fInternalCalcField = from->fInternalCalcField;
  // When the source has no children, an existing child list is emptied but the list object is
  // kept.
  if (from->HasChildDefs()) ChildDefs()->Assign(from->fChildDefs);
  else if (fChildDefs) fChildDefs->Clear();
  Changed(false);
}

TField* TFieldDef::CreateField(TComponent* owner, TObjectField* parentField, StringView fieldName,
                               bool createChildren) {
  TDataSet* ds = Owner() ? Owner()->DataSet() : nullptr;
  const TFieldClass cls = FieldClass();
  if (!cls.Class() || cls->IsAbstract())
    DatabaseErrorFmt(SUnknownFieldType, {fieldName.empty() ? StringView(fName) : fieldName}, ds);
  TField* field = cls.Create(owner);
  try {
    // Lets a class that serves several types, such as TBlobField, take the exact one.
    field->SetFieldType(fDataType);
    field->fFieldName = fieldName.empty() ? fName : String(fieldName);
    field->CheckTypeSize(fSize);
    // A GUID field whose definition gives no size keeps the 38 characters set by its constructor.
    if (!(dynamic_cast<TGuidField*>(field) && fSize == 0)) field->fSize = fSize;
    field->fRequired = Required();
    field->fReadOnly = fAttributes.Contains(faReadonly);
    field->fLifeCycle = lcAutomatic;
    // A precision of 0 leaves the field's default. The setters clamp a positive one, to 1..32 for
    // BCD and to 2..15 for floats.
    if (fPrecision > 0) {
      if (auto* bcd = dynamic_cast<TBCDField*>(field)) bcd->SetPrecision(fPrecision);
      else if (auto* flt = dynamic_cast<TFloatField*>(field)) flt->SetPrecision(fPrecision);
    }
    // The field is attached before its children are made, because a child copies the data set
    // pointer of its parent when it is attached.
    if (parentField) field->SetParentField(parentField);
    else field->SetDataSet(ds);
    // The children are created with an empty name, so they take the names of their own
    // definitions.
    if (createChildren && HasChildDefs()) {
      if (auto* obj = dynamic_cast<TObjectField*>(field))
        for (Integer i = 0; i < fChildDefs->Count(); ++i)
          fChildDefs->Items(i)->CreateField(owner, obj, {}, true);
    }
  } catch (...) {
    // An object field frees the children already in its list along with itself.
    rtl::FreeObject(field);
    throw;
  }
  return field;
}

// ===========================================================================
// TFieldDefs

TFieldDefs::TFieldDefs(TDataSet* dataSet)
    : TOwnedCollection(dataSet, TCollectionItemClass::Of<TFieldDef>()),
      fDataSet(dataSet),
      fParentDef(nullptr) {}

TFieldDefs::TFieldDefs(TFieldDef* parentDef)
    : TOwnedCollection(parentDef, TCollectionItemClass::Of<TFieldDef>()),
      fDataSet(nullptr),
      fParentDef(parentDef) {}

TDataSet* TFieldDefs::DataSet() const {
  // A child list has no data set pointer of its own and asks up the tree; a parent definition
  // outside a list ends the search with nullptr.
  if (fParentDef) {
    const TFieldDefs* owner = fParentDef->Owner();
    return owner ? owner->DataSet() : nullptr;
  }
  return fDataSet;
}

TFieldDef* TFieldDefs::Items(Integer index) const {
  return static_cast<TFieldDef*>(TCollection::Items(index));
}

// Climbs while the parent definition sits in a list; a detached parent makes its child list the
// root.
TFieldDefs* TFieldDefs::Root() {
  TFieldDefs* defs = this;
  while (defs->fParentDef && defs->fParentDef->Owner()) defs = defs->fParentDef->Owner();
  return defs;
}

// The counter is raised before it is read, so numbers start at 1. Adding A, then its child A1,
// then B gives 1, 2 and 3.
Integer TFieldDefs::NextFieldNo() { return ++Root()->fLastFieldNo; }

TFieldDef* TFieldDefs::Add(StringView name, TFieldType dataType, Integer size, bool required) {
  // Both checks run before the object exists, so a refused name uses up no field number.
  if (name.empty()) DatabaseError(SFieldNameMissing, DataSet());
  if (IndexOf(name) >= 0) DatabaseErrorFmt(SDuplicateFieldName, {name}, DataSet());
  return rtl::NewObject<TFieldDef>(this, name, dataType, size, required);
}

TFieldDef* TFieldDefs::AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }

Integer TFieldDefs::IndexOf(StringView name) const {
  for (Integer i = 0; i < Count(); ++i)
    if (SameFieldName(Items(i)->Name(), name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(StringView name) const {
  const Integer i = IndexOf(name);
  if (i < 0) DatabaseErrorFmt(SFieldNotFound, {name}, DataSet());
  return Items(i);
}

void TFieldDefs::Update() {
  if (TDataSet* ds = DataSet(); ds && !fUpdated) ds->InitFieldDefs();
}

void TFieldDefs::Update(TCollectionItem*) {
  fUpdated = false;
  // A child list reports the change as one of its parent definition and stops; the counter and the
  // data set pointer are the root's business.
  if (fParentDef) {
    if (TFieldDefs* owner = fParentDef->Owner()) owner->Update(fParentDef);
    return;
  }
  // Numbers start over when the list is empty. After a removal that leaves other definitions, the
  // freed number is not given out again.
  if (Count() == 0) fLastFieldNo = 0;
  if (fDataSet) fDataSet->FieldDefsChanged();
}

// ===========================================================================
// TFieldDefList

TFieldDefList::TFieldDefList(TDataSet* dataSet) : fDataSet(dataSet) {}

void TFieldDefList::Build() const {
  if (fValid) return;
  fList.clear();
  struct TWalker {
    std::vector<TEntry>& list;
    void Walk(const String& prefix, TFieldDefs* defs) {
      for (Integer i = 0; i < defs->Count(); ++i) {
        TFieldDef* def = defs->Items(i);
        list.push_back({prefix + def->Name(), def});
        // Array elements carry the array's name in their own ("Tags[0]") and so keep the outer
        // prefix, while "City" below "Address" becomes "Address.City".
        if (def->HasChildDefs())
          Walk(def->DataType() == ftArray ? prefix : prefix + def->Name() + u".", def->ChildDefs());
      }
    }
  };
  TWalker{fList}.Walk(String(), fDataSet->FieldDefs());
  // Set last, so a walk that ended in an exception is repeated on the next use.
  fValid = true;
}

Integer TFieldDefList::Count() const {
  Build();
  return Integer(fList.size());
}

TFieldDef* TFieldDefList::FieldDefs(Integer index) const {
  Build();
  if (index < 0 || index >= Integer(fList.size())) DatabaseError(SFieldIndexError, fDataSet);
  return fList[size_t(index)].Def;
}

// The reference points into the list and is valid until the next rebuild.
const String& TFieldDefList::Strings(Integer index) const {
  Build();
  if (index < 0 || index >= Integer(fList.size())) DatabaseError(SFieldIndexError, fDataSet);
  return fList[size_t(index)].Name;
}

Integer TFieldDefList::IndexOf(StringView fullName) const {
  Build();
  for (size_t i = 0; i < fList.size(); ++i)
    if (SameFieldName(fList[i].Name, fullName)) return Integer(i);
  return -1;
}

TFieldDef* TFieldDefList::FindFieldDef(StringView fullName) const {
  const Integer i = IndexOf(fullName);
  // IndexOf has built the list and the index comes from it, so no further check is needed.
  return i < 0 ? nullptr : fList[size_t(i)].Def;
}

TFieldDef* TFieldDefList::Find(StringView fullName) const {
  TFieldDef* def = FindFieldDef(fullName);
  if (!def) DatabaseErrorFmt(SFieldNotFound, {fullName}, fDataSet);
  return def;
}

}  // namespace vcl
