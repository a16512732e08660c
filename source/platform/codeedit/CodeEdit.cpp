// The code editor control.
//
// Index of this file:
// [SECTION] Lines
// [SECTION] Gutter
// [SECTION] Text primitives and undo
// [SECTION] Caret, selection, words and brackets
// [SECTION] Commands and keys
// [SECTION] Layout, rows and scrolling
// [SECTION] Painting
// [SECTION] Mouse, focus and messages
#include "platform/codeedit/CodeEdit.h"
#include "platform/codeedit/CodeEditProposal.h"

#include <algorithm>
#include <array>
#include <functional>

#include "platform/classes/ClassesMessages.h"
#include "platform/graphics/GfxDC.h"
#include "platform/graphics/GfxMeasureDevice.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/styles/StyleServices.h"
#include "platform/vcl/VclClipboard.h"
#include "platform/vcl/VclDragDrop.h"
#include "platform/vcl/VclWindows.h"

namespace vcl {

using rtl::Char;

namespace {

// How far bracket matching looks for the partner: lines either way, and
// characters read from the bracket (a partner farther off is not marked,
// so that a key beside an unclosed bracket on a line of megabytes does not
// read to the line's end).
constexpr Integer kCodeEditBracketLines = 5000;
constexpr Integer kCodeEditBracketChars = 200000;
// Along a line of at least kCodeEditLongLine characters the highlighter's
// state is kept every kCodeEditStateStep characters.
constexpr Integer kCodeEditStateStep = 512;
constexpr size_t kCodeEditLongLine = 4096;
// The first column the view may show: any column of a line (one of tens of
// millions of characters too) can be scrolled to, with room for the
// scroll range of a view's width after it.
constexpr Integer kCodeEditMaxLeftChar = std::numeric_limits<Integer>::max() / 2;

bool CodeEditIsBlank(Char c) { return c == u' ' || c == u'\t'; }

// A line of the text as it comes in: a long one with room to grow by an
// eighth, so that the first characters or the first line joined onto it
// move it in place instead of copying it into new memory (0.5 s at 50 MB).
String CodeEditNewLine(StringView text) {
  String line;
  if (text.size() >= kCodeEditLongLine) line.reserve(text.size() + text.size() / 8);
  line.assign(text);
  return line;
}

// Room for a line that an edit makes `size` characters long: a long one
// gets room to grow by an eighth when it has less, as a line read in.
void CodeEditRoomFor(String& line, size_t size) {
  if (size >= kCodeEditLongLine && line.capacity() < size + size / 16) line.reserve(size + size / 8);
}

// Splits a text at CR LF, lone CR and lone LF.
std::vector<String> CodeEditSplitLines(StringView text) {
  std::vector<String> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Char c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    out.push_back(CodeEditNewLine(text.substr(start, i - start)));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  out.push_back(CodeEditNewLine(text.substr(start)));
  return out;
}

// The column after a character that starts at `column` (0-based): a tab
// reaches the next tab stop, any other character takes one column.
inline Integer CodeEditNextColumn(Char c, Integer column, Integer tabWidth) {
  return c == u'\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
}

// The 0-based column where character `index` (0-based) of a line starts,
// tabs expanded; beyond the line's end each position takes one column.
Integer CodeEditColumnOf(StringView line, Integer index, Integer tabWidth) {
  const size_t end = std::min(size_t(std::max<Integer>(0, index)), line.size());
  const StringView head = line.substr(0, end);
  if (head.find(u'\t') == StringView::npos) return std::max<Integer>(0, index);
  Integer column = 0;
  for (const Char c : head) column = CodeEditNextColumn(c, column, tabWidth);
  return column + (index - Integer(end));
}

// The character (0-based) at a 0-based column of a line, tabs expanded:
// the one whose cells hold the column, or with `nearest` the character
// edge nearest to it (a column inside a tab goes to the closer side).
// Beyond the line's end each column is one position.
Integer CodeEditIndexAt(StringView line, Integer column, Integer tabWidth, bool nearest) {
  column = std::max<Integer>(0, column);
  if (line.find(u'\t') == StringView::npos) return column;
  Integer at = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const Integer next = CodeEditNextColumn(line[i], at, tabWidth);
    if (next > column) return Integer(i) + (nearest && column - at > next - column ? 1 : 0);
    at = next;
  }
  return Integer(line.size()) + (column - at);
}

// The columns of a line's characters, counted on from the one asked for
// before (asked for in order, each costs one step); a jump back or ahead
// asks `columnOf`.
struct TCodeEditColumnWalk {
  StringView Line;
  Integer TabWidth;
  std::function<Integer(Integer)> ColumnOf;
  Integer Index = 0, Column = 0;
  Integer At(Integer i) {
    if (i < Index || (Index == 0 && i > 0)) {
      Index = i;
      Column = ColumnOf(i);
    }
    for (; Index < i; ++Index)
      Column = Index < Integer(Line.size()) ? CodeEditNextColumn(Line[size_t(Index)], Column, TabWidth) : Column + 1;
    return Column;
  }
};

// Where the rows of a wrapped line start (offsets, the first 0), each told
// to `onRow`: a row takes up to `width` columns (tabs expanded to their
// stops, counted from the line's start) and ends after its last blank, so
// that a word moves whole to the next row; a word longer than a row is
// cut, and a row holds at least one character.
template <class F>
void CodeEditRowBreaks(StringView line, Integer width, Integer tabWidth, F&& onRow) {
  size_t start = 0;
  onRow(Integer(0));
  // The row's last break after a blank that is not its first character.
  const auto afterBlank = [&](size_t next) {
    for (size_t j = next; j > start + 1; --j)
      if (CodeEditIsBlank(line[j - 1])) return j;
    return next;
  };
  if (line.find(u'\t') == StringView::npos) {
    while (line.size() - start > size_t(width)) {
      const size_t next = afterBlank(start + size_t(width));
      onRow(Integer(next));
      start = next;
    }
    return;
  }
  Integer startColumn = 0;
  for (;;) {
    size_t k = start;
    Integer column = startColumn;
    while (k < line.size()) {
      const Integer next = CodeEditNextColumn(line[k], column, tabWidth);
      if (next - startColumn > width && k > start) break;
      column = next;
      ++k;
    }
    if (k >= line.size()) return;
    const size_t next = afterBlank(k);
    for (size_t j = start; j < next; ++j) startColumn = CodeEditNextColumn(line[j], startColumn, tabWidth);
    onRow(Integer(next));
    start = next;
  }
}

// The rows a line takes at `width` columns.
Integer CodeEditRowsOf(StringView line, Integer width, Integer tabWidth) {
  Integer rows = 0;
  CodeEditRowBreaks(line, width, tabWidth, [&](Integer) { ++rows; });
  return rows;
}

}  // namespace

// =============================================================================
// [SECTION] Lines

String TSynEditStringList::Get(Integer index) const {
  if (index < 0 || index >= GetCount()) IndexError(index, GetCount() - 1);
  return fLines[size_t(index)];
}

void TSynEditStringList::Put(Integer index, const String& s) {
  if (index < 0 || index >= GetCount()) IndexError(index, GetCount() - 1);
  fLines[size_t(index)] = s;
  // Inside an update the cached ranges and rows from the line on are
  // dropped; the update's end tells the editor of the whole change.
  if (UpdateCount() > 0) {
    fEditor->LinesReplaced(index, 1, 1);
  } else {
    fEditor->LinesChanged();
  }
}

void TSynEditStringList::Insert(Integer index, const String& s) {
  if (index < 0 || index > GetCount()) IndexError(index, GetCount());
  fLines.insert(fLines.begin() + index, CodeEditNewLine(s));
  if (UpdateCount() == 0) fEditor->LinesChanged();
}

void TSynEditStringList::Delete(Integer index) {
  if (index < 0 || index >= GetCount()) IndexError(index, GetCount() - 1);
  fLines.erase(fLines.begin() + index);
  if (UpdateCount() == 0) fEditor->LinesChanged();
}

void TSynEditStringList::Clear() {
  fLines.clear();
  fTrailingBreak = false;
  if (UpdateCount() == 0) fEditor->LinesChanged();
}

String TSynEditStringList::GetTextStr() const {
  String out;
  size_t size = 0;
  for (const String& l : fLines) size += l.size() + 2;
  out.reserve(size);
  for (size_t i = 0; i < fLines.size(); ++i) {
    if (i > 0) out += u"\r\n";
    out += fLines[i];
  }
  if (fTrailingBreak && !fLines.empty()) out += u"\r\n";
  return out;
}

void TSynEditStringList::SetTextStr(const String& value) {
  BeginUpdate();
  try {
    fLines.clear();
    if (!value.empty()) {
      fLines = CodeEditSplitLines(value);
      // A text that ends with a line break has no empty line after it; the
      // break comes back with the text.
      fTrailingBreak = fLines.size() > 1 && fLines.back().empty();
      if (fTrailingBreak) fLines.pop_back();
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TSynEditStringList::SetUpdateState(bool updating) {
  if (!updating) fEditor->LinesChanged();
}

// =============================================================================
// [SECTION] Gutter

void TSynGutter::SetVisible(bool value) {
  fVisible = value;
  fEditor->Invalidate();
}

void TSynGutter::SetShowLineNumbers(bool value) {
  fShowLineNumbers = value;
  fEditor->Invalidate();
}

void TSynGutter::SetColor(TColor value) {
  fColor = value;
  fEditor->Invalidate();
}

Integer TSynGutter::Width() const {
  if (!fVisible) return 0;
  if (!fShowLineNumbers) return 12;
  Integer digits = 1;
  for (Integer n = std::max(1, fEditor->fLines->GetCount()); n >= 10; n /= 10) ++digits;
  return std::max<Integer>(digits, 2) * fEditor->CharWidth() + 12;
}

// =============================================================================
// [SECTION] Text primitives and undo

TCustomSynEdit::TCustomSynEdit(TComponent* owner)
    : TCustomControl(owner),
      fLines(std::make_unique<TSynEditStringList>(this)),
      fGutter(std::make_unique<TSynGutter>(this)),
      fKeystrokes(std::make_unique<TSynEditKeyStrokes>(this)) {
  SetBounds(0, 0, 200, 150);
  Font()->SetName(u"Courier New");
  Font()->SetSize(10);
  SetColor(clWindow);
  fParentColor = false;
  fParentFont = false;
  SetTabStop(true);
  SetBorderStyle(bsSingle);
  fControlStyle.Include(csDoubleClicks);
  fRanges.assign(1, 0);
}

TCustomSynEdit::~TCustomSynEdit() {
  for (TSynEditPlugin* p : std::vector<TSynEditPlugin*>(fPlugins)) p->EditorGone(this);
  fPlugins.clear();
  SetHighlighter(nullptr);
}

String TCustomSynEdit::LineText(Integer line) const {
  return line >= 1 && line <= fLines->GetCount() ? fLines->fLines[size_t(line - 1)] : String();
}

void TCustomSynEdit::AddPlugin(TSynEditPlugin* plugin) {
  if (plugin && std::find(fPlugins.begin(), fPlugins.end(), plugin) == fPlugins.end()) fPlugins.push_back(plugin);
}

void TCustomSynEdit::RemovePlugin(TSynEditPlugin* plugin) { std::erase(fPlugins, plugin); }

void TCustomSynEdit::SetHighlighter(TSynCustomHighlighter* value) {
  if (fHighlighter == value) return;
  if (fHighlighter) fHighlighter->RemoveFreeNotification(this);
  fHighlighter = value;
  if (fHighlighter) fHighlighter->FreeNotification(this);
  fRangesValid = 1;
  ForgetLineStates();
  Invalidate();
}

void TCustomSynEdit::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == fHighlighter) {
    fHighlighter = nullptr;
    ForgetLineStates();
    fRangesValid = 1;
    Invalidate();
  }
}

// A change from line `fromLine` (0-based) on: ranges below it and the rows
// are recomputed when needed.
void TCustomSynEdit::TextChanged(Integer fromLine) {
  fRangesValid = std::clamp(fromLine + 1, 1, fRangesValid);
  ++fChangeStamp;
}

void TCustomSynEdit::RowsReplaced(Integer first, Integer removed, Integer inserted, Integer knownRows) {
  if (!fRowsValid) return;
  // Without word wrap the table is not read: it is built afresh when wrap
  // comes on.
  if (!fWordWrap) {
    fRowsValid = false;
    return;
  }
  const std::vector<String>& lines = fLines->fLines;
  // A table of another line count (lines inserted inside an update, told
  // only at its end) is built afresh when it is read.
  if (fRowStarts.size() + size_t(inserted) != lines.size() + 1 + size_t(removed)) {
    fRowsValid = false;
    return;
  }
  const auto at = fRowStarts.begin() + first + 1;
  if (inserted > removed)
    fRowStarts.insert(at, size_t(inserted - removed), 0);
  else if (removed > inserted)
    fRowStarts.erase(at, at + (removed - inserted));
  const Integer before = fRowStarts[size_t(first + inserted)] - fRowStarts[size_t(first)];
  Integer row = fRowStarts[size_t(first)];
  for (Integer i = first; i < first + inserted; ++i) {
    fRowStarts[size_t(i)] = row;
    row += i == first && knownRows > 0 ? knownRows : CodeEditRowsOf(lines[size_t(i)], fRowsWidth, fTabWidth);
  }
  fMeasuredLines += inserted;
  const Integer delta = row - fRowStarts[size_t(first)] - before;
  if (delta != 0)
    for (size_t i = size_t(first + inserted); i < fRowStarts.size(); ++i) fRowStarts[i] += delta;
}

// Keeps, for an edit within a long line, the range at the line's end and the
// first few points after the edit (moved by what it added), so that the end
// is found again where the highlighter meets one of them; a few are enough,
// as the tokens come back in step just after the edited one unless the
// edit opened or closed a comment or a string.
void TCustomSynEdit::KeepPointsAfterEdit(TLineStates& states, Integer line, const TLineEdit* edit) {
  constexpr size_t kKept = 8;
  const bool known = edit && edit->Within && (states.EndRange >= 0 || (fRangesValid > line + 1 && size_t(line) + 1 < fRanges.size() &&
                                                                        states.StartRange == fRanges[size_t(line)]));
  if (!known) {
    states.EndRange = -1;
    states.After.clear();
    return;
  }
  if (states.EndRange < 0) states.EndRange = fRanges[size_t(line) + 1];
  const Integer end = edit->Char + edit->Removed, delta = edit->Inserted - edit->Removed;
  std::vector<TSynTokenState> after;
  const auto take = [&](const std::vector<TSynTokenState>& points) {
    for (const TSynTokenState& t : points) {
      if (t.TokenPos < end) continue;
      // A token whose end is still to be found again is no point to meet.
      if (&points == &states.States && states.EditedFrom >= 0 && t.Run > states.EditedFrom) break;
      if (!after.empty() && after.back().TokenPos >= t.TokenPos) continue;
      after.push_back({t.TokenPos + delta, t.Run + delta, t.Range, t.Kind});
      if (after.size() == kKept) break;
    }
  };
  // The points found since the last edit come first; the older ones after
  // them still hold where those did not reach.
  take(states.States);
  const std::vector<TSynTokenState> older = std::move(states.After);
  take(older);
  std::sort(after.begin(), after.end(),
            [](const TSynTokenState& a, const TSynTokenState& b) { return a.TokenPos < b.TokenPos; });
  states.After = std::move(after);
}

Integer TCustomSynEdit::LongLineEndRange(Integer index, Integer startRange) {
  const String& line = fLines->fLines[size_t(index)];
  TLineStates& states = LineStatesUpTo(index, startRange, 0);
  std::vector<TSynTokenState>& v = states.States;
  fHighlighter->ResumeLine(line, v.back());
  std::vector<TSynTokenState>& after = states.After;
  size_t k = 0;
  while (!fHighlighter->GetEol()) {
    const TSynTokenState s = fHighlighter->SaveState();
    while (k < after.size() && after[k].TokenPos < s.TokenPos) ++k;
    if (states.EndRange >= 0 && k < after.size() && after[k].TokenPos == s.TokenPos && after[k].Run == s.Run &&
        after[k].Range == s.Range && after[k].Kind == s.Kind) {
      // The points after this one hold for the next edit as well.
      after.erase(after.begin(), after.begin() + Integer(k));
      return states.EndRange;
    }
    // The kept points grow along the way, as LineStatesUpTo makes them.
    while (Integer(v.size()) * kCodeEditStateStep < s.Run) v.push_back(s);
    fHighlighter->Next();
  }
  after.clear();
  states.EndRange = fHighlighter->GetRange();
  return states.EndRange;
}

void TCustomSynEdit::LinesReplaced(Integer first, Integer removed, Integer inserted, const TLineEdit* edit) {
  // The first line keeps what the highlighter found before the edit (its
  // start and its characters up to there stay): the points whose token
  // ended before it. A line after the replaced ones keeps its points, moved
  // with it: its text is as it was, and they are used only while it starts
  // in the range they were found from (LineStatesUpTo), so that a key above
  // a long line reads it again only when it changes how the line starts.
  for (TLineStates& states : fLineStates) {
    if (states.Line < first) continue;
    if (states.Line >= first + removed) {
      states.Line += inserted - removed;
      continue;
    }
    if (states.Line == first && edit && edit->Char >= 0) {
      std::vector<TSynTokenState>& v = states.States;
      KeepPointsAfterEdit(states, first, removed == 1 && inserted == 1 ? edit : nullptr);
      if (states.EditedFrom >= 0) {
        // An edit before the end was found again: from the earlier one on.
        states.EditedFrom = std::min(states.EditedFrom, edit->Char);
      }
      const Integer from = states.EditedFrom >= 0 ? states.EditedFrom : edit->Char;
      auto cut = std::find_if(v.begin(), v.end(), [&](const TSynTokenState& t) { return t.Run >= from; });
      // A word or blanks that began before the edit keep their start: the
      // points in them stay, their end to be found again.
      if (cut != v.end() && cut->TokenPos < from && TSynCustomHighlighter::EndFoundAgain(cut->Kind)) {
        const Integer tokenPos = cut->TokenPos;
        auto end = std::find_if(cut, v.end(), [&](const TSynTokenState& t) { return t.TokenPos != tokenPos; });
        v.erase(end, v.end());
        states.EditedFrom = from;
      } else {
        v.erase(cut, v.end());
        states.EditedFrom = -1;
      }
      continue;
    }
    states = TLineStates();
  }
  const Int64 stampBefore = fChangeStamp;
  Integer knownRows = -1;
  if (edit && edit->Within && removed == 1 && inserted == 1 && fWordWrap && fRowsValid &&
      BreaksFollowEdit(first, *edit, stampBefore))
    knownRows = Integer(fBreaks.size());
  // A line's range is the one at its start: the first line's own stays,
  // the ones after it shift with the lines; all after the first line are
  // scanned again, as its end may open or close a comment.
  const size_t at = std::min<size_t>(size_t(first) + 1, fRanges.size());
  if (inserted > removed)
    fRanges.insert(fRanges.begin() + at, size_t(inserted - removed), 0);
  else if (removed > inserted)
    fRanges.erase(fRanges.begin() + at, fRanges.begin() + std::min(fRanges.size(), at + size_t(removed - inserted)));
  TextChanged(first);
  // The tabs found for the line follow an edit within it that typed none:
  // a key on a long line is not a reading of the whole line.
  // A line break or a joined line keeps what was read before the edit.
  if (edit && edit->Char >= 0)
    for (TLineTabs& tabs : fLineTabs)
      if (tabs.Line == first && tabs.Stamp == stampBefore) {
        if (edit->Within && removed == 1 && inserted == 1 && !edit->InsertedTab)
          tabs.Follow(edit->Char, edit->Removed, edit->Inserted);
        else
          tabs.CutAt(edit->Char);
        tabs.Stamp = fChangeStamp;
      }
  // The rows found for the line follow the edit.
  if (knownRows > 0) fBreaksStamp = fChangeStamp;
  RowsReplaced(first, removed, inserted, knownRows);
}

bool TCustomSynEdit::BreaksFollowEdit(Integer index, const TLineEdit& edit, Int64 stampBefore) {
  if (fBreaksLine != index || fBreaksStamp != stampBefore || fBreaksWidth != fRowsWidth || edit.InsertedTab)
    return false;
  // The line had no tab (its tabs found at the same text) and gained none.
  const TLineTabs* tabs = nullptr;
  for (const TLineTabs& t : fLineTabs)
    if (t.Line == index && t.Stamp == stampBefore && t.TabWidth == fTabWidth) tabs = &t;
  const StringView line = fLines->fLines[size_t(index)];
  // The whole line as it was must have been read.
  if (!tabs || !tabs->Pos.empty() || tabs->Scanned < Integer(line.size()) - (edit.Inserted - edit.Removed))
    return false;
  const Integer width = fRowsWidth, p = edit.Char, delta = edit.Inserted - edit.Removed;
  std::vector<Integer>& breaks = fBreaks;
  // A row's end is found from its start and the characters up to a width
  // after it: the rows that end before the edit could see it stay.
  size_t keep = 1;
  while (keep < breaks.size() && breaks[keep - 1] + width < p) ++keep;
  const std::vector<Integer> old(breaks.begin() + Integer(keep), breaks.end());
  breaks.resize(keep);
  // Rows anew from the last kept start, until one starts past the inserted
  // text where a row started before: from there on the rows are the old
  // ones, moved by the edit.
  size_t start = size_t(breaks.back());
  const auto afterBlank = [&](size_t next) {
    for (size_t j = next; j > start + 1; --j)
      if (CodeEditIsBlank(line[j - 1])) return j;
    return next;
  };
  while (line.size() - start > size_t(width)) {
    const size_t next = afterBlank(start + size_t(width));
    breaks.push_back(Integer(next));
    start = next;
    if (Integer(next) >= p + edit.Inserted) {
      const auto same = std::lower_bound(old.begin(), old.end(), Integer(next) - delta);
      if (same != old.end() && *same == Integer(next) - delta) {
        for (auto it = same + 1; it != old.end(); ++it) breaks.push_back(*it + delta);
        break;
      }
    }
  }
  ++fMeasuredLines;
  return true;
}

// The lines were changed from outside the editor: positions in the undo
// history may no longer exist, so it goes; caret and view are kept inside
// the text.
void TCustomSynEdit::LinesChanged() {
  fRanges.assign(std::max<size_t>(1, fLines->fLines.size() + 1), 0);
  fRangesValid = 1;
  ForgetLineStates();
  fRowsValid = false;
  ++fChangeStamp;
  ClearUndo();
  fCaret = NormalizePos(fCaret, true);
  fBlockAnchor = fCaret;
  SetTopLine(fTopLine);
  UpdateScrollBars();
  Invalidate();
  DoChange();
}

void TCustomSynEdit::DoChange() {
  if (OnChange) OnChange(this);
}

void TCustomSynEdit::ClearUndo() {
  fUndo.clear();
  fRedo.clear();
}

// Inserts `text` (lines split at CR LF, CR, LF) at `pos`; a position beyond
// the end of its line is reached with blanks. Answers the end of the
// inserted text.
TBufferCoord TCustomSynEdit::InsertTextAt(TBufferCoord pos, StringView text) {
  std::vector<String>& lines = fLines->fLines;
  if (lines.empty()) {
    lines.emplace_back();
    LinesReplaced(0, 0, 1);
  }
  pos.Line = std::clamp<Integer>(pos.Line, 1, Integer(lines.size()));
  pos.Char = std::max<Integer>(1, pos.Char);
  String& line = lines[size_t(pos.Line - 1)];
  TBufferCoord start = pos;
  if (size_t(pos.Char - 1) > line.size()) {
    // The blanks up to the caret become part of the inserted text.
    const size_t gap = size_t(pos.Char - 1) - line.size();
    start.Char = Integer(line.size()) + 1;
    String padded(gap, u' ');
    padded += text;
    return InsertTextAt(start, padded);
  }
  fModified = true;
  std::vector<String> parts = CodeEditSplitLines(text);
  const size_t at = size_t(pos.Char - 1);
  TBufferCoord end;
  if (parts.size() == 1) {
    // In place: the line's tail moves once, never copied out and back.
    CodeEditRoomFor(line, line.size() + parts[0].size());
    line.insert(at, parts[0]);
    end = {pos.Char + Integer(parts[0].size()), pos.Line};
    const TLineEdit edit{pos.Char - 1, true, 0, Integer(parts[0].size()), parts[0].find(u'\t') != String::npos};
    LinesReplaced(pos.Line - 1, 1, 1, &edit);
  } else {
    end = {Integer(parts.back().size()) + 1, pos.Line + Integer(parts.size()) - 1};
    // The line is split where the text goes: the shorter of its two halves
    // is copied, the longer keeps its place in memory; a last inserted line
    // longer than the line's tail keeps its own (with the room it was made
    // with) and takes the tail, so that a long line a paste makes out of a
    // short one has room to grow too.
    if (at < line.size() - at && parts.back().size() < line.size() - at) {
      String head = line.substr(0, at);
      head += parts[0];
      line.replace(0, at, parts.back());
      parts.back() = std::move(line);
      line = std::move(head);
    } else {
      CodeEditRoomFor(parts.back(), parts.back().size() + (line.size() - at));
      parts.back().append(line, at);
      line.erase(at);
      CodeEditRoomFor(line, at + parts[0].size());
      line += parts[0];
    }
    lines.insert(lines.begin() + pos.Line, std::make_move_iterator(parts.begin() + 1),
                 std::make_move_iterator(parts.end()));
    const TLineEdit edit{pos.Char - 1};
    LinesReplaced(pos.Line - 1, 1, Integer(parts.size()), &edit);
  }
  if (!fUndoing) {
    TUndoItem item;
    item.Start = start;
    item.End = end;
    item.Text.assign(text);
    item.Inserted = true;
    RecordUndo(std::move(item));
  }
  return end;
}

// Deletes the text between two positions (clamped to the text); answers
// what was deleted, lines joined by CR LF.
String TCustomSynEdit::DeleteTextBetween(TBufferCoord from, TBufferCoord to) {
  std::vector<String>& lines = fLines->fLines;
  if (lines.empty()) return {};
  if (to < from) std::swap(from, to);
  from = NormalizePos(from, false);
  to = NormalizePos(to, false);
  if (!(from < to)) return {};
  fModified = true;
  String removed;
  String& first = lines[size_t(from.Line - 1)];
  if (from.Line == to.Line) {
    removed = first.substr(size_t(from.Char - 1), size_t(to.Char - from.Char));
    first.erase(size_t(from.Char - 1), size_t(to.Char - from.Char));
    const TLineEdit edit{from.Char - 1, true, to.Char - from.Char, 0, false};
    LinesReplaced(from.Line - 1, 1, 1, &edit);
  } else {
    removed = first.substr(size_t(from.Char - 1));
    for (Integer l = from.Line + 1; l < to.Line; ++l) {
      removed += u"\r\n";
      removed += lines[size_t(l - 1)];
    }
    const String& last = lines[size_t(to.Line - 1)];
    removed += u"\r\n";
    removed += last.substr(0, size_t(to.Char - 1));
    // The lines are joined into the longer of the two parts kept, so that
    // the shorter is the one copied.
    const size_t head = size_t(from.Char - 1), tailFrom = size_t(to.Char - 1);
    if (head < last.size() - tailFrom) {
      String& joined = lines[size_t(to.Line - 1)];
      joined.replace(0, tailFrom, first, 0, head);
      first.swap(joined);
    } else {
      first.erase(head);
      CodeEditRoomFor(first, head + (last.size() - tailFrom));
      first.append(last, tailFrom);
    }
    lines.erase(lines.begin() + from.Line, lines.begin() + to.Line);
    const TLineEdit edit{from.Char - 1};
    LinesReplaced(from.Line - 1, to.Line - from.Line + 1, 1, &edit);
  }
  if (!fUndoing) {
    TUndoItem item;
    item.Start = from;
    item.End = to;
    item.Text = removed;
    item.Inserted = false;
    RecordUndo(std::move(item));
  }
  return removed;
}

void TCustomSynEdit::RecordUndo(TUndoItem item) {
  item.Group = fGroup;
  item.CaretBefore = item.CaretAfter = fCaret;
  item.AnchorBefore = item.AnchorAfter = fBlockAnchor;
  // The caret before the first change of the step is the one to restore.
  if (!fUndo.empty() && fUndo.back().Group == fGroup) {
    item.CaretBefore = fUndo.back().CaretBefore;
    item.AnchorBefore = fUndo.back().AnchorBefore;
  }
  fUndo.push_back(std::move(item));
  fRedo.clear();
}

void TCustomSynEdit::ApplyUndo(bool redo) {
  std::vector<TUndoItem>& from = redo ? fRedo : fUndo;
  std::vector<TUndoItem>& to = redo ? fUndo : fRedo;
  if (from.empty()) return;
  const Integer group = from.back().Group;
  fUndoing = true;
  TBufferCoord caret, anchor;
  try {
    while (!from.empty() && from.back().Group == group) {
      TUndoItem item = std::move(from.back());
      from.pop_back();
      // Undo takes an insertion out and puts a deletion back; redo again.
      if (item.Inserted != redo) DeleteTextBetween(item.Start, item.End);
      else InsertTextAt(item.Start, item.Text);
      caret = redo ? item.CaretAfter : item.CaretBefore;
      anchor = redo ? item.AnchorAfter : item.AnchorBefore;
      to.push_back(std::move(item));
    }
  } catch (...) {
    fUndoing = false;
    throw;
  }
  fUndoing = false;
  fModified = true;
  fCaret = NormalizePos(caret, true);
  fBlockAnchor = NormalizePos(anchor, true);
}

// =============================================================================
// [SECTION] Caret, selection, words and brackets

// A position inside the text: the line between 1 and the last; the
// character between 1 and the end of the line + 1 (beyond it only when
// `allowPastEol`).
TBufferCoord TCustomSynEdit::NormalizePos(TBufferCoord pos, bool allowPastEol) const {
  const Integer count = fLines->GetCount();
  pos.Line = std::clamp<Integer>(pos.Line, 1, std::max<Integer>(1, count));
  const Integer len = count > 0 ? Integer(fLines->fLines[size_t(pos.Line - 1)].size()) : 0;
  pos.Char = std::max<Integer>(1, pos.Char);
  if (!allowPastEol) pos.Char = std::min(pos.Char, len + 1);
  return pos;
}

void TCustomSynEdit::SetCaretXY(TBufferCoord value) {
  DoOnPaintTransient(ttBefore);
  fCaret = NormalizePos(value, fOptions.Contains(eoScrollPastEol));
  fBlockAnchor = fCaret;
  fKeepX = BufferToDisplayPos(fCaret).Column;
  EnsureCursorPosVisible();
  Invalidate();
  StatusChanged();
  DoOnPaintTransient(ttAfter);
}

void TCustomSynEdit::SetCaretAndSelection(TBufferCoord caret, TBufferCoord blockBegin, TBufferCoord blockEnd) {
  DoOnPaintTransient(ttBefore);
  blockBegin = NormalizePos(blockBegin, false);
  blockEnd = NormalizePos(blockEnd, false);
  fCaret = NormalizePos(caret, fOptions.Contains(eoScrollPastEol));
  fBlockAnchor = fCaret == blockBegin ? blockEnd : blockBegin;
  fKeepX = BufferToDisplayPos(fCaret).Column;
  EnsureCursorPosVisible();
  Invalidate();
  StatusChanged();
  DoOnPaintTransient(ttAfter);
}

void TCustomSynEdit::MoveCaret(TBufferCoord pos, bool select) {
  fCaret = NormalizePos(pos, fOptions.Contains(eoScrollPastEol));
  if (!select) fBlockAnchor = fCaret;
}

String TCustomSynEdit::SelText() const {
  if (!SelAvail()) return {};
  const TBufferCoord b = NormalizePos(BlockBegin(), false), e = NormalizePos(BlockEnd(), false);
  const std::vector<String>& lines = fLines->fLines;
  if (b.Line == e.Line) return lines[size_t(b.Line - 1)].substr(size_t(b.Char - 1), size_t(e.Char - b.Char));
  String out = lines[size_t(b.Line - 1)].substr(size_t(b.Char - 1));
  for (Integer l = b.Line + 1; l < e.Line; ++l) out += u"\r\n" + lines[size_t(l - 1)];
  out += u"\r\n" + lines[size_t(e.Line - 1)].substr(0, size_t(e.Char - 1));
  return out;
}

void TCustomSynEdit::SetSelText(const String& value) { CommandProcessor(ecImeStr, 0, &value); }

Integer TCustomSynEdit::RowColToCharIndex(TBufferCoord pos) const {
  pos = NormalizePos(pos, false);
  Integer index = 0;
  for (Integer l = 1; l < pos.Line; ++l) index += Integer(fLines->fLines[size_t(l - 1)].size()) + 2;
  return index + pos.Char - 1;
}

TBufferCoord TCustomSynEdit::CharIndexToRowCol(Integer index) const {
  const std::vector<String>& lines = fLines->fLines;
  Integer rest = std::max<Integer>(0, index);
  for (size_t l = 0; l < lines.size(); ++l) {
    const Integer len = Integer(lines[l].size());
    if (rest <= len) return {rest + 1, Integer(l) + 1};
    rest -= len + 2;
    if (rest < 0) return {len + 1, Integer(l) + 1};
  }
  return lines.empty() ? TBufferCoord{} : TBufferCoord{Integer(lines.back().size()) + 1, Integer(lines.size())};
}

Integer TCustomSynEdit::SelStart() const { return RowColToCharIndex(BlockBegin()); }

Integer TCustomSynEdit::SelLength() const { return RowColToCharIndex(BlockEnd()) - RowColToCharIndex(BlockBegin()); }

void TCustomSynEdit::SelectAll() { CommandProcessor(ecSelectAll); }

void TCustomSynEdit::ClearSelection() {
  if (SelAvail()) CommandProcessor(ecImeStr, 0, nullptr);
}

bool TCustomSynEdit::IsIdentChar(rtl::Char c) const {
  if (fHighlighter) return fHighlighter->IsIdentChar(c);
  return c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

TBufferCoord TCustomSynEdit::WordStartEx(TBufferCoord pos) const {
  const StringView line = LineView(pos.Line);
  Integer i = std::clamp<Integer>(pos.Char - 1, 0, Integer(line.size()));
  while (i > 0 && IsIdentChar(line[size_t(i - 1)])) --i;
  return {i + 1, pos.Line};
}

TBufferCoord TCustomSynEdit::WordEndEx(TBufferCoord pos) const {
  const StringView line = LineView(pos.Line);
  Integer i = std::clamp<Integer>(pos.Char - 1, 0, Integer(line.size()));
  while (i < Integer(line.size()) && IsIdentChar(line[size_t(i)])) ++i;
  return {i + 1, pos.Line};
}

String TCustomSynEdit::GetWordAtRowCol(TBufferCoord pos) const {
  const StringView line = LineView(pos.Line);
  if (pos.Char < 1 || pos.Char - 1 > Integer(line.size())) return {};
  const TBufferCoord b = WordStartEx(pos), e = WordEndEx(pos);
  return String(line.substr(size_t(b.Char - 1), size_t(e.Char - b.Char)));
}

TBufferCoord TCustomSynEdit::NextWordPos(TBufferCoord pos) const {
  const Integer count = fLines->GetCount();
  if (count == 0) return {1, 1};
  pos = NormalizePos(pos, false);
  const String& line = fLines->fLines[size_t(pos.Line - 1)];
  Integer i = pos.Char - 1;
  if (i >= Integer(line.size())) return pos.Line < count ? TBufferCoord{1, pos.Line + 1} : pos;
  if (IsIdentChar(line[size_t(i)])) {
    while (i < Integer(line.size()) && IsIdentChar(line[size_t(i)])) ++i;
  } else if (!CodeEditIsBlank(line[size_t(i)])) {
    ++i;
  }
  while (i < Integer(line.size()) && CodeEditIsBlank(line[size_t(i)])) ++i;
  return {i + 1, pos.Line};
}

TBufferCoord TCustomSynEdit::PrevWordPos(TBufferCoord pos) const {
  if (fLines->GetCount() == 0) return {1, 1};
  pos = NormalizePos(pos, false);
  if (pos.Char == 1) return pos.Line > 1 ? TBufferCoord{Integer(LineView(pos.Line - 1).size()) + 1, pos.Line - 1} : pos;
  const String& line = fLines->fLines[size_t(pos.Line - 1)];
  Integer i = pos.Char - 1;
  while (i > 0 && CodeEditIsBlank(line[size_t(i - 1)])) --i;
  if (i > 0 && IsIdentChar(line[size_t(i - 1)])) {
    while (i > 0 && IsIdentChar(line[size_t(i - 1)])) --i;
  } else if (i > 0) {
    --i;
  }
  return {i + 1, pos.Line};
}

// The range the highlighter is in at the start of a line (0-based index):
// the lines above it are tokenised once and their ranges kept.
Integer TCustomSynEdit::RangeAtLine(Integer index) {
  if (!fHighlighter || index <= 0) return 0;
  const Integer count = fLines->GetCount();
  index = std::min(index, count);
  if (fRanges.size() < size_t(count) + 1) fRanges.resize(size_t(count) + 1, 0);
  fRanges[0] = 0;
  while (fRangesValid <= index) {
    const Integer prev = fRangesValid - 1;
    const String& line = fLines->fLines[size_t(prev)];
    if (line.size() >= kCodeEditLongLine) {
      // From the last point kept along it.
      fRanges[size_t(fRangesValid)] = LongLineEndRange(prev, fRanges[size_t(prev)]);
    } else {
      fHighlighter->SetRange(fRanges[size_t(prev)]);
      fHighlighter->SetLineView(line);
      while (!fHighlighter->GetEol()) fHighlighter->Next();
      fRanges[size_t(fRangesValid)] = fHighlighter->GetRange();
    }
    ++fRangesValid;
    ++fScannedLines;
  }
  return fRanges[size_t(index)];
}

void TCustomSynEdit::HighlighterAt(Integer index, Integer pos) {
  const String& line = fLines->fLines[size_t(index)];
  const Integer range = RangeAtLine(index);
  if (line.size() < kCodeEditLongLine || pos < kCodeEditStateStep) {
    fHighlighter->SetRange(range);
    fHighlighter->SetLineView(line);
    return;
  }
  pos = std::min<Integer>(pos, Integer(line.size()) - 1);
  const TLineStates& states = LineStatesUpTo(index, range, pos);
  fHighlighter->ResumeLine(line, states.States[size_t(pos / kCodeEditStateStep)]);
}

TCustomSynEdit::TLineStates& TCustomSynEdit::LineStatesUpTo(Integer index, Integer startRange, Integer pos) {
  TLineStates* states = nullptr;
  for (TLineStates& s : fLineStates)
    if (s.Line == index) states = &s;
  if (!states) {
    states = &*std::min_element(fLineStates.begin(), fLineStates.end(),
                                [](const TLineStates& a, const TLineStates& b) { return a.LastUse < b.LastUse; });
    *states = TLineStates();
    states->Line = index;
    states->StartRange = startRange;
  }
  if (states->StartRange != startRange) {
    states->States.clear();
    states->StartRange = startRange;
    states->EndRange = -1;
    states->After.clear();
  }
  states->LastUse = ++fLineStatesUse;
  const String& line = fLines->fLines[size_t(index)];
  pos = std::clamp<Integer>(pos, 0, Integer(line.size()) - 1);
  std::vector<TSynTokenState>& v = states->States;
  if (states->EditedFrom >= 0) {
    // The edited token's end, looked for from the edit on; the points it
    // no longer covers go.
    if (!v.empty()) {
      fHighlighter->ResumeEditedToken(line, v.back(), states->EditedFrom);
      const TSynTokenState found = fHighlighter->SaveState();
      for (size_t k = 0; k < v.size(); ++k)
        if (v[k].TokenPos == found.TokenPos) v[k] = found;
      while (v.size() > 1 && Integer(v.size() - 1) * kCodeEditStateStep >= found.Run) v.pop_back();
    }
    states->EditedFrom = -1;
  }
  const size_t want = size_t(pos / kCodeEditStateStep);
  if (v.size() > want) return *states;
  if (v.empty()) {
    fHighlighter->SetRange(startRange);
    fHighlighter->SetLineView(line);
    v.push_back(fHighlighter->SaveState());
  } else {
    fHighlighter->ResumeLine(line, v.back());
  }
  while (v.size() <= want) {
    const Integer at = Integer(v.size()) * kCodeEditStateStep;
    while (fHighlighter->GetTokenPos() + fHighlighter->GetTokenLength() <= at) fHighlighter->Next();
    v.push_back(fHighlighter->SaveState());
  }
  return *states;
}

void TCustomSynEdit::ForgetLineStates() { fLineStates.fill(TLineStates()); }

bool TCustomSynEdit::GetHighlighterAttriAtRowCol(TBufferCoord pos, String& token, TSynHighlighterAttributes*& attri) {
  token.clear();
  attri = nullptr;
  if (!fHighlighter || pos.Line < 1 || pos.Line > fLines->GetCount()) return false;
  const String& line = fLines->fLines[size_t(pos.Line - 1)];
  if (pos.Char < 1 || pos.Char > Integer(line.size())) return false;
  HighlighterAt(pos.Line - 1, pos.Char - 1);
  while (!fHighlighter->GetEol()) {
    const Integer start = fHighlighter->GetTokenPos();
    if (pos.Char - 1 >= start && pos.Char - 1 < start + fHighlighter->GetTokenLength()) {
      token = fHighlighter->GetToken();
      attri = fHighlighter->GetTokenAttribute();
      return true;
    }
    fHighlighter->Next();
  }
  return false;
}

std::vector<std::pair<Integer, Integer>> TCustomSynEdit::TextSpans(Integer line, Integer from, Integer to) {
  std::vector<std::pair<Integer, Integer>> spans;
  if (!fHighlighter || line < 1 || line > fLines->GetCount()) return spans;
  const String& text = fLines->fLines[size_t(line - 1)];
  from = std::max<Integer>(from, 0);
  to = std::min<Integer>(to, Integer(text.size()));
  if (from >= to) return spans;
  HighlighterAt(line - 1, from);
  for (; !fHighlighter->GetEol(); fHighlighter->Next()) {
    const Integer start = fHighlighter->GetTokenPos();
    if (start >= to) break;
    const Integer end = start + fHighlighter->GetTokenLength();
    const TSynTokenKind kind = fHighlighter->GetTokenKind();
    if (end > from && (kind == TSynTokenKind::String || kind == TSynTokenKind::Comment)) spans.emplace_back(start, end);
  }
  return spans;
}

TBufferCoord TCustomSynEdit::GetMatchingBracketEx(TBufferCoord pos) {
  static constexpr char16_t kBrackets[] = u"()[]{}<>";
  ++fBracketSearches;
  const TBufferCoord none{0, 0};
  const StringView line = LineView(pos.Line);
  if (pos.Char < 1 || pos.Char > Integer(line.size())) return none;
  const Char original = line[size_t(pos.Char - 1)];
  const char16_t* at = std::char_traits<char16_t>::find(kBrackets, 8, original);
  if (!at) return none;
  const Integer which = Integer(at - kBrackets);
  const Char open = kBrackets[which & ~1], close = kBrackets[which | 1];
  const bool forward = (which & 1) == 0;
  // Brackets count only where the highlighter sees symbols (not in strings
  // or comments); without a highlighter every bracket counts.
  auto symbolsOf = [&](Integer lineNo) {
    std::vector<std::pair<Integer, Char>> out;
    const String& text = fLines->fLines[size_t(lineNo - 1)];
    if (!fHighlighter) {
      for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == open || text[i] == close) out.emplace_back(Integer(i) + 1, text[i]);
      return out;
    }
    fHighlighter->SetRange(RangeAtLine(lineNo - 1));
    fHighlighter->SetLineView(text);
    while (!fHighlighter->GetEol()) {
      if (fHighlighter->GetTokenKind() == TSynTokenKind::Symbol) {
        const Char c = text[size_t(fHighlighter->GetTokenPos())];
        if (c == open || c == close) out.emplace_back(fHighlighter->GetTokenPos() + 1, c);
      }
      fHighlighter->Next();
    }
    return out;
  };
  Integer depth = 0;
  const Integer count = fLines->GetCount();
  Integer l = pos.Line;
  // Characters read from the bracket on.
  Int64 read = 0;
  if (!fHighlighter) {
    // The bracket's own line from the bracket on, every bracket counting.
    const Integer step = forward ? 1 : -1;
    for (Integer col = pos.Char; col >= 1 && col <= Integer(line.size()); col += step) {
      if (std::abs(col - pos.Char) > kCodeEditBracketChars) return none;
      const Char c = line[size_t(col - 1)];
      if (c != open && c != close) continue;
      depth += c == original ? 1 : -1;
      if (depth == 0) return {col, pos.Line};
    }
    read = forward ? Int64(line.size()) - pos.Char : pos.Char - 1;
    l += step;
  } else {
    // The bracket's own line is read from the highlighter's kept point
    // nearest the bracket, not from its start: a key beside a bracket on a
    // line of megabytes costs the distance to the partner.
    const Integer index = pos.Line - 1;
    const StringView text = line;
    // The bracket itself must be a symbol: the token that starts at it.
    HighlighterAt(index, pos.Char - 1);
    while (!fHighlighter->GetEol() && fHighlighter->GetTokenPos() + 1 < pos.Char) fHighlighter->Next();
    if (fHighlighter->GetEol() || fHighlighter->GetTokenPos() + 1 != pos.Char ||
        fHighlighter->GetTokenKind() != TSynTokenKind::Symbol)
      return none;
    const auto closes = [&](Integer col) {
      const Char c = text[size_t(col - 1)];
      if (c != open && c != close) return false;
      depth += c == original ? 1 : -1;
      return depth == 0;
    };
    if (forward) {
      for (; !fHighlighter->GetEol(); fHighlighter->Next()) {
        if (fHighlighter->GetTokenPos() + 1 - pos.Char > kCodeEditBracketChars) return none;
        if (fHighlighter->GetTokenKind() == TSynTokenKind::Symbol && closes(fHighlighter->GetTokenPos() + 1))
          return {fHighlighter->GetTokenPos() + 1, pos.Line};
      }
      read = Int64(text.size()) - pos.Char;
    } else {
      // Back from the bracket, a stretch between two kept points at a time.
      std::vector<Integer> symbols;
      for (Integer last = pos.Char; last >= 1;) {
        HighlighterAt(index, last - 1);
        const Integer first = fHighlighter->GetTokenPos() + 1;
        symbols.clear();
        for (; !fHighlighter->GetEol() && fHighlighter->GetTokenPos() + 1 <= last; fHighlighter->Next())
          if (fHighlighter->GetTokenKind() == TSynTokenKind::Symbol) symbols.push_back(fHighlighter->GetTokenPos() + 1);
        for (auto it = symbols.rbegin(); it != symbols.rend(); ++it) {
          if (pos.Char - *it > kCodeEditBracketChars) return none;
          if (closes(*it)) return {*it, pos.Line};
        }
        if (first <= 1) break;  // the line is read to its start
        if (pos.Char - first > kCodeEditBracketChars) return none;
        last = std::min(last, first) - 1;
      }
      read = pos.Char - 1;
    }
    l += forward ? 1 : -1;
  }
  for (; l >= 1 && l <= count && std::abs(l - pos.Line) <= kCodeEditBracketLines; l += forward ? 1 : -1) {
    // A line is read whole: one that would take the reading past the
    // bound is not read.
    read += Int64(fLines->fLines[size_t(l - 1)].size()) + 1;
    if (read > kCodeEditBracketChars) return none;
    std::vector<std::pair<Integer, Char>> symbols = symbolsOf(l);
    if (!forward) std::reverse(symbols.begin(), symbols.end());
    for (const auto& [col, c] : symbols) {
      depth += (c == original) ? 1 : -1;
      if (depth == 0) return {col, l};
    }
  }
  return none;
}

// =============================================================================
// [SECTION] Commands and keys

void TCustomSynEdit::SetInsertMode(bool value) {
  fInsertMode = value;
  Invalidate();
}

void TCustomSynEdit::CommandProcessor(TSynEditorCommand command, rtl::Char ch, const String* data) {
  const bool outer = fCommandDepth == 0;
  const bool typing = command == ecChar && fLastCommand == ecChar && fOptions.Contains(eoGroupUndo);
  if (outer) {
    if (!typing) ++fGroup;
    DoOnPaintTransient(ttBefore);
  }
  const size_t undoBefore = fUndo.size();
  const Integer redoBefore = Integer(fRedo.size());
  ++fCommandDepth;
  try {
    ExecuteCommand(command, ch, data);
  } catch (...) {
    --fCommandDepth;
    throw;
  }
  --fCommandDepth;
  if (!outer) return;
  fLastCommand = command;
  const bool changed =
      fUndo.size() != undoBefore || Integer(fRedo.size()) != redoBefore || command == ecUndo || command == ecRedo;
  // The caret after the step, for redo: redo ends on the step's last item
  // and takes its caret, so only that item needs it (characters typed in
  // a row make one step, which grows with each key).
  if (!fUndo.empty() && fUndo.back().Group == fGroup) {
    fUndo.back().CaretAfter = fCaret;
    fUndo.back().AnchorAfter = fBlockAnchor;
  }
  if (command < ecUp || command > ecDown) {
    if (command != ecPageUp && command != ecPageDown && command != ecSelUp && command != ecSelDown &&
        command != ecSelPageUp && command != ecSelPageDown)
      fKeepX = BufferToDisplayPos(fCaret).Column;
  }
  EnsureCursorPosVisible();
  UpdateScrollBars();
  Invalidate();
  if (changed) DoChange();
  StatusChanged();
  for (TSynEditPlugin* p : std::vector<TSynEditPlugin*>(fPlugins)) p->AfterCommand(this, command, ch);
  DoOnPaintTransient(ttAfter);
}

void TCustomSynEdit::DeleteSelection() {
  if (!SelAvail()) return;
  const TBufferCoord b = BlockBegin(), e = BlockEnd();
  DeleteTextBetween(b, e);
  fCaret = fBlockAnchor = NormalizePos(b, true);
}

void TCustomSynEdit::InsertAtCaret(StringView text) {
  DeleteSelection();
  fCaret = fBlockAnchor = InsertTextAt(fCaret, text);
}

void TCustomSynEdit::ExecuteCommand(TSynEditorCommand command, rtl::Char ch, const String* data) {
  if (command >= ecUserFirst) {
    if (OnProcessUserCommand) OnProcessUserCommand(this, command, ch, data);
    return;
  }
  const bool select = command > ecSelection && command < ecSelectAll;
  const TSynEditorCommand move = select ? TSynEditorCommand(command - ecSelection) : command;
  const Integer count = fLines->GetCount();
  // Read before any edit of the command (a view: no copy of a long line).
  const StringView line = LineView(fCaret.Line);
  const Integer len = Integer(line.size());
  // Movements.
  if (move >= ecLeft && move <= ecGotoXY) {
    TBufferCoord to = fCaret;
    switch (move) {
      case ecLeft:
        if (fCaret.Char > 1) to.Char = std::min(fCaret.Char, len + 2) - 1;
        else if (fCaret.Line > 1) to = {Integer(LineView(fCaret.Line - 1).size()) + 1, fCaret.Line - 1};
        break;
      case ecRight:
        if (fCaret.Char <= len) ++to.Char;
        else if (fCaret.Line < count) to = {1, fCaret.Line + 1};
        break;
      case ecUp:
      case ecDown:
      case ecPageUp:
      case ecPageDown: {
        const Integer step = (move == ecUp || move == ecDown) ? 1 : std::max(1, LinesInWindow() - 1);
        const bool up = move == ecUp || move == ecPageUp;
        TDisplayCoord d = BufferToDisplayPos(fCaret);
        d.Row = std::clamp<Integer>(d.Row + (up ? -step : step), 1, std::max(1, DisplayLineCount()));
        d.Column = fKeepX;
        to = DisplayToBufferPos(d);
        if (!fOptions.Contains(eoScrollPastEol)) to = NormalizePos(to, false);
        if (move == ecPageUp || move == ecPageDown) SetTopLine(fTopLine + (up ? -step : step));
        break;
      }
      case ecWordLeft: to = PrevWordPos(fCaret); break;
      case ecWordRight: to = NextWordPos(fCaret); break;
      case ecLineStart: to.Char = 1; break;
      case ecLineEnd: to.Char = len + 1; break;
      case ecEditorTop: to = {1, 1}; break;
      case ecEditorBottom: to = {Integer(LineView(count).size()) + 1, std::max(1, count)}; break;
      default: break;
    }
    MoveCaret(to, select);
    return;
  }
  switch (command) {
    case ecSelectAll:
      fBlockAnchor = {1, 1};
      fCaret = count > 0 ? TBufferCoord{Integer(LineView(count).size()) + 1, count} : TBufferCoord{};
      return;
    case ecCopy:
      if (SelAvail()) Clipboard()->SetAsText(SelText());
      return;
    case ecScrollUp: SetTopLine(fTopLine - 1); return;
    case ecScrollDown: SetTopLine(fTopLine + 1); return;
    case ecToggleMode: SetInsertMode(!fInsertMode); return;
    default: break;
  }
  if (command < ecDeleteLastChar || command > 1000 || fReadOnly) return;
  switch (command) {
    case ecChar:
      if (ch < 0x20 && ch != u'\t') return;
      if (SelAvail()) {
        DeleteSelection();
      } else if (!fInsertMode && fCaret.Char <= len) {
        DeleteTextBetween(fCaret, {fCaret.Char + 1, fCaret.Line});
      }
      InsertAtCaret(StringView(&ch, 1));
      break;
    case ecImeStr:
      InsertAtCaret(data ? StringView(*data) : StringView());
      break;
    case ecDropText: DropSelection(); break;
    case ecDeleteLastChar:
      if (SelAvail()) DeleteSelection();
      else if (fCaret.Char > len + 1) MoveCaret({fCaret.Char - 1, fCaret.Line}, false);
      else if (fCaret.Char > 1) {
        DeleteTextBetween({fCaret.Char - 1, fCaret.Line}, fCaret);
        MoveCaret({fCaret.Char - 1, fCaret.Line}, false);
      } else if (fCaret.Line > 1) {
        const TBufferCoord to{Integer(LineView(fCaret.Line - 1).size()) + 1, fCaret.Line - 1};
        DeleteTextBetween(to, fCaret);
        MoveCaret(to, false);
      }
      break;
    case ecDeleteChar:
      if (SelAvail()) DeleteSelection();
      else if (fCaret.Char <= len) DeleteTextBetween(fCaret, {fCaret.Char + 1, fCaret.Line});
      else if (fCaret.Line < count) {
        // Joining at a caret beyond the end keeps the blanks up to it.
        if (fCaret.Char > len + 1) InsertTextAt({len + 1, fCaret.Line}, String(size_t(fCaret.Char - len - 1), u' '));
        DeleteTextBetween(fCaret, {1, fCaret.Line + 1});
      }
      break;
    case ecDeleteWord:
      if (SelAvail()) {
        DeleteSelection();
      } else if (fCaret.Char > len) {
        if (fCaret.Line < count) DeleteTextBetween({len + 1, fCaret.Line}, {1, fCaret.Line + 1});
      } else {
        Integer e = fCaret.Char - 1;
        const Char c = line[size_t(e)];
        if (IsIdentChar(c)) {
          while (e < len && IsIdentChar(line[size_t(e)])) ++e;
        } else if (CodeEditIsBlank(c)) {
          while (e < len && CodeEditIsBlank(line[size_t(e)])) ++e;
        } else {
          ++e;
        }
        DeleteTextBetween(fCaret, {e + 1, fCaret.Line});
      }
      break;
    case ecDeleteLastWord:
      if (SelAvail()) {
        DeleteSelection();
      } else {
        const TBufferCoord from = PrevWordPos(fCaret);
        DeleteTextBetween(from, fCaret);
        MoveCaret(from, false);
      }
      break;
    case ecDeleteBOL:
      DeleteTextBetween({1, fCaret.Line}, fCaret);
      MoveCaret({1, fCaret.Line}, false);
      break;
    case ecDeleteEOL: DeleteTextBetween(fCaret, {len + 1, fCaret.Line}); break;
    case ecDeleteLine:
      if (count == 0) break;
      if (fCaret.Line < count) DeleteTextBetween({1, fCaret.Line}, {1, fCaret.Line + 1});
      else if (fCaret.Line > 1)
        DeleteTextBetween({Integer(LineView(fCaret.Line - 1).size()) + 1, fCaret.Line - 1}, {len + 1, fCaret.Line});
      else
        DeleteTextBetween({1, 1}, {len + 1, 1});
      MoveCaret({1, std::min(fCaret.Line, std::max(1, fLines->GetCount()))}, false);
      break;
    case ecClearAll:
      if (count > 0) DeleteTextBetween({1, 1}, {Integer(LineView(count).size()) + 1, count});
      MoveCaret({1, 1}, false);
      break;
    case ecLineBreak:
    case ecInsertLine: {
      DeleteSelection();
      String text = u"\r\n";
      if (fOptions.Contains(eoAutoIndent) && command == ecLineBreak) {
        const StringView current = LineView(fCaret.Line);
        size_t indent = 0;
        while (indent < current.size() && indent + 1 < size_t(fCaret.Char) && CodeEditIsBlank(current[indent]))
          ++indent;
        text += current.substr(0, indent);
      }
      const TBufferCoord keep = fCaret;
      // The caret's line as the deleted selection left it.
      const Integer lineEnd = Integer(LineView(fCaret.Line).size()) + 1;
      const TBufferCoord end = InsertTextAt(std::min(fCaret, TBufferCoord{lineEnd, fCaret.Line}), text);
      MoveCaret(command == ecLineBreak ? end : keep, false);
      break;
    }
    case ecTab:
      if (fOptions.Contains(eoTabsToSpaces)) {
        const Integer column = ColumnOf(fCaret.Line - 1, fCaret.Char - 1);
        InsertAtCaret(String(size_t(fTabWidth - column % fTabWidth), u' '));
      } else {
        InsertAtCaret(u"\t");
      }
      break;
    case ecUndo: ApplyUndo(false); break;
    case ecRedo: ApplyUndo(true); break;
    case ecCut:
      if (SelAvail()) {
        Clipboard()->SetAsText(SelText());
        DeleteSelection();
      }
      break;
    case ecPaste:
      if (const String text = Clipboard()->AsText(); !text.empty()) InsertAtCaret(text);
      break;
    default: break;
  }
}

namespace {
TShiftState CodeEditKeyShift(TShiftState shift) { return shift * TShiftState{ssShift, ssCtrl, ssAlt}; }
}  // namespace

void TSynEditKeyStroke::SetKey(Word key, TShiftState shift) {
  fKey = key;
  fShift = CodeEditKeyShift(shift);
  Changed(false);
}

TShortCut TSynEditKeyStroke::ShortCut() const { return vcl::ShortCut(fKey, fShift); }

void TSynEditKeyStroke::SetShortCut(TShortCut value) {
  Word key = 0;
  TShiftState shift;
  ShortCutToKey(value, key, shift);
  SetKey(key, shift);
}

void TSynEditKeyStroke::SetCommand(TSynEditorCommand value) {
  fCommand = value;
  Changed(false);
}

void TSynEditKeyStroke::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TSynEditKeyStroke*>(source)) {
    fKey = other->fKey;
    fShift = other->fShift;
    fCommand = other->fCommand;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(source);
}

TSynEditKeyStrokes::TSynEditKeyStrokes(TPersistent* owner)
    : TOwnedCollection(owner, TCollectionItemClass::Of<TSynEditKeyStroke>()) {}

void TSynEditKeyStrokes::Add(Word key, TShiftState shift, TSynEditorCommand command) {
  const Integer index = FindKeycode(key, shift);
  TSynEditKeyStroke* item = index >= 0 ? Items(index) : static_cast<TSynEditKeyStroke*>(TCollection::Add());
  if (index < 0) item->SetKey(key, shift);
  item->SetCommand(command);
}

Integer TSynEditKeyStrokes::FindKeycode(Word key, TShiftState shift) const {
  shift = CodeEditKeyShift(shift);
  for (Integer i = 0; i < Count(); ++i)
    if (Items(i)->Key() == key && Items(i)->Shift() == shift) return i;
  return -1;
}

void TCustomSynEdit::SetKeystrokes(TSynEditKeyStrokes* value) {
  if (value && value != fKeystrokes.get()) fKeystrokes->Assign(value);
}

TSynEditorCommand TCustomSynEdit::KeyToCommand(Word key, TShiftState shift) const {
  const Integer own = fKeystrokes->FindKeycode(key, shift);
  if (own >= 0) return fKeystrokes->Items(own)->Command();
  const bool s = shift.Contains(ssShift), c = shift.Contains(ssCtrl), a = shift.Contains(ssAlt);
  if (a) return ecNone;
  const TSynEditorCommand sel = s ? ecSelection : 0;
  switch (key) {
    case VK_LEFT: return TSynEditorCommand((c ? ecWordLeft : ecLeft) + sel);
    case VK_RIGHT: return TSynEditorCommand((c ? ecWordRight : ecRight) + sel);
    case VK_UP: return c ? ecScrollUp : TSynEditorCommand(ecUp + sel);
    case VK_DOWN: return c ? ecScrollDown : TSynEditorCommand(ecDown + sel);
    case VK_HOME: return TSynEditorCommand((c ? ecEditorTop : ecLineStart) + sel);
    case VK_END: return TSynEditorCommand((c ? ecEditorBottom : ecLineEnd) + sel);
    case VK_PRIOR: return TSynEditorCommand(ecPageUp + sel);
    case VK_NEXT: return TSynEditorCommand(ecPageDown + sel);
    case VK_BACK: return c ? ecDeleteLastWord : ecDeleteLastChar;
    case VK_DELETE: return s ? ecCut : c ? ecDeleteWord : ecDeleteChar;
    case VK_INSERT: return s ? ecPaste : c ? ecCopy : ecToggleMode;
    case VK_RETURN: return c ? ecInsertLine : ecLineBreak;
    case VK_TAB: return c || s ? ecNone : ecTab;
    default: break;
  }
  if (!c) return ecNone;
  switch (key) {
    case u'A': return s ? ecNone : ecSelectAll;
    case u'C': return s ? ecNone : ecCopy;
    case u'X': return s ? ecNone : ecCut;
    case u'V': return s ? ecNone : ecPaste;
    case u'Z': return s ? ecRedo : ecUndo;
    case u'Y': return s ? ecNone : ecRedo;
    default: return ecNone;
  }
}

void TCustomSynEdit::KeyDown(Word& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  for (TSynEditPlugin* p : std::vector<TSynEditPlugin*>(fPlugins)) {
    p->EditorKeyDown(this, key, shift);
    if (key == 0) return;
  }
  const TSynEditorCommand command = KeyToCommand(key, shift);
  if (command == ecNone) return;
  key = 0;
  CommandProcessor(command);
}

void TCustomSynEdit::KeyPress(rtl::Char& key) {
  TCustomControl::KeyPress(key);
  if (key == 0) return;
  for (TSynEditPlugin* p : std::vector<TSynEditPlugin*>(fPlugins)) {
    p->EditorKeyPress(this, key);
    if (key == 0) return;
  }
  // Control characters came as keys (Enter, Tab, Backspace, Ctrl+letters);
  // Escape goes on as a character command (a descendant may act on it).
  if (key == 0x1B) {
    key = 0;
    CommandProcessor(ecChar, u'\x1B');
    return;
  }
  if (key < 0x20 || key == 0x7F) return;
  const rtl::Char ch = key;
  key = 0;
  CommandProcessor(ecChar, ch);
}

void TCustomSynEdit::StatusChanged() {
  if (OnStatusChange) OnStatusChange(this);
}

// =============================================================================
// [SECTION] Layout, rows and scrolling

namespace {

struct TCodeEditMetrics {
  Integer CharWidth, LineHeight;
};

TCodeEditMetrics CodeEditMeasure(TFont* font) {
  TMeasureDevice device;
  TDeviceContext context(&device);
  TCanvas canvas;
  canvas.SetHandle(&context);
  canvas.SetFont(font);
  const TSize w = canvas.TextExtent(u"WWWWWWWWWW");
  const Integer h = canvas.TextHeight(u"Wy");
  canvas.SetHandle(nullptr);
  return {std::max<Integer>(1, (w.cx + 5) / 10), std::max<Integer>(1, h) + 1};
}

}  // namespace

Integer TCustomSynEdit::CharWidth() {
  if (fCharWidth == 0) {
    const TCodeEditMetrics m = CodeEditMeasure(Font());
    fCharWidth = m.CharWidth;
    fLineHeight = m.LineHeight;
  }
  return fCharWidth;
}

Integer TCustomSynEdit::LineHeight() {
  if (fLineHeight == 0) CharWidth();
  return fLineHeight;
}

Integer TCustomSynEdit::LinesInWindow() { return std::max<Integer>(1, ClientHeight() / LineHeight()); }

Integer TCustomSynEdit::CharsInWindow() {
  return std::max<Integer>(1, (ClientWidth() - fGutter->Width() - 2) / CharWidth());
}

Integer TCustomSynEdit::WrapColumns() { return CharsInWindow(); }

void TCustomSynEdit::SetTabWidth(Integer value) {
  value = std::clamp<Integer>(value, 1, 64);
  if (value == fTabWidth) return;
  fTabWidth = value;
  fRowsValid = false;
  fBreaksLine = -1;
  SetTopLine(fTopLine);
  UpdateScrollBars();
  Invalidate();
}

void TCustomSynEdit::SetWordWrap(bool value) {
  if (fWordWrap == value) return;
  fWordWrap = value;
  fRowsValid = false;
  fLeftChar = 1;
  SetTopLine(fTopLine);
  UpdateScrollBars();
  Invalidate();
}

void TCustomSynEdit::SetScrollBars(TScrollStyle value) {
  if (fScrollBars == value) return;
  fScrollBars = value;
  UpdateScrollBars();
}

void TCustomSynEdit::BuildRows() {
  const Integer width = WrapColumns();
  if (fRowsValid && fRowsWidth == width) return;
  const std::vector<String>& lines = fLines->fLines;
  fRowStarts.resize(lines.size() + 1);
  Integer row = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    fRowStarts[i] = row;
    row += CodeEditRowsOf(lines[i], width, fTabWidth);
  }
  fRowStarts[lines.size()] = row;
  fMeasuredLines += Int64(lines.size());
  fRowsValid = true;
  fRowsWidth = width;
}

// The first row (0-based) of a 0-based line.
Integer TCustomSynEdit::RowOfLine(Integer index) {
  if (!fWordWrap) return index;
  BuildRows();
  return fRowStarts[size_t(std::clamp<Integer>(index, 0, Integer(fRowStarts.size()) - 1))];
}

Integer TCustomSynEdit::DisplayLineCount() {
  const Integer count = fLines->GetCount();
  if (!fWordWrap) return count;
  BuildRows();
  return fRowStarts.back();
}

const std::vector<Integer>& TCustomSynEdit::RowBreaksOf(Integer index) {
  BuildRows();
  if (fBreaksLine != index || fBreaksStamp != fChangeStamp || fBreaksWidth != fRowsWidth) {
    fBreaks.clear();
    const String& line = fLines->fLines[size_t(index)];
    CodeEditRowBreaks(line, fRowsWidth, fTabWidth, [&](Integer start) { fBreaks.push_back(start); });
    // The line was read whole: so are its tabs, which an edit's rows
    // follow from.
    if (TLineTabs* tabs = TabsOf(index)) tabs->ScanTo(line, Integer(line.size()));
    fBreaksLine = index;
    fBreaksStamp = fChangeStamp;
    fBreaksWidth = fRowsWidth;
  }
  return fBreaks;
}

// The tabs of a long line: where each is and the columns it takes, so that
// a column and a character's place convert at any point of the line in the
// time of a binary search instead of a walk from the line's start. The line
// is read only as far as it was asked about: a key at the start of a line
// of megabytes reads none of its tail.
void TCustomSynEdit::TLineTabs::Reset(Integer tabWidth) {
  Pos.clear();
  ColStart.clear();
  ColEnd.clear();
  Scanned = 0;
  TabWidth = tabWidth;
}

void TCustomSynEdit::TLineTabs::ScanTo(StringView line, Integer index) {
  constexpr Integer kChunk = 4096;
  const Integer to = Integer(std::min<size_t>(line.size(), size_t(std::max(index, Scanned + kChunk))));
  if (to <= Scanned) return;
  Integer column = Pos.empty() ? 0 : ColEnd.back();
  size_t from = Pos.empty() ? 0 : size_t(Pos.back()) + 1;
  const StringView part = line.substr(0, size_t(to));
  for (size_t at = part.find(u'\t', size_t(Scanned)); at != StringView::npos; at = part.find(u'\t', at + 1)) {
    column += Integer(at - from);
    Pos.push_back(Integer(at));
    ColStart.push_back(column);
    column = (column / TabWidth + 1) * TabWidth;
    ColEnd.push_back(column);
    from = at + 1;
  }
  Scanned = to;
}

void TCustomSynEdit::TLineTabs::Follow(Integer at, Integer removed, Integer inserted) {
  if (at >= Scanned) return;  // nothing read changed
  if (at + removed > Scanned) {
    // Characters not yet read went: the inserted ones are known.
    CutAt(at);
    Scanned = at + inserted;
    return;
  }
  const size_t k = size_t(std::lower_bound(Pos.begin(), Pos.end(), at) - Pos.begin());
  const size_t gone = size_t(std::lower_bound(Pos.begin() + Integer(k), Pos.end(), at + removed) - Pos.begin());
  Pos.erase(Pos.begin() + Integer(k), Pos.begin() + Integer(gone));
  ColStart.resize(Pos.size());
  ColEnd.resize(Pos.size());
  Integer column = k == 0 ? 0 : ColEnd[k - 1];
  Integer from = k == 0 ? 0 : Pos[k - 1] + 1;
  for (size_t j = k; j < Pos.size(); ++j) {
    Pos[j] += inserted - removed;
    column += Pos[j] - from;
    ColStart[j] = column;
    column = (column / TabWidth + 1) * TabWidth;
    ColEnd[j] = column;
    from = Pos[j] + 1;
  }
  Scanned += inserted - removed;
}

void TCustomSynEdit::TLineTabs::CutAt(Integer at) {
  const size_t k = size_t(std::lower_bound(Pos.begin(), Pos.end(), at) - Pos.begin());
  Pos.resize(k);
  ColStart.resize(k);
  ColEnd.resize(k);
  Scanned = std::min(Scanned, at);
}

Integer TCustomSynEdit::TLineTabs::ColumnOf(StringView line, Integer index) {
  index = std::max<Integer>(0, index);
  ScanTo(line, index);
  const size_t k = size_t(std::lower_bound(Pos.begin(), Pos.end(), index) - Pos.begin());
  return k == 0 ? index : ColEnd[k - 1] + (index - Pos[k - 1] - 1);
}

Integer TCustomSynEdit::TLineTabs::IndexAt(StringView line, Integer column, bool nearest) {
  column = std::max<Integer>(0, column);
  // Read on until the column lies in what was read: each character takes
  // at least one column.
  for (;;) {
    const Integer known = Pos.empty() ? Scanned : ColEnd.back() + (Scanned - Pos.back() - 1);
    if (known > column || size_t(Scanned) >= line.size()) break;
    ScanTo(line, Scanned + (column - known) + 1);
  }
  const size_t j = size_t(std::upper_bound(ColStart.begin(), ColStart.end(), column) - ColStart.begin());
  if (j == 0) return column;
  const size_t t = j - 1;
  if (column < ColEnd[t]) return Pos[t] + (nearest && column - ColStart[t] > ColEnd[t] - column ? 1 : 0);
  return Pos[t] + 1 + (column - ColEnd[t]);
}

TCustomSynEdit::TLineTabs* TCustomSynEdit::TabsOf(Integer index) {
  const String& line = fLines->fLines[size_t(index)];
  if (line.size() < kCodeEditLongLine) return nullptr;
  TLineTabs* tabs = nullptr;
  for (TLineTabs& t : fLineTabs)
    if (t.Line == index && t.Stamp == fChangeStamp && t.TabWidth == fTabWidth) tabs = &t;
  if (!tabs) {
    tabs = &*std::min_element(fLineTabs.begin(), fLineTabs.end(),
                              [](const TLineTabs& a, const TLineTabs& b) { return a.LastUse < b.LastUse; });
    tabs->Reset(fTabWidth);
    tabs->Line = index;
    tabs->Stamp = fChangeStamp;
  }
  tabs->LastUse = ++fLineStatesUse;
  return tabs;
}

Integer TCustomSynEdit::ColumnOf(Integer index, Integer charIndex) {
  if (index < 0 || index >= fLines->GetCount()) return std::max<Integer>(0, charIndex);
  if (TLineTabs* tabs = TabsOf(index)) return tabs->ColumnOf(fLines->fLines[size_t(index)], charIndex);
  return CodeEditColumnOf(fLines->fLines[size_t(index)], charIndex, fTabWidth);
}

Integer TCustomSynEdit::IndexAt(Integer index, Integer column, bool nearest) {
  if (index < 0 || index >= fLines->GetCount()) return std::max<Integer>(0, column);
  if (TLineTabs* tabs = TabsOf(index)) return tabs->IndexAt(fLines->fLines[size_t(index)], column, nearest);
  return CodeEditIndexAt(fLines->fLines[size_t(index)], column, fTabWidth, nearest);
}

StringView TCustomSynEdit::LineView(Integer line) const {
  return line >= 1 && line <= fLines->GetCount() ? StringView(fLines->fLines[size_t(line - 1)]) : StringView();
}

TDisplayCoord TCustomSynEdit::BufferToDisplayPos(TBufferCoord pos) {
  if (!fWordWrap) return {ColumnOf(pos.Line - 1, pos.Char - 1) + 1, pos.Line};
  const Integer count = fLines->GetCount();
  if (count == 0) return {pos.Char, 1};
  const Integer index = std::clamp<Integer>(pos.Line, 1, count) - 1;
  const Integer first = RowOfLine(index);
  const std::vector<Integer>& breaks = RowBreaksOf(index);
  const Integer sub =
      std::max<Integer>(0, Integer(std::upper_bound(breaks.begin(), breaks.end(), pos.Char - 1) - breaks.begin()) - 1);
  return {ColumnOf(index, pos.Char - 1) - ColumnOf(index, breaks[size_t(sub)]) + 1, first + sub + 1};
}

TBufferCoord TCustomSynEdit::DisplayToBufferPos(TDisplayCoord pos) {
  if (!fWordWrap) {
    const Integer row = std::max<Integer>(1, pos.Row);
    return {IndexAt(row - 1, pos.Column - 1, true) + 1, row};
  }
  const Integer count = fLines->GetCount();
  if (count == 0) return {std::max<Integer>(1, pos.Column), 1};
  BuildRows();
  const Integer row = std::clamp<Integer>(pos.Row - 1, 0, fRowStarts.back() - 1);
  const auto it = std::upper_bound(fRowStarts.begin(), fRowStarts.begin() + count, row);
  const Integer index = Integer(it - fRowStarts.begin()) - 1;
  const std::vector<Integer>& breaks = RowBreaksOf(index);
  const size_t sub = std::min(size_t(row - fRowStarts[size_t(index)]), breaks.size() - 1);
  const Integer rowColumn = ColumnOf(index, breaks[sub]);
  Integer at = std::max(breaks[sub], IndexAt(index, rowColumn + std::max<Integer>(1, pos.Column) - 1, true));
  // Inside a wrapped row the caret stays before the row's end.
  if (sub + 1 < breaks.size()) at = std::min(at, breaks[sub + 1] - 1);
  return {at + 1, index + 1};
}

TPoint TCustomSynEdit::RowColumnToPixels(TDisplayCoord pos) {
  // A place far out of the view (a column millions of characters away)
  // stays far out, never wrapping round into it.
  const auto pixels = [](Int64 v) { return Integer(std::clamp<Int64>(v, -0x3FFFFFFF, 0x3FFFFFFF)); };
  return TPoint(pixels(fGutter->Width() + 2 + (Int64(pos.Column) - fLeftChar) * CharWidth()),
                pixels((Int64(pos.Row) - fTopLine) * LineHeight()));
}

TDisplayCoord TCustomSynEdit::PixelsToRowColumn(Integer x, Integer y) {
  const Integer cw = CharWidth();
  const Integer column = fLeftChar + std::max<Integer>(0, (x - fGutter->Width() - 2 + cw / 2) / cw);
  const Integer row = fTopLine + std::max<Integer>(0, y) / LineHeight();
  return {column, row};
}

void TCustomSynEdit::SetTopLine(Integer value) {
  const Integer maxTop = std::max<Integer>(1, DisplayLineCount() - LinesInWindow() + 1);
  value = std::clamp<Integer>(value, 1, maxTop);
  if (value == fTopLine) return;
  fTopLine = value;
  UpdateScrollBars();
  Invalidate();
}

void TCustomSynEdit::SetLeftChar(Integer value) {
  value = fWordWrap ? 1 : std::clamp<Integer>(value, 1, kCodeEditMaxLeftChar);
  if (value == fLeftChar) return;
  fLeftChar = value;
  UpdateScrollBars();
  Invalidate();
}

void TCustomSynEdit::EnsureCursorPosVisible() {
  const TDisplayCoord d = BufferToDisplayPos(fCaret);
  const Integer rows = LinesInWindow();
  if (d.Row < fTopLine) SetTopLine(d.Row);
  else if (d.Row >= fTopLine + rows) SetTopLine(d.Row - rows + 1);
  if (fWordWrap) return;
  const Integer cols = CharsInWindow();
  if (d.Column < fLeftChar) SetLeftChar(d.Column);
  else if (d.Column >= fLeftChar + cols) SetLeftChar(d.Column - cols + 1);
}

void TCustomSynEdit::UpdateScrollBars() {
  if (!HandleAllocated() || fUpdatingBars) return;
  fUpdatingBars = true;
  try {
    TScrollInfo vert;
    vert.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const bool vertical = fScrollBars == TScrollStyle::ssVertical || fScrollBars == TScrollStyle::ssBoth;
    const bool horizontal = fScrollBars == TScrollStyle::ssHorizontal || fScrollBars == TScrollStyle::ssBoth;
    vert.nMax = vertical ? std::max<Integer>(0, DisplayLineCount() - 1) : 0;
    vert.nPage = vertical ? UINT(LinesInWindow()) : 1;
    vert.nPos = fTopLine - 1;
    SetScrollInfo(Handle(), SB_VERT, vert, true);
    TScrollInfo horz;
    horz.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Without word wrap the lines may be of any length: the range follows
    // the view so that one can always scroll a page further.
    const bool across = horizontal && !fWordWrap;
    horz.nMax = across ? std::max<Integer>(fLeftChar + 2 * CharsInWindow(), 256) - 1 : 0;
    horz.nPage = across ? UINT(CharsInWindow()) : 1;
    horz.nPos = fLeftChar - 1;
    SetScrollInfo(Handle(), SB_HORZ, horz, true);
  } catch (...) {
    fUpdatingBars = false;
    throw;
  }
  fUpdatingBars = false;
}

void TCustomSynEdit::WMVScroll(TMessage& m) {
  const Integer page = std::max(1, LinesInWindow() - 1);
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetTopLine(fTopLine - 1); break;
    case SB_LINEDOWN: SetTopLine(fTopLine + 1); break;
    case SB_PAGEUP: SetTopLine(fTopLine - page); break;
    case SB_PAGEDOWN: SetTopLine(fTopLine + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, info);
      SetTopLine(info.nTrackPos + 1);
      break;
    }
    case SB_TOP: SetTopLine(1); break;
    case SB_BOTTOM: SetTopLine(DisplayLineCount()); break;
    default: break;
  }
  m.Result = 0;
}

void TCustomSynEdit::WMHScroll(TMessage& m) {
  const Integer page = std::max(1, CharsInWindow() - 1);
  switch (LoWord(m.WParam)) {
    case SB_LINEUP: SetLeftChar(fLeftChar - 1); break;
    case SB_LINEDOWN: SetLeftChar(fLeftChar + 1); break;
    case SB_PAGEUP: SetLeftChar(fLeftChar - page); break;
    case SB_PAGEDOWN: SetLeftChar(fLeftChar + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      TScrollInfo info;
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_HORZ, info);
      SetLeftChar(info.nTrackPos + 1);
      break;
    }
    case SB_TOP: SetLeftChar(1); break;
    default: break;
  }
  m.Result = 0;
}

void TCustomSynEdit::WMSize(TMessage& m) {
  TWinControl::WMSize(m);
  fRowsValid = false;
  SetTopLine(fTopLine);
  UpdateScrollBars();
  Invalidate();
}

void TCustomSynEdit::CMMouseWheel(TMessage& m) {
  const Integer delta = SmallInt((m.WParam >> 16) & 0xFFFF);
  SetTopLine(fTopLine - 3 * delta / WHEEL_DELTA);
  m.Result = 1;
}

void TCustomSynEdit::CMFontChanged(TMessage& m) {
  TWinControl::CMFontChanged(m);
  fCharWidth = fLineHeight = 0;
  fRowsValid = false;
  UpdateScrollBars();
  Invalidate();
}

// =============================================================================
// [SECTION] Painting

void TCustomSynEdit::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  const bool styled = TStyleManager::IsCustomStyleActive();
  const TColor back = styled ? StyleServices()->GetStyleColor(scEdit) : Color();
  const Integer gutter = fGutter->Width();
  const Integer lh = LineHeight();
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(back);
  c->FillRect(TRect(gutter, client.Top, client.Right, client.Bottom));
  const TRect clip = c->ClipRect();
  const Integer rows = DisplayLineCount();
  const Integer first = fTopLine + std::max<Integer>(0, clip.Top / lh);
  const Integer last = std::min(rows, fTopLine + (clip.Bottom + lh - 1) / lh);
  for (Integer row = first; row <= last; ++row) {
    const Integer top = (row - fTopLine) * lh;
    PaintRow(c, row, TRect(gutter, top, client.Right, top + lh));
    ++fPaintedRows;
  }
  // The gutter, with the numbers of the lines whose first row shows.
  if (gutter > 0) {
    const TColor gutterColor = styled ? StyleServices()->GetStyleColor(scPanel) : fGutter->Color();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(gutterColor);
    c->FillRect(TRect(0, client.Top, gutter, client.Bottom));
    if (fGutter->ShowLineNumbers()) {
      c->Font()->SetStyle({});
      c->Font()->SetColor(styled ? StyleServices()->GetStyleFontColor(sfPanelTextNormal) : clGray);
      c->Brush()->SetStyle(bsClear);
      for (Integer row = first; row <= last; ++row) {
        // A wrapped line's later rows start past its first character.
        const TBufferCoord b = DisplayToBufferPos({1, row});
        if (b.Char != 1) continue;
        const String number = rtl::IntToStr(b.Line);
        c->TextOut(gutter - 6 - c->TextWidth(number), (row - fTopLine) * lh, number);
      }
    }
  }
  // The caret: a bar in insert mode, a block in overwrite mode.
  if (Focused()) {
    const TPoint p = RowColumnToPixels(BufferToDisplayPos(fCaret));
    if (p.X >= gutter) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(styled ? StyleServices()->GetStyleFontColor(sfEditBoxTextNormal) : Font()->Color());
      c->FillRect(TRect(p.X, p.Y, p.X + (fInsertMode ? 2 : CharWidth()), p.Y + lh));
    }
  }
  // Where dragged text would be dropped.
  if (fDropMarkShown) {
    const TPoint p = RowColumnToPixels(BufferToDisplayPos(fDropPos));
    if (p.X >= gutter) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(styled ? StyleServices()->GetStyleFontColor(sfEditBoxTextNormal) : Font()->Color());
      c->FillRect(TRect(p.X, p.Y, p.X + 2, p.Y + lh));
    }
  }
  DoOnPaintTransient(ttAfter);
}

// One row: the part of its line the row shows, token by token in the
// highlighter's colours, the selection over it.
void TCustomSynEdit::PaintRow(TCanvas* c, Integer row, const TRect& rect) {
  const TBufferCoord start = DisplayToBufferPos({1, row});
  const Integer index = start.Line - 1;
  if (index < 0 || index >= fLines->GetCount()) return;
  const String& line = fLines->fLines[size_t(index)];
  const Integer cw = CharWidth();
  const bool styled = TStyleManager::IsCustomStyleActive();
  const TColor text = styled ? StyleServices()->GetStyleFontColor(sfEditBoxTextNormal) : Font()->Color();
  const TColor back = styled ? StyleServices()->GetStyleColor(scEdit) : Color();
  // The characters [from, to) of the line show in this row; tabs are
  // expanded to their stops, so a character's cell is its column's.
  Integer from, to, firstColumn;
  if (fWordWrap) {
    from = start.Char - 1;
    const std::vector<Integer>& breaks = RowBreaksOf(index);
    const auto next = std::upper_bound(breaks.begin(), breaks.end(), from);
    to = next == breaks.end() ? Integer(line.size()) : *next;
    firstColumn = ColumnOf(index, from);
  } else {
    firstColumn = fLeftChar - 1;
    from = std::min<Integer>(Integer(line.size()), IndexAt(index, firstColumn, false));
    to = std::min<Integer>(Integer(line.size()), IndexAt(index, firstColumn + CharsInWindow() + 1, false) + 1);
  }
  // The left edge of a character of the line: its column is counted on
  // from the last one asked for (the row is drawn left to right).
  TCodeEditColumnWalk walk{line, fTabWidth, [&](Integer i) { return ColumnOf(index, i); }};
  const auto xOf = [&](Integer i) { return rect.Left + 2 + (walk.At(i) - firstColumn) * cw; };
  // The selected characters of this line: [selFrom, selTo).
  Integer selFrom = 0, selTo = 0;
  if (SelAvail()) {
    const TBufferCoord b = BlockBegin(), e = BlockEnd();
    if (start.Line >= b.Line && start.Line <= e.Line) {
      selFrom = start.Line == b.Line ? b.Char - 1 : 0;
      selTo = start.Line == e.Line ? e.Char - 1 : Integer(line.size()) + 1;
    }
  }
  auto drawRun = [&](Integer a, Integer b, TSynHighlighterAttributes* attri) {
    // Split at the selection's edges.
    while (a < b) {
      const bool selected = a >= selFrom && a < selTo;
      Integer e = b;
      if (selected) e = std::min(e, selTo);
      else if (a < selFrom) e = std::min(e, selFrom);
      const Integer x = xOf(a);
      TColor fg = attri && attri->Foreground() != clNone ? attri->Foreground() : text;
      TColor bg = attri && attri->Background() != clNone ? attri->Background() : back;
      if (selected) {
        fg = styled ? StyleServices()->GetSystemColor(clHighlightText) : clHighlightText;
        bg = styled ? StyleServices()->GetSystemColor(clHighlight) : clHighlight;
      }
      if (bg != back || selected) {
        TCodeEditColumnWalk ahead = walk;
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(bg);
        c->FillRect(TRect(x, rect.Top, rect.Left + 2 + (ahead.At(e) - firstColumn) * cw, rect.Bottom));
      }
      c->Brush()->SetStyle(bsClear);
      c->Font()->SetColor(fg);
      c->Font()->SetStyle(attri ? attri->Style() : TFontStyles{});
      // Each character in its own cell, so that a bold face keeps the grid.
      for (Integer i = a; i < e; ++i) {
        const Char ch = line[size_t(i)];
        if (!CodeEditIsBlank(ch)) c->TextOut(xOf(i), rect.Top, StringView(&ch, 1));
      }
      a = e;
    }
  };
  if (!fHighlighter) {
    drawRun(from, to, nullptr);
  } else {
    HighlighterAt(index, from);
    while (!fHighlighter->GetEol()) {
      const Integer a = fHighlighter->GetTokenPos(), b = a + fHighlighter->GetTokenLength();
      if (b > from && a < to) drawRun(std::max(a, from), std::min(b, to), fHighlighter->GetTokenAttribute());
      if (b >= to) break;
      fHighlighter->Next();
    }
  }
  // A selection that goes on to the next line shows past the line's end.
  if (selTo > Integer(line.size()) && (!fWordWrap || to == Integer(line.size()))) {
    const Integer x = xOf(std::max<Integer>(Integer(line.size()), selFrom));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(styled ? StyleServices()->GetSystemColor(clHighlight) : clHighlight);
    c->FillRect(TRect(std::max(x, rect.Left), rect.Top, std::max(x, rect.Left) + cw, rect.Bottom));
  }
}

// =============================================================================
// [SECTION] Mouse, focus and messages

void TCustomSynEdit::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus() && !Focused()) SetFocus();
  if (button != mbLeft) return;
  // A press on the selected text may start dragging it: it waits for the
  // mouse to move; released before, it is an ordinary click.
  fDragPending = false;
  if (SelAvail() && !shift.Contains(ssShift) && !shift.Contains(ssDouble)) {
    const TBufferCoord cell = DisplayToBufferPos(PixelsToRowColumn(x - CharWidth() / 2, y));
    if (!(cell < BlockBegin()) && cell < BlockEnd()) {
      fDragPending = true;
      fDragPress = TPoint(x, y);
      return;
    }
  }
  PlaceCaretAt(x, y, shift.Contains(ssShift));
}

void TCustomSynEdit::PlaceCaretAt(Integer x, Integer y, bool select) {
  DoOnPaintTransient(ttBefore);
  fCaret = NormalizePos(DisplayToBufferPos(PixelsToRowColumn(x, y)), fOptions.Contains(eoScrollPastEol));
  if (!select) fBlockAnchor = fCaret;
  fKeepX = BufferToDisplayPos(fCaret).Column;
  fMouseSelecting = true;
  fLastCommand = ecNone;
  Invalidate();
  StatusChanged();
  DoOnPaintTransient(ttAfter);
}

void TCustomSynEdit::MouseMove(TShiftState shift, Integer x, Integer y) {
  TCustomControl::MouseMove(shift, x, y);
  if (fDragPending) {
    if (!shift.Contains(ssLeft)) {
      fDragPending = false;
    } else if (std::abs(x - fDragPress.X) >= DragThreshold() || std::abs(y - fDragPress.Y) >= DragThreshold()) {
      fDragPending = false;
      BeginDrag(true);
    }
    return;
  }
  if (!fMouseSelecting || !shift.Contains(ssLeft)) return;
  const TBufferCoord pos = NormalizePos(DisplayToBufferPos(PixelsToRowColumn(x, y)), false);
  if (pos == fCaret) return;
  DoOnPaintTransient(ttBefore);
  fCaret = pos;
  EnsureCursorPosVisible();
  Invalidate();
  StatusChanged();
  DoOnPaintTransient(ttAfter);
}

void TCustomSynEdit::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  fMouseSelecting = false;
  if (fDragPending && button == mbLeft) {
    // Pressed on the selection and released without dragging: the caret
    // goes where the press was.
    fDragPending = false;
    PlaceCaretAt(fDragPress.X, fDragPress.Y, false);
    fMouseSelecting = false;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// --- dragging the selection ----------------------------------------------------------

TBufferCoord TCustomSynEdit::DropPosAt(Integer x, Integer y) {
  return NormalizePos(DisplayToBufferPos(PixelsToRowColumn(x, y)), fOptions.Contains(eoScrollPastEol));
}

void TCustomSynEdit::ShowDropMark(bool show, TBufferCoord pos) {
  if (show == fDropMarkShown && (!show || pos == fDropPos)) return;
  fDropMarkShown = show;
  fDropPos = pos;
  Invalidate();
}

void TCustomSynEdit::DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) {
  TCustomControl::DragOver(source, x, y, state, accept);
  if (source != this) return;
  // The editor's own selection: it may go anywhere in an editable text;
  // the mark shows where.
  accept = !fReadOnly;
  ShowDropMark(accept && state != dsDragLeave, DropPosAt(x, y));
}

void TCustomSynEdit::DragDrop(TObject* source, Integer x, Integer y) {
  if (source != this) {
    TCustomControl::DragDrop(source, x, y);
    return;
  }
  ShowDropMark(false, {});
  fDropPos = DropPosAt(x, y);
  fDropCopy = GetKeyState(VK_CONTROL) < 0;
  CommandProcessor(ecDropText);
}

void TCustomSynEdit::DoEndDrag(TObject* target, Integer x, Integer y) {
  ShowDropMark(false, {});
  TCustomControl::DoEndDrag(target, x, y);
}

// Moves the selection to the drop place, or copies it there: the dropped
// text comes out selected; a drop on the selection itself changes nothing.
void TCustomSynEdit::DropSelection() {
  if (!SelAvail()) return;
  const TBufferCoord b = NormalizePos(BlockBegin(), false), e = NormalizePos(BlockEnd(), false);
  const TBufferCoord to = fDropPos;
  if (fDropCopy ? (b < to && to < e) : (!(to < b) && !(e < to))) return;
  const String text = SelText();
  TBufferCoord start = to, end;
  if (fDropCopy) {
    end = InsertTextAt(to, text);
  } else if (to < b) {
    DeleteTextBetween(b, e);
    end = InsertTextAt(to, text);
  } else {
    // Inserted behind the selection first, so that the selection's place
    // holds; taking the selection out then moves what followed it.
    end = InsertTextAt(to, text);
    DeleteTextBetween(b, e);
    const auto shifted = [&](TBufferCoord p) {
      return p.Line == e.Line ? TBufferCoord{b.Char + p.Char - e.Char, b.Line}
                              : TBufferCoord{p.Char, p.Line - (e.Line - b.Line)};
    };
    start = shifted(start);
    end = shifted(end);
  }
  fBlockAnchor = start;
  fCaret = end;
}

void TCustomSynEdit::DblClick() {
  TCustomControl::DblClick();
  fMouseSelecting = false;
  const TBufferCoord b = WordStartEx(fCaret), e = WordEndEx(fCaret);
  if (b < e) SetCaretAndSelection(e, b, e);
}

void TCustomSynEdit::DoEnter() {
  TCustomControl::DoEnter();
  Invalidate();
}

void TCustomSynEdit::DoExit() {
  TCustomControl::DoExit();
  for (TSynEditPlugin* p : std::vector<TSynEditPlugin*>(fPlugins)) p->EditorExit(this);
  Invalidate();
}

void TCustomSynEdit::WMGetDlgCode(TMessage& m) {
  m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TCustomSynEdit::RegisterMessages() {
  RegisterMessageHandlers<TCustomSynEdit, TCustomControl>()
      .Handler(WM_GETDLGCODE, &TCustomSynEdit::WMGetDlgCode)
      .Handler(WM_HSCROLL, &TCustomSynEdit::WMHScroll)
      .Handler(WM_VSCROLL, &TCustomSynEdit::WMVScroll)
      .Handler(WM_SIZE, &TCustomSynEdit::WMSize)
      .Handler(CM_MOUSEWHEEL, &TCustomSynEdit::CMMouseWheel)
      .Handler(CM_FONTCHANGED, &TCustomSynEdit::CMFontChanged);
}

rtl::PTypeInfo SynEditorOptionsTypeInfo() {
  static const rtl::TTypeInfo options = rtl::MakeSetTypeInfo(u"TSynEditorOptions", rtl::TypeInfo<TSynEditorOption>());
  return &options;
}

// The classes this unit's forms may name in a stream: registered at
// start-up, forgotten at the end.
static std::array<TPersistentClass, 4> CodeEditStreamedClasses() {
  return {TSynEdit::StaticClass(), TSynScriptSyn::StaticClass(), TSynSQLSyn::StaticClass(),
          TSynCompletionProposal::StaticClass()};
}

void InitializeCodeEdit() {
  TCustomSynEdit::RegisterMessages();
  RegisterClasses(CodeEditStreamedClasses());
  rtl::RegisterPublishedClass<TSynGutter, TPersistent>()
      .Property(u"Visible", &TSynGutter::Visible, &TSynGutter::SetVisible)
      .Default(true)
      .Property(u"ShowLineNumbers", &TSynGutter::ShowLineNumbers, &TSynGutter::SetShowLineNumbers)
      .Default(false)
      .Property(u"Color", &TSynGutter::Color, &TSynGutter::SetColor)
      .Default(clBtnFace);
  rtl::RegisterPublishedClass<TSynEditKeyStroke, TCollectionItem>()
      .Property(
          u"Command", [](TSynEditKeyStroke* k) { return Integer(k->Command()); },
          [](TSynEditKeyStroke* k, Integer v) { k->SetCommand(TSynEditorCommand(v)); })
      .Default(Integer(ecNone))
      .Property(
          u"ShortCut", [](TSynEditKeyStroke* k) { return Integer(k->ShortCut()); },
          [](TSynEditKeyStroke* k, Integer v) { k->SetShortCut(TShortCut(v)); })
      .Default(Integer(scNone));
}

void FinalizeCodeEdit() {
  UnRegisterClasses(CodeEditStreamedClasses());
  rtl::UnregisterPublishedClass(typeid(TSynGutter));
  rtl::UnregisterPublishedClass(typeid(TSynEditKeyStroke));
  UnregisterMessageHandlers(typeid(TCustomSynEdit));
}

}  // namespace vcl
