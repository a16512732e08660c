// The profiling handler frame.
#include "zt/profilere/rProfilingHandler.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <utility>

// pcre2.h needs this defined before it is included. With 16 the unsuffixed PCRE2 names stand for
// the 16-bit library, whose code units have the width of the char16_t text used here.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include "base/lib/profilerw/rProfilerArea.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/vcl/VclActnList.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclMenus.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclStdCtrls.h"
#include "platform/vcl/VclToolWin.h"
#include "platform/vcl/VclTreeView.h"
#include "platform/vcl/VclWindows.h"
#include "zt/profilere/uMethodStatistics.h"
#include "zt/profilere/uProfilerOutputStatistics.h"
#include "zt/zcl/uZCLFileDialogs.h"
#include "zt/zcl/uZCLLabel.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/uRegex.h"

namespace zt {

// These fill the filter box's list in this order. The empty first entry is the one selected at
// construction, and FilterMethods takes an empty text as no filter, so the frame starts with the
// whole list. [.] is a literal dot, while a bare dot, as in SRV.PA, matches other characters too.
const char16_t* const ZtProfilerFilterPatterns[8] = {
    u"", u"[.]Load$", u"[.]LoadEntityValues$", u"[.]Load$|[.]LoadEntityValues$", u"[.]Save$", u"[.]Validate$",
    u"TCP.*(Send|Recv)", u"^PA|^SRV.PA"};

// Puts a cell in quotes and doubles the quotes inside it, so that a reader can tell them from the
// closing one: a"b becomes "a""b" followed by a tab. The tab is part of the result, so callers
// just append one cell after another.
String QuoteCell(StringView aText) {
  String quoted;
  // Three more units cover the two outer quotes and the tab; quotes that get doubled may still
  // make the string grow.
  quoted.reserve(aText.size() + 3);
  quoted += u'"';
  for (char16_t c : aText) {
    quoted += c;
    if (c == u'"') quoted += c;
  }
  quoted += u"\"\t";
  return quoted;
}

// Quotes the first cell alone, the method name, which can hold arbitrary characters; the others go
// out as they are. A tab follows the last cell too, as in the header, so both have the same number
// of columns. With no cells the result is a bare line end.
String ZtProfilerExportRow(const std::vector<String>& aCells) {
  String line;
  for (size_t i = 0; i < aCells.size(); ++i) {
    if (i == 0) {
      line += QuoteCell(aCells[0]);
    } else {
      line += aCells[i];
      line += u'\t';
    }
  }
  line += u"\r\n";
  return line;
}

String ZtProfilerExportHeader(const std::vector<String>& aCaptions) {
  String line;
  for (const String& caption : aCaptions) line += QuoteCell(caption);
  line += u"\r\n";
  return line;
}

// A text of exactly the limit is returned whole. A longer one is cut to the limit and gets an
// ellipsis, so the result can be one unit longer than the limit.
String ZtProfilerShownCell(const String& aText) {
  if (aText.size() <= ZtProfilerShownCellLength) return aText;
  return aText.substr(0, ZtProfilerShownCellLength) + u"\u2026";
}

// The order here must stay that of the columns in SetupListView: FillRow and the export place
// cells by position, so moving one without the other would put values under the wrong caption. The
// method name must remain at index 0, which both treat specially.
std::vector<String> ZtProfilerRowCells(IZtMethodStatistics* aStatistics) {
  ZT_ASSERT(aStatistics);
  return {aStatistics->GetDisplayMethod(),
          aStatistics->GetSpendTimeText(),
          aStatistics->GetSpendTimeWithoutChildrenText(),
          aStatistics->GetNumberOfCallsText(),
          aStatistics->GetMinCallText(),
          aStatistics->GetMaxCallText(),
          aStatistics->GetAvgCallText(),
          UIntToStr(aStatistics->GetHashedData()->GetThreadID())};
}

namespace {

// The filter's expression: a name is kept when the pattern matches it
// anywhere, an empty match included, so that ^(?!.*TCP) keeps every name
// without TCP and ^ or ^x* keeps every name (the framework's expressions
// count an empty match as none, for callers that step from match to match).
class TFilterRegEx : public TZtRegEx {
 protected:
  void AdjustEngineOptions(TEngineOptions& options) override {
    // The inherited options have to be in place first: clearing a bit works only on what has
    // already been set, so calling the base afterwards could bring PCRE2_NOTEMPTY back.
    TZtRegEx::AdjustEngineOptions(options);
    options.Match &= ~Cardinal(PCRE2_NOTEMPTY);
    // $ is the name's end, not also the place before a line end that ends
    // it (Save$ keeps Save, not Save CR LF).
    options.Compile |= PCRE2_DOLLAR_ENDONLY;
    // A long name is matched in steps of starts (MatchStarts).
    options.Compile |= PCRE2_USE_OFFSET_LIMIT;
  }
};

// The pattern as the engine takes it: the engine reads 16-bit units, so a
// character above U+FFFF written \x{HHHHH} (what the list shows for a tag
// or a variation selector of the supplement) becomes its surrogate pair,
// grouped so that a quantifier after it takes both. Inside a class [...] it
// stays as written (one unit cannot hold it; the engine says so).
String FilterExpression(StringView aPattern) {
  // One pass that copies the pattern and tracks whether it is inside a class. Example: \x{1F600}
  // gives v = 0xF600, whose upper part is 0x3D and whose lower ten bits are 0x200, so the output
  // is (?:\x{D83D}\x{DE00}).
  String out;
  out.reserve(aPattern.size());
  bool inClass = false;
  for (size_t i = 0; i < aPattern.size(); ++i) {
    const char16_t c = aPattern[i];
    // A backslash is handled together with the character after it, so that an escaped bracket such
    // as \[ does not open or close a class. A lone backslash at the very end skips this block and
    // is copied as it is, leaving the engine to judge it.
    if (c == u'\\' && i + 1 < aPattern.size()) {
      const char16_t n = aPattern[i + 1];
      if (n == u'Q') {  // \Q ... \E: the text as it stands
        // Brackets and \x{...} within the quoted stretch are plain text, so it is copied in one go
        // without looking at them. A \Q with no \E runs to the end of the pattern. The index is
        // left on the last copied unit because the loop then steps past it.
        const size_t end = aPattern.find(u"\\E", i + 2);
        const size_t stop = end == StringView::npos ? aPattern.size() : end + 2;
        out.append(aPattern.substr(i, stop - i));
        i = stop - 1;
        continue;
      }
      if (n == u'x' && !inClass && i + 2 < aPattern.size() && aPattern[i + 2] == u'{') {
        const size_t close = aPattern.find(u'}', i + 3);
        // There must be at least one digit and at most eight. Eight hexadecimal digits just fill
        // the 32 bits of value, so the sum below cannot overflow.
        if (close != StringView::npos && close > i + 3 && close - (i + 3) <= 8) {
          uint32_t value = 0;
          bool hex = true;
          for (size_t k = i + 3; k < close && hex; ++k) {
            const char16_t h = aPattern[k];
            const int d = h >= u'0' && h <= u'9'   ? h - u'0'
                          : h >= u'a' && h <= u'f' ? h - u'a' + 10
                          : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                   : -1;
            hex = d >= 0;
            value = value * 16 + uint32_t(d < 0 ? 0 : d);
          }
          // Values up to FFFF already fit one unit, and those above 10FFFF are no characters; both
          // fall through and are copied unchanged, as is anything with a digit that is not
          // hexadecimal.
          if (hex && value > 0xFFFF && value <= 0x10FFFF) {
            const uint32_t v = value - 0x10000;
            out += u"(?:\\x{" + IntToHex(Integer(0xD800 + (v >> 10)), 4) + u"}\\x{" +
                   IntToHex(Integer(0xDC00 + (v & 0x3FF)), 4) + u"})";
            i = close;
            continue;
          }
        }
      }
      // Both units of the escape go out and the index skips the second, so that it is not read
      // again as a sign of its own: in \\[ the second backslash must not escape the bracket.
      out += c;
      out += n;
      ++i;
      continue;
    }
    if (!inClass && c == u'[') {
      inClass = true;
      out += c;
      // A ] right after [ or [^ is a member.
      if (i + 1 < aPattern.size() && aPattern[i + 1] == u'^') out += aPattern[++i];
      // Copied here so that the test for the closing bracket below does not see it. In []a] the
      // class therefore ends at the second ], and in [^]a] likewise at the last one.
      if (i + 1 < aPattern.size() && aPattern[i + 1] == u']') out += aPattern[++i];
      continue;
    }
    // A named set such as [:digit:] holds a ] of its own, which would otherwise end the class too
    // early. In [[:digit:]x] the text through :] is copied whole and the class stays open until
    // the last bracket. Without a closing :] the [ is an ordinary member.
    if (inClass && c == u'[' && i + 1 < aPattern.size() && aPattern[i + 1] == u':') {
      const size_t end = aPattern.find(u":]", i + 2);
      if (end != StringView::npos) {
        out.append(aPattern.substr(i, end + 2 - i));
        i = end + 1;
        continue;
      }
    }
    if (inClass && c == u']') inClass = false;
    out += c;
  }
  return out;
}

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
  // Starts as zero, so a failing clock call yields 0 instead of an undefined value. Because this
  // is processor time, time the thread spends waiting does not count against the filter's budget.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Calls aFound(at) for every place of `aPart` in `aText`, in order, until it
// returns true (then true); linear in both (a name of millions of
// characters and a pasted pattern of thousands).
template <class F>
bool EachPlace(const String& aText, const String& aPart, F aFound) {
  const size_t m = aPart.size();
  // An empty part has no places at all, and one longer than the text cannot occur. The first test
  // also keeps the table below from being read while empty.
  if (m == 0 || m > aText.size()) return false;
  // border[i] is the length of the longest proper beginning of aPart that also ends at i; for abab
  // it is 0, 0, 1, 2. After a mismatch the search goes on from that length instead of rereading
  // the text, which keeps it linear.
  std::vector<size_t> border(m, 0);
  for (size_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && aPart[i] != aPart[k]) k = border[k - 1];
    if (aPart[i] == aPart[k]) ++k;
    border[i] = k;
  }
  for (size_t i = 0, k = 0; i < aText.size(); ++i) {
    while (k > 0 && aText[i] != aPart[k]) k = border[k - 1];
    if (aText[i] == aPart[k]) ++k;
    if (k == m) {
      // i is the last unit of the place, so its start is i + 1 - m. If the caller declines it, k
      // drops to the border and overlapping places are found as well: abab in ababab is reported
      // at 0 and then at 2.
      if (aFound(i + 1 - m)) return true;
      k = border[k - 1];
    }
  }
  return false;
}

}  // namespace

// Called whenever the frame takes or drops a list, so that the texts of one list do not outlive it
// here.
void TZtProfilerFilterTexts::Clear() {
  fList = nullptr;
  fNames.clear();
}

// Gives the entry for a position, starting over with empty entries when the list pointer or the
// count differs from last time. The array gets its full size at once, so references returned from
// it hold until the next such reset or Clear. The index is not checked; callers must pass one
// below GetCount.
TZtProfilerFilterTexts::TName& TZtProfilerFilterTexts::Name(IZtMethodsList* aList, Integer aIndex) {
  const size_t count = size_t(aList->GetCount());
  if (aList != fList || fNames.size() != count) {
    fNames.clear();
    fNames.resize(count);
    fList = aList;
  }
  return fNames[size_t(aIndex)];
}

// Converts a name on first use and keeps the result. The flag is needed because an empty text is a
// valid result and could not mark the entry as still to be made.
const String& TZtProfilerFilterTexts::Recorded(IZtMethodsList* aList, Integer aIndex) {
  TName& name = Name(aList, aIndex);
  if (!name.HaveRecorded) {
    name.Recorded = ZtRecordedMethodText(aList->GetItem(aIndex)->GetDisplayMethod());
    name.HaveRecorded = true;
  }
  return name.Recorded;
}

// Makes the upper-case text and the unit boundaries together, since the search uses positions
// found in the one to look into the other.
void TZtProfilerFilterTexts::Shown(IZtMethodsList* aList, Integer aIndex) {
  TName& name = Name(aList, aIndex);
  if (name.HaveShown) return;
  const String shown = aList->GetItem(aIndex)->GetDisplayMethod();
  name.ShownUpper = rtl::AnsiUpperCase(shown);
  // Positions in the upper-case text must match those in the shown text. If the conversion changed
  // the length they no longer would, so the text is dropped, and an empty one makes showsTyped
  // answer no for this name.
  if (name.ShownUpper.size() != shown.size()) name.ShownUpper.clear();
  // One flag more than there are units, so that the place behind the last one can be tested too.
  // If \xFF counts as one unit, the shown name M\xFF has its flags set at 0, 1 and 5, and at no
  // place within the escape.
  name.UnitStarts.assign(shown.size() + 1, false);
  for (size_t at = 0; at < shown.size(); at += ZtShownMethodTextUnit(shown, at)) name.UnitStarts[at] = true;
  name.UnitStarts[shown.size()] = true;
  name.HaveShown = true;
}

const String& TZtProfilerFilterTexts::ShownUpper(IZtMethodsList* aList, Integer aIndex) {
  // Must run before fNames is indexed: it is what resizes the array for this list and fills the
  // entry.
  Shown(aList, aIndex);
  return fNames[size_t(aIndex)].ShownUpper;
}

const std::vector<bool>& TZtProfilerFilterTexts::UnitStarts(IZtMethodsList* aList, Integer aIndex) {
  Shown(aList, aIndex);
  return fNames[size_t(aIndex)].UnitStarts;
}

// Returns the positions of the kept names in ascending order. A name is kept when the expression
// matches it or, failing that, when it shows the typed text. Names the engine gave up on and the
// text did not rescue are counted in aUndecided, with the first cause in aReason. A pattern that
// does not compile throws EZtRegex. aTexts may be null; the converted names then live for this
// call alone.
std::vector<Integer> ZtProfilerFilterPositions(IZtMethodsList* aList, StringView aPattern, Integer* aUndecided,
                                               String* aReason, TZtProfilerFilterTexts* aTexts) {
  ZT_ASSERT(aList);
  TZtProfilerFilterTexts ownTexts;
  TZtProfilerFilterTexts& texts = aTexts ? *aTexts : ownTexts;
  // Taken before the pattern is compiled and shared by the whole list, so the budget covers the
  // call and is not granted anew to each name.
  const double began = ThreadSeconds();
  // \G is the place a step starts: such a pattern is matched in one step.
  const bool stepped = aPattern.find(u"\\G") == StringView::npos;
  TFilterRegEx regex;
  regex.SetOptions({TZtRegEx::preCaseLess});
  regex.SetRegEx(FilterExpression(aPattern));
  regex.Study();
  // A pattern that does not compile says so here, before any name.
  regex.SetSubject(String());
  // Matching the empty text is what makes a bad pattern fail at this point. It is outside the
  // per-name try below, so the exception reaches the caller instead of being counted as an
  // undecided name.
  regex.Match();
  std::vector<Integer> positions;
  Integer undecided = 0;
  String reason;
  // The expression runs over the name as recorded (a byte that was no UTF-8
  // is the character U+DC80 + its value, \x{DCFF} to the expression; a
  // character the list shows as \x0D is that character, \x0D or \r). A name
  // is also kept when it shows the pattern's text as typed, as whole units
  // of what the list shows (\\, \xFF, \x{200B} or one character each), and
  // a leading ^ or a trailing $ of the pattern then ties it to the start or
  // the end of the name: typing what a row shows (M\xFF, M\\xFF,
  // ^BO.Cls.M\\xFF$) finds that row, never one whose shown name holds it
  // only from the middle of a unit (M\\xFF for \xFF). Only a pattern with
  // a sign the expression reads otherwise can differ.
  const bool literalToo = aPattern.find_first_of(u"\\^$.|?*+()[]{}") != StringView::npos;
  // Folded with the same function as the names' shown text, so the comparison ignores case as the
  // expression does. Without special signs the text stays empty and the second search is skipped.
  String typed = literalToo ? rtl::AnsiUpperCase(aPattern) : String();
  // A lone ^ or $ is not taken as a tie, as nothing would be left to search for.
  const bool typedAtStart = typed.size() > 1 && typed.front() == u'^';
  // Only an unescaped trailing $ is the end: \$ is the character $ (Cost\$
  // is the text Cost$, not Cost\ at the name's end).
  size_t escapes = 0;
  while (typed.size() > 1 + escapes && typed[typed.size() - 2 - escapes] == u'\\') ++escapes;
  // An even number of backslashes before the $ are pairs that stand for themselves and leave it
  // unescaped: M\\$ counts 2 and is tied to the end, Cost\$ counts 1 and is not.
  const bool typedAtEnd = typed.size() > 1 && typed.back() == u'$' && escapes % 2 == 0;
  // The two flags count as 0 or 1 here: ^Load$ has 6 units, so 4 are taken from index 1, giving
  // Load. For ^$ the core is empty, which holds refuses.
  const String typedCore = typed.substr(typedAtStart ? 1 : 0, typed.size() - typedAtStart - typedAtEnd);
  const auto holds = [&](const String& upper, const std::vector<bool>& unitStarts, const String& part,
                         bool atStart, bool atEnd) {
    // The size test must come first: it keeps the subtraction for the end position from wrapping
    // round and at + part.size() within the flags.
    if (part.empty() || part.size() > upper.size()) return false;
    // Both edges of the place must be unit boundaries; if one falls inside an escape, the typed
    // text is merely part of how another character is shown.
    const auto whole = [&](size_t at) { return unitStarts[at] && unitStarts[at + part.size()]; };
    // With both ties the lengths must be equal, so the place is the whole name. whole(0) then
    // tests the name's end as well.
    if (atStart)
      return upper.compare(0, part.size(), part) == 0 && whole(0) && (!atEnd || part.size() == upper.size());
    if (atEnd) {
      const size_t at = upper.size() - part.size();
      return upper.compare(at, part.size(), part) == 0 && whole(at);
    }
    // Passing whole as the callback makes the search go on past places that begin or end inside a
    // unit until it finds a proper one or runs out.
    return EachPlace(upper, part, whole);
  };
  const auto showsTyped = [&](Integer i) {
    if (!literalToo) return false;
    const String& upper = texts.ShownUpper(aList, i);
    if (upper.empty()) return false;
    const std::vector<bool>& unitStarts = texts.UnitStarts(aList, i);
    // The text is first sought exactly as typed, its ^ and $ being ordinary characters, and only
    // then without them at the tied place. So ^M finds a name that really shows ^M as well as one
    // that begins with M.
    return holds(upper, unitStarts, typed, false, false) ||
           ((typedAtStart || typedAtEnd) && holds(upper, unitStarts, typedCore, typedAtStart, typedAtEnd));
  };
  // Tries one name in ranges of starting places and reports through keep, gaveUp and why. When it
  // gives up, keep is still false and the caller can try the typed text.
  const auto match = [&](const String& subject, bool& keep, bool& gaveUp, String& why) {
    const Integer size = Integer(subject.size());
    for (Integer from = 0;;) {
      // The last start belongs to its range, so the next begins one further on. With a step of 4
      // and a name of 10 units the ranges are 0 to 4, 5 to 9 and 10 to 10; the place behind the
      // last unit is included because an empty match there counts.
      const Integer last = stepped && size - from > ZtProfilerFilterEngineStep ? from + ZtProfilerFilterEngineStep : size;
      try {
        keep = regex.MatchStarts(from, last);
      } catch (const EZtRegex& e) {
        // A failure of the engine concerns this name alone. Were it let through, one difficult
        // name would cost the user the whole filtered list.
        gaveUp = true;
        why = e.Message();
        return;
      }
      if (keep || last >= size) return;
      from = last + 1;
      // Looked at only between ranges, after one found nothing. A name that fits in a single range
      // is therefore not refused for time, and a longer one gets its first range even when the
      // budget is already spent.
      if (ThreadSeconds() - began > ZtProfilerFilterBudgetSeconds) {
        gaveUp = true;
        why = u"na dlhé mená nestačil čas jedného klávesu";
        return;
      }
    }
  };
  const Integer count = aList->GetCount();
  for (Integer i = 0; i < count; ++i) {
    regex.SetSubject(texts.Recorded(aList, i));
    bool keep = false;
    bool gaveUp = false;
    String why;
    match(regex.Subject(), keep, gaveUp, why);
    // Also tried after the engine gave up, so a name that plainly shows the typed text is kept and
    // not counted as undecided.
    if (!keep) keep = showsTyped(i);
    // The increment comes after the comparison with 0, so only the first undecided name hands over
    // its reason; later ones just raise the count.
    if (keep)
      positions.push_back(i);
    else if (gaveUp && undecided++ == 0)
      reason = std::move(why);
  }
  // The results are stored at the very end, so a call that throws leaves the caller's variables as
  // they were.
  if (aUndecided) *aUndecided = undecided;
  if (aReason) *aReason = std::move(reason);
  return positions;
}

// Finds the row that shows the method with this hash. With aVisible the answer is an index into
// that vector, not a list position: for positions 4, 7, 9 and a match at 7 it is row 1. Without
// it, rows and positions are the same. Row 0 also stands for not found, for no list and for hash
// 0, so callers cannot tell these apart.
Integer ZtProfilerFindRow(IZtMethodsList* aList, const std::vector<Integer>* aVisible, Cardinal aHash) {
  if (!aList || aHash == 0) return 0;
  const Integer count = aList->GetCount();
  if (aVisible) {
    for (size_t row = 0; row < aVisible->size(); ++row) {
      const Integer position = (*aVisible)[row];
      // The range is tested before the item is fetched, so a position that no longer exists in the
      // list is passed over.
      if (position >= 0 && position < count && aList->GetItem(position)->GetHash() == aHash) return Integer(row);
    }
    return 0;
  }
  for (Integer i = 0; i < count; ++i)
    if (aList->GetItem(i)->GetHash() == aHash) return i;
  return 0;
}

// ---------------------------------------------------------------------------
// TZtProfilingHandlerFrame

namespace {

// Holds the wait cursor for a scope.
class TProfilerWaitCursor {
 public:
  // The cursor found here is the one put back, so nested scopes unwind to the outer cursor, also
  // when an exception ends the work. vcl::Screen can be null, in which case nothing is set.
  TProfilerWaitCursor() : fOld(vcl::Screen ? vcl::Screen->Cursor() : vcl::crDefault) {
    if (vcl::Screen) vcl::Screen->SetCursor(vcl::crHourGlass);
  }
  ~TProfilerWaitCursor() {
    if (vcl::Screen) vcl::Screen->SetCursor(fOld);
  }
  // A copy would put the cursor back a second time, possibly while the other scope still needs it.
  TProfilerWaitCursor(const TProfilerWaitCursor&) = delete;
  TProfilerWaitCursor& operator=(const TProfilerWaitCursor&) = delete;

 private:
  vcl::TCursor fOld;
};

// The row count of a list view; a list view out of virtual mode (while a
// new list is set) has none to set.
void ProfilerRowCount(vcl::TListView* aListView, Integer aCount) {
  if (aListView->OwnerData()) aListView->Items()->SetCount(aCount);
}

TZCLPanel* ProfilerPanel(vcl::TComponent* aOwner, vcl::TWinControl* aParent, const char16_t* aName,
                         vcl::TAlign aAlign) {
  auto* panel = new TZCLPanel(aOwner);
  // The name goes first and the caption is emptied after it, because in the VCL naming a control
  // can make the name its caption, which would then be painted on the panel.
  panel->SetName(aName);
  panel->SetCaption(u"");
  panel->SetBevelOuter(vcl::bvNone);
  panel->SetParent(aParent);
  panel->SetAlign(aAlign);
  return panel;
}

TZCLLabel* ProfilerLabel(vcl::TComponent* aOwner, vcl::TWinControl* aParent, const char16_t* aName,
                         const char16_t* aCaption, Integer aLeft) {
  auto* label = new TZCLLabel(aOwner);
  label->SetName(aName);
  label->SetCaption(aCaption);
  // The position is set while the label has no parent yet, so it turns up in its final place.
  label->SetLeft(aLeft);
  label->SetTop(4);
  label->SetParent(aParent);
  return label;
}

vcl::TSplitter* ProfilerSplitter(vcl::TComponent* aOwner, vcl::TWinControl* aParent, const char16_t* aName,
                                 vcl::TAlign aAlign) {
  auto* splitter = new vcl::TSplitter(aOwner);
  splitter->SetName(aName);
  splitter->SetParent(aParent);
  splitter->SetAlign(aAlign);
  // The splitter's thickness across its side.
  if (aAlign == vcl::alTop || aAlign == vcl::alBottom)
    splitter->SetHeight(4);
  else
    splitter->SetWidth(4);
  return splitter;
}

// A panel with a header line carrying a label for a list view below it.
vcl::TListView* ProfilerList(vcl::TComponent* aOwner, TZCLPanel* aPanel, const char16_t* aHeaderName,
                             TZCLPanel*& aHeader, const char16_t* aLabelName, const char16_t* aCaption,
                             TZCLLabel*& aLabel, const char16_t* aListName) {
  // Without a header name aHeader and aLabel are left untouched. aLabel is tested further down, so
  // the caller must pass in an initialised pointer. The label later gets the list as its focus
  // control, which makes the & letter in its caption jump there.
  if (aHeaderName) {
    aHeader = ProfilerPanel(aOwner, aPanel, aHeaderName, vcl::alTop);
    aHeader->SetHeight(22);
    aLabel = ProfilerLabel(aOwner, aHeader, aLabelName, aCaption, 4);
  }
  auto* list = new vcl::TListView(aOwner);
  list->SetName(aListName);
  list->SetParent(aPanel);
  list->SetAlign(vcl::alClient);
  if (aLabel) aLabel->SetFocusControl(list);
  return list;
}

}  // namespace

// Builds the controls in code, from the outside in, since a parent must exist before its children.
// The lists have no columns yet; Initialize adds them. The sequence of same-side controls matters
// for how alignment stacks them, so moving a block can change the layout.
TZtProfilingHandlerFrame::TZtProfilingHandlerFrame(vcl::TComponent* aOwner) : vcl::TForm(aOwner) {
  SetName(u"ProfilingHandlerFrame");
  SetCaption(u"ProfilingHandlerFrame");
  SetClientWidth(900);
  SetClientHeight(600);
  OnActivate = rtl::MethodOf<&TZtProfilingHandlerFrame::FormActivate>(this);

  // The visible controls sit on this panel rather than on the form, which lets SetDockTo move the
  // entire interface into another window by changing a single parent.
  pnFrame = ProfilerPanel(this, this, u"pnFrame", vcl::alClient);

  // The actions and the tool bar.
  ActionList = new vcl::TActionList(this);
  ActionList->SetName(u"ActionList");
  actShowCallers = new vcl::TAction(this);
  actShowCallers->SetName(u"actShowCallers");
  actShowCallers->SetCaption(u"Show callers");
  // Auto-check flips Checked before the handler runs, so the handlers read the new state and adapt
  // the panels to it.
  actShowCallers->SetAutoCheck(true);
  actShowCallers->SetActionList(ActionList);
  actShowCallers->SetOnExecute(rtl::MethodOf<&TZtProfilingHandlerFrame::actShowCallersExecute>(this));
  actShowChildrenCalls = new vcl::TAction(this);
  actShowChildrenCalls->SetName(u"actShowChildrenCalls");
  actShowChildrenCalls->SetCaption(u"Show children calls");
  actShowChildrenCalls->SetAutoCheck(true);
  actShowChildrenCalls->SetActionList(ActionList);
  actShowChildrenCalls->SetOnExecute(rtl::MethodOf<&TZtProfilingHandlerFrame::actShowChildrenCallsExecute>(this));

  actShowCallers->SetImageIndex(0);
  actShowChildrenCalls->SetImageIndex(1);
  for (vcl::TImageList** list : {&imgToolBar, &imgToolBarDisable}) {
    *list = new vcl::TImageList(this);
    (*list)->SetName(list == &imgToolBar ? u"imgToolBar" : u"imgToolBarDisable");
    (*list)->SetSize(20, 20);
  }

  tbFuntions = new vcl::TToolBar(this);
  tbFuntions->SetName(u"tbFuntions");
  tbFuntions->SetParent(pnFrame);
  tbFuntions->SetImages(imgToolBar);
  tbFuntions->SetDisabledImages(imgToolBarDisable);
  tbFuntions->SetAlign(vcl::alTop);
  tbFuntions->SetShowCaptions(true);
  tbFuntions->SetList(true);
  tbFuntions->SetButtonWidth(130);
  tbFuntions->SetButtonHeight(24);
  const auto button = [&](const char16_t* aName, vcl::TToolButtonStyle aStyle) {
    auto* b = new vcl::TToolButton(this);
    b->SetName(aName);
    b->SetStyle(aStyle);
    b->SetParent(tbFuntions);
    return b;
  };
  tbShowCallers = button(u"tbShowCallers", vcl::tbsCheck);
  tbShowCallers->SetAction(actShowCallers);
  tbShowChildrenCalls = button(u"tbShowChildrenCalls", vcl::tbsCheck);
  tbShowChildrenCalls->SetAction(actShowChildrenCalls);
  tbSpace3 = button(u"tbSpace3", vcl::tbsSeparator);
  tbSpace3->SetVisible(false);
  tbPrevMethod = button(u"tbPrevMethod", vcl::tbsButton);
  tbPrevMethod->SetCaption(u"Prev");
  tbPrevMethod->SetVisible(false);
  tbNextMethod = button(u"tbNextMethod", vcl::tbsButton);
  tbNextMethod->SetCaption(u"Next");
  tbNextMethod->SetVisible(false);

  // The threads.
  pnTheaders = ProfilerPanel(this, pnFrame, u"pnTheaders", vcl::alLeft);
  pnTheaders->SetWidth(185);
  splitterRight = ProfilerSplitter(this, pnFrame, u"splitterRight", vcl::alLeft);
  // Controls aligned to the same side are ordered by their position. At 185 + 1 = 186 the splitter
  // lies just right of the threads panel; further left it could end up on the panel's other side
  // and have nothing to resize.
  splitterRight->SetLeft(pnTheaders->Width() + 1);
  pnThreads = ProfilerPanel(this, pnTheaders, u"pnThreads", vcl::alTop);
  pnThreads->SetHeight(22);
  lblThreads = ProfilerLabel(this, pnThreads, u"lblThreads", u"Threads:", 4);
  tvThreads = new vcl::TTreeView(this);
  tvThreads->SetName(u"tvThreads");
  tvThreads->SetParent(pnTheaders);
  tvThreads->SetAlign(vcl::alClient);
  tvThreads->SetReadOnly(true);
  tvThreads->SetShowButtons(false);
  tvThreads->SetShowLines(false);
  tvThreads->SetShowRoot(false);
  // Every node is a top-level node: no indentation (the tree places
  // top-level nodes one indent to the left when no root lines are shown).
  tvThreads->SetIndent(0);
  // The chosen thread stays marked when the focus moves to a list, as it still decides which
  // methods are shown.
  tvThreads->SetHideSelection(false);
  tvThreads->OnChange = rtl::MethodOf<&TZtProfilingHandlerFrame::tvThreadsChange>(this);

  // The popup menu of the lists and the save dialog.
  mnuListView = new vcl::TPopupMenu(this);
  mnuListView->SetName(u"mnuListView");
  miCopyToClipboard = new vcl::TMenuItem(this);
  miCopyToClipboard->SetName(u"miCopyToClipboard");
  miCopyToClipboard->SetCaption(u"Copy to clipboard");
  miCopyToClipboard->SetShortCut(vcl::ShortCut('C', {vcl::ssCtrl}));
  miCopyToClipboard->OnClick = rtl::MethodOf<&TZtProfilingHandlerFrame::miCopyToClipboardClick>(this);
  mnuListView->Items()->Add(miCopyToClipboard);
  miSaveToFile = new vcl::TMenuItem(this);
  miSaveToFile->SetName(u"miSaveToFile");
  miSaveToFile->SetCaption(u"Save to file");
  miSaveToFile->OnClick = rtl::MethodOf<&TZtProfilingHandlerFrame::miSaveToFileClick>(this);
  mnuListView->Items()->Add(miSaveToFile);
  ZCLSaveDialog1 = new TZCLSaveDialog(this);
  ZCLSaveDialog1->SetName(u"ZCLSaveDialog1");
  ZCLSaveDialog1->SetDefaultExt(u"*.csv");
  ZCLSaveDialog1->SetFilter(u"Text as comma-separated values(csv)|*.csv");
  ZCLSaveDialog1->SetOptions({vcl::ofOverwritePrompt, vcl::ofHideReadOnly, vcl::ofPathMustExist, vcl::ofEnableSizing});

  // The methods, their callers and children, and the detail.
  pnMainPanel = ProfilerPanel(this, pnFrame, u"pnMainPanel", vcl::alClient);
  pnMethodDetail = ProfilerPanel(this, pnMainPanel, u"pnMethodDetail", vcl::alBottom);
  pnMethodDetail->SetHeight(125);
  // Keeps the splitter above from squeezing the detail below the height it starts with.
  pnMethodDetail->Constraints()->SetMinHeight(125);
  pnMethodDetail2 = ProfilerPanel(this, pnMethodDetail, u"pnMethodDetail2", vcl::alTop);
  pnMethodDetail2->SetHeight(22);
  lblMethodDetail = ProfilerLabel(this, pnMethodDetail2, u"lblMethodDetail", u"Method &detail:", 4);
  lblDetailError = ProfilerLabel(this, pnMethodDetail, u"lblDetailError", u"", 4);
  // Fills the same area as the detail forms, so the two must not be visible together:
  // ShowMethodDetail hides the label before it shows a form, and ShowDetailError puts the form
  // away first.
  lblDetailError->SetAlign(vcl::alClient);
  lblDetailError->SetWordWrap(true);
  lblDetailError->SetVisible(false);
  splitterMethod = ProfilerSplitter(this, pnMainPanel, u"splitterMethod", vcl::alBottom);
  pnFrame2 = ProfilerPanel(this, pnMainPanel, u"pnFrame2", vcl::alClient);

  pnCallers = ProfilerPanel(this, pnFrame2, u"pnCallers", vcl::alTop);
  pnCallers->SetHeight(120);
  lvCallers = ProfilerList(this, pnCallers, u"pnCallers2", pnCallers2, u"lblShowCallers", u"Show &callers:",
                           lblShowCallers, u"lvCallers");
  splitterTop = ProfilerSplitter(this, pnFrame2, u"splitterTop", vcl::alTop);
  // Below the callers panel, for the same reason as the splitter beside the threads: the position
  // decides the order among top-aligned controls.
  splitterTop->SetTop(pnCallers->Top() + pnCallers->Height() + 1);
  pnChildrenCalls = ProfilerPanel(this, pnFrame2, u"pnChildrenCalls", vcl::alBottom);
  pnChildrenCalls->SetHeight(120);
  lvChildrenCalls = ProfilerList(this, pnChildrenCalls, u"pnChildrenCalls2", pnChildrenCalls2, u"lblChildrenCalls",
                                 u"C&hildren calls:", lblChildrenCalls, u"lvChildrenCalls");
  splitterBottom = ProfilerSplitter(this, pnFrame2, u"splitterBottom", vcl::alBottom);
  pnMethodStatistics = ProfilerPanel(this, pnFrame2, u"pnMethodStatistics", vcl::alClient);
  lvMethodStatistics = ProfilerList(this, pnMethodStatistics, u"pnMethodStatisticsFilter", pnMethodStatisticsFilter,
                                    u"ZCLLabel1", u"&Methods:", ZCLLabel1, u"lvMethodStatistics");
  // ProfilerList made this header 22 high; the filter box needs a little more.
  pnMethodStatisticsFilter->SetHeight(26);
  ZCLLabel2 = ProfilerLabel(this, pnMethodStatisticsFilter, u"ZCLLabel2", u"&Filter:", 0);
  edMethodStatisticsFilter = new vcl::TComboBox(this);
  edMethodStatisticsFilter->SetName(u"edMethodStatisticsFilter");
  edMethodStatisticsFilter->SetParent(pnMethodStatisticsFilter);
  edMethodStatisticsFilter->SetWidth(218);
  edMethodStatisticsFilter->SetTop(2);
  // 222 is the box's width of 218 and a margin of 4. The place is set before the anchors because
  // they preserve the distance to the right edge as it is at that moment.
  edMethodStatisticsFilter->SetLeft(pnMethodStatisticsFilter->Width() - 222);
  edMethodStatisticsFilter->SetAnchors({vcl::akTop, vcl::akRight});
  for (const char16_t* pattern : ZtProfilerFilterPatterns) edMethodStatisticsFilter->Items()->Add(pattern);
  // Done before OnChange is connected, so that filling the box does not start a filter run in a
  // half-built frame.
  edMethodStatisticsFilter->SetItemIndex(0);
  edMethodStatisticsFilter->OnChange = rtl::MethodOf<&TZtProfilingHandlerFrame::edMethodStatisticsFilterChange>(this);
  ZCLLabel2->SetLeft(edMethodStatisticsFilter->Left() - 40);
  ZCLLabel2->SetAnchors({vcl::akTop, vcl::akRight});
  ZCLLabel2->SetFocusControl(edMethodStatisticsFilter);
  // Between the methods' title and the filter's, in red, shown only with
  // an error (its whole text also as the hint).
  lblFilterError = ProfilerLabel(this, pnMethodStatisticsFilter, u"lblFilterError", u"", 0);
  lblFilterError->SetAutoSize(false);
  lblFilterError->SetTop(4);
  lblFilterError->SetHeight(16);
  lblFilterError->Font()->SetColor(vcl::clRed);
  lblFilterError->SetVisible(false);
  pnMethodStatisticsFilter->OnResize = rtl::MethodOf<&TZtProfilingHandlerFrame::FilterPanelResize>(this);
  // Sets the error label's place once by hand, as a resize may not come before the label is first
  // needed. The sender is not used.
  FilterPanelResize(nullptr);

  // The three lists share these handlers, which find out from the sender which list is meant;
  // ListOf and RowStatistics then lead from the control to its data.
  for (vcl::TListView* list : {lvMethodStatistics, lvCallers, lvChildrenCalls}) {
    list->SetPopupMenu(mnuListView);
    list->OnCustomDrawItem = rtl::MethodOf<&TZtProfilingHandlerFrame::lvCustomDrawItem>(this);
    list->OnCustomDrawSubItem = rtl::MethodOf<&TZtProfilingHandlerFrame::lvCustomDrawSubItem>(this);
    list->OnColumnClick = rtl::MethodOf<&TZtProfilingHandlerFrame::lvColumnClick>(this);
    list->OnKeyUp = rtl::MethodOf<&TZtProfilingHandlerFrame::lvKeyUp>(this);
  }
  lvMethodStatistics->OnData = rtl::MethodOf<&TZtProfilingHandlerFrame::lvMethodStatisticsData>(this);
  lvMethodStatistics->OnSelectItem = rtl::MethodOf<&TZtProfilingHandlerFrame::lvMethodStatisticsSelectItem>(this);
  lvCallers->OnData = rtl::MethodOf<&TZtProfilingHandlerFrame::lvCallersData>(this);
  lvChildrenCalls->OnData = rtl::MethodOf<&TZtProfilingHandlerFrame::lvChildrenCallsData>(this);
  // These two lists refer to methods that can be looked up in the main one, so a double click here
  // jumps there; the main list has no such target.
  for (vcl::TListView* list : {lvCallers, lvChildrenCalls}) {
    list->OnDblClick = rtl::MethodOf<&TZtProfilingHandlerFrame::lvCallersDblClick>(this);
    list->OnMouseDown = rtl::MethodOf<&TZtProfilingHandlerFrame::lvCallersMouseDown>(this);
  }
}

TZtProfilingHandlerFrame::~TZtProfilingHandlerFrame() {
  // Set before anything is released, so that selection changes in the tree during teardown are
  // ignored by tvThreadsChange.
  fDestroying = true;
  Dispose();
}

void TZtProfilingHandlerFrame::SetupListView(vcl::TListView* aListView) {
  ZT_ASSERT(aListView);
  // The order must match ZtProfilerRowCells. The tag carries the field to sort by, so SortList
  // needs no knowledge of column numbers.
  static const struct {
    const char16_t* Caption;
    Integer Width;
    bool Right;
    TZtSortField Tag;
  } kColumns[] = {{u"method", 300, false, sfMethod},         {u"w/children", 80, true, sfWithChildren},
                  {u"wo/children", 80, true, sfWithoutChildren}, {u"calls", 60, true, sfNumberOfCalls},
                  {u"min", 80, true, sfMinCall},             {u"max", 80, true, sfMaxCall},
                  {u"avg", 80, true, sfAvgCall},             {u"ThreadId", 80, true, sfThread}};
  aListView->SetViewStyle(vcl::vsReport);
  aListView->SetReadOnly(true);
  aListView->SetRowSelect(true);
  aListView->SetHideSelection(false);
  // In virtual mode the control stores a row count and asks OnData for the text of the rows it
  // draws. That keeps long lists cheap and is why ProfilerRowCount must be called whenever the
  // data changes.
  aListView->SetOwnerData(true);
  // Without this a second call would append the eight columns again.
  aListView->Columns()->Clear();
  for (const auto& c : kColumns) {
    vcl::TListColumn* column = aListView->Columns()->Add();
    column->SetCaption(c.Caption);
    column->SetWidth(c.Width);
    column->SetAlignment(c.Right ? rtl::taRightJustify : rtl::taLeftJustify);
    column->SetTag(NativeInt(c.Tag));
  }
}

// The action handlers come first so that the panels agree with the check marks from the start.
// They are called directly, which leaves the marks alone, whereas executing the actions would flip
// them.
void TZtProfilingHandlerFrame::Initialize() {
  actShowCallersExecute(nullptr);
  actShowChildrenCallsExecute(nullptr);
  SetupListView(lvMethodStatistics);
  SetupListView(lvCallers);
  SetupListView(lvChildrenCalls);
  FillThreads();
}

vcl::TWinControl* TZtProfilingHandlerFrame::DockTo() const { return pnFrame->Parent(); }

void TZtProfilingHandlerFrame::SetDockTo(vcl::TWinControl* aValue) {
  // The panel has to leave before the form's window is destroyed; otherwise its own window and
  // those of its children would go down with it. The form object and its components live on
  // without a window.
  pnFrame->SetParent(aValue);
  if (HandleAllocated()) DestroyHandle();
}

// Once the panel is invisible, UpdateMethodDetail takes the same branch as for no selection, so no
// detail form is created or updated.
void TZtProfilingHandlerFrame::HideMethodDetail() {
  pnMethodDetail->SetVisible(false);
  splitterMethod->SetVisible(false);
  fHiddenMethodDetail = true;
}

void TZtProfilingHandlerFrame::DisposeData() {
  fChildrenCalls = nullptr;
  fCallers = nullptr;
  fMethodsList = nullptr;
  // These are positions in the list just released and mean nothing without it.
  fMethodsListVisibleIndexes.reset();
  fFilterTexts.Clear();
}

// Can be called more than once, as the destructor does after an explicit call: the second time
// there is no form to deactivate and the rest is empty already. The active form is told to
// deactivate before the pointer to it is given up.
void TZtProfilingHandlerFrame::Dispose() {
  DisposeData();
  if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
  fSelectedFrameForm = nullptr;
  fAreaFrameCache.clear();
}

void TZtProfilingHandlerFrame::SetMethodsList(IZtMethodsList* aValue, bool aShowThreads) {
  // Virtual mode is off while the list is exchanged, so the control does not ask for rows of data
  // that is only half in place. Both ways out turn it on again.
  lvMethodStatistics->SetOwnerData(false);
  try {
    fMethodsList = aValue;
    fMethodsListVisibleIndexes.reset();
    fFilterTexts.Clear();
    // With aShowThreads false the tree is only emptied and the filling is left to ShowThreads,
    // which spares that work until the threads are needed. With no list there is nothing to
    // postpone.
    fThreadsPending = !aShowThreads && fMethodsList;
    if (fThreadsPending) {
      // A new list shows "All thread" already.
      fStartCleaningThread = true;
      // Emptying the tree can report a selection change. The flag around it makes tvThreadsChange
      // return at once, without choosing a key or filtering.
      tvThreads->Items()->Clear();
      fStartCleaningThread = false;
    } else {
      // Selecting the first node afterwards lets tvThreadsChange choose that key in the new list.
      // Its filter run sets no row count while virtual mode is off; the ApplyFilter after this
      // block does.
      FillThreads();
      if (vcl::TTreeNode* first = tvThreads->Items()->GetFirstNode()) tvThreads->SetSelected(first);
    }
    if (fMethodsList) fMethodsList->SortBy(sfWithChildren);
  } catch (...) {
    // The control goes back to virtual mode and is filled from whatever list is set before the
    // error travels on, so the page stays usable.
    lvMethodStatistics->SetOwnerData(true);
    ApplyFilter();
    throw;
  }
  lvMethodStatistics->SetOwnerData(true);
  ApplyFilter();
  // ApplyFilter tries to keep the method at the selected row, but a new list should open at its
  // top, so the first row is chosen explicitly. An empty list has no row to choose.
  if (lvMethodStatistics->Items()->Count() > 0) {
    lvMethodStatistics->SetItemIndex(0);
    lvMethodStatistics->Items()->Item(0)->MakeVisible(false);
  }
}

// Does the filling postponed by SetMethodsList, once: later calls find the flag cleared. The first
// node is selected with tvThreadsChange held off, so the methods already on show are not filtered
// again.
void TZtProfilingHandlerFrame::ShowThreads() {
  if (!fThreadsPending) return;
  fThreadsPending = false;
  FillThreads();
  fStartCleaningThread = true;
  if (vcl::TTreeNode* first = tvThreads->Items()->GetFirstNode()) tvThreads->SetSelected(first);
  fStartCleaningThread = false;
}

void TZtProfilingHandlerFrame::FillThreads() {
  fStartCleaningThread = true;
  tvThreads->Items()->Clear();
  fStartCleaningThread = false;
  fThreadsPending = false;
  if (!fMethodsList) return;
  // A node's data is its key's index; the names are made one at a time.
  const Integer count = fMethodsList->GetKeyCount();
  vcl::TTreeNodes* items = tvThreads->Items();
  // Holds back repainting while the nodes go in. The pair must be closed on the failing path too,
  // or the tree would stay frozen.
  items->BeginUpdate();
  try {
    vcl::TTreeNode* first = nullptr;
    for (Integer i = 0; i < count; ++i) {
      // The first node serves as the sibling for the following ones, which puts them on the same
      // top level. The index stored in the node is read back as the thread key by tvThreadsChange
      // and UpdateSettings.
      vcl::TTreeNode* node =
          items->AddObject(first, fMethodsList->GetKeyName(i), reinterpret_cast<void*>(NativeInt(i)));
      node->SetImageIndex(0);
      node->SetSelectedIndex(0);
      if (!first) first = node;
    }
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

void TZtProfilingHandlerFrame::tvThreadsChange(rtl::TObject*, vcl::TTreeNode* aNode) {
  if (fStartCleaningThread || fDestroying || ComponentState().Contains(vcl::csDestroying)) return;
  if (fMethodsList) {
    // With no node the list's present key stays in force and the filter still runs.
    if (aNode) fMethodsList->SetSelectedKey(Integer(reinterpret_cast<NativeInt>(aNode->Data())));
    ApplyFilter();
  } else {
    ProfilerRowCount(lvMethodStatistics, 0);
  }
}

void TZtProfilingHandlerFrame::edMethodStatisticsFilterChange(rtl::TObject*) { ApplyFilter(); }

// A filter text that does not compile (a pattern typed half, "TCP.*(")
// is said beside the filter, in place, and the last text that compiled
// stays in force: no box takes the keys or the focus from the filter, and
// the list a page was just given is filtered by that text, never left
// empty.
void TZtProfilingHandlerFrame::ApplyFilter() {
  // The selected method is remembered by hash, since its row number will mean another method once
  // the filter changes.
  IPtr<IZtMethodStatistics> selected = GetSelectedStatistics();
  const Cardinal key = selected ? selected->GetHash() : 0;
  std::exception_ptr error;
  try {
    FilterMethods(FilterInForce());
  } catch (...) {
    // The error is held back so that the list, the details and the selection are brought into a
    // consistent state first, here with the whole list shown. It is thrown again as the last step.
    error = std::current_exception();
    fMethodsListVisibleIndexes.reset();
    ProfilerRowCount(lvMethodStatistics, fMethodsList ? fMethodsList->GetCount() : 0);
  }
  lvMethodStatistics->Invalidate();
  UpdateDetails();
  // If the method was filtered out, or nothing was selected, this falls back to the first row. The
  // focus is left alone, because the user may still be typing in the filter box.
  SelectMethod(fMethodsList.get(), lvMethodStatistics, key, false);
  if (error) std::rethrow_exception(error);
}

String TZtProfilingHandlerFrame::FilterInForce() {
  const String text = edMethodStatisticsFilter->Text();
  // An empty text needs no check: it means no filter and replaces the remembered text like any
  // other valid one.
  if (!text.empty()) {
    try {
      TFilterRegEx regex;
      regex.SetOptions({TZtRegEx::preCaseLess});
      regex.SetRegEx(FilterExpression(text));
      regex.SetSubject(String());
      // The pattern is tried on an empty text with the same conversion and options that the real
      // filtering uses, so what passes here compiles there too.
      regex.Match();
    } catch (const EZtRegex& e) {
      ShowFilterError(e.Message());
      return fFilterInForce;
    }
  }
  // The message must be cleared here and not after filtering, since FilterMethods may put up its
  // own note about undecided names right after this returns.
  ShowFilterError(String());
  fFilterInForce = text;
  return text;
}

// The error fills the room between the methods' title and the filter's.
void TZtProfilingHandlerFrame::FilterPanelResize(rtl::TObject*) {
  // Tolerates being called before the label has been made.
  if (!lblFilterError) return;
  // With the title ending at 54 the error starts at 66; if the filter's title then begins at 400,
  // the width is 400 - 8 - 66 = 326. In a narrow panel the difference turns negative, so it is
  // held at 0.
  const Integer left = ZCLLabel1->Left() + ZCLLabel1->Width() + 12;
  lblFilterError->SetBounds(left, 4, std::max<Integer>(ZCLLabel2->Left() - 8 - left, 0), 16);
}

// An empty message hides the label and its hint, so the same call both reports an error and takes
// it back.
void TZtProfilingHandlerFrame::ShowFilterError(StringView aMessage) {
  if (!lblFilterError) return;
  lblFilterError->SetCaption(aMessage);
  lblFilterError->SetHint(aMessage);
  lblFilterError->SetShowHint(!aMessage.empty());
  lblFilterError->SetVisible(!aMessage.empty());
}

void TZtProfilingHandlerFrame::FilterMethods(StringView aText) {
  // Without a list or a text there is no index vector at all, and a row number is then directly a
  // position in the list. An empty vector is different: it means that a filter is in force and
  // kept nothing.
  if (fMethodsList && !aText.empty()) {
    // Names the engine could not decide are left out, and said beside the
    // filter, which stays in force for every other name.
    Integer undecided = 0;
    String reason;
    std::vector<Integer> positions = ZtProfilerFilterPositions(fMethodsList.get(), aText, &undecided, &reason, &fFilterTexts);
    if (undecided > 0)
      ShowFilterError(u"Vzor sa nedal vyhodnotiť pre " + IntToStr(undecided) + u" metód, tie sa nezobrazujú (" + reason +
                      u")");
    lvMethodStatistics->Items()->BeginUpdate();
    try {
      // The vector must be in place before the row count is set, because the control may ask for
      // rows at once and GetStatistics translates them through it.
      fMethodsListVisibleIndexes = std::move(positions);
      ProfilerRowCount(lvMethodStatistics, Integer(fMethodsListVisibleIndexes->size()));
    } catch (...) {
      lvMethodStatistics->Items()->EndUpdate();
      throw;
    }
    lvMethodStatistics->Items()->EndUpdate();
  } else {
    fMethodsListVisibleIndexes.reset();
    ProfilerRowCount(lvMethodStatistics, fMethodsList ? fMethodsList->GetCount() : 0);
  }
}

// Translates a row of the main list into a method. With a filter that kept positions 4, 7, 9, row
// 1 is the method at 7. A negative row, which is how the control reports no selection, gives null,
// as does a missing list.
IPtr<IZtMethodStatistics> TZtProfilingHandlerFrame::GetStatistics(Integer aIndex) {
  if (aIndex < 0 || !fMethodsList) return nullptr;
  if (fMethodsListVisibleIndexes && size_t(aIndex) < fMethodsListVisibleIndexes->size())
    aIndex = (*fMethodsListVisibleIndexes)[size_t(aIndex)];
  if (aIndex >= 0 && aIndex < fMethodsList->GetCount()) return fMethodsList->GetItem(aIndex);
  return nullptr;
}

IPtr<IZtMethodStatistics> TZtProfilingHandlerFrame::GetItemStatistics(vcl::TListItem* aItem) {
  if (!fMethodsList || !aItem) return nullptr;
  return GetStatistics(aItem->Index());
}

IPtr<IZtMethodStatistics> TZtProfilingHandlerFrame::GetSelectedStatistics() {
  return GetStatistics(lvMethodStatistics->ItemIndex());
}

IPtr<IZtMethodsList> TZtProfilingHandlerFrame::ListOf(vcl::TListView* aListView) {
  if (aListView == lvMethodStatistics) return fMethodsList;
  if (aListView == lvCallers) return fCallers;
  if (aListView == lvChildrenCalls) return fChildrenCalls;
  return nullptr;
}

// Only the main list is filtered, so only its rows go through the translation; in the callers and
// children lists a row is the position itself. Null means there is nothing to show, and callers
// must test for it.
IPtr<IZtMethodStatistics> TZtProfilingHandlerFrame::RowStatistics(vcl::TListView* aListView, Integer aIndex) {
  if (aListView == lvMethodStatistics) return GetStatistics(aIndex);
  IPtr<IZtMethodsList> list = ListOf(aListView);
  if (list && aIndex >= 0 && aIndex < list->GetCount()) return list->GetItem(aIndex);
  return nullptr;
}

void TZtProfilingHandlerFrame::FillRow(IZtMethodStatistics* aStatistics, vcl::TListItem* aItem) {
  // The item may still hold the sub-items of an earlier request, and adding to them would shift
  // the columns. A row without statistics is left blank.
  aItem->SubItems()->Clear();
  if (!aStatistics) {
    aItem->SetCaption(u"");
    return;
  }
  const std::vector<String> cells = ZtProfilerRowCells(aStatistics);
  aItem->SetCaption(ZtProfilerShownCell(cells[0]));
  for (size_t i = 1; i < cells.size(); ++i) aItem->SubItems()->Add(cells[i]);
}

void TZtProfilingHandlerFrame::lvMethodStatisticsData(rtl::TObject*, vcl::TListItem* aItem) {
  FillRow(GetItemStatistics(aItem).get(), aItem);
}

void TZtProfilingHandlerFrame::lvCallersData(rtl::TObject*, vcl::TListItem* aItem) {
  FillRow(RowStatistics(lvCallers, aItem->Index()).get(), aItem);
}

void TZtProfilingHandlerFrame::lvChildrenCallsData(rtl::TObject*, vcl::TListItem* aItem) {
  FillRow(RowStatistics(lvChildrenCalls, aItem->Index()).get(), aItem);
}

void TZtProfilingHandlerFrame::SetItemColors(vcl::TCustomListView* aListView, vcl::TListItem* aItem) {
  if (!aItem) return;
  // The cast relies on the drawing handlers being attached to TListView objects alone, as the
  // constructor does. RowStatistics then compares the pointer to learn which list is being drawn.
  IPtr<IZtMethodStatistics> statistics = RowStatistics(static_cast<vcl::TListView*>(aListView), aItem->Index());
  if (!statistics) return;
  IPtr<IZtProfilerArea> area = statistics->GetAreaHelper();
  aListView->Canvas()->Font()->SetColor(vcl::TColor(area->GetFontColor()));
  aListView->Canvas()->Brush()->SetColor(vcl::TColor(area->GetColor()));
}

// The selected row keeps the selection's colours, so that it stays visible
// among rows of one area.
void TZtProfilingHandlerFrame::lvCustomDrawItem(vcl::TCustomListView* aSender, vcl::TListItem* aItem,
                                                vcl::TCustomDrawState aState, bool&) {
  if (!aState.Contains(vcl::cdsSelected)) SetItemColors(aSender, aItem);
}

void TZtProfilingHandlerFrame::lvCustomDrawSubItem(vcl::TCustomListView* aSender, vcl::TListItem* aItem, Integer,
                                                   vcl::TCustomDrawState aState, bool&) {
  if (!aState.Contains(vcl::cdsSelected)) SetItemColors(aSender, aItem);
}

// Fires for losing a selection as well as for gaining one. It therefore ignores its arguments and
// lets UpdateDetails read what is selected now.
void TZtProfilingHandlerFrame::lvMethodStatisticsSelectItem(rtl::TObject*, vcl::TListItem*, bool) {
  if (fMethodsList) UpdateDetails();
}

// A hidden list is not kept up to date, which saves fetching callers and children nobody sees. For
// that reason the two show actions call this after making their panel visible.
void TZtProfilingHandlerFrame::UpdateDetails() {
  if (pnChildrenCalls->Visible()) UpdateChildrenCalls();
  if (pnCallers->Visible()) UpdateCallers();
  UpdateMethodDetail();
}

void TZtProfilingHandlerFrame::UpdateChildrenCalls() {
  IPtr<IZtMethodStatistics> selected = GetSelectedStatistics();
  // Stored before the row count is set, since the control's requests for rows are answered from
  // this member. Without a selection it becomes null and the list empty.
  fChildrenCalls = selected ? selected->GetChildrenCalls() : nullptr;
  ProfilerRowCount(lvChildrenCalls, fChildrenCalls ? fChildrenCalls->GetCount() : 0);
  lvChildrenCalls->Invalidate();
}

void TZtProfilingHandlerFrame::UpdateCallers() {
  IPtr<IZtMethodStatistics> selected = GetSelectedStatistics();
  fCallers = selected ? selected->GetCallers() : nullptr;
  ProfilerRowCount(lvCallers, fCallers ? fCallers->GetCount() : 0);
  lvCallers->Invalidate();
}

void TZtProfilingHandlerFrame::UpdateMethodDetail() {
  IPtr<IZtMethodStatistics> selected = GetSelectedStatistics();
  // Reached with no selection or with the detail panel hidden: the forms are hidden and the
  // pointer is cleared, so that the next selection activates its form again even if it is the same
  // one.
  if (selected && pnMethodDetail->Visible()) {
    ShowMethodDetail(selected.get());
    return;
  }
  lblMethodDetail->SetFocusControl(nullptr);
  HideAreaForms();
  fSelectedFrameForm = nullptr;
}

// Finds the form for the method's area and swaps forms only when the area changes; moving between
// methods of one area just feeds new data to the active form. A failure is shown in the panel
// itself, so selecting a row does not raise a message box.
void TZtProfilingHandlerFrame::ShowMethodDetail(IZtMethodStatistics* aStatistics) {
  ZT_ASSERT(aStatistics);
  try {
    TZtProfilerAreaForm* form = GetAreaForm(aStatistics->GetAreaHelper().get());
    lblDetailError->SetVisible(false);
    if (form != fSelectedFrameForm) {
      if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
      fSelectedFrameForm = form;
      form->ActivateFrameForm();
    }
    form->UpdateData(aStatistics);
    lblMethodDetail->SetFocusControl(form->GetFocusControl());
  } catch (const Exception& e) {
    ShowDetailError(e.Message());
  }
}

void TZtProfilingHandlerFrame::ShowDetailError(StringView aMessage) {
  // The form is given up as well as deactivated. Otherwise the next method of the same area would
  // look like no change and its form would stay inactive.
  if (fSelectedFrameForm) fSelectedFrameForm->DeactivateFrameForm();
  fSelectedFrameForm = nullptr;
  lblMethodDetail->SetFocusControl(nullptr);
  lblDetailError->SetCaption(aMessage);
  lblDetailError->SetVisible(true);
}

// Creates the form of an area on first request and returns the same one for that area code from
// then on.
TZtProfilerAreaForm* TZtProfilingHandlerFrame::GetAreaForm(IZtProfilerArea* aArea) {
  ZT_ASSERT(aArea);
  const String code = aArea->GetAreaCode();
  auto it = fAreaFrameCache.find(code);
  if (it != fAreaFrameCache.end()) return it->second;
  // An area without a form of its own (the null area) shows the base form.
  IPtr<IZtProfilerAreaFrame> frame;
  TZtProfilerAreaForm* form = Supports(aArea, frame) ? frame->CreateFrameForm(this)
                                                           : NewObject<TZtProfilerAreaForm>(this);
  form->SetDockTo(pnMethodDetail);
  // Entered last, so a form that could not be created or docked is not remembered and the next
  // request tries again.
  fAreaFrameCache.emplace(code, form);
  return form;
}

void TZtProfilingHandlerFrame::HideAreaForms() {
  for (Integer i = 0; i < pnMethodDetail->ControlCount(); ++i) {
    vcl::TControl* control = pnMethodDetail->Controls(i);
    // The header with the title stays. The error label is a child of the panel too, so it
    // disappears along with the forms.
    if (control != pnMethodDetail2) control->SetVisible(false);
  }
}

void TZtProfilingHandlerFrame::SelectMethod(IZtMethodsList* aList, vcl::TListView* aListView, Cardinal aKey,
                                            bool aFocus) {
  // The filter's positions apply to the main list only; the other lists are searched directly.
  const std::vector<Integer>* visible =
      aListView == lvMethodStatistics && fMethodsListVisibleIndexes ? &*fMethodsListVisibleIndexes : nullptr;
  const Integer row = aKey == 0 ? 0 : ZtProfilerFindRow(aList, visible, aKey);
  // FindRow answers 0 even when nothing was found, so this test is what stops an empty list from
  // having row 0 selected.
  if (row < aListView->Items()->Count()) {
    aListView->SetItemIndex(row);
    // The focused row is moved along with the selection, so that the arrow keys continue from it
    // and not from the old place.
    aListView->SetFocusedIndex(row);
    aListView->Items()->Item(row)->MakeVisible(false);
    if (aFocus && aListView->CanFocus()) aListView->SetFocus();
  }
}

void TZtProfilingHandlerFrame::SortList(IZtMethodsList* aList, vcl::TListView* aListView,
                                        vcl::TListColumn* aColumn) {
  if (!aList || !aListView || aListView->Items()->Count() == 0 || !aColumn) return;
  // The method is noted before sorting, because afterwards the same row number belongs to a
  // different one. This also corrects the selection that ApplyFilter makes, which reads the row
  // only after the order has changed.
  Integer index = aListView->ItemIndex();
  Cardinal key = 0;
  if (index >= 0) {
    IPtr<IZtMethodStatistics> statistics = RowStatistics(aListView, index);
    if (statistics)
      key = statistics->GetHash();
    else
      index = -1;
  }
  aList->SortBy(TZtSortField(aColumn->Tag()));
  // The main list's visible rows are positions and have to be worked out again for the new order.
  // The other lists keep their row count, so asking for the rows afresh by repainting is enough.
  if (aListView == lvMethodStatistics)
    ApplyFilter();
  else
    aListView->Invalidate();
  // When nothing was selected, the method now first in the list is taken.
  if (index < 0 && aList->GetCount() > 0) key = aList->GetItem(0)->GetHash();
  SelectMethod(aList, aListView, key, true);
}

void TZtProfilingHandlerFrame::lvColumnClick(rtl::TObject* aSender, vcl::TListColumn* aColumn) {
  auto* list = static_cast<vcl::TListView*>(aSender);
  SortList(ListOf(list).get(), list, aColumn);
}

void TZtProfilingHandlerFrame::lvCallersDblClick(rtl::TObject* aSender) {
  auto* list = static_cast<vcl::TListView*>(aSender);
  // A double click on the empty space below the rows, with no row selected, has no method to go
  // to.
  if (!ListOf(list) || list->ItemIndex() < 0) return;
  IPtr<IZtMethodStatistics> statistics = RowStatistics(list, list->ItemIndex());
  if (!statistics) return;
  SelectMethod(fMethodsList.get(), lvMethodStatistics, statistics->GetHash(), true);
  fFocusMethodsAfterClick = true;
}

// The list's own handling of the double click's press comes after the
// double click and takes the focus back: the chosen method would show in
// the colours of a list without focus.
void TZtProfilingHandlerFrame::lvCallersMouseDown(rtl::TObject*, vcl::TMouseButton, vcl::TShiftState, Integer,
                                                  Integer) {
  // The exchange clears the flag as it reads it, so an ordinary press later leaves the focus where
  // the user put it.
  if (std::exchange(fFocusMethodsAfterClick, false) && lvMethodStatistics->CanFocus()) lvMethodStatistics->SetFocus();
}

void TZtProfilingHandlerFrame::lvKeyUp(rtl::TObject* aSender, Word& aKey, vcl::TShiftState aShift) {
  if (aKey != Word('C')) return;
  // The press of C with Ctrl ran the menu's copy already (its shortcut):
  // the release copies only a press that was not taken so, such as C
  // pressed before Ctrl.
  if (std::exchange(fCopyKeyTaken, false)) return;
  // The shift state must be exactly Ctrl; with Shift or Alt held as well nothing is copied.
  if (aShift == vcl::TShiftState{vcl::ssCtrl}) {
    if (auto* list = dynamic_cast<vcl::TListView*>(aSender)) CopyToClipboard(list);
  }
}

// Builds the text for both the clipboard and the file: a line of captions, then a line for each
// row in the order shown, with the filter applied because RowStatistics goes through it.
String TZtProfilingHandlerFrame::ExportListView(vcl::TListView* aListView) {
  ZT_ASSERT(aListView);
  std::vector<String> captions;
  for (Integer c = 0; c < aListView->Columns()->Count(); ++c)
    captions.push_back(aListView->Columns()->Items(c)->Caption());
  String text = ZtProfilerExportHeader(captions);
  // From the rows' statistics, not the items: an item holds only the start
  // of a very long name (ZtProfilerShownCell).
  const Integer count = aListView->Items()->Count();
  for (Integer i = 0; i < count; ++i) {
    // A row without statistics still yields a line, with one empty quoted cell, so the number of
    // lines equals the number of rows.
    const IPtr<IZtMethodStatistics> statistics = RowStatistics(aListView, i);
    text += ZtProfilerExportRow(statistics ? ZtProfilerRowCells(statistics.get()) : std::vector<String>{String()});
  }
  return text;
}

void TZtProfilingHandlerFrame::CopyToClipboard(vcl::TListView* aListView) {
  TProfilerWaitCursor wait;
  const String text = ExportListView(aListView);
  vcl::Clipboard()->SetAsText(text);
}

void TZtProfilingHandlerFrame::SaveListView(vcl::TListView* aListView, StringView aFileName) {
  TProfilerWaitCursor wait;
  const String text = ExportListView(aListView);
  // The file is UTF-16 with the low byte first, announced by the mark FF FE. A, which is 0x0041,
  // becomes 41 00. Splitting the units by hand gives this order on any machine, and two bytes per
  // unit plus the mark is exactly the reserved size.
  std::vector<Byte> bytes;
  bytes.reserve(2 + text.size() * 2);
  bytes.push_back(0xFF);
  bytes.push_back(0xFE);
  for (char16_t c : text) {
    bytes.push_back(Byte(c & 0xFF));
    bytes.push_back(Byte(c >> 8));
  }
  // Whole or not at all: a failed write leaves the file it was to replace.
  TZtProfilerFileWriter file(aFileName);
  file.Write(bytes.data(), bytes.size());
  file.Publish();
}

void TZtProfilingHandlerFrame::miCopyToClipboardClick(rtl::TObject*) {
  // Gives the list the menu was last opened on, which may be an earlier one, or none at all, when
  // the shortcut is used. With no list from here and none focused, nothing is copied.
  auto* list = dynamic_cast<vcl::TListView*>(mnuListView->PopupComponent());
  // Its shortcut (Ctrl+C) reaches the item without the menu being opened:
  // then the list with the focus is meant.
  if (!list || !list->Focused())
    for (vcl::TListView* candidate : {lvMethodStatistics, lvCallers, lvChildrenCalls})
      if (candidate->Focused()) list = candidate;
  if (!list) return;
  CopyToClipboard(list);
  // Run by the shortcut while C is held down: its release is no new copy.
  fCopyKeyTaken = vcl::GetKeyState('C') < 0;
}

void TZtProfilingHandlerFrame::miSaveToFileClick(rtl::TObject*) {
  // This item has no shortcut, so it runs from the opened menu and the list it was opened on is
  // the right one.
  auto* list = dynamic_cast<vcl::TListView*>(mnuListView->PopupComponent());
  if (!list) return;
  // Emptied so that the dialog does not offer the name of the previous export, perhaps of another
  // list.
  ZCLSaveDialog1->SetFileName(u"");
  if (!ZCLSaveDialog1->Execute(GetParentForm(pnFrame))) return;
  SaveListView(list, ZCLSaveDialog1->FileName());
}

void TZtProfilingHandlerFrame::actShowCallersExecute(rtl::TObject*) {
  const bool shown = actShowCallers->Checked();
  splitterTop->SetVisible(shown);
  pnCallers->SetVisible(shown);
  // The panel is shown first so that its position is current. With the panel at 0 and 120 high the
  // splitter goes to 121, below it; hiding and showing again could otherwise leave the two the
  // wrong way round.
  if (shown) splitterTop->SetTop(pnCallers->Top() + pnCallers->Height() + 1);
  UpdateDetails();
}

void TZtProfilingHandlerFrame::actShowChildrenCallsExecute(rtl::TObject*) {
  const bool shown = actShowChildrenCalls->Checked();
  pnChildrenCalls->SetVisible(shown);
  splitterBottom->SetVisible(shown);
  // One above the panel's top edge, as this pair is aligned to the bottom and the splitter belongs
  // on the upper side.
  if (shown) splitterBottom->SetTop(pnChildrenCalls->Top() - 1);
  UpdateDetails();
}

void TZtProfilingHandlerFrame::UpdateSettings(TZtProfilingHandlerFrame* aOther) {
  // Comes before the test of aOther, so a postponed thread tree is filled even when there is no
  // other frame to copy from, and its nodes exist for the search below.
  ShowThreads();
  if (!aOther || aOther == this) return;
  if (fMethodsList && aOther->fMethodsList) {
    const Integer key = aOther->fMethodsList->GetSelectedKey();
    for (Integer i = 0; i < tvThreads->Items()->Count(); ++i) {
      vcl::TTreeNode* node = tvThreads->Items()->Item(i);
      if (reinterpret_cast<NativeInt>(node->Data()) == key) {
        tvThreads->SetSelected(node);
        // Selecting the node normally passes the key on through tvThreadsChange. This covers the
        // case where no change was reported, for instance because the node was selected already.
        if (fMethodsList->GetSelectedKey() != key) fMethodsList->SetSelectedKey(key);
        break;
      }
    }
    fMethodsList->SetSort(aOther->fMethodsList->GetSort());
    // The rows the filter kept are positions in the list's order: the new
    // order needs them again.
    ApplyFilter();
  }
  const std::pair<vcl::TListView*, vcl::TListView*> lists[] = {
      {lvCallers, aOther->lvCallers}, {lvMethodStatistics, aOther->lvMethodStatistics},
      {lvChildrenCalls, aOther->lvChildrenCalls}};
  for (const auto& [mine, theirs] : lists) {
    // The smaller count is used because a frame that has not been initialised has no columns yet;
    // the indexes then stay valid on both sides.
    const Integer count = std::min(mine->Columns()->Count(), theirs->Columns()->Count());
    for (Integer c = 0; c < count; ++c) mine->Columns()->Items(c)->SetWidth(theirs->Columns()->Items(c)->Width());
  }
}

void TZtProfilingHandlerFrame::FormActivate(rtl::TObject*) {
  // Asked first because in the VCL giving the focus to a control that is hidden or disabled raises
  // an exception.
  if (lvMethodStatistics->CanFocus()) lvMethodStatistics->SetFocus();
}

}  // namespace zt
