// The X11 units' table of libxcb and libxkbcommon functions. The libraries
// are never linked: they are opened with dlopen on first use, by the file
// names of the settings (VclXcb.h), and stay loaded until the process ends.
// Only the X11 units (the back-end and its clipboard) include this header;
// nothing else sees the display libraries' headers.
#pragma once

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcb_cursor.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace vcl::x11 {

// xcb_xkb_select_events of libxcb-xkb, declared here: its header is not
// valid C++.
using TXkbSelectEvents = xcb_void_cookie_t (*)(xcb_connection_t*, uint16_t deviceSpec, uint16_t affectWhich,
                                               uint16_t clear, uint16_t selectAll, uint16_t affectMap, uint16_t map,
                                               const void* details);
constexpr uint16_t kXkbNewKeyboardNotify = 1;  // event-type bits
constexpr uint16_t kXkbMapNotify = 2;
constexpr uint8_t kXkbNewKeyboardNotifyCode = 0;  // xkbType of the events
constexpr uint8_t kXkbMapNotifyCode = 1;

#define PLAVEX_XCB_FUNCTIONS(X)                                                                                  \
  X(xcb_connect) X(xcb_disconnect) X(xcb_connection_has_error) X(xcb_get_setup) X(xcb_setup_roots_iterator)       \
  X(xcb_screen_next) X(xcb_screen_allowed_depths_iterator) X(xcb_depth_next) X(xcb_depth_visuals_iterator)        \
  X(xcb_visualtype_next) X(xcb_setup_pixmap_formats_iterator) X(xcb_format_next) X(xcb_generate_id)              \
  X(xcb_create_window) X(xcb_destroy_window) X(xcb_map_window) X(xcb_unmap_window) X(xcb_configure_window)       \
  X(xcb_change_property) X(xcb_delete_property) X(xcb_intern_atom) X(xcb_intern_atom_reply) X(xcb_get_property)  \
  X(xcb_get_property_reply) X(xcb_get_property_value) X(xcb_get_property_value_length) X(xcb_poll_for_event)    \
  X(xcb_flush) X(xcb_get_file_descriptor) X(xcb_put_image) X(xcb_create_gc) X(xcb_free_gc)                       \
  X(xcb_get_maximum_request_length) X(xcb_set_input_focus) X(xcb_send_event) X(xcb_translate_coordinates)        \
  X(xcb_translate_coordinates_reply) X(xcb_get_image) X(xcb_get_image_reply) X(xcb_get_image_data)              \
  X(xcb_get_image_data_length) X(xcb_grab_pointer) X(xcb_grab_pointer_reply) X(xcb_ungrab_pointer)              \
  X(xcb_change_window_attributes) X(xcb_open_font) X(xcb_close_font) X(xcb_create_glyph_cursor)                  \
  X(xcb_create_cursor) X(xcb_free_cursor) X(xcb_create_pixmap) X(xcb_free_pixmap)                                \
  X(xcb_set_selection_owner) X(xcb_get_selection_owner) X(xcb_get_selection_owner_reply) X(xcb_convert_selection) \
  X(xcb_poly_fill_rectangle) X(xcb_get_extension_data) X(xcb_request_check) X(xcb_get_input_focus)              \
  X(xcb_get_input_focus_reply) X(xcb_discard_reply)

#define PLAVEX_XKB_FUNCTIONS(X)                                                                                   \
  X(xkb_context_new) X(xkb_context_unref) X(xkb_keymap_unref) X(xkb_state_unref) X(xkb_state_update_mask)        \
  X(xkb_state_key_get_utf8) X(xkb_state_key_get_layout) X(xkb_keymap_key_get_syms_by_level)                \
  X(xkb_state_key_get_one_sym)

// Dead keys and compose sequences (optional: without them a dead key types
// nothing).
#define PLAVEX_XKB_COMPOSE_FUNCTIONS(X)                                                                           \
  X(xkb_compose_table_new_from_locale) X(xkb_compose_table_unref) X(xkb_compose_state_new)                        \
  X(xkb_compose_state_unref) X(xkb_compose_state_feed) X(xkb_compose_state_reset)                                 \
  X(xkb_compose_state_get_status) X(xkb_compose_state_get_utf8)

#define PLAVEX_XKB_X11_FUNCTIONS(X)                                                                               \
  X(xkb_x11_setup_xkb_extension) X(xkb_x11_get_core_keyboard_device_id) X(xkb_x11_keymap_new_from_device)        \
  X(xkb_x11_state_new_from_device)

struct TXcbApi {
#define PLAVEX_FIELD(name) decltype(&::name) name = nullptr;
  PLAVEX_XCB_FUNCTIONS(PLAVEX_FIELD)
  PLAVEX_XKB_FUNCTIONS(PLAVEX_FIELD)
  PLAVEX_XKB_X11_FUNCTIONS(PLAVEX_FIELD)
  PLAVEX_XKB_COMPOSE_FUNCTIONS(PLAVEX_FIELD)
#undef PLAVEX_FIELD
  TXkbSelectEvents xcb_xkb_select_events = nullptr;  // optional
  // Optional (libxcb-randr): the monitors.
  decltype(&::xcb_randr_get_monitors) xcb_randr_get_monitors = nullptr;
  decltype(&::xcb_randr_get_monitors_reply) xcb_randr_get_monitors_reply = nullptr;
  decltype(&::xcb_randr_get_monitors_monitors_iterator) xcb_randr_get_monitors_monitors_iterator = nullptr;
  decltype(&::xcb_randr_monitor_info_next) xcb_randr_monitor_info_next = nullptr;
  // Optional (libxcb-cursor): cursors of the user's theme.
  decltype(&::xcb_cursor_context_new) xcb_cursor_context_new = nullptr;
  decltype(&::xcb_cursor_load_cursor) xcb_cursor_load_cursor = nullptr;
  decltype(&::xcb_cursor_context_free) xcb_cursor_context_free = nullptr;
  // Optional (libxcb-shm): pixels through memory shared with the server.
  xcb_extension_t* xcb_shm_id = nullptr;
  decltype(&::xcb_shm_query_version) xcb_shm_query_version = nullptr;
  decltype(&::xcb_shm_query_version_reply) xcb_shm_query_version_reply = nullptr;
  decltype(&::xcb_shm_attach_checked) xcb_shm_attach_checked = nullptr;
  decltype(&::xcb_shm_detach) xcb_shm_detach = nullptr;
  decltype(&::xcb_shm_put_image) xcb_shm_put_image = nullptr;
};

// The table, loaded on first use; raises EX11Error (VclXcb.h) naming the
// library or function that is missing, and again at the next use.
const TXcbApi& XcbApi();

}  // namespace vcl::x11
