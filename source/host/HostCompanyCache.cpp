/*
 * Acts as both the context and the company cache of the host, in one object. Questions about the
 * login, rolls, services and new objects are answered from the host object, and many of the calls
 * are recorded there. Stored properties are kept as one blob per owner and key in a table on the
 * host's own database connection. Reads and writes share that table, take the connection's lock
 * and create the table first if need be.
 */
#include "host/HostCompanyCache.h"

#include "base/lib/Core/uParams.h"
#include "host/HostDatabase.h"
#include "host/HostRoll.h"
#include "host/HostRollSite.h"
#include "host/HostSiteDock.h"
#include "host/HostStandIn.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlGuid.h"

namespace zt::host {

namespace {

void EnsureSettingsTable(THostSQLiteConnection& connection) {
  // Harmless to repeat, so each read and write can call it without a separate set-up step; both do
  // so while holding the lock. The primary key is also what the ON CONFLICT clause in
  // WriteSettings relies on.
  connection.Exec(
      u"CREATE TABLE IF NOT EXISTS HOST_USER_SETTINGS (LOGIN TEXT NOT NULL, SETTINGS_KEY TEXT NOT NULL, "
      u"DATA BLOB NOT NULL, PRIMARY KEY (LOGIN, SETTINGS_KEY))");
}

}  // namespace

IPtr<IZtContext> THostCompanyCache::CreateContext() { return IPtr<IZtContext>(static_cast<IZtContext*>(this)); }

String THostCompanyCache::GetLoginID() { return fHost->Options().LoginUserName; }

String THostCompanyCache::GetUserID() { return u"1000000001"; }

Variant THostCompanyCache::GetParameterValue(const TGUID&) { return Variant(); }

// Hands out this same object whatever the level, so a clone shares everything with the original.
IPtr<IZtContext> THostCompanyCache::Clone(TZtContextLevel) { return CreateContext(); }

IPtr<IZtCompanyCache> THostCompanyCache::GetCompanyCache() {
  return IPtr<IZtCompanyCache>(static_cast<IZtCompanyCache*>(this));
}

void THostCompanyCache::Mark(const TGUID& mark) { fHost->Record(u"Context.Mark " + GUIDToString(mark)); }

IPtr<IZtApplicationContext> THostCompanyCache::GetAppContext() { return fHost->Context(); }

IPtr<IZtRoll> THostCompanyCache::GetRoll(const TGUID& classID, Integer mask) {
  return fHost->Rolls().Roll(classID, mask);
}

IPtr<IInterface> THostCompanyCache::CreateContextualObject(const TGUID& classID) {
  fHost->Record(u"Context.CreateContextualObject " + GUIDToString(classID));
  // The rolls are asked first: a class ID they know as a site gets a THostRollSite with this
  // object as its context, and any other goes to the host's factory.
  if (IPtr<IZtRoll> roll = fHost->Rolls().RollOfSiteClass(classID))
    return IPtr<IInterface>(static_cast<IZtSite*>(
        NewObject<THostRollSite>(fHost, roll.get(), static_cast<IZtContext*>(this))));
  return fHost->CreateObject(classID);
}

IPtr<IInterface> THostCompanyCache::GetService(const TGUID& serviceID) {
  IPtr<THostSiteDock> dock = fHost->SiteDock();
  // Without a dock no service is available. With one, both known IDs lead to the same dock object
  // through different interfaces.
  if (!dock) return nullptr;
  if (serviceID == ZtSiteContainerProviderService)
    return IPtr<IInterface>(static_cast<IZtSiteContainerProvider*>(dock.get()));
  if (serviceID == ZtSiteDockSlotService) return IPtr<IInterface>(static_cast<IZtSiteDockSlot*>(dock.get()));
  return nullptr;
}

namespace {

// The owner of the company's own stored properties (no login is empty).
constexpr char16_t kHostCompanyOwner[] = u"";

}  // namespace

void THostCompanyCache::LoadProperties(const String& key, TZtParameters* params) {
  fHost->Record(u"CompanyCache.LoadProperties " + key);
  // The login is part of the key, so two logins keep separate settings under the same name; the
  // company pair below shares one owner instead.
  ReadSettings(GetLoginID(), key, params);
}

void THostCompanyCache::SaveProperties(const String& key, TZtParameters* params) {
  fHost->Record(u"CompanyCache.SaveProperties " + key);
  WriteSettings(GetLoginID(), key, params);
}

void THostCompanyCache::LoadPropertiesForCompany(const String& name, TZtParameters* params) {
  fHost->Record(u"CompanyCache.LoadPropertiesForCompany " + name);
  ReadSettings(kHostCompanyOwner, name, params);
}

void THostCompanyCache::SavePropertiesForCompany(const String& name, TZtParameters* params) {
  fHost->Record(u"CompanyCache.SavePropertiesForCompany " + name);
  WriteSettings(kHostCompanyOwner, name, params);
}

void THostCompanyCache::ReadSettings(const String& owner, const String& key, TZtParameters* params) {
  if (!params) return;
  TBytes data;
  {
    // The block limits the lock to the database work: the bytes are copied out, then the statement
    // goes before the guard, and parsing runs unlocked.
    const auto connection = fHost->Database().OwnConnection();
    THostSQLiteGuard guard(connection->Lock());
    EnsureSettingsTable(*connection);
    auto stmt = connection->Prepare(u"SELECT DATA FROM HOST_USER_SETTINGS WHERE LOGIN = ?1 AND SETTINGS_KEY = ?2");
    // Parameters count from 1, while result columns count from 0.
    stmt->BindText(1, owner);
    stmt->BindText(2, key);
    // Nothing stored under this key: params stays as the caller passed it.
    if (!stmt->Step()) return;
    data = stmt->ColumnBlob(0);
  }
  // Members go through a temporary list. The loop takes index 0 each time because every move
  // shortens that list: two members give counts of 2, 1, 0.
  TZtParameters stored;
  TBytesStream stream(data);
  stored.LoadFromSuperStream(&stream);
  while (stored.Count() > 0) params->Add(stored.GetParam(0));  // moves the member
}

void THostCompanyCache::WriteSettings(const String& owner, const String& key, TZtParameters* params) {
  TBytesStream stream;
  // Serialising happens before the lock is taken, so the connection is not held up by it.
  if (params) params->SaveToSuperStream(&stream);
  const TBytes data = stream.Bytes();
  const auto connection = fHost->Database().OwnConnection();
  THostSQLiteGuard guard(connection->Lock());
  EnsureSettingsTable(*connection);
  // Keeps one row per owner and key: a second save replaces the blob, with excluded.DATA naming
  // the value the insert tried to store.
  auto stmt = connection->Prepare(
      u"INSERT INTO HOST_USER_SETTINGS (LOGIN, SETTINGS_KEY, DATA) VALUES (?1, ?2, ?3) "
      u"ON CONFLICT (LOGIN, SETTINGS_KEY) DO UPDATE SET DATA = excluded.DATA");
  stmt->BindText(1, owner);
  stmt->BindText(2, key);
  stmt->BindBlob(3, data.data(), Integer(data.size()));
  stmt->Step();
}

}  // namespace zt::host
