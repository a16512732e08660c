// The control interfaces through which tab sheets and page controls are
// recognised, whatever class implements them, and the marker of the roll
// popup forms.
#pragma once

#include "platform/rtl/RtlInterface.h"
#include "platform/rtl/RtlTypes.h"

namespace vcl {
class TWinControl;
}

namespace zt {

using rtl::IInterface;
using rtl::IPtr;
using rtl::String;
using rtl::TGUID;

struct IZCLTabSheet;

struct IZtWinControl : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{862EFB89-FCB8-415C-AA17-52B744FC7C35}");
  virtual vcl::TWinControl* GetParent() = 0;
  virtual void SetParent(vcl::TWinControl* value) = 0;
  virtual vcl::TWinControl* GetControl() = 0;
  virtual String TabbedParentPath() = 0;
  virtual bool IsOnVisiblePage() = 0;
};

struct IZCLPageControl : virtual IZtWinControl {
  static constexpr TGUID IID = TGUID::Parse("{F217E5FE-77CA-4D16-8DD8-4E2DAAF06533}");
  // Makes the page active; whether it became so.
  virtual bool ZtSetActivePage(IZCLTabSheet* page) = 0;
  virtual IPtr<IZCLTabSheet> GetActivePage() = 0;
  virtual void SetActivePage(IZCLTabSheet* value) = 0;
};

struct IZCLTabSheet : virtual IZtWinControl {
  static constexpr TGUID IID = TGUID::Parse("{09E563F5-C024-482B-96B3-FA47733459FD}");
  virtual IPtr<IZCLPageControl> GetPageControl() = 0;
};

// What a form or frame says of editing: a page control that changes its
// page makes the new page's frame read-only when editing is not allowed.
struct IZtEditState : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{3A764B2C-2BA6-4191-9759-F4570AFC77AA}");
  virtual bool EditingAllowed() = 0;
};

// Marks a control that keeps Alt plus a character for itself while it has
// the focus: page controls then leave their tab accelerators alone.
struct IZtNoProcessTabHotKey : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{ED0FB0E0-604C-4BF0-BB9A-31036357DFA0}");
};

// Marks the roll popup forms.
struct IZCLRollPopupForm : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{399AEC3C-85A9-4393-A0D4-AFB918607D4C}");
};

}  // namespace zt
