// Arbitrary bytes as a style file (".vsf") and a colour table (".qcl") as a
// style brings them: the bytes up to the first zero byte are the style
// file, the rest the colour table, both read from files as the style
// service reads them. A style that loads draws every element state it
// describes (and a few it does not) into a small bitmap, measures their
// sizes, margins and content, answers their colours and its colour tables;
// the colour table is then read for both colour variants with the style's
// colours as its source, and every name it defines is found again.
//
// Bad input may only raise the style file's error (EStyleFileError) and,
// once the style is complete, the colour table's "not defined" error; any
// other exception, a crash, a leak or a hang is a finding. The loaded
// style's text is never larger than the 1 MiB a file may hold.
//
// Seeds: fuzz/corpus/style_files (the framework's style with its tables,
// and small edge cases).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "FuzzDriverSupport.h"
#include "platform/graphics/GfxBitmap.h"
#include "platform/graphics/GfxCanvas.h"
#include "platform/rtl/RtlUnicode.h"
#include "platform/styles/StyleColorFile.h"
#include "platform/styles/StyleFile.h"
#include "platform/styles/StyleServices.h"
#include "FuzzUnits.h"

namespace {

using namespace vcl;
using fuzzdriver::Finding;

std::string gFolder;
// The details the engine knows, by "class/state" in lower case.
std::map<rtl::String, TThemedElementDetails>* gDetails = nullptr;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  std::ofstream out(gFolder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The style's colours as the colour table asks for them.
class TStyleSource : public TQclColorSource {
 public:
  explicit TStyleSource(TCustomStyle& style) : fStyle(style) {}
  TColor SystemColor(TColor color) override { return fStyle.GetSystemColor(color); }
  TColor StyleColor(rtl::Integer styleColor) override {
    return fStyle.GetStyleColor(TStyleColor(styleColor % StyleColorCount));
  }

 private:
  TCustomStyle& fStyle;
};

void Draw(TCustomStyle& style, const TThemedElementDetails& d, HDC dc) {
  const TRect r(0, 0, 24, 18);
  style.DrawElement(dc, d, r);
  const TRect clip(2, 2, 10, 10);
  style.DrawElement(dc, d, r, &clip);
  TRect content;
  style.GetElementContentRect(dc, d, r, content);
  TSize size;
  style.GetElementSize(dc, d, esActual, size);
  style.GetElementSize(dc, d, r, esMinimum, size);
  TElementMargins margins;
  style.GetElementMargins(dc, d, emContent, margins);
  TColor color;
  for (Byte k = ecBorderColor; k <= ecGradientColor2; ++k) style.GetElementColor(d, TElementColor(k), color);
  TRect text(0, 0, 24, 18);
  style.DrawText(dc, d, u"Ab", text, 0);
  TRect edge(0, 0, 24, 18);
  style.DrawEdge(dc, d, edge, 0x000A, 0x200F);
  (void)style.HasTransparentParts(d);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zt::StartFuzzUnits();
  gFolder = fuzzdriver::ScratchFolder("plavex_fuzz_style");
  gDetails = new std::map<rtl::String, TThemedElementDetails>;
  for (int e = 0; e <= int(teSearchIndicators); ++e)
    for (int part = 0; part < 12; ++part)
      for (int state = 0; state < 96; ++state) {
        const TThemedElementDetails d{TThemedElement(e), part, state};
        const TDetailName n = DetailName(d);
        gDetails->emplace(rtl::LowerCase(n.Class) + u"/" + rtl::LowerCase(n.State), d);
      }
  std::atexit([] { delete gDetails; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t styleSize = zero ? size_t(zero - data) : size;
  WriteFile("Fuzz.vsf", data, styleSize);
  if (zero) WriteFile("Fuzz.qcl", zero + 1, size - styleSize - 1);

  TCustomStyle style;
  try {
    style.LoadFromFile(rtl::Utf8ToString(gFolder + "/Fuzz.vsf"));
  } catch (const EStyleFileError&) {
    return 0;
  } catch (const std::exception& e) {
    Finding("an error the style file does not raise", &e);
  }
  const TStyleData* source = style.Source();
  if (!source) Finding("a loaded style without its data");
  (void)style.Name();
  for (rtl::Integer c = 0; c < StyleColorCount; ++c) (void)style.GetStyleColor(TStyleColor(c));
  for (rtl::Integer f = 0; f < StyleFontCount; ++f) (void)style.GetStyleFontColor(TStyleFont(f));
  for (rtl::Integer s = 0; s < 31; ++s) (void)style.GetSystemColor(TColor(clSystemColor | s));
  (void)source->ObjectProperty(u"Button", u"TextAlign");

  TBitmap bitmap(24, 18);
  HDC dc = bitmap.Canvas()->Handle();
  try {
    int drawn = 0;
    for (const auto& [cls, element] : source->Elements)
      for (const auto& [state, look] : element.States) {
        const auto it = gDetails->find(cls + u"/" + state);
        if (it != gDetails->end() && ++drawn <= 64) Draw(style, it->second, dc);
      }
    for (TThemedElementDetails d : {TThemedElementDetails{teButton, 1, 1}, TThemedElementDetails{teButton, 3, 5},
                                    TThemedElementDetails{teScrollBar, 0, 3}, TThemedElementDetails{teTab, 0, 4},
                                    TThemedElementDetails{teEdit, 0, 9}, TThemedElementDetails{teMenu, 0, 28}})
      Draw(style, d, dc);
  } catch (const std::exception& e) {
    Finding("a style drawing raised", &e);
  }

  if (!zero) return 0;
  TStyleSource colors(style);
  for (rtl::Integer variant = 0; variant <= 1; ++variant)
    for (bool loaded : {false, true}) {
      TQclColorTable table;
      table.StyleLoaded = loaded;
      try {
        table.LoadFromFile(rtl::Utf8ToString(gFolder + "/Fuzz.qcl"), variant, colors);
      } catch (const EQclColorNotDefined&) {
        if (!loaded) Finding("a colour was missing before the style was complete");
        continue;
      } catch (const std::exception& e) {
        Finding("an error the colour table does not raise", &e);
      }
      for (const rtl::String& name : table.Names()) {
        TColor color;
        if (!table.Find(name, color)) Finding("a colour read is not found by its name");
      }
    }
  return 0;
}
