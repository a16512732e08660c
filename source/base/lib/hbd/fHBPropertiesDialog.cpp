#include "base/lib/hbd/fHBPropertiesDialog.h"

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

namespace {
void PutString(TZtParameters* p, StringView name, StringView value) {
  p->GetOrCreateParam(dtString, name)->SetAsString(value);
}
void PutBoolean(TZtParameters* p, StringView name, bool value) {
  p->GetOrCreateParam(dtBoolean, name)->SetAsBoolean(value);
}
void PutInteger(TZtParameters* p, StringView name, Integer value) {
  p->GetOrCreateParam(dtInteger, name)->SetAsInteger(value);
}
}  // namespace

void TZtCustomHBPropertiesDialog::LoadingProperties(TZtParameters* params) {
  if (params == nullptr) return;
  ImportEncoding = params->ParamAsInteger(u"ImportEncoding", 0);
  ExportEncoding = params->ParamAsInteger(u"ExportEncoding", 0);
  DefaultImportFileName = params->ParamAsString(u"DefaultImportFileName", u"");
  if (!params->ParamExist(u"StatementFileAfterProcess")) PutInteger(params, u"StatementFileAfterProcess", 0);
  StatementFileAfterProcess = params->ParamAsInteger(u"StatementFileAfterProcess", 0);
  if (!params->ParamExist(u"StatementFileMoveToDirectory"))
    PutString(params, u"StatementFileMoveToDirectory", u"");
  StatementFileMoveToDirectory = rtl::Trim(params->ParamAsString(u"StatementFileMoveToDirectory", u""));
}

void TZtCustomHBPropertiesDialog::SavingProperties(TZtParameters* params) {
  if (params == nullptr) return;
  PutBoolean(params, u"SupportEncoding", SupportEncoding());
  PutInteger(params, u"ImportEncoding", ImportEncoding);
  PutInteger(params, u"ExportEncoding", ExportEncoding);
  PutBoolean(params, u"SupportDefaultImportFileName", SupportDefaultImportFileName());
  PutString(params, u"DefaultImportFileName", rtl::Trim(DefaultImportFileName));
  PutBoolean(params, u"SupportExportSignature", SupportExportSignature());
  PutInteger(params, u"StatementFileAfterProcess", StatementFileAfterProcess);
  PutString(params, u"StatementFileMoveToDirectory", rtl::Trim(StatementFileMoveToDirectory));
}

void TZtVUBPropertiesDialog::LoadingProperties(TZtParameters* params) {
  TZtCustomHBPropertiesDialog::LoadingProperties(params);
  if (params == nullptr) return;
  ExportPath = params->ParamAsString(u"ExportPath", u"");
  ImportPath = params->ParamAsString(u"ImportPath", u"");
  RunAfterExport = params->ParamAsString(u"RunAfterExport", u"");
  RunBeforeImport = params->ParamAsString(u"RunBeforeImport", u"");
  TrimZeros = params->ParamAsBoolean(u"TrimZeros", true);
  ExportFileExt = params->ParamAsString(u"ExportFileExt", u"CDF");
  ImportFileExt = params->ParamAsString(u"ImportFileExt", u"CDF");
  RecogniseOwnBankAccount = params->ParamAsBoolean(u"RecogniseOwnBankAccount", true);
  UseBookDate = params->ParamAsBoolean(u"UseBookDate", false);
}

void TZtVUBPropertiesDialog::SavingProperties(TZtParameters* params) {
  TZtCustomHBPropertiesDialog::SavingProperties(params);
  if (params == nullptr) return;
  PutString(params, u"ExportPath", ExportPath);
  PutString(params, u"ImportPath", ImportPath);
  PutString(params, u"RunAfterExport", RunAfterExport);
  PutString(params, u"RunBeforeImport", RunBeforeImport);
  PutBoolean(params, u"TrimZeros", TrimZeros);
  PutString(params, u"ExportFileExt", ExportFileExt);
  PutString(params, u"ImportFileExt", ImportFileExt);
  PutBoolean(params, u"RecogniseOwnBankAccount", RecogniseOwnBankAccount);
  PutBoolean(params, u"UseBookDate", UseBookDate);
}

}  // namespace zt
