/*
 * Fills one process-wide table of X11 function pointers from libraries opened at run time, so that
 * the program needs none of them to be linked. The first call to XcbApi loads everything under a
 * lock and publishes the table only when it is complete; later calls return the same table. A
 * missing required library or function raises EX11Error, while a missing optional one leaves a
 * null entry pointer that stands for its whole group. A static object deletes the table at unload.
 */
#include "platform/vcl/VclXcbApi.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/vcl/VclXcb.h"

namespace vcl::x11 {

namespace {

// The library's name comes first, then the reason, as in "The X11 library libxcb.so.1 cannot be
// used: dlopen failed".
constexpr char16_t SX11Library[] = u"The X11 library %s cannot be used: %s";

// RTLD_NOW resolves the library's undefined functions here, so an unusable one fails at start
// rather than at some later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries
// loaded afterwards.
void* OpenLibrary(const String& name) {
  const std::string file = rtl::StringToUtf8(name);
  void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = ::dlerror();
    throw EX11Error(rtl::Format(SX11Library, {name, rtl::Utf8ToString(err ? err : "dlopen failed")}));
  }
  return h;
}

void* Symbol(void* handle, const char* symbol, const String& name) {
  ::dlerror();
  void* p = ::dlsym(handle, symbol);
  if (!p) throw EX11Error(rtl::Format(SX11Library, {name, u"no function " + rtl::Utf8ToString(symbol)}));
  return p;
}

// Guards gApi, and is held during the whole load so that two threads cannot both build a table.
std::mutex gApiLock;
const TXcbApi* gApi = nullptr;

// The table goes when the program or the module that holds this code is
// unloaded (the libraries stay open). Made at load time, so it outlives the
// window kernel and its back-end, which are made on first use.
struct TXcbApiRelease {
  ~TXcbApiRelease() {
    std::lock_guard lock(gApiLock);
    delete gApi;
    // Back to null, so that the pointer never refers to the deleted table.
    gApi = nullptr;
  }
} gXcbApiRelease;

}  // namespace

// The table, loaded on first use (a failure is raised again next time).
const TXcbApi& XcbApi() {
  std::lock_guard lock(gApiLock);
  if (gApi) return *gApi;
  // Read only when a table is built: changed settings have no effect while gApi is set.
  const TX11Settings s = X11Settings();
  // Owned locally until the end: if a step below throws, the partial table is freed, gApi stays
  // null and the next call starts afresh.
  auto api = std::make_unique<TXcbApi>();
  void* xcb = OpenLibrary(s.XcbLibrary);
  void* xkb = OpenLibrary(s.XkbCommonLibrary);
  void* xkbX11 = OpenLibrary(s.XkbCommonX11Library);
// The name serves as both field and symbol string, and decltype gives the cast the field's own
// type.
#define PLAVEX_LOAD_XCB(name) api->name = reinterpret_cast<decltype(api->name)>(Symbol(xcb, #name, s.XcbLibrary));
#define PLAVEX_LOAD_XKB(name) api->name = reinterpret_cast<decltype(api->name)>(Symbol(xkb, #name, s.XkbCommonLibrary));
#define PLAVEX_LOAD_X11(name) \
  api->name = reinterpret_cast<decltype(api->name)>(Symbol(xkbX11, #name, s.XkbCommonX11Library));
  PLAVEX_XCB_FUNCTIONS(PLAVEX_LOAD_XCB)
  PLAVEX_XKB_FUNCTIONS(PLAVEX_LOAD_XKB)
  PLAVEX_XKB_X11_FUNCTIONS(PLAVEX_LOAD_X11)
#undef PLAVEX_LOAD_XCB
#undef PLAVEX_LOAD_XKB
#undef PLAVEX_LOAD_X11
  bool compose = true;
// The && stops at the first miss: if the second function is absent, the first is set, the second
// is null and the rest are not looked up. Only xkb_compose_table_new_from_locale, nulled below,
// tells whether the group is usable.
#define PLAVEX_LOAD_COMPOSE(name) \
  compose = compose && (api->name = reinterpret_cast<decltype(api->name)>(::dlsym(xkb, #name))) != nullptr;
  PLAVEX_XKB_COMPOSE_FUNCTIONS(PLAVEX_LOAD_COMPOSE)
#undef PLAVEX_LOAD_COMPOSE
  if (!compose) api->xkb_compose_table_new_from_locale = nullptr;
  // Keyboard-map changes are also announced by core events: without this
  // library the back-end still works.
  if (void* xcbXkb = ::dlopen(rtl::StringToUtf8(s.XcbXkbLibrary).c_str(), RTLD_NOW | RTLD_LOCAL))
    api->xcb_xkb_select_events = reinterpret_cast<TXkbSelectEvents>(::dlsym(xcbXkb, "xcb_xkb_select_events"));
  // A failed dlopen is no error here; the fields keep their initial values.
  if (void* randr = ::dlopen(rtl::StringToUtf8(s.XcbRandrLibrary).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    api->xcb_randr_get_monitors =
        reinterpret_cast<decltype(api->xcb_randr_get_monitors)>(::dlsym(randr, "xcb_randr_get_monitors"));
    api->xcb_randr_get_monitors_reply =
        reinterpret_cast<decltype(api->xcb_randr_get_monitors_reply)>(::dlsym(randr, "xcb_randr_get_monitors_reply"));
    api->xcb_randr_get_monitors_monitors_iterator =
        reinterpret_cast<decltype(api->xcb_randr_get_monitors_monitors_iterator)>(
            ::dlsym(randr, "xcb_randr_get_monitors_monitors_iterator"));
    api->xcb_randr_monitor_info_next =
        reinterpret_cast<decltype(api->xcb_randr_monitor_info_next)>(::dlsym(randr, "xcb_randr_monitor_info_next"));
    // All four functions or none: a null xcb_randr_get_monitors rules out the group, even if
    // others were found.
    if (!api->xcb_randr_get_monitors_reply || !api->xcb_randr_get_monitors_monitors_iterator ||
        !api->xcb_randr_monitor_info_next)
      api->xcb_randr_get_monitors = nullptr;
  }
  // Without it the pointer takes the shapes of the display's cursor font.
  if (void* cursor = ::dlopen(rtl::StringToUtf8(s.XcbCursorLibrary).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    api->xcb_cursor_context_new =
        reinterpret_cast<decltype(api->xcb_cursor_context_new)>(::dlsym(cursor, "xcb_cursor_context_new"));
    api->xcb_cursor_load_cursor =
        reinterpret_cast<decltype(api->xcb_cursor_load_cursor)>(::dlsym(cursor, "xcb_cursor_load_cursor"));
    api->xcb_cursor_context_free =
        reinterpret_cast<decltype(api->xcb_cursor_context_free)>(::dlsym(cursor, "xcb_cursor_context_free"));
    if (!api->xcb_cursor_load_cursor || !api->xcb_cursor_context_free) api->xcb_cursor_context_new = nullptr;
  }
  // Without it pixels travel through the connection.
  if (void* shm = ::dlopen(rtl::StringToUtf8(s.XcbShmLibrary).c_str(), RTLD_NOW | RTLD_LOCAL)) {
    // This symbol is a data object, not a function, so dlsym yields its address and a static_cast
    // is enough.
    api->xcb_shm_id = static_cast<xcb_extension_t*>(::dlsym(shm, "xcb_shm_id"));
    api->xcb_shm_query_version =
        reinterpret_cast<decltype(api->xcb_shm_query_version)>(::dlsym(shm, "xcb_shm_query_version"));
    api->xcb_shm_query_version_reply =
        reinterpret_cast<decltype(api->xcb_shm_query_version_reply)>(::dlsym(shm, "xcb_shm_query_version_reply"));
    api->xcb_shm_attach_checked =
        reinterpret_cast<decltype(api->xcb_shm_attach_checked)>(::dlsym(shm, "xcb_shm_attach_checked"));
    api->xcb_shm_detach = reinterpret_cast<decltype(api->xcb_shm_detach)>(::dlsym(shm, "xcb_shm_detach"));
    api->xcb_shm_put_image = reinterpret_cast<decltype(api->xcb_shm_put_image)>(::dlsym(shm, "xcb_shm_put_image"));
    if (!api->xcb_shm_id || !api->xcb_shm_query_version_reply || !api->xcb_shm_attach_checked ||
        !api->xcb_shm_detach || !api->xcb_shm_put_image)
      api->xcb_shm_query_version = nullptr;
  }
  // Ownership passes to gApi as the last step, once nothing can throw any more. The returned
  // reference holds until gXcbApiRelease is destroyed.
  gApi = api.release();
  return *gApi;
}

}  // namespace vcl::x11
