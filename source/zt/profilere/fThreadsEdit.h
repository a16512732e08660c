// The thread-list dialog of the profiling window: a memo with one thread id
// per line, OK and Storno. The window keeps the dialog (and so the memo's
// text) for its whole life and shows it modally when the user edits the
// list of threads to record.
#pragma once

#include "platform/vcl/VclForms.h"

namespace zt {

class TZCLButton;
class TZCLMemo;
class TZCLPanel;

class TfrmThreadsEditor : public vcl::TForm {
  VCL_CLASS(TfrmThreadsEditor, vcl::TForm)
 public:
  explicit TfrmThreadsEditor(vcl::TComponent* aOwner = nullptr);
  ~TfrmThreadsEditor() override;

  TZCLMemo* memThreads = nullptr;
  TZCLPanel* pnBottom = nullptr;
  TZCLPanel* pnButtons = nullptr;
  TZCLButton* btnOK = nullptr;
  TZCLButton* btnCancel = nullptr;

 private:
  void FormShow(rtl::TObject* aSender);
};

}  // namespace zt
