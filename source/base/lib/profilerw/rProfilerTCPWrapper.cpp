// The TCP area.
#include "base/lib/profilerw/rProfilerTCPWrapper.h"

#include <algorithm>
#include <utility>

#include "base/lib/Core/uRepObj.h"
#include "platform/rtl/RtlCharacter.h"
#include "platform/graphics/GfxCanvas.h"
#include "zt/zcl/uZCLPanel.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zvcl/uZtStringGrid.h"

namespace zt {

namespace tcpwrapper {

String RPCCommandName(Integer aCommand) {
  switch (aCommand) {
    case 1: return u"CreateObject";
    case 2: return u"DropObject";
    case 3: return u"CallMethod";
    case 4: return u"CastObject";
    case 5: return u"Ping";
    case 6: return u"Result";
    case 7: return u"Check";
    default: return u"Unknown";
  }
}

String TZtMethodDecoder::GetCommandName() { return RPCCommandName(GetCommand()); }

namespace {

// A line break of the pattern's engine (any of them ends a line and is no
// character of \N, \v being the same set).
bool IsBreak(Char c) {
  return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\x85' || c == u'\u2028' || c == u'\u2029';
}

}  // namespace

bool TZtMethodDecoder::Decode(StringView aText) {
  // A fresh copy: the text of an earlier, larger call is not kept.
  fText = String(aText);
  fFound = FindFrame(fText, fParts);
  return fFound;
}

bool TZtMethodDecoder::FindFrame(StringView text, size_t aParts[4][2]) {
  const size_t n = text.size();
  // The first line that holds "?method?digits?": the last such frame in it
  // (the class takes all it can), its marks three in a row - the method
  // holds no mark, the digits run from the second mark to the third.
  for (size_t start = 0; start <= n;) {
    size_t end = start;
    while (end < n && !IsBreak(text[end])) ++end;
    // Marks from the line's end back: `second` and `third` the two after
    // the one looked at.
    size_t second = StringView::npos, third = StringView::npos;
    for (size_t i = end; i-- > start;) {
      if (text[i] != u'?') continue;
      if (third != StringView::npos && third > second + 1) {
        bool digits = true;
        for (size_t k = second + 1; digits && k < third; ++k) digits = rtl::IsDecimalDigit(text[k]);
        if (digits) {
          const size_t parts[4][2] = {
              {start, i - start}, {i + 1, second - i - 1}, {second + 1, third - second - 1}, {third + 1, end - third - 1}};
          std::copy(&parts[0][0], &parts[0][0] + 8, &aParts[0][0]);
          return true;
        }
      }
      third = second;
      second = i;
    }
    if (end == n) break;
    start = end + 1;
  }
  return false;
}

StringView TZtMethodDecoder::Part(int aIndex) const {
  if (!fFound) return {};
  return StringView(fText).substr(fParts[aIndex][0], fParts[aIndex][1]);
}

}  // namespace tcpwrapper

// ---------------------------------------------------------------------------
// TZtProfilerAreaTCP

TZtProfilerAreaTCP::TZtProfilerAreaTCP()
    : TZtProfilerAreaFrame(u"TCP", u"TCP/IP"),
      fDesc(NewObject<TZtClassDescriptor>(ZtTopContext().get())),
      fPersistClassDesc(NewObject<TZtPersistSQLClassDescriptor>(ZtTopContext().get())),
      fMethodDecoder(NewObject<tcpwrapper::TZtMethodDecoder>()) {}

TZtProfilerAreaTCP::~TZtProfilerAreaTCP() = default;

TZtProfilerAreaFormClass TZtProfilerAreaTCP::GetFormClass() {
  return TZtProfilerAreaFormClass::Of<TZtProfilerTCPAreaForm>();
}

String TZtProfilerAreaTCP::GetClassCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String text = aCallData->GetClass();
  if (ZRLGuid::IsValidPackedGUID(text)) {
    if (ZtProfilerOpenClass(*fDesc, text) && !fDesc->Name().empty()) return fDesc->Name();
    if (ZtProfilerOpenClass(*fPersistClassDesc, text) && !fPersistClassDesc->Name.empty())
      return fPersistClassDesc->Name;
  }
  return text;
}

String TZtProfilerAreaTCP::GetMethodCaption(IZtProfilerMathodCallData* aCallData) {
  ZT_ASSERT(aCallData);
  const String method = aCallData->GetMethod();
  try {
    if (!fMethodDecoder->Decode(method)) return method;
  } catch (const EZtRegex&) {
    // The engine gave up on the text (a limit of its own): as recorded.
    return method;
  }
  String caption = fMethodDecoder->GetClassMethod() + u"." + fMethodDecoder->GetCommandName();
  // The decoder lets go of its copy of the method (a call's payload).
  fMethodDecoder->Decode(StringView());
  return caption;
}

// ---------------------------------------------------------------------------
// TZtProfilerTCPAreaForm

TZtProfilerTCPAreaForm::TZtProfilerTCPAreaForm(vcl::TComponent* aOwner) : TZtProfilerAreaForm(aOwner) {
  pnBottom = NewClientPanel(u"pnBottom", pnFrame);
  grdData = new TZtStringGrid(this);
  grdData->SetName(u"grdData");
  grdData->SetParent(pnBottom);
  grdData->SetAlign(vcl::alClient);
  grdData->SetColCount(DataColumns);
  grdData->SetRowCount(1);
  grdData->SetFixedCols(0);
  grdData->SetFixedRows(0);
  grdData->SetDefaultColWidth(20);
  grdData->SetDefaultRowHeight(20);
  grdData->Font()->SetName(u"Consolas");
  grdData->Font()->SetSize(8);
  TGridOptions options = grdData->Options();
  options.Exclude(goColSizing);
  grdData->SetOptions(options);
  grdData->SetClickSort(false);
  grdData->OnDrawCell = rtl::MethodOf<&TZtProfilerTCPAreaForm::DrawDumpCell>(this);
}

TZtProfilerTCPAreaForm::~TZtProfilerTCPAreaForm() = default;

vcl::TWinControl* TZtProfilerTCPAreaForm::GetFocusControl() { return grdData; }

void TZtProfilerTCPAreaForm::InitFrameForm() {
  grdData->Canvas()->SetFont(grdData->Font());
  const Integer w = grdData->Canvas()->TextWidth(u"M");
  grdData->SetColWidths(0, 9 * w + 10);
  grdData->SetColWidths(grdData->ColCount() - 1, grdData->ColCount() * w + 8);
}

String TZtProfilerTCPAreaForm::HexDumpCell(const TBytes& aBytes, size_t aRow, Integer aColCount, Integer aCol) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  ZT_ASSERT(aColCount >= 3);
  const size_t perRow = size_t(aColCount - 2);
  const size_t count = aBytes.size();
  const size_t start = aRow * perRow;
  if (aCol <= 0) {
    String offset(9, u':');
    for (size_t k = 0, v = start; k < 8; ++k, v >>= 4) offset[7 - k] = kDigits[v & 0xF];
    return offset;
  }
  if (size_t(aCol) <= perRow) {
    const size_t at = start + size_t(aCol) - 1;
    if (at >= count) return String();
    const Byte b = aBytes[at];
    return String{kDigits[b >> 4], kDigits[b & 0xF]};
  }
  // One sign a byte, so that the characters stand under their bytes: a byte
  // that draws nothing (a control character, C0 and C1, and DEL) is a dot.
  String chars;
  for (size_t at = start; at < count && at < start + perRow; ++at) {
    const Byte b = aBytes[at];
    chars += b < 0x20 || (b >= 0x7F && b < 0xA0) ? u'.' : char16_t(b);
  }
  return chars;
}

void TZtProfilerTCPAreaForm::HexDumpRow(const TBytes& aBytes, size_t aRow, Integer aColCount,
                                        std::vector<String>& aCells) {
  ZT_ASSERT(aColCount >= 3);
  aCells.resize(size_t(aColCount));
  for (Integer c = 0; c < aColCount; ++c) aCells[size_t(c)] = HexDumpCell(aBytes, aRow, aColCount, c);
}

TZtHexDumpRows TZtProfilerTCPAreaForm::HexDump(const TBytes& aBytes, Integer aColCount) {
  ZT_ASSERT(aColCount >= 3);
  const size_t perRow = size_t(aColCount - 2);
  TZtHexDumpRows rows((aBytes.size() + perRow - 1) / perRow);
  for (size_t r = 0; r < rows.size(); ++r) HexDumpRow(aBytes, r, aColCount, rows[r]);
  return rows;
}

TBytes TZtProfilerTCPAreaForm::HexBytes(StringView aHex) {
  const auto digit = [](Char c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  };
  size_t length = 0;
  while (length + 1 < aHex.size() && digit(aHex[length]) && digit(aHex[length + 1])) length += 2;
  TBytes bytes;
  ZRLBuffer::HexToBin(aHex.substr(0, length), bytes);
  return bytes;
}

void TZtProfilerTCPAreaForm::DoUpdateData(IZtMethodStatistics* aStatistics) {
  // The data part is read where it lies in the method: the bytes are all
  // the form keeps of a call.
  const String method = aStatistics->GetHashedData()->GetMethod();
  size_t parts[4][2] = {};
  StringView hex;
  if (tcpwrapper::TZtMethodDecoder::FindFrame(method, parts)) hex = StringView(method).substr(parts[3][0], parts[3][1]);
  ShowHexData(hex);
}

void TZtProfilerTCPAreaForm::ShowHexData(StringView aHex) {
  fBytes = HexBytes(aHex);
  fBytes.shrink_to_fit();
  pnBottom->SetVisible(!fBytes.empty());
  const Integer cols = grdData->ColCount();
  const size_t perRow = size_t(std::max<Integer>(cols, 3) - 2);
  const size_t rowCount = (fBytes.size() + perRow - 1) / perRow;
  grdData->SetRowCount(Integer(std::max<size_t>(rowCount, 1)));
  grdData->Invalidate();
}

String TZtProfilerTCPAreaForm::DumpCell(Integer aCol, Integer aRow) const {
  const Integer cols = grdData->ColCount();
  if (cols < 3 || aCol < 0 || aCol >= cols || aRow < 0 || fBytes.empty()) return String();
  const size_t perRow = size_t(cols - 2);
  if (size_t(aRow) >= (fBytes.size() + perRow - 1) / perRow) return String();
  return HexDumpCell(fBytes, size_t(aRow), cols, aCol);
}

void TZtProfilerTCPAreaForm::DrawDumpCell(rtl::TObject*, Integer aCol, Integer aRow, TRect aRect, TGridDrawState) {
  grdData->DrawStandartText(aRect, DumpCell(aCol, aRow), ahLeft);
}

}  // namespace zt
