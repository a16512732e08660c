// Running a function on the main (GUI) thread from any thread.
//
// `ZRLThreadHelper::CallOnMainThread` runs the function at once on the main
// thread; from another thread it hands it to the main-thread queue
// (TThread::Synchronize) and waits until the main thread's message pump has
// run it, then returns its result, or raises again what it raised. A main
// thread that does not pump messages keeps the caller waiting.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/classes/ClassesThread.h"
#include "zt/zrl/iZRLSystem.h"

namespace zt {

class ZRLThreadHelper {
 public:
  ZRLThreadHelper() = delete;

  template <class F>
  static auto CallOnMainThread(F&& func) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (ZRLSystem::IsMainThread()) return func();
    ZRLSystem::ODSD(u"Call function on main thread...");
    if constexpr (std::is_void_v<R>) {
      vcl::TThread::Synchronize([&] { func(); });
    } else {
      std::optional<R> result;
      vcl::TThread::Synchronize([&] { result.emplace(func()); });
      return std::move(*result);
    }
  }
};

}  // namespace zt
