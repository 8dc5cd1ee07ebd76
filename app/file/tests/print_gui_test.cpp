// Printing through the main window: File > Imprimer with the print dialog's
// answers, the pages Ghostscript finds in the file, a poster printed on a
// print queue of a print service the test starts, and the printer page shown
// on the drawing (Display menu); and a shadow exported as a metafile, which
// is drawn from a page image as the print draws it.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <source_location>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

#include "app/colour/color_commands.h"
#include "app/file/print_commands.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/app_settings.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "formats/widgets/format_dialogs.h"
#include "view/file_commands.h"
#include "app/shell/view_service_commands.h"
#include "elements/display_settings.h"
#include "app/shell/property_frames.h"
#include "cutting/tests/private_cupsd.h"
#include "app/testing/drawing_window.h"
#include "app/testing/road_window.h"
#include "color/gradient.h"
#include "color/widgets/color_services.h"
#include "color/widgets/gradient_editor.h"
#include "color/widgets/pen_brush_panel.h"
#include "path/path.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/template.h"
#include "app/edit/selection_commands.h"
#include "raster/picture.h"
#include "platform/gfx/raster_image.h"
#include "view/print_job.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

EPath* Box(int l, int b, int r, int t) {
  auto* p = new EPath();
  p->m_points = {{l, b}, {r, b}, {r, t}, {l, t}, {l, b}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(RGB(0, 0, 0), 0);
  p->SetBrushColor(RGB(0, 0, 0), 0);
  p->SetBrushStyle(0, 0);
  p->RecalcBounds(1);
  return p;
}

// Pages of a PDF, and how many of them carry ink, as Ghostscript draws them.
std::pair<int, int> PagesAndInkedPages(const fs::path& pdf) {
  const fs::path dir = pdf.parent_path() / "pages";
  fs::remove_all(dir);
  fs::create_directories(dir);
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r20",
                  QString::fromStdString("-sOutputFile=" + (dir / "p%d.png").string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  int pages = 0, inked = 0;
  for (int i = 1; fs::exists(dir / ("p" + std::to_string(i) + ".png")); ++i) {
    ++pages;
    const QImage image(QString::fromStdString((dir / ("p" + std::to_string(i) + ".png")).string()));
    bool ink = false;
    for (int y = 0; y < image.height() && !ink; ++y)
      for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
    inked += ink ? 1 : 0;
  }
  return {pages, inked};
}

// A check made while answering a window: when it fails, the test fails and
// the window is closed, as a window left open would wait for its answer
// until the test program is stopped.
bool HoldsOrClose(QDialog* dlg, bool holds, const char* what,
                  std::source_location where = std::source_location::current()) {
  if (holds) return true;
  ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << what;
  dlg->reject();
  return false;
}

struct HookGuard {
  PrintChooser saved = PrintDialogHook();
  std::function<CRect()> savedPage = PrinterPageQuery();
  ~HookGuard() {
    PrintDialogHook() = saved;
    PrinterPageQuery() = savedPage;
  }
};

}  // namespace

TEST(PrintWindow, FileMenuPrintsThePosterOrTheSelectionAndLeavesTheDrawingAsItWas) {
  DrawingWindow d("print_poster");
  HookGuard guard;
  // One box on each page of a 3 x 2 poster of letter pages with quarter-inch
  // margins (printable 8 x 10.5 in).
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) d.doc->AddElement(Box(c * 80000 + 20000, r * 105000 + 20000, c * 80000 + 50000, r * 105000 + 50000), false);
  EPath* selected = Box(30000, 30000, 40000, 40000);
  d.doc->AddElement(selected, false);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  const fs::path pdf = d.box.dir / "print.pdf";
  bool offeredSelection = true;
  PrintDialogHook() = [&](QWidget*, bool hasSelection, PrintRequest& request) {
    offeredSelection = hasSelection;
    request.setup.pdfFile = pdf.string();
    request.setup.dpi = 50;
    request.setup.paperWidthMm = 215.9;
    request.setup.paperHeightMm = 279.4;
    request.setup.marginMm = 6.35;
    return true;
  };
  d.Choose(cmd::kFilePrint);
  EXPECT_FALSE(offeredSelection);
  EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(6, 6));
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());

  // The selection alone: one page.
  selected->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const std::vector<std::uint8_t> withSelection = d.doc->StoreToBytes();
  PrintDialogHook() = [&, inner = PrintDialogHook()](QWidget* w, bool hasSelection, PrintRequest& request) {
    inner(w, hasSelection, request);
    request.options.selectionOnly = hasSelection;
    return true;
  };
  fs::remove(pdf);
  d.Choose(cmd::kFilePrint);
  EXPECT_TRUE(offeredSelection);
  EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(1, 1));
  EXPECT_EQ(d.doc->StoreToBytes(), withSelection);

  // Cancelled: no file, nothing changed.
  fs::remove(pdf);
  PrintDialogHook() = [](QWidget*, bool, PrintRequest&) { return false; };
  d.Choose(cmd::kFilePrint);
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(d.doc->StoreToBytes(), withSelection);
}

// The ink box of a PDF's pages as Ghostscript finds it, in points: left,
// bottom, right, top; empty when it found none.
std::vector<double> InkBox(const fs::path& pdf) {
  QProcess bbox;
  bbox.setProcessChannelMode(QProcess::MergedChannels);
  bbox.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(pdf.string())});
  EXPECT_TRUE(bbox.waitForFinished(60000));
  const QRegularExpressionMatch m = QRegularExpression("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")
                                        .match(QString::fromLocal8Bit(bbox.readAll()));
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

// Printed at its real size, a box keeps its place on the paper (the
// document's origin at the paper's corner); one that would lie in the
// printer's margin is moved the least that puts it whole in the printable
// area, on one page.
TEST(PrintWindow, ABoxPrintsAtItsPlaceOnThePaperOrMovedIntoThePrintableArea) {
  struct Row {
    double marginMm;
    CRect box;            // left, bottom, right, top in document units
    double left, bottom;  // where it prints, inches from the paper's lower-left corner
  };
  for (const Row& row : {Row{6.35, CRect(0, 0, 20000, 10000), 0.25, 0.25},
                         Row{12.7, CRect(0, 0, 10000, 30000), 0.5, 0.5},
                         Row{6.35, CRect(58000, 93000, 78000, 103000), 5.8, 9.3},      // inside: at its place
                         Row{6.35, CRect(70000, 100000, 84000, 109000), 6.85, 9.85},   // top right, in the margin
                         Row{6.35, CRect(-3000, 40000, 5000, 50000), 0.25, 4.0}}) {    // partly left of the page
    SCOPED_TRACE(row.box.left);
    DrawingWindow d("print_corner");
    HookGuard guard;
    d.doc->AddElement(Box(row.box.left, row.box.top, row.box.right, row.box.bottom), false);
    d.doc->SetModified(FALSE);
    const fs::path pdf = d.box.dir / "corner.pdf";
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 150;
      request.setup.paperWidthMm = 215.9;
      request.setup.paperHeightMm = 279.4;
      request.setup.marginMm = row.marginMm;
      return true;
    };
    d.Choose(cmd::kFilePrint);
    EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(1, 1));
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    // In points, from the paper's lower-left corner; the whole box, inside
    // the printable area.
    const double margin = row.marginMm / 25.4 * 72;
    EXPECT_NEAR(ink[0], row.left * 72, 1.5);
    EXPECT_NEAR(ink[1], row.bottom * 72, 1.5);
    EXPECT_NEAR(ink[2] - ink[0], row.box.Width() / 10000.0 * 72, 1.5);
    EXPECT_NEAR(ink[3] - ink[1], std::abs(row.box.Height()) / 10000.0 * 72, 1.5);
    EXPECT_GE(ink[0], margin - 1);
    EXPECT_GE(ink[1], margin - 1);
    EXPECT_LE(ink[2], 8.5 * 72 - margin + 1);
    EXPECT_LE(ink[3], 11 * 72 - margin + 1);
  }
}

// The printer page shown on the drawing is the printable area on the paper,
// whose lower-left corner is the document's origin; with margins wider at
// some sides, each side keeps its own, as the print does.
TEST(PrintWindow, ThePrinterPageTileIsThePrintableAreaOnThePaper) {
  struct Row {
    double left, top, right, bottom;  // margins, millimetres
    CRect tile;
  };
  for (const Row& row : {Row{6.35, 6.35, 6.35, 6.35, CRect(2500, 2500, 82500, 107500)},
                         Row{12.7, 25.4, 0, 12.7, CRect(5000, 5000, 85000, 100000)}}) {
    const QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                             QMarginsF(row.left, row.top, row.right, row.bottom), QPageLayout::Millimeter);
    const CRect tile = PrintedPageTile(layout, 1200);
    EXPECT_NEAR(tile.left, row.tile.left, 1);
    EXPECT_NEAR(tile.top, row.tile.top, 1);
    EXPECT_NEAR(tile.right, row.tile.right, 1);
    EXPECT_NEAR(tile.bottom, row.tile.bottom, 1);
  }
}

// The poster goes to a real print queue: a cups-pdf queue of a cupsd of the
// test's own. The PDF the queue makes has the six pages, each with its box.
TEST(PrintWindow, APosterPrintedOnAPrintQueueComesOutAsItsSixPages) {
  pavrino::cups_fixture::PrivateCupsd cupsd;
  std::string reason;
  if (!cupsd.Start(&reason) || !cupsd.AddPdfQueue("Poster_PDF", &reason)) GTEST_SKIP() << reason;
  cupsd.UseFromThisProcess();
  DrawingWindow d("print_queue");
  HookGuard guard;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) d.doc->AddElement(Box(c * 80000 + 20000, r * 105000 + 20000, c * 80000 + 50000, r * 105000 + 50000), false);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
    request.setup.pdfFile.clear();
    request.setup.printerName = "Poster_PDF";
    request.setup.dpi = 72;
    request.setup.paperWidthMm = 215.9;
    request.setup.paperHeightMm = 279.4;
    request.setup.marginMm = 6.35;
    return true;
  };
  d.Choose(cmd::kFilePrint);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (cupsd.Pdfs().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<std::string> pdfs = cupsd.Pdfs();
  ASSERT_EQ(pdfs.size(), 1u) << "the print queue made no PDF";
  // The file is complete once no job is left in the service.
  while (cupsd.ActiveJobs() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(pdfs.front())});
  ASSERT_TRUE(info.waitForFinished(30000));
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+6\\n")));
  const fs::path copy = d.box.dir / "queue.pdf";
  fs::copy_file(pdfs.front(), copy, fs::copy_options::overwrite_existing);
  EXPECT_EQ(PagesAndInkedPages(copy), std::make_pair(6, 6));
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
}

TEST(PrintWindow, PrinterPageShowsTheDefaultPrintersTilesOnTheDrawing) {
  DrawingWindow d("print_page");
  HookGuard guard;
  const CRect tile(2500, 2500, 82500, 107500);
  PrinterPageQuery() = [tile] { return tile; };
  SView& view = d.view->View();
  auto darkOnLeftEdge = [&] {
    const QImage& image = d.view->BackBuffer();
    int dark = 0;
    for (int y = 20000; y < 90000; y += 1000) {
      const CPoint p = view.DocToDev(tile.left, y);
      if (image.rect().contains(p.x, p.y) && (image.pixel(p.x, p.y) & 0xFFFFFF) == 0) ++dark;
    }
    return dark;
  };
  const int before = darkOnLeftEdge();
  d.Choose(cmd::kShowPrinterPage);
  EXPECT_EQ(view.m_showPrinterPage, 1);
  EXPECT_EQ(view.m_pageTile, tile);
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(FindMenuAction(d.frame->menuBar(), cmd::kShowPrinterPage)->isChecked());
  EXPECT_GT(darkOnLeftEdge(), before + 10);  // the dashed frame
  d.Choose(cmd::kShowPrinterPage);
  EXPECT_EQ(view.m_showPrinterPage, 0);
  EXPECT_EQ(darkOnLeftEdge(), before);
}

// File > Print Preview opens as large as the drawing's window (within its
// screen): the whole of its tool bar shows, Print and Close among it, none
// of its buttons folded behind the bar's overflow arrow.
TEST(PrintWindow, PreviewShowsItsWholeToolBarWithinTheScreen) {
  DrawingWindow d("print_preview_bar");
  d.doc->AddElement(Box(20000, 20000, 50000, 50000), false);
  d.doc->SetModified(FALSE);
  const QRect room = d.frame->screen()->availableGeometry();
  d.frame->setGeometry(room.adjusted(0, 30, 0, 0));
  d.frame->show();
  QApplication::processEvents();
  bool shown = false;
  WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
    shown = true;
    QApplication::processEvents();
    auto* bar = dlg->findChild<QToolBar*>();
    if (!HoldsOrClose(dlg, bar != nullptr, "the preview has no bar")) return;
    int buttons = 0;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      QWidget* w = bar->widgetForAction(a);
      if (!HoldsOrClose(dlg, w != nullptr, "a button of the preview's bar is no control")) return;
      EXPECT_TRUE(w->isVisible()) << a->text().toStdString() << " folded away";
      if (w->isVisible()) {
        EXPECT_TRUE(bar->rect().contains(QRect(w->pos(), w->size()))) << a->text().toStdString();
      }
      ++buttons;
    }
    EXPECT_GE(buttons, 15);
    EXPECT_TRUE(room.contains(dlg->geometry())) << dlg->geometry().x() << "," << dlg->geometry().y() << " " << dlg->width() << " x " << dlg->height() << " in " << room.x() << "," << room.y() << " " << room.width() << " x " << room.height();
    dlg->reject();
  });
  d.Choose(cmd::kFilePrintPreview);
  EXPECT_TRUE(shown);
}

TEST(PrintWindow, PreviewShowsThePosterPagesAsTheyPrint) {
  DrawingWindow d("print_preview");
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) d.doc->AddElement(Box(c * 80000 + 20000, r * 105000 + 20000, c * 80000 + 50000, r * 105000 + 50000), false);
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  // What the preview paints on letter paper with quarter-inch margins: the
  // six pages of the poster, each with its box.
  const fs::path pdf = d.box.dir / "preview.pdf";
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    EXPECT_EQ(PaintPreview(*d.doc, printer, printing::PrintOptions(), 50.0), 6);
  }
  EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(6, 6));
  // Through the File menu: the preview window with its pages. The floating
  // frames of the main window (here the special-pen sheet's) make way for it
  // and come back after.
  d.doc->m_elements.front()->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Choose(33388);
  CPropertyFrame* frame = PenSpecialFrame(d.frame);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->isVisible());
  d.doc->m_elements.front()->Select(FALSE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  int pages = 0;
  bool frameShownDuringPreview = true;
  WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
    if (auto* w = dlg->findChild<QPrintPreviewWidget*>()) pages = w->pageCount();
    frameShownDuringPreview = frame->isVisible();
    dlg->reject();
  });
  d.Choose(cmd::kFilePrintPreview);
  EXPECT_GE(pages, 4);  // the default paper's poster: two rows at least, two columns at least
  EXPECT_FALSE(frameShownDuringPreview);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
}

// The ink box of every page of a PDF, in points, as Ghostscript finds them.
std::vector<std::vector<double>> PageInkBoxes(const fs::path& pdf) {
  QProcess bbox;
  bbox.setProcessChannelMode(QProcess::MergedChannels);
  bbox.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(pdf.string())});
  EXPECT_TRUE(bbox.waitForFinished(60000));
  std::vector<std::vector<double>> boxes;
  auto it = QRegularExpression("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")
                .globalMatch(QString::fromLocal8Bit(bbox.readAll()));
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    boxes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
  }
  return boxes;
}

// The box of the dark pixels of every page of a PDF, as Ghostscript draws
// it at 50 pixels an inch (null for a blank page).
std::vector<QRect> DarkPixelBoxes(const fs::path& pdf) {
  const fs::path dir = pdf.parent_path() / (pdf.stem().string() + "_pages");
  fs::remove_all(dir);
  fs::create_directories(dir);
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r50",
                  QString::fromStdString("-sOutputFile=" + (dir / "p%d.png").string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  std::vector<QRect> boxes;
  for (int i = 1; fs::exists(dir / ("p" + std::to_string(i) + ".png")); ++i) {
    const QImage image(QString::fromStdString((dir / ("p" + std::to_string(i) + ".png")).string()));
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    boxes.push_back(box);
  }
  return boxes;
}

// With the performance mode on (33012) the poster prints from moved copies
// of each page's elements: the same six pages, each box where the standard
// print puts it, and the drawing as it was.
TEST(PrintWindow, ThePerformanceModePrintsTheSamePosterAndLeavesTheDrawing) {
  DrawingWindow d("print_moving");
  HookGuard guard;
  struct ModeBack {
    ~ModeBack() { PerformanceMode = false; }
  } back;
  PerformanceMode = false;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r)
      d.doc->AddElement(Box(c * 80000 + 10000 + 5000 * r, r * 105000 + 20000 + 3000 * c, c * 80000 + 50000,
                            r * 105000 + 50000),
                        false);
  d.doc->AddElement(Box(70000, 60000, 90000, 70000), false);  // across the first two pages
  d.doc->SetModified(FALSE);
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  const fs::path standard = d.box.dir / "standard.pdf", moving = d.box.dir / "moving.pdf";
  fs::path target = standard;
  PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
    request.setup.pdfFile = target.string();
    request.setup.dpi = 50;
    request.setup.paperWidthMm = 215.9;
    request.setup.paperHeightMm = 279.4;
    request.setup.marginMm = 6.35;
    return true;
  };
  d.Choose(cmd::kFilePrint);
  d.frame->Commands().UpdateAll();
  ASSERT_TRUE(Router().Execute(cmd::kPerformanceMode));
  ASSERT_TRUE(PerformanceMode);
  target = moving;
  d.Choose(cmd::kFilePrint);
  EXPECT_EQ(PagesAndInkedPages(moving), std::make_pair(6, 6));
  const auto a = PageInkBoxes(standard), b = PageInkBoxes(moving);
  ASSERT_EQ(a.size(), 6u);
  ASSERT_EQ(b.size(), 6u);
  for (std::size_t page = 0; page < 6; ++page)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[page][k], a[page][k], 0.5) << "page " << page + 1 << " side " << k;
  // The preview shows the performance mode's pages as the standard ones,
  // its quarter-inch margins placing the drawing a part of a pixel in.
  auto preview = [&](const fs::path& pdf, bool moving) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    printing::PrintOptions options;
    options.moveElements = moving;
    EXPECT_EQ(PaintPreview(*d.doc, printer, options, 50.0), 6);
  };
  const fs::path standardPreview = d.box.dir / "standard_preview.pdf", movingPreview = d.box.dir / "moving_preview.pdf";
  preview(standardPreview, false);
  preview(movingPreview, true);
  // The preview's pages are pictures: their ink is looked for in their pixels.
  const auto sp = DarkPixelBoxes(standardPreview), mp = DarkPixelBoxes(movingPreview);
  ASSERT_EQ(sp.size(), 6u);
  ASSERT_EQ(mp.size(), 6u);
  for (std::size_t page = 0; page < 6; ++page) {
    EXPECT_FALSE(sp[page].isNull()) << "preview page " << page + 1;
    EXPECT_EQ(mp[page], sp[page]) << "preview page " << page + 1;
  }
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_FALSE(d.doc->IsModified());
}

namespace {

// The program's printer as the test found it, whatever the test chose:
// its paper, orientation and margins, and its file.
struct ProgramPrinterBack {
  QPageLayout layout = ProgramPrinter().pageLayout();
  QString file = ProgramPrinter().outputFileName();
  ~ProgramPrinterBack() {
    ProgramPrinter().setPageLayout(layout);
    ProgramPrinter().setOutputFileName(file);
  }
};

// Answers the next print window as the user would for a file: the output
// file's name typed in its field, then Print. Tells the window's title.
void PrintToFileWhenAsked(const fs::path& pdf, QString* title = nullptr) {
  WhenModal<QPrintDialog>([pdf, title](QPrintDialog* dlg) {
    if (title) *title = dlg->windowTitle();
    auto* name = dlg->findChild<QLineEdit*>("filename");
    if (!HoldsOrClose(dlg, name != nullptr && name->isVisible(), "the print window shows no file name field")) return;
    name->setText(QString::fromStdString(pdf.string()));
    dlg->accept();
  });
}

// The size of a PDF's first page, in points, as Ghostscript renders it.
QSizeF PageSizeOf(const fs::path& pdf) {
  const fs::path png = pdf.parent_path() / (pdf.stem().string() + "_size.png");
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r72", "-dFirstPage=1", "-dLastPage=1",
                  QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  const QImage image(QString::fromStdString(png.string()));
  return QSizeF(image.size());
}

}  // namespace

// File > Configuration de l'impression opens the printer's window under
// its own name, its button OK as in any set-up window, not "Imprimer": the
// user who says OK there has printed nothing, and knows it.
TEST(PrintWindow, ThePrintSetupWindowIsNamedForTheSetUpAndOffersNoPrint) {
  const struct Language {
    const char* code;
    const char* title;
  } languages[] = {{"fr", "Configuration de l'impression"}, {"en", "Print Setup"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    LanguageForScope scope(language.code);
    DrawingWindow d("print_setup_named");
    HookGuard guard;
    ProgramPrinterBack back;
    d.doc->AddElement(Box(10000, 10000, 30000, 20000), false);
    const fs::path pdf = d.box.dir / "setup.pdf";
    QString title, button;
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      title = dlg->windowTitle();
      auto* buttons = dlg->findChild<QDialogButtonBox*>();
      if (QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr) button = ok->text();
      if (auto* name = dlg->findChild<QLineEdit*>("filename")) name->setText(QString::fromStdString(pdf.string()));
      dlg->accept();
    });
    d.Choose(cmd::kFilePrintSetup);
    EXPECT_EQ(title.toStdString(), language.title);
    EXPECT_EQ(button.toStdString(), "OK");
    EXPECT_FALSE(fs::exists(pdf));
  }
}

// File > Configuration de l'impression chooses landscape paper: Print,
// Fit and print and the preview then start from it. The print comes out
// on landscape pages, the drawing at its real size and the right way up
// (its box an inch in from the paper's lower-left corner, wider than high);
// the fitted print on one landscape page; the preview shows landscape pages.
TEST(PrintWindow, ThePrintSetupsLandscapePaperIsWhatPrintFitAndPreviewUse) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    DrawingWindow d("print_setup_landscape");
    HookGuard guard;
    ProgramPrinterBack back;
    d.doc->AddElement(Box(10000, 10000, 30000, 20000), false);
    d.doc->SetModified(FALSE);
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    // Landscape A4 chosen in the print set-up window (its printer's page,
    // as its Properties window sets it).
    bool asked = false;
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      asked = true;
      dlg->printer()->setPageSize(QPageSize(QPageSize::A4));
      dlg->printer()->setPageOrientation(QPageLayout::Landscape);
      dlg->accept();
    });
    d.Choose(cmd::kFilePrintSetup);
    ASSERT_TRUE(asked);

    const fs::path printed = d.box.dir / "printed.pdf", fitted = d.box.dir / "fitted.pdf";
    QString title;
    PrintToFileWhenAsked(printed, &title);
    d.Choose(cmd::kFilePrint);
    EXPECT_EQ(title, std::string(language) == "fr" ? QString("Imprimer") : QString("Print"));
    ASSERT_TRUE(fs::exists(printed));
    EXPECT_EQ(PagesAndInkedPages(printed), std::make_pair(1, 1));
    const QSizeF page = PageSizeOf(printed);
    EXPECT_NEAR(page.width(), 842, 2);  // A4 across
    EXPECT_NEAR(page.height(), 595, 2);
    const std::vector<double> ink = InkBox(printed);
    ASSERT_EQ(ink.size(), 4u);
    EXPECT_NEAR(ink[0], 72, 1.5);
    EXPECT_NEAR(ink[1], 72, 1.5);
    EXPECT_NEAR(ink[2], 216, 1.5);
    EXPECT_NEAR(ink[3], 144, 1.5);

    PrintToFileWhenAsked(fitted);
    d.Choose(filecmd::kFitPrint);
    ASSERT_TRUE(fs::exists(fitted));
    // Each job bears the drawing's name, as the printer's queue shows it.
    for (const fs::path& pdf : {printed, fitted}) {
      QProcess info;
      info.start("pdfinfo", {QString::fromStdString(pdf.string())});
      ASSERT_TRUE(info.waitForFinished(30000));
      EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                      .contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(d.child->Title()) + "\\n")))
          << pdf;
    }
    EXPECT_EQ(PagesAndInkedPages(fitted), std::make_pair(1, 1));
    const QSizeF fittedPage = PageSizeOf(fitted);
    EXPECT_NEAR(fittedPage.width(), 842, 2);
    EXPECT_NEAR(fittedPage.height(), 595, 2);
    // Scaled to the page's height less its margins, twice as wide as high.
    const std::vector<double> fit = InkBox(fitted);
    ASSERT_EQ(fit.size(), 4u);
    EXPECT_GT(fit[3] - fit[1], 400);
    EXPECT_NEAR((fit[2] - fit[0]) / (fit[3] - fit[1]), 2.0, 0.05);

    QPageLayout::Orientation shown = QPageLayout::Portrait;
    WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
      shown = dlg->printer()->pageLayout().orientation();
      dlg->reject();
    });
    d.Choose(cmd::kFilePrintPreview);
    EXPECT_EQ(shown, QPageLayout::Landscape);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_FALSE(d.doc->IsModified());
  }
}

// A print that cannot be written (its folder does not exist) says so, in
// the program's language, naming the file; Print and Fit and print alike.
TEST(PrintWindow, APrintThatCannotBeDoneSaysSo) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    DrawingWindow d("print_failed");
    HookGuard guard;
    ProgramPrinterBack back;
    d.doc->AddElement(Box(10000, 10000, 30000, 20000), false);
    const fs::path nowhere = d.box.dir / "no such folder" / "sign.pdf";
    std::string expected = AppText(57607001);
    ASSERT_NE(expected.find("%s"), std::string::npos);
    expected.replace(expected.find("%s"), 2, nowhere.string());
    ScopedMessageRecorder messages;
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = nowhere.string();
      return true;
    };
    d.Choose(cmd::kFilePrint);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), expected);
    EXPECT_TRUE(messages.Last().type & MB_ICONEXCLAMATION);

    PrintToFileWhenAsked(nowhere);
    d.Choose(filecmd::kFitPrint);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), expected);
    EXPECT_FALSE(fs::exists(nowhere));
  }
}

// Print in the preview's tool bar prints as File > Print does: the drawing
// at its real size, drawn as lines and fills (not a picture of the page at
// the preview's resolution), the same pages; the preview stays for the next
// time. In French and in English.
TEST(PrintWindow, ThePreviewsPrintPrintsAsTheFileMenusPrint) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    DrawingWindow d("print_from_preview");
    HookGuard guard;
    ProgramPrinterBack back;
    // A poster of two pages across on A4: a box on each, the second one
    // red.
    d.doc->AddElement(Box(10000, 10000, 30000, 20000), false);
    EPath* red = Box(90000, 20000, 100000, 60000);
    red->SetPenColor(RGB(255, 0, 0), 0);
    red->SetBrushColor(RGB(255, 0, 0), 0);
    d.doc->AddElement(red, false);
    d.doc->SetModified(FALSE);
    const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
    const fs::path fromMenu = d.box.dir / "menu.pdf", fromPreview = d.box.dir / "preview.pdf";
    PrintToFileWhenAsked(fromMenu);
    d.Choose(cmd::kFilePrint);
    ASSERT_TRUE(fs::exists(fromMenu));

    bool printed = false;
    WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
      QAction* print = nullptr;
      for (QAction* a : dlg->findChildren<QAction*>())
        if (a->text() == QCoreApplication::translate("QPrintPreviewDialog", "Print")) print = a;
      if (!HoldsOrClose(dlg, print != nullptr, "the preview has no Print button")) return;
      // The preview's print window: to a file.
      PrintToFileWhenAsked(fromPreview);
      print->trigger();
      printed = true;
      if (dlg->isVisible()) dlg->reject();
    });
    d.Choose(cmd::kFilePrintPreview);
    ASSERT_TRUE(printed);
    ASSERT_TRUE(fs::exists(fromPreview));
    const auto menuInk = PageInkBoxes(fromMenu), previewInk = PageInkBoxes(fromPreview);
    ASSERT_EQ(menuInk.size(), 2u);
    ASSERT_EQ(previewInk.size(), 2u);
    // The black box on the first page, the red one on the second.
    EXPECT_NEAR(menuInk[0][2] - menuInk[0][0], 144, 1.5);
    EXPECT_NEAR(menuInk[1][3] - menuInk[1][1], 288, 1.5);
    for (std::size_t page = 0; page < 2; ++page)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(previewInk[page][k], menuInk[page][k], 0.5) << "page " << page + 1;
    // No picture of the page in the file.
    QProcess images;
    images.start("pdfimages", {"-list", QString::fromStdString(fromPreview.string())});
    ASSERT_TRUE(images.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(images.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size(), 2)
        << "the header of pdfimages' list and nothing else";
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_FALSE(d.doc->IsModified());
  }
}

// The printer page shown on the drawing (Display menu) is the page of the
// printer and paper Print setup chose: turned with it, shown at once when
// it is on, and again when it is switched off and on.
TEST(PrintWindow, ThePrinterPageShownIsThePrintSetupsPaper) {
  DrawingWindow d("print_setup_tiles");
  HookGuard guard;
  ProgramPrinterBack back;
  SView& view = d.view->View();
  d.Choose(cmd::kShowPrinterPage);
  ASSERT_EQ(view.m_showPrinterPage, 1);
  struct Row {
    QPageLayout::Orientation orientation;
    double widthMm, heightMm;  // of the paper
  };
  for (const Row& row : {Row{QPageLayout::Landscape, 297, 210}, Row{QPageLayout::Portrait, 210, 297},
                         Row{QPageLayout::Landscape, 297, 210}}) {
    SCOPED_TRACE(row.orientation);
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dlg->printer()->setPageSize(QPageSize(QPageSize::A4));
      dlg->printer()->setPageOrientation(row.orientation);
      dlg->accept();
    });
    d.Choose(cmd::kFilePrintSetup);
    for (int shownAgain = 0; shownAgain < 2; ++shownAgain) {
      SCOPED_TRACE(shownAgain);
      if (shownAgain) {
        d.Choose(cmd::kShowPrinterPage);
        d.Choose(cmd::kShowPrinterPage);
        ASSERT_EQ(view.m_showPrinterPage, 1);
      }
      const CRect tile = view.m_pageTile;
      // Within the paper, the printer's margins all round (at most 20 mm).
      EXPECT_GE(tile.left, 0);
      EXPECT_GE(tile.top, 0);  // its lower edge
      EXPECT_LE(tile.right, row.widthMm / 25.4 * 10000);
      EXPECT_LE(tile.bottom, row.heightMm / 25.4 * 10000);
      EXPECT_GT(tile.Width(), (row.widthMm - 40) / 25.4 * 10000);
      EXPECT_GT(std::abs(tile.Height()), (row.heightMm - 40) / 25.4 * 10000);
    }
  }
}

// The printer page shown on the drawing sits on the printable area the
// printer prints, to its pixel: the paper and margins chosen in Print setup
// (margins of no whole hundredth of an inch among them) give the tile the
// printed page's own printable area, as the print and its preview find it on
// the printer.
TEST(PrintWindow, ThePrinterPageShownSitsOnThePrintersPrintableArea) {
  DrawingWindow d("print_setup_tile_place");
  HookGuard guard;
  ProgramPrinterBack back;
  SView& view = d.view->View();
  d.Choose(cmd::kShowPrinterPage);
  ASSERT_EQ(view.m_showPrinterPage, 1);
  struct Row {
    QPageSize::PageSizeId paper;
    QPageLayout::Orientation orientation;
    QMarginsF margins;  // left, top, right, bottom, millimetres
  };
  for (const Row& row : {Row{QPageSize::A4, QPageLayout::Portrait, QMarginsF(5, 5, 5, 5)},
                         Row{QPageSize::A4, QPageLayout::Landscape, QMarginsF(3, 7, 11, 13)},
                         Row{QPageSize::Letter, QPageLayout::Portrait, QMarginsF(4.2, 6.35, 9.1, 17)}}) {
    SCOPED_TRACE(row.margins.left() * 1000 + row.margins.top());
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dlg->printer()->setPageSize(QPageSize(row.paper));
      dlg->printer()->setPageOrientation(row.orientation);
      dlg->printer()->setPageMargins(row.margins, QPageLayout::Millimeter);
      dlg->accept();
    });
    d.Choose(cmd::kFilePrintSetup);
    const CRect tile = view.m_pageTile;
    // The printer the print makes from Print setup's choice.
    PrinterSetup setup;
    SetupFromPrinter(ProgramPrinter(), setup);
    setup.pdfFile = (d.box.dir / "unused.pdf").string();
    CPrinterDC dc;
    ASSERT_TRUE(dc.Create(setup));
    const printing::PrintGeometry g = printing::PrintGeometry::FromDC(dc);
    const double pixel = 10000.0 / g.resolution;
    // The paper's size and the margins in document units.
    const QSizeF paper = ProgramPrinter().pageLayout().fullRect(QPageLayout::Millimeter).size();
    const double inch = 10000 / 25.4;
    // Left, bottom, right, top: from the margins chosen (which the printer
    // keeps to whole points), and from the printer's own printable area in
    // its pixels.
    const double chosen[4] = {row.margins.left() * inch, row.margins.bottom() * inch,
                              (paper.width() - row.margins.right()) * inch, (paper.height() - row.margins.top()) * inch};
    const double printerBottom = g.physicalHeight - g.offsetY - g.printableHeight;
    const double printed[4] = {g.offsetX * pixel, printerBottom * pixel, (g.offsetX + g.printableWidth) * pixel,
                               (printerBottom + g.printableHeight) * pixel};
    const int shown[4] = {tile.left, tile.top, tile.right, tile.bottom};
    for (int side = 0; side < 4; ++side) {
      SCOPED_TRACE(side);
      EXPECT_NEAR(shown[side], chosen[side], 10000.0 / 72 / 2 + pixel);
      EXPECT_NEAR(shown[side], printed[side], 1.0);
    }
  }
}

// Margins chosen in the print window (its Properties), wider at one side:
// nothing prints within any of them. A box that would lie in the wide
// bottom margin is moved up out of it, at its real size.
TEST(PrintWindow, NothingPrintsInTheMarginsThePrintWindowChose) {
  DrawingWindow d("print_margins");
  HookGuard guard;
  ProgramPrinterBack back;
  struct Row {
    QMarginsF margins;  // left, top, right, bottom, millimetres
  };
  for (const Row& row : {Row{QMarginsF(5, 5, 5, 25)}, Row{QMarginsF(30, 5, 5, 5)}, Row{QMarginsF(5, 22, 8, 5)}}) {
    SCOPED_TRACE(row.margins.left() * 1000 + row.margins.top());
    d.doc->DeleteContents();
    // Two inches by one, a quarter of an inch from the paper's lower-left
    // corner; and a box in the top right corner.
    d.doc->AddElement(Box(2500, 2500, 22500, 12500), false);
    d.doc->AddElement(Box(70000, 105000, 80000, 114000), false);
    const fs::path pdf = d.box.dir / "margins.pdf";
    fs::remove(pdf);
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dlg->printer()->setPageSize(QPageSize(QPageSize::A4));
      dlg->printer()->setPageOrientation(QPageLayout::Portrait);
      dlg->printer()->setPageMargins(row.margins, QPageLayout::Millimeter);
      dlg->findChild<QLineEdit*>("filename")->setText(QString::fromStdString(pdf.string()));
      dlg->accept();
    });
    d.Choose(cmd::kFilePrint);
    ASSERT_TRUE(fs::exists(pdf));
    const auto pages = PageInkBoxes(pdf);
    ASSERT_FALSE(pages.empty());
    const double pt = 72 / 25.4;
    for (const std::vector<double>& ink : pages) {
      if (ink[2] <= 0) continue;  // a blank page
      EXPECT_GE(ink[0], row.margins.left() * pt - 1);
      EXPECT_GE(ink[1], row.margins.bottom() * pt - 1);
      EXPECT_LE(ink[2], (210 - row.margins.right()) * pt + 1);
      EXPECT_LE(ink[3], (297 - row.margins.top()) * pt + 1);
    }
    // The preview on the same paper shows the pages so, as pictures at 50
    // pixels an inch (y down).
    const fs::path preview = d.box.dir / "margins_preview.pdf";
    {
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(preview.string()));
      printer.setPageSize(QPageSize(QPageSize::A4));
      printer.setPageMargins(row.margins, QPageLayout::Millimeter);
      EXPECT_EQ(PaintPreview(*d.doc, printer, printing::PrintOptions(), 50.0), static_cast<int>(pages.size()));
    }
    // Its tiles are whole pixels: a few off on the later pages.
    const double px = 50 / 25.4;
    const std::vector<QRect> shown = DarkPixelBoxes(preview);
    ASSERT_EQ(shown.size(), pages.size());
    for (std::size_t page = 0; page < shown.size(); ++page) {
      if (shown[page].isNull()) continue;
      EXPECT_NEAR(shown[page].width(), (pages[page][2] - pages[page][0]) / 72 * 50, 2) << "page " << page + 1;
      EXPECT_NEAR(shown[page].left(), pages[page][0] / 72 * 50, 3) << "page " << page + 1;
      EXPECT_NEAR(shown[page].bottom(), (297 / 25.4 * 72 - pages[page][1]) / 72 * 50, 3) << "page " << page + 1;
      EXPECT_GE(shown[page].left(), row.margins.left() * px - 1);
      EXPECT_GE(shown[page].top(), row.margins.top() * px - 1);
      EXPECT_LE(shown[page].right(), (210 - row.margins.right()) * px + 1);
      EXPECT_LE(shown[page].bottom(), (297 - row.margins.bottom()) * px + 1);
    }
  }
}

// A sign larger than the paper prints as the poster of the paper's way
// round: on A4 with 5 mm margins (200 x 287 mm printable), a 500 x 300 mm
// sign takes three columns of two pages upright, two of two across; each
// page the paper's way round, its part of the sign at its real size.
TEST(PrintWindow, ALargeSignPrintsAsThePosterOfThePapersWayRound) {
  struct Row {
    bool landscape;
    int pages;
    double pageWidth, pageHeight;  // points
  };
  for (const Row& row : {Row{false, 6, 595.3, 841.9}, Row{true, 4, 841.9, 595.3}}) {
    SCOPED_TRACE(row.landscape);
    DrawingWindow d("print_large_sign");
    HookGuard guard;
    // A frame round the sign's 500 x 300 mm, 2 mm wide.
    const int w = static_cast<int>(500 / 25.4 * 10000), h = static_cast<int>(300 / 25.4 * 10000), b = 787;
    d.doc->AddElement(Box(0, 0, w, b), false);
    d.doc->AddElement(Box(0, h - b, w, h), false);
    d.doc->AddElement(Box(0, 0, b, h), false);
    d.doc->AddElement(Box(w - b, 0, w, h), false);
    const fs::path pdf = d.box.dir / "large.pdf";
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 150;
      request.setup.paperWidthMm = 210;
      request.setup.paperHeightMm = 297;
      request.setup.landscape = row.landscape;
      request.setup.marginMm = 5;
      return true;
    };
    d.Choose(cmd::kFilePrint);
    EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(row.pages, row.pages));
    const QSizeF page = PageSizeOf(pdf);
    EXPECT_NEAR(page.width(), row.pageWidth, 1.5);
    EXPECT_NEAR(page.height(), row.pageHeight, 1.5);
    // The frame's ink across the first row of pages adds up to the sign's
    // width: nothing lost nor printed twice between them.
    const auto boxes = PageInkBoxes(pdf);
    ASSERT_EQ(static_cast<int>(boxes.size()), row.pages);
    const int columns = row.landscape ? 2 : 3;
    double across = 0;
    for (int c = 0; c < columns; ++c) across += boxes[c][2] - boxes[c][0];
    EXPECT_NEAR(across, 500 / 25.4 * 72, 2.0);
  }
}

namespace {

// What a pixel of a printed or exported shadow test shows: the shadow's
// own colour, the box's black, or anything else (the white paper, the
// shadow's soft rim).
enum ShadowInk { kShadow, kBlack, kOther };
ShadowInk InkOf(const QColor& p, COLORREF shadowColour) {
  if (std::abs(p.red() - GetRValue(shadowColour)) <= 8 && std::abs(p.green() - GetGValue(shadowColour)) <= 8 &&
      std::abs(p.blue() - GetBValue(shadowColour)) <= 8)
    return kShadow;
  return p.red() < 40 && p.green() < 40 && p.blue() < 40 ? kBlack : kOther;
}

// The process's peak memory so far, in megabytes.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The first page of a PDF as Ghostscript draws it in colour at `dpi`.
QImage FirstPageInColour(const fs::path& pdf, int dpi) {
  const fs::path png = pdf.parent_path() / "colour.png";
  fs::remove(png);
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-dFirstPage=1", "-dLastPage=1",
                  QString("-r%1").arg(dpi), QString::fromStdString("-sOutputFile=" + png.string()),
                  QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(120000));
  return QImage(QString::fromStdString(png.string()));
}

}  // namespace

// A drawing with a shadow printed to a PDF at the print system's 1200 dpi:
// the shadow prints in its colour where it lies, on A4 as on A2, and the
// page image it is printed from stays modest (it took 1.6 GB for one A4
// page, and could not be made on larger paper, the shadow then missing).
TEST(PrintWindow, ShadowsPrintOnAnyPaperWithoutAskingForGigabytes) {
  struct Case {
    const char* paper;
    double widthMm, heightMm;
  };
  const COLORREF shadow = RGB(200, 30, 30);
  for (const Case& c : {Case{"A4", 210, 297}, Case{"A2", 420, 594}}) {
    SCOPED_TRACE(c.paper);
    DrawingWindow d("print_shadow");
    HookGuard guard;
    // A white box without an outline over its red shadow, 0.6 inch right
    // and down: the box from 2 to 4 inches of the paper's lower-left corner.
    EPath* box = Box(20000, 20000, 40000, 40000);
    box->SetBrushColor(RGB(255, 255, 255), 0);
    box->SetPenStyle(5, 0);
    d.doc->AddElement(new CShadow(box, 6000, -6000, shadow), false);
    delete box;
    ASSERT_TRUE(d.doc->HasEffectElements());
    const fs::path pdf = d.box.dir / (std::string("shadow_") + c.paper + ".pdf");
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 1200;
      request.setup.paperWidthMm = c.widthMm;
      request.setup.paperHeightMm = c.heightMm;
      request.setup.marginMm = 6.35;
      return true;
    };
    ScopedMessageRecorder messages;
    const double before = PeakMegabytes();
    d.Choose(cmd::kFilePrint);
    const double grown = PeakMegabytes() - before;
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_LT(grown, 400.0) << "the print took " << grown << " MB more";
    ASSERT_TRUE(fs::exists(pdf));
    constexpr int dpi = 20;
    const QImage page = FirstPageInColour(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), c.widthMm / 25.4 * dpi, 2);
    // Points in inches from the paper's lower-left corner.
    auto at = [&](double x, double y) { return QColor(page.pixel(static_cast<int>(x * dpi), page.height() - 1 - static_cast<int>(y * dpi))); };
    struct Point {
      const char* what;
      double x, y;
      bool red;
    };
    // The shadow covers 2.6 to 4.6 inches across, 1.4 to 3.4 up; its edges
    // printed where they lie, within a tenth of an inch.
    for (const Point& p : {Point{"shadow right of the box", 4.3, 2.4, true}, Point{"shadow below the box", 3.5, 1.7, true},
                           Point{"inside its right edge", 4.5, 2.4, true}, Point{"outside its right edge", 4.7, 2.4, false},
                           Point{"inside its lower edge", 3.5, 1.5, true}, Point{"outside its lower edge", 3.5, 1.3, false},
                           Point{"inside its left edge", 2.7, 1.7, true}, Point{"outside its left edge", 2.5, 1.7, false},
                           Point{"the white box", 3.0, 3.0, false}, Point{"beyond the shadow", 5.5, 2.4, false}}) {
      SCOPED_TRACE(p.what);
      const QColor colour = at(p.x, p.y);
      if (p.red) {
        EXPECT_NEAR(colour.red(), GetRValue(shadow), 40);
        EXPECT_NEAR(colour.green(), GetGValue(shadow), 40);
        EXPECT_NEAR(colour.blue(), GetBValue(shadow), 40);
      } else {
        EXPECT_GT(colour.lightness(), 240);
      }
    }
  }
}

// A shadow prints where the drawing has it, to the printer pixel: the four
// edges of its full colour and the edges of the box casting it, measured on
// the PDF drawn at the printer's resolution, at a resolution the page image
// has (300 dpi) and at one it has not (600 dpi, the page image being made at
// 300), for a box without a pen and for one with a wide pen (the box then
// printed with its pen over its shadow); the same when the shadow was
// grouped with "Chemin > Grouper" (a grouped shadow once printed its box
// alone).
TEST(PrintWindow, AShadowPrintsAtItsPlaceToThePrinterPixel) {
  const COLORREF shadowColour = RGB(200, 30, 30);
  struct Case {
    int dpi;
    int penWidth;  // document units; 0 for no pen
    bool grouped = false;
  };
  for (const Case& c : {Case{300, 0}, Case{600, 0}, Case{300, 1000}, Case{600, 1000}, Case{300, 0, true}}) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, pen " << c.penWidth << (c.grouped ? ", grouped" : ""));
    const int dpi = c.dpi;
    DrawingWindow d("print_shadow_place");
    HookGuard guard;
    // A black box casting its red shadow 0.6 inch right and down.
    EPath* box = Box(20000, 20000, 40000, 40000);
    if (c.penWidth > 0)
      box->SetPenWidth(c.penWidth, 0);
    else
      box->SetPenStyle(5, 0);
    box->RecalcBounds(1);
    auto* shadow = new CShadow(box, 6000, -6000, shadowColour);
    delete box;
    d.doc->AddElement(shadow, false);
    // The box with its pen, and where the shadow falls: the box's outline
    // moved by the shadow's offset.
    CRect cast, fall;
    shadow->m_source->GetBounds(&cast, 1);
    cast.NormalizeRect();
    shadow->m_source->GetBounds(&fall, 0);
    fall.NormalizeRect();
    fall.OffsetRect(shadow->m_offsetX, shadow->m_offsetY);
    if (c.grouped) {
      // With a small box beside it: a group holds two elements or more.
      EPath* mark = Box(45000, 45000, 46000, 46000);
      mark->SetPenStyle(5, 0);
      mark->RecalcBounds(1);
      d.doc->AddElement(mark, false);
      d.Choose(33090);  // select all
      d.Choose(33146);  // "Grouper"
      ASSERT_EQ(d.Live().size(), 1u);
      ASSERT_TRUE(d.Live().front()->IsPicture());
    }
    const fs::path pdf = d.box.dir / ("shadow_place_" + std::to_string(dpi) + ".pdf");
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = dpi;
      request.setup.paperWidthMm = 152.4;  // 6 inches square
      request.setup.paperHeightMm = 152.4;
      request.setup.marginMm = 6.35;
      return true;
    };
    ScopedMessageRecorder messages;
    d.Choose(cmd::kFilePrint);
    EXPECT_EQ(messages.Count(), 0u);
    const QImage page = FirstPageInColour(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.height(), static_cast<int>(std::lround(6.0 * dpi)));
    // Printer pixels of a document place: the drawing's origin is the
    // paper's lower-left corner (the drawing lies within the printable area).
    auto column = [&](double x) { return x / 10000.0 * dpi; };
    auto row = [&](double y) { return page.height() - y / 10000.0 * dpi; };
    using Kind = ShadowInk;
    auto kind = [&](int x, int y) { return InkOf(QColor(page.pixel(x, y)), shadowColour); };
    // Walking from (x, y) by (dx, dy) over pixels of kind `over`: where the
    // first pixel of another kind begins (its left or top side, or its right
    // or bottom side when walking back), in printer pixels.
    auto edge = [&](double x, double y, int dx, int dy, Kind over) {
      int px = static_cast<int>(x), py = static_cast<int>(y);
      for (int n = 0; n < 4 * dpi && page.rect().contains(px, py) && kind(px, py) == over; ++n) {
        px += dx;
        py += dy;
      }
      return dx != 0 ? px + (dx < 0 ? 1 : 0) : py + (dy < 0 ? 1 : 0);
    };
    // Inside the box; below it in the shadow; beside it in the shadow.
    const double midX = column((cast.left + cast.right) / 2), midY = row((cast.top + cast.bottom) / 2);
    const double underX = column((fall.left + cast.right) / 2), belowY = row((fall.top + cast.top) / 2);
    const double besideX = column((cast.right + fall.right) / 2), besideY = row((fall.bottom + cast.top) / 2);
    struct Edge {
      const char* what;
      double x, y;  // the pixel the walk starts on
      int dx, dy;
      Kind over;
      double expected;
    };
    for (const Edge& e : {
             Edge{"the shadow's right edge", besideX, besideY, 1, 0, kShadow, column(fall.right)},
             Edge{"the shadow's left edge", underX, belowY, -1, 0, kShadow, column(fall.left)},
             Edge{"the shadow's lower edge", underX, belowY, 0, 1, kShadow, row(fall.top)},
             Edge{"the shadow's upper edge", besideX, besideY, 0, -1, kShadow, row(fall.bottom)},
             Edge{"the box's left edge", midX, midY, -1, 0, kBlack, column(cast.left)},
             Edge{"the box's upper edge", midX, midY, 0, -1, kBlack, row(cast.bottom)},
             Edge{"the box's right edge", midX, midY, 1, 0, kBlack, column(cast.right)},
             Edge{"the box's lower edge", midX, midY, 0, 1, kBlack, row(cast.top)},
         }) {
      SCOPED_TRACE(e.what);
      ASSERT_EQ(kind(static_cast<int>(e.x), static_cast<int>(e.y)), e.over);
      EXPECT_NEAR(edge(e.x, e.y, e.dx, e.dy, e.over), e.expected, 1.0);
    }
  }
}

// When the image of the page cannot be made after all, the user is told
// that the shadows were left out, in the program's language, and the rest
// of the drawing still prints.
TEST(PrintWindow, AShadowThatCannotBePrintedIsToldOf) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    DrawingWindow d("print_no_page_image");
    HookGuard guard;
    // The page image cannot be made, as when memory runs short.
    struct NoPageImage {
      std::function<bool(RasterImage&, const printing::PrintGeometry&)> saved = printing::PageImageMaker();
      NoPageImage() { printing::PageImageMaker() = [](RasterImage&, const printing::PrintGeometry&) { return false; }; }
      ~NoPageImage() { printing::PageImageMaker() = saved; }
    } noPageImage;
    EPath* box = Box(20000, 20000, 40000, 40000);
    d.doc->AddElement(new CShadow(box, 6000, -6000, RGB(200, 30, 30)), false);
    delete box;
    d.doc->AddElement(Box(50000, 20000, 60000, 30000), false);
    const fs::path pdf = d.box.dir / "no_page_image.pdf";
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 300;
      return true;
    };
    ScopedMessageRecorder messages;
    d.Choose(cmd::kFilePrint);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(57607002));
    EXPECT_TRUE(messages.Last().type & MB_ICONEXCLAMATION);
    EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(1, 1));
    // Fit and print alike.
    fs::remove(pdf);
    PrintToFileWhenAsked(pdf);
    d.Choose(filecmd::kFitPrint);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(57607002));
    EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(1, 1));
    // A drawing without shadows prints without a word.
    d.doc->m_elements.front()->m_erased = 1;
    d.Choose(cmd::kFilePrint);
    EXPECT_EQ(messages.Count(), 2u);
  }
}

namespace {

// The share of dark pixels in the middle of the ink of a PDF's first page
// (the middle third of the dark pixels' box each way), as Ghostscript draws
// the page at 300 dpi: the inside of a rectangle printed alone.
double InkInsideTheMiddle(const fs::path& pdf) {
  const fs::path png = pdf.parent_path() / (pdf.stem().string() + "_middle.png");
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", "-r300", "-dFirstPage=1", "-dLastPage=1",
                  QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  const QImage image(QString::fromStdString(png.string()));
  if (image.isNull()) return -1;
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
  if (ink.isEmpty()) return -1;
  const QRect middle = ink.adjusted(ink.width() / 3, ink.height() / 3, -ink.width() / 3, -ink.height() / 3);
  int dark = 0, all = 0;
  for (int y = middle.top(); y <= middle.bottom(); ++y)
    for (int x = middle.left(); x <= middle.right(); ++x, ++all) dark += qGray(image.pixel(x, y)) < 128;
  return all ? double(dark) / all : -1;
}

struct PenAndBrushKept {
  LOGPEN pen = CurrentPen;
  LOGBRUSH brush = CurrentBrush;
  ~PenAndBrushKept() {
    CurrentPen = pen;
    CurrentBrush = brush;
  }
};

// The element printed alone to PDF files every way the File menu prints:
// on the poster, as the selection, fitted to the page, and as the preview
// paints it; each file with the name of its way, the files' names
// beginning with the stem.
std::vector<std::pair<std::string, fs::path>> PrintEveryWay(RoadWindow& w, SElem* drawn, const std::string& stem) {
  HookGuard guard;
  std::vector<std::pair<std::string, fs::path>> files;
  auto next = [&](const char* name) {
    files.emplace_back(name, w.box.dir / (stem + std::to_string(files.size() + 1) + ".pdf"));
    fs::remove(files.back().second);
    return files.back().second;
  };
  w.PrintToPdf(next("Fichier > Imprimer"));

  const fs::path selection = next("Fichier > Imprimer, la sélection");
  w.ClickOnPaper();
  const CRect b = w.Box(drawn);
  w.ClickOn(CPoint(b.left, (b.top + b.bottom) / 2));
  EXPECT_TRUE(drawn->IsSelected());
  bool offered = false;
  PrintDialogHook() = [&](QWidget*, bool hasSelection, PrintRequest& request) {
    offered = hasSelection;
    request.setup.pdfFile = selection.string();
    request.setup.dpi = 300;
    request.setup.paperWidthMm = 215.9;
    request.setup.paperHeightMm = 279.4;
    request.setup.marginMm = 6.35;
    request.options.selectionOnly = hasSelection;
    return true;
  };
  w.Choose(cmd::kFilePrint);
  EXPECT_TRUE(offered);
  w.ClickOnPaper();

  PrintToFileWhenAsked(next("Fichier > Rééchelle et imprime"));
  w.Choose(filecmd::kFitPrint);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(next("Fichier > Aperçu avant impression").string()));
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
  EXPECT_EQ(PaintPreview(*w.doc, printer, printing::PrintOptions(), 300.0), 1);
  return files;
}

}  // namespace

// A rectangle or an ellipse given a cross-hatched brush in "Configuration >
// Plume/Pinceau" shows its outline only on screen, and prints with its
// hatch: on the poster, fitted to the page, as the selection alone, and in
// the preview.
TEST(PrintWindow, AHatchedShapePrintsItsHatchWhereverItIsPrinted) {
  struct Shape {
    const char* name;
    CommandId tool;
  };
  for (const Shape& shape : {Shape{"rectangle", kRectangleTool}, Shape{"ellipse", kEllipseTool}}) {
    SCOPED_TRACE(shape.name);
    PenAndBrushKept kept;
    RoadWindow w((std::string("print_hatch_") + shape.name).c_str());
    w.Choose(shape.tool);
    w.Drag(QPoint(120, 120), QPoint(320, 280));
    ASSERT_EQ(w.Live().size(), 1u);
    SElem* drawn = w.Live().back();
    w.Choose(cmd::kPenBrush);
    QApplication::processEvents();
    auto* panel = dynamic_cast<CSetupPenBrush*>(w.frame->Panel(kMsgPenBrush));
    ASSERT_NE(panel, nullptr);
    panel->Tabs()->setCurrentIndex(1);
    QTest::mouseClick(panel->BrushTypeRadio(1), Qt::LeftButton);  // "Hachuré"
    ASSERT_TRUE(panel->HatchRadio(3)->isEnabled());
    QTest::mouseClick(panel->HatchRadio(3), Qt::LeftButton);  // "Croiser"
    ASSERT_EQ(drawn->GetBrushStyle(), BS_HATCHED);
    ASSERT_EQ(drawn->GetBrushHatch(), HS_CROSS);
    panel->close();
    drawn->SetBrushColor(RGB(0, 0, 0), 0);
    ASSERT_EQ(drawn->GetBrushStyle(), BS_HATCHED);
    // On screen the inside stays white.
    CRect inside = w.DeviceBox(drawn);
    inside.NormalizeRect();
    inside.DeflateRect(inside.Width() / 4, inside.Height() / 4);
    EXPECT_EQ(w.Ink(inside), 0);
    w.doc->SetModified(FALSE);
    const std::vector<std::uint8_t> before = w.doc->StoreToBytes();

    for (const auto& [way, pdf] : PrintEveryWay(w, drawn, "hatched")) {
      ASSERT_TRUE(fs::exists(pdf)) << way;
      // A cross hatch inks about a fifth of the inside; nothing inks none.
      EXPECT_GT(InkInsideTheMiddle(pdf), 0.05) << way;
    }
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

// With "Show outlines only" on (command 33057, "Fil de fer") the screen
// shows outlines; the paper still gets the drawing itself: a filled
// rectangle prints filled, in its own colour, every way it is printed.
TEST(PrintWindow, TheOutlinesOnlyDisplayLeavesThePrintAsItIs) {
  RoadWindow w("print_outlines_only");
  EPath* drawn = w.DrawRectangle(QPoint(120, 120), QPoint(320, 280));
  ASSERT_NE(drawn, nullptr);
  drawn->SetBrushStyle(BS_SOLID, 0);
  drawn->SetBrushColor(RGB(0, 0, 0), 0);
  drawn->SetPenColor(RGB(0, 0, 0), 0);
  ASSERT_TRUE(drawn->IsFilled());
  const auto filled = PrintEveryWay(w, drawn, "filled");
  w.Choose(33057);
  ASSERT_TRUE(WireframeMode);
  const auto outlined = PrintEveryWay(w, drawn, "outlines_only");
  EXPECT_TRUE(WireframeMode);
  w.Choose(33057);
  ASSERT_FALSE(WireframeMode);
  ASSERT_EQ(filled.size(), outlined.size());
  for (std::size_t i = 0; i < filled.size(); ++i) {
    // The inside is black either way.
    EXPECT_GT(InkInsideTheMiddle(filled[i].second), 0.99) << filled[i].first;
    EXPECT_GT(InkInsideTheMiddle(outlined[i].second), 0.99) << outlined[i].first << ", outlines only";
  }
}

namespace {

// The page the print preview shows first and the ink on it, in millimetres
// from the paper's lower-left corner (left, bottom, right, top); empty when
// no ink shows. The preview window's picture of its page, as the user sees
// it, one page in view.
std::vector<double> PreviewedInkMm(QPrintPreviewDialog* dlg, double paperWidthMm, double paperHeightMm) {
  auto* w = dlg->findChild<QPrintPreviewWidget*>();
  if (!w) return {};
  w->setViewMode(QPrintPreviewWidget::SinglePageView);
  w->setZoomMode(QPrintPreviewWidget::FitInView);
  w->setCurrentPage(1);
  QApplication::processEvents();
  const QImage shown = w->grab().toImage();
  // The paper is the white of the view, the ink what is dark on it.
  QRect paper, ink;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) paper |= QRect(x, y, 1, 1);
  // The ink within the paper, clear of the frame the preview draws round it.
  const QRect within = paper.adjusted(3, 3, -3, -3);
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (qGray(shown.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
  if (paper.isEmpty() || ink.isEmpty()) return {};
  const double kx = paperWidthMm / paper.width(), ky = paperHeightMm / paper.height();
  return {(ink.left() - paper.left()) * kx, (paper.bottom() + 1 - (ink.bottom() + 1)) * ky,
          (ink.right() + 1 - paper.left()) * kx, (paper.bottom() + 1 - ink.top()) * ky};
}

// A document rectangle (left, bottom, right, top) in millimetres.
CRect MmBox(double left, double bottom, double width, double height) {
  auto u = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * 10000)); };
  return CRect(u(left), u(bottom), u(left + width), u(bottom + height));
}

}  // namespace

// Margins chosen in the print window, one for each side: each side keeps its
// own. A box lying within them, though nearer an edge than the widest of
// them, prints at its place on the paper, at its size; the preview shows it
// there on the page.
TEST(PrintWindow, EachSideKeepsItsOwnMarginOnThePrintAndThePreview) {
  DrawingWindow d("print_side_margins");
  HookGuard guard;
  ProgramPrinterBack back;
  struct Row {
    QMarginsF margins;          // left, top, right, bottom, millimetres
    double left, bottom;        // of the 40 x 20 mm box, millimetres from the paper's lower-left corner
  };
  for (const Row& row : {Row{QMarginsF(5, 5, 5, 25), 8, 28}, Row{QMarginsF(30, 5, 5, 5), 33, 8},
                         Row{QMarginsF(5, 22, 8, 5), 8, 8}, Row{QMarginsF(5, 5, 20, 5), 148, 260}}) {
    SCOPED_TRACE(row.margins.left() * 1000 + row.margins.top() * 100 + row.margins.right() * 10 + row.margins.bottom());
    d.doc->DeleteContents();
    const CRect box = MmBox(row.left, row.bottom, 40, 20);
    d.doc->AddElement(Box(box.left, box.top, box.right, box.bottom), false);
    const fs::path pdf = d.box.dir / "side_margins.pdf";
    fs::remove(pdf);
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dlg->printer()->setPageSize(QPageSize(QPageSize::A4));
      dlg->printer()->setPageOrientation(QPageLayout::Portrait);
      dlg->printer()->setPageMargins(row.margins, QPageLayout::Millimeter);
      dlg->findChild<QLineEdit*>("filename")->setText(QString::fromStdString(pdf.string()));
      dlg->accept();
    });
    d.Choose(cmd::kFilePrint);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PagesAndInkedPages(pdf), std::make_pair(1, 1));
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const double mm = 25.4 / 72;
    EXPECT_NEAR(ink[0] * mm, row.left, 0.3);
    EXPECT_NEAR(ink[1] * mm, row.bottom, 0.3);
    EXPECT_NEAR((ink[2] - ink[0]) * mm, 40, 0.3);
    EXPECT_NEAR((ink[3] - ink[1]) * mm, 20, 0.3);

    // File > Aperçu avant impression on the same printer: the page shows
    // the box at the same place.
    std::vector<double> shown;
    WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
      shown = PreviewedInkMm(dlg, 210, 297);
      dlg->reject();
    });
    d.Choose(cmd::kFilePrintPreview);
    ASSERT_EQ(shown.size(), 4u);
    // The preview's page is a few hundred pixels high: within its pixels.
    EXPECT_NEAR(shown[0], row.left, 1.5);
    EXPECT_NEAR(shown[1], row.bottom, 1.5);
    EXPECT_NEAR(shown[2] - shown[0], 40, 1.5);
    EXPECT_NEAR(shown[3] - shown[1], 20, 1.5);
  }
}

namespace {

// What pdfimages lists of the pictures of a PDF: one row of its columns
// (page, num, type, width, height, color, comp, bpc, enc, interp, ...) each.
std::vector<QStringList> PdfImageRows(const fs::path& pdf) {
  QProcess list;
  list.start("pdfimages", {"-list", QString::fromStdString(pdf.string())});
  EXPECT_TRUE(list.waitForFinished(30000));
  std::vector<QStringList> rows;
  const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  for (int i = 2; i < lines.size(); ++i) rows.push_back(lines[i].split(' ', Qt::SkipEmptyParts));
  return rows;
}

// The largest picture of a PDF as pdfimages takes it out.
QImage LargestPdfImage(const fs::path& pdf) {
  const fs::path dir = pdf.parent_path() / (pdf.stem().string() + "_images");
  fs::remove_all(dir);
  fs::create_directories(dir);
  QProcess out;
  out.start("pdfimages", {"-png", QString::fromStdString(pdf.string()), QString::fromStdString((dir / "img").string())});
  EXPECT_TRUE(out.waitForFinished(30000));
  QImage largest;
  for (const auto& f : fs::directory_iterator(dir)) {
    const QImage image(QString::fromStdString(f.path().string()));
    if (image.width() * image.height() > largest.width() * largest.height()) largest = image;
  }
  return largest;
}

}  // namespace

// A photo's pixels printed as they are: File > Import of a picture whose
// every pixel differs from its neighbours, then File > Imprimer. The PDF
// holds the picture without lossy compression nor smoothing, at least as
// fine as the picture itself, every pixel of its colour, and the picture
// at its size on the paper.
TEST(PrintWindow, APicturePrintsItsPixelsAsTheyAre) {
  RoadWindow w("print_picture_pixels");
  // 60 x 40 pixels at 100 an inch: 0.6 x 0.4 inch.
  QImage noise(60, 40, QImage::Format_RGB32);
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      noise.setPixel(x, y, qRgb((seed >> 24) & 0xFF, (seed >> 16) & 0xFF, (seed >> 8) & 0xFF));
    }
  noise.setDotsPerMeterX(3937);
  noise.setDotsPerMeterY(3937);
  const fs::path file = w.box.dir / "noise.png";
  ASSERT_TRUE(noise.save(QString::fromStdString(file.string())));
  w.Import(filecmd::kImportImage, file);
  SElem* picture = nullptr;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) picture = e;
  ASSERT_NE(picture, nullptr);
  const fs::path pdf = w.box.dir / "picture.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<QStringList> rows = PdfImageRows(pdf);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_GE(rows[0].size(), 10);
  EXPECT_NE(rows[0][8], "jpeg") << "compressed with losses";
  EXPECT_EQ(rows[0][9], "no") << "smoothed when printed";
  const QImage printed = LargestPdfImage(pdf);
  ASSERT_GE(printed.width(), noise.width());
  ASSERT_GE(printed.height(), noise.height());
  int wrong = 0;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      const QRgb a = noise.pixel(x, y);
      const QRgb b = printed.pixel((2 * x + 1) * printed.width() / (2 * noise.width()),
                                   (2 * y + 1) * printed.height() / (2 * noise.height()));
      if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "of " << noise.width() * noise.height() << " pixels";
  const std::vector<double> ink = InkBox(pdf);
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_NEAR(ink[2] - ink[0], 0.6 * 72, 1.0);
  EXPECT_NEAR(ink[3] - ink[1], 0.4 * 72, 1.0);
}

// Shapes drawn with the tools print at their size and place: a square of
// 100 mm drawn with the rectangle tool, and an ellipse, each printed alone
// (as the selection) measure on the paper what they measure in the drawing.
TEST(PrintWindow, DrawnShapesPrintAtTheirSize) {
  struct Shape {
    const char* name;
    CommandId tool;
    double widthMm, heightMm;
  };
  for (const Shape& shape : {Shape{"square", kRectangleTool, 100, 100}, Shape{"ellipse", kEllipseTool, 60, 30}}) {
    SCOPED_TRACE(shape.name);
    RoadWindow w((std::string("print_size_") + shape.name).c_str());
    const CRect want = MmBox(20, 20, shape.widthMm, shape.heightMm);
    w.Choose(shape.tool);
    w.Drag(w.Dev(CPoint(want.left, want.bottom)), w.Dev(CPoint(want.right, want.top)));
    ASSERT_EQ(w.Live().size(), 1u);
    SElem* drawn = w.Live().back();
    const CRect box = w.Box(drawn);
    // Where the mouse could put it: within a pixel of the screen.
    const double pixel = w.view->View().m_sx;
    EXPECT_NEAR(box.Width(), want.Width(), 2 * pixel);
    w.ClickOnPaper();
    w.ClickOn(CPoint(box.left, (box.top + box.bottom) / 2));
    ASSERT_TRUE(drawn->IsSelected());
    HookGuard guard;
    const fs::path pdf = w.box.dir / "size.pdf";
    PrintDialogHook() = [&](QWidget*, bool hasSelection, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 600;
      request.setup.paperWidthMm = 210;
      request.setup.paperHeightMm = 297;
      request.setup.marginMm = 5;
      request.options.selectionOnly = hasSelection;
      return true;
    };
    w.Choose(cmd::kFilePrint);
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const double pt = 72.0 / 10000;
    // The pen's width at most round the shape.
    CRect withPen;
    drawn->GetBounds(&withPen, TRUE);
    withPen.NormalizeRect();
    const double pen = std::max(0.5, (withPen.Width() - std::abs(box.Width())) * pt);
    EXPECT_NEAR(ink[2] - ink[0], std::abs(box.Width()) * pt, pen + 0.5);
    EXPECT_NEAR(ink[3] - ink[1], std::abs(box.Height()) * pt, pen + 0.5);
    EXPECT_NEAR(ink[0], std::min(box.left, box.right) * pt, pen + 0.5);
    EXPECT_NEAR(ink[1], std::min(box.top, box.bottom) * pt, pen + 0.5);
  }
}

// In the English program a sign ten inches tall, drawn with the rectangle
// tool on its inch page and filled without an outline, prints at its size:
// on the PDF it measures what it measures in the drawing, within a printer
// pixel, at the printer's resolutions of 300 and 600 dpi.
TEST(PrintWindow, ASignFromTheEnglishProgramPrintsAtItsSizeInInches) {
  LanguageForScope english("en");
  RoadWindow w("print_inch_sign");
  // Ten inches tall, seven wide, half an inch from the paper's corner.
  const CRect want(5000, 5000, 75000, 105000);
  // The page: the printer's paper, Letter, 8.5 by 11 inches, from
  // "Configuration > Page", shown whole in the window.
  struct PrinterPaperBack {
    std::function<bool(PrinterPaper&)> saved = DefaultPrinterPaperQuery();
    ~PrinterPaperBack() {
      DefaultPrinterPaperQuery() = saved;
      Prefs().pageFollowsPrinter = false;
    }
  } paperBack;
  DefaultPrinterPaperQuery() = [](PrinterPaper& p) {
    p.physicalWidth = 5100, p.physicalHeight = 6600, p.logPixelsX = 600;
    return true;
  };
  WhenModal<CPreferenceSheet>([](CPreferenceSheet* sheet) {
    auto* printerPage = sheet->Page(kPrefUnitPage)->findChild<QPushButton*>("check4513");
    if (!HoldsOrClose(sheet, printerPage != nullptr, "the preferences show no printer page button")) return;
    printerPage->click();
    sheet->OkButton()->click();
  });
  w.Choose(cmd::kConfigPage);
  ASSERT_EQ(w.doc->m_pageWidth, 85000);
  ASSERT_EQ(w.doc->m_pageHeight, 110000);
  w.Choose(kRectangleTool);
  w.Drag(w.Dev(CPoint(want.left, want.bottom)), w.Dev(CPoint(want.right, want.top)));
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* sign = w.Live().back();
  sign->SetPenStyle(5, 0);
  sign->SetBrushStyle(BS_SOLID, 0);
  sign->SetBrushColor(RGB(0, 0, 0), 0);
  sign->RecalcBounds(1);
  CRect box = w.Box(sign);
  box.NormalizeRect();
  // Where the mouse could put it: within a pixel of the screen.
  const double screenPixel = w.view->View().m_sx;
  ASSERT_NEAR(box.Height(), 100000, 2 * screenPixel);
  ASSERT_NEAR(box.Width(), 70000, 2 * screenPixel);
  for (const int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    HookGuard guard;
    const fs::path pdf = w.box.dir / ("inch_sign_" + std::to_string(dpi) + ".pdf");
    PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = dpi;
      request.setup.paperWidthMm = 215.9;  // Letter
      request.setup.paperHeightMm = 279.4;
      request.setup.marginMm = 6.35;
      return true;
    };
    ScopedMessageRecorder messages;
    w.Choose(cmd::kFilePrint);
    EXPECT_EQ(messages.Count(), 0u);
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    // Points of the PDF; a printer pixel is 72 / dpi of them.
    const double pt = 72.0 / 10000, pixel = 72.0 / dpi;
    EXPECT_NEAR(ink[3] - ink[1], box.Height() * pt, pixel);
    EXPECT_NEAR(ink[2] - ink[0], box.Width() * pt, pixel);
    EXPECT_NEAR(ink[0], box.left * pt, pixel);
    EXPECT_NEAR(ink[1], box.top * pt, pixel);
  }
}

namespace {

// The text pdftotext reads in a PDF.
QString PdfText(const fs::path& pdf) {
  QProcess text;
  text.start("pdftotext", {QString::fromStdString(pdf.string()), "-"});
  EXPECT_TRUE(text.waitForFinished(30000));
  return QString::fromUtf8(text.readAllStandardOutput());
}

}  // namespace

// The print with measures (command 33029, without a menu entry): the drawing
// fitted to the page as "Rééchelle et imprime" prints it, each text line
// with its place and size written beside it and each group with its size
// label; the fitted print alone writes none of them. In French and English.
TEST(PrintWindow, ThePrintWithMeasuresWritesTheLineMeasuresAndSizeLabels) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    RoadWindow w("print_measures");
    ProgramPrinterBack back;
    // A group of two rectangles, and a text beside it.
    w.DrawRectangle(QPoint(60, 200), QPoint(160, 240));
    w.DrawRectangle(QPoint(180, 200), QPoint(300, 240));
    w.Choose(33090);  // select all
    w.Choose(33146);  // group
    ASSERT_EQ(w.Live().size(), 1u);
    ASSERT_TRUE(w.Live().front()->IsPicture());
    w.ClickOnPaper();
    ASSERT_NE(w.TypeText(QPoint(80, 120), "SOLDES"), nullptr);
    w.doc->SetModified(FALSE);
    const std::vector<std::uint8_t> before = w.doc->StoreToBytes();
    const QString unit = QString::fromStdString(AppText(2699)).trimmed(), width = QString::fromStdString(AppText(2461)).trimmed();
    ASSERT_FALSE(unit.isEmpty());
    ASSERT_FALSE(width.isEmpty());

    const fs::path fitted = w.box.dir / "fitted.pdf", measured = w.box.dir / "measured.pdf";
    PrintToFileWhenAsked(fitted);
    w.Choose(filecmd::kFitPrint);
    ASSERT_TRUE(fs::exists(fitted));
    EXPECT_EQ(PdfText(fitted).count("( X: "), 0);

    PrintToFileWhenAsked(measured);
    ASSERT_TRUE(Router().Execute(filecmd::kRefitPrint));
    ASSERT_TRUE(fs::exists(measured));
    const QString text = PdfText(measured);
    // The text's line gives its height too; the group's label is written
    // over itself after each of its parts.
    EXPECT_EQ(text.count("H:"), 1) << text.toStdString();
    EXPECT_GE(text.count("( X: "), 2) << text.toStdString();
    EXPECT_GE(text.count(unit), 2) << text.toStdString();
    EXPECT_GE(text.count(width), 2) << text.toStdString();
    EXPECT_EQ(PagesAndInkedPages(measured), std::make_pair(1, 1));
    EXPECT_EQ(RescalePrintMode, 0);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

namespace {

// A click on one of the palette window's controls, handed to the selection
// a moment later.
void ClickPaletteControl(CDlgColorSetting* palette, int control) {
  const QPoint p = palette->ControlRect(control).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(p), QPointF(palette->mapToGlobal(p)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &ev);
  }
  EXPECT_TRUE(QTest::qWaitFor([palette] { return !palette->ApplyTimerRunning(); }));
}

}  // namespace

// TrueType lettering typed with the text tool prints as text (a PDF reader
// finds its words) when it is filled and has no outline, as chosen in the
// palette window before typing, even with the outlines-only display on; with
// an outline (as typed in a fresh profile: outlined, not filled, or filled
// with its outline kept) it prints as its letters' outlines. Each way, it
// prints at its place and size.
TEST(PrintWindow, TypedLetteringPrintsAsTextWhenFilledWithoutOutline) {
  struct Case {
    const char* what;
    bool fill, outlineOff, outlinesOnlyDisplay;
    bool asText;
  };
  for (const Case& c : {Case{"as typed in a fresh profile", false, false, false, false},
                        Case{"filled, its outline kept", true, false, false, false},
                        Case{"filled without outline", true, true, false, true},
                        Case{"filled without outline, outlines-only display", true, true, true, true}}) {
    SCOPED_TRACE(c.what);
    PenAndBrushKept kept;
    RoadWindow w("print_typed_text");
    CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(palette->FillOff());
    ASSERT_FALSE(palette->OutlineOff());
    if (c.fill) ClickPaletteControl(palette, kCtlFillOff);
    if (c.outlineOff) ClickPaletteControl(palette, kCtlOutlineOff);
    EXPECT_EQ(palette->FillOff(), !c.fill);
    EXPECT_EQ(palette->OutlineOff(), c.outlineOff);
    w.ChooseFont(true, "DejaVu Sans", "20");
    ETextLine* typed = w.TypeText(w.Dev(CPoint(20000, 40000)), "OUVERT");
    ASSERT_NE(typed, nullptr);
    if (c.outlinesOnlyDisplay) {
      w.Choose(33057);  // "Fil de fer"
      ASSERT_TRUE(WireframeMode);
    }
    const fs::path pdf = w.box.dir / "typed.pdf";
    w.PrintToPdf(pdf);
    if (c.outlinesOnlyDisplay) w.Choose(33057);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfText(pdf).simplified(), c.asText ? QString("OUVERT") : QString());
    // The letters' ink where the drawing has them, within half a point.
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    CRect b;
    typed->GetBounds(&b, 0);
    b.NormalizeRect();
    const double pt = 72.0 / 10000;
    EXPECT_NEAR(ink[0], b.left * pt, 0.5);
    EXPECT_NEAR(ink[1], b.top * pt, 0.5);
    EXPECT_NEAR(ink[2], b.right * pt, 0.5);
    EXPECT_NEAR(ink[3], b.bottom * pt, 0.5);
  }
}

namespace {

// The largest difference of the three channels of two colours.
int ColourDistance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// Lettering typed in the window with an outline, given a gradient fill from
// "Outils > Dégradé", its outline then coloured with a right click on the
// palette's swatch farthest from every colour the gradient runs through
// (and from white). Null when a step failed (the failure is reported).
ETextLine* GradientLetteringWithOutline(RoadWindow& w, COLORREF& pen, bool trueType = true) {
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  EXPECT_NE(palette, nullptr);
  if (!palette) return nullptr;
  EXPECT_FALSE(palette->OutlineOff());
  w.ChooseFont(trueType, trueType ? "DejaVu Sans" : "Helve", "20");
  ETextLine* typed = w.TypeText(w.Dev(CPoint(20000, 40000)), "OUVERT");
  EXPECT_NE(typed, nullptr);
  if (!typed) return nullptr;
  w.Choose(33090);  // select all
  EXPECT_TRUE(typed->IsSelected());
  bool edited = false;
  WhenModal<CColor>([&](CColor* d) {
    edited = true;
    d->accept();
  });
  w.Choose(cmd::kGradientTool);
  EXPECT_TRUE(edited);
  w.Choose(cmd::kApplyGradient);
  EXPECT_EQ(typed->m_fillMode, 1);
  if (!typed->m_gradient || typed->m_gradient->m_colors.size() < 2u) {
    ADD_FAILURE() << "no gradient of two colours";
    return nullptr;
  }
  // The outline: the swatch farthest from every colour the gradient runs
  // through (from each stop to the next).
  std::vector<QColor> run;
  const auto& stops = typed->m_gradient->m_colors;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i)
    for (int t = 0; t <= 20; ++t) {
      const COLORREF a = stops[i].m_color, b = stops[i + 1].m_color;
      auto mix = [t](int x, int y) { return x + (y - x) * t / 20; };
      run.emplace_back(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
    }
  int slot = -1, farthest = 0;
  for (int i = 0; i < 12 && i < static_cast<int>(palette->Entries().size()); ++i) {
    const COLORREF c = palette->Entries()[static_cast<std::size_t>(i)].color;
    const QColor swatch(GetRValue(c), GetGValue(c), GetBValue(c));
    int nearest = ColourDistance(QColor(255, 255, 255), swatch);
    for (const QColor& r : run) nearest = std::min(nearest, ColourDistance(r, swatch));
    if (nearest > farthest) {
      farthest = nearest;
      slot = i;
    }
  }
  EXPECT_GT(farthest, 100);
  if (slot < 0) return nullptr;
  w.PaletteClick(palette, slot, Qt::RightButton);
  pen = palette->Entries()[static_cast<std::size_t>(slot)].color;
  EXPECT_EQ(typed->GetPenColor(), pen);
  EXPECT_EQ(typed->m_fillMode, 1);
  return typed->GetPenColor() == pen && typed->m_fillMode == 1 ? typed : nullptr;
}

// How many pixels of a page show the outline's colour inside the letters'
// box, how many show another ink there, and how many show the outline's
// colour outside it.
struct LetteringInk {
  int outlined = 0, filled = 0, outside = 0;
};

LetteringInk InkOfLettering(const QImage& page, const QRect& letters, COLORREF pen) {
  LetteringInk ink;
  const QColor outline(GetRValue(pen), GetGValue(pen), GetBValue(pen));
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor p(page.pixel(x, y));
      const bool inside = letters.contains(x, y);
      if (ColourDistance(p, outline) <= 30)
        (inside ? ink.outlined : ink.outside) += 1;
      else if (inside && ColourDistance(p, QColor(255, 255, 255)) > 30)
        ++ink.filled;
    }
  return ink;
}

}  // namespace

// Lettering typed with an outline and given a gradient fill from "Outils >
// Dégradé" prints its gradient inside the letters and its outline round
// them, in the outline's colour chosen on the palette (the outline was left
// out once a gradient filled the letters).
TEST(PrintWindow, LetteringWithAGradientFillPrintsItsOutline) {
  PenAndBrushKept kept;
  RoadWindow w("print_gradient_text");
  COLORREF pen = 0;
  ETextLine* typed = GradientLetteringWithOutline(w, pen);
  ASSERT_NE(typed, nullptr);
  const fs::path pdf = w.box.dir / "gradient_text.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  constexpr int dpi = 300;  // the printer's
  const QImage page = FirstPageInColour(pdf, dpi);
  ASSERT_FALSE(page.isNull());
  // The letters' box on the render, a few pixels wider all round.
  CRect b;
  typed->GetBounds(&b, 1);
  b.NormalizeRect();
  const QRect letters(static_cast<int>(b.left / 10000.0 * dpi) - 4, page.height() - static_cast<int>(b.bottom / 10000.0 * dpi) - 4,
                      static_cast<int>((b.right - b.left) / 10000.0 * dpi) + 8, static_cast<int>((b.bottom - b.top) / 10000.0 * dpi) + 8);
  ASSERT_TRUE(page.rect().contains(letters));
  // The outline's ink runs round the six letters, the gradient's inside them.
  const LetteringInk ink = InkOfLettering(page, letters, pen);
  EXPECT_GT(ink.outlined, 300);
  EXPECT_GT(ink.filled, 1000);
  EXPECT_EQ(ink.outside, 0);
}

namespace {

// The metafile as libwmf draws it, at most `largest` pixels each way, laid
// on white paper (left null, the test failed, when it cannot be drawn).
void DrawMetafileOnPaper(const fs::path& wmf, const fs::path& png, int largest, QImage& picture) {
  const QString most = QString::number(largest);
  QProcess draw;
  draw.start("wmf2gd", {"--maxwidth=" + most, "--maxheight=" + most, "--maxpect", "-o",
                        QString::fromStdString(png.string()), QString::fromStdString(wmf.string())});
  ASSERT_TRUE(draw.waitForFinished(60000));
  ASSERT_EQ(draw.exitCode(), 0) << draw.readAllStandardError().toStdString();
  const QImage drawn(QString::fromStdString(png.string()));
  ASSERT_FALSE(drawn.isNull());
  picture = QImage(drawn.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.drawImage(0, 0, drawn);
}

}  // namespace

// The same lettering exported with "Fichier > Exporter" as a Windows
// metafile, in a TrueType font and in one of the program's own: the gradient
// inside the letters, and the outline round them in its colour, drawn over
// the gradient (the export left the outline out once a gradient filled the
// letters).
TEST(PrintWindow, LetteringWithAGradientFillExportsItsOutline) {
  for (bool trueType : {true, false}) {
    SCOPED_TRACE(trueType ? "TrueType" : "the program's font");
    PenAndBrushKept kept;
    RoadWindow w("export_gradient_text");
    COLORREF pen = 0;
    ETextLine* typed = GradientLetteringWithOutline(w, pen, trueType);
    ASSERT_NE(typed, nullptr);
    const fs::path wmf = w.box.dir / "gradient_text.wmf";
    ScopedMessageRecorder messages;
    w.ExportAs(wmf, nullptr);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_TRUE(fs::exists(wmf));
    // The metafile as libwmf draws it, 2000 pixels wide: the picture spans
    // what the file draws.
    const fs::path png = w.box.dir / "gradient_text.png";
    QImage picture;
    DrawMetafileOnPaper(wmf, png, 2000, picture);
    ASSERT_FALSE(picture.isNull());
    // Nothing is drawn beyond the letters: the picture has their box's
    // proportions.
    CRect b;
    typed->GetBounds(&b, 1);
    b.NormalizeRect();
    const double letters = static_cast<double>(b.Width()) / std::abs(b.Height());
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(), letters, 0.05 * letters);
    // The outline's ink runs round the six letters, from the first to the
    // last, from their foot to their top; the gradient's lies in the letters,
    // the paper showing between them and in their hollows.
    const LetteringInk ink = InkOfLettering(picture, picture.rect(), pen);
    EXPECT_GT(ink.outlined, 2000);
    EXPECT_GT(ink.filled, 20000);
    const int paper = picture.width() * picture.height() - ink.outlined - ink.filled;
    EXPECT_GT(paper, picture.width() * picture.height() / 4);
    const QColor outline(GetRValue(pen), GetGValue(pen), GetBValue(pen));
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (ColourDistance(QColor(picture.pixel(x, y)), outline) <= 30) drawn |= QRect(x, y, 1, 1);
    EXPECT_GE(drawn.width(), picture.width() * 95 / 100);
    EXPECT_GE(drawn.height(), picture.height() * 95 / 100);
  }
}

namespace {

// The picture a placeable metafile holds (its first stretched picture
// record): where it stands, in the file's units from the drawing's upper
// left corner, and its pixels, top row first.
struct MetafilePicture {
  int unitsPerInch = 0;
  int x = 0, y = 0, width = 0, height = 0;
  QImage pixels;
};

MetafilePicture PictureOfMetafile(const fs::path& wmf) {
  MetafilePicture out;
  std::ifstream in(wmf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return at + 2 <= bytes.size() ? static_cast<int>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8) : 0; };
  auto s16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(u16(at))); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16; };
  if (bytes.size() < 40 || u32(0) != 0x9AC6CDD7u) return out;
  out.unitsPerInch = u16(14);
  for (std::size_t at = 40; at + 6 <= bytes.size();) {
    const std::size_t size = 2 * static_cast<std::size_t>(u32(at));
    const int function = u16(at + 4);
    if (size < 6 || function == 0) break;
    if (function == 0x0F43 && at + size <= bytes.size()) {
      const std::size_t p = at + 6;
      // The raster operation (4 bytes), the colour use, the source's size
      // and corner, then the destination's.
      out.height = s16(p + 14);
      out.width = s16(p + 16);
      out.y = s16(p + 18);
      out.x = s16(p + 20);
      const std::size_t dib = p + 22;
      const int w = static_cast<int>(u32(dib + 4)), h = static_cast<int>(u32(dib + 8));
      if (w <= 0 || h <= 0 || u16(dib + 14) != 24) return out;
      const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
      if (dib + 40 + stride * h > at + size) return out;
      out.pixels = QImage(w, h, QImage::Format_RGB32);
      for (int row = 0; row < h; ++row) {
        const std::size_t line = dib + 40 + stride * static_cast<std::size_t>(h - 1 - row);
        for (int x = 0; x < w; ++x) {
          const auto px = [&](int k) { return static_cast<std::uint8_t>(bytes[line + 3 * x + k]); };
          out.pixels.setPixel(x, row, qRgb(px(2), px(1), px(0)));
        }
      }
      return out;
    }
    at += size;
  }
  return out;
}

}  // namespace

// A sign with a shadow exported with "Fichier > Exporter" as a Windows
// metafile: the shadow's area is written as a picture at the resolution last
// chosen for picture exports, standing where the drawing has it, to the
// pixel: the edges of the shadow's colour and of the box casting it lie
// where they lie on the drawing (measured from a small box at the drawing's
// upper left corner, which the metafile draws as an outline), at 100 and at
// 200 pixels an inch; the same when the sign was grouped with "Chemin >
// Grouper" first (a grouped shadow once wrote nothing at all).
TEST(PrintWindow, AShadowExportsAtItsPlaceToThePixel) {
  const COLORREF shadowColour = RGB(200, 30, 30);
  struct Case {
    const char* resolution;
    bool grouped;
  };
  for (const Case& c : {Case{"100", false}, Case{"200", false}, Case{"100", true}, Case{"200", true}}) {
    const char* resolution = c.resolution;
    SCOPED_TRACE(std::string(resolution) + (c.grouped ? " dpi, grouped" : " dpi"));
    const int dpi = std::atoi(resolution);
    RoadWindow w("export_shadow_place");
    // The reference: the drawing's upper left corner.
    EPath* corner = Box(5000, 50000, 6000, 51000);
    corner->SetPenStyle(5, 0);
    corner->RecalcBounds(1);
    w.doc->AddElement(corner, false);
    EPath* box = Box(20000, 20000, 40000, 40000);
    box->SetPenStyle(5, 0);
    box->RecalcBounds(1);
    auto* shadow = new CShadow(box, 6300, -6300, shadowColour);
    delete box;
    w.doc->AddElement(shadow, false);
    CRect cast, fall;
    shadow->m_source->GetBounds(&cast, 0);
    cast.NormalizeRect();
    fall = cast;
    fall.OffsetRect(shadow->m_offsetX, shadow->m_offsetY);
    if (c.grouped) {
      w.Choose(33090);  // select all
      w.Choose(33146);  // "Grouper"
      const std::vector<SElem*> live = w.Live();
      ASSERT_EQ(live.size(), 1u);
      ASSERT_TRUE(live[0]->IsPicture());
    }
    // The resolution, chosen in the picture export's window.
    w.ExportAs(w.box.dir / "sign.png", [&] {
      WhenModal<CExportImage>([&](CExportImage* options) {
        options->XEdit()->selectAll();
        QTest::keyClicks(options->XEdit(), resolution);
        options->accept();
      });
    });
    ASSERT_EQ(GetProfileInt("Settings", "ResoX", 0), dpi);
    const fs::path wmf = w.box.dir / "sign.wmf";
    ScopedMessageRecorder messages;
    w.ExportAs(wmf, nullptr);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_TRUE(fs::exists(wmf));
    const MetafilePicture picture = PictureOfMetafile(wmf);
    ASSERT_FALSE(picture.pixels.isNull());
    ASSERT_GT(picture.unitsPerInch, 0);
    // The picture holds the pixels at the chosen resolution.
    EXPECT_NEAR(picture.width * static_cast<double>(dpi) / picture.unitsPerInch, picture.pixels.width(), 1.0);
    // Document place of a pixel column's left side and of a row's top side:
    // the file's origin is the reference box's upper left corner.
    const double unit = 10000.0 / picture.unitsPerInch;
    auto placeX = [&](double column) {
      return 5000 + (picture.x + column * picture.width / picture.pixels.width()) * unit;
    };
    auto placeY = [&](double row) {
      return 51000 - (picture.y + row * picture.height / picture.pixels.height()) * unit;
    };
    auto columnOf = [&](double x) { return ((x - 5000) / unit - picture.x) * picture.pixels.width() / picture.width; };
    auto rowOf = [&](double y) { return ((51000 - y) / unit - picture.y) * picture.pixels.height() / picture.height; };
    using Kind = ShadowInk;
    auto kind = [&](int x, int y) { return InkOf(QColor(picture.pixels.pixel(x, y)), shadowColour); };
    // From (x, y) by (dx, dy) over pixels of kind `over`: the document place
    // of the side of the first pixel of another kind facing the walk.
    auto edge = [&](double x, double y, int dx, int dy, Kind over) {
      int px = static_cast<int>(x), py = static_cast<int>(y);
      while (picture.pixels.rect().contains(px, py) && kind(px, py) == over) {
        px += dx;
        py += dy;
      }
      return dx != 0 ? placeX(px + (dx < 0 ? 1 : 0)) : placeY(py + (dy < 0 ? 1 : 0));
    };
    const double midX = columnOf((cast.left + cast.right) / 2), midY = rowOf((cast.top + cast.bottom) / 2);
    const double underX = columnOf((fall.left + cast.right) / 2), belowY = rowOf((fall.top + cast.top) / 2);
    const double besideX = columnOf((cast.right + fall.right) / 2), besideY = rowOf((fall.bottom + cast.top) / 2);
    struct Edge {
      const char* what;
      double x, y;
      int dx, dy;
      Kind over;
      double expected;
    };
    for (const Edge& e : {
             Edge{"the shadow's right edge", besideX, besideY, 1, 0, kShadow, static_cast<double>(fall.right)},
             Edge{"the shadow's left edge", underX, belowY, -1, 0, kShadow, static_cast<double>(fall.left)},
             Edge{"the shadow's lower edge", underX, belowY, 0, 1, kShadow, static_cast<double>(fall.top)},
             Edge{"the shadow's upper edge", besideX, besideY, 0, -1, kShadow, static_cast<double>(fall.bottom)},
             Edge{"the box's left edge", midX, midY, -1, 0, kBlack, static_cast<double>(cast.left)},
             Edge{"the box's upper edge", midX, midY, 0, -1, kBlack, static_cast<double>(cast.bottom)},
             Edge{"the box's right edge", midX, midY, 1, 0, kBlack, static_cast<double>(cast.right)},
             Edge{"the box's lower edge", midX, midY, 0, 1, kBlack, static_cast<double>(cast.top)},
         }) {
      SCOPED_TRACE(e.what);
      ASSERT_TRUE(picture.pixels.rect().contains(static_cast<int>(e.x), static_cast<int>(e.y)));
      ASSERT_EQ(kind(static_cast<int>(e.x), static_cast<int>(e.y)), e.over);
      // Within a third of a pixel (and the file's unit).
      EXPECT_NEAR(edge(e.x, e.y, e.dx, e.dy, e.over), e.expected, 10000.0 / dpi / 3 + unit);
    }
  }
}

namespace {

// The shadows of a group at any depth.
void ShadowsIn(SElem* e, std::vector<CShadow*>& out) {
  if (!e) return;
  if (e->IsShadow()) out.push_back(static_cast<CShadow*>(e));
  if (e->IsPicture()) {
    auto* group = static_cast<EPicture*>(e);
    for (int i = 0; i < group->GetCount(); ++i) ShadowsIn(group->GetAt(i), out);
  }
}

// What can be seen of a shadow, in square document units: where it falls,
// less what the box casting it covers.
double ShadowSeenArea(CShadow* shadow) {
  CRect cast, fall;
  shadow->m_source->GetBounds(&cast, 0);
  cast.NormalizeRect();
  fall = cast;
  fall.OffsetRect(shadow->m_offsetX, shadow->m_offsetY);
  CRect both;
  both.IntersectRect(cast, fall);
  return static_cast<double>(fall.Width()) * fall.Height() - static_cast<double>(both.Width()) * both.Height();
}

int ShadowPixels(const QImage& image, COLORREF colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += InkOf(QColor(image.pixel(x, y)), colour) == kShadow;
  return n;
}

}  // namespace

// A template frame of the drawing kind filled ("Associer") with a group
// holding a box and its shadow, the group then deleted and the drawing saved
// and opened again: the frame alone holds the shadow. Exported as a Windows
// metafile, the shadow is written as a picture with as many pixels of its
// colour as its seen area holds; printed, it comes out in its colour, as
// large, and where the frame shows it (a frame's shadow once printed and
// exported as nothing, no page image being made for it).
TEST(PrintWindow, AShadowInATemplateFrameExportsAndPrints) {
  const COLORREF shadowColour = RGB(200, 30, 30);
  RoadWindow w("template_shadow");
  EPath* box = Box(20000, 20000, 30000, 30000);
  box->SetPenStyle(5, 0);
  box->RecalcBounds(1);
  w.doc->AddElement(new CShadow(box, 3000, -3000, shadowColour), false);
  delete box;
  EPath* mark = Box(35000, 35000, 36000, 36000);
  mark->SetPenStyle(5, 0);
  mark->RecalcBounds(1);
  w.doc->AddElement(mark, false);
  w.Choose(33090);  // select all
  w.Choose(33146);  // "Grouper"
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* group = w.Live().front();
  ASSERT_TRUE(group->IsPicture());
  auto* frame = new CTemplate(1.0, 1.0, 4.5, 4.5);
  frame->m_kind = CTemplate::kDrawing;
  w.doc->AddElement(frame, true);
  w.Choose(33090);  // select all
  w.ChooseInContext(2179, cmd::kAssociate);  // the selection's menu, "Associer"
  ASSERT_TRUE(frame->HasContent());
  // The group deleted: the frame keeps its copy.
  w.doc->DeselectAll(&w.view->View());
  group->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Focus();
  w.Key(Qt::Key_Delete);
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live().front()->IsTemplate());
  w.SaveAndReopen("gabarit.ovn");
  ASSERT_EQ(w.doc->m_elements.size(), 1u) << "only the frame is stored";
  auto* stored = dynamic_cast<CTemplate*>(w.doc->m_elements.front());
  ASSERT_NE(stored, nullptr);
  std::vector<CShadow*> shadows;
  ShadowsIn(stored->m_content, shadows);
  ASSERT_EQ(shadows.size(), 1u);
  CShadow* shadow = shadows.front();
  const double seen = ShadowSeenArea(shadow);
  ASSERT_GT(seen, 0.0);

  // Exported as a metafile.
  const fs::path wmf = w.box.dir / "gabarit.wmf";
  {
    ScopedMessageRecorder messages;
    w.ExportAs(wmf, nullptr);
    EXPECT_EQ(messages.Count(), 0u);
  }
  ASSERT_TRUE(fs::exists(wmf));
  const MetafilePicture picture = PictureOfMetafile(wmf);
  EXPECT_FALSE(picture.pixels.isNull()) << "no picture of the shadow in the metafile";
  EXPECT_GT(picture.unitsPerInch, 0);
  if (!picture.pixels.isNull() && picture.unitsPerInch > 0) {
    const double pixelSide = picture.width * 10000.0 / picture.unitsPerInch / picture.pixels.width();
    EXPECT_NEAR(ShadowPixels(picture.pixels, shadowColour) * pixelSide * pixelSide, seen, seen * 0.15);
  }

  // Printed at 100 dpi on paper of 6 inches square.
  constexpr int dpi = 100;
  HookGuard guard;
  const fs::path pdf = w.box.dir / "gabarit.pdf";
  PrintDialogHook() = [&](QWidget*, bool, PrintRequest& request) {
    request.setup.pdfFile = pdf.string();
    request.setup.dpi = dpi;
    request.setup.paperWidthMm = 152.4;
    request.setup.paperHeightMm = 152.4;
    request.setup.marginMm = 6.35;
    return true;
  };
  ScopedMessageRecorder messages;
  w.Choose(cmd::kFilePrint);
  EXPECT_EQ(messages.Count(), 0u);
  const QImage page = FirstPageInColour(pdf, dpi);
  ASSERT_FALSE(page.isNull());
  const double printedPixel = 10000.0 / dpi;
  EXPECT_NEAR(ShadowPixels(page, shadowColour) * printedPixel * printedPixel, seen, seen * 0.15);
  // Beside the box, in the middle of the shadow's strip: the drawing's
  // origin is the paper's lower-left corner.
  CRect cast;
  shadow->m_source->GetBounds(&cast, 0);
  cast.NormalizeRect();
  const double x = cast.right + shadow->m_offsetX / 2.0, y = (cast.top + cast.bottom) / 2.0 + shadow->m_offsetY / 2.0;
  const QColor beside(page.pixel(static_cast<int>(x / printedPixel), page.height() - 1 - static_cast<int>(y / printedPixel)));
  EXPECT_EQ(InkOf(beside, shadowColour), kShadow) << beside.name().toStdString();
}

namespace {

// The mean lightness of the ink (what is not white paper) in the top
// quarter and in the lowest quarter of a rectangle of an image.
std::pair<double, double> InkAtTopAndFoot(const QImage& image, const QRect& r) {
  auto mean = [&](int from, int to) {
    double sum = 0;
    int n = 0;
    for (int y = std::max(from, 0); y < std::min(to, image.height()); ++y)
      for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
        const int l = QColor(image.pixel(x, y)).lightness();
        if (l < 245) {
          sum += l;
          ++n;
        }
      }
    return n > 0 ? sum / n : 255.0;
  };
  const int quarter = std::max(1, r.height() / 4);
  return {mean(r.top(), r.top() + quarter), mean(r.bottom() + 1 - quarter, r.bottom() + 1)};
}

}  // namespace

// A box, and lettering typed in the window, given a vertical gradient with
// "Outils > Dégradé" (its angle typed as 90 in the gradient's window): on
// the screen the gradient's dark end is at the top. Printed, and exported
// with "Fichier > Exporter" as a Windows metafile (as libwmf draws it), the
// dark end is at the top too, not at the foot; the box's colour at its top
// and at its foot are the screen's. (The metafile once held no gradient at
// all for a shape, and an upside-down one for lettering.)
TEST(PrintWindow, AVerticalGradientPrintsAndExportsTheWayUpTheScreenShowsIt) {
  for (bool lettering : {false, true}) {
    SCOPED_TRACE(lettering ? "lettering" : "box");
    PenAndBrushKept kept;
    RoadWindow w("vertical_gradient");
    SElem* drawn = nullptr;
    if (lettering) {
      w.ChooseFont(true, "DejaVu Sans", "20");
      drawn = w.TypeText(w.Dev(CPoint(10000, 20000)), "OUVERT");
      ASSERT_NE(drawn, nullptr);
    } else {
      EPath* path = Box(10000, 10000, 40000, 30000);
      path->SetPenStyle(5, 0);
      path->RecalcBounds(1);
      w.doc->AddElement(path, false);
      drawn = path;
    }
    w.Choose(33090);  // select all
    ASSERT_TRUE(drawn->IsSelected());
    bool edited = false;
    WhenModal<CColor>([&](CColor* d) {
      edited = true;
      d->AngleEdit()->selectAll();
      QTest::keyClicks(d->AngleEdit(), "90");
      d->accept();
    });
    w.Choose(cmd::kGradientTool);
    ASSERT_TRUE(edited);
    w.Choose(cmd::kApplyGradient);
    auto* shape = dynamic_cast<EShape*>(drawn);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->m_fillMode, 1);
    ASSERT_NE(shape->m_gradient, nullptr);
    ASSERT_EQ(shape->m_gradient->m_angle, 90);
    w.doc->DeselectAll(&w.view->View());
    CRect box;  // left, bottom, right, top once normalized
    drawn->GetBounds(&box, 0);
    box.NormalizeRect();
    struct Seen {
      const char* where;
      std::pair<double, double> ink;  // at the top, at the foot
      QColor top, foot;  // a tenth of the box in from its top and its foot, in its middle
    };
    std::vector<Seen> seen;
    const int midX = (box.left + box.right) / 2;
    const int nearTop = box.bottom - box.Height() / 10, nearFoot = box.top + box.Height() / 10;

    const QImage screen = w.Picture();
    const QPoint topLeft = w.Dev(CPoint(box.left, box.bottom)), footRight = w.Dev(CPoint(box.right, box.top));
    seen.push_back({"on the screen", InkAtTopAndFoot(screen, QRect(topLeft, footRight)),
                    QColor(screen.pixel(w.Dev(CPoint(midX, nearTop)))), QColor(screen.pixel(w.Dev(CPoint(midX, nearFoot))))});

    // Printed on letter paper: the drawing's origin is the paper's
    // lower-left corner.
    const fs::path pdf = w.box.dir / "vertical_gradient.pdf";
    {
      ScopedMessageRecorder messages;
      w.PrintToPdf(pdf);
      EXPECT_EQ(messages.Count(), 0u);
    }
    constexpr int dpi = 100;
    const QImage page = FirstPageInColour(pdf, dpi);
    ASSERT_FALSE(page.isNull());
    auto onPage = [&](int x, int y) { return QPoint(x * dpi / 10000, page.height() - 1 - y * dpi / 10000); };
    seen.push_back({"printed", InkAtTopAndFoot(page, QRect(onPage(box.left, box.bottom), onPage(box.right, box.top))),
                    QColor(page.pixel(onPage(midX, nearTop))), QColor(page.pixel(onPage(midX, nearFoot)))});

    // Exported as a metafile: the picture libwmf draws spans the shape.
    const fs::path wmf = w.box.dir / "vertical_gradient.wmf";
    {
      ScopedMessageRecorder messages;
      w.ExportAs(wmf, nullptr);
      EXPECT_EQ(messages.Count(), 0u);
    }
    ASSERT_TRUE(fs::exists(wmf));
    const fs::path png = w.box.dir / "vertical_gradient.png";
    QImage picture;
    DrawMetafileOnPaper(wmf, png, 600, picture);
    ASSERT_FALSE(picture.isNull());
    EXPECT_NEAR(static_cast<double>(picture.width()) / picture.height(),
                static_cast<double>(box.Width()) / box.Height(), 0.05 * box.Width() / box.Height());
    auto onPicture = [&](int x, int y) {
      return QPoint(std::clamp(static_cast<int>((x - box.left) / double(box.Width()) * picture.width()), 0, picture.width() - 1),
                    std::clamp(static_cast<int>((box.bottom - y) / double(box.Height()) * picture.height()), 0, picture.height() - 1));
    };
    seen.push_back({"exported", InkAtTopAndFoot(picture, picture.rect()), QColor(picture.pixel(onPicture(midX, nearTop))),
                    QColor(picture.pixel(onPicture(midX, nearFoot)))});

    for (const Seen& s : seen) {
      SCOPED_TRACE(s.where);
      EXPECT_LT(s.ink.first + 40, s.ink.second) << "the ink's lightness at the top " << s.ink.first << ", at the foot "
                                                << s.ink.second;
      if (!lettering) {
        EXPECT_LT(ColourDistance(s.top, seen[0].top), 60) << s.top.name().toStdString() << " at the top, the screen "
                                                         << seen[0].top.name().toStdString();
        EXPECT_LT(ColourDistance(s.foot, seen[0].foot), 60) << s.foot.name().toStdString() << " at the foot, the screen "
                                                           << seen[0].foot.name().toStdString();
      }
    }
  }
}
