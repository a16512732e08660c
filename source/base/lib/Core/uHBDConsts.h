// The driver library's constant tables: each bank's display name, national
// bank code and SWIFT code (indexed by `TZtHBDBank`), the SEPA mode texts of
// the settings and the ISO 20022 payment-initiation versions.
//
// The name of hbbNone, the SWIFT codes and the SEPA texts are filled at unit
// initialisation and emptied at finalisation (empty outside that span);
// read them only in between. The bank codes are constants.
#pragma once

#include <array>

#include "base/lib/Core/iHBD.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// The name of hbbNone (a resource text).
inline constexpr char16_t SZtHBDNoBank[] = u"<Žiadna>";

extern std::array<String, ZtHBDBankCount> ZtHBDBankNames;
extern const std::array<const char16_t*, ZtHBDBankCount> ZtHBDBankCodes;
extern std::array<String, ZtHBDBankCount> ZtHBDBankSwiftCodes;

// Until 7 June 2015 (day 42162) hbbExpobank_CZ had another SWIFT code; the
// table takes the one of the day the module is loaded.
inline constexpr TDateTime ZtHBDExpobankSwiftChangeDate = 42162;
// "SOLACZPP" before the change date, "EXPNCZPP" from it on.
String ZtHBDExpobankSwiftCode(TDateTime date);

// SEPA payment-order modes 0 to 3 and statement modes 0 to 2 (the values
// of "SEPAStatementMode"); resource texts.
extern std::array<String, 4> ZtSEPAPaymentOrderModes;
extern std::array<String, 3> ZtSEPAStatementModes;
// ISO 20022 payment-initiation message versions.
inline constexpr std::array<const char16_t*, 3> ZtISO20022PainVersions = {
    u"pain.001.001.02", u"pain.001.001.03", u"pain.001.001.09"};

// Unit initialisation / finalisation.
void InitializeHBDConsts();
void FinalizeHBDConsts();

}  // namespace zt
