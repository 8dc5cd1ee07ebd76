// Damaged documents: every truncation and thousands of byte changes of a valid
// document either load or fail with the framework's errors; none may crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "document/tests/doc_fixtures.h"
#include "document/tests/test_support.h"
#include "path/path_nodes.h"
#include "platform/exceptions.h"
#include "platform/message.h"
#include "platform/tests/fuzz_campaign.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace robust_test {

namespace {

std::vector<std::uint8_t> TenElementDocument() {
  SDoc doc;
  FillDocument(doc, 8);
  // Two more paths with arcs and quadratic curves.
  auto* arc = new EPath();
  arc->SetGeometry({0, 3, 1, 4}, {CPoint(0, 0), CPoint(5000, 0), CPoint(1, 0), CPoint(10000, 0),
                                  CPoint(10000, 5000), CPoint(5000, 7500), CPoint(0, 0)});
  arc->RecalcBounds(1);
  doc.AddElement(arc, false);
  doc.AddElement(MakePath(-20000, -20000, 40000, RGB(1, 2, 3)), false);
  CChildFrameBlock& frame = doc.OwnFrameBlock();
  frame.m_vertGuides = {{1, 2}, {3, 4}};
  frame.m_horzGuides = {{5, 6}};
  PalInfo entry;
  entry.color = RGB(9, 9, 9);
  entry.name = "Nine";
  entry.group = "Mine";
  frame.m_palette = {entry};
  frame.SetColorMapping(RGB(9, 9, 9), RGB(8, 8, 8));
  frame.m_reserved = {1, 2, 3};
  frame.m_reservedText = "kept";
  frame.m_client.comments = "A\r\nB";
  return doc.StoreToBytes();
}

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

TEST(DocumentRobustness, EveryTruncationFailsCleanly) {
  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  const auto full = TenElementDocument();
  {
    SDoc check;
    ASSERT_EQ(check.LoadFromBytes(full), SDoc::ReadResult::ok);
    ASSERT_EQ(check.m_elements.size(), 10u);
  }
  int partial = 0, errors = 0;
  for (std::size_t length = 0; length < full.size(); ++length) {
    const std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    const Outcome o = Load(prefix);
    ASSERT_NE(o, Outcome::loaded) << "a cut document never reads as complete, length " << length;
    partial += o == Outcome::partial;
    errors += o == Outcome::error;
  }
  EXPECT_GT(partial, 0) << "cuts among the elements keep what was read";
  EXPECT_GT(errors, 0) << "cuts in the header fail the open";
}

TEST(DocumentRobustness, RandomByteChangesNeverCrash) {
  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  const auto full = TenElementDocument();
  std::mt19937 rng(fuzzcampaign::Seed(20261212));
  std::uniform_int_distribution<std::size_t> pos(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> flips(1, 4);
  int outcomes[4] = {0, 0, 0, 0};
  int rounds = 0;
  for (fuzzcampaign::FuzzRounds r("document", 3000); r.More(); ++rounds) {
    auto bytes = full;
    if (r.Long()) {
      std::string text(bytes.begin(), bytes.end());
      fuzzcampaign::Mutate(text, rng);
      bytes.assign(text.begin(), text.end());
    } else {
      for (int i = flips(rng); i > 0; --i) bytes[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
    }
    ++outcomes[static_cast<int>(Load(bytes))];
    messages.Clear();
  }
  EXPECT_EQ(outcomes[0] + outcomes[1] + outcomes[2] + outcomes[3], rounds);
  EXPECT_GT(outcomes[static_cast<int>(Outcome::error)] + outcomes[static_cast<int>(Outcome::partial)], 0);
}

// A path record whose node kinds read [-65536, 32767, 1, 1, 1]: the kinds
// that are none consume no points, so its last two points would be read as
// what follows. The document opens partial, with the warning, and keeps no
// such path.
TEST(DocumentRobustness, PathKindsThatAreNoneOpenPartial) {
  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  SDoc source;
  source.AddElement(MakePath(20000, 0, 5000), false);
  auto* path = new EPath();
  path->SetGeometry({0, 1, 1, 1, 1}, {CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 10000), CPoint(0, 10000),
                                      CPoint(0, 0)});
  path->RecalcBounds(1);
  source.AddElement(path, false);
  auto bytes = source.StoreToBytes();
  // The kinds as they are stored: their count, then one int each.
  const std::int32_t stored[] = {5, 0, 1, 1, 1, 1};
  std::vector<std::uint8_t> pattern(sizeof stored);
  std::memcpy(pattern.data(), stored, sizeof stored);
  const auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  ASSERT_NE(at, bytes.end());
  const std::int32_t broken[] = {5, -65536, 32767, 1, 1, 1};
  std::memcpy(&*at, broken, sizeof broken);
  EXPECT_EQ(Load(bytes), Outcome::partial);
  SDoc doc;
  try {
    EXPECT_EQ(doc.LoadFromBytes(bytes), SDoc::ReadResult::partial);
  } catch (const CException&) {
    ADD_FAILURE() << "the element before the broken path is kept";
  }
  EXPECT_EQ(doc.m_elements.size(), 1u);
  for (SElem* e : doc.m_elements) {
    auto* p = dynamic_cast<EPath*>(e);
    if (!p || p->m_erased) continue;
    EXPECT_TRUE(PathNodesHold(p->m_kinds, p->m_points.size()));
  }
  ASSERT_GE(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, kPartialFileWarning);
}

}  // namespace

}  // namespace robust_test
