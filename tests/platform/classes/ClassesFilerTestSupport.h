// What the filer's tests share: components with every kind of property
// (TFtNode, TFtRoot, TFtBuiltRoot), a sample tree of them, a description of
// any object property by property (published and defined properties, owned
// components with their parents) for comparing what was written with what
// was read, and a builder of raw component streams for damaged input.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/ClassesCollection.h"
#include "platform/classes/ClassesFiler.h"
#include "platform/classes/ClassesFilerText.h"
#include "platform/rtl/RtlConvert.h"
#include "platform/rtl/RtlFloat.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlUnicode.h"

namespace filertest {

using vcl::Integer;
using vcl::String;
using vcl::StringView;
using vcl::TComponent;
using vcl::TObject;

// The ordinals 0, 1 and 2 double as bit numbers wherever a set of shapes is kept in an integer, so
// shStar alone is 1 << 2 = 4. The names given to the type information below must stay in the order
// of the enumerators.
enum TFtShape : rtl::Byte { shRound, shSquare, shStar };
RTL_ENUM_TYPEINFO(TFtShape, u"shRound", u"shSquare", u"shStar")

inline rtl::PTypeInfo FtShapesType() {
  // The record is static because callers keep only its address; the registrations of `Style` and
  // `Shapes` both use this one record.
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TFtShapes", rtl::TypeInfo<TFtShape>());
  return &info;
}

// One log shared by all nodes: `SetCount` and `Loaded` append to it and nothing here empties it. A
// test that checks the order of events has to clear it first, since `FillSample` logs as well.
inline std::vector<std::string> gEvents;

// The field initialisers equal the defaults declared at registration (Sans, 8, empty set). That is
// why a font with only its size and style changed is written as two properties, without its name.
// Change both places together.
class TFtFont : public vcl::TPersistent {
  VCL_CLASS(TFtFont, vcl::TPersistent)
  String Name() const { return fName; }
  void SetName(String v) { fName = std::move(v); }
  Integer Size() const { return fSize; }
  void SetSize(Integer v) { fSize = v; }
  rtl::Int64 Style() const { return fStyle; }
  void SetStyle(rtl::Int64 v) { fStyle = v; }

 private:
  String fName = u"Sans";
  Integer fSize = 8;
  rtl::Int64 fStyle = 0;
};

// Items point at nodes and nodes create a collection of items, so one of the two classes has to be
// known by name first.
class TFtNode;

// A collection item that holds a further collection of its own kind, so streams can nest
// collections to any depth the filer accepts.
class TFtItem : public vcl::TCollectionItem {
  VCL_CLASS(TFtItem, vcl::TCollectionItem)
  explicit TFtItem(vcl::TCollection* collection = nullptr);
  ~TFtItem() override;
  String Title() const { return fTitle; }
  void SetTitle(String v) { fTitle = std::move(v); }
  Integer Width() const { return fWidth; }
  void SetWidth(Integer v) { fWidth = v; }
  TFtNode* Link() const { return fLink; }
  // Only the pointer is stored; the item does not own the node and its destructor leaves it alone.
  void SetLink(TFtNode* v) { fLink = v; }
  vcl::TCollection* Sub() const { return fSub; }

 private:
  String fTitle;
  // Must match the default declared for `Width`. A width of 0 is therefore a change and is
  // written, while an untouched 64 is left out.
  Integer fWidth = 64;
  TFtNode* fLink = nullptr;
  vcl::TCollection* fSub;
};

// Ownership and parenthood are separate here: the owner comes from the constructor, the parent
// from `SetParentComponent`. A node can thus be owned by the root yet sit under another node, or
// have no parent at all.
class TFtNode : public TComponent {
  VCL_CLASS(TFtNode, TComponent)
  explicit TFtNode(TComponent* owner = nullptr)
      : TComponent(owner), fItems(rtl::NewObject<vcl::TOwnedCollection>(this, vcl::TCollectionItemClass::Of<TFtItem>())) {}
  // Frees what the node made for itself; the lines go with their unique_ptr. Kids are left alone,
  // because `fKids` only lists them and their lifetime is their owner's concern.
  ~TFtNode() override {
    rtl::FreeObject(fItems);
    rtl::FreeObject(fFont);
  }

  String Caption() const { return fCaption; }
  void SetCaption(String v) { fCaption = std::move(v); }
  // Decides whether the caption is written: not when empty, nor when it equals the name apart from
  // case. A node named First with the caption "first" writes none.
  bool CaptionStored() const { return !fCaption.empty() && !rtl::SameText(fCaption, Name()); }
  Integer Count() const { return fCount; }
  // Logs the name and loading state as they are at the moment of the call, before the value
  // changes. A count set before the name is logged with an empty name.
  void SetCount(Integer v) {
    std::string line = "set " + rtl::StringToUtf8(Name());
    if (ComponentState().Contains(vcl::csLoading)) line += " csLoading";
    if (ComponentState().Contains(vcl::csReading)) line += " csReading";
    gEvents.push_back(line);
    fCount = v;
  }
  rtl::Byte Small() const { return fSmall; }
  void SetSmall(rtl::Byte v) { fSmall = v; }
  rtl::Int64 Big() const { return fBig; }
  void SetBig(rtl::Int64 v) { fBig = v; }
  rtl::Char Letter() const { return fLetter; }
  void SetLetter(rtl::Char v) { fLetter = v; }
  double Ratio() const { return fRatio; }
  void SetRatio(double v) { fRatio = v; }
  TFtShape Shape() const { return fShape; }
  void SetShape(TFtShape v) { fShape = v; }
  // Bit n stands for the shape with ordinal n, so a value of 5 is the set of shRound and shStar.
  rtl::Int64 Shapes() const { return fShapes; }
  void SetShapes(rtl::Int64 v) { fShapes = v; }
  bool Flag() const { return fFlag; }
  void SetFlag(bool v) { fFlag = v; }
  // There is no setter, and the property is registered with the getter alone. Reading must fill
  // the font the node already has, never replace it; the same holds for `Lines` and `Items`.
  TFtFont* Font() const { return fFont; }
  rtl::TStrings* Lines() const { return fLines.get(); }
  vcl::TCollection* Items() const { return fItems; }
  TFtNode* Buddy() const { return fBuddy; }
  void SetBuddy(TFtNode* v) { fBuddy = v; }
  rtl::TNotifyEvent OnPing() const { return fOnPing; }
  void SetOnPing(rtl::TNotifyEvent v) { fOnPing = v; }
  rtl::Variant Extra() const { return fExtra; }
  void SetExtra(rtl::Variant v) { fExtra = std::move(v); }
  // Cells and the blob are not published; they reach a stream only through `DefineProperties`.
  const std::vector<Integer>& Cells() const { return fCells; }
  void SetCells(std::vector<Integer> v) { fCells = std::move(v); }
  const std::string& Blob() const { return fBlob; }
  void SetBlob(std::string v) { fBlob = std::move(v); }
  TFtNode* ParentNode() const { return fParent; }
  void Touch(TObject*) {}
  // A value a frozen node refuses: a setter that fails on the state of the
  // component it is read into.
  Integer Guard() const { return fGuard; }
  // The check precedes the assignment, so a refused value leaves the old one in place.
  void SetGuard(Integer v) {
    if (Frozen) throw rtl::EPropertyError(u"The node is frozen");
    fGuard = v;
  }
  // Run-time state no stream holds.
  bool Frozen = false;
  // Makes `Loaded` throw at its end, after the event is logged and the inherited `Loaded` has run.
  bool RefuseLoaded = false;

  // The same declarations serve every filer: one that reads uses the first callback, one that
  // writes uses the second, and `TFtDefinedCapture` takes only the second. The inherited
  // properties are declared first.
  void DefineProperties(vcl::TPropertyFiler& filer) override {
    TComponent::DefineProperties(filer);
    // The last argument says whether there is anything to write, so a node without cells leaves no
    // entry in the stream.
    filer.DefineProperty(
        u"Cells",
        [this](rtl::TReader& r) {
          // Without this, reading into a node that already has cells would append to them instead
          // of replacing them.
          fCells.clear();
          r.ReadListBegin();
          while (!r.EndOfList()) fCells.push_back(r.ReadInteger());
          // The end marker must be consumed too, or the next property would start on it.
          r.ReadListEnd();
        },
        [this](rtl::TWriter& w) {
          // No count is written; the end marker alone closes the list, which is why the reader
          // loops until `EndOfList`.
          w.WriteListBegin();
          for (Integer c : fCells) w.WriteInteger(c);
          w.WriteListEnd();
        },
        !fCells.empty());
    filer.DefineBinaryProperty(
        u"Blob",
        [this](rtl::TStream& s) {
          // The string needs its full size first, because `ReadBuffer` writes into storage that
          // already exists. The size is that of the whole stream, so reading has to start at
          // position 0.
          fBlob.assign(size_t(s.Size()), '\0');
          s.ReadBuffer(fBlob.data(), Integer(fBlob.size()));
        },
        [this](rtl::TStream& s) { s.WriteBuffer(fBlob.data(), Integer(fBlob.size())); }, !fBlob.empty());
    // Reads two integers, never writes: its value must not reach past it.
    filer.DefineProperty(
        u"Greedy", [this](rtl::TReader& r) { fCount = r.ReadInteger() + r.ReadInteger(); }, nullptr, false);
  }

  // Reports only kids owned by `root`, in the order they were given this parent; that order
  // becomes the order of the children in the stream. A kid with a different owner is passed over.
  void GetChildren(const vcl::TGetChildProc& proc, TComponent* root) override {
    for (TFtNode* kid : fKids)
      if (kid->Owner() == root) proc(kid);
  }
  TComponent* GetParentComponent() const override { return fParent; }
  // True even while no parent is set; `GetParentComponent` is what tells whether there is one.
  bool HasParent() const override { return true; }
  // Leaves the old parent's list before joining the new one, so a node is never listed twice.
  // Setting the same parent again moves the node to the end. Null, or a component that is not a
  // TFtNode, leaves it without a parent.
  void SetParentComponent(TComponent* value) override {
    if (fParent) std::erase(fParent->fKids, this);
    fParent = dynamic_cast<TFtNode*>(value);
    if (fParent) fParent->fKids.push_back(this);
  }
  // The buddy's name in the log shows whether the reference was already resolved when `Loaded` was
  // called; "-" means it was still nil.
  void Loaded() override {
    gEvents.push_back("loaded " + rtl::StringToUtf8(Name()) + " buddy:" +
                      (fBuddy ? rtl::StringToUtf8(fBuddy->Name()) : std::string("-")));
    TComponent::Loaded();
    if (RefuseLoaded) throw rtl::EPropertyError(u"The node refuses to be loaded");
  }

 private:
  String fCaption;
  Integer fCount = 0;
  rtl::Byte fSmall = 0;
  rtl::Int64 fBig = 0;
  rtl::Char fLetter = 0;
  double fRatio = 0;
  TFtShape fShape = shRound;
  rtl::Int64 fShapes = 0;
  bool fFlag = false;
  // Exists before the constructor body runs, so the getter has a font to hand out from the start.
  TFtFont* fFont = rtl::NewObject<TFtFont>();
  std::unique_ptr<rtl::TStringList> fLines = std::make_unique<rtl::TStringList>();
  vcl::TCollection* fItems;
  TFtNode* fBuddy = nullptr;
  rtl::TNotifyEvent fOnPing;
  rtl::Variant fExtra;
  std::vector<Integer> fCells;
  std::string fBlob;
  // The visual parent, which need not be the owner; the destructor does not free it.
  TFtNode* fParent = nullptr;
  // Kept in step with each kid's `fParent` by `SetParentComponent`, the one place that changes
  // either.
  std::vector<TFtNode*> fKids;
  Integer fGuard = 0;
};

// The nested collection starts empty, and further items come only from `Add`, so creating an item
// does not recurse without end.
inline TFtItem::TFtItem(vcl::TCollection* collection)
    : vcl::TCollectionItem(collection),
      fSub(rtl::NewObject<vcl::TOwnedCollection>(this, vcl::TCollectionItemClass::Of<TFtItem>())) {}
inline TFtItem::~TFtItem() { rtl::FreeObject(fSub); }

class TFtRoot : public TFtNode {
  VCL_CLASS(TFtRoot, TFtNode)
  explicit TFtRoot(TComponent* owner = nullptr) : TFtNode(owner) {}
  // Destroys the owned nodes while the fields of the root and of TFtNode are still alive; once
  // this body returns, the destructors of those parts begin to take them away.
  ~TFtRoot() override { DestroyComponents(); }
  int Pings = 0;
  // The handler that events in the samples point at. It is registered under its name, because a
  // stream holds an event as a method name to be found in the root.
  void Pinged(TObject*) { ++Pings; }
};

// A root whose constructor makes a child of its own, as forms do.
class TFtBuiltRoot : public TFtNode {
  // `Fixed` is created after the TFtNode part is complete, so `this` can already serve as its
  // owner. A stream read into such a root can meet a child that is there before reading starts.
  VCL_CLASS(TFtBuiltRoot, TFtNode)
  explicit TFtBuiltRoot(TComponent* owner = nullptr) : TFtNode(owner), Fixed(new TFtNode(this)) {
    Fixed->SetName(u"Fixed");
    Fixed->SetParentComponent(this);
  }
  // `Fixed` is owned by this root, so it goes with the other components and needs no freeing of
  // its own.
  ~TFtBuiltRoot() override { DestroyComponents(); }
  TFtNode* Fixed;
};

// The static makes the lambda run once per process however many tests call this, so each test can
// call it first without registering anything twice.
inline void RegisterFilerTestClasses() {
  static const bool done = [] {
    // `Default` and `Stored` apply to the property named just before them, so moving a line can
    // attach a default to the wrong property.
    rtl::RegisterPublishedClass<TFtFont, vcl::TPersistent>()
        .Property(u"Name", &TFtFont::Name, &TFtFont::SetName)
        .Default(String(u"Sans"))
        .Property(u"Size", &TFtFont::Size, &TFtFont::SetSize)
        .Default(8)
        .Property(u"Style", &TFtFont::Style, &TFtFont::SetStyle, FtShapesType())
        .Default(rtl::Int64(0));
    // `Title` and `Link` declare no default, and `Sub` has a getter only, being filled in place.
    rtl::RegisterPublishedClass<TFtItem, vcl::TCollectionItem>()
        .Property(u"Title", &TFtItem::Title, &TFtItem::SetTitle)
        .Property(u"Width", &TFtItem::Width, &TFtItem::SetWidth)
        .Default(64)
        .Property(u"Link", &TFtItem::Link, &TFtItem::SetLink)
        .Property(u"Sub", &TFtItem::Sub);
    // Properties are written in the order listed here, so reordering them changes the bytes and
    // the text that tests expect. Each default has to equal the initialiser of its field in
    // TFtNode.
    rtl::RegisterPublishedClass<TFtNode, TComponent>()
        .Property(u"Caption", &TFtNode::Caption, &TFtNode::SetCaption)
        .Stored(&TFtNode::CaptionStored)
        .Property(u"Count", &TFtNode::Count, &TFtNode::SetCount)
        .Default(0)
        .Property(u"Small", &TFtNode::Small, &TFtNode::SetSmall)
        .Default(rtl::Byte(0))
        .Property(u"Big", &TFtNode::Big, &TFtNode::SetBig)
        .Default(rtl::Int64(0))
        .Property(u"Letter", &TFtNode::Letter, &TFtNode::SetLetter)
        .Default(rtl::Char(0))
        .Property(u"Ratio", &TFtNode::Ratio, &TFtNode::SetRatio)
        .Property(u"Shape", &TFtNode::Shape, &TFtNode::SetShape)
        .Default(shRound)
        .Property(u"Shapes", &TFtNode::Shapes, &TFtNode::SetShapes, FtShapesType())
        .Default(rtl::Int64(0))
        .Property(u"Flag", &TFtNode::Flag, &TFtNode::SetFlag)
        .Default(false)
        .Property(u"Font", &TFtNode::Font)
        .Property(u"Lines", &TFtNode::Lines)
        .Property(u"Items", &TFtNode::Items)
        .Property(u"Buddy", &TFtNode::Buddy, &TFtNode::SetBuddy)
        .Property(u"OnPing", &TFtNode::OnPing, &TFtNode::SetOnPing)
        .Property(u"Extra", &TFtNode::Extra, &TFtNode::SetExtra)
        .Property(u"Guard", &TFtNode::Guard, &TFtNode::SetGuard)
        .Default(0);
    // Publishes the handler by name, which lets `OnPing` be written as "Pinged" and bound again to
    // the root being read.
    rtl::RegisterPublishedClass<TFtRoot, TFtNode>().Method<&TFtRoot::Pinged>(u"Pinged");
    // Lists the component classes a reader may have to create from a class name in the stream.
    // Fonts and items are absent, since their holders make them.
    vcl::RegisterClasses({TFtNode::StaticClass(), TFtRoot::StaticClass(), TFtBuiltRoot::StaticClass()});
    return true;
  }();
  (void)done;
}

// Sample: a non-visual node, two nodes under the root and one under the
// second; references forwards and back; an event; every kind of value.
inline void FillSample(TFtRoot& root) {
  // The name comes before the count, so the event logged by `SetCount` reads "set Sample". The
  // whole function logs five events: Sample, Timer1, First, Second and Deep.
  root.SetName(u"Sample");
  root.SetCaption(u"Kořeň \"1\"");
  root.SetCount(1);
  // Above 127, so a reader that took the byte as signed would give -56.
  root.SetSmall(200);
  // 1099511627776, which does not fit in 32 bits.
  root.SetBig(rtl::Int64(1) << 40);
  // Code 381, beyond a single byte; the text form shows it as that number.
  root.SetLetter(u'Ž');
  root.SetRatio(0.1);
  root.SetShape(shStar);
  // Bits 0 and 2, the value 5, leaving a gap where shSquare would be.
  root.SetShapes((1 << shRound) | (1 << shStar));
  root.SetFlag(true);
  root.Font()->SetSize(12);
  root.Font()->SetStyle(1 << shSquare);
  root.Lines()->Add(u"first line");
  // An empty line at the end is easy to lose when lines are joined and split again.
  root.Lines()->Add(u"");
  root.SetExtra(rtl::Variant(u"extra"));
  // Owned by the root but given no parent, which makes it the non-visual one: the text form calls
  // it "component" instead of "object".
  auto* timer = new TFtNode(&root);
  timer->SetName(u"Timer1");
  timer->SetCount(2);
  auto* first = new TFtNode(&root);
  first->SetName(u"First");
  first->SetParentComponent(&root);
  first->SetCount(3);
  first->SetCells({1, -2, 300000});
  // Bound to the root itself, since method names are looked up there.
  first->SetOnPing(rtl::MethodOf<&TFtRoot::Pinged>(&root));
  auto* second = new TFtNode(&root);
  second->SetName(u"Second");
  second->SetParentComponent(&root);
  second->SetCount(4);
  // The owner is the root although the parent is `second`; were `second` the owner, `GetChildren`
  // would skip this node.
  auto* deep = new TFtNode(&root);
  deep->SetName(u"Deep");
  deep->SetParentComponent(second);
  deep->SetCount(5);
  // The length is given because the data begins with a zero byte; taken as a plain C string it
  // would be empty.
  deep->SetBlob(std::string("\0\x01\xFFz", 4));
  deep->SetBuddy(&root);
  deep->SetExtra(rtl::Variant(-7.25));
  // Refers to a node that comes later in the stream, so the reader has to resolve the name after
  // creating Deep. The buddy of Deep points back to the root.
  first->SetBuddy(deep);
  for (int i = 0; i < 3; ++i) {
    auto* item = dynamic_cast<TFtItem*>(root.Items()->Add());
    item->SetTitle(u"Item " + rtl::IntToStr(i));
    // Widths 0, 10 and 20, none of them the default 64, so all three are written.
    item->SetWidth(10 * i);
  }
  // References from collection items, one here and one in a nested collection, need resolving just
  // as those of components do.
  dynamic_cast<TFtItem*>(root.Items()->Items(1))->SetLink(first);
  auto* sub = dynamic_cast<TFtItem*>(dynamic_cast<TFtItem*>(root.Items()->Items(2))->Sub()->Add());
  sub->SetTitle(u"nested");
  sub->SetLink(deep);
}

// Returns the whole content wherever the stream stands and puts the position back, so it can be
// called between a write and a later read.
inline std::string StreamBytes(rtl::TStream& stream) {
  std::string bytes(size_t(stream.Size()), '\0');
  const rtl::Int64 pos = stream.Position();
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), Integer(bytes.size()));
  stream.SetPosition(pos);
  return bytes;
}

// The text form of the binary component stream `binary`, read from its start.
inline std::string ComponentText(rtl::TStream& binary) {
  rtl::TMemoryStream text;
  binary.SetPosition(0);
  vcl::ComponentStreamToText(&binary, &text);
  return StreamBytes(text);
}

inline String HexOf(const std::string& bytes) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  String out;
  // Unsigned, because a plain char may be negative from 0x80 up and would index before the digits.
  // The byte 0x7A gives "7A".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The defined properties of an object as "name=hex of the value written".
class TFtDefinedCapture : public vcl::TPropertyFiler {
 public:
  explicit TFtDefinedCapture(TComponent* root) : fRoot(root) {}
  TComponent* Root() const override { return fRoot; }
  // Plays the part of a filer that only writes. Properties without data or without a write
  // callback, such as Greedy, are left out.
  void DefineProperty(StringView name, const vcl::TFilerReadProc&, const vcl::TFilerWriteProc& write,
                      bool hasData) override {
    if (!hasData || !write) return;
    rtl::TMemoryStream stream;
    {
      // The writer buffers its output, so it is flushed, and then destroyed with this block,
      // before the stream is looked at.
      rtl::TWriter writer(&stream, 256);
      write(writer);
      writer.FlushBuffer();
    }
    Text += String(name) + u"=" + HexOf(StreamBytes(stream)) + u";";
  }
  // The callback gets the stream directly, so the hex holds just the data: the blob of Deep
  // becomes "Blob=0001FF7A;".
  void DefineBinaryProperty(StringView name, const vcl::TFilerStreamProc&, const vcl::TFilerStreamProc& write,
                            bool hasData) override {
    if (!hasData || !write) return;
    rtl::TMemoryStream stream;
    write(stream);
    Text += String(name) + u"=" + HexOf(StreamBytes(stream)) + u";";
  }
  String Text;

 private:
  TComponent* fRoot;
};

// Every published property of `object` as "name=value" lines, nested
// objects and collection items indented, then its defined properties.
inline void DescribeObject(TObject* object, TComponent* root, const String& indent, String& out, int depth = 0) {
  // Stops runaway nesting; an object more than 20 levels down adds nothing to the description.
  if (depth > 20) return;
  for (rtl::PPropInfo prop : rtl::GetPropList(object)) {
    const String line = indent + prop->Name + u"=";
    switch (prop->PropType->Kind) {
      case rtl::tkClass: {
        // The order of the tests matters: components, collections and string lists each have a
        // form of their own, and the last branch takes whatever object is left.
        TObject* value = rtl::GetObjectProp(object, prop);
        if (!value) {
          out += line + u"nil\n";
        } else if (auto* c = dynamic_cast<TComponent*>(value)) {
          // Only the name, never the content: components can refer to each other in circles, as
          // First to Deep and Deep to the root. `DescribeTree` describes the owned ones itself.
          out += line + u"@" + c->Name() + u"\n";
        } else if (auto* coll = dynamic_cast<vcl::TCollection*>(value)) {
          out += line + u"<" + rtl::IntToStr(coll->Count()) + u">\n";
          for (Integer i = 0; i < coll->Count(); ++i) {
            out += indent + u"  item\n";
            DescribeObject(coll->Items(i), root, indent + u"    ", out, depth + 1);
          }
        } else if (auto* strings = dynamic_cast<rtl::TStrings*>(value)) {
          out += line + u"[" + strings->Text() + u"]\n";
          // The text alone would not show what a string list defines for the stream, so that is
          // added as hex.
          TFtDefinedCapture defined(root);
          vcl::CallDefineProperties(strings, defined);
          if (!defined.Text.empty()) out += indent + u"  defined " + defined.Text + u"\n";
        } else {
          out += line + u"{\n";
          DescribeObject(value, root, indent + u"  ", out, depth + 1);
          out += indent + u"}\n";
        }
        break;
      }
      case rtl::tkMethod: {
        // Gives the method's name if the root publishes it, "nil" if no method is set, and "?" for
        // one that is set but not found in the root.
        rtl::PMethodInfo m = rtl::FindPublishedMethodOf(root, rtl::GetMethodProp(object, prop));
        out += line + (m ? m->Name : rtl::GetMethodProp(object, prop).IsEmpty() ? String(u"nil") : String(u"?")) + u"\n";
        break;
      }
      case rtl::tkInterface:
        out += line + (rtl::GetInterfaceProp(object, prop) ? u"intf" : u"nil") + String(u"\n");
        break;
      case rtl::tkVariant: {
        const rtl::Variant v = rtl::GetVariantProp(object, prop);
        // Empty and null are told apart in words; any other value is shown as a string, without
        // its type.
        out += line + (v.IsEmpty() ? String(u"(empty)") : v.IsNull() ? String(u"(null)") : v.AsString()) + u"\n";
        break;
      }
      case rtl::tkFloat:
        out += line + rtl::FloatToStr(rtl::GetFloatProp(object, prop)) + u"\n";
        break;
      default:
        out += line + rtl::GetPropValue(object, prop->Name).AsString() + u"\n";
        break;
    }
  }
  TFtDefinedCapture capture(root);
  vcl::CallDefineProperties(object, capture);
  if (!capture.Text.empty()) out += indent + u"defined " + capture.Text + u"\n";
}

// The component, then each component it owns with its parent.
inline String DescribeTree(TComponent* root) {
  String out = vcl::ExactClassType(root)->ClassName() + u" " + root->Name() + u"\n";
  DescribeObject(root, root, u"  ", out);
  // A flat walk over the components the root owns, whatever their parents. For the sample it gives
  // lines such as "TFtNode Deep in Second" and "TFtNode Timer1 in -".
  for (Integer i = 0; i < root->ComponentCount(); ++i) {
    TComponent* c = root->Components(i);
    TComponent* parent = c->GetParentComponent();
    out += vcl::ExactClassType(c)->ClassName() + u" " + c->Name() + u" in " + (parent ? parent->Name() : String(u"-")) +
           u"\n";
    DescribeObject(c, root, u"  ", out);
  }
  return out;
}

// The names of the properties written for the object named `name`.
inline std::vector<String> WrittenProperties(rtl::TStream& stream, StringView name) {
  // Keeps a stack of the names of the open objects, so that a property met after a child has ended
  // is credited to the right object again.
  struct TVisitor : vcl::TComponentStreamVisitor {
    String Target;
    std::vector<String> Names;
    std::vector<String> Objects;
    int Collections = 0;
    void BeginObject(StringView, StringView n, bool) override { Objects.emplace_back(n); }
    void EndObject() override { Objects.pop_back(); }
    void Property(StringView n) override {
      // Inside a collection the properties belong to items, not to the object, so they are not
      // counted.
      if (Collections == 0 && !Objects.empty() && Objects.back() == Target) Names.emplace_back(n);
    }
    void BeginCollection() override { ++Collections; }
    void EndCollection() override { --Collections; }
  } visitor;
  visitor.Target = String(name);
  stream.SetPosition(0);
  rtl::TReader reader(&stream, 4096);
  vcl::WalkComponentStream(reader, visitor);
  return visitor.Names;
}

// A component written, read back into a new component of its class and
// into `existing` (one of the same class, as its constructor made it), and
// its stream converted to the text form and back: each read described by
// `DescribeTree`, the stream's bytes and those of the text read back.
struct TFtRoundTrip {
  // If nothing is lost, `Fresh` equals `Original`, and `BytesOfFresh` and `BytesFromText` equal
  // `Bytes`. `Existing` can differ when the component held something before reading.
  String Original, Fresh, Existing, Text;
  std::string Bytes, BytesFromText, BytesOfFresh;
};

inline TFtRoundTrip RoundTrip(TComponent* original, TComponent* existing) {
  TFtRoundTrip r;
  r.Original = DescribeTree(original);
  rtl::TMemoryStream stream;
  vcl::WriteComponentToStream(&stream, original);
  r.Bytes = StreamBytes(stream);
  // Writing left the position at the end and `StreamBytes` restored it there, so each read below
  // needs its own rewind.
  stream.SetPosition(0);
  // Read without an owner, so this function has to free it; all that is needed from it is copied
  // into strings first.
  TComponent* fresh = vcl::ReadComponentFromStream(&stream, nullptr);
  r.Fresh = DescribeTree(fresh);
  {
    rtl::TMemoryStream again;
    vcl::WriteComponentToStream(&again, fresh);
    r.BytesOfFresh = StreamBytes(again);
  }
  rtl::FreeObject(fresh);
  stream.SetPosition(0);
  // Changes the caller's component, which stays the caller's to free.
  vcl::ReadComponentIntoRoot(&stream, existing);
  r.Existing = DescribeTree(existing);
  rtl::TMemoryStream text;
  stream.SetPosition(0);
  vcl::ComponentStreamToText(&stream, &text);
  r.Text = rtl::Utf8ToString(StreamBytes(text));
  text.SetPosition(0);
  rtl::TMemoryStream back;
  vcl::ComponentTextToStream(&text, &back);
  r.BytesFromText = StreamBytes(back);
  return r;
}

// The binary component stream of a text form, at the start of `out`.
inline void StreamFromText(const std::string& text, rtl::TMemoryStream& out) {
  rtl::TMemoryStream in;
  in.WriteBuffer(text.data(), Integer(text.size()));
  // The write left the position at the end, where the conversion would find no text.
  in.SetPosition(0);
  vcl::ComponentTextToStream(&in, &out);
  out.SetPosition(0);
}

// Raw component streams, piece by piece; `Bytes` hands them out and starts
// a new one.
class TStreamBuilder {
 public:
  // Starts a stream: the signature stands once, before the root, and objects inside it are begun
  // with `Child`.
  TStreamBuilder& Object(const char* cls, const char* name) {
    fWriter.Write(vcl::ComponentStreamSignature, 4);
    return Child(cls, name);
  }
  TStreamBuilder& Root() { return Object("TFtRoot", "R"); }
  // After the names come the properties and then the children. Each of the two lists needs its own
  // `End`, even when empty, so the smallest complete stream is Root().End().End().
  TStreamBuilder& Child(const char* cls, const char* name, bool placed = true) {
    fWriter.WriteValue(rtl::TValueType(placed ? vcl::ComponentPlaced : vcl::ComponentUnplaced));
    fWriter.WriteName(rtl::S(cls));
    fWriter.WriteName(rtl::S(name));
    return *this;
  }
  // Writes only the name; the next call has to supply the value. Nothing checks this, so damaged
  // streams can be built on purpose.
  TStreamBuilder& Prop(const char* name) {
    fWriter.WriteName(rtl::S(name));
    return *this;
  }
  TStreamBuilder& Int(rtl::Int64 v) {
    fWriter.WriteInteger(v);
    return *this;
  }
  TStreamBuilder& Str(const char* v) {
    fWriter.WriteString(rtl::S(v));
    return *this;
  }
  TStreamBuilder& Ident(const char* v) {
    fWriter.WriteIdent(rtl::S(v));
    return *this;
  }
  TStreamBuilder& Set(std::initializer_list<const char*> elements) {
    std::vector<String> names;
    for (const char* e : elements) names.push_back(rtl::S(e));
    fWriter.WriteSet(names);
    return *this;
  }
  // Takes any number, including one that is no valid value type.
  TStreamBuilder& Tag(int tag) {
    fWriter.WriteValue(rtl::TValueType(tag));
    return *this;
  }
  // The length is measured up to the first zero byte, so a zero has to be written another way, for
  // instance with `Tag`.
  TStreamBuilder& Raw(const char* bytes) {
    fWriter.Write(bytes, Integer(std::char_traits<char>::length(bytes)));
    return *this;
  }
  TStreamBuilder& List() { return Tag(rtl::vaList); }
  TStreamBuilder& EndList() { return Tag(rtl::vaNull); }
  TStreamBuilder& Collection() { return Tag(rtl::vaCollection); }
  // The same tag as `List`, just as all the ending calls write the same one; the separate names
  // only keep the tests readable.
  TStreamBuilder& Item() { return Tag(rtl::vaList); }
  TStreamBuilder& EndItem() { return Tag(rtl::vaNull); }
  TStreamBuilder& EndCollection() { return Tag(rtl::vaNull); }
  // Ends a property list or a list of children.
  TStreamBuilder& End() { return Tag(rtl::vaNull); }
  std::string Bytes() {
    // Without the flush, pieces still in the writer's buffer would be missing here and turn up in
    // the next stream.
    fWriter.FlushBuffer();
    std::string bytes = StreamBytes(fStream);
    fStream.Clear();
    return bytes;
  }

 private:
  // Declared before the writer, which takes its address; members are destroyed in reverse, so the
  // stream outlives the writer.
  rtl::TMemoryStream fStream;
  rtl::TWriter fWriter{&fStream, 4096};
};

}  // namespace filertest
