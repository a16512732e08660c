// The order-by dialog hooks: each call has the application's object
// factory make the dialog by its class ID, passes its arguments on
// unchanged and gives back the dialog's answer, with the in-memory dialog's
// choice of columns and direction; the dialog is released afterwards, also
// when it fails; without the factory or the service the cast raises.
#include "base/lib/cmpl/iOrderByDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/cmpl/DialogHookTestSupport.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/RtlStringList.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"

namespace {

using namespace dialoghooktest;

struct TObdCall {
  std::string What;
  vcl::TForm* Form;
  vcl::TWinControl* Control;
  rtl::TStrings* Params;
  String Source;
  IZtContext* Context;
};
struct TObdScript {
  std::vector<TObdCall> Calls;
  bool Answer = false;
  bool Fail = false;
  Integer Alive = 0;
};

class TObdDialog : public rtl::TInterfacedObject, public virtual IZtOrderByDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtOrderByDialog)
  explicit TObdDialog(TObdScript* script) : fScript(script) { ++fScript->Alive; }
  ~TObdDialog() override { --fScript->Alive; }
  bool Execute(IZtDynamicSQL*, vcl::TForm* form, vcl::TWinControl* control, rtl::TStrings* params,
               StringView source) override {
    return Note({"sql", form, control, params, String(source), nullptr});
  }
  bool Execute(IZtDatasetProvider*, IZtObjectSpace*, vcl::TForm* form, vcl::TWinControl* control,
               rtl::TStrings* params, StringView source) override {
    return Note({"provider", form, control, params, String(source), nullptr});
  }
  bool ExecuteMemoryDialog(IZtContext* context, String& sorted, bool& descending, rtl::TStrings* all,
                           vcl::TWinControl* parent) override {
    const bool answer = Note({"memory", nullptr, parent, all, sorted, context});
    sorted = u"NAZOV;CISLO";
    descending = !descending;
    return answer;
  }

 private:
  bool Note(TObdCall call) {
    fScript->Calls.push_back(std::move(call));
    if (fScript->Fail) throw rtl::Exception(u"triedenie zlyhalo");
    return fScript->Answer;
  }
  TObdScript* fScript;
};

IPtr<IInterface> ObdMake(void* script) {
  return IPtr<IInterface>(
      static_cast<IZtOrderByDialog*>(rtl::NewObject<TObdDialog>(static_cast<TObdScript*>(script))));
}

struct TObdFormFree {
  void operator()(vcl::TForm* f) const { rtl::FreeObject(f); }
};

TEST(OrderByDialogHook, EachCallMakesTheDialogAndGivesBackItsAnswer) {
  vcl::UseHeadlessBackend();
  TDhFactoryScope scope;
  TObdScript script;
  scope.Factory->ClassId = CLSID_ZtOrderByDialog;
  scope.Factory->Make = ObdMake;
  scope.Factory->MakeData = &script;
  std::unique_ptr<vcl::TForm, TObdFormFree> form(rtl::NewObject<vcl::TForm>(nullptr));
  rtl::TStringList params, columns;
  columns.Add(u"CISLO=Číslo");
  const IPtr<IZtContext> context(static_cast<IZtContext*>(rtl::NewObject<TDhContext>()));

  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "confirmed" : "cancelled");
    script.Calls.clear();
    script.Answer = answer;
    EXPECT_EQ(CFxOrderByDialog::Execute(static_cast<IZtDynamicSQL*>(nullptr), form.get(), form.get(), &params, u"MAIN"),
              answer);
    EXPECT_EQ(CFxOrderByDialog::Execute(static_cast<IZtDatasetProvider*>(nullptr), nullptr, form.get(), nullptr,
                                        nullptr, u"DETAIL"),
              answer);
    String sorted = u"CISLO";
    bool descending = false;
    EXPECT_EQ(CFxOrderByDialog::ExecuteMemoryDialog(context.get(), sorted, descending, &columns, form.get()), answer);
    EXPECT_EQ(sorted, u"NAZOV;CISLO") << "the dialog's choice comes back";
    EXPECT_TRUE(descending);
    ASSERT_EQ(script.Calls.size(), 3u);
    EXPECT_EQ(script.Calls[0].What, "sql");
    EXPECT_EQ(script.Calls[0].Form, form.get());
    EXPECT_EQ(script.Calls[0].Control, form.get());
    EXPECT_EQ(script.Calls[0].Params, &params);
    EXPECT_EQ(script.Calls[0].Source, u"MAIN");
    EXPECT_EQ(script.Calls[1].What, "provider");
    EXPECT_EQ(script.Calls[1].Control, nullptr);
    EXPECT_EQ(script.Calls[1].Source, u"DETAIL");
    EXPECT_EQ(script.Calls[2].What, "memory");
    EXPECT_EQ(script.Calls[2].Context, context.get());
    EXPECT_EQ(script.Calls[2].Params, &columns);
    EXPECT_EQ(script.Calls[2].Source, u"CISLO") << "the current order goes in";
    EXPECT_EQ(script.Alive, 0) << "each dialog is released after its call";
  }
  EXPECT_EQ(scope.Factory->Asked.size(), 6u);

  script.Fail = true;
  String sorted;
  bool descending = false;
  EXPECT_THROW(CFxOrderByDialog::ExecuteMemoryDialog(context.get(), sorted, descending, &columns, nullptr),
               rtl::Exception);
  EXPECT_EQ(script.Alive, 0) << "released when the dialog fails too";
}

TEST(OrderByDialogHook, WithoutAnOrderByDialogTheCastRaises) {
  String sorted;
  bool descending = false;
  EXPECT_THROW(CFxOrderByDialog::ExecuteMemoryDialog(nullptr, sorted, descending, nullptr, nullptr),
               rtl::EIntfCastError)
      << "no object factory";
  TDhFactoryScope scope;
  scope.Factory->ClassId = CLSID_ZtOrderByDialog;
  scope.Factory->Make = DhPlainObject;
  EXPECT_THROW(CFxOrderByDialog::Execute(static_cast<IZtDynamicSQL*>(nullptr), nullptr, nullptr, nullptr, u"MAIN"),
               rtl::EIntfCastError)
      << "an object that is no order-by dialog";
}

}  // namespace
