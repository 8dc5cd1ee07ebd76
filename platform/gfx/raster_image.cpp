/*
 * Keeps a picture as padded rows of palette indices (1, 4 or 8 bits) or of colour bytes (24 or 32
 * bits), and converts, edits, loads, saves and paints it. Pixel work goes through ScanLine, which
 * takes picture rows whatever the storage order. Create, CopyRect, ChangeColorResolution and Load
 * build a second image and move it into place at the end, so a failure leaves the old picture
 * intact. The gfx_detail pair translates to and from QImage for Load, Save and CImageDC. CImageDC
 * draws on such a copy, which reaches the picture only in Release.
 */
#include "platform/gfx/raster_image.h"

#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/gfx/gfx_internal.h"
#include "platform/large_pages.h"

namespace {

// Create and Load both refuse more pixels than this. A picture of 20000 x 20000 is exactly at the
// limit and still passes; at 24 bits it takes about 1.2 GB.
constexpr long long kMaxPixels = 400'000'000LL;

// Bytes per row, rows padded to 32 bits; in 64 bits, since width * bpp alone
// can pass the int range for pictures within the pixel limit.
long long strideFor(int width, int bpp) { return ((static_cast<long long>(width) * bpp + 31) / 32) * 4; }

// Even steps from black to white in integer arithmetic: 16 entries step by 17, 2 entries give 0
// and 255. A single entry is black, which also keeps the division from having a zero divisor.
std::vector<RGBQUAD> greyRamp(int entries) {
  std::vector<RGBQUAD> p(static_cast<std::size_t>(entries));
  for (int i = 0; i < entries; ++i) {
    const BYTE v = static_cast<BYTE>(entries == 1 ? 0 : i * 255 / (entries - 1));
    p[static_cast<std::size_t>(i)] = RGBQUAD{v, v, v, 0};
  }
  return p;
}

std::vector<RGBQUAD> standard16() {
  static const BYTE c[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  std::vector<RGBQUAD> p;
  // The table lists red, green, blue while RGBQUAD starts with blue, hence the reversed
  // subscripts.
  for (const auto& e : c) p.push_back(RGBQUAD{e[2], e[1], e[0], 0});
  return p;
}

// A cube of 6 x 6 x 6 colours followed by 40 greys fills the 256 entries. The cube colour with
// steps r, g, b sits at index 36r + 6g + b, so pure red (5, 0, 0) is entry 180.
std::vector<RGBQUAD> palette256() {
  std::vector<RGBQUAD> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p.push_back(RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  // The greys run from 6 to 249; black and white are left out because the cube already holds them
  // as entries 0 and 215.
  for (int i = 0; i < 40; ++i) {
    const BYTE v = static_cast<BYTE>(std::lround((i + 1) * 255.0 / 41.0));
    p.push_back(RGBQUAD{v, v, v, 0});
  }
  return p;
}

// Smallest squared distance with red, green and blue weighted 3, 4 and 2. The strict comparison
// lets the lowest index win a tie, and an exact match ends the search. An empty palette gives 0.
int nearestIndex(const std::vector<RGBQUAD>& pal, COLORREF c) {
  int best = 0;
  long long bestD = -1;
  for (std::size_t i = 0; i < pal.size(); ++i) {
    const long long dr = static_cast<int>(GetRValue(c)) - pal[i].rgbRed;
    const long long dg = static_cast<int>(GetGValue(c)) - pal[i].rgbGreen;
    const long long db = static_cast<int>(GetBValue(c)) - pal[i].rgbBlue;
    const long long dd = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (bestD < 0 || dd < bestD) { bestD = dd; best = static_cast<int>(i); }
    if (dd == 0) break;
  }
  return best;
}

// Nearest palette entries, remembered per colour (direct-mapped cache).
class PaletteMapper {
 public:
  // The palette is held by reference, so it must outlive the mapper and stay unchanged while
  // cached answers are in use. The initial key has bits above the 24 of a masked colour, so the
  // first lookup in a slot misses.
  explicit PaletteMapper(const std::vector<RGBQUAD>& pal) : m_pal(pal), m_keys(1 << 16, 0xFFFFFFFFu), m_values(1 << 16, 0) {}
  int operator()(COLORREF c) {
    c &= 0xFFFFFF;
    // Two colours that share a slot overwrite each other. That costs a repeated search but cannot
    // give a wrong index, as the full colour is compared before the value is used.
    const std::size_t slot = ((c * 2654435761u) >> 16) & 0xFFFF;
    if (m_keys[slot] != c) {
      m_keys[slot] = c;
      m_values[slot] = nearestIndex(m_pal, c);
    }
    return m_values[slot];
  }

 private:
  const std::vector<RGBQUAD>& m_pal;
  std::vector<std::uint32_t> m_keys;
  std::vector<int> m_values;
};

// Writes a palette index into a 1, 4 or 8 bit row.
void putIndex(BYTE* row, int bpp, int x, int i) {
  // The leftmost pixel sits in the highest bits, and the neighbours in the same byte are kept. For
  // x = 10 at 1 bit, byte 1 is changed with mask 0x20; for x = 3 at 4 bits, the low half of byte
  // 1. At 4 bits the index must be below 16, or an odd pixel would spill into its neighbour.
  switch (bpp) {
    case 1: {
      const BYTE m = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>(i ? row[x >> 3] | m : row[x >> 3] & ~m);
      break;
    }
    case 4: {
      BYTE& b = row[x >> 1];
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | i) : static_cast<BYTE>((b & 0x0F) | (i << 4));
      break;
    }
    default: row[x] = static_cast<BYTE>(i);
  }
}

// Reverses the order of the stored rows.
void reverseRows(std::vector<BYTE>& bits, int stride, int height) {
  // Rows are swapped in pairs from both ends, so no second buffer is needed. With 5 rows, 0 and 4
  // then 1 and 3 change places and row 2 stays.
  for (int a = 0, b = height - 1; a < b; ++a, --b)
    std::swap_ranges(bits.begin() + static_cast<std::ptrdiff_t>(a) * stride,
                     bits.begin() + static_cast<std::ptrdiff_t>(a + 1) * stride,
                     bits.begin() + static_cast<std::ptrdiff_t>(b) * stride);
}

}  // namespace

// The new picture starts with all bytes zero and takes over the resolution of the old one. A given
// palette is ignored above 8 bits; without one, 4 bits get the 16 standard colours and 1 or 8 bits
// a grey ramp.
bool RasterImage::Create(int width, int height, int bitsPerPixel, ColorOrder order, int viewPerspective,
                         const std::vector<RGBQUAD>* palette) {
  if (width <= 0 || height <= 0) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
    return false;
  if (static_cast<long long>(width) * height > kMaxPixels) return false;
  const int entries = bitsPerPixel <= 8 ? (1 << bitsPerPixel) : 0;
  // A palette may be shorter than the depth allows, but not empty or longer. Indices past its end
  // read as black in GetPixelColor.
  if (palette && entries && (palette->empty() || static_cast<int>(palette->size()) > entries)) return false;
  RasterImage img;
  img.m_width = width;
  img.m_height = height;
  img.m_bpp = bitsPerPixel;
  const long long stride = strideFor(width, bitsPerPixel);
  if (stride > INT_MAX) return false;
  img.m_stride = static_cast<int>(stride);
  img.m_order = order;
  img.m_view = viewPerspective == VIEW_TOP_LEFT ? VIEW_TOP_LEFT : VIEW_BOTTOM_LEFT;
  img.m_xres = m_xres;
  img.m_yres = m_yres;
  if (entries) img.m_palette = palette ? *palette : (bitsPerPixel == 4 ? standard16() : greyRamp(entries));
  try {
    // A large picture's pixels, written here for the first time, on large
    // pages: a fault per 2 MiB instead of one per 4 KiB.
    const std::size_t bytes = static_cast<std::size_t>(img.m_stride) * height;
    platform::ReserveLarge(img.m_bits, bytes);
    img.m_bits.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  *this = std::move(img);
  return true;
}

// The resolution survives, so a later Create on the same object still passes it on.
void RasterImage::Free() {
  const int xr = m_xres, yr = m_yres;
  *this = RasterImage();
  m_xres = xr;
  m_yres = yr;
}

// Only the table is replaced. The stored indices stay, so the pixels take on the colours now found
// at their positions.
bool RasterImage::SetPalette(const std::vector<RGBQUAD>& palette) {
  if (m_bpp > 8 || palette.empty() || static_cast<int>(palette.size()) > (1 << m_bpp)) return false;
  m_palette = palette;
  return true;
}

// The row y is a picture row, and storageRow finds its place in the buffer for the current view.
// Ask for each row anew instead of adding the stride to a pointer, since the next picture row may
// lie before this one in memory. A row outside the picture gives null.
BYTE* RasterImage::ScanLine(int y) {
  if (y < 0 || y >= m_height) return nullptr;
  return m_bits.data() + static_cast<std::size_t>(storageRow(y)) * m_stride;
}
const BYTE* RasterImage::ScanLine(int y) const {
  if (y < 0 || y >= m_height) return nullptr;
  return m_bits.data() + static_cast<std::size_t>(storageRow(y)) * m_stride;
}

// Returns -1 outside the picture and for 24 or 32 bits, where there is no index. The shifts mirror
// those of putIndex.
int RasterImage::GetPixelIndex(int x, int y) const {
  if (m_bpp > 8 || x < 0 || x >= m_width || y < 0 || y >= m_height) return -1;
  const BYTE* row = ScanLine(y);
  switch (m_bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
  }
}

// CLR_INVALID marks a position outside the picture, whereas an index without a palette entry
// counts as black.
COLORREF RasterImage::GetPixelColor(int x, int y) const {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return CLR_INVALID;
  if (m_bpp <= 8) {
    const int i = GetPixelIndex(x, y);
    if (i >= static_cast<int>(m_palette.size())) return 0;
    const RGBQUAD& q = m_palette[static_cast<std::size_t>(i)];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
  }
  const BYTE* p = ScanLine(y) + x * (m_bpp / 8);
  return m_order == ColorOrder::BGR ? RGB(p[2], p[1], p[0]) : RGB(p[0], p[1], p[2]);
}

// On a palette picture the nearest entry is stored, so reading the pixel back can give a different
// colour. Each such call searches the palette again, which is why loops over many pixels use a
// single lookup or PaletteMapper.
bool RasterImage::SetPixelColor(int x, int y, COLORREF c) {
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return false;
  BYTE* row = ScanLine(y);
  if (m_bpp <= 8) {
    putIndex(row, m_bpp, x, nearestIndex(m_palette, c));
    return true;
  }
  BYTE* p = row + x * (m_bpp / 8);
  if (m_order == ColorOrder::BGR) { p[0] = GetBValue(c); p[1] = GetGValue(c); p[2] = GetRValue(c); }
  else { p[0] = GetRValue(c); p[1] = GetGValue(c); p[2] = GetBValue(c); }
  if (m_bpp == 32) p[3] = 0;
  return true;
}

bool RasterImage::Fill(COLORREF color) {
  if (!IsAllocated()) return false;
  if (m_height > 0) {
    if (m_bpp <= 8) {
      // One palette search for the whole row.
      const int i = nearestIndex(m_palette, color);
      BYTE* row = ScanLine(0);
      for (int x = 0; x < m_width; ++x) putIndex(row, m_bpp, x, i);
    } else {
      for (int x = 0; x < m_width; ++x) SetPixelColor(x, 0, color);
    }
    // Row 0 serves as the pattern and is copied with its padding, so the colour conversion is done
    // for one row only.
    const BYTE* first = ScanLine(0);
    for (int y = 1; y < m_height; ++y) std::memcpy(ScanLine(y), first, static_cast<std::size_t>(m_stride));
  }
  return true;
}

// The rectangle may have its sides swapped and may reach past the borders; the copy holds just the
// part inside. With no overlap the result is false and out keeps its content.
bool RasterImage::CopyRect(RasterImage& out, const CRect& rect) const {
  if (!IsAllocated()) return false;
  CRect r = rect;
  r.NormalizeRect();
  CRect clipped;
  if (!clipped.IntersectRect(r, CRect(0, 0, m_width, m_height))) return false;
  RasterImage img;
  img.SetResolution(m_xres, m_yres);
  if (!img.Create(clipped.Width(), clipped.Height(), m_bpp, m_order, m_view, m_bpp <= 8 ? &m_palette : nullptr))
    return false;
  for (int y = 0; y < img.m_height; ++y) {
    // From 8 bits up a pixel starts on a byte, so a row part can be copied as a block. Smaller
    // pixels may start inside a byte: a left edge of 3 at 1 bit begins at the fourth bit, so these
    // are moved one by one.
    if (m_bpp >= 8) {
      std::memcpy(img.ScanLine(y), ScanLine(y + clipped.top) + clipped.left * (m_bpp / 8),
                  static_cast<std::size_t>(img.m_width) * (m_bpp / 8));
    } else {
      BYTE* row = img.ScanLine(y);
      for (int x = 0; x < img.m_width; ++x) putIndex(row, m_bpp, x, GetPixelIndex(x + clipped.left, y + clipped.top));
    }
  }
  out = std::move(img);
  return true;
}

// goOn is asked before each row with the percentage done, and returning false from it abandons the
// new image and leaves the picture unchanged. An unsupported depth is refused by Create.
bool RasterImage::ChangeColorResolution(int bitsPerPixel, const std::function<bool(int)>& goOn) {
  // The product is formed in 64 bits to stay clear of overflow. Row 150 of 200 reports 75; the
  // last row stays below 100.
  auto stopped = [&](int y) { return goOn && !goOn(static_cast<int>(static_cast<long long>(y) * 100 / m_height)); };
  if (!IsAllocated()) return false;
  if (bitsPerPixel == m_bpp) return true;
  RasterImage img;
  img.SetResolution(m_xres, m_yres);
  std::vector<RGBQUAD> pal;
  if (bitsPerPixel == 8) pal = palette256();
  else if (bitsPerPixel == 4) pal = standard16();
  else if (bitsPerPixel == 1) pal = greyRamp(2);
  if (!img.Create(m_width, m_height, bitsPerPixel, m_order, m_view, pal.empty() ? nullptr : &pal)) return false;
  // The mapper refers to the palette inside img, so img may be moved away only after the last
  // lookup.
  PaletteMapper map(img.m_palette);
  if ((m_bpp == 1 || m_bpp == 4 || m_bpp == 8) && bitsPerPixel <= 8) {
    // From palette to palette: each index is converted once, then the rows
    // are copied through that table.
    std::vector<int> to(std::size_t{1} << m_bpp);
    for (std::size_t i = 0; i < to.size(); ++i) {
      COLORREF c = 0;
      if (i < m_palette.size()) c = RGB(m_palette[i].rgbRed, m_palette[i].rgbGreen, m_palette[i].rgbBlue);
      if (bitsPerPixel == 1) {
        // The weights add up to 100, so the brightness runs from 0 to 25500 and the threshold is
        // its middle. Grey 127 gives 12700 and turns black, grey 128 gives 12800 and turns white;
        // pure green (15045) turns white, pure red (7650) black.
        const int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
        c = lum >= 12750 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      }
      to[i] = map(c);
    }
    // Black and white to 16 colours, the common case of a large picture:
    // each byte of 8 pixels gives 4 bytes at once.
    const int whole = m_bpp == 1 && bitsPerPixel == 4 ? m_width / 8 : 0;
    // Two neighbouring source bits select one finished output byte. With black at 0 and white at 1
    // in the source palette the four bytes are 00, 0F, F0 and FF in hex, so source byte B0 becomes
    // F0 FF 00 00.
    BYTE pair[4] = {};
    for (int k = 0; k < 4; ++k)
      pair[k] = static_cast<BYTE>((to[static_cast<std::size_t>(k >> 1)] << 4) | to[static_cast<std::size_t>(k & 1)]);
    for (int y = 0; y < m_height; ++y) {
      if (stopped(y)) return false;
      const BYTE* in = ScanLine(y);
      BYTE* out = img.ScanLine(y);
      for (int b = 0; b < whole; ++b) {
        const unsigned bits = in[b];
        BYTE* o = out + 4 * b;
        o[0] = pair[(bits >> 6) & 3];
        o[1] = pair[(bits >> 4) & 3];
        o[2] = pair[(bits >> 2) & 3];
        o[3] = pair[bits & 3];
      }
      // Takes the pixels left over after the whole bytes: at a width of 20, columns 16 to 19. In
      // the other palette conversions whole is 0 and this loop does the entire row.
      for (int x = whole * 8; x < m_width; ++x) {
        const int i = m_bpp == 8 ? in[x] : m_bpp == 4 ? (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF
                                                      : (in[x >> 3] >> (7 - (x & 7))) & 1;
        if (bitsPerPixel == 8) out[x] = static_cast<BYTE>(to[static_cast<std::size_t>(i)]);
        else putIndex(out, bitsPerPixel, x, to[static_cast<std::size_t>(i)]);
      }
    }
    *this = std::move(img);
    return true;
  }
  // Reached when the source or the target has 24 or 32 bits, so each pixel goes through its
  // colour. The mapper's cache spares repeated palette searches.
  for (int y = 0; y < m_height; ++y) {
    if (stopped(y)) return false;
    for (int x = 0; x < m_width; ++x) {
      COLORREF c = GetPixelColor(x, y);
      if (bitsPerPixel == 1) {
        const int lum = GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11;
        c = lum >= 12750 ? RGB(255, 255, 255) : RGB(0, 0, 0);
      }
      if (bitsPerPixel <= 8) putIndex(img.ScanLine(y), bitsPerPixel, x, map(c));
      else img.SetPixelColor(x, y, c);
    }
  }
  *this = std::move(img);
  return true;
}

bool RasterImage::ChangeColorOrder(ColorOrder order) {
  if (!IsAllocated()) return false;
  if (order == m_order) return true;
  // Red and blue trade places in the bytes so that the colours stay the same under the new order.
  // Palette pictures have no colour bytes in their rows, so only the order mark changes.
  if (m_bpp >= 24) {
    const int step = m_bpp / 8;
    for (int y = 0; y < m_height; ++y) {
      BYTE* row = ScanLine(y);
      for (int x = 0; x < m_width; ++x) std::swap(row[x * step], row[x * step + 2]);
    }
  }
  m_order = order;
  return true;
}

bool RasterImage::ChangeViewPerspective(int view) {
  if (!IsAllocated()) return false;
  view = view == VIEW_TOP_LEFT ? VIEW_TOP_LEFT : VIEW_BOTTOM_LEFT;
  if (view == m_view) return true;
  // Same picture, other storage order: reverse the stored rows.
  reverseRows(m_bits, m_stride, m_height);
  m_view = view;
  return true;
}

// A negative start on one side shifts the other side by the same amount and shortens the extent:
// sx = -5, dx = 10, w = 20 becomes sx = 0, dx = 15, w = 15. The offset has to be applied before it
// is set to 0. Nothing left after clipping gives false.
bool RasterImage::Combine(int dx, int dy, int w, int h, const RasterImage& src, int sx, int sy, CombineMode mode) {
  if (!IsAllocated() || !src.IsAllocated() || w <= 0 || h <= 0) return false;
  // Clip both rectangles.
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  w = std::min({w, m_width - dx, src.m_width - sx});
  h = std::min({h, m_height - dy, src.m_height - sy});
  if (w <= 0 || h <= 0) return false;
  // Works on one channel at a time and keeps the result within 0 to 255. Multiply treats 255 as
  // one: 200 and 100 give 78, while 255 leaves the other value as it is.
  auto mix = [mode](int d, int s) -> int {
    switch (mode) {
      case CombineMode::Copy: return s;
      case CombineMode::Add: return std::min(255, d + s);
      case CombineMode::SubtractSource: return std::max(0, d - s);
      case CombineMode::SubtractDest: return std::max(0, s - d);
      case CombineMode::Multiply: return d * s / 255;
      case CombineMode::And: return d & s;
      case CombineMode::Or: return d | s;
      case CombineMode::Xor: return d ^ s;
      case CombineMode::Average: return (d + s) / 2;
    }
    return d;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The modes combine colours, not indices, even when both pictures have palettes. A result
      // missing from the destination palette is stored as its nearest entry.
      const COLORREF d = GetPixelColor(dx + x, dy + y);
      const COLORREF s = src.GetPixelColor(sx + x, sy + y);
      SetPixelColor(dx + x, dy + y,
                    RGB(mix(GetRValue(d), GetRValue(s)), mix(GetGValue(d), GetGValue(s)),
                        mix(GetBValue(d), GetBValue(s))));
    }
  return true;
}

bool RasterImage::Smooth(int dimension) {
  if (!IsAllocated() || dimension < 1) return false;
  if (dimension == 1) return true;
  // An even box cannot be centred and reaches one pixel further right and down: dimension 3 gives
  // 1 and 1, dimension 4 gives 1 and 2.
  const int r0 = (dimension - 1) / 2, r1 = dimension / 2;
  const int w = m_width, h = m_height;
  // The channels are copied out first because the averages are written into the same picture;
  // otherwise smoothed pixels would feed into later sums.
  std::vector<int> ch(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = GetPixelColor(x, y);
      int* p = &ch[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = GetRValue(c); p[1] = GetGValue(c); p[2] = GetBValue(c);
    }
  // Box sums with a summed-area table; the box is clipped at the borders.
  std::vector<long long> sat(static_cast<std::size_t>(w + 1) * (h + 1) * 3, 0);
  auto at = [&](int x, int y, int k) -> long long& { return sat[(static_cast<std::size_t>(y) * (w + 1) + x) * 3 + k]; };
  // Cell (x, y) holds the sum over the x columns and y rows before it. Row 0 and column 0 stay
  // zero, so boxes touching the border need no special case.
  for (int y = 1; y <= h; ++y)
    for (int x = 1; x <= w; ++x)
      for (int k = 0; k < 3; ++k)
        at(x, y, k) = ch[(static_cast<std::size_t>(y - 1) * w + (x - 1)) * 3 + k] + at(x - 1, y, k) + at(x, y - 1, k) - at(x - 1, y - 1, k);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int xa = std::max(0, x - r0), xb = std::min(w, x + r1 + 1);
      const int ya = std::max(0, y - r0), yb = std::min(h, y + r1 + 1);
      const long long n = static_cast<long long>(xb - xa) * (yb - ya);
      int v[3];
      for (int k = 0; k < 3; ++k) {
        // The box sum comes from its four corners, since the part subtracted twice is added back.
        // The cost per pixel is therefore the same for a box of any size.
        const long long s = at(xb, yb, k) - at(xa, yb, k) - at(xb, ya, k) + at(xa, ya, k);
        // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 3.
        // The count is that of the clipped box, so a corner pixel at dimension 3 averages 4 pixels
        // and the border does not darken.
        v[k] = static_cast<int>((s + n / 2) / n);
      }
      SetPixelColor(x, y, RGB(v[0], v[1], v[2]));
    }
  return true;
}

// Reverses the stored rows as ChangeViewPerspective does, but leaves m_view alone, so here the
// picture itself turns upside down.
bool RasterImage::Flip() {
  if (!IsAllocated()) return false;
  reverseRows(m_bits, m_stride, m_height);
  return true;
}

bool RasterImage::Reverse() {
  if (!IsAllocated()) return false;
  for (int y = 0; y < m_height; ++y)
    for (int a = 0, b = m_width - 1; a < b; ++a, --b) {
      if (m_bpp <= 8) {
        // Indices move as they are: entries beyond the palette and entries
        // of the same colour stay what they were.
        const int ia = GetPixelIndex(a, y), ib = GetPixelIndex(b, y);
        BYTE* row = ScanLine(y);
        putIndex(row, m_bpp, a, ib);
        putIndex(row, m_bpp, b, ia);
      } else {
        const int step = m_bpp / 8;
        BYTE* row = ScanLine(y);
        std::swap_ranges(row + a * step, row + (a + 1) * step, row + b * step);
      }
    }
  return true;
}

bool RasterImage::Paint(CDC& dc, const CRect& dst, const CRect* src, const CRect* clip, DWORD rop) const {
  if (!IsAllocated()) return false;
  const CRect s = src ? *src : CRect(0, 0, m_width, m_height);
  int saved = 0;
  // The extra clip is set between SaveDC and RestoreDC, so the caller's own clip is back in force
  // afterwards.
  if (clip) {
    saved = dc.SaveDC();
    dc.IntersectClipRect(clip);
  }
  const BOOL ok = dc.StretchImage(dst.left, dst.top, dst.Width(), dst.Height(), *this, s.left, s.top,
                                  s.Width(), s.Height(), rop);
  if (clip) dc.RestoreDC(saved);
  return ok != FALSE;
}

// The context keeps a pointer to this picture and writes to it when released, so the picture must
// outlive it unless Abandon is called first.
std::unique_ptr<CImageDC> RasterImage::CreateDC() {
  if (!IsAllocated()) return nullptr;
  return std::make_unique<CImageDC>(*this);
}

// Compares visible colours, so differing palettes, byte orders or views can still be equal, and
// the resolution is not looked at. Size and depth must match.
bool RasterImage::operator==(const RasterImage& o) const {
  if (m_width != o.m_width || m_height != o.m_height || m_bpp != o.m_bpp) return false;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (GetPixelColor(x, y) != o.GetPixelColor(x, y)) return false;
  return true;
}

bool RasterImage::Load(const std::string& path, std::string* error) {
  gfx_detail::ensureGuiApplication();
  QImageReader reader(QString::fromStdString(path));
  // Any orientation stored in the file is not applied, so the pixels arrive as they are laid out
  // there.
  reader.setAutoTransform(false);
  // The size is checked before decoding so that an oversized picture is not read at all. When the
  // reader cannot tell the size beforehand, the limit takes effect in Create, and the error is
  // then the one for the pixel format.
  const QSize size = reader.size();
  if (size.isValid() && static_cast<long long>(size.width()) * size.height() > kMaxPixels) {
    if (error) *error = "image too large";
    return false;
  }
  QImage img = reader.read();
  if (img.isNull()) {
    if (error) *error = reader.errorString().toStdString();
    return false;
  }
  RasterImage out;
  gfx_detail::qimageToRaster(img, out);
  if (!out.IsAllocated()) {
    if (error) *error = "unsupported pixel format";
    return false;
  }
  *this = std::move(out);
  return true;
}

bool RasterImage::Save(const std::string& path, const char* format, int quality, std::string* error) const {
  if (!IsAllocated()) {
    if (error) *error = "no image";
    return false;
  }
  gfx_detail::ensureGuiApplication();
  QImage img = gfx_detail::rasterToQImage(*this);
  // Without a format the writer goes by the suffix of the path, and a negative quality leaves the
  // writer's default.
  QImageWriter writer(QString::fromStdString(path), format ? QByteArray(format) : QByteArray());
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(img)) {
    if (error) *error = writer.errorString().toStdString();
    return false;
  }
  return true;
}

std::vector<std::string> RasterImage::ReadableFormats() {
  gfx_detail::ensureGuiApplication();
  std::vector<std::string> out;
  for (const QByteArray& f : QImageReader::supportedImageFormats()) out.push_back(f.toStdString());
  return out;
}

std::vector<std::string> RasterImage::WritableFormats() {
  gfx_detail::ensureGuiApplication();
  std::vector<std::string> out;
  for (const QByteArray& f : QImageWriter::supportedImageFormats()) out.push_back(f.toStdString());
  return out;
}

namespace gfx_detail {

QImage rasterToQImage(const RasterImage& image) {
  if (!image.IsAllocated()) return {};
  const int w = image.Width(), h = image.Height();
  if (image.BitsPerPixel() <= 8) {
    // Pictures of 1 and 4 bits are widened to a byte per pixel as well, keeping their indices and
    // palette.
    QImage out(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (const RGBQUAD& q : image.Palette()) table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    out.setColorTable(table);
    for (int y = 0; y < h; ++y) {
      uchar* line = out.scanLine(y);
      for (int x = 0; x < w; ++x) line[x] = static_cast<uchar>(image.GetPixelIndex(x, y));
    }
    // Dots per inch become dots per metre, rounded: 96 gives 3780, and qimageToRaster turns 3780
    // back into 96.
    out.setDotsPerMeterX(static_cast<int>(std::lround(image.XResolution() / 0.0254)));
    out.setDotsPerMeterY(static_cast<int>(std::lround(image.YResolution() / 0.0254)));
    return out;
  }
  QImage out(w, h, QImage::Format_RGB32);
  // A picture's surface may run to hundreds of megabytes, all written here
  // for the first time: on large pages that is a fault per 2 MiB, not per
  // 4 KiB.
  if (!out.isNull()) platform::AdviseLargePages(out.constBits(), static_cast<std::size_t>(out.sizeInBytes()));
  const int step = image.BitsPerPixel() / 8;
  const bool bgr = image.Order() == ColorOrder::BGR;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = image.ScanLine(y);
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const BYTE* p = row + x * step;
      line[x] = bgr ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
    }
  }
  out.setDotsPerMeterX(static_cast<int>(std::lround(image.XResolution() / 0.0254)));
  out.setDotsPerMeterY(static_cast<int>(std::lround(image.YResolution() / 0.0254)));
  return out;
}

// Palette formats stay palette pictures and the rest become 24 bits. On failure dst is left empty,
// which Load tests for. An image without a resolution is taken as 96 dpi.
void qimageToRaster(const QImage& srcIn, RasterImage& dst) {
  QImage src = srcIn;
  const int xres = src.dotsPerMeterX() > 0 ? static_cast<int>(std::lround(src.dotsPerMeterX() * 0.0254)) : 96;
  const int yres = src.dotsPerMeterY() > 0 ? static_cast<int>(std::lround(src.dotsPerMeterY() * 0.0254)) : 96;
  RasterImage out;
  out.SetResolution(xres, yres);
  if (src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB ||
      src.format() == QImage::Format_Indexed8) {
    const QList<QRgb> table = src.colorTable();
    std::vector<RGBQUAD> pal;
    for (QRgb c : table) pal.push_back(RGBQUAD{static_cast<BYTE>(qBlue(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qRed(c)), 0});
    // The depth follows the number of colours, not the source format: an 8-bit image with 12
    // colours is stored at 4 bits, one with 17 at 8 bits.
    const int bpp = pal.size() <= 2 ? 1 : (pal.size() <= 16 ? 4 : 8);
    if (pal.empty() || !out.Create(src.width(), src.height(), bpp, ColorOrder::BGR, VIEW_TOP_LEFT, &pal)) {
      dst = RasterImage();
      return;
    }
    // Going through one byte per pixel hides the bit order in which the two mono formats differ.
    const QImage idx = src.format() == QImage::Format_Indexed8 ? src : src.convertToFormat(QImage::Format_Indexed8, table);
    for (int y = 0; y < idx.height(); ++y) {
      const uchar* line = idx.constScanLine(y);
      BYTE* row = out.ScanLine(y);
      for (int x = 0; x < idx.width(); ++x) putIndex(row, bpp, x, line[x]);
    }
    dst = std::move(out);
    return;
  }
  if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32)
    src = src.convertToFormat(src.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (!out.Create(src.width(), src.height(), 24, ColorOrder::BGR, VIEW_TOP_LEFT)) {
    dst = RasterImage();
    return;
  }
  // Only the three colour bytes are taken, so any alpha is dropped without blending.
  for (int y = 0; y < src.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    BYTE* row = out.ScanLine(y);
    for (int x = 0; x < src.width(); ++x) {
      row[x * 3] = static_cast<BYTE>(qBlue(line[x]));
      row[x * 3 + 1] = static_cast<BYTE>(qGreen(line[x]));
      row[x * 3 + 2] = static_cast<BYTE>(qRed(line[x]));
    }
  }
  dst = std::move(out);
}

}  // namespace gfx_detail

// ---- device context on an image
CImageDC::CImageDC(RasterImage& image) : m_image(&image) {
  // Drawing goes to an RGB32 copy whatever the depth of the picture, and the picture does not show
  // it before Release.
  d->ownImage = gfx_detail::rasterToQImage(image).convertToFormat(QImage::Format_RGB32);
  d->img = &d->ownImage;
}

CImageDC::~CImageDC() { Release(); }

// Gives up the drawing without writing it back. With m_image null, the Release in the destructor
// returns at once.
void CImageDC::Abandon() {
  d->img = nullptr;
  m_image = nullptr;
}

// Writes the copy back once; later calls do nothing. The loops use the picture's present size on
// rows made at construction, so the picture must not be resized in between. At 32 bits the fourth
// byte is left as it was.
void CImageDC::Release() {
  if (!m_image) return;
  RasterImage& img = *m_image;
  const QImage& work = d->ownImage;
  if (img.BitsPerPixel() >= 24) {
    const int step = img.BitsPerPixel() / 8;
    const bool bgr = img.Order() == ColorOrder::BGR;
    for (int y = 0; y < img.Height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(work.constScanLine(y));
      BYTE* row = img.ScanLine(y);
      for (int x = 0; x < img.Width(); ++x) {
        BYTE* p = row + x * step;
        p[0] = static_cast<BYTE>(bgr ? qBlue(line[x]) : qRed(line[x]));
        p[1] = static_cast<BYTE>(qGreen(line[x]));
        p[2] = static_cast<BYTE>(bgr ? qRed(line[x]) : qBlue(line[x]));
      }
    }
  } else {
    // The palette is not extended: drawn colours go to their nearest entry. Where several entries
    // hold the same colour, even untouched pixels end up on the first of them.
    PaletteMapper map(img.Palette());
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x) putIndex(img.ScanLine(y), img.BitsPerPixel(), x, map(gfx_detail::fromQRgb(work.pixel(x, y))));
  }
  d->img = nullptr;
  m_image = nullptr;
}
