/*
 * Round-trips values through the in-memory TCP writer and reader without a socket: a test writes
 * values, takes the writer's Bytes() and gives them to a new reader. The bytes carry a type tag
 * before a value, so reads must follow the order and the types of the writes. ValueCases supplies
 * write and check pairs to two tests, which run them as one long sequence and then value by value,
 * cut short. Later tests build or damage bytes by hand and check which error is raised, that a
 * failed read leaves the position alone and that a target object keeps its content.
 */
#include "base/lib/Core/uTCPMemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "base/lib/Core/uParams.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

IPtr<TZtMemoryTCPWriter> NewMemoryWriter() { return IPtr<TZtMemoryTCPWriter>(NewObject<TZtMemoryTCPWriter>()); }
IPtr<TZtMemoryTCPReader> NewMemoryReader(TBytes bytes) {
  return IPtr<TZtMemoryTCPReader>(NewObject<TZtMemoryTCPReader>(std::move(bytes)));
}

const TGUID kGuid = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");

// One value of every kind, written in order and read back in order.
struct TValueCase {
  const char* name;
  std::function<void(IZtTCPWriter*)> write;
  std::function<void(IZtTCPReader*)> readAndCheck;
};

// Some cases make two calls on the stream, which callers that check the position must allow for.
// The string with a NUL states its length, because a bare literal would end at the NUL: a, NUL, b,
// two surrogates and č make 6 units.
std::vector<TValueCase> ValueCases() {
  // Static, because the lambdas use it without capturing it and run after this function has
  // returned.
  static const Byte block[5] = {0, 1, 2, 0xFE, 0xFF};
  return {
      {"integer min", [](IZtTCPWriter* w) { w->WriteInteger(std::numeric_limits<Integer>::min()); },
       [](IZtTCPReader* r) { EXPECT_EQ(r->ReadInteger(), std::numeric_limits<Integer>::min()); }},
      {"integer -1", [](IZtTCPWriter* w) { w->WriteInteger(-1); }, [](IZtTCPReader* r) { EXPECT_EQ(r->ReadInteger(), -1); }},
      {"empty string", [](IZtTCPWriter* w) { w->WriteString(u""); },
       [](IZtTCPReader* r) { EXPECT_EQ(r->ReadString(), u""); }},
      {"string with NUL and surrogates", [](IZtTCPWriter* w) { w->WriteString(String(u"a\0b\U0001F600č", 6)); },
       [](IZtTCPReader* r) { EXPECT_EQ(r->ReadString(), String(u"a\0b\U0001F600č", 6)); }},
      {"float", [](IZtTCPWriter* w) { w->WriteFloat(-0.1); }, [](IZtTCPReader* r) { EXPECT_EQ(r->ReadFloat(), -0.1); }},
      {"binary", [](IZtTCPWriter* w) { w->WriteBinary(block, 5); },
       [](IZtTCPReader* r) {
         // Zeroed first, so a read that fills nothing fails the comparison with a block that is
         // not all zeros.
         Byte got[5] = {};
         r->ReadBinary(got, 5);
         EXPECT_EQ(0, std::memcmp(got, block, 5));
       }},
      {"empty binary", [](IZtTCPWriter* w) { w->WriteBinary(nullptr, 0); },
       [](IZtTCPReader* r) { r->ReadBinary(nullptr, 0); }},
      {"booleans",
       [](IZtTCPWriter* w) {
         w->WriteBoolean(true);
         w->WriteBoolean(false);
       },
       [](IZtTCPReader* r) {
         EXPECT_TRUE(r->ReadBoolean());
         EXPECT_FALSE(r->ReadBoolean());
       }},
      {"guid", [](IZtTCPWriter* w) { w->WriteGuid(kGuid); }, [](IZtTCPReader* r) { EXPECT_EQ(r->ReadGuid(), kGuid); }},
      {"int64", [](IZtTCPWriter* w) { w->WriteInt64(std::numeric_limits<Int64>::min()); },
       [](IZtTCPReader* r) { EXPECT_EQ(r->ReadInt64(), std::numeric_limits<Int64>::min()); }},
      {"bytes", [](IZtTCPWriter* w) { w->WriteBytes(TBytes{9, 8, 7}); },
       [](IZtTCPReader* r) { EXPECT_EQ(r->ReadBytes(), (TBytes{9, 8, 7})); }},
      {"no bytes", [](IZtTCPWriter* w) { w->WriteBytes(TBytes{}); },
       [](IZtTCPReader* r) { EXPECT_TRUE(r->ReadBytes().empty()); }},
      {"frame",
       [](IZtTCPWriter* w) {
         w->BeginWrite();
         w->EndWrite();
       },
       [](IZtTCPReader* r) {
         r->BeginRead();
         r->ReadEndTag();
       }},
  };
}

TEST(TCPMemory, EveryValueComesBackInOrder) {
  const auto cases = ValueCases();
  auto w = NewMemoryWriter();
  for (const auto& c : cases) c.write(w.get());
  auto r = NewMemoryReader(w->Bytes());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.readAndCheck(r.get());
  }
  // Nothing may be left over: a value read too short would leave bytes here even if its own check
  // passed.
  EXPECT_FALSE(r->CanRead(0));
  EXPECT_EQ(r->GetBytesRecv(), w->GetBytesSent());
}

// Every prefix of a value is a short read: ETCPDisconnected, nothing
// consumed; the whole value reads.
TEST(TCPMemory, ShortDataRaisesDisconnectedAndConsumesNothing) {
  for (const auto& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    auto w = NewMemoryWriter();
    c.write(w.get());
    const TBytes all = w->Bytes();
    // The cut runs from 0 to size - 1, so the empty buffer is tried too. An empty string is a tag
    // and a four-byte length, which gives five cuts, 0 to 4.
    for (size_t cut = 0; cut < all.size(); ++cut) {
      auto r = NewMemoryReader(TBytes(all.begin(), all.begin() + cut));
      EXPECT_THROW(c.readAndCheck(r.get()), ETCPDisconnected) << "cut at " << cut;
      // These two cases make two reads. With a cut between them the first read succeeds and moves
      // the position before the second one fails. The name is compared as a std::string because
      // comparing two char pointers would compare addresses.
      if (c.name != std::string("booleans") && c.name != std::string("frame")) {
        EXPECT_EQ(r->Position(), 0u) << "cut at " << cut;
      }
    }
  }
}

TEST(TCPMemory, AValueOfAnotherTypeIsRefused) {
  auto w = NewMemoryWriter();
  w->WriteInteger(5);
  auto r = NewMemoryReader(w->Bytes());
  try {
    r->ReadString();
    FAIL();
  } catch (const ETCPError& e) {
    EXPECT_EQ(e.Message(), u"Unexpected value on the wire: String expected, tag 1 found.");
    // ETCPDisconnected derives from ETCPError, so the catch above would take it as well. A wrong
    // type must be the plain error, since more data would not help.
    EXPECT_EQ(dynamic_cast<const ETCPDisconnected*>(&e), nullptr);
  }
  EXPECT_EQ(r->ReadInteger(), 5);  // the failed read consumed nothing
}

TEST(TCPMemory, LyingLengthsAndBytesAreRefused) {
  struct TCase {
    const char* name;
    TBytes bytes;
    std::function<void(IZtTCPReader*)> read;
    // True where the bytes merely end too early, false where they are wrong however many more
    // would follow.
    bool disconnected;
  };
  // Lengths are little-endian after the tag: 00 00 00 40 announces 0x40000000 bytes with none
  // present. The binary case holds 3 bytes while 4 are asked for, and 0C 20 is the variant type
  // 0x200C, an array of variants.
  const TCase cases[] = {
      // string of 2^31-1 characters announced, 2 bytes present
      {"string length", {2, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, [](IZtTCPReader* r) { r->ReadString(); }, true},
      {"negative string length", {2, 0xFF, 0xFF, 0xFF, 0xFF}, [](IZtTCPReader* r) { r->ReadString(); }, false},
      {"bytes length", {10, 0x00, 0x00, 0x00, 0x40}, [](IZtTCPReader* r) { r->ReadBytes(); }, true},
      {"boolean 2", {5, 2}, [](IZtTCPReader* r) { r->ReadBoolean(); }, false},
      {"binary of another size",
       {4, 3, 0, 0, 0, 1, 2, 3},
       [](IZtTCPReader* r) {
         Byte b[4];
         r->ReadBinary(b, 4);
       },
       false},
      {"unknown variant type", {8, 0x09, 0x00}, [](IZtTCPReader* r) { r->ReadOleVariant(); }, false},
      {"variant array count", {8, 0x0C, 0x20, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F},
       [](IZtTCPReader* r) { r->ReadOleVariant(); }, true},
      {"unknown tag", {0xEE}, [](IZtTCPReader* r) { r->ReadInteger(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = NewMemoryReader(c.bytes);
    try {
      c.read(r.get());
      ADD_FAILURE() << "no error";
    } catch (const ETCPError& e) {
      EXPECT_EQ(dynamic_cast<const ETCPDisconnected*>(&e) != nullptr, c.disconnected) << e.Message().size();
    }
    // Checked for both kinds of error: a refused value stays unread, tag included.
    EXPECT_EQ(r->Position(), 0u);
  }
}

TEST(TCPMemory, VariantsKeepTypeAndValue) {
  // The integers are chosen to fail if stored too narrow or with the wrong sign: 250 does not fit
  // a signed char, 65000 a signed short, 4000000000 a signed 32-bit integer and -(2^40) 32 bits at
  // all. The casts select the variant type.
  const Variant values[] = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(static_cast<signed char>(-5)),
      Variant(static_cast<unsigned char>(250)),
      Variant(static_cast<short>(-300)),
      Variant(static_cast<unsigned short>(65000)),
      Variant(-70000),
      Variant(4000000000u),
      Variant(1.5f),
      Variant(-2.25),
      Variant(Currency::FromRaw(123456789)),
      Variant::FromDate(45292.75),
      Variant(static_cast<long long>(-(Int64(1) << 40))),
      Variant(static_cast<unsigned long long>(~UInt64(0))),
      Variant(String(u"Žltý kôň")),
      Variant::FromOleStr(u"ole"),
      Variant(String()),
      Variant::FromBytes(TBytes{0, 255, 7}),
      Variant::FromBytes(TBytes{}),
      Variant::FromArray({Variant(1), Variant(u"two"), Variant::FromArray({Variant::Null()}, 0)}, -3),
      Variant::FromArray({}, 5),
  };
  auto w = NewMemoryWriter();
  for (const auto& v : values) w->WriteOleVariant(v);
  auto r = NewMemoryReader(w->Bytes());
  for (const auto& v : values) {
    const Variant got = r->ReadOleVariant();
    // Compared apart from the value, so that a number returning as another numeric type fails even
    // where the two count as equal.
    EXPECT_EQ(got.VarType(), v.VarType());
    EXPECT_TRUE(VarSameValue(got, v)) << VarTypeAsText(v.VarType()).size();
    // Only arrays of variants are asked for their lower bound. The cases with -3 and 5 show that
    // it travels, also for an array with no elements.
    if (v.VarType() == (varArray | varVariant)) {
      EXPECT_EQ(VarArrayLowBound(got, 1), VarArrayLowBound(v, 1));
    }
  }
  EXPECT_FALSE(r->CanRead(0));
}

TEST(TCPMemory, VariantsThatCannotTravelAreRefusedWithNothingWritten) {
  auto w = NewMemoryWriter();
  // Something is written first, so the size checks also show that a refusal keeps the earlier
  // output.
  w->WriteInteger(1);
  const size_t before = w->Bytes().size();
  // An interface deep inside an array: the whole variant is refused.
  IPtr<IInterface> intf(static_cast<IInterface*>(NewObject<TInterfacedObject>()));
  // The valid element stands before the interface: a writer that emitted elements before checking
  // them all would leave bytes behind.
  EXPECT_THROW(w->WriteOleVariant(Variant::FromArray({Variant(1), Variant(intf)})), ETCPError);
  EXPECT_EQ(w->Bytes().size(), before);

  Variant deep = Variant(1);
  // Each pass wraps the value in a one-element array, which ends one level beyond
  // ZtWireMaxVariantDepth.
  for (int i = 0; i < ZtWireMaxVariantDepth + 1; ++i) deep = Variant::FromArray({deep});
  EXPECT_THROW(w->WriteOleVariant(deep), ETCPError);
  EXPECT_EQ(w->Bytes().size(), before);
}

TEST(TCPMemory, DeeplyNestedVariantsFromTheWireAreRefused) {
  TBytes bytes{8};
  // Each level takes ten bytes: the type 0x200C, four zero bytes and a count of 1. The data is
  // complete, so the nesting alone can cause the error.
  for (int i = 0; i < 1000; ++i) bytes.insert(bytes.end(), {0x0C, 0x20, 0, 0, 0, 0, 1, 0, 0, 0});
  bytes.insert(bytes.end(), {0, 0});
  auto r = NewMemoryReader(bytes);
  try {
    r->ReadOleVariant();
    FAIL();
  } catch (const ETCPError& e) {
    EXPECT_EQ(e.Message(), SZtTCPNestedTooDeep);
  }
}

TEST(TCPMemory, ParameterListsTravelWholeAndDamageLeavesTheTargetAlone) {
  std::unique_ptr<TZtParameters> list(NewObject<TZtParameters>());
  list->NewFromDataType(dtString, u"Name")->SetAsString(u"Účet");
  list->NewFromDataType(dtInteger, u"Count")->SetAsInteger(3);
  auto w = NewMemoryWriter();
  w->WriteParameters(list.get());
  // A null list is accepted and comes back as an empty one. The second read below goes into the
  // filled list and must clear it.
  w->WriteParameters(nullptr);

  std::unique_ptr<TZtParameters> got(NewObject<TZtParameters>());
  auto r = NewMemoryReader(w->Bytes());
  r->ReadParameters(got.get());
  EXPECT_TRUE(got->IsSame(list.get(), ckBasic));
  r->ReadParameters(got.get());
  EXPECT_EQ(got->Count(), 0);

  // The stream inside cut short: ETCPError, the target keeps its content.
  TBytes damaged;
  {
    auto w2 = NewMemoryWriter();
    w2->WriteParameters(list.get());
    damaged = w2->Bytes();
    // The layout is a tag, a four-byte length and the stream. Lowering the length by the 3 bytes
    // dropped below keeps the outer value consistent: 105 bytes would become 102 with a length of
    // 97. The damage then shows only inside the stream, not as a short read.
    const Integer inner = Integer(damaged.size()) - 5 - 3;
    std::memcpy(damaged.data() + 1, &inner, 4);
    damaged.resize(damaged.size() - 3);
  }
  std::unique_ptr<TZtParameters> kept(NewObject<TZtParameters>());
  kept->NewFromDataType(dtInteger, u"Keep")->SetAsInteger(1);
  auto r2 = NewMemoryReader(damaged);
  EXPECT_THROW(r2->ReadParameters(kept.get()), ETCPError);
  ASSERT_EQ(kept->Count(), 1);
  EXPECT_EQ(kept->GetParam(0)->Name(), u"Keep");
}

TEST(TCPMemory, AnExceptionTravelsAsTheFrameworkError) {
  auto w = NewMemoryWriter();
  w->HandleException(ZtError(18, u"Záznam bol zmenený", esInformational));
  // An exception from outside the framework: it arrives as a ZtError with code 0 and its class
  // name in the message.
  w->HandleException(EConvertError(u"bad number"));
  // Gives the third ReadException a value that is no exception, which it must leave for
  // ReadInteger.
  w->WriteInteger(4);
  auto r = NewMemoryReader(w->Bytes());
  try {
    r->ReadException();
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 18);
    EXPECT_EQ(e.Severity(), esInformational);
    EXPECT_EQ(e.Message(), u"Záznam bol zmenený");
  }
  try {
    r->ReadException();
    FAIL();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_EQ(e.Message(), u"Nastala chyba (EConvertError): bad number");
  }
  r->ReadException();  // no failure next: nothing happens
  EXPECT_EQ(r->ReadInteger(), 4);
}

TEST(TCPMemory, BadArgumentsWriteNothing) {
  auto w = NewMemoryWriter();
  // A null pointer is refused only together with a length; null with 0 is the valid empty binary
  // in ValueCases.
  EXPECT_THROW(w->WriteBinary(nullptr, 3), EArgumentException);
  EXPECT_THROW(w->WriteBinary("x", -1), EArgumentException);
  EXPECT_TRUE(w->Bytes().empty());
}

}  // namespace
