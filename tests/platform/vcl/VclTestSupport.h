// What the window-kernel tests share: readable geometry in failure messages,
// an object whose methods record the events bound to them, and a scope that
// makes the process interactive.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/rtl/RtlEvents.h"
#include "platform/rtl/RtlGeometry.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "platform/vcl/VclControls.h"

namespace rtl {
inline void PrintTo(const TRect& r, std::ostream* os) { *os << StringToUtf8(RectToString(r)); }
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }
}  // namespace rtl

namespace vcltest {

// Records "<event>:<sender name>" for every event bound to it.
class TRecorder : public rtl::TObject {
 public:
  std::vector<std::string> Log;

  void Click(rtl::TObject* sender) { Add("click", sender); }
  void Enter(rtl::TObject* sender) { Add("enter", sender); }
  void Exit(rtl::TObject* sender) { Add("exit", sender); }
  void Change(rtl::TObject* sender) { Add("change", sender); }
  void Timer(rtl::TObject* sender) { Add("timer", sender); }
  void Popup(rtl::TObject* sender) { Add("popup", sender); }
  void KeyDown(rtl::TObject* sender, rtl::Word& key, vcl::TShiftState) {
    Add("keydown " + std::to_string(key), sender);
  }
  void KeyPress(rtl::TObject* sender, rtl::Char& key) {
    Add("keypress " + rtl::StringToUtf8(rtl::String(1, key)), sender);
  }

  void Clear() { Log.clear(); }

 private:
  void Add(const std::string& what, rtl::TObject* sender) {
    auto* c = dynamic_cast<vcl::TComponent*>(sender);
    Log.push_back(what + ":" + (c ? rtl::StringToUtf8(c->Name()) : std::string("?")));
  }
};

// Makes the process interactive (or not) for the window kernel while it
// lives, then puts the check before it back.
class TInteractiveScope {
 public:
  explicit TInteractiveScope(bool interactive) : fOld(vcl::InteractiveCheck()) {
    vcl::SetInteractiveCheck([interactive] { return interactive; });
  }
  ~TInteractiveScope() { vcl::SetInteractiveCheck(fOld); }
  TInteractiveScope(const TInteractiveScope&) = delete;
  TInteractiveScope& operator=(const TInteractiveScope&) = delete;

 private:
  std::function<bool()> fOld;
};

}  // namespace vcltest
