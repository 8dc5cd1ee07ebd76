/*
 * Exercises the undo and redo lists that an element carries for itself. Recording puts a clone of
 * the state before an operation on the undo list; UndoStep takes the last entry, restores it and,
 * if asked, puts the undone state on the redo list, and RedoStep goes the other way. Entries that
 * answer true to IsUndo hold only a change, and are handed to the registered delta history service
 * instead of being restored as snapshots. The element owns the entries in both lists.
 */
#include <gtest/gtest.h>

#include <memory>

#include "elements/services.h"
#include "elements/tests/test_support.h"

namespace {

// Records a history entry the way the document does before an operation.
void Record(SElem* e, int step, int label, bool insertion = false)
{
    // Has to run before the operation itself, because the clone is the state that undo will bring
    // back.
    SElem* entry = e->Clone();
    ASSERT_NE(entry, nullptr);
    // The state before an insertion is an erased element, so undoing it hides the element without
    // deleting it.
    if (insertion) entry->m_erased = 1;
    entry->m_stepNumber = step;
    entry->m_labelId = label;
    e->m_undoList.push_back(entry);
    e->m_stepNumber = step;
    e->m_labelId = label;
    // A new operation makes the undone steps unreachable; the list holds owning pointers, so the
    // entries are deleted before it is cleared.
    for (SElem* r : e->m_redoList) delete r;
    e->m_redoList.clear();
}

TEST(History, UndoOnEmptyListChangesNothing)
{
    for (int pushRedo : {0, 1}) {
        TestShape s(0, 0, 100, 100);
        s.m_stepNumber = 7;
        s.m_labelId = 99;
        s.UndoStep(pushRedo);
        EXPECT_TRUE(s.m_redoList.empty());
        // With nothing to restore, the step number and label must not be reset either.
        EXPECT_EQ(s.m_stepNumber, 7);
        EXPECT_EQ(s.m_labelId, 99);
        EXPECT_EQ(s.m_bounds, R(0, 0, 100, 100));
        s.RedoStep();
        EXPECT_TRUE(s.m_undoList.empty());
    }
}

TEST(History, UndoAndRedoOfAnInsertion)
{
    TestShape s(0, 0, 100, 100);
    Record(&s, 1, 2438, true);
    EXPECT_EQ(s.m_erased, 0);

    s.UndoStep(1);
    EXPECT_EQ(s.m_erased, 1);
    EXPECT_TRUE(s.m_undoList.empty());
    ASSERT_EQ(s.m_redoList.size(), 1u);
    // The redo entry is the state just left: not erased, and carrying the step number and label of
    // the undone operation.
    EXPECT_EQ(s.m_redoList.back()->m_erased, 0);
    EXPECT_EQ(s.m_redoList.back()->m_stepNumber, 1);
    EXPECT_EQ(s.m_redoList.back()->m_labelId, 2438);

    s.RedoStep();
    EXPECT_EQ(s.m_erased, 0);
    EXPECT_TRUE(s.m_redoList.empty());
    ASSERT_EQ(s.m_undoList.size(), 1u);
    EXPECT_EQ(s.m_undoList.back()->m_stepNumber, 1);
    EXPECT_EQ(s.m_undoList.back()->m_erased, 1);
    EXPECT_EQ(s.m_stepNumber, 1);
    EXPECT_EQ(s.m_labelId, 2438);
}

TEST(History, TwoStepsUndoOneKeepsTheFirstStepsNumberAndLabel)
{
    TestShape s(0, 0, 100, 100);
    Record(&s, 1, 2438, true);
    Record(&s, 2, 2500);
    // Moved after recording, so the entry for step 2 still holds the bounds 0..100.
    s.Move(0, 0, 50, 0);
    EXPECT_EQ(s.m_stepNumber, 2);

    s.UndoStep(1);
    EXPECT_EQ(s.m_bounds, R(0, 0, 100, 100));
    // The entry taken off carries 2; the number 1 and its label come from the entry that is now
    // last in the undo list.
    EXPECT_EQ(s.m_stepNumber, 1);
    EXPECT_EQ(s.m_labelId, 2438);
    ASSERT_EQ(s.m_redoList.size(), 1u);
    EXPECT_EQ(s.m_redoList.back()->m_bounds, R(50, 0, 150, 100));
    EXPECT_EQ(s.m_redoList.back()->m_stepNumber, 2);
    EXPECT_EQ(s.m_redoList.back()->m_labelId, 2500);

    s.RedoStep();
    EXPECT_EQ(s.m_bounds, R(50, 0, 150, 100));
    EXPECT_EQ(s.m_stepNumber, 2);
    EXPECT_EQ(s.m_labelId, 2500);
    EXPECT_EQ(s.m_undoList.size(), 2u);
}

TEST(History, UndoWithoutPushRedoLeavesTheRedoListAlone)
{
    TestShape s(0, 0, 100, 100);
    Record(&s, 1, 10);
    s.m_payload = 5;
    auto* pending = new TestShape(1, 1, 2, 2);
    pending->m_stepNumber = 9;
    s.m_redoList.push_back(pending);
    s.UndoStep(0);
    EXPECT_EQ(s.m_payload, 0);
    ASSERT_EQ(s.m_redoList.size(), 1u);
    // Comparing pointers shows that the entry was neither replaced by a copy nor deleted.
    EXPECT_EQ(s.m_redoList.back(), pending);
}

TEST(History, NewRecordingAfterUndoEmptiesRedo)
{
    TestShape s(0, 0, 100, 100);
    Record(&s, 1, 10);
    s.m_payload = 1;
    s.UndoStep(1);
    EXPECT_EQ(s.m_redoList.size(), 1u);
    // Reuses number 1, as the step that had it was undone; the redo entry with the same number has
    // to go.
    Record(&s, 1, 11);
    EXPECT_TRUE(s.m_redoList.empty());
}

// A delta entry: its application is the document's; this double moves the
// element by a fixed offset and records the inverse entry.
class DeltaEntry : public SElem {
public:
    int dx = 0;
    // Answering true sends the entry to the delta history, and marks it as an object that the
    // casts below may treat as a DeltaEntry.
    BOOL IsUndo() override { return 1; }
};

class TestDeltaHistory : public ElemDeltaHistory {
public:
    // lastPush starts at -1, a value the tests never pass, so a missing call can be told from a 0.
    int undoCalls = 0, redoCalls = 0, lastPush = -1;
    void UndoInto(SElem* snapshot, SElem* e, int pushRedo) override
    {
        ++undoCalls;
        lastPush = pushRedo;
        auto* d = static_cast<DeltaEntry*>(snapshot);
        e->Move(0, 0, -d->dx, 0);
        if (pushRedo) {
            auto* inverse = new DeltaEntry;
            // The inverse keeps the same sign, because the direction comes from the method: undo
            // subtracts dx and redo adds it.
            inverse->dx = d->dx;
            inverse->m_stepNumber = d->m_stepNumber;
            inverse->m_labelId = d->m_labelId;
            e->m_redoList.push_back(inverse);
        }
    }
    void RedoInto(SElem* snapshot, SElem* e, int) override
    {
        ++redoCalls;
        auto* d = static_cast<DeltaEntry*>(snapshot);
        e->Move(0, 0, d->dx, 0);
        auto* inverse = new DeltaEntry;
        inverse->dx = d->dx;
        inverse->m_stepNumber = d->m_stepNumber;
        inverse->m_labelId = d->m_labelId;
        e->m_undoList.push_back(inverse);
    }
};

struct DeltaScope {
    TestDeltaHistory history;
    // Registers a pointer to its own member, so the destructor must unregister it before the
    // member is gone.
    DeltaScope() { SetElemDeltaHistory(&history); }
    ~DeltaScope() { SetElemDeltaHistory(nullptr); }
};

TEST(History, DeltaEntriesApplyThemselvesBothWays)
{
    DeltaScope scope;
    TestShape s(0, 0, 100, 100);
    Record(&s, 1, 2438, true);
    auto* move = new DeltaEntry;
    move->dx = 30;
    move->m_stepNumber = 2;
    move->m_labelId = 2431;
    // Pushed by hand because Record would store a full clone; the element's step number and label
    // then have to be set by hand as well.
    s.m_undoList.push_back(move);
    s.m_stepNumber = 2;
    s.m_labelId = 2431;
    s.Move(0, 0, 30, 0);

    s.UndoStep(1);
    EXPECT_EQ(scope.history.undoCalls, 1);
    EXPECT_EQ(scope.history.lastPush, 1);
    EXPECT_EQ(s.m_bounds, R(0, 0, 100, 100));
    EXPECT_EQ(s.m_undoList.size(), 1u);
    EXPECT_EQ(s.m_stepNumber, 1);
    EXPECT_EQ(s.m_labelId, 2438);
    ASSERT_EQ(s.m_redoList.size(), 1u);
    EXPECT_TRUE(s.m_redoList.back()->IsUndo());

    s.RedoStep();
    EXPECT_EQ(scope.history.redoCalls, 1);
    EXPECT_EQ(s.m_bounds, R(30, 0, 130, 100));
    EXPECT_TRUE(s.m_redoList.empty());
    EXPECT_EQ(s.m_undoList.size(), 2u);
    EXPECT_EQ(s.m_stepNumber, 2);
    EXPECT_EQ(s.m_labelId, 2431);
}

TEST(History, DeltaEntryWithoutAHistoryServiceIsKept)
{
    TestShape s(0, 0, 100, 100);
    auto* move = new DeltaEntry;
    move->dx = 30;
    s.m_undoList.push_back(move);
    s.UndoStep(1);
    // Without a service the change cannot be applied, so the entry stays on the list rather than
    // being lost.
    EXPECT_EQ(s.m_undoList.size(), 1u);
    EXPECT_EQ(s.m_bounds, R(0, 0, 100, 100));
}

}  // namespace
