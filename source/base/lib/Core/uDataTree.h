// The binary data tree: an in-memory tree of named, typed values. Every
// node has a name, one typed value, an ordered list of attributes (name and
// typed value) and an ordered list of child nodes. Objects save themselves
// into such a tree by named, typed writes with defaults and load themselves
// back by named reads with defaults; a tree goes to and from a stream in a
// compact form built from the component-stream value codec
// (platform/rtl/RtlFiler.h).
//
// Views and ownership: callers hold small view objects (`IZtDataTreeNode`,
// `IZtDataTreeAttribute`) over records that all belong to one tree. Every
// navigation returns a new view; the tree lives until its last view is
// released. Deleting a node or an attribute unlinks its records at once and
// frees those no view shows; a record that a view still shows is kept,
// marked deleted, until that view goes, and every use of such a view raises
// an assertion failure "The node was deleted" (or "The attribute was
// deleted"), so it can never reach a record that took the old one's memory.
// `AddNode`, `Delete` on the root raise an assertion failure; `First` and
// `Last` on the root give the root itself.
//
// Names and text values are zero-terminated in the records: a U+0000 inside
// a name or a text ends it. Names are looked up ignoring the case of A-Z;
// the first match in list order wins.
//
// Stream form of a node (no header, no length; the tree identifier and the
// extensions are not written): its name as a string item, its value, the
// list of its attributes (list begin, name and value of each, list end) and
// the list of its children (list begin, each child as such a record, list
// end). A value is its kind (an integer item, 0 to 6) followed by the value:
// an integer item; a 64-bit integer (32-bit form when it fits); an 80-bit
// float; the Boolean tag; a string item; the GUID's 26-character packed text
// as a string item; or a byte count and the raw bytes.
//
// Bad input: a stream that ends early raises EReadError "Stream read error";
// a wrong tag or a kind above 6 raises EReadError "Invalid property value".
// Byte counts are checked against the bytes left before anything is
// allocated, and reading and writing walk the tree without recursion, so a
// tree of any depth written here reads back. What was
// read before the error stays in the tree.
//
// Not thread-safe: a tree and all its views are used by one thread at a
// time (the view count is a plain counter).
#pragma once

#include <variant>
#include <vector>

#include "platform/rtl/RtlFiler.h"
#include "platform/rtl/RtlGuid.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

struct IZtDataTreeNode;
struct IZtDataTreeAttribute;

// The value kinds; the ordinals are written to the stream.
enum TZtBinaryDataType : Byte {
  bdtInteger = 0,  // 32-bit signed
  bdtInt64 = 1,
  bdtFloat = 2,    // double
  bdtBoolean = 3,
  bdtString = 4,   // UTF-16 text
  bdtGUID = 5,
  bdtData = 6,     // byte block
};
inline constexpr Byte ZtBinaryDataTypeLast = bdtData;

struct IZtDataTreeNode : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{63E5D01C-A3E4-4B12-954C-E9F9FFA6AB25}");

  // --- reading -----------------------------------------------------------
  virtual String TreeID() = 0;
  virtual String Name() = 0;
  // The value converted to the type asked for (see the conversion table in
  // uDataTree.cpp); conversions never fail.
  virtual Integer AsInteger() = 0;
  virtual Int64 AsInt64() = 0;
  virtual double AsFloat() = 0;
  virtual bool AsBoolean() = 0;
  virtual String AsString() = 0;
  virtual TBytes AsData() = 0;
  virtual TGUID AsGUID() = 0;
  // The same as AsInteger.
  virtual Integer AsEnum() = 0;
  virtual IPtr<IZtDataTreeNode> Root() = 0;
  // Null at the ends.
  virtual IPtr<IZtDataTreeNode> Parent() = 0;
  virtual IPtr<IZtDataTreeNode> Next() = 0;
  virtual IPtr<IZtDataTreeNode> Prev() = 0;
  // The first and the last child of this node's parent (possibly this node).
  virtual IPtr<IZtDataTreeNode> First() = 0;
  virtual IPtr<IZtDataTreeNode> Last() = 0;
  virtual IPtr<IZtDataTreeNode> FirstChild() = 0;
  virtual IPtr<IZtDataTreeNode> LastChild() = 0;
  // The first child of that name; null when there is none.
  virtual IPtr<IZtDataTreeNode> GetChild(StringView name) = 0;
  virtual IPtr<IZtDataTreeAttribute> FirstAttribute() = 0;
  virtual IPtr<IZtDataTreeAttribute> LastAttribute() = 0;
  virtual IPtr<IZtDataTreeAttribute> GetAttribute(StringView name) = 0;

  // --- writing -----------------------------------------------------------
  virtual void SetTreeID(StringView value) = 0;
  virtual void SetName(StringView value) = 0;
  // Each stores the value with its own kind (bdtInteger ... bdtData).
  virtual void SetAsInteger(Integer value) = 0;
  virtual void SetAsInt64(Int64 value) = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual void SetAsString(StringView value) = 0;
  virtual void SetAsData(const TBytes& value) = 0;
  virtual void SetAsGUID(const TGUID& value) = 0;
  // Stores the byte as bdtInteger.
  virtual void SetAsEnum(Byte value) = 0;

  // --- structure ---------------------------------------------------------
  // The tree's extensions: a query for an interface this view does not
  // answer is passed to them in the order they were added.
  virtual void AddExtension(IInterface* extension) = 0;
  virtual void RemoveExtension(IInterface* extension) = 0;
  // A new last child of this node's parent.
  virtual IPtr<IZtDataTreeNode> AddNode(StringView name) = 0;
  // Unlinks this node and frees it with its sub-tree.
  virtual void Delete() = 0;
  // A new last child (value bdtInteger 0); a child of that name is not
  // looked for.
  virtual IPtr<IZtDataTreeNode> AddChild(StringView name) = 0;
  // The first child of that name with its sub-tree; nothing when none.
  virtual void DeleteChild(StringView name) = 0;
  virtual void DeleteChildren() = 0;
  // A new last attribute (value bdtInteger 0); duplicates are allowed.
  virtual IPtr<IZtDataTreeAttribute> AddAttribute(StringView name) = 0;
  virtual void DeleteAttribute(StringView name) = 0;
  virtual void DeleteAttributes() = 0;

  // --- streams and files ---------------------------------------------------
  // Reads a record into this node: name and value are replaced, the read
  // attributes and children are appended after those it has. The stream
  // then stands right after the record. Errors: see the top of this file.
  virtual void LoadFromStream(TStream* stream) = 0;
  // Writes this node with its sub-tree (a write error passes on).
  virtual void SaveToStream(TStream* stream) = 0;
  // Opens the file for reading, other writers denied (EFOpenError).
  virtual void LoadFromFile(StringView fileName) = 0;
  // Creates or truncates the file (EFCreateError).
  virtual void SaveToFile(StringView fileName) = 0;
  // ENotImplemented "not implemented".
  virtual String GetPreviewString() = 0;
  // An assertion failure "not implemented".
  virtual void Assign(IZtDataTreeNode* from) = 0;

  // --- named values with defaults ------------------------------------------
  // The first child of that name gets the value when it differs from the
  // default (the child is appended when missing); a value equal to the
  // default deletes that child instead. Floats compare as numbers (a NaN is
  // never equal), strings exactly, byte blocks and GUIDs by being empty or
  // null.
  virtual void WriteInteger(StringView name, Integer value, Integer def) = 0;
  virtual void WriteInt64(StringView name, Int64 value, Int64 def) = 0;
  virtual void WriteFloat(StringView name, double value, double def) = 0;
  virtual void WriteBoolean(StringView name, bool value, bool def) = 0;
  virtual void WriteString(StringView name, StringView value, StringView def) = 0;
  virtual void WriteData(StringView name, const TBytes& value) = 0;
  virtual void WriteGUID(StringView name, const TGUID& value) = 0;
  // WriteInteger with the default 0; the names are not used.
  virtual void WriteEnum(StringView name, Byte value, const std::vector<String>& valueNames) = 0;
  // A set of at most 8 members as its byte: WriteInteger with the default 0.
  virtual void WriteSet(StringView name, Byte value) = 0;
  // The first child of that name converted, or the default when none.
  virtual Integer ReadInteger(StringView name, Integer def) = 0;
  virtual Int64 ReadInt64(StringView name, Int64 def) = 0;
  virtual double ReadFloat(StringView name, double def) = 0;
  virtual bool ReadBoolean(StringView name, bool def) = 0;
  virtual String ReadString(StringView name, StringView def) = 0;
  virtual TBytes ReadData(StringView name) = 0;
  virtual TGUID ReadGUID(StringView name) = 0;
  virtual Byte ReadEnum(StringView name, const std::vector<String>& valueNames) = 0;
  virtual Byte ReadSet(StringView name) = 0;

  // The same on attributes.
  virtual void WriteIntegerAttribute(StringView name, Integer value, Integer def) = 0;
  virtual void WriteInt64Attribute(StringView name, Int64 value, Int64 def) = 0;
  virtual void WriteFloatAttribute(StringView name, double value, double def) = 0;
  virtual void WriteBooleanAttribute(StringView name, bool value, bool def) = 0;
  virtual void WriteStringAttribute(StringView name, StringView value, StringView def) = 0;
  virtual void WriteGUIDAttribute(StringView name, const TGUID& value) = 0;
  virtual void WriteEnumAttribute(StringView name, Byte value,
                                  const std::vector<String>& valueNames) = 0;
  virtual Integer ReadIntegerAttribute(StringView name, Integer def) = 0;
  virtual Int64 ReadInt64Attribute(StringView name, Int64 def) = 0;
  virtual double ReadFloatAttribute(StringView name, double def) = 0;
  virtual bool ReadBooleanAttribute(StringView name, bool def) = 0;
  virtual String ReadStringAttribute(StringView name, StringView def) = 0;
  virtual TGUID ReadGUIDAttribute(StringView name) = 0;
  virtual Byte ReadEnumAttribute(StringView name, const std::vector<String>& valueNames) = 0;
};

struct IZtBinaryDataTreeNode : virtual IZtDataTreeNode {
  static constexpr TGUID IID = TGUID::Parse("{848EAD6C-23F0-42F7-BBEF-32067C09DA01}");
  // As LoadFromStream and SaveToStream, through a reader or writer the
  // caller owns (and flushes).
  virtual void LoadFromReader(rtl::TReader* reader) = 0;
  virtual void SaveToWriter(rtl::TWriter* writer) = 0;
};

struct IZtDataTreeAttribute : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7993D443-3E9A-4B90-9E0A-0092A56FC444}");
  virtual String Name() = 0;
  virtual Integer AsInteger() = 0;
  virtual Int64 AsInt64() = 0;
  virtual double AsFloat() = 0;
  virtual bool AsBoolean() = 0;
  virtual String AsString() = 0;
  virtual TGUID AsGUID() = 0;
  // The next and previous attribute of the same node, or null.
  virtual IPtr<IZtDataTreeAttribute> Next() = 0;
  virtual IPtr<IZtDataTreeAttribute> Prev() = 0;
  // The first and last attribute of the same node.
  virtual IPtr<IZtDataTreeAttribute> First() = 0;
  virtual IPtr<IZtDataTreeAttribute> Last() = 0;
  virtual void SetName(StringView value) = 0;
  virtual void SetAsInteger(Integer value) = 0;
  virtual void SetAsInt64(Int64 value) = 0;
  virtual void SetAsFloat(double value) = 0;
  virtual void SetAsBoolean(bool value) = 0;
  virtual void SetAsString(StringView value) = 0;
  virtual void SetAsGUID(const TGUID& value) = 0;
  // A new attribute of the same node after its last one.
  virtual IPtr<IZtDataTreeAttribute> Add(StringView name) = 0;
  // Unlinks and frees this attribute.
  virtual void Delete() = 0;
};

// ---------------------------------------------------------------------------
// Records

// A typed value; the alternative's index is the kind's ordinal.
class TZtBinaryValue {
 public:
  TZtBinaryDataType DataType() const { return TZtBinaryDataType(fValue.index()); }

  Integer AsInteger() const;
  Int64 AsInt64() const;
  double AsFloat() const;
  bool AsBoolean() const;
  String AsString() const;
  TBytes AsData() const;
  TGUID AsGUID() const;

  // The old payload is freed, then the new kind and payload are stored
  // (texts cut at their first U+0000).
  void SetInteger(Integer v) { fValue.emplace<bdtInteger>(v); }
  void SetInt64(Int64 v) { fValue.emplace<bdtInt64>(v); }
  void SetFloat(double v) { fValue.emplace<bdtFloat>(v); }
  void SetBoolean(bool v) { fValue.emplace<bdtBoolean>(v); }
  void SetString(StringView v);
  void SetString(String&& v);
  void SetGUID(const TGUID& v) { fValue.emplace<bdtGUID>(v); }
  void SetData(TBytes v) { fValue.emplace<bdtData>(std::move(v)); }

  // Direct access to the payload of the kind it holds.
  template <TZtBinaryDataType K>
  const auto& Get() const {
    return std::get<K>(fValue);
  }

 private:
  std::variant<Integer, Int64, double, bool, String, TGUID, TBytes> fValue{Integer(0)};
};

struct TZtBinaryDataTreeRec;

// `Views` counts the views showing a record. A record deleted while views
// show it is unlinked and marked `Deleted` (its sub-tree freed or marked in
// turn) and freed by its last view; every use of such a view is refused.
struct TZtBinaryDataTreeAttrRec {
  TZtBinaryDataTreeRec* Parent = nullptr;
  TZtBinaryDataTreeAttrRec* Prev = nullptr;
  TZtBinaryDataTreeAttrRec* Next = nullptr;
  String Name;
  TZtBinaryValue Value;
  Integer Views = 0;
  bool Deleted = false;
};

struct TZtBinaryDataTreeRec {
  TZtBinaryDataTreeRec* Parent = nullptr;
  TZtBinaryDataTreeRec* Prev = nullptr;
  TZtBinaryDataTreeRec* Next = nullptr;
  TZtBinaryDataTreeRec* FirstChild = nullptr;
  TZtBinaryDataTreeRec* LastChild = nullptr;
  TZtBinaryDataTreeAttrRec* FirstAttr = nullptr;
  TZtBinaryDataTreeAttrRec* LastAttr = nullptr;
  String Name;
  TZtBinaryValue Value;
  Integer Views = 0;
  bool Deleted = false;
};

struct TZtBinaryDataTreeRoot {
  String ID;
  TZtBinaryDataTreeRec* Rec = nullptr;
  Integer RefCount = 0;
  std::vector<IPtr<IInterface>> Extensions;
};

// ---------------------------------------------------------------------------
// Views

class TZtBinaryDataTreeNode : public TInterfacedObject, public virtual IZtBinaryDataTreeNode {
 public:
  // A new tree (empty TreeID, no extensions, a root without name holding
  // bdtInteger 0) shown by this view.
  TZtBinaryDataTreeNode();
  // A further view of `rec` in the tree of `root`.
  static IPtr<IZtDataTreeNode> OpenRec(TZtBinaryDataTreeRoot* root, TZtBinaryDataTreeRec* rec);
  ~TZtBinaryDataTreeNode() override;

  // The view itself first, then the tree's extensions in order.
  HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;

  String TreeID() override;
  String Name() override;
  Integer AsInteger() override;
  Int64 AsInt64() override;
  double AsFloat() override;
  bool AsBoolean() override;
  String AsString() override;
  TBytes AsData() override;
  TGUID AsGUID() override;
  Integer AsEnum() override;
  IPtr<IZtDataTreeNode> Root() override;
  IPtr<IZtDataTreeNode> Parent() override;
  IPtr<IZtDataTreeNode> Next() override;
  IPtr<IZtDataTreeNode> Prev() override;
  IPtr<IZtDataTreeNode> First() override;
  IPtr<IZtDataTreeNode> Last() override;
  IPtr<IZtDataTreeNode> FirstChild() override;
  IPtr<IZtDataTreeNode> LastChild() override;
  IPtr<IZtDataTreeNode> GetChild(StringView name) override;
  IPtr<IZtDataTreeAttribute> FirstAttribute() override;
  IPtr<IZtDataTreeAttribute> LastAttribute() override;
  IPtr<IZtDataTreeAttribute> GetAttribute(StringView name) override;

  void SetTreeID(StringView value) override;
  void SetName(StringView value) override;
  void SetAsInteger(Integer value) override;
  void SetAsInt64(Int64 value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsData(const TBytes& value) override;
  void SetAsGUID(const TGUID& value) override;
  void SetAsEnum(Byte value) override;

  void AddExtension(IInterface* extension) override;
  void RemoveExtension(IInterface* extension) override;
  IPtr<IZtDataTreeNode> AddNode(StringView name) override;
  void Delete() override;
  IPtr<IZtDataTreeNode> AddChild(StringView name) override;
  void DeleteChild(StringView name) override;
  void DeleteChildren() override;
  IPtr<IZtDataTreeAttribute> AddAttribute(StringView name) override;
  void DeleteAttribute(StringView name) override;
  void DeleteAttributes() override;

  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void LoadFromFile(StringView fileName) override;
  void SaveToFile(StringView fileName) override;
  String GetPreviewString() override;
  void Assign(IZtDataTreeNode* from) override;

  void WriteInteger(StringView name, Integer value, Integer def) override;
  void WriteInt64(StringView name, Int64 value, Int64 def) override;
  void WriteFloat(StringView name, double value, double def) override;
  void WriteBoolean(StringView name, bool value, bool def) override;
  void WriteString(StringView name, StringView value, StringView def) override;
  void WriteData(StringView name, const TBytes& value) override;
  void WriteGUID(StringView name, const TGUID& value) override;
  void WriteEnum(StringView name, Byte value, const std::vector<String>& valueNames) override;
  void WriteSet(StringView name, Byte value) override;
  Integer ReadInteger(StringView name, Integer def) override;
  Int64 ReadInt64(StringView name, Int64 def) override;
  double ReadFloat(StringView name, double def) override;
  bool ReadBoolean(StringView name, bool def) override;
  String ReadString(StringView name, StringView def) override;
  TBytes ReadData(StringView name) override;
  TGUID ReadGUID(StringView name) override;
  Byte ReadEnum(StringView name, const std::vector<String>& valueNames) override;
  Byte ReadSet(StringView name) override;

  void WriteIntegerAttribute(StringView name, Integer value, Integer def) override;
  void WriteInt64Attribute(StringView name, Int64 value, Int64 def) override;
  void WriteFloatAttribute(StringView name, double value, double def) override;
  void WriteBooleanAttribute(StringView name, bool value, bool def) override;
  void WriteStringAttribute(StringView name, StringView value, StringView def) override;
  void WriteGUIDAttribute(StringView name, const TGUID& value) override;
  void WriteEnumAttribute(StringView name, Byte value,
                          const std::vector<String>& valueNames) override;
  Integer ReadIntegerAttribute(StringView name, Integer def) override;
  Int64 ReadInt64Attribute(StringView name, Int64 def) override;
  double ReadFloatAttribute(StringView name, double def) override;
  bool ReadBooleanAttribute(StringView name, bool def) override;
  String ReadStringAttribute(StringView name, StringView def) override;
  TGUID ReadGUIDAttribute(StringView name) override;
  Byte ReadEnumAttribute(StringView name, const std::vector<String>& valueNames) override;

  void LoadFromReader(rtl::TReader* reader) override;
  void SaveToWriter(rtl::TWriter* writer) override;

  // The record this view shows (for code of this unit and its tests).
  TZtBinaryDataTreeRec* Rec() const { return fRec; }

  // Use OpenRec: a view of `rec` that counts once in `root`.
  TZtBinaryDataTreeNode(TZtBinaryDataTreeRoot* root, TZtBinaryDataTreeRec* rec);

 private:
  // The record, which must not have been deleted (assertion failure).
  TZtBinaryDataTreeRec* Live() const;

  TZtBinaryDataTreeRoot* fRoot;
  TZtBinaryDataTreeRec* fRec;
};

class TZtBinaryDataTreeAttribute : public TInterfacedObject, public virtual IZtDataTreeAttribute {
 public:
  static IPtr<IZtDataTreeAttribute> OpenAttribute(TZtBinaryDataTreeRoot* root,
                                                  TZtBinaryDataTreeAttrRec* attr);
  ~TZtBinaryDataTreeAttribute() override;
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtDataTreeAttribute)

  String Name() override;
  Integer AsInteger() override;
  Int64 AsInt64() override;
  double AsFloat() override;
  bool AsBoolean() override;
  String AsString() override;
  TGUID AsGUID() override;
  IPtr<IZtDataTreeAttribute> Next() override;
  IPtr<IZtDataTreeAttribute> Prev() override;
  IPtr<IZtDataTreeAttribute> First() override;
  IPtr<IZtDataTreeAttribute> Last() override;
  void SetName(StringView value) override;
  void SetAsInteger(Integer value) override;
  void SetAsInt64(Int64 value) override;
  void SetAsFloat(double value) override;
  void SetAsBoolean(bool value) override;
  void SetAsString(StringView value) override;
  void SetAsGUID(const TGUID& value) override;
  IPtr<IZtDataTreeAttribute> Add(StringView name) override;
  void Delete() override;

  // Use OpenAttribute: a view of `attr` that counts once in `root`.
  TZtBinaryDataTreeAttribute(TZtBinaryDataTreeRoot* root, TZtBinaryDataTreeAttrRec* attr);

 private:
  TZtBinaryDataTreeAttrRec* Live() const;

  TZtBinaryDataTreeRoot* fRoot;
  TZtBinaryDataTreeAttrRec* fAttr;
};

// A new tree; the root node's view (it also answers IZtBinaryDataTreeNode).
IPtr<IZtDataTreeNode> ZtNewBinaryDataTree();

}  // namespace zt
