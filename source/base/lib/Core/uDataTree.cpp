// The binary data tree: value conversions, records, views and the stream
// form.
//
// Conversions of a stored value to the type asked for:
//
//   stored     Integer      Int64        Float          Boolean     String        GUID        Bytes
//   Integer    value        value        value          not 0       decimal       null        4 LE
//   Int64      low 32 bits  value        value          not 0       decimal       null        8 LE
//   Float      trunc, low32 trunc        value          not 0       "." text      null        8 (double)
//   Boolean    0/1          0/1          0/1            value       "A"/"N"       null        1
//   String     decimal or 0 decimal or 0 "." text or 0  "A" = True  value         packed      UTF-16LE
//   GUID       0            0            0              not null    packed text   value       16
//   Data       as String of the bytes read as UTF-16LE                                        copy
//
// A float that is NaN or beyond the 64-bit range truncates to the smallest
// 64-bit integer (what the processor gives for such a conversion).
#include "base/lib/Core/uDataTree.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/lib/Core/uCoreFunc.h"
#include "zt/zrl/iZRLGuids.h"
#include "zt/zrl/iZRLStrings.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

namespace {

// Keeps the part before the first NUL: "ab", NUL, "cd" gives "ab". The result points into the
// caller's characters, so it must be copied before they go away, as the callers here do by
// building a String.
StringView CutAtNul(StringView s) {
  const size_t p = s.find(u'\0');
  return p == StringView::npos ? s : s.substr(0, p);
}

void CutAtNul(String& s) {
  const size_t p = s.find(u'\0');
  if (p != String::npos) s.resize(p);
}

// Child and attribute lookups both compare names here, so a change to the rule alters both alike.
bool SameName(StringView a, StringView b) { return ZRLString::Same(a, b, false); }

Int64 TruncToInt64(double v) {
  // 2^63 is exact as a double, so the limits are sharp: -2^63 itself still fits and is converted,
  // while +2^63 is one too many. The test has to come before the cast because converting a double
  // outside the target range is undefined in C++. Inside the range the fraction is dropped, so
  // -2.7 gives -2.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isnan(v) || v >= kTwo63 || v < -kTwo63) return std::numeric_limits<Int64>::min();
  return Int64(v);
}

// Keeps the low 32 bits and reads them as signed: 4294967301 (2^32 + 5) gives 5, and 3000000000
// gives -1294967296. Going through the unsigned types makes this a plain cut without a range
// check.
Integer LowWord32(Int64 v) { return Integer(Cardinal(UInt64(v))); }

template <class T>
TBytes RawBytes(const T& v) {
  // Copies the value's memory image, so the byte order is the machine's: on a little-endian one
  // the Integer 258 gives 02 01 00 00. T must be a type that may be copied byte by byte.
  TBytes b(sizeof(T));
  std::memcpy(b.data(), &v, sizeof(T));
  return b;
}

// --- records ---------------------------------------------------------------

TZtBinaryDataTreeRec* AppendChildRec(TZtBinaryDataTreeRec* parent, StringView name) {
  // Appends without looking for the name, so siblings may share one; FindChildRec then returns the
  // earliest. The new record belongs to the tree through its links and is freed by FreeRec, not by
  // the caller.
  auto* rec = new TZtBinaryDataTreeRec;
  rec->Name = String(CutAtNul(name));
  rec->Parent = parent;
  rec->Prev = parent->LastChild;
  if (parent->LastChild)
    parent->LastChild->Next = rec;
  else
    parent->FirstChild = rec;
  parent->LastChild = rec;
  return rec;
}

// The same for attributes: added at the end, duplicates allowed, owned by the record.
TZtBinaryDataTreeAttrRec* AppendAttrRec(TZtBinaryDataTreeRec* parent, StringView name) {
  auto* attr = new TZtBinaryDataTreeAttrRec;
  attr->Name = String(CutAtNul(name));
  attr->Parent = parent;
  attr->Prev = parent->LastAttr;
  if (parent->LastAttr)
    parent->LastAttr->Next = attr;
  else
    parent->FirstAttr = attr;
  parent->LastAttr = attr;
  return attr;
}

// Frees an unlinked attribute record, or, while views show it, marks it
// deleted for the last of them to free.
void ReleaseAttrRec(TZtBinaryDataTreeAttrRec* attr) {
  if (attr->Views > 0) {
    // The flag makes Live refuse the record from now on and tells the last view's destructor to
    // free it. The links are cleared because the neighbours and the owner may be freed while the
    // view still stands.
    attr->Deleted = true;
    attr->Parent = nullptr;
    attr->Prev = attr->Next = nullptr;
    return;
  }
  delete attr;
}

void FreeAttrs(TZtBinaryDataTreeRec* rec) {
  TZtBinaryDataTreeAttrRec* a = rec->FirstAttr;
  while (a) {
    // Taken before the release, which either frees the record or clears its links.
    TZtBinaryDataTreeAttrRec* next = a->Next;
    ReleaseAttrRec(a);
    a = next;
  }
  rec->FirstAttr = rec->LastAttr = nullptr;
}

// Frees `rec` with its sub-tree, walking the parent links rather than
// recursing, so that no depth of tree can exhaust the stack. `rec` must be
// unlinked from its parent already (or be the root).
void FreeRec(TZtBinaryDataTreeRec* rec) {
  // Goes down to the deepest first child, frees it, steps up to its parent and goes down again.
  // For `rec` with children A and B, where A has a child A1, the order is A1, A, B, `rec`. Work on
  // `rec` itself ends the loop, so its former parent is not touched.
  TZtBinaryDataTreeRec* n = rec;
  for (;;) {
    while (n->FirstChild) n = n->FirstChild;
    // `n` has no children left: free it and continue with its parent.
    TZtBinaryDataTreeRec* parent = n == rec ? nullptr : n->Parent;
    // `n` was reached through FirstChild, so it is the head of its list and cutting the front is
    // enough. Without this the next descent from the parent would run into the freed record.
    if (parent) {
      parent->FirstChild = n->Next;
      if (n->Next)
        n->Next->Prev = nullptr;
      else
        parent->LastChild = nullptr;
    }
    // Done before the choice below, so a record kept for a view has lost its attributes as well as
    // its children.
    FreeAttrs(n);
    if (n->Views > 0) {
      // Shown by a view: kept, unlinked and childless, for it to free.
      n->Deleted = true;
      n->Parent = n->Prev = n->Next = nullptr;
    } else {
      delete n;
    }
    if (!parent) return;
    n = parent;
  }
}

// Closes the gap in the sibling list. Taking B out of A, B, C links A with C and leaves the
// parent's ends alone; taking out the first or last child moves FirstChild or LastChild instead.
// The sub-tree under `rec` stays attached to it.
void UnlinkRec(TZtBinaryDataTreeRec* rec) {
  TZtBinaryDataTreeRec* parent = rec->Parent;
  if (rec->Prev)
    rec->Prev->Next = rec->Next;
  else if (parent)
    parent->FirstChild = rec->Next;
  if (rec->Next)
    rec->Next->Prev = rec->Prev;
  else if (parent)
    parent->LastChild = rec->Prev;
  rec->Parent = rec->Prev = rec->Next = nullptr;
}

void DeleteRec(TZtBinaryDataTreeRec* rec) {
  // The order matters: FreeRec treats `rec` as the top and repairs neither its siblings nor its
  // parent, so these must have let go of it first.
  UnlinkRec(rec);
  FreeRec(rec);
}

void DeleteAttrRec(TZtBinaryDataTreeAttrRec* attr) {
  // The attribute must still be linked, since the parent is used without a test. The release comes
  // last because it may free the record whose links are read here.
  TZtBinaryDataTreeRec* parent = attr->Parent;
  if (attr->Prev)
    attr->Prev->Next = attr->Next;
  else
    parent->FirstAttr = attr->Next;
  if (attr->Next)
    attr->Next->Prev = attr->Prev;
  else
    parent->LastAttr = attr->Prev;
  ReleaseAttrRec(attr);
}

// Looks at direct children, not deeper, in list order; of several with the same name the first is
// returned.
TZtBinaryDataTreeRec* FindChildRec(TZtBinaryDataTreeRec* rec, StringView name) {
  for (TZtBinaryDataTreeRec* c = rec->FirstChild; c; c = c->Next)
    if (SameName(c->Name, name)) return c;
  return nullptr;
}

TZtBinaryDataTreeAttrRec* FindAttrRec(TZtBinaryDataTreeRec* rec, StringView name) {
  for (TZtBinaryDataTreeAttrRec* a = rec->FirstAttr; a; a = a->Next)
    if (SameName(a->Name, name)) return a;
  return nullptr;
}

// A named write with default on a child: `set` stores the value when it is
// not the default; the default deletes the child.
template <class Set>
void WriteNamedChild(TZtBinaryDataTreeRec* rec, StringView name, bool isDefault, Set set) {
  // With default 0, writing 5 creates or overwrites the child, and writing 0 afterwards removes
  // it, so that a later read falls back to the default passed there. Reader and writer therefore
  // have to agree on the default. An overwritten child keeps its attributes and children; of
  // children sharing the name, just the first is changed or removed.
  TZtBinaryDataTreeRec* child = FindChildRec(rec, name);
  if (!isDefault) {
    if (!child) child = AppendChildRec(rec, name);
    set(child->Value);
  } else if (child) {
    // Takes the child's whole sub-tree and attributes with it, not just the value.
    DeleteRec(child);
  }
}

template <class Set>
void WriteNamedAttr(TZtBinaryDataTreeRec* rec, StringView name, bool isDefault, Set set) {
  // The rule of WriteNamedChild applied to the attribute list.
  TZtBinaryDataTreeAttrRec* attr = FindAttrRec(rec, name);
  if (!isDefault) {
    if (!attr) attr = AppendAttrRec(rec, name);
    set(attr->Value);
  } else if (attr) {
    DeleteAttrRec(attr);
  }
}

// --- stream form -----------------------------------------------------------

void WriteValue(rtl::TWriter& w, const TZtBinaryValue& v) {
  // The number of the kind goes into the stream ahead of the value and picks the branch in
  // ReadValue, so an Int64 holding 5 comes back as Int64, not Integer. Renumbering the kinds would
  // break trees already saved.
  const TZtBinaryDataType kind = v.DataType();
  w.WriteInteger(Integer(kind));
  switch (kind) {
    case bdtInteger: w.WriteInteger(v.Get<bdtInteger>()); break;
    case bdtInt64: w.WriteInteger(v.Get<bdtInt64>()); break;
    case bdtFloat: w.WriteFloat(v.Get<bdtFloat>()); break;
    case bdtBoolean: w.WriteBoolean(v.Get<bdtBoolean>()); break;
    case bdtString: w.WriteString(v.Get<bdtString>()); break;
    case bdtGUID: w.WriteString(ZRLGuid::Pack(v.Get<bdtGUID>())); break;
    case bdtData: {
      const TBytes& b = v.Get<bdtData>();
      // The count is a 32-bit item; a larger block cannot be written.
      if (b.size() > size_t(std::numeric_limits<Integer>::max())) throw EWriteError(SWriteError);
      w.WriteInteger(Integer(b.size()));
      w.Write(b.data(), Integer(b.size()));
      break;
    }
  }
}

// Name, value, the attribute list and the opening of the child list.
void WriteHead(rtl::TWriter& w, const TZtBinaryDataTreeRec* rec) {
  // Must stay in step with ReadHead, item by item. The child list is left open here; WriteRec
  // closes it once for each head written.
  w.WriteString(rec->Name);
  WriteValue(w, rec->Value);
  w.WriteListBegin();
  for (const TZtBinaryDataTreeAttrRec* a = rec->FirstAttr; a; a = a->Next) {
    w.WriteString(a->Name);
    WriteValue(w, a->Value);
  }
  w.WriteListEnd();
  w.WriteListBegin();
}

// The record and its sub-tree in pre-order, walking the links rather than
// recursing.
void WriteRec(rtl::TWriter& w, const TZtBinaryDataTreeRec* top) {
  // For a top with children A and B the output is head top, head A, end, head B, end, end. `next`
  // is the record still to be written, and null means that the list of `n` can be closed.
  const TZtBinaryDataTreeRec* n = top;
  WriteHead(w, n);
  const TZtBinaryDataTreeRec* next = n->FirstChild;
  for (;;) {
    if (next) {
      n = next;
      WriteHead(w, n);
      next = n->FirstChild;
      continue;
    }
    w.WriteListEnd();  // the children of `n` are done
    // Tested before Next is read, so saving an inner node does not run on into its siblings.
    if (n == top) return;
    // Goes on with the sibling if there is one. Otherwise `next` is null, and the following round
    // closes the parent's list.
    next = n->Next;
    n = n->Parent;
  }
}

void ReadValue(rtl::TReader& r, TZtBinaryValue& v) {
  // The low byte of the integer item counts.
  const Byte kind = Byte(r.ReadInteger());
  switch (kind) {
    case bdtInteger: v.SetInteger(r.ReadInteger()); break;
    case bdtInt64: v.SetInt64(r.ReadInt64()); break;
    case bdtFloat: v.SetFloat(r.ReadFloat()); break;
    case bdtBoolean: v.SetBoolean(r.ReadBoolean()); break;
    case bdtString: v.SetString(r.ReadString()); break;
    case bdtGUID: v.SetGUID(ZRLGuid::Unpack(r.ReadString())); break;
    case bdtData: {
      const Integer count = r.ReadInteger();
      // A negative count is taken as an empty block, like zero.
      if (count <= 0) {
        v.SetData(TBytes());
        break;
      }
      // Checked before the allocation, so a count it rejects does not size a buffer.
      r.CheckBytesLeft(count);
      TBytes b(static_cast<size_t>(count));
      r.Read(b.data(), count);
      v.SetData(std::move(b));
      break;
    }
    default:
      // A kind this tree does not know is a malformed stream.
      rtl::TReader::PropValueError();
  }
}

// Name, value, the attribute list and the opening of the child list.
void ReadHead(rtl::TReader& r, TZtBinaryDataTreeRec* rec) {
  rec->Name = r.ReadString();
  CutAtNul(rec->Name);
  ReadValue(r, rec->Value);
  r.ReadListBegin();
  while (!r.EndOfList()) {
    // Linked in before its name and value are read: if reading throws, the half-filled attribute
    // already belongs to the tree and is freed with it.
    TZtBinaryDataTreeAttrRec* attr = AppendAttrRec(rec, StringView());
    attr->Name = r.ReadString();
    CutAtNul(attr->Name);
    ReadValue(r, attr->Value);
  }
  r.ReadListEnd();
  r.ReadListBegin();
}

// The record and its sub-tree, walking the links rather than recursing, so
// that every tree the writer produces reads back whatever its depth; each
// level costs bytes of the stream, so the input bounds what is built.
void ReadRec(rtl::TReader& r, TZtBinaryDataTreeRec* top) {
  TZtBinaryDataTreeRec* n = top;
  ReadHead(r, n);
  for (;;) {
    if (!r.EndOfList()) {
      // Linked before it is read, for the same reason as the attributes in ReadHead. The loop then
      // fills this child's own list before it returns to the parent's.
      n = AppendChildRec(n, StringView());
      ReadHead(r, n);
      continue;
    }
    r.ReadListEnd();  // the children of `n` are done
    // Stops at the record the caller passed, even when that has a parent of its own in the tree.
    if (n == top) return;
    n = n->Parent;
  }
}

void FreeRoot(TZtBinaryDataTreeRoot* root) {
  // Called when the last view has gone, so no record counts a view any more and FreeRec deletes
  // them instead of keeping some. The references to the extensions go with the root, after the
  // records.
  if (root->Rec) FreeRec(root->Rec);
  delete root;
}

}  // namespace

// ---------------------------------------------------------------------------
// TZtBinaryValue

void TZtBinaryValue::SetString(StringView v) { fValue.emplace<bdtString>(CutAtNul(v)); }

void TZtBinaryValue::SetString(String&& v) {
  // Cut in place, so the caller's buffer can be moved instead of copied. Both SetString overloads
  // cut at the first NUL.
  CutAtNul(v);
  fValue.emplace<bdtString>(std::move(v));
}

Integer TZtBinaryValue::AsInteger() const {
  // The switch names the kinds one by one and has no default, so a compiler that warns about
  // unhandled enumerators points here when a kind is added. The other conversions, except AsGUID,
  // are built alike.
  switch (DataType()) {
    case bdtInteger: return Get<bdtInteger>();
    case bdtInt64: return LowWord32(Get<bdtInt64>());
    // Truncated to 64 bits first and cut to 32 afterwards: 3e9 gives -1294967296. NaN gives 0,
    // because the smallest Int64 has a zero low half, whereas AsInt64 returns that smallest value
    // itself.
    case bdtFloat: return LowWord32(TruncToInt64(Get<bdtFloat>()));
    case bdtBoolean: return Get<bdtBoolean>() ? 1 : 0;
    case bdtString: return ZRLString::StrToIntDef(Get<bdtString>(), 0);
    case bdtGUID: return 0;
    // The block is parsed as text, not as a binary number: the bytes 35 00 are the text "5" and
    // give 5.
    case bdtData: return ZRLString::StrToIntDef(ZRLString::UnicodeStringOf(Get<bdtData>()), 0);
  }
  return 0;
}

Int64 TZtBinaryValue::AsInt64() const {
  switch (DataType()) {
    case bdtInteger: return Get<bdtInteger>();
    case bdtInt64: return Get<bdtInt64>();
    case bdtFloat: return TruncToInt64(Get<bdtFloat>());
    case bdtBoolean: return Get<bdtBoolean>() ? 1 : 0;
    case bdtString: return ZRLString::StrToInt64Def(Get<bdtString>(), 0);
    case bdtGUID: return 0;
    case bdtData: return ZRLString::StrToInt64Def(ZRLString::UnicodeStringOf(Get<bdtData>()), 0);
  }
  return 0;
}

double TZtBinaryValue::AsFloat() const {
  switch (DataType()) {
    case bdtInteger: return Get<bdtInteger>();
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    case bdtInt64: return double(Get<bdtInt64>());
    case bdtFloat: return Get<bdtFloat>();
    case bdtBoolean: return Get<bdtBoolean>() ? 1 : 0;
    case bdtString: return ZtDotTextToFloat(Get<bdtString>());
    case bdtGUID: return 0;
    case bdtData: return ZtDotTextToFloat(ZRLString::UnicodeStringOf(Get<bdtData>()));
  }
  return 0;
}

bool TZtBinaryValue::AsBoolean() const {
  switch (DataType()) {
    case bdtInteger: return Get<bdtInteger>() != 0;
    case bdtInt64: return Get<bdtInt64>() != 0;
    // Compared without truncation, so 0.5 is True here although AsInteger gives 0; NaN is True as
    // well, being unequal to 0.
    case bdtFloat: return Get<bdtFloat>() != 0;
    case bdtBoolean: return Get<bdtBoolean>();
    case bdtString: return ZtANToBool(Get<bdtString>());
    case bdtGUID: return !Get<bdtGUID>().IsNull();
    case bdtData: return ZtANToBool(ZRLString::UnicodeStringOf(Get<bdtData>()));
  }
  return false;
}

String TZtBinaryValue::AsString() const {
  switch (DataType()) {
    case bdtInteger: return ZRLString::IntToStr(Get<bdtInteger>());
    case bdtInt64: return ZRLString::IntToStr(Get<bdtInt64>());
    case bdtFloat: return ZtFloatToDotText(Get<bdtFloat>());
    // The letter reads back through AsBoolean but is no number: once stored as a string, "A" gives
    // 0 from AsInteger.
    case bdtBoolean: return ZtBoolToAN(Get<bdtBoolean>());
    case bdtString: return Get<bdtString>();
    case bdtGUID: return ZRLGuid::Pack(Get<bdtGUID>());
    case bdtData: return ZRLString::UnicodeStringOf(Get<bdtData>());
  }
  return String();
}

TBytes TZtBinaryValue::AsData() const {
  switch (DataType()) {
    case bdtInteger: return RawBytes(Get<bdtInteger>());
    case bdtInt64: return RawBytes(Get<bdtInt64>());
    case bdtFloat: return RawBytes(Get<bdtFloat>());
    case bdtBoolean: return TBytes{Byte(Get<bdtBoolean>() ? 1 : 0)};
    case bdtString: return ZRLString::BytesOf(Get<bdtString>());
    // The 16 bytes as they lie in memory, not the packed text. Stored as Data they do not lead
    // back to the same GUID, since AsGUID reads a block as packed text.
    case bdtGUID: return RawBytes(Get<bdtGUID>());
    case bdtData: return Get<bdtData>();
  }
  return TBytes();
}

TGUID TZtBinaryValue::AsGUID() const {
  switch (DataType()) {
    case bdtString: return ZRLGuid::Unpack(Get<bdtString>());
    case bdtGUID: return Get<bdtGUID>();
    case bdtData: return ZRLGuid::Unpack(ZRLString::UnicodeStringOf(Get<bdtData>()));
    // Integer, Int64, Float and Boolean values have no GUID form and give the null GUID.
    default: return TGUID{};
  }
}

// ---------------------------------------------------------------------------
// TZtBinaryDataTreeNode

TZtBinaryDataTreeNode::TZtBinaryDataTreeNode() : fRoot(new TZtBinaryDataTreeRoot), fRec(nullptr) {
  fRoot->Rec = new TZtBinaryDataTreeRec;
  // Both counts start at 1 for this view, the share that the other constructor adds by
  // incrementing.
  fRoot->RefCount = 1;
  fRec = fRoot->Rec;
  fRec->Views = 1;
}

TZtBinaryDataTreeNode::TZtBinaryDataTreeNode(TZtBinaryDataTreeRoot* root, TZtBinaryDataTreeRec* rec)
    : fRoot(root), fRec(rec) {
  // Two counts with different jobs: RefCount keeps the whole tree alive while some node or
  // attribute view exists, and Views keeps this one record alive after it has been deleted from
  // the tree.
  ++fRoot->RefCount;
  ++fRec->Views;
}

TZtBinaryDataTreeNode::~TZtBinaryDataTreeNode() {
  // The record comes first, since FreeRoot may free it. A deleted record is no longer linked, so
  // FreeRoot could not reach it and the last view has to free it; one still in the tree is left to
  // the tree.
  if (--fRec->Views == 0 && fRec->Deleted) delete fRec;
  if (--fRoot->RefCount == 0) FreeRoot(fRoot);
}

TZtBinaryDataTreeRec* TZtBinaryDataTreeNode::Live() const {
  // Reading a deleted record's links would give an empty node instead of an error, hence the check
  // on each access. TreeID, SetTreeID, Root and the extension methods use fRoot directly and so
  // also work from the view of a deleted node.
  ZT_ASSERT_MSG(!fRec->Deleted, u"The node was deleted");
  return fRec;
}

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::OpenRec(TZtBinaryDataTreeRoot* root,
                                                     TZtBinaryDataTreeRec* rec) {
  // A missing record becomes a null interface, which is how navigation and lookups report that
  // there is nothing there. Otherwise a new view is made on each call, so two views of one record
  // are different objects and comparing their pointers does not tell whether the nodes are the
  // same.
  if (!rec) return nullptr;
  return IPtr<IZtDataTreeNode>(NewObject<TZtBinaryDataTreeNode>(root, rec));
}

HResult TZtBinaryDataTreeNode::QueryInterface(const TGUID& iid, void** obj) noexcept {
  if (QueryInterfaceTable<IZtBinaryDataTreeNode, IZtDataTreeNode>(this, iid, obj)) return S_OK;
  HResult result = TInterfacedObject::QueryInterface(iid, obj);
  if (result == S_OK) return result;
  // Asked last and in the order they were added; the first that knows the interface answers. The
  // list hangs on the root, so an extension added through one node answers for the other nodes of
  // the tree too. If none does, the last failure is returned.
  for (const IPtr<IInterface>& extension : fRoot->Extensions) {
    result = extension->QueryInterface(iid, obj);
    if (result == S_OK) return result;
  }
  return result;
}

String TZtBinaryDataTreeNode::TreeID() { return fRoot->ID; }
String TZtBinaryDataTreeNode::Name() { return Live()->Name; }
Integer TZtBinaryDataTreeNode::AsInteger() { return Live()->Value.AsInteger(); }
Int64 TZtBinaryDataTreeNode::AsInt64() { return Live()->Value.AsInt64(); }
double TZtBinaryDataTreeNode::AsFloat() { return Live()->Value.AsFloat(); }
bool TZtBinaryDataTreeNode::AsBoolean() { return Live()->Value.AsBoolean(); }
String TZtBinaryDataTreeNode::AsString() { return Live()->Value.AsString(); }
TBytes TZtBinaryDataTreeNode::AsData() { return Live()->Value.AsData(); }
TGUID TZtBinaryDataTreeNode::AsGUID() { return Live()->Value.AsGUID(); }
Integer TZtBinaryDataTreeNode::AsEnum() { return Live()->Value.AsInteger(); }

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::Root() { return OpenRec(fRoot, fRoot->Rec); }
IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::Parent() { return OpenRec(fRoot, Live()->Parent); }
IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::Next() { return OpenRec(fRoot, Live()->Next); }
IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::Prev() { return OpenRec(fRoot, Live()->Prev); }

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::First() {
  // The root has no parent and therefore no siblings, so it counts as its own first and last.
  return OpenRec(fRoot, Live()->Parent ? Live()->Parent->FirstChild : Live());
}

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::Last() {
  return OpenRec(fRoot, Live()->Parent ? Live()->Parent->LastChild : Live());
}

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::FirstChild() { return OpenRec(fRoot, Live()->FirstChild); }
IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::LastChild() { return OpenRec(fRoot, Live()->LastChild); }

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::GetChild(StringView name) {
  return OpenRec(fRoot, FindChildRec(Live(), name));
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeNode::FirstAttribute() {
  return TZtBinaryDataTreeAttribute::OpenAttribute(fRoot, Live()->FirstAttr);
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeNode::LastAttribute() {
  return TZtBinaryDataTreeAttribute::OpenAttribute(fRoot, Live()->LastAttr);
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeNode::GetAttribute(StringView name) {
  return TZtBinaryDataTreeAttribute::OpenAttribute(fRoot, FindAttrRec(Live(), name));
}

// The id belongs to the whole tree, whichever node it is set through. WriteHead does not write it,
// so it is not saved with the tree.
void TZtBinaryDataTreeNode::SetTreeID(StringView value) { fRoot->ID = String(CutAtNul(value)); }
void TZtBinaryDataTreeNode::SetName(StringView value) { Live()->Name = String(CutAtNul(value)); }
void TZtBinaryDataTreeNode::SetAsInteger(Integer value) { Live()->Value.SetInteger(value); }
void TZtBinaryDataTreeNode::SetAsInt64(Int64 value) { Live()->Value.SetInt64(value); }
void TZtBinaryDataTreeNode::SetAsFloat(double value) { Live()->Value.SetFloat(value); }
void TZtBinaryDataTreeNode::SetAsBoolean(bool value) { Live()->Value.SetBoolean(value); }
void TZtBinaryDataTreeNode::SetAsString(StringView value) { Live()->Value.SetString(value); }
void TZtBinaryDataTreeNode::SetAsData(const TBytes& value) { Live()->Value.SetData(value); }
void TZtBinaryDataTreeNode::SetAsGUID(const TGUID& value) { Live()->Value.SetGUID(value); }
// Stored as an Integer value; there is no kind of its own for enumerations.
void TZtBinaryDataTreeNode::SetAsEnum(Byte value) { Live()->Value.SetInteger(value); }

void TZtBinaryDataTreeNode::AddExtension(IInterface* extension) {
  // Adding the same extension twice makes two entries, and RemoveExtension takes out one of them
  // per call.
  fRoot->Extensions.emplace_back(extension);
}

void TZtBinaryDataTreeNode::RemoveExtension(IInterface* extension) {
  auto& list = fRoot->Extensions;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == extension) {
      // Taken out of the list before the reference is dropped, so that the
      // extension's destructor sees a consistent list.
      IPtr<IInterface> removed = std::move(*it);
      list.erase(it);
      return;
    }
  }
}

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::AddNode(StringView name) {
  // The new node becomes a sibling at the end of the parent's list, not directly after this one.
  // The root cannot have siblings, since the tree has a single top record.
  ZT_ASSERT_MSG(Live()->Parent != nullptr, u"AddNode needs a parent");
  return OpenRec(fRoot, AppendChildRec(Live()->Parent, name));
}

void TZtBinaryDataTreeNode::Delete() {
  // The root record is held by fRoot->Rec rather than by a parent's list and has to last as long
  // as the tree. After the deletion this view keeps the emptied record, and Live rejects its
  // further use.
  ZT_ASSERT_MSG(Live()->Parent != nullptr, u"Delete needs a parent");
  DeleteRec(Live());
}

IPtr<IZtDataTreeNode> TZtBinaryDataTreeNode::AddChild(StringView name) {
  return OpenRec(fRoot, AppendChildRec(Live(), name));
}

void TZtBinaryDataTreeNode::DeleteChild(StringView name) {
  // Removes the first match with its sub-tree; an unknown name is ignored.
  if (TZtBinaryDataTreeRec* child = FindChildRec(Live(), name)) DeleteRec(child);
}

void TZtBinaryDataTreeNode::DeleteChildren() {
  while (Live()->FirstChild) DeleteRec(Live()->FirstChild);
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeNode::AddAttribute(StringView name) {
  // Adds a new attribute even if the name is taken, whereas the Write...Attribute methods reuse
  // the existing one.
  return TZtBinaryDataTreeAttribute::OpenAttribute(fRoot, AppendAttrRec(Live(), name));
}

void TZtBinaryDataTreeNode::DeleteAttribute(StringView name) {
  if (TZtBinaryDataTreeAttrRec* attr = FindAttrRec(Live(), name)) DeleteAttrRec(attr);
}

void TZtBinaryDataTreeNode::DeleteAttributes() { FreeAttrs(Live()); }

void TZtBinaryDataTreeNode::LoadFromStream(TStream* stream) {
  rtl::TReader reader(stream, 1024);
  LoadFromReader(&reader);
}

void TZtBinaryDataTreeNode::SaveToStream(TStream* stream) {
  rtl::TWriter writer(stream, 1024);
  SaveToWriter(&writer);
  // What is still buffered has to reach the stream before the caller goes on: SaveToFile commits
  // right after this returns.
  writer.FlushBuffer();
}

void TZtBinaryDataTreeNode::LoadFromFile(StringView fileName) {
  // Others may read the file during the load but not write to it.
  rtl::TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TZtBinaryDataTreeNode::SaveToFile(StringView fileName) {
  rtl::TReplacingFileStream file(fileName);
  SaveToStream(&file);
  // Reached when the whole tree has been written; an exception on the way leaves before it.
  file.Commit();
}

String TZtBinaryDataTreeNode::GetPreviewString() { ZRLSystem::NotImplemented(); }

void TZtBinaryDataTreeNode::Assign(IZtDataTreeNode*) { ZT_ASSERT_MSG(false, u"not implemented"); }

// Name and value of this node are replaced by those read, while attributes and children are
// appended to those it already has. If the reading throws, what was read so far stays in the tree.
void TZtBinaryDataTreeNode::LoadFromReader(rtl::TReader* reader) { ReadRec(*reader, Live()); }

// Writes this node with its sub-tree and nothing above it, so a saved part can be loaded into a
// node of another tree.
void TZtBinaryDataTreeNode::SaveToWriter(rtl::TWriter* writer) { WriteRec(*writer, Live()); }

// --- named values ----------------------------------------------------------

void TZtBinaryDataTreeNode::WriteInteger(StringView name, Integer value, Integer def) {
  WriteNamedChild(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetInteger(value); });
}

void TZtBinaryDataTreeNode::WriteInt64(StringView name, Int64 value, Int64 def) {
  WriteNamedChild(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetInt64(value); });
}

void TZtBinaryDataTreeNode::WriteFloat(StringView name, double value, double def) {
  // The comparison is exact: NaN equals nothing, so it is stored whatever the default, and -0.0
  // equals 0.0 and removes a child whose default is 0.
  WriteNamedChild(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetFloat(value); });
}

void TZtBinaryDataTreeNode::WriteBoolean(StringView name, bool value, bool def) {
  WriteNamedChild(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetBoolean(value); });
}

void TZtBinaryDataTreeNode::WriteString(StringView name, StringView value, StringView def) {
  WriteNamedChild(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetString(value); });
}

void TZtBinaryDataTreeNode::WriteData(StringView name, const TBytes& value) {
  // An empty block is the default and removes the child; ReadData returns an empty block for a
  // missing one.
  WriteNamedChild(Live(), name, value.empty(), [&](TZtBinaryValue& v) { v.SetData(value); });
}

void TZtBinaryDataTreeNode::WriteGUID(StringView name, const TGUID& value) {
  // The null GUID plays the part of the default, matching ReadGUID.
  WriteNamedChild(Live(), name, value.IsNull(), [&](TZtBinaryValue& v) { v.SetGUID(value); });
}

void TZtBinaryDataTreeNode::WriteEnum(StringView name, Byte value, const std::vector<String>&) {
  // Stored by number, with 0 as the default: writing the first value of an enumeration that starts
  // at 0 leaves no child. Renumbering an enumeration changes what saved trees mean.
  WriteInteger(name, value, 0);
}

void TZtBinaryDataTreeNode::WriteSet(StringView name, Byte value) { WriteInteger(name, value, 0); }

Integer TZtBinaryDataTreeNode::ReadInteger(StringView name, Integer def) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  // The default stands in for a missing child, not for a value that does not convert: a child
  // holding "abc" gives 0 even if `def` is 7.
  return c ? c->Value.AsInteger() : def;
}

Int64 TZtBinaryDataTreeNode::ReadInt64(StringView name, Int64 def) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsInt64() : def;
}

double TZtBinaryDataTreeNode::ReadFloat(StringView name, double def) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsFloat() : def;
}

bool TZtBinaryDataTreeNode::ReadBoolean(StringView name, bool def) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsBoolean() : def;
}

String TZtBinaryDataTreeNode::ReadString(StringView name, StringView def) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsString() : String(def);
}

TBytes TZtBinaryDataTreeNode::ReadData(StringView name) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsData() : TBytes();
}

TGUID TZtBinaryDataTreeNode::ReadGUID(StringView name) {
  const TZtBinaryDataTreeRec* c = FindChildRec(Live(), name);
  return c ? c->Value.AsGUID() : TGUID{};
}

Byte TZtBinaryDataTreeNode::ReadEnum(StringView name, const std::vector<String>&) {
  // Keeps the low 8 bits, so a stored 257 comes back as 1; a missing child gives 0.
  return Byte(ReadInteger(name, 0));
}

Byte TZtBinaryDataTreeNode::ReadSet(StringView name) { return Byte(ReadInteger(name, 0)); }

void TZtBinaryDataTreeNode::WriteIntegerAttribute(StringView name, Integer value, Integer def) {
  // The attribute methods follow the rules of the child methods above: the default removes the
  // attribute, and the reader has to pass the same default.
  WriteNamedAttr(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetInteger(value); });
}

void TZtBinaryDataTreeNode::WriteInt64Attribute(StringView name, Int64 value, Int64 def) {
  WriteNamedAttr(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetInt64(value); });
}

void TZtBinaryDataTreeNode::WriteFloatAttribute(StringView name, double value, double def) {
  WriteNamedAttr(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetFloat(value); });
}

void TZtBinaryDataTreeNode::WriteBooleanAttribute(StringView name, bool value, bool def) {
  WriteNamedAttr(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetBoolean(value); });
}

void TZtBinaryDataTreeNode::WriteStringAttribute(StringView name, StringView value, StringView def) {
  WriteNamedAttr(Live(), name, value == def, [&](TZtBinaryValue& v) { v.SetString(value); });
}

void TZtBinaryDataTreeNode::WriteGUIDAttribute(StringView name, const TGUID& value) {
  WriteNamedAttr(Live(), name, value.IsNull(), [&](TZtBinaryValue& v) { v.SetGUID(value); });
}

void TZtBinaryDataTreeNode::WriteEnumAttribute(StringView name, Byte value,
                                               const std::vector<String>&) {
  WriteIntegerAttribute(name, value, 0);
}

Integer TZtBinaryDataTreeNode::ReadIntegerAttribute(StringView name, Integer def) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  // As with children, an attribute that is present but not numeric gives 0, not `def`.
  return a ? a->Value.AsInteger() : def;
}

Int64 TZtBinaryDataTreeNode::ReadInt64Attribute(StringView name, Int64 def) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  return a ? a->Value.AsInt64() : def;
}

double TZtBinaryDataTreeNode::ReadFloatAttribute(StringView name, double def) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  return a ? a->Value.AsFloat() : def;
}

bool TZtBinaryDataTreeNode::ReadBooleanAttribute(StringView name, bool def) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  return a ? a->Value.AsBoolean() : def;
}

String TZtBinaryDataTreeNode::ReadStringAttribute(StringView name, StringView def) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  return a ? a->Value.AsString() : String(def);
}

TGUID TZtBinaryDataTreeNode::ReadGUIDAttribute(StringView name) {
  const TZtBinaryDataTreeAttrRec* a = FindAttrRec(Live(), name);
  return a ? a->Value.AsGUID() : TGUID{};
}

Byte TZtBinaryDataTreeNode::ReadEnumAttribute(StringView name, const std::vector<String>&) {
  return Byte(ReadIntegerAttribute(name, 0));
}

// ---------------------------------------------------------------------------
// TZtBinaryDataTreeAttribute

TZtBinaryDataTreeAttribute::TZtBinaryDataTreeAttribute(TZtBinaryDataTreeRoot* root,
                                                       TZtBinaryDataTreeAttrRec* attr)
    : fRoot(root), fAttr(attr) {
  // The view holds the tree and its own attribute but does not count as a view of the owning node.
  // If that node is deleted, the attribute is marked deleted with it and this view is left with a
  // record that Live rejects.
  ++fRoot->RefCount;
  ++fAttr->Views;
}

TZtBinaryDataTreeAttribute::~TZtBinaryDataTreeAttribute() {
  // The same order as in the node's destructor: the attribute record first, since FreeRoot may
  // free it.
  if (--fAttr->Views == 0 && fAttr->Deleted) delete fAttr;
  if (--fRoot->RefCount == 0) FreeRoot(fRoot);
}

TZtBinaryDataTreeAttrRec* TZtBinaryDataTreeAttribute::Live() const {
  ZT_ASSERT_MSG(!fAttr->Deleted, u"The attribute was deleted");
  return fAttr;
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::OpenAttribute(TZtBinaryDataTreeRoot* root,
                                                                     TZtBinaryDataTreeAttrRec* attr) {
  if (!attr) return nullptr;
  return IPtr<IZtDataTreeAttribute>(NewObject<TZtBinaryDataTreeAttribute>(root, attr));
}

String TZtBinaryDataTreeAttribute::Name() { return Live()->Name; }
Integer TZtBinaryDataTreeAttribute::AsInteger() { return Live()->Value.AsInteger(); }
Int64 TZtBinaryDataTreeAttribute::AsInt64() { return Live()->Value.AsInt64(); }
double TZtBinaryDataTreeAttribute::AsFloat() { return Live()->Value.AsFloat(); }
bool TZtBinaryDataTreeAttribute::AsBoolean() { return Live()->Value.AsBoolean(); }
String TZtBinaryDataTreeAttribute::AsString() { return Live()->Value.AsString(); }
TGUID TZtBinaryDataTreeAttribute::AsGUID() { return Live()->Value.AsGUID(); }

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::Next() { return OpenAttribute(fRoot, Live()->Next); }
IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::Prev() { return OpenAttribute(fRoot, Live()->Prev); }

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::First() {
  // Parent needs no test here, unlike in the node's First: an attribute is linked to its record
  // when it is made, and loses that link at the moment it is marked deleted, which Live has
  // already ruled out.
  return OpenAttribute(fRoot, Live()->Parent->FirstAttr);
}

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::Last() {
  return OpenAttribute(fRoot, Live()->Parent->LastAttr);
}

void TZtBinaryDataTreeAttribute::SetName(StringView value) { Live()->Name = String(CutAtNul(value)); }
void TZtBinaryDataTreeAttribute::SetAsInteger(Integer value) { Live()->Value.SetInteger(value); }
void TZtBinaryDataTreeAttribute::SetAsInt64(Int64 value) { Live()->Value.SetInt64(value); }
void TZtBinaryDataTreeAttribute::SetAsFloat(double value) { Live()->Value.SetFloat(value); }
void TZtBinaryDataTreeAttribute::SetAsBoolean(bool value) { Live()->Value.SetBoolean(value); }
void TZtBinaryDataTreeAttribute::SetAsString(StringView value) { Live()->Value.SetString(value); }
void TZtBinaryDataTreeAttribute::SetAsGUID(const TGUID& value) { Live()->Value.SetGUID(value); }

IPtr<IZtDataTreeAttribute> TZtBinaryDataTreeAttribute::Add(StringView name) {
  // Goes to the end of the owning record's list, even if the name is already there.
  return OpenAttribute(fRoot, AppendAttrRec(Live()->Parent, name));
}

// This view counts in Views, so the record outlives the call and is freed when its last view goes.
void TZtBinaryDataTreeAttribute::Delete() { DeleteAttrRec(Live()); }

// ---------------------------------------------------------------------------

IPtr<IZtDataTreeNode> ZtNewBinaryDataTree() {
  // The caller gets the view of an empty root. The tree has no other owner, so it lives until the
  // last node or attribute view of it is released.
  return IPtr<IZtDataTreeNode>(NewObject<TZtBinaryDataTreeNode>());
}

}  // namespace zt
