// Image lists: a row of pictures of one size (16 x 16 unless set), each with
// its transparency, drawn by index; `TChangeLink` lets controls hear of
// their changes.
//
// Adding: a bitmap wider than the list is cut into as many images as whole
// widths fit (at least one; a smaller bitmap makes one image whose missing
// pixels are transparent). With a mask bitmap, its white pixels are
// transparent; `AddMasked` makes the pixels of one colour transparent;
// without either, a 32-bit bitmap with alpha keeps its alpha and others are
// opaque. Changing the size empties the list. An index outside
// 0 .. Count - 1 raises EInvalidGraphicOperation "Invalid ImageList Index"
// (Draw and GetBitmap of such an index do nothing, as on the platform).
//
// Drawing: over the canvas by the images' transparency, or on `BkColor`
// when the list has one; `Enabled` false draws the image in grey; the
// drawing styles dsFocus and dsSelected blend 25 % and 50 % of
// `BlendColor` (clHighlight when none) into it; itMask draws the mask
// (black where the image is, white elsewhere).
//
// Every change tells OnChange and every registered change link, once
// after the outermost BeginUpdate/EndUpdate. A link that is freed leaves
// its list; a list that is freed lets go of its links (their Sender
// becomes nil).
//
// Binary form (ReadData/WriteData, the list's image data in form files): a
// header of 28 bytes, little-endian: "IL", version $0101, count, capacity,
// growth (AllocBy), width, height (16 bits each), BkColor (32 bits), flags
// (16 bits, 1 = masked) and 8 zero bytes; then, when the list is not
// empty, a 32-bit BMP file of the images side by side, alpha as the mask.
// Damaged data raises EInvalidGraphic and leaves the list as it was.
#pragma once

#include <vector>

#include "platform/classes/ClassesComponent.h"
#include "platform/graphics/GfxPixels.h"
#include "platform/graphics/GfxTypes.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlEvents.h"

namespace vcl {

class TBitmap;
class TCanvas;
class TCustomImageList;
class TIcon;

enum TDrawingStyle : Byte { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : Byte { itImage, itMask };

class TChangeLink : public TObject {
 public:
  TChangeLink() = default;
  ~TChangeLink() override;

  TCustomImageList* Sender() const { return fSender; }
  void SetSender(TCustomImageList* value) { fSender = value; }
  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }
  // Tells OnChange with the list as sender.
  virtual void Change();

 private:
  TCustomImageList* fSender = nullptr;
  rtl::TNotifyEvent fOnChange;
};

class TCustomImageList : public TComponent {
  VCL_CLASS(TCustomImageList, TComponent)
  explicit TCustomImageList(TComponent* owner = nullptr);
  TCustomImageList(Integer width, Integer height, TComponent* owner = nullptr);
  ~TCustomImageList() override;

  // The images and settings of another list.
  void Assign(TPersistent* source) override;

  Integer Width() const { return fWidth; }
  void SetWidth(Integer value) { SetSize(value, fHeight); }
  Integer Height() const { return fHeight; }
  void SetHeight(Integer value) { SetSize(fWidth, value); }
  void SetSize(Integer width, Integer height);
  Integer Count() const { return Integer(fImages.size()); }
  TColor BkColor() const { return fBkColor; }
  void SetBkColor(TColor value);
  TColor BlendColor() const { return fBlendColor; }
  void SetBlendColor(TColor value) { fBlendColor = value; }
  TDrawingStyle DrawingStyle() const { return fDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle value);
  TImageType ImageType() const { return fImageType; }
  void SetImageType(TImageType value);
  bool Masked() const { return fMasked; }
  void SetMasked(bool value);
  Integer AllocBy() const { return fAllocBy; }
  void SetAllocBy(Integer value) { fAllocBy = value > 0 ? value : 1; }

  // The index of the first image added (-1 for an empty bitmap).
  Integer Add(TBitmap* image, TBitmap* mask);
  Integer AddMasked(TBitmap* image, TColor maskColor);
  Integer AddIcon(TIcon* icon);
  void Insert(Integer index, TBitmap* image, TBitmap* mask);
  void InsertMasked(Integer index, TBitmap* image, TColor maskColor);
  void Replace(Integer index, TBitmap* image, TBitmap* mask);
  void ReplaceMasked(Integer index, TBitmap* image, TColor maskColor);
  void Delete(Integer index);
  void Move(Integer curIndex, Integer newIndex);
  void Clear();

  void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled = true);
  void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, TDrawingStyle style, TImageType imageType,
            bool enabled = true);
  // The bitmap becomes Width x Height and receives the image over what it
  // holds; false (and no change) for an index outside.
  bool GetBitmap(Integer index, TBitmap* image);
  void GetIcon(Integer index, TIcon* icon);
  // The pixels of an image (straight alpha; 0 alpha is transparent).
  const TPixelBuffer& Image(Integer index) const;

  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);
  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();

  const rtl::TNotifyEvent& OnChange() const { return fOnChange; }
  void SetOnChange(rtl::TNotifyEvent value) { fOnChange = value; }

  virtual void ReadData(rtl::TStream* stream);
  virtual void WriteData(rtl::TStream* stream);

 protected:
  virtual void Change();

 private:
  void CheckIndex(Integer index, bool allowEnd = false) const;
  std::vector<TPixelBuffer> Cut(const TPixelBuffer& pixels) const;
  std::vector<TPixelBuffer> Prepare(TBitmap* image, TBitmap* mask, bool byColor, TColor maskColor) const;

  Integer fWidth = 16;
  Integer fHeight = 16;
  std::vector<TPixelBuffer> fImages;
  TColor fBkColor = clNone;
  TColor fBlendColor = clNone;
  TDrawingStyle fDrawingStyle = dsNormal;
  TImageType fImageType = itImage;
  bool fMasked = true;
  Integer fAllocBy = 4;
  std::vector<TChangeLink*> fLinks;
  Integer fUpdateCount = 0;
  bool fChanged = false;
  rtl::TNotifyEvent fOnChange;
};

class TImageList : public TCustomImageList {
  VCL_CLASS(TImageList, TCustomImageList)
  using TCustomImageList::TCustomImageList;
};

}  // namespace vcl
