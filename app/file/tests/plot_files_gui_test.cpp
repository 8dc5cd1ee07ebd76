// Plotter files and metafiles a sign maker writes and reads through the
// main window: small circles of a drawing exported with File > Export as
// PLT and LUN come out whole and at their size (hp2xx draws the plot, File
// > Import brings it back); an enhanced metafile drawn in screen pixels, as
// office programs write them, brings its circles in round; a file of
// another kind under a plot's name is told a bad format, and not read; a
// metafile that can no longer be opened is told so.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QPainter>
#include <QPdfWriter>
#include <QLineEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QtTest/QTest>
#include <algorithm>
#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/error_log.h"
#include "app/testing/hp2xx_box.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"
#include "formats/widgets/format_dialogs.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "view/file_commands.h"

// The test programs are compiled several files to a unit: this file's
// helpers stay in a namespace of their own.
namespace plot_files_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kZoomSelection = 33265;

// One pen-up run of a plotter file: the points the pen goes through, in
// drawing units.
using Contour = std::vector<CPoint>;

// The contours of a PLT file as this program writes it ("PU x y;", "PD x
// y;", 1000 plotter units an inch) or of a LUN file ("PU x ,y ", "PD x ,y ",
// millimetres).
std::vector<Contour> Contours(const fs::path& file, bool lun) {
  std::vector<Contour> out;
  std::istringstream in(ReadAll(file));
  static const std::regex line(R"(^(PU|PD) *(-?[0-9.]+) *,? *(-?[0-9.]+) *;? *\r?$)");
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    const double k = lun ? 10000.0 / 25.4 : 10.0;
    const CPoint p(static_cast<int>(std::lround(std::stod(m[2]) * k)), static_cast<int>(std::lround(std::stod(m[3]) * k)));
    if (m[1] == "PU")
      out.push_back({p});
    else if (!out.empty())
      out.back().push_back(p);
  }
  // LUN files end with a move home that draws nothing.
  if (lun && !out.empty() && out.back().size() == 1 && out.back().front() == CPoint(0, 0)) out.pop_back();
  return out;
}

CRect BoxOf(const Contour& c) {
  CRect b(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (const CPoint& p : c) {
    b.left = std::min<int>(b.left, p.x);
    b.top = std::min<int>(b.top, p.y);
    b.right = std::max<int>(b.right, p.x);
    b.bottom = std::max<int>(b.bottom, p.y);
  }
  return b;
}

// How far (in drawing units) the points of a flattened outline stray from
// the ellipse inscribed in the box, measured along the radius.
double StrayFromEllipse(SElem* outline, const CRect& box) {
  std::unique_ptr<EPath> flat(outline->CloneTransformed(0, 100));
  if (!flat || flat->m_points.empty()) return 1e9;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double rx = std::abs(box.right - box.left) / 2.0, ry = std::abs(box.bottom - box.top) / 2.0;
  double worst = 0;
  for (const CPoint& p : flat->m_points) {
    const double u = (p.x - cx) / rx, v = (p.y - cy) / ry;
    const double r = std::hypot(u, v);  // 1 on the ellipse
    worst = std::max(worst, std::abs(r - 1.0) * std::min(rx, ry));
  }
  return worst;
}

// An enhanced metafile as office programs write it: the drawing in logical
// units of a window of 1000 by 500, shown on a viewport of 384 by 192
// screen pixels (4 by 2 inches at 96 dots an inch, the frame the header
// gives); a frame rectangle over the whole window and, inside it, a blue
// ellipse over its middle half. The reference device is 1024 by 768 pixels
// of 320 by 240 mm unless other dimensions are given.
std::string OfficeMetafile(std::int64_t devicePixelsX = 1024, std::int64_t deviceMmX = 320) {
  std::vector<std::uint8_t> b;
  auto put = [&b](std::int64_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  };
  auto record = [&](std::uint32_t type, std::vector<std::int64_t> words) {
    put(type);
    put(8 + 4 * static_cast<std::int64_t>(words.size()));
    for (std::int64_t w : words) put(w);
  };
  // The header: bounds on the reference device (pixels), frame (hundredths
  // of a millimetre), " EMF", version, size and record count (set below),
  // handles, no description, no palette, a 1024 by 768 pixel device of 320
  // by 240 mm.
  record(1, {0, 0, 325, 162, 0, 0, 10160, 5080, 0x464D4520, 0x10000, 0, 0, 2, 0, 0, 0, devicePixelsX, 768, deviceMmX, 240});
  record(17, {8});                             // SETMAPMODE MM_ANISOTROPIC
  record(9, {1000, 500});                      // SETWINDOWEXTEX
  record(11, {384, 192});                      // SETVIEWPORTEXTEX
  record(39, {1, 0, 0xFF0000, 0});             // CREATEBRUSHINDIRECT 1: solid blue
  record(37, {1});                             // SELECTOBJECT
  record(43, {0, 0, 1000, 500});               // RECTANGLE
  record(42, {250, 0, 750, 500});              // ELLIPSE
  record(14, {0, 16, 20});                     // EOF
  auto set = [&b](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  set(48, static_cast<std::uint32_t>(b.size()));
  set(52, 9);
  return std::string(b.begin(), b.end());
}

}  // namespace

// A plaque of 5 mm with holes of 1 and 0.5 mm drawn with the ellipse tool
// (the view zoomed on the plaque with the zoom bar's "Zoom sélection"),
// exported with File > Export as PLT and as LUN for the shop's cutter: each
// hole is written as a closed run of the pen round it, at its size, not as
// a lone pen-up move; hp2xx draws the plot to the plaque's size; File >
// Import > PLT brings the three shapes back where they were.
TEST(PlotFiles, SmallHolesAreWrittenWholeToPlotAndLunFiles) {
  RoadWindow w("plot_files_small_holes");
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(12000, 12000))), nullptr);
  QAction* zoom = w.BarButton(Bar::kZoom, kZoomSelection);
  ASSERT_NE(zoom, nullptr);
  ASSERT_TRUE(zoom->isEnabled());
  zoom->trigger();
  QApplication::processEvents();
  // The plaque fills the view: a hole of a millimetre is tens of pixels.
  ASSERT_GT(w.Dev(CPoint(10400, 10000)).x() - w.Dev(CPoint(10000, 10000)).x(), 40);
  w.Choose(kEllipseTool);
  w.Drag(w.Dev(CPoint(10400, 10400)), w.Dev(CPoint(10800, 10800)));
  w.Choose(kEllipseTool);
  w.Drag(w.Dev(CPoint(11200, 11200)), w.Dev(CPoint(11400, 11400)));
  w.ClickOnPaper();
  const std::vector<SElem*> drawn = w.Live();
  ASSERT_EQ(drawn.size(), 3u);
  ASSERT_TRUE(drawn[1]->IsEllipse());
  ASSERT_TRUE(drawn[2]->IsEllipse());
  const CRect holes[2] = {RoadWindow::Box(drawn[1]), RoadWindow::Box(drawn[2])};
  EXPECT_NEAR(holes[0].Width(), 400, 40);
  EXPECT_NEAR(holes[1].Width(), 200, 40);

  for (const char* name : {"plaque.plt", "plaque.lun"}) {
    SCOPED_TRACE(name);
    const bool lun = fs::path(name).extension() == ".lun";
    const fs::path file = w.box.dir / name;
    ScopedMessageRecorder messages;
    w.ExportAs(file, {});
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    const std::vector<Contour> contours = Contours(file, lun);
    ASSERT_EQ(contours.size(), 3u) << ReadAll(file);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "hole of 1 mm" : "hole of 0.5 mm");
      const Contour& c = contours[static_cast<std::size_t>(k) + 1];
      ASSERT_GE(c.size(), 12u) << "the hole is cut round, not as a lone point";
      // Closed: the pen ends where it started, within a plotter unit.
      EXPECT_LE(std::abs(c.back().x - c.front().x) + std::abs(c.back().y - c.front().y), 20);
      // At its size and place: a plotter unit is 10 drawing units.
      const CRect b = BoxOf(c);
      EXPECT_NEAR(b.left, holes[k].left, 20);
      EXPECT_NEAR(b.right, holes[k].right, 20);
      EXPECT_NEAR(b.top, std::min(holes[k].top, holes[k].bottom), 20);
      EXPECT_NEAR(b.bottom, std::max(holes[k].top, holes[k].bottom), 20);
    }
  }

  // hp2xx draws the plaque and its holes: 5 mm (0.2 inch) is 200 of this
  // plot's units.
  double peer[4];
  if (HaveHp2xx()) {
    ASSERT_TRUE(Hp2xxBox(w.box.dir / "plaque.plt", peer));
    EXPECT_NEAR(peer[2] - peer[0], 201, 3);
    EXPECT_NEAR(peer[3] - peer[1], 201, 3);
  }

  // Back in: the plaque and both holes, where they were.
  ScopedMessageRecorder messages;
  w.Import(filecmd::kImportPlt, w.box.dir / "plaque.plt", [] {
    WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
      h->findChild<QLineEdit*>("edit3151")->setText("1000");
      h->findChild<QCheckBox*>("check4793")->setChecked(true);
      h->accept();
    });
  });
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 4u);
  auto* group = dynamic_cast<EPicture*>(w.Live().back());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 3);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "hole of 1 mm back" : "hole of 0.5 mm back");
    const CRect b = RoadWindow::Box(group->GetAt(k + 1));
    EXPECT_NEAR(b.left, holes[k].left, 20);
    EXPECT_NEAR(b.right, holes[k].right, 20);
    EXPECT_NEAR(b.Height(), holes[k].Height(), 30);
  }
}

// A logo saved as an enhanced metafile by an office program (its drawing in
// a window of logical units shown on a viewport of screen pixels) brought
// in with File > Import, answered "&Vectoriel": it arrives at the 4 by 2
// inches its header gives, and its circle is an ellipse over the middle
// half of the frame, round as drawn, not a single curve folded on itself.
TEST(PlotFiles, ACircleOfAnOfficeMetafileArrivesRound) {
  RoadWindow w("plot_files_office_metafile");
  const fs::path file = w.box.dir / "logo.emf";
  std::ofstream(file, std::ios::binary) << OfficeMetafile();
  ScopedMessageRecorder messages;
  w.Import(filecmd::kImportAll, file, [] {
    WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { QTest::keyClick(q, Qt::Key_Return); });
  });
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  ASSERT_EQ(w.Live().size(), 1u);
  auto* group = dynamic_cast<EPicture*>(w.Live().front());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 2);
  const CRect frame = RoadWindow::Box(group->GetAt(0));
  EXPECT_NEAR(frame.Width(), 40000, 400);
  EXPECT_NEAR(frame.Height(), 20000, 200);
  SElem* circle = group->GetAt(1);
  EXPECT_EQ(circle->GetBrushColor(), RGB(0, 0, 255));
  const CRect b = RoadWindow::Box(circle);
  EXPECT_NEAR(b.left, frame.left + frame.Width() / 4, 200);
  EXPECT_NEAR(b.right, frame.left + frame.Width() * 3 / 4, 200);
  EXPECT_NEAR(b.top, frame.top, 200);
  EXPECT_NEAR(b.bottom, frame.bottom, 200);
  // Round: no point of its outline strays more than a hundredth of an inch.
  const CRect ideal(frame.left + frame.Width() / 4, frame.top, frame.left + frame.Width() * 3 / 4, frame.bottom);
  EXPECT_LT(StrayFromEllipse(circle, ideal), 100.0);
}

// A plot brought in with File > Import > PLT asks its plotter unit in a
// window that speaks the program's language: its title, the unit's label
// and the box that keeps the plot where it was drawn.
TEST(PlotFiles, ThePlotOptionsWindowSpeaksTheProgramsLanguage) {
  const struct Language {
    const char* code;
    std::vector<std::string> shown;  // title, unit, position
  } languages[] = {{"fr", {"Importation HPGL", "Unité du traceur :", "Garder la position d'origine"}},
                   {"en", {"HPGL Import", "Plotter Unit :", "Keep original position"}}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    LanguageForScope speaking(language.code);
    RoadWindow w(language.code[0] == 'f' ? "plot_options_fr" : "plot_options_en");
    const fs::path plot = w.box.dir / "sign.plt";
    std::ofstream(plot, std::ios::binary) << "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;SP0;";
    std::vector<std::string> shown;
    ScopedMessageRecorder messages;
    w.Import(filecmd::kImportPlt, plot, [&shown] {
      WhenModal<CDlgHpglImport>([&shown](CDlgHpglImport* h) {
        shown.push_back(h->windowTitle().toStdString());
        for (QLabel* label : h->findChildren<QLabel*>()) shown.push_back(label->text().toStdString());
        shown.push_back(h->KeepBox()->text().toStdString());
        h->accept();
      });
    });
    EXPECT_EQ(shown, language.shown);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(w.Live().size(), 1u);
  }
}

// Files of other kinds under a plotter's or a LUN name, as a sign maker is
// sent them: a drawing that AutoCAD plotted to a file through a PostScript
// plotter (an EPS in all but its name), a PDF and a PNG picture, each named
// .plt, and the PostScript one named .lun too, brought in with File >
// Import: each is told a bad file format in the program's language, in one
// message, without the plot options being asked and without naming as plot
// commands passed over the letters met in its bytes; the drawing stays as
// it was, unmarked and with no new undo step. A plot that a printer driver
// wrapped in its job language still comes in.
TEST(PlotFiles, AFileOfAnotherKindUnderAPlotOrLunNameIsToldABadFormat) {
  const struct Language {
    const char* code;
    const char* told;
  } languages[] = {{"fr", "Mauvais format de fichier."}, {"en", "Bad file format"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    RoadWindow w(language.code[0] == 'f' ? "plot_files_other_kinds_fr" : "plot_files_other_kinds_en");
    LanguageForScope speaking(language.code);
    ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 20000))), nullptr);
    w.ClickOnPaper();
    const std::string postscript = ReadAll(fs::path(PAVRINO_SOURCE_DIR) / "formats/tests/data/corel.eps");
    ASSERT_EQ(postscript.rfind("%!", 0), 0u);
    std::ofstream(w.box.dir / "plan.plt", std::ios::binary) << postscript;
    std::ofstream(w.box.dir / "plan.lun", std::ios::binary) << postscript;
    {
      QPdfWriter pdf(QString::fromStdString((w.box.dir / "notice.plt").string()));
      QPainter painter(&pdf);
      painter.drawRect(100, 100, 2000, 1000);
      painter.drawText(200, 600, "Enseigne");
    }
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((w.box.dir / "logo.plt").string()), "PNG"));
    w.doc->SetModifiedFlag(FALSE);
    int asked = 0;
    std::vector<ModalWatch> optionWatches;
    for (const char* name : {"plan.plt", "plan.lun", "notice.plt", "logo.plt"}) {
      SCOPED_TRACE(name);
      const auto before = w.Bytes();
      const int steps = w.doc->m_undoStep;
      ScopedMessageRecorder messages;
      const bool lun = fs::path(name).extension() == ".lun";
      w.Import(lun ? filecmd::kImportLun : filecmd::kImportPlt, w.box.dir / name, [&asked, &optionWatches] {
        optionWatches.push_back(WhenModal<CDlgHpglImport>([&asked](CDlgHpglImport* h) {
          ++asked;
          h->accept();
        }));
      });
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), language.told);
      EXPECT_EQ(w.Bytes(), before);
      EXPECT_EQ(w.doc->m_undoStep, steps);
      EXPECT_FALSE(w.doc->IsModified());
    }
    QTest::qWait(700);  // time for an options window to come, were it to
    for (ModalWatch& watch : optionWatches) watch.Stop();
    EXPECT_EQ(asked, 0) << "the plot options were asked of a file that is no plot";

    // A plot an HP driver wrote: its job language around HP-GL/2.
    const fs::path plot = w.box.dir / "sign.plt";
    std::ofstream(plot, std::ios::binary) << "\x1b%-12345X@PJL JOB NAME=\"Enseigne\"\r\n@PJL ENTER LANGUAGE=HPGL2\r\n"
                                             "\x1b" "E\x1b%1BBPIN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;SP0;PG;"
                                             "\x1b%0A\x1b" "E\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X";
    ScopedMessageRecorder messages;
    const std::size_t live = w.Live().size();
    w.Import(filecmd::kImportPlt, plot, [] {
      WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
        h->findChild<QLineEdit*>("edit3151")->setText("1000");
        h->accept();
      });
    });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_EQ(w.Live().size(), live + 1);
    const CRect square = RoadWindow::Box(w.Live().back());
    EXPECT_EQ(square.Width(), 10000);
    EXPECT_EQ(std::abs(square.Height()), 10000);
  }
}

// The same logo from a file whose header gives its reference device absurd
// dimensions (a pixel two thousand kilometres wide): the drawing arrives at
// the 4 by 2 inches of its frame instead of a size beyond any drawing (its
// coordinates wrapped round), its circle round and in its place.
TEST(PlotFiles, AMetafileWithAnAbsurdDeviceArrivesInItsFrame) {
  RoadWindow w("plot_files_absurd_device");
  const fs::path file = w.box.dir / "logo.emf";
  std::ofstream(file, std::ios::binary) << OfficeMetafile(1, 2147483647);
  w.Import(filecmd::kImportAll, file, [] {
    WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { QTest::keyClick(q, Qt::Key_Return); });
  });
  ASSERT_EQ(w.Live().size(), 1u);
  auto* group = dynamic_cast<EPicture*>(w.Live().front());
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->GetCount(), 2);
  const CRect frame = RoadWindow::Box(group->GetAt(0)), circle = RoadWindow::Box(group->GetAt(1));
  for (const CRect& b : {RoadWindow::Box(group), frame, circle})
    for (int v : {b.left, b.top, b.right, b.bottom}) EXPECT_LT(std::abs(static_cast<double>(v)), 5e8);
  EXPECT_NEAR(frame.Width(), 40000, 400);
  EXPECT_NEAR(std::abs(frame.Height()), 20000, 200);
  EXPECT_NEAR(circle.left, frame.left + frame.Width() / 4, 200);
  EXPECT_NEAR(circle.right, frame.left + frame.Width() * 3 / 4, 200);
  const CRect ideal(frame.left + frame.Width() / 4, frame.top, frame.left + frame.Width() * 3 / 4, frame.bottom);
  EXPECT_LT(StrayFromEllipse(group->GetAt(1), ideal), 100.0);
}

// A metafile taken away while File > Import asks whether to open it as
// vectors (a USB key pulled out, a folder left under its name): answered
// "&Vectoriel", it is told as a file that could not be opened ("Opération
// non-réussie.", in the program's language) and written to the error log
// with its name in the program's language too ("Error opening the file
// ..." in English), not as a file of a bad format; nothing is added.
TEST(PlotFiles, AMetafileTakenAwayWhileAskedIsToldItCouldNotBeOpened) {
  const struct Language {
    const char* code;
    const char* told;
    const char* logged;
  } languages[] = {{"fr", "Op\xC3\xA9ration non-r\xC3\xA9ussie.", "Erreur lors de l'ouverture du fichier "},
                   {"en", "Operation has failed.", "Error opening the file "}};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    RoadWindow w(language.code[0] == 'f' ? "plot_files_metafile_gone_fr" : "plot_files_metafile_gone_en");
    LanguageForScope speaking(language.code);
    ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(10000, 10000)), w.Dev(CPoint(30000, 20000))), nullptr);
    w.ClickOnPaper();
    const fs::path file = w.box.dir / "logo.emf";
    std::ofstream(file, std::ios::binary) << OfficeMetafile();
    const std::string logBefore = ReadAll(ErrorLog::File());
    const std::size_t live = w.Live().size();
    ScopedMessageRecorder messages;
    w.Import(filecmd::kImportAll, file, [file] {
      WhenModal<CDlgWmfToVec>([file](CDlgWmfToVec* q) {
        fs::remove(file);
        fs::create_directory(file);
        QTest::keyClick(q, Qt::Key_Return);
      });
    });
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), language.told);
    EXPECT_EQ(w.Live().size(), live);
    const std::string raw = ReadAll(ErrorLog::File());
    ASSERT_GT(raw.size(), logBefore.size());
    const std::vector<std::uint8_t> bytes(raw.begin() + static_cast<long>(logBefore.size()), raw.end());
    std::string logged, line;
    for (std::size_t at = 0; at < bytes.size() && DecodeLogLine(bytes, at, line);) logged += line + "\n";
    EXPECT_NE(logged.find(language.logged + CStringFromPath(file).str() + ". Code "),
              std::string::npos)
        << logged;
  }
}

namespace {

// What the small working window ("En travail  ...  ...", object name 2136)
// showed each time it painted, and whether the wait cursor was up then.
struct WorkingWindowSeen {
  int paints = 0;
  int paintsUnderWaitCursor = 0;
  QString text;
  bool caption = true;
  bool overMain = false;
  bool textWhole = false;
  QPoint centre;
};

// Watches the working window as it paints: the readers and writers that show
// it take no event in meanwhile.
class WorkingWindowWatch : public QObject {
 public:
  explicit WorkingWindowWatch(QWidget* main) : main_(main) { qApp->installEventFilter(this); }
  ~WorkingWindowWatch() override { qApp->removeEventFilter(this); }
  WorkingWindowSeen seen;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::Paint && w && w->isWindow() && w->objectName() == QLatin1String("2136") &&
        w->isVisible()) {
      ++seen.paints;
      const QCursor* cursor = QApplication::overrideCursor();
      if (cursor && cursor->shape() == Qt::WaitCursor) ++seen.paintsUnderWaitCursor;
      seen.caption = !(w->windowFlags() & Qt::FramelessWindowHint);
      seen.overMain = w->parentWidget() && w->parentWidget()->window() == main_;
      seen.centre = w->geometry().center();
      if (auto* label = w->findChild<QLabel*>(QStringLiteral("static3513"))) {
        seen.text = label->text();
        seen.textWhole = label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width() &&
                         label->fontMetrics().height() <= label->contentsRect().height();
      }
    }
    return false;
  }

 private:
  QWidget* main_;
};

}  // namespace

// A plot of a few megabytes, as a cutter's software writes a large sign,
// brought in with File > Import > PLT, and the same as a LUN file with
// File > Import > LUN: while it is read the program shows
// its small working window, "En travail  ...  ..." ("Working  ...  ..." in
// English), without caption, centred on the screen over the main window,
// its text whole; it is gone when the drawing arrives, in one undo step.
// The reader takes no event in, so the window is watched as it paints.
TEST(PlotFiles, ABigPlotShowsTheWorkingWindowWhileItIsRead) {
  // The file of 2000 contours of 150 points each, in plotter or LUN words.
  constexpr int kPaths = 2000;
  auto write = [](const fs::path& file, bool lun) {
    std::ofstream out(file, std::ios::binary);
    if (!lun) out << "IN;SP1;";
    for (int p = 0; p < kPaths; ++p) {
      const int x0 = (p % 50) * 400, y0 = (p / 50) * 400;
      out << "PU" << x0 << (lun ? " ," : ",") << y0 << (lun ? " PD" : ";PD");
      for (int k = 1; k <= 150; ++k)
        out << (k > 1 && !lun ? "," : "") << x0 + (k % 30) * 10 << (lun ? " ," : ",") << y0 + k * 2 << (lun ? " " : "");
      out << (lun ? "\n" : ";\n");
    }
    if (!lun) out << "PU;SP0;";
  };
  const struct Case {
    const char* language;
    const char* text;
    bool lun;
  } cases[] = {{"fr", "En travail  ...  ...", false}, {"en", "Working  ...  ...", false},
               {"fr", "En travail  ...  ...", true},  {"en", "Working  ...  ...", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.lun ? " LUN" : " PLT"));
    RoadWindow w((std::string("plot_files_working_") + c.language + (c.lun ? "_lun" : "_plt")).c_str());
    LanguageForScope speaking(c.language);
    const fs::path file = w.box.dir / (c.lun ? "grande_enseigne.lun" : "grande_enseigne.plt");
    write(file, c.lun);
    ASSERT_GT(fs::file_size(file), 2'000'000u);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    ScopedMessageRecorder messages;
    WorkingWindowWatch watch(w.frame);
    w.Import(c.lun ? filecmd::kImportLun : filecmd::kImportPlt, file, [&c] {
      if (!c.lun) WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) { h->accept(); });
    });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    EXPECT_GT(watch.seen.paints, 0) << "no working window while the file was read";
    EXPECT_EQ(watch.seen.text.toStdString(), c.text);
    EXPECT_FALSE(watch.seen.caption);
    EXPECT_TRUE(watch.seen.overMain);
    EXPECT_TRUE(watch.seen.textWhole);
    const QRect screen = w.frame->screen()->availableGeometry();
    EXPECT_LE((watch.seen.centre - screen.center()).manhattanLength(), 2);
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_FALSE(top->objectName() == QLatin1String("2136") && top->isVisible()) << "the working window stayed";
    ASSERT_EQ(w.Live().size(), 1u);
    auto* group = dynamic_cast<EPicture*>(w.Live().front());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), kPaths);
    w.OneStep(before, steps, "import of the big file");
  }
}

// Squares of 40 nodes a side, 50 to a row.
void AddManySquares(RoadWindow& w, int count) {
  for (int p = 0; p < count; ++p) {
    const int x0 = 2000 + (p % 50) * 1500, y0 = 2000 + (p / 50) * 1500;
    std::vector<CPoint> pts;
    for (int k = 0; k < 40; ++k) pts.emplace_back(x0 + k * 25, y0);
    for (int k = 0; k < 40; ++k) pts.emplace_back(x0 + 1000, y0 + k * 25);
    for (int k = 0; k < 40; ++k) pts.emplace_back(x0 + 1000 - k * 25, y0 + 1000);
    for (int k = 0; k <= 40; ++k) pts.emplace_back(x0, y0 + 1000 - k * 25);
    EPath* square = LinePath(std::move(pts));
    square->RecalcBounds(1);
    w.doc->AddElement(square, false);
  }
}

// A large drawing exported with "Fichier > Exporter" as a DXF, an AI, an
// EPS, a PLT or a LUN file: while the file is written the program shows its
// working window with the wait cursor up (an EPS export once showed neither,
// a PLT or LUN export only the wait cursor, the window standing still
// without a sign of work); the pointer is back and the window gone when the
// file is written.
TEST(PlotFiles, ALongExportShowsTheWaitCursorWithTheWorkingWindow) {
  RoadWindow w("export_wait_cursor");
  AddManySquares(w, 2000);
  for (const char* type : {"dxf", "ai", "eps", "plt", "lun"}) {
    SCOPED_TRACE(type);
    const fs::path file = w.box.dir / (std::string("grande_enseigne.") + type);
    ScopedMessageRecorder messages;
    WorkingWindowWatch watch(w.frame);
    w.ExportAs(file, {});
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_GT(fs::file_size(file), 100'000u);
    EXPECT_GT(watch.seen.paints, 0) << "no working window while the file was written";
    EXPECT_EQ(watch.seen.paintsUnderWaitCursor, watch.seen.paints) << "the working window without the wait cursor";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    for (QWidget* top : QApplication::topLevelWidgets())
      EXPECT_FALSE(top->objectName() == QLatin1String("2136") && top->isVisible()) << "the working window stayed";
  }
}

namespace {

// A disk that fills up: the files written meanwhile cannot grow beyond
// `bytes`.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

// A message box as it stood on the screen: its text, and whether the wait
// cursor or the working window were up with it.
struct BoxSeen {
  std::string text;
  bool waitCursor = false;
  bool workingWindow = false;
};

// Watches for the next `count` message boxes: each one is noted, then
// answered Yes when it asks, else OK.
void NoteBoxes(std::vector<BoxSeen>* seen, int count) {
  WhenModal<QMessageBox>(
      [seen, count](QMessageBox* box) {
        BoxSeen b;
        b.text = box->text().toStdString();
        const QCursor* cursor = QApplication::overrideCursor();
        b.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
        for (QWidget* top : QApplication::topLevelWidgets())
          b.workingWindow |= top->objectName() == QLatin1String("2136") && top->isVisible();
        seen->push_back(b);
        if (count > 1) NoteBoxes(seen, count - 1);
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
          yes->click();
        else
          box->accept();
      });
}

}  // namespace

// A drawing exported with "Fichier > Exporter" over a good file on a disk
// that fills up, as a DXF, an AI, an EPS, a PLT or a LUN file: asked about
// replacing the file, then told it was not written, by a box that stands
// with the ordinary pointer and without the working window (the wait cursor
// once stayed over the box, the user left to think the program still
// busy); the good file keeps its bytes, nothing else is left in the folder,
// and the pointer is back afterwards.
TEST(PlotFiles, AnExportThatCannotBeWrittenIsToldWithoutTheWaitCursor) {
  RoadWindow w("export_error_cursor");
  AddManySquares(w, 300);
  for (const char* type : {"dxf", "ai", "eps", "plt", "lun"}) {
    SCOPED_TRACE(type);
    const fs::path folder = w.box.dir / type;
    fs::create_directories(folder);
    const fs::path file = folder / (std::string("enseigne.") + type);
    const std::string good = "a good file already there";
    {
      std::ofstream out(file, std::ios::binary);
      out << good;
    }
    std::vector<BoxSeen> boxes;
    {
      FileSizeLimit full(2048);
      w.ExportAs(file, [&boxes] { NoteBoxes(&boxes, 2); });
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find(file.filename().string()), std::string::npos) << boxes[1].text;
    for (const BoxSeen& b : boxes) {
      SCOPED_TRACE(b.text);
      EXPECT_FALSE(b.waitCursor) << "the wait cursor over the box";
      EXPECT_FALSE(b.workingWindow) << "the working window with the box";
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stayed";
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{file.filename().string()});
  }
}

}  // namespace plot_files_gui_test
