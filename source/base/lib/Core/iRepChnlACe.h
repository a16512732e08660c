// The report-channel registry: a process-wide service of the application
// context that keeps report channels by name. A channel knows, for each
// DataSet.Field of a report, the business class of the object IDs in that
// field, and the object space through which such objects load
// (uRepChnl.h). The expression evaluators ask it for the channel named by
// their `ReportChannel`; a grid creates a channel for its object space and
// drops it again.
//
// The host implements and registers the service; the framework only calls
// it.
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtObjectSpace;
class TZtReportChannelItem;

struct IZtReportChannelACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{2619DAC3-5BB9-4F20-B0EE-BC2EF87BA9EE}");
  // Registers a new channel bound to the object space; the name it answers
  // is accepted by GetChannel until DropChannel is called with it.
  virtual String CreateChannel(IZtObjectSpace* objectSpace) = 0;
  virtual void DropChannel(StringView name) = 0;
  // The entry of the channel registered under the name (the registry keeps
  // it), or nil.
  virtual TZtReportChannelItem* GetChannel(StringView name) = 0;
};

}  // namespace zt
