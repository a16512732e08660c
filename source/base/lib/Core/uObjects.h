// The framework configuration read from "ZANTOR.CFG" in the module's folder
// at module start: how the client reaches the application server and its
// storage, buffer sizes, time-outs, caching, proxy and feature switches.
// The settings are process-wide, filled once by the unit's initialisation
// (before any other thread of the module runs) and only read afterwards.
//
// Also here: ZtIntfSupports and the default server locale.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace zt {

// X(section, key, field, type, default when the file is read, initial value)
#define ZT_FRAMEWORK_CONFIG(X)                                                                     \
  X(Client, Local, Local, bool, true, false)                                                       \
  X(Client, ServerName, ServerName, String, String(), String())                                    \
  X(Client, RecvBufferSize, RecvBufferSize, Integer, 32768, 32768)                                 \
  X(Client, SendBufferSize, SendBufferSize, Integer, 32768, 32768)                                 \
  X(Client, RecvTimeout, RecvTimeout, Integer, -2, -2)                                             \
  X(Client, CheckIfDatabaseRunning, CheckIfDatabaseRunning, bool, true, true)                      \
  X(Client, QueryCaching, QueryCaching, bool, true, true)                                          \
  X(Client, QueryMoveSeldatCondition, QueryMoveSeldatCondition, bool, true, true)                  \
  X(Client, UserDefinedColumnsCache, UserDefinedColumnsCache, Integer, 150, 150)                   \
  X(Client, SeldatSweepInterval, SeldatSweepInterval, Integer, 60, 60)                             \
  X(Client, SeldatSweep, SeldatSweep, bool, false, false)                                          \
  X(Client, RestoreTransactionRecordCount, RestoreTransactionRecordCount, Integer, 250, 250)       \
  X(Client, RestoreTransactionByteCount, RestoreTransactionByteCount, Integer, 100000000, 100000000) \
  X(Client, SQLActionCacheDisabled, SQLActionCacheDisabled, bool, false, false)                    \
  X(Client, DefaultConnection, DefaultConnection, String, String(), String())                      \
  X(Client, PessimisticEditLock, PessimisticEditLock, bool, true, true)                            \
  X(Client, SaveAverageStorePrices, SaveAverageStorePrices, bool, true, true)                      \
  X(Client, AllowNegativeQuantityOnInventoryStoreDocsBatches,                                      \
    AllowNegativeQuantityOnInventoryStoreDocsBatches, bool, false, false)                          \
  X(Client, BusinessObjectEditLockTimeOut, BusinessObjectEditLockTimeOut, Integer, 600000, 600000) \
  X(Client, ValidateSameHeaderAmountLocalAmount, ValidateSameHeaderAmountLocalAmount, bool, true, true) \
  X(Client, UseSimpleFastSearch, UseSimpleFastSearch, bool, true, true)                            \
  X(Client, PDFFontHandlingAutoEmbed, PDFFontHandlingAutoEmbed, bool, false, false)                \
  X(Client, VELTOMsgNewCheckTime, VELTOMsgNewCheckTime, Integer, 60, 60)                           \
  X(Client, VELTOMsgNewInfoDisplayTime, VELTOMsgNewInfoDisplayTime, Integer, 15, 15)               \
  X(Client, AutoLayoutOn, AutoLayoutOn, bool, true, true)                                          \
  X(Client, AutoLayoutNeighborGap, AutoLayoutNeighborGap, Integer, 4, 4)                           \
  X(Client, AutoLayoutSameRowDiff, AutoLayoutSameRowDiff, Integer, 4, 4)                           \
  X(Client, AutoLayoutStretchPerc, AutoLayoutStretchPerc, Integer, 20, 20)                         \
  X(Client, POSMaxWaitTime, POSMaxWaitTime, Integer, 5, 5)                                         \
  X(Client, POSDebugLogDirectory, POSDebugLogDirectory, String, String(), String())                \
  X(Client, POSDebugDetails, POSDebugDetails, String, String(u"1"), String(u"1"))                  \
  X(Client, ShowWarningEmptyPasswordRepository, ShowWarningEmptyPasswordRepository, bool, true, true) \
  X(Client, CustomerPortalURLSubstitution, CustomerPortalURLSubstitution, String, String(), String()) \
  X(Client, UseJoinConditionStoreMenu, UseJoinConditionStoreMenu, bool, true, true)                \
  X(Client, UseJoinConditionStoreSpecificFilter, UseJoinConditionStoreSpecificFilter, bool, true, true) \
  X(Client, AutoSkipUpdateTables, AutoSkipUpdateTables, bool, false, false)                        \
  X(Client, ThrottleLatency, ThrottleLatency, Integer, 0, 0)                                       \
  X(Client, EditComplementaryDataOnStoreDocuments, EditComplementaryDataOnStoreDocuments, bool, false, false) \
  X(Client, ShowURLBeforeOpenHelp, ShowURLBeforeOpenHelp, bool, false, false)                      \
  X(Client, CallcentrumGUIPollInterval, CallcentrumGUIPollInterval, Integer, 100, 100)             \
  X(Client, EnableDetailedLoggingOfAmounts, EnableDetailedLoggingOfAmounts, bool, false, false)    \
  X(Client, AllowStoreDocRowInMultiPickingShippingList, AllowStoreDocRowInMultiPickingShippingList, bool, false, false) \
  X(Client, NoSetFontOnFiscalPrinter, NoSetFontOnFiscalPrinter, bool, false, false)                \
  X(Client, PositionAllowUseSmallerThanIndivisibleQuantity,                                        \
    PositionAllowUseSmallerThanIndivisibleQuantity, bool, false, false)                            \
  X(Client, AntiFlickerRedrawWindow, AntiFlickerRedrawWindow, bool, true, true)                    \
  X(Client, WebBrowserBlackList, WebBrowserBlackList, String, String(), String())                \
  X(Client, FallbackUserID, FallbackUserID, String, String(u"SUPER00000"), String(u"SUPER00000"))  \
  X(Server, ProviderType, ProviderType, Integer, 0, 0)                                             \
  X(Server, StorageDLL, StorageDLL, String, String(), String())                                    \
  X(Server, StorageFile, StorageFile, String, String(), String())                                  \
  X(Server, CheckSingleInstance, CheckSingleInstance, bool, true, true)                            \
  X(Server, MaxOpenedUnusedConnections, MaxOpenedUnusedConnections, Integer, 100, 100)             \
  X(Server, UnusedConnectionLifeTime, UnusedConnectionLifeTime, Integer, 60, 60)                   \
  X(Server, Port, Port, Integer, 8090, 8090)                                                       \
  X(Server, Locale, Locale, String, ZtServerLocaleForLocalization(), String())                     \
  X(Server, ServiceNameSuffix, ServiceNameSuffix, String, String(), String())                      \
  X(Server, RecvTimeout, ServerRecvTimeout, Integer, 60000, 60000)                                 \
  X(Server, GenOIDBiggerStep, GenOIDBiggerStep, bool, true, true)                                  \
  X(Server, QueryUnprepare, QueryUnprepare, bool, false, false)                                    \
  X(Server, AuthenticationDomain, AuthenticationDomain, String, String(), String())                \
  X(Server, Profiling, Profiling, bool, true, true)                                                \
  X(Server, SQLDataBlockSizeLimit, SQLDataBlockSizeLimit, Integer, 4096, 4096)                     \
  X(Server, OracleINITRANS, OracleINITRANS, bool, true, true)                                      \
  X(Server, OracleINITRANSTables, OracleINITRANSTables, Integer, 3, 3)                             \
  X(Server, OracleINITRANSIndexes, OracleINITRANSIndexes, Integer, 3, 3)                           \
  X(Server, KeepAliveTime, KeepAliveTime, Integer, 360, 360)                                       \
  X(Server, KeepAliveInterval, KeepAliveInterval, Integer, 1, 1)                                   \
  X(Server, PagingWithNLS, PagingWithNLS, bool, true, true)                                        \
  X(HttpProxy, AllowUseIndividualProxy, AllowUseIndividualProxy, bool, true, true)                 \
  X(HttpProxy, ProxyPort, ProxyPort, Integer, 0, 0)                                                \
  X(HttpProxy, ProxyServer, ProxyServer, String, String(), String())                               \
  X(HttpProxy, ProxyUser, ProxyUser, String, String(), String())                                   \
  X(HttpProxy, ProxyPassword, ProxyPassword, String, String(), String())                           \
  X(Scripting, AllowDeveloperScripting, AllowDeveloperScripting, bool, false, false)               \
  X(API, AllowDeveloperAPIEndpoints, AllowDeveloperAPIEndpoints, bool, false, false)               \
  X(Scheduler, AllowedClasses, AllowedClasses, String, String(), String())                         \
  X(Scheduler, MaxSlaveCount, MaxSlaveCount, Integer, -1, -1)

// The default server locale of the build's national localisation: Czech
// "cs_CZ.cp1250", Slovak "sk_SK.cp1250", Swiss "de_CH.utf8".
String ZtServerLocaleForLocalization();

struct TZtFrameworkConfig {
#define ZT_CONFIG_FIELD(section, key, field, type, def, initial) type field = initial;
  ZT_FRAMEWORK_CONFIG(ZT_CONFIG_FIELD)
#undef ZT_CONFIG_FIELD
  // StorageDLL resolved against the module's folder (empty until a read).
  String StorageDLLPath;
};

// The process-wide settings.
extern TZtFrameworkConfig ZtFrameworkConfig;

// Reads "ZANTOR.CFG" from the module's folder (ZRLZantorEnv::ZRLPackagePath).
void ZtLoadModuleConfig();
// Reads `folder` + "ZANTOR.CFG" into the settings ("\" in the folder read as
// "/"). Without the file, or without both a [Client] and a [Server]
// section, no key is read; the clamps after reading apply in every case. A
// file that exists but cannot be read raises the platform's file error.
// The proxy password stored scrambled (ProxyPasswordType=1) is unscrambled;
// a failure leaves it empty.
void ZtReadFrameworkConfig(StringView folder);

// `text`, or `def` when `text` is empty.
String ZtTextOrDefault(StringView text, StringView def);
// Whether `intf` answers `iid` (an assertion failure for none).
bool ZtIntfSupports(IInterface* intf, const TGUID& iid);

// Unit initialisation (once): ZtLoadModuleConfig. Finalisation releases the
// string settings.
void InitializeObjects();
void FinalizeObjects();

}  // namespace zt
