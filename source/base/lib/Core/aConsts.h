// Constant tables that several parts of the framework index by their own
// enumerations: captions, codes, the bank-file encodings' code pages and
// the data-set field-type names.
//
// The caption tables are the application's resource texts: they are filled
// at unit initialisation and emptied at finalisation (empty outside that
// span). The other tables are constants, except the first code-page entry,
// which unit initialisation sets from the framework's 8-bit code page.
#pragma once

#include <array>

#include "platform/rtl/RtlTypes.h"

namespace zt {

// The encodings a bank file may be written or read in.
enum TZtHBDEncoding : Byte { hbdWINDOWS_1250, hbdUTF_8, hbdISO_8859_2, hbdCP_852, hbdCP_895, hbdUTF_16 };

// Code page of each TZtHBDEncoding: ZtAnsiCodePage (1250; 0 = the 8-bit
// code page until initialisation), 65001, 28592, 852, 895, 1200.
extern std::array<Integer, 6> ZtHBDEncodingCodePages;
// The value names of TZtHBDEncoding, in their order.
inline constexpr std::array<const char16_t*, 6> ZtHBDEncodingNames = {
    u"hbdWINDOWS_1250", u"hbdUTF_8", u"hbdISO_8859_2", u"hbdCP_852", u"hbdCP_895", u"hbdUTF_16"};

// Definition kinds.
inline constexpr std::array<const char16_t*, 3> ZtDefinitionKindNames = {u"Reports", u"Exports",
                                                                          u"UserDefinedForms"};
// Captions of the data kinds (resource).
extern std::array<String, 9> ZtDataKindCaptions;
// What happens to a statement file after processing: keep, move, delete (resource).
extern std::array<String, 3> ZtStatementFileActionCaptions;
// The platform's data-set field types, in their order.
extern const std::array<const char16_t*, 52> ZtFieldTypeNames;
// Tax-correction kinds (resource).
extern std::array<String, 5> ZtTaxCorrectionKindCaptions;
// The unspecified kind (resource).
extern std::array<String, 1> ZtUnspecifiedKindCaptions;
// Code lists.
inline constexpr std::array<const char16_t*, 7> ZtCodeListA = {u"",      u"KOEF",  u"IGOLD", u"INS44",
                                                                u"ZVLR1", u"ZVLR2", u"ONP46"};
inline constexpr std::array<const char16_t*, 5> ZtCodeListB = {u"", u"KOEF", u"DPH0", u"ODP0", u"ONP"};
// Reporting kinds, long and short (resource).
extern std::array<String, 5> ZtReportingKindCaptions;
extern std::array<String, 4> ZtReportingKindShortCaptions;

// Two 13-character texts built at initialisation from four pieces each (a
// 4-character text, 5 characters cut from a longer one, one character by
// its code, 3 characters cut from another): the built-in service login
// name, and an identifier text kept in two variables. Neither is a secret;
// no password is built here.
extern String ZtServiceLoginName;
extern String ZtIdentifierText;
extern String ZtIdentifierTextCopy;

// Unit initialisation / finalisation (after the encodings unit).
void InitializeConsts();
void FinalizeConsts();

}  // namespace zt
