/*
 * Exercises the undo history of SDoc: edits become numbered steps, Undo and Redo carry elements
 * between states, and a limit drops the oldest steps. Elements hold their own m_undoList and
 * m_redoList, filled with clones or compact CUndo records tagged with a step number, while the
 * document counts the steps and keeps a label for each. A state is recorded before the change is
 * applied, so Undo has something to go back to. The later tests feed the same random operations to
 * two documents, one of which walks all its elements at each trim, and compare the results as
 * text. The limit and the image switch are globals, so tests that set them hold a
 * DocSettingsScope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>

#include "document/tests/test_support.h"
#include "document/undo_record.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace undo_test {

namespace {

// Common ground for the document tests: one document, one fake view and a counter for box numbers,
// all made afresh for each test. The language is set before each test because the expected menu
// texts are compared word for word.
class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStringLanguage("en"); }
  void TearDown() override { SetStringLanguage(""); }

  // The box is handed to the document and the raw pointer returned is for inspection. With newStep
  // false the insertion joins the current step instead of opening one. The pointer dangles once a
  // trim or a purge deletes the box.
  TestBox* Add(int l, int b, int r, int t, bool newStep = true) {
    auto* box = new TestBox(l, b, r, t);
    // Numbers start at 1 because the counter is raised first, which leaves 0 for boxes made
    // without Add. The blank text test relies on that.
    box->m_id = ++m_next;
    doc.AddElement(box, newStep);
    return box;
  }
  // Selecting takes two calls: Select marks the element, and AddSelectionKind brings the
  // document's mask of selected kinds up to date. The DeselectAll before them makes sure that the
  // recording calls that follow see this one element.
  void SelectOnly(SElem* e) {
    doc.DeselectAll(&view);
    e->Select(TRUE);
    doc.AddSelectionKind(e);
  }

  // Members are destroyed in reverse order, so the document goes first, then the view, and the
  // settings scope last. The settings in force therefore outlive the document's own cleanup.
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  int m_next = 0;
};

TEST_F(UndoTest, InsertionIsOneStepThatUndoErasesAndRedoRestores) {
  TestBox* a = Add(0, 0, 1000, 1000);
  EXPECT_EQ(doc.m_undoStep, 1);
  ASSERT_EQ(doc.m_undoLabels, std::vector<UINT>{IDS_UNDO_INSERT});
  EXPECT_EQ(a->m_stepNumber, 1);
  EXPECT_EQ(a->m_labelId, static_cast<int>(IDS_UNDO_INSERT));
  ASSERT_EQ(a->m_undoList.size(), 1u);
  // The snapshot holds the state before the insertion, when the box was not in the drawing, so it
  // is marked erased. Undo brings that state back: the box stays in the list and only its flag
  // changes.
  EXPECT_TRUE(a->m_undoList.back()->m_erased);
  EXPECT_TRUE(doc.IsModified());

  doc.Undo(&view);
  EXPECT_TRUE(a->m_erased);
  EXPECT_FALSE(a->IsSelected());
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_EQ(doc.m_redoSteps, 1);
  // The label list covers undone steps as well, so its size is m_undoStep plus m_redoSteps: here 0
  // + 1. Redo takes its name from the entry at index m_undoStep.
  EXPECT_EQ(doc.m_undoLabels.size(), 1u);  // kept for Redo

  doc.Redo(&view);
  EXPECT_FALSE(a->m_erased);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(doc.m_selectionKinds, 0) << "the test box is no kind the mask knows";
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_redoSteps, 0);
}

// An undo or redo without a step must return before it touches the selection or the view. The box
// is selected beforehand so that a stray deselection would show, and the view must have seen
// neither a tracker discard nor an invalidation.
TEST_F(UndoTest, UndoAndRedoWithNothingToDoChangeNothing) {
  TestBox* a = Add(0, 0, 100, 100, false);
  a->Select(TRUE);
  doc.m_undoStep = 0;
  doc.Undo(&view);
  doc.Redo(&view);
  EXPECT_TRUE(a->IsSelected());
  EXPECT_FALSE(a->m_erased);
  EXPECT_EQ(view.trackerDiscards, 0);
  EXPECT_TRUE(view.invalidated.empty());
}

TEST_F(UndoTest, ElementListInsertedInOneStepIsUndoneTogether) {
  SElemList list;
  for (int i = 0; i < 3; ++i) list.push_back(new TestBox(i * 1000, 0, i * 1000 + 500, 500));
  // The pointers are copied out first because AddElementList takes the elements over and leaves
  // the list empty.
  const auto added = Order(list);
  doc.AddElementList(list, true);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_undoLabels.size(), 1u);
  doc.Undo(&view);
  for (SElem* e : added) EXPECT_TRUE(e->m_erased);
  doc.Redo(&view);
  for (SElem* e : added) EXPECT_FALSE(e->m_erased);
}

// A snapshot is stored even without a new step and takes the current number, here 0. Undo stops at
// once when the counter is 0, so that snapshot cannot be reached and the box stays in the drawing.
TEST_F(UndoTest, InsertionWithoutStepAtStepZeroKeepsUnreachableSnapshot) {
  TestBox* a = Add(0, 0, 100, 100, false);
  ASSERT_EQ(a->m_undoList.size(), 1u);
  EXPECT_EQ(a->m_undoList.back()->m_stepNumber, 0);
  EXPECT_EQ(doc.m_undoStep, 0);
  doc.Undo(&view);
  EXPECT_FALSE(a->m_erased);
}

// With a limit of 3 the fourth insertion drops step 1 and lowers the rest by one, so steps 2, 3, 4
// become 1, 2, 3. Element numbers, snapshot numbers and labels must all shift together, or an undo
// would look for records under the wrong step.
TEST_F(UndoTest, TrimDropsOldestStepAndRenumbers) {
  g_undoLimit = 3;
  std::vector<TestBox*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(Add(i * 1000, 0, i * 1000 + 500, 500));
  EXPECT_EQ(doc.m_undoStep, 3);
  EXPECT_EQ(doc.m_undoLabels.size(), 3u);
  // The first insertion can no longer be undone; the others moved down one step.
  EXPECT_EQ(boxes[0]->m_stepNumber, 0);
  EXPECT_TRUE(boxes[0]->m_undoList.empty());
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(boxes[i]->m_stepNumber, i) << i;
    ASSERT_EQ(boxes[i]->m_undoList.size(), 1u);
    EXPECT_EQ(boxes[i]->m_undoList.back()->m_stepNumber, i);
  }
  // Five undos for three steps: the two spare ones must do nothing, and the first box survives
  // because its insertion was forgotten.
  for (int i = 0; i < 5; ++i) doc.Undo(&view);
  EXPECT_FALSE(boxes[0]->m_erased);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(boxes[i]->m_erased);
}

// An erased element stays in the list only as long as some step can bring it back. Once the step
// that erased it is dropped, the element has to leave the list for good.
TEST_F(UndoTest, TrimDeletesElementErasedInDroppedStep) {
  g_undoLimit = 2;
  TestBox* a = Add(0, 0, 100, 100);                           // step 1
  doc.SaveElementForUndo(a, true, IDS_UNDO_ERASE, true);      // step 2
  EXPECT_TRUE(a->m_erased);
  Add(200, 0, 300, 100);                                      // step 3 -> step 1 dropped
  EXPECT_EQ(doc.m_undoStep, 2);
  // Dropping step 1 turns the erasure from step 2 into step 1, so the box is still needed: the
  // list holds it, erased, and the new one.
  EXPECT_EQ(a->m_stepNumber, 1);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  Add(400, 0, 500, 100);                                      // the erasure is dropped now
  EXPECT_EQ(doc.m_elements.size(), 2u);
  // The pointer is only compared, not followed, since the box may be gone. The box just added was
  // allocated while the old one was still in the list, so the two addresses cannot coincide.
  EXPECT_EQ(std::count(doc.m_elements.begin(), doc.m_elements.end(), a), 0);
}

// Add asks for a new step, yet with a limit of 0 neither a step nor a label remains after it. The
// box itself must stay, as only its history is dropped.
TEST_F(UndoTest, LimitZeroKeepsNoHistory) {
  g_undoLimit = 0;
  TestBox* a = Add(0, 0, 100, 100);
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_TRUE(doc.m_undoLabels.empty());
  doc.Undo(&view);
  EXPECT_FALSE(a->m_erased);
}

// A recording call that finds nothing to record must leave no trace. It may not leave an empty
// step behind, and it may not throw away the redoable step either, although a real new step would.
// The counts at that point are one step, one redo and two labels.
TEST_F(UndoTest, EmptyStepIsWithdrawn) {
  TestBox* a = Add(0, 0, 100, 100);
  Add(200, 0, 300, 100);
  doc.Undo(&view);  // one undone step remains redoable
  doc.DeselectAll(&view);
  const auto labels = doc.m_undoLabels;
  const int step = doc.m_undoStep;
  const int redo = doc.m_redoSteps;
  // Nothing selected: nothing recorded, the step is given back.
  doc.SaveSelectionForUndo(false, IDS_UNDO_MOVE, true);
  doc.SaveSelectionMoveForUndo(0, 0, 10, 10, false, IDS_UNDO_POSITION, true);
  doc.SaveSelectionScaleForUndo(2.0, 2.0, false, IDS_UNDO_TRANSFORM, true);
  EXPECT_EQ(doc.m_undoStep, step);
  EXPECT_EQ(doc.m_undoLabels, labels);
  EXPECT_EQ(doc.m_redoSteps, redo);
  // An erased element is not recorded either.
  a->m_erased = 1;
  doc.SaveElementForUndo(a, false, IDS_UNDO_MOVE, true);
  EXPECT_EQ(doc.m_undoStep, step);
  EXPECT_EQ(doc.m_undoLabels, labels);
}

// Four insertions and three undos leave one step and three redoable ones. The move then becomes
// step 2, and the three labels after the first must go before its own is added, or Redo would name
// steps that no longer exist.
TEST_F(UndoTest, NewChangeAfterUndosDropsRedoableSteps) {
  std::vector<TestBox*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(Add(i * 1000, 0, i * 1000 + 500, 500));
  for (int i = 0; i < 3; ++i) doc.Undo(&view);
  EXPECT_EQ(doc.m_redoSteps, 3);
  EXPECT_EQ(doc.m_undoLabels.size(), 4u);
  SelectOnly(boxes[0]);
  doc.MoveSelection(0, 0, 100, 0, true);
  EXPECT_EQ(doc.m_redoSteps, 0);
  EXPECT_EQ(doc.m_undoStep, 2);
  EXPECT_EQ(doc.m_undoLabels, (std::vector<UINT>{IDS_UNDO_INSERT, IDS_UNDO_MOVE}));
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(boxes[i]->m_redoList.empty());
  // This Redo must do nothing: the redo histories of the other boxes were emptied with the new
  // step, so they stay erased.
  doc.Redo(&view);
  EXPECT_TRUE(boxes[1]->m_erased);
}

// Insertions one after the other drop every redo history each time, also
// after an undo that came between them and for an element that arrives
// with a history of its own.
TEST_F(UndoTest, EachInsertionDropsTheRedoHistoriesLeftByTheUndosBeforeIt) {
  std::vector<TestBox*> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back(Add(i * 1000, 0, i * 1000 + 500, 500));
  doc.Undo(&view);
  doc.Undo(&view);
  ASSERT_FALSE(boxes[1]->m_redoList.empty());
  ASSERT_FALSE(boxes[2]->m_redoList.empty());
  TestBox* d = Add(5000, 0, 5500, 500);
  EXPECT_TRUE(boxes[1]->m_redoList.empty());
  EXPECT_TRUE(boxes[2]->m_redoList.empty());
  EXPECT_EQ(doc.m_redoSteps, 0);
  // A second round: the undo between two insertions leaves a history again.
  doc.Undo(&view);
  ASSERT_FALSE(d->m_redoList.empty());
  auto* arriving = new TestBox(7000, 0, 7500, 500);
  // A redo entry planted by hand on an element the document has not seen yet. Clearing only the
  // elements known from earlier undos would miss it.
  arriving->m_redoList.push_back(new TestBox(0, 0, 1, 1));
  doc.AddElement(arriving, true);
  EXPECT_TRUE(d->m_redoList.empty()) << "the undo's history went with the next insertion";
  EXPECT_TRUE(arriving->m_redoList.empty()) << "the new element's own history went too";
  // And once more without an undo between: an element arriving with a
  // history after the others were cleared.
  auto* another = new TestBox(9000, 0, 9500, 500);
  another->m_redoList.push_back(new TestBox(0, 0, 1, 1));
  // AppendElement puts the box in the list without opening a step, so its planted redo entry stays
  // until the next real insertion, which has to find it.
  doc.AppendElement(another);
  doc.AddElement(new TestBox(11000, 0, 11500, 500), true);
  EXPECT_TRUE(another->m_redoList.empty());
  doc.Redo(&view);
  EXPECT_TRUE(boxes[1]->m_erased && boxes[2]->m_erased) << "nothing left to redo";
}

// The Undo text is the label of the current step as it stands. The Redo text is built from the
// undo label of the next step: the action name is kept, while the verb and the key are replaced.
TEST_F(UndoTest, MenuTexts) {
  EXPECT_EQ(doc.GetUndoMenuText(), "");
  EXPECT_EQ(doc.GetRedoMenuText(), "&Redo\tCtrl+Y");
  Add(0, 0, 100, 100);
  EXPECT_EQ(doc.GetUndoMenuText(), "&Undo   Insert element\tCtrl+Z");
  doc.Undo(&view);
  EXPECT_EQ(doc.GetUndoMenuText(), "");
  EXPECT_EQ(doc.GetRedoMenuText(), "&Redo   Insert element\tCtrl+Y");

  struct Case {
    UINT label;
    const char* redo;
  };
  const Case cases[] = {
      {2474, "&Redo   Move\tCtrl+Y"},
      {2477, "&Redo   Mirror\tCtrl+Y"},
      // A label without its key keeps its whole name; one without a name
      // gives Redo alone, not a word cut short.
      {61449, "&Redo Image transformation\tCtrl+Y"},
      {2652, "&Redo\tCtrl+Y"},
      {2431, "&Redo\tCtrl+Y"},
  };
  for (const Case& c : cases) {
    // One label, no step done and one to redo put this label at the position Redo reads, so any
    // label can be tried without performing its action.
    doc.m_undoLabels = {c.label};
    doc.m_undoStep = 0;
    doc.m_redoSteps = 1;
    EXPECT_EQ(doc.GetRedoMenuText(), c.redo) << c.label;
  }
}

TEST_F(UndoTest, LabelsNameTheirOwnKeys) {
  // Undo is Ctrl+Z and Redo Ctrl+Y in both languages; the segment and arc
  // tools name their steps in French too.
  struct Case {
    const char* lang;
    UINT id;
    const char* text;  // UTF-8
  };
  // Two French literals are split after \xA9 because a hexadecimal escape takes in as many
  // hexadecimal digits as follow. In "\xA9ation" the a would become part of the escape, as would
  // the c of "cision"; letters such as t, l or m end it by themselves.
  const Case cases[] = {
      {"en", 2431, "&Undo\tCtrl+Z"},
      {"fr", 2431, "&Annule\tCtrl+Z"},
      {"en", 2625, "&Redo\tCtrl+Y"},
      {"fr", 2625, "&R\xC3\xA9tablir\tCtrl+Y"},
      {"en", 2642, "&Undo   Add segment\tCtrl+Z"},
      {"fr", 2642, "&Annule   Ajouter segment\tCtrl+Z"},
      {"en", 2643, "&Undo   Add arc\tCtrl+Z"},
      {"fr", 2643, "&Annule   Ajouter arc\tCtrl+Z"},
      {"fr", 2636, "&Annule   Couper vers le presse-papiers\tCtrl+Z"},
      {"fr", 2438, "&Annule   Insertion d'un \xC3\xA9l\xC3\xA9ment\tCtrl+Z"},
      // Every step is named in French in the French table.
      {"fr", 2406, "&Annule   Effacement\tCtrl+Z"},
      {"fr", 2626, "&Annule   Changement de couleur\tCtrl+Z"},
      {"fr", 2627, "&Annule   Cr\xC3\xA9" "ation de groupe\tCtrl+Z"},
      {"fr", 2652, "&Annule   Outil de pr\xC3\xA9" "cision\tCtrl+Z"},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.lang);
    EXPECT_EQ(LoadStringId(c.id).ToUtf8(), c.text) << c.lang << " " << c.id;
  }
  // The Redo text must also be put together correctly from French labels, where the verb has
  // another length than in English and the name contains accented letters.
  SetStringLanguage("fr");
  Add(0, 0, 100, 100);
  doc.Undo(&view);
  EXPECT_EQ(doc.GetRedoMenuText().ToUtf8(), "&R\xC3\xA9tablir   Insertion d'un \xC3\xA9l\xC3\xA9ment\tCtrl+Y");
  SetStringLanguage("en");
}

TEST_F(UndoTest, MoveRecordUndoesAndRedoesRepeatedly) {
  TestBox* a = Add(1000, 1000, 2000, 2000);
  SelectOnly(a);
  // This call only records; the box is moved by the next line. The two points are the start and
  // end of the move, here a shift of 2000 by 1000, and both calls must be given the same ones.
  doc.SaveSelectionMoveForUndo(1000, 1000, 3000, 2000, false, IDS_UNDO_POSITION, true);
  a->Move(1000, 1000, 3000, 2000);
  const CRect moved = BoundsOf(a);
  EXPECT_EQ(moved, Box(3000, 2000, 4000, 3000));

  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 2000, 2000));
  ASSERT_EQ(a->m_redoList.size(), 1u);
  // A move is undone by leaving the opposite record on the redo list, not a clone. Its points are
  // swapped, from (3000, 2000) to (1000, 1000), so applying it the same way moves the box the
  // other way. Redo leaves the opposite again, which is why the pair can be repeated without end.
  auto* inverse = dynamic_cast<CUndo*>(a->m_redoList.back());
  ASSERT_NE(inverse, nullptr);
  EXPECT_EQ(inverse->m_from, CPoint(3000, 2000));
  EXPECT_EQ(inverse->m_to, CPoint(1000, 1000));

  doc.Redo(&view);
  EXPECT_EQ(BoundsOf(a), moved);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 2000, 2000));
  doc.Redo(&view);
  EXPECT_EQ(BoundsOf(a), moved);
}

// An element that arrives in a step and is then recorded again by the same
// step (kept whole, moved, scaled, erased) leaves the drawing with one Undo
// and comes back with Redo as the step left it.
TEST_F(UndoTest, AnElementArrivedInTheStepAndRecordedAgainLeavesWithOneUndo) {
  // A way of recording an element a second time within one step. The flag tells what Redo must
  // bring back: an erased element for the erasing row, a live one for the others.
  struct Recording {
    const char* name;
    std::function<void(SDoc&, TestBox*)> record;
    bool erased;  // what the step left
  };
  const std::vector<Recording> recordings = {
      {"kept whole, then erased", [](SDoc& d, TestBox* b) { d.SaveElementForUndo(b, true, IDS_UNDO_ERASE, false); },
       true},
      {"kept whole, then moved",
       [](SDoc& d, TestBox* b) {
         d.SaveElementForUndo(b, false, IDS_UNDO_ERASE, false);
         b->Move(0, 0, 500, 0);
       },
       false},
      {"the selection kept", [](SDoc& d, TestBox*) { d.SaveSelectionForUndo(false, IDS_UNDO_ERASE, false); }, false},
      {"everything kept", [](SDoc& d, TestBox*) { d.SaveAllForUndo(false, IDS_UNDO_ERASE, false); }, false},
      {"a move recorded",
       [](SDoc& d, TestBox* b) {
         d.SaveSelectionMoveForUndo(0, 0, 700, 0, false, IDS_UNDO_POSITION, false);
         b->Move(0, 0, 700, 0);
       },
       false},
      {"a scale recorded", [](SDoc& d, TestBox*) { d.SaveSelectionScaleForUndo(2, 2, false, IDS_UNDO_ERASE, false); },
       false},
  };
  for (const Recording& r : recordings) {
    SCOPED_TRACE(r.name);
    SDoc d;
    TestBox* before = new TestBox(0, 0, 1000, 1000);
    d.AddElement(before, true);
    const int steps = d.m_undoStep;
    // This opens the step that all further calls join by passing false. The step thus holds an
    // erasure, an arrival and a second recording of the arrival.
    d.SaveElementForUndo(before, true, IDS_UNDO_ERASE, true);  // the step opens: the old one goes
    auto* arrived = new TestBox(2000, 0, 3000, 1000);
    d.AddElement(arrived, false);
    d.DeselectAll(&view);
    arrived->Select(TRUE);
    d.AddSelectionKind(arrived);
    r.record(d, arrived);
    // The second recording must not have opened a step of its own, or a single undo would take
    // back only half of the change.
    ASSERT_EQ(d.m_undoStep, steps + 1);
    const CRect left = BoundsOf(arrived);

    d.Undo(&view);
    // The element now has two records with the same step number. Undo has to end at the older one,
    // the state before the arrival, and not at the later one, in which the element was already
    // present.
    EXPECT_TRUE(arrived->m_erased);
    EXPECT_FALSE(before->m_erased);
    d.Redo(&view);
    EXPECT_EQ(arrived->m_erased != 0, r.erased);
    EXPECT_EQ(BoundsOf(arrived), left);
    EXPECT_TRUE(before->m_erased);
    // The second round checks that Redo rebuilt enough history for the step to be undone as a
    // whole again.
    d.Undo(&view);
    EXPECT_TRUE(arrived->m_erased);
    EXPECT_FALSE(before->m_erased);
  }
}

// RevertLastStep is for a step that should look as if it had not happened: the box goes back, no
// redo entry is left and the label disappears. A plain Undo would have kept the label and counted
// one step to redo.
TEST_F(UndoTest, RevertTakesStepBackWithoutRedo) {
  TestBox* a = Add(1000, 1000, 2000, 2000);
  SelectOnly(a);
  doc.SaveSelectionMoveForUndo(1000, 1000, 1500, 1000, false, IDS_UNDO_POSITION, true);
  a->Move(1000, 1000, 1500, 1000);
  doc.RevertLastStep(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 2000, 2000));
  EXPECT_TRUE(a->m_redoList.empty());
  EXPECT_EQ(doc.m_undoStep, 1);
  EXPECT_EQ(doc.m_redoSteps, 0);
  EXPECT_EQ(doc.m_undoLabels, std::vector<UINT>{IDS_UNDO_INSERT});
}

TEST_F(UndoTest, ScaleRecordWithMirrorRestoresElement) {
  TestBox* a = Add(1000, 1000, 2000, 3000);
  SelectOnly(a);
  // The factors recorded are the ones that undo the change. The box is about to be resized by -2.0
  // across, the minus sign mirroring it, so 1 / -2.0 = -0.5 is stored, along with the bounds
  // before the change.
  doc.SaveSelectionScaleForUndo(-0.5, 1.0, false, IDS_UNDO_TRANSFORM, true);
  auto* record = dynamic_cast<CUndo*>(a->m_undoList.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_oldBounds, Box(1000, 1000, 2000, 3000));
  // Mirrored, twice as wide.
  a->SetScaledBounds(-1000, 1000, 1000, 3000, -2.0, 1.0, 0);
  doc.Undo(&view);
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 2000, 3000));
  ASSERT_EQ(a->m_redoList.size(), 1u);
  // Unlike a move, which leaves a small opposite record, a resize leaves a whole copy of the
  // resized element. Redo puts back its exact bounds and computes nothing from the factors.
  EXPECT_FALSE(a->m_redoList.back()->IsUndo()) << "a resize is redone from a full clone";
  doc.Redo(&view);
  EXPECT_EQ(BoundsOf(a), Box(-1000, 1000, 1000, 3000));
}

// Copies are placed in front of the list and both copies and originals stay selected. The first
// call passes label 0, so its copy shares step 1 with the insertion; a real label opens a step.
TEST_F(UndoTest, DuplicationJoinsStepOrOpensOne) {
  TestBox* a = Add(0, 0, 100, 100);
  SelectOnly(a);
  doc.DuplicateSelection(0);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  SElem* clone = doc.m_elements.front();
  EXPECT_NE(clone, a);
  EXPECT_TRUE(clone->IsSelected());
  EXPECT_TRUE(a->IsSelected());
  EXPECT_EQ(doc.m_undoStep, 1) << "label 0 joins the current step";
  EXPECT_EQ(clone->m_stepNumber, 1);

  // The box and its copy are both selected by now, so this adds two elements and the list grows
  // from 2 to 4. Undo leaves its two copies in the list marked as erased, so the count below has
  // to skip those.
  doc.DuplicateSelection(2434);
  EXPECT_EQ(doc.m_elements.size(), 4u);
  EXPECT_EQ(doc.m_undoStep, 2);
  doc.Undo(&view);
  const auto live = std::count_if(doc.m_elements.begin(), doc.m_elements.end(),
                                  [](SElem* e) { return !e->m_erased; });
  EXPECT_EQ(live, 2);
}

// Erasing all elements is a single step, the third after two insertions, so one Undo brings both
// boxes back, and the first one comes back selected.
TEST_F(UndoTest, EraseEverythingAndBringItBack) {
  TestBox* a = Add(0, 0, 100, 100);
  TestBox* b = Add(200, 0, 300, 100);
  doc.SaveAllForUndo(true, IDS_UNDO_ERASE, true);
  EXPECT_TRUE(a->m_erased);
  EXPECT_TRUE(b->m_erased);
  EXPECT_EQ(doc.m_undoStep, 3);
  doc.Undo(&view);
  EXPECT_FALSE(a->m_erased);
  EXPECT_FALSE(b->m_erased);
  EXPECT_TRUE(a->IsSelected());
}

// CleanMemory gives up the whole history. The erased box can no longer be restored and leaves the
// list, the remaining box loses its records, and the markers are cleared with their index set to
// -1. An Undo afterwards has nothing to act on.
TEST_F(UndoTest, CleanMemoryPurgesErasedAndHistory) {
  TestBox* a = Add(0, 0, 100, 100);
  Add(200, 0, 300, 100);
  doc.SaveElementForUndo(a, true, IDS_UNDO_ERASE, true);
  doc.m_markers = {CPoint(1, 2)};
  doc.m_currentMarker = 1;
  doc.CleanMemory();
  EXPECT_EQ(doc.m_elements.size(), 1u);
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_TRUE(doc.m_undoLabels.empty());
  EXPECT_TRUE(doc.m_markers.empty());
  EXPECT_EQ(doc.m_currentMarker, -1);
  EXPECT_TRUE(doc.m_elements.front()->m_undoList.empty());
  doc.Undo(&view);
  EXPECT_EQ(doc.m_elements.size(), 1u);
}

// The return value lets a caller go on through the list after a removal. Null means either that
// the last element was removed or that the element was not in the list, in which case the list is
// unchanged.
TEST_F(UndoTest, RemoveElementReturnsFollowerOrNull) {
  TestBox* a = Add(0, 0, 100, 100);
  TestBox* b = Add(200, 0, 300, 100);
  TestBox stranger(0, 0, 1, 1);
  EXPECT_EQ(doc.RemoveElement(&stranger), nullptr);
  EXPECT_EQ(doc.m_elements.size(), 2u);
  EXPECT_EQ(doc.RemoveElement(a), b);
  EXPECT_EQ(doc.RemoveElement(b), nullptr);
  EXPECT_TRUE(doc.m_elements.empty());
}

// The front of the list is the bottom of the drawing. The first box is added without a step, so
// the three calls after it make steps 1 to 3.
TEST_F(UndoTest, InsertionPositions) {
  TestBox* a = Add(0, 0, 100, 100, false);
  auto* head = new TestBox(0, 0, 10, 10);
  doc.AddElementAtHead(head, true);
  auto* after = new TestBox(0, 0, 10, 10);
  doc.InsertElementAfter(doc.m_elements.begin(), after, true);
  EXPECT_EQ(Order(doc.m_elements), (std::vector<SElem*>{head, after, a}));
  SElemList list;
  auto* x = new TestBox(0, 0, 10, 10);
  auto* y = new TestBox(0, 0, 10, 10);
  list = {x, y};
  // The elements go to the front one after the other, so {x, y} ends as y, x. They share one step,
  // and the Undo at the end takes back both and nothing else.
  doc.AddElementListAtHead(list, true);
  EXPECT_EQ(Order(doc.m_elements), (std::vector<SElem*>{y, x, head, after, a})) << "reverse order at the bottom";
  EXPECT_EQ(doc.m_undoStep, 3);
  doc.Undo(&view);
  EXPECT_TRUE(x->m_erased);
  EXPECT_TRUE(y->m_erased);
  EXPECT_FALSE(after->m_erased);
}

// With the image switch at 0, bitmaps are edited without being recorded. Every edit still takes
// effect, but it opens no step and stores no snapshot, so Undo cannot reach it. Setting the switch
// to 1 makes the next insertion a normal step.
TEST_F(UndoTest, BitmapsFollowTheImageUndoSwitch) {
  g_nbImageUndo = 0;
  auto* bitmap = new KindBox(0, 0, 100, 100, 1);
  doc.AddElement(bitmap, true);
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_TRUE(bitmap->m_undoList.empty());
  doc.Undo(&view);
  EXPECT_FALSE(bitmap->m_erased) << "an unrecorded insertion cannot be undone";
  // Erasing it without a record still erases it, and opens no step.
  bitmap->Select(TRUE);
  doc.SaveSelectionForUndo(true, IDS_UNDO_ERASE, true);
  EXPECT_TRUE(bitmap->m_erased);
  EXPECT_EQ(doc.m_undoStep, 0);
  g_nbImageUndo = 1;
  auto* recorded = new KindBox(200, 0, 300, 100, 1);
  doc.AddElement(recorded, true);
  EXPECT_EQ(doc.m_undoStep, 1);
}

TEST_F(UndoTest, BlankTextsGoWhenTheTextToolUndoes) {
  // The test for blank texts is a static hook shared by all documents. Here number 0 counts as
  // blank, which fits the two boxes left unnumbered. The hook must be put back before the test
  // ends, or later tests would lose their unnumbered boxes.
  SDoc::s_isBlankText = [](SElem* e) { return static_cast<TestBox*>(e)->m_id == 0; };
  auto* blank = new KindBox(0, 0, 100, 100, 2);
  auto* kept = new KindBox(0, 0, 100, 100, 2);
  auto* written = new KindBox(0, 0, 100, 100, 2);
  written->m_id = 5;
  doc.AppendElement(blank);
  doc.AppendElement(kept);
  doc.AppendElement(written);
  Add(500, 0, 600, 100);
  // This box is as blank as the first one, but a redo entry still refers to its state. Removing it
  // would break a later Redo, so the purge must leave it.
  kept->m_redoList.push_back(new TestBox(0, 0, 1, 1));
  // The blank texts are purged on Undo because the view reports the text tool as active; the view
  // counts that the tool was left once.
  view.toolId = 3;
  doc.Undo(&view);
  SDoc::s_isBlankText = [](SElem*) { return false; };
  EXPECT_EQ(view.textLeaves, 1);
  EXPECT_EQ(std::count(doc.m_elements.begin(), doc.m_elements.end(), blank), 0);
  EXPECT_EQ(std::count(doc.m_elements.begin(), doc.m_elements.end(), kept), 1) << "redo history keeps it";
  EXPECT_EQ(std::count(doc.m_elements.begin(), doc.m_elements.end(), written), 1);
}

TEST_F(UndoTest, MergeOfEmptyImportPutsHeldBack) {
  TestBox* a = Add(0, 0, 100, 100, false);
  a->Select(TRUE);
  // Cleared so that the later check shows that holding and merging mark the document as modified
  // even though nothing was imported.
  doc.SetModifiedFlag(FALSE);
  // Holding moves the elements aside into m_holdList and leaves the document's own list empty for
  // an import. None arrives here, so the merge returns a null rectangle and puts the held elements
  // back.
  doc.HoldElements();
  const CRect r = doc.MergeHeldElements(1, nullptr);
  EXPECT_TRUE(r.IsRectNull());
  EXPECT_EQ(Order(doc.m_elements), std::vector<SElem*>{a});
  EXPECT_TRUE(a->IsSelected()) << "the selection stays as the held elements had it";
  EXPECT_TRUE(doc.IsModified());
  // A second hold without merge appends after the held ones.
  auto* b = new TestBox(0, 0, 10, 10);
  // The first box is set aside again, a new one is added and held as well. The second hold must
  // append to the held list; replacing it would lose the first box.
  doc.HoldElements();
  doc.AppendElement(b);
  doc.HoldElements();
  EXPECT_EQ(Order(doc.m_holdList), (std::vector<SElem*>{a, b}));
  doc.MergeHeldElements(0, nullptr);
  EXPECT_EQ(Order(doc.m_elements), (std::vector<SElem*>{a, b}));
}

TEST_F(UndoTest, ScaleRecordCopiedWithItsHistoryStillUndoes) {
  TestBox* a = Add(1000, 1000, 2000, 3000);
  SelectOnly(a);
  // 0.5 and 0.25 are the inverses of the resize below: 1000 by 2000 becomes 2000 by 8000, that is
  // 2 times the width and 4 times the height.
  doc.SaveSelectionScaleForUndo(0.5, 0.25, false, IDS_UNDO_TRANSFORM, true);
  a->SetScaledBounds(1000, 1000, 3000, 9000, 2.0, 4.0, 0);
  SElemList copies;
  SDoc::CopyListWithHistory(doc.m_elements, copies, true);
  ASSERT_EQ(copies.size(), 1u);
  SElem* copy = copies.front();
  ASSERT_FALSE(copy->m_undoList.empty());
  ASSERT_TRUE(copy->m_undoList.back()->IsUndo());
  // Cloning a record alone resets its step number to 0, so copying a list with its history has to
  // set the number again. Without it the copied record would belong to no step.
  EXPECT_EQ(copy->m_undoList.back()->m_stepNumber, a->m_undoList.back()->m_stepNumber);
  // The copy is undone directly, outside any document. That it returns to its old bounds while the
  // original keeps the new ones shows that the two share no state.
  copy->UndoStep(1);
  EXPECT_EQ(BoundsOf(copy), Box(1000, 1000, 2000, 3000));
  EXPECT_EQ(BoundsOf(a), Box(1000, 1000, 3000, 9000)) << "the original keeps its state";
  // The copies were not added to a document, so the test has to free them itself.
  SDoc::DeleteListObjects(copies);
}

// Histories mix CUndo records with full clones, and IsUndo tells the two apart. If another element
// type answered true, its clone would be taken for a move or scale record when the step is undone.
TEST(UndoRecordTest, OnlyTheRecordAnswersTheUndoTest) {
  CUndo record;
  SElem base;
  EShape shape;
  TestBox box(0, 0, 1, 1);
  TestDot dot(5, 5);
  struct Case {
    const char* what;
    SElem* element;
    bool isUndo;
  };
  const Case cases[] = {
      {"record", &record, true}, {"element", &base, false}, {"shape", &shape, false},
      {"box", &box, false},      {"dot", &dot, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.element->IsUndo() != 0, c.isUndo) << c.what;
  // It has no class of its own: it is never written into a file.
  EXPECT_EQ(record.GetRuntimeClass(), base.GetRuntimeClass());
}

// A clone carries what is needed to apply the record: kind, points, old bounds and factors. The
// step number and label start at 0, since they belong to a place in a history, which the clone
// does not have yet.
TEST(UndoRecordTest, CloneCopiesRecordButNotStep) {
  CUndo record;
  record.m_kind = CUndo::kScale;
  record.m_from = CPoint(1, 2);
  record.m_to = CPoint(3, 4);
  record.m_oldBounds = Box(5, 6, 7, 8);
  record.m_scaleX = -0.5;
  record.m_scaleY = 2.0;
  record.m_stepNumber = 9;
  record.m_labelId = 2432;
  SElem* copy = record.Clone();
  auto* c = dynamic_cast<CUndo*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsUndo());
  EXPECT_EQ(c->m_kind, CUndo::kScale);
  EXPECT_EQ(c->m_from, CPoint(1, 2));
  EXPECT_EQ(c->m_to, CPoint(3, 4));
  EXPECT_EQ(c->m_oldBounds, Box(5, 6, 7, 8));
  EXPECT_EQ(c->m_scaleX, -0.5);
  EXPECT_EQ(c->m_scaleY, 2.0);
  EXPECT_EQ(c->m_stepNumber, 0);
  EXPECT_EQ(c->m_labelId, 0);
  delete copy;
  TestBox box(0, 0, 1, 1);
  EXPECT_FALSE(box.IsUndo());
}

// ---------------------------------------------------------------------------
// Template frames move with the selection and come back with Undo

struct FrameCase {
  const char* name;
  // The command under test, which has to act on the selection and record itself as exactly one
  // step.
  std::function<void(SDoc&, FakeView&)> run;
};

// Each command becomes a test of its own, so a failure names the command. The document and the
// view are made in the test body.
class FramesInTheSelection : public ::testing::TestWithParam<FrameCase> {};

// Erased elements give an empty rectangle instead of being left out. Positions in the result thus
// match the list, and an element that is wrongly erased or restored shows up as a difference.
std::vector<CRect> AllBounds(SDoc& doc) {
  std::vector<CRect> out;
  for (SElem* e : doc.m_elements) out.push_back(e->m_erased ? CRect() : BoundsOf(e));
  return out;
}

TEST_P(FramesInTheSelection, UndoPutsTheFrameBackAndRedoMovesItAgain) {
  const FrameCase& k = GetParam();
  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
  auto* box = new TestBox(1000, 1000, 3000, 2000);
  auto* frame = new KindBox(4000, 500, 6000, 2500, 128);
  for (SElem* e : {static_cast<SElem*>(box), static_cast<SElem*>(frame)}) {
    e->Select(TRUE);
    // AppendElement records nothing, so the command that follows must be step 1. The box goes in
    // first and the frame second, so the frame's bounds are at index 1.
    doc.AppendElement(e);
  }
  const std::vector<CRect> before = AllBounds(doc);
  k.run(doc, view);
  const std::vector<CRect> after = AllBounds(doc);
  // Without this check a command that ignores frames would pass, because a frame that was not
  // moved is also in place after Undo.
  ASSERT_NE(BoundsOf(frame), before[1]) << k.name << ": the command leaves the frame";
  ASSERT_EQ(doc.m_undoStep, 1) << k.name;
  doc.Undo(&view);
  EXPECT_EQ(AllBounds(doc), before) << k.name;
  doc.Redo(&view);
  EXPECT_EQ(AllBounds(doc), after) << k.name;
  // Further rounds catch drift: a record that restored the bounds only approximately would differ
  // by the last undo.
  doc.Undo(&view);
  doc.Redo(&view);
  doc.Undo(&view);
  EXPECT_EQ(AllBounds(doc), before) << k.name;
}

// The same test runs for every command that moves or resizes a selection. The rotation is given in
// radians and is a quarter turn.
INSTANTIATE_TEST_SUITE_P(
    Undo, FramesInTheSelection,
    ::testing::Values(
        FrameCase{"move", [](SDoc& d, FakeView&) { d.MoveSelection(0, 0, 700, -300, true); }},
        FrameCase{"move to", [](SDoc& d, FakeView& v) { d.MoveSelectionTo(&v, 9000, 9000, true); }},
        FrameCase{"scale", [](SDoc& d, FakeView&) { d.ScaleSelection(1.5, 1); }},
        FrameCase{"mirror", [](SDoc& d, FakeView&) { d.MirrorSelection(4, 1); }},
        FrameCase{"rotate", [](SDoc& d, FakeView&) { d.RotateSelection(0, 0, 1.5707963267948966, 1); }},
        FrameCase{"tracker move",
                  [](SDoc& d, FakeView& v) {
                    // The tracker works in device units, so the bounds are converted first. They
                    // are normalized because the conversion may swap the edges, and only then
                    // shifted by 40 and 25 units at unchanged size, which makes it a pure move.
                    const CRect b = d.GetSelectionBounds(false, 0, false);
                    CRect r = v.DocToDevRect(b.left, b.top, b.right, b.bottom);
                    r.NormalizeRect();
                    r.OffsetRect(40, 25);
                    d.ResizeSelectionToTracker(&v, r.left, r.top, r.right, r.bottom, 8);
                  }},
        FrameCase{"tracker corner", [](SDoc& d, FakeView& v) {
                    const CRect b = d.GetSelectionBounds(false, 0, false);
                    CRect r = v.DocToDevRect(b.left, b.top, b.right, b.bottom);
                    r.NormalizeRect();
                    // The left and top edges stay where they are while right and bottom move out
                    // by the full width and height, which doubles the rectangle both ways. It must
                    // be normalized beforehand, or a negative height would shrink it.
                    r.InflateRect(0, 0, r.Width(), r.Height());
                    d.ResizeSelectionToTracker(&v, r.left, r.top, r.right, r.bottom, 2);
                  }}),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "tracker move"
      // becomes "tracker_move". The names must also differ from one another.
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// ---------------------------------------------------------------------------
// Lowering the undo limit drops many steps in one go

// A history of insertions, moves, erasures and a few undos (so that some
// redo records are left), the same for every seed. With walkEachTrim, every
// trim on the way walks the whole document.
void BuildHistory(SDoc& doc, FakeView& view, unsigned seed, bool walkEachTrim = false) {
  // This generator gives the same numbers for a seed everywhere. Later draws depend on the state
  // of the document, as when at least three steps are needed for an undo, so two documents stay in
  // line only while they behave alike.
  std::mt19937 rng(seed);
  std::vector<int> boxes;  // by number: under a small limit an erased box can go with its dropped step
  for (int step = 0; step < 60; ++step) {
    // Forgetting the index makes the next trim find its elements by walking the whole list, which
    // serves as the reference result.
    if (walkEachTrim) doc.ForgetHistoryIndex();
    const int what = static_cast<int>(rng() % 6);
    if (boxes.empty() || what < 2) {
      const int x = static_cast<int>(rng() % 20000), y = static_cast<int>(rng() % 20000);
      auto* b = new TestBox(x, y, x + 500, y + 400);
      b->m_id = step + 1;
      doc.AddElement(b, true);
      boxes.push_back(b->m_id);
      continue;
    }
    const int id = boxes[rng() % boxes.size()];
    const auto at = std::find_if(doc.m_elements.begin(), doc.m_elements.end(),
                                 [id](SElem* e) { return static_cast<TestBox*>(e)->m_id == id; });
    // The box chosen may have been deleted along with a dropped step, or be erased at the moment.
    // The turn then passes without an edit; the number stays in the list and may be drawn again.
    if (at == doc.m_elements.end() || (*at)->m_erased) continue;
    auto* b = static_cast<TestBox*>(*at);
    doc.DeselectAll(&view);
    b->Select(TRUE);
    doc.AddSelectionKind(b);
    if (what == 2) {
      doc.SaveElementForUndo(b, true, IDS_UNDO_ERASE, true);
    } else if (what == 3) {
      doc.MoveSelection(0, 0, 100, 50, true);
    } else if (what == 4) {
      // Two ways of moving are mixed on purpose: MoveSelection records by itself, whereas this
      // call leaves a compact record and the box must be moved separately.
      doc.SaveSelectionMoveForUndo(0, 0, -70, 30, false, IDS_UNDO_POSITION, true);
      b->Move(0, 0, -70, 30);
    } else if (doc.m_undoStep > 2) {
      doc.Undo(&view);
      doc.Undo(&view);
      // Two undos and sometimes one redo leave one or two redoable steps, so later trims meet redo
      // records too.
      if (rng() % 2) doc.Redo(&view);
    }
  }
}

// Writes the history as text, without addresses, so two separate documents can be compared and a
// mismatch can be read in the test output. All elements must be TestBox objects, as the number is
// read through a cast.
std::string HistoryOf(SDoc& doc) {
  std::string out = "step " + std::to_string(doc.m_undoStep) + " redo " + std::to_string(doc.m_redoSteps) +
                    " labels " + std::to_string(doc.m_undoLabels.size()) + "\n";
  for (SElem* e : doc.m_elements) {
    const CRect b = BoundsOf(e);
    out += std::to_string(static_cast<TestBox*>(e)->m_id) + (e->m_erased ? " erased" : " live") + " at " +
           std::to_string(b.left) + "," + std::to_string(b.top) + " step " + std::to_string(e->m_stepNumber) +
           " undo";
    for (SElem* u : e->m_undoList) out += " " + std::to_string(u->m_stepNumber);
    out += " redo";
    for (SElem* r : e->m_redoList) out += " " + std::to_string(r->m_stepNumber);
    out += "\n";
  }
  return out;
}

TEST(UndoLimit, DroppingManyStepsAtOnceEndsAsDroppingThemOneByOne) {
  DocSettingsScope settings;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (int limit : {0, 1, 5, 17}) {
      FakeView view;
      SDoc direct, stepwise;
      // The limit is far above the 60 turns, so nothing is trimmed while the histories are built
      // and both documents start out equal.
      g_undoLimit = 1000;
      BuildHistory(direct, view, seed);
      BuildHistory(stepwise, view, seed);
      ASSERT_EQ(HistoryOf(direct), HistoryOf(stepwise));
      if (direct.m_undoStep <= limit) continue;
      g_undoLimit = limit;
      direct.TrimUndoHistory();
      // Lowers the limit one at a time, so every call drops exactly one step. From 20 steps down
      // to a limit of 17 it runs with 19, 18 and 17, while the other document does it in one call.
      for (int l = stepwise.m_undoStep - 1; l >= limit; --l) {
        g_undoLimit = l;
        stepwise.TrimUndoHistory();
        if (l == 0) break;
      }
      ASSERT_EQ(HistoryOf(direct), HistoryOf(stepwise)) << "seed " << seed << " limit " << limit;
      EXPECT_EQ(direct.m_undoStep, limit);
      // Every step left undoes the same way.
      while (direct.m_undoStep > 0) {
        direct.Undo(&view);
        stepwise.Undo(&view);
        ASSERT_EQ(HistoryOf(direct), HistoryOf(stepwise)) << "seed " << seed << " limit " << limit;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Trimming on the way visits what the history holds, not the whole document

// The same history built under a small limit, once trimming through the
// index of histories and once walking the whole document at every trim: the
// same elements, steps and records, and every undo gives the same drawing.
TEST(UndoLimit, TrimmingThroughTheIndexEndsAsWalkingTheDocument) {
  DocSettingsScope settings;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    for (int limit : {1, 3, 8}) {
      g_undoLimit = limit;
      FakeView view;
      SDoc indexed, walked;
      BuildHistory(indexed, view, seed);
      BuildHistory(walked, view, seed, true);
      ASSERT_EQ(HistoryOf(indexed), HistoryOf(walked)) << "seed " << seed << " limit " << limit;
      // The stored bytes are compared as well, since the text form covers only the number,
      // position and step data of an element.
      ASSERT_EQ(indexed.StoreToBytes(), walked.StoreToBytes()) << "seed " << seed << " limit " << limit;
      while (indexed.m_undoStep > 0) {
        indexed.Undo(&view);
        walked.Undo(&view);
        ASSERT_EQ(HistoryOf(indexed), HistoryOf(walked)) << "seed " << seed << " limit " << limit;
        ASSERT_EQ(indexed.StoreToBytes(), walked.StoreToBytes()) << "seed " << seed << " limit " << limit;
      }
    }
  }
}

// The same random mix of the document's own operations (insertions,
// erasures, moves, duplicates, order changes, undo, redo and revert in any
// sequence, elements deleted, held and merged back) under a small limit,
// once trimming through the index of histories and once walking the whole
// document at every trim: after every operation both hold the same steps.
TEST(UndoLimit, AnySequenceOfUndoRedoAndNewStepsTrimsAsTheWalkDoes) {
  DocSettingsScope settings;
  for (unsigned seed = 1; seed <= 25; ++seed) {
    for (int limit : {1, 2, 5}) {
      g_undoLimit = limit;
      FakeView view;
      SDoc docs[2];
      std::mt19937 rng(seed);
      int nextId = 0;
      for (int op = 0; op < 120; ++op) {
        const int what = static_cast<int>(rng() % 12);
        // All random numbers are drawn once per operation, before the loop over the two documents,
        // so both receive exactly the same operation and coordinates.
        const unsigned pick = static_cast<unsigned>(rng());
        const int x = static_cast<int>(rng() % 20000), y = static_cast<int>(rng() % 20000);
        ++nextId;
        for (int walk = 0; walk < 2; ++walk) {
          SDoc& doc = docs[walk];
          if (walk) doc.ForgetHistoryIndex();
          // Collected anew for each operation because a trim may have deleted elements. The same
          // index picks matching elements in both documents as long as their lists have the same
          // order, which the check after each operation watches over.
          std::vector<SElem*> live;
          for (SElem* e : doc.m_elements)
            if (!e->m_erased) live.push_back(e);
          SElem* chosen = live.empty() ? nullptr : live[pick % live.size()];
          if (chosen && what >= 2 && what <= 8) {
            doc.DeselectAll(&view);
            chosen->Select(TRUE);
            doc.AddSelectionKind(chosen);
          }
          // With no live element left, whatever operation was drawn becomes an insertion, so the
          // sequence cannot get stuck on an empty drawing.
          if (what < 2 || !chosen) {
            auto* b = new TestBox(x, y, x + 500, y + 400);
            b->m_id = nextId;
            doc.AddElement(b, true);
          } else if (what == 2) {
            doc.DeleteSelection(&view);
          } else if (what == 3) {
            doc.MoveSelection(0, 0, 100, 50, true);
          } else if (what == 4) {
            doc.DuplicateSelection(IDS_UNDO_INSERT);
          } else if (what == 5) {
            doc.SendSelectionToBack(&view);
            doc.MoveSelection(0, 0, -40, 0, true);
          } else if (what == 6) {
            doc.RemoveElement(chosen);
          } else if (what == 7) {
            doc.RevertLastStep(&view);
          } else if (what == 8) {
            // An insertion is recorded while the other elements are held aside. Steps and trims
            // must therefore also reckon with histories that are not in the main list at that
            // moment.
            doc.HoldElements();
            auto* b = new TestBox(x, y, x + 300, y + 300);
            b->m_id = nextId;
            doc.AddElement(b, true);
            doc.MergeHeldElements(0, nullptr);
          } else if (what == 9 || what == 10) {
            doc.Undo(&view);
            if (what == 10) doc.Undo(&view);
          } else {
            doc.Redo(&view);
          }
        }
        ASSERT_EQ(HistoryOf(docs[0]), HistoryOf(docs[1])) << "seed " << seed << " limit " << limit << " op " << op;
      }
      while (docs[0].m_undoStep > 0) {
        docs[0].Undo(&view);
        docs[1].Undo(&view);
        ASSERT_EQ(HistoryOf(docs[0]), HistoryOf(docs[1])) << "seed " << seed << " limit " << limit;
      }
    }
  }
}

// Elements with a history deleted, or taken out and put back, by code
// that works on the list itself: the trims that follow act on what the list
// holds, as a walk of it would.
TEST(UndoLimit, ElementsChangedBehindTheDocumentsBackAreTrimmedAsTheListHoldsThem) {
  DocSettingsScope settings;
  g_undoLimit = 3;
  // A change made directly on the list, without telling the document. The first row deletes one
  // element and adds another, so the size of the list alone does not reveal the change.
  struct Row {
    const char* what;
    std::function<void(SDoc&, std::vector<TestBox*>&)> change;
  };
  const Row rows[] = {
      {"one deleted and a new one put in its place",
       [](SDoc& doc, std::vector<TestBox*>& boxes) {
         doc.m_elements.remove(boxes[1]);
         delete boxes[1];
         auto* fresh = new TestBox(9000, 0, 9500, 500);
         fresh->m_id = 99;
         doc.m_elements.push_back(fresh);
       }},
      {"one deleted", [](SDoc& doc, std::vector<TestBox*>& boxes) {
         doc.m_elements.remove(boxes[2]);
         delete boxes[2];
       }},
      {"all taken out and put back in the other order", [](SDoc& doc, std::vector<TestBox*>&) {
         doc.m_elements.reverse();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeView view;
    std::string results[2];
    for (int walk = 0; walk < 2; ++walk) {
      SDoc doc;
      std::vector<TestBox*> boxes;
      for (int i = 0; i < 4; ++i) {
        boxes.push_back(new TestBox(i * 1000, 0, i * 1000 + 500, 500));
        boxes.back()->m_id = i + 1;
        doc.AddElement(boxes.back(), true);
      }
      doc.SelectAll();
      // The move is the fifth step. With a limit of 3 the insertions of the first two boxes are
      // forgotten, leaving those of the third and fourth and the move, and every box has at least
      // the move in its history.
      doc.MoveSelection(0, 0, 100, 0, true);
      row.change(doc, boxes);
      // Three more insertions push out the three steps kept so far, so each record made before the
      // change gets trimmed.
      for (int i = 0; i < 3; ++i) {
        if (walk) doc.ForgetHistoryIndex();
        auto* more = new TestBox(i * 1000, 2000, i * 1000 + 500, 2500);
        more->m_id = 10 + i;
        doc.AddElement(more, true);
      }
      results[walk] = HistoryOf(doc);
      EXPECT_EQ(doc.m_undoStep, 3);
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

// An element with a history deleted by code that works on the list itself,
// and a new element outside the document made in its memory right after:
// the trims that follow leave the outside element's history alone.
TEST(UndoLimit, AnElementDeletedBehindTheDocumentsBackIsNotTrimmedInItsPlace) {
  DocSettingsScope settings;
  g_undoLimit = 2;
  SDoc doc;
  auto* first = new TestBox(0, 0, 500, 500);
  doc.AddElement(first, true);
  doc.AddElement(new TestBox(1000, 0, 1500, 500), true);
  doc.m_elements.remove(first);
  const void* place = first;
  delete first;
  // The same size is requested right after the delete, so the allocator will often return the same
  // address. If it does not, as with one that holds freed memory back, the case cannot arise and
  // the test is skipped.
  auto* outside = new TestBox(0, 0, 500, 500);
  if (static_cast<void*>(outside) != place) {
    delete outside;
    GTEST_SKIP() << "the allocator did not hand the same memory back";
  }
  SElem* record = outside->Clone();
  // Gives the outside element the same numbers the deleted one had. An index that went by address
  // alone would take it for the old element, remove its record and lower its step to 0.
  record->m_stepNumber = 1;
  outside->m_undoList.push_back(record);
  outside->m_stepNumber = 1;
  doc.m_elements.push_back(new TestBox(2000, 0, 2500, 500));  // the list has its old size again
  doc.AddElement(new TestBox(3000, 0, 3500, 500), true);
  doc.AddElement(new TestBox(4000, 0, 4500, 500), true);
  EXPECT_EQ(doc.m_undoStep, 2);
  EXPECT_EQ(outside->m_stepNumber, 1);
  ASSERT_EQ(outside->m_undoList.size(), 1u);
  EXPECT_EQ(outside->m_undoList.front()->m_stepNumber, 1);
  // The element was not put into the document, so it is freed here.
  delete outside;
}

// Processor time used by the calling thread, in seconds. The starting point has no meaning, so
// only the difference between two calls is of use.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Many elements added one undo step each past the limit: each trim drops the
// oldest insertion and costs what the kept steps hold, so the whole run takes
// time in proportion to the number of elements: about 0.3 s here, where a
// walk of the whole document at every step took two minutes (processor time
// of this thread, whatever else the machine runs).
TEST(UndoLimit, ManyElementsAddedOneStepEachPastTheLimitTakeLinearTime) {
  DocSettingsScope settings;
  g_undoLimit = 40;
  constexpr int kCount = 60000;
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer every allocation and memory access costs more, so the budget is five
  // times larger.
  constexpr double kBudget = 10.0;
#else
  constexpr double kBudget = 2.0;
#endif
  SDoc doc;
  std::vector<TestBox*> boxes;
  // Reserved before the clock starts, so that growing this vector does not count in the measured
  // time.
  boxes.reserve(kCount);
  const double start = ThreadSeconds();
  for (int i = 0; i < kCount; ++i) {
    // Lays the boxes out in rows of 300, 80 wide on a pitch of 100, so none overlap.
    auto* b = new TestBox(i % 300 * 100, i / 300 * 100, i % 300 * 100 + 80, i / 300 * 100 + 80);
    b->m_id = i + 1;
    doc.AddElement(b, true);
    boxes.push_back(b);
  }
  const double seconds = ThreadSeconds() - start;
  EXPECT_LT(seconds, kBudget);
  ASSERT_EQ(doc.m_elements.size(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(doc.m_undoStep, 40);
  EXPECT_EQ(doc.m_undoLabels.size(), 40u);
  for (int i = 0; i < kCount; ++i) {
    // Only the last 40 boxes keep a step: box 59960 has step 1, box 59999 has step 40, and for box
    // 59959 and those before it the result is cut to 0.
    const int step = std::max(0, i - (kCount - 40) + 1);
    ASSERT_EQ(boxes[i]->m_stepNumber, step) << i;
    ASSERT_EQ(boxes[i]->m_undoList.size(), step ? 1u : 0u) << i;
  }
  // The forty kept steps take back the last forty elements, and no more.
  for (int i = 0; i < 41; ++i) doc.Undo(nullptr);
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(boxes[i]->m_erased != 0, i >= kCount - 40) << i;
}

}  // namespace

}  // namespace undo_test
