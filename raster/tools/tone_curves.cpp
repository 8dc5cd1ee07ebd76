/*
 * Turns hand-edited curves into ink look-up tables, runs colours through those tables, and saves
 * and loads both. Press, Move and Release share one selected index and one drag flag. The points
 * change while the pointer moves, but the table follows only when Release calls ComputeTable.
 * MapColor reads nothing but the tables, so a moved point has no effect on a picture before that.
 * Tables and point lists sit in four slots with black first, and loops over slots rely on that
 * order. Load parses into local copies and replaces the members only after the whole input has
 * been accepted.
 */
#include "raster/tools/tone_curves.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/file.h"

namespace {

// Only this many of a table's 256 entries go into a file; Load computes the others from the
// points.
constexpr int kStoredEntries = 64;
constexpr std::uint16_t kLongCount = 0xFFFF;
// A .lut file larger than this is no file of the editor.
constexpr std::uintmax_t kLargestFile = 64u * 1024u * 1024u;

// The value is made unsigned first so that shifting a negative number is well defined: -2 is
// written as FE FF FF FF.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// A reader of little-endian values that knows how much is left.
class ByteReader {
 public:
  // Keeps a reference, so the vector must outlive the reader. A read that fails changes neither
  // the position nor the output value.
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
  // The subtraction cannot wrap: each read checks the remaining bytes before it advances m_at, so
  // m_at never passes the size.
  std::size_t Left() const { return m_bytes.size() - m_at; }
  bool U16(std::uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<std::uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
    m_at += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += 4;
    return true;
  }
  bool I32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }

 private:
  const std::vector<std::uint8_t>& m_bytes;
  std::size_t m_at = 0;
};

int ByteOf(int v) { return std::clamp(v, 0, 255); }

}  // namespace

ToneCurves::ToneCurves() { SetArea(CRect(0, 0, 255, 255)); }

void ToneCurves::SetArea(const CRect& area) {
  m_area = area;
  // Move passes these edges to std::clamp, which needs the lower bound not to exceed the upper
  // one.
  m_area.NormalizeRect();
  for (int slot = 0; slot < 4; ++slot) {
    StraightCurve(slot);
    SetIdentity(m_tables[static_cast<std::size_t>(slot)]);
  }
  m_selected = -1;
  m_dragging = false;
}

void ToneCurves::StraightCurve(int slot) {
  // With y downward, bottom is no ink and top is full ink, so the line rises from left to right.
  // The list starts with the lowest x, the order in which Press searches and ComputeTable samples.
  m_points[static_cast<std::size_t>(slot)] = {CPoint(m_area.left, m_area.bottom), CPoint(m_area.right, m_area.top)};
}

void ToneCurves::SetIdentity(ToneTable& table) {
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = i;
}

void ToneCurves::InvertTable(ToneTable& table) {
  for (int& v : table) v = std::max(0, 255 - v);
}

// ---------------------------------------------------------------------------
// Editing

void ToneCurves::ShowPercents(CPoint p) {
  const double w = m_area.right - m_area.left, h = m_area.bottom - m_area.top;
  // Percents are cut, not rounded. In a 255 x 255 area at the origin, the point (60, 100) gives
  // 23.5 and so 23 for the input, and 100 - 39 = 61 for the output. An area without width or
  // height shows 0 instead of dividing by zero.
  m_inputPercent = w != 0 ? static_cast<int>(std::trunc((p.x - m_area.left) / w * 100.0)) : 0;
  m_outputPercent = h != 0 ? 100 - static_cast<int>(std::trunc((p.y - m_area.top) / h * 100.0)) : 0;
}

void ToneCurves::HitTest(CPoint p) {
  if (m_channel < kToneCyan || m_channel > kToneBlack) return;
  const auto& pts = Points(m_channel);
  // The loop runs on after a hit, so where the squares of two points overlap, the later point
  // wins. A point at x = 100 catches 95 to 104.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const CPoint& q = pts[i];
    if (p.x >= q.x - 5 && p.x < q.x + 5 && p.y >= q.y - 5 && p.y < q.y + 5) m_selected = static_cast<int>(i);
  }
}

// An interior point stays between its neighbours: not above the previous
// point nor below the next (y downward), and not left of the previous nor
// right of the next.
void ToneCurves::Clamp(std::size_t index, CPoint& p) const {
  // The index must be that of an interior point, because both neighbours are read unchecked.
  // Separate max and min calls give a defined result even when the neighbours are in reverse
  // order, which a loaded list may be, since Load does not check the order.
  const auto& pts = Points(m_channel);
  const CPoint& previous = pts[index - 1];
  const CPoint& next = pts[index + 1];
  p.y = std::max(p.y, next.y);
  p.y = std::min(p.y, previous.y);
  p.x = std::min(p.x, next.x);
  p.x = std::max(p.x, previous.x);
}

void ToneCurves::Press(CPoint p) {
  if (m_channel < kToneCyan || m_channel > kToneBlack) return;
  auto& pts = Points(m_channel);
  HitTest(p);
  // Nothing was hit, so a point goes in before the first one that lies further right. On the
  // straight curve (0,255), (255,0), a press at (60,100) inserts at index 1. The search starts at
  // 1, so a press left of the area also lands behind the first point and is clamped to its x. At
  // or beyond the last x nothing is inserted, and the check below ends the press.
  if (m_selected == -1) {
    for (std::size_t i = 1; i < pts.size(); ++i)
      if (pts[i].x > p.x) {
        pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i), p);
        m_selected = static_cast<int>(i);
        break;
      }
  }
  if (m_selected < 0 || m_selected >= static_cast<int>(pts.size())) return;
  m_dragging = true;
  const auto i = static_cast<std::size_t>(m_selected);
  // An end point is selected but stays put on the press; only Move shifts it. A new or hit
  // interior point goes straight to the pointer.
  if (i > 0 && i + 1 < pts.size()) {
    CPoint q = p;
    Clamp(i, q);
    pts[i] = q;
    ShowPercents(q);
  }
}

bool ToneCurves::Move(CPoint p) {
  if (!m_dragging) {
    if (p.x >= m_area.left && p.x <= m_area.right && p.y >= m_area.top && p.y <= m_area.bottom) ShowPercents(p);
    return false;
  }
  // The area limits come first, then the limits set by the neighbours, so a drag outside the area
  // follows its edge.
  p.y = std::clamp(p.y, m_area.top, m_area.bottom);
  p.x = std::clamp(p.x, m_area.left, m_area.right);
  if (m_channel < kToneCyan || m_channel > kToneBlack) return false;
  auto& pts = Points(m_channel);
  // SetChannel does not clear the selection, so the index may belong to a longer list than the
  // current channel's.
  if (m_selected < 0 || m_selected >= static_cast<int>(pts.size())) return false;
  const auto i = static_cast<std::size_t>(m_selected);
  CPoint q = p;
  // The first point slides along the left edge and may not rise above its successor; the last one
  // mirrors this on the right edge.
  if (i == 0) {
    if (pts.size() > 1) q.y = std::max(q.y, pts[1].y);
    q.x = m_area.left;
  } else if (i + 1 == pts.size()) {
    q.y = std::min(q.y, pts[i - 1].y);
    q.x = m_area.right;
  } else {
    Clamp(i, q);
  }
  pts[i] = q;
  ShowPercents(q);
  return true;
}

bool ToneCurves::Release() {
  const bool computed = m_dragging && m_channel >= kToneCyan && m_channel <= kToneBlack;
  if (computed) ComputeTable(m_channel);
  // Cleared even without a drag: HitTest keeps an old selection on a miss, and Press inserts a
  // point only while this is -1.
  m_selected = -1;
  m_dragging = false;
  return computed;
}

bool ToneCurves::RightRelease(CPoint p) {
  if (m_channel < kToneCyan || m_channel > kToneBlack) return false;
  auto& pts = Points(m_channel);
  HitTest(p);
  bool removed = false;
  // The end points are never erased, so a list that had two points keeps at least two, as
  // ComputeTable needs. The table is computed below even when nothing was removed.
  if (m_selected > 0 && m_selected + 1 < static_cast<int>(pts.size())) {
    pts.erase(pts.begin() + m_selected);
    removed = true;
  }
  ComputeTable(m_channel);
  m_selected = -1;
  return removed;
}

void ToneCurves::Reset() {
  if (m_channel == kToneAll) {
    for (int slot = 0; slot < 4; ++slot) {
      StraightCurve(slot);
      SetIdentity(m_tables[static_cast<std::size_t>(slot)]);
    }
  } else if (m_channel >= kToneCyan && m_channel <= kToneBlack) {
    StraightCurve(Slot(m_channel));
    SetIdentity(Table(m_channel));
  }
  m_selected = -1;
}

// The table samples the curve from the left edge in steps of one 255th of
// the area's width; each segment is sampled from its own first point on, so
// every interior point adds a sample at its x and the samples nearest the
// right edge drop out once 256 are stored. Heights run from the top edge
// (full ink after the final inversion) to the bottom edge (no ink).
void ToneCurves::ComputeTable(int channel) {
  if (channel < kToneCyan || channel > kToneBlack) return;
  const auto& pts = Points(channel);
  if (pts.size() < 2) return;
  ToneTable& table = Table(channel);
  const double step = (m_area.right - m_area.left) / 255.0;
  const double height = m_area.bottom - m_area.top;
  // Turns a distance below the top edge into 0..255, cutting fractions. Before the inversion, 0
  // stands for full ink.
  const auto entry = [&](double v) {
    v = height != 0 ? v / height * 255.0 : 0.0;
    if (v > 255.0) v = 255.0;
    if (v < 0.0) v = 0.0;
    return static_cast<int>(std::trunc(v));
  };
  std::size_t k = 0;
  // Both ends of a segment are sampled, so a shared point counts twice. For (0,255), (60,100),
  // (255,0) in an area 255 wide, the first segment fills entries 0 to 60. The second begins again
  // at x = 60 in entry 61 and reaches x = 254 at entry 255, so x = 255 is dropped.
  for (std::size_t i = 0; i + 1 < pts.size() && k < 256; ++i) {
    const CPoint a = pts[i], b = pts[i + 1];
    double x = a.x;
    if (a.x == b.x) {
      // A vertical step (or one point twice): one sample, the height at its
      // first point; the next segment samples the same x at its own.
      table[k++] = entry(a.y - m_area.top);
      continue;
    }
    if (a.y == b.y) {
      for (; k < 256 && b.x >= x; x += step) table[k++] = entry(a.y - m_area.top);
      continue;
    }
    // Equal x values were handled above, so the divisor is not zero. A segment running from right
    // to left fails the loop condition at once and adds no sample.
    const double slope = static_cast<double>(a.y - b.y) / static_cast<double>(a.x - b.x);
    const double intercept = a.y - a.x * slope;
    for (; k < 256 && b.x >= x; x += step) table[k++] = entry(x * slope + intercept - m_area.top);
  }
  // A curve that gives no sample at all (its points run from right to left,
  // as only a damaged file holds them) leaves the table as it is, like a
  // curve of fewer than two points: inverting the old entries would turn the
  // table upside down at every click.
  if (k == 0) return;
  // An area whose width is no whole number of steps can leave the last
  // entries unsampled: they take the last sample.
  for (std::size_t j = k; j < 256; ++j) table[j] = table[k - 1];
  InvertTable(table);
}

// ---------------------------------------------------------------------------
// Application

COLORREF ToneCurves::MapColor(COLORREF color) const {
  // Ink amounts are the complements of the colour, and their common part goes to black.
  // RGB(200,150,100) gives 55, 105, 155, hence black 55 and the remainders 0, 50, 100. With
  // identity tables the sums restore the colour; if only black changes, from 55 to 100, the result
  // is RGB(155,105,55).
  const int c = 255 - GetRValue(color), m = 255 - GetGValue(color), y = 255 - GetBValue(color);
  const int k = std::min({c, m, y});
  // The index stays in 0..255 because black is the smallest of the three amounts. The result is
  // clamped because Table hands out writable entries that may hold any int.
  const auto through = [](const ToneTable& t, int v) { return ByteOf(t[static_cast<std::size_t>(v)]); };
  const int k2 = through(Table(kToneBlack), k);
  const int c2 = through(Table(kToneCyan), c - k);
  const int m2 = through(Table(kToneMagenta), m - k);
  const int y2 = through(Table(kToneYellow), y - k);
  // Ink plus black can exceed full ink, for example 200 + 100; without the limit the channel would
  // turn negative.
  return RGB(255 - std::min(255, c2 + k2), 255 - std::min(255, m2 + k2), 255 - std::min(255, y2 + k2));
}

bool ToneCurves::ApplyTables(RasterImage& image) const {
  if (!image.IsAllocated()) return false;
  const int bpp = image.BitsPerPixel();
  // The pixels of a palette picture are indices and stay as they are; mapping each palette entry
  // once recolours them all.
  if (bpp <= 8) {
    std::vector<RGBQUAD> palette = image.Palette();
    for (RGBQUAD& q : palette) {
      const COLORREF mapped = MapColor(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
      q.rgbRed = GetRValue(mapped);
      q.rgbGreen = GetGValue(mapped);
      q.rgbBlue = GetBValue(mapped);
    }
    return image.SetPalette(palette);
  }
  // Other depths are refused before any pixel is touched.
  if (bpp != 24 && bpp != 32) return false;
  const int bytes = bpp / 8;
  const bool bgr = image.Order() == ColorOrder::BGR;
  // Green is the middle byte in both orders, so only red and blue swap places. The fourth byte of
  // a 32-bit pixel is left alone.
  const int r = bgr ? 2 : 0, b = bgr ? 0 : 2;
  for (int row = 0; row < image.Height(); ++row) {
    BYTE* px = image.ScanLine(row);
    for (int col = 0; col < image.Width(); ++col, px += bytes) {
      const COLORREF mapped = MapColor(RGB(px[r], px[1], px[b]));
      px[r] = GetRValue(mapped);
      px[1] = GetGValue(mapped);
      px[b] = GetBValue(mapped);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Files

std::vector<std::uint8_t> ToneCurves::Store() const {
  std::vector<std::uint8_t> out;
  // Exact for four straight curves: 1024 bytes of entries plus, for each list, a 2-byte count and
  // two points of 8 bytes.
  out.reserve(4 * kStoredEntries * 4 + 4 * 18);
  for (const ToneTable& t : m_tables)
    for (int i = 0; i < kStoredEntries; ++i) PutInt32(out, t[static_cast<std::size_t>(i)]);
  for (const auto& list : m_points) {
    const std::size_t n = list.size();
    // A list of exactly 65535 points must take the long form too, since that count is the marker
    // itself.
    if (n < kLongCount) {
      out.push_back(static_cast<std::uint8_t>(n & 0xFF));
      out.push_back(static_cast<std::uint8_t>(n >> 8));
    } else {
      out.push_back(0xFF);
      out.push_back(0xFF);
      PutInt32(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(n)));
    }
    for (const CPoint& p : list) {
      PutInt32(out, p.x);
      PutInt32(out, p.y);
    }
  }
  return out;
}

LutError ToneCurves::Load(const std::vector<std::uint8_t>& bytes) {
  ByteReader in(bytes);
  std::array<ToneTable, 4> tables = m_tables;
  std::array<std::vector<CPoint>, 4> lists;
  for (ToneTable& t : tables)
    for (int i = 0; i < kStoredEntries; ++i) {
      std::int32_t v = 0;
      if (!in.I32(v)) return LutError::Short;
      if (v < 0 || v > 255) return LutError::BadTable;
      t[static_cast<std::size_t>(i)] = v;
    }
  for (auto& list : lists) {
    std::uint16_t shortCount = 0;
    if (!in.U16(shortCount)) return LutError::Short;
    std::uint32_t n = shortCount;
    if (shortCount == kLongCount && !in.U32(n)) return LutError::Short;
    // Checked before the resize, so a false count cannot request a huge list. Dividing avoids the
    // overflow that n * 8 could bring: with 20 bytes left, 20 / 8 = 2 points fit and a count of 3
    // is refused. It also means the reads below cannot run short, so their results are not tested.
    if (in.Left() / 8 < n) return LutError::Short;
    list.resize(n);
    for (CPoint& p : list) {
      std::int32_t x = 0, y = 0;
      in.I32(x);
      in.I32(y);
      p = CPoint(x, y);
    }
  }
  if (in.Left() != 0) return LutError::TrailingData;
  // The entries the file does not hold come from the loaded curves.
  ToneCurves scratch;
  // The file holds no area, so its points are measured against the current one.
  scratch.m_area = m_area;
  scratch.m_points = lists;
  for (int slot = 0; slot < 4; ++slot) {
    // The reverse of Slot: slot 0 is black, the others equal their channel number.
    const int channel = slot == 0 ? kToneBlack : slot;
    ToneTable& computed = scratch.Table(channel);
    SetIdentity(computed);
    scratch.ComputeTable(channel);
    auto& t = tables[static_cast<std::size_t>(slot)];
    // The first 64 entries stay as the file gave them, even where the curve would give other
    // values.
    std::copy(computed.begin() + kStoredEntries, computed.end(), t.begin() + kStoredEntries);
  }
  // No error return follows, so the members change together. The drag state is reset because an
  // old index may not fit the new lists.
  m_tables = tables;
  m_points = std::move(lists);
  m_selected = -1;
  m_dragging = false;
  return LutError::None;
}

LutError ToneCurves::SaveFile(const std::filesystem::path& path) const {
  const std::vector<std::uint8_t> bytes = Store();
  try {
    WriteFileAtomically(path, [&](CFile& f) { f.Write(bytes.data(), static_cast<UINT>(bytes.size())); });
  } catch (...) {
    // Whatever the writer throws becomes an error code here.
    return LutError::CannotWrite;
  }
  return LutError::None;
}

LutError ToneCurves::LoadFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return LutError::CannotOpen;
  // Tested before the buffer is allocated; an oversized file is reported as one with trailing
  // data.
  if (size > kLargestFile) return LutError::TrailingData;
  std::ifstream in(path, std::ios::binary);
  if (!in) return LutError::CannotOpen;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read, and Load then reports it as too short.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return LutError::CannotOpen;
  return Load(bytes);
}

// ---------------------------------------------------------------------------
// Pictures

RasterImage MakeToneSamplePicture() {
  RasterImage image;
  image.Create(320, 240, 24);
  for (int y = 0; y < 240; ++y) {
    BYTE* row = image.ScanLine(y);
    for (int x = 0; x < 320; ++x) {
      int r, g, b;
      if (y >= 200) {
        // The grey ramp.
        r = g = b = x * 255 / 319;
      } else {
        // The hue circle from left to right, darker toward the bottom.
        const double h = x * 6.0 / 320.0;
        // x ends at 319, so h stays below 6 and the sector runs from 0 to 5. Within a sector one
        // channel is full, one is zero and one rises or falls with the fraction.
        const int sector = static_cast<int>(h);
        const double f = h - sector;
        const int up = static_cast<int>(255 * f), down = 255 - up;
        switch (sector) {
          case 0: r = 255, g = up, b = 0; break;
          case 1: r = down, g = 255, b = 0; break;
          case 2: r = 0, g = 255, b = up; break;
          case 3: r = 0, g = down, b = 255; break;
          case 4: r = up, g = 0, b = 255; break;
          default: r = 255, g = 0, b = down; break;
        }
        // Falls from 255 at y = 0 to 55 at y = 199, so the hues darken without reaching black.
        const int shade = 255 - y * 200 / 199;
        r = r * shade / 255, g = g * shade / 255, b = b * shade / 255;
      }
      row[3 * x] = static_cast<BYTE>(b);
      row[3 * x + 1] = static_cast<BYTE>(g);
      row[3 * x + 2] = static_cast<BYTE>(r);
    }
  }
  return image;
}

RasterImage DuplicateTopDown(const RasterImage& source) {
  RasterImage copy = source;
  // Only the copy is turned, and only when it holds pixels and is not top-down already.
  if (copy.IsAllocated() && copy.ViewPerspective() != VIEW_TOP_LEFT) copy.ChangeViewPerspective(VIEW_TOP_LEFT);
  return copy;
}
