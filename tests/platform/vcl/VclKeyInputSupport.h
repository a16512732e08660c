// Keys and text typed through the kernel's simulated input, each followed
// by a pass of the message pump so that what it posted has been handled
// when the call returns. A fixture takes these as a second base (named
// apart from the kernel's vcl::TKeyInput, which the base would otherwise
// hide in the fixture and its tests).
#pragma once

#include "platform/rtl/RtlTypes.h"
#include "platform/vcl/VclForms.h"
#include "platform/vcl/VclSimulatedInput.h"

namespace vcltest {

class TKeyTyping {
 protected:
  static void Pump() { vcl::Application->ProcessMessages(); }
  // Presses and releases a key with the modifiers of `shift`.
  static void Key(rtl::Word key, vcl::TShiftState shift = {}) {
    vcl::TypeKey(key, shift);
    Pump();
  }
  static void Type(rtl::StringView text) {
    vcl::TypeText(text);
    Pump();
  }
};

}  // namespace vcltest
