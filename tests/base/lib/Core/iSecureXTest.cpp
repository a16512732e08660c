/*
 * Hands an enumeration callback to fake security definitions and checks that each enumerated
 * definition lands, in order, in the list passed along as the second argument.
 */
#include "base/lib/Core/iSecureX.h"

#include <gtest/gtest.h>

#include "SecurityFakes.h"
#include "platform/rtl/RtlLists.h"
#include "platform/rtl/RtlUnicode.h"

namespace {

using namespace zt;
using namespace securitytest;

TEST(SecurityEnumFunc, CollectsTheEnumeratedDefinitionsInOrder) {
  IPtr<TFakeDefinitions> definitions(NewObject<TFakeDefinitions>());
  for (const char* id : {"{00000001-0000-0000-0000-000000000000}", "{00000002-0000-0000-0000-000000000000}",
                         "{00000003-0000-0000-0000-000000000000}"})
    definitions->AddPoint(TGUID::Parse(id), rtl::Utf8ToString(id), u"G");
  IPtr<IInterfaceList> list(NewObject<TInterfaceList>());
  definitions->EnumPoints(&TZtSecurityEnumFunc::SecurityEnumFunc, list.get());
  ASSERT_EQ(list->GetCount(), 3);
  // Interface pointers are compared, so the list must hold the very same objects and not copies.
  for (Integer i = 0; i < 3; ++i)
    EXPECT_EQ(list->Get(i).get(), static_cast<IInterface*>(definitions->Order[size_t(i)].get()));

  // The second argument arrives as a plain interface; one that is no list must raise.
  IPtr<IInterface> notAList(static_cast<IZtSecurityManager*>(NewObject<TFakeSecurityManager>()));
  EXPECT_THROW(definitions->EnumPoints(&TZtSecurityEnumFunc::SecurityEnumFunc, notAList.get()), EInvalidCast);
}

}  // namespace
