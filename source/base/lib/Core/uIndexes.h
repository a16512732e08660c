// An in-memory sorted index from text keys to 64-bit data references, the
// keys compared by a key data type. A moniker package keeps one on the OIDs
// of its items and one per business key.
//
// An index is filled in bulk (BeginBuild, AddKey appends, EndBuild sorts
// once) or one key at a time in sorted position once built, and is read by
// exact, prefix and nearest seeks and by a cursor walking the keys in order.
// Every operation that finds no key clears its outputs (key empty, data -1).
// Misuse (a build on a built index, seeks before the first build, a key-type
// change on a built or building index, a duplicates change while building,
// a walk step without a cursor) is an assertion failure.
//
// The index takes no locks; one thread at a time uses it.
#pragma once

#include <functional>

#include "base/lib/Core/uKeyStrings.Collections.h"

namespace zt {

// The cursor: a position of the store, -1 for none.
class TIndexPosition : public TObject {
 public:
  Integer Position() const { return fPosition; }
  void SetPosition(Integer value) { fPosition = value; }
  void Reset() { fPosition = -1; }
  bool IsValid() const { return fPosition >= 0; }

 private:
  Integer fPosition = -1;
};

// Called per key by Iterate with copies of the key and its data, the
// caller's data and a wait-window position (-1, or the count of items
// visited at about every half second of a long walk).
using TZtIndexIterateProc =
    std::function<void(String& key, NativeInt& dataRef, const void* data, Integer waitWinPos)>;

class TZtIndex : public TObject {
 public:
  // The key store: equal keys are ordered by their data references.
  class TZtStore : public TZtKeyStrings<NativeInt> {
   public:
    class TZtStoreComparer : public TInterfacedObject, public virtual IZtKeyStringsDataComparer {
     public:
      explicit TZtStoreComparer(TZtStore* store) : fStore(store) {}
      ZT_INTERFACE_TABLE(TInterfacedObject, IZtKeyStringsDataComparer)
      Integer Compare(Integer index1, Integer index2) override;

     private:
      TZtStore* fStore;  // not owned
    };

    IPtr<IZtKeyStringsDataComparer> CreateDataComparer() override;
  };

  explicit TZtIndex(bool caseSensitive);
  TZtIndex(const TZtIndex&) = delete;
  TZtIndex& operator=(const TZtIndex&) = delete;

  bool AllowDuplicates() const;
  void SetAllowDuplicates(bool value);
  TZtKeyDataType KeyDataType() const;
  void SetKeyDataType(TZtKeyDataType value);
  bool Builded() const { return fBuilded; }
  Integer Count() const;

  void SetCapacity(Integer capacity);
  void BeginBuild();
  void EndBuild();

  // Appends while unsorted (during a build or before the first); inserts in
  // place once sorted, in front of equal keys; an index without duplicates
  // then raises the string list's duplicate error for an equal key.
  virtual void AddKey(const String& key, NativeInt dataRef);
  // Removes the key (with duplicates: the one with that data reference).
  bool DeleteKey(const String& key, NativeInt dataRef);
  bool ChangeKey(const String& key, NativeInt dataRef, const String& newKey);
  // Empties the store, clears Builded and the cursor (not a build's depth).
  void Clear();
  // Drops a build that failed half-way: the depth goes back to 0, the
  // duplicates rule to what it was, and the index is empty and not built.
  void CancelBuild();

  bool SeekKey(const String& key, NativeInt& dataRef);
  bool SeekKeyEx(const String& key, String& foundKey, NativeInt& dataRef, TZtSeekFlags flags);
  // The next key after a seek, when it still matches `key` (a prefix with
  // sfPartial); with sfApprox simply the next key.
  bool SeekNextKey(const String& key, String& foundKey, NativeInt& dataRef, TZtSeekFlags flags);

  bool FirstKey(String& key, NativeInt& dataRef);
  bool LastKey(String& key, NativeInt& dataRef);
  bool NextKey(String& key, NativeInt& dataRef);
  bool PrevKey(String& key, NativeInt& dataRef);
  Integer CursorPosition() const { return fPosition.Position(); }

  void Iterate(const TZtIndexIterateProc& proc, bool descending, const void* data) const;

 protected:
  virtual void DoBeginBuild();
  virtual void DoEndBuild();

 private:
  bool Output(Integer position, String& key, NativeInt& dataRef);

  IPtr<IZtKeyStrings<NativeInt>> fStrIndex;
  bool fAllowDuplicates = true;
  bool fBuilded = false;
  Integer fBuilding = 0;
  TIndexPosition fPosition;
};

}  // namespace zt
