// Arbitrary bytes as the content of a bank statement file, parsed by the
// bank driver and written as the statement document. The first byte chooses
// the statement settings (trimmed zeros, own account, book date); the rest
// is the text as UTF-16 code units. The CSV layer's failures (missing
// values, unreadable dates) are fine; a crash, a leak or a hang is not, and
// the directly written document must equal what the XML facade saves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "zt/zrl/uUnitList.h"

namespace {
using namespace zt;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ZtInitializeUnits();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static TZtVUBDriver driver;
  const uint8_t mode = data[0];
  TZtParameters* settings = driver.Settings();
  settings->Clear();
  settings->GetOrCreateParam(dtBoolean, u"TrimZeros")->SetAsBoolean(mode & 1);
  settings->GetOrCreateParam(dtBoolean, u"RecogniseOwnBankAccount")->SetAsBoolean(mode & 2);
  settings->GetOrCreateParam(dtBoolean, u"UseBookDate")->SetAsBoolean(mode & 4);
  String content((size - 1) / 2, u'\0');
  if (!content.empty()) std::memcpy(content.data(), data + 1, content.size() * 2);
  TZtHBDBankStatement statement;
  try {
    driver.ParseBankStatement(content, &statement);
  } catch (const std::exception&) {
    return 0;
  }
  TBytes direct;
  statement.SaveToUtf16Bytes(ZtHBDStatementRootName, direct);
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(ZtHBDStatementRootName, u"");
  statement.SaveToXML(doc);
  TBytes viaFacade;
  doc->SaveToBytes(viaFacade, 1200);
  if (direct != viaFacade) std::abort();
  return 0;
}
