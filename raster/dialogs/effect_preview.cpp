/*
 * Computes sizes, copies and coordinates for a picture preview that zooms on clicks and carries
 * outlines. PreviewZoom holds the shared state: presses set its level and centre, SourceRect turns
 * them into the part of the picture on view, and MapOutlines scales points through that same
 * rectangle, so outlines follow the zoomed pixels. Client rows run down while picture rows count
 * from the bottom, so presses and outlines both flip y.
 */
#include "raster/dialogs/effect_preview.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/raster_ops.h"

namespace effects {

bool ReducedSize(int w, int h, int limit, CSize* size, double* exactW, double* exactH) {
  if (w <= 0 || h <= 0 || limit <= 0 || (w <= limit && h <= limit)) return false;
  // The larger ratio rules, so both sides fit: 1000 x 400 at limit 500 gives f = 2 and 500 x 200.
  const double f = std::max(static_cast<double>(w) / limit, static_cast<double>(h) / limit);
  const double ew = w / f, eh = h / f;
  if (size) *size = CSize(std::max(1, static_cast<int>(ew)), std::max(1, static_cast<int>(eh)));
  if (exactW) *exactW = ew;
  if (exactH) *exactH = eh;
  return true;
}

bool MakeReducedCopy(const RasterImage& image, int limit, RasterImage& out) {
  out.Free();
  CSize size;
  if (!image.IsAllocated() || !ReducedSize(image.Width(), image.Height(), limit, &size)) return false;
  // The resize runs on a copy, so a failure leaves out empty and the source keeps its full size.
  RasterImage copy = image;
  if (!imaging::Resize(copy, size.cx, size.cy, true)) return false;
  out = std::move(copy);
  out.SetResolution(image.XResolution(), image.YResolution());
  return true;
}

void CopyBottomUp(const RasterImage& image, RasterImage& out) {
  out.Free();
  if (!image.IsAllocated()) return;
  out = image;
  out.ChangeViewPerspective(VIEW_BOTTOM_LEFT);
}

CRect FitImageInFrame(const CRect& frame, int w, int h) {
  const int l = frame.left, t = frame.top, r = frame.right, b = frame.bottom;
  if (w <= 0 || h <= 0 || r <= l || b <= t) return CRect(0, 0, 0, 0);
  CRect out;
  // A very thin picture keeps at least one pixel across, where the scaled
  // side would round to nothing and leave the preview empty.
  if (w > h) {
    // The product is taken in 64 bits because r - l times h can pass the int range.
    const int ph = std::max(1, static_cast<int>(static_cast<long long>(r - l) * h / w));
    const int top = static_cast<int>(t + ((b - t) - ph) / 2.0);
    out = CRect(l, top, r, top + ph);
  } else {
    const int pw = std::max(1, static_cast<int>(static_cast<long long>(b - t) * w / h));
    const int left = static_cast<int>(l + ((r - l) - pw) / 2.0);
    out = CRect(left, t, left + pw, b);
  }
  out.NormalizeRect();
  return out;
}

bool PreviewZoom::LeftPress(CPoint p, const CRect& preview, int w, int h) {
  if (!preview.PtInRect(p) || w <= 0 || h <= 0) return false;
  // Only a press on the whole picture picks a centre; the next press, from level 1 to 2, keeps it.
  if (level == 0) {
    const double sx = static_cast<double>(preview.Width()) / w;
    const double sy = static_cast<double>(preview.Height()) / h;
    cx = static_cast<int>((p.x - preview.left) / sx);
    // With h = 100 in a preview 200 high, a press 50 below the top is row 25 from the top, so cy =
    // 74.
    cy = h - 1 - static_cast<int>((p.y - preview.top) / sy);
  }
  if (level + 1 > 2) return false;
  ++level;
  return true;
}

bool PreviewZoom::RightPress(CPoint p, const CRect& preview) {
  if (!preview.PtInRect(p) || level - 1 < 0) return false;
  --level;
  return true;
}

CRect PreviewZoom::SourceRect(int w, int h) const {
  // For w = 100 and cx = 50, level 1 spans 25 to 75 and level 2 spans 38 to 62.
  CRect r;
  if (level == 0)
    r = CRect(0, 0, w, h);
  else if (level == 1)
    r = CRect(cx - w / 4, cy - h / 4, cx + w / 4, cy + h / 4);
  else
    r = CRect(cx - w / 8, cy - h / 8, cx + w / 8, cy + h / 8);
  r.NormalizeRect();
  // A picture only a few pixels across still shows its centre pixel.
  if (r.right == r.left) r.right = r.left + 1;
  if (r.bottom == r.top) r.bottom = r.top + 1;
  return r;
}

PreviewClip MapOutlines(const Outlines& outlines, const CRect& preview, int w, int h, const PreviewZoom& zoom) {
  PreviewClip clip;
  if (w <= 0 || h <= 0) return clip;
  const double L = preview.left, T = preview.top, R = preview.right, B = preview.bottom;
  const CRect s = zoom.SourceRect(w, h);
  for (const auto& outline : outlines) {
    if (outline.empty()) continue;
    for (const CPoint& p : outline) {
      double X, Y;
      if (zoom.level == 0) {
        X = static_cast<double>(p.x) / w * (R - L) + L;
        Y = B - static_cast<double>(p.y) / h * (B - T);
      } else {
        X = (p.x - s.left) / static_cast<double>(s.right - s.left) * (R - L) + L;
        Y = B - (p.y - s.top) / static_cast<double>(s.bottom - s.top) * (B - T);
      }
      clip.points.emplace_back(static_cast<int>(X), static_cast<int>(Y));
    }
    // Empty outlines add no count, so the counts sum to the number of points.
    clip.counts.push_back(static_cast<int>(outline.size()));
  }
  if (clip.points.size() <= 2) clip = PreviewClip{};
  return clip;
}

}  // namespace effects
