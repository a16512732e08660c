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
// empty text). Codes (amounts, dates, symbols, currencies, accounts,
// enumerations) are read without the blanks, tabs and line breaks around
// them. A value element that holds elements raises EConvertError naming the
// element and the row: its text alone is not what the order wrote. An amount or a date that is present but cannot be read is
// never taken as 0: it raises EConvertError naming the element, the row and
// the text, so the order is refused instead of paid wrongly. An amount is
// digits with an optional decimal point or comma (blanks around it and a
// sign allowed, no exponent, no thousands separator). Other unreadable
// integers give 0. What the order does not define - an element given twice
// where one is read, a "PaymentType" or "ForeignIssue" other than 0, 1, 2,
// an amount with more than two decimals written - is kept as a read fault
// of the order (ReadFaults) for the driver to refuse. An order of more than
// ZtHBDOrderMaxRows rows is refused (EConvertError) before its rows are
// made. Writing raises no errors of its own. Failures of the XML layer pass
// through. Objects are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/lib/Core/iHBD.h"
#include "base/lib/Core/uXML.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

class TZtParameters;

// The most rows an order may have; one with more is refused before its rows
// are made.
inline constexpr Integer ZtHBDOrderMaxRows = 100000;
inline constexpr char16_t SZtHBDTooManyRows[] =
    u"Platobný príkaz má viac ako %d riadkov (prvkov v Rows); spracovať je možné najviac %d riadkov.";

// Something the order's reader found that the order does not define.
struct TZtHBDOrderFault {
  enum TKind : Byte {
    ofRepeated,   // an element given more than once where one is read (the first)
    ofUndefined,  // a value its element does not define
    ofDecimals,   // an amount written with more than two decimals
  };
  TKind Kind = ofRepeated;
  // The row (from 0); -1 for the order itself.
  Integer Row = -1;
  // The element's name, below its parent where it has one
  // ("TargetCompany/Name", "BankAccount/BankAccount").
  String Element;
  // The text of the element (ofRepeated: of the first one; empty for an
  // element that holds elements), and of the second one.
  String Text;
  String Second;
};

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
  TZtHBDAddress* TargetBankAddress() const { return &FTargetBankAddress; }
  TZtHBDAddress* TargetCompanyAddress() const { return &FTargetCompanyAddress; }
  TZtHBDBankAccount* TargetBankAccount() const { return &FTargetBankAccount; }
  // Made on first use.
  TZtParameters* UserFields() const;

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
  // Freed in the reverse order: user fields, target bank account, target
  // company address, target bank address.
  mutable TZtHBDAddress FTargetBankAddress;
  mutable TZtHBDAddress FTargetCompanyAddress;
  mutable TZtHBDBankAccount FTargetBankAccount;
  mutable std::unique_ptr<TZtParameters> FUserFields;
};

class TZtHBDOrderTexts;

// The host's payment-order document read for TZtHBDPaymentOrder::
// LoadFromDocument: the bytes parsed exactly as loading the document with
// white space dropped parses them, with the same failures, but without
// building the document's tree: the texts an order takes are gathered
// while the parser reads, into one store. A document that only the tree
// reads alike (one with a document type declaration, entity references,
// element names with a prefix or beyond ASCII) is loaded as a document.
class TZtHBDPaymentOrderDocument {
 public:
  explicit TZtHBDPaymentOrderDocument(std::span<const Byte> bytes);
  ~TZtHBDPaymentOrderDocument();
  TZtHBDPaymentOrderDocument(const TZtHBDPaymentOrderDocument&) = delete;
  TZtHBDPaymentOrderDocument& operator=(const TZtHBDPaymentOrderDocument&) = delete;

 private:
  friend class TZtHBDPaymentOrder;
  std::unique_ptr<TZtHBDOrderTexts> fTexts;
  IPtr<IZtXMLDOMDocument> fXML;
};

// One payment order: the ordering company, the account paid from and the
// payments in document order.
class TZtHBDPaymentOrder : public TObject {
 public:
  TZtHBDPaymentOrder();
  ~TZtHBDPaymentOrder() override;
  TZtHBDPaymentOrder(const TZtHBDPaymentOrder&) = delete;
  TZtHBDPaymentOrder& operator=(const TZtHBDPaymentOrder&) = delete;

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
  // What the reader found that the order does not define, in document
  // order: the order's own faults first, then the rows'.
  const std::vector<TZtHBDOrderFault>& ReadFaults() const { return FReadFaults; }
  void AddReadFault(TZtHBDOrderFault fault) { FReadFaults.push_back(std::move(fault)); }

  // Fills the order from the current element of `xml` (after a load, the
  // root) and keeps `xml` in XML(); the caller's cursor does not move. A
  // null document is an assertion failure; a date that is not "yyyymmdd"
  // (and the rows' failures) raise EConvertError.
  void LoadFromXML(const IPtr<IZtXMLDOMDocument>& xml);
  // Fills the order from a read payment-order document exactly as
  // LoadFromXML fills it from the loaded document, with the same failures;
  // XML() is the document when it was read as one, else null.
  void LoadFromDocument(const TZtHBDPaymentOrderDocument& document);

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
  // The rows in document order. They live in blocks of several rows (the
  // first blocks small, so a short order costs little), never move and are
  // destroyed in order with the order.
  std::vector<TZtHBDPaymentOrderRow*> FRows;
  std::vector<std::unique_ptr<std::byte[]>> FRowBlocks;
  // Where the next row goes in the last block, and how many more fit there.
  std::byte* FRowNext = nullptr;
  size_t FRowRoom = 0;
  IPtr<IZtXMLDOMDocument> FXML;
  std::unique_ptr<TZtParameters> FUserFields;
  std::vector<TZtHBDOrderFault> FReadFaults;
};

class TZtHBDStatementStore;
class TZtHBDStatementRows;

// One line of a bank statement; created empty (numbers 0, texts empty,
// Booleans False, date zero).
//
// A row of a statement keeps its texts and its seldom used values in the
// statement's store, one record a row (see TZtHBDBankStatement), so texts
// are read as copies and written from views. A row made on its own keeps a
// small store of its own.
class TZtHBDBankStatementRow : public TObject {
 public:
  TZtHBDBankStatementRow();
  ~TZtHBDBankStatementRow() override;
  TZtHBDBankStatementRow(const TZtHBDBankStatementRow&) = delete;
  TZtHBDBankStatementRow& operator=(const TZtHBDBankStatementRow&) = delete;

  // Whether SetVarSymbol drops leading "0" characters; set it first.
  bool TrimZeroes() const { return FTrimZeroes; }
  void SetTrimZeroes(bool value) { FTrimZeroes = value; }
  bool Credit() const { return FCredit; }
  void SetCredit(bool value) { FCredit = value; }
  double Amount() const { return FAmount; }
  void SetAmount(double value) { FAmount = value; }
  TDateTime DocDate() const { return FDocDate; }
  void SetDocDate(TDateTime value) { FDocDate = value; }

  double LocalAmount() const;
  void SetLocalAmount(double value);
  double TAmount() const;
  void SetTAmount(double value);
  Integer ExternalNumber() const;
  void SetExternalNumber(Integer value);
  Integer LegalSeqNumber() const;
  void SetLegalSeqNumber(Integer value);

  String CurrencyCode() const;
  void SetCurrencyCode(StringView value);
  String OwnBankAccount() const;
  void SetOwnBankAccount(StringView value);
  String VarSymbol() const;
  // Stores the value without blanks at either end and, with TrimZeroes,
  // without its leading "0" characters.
  void SetVarSymbol(StringView value);
  String CurrencyBankCode() const;
  void SetCurrencyBankCode(StringView value);
  String ConstSymbolCode() const;
  void SetConstSymbolCode(StringView value);
  String BankAccount() const;
  void SetBankAccount(StringView value);
  String Description() const;
  void SetDescription(StringView value);
  // The description of two parts: joined by ", ", or the one of them that
  // is not empty (as ZtAppendCommaItem joins them), stored without a copy
  // of the joined text.
  void SetDescription(StringView first, StringView second);
  String SpecSymbol() const;
  void SetSpecSymbol(StringView value);
  String IBANCode() const;
  void SetIBANCode(StringView value);
  String FirmName() const;
  void SetFirmName(StringView value);

 private:
  friend class TZtHBDBankStatement;
  friend class TZtHBDStatementRows;
class TZtHBDStatementRows;
  explicit TZtHBDBankStatementRow(TZtHBDStatementStore* store) : FStore(store) {}

  String Text(int slot) const;
  void SetText(int slot, StringView value);
  // The slot's text made of `count` parts one after the other.
  void SetText(int slot, const StringView* parts, size_t count);
  // Takes the slot's entry out of the record.
  void Remove(int slot);
  TZtHBDStatementStore& Store();

  // The store of the row's record; a row made on its own owns it.
  TZtHBDStatementStore* FStore = nullptr;
  // The row's record in the store: where it starts and its size in bytes
  // (0: the row has none yet).
  uint64_t FRecord = 0;
  uint32_t FRecordSize = 0;
  // One bit for each slot the record holds; kOwnsStore when FStore is the
  // row's own.
  uint16_t FSlots = 0;
  static constexpr uint16_t kOwnsStore = 0x8000;
  bool FTrimZeroes = false;
  bool FCredit = false;
  double FAmount = 0;
  TDateTime FDocDate = 0;
};

// Where a window of a statement document was written up to: the row that
// continues it, the document byte that row starts at and, once known, the
// one it ends at, and a point inside the row at or before the window's end
// (a text of the row, how many of its characters were written, and the
// document byte that point is at), so that the next window goes on from
// there instead of from the document's start or the row's.
struct TZtHBDStatementCursor {
  size_t Row = 0;
  Int64 RowStart = -1;  // not known yet
  Int64 RowEnd = -1;    // not known yet
  // The point inside the row: the index of the text in the row's order
  // (-1: none), its characters written, a high surrogate among them still
  // waiting for its partner (0: none) and the point's document byte.
  int Part = -1;
  uint32_t Written = 0;
  char16_t High = 0;
  Int64 PartStart = -1;
};

// One bank statement: its number, its date and its lines.
//
// Memory: a row is a small object in a block of rows (blocks grow from a
// few rows to kRowBlock rows, so a statement of a few lines costs little
// and one of a million lines a few hundred allocations); a row's texts and
// its seldom used values (LocalAmount, TAmount, ExternalNumber,
// LegalSeqNumber) live in one record of the statement's store, a list of
// large byte blocks that all texts of the statement share: empty texts and
// zero values take no room, a text whose characters all fit in one byte
// takes one byte a character. Rows never move.
class TZtHBDBankStatement : public TObject {
 public:
  TZtHBDBankStatement();
  // A statement whose rows keep their records in `store`, which other
  // statements may share: the rows of a large statement read on several
  // threads, one store a thread, each part then taken over in its order
  // (TakeRows).
  explicit TZtHBDBankStatement(std::shared_ptr<TZtHBDStatementStore> store);
  ~TZtHBDBankStatement() override;
  // A new empty store for such statements.
  static std::shared_ptr<TZtHBDStatementStore> NewStore();
  TZtHBDBankStatement(const TZtHBDBankStatement&) = delete;
  TZtHBDBankStatement& operator=(const TZtHBDBankStatement&) = delete;

  Integer RowCount() const { return Integer(FRowCount); }
  // An index outside 0..RowCount-1 is an assertion failure.
  TZtHBDBankStatementRow* GetRows(Integer index) const;
  // A new empty row, appended.
  TZtHBDBankStatementRow* AddRow();
  // The rows of `other` appended in their order, as they are; the store
  // that holds their records is kept with this statement from then on.
  // `other` is left without rows. No row or store is shared with another
  // thread while this runs.
  void TakeRows(TZtHBDBankStatement& other);
  // The most rows a block holds; the first blocks hold fewer.
  static constexpr size_t kRowBlock = 16384;
  // The rows and the texts take this many bytes of memory (blocks and
  // store as allocated).
  size_t MemoryUsed() const;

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
  // The bytes [offset, offset + size) of that document written into `out`
  // (fewer at its end); the count written. `cursor` carries where the last
  // window ended, so that windows read one after the other cost one pass
  // over the document together; a window elsewhere starts from the last
  // cursor at or before it, else from the first row.
  size_t WriteUtf16Window(StringView rootName, Int64 offset, Byte* out, size_t size,
                          TZtHBDStatementCursor& cursor) const;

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
  std::shared_ptr<TZtHBDStatementStore> FStore;
  // The stores of rows taken from other statements.
  std::vector<std::shared_ptr<TZtHBDStatementStore>> FTakenStores;
  std::vector<TZtHBDBankStatementRow*> FBlocks;
  size_t FRowCount = 0;
};

#undef ZT_HBD_FIELD
#undef ZT_HBD_STRING

}  // namespace zt
