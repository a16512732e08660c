// The property filer: every kind of property, defaults and stored rules,
// defined properties, collections with references inside, child
// components under their parents, method references, loading states and
// `Loaded`; damaged and hostile streams refused without a trace.
#include "platform/classes/ClassesFiler.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/classes/ClassesFilerTestSupport.h"

namespace filertest {

using namespace vcl;
using rtl::Int64;
using rtl::String;

// ---------------------------------------------------------------------------
// Writing and reading back

TEST(ComponentFiler, EveryKindOfPropertyReadsBackAsItWasWritten) {
  // Reading looks classes up by name, so they must be registered first. Later tests call this
  // again because a test may be run alone.
  RegisterFilerTestClasses();
  TFtRoot root(nullptr);
  FillSample(root);

  // WriteComponentToStream leaves the position behind the last byte written, hence the rewind to 0
  // before the read.
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &root);
  stream.SetPosition(0);
  auto* copy = dynamic_cast<TFtRoot*>(ReadComponentFromStream(&stream, nullptr));
  ASSERT_NE(copy, nullptr);
  // The reader must consume the stream up to its last byte, neither stopping early nor leaving a
  // tail.
  EXPECT_EQ(stream.Position(), stream.Size());

  EXPECT_EQ(DescribeTree(copy), DescribeTree(&root));
  // The copies are looked up by name in the new tree. The ASSERT below guards the pointers,
  // because the checks after it dereference them.
  auto* first = dynamic_cast<TFtNode*>(copy->FindComponent(u"First"));
  auto* deep = dynamic_cast<TFtNode*>(copy->FindComponent(u"Deep"));
  ASSERT_TRUE(first && deep);
  // References point into the copy, the event at the copy's own method.
  EXPECT_EQ(first->Buddy(), deep);
  EXPECT_EQ(deep->Buddy(), copy);
  EXPECT_EQ(dynamic_cast<TFtItem*>(copy->Items()->Items(1))->Link(), first);
  // Firing the event through the copied node shows which object it is bound to: the copy's Pings
  // goes from 0 to 1. A binding carried over from the original would have raised root.Pings
  // instead.
  first->OnPing()(first);
  EXPECT_EQ(copy->Pings, 1);
  EXPECT_EQ(root.Pings, 0);

  // Writing the copy gives the very same bytes.
  rtl::TMemoryStream again;
  // Comparing bytes also catches what DescribeTree may not show, such as a different order of
  // properties or components.
  WriteComponentToStream(&again, copy);
  EXPECT_EQ(StreamBytes(again), StreamBytes(stream));
  // The copy was read with no owner, so the test has to free it.
  rtl::FreeObject(copy);
}

TEST(ComponentFiler, OnlyStoredValuesThatDifferFromTheirDefaultsAreWritten) {
  RegisterFilerTestClasses();
  // `change` is a plain function pointer, which works because the lambdas capture nothing.
  // `written` holds the property names expected in the stream apart from Items, which is removed
  // before the comparison.
  struct Case {
    const char* what;
    void (*change)(TFtNode*);
    std::vector<String> written;
  };
  // The caption row uses NODE1 on a node named Node1, so a caption that differs from the name just
  // in case still counts as the default. A nested property is listed by its full path, such as
  // Font.Size.
  const Case cases[] = {
      {"a new node", [](TFtNode*) {}, {}},
      {"a caption equal to the name", [](TFtNode* n) { n->SetCaption(u"NODE1"); }, {}},
      {"a caption of its own", [](TFtNode* n) { n->SetCaption(u"Účet"); }, {u"Caption"}},
      {"values set back to their defaults",
       [](TFtNode* n) {
         // Count goes 0, 7, 0 and Shape goes to shStar and back. Whether a property is written
         // depends on its present value, not on its having been set.
         n->SetCount(7);
         n->SetCount(0);
         n->SetShape(shStar);
         n->SetShape(shRound);
       },
       {}},
      {"a zero float is the default, any other is written", [](TFtNode* n) { n->SetRatio(-0.5); }, {u"Ratio"}},
      {"a nested object writes only what differs", [](TFtNode* n) { n->Font()->SetSize(12); }, {u"Font.Size"}},
      {"string lines", [](TFtNode* n) { n->Lines()->Add(u"x"); }, {u"Lines.Strings"}},
      {"defined properties only with data", [](TFtNode* n) { n->SetCells({1, 2}); }, {u"Cells"}},
      {"a binary block", [](TFtNode* n) { n->SetBlob("\x01\x02"); }, {u"Blob"}},
      {"an event bound to no published method", [](TFtNode* n) { n->SetOnPing(rtl::MethodOf<&TFtNode::Touch>(n)); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh root and node for each row keep one row's change from showing up in the next.
    TFtRoot root(nullptr);
    auto* node = new TFtNode(&root);
    // WrittenProperties picks the node out of the stream by this name, and the caption row
    // compares against it.
    node->SetName(u"Node1");
    c.change(node);
    rtl::TMemoryStream stream;
    WriteComponentToStream(&stream, &root);
    std::vector<String> written = WrittenProperties(stream, u"Node1");
    // Every node writes its collection, empty or not.
    std::erase(written, String(u"Items"));
    EXPECT_EQ(written, c.written);
  }
}

TEST(ComponentFiler, ComponentsComeBackUnderTheirParentsWithReferencesFixedAndLoadedOnce) {
  RegisterFilerTestClasses();
  TFtRoot root(nullptr);
  FillSample(root);
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &root);
  stream.SetPosition(0);

  // gEvents is shared by the tests and may already hold entries. Clearing it right before the read
  // leaves just what this read logs.
  gEvents.clear();
  auto* copy = dynamic_cast<TFtRoot*>(ReadComponentFromStream(&stream, nullptr));
  ASSERT_NE(copy, nullptr);
  // Properties are set while loading and reading; Loaded comes after all
  // of them, in the order read, with every reference in place.
  const std::vector<std::string> expected = {
      "set Sample csLoading csReading", "set Timer1 csLoading csReading",
      "set First csLoading csReading",  "set Second csLoading csReading",
      "set Deep csLoading csReading",   "loaded Sample buddy:-",
      "loaded Timer1 buddy:-",          "loaded First buddy:Deep",
      "loaded Second buddy:-",          "loaded Deep buddy:Sample"};
  // First stands before Deep in the stream, so Deep does not exist yet when First's properties are
  // read. "loaded First buddy:Deep" therefore holds only if references are set after the whole
  // tree is read and before the first Loaded runs.
  EXPECT_EQ(gEvents, expected);
  // Deep belongs to the copied root but has Second as its parent, while Timer1 has no parent node.
  // Ownership and parenthood are restored separately.
  EXPECT_EQ(dynamic_cast<TFtNode*>(copy->FindComponent(u"Deep"))->ParentNode(), copy->FindComponent(u"Second"));
  EXPECT_EQ(dynamic_cast<TFtNode*>(copy->FindComponent(u"Timer1"))->ParentNode(), nullptr);
  // The log above shows csLoading and csReading during the read; both must be gone once it
  // returns.
  for (Integer i = 0; i < copy->ComponentCount(); ++i)
    EXPECT_TRUE(copy->Components(i)->ComponentState().Empty()) << i;
  rtl::FreeObject(copy);
}

TEST(ComponentFiler, ReadingIntoARootUsesTheComponentsItsConstructorMade) {
  RegisterFilerTestClasses();
  // The constructor of TFtBuiltRoot already creates Fixed, so the source and the target each have
  // their own before anything is read.
  TFtBuiltRoot source(nullptr);
  source.SetName(u"Built");
  source.Fixed->SetCaption(u"changed");
  auto* extra = new TFtNode(&source);
  extra->SetName(u"Extra");
  // Extra is owned by the root but sits under Fixed, so the reader has to enter the existing Fixed
  // to put Extra in its place.
  extra->SetParentComponent(source.Fixed);

  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &source);
  TFtBuiltRoot target(nullptr);
  // The pointer is kept from before the read so that the check below can tell a reused Fixed from
  // a new one of the same name.
  TFtNode* fixed = target.Fixed;
  stream.SetPosition(0);
  ReadComponentIntoRoot(&stream, &target);
  EXPECT_EQ(target.Name(), u"Built");
  // The two are the reused Fixed and the newly made Extra. A count of 3 would mean that Fixed had
  // been created a second time.
  EXPECT_EQ(target.ComponentCount(), 2);
  EXPECT_EQ(target.Fixed, fixed);
  EXPECT_EQ(fixed->Caption(), u"changed");
  EXPECT_EQ(dynamic_cast<TFtNode*>(target.FindComponent(u"Extra"))->ParentNode(), fixed);
  EXPECT_EQ(DescribeTree(&target), DescribeTree(&source));
}

// A component as small as can be, and a root that streams every component
// it owns as its child.
class TFtLeaf : public TComponent {
  VCL_CLASS(TFtLeaf, TComponent)
  explicit TFtLeaf(TComponent* owner = nullptr) : TComponent(owner) {}
};

class TFtFlatRoot : public TComponent {
  VCL_CLASS(TFtFlatRoot, TComponent)
  explicit TFtFlatRoot(TComponent* owner = nullptr) : TComponent(owner) {}
  // Frees the owned components while the object is still a TFtFlatRoot. Once the base destructor
  // runs, virtual calls no longer reach this class's overrides.
  ~TFtFlatRoot() override { DestroyComponents(); }
  // Hands the owned components to `proc` in index order and ignores `root`. That order is the one
  // they come back in, which the check of the last component's name relies on.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    for (Integer i = 0; i < ComponentCount(); ++i) proc(Components(i));
  }
};

// A root of 300,000 children written and read back at the same cost per
// component as a few: the writer searched the children found so far for
// each child, the reader the components read so far (minutes at this size).
// The processor time of writing and reading is bounded, so that a busy
// machine does not count.
TEST(ComponentFiler, ARootOfManyChildrenIsWrittenAndReadBackAtOnce) {
  // The static's initializer runs once per process, so repeating the test does not register the
  // two classes again. The cast to void below keeps the unused variable from causing a warning.
  static const bool registered = [] {
    RegisterClasses({TFtLeaf::StaticClass(), TFtFlatRoot::StaticClass()});
    return true;
  }();
  (void)registered;
  // The size makes a search per component visible: looking through those before it takes about
  // 300,000 * 300,000 / 2 = 45 billion comparisons.
  constexpr Integer kComponents = 300000;
  TFtFlatRoot root;
  root.SetName(u"Flat");
  for (Integer i = 0; i < kComponents; ++i) {
    auto* leaf = new TFtLeaf(&root);
    // Name and tag both carry the index, so a component found by name can be checked against its
    // tag.
    leaf->SetName(u"Leaf" + rtl::IntToStr(i));
    leaf->SetTag(i);
  }
  // The clock starts after the tree is built, so making 300,000 components does not count towards
  // the bound.
  const std::clock_t start = std::clock();
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &root);
  stream.SetPosition(0);
  TComponent* copy = ReadComponentFromStream(&stream, nullptr);
  const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ComponentCount(), kComponents);
  // The last index is 299999, so this fails if the order changed. The lookups below spell the name
  // in lower case, since FindComponent ignores case.
  EXPECT_EQ(copy->Components(kComponents - 1)->Name(), u"Leaf299999");
  ASSERT_NE(copy->FindComponent(u"leaf12345"), nullptr);
  EXPECT_EQ(copy->FindComponent(u"leaf12345")->Tag(), 12345);
  rtl::FreeObject(copy);
  EXPECT_LT(seconds, 30.0) << "writing and reading " << kComponents << " components";
}

// ---------------------------------------------------------------------------
// Damaged and hostile streams

TEST(ComponentFiler, EveryCutOfAStreamIsRefusedAndLeavesNothingBehind) {
  RegisterFilerTestClasses();
  TFtRoot root(nullptr);
  FillSample(root);
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &root);
  const std::string bytes = StreamBytes(stream);

  // Passing an owner makes leftovers visible: a component that survived a failed read would still
  // be counted here.
  TFtRoot owner(nullptr);
  // The loop runs from the empty stream (cut 0) to one byte short of the full one. The whole
  // stream is left out because it is valid.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    rtl::TMemoryStream part;
    part.WriteBuffer(bytes.data(), Integer(cut));
    part.SetPosition(0);
    EXPECT_THROW(ReadComponentFromStream(&part, &owner), EComponentReadError) << cut;
    // This is an ASSERT because leftovers would stay in the shared owner and make the count wrong
    // for the cuts that follow.
    ASSERT_EQ(owner.ComponentCount(), 0) << cut;
  }
}

// Lengths are four bytes, low byte first: 10 01 01 01 is 0x01010110 = 16843024. For UTF-16 the
// length counts units, so FF FF FF FF means 4294967295 * 2 = 8589934590 bytes, which needs more
// than 32 bits. The bytes left include the two closing bytes: "abc" and those make 5.
TEST(ComponentFiler, AHostileStreamIsRefusedNamingWhereAndWhy) {
  RegisterFilerTestClasses();
  struct Case {
    const char* what;
    // A std::string rather than a C string, because the streams contain zero bytes and their size
    // must not be taken from a terminator.
    std::string stream;
    const char16_t* message;  // a part of the error's message
  };
  // One builder serves all rows, which works because Bytes() ends one stream and the next row
  // starts anew.
  TStreamBuilder b;
  // A root without properties takes 17 bytes, the last two closing its properties and its
  // children, so the first property starts at offset 15. Errors about a property report that
  // offset. Errors about a bad tag or length report where the value starts, behind the name and
  // its length byte: Blob 15 + 5 = 20, Count 15 + 6 = 21, Caption 15 + 8 = 23.
  const Case cases[] = {
      {"no signature", "TPF0", u"Error reading stream at offset 0: Invalid stream format"},
      {"an unknown class", b.Object("TNoSuchClass", "X").End().End().Bytes(), u"Class TNoSuchClass not found"},
      {"a class that is no component", b.Object("TPersistent", "X").End().End().Bytes(),
       u"Class TPersistent is not a component"},
      {"an unknown property", b.Root().Prop("Nope").Int(1).End().End().Bytes(),
       u"Error reading R.Nope at offset 15: Property Nope does not exist"},
      {"a string where an integer belongs", b.Root().Prop("Count").Str("7").End().End().Bytes(),
       u"R.Count at offset 15: Invalid property value"},
      {"an integer out of the property's range", b.Root().Prop("Small").Int(300).End().End().Bytes(),
       u"R.Small at offset 15: Invalid property value"},
      {"an identifier the enumeration lacks", b.Root().Prop("Shape").Ident("shOval").End().End().Bytes(),
       u"R.Shape at offset 15: Invalid property value"},
      {"a set element the set lacks", b.Root().Prop("Shapes").Set({"shRound", "shOval"}).End().End().Bytes(),
       u"R.Shapes at offset 15: Invalid property value"},
      {"an unknown tag", b.Root().Prop("Count").Tag(0x7F).End().End().Bytes(),
       u"R.Count at offset 21: Invalid property value"},
      {"a reference nobody answers", b.Root().Prop("Buddy").Ident("Ghost").End().End().Bytes(),
       u"R.Buddy at offset 15: Unresolved reference to Ghost"},
      {"a method the root lacks", b.Root().Prop("OnPing").Ident("Vanish").End().End().Bytes(),
       u"R.OnPing at offset 15: Method Vanish not found"},
      {"a binary block longer than the stream", b.Root().Prop("Blob").Tag(10).Raw("\xFF\xFF\xFF\x7F").End().End().Bytes(),
       u"R.Blob at offset 20: Stream read error (a length of 2147483647 bytes, 2 bytes left)"},
      {"an 8-bit string longer than the stream", b.Root().Prop("Caption").Tag(12).Raw("\xFF\xFF\xFF\x7F").End().End().Bytes(),
       u"R.Caption at offset 23: Stream read error (a length of 2147483647 bytes, 2 bytes left)"},
      {"a UTF-8 string longer than the stream", b.Root().Prop("Caption").Tag(20).Raw("\x10\x01\x01\x01" "abc").End().End().Bytes(),
       u"R.Caption at offset 23: Stream read error (a length of 16843024 bytes, 5 bytes left)"},
      {"a UTF-16 string longer than the stream", b.Root().Prop("Caption").Tag(18).Raw("\xFF\xFF\xFF\xFF").End().End().Bytes(),
       u"R.Caption at offset 23: Stream read error (a length of 8589934590 bytes, 2 bytes left)"},
      {"bytes after the root's end", b.Root().End().End().Bytes() + "xyz",
       u"Error reading stream at offset 17: 3 bytes follow the end of the component stream"},
      {"a second root after the first", b.Root().End().End().Bytes() + b.Root().End().End().Bytes(),
       u"Error reading stream at offset 17: 17 bytes follow the end of the component stream"},
      {"one byte after the root's end", b.Root().End().End().Bytes() + "x",
       u"Error reading stream at offset 17: 1 byte follows the end of the component stream"},
      {"a binary block one byte longer than the stream", b.Root().Prop("Blob").Tag(10).Raw("\x02").Bytes() + std::string(4, '\0'),
       u"R.Blob at offset 20: Stream read error (a length of 2 bytes, 1 byte left)"},
      {"a defined property that reads past its value",
       b.Root().Prop("Greedy").Int(1).Prop("Count").Int(2).End().End().Bytes(),
       u"R.Greedy at offset 15: Stream read error"},
      {"a path through a value that is no object", b.Root().Prop("Count.Size").Int(1).End().End().Bytes(),
       u"Property Count holds no object to read into"},
      {"a property name that is no identifier", b.Root().Prop("1x").Int(1).End().End().Bytes(),
       u"Error reading R at offset 15: Invalid property value"},
      {"a name given twice", b.Root().End().Child("TFtNode", "A").End().End().Child("TFtNode", "a").End().End().End().Bytes(),
       u"Error reading a at offset 40: A component named a was read twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.stream.data(), Integer(c.stream.size()));
    stream.SetPosition(0);
    // Just the filer's own error is caught. An exception of another type escapes and fails the
    // test, so a low-level error must not leak out of the reader.
    try {
      // If a row is accepted by mistake, the component is still freed before the failure is
      // recorded.
      rtl::FreeObject(ReadComponentFromStream(&stream, nullptr));
      ADD_FAILURE() << "accepted";
    } catch (const EComponentReadError& e) {
      // The rows hold a part of the message, so this searches instead of comparing. The full text
      // is printed when the part is missing.
      EXPECT_NE(e.Message().find(c.message), String::npos) << rtl::StringToUtf8(e.Message());
    }
  }
}

TEST(ComponentFiler, NestingIsBoundedForListsCollectionsAndObjects) {
  RegisterFilerTestClasses();
  // Returns true just for the nesting error. CheckComponentStream walks the stream without a root
  // or an owner to put components into.
  const auto refused = [](const std::string& bytes) {
    rtl::TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    stream.SetPosition(0);
    try {
      CheckComponentStream(&stream);
    } catch (const EComponentReadError& e) {
      return e.Message().find(u"nested too deeply") != String::npos;
    }
    return false;
  };
  // The limit is 64 levels, so the depths lie just below, at and just above it. The 100000 case
  // makes sure that the limit stops the descent before deep recursion could exhaust the stack.
  for (const int depth : {63, 64, 65, 100000}) {
    SCOPED_TRACE(depth);
    TStreamBuilder lists;
    lists.Root().Prop("Cells");
    // With 63 lists inside the root the depth is 64 and still accepted; the 64th list is level 65
    // and refused.
    for (int i = 0; i < depth; ++i) lists.List();
    for (int i = 0; i < depth; ++i) lists.EndList();
    EXPECT_EQ(refused(lists.End().End().Bytes()), depth > 63);  // the object is one level

    TStreamBuilder objects;
    objects.Root().End();
    // The root is the first level, so the loop starts at 1 and adds depth - 1 nested children. The
    // End here closes a child's properties; the loop below closes the child lists, the root's
    // included, which takes `depth` ends.
    for (int i = 1; i < depth; ++i) objects.Child("TFtNode", "").End();
    for (int i = 0; i < depth; ++i) objects.End();
    EXPECT_EQ(refused(objects.Bytes()), depth > 64);
  }
}

// A stream of more components than a form holds is refused while it is
// checked, before anything is made: a root it is read into keeps what it
// had. (A million components under the root read: bench_classes.)
TEST(ComponentFiler, MoreComponentsThanAFormHoldsAreRefusedBeforeAnyIsMade) {
  RegisterFilerTestClasses();
  TStreamBuilder b;
  b.Root().End();
  // The `<=` makes one child more than MaxStreamComponents, the smallest number that must be
  // refused. The children have no names, so the refusal of repeated names does not come first.
  for (Integer i = 0; i <= MaxStreamComponents; ++i) b.Child("TFtNode", "", false).End().End();
  const std::string bytes = b.End().Bytes();
  rtl::TMemoryStream s;
  s.WriteBuffer(bytes.data(), Integer(bytes.size()));
  s.SetPosition(0);
  // The root starts without components, so the count of 0 at the end shows that none was added
  // before the refusal.
  TFtRoot root;
  root.SetName(u"R");
  try {
    ReadComponentIntoRoot(&s, &root);
    ADD_FAILURE() << "read";
  } catch (const EComponentReadError& e) {
    EXPECT_NE(e.Message().find(u"More than 1000000 components in one stream"), String::npos)
        << rtl::StringToUtf8(e.Message());
  }
  EXPECT_EQ(root.ComponentCount(), 0);
}

TEST(ComponentFiler, ACollectionReadTwiceDropsTheReferencesOfItsFirstItems) {
  RegisterFilerTestClasses();
  // The first reading of Items leaves a reference waiting in an item that
  // the second reading frees; only the second one's reference is set.
  TStreamBuilder b;
  // R is the root's own name. A reference is stored by name and resolved later, so the item made
  // here can be gone by then.
  b.Root().Prop("Items").Collection().Item().Prop("Link").Ident("R").EndItem().EndCollection();
  // The second value replaces the first instead of adding to it, which gives 2 items and not 3.
  b.Prop("Items").Collection().Item().Prop("Title").Str("kept").EndItem().Item().Prop("Link").Ident("R").EndItem().EndCollection();
  const std::string bytes = b.End().End().Bytes();
  rtl::TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream.SetPosition(0);
  auto* root = dynamic_cast<TFtRoot*>(ReadComponentFromStream(&stream, nullptr));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->Items()->Count(), 2);
  // The "kept" item has no Link in the stream. It stands at the same index as the freed item, so a
  // waiting reference applied by position, or to reused memory, would show up here.
  EXPECT_EQ(dynamic_cast<TFtItem*>(root->Items()->Items(0))->Link(), nullptr);
  EXPECT_EQ(dynamic_cast<TFtItem*>(root->Items()->Items(1))->Link(), root);
  rtl::FreeObject(root);
}

TEST(ComponentFiler, ARefusedStreamLeavesTheRootItIsReadIntoAsItWas) {
  RegisterFilerTestClasses();
  TFtBuiltRoot target(nullptr);
  target.SetName(u"Kept");
  target.Fixed->SetCaption(u"before");
  // DescribeTree turns the state into text, so one comparison covers the whole tree after each
  // refusal.
  const String before = DescribeTree(&target);

  TStreamBuilder b;
  // Well formed, but the second property does not exist: the first must
  // not have been set either.
  b.Object("TFtBuiltRoot", "Other").Prop("Count").Int(5).End();
  // The bad property comes after the root's Count and Fixed's Caption, both valid. A reader that
  // applied values as it went would have changed both before noticing.
  b.Child("TFtNode", "Fixed").Prop("Caption").Str("after").Prop("Nope").Int(1).End().End();
  // New does not exist in the target, so it would show up as an extra component if the reader had
  // begun to create things.
  b.Child("TFtNode", "New").End().End().End();
  const std::string bytes = b.Bytes();
  rtl::TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), Integer(bytes.size()));
  stream.SetPosition(0);
  EXPECT_THROW(ReadComponentIntoRoot(&stream, &target), EComponentReadError);
  EXPECT_EQ(DescribeTree(&target), before);
  EXPECT_TRUE(target.ComponentState().Empty());

  // A stream of another class is refused as well.
  rtl::TMemoryStream other;
  // This stream is valid in itself; it is refused because it names TFtRoot while the target is a
  // TFtBuiltRoot.
  TFtRoot plain(nullptr);
  WriteComponentToStream(&other, &plain);
  other.SetPosition(0);
  EXPECT_THROW(ReadComponentIntoRoot(&other, &target), EComponentReadError);
  EXPECT_EQ(DescribeTree(&target), before);
}

// The trial read finds components by name as the root does: a stream that
// only the root's own components refuse is refused before the root
// changes, and one that only the root's own components accept is read.
TEST(ComponentFiler, ReadingIntoARootIsAllOrNothingAgainstWhatTheRootOwns) {
  RegisterFilerTestClasses();
  // A newly constructed TFtBuiltRoot owns Fixed but neither Ctl1 nor Added, and it still has the
  // Fixed that one row removes. Judged against such a root, several rows would come out the other
  // way.
  struct Case {
    const char* what;
    // Gives the root what its constructor did not (or takes it away).
    std::function<void(TFtBuiltRoot&)> setUp;
    std::string stream;
    const char16_t* refusal;  // nullptr: the stream is read
  };
  TStreamBuilder b;
  // The root's Caption is set to X ahead of the child, so a refusal that came too late would leave
  // X behind. The child starts at offset 35: the caption's value ends at 34 and one byte closes
  // the properties.
  const auto captionThen = [&](const char* cls, const char* name) {
    b.Object("TFtBuiltRoot", "Kept").Prop("Caption").Str("X").End();
    b.Child(cls, name).End().End();
    return b.End().Bytes();
  };
  // Buddy follows Caption directly, with no closing byte between them, hence offset 34 in the
  // refusal.
  const auto referring = [&](const char* name) {
    return b.Object("TFtBuiltRoot", "Kept").Prop("Caption").Str("X").Prop("Buddy").Ident(name).End().End().Bytes();
  };
  // The entries of a braced list are evaluated from left to right, so the calls that share the
  // builder `b` do not mix their streams.
  const Case cases[] = {
      {"a component of another class under a name the root gives at run time",
       [](TFtBuiltRoot& r) {
         auto* added = new TFtRoot(&r);
         added->SetName(u"Ctl1");
       },
       captionThen("TFtNode", "Ctl1"), u"Error reading Ctl1 at offset 35: The stream holds a TFtNode, not a TFtRoot"},
      {"a component of another class under a name the constructor gave", nullptr, captionThen("TFtRoot", "Fixed"),
       u"Error reading Fixed at offset 35: The stream holds a TFtRoot, not a TFtNode"},
      {"a reference to a component the root no longer has", [](TFtBuiltRoot& r) { rtl::FreeObject(r.Fixed); },
       referring("Fixed"), u"Kept.Buddy at offset 34: Unresolved reference to Fixed"},
      {"a reference to a component the root gives at run time",
       [](TFtBuiltRoot& r) {
         auto* added = new TFtNode(&r);
         added->SetName(u"Added");
       },
       referring("Added"), nullptr},
      {"a component of its class under a name the root gives at run time",
       [](TFtBuiltRoot& r) {
         auto* added = new TFtNode(&r);
         added->SetName(u"Ctl1");
       },
       captionThen("TFtNode", "Ctl1"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFtBuiltRoot target(nullptr);
    target.SetName(u"Kept");
    // Rows that need no preparation leave setUp empty, and calling an empty std::function would
    // throw.
    if (c.setUp) c.setUp(target);
    const String before = DescribeTree(&target);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(c.stream.data(), Integer(c.stream.size()));
    stream.SetPosition(0);
    try {
      ReadComponentIntoRoot(&stream, &target);
      // Reaching this line means the stream was read, which is right just for rows without a
      // refusal. The caption check then shows that the values were really applied.
      EXPECT_EQ(c.refusal, nullptr) << "read";
      EXPECT_EQ(target.Caption(), u"X");
    } catch (const EComponentReadError& e) {
      // Must stop the test when null, since the next line searches the message for this text.
      ASSERT_NE(c.refusal, nullptr) << rtl::StringToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.refusal), String::npos) << rtl::StringToUtf8(e.Message());
      EXPECT_EQ(DescribeTree(&target), before);
    }
  }
}

// A read into a root that fails on what only the root's own components
// refuse (a name one of them holds, a setter that fails on their state, a
// `Loaded` that fails), after it changed much of the root, puts back what
// it changed: names, parents, properties, objects read in place,
// collections, defined properties and references, and frees what it made.
// A reference to a component of another class than the property holds is
// refused naming the property.
TEST(ComponentFiler, AFailedReadIntoARootPutsBackWhatItChanged) {
  RegisterFilerTestClasses();
  // The root's state: some of it made by its constructor (Fixed), some at
  // run time (Added under Fixed, Other, Plain), some set.
  const auto build = [](TFtBuiltRoot& r) {
    r.SetName(u"Kept");
    r.SetCaption(u"before");
    r.SetCount(3);
    r.Font()->SetSize(10);
    r.Lines()->Add(u"one");
    r.SetCells({1, 2});
    r.SetExtra(rtl::Variant(u"e"));
    r.Fixed->SetCaption(u"fixed");
    auto* added = new TFtNode(&r);
    added->SetName(u"Added");
    // The stream lists Added directly under the root, so the read moves it out of Fixed. Putting
    // things back therefore includes the parent.
    added->SetParentComponent(r.Fixed);
    added->SetCount(5);
    auto* other = new TFtNode(&r);
    other->SetName(u"Other");
    // A bare TComponent is no TFtNode, so it has a name that can be found but cannot be held by
    // Buddy.
    auto* plain = new TComponent(&r);
    plain->SetName(u"Plain");
    for (const char16_t* title : {u"a", u"b"}) {
      auto* item = dynamic_cast<TFtItem*>(r.Items()->Add());
      item->SetTitle(title);
      // The read replaces the whole collection, so the old items have to come back with their
      // titles and with their links to Fixed.
      item->SetLink(r.Fixed);
    }
    r.SetBuddy(r.Fixed);
  };
  // Changes everything it can before the line that fails.
  const auto stream = [](const char* failing) {
    // Added is the last object and the failing line is its last property, so the changes above
    // come first in the stream. Made is new, lies under Fixed and is referred to by the new item,
    // so undoing the read must remove both the component and the reference to it.
    const std::string text = std::string(
                                  "object Kept: TFtBuiltRoot\n"
                                  "  Caption = 'X'\n"
                                  "  Count = 9\n"
                                  "  Font.Size = 20\n"
                                  "  Lines.Strings = (\n"
                                  "    'a'\n"
                                  "    'b')\n"
                                  "  Items = <\n"
                                  "    item\n"
                                  "      Title = 'new'\n"
                                  "      Link = Made\n"
                                  "    end>\n"
                                  "  Buddy = Added\n"
                                  "  Extra = 1\n"
                                  "  Cells = (\n"
                                  "    7)\n"
                                  "  Blob = {\n"
                                  "    FF}\n"
                                  "  object Fixed: TFtNode\n"
                                  "    Caption = 'changed'\n"
                                  "    object Made: TFtNode\n"
                                  "      Count = 1\n"
                                  "    end\n"
                                  "  end\n"
                                  "  object Added: TFtNode\n"
                                  "    Count = 6\n"
                                  "    ") +
                              failing +
                              "\n"
                              "  end\n"
                              "end\n";
    rtl::TMemoryStream in, out;
    in.WriteBuffer(text.data(), Integer(text.size()));
    in.SetPosition(0);
    // The text form keeps the long stream legible; it is converted to the binary form that
    // ReadComponentIntoRoot takes.
    ComponentTextToStream(&in, &out);
    return StreamBytes(out);
  };
  struct Case {
    const char* what;
    std::function<void(TFtBuiltRoot&)> state;
    const char* failing;
    const char16_t* refusal;
  };
  // Two rows share "Guard = 1". With Frozen the setter itself fails; with RefuseLoaded the setter
  // passes and the failure comes in Loaded, after the properties were set. Offset 232 counts bytes
  // of the converted stream, so editing the text ahead of the failing line moves it.
  const Case cases[] = {
      {"a name another component of the root holds", nullptr, "Name = 'Other'",
       u"Error reading Added.Name at offset"},
      {"a setter that fails on the component's state", [](TFtBuiltRoot& r) {
         dynamic_cast<TFtNode*>(r.FindComponent(u"Added"))->Frozen = true;
       },
       "Guard = 1", u"Added.Guard at offset"},
      {"Loaded that fails on the component's state", [](TFtBuiltRoot& r) {
         dynamic_cast<TFtNode*>(r.FindComponent(u"Added"))->RefuseLoaded = true;
       },
       "Guard = 1", u"The node refuses to be loaded"},
      {"a reference to a component of another class", nullptr, "Buddy = Plain",
       u"Added.Buddy at offset 232: Invalid property value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFtBuiltRoot root(nullptr);
    build(root);
    // Runs after `build`, because the rows look up Added, and before the snapshot, so that their
    // flags belong to the state to be restored.
    if (c.state) c.state(root);
    const String before = DescribeTree(&root);
    const std::string bytes = stream(c.failing);
    rtl::TMemoryStream input;
    input.WriteBuffer(bytes.data(), Integer(bytes.size()));
    input.SetPosition(0);
    try {
      ReadComponentIntoRoot(&input, &root);
      ADD_FAILURE() << "read";
    } catch (const EComponentReadError& e) {
      EXPECT_NE(e.Message().find(c.refusal), String::npos) << rtl::StringToUtf8(e.Message());
    }
    EXPECT_EQ(DescribeTree(&root), before);
    // Made exists just in the stream, so finding it would mean that a component created by the
    // failed read was not freed.
    EXPECT_EQ(root.FindComponent(u"Made"), nullptr);
    // A failure partway must also clear csLoading. A component left with the flag would go on
    // behaving as if its values were still being read.
    for (Integer i = 0; i < root.ComponentCount(); ++i)
      EXPECT_FALSE(root.Components(i)->ComponentState().Contains(csLoading)) << i;
    EXPECT_FALSE(root.ComponentState().Contains(csLoading));
  }
}

TEST(ComponentFiler, RandomDamageIsEitherReadOrRefusedWithTheFilersError) {
  RegisterFilerTestClasses();
  TFtRoot root(nullptr);
  FillSample(root);
  rtl::TMemoryStream stream;
  WriteComponentToStream(&stream, &root);
  const std::string bytes = StreamBytes(stream);
  // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
  // up again on the next run.
  std::mt19937 random(52);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = bytes;
    const int changes = 1 + int(random() % 4);
    // One to four bytes are overwritten. A byte may get the value it already had, or land where
    // the damage does no harm, so a round may also be read successfully.
    for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = char(random() % 256);
    rtl::TMemoryStream input;
    input.WriteBuffer(damaged.data(), Integer(damaged.size()));
    input.SetPosition(0);
    try {
      // A damaged stream that still reads gives a component without an owner, which is freed here.
      // An exception other than EComponentReadError fails the test.
      rtl::FreeObject(ReadComponentFromStream(&input, nullptr));
    } catch (const EComponentReadError&) {
      ++refused;
    }
  }
  // A lower bound, not an exact count: at least 1001 of the 3000 rounds must be refused, so a
  // reader that let most damage pass would fail here.
  EXPECT_GT(refused, 1000);
}

}  // namespace filertest
