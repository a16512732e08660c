// The outcome of verifying a signed API access token (`TZALVerification`),
// with the signature algorithms and token purposes the token code names. No
// code of the module builds or reads it; it is part of the framework's API
// for the code that verifies tokens.
#pragma once

#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

using namespace rtl;

enum TZALJWTAlgorithmId : Byte { HS256, HS384, HS512, RS256, RS384, RS512, ES256, ES256K, ES384, ES512 };

enum TZALJWTAPIPurpose : Byte { prpUnknown, prpAccess, prpRefresh };

// The purpose codes: "" (unknown), "at" (access), "rt" (refresh).
inline constexpr const char16_t* ZALJWTAPIPurposeCodes[] = {u"", u"at", u"rt"};

struct TZALVerification {
  bool fIsVerified = false;
  String fIssuer;
  String fLogin;
  TZALJWTAPIPurpose fPurpose = prpUnknown;
  TDateTime fIssuedAt = 0;
  String fError;
  TDateTime fExpiration = 0;

  // Not verified, everything empty.
  static TZALVerification New() { return TZALVerification(); }
  static TZALVerification New(bool isVerified, String issuer, String login, TZALJWTAPIPurpose purpose,
                              TDateTime issuedAt, TDateTime expiration);
  // Not verified; the error "<class name> <message>".
  static TZALVerification New(const Exception& e);
};

}  // namespace zt
