// The XML document wrapper as its users see it: the document interface
// `IZRLXMLDocument`, the node handle `TZRLXmlNode`, the node kinds and the
// document errors.
//
// A document holds its tree in memory; nodes are reached through
// `TZRLXmlNode`, a plain handle that the document owns. A handle stays valid
// as long as its document lives: nodes taken out of the tree (removed
// children, a replaced document element) are kept aside until the document
// is freed, so a cursor left on such a node reads a detached sub-tree, never
// freed memory. Handles are not counted; keep the document referenced while
// using them.
//
// The parser and serialiser behind the document are private to the unit
// uZRLXml (the one place that sees them); the node handle's operations are
// implemented there too. Nothing here is thread-safe: a document and its
// nodes are used by one thread at a time.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/rtl/RtlInterface.h"

namespace rtl {
class TStream;
}

namespace zt {

// The document layer's errors. Parse failures are `EDOMParseError`, with
// the parser's reason and the place in the input.
RTL_DECLARE_EXCEPTION(EXMLDocError, Exception)

class EDOMParseError : public EXMLDocError {
  RTL_EXCEPTION_BODY(EDOMParseError, EXMLDocError)
  EDOMParseError(String message, String reason, Integer line, Integer linePos)
      : EXMLDocError(std::move(message)), Reason(std::move(reason)), Line(line), LinePos(linePos) {}
  String Reason;
  Integer Line = 0;
  Integer LinePos = 0;
};

// Texts of the document layer's own errors.
inline constexpr char16_t SXmlParseErrorFmt[] = u"%s\r\nLine: %d\r\nPosition: %d";
inline constexpr char16_t SXmlDocumentTooLarge[] = u"The document is too large to be parsed";
inline constexpr char16_t SXmlEntityExpansionLimit[] =
    u"Entity references expand beyond the limit";
inline constexpr char16_t SXmlNoChildren[] = u"This node cannot have child nodes";
inline constexpr char16_t SXmlNoDocument[] = u"The document is not active";
inline constexpr char16_t SXmlUnsupportedEncoding[] = u"Unsupported encoding \"%s\"";
inline constexpr char16_t SXmlInvalidNodeKind[] = u"This kind of node cannot be created";
inline constexpr char16_t SXmlInvalidName[] = u"\"%s\" is not a valid XML name";
inline constexpr char16_t SXmlNullNode[] = u"The node is not assigned";
inline constexpr char16_t SXmlNodeInUse[] = u"The node is not free to be inserted here";
inline constexpr char16_t SXmlNotAChild[] = u"The node is not a child of this node";
inline constexpr char16_t SXmlInvalidCharacter[] = u"The character U+%s cannot be written in XML";
inline constexpr char16_t SXmlUnencodableCharacter[] =
    u"The character U+%s cannot be written in the encoding \"%s\" here";
inline constexpr char16_t SXmlInvalidComment[] = u"A comment cannot contain \"--\" or end with \"-\"";
inline constexpr char16_t SXmlInvalidPI[] = u"A processing instruction cannot contain \"?>\"";

// W3C DOM node kinds, numbered as the DOM numbers them (ntElement = 1 ...).
enum TNodeType : Byte {
  ntReserved = 0,
  ntElement = 1,
  ntAttribute = 2,
  ntText = 3,
  ntCData = 4,
  ntEntityRef = 5,
  ntEntity = 6,
  ntProcessingInstr = 7,
  ntComment = 8,
  ntDocument = 9,
  ntDocType = 10,
  ntDocFragment = 11,
  ntNotation = 12
};

// The standalone declaration of a document.
enum TDomStandalone : Byte { STANDALONE_YES, STANDALONE_NO, STANDALONE_UNSPECIFIED };

struct TZRLXmlNodeRec;  // opaque: the parser's node behind a handle
struct IZRLXMLDocument;

// One node of a document. A default-constructed handle is the null node;
// every reader returns empty or null results for it, every writer raises
// EXMLDocError.
//
// Names: `NodeName` is the qualified name ("p:Row"); text, CDATA, comment
// and document nodes are "#text", "#cdata-section", "#comment",
// "#document". Child nodes are all children of every kind in document order;
// attributes are no child nodes. Entity references and the document type
// show no children.
//
// Attributes of an element: its namespace declarations ("xmlns",
// "xmlns:p") come first, then its other attributes in document order.
class TZRLXmlNode {
 public:
  TZRLXmlNode() = default;
  explicit TZRLXmlNode(TZRLXmlNodeRec* rec) : fRec(rec) {}

  bool IsNull() const { return fRec == nullptr; }
  explicit operator bool() const { return fRec != nullptr; }
  TZRLXmlNodeRec* Rec() const { return fRec; }
  friend bool operator==(TZRLXmlNode a, TZRLXmlNode b) { return a.fRec == b.fRec; }

  TNodeType NodeType() const;
  String NodeName() const;
  // The name split for fast comparison, as UTF-8 views into the document:
  // the prefix (empty when none) and the name after it. Valid while the
  // node lives and is not renamed.
  std::string_view PrefixUtf8() const;
  std::string_view LocalNameUtf8() const;
  // The prefix of the qualified name, empty when there is none.
  String Prefix() const;
  String NamespaceURI() const;
  // Text, CDATA, comment, processing-instruction data; null for the others.
  std::optional<String> NodeValue() const;
  // Sets the value of a text, CDATA, comment or processing-instruction node;
  // on another node raises EXMLDocError.
  void SetNodeValue(StringView value) const;
  // A text-like node: its value. Any other node: its direct text and CDATA
  // children's values joined in order (nested elements not included).
  String Text() const;
  // The element's content becomes one text node holding `value` (also when
  // `value` is empty); raises EXMLDocError on a node that cannot have
  // children.
  void SetText(StringView value) const;

  TZRLXmlNode ParentNode() const;
  TZRLXmlNode FirstChild() const;
  TZRLXmlNode LastChild() const;
  TZRLXmlNode NextSibling() const;
  TZRLXmlNode PreviousSibling() const;
  bool HasChildNodes() const;
  // Counting and indexing remember the last position asked, so that walking
  // the children by index is linear, not quadratic.
  Integer ChildCount() const;
  // The child at a 0-based index; raises EListError "List index out of
  // bounds (%d)" outside 0..ChildCount()-1.
  TZRLXmlNode Child(Integer index) const;

  Integer AttributeCount() const;
  // Name and value at a 0-based index; EListError outside the range.
  String AttributeName(Integer index) const;
  String AttributeValue(Integer index) const;
  // The value of the attribute with exactly this qualified name; null when
  // there is none (or the node is no element).
  std::optional<String> FindAttribute(StringView name) const;
  // Replaces the value of the attribute at a 0-based index.
  void SetAttributeValue(Integer index, StringView value) const;
  // Sets (replacing one of the same name) or adds an attribute. "xmlns" and
  // "xmlns:p" declare namespaces; a prefixed name takes the namespace
  // declared for its prefix in scope. Raises EXMLDocError on a non-element.
  void SetAttribute(StringView name, StringView value) const;

  // The namespace URI declared for `prefix` (empty: the default namespace)
  // in scope at this node; null when none is declared.
  std::optional<String> FindNamespaceURI(StringView prefix) const;

  // Appends a new last child element. A prefixed name takes the namespace
  // declared for its prefix in scope (without one it is kept as a plain
  // name); a name without prefix takes this node's prefix and namespace.
  TZRLXmlNode AddChild(StringView name) const;
  // Appends a new last child element in namespace `namespaceURI` (empty:
  // none), declaring the namespace on the child when it is not in scope.
  TZRLXmlNode AddChild(StringView name, StringView namespaceURI) const;
  // Appends a node made by this node's document that is not in the tree.
  void AppendChild(TZRLXmlNode child) const;
  // Takes a child out of the tree (it is kept until the document is freed).
  void RemoveChild(TZRLXmlNode child) const;

  // The node with its sub-tree as XML text.
  String XML() const;

 private:
  TZRLXmlNodeRec* fRec = nullptr;
};

// An XML document. Loading parses the bytes (the encoding is taken from the
// byte-order mark or the XML declaration); external entities and DTDs are
// never loaded, nothing is fetched from the network, and entity expansion is
// bounded, so a hostile document fails with EDOMParseError instead of
// reading files or exhausting memory.
//
// Saving writes an XML declaration (version, the encoding name, "UTF-8" when
// the document has none, and the standalone declaration only when it is
// "yes" or "no") directly followed by the document, with no line breaks or
// indentation added; an element without children is written "<X/>". The
// text is encoded in the document's encoding; UTF-16 starts with the
// byte-order mark. An encoding name that cannot be written raises
// EXMLDocError.
struct IZRLXMLDocument : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{2F367ABF-5B00-48FF-A025-8B9F2BD9A134}");

  // An inactive document holds nothing; activating it makes an empty one
  // (no document element, version "1.0"), deactivating drops the tree.
  virtual bool Active() = 0;
  virtual void SetActive(bool value) = 0;

  // The names held by the XML declaration; empty when there is none.
  virtual String Encoding() = 0;
  virtual void SetEncoding(StringView value) = 0;
  virtual String Version() = 0;
  virtual void SetVersion(StringView value) = 0;
  // "yes", "no" or empty.
  virtual String StandAlone() = 0;
  virtual void SetStandAlone(StringView value) = 0;

  virtual TZRLXmlNode DocumentElement() = 0;
  // Makes a node of this document that is not in the tree yet: an element
  // (`CreateElement`, declaring its namespace on it when `namespaceURI` is
  // not empty), or a text, CDATA, comment, processing instruction (target,
  // data) or entity reference (name) node. Another kind raises EXMLDocError.
  virtual TZRLXmlNode CreateElement(StringView name, StringView namespaceURI) = 0;
  virtual TZRLXmlNode CreateNode(StringView nameOrData, TNodeType kind,
                                 StringView additionalData = {}) = 0;
  // Puts `element` (an element of this document) in place of the document
  // element, taking it out of its former place first; the old document
  // element is set aside. With no document element yet, `element` becomes it.
  virtual void ReplaceDocumentElement(TZRLXmlNode element) = 0;

  // Keep (True) or drop (False) text nodes made only of white space (blanks,
  // tabs, line breaks) when parsing; default False, as the platform's
  // document has it.
  virtual bool PreserveWhiteSpace() = 0;
  virtual void SetPreserveWhiteSpace(bool value) = 0;

  // Replace the document with the parsed input (a stream is read from its
  // position to its end); handles into the former tree become invalid. A
  // parse failure raises EDOMParseError and leaves the document inactive; a
  // file that cannot be opened raises EFOpenError; a short read EReadError.
  virtual void LoadFromBytes(std::span<const Byte> bytes) = 0;
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void LoadFromFile(StringView fileName) = 0;

  // The document serialised as described above (into a stream at its
  // position). A short write raises EWriteError; a file that cannot be
  // created EFCreateError. The file is created only once the document has
  // been serialised, so a document that cannot be written leaves an existing
  // file alone.
  virtual TBytes SaveToBytes() = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  virtual void SaveToFile(StringView fileName) = 0;

  // The document as text (declaration included), as it would be saved.
  virtual String XML() = 0;
  // XML() without the blanks and control characters at either end.
  virtual String GetTrimmedXML() = 0;
  virtual String GetNodeXML(TZRLXmlNode node) = 0;
  // The system identifier of the document-type declaration; empty when
  // there is none.
  virtual String DocTypeSystemId() = 0;
};

}  // namespace zt
