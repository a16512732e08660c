// The framework's own lightweight XML tree: element records with a name,
// one text and an ordered attribute list, linked into a tree, and a cursor
// (a current element and a current attribute) that every operation works
// from. It keeps no comments, processing instructions or mixed content:
// only elements, their attributes and one text per element (the text
// between an element's start tag and its first child's start tag, or its
// end tag). It is separate from the XML document facade of uXML.h.
//
// Loading parses bytes with the expat parser, which every tree loads at run
// time as a shared library (`ZtExpatLibraryName`); creating a tree fails
// with EZtDynamicLibrary when the library or one of its entry points is
// missing. Documents are treated as coming from outside: no external entity
// or DTD is ever read (a reference to one fails the load), entity expansion
// is bounded by the parser's amplification limit, and any malformed
// document raises EZtXMLTree "Chyba XML parsera: %s" with the parser's text.
// Elements nest at most MaxDepth (256) levels deep, as in the XML document
// facade: a deeper document is refused the same way (SZtXMLTreeTooDeep).
// Saving writes the declaration and the elements in a chosen encoding, and
// what it writes reads back the same: a character the encoding lacks is a
// character reference, never "?"; TAB, LF and CR in attribute values and a
// lone CR in text are references too. What XML cannot carry is refused with
// EZtXMLTree before it is written (a control character other than TAB, LF
// and CR, U+FFFE, U+FFFF, a lone surrogate, a name that is not an XML name
// or that the encoding lacks); what was written before stays in the stream.
//
// Names of elements and attributes are looked up ignoring the case of A-Z;
// the first match in document order wins. Cursor moves return False and
// leave the cursor as it was when their target does not exist. Broken
// preconditions are assertion failures ("No element exists", "Root element
// exists", "Cannot create sibling for root element", "Assertion failure").
//
// `Clone` gives a second tree over the same elements (a shared, counted
// root record); cursors and bookmarks that point at deleted records must
// not be used again. A tree and its clones belong to one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlObject.h"
#include "platform/rtl/RtlTypes.h"

namespace rtl {
class TEncoding;
class TStream;
}

namespace zt {

RTL_DECLARE_EXCEPTION(EZtDynamicLibrary, Exception)
RTL_DECLARE_EXCEPTION(EZtXMLTree, Exception)

inline constexpr char16_t SZtDynamicLibraryOpenFailed[] =
    u"Nepodarilo sa otvoriť zdieľanú knižnicu \"%s\":\r\n%s";
inline constexpr char16_t SZtDynamicLibraryProcNotFound[] =
    u"Nepodarilo sa nájsť procedúru \"%s\" v knižnici \"%s\":\r\n%s";
inline constexpr char16_t SZtXMLTreeChildNotFound[] = u"Vnorený element \"%s\" nebol nájdený";
inline constexpr char16_t SZtXMLTreeParserError[] = u"Chyba XML parsera: %s";
// The reason a document nested too deep is refused with (after
// SZtXMLTreeParserError).
inline constexpr char16_t SZtXMLTreeTooDeep[] = u"elementy sú vnorené hlbšie ako %d úrovní";
inline constexpr char16_t SZtXMLTreeNoElement[] = u"No element exists";
inline constexpr char16_t SZtXMLTreeRootExists[] = u"Root element exists";
inline constexpr char16_t SZtXMLTreeNoRootSibling[] = u"Cannot create sibling for root element";
inline constexpr char16_t SZtXMLTreeInvalidName[] = u"\"%s\" is not a valid XML name";
inline constexpr char16_t SZtXMLTreeInvalidCharacter[] = u"The character U+%s cannot be written in XML";
inline constexpr char16_t SZtXMLTreeUnencodableName[] =
    u"The name \"%s\" cannot be written in the encoding \"%s\"";
inline constexpr char16_t SZtXMLTreeUndeclarableEncoding[] =
    u"The encoding \"%s\" cannot be named in an XML declaration";

// ---------------------------------------------------------------------------
// The parser library

// The file name of the expat library (the UTF-8 build): the name set by
// `ZtSetExpatLibraryName`, else the environment variable
// PLAVEX_EXPAT_LIBRARY when it is not empty, else "libexpat.so.1". A name
// without "/" is searched as the dynamic loader searches.
inline constexpr char16_t ZtExpatLibraryDefault[] = u"libexpat.so.1";
String ZtExpatLibraryName();
// An empty name goes back to the environment variable or the default.
void ZtSetExpatLibraryName(StringView name);

// One shared library, loaded for the object's lifetime.
class TZtDynamicLibrary : public TObject {
 public:
  // Loads the library with every symbol bound now (dlopen). Failure raises
  // EZtDynamicLibrary "Nepodarilo sa otvoriť zdieľanú knižnicu "%s":" CR LF
  // and the loader's message.
  explicit TZtDynamicLibrary(StringView library);
  // Unloads the library.
  ~TZtDynamicLibrary() override;

  // The address of the named export. A missing one raises
  // EZtDynamicLibrary "Nepodarilo sa nájsť procedúru "%s" v knižnici "%s":"
  // CR LF and the loader's message.
  void* GetProcedure(StringView procName);
  // The same, null when the export is missing.
  void* FindProcedure(StringView procName);

  const String& Library() const { return fLibrary; }

 private:
  void* fHandle = nullptr;
  String fLibrary;
};

// ---------------------------------------------------------------------------
// The records

// A name or a text of the tree's records in one machine word: up to three
// UTF-16 units in the word itself, a longer one in a block of its own (its
// length and its units). It reads as a StringView.
class TZtXMLText {
 public:
  TZtXMLText() = default;
  ~TZtXMLText() { Release(); }
  TZtXMLText(const TZtXMLText&) = delete;
  TZtXMLText& operator=(const TZtXMLText&) = delete;
  TZtXMLText& operator=(StringView text);

  StringView View() const;
  operator StringView() const { return View(); }
  String Str() const { return String(View()); }
  bool empty() const { return View().empty(); }
  void clear() { *this = StringView(); }

 private:
  void Release();
  // Inline: the first unit is the length times two plus one (odd), the
  // units follow. Else the word is the block's address (even; null for
  // an empty text).
  alignas(8) char16_t fUnits[4] = {};
};

struct TZtXMLAttribute {
  TZtXMLAttribute* Next = nullptr;
  TZtXMLAttribute* Prev = nullptr;
  TZtXMLText Name;
  TZtXMLText Value;
};

struct TZtXMLElement {
  TZtXMLElement* Parent = nullptr;
  TZtXMLElement* PrevSibling = nullptr;
  TZtXMLElement* NextSibling = nullptr;
  TZtXMLElement* FirstChild = nullptr;
  TZtXMLElement* LastChild = nullptr;
  TZtXMLText Name;
  TZtXMLText Text;
  TZtXMLAttribute* AttribsHead = nullptr;
  TZtXMLAttribute* AttribsTail = nullptr;
};

// Where the records of one tree and its clones come from (uXMLTree.cpp).
struct TZtXMLRecords;

// The root record that clones share: the root element, the records and
// how many trees share them.
struct TZtXMLTreeRoot {
  TZtXMLElement* Element = nullptr;
  TZtXMLRecords* Records = nullptr;
  Integer RefCount = 0;
};

// A saved cursor.
struct TZtXMLTreeBookmark {
  TZtXMLElement* Element = nullptr;
  TZtXMLAttribute* Attribute = nullptr;
  friend bool operator==(const TZtXMLTreeBookmark&, const TZtXMLTreeBookmark&) = default;
};
using TZtXMLTreeBookmarkArray = std::vector<TZtXMLTreeBookmark>;

enum TZtXMLConvertOption : Byte { opDiscardIlSeq, opTransliterate };

class TZtXMLConvertOptions {
 public:
  constexpr TZtXMLConvertOptions() = default;
  constexpr TZtXMLConvertOptions(std::initializer_list<TZtXMLConvertOption> options) {
    for (auto o : options) fBits = Byte(fBits | Bit(o));
  }
  constexpr bool Contains(TZtXMLConvertOption o) const { return (fBits & Bit(o)) != 0; }
  friend constexpr bool operator==(TZtXMLConvertOptions, TZtXMLConvertOptions) = default;

 private:
  static constexpr Byte Bit(TZtXMLConvertOption o) { return Byte(1u << o); }
  Byte fBits = 0;
};

// ---------------------------------------------------------------------------
// The tree

struct TZtExpatEntryPoints;  // the parser's functions (uXMLTree.cpp)

class TZtXMLTree : public TObject {
 public:
  // The deepest nesting of elements a load accepts (the root is level 1).
  static constexpr Integer MaxDepth = 256;

  // An empty tree: no root, no cursor, ReadBufferSize 524288,
  // DocumentEncoding "UTF-16", not indented. Loads the parser library and
  // resolves its entry points: a missing library or entry point raises
  // EZtDynamicLibrary. The conversion options are kept and change nothing.
  TZtXMLTree();
  explicit TZtXMLTree(TZtXMLConvertOptions convertOptions);
  // Frees the elements when no clone shares them any more.
  ~TZtXMLTree() override;

  // A new tree over the same elements, with this tree's cursor, Indented,
  // ReadBufferSize and DocumentEncoding (no bookmarks, no options).
  std::unique_ptr<TZtXMLTree> Clone() const;
  // Frees all elements; no root, no cursor, DocumentEncoding "UTF-16". The
  // bookmark stack is kept.
  void Clear();

  // --- properties ---
  bool IsEmpty() const { return fRoot->Element == nullptr; }
  bool IsRootElement() const { return fCurrentElement && fCurrentElement == fRoot->Element; }
  bool HasChildren() const { return fCurrentElement && fCurrentElement->FirstChild; }
  bool HasNextSiblingElement() const { return fCurrentElement && fCurrentElement->NextSibling; }
  bool HasPreviousSiblingElement() const { return fCurrentElement && fCurrentElement->PrevSibling; }
  // Empty without a current element; writing then does nothing.
  String ElementName() const;
  void SetElementName(StringView value);
  String ElementText() const;
  void SetElementText(StringView value);
  // Empty without a current attribute; writing then is an assertion.
  String AttributeName() const;
  void SetAttributeName(StringView value);
  String AttributeValue() const;
  void SetAttributeValue(StringView value);
  // The parser's read block in bytes; a value of 0 or less is ignored.
  Integer ReadBufferSize() const { return fReadBufferSize; }
  void SetReadBufferSize(Integer value);
  TZtXMLTreeBookmark Bookmark() const { return {fCurrentElement, fCurrentAttribute}; }
  // The bookmark's element becomes current, then its attribute. A bookmark
  // without element on a tree with a root is an assertion.
  void SetBookmark(const TZtXMLTreeBookmark& value);
  const String& DocumentEncoding() const { return fDocumentEncoding; }
  void SetDocumentEncoding(StringView value) { fDocumentEncoding = String(value); }
  // Whether saving lays the document out with line breaks and tabs.
  bool Indented() const { return fIndented; }
  void SetIndented(bool value) { fIndented = value; }
  TZtXMLConvertOptions ConvertOptions() const { return fConvertOptions; }
  // The records under the cursor (null when there are none).
  TZtXMLElement* CurrentElement() const { return fCurrentElement; }
  TZtXMLAttribute* CurrentAttribute() const { return fCurrentAttribute; }

  // --- cursor moves (True when the cursor moved) ---
  bool GoToRootElement();
  // Climbs `level` parents; 0 or less stays (the first attribute becomes
  // current). False without a current element or past the root.
  bool GoToParentElement(Integer level = 1);
  bool GoToFirstChildElement();
  bool GoToLastChildElement();
  bool GoToChildElement(StringView name);
  bool GoToNextSiblingElement();
  bool GoToPreviousSiblingElement();
  // The first child of the parent with that name (maybe the current element
  // itself); on the root an assertion.
  bool GoToSiblingElement(StringView name);
  bool GoToFirstAttribute();
  bool GoToLastAttribute();
  bool GoToNextAttribute();
  bool GoToPreviousAttribute();
  bool GoToAttribute(StringView name);
  bool HasAttribute(StringView name) const;

  // --- creating elements (a name is set only when not empty) ---
  void NewRootElement(StringView name);
  void NewChildElement(StringView name);
  void NewSiblingElement(StringView name);
  void NewChildElementBefore(StringView beforeElement, StringView name);
  // Appends a child (with its text when not empty); the cursor stays on the
  // current element, whose first attribute becomes current.
  void IncludeElement(StringView name, StringView text);
  void EnsureChildElementExists(StringView name, StringView text);

  // --- deleting elements (with their sub-trees) ---
  // The cursor moves to the parent; deleting the root empties the tree.
  void DeleteElement();
  bool DeleteFirstChild();
  bool DeleteLastChild();
  bool DeleteNextSibling();
  bool DeletePreviousSibling();
  bool DeleteChildElement(StringView name);

  // --- moving elements among their siblings (True when the order changed) ---
  bool MoveElementBack();
  bool MoveElementForth();
  bool MoveElementToBeginning();
  bool MoveElementToEnd();
  bool MoveChildElementBack(StringView name);
  bool MoveChildElementForth(StringView name);
  bool MoveChildElementToBeginning(StringView name);
  bool MoveChildElementToEnd(StringView name);

  // --- attributes ---
  // Appends (also beside one of the same name) and makes it current.
  void AddAttribute(StringView name, StringView value);
  // The current attribute; its previous one becomes current.
  bool DeleteAttribute();
  // The first of that name; when it was current, its previous one becomes
  // current.
  bool DeleteAttribute(StringView name);
  String GetAttribute(StringView name) const;
  // Sets the first of that name or appends one; the current attribute stays.
  void SetAttribute(StringView name, StringView value);

  // --- child texts ---
  // A missing child raises EZtXMLTree "Vnorený element "%s" nebol nájdený".
  // The cursor ends on the current element with its first attribute.
  String GetChildElementText(StringView name);
  void SetChildElementText(StringView name, StringView text);
  String GetChildElementTextDef(StringView name, StringView defaultText);

  // --- paths (every character of `separator` separates names) ---
  // "/R/A" for the child A of the root R with "/"; empty without a current
  // element.
  String GetElementPath(StringView separator) const;
  // From the root, each name opens the first child of that name (the first
  // name is a child of the root). False, with the cursor restored, when a
  // name is missing or on an empty tree.
  bool GoToElementPath(StringView path, StringView separator);
  // The same, appending every missing element; nothing on an empty tree.
  void GoToElementPathEnsureExists(StringView path, StringView separator);

  // --- bookmarks ---
  void PushBookmark();
  // Popping an empty stack is an assertion.
  void PopBookmark();

  // --- loading and saving ---
  // Replaces the content with the document read from the stream's position
  // (`encoding`, when not empty, overrides the document's own declaration
  // and becomes DocumentEncoding). A malformed document raises EZtXMLTree
  // "Chyba XML parsera: %s"; the elements built so far stay.
  void LoadFromStream(TStream* stream, StringView encoding = StringView());
  void LoadFromFile(StringView fileName, StringView encoding = StringView());
  // Writes the declaration and the elements at the stream's position in
  // `encoding`, else DocumentEncoding, else "UTF-8" (no byte-order mark;
  // "UTF-16" as UTF-16LE). An unknown encoding raises EZRLEncoding, and a
  // name a declaration cannot hold (one that is not letters, digits, ".",
  // "_" and "-" from a letter on, as "895   (Kamenicky)") EZtXMLTree, both
  // before anything is written: no reader could read the document again.
  void SaveToStream(TStream* stream, StringView encoding = StringView());
  // An existing file is emptied and rewritten, else created.
  void SaveToFile(StringView fileName, StringView encoding = StringView());
  // The elements as text (no declaration); empty for an empty tree.
  String GetPreviewString();

 private:
  friend struct TZtXMLTreeParse;

  explicit TZtXMLTree(TZtXMLConvertOptions convertOptions, TZtXMLTreeRoot* sharedRoot);

  void SetCurrentElement(TZtXMLElement* element);
  TZtXMLElement* FindChild(TZtXMLElement* parent, StringView name) const;
  TZtXMLAttribute* FindAttribute(StringView name) const;
  TZtXMLElement* AppendChild(TZtXMLElement* parent, StringView name);
  void Unlink(TZtXMLElement* element);
  void RemoveElement(TZtXMLElement* element);
  void RemoveAttribute(TZtXMLAttribute* attribute);
  bool MoveBack(TZtXMLElement* element);
  bool MoveForth(TZtXMLElement* element);
  bool MoveToBeginning(TZtXMLElement* element);
  bool MoveToEnd(TZtXMLElement* element);
  template <class Writer>
  void WriteElements(Writer& write, const rtl::TEncoding* encoding, StringView encodingName) const;

  std::unique_ptr<TZtDynamicLibrary> fExpatLib;
  std::unique_ptr<TZtExpatEntryPoints> fExpat;
  TZtXMLTreeRoot* fRoot = nullptr;
  TZtXMLElement* fCurrentElement = nullptr;
  TZtXMLAttribute* fCurrentAttribute = nullptr;
  Integer fReadBufferSize = 524288;
  String fDocumentEncoding = u"UTF-16";
  bool fCanProcessText = false;
  bool fIndented = false;
  TZtXMLTreeBookmarkArray fBookmarkStack;
  TZtXMLConvertOptions fConvertOptions;
};

}  // namespace zt
