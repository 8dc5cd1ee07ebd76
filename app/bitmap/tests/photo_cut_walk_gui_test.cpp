// A French sign maker's photo-cut and contour-cut jobs through the main
// window, in French then in English: a grey photo Ghostscript drew, imported
// by File > Import, set up in the photo-cut settings (a decimal comma typed,
// a bad value refused, Cancel keeping what was stored) and hatched by a
// click, the line following the tones, in one step of history; a large
// photo shows its progress and can be cancelled without leaving anything
// behind; a printed logo given a contour-cut line round it at the distance
// the panel's slider says, kept, undone in one step, saved and reopened, and
// cut to a file: only that line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/bitmap/magic_contour_panel.h"
#include "app/bitmap/photo_cut_commands.h"
#include "app/bitmap/photo_cut_dialog.h"
#include "app/bitmap/trace_commands.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "cutting/widgets/cut_warnings.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "tools/tool.h"
#include "view/file_commands.h"

// The test programs are compiled several files to a unit: this file's
// helpers stay in a namespace of their own.
namespace photo_cut_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

bool RunPeer(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A page of 2 by 1 inch Ghostscript draws at `dpi` pixels an inch into
// `name`, with the PostScript `drawing`.
bool Ghostscript(const fs::path& dir, const char* device, int dpi, const char* name, const char* drawing) {
  {
    std::ofstream ps(dir / "page.ps", std::ios::binary);
    ps << "%!PS\n<< /PageSize [144 72] >> setpagedevice\n" << drawing << "\nshowpage\n";
  }
  return RunPeer("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", QString("-sDEVICE=") + device,
                        "-r" + QString::number(dpi), "-o", QString::fromStdString((dir / name).string()),
                        QString::fromStdString((dir / "page.ps").string())});
}

// Black on the left to white on the right, in a hundred steps.
const char* const kGreyRamp = "0 1 99 { dup 100 div setgray 1.44 mul 0 1.44 72 rectfill } for";
// A red disc of half an inch across... and a bit: 25 points of radius,
// round the middle of the page, on white.
const char* const kRedDisc = "1 0 0 setrgbcolor 72 36 25 0 360 arc fill";

std::vector<EBitmap*> Pictures(RoadWindow& w) {
  std::vector<EBitmap*> out;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

std::vector<EPath*> Paths(RoadWindow& w) {
  std::vector<EPath*> out;
  for (SElem* e : w.Live())
    if (e->IsPath()) out.push_back(static_cast<EPath*>(e));
  return out;
}

int Key(const char* key) { return static_cast<int>(GetProfileInt("Preference", key, -12345)); }

void Replace(QLineEdit* edit, const char* text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The visible progress window, if any.
CProgressDlg* ShownProgress() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* p = dynamic_cast<CProgressDlg*>(top); p && p->isVisible()) return p;
  return nullptr;
}

}  // namespace

// The photo hatched: the settings typed in the program's language with a
// decimal comma, a bad value refused in the program's words, Cancel keeping
// what was stored; Photo cut and a click on the photo give one closed line,
// wider apart where the photo is light, in one step of history.
TEST(PhotoCutWalk, AGreyPhotoHatchedWithTypedSettingsInOneStep) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "photo_cut_walk_fr" : "photo_cut_walk_en");
    LanguageForScope inLanguage(language);
    ScopedMessageRecorder messages;
    if (!Ghostscript(w.box.dir, "pnggray", 100, "photo.png", kGreyRamp)) GTEST_SKIP() << "Ghostscript did not run";
    w.Import(filecmd::kImportImage, w.box.dir / "photo.png");
    ASSERT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    ASSERT_EQ(Pictures(w).size(), 1u);
    EBitmap* photo = Pictures(w).front();
    const CRect box = w.Box(photo);
    ASSERT_EQ(box, CRect(0, 0, 20000, 10000));

    // The settings: 8 lines, the white distance typed with a comma, the
    // attachment on the right.
    const int unit = CChildFrame::DisplayUnit();
    const double white = SCalcul::DeviceToUnit(0.02, 1, unit);
    QString typed = QString::number(white, 'f', 6);
    typed.replace('.', ',');
    bool refused = false;
    WhenModal<CDlgPhotoCut>([&](CDlgPhotoCut* d) {
      EXPECT_EQ(d->windowTitle(), QText(photo_cut_text::kCaption));
      Replace(d->LinesEdit(), "8");
      Replace(d->WhiteEdit(), "blanc");
      QTest::mouseClick(d->OkButton(), Qt::LeftButton);
      refused = d->isVisible() && messages.Count() == 1 && messages.Last().text.ToUtf8() == AppText(kStrEnterNumber);
      Replace(d->WhiteEdit(), typed.toUtf8().constData());
      QTest::mouseClick(d->AttachButton(1), Qt::LeftButton);
      QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    w.Choose(cmd::kPhotoCutSettings);
    EXPECT_TRUE(refused);
    EXPECT_EQ(Key("NbLine_PC"), 8);
    EXPECT_EQ(Key("MinWhite"), 20);
    EXPECT_EQ(Key("SideCut"), 0);
    // Cancel changes nothing, whatever was typed.
    WhenModal<CDlgPhotoCut>([&](CDlgPhotoCut* d) {
      EXPECT_EQ(d->LinesEdit()->text(), "8");
      Replace(d->LinesEdit(), "99");
      Replace(d->BlackEdit(), "0,5");
      QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    w.Choose(cmd::kPhotoCutSettings);
    EXPECT_EQ(Key("NbLine_PC"), 8);
    EXPECT_EQ(Key("MinBlack"), 10);
    messages.Clear();

    // Bitmap > Vectorisation > Photo cut, a click on the photo.
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.Choose(cmd::kPhotoCut);
    w.Click(w.Dev(box.CenterPoint()));
    EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    ASSERT_EQ(Paths(w).size(), 1u);
    EPath* hatch = Paths(w).front();
    EXPECT_TRUE(hatch->m_closed);
    // The line lies over the photo (its lowest point on the photo's lower
    // edge, its highest within the photo by a few pixels), its lead-in and
    // lead-out on the right.
    const CRect h = w.Box(hatch);
    EXPECT_NEAR(h.left, box.left, 150);
    EXPECT_EQ(ElemBottom(h), ElemBottom(box));
    EXPECT_LE(ElemTop(h), ElemTop(box));
    EXPECT_GE(ElemTop(h), ElemTop(box) - 300);
    EXPECT_NEAR(h.right, box.right + 5000, 150);
    // Lines follow the tones: in each band, the line keeps further from the
    // band's middle over the light right of the photo than over its dark
    // left.
    const double band = box.Height() / 8.0;
    double dark = 0, light = 0;
    int nDark = 0, nLight = 0;
    for (const CPoint& p : hatch->m_points) {
      if (p.x > box.right) continue;
      const double fromTop = ElemTop(box) - p.y;
      const int k = std::clamp(static_cast<int>(fromTop / band), 0, 7);
      const double away = std::abs(fromTop - (k + 0.5) * band);
      if (p.x < box.left + box.Width() / 5) {
        dark += away;
        ++nDark;
      } else if (p.x > box.right - box.Width() / 5) {
        light += away;
        ++nLight;
      }
    }
    ASSERT_GT(nDark, 0);
    ASSERT_GT(nLight, 0);
    EXPECT_GT(light / nLight, dark / nDark + band / 8);
    // One step of history takes the line away and gives it back.
    w.OneStep(before, steps, "photo cut");
    w.ExpectTheSameAfterReopening("hatched.ovn");
  }
}

// A large photo hatched shows the progress window while it works, and its
// Cancel leaves the drawing and its history as they were.
TEST(PhotoCutWalk, ALargePhotoShowsItsProgressAndCancelLeavesNothing) {
  RoadWindow w("photo_cut_walk_large");
  ScopedMessageRecorder messages;
  if (!Ghostscript(w.box.dir, "pnggray", 1200, "large.png", kGreyRamp)) GTEST_SKIP() << "Ghostscript did not run";
  w.Import(filecmd::kImportImage, w.box.dir / "large.png");
  ASSERT_EQ(Pictures(w).size(), 1u);
  ASSERT_EQ(Pictures(w).front()->m_pImage->m_bitmap.Width(), 2400);
  const CRect box = w.Box(Pictures(w).front());
  WriteProfileInt("Preference", "NbLine_PC", 200);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const std::size_t elements = w.doc->m_elements.size();
  w.Choose(cmd::kPhotoCut);
  bool shown = false;
  QString caption;
  // Looked for while the click works: the window is shown and its Cancel
  // pressed.
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (CProgressDlg* p = ShownProgress(); p && !shown) {
      shown = true;
      caption = p->windowTitle();
      QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    }
  });
  look.start();
  QElapsedTimer clock;
  clock.start();
  w.Click(w.Dev(box.CenterPoint()));
  look.stop();
  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, QText(2526));
  EXPECT_EQ(ShownProgress(), nullptr);
  EXPECT_TRUE(Paths(w).empty());
  EXPECT_EQ(w.doc->m_elements.size(), elements);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_TRUE(w.Bytes() == before);
  EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
}

// A camera-size photo hatched: the progress window takes the events in now
// and then while the line is built, not at each of the photo's pixels
// (which held the program for minutes), and the line is made in one step.
TEST(PhotoCutWalk, ACameraSizePhotoIsHatchedWithoutHoldingTheProgram) {
  RoadWindow w("photo_cut_walk_camera");
  ScopedMessageRecorder messages;
  if (!Ghostscript(w.box.dir, "pnggray", 2000, "camera.png", kGreyRamp)) GTEST_SKIP() << "Ghostscript did not run";
  w.Import(filecmd::kImportImage, w.box.dir / "camera.png");
  ASSERT_EQ(Pictures(w).size(), 1u);
  ASSERT_EQ(Pictures(w).front()->m_pImage->m_bitmap.Width(), 4000);
  const CRect box = w.Box(Pictures(w).front());
  WriteProfileInt("Preference", "NbLine_PC", 200);
  const int steps = w.doc->m_undoStep;
  w.Choose(cmd::kPhotoCut);
  // A timer of no delay counts the passes of the event loop, and sees the
  // progress window shown.
  int passes = 0;
  bool shown = false;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] {
    ++passes;
    if (ShownProgress()) shown = true;
  });
  counter.start();
  QElapsedTimer clock;
  clock.start();
  w.Click(w.Dev(box.CenterPoint()));
  counter.stop();
  const qint64 took = clock.elapsed();
  EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
  EXPECT_TRUE(shown);
  ASSERT_EQ(Paths(w).size(), 1u);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  // 200 bands of twice 4000 points: one look a point made 1.6 million.
  EXPECT_GT(passes, 0);
  EXPECT_LT(passes, 20000) << took << " ms";
}

// A click of Photo cut on a colour picture is told so, and leaves no empty
// step in the history.
TEST(PhotoCutWalk, AColourPictureIsRefusedWithoutAStepOfHistory) {
  RoadWindow w("photo_cut_walk_colour");
  ScopedMessageRecorder messages;
  if (!Ghostscript(w.box.dir, "png16m", 100, "logo.png", kRedDisc)) GTEST_SKIP() << "Ghostscript did not run";
  w.Import(filecmd::kImportImage, w.box.dir / "logo.png");
  ASSERT_EQ(Pictures(w).size(), 1u);
  const int steps = w.doc->m_undoStep;
  w.Choose(cmd::kPhotoCut);
  w.Click(w.Dev(w.Box(Pictures(w).front()).CenterPoint()));
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(2706));
  EXPECT_TRUE(Paths(w).empty());
  EXPECT_EQ(w.doc->m_undoStep, steps);
}

// A printed logo given a cut line round it: Contour Cut, a click on the red
// disc, the inline / outline slider a hundredth of an inch outward, "Ajout
// chemin"; the line lies round the disc at that distance, Ctrl+Z takes it
// away in one step, and after a save and reopen the cutting panel cuts it
// alone, where it is shown.
TEST(PhotoCutWalk, APrintedLogoGetsAContourCutLineRoundIt) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    RoadWindow w(language[0] == 'f' ? "contour_cut_walk_fr" : "contour_cut_walk_en");
    LanguageForScope inLanguage(language);
    ScopedMessageRecorder messages;
    if (!Ghostscript(w.box.dir, "jpeg", 100, "logo.jpg", kRedDisc)) GTEST_SKIP() << "Ghostscript did not run";
    w.Import(filecmd::kImportImage, w.box.dir / "logo.jpg");
    ASSERT_EQ(Pictures(w).size(), 1u);
    const CRect box = w.Box(Pictures(w).front());
    ASSERT_EQ(box, CRect(0, 0, 20000, 10000));
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;

    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    QApplication::processEvents();
    MagicContour* panel = ContourCutPanelWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QText(4034));
    // The disc: 25 points of radius round the middle of the picture.
    const double radius = 25.0 / 72 * 10000;
    const CPoint centre = box.CenterPoint();
    w.Click(w.Dev(centre));
    ASSERT_EQ(Paths(w).size(), 1u);
    // The disc traced along its pixels, within the few pixels the JPEG
    // blurs at its edge.
    const auto distances = [&](EPath* p) {
      double nearest = 1e9, furthest = 0;
      for (const CPoint& q : p->m_points) {
        const double d = std::hypot(q.x - centre.x, q.y - centre.y);
        nearest = std::min(nearest, d);
        furthest = std::max(furthest, d);
      }
      return std::pair(nearest, furthest);
    };
    EPath* traced = Paths(w).front();
    const CRect tracedBox = w.Box(traced);
    const auto [tracedNear, tracedFar] = distances(traced);
    EXPECT_GT(tracedNear, radius - 500);
    EXPECT_LT(tracedFar, radius + 100);
    panel->Slider(MagicContour::kOffset)->setValue(300);  // 100 units outward
    panel->AddPathButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(Paths(w).size(), 1u);
    EPath* line = Paths(w).front();
    EXPECT_TRUE(line->m_closed);
    // Round the disc at the distance, not through it: the line lies a
    // hundred units outside the traced outline all round.
    const auto [lineNear, lineFar] = distances(line);
    EXPECT_GT(lineNear, tracedNear + 100 - 60);
    EXPECT_NEAR(lineFar, tracedFar + 100, 60);
    const CRect lineBox = w.Box(line);
    EXPECT_NEAR(lineBox.left, tracedBox.left - 100, 2);
    EXPECT_NEAR(lineBox.right, tracedBox.right + 100, 2);
    EXPECT_NEAR(ElemTop(lineBox), ElemTop(tracedBox) + 100, 2);
    EXPECT_NEAR(ElemBottom(lineBox), ElemBottom(tracedBox) - 100, 2);
    EXPECT_EQ(messages.Count(), 0u) << messages.Last().text.ToUtf8();
    const std::vector<CPoint> points = line->m_points;

    // The whole contour cut is one step of history.
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Paths(w).empty());
    EXPECT_EQ(Pictures(w).size(), 1u);
    EXPECT_TRUE(w.Bytes() == before);
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Paths(w).size(), 1u);
    EXPECT_EQ(Paths(w).front()->m_points, points);

    w.ExpectTheSameAfterReopening("logo.ovn");
    ASSERT_EQ(Paths(w).size(), 1u);
    line = Paths(w).front();
    // The cutting panel says first that the picture is left out of the cut.
    bool warned = false;
    WhenModal<cutting::WANINGVECTORIZATION>([&](cutting::WANINGVECTORIZATION* d) {
      warned = true;
      d->accept();
    });
    auto* cut = w.OpenCutPanel();
    EXPECT_TRUE(warned);
    ASSERT_NE(cut, nullptr);
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
    const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, w.box.dir / "logo.plt"));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(ClosedStrokeRound(strokes, w.Box(line)));
  }
}

}  // namespace photo_cut_walk_gui_test
