// The image-list registry: the framework's shared image lists, found by
// name. Controls store only a list's name and an image index and ask the
// registry (in the top context, or through the style context) for the list.
#pragma once

#include <span>

#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlException.h"
#include "zt/zrl/iAppContext.h"

namespace vcl {
class TCustomImageList;
}  // namespace vcl

namespace zt {

class TZCLImageList;

RTL_DECLARE_EXCEPTION(EImageListDescriptorAlreadyExists, Exception)
RTL_DECLARE_EXCEPTION(EImageListACe, Exception)

inline constexpr char16_t SImageListAlreadyRegistered[] = u"Pokus o druhou registraci ImageListu s názvem %s";
inline constexpr char16_t SImageListNotFound[] = u"ImageList s menom '%s' neexistuje";

// Names are compared ignoring the case of A-Z. `GetImageList` and the
// registration trim blanks around the name first; the other look-ups take
// the name as it stands.
struct IZtImageListACe : virtual IZtApplicationContextExtension {
  static constexpr TGUID IID = TGUID::Parse("{D54B74DA-C53F-40F6-B971-53CD92AFEC92}");
  // Registers a list built by the caller, which the registry owns from then
  // on. An empty name or a nil list is an internal fault; a name registered
  // already raises EImageListDescriptorAlreadyExists and the caller keeps
  // its list.
  virtual void RegisterImageList(StringView name, TZCLImageList* imageList, Integer glyphCount,
                                 vcl::TColor maskColor) = 0;
  virtual Integer ImageListCount() = 0;
  virtual bool ImageListExists(StringView name) = 0;
  // The list of a name, made and filled on first use; nil for a name not
  // registered. A blank name is an internal fault.
  virtual TZCLImageList* GetImageList(StringView name) = 0;
  // Frees the list of a name; a name not registered does nothing.
  virtual void DeleteImageList(StringView name) = 0;
  // Registers the standard lists that are missing and reloads every
  // standard list with the colour variant set last.
  virtual void ReLoadComponentImages() = 0;
  // The glyphs side by side in each image; 1 for a name not registered.
  virtual Integer GetGlyphCount(StringView name) = 0;
  // Empties `target` and appends the images `indexes` of the named list, in
  // that order. A name not registered raises EImageListACe, an index outside
  // the list the image list's EInvalidGraphicOperation.
  virtual void FillImageListWithImages(vcl::TCustomImageList* target, StringView name,
                                       std::span<const Byte> indexes) = 0;
  // The colour variant of the next (re)load; reloads nothing by itself.
  virtual void SetColorForQCL(Integer value) = 0;
};

struct IZtImageListACeInternals : virtual IInterface {
  static constexpr TGUID IID = TGUID::Parse("{C9DF1888-48A3-41A3-ABB0-40047E285837}");
  // Starts the registry afresh: only the standard lists, colour variant 0;
  // the lists held before are freed.
  virtual void InitializeImageLists() = 0;
};

// The registry of the top context; nil when there is none.
IPtr<IZtImageListACe> ZtImageListACe();

}  // namespace zt
