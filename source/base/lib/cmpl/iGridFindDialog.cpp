/*
 * Gets the grids' find dialog from the top context's object factory and forwards calls to it,
 * requesting the object anew each time. The Execute hooks use MakeGridFindDialog, whose casts
 * raise when the factory or interface is lacking. The Try hooks use TryMakeGridFindDialog, which
 * gives nil in those cases, so they return false. CanExecute makes the same test without running
 * the dialog.
 */
#include "base/lib/cmpl/iGridFindDialog.h"

#include "base/lib/Core/Backend.Types.h"
#include "zt/zrl/iAppContext.h"

namespace zt {

namespace {

IPtr<IZtGridFindDialog> MakeGridFindDialog() {
  const IPtr<IZtObjectFactoryACe> factory = IntfCast<IZtObjectFactoryACe>(ZtTopContext());
  return IntfCast<IZtGridFindDialog>(factory->CreateObject(CLSID_ZtGridFindDialog));
}

}  // namespace

void CFxGridFindDialog::ExecuteDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields) {
  MakeGridFindDialog()->ExecuteDBGridFindDialog(context, grid, addFields);
}

void CFxGridFindDialog::ExecuteMultiGridFindDialog(TObject* grid) {
  MakeGridFindDialog()->ExecuteMultiGridFindDialog(grid);
}

namespace {

// The dialog where the host makes it, else nil (nothing raised).
IPtr<IZtGridFindDialog> TryMakeGridFindDialog() {
  const IPtr<IZtObjectFactoryACe> factory = ContextQuery<IZtObjectFactoryACe>(ZtTopContext().get());
  if (!factory) return nullptr;
  const IPtr<IInterface> made = factory->CreateObject(CLSID_ZtGridFindDialog);
  IPtr<IZtGridFindDialog> dialog;
  // The factory's result is tested before it is queried, so a nil object also ends as nil.
  if (!made || !Supports(made.get(), dialog)) return nullptr;
  return dialog;
}

}  // namespace

bool CFxGridFindDialog::TryDBGridFindDialog(IZtContext* context, TObject* grid, StringView addFields) {
  const IPtr<IZtGridFindDialog> dialog = TryMakeGridFindDialog();
  if (!dialog) return false;
  dialog->ExecuteDBGridFindDialog(context, grid, addFields);
  // True says that the dialog ran, not that a value was found.
  return true;
}

bool CFxGridFindDialog::TryMultiGridFindDialog(TObject* grid) {
  const IPtr<IZtGridFindDialog> dialog = TryMakeGridFindDialog();
  if (!dialog) return false;
  dialog->ExecuteMultiGridFindDialog(grid);
  return true;
}

bool CFxGridFindDialog::CanExecute() {
  // An rtl::Exception raised while the factory is asked counts as "cannot execute".
  try {
    const IPtr<IZtObjectFactoryACe> factory = ContextQuery<IZtObjectFactoryACe>(ZtTopContext().get());
    if (!factory) return false;
    const IPtr<IInterface> made = factory->CreateObject(CLSID_ZtGridFindDialog);
    IPtr<IZtGridFindDialog> dialog;
    return made && Supports(made.get(), dialog);
  } catch (const rtl::Exception&) {
    return false;
  }
}

}  // namespace zt
