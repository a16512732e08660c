// The moniker data item that holds its own moniker: a row of a data
// collection over one business object of the host, keyed by the moniker's
// object id or by one of its additional keys (the collection's `Order`).
#pragma once

#include "base/lib/Core/uDataCol.h"

namespace zt {

class TZtMonikerStandaloneData : public TZtMonikerData {
 public:
  // The moniker is set as by SetMoniker (nil is allowed).
  explicit TZtMonikerStandaloneData(const IPtr<IZtBusinessMoniker>& moniker = nullptr);

  // Stores a different moniker, then DataChanged.
  void SetMoniker(const IPtr<IZtBusinessMoniker>& value);

  // Empty without a collection; the object id while the collection's
  // Order is 0 or less; otherwise the additional key Order - 1.
  String GetKey() override;
  // Empty unless the collection is grouped; then the additional key named
  // by the collection's group key name.
  String GetGroupKey() override;
  // Through the moniker's keys interface, which the moniker must answer
  // (EIntfCastError otherwise).
  String GetAdditionalKey(Integer index) override;
  // The key of that name (ignoring case); an unknown name reads index -1.
  String GetAdditionalKeyByName(StringView name) override;
  // The first key whose expression equals `expression` (ignoring case);
  // empty when there is none or the moniker has no keys interface.
  String GetAdditionalKeyByExpression(StringView expression) override;
  IPtr<IZtBusinessMoniker> GetMoniker() override { return fMoniker; }
  String GetMonikerOID() override;
  bool HasMoniker() override { return fMoniker != nullptr; }
  // Tells the collection that the key and the group key may have changed.
  void DataChanged() override;

 private:
  IPtr<IZtBusinessMoniker> fMoniker;
};

}  // namespace zt
