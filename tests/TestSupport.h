// Small helpers that many test files use: byte arrays from literals, text
// of byte arrays, UTF-8 of framework strings, the sign of a comparison, the
// text of an assertion, whether a path names anything, and whether a
// sanitizer instruments the build.
//
// Test files are compiled in batches (unity builds), so a helper that two
// files need lives here once instead of in each file's anonymous namespace.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"
#include "platform/rtl/RtlUnicode.h"

// Bytes from integer literals: B({0x41, 0xFF}).
inline rtl::TBytes B(std::initializer_list<int> values) {
  rtl::TBytes b;
  b.reserve(values.size());
  for (int v : values) b.push_back(rtl::Byte(v));
  return b;
}

// The bytes of a narrow text, and the narrow text of bytes.
inline rtl::TBytes Bytes(std::string_view s) { return rtl::TBytes(s.begin(), s.end()); }
inline std::string Text(const rtl::TBytes& b) { return std::string(b.begin(), b.end()); }

inline std::string U8(rtl::StringView s) { return rtl::StringToUtf8(s); }

// The message of an exception as UTF-8, for comparing with literals.
inline std::string Msg(const rtl::Exception& e) { return rtl::StringToUtf8(e.Message()); }

// -1, 0 or 1: compare results are checked by sign only.
inline int SignOf(rtl::Integer v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The message of the assertion `f` raises, "(no assertion)" when it raises none.
template <class F>
rtl::String AssertionText(F&& f) {
  try {
    f();
  } catch (const rtl::EAssertionFailed& e) {
    return e.Message();
  }
  return u"(no assertion)";
}

// True when `path` names anything, a dangling link included.
inline bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Whether a sanitizer instruments this build: they slow it several times over
// and keep the heap in an allocator of their own, which bounds on time and
// memory allow for. gcc says so with __SANITIZE_*__, clang through
// __has_feature.
#if defined(__has_feature)
#define PLAVEX_TEST_HAS_FEATURE(f) __has_feature(f)
#else
#define PLAVEX_TEST_HAS_FEATURE(f) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || PLAVEX_TEST_HAS_FEATURE(address_sanitizer)
#define PLAVEX_TEST_ADDRESS_SANITIZED 1
#endif
#if defined(PLAVEX_TEST_ADDRESS_SANITIZED) || defined(__SANITIZE_THREAD__) || \
    PLAVEX_TEST_HAS_FEATURE(thread_sanitizer) || PLAVEX_TEST_HAS_FEATURE(memory_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
