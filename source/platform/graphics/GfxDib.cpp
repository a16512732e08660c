/*
 * Turns BMP files and bare DIBs into 32-bit pixel buffers and writes such buffers back out.
 * DecodeBmp strips the 14-byte file header, works out where DecodeDib will look for the pixels and
 * closes a gap there if the file has one. DecodeDib then reads header, masks, palette and rows in
 * that order, moving one offset, `pos`, along as it goes. Lengths are checked against the byte
 * count before the bytes are read, and bad data ends in Damaged, which throws. The encoders append
 * to a byte vector in file order, so their Put calls must keep their sequence.
 */
#include "platform/graphics/GfxDib.h"

#include <cstring>

#include "platform/graphics/GfxConsts.h"
#include "platform/rtl/RtlFormat.h"

namespace vcl {

namespace gfxdib {

namespace {

[[noreturn]] void Damaged(const char16_t* reason) {
  throw EInvalidGraphic(rtl::Format(SInvalidBitmapImage, {reason}));
}

// The top byte becomes unsigned before its shift, since an int of 128 or more shifted by 24 would
// reach the sign bit.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(std::uint8_t(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
  v.push_back(std::uint8_t(x));
  v.push_back(std::uint8_t(x >> 8));
}

constexpr std::uint32_t BI_RGB = 0, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// One channel by its mask, scaled to 0 .. 255.
struct TField {
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;
  explicit TField(std::uint32_t mask = 0) : Mask(mask) {
    // A zero mask must leave here: the loop below searches for the lowest set bit and would find
    // none.
    if (!mask) return;
    while (!((mask >> Shift) & 1)) ++Shift;
    Max = mask >> Shift;
  }
  std::uint8_t Get(std::uint32_t v) const {
    if (!Mask) return 0;
    // Scales a full field to 255: mask 0x03E0 has Shift 5 and Max 31, so 31 gives 255 and 16 gives
    // 4080 / 31 = 131.
    return std::uint8_t(((v & Mask) >> Shift) * 255 / Max);
  }
};

// Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// units, 12 bytes.
rtl::Int64 RowBytes(rtl::Int64 width, int bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

void DecodeDib(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, bool icon, TPixelBuffer& out,
               TDibInfo& info) {
  if (!data || size < 12) Damaged(u"no bitmap header");
  const std::uint32_t headerSize = U32(data);
  // Sizes 13 to 39 are refused, so the longer branch below can read its fields up to byte 35
  // without another check.
  if (headerSize < 12 || headerSize > size || (headerSize != 12 && headerSize < 40)) Damaged(u"bad header size");
  rtl::Int64 width = 0, height = 0;
  int bits = 0;
  std::uint32_t compression = BI_RGB, colorsUsed = 0;
  size_t paletteEntry = 4;
  size_t pos = headerSize;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  bool haveMasks = false;
  if (headerSize == 12) {
    width = U16(data + 4);
    height = U16(data + 6);
    bits = U16(data + 10);
    paletteEntry = 3;
  } else {
    width = std::int32_t(U32(data + 4));
    height = std::int32_t(U32(data + 8));
    bits = U16(data + 14);
    compression = U32(data + 16);
    colorsUsed = U32(data + 32);
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
      const int count = compression == BI_ALPHABITFIELDS ? 4 : 3;
      // Headers of 52 bytes or more hold the masks themselves; with shorter ones the masks follow
      // the header, and `pos` must step over them to reach the palette or pixels.
      if (headerSize >= 52) {
        for (int i = 0; i < 3; ++i) masks[i] = U32(data + 40 + 4 * i);
        if (headerSize >= 56) masks[3] = U32(data + 52);
      } else {
        if (pos + size_t(count) * 4 > size) Damaged(u"no colour masks");
        for (int i = 0; i < count; ++i) masks[i] = U32(data + pos + 4 * size_t(i));
        pos += size_t(count) * 4;
      }
      haveMasks = true;
    } else if (compression != BI_RGB) {
      Damaged(u"compressed bitmaps are not supported");
    } else if (headerSize >= 56 && bits == 32) {
      masks[3] = U32(data + 52);
    }
  }
  const bool topDown = height < 0;
  // The height is 64 bits wide, so even the lowest 32-bit value can be negated.
  if (topDown) height = -height;
  if (icon) height /= 2;
  if (width <= 0 || height <= 0) Damaged(u"empty image");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Damaged(u"bad bit count");
  if (haveMasks && bits != 16 && bits != 32) Damaged(u"colour masks need 16 or 32 bits");
  // Runs after the sign checks and before the pixel buffer is allocated. Both factors are below
  // 2^32 in magnitude and came from at most 31 value bits, so the product fits 64 bits.
  if (width * height > maxPixels)
    throw EInvalidGraphic(rtl::Format(SImageTooLarge, {width, height, maxPixels}));

  std::vector<TPixel> palette;
  if (bits <= 8) {
    // A count of 0 means the full palette for the depth, for example 16 entries at 4 bits.
    rtl::Int64 entries = colorsUsed ? colorsUsed : (rtl::Int64(1) << bits);
    if (entries > 256) Damaged(u"bad palette size");
    if (pos + size_t(entries) * paletteEntry > size) Damaged(u"the palette does not fit");
    for (rtl::Int64 i = 0; i < entries; ++i) {
      const std::uint8_t* e = data + pos + size_t(i) * paletteEntry;
      // Entries are stored blue, green, red; a fourth byte, if there is one, is ignored and the
      // colour is made opaque.
      palette.push_back(0xFF000000u | (TPixel(e[2]) << 16) | (TPixel(e[1]) << 8) | e[0]);
    }
    pos += size_t(entries) * paletteEntry;
  }
  const rtl::Int64 rowBytes = RowBytes(width, bits);
  // This one check covers the row reads below, padding included; for an icon it counts only the
  // colour image, not the mask.
  if (rtl::Int64(pos) + rowBytes * height > rtl::Int64(size)) Damaged(u"the pixels do not fit");

  if (!haveMasks && bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const TField red(masks[0]), green(masks[1]), blue(masks[2]), alphaField(masks[3]);

  TPixelBuffer pixels(Integer(width), Integer(height), 0xFF000000);
  bool anyAlpha = false;
  for (rtl::Int64 y = 0; y < height; ++y) {
    const std::uint8_t* row = data + pos + size_t(y * rowBytes);
    // Bottom-up data starts with the lowest row: with height 4, stored row 0 goes to row 3.
    TPixel* dst = pixels.Row(Integer(topDown ? y : height - 1 - y));
    for (rtl::Int64 x = 0; x < width; ++x) {
      TPixel p = 0xFF000000;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          const rtl::Int64 bit = x * bits;
          // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte
          // 1, shift 8 - 4 - 4 = 0, so the low half of that byte.
          const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          p = index < palette.size() ? palette[index] : 0xFF000000;
          break;
        }
        case 16: {
          const std::uint32_t v = U16(row + x * 2);
          p = 0xFF000000u | (TPixel(red.Get(v)) << 16) | (TPixel(green.Get(v)) << 8) | blue.Get(v);
          break;
        }
        case 24: {
          const std::uint8_t* s = row + x * 3;
          p = 0xFF000000u | (TPixel(s[2]) << 16) | (TPixel(s[1]) << 8) | s[0];
          break;
        }
        case 32: {
          const std::uint32_t v = U32(row + x * 4);
          if (haveMasks) {
            const std::uint8_t a = masks[3] ? alphaField.Get(v) : 0xFF;
            p = (TPixel(a) << 24) | (TPixel(red.Get(v)) << 16) | (TPixel(green.Get(v)) << 8) | blue.Get(v);
            if (masks[3]) anyAlpha = anyAlpha || a != 0;
          } else {
            // The stored bytes already form alpha, red, green, blue from the top down, so the
            // value is taken unchanged.
            p = v;
            anyAlpha = anyAlpha || (v >> 24) != 0;
          }
          break;
        }
      }
      dst[x] = p;
    }
  }
  info.BitCount = bits;
  info.HasAlpha = false;
  // Alpha that is 0 in all pixels counts as unused, and the image is made opaque instead of
  // vanishing.
  if (bits == 32 && (!haveMasks || masks[3])) {
    if (anyAlpha)
      info.HasAlpha = true;
    else
      for (TPixel& p : pixels.Data()) p |= 0xFF000000;
  }
  if (icon) {
    // The AND mask follows; without it (a short file) the XOR image stands alone.
    const size_t maskPos = pos + size_t(rowBytes * height);
    const rtl::Int64 maskRow = RowBytes(width, 1);
    // The mask is applied only where the colour image brought no alpha of its own. A set bit
    // clears the alpha and keeps the colour.
    if (rtl::Int64(maskPos) + maskRow * height <= rtl::Int64(size) && !info.HasAlpha) {
      for (rtl::Int64 y = 0; y < height; ++y) {
        const std::uint8_t* row = data + maskPos + size_t(y * maskRow);
        TPixel* dst = pixels.Row(Integer(topDown ? y : height - 1 - y));
        for (rtl::Int64 x = 0; x < width; ++x)
          if (row[x / 8] & (0x80 >> (x % 8))) dst[x] &= 0x00FFFFFF;
      }
      info.HasAlpha = true;
    }
  }
  // Assigned last, so damaged data that throws above leaves the caller's buffer as it was.
  out = std::move(pixels);
}

void DecodeBmp(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TPixelBuffer& out, TDibInfo& info) {
  if (!data || size < 14 + 12 || data[0] != 'B' || data[1] != 'M') Damaged(u"no BMP signature");
  const std::uint32_t offset = U32(data + 10);
  // The pixels start at the file header's offset; the DIB reader expects
  // them right after the palette, so the bytes between are skipped here.
  const std::uint8_t* dib = data + 14;
  const size_t dibSize = size - 14;
  // The lower bound also keeps the unsigned `offset - 14` below from wrapping.
  if (offset < 14 || offset > size) Damaged(u"bad pixel offset");
  // Find where the DIB reader would put the pixels, then splice.
  const std::uint32_t headerSize = U32(dib);
  // The header fields below are read only as far as this size reaches, so it must lie within the
  // data.
  if (headerSize > dibSize) Damaged(u"bad header size");
  size_t expected = 0;
  {
    // Palette and masks as DecodeDib counts them.
    int bits = headerSize == 12 ? U16(dib + 10) : (headerSize >= 16 ? U16(dib + 14) : 0);
    std::uint32_t compression = headerSize >= 40 ? U32(dib + 16) : 0;
    std::uint32_t colorsUsed = headerSize >= 40 ? U32(dib + 32) : 0;
    // Must match how DecodeDib advances `pos`. A 40-byte header with 256 colours gives 40 + 1024 =
    // 1064, which fits a file offset of 1078.
    expected = headerSize;
    if ((compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) && headerSize < 52)
      expected += compression == BI_ALPHABITFIELDS ? 16 : 12;
    if (bits > 0 && bits <= 8) {
      const size_t entries = colorsUsed ? colorsUsed : (size_t(1) << bits);
      expected += entries * (headerSize == 12 ? 3 : 4);
    }
  }
  if (offset - 14 == expected) {
    DecodeDib(dib, dibSize, maxPixels, false, out, info);
    return;
  }
  if (offset - 14 < expected) Damaged(u"the pixels overlap the palette");
  // Joins the header, masks and palette directly to the pixels, leaving out the gap, so DecodeDib
  // finds the rows at `expected`.
  std::vector<std::uint8_t> spliced(dib, dib + expected);
  spliced.insert(spliced.end(), data + offset, data + size);
  DecodeDib(spliced.data(), spliced.size(), maxPixels, false, out, info);
}

std::vector<std::uint8_t> EncodeBmp(const TPixelBuffer& pixels, bool alpha) {
  const int bits = alpha ? 32 : 24;
  const rtl::Int64 rowBytes = RowBytes(pixels.Width(), bits);
  const std::uint32_t imageSize = std::uint32_t(rowBytes * pixels.Height());
  std::vector<std::uint8_t> v;
  v.reserve(54 + imageSize);
  v.push_back('B');
  v.push_back('M');
  // 54 is the 14-byte file header plus the 40-byte info header; no palette is written, so the
  // pixels start there too.
  Put32(v, 54 + imageSize);
  Put32(v, 0);
  Put32(v, 54);
  Put32(v, 40);
  Put32(v, std::uint32_t(pixels.Width()));
  Put32(v, std::uint32_t(pixels.Height()));
  Put16(v, 1);
  Put16(v, std::uint16_t(bits));
  Put32(v, BI_RGB);
  Put32(v, imageSize);
  Put32(v, 3780);  // 96 dots per inch
  Put32(v, 3780);
  Put32(v, 0);
  Put32(v, 0);
  // The positive height written above promises bottom-up rows, hence the loop from the last row.
  for (Integer y = pixels.Height() - 1; y >= 0; --y) {
    const TPixel* row = pixels.Row(y);
    const size_t start = v.size();
    for (Integer x = 0; x < pixels.Width(); ++x) {
      const TPixel p = row[x];
      v.push_back(std::uint8_t(p));
      v.push_back(std::uint8_t(p >> 8));
      v.push_back(std::uint8_t(p >> 16));
      if (alpha) v.push_back(std::uint8_t(p >> 24));
    }
    // Pads the row with zeros: 3 pixels of 24 bits take 9 bytes and grow to 12.
    v.resize(start + size_t(rowBytes), 0);
  }
  return v;
}

std::vector<std::uint8_t> EncodeIconDib(const TPixelBuffer& pixels) {
  const rtl::Int64 maskRow = RowBytes(pixels.Width(), 1);
  std::vector<std::uint8_t> v;
  Put32(v, 40);
  Put32(v, std::uint32_t(pixels.Width()));
  // Doubled to count the mask rows; DecodeDib halves it again when `icon` is set.
  Put32(v, std::uint32_t(pixels.Height() * 2));
  Put16(v, 1);
  Put16(v, 32);
  Put32(v, BI_RGB);
  Put32(v, std::uint32_t(pixels.Width() * pixels.Height() * 4 + maskRow * pixels.Height()));
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  for (Integer y = pixels.Height() - 1; y >= 0; --y)
    for (Integer x = 0; x < pixels.Width(); ++x) Put32(v, pixels.Row(y)[x]);
  // The mask also carries full transparency through DecodeDib: with alpha 0 everywhere the colour
  // image reads as opaque, and these bits clear it again.
  for (Integer y = pixels.Height() - 1; y >= 0; --y) {
    const size_t start = v.size();
    v.resize(start + size_t(maskRow), 0);
    // Bits run from the left: x = 10 sets 0x20 in byte 1.
    for (Integer x = 0; x < pixels.Width(); ++x)
      if ((pixels.Row(y)[x] >> 24) == 0) v[start + size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
  }
  return v;
}

}  // namespace gfxdib

}  // namespace vcl
