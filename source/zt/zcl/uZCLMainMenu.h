// The framework's main menu classes: the platform's main menu as it is,
// the base of the product main menu.
#pragma once

#include "platform/vcl/VclMenus.h"

namespace zt {

class TZCLCustMainMenu : public vcl::TMainMenu {
  VCL_CLASS(TZCLCustMainMenu, vcl::TMainMenu)
  explicit TZCLCustMainMenu(vcl::TComponent* owner = nullptr) : vcl::TMainMenu(owner) {}
};

class TZCLMainMenu : public TZCLCustMainMenu {
  VCL_CLASS(TZCLMainMenu, TZCLCustMainMenu)
  explicit TZCLMainMenu(vcl::TComponent* owner = nullptr) : TZCLCustMainMenu(owner) {}
};

}  // namespace zt
