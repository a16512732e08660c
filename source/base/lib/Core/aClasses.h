// Vocabulary tables of the business domain that depend on the national
// localisation of the build (employment kinds, contract terms, VAT rates,
// income and expense categories), and the statement-file action record.
//
// The tables hold the application's resource texts. They are filled at
// unit initialisation for the build's localisation (Slovak) and emptied at
// finalisation; outside that span they are empty. They are written without
// a lock: read them, never change them, after start-up.
#pragma once

#include <array>
#include <vector>

#include "platform/rtl/RtlTypes.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

// Employment kinds "0 - ..." .. "9 - ...".
extern std::array<String, 10> ZtEmploymentKindNames;
// Contract terms (3 entries, 4 in the Slovak localisation).
extern std::vector<String> ZtContractTermNames;
// VAT rate names; only the first ZtVATRateCount are in use (the others are
// empty).
extern std::array<String, 6> ZtVATRateNames;
extern Integer ZtVATRateCount;
// Income and expense categories: names and codes of equal length.
extern std::vector<String> ZtIncomeCategoryNames;
extern std::vector<String> ZtIncomeCategoryCodes;
extern std::vector<String> ZtExpenseCategoryNames;
extern std::vector<String> ZtExpenseCategoryCodes;
// Expense kinds, codes "0" .. "7".
extern std::array<String, 8> ZtExpenseKindNames;

// What is done with a bank statement file after it was processed.
struct TZtStatementFileAction {
  bool ProcessedAll = false;  // the statement was processed completely
  String StatementFileName;
  String StatementMoveFolder;
  Integer ActionType = 0;  // 0 keep, 1 move, 2 delete (ZtStatementFile* in uMixFuncHBD.h)
  String ZipExt;
  bool Zipped = false;  // the statement came from a ZIP archive
  String ZippedFileName;

  // All seven fields equal, texts compared exactly (letter case counts).
  friend bool operator==(const TZtStatementFileAction&, const TZtStatementFileAction&) = default;
};

// Fills the tables for `kind` (from their fixed defaults). A localisation
// outside the three raises the assertion failure with
// CFxLocalization::UnknownLocalizationText, after the fixed defaults were
// loaded.
void ZtFillCountryTables(CFxLocalization::TKind kind);

// Unit initialisation (the build's localisation) / finalisation (empties
// every table).
void InitializeClasses();
void FinalizeClasses();

}  // namespace zt
