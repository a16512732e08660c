// The context container of a frame: a query it cannot answer itself goes to
// the added context objects in the order they were added.
#pragma once

#include "zt/zcl/iFrameContextContainer.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/uZtObjects.h"

namespace zt {

class TZtFrameContextContainer : public TZtInterfacedObject, public virtual IZtFrameContextContainer {
 public:
  using inherited = TZtInterfacedObject;
  TZtFrameContextContainer();
  ~TZtFrameContextContainer() override;

  // Its own interfaces, else the first added object that supports `iid`.
  HResult QueryInterface(const TGUID& iid, void** obj) noexcept override;
  void Add(std::span<const IPtr<IInterface>> items) override;

 private:
  IPtr<IZtList<IPtr<IInterface>>> fItems;
};

}  // namespace zt
