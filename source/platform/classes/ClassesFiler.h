// The property filer: components written to a stream with their published
// properties and the components they own, and read back, in the binary
// component stream of docs/FILER.md (the text form for people is
// ClassesFilerText.h).
//
// Writing (`WriteComponentToStream`). The root is written with its class
// and name, its properties, then its components: first those it owns that
// no other streamed component holds as a child (non-visual components),
// then the children `GetChildren` hands out, each with its own children
// nested under it. A property is written when it is published, stored for
// the object (`Stored`) and not at its default (`Default`); a read-only
// property is written only when it holds an object whose properties are
// written in place. Values by kind: ordinals as integers, enumerations as
// identifiers (Booleans as False/True), sets as identifier lists, floats,
// strings; an object that is a component as a reference by name (the root
// or a component the root owns; any other is not written); a collection
// with its items; any other persistent object or string list in place,
// its properties under the property's name ("Font.Style",
// "Lines.Strings"); an event as the name of the root's published method
// it is bound to (any other event is not written). `DefineProperties`
// adds pseudo-properties: `DefineProperty` writes one value through a
// writer procedure, `DefineBinaryProperty` a block of bytes.
//
// Reading (`ReadComponentFromStream`, `ReadComponentIntoRoot`). The whole
// stream is checked first (its signature, every tag, length and name, the
// nesting, and that nothing follows the root's end); only a stream that
// passes is applied. Components are found
// by name among those the root already owns (a form made by its
// constructor) or made by their registered class (`RegisterClass`) with
// the root as owner; one written as placed gets the component it was
// written under as its parent (`SetParentComponent`). Each is csLoading and, while its own
// properties are read, csReading. References are fixed up by name once
// everything is read; then every component read hears `Loaded`, in the
// order read.
//
// Errors. Whatever is wrong with a stream raises EComponentReadError, an
// EReadError "Error reading <component>.<property> at offset <n>: <reason>"
// (the offset from the start of the component stream; "<component>" alone
// where the fault is not in a property). Reasons include "Stream read
// error" (cut short; for a length beyond the stream's end with the length
// and the bytes left), "N bytes follow the end of the component stream",
// "Invalid property value" (a tag, a value out of its type's range, an
// unknown identifier, a reference to a component of a class the property
// does not hold), "Invalid stream format" (no
// signature), "Property %s does not exist", "Class %s not found",
// "Unresolved reference to %s", "Method %s not found", and the error a
// property's setter or a component's `Loaded` raised. A stream is refused before it changes
// anything when it is damaged; `ReadComponentFromStream` frees what it
// made on any error, and a refused `ReadComponentIntoRoot` leaves the root
// as it was (see there). Memory spent on a stream is bounded by
// the stream's size; nesting deeper than 64 (objects, collections, lists)
// and more than MaxStreamComponents components under the root are refused.
//
// Threads: a filer serves one thread; components are used on theirs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlTypInfo.h"

namespace vcl {

using rtl::EReadError;
RTL_DECLARE_EXCEPTION(EComponentReadError, EReadError)

// The most components a stream holds under its root: far more than any
// form holds, and each costs its class's object (hundreds of bytes for a
// control) for a few bytes of stream, so that a stream beyond it is
// refused while it is checked, before anything is made.
inline constexpr rtl::Integer MaxStreamComponents = 1000000;

// The four bytes that open a component stream.
inline constexpr char ComponentStreamSignature[4] = {'P', 'X', 'C', '1'};
// The byte that opens an object: one placed in the component it is written
// under (a control in its parent; the root), or one that only belongs to
// the root (a non-visual component).
inline constexpr rtl::Byte ComponentPlaced = 0xF1;
inline constexpr rtl::Byte ComponentUnplaced = 0xF0;

// Procedures of a defined property: one value through the codec, or bytes
// of a block (the stream holds exactly the block while it is read).
using TFilerReadProc = std::function<void(rtl::TReader&)>;
using TFilerWriteProc = std::function<void(rtl::TWriter&)>;
using TFilerStreamProc = std::function<void(rtl::TStream&)>;

// What `DefineProperties` talks to, writing or reading.
class TPropertyFiler {
 public:
  virtual ~TPropertyFiler() = default;
  // The root component of the stream.
  virtual TComponent* Root() const = 0;
  // The ancestor written against; always nil here (no inheritance of
  // streams).
  TPersistent* Ancestor() const { return nullptr; }
  // A pseudo-property `name`: when writing and `hasData`, `writeData`
  // writes its one value; when reading and the stream holds it,
  // `readData` reads that value (all of it, no more).
  virtual void DefineProperty(StringView name, const TFilerReadProc& readData,
                              const TFilerWriteProc& writeData, bool hasData) = 0;
  // The same for a block of bytes.
  virtual void DefineBinaryProperty(StringView name, const TFilerStreamProc& readData,
                                    const TFilerStreamProc& writeData, bool hasData) = 0;
};

// `DefineProperties` for classes that are not persistent (string lists)
// or whose header stays as it is: `define` is called for every streamed
// object of class C or a descendant, after the object's own
// `DefineProperties`. One registered `alone` stands in for the definers
// of the other classes its instances belong to (a `DefineProperties` that
// does not call the inherited one): only the `alone` ones are called for
// them. Registered from unit initialisers; `UnregisterPropertyDefiner`
// removes it again.
void RegisterPropertyDefiner(const std::type_info& cls, bool (*isInstance)(const TObject*),
                             std::function<void(TObject*, TPropertyFiler&)> define, bool alone = false);
void UnregisterPropertyDefiner(const std::type_info& cls);
template <class C>
void RegisterPropertyDefiner(std::function<void(C*, TPropertyFiler&)> define, bool alone = false) {
  RegisterPropertyDefiner(
      typeid(C), [](const TObject* o) { return dynamic_cast<const C*>(o) != nullptr; },
      [define = std::move(define)](TObject* o, TPropertyFiler& f) { define(dynamic_cast<C*>(o), f); }, alone);
}

// Calls the object's `DefineProperties` (a persistent) and the definers
// registered for its classes, in that order.
void CallDefineProperties(TObject* object, TPropertyFiler& filer);

// Integer types some of whose values have names (colours: clRed,
// clBtnFace). A property of such a type (its `TTypeInfo`, by address) is
// written as the identifier when its value has a name, else as a number,
// and reads either; an unknown identifier is an invalid value.
using TIdentToInt = bool (*)(StringView ident, Int64& value);
using TIntToIdent = bool (*)(Int64 value, String& ident);
void RegisterIntegerConsts(rtl::PTypeInfo type, TIdentToInt identToInt, TIntToIdent intToIdent);
void UnregisterIntegerConsts(rtl::PTypeInfo type);

// Writes `root` and what it streams at the stream's position. A value the
// format cannot hold (a name longer than 255 bytes, nesting of persistent
// objects deeper than 64) raises EWriteError; the stream then holds a
// part of the component stream.
void WriteComponentToStream(rtl::TStream* stream, TComponent* root);

// Reads the component stream at the stream's position into a new
// component of the class it names (registered with `RegisterClass`),
// owned by `owner`. On any error nothing is left behind (see the top).
TComponent* ReadComponentFromStream(rtl::TStream* stream, TComponent* owner);

// Reads the component stream into `root`, whose class must be the one the
// stream names, all or nothing. The stream is read into a scratch instance
// of the root's class first (when the class can be made), finding
// components by name as the root finds them: a component the root owns
// under a name the stream gives another class, a reference to a name the
// root lacks, and whatever the scratch refuses leave the root untouched.
// What only the root's own components refuse (a name another of them
// holds, a setter or `Loaded` that fails on their state) is refused by the
// read into the root, which then puts back what it changed: it frees the
// components it made and restores the first value of each name, parent,
// property, collection and defined property it changed on the others
// (last change first), which then hear `Loaded` again.
void ReadComponentIntoRoot(rtl::TStream* stream, TComponent* root);

// Checks a component stream without applying it: raises as reading would
// for a damaged stream (not for classes or properties that do not exist).
// The stream's position ends after the component stream.
void CheckComponentStream(rtl::TStream* stream);

// Whether `text` is a property path: identifiers joined by ".".
bool IsValidPropertyPath(StringView text);

// ---------------------------------------------------------------------------
// Walking a stream by its structure (the check, the text form and the
// copying of defined properties use it).

class TComponentStreamVisitor {
 public:
  virtual ~TComponentStreamVisitor() = default;
  virtual void BeginObject(StringView /*className*/, StringView /*name*/, bool /*placed*/) {}
  virtual void EndObject() {}
  // A property's name; its value follows.
  virtual void Property(StringView /*name*/) {}
  virtual void IntegerValue(Int64 /*value*/) {}
  virtual void FloatValue(double /*value*/) {}
  virtual void StringValue(StringView /*value*/) {}
  virtual void BooleanValue(bool /*value*/) {}
  virtual void IdentValue(StringView /*value*/) {}
  virtual void NilValue() {}
  virtual void SetValue(const std::vector<String>& /*elements*/) {}
  virtual void BinaryValue(const std::string& /*bytes*/) {}
  virtual void BeginList() {}
  virtual void EndList() {}
  virtual void BeginCollection() {}
  virtual void BeginItem() {}
  virtual void EndItem() {}
  virtual void EndCollection() {}
};

// Reads one value (`WalkComponentValue`) or the signature and one object
// up to the stream's end (`WalkComponentStream`, refusing bytes after the
// object) and tells the visitor; damage raises
// EComponentReadError naming the position. `origin` is the stream
// position errors count from.
void WalkComponentValue(rtl::TReader& reader, TComponentStreamVisitor& visitor, Int64 origin);
void WalkComponentStream(rtl::TReader& reader, TComponentStreamVisitor& visitor);

// A visitor that writes what it is told as a component stream (the
// signature at its first object).
class TComponentStreamCopier : public TComponentStreamVisitor {
 public:
  explicit TComponentStreamCopier(rtl::TWriter& writer) : fWriter(writer) {}
  void BeginObject(StringView className, StringView name, bool placed) override;
  void EndObject() override;
  void Property(StringView name) override;
  void IntegerValue(Int64 value) override;
  void FloatValue(double value) override;
  void StringValue(StringView value) override;
  void BooleanValue(bool value) override;
  void IdentValue(StringView value) override;
  void NilValue() override;
  void SetValue(const std::vector<String>& elements) override;
  void BinaryValue(const std::string& bytes) override;
  void BeginList() override;
  void EndList() override;
  void BeginCollection() override;
  void BeginItem() override;
  void EndItem() override;
  void EndCollection() override;

 private:
  rtl::TWriter& fWriter;
  Integer fObjects = 0;
  // Per open object: whether its property list is closed (children follow).
  std::vector<bool> fInChildren;
};

// Unit start-up: the string lists' "Strings"; the finaliser removes it.
void InitializeClassesFiler();
void FinalizeClassesFiler();

}  // namespace vcl
