/*
 * Turns raw expression text into the form the parser takes, using plain string scans with no
 * shared state. Statement extraction runs in three passes: the first finds the end and masks the
 * keywords, the second deletes blanks, the third expands the masks again. Comment removal and the
 * dot search are separate helpers that extraction does not call, so a caller that wants comments
 * gone must remove them first.
 */
#include "base/lib/Core/uRepFunc.h"

#include <algorithm>

#include "base/lib/Core/uCoreFunc.h"

namespace zt {

namespace {

// A keyword is overwritten with as many mask characters as it has letters, so the text keeps its
// length and positions found earlier stay valid.
constexpr Char RepkNotMask = Char(1);
constexpr Char RepkAndMask = Char(2);
constexpr Char RepkOrMask = Char(3);

// The separators that delimit the keywords.
bool RepIsKeywordSeparator(Char c) {
  switch (c) {
    case u',': case u':': case u';': case u'!': case u'?': case u'-': case u'+':
    case u'*': case u'/': case u'=': case u'%': case u'\u00A7': case u'~': case u'|':
    case u'\\': case u'\'': case u'"': case u'<': case u'>': case u'(': case u')':
    case u'{': case u'}': case u'[': case u']': case u' ': case u'\t': case u'\r':
    case u'\n':
      return true;
    default:
      return false;
  }
}

Char RepAsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

// Whether w[i..] (0-based) spells `word` ignoring the case of ASCII letters.
bool RepWordAt(const String& w, size_t i, std::u16string_view word) {
  // The caller must have checked that the word fits into w, and `word` must be in lower case.
  for (size_t k = 0; k < word.size(); ++k)
    if (RepAsciiLower(w[i + k]) != word[k]) return false;
  return true;
}

}  // namespace

void ZtRemoveBraceComments(String& text) {
  bool inComment = false;
  bool inQuote = false;
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c == u'\'' && !inComment) {
      inQuote = !inQuote;
    } else if (c == u'{' && !inComment && !inQuote) {
      inComment = true;
    } else if (c == u'}' && inComment && !inQuote) {
      inComment = false;
      continue;  // the closing brace is dropped
    }
    // Kept characters move down in place; `out` never passes `i`, so no unread character is
    // overwritten. For example, a{x}b becomes ab.
    if (!inComment) text[out++] = c;
  }
  text.resize(out);
}

String ZtExtractStatement(String& text, Char delimiter) {
  if (text.empty()) return String();
  // Phase 1: find the statement's end, turning CR LF and TAB into blanks
  // and masking the keywords (positions are 1-based as in the rules; w is
  // read through at()).
  String w = text;
  const size_t n = w.size();
  auto at = [&w](size_t pos) -> Char& { return w[pos - 1]; };
  bool inQuote = false;
  size_t i = 1;
  for (;;) {
    if (i < n && at(i) == u'\r' && at(i + 1) == u'\n' && !inQuote) {
      at(i) = u' ';
      at(i + 1) = u' ';
      continue;
    }
    if (at(i) == u'\t' && !inQuote) {
      at(i) = u' ';
      continue;
    }
    // Stepping over the pair leaves inQuote as it is. The cap at n keeps the index inside the text
    // when the pair ends it.
    if (i < n && at(i) == u'\'' && at(i + 1) == u'\'') {
      i = std::min(i + 2, n);
      continue;
    }
    if (at(i) == u'\'') inQuote = !inQuote;
    if (!inQuote) {
      const bool startsWord = i == 1 || RepIsKeywordSeparator(at(i - 1));
      // Both neighbours must be separators or text ends, so "android" is left alone.
      if (startsWord && i + 2 <= n && (i + 3 > n || RepIsKeywordSeparator(at(i + 3)))) {
        if (RepWordAt(w, i - 1, u"and"))
          w.replace(i - 1, 3, 3, RepkAndMask);
        else if (RepWordAt(w, i - 1, u"not"))
          w.replace(i - 1, 3, 3, RepkNotMask);
      }
      if (startsWord && i + 1 <= n && (i + 2 > n || RepIsKeywordSeparator(at(i + 2))) &&
          RepWordAt(w, i - 1, u"or"))
        w.replace(i - 1, 2, 2, RepkOrMask);
    }
    if (i == n || (!inQuote && at(i) == delimiter)) break;
    ++i;
  }
  String statement = w.substr(0, i);
  if (!statement.empty() && statement.back() == delimiter) statement.pop_back();
  statement = ZtStripChars(statement, u" \t\r\n");
  // Masking kept the length, so i also counts the characters used up in `text`, delimiter
  // included.
  text.erase(0, i);

  // Phase 2: blanks outside literals go (0-based positions).
  String& t = statement;
  inQuote = false;
  size_t k = 0;
  while (k < t.size()) {
    // Without the masks, "a AND b" would collapse to "aANDb" here; masked, it becomes a, three
    // mask characters and b, and ends as "a and b".
    if (t[k] == u' ' && !inQuote) {
      t.erase(k, 1);
      continue;
    }
    if (k + 1 < t.size() && t[k] == u'\'' && t[k + 1] == u'\'') {
      k = std::min(k + 2, t.size() - 1);
      continue;
    }
    if (t[k] == u'\'') inQuote = !inQuote;
    if (k + 1 == t.size()) break;
    ++k;
  }

  // Phase 3: the masked keywords come back in their normal form.
  String result;
  result.reserve(t.size() + 16);
  for (k = 0; k < t.size();) {
    const Char c = t[k];
    if (c == RepkNotMask && k + 2 < t.size() && t[k + 1] == c && t[k + 2] == c) {
      result += u" not ";
      k += 3;
    } else if (c == RepkAndMask && k + 2 < t.size() && t[k + 1] == c && t[k + 2] == c) {
      result += u" and ";
      k += 3;
    } else if (c == RepkOrMask && k + 1 < t.size() && t[k + 1] == c) {
      result += u" or ";
      k += 2;
    } else {
      result += c;
      ++k;
    }
  }
  return result;
}

Integer ZtPosOfSecondDot(StringView text) {
  Integer dots = 0;
  // For "DS.Field.Rest" the dots are at 3 and 9, so the result is 9.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == u'.' && ++dots == 2) return Integer(i + 1);
  return 0;
}

}  // namespace zt
