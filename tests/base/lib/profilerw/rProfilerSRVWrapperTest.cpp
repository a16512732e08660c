// The application-server area: its decoder, which takes every text, the
// "PA." prefix of batch entry points, the method captions and the SQL of
// each entry point.
#include "base/lib/profilerw/rProfilerSRVWrapper.h"

#include <gtest/gtest.h>

#include "ProfilerAreasTestSupport.h"
#include "base/lib/paspar/uZtSynEdit.h"
#include "zt/zcl/uZCLLabel.h"

namespace {

using namespace zt;
using ServerArea = profareastest::AreasFixture;

const TGUID kSrvClass = TGUID::Parse("{0C4B2A19-7E3D-4F58-A6B1-93D2E5F60718}");

TEST(ServerDecoder, EveryTextDecodes) {
  IPtr<srvwrapper::IZtMethodDecoder> decoder = NewObject<srvwrapper::TZtMethodDecoder>();
  ASSERT_TRUE(decoder->Decode(u"Load"));
  EXPECT_EQ(decoder->GetMethodName(), u"Load");
  EXPECT_EQ(decoder->GetActionCode(), -1);
  ASSERT_TRUE(decoder->Decode(u"execute?O3"));
  EXPECT_EQ(decoder->GetMethodName(), u"execute");
  EXPECT_TRUE(decoder->GetIsObjectAction());
  EXPECT_EQ(decoder->GetActionCode(), 3);
  ASSERT_TRUE(decoder->Decode(u"BatchExecute?C9"));
  EXPECT_FALSE(decoder->GetIsObjectAction());
  // The framework's expressions never accept an empty match: an empty text
  // does not decode, and is shown as it stands.
  EXPECT_FALSE(decoder->Decode(u""));
}

TEST_F(ServerArea, BatchEntryPointsAreShownAsPersistenceActions) {
  const String cls = ZRLGuid::Pack(kSrvClass);
  // Without a definition every caption is the recorded text.
  EXPECT_EQ(Display(u"SRV", cls, u"execute?O3"), u"SRV." + cls + u".execute?O3");
  EXPECT_EQ(Display(u"SRV", cls, u"Load"), u"SRV." + cls + u".Load");
  StorePersist(kSrvClass, [](TZtPersistSQLClassDescriptor& d) {
    d.Name = u"Orders";
    d.SetCmdObjectAction(3, u"UPDATE ORDERS SET A = 1");
    d.SetCmdObjectActionName(3, u"Approve");
    d.SetCmdClassAction(5, u"DELETE FROM ORDERS");
  });
  const struct {
    const char16_t* Method;
    const char16_t* Display;
  } cases[] = {
      {u"execute?O3", u"SRV.PA.Orders.Approve(execute)"},
      {u"ReadNext", u"SRV.PA.Orders.(ReadNext)"},
      {u"BATCHEXECUTE?C5", u"SRV.PA.Orders.(BATCHEXECUTE)"},
      {u"Load", u"SRV.Orders.Load"},
      {u"Load?O3", u"SRV.Orders.Load"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    EXPECT_EQ(Display(u"SRV", cls, c.Method), c.Display);
  }
}

TEST_F(ServerArea, DetailIsTheSqlOfTheEntryPoint) {
  const String cls = ZRLGuid::Pack(kSrvClass);
  StorePersist(kSrvClass, [](TZtPersistSQLClassDescriptor& d) {
    d.Name = u"Orders";
    d.CmdSelect = u"SEL";
    d.CmdAllIDs = u"IDS";
    d.CmdInsert = u"INS";
    d.CmdUpdate = u"UPD";
    d.CmdDelete = u"DEL";
    d.SetCmdObjectAction(3, u"OBJ3");
    d.SetCmdClassAction(3, u"CLS3");
  });
  IPtr<IZtProfilerAreaFrame> area = IntfCast<IZtProfilerAreaFrame>(Area(u"SRV"));
  std::unique_ptr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
  auto* form = dynamic_cast<TZtProfilerAppServerAreaForm*>(area->CreateFrameForm(owner.get()));
  ASSERT_TRUE(form);
  const struct {
    const char16_t* Method;
    const char16_t* Text;
  } cases[] = {
      {u"Load", u"SEL"},   {u"objectcount", u"IDS"}, {u"Insert", u"INS"},     {u"Save", u"UPD"},
      {u"Test", u"SEL"},   {u"DELETE", u"DEL"},      {u"Action?O3", u"OBJ3"}, {u"Action?C3", u"CLS3"},
      {u"Other", u""},     {u"Execute?O3", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(rtl::StringToUtf8(c.Method));
    form->UpdateData(Stats(u"SRV", cls, c.Method).get());
    EXPECT_EQ(form->DetailText(), c.Text);
    EXPECT_EQ(form->synText->Text(), c.Text);
  }
  form->UpdateData(Stats(u"SRV", u"NoClass", u"Load").get());
  EXPECT_EQ(form->DetailText(), u"");
  EXPECT_EQ(form->synText->Text(), u"");
  EXPECT_EQ(form->GetFocusControl(), form->synText);
  EXPECT_FALSE(form->lblDescription->Visible());
}

}  // namespace
