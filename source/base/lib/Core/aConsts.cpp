// The framework's constant tables.
#include "base/lib/Core/aConsts.h"

#include "platform/rtl/RtlFormat.h"
#include "zt/zrl/iZRLEncodings.h"

namespace zt {

// Indexed by TZtHBDEncoding, so the entries must keep the order of that enumeration: hbdISO_8859_2
// has the value 2 and finds 28592. Only entry 0 is written at run time, in InitializeConsts.
std::array<Integer, 6> ZtHBDEncodingCodePages = {0, 65001, 28592, 852, 895, 1200};

// These tables hold String objects and start out empty. Each size must match its source array
// below, because Fill accepts only arrays of equal length.
std::array<String, 9> ZtDataKindCaptions;
std::array<String, 3> ZtStatementFileActionCaptions;
std::array<String, 5> ZtTaxCorrectionKindCaptions;
std::array<String, 1> ZtUnspecifiedKindCaptions;
std::array<String, 5> ZtReportingKindCaptions;
std::array<String, 4> ZtReportingKindShortCaptions;

// Pointers to literals, so the names can be read before InitializeConsts and after FinalizeConsts,
// unlike the captions above. The position is the field type's number, so an insertion shifts all
// later names. A forgotten name at the end would still compile and leave a null pointer in the
// last entry.
const std::array<const char16_t*, 52> ZtFieldTypeNames = {
    u"ftUnknown",     u"ftString",       u"ftSmallint",     u"ftInteger",       u"ftWord",
    u"ftBoolean",     u"ftFloat",        u"ftCurrency",     u"ftBCD",           u"ftDate",
    u"ftTime",        u"ftDateTime",     u"ftBytes",        u"ftVarBytes",      u"ftAutoInc",
    u"ftBlob",        u"ftMemo",         u"ftGraphic",      u"ftFmtMemo",       u"ftParadoxOle",
    u"ftDBaseOle",    u"ftTypedBinary",  u"ftCursor",       u"ftFixedChar",     u"ftWideString",
    u"ftLargeint",    u"ftADT",          u"ftArray",        u"ftReference",     u"ftDataSet",
    u"ftOraBlob",     u"ftOraClob",      u"ftVariant",      u"ftInterface",     u"ftIDispatch",
    u"ftGuid",        u"ftTimeStamp",    u"ftFMTBcd",       u"ftFixedWideChar", u"ftWideMemo",
    u"ftOraTimeStamp", u"ftOraInterval", u"ftLongWord",     u"ftShortint",      u"ftByte",
    u"ftExtended",    u"ftConnection",   u"ftParams",       u"ftStream",        u"ftTimeStampOffset",
    u"ftObject",      u"ftSingle"};

String ZtServiceLoginName;
String ZtIdentifierText;
String ZtIdentifierTextCopy;

namespace {

// The resource texts.
const char16_t* const kDataKindCaptions[9] = {u"Text",   u"Celé číslo", u"Áno/Nie",
                                             u"Desatinné číslo", u"Peniaze", u"Dátum",
                                             u"Čas",    u"Dátum a čas", u"Dlhý text"};
// The order is that of TZtStatementFileAction::ActionType: 0 keep, 1 move, 2 delete.
const char16_t* const kStatementFileActionCaptions[3] = {
    u"Ponechať v pôvodnej zložke", u"Presunúť do vybranej zložky", u"Zmazať"};
const char16_t* const kTaxCorrectionKindCaptions[5] = {
    u"Neurčený", u"Oprava dane u dlžníkov v insolvenčnom konaní",
    u"Zaplatenie po oprave dane dlžníkov v insolvenčnom konaní",
    u"Oprava základu dane pri nedobytných pohľadávkach",
    u"Dodatočná oprava základu dane pri nedobytných pohľadávkach"};
const char16_t* const kUnspecifiedKindCaption = u"Neurčený";
const char16_t* const kReportingKindCaptions[5] = {u"Nevykazovať", u"Odoslanie", u"Zmena odberateľa",
                                                   u"Vrátenie", u"Oprava"};
// Not a shortened copy of the long list: the positions differ. "Zmena odberateľa" is entry 2 there
// and entry 3 here, and entry 2 here covers the long entries 3 and 4. An index into one table must
// not be used for the other.
const char16_t* const kReportingKindShortCaptions[4] = {u"Nedefinované", u"Odoslanie",
                                                        u"Vrátenie alebo oprava", u"Zmena odberateľa"};

// N is deduced from both arguments, so a table and a source of different length do not compile.
// Filling again just overwrites the entries with the same texts.
template <size_t N>
void Fill(std::array<String, N>& target, const char16_t* const (&source)[N]) {
  for (size_t i = 0; i < N; ++i) target[i] = source[i];
}

// The array keeps its size, so an index that was valid stays valid after finalisation and yields
// an empty text.
template <size_t N>
void Empty(std::array<String, N>& target) {
  for (auto& s : target) s.clear();
}

// "%s%s%s%s" from a 4-character text, 5 characters cut from `longer` at
// `from` (1-based), one character by its code and 3 characters cut from
// `other` at `otherFrom`.
String Build(StringView four, StringView longer, size_t from, Char code, StringView other,
             size_t otherFrom) {
  // substr counts from 0, hence the -1: `from` 5 in "VELTOSoftware" becomes offset 4 and gives
  // "OSoft". The result has 4 + 5 + 1 + 3 = 13 characters only while both cut texts are long
  // enough, as substr returns less at the end of a text.
  return Format(u"%s%s%s%s", {four, longer.substr(from - 1, 5), code, other.substr(otherFrom - 1, 3)});
}

}  // namespace

void InitializeConsts() {
  // Takes the value ZtAnsiCodePage has at this moment, so the encodings unit must be initialised
  // first. A later change of that variable does not reach the table.
  ZtHBDEncodingCodePages[hbdWINDOWS_1250] = ZtAnsiCodePage;
  Fill(ZtDataKindCaptions, kDataKindCaptions);
  Fill(ZtStatementFileActionCaptions, kStatementFileActionCaptions);
  Fill(ZtTaxCorrectionKindCaptions, kTaxCorrectionKindCaptions);
  ZtUnspecifiedKindCaptions[0] = kUnspecifiedKindCaption;
  Fill(ZtReportingKindCaptions, kReportingKindCaptions);
  Fill(ZtReportingKindShortCaptions, kReportingKindShortCaptions);
  // "ZTSV" + "Servi" + "_" + "Acc" and "VELT" + "OSoft" + "-" + "ZTI".
  ZtServiceLoginName = Build(u"ZTSV", u"xServiceUser", 2, Char(95), u"-Account", 2);
  ZtIdentifierText = Build(u"VELT", u"VELTOSoftware", 5, Char(45), u"xZTIx", 2);
  ZtIdentifierTextCopy = ZtIdentifierText;
}

// Empties the texts only. ZtHBDEncodingCodePages keeps its values, including the entry set by
// InitializeConsts.
void FinalizeConsts() {
  Empty(ZtDataKindCaptions);
  Empty(ZtStatementFileActionCaptions);
  Empty(ZtTaxCorrectionKindCaptions);
  Empty(ZtUnspecifiedKindCaptions);
  Empty(ZtReportingKindCaptions);
  Empty(ZtReportingKindShortCaptions);
  ZtServiceLoginName.clear();
  ZtIdentifierText.clear();
  ZtIdentifierTextCopy.clear();
}

}  // namespace zt
