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

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace clipboard_test {

namespace {

namespace fs = std::filesystem;

// The record of three paths, written down field by field from the layout:
// the element count, then per element its kind code and its three tagged
// blocks (element, shape, path). Every int is 32-bit little-endian; a block
// is "DEB" (44 45 42), the level 107 (6B), a length written as 0, its
// payload and "FIN" (46 49 4E). Bounds are left, bottom, right, top.
const std::vector<std::uint8_t> kThreePaths = Hex(
    "03000000"  // element count 3
    // --- the open line (10000, 20000) to (30000, 20000) ---
    "03000000"  // kind code 3: a path
    "444542"    // element block: "DEB"
    "6B000000"  //   level 107
    "00000000"  //   length 0
    "00000000"  //   line cap 0
    "00000000"  //   line join 0
    "00002041"  //   miter limit 10.0 (float 0x41200000)
    "01000000"  //   pen rescale 1
    "01000000"  //   printable 1
    "10270000"  //   left 10000
    "204E0000"  //   bottom 20000
    "30750000"  //   right 30000
    "214E0000"  //   top 20001: a flat extent is one unit high
    "00000000"  //   closed flag 0
    "46494E"    //   "FIN"
    "444542"    // shape block: "DEB"
    "6B000000"  //   level 107
    "00000000"  //   length 0
    "00000000"  //   pen style 0 (solid)
    "00000000"  //   pen width x 0
    "00000000"  //   pen width y 0
    "C8000000"  //   pen colour RGB(200, 0, 0)
    "00000000"  //   brush style 0 (solid)
    "00000000"  //   brush colour black
    "00000000"  //   brush hatch 0
    "00000000"  //   fill mode 0 (no gradient follows)
    "00000000"  //   own gradient rectangle 0
    "46494E"    //   "FIN"
    "444542"    // path block: "DEB"
    "6B000000"  //   level 107
    "00000000"  //   length 0
    "00000000"  //   orientation 0 (two nodes have none)
    "02000000"  //   node count 2
    "00000000"  //   move
    "01000000"  //   line
    "02000000"  //   point count 2
    "10270000" "204E0000"  // (10000, 20000)
    "30750000" "204E0000"  // (30000, 20000)
    "46494E"    //   "FIN"
    // --- the triangle (40000, 10000), (50000, 10000), (45000, 18000) ---
    "03000000"  // kind code 3: a path
    "444542" "6B000000" "00000000"  // element block: "DEB", 107, 0
    "00000000"  //   line cap 0
    "00000000"  //   line join 0
    "00002041"  //   miter limit 10.0
    "01000000"  //   pen rescale 1
    "01000000"  //   printable 1
    "409C0000"  //   left 40000
    "10270000"  //   bottom 10000
    "50C30000"  //   right 50000
    "50460000"  //   top 18000
    "00000000"  //   closed flag 0
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // shape block: "DEB", 107, 0
    "00000000" "00000000" "00000000" "C8000000"  // pen: solid, 0, 0, RGB(200, 0, 0)
    "00000000" "00000000" "00000000"             // brush: solid, black, hatch 0
    "00000000"  //   fill mode 0
    "00000000"  //   own gradient rectangle 0
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // path block: "DEB", 107, 0
    "00000000"  //   orientation 0: counter-clockwise
    "04000000"  //   node count 4
    "00000000" "01000000" "01000000" "01000000"  // move, line, line, line
    "04000000"  //   point count 4
    "409C0000" "10270000"  // (40000, 10000)
    "50C30000" "10270000"  // (50000, 10000)
    "C8AF0000" "50460000"  // (45000, 18000)
    "409C0000" "10270000"  // (40000, 10000)
    "46494E"    //   "FIN"
    // --- the arch: a cubic from (15000, 5000) to (30000, 5000), a line back ---
    "03000000"  // kind code 3: a path
    "444542" "6B000000" "00000000"  // element block: "DEB", 107, 0
    "00000000"  //   line cap 0
    "00000000"  //   line join 0
    "00002041"  //   miter limit 10.0
    "01000000"  //   pen rescale 1
    "01000000"  //   printable 1
    "983A0000"  //   left 15000
    "88130000"  //   bottom 5000
    "30750000"  //   right 30000
    "BF300000"  //   top 12479: y = 5000 + 30000 t(1 - t) at the 20-point sample t = 9/19
    "00000000"  //   closed flag 0
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // shape block: "DEB", 107, 0
    "00000000" "00000000" "00000000" "C8000000"  // pen: solid, 0, 0, RGB(200, 0, 0)
    "00000000" "00000000" "00000000"             // brush: solid, black, hatch 0
    "00000000"  //   fill mode 0
    "00000000"  //   own gradient rectangle 0
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // path block: "DEB", 107, 0
    "01000000"  //   orientation 1: clockwise (over the top going right, back below)
    "03000000"  //   node count 3
    "00000000" "02000000" "01000000"  // move, cubic, line
    "05000000"  //   point count 5
    "983A0000" "88130000"  // (15000, 5000)
    "204E0000" "983A0000"  // control (20000, 15000)
    "A8610000" "983A0000"  // control (25000, 15000)
    "30750000" "88130000"  // (30000, 5000)
    "983A0000" "88130000"  // (15000, 5000)
    "46494E"    //   "FIN"
);

// Where the first path's node count lies: the count, the kind code, the
// element block (3 + 4 + 4 + 40 + 3 = 54 bytes), the shape block
// (3 + 4 + 4 + 36 + 3 = 50), then the path block's mark, level, length and
// orientation.
constexpr std::size_t kFirstNodeCount = 4 + 4 + 54 + 50 + 3 + 4 + 4 + 4;

// The same three paths as elements, every field set here rather than left to
// a constructor or computed.
SElemList ThreePaths() {
  struct Spec {
    std::vector<int> kinds;
    std::vector<CPoint> points;
    CRect bounds;
    int orientation;
  };
  const Spec specs[] = {
      {{0, 1}, {CPoint(10000, 20000), CPoint(30000, 20000)}, ElemRect(10000, 20000, 30000, 20001), 0},
      {{0, 1, 1, 1},
       {CPoint(40000, 10000), CPoint(50000, 10000), CPoint(45000, 18000), CPoint(40000, 10000)},
       ElemRect(40000, 10000, 50000, 18000),
       0},
      {{0, 2, 1},
       {CPoint(15000, 5000), CPoint(20000, 15000), CPoint(25000, 15000), CPoint(30000, 5000), CPoint(15000, 5000)},
       ElemRect(15000, 5000, 30000, 12479),
       1},
  };
  SElemList list;
  for (const Spec& s : specs) {
    auto* p = new EPath();
    p->SetGeometry(s.kinds, s.points);
    p->SetBounds(s.bounds);
    p->m_orientation = s.orientation;
    p->m_closed = 0;
    p->m_lineCap = 0;
    p->m_lineJoin = 0;
    p->m_miterLimit = 10.0f;
    p->m_penRescale = 1;
    p->m_printable = 1;
    p->m_pen = LOGPEN{};
    p->m_pen.lopnColor = RGB(200, 0, 0);
    p->m_brush = LOGBRUSH{};
    list.push_back(p);
  }
  return list;
}

// One closed square with a distinct value in every field, so that two
// fields written in each other's place show.
const std::vector<std::uint8_t> kOddSquare = Hex(
    "01000000"  // element count 1
    "03000000"  // kind code 3: a path
    "444542" "6B000000" "00000000"  // element block: "DEB", 107, 0
    "01000000"  //   line cap 1
    "02000000"  //   line join 2
    "00008040"  //   miter limit 4.0 (float 0x40800000)
    "00000000"  //   pen rescale 0
    "01000000"  //   printable 1
    "D0070000"  //   left 2000
    "B80B0000"  //   bottom 3000
    "70170000"  //   right 6000
    "581B0000"  //   top 7000
    "01000000"  //   closed flag 1
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // shape block: "DEB", 107, 0
    "02000000"  //   pen style 2 (dotted)
    "96000000"  //   pen width x 150
    "07000000"  //   pen width y 7
    "12345600"  //   pen colour RGB(0x12, 0x34, 0x56)
    "02000000"  //   brush style 2 (hatched)
    "ABCDEF00"  //   brush colour RGB(0xAB, 0xCD, 0xEF)
    "03000000"  //   brush hatch 3
    "00000000"  //   fill mode 0
    "01000000"  //   own gradient rectangle 1
    "46494E"    //   "FIN"
    "444542" "6B000000" "00000000"  // path block: "DEB", 107, 0
    "01000000"  //   orientation 1: clockwise (up, right, down, back)
    "05000000"  //   node count 5
    "00000000" "01000000" "01000000" "01000000" "01000000"  // move, four lines
    "05000000"  //   point count 5
    "D0070000" "B80B0000"  // (2000, 3000)
    "D0070000" "581B0000"  // (2000, 7000)
    "70170000" "581B0000"  // (6000, 7000)
    "70170000" "B80B0000"  // (6000, 3000)
    "D0070000" "B80B0000"  // (2000, 3000)
    "46494E"    //   "FIN"
);

EPath* OddSquare() {
  auto* p = new EPath();
  p->SetGeometry({0, 1, 1, 1, 1},
                 {CPoint(2000, 3000), CPoint(2000, 7000), CPoint(6000, 7000), CPoint(6000, 3000), CPoint(2000, 3000)});
  p->SetBounds(ElemRect(2000, 3000, 6000, 7000));
  p->m_orientation = 1;
  p->m_closed = 1;
  p->m_lineCap = 1;
  p->m_lineJoin = 2;
  p->m_miterLimit = 4.0f;
  p->m_penRescale = 0;
  p->m_printable = 1;
  p->m_pen.lopnStyle = 2;
  p->m_pen.lopnWidth.x = 150;
  p->m_pen.lopnWidth.y = 7;
  p->m_pen.lopnColor = RGB(0x12, 0x34, 0x56);
  p->m_brush.lbStyle = 2;
  p->m_brush.lbColor = RGB(0xAB, 0xCD, 0xEF);
  p->m_brush.lbHatch = 3;
  p->m_ownGradientRect = 1;
  return p;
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

TEST_F(ClipboardRecordTest, WrittenBytesAreTheHandWrittenRecord) {
  ASSERT_EQ(kThreePaths.size(), 530u);
  ClipboardRecord record;
  ASSERT_TRUE(WriteClipboardRecord(paths, record));
  EXPECT_EQ(record.count, 3);
  EXPECT_EQ(record.bytes, kThreePaths);

  SElemList one{OddSquare()};
  ClipboardRecord odd;
  ASSERT_TRUE(WriteClipboardRecord(one, odd));
  SDoc::DeleteListObjects(one);
  EXPECT_EQ(odd.count, 1);
  EXPECT_EQ(odd.bytes, kOddSquare);

  // The record the window tests paste is this one too.
  EXPECT_EQ(ReadFile(fs::path(PAVRINO_TEST_DATA) / "three_paths.clip"), kThreePaths);
}

TEST_F(ClipboardRecordTest, HandWrittenRecordReadsBackAsTheValuesItHolds) {
  SElemList read;
  std::string why;
  ASSERT_TRUE(ReadClipboardRecord(kThreePaths.data(), kThreePaths.size(), read, &why)) << why;
  ASSERT_EQ(read.size(), 3u);
  struct Expected {
    std::vector<int> kinds;
    std::vector<CPoint> points;
    CRect bounds;
    int orientation;
  };
  const Expected expected[] = {
      {{0, 1}, {CPoint(10000, 20000), CPoint(30000, 20000)}, ElemRect(10000, 20000, 30000, 20001), 0},
      {{0, 1, 1, 1},
       {CPoint(40000, 10000), CPoint(50000, 10000), CPoint(45000, 18000), CPoint(40000, 10000)},
       ElemRect(40000, 10000, 50000, 18000),
       0},
      {{0, 2, 1},
       {CPoint(15000, 5000), CPoint(20000, 15000), CPoint(25000, 15000), CPoint(30000, 5000), CPoint(15000, 5000)},
       ElemRect(15000, 5000, 30000, 12479),
       1},
  };
  const Expected* want = expected;
  for (SElem* e : read) {
    auto* copy = dynamic_cast<EPath*>(e);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_kinds, want->kinds);
    EXPECT_EQ(copy->m_points, want->points);
    EXPECT_EQ(copy->m_bounds, want->bounds);
    EXPECT_EQ(copy->m_orientation, want->orientation);
    EXPECT_EQ(copy->m_closed, 0);
    EXPECT_EQ(copy->m_lineCap, 0);
    EXPECT_EQ(copy->m_lineJoin, 0);
    EXPECT_EQ(copy->m_miterLimit, 10.0f);
    EXPECT_EQ(copy->m_penRescale, 1);
    EXPECT_EQ(copy->m_printable, 1);
    EXPECT_EQ(copy->m_pen.lopnStyle, 0u);
    EXPECT_EQ(copy->m_pen.lopnWidth.x, 0);
    EXPECT_EQ(copy->m_pen.lopnWidth.y, 0);
    EXPECT_EQ(copy->m_pen.lopnColor, RGB(200, 0, 0));
    EXPECT_EQ(copy->m_brush.lbStyle, 0u);
    EXPECT_EQ(copy->m_brush.lbColor, RGB(0, 0, 0));
    EXPECT_EQ(copy->m_brush.lbHatch, 0u);
    EXPECT_EQ(copy->m_fillMode, 0);
    EXPECT_EQ(copy->m_ownGradientRect, 0);
    ++want;
  }
  SDoc::DeleteListObjects(read);

  ASSERT_TRUE(ReadClipboardRecord(kOddSquare.data(), kOddSquare.size(), read, &why)) << why;
  ASSERT_EQ(read.size(), 1u);
  auto* square = dynamic_cast<EPath*>(read.front());
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->m_kinds, (std::vector<int>{0, 1, 1, 1, 1}));
  EXPECT_EQ(square->m_points, (std::vector<CPoint>{CPoint(2000, 3000), CPoint(2000, 7000), CPoint(6000, 7000),
                                                   CPoint(6000, 3000), CPoint(2000, 3000)}));
  EXPECT_EQ(square->m_bounds, ElemRect(2000, 3000, 6000, 7000));
  EXPECT_EQ(square->m_orientation, 1);
  EXPECT_EQ(square->m_closed, 1);
  EXPECT_EQ(square->m_lineCap, 1);
  EXPECT_EQ(square->m_lineJoin, 2);
  EXPECT_EQ(square->m_miterLimit, 4.0f);
  EXPECT_EQ(square->m_penRescale, 0);
  EXPECT_EQ(square->m_printable, 1);
  EXPECT_EQ(square->m_pen.lopnStyle, 2u);
  EXPECT_EQ(square->m_pen.lopnWidth.x, 150);
  EXPECT_EQ(square->m_pen.lopnWidth.y, 7);
  EXPECT_EQ(square->m_pen.lopnColor, RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(square->m_brush.lbStyle, 2u);
  EXPECT_EQ(square->m_brush.lbColor, RGB(0xAB, 0xCD, 0xEF));
  EXPECT_EQ(square->m_brush.lbHatch, 3u);
  EXPECT_EQ(square->m_fillMode, 0);
  EXPECT_EQ(square->m_ownGradientRect, 1);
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
  const auto& good = kThreePaths;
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
  // The first path's first node kind becomes 9.
  ASSERT_EQ(IntAt(good, kFirstNodeCount), 2) << "two nodes";
  const auto badNode = with(kFirstNodeCount + 4, 9);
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
    SElemList read;
    EXPECT_TRUE(ReadClipboardRecord(kThreePaths.data(), kThreePaths.size(), read));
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

}  // namespace clipboard_test
