// The base of the profiler's area helpers: the code and full name of an
// area, the colours of its rows and how a recorded class and method text are
// shown. `TZtNullProfilerArea` is the helper the service makes on demand for
// a code nobody registered: it shows the texts as recorded, in the system
// colours, under the code as its full name.
#pragma once

#include "zt/profilere/iProfiler.h"

namespace zt {

class TZtProfilerArea : public TInterfacedObject, public virtual IZtProfilerArea {
 public:
  ZT_INTERFACE_TABLE(TInterfacedObject, IZtProfilerArea)

  // System colour references (resolved when painted): window text, window.
  static constexpr Integer SystemWindowTextColor = Integer(0xFF000008u);
  static constexpr Integer SystemWindowColor = Integer(0xFF000005u);

  // An empty code is an assertion failure "Area is not defined.".
  TZtProfilerArea(StringView aArea, StringView aFullAreaName);

  String GetAreaCode() override { return fArea; }
  String GetFullAreaName() override { return fFullAreaName; }
  // DoInitialize the first time only.
  void InitializeArea() override;

  // The call data's class / method text unchanged.
  String GetClassCaption(IZtProfilerMathodCallData* aCallData) override;
  String GetMethodCaption(IZtProfilerMathodCallData* aCallData) override;
  Integer GetFontColor() override { return SystemWindowTextColor; }
  Integer GetColor() override { return SystemWindowColor; }

 protected:
  virtual void DoInitialize() {}

 private:
  String fArea;
  bool fInitialized = false;
  String fFullAreaName;
};

class TZtNullProfilerArea : public TZtProfilerArea {
 public:
  using TZtProfilerArea::TZtProfilerArea;
};

}  // namespace zt
