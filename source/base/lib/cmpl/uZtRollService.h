// The roll service: how a control asks for a record from a roll's site.
// Controls call `ZtOpenClassRoll` (the roll of a class, through the host's
// roll provider in the context) or `ZtOpenRoll`; both make a new service
// object from the unit's registry under "ShowRoll" (`IZtShowRoll`) and
// answer whether the user confirmed a choice, with the chosen record in the
// parameters ("_ID", "_Text").
//
// The service registered by the unit (`TZtShowRoll`) shows the roll's site
// (the roll's cached site, else a new one made in the context) in one of
// three places: docked in the host's main window through the host's
// site-container provider, when the host offers one with a dock slot and
// the caller names the object that waits for the answer
// ("_AsyncRequestObject": the answer comes later as message 1690 through
// the site-request messenger, and "_AsyncRequest" is set); else in a large
// modal roll form when the site shows its detailed view ("_Detailed" asks
// for it), else in the small roll popup form. A modal form is shown again,
// for the same site and request, while the site closed it without an
// answer. Tests may exchange the registered service.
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

// Parameters of the service.
inline constexpr char16_t ZtRollParamDetailed[] = u"_Detailed";
inline constexpr char16_t ZtRollParamWithoutDecision[] = u"_WithoutDecision";
inline constexpr char16_t ZtRollParamAsyncRequestObject[] = u"_AsyncRequestObject";
inline constexpr char16_t ZtRollParamInOtherSlot[] = u"_InOtherSlot";
inline constexpr char16_t ZtRollParamRect[] = u"_Rect";
inline constexpr char16_t ZtRollParamRollMask[] = u"_RollMask";
inline constexpr char16_t ZtRollParamAsyncRequest[] = u"_AsyncRequest";
inline constexpr char16_t ZtRollParamExtendSiteCommand[] = u"_ExtendSiteCommand";
// The message a docked site's answer arrives with (WParam: the request).
inline constexpr Cardinal ZtMsgValidateRequestDone = 1690;

class TZtShowRoll : public TZtInterfacedObject, public virtual IZtShowRoll {
 public:
  ZT_INTERFACE_TABLE(TZtInterfacedObject, IZtShowRoll)
  bool Execute(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
               const String& siteCommand) override;

 protected:
  // Shows the form modally over the parent; its modal result.
  virtual Integer ShowForm(vcl::TCustomForm* form, vcl::TCustomForm* parentForm);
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
