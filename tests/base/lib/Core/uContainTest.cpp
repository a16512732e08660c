/*
 * Tests a bucket, which holds one variant value and converts it on request, and a collection that
 * owns buckets and finds or sorts them by their text key. Log strings and a list of freed keys
 * turn callbacks and destructions into sequences that can be compared, so the order of events is
 * checked along with their number. Ownership runs through the collection tests: a bucket passed to
 * Add belongs to that collection until it is deleted, freed directly or added to another one.
 */
#include "base/lib/Core/uContain.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "zt/zrl/uError.h"

namespace {

using namespace zt;

// Records what a collection tells about its buckets.
struct TBucketListener {
  std::vector<std::string> Log;
  void Change(TObject*) { Log.push_back("change"); }
  void Bucket(TZtBucket* b, TZtBucketEventType e) { Log.push_back((e == beInsert ? "insert " : "remove ") + U8(b->Key())); }
};

// A bucket that counts its destruction.
class TCountedBucket : public TZtBucket {
 public:
  // The list is borrowed, so it must outlive the bucket. The test that uses it declares it ahead
  // of the collection, which is therefore destroyed first.
  TCountedBucket(const TZtVarRec& data, std::vector<std::string>* freed) : TZtBucket(data), fFreed(freed) {}
  ~TCountedBucket() override {
    // The key can still be read here because the base part is destroyed only after this body has
    // run.
    if (fFreed) fFreed->push_back(U8(Key()));
  }

 private:
  std::vector<std::string>* fFreed;
};


// Returns -1 when f raises nothing, so a missing error shows up as a wrong code. Exceptions of
// other types pass through to the test framework.
Integer BucketErrorCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZtError& e) {
    EXPECT_EQ(e.Severity(), esFatal);
    return e.ErrorCode();
  }
  return -1;
}

TEST(Bucket, FloatsRoundToEvenForIntegersButKeepTheirFractionAsCurrency) {
  const double a = 2.5, b = 3.5;
  TZtBucket ba(TZtVarRec::OfExtended(&a)), bb(TZtVarRec::OfExtended(&b));
  // Both halves go to the even neighbour: 2.5 to 2 and 3.5 to 4, where rounding half up would give
  // 3 and 4.
  EXPECT_EQ(ba.AsInteger(), 2);
  EXPECT_EQ(ba.AsExtended(), 2.0);
  // Currency counts ten-thousandths: 2.5 * 10000 = 25000, taken from the unrounded value.
  EXPECT_EQ(ba.AsCurrency().Value, 25000);
  EXPECT_EQ(bb.AsInteger(), 4);
  EXPECT_EQ(bb.AsExtended(), 4.0);
  EXPECT_EQ(bb.AsCurrency().Value, 35000);
  EXPECT_EQ(U8(ba.AsString()), "2,5");
}

TEST(Bucket, CurrencyAndBooleanReaders) {
  const Int64 scaled = 12345;
  TZtBucket c(TZtVarRec::OfCurrency(&scaled));
  EXPECT_DOUBLE_EQ(c.AsExtended(), 1.2345);
  EXPECT_EQ(c.AsCurrency().Value, 12345);
  EXPECT_EQ(BucketErrorCode([&] { c.AsInteger(); }), ZtErrBucketConvert);
  TZtBucket t(TZtVarRec::OfBoolean(true)), f(TZtVarRec::OfBoolean(false));
  EXPECT_EQ(U8(t.AsString()), "true");
  EXPECT_EQ(U8(f.AsString()), "false");
  EXPECT_EQ(BucketErrorCode([&] { t.AsInteger(); }), ZtErrBucketConvert);
  TZtBucket i(TZtVarRec::OfInteger(5));
  try {
    i.AsPointer();
    ADD_FAILURE();
  } catch (const ZtError& e) {
    EXPECT_EQ(Msg(e), "BucketConvert not possible to have pointers coded as variant integer");
  }
  EXPECT_EQ(i.AsCurrency().Value, 50000);
  EXPECT_EQ(i.AsVariant().AsInteger(), 5);
}

TEST(Bucket, OwnedCopiesOutliveTheirSourcesAndClonesCopyAgain) {
  auto* text = new String(u"Žilina");
  auto* bucket = new TZtBucket(TZtVarRec::OfUnicodeString(text));
  // With the source gone, and soon the first bucket too, the clone can show the right key only if
  // both copies hold the text themselves.
  delete text;
  TZtBucket* clone = bucket->Clone();
  FreeObject(bucket);
  EXPECT_EQ(U8(clone->Key()), "Žilina");
  EXPECT_EQ(clone->Owner(), nullptr);
  FreeObject(clone);

  // The first byte is the length, 3, so the trailing 'x' lies outside the string.
  const unsigned char shortString[] = {3, 'a', 'b', 'c', 'x'};
  TZtBucket s(TZtVarRec::OfShortString(shortString));
  EXPECT_EQ(U8(s.AsString()), "abc");
  AnsiString ansi("\x8A", 1250);  // "Š" in code page 1250
  TZtBucket a(TZtVarRec::OfAnsiString(&ansi));
  EXPECT_EQ(U8(a.AsString()), "Š");
}

TEST(BasicCollection, AddNotifiesTheBucketFirstAndDeleteRemoveAndClearFreeWithoutBucketEvents) {
  std::vector<std::string> freed;
  TBucketListener l;
  TZtBasicCollection col;
  col.SetOnChange(MethodOf<&TBucketListener::Change>(&l));
  col.SetOnBucketNotify(MethodOf<&TBucketListener::Bucket>(&l));
  const String names[] = {u"a", u"b", u"c", u"d"};
  for (const String& n : names) col.Add(new TCountedBucket(TZtVarRec::OfUnicodeString(&n), &freed));
  EXPECT_EQ(l.Log[0], "insert a");
  EXPECT_EQ(l.Log[1], "change");
  l.Log.clear();
  col.Delete(0);
  EXPECT_EQ(l.Log, (std::vector<std::string>{"change"}));
  // A free-standing bucket: -1, freed all the same, OnChange.
  const String lone = u"lone";
  EXPECT_EQ(col.Remove(new TCountedBucket(TZtVarRec::OfUnicodeString(&lone), &freed)), -1);
  l.Log.clear();
  col.Clear();
  // Delete freed a, Remove freed lone, and Clear then works from the last bucket to the first,
  // with one OnChange per bucket.
  EXPECT_EQ(freed, (std::vector<std::string>{"a", "lone", "d", "c", "b"}));
  EXPECT_EQ(l.Log, (std::vector<std::string>{"change", "change", "change"}));
}

TEST(BasicCollection, ABucketFreedDirectlyOrAddedElsewhereLeavesWithoutOnChange) {
  TBucketListener la, lb;
  TZtBasicCollection a, b;
  a.SetOnChange(MethodOf<&TBucketListener::Change>(&la));
  a.SetOnBucketNotify(MethodOf<&TBucketListener::Bucket>(&la));
  b.SetOnChange(MethodOf<&TBucketListener::Change>(&lb));
  const String x = u"x", y = u"y";
  TZtBucket* bx = new TZtBucket(TZtVarRec::OfUnicodeString(&x));
  a.Add(bx);
  a.Add(new TZtBucket(TZtVarRec::OfUnicodeString(&y)));
  la.Log.clear();
  // Adding a bucket that already has an owner moves it: a reports the removal, b reports a change,
  // and y slides to index 0 in a.
  b.Add(bx);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(la.Log, (std::vector<std::string>{"remove x"}));
  EXPECT_EQ(lb.Log, (std::vector<std::string>{"change"}));
  la.Log.clear();
  FreeObject(a.GetBucket(0));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(la.Log, (std::vector<std::string>{"remove y"}));
}

TEST(BasicCollection, KeysFindTheFirstAndSortUnderTheLocaleCaseSensitively) {
  TZtBasicCollection col;
  EXPECT_EQ(col.ItemByKey(u"a"), nullptr);
  const String keys[] = {u"čaj", u"Cesta", u"b", u"b", u"cesta"};
  for (const String& k : keys) col.Add(new TZtBucket(TZtVarRec::OfUnicodeString(&k)));
  EXPECT_EQ(col.ItemByKey(u"b"), col.GetBucket(2));
  EXPECT_EQ(col.ItemByKey(u"B"), nullptr);
  col.Sort();
  std::string order;
  for (Integer i = 0; i < col.Count(); ++i) order += U8(col.GetBucket(i)->Key()) + " ";
  // A plain code-point order would put Cesta first, since C (0x43) comes before b (0x62).
  EXPECT_EQ(order, "b b cesta Cesta čaj ");

  TZtBasicCollection withInterface;
  withInterface.Add(new TZtBucket(TZtVarRec::OfInterface(nullptr)));
  // An interface value cannot serve as a text key, and Sort fails on it even when it is the single
  // bucket.
  EXPECT_EQ(BucketErrorCode([&] { withInterface.ItemByKey(u"x"); }), ZtErrBucketConvert);
  EXPECT_EQ(BucketErrorCode([&] { withInterface.Sort(); }), ZtErrBucketConvert);
}

TEST(BasicCollection, ImportAndCloneCopyTheBuckets) {
  TZtBasicCollection a;
  const String k = u"k";
  a.Add(new TZtBucket(TZtVarRec::OfUnicodeString(&k)));
  TZtBasicCollection b;
  b.ImportContainer(&a);
  EXPECT_EQ(a.Count(), 1);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_NE(b.GetBucket(0), a.GetBucket(0));
  std::unique_ptr<TZtCollection> c(a.Clone());
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(c->GetBucket(0)->Owner(), c.get());
  EXPECT_THROW(a.GetBucket(3), EListError);
  EXPECT_THROW(TZtBasicCollection::TZtBucketKeyComparer(), Exception);
}

}  // namespace
