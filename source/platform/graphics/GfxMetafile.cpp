#include "platform/graphics/GfxMetafile.h"

#include "platform/graphics/GfxConsts.h"

namespace vcl {

TMetafile::TMetafile() = default;

void TMetafile::LoadFromStream(rtl::TStream*) { throw EInvalidGraphic(SMetafileNotSupported); }

void TMetafile::SaveToStream(rtl::TStream*) { throw EInvalidGraphicOperation(SEmptyGraphic); }

}  // namespace vcl
