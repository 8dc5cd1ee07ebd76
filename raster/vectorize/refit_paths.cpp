// Refitting traced outlines: each traced path keeps the contour it was
// traced from, so a change of fitting can be applied again at any time.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"

namespace {

constexpr UINT kCaptionWorking = 2026;  // "En travail......"
constexpr UINT kUndoTransformation = 2432;
// Nothing to refit: the traced outlines are to be selected first.
constexpr UINT kMsgSelectTracedOutlines = 91760;
// The fitting resolution of a refit (the interactive pass uses the image's).
constexpr int kRefitResolution = 150;

bool Live(SElem* e)
{
    if (e->m_erased) return false;
    CRect b;
    e->GetBounds(&b, FALSE);
    return std::abs(b.right - b.left) >= 5 && std::abs(b.bottom - b.top) >= 5;
}

// A selected traced outline that keeps enough of its contour to be refitted.
bool Refittable(SElem* e)
{
    return Live(e) && e->IsSelected() && e->IsPath() && static_cast<EPath*>(e)->m_tracedPoints.size() >= 4;
}

}  // namespace

void SToolTakeColBmp::RefitSelectedPaths(SView* view)
{
    SDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc) return;
    if (std::none_of(doc->m_elements.begin(), doc->m_elements.end(), Refittable)) {
        // Said rather than done silently: the button works on the selection.
        AfxMessageBox(kMsgSelectTracedOutlines, MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::unique_ptr<CProgressSink> progress;
    if (auto& hook = rastertool::GetHooks().progress) progress = hook(view, kCaptionWorking);
    if (progress) {
        progress->SetRange(0, doc->CountSelected() + 1);
        progress->StepIt();
    }
    CRect area(0, 0, 0, 0);
    bool any = false;
    // A copy of the list: recording an undo state must not disturb the walk.
    const SElemList elements = doc->m_elements;
    for (SElem* e : elements) {
        if (!Live(e) || !e->IsSelected() || !e->IsPath()) continue;
        if (progress) progress->StepIt();
        auto* path = static_cast<EPath*>(e);
        if (path->m_tracedPoints.size() < 4) continue;
        // The path as it was: one undo step for the whole refit.
        doc->SaveElementForUndo(path, false, kUndoTransformation, !any);
        const std::vector<CPoint> raw = path->m_tracedPoints;
        path->m_points = raw;
        path->m_kinds.assign(raw.size(), 1);
        path->m_kinds[0] = 0;
        // The translation of the path's last move since it was traced.
        path->ApplyMatrix(path->m_matrix, 1);
        path->RecalcBounds(1);
        path->MarkColourPickOutline();
        const bool corners = m_cornerDetection != 0;
        if (m_curve) path->RemoveSuperfluousPoints(6, corners);
        path->RemoveSuperfluousPoints(6, corners);
        if (m_bezier)
            path->TraceColourPick();
        else
            path->MergeSegmentsAndFitArcs(kRefitResolution, false, true, 0);
        // Fitting rebuilds the nodes; the raw contour stays for the next refit.
        path->m_tracedPoints = raw;
        CRect b;
        path->GetBounds(&b, FALSE);
        if (!any) {
            area = b;
            any = true;
        } else {
            area.left = std::min(area.left, b.left);
            area.right = std::max(area.right, b.right);
            area.top = std::min(area.top, b.top);
            area.bottom = std::max(area.bottom, b.bottom);
        }
    }
    progress.reset();
    if (!any) return;
    // Outlines fitted anew: the drawing is to be saved again.
    doc->SetModified(TRUE);
    CRect dev = view->DocToDevRect(ElemLeft(area), ElemBottom(area), ElemRight(area), ElemTop(area));
    view->InvalidateArea(&dev, TRUE);
}
