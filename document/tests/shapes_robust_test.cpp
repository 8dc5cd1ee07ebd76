// Damaged documents holding every shape kind: each truncation and thousands
// of byte changes either load or fail with the framework's errors.
#include <gtest/gtest.h>

#include <random>

#include "document/tests/shapes_document.h"
#include "document/tests/test_support.h"
#include "platform/exceptions.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shapes_robust_test {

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

// The element list may only hold elements of its own: an entry that refers
// back to an object read before (the shadow itself, or the source the
// shadow holds) is a damaged file, and the document keeps the shadow alone
// rather than a second holder of the same object.
TEST(ShapesRobustness, AListEntryReferringToAnObjectReadBeforeIsRefused) {
  DocSettingsScope settings;
  ShapeServicesScope services;
  ScopedMessageRecorder messages;
  EEllipse source(0, 0, 20000, 10000);
  std::vector<std::uint8_t> one, two;
  {
    SDoc doc;
    doc.AddElement(new CShadow(&source, 625, -625, RGB(100, 100, 100)), false);
    one = doc.StoreToBytes();
    doc.AddElement(new EEllipse(0, 0, 5000, 5000), false);
    two = doc.StoreToBytes();
  }
  // The two files differ in the count of elements, then in the second
  // element, which the second file has in front of the rest.
  std::size_t count = 0;
  while (count < one.size() && one[count] == two[count]) ++count;
  ASSERT_LT(count, one.size());
  std::size_t second = count + 1;
  while (second < one.size() && one[second] == two[second]) ++second;
  ASSERT_LT(second, one.size());
  const std::size_t extra = two.size() - one.size();
  // Numbers of the archive: 1 the shadow's class, 2 the shadow, 3 the
  // ellipse's class, 4 the source.
  for (const std::uint8_t target : {std::uint8_t(2), std::uint8_t(4)}) {
    SCOPED_TRACE(target == 2 ? "the shadow again" : "the shadow's source");
    std::vector<std::uint8_t> bytes(two.begin(), two.begin() + static_cast<std::ptrdiff_t>(second));
    bytes.push_back(target);
    bytes.push_back(0);
    bytes.insert(bytes.end(), two.begin() + static_cast<std::ptrdiff_t>(second + extra), two.end());
    SDoc doc;
    EXPECT_EQ(doc.LoadFromBytes(bytes), SDoc::ReadResult::partial);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    auto* shadow = dynamic_cast<CShadow*>(doc.m_elements.front());
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->HasSupportedSource());
    messages.Clear();
  }
}

}  // namespace

}  // namespace shapes_robust_test
