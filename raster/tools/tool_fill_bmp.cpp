#include "raster/tools/tool_fill_bmp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

namespace {

constexpr double kUnitsPerInch = 10000.0;

// The geometric pen painted into a picture: the current pen's style, caps and
// joins with a solid brush of its colour.
void MakeImagePen(CPen& pen, int xResolution) {
  LOGBRUSH pb{};
  pb.lbStyle = BS_SOLID;
  pb.lbColor = CurrentPen.lopnColor;
  pb.lbHatch = 3;
  const int style = static_cast<int>(CurrentPen.lopnStyle) & 0xF;
  pen.CreatePen(PS_GEOMETRIC | style | PenPanelCap | PenPanelJoin, SToolFillBmp::ImagePenWidth(xResolution), &pb);
}

// The repaint margin around a line or rectangle, in document units: the pen
// width, and never less than the width painted into the picture (a thin pen
// on a coarse picture covers whole pixels, and a level line would otherwise
// give an empty area that repaints nothing).
int PenMargin(const EBitmap* image) {
  const RasterImage& img = image->m_pImage->m_bitmap;
  const CRect& r = image->m_placement;
  const double unitsPerPixel = img.Width() > 0 ? std::abs(r.right - static_cast<double>(r.left)) / img.Width() : 1.0;
  const double painted = SToolFillBmp::ImagePenWidth(img.XResolution()) * unitsPerPixel;
  return std::max<int>({1, CurrentPen.lopnWidth.x, static_cast<int>(std::ceil(painted))});
}

}  // namespace

SToolFillBmp::SToolFillBmp() : STool(kToolPaintBmp) {}

SToolFillBmp& PaintTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<SToolFillBmp*>(FindTool(kToolPaintBmp));
}

int SToolFillBmp::ImagePenWidth(int xResolution) {
  const int style = static_cast<int>(CurrentPen.lopnStyle) & 0xF;
  const double w = CurrentPen.lopnWidth.x / kUnitsPerInch * xResolution;
  if ((style != PS_SOLID && style != PS_INSIDEFRAME) || w <= 1) return 1;
  if (w < 2) return 2;
  return static_cast<int>(w);
}

void SToolFillBmp::SetMode(const CString& name) {
  m_points.clear();
  const UINT ids[] = {kStrPaintPolygon, kStrPaintPoint, kStrPaintLine, kStrPaintRectangle};
  for (int mode = 0; mode < 4; ++mode) {
    CString text = LoadStringId(ids[mode]);
    text.MakeUpper();
    if (name == text) {
      m_mode = mode;
      return;
    }
  }
}

void SToolFillBmp::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  rastertool::ForEachImageUnder(view, x, y, [&](EBitmap*) {
    if (m_mode == kPolygon) {
      m_points.push_back(view->DevToDoc(x, y));
      if (!dc) return;
      if (m_points.size() == 1) {
        dc->SetPixelV(x, y, CurrentPen.lopnColor);
      } else {
        const CPoint a = view->DocToDev(m_points[m_points.size() - 2].x, m_points[m_points.size() - 2].y);
        const CPoint b = view->DocToDev(m_points.back().x, m_points.back().y);
        CPen dashed(PS_DASH, 1, CurrentPen.lopnColor);
        CPen* old = dc->SelectObject(&dashed);
        dc->MoveTo(a);
        dc->LineTo(b);
        dc->SelectObject(old);
      }
    } else if (m_mode == kLine && dc) {
      dc->SetPixelV(x, y, CurrentBrush.lbColor);
    }
  });
  m_rubberBand = (m_mode == kLine || m_mode == kRectangle) ? 1 : 0;
  m_dropped = 0;
  STool::OnLButtonDown(view, dc, flags, x, y);
}

// The outline of the line or rectangle from the down point to a client
// point, drawn over the view (a second drawing of the same outline rubs it
// out).
void SToolFillBmp::DrawBand(SView* view, CDC* dc, CPoint to) const {
  CPen pen(PS_SOLID, 1, CurrentPen.lopnColor);
  CBrush brush;
  brush.CreateSolidBrush(CurrentBrush.lbColor);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  const int rop = dc->SetROP2(R2_NOTXORPEN);  // also on the keys' device context
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  if (m_mode == kLine) {
    dc->MoveTo(d);
    dc->LineTo(to);
  } else if (m_mode == kRectangle) {
    CRect r(d, to);
    r.NormalizeRect();
    dc->Rectangle(&r);
  }
  dc->SetROP2(rop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

void SToolFillBmp::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_rubberBand && view && dc) {
    const CPoint& prev = Tools().currentPoint;
    DrawBand(view, dc, view->DocToDev(prev.x, prev.y));
    DrawBand(view, dc, CPoint(x, y));
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

// Escape drops the line or rectangle being dragged (its outline is rubbed
// out and the release paints nothing) or the corners of the polygon set so
// far.
void SToolFillBmp::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && view && m_rubberBand) {
    if (dc) {
      const CPoint& cur = Tools().currentPoint;
      DrawBand(view, dc, view->DocToDev(cur.x, cur.y));
    }
    if (m_mode == kLine) {  // the mark of the line's start
      const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
      CRect mark(d.x - 2, d.y - 2, d.x + 3, d.y + 3);
      view->InvalidateArea(&mark, TRUE);
    }
    m_rubberBand = 0;
    m_dropped = 1;
    return;
  }
  if (key == VK_ESCAPE && view && m_mode == kPolygon && !m_points.empty()) {
    m_points.clear();
    view->InvalidateArea(nullptr, TRUE);  // the dashed sides drawn so far
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolFillBmp::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_dropped) {  // Escape came first
    m_dropped = 0;
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (!image || !image->m_pImage || !image->m_pImage->m_bitmap.IsAllocated()) {
    if (m_mode == kLine || m_mode == kRectangle) m_rubberBand = 0;
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  SDoc* doc = view->GetDocument();
  RasterImage& img = image->m_pImage->m_bitmap;
  rastertool::OrientationGuard guard(image);
  if (m_mode != kPolygon) rastertool::RecordImageChange(doc, image);
  if (m_mode == kLine || m_mode == kRectangle) m_rubberBand = 0;
  const CPoint release = view->DevToDoc(x, y);
  const CPoint down = Tools().downPoint;
  CRect area;
  bool painted = false;
  if (m_mode != kPolygon) {
    std::unique_ptr<CImageDC> idc = img.CreateDC();
    if (idc) {
      rastertool::WaitCursor wait;
      if (m_mode == kPoint) {
        const CPoint p = image->DocToPixel(release);
        idc->SetPixelV(p.x, p.y, CurrentBrush.lbColor);
        const CPoint a = image->PixelToDoc(CPoint(p.x - 2, p.y - 2));
        const CPoint b = image->PixelToDoc(CPoint(p.x + 2, p.y + 2));
        area = CRect(a, b);
        area.NormalizeRect();
      } else {
        const CPoint p0 = image->DocToPixel(down), p1 = image->DocToPixel(release);
        CPen pen;
        MakeImagePen(pen, img.XResolution());
        idc->SetMiterLimit(PenPanelMiterLimit);
        CPen* oldPen = idc->SelectObject(&pen);
        if (m_mode == kLine) {
          idc->MoveTo(p0);
          idc->LineTo(p1);
        } else {
          LOGBRUSH lb = CurrentBrush;
          CBrush brush;
          brush.CreateBrushIndirect(&lb);
          CBrush* oldBrush = idc->SelectObject(&brush);
          CRect r(p0, p1);
          r.NormalizeRect();
          idc->Rectangle(&r);
          idc->SelectObject(oldBrush);
        }
        idc->SelectObject(oldPen);
        area = CRect(down, release);
        area.NormalizeRect();
        area.InflateRect(PenMargin(image), PenMargin(image));
      }
      idc->Release();
      painted = true;
    }
  }
  guard.Restore();
  if (painted) {
    CRect dev = view->DocToDevRect(area.left, area.top, area.right, area.bottom);
    dev.NormalizeRect();
    dev.InflateRect(1, 1);  // the rounding of the conversion
    view->InvalidateArea(&dev, TRUE);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolFillBmp::OnLButtonDblClk(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  EBitmap* image = rastertool::FindTopmostImage(view, x, y);
  if (image && m_mode == kPolygon && !m_points.empty() && image->m_pImage->m_bitmap.IsAllocated()) {
    rastertool::RecordImageChange(view->GetDocument(), image);
    rastertool::OrientationGuard guard(image);
    {
      rastertool::WaitCursor wait;
      std::vector<CPoint> points = m_points;
      image->StrokePolygonOnImage(points);
    }
    guard.Restore();
    rastertool::RepaintElement(view, image);
  }
  m_points.clear();
}
