// Centre lines of line art: the dark pixels are thinned to a one-pixel
// skeleton, every skeleton line with a free end is followed into an open
// path, and what is left of the skeleton goes back into the image.

#include "raster/vectorize/centre_lines.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/profile.h"
#include "raster/bitmap.h"

namespace {

// The ring around a cell, counter-clockwise from east; ring index i (2 to 9,
// 10 standing for east again) is kRing[i - 2].
struct Offset {
    int dx, dy;
};
constexpr Offset kRing[9] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
enum : int { kE = 2, kNE = 3, kN = 4, kNW = 5, kW = 6, kSW = 7, kS = 8, kSE = 9 };

// The order in which the line follower tries the neighbours.
constexpr Offset kStepOrder[8] = {{1, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, -1}, {0, -1}, {-1, -1}};

// Moves (x, y) to the first neighbour with ink in the step order; false
// (and no move) when there is none.
bool StepToInk(const CenterLineGrid& g, int& x, int& y)
{
    for (const Offset& o : kStepOrder)
        if (g.Ink(x + o.dx, y + o.dy)) {
            x += o.dx;
            y += o.dy;
            return true;
        }
    return false;
}

}  // namespace

CenterLineGrid::CenterLineGrid(const BYTE* buffer, int rows, int stride)
    : m_rows(rows > 0 ? rows : 0), m_stride(stride > 0 ? stride : 0)
{
    const std::size_t n = static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_stride);
    m_cells.assign(n, 0);
    for (int y = 1; y < m_rows - 1; ++y) {
        const BYTE* in = buffer + Index(0, y);
        unsigned char* out = m_cells.data() + Index(0, y);
        for (int x = 1; x < m_stride - 1; ++x) out[x] = in[x] == 0 ? kInk : 0;
    }
}

int CenterLineGrid::InkNeighbours(int x, int y) const
{
    int n = 0;
    for (int i = 0; i < 8; ++i) n += Ink(x + kRing[i].dx, y + kRing[i].dy) ? 1 : 0;
    return n;
}

bool CenterLineGrid::ShouldMark(int x, int y) const
{
    // An inner cell: its eight neighbours are all inside the grid.
    const unsigned char* cell = m_cells.data() + Index(x, y);
    const std::ptrdiff_t s = m_stride;
    const std::ptrdiff_t ring[9] = {1, 1 - s, -s, -1 - s, -1, s - 1, s, s + 1, 1};
    bool ink[11] = {};
    bool mark[11] = {};
    bool free[11] = {};
    for (int i = kE; i <= 10; ++i) {
        const unsigned char c = cell[ring[i - 2]];
        ink[i] = (c & kInk) != 0;
        mark[i] = (c & kMark) != 0;
        free[i] = ink[i] && !mark[i];
    }
    int A = 0, B = 0, C = 0;
    for (int i = kE; i <= kSE; ++i) {
        B += ink[i] ? 1 : 0;
        C += free[i] ? 1 : 0;
    }
    for (int i : {kE, kN, kW, kS}) A += free[i] ? 1 : 0;
    // Crossing number: a 4-neighbour without ink followed by ink in one of
    // the two ring cells after it.
    int X = 0;
    for (int i : {kE, kN, kW, kS}) {
        if (!ink[i] && (ink[i + 1] || ink[i + 2])) ++X;  // ink[10] is east
    }
    bool g1 = !(mark[kN] && free[kNW] && !ink[kW]);
    bool g2 = !(mark[kW] && free[kSW] && !ink[kS]);
    if (C == 1 && B == 3 && g2 && mark[kW] && mark[kSW]) g2 = false;
    if (C == 2 && B == 3 && !ink[kSW] && !ink[kS] && !ink[kW] && !ink[kNW] && !ink[kSE] && g2 && y > 2 && ink[kE] &&
        mark[kN])
        g2 = Marked(x, y - 2);
    if (!(A <= 3 && C >= 1 && B >= 2 && X == 1 && g1 && g2)) return false;

    // The free neighbours must form one run around the ring.
    int first = 0;
    for (int i = kE; i <= kSE && !first; ++i)
        if (!free[i]) first = i;
    int start = 0;
    if (first)
        for (int i = first; i <= kSE && !start; ++i)
            if (free[i]) start = i;
    if (!start) return true;
    int count = 1, index = start, last = start;
    for (int k = 0; k < 9 && count < C; ++k) {
        const int next = index + 1;
        if (free[next]) {
            if (last != next) {
                ++count;
                index = last = next;
                if (index == 10) index = kE;
            }
            continue;
        }
        int jump = 0;
        if (index == kE && free[kN]) jump = kN;
        else if (index == kN && free[kW]) jump = kW;
        else if (index == kW && free[kS]) jump = kS;
        else if (index == kS && free[kE]) jump = 10;
        if (!jump) break;
        if (last != jump) {
            ++count;
            index = last = jump;
            if (index == 10) index = kE;
        }
    }
    // A corner whose arm reaches two columns to the right keeps the cell.
    if (y < m_rows - 3 && x < m_stride - 3 && B == 4 && !ink[kNE] && ink[kN] && ink[kNW] && ink[kW] && !ink[kS] &&
        !ink[kSE] && !ink[kSW] && !Ink(x + 2, y - 1) && !Ink(x + 2, y) && !Ink(x + 2, y + 1))
        count = C;
    return count == C;
}

void CenterLineGrid::QueueForNextRound(int x, int y)
{
    if (x < 1 || y < 1 || x > m_stride - 2 || y > m_rows - 2) return;
    unsigned char* c = m_cells.data() + Index(x, y);
    if ((*c & (kInk | kQueued)) != kInk) return;
    // Ink on all four sides: never marked while that lasts, and the cell
    // that ends it goes from the window, which queues this one again.
    if (c[-1] & c[1] & c[-m_stride] & c[m_stride] & kInk) return;
    *c |= kQueued;
    m_next.push_back(Key(x, y));
}

void CenterLineGrid::GatherBorderCells()
{
    m_next.clear();
    for (unsigned char& c : m_cells) c &= ~kQueued;
    // A cell whose four side neighbours all hold ink is never marked.
    const std::ptrdiff_t s = m_stride;
    for (int y = 1; y <= m_rows - 2; ++y) {
        unsigned char* row = m_cells.data() + Index(0, y);
        for (int x = 1; x <= m_stride - 2; ++x)
            if ((row[x] & kInk) && !(row[x - 1] & row[x + 1] & row[x - s] & row[x + s] & kInk)) {
                row[x] |= kQueued;
                m_next.push_back(Key(x, y));
            }
    }
    m_seeded = true;
}

// Which cells a round must visit. Whether a cell is marked depends on the
// ink of columns x - 1 to x + 2 over rows y - 2 to y + 1 (its window), and
// on the marks of the cells visited before it that it looks at: west,
// north-west, south-west, north and two rows up, all inside the window.
// A cell whose window lost no ink in the round before, and none of whose
// earlier cells is marked in this round, sees what it saw in the round
// before and decides as it did then: it kept its ink, so it keeps it again.
// So a round visits the cells whose window lost ink in the round before
// (all cells in the first round), and, while it goes, the cells after each
// cell it marks that look at that mark: the next two down its column, and
// the three beside it in the next column. Of these, only border cells: a
// cell with ink on its four sides is never marked.
int CenterLineGrid::ThinOnce()
{
    if (m_rows < 3 || m_stride < 3) return 0;
    if (!m_seeded) GatherBorderCells();
    std::vector<std::uint64_t>& visit = m_visit;
    visit.swap(m_next);
    m_next.clear();
    std::sort(visit.begin(), visit.end());
    for (std::uint64_t key : visit) m_cells[Index(KeyX(key), KeyY(key))] &= ~kQueued;
    m_removed.clear();
    // Rows of the column being visited reached from the column before, and
    // rows of the next column reached from this one; both ascending.
    std::vector<int>& reached = m_reached;
    std::vector<int> reachedNext;
    reached.clear();
    std::size_t k = 0;
    int reachedColumn = 0;
    const int lastRow = m_rows - 2, lastColumn = m_stride - 2;
    while (k < visit.size() || !reached.empty()) {
        int x = k < visit.size() ? KeyX(visit[k]) : INT_MAX;
        if (!reached.empty()) x = std::min(x, reachedColumn);
        reachedNext.clear();
        std::size_t j = reached.empty() || reachedColumn != x ? reached.size() : 0;
        // The next two rows down, reached through the last mark.
        int down1 = INT_MAX, down2 = INT_MAX;
        for (;;) {
            int y = down1;
            if (k < visit.size() && KeyX(visit[k]) == x) y = std::min(y, KeyY(visit[k]));
            if (j < reached.size()) y = std::min(y, reached[j]);
            if (y == INT_MAX) break;
            if (k < visit.size() && visit[k] == Key(x, y)) ++k;
            if (j < reached.size() && reached[j] == y) ++j;
            if (down1 == y) {
                down1 = down2;
                down2 = INT_MAX;
            }
            if (y > lastRow) continue;
            const std::size_t i = Index(x, y);
            if (!(m_cells[i] & kInk) || !ShouldMark(x, y)) continue;
            m_cells[i] |= kMark;
            m_removed.push_back(Key(x, y));
            down1 = y + 1;
            down2 = y + 2;
            if (x < lastColumn) {
                const int from = std::max(y - 1, reachedNext.empty() ? 1 : reachedNext.back() + 1);
                for (int r = from; r <= y + 1 && r <= lastRow; ++r) reachedNext.push_back(r);
            }
        }
        reached.swap(reachedNext);
        reachedColumn = x + 1;
    }
    for (std::uint64_t key : m_removed) m_cells[Index(KeyX(key), KeyY(key))] &= ~(kInk | kMark);
    // The cells whose window holds a removed cell: columns x - 1 to x + 2,
    // rows y - 2 to y + 1 around them, seen from the removed cell, rows
    // y - 1 to y + 2 of columns x - 2 to x + 1. The removed cells come
    // column by column, down each column: where one follows the cell just
    // above it, only its last row is new.
    int lastX = -1, lastY = -1;
    for (std::uint64_t key : m_removed) {
        const int x = KeyX(key), y = KeyY(key);
        const int fromY = x == lastX && y == lastY + 1 ? y + 2 : y - 1;
        for (int cy = fromY; cy <= y + 2; ++cy)
            for (int cx = x - 2; cx <= x + 1; ++cx) QueueForNextRound(cx, cy);
        lastX = x;
        lastY = y;
    }
    return static_cast<int>(m_removed.size());
}

int CenterLineGrid::Thin()
{
    int rounds = 0;
    while (m_rows > 2 && m_stride > 2) {
        ++rounds;
        if (!ThinOnce()) break;
    }
    return rounds;
}

void CenterLineGrid::WriteBack(BYTE* buffer) const
{
    for (std::size_t i = 0; i < m_cells.size(); ++i) buffer[i] = (m_cells[i] & kInk) ? 0 : 255;
}

int EBitmap::StepAlongSkeleton(const CenterLineGrid& grid, int& row, int& column)
{
    StepToInk(grid, column, row);
    bool ink[11] = {};
    int n = 0;
    for (int i = kE; i <= kSE; ++i) {
        ink[i] = grid.Ink(column + kRing[i - 2].dx, row + kRing[i - 2].dy);
        n += ink[i] ? 1 : 0;
    }
    if (n == 3) return 3;
    // Two ring neighbours in a row: the skeleton goes on (south-east with
    // east is not looked at).
    for (int i = kE; i < kSE; ++i)
        if (ink[i] && ink[i + 1]) return 2;
    return n == 2 ? 4 : 3;
}

std::vector<std::vector<CPoint>> FollowSkeletonLines(CenterLineGrid& grid)
{
    std::vector<std::vector<CPoint>> lines;
    const int rows = grid.Rows(), stride = grid.Stride();
    const std::size_t maxPoints = static_cast<std::size_t>(rows) * static_cast<std::size_t>(stride) / 50;
    for (int y = 1; y < rows; ++y)
        for (int x = 1; x < stride; ++x) {
            if (!grid.Ink(x, y) || y >= rows - 1 || grid.InkNeighbours(x, y) != 1) continue;
            grid.SetInk(x, y, false);
            std::vector<CPoint> line{CPoint(x, y)};
            int px = x, py = y;
            for (;;) {
                StepToInk(grid, px, py);
                const int n = grid.InkNeighbours(px, py);
                line.emplace_back(px, py);
                bool goOn = n == 1;
                if (n >= 2) {
                    int r = py, c = px;
                    const int kind = EBitmap::StepAlongSkeleton(grid, r, c);
                    if (kind == 3) grid.SetInk(px, py, false);
                    goOn = kind == 2;
                    if (!goOn) line.emplace_back(c, r);
                }
                const std::size_t k = line.size();
                if (k > 3 && (line[k - 1] == line[k - 2] || line[k - 1] == line[k - 3])) goOn = false;
                if (k > maxPoints) goOn = false;
                if (n == 1) grid.SetInk(px, py, false);
                if (!goOn) break;
            }
            lines.push_back(std::move(line));
        }
    return lines;
}

CenterLineCleaner& CenterLineCleanerHook()
{
    // The despeckle filter of the tracing, unless the program installs its
    // own form (with a progress window to cancel it).
    static CenterLineCleaner cleaner = [](EBitmap&, const BYTE* source, BYTE* dest, int rows, int stride,
                                          int tolerance) {
        return EBitmap::CleanPixelBuffer(source, dest, rows, stride, tolerance);
    };
    return cleaner;
}

CenterLineFeedback& CenterLineFeedbackHooks()
{
    static CenterLineFeedback feedback;
    return feedback;
}

bool EBitmap::TraceCenterLines(BYTE* buffer, int rows, int stride, SDoc& doc, int placeOver)
{
    CenterLineFeedback& feedback = CenterLineFeedbackHooks();
    if (feedback.wait) feedback.wait(true);
    CenterLineGrid grid(buffer, rows, stride);
    grid.Thin();
    const std::vector<std::vector<CPoint>> lines = FollowSkeletonLines(grid);

    CRect b;
    GetBounds(&b, 0);
    const int left = ElemLeft(b), bottom = ElemBottom(b), right = ElemRight(b), top = ElemTop(b);
    const int shift = placeOver ? 0 : right - left;
    if (rows > 1 && stride > 1) {
        const double sx = (right - left) / static_cast<double>(stride);
        const double sy = (top - bottom) / static_cast<double>(rows);
        for (const std::vector<CPoint>& line : lines) {
            if (line.size() < 4) continue;
            std::vector<CPoint> points;
            std::vector<int> kinds;
            points.reserve(line.size());
            for (const CPoint& p : line) {
                kinds.push_back(points.empty() ? kNodeMove : kNodeLine);
                points.emplace_back(SCalcul::Round(p.x * sx) + left + shift, top - SCalcul::Round(p.y * sy));
            }
            EPath path;
            path.SetGeometry(kinds, points);
            path.m_closed = 0;  // a stroke, not an outline
            path.RecalcBounds(TRUE);
            path.RemoveSuperfluousPoints(0, false);
            path.MergeSegmentsAndFitArcs(100, false, true, 1);
            path.m_pen.lopnStyle = PS_SOLID;
            path.m_pen.lopnColor = RGB(255, 255, 0);
            path.m_brush.lbStyle = BS_HOLLOW;
            path.m_brush.lbColor = RGB(255, 255, 255);
            path.m_fillMode = 0;
            doc.AddElement(path.Clone(), true);
        }
    }
    grid.WriteBack(buffer);
    if (feedback.wait) feedback.wait(false);
    return true;
}

bool EBitmap::VectorizeCenterLines(SDoc& doc, int placeOver)
{
    if (!m_pImage || !m_pImage->m_bitmap.IsAllocated()) return true;
    SetColorResolution(8, 1);
    RasterImage& image = m_pImage->m_bitmap;
    const int height = image.Height();
    const int stride = (image.Width() * image.BitsPerPixel() + 7) / 8;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::vector<BYTE> first(size, 0);
    for (int i = 0; i < height; ++i) {
        const BYTE* row = image.ScanLine(i);
        std::copy(row, row + stride, first.begin() + static_cast<std::ptrdiff_t>(i) * stride);
    }
    std::vector<BYTE> second = first;

    CenterLineFeedback& feedback = CenterLineFeedbackHooks();
    if (feedback.prompt) feedback.prompt(2717);
    const int tolerance = static_cast<int>(GetProfileInt("Preference", "Clean Tol", 6));
    const int useClean = static_cast<int>(GetProfileInt("Preference", "Use Clean", 0));
    bool result = true;
    if (useClean && CenterLineCleanerHook())
        result = CenterLineCleanerHook()(*this, first.data(), second.data(), height, stride, tolerance);
    if (result) {
        TraceCenterLines(second.data(), height, stride, doc, placeOver);
        first = second;
    }
    for (int i = 0; i < height; ++i)
        std::copy(first.begin() + static_cast<std::ptrdiff_t>(i) * stride,
                  first.begin() + static_cast<std::ptrdiff_t>(i + 1) * stride, image.ScanLine(i));
    // The traced bytes are 0 for the skeleton and 255 for the rest: their
    // palette entries are made black and white, so that the image reads
    // dark on light whatever palette the 8-bit conversion gave it (the
    // outlines that follow look for white).
    if (result && image.BitsPerPixel() == 8) {
        std::vector<RGBQUAD> palette = image.Palette();
        palette.resize(256, RGBQUAD{0, 0, 0, 0});
        palette.front() = RGBQUAD{0, 0, 0, 0};
        palette.back() = RGBQUAD{255, 255, 255, 0};
        image.SetPalette(palette);
    }
    if (feedback.prompt) feedback.prompt(57345);
    return result;
}
