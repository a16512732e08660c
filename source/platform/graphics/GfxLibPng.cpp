// libpng through a function table filled on first use. <png.h> gives the
// types and constants; every function comes from the loaded library.
//
// libpng reports errors by longjmp. The functions that arm it (`ReadHeader`,
// `ReadRows`, `WriteAll`) hold no object with a destructor and change no
// local after arming, so the jump skips nothing; everything they touch is
// plain data owned by their callers.
#include "platform/graphics/GfxLibPng.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace gfxpng {

namespace {

// png_set_longjmp_fn and png_longjmp are listed because the header's png_jmpbuf macro would call
// the function by name, which needs a linked libpng.
#define GFX_PNG_FUNCTIONS(X)        \
  X(png_create_read_struct)         \
  X(png_create_write_struct)        \
  X(png_create_info_struct)         \
  X(png_destroy_read_struct)        \
  X(png_destroy_write_struct)       \
  X(png_set_longjmp_fn)             \
  X(png_longjmp)                    \
  X(png_error)                      \
  X(png_get_error_ptr)              \
  X(png_get_io_ptr)                 \
  X(png_set_read_fn)                \
  X(png_set_write_fn)               \
  X(png_set_user_limits)            \
  X(png_read_info)                  \
  X(png_read_update_info)           \
  X(png_read_image)                 \
  X(png_read_end)                   \
  X(png_get_IHDR)                   \
  X(png_get_valid)                  \
  X(png_get_tRNS)                   \
  X(png_get_PLTE)                   \
  X(png_get_rowbytes)               \
  X(png_set_expand)                 \
  X(png_set_strip_16)               \
  X(png_set_gray_to_rgb)            \
  X(png_set_filler)                 \
  X(png_set_interlace_handling)     \
  X(png_set_IHDR)                   \
  X(png_set_compression_level)      \
  X(png_write_info)                 \
  X(png_write_image)                \
  X(png_write_end)

struct TApi {
  GFX_PNG_FUNCTIONS(GFX_LIBRARY_FIELD)
  void Resolve(void* handle, const rtl::String& fileName) { GFX_PNG_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
};

gfxlib::TLoadedApi<TApi> gApi(&TGraphicsSettings::PngLibrary);

const TApi& Api() { return gApi.Get(); }

// The state shared with libpng's callbacks: plain data only.
struct TJob {
  // Kept in the job so that the callbacks and guards can reach the table without another call of
  // Api().
  const TApi* Api = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  // Reading.
  const std::uint8_t* Data = nullptr;
  size_t Size = 0;
  // Never exceeds Size, so Size - Pos in ReadFn cannot wrap around.
  size_t Pos = 0;
  // Writing (malloc'ed).
  std::uint8_t* Out = nullptr;
  size_t OutSize = 0;
  // At least OutSize at all times; WriteFn relies on this when it subtracts the two.
  size_t OutCapacity = 0;
  char Error[256] = {};
};

// Returns the buffer inside libpng's structure and leaves setjmp to the caller, because a jump may
// only go back to a function that is still running. ReadHeader, ReadRows and WriteAll therefore
// each arm it for themselves.
jmp_buf* ArmJump(TJob& job) { return job.Api->png_set_longjmp_fn(job.Png, longjmp, sizeof(jmp_buf)); }

// Must not return to libpng. The message is copied into the job first, cut to 255 characters if
// longer, since the caller builds its exception from it after the jump.
void ErrorFn(png_structp png, png_const_charp message) {
  // The job is reached through libpng itself; no C++ object is involved.
  TJob* job = static_cast<TJob*>(gApi.Loaded()->png_get_error_ptr(png));
  std::snprintf(job->Error, sizeof job->Error, "%s", message ? message : "unknown error");
  job->Api->png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, size_t count) {
  TJob* job = static_cast<TJob*>(gApi.Loaded()->png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when enough bytes are left: with Size
  // 10 and Pos 8, a request for 4 bytes ends here.
  if (count > job->Size - job->Pos) job->Api->png_error(png, "unexpected end of data");
  std::memcpy(out, job->Data + job->Pos, count);
  job->Pos += count;
}

void WriteFn(png_structp png, png_bytep data, size_t count) {
  TJob* job = static_cast<TJob*>(gApi.Loaded()->png_get_io_ptr(png));
  // Capacity starts at 65536 and doubles until the data fits. With 60000 of 65536 bytes used and
  // 100000 arriving, 131072 leaves 71072 free, too few, so 262144 is taken.
  if (count > job->OutCapacity - job->OutSize) {
    size_t capacity = job->OutCapacity ? job->OutCapacity * 2 : 65536;
    while (capacity - job->OutSize < count) capacity *= 2;
    // The result goes into a separate pointer because a failed realloc keeps the old block, which
    // Out must still hold for TWriteGuard to free.
    auto* grown = static_cast<std::uint8_t*>(std::realloc(job->Out, capacity));
    if (!grown) job->Api->png_error(png, "out of memory");
    job->Out = grown;
    job->OutCapacity = capacity;
  }
  std::memcpy(job->Out + job->OutSize, data, count);
  job->OutSize += count;
}

// Passed instead of null, for which libpng would install its own flush and treat the job pointer
// as a stdio file.
void FlushFn(png_structp) {}

// Mixes two views of the picture: depth, colour type and palette are the file's own, while
// RowBytes is the row size after the conversion to RGBA.
struct THeader {
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  int BitDepth = 0;
  int ColorType = 0;
  int Interlace = 0;
  bool HasTrns = false;
  // Set for palette pictures only, when an entry is neither fully transparent nor opaque: alphas
  // 0, 255, 128 set it, 0 and 255 alone do not.
  bool TrnsPartial = false;
  int PaletteCount = 0;
  std::uint8_t Palette[256 * 3] = {};
  size_t RowBytes = 0;
};

// Reads the chunks up to the pixels and sets the RGBA conversion; false
// after a libpng error (text in job.Error).
bool ReadHeader(TJob& job, THeader& h) {
  // A jump from libpng lands here with a nonzero result. The fields of `h` filled so far remain,
  // but Decode throws without using them.
  if (setjmp(*ArmJump(job))) return false;
  const TApi& api = *job.Api;
  api.png_read_info(job.Png, job.Info);
  api.png_get_IHDR(job.Png, job.Info, &h.Width, &h.Height, &h.BitDepth, &h.ColorType, &h.Interlace, nullptr,
                   nullptr);
  // A truecolour file may also carry a palette as a suggestion; it is copied as well.
  if (api.png_get_valid(job.Png, job.Info, PNG_INFO_PLTE)) {
    png_colorp palette = nullptr;
    int count = 0;
    api.png_get_PLTE(job.Png, job.Info, &palette, &count);
    if (count > 256) count = 256;
    for (int i = 0; i < count; ++i) {
      h.Palette[i * 3] = palette[i].red;
      h.Palette[i * 3 + 1] = palette[i].green;
      h.Palette[i * 3 + 2] = palette[i].blue;
    }
    h.PaletteCount = count;
  }
  if (api.png_get_valid(job.Png, job.Info, PNG_INFO_tRNS)) {
    h.HasTrns = true;
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p color = nullptr;
    api.png_get_tRNS(job.Png, job.Info, &alpha, &count, &color);
    if (h.ColorType == PNG_COLOR_TYPE_PALETTE && alpha)
      for (int i = 0; i < count; ++i)
        if (alpha[i] != 0 && alpha[i] != 255) h.TrnsPartial = true;
  }
  // The conversions are requested after png_read_info and before png_read_update_info. Expanding
  // turns palette indexes into RGB, widens small grey samples to 8 bits and turns a tRNS chunk
  // into alpha.
  api.png_set_expand(job.Png);
  // Keeps the high byte of a 16-bit sample: 0xABCD becomes 0xAB.
  api.png_set_strip_16(job.Png);
  api.png_set_gray_to_rgb(job.Png);
  // Files with neither an alpha channel nor tRNS get an opaque fourth byte, so a grey pixel 0x40
  // ends as 40 40 40 FF. The other files already have their alpha from the file or from the
  // expansion.
  if (!(h.ColorType & PNG_COLOR_MASK_ALPHA) && !h.HasTrns) api.png_set_filler(job.Png, 0xFF, PNG_FILLER_AFTER);
  api.png_set_interlace_handling(job.Png);
  // Applies the requests to Info; asked before this call, png_get_rowbytes would give the size of
  // the file's rows instead.
  api.png_read_update_info(job.Png, job.Info);
  h.RowBytes = api.png_get_rowbytes(job.Png, job.Info);
  return true;
}

bool ReadRows(TJob& job, png_bytepp rows) {
  if (setjmp(*ArmJump(job))) return false;
  job.Api->png_read_image(job.Png, rows);
  // Reads on to the end chunk, so a file cut off after its pixels is still refused.
  job.Api->png_read_end(job.Png, nullptr);
  return true;
}

[[noreturn]] void Damaged(const char* reason) {
  throw EInvalidGraphic(rtl::Format(SInvalidPngImage, {rtl::Utf8ToString(reason)}));
}

// Frees libpng's structures of a job when the decoding or encoding ends.
struct TReadGuard {
  TJob& Job;
  ~TReadGuard() {
    // Info is null if its creation failed, so its address is passed only when it exists.
    if (Job.Png) Job.Api->png_destroy_read_struct(&Job.Png, Job.Info ? &Job.Info : nullptr, nullptr);
  }
};
struct TWriteGuard {
  TJob& Job;
  ~TWriteGuard() {
    if (Job.Png) Job.Api->png_destroy_write_struct(&Job.Png, Job.Info ? &Job.Info : nullptr);
    std::free(Job.Out);
  }
};

bool WriteAll(TJob& job, const TPngEncodeParams& p, png_bytepp rows) {
  if (setjmp(*ArmJump(job))) return false;
  const TApi& api = *job.Api;
  api.png_set_write_fn(job.Png, &job, WriteFn, FlushFn);
  api.png_set_IHDR(job.Png, job.Info, png_uint_32(p.Width), png_uint_32(p.Height), 8,
                   p.Alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  api.png_set_compression_level(job.Png, p.CompressionLevel);
  api.png_write_info(job.Png, job.Info);
  api.png_write_image(job.Png, rows);
  api.png_write_end(job.Png, nullptr);
  return true;
}

}  // namespace

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TPngDecoded& out) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A check before the library is loaded. Pos stays 0 afterwards, so libpng reads the signature
  // again itself.
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) Damaged("no PNG signature");
  TJob job;
  job.Api = &Api();
  job.Data = data;
  job.Size = size;
  job.Pos = 0;
  job.Png = job.Api->png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, ErrorFn, WarningFn);
  if (!job.Png) Damaged("libpng could not be set up");
  TReadGuard guard{job};
  job.Info = job.Api->png_create_info_struct(job.Png);
  if (!job.Info) Damaged("libpng could not be set up");
  job.Api->png_set_read_fn(job.Png, &job, ReadFn);
  // libpng refuses a side above 1000000 while reading the header, which keeps the 64-bit product
  // of the sides below at 10^12 or less.
  job.Api->png_set_user_limits(job.Png, 1000000, 1000000);

  auto header = std::make_unique<THeader>();
  if (!ReadHeader(job, *header)) Damaged(job.Error);
  const THeader& h = *header;
  if (h.Width == 0 || h.Height == 0) Damaged("empty image");
  if (rtl::Int64(h.Width) * rtl::Int64(h.Height) > maxPixels)
    throw EInvalidGraphic(rtl::Format(SImageTooLarge, {rtl::Int64(h.Width), rtl::Int64(h.Height), maxPixels}));
  // The row pointers below are RowBytes apart in a buffer of Width * 4 bytes a row, so the two
  // must agree: 400 for a width of 100.
  if (h.RowBytes != size_t(h.Width) * 4) Damaged("unexpected row layout");

  out = TPngDecoded();
  out.Width = rtl::Integer(h.Width);
  out.Height = rtl::Integer(h.Height);
  out.BitDepth = std::uint8_t(h.BitDepth);
  out.ColorType = std::uint8_t(h.ColorType);
  out.Interlaced = h.Interlace != PNG_INTERLACE_NONE;
  // Tells of a tRNS chunk only; an RGBA file without one gives false although its pixels may be
  // transparent.
  out.HasTransparency = h.HasTrns;
  out.PaletteAlphaPartial = h.TrnsPartial;
  out.Palette.assign(h.Palette, h.Palette + h.PaletteCount * 3);
  out.Rgba.assign(size_t(h.Width) * size_t(h.Height) * 4, 0);
  std::vector<png_bytep> rows(h.Height);
  // The rows point into out.Rgba, which must not be resized until ReadRows is done.
  for (png_uint_32 y = 0; y < h.Height; ++y) rows[y] = out.Rgba.data() + size_t(y) * h.RowBytes;
  if (!ReadRows(job, rows.data())) {
    const std::string reason = job.Error;
    // Drops the partly filled picture, so the caller sees an empty one after damage in the pixel
    // data. Earlier failures leave `out` untouched.
    out = TPngDecoded();
    Damaged(reason.c_str());
  }
}

std::vector<std::uint8_t> Encode(const TPngEncodeParams& p) {
  if (p.Width <= 0 || p.Height <= 0 || !p.Rgba) throw EInvalidGraphicOperation(SEmptyGraphic);
  // RGB rows are made from the RGBA pixels first.
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = p.Rgba;
  size_t rowBytes = size_t(p.Width) * 4;
  if (!p.Alpha) {
    rowBytes = size_t(p.Width) * 3;
    rgb.resize(rowBytes * size_t(p.Height));
    const size_t count = size_t(p.Width) * size_t(p.Height);
    // Copies the first three of each four bytes: pixel 2 goes from offset 8 to offset 6.
    for (size_t i = 0; i < count; ++i) std::memcpy(&rgb[i * 3], p.Rgba + i * 4, 3);
    pixels = rgb.data();
  }
  std::vector<png_bytep> rows(size_t(p.Height));
  // Points into the caller's pixels or into `rgb`, so both must live until WriteAll returns. The
  // cast is there because png_write_image takes non-const rows.
  for (rtl::Integer y = 0; y < p.Height; ++y) rows[size_t(y)] = const_cast<png_bytep>(pixels + size_t(y) * rowBytes);

  TJob job;
  job.Api = &Api();
  job.Png = job.Api->png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, ErrorFn, WarningFn);
  if (!job.Png)
    throw EGraphicsLibraryError(
        rtl::Format(SGraphicsLibraryFailed, {GraphicsSettings().PngLibrary, rtl::String(u"cannot write")}));
  TWriteGuard guard{job};
  job.Info = job.Api->png_create_info_struct(job.Png);
  TPngEncodeParams params = p;
  // Clamped in a copy, as `p` is const: 12 becomes 9 and -1 becomes 0.
  params.CompressionLevel = std::max(0, std::min(9, p.CompressionLevel));
  if (!job.Info || !WriteAll(job, params, rows.data()))
    throw EGraphicsLibraryError(rtl::Format(
        SGraphicsLibraryFailed, {GraphicsSettings().PngLibrary, rtl::Utf8ToString(job.Error)}));
  return std::vector<std::uint8_t>(job.Out, job.Out + job.OutSize);
}

void CheckLibrary(const rtl::String& fileName) { gfxlib::Check<TApi>(fileName); }

}  // namespace gfxpng

}  // namespace vcl
