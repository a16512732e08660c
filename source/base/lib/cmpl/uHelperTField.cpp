// Protected field access.
#include "base/lib/cmpl/uHelperTField.h"

#include "base/lib/Core/iDataSet.h"

namespace zt {

// The readers and the writer below share this one test, so masking and dropped writes agree about
// a field.
bool FieldAccessible(const vcl::TField& field) {
  return ZtDataSetAccessible(field.DataSet(), field.FieldName(), StringView());
}

String ProtectedAsString(const vcl::TField& field) {
  // Tested before the read: an object data set raises an error when a protected field's data is
  // fetched, so reading first would fail instead of giving the mask.
  return FieldAccessible(field) ? field.AsString() : String(ZtProtectedFieldMask);
}

String ProtectedDisplayText(const vcl::TField& field) {
  return FieldAccessible(field) ? field.DisplayText() : String(ZtProtectedFieldMask);
}

String ProtectedText(const vcl::TField& field) {
  return FieldAccessible(field) ? field.Text() : String(ZtProtectedFieldMask);
}

void SetProtectedText(vcl::TField& field, const String& value) {
  if (FieldAccessible(field)) field.SetText(value);
}

}  // namespace zt
