// Clicks that change nothing, through the main window: a saved drawing is
// opened, a tool of the Tools palette is taken and the drawing clicked once.
// Where the click only picks, selects, zooms or measures, the drawing stays
// as saved: it is not marked changed, no step is left to undo and closing it
// asks nothing. Where the click really changes the drawing (the eraser or the
// scissors on an outline, a node put in, a path's start moved), it is marked,
// the step can be undone and closing asks whether to save.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/shell/command_router.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/testing/tool_window.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace idle_clicks {

using namespace pavrino::app;
using namespace pavrino::app::testing;

constexpr CommandId kPointEditing = 33109, kReplaceBySegment = 33065, kReplaceByArc = 33070, kEraser = 33093,
                    kScissors = 33179, kZoomWindow = 33110, kMeasure = 33094, kMoveStart = 33153,
                    kBreakSegment = 33066, kTangentTool = 33276, kDrawSegment = 33063,
                    kColourWithBrush = 33172, kJoinEnds = 33074, kSeparateEnds = 33075;

// Where the click falls.
enum Spot { kOutline, kCorner, kStartNode, kOtherNode, kLineEnd, kEmpty, kTextEnd };

// What the drawing holds: a rectangle, an open line and a text.
struct Drawing {
  EPath* rectangle = nullptr;
  EPath* line = nullptr;
  SElem* text = nullptr;
};

struct Case {
  const char* name;
  CommandId tool;
  Spot spot;
  bool changes;  // the click really changes the drawing
};

// The drawing view's point of a spot, from the drawing as it was opened.
QPoint SpotPoint(ToolWindow& w, Spot spot, const Drawing& d) {
  EPath* rectangle = d.rectangle;
  const CRect r = EditingWindow::Box(rectangle);
  switch (spot) {
    case kOutline:
      return w.Dev(CPoint((r.left + r.right) / 2, r.bottom));
    case kCorner:
      return w.Dev(CPoint(r.right, r.bottom));
    case kStartNode:
      return w.Dev(rectangle->m_points.front());
    case kOtherNode: {
      // The node farthest from the start: the opposite corner.
      const CPoint s = rectangle->m_points.front();
      CPoint far = s;
      for (const CPoint& p : rectangle->m_points)
        if (std::abs(p.x - s.x) + std::abs(p.y - s.y) > std::abs(far.x - s.x) + std::abs(far.y - s.y)) far = p;
      return w.Dev(far);
    }
    case kLineEnd:
      return w.Dev(d.line->m_points.back());
    case kTextEnd: {
      // Inside its last letter, where the caret already stands after typing.
      const CRect t = EditingWindow::Box(d.text);
      const QPoint a = w.Dev(CPoint(t.right, t.top)), b = w.Dev(CPoint(t.right, t.bottom));
      return QPoint(a.x() - 2, (a.y() + b.y()) / 2);
    }
    case kEmpty:
      break;
  }
  // Right of the rectangle, halfway down it, on the page and away from any
  // element.
  const QPoint a = w.Dev(CPoint(r.right, r.top)), b = w.Dev(CPoint(r.right, r.bottom));
  return QPoint(a.x() + 90, (a.y() + b.y()) / 2);
}

TEST(IdleClicks, AClickThatChangesNothingLeavesTheSavedDrawingUnchanged) {
  const Case cases[] = {
      {"selection tool on the rectangle", kSelectionTool, kOutline, false},
      {"selection tool on the empty page", kSelectionTool, kEmpty, false},
      {"selection tool on the text", kSelectionTool, kTextEnd, false},
      {"point editing on a node", kPointEditing, kCorner, false},
      {"point editing on a segment", kPointEditing, kOutline, false},
      {"point editing on the empty page", kPointEditing, kEmpty, false},
      {"replace by a segment on the outline", kReplaceBySegment, kOutline, false},
      {"replace by a segment on the empty page", kReplaceBySegment, kEmpty, false},
      {"replace by an arc on the empty page", kReplaceByArc, kEmpty, false},
      {"eraser on the empty page", kEraser, kEmpty, false},
      {"scissors on the empty page", kScissors, kEmpty, false},
      {"move start on the start node", kMoveStart, kStartNode, false},
      {"move start on the empty page", kMoveStart, kEmpty, false},
      {"break segment on the empty page", kBreakSegment, kEmpty, false},
      {"tangent tool on the empty page", kTangentTool, kEmpty, false},
      {"text tool on the text", kTextTool, kTextEnd, false},
      {"point editing on the line's end", kPointEditing, kLineEnd, false},
      {"scissors on the line's end", kScissors, kLineEnd, false},
      {"zoom on the rectangle", kZoomWindow, kOutline, false},
      {"measure on the rectangle", kMeasure, kOutline, false},
      {"colouring with the brush on the empty page", kColourWithBrush, kEmpty, false},
      {"joining ends on the line's end", kJoinEnds, kLineEnd, false},
      {"separating ends on the line's end", kSeparateEnds, kLineEnd, false},
      // A click that changes the drawing marks it.
      {"eraser on the outline", kEraser, kOutline, true},
      {"scissors on the outline", kScissors, kOutline, true},
      {"move start on another node", kMoveStart, kOtherNode, true},
      {"break segment on the outline", kBreakSegment, kOutline, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolWindow w("idle_clicks");
    ASSERT_NE(w.DrawRectangle(QPoint(201, 151), QPoint(352, 252)), nullptr);
    w.Take(kDrawSegment);
    w.Drag(QPoint(60, 200), QPoint(160, 260));
    ASSERT_NE(w.TypeText(QPoint(80, 60), "ENSEIGNE"), nullptr);
    const std::filesystem::path file = w.box.dir / "idle_clicks.ovn";
    SaveAndReopenAs(w, file);
    w.Focus();
    SDoc* doc = w.doc;
    ASSERT_FALSE(doc->IsModified());
    Drawing d;
    for (SElem* e : w.Live()) {
      if (e->GetTextLine()) d.text = e;
      if (auto* p = dynamic_cast<EPath*>(e)) (p->m_closed ? d.rectangle : d.line) = p;
    }
    ASSERT_EQ(w.Live().size(), 3u);
    ASSERT_NE(d.rectangle, nullptr);
    ASSERT_NE(d.line, nullptr);
    ASSERT_NE(d.text, nullptr);
    const QPoint at = SpotPoint(w, c.spot, d);
    if (c.spot == kEmpty) {
      const CPoint p = w.view->View().DevToDoc(at.x(), at.y());
      for (SElem* e : w.Live()) ASSERT_FALSE(EditingWindow::Box(e).PtInRect(p)) << "the empty spot is on an element";
    }
    const auto bytes = doc->StoreToBytes();
    const int steps = doc->m_undoStep;

    w.Take(c.tool);
    ASSERT_FALSE(doc->IsModified()) << "taking the tool marked the drawing changed";
    w.Click(at);

    if (c.changes) {
      EXPECT_NE(doc->StoreToBytes(), bytes) << "the click changed nothing";
      EXPECT_TRUE(doc->IsModified()) << "the change does not mark the drawing";
      EXPECT_GT(doc->m_undoStep, steps) << "no step to undo the change";
    } else {
      EXPECT_EQ(doc->StoreToBytes(), bytes) << "the click changed the drawing";
      EXPECT_FALSE(doc->IsModified()) << "the click marked the drawing changed";
      EXPECT_EQ(doc->m_undoStep, steps) << "the click left a step to undo";
    }
    // The drawing closed from the File menu; No answers a question.
    {
      ScopedMessageRecorder rec({IDNO});
      w.Choose(cmd::kFileClose);
      EXPECT_EQ(rec.Count(), c.changes ? 1u : 0u) << "closing asked the wrong number of questions";
      EXPECT_TRUE(w.frame->Children().empty()) << "the drawing stayed open";
    }
    // The file as saved, opened again for the window to close.
    w.child = w.app.OpenDocumentFile(file);
    ASSERT_NE(w.child, nullptr);
    w.view = w.child->DrawingView();
    w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
    EXPECT_EQ(w.doc->StoreToBytes(), bytes) << "the file changed";
  }
}

}  // namespace idle_clicks
