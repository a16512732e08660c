#include "zt/zrl/uPersistent.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlUnicode.h"
#include "ZrlScratch.h"
#include "TestSupport.h"

namespace {

using namespace zt;

std::vector<String> gLoaded;  // Labels in the order Loaded ran

// A leaf: a number and a label.
class TPoint : public TZtPersistent {
  ZT_PERSISTENT_CLASS(TPoint, TZtPersistent)
  Integer X = 0;
  String Label;
  bool LoadingSeenInRead = false;

  void ReadData(TZtReader* r) override {
    LoadingSeenInRead = State().Contains(Loading);
    X = r->ReadInteger();
    Label = r->ReadString();
  }
  void WriteData(TZtWriter* w) override {
    w->WriteInteger(X);
    w->WriteString(Label);
  }
  void Loaded() override {
    gLoaded.push_back(Label);
    TZtPersistent::Loaded();
  }
};

// Not registered.
class TPoint3 : public TPoint {
  ZT_PERSISTENT_CLASS(TPoint3, TPoint)
};

// A node owning nested objects of any class.
class TBox : public TZtPersistent {
  ZT_PERSISTENT_CLASS(TBox, TZtPersistent)
  String Label;
  std::vector<std::unique_ptr<TZtPersistent>> Items;

  void ReadData(TZtReader* r) override {
    Label = r->ReadString();
    Items.clear();
    const Integer n = r->ReadCount();
    for (Integer i = 0; i < n; ++i) Items.emplace_back(r->ReadObject(nullptr));
  }
  void WriteData(TZtWriter* w) override {
    w->WriteString(Label);
    w->WriteInteger(Integer(Items.size()));
    for (auto& i : Items) w->WriteObject(i.get());
  }
  void Loaded() override {
    gLoaded.push_back(Label);
    TZtPersistent::Loaded();
  }
  TPoint* AddPoint(Integer x, StringView label) {
    auto* p = NewObject<TPoint>();
    p->X = x;
    p->Label = String(label);
    Items.emplace_back(p);
    return p;
  }
  TBox* AddBox(StringView label) {
    auto* b = NewObject<TBox>();
    b->Label = String(label);
    Items.emplace_back(b);
    return b;
  }
};

constexpr Integer kPointID = 990001;  // 04 31 1B 0F 00
constexpr Integer kBoxID = 990002;

class Persistent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::once_flag once;
    std::call_once(once, [] {
      ZtDeclarePersistentClass(kPointID, TPoint::StaticClass());
      ZtDeclarePersistentClass(kBoxID, TBox::StaticClass());
    });
  }
  void SetUp() override { gLoaded.clear(); }
};

template <class F>
ZtError ZtErrorOf(F&& f) {
  try {
    f();
  } catch (const ZtError& e) {
    return e;
  }
  ADD_FAILURE() << "no ZtError";
  return ZtError(-1, u"", esInformational);
}

template <class F>
String ReadErrorOf(F&& f) {
  try {
    f();
  } catch (const EReadError& e) {
    return e.Message();
  }
  return u"(none)";
}

// ---------------------------------------------------------------------------

TEST_F(Persistent, RegistryFindsFirstEntryAndExactClasses) {
  EXPECT_EQ(ZtFindPersistentClass(kPointID), TPoint::StaticClass());
  EXPECT_EQ(ZtFindPersistentClassID(TBox::StaticClass()), kBoxID);

  // A descendant does not inherit its parent's ID; an unknown ID is 1750.
  for (auto f : {+[] { ZtFindPersistentClassID(TPoint3::StaticClass()); },
                 +[] { ZtFindPersistentClass(-77); }}) {
    const ZtError e = ZtErrorOf(f);
    EXPECT_EQ(e.ErrorCode(), 1750);
    EXPECT_EQ(e.Message(), String(SZtPersistentNotRegistered));
    EXPECT_EQ(e.Severity(), esFatal);
  }
  EXPECT_TRUE(TPoint3::StaticClass()->InheritsFrom(TPoint::StaticClass()));
  EXPECT_FALSE(TPoint::StaticClass()->InheritsFrom(TPoint3::StaticClass()));
  EXPECT_EQ(TPoint3::StaticClass()->ClassName(), u"TPoint3");
}

TEST_F(Persistent, ObjectStreamIsClassIdThenData) {
  TPoint p;
  p.X = 5;
  p.Label = u"a";
  EXPECT_EQ(p.SaveToBytes(), B({0x04, 0x31, 0x1B, 0x0F, 0x00, 0x02, 0x05, 0x06, 0x01, 0x61}));

  TPoint q;
  q.LoadFromBytes(p.SaveToBytes());
  EXPECT_EQ(q.X, 5);
  EXPECT_EQ(q.Label, u"a");
  EXPECT_TRUE(q.LoadingSeenInRead);
  EXPECT_FALSE(q.State().Contains(Loading));
}

// Loaded runs once the whole root is read: root first, then the nested
// objects depth-first in stream order.
TEST_F(Persistent, LoadedRunsAfterTheRootInReadOrder) {
  TBox root;
  root.Label = u"root";
  TBox* a = root.AddBox(u"a");
  a->AddPoint(1, u"a1");
  a->AddBox(u"a2")->AddPoint(2, u"a2x");
  root.AddPoint(3, u"b");

  TBox copy;
  copy.LoadFromBytes(root.SaveToBytes());
  EXPECT_EQ(gLoaded, (std::vector<String>{u"root", u"a", u"a1", u"a2", u"a2x", u"b"}));
  ASSERT_EQ(copy.Items.size(), 2u);
  EXPECT_EQ(copy.SaveToBytes(), root.SaveToBytes());
}

TEST_F(Persistent, ShortStreamsLoadNothing) {
  for (const TBytes& bytes : {B({}), B({0x04})}) {
    TPoint p;
    p.X = 9;
    TZRLMemoryStream s(bytes);
    p.LoadFromStream(&s);
    EXPECT_EQ(p.X, 9);
    EXPECT_EQ(s.Position(), 0);
  }
  // Two bytes at the end of a longer stream are read (and fail here).
  TZRLMemoryStream s(B({0x41, 0x41, 0x02, 0x7F}));
  s.SetPosition(2);
  TPoint p;
  EXPECT_EQ(ZtErrorOf([&] { p.LoadFromStream(&s); }).ErrorCode(), 1750);
}

TEST_F(Persistent, WrongRootClassIs1751AndLeavesTheTarget) {
  TBox box;
  box.Label = u"x";
  TPoint p;
  p.X = 4;
  const ZtError e = ZtErrorOf([&] { p.LoadFromBytes(box.SaveToBytes()); });
  EXPECT_EQ(e.ErrorCode(), 1751);
  EXPECT_EQ(e.Message(), S("Nesprávny dátový stream. Očakávaná trieda: TPoint, načítaná trieda: TBox"));
  EXPECT_EQ(p.X, 4);
  EXPECT_TRUE(gLoaded.empty());
}

TEST_F(Persistent, StreamPositionEndsRightAfterTheRoot) {
  TPoint p;
  p.X = 300;
  p.Label.assign(5000, u'q');  // longer than the reader's block
  TZRLMemoryStream s;
  s.WriteBuffer("HEAD", 4);
  p.SaveToStream(&s);
  const Int64 end = s.Position();
  EXPECT_EQ(end, s.Size());
  s.WriteBuffer("TAIL", 4);
  s.SetPosition(4);
  TPoint q;
  q.LoadFromStream(&s);
  EXPECT_EQ(q.Label, p.Label);
  EXPECT_EQ(s.Position(), end);
}

TEST_F(Persistent, BaseAssignIs1752) {
  TPoint a, b;
  EXPECT_EQ(ZtErrorOf([&] { a.Assign(&b); }).ErrorCode(), 1752);
}

// A failing read: the error passes on, Loaded does not run, the target
// stays marked as loading and keeps what it read.
TEST_F(Persistent, TruncatedStreamFailsAtEveryCut) {
  TBox root;
  root.Label = u"root";
  root.AddBox(u"inner")->AddPoint(70000, u"deep");
  root.AddPoint(1, u"p");
  const TBytes full = root.SaveToBytes();
  for (size_t cut = 2; cut < full.size(); ++cut) {
    SCOPED_TRACE(cut);
    gLoaded.clear();
    TBox target;
    const String message =
        ReadErrorOf([&] { target.LoadFromBytes(TBytes(full.begin(), full.begin() + Integer(cut))); });
    EXPECT_EQ(message, String(SReadError));
    EXPECT_TRUE(gLoaded.empty());
    // once past the root's class ID the target is marked as loading
    EXPECT_EQ(target.State().Contains(Loading), cut >= 5);
  }
}

TEST_F(Persistent, UnregisteredMemberFailsTheWriteAfterTheEnclosingBytes) {
  TBox root;
  root.Label = u"r";
  root.Items.emplace_back(NewObject<TPoint3>());
  TZRLMemoryStream s;
  EXPECT_EQ(ZtErrorOf([&] { root.SaveToStream(&s); }).ErrorCode(), 1750);
  // class ID, label and count of the box are in the stream
  EXPECT_EQ(s.ToBytes(), B({0x04, 0x32, 0x1B, 0x0F, 0x00, 0x06, 0x01, 'r', 0x02, 0x01}));
}

TEST_F(Persistent, NestingBeyondTheLimitIsRefused) {
  auto chain = [](Integer depth) {
    auto root = std::make_unique<TBox>();
    TBox* box = root.get();
    for (Integer i = 1; i < depth; ++i) box = box->AddBox(u"n");
    return root;
  };
  TBox ok;
  const TBytes deepest = chain(MaxFilerNesting)->SaveToBytes();
  ok.LoadFromBytes(deepest);
  // One level more is refused by the writer already: what it writes, the
  // reader reads.
  try {
    chain(MaxFilerNesting + 1)->SaveToBytes();
    ADD_FAILURE() << "a tree beyond the limit was written";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), SInvalidPropertyValue);
  }
  // A stream from elsewhere with one level more: the deepest chain put
  // into one more box by hand (a box's header with one item, then it).
  const TBytes two = chain(2)->SaveToBytes();
  TBox child;
  child.Label = u"n";
  const TBytes header(two.begin(), two.end() - Integer(child.SaveToBytes().size()));
  TBytes deeper = header;
  deeper.insert(deeper.end(), deepest.begin(), deepest.end());
  TBox refused;
  EXPECT_EQ(ReadErrorOf([&] { refused.LoadFromBytes(deeper); }), String(SInvalidPropertyValue));
}

TEST_F(Persistent, VariantRoundTrip) {
  TBox root;
  root.Label = S("koreň");
  root.AddPoint(-5, u"p");
  const Variant v = root.SaveToVariant();
  EXPECT_EQ(v.VarType(), varArray | varByte);
  EXPECT_EQ(VarToBytes(v), root.SaveToBytes());

  TBox copy;
  copy.LoadFromVariant(v);
  EXPECT_EQ(copy.Label, S("koreň"));
  ASSERT_EQ(copy.Items.size(), 1u);
  EXPECT_EQ(static_cast<TPoint*>(copy.Items[0].get())->X, -5);

  TBox untouched;
  untouched.Label = u"keep";
  untouched.LoadFromVariant(Variant());
  untouched.LoadFromVariant(Variant(42));
  EXPECT_EQ(untouched.Label, u"keep");

  TZtVariantStream empty;
  Variant out = Variant(7);
  empty.WriteToVariant(out);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(Persistent, VariantStreamCopiesWholeStreamsAndFiles) {
  TZtVariantStream s;
  EXPECT_EQ(s.ReadFromVariant(Variant::FromBytes(B({1, 2, 3}))), 3);
  EXPECT_EQ(s.Position(), 0);
  TZRLMemoryStream source(B({9, 8}));
  source.SetPosition(1);
  s.SetPosition(3);
  s.LoadFromStream(&source);  // appended, from the source's beginning
  EXPECT_EQ(s.ToBytes(), B({1, 2, 3, 9, 8}));

  zrltest::ScratchDir dir;
  const String file = dir.U("blob.bin");
  s.SaveToFile(file);
  TZtVariantStream back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.ToBytes(), B({1, 2, 3, 9, 8}));
  TZRLMemoryStream target;
  target.WriteBuffer("x", 1);
  back.SetPosition(4);
  back.SaveToStream(&target);  // whole content at the target's position
  EXPECT_EQ(target.ToBytes(), B({'x', 1, 2, 3, 9, 8}));
  back.Clear();
  EXPECT_EQ(back.Size(), 0);
}

}  // namespace
