// The .lut file of the tone curves: byte layout, round trip, long point
// lists, and damaged or short files that change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "raster/tools/tone_curves.h"

namespace fs = std::filesystem;

namespace {

// The area is 255 wide and 221 high, so an untouched curve runs from (11, 232) to (266, 11).
// Points are stored in these coordinates, which the layout checks below read back directly.
const CRect kArea(11, 11, 266, 232);

// Reads four bytes, lowest first. The top byte is widened to unsigned before the shift, because a
// value of 0x80 or more would not fit a signed int. The caller must make sure that at + 3 is
// inside the vector.
std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

// Curves with a different shape in every channel.
ToneCurves Edited() {
  ToneCurves c;
  c.SetArea(kArea);
  // Indexed by ch - 1, so this relies on the four ink channels being numbered 1 to 4 without a
  // gap.
  const CPoint presses[4] = {CPoint(60, 150), CPoint(100, 60), CPoint(180, 200), CPoint(230, 30)};
  for (int ch = kToneCyan; ch <= kToneBlack; ++ch) {
    c.SetChannel(ch);
    c.Press(presses[ch - 1]);
    c.Release();
  }
  c.SetChannel(kToneYellow);
  // x = 40 lies left of every press above and y = 220 lies below them all, so the limits set by
  // the neighbouring points do not shift this one.
  c.Press(CPoint(40, 220));
  c.Release();
  return c;
}

fs::path Scratch(const char* name) {
  // The folder is made on each call and is not emptied, so files of an earlier run may still be
  // there. An empty name gives the folder itself.
  const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "lut";
  fs::create_directories(dir);
  return dir / name;
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened gives an empty vector, so a caller sees a wrong size or content,
  // not an exception.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(ToneFile, UntouchedCurvesTakeTheirKnownLayout) {
  ToneCurves c;
  c.SetArea(kArea);
  const auto bytes = c.Store();
  // Four 64-entry table blocks, then four lists of two points.
  ASSERT_EQ(bytes.size(), 4u * 256u + 4u * (2u + 2u * 8u));
  EXPECT_EQ(bytes.size(), 1096u);
  // Only the first 64 of a table's 256 entries are in the file, four bytes each, which makes a
  // block of 256 bytes.
  for (int block = 0; block < 4; ++block)
    for (int i = 0; i < 64; ++i) ASSERT_EQ(Int32At(bytes, block * 256 + i * 4), i);
  for (int list = 0; list < 4; ++list) {
    // A list of two points takes 2 + 2 x 8 = 18 bytes, so the lists start at 1024, 1042, 1060 and
    // 1078.
    const std::size_t at = 1024 + list * 18;
    EXPECT_EQ(bytes[at], 2);
    EXPECT_EQ(bytes[at + 1], 0);
    EXPECT_EQ(Int32At(bytes, at + 2), kArea.left);
    EXPECT_EQ(Int32At(bytes, at + 6), kArea.bottom);
    EXPECT_EQ(Int32At(bytes, at + 10), kArea.right);
    EXPECT_EQ(Int32At(bytes, at + 14), kArea.top);
  }
}

TEST(ToneFile, TablesAndListsGoInBlackCyanMagentaYellowOrder) {
  ToneCurves c = Edited();
  const auto bytes = c.Store();
  const int order[4] = {kToneBlack, kToneCyan, kToneMagenta, kToneYellow};
  std::size_t at = 1024;
  for (int slot = 0; slot < 4; ++slot) {
    for (int i = 0; i < 64; ++i) ASSERT_EQ(Int32At(bytes, slot * 256 + i * 4), c.Table(order[slot])[i]) << slot;
    const auto& pts = c.Points(order[slot]);
    ASSERT_EQ(bytes[at] | (bytes[at + 1] << 8), static_cast<int>(pts.size()));
    at += 2;
    for (const CPoint& p : pts) {
      EXPECT_EQ(Int32At(bytes, at), p.x);
      EXPECT_EQ(Int32At(bytes, at + 4), p.y);
      at += 8;
    }
  }
  // The walk over the lists must end exactly at the file's end, so an extra or missing byte fails
  // here.
  EXPECT_EQ(at, bytes.size());
}

TEST(ToneFile, SavedAndOpenedAgainGivesTheSameCurvesAndTables) {
  const ToneCurves saved = Edited();
  const fs::path file = Scratch("custom.lut");
  ASSERT_EQ(saved.SaveFile(file), LutError::None);
  EXPECT_EQ(ReadFile(file), saved.Store());

  ToneCurves opened;
  opened.SetArea(kArea);
  ASSERT_EQ(opened.LoadFile(file), LutError::None);
  for (int ch = kToneCyan; ch <= kToneBlack; ++ch) {
    EXPECT_EQ(opened.Points(ch), saved.Points(ch)) << ch;
    // Whole tables are compared, though the file holds entries 0 to 63 only; the other 192 have to
    // be worked out from the loaded points.
    EXPECT_EQ(opened.Table(ch), saved.Table(ch)) << ch;
  }
  // Saving again over the file replaces it whole.
  ToneCurves plain;
  plain.SetArea(kArea);
  ASSERT_EQ(plain.SaveFile(file), LutError::None);
  EXPECT_EQ(ReadFile(file).size(), 1096u);
}

TEST(ToneFile, TheSameFileGivesTheSameTablesWhateverWasEditedBefore) {
  const fs::path file = Scratch("same.lut");
  ASSERT_EQ(Edited().SaveFile(file), LutError::None);
  ToneCurves fresh;
  fresh.SetArea(kArea);
  ToneCurves edited;
  edited.SetArea(kArea);
  edited.SetChannel(kToneAll);
  for (int ch = kToneCyan; ch <= kToneBlack; ++ch) {
    edited.SetChannel(ch);
    edited.Press(CPoint(200, 15));
    edited.Release();
  }
  ASSERT_EQ(fresh.LoadFile(file), LutError::None);
  ASSERT_EQ(edited.LoadFile(file), LutError::None);
  // Entries 64 to 255 are not in the file, so anything left from the earlier presses would show up
  // there.
  for (int ch = kToneCyan; ch <= kToneBlack; ++ch) EXPECT_EQ(fresh.Table(ch), edited.Table(ch)) << ch;
}

TEST(ToneFile, LongListsCarryTheirCountAfterTheMark) {
  ToneCurves c;
  c.SetArea(kArea);
  auto& pts = c.Points(kToneMagenta);
  // 70000 is more than a two-byte count can hold, so the list needs the mark 0xFFFF followed by a
  // four-byte count.
  pts.assign(70000, CPoint(100, 100));
  pts.front() = CPoint(11, 232);
  pts.back() = CPoint(266, 11);
  const auto bytes = c.Store();
  // Black's list first (two points), then cyan's, then magenta's mark.
  const std::size_t at = 1024 + 18 + 18;
  EXPECT_EQ(bytes[at], 0xFF);
  EXPECT_EQ(bytes[at + 1], 0xFF);
  EXPECT_EQ(Int32At(bytes, at + 2), 70000);
  EXPECT_EQ(bytes.size(), 1024u + 3 * 18u + 6u + 70000u * 8u);
  ToneCurves back;
  // No area is set on this object: the points come back as stored, not fitted to an area.
  ASSERT_EQ(back.Load(bytes), LutError::None);
  EXPECT_EQ(back.Points(kToneMagenta), pts);

  // Exactly 0xFFFF points needs the mark too; 0xFFFE does not.
  for (std::size_t n : {std::size_t{0xFFFE}, std::size_t{0xFFFF}}) {
    pts.assign(n, CPoint(1, 2));
    const auto b = c.Store();
    // 0xFFFF as a plain count would read as the mark. So 0xFFFE points give 525352 bytes, and
    // 0xFFFF points give 525364: eight for the extra point and four for the long count.
    EXPECT_EQ(b.size(), 1024u + 3 * 18u + 2u + (n == 0xFFFF ? 4u : 0u) + n * 8u) << n;
    ToneCurves r;
    ASSERT_EQ(r.Load(b), LutError::None) << n;
    EXPECT_EQ(r.Points(kToneMagenta).size(), n);
  }
}

TEST(ToneFile, AListWithoutPointsIsValid) {
  ToneCurves c;
  c.SetArea(kArea);
  c.Points(kToneYellow).clear();
  ToneCurves back;
  back.SetArea(kArea);
  // Yellow's list comes last, so the file ends right after its count of 0.
  ASSERT_EQ(back.Load(c.Store()), LutError::None);
  EXPECT_TRUE(back.Points(kToneYellow).empty());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(back.Table(kToneYellow)[i], i);
}

TEST(ToneFile, DamagedFilesChangeNothing) {
  const auto good = Edited().Store();
  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
    LutError error;
  };
  std::vector<Damage> cases;
  // The cuts fall before the tables, inside them, one byte before their end, inside the first
  // count, inside the first point and inside the last coordinate.
  for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{1023}, std::size_t{1025},
                          std::size_t{1030}, good.size() - 1}) {
    cases.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), LutError::Short});
  }
  auto trailing = good;
  trailing.push_back(0);
  cases.push_back({"a byte after the last list", trailing, LutError::TrailingData});
  auto table = good;
  // Entry 10 starts at byte 40, and byte 41 is worth 256: 10 + 256 = 266.
  table[4 * 10 + 1] = 0x01;  // black entry 10 becomes 266
  cases.push_back({"a table entry past 255", table, LutError::BadTable});
  auto negative = good;
  // Cyan's block is the second, and byte 3 of an entry carries its sign.
  negative[256 + 3] = 0xFF;  // cyan entry 0 negative
  cases.push_back({"a negative table entry", negative, LutError::BadTable});
  auto huge = std::vector<std::uint8_t>(good.begin(), good.begin() + 1024);
  // The mark and then a count of 0xFFFFFFFF, with no bytes after it. The count has to be checked
  // against what remains before room is made for the points.
  for (std::uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) huge.push_back(b);  // four thousand million points
  cases.push_back({"a count the file cannot hold", huge, LutError::Short});

  for (const Damage& d : cases) {
    ToneCurves c;
    c.SetArea(kArea);
    c.SetChannel(kToneMagenta);
    // The curves are edited first, so that a load which resets them or applies only part of the
    // file would change what Store gives.
    c.Press(CPoint(120, 120));
    c.Release();
    const auto before = c.Store();
    EXPECT_EQ(c.Load(d.bytes), d.error) << d.what << " (" << d.bytes.size() << " bytes)";
    EXPECT_EQ(c.Store(), before) << d.what;
  }
}

TEST(ToneFile, FilesThatCannotBeReadOrWritten) {
  ToneCurves c;
  c.SetArea(kArea);
  const auto before = c.Store();
  EXPECT_EQ(c.LoadFile(Scratch("missing.lut")), LutError::CannotOpen);
  EXPECT_EQ(c.LoadFile(Scratch("")), LutError::CannotOpen);  // a folder
  const fs::path shortFile = Scratch("short.lut");
  const auto whole = Edited().Store();
  // With three points black's list takes 2 + 3 x 8 = 26 bytes, so 1050 bytes end right after it.
  // The tables and one list are whole, yet none of it may be taken over.
  WriteFile(shortFile, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1050));
  EXPECT_EQ(c.LoadFile(shortFile), LutError::Short);
  EXPECT_EQ(c.Store(), before);

  // No folder to write into: nothing written, the error said.
  EXPECT_EQ(c.SaveFile(Scratch("no-such-folder") / "x.lut"), LutError::CannotWrite);
  // SaveFile must not create the missing parent folder; Scratch makes only its own.
  EXPECT_FALSE(fs::exists(Scratch("no-such-folder")));
}

}  // namespace
