// The factory of new XML documents, as the framework's XML name routines
// offer it (`ZRLXmlFunc`, which has the name routines of
// `ZRLCustomXmlFunc` besides).
#pragma once

#include "base/lib/Core/uZRLXml.h"

namespace zt {

struct ZRLXmlFunc : ZRLCustomXmlFunc {
  // A new, active and empty document (no document element); its XML
  // version is `version` unless that is empty ("1.0" then).
  static IPtr<IZRLXMLDocument> NewXmlDocument(StringView version);
};

}  // namespace zt
