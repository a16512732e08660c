/*
 * Looks fields up by name, with a missing one giving empty text, and opens the cursor in up to two
 * attempts: an oversized row is final, while other failures lead to one retry.
 */
#include "base/lib/cmpl/uZtMemoryData.h"

#include "base/lib/Core/iDataSet.h"
#include "base/lib/cmpl/uHelperTField.h"

namespace zt {

TZtMemoryDataset::~TZtMemoryDataset() { CloseOnDestroy(); }

String TZtMemoryDataset::GetCLSIDForField(StringView fieldName) {
  String clsid;
  if (OnGetCLSIDForField) OnGetCLSIDForField(this, fieldName, clsid);
  return clsid;
}

String TZtMemoryDataset::IndexFields() const {
  String text;
  for (Integer i = 0; i < IndexFieldCount(); ++i) text += GetIndexField(i) + u";";
  return text;
}

TFieldToEvaluatorData TZtMemoryDataset::GetFieldToEvaluatorData(StringView fieldName) {
  return TFieldToEvaluatorData::Create(FindField(fieldName));
}

String TZtMemoryDataset::GetFieldText(StringView fieldName) {
  const vcl::TField* field = FindField(fieldName);
  return field ? ProtectedDisplayText(*field) : String();
}

void TZtMemoryDataset::OpenCursor(bool infoQuery) {
  try {
    TZALMemoryDataset::OpenCursor(infoQuery);
    return;
  } catch (const ERxMemDSRecordSizeOverflow&) {
    throw EZtDataSetException(SZtMemoryDataRowTooLarge);
  } catch (...) {
    // Tried once more from a closed cursor; a second failure passes on.
  }
  // A failure while closing is dropped so that the second open still runs and its own error is the
  // one the caller sees.
  try {
    if (IsCursorOpen()) CloseCursor();
  } catch (...) {
  }
  TZALMemoryDataset::OpenCursor(infoQuery);
}

}  // namespace zt
