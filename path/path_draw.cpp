// Path drawing: on screen, for image export, for printing, and as
// interactive feedback (rubber band, node markers, cut animation).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "elements/services.h"
#include "platform/large_pages.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_arc_figure.h"
#include "path/path_miter.h"
#include "path/path_draw.h"
#include "path/path_draw_fallback.h"
#include "path/path_settings.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/graphics.h"

namespace path_internal {

void PolylineWithFallback(CDC* dc, const std::vector<CPoint>& pts)
{
    if (pts.empty()) return;
    if (dc->Polyline(pts.data(), static_cast<int>(pts.size()))) return;
    dc->MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
}

void PolygonWithFallback(CDC* dc, const std::vector<CPoint>& pts)
{
    if (pts.empty()) return;
    if (dc->Polygon(pts.data(), static_cast<int>(pts.size()))) return;
    dc->MoveTo(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) dc->LineTo(pts[i].x, pts[i].y);
    dc->CloseFigure();
}

}  // namespace path_internal

namespace {

using path_internal::PolygonWithFallback;
using path_internal::PolylineWithFallback;

constexpr int kMarkerRop = R2_NOTXORPEN;

// Every node flattened in document units at divisor 1.
std::vector<CPoint> FlattenDoc(const EPath& path)
{
    std::vector<CPoint> pts;
    int idx = 0;
    for (int kind : path.m_kinds) path.FlattenNode(kind, idx, pts, 1.0);
    return pts;
}

gdiplus::Matrix ViewMatrix(ElemView* view)
{
    double m[6];
    view->DocToDevAffine(m);
    return gdiplus::Matrix(static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2]),
                           static_cast<float>(m[3]), static_cast<float>(m[4]), static_cast<float>(m[5]));
}

// Index of the end point of a node starting at point p.
int NodeEndPoint(int kind, int p)
{
    switch (kind) {
    case kNodeMove:
    case kNodeLine: return p;
    case kNodeBezier:
    case kNodeArc: return p + 2;
    default: return -1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// GDI+ path of the nodes

void BuildGdiplusPath(const EPath& path, gdiplus::GraphicsPath* out, bool closeFigures, const double* affine)
{
    if (!out) return;
    const auto& pts = path.m_points;
    const int count = static_cast<int>(pts.size());
    int idx = 0;
    CPoint cur;
    bool open = false;
    struct FP {
        float x, y;
    };
    auto map = [affine](CPoint p) {
        if (!affine) return FP{static_cast<float>(p.x), static_cast<float>(p.y)};
        return FP{static_cast<float>(affine[0] * p.x + affine[2] * p.y + affine[4]),
                  static_cast<float>(affine[1] * p.x + affine[3] * p.y + affine[5])};
    };
    auto line = [&](CPoint a, CPoint b) {
        const FP fa = map(a), fb = map(b);
        out->AddLine(fa.x, fa.y, fb.x, fb.y);
    };
    auto bezier = [&](CPoint a, FP c1, FP c2, CPoint b) {
        const FP fa = map(a), fb = map(b);
        out->AddBezier(fa.x, fa.y, c1.x, c1.y, c2.x, c2.y, fb.x, fb.y);
    };
    auto mapF = [affine](float x, float y) {
        if (!affine) return FP{x, y};
        return FP{static_cast<float>(affine[0] * x + affine[2] * y + affine[4]),
                  static_cast<float>(affine[1] * x + affine[3] * y + affine[5])};
    };
    // A line or a cubic adds a point per point of the node, a quadratic one
    // more, a figure its start: room for them all at once (arcs may add more).
    int room = out->GetPointCount() + count;
    for (int kind : path.m_kinds) room += kind == kNodeMove || kind == kNodeQuadratic;
    out->Reserve(room);
    for (int kind : path.m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0) continue;
        if (idx + used > count) break;
        switch (kind) {
        case kNodeMove:
            if (open && closeFigures) out->CloseFigure();
            out->StartFigure();
            cur = pts[idx];
            open = true;
            break;
        case kNodeLine:
            line(cur, pts[idx]);
            cur = pts[idx];
            open = true;
            break;
        case kNodeBezier:
            bezier(cur, map(pts[idx]), map(pts[idx + 1]), pts[idx + 2]);
            cur = pts[idx + 2];
            open = true;
            break;
        case kNodeQuadratic: {
            const CPoint c = pts[idx], e = pts[idx + 1];
            const float c1x = cur.x + 2.0f / 3.0f * (c.x - cur.x), c1y = cur.y + 2.0f / 3.0f * (c.y - cur.y);
            const float c2x = e.x + 2.0f / 3.0f * (c.x - e.x), c2y = e.y + 2.0f / 3.0f * (c.y - e.y);
            bezier(cur, mapF(c1x, c1y), mapF(c2x, c2y), e);
            cur = e;
            open = true;
            break;
        }
        case kNodeArc:
            AddArcFigure(out, cur, pts[idx], pts[idx + 2], pts[idx + 1].x, affine);
            cur = pts[idx + 2];
            open = true;
            break;
        default: break;
        }
        idx += used;
    }
    if (open && closeFigures) out->CloseFigure();
}

// ---------------------------------------------------------------------------
// Screen

// The anti-aliased drawing in the view.  Without a clip path the nodes are
// mapped to device pixels first and stroked at device size: the same
// outline as stroking in document units through the view's mapping, at a
// fraction of the cost.
struct PathScreenCache {
    // The nodes it was built from: those of a path of a few nodes whole
    // (compared faster than digested), else their digest. The few nodes
    // are held apart, so that the caches of the many larger paths of a
    // drawing stay small (every byte of them is fresh memory written on
    // the drawing's first frame).
    static constexpr std::size_t kFew = 16;
    struct FewNodes {
        std::size_t kindCount = 0, pointCount = 0;
        int kinds[kFew];
        CPoint points[kFew];
    };
    std::unique_ptr<FewNodes> few;  // null for a digest
    std::uint64_t digest[2] = {0, 0};
    double affine[6] = {0, 0, 0, 0, 0, 0};
    bool closeFigures = false;
    gdiplus::GraphicsPath devicePath;
};

namespace {

// Room for the kept outline records of a drawing's paths. A first frame
// makes one for every path drawn, one after the other: taken one by one
// from the heap each cost a search of its bins and, on fresh memory, a page
// fault every dozen records. Here they are cut in turn from blocks of 2 MiB
// on large pages (one fault per block where the system gives them; the
// first, smaller blocks from the heap, so that a drawing of a few paths
// takes no more than it needs), and a record given back is reused by the
// next one. The blocks stay with the process. Records are made and given
// back on any thread.
class RecordRoom {
public:
    // A record with the header of its shared count (a table pointer and two
    // counts) before it, and room to spare.
    static constexpr std::size_t kSlot = (sizeof(PathScreenCache) + 32 + 31) / 32 * 32;

    static RecordRoom& Shared()
    {
        static RecordRoom* room = new RecordRoom;  // outlives every path
        return *room;
    }

    void* take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free) {
            Free* f = m_free;
            m_free = f->next;
            return f;
        }
        if (m_at == m_end) newBlock();
        void* p = m_at;
        m_at += kSlot;
        return p;
    }

    void give(void* p)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto* f = static_cast<Free*>(p);
        f->next = m_free;
        m_free = f;
    }

private:
    struct Free {
        Free* next;
    };
    static constexpr std::size_t kSmallBlock = std::size_t(64) << 10, kLargeBlock = std::size_t(2) << 20;

    void newBlock()
    {
        // Four small blocks first (some eight hundred records), then large ones.
        std::size_t size = kSmallBlock;
        char* block = nullptr;
        if (m_smallBlocks < 4) {
            ++m_smallBlocks;
        } else {
            size = kLargeBlock;
            block = static_cast<char*>(platform::MapLargePageBlock());
        }
        if (!block) {
            size = kSmallBlock;
            block = static_cast<char*>(::operator new(size, std::align_val_t(64)));
        }
        m_at = block;
        m_end = block + size / kSlot * kSlot;
    }

    std::mutex m_mutex;
    Free* m_free = nullptr;
    char* m_at = nullptr;
    char* m_end = nullptr;
    int m_smallBlocks = 0;
};

// Gives std::allocate_shared the record room for the record and its count
// (one piece); anything larger than a slot comes from the heap.
template <class T>
struct RecordAllocator {
    using value_type = T;
    RecordAllocator() = default;
    template <class U>
    RecordAllocator(const RecordAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) <= RecordRoom::kSlot && alignof(T) <= 64)
            return static_cast<T*>(RecordRoom::Shared().take());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }
    void deallocate(T* p, std::size_t n)
    {
        if (n * sizeof(T) <= RecordRoom::kSlot && alignof(T) <= 64)
            RecordRoom::Shared().give(p);
        else
            ::operator delete(p, std::align_val_t(alignof(T)));
    }
    template <class U>
    bool operator==(const RecordAllocator<U>&) const
    {
        return true;
    }
};

// A digest of the nodes (their kinds and every point): their bytes taken
// eight at a time in four independent lanes (the walk of a drawing digests
// every path it draws, so the lanes are not made to wait for each other).
// The lanes are named values, never indexed: an array indexed at run time
// lives in memory, and every round then waits for its lane to be stored and
// read back.
struct DigestLanes {
    static constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full, P3 = 0x165667B19E3779F9ull;
    std::uint64_t a = P1 + P2, b = P2, c = 0, d = 0 - P1;

    static std::uint64_t round(std::uint64_t acc, std::uint64_t w)
    {
        acc += w * P2;
        acc = (acc << 31) | (acc >> 33);
        return acc * P1;
    }
    static std::uint64_t word(const unsigned char* at)
    {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    }
    // Inlined into the digest, where the lanes stay in registers (out of
    // line they were stored back at every round, the bytes possibly being
    // the lanes themselves as far as the compiler knew).
    [[gnu::always_inline]] void take(const unsigned char* bytes, std::size_t size)
    {
        std::size_t at = 0;
        for (; at + 32 <= size; at += 32) {
            a = round(a, word(bytes + at));
            b = round(b, word(bytes + at + 8));
            c = round(c, word(bytes + at + 16));
            d = round(d, word(bytes + at + 24));
        }
        // Up to three whole words left, in the lanes a, b, c; the bytes past
        // them with their count in lane d.
        if (at + 8 <= size) {
            a = round(a, word(bytes + at));
            at += 8;
            if (at + 8 <= size) {
                b = round(b, word(bytes + at));
                at += 8;
                if (at + 8 <= size) {
                    c = round(c, word(bytes + at));
                    at += 8;
                }
            }
        }
        if (at < size) {
            std::uint64_t w = 0;
            std::memcpy(&w, bytes + at, size - at);
            d = round(d, w ^ (std::uint64_t(size - at) << 56));
        }
    }
    // Where one run of bytes ends and the next begins.
    [[gnu::always_inline]] void mark(std::uint64_t v)
    {
        a = round(a, v);
        b = round(b, v + 1);
        c = round(c, v + 2);
        d = round(d, v + 3);
    }
};

void NodeDigest(const EPath& path, std::uint64_t out[2])
{
    using L = DigestLanes;
    L lanes;
    static_assert(sizeof(CPoint) == 8);
    lanes.take(reinterpret_cast<const unsigned char*>(path.m_kinds.data()), path.m_kinds.size() * sizeof(int));
    lanes.mark(path.m_kinds.size() * 4);
    lanes.take(reinterpret_cast<const unsigned char*>(path.m_points.data()), path.m_points.size() * sizeof(CPoint));
    lanes.mark(path.m_points.size() * 4);
    auto avalanche = [](std::uint64_t h) {
        h ^= h >> 33;
        h *= L::P2;
        h ^= h >> 29;
        h *= L::P3;
        return h ^ (h >> 32);
    };
    const auto rotl = [](std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); };
    out[0] = avalanche(rotl(lanes.a, 1) + rotl(lanes.b, 7) + rotl(lanes.c, 12) + rotl(lanes.d, 18));
    out[1] = avalanche((lanes.a * L::P3) ^ rotl(lanes.b, 23) ^ (lanes.c * L::P1) ^ rotl(lanes.d, 41) ^ out[0]);
}

// A uniform scale with no turn: the device outline is stroked at device
// size and kept with the path.
bool UniformMapping(const double m[6])
{
    return m[1] == 0.0 && m[2] == 0.0 && m[0] != 0.0 && std::fabs(std::fabs(m[0]) - std::fabs(m[3])) <= 1e-9 * std::fabs(m[0]);
}

// The path's device outline under the mapping, kept until a node or the
// mapping changes.
PathScreenCache& ScreenOutline(EPath& path, const double m[6], bool closeFigures)
{
    if (!path.m_screenCache) path.m_screenCache = std::allocate_shared<PathScreenCache>(RecordAllocator<PathScreenCache>());
    PathScreenCache& c = *path.m_screenCache;
    const std::size_t kinds = path.m_kinds.size(), points = path.m_points.size();
    const bool few = kinds <= PathScreenCache::kFew && points <= PathScreenCache::kFew;
    std::uint64_t digest[2] = {0, 0};
    bool same;
    if (few) {
        // Whole numbers: equal exactly when their bytes are.
        static_assert(sizeof(CPoint) == 2 * sizeof(LONG));
        const PathScreenCache::FewNodes* f = c.few.get();
        same = f && f->kindCount == kinds && f->pointCount == points &&
               std::memcmp(f->kinds, path.m_kinds.data(), kinds * sizeof(int)) == 0 &&
               std::memcmp(f->points, path.m_points.data(), points * sizeof(CPoint)) == 0;
    } else {
        NodeDigest(path, digest);
        same = !c.few && c.digest[0] == digest[0] && c.digest[1] == digest[1];
    }
    if (!same || c.closeFigures != closeFigures || !std::equal(m, m + 6, c.affine)) {
        c.devicePath.Reset();
        BuildGdiplusPath(path, &c.devicePath, closeFigures, m);
        if (few) {
            if (!c.few) c.few = std::make_unique<PathScreenCache::FewNodes>();
            c.few->kindCount = kinds;
            c.few->pointCount = points;
            std::copy(path.m_kinds.begin(), path.m_kinds.end(), c.few->kinds);
            std::copy(path.m_points.begin(), path.m_points.end(), c.few->points);
        } else {
            c.few.reset();
        }
        c.digest[0] = digest[0];
        c.digest[1] = digest[1];
        c.closeFigures = closeFigures;
        std::copy(m, m + 6, c.affine);
    }
    return c;
}

void DrawOnView(EPath& path, ElemView* view, CDC* dc, bool closeFigures, const void* clip)
{
    const auto* clipPath = static_cast<const gdiplus::GraphicsPath*>(clip);
    double m[6];
    view->DocToDevAffine(m);
    gdiplus::Graphics g(dc);
    if (!clipPath && UniformMapping(m)) {
        PathScreenCache& c = ScreenOutline(path, m, closeFigures);
        const gdiplus::Matrix identity;
        path.DrawGdiPlus(view, dc, path.m_orientation, &g, &c.devicePath, nullptr, &identity, std::fabs(m[0]));
        return;
    }
    gdiplus::GraphicsPath gp;
    BuildGdiplusPath(path, &gp, closeFigures);
    const gdiplus::Matrix matrix = ViewMatrix(view);
    path.DrawGdiPlus(view, dc, path.m_orientation, &g, &gp, clipPath, &matrix);
}

}  // namespace

void PrepareScreenOutline(EPath& path, ElemView* view)
{
    if (!view || path.m_kinds.empty() || path.m_clipRegion) return;
    // Drawn without the device outline: gradient fills, and mask contours.
    if (path.m_fillMode == 1 && !WireframeMode) return;
    if (path.m_closed && path.IsFilled() && !WireframeMode && path.m_content) return;
    double m[6];
    view->DocToDevAffine(m);
    if (!UniformMapping(m)) return;
    PathScreenCache& c = ScreenOutline(path, m, path.m_closed != 0);
    // The digest the painting looks its coverage up by.
    std::uint64_t digest[2];
    c.devicePath.ContentDigest(digest);
}

void PrefetchPathFields(const EPath& path)
{
    // The fields the drawing reads, spread over the element.
    __builtin_prefetch(&path.m_bounds);
    __builtin_prefetch(&path.m_closed);
    __builtin_prefetch(&path.m_clipRegion);
    __builtin_prefetch(&path.m_pen);
    __builtin_prefetch(&path.m_brush);
    __builtin_prefetch(&path.m_savedPen, 1);
    __builtin_prefetch(&path.m_fillMode);
    __builtin_prefetch(&path.m_kinds);
    __builtin_prefetch(&path.m_points);
    __builtin_prefetch(&path.m_orientation);
    __builtin_prefetch(&path.m_screenCache);
}

void PrefetchPathOutline(const EPath& path)
{
    // The nodes are digested whole at every repaint: all their lines are
    // asked for (up to a kilobyte of each; the rest of a longer run the
    // processor streams in by itself).
    const auto ask = [](const void* data, std::size_t bytes) {
        const auto from = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t to = from + std::min<std::size_t>(bytes, 1024);
        for (std::uintptr_t line = from & ~std::uintptr_t(63); line < to; line += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    };
    ask(path.m_kinds.data(), path.m_kinds.size() * sizeof(int));
    ask(path.m_points.data(), path.m_points.size() * sizeof(CPoint));
    if (const PathScreenCache* c = path.m_screenCache.get()) {
        const char* at = reinterpret_cast<const char*>(c);
        for (std::size_t line = 0; line < sizeof(PathScreenCache); line += 64) __builtin_prefetch(at + line);
    }
}

void EPath::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (m_kinds.empty() || !dc || !view) return;
    DrawDirectionMarks(view, dc);
    // Only the gradient route strokes with the context's pen; the others
    // draw through the graphics with the path's own pen and brush, so a
    // drawing of many paths does not select and release them path by path.
    if (m_fillMode == 1)
        SelectPenBrush(view, dc, m_orientation);
    else
        PrepareGraphicsDrawing(dc);
    const int oldRop = dc->SetROP2(rop);
    if (m_fillMode == 1) BeginGradientClip(dc);
    const auto* clipPath = static_cast<const gdiplus::GraphicsPath*>(m_clipRegion);

    if (m_closed && IsFilled() && m_fillMode != 1 && !WireframeMode) {
        if (m_content) {
            // A mask contour: only its direction marks show.
            ReleasePenBrush(dc);
            dc->SetROP2(oldRop);
            return;
        }
        if (HatchesOnPage(dc)) {
            std::vector<CPoint> pts;
            if (FlattenForScreen(view, pts, CRect(left, top, right, bottom)) && pts.size() > 2)
                FillHatchOnPage(dc, [&pts](CDC* d) { PolygonWithFallback(d, pts); });
        }
        DrawOnView(*this, view, dc, true, clipPath);
    } else if (m_fillMode != 1 || WireframeMode) {
        // An outline; in wireframe display a gradient-filled path shows its
        // outline too, like every other path.
        DrawOnView(*this, view, dc, m_closed != 0, clipPath);
    } else {
        std::vector<CPoint> pts;
        const CRect clip(left, top, right, bottom);
        if (!FlattenForScreen(view, pts, clip)) {
            // Beyond the coordinate limit: a plain clipped outline without
            // the gradient.  The clip path begun above is dropped first so
            // that the outline really draws.
            dc->AbortPath();
            if (m_savedDcState) dc->RestoreDC(m_savedDcState);
            m_savedDcState = 0;
            const CRect vis = view->VisibleDeviceArea();
            DrawPointArray(pts, dc, vis.left, vis.top, vis.right, vis.bottom);
            ReleasePenBrush(dc);
            DrawXor(view, dc, kMarkerRop);
            EShape::Draw(view, dc, left, top, right, bottom, rop);
            dc->SetROP2(oldRop);
            return;
        }
        PolylineWithFallback(dc, pts);
        EndGradientClip(dc, view, 0, 0, 0, 0);
        dc->BeginPath();
        PolylineWithFallback(dc, pts);
        if (m_closed) dc->CloseFigure();
        dc->EndPath();
        dc->StrokePath();
    }
    ReleasePenBrush(dc);
    if (GetPenStyle() >= 7) {
        std::vector<CPoint> outline;
        FlattenForScreen(view, outline, CRect(left, top, right, bottom));
        if (m_closed && !outline.empty()) outline.push_back(outline.front());
        ::DrawMiterOutline(*this, dc, view, GetPenStyle(), outline);
    }
    DrawXor(view, dc, kMarkerRop);
    EShape::Draw(view, dc, left, top, right, bottom, rop);
    dc->SetROP2(oldRop);
}

// ---------------------------------------------------------------------------
// Image export (device units of 1/1000 inch)

void EPath::DrawForExport(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop)
{
    if (m_kinds.empty() || !dc) return;
    const UINT savedBrushStyle = m_brush.lbStyle;
    if (m_fillMode == 1) m_brush.lbStyle = BS_HOLLOW;
    SelectPenBrush(view, dc, 1);
    const int oldRop = dc->SetROP2(rop);
    BeginGradientClip(dc);
    std::vector<CPoint> pts = FlattenDoc(*this);
    for (CPoint& p : pts) {
        p.x /= 10;
        p.y /= 10;
    }
    if (m_fillMode != 1) dc->BeginPath();
    const bool filledPolygon = m_closed && IsFilled() && m_fillMode != 1 && !WireframeMode;
    if (filledPolygon) {
        PolygonWithFallback(dc, pts);
        dc->CloseFigure();
    } else {
        PolylineWithFallback(dc, pts);
    }
    if (m_fillMode != 1) {
        dc->EndPath();
        if (m_brush.lbStyle != BS_HOLLOW && m_closed && IsFilled() && m_fillMode != 1)
            dc->StrokeAndFillPath();
        else
            dc->StrokePath();
    }
    EndGradientClipForExport(dc, view);
    if (m_fillMode == 1 && m_closed && !WireframeMode) {
        dc->BeginPath();
        PolylineWithFallback(dc, pts);
        dc->CloseFigure();
        dc->EndPath();
        dc->StrokePath();
    }
    ReleasePenBrush(dc);
    EShape::Draw(view, dc, left, top, right, bottom, rop);
    dc->SetROP2(oldRop);
    m_brush.lbStyle = savedBrushStyle;
}

// ---------------------------------------------------------------------------
// Printing and bitmaps (scale: document units per device unit)

void EPath::DrawPrintable(CDC* dc, double scale, CRect)
{
    if (m_kinds.empty() || !dc || scale <= 0.0) return;
    CRect b;
    GetBounds(&b, 0);
    const CRect devBounds(SCalcul::Round(ElemLeft(b) / scale), SCalcul::Round(ElemBottom(b) / scale),
                          SCalcul::Round(ElemRight(b) / scale), SCalcul::Round(ElemTop(b) / scale));
    CreatePen(dc, scale * 1000.0);
    BeginGradientClip(dc);
    std::vector<CPoint> pts = FlattenDoc(*this);
    for (CPoint& p : pts) {
        p.x = SCalcul::Round(p.x / scale);
        p.y = SCalcul::Round(p.y / scale);
    }
    const bool gradient = m_fillMode == 1;
    const bool filled = IsFilled() != 0;
    if (!gradient) dc->BeginPath();
    if (!m_closed || !filled || gradient) {
        PolylineWithFallback(dc, pts);
        if (m_closed) dc->CloseFigure();
    } else {
        PolygonWithFallback(dc, pts);
        dc->CloseFigure();
    }
    if (!gradient) {
        dc->EndPath();
        if (!m_closed || !filled || m_brush.lbStyle == BS_HOLLOW)
            dc->StrokePath();
        else
            dc->StrokeAndFillPath();
    }
    CRect fillRect = devBounds;
    if (m_ownGradientRect) {
        fillRect = CRect(SCalcul::Round(ElemLeft(m_gradientRect) / scale),
                         SCalcul::Round(ElemBottom(m_gradientRect) / scale),
                         SCalcul::Round(ElemRight(m_gradientRect) / scale),
                         SCalcul::Round(ElemTop(m_gradientRect) / scale));
    }
    FillGradientInClip(dc, fillRect);
    if (gradient) {
        dc->BeginPath();
        PolylineWithFallback(dc, pts);
        if (m_closed) dc->CloseFigure();
        dc->EndPath();
        dc->StrokePath();
    }
    ReleasePenBrush(dc);
}

// ---------------------------------------------------------------------------
// Feedback

void EPath::DrawXor(ElemView* view, CDC* dc, int rop)
{
    if (!dc) return;
    // The markers show on selected paths and under the node tools only.
    const bool toolShows = g_currentToolId == 2 || g_currentToolId == 30 || g_currentToolId == 31;
    if (!(IsSelected() || toolShows)) return;
    // Hidden markers: nothing to walk (a selection of thousands of paths
    // repaints without asking every node).
    if (view && !view->NodeMarkersShown()) return;
    const int oldRop = dc->SetROP2(rop);
    const int n = static_cast<int>(m_kinds.size());
    int p = 0;
    for (int i = 0; i < n; ++i) {
        const int kind = m_kinds[i];
        if (!(m_closed && i == n - 1)) DrawNodeMarker(*this, view, dc, i, p);
        p += (kind == kNodeBezier || kind == kNodeArc) ? 3 : 1;
    }
    dc->SetROP2(oldRop);
}

void DrawNodeMarker(EPath& path, ElemView* view, CDC* dc, int node, int point)
{
    // Nothing to show for a path that is neither selected nor edited: asked
    // first, as it is by far the most common answer during a repaint.
    const bool toolShows = g_currentToolId == 2 || g_currentToolId == 30 || g_currentToolId == 31;
    if (!(path.IsSelected() || toolShows)) return;
    if (view && !view->NodeMarkersShown()) return;
    RECT box{};
    if (dc) {
        dc->GetClipBox(&box);
        if (CRect(box).IsRectEmpty() && node != 0) return;
    }
    if (node < 0 || node >= static_cast<int>(path.m_kinds.size())) return;
    const int end = NodeEndPoint(path.m_kinds[node], point);
    if (end < 0 || end >= static_cast<int>(path.m_points.size())) return;
    const CPoint doc = path.m_points[end];
    if (!view) {
        path.DrawSquareHandle(nullptr, dc, doc.x, doc.y, 10, 0);
        return;
    }
    const CPoint dev = view->DocToDev(doc.x, doc.y);
    const bool inside = dev.x >= box.left && dev.x < box.right && dev.y >= box.top && dev.y < box.bottom;
    if (inside || node == 0) path.DrawSquareHandle(view, dc, doc.x, doc.y, 10, 0);
}

void DrawRubberBand(EPath& path, ElemView* view, CDC* dc, const CRect& clip, int rop)
{
    if (!dc) return;
    dc->SetROP2(rop);
    std::vector<CPoint> pts;
    if (!path.FlattenForScreen(view, pts, clip)) return;
    path.DrawPointArray(pts, dc, clip.left, clip.top, clip.right, clip.bottom);
}

void AnimateCut(EPath& path, ElemView* view, CDC* dc, void (*wait)(int))
{
    if (!dc || !view || path.m_kinds.empty()) return;
    auto pause = [wait](int ms) {
        if (wait) wait(ms);
    };
    dc->SelectStockObject(BLACK_BRUSH);
    const int oldRop = dc->SetROP2(kMarkerRop);
    // The outline in document units, long segments split one inch from their start.
    std::vector<CPoint> doc = FlattenDoc(path);
    std::vector<CPoint> pts;
    for (size_t i = 0; i < doc.size(); ++i) {
        if (i > 0) {
            const CPoint a = doc[i - 1], b = doc[i];
            const double len = std::hypot(double(b.x - a.x), double(b.y - a.y));
            if (len > 10000.0) {
                const double t = 10000.0 / len;
                pts.push_back(view->DocToDev(a.x + static_cast<int>((b.x - a.x) * t),
                                             a.y + static_cast<int>((b.y - a.y) * t)));
            }
        }
        pts.push_back(view->DocToDev(doc[i].x, doc[i].y));
    }
    const CSize client = view->ClientSize();
    auto visible = [&](CPoint p) { return p.x >= 0 && p.y >= 0 && p.x <= client.cx && p.y <= client.cy; };
    auto blink = [&](CPoint p, int ms) {
        dc->Ellipse(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
        pause(ms);
        dc->Ellipse(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
    };
    CPoint last;
    for (size_t i = 0; i < pts.size(); ++i) {
        const CPoint p = pts[i];
        if (i == 0) {
            last = p;
            if (visible(p)) blink(p, 300);
            continue;
        }
        if (std::abs(p.x - last.x) + std::abs(p.y - last.y) > 2) {
            last = p;
            if (visible(p)) blink(p, 10);
        }
        pause(10);
    }
    dc->SetROP2(oldRop);
    path.DrawDirectionMarks(view, dc);
}
