// The image-list registry (iImageListACe.h): the framework's 58 standard
// image lists, whose pictures are the module's bitmap resources
// (platform/styles/StyleImageAssets.h), and lists that callers register.
//
// Every standard list is a description (name, glyphs, image size, resource
// name, mask colour); its image list is made and filled from the resource
// the first time it is asked for, so that starting the registry decodes no
// picture. The colour variant (`SetColorForQCL`) takes effect at the next
// `ReLoadComponentImages`: a standard list then takes the resource
// "<name>_<variant>" when the module has one, its plain resource otherwise
// (a list made later takes the variant of the last reload). Lists
// registered by callers are never reloaded.
#pragma once

#include <memory>

#include "zt/zcl/iImageListACe.h"
#include "zt/zcl/uZCLImageList.h"
#include "zt/zrl/iGenericsCollections.h"
#include "zt/zrl/iZRLSystem.h"
#include "zt/zrl/uAppContext.h"

namespace zt {

class TZtImageListDescription : public TObject {
 public:
  TZtImageListDescription(StringView name, Integer glyphCount, Integer width, Integer height,
                          StringView resourceName, vcl::TColor maskColor, HMODULE instance = 0);
  ~TZtImageListDescription() override;

  const String& ImageListName() const { return fImageListName; }
  Integer GetGlyphCount() const { return fGlyphcount; }
  Integer Width() const { return fWidth; }
  Integer Height() const { return fHeight; }
  const String& ResourceName() const { return fResourceName; }
  vcl::TColor MaskColor() const { return fMaskColor; }
  Integer ColorForQCL() const { return fColorForQCL; }
  void SetColorForQCL(Integer value) { fColorForQCL = value; }
  // The module whose resources hold the bitmap (the module itself for 0).
  HMODULE HInstance() const;

  // The list, made and filled on first use.
  TZCLImageList* ImageList();
  // Whether the list has been made.
  bool HasImageList() const { return fImageList != nullptr; }
  // Takes over a list made elsewhere (the old one is freed).
  void TakeImageList(TZCLImageList* list);
  // Hands the list back without freeing it.
  TZCLImageList* ReleaseImageList();
  // Empties the list and fills it again from the resource; a list not made
  // yet is left to be made when it is first asked for.
  void ReloadImages();

 protected:
  // Fills the list from the bitmap resource (its colour variant when
  // there is one), cut into images of the list's width.
  virtual void LoadFromResources();

 private:
  String fImageListName;
  Integer fGlyphcount;
  Integer fWidth;
  Integer fHeight;
  String fResourceName;
  vcl::TColor fMaskColor;
  TZCLImageList* fImageList = nullptr;
  HMODULE fHInstance;
  Integer fColorForQCL = 0;
};

class TZtImageListACe : public TZtApplicationContextExtension,
                        public virtual IZtImageListACeInternals,
                        public virtual IZtImageListACe {
 public:
  using inherited = TZtApplicationContextExtension;
  ZT_INTERFACE_TABLE(inherited, IZtImageListACeInternals, IZtImageListACe)

  void RegisterImageList(StringView name, TZCLImageList* imageList, Integer glyphCount,
                         vcl::TColor maskColor) override;
  Integer ImageListCount() override;
  bool ImageListExists(StringView name) override;
  TZCLImageList* GetImageList(StringView name) override;
  void DeleteImageList(StringView name) override;
  void ReLoadComponentImages() override;
  Integer GetGlyphCount(StringView name) override;
  void FillImageListWithImages(vcl::TCustomImageList* target, StringView name,
                               std::span<const Byte> indexes) override;
  void SetColorForQCL(Integer value) override { fColorForQCL = value; }
  void InitializeImageLists() override { DoInitialize(); }

  Integer ColorForQCL() const { return fColorForQCL; }

 protected:
  void DoInitialize() override;
  void DoFinalize() override;

 private:
  // The first description of the name as it stands (case of A-Z ignored).
  TZtImageListDescription* Find(StringView name);
  // Appends the description by the duplicate rule (the registry takes it
  // over); raises when its name is taken, and the caller keeps it.
  void Add(std::unique_ptr<TZtImageListDescription>& description);
  IZtObjectList<TZtImageListDescription*>& Descriptions();

  IPtr<IZtObjectList<TZtImageListDescription*>> fImageListDesc;
  Integer fColorForQCL = 0;
};

// The registry key of the service in the GUI extension's factories.
inline constexpr char16_t ZtImageListACeKey[] = u"{65380B36-DE02-4F68-9FD8-49D22E0A4D38}";

}  // namespace zt
