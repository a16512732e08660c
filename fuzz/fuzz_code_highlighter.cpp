// Arbitrary bytes as a text in the code editor, read by its highlighters
// as the editor reads it while it paints and while a person types.
//
//   byte 0   bit 0 the language (script, SQL); bits 1-7 where the edit
//            goes (see below)
//   byte 1   what the edit types (a character of a small set)
//   the rest the text (FuzzText.h: its first byte chooses UTF-8 or UTF-16),
//            cut into lines at line feeds
//
// Each line is read from its start in the range the line before it left:
// its tokens cover it whole, one after the other, none empty, each of the
// kind its text says (reserved words and no others are keys, but a comment
// the line before left open is comment up to its end, whatever words it
// holds). Going on
// from the point kept at any token gives the same tokens to the line's
// end, and so does going on from a word or blanks an edit changed, from
// the edit on, in the line the edit made. Anything else, a crash or a hang
// is a finding.
//
// Seeds: fuzz/corpus/code_highlighter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzText.h"
#include "platform/codeedit/CodeEditHighlighter.h"
#include "platform/rtl/RtlUnicode.h"
#include "FuzzStartUnits.h"

namespace {

using namespace vcl;

[[noreturn]] void Finding(const std::string& what, rtl::StringView line) {
  std::fprintf(stderr, "fuzz finding: %s in the line \"%s\"\n", what.c_str(), rtl::StringToUtf8(line).c_str());
  std::abort();
}

struct TToken {
  TSynTokenState State;  // the point kept at the token
  rtl::String Text;
  bool operator==(const TToken& o) const {
    return State.TokenPos == o.State.TokenPos && State.Run == o.State.Run && State.Range == o.State.Range &&
           State.Kind == o.State.Kind && Text == o.Text;
  }
};

// The tokens from where the highlighter stands to the line's end, checked
// as they come; `lineRange` is the range the line started in, `range` the
// range after the last token.
std::vector<TToken> Rest(TSynCustomHighlighter& h, rtl::StringView line, Integer lineRange, Integer& range) {
  std::vector<TToken> tokens;
  Integer at = h.GetTokenPos();
  while (!h.GetEol()) {
    if (tokens.size() > line.size()) Finding("tokens that do not move on", line);
    const Integer pos = h.GetTokenPos(), length = h.GetTokenLength();
    if (pos != at) Finding("a token that does not start where the one before ended", line);
    if (length <= 0 || pos + length > Integer(line.size())) Finding("a token of no length or past the line", line);
    const rtl::String text = h.GetToken();
    if (text != line.substr(size_t(pos), size_t(length))) Finding("a token's text is not the line's", line);
    if (h.GetTokenAttribute() == nullptr) Finding("a token without attribute", line);
    const TSynTokenKind kind = h.GetTokenKind();
    // The rest of a comment the line before left open is its first token.
    const bool goesOn = pos == 0 && lineRange != 0;
    if (goesOn && kind != TSynTokenKind::Comment) Finding("an open comment not gone on with", line);
    const bool word = !goesOn && h.IsIdentChar(text[0]) && !(text[0] >= u'0' && text[0] <= u'9');
    if ((kind == TSynTokenKind::Key) != (word && h.IsKeyword(text))) Finding("a reserved word taken otherwise", line);
    tokens.push_back({h.SaveState(), text});
    at = pos + length;
    h.Next();
  }
  if (at != Integer(line.size())) Finding("tokens that do not reach the line's end", line);
  range = h.GetRange();
  return tokens;
}

std::vector<TToken> Read(TSynCustomHighlighter& h, rtl::StringView line, Integer startRange, Integer& range) {
  h.SetRange(startRange);
  h.SetLineView(line);
  return Rest(h, line, startRange, range);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TSynScriptSyn script;
  TSynSQLSyn sql;
  TSynCustomHighlighter& h = data[0] & 1 ? static_cast<TSynCustomHighlighter&>(sql) : script;
  static const char16_t kTyped[] = u" a1'\"#$-/*{}()._\t\u00e1\u20ac";
  const char16_t typed = kTyped[data[1] % (sizeof kTyped / sizeof kTyped[0] - 1)];
  const rtl::String text = zt::DecodeFuzzText(data + 2, size - 2);

  std::vector<rtl::String> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(u'\n', start);
    lines.push_back(text.substr(start, end == rtl::String::npos ? rtl::String::npos : end - start));
    if (end == rtl::String::npos) break;
    start = end + 1;
  }
  Integer range = 0;
  size_t edits = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const rtl::String& line = lines[i];
    const Integer startRange = range;
    const std::vector<TToken> whole = Read(h, line, startRange, range);

    // From the point kept at each token (a few of a long line).
    const size_t step = whole.size() / 16 + 1;
    for (size_t k = 0; k < whole.size(); k += step) {
      h.ResumeLine(line, whole[k].State);
      Integer resumedRange = 0;
      const std::vector<TToken> rest = Rest(h, line, startRange, resumedRange);
      if (rest.size() + k != whole.size() || !std::equal(rest.begin(), rest.end(), whole.begin() + long(k)) ||
          resumedRange != range)
        Finding("going on from a kept point reads other tokens", line);
    }

    // A character typed into the line (one line in eight), inside or right
    // after a word or blanks that began before it: the editor goes on from
    // that token, its end looked for from the edit on.
    if (line.empty() || edits > 8 || (data[0] >> 1) % 8 != i % 8) continue;
    ++edits;
    const Integer at = Integer(1 + (data[0] >> 4) * 31 % line.size());
    rtl::String edited = line;
    edited.insert(size_t(at), 1, typed);
    Integer editedRange = 0;
    const std::vector<TToken> fresh = Read(h, edited, startRange, editedRange);
    for (const TToken& t : whole) {
      if (!(t.State.TokenPos < at && t.State.Run >= at)) continue;
      if (!TSynCustomHighlighter::EndFoundAgain(t.State.Kind)) break;
      h.ResumeEditedToken(edited, t.State, at);
      Integer resumedRange = 0;
      const std::vector<TToken> rest = Rest(h, edited, startRange, resumedRange);
      size_t first = 0;
      while (first < fresh.size() && fresh[first].State.TokenPos < t.State.TokenPos) ++first;
      if (rest.size() + first != fresh.size() || resumedRange != editedRange)
        Finding("the edited token's end found again reads other tokens", edited);
      for (size_t k = 0; k < rest.size(); ++k) {
        // The point of the edited token itself is the one found again.
        if (rest[k].Text != fresh[first + k].Text || rest[k].State.Kind != fresh[first + k].State.Kind ||
            rest[k].State.TokenPos != fresh[first + k].State.TokenPos)
          Finding("the edited token's end found again reads other tokens", edited);
      }
      break;
    }
  }
  return 0;
}
