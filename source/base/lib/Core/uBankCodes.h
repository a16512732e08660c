// The bank codes of Slovakia and the Czech Republic: the four digits of the
// domestic account form after the slash, which the country's IBAN carries
// after its check digits. Data alone, kept in one place (uBankCodes.cpp)
// so that a bank that comes or goes is one line there.
#pragma once

#include "platform/rtl/RtlTypes.h"

namespace zt {

// Whether `code` (four digits, nothing around them) is a bank code of
// `country` ("SK" or "CZ") by the national bank's list of codes. False for
// any other country, since no other list is kept, and for any other text.
bool ZtIsKnownBankCode(StringView country, StringView code);

// Whether a list of bank codes is kept for `country` ("SK", "CZ").
bool ZtHasBankCodeList(StringView country);

// The bank identifier codes (BIC8, separated by a blank) of the bank that
// holds the bank code `code` of `country` ("SK", "CZ") by the national
// banks' lists, more than one where a bank took over another's code; empty
// for a code without a known BIC, any other country and any other text.
StringView ZtBankCodeBICs(StringView country, StringView code);

}  // namespace zt
