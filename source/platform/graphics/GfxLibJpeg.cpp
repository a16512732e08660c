// libjpeg through a function table filled on first use. <jpeglib.h> gives
// the types and constants; every function comes from the loaded library.
//
// libjpeg reports errors through its error manager, which here jumps back
// with longjmp. The functions that arm the jump (`ReadHeader`, `ReadPixels`,
// `WriteAll`) hold no object with a destructor, so the jump skips nothing.
#include "platform/graphics/GfxLibJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/graphics/GfxConsts.h"
#include "platform/graphics/GfxLibraries.h"
#include "platform/rtl/RtlFormat.h"
#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace gfxjpeg {

namespace {

// The names are the exported ones, hence jpeg_CreateDecompress and not the header's macro
// jpeg_create_decompress. A libjpeg function has to be added here before the code below can call
// it through the table.
#define GFX_JPEG_FUNCTIONS(X)   \
  X(jpeg_std_error)             \
  X(jpeg_CreateDecompress)      \
  X(jpeg_destroy_decompress)    \
  X(jpeg_mem_src)               \
  X(jpeg_read_header)           \
  X(jpeg_start_decompress)      \
  X(jpeg_read_scanlines)        \
  X(jpeg_finish_decompress)     \
  X(jpeg_CreateCompress)        \
  X(jpeg_destroy_compress)      \
  X(jpeg_mem_dest)              \
  X(jpeg_set_defaults)          \
  X(jpeg_set_quality)           \
  X(jpeg_set_colorspace)        \
  X(jpeg_start_compress)        \
  X(jpeg_write_scanlines)       \
  X(jpeg_finish_compress)

struct TApi {
  GFX_JPEG_FUNCTIONS(GFX_LIBRARY_FIELD)
  void Resolve(void* handle, const rtl::String& fileName) { GFX_JPEG_FUNCTIONS(GFX_LIBRARY_RESOLVE) }
};

// Holds a pointer to the settings member, not a name, so the file name is looked up when the first
// Decode or Encode loads the library.
gfxlib::TLoadedApi<TApi> gApi(&TGraphicsSettings::JpegLibrary);

const TApi& Api() { return gApi.Get(); }

// The error manager: libjpeg's, with the jump back and the message kept.
struct TErrorManager {
  // Must stay the first member: ErrorExit and ProgressMonitor cast libjpeg's pointer to Base back
  // to the whole TErrorManager.
  jpeg_error_mgr Base;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, because
// Decode and Encode read Message once the function that armed the jump has returned false.
void ErrorExit(j_common_ptr cinfo) {
  auto* manager = reinterpret_cast<TErrorManager*>(cinfo->err);
  manager->Base.format_message(cinfo, manager->Message);
  longjmp(manager->Jump, 1);
}

// Warnings (such as data ending early) are not printed.
void OutputMessage(j_common_ptr) {}

struct TDecodeJob {
  const TApi* Api = nullptr;
  jpeg_decompress_struct Info;
  TErrorManager Errors;
  jpeg_progress_mgr Progress;
  bool Created = false;
};

// A progressive file of very many scans takes long to decode for nothing;
// more scans than any sensible file has end the decoding.
constexpr int kMaxScans = 1000;
// libjpeg's own working memory.
constexpr long kMaxWorkingMemory = 512L * 1024 * 1024;

// libjpeg calls this repeatedly while it decodes. Reaching scan 1001 ends the work through the
// same jump as a libjpeg error, so Decode reports the file as damaged.
void ProgressMonitor(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* info = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (info->input_scan_number > kMaxScans) {
    auto* manager = reinterpret_cast<TErrorManager*>(cinfo->err);
    std::snprintf(manager->Message, sizeof manager->Message, "more than %d scans", kMaxScans);
    longjmp(manager->Jump, 1);
  }
}

struct TEncodeJob {
  const TApi* Api = nullptr;
  jpeg_compress_struct Info;
  TErrorManager Errors;
  bool Created = false;
  // Null at the start, which makes jpeg_mem_dest allocate the buffer itself with malloc. Pointer
  // and size are final once jpeg_finish_compress has run.
  unsigned char* Out = nullptr;
  unsigned long OutSize = 0;
};

// jpeg_std_error fills the whole of Base, so the two handlers are replaced after it.
void SetUpErrors(const TApi& api, TErrorManager& errors) {
  api.jpeg_std_error(&errors.Base);
  errors.Base.error_exit = ErrorExit;
  errors.Base.output_message = OutputMessage;
  errors.Message[0] = 0;
}

bool ReadHeader(TDecodeJob& job, const std::uint8_t* data, size_t size) {
  // Armed before jpeg_CreateDecompress, which compares the header's version and structure size
  // with the loaded library and reports a mismatch through error_exit. Created is then still false
  // and Decode's guard destroys nothing.
  if (setjmp(job.Errors.Jump)) return false;
  const TApi& api = *job.Api;
  api.jpeg_CreateDecompress(&job.Info, JPEG_LIB_VERSION, sizeof(job.Info));
  job.Created = true;
  // Creation clears Info apart from err and client_data and sets up mem, so the memory limit and
  // the progress hook can only be set after it.
  job.Info.mem->max_memory_to_use = kMaxWorkingMemory;
  job.Progress.progress_monitor = ProgressMonitor;
  job.Info.progress = &job.Progress;
  api.jpeg_mem_src(&job.Info, data, static_cast<unsigned long>(size));
  api.jpeg_read_header(&job.Info, TRUE);
  // jpeg_read_header picks a default output space, so the choice is made after it and before
  // decompression starts. libjpeg turns YCCK into CMYK but not CMYK into RGB; Decode does that
  // last step.
  const bool cmyk = job.Info.jpeg_color_space == JCS_CMYK || job.Info.jpeg_color_space == JCS_YCCK;
  job.Info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  return true;
}

bool ReadPixels(TDecodeJob& job, std::uint8_t* out, size_t rowBytes, JDIMENSION height) {
  // ReadHeader's jump target ended when that function returned, so the jump is armed again in this
  // frame.
  if (setjmp(job.Errors.Jump)) return false;
  const TApi& api = *job.Api;
  api.jpeg_start_decompress(&job.Info);
  // Rows are stored rowBytes apart in a buffer that Decode sized from the header, 300 bytes for
  // 100 RGB pixels. A different output size would not fit it.
  if (job.Info.output_height != height || size_t(job.Info.output_width) * size_t(job.Info.output_components) != rowBytes) {
    std::snprintf(job.Errors.Message, sizeof job.Errors.Message, "unexpected output size");
    return false;
  }
  while (job.Info.output_scanline < job.Info.output_height) {
    JSAMPROW row = out + size_t(job.Info.output_scanline) * rowBytes;
    if (api.jpeg_read_scanlines(&job.Info, &row, 1) != 1) break;
  }
  api.jpeg_finish_decompress(&job.Info);
  return true;
}

bool WriteAll(TEncodeJob& job, const TJpegEncodeParams& p) {
  if (setjmp(job.Errors.Jump)) return false;
  const TApi& api = *job.Api;
  api.jpeg_CreateCompress(&job.Info, JPEG_LIB_VERSION, sizeof(job.Info));
  job.Created = true;
  api.jpeg_mem_dest(&job.Info, &job.Out, &job.OutSize);
  job.Info.image_width = JDIMENSION(p.Width);
  job.Info.image_height = JDIMENSION(p.Height);
  job.Info.input_components = 3;
  job.Info.in_color_space = JCS_RGB;
  // Reads in_color_space and resets the other parameters: the input fields must be set before it,
  // the grey colour space and the quality after it.
  api.jpeg_set_defaults(&job.Info);
  if (p.Grayscale) api.jpeg_set_colorspace(&job.Info, JCS_GRAYSCALE);
  // A quality of 0 becomes 1 and 150 becomes 100. TRUE holds the quantisation values to the 8 bits
  // that a baseline file allows.
  api.jpeg_set_quality(&job.Info, std::clamp(p.Quality, 1, 100), TRUE);
  api.jpeg_start_compress(&job.Info, TRUE);
  while (job.Info.next_scanline < job.Info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(p.Rgb + size_t(job.Info.next_scanline) * size_t(p.Width) * 3);
    api.jpeg_write_scanlines(&job.Info, &row, 1);
  }
  api.jpeg_finish_compress(&job.Info);
  return true;
}

[[noreturn]] void Damaged(const char* reason) {
  throw EInvalidGraphic(rtl::Format(SInvalidJpegImage, {rtl::Utf8ToString(reason)}));
}

}  // namespace

void Decode(const std::uint8_t* data, size_t size, rtl::Int64 maxPixels, TJpegDecoded& out) {
  // Tested before Api(), so data that is no JPEG raises EInvalidGraphic even where libjpeg cannot
  // be loaded.
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) Damaged("no JPEG start marker");
  // The job lives outside the functions that call setjmp, so fields they change after arming, such
  // as Created, keep their values across a jump.
  auto job = std::make_unique<TDecodeJob>();
  job->Api = &Api();
  job->Info.err = nullptr;
  SetUpErrors(*job->Api, job->Errors);
  job->Info.err = &job->Errors.Base;
  struct TGuard {
    TDecodeJob& Job;
    ~TGuard() {
      if (Job.Created) Job.Api->jpeg_destroy_decompress(&Job.Info);
    }
  } guard{*job};

  if (!ReadHeader(*job, data, size)) Damaged(job->Errors.Message);
  const rtl::Int64 width = job->Info.image_width, height = job->Info.image_height;
  if (width == 0 || height == 0) Damaged("empty image");
  // The product needs 64 bits: 65500 x 65500 is 4,290,250,000, beyond a signed 32-bit integer.
  if (width * height > maxPixels)
    throw EInvalidGraphic(rtl::Format(SImageTooLarge, {width, height, maxPixels}));
  const bool cmyk = job->Info.out_color_space == JCS_CMYK;
  const size_t components = cmyk ? 4 : 3;
  std::vector<std::uint8_t> pixels(size_t(width) * size_t(height) * components, 0);
  if (!ReadPixels(*job, pixels.data(), size_t(width) * components, JDIMENSION(height)))
    Damaged(job->Errors.Message);

  // The first change to `out`: a failure above leaves the caller's value as it was.
  out = TJpegDecoded();
  out.Width = rtl::Integer(width);
  out.Height = rtl::Integer(height);
  out.Grayscale = job->Info.num_components == 1;
  if (!cmyk) {
    out.Rgb = std::move(pixels);
    return;
  }
  // CMYK files of the common writers store the inks inverted.
  const size_t count = size_t(width) * size_t(height);
  out.Rgb.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    // With inverted inks 255 means no ink, so ink times black over 255 gives the RGB value
    // directly: 200 with k = 128 gives 25600 / 255 = 100, and k = 0 gives black.
    const unsigned k = pixels[i * 4 + 3];
    for (int c = 0; c < 3; ++c) out.Rgb[i * 3 + size_t(c)] = std::uint8_t(pixels[i * 4 + size_t(c)] * k / 255);
  }
}

std::vector<std::uint8_t> Encode(const TJpegEncodeParams& p) {
  if (p.Width <= 0 || p.Height <= 0 || !p.Rgb) throw EInvalidGraphicOperation(SEmptyGraphic);
  auto job = std::make_unique<TEncodeJob>();
  job->Api = &Api();
  SetUpErrors(*job->Api, job->Errors);
  job->Info.err = &job->Errors.Base;
  struct TGuard {
    TEncodeJob& Job;
    ~TGuard() {
      if (Job.Created) Job.Api->jpeg_destroy_compress(&Job.Info);
      std::free(Job.Out);
    }
  } guard{*job};
  if (!WriteAll(*job, p))
    throw EGraphicsLibraryError(rtl::Format(
        SGraphicsLibraryFailed, {GraphicsSettings().JpegLibrary, rtl::Utf8ToString(job->Errors.Message)}));
  // The bytes are copied before the guard's destructor frees Out.
  return std::vector<std::uint8_t>(job->Out, job->Out + job->OutSize);
}

void CheckLibrary(const rtl::String& fileName) { gfxlib::Check<TApi>(fileName); }

}  // namespace gfxjpeg

}  // namespace vcl
