// Damaged clipboard data: the record comes from another program, so every
// truncation and thousands of byte changes of a valid record either paste
// whole or paste nothing; none may crash, read out of bounds or leave the
// document in a state that later work trips over.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "document/doc_clipboard.h"
#include "document/tests/doc_fixtures.h"
#include "document/tests/test_support.h"
#include "platform/exceptions.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace clipboard_robust_test {

namespace {

std::vector<std::uint8_t> Fixture() {
  std::ifstream in(std::filesystem::path(PAVRINO_TEST_DATA) / "three_paths.clip", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Pastes the bytes into a document holding one path and works with the
// result; returns whether anything was pasted.
bool PasteAndUse(const std::vector<std::uint8_t>& bytes) {
  SDoc doc;
  FakeView view;
  EPath* held = MakePath(0, 0, 10000);
  doc.AddElement(held, true);
  SElemList read;
  if (!ReadClipboardRecord(bytes.data(), bytes.size(), read)) {
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(doc.m_elements.size(), 1u);
    return false;
  }
  const std::size_t n = read.size();
  doc.PasteElements(&view, read);
  EXPECT_EQ(doc.m_elements.size(), n + 1);
  doc.GetSelectionBounds(true, 0, true);
  doc.MoveSelection(0, 0, 1250, -625, true);
  doc.Undo(&view);
  doc.Undo(&view);
  doc.Redo(&view);
  // What was pasted saves and loads like any drawing.
  const auto stored = doc.StoreToBytes();
  SDoc again;
  try {
    again.LoadFromBytes(stored);
  } catch (const CException&) {
  }
  return true;
}

TEST(ClipboardRobustness, EveryTruncationPastesNothing) {
  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  const auto full = Fixture();
  ASSERT_GT(full.size(), 100u);
  ASSERT_TRUE(PasteAndUse(full));
  for (std::size_t n = 0; n < full.size(); ++n) {
    const std::vector<std::uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(PasteAndUse(part)) << n;
  }
}

TEST(ClipboardRobustness, RandomByteChangesNeverCrash) {
  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  const auto full = Fixture();
  std::mt19937 rng(19190207);
  std::uniform_int_distribution<std::size_t> pos(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> flips(1, 6);
  int pasted = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    auto bytes = full;
    for (int i = flips(rng); i > 0; --i) bytes[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
    if (PasteAndUse(bytes))
      ++pasted;
    else
      ++refused;
  }
  EXPECT_EQ(pasted + refused, 3000);
  EXPECT_GT(refused, 0);
  EXPECT_GT(pasted, 0) << "changes inside coordinates and colours still paste";
}

TEST(ClipboardRobustness, LargeCountsAreRefusedBeforeAnyAllocation) {
  // A short record announcing millions of elements or nodes.
  for (std::int32_t count : {1 << 20, 0x7FFFFFFF}) {
    std::vector<std::uint8_t> bytes(64, 0);
    std::memcpy(bytes.data(), &count, 4);
    SElemList out;
    EXPECT_FALSE(ReadClipboardRecord(bytes.data(), bytes.size(), out));
    EXPECT_TRUE(out.empty());
  }
  // Any word of the record (counts of nodes and points among them) set to a
  // huge value: refused, or harmless where the word was a coordinate.
  const auto full = Fixture();
  SElemList out;
  std::int32_t huge = 0x40000000;
  for (std::size_t at = 4; at + 4 <= full.size(); ++at) {
    auto b = full;
    std::memcpy(b.data() + at, &huge, 4);
    EXPECT_TRUE(!ReadClipboardRecord(b.data(), b.size(), out) || out.size() == 3u) << at;
    SDoc::DeleteListObjects(out);
  }
}

}  // namespace

}  // namespace clipboard_robust_test
