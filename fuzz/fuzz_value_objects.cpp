// Arbitrary bytes as the stored forms of typed values and value lists. The
// first byte chooses the kind of value (the eight kinds), the form the rest
// is read in (the byte stream, the XML form on the root element, the
// data-tree form, or text written into every kind) and, for the text form,
// whether the value list the lines go into is sorted and its duplicates
// policy.
//
// A value that loads is read as every type, equals its clone, and saves in
// its form; what it saved loads into a new value of its kind that equals
// it and saves the same again. Every kind written with the text reads back
// every way. A sorted list holds its members in order, and finds each of
// them by binary search, also after a member was written. Bad input may
// only raise the stream's read error, the XML tree's error, the hexadecimal
// conversion's error, the conversion error of a braced text that is no
// GUID, the assertion of a type name that is no kind, and a
// duplicate in a list that refuses duplicates; any other exception, a
// crash, a leak or a hang is a finding.
//
// Seeds: fuzz/corpus/value_objects.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/lib/Core/uDataTree.h"
#include "base/lib/Core/uValue.h"
#include "base/lib/Core/uXMLTree.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLBuffers.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const EAssertionFailed*>(&e))
    return e.Message().find(u"Unknown value type name") != String::npos;
  return dynamic_cast<const EReadError*>(&e) || dynamic_cast<const EZtXMLTree*>(&e) ||
         dynamic_cast<const ZRLBuffer::EHexadecimalConversion*>(&e) || dynamic_cast<const EConvertError*>(&e) ||
         e.Message().find(u"Duplicitn") != String::npos;
}

// Runs `work`; False when it raised an expected error.
template <class F>
bool Try(F&& work) {
  try {
    work();
    return true;
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) Finding("an error values do not raise", &e);
  }
  return false;
}

void ReadEveryWay(IZtValue* v) {
  (void)v->AsInteger();
  (void)v->AsFloat();
  (void)v->AsBoolean();
  (void)v->AsString();
  Try([&] { (void)v->AsGUID(); });
  (void)v->AsBytes();
  (void)v->HasDefaultValue();
  if (IPtr<IZtValueList> list = v->AsList()) (void)list->AsString(u";");
}

void CheckSorted(IZtValueList* list) {
  if (!list->Sorted()) return;
  for (Integer i = 1; i < list->Count(); ++i)
    if (list->GetItem(i - 1)->CompareWith(list->GetItem(i).get()) > 0) Finding("a sorted list out of order");
  for (Integer i = 0; i < list->Count(); ++i) {
    bool found = false;
    const Integer at = list->BinarySearch(list->GetItem(i).get(), found);
    if (!found || at < 0 || at > i) Finding("a member of a sorted list not found by binary search");
  }
}

// The stored form of `v` in the form `form`.
TBytes Saved(IZtValue* v, int form) {
  switch (form) {
    case 0: {
      TBytesStream out;
      v->SaveToStream(&out);
      return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
    }
    case 1: {
      TZtXMLTree tree;
      tree.NewRootElement(u"Value");
      v->SaveToXML(&tree);
      TBytesStream out;
      tree.SaveToStream(&out);
      return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
    }
    default: {
      IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
      v->SaveToTree(tree.get());
      TBytesStream out;
      tree->SaveToStream(&out);
      return TBytes(out.Bytes().begin(), out.Bytes().begin() + out.Size());
    }
  }
}

// Loads `bytes` in the form `form` into `v`; False when refused.
bool Load(IZtValue* v, int form, const TBytes& bytes) {
  return Try([&] {
    switch (form) {
      case 0: {
        TBytesStream in(bytes);
        v->LoadFromStream(&in);
        break;
      }
      case 1: {
        TZtXMLTree tree;
        TBytesStream in(bytes);
        tree.LoadFromStream(&in);
        if (tree.GoToRootElement()) v->LoadFromXML(&tree);
        break;
      }
      default: {
        IPtr<IZtDataTreeNode> tree = ZtNewBinaryDataTree();
        try {
          TBytesStream in(bytes);
          tree->LoadFromStream(&in);
        } catch (const EReadError&) {
          // What was read before the error is a tree like any other.
        }
        v->LoadFromTree(tree.get());
        break;
      }
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const TZtValueType kind = TZtValueType(mode & 7);
  const int form = (mode >> 3) & 3;
  const TBytes bytes(data + 1, data + size);

  if (form < 3) {
    IPtr<IZtValue> v = ZtNewValue(kind);
    if (!Load(v.get(), form, bytes)) return 0;
    ReadEveryWay(v.get());
    if (IPtr<IZtValueList> list = v->AsList()) {
      CheckSorted(list.get());
      // Sorted by the members' own comparison, whatever their kinds.
      IPtr<IZtValueList> sorted = list->Clone();
      sorted->SetSorted(true);
    }
    IPtr<IZtValue> clone = v->Clone();
    if (clone->CompareWith(v.get()) != 0 || v->CompareWith(clone.get()) != 0) Finding("a clone differs");
    const TBytes once = Saved(v.get(), form);
    IPtr<IZtValue> again = ZtNewValue(kind);
    if (!Load(again.get(), form, once)) Finding("a saved value does not load");
    if (again->CompareWith(v.get()) != 0) Finding("a saved value loads otherwise");
    if (Saved(again.get(), form) != once) Finding("a saved value saves otherwise");
    return 0;
  }

  // Text: written into every kind, and the lines into a value list.
  const String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  for (Byte k = 0; k < ZtValueTypeCount; ++k) {
    IPtr<IZtValue> v = ZtNewValue(TZtValueType(k));
    if (!Try([&] { v->SetAsString(text); })) continue;
    ReadEveryWay(v.get());
    // Each kind written from what this one reads.
    for (Byte other = 0; other < ZtValueTypeCount; ++other) {
      IPtr<IZtValue> w = ZtNewValue(TZtValueType(other));
      Try([&] {
        w->SetAsInteger(v->AsInteger());
        w->SetAsFloat(v->AsFloat());
        w->SetAsBoolean(v->AsBoolean());
        w->SetAsGUID(v->AsGUID());
        w->SetAsBytes(v->AsBytes());
        w->SetAsString(v->AsString());
      });
      ReadEveryWay(w.get());
      (void)w->CompareWith(v.get());
    }
  }
  IPtr<IZtValueList> list = ZtNewValueList();
  list->SetDuplicates(TDuplicates((mode >> 6) % 3));
  list->SetSorted((mode & 0x20) != 0);
  TStringList lines;
  lines.SetText(text);
  if (!Try([&] { list->LoadFromStrings(&lines); })) return 0;
  CheckSorted(list.get());
  // A member written moves back into order (or leaves by the policy).
  if (list->Count() > 1) {
    IPtr<IZtValue> first = list->GetItem(0);
    Try([&] { first->SetAsString(list->GetItem(list->Count() - 1)->AsString() + u"~"); });
    CheckSorted(list.get());
  }
  list->SetSorted(true);
  CheckSorted(list.get());
  return 0;
}
