#include "platform/graphics/GfxTextLayout.h"

#include <algorithm>

namespace vcl {

namespace {

constexpr char16_t kEllipsis[] = u"...";

// One unit of text with the index it had before prefixes, breaks and
// ellipses changed the text (-1 for inserted units).
struct TUnit {
  char16_t Char;
  bool Underlined;
};
using TUnits = std::vector<TUnit>;

bool IsBlank(char16_t c, bool expandTabs) { return c == u' ' || (expandTabs && c == u'\t'); }

class TMeasure {
 public:
  TMeasure(const TFontInstance& font, bool expandTabs)
      : fFont(font), fExpandTabs(expandTabs), fTab(std::max(1, 8 * font.Metrics().tmAveCharWidth)) {}

  // The advance of the character at `i` (before `end`) when the line so
  // far is `x` wide; `n`: its units (2 for a surrogate pair).
  Integer Advance(const TUnits& units, size_t i, size_t end, Integer x, size_t& n) const {
    const char16_t c = units[i].Char;
    n = 1;
    if (c == u'\t' && fExpandTabs) return fTab - x % fTab;
    char16_t pair[2] = {c, i + 1 < end ? units[i + 1].Char : u'\0'};
    const char32_t cp = CodePointAt(StringView(pair, i + 1 < end ? 2 : 1), 0, n);
    return fFont.Advance(cp);
  }
  // Advances of the units from the line's start (0 for the second unit of
  // a pair).
  void Advances(const TUnits& units, size_t begin, size_t end, std::vector<Integer>& out) const {
    out.assign(end - begin, 0);
    Integer x = 0;
    for (size_t i = begin; i < end;) {
      size_t n = 1;
      out[i - begin] = Advance(units, i, end, x, n);
      x += out[i - begin];
      i += n;
    }
  }
  Integer Width(const TUnits& units, size_t begin, size_t end) const {
    std::vector<Integer> a;
    Advances(units, begin, end, a);
    Integer w = 0;
    for (Integer v : a) w += v;
    return w;
  }
  Integer Width(const TUnits& units) const { return Width(units, 0, units.size()); }

 private:
  const TFontInstance& fFont;
  bool fExpandTabs;
  Integer fTab;
};

TUnits ToUnits(StringView text) {
  TUnits u;
  u.reserve(text.size());
  for (char16_t c : text) u.push_back({c, false});
  return u;
}

TUnits StripPrefixes(StringView text, bool underline) {
  TUnits out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') {
      out.push_back({text[i], false});
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone "&" at the end
    ++i;
    out.push_back({text[i], underline && text[i] != u'&'});
  }
  return out;
}

void Append(TUnits& to, const TUnits& from, size_t begin, size_t end) {
  to.insert(to.end(), from.begin() + std::ptrdiff_t(begin), from.begin() + std::ptrdiff_t(end));
}

void AppendEllipsis(TUnits& to) {
  for (char16_t c : StringView(kEllipsis)) to.push_back({c, false});
}

// Measures a line from `from` on, no further than a question needs: the
// widths are asked for growing ends, and once the units are wider than the
// width asked about, wider ends need no measuring.
class TLineCursor {
 public:
  TLineCursor(const TMeasure& m, const TUnits& units, size_t from)
      : fMeasure(m), fUnits(units), fAt(from), fFitting(from) {}
  // Whether the units from `from` to `to` are wider than `width` (the same
  // width at every call).
  bool Wider(size_t to, Integer width) {
    while (fAt < to && fX <= width) {
      fFitting = fAt;
      size_t n = 1;
      fX += fMeasure.Advance(fUnits, fAt, fUnits.size(), fX, n);
      fAt += n;
    }
    if (fX <= width) fFitting = fAt;
    return to >= fAt && fX > width;
  }
  // The furthest end measured that is not wider than the width.
  size_t Fitting() const { return fFitting; }

 private:
  const TMeasure& fMeasure;
  const TUnits& fUnits;
  size_t fAt;       // measured up to here
  size_t fFitting;  // the last end measured within the width
  Integer fX = 0;   // width of the units up to fAt
};

// The largest k in [0, last] for which `fits(k)` holds (fits is monotone:
// true up to some k, false after it); 0 when none does.
template <class F>
size_t LargestFitting(size_t last, F&& fits) {
  size_t lo = 0, hi = last;
  while (lo < hi) {
    const size_t mid = hi - (hi - lo) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

TUnits EndEllipsis(const TUnits& line, const TMeasure& m, Integer width) {
  const Integer dots = m.Width(ToUnits(kEllipsis));
  // The most leading units that fit with the dots.
  std::vector<Integer> advances;
  m.Advances(line, 0, line.size(), advances);
  size_t k = 0;
  for (Integer x = dots; k < line.size() && x + advances[k] <= width; ++k) x += advances[k];
  // Never cut a surrogate pair.
  if (k > 0 && line[k - 1].Char >= 0xD800 && line[k - 1].Char <= 0xDBFF) --k;
  TUnits out(line.begin(), line.begin() + std::ptrdiff_t(k));
  AppendEllipsis(out);
  return out;
}

// The whole words that fit with "..." after them; the characters that fit
// when not even the first word does.
TUnits WordEllipsis(const TUnits& line, const TMeasure& m, Integer width) {
  const Integer dots = m.Width(ToUnits(kEllipsis));
  std::vector<Integer> advances;
  m.Advances(line, 0, line.size(), advances);
  size_t best = 0;
  Integer x = 0;  // the width of the units before k
  for (size_t k = 1; k <= line.size(); ++k) {
    x += advances[k - 1];
    const bool wordEnd = k == line.size() || IsBlank(line[k].Char, true);
    if (!wordEnd || IsBlank(line[k - 1].Char, true)) continue;
    if (x + dots > width) break;
    best = k;
  }
  if (best == 0) return EndEllipsis(line, m, width);
  TUnits out(line.begin(), line.begin() + std::ptrdiff_t(best));
  AppendEllipsis(out);
  return out;
}

TUnits PathEllipsis(const TUnits& line, const TMeasure& m, Integer width) {
  size_t sep = line.size();
  for (size_t i = line.size(); i > 0; --i)
    if (line[i - 1].Char == u'\\' || line[i - 1].Char == u'/') {
      sep = i - 1;
      break;
    }
  // The most units that fit, found by halving: a line with one unit more
  // is never narrower.
  if (sep == line.size()) {
    // No separator: the middle goes.
    const auto cut = [&](size_t keep) {
      const size_t left = (keep + 1) / 2, right = keep / 2;
      TUnits out(line.begin(), line.begin() + std::ptrdiff_t(left));
      AppendEllipsis(out);
      Append(out, line, line.size() - right, line.size());
      return out;
    };
    if (line.empty()) return cut(0);
    return cut(LargestFitting(line.size() - 1, [&](size_t keep) { return m.Width(cut(keep)) <= width; }));
  }
  const auto cut = [&](size_t k) {
    TUnits out(line.begin(), line.begin() + std::ptrdiff_t(k));
    AppendEllipsis(out);
    Append(out, line, sep, line.size());
    return out;
  };
  return cut(LargestFitting(sep, [&](size_t k) { return m.Width(cut(k)) <= width; }));
}

TTextLine MakeLine(const TUnits& units, const TMeasure& m) {
  TTextLine line;
  line.Text.reserve(units.size());
  line.Underlined.reserve(units.size());
  for (const TUnit& u : units) {
    line.Text.push_back(u.Char);
    line.Underlined.push_back(u.Underlined);
  }
  m.Advances(units, 0, units.size(), line.Advances);
  for (Integer a : line.Advances) line.Width += a;
  return line;
}

// Cuts one hard line into lines no wider than `width` where blanks allow;
// `breakWords`: a word wider than the line is cut where it reaches the
// edge, as an edit control does.
void WrapLine(const TUnits& text, const TMeasure& m, Integer width, bool expandTabs, bool breakWords,
              std::vector<TUnits>& out) {
  const size_t n = text.size();
  size_t pos = 0;
  bool first = true;
  while (true) {
    if (!first)
      while (pos < n && IsBlank(text[pos].Char, expandTabs)) ++pos;
    if (!first && pos >= n) return;
    first = false;
    const size_t lineStart = pos;
    size_t lineEnd = pos;
    TLineCursor measure(m, text, lineStart);
    while (true) {
      while (pos < n && IsBlank(text[pos].Char, expandTabs)) ++pos;
      const size_t wordStart = pos;
      while (pos < n && !IsBlank(text[pos].Char, expandTabs)) ++pos;
      if (wordStart == pos) {
        // Only blanks to the end: they stay on the line.
        lineEnd = pos;
        break;
      }
      if (lineEnd > lineStart && measure.Wider(pos, width)) {
        pos = wordStart;
        break;
      }
      if (breakWords && lineEnd == lineStart && measure.Wider(pos, width)) {
        // The first word alone is too wide: as much of it as fits (one
        // character at least, never half a surrogate pair).
        size_t cut = std::clamp(measure.Fitting(), wordStart + 1, pos);
        if (cut < pos && text[cut - 1].Char >= 0xD800 && text[cut - 1].Char <= 0xDBFF) ++cut;
        pos = lineEnd = cut;
        break;
      }
      lineEnd = pos;
      if (pos >= n) break;
    }
    // Blanks where the line breaks are not shown.
    size_t end = lineEnd;
    if (pos < n)
      while (end > lineStart && IsBlank(text[end - 1].Char, expandTabs)) --end;
    out.emplace_back(text.begin() + std::ptrdiff_t(lineStart), text.begin() + std::ptrdiff_t(end));
    if (pos >= n) return;
  }
}

enum class TDir : unsigned char { L, R, EN, N };

TDir DirectionOf(char16_t c) {
  if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return TDir::R;
  if (c >= u'0' && c <= u'9') return TDir::EN;
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x058F && c != 0x00D7 && c != 0x00F7) ||
      (c >= 0x0900 && c <= 0x1FFF) || (c >= 0x3040 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFB1C) ||
      (c >= 0xD800 && c <= 0xDFFF) || c == 0x00AA || c == 0x00B5 || c == 0x00BA)
    return TDir::L;
  return TDir::N;
}

}  // namespace

bool HasRightToLeft(StringView text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return DirectionOf(c) == TDir::R; });
}

char16_t MirrorChar(char16_t c) {
  switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    case u'<': return u'>';
    case u'>': return u'<';
    case 0x00AB: return 0x00BB;
    case 0x00BB: return 0x00AB;
    default: return c;
  }
}

std::vector<size_t> VisualOrder(StringView text, bool rightToLeft, std::vector<bool>* mirror) {
  const size_t n = text.size();
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  if (mirror) mirror->assign(n, false);
  if (!rightToLeft && !HasRightToLeft(text)) return order;

  const int base = rightToLeft ? 1 : 0;
  std::vector<TDir> dir(n);
  for (size_t i = 0; i < n; ++i) dir[i] = DirectionOf(text[i]);
  // Numbers after a left-to-right letter (or at a left-to-right start) are
  // left-to-right letters; the others stay numbers.
  TDir lastStrong = base ? TDir::R : TDir::L;
  for (size_t i = 0; i < n; ++i) {
    if (dir[i] == TDir::L || dir[i] == TDir::R) lastStrong = dir[i];
    else if (dir[i] == TDir::EN && lastStrong == TDir::L) dir[i] = TDir::L;
  }
  // Neutrals between two like directions take it, else the base direction
  // (numbers count as right-to-left here).
  auto strongOf = [](TDir d) { return d == TDir::EN ? TDir::R : d; };
  const TDir baseDir = base ? TDir::R : TDir::L;
  // A pair of brackets takes one direction: the base direction when the
  // text inside has a letter of it, else the other direction when the text
  // inside and the text before the pair have letters of that one.
  {
    std::vector<size_t> open;
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = text[i];
      if (c == u'(' || c == u'[' || c == u'{') {
        open.push_back(i);
        continue;
      }
      if (c != u')' && c != u']' && c != u'}') continue;
      // The nearest opening bracket of the same kind closes here.
      size_t k = open.size();
      while (k > 0 && MirrorChar(text[open[k - 1]]) != c) --k;
      if (k == 0) continue;
      const size_t from = open[k - 1];
      open.resize(k - 1);
      bool sameInside = false, otherInside = false;
      for (size_t j = from + 1; j < i; ++j) {
        if (dir[j] == TDir::N) continue;
        (strongOf(dir[j]) == baseDir ? sameInside : otherInside) = true;
      }
      TDir before = baseDir;
      for (size_t j = from; j > 0; --j)
        if (dir[j - 1] != TDir::N) {
          before = strongOf(dir[j - 1]);
          break;
        }
      TDir pair = TDir::N;
      if (sameInside)
        pair = baseDir;
      else if (otherInside)
        pair = before != baseDir ? before : baseDir;
      if (pair != TDir::N) dir[from] = dir[i] = pair;
    }
  }
  for (size_t i = 0; i < n;) {
    if (dir[i] != TDir::N) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && dir[j] == TDir::N) ++j;
    const TDir before = i == 0 ? baseDir : strongOf(dir[i - 1]);
    const TDir after = j == n ? baseDir : strongOf(dir[j]);
    const TDir resolved = before == after ? before : baseDir;
    for (size_t k = i; k < j; ++k) dir[k] = resolved;
    i = j;
  }
  std::vector<int> level(n);
  for (size_t i = 0; i < n; ++i) {
    switch (dir[i]) {
      case TDir::L: level[i] = base ? 2 : 0; break;
      case TDir::R: level[i] = 1; break;
      case TDir::EN: level[i] = 2; break;
      case TDir::N: level[i] = base; break;
    }
  }
  // Blanks at the end of the line take the base level.
  for (size_t i = n; i > 0 && (text[i - 1] == u' ' || text[i - 1] == u'\t'); --i) level[i - 1] = base;
  // Surrogate pairs move as one: the low unit takes the high unit's level
  // and is put back behind it after reversing.
  int maxLevel = 0;
  for (int l : level) maxLevel = std::max(maxLevel, l);
  for (int l = maxLevel; l >= 1; --l) {
    for (size_t i = 0; i < n;) {
      if (level[order[i]] < l) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && level[order[j]] >= l) ++j;
      std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
      i = j;
    }
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    const char16_t a = text[order[i]];
    if (a >= 0xDC00 && a <= 0xDFFF && order[i + 1] + 1 == order[i]) std::swap(order[i], order[i + 1]);
  }
  if (mirror)
    for (size_t i = 0; i < n; ++i) (*mirror)[i] = (level[order[i]] & 1) && MirrorChar(text[order[i]]) != text[order[i]];
  return order;
}

TTextLayout LayoutText(const TFontInstance& font, StringView text, Integer width, Cardinal flags) {
  const bool expandTabs = flags & DT_EXPANDTABS;
  const TMeasure m(font, expandTabs);
  const TUnits all =
      (flags & DT_NOPREFIX) ? ToUnits(text) : StripPrefixes(text, !(flags & DT_HIDEPREFIX));

  std::vector<TUnits> hard;
  if (flags & DT_SINGLELINE) {
    hard.push_back(all);
  } else {
    TUnits current;
    for (size_t i = 0; i < all.size(); ++i) {
      const char16_t c = all[i].Char;
      if (c == u'\r' || c == u'\n') {
        hard.push_back(std::move(current));
        current.clear();
        if (c == u'\r' && i + 1 < all.size() && all[i + 1].Char == u'\n') ++i;
        continue;
      }
      current.push_back(all[i]);
    }
    hard.push_back(std::move(current));
  }

  std::vector<TUnits> lines;
  for (const TUnits& h : hard) {
    if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE))
      WrapLine(h, m, width, expandTabs, (flags & DT_EDITCONTROL) != 0, lines);
    else
      lines.push_back(h);
  }

  TTextLayout layout;
  layout.LineHeight = font.Metrics().tmHeight + ((flags & DT_EXTERNALLEADING) ? font.Metrics().tmExternalLeading : 0);
  for (TUnits& units : lines) {
    if ((flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && m.Width(units) > width)
      units = (flags & DT_PATH_ELLIPSIS)   ? PathEllipsis(units, m, width)
              : (flags & DT_END_ELLIPSIS) ? EndEllipsis(units, m, width)
                                          : WordEllipsis(units, m, width);
    layout.Lines.push_back(MakeLine(units, m));
    layout.Width = std::max(layout.Width, layout.Lines.back().Width);
  }
  layout.Height = layout.LineHeight * Integer(layout.Lines.size());
  return layout;
}

}  // namespace vcl
