/*
 * Finds dark spots of a given size in a strip along one side of a page and, if their number fits,
 * paints them with the colour around them. The work runs in passes: dark map of the strip,
 * connected patches, filter by size and shape, choice of the best line, painting. Patches hold
 * pixel numbers counted within the strip, while the reported rectangles are in page coordinates.
 * Painting is the last pass, so each return before it leaves the page unchanged.
 */
#include "platform/imaging/punch_holes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/imaging/kit_effects.h"

namespace imaging {

namespace {

constexpr int kDark = 128;
constexpr double kLeastCover = 0.65;

struct Range {
  int low, high;
};

// A size word in pixels along an axis of resolution dpi.
Range PixelRange(int low, int high, int flags, int dpi) {
  if (!(flags & kPunchSizesInTenthsOfInch)) return {low - 1, high + 1};
  if (dpi <= 0) dpi = 96;
  // One pixel of slack at both ends, after rounding outwards: 1 to 2 tenths at 96 dpi is 9.6 to
  // 19.2 pixels and gives 8 to 21.
  return {static_cast<int>(std::floor(low * dpi / 10.0)) - 1, static_cast<int>(std::ceil(high * dpi / 10.0)) + 1};
}

}  // namespace

PunchResult RemovePunchHoles(RasterImage& image, const PunchSettings& s) {
  PunchResult result;
  if (!image.IsAllocated()) return result;
  if (s.minCount < 0 || s.maxCount < s.minCount || s.maxCount <= 0) return result;
  if (s.minWidth < 0 || s.minHeight < 0 || s.maxWidth < s.minWidth || s.maxHeight < s.minHeight || s.maxWidth <= 0 ||
      s.maxHeight <= 0)
    return result;
  if (s.side < kPunchLeft || s.side > kPunchBottom) return result;
  const int w = image.Width(), h = image.Height();
  const Range across = PixelRange(s.minWidth, s.maxWidth, s.flags, image.XResolution());
  const Range down = PixelRange(s.minHeight, s.maxHeight, s.flags, image.YResolution());

  // The band along the side, as a rectangle of the page.
  const bool vertical = s.side == kPunchLeft || s.side == kPunchRight;
  const int dpi = vertical ? image.XResolution() : image.YResolution();
  const int largest = vertical ? across.high : down.high;
  const int extent = vertical ? w : h;
  // At 300 dpi with holes up to 2 tenths, largest is 61, so the depth is max(300, 244) = 300
  // pixels unless half the page is less.
  const int depth = std::min(std::max(dpi > 0 ? dpi : 96, 4 * largest), std::max(1, extent / 2));
  CRect band(0, 0, w, h);
  if (s.side == kPunchLeft) band.right = depth;
  if (s.side == kPunchRight) band.left = w - depth;
  if (s.side == kPunchTop) band.bottom = depth;
  if (s.side == kPunchBottom) band.top = h - depth;
  const int bw = band.right - band.left, bh = band.bottom - band.top;

  // Dark pixels of the band, then its patches (eight neighbours).
  std::vector<std::uint8_t> dark(static_cast<std::size_t>(bw) * bh);
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      dark[static_cast<std::size_t>(y) * bw + x] =
          Luminance(image.GetPixelColor(band.left + x, band.top + y)) < kDark ? 1 : 0;
  std::vector<int> label(dark.size(), 0);
  std::vector<std::vector<int>> patches;
  std::vector<int> stack;
  for (std::size_t start = 0; start < dark.size(); ++start) {
    if (!dark[start] || label[start]) continue;
    patches.emplace_back();
    std::vector<int>& patch = patches.back();
    const int id = static_cast<int>(patches.size());
    label[start] = id;
    stack.assign(1, static_cast<int>(start));
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      patch.push_back(i);
      const int x = i % bw, y = i / bw;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= bw || ny >= bh) continue;
          const int j = ny * bw + nx;
          if (dark[j] && !label[j]) {
            // Labelled when pushed, not when popped, so a pixel reached from several neighbours
            // enters the stack and the patch once.
            label[j] = id;
            stack.push_back(j);
          }
        }
    }
  }

  // Pointers into patches, which stay valid because patches no longer grows from here on.
  std::vector<const std::vector<int>*> holes;
  for (const std::vector<int>& patch : patches) {
    int x0 = bw, y0 = bh, x1 = -1, y1 = -1;
    for (int i : patch) {
      x0 = std::min(x0, i % bw), x1 = std::max(x1, i % bw);
      y0 = std::min(y0, i / bw), y1 = std::max(y1, i / bw);
    }
    // A patch cut by the band's inner edge runs on into the page.
    if ((s.side == kPunchLeft && x1 == bw - 1 && band.right < w) || (s.side == kPunchRight && x0 == 0 && band.left > 0) ||
        (s.side == kPunchTop && y1 == bh - 1 && band.bottom < h) || (s.side == kPunchBottom && y0 == 0 && band.top > 0))
      continue;
    const int pw = x1 - x0 + 1, ph = y1 - y0 + 1;
    if (pw < across.low || pw > across.high || ph < down.low || ph > down.high) continue;
    if (pw > 2 * ph || ph > 2 * pw) continue;
    // A box of 30 x 30 needs at least 585 dark pixels of its 900.
    if (static_cast<double>(patch.size()) < kLeastCover * pw * ph) continue;
    holes.push_back(&patch);
    result.holes.emplace_back(band.left + x0, band.top + y0, band.left + x1 + 1, band.top + y1 + 1);
  }
  // The holes of one punch stand in a line along the side: the largest set
  // whose middles lie as far from the edge, within half the largest hole,
  // the one nearest the edge on a tie.
  auto offset = [&](const CRect& r) {
    // Twice the distance of the hole's middle from the chosen edge, doubled to stay in whole
    // numbers: on a page 1000 wide, 20..50 at the left and 950..980 at the right both give 70.
    if (s.side == kPunchLeft) return r.left + r.right;
    if (s.side == kPunchRight) return 2 * w - r.left - r.right;
    if (s.side == kPunchTop) return r.top + r.bottom;
    return 2 * h - r.top - r.bottom;
  };
  std::vector<std::size_t> line;
  for (std::size_t a = 0; a < result.holes.size(); ++a) {
    // Each hole in turn is the reference. Both offsets are doubled, so a difference of at most
    // largest means middles within half of it: 61 allows 30.5 pixels.
    std::vector<std::size_t> with;
    for (std::size_t b = 0; b < result.holes.size(); ++b)
      if (std::abs(offset(result.holes[b]) - offset(result.holes[a])) <= largest) with.push_back(b);
    if (with.size() > line.size() ||
        (with.size() == line.size() && !line.empty() && offset(result.holes[a]) < offset(result.holes[line[0]])))
      line = with;
  }
  std::vector<const std::vector<int>*> inLine;
  std::vector<CRect> lined;
  // The two lists are rebuilt together, because the painting below pairs holes[k] with
  // result.holes[k].
  for (std::size_t k : line) inLine.push_back(holes[k]), lined.push_back(result.holes[k]);
  holes = std::move(inLine);
  result.holes = std::move(lined);

  const int count = static_cast<int>(holes.size());
  // Whatever the reason for stopping here, the line found is reported and removed stays false. The
  // test for 0 matters when minCount is 0.
  if (count < s.minCount || count > s.maxCount || count == 0 || (s.flags & kPunchFindOnly)) return result;

  for (std::size_t k = 0; k < holes.size(); ++k) {
    const CRect& r = result.holes[k];
    // The light pixels of a ring round the hole give its background (the
    // middle value of each channel, so a soft edge does not tint it).
    const int margin = std::max(3, std::max(r.Width(), r.Height()) / 4);
    const CRect around(std::max(0, r.left - margin), std::max(0, r.top - margin), std::min(w, r.right + margin),
                       std::min(h, r.bottom + margin));
    std::vector<int> channel[3];
    for (int y = around.top; y < around.bottom; ++y)
      for (int x = around.left; x < around.right; ++x) {
        // Leaves out the box and one pixel round it, the soft fringe. r.right is already one past
        // the hole, hence no + 1 on that side.
        if (x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom) continue;
        const COLORREF c = image.GetPixelColor(x, y);
        if (Luminance(c) < kDark) continue;
        channel[0].push_back(GetRValue(c)), channel[1].push_back(GetGValue(c)), channel[2].push_back(GetBValue(c));
      }
    // White stays as the fill when the ring has no light pixel.
    int mid[3] = {255, 255, 255};
    for (int i = 0; i < 3; ++i)
      if (!channel[i].empty()) {
        auto m = channel[i].begin() + static_cast<std::ptrdiff_t>(channel[i].size() / 2);
        std::nth_element(channel[i].begin(), m, channel[i].end());
        mid[i] = *m;
      }
    const COLORREF fill = RGB(mid[0], mid[1], mid[2]);
    // The hole and its fringe of one pixel (the scan's soft edge).
    for (int i : *holes[k]) {
      const int x = band.left + i % bw, y = band.top + i / bw;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) image.SetPixelColor(x + dx, y + dy, fill);
    }
  }
  result.removed = true;
  return result;
}

}  // namespace imaging
