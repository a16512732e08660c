// The property filer. Index of this file:
//   [SECTION] Names, errors and the definer registry
//   [SECTION] Walking a stream by its structure
//   [SECTION] The copier
//   [SECTION] Writing components
//   [SECTION] Reading components
//   [SECTION] Entry points
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesReadState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "platform/classes/ClassesCollection.h"
#include "platform/rtl/RtlConsts.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/rtl/RtlTypInfo.h"

namespace vcl {

// ---------------------------------------------------------------------------
// [SECTION] Names, errors and the definer registry

namespace {

constexpr char16_t kFilerErrorAt[] = u"Error reading %s at offset %d: %s";
constexpr char16_t kFilerBadFormat[] = u"Invalid stream format";
constexpr char16_t kFilerUnresolved[] = u"Unresolved reference to %s";
constexpr char16_t kFilerClassNotFound[] = u"Class %s not found";
constexpr char16_t kFilerMethodNotFound[] = u"Method %s not found";
constexpr char16_t kFilerWrongRoot[] = u"The stream holds a %s, not a %s";
constexpr char16_t kFilerNotComponent[] = u"Class %s is not a component";
constexpr char16_t kFilerBadPath[] = u"Property %s holds no object to read into";
constexpr char16_t kFilerReadOnly[] = u"Property %s is read-only";
constexpr char16_t kFilerRepeated[] = u"A component named %s was read twice";
constexpr char16_t kFilerTooDeep[] = u"Objects nested too deeply";
constexpr char16_t kFilerTooMany[] = u"More than %d components in one stream";
constexpr char16_t kFilerIncomplete[] = u"Property %s was not read to its end";
constexpr char16_t kFilerLengthBeyond[] = u"Stream read error (a length of %s, %s left)";
constexpr char16_t kFilerTrailing[] = u"%s the end of the component stream";

// "1 byte", "2 bytes".
String ByteCount(Int64 count) { return rtl::IntToStr(count) + (count == 1 ? u" byte" : u" bytes"); }

[[noreturn]] void RaiseAt(StringView where, Int64 offset, StringView reason) {
  throw EComponentReadError(rtl::Format(kFilerErrorAt, {String(where), offset, String(reason)}));
}

struct TDefinerEntry {
  const std::type_info* Type;
  bool (*IsInstance)(const TObject*);
  std::function<void(TObject*, TPropertyFiler&)> Define;
  bool Alone;
};

struct TDefinerRegistry {
  std::mutex Lock;
  std::vector<std::shared_ptr<TDefinerEntry>> Entries;
};

TDefinerRegistry& Definers() {
  static TDefinerRegistry registry;
  return registry;
}

}  // namespace

void CallDefineProperties(TObject* object, TPropertyFiler& filer) {
  if (auto* p = dynamic_cast<TPersistent*>(object)) p->DefineProperties(filer);
  std::vector<std::shared_ptr<TDefinerEntry>> entries;
  {
    TDefinerRegistry& r = Definers();
    std::lock_guard lock(r.Lock);
    entries = r.Entries;
  }
  std::erase_if(entries, [object](const auto& e) { return !e->IsInstance(object); });
  const bool alone = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e->Alone; });
  for (const auto& e : entries)
    if (e->Alone || !alone) e->Define(object, filer);
}

namespace {

void DefineStrings(rtl::TStrings* strings, TPropertyFiler& filer) {
  filer.DefineProperty(
      u"Strings",
      [strings](rtl::TReader& reader) {
        std::vector<String> lines;
        reader.ReadListBegin();
        while (!reader.EndOfList()) lines.push_back(reader.ReadString());
        reader.ReadListEnd();
        strings->BeginUpdate();
        try {
          strings->Clear();
          for (const String& line : lines) strings->Add(line);
        } catch (...) {
          strings->EndUpdate();
          throw;
        }
        strings->EndUpdate();
      },
      [strings](rtl::TWriter& writer) {
        writer.WriteListBegin();
        for (Integer i = 0; i < strings->Count(); ++i) writer.WriteString(strings->Strings(i));
        writer.WriteListEnd();
      },
      strings->Count() > 0);
}

bool IsValidName(StringView name) { return IsValidIdent(name); }

}  // namespace

void RegisterPropertyDefiner(const std::type_info& cls, bool (*isInstance)(const TObject*),
                             std::function<void(TObject*, TPropertyFiler&)> define, bool alone) {
  TDefinerRegistry& r = Definers();
  std::lock_guard lock(r.Lock);
  std::erase_if(r.Entries, [&](const auto& e) { return *e->Type == cls; });
  r.Entries.push_back(std::make_shared<TDefinerEntry>(TDefinerEntry{&cls, isInstance, std::move(define), alone}));
}

void UnregisterPropertyDefiner(const std::type_info& cls) {
  TDefinerRegistry& r = Definers();
  std::lock_guard lock(r.Lock);
  std::erase_if(r.Entries, [&](const auto& e) { return *e->Type == cls; });
}

namespace {

struct TIntegerConsts {
  rtl::PTypeInfo Type;
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

struct TIntegerConstsRegistry {
  std::mutex Lock;
  std::vector<TIntegerConsts> Entries;
};

TIntegerConstsRegistry& IntegerConstsRegistry() {
  static TIntegerConstsRegistry registry;
  return registry;
}

// The names of the type's values; none when it has none.
std::optional<TIntegerConsts> FindIntegerConsts(rtl::PTypeInfo type) {
  TIntegerConstsRegistry& r = IntegerConstsRegistry();
  std::lock_guard lock(r.Lock);
  for (const TIntegerConsts& e : r.Entries)
    if (e.Type == type) return e;
  return std::nullopt;
}

}  // namespace

void RegisterIntegerConsts(rtl::PTypeInfo type, TIdentToInt identToInt, TIntToIdent intToIdent) {
  TIntegerConstsRegistry& r = IntegerConstsRegistry();
  std::lock_guard lock(r.Lock);
  std::erase_if(r.Entries, [type](const TIntegerConsts& e) { return e.Type == type; });
  r.Entries.push_back({type, identToInt, intToIdent});
}

void UnregisterIntegerConsts(rtl::PTypeInfo type) {
  TIntegerConstsRegistry& r = IntegerConstsRegistry();
  std::lock_guard lock(r.Lock);
  std::erase_if(r.Entries, [type](const TIntegerConsts& e) { return e.Type == type; });
}

void InitializeClassesFiler() { RegisterPropertyDefiner<rtl::TStrings>(&DefineStrings); }

void FinalizeClassesFiler() { UnregisterPropertyDefiner(typeid(rtl::TStrings)); }

bool IsValidPropertyPath(StringView text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find(u'.', start);
    const StringView part = text.substr(start, dot == StringView::npos ? StringView::npos : dot - start);
    if (!IsValidName(part)) return false;
    if (dot == StringView::npos) return true;
    start = dot + 1;
  }
}

// ---------------------------------------------------------------------------
// [SECTION] Walking a stream by its structure

namespace {

// Walks values and objects; every fault becomes EComponentReadError with
// the path walked so far and the offset of the value.
class TStreamWalker {
 public:
  TStreamWalker(rtl::TReader& reader, TComponentStreamVisitor& visitor, Int64 origin)
      : fReader(reader), fVisitor(visitor), fOrigin(origin) {}

  void Object() {
    const Int64 at = fReader.Position();
    String className, name;
    bool placed = false;
    Guarded(at, [&] {
      Nest();
      if (fDepth > 1 && ++fComponents > MaxStreamComponents)
        throw rtl::EReadError(rtl::Format(kFilerTooMany, {MaxStreamComponents}));
      rtl::Byte marker = 0;
      fReader.Read(&marker, 1);
      if (marker != ComponentPlaced && marker != ComponentUnplaced) rtl::TReader::PropValueError();
      placed = marker == ComponentPlaced;
      className = fReader.ReadName();
      if (!IsValidName(className)) rtl::TReader::PropValueError();
      name = fReader.ReadName();
      if (!name.empty() && !IsValidName(name)) rtl::TReader::PropValueError();
    });
    fPath.push_back(name.empty() ? className : name);
    fVisitor.BeginObject(className, name, placed);
    Properties();
    while (true) {
      const Int64 childAt = fReader.Position();
      bool end = false;
      Guarded(childAt, [&] { end = fReader.NextValue() == 0; });
      if (end) break;
      Object();
    }
    Guarded(fReader.Position(), [&] { fReader.ReadValue(); });
    fVisitor.EndObject();
    fPath.pop_back();
    --fDepth;
  }

  void Value() {
    const Int64 at = fReader.Position();
    rtl::TValueType tag = rtl::vaNull;
    Guarded(at, [&] { tag = fReader.NextValue(); });
    switch (tag) {
      case rtl::vaList: {
        Guarded(at, [&] {
          Nest();
          fReader.ReadValue();
        });
        fVisitor.BeginList();
        while (!AtEnd()) Value();
        Guarded(fReader.Position(), [&] { fReader.ReadValue(); });
        --fDepth;
        fVisitor.EndList();
        return;
      }
      case rtl::vaCollection: {
        Guarded(at, [&] {
          Nest();
          fReader.ReadValue();
        });
        fVisitor.BeginCollection();
        Integer index = 0;
        while (!AtEnd()) {
          Guarded(fReader.Position(), [&] { fReader.CheckValue(rtl::vaList); });
          fPath.push_back(u"[" + rtl::IntToStr(index++) + u"]");
          fVisitor.BeginItem();
          Properties();
          fVisitor.EndItem();
          fPath.pop_back();
        }
        Guarded(fReader.Position(), [&] { fReader.ReadValue(); });
        --fDepth;
        fVisitor.EndCollection();
        return;
      }
      default:
        break;
    }
    CheckClaimedLength(tag, at);
    Guarded(at, [&] { Scalar(tag); });
  }

  Int64 Offset(Int64 at) const { return at - fOrigin; }
  String Where() const {
    String where;
    for (const String& part : fPath) {
      if (!where.empty() && !(part.size() > 0 && part[0] == u'[')) where += u'.';
      where += part;
    }
    return where.empty() ? String(u"stream") : where;
  }

 private:
  void Nest() {
    if (fDepth >= rtl::MaxFilerNesting) throw rtl::EReadError(kFilerTooDeep);
    ++fDepth;
  }

  bool AtEnd() {
    bool end = false;
    Guarded(fReader.Position(), [&] { end = fReader.NextValue() == 0; });
    return end;
  }

  // Name value pairs up to the empty name.
  void Properties() {
    while (true) {
      const Int64 at = fReader.Position();
      String name;
      Guarded(at, [&] {
        name = fReader.ReadName();
        if (!name.empty() && !IsValidPropertyPath(name)) rtl::TReader::PropValueError();
      });
      if (name.empty()) return;
      fPath.push_back(name);
      fVisitor.Property(name);
      Value();
      fPath.pop_back();
    }
  }

  // A string or block whose length claims more bytes than the stream has
  // left is refused naming both (the reader would say only that the stream
  // ended). The length is read ahead from the stream itself, which the
  // reader gets back as it was.
  void CheckClaimedLength(rtl::TValueType tag, Int64 at) {
    if (tag != rtl::vaLString && tag != rtl::vaUTF8String && tag != rtl::vaWString && tag != rtl::vaBinary) return;
    rtl::TStream* stream = fReader.Stream();
    const Int64 kept = stream->Position();
    rtl::Cardinal length = 0;
    stream->SetPosition(at + 1);
    const bool read = stream->Read(&length, 4) == 4;
    stream->SetPosition(kept);
    if (!read) return;
    const Int64 claimed = Int64(length) * (tag == rtl::vaWString ? 2 : 1);
    const Int64 left = fReader.BytesLeft() - 5;
    if (claimed > left) RaiseAt(Where(), Offset(at), rtl::Format(kFilerLengthBeyond, {ByteCount(claimed), ByteCount(left)}));
  }

  void Scalar(rtl::TValueType tag) {
    switch (tag) {
      case rtl::vaInt8:
      case rtl::vaInt16:
      case rtl::vaInt32:
      case rtl::vaInt64:
        fVisitor.IntegerValue(fReader.ReadInt64());
        return;
      case rtl::vaExtended:
      case rtl::vaDouble:
        fVisitor.FloatValue(fReader.ReadFloat());
        return;
      case rtl::vaString:
      case rtl::vaLString:
      case rtl::vaWString:
      case rtl::vaUTF8String:
        fVisitor.StringValue(fReader.ReadString());
        return;
      case rtl::vaFalse:
      case rtl::vaTrue:
        fVisitor.BooleanValue(fReader.ReadBoolean());
        return;
      case rtl::vaIdent: {
        const String ident = fReader.ReadIdent();
        if (!IsValidPropertyPath(ident)) rtl::TReader::PropValueError();
        fVisitor.IdentValue(ident);
        return;
      }
      case rtl::vaNil:
        fReader.ReadValue();
        fVisitor.NilValue();
        return;
      case rtl::vaSet: {
        const std::vector<String> elements = fReader.ReadSet();
        for (const String& e : elements)
          if (!IsValidName(e)) rtl::TReader::PropValueError();
        fVisitor.SetValue(elements);
        return;
      }
      case rtl::vaBinary:
        fVisitor.BinaryValue(fReader.ReadBinary());
        return;
      default:
        rtl::TReader::PropValueError();
    }
  }

  // Runs `step`, turning a fault of the stream into the filer's error.
  template <class F>
  void Guarded(Int64 at, F&& step) {
    try {
      step();
    } catch (const EComponentReadError&) {
      throw;
    } catch (const rtl::EReadError& e) {
      RaiseAt(Where(), Offset(at), e.Message());
    }
  }

  rtl::TReader& fReader;
  TComponentStreamVisitor& fVisitor;
  Int64 fOrigin;
  Integer fDepth = 0;
  Integer fComponents = 0;  // below the root
  std::vector<String> fPath;
};

void ReadSignature(rtl::TReader& reader, Int64 origin) {
  char signature[4] = {};
  try {
    reader.Read(signature, 4);
  } catch (const rtl::EReadError&) {
    RaiseAt(u"stream", reader.Position() - origin, kFilerBadFormat);
  }
  if (!std::equal(signature, signature + 4, ComponentStreamSignature))
    RaiseAt(u"stream", 0, kFilerBadFormat);
}

}  // namespace

void WalkComponentValue(rtl::TReader& reader, TComponentStreamVisitor& visitor, Int64 origin) {
  TStreamWalker(reader, visitor, origin).Value();
}

void WalkComponentStream(rtl::TReader& reader, TComponentStreamVisitor& visitor) {
  const Int64 origin = reader.Position();
  ReadSignature(reader, origin);
  TStreamWalker(reader, visitor, origin).Object();
  // The root's end is the stream's: bytes after it are no part of it.
  if (const Int64 left = reader.BytesLeft(); left > 0)
    RaiseAt(u"stream", reader.Position() - origin, rtl::Format(kFilerTrailing, {ByteCount(left) + (left == 1 ? u" follows" : u" follow")}));
}

// ---------------------------------------------------------------------------
// [SECTION] The copier

void TComponentStreamCopier::BeginObject(StringView className, StringView name, bool placed) {
  if (fObjects++ == 0 && fInChildren.empty()) fWriter.Write(ComponentStreamSignature, 4);
  if (!fInChildren.empty() && !fInChildren.back()) {
    fWriter.WriteValue(rtl::vaNull);
    fInChildren.back() = true;
  }
  const rtl::Byte marker = placed ? ComponentPlaced : ComponentUnplaced;
  fWriter.Write(&marker, 1);
  fWriter.WriteName(className);
  fWriter.WriteName(name);
  fInChildren.push_back(false);
}

void TComponentStreamCopier::EndObject() {
  if (!fInChildren.back()) fWriter.WriteValue(rtl::vaNull);
  fWriter.WriteValue(rtl::vaNull);
  fInChildren.pop_back();
}

void TComponentStreamCopier::Property(StringView name) { fWriter.WriteName(name); }
void TComponentStreamCopier::IntegerValue(Int64 value) { fWriter.WriteInteger(value); }
void TComponentStreamCopier::FloatValue(double value) { fWriter.WriteFloat(value); }
void TComponentStreamCopier::StringValue(StringView value) { fWriter.WriteString(value); }
void TComponentStreamCopier::BooleanValue(bool value) { fWriter.WriteBoolean(value); }
void TComponentStreamCopier::IdentValue(StringView value) { fWriter.WriteIdent(value); }
void TComponentStreamCopier::NilValue() { fWriter.WriteValue(rtl::vaNil); }
void TComponentStreamCopier::SetValue(const std::vector<String>& elements) { fWriter.WriteSet(elements); }
void TComponentStreamCopier::BinaryValue(const std::string& bytes) {
  fWriter.WriteBinary(bytes.data(), Integer(bytes.size()));
}
void TComponentStreamCopier::BeginList() { fWriter.WriteValue(rtl::vaList); }
void TComponentStreamCopier::EndList() { fWriter.WriteValue(rtl::vaNull); }
void TComponentStreamCopier::BeginCollection() { fWriter.WriteValue(rtl::vaCollection); }
void TComponentStreamCopier::BeginItem() { fWriter.WriteValue(rtl::vaList); }
void TComponentStreamCopier::EndItem() { fWriter.WriteValue(rtl::vaNull); }
void TComponentStreamCopier::EndCollection() { fWriter.WriteValue(rtl::vaNull); }

// ---------------------------------------------------------------------------
// [SECTION] Writing components

namespace {

bool IsBooleanType(rtl::PTypeInfo type) {
  return type && type->Kind == rtl::tkEnumeration && type->Name == u"Boolean";
}

class TComponentWriter : public rtl::TWriter, public TPropertyFiler {
 public:
  TComponentWriter(rtl::TStream* stream, TComponent* root) : rtl::TWriter(stream, 4096), fRoot(root) {}

  TComponent* Root() const override { return fRoot; }

  void DefineProperty(StringView name, const TFilerReadProc&, const TFilerWriteProc& writeData,
                      bool hasData) override {
    if (!hasData || !writeData) return;
    WriteName(fPrefix + String(name));
    writeData(*this);
  }

  void DefineBinaryProperty(StringView name, const TFilerStreamProc&, const TFilerStreamProc& writeData,
                            bool hasData) override {
    if (!hasData || !writeData) return;
    rtl::TMemoryStream bytes;
    writeData(bytes);
    if (bytes.Size() > rtl::MaxInt) throw rtl::EWriteError(rtl::SWriteError);
    WriteName(fPrefix + String(name));
    WriteBinary(bytes.Memory(), Integer(bytes.Size()));
  }

  void WriteRoot() {
    Write(ComponentStreamSignature, 4);
    WriteComponent(fRoot, true, true);
    FlushBuffer();
  }

  // The collection's items as the value of a property (references by name
  // of the root's components).
  void WriteCollectionValue(TCollection* collection) {
    WriteCollection(collection);
    FlushBuffer();
  }

 private:
  void WriteComponent(TComponent* component, bool isRoot, bool placed) {
    if (++fDepth > rtl::MaxFilerNesting) throw rtl::EWriteError(kFilerTooDeep);
    component->BeginWriting();
    try {
      const rtl::Byte marker = placed ? ComponentPlaced : ComponentUnplaced;
      Write(&marker, 1);
      WriteName(ExactClassType(component)->ClassName());
      WriteName(component->Name());
      WriteProperties(component, String());
      WriteValue(rtl::vaNull);
      std::vector<TComponent*> unplaced;
      if (isRoot) {
        // The owned components no streamed component holds as a child
        // (the root's controls, a menu's items, a list's actions).
        std::unordered_set<const TComponent*> held;
        CollectHeld(component, held);
        for (Integer i = 0; i < component->ComponentCount(); ++i) CollectHeld(component->Components(i), held);
        for (Integer i = 0; i < component->ComponentCount(); ++i) {
          TComponent* c = component->Components(i);
          if (!held.count(c)) unplaced.push_back(c);
        }
      }
      std::vector<TComponent*> children;
      component->GetChildren([&](TComponent* c) { children.push_back(c); }, fRoot);
      for (TComponent* c : unplaced) WriteComponent(c, false, false);
      for (TComponent* c : children) WriteComponent(c, false, true);
      WriteValue(rtl::vaNull);
    } catch (...) {
      component->EndWriting();
      throw;
    }
    component->EndWriting();
    --fDepth;
  }

  void CollectHeld(TComponent* parent, std::unordered_set<const TComponent*>& held) {
    if (held.size() > 1000000) return;
    parent->GetChildren(
        [&](TComponent* c) {
          if (!held.insert(c).second) return;
          CollectHeld(c, held);
        },
        fRoot);
  }

  void WriteProperties(TObject* object, const String& prefix) {
    if (++fObjectDepth > rtl::MaxFilerNesting) throw rtl::EWriteError(kFilerTooDeep);
    for (rtl::PPropInfo prop : rtl::GetPropList(object)) WriteProperty(object, prop, prefix);
    const String saved = fPrefix;
    fPrefix = prefix;
    try {
      CallDefineProperties(object, *this);
    } catch (...) {
      fPrefix = saved;
      throw;
    }
    fPrefix = saved;
    --fObjectDepth;
  }

  void WriteProperty(TObject* object, rtl::PPropInfo prop, const String& prefix) {
    if (!prop->PropType || !rtl::IsStoredProp(object, prop)) return;
    const rtl::TTypeKind kind = prop->PropType->Kind;
    const String name = prefix + prop->Name;
    if (kind == rtl::tkClass) {
      TObject* value = rtl::GetObjectProp(object, prop);
      if (!value) return;
      if (auto* component = dynamic_cast<TComponent*>(value)) {
        if (!prop->Set) return;
        const String ref = ReferenceName(component);
        if (ref.empty()) return;
        WriteName(name);
        WriteIdent(ref);
      } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
        WriteName(name);
        WriteCollection(collection);
      } else if (dynamic_cast<TPersistent*>(value) || dynamic_cast<rtl::TStrings*>(value)) {
        WriteProperties(value, name + u".");
      }
      return;
    }
    if (!prop->Set || rtl::IsDefaultPropValue(object, prop)) return;
    switch (kind) {
      case rtl::tkInteger:
      case rtl::tkChar:
      case rtl::tkWChar:
      case rtl::tkInt64: {
        const Int64 v = rtl::GetOrdProp(object, prop);
        WriteName(name);
        String ident;
        if (const auto consts = FindIntegerConsts(prop->PropType); consts && consts->IntToIdent(v, ident))
          WriteIdent(ident);
        else
          WriteInteger(v);
        return;
      }
      case rtl::tkEnumeration: {
        const Int64 v = rtl::GetOrdProp(object, prop);
        if (IsBooleanType(prop->PropType)) {
          WriteName(name);
          WriteBoolean(v != 0);
          return;
        }
        const String ident = rtl::GetEnumName(prop->PropType, Integer(v));
        if (ident.empty()) throw rtl::EWriteError(rtl::SInvalidPropertyValue);
        WriteName(name);
        WriteIdent(ident);
        return;
      }
      case rtl::tkSet: {
        const rtl::UInt64 bits = rtl::UInt64(rtl::GetOrdProp(object, prop));
        std::vector<String> elements;
        for (int bit = 0; bit < 64; ++bit) {
          if ((bits & (rtl::UInt64(1) << bit)) == 0) continue;
          String e = rtl::GetEnumName(prop->PropType->CompType, bit);
          if (e.empty()) throw rtl::EWriteError(rtl::SInvalidPropertyValue);
          elements.push_back(std::move(e));
        }
        WriteName(name);
        WriteSet(elements);
        return;
      }
      case rtl::tkFloat:
        WriteName(name);
        WriteFloat(rtl::GetFloatProp(object, prop));
        return;
      case rtl::tkString:
      case rtl::tkLString:
      case rtl::tkWString:
      case rtl::tkUString:
        WriteName(name);
        WriteString(rtl::GetStrProp(object, prop));
        return;
      case rtl::tkMethod: {
        const rtl::TMethodValue value = rtl::GetMethodProp(object, prop);
        rtl::PMethodInfo method = rtl::FindPublishedMethodOf(fRoot, value);
        if (!method) return;
        WriteName(name);
        WriteIdent(method->Name);
        return;
      }
      case rtl::tkVariant:
        WriteVariant(name, rtl::GetVariantProp(object, prop));
        return;
      default:
        return;  // interfaces, pointers: nothing a stream can hold
    }
  }

  void WriteVariant(const String& name, const rtl::Variant& v) {
    if (v.IsEmpty()) return;
    if (v.IsNull()) {
      WriteName(name);
      WriteValue(rtl::vaNil);
      return;
    }
    switch (v.VarType()) {
      case rtl::varBoolean:
        WriteName(name);
        WriteBoolean(v.AsBoolean());
        return;
      case rtl::varSmallint:
      case rtl::varInteger:
      case rtl::varShortInt:
      case rtl::varByte:
      case rtl::varWord:
      case rtl::varLongWord:
      case rtl::varInt64:
        WriteName(name);
        WriteInteger(v.AsInt64());
        return;
      case rtl::varSingle:
      case rtl::varDouble:
      case rtl::varCurrency:
      case rtl::varDate:
        WriteName(name);
        WriteFloat(v.AsDouble());
        return;
      default:
        WriteName(name);
        WriteString(v.AsString());
        return;
    }
  }

  void WriteCollection(TCollection* collection) {
    if (++fObjectDepth > rtl::MaxFilerNesting) throw rtl::EWriteError(kFilerTooDeep);
    WriteValue(rtl::vaCollection);
    for (Integer i = 0; i < collection->Count(); ++i) {
      WriteValue(rtl::vaList);
      WriteProperties(collection->Items(i), String());
      WriteValue(rtl::vaNull);
    }
    WriteValue(rtl::vaNull);
    --fObjectDepth;
  }

  // The name a reference to `component` is written with; "" when it
  // cannot be found again by name.
  String ReferenceName(TComponent* component) const {
    if (component == fRoot) return fRoot->Name();
    if (component->Owner() == fRoot) return component->Name();
    return String();
  }

  TComponent* fRoot;
  String fPrefix;
  Integer fDepth = 0;
  Integer fObjectDepth = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Reading components

namespace {

// A reference waiting for its component.
struct TFixup {
  TComponent* Component;               // the component whose property it is
  std::vector<TCollectionItem*> Items;  // the items it lies in, outermost first
  TObject* Instance;
  rtl::PPropInfo Prop;
  String Name;
  String Where;
  Int64 Offset;
};

class TComponentReader : public rtl::TReader, public TPropertyFiler {
 public:
  TComponentReader(rtl::TStream* stream) : rtl::TReader(stream, 4096), fOrigin(Position()) {}

  TComponent* Root() const override { return fRoot; }

  void DefineProperty(StringView name, const TFilerReadProc& readData, const TFilerWriteProc& writeData,
                      bool hasData) override {
    if (fDefinedDone || !readData || !rtl::SameText(name, fDefinedName)) return;
    fDefinedDone = true;
    SaveDefined(name, readData, writeData, hasData);
    // The value is copied out first, so the procedure reads that value
    // and nothing beyond it.
    rtl::TMemoryStream copy;
    {
      rtl::TWriter writer(&copy, 4096);
      TComponentStreamCopier copier(writer);
      WalkComponentValue(*this, copier, fOrigin);
      writer.FlushBuffer();
    }
    copy.SetPosition(0);
    rtl::TReader sub(&copy, 4096);
    readData(sub);
    if (sub.BytesLeft() != 0) throw rtl::EReadError(rtl::Format(kFilerIncomplete, {String(name)}));
  }

  void DefineBinaryProperty(StringView name, const TFilerStreamProc& readData, const TFilerStreamProc& writeData,
                            bool hasData) override {
    if (fDefinedDone || !readData || !rtl::SameText(name, fDefinedName)) return;
    fDefinedDone = true;
    SaveDefinedBlock(name, readData, writeData, hasData);
    const std::string bytes = ReadBinary();
    rtl::TMemoryStream block;
    block.WriteBytes(bytes.data(), bytes.size());
    block.SetPosition(0);
    readData(block);
  }

  // Reads the object into `root` (nil: a new component of the stream's
  // class owned by `owner`). The stream has been checked.
  TComponent* ReadRoot(TComponent* root, TComponent* owner) {
    Read(fSignature, 4);
    const Int64 at = Position();
    ReadValue();  // the marker: the root is placed nowhere
    const String className = ReadName();
    const String name = ReadName();
    if (root) {
      if (!rtl::SameText(ExactClassType(root)->ClassName(), className))
        RaiseAt(name.empty() ? className : name, at - fOrigin,
                rtl::Format(kFilerWrongRoot, {className, ExactClassType(root)->ClassName()}));
      fRoot = root;
    } else {
      TComponentClass cls = ComponentClass(className, name, at);
      fRoot = cls.Create(owner);
      fMade = fRoot;
    }
    try {
      if (!name.empty() && fRoot->Name() != name) {
        SaveName(fRoot);
        Step(name, at, [&] { fRoot->SetName(name); });
      }
      ReadBody(fRoot, name.empty() ? className : name);
      ApplyFixups();
    } catch (...) {
      RollBack();
      FinishLoading(false);
      RestoreKeptStates();
      throw;
    }
    if (!fUndoable) {
      FinishLoading(true);
      return fRoot;
    }
    const std::vector<TComponent*> loaded = fLoaded;
    try {
      FinishLoading(true);
    } catch (...) {
      // `Loaded` refused what the stream left: everything goes back as it
      // was and hears `Loaded` once more.
      for (TComponent* c : loaded) {
        if (fCreatedSet.count(c)) continue;
        c->BeginLoading();
        fLoaded.push_back(c);
      }
      RollBack();
      FinishLoading(false);
      RestoreKeptStates();
      throw;
    }
    return fRoot;
  }

  // Makes this read of an existing root undo what it changed when it
  // fails: the components it made are freed, and the names, parents,
  // properties, collections and defined properties it changed on the
  // root's own components (the first value each had) are put back, last
  // change first.
  void SetUndoable() { fUndoable = true; }

  // Keeps the plain values of every component `root` owns (itself
  // included, and the objects they hold) before an undoable read: a setter
  // may change another component than the one read into (making a column
  // elastic takes the flag off another on its line), before the read
  // itself changes that one, and a refused read puts those back too.
  void KeepEveryComponent(TComponent* root) {
    std::vector<TComponent*> pending{root};
    while (!pending.empty()) {
      TComponent* c = pending.back();
      pending.pop_back();
      KeepHeld(c, 0);
      for (Integer i = 0; i < c->ComponentCount(); ++i) pending.push_back(c->Components(i));
    }
  }

  // Reads a collection value written by `WriteCollectionValue` into
  // `collection`, references among `root`'s components.
  void ReadCollectionValue(TComponent* root, TCollection* collection) {
    fRoot = root;
    ReadCollection(collection, String());
    ApplyFixups();
  }

  // Forgets the component it made (the caller keeps it).
  void Release() { fMade = nullptr; }
  TComponent* Made() const { return fMade; }

  // Makes this read a trial for `model`, a root of the class read into:
  // components are found by name as the model finds them (the scratch's
  // own stand in only where the model owns one of the same class), so a
  // clash with what the model owns is refused here, before the model
  // changes.
  void SetModel(TComponent* model) { fModel = model; }

 private:
  TComponentClass ComponentClass(const String& className, const String& name, Int64 at) {
    TPersistentClass cls = GetClass(className);
    const String where = name.empty() ? className : name;
    if (!cls) RaiseAt(where, at - fOrigin, rtl::Format(kFilerClassNotFound, {className}));
    if (!cls->InheritsFrom(TComponent::StaticClass()))
      RaiseAt(where, at - fOrigin, rtl::Format(kFilerNotComponent, {className}));
    return TComponentClass(cls);
  }

  // Properties and children of a component already made or found.
  void ReadBody(TComponent* component, const String& where) {
    if (!fLoadedSet.insert(component).second)
      RaiseAt(where, Position() - fOrigin, rtl::Format(kFilerRepeated, {where}));
    component->BeginLoading();
    fLoaded.push_back(component);
    fComponent = component;
    ReadProperties(component, where);
    component->EndReading();
    while (NextValue() != 0) ReadChild(component);
    ReadValue();
  }

  void ReadChild(TComponent* parent) {
    const Int64 at = Position();
    const bool placed = rtl::Byte(ReadValue()) == ComponentPlaced;
    const String className = ReadName();
    const String name = ReadName();
    const String where = name.empty() ? className : name;
    TComponent* child = name.empty() ? nullptr : fRoot->FindComponent(name);
    if (fModel && !name.empty()) {
      TComponent* modelled = fModel->FindComponent(name);
      if (modelled && !rtl::SameText(ExactClassType(modelled)->ClassName(), className))
        RaiseAt(where, at - fOrigin,
                rtl::Format(kFilerWrongRoot, {className, ExactClassType(modelled)->ClassName()}));
      // The scratch's component of that name stands in only for one of
      // its class that the model owns; otherwise the model's read makes a
      // new one, and so does the trial.
      if (child && (!modelled || ExactClassType(child) != ExactClassType(modelled))) {
        Step(where, at, [&] { child->SetName(String()); });
        child = nullptr;
      }
    }
    if (child && !rtl::SameText(ExactClassType(child)->ClassName(), className))
      RaiseAt(where, at - fOrigin, rtl::Format(kFilerWrongRoot, {className, ExactClassType(child)->ClassName()}));
    if (!child) {
      TComponentClass cls = ComponentClass(className, name, at);
      child = cls.Create(fRoot);
      Step(where, at, [&] {
        try {
          child->SetName(name);
        } catch (...) {
          rtl::FreeObject(child);
          throw;
        }
      });
      // Only an undoable read and a trial ask what it made.
      if (fUndoable || fModel) fCreatedSet.insert(child);
      if (fUndoable) fUndo.push_back([this, child] { Unmake(child); });
    }
    if (placed)
      Step(where, at, [&] {
        if (child->GetParentComponent() == parent) return;
        if (fUndoable && !fCreatedSet.count(child) && FirstChange(child, &kSavedParent)) {
          TComponent* was = child->GetParentComponent();
          fUndo.push_back([child, was] { child->SetParentComponent(was); });
        }
        child->SetParentComponent(parent);
      });
    ReadBody(child, where);
  }

  // Name value pairs up to the empty name, into `object`.
  void ReadProperties(TObject* object, const String& where) {
    while (true) {
      const Int64 at = Position();
      const String path = ReadName();
      if (path.empty()) return;
      const String propWhere = where + u"." + path;
      Step(propWhere, at, [&] { ReadProperty(object, path, propWhere, at); });
    }
  }

  void ReadProperty(TObject* object, const String& path, const String& where, Int64 at) {
    // The objects along a dotted path are read in place.
    size_t start = 0;
    for (size_t dot = path.find(u'.'); dot != String::npos; dot = path.find(u'.', start)) {
      const String part = path.substr(start, dot - start);
      rtl::PPropInfo prop = rtl::GetPropInfo(object, part);
      if (!prop) throw rtl::EReadError(rtl::Format(rtl::SUnknownProperty, {part}));
      TObject* inner = prop->PropType && prop->PropType->Kind == rtl::tkClass
                           ? rtl::GetObjectProp(object, prop)
                           : nullptr;
      if (!inner || dynamic_cast<TComponent*>(inner) || dynamic_cast<TCollection*>(inner))
        throw rtl::EReadError(rtl::Format(kFilerBadPath, {part}));
      object = inner;
      start = dot + 1;
    }
    const String name = path.substr(start);
    if (rtl::PPropInfo prop = rtl::GetPropInfo(object, name)) {
      ReadValueInto(object, prop, where, at);
      return;
    }
    fDefinedName = name;
    fDefinedDone = false;
    fDefinedObject = object;
    CallDefineProperties(object, *this);
    const bool done = fDefinedDone;
    fDefinedDone = true;  // a nested DefineProperties call matches nothing
    if (!done) throw rtl::EReadError(rtl::Format(rtl::SUnknownProperty, {name}));
  }

  void ReadValueInto(TObject* object, rtl::PPropInfo prop, const String& where, Int64 at) {
    const rtl::PTypeInfo type = prop->PropType;
    if (!type) PropValueError();
    const rtl::TTypeKind kind = type->Kind;
    if (kind == rtl::tkClass) {
      ReadObjectValue(object, prop, where, at);
      return;
    }
    if (!prop->Set) throw rtl::EReadError(rtl::Format(kFilerReadOnly, {prop->Name}));
    SaveProperty(object, prop, fComponent, !fItems.empty());
    switch (kind) {
      case rtl::tkInteger:
      case rtl::tkChar:
      case rtl::tkWChar:
      case rtl::tkInt64: {
        Int64 v = 0;
        if (NextValue() == rtl::vaIdent) {
          const auto consts = FindIntegerConsts(type);
          if (!consts || !consts->IdentToInt(ReadIdent(), v)) PropValueError();
        } else {
          v = ReadInt64();
        }
        if (v < type->MinValue || v > type->MaxValue) PropValueError();
        rtl::SetOrdProp(object, prop, v);
        return;
      }
      case rtl::tkEnumeration: {
        Int64 v;
        if (NextValue() == rtl::vaFalse || NextValue() == rtl::vaTrue) {
          if (!IsBooleanType(type)) PropValueError();
          v = ReadBoolean() ? 1 : 0;
        } else {
          v = rtl::GetEnumValue(type, ReadIdent());
          if (v < 0) PropValueError();
        }
        rtl::SetOrdProp(object, prop, v);
        return;
      }
      case rtl::tkSet: {
        rtl::UInt64 bits = 0;
        for (const String& e : ReadSet()) {
          const Integer v = rtl::GetEnumValue(type->CompType, e);
          if (v < 0 || v > 63) PropValueError();
          bits |= rtl::UInt64(1) << v;
        }
        rtl::SetOrdProp(object, prop, Int64(bits));
        return;
      }
      case rtl::tkFloat: {
        const rtl::TValueType tag = NextValue();
        if (tag != rtl::vaExtended && tag != rtl::vaDouble && (tag < rtl::vaInt8 || tag > rtl::vaInt32) &&
            tag != rtl::vaInt64)
          PropValueError();
        rtl::SetFloatProp(object, prop, ReadFloat());
        return;
      }
      case rtl::tkString:
      case rtl::tkLString:
      case rtl::tkWString:
      case rtl::tkUString:
        rtl::SetStrProp(object, prop, ReadString());
        return;
      case rtl::tkMethod: {
        if (NextValue() == rtl::vaNil) {
          ReadValue();
          rtl::SetMethodProp(object, prop, rtl::TMethodValue{});
          return;
        }
        const String methodName = ReadIdent();
        rtl::PMethodInfo method = rtl::FindPublishedMethod(fRoot, methodName);
        if (!method) throw rtl::EReadError(rtl::Format(kFilerMethodNotFound, {methodName}));
        rtl::SetMethodProp(object, prop, method->Bind(fRoot));
        return;
      }
      case rtl::tkVariant:
        rtl::SetVariantProp(object, prop, ReadVariantValue());
        return;
      default:
        PropValueError();
    }
    (void)where;
    (void)at;
  }

  rtl::Variant ReadVariantValue() {
    switch (NextValue()) {
      case rtl::vaNil:
        ReadValue();
        return rtl::Variant::Null();
      case rtl::vaFalse:
      case rtl::vaTrue:
        return rtl::Variant(ReadBoolean());
      case rtl::vaInt8:
      case rtl::vaInt16:
      case rtl::vaInt32:
        return rtl::Variant(int(ReadInteger()));
      case rtl::vaInt64:
        return rtl::Variant(static_cast<long long>(ReadInt64()));
      case rtl::vaExtended:
      case rtl::vaDouble:
        return rtl::Variant(ReadFloat());
      case rtl::vaString:
      case rtl::vaLString:
      case rtl::vaWString:
      case rtl::vaUTF8String:
        return rtl::Variant(ReadString());
      default:
        PropValueError();
    }
  }

  void ReadObjectValue(TObject* object, rtl::PPropInfo prop, const String& where, Int64 at) {
    switch (NextValue()) {
      case rtl::vaNil: {
        ReadValue();
        if (!prop->Set) throw rtl::EReadError(rtl::Format(kFilerReadOnly, {prop->Name}));
        SaveProperty(object, prop, fComponent, !fItems.empty());
        rtl::SetObjectProp(object, prop, nullptr);
        return;
      }
      case rtl::vaIdent: {
        String name = ReadIdent();
        if (!prop->Set) throw rtl::EReadError(rtl::Format(kFilerReadOnly, {prop->Name}));
        fFixups.push_back(TFixup{fComponent, fItems, object, prop, std::move(name), where, at - fOrigin});
        return;
      }
      case rtl::vaCollection: {
        auto* collection = dynamic_cast<TCollection*>(rtl::GetObjectProp(object, prop));
        if (!collection) PropValueError();
        SaveCollection(collection);
        ReadCollection(collection, where);
        return;
      }
      default:
        PropValueError();
    }
  }

  void ReadCollection(TCollection* collection, const String& where) {
    ReadValue();
    rtl::TFilerNestingGuard nest(*this);
    // Items read before into this collection go now: their waiting
    // references go with them.
    std::erase_if(fFixups, [&](const TFixup& f) {
      return std::any_of(f.Items.begin(), f.Items.end(),
                         [&](TCollectionItem* item) { return item->Collection() == collection; });
    });
    collection->BeginUpdate();
    try {
      collection->Clear();
      Integer index = 0;
      while (NextValue() != 0) {
        CheckValue(rtl::vaList);
        TCollectionItem* item = collection->Add();
        fItems.push_back(item);
        const String itemWhere = where + u"[" + rtl::IntToStr(index++) + u"]";
        try {
          ReadProperties(item, itemWhere);
        } catch (...) {
          fItems.pop_back();
          throw;
        }
        fItems.pop_back();
      }
      ReadValue();
    } catch (...) {
      collection->EndUpdate();
      throw;
    }
    collection->EndUpdate();
  }

  void ApplyFixups() {
    std::vector<TFixup> fixups = std::move(fFixups);
    fFixups.clear();
    for (const TFixup& f : fixups) {
      bool found = false;
      TComponent* named = nullptr;
      TComponent* target = Resolve(f.Name, found, named);
      if (!found) RaiseAt(f.Where, f.Offset, rtl::Format(kFilerUnresolved, {f.Name}));
      // A component the property cannot hold is refused like any other
      // value of the wrong kind.
      if (named && f.Prop->PropType && f.Prop->PropType->IsInstance && !f.Prop->PropType->IsInstance(named))
        RaiseAt(f.Where, f.Offset, rtl::SInvalidPropertyValue);
      if (!target) continue;
      SaveProperty(f.Instance, f.Prop, f.Component, !f.Items.empty());
      try {
        rtl::SetObjectProp(f.Instance, f.Prop, target);
      } catch (const rtl::Exception& e) {
        RaiseAt(f.Where, f.Offset, e.Message());
      }
    }
  }

  // The component a reference names: the root, or one the root owns.
  // In a trial, one the model finds: the scratch's stand-in when it has
  // one (else nil with `found`, the reference is not set in the scratch).
  // `named` is the component the reference stands for (the model's in a
  // trial), whose class the property must take.
  TComponent* Resolve(const String& name, bool& found, TComponent*& named) {
    found = true;
    named = nullptr;
    if (!fRoot->Name().empty() && rtl::SameText(name, fRoot->Name())) {
      named = fModel ? fModel : fRoot;
      return fRoot;
    }
    TComponent* here = fRoot->FindComponent(name);
    if (!fModel || (here && fCreatedSet.count(here) != 0)) {
      found = here != nullptr;
      named = here;
      return here;
    }
    TComponent* modelled = fModel->FindComponent(name);
    found = modelled != nullptr;
    named = modelled;
    return modelled && here && ExactClassType(here) == ExactClassType(modelled) ? here : nullptr;
  }

  // Ends the reading state of every component read and tells them
  // `Loaded`; the first failure there is raised when `raise`, as the
  // filer's error naming the component (at the end of the stream read).
  void FinishLoading(bool raise) {
    std::vector<TComponent*> loaded = std::move(fLoaded);
    fLoaded.clear();
    fLoadedSet.clear();
    for (TComponent* c : loaded) c->EndReading();
    std::exception_ptr first;
    for (TComponent* c : loaded) {
      try {
        c->Loaded();
      } catch (const EComponentReadError&) {
        if (!first) first = std::current_exception();
      } catch (const rtl::Exception& e) {
        if (!first) {
          const String where = c->Name().empty() ? ExactClassType(c)->ClassName() : c->Name();
          first = std::make_exception_ptr(EComponentReadError(
              rtl::Format(kFilerErrorAt, {where, Position() - fOrigin, e.Message()})));
        }
      } catch (...) {
        if (!first) first = std::current_exception();
      }
    }
    if (first && raise) std::rethrow_exception(first);
  }

  // --- the journal of an undoable read ---

  // Whether a change of what `component` holds (within a collection's
  // items when `inItem`) goes into the journal: the read is undoable and
  // the component was there before it. Items are put back with their
  // collection.
  bool Journaled(const TComponent* component, bool inItem) const {
    return fUndoable && !inItem && component && !fCreatedSet.count(component);
  }

  // True the first time `what` of `object` changes: only the value it had
  // before the read is kept.
  bool FirstChange(const TObject* object, const void* what) { return fSaved.emplace(object, what).second; }
  bool FirstDefinedChange(const TObject* object, StringView name) {
    return fSavedDefined.emplace(object, String(name)).second;
  }

  void SaveName(TComponent* component) {
    if (!Journaled(component, false) || !FirstChange(component, &kSavedName)) return;
    fUndo.push_back([component, was = component->Name()] { component->SetName(was); });
  }

  // A value that cannot be taken (its getter fails, the writer refuses
  // it) cannot be put back either: the read goes on without it.
  void SaveProperty(TObject* object, rtl::PPropInfo prop, const TComponent* component, bool inItem) {
    if (!Journaled(component, inItem)) return;
    // The component's own values too: a value read into an object it holds
    // (its font) may change the component (no longer the parent's font).
    SaveSimpleProperties(const_cast<TComponent*>(component));
    SaveSimpleProperties(object);
    if (!prop->Get || !prop->Set || !FirstChange(object, prop)) return;
    rtl::TPropValue was;
    try {
      was = prop->Get(object);
    } catch (...) {
      return;
    }
    fUndo.push_back([object, prop, was = std::move(was)] { prop->Set(object, was); });
  }

  // A setter may change other properties of its object too (a flag that
  // excludes another, a size that follows a kind): the first time the read
  // changes a property of `object`, every plain value it publishes (numbers,
  // enumerations, sets, texts) is kept, and put back after the changes read
  // (in the order published, only those that differ), so a refused read
  // also undoes what the setters changed on their own.
  void SaveSimpleProperties(TObject* object) {
    if (!FirstChange(object, &kSavedSimple)) return;
    // What the object keeps of its own (see ClassesReadState.h).
    if (auto* keeper = dynamic_cast<IReadStateKeeper*>(object))
      if (std::function<void()> step = keeper->KeepReadState()) fKeptStates.push_back(std::move(step));
    // Kept compactly (a form of many components keeps all of them): per
    // property a kind byte and the value, numbers in their 8 bytes, texts
    // by their length and characters.
    const std::vector<rtl::PPropInfo>& props = SimplePropsOf(object);
    std::string kept;
    for (rtl::PPropInfo p : props) {
      rtl::TPropValue v;
      try {
        v = p->Get(object);
      } catch (...) {
        kept += char(kKeptNone);
        continue;
      }
      if (const auto* i = std::get_if<Int64>(&v)) {
        kept += char(kKeptInt);
        kept.append(reinterpret_cast<const char*>(i), sizeof(Int64));
      } else if (const auto* d = std::get_if<double>(&v)) {
        kept += char(kKeptFloat);
        kept.append(reinterpret_cast<const char*>(d), sizeof(double));
      } else if (const auto* t = std::get_if<String>(&v)) {
        kept += char(kKeptText);
        const UInt64 n = t->size();
        kept.append(reinterpret_cast<const char*>(&n), sizeof(n));
        kept.append(reinterpret_cast<const char*>(t->data()), t->size() * sizeof(Char));
      } else {
        kept += char(kKeptNone);
      }
    }
    if (props.empty()) return;
    kept.shrink_to_fit();
    fUndo.push_back([object, &props, kept = std::move(kept)] {
      size_t at = 0;
      for (rtl::PPropInfo p : props) {
        const char kind = kept[at++];
        rtl::TPropValue was;
        if (kind == kKeptInt || kind == kKeptFloat) {
          if (kind == kKeptInt) {
            Int64 i = 0;
            std::memcpy(&i, kept.data() + at, sizeof(i));
            was = i;
          } else {
            double d = 0;
            std::memcpy(&d, kept.data() + at, sizeof(d));
            was = d;
          }
          at += 8;
        } else if (kind == kKeptText) {
          UInt64 n = 0;
          std::memcpy(&n, kept.data() + at, sizeof(n));
          at += sizeof(n);
          String t(size_t(n), Char(0));
          std::memcpy(t.data(), kept.data() + at, size_t(n) * sizeof(Char));
          at += size_t(n) * sizeof(Char);
          was = std::move(t);
        } else {
          continue;
        }
        try {
          if (!SamePlainValue(p->Get(object), was)) p->Set(object, was);
        } catch (...) {
        }
      }
    });
  }
  // The plain published properties of the object's class (getter and
  // setter both), found once a class for the read.
  const std::vector<rtl::PPropInfo>& SimplePropsOf(TObject* object) {
    auto [it, made] = fSimpleProps.try_emplace(std::type_index(typeid(*object)));
    if (made)
      for (rtl::PPropInfo p : rtl::GetPropList(object))
        if (p->Get && p->Set && p->PropType && IsSimpleKind(p->PropType->Kind)) it->second.push_back(p);
    return it->second;
  }
  static constexpr char kKeptNone = 0, kKeptInt = 1, kKeptFloat = 2, kKeptText = 3;
  // The plain values of `object` and of the objects its published
  // properties hold (a font, a title), a few levels down; components are
  // kept as the root's own.
  void KeepHeld(TObject* object, int depth) {
    SaveSimpleProperties(object);
    if (depth >= 3) return;
    for (rtl::PPropInfo p : rtl::GetPropList(object)) {
      if (!p->Get || !p->PropType || p->PropType->Kind != rtl::tkClass) continue;
      TObject* held = nullptr;
      try {
        const rtl::TPropValue v = p->Get(object);
        if (const auto* o = std::get_if<TObject*>(&v)) held = *o;
      } catch (...) {
      }
      if (held && !dynamic_cast<TComponent*>(held) && !fSaved.count({held, &kSavedSimple})) KeepHeld(held, depth + 1);
    }
  }
  static bool IsSimpleKind(rtl::TTypeKind kind) {
    switch (kind) {
      case rtl::tkInteger:
      case rtl::tkChar:
      case rtl::tkWChar:
      case rtl::tkInt64:
      case rtl::tkEnumeration:
      case rtl::tkSet:
      case rtl::tkFloat:
      case rtl::tkString:
      case rtl::tkLString:
      case rtl::tkWString:
      case rtl::tkUString:
        return true;
      default:
        return false;
    }
  }
  static bool SamePlainValue(const rtl::TPropValue& a, const rtl::TPropValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* i = std::get_if<Int64>(&a)) return *i == std::get<Int64>(b);
    if (const auto* d = std::get_if<double>(&a)) return *d == std::get<double>(b);
    if (const auto* t = std::get_if<String>(&a)) return *t == std::get<String>(b);
    return true;
  }

  void SaveCollection(TCollection* collection) {
    if (!Journaled(fComponent, !fItems.empty()) || !FirstChange(collection, &kSavedItems)) return;
    auto bytes = std::make_shared<rtl::TMemoryStream>();
    try {
      TComponentWriter writer(bytes.get(), fRoot);
      writer.WriteCollectionValue(collection);
    } catch (...) {
      return;
    }
    TComponent* root = fRoot;
    fUndo.push_back([root, collection, bytes] {
      bytes->SetPosition(0);
      TComponentReader reader(bytes.get());
      reader.ReadCollectionValue(root, collection);
    });
  }

  // A defined property's value before the read, read back through its own
  // reader; one that held nothing gets an empty list (what a list of
  // values, the common kind, holds when empty).
  void SaveDefined(StringView name, const TFilerReadProc& readData, const TFilerWriteProc& writeData,
                   bool hasData) {
    TObject* object = fDefinedObject;
    if (!Journaled(fComponent, !fItems.empty()) || !FirstDefinedChange(object, name)) return;
    auto bytes = std::make_shared<rtl::TMemoryStream>();
    try {
      rtl::TWriter writer(bytes.get(), 4096);
      if (hasData && writeData) {
        writeData(writer);
      } else {
        writer.WriteListBegin();
        writer.WriteListEnd();
      }
      writer.FlushBuffer();
    } catch (...) {
      return;
    }
    fUndo.push_back([readData, bytes] {
      bytes->SetPosition(0);
      rtl::TReader reader(bytes.get(), 4096);
      readData(reader);
    });
  }

  void SaveDefinedBlock(StringView name, const TFilerStreamProc& readData, const TFilerStreamProc& writeData,
                        bool hasData) {
    TObject* object = fDefinedObject;
    if (!Journaled(fComponent, !fItems.empty()) || !FirstDefinedChange(object, name)) return;
    auto bytes = std::make_shared<rtl::TMemoryStream>();
    try {
      if (hasData && writeData) writeData(*bytes);
    } catch (...) {
      return;
    }
    fUndo.push_back([readData, bytes] {
      bytes->SetPosition(0);
      readData(*bytes);
    });
  }

  // Frees a component the read made (undoing), with what the read keeps
  // of it.
  void Unmake(TComponent* component) {
    fCreatedSet.erase(component);
    fLoadedSet.erase(component);
    std::erase(fLoaded, component);
    rtl::FreeObject(component);
  }

  // Undoes the journal, last change first; a step that fails is passed
  // over (the others still go back).
  void RollBack() {
    std::vector<std::function<void()>> undo = std::move(fUndo);
    fUndo.clear();
    fFixups.clear();
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {
      }
    }
  }

  // Puts back what the components kept of their own (KeepReadState), in
  // the order kept, once everything else is back.
  void RestoreKeptStates() {
    std::vector<std::function<void()>> steps = std::move(fKeptStates);
    fKeptStates.clear();
    for (const auto& step : steps) {
      try {
        step();
      } catch (...) {
      }
    }
  }

  // Runs a step of reading; what goes wrong becomes the filer's error at
  // `at` naming `where`, unless it already is one.
  template <class F>
  void Step(const String& where, Int64 at, F&& step) {
    try {
      step();
    } catch (const EComponentReadError&) {
      throw;
    } catch (const rtl::Exception& e) {
      RaiseAt(where, at - fOrigin, e.Message());
    }
  }

  Int64 fOrigin;
  char fSignature[4] = {};
  TComponent* fRoot = nullptr;
  TComponent* fMade = nullptr;
  TComponent* fComponent = nullptr;
  TComponent* fModel = nullptr;
  std::unordered_set<const TComponent*> fCreatedSet;
  bool fUndoable = false;
  std::vector<std::function<void()>> fUndo;
  std::vector<std::function<void()>> fKeptStates;
  // What changed already, by object and property (or what else of it).
  struct TSavedHash {
    size_t operator()(const std::pair<const void*, const void*>& key) const noexcept {
      return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
    }
  };
  std::unordered_set<std::pair<const void*, const void*>, TSavedHash> fSaved;
  std::set<std::pair<const TObject*, String>> fSavedDefined;
  // The plain properties of each class met (SaveSimpleProperties); the
  // journal's steps point into it.
  std::unordered_map<std::type_index, std::vector<rtl::PPropInfo>> fSimpleProps;
  static constexpr char kSavedName = 'n', kSavedParent = 'p', kSavedItems = 'i', kSavedSimple = 's';
  TObject* fDefinedObject = nullptr;
  // The components read, in their order and as a set.
  std::vector<TComponent*> fLoaded;
  std::unordered_set<const TComponent*> fLoadedSet;
  std::vector<TCollectionItem*> fItems;
  std::vector<TFixup> fFixups;
  String fDefinedName;
  bool fDefinedDone = true;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Entry points

void WriteComponentToStream(rtl::TStream* stream, TComponent* root) {
  TComponentWriter writer(stream, root);
  writer.WriteRoot();
}

void CheckComponentStream(rtl::TStream* stream) {
  rtl::TReader reader(stream, 4096);
  TComponentStreamVisitor nothing;
  WalkComponentStream(reader, nothing);
}

TComponent* ReadComponentFromStream(rtl::TStream* stream, TComponent* owner) {
  const Int64 start = stream->Position();
  CheckComponentStream(stream);
  stream->SetPosition(start);
  TComponentReader reader(stream);
  try {
    TComponent* result = reader.ReadRoot(nullptr, owner);
    reader.Release();
    return result;
  } catch (...) {
    if (TComponent* made = reader.Made()) rtl::FreeObject(made);
    throw;
  }
}

void ReadComponentIntoRoot(rtl::TStream* stream, TComponent* root) {
  const Int64 start = stream->Position();
  CheckComponentStream(stream);
  TPersistentClass cls = root->ClassType();
  if (cls && !cls->IsAbstract() && cls->IsExactClassOf(root)) {
    // A trial run on a scratch instance, so that a refused stream leaves
    // the root as it was.
    stream->SetPosition(start);
    auto* scratch = static_cast<TComponent*>(cls->NewInstance(nullptr));
    try {
      TComponentReader trial(stream);
      trial.SetModel(root);
      trial.ReadRoot(scratch, nullptr);
    } catch (...) {
      rtl::FreeObject(scratch);
      throw;
    }
    rtl::FreeObject(scratch);
  }
  stream->SetPosition(start);
  TComponentReader reader(stream);
  reader.SetUndoable();
  reader.KeepEveryComponent(root);
  reader.ReadRoot(root, nullptr);
}

}  // namespace vcl
