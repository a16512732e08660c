// The platform's scalar types and its string, as this system uses them.
//
// The framework's string is UTF-16 (`String`); `Char` is one UTF-16 code unit.
// Byte arrays are `TBytes`. Every name lives in namespace `rtl`; the
// framework's own namespace `zt` sees all of them (see the end of this file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using Byte = std::uint8_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Char = char16_t;

using String = std::u16string;
using StringView = std::u16string_view;
using TBytes = std::vector<Byte>;

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

// Windows-style result code of interface queries.
using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);

inline constexpr Integer MaxInt = 0x7FFFFFFF;

// What adding an item already present does, where a container checks:
// nothing (dupIgnore), add it all the same (dupAccept) or raise (dupError).
enum TDuplicates : Byte { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// Horizontal alignment of a text in its box.
enum TAlignment : Byte { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// A point of two 16-bit coordinates (x in the low, y in the high half of its
// 32 bits).
struct TSmallPoint {
  SmallInt x = 0;
  SmallInt y = 0;
};

}  // namespace rtl

namespace zt {
using namespace rtl;
}
