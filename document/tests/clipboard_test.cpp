// The clipboard record of elements and the document's Cut and Paste.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "document/doc_clipboard.h"
#include "document/tests/doc_fixtures.h"
#include "document/tests/test_support.h"
#include "document/undo_record.h"
#include "platform/file.h"
#include "platform/strings.h"

namespace {

namespace fs = std::filesystem;

// Three small paths: an open line, a closed triangle, a closed curve.
SElemList ThreePaths() {
  SElemList list;
  auto* line = new EPath();
  line->SetGeometry({0, 1}, {CPoint(10000, 20000), CPoint(30000, 20000)});
  auto* triangle = new EPath();
  triangle->SetGeometry({0, 1, 1, 1}, {CPoint(40000, 10000), CPoint(50000, 10000), CPoint(45000, 18000),
                                       CPoint(40000, 10000)});
  auto* curve = new EPath();
  curve->SetGeometry({0, 2, 1}, {CPoint(15000, 5000), CPoint(20000, 15000), CPoint(25000, 15000),
                                 CPoint(30000, 5000), CPoint(15000, 5000)});
  for (EPath* p : {line, triangle, curve}) {
    p->m_pen.lopnColor = RGB(200, 0, 0);
    p->RecalcBounds(1);
    list.push_back(p);
  }
  return list;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::int32_t IntAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

const fs::path kFixture = fs::path(PAVRINO_TEST_DATA) / "three_paths.clip";

class ClipboardRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { SetStringLanguage("en"); }
  void TearDown() override {
    SetStringLanguage("");
    SDoc::DeleteListObjects(paths);
  }
  DocSettingsScope settings;
  SElemList paths = ThreePaths();
};

TEST_F(ClipboardRecordTest, ThreePathsWriteTheFixtureBytes) {
  ClipboardRecord record;
  ASSERT_TRUE(WriteClipboardRecord(paths, record));
  EXPECT_EQ(record.count, 3);
  if (std::getenv("PAVRINO_WRITE_FIXTURES")) std::ofstream(kFixture, std::ios::binary).write(
      reinterpret_cast<const char*>(record.bytes.data()), static_cast<std::streamsize>(record.bytes.size()));
  const auto fixture = ReadFile(kFixture);
  ASSERT_FALSE(fixture.empty()) << kFixture;
  EXPECT_EQ(record.bytes, fixture);

  // The layout: the count, then per path its kind code and its attribute
  // block, which is three tagged blocks (element, shape, path) at level 107.
  EXPECT_EQ(IntAt(fixture, 0), 3);
  std::size_t at = 4;
  for (SElem* e : paths) {
    ASSERT_EQ(IntAt(fixture, at), kClipPath);
    at += 4;
    CMemFile one;
    e->WriteAttributeBlock(&one, 0);
    const auto& block = one.Data();
    ASSERT_LE(at + block.size(), fixture.size());
    EXPECT_TRUE(std::equal(block.begin(), block.end(), fixture.begin() + static_cast<std::ptrdiff_t>(at)));
    EXPECT_EQ(std::memcmp(fixture.data() + at, "DEB", 3), 0);
    EXPECT_EQ(IntAt(fixture, at + 3), 107);
    at += block.size();
  }
  EXPECT_EQ(at, fixture.size());
}

TEST_F(ClipboardRecordTest, FixtureReadsBackAsTheThreePaths) {
  const auto fixture = ReadFile(kFixture);
  SElemList read;
  std::string why;
  ASSERT_TRUE(ReadClipboardRecord(fixture.data(), fixture.size(), read, &why)) << why;
  ASSERT_EQ(read.size(), 3u);
  auto original = paths.begin();
  for (SElem* e : read) {
    auto* copy = dynamic_cast<EPath*>(e);
    auto* source = dynamic_cast<EPath*>(*original++);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_kinds, source->m_kinds);
    EXPECT_EQ(copy->m_points, source->m_points);
    EXPECT_EQ(copy->m_pen.lopnColor, RGB(200, 0, 0));
    EXPECT_EQ(BoundsOf(copy), BoundsOf(source));
  }
  SDoc::DeleteListObjects(read);
}

TEST_F(ClipboardRecordTest, KindCodesFollowTheTypeTests) {
  struct Case {
    int kinds;  // type-test bits of a KindBox
    int code;
  };
  const Case cases[] = {
      {8, kClipCircle},      {16, kClipEllipse},       {4, kClipPath},         {1, kClipBitmap},
      {2, kClipText},        {32, kClipPicture},       {64, kClipDimensionLines}, {256, kClipCompoundPath},
      {512, kClipShadow},    {1024, kClipRegistration}, {128, kClipTemplate},  {4096, kClipNone},
      {0, kClipNone},        {8 | 4, kClipCircle},     {4 | 256, kClipPath},   {128 | 1024, kClipRegistration},
  };
  for (const Case& c : cases) {
    KindBox e(0, 0, 10, 10, c.kinds);
    EXPECT_EQ(ClipboardKindOf(&e), c.code) << c.kinds;
  }
  EXPECT_STREQ(ClipboardClassName(kClipPath), "EPath");
  EXPECT_STREQ(ClipboardClassName(kClipTemplate), "CTemplate");
  EXPECT_EQ(ClipboardClassName(0), nullptr);
  EXPECT_EQ(ClipboardClassName(12), nullptr);
}

TEST_F(ClipboardRecordTest, CircleDrillPointAndTemplateCopyAndCutTwo) {
  SDoc doc;
  FakeView view;
  auto* circle = new KindBox(0, 0, 1000, 1000, 8);
  auto* drill = new KindBox(2000, 0, 2100, 100, 4096);
  auto* frame = new KindBox(0, 0, 5000, 5000, 128);
  for (SElem* e : {static_cast<SElem*>(circle), static_cast<SElem*>(drill), static_cast<SElem*>(frame)}) {
    doc.AddElement(e, true);
    e->Select(TRUE);
  }
  doc.RebuildSelectionKindMask(doc.m_elements);
  const std::vector<SElem*> selected = doc.SelectedLiveElements();
  ASSERT_EQ(selected.size(), 3u);
  SElemList list(selected.begin(), selected.end());
  ClipboardRecord record;
  ASSERT_TRUE(WriteClipboardRecord(list, record));
  EXPECT_EQ(record.count, 2);
  EXPECT_EQ(IntAt(record.bytes, 0), 2);
  EXPECT_EQ(IntAt(record.bytes, 4), kClipCircle);

  // Cut erases what it wrote, in one step; the drill point stays selected.
  const int steps = doc.m_undoStep;
  doc.EraseCutSelection(&view);
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_CUT));
  EXPECT_TRUE(circle->m_erased);
  EXPECT_TRUE(frame->m_erased);
  EXPECT_FALSE(drill->m_erased);
  EXPECT_TRUE(drill->IsSelected());
  EXPECT_EQ(doc.m_selectionKinds, kSelDrillPoint);
  EXPECT_EQ(LoadStringId(IDS_UNDO_CUT), "&Undo   Cut to clipboard\tCtrl+Z");
  doc.Undo(&view);
  EXPECT_FALSE(circle->m_erased);
  EXPECT_FALSE(frame->m_erased);
  EXPECT_FALSE(drill->m_erased);
}

TEST_F(ClipboardRecordTest, DamagedRecordsReadAsNothing) {
  const auto good = ReadFile(kFixture);
  ASSERT_GT(good.size(), 40u);
  auto with = [&](std::size_t at, std::int32_t v) {
    auto b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)); };
  // A path whose point count is one short of what its nodes consume.
  SElemList bad;
  auto* odd = new EPath();
  odd->m_kinds = {0, 1, 2};
  odd->m_points = {CPoint(0, 0), CPoint(1, 1), CPoint(2, 2), CPoint(3, 3)};
  bad.push_back(odd);
  ClipboardRecord oddRecord;
  ASSERT_TRUE(WriteClipboardRecord(bad, oddRecord));
  SDoc::DeleteListObjects(bad);
  SElemList far;
  auto* distant = new EPath();
  distant->SetGeometry({0, 1}, {CPoint(0, 0), CPoint(600000000, 0)});  // 60,000 inches away
  far.push_back(distant);
  ClipboardRecord farRecord;
  ASSERT_TRUE(WriteClipboardRecord(far, farRecord));
  SDoc::DeleteListObjects(far);
  SElemList lineFirst;
  auto* startsWithLine = new EPath();
  startsWithLine->m_kinds = {1, 1};
  startsWithLine->m_points = {CPoint(0, 0), CPoint(1000, 0)};
  lineFirst.push_back(startsWithLine);
  ClipboardRecord lineFirstRecord;
  ASSERT_TRUE(WriteClipboardRecord(lineFirst, lineFirstRecord));
  SDoc::DeleteListObjects(lineFirst);
  auto badNode = good;
  {
    // The first path's first node kind becomes 9: its path block follows the
    // count, the kind code and its element and shape blocks, and holds the
    // mark, level, length, orientation and node count before the kinds.
    CMemFile shape;
    static_cast<EPath*>(paths.front())->EShape::WriteAttributeBlock(&shape, 0);
    const std::size_t pathBlock = 8 + shape.Data().size();
    ASSERT_EQ(std::memcmp(good.data() + pathBlock, "DEB", 3), 0);
    ASSERT_EQ(IntAt(good, pathBlock + 3 + 4 + 4 + 4), 2) << "two nodes";
    std::int32_t nine = 9;
    std::memcpy(badNode.data() + pathBlock + 3 + 4 + 4 + 4 + 4, &nine, 4);
  }
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"three bytes", cut(3)},
      {"count only", cut(4)},
      {"cut inside the second record", cut(good.size() / 2)},
      {"last byte missing", cut(good.size() - 1)},
      {"negative count", with(0, -1)},
      {"count beyond the data", with(0, 0x7FFFFFFF)},
      {"one record more than written", with(0, 4)},
      {"unknown kind code", with(4, 12)},
      {"kind code zero", with(4, 0)},
      {"a class this program lacks", with(4, kClipCircle)},
      {"bytes after the last record", [&] { auto b = good; b.push_back(0); return b; }()},
      {"points do not match the nodes", oddRecord.bytes},
      {"unknown node kind", badNode},
      {"a path that starts with a line", lineFirstRecord.bytes},
      {"a point out of reach", farRecord.bytes},
  };
  for (const Case& c : cases) {
    SElemList out;
    auto* keep = new TestBox(0, 0, 1, 1);
    out.push_back(keep);
    std::string why;
    EXPECT_FALSE(ReadClipboardRecord(c.bytes.data(), c.bytes.size(), out, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    ASSERT_EQ(out.size(), 1u) << c.what;
    EXPECT_EQ(out.front(), keep) << c.what;
    SDoc::DeleteListObjects(out);
  }
  // An empty record is not damaged: it pastes nothing.
  SElemList none;
  const std::vector<std::uint8_t> zero = {0, 0, 0, 0};
  EXPECT_TRUE(ReadClipboardRecord(zero.data(), zero.size(), none));
  EXPECT_TRUE(none.empty());
}

class PasteTest : public ClipboardRecordTest {
 protected:
  void SetUp() override {
    ClipboardRecordTest::SetUp();
    held = MakePath(100000, 100000, 10000);
    doc.AddElement(held, true);
    held->Select(TRUE);
    doc.RebuildSelectionKindMask(doc.m_elements);
  }
  SElemList Fixture() {
    const auto bytes = ReadFile(kFixture);
    SElemList read;
    EXPECT_TRUE(ReadClipboardRecord(bytes.data(), bytes.size(), read));
    return read;
  }
  SDoc doc;
  FakeView view;
  EPath* held = nullptr;
};

TEST_F(PasteTest, PastedElementsLandAtTheOriginSelectedInOneStep) {
  SElemList read = Fixture();
  std::vector<SElem*> pasted(read.begin(), read.end());
  std::vector<CRect> before;
  CRect span;
  for (SElem* e : pasted) {
    before.push_back(BoundsOf(e));
    span = span.IsRectNull() ? before.back() : CRect(std::min(span.left, before.back().left), std::min(span.top, before.back().top), 0, 0);
  }
  ASSERT_EQ(span.left, 10000);  // the line's start
  ASSERT_EQ(span.top, 5000);    // the curve's start (bottom slot)
  const int steps = doc.m_undoStep;
  doc.PasteElements(&view, read);
  EXPECT_TRUE(read.empty());
  ASSERT_EQ(doc.m_elements.size(), 4u);
  EXPECT_EQ(doc.m_elements.front(), held) << "the elements held go back below the new ones";
  EXPECT_FALSE(held->IsSelected());
  // Each moved by the same offset: the lower-left corner of them all to (0, 0).
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    SElem* e = pasted[i];
    EXPECT_TRUE(e->IsSelected());
    CRect expected = before[i];
    expected.OffsetRect(-span.left, -span.top);
    EXPECT_EQ(BoundsOf(e), expected) << i;
  }
  EXPECT_EQ(doc.m_undoStep, steps + 1);
  EXPECT_EQ(doc.m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_INSERT));
  EXPECT_EQ(doc.GetUndoMenuText(), "&Undo   Insert element\tCtrl+Z");
  EXPECT_EQ(doc.m_selectionKinds, kSelPath);
  EXPECT_TRUE(doc.IsModified());

  doc.Undo(&view);
  for (SElem* e : pasted) EXPECT_TRUE(e->m_erased);
  EXPECT_FALSE(held->m_erased);
  doc.Redo(&view);
  for (SElem* e : pasted) EXPECT_FALSE(e->m_erased);
}

TEST_F(PasteTest, TwoPastesGiveTwoSuperimposedCopiesAndTwoSteps) {
  SElemList first = Fixture(), second = Fixture();
  const int steps = doc.m_undoStep;
  doc.PasteElements(&view, first);
  doc.PasteElements(&view, second);
  ASSERT_EQ(doc.m_elements.size(), 7u);
  EXPECT_EQ(doc.m_undoStep, steps + 2);
  std::vector<SElem*> all(doc.m_elements.begin(), doc.m_elements.end());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BoundsOf(all[1 + i]), BoundsOf(all[4 + i])) << i;
  // Only the second paste is selected.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(all[i]->IsSelected() != 0, i >= 4) << i;
}

TEST_F(PasteTest, CopiesOfTheInternalClipboardAreOneStepEach) {
  SElemList items = Fixture();
  const std::vector<SElem*> raw(items.begin(), items.end());
  const int steps = doc.m_undoStep;
  doc.PasteElementCopies(&view, raw);
  EXPECT_EQ(doc.m_undoStep, steps + 3);
  ASSERT_EQ(doc.m_elements.size(), 4u);
  for (SElem* e : doc.m_elements) {
    if (e == held) continue;
    EXPECT_TRUE(e->IsSelected());
    EXPECT_EQ(std::find(raw.begin(), raw.end(), e), raw.end()) << "a copy, the item stays with its owner";
  }
  SDoc::DeleteListObjects(items);
}

TEST_F(PasteTest, AnEmptyPasteGivesBackTheHeldElementsUnchanged) {
  SElemList none;
  const int steps = doc.m_undoStep;
  const CRect before = BoundsOf(held);
  doc.PasteElements(&view, none);
  ASSERT_EQ(doc.m_elements.size(), 1u);
  EXPECT_EQ(doc.m_elements.front(), held);
  EXPECT_EQ(BoundsOf(held), before);
  EXPECT_EQ(before.left, 100000);
  EXPECT_EQ(doc.m_undoStep, steps);
}

}  // namespace
