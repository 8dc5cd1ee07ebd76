// The selection commands from the main window: stepping through the
// drawing, inverse and similar selections, duplicate, delete, lock, the
// reference points of the reference bar and the clean-up of duplicate and
// smaller paths, on rectangles drawn with the mouse; the selection tool's
// Shift+clicks and marquees.
#include <gtest/gtest.h>

#include <QAction>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/shell/bars.h"
#include "app/display/display_toggles.h"
#include "app/edit/selection_commands.h"
#include "app/text/text_commands.h"
#include "document/fonts.h"
#include "elements/shapes/template.h"
#include "fonts/shipped_fonts.h"
#include "platform/message.h"
#include "app/testing/two_rectangles_window.h"
#include "text/text_settings.h"
#include "tools/tool.h"
#include "view/sel_tracker.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kSelectAll = 33090, kDeselectAll = 33091;
constexpr unsigned kSelectionMenu = 2179;
constexpr CommandId kCircleTool = 33062;

using SelectionWindow = TwoRectanglesWindow;

}  // namespace

TEST(SelectionWindow, NextPreviousInverseAndSimilarSelections) {
  SelectionWindow d("selection_steps");
  d.DrawTwo();
  d.Choose(kDeselectAll);
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  ASSERT_EQ(d.Selected().size(), 1u);
  SElem* first = d.Selected()[0];
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  ASSERT_EQ(d.Selected().size(), 1u);
  EXPECT_NE(d.Selected()[0], first);
  d.ChooseInContext(kSelectionMenu, cmd::kSelectPrevious);
  ASSERT_EQ(d.Selected().size(), 1u);
  EXPECT_EQ(d.Selected()[0], first);

  // Outils > Selection > Sélection inverse: the other one, with the
  // selection tool current; everything selected inverts to nothing.
  d.Choose(cmd::kInvertSelection);
  ASSERT_EQ(d.Selected().size(), 1u);
  EXPECT_NE(d.Selected()[0], first);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  d.Choose(kSelectAll);
  d.Choose(cmd::kInvertSelection);
  EXPECT_TRUE(d.Selected().empty());
  EXPECT_FALSE(d.doc->HasSelection());

  // Similar: both rectangles are paths.
  EXPECT_FALSE(d.MenuAction(cmd::kSelectSimilar)->isEnabled()) << "nothing selected";
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  d.Choose(cmd::kSelectSimilar);
  EXPECT_EQ(d.Selected().size(), 2u);
}

TEST(SelectionWindow, DuplicateDeleteAndLockAreStepsOfTheDrawing) {
  SelectionWindow d("selection_edit");
  d.DrawTwo();
  d.Choose(kDeselectAll);
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  const auto before = d.doc->StoreToBytes();
  // Edition > Dupliquer: a copy in place, one step.
  d.Choose(cmd::kDuplicate);
  ASSERT_EQ(d.Live().size(), 3u);
  int same = 0;
  for (SElem* e : d.Live()) same += EditingWindow::Box(e) == EditingWindow::Box(d.Selected().at(0)) ? 1 : 0;
  EXPECT_EQ(same, 2) << "the copy lies on its original";
  d.UndoRedoUndo(before, "duplicate");

  d.ChooseInContext(kSelectionMenu, cmd::kDeleteSelection);
  EXPECT_EQ(d.Live().size(), 1u);
  EXPECT_FALSE(d.MenuAction(cmd::kDuplicate)->isEnabled());
  d.UndoRedoUndo(before, "delete");

  // Lock: deselected, kept in the file, and modified; UnLock frees it.
  d.child->Document().SetModified(false);
  d.doc->SetModified(FALSE);
  d.Choose(kSelectAll);
  d.ChooseInContext(kSelectionMenu, cmd::kLock);
  EXPECT_TRUE(d.Selected().empty());
  EXPECT_TRUE(d.doc->IsModified());
  for (SElem* e : d.Live()) EXPECT_TRUE(e->IsLocked());
  d.Choose(kSelectAll);
  EXPECT_TRUE(d.Selected().empty()) << "locked elements are not selected";
  d.ChooseInContext(kSelectionMenu, cmd::kUnlock);
  for (SElem* e : d.Live()) EXPECT_FALSE(e->IsLocked());
  d.Choose(kSelectAll);
  EXPECT_EQ(d.Selected().size(), 2u);
}

TEST(SelectionWindow, ReferencePointsTakeTheSelectionToTheMarkedCorner) {
  SelectionWindow d("selection_markers");
  d.DrawTwo();
  d.Choose(kDeselectAll);
  QAction* add = d.BarButton(Bar::kRegister, cmd::kAddMarker);
  QAction* go = d.BarButton(Bar::kRegister, cmd::kGoToMarker);
  QAction* remove = d.BarButton(Bar::kRegister, cmd::kRemoveMarker);
  ASSERT_TRUE(add && go && remove);
  for (QAction* a : {add, go, remove}) {
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_FALSE(a->toolTip().trimmed().isEmpty());
    EXPECT_FALSE(a->isEnabled());
  }
  // A reference point at the small rectangle's lower-left corner.
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  ASSERT_EQ(d.Selected().size(), 1u);
  SElem* marked = d.Selected()[0];
  SElem* other = marked == d.small ? static_cast<SElem*>(d.big) : d.small;
  const CRect corner = EditingWindow::Box(marked);
  d.Trigger(d.BarButton(Bar::kRegister, cmd::kAddMarker), cmd::kAddMarker);
  ASSERT_EQ(d.doc->m_markers.size(), 1u);
  EXPECT_EQ(d.doc->m_markers[0], CPoint(corner.left, corner.top));

  // The other rectangle goes there, in one step (2435).
  d.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
  ASSERT_EQ(d.Selected()[0], other);
  const CRect size = EditingWindow::Box(other);
  d.Trigger(d.BarButton(Bar::kRegister, cmd::kGoToMarker), cmd::kGoToMarker);
  const CRect moved = EditingWindow::Box(other);
  EXPECT_EQ(moved.left, corner.left);
  EXPECT_EQ(moved.top, corner.top);
  EXPECT_EQ(moved.Width(), size.Width());
  EXPECT_TRUE(d.doc->GetUndoMenuText().Find("position") >= 0);
  // The move is undone and redone; the reference points themselves are not
  // part of the history.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(EditingWindow::Box(other), size);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(EditingWindow::Box(other), moved);
  EXPECT_EQ(d.doc->m_markers.size(), 1u);

  // Removed: the buttons grey again; the file keeps what is left.
  d.Trigger(d.BarButton(Bar::kRegister, cmd::kRemoveMarker), cmd::kRemoveMarker);
  EXPECT_TRUE(d.doc->m_markers.empty());
  EXPECT_FALSE(d.BarButton(Bar::kRegister, cmd::kGoToMarker)->isEnabled());
}

TEST(SelectionWindow, DuplicatePathsAndSmallerPathsAreErasedInOneStep) {
  SelectionWindow d("selection_cleanup");
  d.DrawTwo();
  d.Choose(kDeselectAll);
  {
    ScopedMessageRecorder messages;
    d.Choose(cmd::kEraseDuplicatePaths);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(48));
  }
  d.Choose(kSelectAll);
  d.Choose(cmd::kDuplicate);  // every path twice
  ASSERT_EQ(d.Live().size(), 4u);
  const auto twice = d.doc->StoreToBytes();
  {
    ScopedMessageRecorder messages;
    d.Choose(cmd::kEraseDuplicatePaths);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "2 chemin(s) en double effacé(s).");
  }
  EXPECT_EQ(d.Live().size(), 2u);
  EXPECT_NE(EditingWindow::Box(d.Live()[0]), EditingWindow::Box(d.Live()[1]));
  d.UndoRedoUndo(twice, "duplicate paths");

  // The big rectangle selected: the small ones go, the big ones stay.
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_EQ(d.Live().size(), 2u);
  const auto two = d.doc->StoreToBytes();
  if (d.doc->HasSelection()) d.Choose(kDeselectAll);
  QAction* smaller = d.BarButton(Bar::kErase, cmd::kEraseSmallerPaths);
  ASSERT_NE(smaller, nullptr);
  EXPECT_FALSE(smaller->icon().isNull());
  EXPECT_FALSE(smaller->isEnabled()) << "no path selected";
  SElem* widest = d.Live()[0];
  for (SElem* e : d.Live())
    if (EditingWindow::Box(e).Width() > EditingWindow::Box(widest).Width()) widest = e;
  for (SElem* e : d.Live()) e->Select(e == widest ? TRUE : FALSE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  SElem* kept = d.Selected().at(0);
  d.Trigger(d.BarButton(Bar::kErase, cmd::kEraseSmallerPaths), cmd::kEraseSmallerPaths);
  ASSERT_EQ(d.Live().size(), 1u);
  EXPECT_EQ(d.Live()[0], kept);
  d.UndoRedoUndo(two, "smaller paths");
}

TEST(SelectionWindow, AssociateFillsTheDrawingTemplateAndDissociateTakesItOut) {
  SelectionWindow d("selection_templates");
  d.DrawTwo();
  d.Choose(kSelectAll);
  d.Choose(33146);  // Grouper: the drawing a frame can hold
  ASSERT_EQ(d.Live().size(), 1u);
  ASSERT_TRUE(d.Live()[0]->IsPicture());
  auto* frame = new CTemplate(1000, 1000, 30000, 20000);
  frame->m_kind = CTemplate::kDrawing;
  d.doc->AddElement(frame, true);
  d.Choose(kSelectAll);
  ASSERT_EQ(d.Selected().size(), 2u);
  const auto before = d.doc->StoreToBytes();

  d.ChooseInContext(kSelectionMenu, cmd::kAssociate);
  EXPECT_TRUE(frame->HasContent());
  EXPECT_FALSE(frame->IsSelected());
  EXPECT_TRUE(d.doc->IsModified());
  d.UndoRedoUndo(before, "associate");
  EXPECT_FALSE(frame->HasContent());

  // Filled again, then emptied: its drawing comes out just after it.
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  ASSERT_TRUE(frame->HasContent());
  d.Choose(kDeselectAll);
  frame->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto filled = d.doc->StoreToBytes();
  d.ChooseInContext(kSelectionMenu, cmd::kDissociate);
  EXPECT_FALSE(frame->HasContent());
  const auto live = d.Live();
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[1], frame);
  EXPECT_TRUE(live[2]->IsPicture());
  EXPECT_TRUE(live[2]->IsSelected());
  d.UndoRedoUndo(filled, "dissociate");
  EXPECT_TRUE(frame->HasContent());
}

// A big plate and, in front of it, a small tag inside the plate's box. The
// plate clicked, then the tag Shift+clicked: the click falls inside the
// plate's selection box, and both are selected. A Shift+click on what is
// already selected keeps the selection.
TEST(SelectionWindow, ShiftClickInsideTheSelectionBoxAddsToTheSelection) {
  SelectionWindow d("selection_shift_inside");
  EPath* plate = d.DrawRectangle(QPoint(60, 60), QPoint(460, 300));
  EPath* tag = d.DrawRectangle(QPoint(200, 120), QPoint(300, 180));
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(plate, tag);
  d.Choose(33089);  // the selection tool
  d.Click(QPoint(100, 250));
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{plate});
  d.ShiftClick(QPoint(250, 150));
  EXPECT_EQ(d.Selected().size(), 2u);
  EXPECT_TRUE(plate->IsSelected());
  EXPECT_TRUE(tag->IsSelected());
  d.ShiftClick(QPoint(250, 150));
  EXPECT_EQ(d.Selected().size(), 2u);
}

// A tag selected, then a Shift+click on an emptied frame beside it, on its
// outline or in its empty middle: either adds the frame, as a plain click
// there would pick it. (A press with Shift held is not kept to outlines, so
// a Shift+click never drops the selection for a rubber band of nothing.)
TEST(SelectionWindow, ShiftClickOnAnEmptiedFrameAddsItOnItsOutlineAndInside) {
  struct Row {
    const char* what;
    QPoint at;
  };
  const Row rows[] = {{"on its outline", QPoint(260, 120)}, {"in its empty middle", QPoint(360, 120)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SelectionWindow d("selection_shift_frame");
    d.DrawTwo();
    d.Choose(33089);  // the selection tool
    d.Click(QPoint(360, 120));
    ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.big});
    ASSERT_NE(d.BarButton(Bar::kColour, cmd::kUnfillSelection), nullptr);
    d.BarButton(Bar::kColour, cmd::kUnfillSelection)->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(d.big->IsFilled());
    d.Click(QPoint(90, 220));
    ASSERT_EQ(d.Selected(), std::vector<SElem*>{d.small});
    d.ShiftClick(row.at);
    EXPECT_EQ(d.Selected(), (std::vector<SElem*>{d.small, d.big}));
  }
}

// An unfilled frame round a tag and a badge. A press in the frame's empty
// middle picks the frame; with Shift held, the press starts a rubber band
// there instead, and the band drawn round the tag selects the tag alone (the
// band replaces the selection, the badge selected before included). Released
// where it was pressed, the Shift+press still adds the frame.
TEST(SelectionWindow, AShiftPressInsideAnUnfilledFrameStartsARubberBand) {
  SelectionWindow d("selection_shift_band");
  EPath* frame = d.DrawRectangle(QPoint(60, 60), QPoint(460, 300));
  EPath* tag = d.DrawRectangle(QPoint(200, 120), QPoint(260, 160));
  EPath* badge = d.DrawRectangle(QPoint(340, 200), QPoint(400, 260));
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(badge, nullptr);
  ASSERT_FALSE(frame->IsFilled());
  d.Choose(33089);  // the selection tool
  auto drag = [&d](QPoint a, QPoint b, Qt::KeyboardModifiers mods) {
    for (int i = 0; i <= 5; ++i) {
      const QEvent::Type type = i == 0 ? QEvent::MouseButtonPress : i == 5 ? QEvent::MouseButtonRelease : QEvent::MouseMove;
      const QPoint p = i == 0 ? a : a + (b - a) * i / 4;
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent ev(type, QPointF(i == 5 ? b : p), QPointF(d.view->mapToGlobal(i == 5 ? b : p)), button, held, mods);
      QApplication::sendEvent(d.view, &ev);
    }
    QApplication::processEvents();
  };
  const QPoint inside(100, 100), roundTag(280, 180);

  d.Click(QPoint(340, 230));  // the badge's left side
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{badge});
  drag(inside, roundTag, Qt::ShiftModifier);
  EXPECT_EQ(d.Selected(), std::vector<SElem*>{tag}) << "the Shift+press inside the frame picked instead of banding";

  d.Click(QPoint(470, 320));  // the paper beside the frame
  ASSERT_TRUE(d.Selected().empty());
  drag(inside, roundTag, Qt::NoModifier);
  EXPECT_EQ(d.Selected(), std::vector<SElem*>{frame}) << "a plain press inside the frame picks it";

  d.Click(QPoint(340, 230));
  ASSERT_EQ(d.Selected(), std::vector<SElem*>{badge});
  d.ShiftClick(inside);
  EXPECT_EQ(d.Selected(), (std::vector<SElem*>{frame, badge}));
}

// A word turned into letter paths, given a 2 mm cut line from "Outils >
// Contour", then taken with marquees from each corner: a band round the
// letters but inside the cut lines takes every letter and no cut line; a
// band round the cut lines takes them all. In a TrueType face and in the
// program's vector font.
TEST(SelectionWindow, AMarqueeRoundLettersGivenACutLineTakesEveryLetterFromAnyCorner) {
  for (const bool vectorFont : {false, true}) {
    SCOPED_TRACE(vectorFont ? "vector font" : "TrueType face");
    RoadWindow w("selection_marquee_letters");
    ScopedMessageRecorder messages;
    ResetTextSettings();
    // The program puts its standard vector font in the font folder when it
    // starts; without it new lettering is in a TrueType face.
    const fs::path folder = CDocFonts::VectorFontFolder();
    if (vectorFont) {
      fs::create_directories(folder);
      for (const char* f : {"Helve.vlm", "Helveind.vlm"})
        fs::copy_file(fonts::ShippedFontFolder() / f, folder / f, fs::copy_options::overwrite_existing);
    } else {
      for (const char* f : {"Helve.vlm", "Helveind.vlm"}) fs::remove(folder / f);
    }
    InitTextFontSettings();
    ASSERT_EQ(TextSettings().fontKind, vectorFont ? 0 : 1);
    ETextLine* word = w.TypeText(w.Dev(CPoint(4000, 24000)), "SOLDES");
    ASSERT_NE(word, nullptr);
    const CRect wordBox = w.Box(word);
    w.Click(w.Dev(CPoint(wordBox.left + 300, (wordBox.top + wordBox.bottom) / 2)));
    ASSERT_EQ(w.Selected().size(), 1u);
    w.Choose(cmd::kTextToPaths);
    const std::vector<SElem*> letters = w.Selected();
    ASSERT_GE(letters.size(), 6u);
    CRect lettersBox = w.Box(letters.front());
    for (SElem* e : letters) lettersBox.UnionRect(lettersBox, w.Box(e));
    CContourPanel* contour = w.ContourPanelAt("2");
    ASSERT_NE(contour, nullptr);
    QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<SElem*> cutLines;
    CRect all = lettersBox;
    for (SElem* e : w.Live())
      if (std::find(letters.begin(), letters.end(), e) == letters.end()) {
        cutLines.push_back(e);
        all.UnionRect(all, w.Box(e));
      }
    ASSERT_FALSE(cutLines.empty());
    const int grown = static_cast<int>(std::lround(2 / 25.4 * 10000));
    ASSERT_NEAR(all.left, lettersBox.left - grown, 60);
    struct Row {
      const char* what;
      CRect band;  // drawing units
      bool cutLinesToo;
    };
    // Half a cut line's width round the letters: the band's corners lie
    // between the letters' corners and the cut lines' rounded ones.
    CRect round = lettersBox;
    round.InflateRect(grown / 2, grown / 2);
    CRect wide = all;
    wide.InflateRect(300, 300);
    const Row rows[] = {{"round the letters", round, false}, {"round the cut lines", wide, true}};
    for (const Row& row : rows)
      for (int corner = 0; corner < 4; ++corner) {
        SCOPED_TRACE(std::string(row.what) + ", from corner " + std::to_string(corner));
        CPoint from(row.band.left, row.band.top), to(row.band.right, row.band.bottom);
        if (corner & 1) std::swap(from.x, to.x);
        if (corner & 2) std::swap(from.y, to.y);
        w.Click(QPoint(w.view->width() - 10, w.view->height() - 10));  // on the paper: nothing selected
        ASSERT_TRUE(w.Selected().empty());
        w.Drag(w.Dev(from), w.Dev(to));
        for (SElem* e : letters) EXPECT_TRUE(e->IsSelected());
        for (SElem* e : cutLines) EXPECT_EQ(e->IsSelected() != 0, row.cutLinesToo);
      }
    EXPECT_EQ(messages.Count(), 0u);
  }
}

// A plate selected, then a Shift+click near a filled circle's edge. The
// circle is hit inside its disc, whose pixels run from its box's left and
// top edges up to, not including, its right and bottom ones: a Shift+click
// on the disc's outermost pixels adds the circle. The drawing point of the
// box's right edge lies just off the disc, and a Shift+click there, as on
// the bare paper, is a rubber band of nothing, which replaces the selection.
TEST(SelectionWindow, ShiftClickAtAFilledCirclesEdgeAddsItOnlyOnItsDisc) {
  SelectionWindow d("selection_shift_circle");
  d.SwitchFillOn();
  EPath* plate = d.DrawRectangle(QPoint(60, 60), QPoint(160, 120));
  ASSERT_NE(plate, nullptr);
  d.Choose(kCircleTool);
  d.Drag(d.Dev(CPoint(58000, 22000)), d.Dev(CPoint(74000, 6000)));
  SElem* circle = d.Live().back();
  ASSERT_TRUE(circle->IsCircle());
  ASSERT_TRUE(circle->IsFilled());
  const CRect box = d.Box(circle);
  CRect disc = d.view->View().DocToDevRect(box.left, box.top, box.right, box.bottom);
  disc.NormalizeRect();
  const QPoint centre((disc.left + disc.right) / 2, (disc.top + disc.bottom) / 2);
  ASSERT_GT(disc.Width(), 100);
  struct Row {
    const char* what;
    QPoint at;
    bool added;
  };
  const Row rows[] = {
      {"leftmost pixel", QPoint(disc.left, centre.y()), true},
      {"rightmost pixel", QPoint(disc.right - 1, centre.y()), true},
      {"top pixel", QPoint(centre.x(), disc.top), true},
      {"bottom pixel", QPoint(centre.x(), disc.bottom - 1), true},
      {"the box's right edge", d.Dev(CPoint(box.right, (box.top + box.bottom) / 2)), false},
      {"the box's bottom edge", QPoint(centre.x(), disc.bottom), false},
      {"the paper beside it", QPoint(disc.right + 20, centre.y()), false},
  };
  d.Choose(33089);  // the selection tool
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    d.Click(QPoint(20, d.view->height() - 10));  // on the paper: nothing selected
    d.Click(QPoint(100, 90));
    ASSERT_EQ(d.Selected(), std::vector<SElem*>{plate});
    d.ShiftClick(row.at);
    if (row.added)
      EXPECT_EQ(d.Selected(), (std::vector<SElem*>{plate, circle}));
    else
      EXPECT_TRUE(d.Selected().empty());
  }
}

// A drag on the selection frame's rotation handle passes through the
// rotation tool and back: a selection bar the user closed stays closed,
// and the selection is turned.
TEST(SelectionWindow, TheRotationHandleLeavesAClosedSelectionBarClosed) {
  SelectionWindow d("selection_rotation_bar");
  d.DrawTwo();
  d.Choose(kSelectAll);
  d.Choose(33089);  // the selection tool
  d.frame->ShowControlBar(Bar::kSelection, false);
  ASSERT_FALSE(d.frame->IsBarVisible(Bar::kSelection));
  SSelTracker* tracker = d.view->View().GetTracker();
  ASSERT_NE(tracker, nullptr);
  const CRect handle = tracker->GetRotationHandleRect();
  ASSERT_FALSE(handle.IsRectEmpty());
  const CRect before = EditingWindow::Box(d.big);
  const QPoint press(handle.CenterPoint().x, handle.CenterPoint().y);
  d.Drag(press, press + QPoint(60, 80));
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_NE(EditingWindow::Box(d.big), before) << "the drag turned nothing";
  EXPECT_FALSE(d.frame->IsBarVisible(Bar::kSelection));
}

}  // namespace selection_gui_test
