#include "zt/zcl/uZCLDirectoryEdit.h"

#include "zt/zcl/uZCLFileDialogs.h"

namespace zt {

bool TZCLDirectoryEdit::ExecuteFileDialog(String& fileName) {
  if (!TZCLCustFileNameEdit::ExecuteFileDialog(fileName)) return false;
  String folder = fileName;
  if (!ZtBrowseForFolder(SZCLDirectoryEditCaption, folder, vcl::GetParentForm(this, true))) return false;
  fileName = folder;
  return true;
}

namespace {

rtl::PTypeInfo SelectDirOptsType() {
  static const rtl::TTypeInfo info = rtl::MakeSetTypeInfo(u"TSelectDirOpts", rtl::TypeInfo<vcl::TSelectDirOpt>());
  return &info;
}

}  // namespace

void InitializeZCLDirectoryEdit() {
  vcl::TStyleManager::RegisterStyleHook(TZCLDirectoryEdit::StaticClass(),
                                        vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
  rtl::RegisterPublishedClass<TZCLDirectoryEdit, vcl::TCustomMaskEdit>()
      .Property(u"DataField", &TZCLDirectoryEdit::DataField, &TZCLDirectoryEdit::SetDataField)
      .Property(
          u"DialogOptions", [](TZCLDirectoryEdit* e) { return Int64(e->DialogOptions().Bits()); },
          [](TZCLDirectoryEdit* e, Int64 bits) { e->SetDialogOptions(vcl::TSelectDirOpts::FromBits(UInt64(bits))); },
          SelectDirOptsType())
      .Property(u"InitialDir", &TZCLDirectoryEdit::InitialDir, &TZCLDirectoryEdit::SetInitialDir)
      .Property(u"Text", &TZCLDirectoryEdit::Text, &TZCLDirectoryEdit::SetText);
  vcl::RegisterClass(TZCLDirectoryEdit::StaticClass());
}

void FinalizeZCLDirectoryEdit() {
  vcl::UnRegisterClass(TZCLDirectoryEdit::StaticClass());
  rtl::UnregisterPublishedClass(typeid(TZCLDirectoryEdit));
  vcl::TStyleManager::UnRegisterStyleHook(TZCLDirectoryEdit::StaticClass(),
                                          vcl::StyleHookClass<TZCLCustEditStyleHook>(u"TZCLCustEditStyleHook"));
}

}  // namespace zt
