#include "base/lib/Core/uXMLTree.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "TestSupport.h"

namespace {

using namespace zt;

TBytes Utf16(std::u16string_view s, bool bigEndian, bool withMark) {
  TBytes out;
  auto put = [&](char16_t c) {
    out.push_back(Byte(bigEndian ? c >> 8 : c & 0xFF));
    out.push_back(Byte(bigEndian ? c & 0xFF : c >> 8));
  };
  if (withMark) put(0xFEFF);
  for (char16_t c : s) put(c);
  return out;
}

std::unique_ptr<TZtXMLTree> LoadBytes(const TBytes& bytes, StringView encoding = StringView(),
                                      Integer blockSize = 0) {
  auto tree = std::make_unique<TZtXMLTree>();
  if (blockSize > 0) tree->SetReadBufferSize(blockSize);
  TBytesStream stream(bytes);
  tree->LoadFromStream(&stream, encoding);
  return tree;
}

std::unique_ptr<TZtXMLTree> LoadTree(std::string_view xml) { return LoadBytes(Bytes(xml)); }

std::string Saved(TZtXMLTree& tree, StringView encoding = StringView()) {
  TBytesStream stream;
  tree.SaveToStream(&stream, encoding);
  return Text(stream.Bytes());
}

// The message of the EZtXMLTree a load raises ("" when none is raised).
String LoadError(std::string_view xml) {
  try {
    LoadTree(xml);
  } catch (const EZtXMLTree& e) {
    return e.Message();
  }
  return String();
}

bool StartsWith(StringView s, StringView prefix) { return s.substr(0, prefix.size()) == prefix; }

// The names of the current element's children, walked forward and then
// backward (the backward walk reversed), so a broken link shows as a
// difference between the two.
std::pair<String, String> ChildOrder(const TZtXMLTree& tree) {
  String forward, backward;
  for (auto* e = tree.CurrentElement()->FirstChild; e; e = e->NextSibling) forward += e->Name;
  for (auto* e = tree.CurrentElement()->LastChild; e; e = e->PrevSibling) backward.insert(0, e->Name);
  return {forward, backward};
}

// A root R with children A, B, C; the cursor on R.
std::unique_ptr<TZtXMLTree> Abc() {
  auto t = std::make_unique<TZtXMLTree>();
  t->NewRootElement(u"R");
  t->IncludeElement(u"A", u"");
  t->IncludeElement(u"B", u"");
  t->IncludeElement(u"C", u"");
  return t;
}

// Restores the library name setting after a test that changes it.
class XmlTreeLibrary : public ::testing::Test {
 protected:
  void TearDown() override {
    ZtSetExpatLibraryName(u"");
    unsetenv("PLAVEX_EXPAT_LIBRARY");
  }
};

// ---------------------------------------------------------------------------
// Model, cursor and editing

TEST(XmlTree, EmptyTreeHasNoCursorAndRefusesChildren) {
  TZtXMLTree t;
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_FALSE(t.IsRootElement());
  EXPECT_FALSE(t.HasChildren());
  EXPECT_EQ(t.ElementName(), u"");
  EXPECT_FALSE(t.GoToRootElement());
  EXPECT_FALSE(t.GoToElementPath(u"", u"/"));
  EXPECT_FALSE(t.GoToParentElement(0));
  EXPECT_EQ(t.ReadBufferSize(), 524288);
  EXPECT_EQ(t.DocumentEncoding(), u"UTF-16");
  EXPECT_FALSE(t.Indented());
  t.SetElementName(u"x");  // nothing without a current element
  EXPECT_EQ(t.ElementName(), u"");
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.NewChildElement(u"A"); }), u"No element exists (uXMLTree"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.SetAttributeValue(u"v"); }), u"Assertion failure"));
}

TEST(XmlTree, BrokenPreconditionsNameTheirCause) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.NewRootElement(u"S"); }), u"Root element exists"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.NewSiblingElement(u"S"); }),
                         u"Cannot create sibling for root element"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.GoToSiblingElement(u"R"); }), u"Assertion failure"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.SetAttributeName(u"n"); }), u"Assertion failure"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.PopBookmark(); }), u"Assertion failure"));
  EXPECT_TRUE(StartsWith(AssertionText([&] { t.SetBookmark({}); }), u"Assertion failure"));
  EXPECT_TRUE(t.IsRootElement());  // nothing above moved the cursor
}

TEST(XmlTree, MovingSiblingsKeepsBothLinkDirections) {
  auto t = Abc();
  ASSERT_TRUE(t->GoToChildElement(u"A"));
  EXPECT_TRUE(t->MoveElementBack());
  EXPECT_EQ(t->ElementName(), u"A");  // the cursor stays on the moved element
  t->GoToParentElement();
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"BAC"), String(u"BAC")));

  t->GoToChildElement(u"A");
  EXPECT_TRUE(t->MoveElementForth());
  t->GoToParentElement();
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"ABC"), String(u"ABC")));

  t->GoToChildElement(u"C");
  EXPECT_FALSE(t->MoveElementToEnd());
  EXPECT_FALSE(t->MoveElementBack());
  t->GoToSiblingElement(u"A");
  EXPECT_FALSE(t->MoveElementToBeginning());
  EXPECT_FALSE(t->MoveElementForth());
  EXPECT_TRUE(t->MoveElementToEnd());
  t->GoToParentElement();
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"BCA"), String(u"BCA")));

  // The same by name from the parent.
  EXPECT_TRUE(t->MoveChildElementToBeginning(u"a"));
  EXPECT_FALSE(t->MoveChildElementBack(u"c"));  // C is already the last
  EXPECT_TRUE(t->MoveChildElementForth(u"B"));
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"BAC"), String(u"BAC")));
  EXPECT_TRUE(t->MoveChildElementToEnd(u"b"));
  EXPECT_FALSE(t->MoveChildElementToEnd(u"missing"));
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"ACB"), String(u"ACB")));
  EXPECT_TRUE(t->IsRootElement());

  // The root has no siblings to change places with.
  EXPECT_FALSE(t->MoveElementBack());
  EXPECT_FALSE(t->MoveElementForth());
  EXPECT_FALSE(t->MoveElementToBeginning());
  EXPECT_FALSE(t->MoveElementToEnd());
}

TEST(XmlTree, CursorMovesReportMissingTargetsAndStay) {
  auto t = Abc();
  t->GoToChildElement(u"B");
  EXPECT_TRUE(t->HasNextSiblingElement());
  EXPECT_TRUE(t->HasPreviousSiblingElement());
  EXPECT_FALSE(t->GoToFirstChildElement());
  EXPECT_FALSE(t->GoToChildElement(u"A"));
  EXPECT_EQ(t->ElementName(), u"B");
  EXPECT_TRUE(t->GoToNextSiblingElement());
  EXPECT_FALSE(t->GoToNextSiblingElement());
  EXPECT_EQ(t->ElementName(), u"C");
  EXPECT_FALSE(t->GoToParentElement(2));  // past the root
  EXPECT_EQ(t->ElementName(), u"C");
  EXPECT_TRUE(t->GoToParentElement(0));
  EXPECT_TRUE(t->GoToSiblingElement(u"C"));  // the current element itself
  EXPECT_TRUE(t->GoToParentElement(1));
  EXPECT_TRUE(t->GoToLastChildElement());
  EXPECT_EQ(t->ElementName(), u"C");
  EXPECT_TRUE(t->GoToPreviousSiblingElement());
  EXPECT_EQ(t->ElementName(), u"B");
}

TEST(XmlTree, NamesIgnoreCaseAndTheFirstMatchWins) {
  auto t = LoadTree("<r><Item n='1'>one</Item><ITEM n='2'>two</ITEM><item>three</item></r>");
  EXPECT_EQ(t->GetChildElementText(u"iTeM"), u"one");
  EXPECT_TRUE(t->GoToChildElement(u"item"));
  EXPECT_EQ(t->GetAttribute(u"N"), u"1");
  EXPECT_TRUE(t->GoToNextSiblingElement());
  EXPECT_TRUE(t->GoToSiblingElement(u"ITEM"));
  EXPECT_EQ(t->ElementText(), u"one");
  t->GoToParentElement();
  EXPECT_TRUE(t->DeleteChildElement(u"item"));
  EXPECT_EQ(t->GetChildElementText(u"Item"), u"two");
  // Only A-Z fold: other letters must match exactly.
  t->IncludeElement(u"Žena", u"x");
  EXPECT_EQ(t->GetChildElementTextDef(u"žena", u"none"), u"none");
  EXPECT_EQ(t->GetChildElementTextDef(u"ŽENA", u"none"), u"x");
}

TEST(XmlTree, AttributesKeepOrderAndCursor) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  t.AddAttribute(u"x", u"1");
  t.AddAttribute(u"y", u"2");
  t.AddAttribute(u"z", u"3");
  EXPECT_EQ(t.AttributeName(), u"z");
  EXPECT_TRUE(t.DeleteAttribute());  // z current: y becomes current
  EXPECT_EQ(t.AttributeName(), u"y");
  EXPECT_TRUE(t.GoToFirstAttribute());
  EXPECT_TRUE(t.DeleteAttribute());  // x current: no current attribute left
  EXPECT_EQ(t.AttributeName(), u"");
  EXPECT_FALSE(t.DeleteAttribute());
  EXPECT_FALSE(t.GoToNextAttribute());

  t.AddAttribute(u"Y", u"again");  // a second attribute of the same name
  t.SetAttribute(u"w", u"4");      // appended, the current attribute stays
  EXPECT_EQ(t.AttributeName(), u"Y");
  t.SetAttribute(u"y", u"20");  // the first match
  EXPECT_EQ(t.GetAttribute(u"Y"), u"20");
  EXPECT_TRUE(t.GoToLastAttribute());
  EXPECT_EQ(t.AttributeName(), u"w");
  EXPECT_TRUE(t.GoToPreviousAttribute());
  EXPECT_EQ(t.AttributeValue(), u"again");
  t.SetAttributeValue(u"A");
  t.SetAttributeName(u"v");
  EXPECT_TRUE(t.HasAttribute(u"V"));
  // Deleting the current attribute by name moves the cursor to its previous one.
  EXPECT_TRUE(t.DeleteAttribute(u"v"));
  EXPECT_EQ(t.AttributeName(), u"y");
  EXPECT_FALSE(t.DeleteAttribute(u"v"));
  EXPECT_TRUE(t.GoToAttribute(u"W"));
  EXPECT_EQ(t.AttributeValue(), u"4");
  EXPECT_FALSE(t.GoToAttribute(u"nope"));
  EXPECT_EQ(t.AttributeName(), u"w");
}

TEST(XmlTree, ChildTextsAndTheirCursor) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  t.AddAttribute(u"a", u"1");
  t.AddAttribute(u"b", u"2");
  t.IncludeElement(u"Name", u"Jano");
  EXPECT_EQ(t.AttributeName(), u"a");  // IncludeElement goes back to R
  t.GoToLastAttribute();
  EXPECT_EQ(t.GetChildElementTextDef(u"Missing", u"def"), u"def");
  EXPECT_EQ(t.AttributeName(), u"b");  // the Def form keeps the whole cursor
  try {
    t.GetChildElementText(u"Missing");
    FAIL() << "no error";
  } catch (const EZtXMLTree& e) {
    EXPECT_EQ(e.Message(), u"Vnorený element \"Missing\" nebol nájdený");
  }
  EXPECT_TRUE(t.IsRootElement());
  EXPECT_EQ(t.AttributeName(), u"a");  // the first attribute again
  EXPECT_THROW(t.SetChildElementText(u"Missing", u"x"), EZtXMLTree);
  t.SetChildElementText(u"name", u"Fero");
  EXPECT_EQ(t.GetChildElementText(u"NAME"), u"Fero");

  t.EnsureChildElementExists(u"name", u"ignored");
  t.EnsureChildElementExists(u"Other", u"new");
  EXPECT_EQ(t.GetChildElementText(u"name"), u"Fero");
  EXPECT_EQ(t.GetChildElementText(u"other"), u"new");
  EXPECT_TRUE(t.IsRootElement());
}

TEST(XmlTree, NewElementsGoWhereAsked) {
  auto t = Abc();
  t->NewChildElementBefore(u"b", u"X");
  EXPECT_EQ(t->ElementName(), u"X");
  t->NewSiblingElement(u"Y");
  t->GoToParentElement();
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"AXYBC"), String(u"AXYBC")));
  t->NewChildElementBefore(u"missing", u"Z");  // appended
  t->NewChildElement(u"");                     // no name given: none set
  EXPECT_EQ(t->ElementName(), u"");
  t->GoToParentElement(2);
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"AXYBCZ"), String(u"AXYBCZ")));
}

TEST(XmlTree, DeletingElements) {
  auto t = Abc();
  EXPECT_TRUE(t->DeleteFirstChild());
  EXPECT_TRUE(t->DeleteLastChild());
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"B"), String(u"B")));
  t->GoToChildElement(u"B");
  EXPECT_FALSE(t->DeleteNextSibling());
  EXPECT_FALSE(t->DeletePreviousSibling());
  t->NewChildElement(u"Deep");
  t->IncludeElement(u"Deeper", u"x");
  t->GoToParentElement();
  t->DeleteElement();  // B with its sub-tree; the cursor goes to R
  EXPECT_TRUE(t->IsRootElement());
  EXPECT_FALSE(t->HasChildren());
  EXPECT_FALSE(t->DeleteFirstChild());
  EXPECT_FALSE(t->DeleteChildElement(u"B"));
  t->DeleteElement();  // the root
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(t->CurrentElement(), nullptr);
  EXPECT_TRUE(StartsWith(AssertionText([&] { t->DeleteElement(); }), u"Assertion failure"));
  t->NewRootElement(u"Again");
  EXPECT_TRUE(t->IsRootElement());
}

TEST(XmlTree, PathsFromTheRoot) {
  TZtXMLTree t;
  EXPECT_EQ(t.GetElementPath(u"/"), u"");
  t.GoToElementPathEnsureExists(u"A/B", u"/");  // nothing on an empty tree
  EXPECT_TRUE(t.IsEmpty());

  t.NewRootElement(u"R");
  t.GoToElementPathEnsureExists(u"A/B", u"/");
  EXPECT_EQ(t.ElementName(), u"B");
  EXPECT_EQ(t.GetElementPath(u"/"), u"/R/A/B");
  EXPECT_EQ(t.ElementName(), u"B");

  struct Case {
    const char16_t* path;
    const char16_t* separators;
    bool found;
    const char16_t* at;  // where the cursor stands afterwards
  };
  const Case cases[] = {
      {u"A/B", u"/", true, u"B"},
      {u"//a///b/", u"/", true, u"B"},     // runs and ends of separators skipped
      {u"A\\B", u"/\\", true, u"B"},        // any separator of the set
      {u"", u"/", true, u"R"},              // an empty path is the root
      {u"A/  /B", u"/", true, u"A"},        // a blank name ends the path
      {u"A/X", u"/", false, u"start"},      // missing: the cursor stays
      {u"R/A", u"/", false, u"start"},      // the root is not named in the path
  };
  for (const Case& c : cases) {
    t.GoToRootElement();
    t.NewChildElement(u"start");
    EXPECT_EQ(t.GoToElementPath(c.path, c.separators), c.found) << StringToUtf8(c.path);
    EXPECT_EQ(t.ElementName(), c.at) << StringToUtf8(c.path);
    t.GoToRootElement();
    t.DeleteChildElement(u"start");
  }
  t.GoToElementPathEnsureExists(u"A/C", u"/");
  t.GoToParentElement();
  EXPECT_EQ(ChildOrder(t), std::make_pair(String(u"BC"), String(u"BC")));
}

TEST(XmlTree, BookmarksRestoreElementAndAttribute) {
  auto t = LoadTree("<r><a x='1' y='2'/><b/></r>");
  t->GoToChildElement(u"a");
  t->GoToLastAttribute();
  t->PushBookmark();
  t->GoToRootElement();
  t->PushBookmark();
  t->GoToChildElement(u"b");
  t->PopBookmark();
  EXPECT_TRUE(t->IsRootElement());
  t->PopBookmark();
  EXPECT_EQ(t->ElementName(), u"a");
  EXPECT_EQ(t->AttributeName(), u"y");
  const TZtXMLTreeBookmark saved = t->Bookmark();
  t->GoToRootElement();
  t->SetBookmark(saved);
  EXPECT_EQ(t->Bookmark(), saved);
}

TEST(XmlTree, ClonesShareElements) {
  auto t = std::make_unique<TZtXMLTree>();
  t->NewRootElement(u"R");
  t->SetIndented(true);
  t->SetReadBufferSize(100);
  t->SetDocumentEncoding(u"windows-1250");
  t->PushBookmark();
  auto clone = t->Clone();
  EXPECT_TRUE(clone->IsRootElement());
  EXPECT_TRUE(clone->Indented());
  EXPECT_EQ(clone->ReadBufferSize(), 100);
  EXPECT_EQ(clone->DocumentEncoding(), u"windows-1250");
  EXPECT_TRUE(StartsWith(AssertionText([&] { clone->PopBookmark(); }), u"Assertion failure"));

  t->IncludeElement(u"Added", u"by the original");
  t.reset();  // the clone still counts the shared root
  EXPECT_EQ(clone->GetChildElementText(u"added"), u"by the original");
  clone->SetChildElementText(u"added", u"changed");
  EXPECT_EQ(clone->GetChildElementText(u"added"), u"changed");
}

TEST(XmlTree, ReadBufferSizeIgnoresNonPositiveValues) {
  TZtXMLTree t;
  t.SetReadBufferSize(0);
  t.SetReadBufferSize(-5);
  EXPECT_EQ(t.ReadBufferSize(), 524288);
  t.SetReadBufferSize(1);
  EXPECT_EQ(t.ReadBufferSize(), 1);
}

// ---------------------------------------------------------------------------
// Loading

TEST(XmlTreeLoad, TextIsTakenUpToTheFirstChild) {
  auto t = LoadTree("<a>hello<b>x</b>world</a>");
  EXPECT_EQ(t->ElementName(), u"a");
  EXPECT_EQ(t->ElementText(), u"hello");
  EXPECT_EQ(t->GetChildElementText(u"b"), u"x");

  t = LoadTree("<a>\n  <b/>\n</a>");
  EXPECT_EQ(t->ElementText(), u"");
  EXPECT_EQ(ChildOrder(*t), std::make_pair(String(u"b"), String(u"b")));

  t = LoadTree("<a>line1\nline2\r\nline3</a>");
  EXPECT_EQ(t->ElementText(), u"line1\r\nline2\r\nline3");
  EXPECT_EQ(Saved(*t, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>line1\nline2\nline3</a>");

  t = LoadTree("<a>x &amp; y &lt;z&gt; &#x17D;<![CDATA[<raw>]]></a>");
  EXPECT_EQ(t->ElementText(), u"x & y <z> Ž<raw>");
}

TEST(XmlTreeLoad, TheSameDocumentInEveryByteForm) {
  const std::u16string_view doc = u"<?xml version=\"1.0\"?><r a=\"Ďaľší\"><t>Žltý kôň — €</t></r>";
  const std::string utf8 = StringToUtf8(doc);
  struct Case {
    const char* what;
    TBytes bytes;
  };
  const Case cases[] = {
      {"UTF-8", Bytes(utf8)},
      {"UTF-8 with mark", Bytes("\xEF\xBB\xBF" + utf8)},
      {"UTF-16LE with mark", Utf16(doc, false, true)},
      {"UTF-16BE with mark", Utf16(doc, true, true)},
      {"UTF-16LE without mark", Utf16(doc, false, false)},
  };
  for (const Case& c : cases) {
    for (Integer block : {0, 1, 3}) {  // the whole, and pieces that split characters
      auto t = LoadBytes(c.bytes, u"", block);
      EXPECT_EQ(t->GetAttribute(u"a"), u"Ďaľší") << c.what << " " << block;
      EXPECT_EQ(t->GetChildElementText(u"t"), u"Žltý kôň — €") << c.what << " " << block;
    }
  }
}

TEST(XmlTreeLoad, DeclaredEightBitEncodingIsKeptForSaving) {
  // "Ťava Ľudo" in windows-1250 and in IBM 852, which the parser does not
  // know itself.
  auto t = LoadBytes(Bytes("<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>\x8D\x61va \xBC\x75\x64o</r>"));
  EXPECT_EQ(t->DocumentEncoding(), u"windows-1250");
  EXPECT_EQ(t->ElementText(), u"Ťava Ľudo");
  EXPECT_EQ(Saved(*t), "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<r>\x8D\x61va \xBC\x75\x64o</r>");

  t = LoadBytes(Bytes("<?xml version=\"1.0\" encoding=\"ibm852\"?><r>\x9B\x61va</r>"));
  EXPECT_EQ(t->ElementText(), u"Ťava");

  // An encoding given to the load overrides the document's declaration.
  t = LoadBytes(Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\x8D\x61va</r>"), u"windows-1250");
  EXPECT_EQ(t->ElementText(), u"Ťava");
  EXPECT_EQ(t->DocumentEncoding(), u"UTF-8");  // the declaration still names it

  t = LoadTree("<r/>");  // no declaration: the tree's default stays
  EXPECT_EQ(t->DocumentEncoding(), u"UTF-16");
}

TEST(XmlTreeLoad, BadDocumentsRaiseTheParsersText) {
  struct Case {
    const char* xml;
    const char16_t* message;
  };
  const Case cases[] = {
      {"<a><b></a>", u"Chyba XML parsera: mismatched tag (riadok 1)"},
      {"", u"Chyba XML parsera: no element found (riadok 1)"},
      {"<a>", u"Chyba XML parsera: no element found (riadok 1)"},
      {"<a/><b/>", u"Chyba XML parsera: junk after document element (riadok 1)"},
      {"<a>&nope;</a>", u"Chyba XML parsera: undefined entity (riadok 1)"},
      {"<a b='1' b='2'/>", u"Chyba XML parsera: duplicate attribute (riadok 1)"},
      {"<?xml version=\"1.0\" encoding=\"x-no-such\"?><a/>", u"Chyba XML parsera: unknown encoding (riadok 1)"},
      {"<a>\x01</a>", u"Chyba XML parsera: not well-formed (invalid token) (riadok 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(c.xml), c.message) << c.xml;
}

// Each document is read the same under every spelling of its encoding's
// name the reader takes: the same tree, or the same refusal naming the
// line. Bytes that are not valid in the declared encoding are refused.
TEST(XmlTreeLoad, EverySpellingOfAnEncodingReadsAlike) {
  struct Family {
    std::vector<const char*> spellings;
    std::string body;  // in the family's bytes
  };
  const std::string slovakEmoji = StringToUtf8(u"Žltý kôň 😀");
  const Family families[] = {
      {{"UTF-8", "utf-8", "UTF8", "utf8"}, "<r a=\"x\">" + slovakEmoji + "</r>"},
      {{"UTF-8", "utf-8", "UTF8", "utf8"}, "<r b=\"x\">\n<c>xxt\xFF\xFF</c></r>"},           // no UTF-8
      {{"UTF-8", "utf-8", "UTF8", "utf8"}, "<r>\n\xED\xA0\x80</r>"},                         // a surrogate
      {{"ISO-8859-1", "iso-8859-1", "latin1", "LATIN1"}, "<r>\xBF\xE9\xFF</r>"},
      {{"US-ASCII", "us-ascii", "ascii", "ASCII"}, "<r>plain</r>"},
      {{"US-ASCII", "us-ascii", "ascii", "ASCII"}, "<r>\n\xE9</r>"},                          // no ASCII
  };
  for (const Family& f : families) {
    String expected;  // the first spelling's element text, or its refusal
    for (const char* spelling : f.spellings) {
      const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + spelling + "\"?>\n" + f.body;
      String got;
      for (Integer block : {0, 1, 7}) {
        String outcome;
        try {
          auto t = LoadBytes(Bytes(doc), u"", block);
          EXPECT_EQ(t->DocumentEncoding(), Utf8ToString(spelling));  // kept as the document spells it
          outcome = t->ElementText();
        } catch (const EZtXMLTree& e) {
          outcome = e.Message();
        }
        if (block == 0) got = outcome;
        EXPECT_EQ(outcome, got) << spelling << " in blocks of " << block;
      }
      if (spelling == f.spellings.front()) expected = got;
      EXPECT_EQ(got, expected) << spelling << ": " << f.body;
    }
  }
  EXPECT_EQ(LoadError("<?xml version=\"1.0\" encoding=\"utf8\"?>\n<r>\n\xFF</r>"),
            u"Chyba XML parsera: not well-formed (invalid token) (riadok 3)");
  // UTF-16 under the framework's other names for it.
  const std::u16string_view doc16 = u"<?xml version=\"1.0\" encoding=\"unicode\"?><r>Žltý 😀</r>";
  EXPECT_EQ(LoadBytes(Utf16(doc16, false, true))->ElementText(), u"Žltý 😀");
  EXPECT_EQ(LoadBytes(Utf16(doc16, false, false), u"", 3)->DocumentEncoding(), u"unicode");
  EXPECT_THROW(LoadBytes(Utf16(doc16, true, true)), EZtXMLTree);  // big-endian bytes declared little-endian
  // An encoding named by the caller, in another spelling, reads as the same.
  EXPECT_EQ(LoadBytes(Bytes("<r>" + slovakEmoji + "</r>"), u"utf8")->ElementText(), u"Žltý kôň 😀");
}

// A byte a single-byte page leaves undefined is refused; the page's other
// bytes read as its characters.
TEST(XmlTreeLoad, BytesAPageLacksAreRefused) {
  EXPECT_EQ(LoadError("<?xml version=\"1.0\" encoding=\"cp1250\"?><r>\x8D\x61va</r>"), u"");
  EXPECT_EQ(LoadError("<?xml version=\"1.0\" encoding=\"ascii\"?>\n<r>\x8D</r>"),
            u"Chyba XML parsera: not well-formed (invalid token) (riadok 2)");
}

// A document found by fuzzing: declared "UTF8" with bytes that are no
// UTF-8, it was read so that saving and reading it again gave another
// tree. Refused now, as under the name "UTF-8".
TEST(XmlTreeLoad, InvalidBytesUnderAnotherSpellingAreRefused) {
  const std::string doc = std::string("<?xml version=\"0.0\" encoding=\"UTF8\"?>\n<r b=\"x\"><c>xxt") +
                          "\xFF\xFF" + "</c></r>";
  EXPECT_EQ(LoadError(doc), u"Chyba XML parsera: not well-formed (invalid token) (riadok 2)");
}

TEST(XmlTreeLoad, AFailedLoadKeepsWhatWasBuilt) {
  auto t = std::make_unique<TZtXMLTree>();
  t->SetReadBufferSize(8);
  TBytesStream stream(Bytes("<a><b>kept</b><c>oops</d></a>"));
  EXPECT_THROW(t->LoadFromStream(&stream), EZtXMLTree);
  EXPECT_TRUE(t->IsRootElement());
  EXPECT_EQ(t->GetChildElementText(u"b"), u"kept");
  // The next load starts from nothing.
  TBytesStream good(Bytes("<z/>"));
  t->LoadFromStream(&good);
  EXPECT_EQ(t->ElementName(), u"z");
  EXPECT_FALSE(t->HasChildren());
}

TEST(XmlTreeLoad, ExternalEntitiesAreNeverRead) {
  // A general entity naming a file: refused, whatever the file holds.
  EXPECT_EQ(LoadError("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>"),
            u"Chyba XML parsera: error in processing external entity reference (riadok 1)");
  EXPECT_EQ(LoadError("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a b='&e;'/>"),
            u"Chyba XML parsera: reference to external entity in attribute (riadok 1)");
  // An external DTD and an external parameter entity are not fetched; the
  // document itself loads.
  auto t = LoadTree("<!DOCTYPE a SYSTEM \"/no/such/file.dtd\"><a>x</a>");
  EXPECT_EQ(t->ElementText(), u"x");
  t = LoadTree("<!DOCTYPE a [<!ENTITY % p SYSTEM \"/no/such/file.ent\"> %p;]><a>y</a>");
  EXPECT_EQ(t->ElementText(), u"y");
  // Internal entities still expand.
  t = LoadTree("<!DOCTYPE a [<!ENTITY e \"inner\">]><a>&e;</a>");
  EXPECT_EQ(t->ElementText(), u"inner");
}

TEST(XmlTreeLoad, EntityExpansionIsBounded) {
  std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    doc += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) doc += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
    doc += "\">";
  }
  doc += "]><lolz>&lol9;</lolz>";
  // Processor time, which a busy machine does not stretch as it does the
  // clock on the wall.
  const std::clock_t started = std::clock();
  const String message = LoadError(doc);
  EXPECT_TRUE(StartsWith(message, u"Chyba XML parsera: limit on input amplification factor")) << StringToUtf8(message);
  EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 5.0);
}

// A document nests elements at most MaxDepth levels deep, as the document
// facade reads them; a deeper one is refused with its line, whatever its
// depth, before it costs memory by the level.
TEST(XmlTreeLoad, NestingDeeperThanTheLimitIsRefused) {
  ASSERT_EQ(TZtXMLTree::MaxDepth, 256);
  struct Row {
    int Depth;
    bool Loads;
  };
  for (const Row row : {Row{1, true}, Row{256, true}, Row{257, false}, Row{7000000, false}}) {
    SCOPED_TRACE(row.Depth);
    std::string doc;
    doc.reserve(size_t(row.Depth) * 7);
    for (int i = 0; i < row.Depth; ++i) doc += i == 0 ? "<e>" : "\n<e>";
    for (int i = 0; i < row.Depth; ++i) doc += "</e>";
    if (!row.Loads) {
      EXPECT_EQ(LoadError(doc), u"Chyba XML parsera: elementy sú vnorené hlbšie ako 256 úrovní (riadok 257)");
      continue;
    }
    auto t = LoadTree(doc);
    int depth = 1;
    while (t->GoToFirstChildElement()) ++depth;
    EXPECT_EQ(depth, row.Depth);
  }
}

// A tree built deeper than any load goes saves and frees without running
// out of stack.
TEST(XmlTreeSave, DeepNestingSavesAndFrees) {
  constexpr int kDepth = 100000;
  auto t = std::make_unique<TZtXMLTree>();
  t->NewRootElement(u"e");
  for (int i = 1; i < kDepth; ++i) t->NewChildElement(u"e");
  t->GoToRootElement();
  const std::string saved = Saved(*t, u"UTF-8");
  EXPECT_EQ(saved.size(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n").size() +
                              (kDepth - 1) * 7 + 4);
  t.reset();
}

// Names, values and texts of every length the records keep in their own
// word (up to three units) or in a block, read in pieces of every size the
// parser may hand over (one byte, seven, the default), come back whole: a
// text's line ends as CR LF, characters beyond the BMP as their pairs.
TEST(XmlTreeLoad, NamesAndTextsOfEveryLengthComeBackWhole) {
  const auto repeat = [](const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  struct Case {
    const char* What;
    std::string Name;
    std::string Text;      // as written in the document (UTF-8)
    std::u16string Read;   // the element's text as read
  };
  const Case cases[] = {
      {"no text", "a", "", u""},
      {"one unit", "ab", "x", u"x"},
      {"three units", "abc", "\xC4\x8C" "ab", u"\u010Cab"},
      {"four units", "abcd", "abcd", u"abcd"},
      {"a pair and a line end", "n12345678", "\xF0\x9F\x98\x80\n", u"\U0001F600\r\n"},
      {"a long text", repeat("N", 300), repeat("line\n", 20000), Utf8ToString(repeat("line\r\n", 20000))},
  };
  for (const Case& c : cases) {
    for (const Integer block : {Integer(1), Integer(7), Integer(0)}) {
      SCOPED_TRACE(std::string(c.What) + ", pieces of " + std::to_string(block));
      if (block == 1 && c.Text.size() > 1000) continue;
      const std::string xml =
          "<" + c.Name + " " + c.Name + "=\"" + c.Name + "v\">" + c.Text + "<k>" + c.Text + "</k></" + c.Name + ">";
      auto t = LoadBytes(TBytes(xml.begin(), xml.end()), StringView(), block);
      EXPECT_EQ(U8(t->ElementName()), c.Name);
      EXPECT_EQ(t->ElementText(), c.Read);
      EXPECT_EQ(U8(t->GetAttribute(Utf8ToString(c.Name))), c.Name + "v");
      EXPECT_EQ(t->GetChildElementText(u"k"), c.Read);
      // Renamed and retexted through the cursor, the record keeps the new ones.
      t->SetElementName(u"z");
      t->SetElementText(t->ElementText() + u"+");
      EXPECT_EQ(t->ElementName(), u"z");
      EXPECT_EQ(t->ElementText(), c.Read + u"+");
    }
  }
}

// The bytes the heap holds, or 0 where a sanitizer's own allocator keeps
// them.
size_t HeapInUse() {
  if (kSanitized) return 0;
  const struct mallinfo2 heap = ::mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

// A read tree holds at most 20 times the bytes of its document, on the
// shapes that give the most records a byte: empty siblings (<a/>, four
// bytes an element), siblings with an attribute and a text, and elements
// nested as deep as the tree reads. Reading it again in the same tree
// takes no more.
TEST(XmlTreeLoad, AReadTreeHoldsAtMostTwentyTimesItsDocument) {
  if (HeapInUse() == 0) GTEST_SKIP() << "the heap is not measured under a sanitizer";
  constexpr size_t kSize = 2 << 20;
  struct Shape {
    const char* Name;
    std::function<std::string()> Make;
  };
  const Shape shapes[] = {
      {"empty siblings",
       [] {
         std::string s = "<R>";
         while (s.size() < kSize) s += "<a/>";
         return s + "</R>";
       }},
      {"siblings with an attribute and a text",
       [] {
         std::string s = "<R>";
         for (unsigned i = 0; s.size() < kSize; ++i)
           s += "<E a=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</E>";
         return s + "</R>";
       }},
      {"nested as deep as the tree reads",
       [] {
         std::string s = "<R>";
         while (s.size() < kSize) {
           for (int d = 1; d < TZtXMLTree::MaxDepth; ++d) s += "<D>t";
           for (int d = 1; d < TZtXMLTree::MaxDepth; ++d) s += "</D>";
         }
         return s + "</R>";
       }},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    const std::string xml = shape.Make();
    const TBytes bytes(xml.begin(), xml.end());
    TZtXMLTree tree;
    const size_t before = HeapInUse();
    for (int round = 0; round < 2; ++round) {
      TBytesStream stream(bytes);
      tree.LoadFromStream(&stream);
      const size_t held = HeapInUse() - before;
      EXPECT_LE(double(held) / double(bytes.size()), 20.0) << held << " bytes for " << bytes.size();
    }
    tree.Clear();
    const size_t after = HeapInUse();
    EXPECT_LT(after > before ? after - before : 0, bytes.size()) << "a cleared tree gives its records back";
  }
}

TEST(XmlTreeLoad, FilesRoundTrip) {
  const auto dir = std::filesystem::temp_directory_path() / ("xmltree-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const String file = Utf8ToString((dir / "doc.xml").string());
  {
    std::ofstream(dir / "doc.xml") << std::string(1000, 'x');  // longer than what follows
  }
  auto t = LoadTree("<r a='1'><c>text</c></r>");
  t->SaveToFile(file, u"UTF-8");
  EXPECT_EQ(std::filesystem::file_size(dir / "doc.xml"),
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\"><c>text</c></r>").size());
  TZtXMLTree again;
  again.LoadFromFile(file);
  EXPECT_EQ(again.GetAttribute(u"A"), u"1");
  EXPECT_EQ(again.GetChildElementText(u"c"), u"text");
  EXPECT_THROW(again.LoadFromFile(Utf8ToString((dir / "missing.xml").string())), EFOpenError);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Saving

TEST(XmlTreeSave, EmptyTreeWritesTheDeclarationOnly) {
  TZtXMLTree t;
  EXPECT_EQ(Saved(t, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  const std::string utf16 = Saved(t);  // the default document encoding, UTF-16
  EXPECT_EQ(TBytes(utf16.begin(), utf16.end()), Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n", false, false));
  EXPECT_EQ(t.GetPreviewString(), u"");
}

TEST(XmlTreeSave, IndentedLayout) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  t.IncludeElement(u"A", u"1");
  t.IncludeElement(u"B", u"");
  t.SetIndented(true);
  EXPECT_EQ(Saved(t, u"UTF-8"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R>\n\t<A>1</A>\n\t<B/>\n</R>\n");
  t.SetIndented(false);
  EXPECT_EQ(Saved(t, u"UTF-8"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R><A>1</A><B/></R>");
}

TEST(XmlTreeSave, EscapedValuesReadBackUnchanged) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  t.AddAttribute(u"v", u"say \"a & b\" <it's>");
  t.SetElementText(u"1 < 2 & 'x' > \"y\"");
  const std::string saved = Saved(t, u"UTF-8");
  EXPECT_EQ(saved,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<R v=\"say &quot;a &amp; b&quot; &lt;it&apos;s&gt;\">1 &lt; 2 &amp; &apos;x&apos; &gt; &quot;y&quot;</R>");
  auto back = LoadBytes(Bytes(saved));
  EXPECT_EQ(back->GetAttribute(u"v"), u"say \"a & b\" <it's>");
  EXPECT_EQ(back->ElementText(), u"1 < 2 & 'x' > \"y\"");
}

// Saving loses nothing: a character the encoding lacks is a reference
// (never "?" or a best fit), TAB, LF and CR keep their place in attribute
// values and a lone CR in text, and the tree reads back the same.
TEST(XmlTreeSave, NothingIsLostInAnyEncoding) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  t.AddAttribute(u"a", S("tab\there\nnew\rline Ж„č"));
  t.SetElementText(S("Ж 😀 „č“ cr\ronly crlf\r\nend"));
  for (const char16_t* encoding : {u"windows-1250", u"UTF-8", u"ISO-8859-2", u"utf-16"}) {
    SCOPED_TRACE(StringToUtf8(encoding));
    const std::string saved = Saved(t, encoding);
    auto back = LoadBytes(Bytes(saved));
    EXPECT_EQ(back->GetAttribute(u"a"), t.GetAttribute(u"a"));
    EXPECT_EQ(back->ElementText(), t.ElementText());
  }
  const std::string cp1250 = Saved(t, u"windows-1250");
  EXPECT_EQ(cp1250.substr(cp1250.find('\n') + 1),
            "<R a=\"tab&#9;here&#10;new&#13;line &#1046;\x84\xE8\">"
            "&#1046; &#128512; \x84\xE8\x93 cr&#13;only crlf\nend</R>");
}

// What XML cannot carry is refused, not written.
TEST(XmlTreeSave, WhatXmlCannotCarryIsRefused) {
  const struct {
    const char* What;
    const char16_t* Name;
    const char16_t* Attribute;
    String Text;
    const char16_t* Encoding;
    String Message;
  } rows[] = {
      {"a control character", u"R", u"a", String(u"x\x01y"), u"UTF-8",
       u"The character U+0001 cannot be written in XML"},
      {"U+FFFE", u"R", u"a", String(u"\uFFFE"), u"UTF-8", u"The character U+FFFE cannot be written in XML"},
      {"a lone surrogate", u"R", u"a", String(1, Char(0xD800)), u"UTF-8",
       u"The character U+D800 cannot be written in XML"},
      {"markup in an element name", u"R><x", u"a", String(), u"UTF-8", u"\"R><x\" is not a valid XML name"},
      {"a blank in an attribute name", u"R", u"a b", String(), u"UTF-8", u"\"a b\" is not a valid XML name"},
      {"a name starting with a digit", u"1R", u"a", String(), u"UTF-8", u"\"1R\" is not a valid XML name"},
      {"a name the encoding lacks", u"\u0416", u"a", String(), u"ISO-8859-2",
       u"The name \"\u0416\" cannot be written in the encoding \"ISO-8859-2\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    TZtXMLTree t;
    t.NewRootElement(row.Name);
    t.AddAttribute(row.Attribute, u"v");
    t.SetElementText(row.Text);
    TBytesStream stream;
    try {
      t.SaveToStream(&stream, row.Encoding);
      ADD_FAILURE() << "written";
    } catch (const EZtXMLTree& e) {
      EXPECT_EQ(e.Message(), row.Message);
    }
  }
}

TEST(XmlTreeSave, Utf16IsLittleEndianWithoutMark) {
  TZtXMLTree t;
  t.NewRootElement(u"Ž");
  const std::string saved = Saved(t, u"utf-16");
  EXPECT_EQ(TBytes(saved.begin(), saved.end()),
            Utf16(u"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<Ž/>", false, false));
  auto back = LoadBytes(TBytes(saved.begin(), saved.end()));
  EXPECT_EQ(back->ElementName(), u"Ž");
}

TEST(XmlTreeSave, AnUnknownEncodingWritesNothing) {
  TZtXMLTree t;
  t.NewRootElement(u"R");
  TBytesStream stream;
  EXPECT_THROW(t.SaveToStream(&stream, u"x-no-such"), EZRLEncoding);
  EXPECT_EQ(stream.Size(), 0);
  t.SetDocumentEncoding(u"x-no-such");
  EXPECT_THROW(t.GetPreviewString(), EZRLEncoding);
}

// A save the tree refuses (an encoding it does not know, one a declaration
// cannot name, a document read in one) leaves the file it would replace.
TEST(XmlTreeSave, ARefusedSaveLeavesTheFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("xmltree-kept-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "doc.xml").string();
  const String file = Utf8ToString(path);
  auto read895 = LoadBytes(Bytes("<R a=\"\x9F\">\xA7</R>"), u"895   (Kamenicky)");
  TZtXMLTree plain;
  plain.NewRootElement(u"R");
  struct Row {
    const char* Note;
    TZtXMLTree* Tree;
    StringView Encoding;
  };
  const Row rows[] = {
      {"a typo in the encoding", &plain, u"utf-88"},
      {"a name no declaration holds", &plain, u"895   (Kamenicky)"},
      {"a document read in code page 895", read895.get(), u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Note);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "<kept/>";
    EXPECT_ANY_THROW(row.Tree->SaveToFile(file, row.Encoding));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "<kept/>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  }
  std::filesystem::remove_all(dir);
}

// Code page 895 is known to the framework only as "895   (Kamenicky)",
// which an encoding declaration cannot hold: a document saved under it
// would be read by no one, the tree itself included. A tree read in that
// page (a document without a declaration) is refused when it is saved as
// it was read, and so is the name given to the save.
TEST(XmlTreeSave, AnEncodingADeclarationCannotNameWritesNothing) {
  auto tree = LoadBytes(Bytes("<R a=\"\x9F\">\xA7</R>"), u"895   (Kamenicky)");
  ASSERT_EQ(tree->DocumentEncoding(), u"895   (Kamenicky)");
  TBytesStream stream;
  try {
    tree->SaveToStream(&stream);
    ADD_FAILURE() << "saved: " << Text(TBytes(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size()));
  } catch (const EZtXMLTree& e) {
    EXPECT_EQ(e.Message(), u"The encoding \"895   (Kamenicky)\" cannot be named in an XML declaration");
  }
  EXPECT_EQ(stream.Size(), 0);
  TZtXMLTree t;
  t.NewRootElement(u"R");
  TBytesStream out;
  EXPECT_THROW(t.SaveToStream(&out, u"895   (Kamenicky)"), EZtXMLTree);
  EXPECT_EQ(out.Size(), 0);
  // Every other name the framework knows reads back as it was saved.
  for (StringView name :
       {u"utf8", u"latin1", u"ascii", u"unicode", u"unicodefffe", u"x-cp1250", u"latin2", u"ibm852"}) {
    t.SetElementText(u"\u017E\u00E9");
    const std::string saved = Saved(t, name);
    auto back = LoadBytes(TBytes(saved.begin(), saved.end()));
    EXPECT_EQ(back->DocumentEncoding(), name);
    EXPECT_EQ(back->ElementText(), u"\u017E\u00E9") << rtl::StringToUtf8(name);
  }
}

TEST(XmlTreeSave, PreviewAndSavingRestoreTheCursor) {
  // 0x8D is "Ť" in windows-1250.
  auto t = LoadTree("<?xml version=\"1.0\" encoding=\"windows-1250\"?><r><c a='1' b='2'>\x8D" "ava</c></r>");
  t->GoToChildElement(u"c");
  t->GoToLastAttribute();
  EXPECT_EQ(t->GetPreviewString(), u"<r><c a=\"1\" b=\"2\">Ťava</c></r>");
  EXPECT_EQ(t->ElementName(), u"c");
  EXPECT_EQ(t->AttributeName(), u"a");  // back on the element's first attribute
}

// ---------------------------------------------------------------------------
// The parser library

TEST_F(XmlTreeLibrary, NameComesFromTheSetterTheEnvironmentOrTheDefault) {
  EXPECT_EQ(ZtExpatLibraryName(), u"libexpat.so.1");
  setenv("PLAVEX_EXPAT_LIBRARY", "from-env.so", 1);
  EXPECT_EQ(ZtExpatLibraryName(), u"from-env.so");
  ZtSetExpatLibraryName(u"from-setter.so");
  EXPECT_EQ(ZtExpatLibraryName(), u"from-setter.so");
  ZtSetExpatLibraryName(u"");
  EXPECT_EQ(ZtExpatLibraryName(), u"from-env.so");
}

TEST_F(XmlTreeLibrary, AMissingLibraryFailsTreeCreation) {
  ZtSetExpatLibraryName(u"libplavex-no-such-expat.so.1");
  try {
    TZtXMLTree t;
    FAIL() << "created";
  } catch (const EZtDynamicLibrary& e) {
    const String head = u"Nepodarilo sa otvoriť zdieľanú knižnicu \"libplavex-no-such-expat.so.1\":\r\n";
    EXPECT_TRUE(StartsWith(e.Message(), head)) << StringToUtf8(e.Message());
    EXPECT_NE(e.Message().find(u"libplavex-no-such-expat.so.1", head.size()), String::npos)
        << "the loader's own message follows";
  }
}

TEST_F(XmlTreeLibrary, ALibraryWithoutTheEntryPointsFailsTreeCreation) {
  ZtSetExpatLibraryName(u"libz.so.1");
  try {
    TZtXMLTree t;
    FAIL() << "created";
  } catch (const EZtDynamicLibrary& e) {
    EXPECT_TRUE(StartsWith(e.Message(),
                           u"Nepodarilo sa nájsť procedúru \"XML_ParserCreate\" v knižnici \"libz.so.1\":\r\n"))
        << StringToUtf8(e.Message());
  }
}

}  // namespace
