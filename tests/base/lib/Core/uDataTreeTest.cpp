/*
 * Checks a tree of named, typed nodes with attributes and children: its binary stream form, named
 * reads and writes, value conversions, links, and the handling of views whose record was deleted.
 * The stream tests pass data through a chain of helpers: Hex turns readable hex text into bytes,
 * Loaded reads them into a new tree, Saved writes a tree back, and ToHex makes the result readable
 * in a failure message. LoadError runs the same load on broken input and returns the error text.
 * Each test builds its own trees, so the tests do not depend on their order.
 */
#include "base/lib/Core/uDataTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include <unistd.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLGuids.h"

namespace {

using namespace zt;

// Collects hex digits in pairs and skips other characters, so the spacing in the expected streams
// is free. A last digit without a partner is dropped silently, so a mistyped constant shows up
// only as a mismatch.
TBytes Hex(std::string_view hex) {
  TBytes out;
  // The high digit waiting for its partner; -1 means none, because 0 is a valid digit.
  int hi = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (hi < 0) {
      hi = v;
    } else {
      // For "38" hi is 3 and v is 8, which gives 3 * 16 + 8 = 0x38.
      out.push_back(Byte(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

std::string ToHex(const TBytes& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    // The separator goes before each byte but the first, so equal byte blocks give equal text with
    // no trailing space.
    if (i) s += ' ';
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

TBytes Saved(IZtDataTreeNode* node) {
  TBytesStream stream;
  node->SaveToStream(&stream);
  const TBytes& b = stream.Bytes();
  // The copy is cut at Size(), so buffer bytes beyond the end of the stream cannot enter a
  // comparison.
  return TBytes(b.begin(), b.begin() + stream.Size());
}

// Reads one record into a fresh root. An error raised by the load passes through to the caller,
// and the partly filled tree is then released; a test that needs that tree must load into a node
// it holds itself.
IPtr<IZtDataTreeNode> Loaded(const TBytes& bytes) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  TBytesStream stream(bytes);
  tree->LoadFromStream(&stream);
  return tree;
}

// The message of the EReadError a load raises ("" when the load succeeds).
String LoadError(const TBytes& bytes) {
  try {
    Loaded(bytes);
  } catch (const EReadError& e) {
    // Only EReadError is turned into text; another exception type escapes and fails the test.
    return e.Message();
  }
  return String();
}

// ---------------------------------------------------------------------------
// Stream form, byte for byte

struct StreamCase {
  const char* what;
  // Fills the fresh, empty root it is given; a case that does nothing tests the default record.
  std::function<void(IZtDataTreeNode*)> build;
  // Expected stream as text for Hex. Text values take the form that is shorter: "Ťava" needs 5
  // bytes in UTF-8 against 8 in UTF-16 and gets tag 14 with count 5, while "é" needs 2 in both and
  // keeps tag 12, whose count 1 is in UTF-16 units.
  const char* bytes;
};

// The integer cases show the item growing with the value: -200 is 0xFF38 in 16 bits and becomes 03
// 38 FF, and 100000 is 0x186A0 and becomes 04 A0 86 01 00. The float 12.5 is 1.5625 * 2^3, so its
// extended form ends in C8 02 40: 0xC8 is 1.5625 * 128, and the exponent 0x4002 less the bias
// 16383 is 3.
TEST(DataTreeStream, KnownTreesAreWrittenByteForByteAndReadBackTheSame) {
  const TGUID guid = TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}");
  const std::string packed = StringToUtf8(ZRLGuid::Pack(guid));
  // The expected bytes below fix the length byte at 1A, which is 26, so another length has to stop
  // the test here.
  ASSERT_EQ(packed.size(), 26u);
  std::string guidHex = "06 1A";
  for (char c : packed) guidHex += " " + ToHex(TBytes{Byte(c)});

  // A record is name, kind, value, attribute list and child list, made of items that begin with a
  // tag byte. For root R holding 7, 06 01 52 is a text of one byte, 02 00 the kind as a one-byte
  // integer, 02 07 the value, and each 01 00 a list opened and closed at once. An empty name is
  // tag 12 with a four-byte count of zero.
  const std::vector<StreamCase> cases = {
      {"root R holding the integer 7", [](IZtDataTreeNode* n) { n->SetName(u"R"); n->SetAsInteger(7); },
       "06 01 52  02 00 02 07  01 00  01 00"},
      {"empty name", [](IZtDataTreeNode*) {}, "12 00 00 00 00  02 00 02 00  01 00  01 00"},
      {"Int64 2^40", [](IZtDataTreeNode* n) { n->SetAsInt64(Int64(1) << 40); },
       "12 00 00 00 00  02 01 13 00 00 00 00 00 01 00 00  01 00  01 00"},
      {"Int64 within 32 bits is a short integer",
       [](IZtDataTreeNode* n) { n->SetAsInt64(-200); },
       "12 00 00 00 00  02 01 03 38 FF  01 00  01 00"},
      {"integer 100000 needs 4 bytes", [](IZtDataTreeNode* n) { n->SetAsInteger(100000); },
       "12 00 00 00 00  02 00 04 A0 86 01 00  01 00  01 00"},
      {"float 12.5 as 80-bit extended", [](IZtDataTreeNode* n) { n->SetAsFloat(12.5); },
       "12 00 00 00 00  02 02 05 00 00 00 00 00 00 00 C8 02 40  01 00  01 00"},
      {"Boolean True and False",
       [](IZtDataTreeNode* n) {
         n->SetAsBoolean(true);
         // True and False are the bare tags 09 and 08. The child's whole record stands between the
         // 01 that opens the root's child list and the final 00 that closes it.
         n->AddChild(u"f")->SetAsBoolean(false);
       },
       "12 00 00 00 00  02 03 09  01 00  01  06 01 66 02 03 08 01 00 01 00  00"},
      {"text needing UTF-8", [](IZtDataTreeNode* n) { n->SetAsString(u"Ťava"); },
       "12 00 00 00 00  02 04 14 05 00 00 00 C5 A4 61 76 61  01 00  01 00"},
      {"text whose UTF-8 is not shorter stays UTF-16", [](IZtDataTreeNode* n) { n->SetAsString(u"é"); },
       "12 00 00 00 00  02 04 12 01 00 00 00 E9 00  01 00  01 00"},
      {"byte block", [](IZtDataTreeNode* n) { n->SetAsData(TBytes{0xAA, 0xBB, 0xCC}); },
       "12 00 00 00 00  02 06 02 03 AA BB CC  01 00  01 00"},
      {"empty byte block", [](IZtDataTreeNode* n) { n->SetAsData(TBytes()); },
       "12 00 00 00 00  02 06 02 00  01 00  01 00"},
      {"attributes in order, then children with their own lists",
       [](IZtDataTreeNode* n) {
         n->SetName(u"R");
         n->AddAttribute(u"a")->SetAsInteger(1);
         n->AddAttribute(u"b")->SetAsString(u"x");
         IPtr<IZtDataTreeNode> c = n->AddChild(u"C");
         // D sits inside C's child list, so after D's own two empty lists one 00 closes the
         // children of C and the next closes those of R.
         c->AddChild(u"D");
       },
       "06 01 52 02 00 02 00"
       " 01 06 01 61 02 00 02 01  06 01 62 02 04 06 01 78 00"
       " 01  06 01 43 02 00 02 00 01 00 01  06 01 44 02 00 02 00 01 00 01 00  00  00"},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
    c.build(tree.get());
    const TBytes bytes = Saved(tree.get());
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(c.bytes)));
    // Saving the loaded tree again must give the same bytes, which shows that loading kept the
    // name, kind, value and order of every record in the case.
    EXPECT_EQ(ToHex(Saved(Loaded(bytes).get())), ToHex(bytes));
  }

  // The GUID case stands apart from the table because its expected text is put together at run
  // time from the packed form.
  IPtr<IZtDataTreeNode> g = ZtNewBinaryDataTree();
  g->SetAsGUID(guid);
  EXPECT_EQ(ToHex(Saved(g.get())), ToHex(Hex("12 00 00 00 00 02 05 " + guidHex + " 01 00 01 00")));
  EXPECT_EQ(Loaded(Saved(g.get()))->AsGUID(), guid);
}

TEST(DataTreeStream, EveryKindComesBackWithItsKindAndValue) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->SetName(u"root");
  tree->SetTreeID(u"not written");
  // The extreme values need the full 4 and 8 bytes, so a lost sign or a cut high half would show.
  tree->AddChild(u"i")->SetAsInteger(std::numeric_limits<Integer>::min());
  tree->AddChild(u"l")->SetAsInt64(std::numeric_limits<Int64>::max());
  // -0.1 has no exact binary form, so the exact comparison below also proves that the way through
  // the 80-bit item loses no bits of the double.
  tree->AddChild(u"f")->SetAsFloat(-0.1);
  tree->AddChild(u"b")->SetAsBoolean(true);
  // 300 characters exceed what a one-byte length can count, which is 255.
  tree->AddChild(u"s")->SetAsString(String(300, u'x'));  // the long 8-bit form
  tree->AddChild(u"d")->SetAsData(TBytes(1000, 0x5A));
  tree->AddAttribute(u"at")->SetAsFloat(1e300);

  const IPtr<IZtDataTreeNode> back = Loaded(Saved(tree.get()));
  // The tree ID is not part of the stream, so the loaded tree has an empty one although the source
  // had it set.
  EXPECT_EQ(back->TreeID(), u"");
  EXPECT_EQ(back->Name(), u"root");
  EXPECT_EQ(back->ReadInteger(u"i", 0), std::numeric_limits<Integer>::min());
  EXPECT_EQ(back->ReadInt64(u"l", 0), std::numeric_limits<Int64>::max());
  EXPECT_EQ(back->ReadFloat(u"f", 0), -0.1);
  EXPECT_TRUE(back->ReadBoolean(u"b", false));
  EXPECT_EQ(back->ReadString(u"s", u""), String(300, u'x'));
  EXPECT_EQ(back->ReadData(u"d"), TBytes(1000, 0x5A));
  EXPECT_EQ(back->ReadFloatAttribute(u"at", 0), 1e300);
  // The typed reads above convert between kinds and would hide a wrong one, so the check goes to
  // the records themselves.
  auto* rec = dynamic_cast<TZtBinaryDataTreeNode*>(back.get())->Rec();
  std::string kinds;
  for (auto* c = rec->FirstChild; c; c = c->Next) kinds += char('0' + c->Value.DataType());
  // One digit per child in the order added: integer 0, Int64 1, float 2, Boolean 3, text 4, data
  // 6. Kind 5, the GUID, is covered by the test above.
  EXPECT_EQ(kinds, "012346");
}

TEST(DataTreeStream, ReadingAcceptsTheOtherItemForms) {
  // Name in the 8-bit long form, kind 1 as a 4-byte integer, the Int64 as a
  // 2-byte item; a float child as an 8-byte double and one as an integer;
  // an attribute name in UTF-16.
  const TBytes bytes = Hex(
      "0C 01 00 00 00 4E  04 01 00 00 00  03 E8 03"
      " 01 12 01 00 00 00 61 00  02 00 02 05 00"
      " 01  06 01 78  02 02  15 00 00 00 00 00 00 29 40  01 00 01 00"
      "     06 01 79  02 02  02 03  01 00 01 00"
      " 00");
  // The value 03 E8 03 is 0x03E8, or 1000. The double ends in 29 40, so it is 0x4029 followed by
  // zeros: exponent 0x402 less 1023 is 3, and 1.5625 * 2^3 is 12.5.
  const IPtr<IZtDataTreeNode> t = Loaded(bytes);
  EXPECT_EQ(t->Name(), u"N");
  EXPECT_EQ(t->AsInt64(), 1000);
  // The stream holds the name as "a"; the lookup ignores case.
  EXPECT_EQ(t->ReadIntegerAttribute(u"A", 0), 5);
  EXPECT_EQ(t->ReadFloat(u"x", 0), 12.5);
  EXPECT_EQ(t->ReadFloat(u"y", 0), 3.0);
}

TEST(DataTreeStream, LoadingAppendsAfterWhatTheNodeHasAndStopsAfterTheRecord) {
  IPtr<IZtDataTreeNode> source = ZtNewBinaryDataTree();
  source->SetName(u"new");
  source->AddChild(u"read");
  source->AddAttribute(u"ra");
  TBytes bytes = Saved(source.get());
  bytes.push_back(0xEE);  // whatever follows the record stays unread

  IPtr<IZtDataTreeNode> target = ZtNewBinaryDataTree();
  target->AddChild(u"kept");
  target->AddAttribute(u"ka");
  TBytesStream stream(bytes);
  target->LoadFromStream(&stream);
  // The load must stop exactly at the end of its record, one byte short of the 0xEE, so that a
  // caller can keep other data behind a tree.
  EXPECT_EQ(stream.Position(), Int64(bytes.size()) - 1);
  // The name is replaced by the one in the stream, while children and attributes are added behind
  // those already there.
  EXPECT_EQ(target->Name(), u"new");
  EXPECT_EQ(target->FirstChild()->Name(), u"kept");
  EXPECT_EQ(target->LastChild()->Name(), u"read");
  EXPECT_EQ(target->FirstAttribute()->Name(), u"ka");
  EXPECT_EQ(target->LastAttribute()->Name(), u"ra");
}

// Saving, loading or freeing with one call frame per level could use up the stack at this depth,
// so this test guards against turning those walks into plain recursion.
TEST(DataTreeStream, ADeepTreeWrittenHereReadsBack) {
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> n = tree;
  // Each step drops the view of the level above; the records stay because the tree lives while any
  // view of it does.
  for (int i = 0; i < 100000; ++i) n = n->AddChild(u"d");
  n->SetAsInteger(42);
  const IPtr<IZtDataTreeNode> back = Loaded(Saved(tree.get()));
  int depth = 0;
  IPtr<IZtDataTreeNode> m = back;
  // The loop ends when FirstChild gives a null pointer, so m is left on the deepest node.
  while (IPtr<IZtDataTreeNode> c = m->FirstChild()) {
    m = c;
    ++depth;
  }
  EXPECT_EQ(depth, 100000);
  EXPECT_EQ(m->AsInteger(), 42);
}

TEST(DataTreeStream, BadStreamsRaiseReadErrorsAndKeepWhatWasRead) {
  // The tree mixes text, data, GUID, float and Int64 values with an attribute, so the cuts below
  // fall inside many item forms as well as between items.
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->SetName(u"R");
  tree->AddAttribute(u"a")->SetAsString(u"Ťava");
  tree->AddChild(u"c")->SetAsData(TBytes{1, 2, 3});
  tree->AddChild(u"g")->SetAsGUID(TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}"));
  tree->AddChild(u"f")->SetAsFloat(2.5);
  tree->AddChild(u"l")->SetAsInt64(Int64(1) << 40);
  const TBytes good = Saved(tree.get());
  // Every truncation ends in the read error, never in a crash.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    // The prefix lengths run from 0 to one byte less than the whole, so the empty stream is
    // covered and the complete one is not.
    EXPECT_EQ(LoadError(TBytes(good.begin(), good.begin() + n)), u"Stream read error");
  }

  struct Bad {
    const char* what;
    const char* bytes;
    const char16_t* message;
  };
  // Two kinds of failure are told apart: a tag or kind that does not belong at its place gives
  // "Invalid property value", and a stream that ends too early gives "Stream read error". The huge
  // counts belong to the second group: 04 FF FF FF 7F announces 2147483647 bytes with only two
  // bytes left.
  const Bad bad[] = {
      {"kind 7", "06 01 52 02 07 02 00 01 00 01 00", u"Invalid property value"},
      {"a list end where the list begins", "06 01 52 02 00 02 00 00", u"Invalid property value"},
      {"a Boolean tag for the name", "09 02 00 02 00 01 00 01 00", u"Invalid property value"},
      {"an unknown tag for an integer value", "06 01 52 02 00 07 01 00 01 00", u"Invalid property value"},
      {"a byte count far beyond the stream", "06 01 52 02 06 04 FF FF FF 7F 00 00", u"Stream read error"},
      {"a UTF-16 length far beyond the stream", "12 FF FF FF 7F 41 00", u"Stream read error"},
      {"a UTF-8 length far beyond the stream", "14 FF FF FF FF 41", u"Stream read error"},
      {"children that never end", "06 01 52 02 00 02 00 01 00 01 06 01 43 02 00 02 00 01 00 01",
       u"Stream read error"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(LoadError(Hex(b.bytes)), b.message);
  }

  // A negative byte count is an empty block.
  EXPECT_EQ(Loaded(Hex("06 01 52 02 06 02 FF 01 00 01 00"))->AsData(), TBytes());

  // What was read before the error stays.
  IPtr<IZtDataTreeNode> partial = ZtNewBinaryDataTree();
  // R and its child C with value 5 are complete; the second child D then has kind 7, which is
  // refused. The load goes straight into a held node because Loaded would lose the tree with the
  // exception.
  TBytesStream stream(Hex("06 01 52 02 00 02 00 01 00 01 06 01 43 02 00 02 05 01 00 01 00 06 01 44 02 07"));
  EXPECT_THROW(partial->LoadFromStream(&stream), EReadError);
  EXPECT_EQ(partial->Name(), u"R");
  EXPECT_EQ(partial->ReadInteger(u"C", 0), 5);
}

TEST(DataTreeStream, FilesRoundTrip) {
  // The process id keeps test processes that run at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("plavex-datatree-" + std::to_string(getpid()) + ".bin");
  IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
  tree->WriteString(u"Name", u"hodnota", u"");
  tree->SaveToFile(Utf8ToString(path.string()));
  IPtr<IZtDataTreeNode> back = ZtNewBinaryDataTree();
  back->LoadFromFile(Utf8ToString(path.string()));
  EXPECT_EQ(back->ReadString(u"name", u""), u"hodnota");
  // EXPECT_EQ lets the test go on after a mismatch, so the file is removed in that case too.
  std::filesystem::remove(path);
}

// ---------------------------------------------------------------------------
// Named values, conversions, structure

TEST(DataTree, NamedWritesStoreOnlyValuesThatDifferFromTheDefault) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  t->WriteInteger(u"X", 5, 0);
  ASSERT_TRUE(t->GetChild(u"X"));
  // Writing the default removes the existing child instead of storing 0. The next read therefore
  // returns its own default, 7.
  t->WriteInteger(u"x", 0, 0);  // names ignore case
  EXPECT_FALSE(t->GetChild(u"X"));
  EXPECT_EQ(t->ReadInteger(u"X", 7), 7);

  t->WriteString(u"Name", u"", u"");
  EXPECT_FALSE(t->FirstChild());
  t->WriteString(u"Name", u"v", u"V");  // strings compare with case
  EXPECT_EQ(t->ReadString(u"name", u""), u"v");

  t->WriteGUID(u"G", TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}"));
  // WriteGUID takes no default; the null GUID plays that part and removes the child.
  t->WriteGUID(u"G", TGUID{});
  EXPECT_FALSE(t->GetChild(u"G"));
  EXPECT_EQ(t->ReadGUID(u"G"), TGUID{});

  // A NaN compares unequal even to itself, so the value counts as different and is stored.
  t->WriteFloat(u"F", std::nan(""), std::nan(""));  // a NaN is never the default
  EXPECT_TRUE(t->GetChild(u"F"));
  t->WriteData(u"D", TBytes{1});
  // An empty block removes the child in the same way, so through named writes empty data and a
  // missing child read alike.
  t->WriteData(u"D", TBytes());
  EXPECT_FALSE(t->GetChild(u"D"));

  // Rewriting keeps the child in place and replaces its kind.
  t->WriteInteger(u"name", 3, 0);
  // The write used "name", but the child found without regard to case keeps its first spelling.
  EXPECT_EQ(t->FirstChild()->Name(), u"Name");
  EXPECT_EQ(t->ReadString(u"Name", u""), u"3");

  t->WriteBooleanAttribute(u"B", true, false);
  EXPECT_TRUE(t->ReadBooleanAttribute(u"b", false));
  t->WriteBooleanAttribute(u"B", false, false);
  EXPECT_FALSE(t->GetAttribute(u"B"));
  EXPECT_EQ(t->ReadStringAttribute(u"none", u"def"), u"def");
}

TEST(DataTree, StoredValuesConvertToEveryType) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  // Every step rewrites the same node, so each one also checks that the former kind and value
  // leave nothing behind.
  auto with = [&](auto set) {
    set(t.get());
    return t.get();
  };
  // Text 12.5 is not an integer, but a float.
  with([](auto* n) { n->SetAsString(u"12.5"); });
  // Text that is not a whole number reads as 0 and raises no error.
  EXPECT_EQ(t->AsInteger(), 0);
  EXPECT_EQ(t->AsFloat(), 12.5);
  // Float 12.5 truncates and reads as dot text.
  with([](auto* n) { n->SetAsFloat(12.5); });
  EXPECT_EQ(t->AsInteger(), 12);
  EXPECT_EQ(t->AsString(), u"12.5");
  EXPECT_EQ(t->AsData().size(), 8u);
  with([](auto* n) { n->SetAsFloat(-3.9); });
  // The cut is toward zero: -3.9 gives -3, where rounding down would give -4.
  EXPECT_EQ(t->AsInt64(), -3);
  // Boolean True: "A", 1, one byte 1.
  with([](auto* n) { n->SetAsBoolean(true); });
  EXPECT_EQ(t->AsString(), u"A");
  EXPECT_EQ(t->AsInteger(), 1);
  EXPECT_EQ(t->AsData(), TBytes{1});
  // Text "a" is True, anything else False.
  with([](auto* n) { n->SetAsString(u"a"); });
  EXPECT_TRUE(t->AsBoolean());
  with([](auto* n) { n->SetAsString(u"N"); });
  EXPECT_FALSE(t->AsBoolean());
  // Int64 to Integer keeps the low 32 bits.
  with([](auto* n) { n->SetAsInt64((Int64(1) << 32) + 5); });
  EXPECT_EQ(t->AsInteger(), 5);
  // The bytes are little-endian: 5 in the first byte, and the 2^32 part as a 1 in the fifth. The
  // size follows the stored kind, 8 bytes here and 4 for the integer below.
  EXPECT_EQ(t->AsData(), (TBytes{5, 0, 0, 0, 1, 0, 0, 0}));
  with([](auto* n) { n->SetAsInteger(-2); });
  EXPECT_EQ(t->AsData(), (TBytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(t->AsString(), u"-2");
  EXPECT_EQ(t->AsGUID(), TGUID{});
  // GUIDs: packed text and back; a text of another length is the null GUID.
  const TGUID g = TGUID::Parse("{848EAD6C-23F0-42F7-BBEF-32067C09DA01}");
  with([&](auto* n) { n->SetAsGUID(g); });
  EXPECT_TRUE(t->AsBoolean());
  EXPECT_EQ(t->AsInteger(), 0);
  const String packed = t->AsString();
  with([&](auto* n) { n->SetAsString(packed); });
  EXPECT_EQ(t->AsGUID(), g);
  with([](auto* n) { n->SetAsString(u"short"); });
  EXPECT_EQ(t->AsGUID(), TGUID{});
  // Bytes read as UTF-16LE text.
  with([](auto* n) { n->SetAsData(TBytes{'4', 0, '2', 0}); });
  EXPECT_EQ(t->AsString(), u"42");
  // The bytes become the text "42" first, and the text is then read as a number.
  EXPECT_EQ(t->AsInteger(), 42);
  with([](auto* n) { n->SetAsString(u"Ab"); });
  EXPECT_EQ(t->AsData(), (TBytes{'A', 0, 'b', 0}));
  // An embedded U+0000 ends a text value and a name.
  with([](auto* n) { n->SetAsString(String(u"ab\0cd", 5)); });
  EXPECT_EQ(t->AsString(), u"ab");
  t->SetName(String(u"x\0y", 3));
  EXPECT_EQ(t->Name(), u"x");
}

TEST(DataTree, NavigationAndDeletion) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> a = t->AddChild(u"A");
  IPtr<IZtDataTreeNode> b = a->AddNode(u"B");  // a sibling of A
  IPtr<IZtDataTreeNode> c = t->AddChild(u"A");  // a second A
  EXPECT_EQ(b->Parent()->Name(), t->Name());
  EXPECT_EQ(b->Prev()->Name(), u"A");
  EXPECT_EQ(b->First()->Name(), u"A");
  EXPECT_FALSE(c->Next());
  EXPECT_EQ(c->Root()->FirstChild()->Name(), u"A");
  a->SetAsInteger(1);
  c->SetAsInteger(2);
  EXPECT_EQ(t->ReadInteger(u"a", 0), 1);  // the first match wins
  // Only the first match goes. The second "A" stays, which is why the same read now gives 2.
  t->DeleteChild(u"A");
  EXPECT_EQ(t->ReadInteger(u"a", 0), 2);
  b->Delete();
  // With its siblings gone, c must be both first and last; a stale end pointer in the parent would
  // show here.
  EXPECT_EQ(t->FirstChild()->AsInteger(), 2);
  EXPECT_EQ(t->LastChild()->AsInteger(), 2);
  c->AddChild(u"x")->AddChild(u"y");
  // Goes below the direct children as well: x and y under c are deleted with it.
  t->DeleteChildren();
  EXPECT_FALSE(t->FirstChild());

  IPtr<IZtDataTreeAttribute> x = t->AddAttribute(u"x");
  IPtr<IZtDataTreeAttribute> y = x->Add(u"y");
  IPtr<IZtDataTreeAttribute> z = t->AddAttribute(u"z");
  EXPECT_EQ(y->Prev()->Name(), u"x");
  EXPECT_EQ(y->Next()->Name(), u"z");
  EXPECT_EQ(z->First()->Name(), u"x");
  EXPECT_EQ(x->Last()->Name(), u"z");
  y->Delete();
  // Taking out the middle attribute must join its neighbours, so x now leads to z.
  EXPECT_EQ(x->Next()->Name(), u"z");
  t->DeleteAttribute(u"X");
  EXPECT_EQ(t->FirstAttribute()->Name(), u"z");
  t->DeleteAttributes();
  EXPECT_FALSE(t->FirstAttribute());
  EXPECT_FALSE(t->LastAttribute());

  // The tree lives as long as any view of it.
  IPtr<IZtDataTreeNode> kept = ZtNewBinaryDataTree()->AddChild(u"k");
  kept->SetAsString(u"still here");
  EXPECT_EQ(kept->Root()->ReadString(u"k", u""), u"still here");
}

// A view of a deleted record is refused, never let loose on memory that a
// new record may have taken; the record goes with its last view.
TEST(DataTree, ViewsOfDeletedRecordsAreRefused) {
  // Runs one use and demands EAssertionFailed with a message that begins with the given text. A
  // use that returns normally is reported as a failure, and another exception type fails the test
  // by escaping.
  auto refusedAs = [](const char16_t* text, const std::function<void()>& use) {
    try {
      use();
      ADD_FAILURE() << "a view of a deleted record was used";
    } catch (const EAssertionFailed& e) {
      // rfind with position 0 can match only at the start, so this is a prefix test and the
      // message may carry more text behind it.
      EXPECT_EQ(e.Message().rfind(text, 0), 0u) << StringToUtf8(e.Message());
    }
  };
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  IPtr<IZtDataTreeNode> a = t->AddChild(u"A");
  a->AddChild(u"sub")->SetAsInteger(5);
  // This view is of a grandchild, so it shows that deleting a parent also marks the records below
  // it, not just the direct children.
  IPtr<IZtDataTreeNode> sub = a->FirstChild();
  IPtr<IZtDataTreeAttribute> attr = a->AddAttribute(u"x");
  t->DeleteChildren();
  // Records made now may take the freed memory.
  for (int i = 0; i < 50; ++i) t->AddChild(u"N")->AddAttribute(u"n")->SetAsInteger(i);
  const std::function<void()> uses[] = {
      [&] { a->Name(); },
      [&] { a->SetAsInteger(99); },
      [&] { a->AddChild(u"c"); },
      [&] { a->Parent(); },
      [&] { a->Delete(); },
      [&] { a->WriteString(u"k", u"v", u""); },
      [&] { a->DeleteChildren(); },
      [&] { sub->AsInteger(); },
      [&] { sub->Next(); },
  };
  for (const auto& use : uses) refusedAs(u"The node was deleted", use);
  refusedAs(u"The attribute was deleted", [&] { attr->SetAsString(u"v"); });
  refusedAs(u"The attribute was deleted", [&] { attr->Add(u"y"); });
  // The last of the 50 new nodes still holds 49, so no refused call, such as the write of 99,
  // reached a record made after the deletion.
  EXPECT_EQ(t->LastChild()->ReadIntegerAttribute(u"n", -1), 49);  // untouched

  // Deleted through its own view, the same.
  IPtr<IZtDataTreeNode> own = t->AddChild(u"own");
  own->Delete();
  refusedAs(u"The node was deleted", [&] { own->SetName(u"x"); });
  IPtr<IZtDataTreeAttribute> y = t->AddAttribute(u"y");
  y->Delete();
  refusedAs(u"The attribute was deleted", [&] { y->Name(); });
  // Views released in any order: each kept record goes with its last view
  // (the sanitizer build sees a leak or a double free).
  a.Reset();
  attr.Reset();
  t.Reset();
  EXPECT_EQ(sub->TreeID(), u"");  // the tree lives while any view does
  sub.Reset();
}

TEST(DataTree, UnsupportedOperationsAndRootPreconditionsRaise) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  // The expected type is the base Exception, so this check leaves the exact class open, unlike the
  // assertions below.
  EXPECT_THROW(t->GetPreviewString(), Exception);
  EXPECT_THROW(t->Assign(t.get()), EAssertionFailed);
  // AddNode makes a sibling, and the root has no parent whose list could hold one.
  EXPECT_THROW(t->AddNode(u"x"), EAssertionFailed);
  EXPECT_THROW(t->Delete(), EAssertionFailed);
  EXPECT_EQ(t->First().get() != nullptr, true);
}

// An extension answering one interface of its own.
struct IProbe : virtual IInterface {
  // An interface ID of its own, so that a tree without the extension cannot answer the query.
  static constexpr TGUID IID = TGUID::Parse("{1B0A3C2D-0000-4000-8000-000000000001}");
  virtual Integer Answer() = 0;
};
class TProbe : public TInterfacedObject, public virtual IProbe {
 public:
  // The number tells two otherwise equal probes apart, which makes the order of extensions
  // visible.
  explicit TProbe(Integer answer) : fAnswer(answer) {}
  ZT_INTERFACE_TABLE(TInterfacedObject, IProbe)
  Integer Answer() override { return fAnswer; }

 private:
  Integer fAnswer;
};

TEST(DataTree, ExtensionsAnswerQueriesOnEveryViewInTheirOrder) {
  IPtr<IZtDataTreeNode> t = ZtNewBinaryDataTree();
  IPtr<IProbe> first(NewObject<TProbe>(1));
  IPtr<IProbe> second(NewObject<TProbe>(2));
  IPtr<IZtDataTreeNode> child = t->AddChild(u"c");
  IPtr<IProbe> probe;
  // Before any extension is added the query must fail, or the later successes would prove nothing.
  EXPECT_FALSE(Supports<IProbe>(child.get(), probe));
  // The extension is added through the root's view but queried through the child's, so the list
  // has to belong to the tree and not to a single view.
  t->AddExtension(first.get());
  t->AddExtension(second.get());
  ASSERT_TRUE(Supports<IProbe>(child.get(), probe));
  // Both extensions could answer; the one added first wins.
  EXPECT_EQ(probe->Answer(), 1);
  t->RemoveExtension(first.get());
  ASSERT_TRUE(Supports<IProbe>(child.get(), probe));
  EXPECT_EQ(probe->Answer(), 2);
  IPtr<IZtBinaryDataTreeNode> binary;
  // An extension in the list does not hide the interfaces that the node answers itself.
  EXPECT_TRUE(Supports<IZtBinaryDataTreeNode>(child.get(), binary));
}

}  // namespace
