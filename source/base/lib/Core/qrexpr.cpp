/*
 * Turns expression texts into a queue of elements in prefix order and evaluates that queue, each
 * operator or function drawing its operands from the queue as its Value runs. Prepare scans the
 * text once for nesting, then descends from relation through sum and term to factor and puts
 * elements on the way; Value restarts the queue and asks its first element. Calculate joins both
 * steps and may keep the queue, while lazy functions keep one queue per argument text.
 * Environments hold named expressions with evaluators of their own, reached through wrapper
 * elements. A nesting count per thread bounds parsing and evaluation alike.
 */
#include "base/lib/Core/qrexpr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <typeinfo>
#include <utility>

#include "base/lib/Core/iBusinessObjects.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iRepChnlACe.h"
#include "base/lib/Core/uCoreFunc.h"
#include "base/lib/Core/uRepChnl.h"
#include "base/lib/Core/uRepFunc.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbFields.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iDateTime.h"
#include "zt/zrl/iFormatSettings.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"
#include "zt/zrl/iZRLFloats.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZantorClientACe.h"
#include "zt/zrl/uError.h"
#include "zt/zrl/uFunc.h"

namespace zt {

namespace {

// --- nesting -----------------------------------------------------------------

// Parse steps and element evaluations of this thread that are under way.
thread_local Integer tQRNesting = 0;
// True while an environment of this thread unprepares its expressions
// (their evaluators must not unprepare an environment again).
thread_local bool tEnvironmentUnpreparing = false;

// Counts a recursion step for as long as the guard lives. The weight is added before the
// comparison and taken off even when Ok is false, so the count is balanced on every exit. With the
// count one below QRMaxNestingDepth, a weight of 1 still passes and a weight of 4 does not.
class TQRNestingLevel {
 public:
  // A level weighs more where one step of the recursion keeps several
  // frames on the stack.
  explicit TQRNestingLevel(Integer weight = 1)
      : fWeight(weight), fOk((tQRNesting += weight) <= QRMaxNestingDepth) {}
  ~TQRNestingLevel() { tQRNesting -= fWeight; }
  // A copy would take the same weight off twice.
  TQRNestingLevel(const TQRNestingLevel&) = delete;
  TQRNestingLevel& operator=(const TQRNestingLevel&) = delete;
  bool Ok() const { return fOk; }

 private:
  Integer fWeight;
  bool fOk;
};

// A lazy function calculates a text with an evaluator of its own: its
// frames and those of the nested Calculate weigh as much as four steps.
constexpr Integer QRLazyWeight = 4;

String QRTooDeepMessage() { return Format(SQREvTooDeep, {QRMaxNestingDepth}); }

// Shared by all threads. The first stamp handed out is 1, which leaves 0 free to mean "not known
// to be alike" in a lazy function's fKeptStamp.
std::atomic<std::uint64_t> gQRLastStateStamp{0};

// --- characters --------------------------------------------------------------

Char QRAsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

// Only ASCII letters count, so an accented letter neither starts an identifier nor continues a
// word.
bool QRIsLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool QRIsIdentifierStart(Char c) { return c == u'!' || c == u'@' || QRIsLetter(c); }

// ParseFactor asks this about the character after "not": "not$x" stays an identifier, while
// "not(x)" and "not 5" are negations. Digits are no word characters, so "not1" negates 1.
bool QRIsWordChar(Char c) { return c == u'$' || QRIsLetter(c); }

bool QRIsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// A loose test that takes signs, dots and exponent letters in any order; whether the whole is a
// number is decided by the conversion in ParseNumber.
bool QRIsNumberChar(Char c) {
  return c == u'+' || c == u'-' || c == u'.' || QRIsDigit(c) || c == u'E' || c == u'e';
}

// The scan state that tells top-level characters (outside quotes, brackets
// and parentheses).
struct QRTTopLevel {
  bool InQuote = false;
  bool InBracket = false;
  // Falls below zero at a surplus ")", which is why TQRTextScan sizes its table from the lowest
  // depth it has met and not from 0.
  Integer Depth = 0;

  // Takes one character; answers whether it stands at the top level.
  bool Step(Char c) {
    // An apostrophe in brackets belongs to the field name, and a bracket or parenthesis in quotes
    // belongs to the text, so neither changes the state.
    if (c == u'\'') {
      if (!InBracket) InQuote = !InQuote;
    } else if (c == u'[') {
      if (!InQuote && !InBracket) InBracket = true;
    } else if (c == u']') {
      if (InBracket && !InQuote) InBracket = false;
    } else if (c == u'(') {
      if (!InQuote && !InBracket) ++Depth;
    } else if (c == u')') {
      if (!InQuote && !InBracket) --Depth;
    }
    // The character is judged after it has taken effect: in "(a)b" the "(" and the "a" are nested,
    // while the ")" and the "b" stand at the top level.
    return Depth == 0 && !InQuote && !InBracket;
  }
};

// --- values ------------------------------------------------------------------------

Int64 QRWrapAdd(Int64 a, Int64 b) { return Int64(UInt64(a) + UInt64(b)); }
// Unsigned arithmetic wraps on overflow where signed arithmetic would be undefined: the smallest
// Int64 minus 1 gives the largest.
Int64 QRWrapSub(Int64 a, Int64 b) { return Int64(UInt64(a) - UInt64(b)); }
Int64 QRWrapMul(Int64 a, Int64 b) { return Int64(UInt64(a) * UInt64(b)); }

// Rounds half to even; a value that no 64-bit integer holds raises the
// platform's invalid floating-point operation.
Int64 QRRoundToInt64(double value) {
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // The range test is negated so that NaN, for which every comparison is false, raises too. The
  // upper bound is excluded because 2^63 is one more than the largest Int64.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EInvalidOp(u"Invalid floating point operation");
  return Int64(r);
}

// Brings both operands to one kind, so that the operators need to look at the left kind only. An
// integer beside a double becomes a double; every other mix becomes text, so 1 and 'a' turn into
// "1" and "a". An error beside another kind would raise in ResultToString, hence the operator
// returns errors before it calls this.
void QRCoerceOperands(TQREvResult& left, TQREvResult& right) {
  if (left.Kind == right.Kind) return;
  if (left.Kind == resInt && right.Kind == resDouble) {
    left.Kind = resDouble;
    left.dblResult = double(left.intResult);
  } else if (left.Kind == resDouble && right.Kind == resInt) {
    right.Kind = resDouble;
    right.dblResult = double(right.intResult);
  } else {
    // The text has to be made while Kind still names the old kind, as ResultToString chooses by
    // it.
    left.strResult = ResultToString(left);
    left.Kind = resString;
    right.strResult = ResultToString(right);
    right.Kind = resString;
  }
}

// The setting is asked for when a condition of IF has failed, and nothing is kept here. The cast
// raises when the top context lacks the interface.
bool QRIsIfErrorAsFalse() {
  return IntfCast<IZtZantorClientACe>(ZtTopContext())->GetQRFuncIfErrorAsFalse();
}

// Decides whether a case of IfCase matches. Kinds are not converted, so the selector 1 matches
// neither 1.0 nor '1', and an error matches nothing, not even another error.
bool QRSameResult(const TQREvResult& a, const TQREvResult& b) {
  if (a.Kind != b.Kind || b.Kind == resError) return false;
  switch (a.Kind) {
    case resInt:
      return a.intResult == b.intResult;
    case resDouble:
      // Equality goes by Compare6 here, while the "=" operator compares two doubles exactly.
      return ZRLFloat::Compare6(a.dblResult, b.dblResult) == 0;
    case resString:
      return ZRLString::Same(a.strResult, b.strResult, true);
    case resBool:
      return a.booResult == b.booResult;
    default:
      return false;
  }
}

}  // namespace

// Stamps only have to differ from one another and guard no other memory, so relaxed order is
// enough. fetch_add answers the old value, hence the + 1.
std::uint64_t QRNewStateStamp() { return gQRLastStateStamp.fetch_add(1, std::memory_order_relaxed) + 1; }

// ===========================================================================
// The text being prepared

// One text scanned once with QRTTopLevel: after each character, its depth
// of parentheses and whether it stands in quotes or brackets, and the next
// character at the same level, so that a step can walk the characters of
// its own level and skip everything nested. The text is not copied: it
// must outlive the scan.
class TQRTextScan {
 public:
  // Works in two passes so that later steps can jump over nested text. The first records the state
  // after each character, the second runs backwards and notes where each level goes on. In
  // "a(b)+c" the level before position 1 is 0, and NextAtLevel(1) is 3: the "(" and the "b" are at
  // depth 1, and the ")" is the first character back at 0.
  explicit TQRTextScan(StringView text) : fText(text), fAfter(text.size()) {
    const size_t n = text.size();
    QRTTopLevel state;
    // Both limits start at 0 because the level before the first character is 0, even if no
    // character stands there: in "(" alone the only depth recorded is 1.
    Integer lowest = 0;
    Integer highest = 0;
    for (size_t p = 0; p < n; ++p) {
      state.Step(text[p]);
      fAfter[p].Depth = state.Depth;
      fAfter[p].Nested = state.InQuote || state.InBracket;
      lowest = std::min(lowest, state.Depth);
      highest = std::max(highest, state.Depth);
    }
    // From the end: the first position at or after p that a character at
    // each depth (outside quotes and brackets) holds.
    const size_t depths = size_t(highest - lowest) + 1;
    // Up to 16 different depths need no allocation; the vector serves deeper texts.
    uint32_t few[16];
    std::vector<uint32_t> many;
    uint32_t* firstAt = few;
    if (depths > std::size(few)) {
      many.resize(depths);
      firstAt = many.data();
    }
    // The text's length stands for "no such character". Positions are kept in 32 bits, so a text
    // has to be shorter than 2^32 characters.
    std::fill(firstAt, firstAt + depths, uint32_t(n));
    for (size_t p = n; p-- > 0;) {
      // The character is entered before its own Next is read, so a character that stays at the
      // level is its own next one.
      if (!fAfter[p].Nested) firstAt[fAfter[p].Depth - lowest] = uint32_t(p);
      fAfter[p].Next = firstAt[DepthBefore(p) - lowest];
    }
  }
  // TQRText parts point to the scan, so it stays where it was made.
  TQRTextScan(const TQRTextScan&) = delete;
  TQRTextScan& operator=(const TQRTextScan&) = delete;

  StringView Text() const { return fText; }
  Integer DepthBefore(size_t p) const { return p == 0 ? 0 : fAfter[p - 1].Depth; }
  // Whether the character at p stands at `depth`, outside quotes and brackets.
  bool AtDepth(size_t p, Integer depth) const { return !fAfter[p].Nested && fAfter[p].Depth == depth; }
  bool NestedAfter(size_t p) const { return fAfter[p].Nested; }
  // The first position q >= p whose character stands at the depth before p
  // (p not in quotes or brackets), or the text's length.
  size_t NextAtLevel(size_t p) const { return p < fAfter.size() ? fAfter[p].Next : fAfter.size(); }

 private:
  // The record of one character: Depth and Nested describe the state after it, while Next belongs
  // to the level before it.
  struct TAfter {
    Integer Depth = 0;
    uint32_t Next = 0;
    bool Nested = false;
  };
  StringView fText;
  std::vector<TAfter> fAfter;
};

// The texts one Prepare reads besides the expression: argument lists that
// have to be scanned on their own (rare).
class TQRTextScans {
 public:
  // The scan only views its text, so the text gets a heap block of its own first. When the vectors
  // grow they move pointers and not the strings, and the returned reference holds as long as this
  // object does.
  const TQRTextScan& Add(String text) {
    fTexts.push_back(std::make_unique<String>(std::move(text)));
    fScans.push_back(std::make_unique<TQRTextScan>(*fTexts.back()));
    return *fScans.back();
  }

 private:
  // Declared before the scans and so destroyed after them, as the scans view these texts.
  std::vector<std::unique_ptr<String>> fTexts;
  std::vector<std::unique_ptr<TQRTextScan>> fScans;
};

// A part of a scanned text as one parse step sees it: the characters
// begin..end, whose top level is the depth before `begin` (a part always
// starts outside quotes and brackets). A part may stand for the text with
// its top-level "+" and "-" or "*" and "/" swapped: the operators of the
// right operand of "-" and "/".
class TQRText {
 public:
  // The level is read once here and handed on by Sub. A piece cut at another level may serve as
  // plain text, but must not be searched for operators.
  TQRText(const TQRTextScan& scan, size_t begin, size_t end)
      : fScan(&scan), fBegin(begin), fEnd(end), fDepth(scan.DepthBefore(begin)) {}

  size_t size() const { return fEnd - fBegin; }
  bool empty() const { return fBegin == fEnd; }
  // The character at i as this part reads it (swapped operators swapped).
  Char operator[](size_t i) const {
    const Char c = fScan->Text()[fBegin + i];
    if ((fSwapAddOps && (c == u'+' || c == u'-')) || (fSwapMulOps && (c == u'*' || c == u'/'))) {
      // Only operators at the part's own level change: with "+" and "-" swapped, "b-(c-d)" reads
      // as "b+(c-d)".
      if (fScan->AtDepth(fBegin + i, fDepth)) return Swapped(c);
    }
    return c;
  }
  // front and back need a part that is not empty; ParseFactor turns an empty one away before it
  // asks.
  Char front() const { return (*this)[0]; }
  Char back() const { return (*this)[size() - 1]; }

  // Characters from..to of this part, on the same level.
  TQRText Sub(size_t from, size_t to) const {
    // The copy keeps the level and the swaps. Both positions count from the start of this part,
    // and `to` is not included.
    TQRText part = *this;
    part.fBegin = fBegin + from;
    part.fEnd = fBegin + to;
    return part;
  }
  TQRText Sub(size_t from) const { return Sub(from, size()); }
  // The part with its top-level "+" and "-" (op '+') or "*" and "/" (op
  // '*') swapped.
  TQRText Swap(Char op) const {
    // A swap on top of a swap undoes it. In "a-b-c+d" the text after the first minus reads
    // "b+c-d"; at the minus now read before "d" the swap is taken back, giving a-(b+(c-d)).
    TQRText part = *this;
    if (op == u'+')
      part.fSwapAddOps = !fSwapAddOps;
    else
      part.fSwapMulOps = !fSwapMulOps;
    return part;
  }
  // The inside of a part that opens with "(": one level deeper, where this
  // part's swaps never reach an operator.
  TQRText InsideParentheses() const {
    // Built anew and not with Sub, so that the level is read afresh and the swaps start off:
    // 10-(3-1) subtracts 2.
    TQRText part(*fScan, fBegin + 1, fEnd - 1);
    return part;
  }
  // The argument list after a "(" at p up to the closing last character.
  // It is a part of this text, one level deeper, only when the "(" stands
  // outside quotes and brackets (NestedAfter(p) false).
  TQRText ArgumentsAt(size_t p) const {
    // The last character is dropped unseen; ParseIdentifier has made sure that it is the ")".
    TQRText part(*fScan, fBegin + p + 1, fEnd - 1);
    return part;
  }
  bool NestedAfter(size_t i) const { return fScan->NestedAfter(fBegin + i); }

  // Without leading and trailing blanks.
  TQRText TrimBlanks() const {
    size_t b = 0;
    size_t e = size();
    // The raw text will do, since a swap neither makes nor removes a blank. A part of blanks only
    // ends up empty.
    const StringView text = fScan->Text();
    while (b < e && text[fBegin + b] == u' ') ++b;
    while (e > b && text[fBegin + e - 1] == u' ') --e;
    return Sub(b, e);
  }
  // The first position at or after `from` that stands at this part's top
  // level (`from` 0 or just after such a position); size() when none.
  size_t NextTopLevel(size_t from) const {
    // The scan answers for the whole text, so a hit behind this part's end counts as none.
    const size_t q = fScan->NextAtLevel(fBegin + from);
    return q < fEnd ? q - fBegin : size();
  }
  // The first position of `c` at or after `from`, whatever its level;
  // npos when none.
  size_t Find(Char c, size_t from = 0) const {
    // Searches the raw text, so `c` must not be one of the four operators that a swap changes.
    const StringView text = fScan->Text();
    for (size_t i = fBegin + from; i < fEnd; ++i)
      if (text[i] == c) return i - fBegin;
    return String::npos;
  }
  // Whether text[pos..] spells `word` ignoring the case of ASCII letters.
  bool WordAt(size_t pos, std::u16string_view word) const {
    // Only the text is lowered, so `word` has to be given in lower case. A word that would run
    // past the part's end does not match.
    if (pos + word.size() > size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
      if (QRAsciiLower((*this)[pos + k]) != word[k]) return false;
    return true;
  }
  String Str() const {
    String out(fScan->Text().substr(fBegin, size()));
    // Without a swap the raw characters are right already, and the second pass is left out.
    if (fSwapAddOps || fSwapMulOps)
      for (size_t i = 0; i < out.size(); ++i) out[i] = (*this)[i];
    return out;
  }

 private:
  static Char Swapped(Char c) {
    switch (c) {
      case u'+': return u'-';
      case u'-': return u'+';
      case u'*': return u'/';
      // Only "/" gets here, as operator[] passes nothing but the four operators.
      default: return u'*';
    }
  }

  const TQRTextScan* fScan;
  size_t fBegin;
  size_t fEnd;
  Integer fDepth;
  bool fSwapAddOps = false;
  bool fSwapMulOps = false;
};

// ===========================================================================
// Values

void MakeErrorResult(TQREvResult& result, StringView message) {
  // Only the kind and the text are set and the other values stay as they were, so a reader has to
  // look at Kind first.
  result.Kind = resError;
  result.strResult = String(message);
}

String ResultToString(const TQREvResult& result) {
  switch (result.Kind) {
    case resInt:
      return IntToStr(result.intResult);
    case resDouble:
      return FloatToStr(result.dblResult);
    case resString:
      return result.strResult;
    case resBool:
      return ZtBoolToYesNoWord(result.booResult);
    default:
      // An error result turns into an exception here, so callers that must not raise test for
      // resError first.
      throw Exception(Format(SQREvExpressionError, {result.strResult}));
  }
}

// Serves NOT and goes by the kind: 5 becomes -5 and true becomes false. A text cannot be negated;
// it turns into an error with that text as its message, and an error keeps the message it has.
void NegateResult(TQREvResult& result) {
  switch (result.Kind) {
    case resInt:
      // Wraps as the other integer operations do: the smallest Int64 is its own negative.
      result.intResult = QRWrapSub(0, result.intResult);
      break;
    case resDouble:
      result.dblResult = -result.dblResult;
      break;
    case resBool:
      result.booResult = !result.booResult;
      break;
    default:
      result.Kind = resError;
      break;
  }
}

// ===========================================================================
// The queue

TQRFiFo::TQRFiFo() = default;

// The queue owns the elements put into it.
TQRFiFo::~TQRFiFo() {
  for (TQREvElement* e : FiFo) delete e;
}

void TQRFiFo::Put(TQREvElement* value) {
  // Owned here until push_back has succeeded, so that an element is freed when the vector cannot
  // grow.
  std::unique_ptr<TQREvElement> owned(value);
  FiFo.push_back(value);
  owned.release();
}

std::unique_ptr<TQREvElement> TQRFiFo::GetAndFree() {
  if (FiFo.empty()) return nullptr;
  std::unique_ptr<TQREvElement> first(FiFo.front());
  FiFo.erase(FiFo.begin());
  // The remaining elements have moved one place down, so the read position moves with them.
  if (FNextItem > 0) --FNextItem;
  return first;
}

TQREvElement* TQRFiFo::Items(Integer index) const {
  // An index out of range gives nil, so Peek may ask for place 0 of an empty queue.
  return index >= 0 && size_t(index) < FiFo.size() ? FiFo[size_t(index)] : nullptr;
}

// ===========================================================================
// Elements

TQREvElement::TQREvElement() = default;
TQREvElement::~TQREvElement() = default;

// An element that does not override this gives an error and takes nothing from the queue.
void TQREvElement::Value(TQREvResult& result, TQRFiFo*) { result.Kind = resError; }

void TQREvElementConstant::Value(TQREvResult& result, TQRFiFo*) {
  // Field by field: the text of a number constant is empty, and clearing
  // the result's text costs less than assigning an empty one.
  result.Kind = FValue.Kind;
  result.intResult = FValue.intResult;
  result.dblResult = FValue.dblResult;
  result.booResult = FValue.booResult;
  if (FValue.strResult.empty())
    result.strResult.clear();
  else
    result.strResult = FValue.strResult;
}

void TQREvElementString::Value(TQREvResult& result, TQRFiFo*) {
  result.Kind = resString;
  result.strResult = FValue;
}

void TQREvElementError::Value(TQREvResult& result, TQRFiFo*) {
  result.Kind = resError;
  result.strResult = FErrorMessage;
}

void TQREvElementNegate::Value(TQREvResult& result, TQRFiFo* fifo) {
  TQRNestingLevel level;
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  TQREvElement* next = fifo->Get();
  if (!next) {
    result.Kind = resError;
    return;
  }
  // The operand draws its own operands in turn, so afterwards the queue stands just behind the
  // whole operand.
  next->Value(result, fifo);
  NegateResult(result);
}

// The queue holds the operator, then all of the left operand, then all of the right. For 2+3*4
// that is + 2 * 3 4: the plus reads 2 and then asks the star, which reads 3 and 4. Both operands
// are evaluated even for AND and OR or after an error on the left, as skipping one would leave its
// elements for the next reader.
void TQREvElementOperator::Value(TQREvResult& result, TQRFiFo* fifo) {
  TQRNestingLevel level;
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  // The left operand is evaluated into the result itself (every element
  // sets its result whole), so that its text is not copied once more.
  TQREvResult& left = result;
  TQREvResult right;
  if (TQREvElement* e = fifo->Get())
    e->Value(left, fifo);
  else
    MakeErrorResult(left, SQREvIncomplete);
  if (TQREvElement* e = fifo->Get())
    e->Value(right, fifo);
  else
    MakeErrorResult(right, SQREvIncomplete);
  // With two errors the left one wins; it lies in the result already.
  if (left.Kind == resError) return;
  if (right.Kind == resError) {
    result = std::move(right);
    return;
  }
  QRCoerceOperands(left, right);

  // One body for the six relations, chosen by the kind both operands now share. opText names a
  // relation of order, which Booleans refuse; nil marks "=" and "<>", which they allow.
  auto compare = [&](auto cmpInt, auto cmpDouble, auto cmpString, const char16_t* opText) {
    switch (left.Kind) {
      case resInt:
        // `left` is the result itself, so nothing but Kind may be overwritten before the operands
        // are read.
        result.Kind = resBool;
        result.booResult = cmpInt(left.intResult, right.intResult);
        break;
      case resDouble:
        result.Kind = resBool;
        result.booResult = cmpDouble(left.dblResult, right.dblResult);
        break;
      case resString:
        result.Kind = resBool;
        // A number beside a text has become text by now, so 10 < '9' holds: "10" sorts before "9".
        result.booResult = cmpString(left.strResult.compare(right.strResult));
        break;
      default:  // resBool
        if (opText) {
          MakeErrorResult(result, Format(SQREvBoolOperator, {String(opText)}));
        } else {
          result.Kind = resBool;
          result.booResult = cmpInt(Int64(left.booResult), Int64(right.booResult));
        }
        break;
    }
  };

  switch (FOpCode) {
    case opLess:
      compare([](Int64 l, Int64 r) { return l < r; }, [](double l, double r) { return l < r; },
              [](int c) { return c < 0; }, u"<");
      break;
    case opLessOrEqual:
      compare([](Int64 l, Int64 r) { return l <= r; }, [](double l, double r) { return l <= r; },
              [](int c) { return c <= 0; }, u"<=");
      break;
    case opGreater:
      compare([](Int64 l, Int64 r) { return l > r; }, [](double l, double r) { return l > r; },
              [](int c) { return c > 0; }, u">");
      break;
    case opGreaterOrEqual:
      compare([](Int64 l, Int64 r) { return l >= r; }, [](double l, double r) { return l >= r; },
              [](int c) { return c >= 0; }, u">=");
      break;
    case opEqual:
      compare([](Int64 l, Int64 r) { return l == r; }, [](double l, double r) { return l == r; },
              [](int c) { return c == 0; }, nullptr);
      break;
    case opUnequal:
      compare([](Int64 l, Int64 r) { return l != r; }, [](double l, double r) { return l != r; },
              [](int c) { return c != 0; }, nullptr);
      break;
    case opPlus:
      // Kind need not be set in these cases: the left operand lies in the result and has the right
      // kind, only the value changes.
      switch (left.Kind) {
        case resInt: result.intResult = QRWrapAdd(left.intResult, right.intResult); break;
        case resDouble: result.dblResult = left.dblResult + right.dblResult; break;
        case resString:
          // Joined in the result, which holds the left operand (a caller
          // that keeps its result across rows allocates nothing).
          result.strResult.append(right.strResult);
          break;
        default: MakeErrorResult(result, SQREvAddBool); break;
      }
      break;
    case opMinus:
      switch (left.Kind) {
        case resInt: result.intResult = QRWrapSub(left.intResult, right.intResult); break;
        case resDouble: result.dblResult = left.dblResult - right.dblResult; break;
        case resString: MakeErrorResult(result, SQREvSubString); break;
        default: MakeErrorResult(result, SQREvSubBool); break;
      }
      break;
    case opMul:
      switch (left.Kind) {
        case resInt: result.intResult = QRWrapMul(left.intResult, right.intResult); break;
        case resDouble: result.dblResult = left.dblResult * right.dblResult; break;
        case resString: MakeErrorResult(result, SQREvMulString); break;
        default: MakeErrorResult(result, SQREvMulBool); break;
      }
      break;
    case opDiv:
      switch (left.Kind) {
        // Two integers divide to a double: 7/2 gives 3.5, and 6/2 gives the double 3. A zero
        // divisor gives an error result and no exception.
        case resInt:
          if (right.intResult == 0) {
            MakeErrorResult(result, SQREvDivZero);
          } else {
            result.Kind = resDouble;
            result.dblResult = double(left.intResult) / double(right.intResult);
          }
          break;
        case resDouble:
          if (right.dblResult == 0)
            MakeErrorResult(result, SQREvDivZero);
          else
            result.dblResult = left.dblResult / right.dblResult;
          break;
        case resString: MakeErrorResult(result, SQREvDivString); break;
        default: MakeErrorResult(result, SQREvDivBool); break;
      }
      break;
    case opOr:
    case opAnd: {
      const bool isOr = FOpCode == opOr;
      const String opText = isOr ? u"OR" : u"AND";
      // Integers are combined bit by bit: 6 AND 3 gives 2, 6 OR 3 gives 7. A Boolean beside a
      // number has been turned into text before and is refused as text.
      switch (left.Kind) {
        case resInt:
          result.intResult = isOr ? (left.intResult | right.intResult)
                                  : (left.intResult & right.intResult);
          break;
        case resDouble: MakeErrorResult(result, Format(SQREvNumericOperator, {opText})); break;
        case resString: MakeErrorResult(result, Format(SQREvStringOperator, {opText})); break;
        default:
          result.booResult = isOr ? (left.booResult || right.booResult)
                                  : (left.booResult && right.booResult);
          break;
      }
      break;
    }
    default:
      result.Kind = resError;
      break;
  }
}

// --- functions -----------------------------------------------------------------------

IPtr<IZtList<TQREvResultClass*>> TQREvArgList::New() { return NewObject<TQREvArgList>(); }

TQREvElementFunction::TQREvElementFunction() : ArgList(TQREvArgList::New()) {}

TQREvElementFunction::~TQREvElementFunction() { FreeArguments(); }

void TQREvElementFunction::Value(TQREvResult& result, TQRFiFo* fifo) {
  TQRNestingLevel level;
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  // Stands before GetArguments, so the arguments are freed as well when one of them or Calculate
  // raises, and the next evaluation starts with an empty list.
  struct TFreeOnExit {
    TQREvElementFunction* Self;
    ~TFreeOnExit() { Self->FreeArguments(); }
  } freeOnExit{this};
  GetArguments(fifo);
  // The step comes after the arguments are read and before the value is calculated.
  if (fifo->Aggreg()) AggregateStep();
  Calculate(result);
}

// Reads up to the end marker that ParseFunction puts behind the last argument, or to the end of
// the queue. Each argument's Value takes all of its own elements, the end markers of nested
// functions among them, so the first marker met here is this function's own.
void TQREvElementFunction::GetArguments(TQRFiFo* fifo) {
  for (;;) {
    TQREvElement* e = fifo->Get();
    if (!e || e->IsArgumentEnd()) break;
    auto arg = std::make_unique<TQREvResultClass>();
    TQREvResultClass* raw = arg.get();
    ArgList->Add(raw);
    arg.release();
    // The argument is in the list before it is evaluated, so FreeArguments reaches it when its
    // Value raises.
    e->Value(raw->EvResult, fifo);
  }
}

void TQREvElementFunction::Calculate(TQREvResult& result) { result.Kind = resError; }

void TQREvElementFunction::FreeArguments() {
  if (!ArgList) return;
  const Integer n = ArgList->GetCount();
  // The objects are deleted one by one before the list is cleared; a second call finds the list
  // empty and does nothing.
  for (Integer i = 0; i < n; ++i) delete ArgList->GetItem(i);
  ArgList->Clear();
}

TQREvLazyFunction::TQREvLazyFunction() : fParameters(std::make_unique<rtl::TStringList>()) {
  fParameters->SetOnChange(rtl::MethodOf<&TQREvLazyFunction::ParametersChanged>(this));
}

// The list is destroyed after this body; a change event from it would then reach an element that
// is already going.
TQREvLazyFunction::~TQREvLazyFunction() { fParameters->SetOnChange({}); }

// Takes nothing from the queue: ParseFunction stores the arguments as texts and puts no end
// marker, and Calculate evaluates the texts it needs.
void TQREvLazyFunction::Value(TQREvResult& result, TQRFiFo* fifo) {
  TQRNestingLevel level;
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  if (fifo->Aggreg()) AggregateStep();
  Calculate(result);
}

// Kept queues are found by their index alone, so after a change of the texts they would answer for
// the old ones.
void TQREvLazyFunction::ParametersChanged(TObject*) { fKeptQueues.clear(); }

std::unique_ptr<TQREvaluator> TQREvLazyFunction::CloneEvaluator() const {
  ZT_ASSERT_MSG(fEvaluator, u"Lazy function without its evaluator");
  return fEvaluator->Clone();
}

// Picks the evaluator that works out the argument texts: the kept clone when it is free and still
// like the owner, else a fresh clone for this calculation only. Whether fFresh is set tells the
// other methods which one it is.
TQREvLazyFunction::TArguments::TArguments(TQREvLazyFunction& function) : fFunction(function) {
  ZT_ASSERT_MSG(function.fEvaluator, u"Lazy function without its evaluator");
  // A nested evaluation of this very element (through a host's function)
  // finds the kept clone in use: it works with a clone of its own.
  if (function.fEvaluating) {
    fFresh = function.CloneEvaluator();
    return;
  }
  // The clone's likeness is compared again only when the state of the
  // evaluator or of the clone has been set since it was last found alike.
  const bool knownAlike = function.fKeptClone && function.fKeptStamp != 0 &&
                          function.fKeptStamp == function.fEvaluator->StateStamp() &&
                          function.fKeptCloneStamp == function.fKeptClone->StateStamp();
  if (!knownAlike) {
    // Cleared first, so that the clone is compared again next time if making a new one raises.
    function.fKeptStamp = 0;
    if (!function.fKeptClone || !function.fEvaluator->ClonedAsNow(*function.fKeptClone)) {
      // The queues were parsed by the old clone and hold elements that refer to it, so they go
      // before it does.
      function.fKeptQueues.clear();
      function.fKeptClone = function.CloneEvaluator();
      if (!function.fEvaluator->ClonedAsNow(*function.fKeptClone)) {
        // A clone that holds more than the channel and the data sets is made
        // for each evaluation, as it takes the evaluator's state of the time.
        fFresh = std::move(function.fKeptClone);
        return;
      }
    }
    function.fKeptStamp = function.fEvaluator->StateStamp();
    function.fKeptCloneStamp = function.fKeptClone->StateStamp();
  }
  // Set last, after everything that can raise. The destructor clears it, and that runs only once
  // this constructor has finished.
  function.fEvaluating = true;
}

TQREvLazyFunction::TArguments::~TArguments() {
  // With a fresh clone the flag belongs to an outer calculation that is still under way and must
  // stay set.
  if (!fFresh) fFunction.fEvaluating = false;
}

void TQREvLazyFunction::TArguments::Calculate(TQREvResult& result, Integer index) {
  rtl::TStringList* texts = fFunction.fParameters.get();
  if (fFresh) return fFresh->Calculate(result, texts->Strings(index));
  std::vector<TQRKeptQueue>& kept = fFunction.fKeptQueues;
  // Grown to the highest index asked for. A nested evaluation of this element works with a fresh
  // clone and leaves the vector alone, which matters because `k` refers into it.
  if (size_t(index) >= kept.size()) kept.resize(size_t(index) + 1);
  TQRKeptQueue& k = kept[size_t(index)];
  // What was kept (a constant or a parsed expression) without building the
  // text's callback; parsed and kept on the first call.
  if (fFunction.fKeptClone->CalculateWithKept(result, k)) return;
  fFunction.fKeptClone->CalculateKept(result, [texts, index] { return texts->Strings(index); }, k);
}

// Answers for an argument that was parsed before to a single number constant at this nesting
// level. On nil the caller goes to Calculate, which parses and keeps the text, so the first
// question for an index gives nil. The pointer leads into the kept queue.
const TQREvResult* TQREvLazyFunction::TArguments::KeptConstant(Integer index) const {
  if (fFresh) return nullptr;
  const std::vector<TQRKeptQueue>& kept = fFunction.fKeptQueues;
  if (size_t(index) >= kept.size()) return nullptr;
  const TQRKeptQueue& k = kept[size_t(index)];
  return k.FiFo && k.Level == tQRNesting ? k.ConstantValue : nullptr;
}

// Evaluates the condition and then only the branch it picks, so an error in the other branch never
// shows.
void TQREvIfFunction::Calculate(TQREvResult& result) {
  TQRNestingLevel level(QRLazyWeight);
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  TArguments c(*this);
  if (fParameters->Count() != 3) return MakeErrorResult(result, Format(SQREvBadParameters, {String(u"IF")}));
  TQREvResult cond;
  c.Calculate(cond, 0);
  // A failed condition becomes the result, unless the host's setting counts it as false.
  if (cond.Kind == resError) {
    if (QRIsIfErrorAsFalse())
      c.Calculate(result, 2);
    else
      MakeErrorResult(result, cond.strResult);
  } else if (cond.Kind == resBool && cond.booResult) {
    c.Calculate(result, 1);
  } else {
    // Everything but the Boolean true lands here: a condition that gives the integer 1 picks the
    // third argument too.
    c.Calculate(result, 2);
  }
}

// The arguments are a selector, pairs of case and value, and a last value for no match; hence an
// even number, 4 or more. Of six arguments the cases stand at 1 and 3, their values at 2 and 4,
// and the value for no match at 5.
void TQREvIfCaseFunction::Calculate(TQREvResult& result) {
  TQRNestingLevel level(QRLazyWeight);
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  TArguments c(*this);
  // Set in advance for the returns below, which then add only the message.
  result.Kind = resError;
  const Integer n = fParameters->Count();
  if (n < 4 || n % 2 != 0)
    return MakeErrorResult(result, Format(SQREvBadParameters, {String(u"IfCase")}));
  TQREvResult selector;
  c.Calculate(selector, 0);
  if (selector.Kind == resError) {
    result.strResult = selector.strResult;
    return;
  }
  Integer chosen = n - 1;
  for (Integer i = 1; i <= n - 3; i += 2) {
    // A case that is a number constant is compared where it is kept.
    if (const TQREvResult* kept = c.KeptConstant(i)) {
      if (QRSameResult(selector, *kept)) {
        chosen = i + 1;
        break;
      }
      continue;
    }
    TQREvResult v;
    c.Calculate(v, i);
    // A case that fails before a match is found makes the whole result an error. Cases behind the
    // match are not evaluated.
    if (v.Kind == resError) {
      result.strResult = v.strResult;
      return;
    }
    if (QRSameResult(selector, v)) {
      chosen = i + 1;
      break;
    }
  }
  c.Calculate(result, chosen);
}

// Only EDataProtection leads to the second argument; an error result of the first is passed on,
// and other exceptions go through.
void TQREvZtDataProtectionCatchFunction::Calculate(TQREvResult& result) {
  TQRNestingLevel level(QRLazyWeight);
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  TArguments c(*this);
  if (fParameters->Count() != 2)
    return MakeErrorResult(result, Format(SQREvBadParameters, {String(u"ZtDataProtectionCatch")}));
  try {
    c.Calculate(result, 0);
  } catch (const EDataProtection&) {
    // The first argument's queue has been given back to its keeper while the exception passed, so
    // it can serve again at the next call.
    c.Calculate(result, 1);
  }
}

// --- data fields ----------------------------------------------------------------------

TQREvElementDataField::TQREvElementDataField(vcl::TField* field)
    : FDataSet(field->DataSet()), FFieldNo(field->Index()), FField(field) {}

void TQREvElementDataField::Value(TQREvResult& result, TQRFiFo*) {
  // Default fields may have been made anew (the data set was reopened):
  // take the field at its place again.
  if (FDataSet && FDataSet->DefaultFields()) FField = FDataSet->Fields()->Fields(FFieldNo);
  vcl::TField* f = FField;
  // The class tests run only when the field object is another than last time; for further rows the
  // switch follows directly.
  if (f != fReadingOf) {
    // By class, in this order (a class matches its descendants too).
    if (typeid(*f) == typeid(vcl::TWideStringField))
      fReading = frWideStringValue;
    else if (dynamic_cast<vcl::TWideStringField*>(f))
      fReading = frWideString;
    else if (dynamic_cast<vcl::TIntegerField*>(f) || dynamic_cast<vcl::TLargeintField*>(f))
      fReading = frInteger;
    else if (dynamic_cast<vcl::TFloatField*>(f) || dynamic_cast<vcl::TBCDField*>(f))
      fReading = frFloat;
    else if (dynamic_cast<vcl::TBooleanField*>(f))
      fReading = frBoolean;
    else if (dynamic_cast<vcl::TDateTimeField*>(f))
      fReading = frDateTime;
    else if (dynamic_cast<vcl::TBlobField*>(f))
      fReading = frBlob;
    else
      fReading = frOther;
    fReadingOf = f;
  }
  switch (fReading) {
    case frWideStringValue:
      // Read into the result's own storage (AsString gives "" for null).
      result.Kind = resString;
      if (!static_cast<vcl::TWideStringField*>(f)->GetValue(result.strResult)) result.strResult.clear();
      break;
    case frWideString:
    case frBlob:
      result.Kind = resString;
      result.strResult = f->AsString();
      break;
    case frInteger:
      result.Kind = resInt;
      result.intResult = f->AsLargeInt();
      break;
    case frFloat:
      result.Kind = resDouble;
      result.dblResult = f->AsFloat();
      break;
    case frBoolean:
      result.Kind = resBool;
      result.booResult = f->AsBoolean();
      break;
    // A date gives text and not a number, so the operators treat it as text. A value that IsZero6
    // takes for zero gives the empty text.
    case frDateTime: {
      result.Kind = resString;
      const TDateTime value = f->AsDateTime();
      result.strResult =
          ZRLFloat::IsZero6(value) ? String() : CFxDateTime::FormatDateTime(u"", f->AsFloat());
      break;
    }
    default:
      MakeErrorResult(result, Format(SQREvUnknownFieldType, {f->FieldName()}));
      break;
  }
}

TQREvElementMultiPointField::TQREvElementMultiPointField(StringView expression,
                                                         StringView dataSetName,
                                                         StringView fieldName,
                                                         IPtr<IZtList<vcl::TDataSet*>> dataSets,
                                                         StringView reportChannel)
    : fDataSets(std::move(dataSets)),
      fDataSetName(dataSetName),
      FFieldName(fieldName),
      fExpression(expression) {
  fReportChannel = String(reportChannel);
}

// Resolves a name with two dots through the report channel: the data set supplies the text of the
// field, and the channel makes the value from it and the full expression. The set is looked up at
// each evaluation, so one that was closed at the last may be found now.
void TQREvElementMultiPointField::Value(TQREvResult& result, TQRFiFo*) {
  vcl::TDataSet* dataSet = nullptr;
  if (fDataSets) {
    const Integer n = fDataSets->GetCount();
    for (Integer i = 0; i < n; ++i) {
      vcl::TDataSet* d = fDataSets->GetItem(i);
      // fDataSetName was put in upper case by ParseDataField, so only the set's own name is
      // converted.
      if (d && d->Active() && ZRLString::AnsiUpperCase(d->Name()) == fDataSetName) {
        dataSet = d;
        break;
      }
    }
  }
  // The position counts from 1: in "A.B.C" the second dot is at 4, and the three characters before
  // it, "A.B", are the prefix.
  const Integer second = ZtPosOfSecondDot(fExpression);
  const String prefix = second > 0 ? fExpression.substr(0, size_t(second - 1)) : fExpression;

  auto registry = IntfCast<IZtReportChannelACe>(ZtTopContext());
  TZtReportChannelItem* item = registry->GetChannel(fReportChannel);
  if (!item || !item->Channel())
    return MakeErrorResult(result, Format(SQREvNoChannel, {fReportChannel}));
  TZtReportChannel* channel = item->Channel();

  const String classText = channel->GetDefinition(prefix, true);
  if (!classText.empty() && ZRLGuid::Compare(ZRLGuid::Unpack(classText), QREvOwnIDClass)) {
    // For this class the value is reached through the ID field: "ORD.REF.NAME" becomes
    // "ORD.ID.REF.NAME", and ID is the field read. The change stays with the element, so the next
    // evaluation starts from the prefix "ORD.ID".
    fExpression = ZRLString::SearchReplace(fExpression, prefix,
                                           fDataSetName + u".ID." + FFieldName, TZRLSROptions());
    FFieldName = u"ID";
  }
  vcl::TField* field = dataSet ? dataSet->FindField(FFieldName) : nullptr;
  if (field)
    channel->GetFieldValue(result, u"", fExpression, field->AsString());
  else
    MakeErrorResult(result, Format(SQREvReportNeedsField, {fDataSetName, FFieldName}));
}

// ===========================================================================
// The evaluator

TQREvaluator::TQREvaluator() = default;

TQREvaluator::~TQREvaluator() {
  if (FPrepared) UnPrepare();
}

bool TQREvaluator::IsAggreg() const {
  if (!FPrepared || !FiFo) return false;
  for (Integer i = 0; i < FiFo->Count(); ++i)
    if (FiFo->Items(i)->IsAggreg()) return true;
  return false;
}

bool TQREvaluator::Aggregate() const { return FiFo && FiFo->Aggreg(); }

// Without a queue the setting is lost without notice, so it has to come after Prepare.
void TQREvaluator::SetAggregate(bool value) {
  if (FiFo) FiFo->SetAggreg(value);
}

// Parses the text into a new queue. Mistakes in the text become error elements and not exceptions,
// so the evaluator counts as prepared even then and reports the mistake when it is evaluated.
void TQREvaluator::Prepare(StringView strExpr) {
  if (FPrepared) UnPrepare();
  FiFo.reset();
  BeforePrepare(strExpr);
  FiFo = std::make_unique<TQRFiFo>();
  // Both start true and the parse steps clear them: fParseReusable as soon as the meaning of a
  // name is involved, fParseResolved when a name was found nowhere.
  fParseReusable = true;
  fParseResolved = true;
  TQRTextScans scans;
  // Puts the outer scans back on every exit. The scans live for this parse only, as the elements
  // hold copies of the texts they need.
  struct TScansScope {
    TQREvaluator* Self;
    TQRTextScans* Outer;
    ~TScansScope() { Self->fScans = Outer; }
  } scope{this, std::exchange(fScans, &scans)};
  // An empty expression is parsed as the constant ' ' and gives a single blank, where empty text
  // would give an error.
  const TQRTextScan text(strExpr.empty() ? StringView(u"' '") : strExpr);
  TQREvResult scratch;
  ParseRelation(TQRText(text, 0, text.Text().size()), scratch);
  // Reached only when the parse has not raised.
  FPrepared = true;
}

void TQREvaluator::UnPrepare() {
  FiFo.reset();
  FPrepared = false;
}

void TQREvaluator::Reset() {
  if (!FiFo) return;
  for (Integer i = 0; i < FiFo->Count(); ++i) FiFo->Items(i)->Reset();
}

void TQREvaluator::Value(TQREvResult& result) {
  if (!FPrepared || !FiFo) throw Exception(SQREvNotPrepared);
  BeforeValue();
  // Goes back to the first element, so that one Prepare serves any number of evaluations.
  FiFo->Start();
  TQREvElement* first = FiFo->Get();
  // Parsing may leave the queue empty, for example when the only name in the text was found
  // nowhere.
  if (!first) {
    result.Kind = resError;
    return;
  }
  first->Value(result, FiFo.get());
}

// Prepares, evaluates and lets go in one call. When the text holds no names, its queue is set
// aside for the next call with the same text.
void TQREvaluator::Calculate(TQREvResult& result, StringView strExpr) {
  const Integer level = tQRNesting;
  // The nesting level belongs to the key: a text that runs into the nesting limit deep down holds
  // an error element there, and would parse in full further up.
  const bool kept = fKeptFiFo && fKeptText == strExpr && fKeptLevel == level;
  if (kept) {
    // The same text parsed to elements that depend on nothing else: the
    // queue of the last call serves again.
    if (FPrepared) UnPrepare();
    BeforePrepare(strExpr);
    FiFo = std::move(fKeptFiFo);
    FiFo->SetAggreg(false);
    // Prepare does not run on this path, so the flag is set by hand; the test after the evaluation
    // reads it to keep the queue once more.
    fParseReusable = true;
    FPrepared = true;
  } else {
    Prepare(strExpr);
  }
  // If this raises, the queue stays with the evaluator, still marked as prepared, and the next
  // call begins by dropping it.
  Value(result);
  if (fParseReusable && FiFo) {
    if (!kept) {
      fKeptText = String(strExpr);
      fKeptLevel = level;
    }
    fKeptFiFo = std::move(FiFo);
    FPrepared = false;
  } else {
    UnPrepare();
  }
}

namespace {

// Gives a kept queue back to its keeper after the value, also when the
// value raises (the elements free what they hold on every exit).
struct TQRGiveBackKept {
  std::unique_ptr<TQRFiFo>& FiFo;
  bool& Prepared;
  TQRKeptQueue& Kept;
  // Initialised after FiFo, by the order of declaration. The address is only compared and never
  // followed.
  const TQRFiFo* Taken = FiFo.get();
  ~TQRGiveBackKept() {
    // A queue other than the one taken has no known constant.
    if (FiFo.get() != Taken) {
      Kept.Constant = nullptr;
      Kept.ConstantValue = nullptr;
    }
    Kept.FiFo = std::move(FiFo);
    Prepared = false;
  }
};

}  // namespace

// False means that nothing was done and the caller has to parse the text. That is so before the
// first parse and when the nesting level differs from the one the queue was parsed at.
bool TQREvaluator::CalculateWithKept(TQREvResult& result, TQRKeptQueue& kept) {
  if (!kept.FiFo || kept.Level != tQRNesting) return false;
  // A single element that needs nothing from the evaluator is asked directly, and the queue stays
  // with its keeper.
  if (kept.Constant) {
    kept.Constant->Value(result, kept.FiFo.get());
    return true;
  }
  if (FPrepared) UnPrepare();
  FiFo = std::move(kept.FiFo);
  FiFo->SetAggreg(false);
  // Elements may still hold state from their last evaluation, which freshly parsed ones would not
  // have.
  for (Integer i = 0; i < FiFo->Count(); ++i) FiFo->Items(i)->Reset();
  FPrepared = true;
  TQRGiveBackKept giveBack{FiFo, FPrepared, kept};
  Value(result);
  return true;
}

// `text` is called only when there is something to parse, so a kept argument never costs the
// making of its text.
void TQREvaluator::CalculateKept(TQREvResult& result, const std::function<String()>& text, TQRKeptQueue& kept) {
  if (CalculateWithKept(result, kept)) return;
  const Integer level = tQRNesting;
  // The two pointers lead into elements of this queue, so all three are cleared together.
  kept.FiFo.reset();
  kept.Constant = nullptr;
  kept.ConstantValue = nullptr;
  Prepare(text());
  // Two kinds of failure have to be told: a name found nowhere puts no element and shows only in
  // fParseResolved, while other mistakes leave an error element, which the loop finds.
  bool keep = fParseResolved;
  for (Integer i = 0; keep && i < FiFo->Count(); ++i)
    keep = !dynamic_cast<TQREvElementError*>(FiFo->Items(i));
  if (!keep) {
    // Parsed again at the next call, as the names may resolve by then.
    Value(result);
    UnPrepare();
    return;
  }
  kept.Level = level;
  if (FiFo->Count() == 1) {
    TQREvElement* only = FiFo->Items(0);
    // The exact class is asked for, since a descendant could calculate its value in another way.
    if (typeid(*only) == typeid(TQREvElementConstant)) {
      kept.Constant = only;
      const TQREvResult& value = static_cast<TQREvElementConstant*>(only)->StoredValue();
      // IfCase compares ConstantValue without testing for an error, so an error constant gets none
      // and takes the way through Calculate.
      if (value.Kind != resError) kept.ConstantValue = &value;
    } else if (typeid(*only) == typeid(TQREvElementString)) {
      kept.Constant = only;
    } else if (typeid(*only) == typeid(TQREvElementDataField) && typeid(*this) == typeid(TQREvaluator)) {
      // A field needs no reset, and the plain evaluator does nothing before
      // a value: the field is read directly.
      kept.Constant = only;
    }
  }
  // Level and pointers have to be set before this, because the queue goes to `kept` as soon as the
  // evaluation ends.
  TQRGiveBackKept giveBack{FiFo, FPrepared, kept};
  Value(result);
}

// Tells a lazy function whether its kept clone may stand for this evaluator. A derived evaluator
// can hold state that is not compared here, so only two objects of the plain class are ever found
// alike.
bool TQREvaluator::ClonedAsNow(const TQREvaluator& clone) const {
  if (typeid(*this) != typeid(TQREvaluator) || typeid(clone) != typeid(TQREvaluator)) return false;
  if (clone.fReportChannel != fReportChannel) return false;
  // A missing list counts as an empty one.
  const Integer n = FDataSets ? FDataSets->GetCount() : 0;
  if ((clone.FDataSets ? clone.FDataSets->GetCount() : 0) != n) return false;
  // The order matters too, as a field name without a data set is taken from the first active set
  // that has it.
  for (Integer i = 0; i < n; ++i)
    if (clone.FDataSets->GetItem(i) != FDataSets->GetItem(i)) return false;
  return true;
}

// Evaluates once with aggregation on, for the steps the functions take; the value is thrown away.
// The flag is cleared on every exit, so that a later Value does not step again.
void TQREvaluator::DoAggregate() {
  SetAggregate(true);
  struct TAggregateOff {
    TQREvaluator* Self;
    ~TAggregateOff() { Self->SetAggregate(false); }
  } off{this};
  TQREvResult scratch;
  // EDataProtection ends this run quietly; functions not reached by then take no step for it.
  try {
    Value(scratch);
  } catch (const EDataProtection&) {
  }
}

String TQREvaluator::AsString() {
  TQREvResult r;
  Value(r);
  return ResultToString(r);
}

Integer TQREvaluator::AsInteger() {
  TQREvResult r;
  Value(r);
  switch (r.Kind) {
    case resInt:
      // Keeps the low 32 bits: 4294967297 gives 1.
      return Integer(std::uint32_t(UInt64(r.intResult)));
    case resDouble:
      // Rounded to 64 bits first, which raises for NaN and for values out of range, and then cut
      // to 32 bits.
      return Integer(std::uint32_t(UInt64(QRRoundToInt64(r.dblResult))));
    default:
      throw Exception(SQREvNotNumeric);
  }
}

double TQREvaluator::AsFloat() {
  TQREvResult r;
  Value(r);
  switch (r.Kind) {
    case resInt:
      return double(r.intResult);
    case resDouble:
      return r.dblResult;
    default:
      throw Exception(SQREvNotNumeric);
  }
}

bool TQREvaluator::AsBoolean() {
  TQREvResult r;
  Value(r);
  if (r.Kind == resBool) return r.booResult;
  // The texts TRUE and FALSE pass in any case of letters; other texts, numbers and errors raise.
  if (r.Kind == resString) {
    const String upper = ZRLString::AnsiUpperCase(r.strResult);
    if (upper == u"TRUE") return true;
    if (upper == u"FALSE") return false;
  }
  throw Exception(SQREvNotBoolean);
}

Variant TQREvaluator::AsVariant() {
  TQREvResult r;
  Value(r);
  switch (r.Kind) {
    case resInt:
      return Variant(r.intResult);
    case resDouble:
      return Variant(r.dblResult);
    case resString:
      return Variant(r.strResult);
    case resBool:
      return Variant(r.booResult);
    default:
      throw Exception(Format(SQREvExpressionError, {r.strResult}));
  }
}

// Remembers one text and the statement cut from it, so that asking again for the same text, row
// after row, costs one comparison. The reference holds until a call with another text.
const String& TQREvaluator::StatementOf(StringView text) {
  // The flag is needed because an empty first text would equal the still empty fLastRawText.
  if (!fHasLastStatement || fLastRawText != text) {
    fLastRawText = String(text);
    String work = fLastRawText;
    ZtRemoveBraceComments(work);
    fLastStatement = ZtExtractStatement(work, u';');
    fHasLastStatement = true;
  }
  return fLastStatement;
}

// Answers with data instead of raising: errors and exceptions are described in the result, apart
// from the two codes passed on below.
TZtEvalConditionResult TQREvaluator::EvalCondition(StringView condition) {
  TZtEvalConditionResult r;
  try {
    // A copy, since an evaluation that comes back to this evaluator could replace the remembered
    // statement.
    const String statement = StatementOf(condition);
    // No condition counts as one that holds.
    if (ZtTextIsVoid(statement)) {
      r.Data = true;
      return r;
    }
    TQREvResult v;
    Calculate(v, statement);
    // Every kind but an error is read as a truth value: 0 is false and any other number true, and
    // a text is true unless it is void.
    switch (v.Kind) {
      case resInt: r.Data = v.intResult != 0; break;
      case resDouble: r.Data = v.dblResult != 0; break;
      case resString: r.Data = !ZtTextIsVoid(v.strResult); break;
      case resBool: r.Data = v.booResult; break;
      default:
        r.ExceptionType = ZtEvETException;
        r.ExceptionError = v.strResult;
        break;
    }
  } catch (const EDataProtection& e) {
    r.ExceptionType = ZtEvETDataProtection;
    r.ExceptionError = e.Message();
  } catch (const ZtError& e) {
    // Errors with these two codes go on to the caller. EvalDisplay lets none of them through and
    // reports the code instead.
    if (e.ErrorCode() == 15000 || e.ErrorCode() == 15001) throw;
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
  } catch (const Exception& e) {
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
  }
  return r;
}

TZtEvalDisplayResult TQREvaluator::EvalDisplay(StringView expression, StringView floatMask) {
  TZtEvalDisplayResult r;
  // A void expression shows nothing: the result goes back as it was made, without an exception
  // type set.
  if (ZtTextIsVoid(expression)) return r;
  try {
    const String statement = StatementOf(expression);
    TQREvResult v;
    Calculate(v, statement);
    switch (v.Kind) {
      case resInt:
        // Above 2^53 a double cannot hold each integer, so DataExt may be rounded while Data
        // without a mask still shows all digits.
        r.DataExt = double(v.intResult);
        r.Data = floatMask.empty()
                     ? IntToStr(v.intResult)
                     : FormatFloat(floatMask, double(v.intResult), ZRLFormatSettings::Current());
        break;
      case resDouble:
        r.DataExt = v.dblResult;
        r.Data = floatMask.empty() ? FloatToStr(v.dblResult)
                                   : FormatFloat(floatMask, v.dblResult, ZRLFormatSettings::Current());
        break;
      case resString:
        r.Data = v.strResult;
        r.DataIsString = true;
        break;
      case resBool:
        r.DataBool = v.booResult;
        r.Data = ZtBoolToYesNoWord(v.booResult);
        break;
      default:
        r.ExceptionType = ZtEvETException;
        r.ExceptionError = v.strResult;
        break;
    }
  } catch (const EDataProtection& e) {
    r.ExceptionType = ZtEvETDataProtection;
    r.ExceptionError = e.Message();
  } catch (const ZtError& e) {
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
    r.ExceptionCode = e.ErrorCode();
  } catch (const Exception& e) {
    r.ExceptionType = ZtEvETException;
    r.ExceptionError = e.Message();
  }
  return r;
}

// Adds the sets behind those already there; to replace them, call it with nil first. The evaluator
// keeps a list of its own, so later changes to the caller's list do not reach it.
void TQREvaluator::SetDataSetsList(IZtList<vcl::TDataSet*>* dataSets) {
  // Stamped on both paths, so that lazy functions compare their kept clones again.
  fStateStamp = QRNewStateStamp();
  if (!dataSets) {
    FDataSets = nullptr;
    return;
  }
  const std::vector<vcl::TDataSet*> items = dataSets->ToArray();
  if (!FDataSets) FDataSets = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  FDataSets->AddRange(std::span<vcl::TDataSet* const>(items));
}

void TQREvaluator::FillDataSetsList(IZtList<vcl::TDataSet*>* dataSets) {
  ZT_ASSERT(dataSets);
  // Makes the evaluator's list when it has none, so afterwards FDataSets is set, if only to an
  // empty list.
  if (!FDataSets) FDataSets = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  const std::vector<vcl::TDataSet*> items = FDataSets->ToArray();
  dataSets->AddRange(std::span<vcl::TDataSet* const>(items));
}

std::unique_ptr<TQREvaluator> TQREvaluator::Clone() {
  std::unique_ptr<TQREvaluator> copy = NewInstance();
  copy->Assign(this);
  return copy;
}

// Takes over the report channel and the data sets only; the environment, the prepared queue and
// the remembered statement are not copied. Sets that the target already holds stay, with the
// source's behind them.
void TQREvaluator::Assign(TQREvaluator* source) {
  // Setting the data sets below stamps the new state, the channel's too.
  fReportChannel = source->fReportChannel;
  IPtr<IZtList<vcl::TDataSet*>> list = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  source->FillDataSetsList(list.get());
  SetDataSetsList(list.get());
}

std::unique_ptr<TQREvaluator> TQREvaluator::NewInstance() const {
  return std::make_unique<TQREvaluator>();
}

// --- the parser ------------------------------------------------------------------------

void TQREvaluator::PutElement(std::unique_ptr<TQREvElement> element) { FiFo->Put(std::move(element)); }

void TQREvaluator::PutError(TQREvResult& result, String message) {
  // Has to come first, as the next line moves the message into the element.
  MakeErrorResult(result, message);
  PutElement(std::make_unique<TQREvElementError>(std::move(message)));
}

void TQREvaluator::ParseTooDeep(TQREvResult& result) {
  // The nesting of the surrounding evaluation decides this outcome too: a
  // kept parse is kept with the level it started at.
  PutError(result, QRTooDeepMessage());
}

// Splits at the first top-level relation and puts the operator before its two sides. The sides go
// to ParseSum, which knows no relations, so a second one needs parentheses. Relations bind
// loosest: "a=1 and b=2" is split at the first "=", and has to be written "(a=1) and (b=2)" to
// join two comparisons.
void TQREvaluator::ParseRelation(const TQRText& text, TQREvResult& result) {
  TQRNestingLevel level;
  if (!level.Ok()) return ParseTooDeep(result);
  // Stops before the last character, so that text[i + 1] exists and an operator always has
  // something on its right.
  for (size_t i = text.NextTopLevel(0); i + 1 < text.size(); i = text.NextTopLevel(i + 1)) {
    // A character at the very start has no left operand, so it is left to the steps below, which
    // read it as a sign or report it.
    if (i == 0) continue;
    const Char c = text[i];
    TQREvOperator op;
    size_t len = 1;
    const Char next = text[i + 1];
    if (c == u'<') {
      if (next == u'>') {
        op = opUnequal;
        len = 2;
      } else if (next == u'=') {
        op = opLessOrEqual;
        len = 2;
      } else {
        op = opLess;
      }
    } else if (c == u'=') {
      op = opEqual;
    } else if (c == u'>') {
      if (next == u'=') {
        op = opGreaterOrEqual;
        len = 2;
      } else {
        op = opGreater;
      }
    } else {
      continue;
    }
    PutElement(std::make_unique<TQREvElementOperator>(op));
    ParseSum(text.Sub(0, i), result);
    ParseSum(text.Sub(i + len), result);
    return;
  }
  ParseSum(text, result);
}

// Splits at the first "+", "-" or OR. The rest becomes one operand, so chains nest to the right,
// and the swap after a minus keeps the usual value: 10-3+2 is read as 10-(3-2), which is 9.
void TQREvaluator::ParseSum(const TQRText& text, TQREvResult& result) {
  TQRNestingLevel level;
  if (!level.Ok()) return ParseTooDeep(result);
  for (size_t i = text.NextTopLevel(0); i + 1 < text.size(); i = text.NextTopLevel(i + 1)) {
    if (i == 0) continue;
    const Char c = text[i];
    if (c == u'+') {
      PutElement(std::make_unique<TQREvElementOperator>(opPlus));
      ParseTerm(text.Sub(0, i), result);
      ParseSumOperand(text.Sub(i + 1), result);
      return;
    }
    if (c == u'-' || c == u'\u0096') {
      PutElement(std::make_unique<TQREvElementOperator>(opMinus));
      ParseTerm(text.Sub(0, i), result);
      ParseSumOperand(text.Sub(i + 1).Swap(u'+'), result);
      return;
    }
    // The word needs a blank on both sides. The right part starts at the blank behind it, and
    // ParseFactor trims the spare blanks. OR binds like "+" and AND like "*", so "a or b and c"
    // means a or (b and c).
    if (c == u' ' && text.WordAt(i + 1, u"or ")) {
      PutElement(std::make_unique<TQREvElementOperator>(opOr));
      ParseTerm(text.Sub(0, i + 1), result);
      ParseSum(text.Sub(i + 3), result);
      return;
    }
  }
  ParseTerm(text, result);
}

void TQREvaluator::ParseSumOperand(const TQRText& right, TQREvResult& result) {
  // A sign right after the operator reads as it does after a blank ("2 - -3":
  // an empty operand before it), so that removing the blanks never changes
  // the value; the minus's swap would otherwise read "2--3" as 2 - 3.
  if (right.size() < 2 || (right[0] != u'+' && right[0] != u'-')) return ParseSum(right, result);
  // Made once; it views a literal, which lasts as long as the program.
  static const TQRTextScan blank(u" ");
  const bool minus = right[0] == u'-';
  PutElement(std::make_unique<TQREvElementOperator>(minus ? opMinus : opPlus));
  // The blank trims to nothing and becomes an error element, so "2--3" gives an error value just
  // as "2 - -3" does.
  ParseTerm(TQRText(blank, 0, 1), result);
  ParseSum(minus ? right.Sub(1).Swap(u'+') : right.Sub(1), result);
}

// The same scheme as ParseSum, one step tighter: 12/3*2 is read as 12/(3/2), which is 8, the value
// from left to right.
void TQREvaluator::ParseTerm(const TQRText& text, TQREvResult& result) {
  TQRNestingLevel level;
  if (!level.Ok()) return ParseTooDeep(result);
  for (size_t i = text.NextTopLevel(0); i + 1 < text.size(); i = text.NextTopLevel(i + 1)) {
    if (i == 0) continue;
    const Char c = text[i];
    if (c == u'*') {
      PutElement(std::make_unique<TQREvElementOperator>(opMul));
      ParseFactor(text.Sub(0, i), result);
      ParseTerm(text.Sub(i + 1), result);
      return;
    }
    if (c == u'/') {
      PutElement(std::make_unique<TQREvElementOperator>(opDiv));
      ParseFactor(text.Sub(0, i), result);
      ParseTerm(text.Sub(i + 1).Swap(u'*'), result);
      return;
    }
    if (c == u' ' && text.WordAt(i + 1, u"and ")) {
      PutElement(std::make_unique<TQREvElementOperator>(opAnd));
      ParseFactor(text.Sub(0, i + 1), result);
      // i + 4 is the blank behind "and".
      ParseTerm(text.Sub(i + 4), result);
      return;
    }
  }
  ParseFactor(text, result);
}

// By now the text holds no operator that the steps above would split at, so its first character
// after the blanks decides what it is.
void TQREvaluator::ParseFactor(const TQRText& text, TQREvResult& result) {
  TQRNestingLevel level;
  if (!level.Ok()) return ParseTooDeep(result);
  const TQRText t = text.TrimBlanks();
  // NOT takes only the factor behind it, since the text was split before: "not a = b" compares
  // (not a) with b.
  if (t.size() > 3 && t.WordAt(0, u"not") && !QRIsWordChar(t[3])) {
    PutElement(std::make_unique<TQREvElementNegate>());
    ParseFactor(t.Sub(3), result);
    return;
  }
  if (t.empty()) return PutError(result, Format(SQREvExpressionError, {String()}));
  // The text without its first and last characters, for quotes and brackets. For a single
  // character Sub(1, 0) would end before it begins, hence the empty part.
  const TQRText inner = t.size() >= 2 ? t.Sub(1, t.size() - 1) : t.Sub(0, 0);
  const Char c = t.front();
  if (QRIsIdentifierStart(c)) {
    ParseIdentifier(t, result);
  } else if (c == u'\'') {
    if (t.back() == u'\'')
      ParseString(inner.Str(), result);
    else
      PutError(result, Format(SQREvMissing, {String(u"'")}));
  } else if (c == u'(') {
    if (t.back() == u')')
      ParseRelation(t.InsideParentheses(), result);
    else
      PutError(result, Format(SQREvMissing, {String(u")")}));
  } else if (c == u'+') {
    ParseFactor(t.Sub(1), result);
  } else if (c == u'-') {
    ParseNegative(t.Sub(1), result);
  } else if (QRIsDigit(c)) {
    ParseNumber(t.Str(), result);
  } else if (c == u'[') {
    if (t.back() == u']')
      ParseDataField(result, inner.Str());
    else
      PutError(result, Format(SQREvMissing, {String(u"]")}));
  } else {
    PutError(result, Format(SQREvExpressionError, {t.Str()}));
  }
}

void TQREvaluator::ParseNegative(const TQRText& text, TQREvResult& result) {
  // "-x" reads as "0-x": the sum splits at that minus at once (its first
  // character is never an operator), so "x" is the right operand with its
  // "+" and "-" swapped; a bare "-" leaves the number "0-".
  TQRNestingLevel level;
  if (!level.Ok()) return ParseTooDeep(result);
  static const TQRTextScan zeroMinus(u"0-");
  if (text.empty()) return ParseTerm(TQRText(zeroMinus, 0, 2), result);
  // The sign is a real subtraction from 0 and not a NegateResult: a Boolean beside the 0 is turned
  // into text, and the minus refuses that.
  PutElement(std::make_unique<TQREvElementOperator>(opMinus));
  // The first character alone: the number 0.
  ParseTerm(TQRText(zeroMinus, 0, 1), result);
  ParseSumOperand(text.Swap(u'+'), result);
}

// Digits alone make an integer, and number characters behind them a double: 12 stays an integer,
// 12.5 does not. Any other character stops the loops before the end, and the text is reported, as
// with "12x".
void TQREvaluator::ParseNumber(StringView text, TQREvResult& result) {
  size_t p = 0;
  while (p < text.size() && QRIsDigit(text[p])) ++p;
  TQREvResultType kind = resInt;
  while (p < text.size() && QRIsNumberChar(text[p])) {
    kind = resDouble;
    ++p;
  }
  String number(text);
  if (p != text.size()) return PutError(result, Format(SQREvBadNumber, {number}));
  TQREvResult value;
  if (kind == resInt) {
    // Digits that do not fit in 64 bits are read as a double instead.
    if (TryStrToInt64(number, value.intResult))
      value.Kind = resInt;
    else
      kind = resDouble;
  }
  if (kind == resDouble) {
    // Expressions are written with a dot, which is exchanged for the separator of the current
    // settings before the conversion. A number reported as bad after this shows the exchanged
    // separator.
    const Char separator = ZRLFormatSettings::Current().DecimalSeparator;
    if (separator != u'.')
      for (Char& ch : number)
        if (ch == u'.') ch = separator;
    if (!TryStrToFloat(number, value.dblResult))
      return PutError(result, Format(SQREvBadNumber, {number}));
    value.Kind = resDouble;
  }
  result = value;
  PutElement(std::make_unique<TQREvElementConstant>(value));
}

// The characters are taken as they stand; two apostrophes in a row inside the text stay two.
void TQREvaluator::ParseString(StringView text, TQREvResult& result) {
  result.Kind = resString;
  PutElement(std::make_unique<TQREvElementString>(String(text)));
}

// Cuts the text at its first "(" into a name and its arguments. Without a "(" the whole text is
// the name, and nil tells ParseFunction that there were no parentheses.
void TQREvaluator::ParseIdentifier(const TQRText& text, TQREvResult& result) {
  const size_t p = text.Find(u'(');
  if (p == String::npos) {
    ParseFunction(result, text.Str(), nullptr);
  } else if (text.back() == u')') {
    const String name = text.Sub(0, p).Str();
    const TQRText arguments = text.ArgumentsAt(p);
    if (text.NestedAfter(p)) {
      // The "(" stands in quotes or brackets: the arguments are a text of
      // their own.
      const TQRTextScan& own = fScans->Add(arguments.Str());
      const TQRText alone(own, 0, own.Text().size());
      ParseFunction(result, name, &alone);
    } else {
      ParseFunction(result, name, &arguments);
    }
  } else {
    // There is a "(" but the text does not end with ")", as in "f(x)y"; an empty name is passed
    // on.
    ParseFunction(result, StringView(), nullptr);
  }
}

// Asks the host's library for the element of this name. A name the library does not know is tried
// as a data field when no arguments follow it, and is an error when some do.
void TQREvaluator::ParseFunction(TQREvResult& result, StringView name, const TQRText* argumentText) {
  // What a name means depends on the registry and the host's library.
  MarkParseNotReusable();
  const String upperName = ZRLString::AnsiUpperCase(name);
  auto registry = IntfCast<IZtReportChannelACe>(ZtTopContext());
  TZtReportChannelItem* item = registry->GetChannel(fReportChannel);
  if (!item) {
    // Nothing is put into the queue; the flag is what makes CalculateKept parse the text again
    // next time.
    fParseResolved = false;
    return;
  }
  const IPtr<IZtObjectSpace> objectSpace = item->GetObjectSpace();
  ZT_ASSERT_MSG(objectSpace, u"Report channel without an object space");
  const IPtr<IZtApplicationContext> context = objectSpace->GetAppContext();
  ZT_ASSERT_MSG(context, u"Object space without an application context");
  IPtr<IInterface> service;
  context->GetExtension(IZtQRFunctionLibrary::IID, service);
  std::unique_ptr<TQREvElement> element = IntfCast<IZtQRFunctionLibrary>(service)->CreateFunction(upperName);
  if (!element)
    element = std::make_unique<TQREvElementError>(Format(SQREvUnknownFunction, {String(name)}));

  auto* lazy = dynamic_cast<TQREvLazyFunction*>(element.get());
  if (lazy) {
    lazy->Parameters()->Clear();
    // The element refers to this evaluator without owning it and clones it when it calculates, so
    // a queue must not outlive the evaluator that parsed it.
    lazy->SetEvaluator(this);
  }
  element->SetReportChannel(fReportChannel);
  // Covers both the error made above and one the library itself may have answered.
  if (dynamic_cast<TQREvElementError*>(element.get())) {
    // Empty parentheses are no arguments: "Total()" reads the name Total.
    if (argumentText && !argumentText->empty()) {
      PutElement(std::move(element));
    } else {
      element.reset();
      ParseDataField(result, upperName);
    }
    return;
  }
  // The function stands before its arguments, as GetArguments expects. `lazy` remains usable,
  // since the queue now owns the element.
  PutElement(std::move(element));

  // The arguments end at each top-level separator; the last character is
  // never taken for one.
  if (argumentText) {
    const TQRText& arguments = *argumentText;
    size_t start = 0;
    for (;;) {
      size_t p = arguments.NextTopLevel(start);
      while (p + 1 < arguments.size() && arguments[p] != ArgumentSeparator) p = arguments.NextTopLevel(p + 1);
      const bool separated = p + 1 < arguments.size();
      // An empty piece before a separator is parsed to an error element, so it keeps its place
      // among the arguments, while an empty list adds none. A lazy function gets every piece as
      // text, the empty one too.
      const TQRText piece = arguments.Sub(start, separated ? p : arguments.size());
      if (lazy)
        lazy->Parameters()->Add(piece.Str());
      else if (separated || !piece.empty())
        ParseRelation(piece, result);
      if (!separated) break;
      start = p + 1;
    }
  } else if (lazy) {
    // Without parentheses a lazy function gets the same single empty text as with empty ones.
    lazy->Parameters()->Add(String());
  }
  // The marker that ends GetArguments; a lazy function reads nothing from the queue and must not
  // leave one there.
  if (!lazy) PutElement(std::make_unique<TQREvElementArgumentEnd>());
}

// Takes FIELD, SET.FIELD or SET.FIELD.REST. Without a set name, the first active data set that has
// the field wins; a name that no set knows goes on to the environment.
void TQREvaluator::ParseDataField(TQREvResult& result, StringView name) {
  // Fields are looked up among the data sets as they are now.
  MarkParseNotReusable();
  if (!FDataSets) return ParseEnvironmentName(result, name);
  const bool multi = ZtPosOfSecondDot(name) > 0;
  const size_t dot = name.find(u'.');
  const String setName =
      (dot != StringView::npos && dot > 0) ? ZRLString::AnsiUpperCase(name.substr(0, dot)) : String();
  String fieldName;
  if (dot == StringView::npos) {
    fieldName = ZRLString::AnsiUpperCase(name);
  } else if (multi) {
    // For "A.B.C" the second dot has index 3, and the one character between the dots, "B", is the
    // field name.
    const size_t second = size_t(ZtPosOfSecondDot(name) - 1);
    fieldName = ZRLString::AnsiUpperCase(name.substr(dot + 1, second - dot - 1));
  } else {
    fieldName = ZRLString::AnsiUpperCase(name.substr(dot + 1));
  }

  vcl::TField* field = nullptr;
  const Integer n = FDataSets->GetCount();
  for (Integer i = 0; i < n && !field; ++i) {
    vcl::TDataSet* d = FDataSets->GetItem(i);
    if (!d || !d->Active()) continue;
    if (setName.empty()) {
      field = d->FindField(fieldName);
    } else if (ZRLString::AnsiUpperCase(d->Name()) == setName) {
      field = d->FindField(fieldName);
      // The first active set of that name settles the search, whether it has the field or not.
      break;
    }
  }
  if (!field) return ParseEnvironmentName(result, name);

  // The kind noted here serves the parse only; the kind of the value is decided when the element
  // is evaluated, where a date, for one, gives text.
  switch (field->DataType()) {
    case vcl::ftString:
    case vcl::ftFixedChar:
    case vcl::ftWideString:
      result.Kind = resString;
      break;
    case vcl::ftSmallint:
    case vcl::ftInteger:
    case vcl::ftWord:
    case vcl::ftLargeint:
      result.Kind = resInt;
      break;
    case vcl::ftBoolean:
      result.Kind = resBool;
      break;
    case vcl::ftFloat:
    case vcl::ftCurrency:
    case vcl::ftDate:
    case vcl::ftTime:
    case vcl::ftDateTime:
      result.Kind = resDouble;
      break;
    default:
      result.Kind = resError;
      break;
  }
  // The element for two dots keeps the names and shares the list, so it also sees sets that are
  // added to it later; the plain one holds on to the field found now.
  if (multi)
    PutElement(std::make_unique<TQREvElementMultiPointField>(name, setName, fieldName, FDataSets,
                                                             fReportChannel));
  else
    PutElement(std::make_unique<TQREvElementDataField>(field));
}

// The last place a name is looked up. Environment answers unknown names with an error element,
// which counts as not found here: nothing is put, and the parse is marked as unresolved.
void TQREvaluator::ParseEnvironmentName(TQREvResult& result, StringView name) {
  MarkParseNotReusable();
  result.Kind = resError;
  std::unique_ptr<TQREvElement> e = FEnvironment ? FEnvironment->Element(name) : nullptr;
  if (e && !dynamic_cast<TQREvElementError*>(e.get()))
    PutElement(std::move(e));
  else
    fParseResolved = false;
}

// ===========================================================================
// Environments

TQREvEmbeddedFunction::TQREvEmbeddedFunction(StringView expression)
    : fHandle(std::make_shared<TQREvElement*>(this)),
      fEvaluator(std::make_unique<TQREvaluator>()),
      FExpression(expression) {}

// For a wrapper that has the handle locked at this moment; the others find it expired.
TQREvEmbeddedFunction::~TQREvEmbeddedFunction() { *fHandle = nullptr; }

void TQREvEmbeddedFunction::Value(TQREvResult& result, TQRFiFo*) {
  // A function that reaches itself again, directly or through others, gives an error here instead
  // of calling itself until the nesting limit.
  if (FInEvaluate) return MakeErrorResult(result, SQREvRecursion);
  TQRNestingLevel level;
  if (!level.Ok()) return MakeErrorResult(result, QRTooDeepMessage());
  FInEvaluate = true;
  struct TLeave {
    bool& Flag;
    ~TLeave() { Flag = false; }
  } leave{FInEvaluate};
  // Raises unless the environment has prepared the evaluator before.
  fEvaluator->Value(result);
}

void TQREvEmbeddedFunction::Reset() { fEvaluator->Reset(); }

// Lets the environment reach an element of the prepared queue to change a constant in place. The
// pointer is good only until the function is prepared again or unprepared.
TQREvElement* TQREvEmbeddedFunction::Peek(Integer index) const {
  if (!fEvaluator->Prepared() || !fEvaluator->GetFifo()) return nullptr;
  return fEvaluator->GetFifo()->Items(index);
}

// Holds the function by its handle and not by a pointer, because the queue with this wrapper may
// outlive the function.
TQREvElementWrapper::TQREvElementWrapper(TQREvEmbeddedFunction* embeddedFunction, StringView name)
    : FEmbeddedFunction(embeddedFunction->Handle()), fName(name) {}

void TQREvElementWrapper::Value(TQREvResult& result, TQRFiFo* fifo) {
  const std::shared_ptr<TQREvElement*> target = FEmbeddedFunction.lock();
  // The function has been deleted since the parse; its name is all that is left to report.
  if (!target || !*target) return MakeErrorResult(result, Format(SQREvUnknownFunction, {fName}));
  (*target)->Value(result, fifo);
}

TQREvElement* TQREvElementWrapper::EmbeddedFunction() const {
  const std::shared_ptr<TQREvElement*> target = FEmbeddedFunction.lock();
  return target ? *target : nullptr;
}

TQREvEnvironment::TQREvEnvironment() = default;

TQREvEnvironment::~TQREvEnvironment() { Clear(); }

// The cast rests on AddFunction and ReadData, which store nothing but embedded functions as
// objects.
TQREvEmbeddedFunction* TQREvEnvironment::FunctionAt(Integer index) const {
  return static_cast<TQREvEmbeddedFunction*>(Objects(index));
}

void TQREvEnvironment::Clear() {
  // Runs from the end so that Delete does not move the lines still to come. Each line goes before
  // its function is deleted, so the list never holds a pointer to a dead one.
  for (Integer i = Count() - 1; i >= 0; --i) {
    if (TObject* object = Objects(i)) {
      Delete(i);
      delete object;
    }
  }
  // Removes the lines without a function, which the loop has left.
  rtl::TStringList::Clear();
}

void TQREvEnvironment::AddFunction(StringView name, StringView expression) {
  const String upperName = ZRLString::AnsiUpperCase(name);
  // The first function of a name stays; a second one is ignored.
  if (IndexOf(upperName) >= 0) return;
  auto function = std::make_unique<TQREvEmbeddedFunction>(expression);
  TQREvEmbeddedFunction* raw = function.get();
  AddObject(upperName, raw);
  // Given up only after the list has taken it, so that the function is freed if AddObject raises.
  function.release();
  // Prepare does not go over the list again while its count is above 0, so a newcomer has to be
  // prepared here.
  if (Prepared()) PrepareFunction(raw);
}

// Wrappers in queues already parsed remain and answer with an unknown-function error from then on.
void TQREvEnvironment::DeleteFunction(StringView name) {
  const Integer i = IndexOf(String(name));
  if (i < 0) return;
  TObject* object = Objects(i);
  Delete(i);
  delete object;
}

void TQREvEnvironment::PrepareFunction(TQREvEmbeddedFunction* function) {
  IPtr<IZtList<vcl::TDataSet*>> list = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  FillDataSetsList(list.get());
  TQREvaluator* evaluator = function->Evaluator();
  // The list is replaced, not appended to, so that preparing again does
  // not pile the data sets up.
  evaluator->SetDataSetsList(nullptr);
  evaluator->SetDataSetsList(list.get());
  // Has to be set before Prepare, as names are looked up in it during the parse. Functions may use
  // others that come later in the list, since a wrapper refers to the function and not to its
  // queue.
  evaluator->SetEnvironment(this);
  evaluator->Prepare(function->Expression());
}

// Calls are counted: only the first prepares the functions, and each needs an Unprepare of its
// own.
void TQREvEnvironment::Prepare() {
  if (PrepareCount++ != 0) return;
  for (Integer i = 0; i < Count(); ++i)
    if (TQREvEmbeddedFunction* f = FunctionAt(i)) PrepareFunction(f);
}

void TQREvEnvironment::Unprepare() {
  // The flag keeps an evaluator that is being unprepared from starting this again, and a surplus
  // call at 0 must not make the count negative.
  if (tEnvironmentUnpreparing || PrepareCount == 0) return;
  tEnvironmentUnpreparing = true;
  struct TDone {
    ~TDone() { tEnvironmentUnpreparing = false; }
  } done;
  // The count falls with each call, and the queues go with the last.
  if (PrepareCount-- != 1) return;
  for (Integer i = 0; i < Count(); ++i)
    if (TQREvEmbeddedFunction* f = FunctionAt(i)) f->Evaluator()->UnPrepare();
}

void TQREvEnvironment::Value(TQREvResult& result, StringView name) {
  const Integer i = IndexOf(ZRLString::AnsiUpperCase(name));
  TQREvEmbeddedFunction* f = i >= 0 ? FunctionAt(i) : nullptr;
  if (!f) {
    result.Kind = resError;
    return;
  }
  // Needs no queue, as an embedded function evaluates that of its own evaluator.
  f->Value(result, nullptr);
}

// The caller owns the answer. It is a wrapper, so that the function itself stays with the
// environment and may be used in many queues.
std::unique_ptr<TQREvElement> TQREvEnvironment::Element(StringView name) {
  const Integer i = IndexOf(ZRLString::AnsiUpperCase(name));
  TQREvEmbeddedFunction* f = i >= 0 ? FunctionAt(i) : nullptr;
  if (!f) return std::make_unique<TQREvElementError>(Format(SQREvUnknownFunction, {String(name)}));
  return std::make_unique<TQREvElementWrapper>(f, name);
}

// Gives the first element of the function's queue, whatever that is, and nil for an unknown or
// unprepared function. The setters below therefore test the class and pass over what does not fit.
TQREvElement* TQREvEnvironment::GetConstant(StringView name) {
  const Integer i = IndexOf(ZRLString::AnsiUpperCase(name));
  TQREvEmbeddedFunction* f = i >= 0 ? FunctionAt(i) : nullptr;
  return f ? f->Peek(0) : nullptr;
}

// Changes the value inside the prepared queue, so wrappers see it without a new parse. A text
// element takes only a text; any other mix, and nil, is ignored.
void TQREvEnvironment::SetConstant(TQREvElement* constant, const TQREvResult& value) {
  if (auto* c = dynamic_cast<TQREvElementConstant*>(constant))
    c->StoredValue() = value;
  else if (auto* s = dynamic_cast<TQREvElementString*>(constant); s && value.Kind == resString)
    s->SetText(value.strResult);
}

// Lasts until the function is prepared again, which parses its expression anew.
void TQREvEnvironment::UpdateConstant(StringView name, const TQREvResult& value) {
  SetConstant(GetConstant(name), value);
}

void TQREvEnvironment::SetStringConstant(TQREvElement* constant, StringView value) {
  if (auto* s = dynamic_cast<TQREvElementString*>(constant)) s->SetText(value);
}

void TQREvEnvironment::SetIntegerConstant(TQREvElement* constant, Int64 value) {
  if (auto* c = dynamic_cast<TQREvElementConstant*>(constant)) {
    // The kind is set with the value, so a constant that was a double or a Boolean becomes an
    // integer.
    c->StoredValue().Kind = resInt;
    c->StoredValue().intResult = value;
  }
}

void TQREvEnvironment::SetFloatConstant(TQREvElement* constant, double value) {
  if (auto* c = dynamic_cast<TQREvElementConstant*>(constant)) {
    c->StoredValue().Kind = resDouble;
    c->StoredValue().dblResult = value;
  }
}

void TQREvEnvironment::SetBooleanConstant(TQREvElement* constant, bool value) {
  if (auto* c = dynamic_cast<TQREvElementConstant*>(constant)) {
    c->StoredValue().Kind = resBool;
    c->StoredValue().booResult = value;
  }
}

// Adds to the sets already there, and nil empties the list. Functions already prepared hold copies
// and see the change only when they are prepared again.
void TQREvEnvironment::SetDataSetsList(IZtList<vcl::TDataSet*>* dataSets) {
  if (!dataSets) {
    FDatasets = nullptr;
    return;
  }
  const std::vector<vcl::TDataSet*> items = dataSets->ToArray();
  if (!FDatasets) FDatasets = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
  FDatasets->AddRange(std::span<vcl::TDataSet* const>(items));
}

void TQREvEnvironment::FillDataSetsList(IZtList<vcl::TDataSet*>* dataSets) {
  ZT_ASSERT(dataSets);
  if (!FDatasets) {
    FDatasets = CFxCollectionsFactory<vcl::TDataSet*>::NewList();
    OwnDataSets = FDatasets;
  }
  const std::vector<vcl::TDataSet*> items = FDatasets->ToArray();
  dataSets->AddRange(std::span<vcl::TDataSet* const>(items));
}

// Writes the expressions alone, in the order of the lines. A line without a function writes an
// empty text, because ReadData matches them by position.
void TQREvEnvironment::WriteData(rtl::TWriter& writer) const {
  writer.WriteListBegin();
  for (Integer i = 0; i < Count(); ++i) {
    TQREvEmbeddedFunction* f = FunctionAt(i);
    writer.WriteString(f ? f->Expression() : String());
  }
  writer.WriteListEnd();
}

// The lines have to be there already, as each expression read replaces the function of the line at
// its position. The new functions are not prepared here.
void TQREvEnvironment::ReadData(rtl::TReader& reader) {
  reader.ReadListBegin();
  for (Integer i = 0; !reader.EndOfList(); ++i) {
    const String expression = reader.ReadString();
    auto function = std::make_unique<TQREvEmbeddedFunction>(expression);
    TObject* old = Objects(i);  // raises the index error past the last line
    PutObject(i, function.get());
    function.release();
    // Freed last, when the line already holds the new function.
    delete old;
  }
  reader.ReadListEnd();
}

// Makes the functions of an environment part of its stored form under the name DATA.
// FinalizeQRExpr takes the registration back.
void InitializeQRExpr() {
  vcl::RegisterPropertyDefiner<TQREvEnvironment>([](TQREvEnvironment* environment, vcl::TPropertyFiler& filer) {
    filer.DefineProperty(
        u"DATA", [environment](rtl::TReader& reader) { environment->ReadData(reader); },
        [environment](rtl::TWriter& writer) { environment->WriteData(writer); }, true);
  });
}

void FinalizeQRExpr() { vcl::UnregisterPropertyDefiner(typeid(TQREvEnvironment)); }

}  // namespace zt
