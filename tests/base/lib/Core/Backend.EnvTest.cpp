/*
 * Checks how environments answer dotted names. A plain value answers its own name, a nested
 * environment takes off the part before the dot and hands the rest to its inner one, and an
 * extension asks its first environment before its second. An Empty Variant stands for a name
 * without a value.
 */
#include "base/lib/Core/Backend.Env.h"

#include <gtest/gtest.h>

namespace {

using namespace zt;

TEST(BackendEnv, LookUps) {
  const IPtr<IEnv> value = New::Value(u"Value", Variant(5));
  const IPtr<IEnv> parent = New::Nested(u"Parent", value);
  const IPtr<IEnv> abc = New::Nested(u"A", New::Nested(u"B", New::Value(u"C", Variant(1))));
  struct TCase {
    const char* what;
    IPtr<IEnv> env;
    const char16_t* name;
    Variant expected;  // Empty: no value
  };
  // For Parent, "Par.Value" gives 5 because the part before the dot only has to begin the nesting
  // name. An empty part does so too, while "ParentX" is longer than the name and fails.
  const TCase cases[] = {
      {"empty", New::Empty(), u"Value", Variant()},
      {"value by its name", value, u"Value", Variant(5)},
      {"names compare exactly", value, u"value", Variant()},
      {"nested", parent, u"Parent.Value", Variant(5)},
      {"nested without a dot", parent, u"Parent", Variant()},
      {"nested under another name", parent, u"Other.Value", Variant()},
      {"only the part before the dot counts", parent, u"Par.Value", Variant(5)},
      {"a leading dot passes on", parent, u".Value", Variant(5)},
      {"a part longer than the name", parent, u"ParentX.Value", Variant()},
      {"nesting composes", abc, u"A.B.C", Variant(1)},
      {"nesting needs every level", abc, u"A.C", Variant()},
  };
  for (const auto& c : cases) {
    const Variant got = c.env->Apply(c.name);
    EXPECT_EQ(got.VarType(), c.expected.VarType()) << c.what;
    EXPECT_TRUE(VarSameValue(got, c.expected)) << c.what;
  }
}

TEST(BackendEnv, ExtensionsFallThroughOnlyOnEmpty) {
  const IPtr<IEnv> nullX = New::Value(u"X", Variant::Null());
  const IPtr<IEnv> twoX = New::Value(u"X", Variant(2));
  // Null counts as a value, so the lookup stops at the first environment and the 2 behind it is
  // not reached.
  EXPECT_TRUE(New::Extend(nullX, twoX)->Apply(u"X").IsNull());
  EXPECT_TRUE(VarSameValue(New::Extend(New::Empty(), twoX)->Apply(u"X"), Variant(2)));
  EXPECT_TRUE(New::Extend(New::Empty(), twoX)->Apply(u"Y").IsEmpty());
}

}  // namespace
