// Hierarchical persistent objects and their member lists.
#include "base/lib/Core/uHierarchicalPersistent.h"

#include "platform/rtl/RtlConsts.h"
#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

namespace {
// A member in the stream takes at least its class ID: a tag and a byte.
constexpr Int64 kMinMemberBytes = 2;
}  // namespace

TZtHierarchicalPersistent::~TZtHierarchicalPersistent() {
  if (fOwner) fOwner->Remove(this);
  // Clear would reach only this class's ClearData here; the members are what
  // must go.
  ClearMembers();
}

void TZtHierarchicalPersistent::Clear() {
  ClearData();
  ClearMembers();
}

void TZtHierarchicalPersistent::ClearMembers() {
  if (!fMembers) return;
  // Detached first, so the members' own Remove finds no list.
  const IPtr<IZtList<TZtHierarchicalPersistent*>> members = std::move(fMembers);
  fMembers = nullptr;
  const Integer count = members->GetCount();
  for (Integer i = 0; i < count; ++i) FreeObject(members->GetItem(i));
}

TZtHierarchicalPersistent* TZtHierarchicalPersistent::Member(Integer index) const {
  if (!fMembers) return nullptr;
  return fMembers->GetItem(index);
}

Integer TZtHierarchicalPersistent::AddMember(TZtHierarchicalPersistent* member) {
  if (member->fOwner) member->fOwner->Remove(member);
  if (!fMembers) fMembers = CFxCollectionsFactory<TZtHierarchicalPersistent*>::NewList();
  const Integer index = fMembers->Add(member);
  member->fOwner = this;
  return index;
}

void TZtHierarchicalPersistent::Remove(TZtHierarchicalPersistent* member) {
  if (!fMembers) return;
  if (fMembers->Remove(member) >= 0 && member) member->fOwner = nullptr;
}

void TZtHierarchicalPersistent::Delete(Integer index) {
  if (!fMembers || index < 0 || index >= fMembers->GetCount()) return;
  FreeObject(fMembers->GetItem(index));
}

void TZtHierarchicalPersistent::MoveMember(Integer curIndex, Integer newIndex) {
  ZT_ASSERT(fMembers);
  const Integer count = fMembers->GetCount();
  ZT_ASSERT(curIndex >= 0 && curIndex < count);
  ZT_ASSERT(newIndex >= 0 && newIndex < count);
  fMembers->Move(curIndex, newIndex);
}

void TZtHierarchicalPersistent::SortMembers(IComparer<TZtHierarchicalPersistent*>* comparer) {
  if (fMembers) fMembers->Sort(comparer);
}

void TZtHierarchicalPersistent::WriteMemberList(TZtWriter* writer) {
  const Integer count = Count();
  writer->WriteInteger(count);
  for (Integer i = 0; i < count; ++i) writer->WriteObject(fMembers->GetItem(i));
}

void TZtHierarchicalPersistent::ReadMemberList(TZtReader* reader, TZtPersistentClass memberClass) {
  ClearMembers();
  const Integer count = reader->ReadCount();
  reader->CheckBytesLeft(Int64(count) * kMinMemberBytes);
  // The class is checked as soon as its ID is read: nothing of another
  // class is made or read.
  const TZtPersistentClass required = memberClass ? memberClass : TZtHierarchicalPersistent::StaticClass();
  for (Integer i = 0; i < count; ++i) {
    TZtPersistent* object = reader->ReadObjectOf(required);
    auto* member = dynamic_cast<TZtHierarchicalPersistent*>(object);
    if (!member || (memberClass && !member->ClassType()->InheritsFrom(memberClass))) {
      FreeObject(object);
      throw EInvalidCast(SInvalidCast);
    }
    AddMember(member);
  }
}

}  // namespace zt
