// The bank-neutral model of the home-banking driver: one payment order as
// the host sends it (`TZtHBDPaymentOrder` with its rows, addresses and
// accounts), read from the host's payment-order XML, and one bank statement
// as the host receives it (`TZtHBDBankStatement` with its rows), written as
// the statement XML.
//
// The statement is written either into a document of the XML facade
// (`SaveToXML`) or, for large statements, straight into the bytes of the
// finished document (`SaveToUtf16Bytes`): UTF-16LE with the byte-order mark
// and the declaration, byte for byte what the facade saves with code page
// 1200 after `CreateEmpty(rootName)` and `SaveToXML`, without building a
// document tree.
//
// Reading: missing or empty elements give defaults (0, the null date, the
// empty text). An amount or a date that is present but cannot be read is
// never taken as 0: it raises EConvertError naming the element, the row and
// the text, so the order is refused instead of paid wrongly. Other
// unreadable integers give 0. Writing raises no errors of its own. Failures
// of the XML layer pass through. Objects are used by one thread at a time.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "base/lib/Core/iHBD.h"
#include "base/lib/Core/uXML.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

class TZtParameters;

// Whether a payment is sent as standard or urgent.
enum TZtHBDPaymentOrderType : Byte { hptSTD, hptURG };

// A plain field `Name` of type `Type` with reader `Name()` and writer
// `SetName(value)`; strings are taken by value so that callers can move them
// in.
#define ZT_HBD_FIELD(Type, Name, Init)                    \
 public:                                                  \
  Type Name() const { return F##Name; }                   \
  void Set##Name(Type value) { F##Name = value; }         \
                                                          \
 private:                                                 \
  Type F##Name = Init;

#define ZT_HBD_STRING(Name)                                        \
 public:                                                           \
  const String& Name() const { return F##Name; }                   \
  void Set##Name(String value) { F##Name = std::move(value); }     \
                                                                   \
 private:                                                          \
  String F##Name;

class TZtHBDAddress : public TObject {
  ZT_HBD_STRING(OrgIdentNumber)
  ZT_HBD_STRING(PostCode)
  ZT_HBD_STRING(City)
  ZT_HBD_STRING(Street)
  ZT_HBD_STRING(VATIdentNumber)
  ZT_HBD_STRING(Country)
};

class TZtHBDBankAccount : public TObject {
  // The account as the host writes it: prefix-number/bank code, or an IBAN.
  ZT_HBD_STRING(BankAccount)
  ZT_HBD_STRING(CurrencyBankCode)
  ZT_HBD_STRING(IBANCode)
  ZT_HBD_STRING(SpecSymbol)
  // The bank's name.
  ZT_HBD_STRING(Name)
  ZT_HBD_STRING(SwiftCode)
  ZT_HBD_STRING(CurrencyCode)
  // The two-letter country of the bank.
  ZT_HBD_STRING(BankCountryCode)
};

class TZtHBDPaymentOrder;

// One payment of an order; exists only inside its order.
class TZtHBDPaymentOrderRow : public TObject {
 public:
  // A missing owner is an assertion failure.
  explicit TZtHBDPaymentOrderRow(TZtHBDPaymentOrder* owner);
  ~TZtHBDPaymentOrderRow() override;

  TZtHBDPaymentOrder* Owner() const { return FOwner; }
  TZtHBDAddress* TargetBankAddress() const { return FTargetBankAddress.get(); }
  TZtHBDAddress* TargetCompanyAddress() const { return FTargetCompanyAddress.get(); }
  TZtHBDBankAccount* TargetBankAccount() const { return FTargetBankAccount.get(); }
  TZtParameters* UserFields() const { return FUserFields.get(); }

  // Fills the row from the current element of `xml` (one child of "Rows");
  // the cursor of `xml` is left where it was. An "Amount" that is not a
  // finite number ("." or the process's decimal separator) or a "DueDate"
  // that is not "yyyymmdd" raises EConvertError.
  void LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml);

 private:
  TZtHBDPaymentOrder* FOwner;

  ZT_HBD_FIELD(double, Amount, 0)
  // The row's position in the host's document.
  ZT_HBD_FIELD(Integer, Position, 0)
  ZT_HBD_STRING(ConstSymbolCode)
  ZT_HBD_STRING(Description)
  ZT_HBD_STRING(VarSymbol)
  // The payee's country.
  ZT_HBD_STRING(CountryCode)
  ZT_HBD_STRING(CurrencyCode)
  ZT_HBD_STRING(TargetCompanyName)
  ZT_HBD_STRING(SpecSymbol)
  ZT_HBD_FIELD(TZtHBDForeignIssue, ForeignIssue, hfiOUR)
  ZT_HBD_FIELD(TZtHBDPaymentOrderType, Urgent, hptSTD)
  ZT_HBD_STRING(PDocumentsDisplayNames)
  ZT_HBD_FIELD(bool, IsSEPAPayment, false)
  ZT_HBD_FIELD(TZtPaymentOrderType, PaymentType, potAutomatic)
  ZT_HBD_FIELD(TDateTime, DueDate, 0)

 private:
  std::unique_ptr<TZtHBDAddress> FTargetBankAddress;
  std::unique_ptr<TZtHBDAddress> FTargetCompanyAddress;
  std::unique_ptr<TZtHBDBankAccount> FTargetBankAccount;
  std::unique_ptr<TZtParameters> FUserFields;
};

// One payment order: the ordering company, the account paid from and the
// payments in document order.
class TZtHBDPaymentOrder : public TObject {
 public:
  TZtHBDPaymentOrder();
  ~TZtHBDPaymentOrder() override;

  TZtHBDAddress* CompanyAddress() const { return FCompanyAddress.get(); }
  TZtHBDBankAccount* BankAccount() const { return FBankAccount.get(); }
  TZtParameters* UserFields() const { return FUserFields.get(); }
  // The document the order was read from (shared).
  const IPtr<IZtXMLDOMDocument>& XML() const { return FXML; }
  void SetXML(const IPtr<IZtXMLDOMDocument>& value) { FXML = value; }

  Integer RowCount() const { return Integer(FRows.size()); }
  // An index outside 0..RowCount-1 is an assertion failure.
  TZtHBDPaymentOrderRow* GetRows(Integer index) const;
  // A new row owned by the order, appended.
  TZtHBDPaymentOrderRow* AddRow();
  // The sum of the rows' amounts.
  double TotalAmount() const;

  // Fills the order from the current element of `xml` (after a load, the
  // root) and keeps `xml` in XML(); the caller's cursor does not move. A
  // null document is an assertion failure; a date that is not "yyyymmdd"
  // (and the rows' failures) raise EConvertError.
  void LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml);

 private:
  ZT_HBD_FIELD(Integer, OrdNumber, 0)
  ZT_HBD_STRING(LocalCountryCode)
  ZT_HBD_STRING(LocalCurrencyBankCode)
  ZT_HBD_STRING(CompanyName)
  ZT_HBD_STRING(LocalCurrencyCode)
  ZT_HBD_FIELD(TDateTime, DocDate, 0)
  ZT_HBD_FIELD(TDateTime, DueDate, 0)
  ZT_HBD_FIELD(TDateTime, SentDate, 0)

 private:
  std::unique_ptr<TZtHBDAddress> FCompanyAddress;
  std::unique_ptr<TZtHBDBankAccount> FBankAccount;
  std::deque<std::unique_ptr<TZtHBDPaymentOrderRow>> FRows;
  IPtr<IZtXMLDOMDocument> FXML;
  std::unique_ptr<TZtParameters> FUserFields;
};

// One line of a bank statement; created empty.
class TZtHBDBankStatementRow : public TObject {
  // Whether SetVarSymbol drops leading "0" characters; set it first.
  ZT_HBD_FIELD(bool, TrimZeroes, false)
  ZT_HBD_FIELD(bool, Credit, false)
  ZT_HBD_FIELD(double, Amount, 0)
  ZT_HBD_STRING(CurrencyCode)
  ZT_HBD_STRING(OwnBankAccount)

 public:
  const String& VarSymbol() const { return FVarSymbol; }
  // Stores the value without blanks at either end and, with TrimZeroes,
  // without its leading "0" characters.
  void SetVarSymbol(String value);

 private:
  String FVarSymbol;

  ZT_HBD_STRING(ConstSymbolCode)
  ZT_HBD_STRING(BankAccount)
  ZT_HBD_STRING(Description)
  ZT_HBD_STRING(SpecSymbol)
  ZT_HBD_FIELD(TDateTime, DocDate, 0)

  // The values bank files seldom fill live in a block of their own, made
  // when one of them is first set, so that the rows of a large statement
  // stay small; until then they read as 0 and "".
  struct TSeldom {
    double LocalAmount = 0;
    double TAmount = 0;
    Integer ExternalNumber = 0;
    Integer LegalSeqNumber = 0;
    String CurrencyBankCode;
    String IBANCode;
    String FirmName;
  };
  std::unique_ptr<TSeldom> FSeldom;
  TSeldom& Seldom() {
    if (!FSeldom) FSeldom = std::make_unique<TSeldom>();
    return *FSeldom;
  }
  static const TSeldom& NoSeldom() {
    static const TSeldom none;
    return none;
  }

#define ZT_HBD_SELDOM(Type, Result, Name)                                        \
 public:                                                                         \
  Result Name() const { return FSeldom ? FSeldom->Name : NoSeldom().Name; }      \
  void Set##Name(Type value) { Seldom().Name = std::move(value); }               \
                                                                                 \
 private:

  ZT_HBD_SELDOM(double, double, LocalAmount)
  ZT_HBD_SELDOM(double, double, TAmount)
  ZT_HBD_SELDOM(String, const String&, CurrencyBankCode)
  ZT_HBD_SELDOM(Integer, Integer, ExternalNumber)
  ZT_HBD_SELDOM(Integer, Integer, LegalSeqNumber)
  ZT_HBD_SELDOM(String, const String&, IBANCode)
  ZT_HBD_SELDOM(String, const String&, FirmName)
#undef ZT_HBD_SELDOM
};

// One bank statement: its number, its date and its lines.
class TZtHBDBankStatement : public TObject {
 public:
  TZtHBDBankStatement() = default;
  ~TZtHBDBankStatement() override;
  TZtHBDBankStatement(const TZtHBDBankStatement&) = delete;
  TZtHBDBankStatement& operator=(const TZtHBDBankStatement&) = delete;

  Integer RowCount() const { return Integer(FRowCount); }
  // An index outside 0..RowCount-1 is an assertion failure.
  TZtHBDBankStatementRow* GetRows(Integer index) const;
  // A new empty row, appended.
  TZtHBDBankStatementRow* AddRow();
  // Rows live in blocks of storage for kRowBlock rows each, constructed one
  // by one as they are added: a statement of a million lines costs a few
  // dozen allocations, and the unused end of the last block is never
  // touched.
  static constexpr size_t kRowBlock = 16384;
  // Before the first row: the first block holds `count` rows (1 to
  // kRowBlock), so that a statement of a few lines does not pay for a whole
  // block. Only a size hint: more rows go on in further blocks. Nothing once
  // a row was added.
  void ReserveRows(size_t count);

  // Writes the statement into the current element of `xml` ("DocDate",
  // "ExternalNumber" when set, then "Rows" with one "Row" per row); the
  // caller's cursor does not move. A null document is an assertion failure.
  void SaveToXML(const IPtr<IZtXMLDOMDocument>& xml) const;

  // The size in bytes of SaveToUtf16Bytes' result, computed without
  // writing it (for checking a size limit first).
  Int64 Utf16XMLSize(StringView rootName) const;
  // The whole statement document as bytes: FF FE, the declaration naming
  // "UTF-16LE", the root element `rootName` holding what SaveToXML writes.
  // Identical to saving a facade document made with CreateEmpty(rootName)
  // and SaveToXML with code page 1200. The bytes are sized exactly before
  // they are written. `rootName` must be a plain XML name (an assertion
  // failure otherwise); running out of memory raises EOutOfMemory.
  void SaveToUtf16Bytes(StringView rootName, TBytes& bytes) const;
  // The first `size` bytes of that document (all of it when `size` is
  // Utf16XMLSize or more) written into `out`, without an intermediate copy;
  // nothing for a null `out`. `rootName` as for SaveToUtf16Bytes.
  void WriteUtf16Bytes(StringView rootName, Byte* out, size_t size) const;

 public:
  // "-1" while the statement has no number.
  const String& ExternalNumber() const { return FExternalNumber; }
  void SetExternalNumber(String value) { FExternalNumber = std::move(value); }
  // The null date (0) while the statement has no date.
  TDateTime DocDate() const { return FDocDate; }
  void SetDocDate(TDateTime value) { FDocDate = value; }

 private:
  String FExternalNumber = u"-1";
  TDateTime FDocDate = 0;
  // The row of that index in its block.
  TZtHBDBankStatementRow* Slot(size_t index) const;

  std::vector<TZtHBDBankStatementRow*> FBlocks;
  size_t FRowCount = 0;
  // The rows of the first block; every later block holds kRowBlock.
  size_t FFirstBlockRows = kRowBlock;
};

#undef ZT_HBD_FIELD
#undef ZT_HBD_STRING

}  // namespace zt
