// GUID helpers, above all the framework's packed 26-character GUID text that
// typed parameters, the data tree, repository keys and temporary folder
// names store.
//
// Packed text: the 16 bytes in memory order as a stream of 128 bits (most
// significant bit of each byte first) plus two zero bits, cut into 26 groups
// of 5 bits, each written as a character of "012345ABCDEFGHIJKLMNOPQRSTUVWXYZ".
// Unpacking never fails: a text of another length gives the null GUID, and a
// character outside the alphabet decodes by the same arithmetic (lower-case
// letters as upper-case, "6"-"9" as "A"-"D").
#pragma once

#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct ZRLGuid {
  ZRLGuid() = delete;

  // A new random (version 4) GUID from the operating system's random
  // source; failure raises EOSError.
  static TGUID CreateNew();
  static String CreateNewPacked();

  static String Pack(const TGUID& guid);
  static TGUID Unpack(StringView packed);
  // Text starting with "{" is read as the braced form (malformed text raises
  // EConvertError "'%s' is not a valid GUID value"); other text is unpacked.
  static TGUID UnpackEx(StringView text);

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
  static String ToString(const TGUID& guid);
  // The braced form, either case; anything else raises EConvertError.
  static TGUID ToGuid(StringView text);

  // 26 times "0" / "ZZZZZZZZZZZZZZZZZZZZZZZZZW".
  static String NullPacked();
  static String FullPacked();

  static bool Compare(const TGUID& a, const TGUID& b) { return a == b; }
  static bool Compare(const TGUID& a, StringView packed) { return a == Unpack(packed); }

  static bool IsNull(const TGUID& guid) { return guid.IsNull(); }
  static bool IsFull(const TGUID& guid);
  // On the unpacked text: a text of the wrong length is therefore null.
  static bool IsNull(StringView packed) { return Unpack(packed).IsNull(); }
  static bool IsFull(StringView packed) { return IsFull(Unpack(packed)); }
  static bool IsNullOrFull(const TGUID& guid) { return IsNull(guid) || IsFull(guid); }

  // 38 characters, "{" first, "}" last, "-" at 10, 15, 20, 25 (1-based) and
  // only "-", digits and a-f/A-F in between (a dash in a digit place passes).
  static bool IsValidGUID(StringView text);
  // 26 characters, each 0-9 or A-Z ("6"-"9", never written, pass).
  static bool IsValidPackedGUID(StringView text);
};

}  // namespace zt
