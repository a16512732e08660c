// A roll of firms in the host stand-in, shared by the tests of the host's
// rolls and of the controls that pick from them.
#pragma once

#include "host/HostFixture.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlGuid.h"

namespace zt::host::testing {

inline constexpr TGUID FirmsRollClass = TGUID::Parse("{6B1E2A40-5C3D-4F1A-9E2B-7A8C9D0E1F21}");

inline constexpr char16_t FirmsRollFixture[] =
    u"[sql]\n"
    u"CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, CODE VARCHAR(20), NAME VARCHAR(80), CITY VARCHAR(40));\n"
    u"[rows FIRMS]\n"
    u"ID|CODE|NAME|CITY\n"
    u"0000000101|ALFA|Alfa s.r.o.|Bratislava\n"
    u"0000000201|BETA|Beta a.s.|Košice\n"
    u"0000000301|BRAVO|Bravo Trade|Žilina\n"
    u"0000000401|O'N|O'Neil; -- not a comment|Nitra\n"
    u"0000000501|100%|Sto percent_a|Trnava\n"
    u"0000000601|GAMA|Alžbeta Gama|Poprad\n"
    u"[rows HOST_ROLLS]\n"
    u"CLASS_ID|TABLE_NAME|ID_FIELD|SEARCH_FIELDS|HEADERS|DESCRIPTION|WHISPERER_MIN_WIDTH|EDITABLE_FIELDS\n"
    u"{6B1E2A40-5C3D-4F1A-9E2B-7A8C9D0E1F21}|FIRMS|ID|CODE;NAME|Kód;Názov|Firmy|320|CODE;NAME\n";

inline void LoadFirmsRoll(THost& host) { THostFixture::LoadText(host, FirmsRollFixture, u"firms"); }

}  // namespace zt::host::testing
