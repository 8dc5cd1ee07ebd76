// The undo table of the document commands: a command on a small fixture is
// one step, and Undo and Redo walk back and forth through the very bytes the
// drawing stores.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "document/tests/test_support.h"

struct UndoCase {
  const char* name;
  std::function<void(SDoc&)> fixture;
  std::function<void(SDoc&, FakeView&)> command;
};

inline void ExpectOneStepUndoneAndRedoneByteForByte(SDoc& doc, FakeView& view, const UndoCase& c) {
  doc.m_undoStep = 0;
  doc.m_undoLabels.clear();
  const auto before = doc.StoreToBytes();
  c.command(doc, view);
  ASSERT_EQ(doc.m_undoStep, 1) << c.name << ": one step";
  const auto after = doc.StoreToBytes();
  ASSERT_NE(after, before) << c.name << ": the command changes the drawing";
  EXPECT_TRUE(doc.IsModified());
  const char* walk[] = {"undo", "redo", "undo again", "redo again", "third undo"};
  for (int i = 0; i < 5; ++i) {
    if (i % 2 == 0)
      doc.Undo(&view);
    else
      doc.Redo(&view);
    EXPECT_EQ(doc.StoreToBytes(), i % 2 == 0 ? before : after) << c.name << ": " << walk[i];
  }
  EXPECT_EQ(doc.m_undoStep, 0);
}
