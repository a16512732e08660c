// The masked edit: an edit whose text follows an edit mask.
//
// A mask is up to three fields separated by ";": the pattern, "0" or "1"
// (whether `Text` keeps the literal characters; "1" when omitted) and the
// character that stands for a position not yet typed (the blank, "_" when
// omitted). Pattern characters:
//
//   L  a letter (required)             l  a letter (optional)
//   A  a letter or digit (required)    a  a letter or digit (optional)
//   C  any character (required)        c  any character (optional)
//   0  a digit (required)              9  a digit (optional)
//   #  a digit, "+" or "-" (optional)
//   >  the letters after it upper case <  lower case; "<>" ends both
//   \  the next character is a literal
//   :  /  the time and date separators of the format settings
//   _  a blank literal (a space)
//   !  `Text` trims blanks at the start instead of the end
//   anything else: a literal, shown and skipped over while typing
//
// `EditText` is the text as shown: literals and a blank for every position
// not typed. `Text` is EditText with spaces for blanks, or, when the mask
// does not keep literals, the typed positions alone, trimmed. Typing
// writes over the position at the caret (skipping literals) when the
// character fits it, and beeps otherwise; Backspace and Delete blank
// positions; cut, paste and clear keep the mask. A position holds what a
// person sees as one character (a grapheme cluster: a letter with its
// marks, a flag, a surrogate pair), typed, pasted, kept and blanked whole;
// a mark or a flag's second half typed after the character it goes on
// joins that character's position; half of a pair is never typed, pasted
// or kept; a digit position takes a digit alone. Typing and pasting never make `Text` longer in UTF-16
// units than TextCapacity allows. Esc undoes the changes
// since the edit was entered (`Reset`). Leaving a changed edit whose
// required positions are not all typed raises EDBEditError and keeps the
// focus there (`ValidateEdit`). Without a mask the edit is a plain edit.
#pragma once

#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/vcl/VclStdCtrls.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EDBEditError, Exception)

// "Invalid input value. Use escape key to abandon changes"
extern const char16_t* const SMaskEditErr;

class TCustomMaskEdit : public TCustomEdit {
  VCL_CLASS(TCustomMaskEdit, TCustomEdit)
  explicit TCustomMaskEdit(TComponent* owner = nullptr);

  const String& EditMask() const { return fEditMask; }
  // The text is formatted into the new mask.
  void SetEditMask(StringView value);
  bool IsMasked() const { return !fPositions.empty(); }
  // The text with literals and blanks, as shown.
  String EditText() const { return fText; }
  void SetEditText(StringView value);
  // Raises EDBEditError (SMaskEditErr) when the edit was changed and a
  // required position is blank; the caret goes to that position.
  virtual void ValidateEdit();
  // Asked before the user changes the text; false drops the change.
  virtual bool EditCanModify() { return true; }
  // Puts back the text the edit had when it was entered (or set), unmodified.
  virtual void Reset();
  // Moves an empty selection off a literal onto the next typeable position.
  void CheckCursor();

  static void RegisterMessages();
  void DefaultHandler(TMessage& message) override;

 protected:
  bool CanModifyText() override { return EditCanModify(); }
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(rtl::Char& key) override;
  // The masked forms of the clipboard messages (the plain edit's without a
  // mask); descendants that handle these messages call them.
  void WMCut(TMessage& m);
  void WMPaste(TMessage& m);
  void WMClear(TMessage& m);
  void CMEnter(TMessage& m);
  void CMExit(TMessage& m);
  void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) override;
  // A middle click's text goes in as a paste does: through the mask.
  void InsertPasted(StringView text) override;

 private:
  enum class TKind : Byte { Literal, Letter, AlphaNum, AnyChar, Digit, DigitSign };
  enum class TCase : Byte { None, Upper, Lower };
  struct TPosition {
    TKind Kind = TKind::Literal;
    bool Required = false;
    TCase Case = TCase::None;
    char32_t Literal = 0;
  };
  // The shown text as one whole character (grapheme cluster) a position,
  // and back. Positions count whole characters; the caret and the
  // selection count UTF-16 units.
  using TCells = std::vector<String>;
  TCells Cells() const;
  static String Joined(const TCells& cells);
  // The position the unit lies in (the number of characters before it),
  // and the unit a position starts at in the shown text.
  Integer IndexOfUnit(Integer unit) const;
  static Integer UnitOfIndex(const TCells& cells, Integer index);
  void Parse();
  bool Editable(Integer index) const;
  // The whole character as the position takes it (cased), or empty when it
  // does not fit.
  String Accept(Integer index, StringView cluster) const;
  // The literal of a place, and the blank, as a cell.
  String LiteralAt(Integer index) const;
  String Blank() const { return String(1, fBlank); }
  // The next editable position from `index` on (Count when none).
  Integer NextEditable(Integer index) const;
  Integer PrevEditable(Integer index) const;
  // A value over the places: the shown form when its literal places hold
  // the literals, else its characters in the editable places in order;
  // what no place takes follows the places (a value longer than the mask).
  TCells Placed(StringView value) const;
  // The mask's text for a plain value (the inverse of the Text form).
  String Format(StringView value) const;
  // What place `index` shows of a value's character: as Accept takes it,
  // or as it stands when the place refuses it.
  String Shown(Integer index, const String& cluster) const;
  String PlainText() const { return PlainOf(Cells()); }
  String PlainOf(const TCells& cells) const;
  // Blanks the editable positions of [from, to); the caret goes to `from`.
  void BlankRange(Integer from, Integer to);
  // Blanks the editable positions that the units [from, to) show.
  void BlankUnits(Integer from, Integer to) { BlankRange(IndexOfUnit(from), IndexOfUnit(to)); }
  // The editable place after the last one filled (the first when none is,
  // Count when the last place is filled).
  Integer AfterLastFilled(const TCells& cells) const;
  // Types one whole character at the caret; false when it does not fit.
  bool TypeChar(StringView typed);
  // Pastes text as typed, whole or not at all: a character no place takes
  // puts the text back and raises EDBEditError (SMaskEditErr).
  void PasteThroughMask(StringView text);
  // The shown text becomes the cells, the caret before position `caret`.
  void SetMaskedText(const TCells& cells, Integer caret, bool userChange);

  String fEditMask;
  std::vector<TPosition> fPositions;
  bool fSaveLiterals = true;
  bool fLeadingBlanks = false;
  rtl::Char fBlank = u'_';
  String fOldText;  // the text Reset puts back
  // The text the edit was given (a record's value, a program's text): no
  // change of the person's, so leaving with it again is never refused.
  String fGivenText;
  // A refusal stands: the focus coming back after the box is no new entry,
  // and Reset still puts back the text from before the refused change.
  bool fRefused = false;
  // A paste goes in as one change: Ctrl+Z takes it back whole, and a paste
  // refused whole leaves nothing of it to undo.
  bool fPasting = false;
  // The place the last key typed into and the text it left: a character
  // typed next that goes on that place and does not fit takes the keys'
  // character back, and what goes on it after is refused too (fKeyRefused).
  Integer fTypedPlace = -1;
  Integer fKeyPlace = -1;
  String fKeyText;
  String fKeyRefused;
  // The first half of a surrogate pair typed, waiting for the second.
  rtl::Char fTypedHigh = 0;
};

class TMaskEdit : public TCustomMaskEdit {
  VCL_CLASS(TMaskEdit, TCustomMaskEdit)
  explicit TMaskEdit(TComponent* owner = nullptr) : TCustomMaskEdit(owner) {}
};

void InitializeVclMask();
void FinalizeVclMask();

}  // namespace vcl
