// The heavy commands a sign maker runs on a large drawing, from the main
// window: while each works, the window keeps taking its events (a 10 ms
// beat measures the longest time it stood still), and the command still
// gives its result.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QFont>
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_dialogs.h"
#include "app/effects/distortion_panel.h"
#include "app/effects/property_sheet.h"
#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/shell/progress_dialog.h"
#include "app/testing/event_beat.h"
#include "app/testing/picture_window.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "fonts/text_contour.h"
#include "formats/widgets/format_dialogs.h"
#include "offset/contour_doc.h"
#include "path/path.h"
#include "raster/picture.h"
#include "raster/tools/raster_tool.h"
#include "text/text_line.h"
#include "tools/effects/tool_distortion.h"
#include "view/view_dc.h"

namespace long_commands_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kSelectAll = 33090;
constexpr CommandId kTextTool = 33077;
constexpr double kPi = 3.14159265358979323846;

// The progress window showing, or null.
CProgressDlg* ShownProgress() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible())
      if (auto* p = dynamic_cast<CProgressDlg*>(top)) return p;
  return nullptr;
}

// The longest time the window took no event while a command ran, whether a
// progress window or the wait cursor showed meanwhile, and the percentages
// the progress window showed.
struct Beat : EventBeat {
  bool progressShown = false;
  qint64 firstProgressAt = -1;  // ms from the start, when the window was first seen
  bool waitCursor = false;
  std::set<QString> percents;
  // The times the window's percentage had changed, as last seen at a beat.
  int labelUpdates = 0;
  // Whether the progress window was seen going forward: three percentages
  // seen, or three changes of its label by the last time it took events (a
  // quick machine may finish between two looks, the window having taken
  // its events and shown each change all the same).
  bool Advanced() const { return percents.size() >= 3u || labelUpdates >= 3; }
  // Called at each beat with the progress window showing.
  std::function<void(CProgressDlg*, qint64)> whileProgress;
  void Measure(const std::function<void()>& command) {
    // The program's wait cursor, seen as it is asked for: while the window
    // stands still no beat can look at it.
    auto& hook = rastertool::GetHooks().waitCursor;
    const std::function<void(bool)> program = hook;
    hook = [&, program](bool on) {
      if (on) waitCursor = true;
      if (program) program(on);
    };
    struct Restore {
      std::function<void(bool)>& hook;
      std::function<void(bool)> program;
      ~Restore() { hook = program; }
    } restore{hook, program};
    EventBeat::Measure(command, [&](qint64 now, int) {
      if (CProgressDlg* p = ShownProgress()) {
        if (!progressShown) firstProgressAt = now;
        progressShown = true;
        percents.insert(p->PercentLabel());
        labelUpdates = std::max(labelUpdates, p->LabelUpdates());
        if (whileProgress) whileProgress(p, now);
      }
      if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        waitCursor = true;
    });
  }
};

// A closed polygon of n nodes round (cx, cy), its radius waving by `wave`
// `waves` times a turn.
EPath* Round(int cx, int cy, int radius, int n, int wave = 0, int waves = 0) {
  std::vector<CPoint> pts;
  pts.reserve(n + 1);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double r = radius + wave * std::sin(waves * a);
    pts.push_back(CPoint(cx + static_cast<int>(std::lround(r * std::cos(a))),
                         cy + static_cast<int>(std::lround(r * std::sin(a)))));
  }
  pts.push_back(pts.front());
  EPath* p = LinePath(std::move(pts));
  p->SetPenColor(RGB(0, 0, 0), 0);
  return p;
}

struct LongWindow : RoadWindow {
  explicit LongWindow(const char* name) : RoadWindow(name) {}
  void Add(EPath* p) {
    p->RecalcBounds(1);
    doc->m_elements.push_back(p);
  }
  void Ready() {
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->RedrawAll();
    QApplication::processEvents();
  }
  std::size_t Nodes() const {
    std::size_t n = 0;
    for (SElem* e : Live())
      if (e->IsPath()) n += static_cast<EPath*>(e)->m_points.size();
    return n;
  }
};

// 2,000 circles, each overlapping its neighbours, in a grid of 50 x 40.
void Circles(LongWindow& w) {
  for (int i = 0; i < 2000; ++i) w.Add(Round(5000 + (i % 50) * 3000, 5000 + (i / 50) * 3000, 2000, 24));
  w.Ready();
}

// One outline of 200,000 nodes, waving 40 times round.
void WavyOutline(LongWindow& w) {
  w.Add(Round(60000, 40000, 30000, 200000, 1500, 40));
  w.Ready();
}

// 300 rings of 1,000 nodes: 300,000 nodes.
void ManyNodes(LongWindow& w) {
  for (int i = 0; i < 300; ++i) w.Add(Round(5000 + (i % 20) * 6000, 5000 + (i / 20) * 6000, 2500, 1000));
  w.Ready();
}

// 20,000 small squares.
void ManySquares(LongWindow& w) {
  for (int i = 0; i < 20000; ++i) {
    const int x = 1000 + (i % 200) * 600, y = 1000 + (i / 200) * 600;
    w.Add(LinePath({CPoint(x, y), CPoint(x + 400, y), CPoint(x + 400, y + 400), CPoint(x, y + 400), CPoint(x, y)}));
  }
  w.Ready();
}

// A 4,000 x 3,000 black-and-white picture at 300 pixels an inch: 12 lines
// of lettering over 6 rows of 12 discs, each disc with a square hole.
constexpr int kDiscs = 72;
std::filesystem::path SignPicture(const std::filesystem::path& dir) {
  QImage art(4000, 3000, QImage::Format_RGB32);
  art.fill(Qt::white);
  {
    QPainter p(&art);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < kDiscs; ++i) {
      const int cx = 170 + (i % 12) * 320, cy = 1200 + (i / 12) * 300;
      p.setBrush(Qt::black);
      p.drawEllipse(QPoint(cx, cy), 120, 120);
      p.setBrush(Qt::white);
      p.drawRect(cx - 40, cy - 40, 80, 80);
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(70);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int line = 0; line < 12; ++line)
      p.drawText(60, 100 + line * 80, "SIGNS DECALS STENCILS LETTERING BANNERS 0123456789 ABCDEFG");
  }
  QImage mono = art.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  mono.setDotsPerMeterX(11811);
  mono.setDotsPerMeterY(11811);
  const std::filesystem::path file = dir / "sign.png";
  EXPECT_TRUE(mono.save(QString::fromStdString(file.string()), "PNG"));
  return file;
}

void SignPictureIn(LongWindow& w) {
  ScopedMessageRecorder quiet;
  EBitmap* image = InsertPictureFromMenu(w, SignPicture(w.box.dir));
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->m_pImage->m_bitmap.Width(), 4000);
  ASSERT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 1);
  w.Ready();
}

// 40 lines of 50 letters.
QString TwoThousandLetters() {
  QStringList lines;
  for (int i = 0; i < 40; ++i) lines << QString("SIGNS AND DECALS FOR SHOPS VANS AND BOATS ABCDEFGHI").left(50);
  return lines.join('\n');
}

// The letters typed in Texte > Écriture rapide (Ctrl+T).
void TextOfTwoThousandLetters(LongWindow& w) {
  w.Ready();
  WhenModal<SDlgFastTexte>([](SDlgFastTexte* d) {
    d->Edit()->setPlainText(TwoThousandLetters());
    d->accept();
  });
  w.Key(Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_NE(w.Live()[0]->GetTextLine(), nullptr);
}

// The 2,000 letters, each holding its contour 1 mm out, as lettering made
// ready for cutting keeps them (and saves them with it).
void ContouredLetters(LongWindow& w) {
  TextOfTwoThousandLetters(w);
  if (::testing::Test::HasFatalFailure()) return;
  ETextLine* text = w.Live()[0]->GetTextLine();
  ViewDC dc(w.view->View());
  fonts::TextCutContour ring;
  ring.distance = 10000.0 / 25.4;
  ASSERT_GT(fonts::ConvertTextForCutting(*text, dc.get(), ring), 1500);
  text->RecalcBounds(0);
  w.Ready();
}

// The contour page of the effect sheet: a thickness typed (the contour
// shows at once), then Apply.
void ContourApplied(LongWindow& w, Beat& b) {
  w.Choose(kSelectAll);
  w.Choose(cmd::kContour);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  b.Measure([&] {
    panel->ThicknessEdit()->setText("0,1");
    QTest::qWait(400);
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
  });
}

// The times `what` comes in `text`.
long Occurrences(const std::string& text, const std::string& what) {
  long n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The LINE entities of a DXF file.
long DxfLines(const std::string& dxf) { return Occurrences(dxf, "\nLINE\r\n"); }

// The 300 rings of ManyNodes written as a plot file: each lifts the pen to
// its start, takes the pen and lowers it to each of its next 1,000 nodes.
void WholePlt(const std::string& plt) {
  EXPECT_EQ(Occurrences(plt, "\nPD "), 300 * 1000) << "a stroke to each node from the one before";
  EXPECT_EQ(Occurrences(plt, "\nSP 13;\r\n"), 300) << "the black pen taken for each ring";
  EXPECT_TRUE(plt.starts_with("PU 750 500;\r\nSP 13;\r\nPD 750 501;\r\n")) << plt.substr(0, 40);
  EXPECT_TRUE(plt.ends_with(";\r\nPD 12150 8900;\r\n\r\n")) << "the file ends as a plot file ends";
}

// The same rings written as a LUN file, in millimetres.
void WholeLun(const std::string& lun) {
  EXPECT_EQ(Occurrences(lun, "\nPD "), 300 * 1000) << "a stroke to each node from the one before";
  EXPECT_EQ(Occurrences(lun, "\nPU "), 300) << "the pen lifted to each ring's start and home at the end";
  EXPECT_TRUE(lun.ends_with(" ,226.06 \r\nPU 0,0\r\n")) << "the file ends as a LUN file ends";
}

// The same rings written as EPS: each a move to its start and a line to
// each of its next 1,000 nodes, closed and stroked.
void WholeEps(const std::string& eps) {
  EXPECT_EQ(Occurrences(eps, " l\r\n"), 300 * 1000) << "a line to each node from the one before";
  EXPECT_EQ(Occurrences(eps, " m\r\n"), 300) << "a move to each ring's start";
  EXPECT_EQ(Occurrences(eps, "\ncp\r\n"), 300) << "each ring closed";
  EXPECT_TRUE(eps.starts_with("%!PS-Adobe-2.0 EPSF-1.2\r\n")) << eps.substr(0, 40);
  EXPECT_TRUE(eps.ends_with("\r\nn\r\nend\r\nshowpage\r\n")) << "the file ends as an EPS file ends";
}

// Ghostscript reads the PostScript file through to its end, without error.
void GhostscriptReadsItThrough(const std::filesystem::path& file) {
  QProcess gs;
  gs.setProcessChannelMode(QProcess::MergedChannels);
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", QString::fromStdString(file.string())});
  ASSERT_TRUE(gs.waitForFinished(60000)) << "Ghostscript ran";
  EXPECT_EQ(gs.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(gs.exitCode(), 0) << gs.readAll().toStdString();
}

// The same rings written as an Illustrator file.
void WholeAi(const std::string& ai) {
  EXPECT_EQ(Occurrences(ai, " l\r\n"), 300 * 1000) << "a line to each node from the one before";
  EXPECT_EQ(Occurrences(ai, " m\r\n"), 300) << "a move to each ring's start";
  EXPECT_TRUE(ai.starts_with("%!PS-Adobe-3.0\r\n")) << ai.substr(0, 40);
  EXPECT_TRUE(ai.ends_with("\r\nAdobe_level2_AI5 /terminate get exec\r\n%%EOF\r\n")) << "the file ends as an AI file ends";
}

// "Texte séparé" ticked in the contour page of the effect sheet: the
// letters are ringed one by one, apart from the rest.
void LettersApart(LongWindow& w) {
  w.Choose(kSelectAll);
  w.Choose(cmd::kContour);
  CContourPanel* panel = PropertySheet(w.frame)->Contour();
  ASSERT_NE(panel, nullptr);
  if (!panel->SeparateTextBox()->isChecked()) panel->SeparateTextBox()->click();
  ASSERT_TRUE(panel->SeparateTextBox()->isChecked());
  QApplication::processEvents();
}

// The contour page of the effect sheet open on the whole drawing.
CContourPanel* ContourPage(LongWindow& w) {
  w.Choose(kSelectAll);
  w.Choose(cmd::kContour);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  return sheet ? sheet->Contour() : nullptr;
}

// A new thickness typed in the contour page, key by key.
void TypeThickness(CContourPanel* panel, const char* keys) {
  panel->ThicknessEdit()->selectAll();
  QTest::keyClicks(panel->ThicknessEdit(), keys);
}

// The box of the contours shown before they are applied.
CRect PreviewBox(LongWindow& w) {
  CRect box;
  for (const auto& p : w.view->View().m_constructionPaths) box.UnionRect(box, LongWindow::Box(p.get()));
  return box;
}

// The picture export's window: 600 dpi typed, then OK.
void At600Dpi() {
  WhenModal<CExportImage>([](CExportImage* options) {
    options->XEdit()->selectAll();
    QTest::keyClicks(options->XEdit(), "600");
    options->YEdit()->selectAll();
    QTest::keyClicks(options->YEdit(), "600");
    options->accept();
  });
}

// A picture export at 600 dpi, measured.
void ExportPicture(LongWindow& w, Beat& b, const char* name) {
  b.Measure([&] { w.ExportAs(w.box.dir / name, At600Dpi); });
  EXPECT_TRUE(b.progressShown) << "the progress window while the picture is made";
  EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the picture was made";
}

// The picture of a drawing `inches` wide and high at 600 dpi, with its
// border of 75 pixels: black where the drawing's outlines are, the page's
// white elsewhere.
void WholePictureOf(const std::string& bytes, double widthInches, double heightInches) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(0);  // a picture of a large drawing
  const QImage picture = reader.read();
  ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
  EXPECT_NEAR(picture.width(), widthInches * 600 + 150, 10);
  EXPECT_NEAR(picture.height(), heightInches * 600 + 150, 10);
  long dark = 0;
  for (int y = 0; y < picture.height(); y += 7)
    for (int x = 0; x < picture.width(); x += 7) dark += qGray(picture.pixel(x, y)) < 128;
  EXPECT_GT(dark, 1000) << "the outlines drawn";
  EXPECT_GE(qGray(picture.pixel(10, 10)), 250) << "the border left white";
}

// The 20,000 squares of ManySquares: 11.98 by 5.98 inches.
void WholePicture(LongWindow& w, const char* name) { WholePictureOf(ReadAll(w.box.dir / name), 11.98, 5.98); }

// The 300 rings of ManyNodes: 11.9 by 8.9 inches.
void WholeRingsPicture(const std::string& bytes) { WholePictureOf(bytes, 11.9, 8.9); }

// The EPS of LargePictureIn: its 4,000 rows of 6,000 pixels, each pixel's
// red, green and blue in hexadecimal.
void WholePictureEps(const std::string& eps) {
  EXPECT_TRUE(eps.starts_with("%!PS-Adobe-2.0 EPSF-1.2\r\n")) << eps.substr(0, 40);
  EXPECT_TRUE(eps.ends_with("\r\nend\r\nshowpage\r\n")) << "the file ends as an EPS file ends";
  EXPECT_EQ(Occurrences(eps, "colorimage\r\n"), 1);
  // The first row: pixel x is (x & 255, 0, x & 255).
  const std::size_t first = eps.find("colorimage\r\n") + 12;
  EXPECT_EQ(eps.substr(first, 12), "000000010001");
  EXPECT_EQ(eps[first + 6 * 6000], '\r') << "a row of 6,000 pixels";
  long rows = 0;
  for (std::size_t at = first; at < eps.size();) {
    const std::size_t end = eps.find('\r', at);
    if (end == std::string::npos || end - at != 6 * 6000) break;
    ++rows;
    at = end + 2;
  }
  EXPECT_EQ(rows, 4000) << "every row written";
}

// A 6,000 x 4,000 colour picture.
void LargePictureIn(LongWindow& w) {
  QImage art(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < art.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(art.scanLine(y));
    for (int x = 0; x < art.width(); ++x) row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
  }
  art.setDotsPerMeterX(11811);
  art.setDotsPerMeterY(11811);
  const std::filesystem::path file = w.box.dir / "large_picture.png";
  ASSERT_TRUE(art.save(QString::fromStdString(file.string()), "PNG"));
  ScopedMessageRecorder quiet;
  ASSERT_NE(InsertPictureFromMenu(w, file), nullptr);
  w.Ready();
}

// The picture export's window: `dpi` typed and the bits button of `bits`
// (0 "1", 1 "4", 2 "8" or black and white, 4 "24", 5 "24 + Alpha")
// chosen, then OK; with "24 + Alpha", the page's colour taken as the
// transparent one.
std::function<void()> PictureOptions(const char* dpi, int bits) {
  return [dpi, bits] {
    WhenModal<CExportImage>([dpi, bits](CExportImage* options) {
      options->XEdit()->selectAll();
      QTest::keyClicks(options->XEdit(), dpi);
      options->YEdit()->selectAll();
      QTest::keyClicks(options->YEdit(), dpi);
      options->BitsButton(bits)->click();
      options->accept();
    });
    if (bits == 5) WhenModal<CDlgChoixTransparent>([](CDlgChoixTransparent* d) { d->accept(); });
  };
}

// The picture read back from the bytes of a picture export.
QImage PictureRead(const std::string& bytes) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(0);
  return reader.read();
}

// The picture of LargePictureIn exported at its 300 dpi with its border:
// `colours` at most (0: any), its inside not all one, and with "24 +
// Alpha" its border (the page's colour) clear and the picture opaque.
void WholeLargePicture(const std::string& bytes, int colours, bool alpha = false) {
  const QImage picture = PictureRead(bytes);
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.width(), 6000);
  EXPECT_LT(picture.width(), 6300);
  EXPECT_GE(picture.height(), 4000);
  EXPECT_LT(picture.height(), 4300);
  std::set<QRgb> seen;
  for (int y = 200; y < 3800; y += 37)
    for (int x = 200; x < 5800; x += 41) seen.insert(picture.pixel(x, y) & 0xFFFFFF);
  EXPECT_GE(seen.size(), 2u) << "the picture drawn";
  if (colours > 0) {
    EXPECT_LE(seen.size(), static_cast<std::size_t>(colours)) << "the colours lowered";
  }
  EXPECT_EQ(picture.hasAlphaChannel(), alpha);
  if (alpha) {
    EXPECT_EQ(qAlpha(picture.pixel(2, 2)), 0) << "the border clear";
    EXPECT_EQ(qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2)), 255) << "the picture opaque";
  }
}

// A picture export of LargePictureIn with the bits button `bits`, measured.
void ExportLargePicture(LongWindow& w, Beat& b, const char* name, int bits) {
  b.Measure([&] { w.ExportAs(w.box.dir / name, PictureOptions("300", bits)); });
  EXPECT_TRUE(b.progressShown) << "the progress window while the picture is made";
  EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the picture was made";
}

// A 6,000 x 4,000 picture in greys, its pixels held in colour as a
// photograph's often are: the grey of pixel x of row y is (x ^ y) & 255.
void LargeGreyPictureIn(LongWindow& w) {
  QImage art(6000, 4000, QImage::Format_RGB32);
  for (int y = 0; y < art.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(art.scanLine(y));
    for (int x = 0; x < art.width(); ++x) row[x] = qRgb((x ^ y) & 255, (x ^ y) & 255, (x ^ y) & 255);
  }
  art.setDotsPerMeterX(11811);
  art.setDotsPerMeterY(11811);
  const std::filesystem::path file = w.box.dir / "large_grey_picture.png";
  ASSERT_TRUE(art.save(QString::fromStdString(file.string()), "PNG"));
  ScopedMessageRecorder quiet;
  EBitmap* image = InsertPictureFromMenu(w, file);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 24) << "the picture held in colour";
  w.Ready();
}

// The EPS of LargeGreyPictureIn: its 4,000 rows of 6,000 grey levels in
// hexadecimal.
void WholeGreyPictureEps(const std::string& eps) {
  EXPECT_TRUE(eps.starts_with("%!PS-Adobe-2.0 EPSF-1.2\r\n")) << eps.substr(0, 40);
  EXPECT_TRUE(eps.ends_with("\r\nend\r\nshowpage\r\n")) << "the file ends as an EPS file ends";
  EXPECT_EQ(Occurrences(eps, "colorimage\r\n"), 0) << "written as greys";
  EXPECT_EQ(Occurrences(eps, "6000 4000 8 [6000 0 0 4000 neg 0 4000]"), 1) << "one picture of 8-bit greys";
  const std::size_t first = eps.find("} image\r\n") + 9;
  // Row 0: 00 01 02 ...; row 1: 01 00 03 02 ...
  EXPECT_EQ(eps.substr(first, 8), "00010203");
  EXPECT_EQ(eps.substr(first + 2 * 6000 + 2, 8), "01000302");
  long rows = 0;
  for (std::size_t at = first; at < eps.size();) {
    const std::size_t end = eps.find('\r', at);
    if (end == std::string::npos || end - at != 2 * 6000) break;
    ++rows;
    at = end + 2;
  }
  EXPECT_EQ(rows, 4000) << "every row written";
}

// Fichier > Imprimer to a PDF file, measured.
void PrintMeasured(LongWindow& w, Beat& b, const char* name) {
  b.Measure([&] { w.PrintToPdf(w.box.dir / name); });
  EXPECT_TRUE(b.progressShown) << "the progress window while the pages are printed";
}

// A PDF file of so many pages, whole.
void WholePdf(const std::string& pdf, long pages) {
  EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 10);
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos) << "the file ends as a PDF file ends";
  EXPECT_EQ(Occurrences(pdf, "/Type /Page\n") + Occurrences(pdf, "/Type /Page\r"), pages);
}

struct Case {
  const char* name;
  std::function<void(LongWindow&)> build;
  // The command as the user gives it, measured.
  std::function<void(LongWindow&, Beat&)> run;
  std::function<void(LongWindow&)> check;
  qint64 limit = 500;  // the longest the window may stand still, ms
};

}  // namespace

TEST(LongCommands, TheWindowKeepsTakingEventsWhileAHeavyCommandWorks) {
  const std::vector<Case> cases = {
      {"Chemin > Souder, 2,000 overlapping circles", Circles,
       [](LongWindow& w, Beat& b) {
         w.Choose(kSelectAll);
         const auto before = w.Bytes();
         const int steps = w.doc->m_undoStep;
         b.Measure([&] { w.Choose(cmd::kWeld); });
         EXPECT_TRUE(b.progressShown);
         w.OneStep(before, steps, "weld");
       },
       [](LongWindow& w) {
         // One outline with the gaps between the circles cut in it.
         ASSERT_EQ(w.Live().size(), 1u);
         ASSERT_TRUE(w.Live()[0]->IsPath());
         EXPECT_EQ(static_cast<EPath*>(w.Live()[0])->m_contourCount, 1 + 49 * 39);
       }},
      {"Contour of a 200,000-node outline", WavyOutline, ContourApplied,
       [](LongWindow& w) {
         ASSERT_EQ(w.Live().size(), 2u) << "a contour was added";
         EXPECT_GT(static_cast<EPath*>(w.Live()[1])->m_points.size(), 1000u);
       }},
      {"Vectorisation Bezier of a 4,000 x 3,000 black-and-white picture", SignPictureIn,
       [](LongWindow& w, Beat& b) {
         QAction* bezier = w.MenuAction(cmd::kVectorizeBezier);
         ASSERT_NE(bezier, nullptr);
         bezier->trigger();
         QApplication::processEvents();
         ASSERT_NE(g_pVectorizationPanel, nullptr);
         EBitmap* image = TopmostLiveImage(*w.doc);
         const QPoint at = w.Dev(image->m_placement.CenterPoint());
         const auto before = w.Bytes();
         const int steps = w.doc->m_undoStep;
         b.Measure([&] { w.Click(at); });
         delete g_pVectorizationPanel;
         EXPECT_TRUE(b.progressShown);
         EXPECT_LT(b.firstProgressAt, 80) << "the progress window showed as the trace began";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the picture was traced";
         w.OneStep(before, steps, "trace");
       },
       [](LongWindow& w) {
         // Every disc and its hole, and the letters.
         int discs = 0, holes = 0, paths = 0;
         for (SElem* e : w.Live()) {
           if (!e->IsPath()) continue;
           ++paths;
           const CRect box = LongWindow::Box(e);
           // 240 and 80 pixels at 300 an inch.
           if (std::abs(box.Width() - 8000) < 300 && std::abs(box.Height() - 8000) < 300) ++discs;
           if (std::abs(box.Width() - 2667) < 150 && std::abs(box.Height() - 2667) < 150) ++holes;
         }
         EXPECT_EQ(discs, kDiscs);
         EXPECT_EQ(holes, kDiscs);
         EXPECT_GT(paths, 2 * kDiscs + 500) << "the letters traced";
       },
       // The picture's colours counted, its copy made ready and read for the
       // scan under the progress window, the window taking its events.
       100},
      {"Texte > Écriture rapide, 2,000 letters", [](LongWindow& w) { w.Ready(); },
       [](LongWindow& w, Beat& b) {
         WhenModal<SDlgFastTexte>([](SDlgFastTexte* d) {
           d->Edit()->setPlainText(TwoThousandLetters());
           d->accept();
         });
         b.Measure([&] { w.Key(Qt::Key_T, Qt::ControlModifier); });
       },
       [](LongWindow& w) {
         ASSERT_EQ(w.Live().size(), 1u);
         ETextLine* t = w.Live()[0]->GetTextLine();
         ASSERT_NE(t, nullptr);
         const CString s = t->GetString();
         EXPECT_EQ(std::count(s.GetString(), s.GetString() + s.GetLength(), '\r'), 39);
         EXPECT_EQ(s.GetLength(), 2000 + 39);
       },
       // Each letter takes its font as read for the letter before.
       80},
      {"A letter typed after the first of 2,000 contoured letters", ContouredLetters,
       [](LongWindow& w, Beat& b) {
         ETextLine* text = w.Live()[0]->GetTextLine();
         w.Choose(kTextTool);
         // The text tool's click just right of the first letter's start.
         const CCaractere& second = text->Char(1);
         const CPoint at = w.view->View().DocToDev(static_cast<int>(second.transform.m02) + 20,
                                                   static_cast<int>(second.transform.m12));
         w.Click(QPoint(at.x, at.y));
         ASSERT_EQ(text->m_caret, 1);
         b.Measure([&] {
           QTest::keyClicks(w.view, "X");
           QApplication::processEvents();
         });
       },
       [](LongWindow& w) {
         ASSERT_EQ(w.Live().size(), 1u);
         ETextLine* text = w.Live()[0]->GetTextLine();
         ASSERT_NE(text, nullptr);
         EXPECT_EQ(text->GetString().Left(8), CString("SXIGNS A"));
         EXPECT_EQ(text->GetString().GetLength(), 2000 + 39 + 1);
         // The letters moved along gave up their contours; the box of the
         // text is that of its letters as they stand.
         std::unique_ptr<ETextLine> measured(static_cast<ETextLine*>(text->Clone()));
         measured->RecalcBounds(0);
         EXPECT_EQ(LongWindow::Box(text), LongWindow::Box(measured.get()));
         int contoured = 0;
         for (int i = 0; i < text->GetCount(); ++i) contoured += !text->Char(i).outlinePaths.IsEmpty();
         EXPECT_GT(contoured, 1500) << "the other lines keep their contours";
       },
       // The letters of the line moved along are measured once, not the
       // whole text for each of them.
       200},
      {"Outils > Contour of 2,000 letters", TextOfTwoThousandLetters,
       [](LongWindow& w, Beat& b) {
         ContourApplied(w, b);
         EXPECT_TRUE(b.waitCursor) << "the wait cursor while the contour is built";
         EXPECT_TRUE(b.progressShown) << "the progress window while the contour is built";
       },
       [](LongWindow& w) {
         ASSERT_GE(w.Live().size(), 2u) << "a contour was added";
         CRect text;
         for (SElem* e : w.Live())
           if (e->GetTextLine()) text = LongWindow::Box(e);
         ASSERT_FALSE(text.IsRectEmpty());
         // The contour goes round the letters, 0.1 mm out.
         CRect round;
         for (SElem* e : w.Live())
           if (e->IsPath()) round.UnionRect(round, LongWindow::Box(e));
         EXPECT_LE(round.left, text.left);
         EXPECT_GE(round.right, text.right);
         EXPECT_NEAR(round.Width(), text.Width(), 500);
       },
       // The contour is built and welded outline by outline, the window
       // taking its events all along (a few tens of milliseconds apart).
       200},
      {"Outils > Contour of 2,000 letters taken apart", TextOfTwoThousandLetters,
       [](LongWindow& w, Beat& b) {
         LettersApart(w);
         const auto before = w.Bytes();
         const int steps = w.doc->m_undoStep;
         ContourApplied(w, b);
         EXPECT_TRUE(b.waitCursor) << "the wait cursor while the contour is built";
         EXPECT_TRUE(b.progressShown) << "the progress window while the contour is built";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the letters were ringed";
         w.OneStep(before, steps, "contour");
       },
       [](LongWindow& w) {
         // The text stays, its letters' rings 0.1 mm out given up as paths.
         CRect text, round;
         std::size_t rings = 0;
         for (SElem* e : w.Live()) {
           if (e->GetTextLine()) text = LongWindow::Box(e);
           if (!e->IsPath()) continue;
           ++rings;
           round.UnionRect(round, LongWindow::Box(e));
         }
         ASSERT_FALSE(text.IsRectEmpty()) << "the text stays";
         EXPECT_EQ(rings + 1, w.Live().size());
         EXPECT_GT(rings, 1500u) << "the letters ringed";
         EXPECT_LE(round.left, text.left);
         EXPECT_GE(round.right, text.right);
         EXPECT_NEAR(round.Width(), text.Width(), 500);
       },
       200},
      {"The contour shown as a thickness is typed round 2,000 letters", TextOfTwoThousandLetters,
       [](LongWindow& w, Beat& b) {
         CContourPanel* panel = ContourPage(w);
         ASSERT_NE(panel, nullptr);
         b.Measure([&] {
           TypeThickness(panel, "0,1");
           // The contour shows once the typing has paused.
           EXPECT_TRUE(panel->TypingPreviewPending());
           EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->TypingPreviewPending(); }, 10000));
           QApplication::processEvents();
         });
       },
       [](LongWindow& w) {
         // Round the letters 0.1 mm out, nothing added to the drawing.
         ASSERT_EQ(w.Live().size(), 1u);
         ASSERT_FALSE(w.view->View().m_constructionPaths.empty()) << "the contour shown";
         const CRect text = LongWindow::Box(w.Live()[0]);
         const CRect round = PreviewBox(w);
         EXPECT_LE(round.left, text.left);
         EXPECT_GE(round.right, text.right);
         EXPECT_NEAR(round.Width(), text.Width(), 500);
       },
       // Built in steps, the window taking its events (and the keys) meanwhile.
       100},
      {"Outils > Distorsion, an arch over 2,000 letters", TextOfTwoThousandLetters,
       [](LongWindow& w, Beat& b) {
         w.Choose(kSelectAll);
         const auto before = w.Bytes();
         const int steps = w.doc->m_undoStep;
         const CRect box = w.Extent();
         w.Focus();
         w.Key(Qt::Key_K, Qt::ControlModifier);
         auto* panel = dynamic_cast<CDistortionDlg*>(w.frame->Panel(kMsgDistortionPanel));
         ASSERT_NE(panel, nullptr);
         QListWidgetItem* arch = panel->Presets()->item(3);
         ASSERT_NE(arch, nullptr);
         b.Measure([&] {
           panel->Presets()->scrollToItem(arch);
           QTest::mouseClick(panel->Presets()->viewport(), Qt::LeftButton, Qt::NoModifier,
                             panel->Presets()->visualItemRect(arch).center());
           QApplication::processEvents();
           QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
           QApplication::processEvents();
         });
         if (GetCurrentToolId() == kToolDistortion) DistortionTool().EndEdit(&w.view->View());
         EXPECT_NE(w.Extent(), box) << "the letters bent";
         w.OneStep(before, steps, "arch");
       },
       [](LongWindow& w) {
         // Each bent letter an outline of its own (with its counters, a
         // picture of them), the spaces none.
         EXPECT_EQ(w.Live().size(), 40u * 42u);
         for (SElem* e : w.Live()) EXPECT_TRUE(e->IsPath() || e->IsPicture());
       }},
      {"Fichier > Ouvrir, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         const std::filesystem::path file = w.box.dir / "large.ovn";
         w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
         ASSERT_TRUE(w.app.SaveDocument(w.child, false));
         w.app.CloseDocument(w.child);
         QApplication::processEvents();
         b.Measure([&] { w.Choose(cmd::kFileOpen); });
         w.child = w.frame->ActiveChild();
         ASSERT_NE(w.child, nullptr);
         w.view = w.child->DrawingView();
         w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
       },
       [](LongWindow& w) { EXPECT_EQ(w.Nodes(), 300u * 1001u); }},
      {"Fichier > Exporter to EPS, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "large.eps", {}); });
         EXPECT_TRUE(b.waitCursor);
         EXPECT_TRUE(b.progressShown) << "the progress window while the file is written";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the file was written";
       },
       [](LongWindow& w) {
         const std::string eps = ReadAll(w.box.dir / "large.eps");
         EXPECT_GT(std::count(eps.begin(), eps.end(), '\n'), 300000) << "every node written";
         WholeEps(eps);
         GhostscriptReadsItThrough(w.box.dir / "large.eps");
       },
       // Written in steps, the window taking its events all along.
       200},
      {"Fichier > Exporter to AI, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "large.ai", {}); });
         EXPECT_TRUE(b.waitCursor);
         EXPECT_TRUE(b.progressShown) << "the progress window while the file is written";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the file was written";
       },
       [](LongWindow& w) { WholeAi(ReadAll(w.box.dir / "large.ai")); },
       // Written in steps, the window taking its events all along.
       200},
      {"Fichier > Exporter to PLT, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "large.plt", {}); });
         EXPECT_TRUE(b.waitCursor);
         // Written in a few tens of milliseconds: the window shows, its
         // advance is seen on a slower write (the DXF row).
         EXPECT_TRUE(b.progressShown) << "the progress window while the file is written";
       },
       [](LongWindow& w) { WholePlt(ReadAll(w.box.dir / "large.plt")); },
       // Written in steps, the window taking its events all along.
       200},
      {"Fichier > Exporter to LUN, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "large.lun", {}); });
         EXPECT_TRUE(b.waitCursor);
         // Written in a few tens of milliseconds: the window shows, its
         // advance is seen on a slower write (the DXF row).
         EXPECT_TRUE(b.progressShown) << "the progress window while the file is written";
       },
       [](LongWindow& w) { WholeLun(ReadAll(w.box.dir / "large.lun")); },
       // Written in steps, the window taking its events all along.
       200},
      {"Fichier > Exporter to DXF, 300,000 nodes", ManyNodes,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "large.dxf", {}); });
         EXPECT_TRUE(b.waitCursor);
         EXPECT_TRUE(b.progressShown) << "the progress window while the file is written";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the file was written";
       },
       [](LongWindow& w) {
         const std::string dxf = ReadAll(w.box.dir / "large.dxf");
         EXPECT_EQ(DxfLines(dxf), 300 * 1000) << "a line from each node to the next";
         EXPECT_TRUE(dxf.ends_with("\r\nENDSEC\r\n0\r\nEOF\r\n")) << "the file ends as a DXF file ends";
       },
       // Written in steps, the window taking its events all along.
       200},
      // A picture's making and encoding go on aside, and so do the opening
      // of the image's surface and its letting go; its drawing into the
      // image takes the events between elements (the limit of the stepped
      // writers).
      {"Fichier > Exporter to PNG at 600 dpi, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) { ExportPicture(w, b, "large.png"); }, [](LongWindow& w) { WholePicture(w, "large.png"); },
       200},
      {"Fichier > Exporter to JPG at 600 dpi, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) { ExportPicture(w, b, "large.jpg"); }, [](LongWindow& w) { WholePicture(w, "large.jpg"); },
       200},
      {"Fichier > Exporter to TIF at 600 dpi, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) { ExportPicture(w, b, "large.tif"); }, [](LongWindow& w) { WholePicture(w, "large.tif"); },
       200},
      {"Fichier > Exporter to BMP at 600 dpi, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) { ExportPicture(w, b, "large.bmp"); }, [](LongWindow& w) { WholePicture(w, "large.bmp"); },
       200},
      {"Fichier > Exporter to EPS, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "picture.eps", {}); });
         EXPECT_TRUE(b.progressShown) << "the progress window while the picture's rows are written";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the rows were written";
       },
       [](LongWindow& w) { WholePictureEps(ReadAll(w.box.dir / "picture.eps")); },
       // The picture's rows written in steps, the window taking its events.
       200},
      {"Fichier > Exporter to EPS, one 6,000 x 4,000 picture in greys", LargeGreyPictureIn,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.ExportAs(w.box.dir / "grey.eps", {}); });
         EXPECT_TRUE(b.progressShown) << "the progress window while the picture's rows are written";
         EXPECT_TRUE(b.Advanced()) << "the progress window advanced as the rows were written";
       },
       [](LongWindow& w) { WholeGreyPictureEps(ReadAll(w.box.dir / "grey.eps")); },
       // The picture's greys made row by row as the rows are written.
       100},
      // The colours of a large picture lowered, and its clear pixels
      // found, aside as the picture is drawn and encoded. The window that
      // asks for the clear colours reads only the pixels it shows.
      {"Fichier > Exporter to BMP in 1 bit, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { ExportLargePicture(w, b, "low.bmp", 0); },
       [](LongWindow& w) { WholeLargePicture(ReadAll(w.box.dir / "low.bmp"), 2); },
       250},
      {"Fichier > Exporter to TIF in 4 bits, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { ExportLargePicture(w, b, "low.tif", 1); },
       [](LongWindow& w) { WholeLargePicture(ReadAll(w.box.dir / "low.tif"), 16); },
       250},
      {"Fichier > Exporter to PNG in 8 bits, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { ExportLargePicture(w, b, "low.png", 2); },
       [](LongWindow& w) { WholeLargePicture(ReadAll(w.box.dir / "low.png"), 256); },
       250},
      {"Fichier > Exporter to JPG in black and white, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { ExportLargePicture(w, b, "grey.jpg", 2); },
       [](LongWindow& w) {
         const QImage picture = PictureRead(ReadAll(w.box.dir / "grey.jpg"));
         EXPECT_TRUE(picture.isGrayscale()) << "the picture in greys";
         WholeLargePicture(ReadAll(w.box.dir / "grey.jpg"), 0);
       },
       250},
      {"Fichier > Exporter to PNG with transparency, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { ExportLargePicture(w, b, "clear.png", 5); },
       [](LongWindow& w) { WholeLargePicture(ReadAll(w.box.dir / "clear.png"), 0, true); },
       250},
      // A long print shows its progress and takes the events between its
      // pages: a page of a large picture holds the window for a few
      // hundred milliseconds.
      {"Fichier > Imprimer to a file, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) { PrintMeasured(w, b, "squares.pdf"); },
       [](LongWindow& w) { WholePdf(ReadAll(w.box.dir / "squares.pdf"), 2); },
       250},
      {"Fichier > Imprimer to a file, one 6,000 x 4,000 picture", LargePictureIn,
       [](LongWindow& w, Beat& b) { PrintMeasured(w, b, "picture.pdf"); },
       [](LongWindow& w) { WholePdf(ReadAll(w.box.dir / "picture.pdf"), 6); },
       800},
      {"Tout sélectionner and Déplacer, 20,000 paths", ManySquares,
       [](LongWindow& w, Beat& b) {
         b.Measure([&] { w.Choose(kSelectAll); });
         Beat move;
         WhenModal<CMoveAbsolu>([](CMoveAbsolu* dlg) {
           dlg->XEdit()->setText("2");
           dlg->YEdit()->setText("3");
           QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
         });
         move.Measure([&] { ASSERT_TRUE(Router().Execute(cmd::kMoveToPoint)); });
         b.longestGap = std::max(b.longestGap, move.longestGap);
       },
       [](LongWindow& w) {
         const CRect box = w.Extent();
         // 2 mm from the left, 3 mm from the bottom (the drawing's unit).
         constexpr double kPerMm = 10000.0 / 25.4;
         EXPECT_NEAR(box.left, 2 * kPerMm, 1);
         EXPECT_NEAR(box.top, 3 * kPerMm, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A loaded machine may hold the whole program still for a while, at any
    // moment (and the first command to draw letters loads the fonts): a row
    // whose window stood still too long is run once more on a new window,
    // and the shorter of its two pauses counts. A command that holds the
    // window does so on both runs.
    qint64 shortest = -1;
    for (int run = 0; run < 2 && (shortest < 0 || shortest >= c.limit); ++run) {
      LongWindow w("long_commands");
      c.build(w);
      Beat beat;
      c.run(w, beat);
      if (::testing::Test::HasFatalFailure()) return;
      std::printf("%s: longest gap %lld ms of %lld ms, progress %d (from %lld ms, %zu percentages seen, %d changes), "
                  "wait cursor %d\n",
                  c.name, static_cast<long long>(beat.longestGap), static_cast<long long>(beat.took),
                  beat.progressShown, static_cast<long long>(beat.firstProgressAt), beat.percents.size(),
                  beat.labelUpdates, beat.waitCursor);
      shortest = shortest < 0 ? beat.longestGap : std::min(shortest, beat.longestGap);
      c.check(w);
    }
    EXPECT_LT(shortest, c.limit) << "the window stood still";
  }
}

namespace {

// Cancel pressed while a large drawing is written over an older file of
// the name typed stops the export there: the older file keeps its bytes, no
// half-written file is left beside it, and nothing is told. Exported again
// to its end, the file holds the whole drawing (`whole` looks at it).
// `build` makes the drawing, `dialogs` answers the windows the export opens
// after its file window; Cancel is pressed once the progress window has
// gone `pressFrom` percent of its way.
void CancelLeavesTheOlderFile(const char* name, const std::function<void(const std::string&)>& whole,
                              const std::function<void(LongWindow&)>& build = ManyNodes,
                              const std::function<void()>& dialogs = {}, int pressFrom = 0) {
  LongWindow w("long_export_cancel");
  build(w);
  const std::filesystem::path folder = w.box.dir / "export";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  const std::string older = "an older drawing, kept";
  {
    std::ofstream out(file, std::ios::binary);
    out << older;
  }
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  // A loaded machine may hold the whole program still for a while, at any
  // moment: a cancelled export that took too long to stop is cancelled once
  // more, and the quicker stop counts (one that does not hear Cancel is slow
  // both times).
  qint64 quickest = -1;
  for (int run = 0; run < 2 && (quickest < 0 || quickest >= 500); ++run) {
    Beat beat;
    qint64 pressedAt = -1;
    beat.whileProgress = [&](CProgressDlg* p, qint64 now) {
      auto* bar = p->findChild<QProgressBar*>();
      if (pressedAt < 0 && bar && bar->value() >= pressFrom) {
        pressedAt = now;
        QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
      }
    };
    {
      // Asked whether to replace the older file: Yes; then nothing more.
      ScopedMessageRecorder messages({IDYES});
      beat.Measure([&] { w.ExportAs(file, dialogs); });
      EXPECT_EQ(messages.Count(), 1u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    }
    ASSERT_GE(pressedAt, 0) << "the progress window showed";
    std::printf("%s: Cancel pressed at %lld ms, the export ended %lld ms after\n", name,
                static_cast<long long>(pressedAt), static_cast<long long>(beat.took - pressedAt));
    quickest = quickest < 0 ? beat.took - pressedAt : std::min(quickest, beat.took - pressedAt);
    EXPECT_EQ(ReadAll(file), older) << "the older file as it was";
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{name}) << "nothing half written";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    EXPECT_EQ(w.Bytes(), before) << "the drawing as it was";
    EXPECT_EQ(w.doc->m_undoStep, steps);
  }
  EXPECT_LT(quickest, 500) << "the export stopped soon after Cancel";

  // Without Cancel the file is written over the older one.
  {
    ScopedMessageRecorder messages({IDYES});
    w.ExportAs(file, dialogs);
    EXPECT_EQ(messages.Count(), 1u);
  }
  whole(ReadAll(file));
}

}  // namespace

TEST(LongCommands, CancelDuringALongDxfExportLeavesTheOlderFileAsItWas) {
  CancelLeavesTheOlderFile("large.dxf", [](const std::string& dxf) {
    EXPECT_EQ(DxfLines(dxf), 300 * 1000) << "a line from each node to the next";
    EXPECT_TRUE(dxf.ends_with("\r\nENDSEC\r\n0\r\nEOF\r\n")) << "the file ends as a DXF file ends";
  });
}

// The same for the cutter's files, plot (HPGL) and LUN.
TEST(LongCommands, CancelDuringALongCutterFileExportLeavesTheOlderFileAsItWas) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> types = {
      {"large.plt", WholePlt}, {"large.lun", WholeLun}};
  for (const auto& [name, whole] : types) {
    SCOPED_TRACE(name);
    CancelLeavesTheOlderFile(name, whole);
  }
}

// The same for the PostScript files, EPS and Illustrator, and for the EPS
// of a drawing that is one large picture, in colours or in greys.
TEST(LongCommands, CancelDuringALongPostScriptExportLeavesTheOlderFileAsItWas) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> types = {
      {"large.eps", WholeEps}, {"large.ai", WholeAi}};
  for (const auto& [name, whole] : types) {
    SCOPED_TRACE(name);
    CancelLeavesTheOlderFile(name, whole);
  }
  SCOPED_TRACE("picture.eps");
  CancelLeavesTheOlderFile("picture.eps", WholePictureEps, LargePictureIn);
  SCOPED_TRACE("grey.eps");
  CancelLeavesTheOlderFile("grey.eps", WholeGreyPictureEps, LargeGreyPictureIn);
}

// The same for the pictures made at 600 dpi.
TEST(LongCommands, CancelDuringALongPictureExportLeavesTheOlderFileAsItWas) {
  for (const char* name : {"large.png", "large.jpg", "large.tif", "large.bmp"}) {
    SCOPED_TRACE(name);
    CancelLeavesTheOlderFile(name, WholeRingsPicture, ManyNodes, At600Dpi);
  }
  // A large picture's colours lowered, and its transparency: Cancel
  // pressed as the picture is encoded.
  SCOPED_TRACE("low.bmp");
  CancelLeavesTheOlderFile(
      "low.bmp", [](const std::string& bmp) { WholeLargePicture(bmp, 2); }, LargePictureIn, PictureOptions("300", 0),
      60);
  SCOPED_TRACE("clear.png");
  CancelLeavesTheOlderFile(
      "clear.png", [](const std::string& png) { WholeLargePicture(png, 0, true); }, LargePictureIn,
      PictureOptions("300", 5), 80);
}

// A picture of 300 x 200 pixels exported in each of the picture types and
// colour choices: the files hold the bytes these exports have always
// written (their SHA-1 digests), whether the export runs in one go or in
// steps aside.
TEST(LongCommands, ThePictureExportsOfASmallPictureKeepTheirBytes) {
  const struct {
    const char* name;
    int bits;
    const char* digest;
  } exports[] = {
      {"low.bmp", 0, "40dbe2ba55fa9d0c77c1ec5be53de399c8d5654f"}, {"low.tif", 1, "4c4e86c8ce96c027a0ab4b1ae0e1a6ebfe893396"}, {"low.png", 2, "619b6177bd223161f2ed1d0d6f806de210bea8d4"},
      {"grey.jpg", 2, "8ec99c6c9d0f0592341ebd144b5ec36f86501d79"}, {"clear.png", 5, "fbc8dbcae3bfb14d4aee30dafc2a5d795d9f0d75"}, {"whole.tif", 4, "ec705d1d2d5da40b1d3a0a814febea9434b72e72"},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    LongWindow w("small_picture_exports");
    QImage art(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < art.height(); ++y)
      for (int x = 0; x < art.width(); ++x) art.setPixel(x, y, qRgb(x & 255, (y * 5) & 255, (x ^ y) & 255));
    art.setDotsPerMeterX(11811);
    art.setDotsPerMeterY(11811);
    const std::filesystem::path file = w.box.dir / "small_picture.png";
    ASSERT_TRUE(art.save(QString::fromStdString(file.string()), "PNG"));
    {
      ScopedMessageRecorder quiet;
      ASSERT_NE(InsertPictureFromMenu(w, file), nullptr);
    }
    w.Ready();
    w.ExportAs(w.box.dir / e.name, PictureOptions("300", e.bits));
    const std::string bytes = ReadAll(w.box.dir / e.name);
    ASSERT_FALSE(bytes.empty());
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha1)
            .toHex();
    EXPECT_EQ(digest.toStdString(), e.digest);
  }
}

// Cancel pressed while a large picture is printed to a file of the name of
// an older one stops the print there: the older file keeps its bytes,
// nothing is left beside it and nothing is told. Printed again to its end,
// the file holds every page.
TEST(LongCommands, CancelDuringALongPrintToAFileLeavesTheOlderFileAsItWas) {
  LongWindow w("long_print_cancel");
  LargePictureIn(w);
  if (::testing::Test::HasFatalFailure()) return;
  const std::filesystem::path folder = w.box.dir / "print";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "picture.pdf";
  const std::string older = "an older print, kept";
  {
    std::ofstream out(file, std::ios::binary);
    out << older;
  }
  Beat beat;
  qint64 pressedAt = -1;
  beat.whileProgress = [&](CProgressDlg* p, qint64 now) {
    if (pressedAt < 0) {
      pressedAt = now;
      QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    }
  };
  {
    ScopedMessageRecorder messages;
    beat.Measure([&] { w.PrintToPdf(file); });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  }
  ASSERT_GE(pressedAt, 0) << "the progress window showed";
  EXPECT_LT(beat.took - pressedAt, 700) << "the print stopped at the next page";
  EXPECT_EQ(ReadAll(file), older) << "the older file as it was";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"picture.pdf"}) << "nothing half written";

  {
    ScopedMessageRecorder messages;
    w.PrintToPdf(file);
    EXPECT_EQ(messages.Count(), 0u);
  }
  WholePdf(ReadAll(file), 6);
}

namespace {

// 1,000 rings of 2,000 nodes round the page, in plotter units: `node`
// writes each node (the first of a ring with `first`) between `head` and
// `tail`.
std::filesystem::path RingsFile(const std::filesystem::path& file, const char* head, const char* tail,
                                const std::function<void(std::ostream&, bool first, long x, long y)>& node) {
  std::ofstream out(file, std::ios::binary);
  out << head;
  for (int ring = 0; ring < 1000; ++ring) {
    const int cx = 2000 + (ring % 40) * 2500, cy = 2000 + (ring / 40) * 2500;
    for (int i = 0; i <= 2000; ++i) {
      const double a = 2 * kPi * i / 2000;
      node(out, i == 0, cx + std::lround(1000 * std::cos(a)), cy + std::lround(1000 * std::sin(a)));
    }
  }
  out << tail;
  return file;
}

// The rings as a plot file: the pen lifted to each ring's start, then
// lowered round it.
std::filesystem::path LargePlotFile(const std::filesystem::path& dir) {
  return RingsFile(dir / "large.plt", "IN;SP1;", "", [](std::ostream& out, bool first, long x, long y) {
    out << (first ? "PU" : "PD") << x << ',' << y << ";\n";
  });
}

// The same as a LUN file, in millimetres.
std::filesystem::path LargeLunFile(const std::filesystem::path& dir) {
  return RingsFile(dir / "large.lun", "", "PU 0,0\r\n", [](std::ostream& out, bool first, long x, long y) {
    out << (first ? "PU " : "PD ") << x / 40.0 << ',' << y / 40.0 << "\r\n";
  });
}

// The same as a DXF drawing in inches, each ring one closed polyline.
std::filesystem::path LargeDxfFile(const std::filesystem::path& dir) {
  return RingsFile(dir / "large.dxf", "0\nSECTION\n2\nENTITIES\n", "0\nENDSEC\n0\nEOF\n",
                   [](std::ostream& out, bool first, long x, long y) {
                     if (first) out << "0\nLWPOLYLINE\n8\n0\n90\n2001\n70\n1\n";
                     out << "10\n" << x / 1000.0 << "\n20\n" << y / 1000.0 << '\n';
                   });
}

// The same as an Illustrator file in points, each ring one stroked outline.
std::filesystem::path LargeEpsFile(const std::filesystem::path& dir) {
  return RingsFile(dir / "large.eps",
                   "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n"
                   "%%BoundingBox: 0 0 7200 2000\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
                   "%%BeginSetup\n%%EndSetup\n0 0 0 1 K\n",
                   "s\n%%Trailer\n", [started = false](std::ostream& out, bool first, long x, long y) mutable {
                     if (first && started) out << "s\n";
                     started = true;
                     out << x / 14.0 << ' ' << y / 14.0 << (first ? " m\n" : " l\n");
                   });
}

struct ImportCase {
  const char* name;
  CommandId command;
  std::function<std::filesystem::path(const std::filesystem::path&)> file;
  // Answers the windows the file type brings after the file window.
  std::function<void()> dialogs;
  std::size_t elements;  // the elements the whole file adds, grouped or not
};

// The elements of the drawing, those of its groups counted one by one.
std::size_t Elements(LongWindow& w) {
  std::size_t n = 0;
  std::function<void(SElem*)> count = [&](SElem* e) {
    if (auto* group = dynamic_cast<EPicture*>(e)) {
      for (int i = 0; i < group->GetCount(); ++i) count(group->GetAt(i));
      return;
    }
    ++n;
  };
  for (SElem* e : w.Live()) count(e);
  return n;
}

// Cancel pressed in the progress window while a large file is imported
// stops the reading there: nothing is added to the drawing, no step to the
// history, nothing is told, and the window takes its events all along.
// Imported again to its end, the file is one step of the history.
void CancelTheImport(const ImportCase& c) {
  LongWindow w("long_import_cancel");
  w.Add(Round(3000, 3000, 2000, 24));
  w.Ready();
  const std::filesystem::path file = c.file(w.box.dir);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const QImage shown = w.Picture();
  QImage during;
  Beat beat;
  qint64 pressedAt = -1;
  beat.whileProgress = [&](CProgressDlg* p, qint64 now) {
    if (pressedAt < 0) {
      // The drawing stays on the screen while the file is read.
      during = w.view->grab().toImage();
      pressedAt = now;
      QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    }
  };
  {
    ScopedMessageRecorder messages;
    beat.Measure([&] { w.Import(c.command, file, c.dialogs); });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  }
  std::printf("%s: import cancelled at %lld ms, done at %lld ms, longest gap %lld ms\n", c.name,
              static_cast<long long>(pressedAt), static_cast<long long>(beat.took),
              static_cast<long long>(beat.longestGap));
  EXPECT_LT(beat.longestGap, 500) << "the window stood still";
  ASSERT_GE(pressedAt, 0) << "the progress window with Cancel showed";
  EXPECT_LT(beat.took - pressedAt, 300) << "the import stopped soon after Cancel";
  EXPECT_EQ(during, shown) << "the drawing shown while the file was read";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
  EXPECT_EQ(w.Bytes(), before) << "the drawing as it was";
  EXPECT_EQ(w.doc->m_undoStep, steps) << "no step left in the history";
  EXPECT_EQ(w.Live().size(), 1u);

  // Without Cancel the whole file comes in, as one step.
  Beat whole;
  {
    ScopedMessageRecorder messages;
    whole.Measure([&] { w.Import(c.command, file, c.dialogs); });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  }
  std::printf("%s: whole import in %lld ms, longest gap %lld ms\n", c.name, static_cast<long long>(whole.took),
              static_cast<long long>(whole.longestGap));
  EXPECT_TRUE(whole.progressShown);
  EXPECT_TRUE(whole.Advanced()) << "the progress window advanced as the file was read";
  EXPECT_LT(whole.longestGap, 500) << "the window stood still";
  EXPECT_EQ(Elements(w), 1 + c.elements) << "the whole file read";
  w.OneStep(before, steps, c.name);
}

}  // namespace

TEST(LongCommands, CancelDuringALongImportAddsNothing) {
  const std::vector<ImportCase> cases = {
      {"large.plt", filecmd::kImportPlt, LargePlotFile,
       [] { WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) { h->accept(); }); }, 1000},
      {"large.lun", filecmd::kImportLun, LargeLunFile, {}, 1000},
      {"large.dxf", filecmd::kImportDxf, LargeDxfFile, {}, 1000},
      {"large.eps", filecmd::kImportEps, LargeEpsFile,
       [] { WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* v) { v->VectorButton()->click(); }); }, 1000},
  };
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    CancelTheImport(c);
  }
}

// A key typed in the contour page while the contour of long lettering is
// being shown stops that contour at once: it goes from the screen (the
// contour of the thickness typed before it too), and the contour of the
// thickness now typed shows once the typing pauses again.
TEST(LongCommands, AKeyTypedWhileTheContourIsShownStopsIt) {
  LongWindow w("long_contour_typing");
  TextOfTwoThousandLetters(w);
  if (::testing::Test::HasFatalFailure()) return;
  CContourPanel* panel = ContourPage(w);
  ASSERT_NE(panel, nullptr);
  TypeThickness(panel, "0,1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->TypingPreviewPending(); }, 10000));
  QApplication::processEvents();
  ASSERT_FALSE(w.view->View().m_constructionPaths.empty());
  const CRect first = PreviewBox(w);

  // 0,15 typed: once the typing pauses its contour is being built when a 2
  // comes (0,152).
  QTest::keyClick(panel->ThicknessEdit(), Qt::Key_5);
  ASSERT_TRUE(panel->TypingPreviewPending());
  EventBeat beat;
  bool typed = false, pendingAfter = false;
  std::size_t shownAfter = 0;
  beat.Measure(
      [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return typed && panel->TypingPreviewPending(); }, 10000))
            << "no key typed during the build, or no new preview waiting for the pause";
        // Right after the key: no contour on the screen.
        pendingAfter = panel->TypingPreviewPending();
        shownAfter = w.view->View().m_constructionPaths.size();
      },
      [&](qint64, int) {
        if (!typed && panel->PreviewBeingBuilt()) {
          typed = true;
          QTest::keyClick(panel->ThicknessEdit(), Qt::Key_2);
        }
      });
  ASSERT_TRUE(typed) << "the window took events while the contour was built";
  EXPECT_EQ(panel->ThicknessEdit()->text().toStdString(), "0,152") << "the key was typed";
  EXPECT_TRUE(pendingAfter) << "the new thickness waits for the typing to pause";
  EXPECT_EQ(shownAfter, 0u) << "neither contour left on the screen";
  EXPECT_LT(beat.longestGap, 100) << "the window stood still";

  // The typing paused: the contour of 0,152 shows, 0.052 mm further out.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->TypingPreviewPending(); }, 10000));
  QApplication::processEvents();
  ASSERT_FALSE(w.view->View().m_constructionPaths.empty());
  constexpr double kPerMm = 10000.0 / 25.4;
  EXPECT_NEAR(PreviewBox(w).Width() - first.Width(), 2 * 0.052 * kPerMm, 6);
  EXPECT_EQ(w.Live().size(), 1u) << "nothing added to the drawing";
}

// Apply clicked in the contour page while the contour of long lettering is
// being shown: the contour shown makes way, and the click applies the
// contour, as one step of the history.
TEST(LongCommands, ApplyClickedWhileTheContourIsShownAppliesIt) {
  LongWindow w("long_contour_apply");
  TextOfTwoThousandLetters(w);
  if (::testing::Test::HasFatalFailure()) return;
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  CContourPanel* panel = ContourPage(w);
  ASSERT_NE(panel, nullptr);
  TypeThickness(panel, "0,1");
  EventBeat beat;
  bool clicked = false;
  beat.Measure([&] {
                 EXPECT_TRUE(QTest::qWaitFor([&] { return clicked && w.Live().size() > 1; }, 10000))
                     << "Apply clicked during the build made nothing";
               },
               [&](qint64, int) {
                 if (!clicked && panel->PreviewBeingBuilt()) {
                   clicked = true;
                   QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
                 }
               });
  ASSERT_TRUE(clicked) << "the window took events while the contour was built";
  QApplication::processEvents();
  EXPECT_TRUE(w.view->View().m_constructionPaths.empty()) << "no contour left shown beside the one applied";
  ASSERT_GE(w.Live().size(), 2u) << "the contour applied";
  CRect text, round;
  for (SElem* e : w.Live()) {
    if (e->GetTextLine()) text = LongWindow::Box(e);
    if (e->IsPath()) round.UnionRect(round, LongWindow::Box(e));
  }
  EXPECT_NEAR(round.Width(), text.Width(), 500) << "0.1 mm round the letters";
  EXPECT_GT(round.Width(), text.Width());
  w.OneStep(before, steps, "contour");
}

// Cancel pressed while the weld works stops it there: the drawing and its
// history stay as they were, and a weld run to its end afterwards is one
// step of the history as usual.
TEST(LongCommands, CancelDuringALongWeldLeavesTheDrawingAsItWas) {
  LongWindow w("long_weld_cancel");
  for (int i = 0; i < 6000; ++i) w.Add(Round(5000 + (i % 100) * 3000, 5000 + (i / 100) * 3000, 2000, 24));
  w.Ready();
  w.Choose(kSelectAll);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const QString processing = QString::fromUtf8(LoadStringId(IDS_PROGRESS_PROCESSING).GetString());
  Beat beat;
  qint64 pressedAt = -1;
  beat.whileProgress = [&](CProgressDlg* p, qint64 now) {
    if (pressedAt < 0 && p->windowTitle() == processing) {
      pressedAt = now;
      QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    }
  };
  beat.Measure([&] { w.Choose(cmd::kWeld); });
  std::printf("weld cancelled at %lld ms, done at %lld ms, longest gap %lld ms\n", static_cast<long long>(pressedAt),
              static_cast<long long>(beat.took), static_cast<long long>(beat.longestGap));
  ASSERT_GE(pressedAt, 0) << "the weld's progress window showed";
  EXPECT_LT(beat.took - pressedAt, 500) << "the weld stopped soon after Cancel";
  EXPECT_LT(beat.longestGap, 500) << "the window stood still";
  w.Focus();
  EXPECT_EQ(w.Bytes(), before) << "the drawing as it was";
  EXPECT_EQ(w.doc->m_undoStep, steps) << "no step left in the history";
  EXPECT_EQ(w.Live().size(), 6000u);
  EXPECT_EQ(w.Selected().size(), 6000u) << "still selected";

  // Without Cancel the weld ends, as one step.
  Beat whole;
  whole.Measure([&] { w.Choose(cmd::kWeld); });
  EXPECT_TRUE(whole.progressShown);
  EXPECT_LT(whole.longestGap, 500) << "the window stood still";
  ASSERT_EQ(w.Live().size(), 1u);
  w.OneStep(before, steps, "weld");
}

// Cancel pressed while the weld walks round its outlines (the progress
// window at its first step) is heard there: the weld stops before its next
// step and the drawing stays as it was.
TEST(LongCommands, CancelIsHeardWhileTheWeldWalksItsOutlines) {
  LongWindow w("long_weld_walk_cancel");
  // Enough circles for the walk to outlast the window's pause between two
  // takes of the events.
  for (int i = 0; i < 10000; ++i) w.Add(Round(5000 + (i % 100) * 3000, 5000 + (i / 100) * 3000, 2000, 24));
  w.Ready();
  w.Choose(kSelectAll);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const QString processing = QString::fromUtf8(LoadStringId(IDS_PROGRESS_PROCESSING).GetString());
  Beat beat;
  int pressedAtStep = -1, furthestStep = -1;
  beat.whileProgress = [&](CProgressDlg* p, qint64) {
    auto* bar = p->findChild<QProgressBar*>();
    if (pressedAtStep >= 0 || p->windowTitle() != processing || bar == nullptr || bar->value() != 1) return;
    pressedAtStep = furthestStep = bar->value();
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { furthestStep = std::max(furthestStep, v); });
    QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
  };
  beat.Measure([&] { w.Choose(cmd::kWeld); });
  ASSERT_EQ(pressedAtStep, 1) << "the window took events while the weld walked its outlines";
  EXPECT_EQ(furthestStep, 1) << "the weld stopped in its walk";
  w.Focus();
  EXPECT_EQ(w.Bytes(), before) << "the drawing as it was";
  EXPECT_EQ(w.doc->m_undoStep, steps) << "no step left in the history";
}

// Cancel pressed while the contour of long lettering is built, or while
// its rings are welded, or while the letters taken apart are ringed one by
// one, stops it there: no contour, the drawing and its history as they
// were. Applied again to its end, the contour is one step.
TEST(LongCommands, CancelDuringTheContourOfLongLetteringLeavesTheDrawingAsItWas) {
  const struct {
    const char* stage;
    unsigned caption;  // of the progress window Cancel is pressed in
    bool apart;        // "Texte séparé" ticked
  } stages[] = {{"building", IDS_PROGRESS_CONTOUR, false},
                {"welding", IDS_PROGRESS_PROCESSING, false},
                {"ringing the letters apart", IDS_PROGRESS_CONTOUR, true}};
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.stage);
    LongWindow w("long_contour_cancel");
    TextOfTwoThousandLetters(w);
    if (stage.apart) LettersApart(w);
    if (::testing::Test::HasFatalFailure()) return;
    w.Choose(kSelectAll);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    const QString caption = QString::fromUtf8(LoadStringId(stage.caption).GetString());
    Beat beat;
    qint64 pressedAt = -1;
    beat.whileProgress = [&](CProgressDlg* p, qint64 now) {
      if (pressedAt < 0 && p->windowTitle() == caption) {
        pressedAt = now;
        QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
      }
    };
    ContourApplied(w, beat);
    if (::testing::Test::HasFatalFailure()) return;
    std::printf("contour cancelled while %s at %lld ms, done at %lld ms, longest gap %lld ms\n", stage.stage,
                static_cast<long long>(pressedAt), static_cast<long long>(beat.took),
                static_cast<long long>(beat.longestGap));
    ASSERT_GE(pressedAt, 0) << "the progress window showed";
    EXPECT_LT(beat.took - pressedAt, 500) << "the contour stopped soon after Cancel";
    EXPECT_LT(beat.longestGap, 500) << "the window stood still";
    w.Focus();
    EXPECT_EQ(w.Bytes(), before) << "the drawing as it was";
    EXPECT_EQ(w.doc->m_undoStep, steps) << "no step left in the history";
    ASSERT_EQ(w.Live().size(), 1u) << "no contour";
    EXPECT_EQ(w.Selected().size(), 1u) << "the letters still selected";

    // Applied from the panel with the drawing's window active: that window
    // has the keyboard back once the progress windows of the build and of
    // the weld are gone.
    Beat whole;
    CContourPanel* panel = PropertySheet(w.frame)->Contour();
    w.Focus();
    whole.Measure([&] {
      QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
      QApplication::processEvents();
    });
    EXPECT_TRUE(whole.progressShown);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.frame)) << "the drawing's window active again";
    EXPECT_GE(w.Live().size(), 2u) << "a contour was added";
    w.OneStep(before, steps, "contour");
  }
}

}  // namespace long_commands_gui_test

