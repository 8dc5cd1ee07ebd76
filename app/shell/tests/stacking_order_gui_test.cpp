// The stacking order through the commands that replace or add elements: a
// sign of a filled plaque, an ellipse, a text with its shadow, a rectangle,
// the word "OFF" and a circle, drawn through the window. Each command of the
// table runs on its targets from the menus; afterwards the elements it did
// not touch keep their order, what replaces its targets takes their place in
// the stack, and what it adds lies above the plaque. Undo gives the order
// back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/text/text_commands.h"
#include "app/testing/road_window.h"
#include "text/text_line.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kCircleTool = 33062;
constexpr CommandId kToSegments = 33154;
constexpr CommandId kToBeziers = 33155;
constexpr CommandId kToBeziersAndSegments = 33157;
constexpr CommandId kSimplifyPath = 33159;
constexpr CommandId kToArcs = 2900;
constexpr CommandId kMergeShortSegments = 33158;

struct Sign {
  SElem* plaque = nullptr;
  SElem* ellipse = nullptr;
  SElem* text = nullptr;
  std::vector<SElem*> shadow;
  SElem* rectangle = nullptr;
  SElem* off = nullptr;
  SElem* circle = nullptr;
};

struct StackWindow : RoadWindow {
  using RoadWindow::RoadWindow;
  SElem* Newest() { return Live().empty() ? nullptr : Live().back(); }
  // The sign, drawn from the bottom up; the fill is on for all of it.
  Sign Draw() {
    Sign s;
    SwitchFillOn();
    s.plaque = DrawRectangle(Dev(CPoint(2000, 2000)), Dev(CPoint(76000, 37000)));
    Choose(kEllipseTool);
    Drag(Dev(CPoint(5000, 5000)), Dev(CPoint(15000, 12000)));
    s.ellipse = Newest();
    s.text = TypeText(Dev(CPoint(8000, 24000)), "ABC");
    // Its shadow, from "Chemin > Opération > Ombrage de la sélection".
    ClickOn(CPoint(Box(s.text).left + 300, (Box(s.text).top + Box(s.text).bottom) / 2));
    const std::vector<SElem*> before = Live();
    WhenModal<CShadowDlg>([](CShadowDlg* d) { d->findChild<QPushButton*>("ok")->click(); });
    Choose(cmd::kShadowSelection);
    for (SElem* e : Live())
      if (std::find(before.begin(), before.end(), e) == before.end()) s.shadow.push_back(e);
    s.rectangle = DrawRectangle(Dev(CPoint(40000, 8000)), Dev(CPoint(62000, 18000)));
    s.off = TypeText(Dev(CPoint(44000, 10000)), "OFF");
    Choose(kCircleTool);
    Drag(Dev(CPoint(64000, 24000)), Dev(CPoint(72000, 32000)));
    s.circle = Newest();
    Choose(kSelectionTool);
    ClickOnPaper();
    return s;
  }
};

struct Row {
  const char* what;
  // Selects the targets and runs the command.
  std::function<void(StackWindow&, const Sign&)> run;
  // The targets (replaced unless kept).
  std::function<std::vector<SElem*>(const Sign&)> targets;
  bool targetsKept;  // the command adds beside its targets
};

void SelectOnly(StackWindow& w, const std::vector<SElem*>& targets) {
  w.ClickOnPaper();
  for (SElem* e : targets) {
    const CRect b = StackWindow::Box(e);
    if (e->IsTextLine()) {
      w.ShiftClick(w.Dev(CPoint(b.left + 300, (b.top + b.bottom) / 2)));
    } else {
      // A click on its left side.
      w.ShiftClick(w.Dev(CPoint(b.left, (b.top + b.bottom) / 2)));
    }
  }
}

}  // namespace

TEST(StackingOrder, CommandsKeepTheStackOfWhatTheyDoNotTouch) {
  // The ellipse as a path of segments, then refitted by the command.
  auto refit = [](CommandId id) {
    return [id](StackWindow& w, const Sign& s) {
      SelectOnly(w, {s.ellipse});
      w.Choose(kToSegments);
      w.Choose(id);
    };
  };
  auto ellipse = [](const Sign& s) { return std::vector<SElem*>{s.ellipse}; };
  const Row rows[] = {
      {"weld of the rectangle and the word",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.rectangle, s.off});
         w.Choose(cmd::kWeld);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.rectangle, s.off}; }, false},
      {"text to paths",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.off});
         w.Choose(cmd::kTextToPaths);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.off}; }, false},
      {"to segments",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.ellipse});
         w.Choose(kToSegments);
       },
       ellipse, false},
      {"to Bezier curves", refit(kToBeziers), ellipse, false},
      {"simplify", refit(kSimplifyPath), ellipse, false},
      {"to arcs", refit(kToArcs), ellipse, false},
      {"merge short segments", refit(kMergeShortSegments), ellipse, false},
      {"to Bezier curves and segments, a text with them",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.rectangle, s.off});
         w.Choose(kToBeziersAndSegments);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.rectangle, s.off}; }, false},
      {"wide pen to double lines",
       [](StackWindow& w, const Sign& s) {
         // A pen 3 mm wide on the rectangle.
         s.rectangle->SetPenWidth(1181, 0);
         SelectOnly(w, {s.rectangle});
         w.Choose(cmd::kPensToDoubleLines);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.rectangle}; }, false},
      {"cut conversion beside the selection",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.rectangle, s.off});
         WhenModal<SetQualite>([](SetQualite* d) { d->accept(); });
         w.Choose(cmd::kPrepareForCut);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.rectangle, s.off}; }, true},
      {"contour",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.off});
         CContourPanel* contour = w.ContourPanelAt("2");
         ASSERT_NE(contour, nullptr);
         QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
         QApplication::processEvents();
       },
       [](const Sign& s) { return std::vector<SElem*>{s.off}; }, true},
      {"contour of a text taken apart into its rings",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.text});
         CContourPanel* contour = w.ContourPanelAt("2");
         ASSERT_NE(contour, nullptr);
         if (!contour->SeparateTextBox()->isChecked()) QTest::mouseClick(contour->SeparateTextBox(), Qt::LeftButton);
         QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
         QApplication::processEvents();
       },
       [](const Sign& s) { return std::vector<SElem*>{s.text}; }, true},
      {"shadow of the selection",
       [](StackWindow& w, const Sign& s) {
         SelectOnly(w, {s.rectangle});
         WhenModal<CShadowDlg>([](CShadowDlg* d) { d->findChild<QPushButton*>("ok")->click(); });
         w.Choose(cmd::kShadowSelection);
       },
       [](const Sign& s) { return std::vector<SElem*>{s.rectangle}; }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StackWindow w("stacking_order");
    const Sign s = w.Draw();
    ASSERT_NE(s.plaque, nullptr);
    ASSERT_NE(s.text, nullptr);
    ASSERT_NE(s.off, nullptr);
    ASSERT_FALSE(s.shadow.empty());
    const std::vector<SElem*> before = w.Live();
    ASSERT_EQ(before.size(), 6 + s.shadow.size());
    ASSERT_EQ(before.front(), s.plaque);
    ASSERT_EQ(before.back(), s.circle);
    const std::vector<SElem*> targets = row.targets(s);
    const int steps = w.doc->m_undoStep;
    row.run(w, s);
    if (w.doc->m_undoStep <= steps) {
      ADD_FAILURE() << "the command did nothing";
      continue;
    }
    const std::vector<SElem*> after = w.Live();
    auto has = [](const std::vector<SElem*>& v, SElem* e) { return std::find(v.begin(), v.end(), e) != v.end(); };
    // The elements still there keep their order.
    std::vector<SElem*> keptBefore, keptAfter;
    for (SElem* e : before)
      if (has(after, e)) keptBefore.push_back(e);
    for (SElem* e : after)
      if (has(before, e)) keptAfter.push_back(e);
    EXPECT_EQ(keptAfter, keptBefore) << "an element the command did not replace moved in the stack";
    if (row.targetsKept) {
      for (SElem* e : targets) EXPECT_TRUE(has(after, e)) << "a source the command adds beside is gone";
    }
    // What is new: above the plaque; in place of the targets it replaces.
    std::vector<std::size_t> made;
    for (std::size_t i = 0; i < after.size(); ++i)
      if (!has(before, after[i])) made.push_back(i);
    if (made.empty()) {
      ADD_FAILURE() << "nothing new in the drawing";
      continue;
    }
    EXPECT_GT(made.front(), 0u) << "a result went under the plaque";
    std::size_t lowest = before.size();
    for (std::size_t i = 0; i < before.size(); ++i)
      if (has(targets, before[i]) && !has(after, before[i])) lowest = std::min(lowest, i);
    if (!row.targetsKept && lowest < before.size()) {
      // The elements below the lowest target replaced are the ones below
      // the lowest result now, and no element kept lies among the results.
      std::vector<SElem*> under;
      for (std::size_t i = 0; i < lowest; ++i)
        if (has(after, before[i])) under.push_back(before[i]);
      const std::vector<SElem*> underNow(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(made.front()));
      EXPECT_EQ(underNow, under) << "the results do not take the place of what they replace";
      for (std::size_t i = made.front(); i <= made.back(); ++i)
        EXPECT_FALSE(has(before, after[i]) && !has(targets, after[i])) << "a kept element among the results";
    }
    // Undo gives the stack back.
    w.Focus();
    while (w.doc->m_undoStep > steps) w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Live(), before) << "undo";
  }
}
