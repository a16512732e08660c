// `TZCLCustSplitter`: the platform's splitter painted with the style's
// named colours: a background and a thin line along the splitter's middle,
// which grows to 3 pixels (when the splitter resizes at all) and takes its
// hot colour while the mouse is over it; in the designer a dotted XOR
// frame. `SplitterColor` chooses the colour set: a divider, paper (the
// line keeps its colour when hot, it only grows), the splitter's own
// `Color`, or an invisible one on paper. Without the style service every
// part is the splitter's `Color`.
//
// `TZCLSplitter` is the one forms use: 5 x 5 pixels when made, with its
// size, snapping, minimum size, colours and colour set published.
#pragma once

#include "platform/vcl/VclExtCtrls.h"

namespace zt {

class TZCLCustSplitter : public vcl::TSplitter {
  VCL_CLASS(TZCLCustSplitter, vcl::TSplitter)
 public:
  enum TZCLSplitterColor : Byte { scDivider, scPaper, scColor, scInvisible };

  explicit TZCLCustSplitter(vcl::TComponent* aOwner = nullptr);

  TZCLSplitterColor SplitterColor() const { return fSplitterColor; }
  void SetSplitterColor(TZCLSplitterColor aValue);
  // The mouse is over the splitter.
  bool MouseOn() const { return FMouseOn; }
  vcl::TColor BackgroundColor();
  virtual vcl::TColor LineColor();
  virtual vcl::TColor HotLineColor();

  void WndProc(vcl::TMessage& aMessage) override;
  rtl::TNotifyEvent OnPaint;

 protected:
  void Paint() override;

 private:
  bool FMouseOn = false;
  TZCLSplitterColor fSplitterColor = scPaper;
};

RTL_ENUM_TYPEINFO(TZCLCustSplitter::TZCLSplitterColor, u"scDivider", u"scPaper", u"scColor", u"scInvisible")

class TZCLSplitter : public TZCLCustSplitter {
  VCL_CLASS(TZCLSplitter, TZCLCustSplitter)
 public:
  explicit TZCLSplitter(vcl::TComponent* aOwner = nullptr);
};

// Publishes and registers `TZCLSplitter` (and takes it back); run by the
// unit list.
void InitializeZCLSplitter();
void FinalizeZCLSplitter();

}  // namespace zt
