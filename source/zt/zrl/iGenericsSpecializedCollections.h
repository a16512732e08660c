// The interfaces of the collections with a fixed element type. Each has an
// identifier of its own, so that a caller can ask for it by identifier; a
// query for `IZtList` on any of them yields its list interface as well.
#pragma once

#include "zt/zrl/iGenericsCollections.h"

// The visual control class lives in the control layer; a control list only
// stores references to controls and never needs their definition.
namespace vcl {
class TControl;
}

namespace zt {

// ---------------------------------------------------------------------------
// Specialised lists: controls, notify events and data-set bookmarks. None adds
// a method to its list interface.

// Control references: identity, and nothing is ever freed (the controls
// belong to their owners).
struct IZtControlList : virtual IZtList<vcl::TControl*> {
  static constexpr TGUID IID = TGUID::Parse("{CA8682CA-6B14-4BC9-96BA-DEAB1FF1ABBB}");
};

// Event handlers: an entry is found when both its code and its target object
// match; sorting orders by code, then by target.
struct IZtNotifyEventList : virtual IZtList<TNotifyEvent> {
  static constexpr TGUID IID = TGUID::Parse("{42EFFBD8-B324-4BDC-9422-C7AD9D37C8A1}");
};

// A data-set bookmark: a byte array shared by reference.
using TZtBookmark = std::shared_ptr<TBytes>;

// Bookmarks by counted reference to the caller's array (no copy of the
// bytes): an entry is found only through the very array stored.
struct IZtBookmarkList : virtual IZtList<TZtBookmark> {
  static constexpr TGUID IID = TGUID::Parse("{C0778C61-5398-4FF4-AFF8-3468AB8ED72C}");
};

}  // namespace zt

// The string lists with a fixed data type belong to this unit as well.
#include "zt/zrl/iGenericsSpecializedStrings.h"
