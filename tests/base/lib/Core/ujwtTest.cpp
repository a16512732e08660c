/*
 * Checks the verification record as built three ways: empty and unverified, filled from given
 * values with no error, or unverified from an exception; also checks one purpose code.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/ujwt.h"
#include "platform/rtl/RtlConvert.h"

namespace zt {
namespace {

TEST(TokenVerification, Records) {
  const TZALVerification empty = TZALVerification::New();
  EXPECT_FALSE(empty.fIsVerified);
  EXPECT_EQ(empty.fPurpose, prpUnknown);
  const TZALVerification ok = TZALVerification::New(true, u"iss", u"jano", prpRefresh, 1.5, 2.5);
  EXPECT_TRUE(ok.fIsVerified);
  EXPECT_EQ(ok.fLogin, u"jano");
  EXPECT_EQ(ok.fExpiration, 2.5);
  EXPECT_TRUE(ok.fError.empty());
  const TZALVerification failed = TZALVerification::New(EConvertError(u"bad"));
  EXPECT_FALSE(failed.fIsVerified);
  // The text joins the exception's class name, a space and its message.
  EXPECT_EQ(failed.fError, u"EConvertError bad");
  EXPECT_EQ(String(ZALJWTAPIPurposeCodes[prpAccess]), u"at");
}

}  // namespace
}  // namespace zt
