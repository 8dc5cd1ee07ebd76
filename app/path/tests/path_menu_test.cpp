// The Path menu as the main window offers it: grouping and breaking with
// their keys, closing and reversing open paths, the stacking order and the
// properties, each change undone through the Edit menu and kept in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/profile_port.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace path_menu_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

struct PathDrawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  EPath* AddPath(std::vector<CPoint> pts, bool closed) {
    auto* p = new EPath();
    std::vector<int> kinds(pts.size(), kNodeLine);
    kinds[0] = kNodeMove;
    p->SetGeometry(kinds, pts);
    p->m_closed = closed ? 1 : 0;
    p->SetPenColor(RGB(200, 0, 0), 0);
    p->SetPenWidth(300, 0);
    p->RecalcBounds(1);
    p->Select(TRUE);
    doc->AddElement(p, true);
    return p;
  }
};

TEST(PathMenu, GroupAndBreakWithTheirKeysUndoneThroughTheEditMenuAndKeptInTheFile) {
  PathDrawing d("path_menu_group");
  d.AddPath({CPoint(100000, 100000), CPoint(300000, 100000), CPoint(300000, 300000), CPoint(100000, 100000)}, true);
  d.AddPath({CPoint(400000, 100000), CPoint(600000, 300000)}, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  QTest::keyClick(d.view, Qt::Key_G, Qt::ControlModifier);
  QApplication::processEvents();
  auto live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0]->IsPicture());
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);

  // The group is what the file keeps.
  const auto grouped = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(grouped), SDoc::ReadResult::ok);
  ASSERT_EQ(reread.m_elements.size(), 1u);
  EXPECT_TRUE(reread.m_elements.front()->IsPicture());

  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), grouped);

  QTest::keyClick(d.view, Qt::Key_U, Qt::ControlModifier);
  QApplication::processEvents();
  live = d.Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_TRUE(live[0]->IsPath());
  EXPECT_TRUE(live[1]->IsPath());
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), grouped);
}

TEST(PathMenu, EnclosingAnOpenPathIsSeenAndReversingRunsFromTheOtherEnd) {
  PathDrawing d("path_menu_close");
  EPath* open = d.AddPath({CPoint(10000, 10000), CPoint(50000, 10000), CPoint(50000, 30000)}, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const QImage openPicture = d.Picture();

  // "Fermer" of the node tools' context menu, through the window's action.
  d.frame->Commands().UpdateAll();
  QAction* close = d.frame->Commands().Action(33149);
  ASSERT_NE(close, nullptr);
  ASSERT_TRUE(close->isEnabled());
  close->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(open->IsOpenPath());
  EXPECT_EQ(open->m_points.back(), CPoint(10000, 10000));
  EXPECT_NE(d.Picture(), openPicture) << "the closing side is drawn";

  // Alt+I reverses the selected path.
  QTest::keyClick(d.view, Qt::Key_I, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(open->m_points[1], CPoint(50000, 30000));
  EXPECT_EQ(d.doc->m_undoLabels.back(), IDS_UNDO_REVERSE);

  // Both undone through the Edit menu.
  d.Choose(cmd::kEditUndo);
  d.Choose(cmd::kEditUndo);
  EXPECT_TRUE(open->IsOpenPath());
  EXPECT_EQ(open->m_points.size(), 3u);
}

TEST(PathMenu, SimplifyingATracedCircleFitsArcsUndoneAndKeptInTheFile) {
  PathDrawing d("path_menu_simplify");
  // A traced circle: 240 short steps on a radius of 3000 units.
  std::vector<CPoint> traced;
  for (int i = 0; i < 240; ++i) {
    const double a = 2 * M_PI * i / 240;
    traced.push_back(CPoint(100000 + static_cast<int>(std::lround(3000 * std::cos(a))),
                            50000 + static_cast<int>(std::lround(3000 * std::sin(a)))));
  }
  traced.push_back(traced.front());
  EPath* circle = d.AddPath(traced, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();

  // Path > Advance path option > Simplify path.  (Its key Alt+P is also the
  // English menu bar's mnemonic of "&Path": the entry is chosen instead.)
  d.Choose(33159);
  int arcs = 0;
  for (int k : circle->m_kinds) arcs += k == kNodeArc;
  EXPECT_GE(arcs, 1);
  EXPECT_LT(circle->m_kinds.size(), traced.size() / 4);
  EXPECT_EQ(circle->m_points.front(), traced.front());
  EXPECT_EQ(d.doc->m_undoLabels.back(), IDS_UNDO_SIMPLIFY_PATH);

  // The arcs are what the file keeps.
  const auto simplified = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(simplified), SDoc::ReadResult::ok);
  ASSERT_EQ(reread.m_elements.size(), 1u);
  EXPECT_EQ(static_cast<EPath*>(reread.m_elements.front())->m_kinds, circle->m_kinds);

  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), simplified);
}

// The menu bar underlines "&Dessiner" (French) and "&Path" (English) on the
// letters of Alt+D (duplicate) and Alt+P (simplify path): the keys run their
// commands and open no menu, in both languages.
TEST(PathMenu, AltKeysRunTheirCommandsRatherThanOpenAMenu) {
  App();
  for (const char* language : {"fr", "en"}) {
    SetStringLanguage(language);
    PathDrawing d("path_menu_alt_keys");
    std::string letters;
    for (QAction* a : d.frame->menuBar()->actions()) {
      const QString t = a->text();
      const int amp = t.indexOf('&');
      if (amp >= 0 && amp + 1 < t.size()) letters += t.at(amp + 1).toUpper().toLatin1();
    }
    std::vector<CPoint> traced;
    for (int i = 0; i < 120; ++i) {
      const double a = 2 * M_PI * i / 120;
      traced.push_back(CPoint(100000 + static_cast<int>(std::lround(3000 * std::cos(a))),
                              50000 + static_cast<int>(std::lround(3000 * std::sin(a)))));
    }
    traced.push_back(traced.front());
    EPath* circle = d.AddPath(traced, true);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const auto before = d.doc->StoreToBytes();

    struct Key {
      Qt::Key key;
      char letter;
      unsigned label;
    };
    for (const Key& k : {Key{Qt::Key_P, 'P', IDS_UNDO_SIMPLIFY_PATH}, Key{Qt::Key_D, 'D', IDS_UNDO_INSERT}}) {
      const int steps = d.doc->m_undoStep;
      d.view->setFocus();
      QTest::keyClick(d.view, k.key, Qt::AltModifier);
      QApplication::processEvents();
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << language << " " << k.letter;
      EXPECT_EQ(d.doc->m_undoStep, steps + 1) << language << " " << k.letter;
      if (d.doc->m_undoStep == steps + 1) {
        EXPECT_EQ(d.doc->m_undoLabels.back(), k.label) << language << " " << k.letter;
      }
    }
    EXPECT_NE(letters.find(std::string(language) == "fr" ? 'D' : 'P'), std::string::npos)
        << language << ": the menu bar's letters are " << letters;
    EXPECT_LT(circle->m_kinds.size(), traced.size() / 4) << language << ": simplified";
    EXPECT_EQ(d.Live().size(), 2u) << language << ": duplicated";
    // Both steps undone with the keys too.
    QTest::keyClick(d.view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(d.view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(d.doc->StoreToBytes(), before) << language;
  }
  SetStringLanguage("fr");
}

TEST(PathMenu, StackingOrderFromThePathMenu) {
  PathDrawing d("path_menu_order");
  EPath* bottom = d.AddPath({CPoint(0, 0), CPoint(100000, 0)}, false);
  d.AddPath({CPoint(0, 50000), CPoint(100000, 50000)}, false);
  d.doc->DeselectAll(nullptr);
  bottom->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Choose(33166);  // Premier plan
  EXPECT_EQ(d.Live().back(), bottom);
}

// Each stacking change, one place or all the way, by its key or from the
// Path menu, is a change of the drawing: closing asks to save it, and the
// file opened again keeps the new order.
TEST(PathMenu, EveryStackingChangeIsAskedForAtClosingAndKeptInTheFile) {
  struct Case {
    const char* what;
    int picked;                  // the line selected: 0 bottom, 1 middle, 2 top
    CommandId menu;              // the Path menu's entry, or 0 for the key
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::vector<int> order;      // the lines from the back to the front after
  };
  const std::vector<Case> cases = {
      {"Pg Down", 2, 0, Qt::Key_PageDown, Qt::NoModifier, {0, 2, 1}},
      {"Pg Up", 0, 0, Qt::Key_PageUp, Qt::NoModifier, {1, 0, 2}},
      {"Vers l'arrière", 1, 33163, Qt::Key_unknown, Qt::NoModifier, {1, 0, 2}},
      {"Vers l'avant", 1, 33164, Qt::Key_unknown, Qt::NoModifier, {0, 2, 1}},
      {"Shift+End", 2, 0, Qt::Key_End, Qt::ShiftModifier, {2, 0, 1}},
      {"Premier plan", 0, 33166, Qt::Key_unknown, Qt::NoModifier, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PathDrawing d(("path_menu_order_kept_" + std::to_string(&c - cases.data())).c_str());
    std::vector<EPath*> lines;
    for (int i = 0; i < 3; ++i)
      lines.push_back(d.AddPath({CPoint(10000, 10000 + 10000 * i), CPoint(90000, 10000 + 10000 * i)}, false));
    d.doc->DeselectAll(nullptr);
    lines[c.picked]->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const std::filesystem::path file = d.box.dir / "order.ovn";
    d.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
    ASSERT_TRUE(d.app.SaveDocument(d.child, false));
    ASSERT_FALSE(d.child->Document().IsModified());

    if (c.menu)
      d.Choose(c.menu);
    else {
      QTest::keyClick(d.view, c.key, c.mods);
      QApplication::processEvents();
    }
    const std::vector<SElem*> live = d.Live();
    ASSERT_EQ(live.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(live[i], lines[c.order[i]]) << "place " << i;
    EXPECT_TRUE(d.child->Document().IsModified());

    // Closed with "Oui" to the question, and opened again.
    {
      ScopedMessageRecorder answers({IDYES});
      EXPECT_TRUE(d.app.CloseDocument(d.child));
      EXPECT_EQ(answers.Count(), 1u) << "closing did not ask to save the new order";
    }
    QApplication::processEvents();
    CChildFrame* again = d.app.OpenDocumentFile(file);
    ASSERT_NE(again, nullptr);
    SDoc& reopened = static_cast<SDocDocument&>(again->Document()).Doc();
    std::vector<int> heights;
    for (SElem* e : reopened.m_elements) {
      if (e->m_erased) continue;
      CRect b;
      e->GetBounds(&b, FALSE);
      heights.push_back((b.top - 10000) / 10000);
    }
    EXPECT_EQ(heights, c.order);
    d.child = again;
    d.doc = &reopened;
    d.view = again->DrawingView();
  }
}

TEST(PathMenu, NodeMarksDrawnTwiceLeaveTheViewAsItWas) {
  PathDrawing d("path_menu_marks");
  d.AddPath({CPoint(10000, 10000), CPoint(50000, 10000), CPoint(50000, 30000)}, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Picture();
  SView& v = d.view->View();
  v.m_showConstruction = 1;  // the view shows construction points
  const QImage before = d.view->BackBuffer().copy();
  auto dc = v.CreateClientDC();
  ASSERT_NE(dc, nullptr);
  v.OnPrepareDC(dc.get());
  ASSERT_TRUE(d.doc->DrawSelectedNodes(&v, dc.get(), R2_NOTXORPEN));
  dc.reset();
  const QImage marked = d.view->BackBuffer().copy();
  EXPECT_NE(marked, before) << "the marks show";
  dc = v.CreateClientDC();
  v.OnPrepareDC(dc.get());
  d.doc->DrawSelectedNodes(&v, dc.get(), R2_NOTXORPEN);
  dc.reset();
  EXPECT_EQ(d.view->BackBuffer(), before) << "drawn again they are gone";
  // Nothing selected: nothing drawn.
  d.doc->DeselectAll(nullptr);
  dc = v.CreateClientDC();
  EXPECT_FALSE(d.doc->DrawSelectedNodes(&v, dc.get(), R2_NOTXORPEN));
  EXPECT_FALSE(d.doc->DrawSelectedNodes(&v, nullptr, R2_NOTXORPEN));
}

}  // namespace

// Path > Advance path option: fitting arcs, merging short segments and the
// Bezier copy, each seen in the drawing, one Undo back to the same bytes.
TEST(PathMenu, ArcsMergedSegmentsAndBezierCopyFromTheMenuUndoneByteForByte) {
  ProgramProfile().WriteInt("Preference", "TolArc", 32);
  ProgramProfile().WriteInt("Preference", "TolSeg", 30);
  struct Case {
    CommandId id;
    int nodeKind;  // a kind the result must hold
    UINT label;
    bool replaced;  // the path gives way to a copy in its place
  };
  const Case cases[] = {
      {2900, kNodeArc, IDS_UNDO_FIT_ARCS, false},
      {33158, kNodeLine, IDS_UNDO_SIMPLIFY_SEGMENTS, false},
      {33157, kNodeBezier, IDS_UNDO_CURVE_SEGMENT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string name = "path_menu_fit_" + std::to_string(c.id);
    PathDrawing d(name.c_str());
    // A half circle traced in 60 short steps on a radius of 20000 units.
    std::vector<CPoint> traced;
    for (int i = 0; i <= 60; ++i) {
      const double a = M_PI * i / 60;
      traced.push_back(CPoint(100000 + static_cast<int>(std::lround(20000 * std::cos(a))),
                              50000 + static_cast<int>(std::lround(20000 * std::sin(a)))));
    }
    EPath* path = d.AddPath(traced, false);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    const QImage picture = d.Picture();

    d.Choose(c.id);
    EXPECT_EQ(d.doc->m_undoStep, steps + 1);
    EXPECT_EQ(d.doc->m_undoLabels.back(), c.label);
    auto live = d.Live();
    ASSERT_EQ(live.size(), 1u);
    auto* result = dynamic_cast<EPath*>(live[0]);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result != path, c.replaced);
    EXPECT_LT(result->m_kinds.size(), traced.size()) << "fewer nodes than the traced steps";
    EXPECT_NE(std::find(result->m_kinds.begin(), result->m_kinds.end(), c.nodeKind), result->m_kinds.end());
    EXPECT_EQ(result->m_points.front(), traced.front());
    EXPECT_EQ(result->GetPenColor(), RGB(200, 0, 0));
    EXPECT_NE(d.Picture(), picture) << "the new outline is drawn";

    d.Choose(cmd::kEditUndo);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_EQ(d.doc->m_undoStep, steps);
  }
}

}  // namespace path_menu_test
