// The document's drawing passes.

#include "document/draw_pass.h"

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "document/doc.h"
#include "document/doc_util.h"
#include "document/draw_pass_hooks.h"
#include "document/services.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/raster_image.h"
#include "platform/strings.h"

namespace {

// The rule lives in a function-local static, built at the first call, so that even a static
// initialiser in another file can install one.
RenderPartsRule& PartsRule()
{
    static RenderPartsRule rule;
    return rule;
}

ExportDcOpener& DcOpener()
{
    static ExportDcOpener opener;
    return opener;
}

// Rectangles meet when they overlap or touch (both normalised).
bool Meet(const CRect& a, const CRect& b)
{
    // Equality counts as meeting, so a rectangle of no width, such as the bounds of a vertical
    // line, is still found by an area it lies in.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CRect Normalised(CRect r)
{
    r.NormalizeRect();
    return r;
}

bool LiveSelected(SElem* e)
{
    return !e->m_erased && e->m_selected;
}

// Sets the raster operation for a scope and puts the former one back on every way out. SetROP2
// answers 0 on failure, and then there is nothing to restore.
class RopScope {
public:
    RopScope(CDC* dc, int rop) : m_dc(dc), m_old(dc->SetROP2(rop)) {}
    ~RopScope()
    {
        if (m_old) m_dc->SetROP2(m_old);
    }
    RopScope(const RopScope&) = delete;
    RopScope& operator=(const RopScope&) = delete;

private:
    CDC* m_dc;
    int m_old;
};

// The walk of a drawing pass over [begin, end).
int DrawWalk(SDoc& doc, SElemList::iterator begin, SElemList::iterator end, DocView* view, CDC* dc,
             const CRect& clip, int rop, bool writeNumbers)
{
    // Without a view there are no start numbers, and the clip is taken to be in document units
    // already.
    const bool numbering = view && view->StartNumbersShown();
    const CRect area = view ? Normalised(view->DevToDocRect(clip)) : Normalised(clip);
    auto ahead = docutil::Ahead(begin, end, 4);
    // Paths are read ahead further in two steps: their fields three
    // elements ahead (the element itself came in at four), what those point
    // at one ahead.
    auto fields = docutil::Ahead(begin, end, 3), outline = docutil::Ahead(begin, end, 1);
    const auto asPath = [](SElem* e) { return typeid(*e) == typeid(EPath) ? static_cast<const EPath*>(e) : nullptr; };
    for (auto it = begin; it != end; ++it) {
        docutil::PrefetchAhead(ahead, end);
        if (fields != end) {
            if (const EPath* p = asPath(*fields)) PrefetchPathFields(*p);
            ++fields;
        }
        if (outline != end) {
            if (const EPath* p = asPath(*outline)) PrefetchPathOutline(*p);
            ++outline;
        }
        SElem* e = *it;
        if (e->m_erased) continue;
        // Taken before the bounds test, so an element outside the clip still uses up its number
        // and the visible numbers stay the same while the view scrolls. Erased elements use none.
        if (numbering) doc.m_workPoints.push_back(e->GetStartPoint());
        CRect b;
        e->GetBounds(&b, 1);
        b = Normalised(b);
        // An element whose bounds end at 98 still meets an area starting at 100, since 98 + 2
        // touches it.
        b.InflateRect(2, 2);
        if (Meet(b, area)) e->Draw(view, dc, clip.left, clip.top, clip.right, clip.bottom, rop);
    }
    // Numbers are written after the walk so that no later element covers them, and in transparent
    // mode so that their background does not blot out the drawing.
    if (numbering && writeNumbers) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        for (size_t i = 0; i < doc.m_workPoints.size(); ++i) {
            CString text;
            text.Format("%d", static_cast<int>(i + 1));
            const CPoint p = view->DocToDev(doc.m_workPoints[i].x, doc.m_workPoints[i].y);
            dc->TextOut(p.x, p.y, text);
        }
        dc->SetBkMode(oldMode);
    }
    // The callers clear m_workPoints first, so without numbering this is 0 even when elements were
    // drawn.
    return static_cast<int>(doc.m_workPoints.size());
}

// Where the walk of DrawElementRange begins and ends.
void WalkBounds(SElemList& list, SElem* first, SElem* stop, SElemList::iterator* begin, SElemList::iterator* end)
{
    *begin = list.begin();
    *end = list.end();
    // An element that is not in the list leaves its bound alone, and the walk then covers the
    // whole list.
    if (first && !stop) {
        auto it = std::find(list.begin(), list.end(), first);
        if (it != list.end()) *begin = it;
    } else if (stop && !first) {
        auto it = std::find(list.begin(), list.end(), stop);
        if (it != list.end()) *end = it;
    }
}

}  // namespace

// An empty rule brings back the default, in which each element contributes itself.
void SetRenderPartsRule(RenderPartsRule rule)
{
    PartsRule() = std::move(rule);
}

void SetExportDcOpener(ExportDcOpener opener)
{
    DcOpener() = std::move(opener);
}

int DrawElementRange(SDoc& doc, SElem* first, SElem* stop, DocView* view, CDC* dc, const CRect& clip,
                     SElemList& list, int rop)
{
    // Cleared before the dc is tested, so a call that draws nothing leaves no points of an earlier
    // pass behind.
    doc.m_workPoints.clear();
    if (!dc) return 0;
    CDrawBatch batch(dc);
    RopScope scope(dc, rop);
    SElemList::iterator begin, end;
    WalkBounds(list, first, stop, &begin, &end);
    return DrawWalk(doc, begin, end, view, dc, clip, rop, true);
}

int DrawListRange(SDoc& doc, int passKind, SElem* first, SElem* stop, DocView* view, CDC* dc,
                  const CRect& clip, SElemList& list, int rop)
{
    if (passKind != 1 && passKind != 2) return DrawElementRange(doc, first, stop, view, dc, clip, list, rop);
    doc.m_workPoints.clear();
    if (!dc) return 0;
    CDrawBatch batch(dc);
    RopScope scope(dc, rop);
    SElemList::iterator begin, end;
    WalkBounds(list, first, stop, &begin, &end);
    // Kinds 1 and 2 split the same range here. With A, B (selected), C, kind 1 draws A and kind 2
    // draws B and C, selected or not. With no live selected element this is end: kind 1 draws
    // everything and kind 2 nothing.
    auto firstSelected = std::find_if(begin, end, LiveSelected);
    if (passKind == 2) return DrawWalk(doc, firstSelected, end, view, dc, clip, rop, true);
    return DrawWalk(doc, begin, firstSelected, view, dc, clip, rop, false);
}

void DrawMarkers(SDoc& doc, DocView* view, CDC* dc, const CRect&, int rop)
{
    if (!dc || !view) return;
    dc->SetROP2(rop);
    const int count = static_cast<int>(doc.m_markers.size());
    // m_currentMarker counts from 1, and 0 stands for the last marker: of 4 markers, 2 highlights
    // index 1 and 0 highlights index 3.
    int highlighted = doc.m_currentMarker - 1;
    if (highlighted == -1) highlighted = count - 1;
    for (int i = 0; i < count; ++i) {
        const CPoint p = view->DocToDev(doc.m_markers[i].x, doc.m_markers[i].y);
        CPen pen(PS_SOLID, 1, i == highlighted ? RGB(128, 0, 0) : RGB(0, 0, 128));
        CPen* old = dc->SelectObject(&pen);
        dc->SelectStockObject(NULL_BRUSH);
        // Only the centre goes through DocToDev, so a marker keeps its size in pixels at every
        // zoom.
        dc->Ellipse(p.x - 5, p.y - 5, p.x + 5, p.y + 5);
        dc->MoveTo(p.x, p.y - 7);
        dc->LineTo(p.x, p.y + 7);
        dc->MoveTo(p.x - 7, p.y);
        dc->LineTo(p.x + 7, p.y);
        // The pen dies at the end of this turn of the loop, so it must leave the dc first.
        dc->SelectObject(old);
    }
}

void DrawElementsInRect(SDoc& doc, CDC* dc, const CRect& clip)
{
    if (!dc) return;
    // There is no view to convert with: the clip and the bounds are both in document units.
    const CRect area = Normalised(clip);
    for (SElem* e : doc.m_elements) {
        if (e->m_erased || !e->IsPrintable()) continue;
        CRect b;
        e->GetBounds(&b, 0);
        if (Meet(Normalised(b), area)) e->DrawPrintable(dc, g_drawScale, clip);
    }
}

int RenderSelectionBitmap(SDoc& doc, RenderProgress* progress, RasterImage* bitmap, int left, int bottom,
                          int right, int top, int offsetX, int offsetY, int fit)
{
    if (!bitmap || !bitmap->IsAllocated()) return 0;
    std::vector<SElem*> drawList;
    for (SElem* e : doc.m_elements) {
        if (e->m_erased) continue;
        if (!e->m_selected && !PrintingInProgress) continue;
        // A rule that answers true has put the parts into drawList itself; if it added none, the
        // element is left out.
        if (PartsRule() && PartsRule()(e, drawList)) continue;
        drawList.push_back(e);
    }
    if (drawList.empty()) return 0;

    std::unique_ptr<CImageDC> dc;
    // The lambda writes to the local dc by reference. That works because PixelsAside returns only
    // after the work has ended.
    auto open = [&] { dc = DcOpener() ? DcOpener()(*bitmap) : bitmap->CreateDC(); };
    if (progress)
        progress->PixelsAside(open);
    else
        open();
    if (!dc) {
        // Nothing was drawn: the caller must not take the image as rendered.
        GetDocApp().LogError(LoadStringId(kExportDcError));
        return 0;
    }
    if (progress) progress->SetRange(0, static_cast<int>(drawList.size()));
    bool cancelled = false;
    for (SElem* e : drawList) {
        if (progress) {
            progress->StepIt();
            // Cancelling is noticed between elements only; one already begun is drawn to its end.
            if (progress->Cancelled()) {
                cancelled = true;
                break;
            }
        }
        // The flag is raised for one element at a time, so StepIt and Cancelled run with the
        // caller's value.
        const bool saved = PrintingInProgress;
        PrintingInProgress = true;
        SRenderRecord rec;
        rec.first = 1;
        rec.bitmap = bitmap;
        rec.dc = dc.get();
        rec.left = left;
        // The record keeps its edges as element bounds do in a CRect: the document's bottom in the
        // top slot and its top in the bottom slot.
        rec.top = bottom;
        rec.right = right;
        rec.bottom = top;
        rec.offsetX = offsetX;
        rec.offsetY = offsetY;
        rec.fit = fit;
        // A picture is pixels drawn into pixels: aside, as the surface is.
        if (progress && e->IsBitmap())
            progress->PixelsAside([&] { e->DrawInBitmapDC(rec); });
        else
            e->DrawInBitmapDC(rec);
        PrintingInProgress = saved;
    }
    // Given up halfway, the picture is not written back: the caller drops it.
    const auto letGo = [&] { cancelled ? dc->Abandon() : dc->Release(); };
    if (progress)
        progress->PixelsAside(letGo);
    else
        letGo();
    return cancelled ? 0 : 1;
}
