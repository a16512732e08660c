// The string lists with a fixed data type (part of the unit
// uGenericsSpecializedCollections, included from
// uGenericsSpecializedCollections.h): `TZtIntegerStrings` and
// `TZtInterfaceStrings`, created through CFxSpecializedCollectionsFactory.
// Everything but what is said here is `TZtStrings` (uGenericsStrings.h).
#pragma once

#include "zt/zrl/iGenericsSpecializedStrings.h"
#include "zt/zrl/uGenericsCollections.h"

namespace zt {

class TZtIntegerStrings : public TZtStrings<Integer>, public virtual IZtIntegerStrings {
 public:
  using inherited = TZtStrings<Integer>;
  ZT_INTERFACE_TABLE(inherited, IZtIntegerStrings)

  static IPtr<IZtIntegerStrings> New() { return NewObject<TZtIntegerStrings>(); }

  // Orders entries by their integers: 1, -1 or 0 by signed comparison (no
  // subtraction, so extreme values cannot overflow); the strings are not
  // looked at.
  class TZRLIntegerComparer : public TInterfacedObject, public virtual IZtStringsComparer<Integer> {
   public:
    ZT_INTERFACE_TABLE(TInterfacedObject, IZtStringsComparer<Integer>)
    Integer Compare(const String& leftString, const String& rightString, const Integer& leftData,
                    const Integer& rightData) override {
      return leftData > rightData ? 1 : (leftData < rightData ? -1 : 0);
    }
  };

  // IZtIntegerStrings
  void SortDataValues() override {
    const IPtr<IZtStringsComparer<Integer>> comparer = NewObject<TZRLIntegerComparer>();
    CustomSort(comparer.get());
  }

 protected:
  // A platform list's object slot read as a number; its low 32 bits.
  Integer ObjectToData(TObject* object) override {
    return Integer(ZRLTypeCast::TObjectToNativeInt(object));
  }
};

class TZtInterfaceStrings : public TZtStrings<IPtr<IInterface>>, public virtual IZtInterfaceStrings {
 public:
  using inherited = TZtStrings<IPtr<IInterface>>;
  ZT_INTERFACE_TABLE(inherited, IZtInterfaceStrings)

  static IPtr<IZtInterfaceStrings> New() { return NewObject<TZtInterfaceStrings>(); }
};

}  // namespace zt
