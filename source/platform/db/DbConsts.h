// The message texts of the data-access layer, used as they stand by the
// errors it raises (the placeholders are filled with Format).
#pragma once

namespace vcl {

// Holds the data-access layer's message texts as char16_t arrays defined right in the header;
// `inline` gives the program one copy of each, however many files include it. Code picks a text by
// name and hands it, with arguments where it has placeholders, to a function that raises the
// error, as TDataLink::SetBufferCount does. The arguments must match the placeholders in number,
// order and type, so a change to a text's placeholders means a change to its callers.
inline constexpr char16_t SInvalidFieldSize[] = u"Invalid field size";
inline constexpr char16_t SUnknownFieldType[] = u"Field '%s' is of an unknown type";
inline constexpr char16_t SFieldNameMissing[] = u"Field name missing";
inline constexpr char16_t SDuplicateFieldName[] = u"Duplicate field name '%s'";
inline constexpr char16_t SFieldNotFound[] = u"Field '%s' not found";
inline constexpr char16_t SFieldAccessError[] = u"Cannot access field '%s' as type %s";
inline constexpr char16_t SFieldValueError[] = u"Invalid value for field '%s'";
// Takes the rejected value, the field, then the lower and the upper limit, all as strings: 300,
// AGE, 0 and 255 give "300 is not a valid value for field 'AGE'. The allowed range is 0 to 255".
inline constexpr char16_t SFieldRangeError[] =
    u"%s is not a valid value for field '%s'. The allowed range is %s to %s";
// Here and in the next three texts the value comes first and the field second; swapped arguments
// would still fit the two %s and go unnoticed.
inline constexpr char16_t SInvalidIntegerValue[] = u"'%s' is not a valid integer value for field '%s'";
inline constexpr char16_t SInvalidBoolValue[] = u"'%s' is not a valid boolean value for field '%s'";
inline constexpr char16_t SInvalidFloatValue[] =
    u"'%s' is not a valid floating point value for field '%s'";
inline constexpr char16_t SInvalidGuidValue[] = u"'%s' is not a valid GUID value for field '%s'";
inline constexpr char16_t SFieldTypeMismatch[] =
    u"Type mismatch for field '%s', expecting: %s actual: %s";
// The field is a string but both sizes are integers, unlike the type mismatch above, which takes
// three strings.
inline constexpr char16_t SFieldSizeMismatch[] =
    u"Size mismatch for field '%s', expecting: %d actual: %d";
// A refusal the person meets typing into a form: in the forms' language.
inline constexpr char16_t SFieldCharacterLost[] = u"Pole „%s“ nemôže obsahovať znak „%s“.";
inline constexpr char16_t SFieldRequired[] = u"Field '%s' must have a value";
inline constexpr char16_t SDataSetMissing[] = u"Field '%s' has no dataset";
inline constexpr char16_t SInvalidCalcType[] = u"Field '%s' cannot be a calculated or lookup field";
inline constexpr char16_t SFieldReadOnly[] = u"Field '%s' cannot be modified";
inline constexpr char16_t SFieldIndexError[] = u"Field index out of range";
// Raised by TDataSource::SetDataSet when the new data set's chain of master sources leads back to
// that same source.
inline constexpr char16_t SCircularDataLink[] = u"Circular datalinks are not allowed";
inline constexpr char16_t SLookupInfoError[] = u"Lookup information for field '%s' is incomplete";
inline constexpr char16_t SDataSourceChange[] = u"DataSource cannot be changed";
inline constexpr char16_t SDataSetOpen[] = u"Cannot perform this operation on an open dataset";
inline constexpr char16_t SNotEditing[] = u"Dataset not in edit or insert mode";
inline constexpr char16_t SDataSetClosed[] = u"Cannot perform this operation on a closed dataset";
inline constexpr char16_t SDataSetEmpty[] = u"Cannot perform this operation on an empty dataset";
inline constexpr char16_t SDataSetReadOnly[] = u"Cannot modify a read-only dataset";
inline constexpr char16_t SDataSetUnidirectional[] =
    u"Operation not allowed on a unidirectional dataset";
inline constexpr char16_t SRecordNotFound[] = u"Record not found";
inline constexpr char16_t SBookmarkNotFound[] = u"Bookmark not found";
inline constexpr char16_t SNoRecords[] = u"No Records";
inline constexpr char16_t SFieldDefNotFound[] = u"Field definition '%s' not found";
// Raised by TDataLink::SetBufferCount for a count below 1.
inline constexpr char16_t SInvalidBufferCount[] = u"Invalid buffer count %d";
inline constexpr char16_t SFieldCannotRead[] = u"Field '%s' cannot be read";
inline constexpr char16_t SFieldInFilter[] = u"Cannot access field '%s' in a filter";
inline constexpr char16_t SInvalidBookmarkSize[] = u"Invalid bookmark";
inline constexpr char16_t SKeyValuesMismatch[] = u"Key values do not match the key fields '%s'";
inline constexpr char16_t STextTrue[] = u"True";
inline constexpr char16_t STextFalse[] = u"False";

}  // namespace vcl
