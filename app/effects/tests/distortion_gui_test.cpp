// The distortion tool reached from the main window: the tools bar button and
// the Tools menu, handle drags with the view's own mouse events, the panel's
// presets and choices, Apply, Cancel and Undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/effects/distortion_panel.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "tools/effects/tool_distortion.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kDistortion = 33097;

EPath* Box(int left, int bottom, int right, int top) {
  auto* p = new EPath();
  p->m_points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

// A radio button is clicked on its mark, at its left end.
void ClickRadio(QRadioButton* b) {
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

struct Drawing : PanelWindow {
  bool Open() { return PanelWindow::Open(true); }
  QPoint Pixel(int x, int y) {
    const CPoint p = view->View().DocToDev(x, y);
    return QPoint(p.x, p.y);
  }
  CDistortionDlg* Panel() {
    return dynamic_cast<CDistortionDlg*>(app.MainFrame()->Panel(kMsgDistortionPanel));
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(view, &e);
  }
  // A drag by the window's own mouse events, in three moves.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
    for (int k = 1; k <= 3; ++k)
      Send(QEvent::MouseMove, from + (to - from) * k / 3, Qt::NoButton, Qt::LeftButton, mods);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    QApplication::processEvents();
  }
  // Pixels of the envelope's dark red outline on the view's picture.
  int OutlinePixels() {
    view->RedrawAll();
    const QImage image = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 100 && c.red() < 160 && c.green() < 40 && c.blue() < 40) ++n;
      }
    return n;
  }
  ~Drawing() {
    if (GetCurrentToolId() == kToolDistortion) DistortionTool().EndEdit(&view->View());
    QApplication::processEvents();
    if (child) child->Document().SetModified(false);
    if (app.MainFrame()) app.MainFrame()->close();
  }
};

}  // namespace

TEST(DistortionWindow, ToolsBarButtonHasPictureAndTooltipsInBothLanguages) {
  Sandbox box("distortion_button");
  Drawing d;
  ASSERT_TRUE(d.Open());
  QAction* action = d.Action(kDistortion);
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->icon().isNull());
  // On the tools bar, and in the Tools menu with Ctrl+K.
  bool onBar = false;
  for (QToolBar* bar : d.app.MainFrame()->findChildren<QToolBar*>())
    onBar = onBar || bar->actions().contains(action);
  EXPECT_TRUE(onBar);
  EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+K"));
  SetStringLanguage("en");
  EXPECT_EQ(AppText(kDistortion), "Bends the selection in an envelope\nDistortion");
  SetStringLanguage("fr");
  EXPECT_EQ(AppText(kDistortion), "Déforme la sélection dans une enveloppe\nDistorsion");
}

TEST(DistortionWindow, DragTheEnvelopeByMouseApplyAndUndo) {
  Sandbox box("distortion_drag");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  EPath* word = Box(20000, 20000, 50000, 35000);
  word->Select(1);
  d.doc->AddElement(word, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const int quiet = d.OutlinePixels();

  QAction* action = d.Action(kDistortion);
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  ASSERT_EQ(GetCurrentToolId(), kToolDistortion);
  CDistortionDlg* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  // The envelope is drawn over the drawing; menus wait for the end of the edit.
  EXPECT_GT(d.OutlinePixels(), quiet + 50);
  QList<QAction*> titles = d.app.MainFrame()->menuBar()->actions();
  ASSERT_GE(titles.size(), 5);
  EXPECT_TRUE(titles[0]->isEnabled());
  EXPECT_FALSE(titles[1]->isEnabled());

  // The upper right corner pulled up and to the right.
  const QPoint corner = d.Pixel(50000, 35000);
  const QPoint to = corner + QPoint(40, -30);
  d.Drag(corner, to);
  const CPoint target = d.view->View().DevToDoc(to.x(), to.y());
  EXPECT_EQ(DistortionTool().m_boxes[0].G(3, 3), target);
  bool follows = false;
  for (const CPoint& p : word->m_points) follows = follows || p == target;
  EXPECT_TRUE(follows);

  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(d.Panel(), nullptr);
  EXPECT_TRUE(d.app.MainFrame()->menuBar()->actions()[1]->isEnabled());
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Distorsion\tCtrl+Z");
  const auto applied = d.doc->StoreToBytes();
  EXPECT_NE(applied, before);

  // Saved in the drawing file and read back bent.
  const auto ovn = box.dir / "bent.ovn";
  d.app.SetFileNameProvider([&](bool) { return std::optional<std::filesystem::path>(ovn); });
  ASSERT_TRUE(d.app.SaveDocument(d.child, false));

  d.Action(cmd::kEditUndo)->trigger();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Action(cmd::kEditRedo)->trigger();
  EXPECT_EQ(d.doc->StoreToBytes(), applied);

  d.app.CloseDocument(d.child);
  d.child = d.app.OpenDocumentFile(ovn);
  ASSERT_NE(d.child, nullptr);
  d.view = d.child->DrawingView();
  d.doc = &static_cast<SDocDocument&>(d.child->Document()).Doc();
  // The reopened path reaches the corner where it was pulled.
  CRect reach;
  for (SElem* e : d.doc->m_elements)
    if (!e->m_erased && e->IsPath()) e->GetBounds(&reach, 0);
  reach.NormalizeRect();
  EXPECT_NEAR(reach.right, target.x, 2);
  EXPECT_NEAR(reach.bottom, target.y, 2);
}

// A release repaints where the bent paths and the envelope were and are,
// not the whole view, and what it leaves on screen is the picture a full
// repaint gives, byte for byte: no trace of the outline dragged last, even
// when the button comes up away from the last move.
TEST(DistortionWindow, ReleaseRepaintsTheChangedAreaAsAFullRepaintWould) {
  Sandbox box("distortion_damage");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  // Two closed boxes and an open one (its ends marked) under the envelope,
  // an unselected box beside them.
  EPath* open = Box(26000, 30000, 34000, 34000);
  open->m_points.pop_back();
  open->m_kinds.pop_back();
  open->m_closed = 0;
  open->RecalcBounds(1);
  for (EPath* p : {Box(20000, 20000, 30000, 28000), Box(32000, 22000, 40000, 29000), open}) {
    p->SetPenColor(RGB(0, 0, 0), 0);
    p->Select(1);
    d.doc->AddElement(p, false);
  }
  EPath* beside = Box(42000, 20000, 46000, 24000);
  beside->SetPenColor(RGB(0, 120, 0), 0);
  d.doc->AddElement(beside, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  d.Action(kDistortion)->trigger();
  ASSERT_EQ(GetCurrentToolId(), kToolDistortion);
  d.view->RedrawAll();

  // A mark on the back buffer in the client corner farthest from the envelope.
  CRect envelope = d.view->View().DocToDevRect(20000, 20000, 40000, 34000);
  envelope.NormalizeRect();
  const QImage& buffer = d.view->BackBuffer();
  QPoint mark;
  int farthest = -1;
  for (const QPoint c : {QPoint(10, 10), QPoint(buffer.width() - 11, 10), QPoint(10, buffer.height() - 11),
                         QPoint(buffer.width() - 11, buffer.height() - 11)}) {
    const int dx = std::max({envelope.left - c.x(), c.x() - envelope.right, 0});
    const int dy = std::max({envelope.top - c.y(), c.y() - envelope.bottom, 0});
    if (std::max(dx, dy) > farthest) {
      farthest = std::max(dx, dy);
      mark = c;
    }
  }
  ASSERT_GT(farthest, 60) << "the window leaves no room beside the envelope";
  {
    std::unique_ptr<CDC> dc = d.view->CreateClientDC();
    ASSERT_NE(dc, nullptr);
    dc->FillSolidRect(mark.x() - 1, mark.y() - 1, 3, 3, RGB(255, 0, 255));
  }
  const QImage before = d.view->BackBuffer().copy();

  // The upper right corner pulled out; the last move goes beyond the place
  // where the button comes up.
  const QPoint corner = d.Pixel(40000, 34000);
  const QPoint to = corner + QPoint(36, -24);
  d.Send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
  for (int k = 1; k <= 4; ++k)
    d.Send(QEvent::MouseMove, corner + (to + QPoint(20, -14) - corner) * k / 4, Qt::NoButton, Qt::LeftButton);
  d.Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  const QImage released = d.view->BackBuffer().copy();
  EXPECT_EQ(DistortionTool().m_boxes[0].G(3, 3), d.view->View().DevToDoc(to.x(), to.y()));
  EXPECT_EQ(released.pixel(mark), qRgb(255, 0, 255)) << "the release repainted the whole view";

  d.view->RedrawAll();
  const QImage full = d.view->BackBuffer().copy();
  ASSERT_EQ(full.size(), released.size());
  EXPECT_NE(full.pixel(mark), qRgb(255, 0, 255));
  int differ = 0, changed = 0;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x) {
      const bool onMark = std::abs(x - mark.x()) <= 1 && std::abs(y - mark.y()) <= 1;
      if (!onMark && full.pixel(x, y) != released.pixel(x, y)) ++differ;
      if (before.pixel(x, y) != released.pixel(x, y)) ++changed;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(changed, 100) << "the drag changed nothing on screen";
}

TEST(DistortionWindow, PresetAndChoicesOfThePanelThenCancelLeavesNoStep) {
  Sandbox box("distortion_panel");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  EPath* word = Box(20000, 20000, 50000, 35000);
  word->Select(1);
  d.doc->AddElement(word, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const int stepsBefore = d.doc->m_undoStep;
  d.app.MainFrame()->Commands().UpdateAll();
  d.Action(kDistortion)->trigger();
  CDistortionDlg* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Presets()->count(), kDistortionPresetCount);
  SToolDistortion& tool = DistortionTool();

  // The arch (preset 3): curved, four points; the upper side rises.
  panel->Presets()->setCurrentRow(3);
  EXPECT_EQ(panel->currentPreset, 3);
  EXPECT_EQ(tool.m_shapes, 1);
  EXPECT_TRUE(panel->Button(3253)->isChecked());
  EXPECT_TRUE(panel->Button(3257)->isChecked());
  CRect b;
  word->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_GT(b.bottom, 35000 + 1000);
  // The gable (preset 10): eight points.
  panel->Presets()->setCurrentRow(10);
  EXPECT_EQ(tool.m_eightPoints, 1);
  EXPECT_TRUE(panel->Button(3261)->isChecked());

  // Straight box edges: the edge points go back on their lines.
  ClickRadio(panel->Button(3256));
  EXPECT_EQ(tool.m_curvedEdges, 0);
  EXPECT_EQ(panel->box, 0);

  // "Main levée" puts the envelope at rest and disarms the panel: the next
  // click only arms it again.
  ClickRadio(panel->Button(3254));
  EXPECT_EQ(tool.m_eightPoints, 0);
  EXPECT_EQ(tool.m_curvedEdges, 1);
  EXPECT_EQ(panel->Armed(), 0);
  ClickRadio(panel->Button(3261));
  EXPECT_EQ(tool.m_eightPoints, 0);  // only armed
  EXPECT_EQ(panel->Armed(), 1);
  ClickRadio(panel->Button(3261));
  EXPECT_EQ(tool.m_eightPoints, 1);

  // A double-click on the drawing puts the envelope at rest as well.
  const QPoint at = d.Pixel(30000, 25000);
  d.Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(tool.m_eightPoints, 0);

  // "Annuler": the drawing as before, no step, the panel gone after the event.
  QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(d.Panel(), nullptr);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(d.doc->m_undoStep, stepsBefore);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_TRUE(d.app.MainFrame()->menuBar()->actions()[1]->isEnabled());
}

TEST(DistortionWindow, NothingSelectedLeavesTheCommandGreyed) {
  Sandbox box("distortion_empty");
  Drawing d;
  ASSERT_TRUE(d.Open());
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(d.Action(kDistortion)->isEnabled());
  d.Action(kDistortion)->trigger();
  EXPECT_NE(GetCurrentToolId(), kToolDistortion);
  EXPECT_EQ(d.Panel(), nullptr);
}

// The program window closed in the middle of an edit takes the panel with
// it. The next window's edit opens a panel of its own, and the preset chosen
// on it bends that window's drawing.
TEST(DistortionWindow, AWindowClosedMidEditLeavesTheNextWindowsEditAPanelOfItsOwn) {
  {
    Sandbox box("distortion_closed_mid_edit");
    PanelWindow first;
    ASSERT_TRUE(first.Open(true));
    EPath* square = Box(20000, 20000, 50000, 35000);
    square->Select(1);
    first.doc->AddElement(square, false);
    first.doc->RecomputeSelectionKinds(first.doc->m_elements);
    first.app.MainFrame()->Commands().UpdateAll();
    first.Action(kDistortion)->trigger();
    ASSERT_NE(first.app.MainFrame()->Panel(kMsgDistortionPanel), nullptr);
    first.child->Document().SetModified(false);
    first.app.MainFrame()->close();
  }
  Sandbox box("distortion_after_closed_window");
  Drawing d;
  ASSERT_TRUE(d.Open());
  EPath* word = Box(20000, 20000, 50000, 35000);
  word->Select(1);
  d.doc->AddElement(word, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  d.Action(kDistortion)->trigger();
  CDistortionDlg* panel = d.Panel();
  ASSERT_NE(panel, nullptr) << "the edit opened no panel";
  EXPECT_TRUE(panel->isVisible());
  // The arch (preset 3): the upper side of this window's square rises.
  panel->Presets()->setCurrentRow(3);
  CRect b;
  word->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_GT(b.bottom, 35000 + 1000);
}

}  // namespace distortion_gui_test
