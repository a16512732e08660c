// Arbitrary bytes as a persistent object stream (repository values hold
// them: dynamic-SQL definitions and their templates, program points,
// reporting groups and relations, class, persistence, extra-field, module,
// site, bitmap and default-roll descriptors, data-protection classes,
// parameter lists): the class ID read first makes an object of any
// registered class, which reads its data. An object that loads saves again;
// what it saved loads into an object of the same class that saves the same
// bytes, and a copy made by Assign (where its class copies) saves them too.
// A dynamic SQL is asked what its users ask: the SQL texts' parameters and
// marks, the aliases' join bindings, parts found by their names.
//
// Bad input may only raise the reader's errors (EReadError), the
// registry's (ZtError 1750 an unknown class, 1751 another class, 1752 no
// copy) and the invalid cast of a class where its slot wants another; any other exception, a crash, a stack overflow, a leak or a hang
// is a finding.
//
// Seeds: fuzz/corpus/persistent_objects (an object of every registered
// class, some with their lists filled).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/lib/Core/uDynamicSQLDescriptor.h"
#include "base/lib/Core/uTokenizer.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/uPersistent.h"
#include "FuzzStartUnits.h"

namespace {

using namespace zt;

[[noreturn]] void Finding(const char* what, const rtl::Exception* e = nullptr) {
  std::fprintf(stderr, "fuzz finding: %s%s%s\n", what, e ? ": " : "",
               e ? StringToUtf8(e->ClassName() + u": " + e->Message()).c_str() : "");
  std::abort();
}

bool Expected(const rtl::Exception& e) {
  if (dynamic_cast<const EReadError*>(&e) || dynamic_cast<const EInvalidCast*>(&e)) return true;
  if (const auto* z = dynamic_cast<const ZtError*>(&e))
    return z->ErrorCode() == 1750 || z->ErrorCode() == 1751 || z->ErrorCode() == 1752;
  return false;
}

std::unique_ptr<TZtPersistent> Read(const TBytes& bytes) {
  TZtVariantStream stream;
  stream.WriteBuffer(bytes);
  stream.SetPosition(0);
  return std::unique_ptr<TZtPersistent>(stream.ReadObject(nullptr));
}

// What users of a dynamic SQL ask of its datasets: the parameters of each
// SQL text, its marks, the join binding of each alias, the fields and
// conditions by name and each condition's fragment per kind.
void AskDynamicSQL(TZtDynamicSQLDescriptor* d) {
  for (Integer i = 0; i < d->DataSetCount(); ++i) {
    TZtDynamicSQLDatasetDesc* set = d->GetDataSets(i);
    (void)set->MasterFields();
    try {
      (void)set->MatchingJoinWhereMarks();
    } catch (const ENotMatched&) {
    }
    for (Integer a = 0; a < set->AliasCount(); ++a) (void)set->GetAliases(a)->SQLJoinBinding();
    for (Integer f = 0; f < set->FieldCount(); ++f)
      if (set->FieldByName(set->GetFields(f)->FieldName) == nullptr) Finding("a field is not found by its name");
    if (d->DataSetByName(set->Name) == nullptr) Finding("a dataset is not found by its name");
  }
  for (Integer i = 0; i < d->ConditionCount(); ++i) {
    TZtDynamicSQLConditionDesc* condition = d->GetConditions(i);
    if (d->GetCondition(condition->ID) == nullptr) Finding("a condition is not found by its id");
    for (Byte kind = 0; kind < ZtDynSQLConditionKindCount; ++kind)
      (void)condition->GetKindParams(TZtDynSQLConditionKind(kind));
  }
  for (Integer i = 0; i < d->KeyCount(); ++i)
    if (d->GetKey(d->GetKeys(i)->ID, d->GetKeys(i)->DataSet) == nullptr) Finding("a key is not found by its id");
}

TBytes Written(TZtPersistent* object) {
  TZtVariantStream stream;
  stream.WriteObject(object);
  return stream.ToBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<TZtPersistent> object;
  try {
    object = Read(TBytes(data, data + size));
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) Finding("an error the reader does not raise", &e);
    return 0;
  }
  if (!object) return 0;
  if (auto* dynamicSQL = dynamic_cast<TZtDynamicSQLDescriptor*>(object.get())) AskDynamicSQL(dynamicSQL);
  const TBytes once = Written(object.get());
  std::unique_ptr<TZtPersistent> again;
  try {
    again = Read(once);
  } catch (const rtl::Exception& e) {
    Finding("what an object wrote does not read", &e);
  }
  if (!again || again->ClassType() != object->ClassType()) Finding("what an object wrote reads as another");
  if (Written(again.get()) != once) Finding("what an object wrote reads back otherwise");

  std::unique_ptr<TZtPersistent> copy(object->ClassType()->Create());
  try {
    copy->Assign(object.get());
  } catch (const rtl::Exception& e) {
    if (!Expected(e)) Finding("an error a copy does not raise", &e);
    return 0;
  }
  if (Written(copy.get()) != once) Finding("a copy writes otherwise");
  return 0;
}
