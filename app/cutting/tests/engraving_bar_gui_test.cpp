// The engraving bar of the main window: shown from the tool-bar dialog, its
// buttons with their pictures and tooltips in both languages, and its "Fill"
// button, which makes the same inside fill as Path > Engraving > Interieur.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/shell/shell_dialogs.h"
#include "cutting/widgets/engraver_dialog.h"
#include "app/testing/editing_window.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace engraving_bar_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kFill = 33380, kMale = 33381, kFemale = 33382, kDrill = 33386;
constexpr CommandId kInsideFromMenu = 33116;
constexpr CommandId kEllipseTool = 33061;

std::vector<CommandId> Buttons(QToolBar* bar) {
  std::vector<CommandId> ids;
  for (QAction* a : bar->actions())
    if (!a->isSeparator()) ids.push_back(a->data().toUInt());
  return ids;
}

// What an engraving fill made: every new live path's box and point count, in
// drawing order.
struct Made {
  CRect box;
  std::size_t points;
  double depth;
  bool operator==(const Made& o) const { return box == o.box && points == o.points && depth == o.depth; }
};

struct EngravingBarWindow : EditingWindow {
  explicit EngravingBarWindow(const char* name) : EditingWindow(name) {}

  // The bar brought up through View > tool bars, as the user does.
  QToolBar* ShowBar() {
    ToolBarManagement dlg(*frame);
    const auto& entries = ToolBarDialogEntries();
    for (std::size_t row = 0; row < entries.size(); ++row)
      if (entries[row].bar == Bar::kEngraving) dlg.List()->setCurrentRow(static_cast<int>(row));
    QApplication::processEvents();
    return frame->ToolBar(Bar::kEngraving);
  }
  // The button of a command on the shown bar, clicked with the mouse.
  void ClickButton(CommandId id) {
    QToolBar* bar = frame->ToolBar(Bar::kEngraving);
    QAction* a = BarButton(Bar::kEngraving, id);
    ASSERT_NE(a, nullptr) << id;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(button, nullptr) << id << " has no button";
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // The engraving dialog answered with a tool of 2 mm, line hatch, depth 0.4
  // and 2 passes.
  void AnswerDialog(bool& shown) {
    WhenModal<cutting::Engraver>([this, &shown](cutting::Engraver* dlg) {
      shown = true;
      dlg->toolSize->setValue(view->View().ToDisplayUnit(800));
      dlg->styleCombo->setCurrentIndex(2);  // Line
      dlg->depth->setValue(0.4);
      dlg->passes->setValue(2);
      dlg->useOriginalPath->setChecked(false);
      dlg->useCleanFlange->setChecked(false);
      dlg->useFillOverlap->setChecked(false);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
  }
  std::vector<Made> MadeAfter(SElem* shape) {
    std::vector<Made> out;
    for (EPath* p : LivePaths())
      if (p != shape) out.push_back({Box(p), p->m_points.size(), p->GetEngraveDepth().depth});
    return out;
  }
};

}  // namespace

// The bar exists in both languages with the engraving fills and the drill
// points, each with its own picture; hidden at start, the tool-bar dialog
// lists it under its caption and shows it.
TEST(EngravingBar, ShownFromTheToolBarDialogWithItsButtonsAndTooltips) {
  struct Case {
    const char* language;
    const char* caption;
    std::vector<std::string> tips;  // Fill, MALE, FEMALE, drill points
  };
  const Case cases[] = {
      {"fr", "Gravure", {"Fill", "MALE", "FEMALE", "Points de perçage"}},
      {"en", "Engraving", {"Fill", "MALE", "FEMALE", "Drill points"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    {
      EngravingBarWindow w("engraving_bar_texts");
      QToolBar* bar = w.frame->ToolBar(Bar::kEngraving);
      ASSERT_NE(bar, nullptr);
      EXPECT_FALSE(w.frame->IsBarVisible(Bar::kEngraving));
      EXPECT_EQ(bar->windowTitle().toStdString(), c.caption);
      ToolBarManagement dlg(*w.frame);
      std::vector<std::string> listed;
      for (int row = 0; row < dlg.List()->count(); ++row) listed.push_back(dlg.List()->item(row)->text().toStdString());
      EXPECT_NE(std::find(listed.begin(), listed.end(), c.caption), listed.end());

      ASSERT_EQ(w.ShowBar(), bar);
      EXPECT_TRUE(w.frame->IsBarVisible(Bar::kEngraving));
      const std::vector<CommandId> ids = Buttons(bar);
      ASSERT_EQ(ids, (std::vector<CommandId>{kFill, kMale, kFemale, kDrill}));
      for (std::size_t i = 0; i < ids.size(); ++i) {
        QAction* a = w.BarButton(Bar::kEngraving, ids[i]);
        EXPECT_EQ(a->toolTip().toStdString(), c.tips[i]) << ids[i];
        EXPECT_FALSE(a->icon().isNull()) << ids[i];
        EXPECT_TRUE(bar->widgetForAction(a)->isVisible()) << ids[i];
      }
      // Nothing selected: the fills wait for a path.
      EXPECT_FALSE(w.BarButton(Bar::kEngraving, kFill)->isEnabled());
    }
  }
  SetStringLanguage("fr");
}

// The engraving items of the Path menu carry their status-bar prompts in
// the program's language.
TEST(EngravingBar, PathMenuEngravingItemsGiveTheirPrompts) {
  constexpr CommandId kOutsideFromMenu = 33117;
  struct Case {
    const char* language;
    const char* inside;
    const char* outside;
  };
  const Case cases[] = {
      {"fr", "Gravure \xC3\xA0 l'int\xC3\xA9rieur du chemin", "Gravure \xC3\xA0 l'ext\xC3\xA9rieur du chemin"},
      {"en", "Fill inside path for engraving", "Fill outside path for engraving"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    {
      EngravingBarWindow w("engraving_prompts");
      QAction* inside = w.MenuAction(kInsideFromMenu);
      QAction* outside = w.MenuAction(kOutsideFromMenu);
      ASSERT_NE(inside, nullptr);
      ASSERT_NE(outside, nullptr);
      EXPECT_EQ(inside->statusTip().toStdString(), c.inside);
      EXPECT_EQ(outside->statusTip().toStdString(), c.outside);
    }
  }
  SetStringLanguage("fr");
}

// Which selections the "Fill" button accepts: paths only, where the Path
// menu's inside fill takes any selection.
TEST(EngravingBar, FillWaitsForASelectedPath) {
  EngravingBarWindow w("engraving_bar_enable");
  w.ShowBar();
  EPath* rect = w.DrawRectangle(QPoint(60, 60), QPoint(160, 140));
  ASSERT_NE(rect, nullptr);
  w.Choose(kEllipseTool);
  w.Drag(QPoint(220, 60), QPoint(300, 140));
  SElem* ellipse = w.Live().back();
  ASSERT_TRUE(ellipse->IsEllipse());
  struct Case {
    const char* selected;
    SElem* element;
    bool fill, inside;
  };
  const Case cases[] = {{"nothing", nullptr, false, false}, {"the ellipse", ellipse, false, true},
                        {"the rectangle", rect, true, true}};
  for (const Case& c : cases) {
    for (SElem* e : w.Live()) e->Select(e == c.element);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    EXPECT_EQ(w.BarButton(Bar::kEngraving, kFill)->isEnabled(), c.fill) << c.selected;
    EXPECT_EQ(w.MenuAction(kInsideFromMenu)->isEnabled(), c.inside) << c.selected;
  }
}

// "Fill" on a selected rectangle: the dialog's contour and hatch inside it,
// the same as the Path menu's inside fill with the same answers; one undo
// step; kept through a save and reopen.
TEST(EngravingBar, FillMakesTheInsideFillOfThePathMenuUndoableAndSaved) {
  EngravingBarWindow w("engraving_bar_fill");
  ASSERT_NE(w.ShowBar(), nullptr);
  EPath* rect = w.DrawRectangle(QPoint(60, 60), QPoint(220, 160));
  ASSERT_NE(rect, nullptr);
  ASSERT_TRUE(rect->IsSelected());
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const auto before = w.doc->StoreToBytes();
  const int stepsBefore = w.doc->m_undoStep;

  bool shown = false;
  w.AnswerDialog(shown);
  w.ClickButton(kFill);
  ASSERT_TRUE(shown) << "no engraving dialog";
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::vector<Made> byBar = w.MadeAfter(rect);
  const CRect outline = EditingWindow::Box(rect);
  int lines = 0;
  for (const Made& m : byBar) {
    EXPECT_DOUBLE_EQ(m.depth, 0.4);
    EXPECT_TRUE(m.box.left >= outline.left && m.box.top >= outline.top && m.box.right <= outline.right &&
                m.box.bottom <= outline.bottom)
        << "made outside the rectangle";
    if (m.points == 2) ++lines;
  }
  EXPECT_GT(lines, 3) << "no hatch";
  EXPECT_LT(lines, static_cast<int>(byBar.size())) << "no contour";
  EXPECT_EQ(w.doc->m_undoStep, stepsBefore + 1);
  EXPECT_TRUE(w.child->Document().IsModified());

  // One undo takes it all back.
  w.UndoRedoUndo(before, "engraving fill");

  // The Path menu's inside fill with the same answers makes the same.
  shown = false;
  w.AnswerDialog(shown);
  w.Choose(kInsideFromMenu);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(w.MadeAfter(rect) == byBar);

  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  w.RedoSaveAndReopen("engraved.ovn");
}

}  // namespace engraving_bar_gui_test
