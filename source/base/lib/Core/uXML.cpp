// The XML document facade: the cursor operations, the typed texts, node
// copies between documents and the path routines of `CFxXML`.
//
// The facade works only through the document wrapper (iZRLXml.h); it never
// sees the parser. The private helpers at the top stand in for run-time
// library routines of the framework that are not there yet (the
// "yyyymmdd", "." number and "A"/"N" codecs) and keep their behaviour.
#include "base/lib/Core/uXML.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <bit>

#include "base/lib/Core/iZRLXmlFunc.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlDateTime.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlLocale.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLStrings.h"

namespace zt {

namespace {

// ---------------------------------------------------------------------------
// Run-time library stand-ins

// "yyyymmdd"; the date-time 0 gives the empty text.
String DateToYMDText(TDateTime value) {
  return value == 0 ? String() : FormatDateTime(u"yyyymmdd", value);
}

// Exactly eight digits "yyyymmdd" give that date at time 0; anything else
// gives the null date 0.
TDateTime YMDTextToDate(StringView s) {
  if (s.size() != 8) return 0;
  for (Char c : s)
    if (!IsAsciiDigit(c)) return 0;
  // Reads one digit group. Four digits reach 9999 at most, which fits a Word.
  auto num = [&](size_t from, size_t len) {
    Word v = 0;
    for (size_t i = from; i < from + len; ++i) v = Word(v * 10 + (s[i] - u'0'));
    return v;
  };
  TDateTime d = 0;
  // Eight digits need not be a calendar date: "20240230" passes the digit check, TryEncodeDate
  // refuses it, and the answer is 0.
  return TryEncodeDate(num(0, 4), num(4, 2), num(6, 2), d) ? d : 0;
}

// Blank gives 0; read with "." as decimal separator, then with the
// process's one; anything else gives 0.
double DotTextToFloat(StringView s) {
  if (ZRLString::IsBlank(s)) return 0;
  // A copy, so the process-wide settings keep their own separator. On a process that uses a comma,
  // "1.5" is read by the first attempt and "1,5" by the second.
  TFormatSettings dot = FormatSettings;
  dot.DecimalSeparator = u'.';
  double v = 0;
  if (TryStrToFloat(s, v, dot)) return v;
  if (TryStrToFloat(s, v, FormatSettings)) return v;
  return 0;
}

// Everything but a single "A" in either case is false, including "N", "1" and the empty text.
bool ANToBool(StringView s) { return s == u"A" || s == u"a"; }

// ---------------------------------------------------------------------------
// Names

bool IsAsciiName(std::string_view s) {
  // Tests eight bytes at a time: the mask picks the top bit of each byte, which is set only beyond
  // ASCII. A name of 19 bytes takes two such steps and then three single bytes. memcpy is used
  // because the data may not be aligned for a 64-bit read.
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// 'A' (65) plus 32 is 'a' (97). Bytes from 0x80 up pass through unchanged, whether char is signed
// or not.
constexpr char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// A name to look for among nodes, compared ignoring letter case as the
// platform's locale-aware comparison does. Plain ASCII names are compared on
// the document's own bytes (lower-cased once here) without building
// strings; a node name beyond ASCII, or a key beyond ASCII or longer than a
// name usually is, is compared by the locale.
class TNameKey {
 public:
  // Stops at the first character beyond ASCII. The length is tested first, so a name longer than
  // kLongest never writes to fLower.
  explicit TNameKey(StringView name) : fName(name), fAscii(name.size() <= kLongest) {
    for (size_t i = 0; fAscii && i < name.size(); ++i) {
      fAscii = name[i] < 0x80;
      fLower[i] = AsciiLowerChar(char(name[i]));
    }
    fSize = fAscii ? name.size() : 0;
  }

  // Plain ASCII (and short): then Lower() and Size() are the name
  // lower-cased.
  bool Ascii() const { return fAscii; }
  // Not zero-terminated; read it only together with Size(), and only while Ascii() holds.
  const char* Lower() const { return fLower; }
  size_t Size() const { return fSize; }

  // Tries the cheap byte comparison first and turns to the locale only where bytes cannot decide.
  // A node with a prefix is compared as prefix, colon and local name without joining them.
  bool Matches(TZRLXmlNode node) const {
    if (!fAscii) return AnsiSameText(fName, node.NodeName());
    const std::string_view prefix = node.PrefixUtf8(), local = node.LocalNameUtf8();
    if (prefix.empty()) {
      if (local.size() == fSize) {
        size_t i = 0;
        while (i < fSize && static_cast<unsigned char>(local[i]) < 0x80 && AsciiLowerChar(local[i]) == fLower[i]) ++i;
        // The loop ended early, so position i differs or is beyond ASCII. Everything before i was
        // plain and equal, which is why testing the rest of the name is enough.
        if (i == fSize) return true;
        // A difference between plain ASCII names is final.
        if (IsAsciiName(local.substr(i))) return false;
      } else if (IsAsciiName(local)) {
        // Sizes settle the matter for plain names only: a node name beyond ASCII takes several
        // UTF-8 bytes per character, so its byte count says nothing about its length in
        // characters.
        return false;
      }
      return AnsiSameText(fName, node.NodeName());
    }
    if (IsAsciiName(prefix) && IsAsciiName(local)) {
      // For the key "ns:Item" and a node with prefix "ns", the sizes are 7 and 2 + 1 + 4, and the
      // colon must stand at index 2. The size test has to come first, as it keeps that index
      // inside the filled part of fLower.
      if (fSize != prefix.size() + 1 + local.size() || fLower[prefix.size()] != ':') return false;
      for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLowerChar(prefix[i]) != fLower[i]) return false;
      for (size_t i = 0; i < local.size(); ++i)
        if (AsciiLowerChar(local[i]) != fLower[prefix.size() + 1 + i]) return false;
      return true;
    }
    return AnsiSameText(fName, node.NodeName());
  }

 private:
  static constexpr size_t kLongest = 64;
  // A view, not a copy: the text given to the constructor must outlive the key.
  StringView fName;
  bool fAscii;
  size_t fSize = 0;
  char fLower[kLongest];
};

// Both encoding lookups of the facade read this one table, so a new row works in either direction.
const struct {
  Integer CodePage;
  const char16_t* Name;
} kEncodings[] = {
    {65001, u"UTF-8"},
    {1200, u"UTF-16LE"},
    {1250, u"windows-1250"},
    {1252, u"windows-1252"},
};

}  // namespace

// ---------------------------------------------------------------------------
// TZtXMLDOMDocument

IPtr<IZtXMLDOMDocument> TZtXMLDOMDocument::CreateFrom(const TZtXMLDOMDocument& document) {
  auto* clone = NewObject<TZtXMLDOMDocument>();
  IPtr<IZtXMLDOMDocument> result(clone);
  // The clone shares the document and gets its own cursor. Moving one cursor leaves the other
  // where it is, but an edit made through either facade is seen by both.
  clone->fXMLDocument = document.fXMLDocument;
  clone->fNode = document.fNode;
  return result;
}

TZtXMLDOMDocument& TZtXMLDOMDocument::FacadeOf(const IPtr<IZtXMLDOMDocument>& document) {
  // A null pointer casts to null as well, so the assertion catches a missing document along with
  // another implementation of the interface. The returned reference lasts only as long as someone
  // holds the document.
  auto* facade = dynamic_cast<TZtXMLDOMDocument*>(document.get());
  ZT_ASSERT(facade != nullptr);
  return *facade;
}

// An empty cursor stands for the document element, so a freshly loaded document can be read
// without OpenRoot. Most operations reach the document through here and rely on this assertion for
// the case that none is loaded.
TZRLXmlNode TZtXMLDOMDocument::Current() const {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  return fNode ? fNode : fXMLDocument->DocumentElement();
}

TZRLXmlNode TZtXMLDOMDocument::FindChild(StringView name) const {
  const TNameKey key(name);
  for (TZRLXmlNode c = Current().FirstChild(); c; c = c.NextSibling())
    if (key.Matches(c)) return c;
  return {};
}

bool TZtXMLDOMDocument::WriteElement(StringView name, StringView text) {
  const TZRLXmlNode child = FindChild(name);
  // A missing child is reported, not created; AddChildElementWithText adds one.
  if (!child) return false;
  if (child.NodeType() == ntText) {
    child.SetNodeValue(text);
  } else {
    for (TZRLXmlNode c = child.FirstChild(); c; c = c.NextSibling())
      if (c.NodeType() == ntText) c.SetNodeValue(text);
  }
  return true;
}

IPtr<IZtXMLDOMDocument> TZtXMLDOMDocument::Clone() { return CreateFrom(*this); }

void TZtXMLDOMDocument::SaveToStream(TStream* stream, Integer encodingCodePage) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  // The encoding belongs to the document, which clones share. It is put back on success and on
  // failure, since otherwise one save would change the encoding of later ones.
  const String remembered = Encoding();
  // An unsupported code page fails inside GetXMLEncodingName, before the document is changed and
  // so before there is anything to restore.
  SetEncoding(GetXMLEncodingName(encodingCodePage));
  try {
    fXMLDocument->SaveToStream(stream);
  } catch (...) {
    SetEncoding(remembered);
    throw;
  }
  SetEncoding(remembered);
}

void TZtXMLDOMDocument::SaveToStream(TStream* stream) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  fXMLDocument->SaveToStream(stream);
}

void TZtXMLDOMDocument::SaveToFile(StringView fileName, Integer encodingCodePage) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  // The document is serialised before the file is opened, so a failure
  // leaves an existing file as it was.
  const String remembered = Encoding();
  SetEncoding(GetXMLEncodingName(encodingCodePage));
  try {
    fXMLDocument->SaveToFile(fileName);
  } catch (...) {
    SetEncoding(remembered);
    throw;
  }
  SetEncoding(remembered);
}

void TZtXMLDOMDocument::SaveToFile(StringView fileName) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  fXMLDocument->SaveToFile(fileName);
}

void TZtXMLDOMDocument::SaveToBytes(TBytes& bytes, Integer encodingCodePage) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  // Nothing is put back here, so the document keeps this encoding for later saves and for
  // GetElementData.
  SetEncoding(GetXMLEncodingName(encodingCodePage));
  bytes = fXMLDocument->SaveToBytes();
}

void TZtXMLDOMDocument::SaveToBytes(TBytes& bytes) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  bytes = fXMLDocument->SaveToBytes();
}

String TZtXMLDOMDocument::GetPreviewString() {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  return fXMLDocument->GetTrimmedXML();
}

bool TZtXMLDOMDocument::LoadFromStream(TStream* stream, bool skipWhiteSpace) {
  // The old document and cursor go first and the new document is stored only after it has been
  // read. A load that throws therefore leaves the facade without a document, and the next
  // Current() asserts. Failure is reported by exception; the returned value is true whenever the
  // call returns.
  fNode = {};
  fXMLDocument = nullptr;
  fLastErrors.clear();
  IPtr<IZRLXMLDocument> doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  // Has to be set before loading, because it governs what the parser keeps. The flag is the
  // reverse of the parameter.
  doc->SetPreserveWhiteSpace(!skipWhiteSpace);
  doc->LoadFromStream(stream);
  fXMLDocument = doc;
  return true;
}

bool TZtXMLDOMDocument::LoadFromFile(StringView fileName, bool skipWhiteSpace) {
  // The same order as in LoadFromStream: drop, read, then store.
  fNode = {};
  fXMLDocument = nullptr;
  fLastErrors.clear();
  IPtr<IZRLXMLDocument> doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  doc->SetPreserveWhiteSpace(!skipWhiteSpace);
  doc->LoadFromFile(fileName);
  fXMLDocument = doc;
  return true;
}

bool TZtXMLDOMDocument::LoadFromBytes(const TBytes& bytes, bool skipWhiteSpace) {
  fNode = {};
  fXMLDocument = nullptr;
  fLastErrors.clear();
  IPtr<IZRLXMLDocument> doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  doc->SetPreserveWhiteSpace(!skipWhiteSpace);
  doc->LoadFromBytes(bytes);
  fXMLDocument = doc;
  return true;
}

void TZtXMLDOMDocument::CreateEmpty(StringView documentElementName, StringView namespaceURI) {
  fNode = {};
  fXMLDocument = nullptr;
  fLastErrors.clear();
  IPtr<IZRLXMLDocument> doc = ZRLXmlFunc::NewXmlDocument(u"1.0");
  doc->SetEncoding(u"UTF-8");
  const TZRLXmlNode root = doc->CreateElement(documentElementName, namespaceURI);
  doc->ReplaceDocumentElement(root);
  fXMLDocument = doc;
  // The cursor is set on the new root at once, so children can be added straight away.
  fNode = root;
}

void TZtXMLDOMDocument::AppendDocument(const IPtr<IZtXMLDOMDocument>& document) {
  TZtXMLDOMDocument& source = FacadeOf(document);
  ZT_ASSERT_MSG(source.fXMLDocument, SXmlNoDocument);
  // Copies from the source's document element, wherever the source's cursor stands, and leaves
  // this cursor on the copy. LoadFromDocument starts from the source's cursor instead.
  const IPtr<IZRLXMLDocument> keep = source.fXMLDocument;
  fNode = CopyNode(keep->DocumentElement(), Current());
}

void TZtXMLDOMDocument::LoadFromDocument(const IPtr<IZtXMLDOMDocument>& document, bool intoRoot) {
  TZtXMLDOMDocument& source = FacadeOf(document);
  // The source's document stays alive even when it is this facade's own,
  // which CreateEmpty drops.
  const IPtr<IZRLXMLDocument> keep = source.fXMLDocument;
  // Must be read before CreateEmpty, which resets the cursor and would lose the starting node when
  // source and target are the same facade.
  const TZRLXmlNode from = source.Current();
  if (intoRoot) {
    // CopyNode needs a parent to attach to, so the copy is first made under a temporary root and
    // then takes that root's place.
    CreateEmpty(u"Dummy", u"");
    const TZRLXmlNode copy = CopyNode(from, Current());
    fXMLDocument->ReplaceDocumentElement(copy);
    OpenRoot();
  } else {
    fNode = CopyNode(from, Current());
    // CopyNode's result became the cursor, so stepping to its parent brings the cursor back to the
    // node that received the copy.
    OpenParent();
  }
}

// Copies one node without its children and attaches it to the parent; CopyNode supplies the walk.
// The new nodes are made by this facade's document, so the parent must belong to it.
TZRLXmlNode TZtXMLDOMDocument::CopyOne(TZRLXmlNode source, TZRLXmlNode parent) {
  switch (source.NodeType()) {
    case ntElement: {
      const TZRLXmlNode e = parent.AddChild(source.NodeName());
      // Attributes come before the namespace check below, since an xmlns attribute among them may
      // already bind the prefix.
      const Integer count = source.AttributeCount();
      for (Integer i = 0; i < count; ++i) e.SetAttribute(source.AttributeName(i), source.AttributeValue(i));
      // A prefix declared above the copied node in the source is declared
      // on the copy, so that the copy keeps its namespace.
      const String prefix = e.Prefix();
      if (!prefix.empty() && e.NamespaceURI().empty() && !source.NamespaceURI().empty())
        e.SetAttribute(u"xmlns:" + prefix, source.NamespaceURI());
      return e;
    }
    case ntText:
    case ntComment: {
      const std::optional<String> value = source.NodeValue();
      // A null node tells CopyNode that nothing was attached.
      if (!value) return {};
      const TZRLXmlNode n = fXMLDocument->CreateNode(*value, source.NodeType());
      parent.AppendChild(n);
      return n;
    }
    case ntCData: {
      const TZRLXmlNode n = fXMLDocument->CreateNode(source.NodeValue().value_or(String()), ntCData);
      parent.AppendChild(n);
      return n;
    }
    case ntEntityRef:
    case ntProcessingInstr: {
      const TZRLXmlNode n = fXMLDocument->CreateNode(source.NodeName(), source.NodeType(),
                                                     source.NodeValue().value_or(String()));
      parent.AppendChild(n);
      return n;
    }
    default:
      // AssertFailed must not return, because no value follows it.
      AssertFailed(SZtXMLUnsupportedNodeType, __FILE__, __LINE__);
  }
}

TZRLXmlNode TZtXMLDOMDocument::CopyNode(TZRLXmlNode source, TZRLXmlNode parent) {
  ZT_ASSERT(!source.IsNull());
  const TZRLXmlNode copy = CopyOne(source, parent);
  if (!copy || source.NodeType() != ntElement) return copy;
  // The sub-tree is walked without recursion. When the copy lands inside
  // the source (a document copied into itself), the walk meets the copy
  // and passes over it.
  std::vector<TZRLXmlNode> targets{copy};
  // The last entry of targets is the copy of the parent of s. For a root a holding b and d, with c
  // inside b, the copy of b is pushed, c goes under it, the step back up pops it, and d goes under
  // the copy of a.
  TZRLXmlNode s = source.FirstChild();
  while (s) {
    if (s != copy) {
      const TZRLXmlNode c = CopyOne(s, targets.back());
      // Only an element with children is entered, so each push is matched by one climb and one
      // pop.
      if (c && s.NodeType() == ntElement && s.HasChildNodes()) {
        targets.push_back(c);
        s = s.FirstChild();
        continue;
      }
    }
    // Looks for the next node in document order: a sibling if there is one, else a sibling of the
    // nearest ancestor that has one. Reaching the source itself ends the walk, so siblings of the
    // source are not copied.
    for (;;) {
      if (const TZRLXmlNode next = s.NextSibling()) {
        s = next;
        break;
      }
      s = s.ParentNode();
      targets.pop_back();
      if (s == source) {
        s = {};
        break;
      }
    }
  }
  return copy;
}

String TZtXMLDOMDocument::GetElement(Integer index) {
  const TZRLXmlNode cur = Current();
  if (!cur.HasChildNodes() || index >= cur.ChildCount()) return {};
  const TZRLXmlNode child = cur.Child(index);
  // A text child answers its text and any other kind its node name.
  return child.NodeType() == ntText ? child.NodeValue().value_or(String()) : child.NodeName();
}

TZtXMLElementType TZtXMLDOMDocument::GetElementType() {
  const TZRLXmlNode cur = Current();
  // Tested first, because the document element is an ntElement too and would otherwise count as a
  // sub-element.
  if (cur == fXMLDocument->DocumentElement()) return xeRootElement;
  switch (cur.NodeType()) {
    case ntElement: return xeSubElement;
    case ntText: return xeText;
    default: return xeUnknown;
  }
}

String TZtXMLDOMDocument::GetElementText() { return Current().Text(); }

String TZtXMLDOMDocument::GetElementName() { return Current().NodeName(); }

Integer TZtXMLDOMDocument::GetElementCount() { return Current().ChildCount(); }

TBytes TZtXMLDOMDocument::GetElementData() {
  // An encoding name that is not in kEncodings fails here, before anything is converted.
  const Integer codePage = GetXMLEncodingCodePage(Encoding());
  String xml = fXMLDocument->GetNodeXML(Current());
  // A leading byte order mark would otherwise be converted along with the text and end up in the
  // data.
  if (!xml.empty() && xml[0] == 0xFEFF) xml.erase(0, 1);
  TBytes bytes = ZRLEncoding::Convert(xml, codePage);
  // Cuts one closing CR LF pair (13, 10), so 12 bytes ending in it become 10. The size test keeps
  // the index of the last but one byte valid.
  if (bytes.size() > 1 && bytes[bytes.size() - 2] == 13 && bytes.back() == 10) bytes.resize(bytes.size() - 2);
  return bytes;
}

String TZtXMLDOMDocument::GetAttribute(Integer index) {
  const TZRLXmlNode cur = Current();
  if (index >= cur.AttributeCount()) return {};
  // Answers the attribute's name, not its value; GetAttributeValue takes that name.
  return cur.AttributeName(index);
}

Integer TZtXMLDOMDocument::GetAttributeCount() { return Current().AttributeCount(); }

String TZtXMLDOMDocument::GetAttributeValue(StringView name) {
  // A missing attribute and an empty one give the same result.
  return Current().FindAttribute(name).value_or(String());
}

String TZtXMLDOMDocument::GetComment() {
  // Joins the comments directly under the cursor with nothing between them: "a" and "b" give "ab".
  // Comments deeper down are left out.
  String out;
  for (TZRLXmlNode c = Current().FirstChild(); c; c = c.NextSibling())
    if (c.NodeType() == ntComment) out += c.NodeValue().value_or(String());
  return out;
}

void TZtXMLDOMDocument::OpenRoot() {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  fNode = fXMLDocument->DocumentElement();
}

bool TZtXMLDOMDocument::OpenParent() {
  const TZRLXmlNode cur = Current();
  if (cur == fXMLDocument->DocumentElement()) return false;
  // A node beside the document element (a comment before it, say) has the
  // document itself as parent, which is never a cursor; neither is the
  // missing parent of a node taken out of the tree.
  const TZRLXmlNode parent = cur.ParentNode();
  if (!parent || parent.NodeType() == ntDocument) return false;
  fNode = parent;
  return true;
}

bool TZtXMLDOMDocument::OpenElement(Integer index) {
  const TZRLXmlNode cur = Current();
  if (index >= cur.ChildCount()) return false;
  // Uses the same numbering as GetElement, in which text nodes have an index too.
  fNode = cur.Child(index);
  return true;
}

bool TZtXMLDOMDocument::OpenElement(StringView name) {
  const TZRLXmlNode child = FindChild(name);
  if (!child) return false;
  fNode = child;
  return true;
}

// On a node without children the cursor becomes empty, and Current() then answers the document
// element. NextElement and PreviousElement differ: they keep the cursor when there is nowhere to
// go.
void TZtXMLDOMDocument::OpenFirstChild() { fNode = Current().FirstChild(); }

void TZtXMLDOMDocument::OpenLastChild() { fNode = Current().LastChild(); }

bool TZtXMLDOMDocument::ReadElement(StringView name, String& text) {
  // Cleared before the search, so a missing child never leaves an earlier text behind. For the
  // same reason the name must not be a view into this string.
  text.clear();
  const TZRLXmlNode child = FindChild(name);
  if (!child) return false;
  text = child.Text();
  return true;
}

// Children of every kind count, so an element that holds just text answers true.
bool TZtXMLDOMDocument::HasSubElements() { return Current().HasChildNodes(); }

// A null node means the cursor. The walk climbs towards the root and ends with true at the first
// node that carries xmlns, or with false at the first node that has a prefix.
bool TZtXMLDOMDocument::IsDefaultNamespaceDeclared(TZRLXmlNode node) {
  for (TZRLXmlNode n = node ? node : Current(); n && n.NodeType() != ntDocument; n = n.ParentNode()) {
    if (!n.Prefix().empty()) return false;
    if (n.FindAttribute(u"xmlns")) return true;
  }
  return false;
}

bool TZtXMLDOMDocument::FindElement(StringView elementName, bool recursive, Integer position) {
  const TNameKey key(elementName);
  const TZRLXmlNode top = Current();
  // Positions start at 1. With position 2, the first match lowers the counter to 1 and the second
  // to 0, where the cursor moves. When nothing is found the cursor stays.
  Integer counter = position;
  TZRLXmlNode n = top.FirstChild();
  while (n) {
    if (key.Matches(n)) --counter;
    if (counter == 0) {
      fNode = n;
      return true;
    }
    // Depth first: the children of a node are visited before its siblings. Without the recursive
    // flag only the direct children are looked at.
    if (recursive && n.NodeType() != ntText && n.HasChildNodes()) {
      n = n.FirstChild();
      continue;
    }
    while (n != top && !n.NextSibling()) n = n.ParentNode();
    // The climb ended either at a node that has a next sibling or at the starting node. The second
    // case means the sub-tree is used up, and siblings of the starting node must not be entered.
    n = n == top ? TZRLXmlNode() : n.NextSibling();
  }
  return false;
}

bool TZtXMLDOMDocument::NextElement() {
  // Stops at siblings of any kind, so a text or a comment can become the cursor.
  const TZRLXmlNode next = Current().NextSibling();
  if (!next) return false;
  fNode = next;
  return true;
}

bool TZtXMLDOMDocument::PreviousElement() {
  const TZRLXmlNode previous = Current().PreviousSibling();
  if (!previous) return false;
  fNode = previous;
  return true;
}

String TZtXMLDOMDocument::GetPath() {
  const TZRLXmlNode root = fXMLDocument ? fXMLDocument->DocumentElement() : TZRLXmlNode();
  String path;
  // Built from the cursor upwards, each step put in front of the path so far. The root is left
  // out: the third Line inside the first Order under the root gives \Order[1]\Line[3], and the
  // root itself gives an empty path.
  for (TZRLXmlNode n = Current(); n && n != root && n.NodeType() != ntDocument; n = n.ParentNode()) {
    const std::string_view prefix = n.PrefixUtf8(), local = n.LocalNameUtf8();
    // Counts from 1 over preceding elements with exactly the same name bytes; letter case matters
    // here, unlike in the searches by name. GetXMLFromPath does not read this form, since it
    // splits at "/" and has no ordinals.
    Integer ordinal = 1;
    for (TZRLXmlNode s = n.PreviousSibling(); s; s = s.PreviousSibling())
      if (s.NodeType() == ntElement && s.PrefixUtf8() == prefix && s.LocalNameUtf8() == local) ++ordinal;
    path = u"\\" + n.NodeName() + u"[" + IntToStr(ordinal) + u"]" + path;
  }
  return path;
}

String TZtXMLDOMDocument::GetFileName() {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  String id = fXMLDocument->DocTypeSystemId();
  // Called for its effect on id, which loses its leading part; the part itself is not used.
  ZRLToken::GetToken(id, u":/");
  std::replace(id.begin(), id.end(), u'/', u'\\');
  return id;
}

void TZtXMLDOMDocument::CreateChildElement(StringView name) {
  const TZRLXmlNode cur = Current();
  if (ZRLCustomXmlFunc::IsPrefixed(name)) {
    const String prefix = ZRLCustomXmlFunc::ExtractPrefix(name);
    const std::optional<String> uri = cur.FindNamespaceURI(prefix);
    // Checked before the child is added, so an undeclared prefix leaves the tree as it was. The
    // next line relies on uri having a value.
    ZT_ASSERT_MSG(uri.has_value(), Format(SZtXMLUndeclaredPrefix, {prefix}));
    fNode = cur.AddChild(name, *uri);
  } else if (IsDefaultNamespaceDeclared(cur)) {
    fNode = cur.AddChild(name);
  } else {
    // No default namespace was found for this node, so the namespace is passed explicitly and not
    // left to AddChild.
    fNode = cur.AddChild(name, u"");
  }
}

void TZtXMLDOMDocument::CreateChildTextNode(StringView text) {
  const TZRLXmlNode cur = Current();
  ZT_ASSERT(cur.NodeType() == ntElement);
  cur.SetText(text);
  // The cursor has already moved when the assertion below tests that the element's first child is
  // a text node.
  fNode = cur.FirstChild();
  ZT_ASSERT(fNode.NodeType() == ntText);
}

void TZtXMLDOMDocument::AddChildElementWithText(StringView name, StringView text) {
  // The cursor stays on the parent, so several children can be added in a row. The namespace
  // choice of CreateChildElement is not applied here.
  Current().AddChild(name).SetText(text);
}

void TZtXMLDOMDocument::AddComment(StringView comment) {
  // Current() comes first because it asserts that there is a document, which the next line uses
  // unchecked.
  const TZRLXmlNode cur = Current();
  cur.AppendChild(fXMLDocument->CreateNode(comment, ntComment));
}

void TZtXMLDOMDocument::AddCData(StringView cdata) {
  const TZRLXmlNode cur = Current();
  cur.AppendChild(fXMLDocument->CreateNode(cdata, ntCData));
}

void TZtXMLDOMDocument::ClearChildElements() {
  // Removes child nodes of every kind, texts and comments included; attributes stay. The first
  // child is fetched anew each time because the previous one is gone.
  const TZRLXmlNode cur = Current();
  while (const TZRLXmlNode first = cur.FirstChild()) cur.RemoveChild(first);
}

void TZtXMLDOMDocument::SetAttributeValue(StringView name, StringView value) {
  const TZRLXmlNode cur = Current();
  // Other node kinds are passed over silently.
  if (cur.NodeType() != ntElement) return;
  // The loop does not stop at a match, so among several matching names the last one is
  // overwritten. A matching attribute keeps its own spelling of the name.
  Integer found = -1;
  const Integer count = cur.AttributeCount();
  for (Integer i = 0; i < count; ++i)
    if (ZRLString::Same(cur.AttributeName(i), name, false)) found = i;
  // The value is stored as it is: the serialiser escapes it once.
  if (found >= 0)
    cur.SetAttributeValue(found, value);
  else
    cur.SetAttribute(name, value);
}

String TZtXMLDOMDocument::GetLastErrors() { return fLastErrors; }

String TZtXMLDOMDocument::Encoding() {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  return fXMLDocument->Encoding();
}

void TZtXMLDOMDocument::SetEncoding(StringView value) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  fXMLDocument->SetEncoding(value);
}

String TZtXMLDOMDocument::GetXMLEncodingName(Integer encodingCodePage) {
  for (const auto& e : kEncodings)
    if (e.CodePage == encodingCodePage) return e.Name;
  AssertFailed(SZtXMLUnsupportedCodePage, __FILE__, __LINE__);
}

Integer TZtXMLDOMDocument::GetXMLEncodingCodePage(StringView encodingName) {
  // Both sides are compared in upper case, so "utf-8" finds 65001.
  const String name = UpperCase(encodingName);
  for (const auto& e : kEncodings)
    if (!name.empty() && name == UpperCase(e.Name)) return e.CodePage;
  AssertFailed(SZtXMLUnsupportedEncodingName, __FILE__, __LINE__);
}

TDomStandalone TZtXMLDOMDocument::StandAlone() {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  // Letter case is ignored, and any text other than yes or no counts as unspecified.
  const String text = LowerCase(fXMLDocument->StandAlone());
  return text == u"yes" ? STANDALONE_YES : text == u"no" ? STANDALONE_NO : STANDALONE_UNSPECIFIED;
}

void TZtXMLDOMDocument::SetStandAlone(TDomStandalone value) {
  ZT_ASSERT_MSG(fXMLDocument, SXmlNoDocument);
  fXMLDocument->SetStandAlone(value == STANDALONE_YES ? u"yes" : value == STANDALONE_NO ? u"no" : u"");
}

void TZtXMLDOMDocument::WriteAsFloat(StringView elementName, double value) {
  // The result of WriteElement is dropped in all the WriteAs methods, so a missing element is
  // passed over silently. FloatToStr uses the process's decimal separator, which DotTextToFloat
  // accepts on its second attempt.
  WriteElement(elementName, FloatToStr(value));
}

void TZtXMLDOMDocument::WriteAsString(StringView elementName, StringView value) {
  WriteElement(elementName, value);
}

void TZtXMLDOMDocument::WriteAsInteger(StringView elementName, Integer value) {
  WriteElement(elementName, IntToStr(value));
}

void TZtXMLDOMDocument::WriteAsDate(StringView elementName, TDateTime value) {
  // Only the day is written, so a time of day is lost. The date 0 gives an empty text, which reads
  // back as 0.
  WriteElement(elementName, DateToYMDText(value));
}

double TZtXMLDOMDocument::ReadAsFloat(StringView elementName, double defaultValue) {
  String text;
  // In the ReadAs methods the default stands for a missing element only. An element that is there
  // but cannot be read as a number gives 0.
  return ReadElement(elementName, text) ? DotTextToFloat(text) : defaultValue;
}

String TZtXMLDOMDocument::ReadAsString(StringView elementName, StringView defaultValue) {
  String text;
  return ReadElement(elementName, text) ? text : String(defaultValue);
}

Integer TZtXMLDOMDocument::ReadAsInteger(StringView elementName, Integer defaultValue) {
  String text;
  if (!ReadElement(elementName, text)) return defaultValue;
  Integer value = 0;
  // "abc" gives 0 here, not the default.
  return TryStrToInt(text, value) ? value : 0;
}

TDateTime TZtXMLDOMDocument::ReadAsDateTime(StringView elementName, TDateTime defaultValue) {
  String text;
  return ReadElement(elementName, text) ? YMDTextToDate(text) : defaultValue;
}

bool TZtXMLDOMDocument::ReadAsBoolean(StringView elementName, bool defaultValue) {
  String text;
  return ReadElement(elementName, text) ? ANToBool(text) : defaultValue;
}

// ---------------------------------------------------------------------------
// TZtXMLChildTexts

TZtXMLNameSet::TZtXMLNameSet(std::initializer_list<StringView> names) {
  // Each name owns one bit of a 32-bit mask, and its position in the list is the index the readers
  // use later.
  ZT_ASSERT(names.size() <= kMost);
  for (const StringView name : names) {
    const size_t i = fCount++;
    fNames[i] = name;
    // Plain names are filed by length, all others in fOther. With "Id", "Name" and "No" as bits 0,
    // 1 and 2, fBySize[2] holds 5 and fBySize[4] holds 2.
    bool plain = name.size() <= kLongest;
    for (size_t k = 0; plain && k < name.size(); ++k) {
      plain = name[k] < 0x80;
      fLower[i][k] = AsciiLowerChar(char(name[k]));
    }
    if (plain)
      fBySize[name.size()] |= uint32_t(1) << i;
    else
      fOther |= uint32_t(1) << i;
  }
}

TZtXMLChildTexts::TZtXMLChildTexts(const IPtr<IZtXMLDOMDocument>& xml, const TZtXMLNameSet& names,
                                   bool findRepeated) {
  Read(TZtXMLDOMDocument::FacadeOf(xml).Current(), names, findRepeated);
}

TZtXMLChildTexts::TZtXMLChildTexts(const TZtXMLChildTexts& parent, size_t index, const TZtXMLNameSet& names,
                                   bool findRepeated) {
  // If the parent child was not found nothing is read, and every name of this object stays
  // unfound.
  if (parent.Found(index)) Read(parent.fNodes[index], names, findRepeated);
}

void TZtXMLChildTexts::Read(TZRLXmlNode parent, const TZtXMLNameSet& names, bool findRepeated) {
  // Shifting a 32-bit value by 32 is undefined, so a full set is handled apart. Three names give
  // (1 << 3) - 1 = 7.
  const uint32_t all = names.fCount == 32 ? ~uint32_t(0) : (uint32_t(1) << names.fCount) - 1;
  char lower[TZtXMLNameSet::kLongest];
  // One pass over the children serves all names. It ends early once each name is found, unless
  // repeats are wanted, which can turn up as late as the last child.
  for (TZRLXmlNode c = parent.FirstChild(); c && (findRepeated || fFound != all); c = c.NextSibling()) {
    // The child's name lower-cased once, where it is plain ASCII: then the
    // plain names of its length are compared byte for byte, and only the
    // other names by the locale.
    const std::string_view prefix = c.PrefixUtf8(), local = c.LocalNameUtf8();
    const size_t size = prefix.empty() ? local.size() : prefix.size() + 1 + local.size();
    const bool plain = size <= TZtXMLNameSet::kLongest && IsAsciiName(prefix) && IsAsciiName(local);
    uint32_t candidates = names.fOther;
    if (plain) {
      size_t k = 0;
      for (const char ch : prefix) lower[k++] = AsciiLowerChar(ch);
      if (!prefix.empty()) lower[k++] = ':';
      for (const char ch : local) lower[k++] = AsciiLowerChar(ch);
      candidates |= names.fBySize[size];
    } else {
      // By the locale such a name might equal any of the set, so its length cannot narrow the
      // choice.
      candidates = all;
    }
    // A name already found is not compared again, so the first child of that name wins.
    if (!findRepeated) candidates &= ~fFound;
    while (candidates) {
      // Takes the lowest set bit, then clears it: 6 (binary 110) gives index 1 and leaves 4.
      const size_t i = size_t(std::countr_zero(candidates));
      candidates &= candidates - 1;
      const uint32_t bit = uint32_t(1) << i;
      // A plain name gets here for a plain child only through fBySize[size], so both buffers hold
      // size bytes and memcmp needs no length check.
      const bool match = plain && !(names.fOther & bit) ? std::memcmp(names.fLower[i], lower, size) == 0
                                                        : TNameKey(names.fNames[i]).Matches(c);
      if (!match) continue;
      if (fFound & bit) {
        // Only the second occurrence is kept; the repeated bit stops a third one from replacing
        // it.
        if (!(fRepeated & bit)) fSecond[i] = c;
        fRepeated |= bit;
        continue;
      }
      fFound |= bit;
      fNodes[i] = c;
    }
  }
}

String TZtXMLChildTexts::Text(size_t index) const { return Found(index) ? fNodes[index].Text() : String(); }

// Tells a child with structure from one that holds just text or comments, which answer false.
bool TZtXMLChildTexts::HoldsElements(size_t index) const {
  if (!Found(index)) return false;
  for (TZRLXmlNode c = fNodes[index].FirstChild(); c; c = c.NextSibling())
    if (c.NodeType() == ntElement) return true;
  return false;
}

String TZtXMLChildTexts::RepeatedText(size_t index) const {
  // Gives a text only if the reading was done with findRepeated; otherwise no name is ever marked
  // as repeated.
  return Repeated(index) ? fSecond[index].Text() : String();
}

String TZtXMLChildTexts::AsString(size_t index, StringView defaultValue) const {
  return Found(index) ? fNodes[index].Text() : String(defaultValue);
}

Integer TZtXMLChildTexts::AsInteger(size_t index, Integer defaultValue) const {
  if (!Found(index)) return defaultValue;
  Integer value = 0;
  // As in ReadAsInteger, the default is for a missing child and unreadable text gives 0.
  return TryStrToInt(fNodes[index].Text(), value) ? value : 0;
}

double TZtXMLChildTexts::AsFloat(size_t index, double defaultValue) const {
  return Found(index) ? DotTextToFloat(fNodes[index].Text()) : defaultValue;
}

TDateTime TZtXMLChildTexts::AsDateTime(size_t index, TDateTime defaultValue) const {
  return Found(index) ? YMDTextToDate(fNodes[index].Text()) : defaultValue;
}

bool TZtXMLChildTexts::AsBoolean(size_t index, bool defaultValue) const {
  return Found(index) ? ANToBool(fNodes[index].Text()) : defaultValue;
}

// ---------------------------------------------------------------------------
// CFxXML

String CFxXML::EscapeDelimiters(StringView text) {
  // The first pass works out the final length, adding what each entity has beyond its one
  // character. "Tom & Co" grows from 8 to 12, because the ampersand entity has 5 characters.
  size_t length = text.size();
  for (Char c : text) {
    switch (c) {
      case u'&': length += 4; break;
      case u'<':
      case u'>': length += 3; break;
      case u'"':
      case u'\'': length += 5; break;
      default: break;
    }
  }
  // Each delimiter adds to the length, so an equal length means there is nothing to escape.
  if (length == text.size()) return String(text);
  String out;
  out.reserve(length);
  // Each input character is looked at once, so the ampersands of the entities written here are not
  // escaped again. A second call on the result would do so.
  for (Char c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

IPtr<IZtXMLDOMDocument> CFxXML::GetXMLFromPath(const IPtr<IZtXMLDOMDocument>& xml, StringView path) {
  // The walk moves the cursor of a clone, so the caller's stays put. The clone still refers to the
  // same document, and edits through it change that document.
  IPtr<IZtXMLDOMDocument> clone = xml->Clone();
  String rest(path);
  bool any = false;
  while (!rest.empty()) {
    const String name = ZRLToken::GetToken(rest, u"/");
    // An empty step ends the walk. The steps opened until then count; if there were none, as with
    // an empty path, the answer is null.
    if (name.empty()) break;
    if (!clone->OpenElement(StringView(name))) return nullptr;
    any = true;
  }
  return any ? clone : nullptr;
}

String CFxXML::GetStringFromPath(const IPtr<IZtXMLDOMDocument>& xml, StringView path,
                                 StringView defaultValue, bool defaultWhenEmpty, bool getAttribute,
                                 StringView attributeName) {
  const IPtr<IZtXMLDOMDocument> at = GetXMLFromPath(xml, path);
  if (!at) return String(defaultValue);
  // A missing attribute arrives here as an empty text, so it turns into the default only when
  // defaultWhenEmpty is set. A path that leads nowhere gives the default in any case.
  String value = getAttribute ? at->GetAttributeValue(attributeName) : at->GetElementText();
  if (defaultWhenEmpty && ZRLString::IsBlank(value)) return String(defaultValue);
  return value;
}

IPtr<IZtXMLDOMDocument> ZtNewXMLDOMDocument() {
  // The new facade needs one of the loads or CreateEmpty before other use, because Current()
  // asserts that there is a document.
  return IPtr<IZtXMLDOMDocument>(NewObject<TZtXMLDOMDocument>());
}

}  // namespace zt
