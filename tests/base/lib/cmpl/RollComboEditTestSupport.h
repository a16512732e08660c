// What the tests of the roll combo edit share: an edit over the host
// stand-in's roll of firms on a form with a label that shows the firm's
// name, typing through the kernel's keys, and the client configuration's
// pause before suggestions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HostRollTesting.h"
#include "HostTesting.h"
#include "base/lib/cmpl/uZtCustRollComboEdit.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclKeyInputSupport.h"
#include "platform/vcl/VclSimulatedInput.h"
#include "platform/vcl/VclStdCtrls.h"
#include "zt/zrl/iAppContext.h"
#include "zt/zrl/uCfgReaderACe.h"
#include "zt/zrl/uZantorClientACe.h"

namespace rolledittest {

using namespace zt;

// A roll combo edit of firms.
class TFirmRollEdit : public TZtCustRollComboEdit {
 public:
  explicit TFirmRollEdit(vcl::TComponent* owner, bool multiChoice = false) : TZtCustRollComboEdit(owner) {
    SetClassID(host::testing::FirmsRollClass);
    SetMultiChoice(multiChoice);
  }
  using TZtCustRollComboEdit::SetMultiChoice;
};

// The client's configuration in `context` gives `ms` as the pause before
// suggestions (a configuration file `name` in the test's temporary folder);
// answers the pause the client read.
inline Integer UseWhispererDelay(const IPtr<IZtApplicationContext>& context, Integer ms, const std::string& name) {
  const std::filesystem::path cfg = std::filesystem::path(::testing::TempDir()) / name;
  std::ofstream(cfg) << "[Client]\nDelayToShowWhisperer=" << ms << "\n";
  ZtSetZantorConfigFileName(rtl::Utf8ToString(cfg.string()));
  IPtr<IZtZantorClientACe> client(static_cast<IZtZantorClientACe*>(NewObject<TZtZantorClientACE>()));
  IntfCast<IZtApplicationContextInternals>(context)->RegisterExtension(IZtZantorClientACe::IID, client.get());
  const Integer read = ContextQuery<IZtZantorClientACe>(context.get())->GetDelayToShowWhisperer();
  ZtSetZantorConfigFileName(u"");
  return read;
}

// The host with its roll of firms, and a shown form "Faktúra" with the
// edit of firms focused and its label.
class TRollEditFormTest : public ::testing::Test, protected vcltest::TKeyTyping {
 protected:
  TRollEditFormTest() { host::testing::LoadFirmsRoll(f.Host()); }
  // A new form in place of the one shown; the edit chooses several firms
  // with `multiChoice`.
  void MakeForm(bool multiChoice = false) {
    FreeForm();
    Form = rtl::NewObject<vcl::TForm>(nullptr);
    Form->SetCaption(u"Faktúra");
    Form->SetBounds(100, 100, 420, 200);
    Edit = rtl::NewObject<TFirmRollEdit>(Form, multiChoice);
    Edit->SetName(u"edtFirm");
    Edit->SetBounds(10, 10, 200, 23);
    Edit->SetParent(Form);
    Edit->OnGetContext = rtl::MethodOf<&TRollEditFormTest::Context>(this);
    Label = rtl::NewObject<vcl::TLabel>(Form);
    Label->SetParent(Form);
    Label->SetBounds(220, 14, 180, 16);
    Edit->SetConnectedControl(Label);
    Edit->SetConnectedControlField(u"NAME");
  }
  // Shows the form with the edit focused.
  void ShowForm() {
    Form->Show();
    Edit->SetFocus();
    Pump();
  }
  void FreeForm() {
    if (!Form) return;
    rtl::FreeObject(Form);
    Form = nullptr;
    Pump();
  }

 public:
  IPtr<IZtContext> Context(rtl::TObject*) { return f.Host().UserContext(); }

 protected:
  void Choose(StringView id) {
    Edit->SetDataText(String(id));
    Pump();
  }

  host::testing::THostFixtureBase f;
  vcl::TForm* Form = nullptr;
  TFirmRollEdit* Edit = nullptr;
  vcl::TLabel* Label = nullptr;
};

}  // namespace rolledittest
