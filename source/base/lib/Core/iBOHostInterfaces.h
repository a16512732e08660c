// Host interfaces that the framework knows only by their identifiers: the
// set-up, keys and factory of business monikers, and the reference-field
// access of business objects. The host implements them on its monikers,
// objects and application contexts; the framework queries for them and
// calls only the operations declared here (a host object that lacks one
// fails the query, and each caller says what follows).
//
// The persistence facts of a business object (`IZtBusinessObjectPersistence`)
// are declared with the object space (iObjectSpaces.h), the key structure of
// a class's dummy object (`IZtBusinessObjectKeys`) with the business objects
// (iBusinessObjects.h).
#pragma once

#include "base/lib/Core/iBusinessKeys.h"
#include "base/lib/Core/iBusinessValidations.h"
#include "base/lib/Core/iObjectSpaces.h"

namespace rtl {
class TStrings;
}

namespace zt {

// The additional keys of a moniker: the values of its keys definition's
// keys, read without loading the object.
struct IZtBusinessMonikerKeys : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{26B60680-CD56-11D1-950D-0000E8D78F59}");
  virtual IPtr<IZtKeysDefinition> GetKeysDefinition() = 0;
  virtual void SetKeysDefinition(IZtKeysDefinition* keysDefinition) = 0;
  // The values in the order of the definition's key descriptions.
  virtual void SetKeyValues(rtl::TStrings* values) = 0;
  // The value of the key at the 0-based index, as text.
  virtual String GetKeyValue(Integer index) = 0;
};

// Binding a moniker to an object, setting its object id, copying another.
struct IZtBusinessMonikerSetup : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{5B0190E0-BCCA-11D1-950D-0000E8D78F59}");
  // Binds the moniker to `object` (`extra` is nil in every framework call).
  virtual void Bind(IZtBusinessObject* object, IInterface* extra) = 0;
  virtual void SetOID(StringView oid) = 0;
  // Takes over the value (class and object) of `source`.
  virtual void AssignMoniker(IZtBusinessMoniker* source) = 0;
};

// The host's moniker factory, taken from an object space's application
// context.
struct IZtBusinessMonikerFactory : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{6E6056A9-E6FB-41FE-AE95-0E92A895FB3C}");
  // A moniker of the class and object id; the framework passes a nil object
  // space, mode 3 and False.
  virtual void CreateMoniker(IPtr<IZtBusinessMoniker>& moniker, IZtObjectSpace* objectSpace,
                             Integer mode, const TGUID& clsid, StringView oid, bool flag) = 0;
  // A new moniker of the class; the framework passes nil, True, False, nil.
  virtual void CreateNewMoniker(IPtr<IZtBusinessMoniker>& moniker, IZtObjectSpace* objectSpace,
                                bool flag, const TGUID& clsid, bool flag2, IInterface* extra) = 0;
  // The moniker of the object of that class and id (`flags` 0).
  virtual IPtr<IZtBusinessMoniker> GetMoniker(const TGUID& clsid, StringView oid, Integer flags) = 0;
};

// The load cache a moniker loads its object through when the moniker's
// owner offers one (a data set that shares loaded objects).
struct IZtExternalLoadCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D8BD457B-5C0B-4D7F-9978-80300750BCC1}");
  // Nil when none is set.
  virtual IPtr<IZtBusinessObjectLoadCache> GetExternalLoadCache() = 0;
  virtual void SetExternalLoadCache(IZtBusinessObjectLoadCache* value) = 0;
};

// A business document: a header object with a collection of rows.
struct IZtBusinessDocument : virtual IZtBusinessObject {
  static constexpr TGUID IID = TGUID::Parse("{36982360-40EE-11D2-9706-00A0245A4537}");
  // The document's rows.
  virtual IPtr<IZtBusinessMonikerCollection> GetRows() = 0;
};

// The reference fields of a business object and their rolls: one host
// interface, whose operations the framework calls in several places (the
// object data set reads referenced texts, the field extensions ask for
// validity, the multi grid's roll columns find and prepare a field's roll).
// The host's own operations that the framework never calls are left out.
struct IZtBOFieldAccess : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{553C11C0-030B-11D3-9916-00E0ED0111A9}");
  // The code of a field (0 when the object has no such field).
  virtual Integer GetFieldCode(StringView fieldName) = 0;
  // The class and security mask of the roll of the reference field `code`;
  // False (the variables untouched) when the field has no roll.
  virtual bool GetFieldRollInfo(Integer code, TGUID& rollClassID, Integer& rollMask) = 0;
  // Whether the reference field must hold an existing object.
  virtual bool IsForcedField(Integer code) = 0;
  // The object may put parameters of its own for the field's roll into
  // `params`; True when the roll should receive them.
  virtual bool PrepareRollParams(Integer code, TZtBOFieldRollParams& params) = 0;
  // The roll's parameters are ready for a validation of kind `type`.
  virtual void RollParamsPrepared(Integer code, const TZtBOFieldRollParams& params, TZtValidate type) = 0;
  // A validation of the field's value through its roll ended with `result`.
  virtual void RollValidated(Integer code, TZtValidate type, const TZtBOFieldRollParams& params, bool result) = 0;
  // The object that owns the field path ("Firm_ID", "Header.Firm_ID"): this
  // object or one it references; nil when there is none.
  virtual void ObjectForField(IPtr<IZtBusinessObject>& object, StringView fieldPath) = 0;
  // The same for a class's dummy object (no data): the dummy object of the
  // class that owns the path.
  virtual void DummyObjectForField(IPtr<IZtBusinessObject>& object, StringView fieldPath) = 0;
  // The value of the field `subFieldName` of the object that the reference
  // field `fieldCode` points to, as text.
  virtual void GetReferencedFieldText(String& text, Integer fieldCode, StringView subFieldName) = 0;
  // Whether the field's value is valid (`flag` True in every framework call).
  virtual bool IsFieldValid(Integer fieldCode, bool flag) = 0;
};

// The data protection of a business object (the host's).
struct IZtBusinessObjectDataProtection : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{BA56D23B-141D-4B2E-AFDF-E62AD086AD5F}");
  // Whether the user may read the field.
  virtual bool FieldAccessible(StringView fieldName) = 0;
  // A link that decides protection changed: the protected fields are found
  // again.
  virtual void ProtectionLinkChanged() = 0;
};

}  // namespace zt
