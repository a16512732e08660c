/*
 * Checks the list of whisperer entries: walking it with its cursor, finding an entry by
 * identification, the values of ordinary and error entries, and the list's lifetime while held.
 * The cursor stands on the first entry from the start, and First puts it back there for another
 * walk. Next moves on and returns true while an entry follows; on the last one it returns false,
 * sets Eof and stays put.
 */
#include "base/lib/Core/Roll.Interfaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zt;

// Callers often pass only the raw pointer of a temporary to Add, so the list has to keep a
// reference of its own for the entry to survive the statement.
IPtr<IZtWhispererItem> WhispererEntry(const String& id, const String& caption = u"c", const String& header = u"h") {
  return IPtr<IZtWhispererItem>(NewObject<TZtWhispererItemAutoComplete>(id, caption, header));
}

// The popup's loop: First, then while not Eof take the item and Next.
std::vector<String> WhispererWalk(IZtWhispererItems* items) {
  std::vector<String> ids;
  for (items->First(); !items->Eof(); items->Next()) ids.push_back(items->GetItem()->GetID());
  return ids;
}

TEST(WhispererItemsTest, CursorVisitsEveryEntryOnce) {
  for (int n : {0, 1, 2, 5}) {
    auto items = TZtWhispererItems::New();
    std::vector<String> expected;
    for (int i = 0; i < n; ++i) {
      expected.push_back(String(1, Char(u'A' + i)));
      items->Add(WhispererEntry(expected.back()).get());
    }
    EXPECT_EQ(WhispererWalk(items.get()), expected) << n;
    EXPECT_TRUE(items->Eof());
    // The loop can run again.
    EXPECT_EQ(WhispererWalk(items.get()), expected) << n;
  }
}

TEST(WhispererItemsTest, CursorSteps) {
  auto items = TZtWhispererItems::New();
  EXPECT_EQ(items->GetItem(), nullptr);  // empty: nothing before First either
  items->First();
  EXPECT_TRUE(items->Eof());
  EXPECT_EQ(items->GetItem(), nullptr);

  auto one = TZtWhispererItems::New();
  one->Add(WhispererEntry(u"1234567890").get());
  EXPECT_EQ(one->GetItem()->GetID(), u"1234567890");  // the first entry before First
  one->First();
  EXPECT_FALSE(one->Eof());
  EXPECT_FALSE(one->Next());
  EXPECT_TRUE(one->Eof());
  EXPECT_EQ(one->GetItem()->GetID(), u"1234567890");  // Next did not move past it

  auto two = TZtWhispererItems::New();
  two->Add(WhispererEntry(u"A").get());
  two->Add(WhispererEntry(u"B").get());
  // Works without First: the cursor already stands on A, so a single step reaches B.
  EXPECT_TRUE(two->Next());
  EXPECT_FALSE(two->Eof());
  EXPECT_EQ(two->GetItem()->GetID(), u"B");
  EXPECT_FALSE(two->Next());
  EXPECT_TRUE(two->Eof());
}

TEST(WhispererItemsTest, FindByIdentification) {
  auto items = TZtWhispererItems::New();
  auto a = WhispererEntry(u"SAME");
  auto b = WhispererEntry(u"SAME");
  items->Add(a.get());
  items->Add(b.get());
  // Both entries have the ID "SAME", so only the identification can tell them apart, and FindItem
  // must return the second one, not the first.
  EXPECT_NE(a->GetIdentification(), b->GetIdentification());
  EXPECT_EQ(a->GetIdentification().size(), 26u);
  EXPECT_EQ(items->FindItem(b->GetIdentification()), b);
  String lower = a->GetIdentification();
  for (Char& c : lower)
    if (c >= u'A' && c <= u'Z') c = Char(c + 32);
  // Were there no letters to change, the lookup below would find the entry and say nothing about
  // case.
  ASSERT_NE(lower, a->GetIdentification());  // a packed GUID holds letters
  EXPECT_EQ(items->FindItem(lower), nullptr);
  EXPECT_EQ(items->FindItem(u""), nullptr);
}

TEST(WhispererItemsTest, EntryKinds) {
  auto e = WhispererEntry(u"ID", u"Caption", u"Header");
  EXPECT_EQ(e->GetCaption(), u"Caption");
  EXPECT_EQ(e->GetHaderCaption(), u"Header");
  EXPECT_EQ(e->GetSecondaryRow(), u"");
  EXPECT_FALSE(e->GetHasSecondaryRow());
  EXPECT_FALSE(e->GetIsError());
  EXPECT_EQ(e->GetClassIdentification(), u"TZtWhispererItemAutoComplete");

  // Of the two texts only the header is kept: the caption stays empty and the ID is ten zeros.
  auto err = TZtWhispererItemAutoComplete::CreateError(u"ignored", u"H");
  EXPECT_EQ(err->GetID(), u"0000000000");
  EXPECT_EQ(err->GetHaderCaption(), u"H");
  EXPECT_TRUE(err->GetIsError());
  EXPECT_EQ(err->GetCaption(), u"");
}

TEST(WhispererItemsTest, ActuallySearchedHeldAndInstance) {
  auto items = TZtWhispererItems::New();
  auto searched = IntfCast<IZtWhispererActuallySearched>(items);
  EXPECT_FALSE(searched->GetUseActuallySearched());
  EXPECT_EQ(searched->GetActuallySearched(), u"");
  searched->SetActuallySearched(u"abc");
  searched->SetUseActuallySearched(true);
  EXPECT_EQ(searched->GetActuallySearched(), u"abc");
  EXPECT_TRUE(searched->GetUseActuallySearched());
  EXPECT_EQ(IntfCast<IZtInstance>(items)->GetInstance(), dynamic_cast<TObject*>(items.get()));

  // Held, the list outlives every other reference until Unhold.
  IZtHeldObject* held = IntfCast<IZtHeldObject>(items).get();
  // A plain pointer, so it adds nothing to the reference count examined below.
  held->Hold();
  held->Hold();  // a second hold replaces the first
  auto* raw = static_cast<TZtWhispererItems*>(IntfCast<IZtInstance>(items)->GetInstance());
  searched = nullptr;
  items = nullptr;
  // With both counted references cleared, the one left belongs to the hold. Two calls of Hold
  // would leave 2 if they added up. After Unhold the raw pointer must not be used.
  EXPECT_EQ(raw->RefCount(), 1);
  raw->Unhold();  // frees it (ASan reports a leak otherwise)
}

}  // namespace
