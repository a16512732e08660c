// The stand-alone moniker data item.
#include "base/lib/Core/uMonikerStandaloneData.h"

#include "base/lib/Core/iBOHostInterfaces.h"
#include "base/lib/Core/uCoreFunc.h"

namespace zt {

// Supplies the key and group key of a collection row from the moniker it holds. Both are worked
// out afresh on each request: the owning collection's order or group key name selects the value,
// which then comes from the moniker's object id or its keys interface. Replacing the moniker
// notifies the collection, since values read earlier may no longer match.
TZtMonikerStandaloneData::TZtMonikerStandaloneData(const IPtr<IZtBusinessMoniker>& moniker) {
  SetMoniker(moniker);
}

void TZtMonikerStandaloneData::SetMoniker(const IPtr<IZtBusinessMoniker>& value) {
  // Setting the moniker already held ends here, so the collection gets no needless notification.
  if (fMoniker == value) return;
  fMoniker = value;
  DataChanged();
}

String TZtMonikerStandaloneData::GetKey() {
  IZtCustomDataCollection* collection = Collection();
  if (!collection) return String();
  const Integer order = collection->GetOrder();
  // Additional keys count from 1 in the order but from 0 in the moniker: order 1 reads index 0,
  // order 3 reads index 2.
  if (order <= 0) return GetMonikerOID();
  return GetAdditionalKey(order - 1);
}

String TZtMonikerStandaloneData::GetGroupKey() {
  IZtCustomDataCollection* collection = Collection();
  if (!collection || !collection->GetGrouped()) return String();
  return GetAdditionalKeyByName(GetGroupKeyName());
}

String TZtMonikerStandaloneData::GetAdditionalKey(Integer index) {
  return IntfCast<IZtBusinessMonikerKeys>(fMoniker)->GetKeyValue(index);
}

String TZtMonikerStandaloneData::GetAdditionalKeyByName(StringView name) {
  IPtr<IZtBusinessMonikerKeys> keys = IntfCast<IZtBusinessMonikerKeys>(fMoniker);
  IPtr<IZtKeysDefinition> definition = keys->GetKeysDefinition();
  const Integer index = definition ? definition->GetKeyDescriptions()->IndexOfName(name) : -1;
  return keys->GetKeyValue(index);
}

String TZtMonikerStandaloneData::GetAdditionalKeyByExpression(StringView expression) {
  IPtr<IZtBusinessMonikerKeys> keys;
  // A nil moniker gives an empty text here, whereas GetMonikerOID raises the cast error for it.
  if (!fMoniker || !Supports<IZtBusinessMonikerKeys>(fMoniker.get(), keys)) return String();
  IPtr<IZtKeysDefinition> definition = keys->GetKeysDefinition();
  if (!definition) return String();
  TZtKeyDescriptions* descriptions = definition->GetKeyDescriptions();
  for (Integer i = 0; i < descriptions->Count(); ++i) {
    if (CFxString::AnsiSame(descriptions->GetItem(i).Expression(), expression)) return keys->GetKeyValue(i);
  }
  return String();
}

String TZtMonikerStandaloneData::GetMonikerOID() {
  if (!fMoniker) ThrowIntfCastError();
  return fMoniker->GetOID();
}

void TZtMonikerStandaloneData::DataChanged() {
  NotifyCollection(deChangeKey);
  NotifyCollection(deChangeGroupKey);
}

}  // namespace zt
