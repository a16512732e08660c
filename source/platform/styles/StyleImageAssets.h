// The framework's bitmap resources and its standard image lists: the
// pictures are drawn at build time (tools/styleassets) and kept in the
// module as BMP files, found by name ignoring the case of A-Z. The 58
// standard image lists name their resource, glyph count, image size and the
// number of images their bitmap holds; the last list also has a colour
// variant 1 ("QueryUncompleteConditions_1"). The grid indicator glyphs
// ("GRDARROW" ...) are 6 x 11 pixels at 1 bit per pixel, white the mask;
// the data-aware grid's indicator images ("DBGARROW" ...) are 13 x 13, with
// a double-size variant ("DBGARROW_20X" ...) of 26 x 26.
#pragma once

#include <span>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxImageList.h"
#include "platform/rtl/RtlException.h"

namespace vcl {

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EResNotFound, Exception)

struct TBitmapResource {
  const char16_t* Name;
  const unsigned char* Data;
  size_t Size;
};

namespace detail {
// Every resource (generated).
std::span<const TBitmapResource> BitmapResources();
}  // namespace detail

// Nil when the module has no bitmap of that name.
const TBitmapResource* FindBitmapResource(StringView name);
// Loads the bitmap; EResNotFound "Resource %s not found" when missing.
void LoadBitmapResource(TBitmap* bitmap, StringView name);

struct TStandardImageList {
  const char16_t* Name;
  Integer Glyphs;
  Integer Width;
  Integer Height;
  Integer Images;
  const char16_t* ResourceName;
};
// The standard lists in registration order.
std::span<const TStandardImageList> StandardImageLists();
const TStandardImageList* FindStandardImageList(StringView name);

// Empties `list` and fills it with the pictures of `resourceName` (or its
// colour variant `resourceName_N` when `colorVariant` > 0 and the module has
// one), cut into images of the list's width, clFuchsia transparent.
void LoadImageListFromResource(TCustomImageList* list, StringView resourceName, Integer colorVariant = 0);

// The sort markers of grid titles: 7 x 7 glyphs on clRed (transparent).
enum TSortMarkerGlyph : Byte { smgNone, smgDown, smgUp, smgNA };
void DrawSortMarkerGlyph(TBitmap* bitmap, TSortMarkerGlyph marker, TColor color);

}  // namespace vcl
