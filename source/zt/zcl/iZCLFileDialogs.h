// The standard file-type filters of the framework's file dialogs.
//
// A filter text is a list of alternatives "Description (ext)|masks" joined
// by "|", as the platform's file dialogs take it. The descriptions may be
// translated; the suffixes with the extensions and masks are fixed. The
// table names no default extension: a caller passes one with each dialog.
#pragma once

#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

using rtl::Byte;
using rtl::String;

enum TZCLFileDialogFilterKind : Byte {
  fdfExecutable, fdfVRD, fdfVWD, fdfRTFEditor, fdfXLS, fdfExportEditor, fdfDataImport, fdfReportEditor, fdfZTB,
  fdfVEF, fdfSaveReportToFile, fdfXML, fdfCFG, fdfCFGandTXT, fdfDBF, fdfOpenOffice, fdfZTD, fdfZTP, fdfZTA,
  fdfVBF, fdfFDB, fdfDBO, fdfDEM, fdfDBE, fdfTST, fdfXLSg, fdfPDF, fdfPDFs, fdfVRS, fdfAll, fdfXLSX,
  fdfXLS_XLSM, fdfCSV
};
RTL_ENUM_TYPEINFO(TZCLFileDialogFilterKind, u"fdfExecutable", u"fdfVRD", u"fdfVWD", u"fdfRTFEditor", u"fdfXLS",
                  u"fdfExportEditor", u"fdfDataImport", u"fdfReportEditor", u"fdfZTB", u"fdfVEF",
                  u"fdfSaveReportToFile", u"fdfXML", u"fdfCFG", u"fdfCFGandTXT", u"fdfDBF", u"fdfOpenOffice",
                  u"fdfZTD", u"fdfZTP", u"fdfZTA", u"fdfVBF", u"fdfFDB", u"fdfDBO", u"fdfDEM", u"fdfDBE", u"fdfTST",
                  u"fdfXLSg", u"fdfPDF", u"fdfPDFs", u"fdfVRS", u"fdfAll", u"fdfXLSX", u"fdfXLS_XLSM", u"fdfCSV")

// The descriptions of the alternatives.
inline constexpr char16_t SZCLFilterExecutable[] = u"Spustiteľné súbory";
inline constexpr char16_t SZCLFilterVRD[] = u"VELTO report data files";
inline constexpr char16_t SZCLFilterVWD[] = u"Velto Window Definition";
inline constexpr char16_t SZCLFilterRTF[] = u"Rich Text Format";
inline constexpr char16_t SZCLFilterTXT[] = u"Textový súbor";
inline constexpr char16_t SZCLFilterXLS[] = u"Excel 5";
inline constexpr char16_t SZCLFilterVEF[] = u"Velto Export Format";
inline constexpr char16_t SZCLFilterZTR[] = u"Pakovaný formát";
inline constexpr char16_t SZCLFilterSTR[] = u"Streamovaný formát";
inline constexpr char16_t SZCLFilterXML[] = u"XML formát";
inline constexpr char16_t SZCLFilterVRF[] = u"Velto Report Format";
inline constexpr char16_t SZCLFilterZTB[] = u"Súbor zálohy ZTB";
inline constexpr char16_t SZCLFilterPDF[] = u"Portable Data Format";
inline constexpr char16_t SZCLFilterPDFs[] = u"Portable Data Format s el. podpisom";
inline constexpr char16_t SZCLFilterXLSX[] = u"Excel 2007";
inline constexpr char16_t SZCLFilterXLSg[] = u"Excel 95 z grafické předlohy";
inline constexpr char16_t SZCLFilterCSV[] = u"Textový súbor s oddeľovačmi";
inline constexpr char16_t SZCLFilterHTM[] = u"Hypertext Markup Language";
inline constexpr char16_t SZCLFilterCFG[] = u"Súbory CFG";
inline constexpr char16_t SZCLFilterDBF[] = u"Súbory DBF";
inline constexpr char16_t SZCLFilterODS[] = u"Súbory ODS";
inline constexpr char16_t SZCLFilterSXC[] = u"Súbory SXC";
inline constexpr char16_t SZCLFilterAll[] = u"Všetky súbory";
inline constexpr char16_t SZCLFilterZTD[] = u"Definičný súbor zálohy";
inline constexpr char16_t SZCLFilterZTP[] = u"Súbor záplaty";
inline constexpr char16_t SZCLFilterZTA[] = u"Súbory initdáta";
inline constexpr char16_t SZCLFilterVBF[] = u"Súbor zálohy VBF";
inline constexpr char16_t SZCLFilterFDB[] = u"Databáza FB";
inline constexpr char16_t SZCLFilterDBO[] = u"DB Operácie";
inline constexpr char16_t SZCLFilterDEM[] = u"Demodáta";
inline constexpr char16_t SZCLFilterDBE[] = u"DB Export";
inline constexpr char16_t SZCLFilterTST[] = u"Test";
inline constexpr char16_t SZCLFilterVRS[] = u"VRS - Velto Restriction (definície obmedzení)";
inline constexpr char16_t SZCLFilterXLS_XLSM[] = u"Excel 97-2003 a Excel 2007 s makrami";

// The filter text of a kind; a value outside the enumeration is an
// assertion failure.
String ZCLDialogFilterKindToString(TZCLFileDialogFilterKind kind);

}  // namespace zt
