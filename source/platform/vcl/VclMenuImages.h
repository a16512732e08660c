// The image list a menu item's sub-items take their images from
// (SubMenuImages). An item's image comes from the SubMenuImages of its
// nearest parent item that has one, else from its menu's Images.
//
// The lists are kept beside the items (in this unit), each entry dropped
// when its item or its image list is freed. Main thread only, as menus are.
#pragma once

#include "platform/graphics/GfxImageList.h"
#include "platform/vcl/VclMenus.h"

namespace vcl {

TCustomImageList* SubMenuImages(const TMenuItem* item);
// nil takes the item's list away.
void SetSubMenuImages(TMenuItem* item, TCustomImageList* images);
// The list `item` draws its image from (nil when none); `shown`: the menu
// it is shown in, whose Images stand in for its own menu's (nil: its own).
TCustomImageList* MenuItemImageList(const TMenuItem* item, const TMenu* shown = nullptr);

}  // namespace vcl
