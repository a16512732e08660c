// The XML document wrapper over libxml2: safe parsing, the node handle's
// operations, the serialiser and the output encodings.
//
// libxml2 parses and holds the tree. What this unit adds to it:
// - Parsing never loads external entities or DTDs and never touches the
//   network: each parse's own hooks refuse them, and a reference to an
//   external entity in content is a parse error. Nothing of libxml2's
//   process-wide state is changed, and while we parse, libxml2's error
//   output on that thread is silenced rather than printed to the host's
//   standard error. libxml2's own limits on entity amplification and
//   nesting depth stay on. References to internal entities, in attribute
//   values and in content, are expanded here after the parse within one
//   budget, so that no document blows up.
// - A start tag may have at most 1024 attributes: a scan of the input
//   refuses more before libxml2, whose duplicate check is quadratic in
//   them, sees the tag.
// - Dropping white space is exact: every text node made only of blanks,
//   tabs and line breaks goes, while parsing (libxml2's own blank removal
//   guesses).
// - Text nodes are linked without merging them into a neighbour, so the
//   children a caller adds are the children it sees.
// - The serialiser is our own: the declaration as this framework writes it,
//   no added line breaks, "<X/>" for an element without children, attribute
//   values escaped exactly once.
// - Nodes taken out of the tree are kept until the document is freed, so a
//   handle left on them never points into freed memory.
//
// Index of this file (each section opens with "// [SECTION]"):
//   Loading libxml2
//   Document state
//   Small conversions
//   Names and namespaces
//   Attribute values
//   Parsing
//   Reading without a tree
//   Serialiser
//   Output encodings
//   TZRLXmlNode
//   TZRLXmlDocument
//   ZRLCustomXmlFunc
#include "base/lib/Core/uZRLXml.h"
#include "base/lib/Core/uUtf8Latin.h"

#include <libxml/entities.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlIcu.h"
#include "platform/rtl/RtlLibrary.h"
#include "platform/rtl/RtlUnicode.h"

namespace zt {

// =============================================================================
// [SECTION] Loading libxml2
// libxml2, loaded on its first use (file "libxml2.so.2", the environment
// variable PLAVEX_XML_LIBRARY names another): this unit is the only code
// that calls it.

namespace {

#define ZT_XML_FUNCTIONS(X)                                                                         \
  X(__xmlGenericError) X(__xmlGenericErrorContext) X(__xmlStructuredError)                          \
  X(__xmlStructuredErrorContext) X(xmlBufferContent) X(xmlBufferCreate) X(xmlBufferFree)            \
  X(xmlBufferLength) X(xmlCtxtReadMemory) X(xmlDocCopyNodeList) X(xmlDocGetRootElement)              \
  X(xmlDocSetRootElement) X(xmlFreeDoc) X(xmlFreeNode) X(xmlFreeNodeList) X(xmlFreeParserCtxt)       \
  X(xmlGetDocEntity) X(xmlInitParser) X(xmlNewCDataBlock) X(xmlNewDoc) X(xmlNewDocComment)          \
  X(xmlNewDocNode) X(xmlNewDocPI) X(xmlNewDocText) X(xmlNewNs) X(xmlNewParserCtxt) X(xmlNewReference) \
  X(xmlNodeDump) X(xmlNodeSetContent) X(xmlNodeSetName) X(xmlReconciliateNs) X(xmlSAX2CDataBlock)   \
  X(xmlSAX2Comment) X(xmlSAX2EndElementNs) X(xmlSAX2GetColumnNumber) X(xmlSAX2GetLineNumber)        \
  X(xmlSAX2ProcessingInstruction) X(xmlSAX2Reference) X(xmlSAX2StartElementNs) X(xmlSearchNs)       \
  X(xmlSetGenericErrorFunc) X(xmlSetNs) X(xmlSetNsProp) X(xmlSetStructuredErrorFunc)                \
  X(xmlStopParser) X(xmlStrdup) X(xmlStrlen) X(xmlUnlinkNode) X(xmlValidateQName)

struct TXmlApi {
  ZT_XML_FUNCTIONS(RTL_LIBRARY_FIELD)
  // libxml2's deallocator: a variable of the library, not a function.
  xmlFreeFunc* Free = nullptr;
  // Fills the table and starts the parser (its process-wide state is
  // otherwise left as the host set it).
  explicit TXmlApi(rtl::TLazyLibrary& lib) {
    ZT_XML_FUNCTIONS(RTL_LIBRARY_RESOLVE)
    Free = static_cast<xmlFreeFunc*>(lib.Symbol("xmlFree"));
    xmlInitParser();
  }
};

rtl::TLazyLibrary gXmlLibrary("libxml2.so.2", "PLAVEX_XML_LIBRARY");
rtl::TLazyApi<TXmlApi> gXml(gXmlLibrary);

const TXmlApi& Xml() { return gXml.Get(); }

void XmlFree(const void* p) { (*Xml().Free)(const_cast<void*>(p)); }

}  // namespace

// =============================================================================
// [SECTION] Document state

struct TZRLXmlDocument::TState {
  xmlDocPtr Doc = nullptr;
  bool PreserveWhiteSpace = false;
  // Top nodes of detached sub-trees (made and not inserted, or taken out of
  // the tree); freed with the document.
  std::unordered_set<xmlNodePtr> Aside;
  // Bumped by every change of the tree's structure; the child caches below
  // are valid only for the generation they were filled in.
  Cardinal Generation = 0;
  // The size of the parsed input: what the serialiser reserves first.
  size_t SizeHint = 0;
  xmlNodePtr CountParent = nullptr;
  Cardinal CountGeneration = 0;
  Integer Count = 0;
  xmlNodePtr IndexParent = nullptr;
  Cardinal IndexGeneration = 0;
  Integer Index = 0;
  xmlNodePtr IndexNode = nullptr;

  TState() = default;
  TState(const TState&) = delete;
  TState& operator=(const TState&) = delete;
  ~TState() { Drop(); }

  void Changed() { ++Generation; }

  void Drop() {
    // Detached nodes first: freeing them still reads the document's
    // dictionary.
    for (xmlNodePtr n : Aside) Xml().xmlFreeNode(n);
    Aside.clear();
    if (Doc) {
      Xml().xmlFreeDoc(Doc);
      Doc = nullptr;
    }
    CountParent = IndexParent = IndexNode = nullptr;
    Changed();
  }

  void Adopt(xmlDocPtr doc) {
    Drop();
    Doc = doc;
    doc->_private = this;
  }
};

namespace {

using TState = TZRLXmlDocument::TState;

// =============================================================================
// [SECTION] Small conversions

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
std::string_view V(const xmlChar* s) { return s ? std::string_view(C(s)) : std::string_view(); }
String U(const xmlChar* s) { return s ? Utf8ToString(C(s)) : String(); }

xmlNodePtr P(TZRLXmlNode n) { return reinterpret_cast<xmlNodePtr>(n.Rec()); }
TZRLXmlNode H(xmlNodePtr n) { return TZRLXmlNode(reinterpret_cast<TZRLXmlNodeRec*>(n)); }

TState* StateOf(xmlNodePtr n) {
  return (n && n->doc) ? static_cast<TState*>(n->doc->_private) : nullptr;
}

void Changed(xmlNodePtr n) {
  if (TState* st = StateOf(n)) st->Changed();
}

template <class T>
T* Checked(T* p) {
  if (!p) throw EOutOfMemory(String(SOutOfMemory));
  return p;
}

xmlNodePtr Need(TZRLXmlNode n) {
  if (n.IsNull()) throw EXMLDocError(String(SXmlNullNode));
  return P(n);
}

xmlNodePtr NeedElement(TZRLXmlNode n) {
  xmlNodePtr p = Need(n);
  if (p->type != XML_ELEMENT_NODE) throw EXMLDocError(String(SXmlNoChildren));
  return p;
}

bool IsTextLike(xmlNodePtr n) {
  switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      return true;
    default:
      return false;
  }
}

// Nodes whose `children` are real child nodes (an entity reference's point
// at the entity's declaration; a DTD's are declarations).
bool HasChildList(xmlNodePtr n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
         n->type == XML_DOCUMENT_FRAG_NODE;
}

void ValidateName(const std::string& name, StringView shown) {
  if (name.empty() || Xml().xmlValidateQName(X(name), 0) != 0)
    throw EXMLDocError(Format(SXmlInvalidName, {shown}));
}

[[noreturn]] void RaiseIndexError(Integer index) {
  throw EListError(Format(SListIndexError, {index}));
}

// The next node of a pre-order walk of the sub-tree under `top`; descends
// only into elements. Null after the last one.
xmlNodePtr NextInTree(xmlNodePtr cur, xmlNodePtr top, bool descend = true) {
  if (descend && cur->type == XML_ELEMENT_NODE && cur->children) return cur->children;
  while (cur != top) {
    if (cur->next) return cur->next;
    cur = cur->parent;
  }
  return nullptr;
}

// Appends without libxml2's merging of adjacent text nodes.
void LinkLast(xmlNodePtr parent, xmlNodePtr node) {
  node->parent = parent;
  node->next = nullptr;
  node->prev = parent->last;
  if (parent->last)
    parent->last->next = node;
  else
    parent->children = node;
  parent->last = node;
}

void SetAside(xmlNodePtr n) {
  if (TState* st = StateOf(n)) st->Aside.insert(n);
}

void TakeOut(xmlNodePtr n) {
  Xml().xmlUnlinkNode(n);
  SetAside(n);
  Changed(n);
}

// =============================================================================
// [SECTION] Names and namespaces

void SplitName(std::string_view name, std::string_view& prefix, std::string_view& local) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) {
    prefix = {};
    local = name;
  } else {
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
  }
}

bool SamePrefix(const xmlChar* a, std::string_view b) {
  return (a == nullptr || *a == 0) ? b.empty() : V(a) == b;
}

// The namespace declared for `prefix` (empty: the default namespace) in
// scope at `n`; the "xml" prefix is always declared.
xmlNsPtr FindNsInScope(xmlNodePtr n, std::string_view prefix) {
  if (prefix == "xml") {
    xmlNodePtr e = n;
    while (e && e->type != XML_ELEMENT_NODE) e = e->parent;
    return e ? Xml().xmlSearchNs(e->doc, e, BAD_CAST "xml") : nullptr;
  }
  for (xmlNodePtr x = n; x && x->type != XML_DOCUMENT_NODE; x = x->parent) {
    if (x->type != XML_ELEMENT_NODE) continue;
    for (xmlNsPtr ns = x->nsDef; ns; ns = ns->next)
      if (SamePrefix(ns->prefix, prefix)) return ns;
  }
  return nullptr;
}

xmlNodePtr NewElement(xmlDocPtr doc, xmlNsPtr ns, std::string_view name) {
  const std::string s(name);
  return Checked(Xml().xmlNewDocNode(doc, ns, X(s), nullptr));
}

// Declares (or re-declares) a namespace on an element. A default
// declaration moves an element without prefix into that namespace; a
// prefixed one gives an element whose name carries that prefix unresolved
// its namespace.
void DeclareNs(xmlNodePtr e, std::string_view prefix, const std::string& href) {
  xmlNsPtr ns = nullptr;
  for (xmlNsPtr d = e->nsDef; d; d = d->next) {
    if (SamePrefix(d->prefix, prefix)) {
      ns = d;
      break;
    }
  }
  if (ns) {
    XmlFree(const_cast<xmlChar*>(ns->href));
    ns->href = Checked(Xml().xmlStrdup(X(href)));
  } else {
    const std::string p(prefix);
    ns = Xml().xmlNewNs(e, X(href), prefix.empty() ? nullptr : X(p));
    if (!ns) return;  // "xml" cannot be redeclared
  }
  if (prefix.empty()) {
    if (!e->ns || !e->ns->prefix) Xml().xmlSetNs(e, href.empty() ? nullptr : ns);
  } else if (!e->ns) {
    std::string_view p, local;
    SplitName(V(e->name), p, local);
    if (p == prefix) {
      Xml().xmlNodeSetName(e, X(std::string(local)));
      Xml().xmlSetNs(e, ns);
    }
  }
}

// A new element for `name` in namespace `uri` (empty: none) whose scope is
// that of `scope` (null: none), declaring the namespace on it when needed.
xmlNodePtr NewElementNS(xmlDocPtr doc, xmlNodePtr scope, std::string_view name,
                        const std::string& uri) {
  std::string_view prefix, local;
  SplitName(name, prefix, local);
  if (uri.empty()) {
    if (!prefix.empty()) return NewElement(doc, nullptr, name);
    xmlNodePtr e = NewElement(doc, nullptr, name);
    // Under a default namespace, an element in no namespace says so.
    if (xmlNsPtr def = scope ? FindNsInScope(scope, {}) : nullptr; def && def->href && *def->href)
      Xml().xmlNewNs(e, BAD_CAST "", nullptr);
    return e;
  }
  if (xmlNsPtr ns = scope ? FindNsInScope(scope, prefix) : nullptr; ns && V(ns->href) == uri)
    return NewElement(doc, ns, local);
  xmlNodePtr e = NewElement(doc, nullptr, local);
  const std::string p(prefix);
  xmlNsPtr ns = Xml().xmlNewNs(e, X(uri), prefix.empty() ? nullptr : X(p));
  if (!ns) {
    Xml().xmlFreeNode(e);
    throw EXMLDocError(Format(SXmlInvalidName, {Utf8ToString(name)}));
  }
  Xml().xmlSetNs(e, ns);
  return e;
}

// =============================================================================
// [SECTION] Attribute values

void AppendAttrChildren(std::string& out, xmlNodePtr child) {
  for (; child; child = child->next)
    if (child->type == XML_TEXT_NODE && child->content) out += C(child->content);
}

std::string AttrValueUtf8(xmlAttrPtr a) {
  xmlNodePtr c = a->children;
  if (!c) return {};
  if (!c->next && c->type == XML_TEXT_NODE) return c->content ? std::string(C(c->content)) : std::string();
  std::string out;
  AppendAttrChildren(out, c);
  return out;
}

// Expands the references to internal entities that libxml2 keeps as nodes
// when it does not substitute entities: in element content each reference
// is replaced by a copy of the entity's parsed content (text, elements and
// all), and in attribute values by the entity's text. One budget bounds the
// whole document; a document that would grow beyond it is refused.
class TEntityExpander {
 public:
  TEntityExpander(xmlDocPtr doc, size_t budget) : fDoc(doc), fBudget(budget) {}

  void Run() {
    ExpandContent();
    ExpandAttributes();
  }

 private:
  static constexpr int kMaxDepth = 40;
  // What a copied node costs besides its text.
  static constexpr size_t kNodeCost = 32;

  [[noreturn]] static void TooLarge() {
    throw EDOMParseError(String(SXmlEntityExpansionLimit), String(), 0, 0);
  }

  void Spend(size_t n) {
    if (n > fBudget) TooLarge();
    fBudget -= n;
  }

  void ExpandContent() {
    xmlNodePtr root = Xml().xmlDocGetRootElement(fDoc);
    for (xmlNodePtr n = root; n;) {
      if (n->type != XML_ENTITY_REF_NODE) {
        n = NextInTree(n, root);
        continue;
      }
      xmlNodePtr next = NextInTree(n, root, false);
      xmlNodePtr copy = Replacement(n);
      xmlNodePtr first = copy;
      while (copy) {
        xmlNodePtr c = copy;
        copy = copy->next;
        LinkBefore(n, c);
      }
      Xml().xmlUnlinkNode(n);
      Xml().xmlFreeNode(n);
      // The copy is walked in turn: references inside it expand as well.
      n = first ? first : next;
    }
  }

  // A new, unlinked list for the reference (null when the entity is empty
  // or not an internal one), paid for from the budget.
  xmlNodePtr Replacement(xmlNodePtr ref) {
    Spend(kNodeCost + Xml().xmlStrlen(ref->name));
    xmlEntityPtr ent = Xml().xmlGetDocEntity(fDoc, ref->name);
    if (!ent || ent->etype != XML_INTERNAL_GENERAL_ENTITY) return nullptr;
    if (!ent->children) {
      std::string text;
      Expand(text, V(ref->name), 0, false);
      return text.empty() ? nullptr : Checked(Xml().xmlNewDocText(fDoc, X(text)));
    }
    size_t cost = 0;
    for (xmlNodePtr top = ent->children; top; top = top->next) {
      for (xmlNodePtr c = top; c; c = NextInTree(c, top)) {
        cost += kNodeCost + (c->content ? size_t(Xml().xmlStrlen(c->content)) : 0);
        if (c->type == XML_ELEMENT_NODE)
          for (xmlAttrPtr a = c->properties; a; a = a->next) cost += kNodeCost;
        if (cost > fBudget) TooLarge();
      }
    }
    Spend(cost);
    return Checked(Xml().xmlDocCopyNodeList(fDoc, ent->children));
  }

  // Links `node` before `ref` without merging it into a neighbour.
  static void LinkBefore(xmlNodePtr ref, xmlNodePtr node) {
    node->parent = ref->parent;
    node->next = ref;
    node->prev = ref->prev;
    if (ref->prev)
      ref->prev->next = node;
    else if (ref->parent)
      ref->parent->children = node;
    ref->prev = node;
  }

  void ExpandAttributes() {
    xmlNodePtr root = Xml().xmlDocGetRootElement(fDoc);
    for (xmlNodePtr n = root; n; n = NextInTree(n, root)) {
      if (n->type != XML_ELEMENT_NODE) continue;
      for (xmlAttrPtr a = n->properties; a; a = a->next) {
        xmlNodePtr c = a->children;
        if (!c || (!c->next && c->type == XML_TEXT_NODE)) continue;
        std::string value;
        for (; c; c = c->next) {
          if (c->type == XML_TEXT_NODE) {
            if (c->content) Append(value, C(c->content), std::strlen(C(c->content)));
          } else if (c->type == XML_ENTITY_REF_NODE) {
            Expand(value, V(c->name), 0, true);
          }
        }
        xmlNodePtr t = Checked(Xml().xmlNewDocText(fDoc, X(value)));
        Xml().xmlFreeNodeList(a->children);
        a->children = a->last = t;
        t->parent = reinterpret_cast<xmlNodePtr>(a);
      }
    }
  }

  void Append(std::string& out, const char* s, size_t n) {
    Spend(n);
    out.append(s, n);
  }

  // The text of entity `name`, its references resolved; in an attribute
  // value (`attribute`) white space is normalised as the value's is.
  void Expand(std::string& out, std::string_view name, int depth, bool attribute) {
    if (depth > kMaxDepth) TooLarge();
    // Every reference costs at least its own length, so that references to
    // empty entities cannot fan out without end.
    Spend(name.size() + 2);
    const std::string key(name);
    xmlEntityPtr ent = Xml().xmlGetDocEntity(fDoc, X(key));
    if (!ent || !ent->content) return;
    if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
      Append(out, C(ent->content), std::strlen(C(ent->content)));
      return;
    }
    if (ent->etype != XML_INTERNAL_GENERAL_ENTITY) return;  // never external
    const std::string_view text = V(ent->content);
    size_t i = 0;
    while (i < text.size()) {
      const char ch = text[i];
      if (ch == '&') {
        const size_t semi = text.find(';', i);
        if (semi == std::string_view::npos) break;
        const std::string_view ref = text.substr(i + 1, semi - i - 1);
        if (!ref.empty() && ref[0] == '#') {
          AppendCharRef(out, ref.substr(1));
        } else {
          Expand(out, ref, depth + 1, attribute);
        }
        i = semi + 1;
      } else {
        const char c = (attribute && (ch == '\t' || ch == '\n' || ch == '\r')) ? ' ' : ch;
        Append(out, &c, 1);
        ++i;
      }
    }
  }

  void AppendCharRef(std::string& out, std::string_view digits) {
    char32_t cp = 0;
    const bool hex = !digits.empty() && digits[0] == 'x';
    for (char d : hex ? digits.substr(1) : digits) {
      int v = (d >= '0' && d <= '9') ? d - '0'
              : hex && (d >= 'a' && d <= 'f') ? d - 'a' + 10
              : hex && (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                               : -1;
      if (v < 0) return;
      cp = cp * (hex ? 16 : 10) + char32_t(v);
      if (cp > 0x10FFFF) return;
    }
    const std::string utf8 = StringToUtf8(cp < 0x10000 ? String(1, char16_t(cp))
                                                         : String{char16_t(0xD800 + ((cp - 0x10000) >> 10)),
                                                                  char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))});
    Append(out, utf8.data(), utf8.size());
  }

  xmlDocPtr fDoc;
  size_t fBudget;
};

// =============================================================================
// [SECTION] Parsing

// What a parse may expand from entities (in attribute values and in
// element content together) beyond its input's size.
constexpr size_t kEntityExpansionAllowance = 10'000'000;
// The most attributes (and namespace declarations) one start tag may have.
constexpr int kMaxAttributes = 1024;

constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;

// While it lives, libxml2's error reporting on this thread goes nowhere
// instead of to the process's standard error (the host's); the handlers it
// found are put back at the end. The handlers are libxml2's per-thread
// state, so no other thread of the host is affected.
class TQuietLibxml {
 public:
  TQuietLibxml()
      : fGeneric(*Xml().__xmlGenericError()),
        fGenericContext(*Xml().__xmlGenericErrorContext()),
        fStructured(*Xml().__xmlStructuredError()),
        fStructuredContext(*Xml().__xmlStructuredErrorContext()) {
    Xml().xmlSetGenericErrorFunc(nullptr, &Silent);
    Xml().xmlSetStructuredErrorFunc(nullptr, &SilentStructured);
  }
  ~TQuietLibxml() {
    Xml().xmlSetGenericErrorFunc(fGenericContext, fGeneric);
    Xml().xmlSetStructuredErrorFunc(fStructuredContext, fStructured);
  }
  TQuietLibxml(const TQuietLibxml&) = delete;
  TQuietLibxml& operator=(const TQuietLibxml&) = delete;

 private:
  static void Silent(void*, const char*, ...) {}
  static void SilentStructured(void*, xmlErrorPtr) {}

  xmlGenericErrorFunc fGeneric;
  void* fGenericContext;
  xmlStructuredErrorFunc fStructured;
  void* fStructuredContext;
};

struct TParseFailure {
  bool HaveFatal = false;
  bool HaveError = false;
  std::string Message;
  int Line = 0;
  int Column = 0;
  // The first byte sequence the document's encoding could not convert. The
  // parser itself then only sees its input end early.
  std::string EncodingMessage;
};

// What the parser's hooks of one parse share, through the context's
// `_private`.
struct TEventSession;

struct TParseSession {
  TParseFailure Failure;
  bool DropBlanks = false;
  // Set when the parse builds no tree (ReadXmlEvents).
  TEventSession* Events = nullptr;
};

TParseSession* SessionOf(void* ctx) {
  return static_cast<TParseSession*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// Keeps the first fatal error, or else the first error, of the parse.
void CollectParseError(void* ctx, xmlErrorPtr e) {
  TParseSession* s = SessionOf(ctx);
  if (!s || !e || e->level < XML_ERR_ERROR) return;
  TParseFailure* f = &s->Failure;
  // An entity the document refers to but does not declare is fatal even
  // where a DTD outside the document might declare it: no outside DTD is
  // ever read, so the value the reference stands for cannot be known.
  const bool fatal = e->level == XML_ERR_FATAL || e->code == XML_WAR_UNDECLARED_ENTITY;
  if (f->HaveFatal || (f->HaveError && !fatal)) return;
  f->HaveFatal = fatal;
  f->HaveError = true;
  f->Message = e->message ? e->message : "";
  while (!f->Message.empty() && (f->Message.back() == '\n' || f->Message.back() == ' '))
    f->Message.pop_back();
  f->Line = e->line;
  f->Column = e->int2;
}

// Errors the parser's helpers raise without the parse's context (input
// conversion, input buffers) reach this thread's handler, set for the parse
// with the session as its context; an input conversion error is kept, the
// rest is left to what the parser then reports (nothing is written to
// standard error).
void CollectContextlessError(void* context, xmlErrorPtr e) {
  auto* session = static_cast<TParseSession*>(context);
  if (!session || !e || e->domain != XML_FROM_I18N || !session->Failure.EncodingMessage.empty()) return;
  std::string& m = session->Failure.EncodingMessage;
  m = e->message ? e->message : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
}

// Ends the parse with our own fatal error at the parser's position.
void RefuseInParse(void* ctx, std::string message) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  if (TParseSession* session = SessionOf(ctx); session && !session->Failure.HaveFatal) {
    TParseFailure& f = session->Failure;
    f.HaveFatal = f.HaveError = true;
    f.Message = std::move(message);
    f.Line = Xml().xmlSAX2GetLineNumber(ctx);
    f.Column = Xml().xmlSAX2GetColumnNumber(ctx);
  }
  ctxt->wellFormed = 0;
  Xml().xmlStopParser(ctxt);
}

[[noreturn]] void RaiseParseError(const TParseFailure& f) {
  String reason = !f.EncodingMessage.empty() ? Utf8ToString(f.EncodingMessage)
                  : f.HaveError              ? Utf8ToString(f.Message)
                                             : String(u"The document is not well-formed");
  String message = Format(SXmlParseErrorFmt, {reason, f.Line, f.Column});
  throw EDOMParseError(std::move(message), std::move(reason), f.Line, f.Column);
}

bool IsXmlBlank(const xmlChar* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
}

// No external entity and no external DTD subset is ever loaded: the
// parser's own hooks refuse them, for this parse only.
xmlParserInputPtr RefuseResolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void IgnoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// Dropping white space while parsing. A text node is complete when the
// parser reports the next thing after it (an element starting or ending, a
// comment, a processing instruction, a CDATA section, an entity reference);
// at that moment a text node made only of white space is taken out again.
// Its memory is reused at once, which costs far less than a pass over the
// finished tree. The parser's bookkeeping of its last text node is reset so
// that later text is never appended to a freed node.
void DropBlankLastChild(void* ctx) {
  const TParseSession* session = SessionOf(ctx);
  if (!session || !session->DropBlanks) return;
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  xmlNodePtr parent = ctxt->node;
  xmlNodePtr last = parent ? parent->last : nullptr;
  if (last && last->type == XML_TEXT_NODE && IsXmlBlank(last->content)) {
    Xml().xmlUnlinkNode(last);
    Xml().xmlFreeNode(last);
    ctxt->nodelen = 0;
    ctxt->nodemem = 0;
  }
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  // Start tags from entity replacement texts, which the pre-scan of the
  // input does not see.
  if (nbAttributes + nbNamespaces > kMaxAttributes) {
    RefuseInParse(ctx, "An element has more than " + std::to_string(kMaxAttributes) + " attributes");
    return;
  }
  DropBlankLastChild(ctx);
  Xml().xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                        nbDefaulted, attributes);
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  DropBlankLastChild(ctx);
  Xml().xmlSAX2EndElementNs(ctx, localname, prefix, uri);
}

void OnComment(void* ctx, const xmlChar* value) {
  DropBlankLastChild(ctx);
  Xml().xmlSAX2Comment(ctx, value);
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  DropBlankLastChild(ctx);
  Xml().xmlSAX2ProcessingInstruction(ctx, target, data);
}

void OnCData(void* ctx, const xmlChar* value, int len) {
  DropBlankLastChild(ctx);
  Xml().xmlSAX2CDataBlock(ctx, value, len);
}

// An entity reference in content: one to an external entity is refused (it
// would read as nothing); the others are kept as nodes and expanded after
// the parse, within the expansion budget.
void OnReference(void* ctx, const xmlChar* name) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  xmlEntityPtr ent = ctxt->myDoc ? Xml().xmlGetDocEntity(ctxt->myDoc, name) : nullptr;
  if (ent && (ent->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
              ent->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)) {
    RefuseInParse(ctx, "External entity reference \"" + std::string(C(name)) + "\" is not allowed");
    return;
  }
  DropBlankLastChild(ctx);
  Xml().xmlSAX2Reference(ctx, name);
}

// A look at the raw input before libxml2 parses it: libxml2 checks a start
// tag's attributes for duplicates pair by pair, so one tag with tens of
// thousands of attributes costs seconds before any hook of ours runs. The
// scan counts the attributes of every start tag (the "=" signs outside
// quotes), skipping comments, CDATA sections, processing instructions and
// declarations; UTF-16 input is scanned by code units. False when a tag has
// more than kMaxAttributes; the parse proper decides everything else.
// What stops the scan's walk through a tag: its end, a quote, an "=".
struct TTagStops {
  std::array<bool, 256> Stop{};
  constexpr TTagStops() {
    for (unsigned char c : {'>', '"', '\'', '='}) Stop[c] = true;
  }
};
constexpr TTagStops kTagStops;

class TAttributeCountScan {
 public:
  TAttributeCountScan(const char* data, size_t size)
      : fData(reinterpret_cast<const unsigned char*>(data)), fSize(size) {
    if (size >= 2 && fData[0] == 0xFF && fData[1] == 0xFE) {
      fWidth = 2, fPos = 2;
    } else if (size >= 2 && fData[0] == 0xFE && fData[1] == 0xFF) {
      fWidth = 2, fBigEndian = true, fPos = 2;
    } else if (size >= 4 && fData[0] == '<' && fData[1] == 0 && fData[2] != 0 && fData[3] == 0) {
      fWidth = 2;
    } else if (size >= 4 && fData[0] == 0 && fData[1] == '<' && fData[2] == 0 && fData[3] != 0) {
      fWidth = 2, fBigEndian = true;
    }
  }

  bool Run() {
    if (fWidth == 1) return RunNarrow();
    while (Find('<')) {
      if (Looking("!--")) {
        Skip("-->");
      } else if (Looking("![CDATA[")) {
        Skip("]]>");
      } else if (Looking("?")) {
        Skip("?>");
      } else if (Looking("!")) {
        SkipDeclaration();
      } else if (!StartTag()) {
        return false;
      }
    }
    return true;
  }

 private:
  // The first `c` from `p` on, or null: short stretches (most texts between
  // tags) byte by byte, longer ones by memchr.
  static const unsigned char* FindByte(const unsigned char* p, const unsigned char* end, unsigned char c) {
    for (int n = 0; n < 16 && p < end; ++n, ++p)
      if (*p == c) return p;
    return p < end ? static_cast<const unsigned char*>(std::memchr(p, c, size_t(end - p))) : nullptr;
  }

  // Run for input of one byte a character: the same walk, with the tags
  // (the bulk of a document) read without the width's indirections.
  bool RunNarrow() {
    const unsigned char* const end = fData + fSize;
    const unsigned char* p = fData + fPos;
    while (true) {
      p = FindByte(p, end, '<');
      if (!p) return true;
      ++p;
      if (p < end && (*p == '!' || *p == '?')) {
        // Comments, CDATA sections, processing instructions, declarations.
        fPos = size_t(p - fData);
        if (Looking("!--")) {
          Skip("-->");
        } else if (Looking("![CDATA[")) {
          Skip("]]>");
        } else if (Looking("?")) {
          Skip("?>");
        } else {
          fPos += 1;  // the "!"
          SkipDeclaration();
        }
        p = fData + fPos;
        continue;
      }
      int attributes = 0;
      while (p < end) {
        const unsigned char c = *p++;
        if (!kTagStops.Stop[c]) continue;
        if (c == '>') break;
        if (c == '=') {
          if (++attributes > kMaxAttributes) return false;
        } else {
          p = static_cast<const unsigned char*>(std::memchr(p, c, size_t(end - p)));
          if (!p) return true;
          ++p;
        }
      }
    }
  }

  // The unit at the position as a character (0 for one beyond ASCII).
  unsigned At(size_t pos) const {
    if (fWidth == 1) return fData[pos];
    const unsigned hi = fData[pos + (fBigEndian ? 0 : 1)], lo = fData[pos + (fBigEndian ? 1 : 0)];
    return hi == 0 ? lo : 0;
  }
  bool More() const { return fPos + fWidth <= fSize; }
  unsigned Next() {
    const unsigned c = At(fPos);
    fPos += fWidth;
    return c;
  }
  bool Find(unsigned c) {
    if (fWidth == 1) {
      const void* at = fPos < fSize ? std::memchr(fData + fPos, int(c), fSize - fPos) : nullptr;
      fPos = at ? size_t(static_cast<const unsigned char*>(at) - fData) + 1 : fSize;
      return at != nullptr;
    }
    while (More())
      if (Next() == c) return true;
    return false;
  }
  bool Looking(const char* s) {
    size_t pos = fPos;
    for (; *s; ++s, pos += fWidth)
      if (pos + fWidth > fSize || At(pos) != unsigned(static_cast<unsigned char>(*s))) return false;
    fPos = pos;
    return true;
  }
  void Skip(const char* end) {
    if (fWidth == 1) {
      const std::string_view rest(reinterpret_cast<const char*>(fData) + fPos, fSize - fPos);
      const size_t at = rest.find(end);
      fPos = at == std::string_view::npos ? fSize : fPos + at + std::strlen(end);
      return;
    }
    while (More() && !Looking(end)) fPos += fWidth;
  }
  // <!DOCTYPE ...> with its internal subset, or another declaration.
  void SkipDeclaration() {
    int depth = 0;
    unsigned quote = 0;
    while (More()) {
      if (!quote && Looking("<!--")) {
        Skip("-->");
        continue;
      }
      const unsigned c = Next();
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth > 0) --depth;
      } else if (c == '>' && depth == 0) {
        return;
      }
    }
  }
  bool StartTag() {
    int attributes = 0;
    unsigned quote = 0;
    while (More()) {
      const unsigned c = Next();
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '=') {
        if (++attributes > kMaxAttributes) return false;
      } else if (c == '>') {
        return true;
      }
    }
    return true;
  }

  const unsigned char* fData;
  size_t fSize;
  size_t fPos = 0;
  size_t fWidth = 1;
  bool fBigEndian = false;
};

// =============================================================================
// [SECTION] Reading without a tree
// Reading without a tree: the parser's events go to a TZRLXmlEventReader.
// Text is gathered into runs exactly as the tree builder gathers it into
// text nodes (a run ends where the parser reports anything else), so that
// a run made only of white space is dropped where the tree drops its node.

struct TEventSession {
  TZRLXmlEventReader* Reader = nullptr;
  bool DropBlanks = false;
  std::string Run;
  // The document is left to the tree (a document type declaration, an
  // entity reference, or the reader's choice).
  bool Declined = false;
  std::exception_ptr Failure;
};

TEventSession* EventsOf(void* ctx) { return SessionOf(ctx)->Events; }

// Stops the parse for good: the reader declined, or failed.
void StopEvents(void* ctx, TEventSession* events) {
  if (!events->Failure) events->Declined = true;
  Xml().xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

// Runs a step of the reader; false (and the parse stopped) when it raised.
template <class F>
bool ReaderStep(void* ctx, TEventSession* events, F step) {
  try {
    step();
    return true;
  } catch (...) {
    events->Failure = std::current_exception();
    StopEvents(ctx, events);
    return false;
  }
}

// Hands the text run gathered so far to the reader (or drops it when it is
// only white space and blanks are dropped).
bool EndRun(void* ctx, TEventSession* events) {
  if (events->Run.empty()) return true;
  const bool blank = events->DropBlanks && IsXmlBlank(X(events->Run));
  const bool ok = blank || ReaderStep(ctx, events, [&] { events->Reader->Text(events->Run); });
  events->Run.clear();
  return ok;
}

void OnEventStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*,
                         int nbNamespaces, const xmlChar**, int nbAttributes, int, const xmlChar**) {
  if (nbAttributes + nbNamespaces > kMaxAttributes) {
    RefuseInParse(ctx, "An element has more than " + std::to_string(kMaxAttributes) + " attributes");
    return;
  }
  TEventSession* events = EventsOf(ctx);
  if (!EndRun(ctx, events)) return;
  bool take = true;
  if (ReaderStep(ctx, events, [&] { take = events->Reader->StartElement(V(prefix), V(localname)); }) && !take)
    StopEvents(ctx, events);
}

void OnEventEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  TEventSession* events = EventsOf(ctx);
  if (EndRun(ctx, events)) ReaderStep(ctx, events, [&] { events->Reader->EndElement(); });
}

void OnEventCharacters(void* ctx, const xmlChar* text, int len) {
  EventsOf(ctx)->Run.append(C(text), size_t(len));
}

void OnEventCData(void* ctx, const xmlChar* value, int len) {
  TEventSession* events = EventsOf(ctx);
  if (EndRun(ctx, events))
    ReaderStep(ctx, events, [&] { events->Reader->Text(std::string_view(C(value), size_t(len))); });
}

void OnEventOtherNode(void* ctx) {
  TEventSession* events = EventsOf(ctx);
  if (EndRun(ctx, events)) ReaderStep(ctx, events, [&] { events->Reader->OtherNode(); });
}

void OnEventComment(void* ctx, const xmlChar*) { OnEventOtherNode(ctx); }

void OnEventProcessingInstruction(void* ctx, const xmlChar*, const xmlChar*) { OnEventOtherNode(ctx); }

// Entities are the tree's to expand.
void OnEventReference(void* ctx, const xmlChar*) { StopEvents(ctx, EventsOf(ctx)); }

void OnEventInternalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  StopEvents(ctx, EventsOf(ctx));
}

// The encoding a leading byte-order mark names ("UTF-8", "UTF-16LE",
// "UTF-16BE"; empty without one) and the one the XML declaration right
// after it names (empty without one), as written.
void MarkAndDeclaredEncoding(const unsigned char* data, size_t size, std::string& mark, std::string& declared) {
  size_t at = 0, width = 1;
  bool bigEndian = false;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    mark = "UTF-8";
    at = 3;
  } else if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    bigEndian = data[0] == 0xFE;
    mark = bigEndian ? "UTF-16BE" : "UTF-16LE";
    at = 2;
    width = 2;
  }
  // The declaration in ASCII characters (any other ends it).
  std::string head;
  for (; at + width <= size && head.size() < 200; at += width) {
    const unsigned c = width == 1 ? data[at] : bigEndian ? unsigned(data[at] << 8 | data[at + 1])
                                                         : unsigned(data[at] | data[at + 1] << 8);
    if (c == 0 || c >= 0x80) break;
    head += char(c);
    if (head.ends_with("?>")) break;
  }
  if (!head.starts_with("<?xml") || !head.ends_with("?>")) return;
  const size_t name = head.find("encoding");
  if (name == std::string::npos) return;
  size_t i = name + 8;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  if (i >= head.size() || head[i] != '=') return;
  ++i;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  if (i >= head.size() || (head[i] != '"' && head[i] != '\'')) return;
  const size_t end = head.find(head[i], i + 1);
  if (end != std::string::npos) declared = head.substr(i + 1, end - i - 1);
}

// The declared encoding is one the byte-order mark allows: UTF-8 after a
// UTF-8 mark, UTF-16 (or the byte order the mark has) after a UTF-16 mark;
// blanks, dashes and underscores aside, in any case.
bool MarkAllows(const std::string& mark, const std::string& declared) {
  std::string d;
  for (const char c : declared)
    if (c != '-' && c != '_' && c != ' ') d += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (mark == "UTF-8") return d == "UTF8";
  return d == "UTF16" || d == (mark == "UTF-16LE" ? "UTF16LE" : "UTF16BE");
}

// The declared encoding reads each byte as one character (a code page such
// as windows-1250, ISO-8859-2, CP852): not UTF-8, UTF-16 or UTF-32, nor one
// of the East Asian encodings of several bytes a character.
bool DeclaresOneByteEncoding(const std::string& declared) {
  std::string d;
  for (const char c : declared)
    if (c != '-' && c != '_' && c != ' ') d += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (d.empty()) return false;
  static constexpr const char* kSeveral[] = {"UTF", "UCS", "SHIFTJIS", "SJIS", "EUC", "GB", "BIG5", "ISO2022",
                                             "CP932", "CP936", "CP949", "CP950", "WINDOWS31J", "HZ", "JOHAB"};
  for (const char* prefix : kSeveral)
    if (d.starts_with(prefix)) return false;
  return true;
}

// The first UTF-8 sequence of a Latin letter or sign (TUtf8LatinFinder)
// among `size` bytes: its line (from 1; CR LF, LF and CR end lines), bytes and character; line 0 when
// there is none.
struct TUtf8Latin {
  int Line = 0;
  std::string Bytes, Character;
};
TUtf8Latin FirstUtf8Latin(const unsigned char* data, size_t size) {
  TUtf8LatinFinder finder;
  finder.Feed(data, size);
  finder.End();
  TUtf8Latin found;
  if (!finder.Found()) return found;
  // Lines end as XML ends them: CR LF, LF, or a CR alone.
  found.Line = 1;
  for (size_t i = 0; i < finder.Offset(); ++i)
    if (data[i] == '\n' || (data[i] == '\r' && data[i + 1] != '\n')) ++found.Line;
  found.Bytes = finder.Bytes();
  found.Character = finder.Character();
  return found;
}

// Parses `size` bytes; the encoding comes from the byte-order mark or the
// declaration unless `encoding` forces one. A declaration that names
// another encoding than the mark is a fatal error (as XML has it), which
// names both. Without `keepBlanks`, text
// nodes made only of white space are dropped. Raises EDOMParseError. With
// `events`, no tree is built: the parser's events go to its reader, and
// the document returned holds nothing but the declaration's facts (null
// when the reader declined or raised).
xmlDocPtr ParseSafely(const char* data, size_t size, const char* encoding, bool keepBlanks,
                      TEventSession* events = nullptr) {
  if (size > size_t(INT_MAX))
    throw EDOMParseError(String(SXmlDocumentTooLarge), String(SXmlDocumentTooLarge), 0, 0);
  static const char kEmpty[] = "";
  if (!data) data = kEmpty;
  if (!TAttributeCountScan(data, size).Run()) {
    TParseFailure f;
    f.HaveError = f.HaveFatal = true;
    f.Message = "An element has more than " + std::to_string(kMaxAttributes) + " attributes";
    RaiseParseError(f);
  }
  if (!encoding) {
    std::string mark, declared;
    MarkAndDeclaredEncoding(reinterpret_cast<const unsigned char*>(data), size, mark, declared);
    if (!mark.empty() && !declared.empty() && !MarkAllows(mark, declared)) {
      TParseFailure f;
      f.HaveError = f.HaveFatal = true;
      f.Message = "The byte-order mark says the document is in " + mark + ", but its XML declaration says encoding=\"" +
                  declared + "\"";
      f.Line = 1;
      RaiseParseError(f);
    }
    // A file saved as UTF-8 whose declaration still names a code page: read
    // by the declaration, each of its letters beyond ASCII would become two
    // or three other characters ("Ĺ¤" for "Ť"). Refused where any of its
    // sequences of several bytes reads in UTF-8 as a Latin letter or sign,
    // also beside code-page bytes elsewhere (rows pasted into a template);
    // code-page text pairing into letters of other scripts is taken.
    if (mark.empty() && DeclaresOneByteEncoding(declared)) {
      if (const TUtf8Latin found = FirstUtf8Latin(reinterpret_cast<const unsigned char*>(data), size);
          found.Line) {
        TParseFailure f;
        f.HaveError = f.HaveFatal = true;
        f.Message = "The XML declaration says encoding=\"" + declared +
                    "\", but the document is written in UTF-8 (its first letter of several bytes is on line " +
                    std::to_string(found.Line) + ": bytes " + found.Bytes + ", in UTF-8 \"" + found.Character +
                    "\")";
        f.Line = found.Line;
        RaiseParseError(f);
      }
    }
  }

  const TQuietLibxml quiet;
  TParseSession session;
  session.DropBlanks = !keepBlanks;
  // Input conversion errors come without the parser's context: collected
  // into this session (the quiet scope puts the host's handler back).
  Xml().xmlSetStructuredErrorFunc(&session, CollectContextlessError);
  xmlParserCtxtPtr ctxt = Checked(Xml().xmlNewParserCtxt());
  ctxt->_private = &session;
  xmlSAXHandlerPtr sax = ctxt->sax;  // the context's own copy
  sax->serror = CollectParseError;
  sax->resolveEntity = RefuseResolveEntity;
  sax->externalSubset = IgnoreExternalSubset;
  sax->startElementNs = OnStartElement;
  sax->endElementNs = OnEndElement;
  sax->comment = OnComment;
  sax->processingInstruction = OnProcessingInstruction;
  sax->cdataBlock = OnCData;
  sax->reference = OnReference;
  if (events) {
    session.Events = events;
    events->DropBlanks = !keepBlanks;
    sax->startElementNs = OnEventStartElement;
    sax->endElementNs = OnEventEndElement;
    // One hook for both, as the tree builder has: the parser then never
    // guesses which white space is ignorable.
    sax->characters = sax->ignorableWhitespace = OnEventCharacters;
    sax->cdataBlock = OnEventCData;
    sax->comment = OnEventComment;
    sax->processingInstruction = OnEventProcessingInstruction;
    sax->reference = OnEventReference;
    sax->internalSubset = OnEventInternalSubset;
  }
  xmlDocPtr doc = Xml().xmlCtxtReadMemory(ctxt, data, int(size), nullptr, encoding, kParseOptions);
  if (events && (events->Declined || events->Failure)) {
    // What the parse found after the reader stopped it does not count.
    Xml().xmlFreeParserCtxt(ctxt);
    if (doc) Xml().xmlFreeDoc(doc);
    if (events->Failure) std::rethrow_exception(events->Failure);
    return nullptr;
  }
  const bool ok = doc && ctxt->wellFormed && !session.Failure.HaveFatal;
  Xml().xmlFreeParserCtxt(ctxt);
  if (!ok) {
    if (doc) Xml().xmlFreeDoc(doc);
    RaiseParseError(session.Failure);
  }
  return doc;
}

// =============================================================================
// [SECTION] Serialiser

struct TEscapeTable {
  std::array<bool, 256> Text{};
  std::array<bool, 256> Attr{};
  constexpr TEscapeTable() {
    for (int c = 0; c < 0x20; ++c) Text[c] = Attr[c] = true;
    Text['\t'] = Text['\n'] = false;
    for (unsigned char c : {'&', '<', '>'}) Text[c] = Attr[c] = true;
    Attr['"'] = true;
  }
};
constexpr TEscapeTable kEscape;

// The serialiser's output: UTF-8 bytes, kept as the byte array that saving
// returns, so that UTF-8 output needs no further copy.
class TOutBuffer {
 public:
  TBytes Bytes;

  void Reserve(size_t n) { Bytes.reserve(n); }
  void append(const char* s, size_t n) {
    const auto* p = reinterpret_cast<const Byte*>(s);
    Bytes.insert(Bytes.end(), p, p + n);
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void append(size_t n, char c) { Bytes.insert(Bytes.end(), n, Byte(c)); }
  TOutBuffer& operator+=(std::string_view s) {
    append(s);
    return *this;
  }
  TOutBuffer& operator+=(const char* s) { return *this += std::string_view(s); }
  TOutBuffer& operator+=(char c) {
    Bytes.push_back(Byte(c));
    return *this;
  }
  bool empty() const { return Bytes.empty(); }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(Bytes.data()), Bytes.size()};
  }
};

bool IsUnicodeEncodingName(const String& name) {
  return name.empty() || name == u"UTF-8" || name == u"UTF8" || name == u"UTF-16LE" ||
         name == u"UTF-16" || name == u"UTF16" || name == u"UTF16LE" || name == u"UTF-16BE" ||
         name == u"UTF16BE";
}

String NormalisedEncodingName(std::string_view name) {
  String s = UpperCase(Utf8ToString(name));
  std::erase(s, u'_');
  return s;
}

String CodePointText(char32_t cp) { return IntToHex(Cardinal(cp), 4); }

// Which characters an encoding that is not Unicode can hold, asked of its
// converter character by character and remembered.
class TTargetEncoding {
 public:
  explicit TTargetEncoding(std::string_view name) : fName(name) {
    UErrorCode err = U_ZERO_ERROR;
    fConverter = rtl::IcuUc().ucnv_open(fName.c_str(), &err);
    if (U_FAILURE(err) || !fConverter)
      throw EXMLDocError(Format(SXmlUnsupportedEncoding, {Utf8ToString(name)}));
    rtl::IcuUc().ucnv_setFromUCallBack(fConverter, rtl::IcuUc().UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  }
  ~TTargetEncoding() { rtl::IcuUc().ucnv_close(fConverter); }
  TTargetEncoding(const TTargetEncoding&) = delete;
  TTargetEncoding& operator=(const TTargetEncoding&) = delete;

  const std::string& Name() const { return fName; }

  bool Holds(char32_t cp) {
    if (cp < 0x80) return true;
    if (auto it = fKnown.find(cp); it != fKnown.end()) return it->second;
    UChar units[2];
    int32_t n = 0;
    if (cp < 0x10000) {
      units[n++] = UChar(cp);
    } else {
      units[n++] = UChar(0xD800 + ((cp - 0x10000) >> 10));
      units[n++] = UChar(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    char out[16];
    UErrorCode err = U_ZERO_ERROR;
    rtl::IcuUc().ucnv_resetFromUnicode(fConverter);
    rtl::IcuUc().ucnv_fromUChars(fConverter, out, sizeof out, units, n, &err);
    const bool holds = U_SUCCESS(err);
    fKnown.emplace(cp, holds);
    return holds;
  }

 private:
  std::string fName;
  UConverter* fConverter = nullptr;
  std::unordered_map<char32_t, bool> fKnown;
};

// The code point of the UTF-8 sequence at `p` (well-formed: the tree holds
// valid UTF-8); `*length` gets its byte count.
char32_t DecodeUtf8At(const unsigned char* p, size_t* length) {
  if (p[0] < 0xE0) {
    *length = 2;
    return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  }
  if (p[0] < 0xF0) {
    *length = 3;
    return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  }
  *length = 4;
  return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
         (p[3] & 0x3F);
}

// Writes XML text, refusing what no well-formed document can hold: control
// characters other than TAB, LF and CR (EXMLDocError), "--" in a comment or
// a trailing "-", "?>" in a processing instruction.
// With a target encoding that is not Unicode, a character it lacks is a
// character reference in text and attribute values, splits a CDATA section
// around its reference, and is refused where no reference can stand
// (names, comments, processing instructions).
class TXmlWriter {
 public:
  explicit TXmlWriter(bool pretty = false, size_t sizeHint = 0, TTargetEncoding* target = nullptr)
      : fPretty(pretty), fTarget(target) {
    Out.Reserve(sizeHint + sizeHint / 8 + 256);
  }

  TOutBuffer Out;

  void Declaration(xmlDocPtr doc) {
    Out += "<?xml version=\"";
    Escaped(doc->version ? C(doc->version) : "1.0", kEscape.Attr);
    Out += "\" encoding=\"";
    Escaped(doc->encoding && *doc->encoding ? C(doc->encoding) : "UTF-8", kEscape.Attr);
    Out += '"';
    if (doc->standalone == 1) Out += " standalone=\"yes\"";
    if (doc->standalone == 0) Out += " standalone=\"no\"";
    Out += "?>";
  }

  void Document(xmlDocPtr doc, bool declaration) {
    if (declaration) Declaration(doc);
    bool first = !declaration;
    for (xmlNodePtr n = doc->children; n; n = n->next) {
      if (fPretty && !first) Out += "\r\n";
      first = false;
      Node(n);
    }
  }

  // The node with its sub-tree; walks without recursion, so depth is no
  // limit.
  void Node(xmlNodePtr top) {
    xmlNodePtr cur = top;
    for (;;) {
      if (cur->type == XML_ELEMENT_NODE && cur->children) {
        StartTag(cur, false);
        if (fPretty) fInline.push_back(HoldsText(cur));
        cur = cur->children;
        BeforeChild();
        continue;
      }
      Leaf(cur);
      for (;;) {
        if (cur == top) return;
        if (cur->next) {
          cur = cur->next;
          BeforeChild();
          break;
        }
        cur = cur->parent;
        if (fPretty) {
          const bool inl = fInline.back();
          fInline.pop_back();
          if (!inl) Indent();
        }
        Out += "</";
        Name(cur);
        Out += '>';
      }
    }
  }

 private:
  static bool HoldsText(xmlNodePtr e) {
    for (xmlNodePtr c = e->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
          c->type == XML_ENTITY_REF_NODE)
        return true;
    return false;
  }

  void Indent() {
    Out += "\r\n";
    Out.append(2 * fInline.size(), ' ');
  }

  void BeforeChild() {
    if (fPretty && !fInline.empty() && !fInline.back()) Indent();
  }

  [[noreturn]] static void Invalid(char32_t cp) {
    throw EXMLDocError(Format(SXmlInvalidCharacter, {CodePointText(cp)}));
  }
  [[noreturn]] void Unencodable(char32_t cp) const {
    throw EXMLDocError(Format(SXmlUnencodableCharacter, {CodePointText(cp), Utf8ToString(fTarget->Name())}));
  }

  // Text (or an attribute value) with the delimiters escaped.
  void Escaped(const char* s, const std::array<bool, 256>& special) {
    const char* run = s;
    for (const char* p = s;; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c >= 0x80) {
        size_t length = 1;
        if (c >= 0xC0) {
          const auto* u = reinterpret_cast<const unsigned char*>(p);
          if (fTarget) {
            const char32_t cp = DecodeUtf8At(u, &length);
            if (!fTarget->Holds(cp)) {
              Out.append(run, size_t(p - run));
              CharRef(cp);
              run = p + length;
            }
          }
        }
        p += length - 1;
        continue;
      }
      if (c != 0 && !special[c]) continue;
      Out.append(run, size_t(p - run));
      run = p + 1;
      switch (c) {
        case 0:
          return;
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        case '\t':
        case '\n':
        case '\r':
          CharRef(c);
          break;
        default:
          Invalid(c);
      }
    }
  }

  void CharRef(char32_t cp) {
    Out += "&#";
    Out += std::to_string(unsigned(cp)).c_str();
    Out += ';';
  }

  // Content that no escape can stand in (names, comments, processing
  // instructions): every character must be allowed and, with a target
  // encoding, held by it.
  void WriteChecked(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
      if (*p < 0x80) {
        if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') Invalid(*p);
        ++p;
        continue;
      }
      size_t length = 1;
      if (*p >= 0xC0) {
        const char32_t cp = DecodeUtf8At(p, &length);
        if (fTarget && !fTarget->Holds(cp)) Unencodable(cp);
      }
      p += length;
    }
    Out.append(s);
  }

  // A CDATA section: "]]>" cannot stand inside one and is split over two;
  // a character the target encoding lacks ends the section, stands as its
  // reference and a new section goes on.
  void CData(std::string_view s) {
    Out += "<![CDATA[";
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    const auto* run = p;
    auto flush = [&](const unsigned char* upTo) {
      Out.append(reinterpret_cast<const char*>(run), size_t(upTo - run));
    };
    while (p < end) {
      if (*p == ']' && end - p >= 3 && p[1] == ']' && p[2] == '>') {
        flush(p + 2);
        Out += "]]><![CDATA[";
        run = p + 2;
        p += 2;
        continue;
      }
      if (*p < 0x80) {
        if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') Invalid(*p);
        ++p;
        continue;
      }
      size_t length = 1;
      if (*p >= 0xC0) {
        const char32_t cp = DecodeUtf8At(p, &length);
        if (fTarget && !fTarget->Holds(cp)) {
          flush(p);
          Out += "]]>";
          CharRef(cp);
          Out += "<![CDATA[";
          run = p + length;
        }
      }
      p += length;
    }
    flush(end);
    Out += "]]>";
  }

  void Name(xmlNodePtr n) {
    if (n->ns && n->ns->prefix) {
      WriteChecked(V(n->ns->prefix));
      Out += ':';
    }
    WriteChecked(V(n->name));
  }

  void StartTag(xmlNodePtr e, bool empty) {
    Out += '<';
    Name(e);
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next) {
      Out += " xmlns";
      if (ns->prefix) {
        Out += ':';
        WriteChecked(V(ns->prefix));
      }
      Out += "=\"";
      if (ns->href) Escaped(C(ns->href), kEscape.Attr);
      Out += '"';
    }
    for (xmlAttrPtr a = e->properties; a; a = a->next) {
      Out += ' ';
      Name(reinterpret_cast<xmlNodePtr>(a));
      Out += "=\"";
      xmlNodePtr c = a->children;
      if (c && !c->next && c->type == XML_TEXT_NODE) {
        if (c->content) Escaped(C(c->content), kEscape.Attr);
      } else {
        std::string value;
        AppendAttrChildren(value, c);
        Escaped(value.c_str(), kEscape.Attr);
      }
      Out += '"';
    }
    Out += empty ? "/>" : ">";
  }

  void Leaf(xmlNodePtr n) {
    switch (n->type) {
      case XML_ELEMENT_NODE:
        StartTag(n, true);
        break;
      case XML_TEXT_NODE:
        if (n->content) Escaped(C(n->content), kEscape.Text);
        break;
      case XML_CDATA_SECTION_NODE:
        CData(V(n->content));
        break;
      case XML_COMMENT_NODE: {
        const std::string_view text = V(n->content);
        if (text.find("--") != std::string_view::npos || text.ends_with('-'))
          throw EXMLDocError(String(SXmlInvalidComment));
        Out += "<!--";
        WriteChecked(text);
        Out += "-->";
        break;
      }
      case XML_PI_NODE:
        if (V(n->content).find("?>") != std::string_view::npos) throw EXMLDocError(String(SXmlInvalidPI));
        Out += "<?";
        WriteChecked(V(n->name));
        if (n->content && *n->content) {
          Out += ' ';
          WriteChecked(V(n->content));
        }
        Out += "?>";
        break;
      case XML_ENTITY_REF_NODE:
        Out += '&';
        WriteChecked(V(n->name));
        Out += ';';
        break;
      case XML_DTD_NODE: {
        const TQuietLibxml quiet;
        xmlBufferPtr buf = Checked(Xml().xmlBufferCreate());
        Xml().xmlNodeDump(buf, n->doc, n, 0, 0);
        Out.append(C(Xml().xmlBufferContent(buf)), size_t(Xml().xmlBufferLength(buf)));
        Xml().xmlBufferFree(buf);
        break;
      }
      default:
        break;
    }
  }

  bool fPretty;
  TTargetEncoding* fTarget;
  std::vector<bool> fInline;  // per open element, pretty mode only
};

// =============================================================================
// [SECTION] Output encodings

// The text as UTF-16 bytes behind the byte-order mark.
TBytes Utf16WithMark(const String& text, bool bigEndian) {
  TBytes out(2 + 2 * text.size());
  Byte* p = out.data();
  *p++ = bigEndian ? 0xFE : 0xFF;
  *p++ = bigEndian ? 0xFF : 0xFE;
  if (!bigEndian && std::endian::native == std::endian::little) {
    if (!text.empty()) std::memcpy(p, text.data(), 2 * text.size());
    return out;
  }
  for (char16_t c : text) {
    const Byte lo = Byte(c & 0xFF), hi = Byte(c >> 8);
    *p++ = bigEndian ? hi : lo;
    *p++ = bigEndian ? lo : hi;
  }
  return out;
}

// The UTF-8 text in the named encoding (empty name: UTF-8). UTF-16 gets
// its byte-order mark. The writer has already turned the characters an
// 8-bit encoding lacks into character references (or refused them); the
// converter's own escape is only a last guard.
TBytes EncodeDocument(TBytes&& bytes, std::string_view encodingName) {
  const std::string_view utf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const String name = NormalisedEncodingName(encodingName);
  if (name.empty() || name == u"UTF-8" || name == u"UTF8") return std::move(bytes);
  // (IsUnicodeEncodingName lists the same names.)
  if (name == u"UTF-16LE" || name == u"UTF-16" || name == u"UTF16" || name == u"UTF16LE" ||
      name == u"UTF-16BE" || name == u"UTF16BE") {
    return Utf16WithMark(Utf8ToString(utf8), name.ends_with(u"BE"));
  }
  const std::string icuName(encodingName);
  UErrorCode err = U_ZERO_ERROR;
  UConverter* cv = rtl::IcuUc().ucnv_open(icuName.c_str(), &err);
  if (U_FAILURE(err) || !cv) throw EXMLDocError(Format(SXmlUnsupportedEncoding, {Utf8ToString(encodingName)}));
  rtl::IcuUc().ucnv_setFromUCallBack(cv, rtl::IcuUc().UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr, &err);
  const String text = Utf8ToString(utf8);
  err = U_ZERO_ERROR;
  const int32_t need = rtl::IcuUc().ucnv_fromUChars(cv, nullptr, 0, text.data(), int32_t(text.size()), &err);
  TBytes out(size_t(need > 0 ? need : 0));
  err = U_ZERO_ERROR;
  if (need > 0)
    rtl::IcuUc().ucnv_fromUChars(cv, reinterpret_cast<char*>(out.data()), need, text.data(), int32_t(text.size()), &err);
  rtl::IcuUc().ucnv_close(cv);
  if (U_FAILURE(err)) throw EXMLDocError(Format(SXmlUnsupportedEncoding, {Utf8ToString(encodingName)}));
  return out;
}

// The XML declaration at the start of a text, as it stands; empty when the
// text has none.
StringView LeadingDeclaration(StringView text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == 0xFEFF || text[i] <= u' ')) ++i;
  const StringView rest = text.substr(i);
  if (!rest.starts_with(u"<?xml") || rest.size() < 6 || rest[5] > u' ') return {};
  const size_t end = rest.find(u"?>");
  return end == StringView::npos ? StringView() : rest.substr(0, end + 2);
}

}  // namespace

// =============================================================================
// [SECTION] TZRLXmlNode

TNodeType TZRLXmlNode::NodeType() const {
  xmlNodePtr n = P(*this);
  if (!n) return ntReserved;
  switch (n->type) {
    case XML_ELEMENT_NODE: return ntElement;
    case XML_ATTRIBUTE_NODE: return ntAttribute;
    case XML_TEXT_NODE: return ntText;
    case XML_CDATA_SECTION_NODE: return ntCData;
    case XML_ENTITY_REF_NODE: return ntEntityRef;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return ntEntity;
    case XML_PI_NODE: return ntProcessingInstr;
    case XML_COMMENT_NODE: return ntComment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return ntDocument;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return ntDocType;
    case XML_DOCUMENT_FRAG_NODE: return ntDocFragment;
    case XML_NOTATION_NODE: return ntNotation;
    default: return ntReserved;
  }
}

std::string_view TZRLXmlNode::PrefixUtf8() const {
  xmlNodePtr n = P(*this);
  if (n && (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix)
    return V(n->ns->prefix);
  return {};
}

std::string_view TZRLXmlNode::LocalNameUtf8() const {
  xmlNodePtr n = P(*this);
  if (!n) return {};
  switch (n->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return V(n->name);
  }
}

String TZRLXmlNode::NodeName() const {
  const std::string_view prefix = PrefixUtf8(), local = LocalNameUtf8();
  if (prefix.empty()) return Utf8ToString(local);
  std::string q;
  q.reserve(prefix.size() + 1 + local.size());
  q.append(prefix).append(1, ':').append(local);
  return Utf8ToString(q);
}

String TZRLXmlNode::Prefix() const {
  std::string_view prefix = PrefixUtf8(), local;
  if (prefix.empty() && NodeType() == ntElement) SplitName(LocalNameUtf8(), prefix, local);
  return Utf8ToString(prefix);
}

String TZRLXmlNode::NamespaceURI() const {
  xmlNodePtr n = P(*this);
  if (n && (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns) return U(n->ns->href);
  return {};
}

std::optional<String> TZRLXmlNode::NodeValue() const {
  xmlNodePtr n = P(*this);
  if (!n || !IsTextLike(n) || !n->content) return std::nullopt;
  return Utf8ToString(C(n->content));
}

void TZRLXmlNode::SetNodeValue(StringView value) const {
  xmlNodePtr n = Need(*this);
  if (!IsTextLike(n)) throw EXMLDocError(String(SXmlInvalidNodeKind));
  Xml().xmlNodeSetContent(n, X(StringToUtf8(value)));
}

String TZRLXmlNode::Text() const {
  xmlNodePtr n = P(*this);
  if (!n) return {};
  if (IsTextLike(n)) return U(n->content);
  if (!HasChildList(n)) return {};
  xmlNodePtr c = n->children;
  if (c && !c->next && c->type == XML_TEXT_NODE) return U(c->content);
  std::string out;
  for (; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) out += C(c->content);
  return Utf8ToString(out);
}

void TZRLXmlNode::SetText(StringView value) const {
  xmlNodePtr n = Need(*this);
  if (IsTextLike(n)) {
    SetNodeValue(value);
    return;
  }
  if (n->type != XML_ELEMENT_NODE) throw EXMLDocError(String(SXmlNoChildren));
  xmlNodePtr t = Checked(Xml().xmlNewDocText(n->doc, X(StringToUtf8(value))));
  while (n->children) TakeOut(n->children);
  LinkLast(n, t);
  Changed(n);
}

TZRLXmlNode TZRLXmlNode::ParentNode() const {
  xmlNodePtr n = P(*this);
  return n ? H(n->parent) : TZRLXmlNode();
}

TZRLXmlNode TZRLXmlNode::FirstChild() const {
  xmlNodePtr n = P(*this);
  return n && HasChildList(n) ? H(n->children) : TZRLXmlNode();
}

TZRLXmlNode TZRLXmlNode::LastChild() const {
  xmlNodePtr n = P(*this);
  return n && HasChildList(n) ? H(n->last) : TZRLXmlNode();
}

TZRLXmlNode TZRLXmlNode::NextSibling() const {
  xmlNodePtr n = P(*this);
  return n ? H(n->next) : TZRLXmlNode();
}

TZRLXmlNode TZRLXmlNode::PreviousSibling() const {
  xmlNodePtr n = P(*this);
  return n ? H(n->prev) : TZRLXmlNode();
}

bool TZRLXmlNode::HasChildNodes() const {
  xmlNodePtr n = P(*this);
  return n && HasChildList(n) && n->children;
}

Integer TZRLXmlNode::ChildCount() const {
  xmlNodePtr n = P(*this);
  if (!n || !HasChildList(n)) return 0;
  TState* st = StateOf(n);
  if (st && st->CountParent == n && st->CountGeneration == st->Generation) return st->Count;
  Integer count = 0;
  for (xmlNodePtr c = n->children; c; c = c->next) ++count;
  if (st) {
    st->CountParent = n;
    st->CountGeneration = st->Generation;
    st->Count = count;
  }
  return count;
}

TZRLXmlNode TZRLXmlNode::Child(Integer index) const {
  const Integer count = ChildCount();
  if (index < 0 || index >= count) RaiseIndexError(index);
  xmlNodePtr n = P(*this);
  TState* st = StateOf(n);
  // Start from the nearest known position: the first child, the last, or
  // the one asked for last time.
  Integer at = 0;
  xmlNodePtr c = n->children;
  if (count - 1 - index < index) {
    at = count - 1;
    c = n->last;
  }
  if (st && st->IndexParent == n && st->IndexGeneration == st->Generation &&
      std::abs(st->Index - index) < std::abs(at - index)) {
    at = st->Index;
    c = st->IndexNode;
  }
  for (; at < index; ++at) c = c->next;
  for (; at > index; --at) c = c->prev;
  if (st) {
    st->IndexParent = n;
    st->IndexGeneration = st->Generation;
    st->Index = index;
    st->IndexNode = c;
  }
  return H(c);
}

namespace {

// The attribute at `index` of an element: a namespace declaration (first)
// or an attribute node.
struct TAttrAt {
  xmlNsPtr Ns = nullptr;
  xmlAttrPtr Attr = nullptr;
};

TAttrAt AttributeAt(xmlNodePtr e, Integer index) {
  if (index < 0) RaiseIndexError(index);
  Integer i = index;
  if (e && e->type == XML_ELEMENT_NODE) {
    for (xmlNsPtr ns = e->nsDef; ns; ns = ns->next)
      if (i-- == 0) return {ns, nullptr};
    for (xmlAttrPtr a = e->properties; a; a = a->next)
      if (i-- == 0) return {nullptr, a};
  }
  RaiseIndexError(index);
}

std::string NsAttrName(xmlNsPtr ns) {
  return ns->prefix ? "xmlns:" + std::string(C(ns->prefix)) : std::string("xmlns");
}

}  // namespace

Integer TZRLXmlNode::AttributeCount() const {
  xmlNodePtr n = P(*this);
  if (!n || n->type != XML_ELEMENT_NODE) return 0;
  Integer count = 0;
  for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) ++count;
  for (xmlAttrPtr a = n->properties; a; a = a->next) ++count;
  return count;
}

String TZRLXmlNode::AttributeName(Integer index) const {
  const TAttrAt at = AttributeAt(P(*this), index);
  return at.Ns ? Utf8ToString(NsAttrName(at.Ns)) : H(reinterpret_cast<xmlNodePtr>(at.Attr)).NodeName();
}

String TZRLXmlNode::AttributeValue(Integer index) const {
  const TAttrAt at = AttributeAt(P(*this), index);
  return at.Ns ? U(at.Ns->href) : Utf8ToString(AttrValueUtf8(at.Attr));
}

std::optional<String> TZRLXmlNode::FindAttribute(StringView name) const {
  xmlNodePtr n = P(*this);
  if (!n || n->type != XML_ELEMENT_NODE) return std::nullopt;
  const std::string key = StringToUtf8(name);
  for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
    if (NsAttrName(ns) == key) return U(ns->href);
  std::string_view prefix, local;
  SplitName(key, prefix, local);
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    const bool prefixed = a->ns && a->ns->prefix;
    const bool match = prefixed ? (V(a->ns->prefix) == prefix && V(a->name) == local) : V(a->name) == key;
    if (match) return Utf8ToString(AttrValueUtf8(a));
  }
  return std::nullopt;
}

void TZRLXmlNode::SetAttributeValue(Integer index, StringView value) const {
  xmlNodePtr e = NeedElement(*this);
  const TAttrAt at = AttributeAt(e, index);
  const std::string v = StringToUtf8(value);
  if (at.Ns) {
    std::string_view prefix = at.Ns->prefix ? V(at.Ns->prefix) : std::string_view();
    DeclareNs(e, prefix, v);
  } else {
    Checked(Xml().xmlSetNsProp(e, at.Attr->ns, at.Attr->name, X(v)));
  }
}

void TZRLXmlNode::SetAttribute(StringView name, StringView value) const {
  xmlNodePtr e = NeedElement(*this);
  const std::string key = StringToUtf8(name), v = StringToUtf8(value);
  ValidateName(key, name);
  std::string_view prefix, local;
  SplitName(key, prefix, local);
  if (key == "xmlns") {
    DeclareNs(e, {}, v);
  } else if (prefix == "xmlns") {
    DeclareNs(e, local, v);
  } else if (!prefix.empty()) {
    if (xmlNsPtr ns = FindNsInScope(e, prefix))
      Checked(Xml().xmlSetNsProp(e, ns, X(std::string(local)), X(v)));
    else
      Checked(Xml().xmlSetNsProp(e, nullptr, X(key), X(v)));
  } else {
    Checked(Xml().xmlSetNsProp(e, nullptr, X(key), X(v)));
  }
}

std::optional<String> TZRLXmlNode::FindNamespaceURI(StringView prefix) const {
  xmlNodePtr n = P(*this);
  if (!n) return std::nullopt;
  xmlNsPtr ns = FindNsInScope(n, StringToUtf8(prefix));
  if (!ns) return std::nullopt;
  return U(ns->href);
}

TZRLXmlNode TZRLXmlNode::AddChild(StringView name) const {
  xmlNodePtr parent = NeedElement(*this);
  const std::string key = StringToUtf8(name);
  ValidateName(key, name);
  std::string_view prefix, local;
  SplitName(key, prefix, local);
  xmlNodePtr e;
  if (!prefix.empty()) {
    xmlNsPtr ns = FindNsInScope(parent, prefix);
    e = ns ? NewElement(parent->doc, ns, local) : NewElement(parent->doc, nullptr, key);
  } else {
    e = NewElement(parent->doc, parent->ns, key);
  }
  LinkLast(parent, e);
  Changed(parent);
  return H(e);
}

TZRLXmlNode TZRLXmlNode::AddChild(StringView name, StringView namespaceURI) const {
  xmlNodePtr parent = NeedElement(*this);
  const std::string key = StringToUtf8(name);
  ValidateName(key, name);
  xmlNodePtr e = NewElementNS(parent->doc, parent, key, StringToUtf8(namespaceURI));
  LinkLast(parent, e);
  Changed(parent);
  return H(e);
}

void TZRLXmlNode::AppendChild(TZRLXmlNode child) const {
  xmlNodePtr parent = NeedElement(*this);
  xmlNodePtr c = Need(child);
  if (c->doc != parent->doc || c->parent != nullptr) throw EXMLDocError(String(SXmlNodeInUse));
  switch (c->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      break;
    default:
      throw EXMLDocError(String(SXmlNodeInUse));
  }
  for (xmlNodePtr a = parent; a; a = a->parent)
    if (a == c) throw EXMLDocError(String(SXmlNodeInUse));
  if (TState* st = StateOf(c)) st->Aside.erase(c);
  LinkLast(parent, c);
  if (c->type == XML_ELEMENT_NODE) Xml().xmlReconciliateNs(c->doc, c);
  Changed(parent);
}

void TZRLXmlNode::RemoveChild(TZRLXmlNode child) const {
  xmlNodePtr parent = Need(*this);
  xmlNodePtr c = Need(child);
  if (c->parent != parent || !HasChildList(parent)) throw EXMLDocError(String(SXmlNotAChild));
  TakeOut(c);
}

String TZRLXmlNode::XML() const {
  xmlNodePtr n = P(*this);
  if (!n) return {};
  TXmlWriter w;
  if (n->type == XML_DOCUMENT_NODE)
    w.Document(reinterpret_cast<xmlDocPtr>(n), true);
  else
    w.Node(n);
  return Utf8ToString(w.Out.View());
}

// =============================================================================
// [SECTION] TZRLXmlDocument

TZRLXmlDocument::TZRLXmlDocument() : fState(std::make_unique<TState>()) {}

TZRLXmlDocument::~TZRLXmlDocument() = default;

namespace {

xmlDocPtr NeedDoc(const TState& st) {
  if (!st.Doc) throw EXMLDocError(String(SXmlNoDocument));
  return st.Doc;
}

void SetDocString(const xmlChar*& field, StringView value) {
  if (field) XmlFree(const_cast<xmlChar*>(field));
  field = value.empty() ? nullptr : Checked(Xml().xmlStrdup(X(StringToUtf8(value))));
}

}  // namespace

bool TZRLXmlDocument::Active() { return fState->Doc != nullptr; }

void TZRLXmlDocument::SetActive(bool value) {
  if (!value) {
    fState->Drop();
  } else if (!fState->Doc) {
    fState->Adopt(Checked(Xml().xmlNewDoc(BAD_CAST "1.0")));
  }
}

String TZRLXmlDocument::Encoding() { return fState->Doc ? U(fState->Doc->encoding) : String(); }

void TZRLXmlDocument::SetEncoding(StringView value) { SetDocString(NeedDoc(*fState)->encoding, value); }

String TZRLXmlDocument::Version() { return fState->Doc ? U(fState->Doc->version) : String(); }

void TZRLXmlDocument::SetVersion(StringView value) { SetDocString(NeedDoc(*fState)->version, value); }

String TZRLXmlDocument::StandAlone() {
  const int sa = fState->Doc ? fState->Doc->standalone : -1;
  return sa == 1 ? u"yes" : sa == 0 ? u"no" : u"";
}

void TZRLXmlDocument::SetStandAlone(StringView value) {
  xmlDocPtr doc = NeedDoc(*fState);
  doc->standalone = SameText(value, u"yes") ? 1 : SameText(value, u"no") ? 0 : -1;
}

TZRLXmlNode TZRLXmlDocument::DocumentElement() {
  return fState->Doc ? H(Xml().xmlDocGetRootElement(fState->Doc)) : TZRLXmlNode();
}

TZRLXmlNode TZRLXmlDocument::CreateElement(StringView name, StringView namespaceURI) {
  xmlDocPtr doc = NeedDoc(*fState);
  const std::string key = StringToUtf8(name);
  ValidateName(key, name);
  xmlNodePtr e = NewElementNS(doc, nullptr, key, StringToUtf8(namespaceURI));
  fState->Aside.insert(e);
  return H(e);
}

TZRLXmlNode TZRLXmlDocument::CreateNode(StringView nameOrData, TNodeType kind,
                                        StringView additionalData) {
  xmlDocPtr doc = NeedDoc(*fState);
  if (kind == ntElement) return CreateElement(nameOrData, additionalData);
  const std::string data = StringToUtf8(nameOrData);
  xmlNodePtr n = nullptr;
  switch (kind) {
    case ntText:
      n = Xml().xmlNewDocText(doc, X(data));
      break;
    case ntCData:
      n = Xml().xmlNewCDataBlock(doc, X(data), int(data.size()));
      break;
    case ntComment:
      n = Xml().xmlNewDocComment(doc, X(data));
      break;
    case ntProcessingInstr:
      ValidateName(data, nameOrData);
      n = Xml().xmlNewDocPI(doc, X(data), X(StringToUtf8(additionalData)));
      break;
    case ntEntityRef:
      ValidateName(data, nameOrData);
      n = Xml().xmlNewReference(doc, X(data));
      break;
    default:
      throw EXMLDocError(String(SXmlInvalidNodeKind));
  }
  fState->Aside.insert(Checked(n));
  return H(n);
}

void TZRLXmlDocument::ReplaceDocumentElement(TZRLXmlNode element) {
  xmlDocPtr doc = NeedDoc(*fState);
  xmlNodePtr e = Need(element);
  if (e->doc != doc || e->type != XML_ELEMENT_NODE) throw EXMLDocError(String(SXmlNodeInUse));
  if (e == Xml().xmlDocGetRootElement(doc)) return;
  Xml().xmlUnlinkNode(e);
  fState->Aside.erase(e);
  if (xmlNodePtr old = Xml().xmlDocSetRootElement(doc, e)) fState->Aside.insert(old);
  Xml().xmlReconciliateNs(doc, e);
  fState->Changed();
}

bool TZRLXmlDocument::PreserveWhiteSpace() { return fState->PreserveWhiteSpace; }

void TZRLXmlDocument::SetPreserveWhiteSpace(bool value) { fState->PreserveWhiteSpace = value; }

void TZRLXmlDocument::LoadFromBytes(std::span<const Byte> bytes) {
  fState->Drop();
  xmlDocPtr doc = ParseSafely(reinterpret_cast<const char*>(bytes.data()), bytes.size(), nullptr,
                              fState->PreserveWhiteSpace);
  fState->Adopt(doc);
  fState->SizeHint = bytes.size();
  try {
    if (doc->intSubset) TEntityExpander(doc, kEntityExpansionAllowance + bytes.size()).Run();
  } catch (...) {
    fState->Drop();
    throw;
  }
  fState->Changed();
}

bool ReadXmlEvents(std::span<const Byte> bytes, bool preserveWhiteSpace, TZRLXmlEventReader& reader) {
  TEventSession events;
  events.Reader = &reader;
  xmlDocPtr doc = ParseSafely(reinterpret_cast<const char*>(bytes.data()), bytes.size(), nullptr,
                              preserveWhiteSpace, &events);
  if (!doc) return false;
  Xml().xmlFreeDoc(doc);
  return true;
}

void TZRLXmlDocument::LoadFromStream(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  const Int64 count = stream->Size() - stream->Position();
  if (count > Int64(INT_MAX))
    throw EDOMParseError(String(SXmlDocumentTooLarge), String(SXmlDocumentTooLarge), 0, 0);
  TBytes bytes;
  if (count > 0) stream->ReadBuffer(bytes, Integer(count));
  LoadFromBytes(bytes);
}

void TZRLXmlDocument::LoadFromFile(StringView fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

TBytes TZRLXmlDocument::SaveToBytes() {
  xmlDocPtr doc = NeedDoc(*fState);
  const std::string_view encoding = V(doc->encoding);
  std::unique_ptr<TTargetEncoding> target;
  if (!IsUnicodeEncodingName(NormalisedEncodingName(encoding)))
    target = std::make_unique<TTargetEncoding>(encoding);
  TXmlWriter w(false, fState->SizeHint, target.get());
  w.Document(doc, true);
  return EncodeDocument(std::move(w.Out.Bytes), V(doc->encoding));
}

void TZRLXmlDocument::SaveToStream(TStream* stream) {
  ZT_ASSERT(stream != nullptr);
  stream->WriteBuffer(SaveToBytes());
}

void TZRLXmlDocument::SaveToFile(StringView fileName) {
  const TBytes bytes = SaveToBytes();
  rtl::WriteFileReplacing(fileName, bytes.data(), bytes.size());
}

String TZRLXmlDocument::XML() {
  xmlDocPtr doc = NeedDoc(*fState);
  TXmlWriter w(false, fState->SizeHint);
  w.Document(doc, true);
  return Utf8ToString(w.Out.View());
}

String TZRLXmlDocument::GetTrimmedXML() { return Trim(XML()); }

String TZRLXmlDocument::GetNodeXML(TZRLXmlNode node) { return node.XML(); }

String TZRLXmlDocument::DocTypeSystemId() {
  xmlDocPtr doc = fState->Doc;
  if (!doc) return {};
  if (doc->intSubset && doc->intSubset->SystemID) return U(doc->intSubset->SystemID);
  if (doc->extSubset && doc->extSubset->SystemID) return U(doc->extSubset->SystemID);
  return {};
}

// =============================================================================
// [SECTION] ZRLCustomXmlFunc

bool ZRLCustomXmlFunc::IsPrefixed(StringView name) { return name.find(u':') != StringView::npos; }

String ZRLCustomXmlFunc::ExtractPrefix(StringView name) {
  const size_t colon = name.find(u':');
  return colon == StringView::npos ? String() : String(name.substr(0, colon));
}

String ZRLCustomXmlFunc::ExtractLocalName(StringView name) {
  const size_t colon = name.find(u':');
  return colon == StringView::npos ? String(name) : String(name.substr(colon + 1));
}

String ZRLCustomXmlFunc::FormatXMLData(StringView xmlData) {
  const std::string utf8 = StringToUtf8(xmlData);
  xmlDocPtr doc = ParseSafely(utf8.data(), utf8.size(), "UTF-8", false);
  String out;
  try {
    if (doc->intSubset) TEntityExpander(doc, kEntityExpansionAllowance + utf8.size()).Run();
    TXmlWriter w(true);
    w.Document(doc, false);
    const StringView declaration = LeadingDeclaration(xmlData);
    out = String(declaration);
    if (!out.empty() && !w.Out.empty()) out += u"\r\n";
    out += Utf8ToString(w.Out.View());
  } catch (...) {
    Xml().xmlFreeDoc(doc);
    throw;
  }
  Xml().xmlFreeDoc(doc);
  return out;
}

}  // namespace zt
