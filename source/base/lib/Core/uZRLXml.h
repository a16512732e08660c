// The XML document wrapper: `TZRLXmlDocument`, the one implementation of
// `IZRLXMLDocument` (and of the node handle `TZRLXmlNode`), and the XML name
// routines of `ZRLCustomXmlFunc`.
//
// This unit is the only place that sees the XML parser underneath; no type
// of the parser appears in this header. See iZRLXml.h for what loading and
// saving guarantee.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "base/lib/Core/iZRLXml.h"

namespace zt {

// A document made without an owner: its lifetime is governed by interface
// reference counting (it is freed with the last reference). Created
// inactive; `SetActive(true)` or a load gives it a document.
class TZRLXmlDocument : public TInterfacedObject, public virtual IZRLXMLDocument {
 public:
  TZRLXmlDocument();
  ~TZRLXmlDocument() override;

  ZT_INTERFACE_TABLE(TInterfacedObject, IZRLXMLDocument)

  bool Active() override;
  void SetActive(bool value) override;
  String Encoding() override;
  void SetEncoding(StringView value) override;
  String Version() override;
  void SetVersion(StringView value) override;
  String StandAlone() override;
  void SetStandAlone(StringView value) override;
  TZRLXmlNode DocumentElement() override;
  TZRLXmlNode CreateElement(StringView name, StringView namespaceURI) override;
  TZRLXmlNode CreateNode(StringView nameOrData, TNodeType kind,
                         StringView additionalData = {}) override;
  void ReplaceDocumentElement(TZRLXmlNode element) override;
  bool PreserveWhiteSpace() override;
  void SetPreserveWhiteSpace(bool value) override;
  void LoadFromBytes(std::span<const Byte> bytes) override;
  void LoadFromStream(TStream* stream) override;
  void LoadFromFile(StringView fileName) override;
  TBytes SaveToBytes() override;
  void SaveToStream(TStream* stream) override;
  void SaveToFile(StringView fileName) override;
  String XML() override;
  String GetTrimmedXML() override;
  String GetNodeXML(TZRLXmlNode node) override;
  String DocTypeSystemId() override;

  struct TState;  // the parsed tree and what the unit keeps beside it

 private:
  std::unique_ptr<TState> fState;
};

// What a reader that takes a few texts out of a large document gets when
// the document is read without building its tree (ReadXmlEvents): its
// elements as they start and end, and the pieces of each element's own
// text. The pieces are what the tree would hold as the element's text and
// CDATA children, in document order: with white space dropped, a stretch
// of text made only of blanks, tabs and line breaks between two other
// things (elements, comments, CDATA sections) is not reported, exactly as
// the tree leaves its node out. Names and texts are UTF-8.
class TZRLXmlEventReader {
 public:
  virtual ~TZRLXmlEventReader() = default;
  // An element starts (`prefix` empty when it has none). False stops the
  // reading: the document is then left to be read as a tree.
  virtual bool StartElement(std::string_view prefix, std::string_view localName) = 0;
  // The current element ends.
  virtual void EndElement() = 0;
  // A piece of the current element's own text (a text node or a CDATA
  // section).
  virtual void Text(std::string_view text) = 0;
  // A comment or a processing instruction inside the current element.
  virtual void OtherNode() = 0;
};

// Reads `bytes` into the events of `reader`, with the parse, the checks
// and the errors (EDOMParseError) of TZRLXmlDocument::LoadFromBytes, white
// space dropped unless `preserveWhiteSpace`. False when the document holds
// a document type declaration or an entity reference (entities are
// expanded only in the tree) or the reader stopped: what it was given then
// does not count, and the document must be read as a tree. Failures of
// the reader pass through.
bool ReadXmlEvents(std::span<const Byte> bytes, bool preserveWhiteSpace, TZRLXmlEventReader& reader);

// XML name routines and the formatter, as class routines.
struct ZRLCustomXmlFunc {
  // True when the name holds a namespace prefix (contains ":").
  static bool IsPrefixed(StringView name);
  // The prefix before ":" (empty when there is none).
  static String ExtractPrefix(StringView name);
  // The part after ":" (the whole name when there is no prefix).
  static String ExtractLocalName(StringView name);
  // The XML text laid out again: one node per line (CR LF between lines),
  // two blanks of indentation per level; an element holding text keeps its
  // content on its own line. The declaration, when the text has one, is the
  // first line. Text that does not parse raises EDOMParseError.
  static String FormatXMLData(StringView xmlData);
};

}  // namespace zt
