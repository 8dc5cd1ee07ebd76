// Printing: the poster's pages, their tiles, fitted and selection prints, and
// what the printer receives, rendered back by Ghostscript and compared with
// our own pass of the same page.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <filesystem>

#include "elements/display_settings.h"
#include "elements/shapes/shadow.h"
#include "platform/gfx/raster_image.h"
#include "view/print_job.h"
#include "view_test_support.h"

namespace fs = std::filesystem;
using namespace printing;

namespace {

PrintGeometry Letter(double dpi, double marginInches) {
  PrintGeometry g;
  g.resolution = dpi;
  g.physicalWidth = 8.5 * dpi;
  g.physicalHeight = 11 * dpi;
  g.offsetX = g.offsetY = marginInches * dpi;
  g.printableWidth = g.physicalWidth - 2 * g.offsetX;
  g.printableHeight = g.physicalHeight - 2 * g.offsetY;
  return g;
}

// A filled black box with a thick pen (element rectangle corners in units).
EPath* Box(int l, int b, int r, int t) {
  EPath* p = MakePolyline({CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)}, true);
  p->SetBrushColor(RGB(0, 0, 0), 0);
  p->SetBrushStyle(0, 0);
  p->SetPenWidth(200, 0);
  p->RecalcBounds(1);
  return p;
}

struct Picture {
  QImage image;
  QRect ink;
  int inkCount = 0;
};

Picture Ink(const QImage& in) {
  Picture p;
  p.image = in.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < p.image.height(); ++y)
    for (int x = 0; x < p.image.width(); ++x)
      if (qGray(p.image.pixel(x, y)) < 128) {
        p.ink |= QRect(x, y, 1, 1);
        ++p.inkCount;
      }
  return p;
}

// Our pass of one page on the paper: the same mapping, shifted by the
// unprintable margin, into a white picture of the paper's size. (A bitmap
// made compatible with a fresh memory context is one bit deep, as that
// context's own: greys would come out black. The page is drawn in colour.)
Picture ScreenPass(SDoc& doc, const PageMapping& m, const PrintGeometry& g, bool selectionOnly) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  const int w = static_cast<int>(g.physicalWidth), h = static_cast<int>(g.physicalHeight);
  bitmap.CreateBitmap(w, h, 1, 32, nullptr);
  dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  PageMapping shifted = m;
  shifted.originX += g.offsetX;
  shifted.originY += g.offsetY;
  DrawPage(doc, dc, shifted, selectionOnly);
  // Nothing is printed in the paper's unprintable margins.
  const int l = static_cast<int>(g.offsetX), t = static_cast<int>(g.offsetY);
  const int pw = static_cast<int>(g.printableWidth), ph = static_cast<int>(g.printableHeight);
  dc.FillSolidRect(0, 0, w, t, RGB(255, 255, 255));
  dc.FillSolidRect(0, t + ph, w, h - t - ph, RGB(255, 255, 255));
  dc.FillSolidRect(0, 0, l, h, RGB(255, 255, 255));
  dc.FillSolidRect(l + pw, 0, w - l - pw, h, RGB(255, 255, 255));
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = dc.GetPixel(x, y);
      image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return Ink(image);
}

// The PDF's pages as Ghostscript draws them at the resolution.
std::vector<Picture> Rendered(const std::string& pdf, int dpi) {
  const fs::path dir = fs::path(pdf).parent_path() / (fs::path(pdf).stem().string() + "_pages");
  fs::remove_all(dir);
  fs::create_directories(dir);
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", QString("-r%1").arg(dpi),
                  QString::fromStdString("-sOutputFile=" + (dir / "page%d.png").string()), QString::fromStdString(pdf)});
  EXPECT_TRUE(gs.waitForFinished(60000));
  EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardError().toStdString();
  std::vector<Picture> pages;
  for (int i = 1; fs::exists(dir / ("page" + std::to_string(i) + ".png")); ++i)
    pages.push_back(Ink(QImage(QString::fromStdString((dir / ("page" + std::to_string(i) + ".png")).string()))));
  return pages;
}

// The same pages as Poppler's pdftoppm draws them (its page numbers are
// padded to the width of the last one).
std::vector<Picture> RenderedByPoppler(const std::string& pdf, int dpi) {
  const fs::path dir = fs::path(pdf).parent_path() / (fs::path(pdf).stem().string() + "_poppler");
  fs::remove_all(dir);
  fs::create_directories(dir);
  QProcess p;
  p.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", QString::fromStdString(pdf),
                       QString::fromStdString((dir / "page").string())});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Picture> pages;
  for (const fs::path& f : files) pages.push_back(Ink(QImage(QString::fromStdString(f.string()))));
  return pages;
}

// Same size and, when ours has ink, the same ink box within a pixel;
// false when there is no ink to compare further.
bool SameInkBox(const Picture& printed, const Picture& ours, const std::string& what) {
  EXPECT_EQ(printed.image.size(), ours.image.size()) << what;
  if (printed.image.size() != ours.image.size()) return false;
  if (ours.inkCount == 0) {
    EXPECT_EQ(printed.inkCount, 0) << what;
    return false;
  }
  EXPECT_LE(std::abs(printed.ink.left() - ours.ink.left()), 1) << what;
  EXPECT_LE(std::abs(printed.ink.right() - ours.ink.right()), 1) << what;
  EXPECT_LE(std::abs(printed.ink.top() - ours.ink.top()), 1) << what;
  EXPECT_LE(std::abs(printed.ink.bottom() - ours.ink.bottom()), 1) << what;
  return true;
}

// Same ink box within a pixel, at most 2 % of the ink pixels differing.
void ExpectSamePage(const Picture& printed, const Picture& ours, const std::string& what) {
  if (!SameInkBox(printed, ours, what)) return;
  int differ = 0;
  for (int y = 0; y < ours.image.height(); ++y)
    for (int x = 0; x < ours.image.width(); ++x)
      if ((qGray(printed.image.pixel(x, y)) < 128) != (qGray(ours.image.pixel(x, y)) < 128)) ++differ;
  EXPECT_LE(differ, ours.inkCount / 50) << what;
  if (::testing::Test::HasFailure()) {  // kept for a look
    const std::string base = (fs::path(PAVRINO_TEST_OUTPUT) / what).string();
    printed.image.save(QString::fromStdString(base + "_printed.png"));
    ours.image.save(QString::fromStdString(base + "_ours.png"));
  }
}

// The same for a page with soft shades (a shadow's edge fades over ten
// pixels, and two passes may round it one pixel apart): the same ink box
// within a pixel, and at most 2 % of the ink pixels whose grey is more than
// a tenth of the scale outside the greys of our pixel and its neighbours.
void ExpectSameShades(const Picture& printed, const Picture& ours, const std::string& what) {
  if (!SameInkBox(printed, ours, what)) return;
  int differ = 0;
  const int w = ours.image.width(), h = ours.image.height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int low = 255, high = 0;
      for (int j = std::max(0, y - 1); j <= std::min(h - 1, y + 1); ++j)
        for (int i = std::max(0, x - 1); i <= std::min(w - 1, x + 1); ++i) {
          low = std::min(low, qGray(ours.image.pixel(i, j)));
          high = std::max(high, qGray(ours.image.pixel(i, j)));
        }
      const int g = qGray(printed.image.pixel(x, y));
      if (g < low - 25 || g > high + 25) ++differ;
    }
  EXPECT_LE(differ, ours.inkCount / 50) << what;
  if (::testing::Test::HasFailure()) {  // kept for a look
    const std::string base = (fs::path(PAVRINO_TEST_OUTPUT) / what).string();
    printed.image.save(QString::fromStdString(base + "_printed.png"));
    ours.image.save(QString::fromStdString(base + "_ours.png"));
  }
}

// The mapping of a tile of the drawing printed at its real size, placed on
// the page as printing places it.
PageMapping RealSizePage(SDoc& doc, int column, int row, const PrintGeometry& g, bool selectionOnly = false) {
  return MapPage(column, row, g, PlaceOnPage(PrintBounds(doc, selectionOnly), g));
}

std::string Scratch(const std::string& name) {
  fs::create_directories(PAVRINO_TEST_OUTPUT);
  return (fs::path(PAVRINO_TEST_OUTPUT) / name).string();
}

PrinterSetup PdfSetup(const std::string& file, int dpi, double marginMm) {
  PrinterSetup s;
  s.pdfFile = file;
  s.dpi = dpi;
  s.paperWidthMm = 215.9;
  s.paperHeightMm = 279.4;
  s.marginMm = marginMm;
  fs::remove(file);
  return s;
}

}  // namespace

TEST(Printing, PosterColumnsAndRowsFollowTheDrawingsRightAndTopEdges) {
  // 100 dpi, half-inch margins: the printable area is 750 x 1000 pixels,
  // and the first page's starts at the document's origin.
  const PrintGeometry g = Letter(100, 0.5);
  struct Row {
    int right, top;  // printer pixels from the document's origin
    int columns, rows;
  };
  for (const Row& r : {Row{300, 300, 1, 1}, Row{750, 1000, 1, 1}, Row{751, 1000, 2, 1}, Row{1500, 2000, 2, 2},
                       Row{1501, 2001, 3, 3}, Row{-40, -40, 1, 1}}) {
    const CRect bounds(0, 0, r.right * 100, r.top * 100);
    const PosterGrid grid = ComputePoster(bounds, g);
    EXPECT_EQ(grid.columns, r.columns) << r.right;
    EXPECT_EQ(grid.rows, r.rows) << r.top;
  }
  struct Tile {
    int page, columns, column, row;
  };
  for (const Tile& t : {Tile{4, 3, 1, 2}, Tile{3, 3, 3, 1}, Tile{1, 3, 1, 1}, Tile{6, 3, 3, 2}, Tile{5, 1, 1, 5}}) {
    int c = 0, r = 0;
    PageTile(t.page, t.columns, c, r);
    EXPECT_EQ(c, t.column) << t.page;
    EXPECT_EQ(r, t.row) << t.page;
  }
}

TEST(Printing, TheDrawingKeepsItsPlaceOnThePaperUnlessItWouldLieInTheMargins) {
  // 100 dpi, half-inch margins: the printable area is 750 x 1000 pixels,
  // 50 pixels in from the paper's edges.
  const PrintGeometry g = Letter(100, 0.5);
  struct Row {
    CRect bounds;  // inches x 10000: left, bottom, right, top
    double x, y;   // the origin, pixels from the printable area's lower-left corner
    int columns, rows;
  };
  for (const Row& r : {Row{CRect(10000, 20000, 30000, 40000), -50, -50, 1, 1},      // inside: at its place
                       Row{CRect(0, 0, 30000, 40000), 0, 0, 1, 1},                 // in the margins: moved in
                       Row{CRect(-5000, 20000, 30000, 40000), 50, -50, 1, 1},      // left of the page
                       Row{CRect(60000, 90000, 82000, 108000), -70, -80, 1, 1},    // beyond the right and top
                       Row{CRect(0, 20000, 120000, 40000), 0, -50, 2, 1},          // wider than a page
                       Row{CRect(10000, 20000, 120000, 40000), -50, -50, 2, 1}}) { // the same, clear of the margin
    SCOPED_TRACE(r.bounds.right);
    const PagePlacement at = PlaceOnPage(r.bounds, g);
    EXPECT_NEAR(at.x, r.x, 1e-9);
    EXPECT_NEAR(at.y, r.y, 1e-9);
    const PosterGrid grid = ComputePoster(r.bounds, g, at);
    EXPECT_EQ(grid.columns, r.columns);
    EXPECT_EQ(grid.rows, r.rows);
  }
  // A page of paper without its size known: the printable area's corner.
  PrintGeometry unknown = g;
  unknown.physicalWidth = unknown.physicalHeight = 0;
  unknown.offsetX = unknown.offsetY = 0;
  const PagePlacement at = PlaceOnPage(CRect(10000, 20000, 30000, 40000), unknown);
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  // The mapping puts the origin there: device x of the origin and y of the
  // page's bottom edge.
  const PageMapping m = MapPage(1, 1, g, PlaceOnPage(CRect(10000, 20000, 30000, 40000), g));
  EXPECT_EQ(m.originX, -50);
  EXPECT_EQ(m.originY, 1050);
}

TEST(Printing, APosterOfThreeByTwoPagesMatchesOurPassOfEachPageAndLeavesTheDrawingAlone) {
  // At 100 dpi the boxes' one-pixel edges, which each renderer rounds its
  // own way, stay well under the pixels that may differ.
  constexpr int dpi = 100;
  const PrintGeometry g = Letter(dpi, 0.5);
  SDoc doc;
  // Boxes on every tile of a 3 x 2 poster (the printable area is 7.5 x 10 in),
  // one across the border of the first two pages.
  doc.AddElement(Box(10000, 10000, 30000, 40000), true);
  doc.AddElement(Box(60000, 50000, 100000, 60000), true);
  doc.AddElement(Box(90000, 20000, 140000, 30000), true);
  doc.AddElement(Box(160000, 110000, 200000, 150000), true);
  doc.AddElement(Box(20000, 120000, 50000, 190000), true);
  doc.AddElement(Box(120000, 160000, 140000, 180000), true);
  const std::vector<std::uint8_t> before = doc.StoreToBytes();
  const std::string pdf = Scratch("poster.pdf");
  PrintOptions o;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 6);
  EXPECT_EQ(doc.StoreToBytes(), before);
  const std::vector<Picture> pages = Rendered(pdf, dpi);
  const std::vector<Picture> poppler = RenderedByPoppler(pdf, dpi);
  ASSERT_EQ(pages.size(), 6u);
  ASSERT_EQ(poppler.size(), 6u);
  int inked = 0;
  for (int page = 1; page <= 6; ++page) {
    int c = 0, r = 0;
    PageTile(page, 3, c, r);
    const Picture ours = ScreenPass(doc, RealSizePage(doc, c, r, g), g, false);
    ExpectSamePage(pages[page - 1], ours, "page " + std::to_string(page));
    // Poppler puts the edges that fall on whole pixels of a page drawn
    // with y upward a pixel to either side: within our pixels' neighbours.
    ExpectSameShades(poppler[page - 1], ours, "poppler page " + std::to_string(page));
    inked += ours.inkCount > 0 ? 1 : 0;
  }
  EXPECT_GE(inked, 5);
  // A page range of the dialog: pages 2 to 3 only.
  o.fromPage = 2;
  o.toPage = 3;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 2);
  const std::vector<Picture> two = Rendered(pdf, dpi);
  ASSERT_EQ(two.size(), 2u);
  ExpectSamePage(two[1], ScreenPass(doc, RealSizePage(doc, 3, 1, g), g, false), "page 3 of the range");
  // Stopped after the first page: one page printed, the drawing as it was.
  o = PrintOptions();
  int asked = 0;
  o.cancelled = [&] { return ++asked > 1; };
  EXPECT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 1);
  EXPECT_EQ(doc.StoreToBytes(), before);
  for (SElem* e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST(Printing, FittedAndSelectionPrintsDrawOnePageThroughThePageTransform) {
  constexpr int dpi = 50;
  const PrintGeometry g = Letter(dpi, 0.5);
  SDoc doc;
  // Twice as wide as the printable page: halved and centred.
  EPath* wide = Box(0, 0, 150000, 40000);
  EPath* small = Box(30000, 60000, 50000, 80000);
  doc.AddElement(wide, true);
  doc.AddElement(small, true);
  const PageMapping fitted = MapFitted(PrintBounds(doc, false), g);
  EXPECT_NEAR(fitted.unitsPerPixel, 400.0, 1.0);  // halved, the pen aside
  const std::vector<std::uint8_t> before = doc.StoreToBytes();
  const std::string pdf = Scratch("fitted.pdf");
  PrintOptions o;
  o.fitToPage = true;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 1);
  EXPECT_EQ(doc.StoreToBytes(), before);
  std::vector<Picture> pages = Rendered(pdf, dpi);
  ASSERT_EQ(pages.size(), 1u);
  const Picture ours = ScreenPass(doc, fitted, g, false);
  ExpectSamePage(pages[0], ours, "fitted");
  const std::vector<Picture> fittedByPoppler = RenderedByPoppler(pdf, dpi);
  ASSERT_EQ(fittedByPoppler.size(), 1u);
  ExpectSamePage(fittedByPoppler[0], ours, "fitted, poppler");
  // Centred across the printable width: the ink spans it, margins aside.
  EXPECT_NEAR(ours.ink.left(), 25, 2);
  EXPECT_NEAR(ours.ink.right(), 400, 2);

  // Only the selection: the small box alone, on the one page it needs.
  small->Select(TRUE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  const std::vector<std::uint8_t> selected = doc.StoreToBytes();
  o = PrintOptions();
  o.selectionOnly = true;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 1);
  EXPECT_EQ(doc.StoreToBytes(), selected);
  pages = Rendered(pdf, dpi);
  ASSERT_EQ(pages.size(), 1u);
  const Picture only = ScreenPass(doc, RealSizePage(doc, 1, 1, g, true), g, true);
  ExpectSamePage(pages[0], only, "selection");
  const std::vector<Picture> selectionByPoppler = RenderedByPoppler(pdf, dpi);
  ASSERT_EQ(selectionByPoppler.size(), 1u);
  ExpectSamePage(selectionByPoppler[0], only, "selection, poppler");
  // The small box is 2 x 2 inches, at its place on the paper: 6 inches up
  // from its bottom, 3 inches from its left.
  EXPECT_NEAR(only.ink.width(), 100, 6);
  EXPECT_NEAR(only.ink.bottom(), 550 - 300, 4);
  EXPECT_NEAR(only.ink.left(), 150, 4);
  for (SElem* e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST(Printing, TheSelectionOptionWithNothingSelectedPrintsAnEmptyPageAndKeepsTheDrawing) {
  constexpr int dpi = 50;
  SDoc doc;
  EPath* box = Box(30000, 60000, 50000, 80000);
  doc.AddElement(box, true);
  const std::vector<std::uint8_t> before = doc.StoreToBytes();
  const std::string pdf = Scratch("empty_selection.pdf");
  PrintOptions o;
  o.selectionOnly = true;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 1);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_EQ(doc.m_elements.size(), 1u);
  const std::vector<Picture> pages = Rendered(pdf, dpi);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].inkCount, 0);
  // The same document printed whole has ink.
  o.selectionOnly = false;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 1);
  EXPECT_GT(Rendered(pdf, dpi)[0].inkCount, 100);
  for (SElem* e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

// The page image a page's shadows print from, as the paper shows it: its
// printable part at the printable area's place, white margins.
Picture RasterPass(SDoc& doc, const PageMapping& m, const PrintGeometry& g) {
  RasterImage image;
  EXPECT_TRUE(AllocatePageImage(image, g));
  RenderPageImage(doc, image, m, g, false);
  const int res = static_cast<int>(g.resolution);
  QImage paper(static_cast<int>(g.physicalWidth), static_cast<int>(g.physicalHeight), QImage::Format_RGB32);
  paper.fill(Qt::white);
  for (int y = 0; y < static_cast<int>(g.printableHeight); ++y)
    for (int x = 0; x < static_cast<int>(g.printableWidth); ++x) {
      const COLORREF c = image.GetPixelColor(x + res, y + res);
      paper.setPixel(x + static_cast<int>(g.offsetX), y + static_cast<int>(g.offsetY),
                     qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  return Ink(paper);
}

TEST(Printing, ShadowsPrintInTheirColourFromTheImageOfTheirPage) {
  constexpr int dpi = 50;
  const PrintGeometry g = Letter(dpi, 0.5);
  struct Case {
    const char* what;
    bool fitToPage;
    CPoint at;  // lower-left corner of the box, document units
  };
  // On the first page; across the border of the first two pages of a
  // poster (which lies 8 inches from the paper's edge, where the drawing keeps
  // its place); and scaled to one page.
  for (const Case& c : {Case{"first page", false, CPoint(20000, 20000)}, Case{"across two pages", false, CPoint(75000, 30000)},
                        Case{"fitted", true, CPoint(20000, 20000)}}) {
    SCOPED_TRACE(c.what);
    SDoc doc;
    EPath* box = Box(c.at.x, c.at.y, c.at.x + 20000, c.at.y + 20000);
    box->SetBrushColor(RGB(255, 255, 255), 0);  // a white box over its shadow,
    box->SetPenStyle(5, 0);                      // without an outline
    doc.AddElement(new CShadow(box, 6000, -6000, RGB(60, 60, 60)), true);
    delete box;
    doc.AddElement(Box(160000, 180000, 162000, 182000), true);  // makes a 3 x 2 poster
    ASSERT_TRUE(doc.HasEffectElements());
    const std::vector<std::uint8_t> before = doc.StoreToBytes();
    const std::string pdf = Scratch("shadow.pdf");
    PrintOptions o;
    o.fitToPage = c.fitToPage;
    const int pages = PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o);
    ASSERT_EQ(pages, c.fitToPage ? 1 : 6);
    EXPECT_EQ(doc.StoreToBytes(), before);
    EXPECT_EQ(PrintPageImage, nullptr);  // only while a page prints
    const std::vector<Picture> printed = RenderedByPoppler(pdf, dpi);
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(pages));
    const int checked = c.fitToPage ? 1 : 2;
    for (int page = 1; page <= checked; ++page) {
      const PageMapping m = c.fitToPage ? MapFitted(PrintBounds(doc, false), g) : RealSizePage(doc, page, 1, g);
      ExpectSamePage(printed[page - 1], RasterPass(doc, m, g), std::string("shadow, ") + c.what + ", page " + std::to_string(page));
      // Drawn as on the screen, the page shows the same.
      const Picture screen = ScreenPass(doc, m, g, false);
      ExpectSameShades(printed[page - 1], screen, std::string("shadow on screen, ") + c.what + ", page " + std::to_string(page));
      // The shadow's own strip below the box, printed in its grey; the box
      // over it stays white inside.
      const double u = m.unitsPerPixel;
      auto pixel = [&](int docX, int docY) {
        return QPoint(static_cast<int>(docX / u + m.originX + g.offsetX), static_cast<int>(m.originY - docY / u + g.offsetY));
      };
      const QPoint strip = pixel(c.at.x + 14000, c.at.y - 3000), inside = pixel(c.at.x + 6000, c.at.y + 14000);
      if (strip.x() < g.offsetX || strip.x() >= g.offsetX + g.printableWidth) continue;  // on the other page
      EXPECT_NEAR(qGray(printed[page - 1].image.pixel(strip)), 60, 12) << "page " << page;
      EXPECT_GT(qGray(printed[page - 1].image.pixel(inside)), 240) << "page " << page;
      EXPECT_NEAR(qGray(screen.image.pixel(strip)), 60, 12) << "page " << page << " on screen";
      EXPECT_GT(qGray(screen.image.pixel(inside)), 240) << "page " << page << " on screen";
    }
    for (SElem* e : doc.m_elements) delete e;
    doc.m_elements.clear();
  }
}

// The moving mode (the program's performance mode) draws each page of a
// poster from copies of its elements moved onto the first page's place:
// every page comes out as the standard pass draws it, the shadow's grey
// from the image of its page included, and the drawing keeps its bytes.
TEST(Printing, TheMovingModePrintsEachPosterPageAsTheStandardPassAndLeavesTheDrawing) {
  constexpr int dpi = 50;
  const PrintGeometry g = Letter(dpi, 0.5);
  SDoc doc;
  doc.AddElement(Box(10000, 10000, 30000, 40000), true);
  doc.AddElement(Box(60000, 20000, 140000, 30000), true);  // across pages 1 and 2
  doc.AddElement(Box(20000, 120000, 50000, 190000), true);
  doc.AddElement(Box(160000, 110000, 200000, 150000), true);
  doc.AddElement(Box(120000, 160000, 140000, 180000), true);
  EPath* box = Box(160000, 30000, 180000, 50000);
  box->SetBrushColor(RGB(255, 255, 255), 0);
  box->SetPenStyle(5, 0);
  doc.AddElement(new CShadow(box, 6000, -6000, RGB(60, 60, 60)), true);  // on page 3
  delete box;
  ASSERT_TRUE(doc.HasEffectElements());
  const std::vector<std::uint8_t> before = doc.StoreToBytes();
  const std::string standardPdf = Scratch("standard.pdf"), pdf = Scratch("moving.pdf");
  PrintOptions o;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(standardPdf, dpi, 12.7), o), 6);
  o.moveElements = true;
  ASSERT_EQ(PrintDocument(doc, PdfSetup(pdf, dpi, 12.7), o), 6);
  EXPECT_EQ(doc.StoreToBytes(), before);
  const std::vector<Picture> printed = RenderedByPoppler(pdf, dpi);
  const std::vector<Picture> standard = RenderedByPoppler(standardPdf, dpi);
  ASSERT_EQ(printed.size(), 6u);
  ASSERT_EQ(standard.size(), 6u);
  int inked = 0;
  for (int page = 1; page <= 6; ++page) {
    ExpectSamePage(printed[page - 1], standard[page - 1], "moving mode, page " + std::to_string(page));
    inked += standard[page - 1].inkCount > 0 ? 1 : 0;
  }
  EXPECT_EQ(inked, 6);
  // The shadow's strip below its box, in its grey, on page 3.
  const PageMapping m3 = RealSizePage(doc, 3, 1, g);
  const double u = m3.unitsPerPixel;
  const QPoint strip(static_cast<int>(174000 / u + m3.originX + g.offsetX),
                     static_cast<int>(m3.originY - 27000 / u + g.offsetY));
  EXPECT_NEAR(qGray(printed[2].image.pixel(strip)), 60, 12);
  EXPECT_NEAR(qGray(standard[2].image.pixel(strip)), 60, 12);

  // The offset of a page: whole printable widths and heights of pixels in
  // document units (7.5 x 10 inches of 50 pixels an inch).
  EXPECT_EQ(PageOffset(3, 2, g), CPoint(150000, 100000));
  EXPECT_EQ(MapMovedPage(3, 2, g).mapping.originX, MapPage(1, 1, g).originX);
  for (SElem* e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

// The page image of a page: at the printer's resolution up to 300 dpi, lower
// on paper so large that it would pass its pixel budget; its size follows.
TEST(Printing, ThePageImageStaysModestWhateverThePrinterAndPaper) {
  struct Case {
    const char* what;
    double dpi, widthInches, heightInches;
    int resolution;  // expected; 0: below 300, within the budget
  };
  for (const Case& c : {Case{"50 dpi letter", 50, 8.5, 11, 50}, Case{"300 dpi letter", 300, 8.5, 11, 300},
                        Case{"1200 dpi A4", 1200, 8.27, 11.69, 300}, Case{"600 dpi A2", 600, 16.54, 23.39, 300},
                        Case{"1200 dpi A0", 1200, 33.11, 46.81, 0}, Case{"1200 dpi banner", 1200, 40, 200, 0}}) {
    SCOPED_TRACE(c.what);
    PrintGeometry g;
    g.resolution = c.dpi;
    g.printableWidth = c.widthInches * c.dpi;
    g.printableHeight = c.heightInches * c.dpi;
    const int res = PageImageResolution(g);
    if (c.resolution > 0) {
      EXPECT_EQ(res, c.resolution);
    } else {
      EXPECT_LT(res, kPageImageDpi);
      EXPECT_GT(res, 10);
    }
    RasterImage image;
    ASSERT_TRUE(AllocatePageImage(image, g));
    EXPECT_EQ(image.XResolution(), res);
    EXPECT_NEAR(image.Width(), (c.widthInches + 2) * res, 2);
    EXPECT_NEAR(image.Height(), (c.heightInches + 2) * res, 2);
    EXPECT_LE(static_cast<double>(image.Width()) * image.Height(), kPageImagePixels);
  }
}
