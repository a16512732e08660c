/*
 * Exercises an XML document class built on libxml2, from bytes to tree and back. The usual path is
 * to parse a short literal, read or change nodes through the root, then compare the saved bytes or
 * the exception. Malformed input fails on loading with EDOMParseError; bad names and misplaced
 * nodes fail at the call with EXMLDocError, and content that cannot be written fails only on
 * saving. One test swaps libxml2's process-wide error handlers and standard error, which the whole
 * test process shares, and puts them back before it ends.
 */
#include "base/lib/Core/uZRLXml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <functional>
#include <random>

#include "base/lib/Core/iZRLXmlFunc.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "TestSupport.h"

namespace {

using namespace zt;

// The span borrows the characters of `s`, so it must not outlive the string behind the view.
std::span<const Byte> Span(std::string_view s) {
  return {reinterpret_cast<const Byte*>(s.data()), s.size()};
}

// White space handling is set before the load because it decides which blank texts the load keeps.
// A failed load throws, so the caller gets only a loaded document. The default here is true, the
// opposite of a fresh TZRLXmlDocument.
IPtr<IZRLXMLDocument> Parse(std::string_view xml, bool preserveWhiteSpace = true) {
  IPtr<IZRLXMLDocument> doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  doc->SetPreserveWhiteSpace(preserveWhiteSpace);
  doc->LoadFromBytes(Span(xml));
  return doc;
}

// Cuts behind the first "?>", the end of the XML declaration. This needs an encoding in which the
// two characters are adjacent bytes: in UTF-16 a zero byte parts them, find returns npos, and npos
// + 2 wraps round to 1.
std::string Body(const IPtr<IZRLXMLDocument>& doc) {
  const std::string all = Text(doc->SaveToBytes());
  return all.substr(all.find("?>") + 2);
}

TEST(ZRLXmlDocument, NewDocumentsAreEmptyAndActive) {
  // An empty version falls back to 1.0. With no root element the document still saves, as a bare
  // declaration, but once inactive it refuses to.
  auto doc = ZRLXmlFunc::NewXmlDocument(u"");
  EXPECT_TRUE(doc->Active());
  EXPECT_EQ(doc->Version(), u"1.0");
  EXPECT_TRUE(doc->DocumentElement().IsNull());
  EXPECT_EQ(Text(doc->SaveToBytes()), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  doc->SetActive(false);
  EXPECT_THROW(doc->SaveToBytes(), EXMLDocError);
}

TEST(ZRLXmlDocument, SerialisesWithoutAddedLayout) {
  // A raw CR LF is read as one LF, as XML demands, while a CR given as a reference is text and
  // must leave as a reference, or the next load would turn it into LF. Attribute values come out
  // in double quotes whatever the input used, so an inner double quote has to be escaped. An
  // escaped ">" keeps "]]>" from appearing in plain text.
  const struct {
    const char* in;
    const char* out;
  } rows[] = {
      {"<A></A>", "<A/>"},                                  // no children: the short form
      {"<A>\r\n<B/> a&#13;b</A>", "<A>\n<B/> a&#13;b</A>"},   // a CR of the text survives
      {"<A k='a\"b' t=\"x&#9;y&#10;z\"/>", "<A k=\"a&quot;b\" t=\"x&#9;y&#10;z\"/>"},
      {"<A>a&gt;b&lt;c&amp;d \"'</A>", "<A>a&gt;b&lt;c&amp;d \"'</A>"},
      {"<A><![CDATA[x]]>y]]&gt;</A>", "<A><![CDATA[x]]>y]]&gt;</A>"},
      {"<A><!-- c --><?pi  data?><?empty?></A>", "<A><!-- c --><?pi data?><?empty?></A>"},
      {"<?pi x?><!--c--><A/><!--d-->", "<?pi x?><!--c--><A/><!--d-->"},
      {"<A xmlns='u' xmlns:p='v'><p:B p:k='1'/></A>", "<A xmlns=\"u\" xmlns:p=\"v\"><p:B p:k=\"1\"/></A>"},
      {"<A>&#x10000;é</A>", "<A>\xF0\x90\x80\x80\xC3\xA9</A>"},
  };
  for (const auto& row : rows) EXPECT_EQ(Body(Parse(row.in)), row.out) << row.in;
}

TEST(ZRLXmlDocument, PreserveWhiteSpaceDecidesAboutBlankText) {
  const char* xml = "<A> <B>\t</B>\n<C> x </C></A>";
  EXPECT_EQ(Body(Parse(xml, true)), "<A> <B>\t</B>\n<C> x </C></A>");
  // Blank-only texts go, even the tab that was the sole content of B, which then takes the short
  // form. The text of C holds a letter, so its outer blanks stay.
  EXPECT_EQ(Body(Parse(xml, false)), "<A><B/><C> x </C></A>");
  IPtr<IZRLXMLDocument> fresh(NewObject<TZRLXmlDocument>());
  EXPECT_FALSE(fresh->PreserveWhiteSpace());  // the platform's default
}

TEST(ZRLXmlDocument, ParseErrorsCarryReasonAndPlace) {
  auto doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  try {
    doc->LoadFromBytes(Span("<A>\n<B></A>"));
    FAIL() << "no error";
  } catch (const EDOMParseError& e) {
    EXPECT_EQ(e.Line, 2);
    EXPECT_NE(e.Reason.find(u"mismatch"), String::npos) << StringToUtf8(e.Reason);
    EXPECT_TRUE(e.Message().starts_with(e.Reason + u"\r\nLine: 2\r\nPosition: "));
  }
  // A failed load leaves the document inactive rather than empty and usable.
  EXPECT_FALSE(doc->Active());
}

// A byte the declared encoding lacks is named, wherever it stands (the
// parser itself only sees its input end early).
TEST(ZRLXmlDocument, UnconvertibleBytesAreNamed) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n";
  const std::string far(200000, 'x');
  const struct {
    std::string xml;
    const char* bytes;
    int line;
  } rows[] = {
      {decl + "<A><B>ab\x98 c</B></A>", "0x98 0x20", 2},
      {decl + "<A k=\"\x98\"/>", "0x98 0x22", 2},
      {decl + "<A>\n" + far + "\n\x81</A>", "0x81 0x3C", 4},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><A>ok</A>\n<B>\xFF", "", 2},
  };
  for (const auto& row : rows) {
    auto doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
    try {
      doc->LoadFromBytes(Span(row.xml));
      ADD_FAILURE() << "no error: " << row.xml.substr(0, 80);
    } catch (const EDOMParseError& e) {
      // The reason quotes the bad byte and the one after it, such as 0x98 and the blank 0x20. An
      // empty entry marks input that fails for its structure alone: 0xFF is a character in
      // ISO-8859-2, so no bytes may be blamed.
      if (*row.bytes) {
        EXPECT_NE(e.Reason.find(u"bytes " + Utf8ToString(row.bytes)), String::npos) << StringToUtf8(e.Reason);
        EXPECT_EQ(e.Line, row.line);
      } else {
        EXPECT_EQ(e.Reason.find(u"bytes"), String::npos) << StringToUtf8(e.Reason);
      }
      EXPECT_TRUE(e.Message().starts_with(e.Reason + u"\r\nLine: ")) << StringToUtf8(e.Message());
    }
  }
}

TEST(ZRLXmlDocument, ChildIndexingFollowsChanges) {
  auto doc = Parse("<R/>");
  const TZRLXmlNode root = doc->DocumentElement();
  for (int i = 0; i < 50; ++i) root.AddChild(S("E" + std::to_string(i)));
  // Forward, backward and scattered reads all answer the right child.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(root.Child(i).NodeName(), S("E" + std::to_string(i)));
  for (int i = 49; i >= 0; --i) ASSERT_EQ(root.Child(i).NodeName(), S("E" + std::to_string(i)));
  // Jumps both ways and the repeated 3 would expose a lookup that leans wrongly on the position of
  // the previous read.
  for (int i : {7, 42, 3, 3, 25, 0, 49}) ASSERT_EQ(root.Child(i).NodeName(), S("E" + std::to_string(i)));
  EXPECT_EQ(root.ChildCount(), 50);
  // After a removal the positions move up.
  root.Child(25);
  // The read of position 25 just before lies beyond the place of removal. With E10 gone, position
  // 25 must give E26; a position remembered from that read would still give E25.
  root.RemoveChild(root.Child(10));
  EXPECT_EQ(root.ChildCount(), 49);
  EXPECT_EQ(root.Child(25).NodeName(), u"E26");
  EXPECT_EQ(root.Child(10).NodeName(), u"E11");
  root.AddChild(u"Last");
  // The 49 remaining children fill positions 0 to 48, so the new one lands on 49 and 50 is out of
  // range.
  EXPECT_EQ(root.Child(49).NodeName(), u"Last");
  EXPECT_THROW(root.Child(50), EListError);
  EXPECT_THROW(root.Child(-1), EListError);
}

TEST(ZRLXmlDocument, AddedTextNodesStaySeparate) {
  auto doc = Parse("<R>a</R>");
  const TZRLXmlNode root = doc->DocumentElement();
  // libxml2's own xmlAddChild merges a text into an adjacent text node and frees the added one,
  // which would leave the caller's handle dangling. Here three nodes remain, though the saved text
  // no longer shows the seams.
  root.AppendChild(doc->CreateNode(u"b", ntText));
  root.AppendChild(doc->CreateNode(u"c", ntText));
  EXPECT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Text(), u"abc");
  EXPECT_EQ(Body(doc), "<R>abc</R>");
}

TEST(ZRLXmlDocument, NodesCannotBeInsertedTwiceOrIntoThemselves) {
  auto doc = Parse("<R><A><B/></A></R>");
  const TZRLXmlNode a = doc->DocumentElement().FirstChild();
  const TZRLXmlNode b = a.FirstChild();
  // AppendChild does not move a node: it has to be removed from its old parent first.
  EXPECT_THROW(doc->DocumentElement().AppendChild(b), EXMLDocError);  // still in the tree
  a.RemoveChild(b);
  EXPECT_EQ(b.NodeName(), u"B");  // a removed node can still be read
  EXPECT_THROW(a.RemoveChild(b), EXMLDocError);
  const TZRLXmlNode free = doc->CreateElement(u"F", u"");
  const TZRLXmlNode inner = free.AddChild(u"G");
  EXPECT_THROW(inner.AppendChild(free), EXMLDocError);  // would make a cycle
  a.AppendChild(b);  // a removed node may come back once
  a.AppendChild(free);
  // The refused calls above left no trace, so B and F appear once each.
  EXPECT_EQ(Body(doc), "<R><A><B/><F><G/></F></A></R>");
  auto other = Parse("<O/>");
  EXPECT_THROW(a.AppendChild(other->CreateNode(u"t", ntText)), EXMLDocError);  // another document's
  const TZRLXmlNode text = doc->CreateNode(u"t", ntText);
  EXPECT_THROW(text.AppendChild(doc->CreateNode(u"u", ntText)), EXMLDocError);  // into a text node
}

TEST(ZRLXmlDocument, InvalidNamesAreRefused) {
  auto doc = Parse("<R/>");
  const TZRLXmlNode root = doc->DocumentElement();
  // Empty, a leading digit, a blank, a second colon and markup characters: none of these forms a
  // qualified name. The check comes at the call, before the tree is touched, as the unchanged body
  // below confirms.
  for (const char16_t* bad : {u"", u"1a", u"a b", u"a:b:c", u"<x>"}) {
    EXPECT_THROW(root.AddChild(bad), EXMLDocError) << StringToUtf8(bad);
    EXPECT_THROW(root.SetAttribute(bad, u"v"), EXMLDocError) << StringToUtf8(bad);
  }
  EXPECT_EQ(Body(doc), "<R/>");
}

TEST(ZRLXmlDocument, TextNodesHaveNoChildren) {
  auto doc = Parse("<R>t</R>");
  const TZRLXmlNode text = doc->DocumentElement().FirstChild();
  // Changing a text node's children or attributes throws, but asking for them answers zero or no
  // value, so code that walks a tree can ask these questions of a text node too.
  EXPECT_THROW(text.AddChild(u"x"), EXMLDocError);
  EXPECT_THROW(text.SetAttribute(u"x", u"1"), EXMLDocError);
  EXPECT_EQ(text.ChildCount(), 0);
  EXPECT_EQ(text.AttributeCount(), 0);
  EXPECT_FALSE(text.FindAttribute(u"x"));
}

TEST(ZRLXmlDocument, AttributesListNamespaceDeclarationsFirst) {
  auto doc = Parse("<A k=\"1\" xmlns:p=\"u\" p:q=\"2\" xmlns=\"d\"/>");
  const TZRLXmlNode a = doc->DocumentElement();
  ASSERT_EQ(a.AttributeCount(), 4);
  // In the source k comes first and xmlns last. The index puts both declarations ahead, in their
  // own order, and then the ordinary attributes in theirs.
  const char16_t* names[] = {u"xmlns:p", u"xmlns", u"k", u"p:q"};
  const char16_t* values[] = {u"u", u"d", u"1", u"2"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.AttributeName(i), names[i]);
    EXPECT_EQ(a.AttributeValue(i), values[i]);
    EXPECT_EQ(a.FindAttribute(names[i]), String(values[i]));
  }
  EXPECT_EQ(a.NamespaceURI(), u"d");
  EXPECT_EQ(a.FindNamespaceURI(u"p"), String(u"u"));
  // The prefix xml is bound by the namespace standard without a declaration, whereas z is bound
  // nowhere and yields no value.
  EXPECT_EQ(a.FindNamespaceURI(u"xml"), String(u"http://www.w3.org/XML/1998/namespace"));
  EXPECT_FALSE(a.FindNamespaceURI(u"z"));
}

// What no well-formed document can hold is refused when the document is
// written, whichever way it got into the tree.
TEST(ZRLXmlDocument, OnlyWellFormedXmlIsWritten) {
  const struct {
    const char* What;
    std::function<void(IZRLXMLDocument&, TZRLXmlNode)> Make;
    const char16_t* Message;
  } rows[] = {
      {"\"--\" in a comment",
       [](IZRLXMLDocument& d, TZRLXmlNode r) { r.AppendChild(d.CreateNode(u"a--b", ntComment, u"")); },
       SXmlInvalidComment},
      {"a comment ending with \"-\"",
       [](IZRLXMLDocument& d, TZRLXmlNode r) { r.AppendChild(d.CreateNode(u"a-", ntComment, u"")); },
       SXmlInvalidComment},
      {"\"?>\" in a processing instruction",
       [](IZRLXMLDocument& d, TZRLXmlNode r) { r.AppendChild(d.CreateNode(u"pi", ntProcessingInstr, u"x?>y")); },
       SXmlInvalidPI},
      {"a control character in text", [](IZRLXMLDocument&, TZRLXmlNode r) { r.SetText(u"a\u0001b"); },
       u"The character U+0001 cannot be written in XML"},
      {"a control character in an attribute",
       [](IZRLXMLDocument&, TZRLXmlNode r) { r.SetAttribute(u"k", u"\x1F"); },
       u"The character U+001F cannot be written in XML"},
      {"a control character in a CDATA section",
       [](IZRLXMLDocument& d, TZRLXmlNode r) { r.AppendChild(d.CreateNode(u"\x0B", ntCData, u"")); },
       u"The character U+000B cannot be written in XML"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    auto doc = Parse("<r/>");
    // Runs outside the try block, so the change itself has to succeed; only SaveToBytes may
    // object.
    row.Make(*doc, doc->DocumentElement());
    try {
      doc->SaveToBytes();
      ADD_FAILURE() << "written";
    } catch (const EXMLDocError& e) {
      EXPECT_EQ(e.Message(), row.Message);
    }
  }
  // TAB, LF and CR stay what they are through a save and a load.
  auto doc = Parse("<r/>");
  doc->DocumentElement().SetAttribute(u"k", u"a\tb\nc\rd");
  doc->DocumentElement().SetText(u"x\ty\rz\n");
  // A parser turns a raw tab or line feed in an attribute value into a blank, so both leave as
  // references there. In text they survive as they are, and only the CR needs one.
  EXPECT_EQ(Body(doc), "<r k=\"a&#9;b&#10;c&#13;d\">x\ty&#13;z\n</r>");
  auto back = Parse(Body(doc));
  EXPECT_EQ(*back->DocumentElement().FindAttribute(u"k"), u"a\tb\nc\rd");
  EXPECT_EQ(back->DocumentElement().Text(), u"x\ty\rz\n");
}

// In an 8-bit encoding, a character it lacks is a character reference in
// text and attribute values and splits a CDATA section; where no reference
// can stand, it is refused. The document reads back the same.
TEST(ZRLXmlDocument, CharactersAnEightBitEncodingLacksAreReferences) {
  auto doc = Parse("<r/>");
  doc->SetEncoding(u"windows-1250");
  TZRLXmlNode r = doc->DocumentElement();
  r.SetAttribute(u"k", S("Жč€„"));
  r.AddChild(u"t").SetText(S("Ж 😀 č"));
  r.AppendChild(doc->CreateNode(S("xЖy]]>z"), ntCData, u""));
  const TBytes bytes = doc->SaveToBytes();
  const std::string body = Text(bytes).substr(Text(bytes).find("?>") + 2);
  // windows-1250 has č, € and „ as the bytes E8, 80 and 84, but neither Ж (U+0416, decimal 1046)
  // nor the emoji, whose two UTF-16 units must give the single reference 128512. The CDATA section
  // closes before Ж, lets the reference stand as plain text and opens again. The "]]>" in the
  // content is cut after "]]", so that it cannot end the section.
  EXPECT_EQ(body, "<r k=\"&#1046;\xE8\x80\x84\"><t>&#1046; &#128512; \xE8</t>"
                  "<![CDATA[x]]>&#1046;<![CDATA[y]]]]><![CDATA[>z]]></r>");
  auto back = Parse(Text(bytes));
  EXPECT_EQ(*back->DocumentElement().FindAttribute(u"k"), S("Жč€„"));
  EXPECT_EQ(back->DocumentElement().FirstChild().Text(), S("Ж 😀 č"));
  // Text joins the root's own CDATA pieces and the reference between them, and leaves out what
  // stands inside the element t.
  EXPECT_EQ(back->DocumentElement().Text(), S("xЖy]]>z"));

  const struct {
    const char* What;
    std::function<void(IZRLXMLDocument&, TZRLXmlNode)> Make;
  } refused[] = {
      {"element name", [](IZRLXMLDocument&, TZRLXmlNode n) { n.AddChild(S("Ж")); }},
      {"attribute name", [](IZRLXMLDocument&, TZRLXmlNode n) { n.SetAttribute(S("Жk"), u"v"); }},
      {"comment", [](IZRLXMLDocument& d, TZRLXmlNode n) { n.AppendChild(d.CreateNode(S("Ж"), ntComment, u"")); }},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.What);
    auto d = Parse("<r/>");
    d->SetEncoding(u"ISO-8859-2");
    // Ж is a letter that XML names allow, so these changes pass; the refusal comes from the output
    // encoding.
    row.Make(*d, d->DocumentElement());
    try {
      d->SaveToBytes();
      ADD_FAILURE() << "written";
    } catch (const EXMLDocError& e) {
      EXPECT_EQ(e.Message(), u"The character U+0416 cannot be written in the encoding \"ISO-8859-2\" here");
    }
  }
}

// A start tag with very many attributes costs libxml2 time quadratic in
// their number before any hook of ours sees it: the input is refused
// first, in any of its encodings, and from entity text as well.
TEST(ZRLXmlDocument, StartTagsWithTooManyAttributesAreRefused) {
  // The names a0, a1 and so on are all different, since a repeated attribute would be an error of
  // its own.
  auto tag = [](int attributes) {
    std::string xml = "<r";
    for (int i = 0; i < attributes; ++i) xml += " a" + std::to_string(i) + "=\"v\"";
    return xml + "/>";
  };
  // 1024 is the highest count that still loads.
  EXPECT_NO_THROW(Parse(tag(1024)));
  // Writes the byte order mark and widens each ASCII character with a zero byte, in front for
  // big-endian and behind for little-endian.
  auto utf16 = [](const std::string& ascii, bool big) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
      out += big ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
  };
  const std::string many = tag(40000);
  // In the last input the large tag sits inside a root element and behind a comment that itself
  // contains a tag, so the count has to get past both.
  for (const std::string& xml : {many, utf16(many, false), utf16(many, true),
                                 "<!-- <x a='1'> --><r>" + many + "</r>"}) {
    try {
      Parse(xml);
      ADD_FAILURE() << "a tag of 40000 attributes was parsed";
    } catch (const EDOMParseError& e) {
      EXPECT_EQ(e.Reason, u"An element has more than 1024 attributes");
    }
  }
  // Quotes, comments and CDATA sections do not count.
  std::string quoted = "<r a=\"";
  // Each of the three runs holds 2000 equals signs, far over the limit, yet the only real
  // attribute is a.
  for (int i = 0; i < 2000; ++i) quoted += "=";
  quoted += "\"><!--";
  for (int i = 0; i < 2000; ++i) quoted += " b=";
  quoted += "--><![CDATA[";
  for (int i = 0; i < 2000; ++i) quoted += " c=";
  quoted += "]]></r>";
  EXPECT_NO_THROW(Parse(quoted));
  // A tag made by an entity's replacement text.
  std::string entity = "<!DOCTYPE r [<!ENTITY e \"<x";
  // Single quotes are needed because the entity's value is itself enclosed in double quotes. The
  // tag comes into being only when &e; is expanded, so a look at the raw input alone would find no
  // such tag in the content.
  for (int i = 0; i < 1100; ++i) entity += " a" + std::to_string(i) + "='v'";
  entity += "/>\">]><r>&e;</r>";
  try {
    Parse(entity);
    ADD_FAILURE() << "an entity's tag of 1100 attributes was parsed";
  } catch (const EDOMParseError& e) {
    EXPECT_NE(e.Message().find(u"An element has more than 1024 attributes"), String::npos)
        << StringToUtf8(e.Message());
  }
}

// The count reads one-byte and UTF-16 input alike: over texts of tags,
// quotes, comments, CDATA sections, processing instructions and
// declarations, the refusal comes for the same texts in both.
TEST(ZRLXmlDocument, AttributeCountAgreesForUtf8AndUtf16) {
  // The last piece takes two bytes in UTF-8 and one unit in UTF-16, so positions in the two forms
  // drift apart.
  const char* pieces[] = {"<", ">", "\"", "'", "<!--", "-->", "<![CDATA[", "]]>", "<?", "?>", "<!", "[", "]",
                          "</", "x", " ", "=", "\xC3\xA1"};
  // One run stays below the limit of 1024, while two in the same tag make 1200 and exceed it.
  const std::string equals(600, '=');
  // The fixed seed gives the same 300 texts on every run, so a failure can be repeated.
  std::mt19937 random(38);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::string xml;
    for (int n = 0; n < 40; ++n) xml += random() % 4 == 0 ? equals : pieces[random() % std::size(pieces)];
    std::string utf16 = "\xFF\xFE";
    // Low byte first, to match the mark FF FE.
    for (const char16_t c : rtl::Utf8ToString(xml)) utf16 += {char(c & 0xFF), char(c >> 8)};
    const auto refusedForAttributes = [](const std::string& text) {
      try {
        Parse(text);
      } catch (const EDOMParseError& e) {
        // These random texts may be malformed in other ways too; a different reason counts as not
        // refused.
        return e.Reason == u"An element has more than 1024 attributes";
      }
      return false;
    };
    const bool narrow = refusedForAttributes(xml);
    ASSERT_EQ(narrow, refusedForAttributes(utf16)) << xml;
    refused += narrow;
  }
  // Agreement would prove little if nearly all texts or nearly none were refused, so both outcomes
  // must occur more than 30 times in the 300 rounds.
  EXPECT_GT(refused, 30);
  EXPECT_LT(refused, 270);
}

// The module lives in the host's process: parsing changes none of
// libxml2's process-wide state, and nothing it has to say reaches the
// host's standard error or the host's own error handlers.
int gHostErrors = 0;
void HostGenericError(void*, const char*, ...) { ++gHostErrors; }
void HostStructuredError(void*, xmlErrorPtr) { ++gHostErrors; }

TEST(ZRLXmlDocument, LibxmlStateOfTheHostIsLeftAlone) {
  // Read before the first parse, to be compared with the loader in place after the last.
  const xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
  xmlSetGenericErrorFunc(nullptr, &HostGenericError);
  xmlSetStructuredErrorFunc(nullptr, &HostStructuredError);
  gHostErrors = 0;
  // Empties the buffer into the real standard error, so that older output is not counted as
  // libxml2's. The second flush, before the descriptor is put back, drives anything still buffered
  // into the capture file.
  fflush(stderr);
  char path[] = "/tmp/zrlxml_err_XXXXXX";
  const int capture = ::mkstemp(path);
  ASSERT_GE(capture, 0);
  // Swapping descriptor 2 itself catches direct writes as well as those through stderr; the
  // duplicate is what allows the original to be put back.
  const int saved = ::dup(2);
  ::dup2(capture, 2);
  // The inputs fail in different ways: crossed tags, an undefined entity, an unknown encoding, an
  // external entity and UTF-16 cut off inside a character. The external entity has to be an error,
  // not a way to read the file.
  for (const char* xml : {"<a><b></a>", "<a>&undefined;</a>", "<?xml version=\"1.0\" encoding=\"no-such\"?><a/>",
                          "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>", "\xFF\xFE<"}) {
    EXPECT_THROW(Parse(xml), EDOMParseError) << xml;
  }
  fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  // The offset of the file's end is the number of bytes that reached standard error during the
  // parses.
  const off_t written = ::lseek(capture, 0, SEEK_END);
  ::close(capture);
  ::unlink(path);
  EXPECT_EQ(written, 0) << "libxml2 wrote to standard error";
  EXPECT_EQ(gHostErrors, 0);
  EXPECT_EQ(xmlGetExternalEntityLoader(), loader);
  EXPECT_EQ(xmlGenericError, &HostGenericError);
  EXPECT_EQ(xmlStructuredError, &HostStructuredError);
  // Null brings back libxml2's defaults, so that later tests in this process do not run into the
  // handlers above.
  xmlSetGenericErrorFunc(nullptr, nullptr);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TEST(ZRLXmlDocument, UnknownOutputEncodingIsAnError) {
  auto doc = Parse("<A/>");
  // The unknown name is accepted here and fails only on saving. The failure does not spoil the
  // document, which saves once the encoding is a known one.
  doc->SetEncoding(u"no-such-encoding");
  EXPECT_THROW(doc->SaveToBytes(), EXMLDocError);
  doc->SetEncoding(u"ISO-8859-2");
  EXPECT_EQ(Body(doc), "<A/>");
}

TEST(ZRLXmlDocument, FilesRoundTrip) {
  char path[] = "/tmp/zrlxml_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // mkstemp both picks the name and creates the file; only the name is needed from here on.
  close(fd);
  auto doc = Parse("<A>Žltý</A>");
  doc->SetEncoding(u"UTF-16LE");
  doc->SaveToFile(S(path));
  auto back = ZRLXmlFunc::NewXmlDocument(u"1.0");
  back->LoadFromFile(S(path));
  EXPECT_EQ(back->DocumentElement().Text(), u"Žltý");
  EXPECT_EQ(back->Encoding(), u"UTF-16LE");

  // A document that cannot be written leaves the file as it was.
  doc->SetEncoding(u"no-such-encoding");
  EXPECT_THROW(doc->SaveToFile(S(path)), EXMLDocError);
  back->LoadFromFile(S(path));
  EXPECT_EQ(back->DocumentElement().Text(), u"Žltý");
  std::remove(path);

  EXPECT_THROW(back->LoadFromFile(u"/nonexistent/dir/x.xml"), EFOpenError);
  // The encoding is still the unknown one, and its error wins over the bad path: the bytes are
  // made before the file is opened, which is also what spares an existing file. With UTF-8 set,
  // the path error comes through.
  EXPECT_THROW(doc->SaveToFile(u"/nonexistent/dir/x.xml"), EXMLDocError);
  doc->SetEncoding(u"UTF-8");
  EXPECT_THROW(doc->SaveToFile(u"/nonexistent/dir/x.xml"), EFCreateError);
}

TEST(ZRLXmlDocument, StreamsRoundTrip) {
  auto doc = Parse("<A x=\"1\"/>");
  TBytesStream s;
  doc->SaveToStream(&s);
  // Saving leaves the position behind the last byte, so without the rewind the load would start at
  // the end.
  s.SetPosition(0);
  auto back = ZRLXmlFunc::NewXmlDocument(u"1.0");
  back->LoadFromStream(&s);
  EXPECT_EQ(back->DocumentElement().FindAttribute(u"x"), String(u"1"));
}

TEST(ZRLXmlDocument, ReplaceDocumentElementMovesANodeAndKeepsItsNamespaces) {
  auto doc = Parse("<Old xmlns:p=\"u\"><p:New><p:X/></p:New></Old>");
  const TZRLXmlNode old = doc->DocumentElement();
  const TZRLXmlNode moved = old.FirstChild();
  // The node is still a child of Old; unlike AppendChild, this call takes it out of its parent
  // itself.
  doc->ReplaceDocumentElement(moved);
  EXPECT_EQ(doc->DocumentElement(), moved);
  EXPECT_EQ(old.ChildCount(), 0);
  EXPECT_EQ(old.NodeName(), u"Old");  // set aside, still readable
  // The prefix's declaration, which stayed behind, is repeated on the new root.
  auto again = Parse(Body(doc));
  EXPECT_EQ(again->DocumentElement().NamespaceURI(), u"u");
}

TEST(ZRLXmlFunc, NameRoutines) {
  // Without a colon the prefix is empty and the whole name is the local name.
  EXPECT_TRUE(ZRLCustomXmlFunc::IsPrefixed(u"p:a"));
  EXPECT_FALSE(ZRLCustomXmlFunc::IsPrefixed(u"a"));
  EXPECT_EQ(ZRLCustomXmlFunc::ExtractPrefix(u"p:a"), u"p");
  EXPECT_EQ(ZRLCustomXmlFunc::ExtractPrefix(u"a"), u"");
  EXPECT_EQ(ZRLCustomXmlFunc::ExtractLocalName(u"p:a"), u"a");
  EXPECT_EQ(ZRLCustomXmlFunc::ExtractLocalName(u"a"), u"a");
}

TEST(ZRLXmlFunc, FormatXMLDataPutsOneNodeOnALine) {
  // Blanks between elements give way to CR LF and two spaces per level, while B, which holds only
  // text, stays on one line. The declaration is kept, and no line end follows the last tag.
  EXPECT_EQ(ZRLCustomXmlFunc::FormatXMLData(
                u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><A k=\"1\"><B>t</B>  <C><D/><!--c--></C></A>"),
            u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
            u"<A k=\"1\">\r\n"
            u"  <B>t</B>\r\n"
            u"  <C>\r\n"
            u"    <D/>\r\n"
            u"    <!--c-->\r\n"
            u"  </C>\r\n"
            u"</A>");
  // An element that mixes text and elements stays as it is, because added layout would become part
  // of its text.
  EXPECT_EQ(ZRLCustomXmlFunc::FormatXMLData(u"<A>x<B/></A>"), u"<A>x<B/></A>");
  EXPECT_THROW(ZRLCustomXmlFunc::FormatXMLData(u"<A>"), EDOMParseError);
}

}  // namespace
