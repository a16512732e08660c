// The find-dialog hooks: each call has the application's object factory
// make the find dialog by its class ID and passes its arguments on
// unchanged; the dialog is released afterwards, also when it fails; a
// context without the factory, or a factory whose object is no find
// dialog, raises the interface-cast error.
#include "base/lib/cmpl/iGridFindDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lib/cmpl/DialogHookTestSupport.h"
#include "platform/rtl/RtlException.h"

namespace {

using namespace dialoghooktest;

struct TGfdCall {
  std::string What;
  IZtContext* Context;
  rtl::TObject* Grid;
  String Fields;
};
struct TGfdLog {
  std::vector<TGfdCall> Calls;
  Integer Alive = 0;
  bool Fail = false;
};

class TGfdDialog : public rtl::TInterfacedObject, public virtual IZtGridFindDialog {
 public:
  ZT_INTERFACE_TABLE(rtl::TInterfacedObject, IZtGridFindDialog)
  explicit TGfdDialog(TGfdLog* log) : fLog(log) { ++fLog->Alive; }
  ~TGfdDialog() override { --fLog->Alive; }
  void ExecuteDBGridFindDialog(IZtContext* context, rtl::TObject* grid, StringView fields) override {
    Note({"db", context, grid, String(fields)});
  }
  void ExecuteMultiGridFindDialog(rtl::TObject* grid) override { Note({"multi", nullptr, grid, u""}); }

 private:
  void Note(TGfdCall call) {
    fLog->Calls.push_back(std::move(call));
    if (fLog->Fail) throw rtl::Exception(u"hľadanie zlyhalo");
  }
  TGfdLog* fLog;
};

IPtr<IInterface> GfdMake(void* log) {
  return IPtr<IInterface>(static_cast<IZtGridFindDialog*>(rtl::NewObject<TGfdDialog>(static_cast<TGfdLog*>(log))));
}

TEST(GridFindDialogHook, EachCallMakesTheDialogAndPassesItsArgumentsOn) {
  TDhFactoryScope scope;
  TGfdLog log;
  scope.Factory->ClassId = CLSID_ZtGridFindDialog;
  scope.Factory->Make = GfdMake;
  scope.Factory->MakeData = &log;
  const IPtr<IZtContext> context(static_cast<IZtContext*>(rtl::NewObject<TDhContext>()));
  rtl::TObject grid;
  CFxGridFindDialog::ExecuteDBGridFindDialog(context.get(), &grid, u"ADRESA;ICO");
  CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid);
  ASSERT_EQ(log.Calls.size(), 2u);
  EXPECT_EQ(log.Calls[0].What, "db");
  EXPECT_EQ(log.Calls[0].Context, context.get());
  EXPECT_EQ(log.Calls[0].Grid, &grid);
  EXPECT_EQ(log.Calls[0].Fields, u"ADRESA;ICO");
  EXPECT_EQ(log.Calls[1].What, "multi");
  EXPECT_EQ(log.Calls[1].Grid, &grid);
  EXPECT_EQ(scope.Factory->Asked, (std::vector<TGUID>{CLSID_ZtGridFindDialog, CLSID_ZtGridFindDialog}))
      << "a dialog made for each call";
  EXPECT_EQ(log.Alive, 0) << "released after the call";

  log.Fail = true;
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multi grid" : "DB grid");
    EXPECT_THROW(multi ? CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid)
                       : CFxGridFindDialog::ExecuteDBGridFindDialog(context.get(), &grid, u""),
                 rtl::Exception);
    EXPECT_EQ(log.Alive, 0) << "released when the dialog fails too";
  }
}

TEST(GridFindDialogHook, WithoutAFindDialogTheCastRaises) {
  rtl::TObject grid;
  EXPECT_THROW(CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid), rtl::EIntfCastError) << "no object factory";
  TDhFactoryScope scope;
  EXPECT_THROW(CFxGridFindDialog::ExecuteDBGridFindDialog(nullptr, &grid, u""), rtl::EIntfCastError)
      << "nothing made for the class ID";
  scope.Factory->ClassId = CLSID_ZtGridFindDialog;
  scope.Factory->Make = DhPlainObject;
  EXPECT_THROW(CFxGridFindDialog::ExecuteMultiGridFindDialog(&grid), rtl::EIntfCastError)
      << "an object that is no find dialog";
  EXPECT_EQ(scope.Factory->Asked.size(), 2u);
}

}  // namespace
