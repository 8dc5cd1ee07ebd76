#include "app/file/print_commands.h"

#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "app/path/offset_dialogs.h"
#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "app/shell/texts.h"
#include "color/device_map.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "view/window_fit.h"

namespace pavrino::app {

namespace {

// The message that nothing was printed on a printer or file.
constexpr unsigned kStrPrintFailed = 57607001;
// The message that the shadows of a printed drawing were left out.
constexpr unsigned kStrEffectsLeftOut = 57607002;

// Whether Print setup has chosen the program's printer.
bool programPrinterChosen = false;

}  // namespace

void SetupFromPrinter(const QPrinter& printer, PrinterSetup& setup) {
  setup.pdfFile = printer.outputFileName().toStdString();
  setup.printerName = printer.printerName().toStdString();
  setup.dpi = printer.resolution();
  const QPageLayout layout = printer.pageLayout();
  const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
  setup.landscape = layout.orientation() == QPageLayout::Landscape;
  setup.paperWidthMm = setup.landscape ? paper.height() : paper.width();
  setup.paperHeightMm = setup.landscape ? paper.width() : paper.height();
  // Each side keeps the margin the user (or the printer) gave it.
  const QMarginsF m = layout.margins(QPageLayout::Millimeter);
  setup.marginMm = std::min({m.left(), m.top(), m.right(), m.bottom()});
  setup.sideMarginsMm[0] = m.left();
  setup.sideMarginsMm[1] = m.top();
  setup.sideMarginsMm[2] = m.right();
  setup.sideMarginsMm[3] = m.bottom();
}

QPrinter& ProgramPrinter() {
  // Kept for the whole run (a printer closed after the application would
  // outlive its print system).
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

void ProgramPrinterChosen() { programPrinterChosen = true; }

void TellPrintFailed(const PrinterSetup& setup) {
  const std::string where = !setup.pdfFile.empty() ? setup.pdfFile : setup.printerName;
  const std::string text = FillText(AppText(kStrPrintFailed), {where});
  AfxMessageBox(CString::FromUtf8(text), MB_OK | MB_ICONEXCLAMATION);
}

void TellEffectsLeftOut() {
  AfxMessageBox(CString::FromUtf8(AppText(kStrEffectsLeftOut)), MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// The caption of the progress window of a long print.
constexpr unsigned kStrPrinting = 95100;
// From this many nodes of the drawing, or pixels of its pictures, on a
// print shows its progress page by page, and Cancel.
constexpr long long kPrintNodesShown = 20'000;
constexpr long long kPrintPixelsShown = 8'000'000;

bool LongPrint(SDoc& doc) {
  long long nodes = 0, pixels = 0;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased) continue;
    if (e->IsPath()) {
      nodes += static_cast<long long>(static_cast<EPath*>(e)->m_kinds.size());
    } else if (auto* picture = dynamic_cast<EBitmap*>(e); picture && picture->m_pImage) {
      const RasterImage& image = picture->m_pImage->m_bitmap;
      pixels += static_cast<long long>(image.Width()) * image.Height();
    }
  }
  return nodes >= kPrintNodesShown || pixels >= kPrintPixelsShown;
}

// Prints the request; tells the user when nothing could be printed, or when
// the pages printed without the drawing's shadows. A long print shows its
// progress with Cancel, the program taking its events between pages; its
// file is written beside the one named and takes its name once whole, so a
// cancelled print leaves an older file as it was.
void PrintAndTell(SDoc& doc, PrintRequest& request) {
  bool effectsLeftOut = false;
  request.options.effectsLeftOut = [&effectsLeftOut] { effectsLeftOut = true; };
  std::unique_ptr<QtOperationProgress> progress;
  if (LongPrint(doc)) {
    progress = std::make_unique<QtOperationProgress>(QApplication::activeWindow());
    if (!progress->Open(kStrPrinting, 0, 100)) progress.reset();
  }
  bool cancelled = false;
  const std::string target = request.setup.pdfFile;
  PrinterSetup setup = request.setup;
  if (progress) {
    request.options.goOn = [&](int printed, int pages) {
      progress->SetPos(pages > 0 ? printed * 100 / pages : 0);
      if (progress->PollCancel()) cancelled = true;
      return !cancelled;
    };
    if (!target.empty()) setup.pdfFile = target + ".printing~";
  }
  const int printed = printing::PrintDocument(doc, setup, request.options);
  request.options.effectsLeftOut = nullptr;
  request.options.goOn = nullptr;
  if (progress) progress->Close();
  bool placed = setup.pdfFile == target;
  if (!placed) {
    std::error_code error;
    if (!cancelled && printed >= 0) {
      std::filesystem::rename(setup.pdfFile, target, error);
      placed = !error;
    }
    if (!placed) std::filesystem::remove(setup.pdfFile, error);
  }
  if (cancelled) return;
  if (printed < 0 || !placed)
    TellPrintFailed(request.setup);
  else if (effectsLeftOut)
    TellEffectsLeftOut();
}

// The program's printer, its page range back to the whole drawing.
QPrinter& ProgramPrinterForTheWholeDrawing() {
  QPrinter& printer = ProgramPrinter();
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  return printer;
}

// A print of the drawing of a window: the job named after it in the
// printer's queue, its pages moved in the performance mode.
PrintRequest RequestOf(const CChildFrame* child) {
  PrintRequest request;
  request.setup.documentName = child->Title().toStdString();
  request.options.moveElements = PerformanceMode;
  return request;
}

// What a printer's print window chose: where, on what paper, and which
// pages or the selection.
void RequestFromPrinter(const QPrinter& printer, PrintRequest& request) {
  SetupFromPrinter(printer, request.setup);
  request.options.selectionOnly = printer.printRange() == QPrinter::Selection;
  if (printer.printRange() == QPrinter::PageRange) {
    request.options.fromPage = std::max(1, printer.fromPage());
    request.options.toPage = printer.toPage() > 0 ? printer.toPage() : request.options.fromPage;
  }
}

bool AskPrint(QWidget* parent, bool hasSelection, PrintRequest& request) {
  QPrinter& printer = ProgramPrinterForTheWholeDrawing();
  QPrintDialog dlg(&printer, parent);
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
  // "Selection" can be chosen only when there is one.
  dlg.setOption(QAbstractPrintDialog::PrintSelection, hasSelection);
  dlg.setMinMax(1, 9999);
  if (dlg.exec() != QDialog::Accepted) return false;
  RequestFromPrinter(printer, request);
  return true;
}

CRect QueryPrinterPage() {
  if (programPrinterChosen) return PrintedPageTile(ProgramPrinter().pageLayout(), ProgramPrinter().resolution());
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return CRect();
  QPrinter printer(info, QPrinter::HighResolution);
  return PrintedPageTile(printer.pageLayout(), printer.resolution());
}

}  // namespace

CRect PrintedPageTile(const QPageLayout& layout, int resolution) {
  if (resolution <= 0) return CRect();
  // The paper and its printable area in the printer's pixels, as the print
  // finds them on its device (a layout's sizes in inches are rounded to
  // hundredths, a quarter of a millimetre).
  const QRect full = layout.fullRectPixels(resolution), paint = layout.paintRectPixels(resolution);
  if (full.isEmpty() || paint.isEmpty()) return CRect();
  auto doc = [resolution](int pixels) { return static_cast<int>(std::lround(pixels * 10000.0 / resolution)); };
  // The printable area on the paper, whose lower-left corner is the
  // document's origin: where a drawing inside it prints at its real size.
  const int bottom = full.height() - paint.top() - paint.height();
  CRect r(doc(paint.left()), doc(bottom), doc(paint.left() + paint.width()), doc(bottom + paint.height()));
  r.NormalizeRect();
  return r;
}

int PaintPreview(SDoc& doc, QPrinter& printer, const printing::PrintOptions& options, double dpi) {
  const QPageLayout layout = printer.pageLayout();
  // The printer's own page and printable area, in its pixels, as the print
  // finds them on it.
  const double res = printer.resolution() > 0 ? printer.resolution() : dpi;
  const QRect full = layout.fullRectPixels(static_cast<int>(res)), paint = layout.paintRectPixels(static_cast<int>(res));
  printing::PrintGeometry atPrinter;
  atPrinter.resolution = res;
  atPrinter.printableWidth = paint.width();
  atPrinter.printableHeight = paint.height();
  atPrinter.offsetX = paint.left();
  atPrinter.offsetY = paint.top();
  atPrinter.physicalWidth = full.width();
  atPrinter.physicalHeight = full.height();
  // The same page at the preview's resolution.
  const double k = dpi / res;
  printing::PrintGeometry g;
  g.resolution = dpi;
  // The tiles as wide as the printer's, to the part of a pixel: each page
  // shows the part of the drawing the printer prints on it.
  g.printableWidth = paint.width() * k;
  g.printableHeight = paint.height() * k;
  g.offsetX = paint.left() * k;
  g.offsetY = paint.top() * k;
  g.physicalWidth = full.width() * k;
  g.physicalHeight = full.height() * k;
  if (g.printableWidth < 1 || g.printableHeight < 1) return 0;
  // The pages and the drawing's place on them as the printer prints them:
  // a drawing that just fits the printable area takes as many pages in the
  // preview as on the paper.
  printing::PageRange range = printing::PagesToPrint(doc, atPrinter, options);
  range.at.x *= k;
  range.at.y *= k;
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  // The printable area is the printer painter's own.
  const QRect target(0, 0, paint.width(), paint.height());
  int pages = 0;
  for (int page = range.first; page <= range.last; ++page) {
    if (pages > 0) printer.newPage();
    QImage image(static_cast<int>(std::ceil(g.printableWidth)), static_cast<int>(std::ceil(g.printableHeight)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      std::unique_ptr<CDC> dc = CreateImageDC(&image);
      // The elements draw the page as they print it, not as the screen
      // shows them.
      struct PreviewPage {
        bool saved = PrintPreviewInProgress;
        PreviewPage() { PrintPreviewInProgress = true; }
        ~PreviewPage() { PrintPreviewInProgress = saved; }
      } previewPage;
      printing::PageMapping m;
      int c = 1, r = 1;
      if (options.fitToPage) {
        m = printing::MapFitted(printing::PrintBounds(doc, options.selectionOnly), g);
      } else {
        printing::PageTile(page, range.grid.columns, c, r);
        m = printing::MapPage(c, r, g, range.at);
      }
      if (options.moveElements && !options.fitToPage)
        printing::DrawMovedPage(doc, *dc, printing::MapMovedPage(c, r, g, range.at), options.selectionOnly);
      else
        printing::DrawPage(doc, *dc, m, options.selectionOnly);
    }
    painter.drawImage(target, image);
    ++pages;
  }
  painter.end();
  return pages;
}

PrintChooser& PrintDialogHook() {
  static PrintChooser chooser = AskPrint;
  return chooser;
}

std::function<CRect()>& PrinterPageQuery() {
  static std::function<CRect()> query = QueryPrinterPage;
  return query;
}

void DeclarePrintCommands() {
  Router().Declare(cmd::kFilePrint);
  Router().Declare(cmd::kShowPrinterPage);
  Router().Declare(cmd::kFilePrintPreview);
}

void InstallPrintCommands(CChildFrame* child) {
  child->Document().OnCommand(cmd::kFilePrint, [child] {
    SDoc* doc = DrawingOf(child);
    if (!doc || !PrintDialogHook()) return;
    PrintRequest request = RequestOf(child);
    if (!PrintDialogHook()(child->window(), doc->HasSelection(), request)) return;
    PrintAndTell(*doc, request);
  });
  child->Document().OnUpdate(cmd::kFilePrint, [child](CmdUI& ui) { ui.Enable(DrawingOf(child) != nullptr); });
  // The poster's pages as they will print on the program printer's paper.
  child->Document().OnCommand(cmd::kFilePrintPreview, [child] {
    SDoc* doc = DrawingOf(child);
    if (!doc) return;
    // The floating panels and frames of the main window make way for the
    // preview and come back after it.
    std::vector<QPointer<QWidget>> hidden;
    for (QWidget* w : child->window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isWindow() && w->isVisible() && (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool) {
        hidden.emplace_back(w);
        w->hide();
      }
    {
      // On the program's printer: its paper and orientation, and those
      // chosen here stay for the print.
      QPrinter& printer = ProgramPrinterForTheWholeDrawing();
      QPrintPreviewDialog preview(&printer, child->window());
      // As large as the drawing's window within the room of its screen, so
      // that the preview's whole tool bar shows (at Qt's own size Print and
      // Close were folded behind the bar's overflow arrow).
      QSize size = child->window()->size();
      if (const QToolBar* bar = preview.findChild<QToolBar*>())
        size = size.expandedTo(QSize(bar->sizeHint().width() + 40, 500));
      // The preview's own frame is not known before it shows: the main
      // window's sides stand for its sides, a usual title for its title.
      QSize room = ScreenRoomOf(&preview);
      room.rwidth() -= std::max(0, child->window()->frameGeometry().width() - child->window()->width());
      if (room.isValid()) size = size.boundedTo(room);
      preview.resize(size);
      QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [doc, child](QPrinter* p) {
        // The preview's own pages are pictures drawn at its resolution.
        // Its Print button asks for the same on the printer itself: that
        // prints as File > Print does, the drawing at the printer's
        // resolution, not the preview's pictures.
        if (QPaintEngine* engine = p->paintEngine(); engine && engine->type() != QPaintEngine::Picture) {
          PrintRequest request = RequestOf(child);
          RequestFromPrinter(*p, request);
          PrintAndTell(*doc, request);
          return;
        }
        printing::PrintOptions options;
        options.moveElements = PerformanceMode;
        PaintPreview(*doc, *p, options, 100.0);
      });
      preview.exec();
    }
    for (const QPointer<QWidget>& w : hidden)
      if (w) w->show();
  });
  child->Document().OnUpdate(cmd::kFilePrintPreview, [child](CmdUI& ui) { ui.Enable(DrawingOf(child) != nullptr); });
  child->OnCommand(cmd::kShowPrinterPage, [child] {
    SViewWidget* w = child->DrawingView();
    if (!w) return;
    SView& v = w->View();
    v.m_showPrinterPage = !v.m_showPrinterPage;
    // The tiles follow the printer's page; without a printer the drawing's
    // page stands for it.
    if (v.m_showPrinterPage) v.m_pageTile = PrinterPageQuery() ? PrinterPageQuery()() : CRect();
    v.InvalidateArea(nullptr, TRUE);
  });
  child->OnUpdate(cmd::kShowPrinterPage, [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    ui.Enable(w != nullptr);
    ui.SetCheck(w && w->View().m_showPrinterPage != 0);
  });
}

}  // namespace pavrino::app
