// giflib through a function table filled on first use. <gif_lib.h> gives
// the types and constants; every function comes from the loaded library.
//
// The file is read record by record rather than slurped whole, so that the
// size of the screen and of the first picture is checked against the pixel
// limit before any pixels are allocated, and the frames of an animation
// after the first are never decoded.
#include "platform/graphics/GfxLibGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace gfxgif {

namespace {

// Decodes the first picture of a GIF held in memory to RGBA and encodes one RGBA picture as a GIF,
// both through giflib callbacks that read or write memory. Decode walks the records up to the
// first picture, remembering the transparent index on the way, then paints the picture onto a
// transparent canvas the size of the screen. Encode builds the palette and the index of each pixel
// before it calls giflib, then writes header, transparency, picture and trailer in that order.
// Small guard objects release giflib's objects when an exception leaves either function.
#define GFX_GIF_FUNCTIONS(X) \
  X(DGifOpen)                \
  X(DGifCloseFile)           \
  X(DGifGetRecordType)       \
  X(DGifGetImageDesc)        \
  X(DGifGetLine)             \
  X(DGifGetExtension)        \
  X(DGifGetExtensionNext)    \
  X(EGifOpen)                \
  X(EGifCloseFile)           \
  X(EGifSetGifVersion)       \
  X(EGifPutScreenDesc)       \
  X(EGifPutExtension)        \
  X(EGifPutImageDesc)        \
  X(EGifPutLine)             \
  X(GifMakeMapObject)        \
  X(GifFreeMapObject)        \
  X(GifErrorString)

struct TApi {
  GFX_GIF_FUNCTIONS(GFX_LIBRARY_FIELD)
  void Resolve(void* handle, const rtl::String& fileName) { GFX_GIF_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
};

gfxlib::TLoadedApi<TApi> gApi(&TGraphicsSettings::GifLibrary);

const TApi& Api() { return gApi.Get(); }

// GifErrorString returns null for a code it does not know, hence the substitute text. Neither
// overload returns, so code after a call can rely on the tested condition.
[[noreturn]] void Damaged(const char* reason) {
  throw EInvalidGraphic(rtl::Format(SInvalidGifImage, {rtl::Utf8ToString(reason ? reason : "unknown error")}));
}

[[noreturn]] void Damaged(const TApi& api, int error) { Damaged(api.GifErrorString(error)); }

// The memory the decoder reads from.
struct TReader {
  // Data is borrowed and must outlive the decoder. Pos never passes Size, which keeps the
  // subtraction in ReadFromMemory from wrapping.
  const std::uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length) {
  auto* reader = static_cast<TReader*>(gif->UserData);
  if (length <= 0) return 0;
  // At the end of the data fewer bytes are handed over than asked for: with 4 left and 10 wanted
  // it returns 4, then 0. giflib takes the short count as a read error, which is how a truncated
  // file is noticed.
  const size_t n = std::min(size_t(length), reader->Size - reader->Pos);
  std::memcpy(buffer, reader->Data + reader->Pos, n);
  reader->Pos += n;
  return int(n);
}

// UserData is the byte vector Encode passed to EGifOpen. The full length is returned because
// giflib treats a smaller count as a failed write.
int WriteToMemory(GifFileType* gif, const GifByteType* buffer, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  if (length <= 0) return 0;
  out->insert(out->end(), buffer, buffer + length);
  return length;
}

// Closes a decoder on every path.
struct TDecoderGuard {
  const TApi& Api;
  GifFileType* Gif;
  // Gif is null when opening failed. An error from closing is dropped, as the result or another
  // exception is already on its way.
  ~TDecoderGuard() {
    int error = 0;
    if (Gif) Api.DGifCloseFile(Gif, &error);
  }
};

// The 64-bit parameters keep the product exact: the largest GIF size, 65535 * 65535 = 4294836225,
// would not fit into 32 bits.
void CheckSize(rtl::Int64 width, rtl::Int64 height, rtl::Int64 maxPixels) {
  if (width <= 0 || height <= 0) Damaged("empty image");
  if (width * height > maxPixels) throw EInvalidGraphic(rtl::Format(SImageTooLarge, {width, height, maxPixels}));
}

// The first picture's colour indexes, row by row (interlaced files store
// every eighth row from 0, every eighth from 4, every fourth from 2, then
// the odd rows).
void ReadIndexes(const TApi& api, GifFileType* gif, std::vector<GifPixelType>& indexes) {
  const GifImageDesc& desc = gif->Image;
  const int width = desc.Width, height = desc.Height;
  indexes.assign(size_t(width) * size_t(height), 0);
  auto readRow = [&](int y) {
    if (api.DGifGetLine(gif, indexes.data() + size_t(y) * size_t(width), width) == GIF_ERROR) Damaged(api, gif->Error);
  };
  if (desc.Interlace) {
    // For a height of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9. A start beyond a small height just skips that pass.
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < height; y += kStep[pass]) readRow(y);
  } else {
    for (int y = 0; y < height; ++y) readRow(y);
  }
}

// Closes an encoder on every path (writing the trailer when asked).
struct TEncoderGuard {
  const TApi& Api;
  GifFileType* Gif;
  ~TEncoderGuard() {
    int error = 0;
    if (Gif) Api.EGifCloseFile(Gif, &error);
  }
};

struct TMapGuard {
  const TApi& Api;
  ColorMapObject* Map;
  ~TMapGuard() {
    if (Map) Api.GifFreeMapObject(Map);
  }
};

}  // namespace

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TGifDecoded& out) {
  // The length is tested before the bytes are compared. Four characters are enough to accept both
  // GIF87a and GIF89a.
  if (!data || size < 6 || std::memcmp(data, "GIF8", 4) != 0) Damaged("no GIF signature");
  const TApi& api = Api();
  TReader reader{data, size};
  int error = 0;
  // The reader is declared before the guard, so it still exists when the guard closes the decoder.
  TDecoderGuard guard{api, api.DGifOpen(&reader, ReadFromMemory, &error)};
  GifFileType* gif = guard.Gif;
  if (!gif) Damaged(api, error);
  // Opening has read the screen size but no pixels yet, so an oversized canvas is refused here at
  // little cost.
  CheckSize(gif->SWidth, gif->SHeight, maxPixels);

  // Starts as a value no pixel index can equal. A later control block before the picture replaces
  // what an earlier one set.
  int transparent = NO_TRANSPARENT_COLOR;
  std::vector<GifPixelType> indexes;
  for (bool haveImage = false; !haveImage;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (api.DGifGetRecordType(gif, &type) == GIF_ERROR) Damaged(api, gif->Error);
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (api.DGifGetExtension(gif, &code, &block) == GIF_ERROR) Damaged(api, gif->Error);
        // The graphic control block before the picture: flags, delay (2),
        // transparent index.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparent = (block[1] & 0x01) ? int(block[4]) : NO_TRANSPARENT_COLOR;
        // The remaining data blocks have to be read to the end, even for extensions that are
        // ignored, or the next record would be looked for in the middle of them.
        while (block)
          if (api.DGifGetExtensionNext(gif, &block) == GIF_ERROR) Damaged(api, gif->Error);
        break;
      }
      case IMAGE_DESC_RECORD_TYPE:
        if (api.DGifGetImageDesc(gif) == GIF_ERROR) Damaged(api, gif->Error);
        // The picture has its own size, which may exceed the screen's, so it is checked separately
        // before ReadIndexes allocates for it.
        CheckSize(gif->Image.Width, gif->Image.Height, maxPixels);
        ReadIndexes(api, gif, indexes);
        haveImage = true;
        break;
      // The trailer can be met here only when no picture came before it, because the loop stops
      // after the first one.
      case TERMINATE_RECORD_TYPE: Damaged("no picture");
      default: Damaged("unknown record");
    }
  }

  // A colour table belonging to the picture takes precedence over the one shared by the whole
  // file.
  const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) Damaged("no colour table");
  const rtl::Integer width = gif->SWidth, height = gif->SHeight;
  // The caller's object is replaced after the picture has been read, so a damaged file leaves it
  // as it was.
  out = TGifDecoded();
  out.Width = width;
  out.Height = height;
  // All zero means transparent, which is what pixels outside the picture's box stay.
  out.Rgba.assign(size_t(width) * size_t(height) * 4, 0);
  const GifImageDesc& desc = gif->Image;
  // Tells whether the box fills the screen. On a 10 x 10 screen, an 8 x 10 picture at column 2
  // leaves columns 0 and 1 transparent, so HasTransparency is set even without a transparent
  // index.
  bool covered = desc.Left == 0 && desc.Top == 0 && desc.Width >= width && desc.Height >= height;
  bool anyTransparent = false;
  for (int y = 0; y < desc.Height; ++y) {
    const int sy = desc.Top + y;
    if (sy < 0 || sy >= height) continue;
    for (int x = 0; x < desc.Width; ++x) {
      const int sx = desc.Left + x;
      // Parts of the picture beyond the screen are cut off: at Left 5 with width 10 on a screen 8
      // wide, x = 0 .. 2 is painted.
      if (sx < 0 || sx >= width) continue;
      const int index = indexes[size_t(y) * size_t(desc.Width) + size_t(x)];
      std::uint8_t* p = &out.Rgba[(size_t(sy) * size_t(width) + size_t(sx)) * 4];
      // Skipping leaves the pixel at alpha 0. Pixels cut off above do not count towards
      // HasTransparency.
      if (index == transparent) {
        anyTransparent = true;
        continue;
      }
      // An index beyond the table is drawn black, as giflib's own tools do.
      if (index < map->ColorCount) {
        const GifColorType& c = map->Colors[index];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
      }
      p[3] = 255;
    }
  }
  out.HasTransparency = anyTransparent || !covered;
}

std::vector<std::uint8_t> Encode(const TGifEncodeParams& p) {
  if (p.Width <= 0 || p.Height <= 0 || !p.Rgba) throw EInvalidGraphicOperation(SEmptyGraphic);
  // GIF stores sizes in 16 bits.
  if (p.Width > 0xFFFF || p.Height > 0xFFFF) throw EInvalidGraphicOperation(SInvalidImageSize);
  const size_t count = size_t(p.Width) * size_t(p.Height);
  // The palette: the opaque colours in their order of appearance, then the
  // transparent one.
  std::map<std::uint32_t, int> slots;
  std::vector<std::uint32_t> colours;
  std::vector<GifPixelType> indexes(count);
  bool transparent = false;
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* s = p.Rgba + i * 4;
    // GIF has no partial transparency: alpha 127 becomes fully transparent, 128 fully opaque. The
    // index is filled in later, since the transparent slot comes after the last colour and that is
    // not known yet.
    if (s[3] < 128) {
      transparent = true;
      continue;
    }
    const std::uint32_t key = (std::uint32_t(s[0]) << 16) | (std::uint32_t(s[1]) << 8) | s[2];
    // The offered slot is the next free one; for a colour already seen it is ignored and the
    // existing slot is returned.
    auto [it, added] = slots.try_emplace(key, int(colours.size()));
    if (added) {
      // Stops at the 257th colour, or at the 256th if a transparent pixel has been met.
      if (colours.size() + (transparent ? 1 : 0) >= 256) throw EInvalidGraphicOperation(SGifTooManyColors);
      colours.push_back(key);
    }
    indexes[i] = GifPixelType(it->second);
  }
  const int transparentIndex = transparent ? int(colours.size()) : NO_TRANSPARENT_COLOR;
  const size_t used = colours.size() + (transparent ? 1 : 0);
  // Catches the case the loop cannot see: 256 colours first and a transparent pixel after them.
  if (used > 256) throw EInvalidGraphicOperation(SGifTooManyColors);
  if (transparent)
    for (size_t i = 0; i < count; ++i)
      if (p.Rgba[i * 4 + 3] < 128) indexes[i] = GifPixelType(transparentIndex);
  int tableSize = 2;
  int bits = 1;
  // GIF colour tables have a power of two entries, at least 2: 5 used slots give a table of 8 and
  // 3 bits, 256 give 8 bits.
  while (size_t(tableSize) < used) {
    tableSize *= 2;
    ++bits;
  }

  // The library is first needed here, so a picture that cannot be encoded is reported as such even
  // where giflib is absent.
  const TApi& api = Api();
  TMapGuard map{api, api.GifMakeMapObject(tableSize, nullptr)};
  if (!map.Map) throw EInvalidGraphicOperation(SGifTooManyColors);
  for (size_t i = 0; i < colours.size(); ++i) {
    // The casts keep the low byte: from 0xFF8000 they take 0xFF, 0x80 and 0x00.
    map.Map->Colors[i].Red = GifByteType(colours[i] >> 16);
    map.Map->Colors[i].Green = GifByteType(colours[i] >> 8);
    map.Map->Colors[i].Blue = GifByteType(colours[i]);
  }

  std::vector<std::uint8_t> bytes;
  int error = 0;
  // The byte vector is declared before the guard because closing the encoder may still write to
  // it.
  TEncoderGuard guard{api, api.EGifOpen(&bytes, WriteToMemory, &error)};
  auto failed = [&](int code) {
    throw EGraphicsLibraryError(
        rtl::Format(SGraphicsLibraryFailed, {GraphicsSettings().GifLibrary, rtl::Utf8ToString(api.GifErrorString(code))}));
  };
  if (!guard.Gif) failed(error);
  GifFileType* gif = guard.Gif;
  // Has to come before the screen descriptor, which writes the file header. True selects GIF89a,
  // the version that knows the transparency block.
  api.EGifSetGifVersion(gif, true);
  if (api.EGifPutScreenDesc(gif, p.Width, p.Height, bits, 0, map.Map) == GIF_ERROR) failed(gif->Error);
  if (transparent) {
    // Flag 1 marks the index as valid, the two zeros are the delay. With three colours the index
    // is 3. The block applies to the picture that follows, so it is written before the picture's
    // descriptor.
    const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparentIndex)};
    if (api.EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_ERROR) failed(gif->Error);
  }
  // Without a table of its own the picture uses the screen's, and without interlacing the rows are
  // sent from top to bottom.
  if (api.EGifPutImageDesc(gif, 0, 0, p.Width, p.Height, false, nullptr) == GIF_ERROR) failed(gif->Error);
  for (rtl::Integer y = 0; y < p.Height; ++y)
    if (api.EGifPutLine(gif, indexes.data() + size_t(y) * size_t(p.Width), p.Width) == GIF_ERROR) failed(gif->Error);
  // Closing writes the trailer; the guard must not close again.
  guard.Gif = nullptr;
  // Closing frees the encoder even when it fails, so the code is taken from `error` and not from
  // the freed object. The bytes are complete only after this call.
  if (api.EGifCloseFile(gif, &error) == GIF_ERROR) failed(error);
  return bytes;
}

// Uses a separate table, so the library in use for decoding and encoding stays as it is.
void CheckLibrary(const rtl::String& fileName) { gfxlib::Check<TApi>(fileName); }

}  // namespace gfxgif

}  // namespace vcl
