/*
 * Checks a tree of objects in which an owner holds and frees its members, and the stream form of
 * that tree. Nodes carry a tag, so a test can compare the order of a member list with plain
 * numbers, and every destroyed node raises a shared counter that shows what was freed. The fixture
 * declares the class IDs first, because streams name the class of each object by its ID. The last
 * tests load damaged bytes and check which members remain.
 */
#include "base/lib/Core/uHierarchicalPersistent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/rtl/RtlConsts.h"

namespace {

using namespace zt;

// SetUp resets it before each test. Nodes on the stack count as well as those on the heap, so
// expected values must include a local root that has gone out of scope.
Integer gFreed = 0;

// A node that streams its member list and counts its frees.
class TNode : public TZtHierarchicalPersistent {
  ZT_PERSISTENT_CLASS(TNode, TZtHierarchicalPersistent)
  Integer Tag = 0;
  ~TNode() override { ++gFreed; }
  // Must read in the order WriteData writes: first the tag, then the members.
  void ReadData(TZtReader* r) override {
    Tag = r->ReadInteger();
    ReadMemberList(r);
  }
  void WriteData(TZtWriter* w) override {
    w->WriteInteger(Tag);
    WriteMemberList(w);
  }
};

// Persistent, but no hierarchical object.
class TFlat : public TZtPersistent {
  ZT_PERSISTENT_CLASS(TFlat, TZtPersistent)
};

constexpr Integer kNodeID = 990100;
constexpr Integer kFlatID = 990101;

class Hierarchical : public ::testing::Test {
 protected:
  // The once_flag keeps the IDs from being declared again when the suite is set up more than once
  // in one process, as with repeated runs.
  static void SetUpTestSuite() {
    static std::once_flag once;
    std::call_once(once, [] {
      ZtDeclarePersistentClass(kNodeID, TNode::StaticClass());
      ZtDeclarePersistentClass(kFlatID, TFlat::StaticClass());
    });
  }
  void SetUp() override { gFreed = 0; }

  // The node has no owner yet. AddMember hands it to one that will free it; until then the caller
  // must.
  static TNode* Node(Integer tag) {
    auto* n = NewObject<TNode>();
    n->Tag = tag;
    return n;
  }
  static std::vector<Integer> Tags(const TZtHierarchicalPersistent& o) {
    std::vector<Integer> tags;
    // The unchecked cast holds because these tests put only TNode objects into the lists.
    for (Integer i = 0; i < o.Count(); ++i) tags.push_back(static_cast<TNode*>(o.Member(i))->Tag);
    return tags;
  }
};

TEST_F(Hierarchical, EmptyObjectIgnoresDeleteAndRemove) {
  TNode n;
  TNode stranger;
  EXPECT_EQ(n.Count(), 0);
  // An index outside the list gives null instead of an error, even when there is no list at all.
  EXPECT_EQ(n.Member(0), nullptr);
  n.Delete(0);
  n.Remove(&stranger);
  n.ClearMembers();
  EXPECT_EQ(n.Count(), 0);
}

TEST_F(Hierarchical, MembershipMovesAndFreesLeaveTheList) {
  TNode a, b;
  TNode* m1 = Node(1);
  TNode* m2 = Node(2);
  TNode* m3 = Node(3);
  EXPECT_EQ(a.AddMember(m1), 0);
  EXPECT_EQ(a.AddMember(m2), 1);
  a.AddMember(m3);
  EXPECT_EQ(m2->Owner(), &a);

  b.AddMember(m2);  // moves
  EXPECT_EQ(Tags(a), (std::vector<Integer>{1, 3}));
  EXPECT_EQ(m2->Owner(), &b);

  FreeObject(m1);  // freed directly: leaves its owner
  EXPECT_EQ(Tags(a), (std::vector<Integer>{3}));

  a.Remove(m3);  // not freed
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(m3->Owner(), nullptr);
  EXPECT_EQ(gFreed, 1);
  // Remove gave up ownership, so no list will free m3 and the test has to.
  delete m3;

  // With m2 still in b, the list is now 2, 10, 11, 12, 13. The indexes -1 and 5 used next lie just
  // outside it and are ignored.
  for (Integer t = 10; t < 14; ++t) b.AddMember(Node(t));
  b.Delete(-1);
  b.Delete(b.Count());
  EXPECT_EQ(b.Count(), 5);
  b.Delete(1);
  EXPECT_EQ(Tags(b), (std::vector<Integer>{2, 11, 12, 13}));
  // The second index is the place after the move: the tag 2 goes from the front to index 3, the
  // last of four.
  b.MoveMember(0, 3);
  EXPECT_EQ(Tags(b), (std::vector<Integer>{11, 12, 13, 2}));
  // Unlike Delete, MoveMember asserts on a bad index; 4 is one past the last.
  EXPECT_THROW(b.MoveMember(0, 4), EAssertionFailed);
  EXPECT_THROW(a.MoveMember(0, 0), EAssertionFailed);  // no list

  gFreed = 0;
  b.ClearMembers();
  EXPECT_EQ(gFreed, 4);
  b.ClearMembers();
  EXPECT_EQ(gFreed, 4);
}

TEST_F(Hierarchical, FreeingAnOwnerFreesTheSubtree) {
  {
    TNode root;
    TNode* child = Node(1);
    root.AddMember(child);
    child->AddMember(Node(2));
    child->AddMember(Node(3));
    root.AddMember(Node(4));
  }
  // The root on the stack plus the nodes 1 to 4, two of which are grandchildren freed through
  // their own owner.
  EXPECT_EQ(gFreed, 5);
}

TEST_F(Hierarchical, SortMembersWithAComparer) {
  TNode n;
  for (Integer t : {3, 1, 2}) n.AddMember(Node(t));
  auto byTag = MakeComparer<TZtHierarchicalPersistent*>(
      [](TZtHierarchicalPersistent* const& x, TZtHierarchicalPersistent* const& y) {
        // A negative result puts x first. Subtraction is enough here, as tags 1 to 3 cannot
        // overflow.
        return static_cast<TNode*>(x)->Tag - static_cast<TNode*>(y)->Tag;
      });
  n.SortMembers(byTag.get());
  EXPECT_EQ(Tags(n), (std::vector<Integer>{1, 2, 3}));
}

TEST_F(Hierarchical, MemberListStreamLayout) {
  TNode empty;
  TZRLMemoryStream s;
  {
    // The inner scope ends the writer before the stream's bytes are compared.
    TZtWriter w(&s, 4096);
    empty.WriteMemberList(&w);
  }
  EXPECT_EQ(s.ToBytes(), (TBytes{0x02, 0x00}));

  TNode tree;
  tree.Tag = 7;
  TNode* c = Node(8);
  tree.AddMember(c);
  c->AddMember(Node(9));
  TNode copy;
  copy.AddMember(Node(99));  // replaced by the read
  copy.LoadFromBytes(tree.SaveToBytes());
  EXPECT_EQ(copy.Tag, 7);
  ASSERT_EQ(Tags(copy), (std::vector<Integer>{8}));
  EXPECT_EQ(Tags(*copy.Member(0)), (std::vector<Integer>{9}));
  EXPECT_EQ(copy.Member(0)->Owner(), &copy);
}

// A member that is not hierarchical: invalid cast, the members read so far
// stay; a count beyond the stream's bytes or below 0 is refused before any
// member is made.
TEST_F(Hierarchical, ReadMemberListRefusesBadMembersAndCounts) {
  TNode tree;
  tree.AddMember(Node(1));
  tree.AddMember(Node(2));
  TBytes bytes = tree.SaveToBytes();
  // the second member's class ID (04 94 1B 0F 00 = 990100) becomes TFlat's
  const TBytes nodeID{0x04, 0x94, 0x1B, 0x0F, 0x00};
  // The search starts at offset 6, beyond the root's own five-byte class ID at 0 to 4, so it finds
  // the first member. The next search starts one byte later and finds the second.
  auto second = std::search(bytes.begin() + 6, bytes.end(), nodeID.begin(), nodeID.end());
  second = std::search(second + 1, bytes.end(), nodeID.begin(), nodeID.end());
  ASSERT_NE(second, bytes.end());
  // Changing the low byte from 0x94 to 0x95 turns 990100 into 990101, which is kFlatID.
  second[1] = 0x95;
  TNode target;
  EXPECT_THROW(target.LoadFromBytes(bytes), EInvalidCast);
  EXPECT_EQ(Tags(target), (std::vector<Integer>{1}));

  struct Case {
    TBytes Bytes;
    const char16_t* Message;
  };
  const Case cases[] = {
      // tag 0, count 0x7FFFFFFF and nothing behind it
      {{0x04, 0x94, 0x1B, 0x0F, 0x00, 0x02, 0x00, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}, SReadError},
      {{0x04, 0x94, 0x1B, 0x0F, 0x00, 0x02, 0x00, 0x02, 0xFF, 0x00}, SInvalidPropertyValue},
  };
  // Both refusals are EReadError, so the message tells them apart. Any other exception type
  // escapes the catch and fails the test.
  for (const auto& c : cases) {
    TNode t;
    try {
      t.LoadFromBytes(c.Bytes);
      ADD_FAILURE();
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), String(c.Message));
    }
    EXPECT_EQ(t.Count(), 0);
  }
}

}  // namespace
