// The host's find dialog for the grids. The dialog is no part of this
// library: the application context's object factory makes it on demand by
// its class ID, and the grids reach it only through the hooks below.
#pragma once

#include "base/lib/Core/iZantor.h"
#include "platform/rtl/RtlInterface.h"

namespace zt {

// Class ID under which the object factory makes the find dialog.
inline constexpr TGUID CLSID_ZtGridFindDialog = TGUID::Parse("{D551BB27-A2AB-44E0-BA8F-71C25A1C705A}");

struct IZtGridFindDialog : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}");
  // Finds a value in a framework DB grid; `addFields` names fields beyond
  // the grid's columns that the dialog offers too.
  virtual void ExecuteDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields) = 0;
  virtual void ExecuteMultiGridFindDialog(TObject* grid) = 0;
};

// Each hook takes the top application context's object factory, has it
// make the dialog, and passes its arguments on unchanged. Nothing is
// caught: a context without the factory or an object without the service
// raises the interface-cast error, and the dialog's own errors pass on.
class CFxGridFindDialog {
 public:
  CFxGridFindDialog() = delete;
  static void ExecuteDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields);
  static void ExecuteMultiGridFindDialog(TObject* grid);
  // The same where the host makes the dialog (the object is made once and
  // asked for the dialog); false, with nothing done or raised, where it
  // does not, so that a key asks as the navigator's button does.
  static bool TryDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields);
  static bool TryMultiGridFindDialog(TObject* grid);
  // The dialog can be made: the top context has the object factory, and
  // what it makes under the class ID is the find dialog. Asks the factory
  // for one (and drops it); raises nothing.
  static bool CanExecute();
};

}  // namespace zt
