// The main window of the road tests, a sign maker's jobs walked through end
// to end: the gestures (clicks, Shift+clicks, palette clicks, typed text),
// one-step Undo/Redo checks, what the view shows, and the reading of the
// HP-GL the cutter is sent.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/text/font_chooser.h"
#include "app/path/offset_dialogs.h"
#include "app/file/print_commands.h"
#include "app/effects/property_sheet.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/testing/editing_window.h"
#include "text/text_line.h"
#include "tools/tool.h"
#include "view/file_commands.h"
#include "app/testing/file_dialog_answer.h"

namespace pavrino::app::testing {

inline constexpr CommandId kEllipseTool = 33061;
inline constexpr CommandId kTextTool = 33077;
inline constexpr CommandId kSelectionTool = 33089;

inline void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The HP-GL cutter of the window tests, sending absolute coordinates.
inline void InstallAbsoluteHpglCutter() {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[HP-GL Plotter]\n1=HP-GL Plotter\n5=YES\n10=40\n11=40\n16=HPGL\n24=10\n25=COM1\n26=9600\n27=8\n"
       "29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
}

// Each contour of a path (an outline and its holes) as a path of its own,
// owned by the caller, in the path's order.
inline std::vector<EPath*> Contours(EPath* path) {
  std::unique_ptr<EPath> copy(static_cast<EPath*>(path->Clone()));
  EPathList contours;
  copy->SplitContours(contours);
  return std::vector<EPath*>(contours.begin(), contours.end());
}

// The bounds (without pen) of each contour of a path.
inline std::vector<CRect> ContourBoxes(EPath* path) {
  std::vector<CRect> boxes;
  for (EPath* contour : Contours(path)) {
    CRect b;
    contour->GetBounds(&b, FALSE);
    b.NormalizeRect();
    boxes.push_back(b);
    delete contour;
  }
  return boxes;
}

// A drawing point in the cutter's steps: 40 a millimetre.
inline CPoint Steps(CPoint p) {
  return CPoint(static_cast<int>(std::lround(p.x * 1016.0 / 10000.0)), static_cast<int>(std::lround(p.y * 1016.0 / 10000.0)));
}

// The strokes of an HP-GL file: each pen-up target and the pen-down moves
// after it.
using Stroke = std::vector<CPoint>;

inline std::vector<Stroke> ParseHpgl(const std::string& text) {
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

inline CRect BoxOf(const Stroke& s) {
  CRect r(s.front().x, s.front().y, s.front().x, s.front().y);
  for (CPoint p : s) {
    r.left = std::min<int>(r.left, p.x);
    r.top = std::min<int>(r.top, p.y);
    r.right = std::max<int>(r.right, p.x);
    r.bottom = std::max<int>(r.bottom, p.y);
  }
  return r;
}

// Whether one of the strokes is closed and goes round the drawing box `box`,
// to three steps.
inline bool ClosedStrokeRound(const std::vector<Stroke>& strokes, const CRect& box) {
  const CPoint low = Steps(CPoint(box.left, box.top)), high = Steps(CPoint(box.right, box.bottom));
  return std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
    const CRect c = BoxOf(s);
    return std::abs(c.left - low.x) <= 3 && std::abs(c.top - low.y) <= 3 && std::abs(c.right - high.x) <= 3 &&
           std::abs(c.bottom - high.y) <= 3 && s.front() == s.back();
  });
}

// The swatch of the layer of `colour` clicked on the cutting panel (false
// when the panel has no such layer).
inline bool ClickLayerSwatch(cutting::CColorCutDialog* cut, COLORREF colour) {
  const std::vector<COLORREF> layers = cut->Panel().LayerColors();
  const auto layer = std::find(layers.begin(), layers.end(), colour);
  if (layer == layers.end()) return false;
  const RECT r = cut->Panel().SwatchRect(static_cast<int>(layer - layers.begin()) - cut->Panel().SwatchFirst());
  QTest::mouseClick(cut->swatches, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  return true;
}

// "Couper" on the cutting panel with "Vers un fichier" ticked, the file
// window answered with `file`: the job is sent, and its HP-GL read back.
inline std::string CutToFile(cutting::CColorCutDialog* cut, const std::filesystem::path& file) {
  WhenModal<QFileDialog>([file](QFileDialog* dlg) {
    AnswerFileDialog(dlg, file);
  });
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << file;
  return ReadAll(file);
}

// hp2xx reads the HP-GL file `file` through and ignores none of its
// commands; what it said, for further checks.
inline QString Hp2xxReading(const std::filesystem::path& file) {
  QProcess hp2xx;
  hp2xx.setProcessChannelMode(QProcess::MergedChannels);
  // hp2xx keeps file names in short fixed buffers (a long output path
  // aborts it): it runs in the file's folder, on the bare names.
  hp2xx.setWorkingDirectory(QString::fromStdString(file.parent_path().string()));
  const QString name = QString::fromStdString(file.filename().string());
  hp2xx.start("hp2xx", {"-m", "eps", "-f", name + ".eps", name});
  EXPECT_TRUE(hp2xx.waitForFinished(20000)) << file;
  const QString said = QString::fromLocal8Bit(hp2xx.readAll());
  EXPECT_EQ(hp2xx.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains(QRegularExpression("HPGL command\\(s\\) ignored: 0"))) << said.toStdString();
  return said;
}

// The box of the ink Ghostscript finds in the EPS or PDF file `file`, in
// points: left, bottom, right and top (none when it finds none).
inline std::vector<double> GhostscriptInkBox(const std::filesystem::path& file) {
  QProcess gs;
  gs.setProcessChannelMode(QProcess::MergedChannels);
  gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(file.string())});
  EXPECT_TRUE(gs.waitForFinished(60000)) << file;
  const QString said = QString::fromLocal8Bit(gs.readAll());
  EXPECT_EQ(gs.exitCode(), 0) << said.toStdString();
  const QRegularExpressionMatch box =
      QRegularExpression("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)").match(said);
  EXPECT_TRUE(box.hasMatch()) << said.toStdString();
  if (!box.hasMatch()) return {};
  return {box.captured(1).toDouble(), box.captured(2).toDouble(), box.captured(3).toDouble(),
          box.captured(4).toDouble()};
}

// What the test keeps of an element to find it again in the file.
struct Kept {
  bool path;
  COLORREF brush, pen;
  CRect box;
  bool operator==(const Kept&) const = default;
};

struct RoadWindow : EditingWindow {
  explicit RoadWindow(const char* name, const std::function<void(Sandbox&)>& beforeStart = {})
      : EditingWindow(name, false, beforeStart) {}
  ~RoadWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // The stored bytes once the view has painted.
  std::vector<std::uint8_t> Bytes() {
    Picture();
    return doc->StoreToBytes();
  }
  // "Fichier > Importer" with the command `id`, the file typed in the file
  // window; `more` answers the windows the file type brings.
  void Import(CommandId id, const std::filesystem::path& file, std::function<void()> more = {}) {
    WhenModal<QFileDialog>([file, more](QFileDialog* d) {
      if (more) more();
      auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(file.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Choose(id);
    Focus();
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
  // Saved under `name`, closed and opened again: every element back with
  // its kind, colours and box, and the same stored bytes.
  void ExpectTheSameAfterReopening(const char* name) {
    auto kept = [&] {
      std::vector<Kept> all;
      for (SElem* e : Live()) all.push_back({e->IsPath() != 0, e->GetBrushColor(), e->GetPenColor(), Box(e)});
      return all;
    };
    const std::vector<Kept> drawn = kept();
    const auto bytes = Bytes();
    SaveAndReopen(name);
    const std::vector<Kept> back = kept();
    ASSERT_EQ(back.size(), drawn.size()) << name;
    for (std::size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].path, drawn[i].path) << name << ", element " << i;
      EXPECT_EQ(back[i].brush, drawn[i].brush) << name << ", element " << i;
      EXPECT_EQ(back[i].pen, drawn[i].pen) << name << ", element " << i;
      const CRect& a = back[i].box;
      const CRect& b = drawn[i].box;
      EXPECT_EQ(a, b) << name << ", element " << i << ": " << a.left << " " << a.top << " " << a.right << " "
                      << a.bottom << " instead of " << b.left << " " << b.top << " " << b.right << " " << b.bottom;
    }
    EXPECT_EQ(Bytes(), bytes) << name;
  }
  // "Fichier > Exporter" to `file`: the file type follows the name typed in
  // the file window; `moreDialogs` answers the dialogs the type brings.
  void ExportAs(const std::filesystem::path& file, std::function<void()> moreDialogs) {
    WhenModal<QFileDialog>([file, moreDialogs](QFileDialog* fd) {
      if (moreDialogs) moreDialogs();
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      // The proposed file (the drawing's name with the last export's type)
      // may exist and stand selected in the list: a user typing in the name
      // box lets go of it; without the keyboard focus here, it is let go of
      // by hand.
      for (QAbstractItemView* files : fd->findChildren<QAbstractItemView*>())
        if (files->selectionModel()) files->selectionModel()->clearSelection();
      edit->setText(QString::fromStdString(file.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Choose(filecmd::kExport);
    Focus();
  }
  // The union of the boxes of the live elements.
  CRect Extent() {
    CRect all;
    bool first = true;
    for (SElem* e : Live()) {
      const CRect b = Box(e);
      if (first)
        all = b;
      else
        all.UnionRect(all, b);
      first = false;
    }
    return all;
  }
  // "Fichier > Imprimer" to a PDF file on letter paper at 300 dpi with a
  // quarter-inch margin, as a printer to file would.
  void PrintToPdf(const std::filesystem::path& pdf) {
    const PrintChooser saved = PrintDialogHook();
    PrintDialogHook() = [pdf](QWidget*, bool, PrintRequest& request) {
      request.setup.pdfFile = pdf.string();
      request.setup.dpi = 300;
      request.setup.paperWidthMm = 215.9;
      request.setup.paperHeightMm = 279.4;
      request.setup.marginMm = 6.35;
      return true;
    };
    Choose(cmd::kFilePrint);
    PrintDialogHook() = saved;
  }
  // "Fichier > Découpe" with the HP-GL cutter of these tests: the cutting
  // panel (null when it did not open).
  cutting::CColorCutDialog* OpenCutPanel() {
    InstallAbsoluteHpglCutter();
    Choose(cmd::kCutPanel);
    QApplication::processEvents();
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(frame->Panel(kMsgCuttingPanel));
    EXPECT_NE(cut, nullptr);
    return cut;
  }
  // "Outils > Contour": the contour panel, its thickness set to `mm`
  // (null when the panel did not open).
  CContourPanel* ContourPanelAt(const char* mm) {
    Choose(cmd::kContour);
    CMyPropertySheet* sheet = PropertySheet(frame);
    EXPECT_NE(sheet, nullptr);
    CContourPanel* contour = sheet ? sheet->Contour() : nullptr;
    EXPECT_NE(contour, nullptr);
    if (contour) contour->ThicknessEdit()->setText(mm);
    return contour;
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
  // How many pixels of the view inside a device box show the colour.
  int Shown(COLORREF c, CRect box) {
    const QImage image = Picture();
    const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x)
        n += (image.pixel(x, y) & 0xFFFFFF) == want ? 1 : 0;
    return n;
  }
  // How many pixels inside a device box are not the page's white.
  int Ink(CRect box) {
    const QImage image = Picture();
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x)
        n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    return n;
  }
  COLORREF ShownAt(QPoint p) {
    const QRgb c = Picture().pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  // The device box of an element.
  CRect DeviceBox(SElem* e) {
    const CRect b = Box(e);
    CRect d = view->View().DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    return d;
  }
  std::vector<SElem*> Selected() const {
    std::vector<SElem*> out;
    for (SElem* e : Live())
      if (e->IsSelected()) out.push_back(e);
    return out;
  }
  // The font window opened with Ctrl+F; the face named picked in the list
  // of the kind asked for, the size (mm) and the text written in the window
  // when given, OK.
  void ChooseFont(bool trueType, const QString& face, const char* mm = nullptr, const char* text = nullptr) {
    bool listed = false;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      (trueType ? d->TrueTypeButton() : d->VectorButton())->click();
      const auto items = d->FaceList()->findItems(face, Qt::MatchExactly);
      listed = !items.isEmpty();
      if (listed) d->FaceList()->setCurrentItem(items.front());
      if (mm) d->SizeEdit()->setText(mm);
      if (text) d->TextEdit()->setPlainText(text);
      d->accept();
    });
    Focus();
    Key(Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(listed) << face.toStdString() << " is not in the font window's list";
  }
  // The element under a drawing point clicked with the selection tool.
  void ClickOn(CPoint p) {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Click(Dev(p));
  }
  // The paper clicked beside the drawing with the selection tool.
  void ClickOnPaper() {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    Click(QPoint(view->width() - 10, view->height() - 10));
  }
};

// The road of a job: after each action, the bytes the drawing stores and
// the length of the history then, the empty drawing first.
class Road {
 public:
  struct Stop {
    const char* what;
    int steps;
    std::vector<std::uint8_t> bytes;
  };
  explicit Road(RoadWindow& w) : w_(w) { stops_.push_back({"the empty drawing", w.doc->m_undoStep, w.Bytes()}); }
  // The action just done made `count` steps of the history: they undo to
  // the last stop and redo to the new one, which the road keeps.
  void Done(const char* what, int count = 1) {
    w_.OneStep(stops_.back().bytes, stops_.back().steps, what, count);
    stops_.push_back({what, w_.doc->m_undoStep, w_.Bytes()});
  }
  // The whole road undone with Ctrl+Z back to the empty drawing, each
  // action giving back the bytes and the history length before it.
  void UndoAll() {
    w_.Focus();
    for (std::size_t i = stops_.size() - 1; i > 0; --i) {
      for (int k = stops_[i].steps - stops_[i - 1].steps; k > 0; --k) w_.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(w_.Bytes(), stops_[i - 1].bytes) << "undo of " << stops_[i].what;
      EXPECT_EQ(w_.doc->m_undoStep, stops_[i - 1].steps) << "undo of " << stops_[i].what;
    }
  }
  // Then redone with Ctrl+Y, each action giving back the bytes after it.
  void RedoAll() {
    for (std::size_t i = 1; i < stops_.size(); ++i) {
      for (int k = stops_[i].steps - stops_[i - 1].steps; k > 0; --k) w_.Key(Qt::Key_Y, Qt::ControlModifier);
      EXPECT_EQ(w_.Bytes(), stops_[i].bytes) << "redo of " << stops_[i].what;
    }
  }
  const Stop& Last() const { return stops_.back(); }
  std::size_t Size() const { return stops_.size(); }

 private:
  RoadWindow& w_;
  std::vector<Stop> stops_;
};


}  // namespace pavrino::app::testing
