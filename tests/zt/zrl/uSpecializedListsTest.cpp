/*
 * Exercises the lists made by the specialized collections factory for notify events, bookmarks and
 * controls. What differs between them is what counts as the same item: an event is its code and
 * target together, a bookmark is the shared array itself rather than its bytes, and a control is
 * its address. Searching, removing and sorting all rest on that notion, also when the list is
 * reached through the general list interface.
 */
#include <gtest/gtest.h>

#include "zt/zrl/iGenericsSpecializedCollectionsFactory.h"

namespace {

using namespace zt;

// Two handlers with the same signature let the tests vary the method and the object independently;
// the counter proves that a stored event can still be called.
class THandler : public TObject {
 public:
  void OnChange(TObject*) { ++changes; }
  void OnClose(TObject*) {}
  int changes = 0;
};

TEST(ZtNotifyEventList, FindsAHandlerByMethodAndTarget) {
  THandler a, b;
  const TNotifyEvent aChange = MethodOf<&THandler::OnChange>(&a);
  auto list = CFxSpecializedCollectionsFactory::NewNotifyEventList();
  list->Add(aChange);
  list->Add(MethodOf<&THandler::OnClose>(&b));
  list->Add(aChange);

  // Changing either half of the event must make the search miss, so neither the method nor the
  // object alone is enough for a match.
  const struct {
    const char* name;
    TNotifyEvent event;
    Integer index;
  } table[] = {
      {"same method, same object", MethodOf<&THandler::OnChange>(&a), 0},
      {"same method, other object", MethodOf<&THandler::OnChange>(&b), -1},
      {"other method, same object", MethodOf<&THandler::OnClose>(&a), -1},
      {"the other entry", MethodOf<&THandler::OnClose>(&b), 1},
  };
  for (const auto& row : table) EXPECT_EQ(list->IndexOf(row.event), row.index) << row.name;
  EXPECT_EQ(list->LastIndexOf(aChange), 2);

  // A handler held twice: Remove takes the first entry only.
  EXPECT_EQ(list->Remove(aChange), 0);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->IndexOf(aChange), 1);
  // Extracting an event that is not held returns an empty event and does not raise.
  EXPECT_EQ(list->Extract(MethodOf<&THandler::OnChange>(&b)), TNotifyEvent());
  // After the removal the list holds b's OnClose and then a's OnChange, so index 1 reaches the
  // handler that counts.
  list->GetItem(1)(nullptr);
  EXPECT_EQ(a.changes, 1);
}

TEST(ZtNotifyEventList, ComparerOrdersByCodeThenTarget) {
  auto c = TZtNotifyEventList::TZtComparer::New();
  EXPECT_NE(c.get(), TZtNotifyEventList::TZtComparer::New().get());  // a new one on every call
  THandler h[2];
  // The expected order is computed from the real addresses, because where the compiler and linker
  // place code and objects is not fixed.
  auto data = [](const TNotifyEvent& e) { return reinterpret_cast<std::intptr_t>(e.Data()); };
  auto code = [](const TNotifyEvent& e) { return reinterpret_cast<std::intptr_t>(e.Code()); };
  const TNotifyEvent e00 = MethodOf<&THandler::OnChange>(&h[0]);
  const TNotifyEvent e01 = MethodOf<&THandler::OnChange>(&h[1]);
  const TNotifyEvent e10 = MethodOf<&THandler::OnClose>(&h[0]);
  EXPECT_EQ(c->Compare(e00, MethodOf<&THandler::OnChange>(&h[0])), 0);
  EXPECT_EQ(c->Compare(e00, e01), data(e00) < data(e01) ? -1 : 1);
  EXPECT_EQ(c->Compare(e01, e00), data(e01) < data(e00) ? -1 : 1);
  EXPECT_EQ(c->Compare(e00, e10), code(e00) < code(e10) ? -1 : 1);
  // The code decides before the target.
  EXPECT_EQ(c->Compare(e01, e10), code(e01) < code(e10) ? -1 : 1);
  // Signed: a "negative" address sorts first.
  const TNotifyEvent high(reinterpret_cast<void*>(std::intptr_t(-1)), e00.Code());
  EXPECT_EQ(c->Compare(high, e00), -1);

  auto list = CFxSpecializedCollectionsFactory::NewNotifyEventList();
  // Added out of order on purpose. The strict comparison below also proves that no two of the
  // three events compare as equal, and the binary search needs the sorted order.
  for (const auto& e : {e10, e01, e00}) list->Add(e);
  list->Sort();
  for (Integer i = 1; i < list->GetCount(); ++i)
    EXPECT_LT(c->Compare(list->GetItem(i - 1), list->GetItem(i)), 0);
  Integer index = -1;
  EXPECT_TRUE(list->BinarySearch(e01, index));
  EXPECT_EQ(list->GetItem(index), e01);
}

TEST(ZtBookmarkList, HoldsTheCallersArrays) {
  auto list = CFxSpecializedCollectionsFactory::NewBookmarkList();
  TZtBookmark stored = std::make_shared<TBytes>(TBytes{1, 2, 3});
  list->Add(stored);
  EXPECT_EQ(stored.use_count(), 2);  // shared, not copied
  // Equal bytes in another array are not found, since the comparison is between pointers.
  EXPECT_EQ(list->IndexOf(std::make_shared<TBytes>(TBytes{1, 2, 3})), -1);
  EXPECT_EQ(list->IndexOf(stored), 0);
  (*stored)[0] = 9;  // the list sees the change
  EXPECT_EQ(*list->First(), (TBytes{9, 2, 3}));
  EXPECT_EQ(list->Extract(stored), stored);
  EXPECT_EQ(stored.use_count(), 1);
  list->Add(stored);
  // Dropping the last reference to the list destroys it and its share of the array, which brings
  // the count back to 1.
  list.Reset();
  EXPECT_EQ(stored.use_count(), 1);  // released with the list
}

TEST(ZtControlList, KeepsControlReferencesOnly) {
  // Controls are never dereferenced by the list: any addresses serve.
  alignas(8) char storage[2][16];
  auto* c0 = reinterpret_cast<vcl::TControl*>(storage[0]);
  auto* c1 = reinterpret_cast<vcl::TControl*>(storage[1]);
  auto list = CFxSpecializedCollectionsFactory::NewControlList();
  list->Add(c1);
  list->Add(c0);
  EXPECT_EQ(list->IndexOf(c0), 1);
  list->Sort();  // by address
  EXPECT_EQ(list->First(), c0);
  list->Clear();  // frees nothing (the storage is on the stack)
  list->Add(c0);
  list.Reset();
}

TEST(ZtSpecializedLists, AnswerForTheirOwnAndTheListInterface) {
  auto controls = CFxSpecializedCollectionsFactory::NewControlList();
  auto events = CFxSpecializedCollectionsFactory::NewNotifyEventList();
  auto bookmarks = CFxSpecializedCollectionsFactory::NewBookmarkList();
  EXPECT_TRUE(Supports(controls.get(), IZtControlList::IID));
  EXPECT_TRUE(Supports(events.get(), IZtNotifyEventList::IID));
  EXPECT_TRUE(Supports(bookmarks.get(), IZtBookmarkList::IID));
  EXPECT_FALSE(Supports(events.get(), IZtBookmarkList::IID));

  // The list interface works over the same items.
  THandler h;
  events->Add(MethodOf<&THandler::OnChange>(&h));
  // Asking for the general interface gives another view of the same object, so items added through
  // either one show up in both.
  IPtr<IZtList<TNotifyEvent>> asList;
  ASSERT_TRUE(Supports(events, asList));
  EXPECT_EQ(asList->IndexOf(MethodOf<&THandler::OnChange>(&h)), 0);  // still by the comparer
  IPtr<IZtList<TZtBookmark>> bookmarksAsList;
  ASSERT_TRUE(Supports(bookmarks, bookmarksAsList));
  bookmarksAsList->Add(std::make_shared<TBytes>());
  EXPECT_EQ(bookmarks->GetCount(), 1);

  // Two factory calls give independent lists.
  EXPECT_EQ(CFxSpecializedCollectionsFactory::NewBookmarkList()->GetCount(), 0);
}

}  // namespace
