// The contracts between the framework's GUI code and its GUI services: the
// GUI services of a project context, their dialog services and the parent
// forms they hand out. Forms travel as objects (the platform's forms).
#pragma once

#include "zt/zrl/iAppContext.h"

namespace zt {

struct IZtParentForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{D6E19C0C-AD85-42A6-9AE5-5661742D403B}");
  // Shows the dialog modally over this parent; its modal result.
  virtual Integer ShowModalOnMe(TObject* dialog) = 0;
  virtual TObject* GetParentForm() = 0;
};

struct IZtDialogServices : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{88EFF80D-25D2-4DEF-9095-94832ACBA94E}");
  virtual IPtr<IZtParentForm> NewParentForm(TObject* parentForm) = 0;
};

struct IZtGUIServicesACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{929948D2-6BE0-48D2-B301-73F5E53B06DE}");
  virtual IPtr<IZtDialogServices> GetDialogServices() = 0;
  virtual void SetDialogServices(IZtDialogServices* value) = 0;
  virtual bool AdjustControlsNeeded() = 0;
};

}  // namespace zt
