// Work from the files a customer sent, from the main window: a DXF drawn by
// another program, an EPS logo and an HP-GL plot imported through the File
// menu; a corner node pulled with the node tool; the pieces welded and sized
// exactly with the transformation panel; the customer's palette loaded and
// its colours given to the pieces; the drawing saved and opened again, then
// cut colour by colour with a weeding border.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QCheckBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/edit/selection_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "color/palette.h"
#include "color/palette_entry.h"
#include "color/widgets/color_library_dialog.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "formats/widgets/format_dialogs.h"
#include "path/path.h"
#include "platform/message.h"
#include "app/path/offset_dialogs.h"
#include "tools/tool.h"
#include "raster/picture.h"
#include "app/testing/road_window.h"
#include "view/file_commands.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace customer_files_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Types the file's name in the file window and accepts it.
void TypeFileName(QFileDialog* dialog, const fs::path& file) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

// A DXF as another program writes it: a closed polyline square of 2 x 2
// inches at (1, 1) and a circle of radius 0.75 inch on its right side.
bool WriteCustomerDxf(const fs::path& file, std::string& said) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("/usr/bin/python3", {"-c",
                               "import ezdxf,sys\n"
                               "d=ezdxf.new('R2010')\n"
                               "d.header['$INSUNITS']=1\n"
                               "m=d.modelspace()\n"
                               "m.add_lwpolyline([(1,1),(3,1),(3,3),(1,3)],close=True)\n"
                               "m.add_circle((3,2),0.75)\n"
                               "d.saveas(sys.argv[1])\n",
                               QString::fromStdString(file.string())});
  if (!p.waitForFinished(30000)) return false;
  said = QString::fromLocal8Bit(p.readAll()).toStdString();
  return p.exitCode() == 0;
}

// An EPS logo as illustration programs write it, with their short
// operators: a black triangle 2 x 1 inches.
void WriteCustomerEps(const fs::path& file) {
  std::ofstream(file) << "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: a customer's drawing program\n"
                         "%%BoundingBox: 0 0 144 72\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
                         "%%BeginSetup\n%%EndSetup\n"
                         "0 g\n0 0 m\n144 0 l\n72 72 l\n0 0 l\nf\n"
                         "%%Trailer\n%%EOF\n";
}

// An HP-GL plot of a frame 4 x 1 inches (1016 steps an inch).
void WriteCustomerPlt(const fs::path& file) {
  std::ofstream(file) << "IN;SP1;PU0,0;PD4064,0,4064,1016,0,1016,0,0;PU;SP0;";
}

struct CustomerWindow : RoadWindow {
  CustomerWindow() : RoadWindow("customer_files_road") {}
  // What a group holds, down to its leaves.
  static std::vector<SElem*> Leaves(SElem* e) {
    std::vector<SElem*> out;
    if (!e->IsPicture()) {
      out.push_back(e);
      return out;
    }
    SElemList leaves;
    static_cast<EPicture*>(e)->CollectChildren(leaves, FALSE);
    for (SElem* l : leaves) out.push_back(l);
    return out;
  }
};

}  // namespace

TEST(CustomerFilesRoad, ImportEditWeldSizeColourSaveAndCutWithWeeding) {
  CustomerWindow w;
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  const fs::path dxf = w.box.dir / "customer.dxf", eps = w.box.dir / "logo.eps", plt = w.box.dir / "frame.plt";
  std::string said;
  ASSERT_TRUE(WriteCustomerDxf(dxf, said)) << said;
  WriteCustomerEps(eps);
  WriteCustomerPlt(plt);

  // A box is as expected to a unit or two.
  const auto near = [](CRect got, CRect want) {
    return std::abs(got.left - want.left) <= 2 && std::abs(got.top - want.top) <= 2 &&
           std::abs(got.right - want.right) <= 2 && std::abs(got.bottom - want.bottom) <= 2;
  };
  const auto boxes = [&w](SElem* e) {
    std::vector<CRect> out;
    for (SElem* l : CustomerWindow::Leaves(e)) out.push_back(w.Box(l));
    return out;
  };

  // 1. "Fichier > Importer > DXF": one step, the square and the circle in
  // one group, at their sizes; an import arrives at the page's origin.
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  WhenModal<QFileDialog>([dxf](QFileDialog* d) { TypeFileName(d, dxf); });
  w.Choose(filecmd::kImportDxf);
  ASSERT_EQ(w.Live().size(), 1u);
  std::vector<CRect> got = boxes(w.Live().back());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(near(got[0], CRect(0, 0, 20000, 20000)));
  // The circle comes as curves, within a few units.
  EXPECT_NEAR(got[1].left, 12500, 5);
  EXPECT_NEAR(got[1].top, 2500, 5);
  EXPECT_NEAR(got[1].right, 27500, 5);
  EXPECT_NEAR(got[1].bottom, 17500, 5);
  EXPECT_NE(w.Ink(w.DeviceBox(w.Live().back())), 0);
  w.OneStep(before, steps, "DXF import");

  // 2. "Fichier > Importer > EPS, AI": the logo, one step; the user drags it
  // to the right of the square (it comes selected).
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  WhenModal<QFileDialog>([eps](QFileDialog* d) {
    // The question "vectors or a picture?": vectors.
    WhenModal<CDlgWmfToVec>([](CDlgWmfToVec* q) { q->accept(); });
    TypeFileName(d, eps);
  });
  w.Choose(filecmd::kImportEps);
  ASSERT_EQ(w.Live().size(), 2u);
  got = boxes(w.Live().back());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(near(got[0], CRect(0, 0, 20000, 10000)));
  w.OneStep(before, steps, "EPS import");
  // The import zoomed to the page: the view is found again.
  w.Choose(kSelectionTool);
  w.Click(w.Dev(CPoint(10000, 2000)));  // inside the logo, below the circle
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Box(w.Selected()[0]), w.Box(w.Live().back()));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(w.Dev(CPoint(10000, 2000)), w.Dev(CPoint(50000, 2000)), 6);
  const CRect logoBox = w.Box(w.Live().back());
  EXPECT_NEAR(logoBox.left, 40000, 150);
  EXPECT_NEAR(logoBox.top, 0, 150);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint((logoBox.left + logoBox.right) / 2, 2000))), RGB(0, 0, 0));
  w.OneStep(before, steps, "logo moved");

  // 3. "Fichier > Importer > PLT": the plot at 1016 steps an inch, typed in
  // the import window; one step; dragged above the square.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  WhenModal<QFileDialog>([plt](QFileDialog* d) {
    WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
      h->ResolutionEdit()->selectAll();
      QTest::keyClicks(h->ResolutionEdit(), "1016");
      h->accept();
    });
    TypeFileName(d, plt);
  });
  w.Choose(filecmd::kImportPlt);
  ASSERT_EQ(w.Live().size(), 3u);
  got = boxes(w.Live().back());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(near(got[0], CRect(0, 0, 40000, 10000)));
  w.OneStep(before, steps, "PLT import");
  w.Choose(kSelectionTool);
  // It comes filled: pressed inside, right of the square, and dragged up
  // 2 inches.
  const QPoint side = w.Dev(CPoint(35000, 5000));
  w.Click(side);
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Box(w.Selected()[0]), w.Box(w.Live().back()));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(side, w.Dev(CPoint(35000, 25000)), 6);
  const CRect frameBox = w.Box(w.Live().back());
  EXPECT_NEAR(frameBox.top, 20000, 150);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(35000, 25000))), RGB(0, 0, 0));
  w.OneStep(before, steps, "frame moved");

  // 4. The DXF group clicked inside the square and broken with Ctrl+U
  // ("Chemin > Briser un groupe"): the square and the circle, each on its
  // own.
  w.Click(w.Dev(CPoint(3000, 10000)));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected()[0]->IsPicture());
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Key(Qt::Key_U, Qt::ControlModifier);
  ASSERT_EQ(w.Live().size(), 4u);
  w.OneStep(before, steps, "ungroup");
  const auto find = [&w](CRect box) -> EPath* {
    for (EPath* p : w.LivePaths())
      if (std::abs(w.Box(p).left - box.left) <= 5 && std::abs(w.Box(p).top - box.top) <= 5 &&
          std::abs(w.Box(p).right - box.right) <= 5 && std::abs(w.Box(p).bottom - box.bottom) <= 5)
        return p;
    return nullptr;
  };
  ASSERT_NE(find(CRect(0, 0, 20000, 20000)), nullptr);
  ASSERT_NE(find(CRect(12500, 2500, 27500, 17500)), nullptr);

  // 5. The square alone (a click on the empty page first, as a click inside
  // the box of the selection keeps it), F9 (the node tool), a band round its
  // lower right corner and the corner pulled half an inch right: one step.
  w.Click(w.Dev(CPoint(70000, 30000)));
  w.Click(w.Dev(CPoint(3000, 10000)));
  ASSERT_EQ(w.Selected().size(), 1u);
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  EPath* square = find(CRect(0, 0, 20000, 20000));
  ASSERT_NE(square, nullptr);
  const QPoint corner = w.Dev(CPoint(20000, 0));
  w.Drag(corner + QPoint(-12, -12), corner + QPoint(12, 12));
  ASSERT_FALSE(square->m_selPoints.empty());
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(corner, w.Dev(CPoint(25000, 0)));
  // The node moved by the pointer's way.
  const QPoint to = w.Dev(CPoint(25000, 0));
  EXPECT_EQ(w.Box(square).right, 20000 + w.view->View().DevToDoc(to.x(), to.y()).x - w.view->View().DevToDoc(corner.x(), corner.y()).x);
  // Just right of the old corner, below the circle, the square now shows.
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(21000, 500))), RGB(0, 0, 0));
  w.OneStep(before, steps, "node pulled");
  w.Choose(kSelectionTool);

  // 6. The square and the circle (Shift+click) welded: one outline.
  w.Click(w.Dev(CPoint(70000, 30000)));
  w.Click(w.Dev(CPoint(3000, 10000)));
  w.ShiftClick(w.Dev(CPoint(26000, 10000)));
  ASSERT_EQ(w.Selected().size(), 2u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kWeld);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2556u);
  ASSERT_EQ(w.Selected().size(), 1u);
  CRect welded = w.Box(w.Selected()[0]);
  EXPECT_NEAR(welded.left, 0, 5);
  EXPECT_NEAR(welded.right, 27500, 5);
  EXPECT_NEAR(welded.bottom, 20000, 5);
  w.OneStep(before, steps, "weld");

  // 7. Sized exactly with the transformation panel: 100 mm wide, in
  // proportion, about its lower left corner; one step.
  ASSERT_EQ(w.Selected().size(), 1u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kTransformWidth);
  auto* transform = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
  ASSERT_NE(transform, nullptr);
  transform->XEdit()->selectAll();
  QTest::keyClicks(transform->XEdit(), "100");
  QTest::mouseClick(transform->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  const CRect sized = w.Box(w.Selected()[0]);
  EXPECT_NEAR(sized.Width(), 39370, 1) << "100 mm";
  EXPECT_NEAR(static_cast<double>(sized.Height()) / sized.Width(), static_cast<double>(welded.Height()) / welded.Width(), 0.001);
  EXPECT_EQ(sized.left, welded.left);
  EXPECT_EQ(sized.top, welded.top);
  w.OneStep(before, steps, "sized");
  w.frame->Panel(kMsgTransformPanel)->close();
  QApplication::processEvents();

  // 8. The customer's palette loaded from the palette window's "load"
  // button (its file window, then the library window's "add all"); its
  // colours given to the pieces with the swatches: the outline red, the
  // logo blue, the frame red. One step each.
  constexpr COLORREF kCustomerRed = RGB(200, 16, 46), kCustomerBlue = RGB(0, 51, 160);
  const fs::path pal = w.box.dir / "customer.pal";
  {
    ColorPalette lib;
    lib.m_entries = {MakePalInfo(kCustomerRed, "Rouge client"), MakePalInfo(kCustomerBlue, "Bleu client")};
    ASSERT_EQ(lib.WritePalette(pal), PaletteFileError::None);
  }
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  const std::size_t swatchesBefore = palette->Entries().size();
  WhenModal<QFileDialog>([pal](QFileDialog* d) {
    WhenModal<CToolLibrairy>([](CToolLibrairy* lib) {
      lib->OnAddAll();
      lib->accept();
    });
    TypeFileName(d, pal);
  });
  static_cast<QToolButton*>(palette->Control(kCtlLoad))->click();
  QApplication::processEvents();
  ASSERT_EQ(palette->Entries().size(), swatchesBefore + 2);
  const auto slotOf = [](COLORREF c) {
    const CDlgColorSetting* shown = OpenPaletteWindow();
    for (std::size_t i = 0; shown && i < shown->Entries().size(); ++i)
      if (shown->Entries()[i].color == c) return static_cast<int>(i);
    return -1;
  };
  const int red = slotOf(kCustomerRed), blue = slotOf(kCustomerBlue);
  ASSERT_GE(red, 0);
  ASSERT_GE(blue, 0);
  struct Piece {
    const char* name;
    CPoint at;
    int slot;
    COLORREF colour;
  };
  const Piece pieces[] = {{"outline", CPoint(3000, 10000), red, kCustomerRed},
                          {"logo", CPoint((logoBox.left + logoBox.right) / 2, 2000), blue, kCustomerBlue},
                          {"frame", CPoint(frameBox.right - 2000, (frameBox.top + frameBox.bottom) / 2), red, kCustomerRed}};
  for (const Piece& piece : pieces) {
    w.Focus();
    w.Click(w.Dev(CPoint(70000, 30000)));
    w.Click(w.Dev(piece.at));
    ASSERT_EQ(w.Selected().size(), 1u) << piece.name;
    // The swatches show twelve at a time: the arrows page to the colour.
    while (palette->ShownGroup() < piece.slot / 12) static_cast<QToolButton*>(palette->Control(kCtlDown))->click();
    while (palette->ShownGroup() > piece.slot / 12) static_cast<QToolButton*>(palette->Control(kCtlUp))->click();
    // The left button gives the fill, the right the outline (the layer the
    // cutter takes): one step each.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
      before = w.Bytes();
      steps = w.doc->m_undoStep;
      w.PaletteClick(palette, piece.slot % 12, button);
      w.OneStep(before, steps, piece.name);
    }
    // (An imported group takes the colours into its pieces.)
    for (SElem* leaf : CustomerWindow::Leaves(w.Selected().front())) {
      EXPECT_EQ(leaf->GetBrushColor(), piece.colour) << piece.name;
      EXPECT_EQ(leaf->GetPenColor(), piece.colour) << piece.name;
    }
    EXPECT_EQ(w.ShownAt(w.Dev(piece.at)), piece.colour) << piece.name;
  }

  // 9. Saved, closed and opened again: the same drawing and palette.
  w.Choose(kSelectionTool);
  w.ExpectTheSameAfterReopening("customer.ovn");
  ASSERT_NE(OpenPaletteWindow(), nullptr);
  EXPECT_GE(slotOf(kCustomerBlue), 0) << "the drawing keeps the customer's colours";

  // 10. Cut colour by colour to files, with the weeding border ticked: each
  // layer's outlines and a closed frame round them.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  QTest::mouseClick(cut->weed, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->weed->height() / 2));
  ASSERT_TRUE(cut->weed->isChecked());
  for (COLORREF colour : {kCustomerRed, kCustomerBlue}) {
    ASSERT_TRUE(ClickLayerSwatch(cut, colour));
    ASSERT_TRUE(cut->toFile->isChecked());
    ASSERT_TRUE(cut->weed->isChecked());
    CRect all;
    int outlines = 0;
    for (SElem* e : w.Live()) {
      if (!e->IsPath()) continue;
      if (outlines++ == 0)
        all = w.Box(e);
      else
        all.UnionRect(all, w.Box(e));
    }
    ASSERT_GT(outlines, 0);
    const fs::path file = w.box.dir / (colour == kCustomerRed ? "red.plt" : "blue.plt");
    std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
    ASSERT_FALSE(strokes.empty());
    // The layer's outlines, each a closed stroke, and the weeding border: a
    // closed stroke round them all, as far out on every side (the HP-GL
    // cutter starts without the knife's orientation stroke).
    EXPECT_EQ(strokes.size(), static_cast<std::size_t>(outlines) + 1);
    for (const Stroke& st : strokes) EXPECT_EQ(st.front(), st.back());
    const CPoint low = Steps(CPoint(all.left, all.top)), high = Steps(CPoint(all.right, all.bottom));
    const auto border = std::find_if(strokes.begin(), strokes.end(), [&](const Stroke& st) {
      const CRect b = BoxOf(st);
      return b.left < low.x && b.top < low.y && b.right > high.x && b.bottom > high.y;
    });
    ASSERT_NE(border, strokes.end()) << "no weeding border";
    const CRect b = BoxOf(*border);
    const int margin = low.x - b.left;
    EXPECT_GT(margin, 0);
    EXPECT_NEAR(low.y - b.top, margin, 3);
    EXPECT_NEAR(b.right - high.x, margin, 3);
    EXPECT_NEAR(b.bottom - high.y, margin, 3);
    // hp2xx reads every command of the file.
    Hp2xxReading(file);
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace customer_files_road_test
