// Build-time generator of the framework's bitmap resources: the pictures of
// the standard image lists and the grid indicator glyphs. Writes one C++
// source that holds every resource as a BMP file (8 bits per pixel with a
// palette; the 1-bit indicator glyphs with a black and white palette):
//   style_asset_gen OUT.cpp
// Pictures are drawn here from simple shapes; the background of list
// pictures is clFuchsia, the lists' mask colour. Nothing outside the
// standard library is used, so the generator builds before the framework.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Channels are kept in red, green, blue order here; Bmp reverses them when it writes the palette,
// so tables built from this type read as ordinary RGB.
struct TRgb {
  uint8_t R, G, B;
};

// Palette of the list pictures; index 0 is the mask colour.
const TRgb kPalette[] = {
    {255, 0, 255},   // 0 fuchsia (transparent)
    {0, 0, 0},       // 1 black
    {255, 255, 255}, // 2 white
    {82, 96, 109},   // 3 slate
    {154, 165, 176}, // 4 grey (disabled)
    {18, 115, 137},  // 5 teal
    {15, 92, 110},   // 6 dark teal
    {200, 65, 75},   // 7 red
    {46, 139, 87},   // 8 green
    {240, 180, 20},  // 9 amber
    {52, 101, 164},  // 10 blue
    {127, 196, 211}, // 11 light teal
    {120, 80, 160},  // 12 violet
    {210, 120, 40},  // 13 orange
    {220, 226, 232}, // 14 light grey
    {31, 41, 51},    // 15 ink
};
// Must equal the number of entries in kPalette: main copies exactly this many colours, and Bmp
// writes that count into each list's header.
constexpr int kPaletteSize = 16;
// These are positions in kPalette, so moving a colour there means changing its index here as well.
// Entries 12 and 13 have no name and appear as bare numbers in Pick.
constexpr uint8_t kMask = 0, kBlack = 1, kWhite = 2, kSlate = 3, kGrey = 4, kTeal = 5, kDarkTeal = 6, kRed = 7,
                  kGreen = 8, kAmber = 9, kBlue = 10, kLightTeal = 11, kInk = 15;

// One byte per pixel whatever the final depth. An index has no colour until Bmp pairs the image
// with a palette: 1 is black in kPalette but white in the two-colour palette of the indicator
// glyphs.
struct TImage {
  int W = 0, H = 0;
  std::vector<uint8_t> Px;  // palette indexes, top row first
  TImage(int w, int h, uint8_t fill) : W(w), H(h), Px(size_t(w) * size_t(h), fill) {}
  // Writes outside the image are dropped silently, so drawing code may overshoot the edges without
  // checking first.
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < W && y < H) Px[size_t(y) * size_t(W) + size_t(x)] = c;
  }
};

// Drawing inside one glyph cell of an image.
struct TCell {
  // Borrowed, not owned: the image must outlive the cell.
  TImage* Img;
  int X0, Y0, W, H;
  // Clips against the cell before adding its origin. TImage::Set alone would stop only at the
  // edges of the whole strip, and a shape too large for its cell would spill into the neighbouring
  // glyph.
  void Set(int x, int y, uint8_t c) const {
    if (x >= 0 && y >= 0 && x < W && y < H) Img->Set(X0 + x, Y0 + y, c);
  }
  // The right and bottom bounds are excluded: Fill(3, 3, 5, 5) paints four pixels, and a range
  // with x1 <= x0 paints none. Callers that want the last column or row painted therefore add 1.
  void Fill(int x0, int y0, int x1, int y1, uint8_t c) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // Bresenham's integer line with both end points painted. From (0,0) to (2,1), err starts at 2 -
  // 1 = 1; the first step moves in both directions, the second only in x, giving (0,0), (1,1),
  // (2,1).
  void Line(int x0, int y0, int x1, int y1, uint8_t c) const {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      // Taken once, before either update, so that both tests judge the same error. When both hold,
      // the step is diagonal.
      const int e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += sx; }
      if (e2 <= dx) { err += dx; y0 += sy; }
    }
  }
  // Tests each pixel centre against the three edges by the sign of a cross product. The corners
  // may be given in either winding order, and a centre lying exactly on an edge counts as inside.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, uint8_t c) const {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
        const double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
        const double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
        // A centre is outside only when it lies on different sides of two edges, that is when both
        // signs occur. Zeros set neither flag, which is what keeps the edges themselves.
        const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) Set(x, y, c);
      }
  }
  // Measures from pixel centres, hence the 0.5. In a cell of even size the centre falls on the
  // corner between four pixels, so the disc comes out symmetric.
  void Disc(double cx, double cy, double r, uint8_t c) const {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) Set(x, y, c);
  }
  // The thickness t is taken inwards from the outer radius r; with t >= r the ring closes into a
  // full disc.
  void Ring(double cx, double cy, double r, double t, uint8_t c) const {
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
        if (d <= r && d >= r - t) Set(x, y, c);
      }
  }
};

// The order matters. Pick turns a number modulo shShapeCount (26) into a shape, so inserting or
// moving a value before the count changes the default pictures of the lists. shPause shares the
// count's value, which puts it and shDisk just out of reach of that modulo.
enum TShape {
  shArrowDown, shArrowUp, shArrowLeft, shArrowRight, shFirst, shLast, shEllipsis, shCheck, shCross, shPlus,
  shMinus, shDot, shSquare, shDiamond, shDocument, shFolder, shMagnifier, shStar, shWarning, shInfo, shQuestion,
  shIBeam, shAsterisk, shArrowDot, shRing, shBars,
  // Shapes after the bars are only drawn where a list asks for them.
  shShapeCount, shPause = shShapeCount, shDisk
};

// All sizes derive from s, 0.32 of the cell's shorter side: a 16 x 16 cell has its centre at (8,
// 8) and s = 5.12. Parts are painted over one another, so the order within a case matters. The
// accent is used only by the square, document, folder and disk.
void DrawShape(const TCell& c, TShape shape, uint8_t color, uint8_t accent) {
  const double w = c.W, h = c.H, m = std::min(w, h);
  const double cx = w / 2, cy = h / 2, s = m * 0.32;
  switch (shape) {
    // In a 16 x 16 cell the base runs from x 2.88 to 13.12 at y 5.44 and the tip is at y 11.56.
    // The extra 1 lengthens the tip, as in the other three arrows.
    case shArrowDown: c.Triangle(cx - s, cy - s / 2, cx + s, cy - s / 2, cx, cy + s / 2 + 1, color); break;
    case shArrowUp: c.Triangle(cx - s, cy + s / 2, cx + s, cy + s / 2, cx, cy - s / 2 - 1, color); break;
    case shArrowLeft: c.Triangle(cx + s / 2, cy - s, cx + s / 2, cy + s, cx - s / 2 - 1, cy, color); break;
    case shArrowRight: c.Triangle(cx - s / 2, cy - s, cx - s / 2, cy + s, cx + s / 2 + 1, cy, color); break;
    case shFirst:
      c.Triangle(cx + s / 2 + 1, cy - s, cx + s / 2 + 1, cy + s, cx - s / 2, cy, color);
      // The bar is two pixels wide and ends where the tip begins: for 16 x 16, columns 3 and 4,
      // rows 2 to 13.
      c.Fill(int(cx - s / 2 - 2), int(cy - s), int(cx - s / 2), int(cy + s + 1), color);
      break;
    case shLast:
      c.Triangle(cx - s / 2 - 1, cy - s, cx - s / 2 - 1, cy + s, cx + s / 2, cy, color);
      c.Fill(int(cx + s / 2), int(cy - s), int(cx + s / 2 + 2), int(cy + s + 1), color);
      break;
    case shEllipsis:
      // Three dots of 2 x 2 pixels spaced s apart; in a 16 x 16 cell they cover columns 1-2, 7-8
      // and 12-13.
      for (int i = -1; i <= 1; ++i) c.Fill(int(cx + i * s) - 1, int(cy) - 1, int(cx + i * s) + 1, int(cy) + 1, color);
      break;
    case shCheck:
      // Thickens the stroke by repeating it one pixel lower for every 8 pixels of cell size: two
      // lines at 16, three at 24, and at least one in smaller cells.
      for (int d = 0; d < std::max(1, int(m / 8)); ++d) {
        c.Line(int(cx - s), int(cy) + d, int(cx - s / 3), int(cy + s * 0.6) + d, color);
        c.Line(int(cx - s / 3), int(cy + s * 0.6) + d, int(cx + s), int(cy - s * 0.7) + d, color);
      }
      break;
    case shCross:
      // Same thickness rule as the check mark, but the copies shift to the right, since both
      // strokes are diagonal.
      for (int d = 0; d < std::max(1, int(m / 8)); ++d) {
        c.Line(int(cx - s) + d, int(cy - s), int(cx + s) + d, int(cy + s), color);
        c.Line(int(cx + s) + d, int(cy - s), int(cx - s) + d, int(cy + s), color);
      }
      break;
    case shPlus:
      c.Fill(int(cx - s), int(cy) - 1, int(cx + s) + 1, int(cy) + 1, color);
      c.Fill(int(cx) - 1, int(cy - s), int(cx) + 1, int(cy + s) + 1, color);
      break;
    case shMinus: c.Fill(int(cx - s), int(cy) - 1, int(cx + s) + 1, int(cy) + 1, color); break;
    case shDot: c.Disc(cx, cy, s * 0.7, color); break;
    case shSquare:
      c.Fill(int(cx - s), int(cy - s), int(cx + s) + 1, int(cy + s) + 1, color);
      // Leaves a two-pixel frame in the main colour: for 16 x 16 the outer square covers 2 to 13
      // and the accent 4 to 11.
      c.Fill(int(cx - s) + 2, int(cy - s) + 2, int(cx + s) - 1, int(cy + s) - 1, accent);
      break;
    case shDiamond:
      // Two triangles share the horizontal middle line as their base, one pointing up and the
      // other down.
      c.Triangle(cx - s, cy, cx + s, cy, cx, cy - s, color);
      c.Triangle(cx - s, cy, cx + s, cy, cx, cy + s, color);
      break;
    case shDocument:
      c.Fill(int(cx - s * 0.8), int(cy - s * 1.2), int(cx + s * 0.8) + 1, int(cy + s * 1.2) + 1, color);
      // Inset by one pixel on each side, so what remains of the first fill is the page's outline.
      // The text lines must come after this white.
      c.Fill(int(cx - s * 0.8) + 1, int(cy - s * 1.2) + 1, int(cx + s * 0.8), int(cy + s * 1.2), kWhite);
      for (int i = 0; i < 3; ++i)
        c.Line(int(cx - s * 0.5), int(cy - s * 0.5 + i * s * 0.5), int(cx + s * 0.5), int(cy - s * 0.5 + i * s * 0.5), accent);
      break;
    case shFolder:
      c.Fill(int(cx - s * 1.2), int(cy - s * 0.6), int(cx + s * 1.2) + 1, int(cy + s * 0.9) + 1, color);
      // The tab's excluded bottom row is the first row of the body, so the two join without a gap.
      c.Fill(int(cx - s * 1.2), int(cy - s * 0.9), int(cx - s * 0.2), int(cy - s * 0.6), color);
      c.Line(int(cx - s * 1.2), int(cy - s * 0.3), int(cx + s * 1.2), int(cy - s * 0.3), accent);
      break;
    case shMagnifier:
      // The lens sits up and left of the centre to leave room for the handle, which is two lines
      // side by side.
      c.Ring(cx - s * 0.3, cy - s * 0.3, s * 0.8, std::max(1.0, m / 10), color);
      for (int d = 0; d < 2; ++d) c.Line(int(cx + s * 0.25) + d, int(cy + s * 0.25), int(cx + s) + d, int(cy + s), color);
      break;
    case shStar:
      // An upward and a downward triangle overlap to form a six-pointed star.
      c.Triangle(cx, cy - s, cx - s * 0.9, cy + s * 0.7, cx + s * 0.9, cy + s * 0.7, color);
      c.Triangle(cx, cy + s, cx - s * 0.9, cy - s * 0.5, cx + s * 0.9, cy - s * 0.5, color);
      break;
    case shWarning:
      c.Triangle(cx, cy - s * 1.2, cx - s * 1.3, cy + s * 1.1, cx + s * 1.3, cy + s * 1.1, color);
      // The exclamation mark is black whatever colour is passed, so it looks the same in the
      // disabled and hot variants.
      c.Fill(int(cx) - 1, int(cy - s * 0.5), int(cx) + 1, int(cy + s * 0.4), kBlack);
      c.Fill(int(cx) - 1, int(cy + s * 0.6), int(cx) + 1, int(cy + s * 0.9), kBlack);
      break;
    case shInfo:
      c.Disc(cx, cy, s * 1.2, color);
      c.Fill(int(cx) - 1, int(cy - s * 0.2), int(cx) + 1, int(cy + s * 0.8), kWhite);
      c.Fill(int(cx) - 1, int(cy - s * 0.7), int(cx) + 1, int(cy - s * 0.4), kWhite);
      break;
    case shQuestion: {
      // A "?": a hook open at its lower left, a stem down from its lower
      // middle, a dot.
      c.Disc(cx, cy, s * 1.2, color);
      // The hook's ring is at least 1.5 pixels thick so that it survives in small cells. Its
      // centre hy lies above the disc's centre, leaving room for the stem and dot.
      const double t = std::max(1.5, m / 12), r = s * 0.45, hy = cy - s * 0.35;
      c.Ring(cx, hy, r, t, kWhite);
      // Paints the lower left quarter of the ring back to the disc's colour, which opens the hook.
      // It has to come after the ring and before the stem, because it would otherwise erase part
      // of the stem.
      c.Fill(int(cx - r - 1), int(hy), int(cx), int(hy + r + 1), color);
      c.Fill(int(cx - t / 2), int(hy + r - t), int(cx + t / 2 + 0.5), int(cy + s * 0.4), kWhite);
      c.Disc(cx, cy + s * 0.72, t * 0.7, kWhite);
      break;
    }
    case shIBeam:
      c.Line(int(cx), int(cy - s), int(cx), int(cy + s), color);
      c.Line(int(cx - s / 2), int(cy - s), int(cx + s / 2), int(cy - s), color);
      c.Line(int(cx - s / 2), int(cy + s), int(cx + s / 2), int(cy + s), color);
      break;
    case shAsterisk:
      c.Line(int(cx - s), int(cy), int(cx + s), int(cy), color);
      c.Line(int(cx - s * 0.6), int(cy - s * 0.8), int(cx + s * 0.6), int(cy + s * 0.8), color);
      c.Line(int(cx + s * 0.6), int(cy - s * 0.8), int(cx - s * 0.6), int(cy + s * 0.8), color);
      break;
    case shArrowDot:
      c.Triangle(cx - s, cy - s, cx - s, cy + s, cx, cy, color);
      c.Disc(cx + s * 0.6, cy, s * 0.45, color);
      break;
    case shRing: c.Ring(cx, cy, s * 1.1, std::max(1.0, m / 8), color); break;
    case shBars:
      // The bars share one bottom edge and grow by 0.6 s each; in a 16 x 16 cell their tops are at
      // rows 10, 6 and 3.
      for (int i = 0; i < 3; ++i)
        c.Fill(int(cx - s + i * s * 0.8), int(cy + s - (i + 1) * s * 0.6), int(cx - s + i * s * 0.8 + s * 0.5) + 1,
               int(cy + s) + 1, color);
      break;
    case shPause:
      c.Fill(int(cx - s), int(cy - s), int(cx - s * 0.25) + 1, int(cy + s) + 1, color);
      c.Fill(int(cx + s * 0.25), int(cy - s), int(cx + s) + 1, int(cy + s) + 1, color);
      break;
    case shDisk:
      c.Fill(int(cx - s), int(cy - s), int(cx + s) + 1, int(cy + s) + 1, color);
      // The white shutter and the accent label are painted over the body, so the body has to be
      // filled first.
      c.Fill(int(cx - s * 0.6), int(cy - s), int(cx + s * 0.6) + 1, int(cy - s * 0.2) + 1, kWhite);
      c.Fill(int(cx - s * 0.5), int(cy + s * 0.3), int(cx + s * 0.5) + 1, int(cy + s) + 1, accent);
      break;
    default: break;
  }
}

// The glyph variants of a multi-glyph image: normal, disabled, hot, pressed.
uint8_t VariantColor(uint8_t base, int glyph, int glyphs) {
  // The position of a variant depends on the number of glyphs: with three, glyph 1 is hot and
  // glyph 2 disabled, while with four, glyph 1 is disabled and glyph 2 hot. Only glyph 0 keeps the
  // picture's own colour.
  if (glyphs == 1) return base;
  if (glyphs == 2) return glyph == 0 ? base : kGrey;
  if (glyphs == 3) return glyph == 0 ? base : glyph == 1 ? kTeal : kGrey;
  switch (glyph) {
    case 0: return base;
    case 1: return kGrey;
    case 2: return kTeal;
    default: return kDarkTeal;
  }
}

// Describes a strip of Count images laid side by side, each holding Glyphs variants in a row.
struct TListSpec {
  const char* Name;      // resource name
  // W is the width of one image with all its glyphs, not of one glyph: {2, 40, 20, 30} means 20 x
  // 20 glyphs in a strip of 1200 x 20. Glyphs is a divisor and must not be zero.
  int Glyphs, W, H, Count;
};

// The order here is the order of the list resources in the output. Names do more than label: Pick
// compares them to choose special pictures and uses their length for the default ones, so renaming
// a list can change its pictures.
const TListSpec kLists[] = {
    {"ComponentImages", 1, 16, 16, 42}, {"ButtonImages", 2, 40, 20, 30}, {"ButtonImages2020", 4, 64, 16, 3},
    {"Button18x18Images2020", 4, 72, 18, 5}, {"ButtonStoreImages2020", 4, 96, 24, 17},
    {"SearchImages2020", 4, 96, 24, 3}, {"ExclamationTriangle", 1, 24, 24, 1}, {"ShellActuality2020", 4, 64, 16, 2},
    {"RestrictionImages", 1, 14, 14, 8}, {"RestrictionImages2020", 1, 16, 16, 24}, {"EditorIcons", 2, 48, 24, 21},
    {"ToolbarImages", 1, 16, 16, 45}, {"ToolsToolbarImages", 1, 20, 20, 12},
    {"ToolsToolbarDisableImages", 1, 20, 20, 12}, {"RestrictionSharings", 1, 42, 42, 3},
    {"RestrictionSharings2020", 4, 340, 58, 3}, {"WizardImages", 1, 32, 32, 5}, {"MessageBoxTypeImages", 1, 32, 32, 6},
    {"MessageBoxTypeImagesSmall", 1, 24, 24, 6}, {"DataBaseConnectionsImages", 1, 75, 75, 4},
    {"AccessRightsImages", 1, 16, 16, 7}, {"ScriptingButtons", 2, 40, 20, 9}, {"ClassExplorerImages", 1, 16, 16, 12},
    {"ExportEditorImages", 1, 16, 16, 12}, {"CallCenterImages", 1, 16, 16, 8}, {"EMailsImages", 1, 14, 16, 3},
    {"RolSiteImages", 2, 32, 16, 11}, {"ScriptDebuggerImages", 1, 16, 16, 12}, {"DBNavigatorImages", 2, 28, 13, 11},
    {"DBNavigatorImages2020", 4, 64, 16, 12}, {"TreeNodeIcons1", 1, 11, 11, 11}, {"TreeNodeIcons2", 1, 16, 16, 11},
    {"TreeNodeShell", 1, 16, 16, 1}, {"DevDocHistoryImages", 1, 16, 16, 6}, {"FieldTypesImages", 1, 16, 16, 9},
    {"DefsCompImages", 1, 16, 16, 4}, {"XMLTreeImages", 1, 16, 16, 4}, {"CommDocImages", 1, 16, 16, 4},
    {"CryptCertificateImages", 1, 16, 16, 4}, {"POSPrintServerImages", 1, 32, 32, 3},
    {"ScriptDebuggerBookmarkImages", 1, 11, 14, 13}, {"GraphImages", 1, 25, 25, 4}, {"DynSqlEditorImages", 1, 16, 16, 2},
    {"StorageExplorerImages", 1, 16, 16, 4}, {"MultigridInPlaceEditorStyleImages", 3, 13, 14, 12},
    {"StateImages", 1, 16, 16, 16}, {"SiteTopImages", 4, 120, 30, 5}, {"PopupMenuImages", 4, 25, 25, 12},
    {"ConnectionColors", 1, 20, 18, 11}, {"AgendaTileColors", 1, 20, 18, 11}, {"AgendaPopupColors", 1, 25, 25, 11},
    {"AgendaPopupSelColors", 1, 25, 25, 11}, {"AgengaTileImages", 1, 18, 18, 2},
    {"AgendaTileIndicatorImages", 1, 14, 14, 3}, {"AgendaTileCloseImages", 1, 16, 16, 1},
    {"GridsImages2020", 1, 16, 16, 2}, {"GridIndicators", 1, 9, 7, 14}, {"QueryUncompleteConditions", 1, 16, 16, 1},
};
// Adding or removing a list breaks the build until this number is changed too.
static_assert(sizeof(kLists) / sizeof(kLists[0]) == 58);

// The shape and colour of image `index` of a list.
void Pick(const std::string& list, int index, TShape& shape, uint8_t& color) {
  // The bare 12 and 13 are violet and orange of kPalette.
  static const uint8_t colors[] = {kTeal, kBlue, kGreen, kRed, kAmber, kSlate, 12, 13, kDarkTeal};
  // The default picture, which the branches below may replace. As 7 and 26 share no factor, 26
  // images in a row get different shapes. For "ButtonImages", 12 letters long, image 0 gets shape
  // 12 (square) in red and image 1 gets shape 19 (info) in amber.
  shape = TShape((index * 7 + int(list.size())) % shShapeCount);
  color = colors[size_t(index + int(list.size())) % sizeof(colors)];
  auto set = [&](TShape s, uint8_t c) { shape = s; color = c; };
  if (list == "ComponentImages") {
    // Pairs: 0/1 disabled, 2/3 normal, 4/5 hot (drop-down), then the same
    // for the ellipsis button, and from 30 for the file and folder button.
    const uint8_t c[] = {kGrey, kGrey, kSlate, kInk, kTeal, kDarkTeal};
    // Images 12 to 29 and 36 onwards match no range here and keep the default picture.
    if (index < 6) set(shArrowDown, c[index]);
    else if (index < 12) set(shEllipsis, c[index - 6]);
    else if (index >= 30 && index < 36) set(shFolder, c[index - 30]);
  } else if (list == "PopupMenuImages") {
    // Three groups of four images: arrows, check marks, dots. The third of each group (2, 6, 10)
    // is white, the rest ink.
    const TShape s[] = {shArrowRight, shArrowRight, shArrowRight, shArrowRight, shCheck, shCheck,
                        shCheck, shCheck, shDot, shDot, shDot, shDot};
    set(s[index % 12], index % 4 == 2 ? kWhite : kInk);
  } else if (list == "DBNavigatorImages2020" || list == "DBNavigatorImages") {
    // Both navigator lists share this table; the older one has 11 images and stops before the
    // ring.
    const TShape s[] = {shArrowLeft, shArrowRight, shFirst, shLast, shMagnifier, shArrowUp,
                        shArrowDown, shPlus, shPlus, shCross, shCheck, shRing};
    set(s[index % 12], kSlate);
  } else if (list == "GridIndicators") {
    // By the row's state, focused grid first, then without the focus: the
    // selected current row (0, 2), another selected row (1, 3), the current
    // row (4, 6) and the row being inserted (5, 7).
    const TShape s[] = {shArrowDot, shDot, shArrowDot, shDot, shArrowRight, shAsterisk, shArrowRight, shAsterisk};
    // Images 0, 1, 4 and 5 come out in ink, 2, 3, 6 and 7 in grey. The list has 14 images; those
    // from 8 on keep the default picture.
    if (index < 8) set(s[index], index % 4 < 2 || index == 4 || index == 5 ? kInk : kGrey);
  } else if (list == "GridsImages2020") {
    // The visible-line toggle of the grids: whole rows shown (0), one line (1).
    set(index == 0 ? shArrowUp : shArrowDown, kInk);
  } else if (list == "QueryUncompleteConditions") {
    set(shWarning, kAmber);
  } else if (list == "MessageBoxTypeImages" || list == "MessageBoxTypeImagesSmall") {
    const TShape s[] = {shCross, shWarning, shQuestion, shInfo, shWarning, shCross};
    // Runs parallel to the shapes above, one colour per shape.
    const uint8_t c[] = {kRed, kAmber, kBlue, kBlue, kAmber, kRed};
    set(s[index % 6], c[index % 6]);
    if (s[index % 6] == shCross) shape = shCross;
  } else if (list == "ToolsToolbarImages" || list == "ToolsToolbarDisableImages") {
    // The tool windows' buttons: start, stop, pause, thread list, open,
    // save, statistics, callers (above), children calls (below); the
    // disabled list in grey.
    const TShape s[] = {shArrowRight, shSquare, shPause, shDocument, shFolder, shDisk, shBars, shArrowUp, shArrowDown};
    const uint8_t c[] = {kGreen, kRed, kSlate, kBlue, kAmber, kBlue, kTeal, kTeal, kTeal};
    // The bound protects the nine-entry tables: these lists have 12 images, and the last three
    // keep the default picture.
    if (index < 9) set(s[index], list == "ToolsToolbarImages" ? c[index] : kGrey);
  } else if (list == "ExclamationTriangle") {
    set(shWarning, kAmber);
  }
}

// Renders a whole list into one strip. With variant set, the base colour of every image becomes
// red while the shapes stay the same.
TImage DrawList(const TListSpec& spec, bool variant) {
  // Starts out entirely in the mask colour, so whatever no shape covers is transparent.
  TImage img(spec.W * spec.Count, spec.H, kMask);
  // Integer division: columns left over at the right of an image stay in the mask colour. A width
  // of 13 with three glyphs gives 4-pixel cells and one such column.
  const int gw = spec.W / spec.Glyphs;
  for (int i = 0; i < spec.Count; ++i) {
    TShape shape;
    uint8_t color;
    Pick(spec.Name, i, shape, color);
    // Must follow Pick, which always assigns the colour.
    if (variant) color = kRed;
    for (int g = 0; g < spec.Glyphs; ++g) {
      // Image 2, glyph 1 of a list with 40-pixel images and 20-pixel glyphs starts at column 2 *
      // 40 + 20 = 100.
      const TCell cell{&img, i * spec.W + g * gw, 0, gw, spec.H};
      DrawShape(cell, shape, VariantColor(color, g, spec.Glyphs), kLightTeal);
    }
  }
  return img;
}

// Appends the low 16 bits, low byte first, as BMP requires. Working by shifts makes the result
// independent of the build machine's byte order.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A bottom-up BMP of `bits` (8, 4 or 1) per pixel with the palette given.
std::vector<uint8_t> Bmp(const TImage& img, int bits, const std::vector<TRgb>& palette) {
  // BMP rows are padded to a multiple of four bytes. Nine pixels of 4 bits are 36 bits: (36 + 31)
  // / 32 = 2 words, so 8 bytes.
  const uint32_t stride = ((uint32_t(img.W) * uint32_t(bits) + 31) / 32) * 4;
  const uint32_t paletteBytes = uint32_t(palette.size()) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per palette
  // entry; with two colours that is 62.
  const uint32_t offset = 14 + 40 + paletteBytes;
  const uint32_t size = offset + stride * uint32_t(img.H);
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, size);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, uint32_t(img.W));
  // A positive height declares the rows bottom-up, which the loop over y below has to match.
  Put32(b, uint32_t(img.H));
  Put16(b, 1);
  Put16(b, uint16_t(bits));
  Put32(b, 0);
  Put32(b, stride * uint32_t(img.H));
  Put32(b, 2835);
  Put32(b, 2835);
  // The count is written out because 0 would mean a full palette for the depth, 256 entries at 8
  // bits, while the palettes passed here are shorter.
  Put32(b, uint32_t(palette.size()));
  Put32(b, 0);
  for (const TRgb& c : palette) {
    // BMP palette entries are blue, green, red and a zero byte.
    b.push_back(c.B);
    b.push_back(c.G);
    b.push_back(c.R);
    b.push_back(0);
  }
  for (int y = img.H - 1; y >= 0; --y) {
    // Zeroed so that the padding is defined and the packed depths can OR their pixels in.
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < img.W; ++x) {
      const uint8_t v = img.Px[size_t(y) * size_t(img.W) + size_t(x)];
      // In the packed depths the leftmost pixel takes the highest bits: at 4 bits the pair 15, 0
      // becomes 0xF0, and at 1 bit the pixel in column 2 sets 0x20. At 1 bit any non-zero index
      // counts as 1.
      if (bits == 8) row[size_t(x)] = v;
      else if (bits == 4) row[size_t(x / 2)] |= uint8_t(x % 2 ? v & 0x0F : v << 4);
      else if (v) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The indicator glyphs: 6 x 11 pixels, "#" black, "." white (the mask).
struct TGlyphSpec {
  const char* Name;
  // Every row needs at least six characters and all eleven rows must be given, since the loops in
  // main read them without checking.
  const char* Rows[11];
};

// The order is relied on twice: kIndicatorNames pairs with it by position, and the string grid's
// cursor takes entry 0 as its arrow.
const TGlyphSpec kGlyphs[] = {
    {"GRDARROW", {"#.....", "##....", "###...", "####..", "#####.", "######", "#####.", "####..", "###...", "##....", "#....."}},
    {"GRDEDIT", {"##..##", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..", "##..##"}},
    {"GRDINSERT", {"......", "......", "......", ".#..#.", "..##..", "######", "..##..", ".#..#.", "......", "......", "......"}},
    {"GRDMULTIDOT", {"......", "......", "......", "..##..", ".####.", ".####.", ".####.", "..##..", "......", "......", "......"}},
    {"GRDMULTIARROW", {"#.....", "##....", ".##...", "..##..", "##.##.", "##..##", "##.##.", "..##..", ".##...", "##....", "#....."}},
};

// The names of the indicator images, in the order of kGlyphs.
const char* const kIndicatorNames[] = {"DBGARROW", "DBEDIT", "DBINSERT", "DBMULTIDOT", "DBMULTIARROW"};
// Checks the number of names only; matching their order to the glyphs is left to whoever edits the
// tables.
static_assert(std::size(kIndicatorNames) == std::size(kGlyphs));

}  // namespace

// Builds every resource in memory first and then writes them in one pass. Returns 2 for wrong
// arguments, 1 when the output cannot be opened and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: style_asset_gen OUT.cpp\n");
    return 2;
  }
  struct TResource {
    std::string Name;
    std::vector<uint8_t> Data;
  };
  // A resource's position here becomes the number of its kRes array in the output.
  std::vector<TResource> resources;
  const std::vector<TRgb> palette(kPalette, kPalette + kPaletteSize);
  for (const TListSpec& spec : kLists) {
    resources.push_back({spec.Name, Bmp(DrawList(spec, false), 8, palette)});
    // The colour variant 1 of the last list.
    if (std::string(spec.Name) == "QueryUncompleteConditions")
      resources.push_back({std::string(spec.Name) + "_1", Bmp(DrawList(spec, true), 8, palette)});
  }
  // Index 0 is black and 1 is white here, unlike kBlack and kWhite, so the glyph images below use
  // plain 0 and 1.
  const std::vector<TRgb> mono{{0, 0, 0}, {255, 255, 255}};
  for (const TGlyphSpec& g : kGlyphs) {
    TImage img(6, 11, 1);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 6; ++x) img.Set(x, y, g.Rows[y][x] == '#' ? 0 : 1);
    resources.push_back({g.Name, Bmp(img, 1, mono)});
  }
  // The data-aware grid's indicator images: the same glyphs centred in 13 x
  // 13 pixels (from column 4, row 1), and a double-size variant "_20X" of
  // 26 x 26 with every pixel doubled.
  for (size_t i = 0; i < std::size(kGlyphs); ++i) {
    const TGlyphSpec& g = kGlyphs[i];
    TImage single(13, 13, 1), twice(26, 26, 1);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 6; ++x) {
        if (g.Rows[y][x] != '#') continue;
        single.Set(4 + x, 1 + y, 0);
        // The four values of d cover a 2 x 2 block: d % 2 is the column, d / 2 the row. Glyph
        // pixel (0,0) lands on (4,1) in the single image and on columns 8-9, rows 2-3 here.
        for (int d = 0; d < 4; ++d) twice.Set(2 * (4 + x) + d % 2, 2 * (1 + y) + d / 2, 0);
      }
    resources.push_back({kIndicatorNames[i], Bmp(single, 1, mono)});
    resources.push_back({std::string(kIndicatorNames[i]) + "_20X", Bmp(twice, 1, mono)});
  }
  // The string grid's cursor: a 9 x 17, 16-colour picture of the indicator
  // arrow (a black triangle pointing right, 11 pixels high, 6 wide) on
  // white, from column 2, row 3.
  {
    std::vector<TRgb> vga16{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                            {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Filled with 15, white in this palette; the arrow is drawn with 0, black.
    TImage cursor(9, 17, 15);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 6; ++x)
        if (kGlyphs[0].Rows[y][x] == '#') cursor.Set(2 + x, 3 + y, 0);
    resources.push_back({"ADVSG_CURSOR", Bmp(cursor, 4, vga16)});
  }
  // The sort arrows of the framework's grids: nine 16 x 16 images in one
  // 144 x 16 strip of 8 bits per pixel on fuchsia (the top-left pixel, so
  // transparent): an arrow up, an arrow down and a small diamond (not
  // sorted), each in grey, black and white with a grey outline. Loading
  // takes white, silver and grey as the window, button face and shadow
  // colours.
  {
    // This strip has its own palette, so the indexes below (0 mask, 1 grey, 2 black, 3 white) are
    // not those of kPalette.
    const std::vector<TRgb> arrows{{255, 0, 255}, {128, 128, 128}, {0, 0, 0}, {255, 255, 255}};
    TImage strip(144, 16, 0);
    for (int k = 0; k < 9; ++k) {
      // The strip runs through the shapes within each shade: k = 5 gives shape 2 and shade 1, the
      // black diamond.
      const int shape = k % 3, shade = k / 3;
      const uint8_t fill = shade == 0 ? 1 : shade == 1 ? 2 : 3;
      const TCell cell{&strip, 16 * k, 0, 16, 16};
      // For the arrows, i is the distance from the tip, and row i is 2 * i + 1 pixels wide. The up
      // arrow fills rows 5 to 9, the down arrow rows 10 back to 6.
      for (int i = 0; i < 5; ++i) {
        // Rows 5..9 of a triangle 9 pixels wide at its base.
        const int y = shape == 0 ? 5 + i : 10 - i;
        if (shape == 2) {
          // The half width runs 0, 1, 2, 1, 0, which makes a diamond five pixels wide and high.
          const int half = i < 3 ? i : 4 - i;
          for (int x = 8 - half; x <= 8 + half; ++x) cell.Set(x, 5 + i, fill);
          continue;
        }
        for (int x = 8 - i; x <= 8 + i; ++x) cell.Set(x, y, fill);
      }
      if (shade == 2)
        for (int y = 0; y < 16; ++y)
          for (int x = 0; x < 16; ++x) {
            if (strip.Px[size_t(y) * 144 + size_t(16 * k + x)] != 3) continue;
            // The border test comes first so that the neighbour lookups after it never leave the
            // cell or the strip.
            const bool edge = x == 0 || y == 0 || x == 15 || y == 15 ||
                              strip.Px[size_t(y) * 144 + size_t(16 * k + x - 1)] == 0 ||
                              strip.Px[size_t(y) * 144 + size_t(16 * k + x + 1)] == 0 ||
                              strip.Px[size_t(y - 1) * 144 + size_t(16 * k + x)] == 0 ||
                              strip.Px[size_t(y + 1) * 144 + size_t(16 * k + x)] == 0;
            // Recolouring in place does not eat inwards, because the test looks for the mask (0)
            // and not for grey (1). In the up arrow the tip (8,5) turns grey, yet (8,6) below it
            // stays white.
            if (edge) strip.Px[size_t(y) * 144 + size_t(16 * k + x)] = 1;
          }
    }
    resources.push_back({"THEME_SORTARROWS", Bmp(strip, 8, arrows)});
  }
  // Binary mode keeps the line ends the same on every platform.
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Generated by style_asset_gen at build time; not edited by hand.\n");
  std::fprintf(f, "#include \"platform/styles/StyleImageAssets.h\"\n\nnamespace vcl::detail {\n\nnamespace {\n");
  for (size_t i = 0; i < resources.size(); ++i) {
    // Arrays are named by number, and the table written afterwards ties each number to its
    // resource name, so both loops must run over the same unchanged vector.
    std::fprintf(f, "const unsigned char kRes%zu[] = {", i);
    for (size_t j = 0; j < resources[i].Data.size(); ++j)
      std::fprintf(f, "%s%u,", j % 24 == 0 ? "\n" : "", unsigned(resources[i].Data[j]));
    std::fprintf(f, "\n};\n");
  }
  std::fprintf(f, "const TBitmapResource kResources[] = {\n");
  for (size_t i = 0; i < resources.size(); ++i)
    std::fprintf(f, "    {u\"%s\", kRes%zu, sizeof(kRes%zu)},\n", resources[i].Name.c_str(), i, i);
  // The arrays and the table stay in an unnamed namespace; this function is the one way to reach
  // them. The span stays valid because the table has static storage.
  std::fprintf(f, "};\n\n}  // namespace\n\nstd::span<const TBitmapResource> BitmapResources() { return kResources; }\n\n}  // namespace vcl::detail\n");
  std::fclose(f);
  return 0;
}
