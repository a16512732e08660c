// Validation results and the list of monikers.
#include "base/lib/Core/iBusinessObjects.h"

#include "zt/zrl/iZRLGuids.h"

namespace zt {

TValidationRec TValidationRec::NewField(Integer fieldCode, String field, String description,
                                        String displayLabel, const TGUID& clsid) {
  TValidationRec r;
  r.fField = std::move(field);
  r.fKind = vkField;
  // A field's result is a leaf: its details go into fInfo and fItems stays empty.
  r.fInfo = TValidationInfo::New(fieldCode, std::move(description), std::move(displayLabel),
                                 clsid.IsNull() ? String() : ZRLGuid::Pack(clsid));
  return r;
}

// fInfo keeps its defaults, code 0 and empty texts, because the details sit in the items. An empty
// `items` is accepted and still gives a node.
TValidationRec TValidationRec::NewObjectField(String field, TVec<TValidationRec> items) {
  TValidationRec r;
  r.fField = std::move(field);
  r.fKind = vkObjectField;
  r.fItems = std::move(items);
  return r;
}

// Built like an object field; only fKind tells the two apart, so code walking the tree must check
// it.
TValidationRec TValidationRec::NewCollectionField(String field, TVec<TValidationRec> items) {
  TValidationRec r;
  r.fField = std::move(field);
  r.fKind = vkCollectionField;
  r.fItems = std::move(items);
  return r;
}

IPtr<IZtListOfMonikers> TZtListOfMonikers::New() {
  // Each call creates a separate list.
  return IPtr<IZtListOfMonikers>(NewObject<TZtListOfMonikers>());
}

}  // namespace zt
