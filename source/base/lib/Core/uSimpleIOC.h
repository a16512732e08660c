// The simple inversion-of-control container: a name-to-factory registry that
// makes a new instance on request. Owners create their own container and
// fill it at start-up; Exchange swaps a factory, RestoreAll undoes the swaps.
//
// Names compare case-insensitively with the locale rules and are kept
// sorted; look-ups are binary searches. No failure changes the container.
#pragma once

#include <functional>
#include <memory>

#include "zt/zrl/iGenericsCollectionsFactory.h"

namespace zt {

// A factory: returns a fresh object through one of its interfaces.
using TIOCFunc = std::function<IPtr<IInterface>()>;

RTL_DECLARE_EXCEPTION(ESimpleIOC, Exception)
RTL_DECLARE_EXCEPTION(ESimpleIOC_EmptyTypeName, ESimpleIOC)
RTL_DECLARE_EXCEPTION(ESimpleIOC_NilProc, ESimpleIOC)
RTL_DECLARE_EXCEPTION(ESimpleIOC_AlreadyRegistered, ESimpleIOC)
RTL_DECLARE_EXCEPTION(ESimpleIOC_HaveNotBeenRegistered, ESimpleIOC)

struct IZtSimpleIOC : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{8B2DF6C4-A307-403F-A3B2-27E662B9551B}");
  // Raises ESimpleIOC_EmptyTypeName, ESimpleIOC_NilProc or
  // ESimpleIOC_AlreadyRegistered.
  virtual void RegisterType(const String& name, const TIOCFunc& proc) = 0;
  // A new instance from the name's current factory; an unknown name raises
  // ESimpleIOC_HaveNotBeenRegistered. A factory's exception passes unchanged.
  virtual IPtr<IInterface> New(const String& name) = 0;
  // Puts `proc` in place of the name's factory, or registers an unknown name.
  virtual void Exchange(const String& name, const TIOCFunc& proc) = 0;
  // Drops every exchanged factory.
  virtual void RestoreAll() = 0;

  template <class I>
  IPtr<I> NewAs(const String& name) {
    return IntfCast<I>(New(name));
  }
};

class TZtDeprecatedIOC : public TInterfacedObject, public virtual IZtSimpleIOC {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtSimpleIOC)
  TZtDeprecatedIOC();

  void RegisterType(const String& name, const TIOCFunc& proc) override;
  IPtr<IInterface> New(const String& name) override;
  void Exchange(const String& name, const TIOCFunc& proc) override;
  void RestoreAll() override;

 protected:
  struct TItem {
    TIOCFunc Proc;
    TIOCFunc OverrideProc;
  };

 private:
  static void CheckArguments(const String& name, const TIOCFunc& proc);
  IPtr<IZtStrings<std::shared_ptr<TItem>>> fList;
};

class TZtSimpleIOC : public TZtDeprecatedIOC {
 public:
  // The entries RestoreAll visits after restoring the factories.
  struct IItem : virtual IInterface {
    static constexpr TGUID IID = TGUID::Parse("{B2FE9B03-5404-4BCC-A0DA-AA2A3D3A1C09}");
    virtual void Restore() = 0;
  };

  TZtSimpleIOC();
  void RestoreAll() override;

 private:
  IPtr<IZtStrings<IPtr<IItem>>> fList2;
};

IPtr<IZtSimpleIOC> ZtNewSimpleIOC();

}  // namespace zt
