/*
 * Writes drawing calls down as text and fields, then repeats them on the target if there is one. A
 * drawing method builds its argument text with the helpers below, hands it to Add, fills in the
 * record's typed fields and last passes its own arguments on unchanged. The records take their
 * level from fDepth, which BeginGroup raises and EndGroup lowers, so these two calls must be
 * paired for the levels to be right. Size, Pixels and GetPixel only ask the target and leave no
 * record.
 */
#include "platform/graphics/GfxRecordingDevice.h"

#include <cstdio>

#include "platform/rtl/RtlUnicode.h"

namespace vcl {

namespace {

String RecordedNum(rtl::Int64 v) { return rtl::Utf8ToString(std::to_string(v)); }

String PointText(TPoint p) { return u"(" + RecordedNum(p.X) + u", " + RecordedNum(p.Y) + u")"; }

// Joins the points of the half-open range [begin, end) with single blanks; begin == end gives an
// empty text. PolyPolyline uses the range to print one run out of a shared array.
String PointsText(const std::vector<TPoint>& points, size_t begin, size_t end) {
  String s;
  for (size_t i = begin; i < end; ++i) {
    if (i > begin) s += u" ";
    s += PointText(points[i]);
  }
  return s;
}

// Escapes quotes, backslashes, CR, LF and tabs, so that drawn text neither ends the quotation
// early nor breaks the one-line form of a record: a"b becomes "a\"b". Other control characters
// pass through as they are.
String Quoted(rtl::StringView text) {
  String s = u"\"";
  for (char16_t c : text) {
    // Adds only the backslash; the character itself follows at the end of the loop body.
    if (c == u'"' || c == u'\\') s += u'\\';
    if (c == u'\r') { s += u"\\r"; continue; }
    if (c == u'\n') { s += u"\\n"; continue; }
    if (c == u'\t') { s += u"\\t"; continue; }
    s += c;
  }
  return s + u"\"";
}

// Indexed by the value of the pen style, so the order must match the enumeration and a new style
// needs its entry at the same position. The same holds for kBrushStyles.
const char16_t* const kPenStyles[] = {u"solid", u"dash", u"dot", u"dashdot", u"dashdotdot",
                                      u"clear", u"insideframe", u"userstyle", u"alternate"};
const char16_t* const kBrushStyles[] = {u"solid", u"clear", u"horizontal", u"vertical",
                                        u"fdiagonal", u"bdiagonal", u"cross", u"diagcross"};
// Entry i names raster operation i + 1, because the R2_ codes run from 1 to 16: R2_XORPEN is 7 and
// stands at index 6.
const char16_t* const kRop2[] = {u"R2_BLACK", u"R2_NOTMERGEPEN", u"R2_MASKNOTPEN", u"R2_NOTCOPYPEN",
                                 u"R2_MASKPENNOT", u"R2_NOT", u"R2_XORPEN", u"R2_NOTMASKPEN",
                                 u"R2_MASKPEN", u"R2_NOTXORPEN", u"R2_NOP", u"R2_MERGENOTPEN",
                                 u"R2_COPYPEN", u"R2_MERGEPENNOT", u"R2_MERGEPEN", u"R2_WHITE"};

// A pen that draws nothing ends the text early, without style or width. Widths 0 and 1 both go
// unprinted; a red dashed pen 3 wide gives " pen=$0000FF dash width=3".
String PenText(const TPenData& pen) {
  if (pen.Style == psClear || IsNoColor(pen.Color)) return u" pen=clear";
  String s = u" pen=" + ColorText(ColorToRGB(pen.Color));
  if (pen.Style != psSolid) s += String(u" ") + kPenStyles[pen.Style];
  if (pen.Width > 1) s += u" width=" + RecordedNum(pen.Width);
  return s;
}

// The pattern is tested first, so a brush that has one is reported as such whatever its style and
// colour say.
String BrushText(const TBrushData& brush) {
  if (brush.Pattern) return u" brush=pattern";
  if (brush.Style == bsClear || IsNoColor(brush.Color)) return u" brush=clear";
  String s = u" brush=" + ColorText(ColorToRGB(brush.Color));
  if (brush.Style != bsSolid) s += String(u" ") + kBrushStyles[brush.Style];
  return s;
}

// The leading blank is part of the result, so callers append it without a test and get nothing
// extra for R2_COPYPEN. Codes outside 1 to 16 also give an empty text, which keeps the table index
// in range.
String RopText(const TPaintState& s) {
  if (s.Rop2 == R2_COPYPEN || s.Rop2 < 1 || s.Rop2 > 16) return u"";
  return String(u" rop=") + kRop2[s.Rop2 - 1];
}

String RectText(const TRect& r) { return rtl::RectToString(r); }

// Not padded, unlike ColorText: SRCCOPY, 0x00CC0020, prints as $CC0020. A 32-bit value needs at
// most 10 bytes with the "$" and the final zero, so the buffer is large enough.
String HexText(Cardinal v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%X", v);
  return rtl::Utf8ToString(buffer);
}

}  // namespace

// The mask drops the top byte, which keeps the text at exactly six digits: 0x020000FF prints as
// $0000FF.
String ColorText(TColorRef color) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%06X", color & 0xFFFFFF);
  return rtl::Utf8ToString(buffer);
}

TRecordingDevice::TRecordingDevice(TSize size, TGraphicsDevice* target) : fSize(size), fTarget(target) {}

// The target's size wins over the one given to the constructor, which counts only without a
// target.
TSize TRecordingDevice::Size() const { return fTarget ? fTarget->Size() : fSize; }
TPixelBuffer* TRecordingDevice::Pixels() { return fTarget ? fTarget->Pixels() : nullptr; }

String TRecordingDevice::Text() const {
  String s;
  for (const TDrawRecord& r : fRecords) {
    s.append(size_t(r.Depth) * 2, u' ');
    s += r.Line;
    s += u"\n";
  }
  return s;
}

// Returns copies, so the result stays valid after Clear or further drawing. A composite call is
// found under the first word of its description.
std::vector<TDrawRecord> TRecordingDevice::RecordsOf(rtl::StringView op) const {
  std::vector<TDrawRecord> out;
  for (const TDrawRecord& r : fRecords)
    if (r.Op == op) out.push_back(r);
  return out;
}

// The returned reference points into fRecords and holds only until the next record is added, so
// callers fill in the fields at once, before anything else can draw on this device.
TDrawRecord& TRecordingDevice::Add(rtl::StringView op, const String& args) {
  TDrawRecord r;
  r.Op = String(op);
  r.Depth = fDepth;
  // The separating blank is left out when there are no arguments, so a line never ends in a blank
  // added here.
  r.Line = String(op) + (args.empty() ? u"" : u" ") + args;
  fRecords.push_back(std::move(r));
  return fRecords.back();
}

// The brush comes from the argument and not from state.Brush; pen and raster operation are not
// recorded.
void TRecordingDevice::FillRect(const TPaintState& state, const TRect& rect, const TBrushData& brush) {
  TDrawRecord& r = Add(u"FillRect", RectText(rect) + BrushText(brush));
  r.Rect = rect;
  r.Color = ColorToRGB(brush.Color);
  if (fTarget) fTarget->FillRect(state, rect, brush);
}

// Color keeps the pen's colour, as in the other outlined figures; the brush's colour is found only
// in Line.
void TRecordingDevice::Rectangle(const TPaintState& state, const TRect& rect) {
  TDrawRecord& r = Add(u"Rectangle", RectText(rect) + PenText(state.Pen) + BrushText(state.Brush) + RopText(state));
  r.Rect = rect;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->Rectangle(state, rect);
}

void TRecordingDevice::RoundRect(const TPaintState& state, const TRect& rect, Integer cornerWidth,
                                 Integer cornerHeight) {
  TDrawRecord& r = Add(u"RoundRect", RectText(rect) + u" corner=" + RecordedNum(cornerWidth) + u"x" + RecordedNum(cornerHeight) +
                                         PenText(state.Pen) + BrushText(state.Brush) + RopText(state));
  r.Rect = rect;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->RoundRect(state, rect, cornerWidth, cornerHeight);
}

void TRecordingDevice::Ellipse(const TPaintState& state, const TRect& rect) {
  TDrawRecord& r = Add(u"Ellipse", RectText(rect) + PenText(state.Pen) + BrushText(state.Brush) + RopText(state));
  r.Rect = rect;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->Ellipse(state, rect);
}

void TRecordingDevice::Polyline(const TPaintState& state, const std::vector<TPoint>& points) {
  TDrawRecord& r = Add(u"Polyline", PointsText(points, 0, points.size()) + PenText(state.Pen) + RopText(state));
  r.Points = points;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->Polyline(state, points);
}

// `counts` cuts the one point array into consecutive runs, printed with " | " between them: counts
// {2, 3} print points 0 to 1, a bar, then points 2 to 4. The Points field keeps the whole array
// without the cuts.
void TRecordingDevice::PolyPolyline(const TPaintState& state, const std::vector<TPoint>& points,
                                    const std::vector<Cardinal>& counts) {
  String args;
  size_t begin = 0;
  for (Cardinal count : counts) {
    // Clamped to the array, so counts that add up to more than there are points give shorter or
    // empty runs instead of reading past the end.
    const size_t end = std::min(points.size(), begin + count);
    if (!args.empty()) args += u" |";
    args += (args.empty() ? u"" : u" ") + PointsText(points, begin, end);
    begin = end;
  }
  TDrawRecord& r = Add(u"PolyPolyline", args + PenText(state.Pen) + RopText(state));
  r.Points = points;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->PolyPolyline(state, points, counts);
}

void TRecordingDevice::Polygon(const TPaintState& state, const std::vector<TPoint>& points) {
  TDrawRecord& r = Add(u"Polygon", PointsText(points, 0, points.size()) + PenText(state.Pen) +
                                       BrushText(state.Brush) + RopText(state));
  r.Points = points;
  r.Color = ColorToRGB(state.Pen.Color);
  if (fTarget) fTarget->Polygon(state, points);
}

// Recorded as "TextOut", the name to give to RecordsOf. run.Font must be set, since its face, size
// and metrics are read without a test.
void TRecordingDevice::Text(const TPaintState& state, const TTextRun& run) {
  String args = PointText(run.Origin) + u" " + Quoted(run.Text) + u" font=" + run.Font->FaceName() + u"/" +
                RecordedNum(run.Font->EmPixels());
  if (run.Font->Bold()) args += u" bold";
  if (run.Font->Italic()) args += u" italic";
  if (run.Font->Data().Orientation) args += u" angle=" + RecordedNum(run.Font->Data().Orientation);
  args += u" color=" + ColorText(run.Color);
  // The background colour is printed only when something is filled with it, behind the characters
  // or over the opaque rectangle.
  if (run.OpaqueCell || run.OpaqueRect) args += u" bk=" + ColorText(run.BkColor);
  if (run.OpaqueRect) args += u" opaque=" + RectText(run.Rect);
  if (run.Clipped) args += u" clip=" + RectText(run.ClipRect);
  for (const auto& u : run.Underlines) args += u" underline=" + RecordedNum(u.first) + u".." + RecordedNum(u.second);
  if (run.GlyphsHidden) args += u" prefixonly";
  TDrawRecord& r = Add(u"TextOut", args);
  r.Points = {run.Origin};
  r.Text = run.Text;
  r.Color = run.Color;
  // The origin lies on the baseline, so the top of the box is the ascent above it: baseline 13,
  // ascent 11 and height 14 give a box from 2 to 16. The font's orientation is not taken into
  // account.
  r.Rect = rtl::Bounds(run.Origin.X, run.Origin.Y - run.Font->Metrics().tmAscent, run.Width(),
                       run.Font->Metrics().tmHeight);
  if (fTarget) fTarget->Text(state, run);
}

void TRecordingDevice::SetPixel(const TPaintState& state, TPoint point, TColorRef color) {
  TDrawRecord& r = Add(u"SetPixel", PointText(point) + u" " + ColorText(color));
  r.Points = {point};
  r.Color = color;
  if (fTarget) fTarget->SetPixel(state, point, color);
}

TColorRef TRecordingDevice::GetPixel(TPoint point) { return fTarget ? fTarget->GetPixel(point) : CLR_INVALID; }

// The source device is passed on but not named in the record, and Color keeps its default of 0.
// StretchBlt does the same.
void TRecordingDevice::BitBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source, TPoint srcOrigin,
                              Cardinal rop) {
  TDrawRecord& r = Add(u"BitBlt", RectText(dst) + u" from " + PointText(srcOrigin) + u" rop=" + HexText(rop));
  r.Rect = dst;
  if (fTarget) fTarget->BitBlt(state, dst, source, srcOrigin, rop);
}

void TRecordingDevice::StretchBlt(const TPaintState& state, const TRect& dst, TGraphicsDevice* source,
                                  const TRect& srcRect, Cardinal rop) {
  TDrawRecord& r = Add(u"StretchBlt", RectText(dst) + u" from " + RectText(srcRect) + u" rop=" + HexText(rop));
  r.Rect = dst;
  if (fTarget) fTarget->StretchBlt(state, dst, source, srcRect, rop);
}

void TRecordingDevice::DrawImage(const TPaintState& state, const TRect& dst, const TPixelBuffer& image,
                                 const TRect& srcRect, raster::TImageMode mode, TColorRef key, Byte opacity) {
  String args = RectText(dst) + u" image=" + RecordedNum(image.Width()) + u"x" + RecordedNum(image.Height());
  if (mode == raster::TImageMode::TransparentKey) args += u" transparent=" + ColorText(key);
  if (mode == raster::TImageMode::Alpha) args += u" alpha";
  if (opacity != 255) args += u" opacity=" + RecordedNum(opacity);
  TDrawRecord& r = Add(u"DrawImage", args);
  r.Rect = dst;
  // Set in every mode, though the line shows the key only for TransparentKey; check the mode in
  // Line before relying on it.
  r.Color = key;
  if (fTarget) fTarget->DrawImage(state, dst, image, srcRect, mode, key, opacity);
}

void TRecordingDevice::GradientFill(const TPaintState& state, const TRect& rect, TColorRef from, TColorRef to,
                                    bool vertical) {
  TDrawRecord& r = Add(u"GradientFill", RectText(rect) + u" " + ColorText(from) + u".." + ColorText(to) +
                                            (vertical ? u" vertical" : u" horizontal"));
  r.Rect = rect;
  r.Color = from;
  if (fTarget) fTarget->GradientFill(state, rect, from, to, vertical);
}

// The record is named after the API call, "DrawFocusRect", not after this method.
void TRecordingDevice::FocusRect(const TPaintState& state, const TRect& rect) {
  TDrawRecord& r = Add(u"DrawFocusRect", RectText(rect));
  r.Rect = rect;
  if (fTarget) fTarget->FocusRect(state, rect);
}

// Splits the description at its first blank: "DrawEdge (0, 0, 9, 9)" gives the operation
// "DrawEdge" and the rest as arguments.
void TRecordingDevice::BeginGroup(const String& description) {
  const size_t blank = description.find(u' ');
  // Without a blank the whole description is the name. The npos test is needed because npos + 1
  // wraps to 0 and would repeat the name as arguments.
  TDrawRecord& r = Add(description.substr(0, blank), blank == String::npos ? String() : description.substr(blank + 1));
  (void)r;
  // Raised only after Add, so the group's own record stays on the outer level and its parts follow
  // one deeper.
  ++fDepth;
  if (fTarget) fTarget->BeginGroup(description);
}

void TRecordingDevice::EndGroup() {
  // A surplus EndGroup leaves the level at 0, as a negative one would turn into a huge indent in
  // Text; the target still gets the call.
  if (fDepth > 0) --fDepth;
  if (fTarget) fTarget->EndGroup();
}

}  // namespace vcl
