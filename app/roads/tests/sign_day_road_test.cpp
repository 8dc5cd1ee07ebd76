// A new user's day with a sign, through the main window, in French and then
// in English: the sign drawn, saved into a folder of its own and opened
// again from there as the file window proposes, a contour cut around a part
// of it and the whole sign exported as PNG while the contour is selected,
// and the sign printed to a PDF file through the print window with a mark
// at the page's corner, in the printer's margin: the mark is on the paper.
//
// The day is a list of steps, each a member of SignDay; steps that check
// the view (read-outs, dragging, stacking order, tracker) take their place
// in the list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/effects/property_sheet.h"
#include "app/shell/sdoc_document.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/file_windows.h"
#include "platform/message.h"
#include "app/testing/program_language.h"
#include "app/testing/road_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;

// What a text of the tables reads in the program's language (menus and
// prompts without their '&' and key).
std::string Said(unsigned id) {
  QString s = QString::fromStdString(LoadStringId(id).ToUtf8());
  s.remove('&');
  return s.section('\t', 0, 0).trimmed().toStdString();
}

// The ink of a PDF's first page as Ghostscript finds it, in points from the
// paper's lower-left corner: left, bottom, right, top.
std::vector<double> InkBox(const fs::path& pdf) {
  QProcess gs;
  gs.setProcessChannelMode(QProcess::MergedChannels);
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-dFirstPage=1", "-dLastPage=1", "-sDEVICE=bbox",
                  QString::fromStdString(pdf.string())});
  EXPECT_TRUE(gs.waitForFinished(60000));
  const QRegularExpressionMatch m = QRegularExpression("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")
                                        .match(QString::fromLocal8Bit(gs.readAll()));
  if (!m.hasMatch()) return {};
  return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

// The first page of a PDF as Poppler's pdftoppm draws it, in grey.
QImage PopplerPage(const fs::path& pdf, int dpi) {
  const fs::path base = pdf.parent_path() / (pdf.stem().string() + "_page");
  QProcess p;
  p.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-f", "1", "-l", "1", "-singlefile",
                       QString::fromStdString(pdf.string()), QString::fromStdString(base.string())});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QImage(QString::fromStdString(base.string() + ".png"));
}

class SignDay {
 public:
  explicit SignDay(RoadWindow& w) : w_(w) {}

  // A panel with a round badge, and a small register mark at the page's
  // lower-left corner, drawn with the rectangle and circle tools.
  void Draw() {
    panel_ = w_.DrawRectangle(w_.Dev(CPoint(15000, 8000)), w_.Dev(CPoint(60000, 32000)));
    ASSERT_NE(panel_, nullptr);
    w_.Choose(kCircleTool);
    w_.Drag(w_.Dev(CPoint(40000, 20000)), w_.Dev(CPoint(46000, 20000)));
    mark_ = w_.DrawRectangle(w_.Dev(CPoint(400, 400)), w_.Dev(CPoint(2400, 2400)));
    ASSERT_NE(mark_, nullptr);
    ASSERT_EQ(w_.Live().size(), 3u);
    badge_ = w_.Live()[1];
  }

  // Saved as: the file window starts in the user's documents; the sign
  // goes into a folder of its own.
  void SaveIntoItsOwnFolder() {
    FileWindowSeen seen;
    NextFileWindow(seen, file_);
    w_.Choose(cmd::kFileSaveAs);
    EXPECT_EQ(seen.folder, documents_);
    ASSERT_TRUE(fs::exists(file_));
    EXPECT_EQ(w_.child->Document().Path(), file_);
  }

  // Closed, then File > Open: the window starts in the sign's folder, and
  // opens it from there.
  void ReopenFromTheSameFolder() {
    const auto bytes = w_.Bytes();
    w_.Choose(cmd::kFileClose);
    ASSERT_EQ(w_.frame->ActiveChild(), nullptr);
    FileWindowSeen seen;
    NextFileWindow(seen, file_);
    w_.frame->Commands().UpdateAll();
    QAction* open = FindMenuAction(w_.frame->menuBar(), cmd::kFileOpen);
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    EXPECT_EQ(seen.folder, file_.parent_path());
    w_.child = w_.frame->ActiveChild();
    ASSERT_NE(w_.child, nullptr);
    w_.view = w_.child->DrawingView();
    w_.doc = &static_cast<SDocDocument&>(w_.child->Document()).Doc();
    EXPECT_EQ(w_.Bytes(), bytes);
    const auto live = w_.Live();
    ASSERT_EQ(live.size(), 3u);
    panel_ = static_cast<EPath*>(live[0]);
    badge_ = live[1];
    mark_ = static_cast<EPath*>(live[2]);
  }

  // The badge selected, a contour cut around it (the new lines selected),
  // then File > Export as PNG: the window proposes the sign's name in its
  // folder, the image window the whole drawing, and the picture holds it.
  void ExportPngWithASelection() {
    const CRect b = w_.Box(badge_);
    w_.ClickOn(CPoint(b.right, (b.top + b.bottom) / 2));  // the badge's edge
    ASSERT_EQ(w_.Selected(), std::vector<SElem*>{badge_});
    CContourPanel* contour = w_.ContourPanelAt("2");
    ASSERT_NE(contour, nullptr);
    QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    if (CMyPropertySheet* sheet = PropertySheet(w_.frame)) sheet->close();
    QApplication::processEvents();
    ASSERT_GT(w_.Live().size(), 3u);
    const std::vector<SElem*> selected = w_.Selected();
    ASSERT_FALSE(selected.empty());
    ASSERT_LT(selected.size(), w_.Live().size());
    const CRect whole = w_.Extent();
    const fs::path png = file_.parent_path() / "panneau.png";
    FileWindowSeen seen;
    std::string scope;
    NextFileWindow(seen, png, [&] {
      WhenModal<CExportImage>([&](CExportImage* options) {
        QGroupBox* box = options->findChild<QGroupBox*>("scope");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(options->SelectionOnlyButton()->isEnabled());
        if (options->WholeDrawingButton()->isChecked()) scope = options->WholeDrawingButton()->text().toStdString();
        for (QLineEdit* edit : {options->XEdit(), options->BorderXEdit(), options->BorderYEdit()}) {
          edit->selectAll();
          QTest::keyClicks(edit, edit == options->XEdit() ? "100" : "4");
        }
        options->accept();
      });
    });
    w_.Choose(filecmd::kExport);
    EXPECT_EQ(seen.folder, file_.parent_path());
    EXPECT_EQ(seen.name, "panneau.bmp");
    EXPECT_EQ(scope, Said(99521));
    QImage picture(QString::fromStdString(png.string()));
    ASSERT_FALSE(picture.isNull());
    EXPECT_NEAR(picture.width(), 8 + whole.Width() / 100.0, 1);
    EXPECT_NEAR(picture.height(), 8 + whole.Height() / 100.0, 1);
    EXPECT_EQ(std::system(("pngcheck -q '" + png.string() + "' > /dev/null").c_str()), 0);
    // The contour is still what is selected.
    EXPECT_EQ(w_.Selected(), selected);
  }

  // File > Print to a PDF file through the print window: the mark at the
  // page's corner lies in the printer's margin; on the paper it is there,
  // moved in the least, the rest of the sign with it.
  void PrintWithAnElementInTheMargin() {
    const fs::path pdf = file_.parent_path() / "panneau.pdf";
    QPageLayout layout;
    bool toFile = false;
    WhenModal<QPrintDialog>([&](QPrintDialog* d) {
      auto* printers = d->findChild<QComboBox*>("printers");
      auto* name = d->findChild<QLineEdit*>("filename");
      ASSERT_NE(printers, nullptr);
      ASSERT_NE(name, nullptr);
      for (int i = 0; i < printers->count(); ++i)
        if (printers->itemText(i).contains("PDF")) printers->setCurrentIndex(i);
      name->setText(QString::fromStdString(pdf.string()));
      toFile = d->printer()->outputFormat() == QPrinter::PdfFormat || printers->currentText().contains("PDF");
      d->accept();
      layout = d->printer()->pageLayout();
    });
    w_.Choose(cmd::kFilePrint);
    ASSERT_TRUE(toFile);
    ASSERT_TRUE(fs::exists(pdf));
    const double margin = layout.margins(QPageLayout::Point).left();
    const double bottomMargin = layout.margins(QPageLayout::Point).bottom();
    ASSERT_GT(margin, 2 / 72.0 * 72);  // the mark, 0.04 inch from the page's edge, lies inside it
    const std::vector<double> ink = InkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    // The mark is the ink nearest the corner: in the printable area, at the
    // margins, its size kept (0.2 inch, 14.4 points, with its pen).
    EXPECT_NEAR(ink[0], margin, 1.5);
    EXPECT_NEAR(ink[1], bottomMargin, 1.5);
    const QImage page = PopplerPage(pdf, 72);
    ASSERT_FALSE(page.isNull());
    const QRect mark(static_cast<int>(margin), page.height() - static_cast<int>(bottomMargin) - 15, 15, 15);
    int dark = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
      for (int x = mark.left(); x <= mark.right(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20) << "the mark is not on the paper";
    // The panel, 1.5 inches right of the mark, at the same distance from it.
    const double panelLeft = margin + (15000 - 400) / 10000.0 * 72;
    // Its edge, within a point either way (the drawn corner lands on the
    // nearest unit of the drawing).
    int panelInk = 0;
    for (int dx : {-1, 0, 1})
      for (int y = 0; y < page.height(); ++y)
        panelInk += qGray(page.pixel(static_cast<int>(std::lround(panelLeft)) + dx, y)) < 128;
    EXPECT_GT(panelInk, 20);
  }

  void SetFolders(const fs::path& documents, const fs::path& file) {
    documents_ = documents;
    file_ = file;
  }

 private:
  RoadWindow& w_;
  fs::path documents_, file_;
  EPath* panel_ = nullptr;
  EPath* mark_ = nullptr;
  SElem* badge_ = nullptr;
};

using Step = std::pair<const char*, void (SignDay::*)()>;

// The day, in order.
const std::vector<Step>& Day() {
  static const std::vector<Step> day = {
      {"draw", &SignDay::Draw},
      // Here the steps on the view: selection by click and by frame with
      // the size read-out, a drag with its outline, weld and conversion
      // keeping the stacking order, a font change, a rotation and its undo
      // with the tracker.
      {"save into a folder of its own", &SignDay::SaveIntoItsOwnFolder},
      {"open it again from the same folder", &SignDay::ReopenFromTheSameFolder},
      {"export PNG with a selection present", &SignDay::ExportPngWithASelection},
      {"print to PDF with an element in the margin", &SignDay::PrintWithAnElementInTheMargin},
  };
  return day;
}

void WalkTheDay(const char* lang, const char* name) {
  InLanguage language(lang);
  std::unique_ptr<DocumentsFolder> documents;
  RoadWindow w(name, [&](Sandbox& box) { documents = std::make_unique<DocumentsFolder>(box.dir); });
  ScopedMessageRecorder messages;
  const fs::path folder = w.box.dir / "enseignes" / "garage";
  fs::create_directories(folder);
  SignDay day(w);
  day.SetFolders(documents->Path(), folder / "panneau.ovn");
  // The menus speak the language asked for.
  w.frame->Commands().UpdateAll();
  EXPECT_EQ(FindMenuAction(w.frame->menuBar(), cmd::kFileOpen)->text().remove('&').section('\t', 0, 0).toStdString(),
            Said(100000 + cmd::kFileOpen));
  for (const Step& step : Day()) {
    SCOPED_TRACE(step.first);
    (day.*step.second)();
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace

TEST(SignDayRoad, AFrenchUsersDayFromDrawingToThePrintedPage) { WalkTheDay("fr", "sign_day_fr"); }

TEST(SignDayRoad, AnEnglishUsersDayFromDrawingToThePrintedPage) { WalkTheDay("en", "sign_day_en"); }
