// A sign maker prints a sign on the office printer, through the main
// window: the paper and margins chosen in Print setup, a 100 mm square
// panel drawn with the rectangle tool and its lettering typed in it, the
// print preview looked at, then File > Imprimer to a file. The preview and
// the paper show the panel at its size, where the margins let it lie, with
// its lettering; the drawing is as it was.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <filesystem>

#include "app/file/print_commands.h"
#include "app/testing/road_window.h"
#include "text/text_line.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// A page of a PDF as Ghostscript draws it in grey, at `dpi`; null when
// there is no such page.
QImage PageInGrey(const fs::path& pdf, int page, int dpi) {
  const fs::path png = pdf.parent_path() / (pdf.stem().string() + "_" + std::to_string(page) + ".png");
  fs::remove(png);
  QProcess gs;
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pnggray", QString("-r%1").arg(dpi),
                  QString("-dFirstPage=%1").arg(page), QString("-dLastPage=%1").arg(page),
                  QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  return QImage(QString::fromStdString(png.string()));
}

int PdfPages(const fs::path& pdf) {
  QProcess info;
  info.start("pdfinfo", {QString::fromStdString(pdf.string())});
  EXPECT_TRUE(info.waitForFinished(30000));
  const QRegularExpressionMatch m =
      QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(info.readAllStandardOutput()));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Dark pixels of a grey picture within a rectangle of it.
int DarkIn(const QImage& image, const QRect& r) {
  int n = 0;
  for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x) n += qGray(image.pixel(x, y)) < 128;
  return n;
}

// The preview's first page as the window shows it: the paper (its white)
// and the ink on it, in millimetres from the paper's lower-left corner
// (left, bottom, right, top); and whether ink shows inside the middle of
// that ink's box (the lettering within the panel's outline).
struct Shown {
  std::vector<double> inkMm;
  bool inkInTheMiddle = false;
  int pages = 0;
};
Shown PreviewShows(QPrintPreviewDialog* dlg, double paperWidthMm, double paperHeightMm) {
  Shown shown;
  auto* w = dlg->findChild<QPrintPreviewWidget*>();
  if (!w) return shown;
  shown.pages = w->pageCount();
  w->setViewMode(QPrintPreviewWidget::SinglePageView);
  w->setZoomMode(QPrintPreviewWidget::FitInView);
  w->setCurrentPage(1);
  QApplication::processEvents();
  const QImage image = w->grab().toImage();
  QRect paper, ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) paper |= QRect(x, y, 1, 1);
  // The ink within the paper, clear of the frame the preview draws round it.
  const QRect within = paper.adjusted(3, 3, -3, -3);
  for (int y = within.top(); y <= within.bottom(); ++y)
    for (int x = within.left(); x <= within.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ink |= QRect(x, y, 1, 1);
  if (paper.isEmpty() || ink.isEmpty()) return shown;
  const double kx = paperWidthMm / paper.width(), ky = paperHeightMm / paper.height();
  shown.inkMm = {(ink.left() - paper.left()) * kx, (paper.bottom() - ink.bottom()) * ky,
                 (ink.right() + 1 - paper.left()) * kx, (paper.bottom() + 1 - ink.top()) * ky};
  const QRect middle = ink.adjusted(ink.width() / 4, ink.height() / 4, -ink.width() / 4, -ink.height() / 4);
  for (int y = middle.top(); y <= middle.bottom() && !shown.inkInTheMiddle; ++y)
    for (int x = middle.left(); x <= middle.right() && !shown.inkInTheMiddle; ++x)
      shown.inkInTheMiddle = qGray(image.pixel(x, y)) < 100;
  return shown;
}

}  // namespace

TEST(PrintWalk, ASignPrintsOnTheOfficePrinterAtItsSizeWithinTheMargins) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    RoadWindow w("print_walk");
    const QPageLayout kept = ProgramPrinter().pageLayout();
    const QString keptFile = ProgramPrinter().outputFileName();

    // Print setup: A4 upright, margins of 10 mm, 12 mm at the top and 15 mm
    // at the bottom.
    const QMarginsF margins(10, 12, 10, 15);
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dlg->printer()->setPageSize(QPageSize(QPageSize::A4));
      dlg->printer()->setPageOrientation(QPageLayout::Portrait);
      dlg->printer()->setPageMargins(margins, QPageLayout::Millimeter);
      dlg->accept();
    });
    w.Choose(cmd::kFilePrintSetup);

    // The panel: a 100 mm square from 20 mm right of the page's corner, on
    // the page's lower edge; its lettering typed in it.
    const int mm100 = 39370, x0 = 7874;
    EPath* panel = w.DrawRectangle(w.Dev(CPoint(x0, 0)), w.Dev(CPoint(x0 + mm100, mm100)));
    ASSERT_NE(panel, nullptr);
    const CRect box = w.Box(panel);
    const double pixel = w.view->View().m_sx;
    ASSERT_NEAR(std::abs(box.Width()), mm100, 2 * pixel);
    ASSERT_NEAR(std::abs(box.Height()), mm100, 2 * pixel);
    // Its outline 1 mm wide, as the pen panel sets it.
    panel->SetPenWidth(394, 0);
    panel->RecalcBounds(1);
    CRect inked;
    panel->GetBounds(&inked, TRUE);
    inked.NormalizeRect();
    const double widthMm = inked.Width() / 10000.0 * 25.4, heightMm = inked.Height() / 10000.0 * 25.4;
    const double leftMm = inked.left / 10000.0 * 25.4;
    w.ChooseFont(true, "DejaVu Sans", "5");
    ETextLine* lettering = w.TypeText(w.Dev(CPoint(x0 + 4000, 18000)), "OUVERT");
    ASSERT_NE(lettering, nullptr);
    w.doc->SetModified(FALSE);
    const std::vector<std::uint8_t> before = w.doc->StoreToBytes();

    // Where the paper has it: at its place across; up from the bottom
    // margin it would lie in, the least.
    const double bottomMm = margins.bottom();

    // The preview: one page, the panel there at its size, its lettering in it.
    Shown shown;
    WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
      shown = PreviewShows(dlg, 210, 297);
      dlg->reject();
    });
    w.Choose(cmd::kFilePrintPreview);
    EXPECT_EQ(shown.pages, 1);
    ASSERT_EQ(shown.inkMm.size(), 4u);
    EXPECT_NEAR(shown.inkMm[0], leftMm, 1.5);
    EXPECT_NEAR(shown.inkMm[1], bottomMm, 1.5);
    EXPECT_NEAR(shown.inkMm[2] - shown.inkMm[0], widthMm, 1.5);
    EXPECT_NEAR(shown.inkMm[3] - shown.inkMm[1], heightMm, 1.5);
    EXPECT_TRUE(shown.inkInTheMiddle) << "the lettering";

    // File > Imprimer to a file.
    const fs::path pdf = w.box.dir / "sign.pdf";
    WhenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      auto* name = dlg->findChild<QLineEdit*>("filename");
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromStdString(pdf.string()));
      dlg->accept();
    });
    w.Choose(cmd::kFilePrint);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
    const std::vector<double> ink = GhostscriptInkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const double mm = 25.4 / 72;
    // At its size: 100 mm, within its outline's width.
    EXPECT_NEAR((ink[2] - ink[0]) * mm, widthMm, 0.4);
    EXPECT_NEAR((ink[3] - ink[1]) * mm, heightMm, 0.4);
    EXPECT_NEAR(ink[0] * mm, leftMm, 0.4);
    EXPECT_NEAR(ink[1] * mm, bottomMm, 0.4);
    // Nothing within any margin.
    EXPECT_GE(ink[0] * mm, margins.left() - 0.1);
    EXPECT_GE(ink[1] * mm, margins.bottom() - 0.1);
    EXPECT_LE(ink[2] * mm, 210 - margins.right() + 0.1);
    EXPECT_LE(ink[3] * mm, 297 - margins.top() + 0.1);
    // The page is A4, and the lettering is on it, inside the panel.
    constexpr int dpi = 50;
    const QImage page = PageInGrey(pdf, 1, dpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 210 / 25.4 * dpi, 2);
    EXPECT_NEAR(page.height(), 297 / 25.4 * dpi, 2);
    const double px = dpi / 72.0;
    const QRect inside(static_cast<int>(ink[0] * px) + 5, page.height() - static_cast<int>(ink[3] * px) + 5,
                       static_cast<int>((ink[2] - ink[0]) * px) - 10, static_cast<int>((ink[3] - ink[1]) * px) - 10);
    EXPECT_GT(DarkIn(page, inside), 20) << "the lettering";
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_FALSE(w.doc->IsModified());

    ProgramPrinter().setPageLayout(kept);
    ProgramPrinter().setOutputFileName(keptFile);
  }
}
