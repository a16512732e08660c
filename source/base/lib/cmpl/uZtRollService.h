// The roll service: how a control asks for a record from a roll's site.
// Controls call `ZtOpenClassRoll` (the roll of a class, through the host's
// roll provider in the context) or `ZtOpenRoll`; both make a new service
// object from the unit's registry under "ShowRoll" (`IZtShowRoll`) and
// answer whether the user confirmed a choice, with the chosen record in the
// parameters ("_ID", "_Text"). A service that answers later sets
// "_AsyncRequest" and delivers the answer through the site-request
// messenger. The host (or a test) registers the service it offers.
#pragma once

#include "base/lib/Core/Roll.Interfaces.h"
#include "base/lib/Core/uSimpleIOC.h"
#include "platform/vcl/VclForms.h"

namespace zt {

inline constexpr char16_t ZtShowRollServiceName[] = u"ShowRoll";

struct IZtShowRoll : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{7D5CD5D4-C98A-4C83-BF91-672C630D800C}");
  virtual bool Execute(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
                       const String& siteCommand) = 0;
};

// The unit's registry (made by its start-up).
IPtr<IZtSimpleIOC> ZtRollServiceIOC();

bool ZtOpenRoll(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
                const String& siteCommand);
// The context must offer the roll provider (else the interface-query
// error).
bool ZtOpenClassRoll(IZtContext* context, vcl::TCustomForm* parentForm, const TGUID& classID, TZtParameters* params,
                     Integer mask, const String& siteCommand);

void InitializeZtRollService();
void FinalizeZtRollService();

}  // namespace zt
