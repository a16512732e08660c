// The framework's file dialogs.
#include "zt/zcl/uZCLFileDialogs.h"

#include "platform/vcl/VclDialogs.h"
#include "zt/zcl/uHelperTWinControl.h"
#include "zt/zrl/iZRLThreadHelper.h"

namespace zt {

namespace {

// Veils a parent form while a dialog is up over it.
class TFileDialogVeil {
 public:
  explicit TFileDialogVeil(vcl::TCustomForm* parent) {
    // A dialog that will be refused veils nothing.
    if (!parent || !vcl::CanShowModal()) return;
    const IPtr<IZtApplicationContext> context = ZtTopContext();
    if (!context) return;
    BlurDialog(parent, context.get());
    fParent = parent;
  }
  ~TFileDialogVeil() {
    if (fParent) UnblurDialog(fParent);
  }
  TFileDialogVeil(const TFileDialogVeil&) = delete;
  TFileDialogVeil& operator=(const TFileDialogVeil&) = delete;

 private:
  vcl::TCustomForm* fParent = nullptr;
};

}  // namespace

// --- the folder browser ------------------------------------------------------------------

bool ZtBrowseForFolder(StringView caption, String& directory, vcl::TCustomForm* parentForm) {
  TFileDialogVeil veil(parentForm);
  String chosen = directory;
  if (!vcl::SelectDirectory(caption, u"", chosen, {vcl::sdNewUI, vcl::sdShowEdit, vcl::sdValidateDir}, parentForm))
    return false;
  directory = chosen;
  return true;
}

bool ZtCallOnMainThread(const std::function<bool()>& func) {
  return ZRLThreadHelper::CallOnMainThread([&] { return func(); });
}

bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func) {
  String t = text;
  Integer n = number;
  struct TCopyBack {
    String& Text;
    Integer& Number;
    String& T;
    Integer& N;
    ~TCopyBack() {
      Text = T;
      Number = N;
    }
  } copyBack{text, number, t, n};
  return ZRLThreadHelper::CallOnMainThread([&] { return func(t, n); });
}

}  // namespace zt
