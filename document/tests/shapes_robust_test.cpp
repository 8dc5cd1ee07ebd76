// Damaged documents holding every shape kind: each truncation and thousands
// of byte changes either load or fail with the framework's errors.
#include <gtest/gtest.h>

#include <random>

#include "document/tests/shapes_document.h"
#include "document/tests/test_support.h"
#include "platform/exceptions.h"
#include "platform/message.h"

namespace {

enum class Outcome { loaded, partial, refused, error };

Outcome Load(const std::vector<std::uint8_t>& bytes) {
  SDoc doc;
  try {
    const auto r = doc.LoadFromBytes(bytes);
    if (r == SDoc::ReadResult::ok) return Outcome::loaded;
    if (r == SDoc::ReadResult::partial) return Outcome::partial;
    return Outcome::refused;
  } catch (const CException&) {
    return Outcome::error;
  }
}

std::vector<std::uint8_t> OneOfEach() {
  SDoc doc;
  FillWithEveryShape(doc);
  return doc.StoreToBytes();
}

TEST(ShapesRobustness, EveryTruncationOfAOneOfEachDocumentFailsCleanly) {
  DocSettingsScope settings;
  ShapeServicesScope services;
  ScopedMessageRecorder messages;
  const auto full = OneOfEach();
  ASSERT_EQ(Load(full), Outcome::loaded);
  int partial = 0;
  for (std::size_t length = 0; length < full.size(); ++length) {
    const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    const Outcome o = Load(prefix);
    ASSERT_NE(o, Outcome::loaded) << "length " << length;
    partial += o == Outcome::partial;
    messages.Clear();
  }
  EXPECT_GT(partial, 0);
}

TEST(ShapesRobustness, RandomByteChangesNeverCrash) {
  DocSettingsScope settings;
  ShapeServicesScope services;
  ScopedMessageRecorder messages;
  const auto full = OneOfEach();
  std::mt19937 rng(20240607);
  std::uniform_int_distribution<std::size_t> pos(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> flips(1, 4);
  int outcomes[4] = {0, 0, 0, 0};
  for (int round = 0; round < 3000; ++round) {
    auto bytes = full;
    for (int i = flips(rng); i > 0; --i) bytes[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
    ++outcomes[static_cast<int>(Load(bytes))];
    messages.Clear();
  }
  EXPECT_GT(outcomes[static_cast<int>(Outcome::error)] + outcomes[static_cast<int>(Outcome::partial)] +
                outcomes[static_cast<int>(Outcome::refused)],
            0);
}

}  // namespace
