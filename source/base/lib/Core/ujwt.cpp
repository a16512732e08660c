/*
 * Builds verification outcomes: one factory stores the values it is handed unchanged, the other
 * turns an exception into an unverified result carrying its text.
 */
#include "base/lib/Core/ujwt.h"

#include "platform/rtl/RtlFormat.h"

namespace zt {

TZALVerification TZALVerification::New(bool isVerified, String issuer, String login, TZALJWTAPIPurpose purpose,
                                       TDateTime issuedAt, TDateTime expiration) {
  TZALVerification v;
  v.fIsVerified = isVerified;
  v.fIssuer = std::move(issuer);
  v.fLogin = std::move(login);
  v.fPurpose = purpose;
  v.fIssuedAt = issuedAt;
  v.fExpiration = expiration;
  return v;
}

TZALVerification TZALVerification::New(const Exception& e) {
  TZALVerification v;
  // fIsVerified keeps its false default; class EFoo with message "bad" gives "EFoo bad".
  v.fError = Format(u"%0:s %1:s", {e.ClassName(), e.Message()});
  return v;
}

}  // namespace zt
