// Calls on the main thread for the framework's dialogs.
#include "zt/zcl/uZCLFileDialogs.h"

#include "zt/zrl/iZRLThreadHelper.h"

namespace zt {

bool ZtCallOnMainThread(const std::function<bool()>& func) {
  return ZRLThreadHelper::CallOnMainThread([&] { return func(); });
}

bool ZtCallOnMainThread(String& text, Integer& number, const std::function<bool(String&, Integer&)>& func) {
  String t = text;
  Integer n = number;
  struct TCopyBack {
    String& Text;
    Integer& Number;
    String& T;
    Integer& N;
    ~TCopyBack() {
      Text = T;
      Number = N;
    }
  } copyBack{text, number, t, n};
  return ZRLThreadHelper::CallOnMainThread([&] { return func(t, n); });
}

}  // namespace zt
