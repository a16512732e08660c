// Field definitions: what a data set knows of its columns before fields
// exist (name, type, size, precision, attributes, child definitions of ADT
// and array columns), and the flat list of all definitions by full name.
//
// A data set builds its definitions when it opens (or from its persistent
// fields) and creates its default fields from them; a definition's number
// (`FieldNo`, from 1 in the order the definitions were added) binds a data
// field to its column.
#pragma once

#include <vector>

#include "platform/db/DbFields.h"
#include "platform/db/DbTypes.h"
#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesComponent.h"

namespace vcl {

class TDataSet;
class TFieldDefs;

class TFieldDef : public TCollectionItem {
  VCL_CLASS(TFieldDef, TCollectionItem)
  friend class TFieldDefs;

  // An unnamed definition of type ftUnknown (the item class's virtual
  // constructor); in a TFieldDefs it takes the next field number.
  explicit TFieldDef(TCollection* collection = nullptr);
  TFieldDef(TFieldDefs* owner, StringView name, TFieldType dataType, Integer size, bool required);
  ~TFieldDef() override;

  TFieldDefs* Owner() const;
  const String& Name() const { return fName; }
  // "Duplicate field name '%s'" when another definition of the same list
  // has the name; the name stays then.
  void SetName(StringView value);
  TFieldType DataType() const { return fDataType; }
  void SetDataType(TFieldType value);
  Integer Size() const { return fSize; }
  void SetSize(Integer value);
  Integer Precision() const { return fPrecision; }
  void SetPrecision(Integer value);
  TFieldAttributes Attributes() const { return fAttributes; }
  void SetAttributes(TFieldAttributes value);
  bool Required() const { return fAttributes.Contains(faRequired); }
  void SetRequired(bool value);
  bool InternalCalcField() const { return fInternalCalcField; }
  void SetInternalCalcField(bool value) { fInternalCalcField = value; }
  Integer FieldNo() const { return fFieldNo; }
  void SetFieldNo(Integer value) { fFieldNo = value; }
  // The definitions of the columns of an ADT or array column (made on
  // first use).
  TFieldDefs* ChildDefs();
  bool HasChildDefs() const;
  TFieldDef* ParentDef() const;
  // The data set's field class for the type; a nil reference when it has
  // none.
  TFieldClass FieldClass() const;
  // A new field of the definition (owned by `owner`), of the data set of
  // the definitions, named `fieldName` (the definition's name when empty),
  // inside `parentField` when given; `createChildren` creates the fields of
  // the child definitions too. EDatabaseError "Field '%s' is of an unknown
  // type" when there is no field class for the type.
  TField* CreateField(TComponent* owner, TObjectField* parentField = nullptr,
                      StringView fieldName = {}, bool createChildren = true);
  // From another field definition: name, type, size, precision,
  // attributes and child definitions.
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override { return fName; }

 private:
  String fName;
  TFieldDefs* fChildDefs = nullptr;
  Integer fSize = 0;
  Integer fPrecision = 0;
  Integer fFieldNo = 0;
  TFieldAttributes fAttributes;
  TFieldType fDataType = ftUnknown;
  bool fInternalCalcField = false;
};

// A data set's field definitions (or an ADT or array definition's child
// definitions). Every change, also of a definition, marks them as not up to
// date and makes the data set rebuild its flat list of definitions.
class TFieldDefs : public TOwnedCollection {
  VCL_CLASS(TFieldDefs, TOwnedCollection)

  // The definitions of a data set.
  explicit TFieldDefs(TDataSet* dataSet);
  // The child definitions of an ADT or array definition.
  explicit TFieldDefs(TFieldDef* parentDef);

  TDataSet* DataSet() const;
  TFieldDef* ParentDef() const { return fParentDef; }
  // See TCollection for an index outside the list.
  TFieldDef* Items(Integer index) const;
  TFieldDef* operator[](Integer index) const { return Items(index); }

  // A new definition at the end. EDatabaseError "Field name missing" for an
  // empty name, "Duplicate field name '%s'" for a name already there
  // (ignoring case).
  TFieldDef* Add(StringView name, TFieldType dataType, Integer size = 0, bool required = false);
  // A new unnamed definition of type ftUnknown at the end.
  TFieldDef* AddFieldDef();
  Integer IndexOf(StringView name) const;
  // EDatabaseError "Field '%s' not found" when there is none.
  TFieldDef* Find(StringView name) const;
  // Whether the definitions reflect the data set (set by the data set after
  // building them; cleared by every change).
  bool Updated() const { return fUpdated; }
  void SetUpdated(bool value) { fUpdated = value; }
  // Lets the data set build its definitions when they are not up to date.
  void Update();

 protected:
  // Every change: not up to date, the data set's flat list rebuilt; the
  // numbering starts again at 1 once the definitions are all gone.
  void Update(TCollectionItem* item) override;

 private:
  friend class TFieldDef;
  TFieldDefs* Root();
  Integer NextFieldNo();

  TDataSet* fDataSet;
  TFieldDef* fParentDef;
  Integer fLastFieldNo = 0;
  bool fUpdated = false;
};

// Every definition of a data set in one list (a child after its parent),
// by full name ("Parent.Child", "Array[0]").
class TFieldDefList : public rtl::TObject {
 public:
  explicit TFieldDefList(TDataSet* dataSet);

  Integer Count() const;
  TFieldDef* FieldDefs(Integer index) const;
  const String& Strings(Integer index) const;
  Integer IndexOf(StringView fullName) const;
  // nullptr when there is none.
  TFieldDef* FindFieldDef(StringView fullName) const;
  // EDatabaseError "Field '%s' not found" when there is none.
  TFieldDef* Find(StringView fullName) const;
  // Rebuilds the list on next use.
  void Invalidate() { fValid = false; }

 private:
  void Build() const;

  struct TEntry {
    String Name;
    TFieldDef* Def;
  };
  TDataSet* fDataSet;
  mutable std::vector<TEntry> fList;
  mutable bool fValid = false;
};

}  // namespace vcl
