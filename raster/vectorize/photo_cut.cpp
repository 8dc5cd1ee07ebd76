// Photo-cut hatching: a grey or black-and-white picture becomes one closed
// serpentine cut line. The picture is cut into horizontal bands; in each
// band the line runs across above the band's centre and comes back below it,
// both passes moving away from the centre where the picture is light, so
// that the strip between them is wide in light areas and narrow in dark ones.

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/vectorize/photo_cut.h"

#include "color/pen_defaults.h"
#include "path/path.h"
#include "platform/imaging/raster_ops.h"
#include "platform/profile.h"
#include "raster/bitmap.h"

namespace {

// "Traitement", the caption of the progress window.
constexpr unsigned kProgressCaption = 2526;

// Lightness of a pixel's red byte. Rows outside the picture read as white,
// which keeps the last band's line inside the band; the column one past
// either side, which every pass reaches, reads as the edge column, so that
// the line does not jump at the picture's border.
int RedAt(const RasterImage& image, int column, int row)
{
    if (row < 0 || row >= image.Height() || image.Width() <= 0) return 255;
    column = std::clamp(column, 0, image.Width() - 1);
    return GetRValue(image.GetPixelColor(column, row));
}

// Rounds half up from the fraction (K - trunc K), as the passes place points.
int RoundRow(double k)
{
    return static_cast<int>(k - std::trunc(k) < 0.5 ? std::floor(k) : std::ceil(k));
}

// Keeps the first and the last point of every run of three or more points of
// the same row, from index begin on.
void CollapseRuns(std::vector<CPoint>& points, std::size_t begin, OperationProgress* progress, bool& cancelled)
{
    std::size_t w = begin;
    std::size_t i = begin;
    while (i < points.size()) {
        std::size_t j = i;
        while (j + 1 < points.size() && points[j + 1].y == points[i].y) ++j;
        if (j - i + 1 >= 3) {
            points[w++] = points[i];
            points[w++] = points[j];
        } else {
            for (std::size_t k = i; k <= j; ++k) points[w++] = points[k];
        }
        i = j + 1;
        if (progress && progress->PollCancel()) cancelled = true;
    }
    points.resize(w);
}

}  // namespace

photo_cut::Arguments photo_cut::ReadArguments()
{
    const auto read = [](const char* key, int def) { return static_cast<int>(GetProfileInt(kSection, key, def)); };
    Arguments a;
    a.lines = read(kLines, kDefaultLines);
    a.minWhite = read(kMinWhite, kDefaultMinWhite) / 1000.0;
    a.minBlack = read(kMinBlack, kDefaultMinBlack) / 1000.0;
    const double offset = read(kOffSide, kDefaultOffSide) / 1000.0;
    a.offset = read(kSideCut, kDefaultSideCut) ? -offset : offset;
    return a;
}

double EBitmap::SampleBrightness(const RasterImage& image, int column, int row, int count)
{
    if (count == 0) return 0.0;
    const int n = count < 0 ? -count : count;
    long sum = 0;
    for (int k = n; k >= 1; --k) sum += RedAt(image, column, count < 0 ? row - k : row + k);
    if (sum == 0) return 0.0;
    return static_cast<double>(sum) / (n * 255.0);
}

bool EBitmap::BuildPhotoCutPath(EPath* path, int lines, double minWhite, double minBlack, double offset,
                                OperationProgress* progress)
{
    if (!path || !m_pImage || !m_pImage->m_bitmap.IsAllocated()) return false;
    RasterImage& image = m_pImage->m_bitmap;
    if (image.BitsPerPixel() != 1 && imaging::GreyscaleKind(image) <= 0) return false;
    if (image.BitsPerPixel() < 24) SetColorResolution(24, 4);

    CRect b;
    GetBounds(&b, 0);
    const int left = ElemLeft(b), bottom = ElemBottom(b);
    RasterImage copy = m_pImage->m_bitmap;
    const int xdpi = copy.XResolution(), ydpi = copy.YResolution();
    const int W = static_cast<int>(std::trunc((ElemRight(b) - left) / 10000.0 * xdpi));
    const int H = static_cast<int>(std::trunc((ElemTop(b) - bottom) / 10000.0 * ydpi));
    if (W > copy.Width() || H > copy.Height()) imaging::Resize(copy, W, H, true);
    const int Wc = copy.Width(), Hc = copy.Height();

    double m = xdpi * minWhite;
    double o = xdpi * minBlack;
    double step = 0.0;
    if (lines > 0) {
        // More bands than rows are bands under one pixel: the count-down
        // below would pass them all one by one.
        lines = std::min(lines, Hc);
        step = static_cast<double>(Hc) / lines;
        while (step < 5.0 && lines > 0) {
            --lines;
            if (lines > 0) step = static_cast<double>(Hc) / lines;
        }
    }
    if (lines < 0) lines = 0;
    if (step / 4.0 < m) m = std::max(0.0, step / 4.0 - 1.0);
    if (step / 4.0 < o) o = std::max(0.0, step / 4.0 - 1.0);

    const bool fromLeft = offset <= 0.0;
    int u = fromLeft ? -1 : Wc + 1;
    double v = step / 2.0;
    const int quarter = static_cast<int>(std::ceil(step / 4.0));
    // The window is there for the bands; a run that cannot show it goes on
    // without it.
    if (progress && !progress->Open(kProgressCaption, 0, lines + 1)) progress = nullptr;
    bool cancelled = false;
    auto poll = [&] {
        if (progress && progress->PollCancel()) cancelled = true;
    };
    std::vector<CPoint>& buffer = m_contour;
    buffer.clear();
    for (int band = 0; band < lines && !cancelled; ++band) {
        // Above the centre, across in the line's own direction.
        std::size_t passStart = buffer.size();
        buffer.emplace_back(u, static_cast<int>(std::trunc(v - step / 2.0)));
        while (fromLeft ? u < Wc : u > 0) {
            u += fromLeft ? 1 : -1;
            const double s = SampleBrightness(copy, u, static_cast<int>(std::trunc(v - m)), -quarter);
            const double J = std::trunc(step / 4.0 * s);
            buffer.emplace_back(u, RoundRow(v - m - J));
            poll();
        }
        CollapseRuns(buffer, passStart, progress, cancelled);
        // Below the centre, back the other way.
        passStart = buffer.size();
        buffer.emplace_back(u, static_cast<int>(std::trunc(v + o)));
        while (fromLeft ? u > 0 : u < Wc) {
            u += fromLeft ? -1 : 1;
            const double s = SampleBrightness(copy, u, static_cast<int>(std::trunc(v + o)), quarter);
            const double J = std::trunc(step / 4.0 * s);
            buffer.emplace_back(u, RoundRow(v + o + J));
            poll();
        }
        CollapseRuns(buffer, passStart, progress, cancelled);
        v += step;
        if (progress) progress->Step();
        poll();
    }

    bool built = false;
    if (!buffer.empty() && !cancelled) {
        std::vector<CPoint> points;
        points.reserve(buffer.size() + 3);
        const CRect placement = m_placement.Width() != 0 ? m_placement : b;
        for (const CPoint& p : buffer) points.push_back(PixelToDocInRect(p, placement, Wc, Hc));
        const int lead = static_cast<int>(std::trunc(offset * 10000.0));
        const CPoint in(points.front().x + lead, points.front().y);
        const CPoint out(points.back().x + lead, points.back().y);
        points.insert(points.begin(), in);
        points.push_back(out);
        points.push_back(in);
        std::vector<int> kinds(points.size(), kNodeLine);
        kinds[0] = kNodeMove;
        path->SetGeometry(kinds, points);
        path->m_closed = 1;
        path->m_selected = 1;
        path->RecalcBounds(TRUE);
        path->m_pen.lopnColor = CurrentPen.lopnColor;
        CRect pb;
        path->GetBounds(&pb, 0);
        const int targetX = fromLeft ? left + lead : left;
        path->Move(ElemLeft(pb), ElemBottom(pb), targetX, bottom);
        built = true;
    }
    buffer.clear();
    if (progress) progress->Close();
    return built;
}
