// The code editor: a control that edits a text of lines, drawn in a
// fixed-pitch font with the colours of a highlighter.
//
// Text model: `Lines` (a string list the editor watches; every change made
// through it or through the editor repaints and tells OnChange). `Text`
// joins the lines with CR LF and ends with a line break when the text that
// was set did, so a text goes out as it came in. Positions
// are 1-based: a buffer position is (character, line); the caret may stand
// beyond the end of its line (typing there fills the gap with blanks).
// The selection runs between `BlockBegin` and `BlockEnd`.
//
// Every change goes through editor commands (`CommandProcessor`, which
// calls the overridable `ExecuteCommand`): keys are turned into commands by
// a fixed key table (arrows, Home/End, PgUp/PgDn, Ctrl+Home/End, with
// Shift to select; Backspace, Delete, Ctrl+Backspace/Delete by words,
// Enter, Tab, Ctrl+Z/Y and Ctrl+Shift+Z, Ctrl+C/X/V and Ctrl+Insert,
// Shift+Insert, Shift+Delete, Ctrl+A, Insert for overwrite); a typed
// character is the command `ecChar`. Commands numbered 501 to 1000 change
// the text. Each command is one step of the undo history; Undo and Redo
// restore the text, the caret and the selection.
//
// Painting: the gutter (line numbers when asked), then the rows in view
// only: a highlighter's line starts in the range (open comment) the line
// before it ended in, which the editor keeps per line and recomputes from a
// changed line down only as far as painting needs, so a keystroke costs
// the same in a text of a thousand lines and of a hundred thousand.
// A tab is drawn as the blanks up to the next tab stop (every `TabWidth`
// columns from the line's start); display positions count those columns,
// so the caret, clicks, Up and Down and the selection agree with the
// drawing. With `WordWrap` a line is cut into rows of the width in view,
// after the last blank that fits (a word longer than a row is cut); the table
// of each line's first row is kept up to date by each edit, measuring only
// the lines the edit touched, so a keystroke costs the same there too.
//
// Transient marks (such as matching brackets) are drawn by a descendant in
// `DoOnPaintTransient`: called with ttBefore before a command changes the
// caret or the text, and with ttAfter after it and after each paint.
//
// Custom keys (`Keystrokes`): a host's own table of keys, looked up before
// the fixed one; a key there gives its command, ecNone takes the key away
// from the editor, and commands from ecUserFirst on reach
// `OnProcessUserCommand`.
//
// The selection can be dragged with the mouse: a press on it that moves
// starts a drag; dropped elsewhere in the editor it moves there (with Ctrl
// held it is copied), as one undo step (the command ecDropText), and comes
// out selected; a drop on the selection itself, outside the editor or
// Escape change nothing. A press released without moving is a click.
//
// Plug-ins (`TSynEditPlugin`, such as a completion proposal) see each key
// before the editor handles it and each command after it ran.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/classes/ClassesCollection.h"
#include "platform/codeedit/CodeEditHighlighter.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/vcl/VclControls.h"
#include "platform/vcl/VclShortCuts.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

class TCustomSynEdit;

struct TBufferCoord {
  Integer Char = 1;
  Integer Line = 1;
  friend bool operator==(const TBufferCoord&, const TBufferCoord&) = default;
  friend bool operator<(const TBufferCoord& a, const TBufferCoord& b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Char < b.Char);
  }
};
inline TBufferCoord BufferCoord(Integer aChar, Integer aLine) { return TBufferCoord{aChar, aLine}; }

struct TDisplayCoord {
  Integer Column = 1;
  Integer Row = 1;
};

using TSynEditorCommand = Word;
inline constexpr TSynEditorCommand ecNone = 0;
inline constexpr TSynEditorCommand ecLeft = 1, ecRight = 2, ecUp = 3, ecDown = 4, ecWordLeft = 5, ecWordRight = 6,
                                   ecLineStart = 7, ecLineEnd = 8, ecPageUp = 9, ecPageDown = 10, ecEditorTop = 15,
                                   ecEditorBottom = 16, ecGotoXY = 17;
// A movement command + ecSelection extends the selection.
inline constexpr TSynEditorCommand ecSelection = 100;
inline constexpr TSynEditorCommand ecSelLeft = 101, ecSelRight = 102, ecSelUp = 103, ecSelDown = 104,
                                   ecSelWordLeft = 105, ecSelWordRight = 106, ecSelLineStart = 107,
                                   ecSelLineEnd = 108, ecSelPageUp = 109, ecSelPageDown = 110, ecSelEditorTop = 115,
                                   ecSelEditorBottom = 116, ecSelGotoXY = 117;
inline constexpr TSynEditorCommand ecSelectAll = 199;
inline constexpr TSynEditorCommand ecCopy = 201;
inline constexpr TSynEditorCommand ecScrollUp = 211, ecScrollDown = 212;
inline constexpr TSynEditorCommand ecToggleMode = 223;
// Commands that change the text.
inline constexpr TSynEditorCommand ecDeleteLastChar = 501, ecDeleteChar = 502, ecDeleteWord = 503,
                                   ecDeleteLastWord = 504, ecDeleteBOL = 505, ecDeleteEOL = 506, ecDeleteLine = 507,
                                   ecClearAll = 508, ecLineBreak = 509, ecInsertLine = 510, ecChar = 511,
                                   ecImeStr = 550, ecDropText = 560, ecUndo = 601, ecRedo = 602, ecCut = 603, ecPaste = 604,
                                   ecTab = 612;
// Commands a host defines for itself start here.
inline constexpr TSynEditorCommand ecUserFirst = 1001;

enum TTransientType : Byte { ttBefore, ttAfter };

enum TSynEditorOption : Byte {
  eoAutoIndent,      // Enter indents the new line like the one before
  eoScrollPastEol,   // the caret may go beyond the end of a line
  eoTabsToSpaces,    // Tab inserts blanks up to the next tab stop
  eoKeepCaretX,      // Up and Down keep the column they started from
  eoGroupUndo,       // typed characters in a row are undone together
};
using TSynEditorOptions = rtl::TSet<TSynEditorOption>;
RTL_ENUM_TYPEINFO(TSynEditorOption, u"eoAutoIndent", u"eoScrollPastEol", u"eoTabsToSpaces", u"eoKeepCaretX",
                  u"eoGroupUndo")
// The set's type information, for an editor's published options.
rtl::PTypeInfo SynEditorOptionsTypeInfo();

// One key of a host's key table: the key with its Shift, Ctrl and Alt state
// (published together as `ShortCut`) and the command it gives (ecNone: the
// key does nothing in the editor).
class TSynEditKeyStroke : public TCollectionItem {
  VCL_CLASS(TSynEditKeyStroke, TCollectionItem)
  explicit TSynEditKeyStroke(TCollection* collection = nullptr) : TCollectionItem(collection) {}

  Word Key() const { return fKey; }
  TShiftState Shift() const { return fShift; }
  void SetKey(Word key, TShiftState shift);
  TShortCut ShortCut() const;
  void SetShortCut(TShortCut value);
  TSynEditorCommand Command() const { return fCommand; }
  void SetCommand(TSynEditorCommand value);
  void Assign(TPersistent* source) override;

 private:
  Word fKey = 0;
  TShiftState fShift;
  TSynEditorCommand fCommand = ecNone;
};

// The keys a host sets for an editor (only Shift, Ctrl and Alt of a shift
// state count), a collection so that a form's stream holds them.
class TSynEditKeyStrokes : public TOwnedCollection {
  VCL_CLASS(TSynEditKeyStrokes, TOwnedCollection)
  explicit TSynEditKeyStrokes(TPersistent* owner = nullptr);

  TSynEditKeyStroke* Items(Integer index) const { return static_cast<TSynEditKeyStroke*>(TCollection::Items(index)); }
  using TCollection::Add;
  // Sets the key's command, replacing what the key had.
  void Add(Word key, TShiftState shift, TSynEditorCommand command);
  // The index of the key (-1: none).
  Integer FindKeycode(Word key, TShiftState shift) const;
};

// A command of the host's own (ecUserFirst on) to run.
using TProcessCommandEvent =
    rtl::TMethod<void(TObject* sender, TSynEditorCommand& command, rtl::Char& ch, const String* data)>;

// The editor's lines. Changes made here reach the editor (repaint, undo is
// emptied when the text is set as a whole, OnChange).
class TSynEditStringList : public rtl::TStrings {
 public:
  explicit TSynEditStringList(TCustomSynEdit* editor) : fEditor(editor) {}
  Integer GetCount() const override { return Integer(fLines.size()); }
  String Get(Integer index) const override;
  void Put(Integer index, const String& s) override;
  void Insert(Integer index, const String& s) override;
  void Delete(Integer index) override;
  void Clear() override;
  String GetTextStr() const override;
  void SetTextStr(const String& value) override;
  // The line without a range check (index 0-based, must exist).
  const String& Line(Integer index) const { return fLines[size_t(index)]; }

 protected:
  void SetUpdateState(bool updating) override;

 private:
  friend class TCustomSynEdit;
  TCustomSynEdit* fEditor;
  std::vector<String> fLines;
  // The text set last ended with a line break (given back by `Text`).
  bool fTrailingBreak = false;
};

// Something that works beside the editor (a completion proposal). It is
// told of keys before the editor acts on them and of each command after.
class TSynEditPlugin {
 public:
  virtual ~TSynEditPlugin() = default;
  // A key (key down); set `key` to 0 to keep it from the editor.
  virtual void EditorKeyDown(TCustomSynEdit* editor, Word& key, TShiftState shift) {}
  // A typed character; set `key` to 0 to keep it from the editor.
  virtual void EditorKeyPress(TCustomSynEdit* editor, rtl::Char& key) {}
  virtual void AfterCommand(TCustomSynEdit* editor, TSynEditorCommand command, rtl::Char ch) {}
  // The editor lost the focus.
  virtual void EditorExit(TCustomSynEdit* editor) {}
  // The editor goes away (or the plug-in is removed).
  virtual void EditorGone(TCustomSynEdit* editor) {}
};

// A persistent object, so that a form's stream holds its settings.
class TSynGutter : public TPersistent {
 public:
  explicit TSynGutter(TCustomSynEdit* editor) : fEditor(editor) {}
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  bool ShowLineNumbers() const { return fShowLineNumbers; }
  void SetShowLineNumbers(bool value);
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  // The width in pixels (0 when hidden): room for the line numbers of the
  // text, or 12 pixels without them.
  Integer Width() const;

 private:
  TCustomSynEdit* fEditor;
  bool fVisible = true;
  bool fShowLineNumbers = false;
  TColor fColor = clBtnFace;
};

class TCustomSynEdit : public TCustomControl {
  VCL_CLASS(TCustomSynEdit, TCustomControl)
  explicit TCustomSynEdit(TComponent* owner = nullptr);
  ~TCustomSynEdit() override;
  static void RegisterMessages();

  // --- text ----------------------------------------------------------------------
  TSynEditStringList* Lines() const { return fLines.get(); }
  void SetLines(rtl::TStrings* value) { fLines->Assign(value); }
  String Text() const { return fLines->Text(); }
  void SetText(const String& value) { fLines->SetText(value); }
  // The line at a 1-based index ("" outside the text).
  String LineText(Integer line) const;
  // The same, not copied: valid until the text changes.
  StringView LineView(Integer line) const;
  bool Modified() const { return fModified; }
  void SetModified(bool value) { fModified = value; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value) { fReadOnly = value; }
  TSynEditorOptions Options() const { return fOptions; }
  void SetOptions(TSynEditorOptions value) { fOptions = value; }
  // Tabs are drawn to the next tab stop (every TabWidth columns); the
  // caret, clicks, the selection and word wrap count the same columns.
  Integer TabWidth() const { return fTabWidth; }
  void SetTabWidth(Integer value);
  bool InsertMode() const { return fInsertMode; }
  void SetInsertMode(bool value);

  // --- caret and selection ------------------------------------------------------
  TBufferCoord CaretXY() const { return fCaret; }
  void SetCaretXY(TBufferCoord value);
  Integer CaretX() const { return fCaret.Char; }
  Integer CaretY() const { return fCaret.Line; }
  void SetCaretX(Integer value) { SetCaretXY({value, fCaret.Line}); }
  void SetCaretY(Integer value) { SetCaretXY({fCaret.Char, value}); }
  TBufferCoord BlockBegin() const { return std::min(fBlockAnchor, fCaret); }
  TBufferCoord BlockEnd() const { return std::max(fBlockAnchor, fCaret); }
  // Selects from `begin` to `end` (the caret goes to `end`).
  void SetCaretAndSelection(TBufferCoord caret, TBufferCoord blockBegin, TBufferCoord blockEnd);
  bool SelAvail() const { return !(fBlockAnchor == fCaret); }
  String SelText() const;
  // Replaces the selection (one undo step).
  void SetSelText(const String& value);
  // Offsets in the text (0-based, a line break counting 2).
  Integer SelStart() const;
  Integer SelLength() const;
  void SelectAll();
  void ClearSelection();
  // The buffer position of a 0-based offset in `Text` and back.
  TBufferCoord CharIndexToRowCol(Integer index) const;
  Integer RowColToCharIndex(TBufferCoord pos) const;

  // --- words and brackets ------------------------------------------------------
  // The highlighter's identifier characters (letters, digits, "_" without one).
  virtual bool IsIdentChar(rtl::Char c) const;
  // The word at a position: the run of identifier characters the position
  // touches (on or just after it); empty when there is none.
  String GetWordAtRowCol(TBufferCoord pos) const;
  TBufferCoord WordStartEx(TBufferCoord pos) const;
  TBufferCoord WordEndEx(TBufferCoord pos) const;
  String WordAtCursor() const { return GetWordAtRowCol(fCaret); }
  // The bracket matching the one at `pos` ("()[]{}<>"), skipping brackets
  // in strings and comments; (0, 0) when there is none.
  TBufferCoord GetMatchingBracketEx(TBufferCoord pos);
  // The highlighter's token and attribute at a position (false without a
  // highlighter or outside the text).
  bool GetHighlighterAttriAtRowCol(TBufferCoord pos, String& token, TSynHighlighterAttributes*& attri);
  // The 0-based spans [start, end) of the string and comment tokens of the
  // 1-based `line` that meet its 0-based characters [from, to): where a
  // bracket, a comma or a name is text and no code. None without a
  // highlighter or outside the text. Reads the line from the kept point
  // before `from` (a long line's) to `to`.
  std::vector<std::pair<Integer, Integer>> TextSpans(Integer line, Integer from, Integer to);

  // --- commands ------------------------------------------------------------------
  void CommandProcessor(TSynEditorCommand command, rtl::Char ch = 0, const String* data = nullptr);
  void Undo() { CommandProcessor(ecUndo); }
  void Redo() { CommandProcessor(ecRedo); }
  bool CanUndo() const { return !fUndo.empty(); }
  bool CanRedo() const { return !fRedo.empty(); }
  void ClearUndo();
  void CopyToClipboard() { CommandProcessor(ecCopy); }
  void CutToClipboard() { CommandProcessor(ecCut); }
  void PasteFromClipboard() { CommandProcessor(ecPaste); }
  // The command a key makes (ecNone for none): the host's key table first,
  // then the fixed one.
  TSynEditorCommand KeyToCommand(Word key, TShiftState shift) const;
  TSynEditKeyStrokes* Keystrokes() const { return fKeystrokes.get(); }
  // Copies the keys of another table.
  void SetKeystrokes(TSynEditKeyStrokes* value);

  // --- layout --------------------------------------------------------------------
  TSynCustomHighlighter* Highlighter() const { return fHighlighter; }
  void SetHighlighter(TSynCustomHighlighter* value);
  TSynGutter* Gutter() const { return fGutter.get(); }
  bool WordWrap() const { return fWordWrap; }
  void SetWordWrap(bool value);
  // The scroll bars the editor may show (each only while its range needs
  // it): ssBoth by default; a bar outside the style is never shown.
  TScrollStyle ScrollBars() const { return fScrollBars; }
  void SetScrollBars(TScrollStyle value);
  Integer CharWidth();
  Integer LineHeight();
  // The first row in view (1-based) and the first column.
  Integer TopLine() const { return fTopLine; }
  void SetTopLine(Integer value);
  Integer LeftChar() const { return fLeftChar; }
  void SetLeftChar(Integer value);
  Integer LinesInWindow();
  Integer CharsInWindow();
  // Rows the text takes (lines without word wrap).
  Integer DisplayLineCount();
  TDisplayCoord BufferToDisplayPos(TBufferCoord pos);
  TBufferCoord DisplayToBufferPos(TDisplayCoord pos);
  // Client pixel of a display position (its top-left corner) and back.
  TPoint RowColumnToPixels(TDisplayCoord pos);
  TDisplayCoord PixelsToRowColumn(Integer x, Integer y);
  // Scrolls so that the caret shows.
  void EnsureCursorPosVisible();
  // Rows painted since the editor was made (for tests and benchmarks).
  Int64 PaintedRows() const { return fPaintedRows; }
  // Highlighter lines tokenised to know where a line starts (benchmarks).
  Int64 ScannedLines() const { return fScannedLines; }
  // Lines measured for word wrap (tests and benchmarks).
  Int64 MeasuredLines() const { return fMeasuredLines; }
  // Bracket searches run (tests and benchmarks).
  Int64 BracketSearches() const { return fBracketSearches; }
  // A number that changes with each change of the text.
  Int64 ChangeStamp() const { return fChangeStamp; }

  void AddPlugin(TSynEditPlugin* plugin);
  void RemovePlugin(TSynEditPlugin* plugin);

  TNotifyEvent OnChange;
  TNotifyEvent OnStatusChange;
  TProcessCommandEvent OnProcessUserCommand;

 protected:
  friend class TSynEditStringList;
  friend class TSynGutter;
  // Runs a command (the editor's own commands; others are ignored).
  virtual void ExecuteCommand(TSynEditorCommand command, rtl::Char ch, const String* data);
  // Draws or removes transient marks (nothing here).
  virtual void DoOnPaintTransient(TTransientType type) {}
  // The text changed (tells OnChange).
  virtual void DoChange();
  // Lines were changed through `Lines` as a whole (loaded, set, cleared).
  virtual void LinesChanged();

  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void MouseMove(TShiftState shift, Integer x, Integer y) override;
  void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  void DblClick() override;
  void DragOver(TObject* source, Integer x, Integer y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, Integer x, Integer y) override;
  void DoEndDrag(TObject* target, Integer x, Integer y) override;
  void DoEnter() override;
  void DoExit() override;
  void WMGetDlgCode(TMessage& m);
  void WMVScroll(TMessage& m);
  void WMHScroll(TMessage& m);
  void WMSize(TMessage& m);
  void CMMouseWheel(TMessage& m);
  void CMFontChanged(TMessage& m);

 private:
  struct TUndoItem {
    TBufferCoord Start, End;  // the inserted text's span, or where the deleted text stood
    String Text;
    bool Inserted = true;
    TBufferCoord CaretBefore, AnchorBefore, CaretAfter, AnchorAfter;
    Integer Group = 0;
  };
  // Primitive edits: they keep the range cache, the rows and the undo list.
  TBufferCoord InsertTextAt(TBufferCoord pos, StringView text);
  String DeleteTextBetween(TBufferCoord from, TBufferCoord to);
  void RecordUndo(TUndoItem item);
  void ApplyUndo(bool redo);
  // Where an edit changed its first line: from character Char (0-based)
  // on; within that one line alone (Within), Removed characters gave way
  // to Inserted ones, a tab among them or not.
  struct TLineEdit {
    Integer Char = -1;
    bool Within = false;
    Integer Removed = 0, Inserted = 0;
    bool InsertedTab = false;
  };
  // Lines [first, first + removed) of the text before an edit became lines
  // [first, first + inserted): the highlighter's ranges are scanned again
  // from the first of them, their rows are measured again and the rows
  // after them move by the difference. `edit`: where in the first line the
  // edit began, so that what the highlighter found before it is kept, and,
  // for an edit within that line, its rows follow from those it had (a
  // long line costs the rows about the edit, not its length); nil: nothing
  // of the line is kept.
  void LinesReplaced(Integer first, Integer removed, Integer inserted, const TLineEdit* edit = nullptr);
  // The rows of the line of fBreaks after an edit within it, from those it
  // had: false when they must be measured anew (tabs, another line).
  bool BreaksFollowEdit(Integer index, const TLineEdit& edit, Int64 stampBefore);
  void TextChanged(Integer fromLine);
  // `knownRows`: the rows of the first line when they are known already
  // (-1: measured here).
  void RowsReplaced(Integer first, Integer removed, Integer inserted, Integer knownRows = -1);
  void DeleteSelection();
  // The caret to a client point (selecting from the anchor with `select`).
  void PlaceCaretAt(Integer x, Integer y, bool select);
  TBufferCoord DropPosAt(Integer x, Integer y);
  void ShowDropMark(bool show, TBufferCoord pos);
  void DropSelection();
  void InsertAtCaret(StringView text);
  void MoveCaret(TBufferCoord pos, bool select);
  TBufferCoord NormalizePos(TBufferCoord pos, bool allowPastEol) const;
  TBufferCoord NextWordPos(TBufferCoord pos) const;
  TBufferCoord PrevWordPos(TBufferCoord pos) const;
  Integer RangeAtLine(Integer index);
  // The highlighter on a 0-based line at the token that covers its 0-based
  // character `pos`, or earlier: at the line's first token for a short
  // line, at the kept point before `pos` for a long one.
  void HighlighterAt(Integer index, Integer pos);
  // Where the highlighter stood along a long line (see fLineStates),
  // extended as far as the point that covers `pos`; made afresh when the
  // line starts in another range than they were found from.
  struct TLineStates {
    Integer Line = -1;  // 0-based; -1: unused
    Integer StartRange = 0;
    std::vector<TSynTokenState> States;
    Int64 LastUse = 0;
    // An edit went into the token of the last points (a word or blanks
    // before it, going on into it): their token's end is looked for again
    // from EditedFrom before they are used; -1: none.
    Integer EditedFrom = -1;
    // After an edit within the line: the range at its end before the edit
    // (-1: not known) and the first points found after the edit then,
    // moved by what the edit added; where the highlighter meets one of
    // them again, the rest of the line reads as before and ends in it.
    Integer EndRange = -1;
    std::vector<TSynTokenState> After;
  };
  // The range at the end of a long line (0-based) that starts in `startRange`.
  Integer LongLineEndRange(Integer index, Integer startRange);
  void KeepPointsAfterEdit(TLineStates& states, Integer line, const TLineEdit* edit);
  TLineStates& LineStatesUpTo(Integer index, Integer startRange, Integer pos);
  void ForgetLineStates();
  // The tabs of a long line (nil for a short one, whose columns are counted
  // from its start), kept for the last few lines asked while the text and
  // the tab width stay.
  // The tabs of a long line are read as far as a column or a character was
  // asked for: [0, Scanned) is known.
  struct TLineTabs {
    Integer Line = -1;
    Int64 Stamp = -1;
    Integer TabWidth = 0;
    Int64 LastUse = 0;
    Integer Scanned = 0;
    std::vector<Integer> Pos, ColStart, ColEnd;
    void Reset(Integer tabWidth);
    // Reads the line on to at least character `index` (to its end if
    // shorter).
    void ScanTo(StringView line, Integer index);
    // After `removed` characters at `at` became `inserted` others without
    // a tab: the tabs after the edit move, their columns are counted again
    // from the edit on (the line is not read again).
    void Follow(Integer at, Integer removed, Integer inserted);
    // The line changed from `at` on: what was read after it goes.
    void CutAt(Integer at);
    Integer ColumnOf(StringView line, Integer index);
    Integer IndexAt(StringView line, Integer column, bool nearest);
  };
  TLineTabs* TabsOf(Integer index);
  // The 0-based column where character `charIndex` of 0-based line `index`
  // starts, tabs expanded, and the character at a column (see
  // CodeEditIndexAt): in the time of a search on a long line.
  Integer ColumnOf(Integer index, Integer charIndex);
  Integer IndexAt(Integer index, Integer column, bool nearest);
  void BuildRows();
  Integer RowOfLine(Integer index);
  // Where the rows of a 0-based line start (kept for the line asked last).
  const std::vector<Integer>& RowBreaksOf(Integer index);
  Integer WrapColumns();
  void UpdateScrollBars();
  void PaintRow(TCanvas* c, Integer row, const TRect& rect);
  void StatusChanged();

  std::unique_ptr<TSynEditStringList> fLines;
  std::unique_ptr<TSynGutter> fGutter;
  std::unique_ptr<TSynEditKeyStrokes> fKeystrokes;
  TSynCustomHighlighter* fHighlighter = nullptr;
  TBufferCoord fCaret;
  TBufferCoord fBlockAnchor;
  Integer fKeepX = 1;
  TSynEditorOptions fOptions{eoAutoIndent, eoScrollPastEol, eoTabsToSpaces, eoKeepCaretX, eoGroupUndo};
  Integer fTabWidth = 2;
  bool fInsertMode = true;
  bool fReadOnly = false;
  bool fModified = false;
  bool fWordWrap = false;
  TScrollStyle fScrollBars = TScrollStyle::ssBoth;
  Integer fTopLine = 1;
  Integer fLeftChar = 1;
  Integer fCharWidth = 0;
  Integer fLineHeight = 0;
  // Range at the start of each line; valid for the first fRangesValid lines.
  std::vector<Integer> fRanges;
  Integer fRangesValid = 1;
  // With word wrap: the first row of each line (0-based) and the total.
  std::vector<Integer> fRowStarts;
  bool fRowsValid = false;
  Integer fRowsWidth = 0;
  // Along each of the last few long lines painted: the highlighter's state
  // at the token that covers every kCodeEditStateStep-th character, found
  // as far as painting needed. A row of a long line starts tokenising at
  // the point before it instead of at the line's start; an edit keeps the
  // points before it.
  std::array<TLineStates, 4> fLineStates;
  std::array<TLineTabs, 4> fLineTabs;
  Int64 fLineStatesUse = 0;
  std::vector<Integer> fBreaks;
  Integer fBreaksLine = -1;
  Int64 fBreaksStamp = -1;
  Integer fBreaksWidth = 0;
  std::vector<TUndoItem> fUndo, fRedo;
  Integer fGroup = 0;
  Integer fCommandDepth = 0;
  TSynEditorCommand fLastCommand = ecNone;
  bool fUndoing = false;
  bool fMouseSelecting = false;
  // Dragging the selection: pressed on it (waiting for the mouse to move);
  // where a drop would put it (shown while the drag is over the editor);
  // a drop copies instead of moving (Ctrl held).
  bool fDragPending = false;
  TPoint fDragPress;
  TBufferCoord fDropPos;
  bool fDropMarkShown = false;
  bool fDropCopy = false;
  bool fUpdatingBars = false;
  std::vector<TSynEditPlugin*> fPlugins;
  Int64 fPaintedRows = 0;
  Int64 fScannedLines = 0;
  Int64 fMeasuredLines = 0;
  Int64 fBracketSearches = 0;
  Int64 fChangeStamp = 0;
};

class TSynEdit : public TCustomSynEdit {
  VCL_CLASS(TSynEdit, TCustomSynEdit)
  explicit TSynEdit(TComponent* owner = nullptr) : TCustomSynEdit(owner) {}
};

void InitializeCodeEdit();
void FinalizeCodeEdit();

}  // namespace vcl
