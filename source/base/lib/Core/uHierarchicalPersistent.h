// `TZtHierarchicalPersistent`: a persistent object that owns an ordered list
// of member objects of the same family, each of which knows its owner, and
// the stream layout of such a member list (count, then each member as a
// whole persistent object).
//
// Ownership: an owner frees its members; a member freed directly leaves its
// owner's list first. A member is in at most one list; adding it elsewhere
// moves it. Index faults of `MoveMember` are assertion failures; `Delete`
// ignores indexes outside the list. Not thread-safe.
//
// Reading a member list trusts nothing: the count must be non-negative and
// must fit the bytes left in the stream (EReadError otherwise), and every
// object read must be a hierarchical persistent (EInvalidCast "Invalid class
// typecast"). A failing member read leaves the members added so far in the
// list; the failing member itself is freed.
#pragma once

#include "zt/zrl/uPersistent.h"

namespace zt {

class TZtHierarchicalPersistent : public TZtPersistent {
  ZT_PERSISTENT_CLASS(TZtHierarchicalPersistent, TZtPersistent)

  TZtHierarchicalPersistent() = default;
  // Leaves the owner's list, then frees the members.
  ~TZtHierarchicalPersistent() override;

  // ClearData, then ClearMembers.
  void Clear() override;
  // Resets the value; nothing here.
  virtual void ClearData() {}
  // Frees every member in list order; the list is gone afterwards.
  virtual void ClearMembers();

  Integer Count() const { return fMembers ? fMembers->GetCount() : 0; }
  TZtHierarchicalPersistent* Owner() const { return fOwner; }
  // The member at 0..Count-1 (the list's argument-out-of-range error
  // otherwise; nil without members).
  TZtHierarchicalPersistent* Member(Integer index) const;

  // Appends the member (taking it from its previous owner) and returns its
  // index.
  Integer AddMember(TZtHierarchicalPersistent* member);
  // Takes the member out of the list without freeing it; nothing when it
  // is not there.
  void Remove(TZtHierarchicalPersistent* member);
  // Frees the member at `index`; other indexes are ignored.
  void Delete(Integer index);
  // Moves a member within the list (assertion failure without a list or
  // with an index outside it).
  void MoveMember(Integer curIndex, Integer newIndex);
  void SortMembers(IComparer<TZtHierarchicalPersistent*>* comparer);

  // The count, then each member as a whole object (class ID and data).
  void WriteMemberList(TZtWriter* writer);
  // Frees the present members, then reads a list written by
  // WriteMemberList (errors: see the top of this file). Every member read
  // must be of `memberClass` or a descendant (EInvalidCast otherwise); nil
  // takes any hierarchical persistent.
  void ReadMemberList(TZtReader* reader, TZtPersistentClass memberClass = nullptr);

 protected:
  TZtHierarchicalPersistent* fOwner = nullptr;
  IPtr<IZtList<TZtHierarchicalPersistent*>> fMembers;
};

}  // namespace zt
