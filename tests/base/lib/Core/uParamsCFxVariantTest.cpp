// The array helpers and the scripting view of CFxVariant.
#include <gtest/gtest.h>

#include "base/lib/Core/uParams.h"
#include "platform/rtl/RtlException.h"

namespace {

using namespace zt;

// The result is a new array that starts at 0, whatever bounds the source had, and the source keeps
// its elements.
TEST(CFxVariantArrays, InsertIntoArrayPutsTheValueFirst) {
  const Variant params = VarArrayOf({Variant(u"a"), Variant(2)});
  const Variant args = CFxVariant::InsertIntoArray(params, Variant(Int64(42)));
  EXPECT_EQ(VarArrayLowBound(args, 1), 0);
  EXPECT_EQ(CFxVariant::VariantToString(args), u"[42,a,2]");
  EXPECT_EQ(CFxVariant::VariantToString(params), u"[a,2]");  // untouched

  // Not an array: the value alone.
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::InsertIntoArray(Variant(), Variant(1))), u"[1]");
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::InsertIntoArray(Variant(u"x"), Variant(1))), u"[1]");
  // An array with another low bound gives all its elements.
  Variant shifted = VarArrayCreate(3, 4, varVariant);
  // Indexes are given in the array's own bounds, so 3 is the first element here.
  VarArrayPut(shifted, Variant(7), 3);
  VarArrayPut(shifted, Variant(8), 4);
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::InsertIntoArray(shifted, Variant(0))), u"[0,7,8]");
  // Byte arrays give their bytes.
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::InsertIntoArray(Variant::FromBytes(TBytes{5, 6}), Variant(0))),
            u"[0,5,6]");
}

TEST(CFxVariantArrays, DeleteFirstFromArrayGivesTheRestBack) {
  // The round trip a hook call makes: the hook may change the elements.
  const Variant params = VarArrayOf({Variant(u"op"), Variant(false)});
  Variant args = CFxVariant::InsertIntoArray(params, Variant(Int64(1)));
  // Inserting the first value moved everything up by one, so index 2 of args is index 1 of params.
  // Changing it must show in back but not in params, which proves that the elements were copied.
  VarArrayPut(args, Variant(true), 2);
  const Variant back = CFxVariant::DeleteFirstFromArray(args);
  EXPECT_EQ(VarArrayLowBound(back, 1), 0);
  EXPECT_EQ(CFxVariant::VariantToString(back), u"[op,True]");
  EXPECT_EQ(CFxVariant::VariantToString(params), u"[op,False]");

  // Null means there was no array to begin with. An array with one element gives an empty array
  // instead, with high bound -1, so callers can tell the two apart.
  EXPECT_TRUE(CFxVariant::DeleteFirstFromArray(Variant(1)).IsNull());
  EXPECT_TRUE(CFxVariant::DeleteFirstFromArray(Variant()).IsNull());
  const Variant none = CFxVariant::DeleteFirstFromArray(VarArrayOf({Variant(1)}));
  EXPECT_TRUE(VarIsArray(none));
  EXPECT_EQ(VarArrayHighBound(none, 1), -1);
  // Deleting from an array that is already empty is allowed and gives an empty array again.
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::DeleteFirstFromArray(VarArrayCreate(0, -1, varVariant))), u"[]");
}

TEST(CFxVariantArrays, VariantToStringOfArrays) {
  EXPECT_EQ(CFxVariant::VariantToString(VarArrayOf({})), u"[]");
  // Null and unassigned elements both become empty text but keep their place, so two of them leave
  // just the comma.
  EXPECT_EQ(CFxVariant::VariantToString(VarArrayOf({Variant::Null(), Variant()})), u"[,]");
  // A value that is not an array is written without brackets.
  EXPECT_EQ(CFxVariant::VariantToString(Variant(3)), u"3");
  // A nested array has no text.
  EXPECT_THROW(CFxVariant::VariantToString(VarArrayOf({VarArrayOf({Variant(1)})})), EVariantTypeCastError);
}

// All three views must carry the address of the same instance, as an integer, a pointer and a
// variant.
TEST(CFxVariantArrays, ScriptingViewOfAnInstance) {
  CFxVariant helper;
  EXPECT_EQ(helper.ToScriptingInstance(), reinterpret_cast<NativeInt>(&helper));
  EXPECT_EQ(helper.ToPointer(), static_cast<void*>(&helper));
  // The callback does nothing because helper lives on the stack and must not be deleted when the
  // variant lets go of it.
  Variant v = helper.ToARCScriptingInstance([](TObject*) {});
  EXPECT_EQ(v.AsInt64(), Int64(reinterpret_cast<NativeInt>(&helper)));
}

}  // namespace
