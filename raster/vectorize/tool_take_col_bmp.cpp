/*
 * Turns a mouse click on a picture into vector outlines in the document. OnLButtonDown chooses, by
 * the whole-image flag and then by the mode, between tracing every region, tracing the clicked
 * region, photo cutting and centre lines. The two single-region picks let the bitmap's tracer fill
 * its m_contour buffer, which PathFromContour converts from half pixels to document units; the
 * buffer is cleared before the trace and again once it has been read. Steps that change pixels run
 * on a clone, so the document's picture keeps its own. A visible Contour Cut panel overrides the
 * mode and supplies tolerance and smoothing.
 */
#include "raster/vectorize/tool_take_col_bmp.h"

#include <cmath>
#include <memory>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "document/services.h"
#include "platform/imaging/raster_ops.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/photo_cut.h"
#include "view/view.h"

namespace {

constexpr UINT kMsgClickOnImage = 2682;
// Status-bar prompts: a click on a picture traces it; the frame's idle text.
constexpr UINT kPromptClickPicture = kMsgClickOnImage;
constexpr UINT kIdlePrompt = 57345;
constexpr UINT kNameFlat = 2413;
constexpr UINT kNameMedium = 2414;
constexpr UINT kNameCut = 2704;
constexpr UINT kUndoPhotoCut = 2705;
constexpr UINT kMsgGreyImagesOnly = 2706;

// Negative coordinates are raised to 0. In a picture 100 pixels wide, x = 100 becomes 99 and x =
// -3 becomes 0. The result is a readable pixel only if the picture has pixels, so callers check
// that first.
CPoint ClampToPicture(CPoint p, const RasterImage& img)
{
    // A point on the image's lower or right edge converts to one row or
    // column past the picture: read the last one instead.
    p.x = std::max(0, std::min(p.x, img.Width() - 1));
    p.y = std::max(0, std::min(p.y, img.Height() - 1));
    return p;
}

}  // namespace

SToolTakeColBmp::SToolTakeColBmp() : STool(kToolColBmp) {}

// One object serves the whole program, built on the first call, so mode, tolerance and flags carry
// over from one use of the tool to the next.
SToolTakeColBmp& TakeColBmpTool()
{
    static SToolTakeColBmp tool;
    return tool;
}

// Names are matched against the loaded string resources, not fixed text, so the caller must pass
// the same wording. The tolerance is stored even when the name is unknown. The centre-line mode
// cannot be chosen here.
void SToolTakeColBmp::SetModeByName(const CString& name, double tolerance)
{
    m_tolerance = tolerance;
    if (name.CompareNoCase(LoadStringId(kNameFlat)) == 0)
        m_mode = kFlat;
    else if (name.CompareNoCase(LoadStringId(kNameMedium)) == 0)
        m_mode = kMedium;
    else if (name.CompareNoCase(LoadStringId(kNameCut)) == 0)
        m_mode = kCut;
    else
        m_mode = kFlat;
}

// A panel left visible would make the next click with this tool a magic contour whatever mode was
// set, see OnLButtonDown.
void SToolTakeColBmp::Deactivate(SView*, CDC*)
{
    if (g_pContourCutPanel && g_pContourCutPanel->IsPanelVisible()) g_pContourCutPanel->HidePanel();
}

// Only raises a flag; the whole-image passes look at it through Poll, which overwrites it with the
// progress window's answer when there is such a window.
void SToolTakeColBmp::OnKeyUp(SView*, CDC*, UINT key, UINT, UINT)
{
    if (key == VK_ESCAPE) m_cancel = 1;
}

CPoint SToolTakeColBmp::PixelToDocPoint(int px, int py, int r0, int r1, int r2, int r3, int width, int height)
{
    CPoint p;
    rastertool::PixelToDocPoint(&p, px, py, r0, r1, r2, r3, width, height);
    return p;
}

// Pixel size comes from source and placement from image, so the contour of an enlarged copy still
// lands on the original's rectangle. The caller owns the new path.
EPath* SToolTakeColBmp::PathFromContour(const EBitmap& source, const EBitmap& image, int scale) const
{
    const std::vector<CPoint>& contour = source.m_contour;
    if (contour.empty()) return nullptr;
    const CRect& r = image.m_placement;  // left, lower (top slot), right, upper (bottom slot)
    const RasterImage& img = source.m_pImage->m_bitmap;  // the traced pixels (maybe enlarged)
    CRect bounds;
    const_cast<EBitmap&>(image).GetBounds(&bounds, FALSE);
    auto* path = new EPath();
    path->m_points.reserve(contour.size());
    path->m_kinds.reserve(contour.size());
    for (std::size_t i = 0; i < contour.size(); ++i) {
        // The picture's size is multiplied by scale to match the contour's units: at scale 2 a
        // picture 100 pixels wide counts as 200, and contour x = 100 falls halfway across.
        CPoint p = PixelToDocPoint(contour[i].x, contour[i].y, r.left, r.top, r.right, r.bottom,
                                   img.Width() * scale, img.Height() * scale);
        // The converted point lies one picture width to the right, which is the place beside the
        // image. For a placement from 1000 to 3000, taking off 2000 brings it back over the
        // picture.
        if (m_placeOnImage) p.x -= r.right - r.left;
        // The converted y counts from the picture's lower edge, so that edge's own position is
        // added.
        p.y += ElemBottom(bounds);
        path->m_points.push_back(p);
        path->m_kinds.push_back(i == 0 ? 0 : 1);
    }
    return path;
}

// A non-null result has allocated pixels, which the pick methods rely on when they dereference
// m_pImage unchecked. A picture without pixels gives null with no further message from here.
EBitmap* SToolTakeColBmp::FindImageAt(SView* view, int x, int y) const
{
    if (!view || !view->GetDocument()) return nullptr;
    EBitmap* image = rastertool::PictureClickedOrExplain(view, x, y, kMsgClickOnImage);
    if (image && (!image->m_pImage || !image->m_pImage->m_bitmap.IsAllocated())) return nullptr;
    return image;
}

namespace {

// Outlines placed beside a picture the user zoomed on fall out of the
// window: the view widens to take them in with what it showed (Previous
// zoom goes back).
void BringSelectionIntoView(SView* view)
{
    SDoc* doc = view->GetDocument();
    if (!doc) return;
    // Relies on VectorizeClickedBitmap having left just the new outlines selected. With nothing
    // selected the rectangle is null and the view stays put.
    CRect selection = doc->GetSelectionBounds(false, 0, false);
    selection.NormalizeRect();
    if (selection.IsRectNull()) return;
    const CSize client = view->ClientSize();
    CRect shown(view->DevToDocX(0), view->DevToDocY(client.cy), view->DevToDocX(client.cx), view->DevToDocY(0));
    // Device and document y may run in opposite directions; ordering the edges makes the
    // containment test below valid either way.
    shown.NormalizeRect();
    if (shown.left <= selection.left && selection.right <= shown.right && shown.top <= selection.top &&
        selection.bottom <= shown.bottom)
        return;
    // A view showing x from 0 to 1000 and outlines from 1500 to 2500 give an area from 0 to 2500.
    CRect both;
    both.UnionRect(shown, selection);
    view->SetViewArea(both, true);
    view->InvalidateArea(nullptr, TRUE);
}

}  // namespace

void SToolTakeColBmp::ShowPrompt()
{
    if (auto& prompt = rastertool::GetHooks().statusPrompt) prompt(kPromptClickPicture);
}

void SToolTakeColBmp::OnLButtonDown(SView* view, CDC*, UINT flags, int x, int y)
{
    ContourCutPanel* panel = g_pContourCutPanel;
    const bool panelDriven = panel && panel->IsPanelVisible();
    const int savedPlacement = m_placeOnImage;
    // The panel works on one region at a time, so it forces the magic contour and clears the
    // whole-image flag. Of the settings changed here, only the placement flag is put back after
    // the pick.
    if (panelDriven) {
        panel->m_clickPoint = CPoint(x, y);
        panel->m_clickFlags = flags;
        panel->m_lastPosition = 0;
        panel->SetOffsetPosition(200);
        m_placeOnImage = 1;
        m_mode = kMedium;
        m_wholeImage = 0;
    }
    if (m_wholeImage) {
        // A click beside every picture explains itself and leaves the tool
        // waiting for one.
        if (VectorizeClickedBitmap(view, x, y)) {
            // Reached whenever a picture was under the click, even if its tracing was cancelled or
            // declined.
            SetCurrentTool(view, nullptr, kToolSel, TRUE);
            BringSelectionIntoView(view);
            if (auto& prompt = rastertool::GetHooks().statusPrompt) prompt(kIdlePrompt);
        }
        if (panelDriven) m_placeOnImage = savedPlacement;
        return;
    }
    EBitmap* image = FindImageAt(view, x, y);
    // FindImageAt has already dealt with a miss. A mode without a branch here, such as kAutomatic,
    // leaves the picture untouched.
    if (image) {
        if (m_mode == kFlat)
            PickExactColour(view, image, x, y);
        else if (m_mode == kMedium)
            PickMagicContour(view, image, x, y);
        else if (m_mode == kCut)
            PickPhotoCut(view, image);
        else if (m_mode == kCentreLine)
            PickCentreLines(view, image);
    }
    if (panelDriven) m_placeOnImage = savedPlacement;
}

// Expects a finished path: its bounds decide which area is repainted, so points must be fitted and
// bounds recalculated before the call.
void SToolTakeColBmp::AddTracedPath(SView* view, EPath* path)
{
    SDoc* doc = view->GetDocument();
    doc->AddElement(path, true);
    CRect b;
    path->GetBounds(&b, FALSE);
    doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

void SToolTakeColBmp::PickExactColour(SView* view, EBitmap* image, int x, int y)
{
    const RasterImage& img = image->m_pImage->m_bitmap;
    const CPoint doc = view->DevToDoc(x, y);
    const CPoint px = ClampToPicture(image->DocToPixelInRect(doc, image->m_placement, img.Width(), img.Height()), img);
    const COLORREF colour = img.GetPixelColor(px.x, px.y);
    rastertool::WaitCursor wait;
    // Moves to the right end of the clicked run, so the trace starts on a pixel bordering another
    // colour or the picture's edge. In a row A A A B, a click on column 0 starts at column 2.
    int column = px.x;
    while (column + 1 < img.Width() && img.GetPixelColor(column + 1, px.y) == colour) ++column;
    image->m_contour.clear();
    // The region's border along the pixel edges, in half pixels.
    if (image->TraceColorEdges(nullptr, column, px.y, colour)) {
        EPath* path = PathFromContour(*image, *image, 2);
        path->RemoveShortSteps(0);
        path->RecalcBounds(1);
        path->SetPenColor(CurrentPen.lopnColor, 0);
        path->SetBrushColor(colour, 0);
        // Must be read before the buffer is cleared below.
        path->m_closed = image->m_contour.front() == image->m_contour.back();
        AddTracedPath(view, path);
    }
    image->m_contour.clear();
}

void SToolTakeColBmp::PickMagicContour(SView* view, EBitmap* image, int x, int y)
{
    ContourCutPanel* panel = g_pContourCutPanel;
    const bool panelDriven = panel && panel->IsPanelVisible();
    std::unique_ptr<EBitmap> copy;
    EBitmap* source = image;
    if (panelDriven) {
        // Smoothing alters pixels, so the panel's picks trace a clone and the document's picture
        // stays sharp.
        copy.reset(static_cast<EBitmap*>(image->Clone()));
        if (panel->m_smoothing > 1) copy->m_pImage->m_bitmap.Smooth(panel->m_smoothing);
        m_tolerance = panel->m_tolerance;
        source = copy.get();
    }
    const RasterImage& img = source->m_pImage->m_bitmap;
    if (!img.IsAllocated()) return;
    const CPoint doc = view->DevToDoc(x, y);
    const CPoint px = ClampToPicture(image->DocToPixelInRect(doc, image->m_placement, img.Width(), img.Height()), img);
    const COLORREF reference = img.GetPixelColor(px.x, px.y);
    int column = px.x;
    // Each pixel is compared with the clicked one, not with its neighbour, so a slow gradient ends
    // the run once it has drifted too far from the reference.
    while (column + 1 < img.Width() && EBitmap::ColorWithinTolerance(img.GetPixelColor(column + 1, px.y), reference, m_tolerance))
        ++column;
    rastertool::WaitCursor wait;
    source->m_contour.clear();
    // The region's border along the pixel edges, in half pixels.
    if (!source->TraceToleranceEdges(nullptr, column, px.y, reference, static_cast<unsigned>(m_tolerance))) {
        source->m_contour.clear();
        return;
    }
    EPath* path = PathFromContour(*source, *image, 2);
    path->RemoveShortSteps(2);
    SDoc* document = view->GetDocument();
    if (panelDriven) {
        if (panel->m_smoothing > 5) {
            path->RemoveSuperfluousPoints(6, true);
            // MergeShortSegments takes a pointer, so it gets a local copy and cannot change the
            // panel's slider value.
            int tolerance = panel->m_tolerance;
            path->MergeShortSegments(&tolerance, 0, 1);
            path->ConvertToArcs(10);
        }
        // The previous pick's outline was left selected: this one replaces it.
        document->DeleteSelection(view);
        path->SetBrushStyle(1, 0);
        path->SetPenStyle(5, 0);
        path->SetPenWidth(5, 0);
        path->Select(1);
    }
    if (s_fontIdentificationOpen && s_fontIdentificationOpen()) {
        path->RemoveSuperfluousPoints(6, true);
        int tolerance = 10;
        path->MergeShortSegments(&tolerance, 0, 1);
    }
    path->RecalcBounds(1);
    path->SetPenColor(CurrentPen.lopnColor, 0);
    path->SetBrushColor(reference, 0);
    // Closedness is taken from the raw contour, before the buffer is cleared and the clone freed.
    // After copy.reset(), source and img must not be used in a panel pick.
    path->m_closed = source->m_contour.front() == source->m_contour.back();
    source->m_contour.clear();
    copy.reset();
    AddTracedPath(view, path);
    // Recorded whenever the panel object exists, even hidden. The panel only refers to the path,
    // which has been handed to the document.
    if (panel) panel->m_traced = path;
}

void SToolTakeColBmp::PickPhotoCut(SView* view, EBitmap* image)
{
    SDoc* doc = view->GetDocument();
    std::unique_ptr<EBitmap> copy(static_cast<EBitmap*>(image->Clone()));
    const RasterImage& img = copy->m_pImage->m_bitmap;
    // Checked before the path is allocated or the undo history touched, so a refused colour
    // picture leaves nothing to clean up.
    if (img.BitsPerPixel() != 1 && imaging::GreyscaleKind(img) <= 0) {
        AfxMessageBox(kMsgGreyImagesOnly, MB_OK);
        return;
    }
    const photo_cut::Arguments a = photo_cut::ReadArguments();
    auto* path = new EPath();
    std::unique_ptr<OperationProgress> progress;
    if (s_photoCutProgress) progress = s_photoCutProgress();
    const bool built = copy->BuildPhotoCutPath(path, a.lines, a.minWhite, a.minBlack, a.offset, progress.get());
    progress.reset();
    if (!built) {
        // Refused or cancelled: the history keeps no empty step.
        delete path;
        return;
    }
    // The step opens on the image itself, which the hatching leaves as it
    // is; the hatch line joins it, so that one Undo takes it away.
    const bool step = g_nbImageUndo > 0;
    // With undo switched off (a count of 0) nothing is saved and AddElement receives true instead
    // of false.
    if (step) doc->SaveElementForUndo(image, false, kUndoPhotoCut, true);
    doc->AddElement(path, !step);
    CRect b;
    path->GetBounds(&b, FALSE);
    doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

void SToolTakeColBmp::PickCentreLines(SView* view, EBitmap* image)
{
    SDoc* doc = view->GetDocument();
    std::unique_ptr<EBitmap> copy(static_cast<EBitmap*>(image->Clone()));
    if (g_nbImageUndo > 0) doc->SaveElementForUndo(image, false, kUndoPhotoCut, true);
    // The reduction to one bit is made on the clone, so the document's picture keeps its depth.
    if (copy->m_pImage->m_bitmap.BitsPerPixel() != 1) copy->SetColorResolution(1, 1);
    if (!copy->VectorizeCenterLines(*doc, m_placeOnImage)) return;
    RasterImage& img = copy->m_pImage->m_bitmap;
    // Bits are rounded up to whole bytes: 100 pixels at 8 bits give 100, at 1 bit 13.
    // OutlineBlackShapes uses this as its column count, which equals the width only at one byte a
    // pixel, so the depth is read after the centre-line pass.
    const int bytesPerRow = (img.Width() * img.BitsPerPixel() + 7) / 8;
    CRect b;
    copy->GetBounds(&b, FALSE);
    OutlineBlackShapes(view, img, bytesPerRow, img.Height(), b.left, ElemBottom(b), b.right, ElemTop(b));
    CRect area = b;
    // Outlines beside the picture lie one width to the right: for a picture from 0 to 2000, the
    // repainted area runs from 0 to 4000.
    if (!m_placeOnImage) area.right += b.right - b.left;
    doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}
