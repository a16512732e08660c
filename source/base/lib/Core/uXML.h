// The framework's XML document facade: one XML document in memory with a
// cursor (the current node), operations that move the cursor, read and
// change the node under it, read and write the texts of named child
// elements with typed conversions, and load and save the whole document.
//
// The current node is the cursor when it is set, otherwise the document
// element; right after a load the root is current. Names of child elements
// are compared ignoring letter case (the first match in document order
// wins) unless an operation says otherwise. `Clone` gives a second cursor
// over the same document: changes made through one are seen through every
// clone. `CFxXML` adds path lookups and the escaping of delimiters.
//
// A document has to be loaded or created before anything else is asked of
// the facade. Parse and file errors of the document layer (iZRLXml.h) pass
// through unchanged; the typed reads never fail on bad text. Internal faults
// are assertion failures with the texts below. One thread at a time.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/lib/Core/iZRLXml.h"

namespace zt {

enum TZtXMLElementType : Byte { xeRootElement, xeSubElement, xeText, xeUnknown };

inline constexpr char16_t SZtXMLUnsupportedCodePage[] =
    u"Not supported encoding code page by TZtXMLDOMDocument.";
inline constexpr char16_t SZtXMLUnsupportedEncodingName[] =
    u"Not supported encoding encoding name by TZtXMLDOMDocument.";
inline constexpr char16_t SZtXMLUndeclaredPrefix[] =
    u"Undeclared namespace prefix \"%s\" while creating child element by TZtXMLDOMDocument.";
inline constexpr char16_t SZtXMLUnsupportedNodeType[] = u"Not supported node type.";

struct IZtXMLDOMDocument : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3E3E9080-8E81-11D4-A0BA-001060902721}");

  // A new cursor over the same document, starting where this one stands.
  virtual IPtr<IZtXMLDOMDocument> Clone() = 0;
  // Saving with a code page (1200 "UTF-16LE", 1250 "windows-1250", 1252
  // "windows-1252", 65001 "UTF-8"; another raises an assertion) names that
  // encoding in the declaration for this save only; without one, the
  // document's own encoding name is used ("UTF-8" when it has none). A
  // stream is written at its position.
  virtual void SaveToStream(TStream* stream, Integer encodingCodePage) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  // Write nothing when the document cannot be serialised; a file that
  // cannot be created raises EFCreateError.
  virtual void SaveToFile(StringView fileName, Integer encodingCodePage) = 0;
  virtual void SaveToFile(StringView fileName) = 0;
  // With a code page the document keeps that encoding name afterwards.
  virtual void SaveToBytes(TBytes& bytes, Integer encodingCodePage) = 0;
  virtual void SaveToBytes(TBytes& bytes) = 0;
  // The whole document as text without blanks at either end.
  virtual String GetPreviewString() = 0;
  // Replace the document (the cursor is unset); white-space-only text is
  // dropped when `skipWhiteSpace`. A stream is read from its position to its
  // end. True on success; a parse failure raises EDOMParseError and leaves
  // the facade without a document.
  virtual bool LoadFromStream(TStream* stream, bool skipWhiteSpace) = 0;
  virtual bool LoadFromFile(StringView fileName, bool skipWhiteSpace) = 0;
  virtual bool LoadFromBytes(const TBytes& bytes, bool skipWhiteSpace) = 0;
  // A new document: encoding "UTF-8", version "1.0", a document element
  // named `documentElementName` in `namespaceURI` (empty: none), which
  // becomes the cursor.
  virtual void CreateEmpty(StringView documentElementName, StringView namespaceURI) = 0;
  // Copies the other facade's document element with its sub-tree as the
  // last child of the current node; the cursor moves to the copy.
  virtual void AppendDocument(const IPtr<IZtXMLDOMDocument>& document) = 0;
  // Copies the other facade's current node with its sub-tree: as the new
  // document element (`intoRoot`, which becomes the cursor), or as the last
  // child of the current node (the cursor stays).
  virtual void LoadFromDocument(const IPtr<IZtXMLDOMDocument>& document, bool intoRoot) = 0;
  // The child at `index`: its value when it is a text node, else its name;
  // empty beyond the last child. A negative index raises EListError.
  virtual String GetElement(Integer index) = 0;
  virtual TZtXMLElementType GetElementType() = 0;
  // The current node's own text (its direct text and CDATA children).
  virtual String GetElementText() = 0;
  virtual String GetElementName() = 0;
  virtual Integer GetElementCount() = 0;
  // The current node as XML in the document's encoding (an assertion when
  // the document names no encoding the facade knows).
  virtual TBytes GetElementData() = 0;
  // The name of the attribute at `index`; empty beyond the last one; a
  // negative index raises EListError.
  virtual String GetAttribute(Integer index) = 0;
  virtual Integer GetAttributeCount() = 0;
  // The value of the attribute with exactly this name; empty when none.
  virtual String GetAttributeValue(StringView name) = 0;
  // The current node's child comments, joined.
  virtual String GetComment() = 0;
  virtual void OpenRoot() = 0;
  // False on the document element (the cursor stays), and on a node that
  // has no parent element (one beside the document element, or one taken
  // out of the tree).
  virtual bool OpenParent() = 0;
  // To the child at `index` (any kind); False beyond the last child. A
  // negative index raises EListError.
  virtual bool OpenElement(Integer index) = 0;
  // To the first child of that name; False when there is none.
  virtual bool OpenElement(StringView name) = 0;
  // To the first (last) child; without children the cursor is unset, so
  // the document element becomes current.
  virtual void OpenFirstChild() = 0;
  virtual void OpenLastChild() = 0;
  // The text of the first child of that name; False (and empty) when none.
  virtual bool ReadElement(StringView name, String& text) = 0;
  virtual bool HasSubElements() = 0;
  // Whether a default namespace is declared for the node (the current node
  // when none is given): no prefix on the way up to an "xmlns" attribute.
  virtual bool IsDefaultNamespaceDeclared(TZRLXmlNode node = {}) = 0;
  // Depth-first search of the `position`-th (from 1) descendant of that
  // name (only children unless `recursive`); the cursor moves to it.
  virtual bool FindElement(StringView elementName, bool recursive, Integer position) = 0;
  virtual bool NextElement() = 0;
  virtual bool PreviousElement() = 0;
  // "\Rows[1]\Row[3]": the steps from below the document element down to
  // the current node, each with its ordinal among equally named siblings.
  virtual String GetPath() = 0;
  // The file named by the document type's system identifier, with "\"
  // separators ("file:///C:/data/x.xml" gives "C:\data\x.xml").
  virtual String GetFileName() = 0;
  // A new last child element of the current node, which becomes the cursor.
  // A prefix must be declared in scope (else an assertion); without prefix
  // the child joins the current node's default namespace, if declared.
  virtual void CreateChildElement(StringView name) = 0;
  // The current element's content becomes one text node, the new cursor.
  virtual void CreateChildTextNode(StringView text) = 0;
  // A new last child element with a text; the cursor stays.
  virtual void AddChildElementWithText(StringView name, StringView text) = 0;
  virtual void AddComment(StringView comment) = 0;
  virtual void AddCData(StringView cdata) = 0;
  virtual void ClearChildElements() = 0;
  // Sets the value of the current element's attribute of that name
  // (ignoring case; the last such wins) or adds one. The value is stored as
  // given and escaped once when the document is written.
  virtual void SetAttributeValue(StringView name, StringView value) = 0;
  virtual String GetLastErrors() = 0;
  virtual String Encoding() = 0;
  virtual void SetEncoding(StringView value) = 0;
  virtual String GetXMLEncodingName(Integer encodingCodePage) = 0;
  virtual Integer GetXMLEncodingCodePage(StringView encodingName) = 0;
  virtual TDomStandalone StandAlone() = 0;
  virtual void SetStandAlone(TDomStandalone value) = 0;
  // Typed writes go to the first child of that name, which must exist
  // (nothing is created): floats in the general form with the process's
  // decimal separator, dates as "yyyymmdd" (0 as the empty text).
  virtual void WriteAsFloat(StringView elementName, double value) = 0;
  virtual void WriteAsString(StringView elementName, StringView value) = 0;
  virtual void WriteAsInteger(StringView elementName, Integer value) = 0;
  virtual void WriteAsDate(StringView elementName, TDateTime value) = 0;
  // Typed reads give the default only when there is no child of that name;
  // text that does not convert gives 0, the null date 0 or False. Floats
  // are read with "." and then with the process's decimal separator, dates
  // from exactly "yyyymmdd", Booleans are True for "A" or "a".
  virtual double ReadAsFloat(StringView elementName, double defaultValue) = 0;
  virtual String ReadAsString(StringView elementName, StringView defaultValue) = 0;
  virtual Integer ReadAsInteger(StringView elementName, Integer defaultValue) = 0;
  virtual TDateTime ReadAsDateTime(StringView elementName, TDateTime defaultValue) = 0;
  virtual bool ReadAsBoolean(StringView elementName, bool defaultValue) = 0;
};

class TZtXMLDOMDocument : public TInterfacedObject, public virtual IZtXMLDOMDocument {
 public:
  TZtXMLDOMDocument() = default;
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtXMLDOMDocument)

  // A clone: shares `document`'s document and starts at its cursor.
  static IPtr<IZtXMLDOMDocument> CreateFrom(const TZtXMLDOMDocument& document);

  // Writes `text` into the first child named `name`: a text child gets it as
  // its value, an element gives it to each of its direct text children (one
  // without any is left alone). False, changing nothing, when there is no
  // such child.
  bool WriteElement(StringView name, StringView text);

  IPtr<IZtXMLDOMDocument> Clone() override;
  void SaveToStream(TStream* stream, Integer encodingCodePage) override;
  void SaveToStream(TStream* stream) override;
  void SaveToFile(StringView fileName, Integer encodingCodePage) override;
  void SaveToFile(StringView fileName) override;
  void SaveToBytes(TBytes& bytes, Integer encodingCodePage) override;
  void SaveToBytes(TBytes& bytes) override;
  String GetPreviewString() override;
  bool LoadFromStream(TStream* stream, bool skipWhiteSpace) override;
  bool LoadFromFile(StringView fileName, bool skipWhiteSpace) override;
  bool LoadFromBytes(const TBytes& bytes, bool skipWhiteSpace) override;
  void CreateEmpty(StringView documentElementName, StringView namespaceURI) override;
  void AppendDocument(const IPtr<IZtXMLDOMDocument>& document) override;
  void LoadFromDocument(const IPtr<IZtXMLDOMDocument>& document, bool intoRoot) override;
  String GetElement(Integer index) override;
  TZtXMLElementType GetElementType() override;
  String GetElementText() override;
  String GetElementName() override;
  Integer GetElementCount() override;
  TBytes GetElementData() override;
  String GetAttribute(Integer index) override;
  Integer GetAttributeCount() override;
  String GetAttributeValue(StringView name) override;
  String GetComment() override;
  void OpenRoot() override;
  bool OpenParent() override;
  bool OpenElement(Integer index) override;
  bool OpenElement(StringView name) override;
  void OpenFirstChild() override;
  void OpenLastChild() override;
  bool ReadElement(StringView name, String& text) override;
  bool HasSubElements() override;
  bool IsDefaultNamespaceDeclared(TZRLXmlNode node = {}) override;
  bool FindElement(StringView elementName, bool recursive, Integer position) override;
  bool NextElement() override;
  bool PreviousElement() override;
  String GetPath() override;
  String GetFileName() override;
  void CreateChildElement(StringView name) override;
  void CreateChildTextNode(StringView text) override;
  void AddChildElementWithText(StringView name, StringView text) override;
  void AddComment(StringView comment) override;
  void AddCData(StringView cdata) override;
  void ClearChildElements() override;
  void SetAttributeValue(StringView name, StringView value) override;
  String GetLastErrors() override;
  String Encoding() override;
  void SetEncoding(StringView value) override;
  String GetXMLEncodingName(Integer encodingCodePage) override;
  Integer GetXMLEncodingCodePage(StringView encodingName) override;
  TDomStandalone StandAlone() override;
  void SetStandAlone(TDomStandalone value) override;
  void WriteAsFloat(StringView elementName, double value) override;
  void WriteAsString(StringView elementName, StringView value) override;
  void WriteAsInteger(StringView elementName, Integer value) override;
  void WriteAsDate(StringView elementName, TDateTime value) override;
  double ReadAsFloat(StringView elementName, double defaultValue) override;
  String ReadAsString(StringView elementName, StringView defaultValue) override;
  Integer ReadAsInteger(StringView elementName, Integer defaultValue) override;
  TDateTime ReadAsDateTime(StringView elementName, TDateTime defaultValue) override;
  bool ReadAsBoolean(StringView elementName, bool defaultValue) override;

 private:
  // The current node: the cursor, or else the document element.
  TZRLXmlNode Current() const;
  TZRLXmlNode FindChild(StringView name) const;
  // Copies `source` (any document) with its sub-tree as the last child of
  // `parent`; returns the copy (null for a text or comment without value).
  TZRLXmlNode CopyNode(TZRLXmlNode source, TZRLXmlNode parent);
  TZRLXmlNode CopyOne(TZRLXmlNode source, TZRLXmlNode parent);
  static TZtXMLDOMDocument& FacadeOf(const IPtr<IZtXMLDOMDocument>& document);
  friend class TZtXMLChildTexts;

  IPtr<IZRLXMLDocument> fXMLDocument;
  TZRLXmlNode fNode;
  String fLastErrors;
};

// Names of child elements looked for together (TZtXMLChildTexts), prepared
// once: at most 32 names. Keep one as a constant of the reader (it holds
// views of the names, which must outlive it, and needs no clean-up).
class TZtXMLNameSet {
 public:
  static constexpr size_t kMost = 32;
  TZtXMLNameSet(std::initializer_list<StringView> names);
  size_t Count() const { return fCount; }

 private:
  friend class TZtXMLChildTexts;
  static constexpr size_t kLongest = 64;
  size_t fCount = 0;
  StringView fNames[kMost];
  // Plain ASCII names lower-cased, by length: the names of each length as
  // bits; the others are compared one by one.
  char fLower[kMost][kLongest];
  uint32_t fBySize[kLongest + 1] = {};
  uint32_t fOther = 0;
};

// The texts of several child elements of a document's current element,
// read in one pass over its children: for each name, what ReadElement and
// the ReadAs... functions of the document give (the first child whose name
// matches ignoring letter case), without looking through the children once
// for every name. Made for readers that take many values of one element.
// A document that is no facade document is an assertion failure.
// With `findRepeated` every child is looked at, and a name that more than
// one child has is told by Repeated (the second such child's text by
// RepeatedText).
class TZtXMLChildTexts {
 public:
  TZtXMLChildTexts(const IPtr<IZtXMLDOMDocument>& xml, const TZtXMLNameSet& names, bool findRepeated = false);
  // The same for the children of the child found for `index` of `parent`
  // (nothing found when that child is missing).
  TZtXMLChildTexts(const TZtXMLChildTexts& parent, size_t index, const TZtXMLNameSet& names,
                   bool findRepeated = false);
  TZtXMLChildTexts(const TZtXMLChildTexts&) = delete;
  TZtXMLChildTexts& operator=(const TZtXMLChildTexts&) = delete;

  // By the index of the name in the set.
  bool Found(size_t index) const { return (fFound >> index) & 1; }
  String Text(size_t index) const;
  String AsString(size_t index, StringView defaultValue) const;
  Integer AsInteger(size_t index, Integer defaultValue) const;
  double AsFloat(size_t index, double defaultValue) const;
  TDateTime AsDateTime(size_t index, TDateTime defaultValue) const;
  bool AsBoolean(size_t index, bool defaultValue) const;
  bool Repeated(size_t index) const { return (fRepeated >> index) & 1; }
  String RepeatedText(size_t index) const;
  // The child found for the index holds an element among its children
  // (whose text Text leaves out).
  bool HoldsElements(size_t index) const;

 private:
  void Read(TZRLXmlNode parent, const TZtXMLNameSet& names, bool findRepeated);
  TZRLXmlNode fNodes[TZtXMLNameSet::kMost];
  uint32_t fFound = 0;
  // findRepeated: the names more than one child has, and the second one.
  uint32_t fRepeated = 0;
  TZRLXmlNode fSecond[TZtXMLNameSet::kMost];
};

// Path lookups and delimiter escaping over the facade.
struct CFxXML {
  // "&" "<" ">" '"' "'" as "&amp;" "&lt;" "&gt;" "&quot;" "&apos;", in one
  // pass; a text without them comes back unchanged.
  static String EscapeDelimiters(StringView text);
  // A clone of `xml` moved along the "/"-separated element names of `path`
  // (empty steps skipped); null when a step is missing or the path names
  // nothing. The cursor of `xml` never moves.
  static IPtr<IZtXMLDOMDocument> GetXMLFromPath(const IPtr<IZtXMLDOMDocument>& xml, StringView path);
  // The text (or the attribute `attributeName` when `getAttribute`) of the
  // element at `path`; `defaultValue` when the path fails, or, with
  // `defaultWhenEmpty`, when the value is blank.
  static String GetStringFromPath(const IPtr<IZtXMLDOMDocument>& xml, StringView path,
                                  StringView defaultValue, bool defaultWhenEmpty,
                                  bool getAttribute, StringView attributeName);
};

// A new facade that holds no document yet.
IPtr<IZtXMLDOMDocument> ZtNewXMLDOMDocument();

}  // namespace zt
