#include "zt/zcl/iVeltoStylesACe.h"

#include "platform/graphics/GfxGraphics.h"
#include "platform/vcl/VclBackend.h"
#include "zt/zcl/iDPIScaling.h"
#include "zt/zcl/iZRLStyle.h"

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

namespace {

// The colour of `name`, nothing when the style has none of that name.
std::optional<vcl::TColor> ZtStyleColor(IZtVeltoStyleManagerACe* styles, StringView name) {
  try {
    return styles->GetVELTOColor(name);
  } catch (const EZtVELTOColorNotDefined&) {
    return std::nullopt;
  }
}

}  // namespace

IPtr<IZtVeltoStyleManagerACe> ZtStyleService() {
  const IPtr<IZtApplicationContext> context = ZtStyleOrTopContext();
  return context ? ContextQuery<IZtVeltoStyleManagerACe>(context.get()) : nullptr;
}

vcl::TColor ZtNamedColor(StringView name, vcl::TColor fallback) {
  const IPtr<IZtVeltoStyleManagerACe> styles = ZtStyleService();
  return styles ? ZtStyleColor(styles.get(), name).value_or(fallback) : fallback;
}

vcl::TColor TZtPaintNamedColors::Get(StringView name, vcl::TColor fallback) {
  if (!fStyles) return fallback;
  auto known = fKnown.find(name);
  if (known == fKnown.end()) known = fKnown.emplace(String(name), ZtStyleColor(fStyles.get(), name)).first;
  return known->second.value_or(fallback);
}

}  // namespace zt
