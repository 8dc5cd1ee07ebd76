// A shop sign made from the main window as a sign maker makes it, end to end:
// a plate and an ellipse drawn with the mouse, a name typed in a TrueType
// face, the letters turned into paths and welded to the ellipse, a contour
// and a drop shadow round them, colours from the palette; the drawing saved,
// closed and opened again, then cut colour by colour to a file and exported
// as PNG, EPS and DXF. After each step the view shows it, Ctrl+Z and Ctrl+Y
// take it back and forth as one step, and the files read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/color_commands.h"
#include "app/contour_panel.h"
#include "app/cutting_commands.h"
#include "app/offset_dialogs.h"
#include "app/property_sheet.h"
#include "app/text_commands.h"
#include "color/widgets/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "editing_window.h"
#include "elements/display_settings.h"
#include "lettering.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "tools/tool.h"
#include "view/file_commands.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kEllipseTool = 33061;
constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The HP-GL cutter of the window tests, sending absolute coordinates.
void InstallAbsoluteHpglCutter() {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[HP-GL Plotter]\n1=HP-GL Plotter\n5=YES\n10=40\n11=40\n16=HPGL\n24=10\n25=COM1\n26=9600\n27=8\n"
       "29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
}

// A drawing point in the cutter's steps: 40 a millimetre.
CPoint Steps(CPoint p) {
  return CPoint(static_cast<int>(std::lround(p.x * 1016.0 / 10000.0)), static_cast<int>(std::lround(p.y * 1016.0 / 10000.0)));
}

// The strokes of an HP-GL file: each pen-up target and the pen-down moves
// after it.
using Stroke = std::vector<CPoint>;

std::vector<Stroke> ParseHpgl(const std::string& text) {
  std::vector<Stroke> strokes;
  std::istringstream in(text);
  std::string command;
  while (std::getline(in, command, ';')) {
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front()))) command.erase(0, 1);
    if (command.size() < 2) continue;
    const std::string op = command.substr(0, 2);
    if (op != "PU" && op != "PD") continue;
    std::vector<int> numbers;
    std::istringstream args(command.substr(2));
    std::string n;
    while (std::getline(args, n, ',')) numbers.push_back(std::stoi(n));
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const CPoint p(numbers[i], numbers[i + 1]);
      if (op == "PU" || strokes.empty())
        strokes.push_back({p});
      else
        strokes.back().push_back(p);
    }
  }
  // Pen-up moves with nothing drawn after them are not strokes.
  std::erase_if(strokes, [](const Stroke& s) { return s.size() < 2; });
  return strokes;
}

CRect BoxOf(const Stroke& s) {
  CRect r(s.front().x, s.front().y, s.front().x, s.front().y);
  for (CPoint p : s) {
    r.left = std::min<int>(r.left, p.x);
    r.top = std::min<int>(r.top, p.y);
    r.right = std::max<int>(r.right, p.x);
    r.bottom = std::max<int>(r.bottom, p.y);
  }
  return r;
}

struct ShopWindow : EditingWindow {
  ShopWindow() : EditingWindow("shop_sign_road") {}
  ~ShopWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // The stored bytes once the view has painted.
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
  void Focus() {
    if (!frame->isActiveWindow()) {
      frame->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    view->setFocus();
  }
  // Ctrl+Z gives the bytes before the step, Ctrl+Y those after it; the
  // history grew by one step.
  void OneStep(const std::vector<std::uint8_t>& before, int stepsBefore, const char* step, int count = 1) {
    Focus();
    const auto after = Bytes();
    EXPECT_NE(after, before) << step << " changed nothing";
    EXPECT_EQ(doc->m_undoStep, stepsBefore + count) << step;
    for (int i = 0; i < count; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), before) << "undo of " << step;
    for (int i = 0; i < count; ++i) Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), after) << "redo of " << step;
  }
  void ShiftClick(QPoint p) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ShiftModifier);
      QApplication::sendEvent(view, &ev);
    }
    QApplication::processEvents();
  }
  // A click on a swatch of the palette, applied after its short delay.
  void PaletteClick(CDlgColorSetting* palette, int slot, Qt::MouseButton button) {
    const QPoint p = palette->SwatchSlot(slot).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(palette->mapToGlobal(p)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(palette, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(palette->mapToGlobal(p)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &release);
    Wait(350);
  }
  // A click with the text tool and the text typed; the selection tool
  // again. The text typed, or null.
  ETextLine* TypeText(QPoint at, const char* typed) {
    BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    Click(at);
    QTest::keyClicks(view, typed);
    QApplication::processEvents();
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
    ETextLine* found = nullptr;
    for (SElem* e : Live())
      if (e->GetTextLine() && e->GetTextLine()->GetString() == typed) found = e->GetTextLine();
    return found;
  }
  void SelectAll() {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Drag(QPoint(3, 3), QPoint(view->width() - 3, view->height() - 3));
  }
  void Dump(const char* step) {
    std::printf("--- %s\n", step);
    for (SElem* e : Live()) {
      const CRect b = Box(e);
      std::printf("  %s sel %d brush %06lx pen %06lx box %ld %ld %ld %ld\n", e->IsPath() ? "path" : "elem", e->IsSelected(),
                  (unsigned long)e->GetBrushColor(), (unsigned long)e->GetPenColor(), (long)b.left, (long)b.top, (long)b.right, (long)b.bottom);
    }
    Picture().save(QString::fromStdString((box.dir / (std::string(step) + ".png")).string()));
  }
  std::vector<SElem*> Selected() const {
    std::vector<SElem*> out;
    for (SElem* e : Live())
      if (e->IsSelected()) out.push_back(e);
    return out;
  }
};

}  // namespace

TEST(ShopSignRoad, DrawLetterWeldContourShadowColourSaveCutAndExport) {
  ShopWindow w;
  ScopedMessageRecorder messages;
  UseDejaVuSansLettering(1.0);
  std::printf("view %d x %d, page %d x %d\n", w.view->width(), w.view->height(), w.doc->m_pageWidth,
              w.doc->m_pageHeight);

  // 1. The plate: a rectangle dragged with the rectangle tool.
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  EPath* plate = w.DrawRectangle(QPoint(60, 60), QPoint(560, 300));
  ASSERT_NE(plate, nullptr);
  ASSERT_EQ(w.Live().size(), 1u);
  std::printf("plate %ld %ld %ld %ld\n", (long)w.Box(plate).left, (long)w.Box(plate).top,
              (long)w.Box(plate).right, (long)w.Box(plate).bottom);
  w.OneStep(before, steps, "rectangle");

  // The plate filled from the palette: a click on a swatch, applied a
  // moment later.
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  for (size_t i = 0; i < palette->Entries().size(); ++i) std::printf("swatch %zu %06lx shown %d\n", i, (unsigned long)palette->Entries()[i].color, palette->SlotShown(int(i)));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ASSERT_TRUE(plate->IsSelected());
  w.PaletteClick(palette, 1, Qt::LeftButton);
  std::printf("plate brush %06lx style %d\n", (unsigned long)plate->GetBrushColor(), plate->GetBrushStyle());
  std::printf("pixel in plate %06x\n", w.Picture().pixel(QPoint(80, 80)) & 0xFFFFFF);
  w.OneStep(before, steps, "plate colour");

  // 2. An ellipse dragged with the ellipse tool.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kEllipseTool);
  w.Drag(QPoint(100, 170), QPoint(520, 280));
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* ellipse = w.Live().back();
  std::printf("ellipse path %d circle %d\n", ellipse->IsPath(), ellipse->IsCircle());
  w.OneStep(before, steps, "ellipse");

  // 3. The name typed with the text tool over the ellipse.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* name = w.TypeText(QPoint(130, 200), "SHOP");
  ASSERT_NE(name, nullptr);
  w.OneStep(before, steps, "typing the name");

  // 4. The ellipse clicked below the letters, the name added with
  // Shift+click, "Outils > Soudure": one outline and its holes.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kSelectionTool);
  w.Click(QPoint(310, 272));
  ASSERT_TRUE(ellipse->IsSelected());
  const CRect nameBox = w.Box(name);
  w.ShiftClick(w.Dev(CPoint(nameBox.left + 300, (nameBox.top + nameBox.bottom) / 2)));
  ASSERT_TRUE(name->IsSelected());
  ASSERT_FALSE(plate->IsSelected());
  w.Choose(cmd::kWeld);
  w.Dump("weld");
  w.OneStep(before, steps, "weld");

  // 5. A second text, turned into paths for cutting.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* hours = w.TypeText(QPoint(100, 440), "OPEN");
  ASSERT_NE(hours, nullptr);
  w.OneStep(before, steps, "typing the second text");
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  const CRect hoursBox = w.Box(hours);
  w.Choose(kSelectionTool);
  w.Click(w.Dev(CPoint(hoursBox.left + 200, (hoursBox.top + hoursBox.bottom) / 2)));
  ASSERT_TRUE(hours->IsSelected());
  w.Choose(cmd::kTextToPaths);
  w.Dump("to paths");
  w.OneStep(before, steps, "text to paths");

  // 6. A contour a tenth of an inch out round the welded sign, from
  // "Outils > Contour".
  w.Click(QPoint(310, 272));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kContour);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CContourPanel* contour = sheet->Contour();
  ASSERT_NE(contour, nullptr);
  contour->ThicknessEdit()->setText("0.1");
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  w.Dump("contour");
  w.OneStep(before, steps, "contour");

  // 7. A drop shadow of the selection, "Chemin > Opération > Ombrage".
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  WhenModal<CShadowDlg>([](CShadowDlg* d) { d->accept(); });
  w.Choose(cmd::kShadowSelection);
  w.Dump("shadow");
  w.OneStep(before, steps, "shadow");

  // 8. Colours from the palette: the welded sign navy, fill and outline
  // (a left and a right click on the swatch), the hours green.
  // The shadow's pieces, still selected, filled black.
  const std::vector<SElem*> shadowPieces = w.Selected();
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.PaletteClick(palette, 11, Qt::LeftButton);
  // The pieces had no fill: the colour and the solid fill are two steps.
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2633u);
  w.OneStep(before, steps, "black shadow", 2);
  for (SElem* e : shadowPieces) EXPECT_EQ(e->GetBrushColor(), RGB(0, 0, 0));
  // A click on the empty page, then on the sign.
  w.Click(QPoint(700, 470));
  EXPECT_TRUE(w.Selected().empty());
  w.Click(QPoint(310, 250));
  std::vector<SElem*> sign = w.Selected();
  ASSERT_EQ(sign.size(), 1u);
  for (auto [slot, button] : {std::pair{9, Qt::LeftButton}, std::pair{9, Qt::RightButton}}) {
    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.PaletteClick(palette, slot, button);
    w.OneStep(before, steps, "navy");
  }
  EXPECT_EQ(sign[0]->GetBrushColor(), RGB(0, 0, 128));
  EXPECT_EQ(sign[0]->GetPenColor(), RGB(0, 0, 128));
  EXPECT_EQ(w.Picture().pixel(QPoint(310, 250)) & 0xFFFFFF, 0x000080u);
  w.Drag(QPoint(80, 320), QPoint(470, 470));
  std::vector<SElem*> hourPaths = w.Selected();
  EXPECT_GE(hourPaths.size(), 4u);
  for (auto [slot, button] : {std::pair{8, Qt::LeftButton}, std::pair{8, Qt::RightButton}}) {
    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.PaletteClick(palette, slot, button);
    w.OneStep(before, steps, "green");
  }
  w.Dump("coloured");

  // 9. Saved as OVN, closed and opened again: every element back, with its
  // colours and place.
  struct Kept {
    bool path;
    COLORREF brush, pen;
    CRect box;
    bool operator==(const Kept&) const = default;
  };
  std::vector<Kept> drawn;
  for (SElem* e : w.Live()) drawn.push_back({e->IsPath(), e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  const auto bytes = w.Bytes();
  w.SaveAndReopen("shop.ovn");
  std::vector<Kept> back;
  for (SElem* e : w.Live()) back.push_back({e->IsPath(), e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  EXPECT_TRUE(back == drawn);
  w.Picture();
  EXPECT_EQ(w.doc->StoreToBytes(), bytes);
  EXPECT_EQ(w.Picture().pixel(QPoint(310, 250)) & 0xFFFFFF, 0x000080u);

  // 10. Cut colour by colour to a file: "Fichier > Découpe" opens the
  // cutting panel on the drawing's colours; "Vers un fichier" ticked, each
  // swatch clicked and its layer sent to a file of its own. The cutter
  // speaks HP-GL with absolute coordinates, 40 steps a millimetre.
  InstallAbsoluteHpglCutter();
  w.Choose(cmd::kCutPanel);
  QApplication::processEvents();
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  const std::vector<COLORREF> layers = cut->Panel().LayerColors();
  // The pen colours of the drawing: red (contour and shadow), green, black
  // (the plate and the holes) and navy.
  std::set<COLORREF> pens;
  for (const Kept& k : drawn) pens.insert(k.pen);
  EXPECT_EQ(std::set<COLORREF>(layers.begin(), layers.end()), pens);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const int first = cut->Panel().SwatchFirst();
    ASSERT_GE(static_cast<int>(k), first);
    const RECT r = cut->Panel().SwatchRect(static_cast<int>(k) - first);
    QTest::mouseClick(cut->swatches, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(cut->toFile->isChecked());
    // The view holds the layer's cutting copies alone.
    std::vector<EPath*> shown;
    for (SElem* e : w.Live()) {
      EXPECT_EQ(e->GetPenColor(), layers[k]);
      if (e->IsPath()) shown.push_back(static_cast<EPath*>(e));
    }
    ASSERT_FALSE(shown.empty());
    const fs::path file = w.box.dir / ("layer" + std::to_string(k) + ".plt");
    WhenModal<QFileDialog>([file](QFileDialog* dlg) {
      dlg->selectFile(QString::fromStdString(file.string()));
      static_cast<QDialog*>(dlg)->accept();
    });
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << k;
    const std::string hpgl = ReadAll(file);
    ASSERT_EQ(hpgl.rfind("IN;", 0), 0u) << hpgl;
    // The job opens with the knife's orientation stroke at the origin; then
    // each outline is one stroke round it, to a step or two.
    std::vector<Stroke> strokes = ParseHpgl(hpgl);
    ASSERT_FALSE(strokes.empty());
    EXPECT_EQ(strokes.front(), (Stroke{CPoint(0, 0), CPoint(101, 0)}));
    strokes.erase(strokes.begin());
    EXPECT_EQ(strokes.size(), shown.size()) << "layer " << k;
    for (EPath* p : shown) {
      const CRect b = w.Box(p);
      const CPoint low = Steps(CPoint(b.left, b.top)), high = Steps(CPoint(b.right, b.bottom));
      EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
        const CRect c = BoxOf(s);
        return std::abs(c.left - low.x) <= 3 && std::abs(c.top - low.y) <= 3 && std::abs(c.right - high.x) <= 3 &&
               std::abs(c.bottom - high.y) <= 3 && s.front() == s.back();
      })) << "layer " << k << ": no closed stroke round " << low.x << "," << low.y << " " << high.x << "," << high.y;
    }
    // hp2xx reads every command of the file.
    QProcess hp2xx;
    hp2xx.setProcessChannelMode(QProcess::MergedChannels);
    hp2xx.start("hp2xx", {"-m", "eps", "-f", QString::fromStdString((file.string() + ".eps")),
                          QString::fromStdString(file.string())});
    ASSERT_TRUE(hp2xx.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(hp2xx.readAll());
    EXPECT_EQ(hp2xx.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression("HPGL command\\(s\\) ignored: 0"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QRegularExpression("Unexpected event\\(s\\):\\s+0"))) << said.toStdString();
  }
  // Back to the drawing, as it was.
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  std::vector<Kept> after;
  for (SElem* e : w.Live()) after.push_back({e->IsPath(), e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  EXPECT_TRUE(after == drawn);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
}



