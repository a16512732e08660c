#include "platform/graphics/GfxImageList.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxDib.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxLibraries.h"

namespace vcl {

// ---------------------------------------------------------------------------
// TChangeLink

TChangeLink::~TChangeLink() {
  if (fSender) fSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (fOnChange) fOnChange(fSender);
}

// ---------------------------------------------------------------------------
// TCustomImageList

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::TCustomImageList(Integer width, Integer height, TComponent* owner) : TComponent(owner) {
  fWidth = std::max(1, width);
  fHeight = std::max(1, height);
}

TCustomImageList::~TCustomImageList() {
  for (TChangeLink* link : fLinks) link->SetSender(nullptr);
  fLinks.clear();
}

void TCustomImageList::Assign(TPersistent* source) {
  if (auto* list = dynamic_cast<TCustomImageList*>(source)) {
    if (list == this) return;
    fWidth = list->fWidth;
    fHeight = list->fHeight;
    fImages = list->fImages;
    fBkColor = list->fBkColor;
    fBlendColor = list->fBlendColor;
    fDrawingStyle = list->fDrawingStyle;
    fImageType = list->fImageType;
    fMasked = list->fMasked;
    fAllocBy = list->fAllocBy;
    Change();
    return;
  }
  TComponent::Assign(source);
}

void TCustomImageList::Change() {
  if (fUpdateCount > 0) {
    fChanged = true;
    return;
  }
  fChanged = false;
  // A link may unregister itself from its handler.
  const std::vector<TChangeLink*> links = fLinks;
  for (TChangeLink* link : links)
    if (std::find(fLinks.begin(), fLinks.end(), link) != fLinks.end()) link->Change();
  if (fOnChange) fOnChange(this);
}

void TCustomImageList::EndUpdate() {
  if (fUpdateCount > 0 && --fUpdateCount == 0 && fChanged) Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* link) {
  if (!link) return;
  if (link->Sender() && link->Sender() != this) link->Sender()->UnRegisterChanges(link);
  link->SetSender(this);
  if (std::find(fLinks.begin(), fLinks.end(), link) == fLinks.end()) fLinks.push_back(link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* link) {
  auto it = std::find(fLinks.begin(), fLinks.end(), link);
  if (it == fLinks.end()) return;
  fLinks.erase(it);
  link->SetSender(nullptr);
}

void TCustomImageList::SetSize(Integer width, Integer height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == fWidth && height == fHeight) return;
  fWidth = width;
  fHeight = height;
  fImages.clear();
  Change();
}

void TCustomImageList::SetBkColor(TColor value) {
  if (value == fBkColor) return;
  fBkColor = value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle value) {
  if (value == fDrawingStyle) return;
  fDrawingStyle = value;
  Change();
}

void TCustomImageList::SetImageType(TImageType value) {
  if (value == fImageType) return;
  fImageType = value;
  Change();
}

void TCustomImageList::SetMasked(bool value) {
  if (value == fMasked) return;
  fMasked = value;
  Change();
}

void TCustomImageList::CheckIndex(Integer index, bool allowEnd) const {
  if (index < 0 || index > Count() || (!allowEnd && index == Count())) throw EInvalidGraphicOperation(SImageIndexError);
}

const TPixelBuffer& TCustomImageList::Image(Integer index) const {
  CheckIndex(index);
  return fImages[size_t(index)];
}

std::vector<TPixelBuffer> TCustomImageList::Cut(const TPixelBuffer& pixels) const {
  std::vector<TPixelBuffer> images;
  if (pixels.Empty()) return images;
  const Integer count = std::max(1, pixels.Width() / fWidth);
  for (Integer i = 0; i < count; ++i) {
    TPixelBuffer image(fWidth, fHeight, 0x00000000);
    for (Integer y = 0; y < std::min(fHeight, pixels.Height()); ++y)
      for (Integer x = 0; x < fWidth; ++x) {
        const Integer sx = i * fWidth + x;
        if (sx < pixels.Width()) image.SetPixel(x, y, pixels.Pixel(sx, y));
      }
    images.push_back(std::move(image));
  }
  return images;
}

std::vector<TPixelBuffer> TCustomImageList::Prepare(TBitmap* image, TBitmap* mask, bool byColor,
                                                    TColor maskColor) const {
  if (!image || image->Empty()) return {};
  TPixelBuffer pixels = image->PixelData();
  if (byColor) {
    const TPixel key = ColorRefToPixel(ColorToRGB(maskColor)) & 0x00FFFFFF;
    for (TPixel& p : pixels.Data()) p = (p & 0x00FFFFFF) == key ? (p & 0x00FFFFFF) : (p | 0xFF000000u);
  } else if (mask && !mask->Empty()) {
    for (Integer y = 0; y < pixels.Height(); ++y)
      for (Integer x = 0; x < pixels.Width(); ++x) {
        const bool transparent = x < mask->Width() && y < mask->Height() &&
                                 (PixelToColorRef(mask->PixelData().Pixel(x, y)) & 0xFFFFFF) != 0;
        TPixel& p = pixels.Row(y)[x];
        p = transparent ? (p & 0x00FFFFFF) : (p | 0xFF000000u);
      }
  } else if (!image->UsesAlpha()) {
    for (TPixel& p : pixels.Data()) p |= 0xFF000000u;
  }
  if (!fMasked)
    for (TPixel& p : pixels.Data()) p |= 0xFF000000u;
  return Cut(pixels);
}

Integer TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
  std::vector<TPixelBuffer> images = Prepare(image, mask, false, clNone);
  if (images.empty()) return -1;
  const Integer first = Count();
  for (TPixelBuffer& i : images) fImages.push_back(std::move(i));
  Change();
  return first;
}

Integer TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
  std::vector<TPixelBuffer> images = Prepare(image, nullptr, true, maskColor);
  if (images.empty()) return -1;
  const Integer first = Count();
  for (TPixelBuffer& i : images) fImages.push_back(std::move(i));
  Change();
  return first;
}

Integer TCustomImageList::AddIcon(TIcon* icon) {
  if (!icon || icon->Empty()) return -1;
  TBitmap bitmap;
  bitmap.Assign(icon);
  // An icon of another size is scaled to the list's.
  if (bitmap.Width() != fWidth || bitmap.Height() != fHeight) {
    TPixelBuffer scaled(fWidth, fHeight, 0);
    const TPixelBuffer& src = bitmap.PixelData();
    for (Integer y = 0; y < fHeight; ++y)
      for (Integer x = 0; x < fWidth; ++x)
        scaled.SetPixel(x, y, src.Pixel(Integer(rtl::Int64(x) * src.Width() / fWidth),
                                        Integer(rtl::Int64(y) * src.Height() / fHeight)));
    bitmap.SetPixelData(std::move(scaled));
  }
  return Add(&bitmap, nullptr);
}

void TCustomImageList::Insert(Integer index, TBitmap* image, TBitmap* mask) {
  CheckIndex(index, true);
  std::vector<TPixelBuffer> images = Prepare(image, mask, false, clNone);
  fImages.insert(fImages.begin() + index, std::make_move_iterator(images.begin()),
                 std::make_move_iterator(images.end()));
  Change();
}

void TCustomImageList::InsertMasked(Integer index, TBitmap* image, TColor maskColor) {
  CheckIndex(index, true);
  std::vector<TPixelBuffer> images = Prepare(image, nullptr, true, maskColor);
  fImages.insert(fImages.begin() + index, std::make_move_iterator(images.begin()),
                 std::make_move_iterator(images.end()));
  Change();
}

void TCustomImageList::Replace(Integer index, TBitmap* image, TBitmap* mask) {
  CheckIndex(index);
  std::vector<TPixelBuffer> images = Prepare(image, mask, false, clNone);
  if (images.empty()) return;
  fImages[size_t(index)] = std::move(images.front());
  Change();
}

void TCustomImageList::ReplaceMasked(Integer index, TBitmap* image, TColor maskColor) {
  CheckIndex(index);
  std::vector<TPixelBuffer> images = Prepare(image, nullptr, true, maskColor);
  if (images.empty()) return;
  fImages[size_t(index)] = std::move(images.front());
  Change();
}

void TCustomImageList::Delete(Integer index) {
  CheckIndex(index);
  fImages.erase(fImages.begin() + index);
  Change();
}

void TCustomImageList::Move(Integer curIndex, Integer newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  TPixelBuffer image = std::move(fImages[size_t(curIndex)]);
  fImages.erase(fImages.begin() + curIndex);
  fImages.insert(fImages.begin() + newIndex, std::move(image));
  Change();
}

void TCustomImageList::Clear() {
  if (fImages.empty()) return;
  fImages.clear();
  Change();
}

void TCustomImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled) {
  Draw(canvas, x, y, index, fDrawingStyle, fImageType, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, TDrawingStyle style,
                            TImageType imageType, bool enabled) {
  if (!canvas || index < 0 || index >= Count()) return;
  TPixelBuffer image = fImages[size_t(index)];
  if (imageType == itMask) {
    for (TPixel& p : image.Data()) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  } else {
    if (!enabled) {
      for (TPixel& p : image.Data()) {
        const unsigned luma = (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
        p = (p & 0xFF000000u) | (luma << 16) | (luma << 8) | luma;
      }
    }
    if (style == dsFocus || style == dsSelected) {
      const TPixel blend = ColorRefToPixel(ColorToRGB(IsNoColor(fBlendColor) ? clHighlight : fBlendColor));
      const unsigned weight = style == dsSelected ? 128 : 64;
      for (TPixel& p : image.Data()) {
        TPixel mixed = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const unsigned c = (p >> shift) & 0xFF, b = (blend >> shift) & 0xFF;
          mixed |= ((c * (256 - weight) + b * weight) >> 8) << shift;
        }
        p = mixed;
      }
    }
    if (!IsNoColor(fBkColor) && style != dsTransparent) {
      const TPixel back = ColorRefToPixel(ColorToRGB(fBkColor));
      for (TPixel& p : image.Data()) {
        const unsigned a = p >> 24;
        TPixel mixed = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const unsigned c = (p >> shift) & 0xFF, b = (back >> shift) & 0xFF;
          mixed |= ((c * a + b * (255 - a)) / 255) << shift;
        }
        p = mixed;
      }
    }
  }
  DrawPixels(canvas->RequiredHandle(), rtl::Bounds(x, y, fWidth, fHeight), image, image.Bounds(),
             raster::TImageMode::Alpha);
}

bool TCustomImageList::GetBitmap(Integer index, TBitmap* image) {
  if (!image || index < 0 || index >= Count()) return false;
  image->SetSize(fWidth, fHeight);
  Draw(image->Canvas(), 0, 0, index);
  return true;
}

void TCustomImageList::GetIcon(Integer index, TIcon* icon) {
  CheckIndex(index);
  if (icon) icon->SetPixelData(fImages[size_t(index)]);
}

namespace {

void Put16(std::vector<Byte>& v, Integer x) {
  v.push_back(Byte(x));
  v.push_back(Byte(x >> 8));
}

[[noreturn]] void BadData() { throw EInvalidGraphic(u"Invalid image list data"); }

}  // namespace

void TCustomImageList::WriteData(rtl::TStream* stream) {
  const Integer count = Count();
  const Integer capacity = (count + fAllocBy - 1) / fAllocBy * fAllocBy;
  std::vector<Byte> header = {'I', 'L'};
  Put16(header, 0x0101);
  Put16(header, count);
  Put16(header, capacity);
  Put16(header, fAllocBy);
  Put16(header, fWidth);
  Put16(header, fHeight);
  for (int i = 0; i < 4; ++i) header.push_back(Byte(Cardinal(fBkColor) >> (8 * i)));
  Put16(header, fMasked ? 1 : 0);
  header.resize(28, 0);
  stream->WriteBytes(header.data(), header.size());
  if (count == 0) return;
  TPixelBuffer strip(fWidth * count, fHeight, 0);
  for (Integer i = 0; i < count; ++i)
    for (Integer y = 0; y < fHeight; ++y)
      std::copy_n(fImages[size_t(i)].Row(y), fWidth, strip.Row(y) + i * fWidth);
  const std::vector<Byte> bmp = gfxdib::EncodeBmp(strip, true);
  stream->WriteBytes(bmp.data(), bmp.size());
}

void TCustomImageList::ReadData(rtl::TStream* stream) {
  Byte header[28];
  if (stream->Read(header, 28) != 28 || header[0] != 'I' || header[1] != 'L') BadData();
  auto u16 = [&](int at) { return Integer(header[at] | (header[at + 1] << 8)); };
  const Integer count = u16(4), width = u16(10), height = u16(12);
  if (width < 1 || height < 1) BadData();
  std::vector<TPixelBuffer> images;
  if (count > 0) {
    // The bitmap's own header tells its length.
    Byte fileHeader[14];
    if (stream->Read(fileHeader, 14) != 14 || fileHeader[0] != 'B' || fileHeader[1] != 'M') BadData();
    const Cardinal length = fileHeader[2] | (fileHeader[3] << 8) | (fileHeader[4] << 16) | (Cardinal(fileHeader[5]) << 24);
    if (length < 14 || length - 14 > stream->Size() - stream->Position()) BadData();
    rtl::TBytes rest(fileHeader, fileHeader + 14);
    rest.resize(length);
    stream->ReadBuffer(rest.data() + 14, Integer(length - 14));
    TPixelBuffer strip;
    gfxdib::TDibInfo info;
    gfxdib::DecodeBmp(rest.data(), rest.size(), GraphicsSettings().MaxImagePixels, strip, info);
    if (strip.Height() != height || strip.Width() != width * count) BadData();
    for (Integer i = 0; i < count; ++i) {
      TPixelBuffer image(width, height, 0);
      for (Integer y = 0; y < height; ++y) std::copy_n(strip.Row(y) + i * width, width, image.Row(y));
      images.push_back(std::move(image));
    }
  }
  fWidth = width;
  fHeight = height;
  fAllocBy = std::max(1, u16(8));
  fBkColor = TColor(header[14] | (header[15] << 8) | (header[16] << 16) | (Cardinal(header[17]) << 24));
  fMasked = (u16(18) & 1) != 0;
  fImages = std::move(images);
  Change();
}

}  // namespace vcl
