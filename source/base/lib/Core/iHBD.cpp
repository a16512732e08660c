// The build's home country and the payment-type rules drivers share.
#include "base/lib/Core/iHBD.h"

#include "base/lib/Core/uXML.h"
#include "platform/rtl/RtlException.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

String CFxHBDriverCommon::CountryCode(TZtHBDCountry country) {
  switch (country) {
    case hcCzech:
      return u"CZ";
    case hcSlovak:
      return u"SK";
    case hcSwitzer:
      return u"CH";
  }
  // Reached only by a value outside the enumerators. The switch has no default label, so a
  // compiler that checks switches over enums can report a country added without a code.
  ZT_ASSERT_MSG(false, SZtHBDCountryNotHandled);
  return String();
}

bool CFxHBDriverCommon::IsDriverUsedInHomeLand() {
  TZtHBDCountry country = hcSlovak;
  switch (CFxLocalization::Current()) {
    case CFxLocalization::lkCzech:
      country = hcCzech;
      break;
    case CFxLocalization::lkSlovak:
      country = hcSlovak;
      break;
    case CFxLocalization::lkSwitzer:
      country = hcSwitzer;
      break;
    default:
      ZT_ASSERT_MSG(false, CFxLocalization::UnknownLocalizationText());
  }
  // HBDCountry is a constant, so the answer depends only on the current localisation: with
  // hcSlovak it is true under lkSlovak and false under lkCzech and lkSwitzer.
  return country == HBDCountry();
}

bool CFxHBDriverCommon::LocalPaymentAccordingDriver(TZtPaymentOrderType paymentType,
                                                    bool& isLocalPayment) {
  if (paymentType == potLocal || paymentType == potForeign) {
    isLocalPayment = paymentType == potLocal;
    return false;
  }
  return true;
}

bool CFxHBDriverCommon::IsThereAutomaticPaymentType(const IPtr<IZtXMLDOMDocument>& xmlDoc) {
  ZT_ASSERT(xmlDoc);
  // The clone is what moves into "Rows", so the caller's document keeps its position. Each row
  // below gets a further clone, because the index passed to OpenElement must be counted from
  // "Rows" and not from the row opened before.
  const IPtr<IZtXMLDOMDocument> rows = xmlDoc->Clone();
  if (!rows->OpenElement(StringView(u"Rows"))) return false;
  const Integer count = rows->GetElementCount();
  for (Integer i = 0; i < count; ++i) {
    const IPtr<IZtXMLDOMDocument> row = rows->Clone();
    if (!row->OpenElement(i) || row->GetElementType() != xeSubElement) continue;
    // The default 0 equals potAutomatic, so a row that lacks the element counts as automatic. One
    // such row settles the answer and the rest are not read.
    if (row->ReadAsInteger(u"PaymentType", 0) == 0) return true;
  }
  return false;
}

}  // namespace zt
