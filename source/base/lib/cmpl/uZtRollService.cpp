#include "base/lib/cmpl/uZtRollService.h"

namespace zt {

namespace {
IPtr<IZtSimpleIOC>* gRollServiceIOC = nullptr;
}

IPtr<IZtSimpleIOC> ZtRollServiceIOC() { return gRollServiceIOC ? *gRollServiceIOC : nullptr; }

bool ZtOpenRoll(IZtContext* context, vcl::TCustomForm* parentForm, IZtRoll* roll, TZtParameters* params,
                const String& siteCommand) {
  IPtr<IZtSimpleIOC> ioc = ZtRollServiceIOC();
  ZT_ASSERT_MSG(ioc, u"uZtRollService");
  IPtr<IZtShowRoll> service = ioc->NewAs<IZtShowRoll>(ZtShowRollServiceName);
  return service->Execute(context, parentForm, roll, params, siteCommand);
}

bool ZtOpenClassRoll(IZtContext* context, vcl::TCustomForm* parentForm, const TGUID& classID, TZtParameters* params,
                     Integer mask, const String& siteCommand) {
  IPtr<IZtRoll> roll = IntfCast<IZtRollProvider>(IPtr<IInterface>(context))->GetRoll(classID, mask);
  return ZtOpenRoll(context, parentForm, roll.get(), params, siteCommand);
}

void InitializeZtRollService() {
  if (!gRollServiceIOC) gRollServiceIOC = new IPtr<IZtSimpleIOC>(ZtNewSimpleIOC());
}

void FinalizeZtRollService() {
  delete gRollServiceIOC;
  gRollServiceIOC = nullptr;
}

}  // namespace zt
