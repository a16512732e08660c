// The choice dialog: a small modal form that lets the user pick one of
// several texts with radio buttons, with an optional help button and a
// hint line under the choices that follows the chosen item.
//
// `ZtChoiceDialog` builds, sizes and places the form (centred on the work
// area of the monitor of the parent form, else of the dialog itself), runs
// it modally and answers the index of the chosen text in the items given,
// or -1 when the dialog was cancelled (Storno, Escape, the close box).
// Empty items are left out; the preselected index follows them.
#pragma once

#include <vector>

#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"

namespace zt {

class TZCLButton;
class TZCLLabel;
class TZCLPanel;
class TZtRadioGroup;

class TChoiceDialogForm : public vcl::TForm {
  VCL_CLASS(TChoiceDialogForm, vcl::TForm)
 public:
  explicit TChoiceDialogForm(vcl::TComponent* owner = nullptr);
  ~TChoiceDialogForm() override;

  TZCLPanel* pnClient = nullptr;
  TZtRadioGroup* rgChoices = nullptr;
  TZCLPanel* pnAllBottom = nullptr;
  TZCLPanel* pnInfo = nullptr;
  TZCLLabel* lblInfo = nullptr;
  TZCLPanel* pnBottom = nullptr;
  TZCLPanel* pnButtons = nullptr;
  TZCLButton* btnOK = nullptr;
  TZCLButton* btnCancel = nullptr;
  TZCLPanel* pnHelp = nullptr;
  TZCLButton* btnHelp = nullptr;

  // The hint of the item at `index` (below 0: the first, past the hints:
  // the last) becomes the info text; no hints or an empty one keep it.
  void SetHintIndex(Integer index);
  rtl::TStringList* Hints() const { return fHints; }
  Integer HelpContext() const { return fHelpContext; }
  void SetHelpContext(Integer value) { fHelpContext = value; }

 protected:
  void CreateParams(vcl::TCreateParams& params) override;

 private:
  friend Integer ZtChoiceDialog(vcl::TCustomForm*, StringView, const std::vector<String>&, Integer, Integer,
                                StringView);
  void FormCreate(rtl::TObject*);
  void FormDestroy(rtl::TObject*);
  void btnOKClick(rtl::TObject*);
  void btnHelpClick(rtl::TObject*);
  void rgChoicesClick(rtl::TObject*);
  void ChoiceDblClick(rtl::TObject*);

  Integer fHelpContext = 0;
  rtl::TStringList* fHints = nullptr;
};

// The index in `items` of the chosen text, -1 when cancelled. `hints`: one
// hint per line, empty for none; `helpContext` below 1: no help button.
Integer ZtChoiceDialog(vcl::TCustomForm* parentForm, StringView caption, const std::vector<String>& items,
                       Integer index, Integer helpContext, StringView hints);

}  // namespace zt
