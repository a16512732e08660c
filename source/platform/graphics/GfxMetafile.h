// `TMetafile`: the place of vector metafile pictures (EMF). The graphics
// layer draws no metafiles: a metafile picture is always empty, draws
// nothing, and refuses to load (EInvalidGraphic) or to be saved
// (EInvalidGraphicOperation, as every empty picture). Its size stays 0 x 0.
#pragma once

#include "platform/graphics/GfxGraphic.h"

namespace vcl {

class TMetafile : public TGraphic {
  VCL_CLASS(TMetafile, TGraphic)
  TMetafile();

  bool Empty() const override { return true; }
  Integer Width() const override { return 0; }
  Integer Height() const override { return 0; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}

  void LoadFromStream(rtl::TStream* stream) override;
  void SaveToStream(rtl::TStream* stream) override;

 protected:
  void Draw(TCanvas*, const TRect&) override {}
};

}  // namespace vcl
