// The library entry of the module Plavex.hbd. Loading the module initialises
// the framework's units and starts the driver project; unloading stops the
// project and finalises the units. Nothing raised here reaches the host: a
// failed start is logged and leaves the library loaded without a running
// project.
#include <cxxabi.h>

#include <cstdio>
#include <exception>

#include "base/lib/hbd/uHBDSAProject.h"
#include "platform/rtl/RtlModule.h"
#include "zt/zrl/uUnitList.h"

extern "C" int __cxa_atexit(void (*func)(void*), void* arg, void* dso);
extern "C" void* __dso_handle;

namespace {

bool gUnitsUp = false;
bool gDetached = false;

void ReportStartFailure(const char* what) {
  // The project log could not be written either: standard error is the
  // last place the host's operator can see it.
  std::fprintf(stderr, "Plavex.hbd: %s\n", what);
}

// The detach: the project first, then the units. Runs once, from whichever
// comes first - the module's unload (dlclose) or the process's exit.
void Detach() {
  if (gDetached) return;
  gDetached = true;
  try {
    if (rtl::DllProc) rtl::DllProc(rtl::DLL_PROCESS_DETACH);
  } catch (...) {
  }
  if (!gUnitsUp) return;
  gUnitsUp = false;
  try {
    zt::ZtFinalizeUnits();
  } catch (...) {
  }
}

void DetachAtExit(void*) { Detach(); }

__attribute__((constructor)) void ModuleAttach() {
  try {
    zt::ZtInitializeUnits();
    gUnitsUp = true;
  } catch (const std::exception& e) {
    ReportStartFailure(e.what());
    return;
  } catch (...) {
    ReportStartFailure("unit initialisation failed");
    return;
  }
  try {
    zt::TZtDLLProject::RunApp(zt::TZtHbdSAProject::NewProject, rtl::DllProc);
  } catch (...) {
    // The project logged the failure and was disposed; the module stays
    // loaded without a running project.
  }
  // A host that exits without unloading the module runs the exit handlers,
  // the module's static destructors among them, before the module's own
  // destructor: the detach is registered after those, so it runs before
  // them. (On dlclose the destructor below comes first.)
  __cxa_atexit(DetachAtExit, nullptr, &__dso_handle);
}

__attribute__((destructor)) void ModuleDetach() { Detach(); }

}  // namespace

// Every slot of a pure virtual function in the framework's virtual tables
// (some thirteen thousand of them) points here. Defined in the module, the
// slots are bound when the module is linked, as relative relocations the
// loader applies from its packed table, instead of each being looked up by
// name in the C++ run-time at every load. It does what the run-time's own
// does.
extern "C" void __cxa_pure_virtual() {
  std::fputs("pure virtual method called\n", stderr);
  std::terminate();
}

// ---------------------------------------------------------------------------
// The thirteen exports. Each works on the module's one driver object inside
// a guard: any failure gives 0 (GetDriverID: the all-zero GUID) and nothing
// escapes to the host. Only SendPaymentOrder reports a failure that the
// driver's own flow did not handle (message box, or "ErrorMessage_NV" and
// "Result_State" = "N"). A window of an interactive run that cannot be
// shown reaches the host the same way, as the text of its refusal in
// "ErrorMessage_NV", and so does a display that went away under a window
// of the run (uHBDDriver.h).

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <mutex>

#include "base/lib/Core/uMixFuncHBD.h"
#include "base/lib/Core/uXML.h"
#include "base/lib/hbd/iZRLPCharBuffers.h"
#include "base/lib/hbd/uVUBDriver.h"
#include "Plavex.h"
#include "platform/classes/ClassesThread.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclBackend.h"
#include "zt/zrl/uFunc.h"

namespace {

using zt::TZtHBDDriver;

constexpr char16_t kSendFailed[] = u"Pri exporte platobného príkazu došlo k chybe:\r\n%s";
constexpr char16_t kSendFailedCaption[] = u"Chyba";

TZtHBDDriver& Driver() {
  TZtHBDDriver* driver = zt::ZtHBDDriverObject();
  if (driver == nullptr) throw rtl::Exception(u"The driver object does not exist.");
  return *driver;
}

// The module has one driver object: its settings, extra properties and
// received statement are read and written by every call. The calls of a
// host's threads therefore run one after the other. A thread's own call
// made from a window of its call (a host's timer in a modal loop) goes on.
std::recursive_timed_mutex gCallLock;

class TOneCallAtATime {
 public:
  TOneCallAtATime() {
    if (gCallLock.try_lock()) return;
    if (!vcl::IsMainThread()) {
      gCallLock.lock();
      return;
    }
    // The thread whose windows the module shows: the call it waits for may
    // wait for it to show a window (a notice, a question), so it shows them
    // while it waits.
    while (!gCallLock.try_lock_for(std::chrono::milliseconds(10))) {
      try {
        vcl::CheckSynchronize();
      } catch (...) {
      }
    }
  }
  ~TOneCallAtATime() { gCallLock.unlock(); }
  TOneCallAtATime(const TOneCallAtATime&) = delete;
  TOneCallAtATime& operator=(const TOneCallAtATime&) = delete;
};

template <class F>
int32_t Guarded(F&& work) noexcept {
  try {
    const TOneCallAtATime one;
    return work();
  } catch (...) {
    return 0;
  }
}

void ReportSendFailure(TZtHBDDriver& driver, const rtl::String& message) {
  const rtl::String text = rtl::Format(kSendFailed, {message});
  if (driver.IsVisual()) {
    try {
      zt::ZtNotifyMessage(kSendFailedCaption, text, zt::mdError, nullptr, false, 0);
    } catch (const zt::ECannotShowWindow& e) {
      driver.RecordRefusedWindow(TZtHBDDriver::RefusedBoxText(e, kSendFailedCaption, text), true);
    } catch (const vcl::EDisplayLost& e) {
      zt::ZtAppendErrorMessageNV(driver.Settings(), text);
      driver.RecordDisplayLost(e);
    }
    return;
  }
  zt::ZtAppendErrorMessageNV(driver.Settings(), text);
  driver.Settings()->GetOrCreateParam(zt::dtString, zt::ZtHBDResultState)->SetAsString(u"N");
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t GetDriverName(char16_t* buf, int32_t bufBytes) {
  return Guarded([&]() -> int32_t {
    if (bufBytes % 2 != 0) return 0;
    return zt::ZRLPCharStringBuff::CopyStringToBuffer(Driver().GetDriverName(), buf, bufBytes / 2);
  });
}

__attribute__((visibility("default"))) void GetDriverID(uint8_t guid[16]) {
  if (guid == nullptr) return;
  std::array<rtl::Byte, 16> bytes{};
  try {
    const TOneCallAtATime one;
    bytes = Driver().GetDriverID().ToBytes();
  } catch (...) {
    bytes.fill(0);
  }
  std::memcpy(guid, bytes.data(), 16);
}

__attribute__((visibility("default"))) int32_t GetBankInfo(void) {
  return Guarded([] { return int32_t(Driver().GetBankInfo()); });
}

__attribute__((visibility("default"))) int32_t GetSupportedStructureID(void) {
  return Guarded([] { return int32_t(Driver().GetSupportedStructureID()); });
}

__attribute__((visibility("default"))) int32_t InitDriverProperties(const uint8_t* data, int32_t size) {
  return Guarded([&]() -> int32_t {
    TZtHBDDriver& driver = Driver();
    // A size below 0 or bytes without their place are refused with the
    // reason, as a damaged blob is.
    driver.LoadSettingsBlob(data, size);
    return 1;
  });
}

__attribute__((visibility("default"))) int32_t EditProperties(void) {
  return Guarded([]() -> int32_t {
    TZtHBDDriver& driver = Driver();
    try {
      return driver.EditProperties() ? 1 : 0;
    } catch (const zt::ECannotShowWindow& e) {
      // The host learns why from "ErrorMessage_NV"; the settings it stores
      // afterwards keep no failed state.
      driver.RecordRefusedWindow(e, false);
      return 0;
    } catch (const vcl::EDisplayLost& e) {
      driver.RecordDisplayLost(e);
      return 0;
    } catch (const rtl::Exception& e) {
      // Whatever else ended the dialog (a drawing of it that could not be
      // written, say): the host learns why.
      zt::ZtAppendErrorMessageNV(driver.Settings(), e.Message());
      return 0;
    }
  });
}

__attribute__((visibility("default"))) int32_t GetPropertiesSize(void) {
  return Guarded([] {
    const rtl::Int64 size = Driver().SettingsBlobSize();
    return size > 0x7FFFFFFF ? 0 : int32_t(size);
  });
}

__attribute__((visibility("default"))) int32_t GetPropertiesData(uint8_t* buf, int32_t size) {
  return Guarded([&]() -> int32_t {
    if (buf == nullptr || size <= 0) return 0;
    return int32_t(Driver().CopySettingsBlob(buf, size));
  });
}

__attribute__((visibility("default"))) int32_t SendPaymentOrder(const uint8_t* xml, int32_t size) {
  return Guarded([&]() -> int32_t {
    TZtHBDDriver& driver = Driver();
    try {
      if (size < 0 || (xml == nullptr && size > 0)) throw rtl::EReadError(u"Stream read error");
      return driver.SendPaymentOrderBytes(std::span<const rtl::Byte>(xml, size_t(size))) ? 1 : 0;
    } catch (const rtl::EAbort&) {
      return 0;
    } catch (const zt::ECannotShowWindow& e) {
      driver.RecordRefusedWindow(e, true);
      return 0;
    } catch (const vcl::EDisplayLost& e) {
      driver.RecordDisplayLost(e);
      return 0;
    } catch (const rtl::Exception& e) {
      ReportSendFailure(driver, e.Message());
      return 0;
    } catch (const std::exception& e) {
      ReportSendFailure(driver, rtl::Utf8ToString(e.what()));
      return 0;
    }
  });
}

__attribute__((visibility("default"))) int32_t ReceiveBankStatement(void) {
  return Guarded([]() -> int32_t {
    TZtHBDDriver& driver = Driver();
    // The document is written when the host fetches it (GetReceivedData).
    // The host reads the document with a 32-bit size.
    rtl::Int64 size = 0;
    try {
      if (!driver.PrepareReceivedStatement(size, 0x7FFFFFFF)) return 0;
    } catch (const vcl::EDisplayLost& e) {
      driver.RecordDisplayLost(e);
      return 0;
    }
    return int32_t(size);
  });
}

__attribute__((visibility("default"))) int32_t GetReceivedData(uint8_t* buf, int32_t size) {
  return Guarded([&]() -> int32_t {
    return int32_t(Driver().CopyReceivedData(buf, size));
  });
}

__attribute__((visibility("default"))) int32_t GetWhoIsWho(void) {
  return Guarded([] { return int32_t(Driver().GetWhoIsWho()); });
}

__attribute__((visibility("default"))) int32_t SetExtraProperty(const char16_t* name, const char16_t* value) {
  return Guarded([&]() -> int32_t {
    TZtHBDDriver& driver = Driver();
    driver.SetExtraProperty(zt::ZRLPCharStringBuff::GetStringFormBuffer(name),
                            zt::ZRLPCharStringBuff::GetStringFormBuffer(value));
    return 1;
  });
}

}  // extern "C"
