/*
 * Drives an XML document class through its interface: a test loads or creates a document, moves
 * its cursor, reads or writes by name, and compares the result with literal text or bytes. After
 * loading, the cursor stands on the root, and reads by name look among the children of the current
 * node, so the order of moves within a test matters. Tables of rows run one check over many
 * inputs, with a default value chosen to differ from the real results. The last tests feed in
 * entities, external references and broken markup, and check what is expanded, left out or
 * refused.
 */
#include "base/lib/Core/uXML.h"

#include <gtest/gtest.h>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFormatSettings.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// Writes the mark FF FE and then each code unit low byte first, so "š" (U+0161) becomes FF FE 61
// 01. A surrogate pair simply passes through as two units.
TBytes Utf16LEWithMark(std::u16string_view s) {
  TBytes out{0xFF, 0xFE};
  for (char16_t c : s) {
    out.push_back(Byte(c & 0xFF));
    out.push_back(Byte(c >> 8));
  }
  return out;
}

// Uses EXPECT because ASSERT needs a function that returns void. A failed load is therefore
// recorded, but the document still goes back to the test, which carries on.
IPtr<IZtXMLDOMDocument> Load(std::string_view xml, bool skipWhiteSpace = true) {
  IPtr<IZtXMLDOMDocument> doc = ZtNewXMLDOMDocument();
  EXPECT_TRUE(doc->LoadFromBytes(Bytes(xml), skipWhiteSpace));
  return doc;
}

// The document as saved with its own encoding name, as text.
std::string Saved(const IPtr<IZtXMLDOMDocument>& doc) {
  TBytes b;
  doc->SaveToBytes(b);
  return Text(b);
}

// Relies on the saved text starting with an XML declaration, whose "?>" is the first one in it.
// Processing instructions further on, such as <?pi d?>, stay in the result.
std::string Body(const IPtr<IZtXMLDOMDocument>& doc) {
  const std::string all = Saved(doc);
  return all.substr(all.find("?>") + 2);
}

// Keeps the process-wide format settings of a test from leaking.
class XmlFacade : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has left the test early, so a changed separator cannot reach the next
  // test.
  void TearDown() override { FormatSettings = fSaved; }
  // Filled when the fixture object is built, which happens anew for each test and before its body
  // can change the settings.
  TFormatSettings fSaved = FormatSettings;
};

TEST_F(XmlFacade, RootIsCurrentRightAfterLoadingAndNamesIgnoreCase) {
  auto doc = Load("<A><B>1</B><Účet>7</Účet><p:C xmlns:p=\"u\">3</p:C></A>");
  EXPECT_EQ(doc->GetElementName(), u"A");
  EXPECT_EQ(doc->GetElementType(), xeRootElement);
  // No element holds 9, the default passed below, so a 9 means that the name matched nothing.
  const struct {
    const char* name;
    Integer expected;
  } rows[] = {
      {"b", 1},
      {"B", 1},
      {"účet", 7},   // non-ASCII letters fold too
      {"ÚČET", 7},
      {"P:c", 3},    // the qualified name counts
      {"c", 9},      // the local name alone does not
      {"Bx", 9},
      {"", 9},
  };
  for (const auto& row : rows) EXPECT_EQ(doc->ReadAsInteger(S(row.name), 9), row.expected) << row.name;
}

TEST_F(XmlFacade, TheFirstMatchInDocumentOrderWins) {
  auto doc = Load("<A><b>1</b><B>2</B></A>");
  EXPECT_EQ(doc->ReadAsString(u"B", u""), u"1");
  // Both elements match when case is ignored, and the earlier "b" is opened although "B" is the
  // exact spelling.
  ASSERT_TRUE(doc->OpenElement(u"B"));
  EXPECT_EQ(doc->GetElementName(), u"b");
}

TEST_F(XmlFacade, IntegerReads) {
  const struct {
    const char* xml;
    Integer expected;
  } rows[] = {
      {"<A><B>1</B></A>", 1},
      {"<A><B>x</B></A>", 0},            // present but not a number: 0, not the default
      {"<A/>", 7},                       // absent: the default
      {"<A><B/></A>", 0},
      {"<A><B>-12</B></A>", -12},
      {"<A><B>2147483648</B></A>", 0},   // beyond 32 bits
      {"<A><B>1.5</B></A>", 0},
  };
  for (const auto& row : rows) EXPECT_EQ(Load(row.xml)->ReadAsInteger(u"B", 7), row.expected) << row.xml;
}

// Direct text and CDATA nodes are joined in order: x, <y> and w give "x<y>w", while z belongs to
// C.
TEST_F(XmlFacade, StringReadsTakeTheElementsOwnText) {
  const struct {
    const char* xml;
    const char* expected;
  } rows[] = {
      {"<A><B/></A>", ""},                                  // present and empty: not the default
      {"<A/>", "dflt"},
      {"<A><B>x<![CDATA[<y>]]><C>z</C>w</B></A>", "x<y>w"},  // nested elements left out
      {"<A><B>a &amp; b</B></A>", "a & b"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Load(row.xml)->ReadAsString(u"B", u"dflt"), S(row.expected)) << row.xml;
}

TEST_F(XmlFacade, DateReadsTakeExactlyEightDigits) {
  // Differs from the null date 0, so the rows can tell text that is no date from an element that
  // is absent.
  const TDateTime someDefault = EncodeDate(1999, 1, 1);
  // "2024013 " has eight characters but seven digits, and "2024O131" has the letter O where a zero
  // would be.
  const struct {
    const char* text;
    TDateTime expected;
  } rows[] = {
      {"20240131", EncodeDate(2024, 1, 31)},
      {"2024-01-31", 0},   // dashes: the null date, whatever the default
      {"20240230", 0},     // no such day
      {"2024013", 0},
      {"2024013 ", 0},
      {"2024O131", 0},
      {"", 0},
  };
  for (const auto& row : rows) {
    auto doc = Load(std::string("<A><D>") + row.text + "</D></A>");
    EXPECT_EQ(doc->ReadAsDateTime(u"D", someDefault), row.expected) << row.text;
  }
  EXPECT_EQ(Load("<A/>")->ReadAsDateTime(u"D", someDefault), someDefault);
}

// The default passed is true, so each false row shows that the element's own text decided. The
// whole text has to be the letter, which is why "Ano" reads as false.
TEST_F(XmlFacade, BooleanReadsAreTrueOnlyForA) {
  const struct {
    const char* xml;
    bool expected;
  } rows[] = {
      {"<A><F>N</F></A>", false},
      {"<A><F>a</F></A>", true},
      {"<A><F>A</F></A>", true},
      {"<A><F>Ano</F></A>", false},
      {"<A><F/></A>", false},
      {"<A/>", true},  // absent: the default
  };
  for (const auto& row : rows) EXPECT_EQ(Load(row.xml)->ReadAsBoolean(u"F", true), row.expected) << row.xml;
}

TEST_F(XmlFacade, FloatReadsTryTheDotFirstThenTheProcessSeparator) {
  const struct {
    const char* text;
    double expected;
  } rows[] = {
      {"12.5", 12.5},
      {"-0.25", -0.25},
      {"12,5", 12.5},   // the process's separator as a second try
      {"1 000", 0},
      {"", 0},
      {"   ", 0},
      {"x", 0},
  };
  // The dot has to work under both settings: "12.5" reads as 12.5 even while the comma is the
  // process's separator.
  for (Char separator : {u',', u'.'}) {
    FormatSettings.DecimalSeparator = separator;
    for (const auto& row : rows) {
      // With a dot as the separator the second try is the same as the first, so "12,5" has no way
      // to reach the expected 12.5.
      if (separator == u'.' && std::string_view(row.text) == "12,5") continue;
      auto doc = Load(std::string("<A><N>") + row.text + "</N></A>");
      EXPECT_DOUBLE_EQ(doc->ReadAsFloat(u"N", 99), row.expected) << row.text;
    }
  }
  EXPECT_DOUBLE_EQ(Load("<A/>")->ReadAsFloat(u"N", 99), 99);
}

TEST_F(XmlFacade, TypedWritesFillExistingTextAndCreateNothing) {
  // Apart from B, each element here holds some text, because a typed write replaces text that is
  // already there.
  auto doc = Load("<A><B/><S>old</S><N>0</N><D>x</D><I>1</I></A>");
  const std::string before = Saved(doc);
  doc->WriteAsString(u"B", u"new");      // an empty element has no text to fill
  doc->WriteAsString(u"Missing", u"x");  // and nothing is created
  EXPECT_EQ(Saved(doc), before);

  // Writing a float uses the process's separator, so 12.5 is stored as "12,5".
  FormatSettings.DecimalSeparator = u',';
  doc->WriteAsString(u"s", u"a<b");
  doc->WriteAsFloat(u"N", 12.5);
  doc->WriteAsDate(u"D", EncodeDate(2024, 2, 29));
  doc->WriteAsInteger(u"I", -5);
  EXPECT_EQ(Body(doc), "<A><B/><S>a&lt;b</S><N>12,5</N><D>20240229</D><I>-5</I></A>");
  // The null date is written as empty text, not as eight digits.
  doc->WriteAsDate(u"D", 0);
  EXPECT_EQ(doc->ReadAsString(u"D", u"?"), u"");
  // Reading "12,5" fails with the dot and then succeeds with the comma set above, so the value
  // survives the round trip while the setting stays the same.
  EXPECT_DOUBLE_EQ(doc->ReadAsFloat(u"N", 0), 12.5);
}

TEST_F(XmlFacade, SkippingWhiteSpaceDropsEveryBlankTextNode) {
  const char* xml = "<A>\n  <B/>\n</A>";
  EXPECT_EQ(Load(xml, true)->GetElementCount(), 1);
  // With white space kept, the line breaks around B are nodes of their own, which makes three
  // children in place of one.
  auto kept = Load(xml, false);
  ASSERT_EQ(kept->GetElementCount(), 3);
  EXPECT_EQ(kept->GetElement(0), u"\n  ");
  EXPECT_EQ(kept->GetElement(1), u"B");
  EXPECT_EQ(kept->GetElement(2), u"\n");

  // Blank text beside other text, and alone inside an element, goes too;
  // text with anything else in it stays whole.
  auto doc = Load("<A>x<B> \t\r\n</B> <C/> y </A>", true);
  // The four left are x, B, C and " y ". The blank between B and C is gone, so the last text has
  // index 3.
  ASSERT_EQ(doc->GetElementCount(), 4);
  EXPECT_EQ(doc->GetElement(3), u" y ");
  ASSERT_TRUE(doc->OpenElement(u"B"));
  // The blank text was B's sole child, so B is now empty.
  EXPECT_FALSE(doc->HasSubElements());
}

TEST_F(XmlFacade, CursorMoves) {
  auto doc = Load("<R><A><X/></A><B/>text<C/></R>");
  EXPECT_FALSE(doc->OpenParent());  // on the root
  EXPECT_EQ(doc->GetElementName(), u"R");
  // The children are A, B, the text and C at indexes 0 to 3, as text counts too. An index past the
  // end gives false or an empty name, while a negative one throws.
  EXPECT_FALSE(doc->OpenElement(4));
  EXPECT_THROW(doc->OpenElement(-1), EListError);
  EXPECT_THROW(doc->GetElement(-1), EListError);
  EXPECT_EQ(doc->GetElement(2), u"text");
  EXPECT_EQ(doc->GetElement(9), u"");

  // Opening by index lands on text nodes as well, so the sibling moves that follow start from a
  // node that is no element.
  ASSERT_TRUE(doc->OpenElement(2));
  EXPECT_EQ(doc->GetElementType(), xeText);
  EXPECT_EQ(doc->GetElementText(), u"text");
  ASSERT_TRUE(doc->PreviousElement());
  EXPECT_EQ(doc->GetElementName(), u"B");
  EXPECT_EQ(doc->GetElementType(), xeSubElement);
  doc->OpenFirstChild();  // B has no children: the root becomes current
  EXPECT_EQ(doc->GetElementName(), u"R");
  doc->OpenLastChild();
  EXPECT_EQ(doc->GetElementName(), u"C");
  // A move that finds no sibling returns false and leaves the cursor where it was.
  EXPECT_FALSE(doc->NextElement());
  EXPECT_EQ(doc->GetElementName(), u"C");
  ASSERT_TRUE(doc->OpenParent());
  EXPECT_EQ(doc->GetElementName(), u"R");

  // Beside the root lies no parent element: the document is never a cursor.
  auto beside = Load("<!--c--><R/>");
  // The comment stands before the root as its sibling, so stepping back from the root reaches it.
  ASSERT_TRUE(beside->PreviousElement());
  EXPECT_EQ(beside->GetElementType(), xeUnknown);
  EXPECT_EQ(beside->GetElementName(), u"#comment");
  EXPECT_FALSE(beside->OpenParent());
  EXPECT_EQ(beside->GetElementName(), u"#comment");
}

TEST_F(XmlFacade, FindElementCountsMatchesDepthFirst) {
  // In document order the matches are 1, 2, 3 and 4, since x and X count as the same name. Among
  // the root's own children just 1 and 4 match, so the second match there is 4.
  const char* xml = "<R><X id=\"1\"/><Y><x id=\"2\"><X id=\"3\"/></x></Y>t<X id=\"4\"/></R>";
  const struct {
    bool recursive;
    Integer position;
    const char* id;  // null: not found
  } rows[] = {
      {true, 1, "1"},
      {true, 2, "2"},   // inside another element, found before the later sibling
      {true, 3, "3"},
      {true, 4, "4"},
      {true, 5, nullptr},
      {false, 2, "4"},  // children only
      {false, -1, nullptr},
  };
  for (const auto& row : rows) {
    // Loaded afresh for each row, because a successful search moves the cursor and the next row
    // has to start at the root.
    auto doc = Load(xml);
    const bool found = doc->FindElement(u"X", row.recursive, row.position);
    EXPECT_EQ(found, row.id != nullptr) << row.position;
    // A found element is recognised by its id attribute, since the matches share one name apart
    // from letter case.
    if (row.id)
      EXPECT_EQ(doc->GetAttributeValue(u"id"), S(row.id)) << row.position;
    else
      EXPECT_EQ(doc->GetElementName(), u"R");  // the cursor stayed
  }
  // A counter starting at 0 takes the first child visited when its name
  // differs.
  auto doc = Load("<R><Q/><X/></R>");
  ASSERT_TRUE(doc->FindElement(u"X", false, 0));
  EXPECT_EQ(doc->GetElementName(), u"Q");
}

TEST_F(XmlFacade, ClonesShareTheDocumentButNotTheCursor) {
  auto doc = Load("<R><A/><B/></R>");
  ASSERT_TRUE(doc->OpenElement(u"B"));
  auto clone = doc->Clone();
  EXPECT_EQ(clone->GetElementName(), u"B");  // starts where the original stands
  clone->OpenRoot();
  ASSERT_TRUE(clone->OpenElement(u"A"));
  EXPECT_EQ(doc->GetElementName(), u"B");  // the original did not move

  // Adds New under A and leaves the clone on A, as the name check after the reload below shows.
  clone->AddChildElementWithText(u"New", u"1");
  doc->OpenRoot();
  ASSERT_TRUE(doc->OpenElement(u"a"));
  EXPECT_EQ(doc->ReadAsInteger(u"new", 0), 1);  // seen through the other cursor

  // Loading another document into the original leaves the clone's alone.
  doc->LoadFromBytes(Bytes("<Other/>"), true);
  EXPECT_EQ(clone->GetElementName(), u"A");
  clone->OpenRoot();
  EXPECT_EQ(clone->GetElementName(), u"R");
}

TEST_F(XmlFacade, RemovedNodesStayReadableThroughAClone) {
  auto doc = Load("<R><A><B>x</B></A></R>");
  ASSERT_TRUE(doc->OpenElement(u"A"));
  auto clone = doc->Clone();
  ASSERT_TRUE(clone->OpenElement(u"B"));
  // Takes B out of the tree while the clone's cursor still stands on it.
  doc->ClearChildElements();
  EXPECT_EQ(doc->GetElementCount(), 0);
  EXPECT_EQ(clone->GetElementText(), u"x");  // a detached node, not freed memory
  // Once detached, B has no siblings to move to.
  EXPECT_FALSE(clone->NextElement());
}

TEST_F(XmlFacade, GetPathCountsEquallyNamedSiblingElements) {
  auto doc = Load("<Root><Rows><Row/><row/><Other/><Row/>t<Row/></Rows></Root>");
  // The root itself does not appear in a path, so its own path is empty.
  EXPECT_EQ(doc->GetPath(), u"");
  ASSERT_TRUE(doc->OpenElement(u"Rows"));
  // The matches are Row, row, Row and Row, so the fourth is the last child. In the path "row" is
  // not counted, which makes the same element Row[3].
  ASSERT_TRUE(doc->FindElement(u"Row", false, 4));  // "row" counts as a match here...
  EXPECT_EQ(doc->GetPath(), u"\\Rows[1]\\Row[3]");  // ...but not as a sibling of the same name
  // The node before the last Row is the text t, and text nodes are numbered under the name #text.
  ASSERT_TRUE(doc->PreviousElement());
  EXPECT_EQ(doc->GetPath(), u"\\Rows[1]\\#text[1]");
}

TEST_F(XmlFacade, SaveToBytesWithCodePage1200) {
  auto doc = ZtNewXMLDOMDocument();
  // Leaves the cursor on the new root, so Suma is added beneath it.
  doc->CreateEmpty(u"Vypis", u"");
  doc->AddChildElementWithText(u"Suma", u"1&2 €");
  TBytes bytes;
  // Saving to bytes with a code page changes the document's own encoding name for good, which
  // SaveToStream does not do. The later save without a page therefore gives the same UTF-16 bytes.
  doc->SaveToBytes(bytes, 1200);
  EXPECT_EQ(bytes, Utf16LEWithMark(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>"
                                   u"<Vypis><Suma>1&amp;2 €</Suma></Vypis>"));
  EXPECT_EQ(doc->Encoding(), u"UTF-16LE");  // the name stays
  TBytes again;
  doc->SaveToBytes(again);
  EXPECT_EQ(again, bytes);
}

TEST_F(XmlFacade, SaveToStreamWithCodePagePutsTheNameBack) {
  auto doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(u"V", u"");
  TBytesStream out;
  out.WriteBuffer(Bytes("head"));  // written at the stream's position
  doc->SaveToStream(&out, 1200);
  EXPECT_EQ(doc->Encoding(), u"UTF-8");
  TBytes expected = Bytes("head");
  const TBytes body = Utf16LEWithMark(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><V/>");
  expected.insert(expected.end(), body.begin(), body.end());
  // Compares the first Size() bytes of the stream's buffer, so anything the buffer may hold beyond
  // the stream's end plays no part.
  EXPECT_EQ(TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size()), expected);
  // 1251 is not among the supported pages. The name must be unchanged after this failure too, not
  // just after a save that worked.
  EXPECT_THROW(doc->SaveToStream(&out, 1251), EAssertionFailed);
  EXPECT_EQ(doc->Encoding(), u"UTF-8");
}

TEST_F(XmlFacade, LoadFromStreamReadsFromThePositionToTheEnd) {
  TBytesStream in(Bytes("junk<A><B>1</B></A>"));
  // Skips the four bytes of "junk", which would not parse as XML.
  in.SetPosition(4);
  auto doc = ZtNewXMLDOMDocument();
  ASSERT_TRUE(doc->LoadFromStream(&in, true));
  EXPECT_EQ(doc->ReadAsInteger(u"B", 0), 1);
  EXPECT_EQ(in.Position(), in.Size());
}

TEST_F(XmlFacade, SaveToBytesInTheEightBitAndUtf8Encodings) {
  auto doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(u"Účet", u"");
  doc->AddChildElementWithText(u"T", u"šα");
  doc->SetStandAlone(STANDALONE_YES);
  TBytes bytes;
  doc->SaveToBytes(bytes, 65001);
  EXPECT_EQ(Text(bytes),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Účet><T>šα</T></Účet>");
  // With this value the declaration is written without a standalone part, as the next expected
  // text shows.
  doc->SetStandAlone(STANDALONE_UNSPECIFIED);
  // α is U+03B1, 945 in decimal, hence &#945; in the expected text. There the letter e is written
  // as \x65, because a plain e after \xE8 would be read as one more digit of that escape.
  doc->SaveToBytes(bytes, 1250);
  // š is 0x9A in windows-1250; a character the page lacks becomes a
  // character reference.
  EXPECT_EQ(Text(bytes),
            "<?xml version=\"1.0\" encoding=\"windows-1250\"?>"
            "<\xDA\xE8\x65t><T>\x9A&#945;</T></\xDA\xE8\x65t>");
  // č has no byte in windows-1252 and a name cannot hold a reference: the
  // document cannot be written in it (rather than as malformed XML).
  EXPECT_THROW(doc->SaveToBytes(bytes, 1252), EXMLDocError);
  // With a root name of plain ASCII the same text can be saved in windows-1252. There š is the
  // byte 0x9A as well, and α again becomes a reference.
  auto plain = ZtNewXMLDOMDocument();
  plain->CreateEmpty(u"A", u"");
  plain->AddChildElementWithText(u"T", u"šα");
  plain->SaveToBytes(bytes, 1252);
  EXPECT_EQ(Text(bytes), "<?xml version=\"1.0\" encoding=\"windows-1252\"?><A><T>\x9A&#945;</T></A>");
}

TEST_F(XmlFacade, LoadingRecognisesTheEncodingFromTheBytes) {
  const String expected = u"Žltý kôň";
  // The encoding column is the name given in the XML declaration. A byte order mark without a
  // declaration still decides how the bytes are decoded, but leaves the name empty.
  const struct {
    TBytes bytes;
    const char16_t* encoding;
  } rows[] = {
      {Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><A>Žltý kôň</A>"), u"UTF-8"},
      {Bytes("<A>Žltý kôň</A>"), u""},
      {Bytes("\xEF\xBB\xBF<A>Žltý kôň</A>"), u""},
      {Bytes("<?xml version=\"1.0\" encoding=\"windows-1250\"?><A>\x8Elt\xFD k\xF4\xF2</A>"), u"windows-1250"},
      {Utf16LEWithMark(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><A>Žltý kôň</A>"), u"UTF-16LE"},
      {Utf16LEWithMark(u"<A>Žltý kôň</A>"), u""},
  };
  for (const auto& row : rows) {
    auto doc = ZtNewXMLDOMDocument();
    ASSERT_TRUE(doc->LoadFromBytes(row.bytes, true));
    EXPECT_EQ(doc->GetElementText(), expected) << Text(row.bytes);
    EXPECT_EQ(doc->Encoding(), row.encoding);
  }
}

TEST_F(XmlFacade, AnAttributeValueIsEscapedExactlyOnce) {
  auto doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(u"A", u"");
  doc->SetAttributeValue(u"x", u"a&b<\"c'");
  EXPECT_EQ(doc->GetAttributeValue(u"x"), u"a&b<\"c'");
  // The apostrophe is not escaped, since the saved value stands between double quotes.
  EXPECT_EQ(Body(doc), "<A x=\"a&amp;b&lt;&quot;c'\"/>");

  // A second write to the same name, in another letter case, replaces it.
  doc->SetAttributeValue(u"X", u"1 & 2");
  EXPECT_EQ(doc->GetAttributeCount(), 1);
  EXPECT_EQ(Body(doc), "<A x=\"1 &amp; 2\"/>");

  // What is saved reads back as what was set.
  TBytes bytes;
  doc->SaveToBytes(bytes);
  auto back = ZtNewXMLDOMDocument();
  back->LoadFromBytes(bytes, true);
  EXPECT_EQ(back->GetAttributeValue(u"x"), u"1 & 2");
}

TEST_F(XmlFacade, SetAttributeValueUpdatesTheLastMatchingAttribute) {
  // Writing ignores case, so "Id" matches both attributes and the later one takes the value.
  auto doc = Load("<A id=\"1\" ID=\"2\"/>");
  doc->SetAttributeValue(u"Id", u"3");
  EXPECT_EQ(Body(doc), "<A id=\"1\" ID=\"3\"/>");
  EXPECT_EQ(doc->GetAttribute(1), u"ID");
  // As with child nodes, an index past the end gives an empty name and a negative one throws.
  EXPECT_EQ(doc->GetAttribute(2), u"");
  EXPECT_THROW(doc->GetAttribute(-1), EListError);
  // Neither id nor ID is spelled exactly "Id", so the read finds nothing although the write above
  // found a match.
  EXPECT_EQ(doc->GetAttributeValue(u"Id"), u"");  // reading is exact
  // On a text node nothing happens.
  auto text = Load("<A>t</A>");
  ASSERT_TRUE(text->OpenElement(0));
  text->SetAttributeValue(u"x", u"1");
  EXPECT_EQ(Body(text), "<A>t</A>");
}

TEST_F(XmlFacade, EscapeDelimiters) {
  // The input is taken as raw text, so "&amp;" is escaped again to "&amp;amp;", and calling this
  // twice on one value would change it twice. Unlike a saved attribute value, the apostrophe is
  // escaped here.
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {"plain text", "plain text"},
      {"\"q\">", "&quot;q&quot;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(CFxXML::EscapeDelimiters(S(row.in)), S(row.out)) << row.in;
}

TEST_F(XmlFacade, GetStringFromPath) {
  // White space is kept so that B really holds its single blank. The two A/B rows depend on it to
  // show when a blank result is replaced by the default.
  auto doc = Load("<R><A><B> </B><C k=\"v\">text</C></A></R>", false);
  // Paths start below the root, so A is the first step and R is not named. With attribute set, k
  // of the element reached is read in place of its text.
  const struct {
    const char* path;
    bool defaultWhenEmpty;
    bool attribute;
    const char* expected;
  } rows[] = {
      {"A/C", true, false, "text"},
      {"//A//C/", true, false, "text"},  // extra separators are skipped
      {"a/c", true, false, "text"},
      {"A/C", true, true, "v"},
      {"A/B", true, false, "dflt"},      // blank
      {"A/B", false, false, " "},
      {"A/X", false, false, "dflt"},     // a missing step
      {"", false, false, "dflt"},        // no step at all
      {"///", false, false, "dflt"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CFxXML::GetStringFromPath(doc, S(row.path), u"dflt", row.defaultWhenEmpty, row.attribute, u"k"),
              S(row.expected))
        << row.path;
  EXPECT_EQ(doc->GetElementName(), u"R");  // the cursor never moved
  // Returns a document whose cursor stands on the element the path leads to.
  auto at = CFxXML::GetXMLFromPath(doc, u"A/C");
  ASSERT_TRUE(at);
  EXPECT_EQ(at->GetElementName(), u"C");
}

TEST_F(XmlFacade, EncodingNamesAndCodePages) {
  auto doc = ZtNewXMLDOMDocument();
  // Names are matched without regard to case, while the way back from a code page gives one fixed
  // spelling, such as windows-1250.
  const struct {
    const char* name;
    Integer codePage;
  } rows[] = {
      {"utf-8", 65001}, {"UTF-8", 65001}, {"utf-16LE", 1200}, {"Windows-1250", 1250}, {"WINDOWS-1252", 1252},
  };
  for (const auto& row : rows) EXPECT_EQ(doc->GetXMLEncodingCodePage(S(row.name)), row.codePage) << row.name;
  EXPECT_EQ(doc->GetXMLEncodingName(1200), u"UTF-16LE");
  EXPECT_EQ(doc->GetXMLEncodingName(1250), u"windows-1250");
  // The message goes on with a source line number, so just its beginning is compared.
  EXPECT_TRUE(AssertionText([&] { doc->GetXMLEncodingName(1251); })
                  .starts_with(u"Not supported encoding code page by TZtXMLDOMDocument. (uXML.cpp, line "));
  // Close variants are refused as well: "UTF-16" does not give the byte order and "utf8" lacks the
  // hyphen.
  for (const char* bad : {"", "UTF-16", "utf8", "ISO-8859-2"})
    EXPECT_TRUE(AssertionText([&] { doc->GetXMLEncodingCodePage(S(bad)); })
                    .starts_with(u"Not supported encoding encoding name by TZtXMLDOMDocument. (uXML.cpp"))
        << bad;
}

TEST_F(XmlFacade, StandAlone) {
  EXPECT_EQ(Load("<?xml version=\"1.0\" standalone=\"yes\"?><A/>")->StandAlone(), STANDALONE_YES);
  EXPECT_EQ(Load("<?xml version=\"1.0\" standalone=\"no\"?><A/>")->StandAlone(), STANDALONE_NO);
  auto doc = Load("<A/>");
  EXPECT_EQ(doc->StandAlone(), STANDALONE_UNSPECIFIED);
  doc->SetStandAlone(STANDALONE_NO);
  // The document was loaded without an encoding name, and saving it writes UTF-8 in the
  // declaration.
  EXPECT_EQ(Saved(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><A/>");
}

TEST_F(XmlFacade, CommentsAreReadFromTheRootRightAfterLoading) {
  auto doc = Load("<!--before--><A><!--x--><B><!--inner--></B><!--y--></A>");
  // Joins the comments that are direct children of the current node, here x and y. The one before
  // the root and the one inside B are left out.
  EXPECT_EQ(doc->GetComment(), u"xy");
  doc->AddComment(u"z");
  // A CDATA section cannot contain "]]>", so the text is split inside that sequence into "a]]" and
  // ">b", which read back together as "a]]>b".
  doc->AddCData(u"a]]>b");
  EXPECT_EQ(Body(doc), "<!--before--><A><!--x--><B><!--inner--></B><!--y--><!--z-->"
                       "<![CDATA[a]]]]><![CDATA[>b]]></A>");
}

TEST_F(XmlFacade, NamespacesOfNewElements) {
  auto doc = ZtNewXMLDOMDocument();
  doc->CreateEmpty(u"Doc", u"urn:x");
  EXPECT_TRUE(doc->IsDefaultNamespaceDeclared());
  doc->CreateChildElement(u"Row");  // joins the default namespace
  // Creating a child element moves the cursor into it, so without this step q:Item would end up
  // inside Row.
  doc->OpenRoot();
  // The prefix has to be declared before an element uses it; the undeclared z further down raises
  // an assertion.
  doc->SetAttributeValue(u"xmlns:q", u"urn:q");
  doc->CreateChildElement(u"q:Item");
  doc->CreateChildElement(u"Plain");  // under a prefixed element: no namespace
  // Plain carries xmlns="" because it would otherwise fall under the default namespace urn:x
  // declared on Doc.
  EXPECT_EQ(Body(doc),
            "<Doc xmlns=\"urn:x\" xmlns:q=\"urn:q\"><Row/><q:Item><Plain xmlns=\"\"/></q:Item></Doc>");
  doc->OpenRoot();
  EXPECT_TRUE(AssertionText([&] { doc->CreateChildElement(u"z:Row"); })
                  .starts_with(u"Undeclared namespace prefix \"z\" while creating child element by "
                               u"TZtXMLDOMDocument. (uXML.cpp, line "));

  // A child added with its text takes its parent's prefix and namespace.
  auto p = Load("<p:A xmlns:p=\"u\"/>");
  EXPECT_FALSE(p->IsDefaultNamespaceDeclared());
  p->AddChildElementWithText(u"B", u"1");
  EXPECT_EQ(Body(p), "<p:A xmlns:p=\"u\"><p:B>1</p:B></p:A>");
  EXPECT_EQ(p->ReadAsString(u"B", u"none"), u"none");  // its name is p:B now
  EXPECT_EQ(p->ReadAsString(u"p:b", u"none"), u"1");
}

TEST_F(XmlFacade, CreateChildTextNodeMovesTheCursorToTheText) {
  auto doc = Load("<A><B>old<C/></B></A>");
  ASSERT_TRUE(doc->OpenElement(u"B"));
  // Replaces the whole content of B, the element C included, with one text node.
  doc->CreateChildTextNode(u"new");
  EXPECT_EQ(doc->GetElementType(), xeText);
  EXPECT_EQ(Body(doc), "<A><B>new</B></A>");
  // The cursor now stands on a text node, which cannot take a child, so a second call in a row
  // fails.
  EXPECT_TRUE(AssertionText([&] { doc->CreateChildTextNode(u"x"); }).starts_with(u"Assertion failure (uXML.cpp"));
}

TEST_F(XmlFacade, AppendDocumentCopiesTheOtherRootUnderTheCurrentNode) {
  auto doc = Load("<R><A/></R>");
  auto other = Load("<p:S xmlns:p=\"urn:p\" k=\"v\"><p:T>1</p:T>x<!--c--><?pi d?><![CDATA[c]]></p:S>");
  // The root S is copied whole even though this cursor stands on T. LoadFromDocument differs here:
  // it copies the node that the cursor is on.
  ASSERT_TRUE(other->OpenElement(0));  // the other cursor does not matter
  doc->AppendDocument(other);
  // After the append the cursor is on the copied root, not on R.
  EXPECT_EQ(doc->GetElementName(), u"p:S");
  EXPECT_EQ(Body(doc),
            "<R><A/><p:S xmlns:p=\"urn:p\" k=\"v\"><p:T>1</p:T>x<!--c--><?pi d?><![CDATA[c]]></p:S></R>");
}

TEST_F(XmlFacade, AppendDocumentIntoItselfCopiesOnce) {
  auto doc = Load("<R><A>1</A></R>");
  // Source and target are the same tree, so the copy has to show R as it was before the append: A
  // once, and no further R inside the copied one.
  doc->AppendDocument(doc);
  EXPECT_EQ(Body(doc), "<R><A>1</A><R><A>1</A></R></R>");
}

TEST_F(XmlFacade, CopiesKeepANamespaceDeclaredAboveTheCopiedNode) {
  auto source = Load("<p:R xmlns:p=\"urn:p\"><p:A>1</p:A></p:R>");
  // Moves to p:A, whose prefix is declared on the parent that will not be copied. The copy
  // therefore has to carry the declaration itself.
  ASSERT_TRUE(source->OpenElement(0));
  auto doc = ZtNewXMLDOMDocument();
  doc->LoadFromDocument(source, true);
  EXPECT_EQ(Body(doc), "<p:A xmlns:p=\"urn:p\">1</p:A>");
  EXPECT_EQ(doc->GetElementType(), xeRootElement);
}

TEST_F(XmlFacade, LoadFromDocument) {
  auto source = Load("<S><Item n=\"1\"><V>a</V></Item><Item n=\"2\"/></S>");
  ASSERT_TRUE(source->FindElement(u"Item", false, 2));

  auto into = Load("<T><U/></T>");
  // With false the copy goes under the current node and the existing content stays. With true it
  // becomes the root of a new document.
  into->LoadFromDocument(source, false);
  EXPECT_EQ(into->GetElementName(), u"T");  // back on the parent of the copy
  EXPECT_EQ(Body(into), "<T><U/><Item n=\"2\"/></T>");

  // The cursor is on T, the root, so the whole document replaces itself and nothing may be lost on
  // the way.
  into->LoadFromDocument(into, true);  // its own current node as the new root
  EXPECT_EQ(Body(into), "<T><U/><Item n=\"2\"/></T>");
  EXPECT_EQ(into->GetElementType(), xeRootElement);

  // From the second Item back to S, so the copy below takes in the complete tree.
  ASSERT_TRUE(source->OpenParent());
  auto root = ZtNewXMLDOMDocument();
  root->LoadFromDocument(source, true);
  EXPECT_EQ(Body(root), "<S><Item n=\"1\"><V>a</V></Item><Item n=\"2\"/></S>");
  EXPECT_EQ(root->Encoding(), u"UTF-8");
}

TEST_F(XmlFacade, ElementDataInTheDocumentsEncoding) {
  auto doc = Load("<?xml version=\"1.0\" encoding=\"windows-1250\"?><A><B k=\"\x9A\">\x9A&amp;\xE8</B></A>");
  ASSERT_TRUE(doc->OpenElement(u"B"));
  // The element is written with its markup but without an XML declaration, in the encoding that
  // the document names: š is 0x9A and č is 0xE8.
  EXPECT_EQ(Text(doc->GetElementData()), "<B k=\"\x9A\">\x9A&amp;\xE8</B>");
  // Changing the name is enough: the same element then comes out as UTF-16 bytes.
  doc->SetEncoding(u"UTF-16LE");
  const TBytes marked = Utf16LEWithMark(u"<B k=\"š\">š&amp;č</B>");
  // Drops the two bytes of the mark from the helper's result before comparing.
  EXPECT_EQ(doc->GetElementData(), TBytes(marked.begin() + 2, marked.end()));  // no mark
  auto none = Load("<A><B/></A>");
  EXPECT_THROW(none->GetElementData(), EAssertionFailed);  // no encoding named
}

TEST_F(XmlFacade, GetFileNameFromTheDocumentTypesSystemId) {
  // A file URL turns into a Windows path with backslashes. A relative system id, like a missing
  // document type, gives an empty name.
  const struct {
    const char* xml;
    const char16_t* expected;
  } rows[] = {
      {"<!DOCTYPE A SYSTEM \"file:///C:/data/x.xml\"><A/>", u"C:\\data\\x.xml"},
      {"<!DOCTYPE A SYSTEM \"x.xml\"><A/>", u""},
      {"<A/>", u""},
  };
  for (const auto& row : rows) EXPECT_EQ(Load(row.xml)->GetFileName(), row.expected) << row.xml;
}

TEST_F(XmlFacade, PreviewAndLastErrors) {
  auto doc = Load("<A>\n<B/>\n</A>", false);
  EXPECT_EQ(doc->GetPreviewString(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><A>\n<B/>\n</A>");
  EXPECT_EQ(doc->GetLastErrors(), u"");
}

// ---------------------------------------------------------------------------
// Documents from outside

std::string BillionLaughs(bool inAttribute) {
  // Each level refers ten times to the one before, so lol9 stands for 10^8 copies of "lol", or 300
  // million characters, from a very short document.
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 2; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    // The first entity is called lol without a number, so level 2 cannot build its reference from
    // i - 1 as the later levels do.
    for (int k = 0; k < 10; ++k) xml += i == 2 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  xml += "]>";
  xml += inAttribute ? "<lolz a=\"&lol9;\"/>" : "<lolz>&lol9;</lolz>";
  return xml;
}

std::string DeepNesting(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  return xml;
}

// Empty entities, each referring ten times to the one before: nothing to
// expand, but 10^9 references to follow.
std::string EmptyFanOut() {
  std::string xml = "<!DOCTYPE r [<!ENTITY e0 \"\">";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&e" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  return xml + "]><r v=\"&e9;\"/>";
}

// One entity of 100 kB referenced 10000 times: about 1 GB when expanded.
std::string QuadraticBlowup(bool inAttribute) {
  std::string xml = "<!DOCTYPE r [<!ENTITY a \"" + std::string(100000, 'x') + "\">]>";
  std::string refs;
  // A reference takes three bytes, so the document itself stays at about 130 kB.
  for (int i = 0; i < 10000; ++i) refs += "&a;";
  xml += inAttribute ? "<r v=\"" + refs + "\"/>" : "<r>" + refs + "</r>";
  return xml;
}

TEST_F(XmlFacade, HostileDocumentsAreRefused) {
  // The what column names the row in a failure message, as some of these documents are far too
  // long to print.
  const struct {
    const char* what;
    std::string xml;
  } rows[] = {
      {"billion laughs in text", BillionLaughs(false)},
      {"billion laughs in an attribute", BillionLaughs(true)},
      {"quadratic blow-up in an attribute", QuadraticBlowup(true)},
      {"quadratic blow-up in text", QuadraticBlowup(false)},
      {"an external entity in content", "<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>&xxe;</r>"},
      {"empty entities fanning out in an attribute", EmptyFanOut()},
      {"nesting beyond the parser's depth", DeepNesting(100000)},
      {"an entity that refers to itself", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>"},
      {"mismatched tags", "<A><B></A>"},
      {"nothing", ""},
      {"text only", "just text"},
  };
  for (const auto& row : rows) {
    auto doc = ZtNewXMLDOMDocument();
    EXPECT_THROW(doc->LoadFromBytes(Bytes(row.xml), true), EDOMParseError) << row.what;
    // After a failed load the object holds no document, and asking it for the element name raises
    // an assertion instead of returning an empty name.
    EXPECT_THROW(doc->GetElementName(), EAssertionFailed) << row.what;  // no document left
  }
}

TEST_F(XmlFacade, ExternalEntitiesAndDtdsAreNeverLoaded) {
  const char* rows[] = {
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file:///etc/passwd\"> %p;]><r/>",
      "<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>",
      "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>",
  };
  // These documents load without error: the external part is left out, and an empty root remains.
  for (const char* xml : rows) {
    auto doc = Load(xml);
    EXPECT_EQ(doc->GetElementText(), u"") << xml;
    // On Unix systems /etc/passwd normally has a line starting with "root:", so finding it would
    // mean that the file's content got into the document.
    EXPECT_EQ(Saved(doc).find("root:"), std::string::npos) << xml;
  }
  // A reference to an external entity in content is refused, not read as
  // nothing.
  auto doc = ZtNewXMLDOMDocument();
  // A try block instead of EXPECT_THROW, because the message has to be checked as well as the
  // type.
  try {
    doc->LoadFromBytes(Bytes("<!DOCTYPE r [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><r>a&xxe;</r>"), true);
    // Reached just when loading did not throw, which is a failure in itself.
    ADD_FAILURE() << "an external entity reference was accepted";
  } catch (const EDOMParseError& e) {
    EXPECT_NE(e.Message().find(u"External entity reference \"xxe\" is not allowed"), String::npos)
        << StringToUtf8(e.Message());
  }
}

// Internal entities in content read as their text (and their markup), as
// they do in attribute values.
TEST_F(XmlFacade, InternalEntitiesInTextAreExpanded) {
  // The ampersand is escaped twice. The parser resolves the first &#38; while reading the
  // declaration, which leaves A&#38;B, and the second when the entity is used, which gives A&B.
  auto doc = Load("<!DOCTYPE r [<!ENTITY co \"A&#38;#38;B\"><!ENTITY n \"&co; s.r.o.\">]><r>&n;!</r>");
  EXPECT_EQ(doc->GetElementText(), u"A&B s.r.o.!");
  EXPECT_EQ(doc->ReadAsString(u"missing", u"d"), u"d");
  // The saved text still has the document type in front of the root, so the comparison starts at
  // "<r>".
  EXPECT_EQ(Body(doc).substr(Body(doc).find("<r>")), "<r>A&amp;B s.r.o.!</r>");

  // Each &b; yields an element of its own, so r has the children a, b and b, and index 2 is the
  // second b with its attribute.
  auto marked = Load("<!DOCTYPE r [<!ENTITY b \"<b k='v'>x</b>\">]><r><a>1</a>&b;&b;</r>");
  EXPECT_EQ(marked->GetElementCount(), 3);
  EXPECT_EQ(marked->ReadAsString(u"b", u""), u"x");
  ASSERT_TRUE(marked->OpenElement(2));
  EXPECT_EQ(marked->GetAttributeValue(u"k"), u"v");
}

TEST_F(XmlFacade, InternalEntitiesInAttributesAreExpanded) {
  // The same nested entities as in the text test, so both places have to expand to the same
  // string.
  auto doc = Load("<!DOCTYPE r [<!ENTITY co \"A&#38;#38;B\"><!ENTITY n \"&co; s.r.o.\">]><r v=\"&n;!\"/>");
  EXPECT_EQ(doc->GetAttributeValue(u"v"), u"A&B s.r.o.!");
}

}  // namespace
