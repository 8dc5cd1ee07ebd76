// The letter-spacing tool on a view of its own: its records, the drag
// steps of its two handles, the hit tests, and one undo step per press that
// changes the text (none for a press that changes nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "text/tests/test_support.h"
#include "text/text_line.h"
#include "tools/effects/tool_espacement.h"
#include "tools/effects/tool_tex.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace spacing_tool_test {

namespace {

class SpacingTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    s.trueTypeFont = texttest::Face("DejaVu Sans");
    s.fontName = "DejaVu Sans";
    s.height = 0.5;
    InsertModeOn = true;
    EnsureToolsRegistered();
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 100.0, 0, 0, 1000, 500);
    TextToolObject().ForgetAll();
    SetCurrentTool(view.get(), nullptr, kToolTex, FALSE);
    // "AB", a line break, "CDEF": the second line is the widest.
    view->OnLButtonDown(MK_LBUTTON, 100, 150);
    view->OnLButtonUp(0, 100, 150);
    for (unsigned char c : std::string("AB\rCDEF")) view->OnChar(c, 1, 0);
    text = TextToolObject().EditedText();
    ASSERT_NE(text, nullptr);
    tool = &::SpacingTool();
    SetCurrentTool(view.get(), nullptr, kToolEspacement, FALSE);
    tool->AttachText(view.get(), nullptr, 1, text);
  }
  void TearDown() override {
    SetCurrentTool(view.get(), nullptr, kToolSel, TRUE);
    TextToolObject().ForgetAll();
    DiscardTextCursor();
  }
  CPoint LetterGrip() {
    const CRect hit = SToolEspacement::LetterHandleHitBox(view.get(), tool->m_letterPoint);
    return CPoint(hit.left + 5, hit.top + 5);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  ETextLine* text = nullptr;
  SToolEspacement* tool = nullptr;
};

TEST_F(SpacingTool, RecordsHoldEveryCharacterTheirLinesAndOnlyGlyphsAreDrawable) {
  ASSERT_EQ(tool->m_chars.size(), static_cast<size_t>(text->GetCount()));
  ASSERT_EQ(tool->m_lines.size(), 2u);
  EXPECT_EQ(tool->m_lineCount, 2);
  EXPECT_EQ(tool->m_widestCount, 4);
  const int lines[] = {1, 1, 1, 2, 2, 2, 2, 2};
  const int starts[] = {1, 0, 0, 1, 0, 0, 0, 0};
  const int drawable[] = {1, 1, 0, 1, 1, 1, 1, 0};
  for (size_t i = 0; i < tool->m_chars.size() && i < 8; ++i) {
    EXPECT_EQ(tool->m_chars[i].line, lines[i]) << i;
    EXPECT_EQ(tool->m_chars[i].lineStart, starts[i]) << i;
    EXPECT_EQ(tool->m_chars[i].drawable, drawable[i]) << i;
  }
  // The line records copy their first character's.
  EXPECT_EQ(tool->m_lines[1].anchorX, tool->m_chars[3].anchorX);
}

TEST_F(SpacingTool, LetterDragMovesTheKthCharacterOfEachLineByKSteps) {
  struct Case {
    int delta;
    int step;  // delta ÷ 4, the widest line's character count
  };
  const Case cases[] = {{0, 0}, {3, 0}, {-3, 0}, {4, 1}, {1000, 250}, {1003, 250}, {-1002, -250}};
  for (const Case& c : cases) {
    tool->BuildRecords(text, 1, 0);
    tool->ApplyCharacterDrag(c.delta);
    int k = 0;
    for (const CSpacing& r : tool->m_chars) {
      k = r.lineStart ? 0 : k + 1;
      if (r.lineStart) {
        EXPECT_EQ(r.handleX, std::trunc(r.anchorX)) << "the first of a line stays, delta " << c.delta;
        continue;
      }
      EXPECT_DOUBLE_EQ(r.handleX - r.anchorX, k * c.step) << "delta " << c.delta << " k " << k;
      EXPECT_EQ(r.handleY, r.anchorY);
    }
  }
}

TEST_F(SpacingTool, LineDragMovesLineLByLMinusOneSteps) {
  tool->ApplyLineDrag(-700);
  for (const CSpacing& r : tool->m_chars) {
    if (r.line == 1)
      EXPECT_EQ(r.handleY, std::trunc(r.anchorY)) << "the first line stays";
    else
      EXPECT_DOUBLE_EQ(r.handleY - r.anchorY, -700.0 * (r.line - 1));
  }
  // A single line has no line spacing to drag.
  tool->m_lineCount = 1;
  tool->BuildRecords(text, 1, 0);
  tool->m_lineCount = 1;
  tool->ApplyLineDrag(-700);
  for (const CSpacing& r : tool->m_chars) EXPECT_EQ(r.handleY, std::trunc(r.anchorY));
}

TEST_F(SpacingTool, HitsTakeTheNearestWithinTenPixelsAndTiesKeepTheLowerIndex) {
  tool->m_chars[1].handleX = tool->m_chars[0].handleX;
  tool->m_chars[1].handleY = tool->m_chars[0].handleY;
  const CPoint p = view->DocToDev(static_cast<int>(tool->m_chars[0].handleX), static_cast<int>(tool->m_chars[0].handleY));
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 3, p.y + 3), 0);
  EXPECT_EQ(tool->m_chars[0].selected, 1);
  EXPECT_EQ(tool->m_chars[1].selected, 0);
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 3, p.y + 3), 0);
  EXPECT_EQ(tool->m_chars[0].selected, 0) << "a second hit toggles it back";
  EXPECT_EQ(tool->HitCharacter(view.get(), p.x + 10, p.y), -1);
  const CPoint l = view->DocToDev(static_cast<int>(tool->m_lines[1].handleX), static_cast<int>(tool->m_lines[1].handleY));
  EXPECT_EQ(tool->HitLine(view.get(), l.x - 10, l.y - 15), 1);
  EXPECT_TRUE(tool->HasSingleLineSelected());
  EXPECT_EQ(tool->LastSelectedLine(), 2);
}

TEST_F(SpacingTool, AHandleDragIsOneStepAndAPressThatChangesNothingLeavesNone) {
  const int steps = doc.m_undoStep;
  // A press on the paper far from the text.
  view->OnLButtonDown(MK_LBUTTON, 900, 450);
  view->OnLButtonUp(0, 900, 450);
  EXPECT_EQ(doc.m_undoStep, steps);
  // A drag of the letter handle by fewer pixels than a step: nothing moves.
  CPoint g = LetterGrip();
  view->OnLButtonDown(MK_LBUTTON, g.x, g.y);
  view->OnMouseMove(MK_LBUTTON, g.x, g.y);
  view->OnLButtonUp(0, g.x, g.y);
  EXPECT_EQ(doc.m_undoStep, steps);
  // A real drag spreads the letters; the first of each line stays.
  const double a0 = text->Char(0).transform.m02, b0 = text->Char(1).transform.m02;
  const double c0 = text->Char(3).transform.m02, f0 = text->Char(6).transform.m02;
  g = LetterGrip();
  view->OnLButtonDown(MK_LBUTTON, g.x, g.y);
  for (int i = 1; i <= 4; ++i) view->OnMouseMove(MK_LBUTTON, g.x + 10 * i, g.y);
  view->OnLButtonUp(0, g.x + 40, g.y);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), 2638u);
  EXPECT_EQ(text->Char(0).transform.m02, a0);
  EXPECT_EQ(text->Char(3).transform.m02, c0);
  EXPECT_GT(text->Char(1).transform.m02, b0);
  // 40 pixels at 100 units a pixel over 4 characters: F moves by 3 steps.
  EXPECT_NEAR(text->Char(6).transform.m02 - f0, 3 * 1000.0, 1.0);
}

TEST_F(SpacingTool, TheGapMovesOnlyTheLinesBelowTheSelectedOne) {
  // No line selected: nothing moves.
  const double yA = text->Char(0).transform.m12, yC = text->Char(3).transform.m12;
  tool->SetLineSpacing(view.get(), 0.2, 0.5);
  EXPECT_EQ(text->Char(3).transform.m12, yC);
  tool->m_lines[0].selected = 1;
  tool->SetLineSpacing(view.get(), 0.2, 0.5);
  EXPECT_EQ(text->Char(0).transform.m12, yA) << "the selected line stays";
  for (int i = 3; i < text->GetCount(); ++i) EXPECT_NEAR(text->Char(i).transform.m12, yC - 3000, 0.5) << i;
  EXPECT_EQ(tool->m_lines[0].selected, 1) << "the selection is kept";
  EXPECT_EQ(tool->m_lines[1].anchorY, text->Char(3).transform.m12) << "the line records follow";
}

TEST_F(SpacingTool, TheWidthOfTheSelectedLineBecomesTheOneAsked) {
  tool->m_lines[1].selected = 1;
  const double a = text->Char(1).transform.m02;
  CRect ink = text->GetLineBox(3);
  ink.NormalizeRect();
  const double target = (ink.Width() + 5000) / 10000.0;
  tool->SetCharacterSpacing(view.get(), ink.Width() / 10000.0, target);
  CRect after = text->GetLineBox(3);
  after.NormalizeRect();
  EXPECT_NEAR(after.Width(), target * 10000, 100);
  EXPECT_EQ(text->Char(1).transform.m02, a) << "the first line is not selected";
}

}  // namespace

// Selected characters dragged by their markers: each takes the rest of its
// line, or with Shift only itself; a line's first character never moves.
TEST_F(SpacingTool, MovingSelectedCharactersFollowsTheShiftRule) {
  // "AB\rCDEF": indices 0 A, 1 B, 2 break, 3 C, 4 D, 5 E, 6 F.
  struct Case {
    std::vector<int> selected;
    UINT flags;
    std::vector<int> moved;
  };
  const Case cases[] = {
      {{4}, MK_LBUTTON, {4, 5, 6}},
      {{4}, MK_LBUTTON | MK_SHIFT, {4}},
      {{1, 5}, MK_LBUTTON, {1, 2, 5, 6}},
      {{4, 6}, MK_LBUTTON | MK_SHIFT, {4, 6}},
      {{3}, MK_LBUTTON, {}},  // a line's first character
      {{0, 3}, MK_LBUTTON | MK_SHIFT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.selected));
    std::unique_ptr<ETextLine> saved(static_cast<ETextLine*>(text->Clone()));
    tool->BuildRecords(text, 1, 0);
    for (int i : c.selected) tool->m_chars[static_cast<std::size_t>(i)].selected = 1;
    std::vector<double> x0;
    for (const CCaractere& ch : text->Chars()) x0.push_back(ch.transform.m02);
    tool->MoveSelectedCharacters(view.get(), 300, 0, c.flags);
    for (int i = 0; i < 7; ++i) {
      const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
      EXPECT_DOUBLE_EQ(text->Char(i).transform.m02 - x0[static_cast<std::size_t>(i)], moved ? 300.0 : 0.0) << i;
      // The records follow their characters.
      EXPECT_EQ(tool->m_chars[static_cast<std::size_t>(i)].anchorX, text->Char(i).transform.m02) << i;
    }
    for (int i = 0; i < text->GetCount(); ++i) text->Char(i) = saved->Char(i);
  }
}

// The arrows nudge the selected characters by pixels, once per repaint;
// Shift+Left/Right turn them by 2 degrees (no throttle), Shift+Up/Down do
// nothing; each change is one undo step.
TEST_F(SpacingTool, ArrowKeysNudgeOncePerRepaintAndShiftTurns) {
  tool->m_chars[4].selected = 1;  // D
  const double x = text->Char(4).transform.m02, y = text->Char(4).transform.m12;
  const int px = view->DevToDoc(1, 0).x - view->DevToDoc(0, 0).x;
  const int py = view->DevToDoc(0, 1).y - view->DevToDoc(0, 0).y;
  ASSERT_NE(px, 0);
  const int steps = doc.m_undoStep;
  struct Key {
    UINT key;
    bool shift;
    bool repaintBefore;
    double dx, dy, turn;  // expected change of D since the previous key
    int newSteps;
  };
  const Key keys[] = {
      {VK_RIGHT, false, true, 2.0 * px, 0, 0, 1},   // repeat 2: two pixels
      {VK_RIGHT, false, false, 0, 0, 0, 0},         // waits for the repaint: dropped
      {VK_LEFT, false, true, -2.0 * px, 0, 0, 1},
      {VK_DOWN, false, true, 0, 2.0 * py, 0, 1},
      {VK_UP, true, true, 0, 0, 0, 0},              // Shift+Up: nothing
      {VK_RIGHT, true, false, 0, 0, 2, 1},          // a turn, no throttle
      {VK_LEFT, true, false, 0, 0, -2, 1},
  };
  double lastX = x, lastY = y;
  int lastSteps = steps;
  for (const Key& k : keys) {
    SCOPED_TRACE(k.key * 10 + (k.shift ? 1 : 0));
    if (k.repaintBefore) tool->DrawOverlay(view.get(), ScreenMeasureDC(), 1);
    g_shiftDown = k.shift;
    const double a0 = std::atan2(text->Char(4).transform.m10, text->Char(4).transform.m00);
    view->OnKeyDown(k.key, 2, 0);
    g_shiftDown = false;
    const CCaractere& d = text->Char(4);
    const double a1 = std::atan2(d.transform.m10, d.transform.m00);
    EXPECT_NEAR((a1 - a0) * 180 / M_PI, k.turn, 1e-9);
    if (k.turn == 0) {
      EXPECT_DOUBLE_EQ(d.transform.m02 - lastX, k.dx);
      EXPECT_DOUBLE_EQ(d.transform.m12 - lastY, k.dy);
    }
    EXPECT_EQ(doc.m_undoStep - lastSteps, k.newSteps);
    lastX = d.transform.m02;
    lastY = d.transform.m12;
    lastSteps = doc.m_undoStep;
  }
  EXPECT_EQ(text->Char(5).transform.m02, tool->m_chars[5].anchorX) << "E stays";
  EXPECT_EQ(doc.m_undoLabels.back(), 2638u);
  EXPECT_TRUE(doc.IsModified());
}

// A text written on a circle: a drag of dx turns the k-th marker round the
// centre by k arcs of |dx|, the way the letters read (clockwise over the
// top, the other way for a text written with a reversed radius), so that a
// drag to the right spreads them and one to the left squeezes them; the
// markers stay on the circle and the first stays in place.
TEST_F(SpacingTool, OnACircleTheKthMarkerTurnsByKArcsTheWayTheLettersRead) {
  struct Case {
    double radius;
    int dx;
  };
  const Case cases[] = {{20000, 0}, {20000, 400}, {20000, -400}, {-20000, 400}, {-20000, -400}, {30000, 1000}};
  const LOGFONTA lf = texttest::Face("DejaVu Sans");
  for (const Case& c : cases) {
    auto* round = new ETextLine;
    round->InitText("ROND", 0.5, 20000, 30000, ScreenMeasureDC(), nullptr, "DejaVu Sans", 1, &lf, false);
    round->RecalcBounds(1);
    round->m_circleRadius = c.radius;
    round->DistributeOnArc(nullptr, ScreenMeasureDC(), 0);
    round->RecalcBounds(1);
    doc.AddElement(round, false);
    tool->AttachText(view.get(), nullptr, 1, round);
    const double cx = round->m_circleX, cy = round->m_circleY;
    auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
    // The sense the letters read in: +1 counter-clockwise.
    const double first = angle(tool->m_chars[0].anchorX, tool->m_chars[0].anchorY);
    const double second = angle(tool->m_chars[1].anchorX, tool->m_chars[1].anchorY);
    const double reads = std::remainder(second - first, 2 * M_PI) > 0 ? 1.0 : -1.0;
    tool->ApplyCircleDrag(c.dx);
    const double arc = c.dx / std::fabs(c.radius);
    for (std::size_t k = 0; k < 4; ++k) {
      const CSpacing& r = tool->m_chars[k];
      const double turned = std::remainder(angle(r.handleX, r.handleY) - angle(r.anchorX, r.anchorY), 2 * M_PI);
      EXPECT_NEAR(turned, reads * static_cast<double>(k) * arc, 2e-4) << "radius " << c.radius << " dx " << c.dx << " k " << k;
      EXPECT_NEAR(std::hypot(r.handleX - cx, r.handleY - cy), std::hypot(r.anchorX - cx, r.anchorY - cy), 2.0) << k;
    }
  }
}

// A free text has no circle to go round: the circle drag leaves its markers.
TEST_F(SpacingTool, ACircleDragLeavesAStraightTextAlone) {
  tool->ApplyCircleDrag(500);
  for (const CSpacing& r : tool->m_chars) {
    EXPECT_EQ(r.handleX, std::trunc(r.anchorX));
    EXPECT_EQ(r.handleY, std::trunc(r.anchorY));
  }
}

}  // namespace spacing_tool_test
