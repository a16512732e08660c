// The host's company cache and the user's context over it: the login and
// user of the host, company parameters (none are kept here: every one is
// unassigned), and the settings the framework stores per user under a key
// (a dialog's size, a control's layout), kept in the host database's table
// "HOST_USER_SETTINGS" so that they outlive the process when the host runs
// on a database file.
//
// A key is any text (it is bound, never spliced into SQL); its settings are
// the stream form of a parameter list. `LoadProperties` appends the stored
// members to the caller's list (nothing for a key that holds nothing; a
// damaged value raises the stream reader's error and appends nothing);
// `SaveProperties` replaces what the key held. Settings belong to the
// host's login user (`THostOptions::LoginUserName`).
//
// The context answers itself for every level: the stand-in keeps one
// company and has no central cache. It is the host's roll provider. It takes the mark of a modal form's
// context and names the host's application context; it makes a roll's site
// and offers the host's dock (HostSiteDock.h) as services. Calls are recorded as
// "CompanyCache.LoadProperties KEY" and "CompanyCache.SaveProperties KEY".
#pragma once

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/iObjectSpaces.h"
#include "base/lib/Core/iZantor.h"
#include "base/lib/Core/iZtSite.h"
#include "platform/rtl/RtlInterface.h"
#include "zt/zrl/iAppContext.h"

namespace zt::host {

class THost;

class THostCompanyCache : public TInterfacedObject,
                          public virtual IZtCompanyCache,
                          public virtual IZtContext,
                          public virtual IZtHostContextMark,
                          public virtual IZtAppContext,
                          public virtual IZtRollProvider,
                          public virtual IZtContextServices {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtCompanyCache, IZtContext, IZtHostContextMark, IZtAppContext,
                     IZtRollProvider, IZtContextServices)
  explicit THostCompanyCache(THost* host) : fHost(host) {}

  // IZtCompanyCache
  IPtr<IZtContext> CreateContext() override;
  String GetLoginID() override;
  String GetUserID() override;
  Variant GetParameterValue(const TGUID& parameterId) override;
  void LoadProperties(const String& key, TZtParameters* params) override;
  void SaveProperties(const String& key, TZtParameters* params) override;
  // Stored apart from every user's own settings.
  void LoadPropertiesForCompany(const String& name, TZtParameters* params) override;
  void SavePropertiesForCompany(const String& name, TZtParameters* params) override;

  // IZtContext
  IPtr<IZtContext> Clone(TZtContextLevel level) override;
  IPtr<IZtCentralCache> GetCentralCache() override { return nullptr; }
  IPtr<IZtCompanyCache> GetCompanyCache() override;
  // The stand-in has no object space.
  IPtr<IZtObjectSpace> GetObjectSpace() override { return nullptr; }
  // A roll's site (HostRollSite.h) for the site class of a roll handed out
  // before, else the host factory's object of the class.
  IPtr<IInterface> CreateContextualObject(const TGUID& classID) override;

  // IZtHostContextMark: recorded ("Context.Mark {GUID}"), nothing else.
  void Mark(const TGUID& mark) override;
  // IZtAppContext: the application context the host serves.
  IPtr<IZtApplicationContext> GetAppContext() override;
  // IZtRollProvider: the host's roll of the class (HostRoll.h).
  IPtr<IZtRoll> GetRoll(const TGUID& classID, Integer mask) override;
  // IZtContextServices: the dock's provider and slot while the host has a
  // dock (HostSiteDock.h); nil for everything else.
  IPtr<IInterface> GetService(const TGUID& serviceID) override;

 private:
  // The settings of `owner` (a login, or the company's mark) under `key`.
  void ReadSettings(const String& owner, const String& key, TZtParameters* params);
  void WriteSettings(const String& owner, const String& key, TZtParameters* params);

  THost* fHost;
};

}  // namespace zt::host
