// The whole-image passes of the vectorising tool: the picture is scanned in
// rows on a working copy; each region not yet done is traced, outlined and
// flood-filled with a marker colour so that the scan passes it by.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/imaging/raster_ops.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/trace_fitting.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kDone = RGB(1, 0, 0);
constexpr UINT kCaptionWorking = 2026;

bool Degenerate(EPath* p)
{
    CRect b;
    p->GetBounds(&b, FALSE);
    return p->m_erased || std::abs(b.right - b.left) < 5 || std::abs(b.bottom - b.top) < 5;
}

// Whether a traced contour (in half pixels) spans one pixel or less across
// or down: a strip without body, such as the anti-aliased fringe along a
// straight side of a rendered shape, or a hairline; nothing to cut.
bool OnePixelThin(const std::vector<CPoint>& contour)
{
    if (contour.empty()) return true;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (CPoint p : contour) {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    return maxX - minX <= 2 || maxY - minY <= 2;
}

// The family's progress window over the view, with its range; null when the
// program gives none.
std::unique_ptr<CProgressSink> OpenProgress(SView* view, UINT caption, int range)
{
    auto& hook = rastertool::GetHooks().progress;
    std::unique_ptr<CProgressSink> p = hook ? hook(view, caption) : nullptr;
    if (p) p->SetRange(0, range);
    return p;
}

int Resolution(const RasterImage& img) { return img.XResolution() > 0 ? img.XResolution() : 150; }

// Document units to a pixel of a picture of w x h pixels placed on the
// image's rectangle (the shorter of the two sides of a pixel).
double UnitsPerPixel(const EBitmap& image, int w, int h)
{
    const CRect& r = image.m_placement;
    const double across = w > 0 ? std::abs(static_cast<double>(r.right) - r.left) / w : 0;
    const double down = h > 0 ? std::abs(static_cast<double>(r.bottom) - r.top) / h : 0;
    return std::max(1.0, std::min(across, down));
}

// Points and node kinds of a path from document points; bounds from their
// extremes (an axis without extent gets one unit), closed.
void FillPath(EPath* path, const std::vector<CPoint>& pts, CRect& bounds)
{
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        path->m_points.push_back(pts[i]);
        path->m_kinds.push_back(i == 0 ? 0 : 1);
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    if (maxX == minX) maxX = minX + 1;
    if (maxY == minY) maxY = minY + 1;
    bounds = ElemRect(minX, minY, maxX, maxY);
    path->SetBounds(bounds);
    path->m_closed = 1;
}

// The closed path of the outline the copy's tracer left in its contour
// buffer (in half pixels), placed over the image; the buffer is emptied.
// Null (and nothing kept) when the outline gives no path of three nodes.
EPath* PathOfTracedOutline(const SToolTakeColBmp& tool, EBitmap& copy, EBitmap& image, CRect& bounds)
{
    std::vector<CPoint> pts;
    {
        std::unique_ptr<EPath> built(tool.PathFromContour(copy, image, 2));  // half pixels
        if (!built) return nullptr;
        pts = built->m_points;
    }
    auto* path = new EPath();
    FillPath(path, pts, bounds);
    copy.m_contour.clear();
    if (path->m_kinds.size() < 3) {
        delete path;
        return nullptr;
    }
    return path;
}

// The pixel of a picture n pixels wide (or high) that pixel x of a copy m
// pixels wide shows when the copy was enlarged by repeating pixels: the one
// holding the copy pixel's centre.
int RepeatedPixel(int x, int n, int m) { return std::min(n - 1, static_cast<int>((x + 0.5) * n / m)); }

// For each pixel of the picture, the last pixel of the copy that repeats it
// (the copy's first row and column hold the scan's frame, which takes a
// pixel of the picture only when it repeats that pixel alone); empty when
// some pixel has none.
std::vector<int> LastRepeats(int n, int m)
{
    std::vector<int> last(static_cast<std::size_t>(n), -1);
    for (int x = 0; x < m; ++x) last[static_cast<std::size_t>(RepeatedPixel(x, n, m))] = x;
    if (std::find(last.begin(), last.end(), -1) != last.end()) last.clear();
    return last;
}

// Whether a contour walked over a picture's pixels (in its half pixels)
// spans, on every side, what the contour of a copy of it enlarged across
// and down times spans (in the copy's half pixels), within a pixel of the
// picture and one of the copy: the same region on both.
bool SpansAlike(const std::vector<CPoint>& own, const std::vector<CPoint>& copy, double across, double down)
{
    if (own.empty() || copy.empty()) return false;
    const auto box = [](const std::vector<CPoint>& c) {
        CRect b(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
        for (CPoint p : c) {
            b.left = std::min<int>(b.left, p.x);
            b.right = std::max<int>(b.right, p.x);
            b.top = std::min<int>(b.top, p.y);
            b.bottom = std::max<int>(b.bottom, p.y);
        }
        return b;
    };
    const CRect a = box(own), b = box(copy);
    const double slackX = 2 * across + 2, slackY = 2 * down + 2;
    return std::abs(a.left * across - b.left) <= slackX && std::abs(a.right * across - b.right) <= slackX &&
           std::abs(a.top * down - b.top) <= slackY && std::abs(a.bottom * down - b.bottom) <= slackY;
}

void Unite(CRect& all, const CRect& b, bool& any)
{
    if (!any) {
        all = b;
        any = true;
        return;
    }
    all.left = std::min(all.left, b.left);
    all.right = std::max(all.right, b.right);
    all.top = std::min(all.top, b.top);
    all.bottom = std::max(all.bottom, b.bottom);
}

// A palette picture as one byte a pixel, its palette index, for the scan,
// the tracer and the fill to read without a call per pixel; pixels of the
// marker colour (done) are kDoneCell.  colours: the colour of each index.
constexpr std::uint8_t kDoneCell = 0xFF;

// goOn, when given, is asked every few rows: false stops the reading there.
std::vector<std::uint8_t> PaletteCells(const RasterImage& img, COLORREF marker, COLORREF (&colours)[256],
                                       const std::function<bool()>& goOn = {})
{
    const int w = img.Width(), h = img.Height(), bpp = img.BitsPerPixel();
    // Grown row by row: a large picture's cells are not all cleared at once
    // before the first row is read.
    std::vector<std::uint8_t> cells;
    cells.reserve(static_cast<std::size_t>(w) * h);
    // The colour of each index (black past the palette's end), and the cell
    // it gives.
    const std::vector<RGBQUAD>& palette = img.Palette();
    std::uint8_t cell[256];
    for (int i = 0; i < 256; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        colours[i] = k < palette.size() ? RGB(palette[k].rgbRed, palette[k].rgbGreen, palette[k].rgbBlue) : 0;
        cell[i] = colours[i] == marker ? kDoneCell : static_cast<std::uint8_t>(i);
    }
    for (int y = 0; y < h; ++y) {
        if (goOn && (y & 127) == 0 && !goOn()) break;
        cells.resize(cells.size() + static_cast<std::size_t>(w));
        std::uint8_t* out = cells.data() + cells.size() - static_cast<std::size_t>(w);
        const BYTE* row = img.ScanLine(y);
        if (bpp == 8) {
            for (int x = 0; x < w; ++x) *out++ = cell[row[x]];
        } else if (bpp == 4) {
            for (int x = 0; x < w; ++x) *out++ = cell[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        } else if (bpp == 1) {
            for (int x = 0; x < w; ++x) *out++ = cell[(row[x >> 3] >> (7 - (x & 7))) & 1];
        } else {
            for (int x = 0; x < w; ++x) *out++ = cell[img.GetPixelIndex(x, y) & 0xFF];
        }
    }
    return cells;
}

// A 24-bit picture as one colour value a pixel (0x00bbggrr), for the scan,
// the tracer and the fill to read without a call per pixel.
std::vector<std::uint32_t> ColourCells(const RasterImage& img)
{
    const int w = img.Width(), h = img.Height(), bpp = img.BitsPerPixel();
    std::vector<std::uint32_t> cells(static_cast<std::size_t>(w) * h);
    std::uint32_t* out = cells.data();
    const bool bgr = img.Order() == ColorOrder::BGR;
    for (int y = 0; y < h; ++y) {
        if (bpp == 24 || bpp == 32) {
            const BYTE* p = img.ScanLine(y);
            const int step = bpp / 8;
            for (int x = 0; x < w; ++x, p += step) *out++ = bgr ? RGB(p[2], p[1], p[0]) : RGB(p[0], p[1], p[2]);
        } else {
            for (int x = 0; x < w; ++x) *out++ = img.GetPixelColor(x, y) & 0xFFFFFF;
        }
    }
    return cells;
}

// Gives the 4-connected region of cells holding (x, y) the value done,
// span by span.
template <class Cell>
void FillCellsDone(std::vector<Cell>& cells, int w, int h, int x, int y, Cell done)
{
    const Cell value = cells[static_cast<std::size_t>(y) * w + x];
    if (value == done) return;
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        Cell* row = cells.data() + static_cast<std::size_t>(sy) * w;
        if (row[sx] != value) continue;
        int l = sx, r = sx;
        while (l > 0 && row[l - 1] == value) --l;
        while (r + 1 < w && row[r + 1] == value) ++r;
        std::fill(row + l, row + r + 1, done);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            const Cell* next = cells.data() + static_cast<std::size_t>(ny) * w;
            for (int i = l; i <= r; ++i)
                if (next[i] == value && (i == l || next[i - 1] != value)) stack.emplace_back(i, ny);
        }
    }
}

}  // namespace

bool SToolTakeColBmp::Poll(CProgressSink* progress)
{
    if (progress) m_cancel = progress->PollCancel() ? 1 : 0;
    return m_cancel != 0;
}

void SToolTakeColBmp::VectorizeBitmap(bool select, SView* view, EBitmap* image)
{
    if (!image || !image->m_pImage || !image->m_pImage->m_bitmap.IsAllocated()) return;
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return;
    const bool biLevel = image->m_pImage->m_bitmap.BitsPerPixel() == 1;
    // A 1-bit picture is read as it is, a byte a pixel; others on a copy of
    // 24 bits a pixel.
    std::unique_ptr<EBitmap> copy(static_cast<EBitmap*>(image->Clone()));
    if (!biLevel) copy->SetColorResolution(24, 4);
    RasterImage& img = copy->m_pImage->m_bitmap;
    const int w = img.Width(), h = img.Height();
    std::unique_ptr<CProgressSink> progress = OpenProgress(view, kCaptionWorking, h);
    // The frame: the top row and the left column.
    COLORREF colours[256] = {};
    std::vector<std::uint8_t> cells;
    if (biLevel) {
        cells = PaletteCells(img, kYellow, colours);
        for (int x = 0; x < w; ++x) cells[x] = kDoneCell;
        for (int y = 0; y < h; ++y) cells[static_cast<std::size_t>(y) * w] = kDoneCell;
    } else {
        for (int x = 0; x < w; ++x) img.SetPixelColor(x, 0, kYellow);
        for (int y = 0; y < h; ++y) img.SetPixelColor(0, y, kYellow);
    }

    SElemList pending;
    CRect all(0, 0, 0, 0);
    bool any = false;
    bool first = true;
    const double unitsPerPixel = UnitsPerPixel(*image, w, h);
    // One traced region: its outline joins the pending list or goes.
    const auto outline = [&](COLORREF colour) {
        if (Poll(progress.get())) {
            copy->m_contour.clear();
            return;
        }
        const bool thin = OnePixelThin(copy->m_contour);
        CRect b;
        EPath* path = PathOfTracedOutline(*this, *copy, *image, b);
        if (!path) return;
        if (!biLevel) path->Select(select ? 1 : 0);
        if (biLevel) {
            path->SetPenColor(kBlack, 0);
            path->SetBrushColor(colour, 0);
        } else {
            path->SetPenStyle(5, 0);
            path->SetBrushStyle(0, 0);
            path->SetBrushColor(colour, 0);
        }
        Unite(all, b, any);
        const bool wasFirst = first;
        first = false;
        if (path->m_points.size() >= 4) {
            path->MarkColourPickOutline();
            tracefit::FitTracedOutline(*path, unitsPerPixel);
        }
        if (biLevel && select) path->Select(1);
        if (!wasFirst && !thin && path->m_kinds.size() >= 3 && !Degenerate(path))
            pending.push_back(path);
        else
            delete path;
        copy->m_contour.clear();
    };

    if (biLevel) {
        // Every cell not yet done is the top-left pixel of a region the
        // scan has not met: traced, then marked done.
        for (int y = 0; y < h && !m_cancel; ++y) {
            if (progress) progress->StepIt();
            const std::uint8_t* row = cells.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                if (row[x] == kDoneCell) continue;
                const COLORREF colour = colours[row[x]];
                if (Poll(progress.get())) break;
                if (copy->TraceRegionEdges(cells.data(), w, h, x, y)) outline(colour);
                copy->m_contour.clear();
                if (m_cancel) break;
                FillCellsDone(cells, w, h, x, y, kDoneCell);
            }
        }
    } else {
        // The picture read once, a colour value a pixel; a region done is
        // given the marker colour.
        std::vector<std::uint32_t> colourCells = ColourCells(img);
        COLORREF current = kYellow;
        for (int y = 1; y + 1 < h && !m_cancel; ++y) {
            if (progress) progress->StepIt();
            const std::uint32_t* row = colourCells.data() + static_cast<std::size_t>(y) * w;
            for (int x = 1; x + 1 < w; ++x) {
                if (Poll(progress.get())) break;
                const COLORREF p = row[x];
                if (p == current) continue;
                current = p;
                if (p == kDone) continue;  // a region already done
                if (copy->TraceRegionEdges(colourCells.data(), w, h, x, y)) outline(p);
                copy->m_contour.clear();
                if (m_cancel) break;
                FillCellsDone(colourCells, w, h, x, y, static_cast<std::uint32_t>(kDone));
                current = kDone;
            }
        }
    }

    if (m_cancel) {
        SDoc::DeleteListObjects(pending);
        any = false;
    } else if (!pending.empty()) {
        doc->AddElementList(pending, true);
    }
    pending.clear();
    m_cancel = 0;
    if (any) doc->InvalidateDocRect(view, all.left, all.top, all.right, all.bottom);
}

namespace {

// The number of distinct colours of a picture, counted up to limit.
int CountColours(const RasterImage& img, int limit)
{
    const int w = img.Width(), h = img.Height(), bpp = img.BitsPerPixel();
    if (bpp == 1 || bpp == 4 || bpp == 8) {
        // A palette picture: the indices its rows use, read a byte at a
        // time, give its colours (black past the palette's end).
        bool used[256] = {};
        const int full = bpp == 1 ? w / 8 : 0;
        for (int y = 0; y < h; ++y) {
            const BYTE* row = img.ScanLine(y);
            if (bpp == 1) {
                for (int b = 0; b < full; ++b) {
                    used[1] |= row[b] != 0;
                    used[0] |= row[b] != 0xFF;
                }
                for (int x = full * 8; x < w; ++x) used[(row[x >> 3] >> (7 - (x & 7))) & 1] = true;
                if (used[0] && used[1]) break;
            } else if (bpp == 4) {
                for (int x = 0; x < w; ++x) used[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF] = true;
            } else {
                for (int x = 0; x < w; ++x) used[row[x]] = true;
            }
        }
        const std::vector<RGBQUAD>& palette = img.Palette();
        std::set<COLORREF> seen;
        for (std::size_t i = 0; i < 256; ++i)
            if (used[i])
                seen.insert(i < palette.size() ? RGB(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue) : 0);
        return std::min(limit, static_cast<int>(seen.size()));
    }
    std::set<COLORREF> seen;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            seen.insert(img.GetPixelColor(x, y) & 0xFFFFFF);
            if (static_cast<int>(seen.size()) >= limit) return limit;
        }
    return static_cast<int>(seen.size());
}

// A picture of two colours made black (the darker one) and white, so that
// its 1-bit copy keeps them apart: two light colours would both come out
// white, two dark ones both black.
void SplitTwoColours(RasterImage& img)
{
    if (!img.IsAllocated() || (img.BitsPerPixel() < 24 && !img.ChangeColorResolution(24))) return;
    const auto luminance = [](COLORREF c) { return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11; };
    const COLORREF first = img.GetPixelColor(0, 0) & 0xFFFFFF;
    COLORREF other = first;
    for (int y = 0; y < img.Height() && other == first; ++y)
        for (int x = 0; x < img.Width() && other == first; ++x) other = img.GetPixelColor(x, y) & 0xFFFFFF;
    const COLORREF dark = luminance(other) < luminance(first) ? other : first;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.SetPixelColor(x, y, (img.GetPixelColor(x, y) & 0xFFFFFF) == dark ? kBlack : kWhite);
}

// The colour of a cleaned picture's paper: the cleaning paints the picture's
// outer ring in the frame colour and may take a corner pixel next to it, so
// the paper is the colour found most often on the ring just inside, the
// frame colour passed by; no colour of a pixel when that ring is all frame.
COLORREF CleanedPaperColour(const RasterImage& img, COLORREF frame)
{
    const int w = img.Width(), h = img.Height();
    std::map<COLORREF, int> seen;
    const auto count = [&](int x, int y) {
        const COLORREF c = img.GetPixelColor(x, y) & 0xFFFFFF;
        if (c != frame) ++seen[c];
    };
    for (int x = 1; x + 1 < w; ++x) {
        count(x, 1);
        if (h - 2 > 1) count(x, h - 2);
    }
    for (int y = 2; y + 2 < h; ++y) {
        count(1, y);
        if (w - 2 > 1) count(w - 2, y);
    }
    COLORREF paper = 0xFFFFFFFF;
    int most = 0;
    for (const auto& [colour, n] : seen)
        if (n > most) {
            most = n;
            paper = colour;
        }
    return paper;
}

}  // namespace

bool SToolTakeColBmp::VectorizeClickedBitmap(SView* view, int x, int y)
{
    m_placeOnImage = static_cast<int>(GetProfileInt("Preference", "VecOn", 0));
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return false;
    EBitmap* image = FindImageAt(view, x, y);
    if (!image) return false;
    const RasterImage& source = image->m_pImage->m_bitmap;
    const int colours = CountColours(source, 3);
    // Small pictures are traced enlarged: at least 4 inches on their
    // shorter side, at most four times.
    double f = 0;
    if (source.XResolution() > 0) {
        const double m = std::min(static_cast<double>(source.Width()), static_cast<double>(source.Height())) /
                         source.XResolution();
        f = std::min(4.0, m > 0 ? 4.0 / m : 0.0);
    }
    if (f == 0) f = 1;
    std::unique_ptr<EBitmap> copy(static_cast<EBitmap*>(image->Clone()));
    RasterImage& img = copy->m_pImage->m_bitmap;
    const auto enlarge = [&] {
        if (f > 1) imaging::Resize(img, static_cast<int>(f * img.Width()), static_cast<int>(f * img.Height()), false);
    };
    const bool biLevel = source.BitsPerPixel() == 1 || colours == 2;
    // The progress window of the scan; a black-and-white picture has it
    // while its copy is made ready for the scan already.
    std::unique_ptr<CProgressSink> progress;
    bool early = false;
    if (biLevel) {
        if (colours == 2) {
            enlarge();
            if (img.BitsPerPixel() > 1) SplitTwoColours(img);
            img.ChangeColorResolution(1);
        }
        if (!m_useClean) {
            // An Escape released in the view before this click stopped
            // nothing: the work starts with no cancel pending.
            m_cancel = 0;
            progress = OpenProgress(view, kCaptionWorking, img.Height());
            early = true;
        }
        copy->SetColorResolution(4, 1);
        if (early && Poll(progress.get())) {
            m_cancel = 0;
            return true;
        }
    } else {
        enlarge();
        copy->SetColorResolution(24, 4);
        if (!s_reduceColours || !s_reduceColours(view, img)) return true;
    }
    const int w = img.Width(), h = img.Height();
    if (m_useClean) {
        std::unique_ptr<CProgressSink> clean = OpenProgress(view, 2526, w);
        if (!copy->DespeckleColors(m_cleanTolerance, kYellow, clean.get())) return true;
    }
    // An Escape released in the view before this click stopped nothing:
    // the scan starts with no cancel pending, as its first poll would tell.
    if (!early) {
        m_cancel = 0;
        progress = OpenProgress(view, kCaptionWorking, h);
    }
    if (!m_useClean) {
        const COLORREF frame = biLevel ? kWhite : kYellow;
        for (int i = 0; i < w; ++i) img.SetPixelColor(i, 0, frame);
        for (int i = 0; i < h; ++i) img.SetPixelColor(0, i, frame);
    }
    // The placement of the copy's pixels over the image: the same rectangle.
    copy->m_placement = image->m_placement;
    SElemList pending;
    CRect all(0, 0, 0, 0);
    bool any = false;
    const int resolution = Resolution(img);
    // Lines and arcs are fitted as the batch pass fits them, to the
    // picture's own pixel edges: a region found on an enlarged copy is
    // traced again over the picture's pixels as the copy shows them.
    const bool fitOwnEdges = biLevel && !m_bezier;
    const double pictureUnitsPerPixel = UnitsPerPixel(*image, source.Width(), source.Height());
    const bool enlarged = w != source.Width() || h != source.Height();
    const double across = static_cast<double>(w) / source.Width(), down = static_cast<double>(h) / source.Height();
    std::vector<int> ownColumns, ownRows;
    if (fitOwnEdges && enlarged) {
        ownColumns = LastRepeats(source.Width(), w);
        ownRows = LastRepeats(source.Height(), h);
    }
    const std::uint8_t* scanCells = nullptr;  // the 1-bit scan's cells
    int startColumn = 0, startRow = 0;        // the region's first pixel on the copy
    EBitmap ownScratch;
    // The region holding pixel (1, 1), just inside the frame's corner, is
    // the picture's background when it reaches every side: no shape to cut.
    // A cleaned picture has its own frame, whose corners the cleaning may
    // have spread to that pixel: its paper is read along the frame instead.
    const COLORREF backgroundColour = m_useClean && w >= 3 && h >= 3
                                          ? CleanedPaperColour(img, kYellow)
                                          : img.GetPixelColor(std::min(1, w - 1), std::min(1, h - 1)) & 0xFFFFFF;
    const auto isBackground = [&](COLORREF colour) {
        const std::vector<CPoint>& c = copy->m_contour;
        if (colour != backgroundColour || c.empty()) return false;
        int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
        for (CPoint p : c) {
            minX = std::min<int>(minX, p.x);
            maxX = std::max<int>(maxX, p.x);
            minY = std::min<int>(minY, p.y);
            maxY = std::max<int>(maxY, p.y);
        }
        // In half pixels.  The cleaning's frame takes the outer ring, and
        // the paper's corners next to it may go: the paper then stops a
        // pixel further in.
        const int inside = m_useClean ? 2 : 0;
        return minX <= 2 + inside && minY <= 2 + inside && maxX >= 2 * w - 4 - inside && maxY >= 2 * h - 4 - inside;
    };
    const auto outline = [&](COLORREF colour) {
        if (Poll(progress.get())) {
            copy->m_contour.clear();
            return;
        }
        if (isBackground(colour) || OnePixelThin(copy->m_contour)) {
            copy->m_contour.clear();
            return;
        }
        ownScratch.m_contour.clear();
        if (scanCells && !ownColumns.empty() && !ownRows.empty()) {
            ownScratch.TraceRegionEdges(scanCells, w, ownColumns, ownRows,
                                        RepeatedPixel(startColumn, source.Width(), w),
                                        RepeatedPixel(startRow, source.Height(), h));
            // The copy's frame can join regions that are apart on the
            // picture, or take a whole row of it: then the copy's contour
            // is fitted.
            if (!SpansAlike(ownScratch.m_contour, copy->m_contour, across, down)) ownScratch.m_contour.clear();
        }
        CRect b;
        EPath* path = PathOfTracedOutline(*this, *copy, *image, b);
        if (!path) return;
        path->SetPenColor(kBlack, 0);
        path->SetBrushColor(colour, 0);
        if (!biLevel) {
            path->SetPenWidth(30, 0);
            path->SetBrushStyle(0, 0);
        }
        Unite(all, b, any);
        if (path->m_points.size() >= 4) {
            path->m_tracedPoints = path->m_points;
            path->m_matrix.SetIdentity();
            path->MarkColourPickOutline();
            if (fitOwnEdges) {
                // Within half a pixel of the picture's staircase, not of the
                // copy's finer one (which would let a corner be cut by half
                // a pixel of the picture).  The raw contour kept for refits
                // stays the copy's.
                if (ownScratch.m_contour.size() >= 4) {
                    // Placed over the image as the picture's own pixels.
                    image->m_contour.swap(ownScratch.m_contour);
                    std::unique_ptr<EPath> own(PathFromContour(*image, *image, 2));
                    image->m_contour.swap(ownScratch.m_contour);
                    if (own) path->m_points = std::move(own->m_points);
                }
                tracefit::FitTracedOutline(*path, pictureUnitsPerPixel);
            } else if (biLevel) {
                if (m_curve) path->RemoveSuperfluousPoints(6, m_cornerDetection != 0);
                path->RemoveSuperfluousPoints(6, m_cornerDetection != 0);
                path->ConvertToBeziers(0);
            } else {
                const double inches = std::abs(ElemTop(b) - ElemBottom(b)) / 10000.0;
                if (inches <= 0.4)
                    path->RemoveSuperfluousPoints(2, m_cornerDetection != 0);
                else if (inches > 1.0 || m_bezier)
                    path->RemoveSuperfluousPoints(6, m_cornerDetection != 0);
                else
                    path->RemoveSuperfluousPoints(2, false);
                if (m_bezier)
                    path->TraceColourPick();
                else
                    path->MergeSegmentsAndFitArcs(resolution, false, true, 0);
            }
        }
        if (!Degenerate(path))
            pending.push_back(path);
        else
            delete path;
    };
    if (biLevel) {
        // Every cell not yet done is the top-left pixel of a region the
        // scan has not met: traced, then marked done.
        COLORREF colours[256] = {};
        std::vector<std::uint8_t> cells = PaletteCells(img, kYellow, colours, [&] { return !Poll(progress.get()); });
        scanCells = cells.data();
        for (int row = 0; row < h && !m_cancel; ++row) {
            if (progress) progress->StepIt();
            const std::uint8_t* line = cells.data() + static_cast<std::size_t>(row) * w;
            for (int column = 0; column < w; ++column) {
                if (line[column] == kDoneCell) continue;
                const COLORREF colour = colours[line[column]];
                if (Poll(progress.get())) break;
                startColumn = column;
                startRow = row;
                if (copy->TraceRegionEdges(cells.data(), w, h, column, row)) outline(colour);
                copy->m_contour.clear();
                if (m_cancel) break;
                FillCellsDone(cells, w, h, column, row, kDoneCell);
            }
        }
    } else {
        // The picture read once, a colour value a pixel; a region done is
        // given the marker colour.
        std::vector<std::uint32_t> colourCells = ColourCells(img);
        const auto rowIsGrey = [&](int row) {
            const std::uint32_t* line = colourCells.data() + static_cast<std::size_t>(row) * w;
            return std::all_of(line, line + w, [](std::uint32_t c) { return c == RGB(252, 252, 252); });
        };
        COLORREF current = kYellow;
        for (int row = 0; row + 1 < h && !m_cancel; ++row) {
            if (progress) progress->StepIt();
            if (rowIsGrey(row)) continue;
            const std::uint32_t* line = colourCells.data() + static_cast<std::size_t>(row) * w;
            for (int column = 0; column < w; ++column) {
                if (Poll(progress.get())) break;
                // The frame is no region of the picture.
                if (!m_useClean && (row == 0 || column == 0)) continue;
                const COLORREF p = line[column];
                if (p == current) continue;
                current = p;
                if (p == kDone) continue;
                if (copy->TraceRegionEdges(colourCells.data(), w, h, column, row)) outline(p);
                copy->m_contour.clear();
                if (m_cancel) break;
                FillCellsDone(colourCells, w, h, column, row, static_cast<std::uint32_t>(kDone));
                current = kDone;
                if (rowIsGrey(row)) break;
            }
        }
    }
    if (m_cancel) {
        SDoc::DeleteListObjects(pending);
        any = false;
    } else if (!pending.empty()) {
        // The new outlines come selected, alone: the panel's "Transforme
        // sélection" fits them again at once with another choice.
        doc->DeselectAll(view);
        for (SElem* e : pending) e->Select(1);
        doc->AddElementList(pending, true);
    }
    pending.clear();
    m_cancel = 0;
    if (any) {
        doc->InvalidateDocRect(view, all.left, all.top, all.right, all.bottom);
        rastertool::InvalidateElement(doc, view, image);  // its handles go
    }
    return true;
}

CRect SToolTakeColBmp::OutlineBlackShapes(SView* view, RasterImage& bitmap, int bytesPerRow, int height, int left,
                                          int bottom, int right, int top)
{
    CRect all(0, 0, 0, 0);
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc || bytesPerRow < 1 || height < 1) return all;
    EBitmap scratch;
    std::unique_ptr<CProgressSink> progress = OpenProgress(view, kCaptionWorking, height);
    if (progress) progress->StepIt();
    for (int x = 0; x < bytesPerRow; ++x) {
        bitmap.SetPixelColor(x, 0, kWhite);
        bitmap.SetPixelColor(x, height - 1, kWhite);
    }
    for (int y = 0; y < height; ++y) {
        bitmap.SetPixelColor(0, y, kWhite);
        bitmap.SetPixelColor(bytesPerRow - 1, y, kWhite);
    }
    const auto white = [&](int x, int y) { return (bitmap.GetPixelColor(x, y) & 0xFFFFFF) == kWhite; };
    const auto rowWhite = [&](int y) {
        for (int x = 0; x < bytesPerRow; ++x)
            if (!white(x, y)) return false;
        return true;
    };
    SElemList pending;
    bool any = false;
    bool cancelled = false;
    const int resolution = Resolution(bitmap);
    const double w = static_cast<double>(right) - left, h = static_cast<double>(top) - bottom;
    for (int y = 1; y + 1 < height && !cancelled; ++y) {
        if (progress) progress->StepIt();
        if (progress && progress->PollCancel()) {
            cancelled = true;
            break;
        }
        if (rowWhite(y)) continue;
        for (int x = 1; x + 1 < bytesPerRow; ++x) {
            if (progress && progress->PollCancel()) {
                cancelled = true;
                break;
            }
            if (white(x, y)) continue;
            scratch.m_contour.clear();
            if (scratch.TraceBlackOutline(bitmap, bytesPerRow, height, x, y)) {
                std::vector<CPoint>& c = scratch.m_contour;
                if (c.size() > 10 && std::abs(c.back().x - c.front().x) + std::abs(c.back().y - c.front().y) < 3)
                    c.back() = c.front();
                std::vector<CPoint> pts;
                pts.reserve(c.size());
                for (CPoint p : c) {
                    int X = right + SCalcul::Round(p.x * w / bytesPerRow);
                    const int Y = top - SCalcul::Round(p.y * h / height);
                    if (m_placeOnImage) X -= right - left;
                    pts.push_back(CPoint(X, Y));
                }
                auto* path = new EPath();
                CRect b;
                FillPath(path, pts, b);
                Unite(all, b, any);
                path->SetPenColor(kYellow, 0);
                path->SetPenStyle(0, 0);
                path->SetBrushStyle(1, 0);
                path->SetBrushColor(kWhite, 0);
                path->m_fillMode = 0;
                if (path->m_points.size() >= 4) {
                    path->RemoveSuperfluousPoints(6, true);
                    path->MergeSegmentsAndFitArcs(resolution, false, true, 0);
                }
                path->m_closed = c.front() == c.back();
                if (path->m_kinds.size() >= 2 && !Degenerate(path))
                    pending.push_back(path);
                else
                    delete path;
            }
            if (progress && progress->PollCancel()) {
                cancelled = true;
                break;
            }
            if (rowWhite(y)) break;
        }
    }
    if (cancelled)
        SDoc::DeleteListObjects(pending);
    else if (!pending.empty())
        doc->AddElementList(pending, true);
    if (all.left > all.right) std::swap(all.left, all.right);
    if (all.top > all.bottom) std::swap(all.top, all.bottom);
    return all;
}
