// The XML tree: records, cursor, editing, and loading through the expat
// library loaded at run time, and saving. The one place that sees expat:
// <expat.h> gives types and constants only; every function is taken from
// the loaded library by name.
#include "base/lib/Core/uXMLTree.h"

#include <dlfcn.h>
#include <expat.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlEncoding.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLEncodings.h"
#include "zt/zrl/iZRLFileUtils.h"
#include "zt/zrl/iZRLSystem.h"

static_assert(sizeof(XML_Char) == 1, "the tree drives the UTF-8 build of expat");
static_assert(XML_ERROR_FINISHED == 36);

namespace zt {

// ---------------------------------------------------------------------------
// The parser library

namespace {

std::mutex gExpatNameLock;
String gExpatName;  // set by ZtSetExpatLibraryName; empty: environment/default

// Entity expansion limits: a document may expand to at most this many times
// its own size once expansion passed the activation threshold.
constexpr float kMaximumAmplification = 20.0f;
constexpr unsigned long long kAmplificationThreshold = 1ull << 20;  // 1 MiB

String LoaderMessage() {
  const char* err = ::dlerror();
  return Utf8ToString(err ? err : "unknown error");
}

}  // namespace

String ZtExpatLibraryName() {
  {
    std::lock_guard lk(gExpatNameLock);
    if (!gExpatName.empty()) return gExpatName;
  }
  const char* env = std::getenv("PLAVEX_EXPAT_LIBRARY");
  if (env && *env) return Utf8ToString(env);
  return ZtExpatLibraryDefault;
}

void ZtSetExpatLibraryName(StringView name) {
  std::lock_guard lk(gExpatNameLock);
  gExpatName = String(name);
}

TZtDynamicLibrary::TZtDynamicLibrary(StringView library) : fLibrary(library) {
  ::dlerror();
  fHandle = ::dlopen(StringToUtf8(library).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!fHandle) throw EZtDynamicLibrary(Format(SZtDynamicLibraryOpenFailed, {library, LoaderMessage()}));
}

TZtDynamicLibrary::~TZtDynamicLibrary() {
  if (fHandle) ::dlclose(fHandle);
}

void* TZtDynamicLibrary::FindProcedure(StringView procName) {
  ZT_ASSERT(fHandle != nullptr);
  ::dlerror();
  return ::dlsym(fHandle, StringToUtf8(procName).c_str());
}

void* TZtDynamicLibrary::GetProcedure(StringView procName) {
  void* proc = FindProcedure(procName);
  if (!proc)
    throw EZtDynamicLibrary(Format(SZtDynamicLibraryProcNotFound, {procName, fLibrary, LoaderMessage()}));
  return proc;
}

// The parser's functions. The first twelve are the ones the tree is built
// around; the next four keep outside documents in bounds (stopping the
// parser from a failed callback, and refusing external entities); the line
// of a failure and the amplification limits (expat 2.4 on) are used when
// present.
struct TZtExpatEntryPoints {
  decltype(&::XML_ParserCreate) XML_ParserCreate;
  decltype(&::XML_ParserFree) XML_ParserFree;
  decltype(&::XML_ParserReset) XML_ParserReset;
  decltype(&::XML_SetElementHandler) XML_SetElementHandler;
  decltype(&::XML_SetCharacterDataHandler) XML_SetCharacterDataHandler;
  decltype(&::XML_SetUnknownEncodingHandler) XML_SetUnknownEncodingHandler;
  decltype(&::XML_ParseBuffer) XML_ParseBuffer;
  decltype(&::XML_GetBuffer) XML_GetBuffer;
  decltype(&::XML_SetUserData) XML_SetUserData;
  decltype(&::XML_GetErrorCode) XML_GetErrorCode;
  decltype(&::XML_ErrorString) XML_ErrorString;
  decltype(&::XML_SetXmlDeclHandler) XML_SetXmlDeclHandler;

  decltype(&::XML_StopParser) XML_StopParser;
  decltype(&::XML_SetParamEntityParsing) XML_SetParamEntityParsing;
  decltype(&::XML_SetExternalEntityRefHandler) XML_SetExternalEntityRefHandler;
  decltype(&::XML_GetFeatureList) XML_GetFeatureList;

  // Where a failure was found: named in the error when present.
  decltype(&::XML_GetCurrentLineNumber) XML_GetCurrentLineNumber;

  XML_Bool(XMLCALL* XML_SetBillionLaughsAttackProtectionMaximumAmplification)(XML_Parser, float);
  XML_Bool(XMLCALL* XML_SetBillionLaughsAttackProtectionActivationThreshold)(XML_Parser,
                                                                               unsigned long long);

  explicit TZtExpatEntryPoints(TZtDynamicLibrary& lib) {
    Resolve(lib, u"XML_ParserCreate", XML_ParserCreate);
    Resolve(lib, u"XML_ParserFree", XML_ParserFree);
    Resolve(lib, u"XML_ParserReset", XML_ParserReset);
    Resolve(lib, u"XML_SetElementHandler", XML_SetElementHandler);
    Resolve(lib, u"XML_SetCharacterDataHandler", XML_SetCharacterDataHandler);
    Resolve(lib, u"XML_SetUnknownEncodingHandler", XML_SetUnknownEncodingHandler);
    Resolve(lib, u"XML_ParseBuffer", XML_ParseBuffer);
    Resolve(lib, u"XML_GetBuffer", XML_GetBuffer);
    Resolve(lib, u"XML_SetUserData", XML_SetUserData);
    Resolve(lib, u"XML_GetErrorCode", XML_GetErrorCode);
    Resolve(lib, u"XML_ErrorString", XML_ErrorString);
    Resolve(lib, u"XML_SetXmlDeclHandler", XML_SetXmlDeclHandler);
    Resolve(lib, u"XML_StopParser", XML_StopParser);
    Resolve(lib, u"XML_SetParamEntityParsing", XML_SetParamEntityParsing);
    Resolve(lib, u"XML_SetExternalEntityRefHandler", XML_SetExternalEntityRefHandler);
    Resolve(lib, u"XML_GetFeatureList", XML_GetFeatureList);
    XML_GetCurrentLineNumber =
        reinterpret_cast<decltype(XML_GetCurrentLineNumber)>(lib.FindProcedure(u"XML_GetCurrentLineNumber"));
    XML_SetBillionLaughsAttackProtectionMaximumAmplification =
        reinterpret_cast<decltype(XML_SetBillionLaughsAttackProtectionMaximumAmplification)>(
            lib.FindProcedure(u"XML_SetBillionLaughsAttackProtectionMaximumAmplification"));
    XML_SetBillionLaughsAttackProtectionActivationThreshold =
        reinterpret_cast<decltype(XML_SetBillionLaughsAttackProtectionActivationThreshold)>(
            lib.FindProcedure(u"XML_SetBillionLaughsAttackProtectionActivationThreshold"));
    CheckCharacterSize(lib);
  }

  template <class F>
  static void Resolve(TZtDynamicLibrary& lib, StringView name, F& target) {
    target = reinterpret_cast<F>(lib.GetProcedure(name));
  }

  // A library of another character build (UTF-16 or wchar_t) would read
  // and write our UTF-8 texts as wider characters: refuse it.
  void CheckCharacterSize(TZtDynamicLibrary& lib) const {
    for (const XML_Feature* f = XML_GetFeatureList(); f && f->feature != XML_FEATURE_END; ++f) {
      if (f->feature == XML_FEATURE_SIZEOF_XML_CHAR && f->value != 1)
        throw EZtDynamicLibrary(Format(
            SZtDynamicLibraryOpenFailed,
            {lib.Library(), Format(u"XML_Char has %d bytes; the UTF-8 build is needed", {Integer(f->value)})}));
    }
  }
};

// ---------------------------------------------------------------------------
// Records

static_assert(std::endian::native == std::endian::little, "TZtXMLText keeps its tag in the address's low bits");

void TZtXMLText::Release() {
  if ((fUnits[0] & 1) == 0) {
    char16_t* block = nullptr;
    std::memcpy(&block, fUnits, sizeof block);
    ::operator delete(block);
  }
  std::memset(fUnits, 0, sizeof fUnits);
}

TZtXMLText& TZtXMLText::operator=(StringView text) {
  if (text.size() <= 3) {
    char16_t units[4] = {char16_t(text.size() * 2 + 1), 0, 0, 0};
    std::copy(text.begin(), text.end(), units + 1);
    Release();
    std::memcpy(fUnits, units, sizeof units);
    return *this;
  }
  // The length (two units) and the units; `text` may lie in this block.
  if (text.size() > 0x7FFFFFFFu) throw std::bad_alloc();
  auto* block = static_cast<char16_t*>(::operator new((text.size() + 2) * sizeof(char16_t)));
  const uint32_t size = uint32_t(text.size());
  std::memcpy(block, &size, sizeof size);
  std::copy(text.begin(), text.end(), block + 2);
  Release();
  std::memcpy(fUnits, &block, sizeof block);
  return *this;
}

StringView TZtXMLText::View() const {
  if (fUnits[0] & 1) return StringView(fUnits + 1, size_t(fUnits[0] >> 1));
  const char16_t* block = nullptr;
  std::memcpy(&block, fUnits, sizeof block);
  if (!block) return StringView();
  uint32_t size = 0;
  std::memcpy(&size, block, sizeof size);
  return StringView(block + 2, size);
}

namespace {

// Records of one size, taken from blocks that grow with the tree (16
// records, then twice as many up to 4096 a block); a freed record's place
// is taken again first, and the blocks go when the last record does.
template <class T>
class TRecordPool {
 public:
  TRecordPool() = default;
  TRecordPool(const TRecordPool&) = delete;
  TRecordPool& operator=(const TRecordPool&) = delete;
  ~TRecordPool() { ReleaseBlocks(); }

  T* New() {
    void* place;
    if (fFree) {
      place = fFree;
      fFree = fFree->Next;
    } else {
      if (fUsed == fCapacity) Grow();
      place = &fBlocks.back()[fUsed++];
    }
    ++fLive;
    return new (place) T();
  }

  void Delete(T* record) {
    record->~T();
    auto* slot = reinterpret_cast<TSlot*>(record);
    slot->Next = fFree;
    fFree = slot;
    if (--fLive == 0) ReleaseBlocks();
  }

 private:
  union TSlot {
    alignas(T) unsigned char Bytes[sizeof(T)];
    TSlot* Next;
  };

  void Grow() {
    const size_t count = std::min<size_t>(4096, size_t(16) << std::min<size_t>(fBlocks.size(), 8));
    fBlocks.reserve(fBlocks.size() + 1);
    fBlocks.push_back(new TSlot[count]);
    fCapacity = count;
    fUsed = 0;
  }

  void ReleaseBlocks() {
    for (TSlot* b : fBlocks) delete[] b;
    fBlocks.clear();
    fFree = nullptr;
    fUsed = fCapacity = 0;
  }

  std::vector<TSlot*> fBlocks;
  TSlot* fFree = nullptr;
  size_t fUsed = 0;
  size_t fCapacity = 0;
  size_t fLive = 0;
};

}  // namespace

struct TZtXMLRecords {
  TRecordPool<TZtXMLElement> Elements;
  TRecordPool<TZtXMLAttribute> Attributes;
};

namespace {

// Frees an element and its sub-tree without recursion (documents from
// outside may nest deeply). The element's own links are not touched.
void FreeElement(TZtXMLRecords& records, TZtXMLElement* element) {
  TZtXMLElement* node = element;
  while (node) {
    if (TZtXMLElement* child = node->FirstChild) {
      node->FirstChild = child->NextSibling;
      node = child;
      continue;
    }
    TZtXMLElement* parent = node == element ? nullptr : node->Parent;
    for (TZtXMLAttribute* a = node->AttribsHead; a;) {
      TZtXMLAttribute* next = a->Next;
      records.Attributes.Delete(a);
      a = next;
    }
    records.Elements.Delete(node);
    node = parent;
  }
}

bool SameXmlName(StringView a, StringView b) { return ZRLSystem::StrIComp(a, b) == 0; }

void LinkLast(TZtXMLElement* parent, TZtXMLElement* e) {
  e->Parent = parent;
  e->NextSibling = nullptr;
  e->PrevSibling = parent->LastChild;
  if (parent->LastChild)
    parent->LastChild->NextSibling = e;
  else
    parent->FirstChild = e;
  parent->LastChild = e;
}

void LinkFirst(TZtXMLElement* parent, TZtXMLElement* e) {
  e->Parent = parent;
  e->PrevSibling = nullptr;
  e->NextSibling = parent->FirstChild;
  if (parent->FirstChild)
    parent->FirstChild->PrevSibling = e;
  else
    parent->LastChild = e;
  parent->FirstChild = e;
}

void LinkAfter(TZtXMLElement* e, TZtXMLElement* after) {
  e->Parent = after->Parent;
  e->PrevSibling = after;
  e->NextSibling = after->NextSibling;
  if (after->NextSibling)
    after->NextSibling->PrevSibling = e;
  else
    after->Parent->LastChild = e;
  after->NextSibling = e;
}

void LinkBefore(TZtXMLElement* e, TZtXMLElement* before) {
  e->Parent = before->Parent;
  e->NextSibling = before;
  e->PrevSibling = before->PrevSibling;
  if (before->PrevSibling)
    before->PrevSibling->NextSibling = e;
  else
    before->Parent->FirstChild = e;
  before->PrevSibling = e;
}

TZtXMLElement* NewElement(TZtXMLRecords& records, StringView name) {
  TZtXMLElement* e = records.Elements.New();
  if (!name.empty()) e->Name = name;
  return e;
}

}  // namespace

// ---------------------------------------------------------------------------
// The tree

TZtXMLTree::TZtXMLTree() : TZtXMLTree(TZtXMLConvertOptions()) {}

TZtXMLTree::TZtXMLTree(TZtXMLConvertOptions convertOptions) : TZtXMLTree(convertOptions, nullptr) {}

TZtXMLTree::TZtXMLTree(TZtXMLConvertOptions convertOptions, TZtXMLTreeRoot* sharedRoot)
    : fConvertOptions(convertOptions) {
  fExpatLib = std::make_unique<TZtDynamicLibrary>(ZtExpatLibraryName());
  fExpat = std::make_unique<TZtExpatEntryPoints>(*fExpatLib);
  if (sharedRoot) {
    fRoot = sharedRoot;
  } else {
    auto root = std::make_unique<TZtXMLTreeRoot>();
    root->Records = new TZtXMLRecords;
    fRoot = root.release();
  }
  ++fRoot->RefCount;
}

TZtXMLTree::~TZtXMLTree() {
  // A count at 0 or below cannot happen while every tree counts itself in;
  // then nothing is freed rather than freed twice.
  if (fRoot->RefCount <= 0) return;
  if (--fRoot->RefCount == 0) {
    FreeElement(*fRoot->Records, fRoot->Element);
    delete fRoot->Records;
    delete fRoot;
  }
}

std::unique_ptr<TZtXMLTree> TZtXMLTree::Clone() const {
  std::unique_ptr<TZtXMLTree> clone(new TZtXMLTree(TZtXMLConvertOptions(), fRoot));
  clone->fIndented = fIndented;
  clone->fCurrentElement = fCurrentElement;
  clone->fCurrentAttribute = fCurrentAttribute;
  clone->fReadBufferSize = fReadBufferSize;
  clone->fDocumentEncoding = fDocumentEncoding;
  return clone;
}

void TZtXMLTree::Clear() {
  TZtXMLElement* root = fRoot->Element;
  fRoot->Element = nullptr;
  FreeElement(*fRoot->Records, root);
  SetCurrentElement(nullptr);
  fDocumentEncoding = u"UTF-16";
}

// --- properties ---

String TZtXMLTree::ElementName() const { return fCurrentElement ? fCurrentElement->Name.Str() : String(); }

void TZtXMLTree::SetElementName(StringView value) {
  if (fCurrentElement) fCurrentElement->Name = value;
}

String TZtXMLTree::ElementText() const { return fCurrentElement ? fCurrentElement->Text.Str() : String(); }

void TZtXMLTree::SetElementText(StringView value) {
  if (fCurrentElement) fCurrentElement->Text = value;
}

String TZtXMLTree::AttributeName() const { return fCurrentAttribute ? fCurrentAttribute->Name.Str() : String(); }

void TZtXMLTree::SetAttributeName(StringView value) {
  ZT_ASSERT(fCurrentAttribute != nullptr);
  fCurrentAttribute->Name = value;
}

String TZtXMLTree::AttributeValue() const {
  return fCurrentAttribute ? fCurrentAttribute->Value.Str() : String();
}

void TZtXMLTree::SetAttributeValue(StringView value) {
  ZT_ASSERT(fCurrentAttribute != nullptr);
  fCurrentAttribute->Value = value;
}

void TZtXMLTree::SetReadBufferSize(Integer value) {
  if (value > 0) fReadBufferSize = value;
}

void TZtXMLTree::SetBookmark(const TZtXMLTreeBookmark& value) {
  if (!value.Element) {
    ZT_ASSERT(fRoot->Element == nullptr);
    SetCurrentElement(nullptr);
    return;
  }
  SetCurrentElement(value.Element);
  fCurrentAttribute = value.Attribute;
}

// --- helpers ---

void TZtXMLTree::SetCurrentElement(TZtXMLElement* element) {
  fCurrentElement = element;
  fCurrentAttribute = element ? element->AttribsHead : nullptr;
}

TZtXMLElement* TZtXMLTree::FindChild(TZtXMLElement* parent, StringView name) const {
  if (!parent) return nullptr;
  for (TZtXMLElement* c = parent->FirstChild; c; c = c->NextSibling)
    if (SameXmlName(c->Name, name)) return c;
  return nullptr;
}

TZtXMLAttribute* TZtXMLTree::FindAttribute(StringView name) const {
  if (!fCurrentElement) return nullptr;
  for (TZtXMLAttribute* a = fCurrentElement->AttribsHead; a; a = a->Next)
    if (SameXmlName(a->Name, name)) return a;
  return nullptr;
}

TZtXMLElement* TZtXMLTree::AppendChild(TZtXMLElement* parent, StringView name) {
  TZtXMLElement* e = NewElement(*fRoot->Records, name);
  LinkLast(parent, e);
  return e;
}

void TZtXMLTree::Unlink(TZtXMLElement* e) {
  TZtXMLElement* parent = e->Parent;
  if (e->PrevSibling)
    e->PrevSibling->NextSibling = e->NextSibling;
  else
    parent->FirstChild = e->NextSibling;
  if (e->NextSibling)
    e->NextSibling->PrevSibling = e->PrevSibling;
  else
    parent->LastChild = e->PrevSibling;
  e->PrevSibling = e->NextSibling = nullptr;
}


void TZtXMLTree::RemoveElement(TZtXMLElement* element) {
  if (element == fRoot->Element)
    fRoot->Element = nullptr;
  else
    Unlink(element);
  FreeElement(*fRoot->Records, element);
}

void TZtXMLTree::RemoveAttribute(TZtXMLAttribute* a) {
  if (a->Prev)
    a->Prev->Next = a->Next;
  else
    fCurrentElement->AttribsHead = a->Next;
  if (a->Next)
    a->Next->Prev = a->Prev;
  else
    fCurrentElement->AttribsTail = a->Prev;
  fRoot->Records->Attributes.Delete(a);
}

bool TZtXMLTree::MoveBack(TZtXMLElement* e) {
  if (!e || !e->Parent || !e->NextSibling) return false;
  TZtXMLElement* next = e->NextSibling;
  Unlink(e);
  LinkAfter(e, next);
  return true;
}

bool TZtXMLTree::MoveForth(TZtXMLElement* e) {
  if (!e || !e->Parent || !e->PrevSibling) return false;
  TZtXMLElement* prev = e->PrevSibling;
  Unlink(e);
  LinkBefore(e, prev);
  return true;
}

bool TZtXMLTree::MoveToBeginning(TZtXMLElement* e) {
  if (!e || !e->Parent || !e->PrevSibling) return false;
  TZtXMLElement* parent = e->Parent;
  Unlink(e);
  LinkFirst(parent, e);
  return true;
}

bool TZtXMLTree::MoveToEnd(TZtXMLElement* e) {
  if (!e || !e->Parent || !e->NextSibling) return false;
  TZtXMLElement* parent = e->Parent;
  Unlink(e);
  LinkLast(parent, e);
  return true;
}

// --- cursor moves ---

bool TZtXMLTree::GoToRootElement() {
  if (!fRoot->Element) return false;
  SetCurrentElement(fRoot->Element);
  return true;
}

bool TZtXMLTree::GoToParentElement(Integer level) {
  if (!fCurrentElement) return false;
  TZtXMLElement* e = fCurrentElement;
  for (Integer i = 0; i < level; ++i) {
    e = e->Parent;
    if (!e) return false;
  }
  SetCurrentElement(e);
  return true;
}

bool TZtXMLTree::GoToFirstChildElement() {
  if (!fCurrentElement || !fCurrentElement->FirstChild) return false;
  SetCurrentElement(fCurrentElement->FirstChild);
  return true;
}

bool TZtXMLTree::GoToLastChildElement() {
  if (!fCurrentElement || !fCurrentElement->LastChild) return false;
  SetCurrentElement(fCurrentElement->LastChild);
  return true;
}

bool TZtXMLTree::GoToChildElement(StringView name) {
  TZtXMLElement* c = FindChild(fCurrentElement, name);
  if (!c) return false;
  SetCurrentElement(c);
  return true;
}

bool TZtXMLTree::GoToNextSiblingElement() {
  if (!fCurrentElement || !fCurrentElement->NextSibling) return false;
  SetCurrentElement(fCurrentElement->NextSibling);
  return true;
}

bool TZtXMLTree::GoToPreviousSiblingElement() {
  if (!fCurrentElement || !fCurrentElement->PrevSibling) return false;
  SetCurrentElement(fCurrentElement->PrevSibling);
  return true;
}

bool TZtXMLTree::GoToSiblingElement(StringView name) {
  if (!fCurrentElement) return false;
  ZT_ASSERT(fCurrentElement->Parent != nullptr);
  TZtXMLElement* sibling = FindChild(fCurrentElement->Parent, name);
  if (!sibling) return false;
  SetCurrentElement(sibling);
  return true;
}

bool TZtXMLTree::GoToFirstAttribute() {
  if (!fCurrentElement || !fCurrentElement->AttribsHead) return false;
  fCurrentAttribute = fCurrentElement->AttribsHead;
  return true;
}

bool TZtXMLTree::GoToLastAttribute() {
  if (!fCurrentElement || !fCurrentElement->AttribsTail) return false;
  fCurrentAttribute = fCurrentElement->AttribsTail;
  return true;
}

bool TZtXMLTree::GoToNextAttribute() {
  if (!fCurrentAttribute || !fCurrentAttribute->Next) return false;
  fCurrentAttribute = fCurrentAttribute->Next;
  return true;
}

bool TZtXMLTree::GoToPreviousAttribute() {
  if (!fCurrentAttribute || !fCurrentAttribute->Prev) return false;
  fCurrentAttribute = fCurrentAttribute->Prev;
  return true;
}

bool TZtXMLTree::GoToAttribute(StringView name) {
  TZtXMLAttribute* a = FindAttribute(name);
  if (!a) return false;
  fCurrentAttribute = a;
  return true;
}

bool TZtXMLTree::HasAttribute(StringView name) const { return FindAttribute(name) != nullptr; }

// --- creating elements ---

void TZtXMLTree::NewRootElement(StringView name) {
  ZT_ASSERT_MSG(fRoot->Element == nullptr, SZtXMLTreeRootExists);
  fRoot->Element = NewElement(*fRoot->Records, name);
  SetCurrentElement(fRoot->Element);
}

void TZtXMLTree::NewChildElement(StringView name) {
  ZT_ASSERT_MSG(fCurrentElement != nullptr, SZtXMLTreeNoElement);
  SetCurrentElement(AppendChild(fCurrentElement, name));
}

void TZtXMLTree::NewSiblingElement(StringView name) {
  ZT_ASSERT_MSG(fCurrentElement != nullptr, SZtXMLTreeNoElement);
  ZT_ASSERT_MSG(fCurrentElement->Parent != nullptr, SZtXMLTreeNoRootSibling);
  TZtXMLElement* e = NewElement(*fRoot->Records, name);
  LinkAfter(e, fCurrentElement);
  SetCurrentElement(e);
}

void TZtXMLTree::NewChildElementBefore(StringView beforeElement, StringView name) {
  ZT_ASSERT_MSG(fCurrentElement != nullptr, SZtXMLTreeNoElement);
  TZtXMLElement* before = FindChild(fCurrentElement, beforeElement);
  TZtXMLElement* e = NewElement(*fRoot->Records, name);
  if (before)
    LinkBefore(e, before);
  else
    LinkLast(fCurrentElement, e);
  SetCurrentElement(e);
}

void TZtXMLTree::IncludeElement(StringView name, StringView text) {
  ZT_ASSERT_MSG(fCurrentElement != nullptr, SZtXMLTreeNoElement);
  TZtXMLElement* e = AppendChild(fCurrentElement, name);
  if (!text.empty()) e->Text = text;
  SetCurrentElement(fCurrentElement);
}

void TZtXMLTree::EnsureChildElementExists(StringView name, StringView text) {
  ZT_ASSERT(fCurrentElement != nullptr);
  if (FindChild(fCurrentElement, name)) return;
  TZtXMLElement* e = AppendChild(fCurrentElement, name);
  if (!text.empty()) e->Text = text;
}

// --- deleting elements ---

void TZtXMLTree::DeleteElement() {
  ZT_ASSERT(fCurrentElement != nullptr);
  TZtXMLElement* parent = fCurrentElement->Parent;
  RemoveElement(fCurrentElement);
  SetCurrentElement(parent);
}

bool TZtXMLTree::DeleteFirstChild() {
  if (!fCurrentElement || !fCurrentElement->FirstChild) return false;
  RemoveElement(fCurrentElement->FirstChild);
  return true;
}

bool TZtXMLTree::DeleteLastChild() {
  if (!fCurrentElement || !fCurrentElement->LastChild) return false;
  RemoveElement(fCurrentElement->LastChild);
  return true;
}

bool TZtXMLTree::DeleteNextSibling() {
  if (!fCurrentElement || !fCurrentElement->NextSibling) return false;
  RemoveElement(fCurrentElement->NextSibling);
  return true;
}

bool TZtXMLTree::DeletePreviousSibling() {
  if (!fCurrentElement || !fCurrentElement->PrevSibling) return false;
  RemoveElement(fCurrentElement->PrevSibling);
  return true;
}

bool TZtXMLTree::DeleteChildElement(StringView name) {
  TZtXMLElement* c = FindChild(fCurrentElement, name);
  if (!c) return false;
  RemoveElement(c);
  return true;
}

// --- moving elements ---

bool TZtXMLTree::MoveElementBack() { return MoveBack(fCurrentElement); }
bool TZtXMLTree::MoveElementForth() { return MoveForth(fCurrentElement); }
bool TZtXMLTree::MoveElementToBeginning() { return MoveToBeginning(fCurrentElement); }
bool TZtXMLTree::MoveElementToEnd() { return MoveToEnd(fCurrentElement); }
bool TZtXMLTree::MoveChildElementBack(StringView name) { return MoveBack(FindChild(fCurrentElement, name)); }
bool TZtXMLTree::MoveChildElementForth(StringView name) { return MoveForth(FindChild(fCurrentElement, name)); }
bool TZtXMLTree::MoveChildElementToBeginning(StringView name) {
  return MoveToBeginning(FindChild(fCurrentElement, name));
}
bool TZtXMLTree::MoveChildElementToEnd(StringView name) { return MoveToEnd(FindChild(fCurrentElement, name)); }

// --- attributes ---

void TZtXMLTree::AddAttribute(StringView name, StringView value) {
  ZT_ASSERT_MSG(fCurrentElement != nullptr, SZtXMLTreeNoElement);
  TZtXMLAttribute* a = fRoot->Records->Attributes.New();
  a->Name = name;
  a->Value = value;
  a->Prev = fCurrentElement->AttribsTail;
  if (fCurrentElement->AttribsTail)
    fCurrentElement->AttribsTail->Next = a;
  else
    fCurrentElement->AttribsHead = a;
  fCurrentElement->AttribsTail = a;
  fCurrentAttribute = a;
}

bool TZtXMLTree::DeleteAttribute() {
  if (!fCurrentAttribute) return false;
  TZtXMLAttribute* prev = fCurrentAttribute->Prev;
  RemoveAttribute(fCurrentAttribute);
  fCurrentAttribute = prev;
  return true;
}

bool TZtXMLTree::DeleteAttribute(StringView name) {
  TZtXMLAttribute* a = FindAttribute(name);
  if (!a) return false;
  if (a == fCurrentAttribute) fCurrentAttribute = a->Prev;
  RemoveAttribute(a);
  return true;
}

String TZtXMLTree::GetAttribute(StringView name) const {
  const TZtXMLAttribute* a = FindAttribute(name);
  return a ? a->Value.Str() : String();
}

void TZtXMLTree::SetAttribute(StringView name, StringView value) {
  if (!fCurrentElement) return;
  if (TZtXMLAttribute* a = FindAttribute(name)) {
    a->Value = value;
    return;
  }
  TZtXMLAttribute* current = fCurrentAttribute;
  AddAttribute(name, value);
  fCurrentAttribute = current;
}

// --- child texts ---

String TZtXMLTree::GetChildElementText(StringView name) {
  TZtXMLElement* c = FindChild(fCurrentElement, name);
  SetCurrentElement(fCurrentElement);
  if (!c) throw EZtXMLTree(Format(SZtXMLTreeChildNotFound, {name}));
  return c->Text.Str();
}

void TZtXMLTree::SetChildElementText(StringView name, StringView text) {
  TZtXMLElement* c = FindChild(fCurrentElement, name);
  SetCurrentElement(fCurrentElement);
  if (!c) throw EZtXMLTree(Format(SZtXMLTreeChildNotFound, {name}));
  c->Text = text;
}

String TZtXMLTree::GetChildElementTextDef(StringView name, StringView defaultText) {
  const TZtXMLElement* c = FindChild(fCurrentElement, name);
  return c ? c->Text.Str() : String(defaultText);
}

// --- paths ---

namespace {

// The names of a path one by one: separators at the start, the end and in
// runs are skipped; a name of blanks only ends the path.
class TPathNames {
 public:
  TPathNames(StringView path, StringView separators) : fPath(path), fSeparators(separators) {}

  bool Next(StringView& name) {
    while (fPos < fPath.size() && IsSeparator(fPath[fPos])) ++fPos;
    if (fPos >= fPath.size()) return false;
    const size_t start = fPos;
    while (fPos < fPath.size() && !IsSeparator(fPath[fPos])) ++fPos;
    name = fPath.substr(start, fPos - start);
    return name.find_first_not_of(u' ') != StringView::npos;
  }

 private:
  bool IsSeparator(Char c) const { return fSeparators.find(c) != StringView::npos; }
  StringView fPath;
  StringView fSeparators;
  size_t fPos = 0;
};

}  // namespace

String TZtXMLTree::GetElementPath(StringView separator) const {
  std::vector<const TZtXMLElement*> chain;
  for (const TZtXMLElement* e = fCurrentElement; e; e = e->Parent) chain.push_back(e);
  String path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += separator;
    path += (*it)->Name.View();
  }
  return path;
}

bool TZtXMLTree::GoToElementPath(StringView path, StringView separator) {
  TZtXMLElement* e = fRoot->Element;
  if (!e) return false;
  TPathNames names(path, separator);
  StringView name;
  while (names.Next(name)) {
    e = FindChild(e, name);
    if (!e) return false;  // the cursor has not moved
  }
  SetCurrentElement(e);
  return true;
}

void TZtXMLTree::GoToElementPathEnsureExists(StringView path, StringView separator) {
  TZtXMLElement* e = fRoot->Element;
  if (!e) return;
  TPathNames names(path, separator);
  StringView name;
  while (names.Next(name)) {
    TZtXMLElement* c = FindChild(e, name);
    e = c ? c : AppendChild(e, name);
  }
  SetCurrentElement(e);
}

// --- bookmarks ---

void TZtXMLTree::PushBookmark() { fBookmarkStack.push_back(Bookmark()); }

void TZtXMLTree::PopBookmark() {
  ZT_ASSERT(!fBookmarkStack.empty());
  const TZtXMLTreeBookmark b = fBookmarkStack.back();
  fBookmarkStack.pop_back();
  SetBookmark(b);
}

// ---------------------------------------------------------------------------
// Loading

// One load: the tree being filled, the parser, and the first failure of a
// callback (callbacks never let an exception pass through the parser; they
// keep it, stop the parser, and the load raises it afterwards).
struct TZtXMLTreeParse {
  TZtXMLTree* Tree;
  const TZtExpatEntryPoints* Expat;
  XML_Parser Parser = nullptr;
  std::exception_ptr Failure;
  // The encoding name as the document spelled it, where the parser was
  // handed its own spelling of the same encoding (ParserSpelling).
  String DeclaredSpelling;
  // The open elements; more than TZtXMLTree::MaxDepth fail the load.
  Integer Depth = 0;
  // The text of `TextOwner` read so far, which goes into the element when
  // its text ends (a child's start tag, its end tag, the end of the load):
  // the record keeps a text in one block, which the parser's pieces would
  // otherwise copy again each time.
  String Text;
  TZtXMLElement* TextOwner = nullptr;

  void StoreText() {
    if (TextOwner && !Text.empty()) {
      if (TextOwner->Text.empty())
        TextOwner->Text = Text;
      else
        TextOwner->Text = TextOwner->Text.Str() + Text;
    }
    TextOwner = nullptr;
    Text.clear();
    // A long text's room goes back; a short one's is used again.
    if (Text.capacity() > 65536) String().swap(Text);
  }

  void Fail() {
    if (!Failure) Failure = std::current_exception();
    Expat->XML_StopParser(Parser, XML_FALSE);
  }

  static TZtXMLTreeParse& Of(void* userData) { return *static_cast<TZtXMLTreeParse*>(userData); }

  static void XMLCALL OnXmlDecl(void* userData, const XML_Char* version, const XML_Char* encoding,
                                int /*standalone*/) {
    TZtXMLTreeParse& p = Of(userData);
    if (p.Failure) return;
    try {
      if (version && encoding)
        p.Tree->fDocumentEncoding = p.DeclaredSpelling.empty() ? Utf8ToString(encoding) : p.DeclaredSpelling;
    } catch (...) {
      p.Fail();
    }
  }

  static void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** atts) {
    TZtXMLTreeParse& p = Of(userData);
    if (p.Failure) return;
    try {
      if (++p.Depth > TZtXMLTree::MaxDepth) {
        String reason = Format(SZtXMLTreeTooDeep, {TZtXMLTree::MaxDepth});
        if (p.Expat->XML_GetCurrentLineNumber)
          reason += Format(u" (riadok %d)", {Integer(p.Expat->XML_GetCurrentLineNumber(p.Parser))});
        throw EZtXMLTree(Format(SZtXMLTreeParserError, {reason}));
      }
      TZtXMLTree& t = *p.Tree;
      TZtXMLElement* e;
      p.StoreText();
      if (!t.fRoot->Element) {
        e = t.fRoot->Element = t.fRoot->Records->Elements.New();
      } else {
        TZtXMLElement* parent = t.fCurrentElement;
        ZT_ASSERT(parent != nullptr);
        if (!parent->Text.empty() && Trim(parent->Text.Str()).empty()) parent->Text.clear();
        e = t.fRoot->Records->Elements.New();
        LinkLast(parent, e);
      }
      t.SetCurrentElement(e);
      t.fCanProcessText = true;
      e->Name = Utf8ToString(name);
      for (const XML_Char** a = atts; a && a[0]; a += 2) t.AddAttribute(Utf8ToString(a[0]), Utf8ToString(a[1]));
      t.fCurrentAttribute = e->AttribsHead;
    } catch (...) {
      p.Fail();
    }
  }

  static void XMLCALL OnEndElement(void* userData, const XML_Char* /*name*/) {
    TZtXMLTreeParse& p = Of(userData);
    if (p.Failure) return;
    try {
      --p.Depth;
      p.StoreText();
      TZtXMLTree& t = *p.Tree;
      if (!t.IsRootElement()) ZT_ASSERT(t.GoToParentElement(1));
      t.fCanProcessText = false;
    } catch (...) {
      p.Fail();
    }
  }

  static void XMLCALL OnCharacterData(void* userData, const XML_Char* s, int len) {
    TZtXMLTreeParse& p = Of(userData);
    if (p.Failure || !p.Tree->fCanProcessText || !p.Tree->fCurrentElement || len <= 0) return;
    try {
      const String piece = Utf8ToString(std::string_view(s, size_t(len)));
      if (p.TextOwner != p.Tree->fCurrentElement) {
        p.StoreText();
        p.TextOwner = p.Tree->fCurrentElement;
      }
      String& text = p.Text;
      text.reserve(text.size() + piece.size());
      for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] == u'\n' && (i == 0 || piece[i - 1] != u'\r')) text += u'\r';
        text += piece[i];
      }
    } catch (...) {
      p.Fail();
    }
  }

  // An encoding the parser does not know by the name it was given: a
  // single-byte page of the framework's encodings (code page 1250 under
  // any of its names, IBM 852, ISO-8859-2, CP895), each byte from 128 up
  // mapped to its character. A byte the page leaves undefined is mapped to
  // nothing, so that the parser refuses it with its line, as it refuses a
  // byte that is invalid in an encoding it knows. The other names of the
  // encodings the parser knows itself never get here (CanonicalName); a
  // multi-byte encoding under a name the parser does not know cannot be
  // described to it and is refused as unknown.
  static int XMLCALL OnUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
    TZtXMLTreeParse& p = Of(data);
    try {
      std::unique_ptr<TEncoding> encoding = ZRLEncoding::NewEncoding(Utf8ToString(name));
      if (!encoding->IsSingleByte()) return XML_STATUS_ERROR;
      for (int b = 0; b < 128; ++b) info->map[b] = b;
      for (int b = 128; b < 256; ++b) {
        int code = -1;
        try {
          const String s = encoding->GetString(TBytes{Byte(b)});
          if (s.size() == 1 && s[0] != u'?' && s[0] != 0xFFFD) code = s[0];
        } catch (const Exception&) {
          code = -1;
        }
        info->map[b] = code;
      }
      info->data = p.Tree;
      info->convert = nullptr;
      info->release = nullptr;
      return XML_STATUS_OK;
    } catch (...) {
      return XML_STATUS_ERROR;
    }
  }

  // Documents come from outside: an external entity is never read.
  static int XMLCALL OnExternalEntityRef(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                         const XML_Char*) {
    return XML_STATUS_ERROR;
  }

  [[noreturn]] void RaiseParserError(XML_Error code) {
    const XML_LChar* text = Expat->XML_ErrorString(code);
    String reason = Utf8ToString(text ? text : "");
    if (Expat->XML_GetCurrentLineNumber)
      reason += Format(u" (riadok %d)", {Integer(Expat->XML_GetCurrentLineNumber(Parser))});
    throw EZtXMLTree(Format(SZtXMLTreeParserError, {reason}));
  }

  // Parses `head` (the bytes already read from the stream), then the rest
  // of the stream, in pieces of `blockSize` bytes.
  void Run(const TBytes& head, TStream* stream, Integer blockSize) {
    size_t headAt = 0;
    for (;;) {
      void* buffer = Expat->XML_GetBuffer(Parser, blockSize);
      if (!buffer) {
        const XML_Error code = Expat->XML_GetErrorCode(Parser);
        if (code == XML_ERROR_FINISHED) return;
        RaiseParserError(code);
      }
      Integer read;
      if (headAt < head.size()) {
        read = Integer(std::min(head.size() - headAt, size_t(blockSize)));
        std::memcpy(buffer, head.data() + headAt, size_t(read));
        headAt += size_t(read);
      } else {
        read = stream->Read(buffer, blockSize);
      }
      const XML_Status status = Expat->XML_ParseBuffer(Parser, read > 0 ? read : 0, read <= 0);
      if (Failure) std::rethrow_exception(Failure);
      if (status == XML_STATUS_ERROR) RaiseParserError(Expat->XML_GetErrorCode(Parser));
      if (read <= 0) return;
    }
  }
};

namespace {

// The parser knows six encodings by name and hands every other name to
// OnUnknownEncoding, which can describe single-byte pages only. So that a
// document reads the same whatever spelling of its encoding it uses, the
// other names the framework knows for those six ("utf8", "latin1",
// "ascii", "unicode" ...) are given to the parser in its own spelling;
// any other name is returned as it is.
String ParserSpelling(StringView name) {
  static constexpr const char16_t* kParserNames[] = {u"UTF-8",    u"UTF-16",     u"UTF-16LE",
                                                     u"UTF-16BE", u"ISO-8859-1", u"US-ASCII"};
  for (const char16_t* known : kParserNames)
    if (SameText(known, name)) return String(name);
  std::unique_ptr<TEncoding> encoding;
  try {
    encoding = TEncoding::GetEncoding(name);
  } catch (const Exception&) {
    return String(name);
  }
  switch (encoding->CodePage()) {
    case 65001: return u"UTF-8";
    case 1200: return u"UTF-16LE";
    case 1201: return u"UTF-16BE";
    case 28591: return u"ISO-8859-1";
    case 20127: return u"US-ASCII";
    default: return String(name);
  }
}

// The bytes of a document's start that hold its XML declaration.
constexpr size_t kDeclarationHead = 4096;

// Finds the encoding name of the XML declaration at the start of `head`
// (after a byte-order mark; the declaration in single bytes or in UTF-16
// of either order) and, where the parser knows that encoding under another
// spelling, writes the parser's spelling in its place. Returns the name as
// the document spelled it when it was replaced, else "". A declaration that
// does not follow the grammar is left for the parser to refuse.
String RespellDeclaredEncoding(TBytes& head) {
  size_t start = 0, width = 1;
  bool bigEndian = false;
  auto startsWith = [&head](std::initializer_list<Byte> bytes) {
    return head.size() >= bytes.size() && std::equal(bytes.begin(), bytes.end(), head.begin());
  };
  if (startsWith({0xEF, 0xBB, 0xBF})) {
    start = 3;
  } else if (startsWith({0xFF, 0xFE}) || startsWith({0x3C, 0x00, 0x3F, 0x00})) {
    start = startsWith({0xFF, 0xFE}) ? 2 : 0;
    width = 2;
  } else if (startsWith({0xFE, 0xFF}) || startsWith({0x00, 0x3C, 0x00, 0x3F})) {
    start = startsWith({0xFE, 0xFF}) ? 2 : 0;
    width = 2;
    bigEndian = true;
  }
  // The k-th character after the mark, or -1 past the end.
  auto at = [&](size_t k) -> int {
    const size_t i = start + k * width;
    if (i + width > head.size()) return -1;
    if (width == 1) return head[i];
    return bigEndian ? (head[i] << 8) | head[i + 1] : head[i] | (head[i + 1] << 8);
  };
  size_t k = 0;
  auto blanks = [&] {
    const size_t from = k;
    for (int c = at(k); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = at(++k)) {
    }
    return k > from;
  };
  auto word = [&](const char* w) {
    size_t j = 0;
    for (; w[j]; ++j)
      if (at(k + j) != w[j]) return false;
    k += j;
    return true;
  };
  // Eq, then a quoted value: the value's first and end characters.
  auto quoted = [&](size_t& from, size_t& to) {
    blanks();
    if (at(k) != '=') return false;
    ++k;
    blanks();
    const int quote = at(k);
    if (quote != '"' && quote != '\'') return false;
    from = ++k;
    for (int c = at(k); c != quote; c = at(++k))
      if (c < 0) return false;
    to = k++;
    return true;
  };
  size_t from = 0, to = 0;
  if (!word("<?xml") || !blanks() || !word("version") || !quoted(from, to) || !blanks() || !word("encoding") ||
      !quoted(from, to))
    return String();
  String declared;
  for (size_t j = from; j < to; ++j) {
    const int c = at(j);
    if (c >= 0x80) return String();  // no encoding name: the parser refuses it
    declared += Char(c);
  }
  const String spelling = ParserSpelling(declared);
  if (spelling == declared) return String();
  TBytes replacement;
  for (Char c : spelling) {
    if (width == 2 && bigEndian) replacement.push_back(0);
    replacement.push_back(Byte(c));
    if (width == 2 && !bigEndian) replacement.push_back(0);
  }
  const auto first = head.begin() + std::ptrdiff_t(start + from * width);
  const auto last = head.begin() + std::ptrdiff_t(start + to * width);
  head.insert(head.erase(first, last), replacement.begin(), replacement.end());
  return declared;
}

}  // namespace

void TZtXMLTree::LoadFromStream(TStream* stream, StringView encoding) {
  ZT_ASSERT(stream != nullptr);
  Clear();
  fCanProcessText = false;
  std::string encodingName;
  if (!encoding.empty()) fDocumentEncoding = String(encoding);
  if (!encoding.empty()) encodingName = StringToUtf8(ParserSpelling(encoding));
  TZtXMLTreeParse parse{};
  parse.Tree = this;
  parse.Expat = fExpat.get();
  // The start of the document, to read its declaration before the parser does.
  TBytes head(kDeclarationHead);
  size_t filled = 0;
  while (filled < head.size()) {
    const Integer read = stream->Read(head.data() + filled, Integer(head.size() - filled));
    if (read <= 0) break;
    filled += size_t(read);
  }
  head.resize(filled);
  parse.DeclaredSpelling = RespellDeclaredEncoding(head);
  parse.Parser = fExpat->XML_ParserCreate(encoding.empty() ? nullptr : encodingName.c_str());
  if (!parse.Parser) throw std::bad_alloc();
  struct TParserGuard {
    TZtXMLTreeParse& P;
    TZtXMLTree& T;
    ~TParserGuard() {
      // What was read of the text of the element where the load stopped.
      try {
        P.StoreText();
      } catch (...) {
      }
      P.Expat->XML_ParserFree(P.Parser);
      T.fCanProcessText = false;
      T.GoToRootElement();
    }
  } guard{parse, *this};

  const TZtExpatEntryPoints& x = *fExpat;
  x.XML_SetUserData(parse.Parser, &parse);
  x.XML_SetXmlDeclHandler(parse.Parser, &TZtXMLTreeParse::OnXmlDecl);
  x.XML_SetElementHandler(parse.Parser, &TZtXMLTreeParse::OnStartElement, &TZtXMLTreeParse::OnEndElement);
  x.XML_SetCharacterDataHandler(parse.Parser, &TZtXMLTreeParse::OnCharacterData);
  x.XML_SetUnknownEncodingHandler(parse.Parser, &TZtXMLTreeParse::OnUnknownEncoding, &parse);
  x.XML_SetParamEntityParsing(parse.Parser, XML_PARAM_ENTITY_PARSING_NEVER);
  x.XML_SetExternalEntityRefHandler(parse.Parser, &TZtXMLTreeParse::OnExternalEntityRef);
  if (x.XML_SetBillionLaughsAttackProtectionMaximumAmplification)
    x.XML_SetBillionLaughsAttackProtectionMaximumAmplification(parse.Parser, kMaximumAmplification);
  if (x.XML_SetBillionLaughsAttackProtectionActivationThreshold)
    x.XML_SetBillionLaughsAttackProtectionActivationThreshold(parse.Parser, kAmplificationThreshold);

  parse.Run(head, stream, fReadBufferSize);
}

void TZtXMLTree::LoadFromFile(StringView fileName, StringView encoding) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream, encoding);
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// Writes pieces of text: each piece has its CR LF pairs made single LFs,
// is encoded (UTF-16LE as it is, else by the encoding object) and collected
// into blocks that go to the stream.
class TPieceWriter {
 public:
  TPieceWriter(const TEncoding* encoding, TStream* stream) : fEncoding(encoding), fStream(stream) {}

  void operator()(StringView piece) {
    fPiece.clear();
    for (size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n') continue;
      fPiece += piece[i];
    }
    if (fEncoding) {
      const TBytes bytes = fEncoding->GetBytes(fPiece);
      fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
    } else {
      for (Char c : fPiece) {
        fBytes.push_back(Byte(c & 0xFF));
        fBytes.push_back(Byte(c >> 8));
      }
    }
    if (fStream && fBytes.size() >= kBlock) Flush();
  }

  void Flush() {
    if (fStream && !fBytes.empty()) fStream->WriteBuffer(fBytes);
    fBytes.clear();
  }

  const TBytes& Bytes() const { return fBytes; }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  const TEncoding* fEncoding;
  TStream* fStream;
  String fPiece;
  TBytes fBytes;
};

// Which characters the encoding of a save holds (all, for UTF-16 and
// UTF-8), asked of the encoding character by character and remembered. A
// character it lacks would come out as its best fit or "?".
class TEncodingHolds {
 public:
  explicit TEncodingHolds(const TEncoding* encoding)
      : fEncoding(encoding && encoding->CodePage() != 65001 && encoding->CodePage() != 1200 &&
                          encoding->CodePage() != 1201
                      ? encoding
                      : nullptr) {}

  bool operator()(char32_t cp) {
    if (!fEncoding || cp < 0x80) return true;
    if (auto it = fKnown.find(cp); it != fKnown.end()) return it->second;
    const String text = cp < 0x10000 ? String(1, char16_t(cp))
                                     : String{char16_t(0xD800 + ((cp - 0x10000) >> 10)),
                                              char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    const bool holds = fEncoding->GetString(fEncoding->GetBytes(text)) == text;
    fKnown.emplace(cp, holds);
    return holds;
  }

 private:
  const TEncoding* fEncoding;
  std::unordered_map<char32_t, bool> fKnown;
};

String TreeCodePointText(char32_t cp) { return IntToHex(Cardinal(cp), 4); }

[[noreturn]] void RaiseInvalidCharacter(char32_t cp) {
  throw EZtXMLTree(Format(SZtXMLTreeInvalidCharacter, {TreeCodePointText(cp)}));
}

// The code point at s[i] (a surrogate pair read as one, i moved to its
// second half); 0xD800 for a lone surrogate.
char32_t CodePointAt(StringView s, size_t& i) {
  const char32_t c = s[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    ++i;
    return 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i]) - 0xDC00);
  }
  return (c >= 0xD800 && c <= 0xDFFF) ? 0xD800 : c;
}

bool IsNameStart(char32_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// An element or attribute name as it is written: a well-formed XML name
// (no markup, no blanks) that the encoding holds, else EZtXMLTree.
StringView CheckedName(StringView name, TEncodingHolds& holds, StringView encodingName) {
  bool valid = !name.empty();
  for (size_t i = 0; valid && i < name.size(); ++i) {
    const size_t at = i;
    const char32_t c = CodePointAt(name, i);
    valid = at == 0 ? IsNameStart(c) : IsNameChar(c);
    if (valid && !holds(c))
      throw EZtXMLTree(Format(SZtXMLTreeUnencodableName, {String(name), String(encodingName)}));
  }
  if (!valid) throw EZtXMLTree(Format(SZtXMLTreeInvalidName, {String(name)}));
  return name;
}

// Element text or an attribute value, escaped so that it reads back as it
// is: the delimiters as entities; in attribute values TAB, LF and CR as
// character references (a parser would turn them into blanks); in text a
// CR that does not start a CR LF as a reference (a parser would turn it
// into a line break); a character the encoding lacks as a character
// reference. Other control characters, U+FFFE, U+FFFF and lone surrogates
// cannot be written in XML at all: EZtXMLTree.
String Escape(StringView s, bool attribute, TEncodingHolds& holds) {
  String out;
  out.reserve(s.size());
  const auto ref = [&out](char32_t cp) { out += u"&#" + S(std::to_string(unsigned(cp))) + u";"; };
  for (size_t i = 0; i < s.size(); ++i) {
    const Char c = s[i];
    switch (c) {
      case u'&': out += u"&amp;"; continue;
      case u'<': out += u"&lt;"; continue;
      case u'>': out += u"&gt;"; continue;
      case u'"': out += u"&quot;"; continue;
      case u'\'': out += u"&apos;"; continue;
      case u'\t':
      case u'\n':
        if (attribute)
          ref(c);
        else
          out += c;
        continue;
      case u'\r':
        if (!attribute && i + 1 < s.size() && s[i + 1] == u'\n')
          out += c;
        else
          ref(c);
        continue;
      default:
        break;
    }
    if (c < 0x20) RaiseInvalidCharacter(c);
    if (c < 0x80) {
      out += c;
      continue;
    }
    const size_t start = i;
    const char32_t cp = CodePointAt(s, i);
    if (cp == 0xD800 || cp == 0xFFFE || cp == 0xFFFF) RaiseInvalidCharacter(cp == 0xD800 ? c : cp);
    if (holds(cp))
      out.append(s.substr(start, i + 1 - start));
    else
      ref(cp);
  }
  return out;
}

// A name an encoding declaration can hold: a letter, then letters, digits,
// ".", "_" and "-". A document declaring any other name is not well-formed.
bool IsDeclarableEncodingName(StringView name) {
  const auto letter = [](Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (Char c : name.substr(1))
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'.' && c != u'_' && c != u'-') return false;
  return true;
}

}  // namespace

// The elements from the root down, without recursion (documents from
// outside may nest deeply).
template <class Writer>
void TZtXMLTree::WriteElements(Writer& write, const rtl::TEncoding* encoding, StringView encodingName) const {
  const TZtXMLElement* const top = fRoot->Element;
  if (!top) return;
  TEncodingHolds holds(encoding);
  const auto tabs = [this](Integer level) { return fIndented ? String(size_t(level), u'\t') : String(); };
  const auto endTag = [&](const TZtXMLElement* e, Integer level) {
    String end = (fIndented && e->FirstChild ? tabs(level) : String()) + u"</";
    end += e->Name.View();
    end += u'>';
    if (fIndented) end += u'\n';
    write(end);
  };
  const TZtXMLElement* e = top;
  Integer level = 0;
  for (;;) {
    String start = tabs(level) + u"<";
    start += CheckedName(e->Name, holds, encodingName);
    for (const TZtXMLAttribute* a = e->AttribsHead; a; a = a->Next) {
      start += u' ';
      start += CheckedName(a->Name, holds, encodingName);
      start += u"=\"";
      start += Escape(a->Value, true, holds);
      start += u'"';
    }
    if (!e->Text.empty() || e->FirstChild) {
      start += u'>';
      start += Escape(e->Text, false, holds);
      write(start);
      if (e->FirstChild) {
        if (fIndented) write(u"\n");
        e = e->FirstChild;
        ++level;
        continue;
      }
      endTag(e, level);
    } else {
      start += u"/>";
      if (fIndented) start += u'\n';
      write(start);
    }
    // `e` is closed: on to its next sibling, closing the parents it ends.
    for (;;) {
      if (e == top) return;
      if (e->NextSibling) {
        e = e->NextSibling;
        break;
      }
      e = e->Parent;
      --level;
      endTag(e, level);
    }
  }
}

void TZtXMLTree::SaveToStream(TStream* stream, StringView encoding) {
  ZT_ASSERT(stream != nullptr);
  const String name = !encoding.empty()           ? String(encoding)
                      : !fDocumentEncoding.empty() ? fDocumentEncoding
                                                   : String(u"UTF-8");
  std::unique_ptr<TEncoding> enc;
  if (!SameText(name, u"UTF-16")) enc = ZRLEncoding::NewEncoding(name);
  if (!IsDeclarableEncodingName(name)) throw EZtXMLTree(Format(SZtXMLTreeUndeclarableEncoding, {name}));
  TPieceWriter write(enc.get(), stream);
  write(Format(u"<?xml version=\"1.0\" encoding=\"%s\"?>", {name}) + u"\n");
  WriteElements(write, enc.get(), name);
  write.Flush();
  SetCurrentElement(fCurrentElement);
}

void TZtXMLTree::SaveToFile(StringView fileName, StringView encoding) {
  rtl::TReplacingFileStream stream(fileName);
  SaveToStream(&stream, encoding);
  stream.Commit();
}

String TZtXMLTree::GetPreviewString() {
  std::unique_ptr<TEncoding> enc =
      ZRLEncoding::NewEncoding(fDocumentEncoding.empty() ? StringView(u"UTF-8") : StringView(fDocumentEncoding));
  TPieceWriter write(enc.get(), nullptr);
  WriteElements(write, enc.get(), fDocumentEncoding.empty() ? StringView(u"UTF-8") : StringView(fDocumentEncoding));
  SetCurrentElement(fCurrentElement);
  return enc->GetString(write.Bytes());
}

}  // namespace zt
