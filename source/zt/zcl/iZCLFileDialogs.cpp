/*
 * Turns a filter kind into the text that the platform's file dialogs take. One switch picks the
 * alternatives of the kind, and a helper joins them into a single string. The descriptions come
 * from the header, while the extensions and masks are written here.
 */
#include "zt/zcl/iZCLFileDialogs.h"

#include <initializer_list>
#include <utility>

#include "zt/zrl/uError.h"

namespace zt {

namespace {

// One alternative: the description and its fixed suffix.
using TFilterPart = std::pair<const char16_t*, const char16_t*>;

// Each suffix carries one bar of its own and the join adds one between parts, so n parts give 2n
// fields that alternate label and mask. An extra bar in a description would shift every later
// pair. For fdfRTFEditor the result is "Rich Text Format (rtf)|*.rtf|Textový súbor (txt)|*.txt".
String JoinFilterParts(std::initializer_list<TFilterPart> parts) {
  String out;
  for (const TFilterPart& part : parts) {
    // Empty only before the first part, so no bar leads or trails the text.
    if (!out.empty()) out += u'|';
    out += part.first;
    out += part.second;
  }
  return out;
}

// The leading space belongs to the suffix because the join puts nothing between description and
// suffix.
constexpr char16_t kTxt[] = u" (txt)|*.txt";
constexpr char16_t kAll[] = u" (*.*)|*.*";
constexpr char16_t kXls[] = u" (xls)|*.xls";
constexpr char16_t kPdf[] = u" (pdf)|*.pdf";

}  // namespace

// There is no default label, so a compiler that checks enum switches can report a kind added
// without a case.
String ZCLDialogFilterKindToString(TZCLFileDialogFilterKind kind) {
  switch (kind) {
    // Masks within one alternative are separated by semicolons; a bar there would start a new
    // field.
    case fdfExecutable: return JoinFilterParts({{SZCLFilterExecutable, u" (exe, cmd, bat)|*.exe;*.cmd;*.bat"}});
    case fdfVRD: return JoinFilterParts({{SZCLFilterVRD, u" (vrd)|*.vrd"}});
    case fdfVWD: return JoinFilterParts({{SZCLFilterVWD, u" (vwd)|*.vwd"}});
    case fdfRTFEditor: return JoinFilterParts({{SZCLFilterRTF, u" (rtf)|*.rtf"}, {SZCLFilterTXT, kTxt}});
    case fdfXLS: return JoinFilterParts({{SZCLFilterXLS, kXls}});
    case fdfExportEditor: return JoinFilterParts({{SZCLFilterVEF, u" (vef)|*.vef"}, {SZCLFilterTXT, kTxt}});
    case fdfDataImport:
      return JoinFilterParts(
          {{SZCLFilterZTR, u" (ztr)|*.ztr"}, {SZCLFilterSTR, u" (str)|*.str"}, {SZCLFilterXML, u" (xml)|*.xml"}});
    case fdfReportEditor: return JoinFilterParts({{SZCLFilterVRF, u" (vrf)|*.vrf"}, {SZCLFilterTXT, kTxt}});
    case fdfZTB: return JoinFilterParts({{SZCLFilterZTB, u" (ztb)|*.ztb"}});
    case fdfVEF: return JoinFilterParts({{SZCLFilterVEF, u" (vef)|*.vef"}});
    // Windows file dialogs report the chosen alternative as a one-based position, so reordering
    // changes what a caller reads: SZCLFilterPDF is 1, SZCLFilterPDFs 2, SZCLFilterXLSX 3. The two
    // PDF entries share a mask, as do the two XLS entries, so the extension alone cannot tell them
    // apart.
    case fdfSaveReportToFile:
      return JoinFilterParts({{SZCLFilterPDF, kPdf},
                              {SZCLFilterPDFs, kPdf},
                              {SZCLFilterXLSX, u" (xlsx)|*.xlsx"},
                              {SZCLFilterXLS, kXls},
                              {SZCLFilterXLSg, kXls},
                              {SZCLFilterCSV, u" (csv)|*.csv"},
                              {SZCLFilterTXT, kTxt},
                              {SZCLFilterRTF, u" (rtf)|*.rtf"},
                              {SZCLFilterHTM, u" (htm)|*.htm"}});
    case fdfXML: return JoinFilterParts({{SZCLFilterXML, u" (xml)|*.xml"}});
    case fdfCFG: return JoinFilterParts({{SZCLFilterCFG, u" (cfg)|*.cfg"}});
    case fdfCFGandTXT: return JoinFilterParts({{SZCLFilterCFG, u" (cfg)|*.cfg"}, {SZCLFilterTXT, kTxt}});
    case fdfDBF: return JoinFilterParts({{SZCLFilterDBF, u" (dbf)|*.dbf"}});
    case fdfOpenOffice:
      return JoinFilterParts(
          {{SZCLFilterODS, u" (ods)|*.ods"}, {SZCLFilterSXC, u" (sxc)|*.sxc"}, {SZCLFilterAll, kAll}});
    case fdfZTD: return JoinFilterParts({{SZCLFilterZTD, u" (ztd)|*.ztd"}});
    case fdfZTP: return JoinFilterParts({{SZCLFilterZTP, u" (ztp)|*.ztp"}});
    case fdfZTA: return JoinFilterParts({{SZCLFilterZTA, u" (zta)|*.zta"}});
    case fdfVBF: return JoinFilterParts({{SZCLFilterVBF, u" (vbf)|*.vbf"}});
    case fdfFDB: return JoinFilterParts({{SZCLFilterFDB, u" (fdb)|*.fdb"}});
    case fdfDBO: return JoinFilterParts({{SZCLFilterDBO, u" (dbo)|*.dbo"}, {SZCLFilterAll, kAll}});
    case fdfDEM: return JoinFilterParts({{SZCLFilterDEM, u" (dem)|*.dem"}, {SZCLFilterAll, kAll}});
    case fdfDBE: return JoinFilterParts({{SZCLFilterDBE, u" (dbe)|*.dbe"}, {SZCLFilterAll, kAll}});
    case fdfTST: return JoinFilterParts({{SZCLFilterTST, u" (tst)|*.tst"}, {SZCLFilterAll, kAll}});
    case fdfXLSg: return JoinFilterParts({{SZCLFilterXLSg, kXls}});
    case fdfPDF: return JoinFilterParts({{SZCLFilterPDF, kPdf}});
    case fdfPDFs: return JoinFilterParts({{SZCLFilterPDFs, kPdf}});
    case fdfVRS: return JoinFilterParts({{SZCLFilterVRS, u" (vrs)|*.vrs"}});
    case fdfAll: return JoinFilterParts({{SZCLFilterAll, kAll}});
    case fdfXLSX: return JoinFilterParts({{SZCLFilterXLSX, u" (xlsx)|*.xlsx"}});
    case fdfXLS_XLSM: return JoinFilterParts({{SZCLFilterXLS_XLSM, u" (xls, xlsm)|*.xls;*.xlsm"}});
    case fdfCSV: return JoinFilterParts({{SZCLFilterCSV, u" (csv)|*.csv"}});
  }
  // Every enumerator returns above, so only a value outside the enumeration gets here.
  ZT_ASSERT_MSG(false, u"Neznámy druh filtra súborov");
  return String();
}

}  // namespace zt
