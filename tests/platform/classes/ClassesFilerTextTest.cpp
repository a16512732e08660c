// The text form of component streams: how a tree with nested objects,
// collections, lists and bytes reads, exact round trips both ways, and text
// that does not follow the form refused by line.
#include "platform/classes/ClassesFilerText.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classes/ClassesFilerTestSupport.h"

namespace filertexttest {

using namespace vcl;
using filertest::DescribeTree;
using filertest::StreamBytes;
using rtl::String;

// Works on bytes alone and creates no components, so it also takes streams that no tree could have
// written.
std::string TextOf(const std::string& binary) {
  rtl::TMemoryStream in, out;
  in.WriteBuffer(binary.data(), Integer(binary.size()));
  in.SetPosition(0);
  ComponentStreamToText(&in, &out);
  return StreamBytes(out);
}

// Text that breaks the form makes this throw EComponentReadError, on which the last test relies.
std::string BinaryOf(const std::string& text) {
  rtl::TMemoryStream in, out;
  in.WriteBuffer(text.data(), Integer(text.size()));
  in.SetPosition(0);
  ComponentTextToStream(&in, &out);
  return StreamBytes(out);
}

// Compares the whole text, so the order of properties, the indentation and the omissions all
// count. Values at their defaults do not appear: the font name is missing, and so is the width of
// the nested item, which is still 64.
TEST(ComponentText, ATreeReadsAsAPersonExpects) {
  filertest::RegisterFilerTestClasses();
  filertest::TFtRoot root(nullptr);
  filertest::FillSample(root);
  const std::string expected =
      "object Sample: TFtRoot\n"
      "  Caption = 'Kořeň \"1\"'\n"
      "  Count = 1\n"
      "  Small = 200\n"
      "  Big = 1099511627776\n"
      "  Letter = 381\n"
      "  Ratio = 0.1\n"
      "  Shape = shStar\n"
      "  Shapes = [shRound, shStar]\n"
      "  Flag = True\n"
      "  Font.Size = 12\n"
      "  Font.Style = [shSquare]\n"
      "  Lines.Strings = (\n"
      "    'first line'\n"
      "    '')\n"
      "  Items = <\n"
      "    item\n"
      "      Title = 'Item 0'\n"
      "      Width = 0\n"
      "      Sub = <>\n"
      "    end\n"
      "    item\n"
      "      Title = 'Item 1'\n"
      "      Width = 10\n"
      "      Link = First\n"
      "      Sub = <>\n"
      "    end\n"
      "    item\n"
      "      Title = 'Item 2'\n"
      "      Width = 20\n"
      "      Sub = <\n"
      "        item\n"
      "          Title = 'nested'\n"
      "          Link = Deep\n"
      "          Sub = <>\n"
      "        end>\n"
      "    end>\n"
      "  Extra = 'extra'\n"
      "  component Timer1: TFtNode\n"
      "    Count = 2\n"
      "    Items = <>\n"
      "  end\n"
      "  object First: TFtNode\n"
      "    Count = 3\n"
      "    Items = <>\n"
      "    Buddy = Deep\n"
      "    OnPing = Pinged\n"
      "    Cells = (\n"
      "      1\n"
      "      -2\n"
      "      300000)\n"
      "  end\n"
      "  object Second: TFtNode\n"
      "    Count = 4\n"
      "    Items = <>\n"
      "    object Deep: TFtNode\n"
      "      Count = 5\n"
      "      Items = <>\n"
      "      Buddy = Sample\n"
      "      Extra = -7.25\n"
      "      Blob = {\n"
      "        0001FF7A}\n"
      "    end\n"
      "  end\n"
      "end\n";
  const String text = ComponentToText(&root);
  EXPECT_EQ(rtl::StringToUtf8(text), expected);

  // Created without an owner, so the test frees it.
  TComponent* copy = ComponentFromText(text, nullptr);
  // Descriptions are compared rather than pointers or bytes, which also shows that references and
  // parents were restored by name.
  EXPECT_EQ(DescribeTree(copy), DescribeTree(&root));
  rtl::FreeObject(copy);
}

// Compares bytes, not values, since several of the values used here cannot be checked with ==.
TEST(ComponentText, BinaryAndTextConvertIntoEachOtherExactly) {
  filertest::RegisterFilerTestClasses();
  filertest::TFtRoot root(nullptr);
  filertest::FillSample(root);
  // Values the sample lacks: awkward strings, floats at the edges, a long
  // block, nil, an empty list, an unnamed component.
  root.SetCaption(String(u"a'b\tc\r\n") + rtl::Char(0xD800) + u"é😀" + rtl::Char(0));
  // Negative zero equals 0.0 in a comparison, so only the bytes show whether its sign survived.
  root.SetRatio(-0.0);
  root.SetBlob(std::string(100, '\x5A'));
  // Owned by the root, which destroys it; it has neither a name nor a parent.
  auto* unnamed = new filertest::TFtNode(&root);
  unnamed->SetRatio(1e300);
  // The smallest positive double, a fraction with no finite decimal form, infinity, and a NaN,
  // which is not even equal to itself.
  for (double ratio : {5e-324, 1.0 / 3, std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(ratio);
    unnamed->SetRatio(ratio);
    rtl::TMemoryStream stream;
    WriteComponentToStream(&stream, &root);
    const std::string binary = StreamBytes(stream);
    const std::string text = TextOf(binary);
    EXPECT_EQ(BinaryOf(text), binary);
    // The second direction: text made from the converted binary must be the same text again,
    // character by character.
    EXPECT_EQ(TextOf(BinaryOf(text)), text);
  }
  // Built by hand, because a node without cells writes no `Cells` entry at all and so could not
  // produce the empty list.
  filertest::TStreamBuilder b;
  const std::string bytes =
      b.Root().Prop("Buddy").Tag(rtl::vaNil).Prop("Cells").List().EndList().End().End().Bytes();
  EXPECT_EQ(TextOf(bytes), "object R: TFtRoot\n  Buddy = nil\n  Cells = ()\nend\n");
  EXPECT_EQ(BinaryOf(TextOf(bytes)), bytes);
}

// Each message carries its line number, so these cases also check that lines are counted rightly.
TEST(ComponentText, TextThatDoesNotFollowTheFormIsRefusedByLine) {
  struct Case {
    const char* text;
    const char16_t* message;
  };
  const Case cases[] = {
      {"", u"line 1: 'object' expected"},
      {"object A: TFtRoot\n  Count = \nend\n", u"line 3: A value expected"},
      {"object A: TFtRoot\n  Count 5\nend\n", u"line 2: '=' expected"},
      {"object A: TFtRoot\n  Caption = 'open\nend\n", u"line 2: Unterminated string"},
      {"object A: TFtRoot\n  Caption = #70000\nend\n", u"line 2: Invalid character code"},
      {"object A: TFtRoot\n  Count = 99999999999999999999\nend\n", u"line 2: Invalid number"},
      {"object A: TFtRoot\n  Blob = {0A0}\nend\n", u"line 2: An odd number of hexadecimal digits"},
      {"object A: TFtRoot\n  Blob = {0G}\nend\n", u"line 2: A hexadecimal digit expected"},
      {"object A: TFtRoot\n  Shapes = [a b]\nend\n", u"line 2: ',' expected"},
      {"object A: TFtRoot\n  1x = 1\nend\n", u"line 2: Invalid number"},
      {"object A: TFtRoot\n  x..y = 1\nend\n", u"line 2: Invalid property name"},
      {"object A: TFtRoot\n  Items = <\n    item\n  >\nend\n", u"line 4: 'end' expected"},
      {"object A: TFtRoot\nend\nend\n", u"line 3: Text after the last end"},
      {"object A: TFtRoot\n  object B: TFtNode\n  end\n  Count = 1\nend\n", u"line 4: 'end' expected"},
      {"object A: TFtRoot\n  Count = 1 ; \nend\n", u"line 2: Unexpected character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      BinaryOf(c.text);
      // Reached only if the text was accepted, since a refusal leaves the block by exception.
      ADD_FAILURE() << "accepted";
    } catch (const EComponentReadError& e) {
      // Looks for the expected words anywhere in the message, so text around them does not matter.
      EXPECT_NE(e.Message().find(c.message), String::npos) << rtl::StringToUtf8(e.Message());
    }
  }
  // Nesting is bounded as in the binary form.
  std::string deep = "object A: TFtRoot\n  Cells = ";
  for (int i = 0; i < 64; ++i) deep += "(";
  deep += "\nend\n";
  EXPECT_THROW(BinaryOf(deep), EComponentReadError);
  // 63 lists inside each other, all closed, must still pass. Only the form is converted and no
  // node reads it, so it does not matter that `Cells` holds integers.
  std::string fits = "object A: TFtRoot\n  Cells = " + std::string(63, '(') + std::string(63, ')') + "\nend\n";
  EXPECT_NO_THROW(BinaryOf(fits));
}

}  // namespace filertexttest
