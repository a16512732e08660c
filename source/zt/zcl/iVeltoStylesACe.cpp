#include "zt/zcl/iVeltoStylesACe.h"

#include "platform/graphics/GfxGraphics.h"
#include "zt/zcl/iDPIScaling.h"

namespace zt {

void InitializeVeltoStylesIntf() {
  vcl::TFontData data = vcl::DefaultFontData();
  data.Name = u"Tahoma";
  data.Height = CFxDPIScaling::ScaleByFont(-11);
  vcl::SetDefaultFontData(data);
}

}  // namespace zt
