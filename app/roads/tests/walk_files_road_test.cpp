// A sign maker's day with other programs' files, from the main window: a
// DXF in millimetres written by ezdxf (lines and an arc end to end, a disc,
// a bulged polyline, a spline, an ellipse, a text, a block inserted twice),
// an EPS frame with a hole and a round dot, and an HP-GL plot in two pens,
// each imported through the File menu; the pieces broken apart, the
// overlapping ones welded, a contour round the weld, colours given, two
// pieces aligned; the whole chain undone and redone; saved and opened
// again; exported as DXF and EPS and cut colour by colour to files, each
// file read back by its peer (ezdxf, Ghostscript, hp2xx).  Damaged files on
// the way bring a message and cost nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/edit/align_commands.h"
#include "app/colour/palette_window.h"
#include "formats/fichier_imp.h"
#include "formats/widgets/format_dialogs.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "app/testing/road_window.h"
#include "text/text_line.h"
#include "view/file_commands.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace walk_files_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Millimetres in drawing units.
int Mm(double mm) { return static_cast<int>(std::lround(mm * 10000.0 / 25.4)); }

// Runs a program; its exit code, and what it said in `said`.
int RunPeer(const QString& program, const QStringList& args, QString& said) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000)) return -1;
  said = QString::fromLocal8Bit(p.readAll());
  return p.exitCode();
}

QString PeerScript() { return QString::fromStdString((fs::path(PAVRINO_SOURCE_DIR) / "app/roads/tests/data" / "walk_files.py").string()); }

// The EPS a customer's drawing program wrote: a 1-inch frame with a half-inch
// hole (one path, the hole running the other way), and a round dot of four
// curves beside it.  Its short operators are defined in the prolog, so that
// any PostScript reader runs it.
const char* const kCustomerEps =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a customer's drawing program\n%%BoundingBox: 0 0 144 72\n"
    "%%EndComments\n%%BeginProlog\n/m {moveto} bind def /l {lineto} bind def /c {curveto} bind def\n"
    "/h {closepath} bind def /f {fill} bind def /g {setgray} bind def\n%%EndProlog\n"
    "%%BeginSetup\n%%EndSetup\n"
    "0 g\n0 0 m\n72 0 l\n72 72 l\n0 72 l\nh\n18 18 m\n18 54 l\n54 54 l\n54 18 l\nh\nf\n"
    "144 36 m\n144 50.912 131.912 63 117 63 c\n102.088 63 90 50.912 90 36 c\n"
    "90 21.088 102.088 9 117 9 c\n131.912 9 144 21.088 144 36 c\nh\nf\n"
    "%%Trailer\n%%EOF\n";

// An HP-GL plot at 1016 steps an inch: a 40 x 20 mm frame in pen 1, a
// 20 x 10 mm window inside it and a 15 mm disc beside it in pen 2.
const char* const kCustomerPlt =
    "IN;SP1;PU0,0;PD1600,0,1600,800,0,800,0,0;SP2;PU400,200;PD1200,200,1200,600,400,600,400,200;"
    "PU2400,400;CI300;PU;SP0;";

// What a group holds, down to its leaves (an element alone is its own leaf).
std::vector<SElem*> Leaves(SElem* e) {
  if (!e->IsPicture()) return {e};
  SElemList leaves;
  static_cast<EPicture*>(e)->CollectChildren(leaves, FALSE);
  return std::vector<SElem*>(leaves.begin(), leaves.end());
}

// The outline of an element flattened into segments, in drawing units.
using Segments = std::vector<std::pair<CPoint, CPoint>>;
void AddOutline(SElem* e, Segments& out) {
  std::unique_ptr<EPath> flat(e->CloneTransformed(0, 100));
  if (!flat) return;
  CPoint last;
  for (std::size_t i = 0, p = 0; i < flat->m_kinds.size() && p < flat->m_points.size(); ++i, ++p) {
    if (flat->m_kinds[i] != kNodeMove) out.emplace_back(last, flat->m_points[p]);
    last = flat->m_points[p];
  }
}

double DistanceTo(const Segments& segments, double x, double y) {
  double best = 1e18;
  for (const auto& [a, b] : segments) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
  }
  return best;
}

struct WalkWindow : RoadWindow {
  explicit WalkWindow(const char* name) : RoadWindow(name) {}
  void ImportEps(const fs::path& file) {
    Import(filecmd::kImportEps, file, [] { WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { q->accept(); }); });
  }
  void ImportPlt(const fs::path& file) {
    Import(filecmd::kImportPlt, file, [] {
      WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
        h->ResolutionEdit()->selectAll();
        QTest::keyClicks(h->ResolutionEdit(), "1016");
        h->accept();
      });
    });
  }
  // A click on the empty page, then on the point: that element alone.
  void Pick(CPoint at) {
    Focus();
    Click(Dev(CPoint(Mm(190), Mm(95))));
    Click(Dev(at));
  }
  // The slot of a colour in the colour palette, paged to (-1 when absent).
  int ShowSwatch(CDlgColorSetting* palette, COLORREF c) {
    int slot = -1;
    for (std::size_t i = 0; i < palette->Entries().size(); ++i)
      if (palette->Entries()[i].color == c) {
        slot = static_cast<int>(i);
        break;
      }
    if (slot < 0) return -1;
    while (palette->ShownGroup() < slot / 12) static_cast<QToolButton*>(palette->Control(kCtlDown))->click();
    while (palette->ShownGroup() > slot / 12) static_cast<QToolButton*>(palette->Control(kCtlUp))->click();
    return slot % 12;
  }
};

}  // namespace

TEST(WalkFilesRoad, CustomerFilesImportedArrangedKeptExportedAndCut) {
  WalkWindow w("walk_files_road");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  const fs::path dxf = w.box.dir / "customer.dxf", eps = w.box.dir / "frame.eps", plt = w.box.dir / "plot.plt";
  QString said;
  ASSERT_EQ(RunPeer("/usr/bin/python3", {PeerScript(), "make", QString::fromStdString(dxf.string())}, said), 0)
      << said.toStdString();
  std::ofstream(eps, std::ios::binary) << kCustomerEps;
  std::ofstream(plt, std::ios::binary) << kCustomerPlt;
  // The peers read the customer's files: Ghostscript finds the EPS's ink
  // where its box says, hp2xx every command of the plot.
  {
    const std::vector<double> ink = GhostscriptInkBox(eps);
    ASSERT_EQ(ink.size(), 4u);
    EXPECT_NEAR(ink[0], 0, 0.5);
    EXPECT_NEAR(ink[1], 0, 0.5);
    EXPECT_NEAR(ink[2], 144, 0.5);
    EXPECT_NEAR(ink[3], 72, 0.5);
    Hp2xxReading(plt);
  }
  const auto near = [](int got, int want, int slack = 8) { return std::abs(got - want) <= slack; };

  // 1. The DXF: one group, one step, at its sizes in millimetres; its
  // lower left corner on the page's origin (the stadium's bulge reaches
  // 5 mm left of the drawing's zero).
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  w.Import(filecmd::kImportDxf, dxf);
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* group = w.Live().back();
  ASSERT_TRUE(group->IsPicture());
  EXPECT_TRUE(near(w.Box(group).left, 0) && near(w.Box(group).top, 0));
  EXPECT_TRUE(near(w.Box(group).Width(), Mm(145), 15)) << w.Box(group).Width();
  w.OneStep(before, steps, "DXF import");
  {
    // Each piece, found by its place: the slot chained from four pieces,
    // the disc, the stadium, the spline, the ellipse, the text and the two
    // tiles of the block (the second twice as large).
    struct Want {
      const char* name;
      double left, bottom, w, h;
      bool text;
    };
    const Want wants[] = {{"slot", 5, 0, 50, 20, false},     {"disc", 52, 2, 16, 16, false},
                          {"stadium", 0, 30, 40, 10, false}, {"spline", 65, 30, 20, 11.25, false},
                          {"ellipse", 90, 2.5, 30, 15, false}, {"tile", 125, 0, 10, 10, false},
                          {"big tile", 125, 30, 20, 20, false}};
    std::vector<SElem*> leaves = Leaves(group);
    for (const Want& want : wants) {
      const auto found = std::find_if(leaves.begin(), leaves.end(), [&](SElem* l) {
        const CRect b = w.Box(l);
        return near(b.left, Mm(want.left), 20) && near(b.top, Mm(want.bottom), 20) && near(b.Width(), Mm(want.w), 20) &&
               near(b.Height(), Mm(want.h), 20);
      });
      EXPECT_NE(found, leaves.end()) << want.name;
    }
    // The slot is one closed outline; the text a text element 8 mm high
    // at its place, reading "SIGN" as the DXF's capitals.
    const auto slot = std::find_if(leaves.begin(), leaves.end(), [&](SElem* l) {
      return near(w.Box(l).left, Mm(5), 12) && near(w.Box(l).Width(), Mm(50), 12);
    });
    ASSERT_NE(slot, leaves.end());
    EXPECT_FALSE((*slot)->IsOpenPath());
    const auto text = std::find_if(leaves.begin(), leaves.end(), [](SElem* l) { return l->GetTextLine() != nullptr; });
    ASSERT_NE(text, leaves.end()) << "the TEXT arrives as a text element";
    EXPECT_NEAR(w.Box(*text).left, Mm(95), Mm(2));
    EXPECT_NEAR(w.Box(*text).top, Mm(30), Mm(2));
    // Its box is the current font's cell at 8 mm (the standard vector
    // font's, which new lettering is in, stands a third over its size).
    EXPECT_GT(w.Box(*text).Height(), Mm(4));
    EXPECT_LT(w.Box(*text).Height(), Mm(11));
  }

  // 2. The EPS: one group, one step; the frame's hole is a hole (the page
  // shows through it) and the dot a second piece.  Dragged by its frame
  // to 55 mm up.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.ImportEps(eps);
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* frameGroup = w.Live().back();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  {
    // Undone, the drawing of before; redone, the frame and the dot again
    // (byte for byte: the last test of this file).
    const CRect box = w.Box(frameGroup);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), before) << "undo of EPS import";
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(w.Live().size(), 2u);
    frameGroup = w.Live().back();
    EXPECT_EQ(w.Box(frameGroup), box);
    EXPECT_EQ(Leaves(frameGroup).size(), 3u);
  }
  EXPECT_TRUE(near(w.Box(frameGroup).Width(), 20000, 10));
  EXPECT_TRUE(near(w.Box(frameGroup).Height(), 10000, 10));
  {
    // The frame's outline and its hole (a compound of two paths), the dot.
    std::vector<SElem*> leaves = Leaves(frameGroup);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_TRUE(std::all_of(leaves.begin(), leaves.end(), [](SElem* l) { return l->IsPath(); }));
  }
  w.Choose(kSelectionTool);
  const QPoint grip = w.Dev(CPoint(1250, 5000));  // on the frame's left bar
  w.Pick(CPoint(1250, 5000));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected()[0], frameGroup);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(grip, w.Dev(CPoint(1250, 5000 + Mm(55))), 6);
  w.OneStep(before, steps, "EPS moved");
  const CRect frameBox = w.Box(frameGroup);
  EXPECT_NEAR(frameBox.top, Mm(55), 150);
  // In the hole the page shows; on the frame the ink.
  const CPoint holeCentre(frameBox.left + 5000, frameBox.top + 5000);
  EXPECT_EQ(w.ShownAt(w.Dev(holeCentre)), RGB(255, 255, 255)) << "the hole is filled";
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(frameBox.left + 1250, frameBox.top + 5000))), RGB(0, 0, 0));

  // 3. The plot: one group, one step, its pens as two colours; dragged to
  // 60 mm right of the frame.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.ImportPlt(plt);
  ASSERT_EQ(w.Live().size(), 3u);
  SElem* plotGroup = w.Live().back();
  w.OneStep(before, steps, "PLT import");
  EXPECT_TRUE(near(w.Box(plotGroup).Width(), Mm(67.5), 12)) << w.Box(plotGroup).Width();
  EXPECT_TRUE(near(w.Box(plotGroup).Height(), Mm(20), 12));
  {
    std::vector<COLORREF> pens;
    for (SElem* l : Leaves(plotGroup)) pens.push_back(l->GetPenColor());
    ASSERT_EQ(pens.size(), 3u);
    EXPECT_EQ(std::count(pens.begin(), pens.end(), kRed), 2) << "pen 2: the window and the disc";
    EXPECT_EQ(std::count(pens.begin(), pens.end(), CFichierImp::PenColorFromIndex(1)), 1);
  }
  w.Choose(kSelectionTool);
  const CPoint plotGrip(w.Box(plotGroup).left + Mm(1), w.Box(plotGroup).top + Mm(1));  // on the outer frame
  w.Pick(plotGrip);
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected()[0], plotGroup);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(w.Dev(plotGrip), w.Dev(CPoint(plotGrip.x + Mm(60), plotGrip.y + Mm(58))), 6);
  w.OneStep(before, steps, "PLT moved");

  // 4. The arranging chain, each link one step: the DXF group broken
  // (Ctrl+U), the slot and the disc welded, a 2 mm contour round the
  // weld, the weld red and the frame blue from the palette, the frame and
  // the plot aligned on their tops.
  const auto chainStart = w.Bytes();
  const int chainSteps = w.doc->m_undoStep;
  w.Pick(CPoint(Mm(105), Mm(10)));  // inside the ellipse
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected()[0], group);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_GE(w.Live().size(), 2u + 8u);
  w.OneStep(before, steps, "ungroup");

  w.Pick(CPoint(Mm(20), Mm(10)));  // inside the slot
  ASSERT_EQ(w.Selected().size(), 1u);
  w.ShiftClick(w.Dev(CPoint(Mm(64), Mm(10))));  // the disc, past the slot's end
  ASSERT_EQ(w.Selected().size(), 2u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kWeld);
  ASSERT_EQ(w.Selected().size(), 1u);
  SElem* weld = w.Selected()[0];
  const CRect weldBox = w.Box(weld);
  EXPECT_TRUE(near(weldBox.left, Mm(5), 12) && near(weldBox.right, Mm(68), 12) && near(weldBox.top, 0, 12) &&
              near(weldBox.bottom, Mm(20), 12))
      << weldBox.left << " " << weldBox.right << " " << weldBox.top << " " << weldBox.bottom;
  w.OneStep(before, steps, "weld");

  before = w.Bytes();
  steps = w.doc->m_undoStep;
  const std::size_t beforeContour = w.Live().size();
  CContourPanel* contour = w.ContourPanelAt("2");
  ASSERT_NE(contour, nullptr);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), beforeContour + 1);
  SElem* ring = nullptr;
  for (SElem* e : w.Live())
    if (near(w.Box(e).left, weldBox.left - Mm(2), 30) && near(w.Box(e).right, weldBox.right + Mm(2), 30)) ring = e;
  ASSERT_NE(ring, nullptr) << "a contour 2 mm round the weld";
  EXPECT_TRUE(near(w.Box(ring).top, weldBox.top - Mm(2), 30));
  EXPECT_TRUE(near(w.Box(ring).bottom, weldBox.bottom + Mm(2), 30));
  w.OneStep(before, steps, "contour");

  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  struct Paint {
    const char* name;
    CPoint at;
    COLORREF colour;
  };
  // The frame takes the palette's first colour that is neither red,
  // black nor white.
  COLORREF second = kRed;
  for (const auto& entry : palette->Entries())
    if (entry.color != kRed && entry.color != RGB(0, 0, 0) && entry.color != RGB(255, 255, 255)) {
      second = entry.color;
      break;
    }
  ASSERT_NE(second, kRed);
  const Paint paints[] = {{"weld", CPoint(Mm(20), Mm(10)), kRed},
                          {"frame", CPoint(frameBox.left + 1250, frameBox.top + 5000), second}};
  for (const Paint& paint : paints) {
    w.Pick(paint.at);
    ASSERT_EQ(w.Selected().size(), 1u) << paint.name;
    const int swatch = w.ShowSwatch(palette, paint.colour);
    ASSERT_GE(swatch, 0) << "the built-in palette has the colour";
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      before = w.Bytes();
      steps = w.doc->m_undoStep;
      w.PaletteClick(palette, swatch, button);
      w.OneStep(before, steps, paint.name);
    }
    for (SElem* leaf : Leaves(w.Selected().front())) {
      EXPECT_EQ(leaf->GetBrushColor(), paint.colour) << paint.name;
      EXPECT_EQ(leaf->GetPenColor(), paint.colour) << paint.name;
    }
    EXPECT_EQ(w.ShownAt(w.Dev(paint.at)), paint.colour) << paint.name;
  }

  w.Pick(CPoint(frameBox.left + 1250, frameBox.top + 5000));
  const CRect plotBox = w.Box(plotGroup);
  w.ShiftClick(w.Dev(CPoint(plotBox.left + Mm(1), plotBox.top + Mm(1))));
  ASSERT_EQ(w.Selected().size(), 2u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kAlignRight);
  EXPECT_EQ(w.Box(frameGroup).right, w.Box(plotGroup).right) << "the right sides in line";
  EXPECT_EQ(w.Box(frameGroup).top, frameBox.top) << "up and down nothing moves";
  EXPECT_EQ(w.Box(plotGroup).top, plotBox.top);
  w.OneStep(before, steps, "align");

  // The whole chain undone with Ctrl+Z gives the drawing of before it,
  // byte for byte, and redone with Ctrl+Y the arranged one.
  const auto chainEnd = w.Bytes();
  const int links = w.doc->m_undoStep - chainSteps;
  EXPECT_EQ(links, 8);
  for (int i = 0; i < links; ++i) w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), chainStart) << "the chain undone";
  for (int i = 0; i < links; ++i) w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), chainEnd) << "the chain redone";

  // 5. Saved and opened again: every element in its colours and box (the
  // plot's disc and the DXF's rounded slot included) and the same stored
  // bytes.
  w.Pick(CPoint(Mm(190), Mm(95)));
  ASSERT_TRUE(w.Selected().empty()) << "the exports take the whole drawing";
  w.ExpectTheSameAfterReopening("walk-arranged.ovn");

  // What the peers must find: the drawing's extent, in inches.
  const CRect all = w.Extent();
  const double left = all.left / 10000.0, bottom = all.top / 10000.0, right = all.right / 10000.0,
               top = all.bottom / 10000.0;

  // 6. DXF export with nothing selected: ezdxf reads it strictly, with a
  // clean audit, lines, arcs and circles only, in inches, over the
  // drawing's extent; the weld's entities in red's pen number.
  const fs::path outDxf = w.box.dir / "walk-out.dxf";
  w.ExportAs(outDxf, nullptr);
  ASSERT_TRUE(fs::exists(outDxf));
  ASSERT_EQ(RunPeer("/usr/bin/python3", {PeerScript(), "read", QString::fromStdString(outDxf.string())}, said), 0)
      << said.toStdString();
  {
    const QJsonObject read = QJsonDocument::fromJson(said.toUtf8()).object();
    EXPECT_EQ(read["errors"].toInt(), 0) << said.toStdString();
    const QJsonArray entities = read["entities"].toArray();
    EXPECT_GT(entities.size(), 50);
    int red = 0;
    for (const QJsonValue& e : entities) {
      const QString type = e.toObject()["type"].toString();
      EXPECT_TRUE(type == "LINE" || type == "ARC" || type == "CIRCLE") << type.toStdString();
      red += e.toObject()["color"].toInt() == CFichierImp::PenIndexFromColor(kRed) ? 1 : 0;
    }
    EXPECT_GT(red, 4);
    const QJsonArray box = read["box"].toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[0].toDouble(), left, 0.002);
    EXPECT_NEAR(box[1].toDouble(), bottom, 0.002);
    EXPECT_NEAR(box[2].toDouble(), right, 0.002);
    EXPECT_NEAR(box[3].toDouble(), top, 0.002);
  }

  // 7. EPS export: Ghostscript renders it, its ink over the drawing's
  // extent in points.
  const fs::path outEps = w.box.dir / "walk-out.eps";
  w.ExportAs(outEps, nullptr);
  ASSERT_TRUE(fs::exists(outEps));
  {
    // (Ghostscript's ink box stops at the page's edges: the contour
    // reaches 2 mm below the page.)
    const std::vector<double> ink = GhostscriptInkBox(outEps);
    ASSERT_EQ(ink.size(), 4u);
    EXPECT_NEAR(ink[0], std::max(left, 0.0) * 72, 1.0);
    EXPECT_NEAR(ink[1], std::max(bottom, 0.0) * 72, 1.0);
    EXPECT_NEAR(ink[2], right * 72, 1.0);
    EXPECT_NEAR(ink[3], top * 72, 1.0);
  }

  // 8. Cut colour by colour to files: each layer's file read by hp2xx;
  // each outline of the layer has a closed stroke round it, and every
  // stroke runs along the layer's outlines.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  for (COLORREF colour : {kRed, second}) {
    ASSERT_TRUE(ClickLayerSwatch(cut, colour));
    ASSERT_TRUE(cut->toFile->isChecked());
    Segments outline;
    std::vector<CRect> contours;
    for (SElem* e : w.Live())
      for (SElem* leaf : Leaves(e)) {
        if (leaf->GetPenColor() != colour || !leaf->IsPath()) continue;
        AddOutline(leaf, outline);
        for (const CRect& b : ContourBoxes(static_cast<EPath*>(leaf))) contours.push_back(b);
      }
    ASSERT_FALSE(contours.empty());
    const fs::path file = w.box.dir / (colour == kRed ? "red.plt" : "second.plt");
    const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
    Hp2xxReading(file);
    for (const CRect& b : contours) EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << b.left << "," << b.top;
    int along = 0, off = 0;
    for (const Stroke& s : strokes) {
      bool follows = true;
      for (CPoint p : s)
        if (DistanceTo(outline, p.x * 10000.0 / 1016.0, p.y * 10000.0 / 1016.0) > 60) follows = false;
      (follows ? along : off) += 1;
    }
    EXPECT_GE(along, static_cast<int>(contours.size()));
    EXPECT_EQ(off, 0) << "a stroke leaves the outlines (the HP-GL cutter has no orientation stroke)";
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

// Damaged files from a customer: a DXF cut short in the middle of its
// entities, an EPS cut short in the middle of a path, a DXF that is not a
// drawing at all.  Each brings a message in the program's words; the
// drawing already there stays as it was, and what an import brought is
// one step that Ctrl+Z takes back.
TEST(WalkFilesRoad, DamagedFilesBringAMessageAndCostNothing) {
  WalkWindow w("walk_files_damaged");
  ScopedMessageRecorder quiet;
  w.SwitchFillOn();
  const fs::path dxf = w.box.dir / "whole.dxf", eps = w.box.dir / "frame.eps";
  QString said;
  ASSERT_EQ(RunPeer("/usr/bin/python3", {PeerScript(), "make", QString::fromStdString(dxf.string())}, said), 0)
      << said.toStdString();
  std::ofstream(eps, std::ios::binary) << kCustomerEps;
  w.ImportEps(eps);
  ASSERT_EQ(w.Live().size(), 1u);
  EXPECT_EQ(quiet.Count(), 0u) << (quiet.Count() ? quiet.Last().text.ToUtf8() : "");
  const CRect kept = w.Box(w.Live().front());

  // The DXF cut where its entities are half written.
  const std::string whole = ReadAll(dxf);
  const std::size_t entities = whole.find("ENTITIES");
  ASSERT_NE(entities, std::string::npos);
  const fs::path cutDxf = w.box.dir / "cut.dxf", cutEps = w.box.dir / "cut.eps", notDxf = w.box.dir / "photo.dxf";
  std::ofstream(cutDxf, std::ios::binary) << whole.substr(0, entities + (whole.size() - entities) / 3);
  // The EPS cut inside its second path.
  const std::string frame = kCustomerEps;
  std::ofstream(cutEps, std::ios::binary) << frame.substr(0, frame.find("102.088 63"));
  // Bytes of a picture under a DXF name.
  {
    std::ofstream bad(notDxf, std::ios::binary);
    for (int i = 0; i < 4000; ++i) bad.put(static_cast<char>((i * 7919) % 251));
  }

  struct Case {
    const char* name;
    fs::path file;
    bool eps;
  };
  for (const Case& c : {Case{"DXF cut short", cutDxf, false}, Case{"EPS cut short", cutEps, true},
                        Case{"not a DXF", notDxf, false}}) {
    ScopedMessageRecorder messages;
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    if (c.eps)
      w.ImportEps(c.file);
    else
      w.Import(filecmd::kImportDxf, c.file);
    ASSERT_EQ(messages.Count(), 1u) << c.name;
    const std::string text = messages.Last().text.ToUtf8();
    EXPECT_FALSE(text.empty()) << c.name;
    // The drawing already there is untouched.
    ASSERT_FALSE(w.Live().empty()) << c.name;
    EXPECT_EQ(w.Box(w.Live().front()), kept) << c.name;
    // What came in, if anything, is one step.
    if (w.doc->m_undoStep != steps) {
      EXPECT_EQ(w.doc->m_undoStep, steps + 1) << c.name;
      w.Key(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_EQ(w.Bytes(), before) << c.name;
  }
}

// An EPS frame with a hole, imported: Ctrl+Z then Ctrl+Y give the same
// stored bytes, and so does saving and opening it again.
TEST(WalkFilesRoad, ImportedEpsComesBackExactlyAfterRedoAndReopening) {
  WalkWindow w("walk_files_exact");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  const fs::path eps = w.box.dir / "frame.eps";
  std::ofstream(eps, std::ios::binary) << kCustomerEps;
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.ImportEps(eps);
  w.OneStep(before, steps, "EPS import");
  w.Pick(CPoint(Mm(190), Mm(95)));
  w.ExpectTheSameAfterReopening("frame.ovn");
}

}  // namespace walk_files_road_test
