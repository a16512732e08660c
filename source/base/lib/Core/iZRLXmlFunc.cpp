// The factory of new XML documents.
#include "base/lib/Core/iZRLXmlFunc.h"

namespace zt {

IPtr<IZRLXMLDocument> ZRLXmlFunc::NewXmlDocument(StringView version) {
  IPtr<IZRLXMLDocument> doc(NewObject<TZRLXmlDocument>());
  doc->SetActive(true);
  if (!version.empty()) doc->SetVersion(version);
  return doc;
}

}  // namespace zt
