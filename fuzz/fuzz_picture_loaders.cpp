// Arbitrary bytes into the picture readers: PNG, JPEG, GIF, BMP and icon
// files, each class directly and through the picture's detection by
// content, the framework's PNG picture with its conversion into a bitmap,
// and the framework's image list reading its stored form, and the
// framework's detection of a picture type by signature with its picture
// factory. A picture that loads is drawn, written in its own format and
// read back (what the writers write, the readers read); a GIF keeps its
// file until its pixels change, so its pixels also go through a bitmap into
// a new GIF, whose encoder writes them (at most 256 colours) and whose
// reader gives them back. EInvalidGraphic for bad data is fine; a crash, a
// leak, a hang or an allocation beyond the limit is not. The pixel limit is
// lowered to keep the fuzzer's memory small.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxGifImage.h"
#include "platform/graphics/GfxIcon.h"
#include "platform/graphics/GfxJpegImage.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/graphics/GfxPicture.h"
#include "platform/graphics/GfxPngImage.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlException.h"
#include "zt/zcl/iZCLGraphic.h"
#include "zt/zcl/uZCLImage.h"
#include "FuzzFixedRun.h"
#include "zt/zcl/uZCLImageList.h"

namespace {

using namespace vcl;

void Exercise(TGraphic& graphic, const rtl::TBytes& bytes) {
  try {
    rtl::TBytesStream in(bytes);
    graphic.LoadFromStream(&in);
  } catch (const rtl::Exception&) {
    return;
  }
  if (graphic.Empty()) return;
  TBitmap target(16, 16);
  target.Canvas()->StretchDraw(TRect(0, 0, 16, 16), &graphic);
  rtl::TBytesStream out;
  graphic.SaveToStream(&out);
  rtl::TBytes written = out.Bytes();
  written.resize(size_t(out.Size()));
  rtl::TBytesStream again(written);
  std::unique_ptr<TGraphic> copy(TGraphicClass(graphic.ClassType()).Create());
  copy->LoadFromStream(&again);  // must not raise
  if (copy->Width() != graphic.Width() || copy->Height() != graphic.Height()) __builtin_trap();
}

// A loaded GIF's pixels through a bitmap into a new GIF, saved (encoded)
// and read back: the same pixels, a transparent one for a transparent one.
void EncodeGifAgain(TGIFImage& gif) {
  if (gif.Empty()) return;
  TBitmap bitmap;
  bitmap.Assign(&gif);
  TGIFImage encoded;
  encoded.Assign(&bitmap);
  rtl::TBytesStream out;
  try {
    encoded.SaveToStream(&out);
  } catch (const rtl::Exception&) {
    return;  // more colours than one frame holds
  }
  rtl::TBytes written = out.Bytes();
  written.resize(size_t(out.Size()));
  rtl::TBytesStream in(written);
  TGIFImage back;
  back.LoadFromStream(&in);  // must not raise
  const TPixelBuffer& a = gif.PixelData();
  const TPixelBuffer& b = back.PixelData();
  if (a.Width() != b.Width() || a.Height() != b.Height()) __builtin_trap();
  for (size_t i = 0; i < a.Data().size(); ++i) {
    const TPixel p = a.Data()[i], q = b.Data()[i];
    if ((p >> 24) == 0 ? (q >> 24) != 0 : p != q) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzrun::FixTheRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool once = [] {
    TGraphicsSettings s = GraphicsSettings();
    s.MaxImagePixels = 1 << 20;
    SetGraphicsSettings(s);
    return true;
  }();
  (void)once;
  const rtl::TBytes bytes(data, data + size);
  {
    TPngImage png;
    Exercise(png, bytes);
  }
  {
    TJPEGImage jpeg;
    Exercise(jpeg, bytes);
  }
  {
    TBitmap bitmap;
    Exercise(bitmap, bytes);
  }
  {
    TIcon icon;
    Exercise(icon, bytes);
  }
  {
    TGIFImage gif;
    Exercise(gif, bytes);
    EncodeGifAgain(gif);
  }
  try {
    rtl::TBytesStream in(bytes);
    TPicture picture;
    picture.LoadFromStream(&in);
  } catch (const rtl::Exception&) {
  }
  {
    zt::TPNGImage png;
    Exercise(png, bytes);
    TBitmap bitmap;
    if (!png.Empty()) bitmap.Assign(&png);
  }
  {
    // Detection reads only the bytes there are and keeps the position; the
    // factory loads from the start and puts the position back.
    rtl::TBytesStream in(bytes);
    const rtl::Int64 middle = rtl::Int64(size / 2);
    in.SetPosition(middle);
    const zt::ZCLGraphic::TGraphicType type = zt::ZCLGraphic::GetImageGraphicType(&in);
    if (in.Position() != middle || zt::ZCLGraphic::IsItImage(&in) != (type != zt::ZCLGraphic::gtUnknown))
      __builtin_trap();
    try {
      std::unique_ptr<TGraphic> graphic = zt::ZCLGraphic::NewGraphic(&in, true);
      if (!graphic && type != zt::ZCLGraphic::gtUnknown) __builtin_trap();
    } catch (const rtl::Exception&) {
    }
    if (in.Position() != middle) __builtin_trap();
  }
  try {
    rtl::TBytesStream in(bytes);
    zt::TZCLImageList list;
    list.ReadData(&in);
    rtl::TBytesStream out;
    list.WriteData(&out);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
