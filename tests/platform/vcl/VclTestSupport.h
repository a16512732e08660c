// What the window-kernel tests share: readable geometry in failure messages,
// an object whose methods record the events bound to them, and a scope that
// makes the process interactive.
#pragma once

#include <algorithm>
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

// Records the drag events bound to it: "start:Source", "enter:Target",
// "move:Target", "leave:Target", "drop:Target<Source@x,y" and
// "end:Source>Target" (">nil" for a drag nobody took). A target accepts
// when it is one of `Accepting`.
class TDragRecorder : public rtl::TObject {
 public:
  std::vector<std::string> Log;
  std::vector<rtl::TObject*> Accepting;

  void StartDrag(rtl::TObject* sender, vcl::TDragObject*&) { Log.push_back("start:" + NameOf(sender)); }
  void DragOver(rtl::TObject* sender, rtl::TObject*, rtl::Integer, rtl::Integer, vcl::TDragState state,
                bool& accept) {
    static const char* const kStates[] = {"enter", "leave", "move"};
    Log.push_back(std::string(kStates[state]) + ":" + NameOf(sender));
    accept = std::find(Accepting.begin(), Accepting.end(), sender) != Accepting.end();
  }
  void DragDrop(rtl::TObject* sender, rtl::TObject* source, rtl::Integer x, rtl::Integer y) {
    Log.push_back("drop:" + NameOf(sender) + "<" + NameOf(source) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
  void EndDrag(rtl::TObject* sender, rtl::TObject* target, rtl::Integer, rtl::Integer) {
    Log.push_back("end:" + NameOf(sender) + ">" + (target ? NameOf(target) : std::string("nil")));
  }
  // Binds the events of a source and of targets.
  void Source(vcl::TControl* c) {
    c->OnStartDrag = rtl::MethodOf<&TDragRecorder::StartDrag>(this);
    c->OnEndDrag = rtl::MethodOf<&TDragRecorder::EndDrag>(this);
  }
  void Target(vcl::TControl* c, bool accepts) {
    c->OnDragOver = rtl::MethodOf<&TDragRecorder::DragOver>(this);
    c->OnDragDrop = rtl::MethodOf<&TDragRecorder::DragDrop>(this);
    if (accepts) Accepting.push_back(c);
  }

  static std::string NameOf(rtl::TObject* o) {
    auto* c = dynamic_cast<vcl::TComponent*>(o);
    return c ? rtl::StringToUtf8(c->Name()) : o ? std::string("object") : std::string("nil");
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
