// Reading and writing a field through its data set's data protection: a
// value the user may not see reads as the mask "*****" and is never
// written (the write is dropped without error). A data set that does not
// protect fields allows every field.
#pragma once

#include "platform/db/DbFields.h"

namespace zt {

// Five asterisks: the mask of a protected value.
inline constexpr char16_t ZtProtectedFieldMask[] = u"*****";

// Whether data protection lets the user see the field.
bool FieldAccessible(const vcl::TField& field);
// AsString, or the mask.
String ProtectedAsString(const vcl::TField& field);
// The display text (OnGetText when assigned), or the mask.
String ProtectedDisplayText(const vcl::TField& field);
// The edit text (OnGetText when assigned), or the mask.
String ProtectedText(const vcl::TField& field);
// SetText (OnSetText when assigned); nothing for a protected field.
void SetProtectedText(vcl::TField& field, const String& value);

}  // namespace zt
