// `TZtVUBDriver`: the module's bank driver for Všeobecná úverová banka (SK).
// It writes a payment order as the bank's two CSV layouts - domestic
// payments (11 values a line) into "T<DDMMYYYY>[_nnn].<ext>", foreign
// payments (20 values) into "Z<DDMMYYYY>[_nnn].<ext>" - and reads the bank's
// statement CSV (12 values a line) into a statement.
//
// The CSV is the bank's: ',' between values, '"' as quote character, amounts
// with ',' as decimal separator and two decimals, dates "DD.MM.YY", CR LF
// after each line; the driver base converts the text to the export code
// page. ESC (U+001B) joins the sub-fields of multi-part foreign values.
// Every line written reads back through the CSV iterator with the values
// it was given: a line break or ESC inside a text of the order is written
// as a blank, and values holding a quote character are quoted.
//
// Country codes and bank identifier codes reach the model as the codes
// they stand for (ZtNormalCountryCode, ZtNormalBIC); a row of PaymentType 0
// is domestic when its payee's bank is in Slovakia, and one that names no
// country is refused. Each line carries its row's own due date when the
// row has one. Codes are never cut to their fields: what does not fit is
// refused.
//
// Payments the bank would misread are refused before anything is written:
// an order with rows needs a due date of the years 2000 to 2099 (the file
// writes two digits of the year), a document date of those years when it
// has a foreign row, an own account that passes the national account check
// (ZtCheckDomesticAccount; its bank code may be left out, it is not
// written), and no element its reader found given twice (ReadFaults); each
// row a "PaymentType" of 0, 1 or 2, an amount above zero written with at
// most two decimals (below 10^13, where two decimals are still exact) and a
// currency of ISO 4217. A domestic row needs a payee account that passes
// the same check with a bank code of four digits, and symbols of digits
// only (variable and specific at most 10, constant at most 4); a foreign row
// a payee account, which must be a valid IBAN (ZtCheckIBAN) of its bank's
// country where that country has IBANs, or a domestic account that an
// IBAN is made of and that passes the national check; elsewhere an IBAN of
// that country or letters, digits, blanks, "-", "/" and "." only, at most
// 34 of them; a payee's name, its bank's name and a SwiftCode; a
// constant symbol of at most 3 digits after its leading zeros, a
// SwiftCode that is a bank identifier code and a "ForeignIssue" of 0, 1 or
// 2. Every country given is a code of ISO 3166; that of a domestic row, of an
// IBAN in it and of the own account is SK. A row's own due date lies in the
// years 2000 to 2099 and its "Urgent" is 0 or 1 (an urgent row is named in
// a warning: the files carry no urgency). A refusal names the reasons
// of the first 20 rows that have any and counts the rest. IBANs are written
// without blanks, in capitals. Texts longer than the bank's fields are cut
// to them, and texts holding characters the export encoding lacks are
// written with "?" or a like character, each with one warning per order
// that names the rows and fields; a due date before the day of the export
// (ExportDay) is warned about. Rows are counted from 0 in messages.
//
// File names: the extension setting "ExportFileExt" must not lead out of
// the export folder ("/", "\", ".." or NUL), and at most 1000 names are
// tried per kind and due date; otherwise no file of the order is written
// and the failure is reported as any other failure to write them. The two
// files of an order are written and published together or not at all
// (TZtHBDDriver::SavePaymentOrderFiles).
//
// A counter-party account (value 3) or own account (value 1) written as an
// IBAN keeps its bank code: a Slovak or Czech IBAN gives the prefix, number
// and bank code it holds, any other IBAN is kept whole; the counter-party's
// IBAN is also stored whole (IBANCode).
//
// The statement is parsed in one pass over the text, line by line, with the
// reading rules of the framework's CSV iterator (uCSV.h): the first failure
// (a line with fewer than 12 values, an empty line, a date or an amount
// that cannot be read, an amount of more than two decimals or with an
// exponent) stops the parse. An empty amount is 0, with one warning that
// names the lines; blank lines at the end of the text are no rows.
//
// The unit's initialisation creates the module's one driver object
// (`ZtHBDDriverObject`); its finalisation frees it.
#pragma once

#include "base/lib/hbd/uHBDDriver.h"

namespace zt {

inline constexpr TGUID ZtVUBDriverID = TGUID::Parse("{BD8B4BD6-F03D-447B-822A-3565A490DBC2}");
// The control character that joins sub-fields of foreign values.
inline constexpr Char ZtVUBSubFieldSeparator = u'\x1B';

class TZtVUBDriver : public TZtHBDDriver {
 public:
  TZtVUBDriver() = default;

  // A row of PaymentType 0 is domestic when its payee's bank is in
  // Slovakia (TargetBankCountryCode, else CountryCode): the own account is
  // always this bank's. A row that names no country is refused (CanExport).
  bool IsLocalPayment(const TZtHBDPaymentOrderRow* row) override;
  void ParseBankStatement(StringView content, TZtHBDBankStatement* statement) override;
  void ParseBankStatementText(TZtStatementText& text, TZtHBDBankStatement* statement) override;
  void ExportPaymentOrder(TZtHBDPaymentOrder* order) override;
  // An order with rows is exported only when the bank reads every payment
  // as the order says it (see the top); otherwise every reason is reported
  // at once, as one failure, and nothing is written.
  bool CanExport(TZtHBDPaymentOrder* order) override;
  String GetDriverName() override { return u"VUB"; }
  TGUID GetDriverID() override { return ZtVUBDriverID; }
  Integer GetBankInfo() override;
  TZtCustomHBPropertiesDialog* CreatePropertiesDialogForm() override;

  // The candidate path `counter` (0 to 999) for the kind and due date; ""
  // beyond the last one or when the extension is not a safe name part.
  String ExportFileCandidate(TDateTime dueDate, bool foreign, Integer counter);
  // The first free candidate path for the kind and due date; "" when the
  // extension is not a safe name part or all 1000 candidates exist.
  String ExportFileName(TDateTime dueDate, bool foreign);

  // The lines of the two files (CR LF after each), before conversion; ""
  // when the order has no row of that kind.
  void ComposeExportTexts(TZtHBDPaymentOrder* order, String& domestic, String& foreign);

 private:
  // One warning naming the rows whose texts the bank's fields cut.
  void ReportCutTexts(TZtHBDPaymentOrder* order);
  // One warning naming the rows and fields whose written texts hold
  // characters the export encoding lacks.
  void ReportLackingCharacters(TZtHBDPaymentOrder* order);
  // A warning for each due date of a line that lies before the day of the
  // export (ExportDay), naming the rows.
  void ReportPastDueDate(TZtHBDPaymentOrder* order);
  // One warning naming the rows marked urgent: the bank's files carry no
  // urgency.
  void ReportUrgentRows(TZtHBDPaymentOrder* order);
};

// The module's driver object; null before the unit's initialisation and
// after its finalisation.
TZtHBDDriver* ZtHBDDriverObject();

// The account a statement line's value 1 (`own`) or 3 names, as the import
// writes it: a valid IBAN gives its account and bank code (a Slovak or Czech one)
// or itself, and `iban` the IBAN compacted (true); any other text its
// prefix and number followed by the bank code it names after a "/", else
// by `bankCode` without the blanks around it (false): the code is written once. A text that is not the
// domestic form is kept as written (with `bankCode` when it names none); an
// own account that passes ZtVUBStatementAccountFault is read without its
// blanks.
bool ZtVUBStatementAccount(StringView account, StringView bankCode, bool own, String& joined, String& iban);
// Why the import refuses a line's account (value 1: `own`, with this
// bank's code; value 3 with value 4 as `bankCode`), as its message, or "":
// a blank own account, an own account that is no account of the domestic
// form nor a valid IBAN (with the national check of a Slovak or Czech
// account), one naming another bank's code or an IBAN of another bank or
// country, a value 4 that is neither blank nor
// four digits (blanks around it aside), an account (domestic form, Slovak
// or Czech IBAN) naming another code than value 4.
String ZtVUBStatementAccountFault(StringView account, StringView bankCode, bool own, Integer line);
// A value as the driver's messages show it: on one line, at most 40
// characters, each other control character written as "\xHH".
String ZtVUBShown(StringView value);

void InitializeVUBDriver();
void FinalizeVUBDriver();

}  // namespace zt
