#include "zt/zcl/iVeltoStylesACe.h"

#include "platform/graphics/GfxGraphics.h"
#include "platform/vcl/VclBackend.h"
#include "zt/zcl/iDPIScaling.h"

namespace zt {

void InitializeVeltoStylesIntf() {
  vcl::TFontData data = vcl::DefaultFontData();
  data.Name = u"Tahoma";
  // Asking the screen's density chooses the display back-end, which must
  // wait until the application has said whether it is interactive: before
  // that the height is the one for 96 pixels per inch.
  data.Height = vcl::WindowBackendChosen() ? CFxDPIScaling::ScaleByFont(-11) : -11;
  vcl::SetDefaultFontData(data);
}

}  // namespace zt
