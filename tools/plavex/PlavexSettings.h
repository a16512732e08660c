// The host tool's settings text: the settings blob the module takes, as a
// person writes and reads it.
//
// One KEY=VALUE per line; blank lines and lines starting with "#" are
// skipped. Known keys get the driver's types (integers, Booleans written
// 1/0, true/false or A/N); "KEY:string=", "KEY:integer=", "KEY:boolean="
// and "KEY:float=" name a type explicitly; "LIST/MEMBER=VALUE" is a member
// of a list setting (the list made when missing). In a value "\\" stands
// for a backslash and "\r", "\n" for a carriage return and a line feed;
// any other backslash is taken as it stands. The text of a blob's settings
// (SettingsText) is the same form, so that it reads back as the same blob.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/lib/Core/uParams.h"

namespace plavex {

// A setting the driver knows: its type, what the driver reads when it is
// absent, what the settings dialog proposes for it (the values its
// "Východiskové" button shows and OK with untouched controls stores; null
// where the dialog has no control for it), the range of an integer, and
// what it does. "written" marks the keys the driver itself writes for the
// host.
struct KnownSetting {
  const char16_t* Name;
  zt::TZtDataType Type;
  const char* TypeName;
  const char* Default;
  const char* Proposed;
  const char* Meaning;
  zt::Integer Min = INT32_MIN, Max = INT32_MAX;
};

// Every setting the driver knows.
std::span<const KnownSetting> KnownSettings();
// The known setting of that name (any letter case); null for none.
const KnownSetting* FindKnownSetting(const zt::String& key);

// How a text is read: a setting the driver does not know is a typo more
// often than not, told through Warn (and handed in all the same), or with
// Strict refused.
struct SettingsReading {
  bool Strict = false;
  std::function<void(const std::string&)> Warn;
};

// The settings of a text by their keys ("LIST/MEMBER", upper case), so
// that a key given again replaces the one before it without a search of
// the whole list.
using SettingIndex = std::map<zt::String, zt::TZtParameter*>;

// Sets one setting from "KEY=VALUE" or "KEY:type=VALUE", replacing one of
// that name (found through `index` when given, which is kept up to date);
// an error text when the line cannot be taken.
std::optional<std::string> SetSetting(zt::TZtParameters* p, const std::string& line, const SettingsReading& how,
                                      SettingIndex* index = nullptr);

// The settings as text, one "KEY=VALUE" line each; the members of a list
// follow its line as "LIST/MEMBER=VALUE". The type is named where it is not
// the one the driver reads the key with.
std::string SettingsText(zt::TZtParameters* p);

// Why `text` is refused as settings text ("" when it is UTF-8): its first
// byte that is no part of a well-formed UTF-8 sequence, by its column.
std::string NotUtf8Reason(std::string_view text);

// The settings of a whole text in UTF-8 (a byte-order mark first is no part
// of the first key); null and `error` ("line N: why") for the first line
// that cannot be taken or is no UTF-8.
std::unique_ptr<zt::TZtParameters> SettingsFromText(const std::string& text, const SettingsReading& how,
                                                    std::string& error);

}  // namespace plavex
