// Operations and user rights.
//
// The operations registry is a process-wide table from operation GUID to
// its Slovak name, filled once at start-up (the unit's initialisation) and
// read afterwards without a lock; it names operations in rights texts.
//
// The rights check asks the host whether the logged-in user may perform an
// operation at a security point, builds a readable description of what was
// checked and lets the system-event script overrule the answer. It fails
// closed: the answer is "allowed" only when the host has no such point
// (error 3105) or the point does not list the operation; any other failure
// on the way, and an operation index beyond the 32 bits of the access mask,
// is "not allowed". A lost connection to the application server
// (ETCPDisconnected) always reaches the caller.
#pragma once

#include <vector>

#include "base/lib/Core/iSecureX.h"
#include "base/lib/Core/iZantor.h"
#include "zt/zrl/iLocalization.h"

namespace zt {

inline constexpr Integer ZtSecurityPointNotFoundCode = 3105;
inline constexpr char16_t SZtSecurityPointNotFound[] = u"SecurityPointNotFound";
inline constexpr char16_t SZtUndefinedOperation[] = u"Nedefinované";
inline constexpr char16_t SZtCanBasePerformOperationHook[] = u"_CanBasePerformOperation_Hook";

// Sets the name of the operation (an empty name removes it); nothing while
// the table does not exist.
void ZtStoreOperationName(const TGUID& operation, StringView name);
// The stored name, or "Nedefinované" (no table, unknown or empty). Never
// fails.
String ZtLookupOperationName(const TGUID& operation);
// Stores every operation row of this build (localisation and edition).
void ZtRegisterAllOperations();
// The same for a given localisation and edition; a localisation outside
// the known kinds is an assertion failure (before anything is stored).
void ZtRegisterOperations(CFxLocalization::TKind localization, bool k1Edition);
// The GUIDs of every operation row, in table order, whether stored in this
// build or not.
std::vector<TGUID> ZtAllOperationIds();

// The point of that GUID; none raises ZtHiddenError 3105
// "SecurityPointNotFound" (esFatal).
IPtr<IZtSecurityPoint> ZtGetSecurityPoint(IZtSecurityDefinitionManager* definitions,
                                          const TGUID& point);
// The operation's index within the point (`pointId` packed or braced);
// errors pass on.
Integer ZtGetPointOperationIndex(IZtContext* context, StringView pointId, const TGUID& operation);
// Whether the user may perform the operation at the point (see above).
bool ZtIsOperationAllowed(IZtContext* context, StringView pointId, const TGUID& operation);
bool ZtIsOperationAllowed(IZtContext* context, const TGUID& point, const TGUID& operation);
// "group->point->operation", or empty when anything on the way fails.
String ZtDescribeSecuredOperation(IZtContext* context, StringView pointId, const TGUID& operation);

// The table's life: created empty and filled by the initialisation, freed
// by the finalisation.
void InitializeOperations();
void FinalizeOperations();

}  // namespace zt
