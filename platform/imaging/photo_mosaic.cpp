/*
 * Makes a photo mosaic in two stages: one call loads a folder's pictures, notes their mean colours
 * and shrinks them, the other covers a target picture with them cell by cell. Cells are matched
 * against the stored means, so the sources' own pixels are needed just for fitting them to the
 * cell size. A picture is known by its position in the list: the search answers with it, and the
 * fitted copies stand in the same order.
 */
#include "platform/imaging/photo_mosaic.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/imaging/effect_pixels.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/raster_ops.h"

namespace imaging {

namespace {

// Sums the half-open rectangle in 64 bits and divides with truncation, so reds of 10 and 11 give
// 10. A rectangle without pixels gives 0 (black) instead of a division by zero.
COLORREF MeanOf(const RasterImage& image, int x0, int y0, int x1, int y1) {
  std::uint64_t r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = image.GetPixelColor(x, y);
      r += GetRValue(c), g += GetGValue(c), b += GetBValue(c), ++n;
    }
  if (!n) return 0;
  return RGB(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

int Distance(COLORREF a, COLORREF b) {
  const int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b), db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

// The picture whose mean is nearest to a colour, the first of them on a tie.
// The means are kept in order of red, and the search spreads out from the
// colour's red until the red alone is farther than the nearest found, so
// that a cell does not go through every picture of a large folder.
class NearestMean {
 public:
  explicit NearestMean(const std::vector<MosaicPicture>& pictures) {
    // The entry keeps its place in the caller's list, since sorting by red loses it and the answer
    // has to be that place.
    for (std::size_t k = 0; k < pictures.size(); ++k) m_byRed.push_back({pictures[k].mean, k});
    std::stable_sort(m_byRed.begin(), m_byRed.end(),
                     [](const Entry& a, const Entry& b) { return GetRValue(a.mean) < GetRValue(b.mean); });
  }
  std::size_t operator()(COLORREF c) const {
    const int red = GetRValue(c);
    // The first entry whose red is not below the wanted one. Walking away from here in either
    // direction the red difference cannot shrink, which is what lets each walk stop early.
    const auto start = std::lower_bound(m_byRed.begin(), m_byRed.end(), red,
                                        [](const Entry& e, int r) { return GetRValue(e.mean) < r; });
    std::size_t best = m_byRed.size();
    int bestDistance = 0;
    auto consider = [&](const Entry& e) {
      const int d = Distance(e.mean, c);
      if (best == m_byRed.size() || d < bestDistance || (d == bestDistance && e.index < best)) {
        best = e.index;
        bestDistance = d;
      }
    };
    auto tooFar = [&](const Entry& e) {
      const int dr = GetRValue(e.mean) - red;
      // Strictly greater, so that entries which could still tie are looked at and the lower index
      // can win. With a best squared distance of 25, a red 5 away is still considered and one 6
      // away (36) ends the walk.
      return best != m_byRed.size() && dr * dr > bestDistance;
    };
    for (auto up = start; up != m_byRed.end() && !tooFar(*up); ++up) consider(*up);
    for (auto down = start; down != m_byRed.begin() && !tooFar(*(down - 1)); --down) consider(*(down - 1));
    return best;
  }

 private:
  struct Entry {
    COLORREF mean;
    std::size_t index;
  };
  std::vector<Entry> m_byRed;
};

// The picture made to cover w x h pixels.
bool Fitted(const RasterImage& picture, int w, int h, int flags, RasterImage& out) {
  out = picture;
  if (flags & kMosaicKeepProportions) {
    // The largest middle part of the cell's shape.
    const int pw = picture.Width(), ph = picture.Height();
    // A 400 x 300 picture for a 50 x 50 cell: the full width would need 400 rows, more than 300,
    // so the height rules and the cut is 300 x 300 from x0 = 50.
    int cw = pw, ch = static_cast<int>(static_cast<long long>(pw) * h / w);
    if (ch > ph) {
      ch = ph;
      cw = static_cast<int>(static_cast<long long>(ph) * w / h);
    }
    cw = std::max(1, cw), ch = std::max(1, ch);
    if (cw != pw || ch != ph) {
      const int x0 = (pw - cw) / 2, y0 = (ph - ch) / 2;
      if (!picture.CopyRect(out, CRect(x0, y0, x0 + cw, y0 + ch))) return false;
    }
  }
  if (out.Width() == w && out.Height() == h) return true;
  return Resize(out, w, h, true);
}

}  // namespace

MosaicFolder LoadMosaicPictures(const std::filesystem::path& folder, int limit, std::vector<MosaicPicture>& out,
                                int* skipped) {
  out.clear();
  if (skipped) *skipped = 0;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return MosaicFolder::Unreadable;
  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator it(folder, ec), end;
  if (ec) return MosaicFolder::Unreadable;
  for (; it != end; it.increment(ec)) {
    if (ec) return MosaicFolder::Unreadable;
    // A separate error code: an entry whose status cannot be read is left out without ending the
    // listing, and is not counted as skipped.
    std::error_code fe;
    if (it->is_regular_file(fe)) files.push_back(it->path());
  }
  if (files.empty()) return MosaicFolder::Empty;
  // Directory order is unspecified; sorting makes the list, and with it the winner of a tie,
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    MosaicPicture p;
    RasterImage img;
    if (LoadImage(file, img, 24) != CodecError::None || !img.IsAllocated()) {
      if (skipped) ++*skipped;
      continue;
    }
    p.name = file.filename().string();
    p.mean = MeanOf(img, 0, 0, img.Width(), img.Height());
    const int side = std::max(img.Width(), img.Height());
    if (limit > 0 && side > limit) {
      // 1600 x 1200 with a limit of 400 becomes 400 x 300. The floor of 1 keeps a very thin
      // picture, say 2000 x 2 at 100, from losing its short side.
      const int nw = std::max(1, static_cast<int>(static_cast<long long>(img.Width()) * limit / side));
      const int nh = std::max(1, static_cast<int>(static_cast<long long>(img.Height()) * limit / side));
      if (!Resize(img, nw, nh, true)) {
        if (skipped) ++*skipped;
        continue;
      }
    }
    p.picture = std::move(img);
    out.push_back(std::move(p));
  }
  return out.empty() ? MosaicFolder::NoPicture : MosaicFolder::Ready;
}

bool Picturize(RasterImage& image, const std::vector<MosaicPicture>& pictures, int cellWidth, int cellHeight,
               int flags) {
  if (pictures.empty() || cellWidth < 1 || cellHeight < 1 || !image.IsAllocated()) return false;
  const int w = image.Width(), h = image.Height();
  cellWidth = std::min(cellWidth, w), cellHeight = std::min(cellHeight, h);
  // Every picture fitted to a whole cell before any pixel changes.
  std::vector<RasterImage> fitted(pictures.size());
  for (std::size_t k = 0; k < pictures.size(); ++k)
    if (!Fitted(pictures[k].picture, cellWidth, cellHeight, flags, fitted[k])) return false;
  if (!effect_pixels::MakeTrueColour(image)) return false;
  const NearestMean nearest(pictures);
  for (int y0 = 0; y0 < h; y0 += cellHeight)
    for (int x0 = 0; x0 < w; x0 += cellWidth) {
      const int x1 = std::min(w, x0 + cellWidth), y1 = std::min(h, y0 + cellHeight);
      // Cells do not overlap, so this is still the mean of the target's own pixels although
      // earlier cells are already painted.
      const COLORREF mean = MeanOf(image, x0, y0, x1, y1);
      const RasterImage& tile = fitted[nearest(mean)];
      // A cell cut short at the edge shows the tile's top-left part unscaled: a width of 105 with
      // cells of 10 ends in the tile's first 5 columns.
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) image.SetPixelColor(x, y, tile.GetPixelColor(x - x0, y - y0));
    }
  return true;
}

}  // namespace imaging
