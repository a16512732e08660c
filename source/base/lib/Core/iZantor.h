// The core interface unit: the host's context and cache interfaces as far
// as the framework calls them, the context helpers for modal forms and
// caches, and the records of JSON web token access data.
//
// The host implements the contexts and caches; this module only makes the
// calls named here and passes on what they return.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypInfo.h"
#include "platform/rtl/RtlVariant.h"
#include "zt/zrl/Core.Types.h"

namespace zt {

enum TZtContextLevel : Byte { clCentral = 0, clCompany = 1 };
RTL_ENUM_TYPEINFO(TZtContextLevel, u"clCentral", u"clCompany")

struct IZtCentralCache;
struct IZtCompanyCache;
struct IZtObjectSpace;
class TZtParameters;
struct IZtScriptingEngine;
struct IZtSecurityDefinitionManager;
struct IZtSecurityManager;

// The context of a user's work with the host.
struct IZtContext : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E192C0A0-BAAF-11D2-A712-006008A9D450}");
  // A context of the given level, made by the host.
  virtual IPtr<IZtContext> Clone(TZtContextLevel level) = 0;
  // The session's two caches.
  virtual IPtr<IZtCentralCache> GetCentralCache() = 0;
  virtual IPtr<IZtCompanyCache> GetCompanyCache() = 0;
  // The object space the context works in (iObjectSpaces.h); nil when it
  // has none.
  virtual IPtr<IZtObjectSpace> GetObjectSpace() = 0;
  // An object of the host class `classID` bound to this context (a roll's
  // site, for example); nil when the host makes no such object.
  virtual IPtr<IInterface> CreateContextualObject(const TGUID& classID) = 0;
};

struct IZtCompanyCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CBCF21A4-E77E-11D1-9911-00E0ED0111A9}");
  virtual IPtr<IZtContext> CreateContext() = 0;
  // The login id of the current user.
  virtual String GetLoginID() = 0;
  // The identifier (object id) of the logged-in user.
  virtual String GetUserID() = 0;
  // The value of a company parameter.
  virtual Variant GetParameterValue(const TGUID& parameterId) = 0;
  // The settings stored under `key` (a dialog's, for example) appended to
  // `params`; raises when they cannot be read. Nothing is added for a key
  // that holds nothing.
  virtual void LoadProperties(const String& key, TZtParameters* params) = 0;
  // The list stored under `key`, replacing what was there.
  virtual void SaveProperties(const String& key, TZtParameters* params) = 0;
  // The same for the company's stored properties under `name`, which every
  // user of the company shares (the name tells a user's apart).
  virtual void LoadPropertiesForCompany(const String& name, TZtParameters* params) = 0;
  virtual void SavePropertiesForCompany(const String& name, TZtParameters* params) = 0;
};

struct IZtCentralCache : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{CBCF21A7-E77E-11D1-9911-00E0ED0111A9}");
  virtual IPtr<IZtContext> CreateContext() = 0;
  // The security definitions (iSecureX.h) and the rights checker.
  virtual IPtr<IZtSecurityDefinitionManager> GetSecurityDefinitionManager() = 0;
  virtual IPtr<IZtSecurityManager> GetSecurityManager() = 0;
  // The host's script engine (iScriptEngine.h).
  virtual IPtr<IZtScriptingEngine> GetScriptEngine() = 0;
};

// The host's interface that a context made for a modal form answers; its
// first operation is told the modal-form mark below. What the host does
// with it is the host's.
struct IZtHostContextMark : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{AEB23C36-82DF-4504-AF0A-1653F6472276}");
  virtual void Mark(const TGUID& mark) = 0;
};
inline constexpr TGUID ZtModalFormContextMark =
    TGUID::Parse("{C01BD842-03C4-11D3-A0FC-006008ABDC8E}");

// The assertion of ZtModalFormContext names the unit's source at the fixed
// line that support staff know it by.
inline constexpr char kZtZantorSource[] = "iZantor.h";
inline constexpr int kZtModalFormContextLine = 2550;

// A clone of `context` at the company level for a modal form, marked with
// ZtModalFormContextMark through IZtHostContextMark. No context is an
// assertion failure; a clone without that interface raises EIntfCastError.
IPtr<IZtContext> ZtModalFormContext(IZtContext* context);
// The context created by a company cache, else by a central cache; nil for
// anything else (and for nil).
IPtr<IZtContext> ZtContextFromCache(IInterface* cache);

// ---------------------------------------------------------------------------
// JSON web token access data

struct TJWTExpirationData {
  String fToken;
  Integer fExpiration = 0;

  TJWTExpirationData() = default;
  TJWTExpirationData(String token, Integer expiration)
      : fToken(std::move(token)), fExpiration(expiration) {}
  static TJWTExpirationData Create(String token, Integer expiration) {
    return {std::move(token), expiration};
  }
  friend bool operator==(const TJWTExpirationData&, const TJWTExpirationData&) = default;
};

struct TJWTAccessData {
  TJWTExpirationData fAccess;
  // Nothing held (an empty token and 0) when made without refresh data.
  TMaybe<TJWTExpirationData> fRefresh;

  TJWTAccessData() = default;
  TJWTAccessData(String accessToken, Integer accessExpiration, String refreshToken,
                 Integer refreshExpiration)
      : fAccess(std::move(accessToken), accessExpiration),
        fRefresh(Maybe::Just(TJWTExpirationData(std::move(refreshToken), refreshExpiration))) {}
  TJWTAccessData(String accessToken, Integer accessExpiration)
      : fAccess(std::move(accessToken), accessExpiration),
        fRefresh(Maybe::Nothing<TJWTExpirationData>()) {}
};

}  // namespace zt
