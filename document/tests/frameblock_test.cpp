#include <gtest/gtest.h>

#include "document/frameblock.h"
#include "document/tests/doc_fixtures.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace frameblock_test {

namespace {

std::vector<std::uint8_t> Store(CChildFrameBlock& block, int version) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    block.SetFileVersion(version);
    block.Serialize(ar);
    ar.Close();
  }
  return mem.Detach();
}

void Load(CChildFrameBlock& block, const std::vector<std::uint8_t>& bytes, int version) {
  CArchive ar(bytes.data(), bytes.size());
  block.SetFileVersion(version);
  block.Serialize(ar);
  EXPECT_TRUE(ar.IsBufferEmpty()) << "the block is read to its end";
}

std::vector<std::uint8_t> Str(const std::string& s) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(s.size())};
  Append(out, Ascii(s));
  return out;
}

class FrameBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CChildFrameBlock::s_today = [] { return CString("01/02/2027"); };
    block.m_client = ClientInfo{};
    block.m_client.clientName = "Ada";
    block.m_client.price = 12.3456789;
    PalInfo p;
    p.color = RGB(1, 2, 3);
    p.group = "G";
    p.name = "N";
    p.rect.left = 7;
    block.m_palette = {p};
    block.m_colorMap = {{RGB(1, 2, 3), RGB(4, 5, 6)}};
    block.m_vertGuides = {{RGB(9, 0, 0), 1250}};
  }

  // Palette and record as written for the block above.
  std::vector<std::uint8_t> Common() const {
    std::vector<std::uint8_t> b = Hex("01000000");             // palette flag
    Append(b, Hex("FFFFFFFF 01000000 00000000 00000000"));     // -1 entries, form 1
    Append(b, Hex("01020300"));                                // colour
    Append(b, Str("G"));
    Append(b, Str("N"));
    Append(b, Hex("07000000 00000000 00000000 00000000"));
    Append(b, Hex("0100 01020300 04050600"));                  // one mapping
    Append(b, std::vector<std::uint8_t>(16, 0));
    // address, city, postcode, comments, country, end date, delivery, fax,
    // e-mail, transport, name, phone, start date, terms, contact; price
    Append(b, Hex("00 00 00 00 00"));
    Append(b, Str("01/02/2027"));
    Append(b, Hex("00 00 00 00"));
    Append(b, Str("Ada"));
    Append(b, Hex("00 00 00 00"));
    const double price = 12.345679;
    const auto* p = reinterpret_cast<const std::uint8_t*>(&price);
    b.insert(b.end(), p, p + 8);
    return b;
  }

  CChildFrameBlock block;
};

TEST_F(FrameBlockTest, LayoutByVersion) {
  block.m_client.startDate = "";
  block.m_client.deliveryDate = "";
  const std::vector<std::uint8_t> guides = Hex("01000000 00000000 09000000 E2040000");
  std::vector<std::uint8_t> v6 = Common();
  Append(v6, guides);
  EXPECT_EQ(Store(block, 6), v6);

  std::vector<std::uint8_t> v9 = Common();
  Append(v9, Hex("00000000"));
  Append(v9, guides);
  EXPECT_EQ(Store(block, 9), v9);

  block.m_reserved = {0xAA, 0xBB};
  block.m_reservedText = "R";
  std::vector<std::uint8_t> v10 = Common();
  Append(v10, Hex("02000000 AABB"));
  Append(v10, Str("R"));
  Append(v10, Hex("00000000"));
  Append(v10, guides);
  EXPECT_EQ(Store(block, 10), v10);
}

TEST_F(FrameBlockTest, RoundTripKeepsEverythingAtVersion10) {
  block.m_reserved = {1, 2, 3};
  block.m_reservedText = "kept";
  block.m_horzGuides = {{1, 2}, {3, 4}};
  block.m_client.comments = "A\r\nB";
  block.m_paletteFlag = 0;
  const auto bytes = Store(block, 10);
  CChildFrameBlock back;
  Load(back, bytes, 10);
  EXPECT_EQ(back.m_palette, block.m_palette) << "the stored palette is the document's";
  EXPECT_EQ(back.TranslateColor(RGB(1, 2, 3)), RGB(4, 5, 6));
  EXPECT_EQ(back.TranslateColor(RGB(7, 7, 7)), RGB(7, 7, 7));
  EXPECT_EQ(back.m_reserved, block.m_reserved);
  EXPECT_EQ(back.m_reservedText, "kept");
  EXPECT_EQ(back.m_vertGuides, block.m_vertGuides);
  EXPECT_EQ(back.m_horzGuides, block.m_horzGuides);
  EXPECT_EQ(back.m_paletteFlag, 0);
  EXPECT_EQ(back.m_client.clientName, "Ada");
  EXPECT_EQ(back.m_client.comments, "A\r\nB");
  EXPECT_DOUBLE_EQ(back.m_client.price, 12.345679);
}

TEST_F(FrameBlockTest, OlderVersionsEmptyTheReservedBlock) {
  block.m_reserved = {1, 2, 3};
  const auto bytes = Store(block, 9);
  CChildFrameBlock back;
  back.m_reserved = {9};
  back.m_reservedText = "x";
  Load(back, bytes, 9);
  EXPECT_TRUE(back.m_reserved.empty());
  EXPECT_TRUE(back.m_reservedText.IsEmpty());
  // Saved again at version 10: an empty reserved block.
  const auto again = Store(back, 10);
  CChildFrameBlock third;
  Load(third, again, 10);
  EXPECT_TRUE(third.m_reserved.empty());
}

TEST_F(FrameBlockTest, PaletteForms) {
  // Older form: positive count, no marker; colours map to themselves.
  std::vector<std::uint8_t> older = Hex("02000000 00000000 00000000");
  for (int i = 0; i < 2; ++i) {
    Append(older, Hex(i == 0 ? "11000000" : "22000000"));
    Append(older, Hex("00 00"));
    Append(older, std::vector<std::uint8_t>(16, 0));
  }
  Append(older, std::vector<std::uint8_t>(16, 0));
  {
    CChildFrameBlock b;
    CArchive ar(older.data(), older.size());
    b.SerializePalette(ar, 10);
    ASSERT_EQ(b.m_palette.size(), 2u);
    EXPECT_EQ(b.m_palette[1].color, 0x22u);
    EXPECT_EQ(b.m_colorMap.size(), 2u);
    EXPECT_EQ(b.TranslateColor(0x11), 0x11u);
    EXPECT_TRUE(ar.IsBufferEmpty());
  }
  // Negative form with no entries: the built-in palette and the stored map.
  std::vector<std::uint8_t> none = Hex("00000000 01000000 00000000 00000000 0100 05000000 06000000");
  Append(none, std::vector<std::uint8_t>(16, 0));
  {
    CChildFrameBlock b;
    CArchive ar(none.data(), none.size());
    b.SerializePalette(ar, 10);
    EXPECT_EQ(b.m_palette.size(), 13u);
    EXPECT_EQ(b.TranslateColor(5), 6u);
  }
  // A form marker other than 1: nothing more is read.
  const std::vector<std::uint8_t> foreign = Hex("FFFFFFFF 02000000");
  {
    CChildFrameBlock b;
    b.m_palette.resize(3);
    CArchive ar(foreign.data(), foreign.size());
    b.SerializePalette(ar, 10);
    EXPECT_TRUE(b.m_palette.empty());
    EXPECT_TRUE(b.m_colorMap.empty());
    EXPECT_TRUE(ar.IsBufferEmpty());
  }
}

TEST_F(FrameBlockTest, MapIsWrittenInHashOrder) {
  // Keys 0x120 and 0x10 share a bucket; 0x05 has bucket 0.
  block.m_palette.clear();
  block.m_colorMap = {{0x10, 1}, {0x120, 2}, {0x05, 3}};
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    block.SerializePalette(ar, 10);
    ar.Close();
  }
  const auto bytes = mem.Detach();
  const std::vector<std::uint8_t> map(bytes.begin() + 16, bytes.begin() + 16 + 2 + 24);
  EXPECT_EQ(map, Hex("0300 05000000 03000000 20010000 02000000 10000000 01000000"));
}

TEST_F(FrameBlockTest, GuidesCountsOfZeroLeaveListAlone) {
  block.m_vertGuides.clear();
  block.m_horzGuides = {{1, 100}, {2, 200}};
  const auto bytes = Store(block, 8);
  CChildFrameBlock back;
  Load(back, bytes, 8);
  EXPECT_TRUE(back.m_vertGuides.empty());
  EXPECT_EQ(back.m_horzGuides.size(), 2u);
}

TEST_F(FrameBlockTest, DamagedBlocksFailWithArchiveError) {
  const auto good = Store(block, 10);
  // Cut inside the 16 bytes of the palette entry.
  {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + 4 + 16 + 4 + 2 + 2 + 10);
    CChildFrameBlock b;
    EXPECT_THROW(Load(b, cut, 10), CArchiveException);
  }
  // A reserved length larger than the stream.
  {
    CChildFrameBlock empty;
    empty.m_client = ClientInfo{};
    auto bytes = Store(empty, 10);
    const std::size_t at = bytes.size() - 4 - 8 - 1 - 4;  // guides, int 0, text, length
    const std::int32_t huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + at, &huge, 4);
    CChildFrameBlock b;
    EXPECT_THROW(Load(b, bytes, 10), CArchiveException);
  }
  // A palette count no stream could hold.
  {
    const auto bytes = Hex("01000000 00000080 01000000 00000000 00000000");
    CChildFrameBlock b;
    EXPECT_THROW(Load(b, bytes, 10), CArchiveException);
  }
}

}  // namespace

}  // namespace frameblock_test
