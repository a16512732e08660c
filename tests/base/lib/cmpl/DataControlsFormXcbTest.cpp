// The data form over 100,000 records on a real X11 display (Xvfb of the
// test's own), driven with xdotool as a person would: a date and an amount
// typed into their edits, the navigator's Next and Last and the "Späť"
// action button clicked, Escape to close. The buttons and actions follow
// the data set; the form's pixels are written to the test output folder.
// Skipped, with the reason, without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/lib/cmpl/DataControlsFormSupport.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"
#include "platform/vcl/VclXcb.h"
#include "platform/vcl/VclXvfbSupport.h"
#include "zt/zcl/ZclTestSupport.h"
#include "zt/zcl/uImageListACe.h"

namespace {

using namespace dataform;

// The centre of a control in the form's client coordinates, as xdotool's
// "mousemove --window" takes them.
std::pair<std::string, std::string> At(vcl::TControl* control, vcl::TForm* form) {
  const TPoint p = form->ScreenToClient(control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2)));
  return {std::to_string(p.X), std::to_string(p.Y)};
}

TEST(DataControlsFormXcb, TypingAndNavigatingAsAPersonWould) {
  vcltest::TXvfb server;
  std::string reason;
  if (!server.Start(reason)) GTEST_SKIP() << reason;
  const std::string xdotool = vcltest::FindProgram("xdotool");
  if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
  vcl::SetWindowBackend(vcl::NewX11Backend(rtl::Utf8ToString(server.Display)));
  const auto oldCheck = vcl::InteractiveCheck();
  vcl::SetInteractiveCheck([] { return true; });
  IPtr<TZtImageListACe> images(NewObject<TZtImageListACe>());
  images->Init(nullptr);
  zcltest::TTopService service(IZtImageListACe::IID, static_cast<IZtImageListACe*>(images.get()));

  auto data = MakePayments(100000);
  auto* form = new TDataControlsForm(data.get());
  form->HandleNeeded();
  const auto date = At(form->Date, form);
  const auto amount = At(form->Amount, form);
  const auto next = At(form->Navigator->GetButton(ztnbNext), form);
  const auto last = At(form->Navigator->GetButton(ztnbLast), form);
  auto* priorButton = dynamic_cast<vcl::TControl*>(form->FindComponent(u"btnSpat"));
  ASSERT_NE(priorButton, nullptr);
  const auto prior = At(priorButton, form);
  // The states seen after each of xdotool's steps, taken by the form's
  // own timer while its modal loop runs.
  // The last record is drawn into the PNG file.
  std::vector<std::string> seen;
  bool saved = false;
  const std::string png = testing::TempDir() + "data_controls_x11.png";
  const auto look = [&] {
    vcl::Application->DoActionIdle();
    const std::string now = rtl::StringToUtf8(data->FieldByName(u"CISLO")->AsString()) + " " +
                            NavigatorStates(form->Navigator) + " " + ActionStates(form);
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    if (!saved && data->FieldByName(u"CISLO")->AsString() == u"100000") {
      form->Update();
      saved = vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(png));
    }
  };
  // xdotool's steps, each once the form shows what the one before led to
  // ("type" takes the rest of its command line as the text); the state is
  // taken before each step goes on.
  const std::string window = "^Platby$";
  const auto record = [&](const char16_t* number) {
    return [&, number] {
      look();
      return data->FieldByName(u"CISLO")->AsString() == number;
    };
  };
  const auto on = [&](const std::pair<std::string, std::string>& at, std::vector<std::string> then) {
    std::vector<std::string> args = {"search", "--name", window, "mousemove", "--window", "%1", at.first, at.second,
                                     "click", "1"};
    args.insert(args.end(), then.begin(), then.end());
    return args;
  };
  vcltest::TXdotoolSteps steps(xdotool, server.Display);
  steps.Then(on(date, {"key", "ctrl+a", "type", "--delay", "60", "24.12.2026"}),
             [&] { return vcltest::ShownWithKeyboard(form->Handle()); })
      .Then(on(amount, {"key", "ctrl+a", "type", "--delay", "60", "1234,5"}))
      .Then(on(next, {}))
      .Then(on(last, {}), record(u"2"))
      .Then(on(prior, {}), record(u"100000"))
      .Then({"key", "Escape"}, record(u"99999"));
  vcl::TTimer watch;
  struct TWatch {
    std::function<void()> Tick;
    void OnTimer(rtl::TObject*) { Tick(); }
  } tick{look};
  watch.SetInterval(50);
  watch.SetOnTimer(rtl::MethodOf<&TWatch::OnTimer>(&tick));
  const Integer result = form->ShowModal();
  watch.SetEnabled(false);
  EXPECT_FALSE(steps.Fired()) << "the form's loop was ended";
  steps.Stop();
  EXPECT_TRUE(steps.Run());
  EXPECT_EQ(result, vcl::mrCancel);

  // Record 1 took the typed date and amount when the navigator moved on.
  EXPECT_EQ(data->FieldByName(u"CISLO")->AsString(), u"99999");
  data->First();
  EXPECT_EQ(data->FieldByName(u"DATUM")->AsDateTime(), rtl::EncodeDate(2026, 12, 24));
  EXPECT_DOUBLE_EQ(data->FieldByName(u"SUMA")->AsFloat(), 1234.5);
  // What the person saw: the first record, the second, the last, the one
  // before it, each with its buttons and actions.
  const std::vector<std::string> expected = {"1 0011010111 0011", "2 1111110111 1111", "100000 1100100111 1100",
                                             "99999 1111110111 1111"};
  std::vector<std::string> records;
  for (const std::string& s : seen)
    if (records.empty() || records.back().substr(0, records.back().find(' ')) != s.substr(0, s.find(' ')))
      records.push_back(s);
    else
      records.back() = s;
  EXPECT_EQ(records, expected);
  EXPECT_TRUE(saved);

  rtl::FreeObject(form);
  vcl::TMsg quit;
  while (vcl::PeekMessage(quit, 0, vcl::WM_QUIT, vcl::WM_QUIT, vcl::PM_REMOVE)) {
  }
  vcl::SetInteractiveCheck(oldCheck);
  vcl::UseHeadlessBackend();
}

}  // namespace
