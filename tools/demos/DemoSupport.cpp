/*
 * Gives the demo programs a common frame. Main turns an rtl or standard exception into a line on
 * standard error and exit code 1, and the other functions settle the window back-end, paint a form
 * into a PNG or keep it on screen. The back-end is fixed by the first window, so UseHeadless or
 * UseDisplay has to come before a form is shown. ShowFor pumps messages itself, while ShowModalFor
 * leaves that to ShowModal and lets a timer close the form.
 */
#include "DemoSupport.h"

#include <cstdio>
#include <exception>

#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclExtCtrls.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclHeadless.h"
#include "platform/vcl/VclWindows.h"

namespace demo {

namespace {

// Closes its form when its timer fires.
class TCloser : public rtl::TObject {
 public:
  explicit TCloser(vcl::TForm* form) : fForm(form) {}
  void Close(rtl::TObject*) { fForm->Close(); }

 private:
  vcl::TForm* fForm;
};

}  // namespace

int Main(const char* name, const std::function<int()>& run) {
  try {
    return run();
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, rtl::StringToUtf8(e.Message()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
  }
  return 1;
}

void UseHeadless() { vcl::UseHeadlessBackend(vcl::DefaultHeadlessScreen(), true); }

bool UseDisplay() {
  // The back-end is chosen at the first window: interactive before it.
  vcl::SetInteractiveCheck([] { return true; });
  if (vcl::WindowBackend().Name() != u"headless") return true;
  std::fprintf(stderr, "no display: %s\n", rtl::StringToUtf8(vcl::BackendFailure()).c_str());
  return false;
}

bool SavePng(vcl::TCustomForm* form, const std::string& file) {
  vcl::Application->ProcessMessages();
  form->Repaint();
  vcl::Application->ProcessMessages();
  return vcl::SaveWindowToPng(form->Handle(), rtl::Utf8ToString(file));
}

std::string SiblingFile(const std::string& file, const char* suffix) {
  std::string out = file;
  const size_t dot = out.rfind(".png");
  // In "x.png" the dot is at 1, so "-menu" goes in there; a name without ".png" gets it at the
  // end.
  out.insert(dot == std::string::npos ? out.size() : dot, suffix);
  return out;
}

void ShowModalFor(vcl::TForm* form, int seconds) {
  // Declared before the timer and so destroyed after it: the timer's handler never outlives its
  // target.
  TCloser closer(form);
  vcl::TTimer timer;
  if (seconds > 0) {
    timer.SetInterval(rtl::Cardinal(seconds) * 1000u);
    timer.SetOnTimer(rtl::MethodOf<&TCloser::Close>(&closer));
  }
  form->Hide();
  form->ShowModal();
}

void ShowFor(vcl::TForm* form, int seconds) {
  form->Show();
  const rtl::UInt64 end = vcl::GetTickCount64() + rtl::UInt64(seconds) * 1000;
  while (form->Visible() && vcl::GetTickCount64() < end) {
    vcl::Application->ProcessMessages();
    vcl::WaitMessage(50);
  }
}

}  // namespace demo
