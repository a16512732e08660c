// The platform's own message texts (its resource strings), used as they
// stand by the exceptions the platform layer raises.
#pragma once

namespace rtl {

// Supplies fixed UTF-16 message texts in two kinds. Texts without a placeholder can go straight
// into an exception, as EncodeDate does with SDateEncodeError. Texts with "%s" or "%d" are
// patterns that have to pass through Format together with their arguments, as RaiseInvalidInteger
// does. The number, kind and order of the placeholders therefore form a contract with the places
// that raise them, and both sides must change together. Being inline constexpr, each array is one
// object shared by the whole program, however many sources include it.
inline constexpr char16_t SAssertionFailure[] = u"Assertion failure";
inline constexpr char16_t SArgumentOutOfRange[] = u"Argument out of range";
inline constexpr char16_t SArgumentNil[] = u"Argument must not be nil";
inline constexpr char16_t SInvalidFormat[] = u"Format '%s' invalid or incompatible with argument";
inline constexpr char16_t SArgumentMissing[] = u"No argument for format '%s'";
// Takes the rejected text as its one argument. RaiseInvalidInteger passes the caller's text
// untrimmed, so StrToInt("12a") reports "'12a' is not a valid integer value".
inline constexpr char16_t SInvalidInteger[] = u"'%s' is not a valid integer value";
inline constexpr char16_t SInvalidFloat[] = u"'%s' is not a valid floating point value";
inline constexpr char16_t SInvalidCurrency[] = u"'%s' is not a valid currency value";
inline constexpr char16_t SInvalidDate[] = u"'%s' is not a valid date";
inline constexpr char16_t SInvalidTime[] = u"'%s' is not a valid time";
// Used with two kinds of text: StrToDateTime passes what it was given, while EncodeDateTime first
// builds a text from its seven numbers.
inline constexpr char16_t SInvalidDateTime[] = u"'%s' is not a valid date and time";
inline constexpr char16_t SInvalidBoolean[] = u"'%s' is not a valid boolean value";
inline constexpr char16_t SInvalidGUID[] = u"'%s' is not a valid GUID value";
// Expects the date first and the time second, which is the reverse of the member order of
// TTimeStamp. A stamp with Date 0 and Time 5 is shown as '0.5'.
inline constexpr char16_t SInvalidTimeStamp[] = u"'%d.%d' is not a valid timestamp";
// Has no placeholder, so EncodeDate and IncMonth raise it without naming the values that were
// refused.
inline constexpr char16_t SDateEncodeError[] = u"Invalid argument to date encode";
inline constexpr char16_t STimeEncodeError[] = u"Invalid argument to time encode";
inline constexpr char16_t SReadError[] = u"Stream read error";
inline constexpr char16_t SWriteError[] = u"Stream write error";
inline constexpr char16_t SMemoryStreamError[] = u"Out of memory while expanding memory stream";
inline constexpr char16_t SZInvalid[] = u"Invalid ZStream operation!";
inline constexpr char16_t SZDataTruncated[] = u"Unexpected end of compressed data";
inline constexpr char16_t SInvalidPropertyValue[] = u"Invalid property value";
inline constexpr char16_t SOperationAborted[] = u"Operation aborted";
inline constexpr char16_t SOutOfMemory[] = u"Out of memory";
// Raised for more than arithmetic: ToTimeStamp and Currency::FromDouble use it when a value is no
// number or lies outside the range they can store.
inline constexpr char16_t SInvalidOp[] = u"Invalid floating point operation";
inline constexpr char16_t SOverflow[] = u"Floating point overflow";
inline constexpr char16_t SZeroDivide[] = u"Floating point division by zero";
inline constexpr char16_t SRangeError[] = u"Range check error";
inline constexpr char16_t SIntOverflow[] = u"Integer overflow";
inline constexpr char16_t SDivByZero[] = u"Division by zero";
inline constexpr char16_t SInvalidCast[] = u"Invalid class typecast";
inline constexpr char16_t SIntfCastError[] = u"Interface not supported";
inline constexpr char16_t SListIndexError[] = u"List index out of bounds (%d)";
// The placeholders carry argument numbers, so the arguments are passed as index, highest valid
// index, object text, although the object is named before the range. Renumbering them would change
// what callers have to pass.
inline constexpr char16_t SListIndexErrorExt[] =
    u"List index out of bounds (%0:d).  %2:s object range is 0..%1:d";
inline constexpr char16_t SListCapacityError[] = u"List capacity out of bounds (%d)";
inline constexpr char16_t SListCountError[] = u"List count out of bounds (%d)";
inline constexpr char16_t SDuplicateString[] = u"String list does not allow duplicates";
inline constexpr char16_t SSortedListError[] = u"Operation not allowed on sorted list";
inline constexpr char16_t SGenericDuplicateItem[] = u"Duplicates not allowed";
inline constexpr char16_t SGenericItemNotFound[] = u"Item not found";
// The source type comes first and the target type second; with two "%s" a swap would go unnoticed
// and reverse the meaning.
inline constexpr char16_t SVarTypeCouldNotConvert[] =
    u"Could not convert variant of type (%s) into type (%s)";
inline constexpr char16_t SVarTypeRangeCheck1[] = u"Range check error for variant of type (%s)";
inline constexpr char16_t SVarTypeRangeCheck2[] =
    u"Range check error converting variant of type (%s) into type (%s)";
inline constexpr char16_t SVarBadType[] = u"Invalid variant type";
inline constexpr char16_t SVarTypeOutOfRange[] = u"Custom variant type (%s) is out of range";
inline constexpr char16_t SVarTypeAlreadyUsedBy[] = u"Custom variant type (%s) already used by %s";
inline constexpr char16_t SVarTypeTooManyCustom[] =
    u"Too many custom variant types have been registered";
inline constexpr char16_t SVarArrayBounds[] = u"Variant or safe array index out of bounds";
inline constexpr char16_t SVarNotArray[] = u"Variant is not an array";
inline constexpr char16_t SVarArrayCreate[] = u"Error creating variant or safe array";
inline constexpr char16_t SInvalidCodePage[] = u"Invalid code page";
inline constexpr char16_t SInvalidEncodingName[] = u"Invalid encoding name";
inline constexpr char16_t SCharIndexOutOfBounds[] = u"Character index out of bounds (%d)";
inline constexpr char16_t SByteIndexOutOfBounds[] = u"Start index out of bounds (%d)";
inline constexpr char16_t SInvalidCharCount[] = u"Invalid count (%d)";
inline constexpr char16_t SInvalidDestinationIndex[] = u"Invalid destination index (%d)";
inline constexpr char16_t SInvalidDestinationArray[] = u"Invalid destination array";
// The numeric code precedes the description, and the line break puts the description on a line of
// its own.
inline constexpr char16_t SOSError[] = u"System Error.  Code: %d.\n%s";
inline constexpr char16_t SFOpenErrorEx[] = u"Cannot open file \"%s\". %s";
inline constexpr char16_t SFCreateErrorEx[] = u"Cannot create file \"%s\". %s";
inline constexpr char16_t SFWriteErrorEx[] = u"Cannot write file \"%s\". %s";
inline constexpr char16_t SUnknownException[] = u"Unknown exception";
inline constexpr char16_t SAbstractError[] = u"Abstract Error";
inline constexpr char16_t SThreadCreateError[] = u"Thread creation error: %s";
inline constexpr char16_t SUnknownProperty[] = u"Property %s does not exist";
inline constexpr char16_t SInvalidPropertyType[] = u"Invalid property type: %s";
inline constexpr char16_t SInvalidPropertyElement[] = u"Invalid property element: %s";
inline constexpr char16_t SReadOnlyProperty[] = u"Property is read-only";
inline constexpr char16_t SParentRequired[] = u"Control '%s' has no parent window";

}  // namespace rtl
