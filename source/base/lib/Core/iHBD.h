// The driver library's shared vocabulary: the banks it knows
// (`TZtHBDBank`), the home countries of a build, who bears the fees of a
// foreign payment, whether a payment is domestic, and `CFxHBDriverCommon`,
// the build's home country and the payment-type rules drivers share.
//
// The bank tables themselves (names, bank codes, SWIFT codes) are in
// uHBDConsts, the look-ups over them in uHBDBanks.
#pragma once

#include <vector>

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

struct IZtXMLDOMDocument;

enum TZtHBDBank : Byte {
  hbbNone,             // 0
  hbbABN_CZ,           // 1
  hbbUniCredit_CZ,     // 2
  hbbBNP_CZ,           // 3
  hbbCiti_CZ,          // 4
  hbbComm_CZ,          // 5
  hbbCredit_CZ,        // 6
  hbbCEB_CZ,           // 7
  hbbCS_CZ,            // 8
  hbbCSOB_CZ,          // 9
  hbbDeut_CZ,          // 10
  hbbEBanka_CZ,        // 11
  hbbGECB_CZ,          // 12
  hbbING_CZ,           // 13
  hbbInter_CZ,         // 14
  hbbKB_CZ,            // 15
  hbbKoB_CZ,           // 16
  hbbPB_CZ,            // 17
  hbbJT_CZ,            // 18
  hbbPMB_CZ,           // 19
  hbbRaiff_CZ,         // 20
  hbbSocie_CZ,         // 21
  hbbUnion_CZ,         // 22
  hbbSber_CZ,          // 23
  hbbZIBA_CZ,          // 24
  hbbOTP_SK,           // 25
  hbbCNB_CZ,           // 26
  hbbBNPParibas_CZ,    // 27
  hbbSlSp_SK,          // 28
  hbbUni_SK,           // 29
  hbbIstro_SK,         // 30
  hbbCSOB_SK,          // 31
  hbbING_SK,           // 32
  hbbKB_SK,            // 33
  hbbExpobank_CZ,      // 34
  hbbTatra_SK,         // 35
  hbbVUB_SK,           // 36
  hbbLUBA_SK,          // 37
  hbbOberbank_CZ,      // 38
  hbbCiti_SK,          // 39
  hbbHVB_SK,           // 40
  hbbUniCredit_SK,     // 41
  hbbFio_CZ,           // 42
  hbbDexia_SK,         // 43
  hbbWaldViertler_CZ,  // 44
  hbbVUB_CZ,           // 45
  hbbHSBC_CZ,          // 46
  hbbSber_SK,          // 47
  hbbmBank_CZ,         // 48
  hbbERBBank_CZ,       // 49
  hbbPPFBank_CZ,       // 50
  hbbCitfin_CZ,        // 51
  hbbPrimaBanka_SK,    // 52
  hbbEquaBank_CZ,      // 53
  hbbCreditSuisse_CH,  // 54
  hbbUBS_CH,           // 55
  hbbPostFinance_CH,   // 56
  hbbCantonalBank_CH,  // 57
  hbbBTV_AT,           // 58
  hbbFio_SK,           // 59
};
inline constexpr Integer ZtHBDBankCount = 60;
using TZtHBDBankArray = std::vector<TZtHBDBank>;

// The home country of a build.
enum TZtHBDCountry : Byte { hcCzech, hcSlovak, hcSwitzer };

// Who bears the fees of a foreign payment.
enum TZtHBDForeignIssue : Byte { hfiOUR, hfiBEN, hfiSHA };

// Whether a payment is domestic: decided by the accounts (potAutomatic) or
// given.
enum TZtPaymentOrderType : Byte { potAutomatic, potLocal, potForeign };

inline constexpr char16_t SZtHBDCountryNotHandled[] =
    u"Neošetřena vidlička po rozšířeni typu TZtHBDCountry";

struct CFxHBDriverCommon {
  CFxHBDriverCommon() = delete;

  // hcSlovak.
  static constexpr TZtHBDCountry HBDCountry() { return hcSlovak; }
  // "CZ", "SK" or "CH"; another value is an assertion failure "Neošetřena
  // vidlička po rozšířeni typu TZtHBDCountry".
  static String CountryCode(TZtHBDCountry country);
  // The build's national localisation is that of HBDCountry. A
  // localisation other than Czech, Slovak or Swiss is an assertion failure
  // with CFxLocalization::UnknownLocalizationText.
  static bool IsDriverUsedInHomeLand();
  // potLocal and potForeign set `isLocalPayment` (True for potLocal) and
  // give False; potAutomatic leaves it and gives True: the caller decides.
  static bool LocalPaymentAccordingDriver(TZtPaymentOrderType paymentType, bool& isLocalPayment);
  // On a clone of the document's cursor: True when the current element has
  // a child "Rows" one of whose child elements has a "PaymentType" that
  // reads as 0 (absent or unreadable counts as 0). A null document is an
  // assertion failure.
  static bool IsThereAutomaticPaymentType(const IPtr<IZtXMLDOMDocument>& xmlDoc);
};

}  // namespace zt
