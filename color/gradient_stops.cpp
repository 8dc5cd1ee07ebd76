/*
 * Keeps the list of gradient stops and edits it from mouse events on a bar, from the
 * number-of-colours field and from a stored gradient. A press picks an inner stop, duplicates it
 * or inserts a new one; moves shift the picked stop; the release deletes or re-sorts and drops the
 * selection. These steps share m_selected and m_moved, so they rely on the order press, move,
 * release. The mouse never picks the first or last stop. Kind 5, the image, switches the bar off.
 */
#include "color/gradient_stops.h"

#include <algorithm>
#include <cmath>


namespace {

// Twice the signed area of the triangle a, b, c.
long long Cross(POINT a, POINT b, POINT c)
{
    return static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
}

bool InTriangle(const POINT t[3], int x, int y)
{
    const POINT p{x, y};
    const long long d1 = Cross(t[0], t[1], p), d2 = Cross(t[1], t[2], p), d3 = Cross(t[2], t[0], p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Mixed signs mean outside. A zero counts for neither side, so a point on an edge is a hit,
    // and the corners may run in either direction.
    return !(neg && pos);
}

COLORREF MeanColor(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

GradientStops::GradientStops(COLORREF middle)
{
    m_stops = {{0.0, RGB(0, 0, 0), 0}, {50.0, middle, 0}, {100.0, RGB(255, 255, 255), 0}};
}

int GradientStops::StopX(double position) const
{
    // With the bar from 10 to 210, position 50 gives 10 + 2.0 * 50 = 110; a fraction of a pixel is
    // cut off.
    return static_cast<int>(std::trunc(m_bar.left + (m_bar.right - m_bar.left) / 100.0 * position));
}

void GradientStops::MarkerPoints(int index, POINT out[3]) const
{
    const int x = StopX(m_stops[static_cast<std::size_t>(index)].m_position);
    out[0] = {x, m_bar.top};
    out[1] = {x - 3, m_bar.bottom};
    out[2] = {x + 3, m_bar.bottom};
}

bool GradientStops::HitsMarker(int index, int x, int y) const
{
    const int sx = StopX(m_stops[static_cast<std::size_t>(index)].m_position);
    const POINT t[3] = {{sx, m_bar.top}, {sx - 5, m_bar.bottom}, {sx + 5, m_bar.bottom}};
    return InTriangle(t, x, y);
}

CRect GradientStops::BarRepaintArea() const
{
    CRect r = m_bar;
    r.InflateRect(5, 5);
    return r;
}

bool GradientStops::OnLButtonDown(int x, int y, bool shift)
{
    // Without a move after this, OnLButtonUp returns early and neither deletes nor sorts.
    m_moved = false;
    bool changed = false;
    if (m_kind != 5) {
        CRect grown = m_bar;
        grown.InflateRect(5, 0);
        if (grown.PtInRect(CPoint(x, y))) {
            const int count = static_cast<int>(m_stops.size());
            for (int i = 1; i < count - 1; ++i)
                if (HitsMarker(i, x, y)) m_selected = i;
            if (m_selected < 0) {
                const double width = m_bar.right - m_bar.left;
                const double p = width != 0 ? (x - m_bar.left) / width * 100.0 : 0.0;
                int c = 0;
                for (int j = 0; j + 1 < count; ++j)
                    if (StopX(m_stops[j].m_position) < x && x < StopX(m_stops[j + 1].m_position)) c = j;
                // Normally the new stop goes right after stop c. When stops 0 and 1 share a
                // position and no later gap holds x, c is still 0 and the stop goes behind both,
                // to index 2.
                if (c == 0 && count >= 3 && m_stops[0].m_position == m_stops[1].m_position)
                    c += 2;
                else
                    c += 1;
                c = std::min(c, count);
                const COLORREF color = MeanColor(m_stops[c - 1].m_color, m_stops[std::min(c, count - 1)].m_color);
                // The new stop is not selected: dragging it takes another press, and the release
                // of this one does nothing.
                m_stops.insert(m_stops.begin() + c, Stop{p, color, 0});
                changed = true;
            } else if (shift) {
                m_stops.insert(m_stops.begin() + m_selected, m_stops[m_selected]);
                // The twins are equal; the index moves on to the later one, so the drag takes that
                // along and the earlier stays in place.
                ++m_selected;
                changed = true;
            }
        }
    }
    m_numberOfColors = static_cast<int>(m_stops.size());
    return changed;
}

bool GradientStops::OnMouseMove(int x, int y, bool leftButton)
{
    if (m_kind == 5) return false;
    m_moved = true;
    if (!leftButton || m_selected < 0 || m_selected >= static_cast<int>(m_stops.size())) return false;
    Stop& s = m_stops[m_selected];
    // Above or below the bar, with x between its ends, neither branch applies and the stop keeps
    // its last position. PtInRect leaves out the right edge, so a drag reaches 100 only past it.
    if (m_bar.PtInRect(CPoint(x, y))) {
        const double width = m_bar.right - m_bar.left;
        s.m_position = width != 0 ? (x - m_bar.left) / width * 100.0 : 0.0;
    } else if (x < m_bar.left) {
        s.m_position = 0.0;
    } else if (x > m_bar.right) {
        s.m_position = 100.0;
    }
    return true;
}

void GradientStops::SortInnerStops()
{
    if (m_stops.size() < 3) return;
    // Stability keeps two stops at one position, a hard colour edge, in their order; swapping them
    // would change the colours on either side.
    std::stable_sort(m_stops.begin() + 1, m_stops.end() - 1,
                     [](const Stop& a, const Stop& b) { return a.m_position < b.m_position; });
}

bool GradientStops::OnLButtonUp(int x, int y)
{
    if (m_kind == 5 || m_selected < 0 || !m_moved) return false;
    if (!m_bar.PtInRect(CPoint(x, y)) && m_bar.left < x && x < m_bar.right &&
        m_selected < static_cast<int>(m_stops.size()))
        m_stops.erase(m_stops.begin() + m_selected);
    // Sorting waits for the release because it changes indices, and m_selected must name the same
    // stop throughout the drag.
    SortInnerStops();
    m_selected = -1;
    m_moved = false;
    m_numberOfColors = static_cast<int>(m_stops.size());
    return true;
}

int GradientStops::OnDoubleClick(int x, int y)
{
    m_moved = false;
    // The first press of the double-click may have selected a marker; dropping it keeps a later
    // move from dragging it.
    m_selected = -1;
    if (m_kind == 5) return -1;
    int hit = -1;
    const int count = static_cast<int>(m_stops.size());
    for (int i = 1; i < count - 1; ++i)
        if (HitsMarker(i, x, y)) hit = i;
    return hit;
}

void GradientStops::SetStopColor(int index, COLORREF c)
{
    if (index >= 0 && index < static_cast<int>(m_stops.size())) m_stops[index].m_color = c;
}

// One call adds or removes at most one stop, however far n is from the count, and the field then
// takes the real count: asking for 10 with 4 stops gives 5.
void GradientStops::SetNumberOfColors(int n)
{
    m_numberOfColors = n;
    if (n < static_cast<int>(m_stops.size())) {
        if (m_stops.size() > 2) m_stops.erase(m_stops.begin() + 1);
    } else if (m_stops.size() >= 2) {
        // Both refer into the vector, so everything read through them goes into s before the
        // insert, which can move the elements.
        const Stop& a = m_stops[0];
        const Stop& b = m_stops[1];
        Stop s;
        s.m_position = std::trunc((a.m_position + b.m_position) / 2.0);
        s.m_color = RGB(static_cast<int>((GetRValue(a.m_color) + GetRValue(b.m_color)) / 2.0),
                        static_cast<int>((GetGValue(a.m_color) + GetGValue(b.m_color)) / 2.0),
                        static_cast<int>((GetBValue(a.m_color) + GetBValue(b.m_color)) / 2.0));
        s.m_reserved = b.m_reserved;
        if (m_stops.size() > 2 && s.m_position == m_stops[2].m_position && s.m_position < 90) s.m_position += 10;
        m_stops.insert(m_stops.begin() + 1, s);
    }
    m_numberOfColors = static_cast<int>(m_stops.size());
}

int GradientStops::WrapAngle(int angle)
{
    // One turn at most is added or taken, so only -360 to 720 ends up within 0 to 360.
    if (angle > 360) angle -= 360;
    if (angle < 0) angle += 360;
    return angle;
}

void GradientStops::Reset()
{
    m_selected = -1;
    m_tile = 1;
    m_kind = 0;
    m_level = 0;
    m_stops = {{0.0, RGB(0, 0, 0), 0}, {0.0, RGB(0, 255, 0), 0}, {100.0, RGB(255, 0, 0), 0},
               {100.0, RGB(255, 255, 255), 0}};
    m_angle = 0;
    m_numberOfColors = 4;
}

void GradientStops::LoadFromGradient(const SGradient& g)
{
    m_stops.clear();
    for (const Stop& s : g.m_colors) m_stops.push_back(Stop{s.m_position, s.m_color, 0});
    m_angle = g.m_angle;
    m_kind = g.m_kind;
    m_level = g.m_level;
    if (m_kind == 5) {
        m_imageLoaded = true;
        GradientImageToRaster(g.m_image, m_image);
        m_imageWidth = g.m_imageSize.cx;
        m_imageHeight = g.m_imageSize.cy;
        m_tile = g.m_tile;
    }
    m_numberOfColors = static_cast<int>(m_stops.size());
}

void GradientStops::StoreToGradient(SGradient& g) const
{
    g.m_colors = m_stops;
    g.m_angle = m_angle;
    g.m_kind = m_kind;
    g.m_level = m_level;
    // For other kinds, or without pixels, the image, size and tile already in g stay as they were.
    if (m_kind == 5 && m_image.IsAllocated()) {
        RasterToGradientImage(m_image, g.m_image);
        g.m_imageSize = CSize(m_imageWidth, m_imageHeight);
        g.m_tile = m_tile;
    }
}

void GradientImageToRaster(const SGradientImage& from, RasterImage& to)
{
    to.Free();
    if (std::unique_ptr<RasterImage> img = GradientTextureImage(from)) {
        img->SetResolution(from.xResolution, from.yResolution);
        to = std::move(*img);
    }
}

void RasterToGradientImage(const RasterImage& from, SGradientImage& to)
{
    to.Release();
    if (!from.IsAllocated()) return;
    std::vector<BYTE> palette;
    for (const RGBQUAD& q : from.Palette()) palette.insert(palette.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, q.rgbReserved});
    // Room for 256 entries of 4 bytes: a 16-colour palette fills 64 bytes and the rest are zero.
    if (from.BitsPerPixel() <= 8) palette.resize(1024, 0);
    to.Create(from.Width(), from.Height(), from.BitsPerPixel(), from.Order() == ColorOrder::RGB ? 0 : 1,
              from.BitsPerPixel() <= 8 ? &palette : nullptr, VIEW_TOP_LEFT);
    // The two row lengths may differ, so the copy stops at the shorter.
    const int rowBytes = std::min(to.RowBytes(), from.BytesPerLine());
    for (int y = 0; y < from.Height(); ++y)
        std::copy_n(from.ScanLine(y), rowBytes, to.rows[static_cast<std::size_t>(y)].begin());
    to.xResolution = from.XResolution();
    to.yResolution = from.YResolution();
}

