#include "view/print_job.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/elem.h"
#include "elements/shapes/template.h"
#include "document/draw_pass.h"
#include "platform/gfx/raster_image.h"
#include "view/view.h"

namespace printing {

namespace {

// Element rectangles (left, bottom, right, top) in order.
CRect Ordered(const CRect& r) {
  return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
               std::max(r.top, r.bottom));
}

// The screen's outlines-only display is the screen's: the paper gets the
// fills and pens themselves. Put back when the page is drawn.
class OutlinesOnlyOff {
 public:
  OutlinesOnlyOff() : outlines_(WireframeMode) { WireframeMode = false; }
  ~OutlinesOnlyOff() { WireframeMode = outlines_; }

 private:
  bool outlines_;
};

// The printing state the elements read, put back when the page is drawn.
class PrintState {
 public:
  explicit PrintState(double unitsPerPixel)
      : printing_(PrintingInProgress), scale_(g_drawScale), units_(PrinterUnitsPerPixel) {
    PrintingInProgress = true;
    g_drawScale = unitsPerPixel;
    PrinterUnitsPerPixel = unitsPerPixel;
  }
  ~PrintState() {
    PrintingInProgress = printing_;
    g_drawScale = scale_;
    PrinterUnitsPerPixel = units_;
  }

 private:
  bool printing_;
  double scale_, units_;
  OutlinesOnlyOff outlines_;
};

// The page image in force while one page is drawn, put away afterwards.
class PageImageInForce {
 public:
  PageImageInForce(RasterImage* image, const CRect& rect) : image_(PrintPageImage) {
    std::copy(std::begin(PrintPageRect), std::end(PrintPageRect), rect_);
    PrintPageImage = image;
    PrintPageRect[0] = rect.left;
    PrintPageRect[1] = rect.top;
    PrintPageRect[2] = rect.right;
    PrintPageRect[3] = rect.bottom;
  }
  ~PageImageInForce() {
    PrintPageImage = image_;
    std::copy(std::begin(rect_), std::end(rect_), PrintPageRect);
  }

 private:
  RasterImage* image_;
  int rect_[4];
};

}  // namespace

int PageImageResolution(const PrintGeometry& g) {
  const double printer = g.resolution > 0 ? g.resolution : 100;
  double res = std::min<double>(printer, kPageImageDpi);
  // The printable area and its inch of margin all round, at res.
  const double w = std::max(0.0, g.printableWidth) / printer, h = std::max(0.0, g.printableHeight) / printer;
  const double inches = (w + 2) * (h + 2);
  if (inches * res * res > kPageImagePixels) res = std::sqrt(kPageImagePixels / inches);
  return std::max(1, static_cast<int>(std::floor(res)));
}

namespace {

// Page image pixels per printer pixel.
double ImageScale(const RasterImage& image, const PrintGeometry& g) {
  const double printer = g.resolution > 0 ? g.resolution : 100;
  return image.XResolution() > 0 ? image.XResolution() / printer : 1.0;
}

}  // namespace

std::function<bool(RasterImage&, const PrintGeometry&)>& PageImageMaker() {
  static std::function<bool(RasterImage&, const PrintGeometry&)> maker = AllocatePageImage;
  return maker;
}

bool AllocatePageImage(RasterImage& image, const PrintGeometry& g) {
  const int res = PageImageResolution(g);
  const double k = res / (g.resolution > 0 ? g.resolution : 100);
  const int w = static_cast<int>(std::trunc(g.printableWidth * k)) + 2 * res;
  const int h = static_cast<int>(std::trunc(g.printableHeight * k)) + 2 * res;
  image.Free();
  if (w <= 2 * res || h <= 2 * res || !image.Create(w, h, 24)) return false;
  image.SetResolution(res, res);
  return true;
}

CRect RenderPageImage(SDoc& doc, RasterImage& image, const PageMapping& m, const PrintGeometry& g,
                      bool selectionOnly) {
  // The image's pixels are the page's printer pixels at the image's own
  // resolution, with a margin of an inch of pixels all round.
  const double k = ImageScale(image, g);
  const int res = image.XResolution() > 0 ? image.XResolution() : static_cast<int>(g.resolution > 0 ? g.resolution : 100);
  const double u = m.unitsPerPixel / k;  // document units per image pixel
  const double originX = m.originX * k, originY = m.originY * k;
  const double printableHeight = image.Height() - 2.0 * res;
  const int left = static_cast<int>(std::lround(-originX * u)) - static_cast<int>(std::lround(res * u));
  const int bottom = static_cast<int>(std::lround((originY - printableHeight) * u)) - static_cast<int>(std::lround(res * u));
  const CRect rect(left, bottom, left + static_cast<int>(std::lround(image.Width() * u)),
                   bottom + static_cast<int>(std::lround(image.Height() * u)));
  image.Fill(RGB(255, 255, 255));
  // Every live element, or the selected ones only, as they print.
  const OutlinesOnlyOff outlines;
  const bool saved = PrintingInProgress;
  PrintingInProgress = !selectionOnly;
  RenderSelectionBitmap(doc, nullptr, &image, rect.left, rect.top, rect.right, rect.bottom, 0, 0, 1);
  PrintingInProgress = saved;
  // The rectangle whose left and bottom the drawing elements take as the
  // image's origin, one inch of pixels inside its corner.
  return CRect(left + static_cast<int>(std::lround(res * u)), bottom + static_cast<int>(std::lround(res * u)),
               rect.right - static_cast<int>(std::lround(res * u)), rect.bottom - static_cast<int>(std::lround(res * u)));
}

PrintGeometry PrintGeometry::FromDC(const CDC& dc) {
  PrintGeometry g;
  g.resolution = dc.GetDeviceCaps(LOGPIXELSX);
  if (g.resolution <= 0) g.resolution = 100;
  // The printable area in pixels (its size in whole millimetres would make
  // the tiles of a poster overlap by up to a millimetre).
  g.printableWidth = dc.GetDeviceCaps(HORZRES);
  g.printableHeight = dc.GetDeviceCaps(VERTRES);
  g.offsetX = dc.GetDeviceCaps(PHYSICALOFFSETX);
  g.offsetY = dc.GetDeviceCaps(PHYSICALOFFSETY);
  g.physicalWidth = dc.GetDeviceCaps(PHYSICALWIDTH);
  g.physicalHeight = dc.GetDeviceCaps(PHYSICALHEIGHT);
  return g;
}

PagePlacement PlaceOnPage(const CRect& bounds, const PrintGeometry& g) {
  const double res = g.resolution > 0 ? g.resolution : 100;
  // The paper's lower-left corner, from the printable area's.
  const double bottomMargin = g.physicalHeight > 0 ? g.physicalHeight - g.offsetY - g.printableHeight : 0.0;
  PagePlacement at{-g.offsetX, -std::max(0.0, bottomMargin)};
  if (bounds.IsRectNull()) return at;
  const CRect b = Ordered(bounds);
  // Along one side: the drawing from lo to hi (pixels from the origin) on a
  // printable extent of `page`.
  auto moveIn = [](double lo, double hi, double origin, double page) {
    lo += origin;
    hi += origin;
    if (lo < 0) return origin - lo;
    if (hi > page && hi - lo <= page) return origin - (hi - page);
    return origin;
  };
  at.x = moveIn(b.left / 10000.0 * res, b.right / 10000.0 * res, at.x, g.printableWidth);
  at.y = moveIn(b.top / 10000.0 * res, b.bottom / 10000.0 * res, at.y, g.printableHeight);
  return at;
}

PosterGrid ComputePoster(const CRect& bounds, const PrintGeometry& g, const PagePlacement& at) {
  PosterGrid grid;
  const CRect b = Ordered(bounds);
  const double res = g.resolution > 0 ? g.resolution : 100;
  const double top = b.bottom / 10000.0 * res + at.y;
  const double right = b.right / 10000.0 * res + at.x;
  auto count = [](double extent, double page) {
    const long long whole = static_cast<long long>(std::trunc(page));
    if (whole <= 0 || extent <= 0) return 1;
    long long n = static_cast<long long>(std::trunc(extent / page));
    if (static_cast<long long>(std::trunc(extent)) % whole > 0) ++n;
    return static_cast<int>(std::clamp<long long>(n, 1, 10000));
  };
  grid.columns = count(right, g.printableWidth);
  grid.rows = count(top, g.printableHeight);
  return grid;
}

void PageTile(int page, int columns, int& column, int& row) {
  column = row = 1;
  if (columns <= 0 || page <= 0) return;
  row = (page + columns - 1) / columns;
  column = (page - 1) % columns + 1;
}

PageMapping MapPage(int c, int r, const PrintGeometry& g, const PagePlacement& at) {
  PageMapping m;
  const double res = g.resolution > 0 ? g.resolution : 100;
  m.unitsPerPixel = 10000.0 / res;
  const double pw = g.printableWidth, ph = g.printableHeight;
  // The document's origin stands where the placement puts it on the first
  // page's printable area; the tiles join without a gap.
  m.originX = std::trunc(at.x - (c - 1) * pw);
  m.originY = std::trunc((r - 1) * ph + ph - at.y);
  const double u = m.unitsPerPixel;
  m.docClip = Ordered(CRect(static_cast<int>(std::floor((0 - m.originX) * u)), static_cast<int>(std::floor((m.originY - ph) * u)),
                            static_cast<int>(std::ceil((pw - m.originX) * u)), static_cast<int>(std::ceil(m.originY * u))));
  return m;
}

PageMapping MapFitted(const CRect& bounds, const PrintGeometry& g) {
  PageMapping m;
  const double res = g.resolution > 0 ? g.resolution : 100;
  const double upp = 10000.0 / res;
  const CRect b = Ordered(bounds);
  const double pageW = std::trunc(g.printableWidth / res * 10000.0), pageH = std::trunc(g.printableHeight / res * 10000.0);
  const double bw = b.Width() != 0 ? b.Width() : 10000.0, bh = b.Height() != 0 ? b.Height() : 10000.0;
  double f = std::min(pageW / bw, pageH / bh);
  if (!(f > 0)) f = 1.0;
  // The drawing scaled by f about its lower-left corner and centred on the
  // page, as document units on a page whose lower-left is (0, 0).
  const double s = upp / f;
  m.unitsPerPixel = s;
  m.originX = (pageW / 2 - bw * f / 2) / upp - b.left / s;
  m.originY = std::trunc(g.printableHeight) + b.top / s - (pageH / 2 - bh * f / 2) / upp;
  m.docClip = b;
  return m;
}

CRect PrintBounds(SDoc& doc, bool selectionOnly) {
  return Ordered(selectionOnly ? doc.GetSelectionBounds(true, 0, true) : doc.GetDocumentBounds(true, true));
}

namespace {

// Draws the elements of the list on a prepared page, each through its own
// printable drawing: one logical unit per printer pixel, y upward, the
// document's origin at the page's origin pixel, each element given the
// document units of a pixel. A page drawn into an image outside the
// preview (no printer) shows a shadow as the screen draws it, through a view
// of the page.
void DrawList(SDoc& doc, CDC& dc, const PageMapping& m, SElemList& list) {
  PrintState state(m.unitsPerPixel);
  const int w = std::max(1, dc.GetDeviceCaps(HORZRES)), h = std::max(1, dc.GetDeviceCaps(VERTRES));
  const double u = m.unitsPerPixel;
  SView page(&doc, nullptr);
  page.m_sx = page.m_sy = u;
  page.m_ox = static_cast<int>(std::lround(-m.originX * u));
  page.m_oy = 0;
  page.SetClientSize(w, h);
  page.m_flipH = static_cast<int>(std::lround(m.originY));
  page.m_showPage = 0;
  page.m_showGrid = 0;
  const bool asOnScreen = !dc.IsPrinting() && !PrintPreviewInProgress;
  const int saved = dc.SaveDC();
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  // Nothing beyond the printable area: the next tile prints it.
  dc.IntersectClipRect(0, 0, w, h);
  // A page mapped without a document rectangle (the logo library's) draws
  // every element it is given.
  const CRect clip = m.docClip.IsRectNull() ? CRect(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2) : Ordered(m.docClip);
  for (SElem* e : list) {
    CRect b;
    e->GetBounds(&b, 0);
    b = Ordered(b);
    if (!(b.left <= clip.right && clip.left <= b.right && b.top <= clip.bottom && clip.top <= b.bottom)) continue;
    const int one = dc.SaveDC();
    if (asOnScreen && e->IsShadow()) {
      e->Draw(&page, &dc, 0, 0, w, h, R2_COPYPEN);
    } else {
      dc.SetMapMode(MM_ANISOTROPIC);
      dc.SetWindowExt(1, 1);
      dc.SetViewportExt(1, -1);
      dc.SetViewportOrg(static_cast<int>(std::lround(m.originX)), static_cast<int>(std::lround(m.originY)));
      e->DrawPrintable(&dc, u, clip);
    }
    dc.RestoreDC(one);
  }
  dc.RestoreDC(saved);
  dc.SetMapMode(MM_TEXT);
  doc.m_workPoints.clear();
}

bool Printed(SElem* e, bool selectionOnly) {
  return !e->m_erased && e->IsPrintable() && (!selectionOnly || e->m_selected);
}

}  // namespace

void DrawPage(SDoc& doc, CDC& dc, const PageMapping& m, bool selectionOnly) {
  SElemList list;
  for (SElem* e : doc.m_elements)
    if (Printed(e, selectionOnly)) list.push_back(e);
  DrawList(doc, dc, m, list);
}

CPoint PageOffset(int c, int r, const PrintGeometry& g, const PagePlacement& at) {
  // The page maps the document as the standard pass maps it: its elements,
  // moved by the offset, stand where the first page shows what that page
  // shows. Across, the page's view origin is a whole number of document
  // units; up, the page's origin is a whole number of pixels.
  const PageMapping first = MapPage(1, 1, g, at), page = MapPage(c, r, g, at);
  const double u = first.unitsPerPixel;
  return CPoint(static_cast<int>(std::lround(-page.originX * u) - std::lround(-first.originX * u)),
                static_cast<int>(std::lround((page.originY - first.originY) * u)));
}

MovedPage MapMovedPage(int c, int r, const PrintGeometry& g, const PagePlacement& at) {
  MovedPage page;
  page.mapping = MapPage(1, 1, g, at);
  page.offset = PageOffset(c, r, g, at);
  return page;
}

int DrawMovedPage(SDoc& doc, CDC& dc, const MovedPage& page, bool selectionOnly) {
  // The page's rectangle where the elements stand, with a pixel to spare.
  const int spare = static_cast<int>(std::ceil(page.mapping.unitsPerPixel)) + 2;
  CRect onPage = page.mapping.docClip;
  onPage.OffsetRect(page.offset.x, page.offset.y);
  onPage.InflateRect(spare, spare);
  std::vector<std::unique_ptr<SElem>> copies;
  SElemList list;
  for (SElem* e : doc.m_elements) {
    if (!Printed(e, selectionOnly)) continue;
    CRect b;
    e->GetBounds(&b, TRUE);
    b = Ordered(b);
    if (b.right < onPage.left || b.left > onPage.right || b.bottom < onPage.top || b.top > onPage.bottom) continue;
    std::unique_ptr<SElem> copy(e->Clone());
    if (!copy) continue;
    if (copy->IsTemplate())
      static_cast<CTemplate*>(copy.get())->MoveWithContent(page.offset.x, page.offset.y, 0, 0);
    else
      copy->Move(page.offset.x, page.offset.y, 0, 0);
    list.push_back(copy.get());
    copies.push_back(std::move(copy));
  }
  DrawList(doc, dc, page.mapping, list);
  return static_cast<int>(list.size());
}

PageRange PagesToPrint(SDoc& doc, const PrintGeometry& g, const PrintOptions& o) {
  PageRange range;
  if (o.fitToPage) return range;
  const CRect bounds = PrintBounds(doc, o.selectionOnly);
  range.at = PlaceOnPage(bounds, g);
  range.grid = ComputePoster(bounds, g, range.at);
  const int total = range.grid.columns * range.grid.rows;
  range.first = std::clamp(o.fromPage, 1, total);
  range.last = std::clamp(std::min(o.toPage, total), range.first, total);
  return range;
}

int PrintDocument(SDoc& doc, const PrinterSetup& setup, const PrintOptions& o) {
  CPrinterDC dc;
  if (!dc.Create(setup)) return -1;
  const PrintGeometry g = PrintGeometry::FromDC(dc);
  const PageRange range = PagesToPrint(doc, g, o);
  if (dc.StartDoc(setup.documentName.c_str()) <= 0) return -1;
  // Shadows print from an image of the page, rendered as the screen
  // renders them: the printer gives no pixels to darken.
  RasterImage pageImage;
  if (doc.HasEffectElements() && !PageImageMaker()(pageImage, g) && o.effectsLeftOut) o.effectsLeftOut();
  int printed = 0;
  for (int page = range.first; page <= range.last; ++page) {
    if (o.cancelled && o.cancelled()) break;
    if (o.goOn && !o.goOn(printed, range.last - range.first + 1)) break;
    if (dc.StartPage() <= 0) break;
    PageMapping m;
    int c = 1, r = 1;
    if (o.fitToPage) {
      m = MapFitted(PrintBounds(doc, o.selectionOnly), g);
    } else {
      PageTile(page, range.grid.columns, c, r);
      m = MapPage(c, r, g, range.at);
    }
    const bool moving = o.moveElements && !o.fitToPage;
    const MovedPage moved = MapMovedPage(c, r, g, range.at);
    auto draw = [&] {
      if (moving)
        DrawMovedPage(doc, dc, moved, o.selectionOnly);
      else
        DrawPage(doc, dc, m, o.selectionOnly);
    };
    if (pageImage.IsAllocated()) {
      // The moved copies read the page image where they stand.
      CRect rect = RenderPageImage(doc, pageImage, m, g, o.selectionOnly);
      if (moving) rect.OffsetRect(-moved.offset.x, -moved.offset.y);
      PageImageInForce inForce(&pageImage, rect);
      draw();
    } else {
      draw();
    }
    dc.EndPage();
    ++printed;
  }
  if (dc.EndDoc() <= 0) return -1;
  return printed;
}

}  // namespace printing
