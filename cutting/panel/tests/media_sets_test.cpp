// Media files: their bytes, the built-in tables of the families, the first
// version read and written back as the second, and damaged files reported
// and left untouched.
#include "cutting/panel/media_sets.h"

#include "cutting/panel/color_cut.h"
#include "cutting/tests/test_support.h"
#include "document/doc.h"
#include "platform/tests/fuzz_campaign.h"

#include <random>

namespace cutting::test {
namespace {

// Lays a number out as the file does, lowest byte first: 300 becomes 2C 01 00 00. The cast to
// unsigned comes before the shift so that negative values give their two's complement bytes; -1
// becomes four FF.
std::string Int(std::int32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// Binary mode keeps a byte 0x0A from being widened to a line end on Windows. The stream closes on
// return, so the bytes are on disk before a test reads the file.
void Write(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Pins the layout in both directions: version 2, the row count, then for each row a length byte,
// the name, and speed, pressure, kind and knife offset. Names are UTF-8 in memory and Windows-1252
// in the file, so the é takes one byte there and the second length is 12 (0x0C), not 13.
TEST(MediaBytes, SecondVersionRowsAreLengthPrefixedNamesAndFourNumbers) {
  const std::vector<MediaSet> rows = {{"Vinyl", 5, 120, 2, 15}, {"Papier Vélin", -1, 0, 4, 18}};
  const std::string expected = Int(2) + Int(2) + "\x05Vinyl" + Int(5) + Int(120) + Int(2) + Int(15) +
                               "\x0CPapier V\xE9lin" + Int(-1) + Int(0) + Int(4) + Int(18);
  EXPECT_EQ(Visible(MediaFileBytes(rows)), Visible(expected));
  std::vector<MediaSet> back;
  std::string what;
  EXPECT_EQ(ParseMediaBytes(expected, &back, &what), MediaRead::ok) << what;
  EXPECT_EQ(back, rows);
}

// Covers the two longer forms of the length prefix. 300 is written as FF and two bytes, 2C 01;
// 70000 does not fit two bytes, so those become FF FF and four bytes of length follow.
TEST(MediaBytes, LongNamesTakeTheWidePrefixes) {
  const std::string mid(300, 'a'), huge(70000, 'b');
  const std::string bytes = MediaFileBytes({{mid, 1, 2, 3, 4}, {huge, 5, 6, 7, 8}});
  EXPECT_EQ(bytes.substr(8, 3), std::string("\xFF\x2C\x01", 3));
  // Start of the second row: 8 bytes of version and count, a 3-byte prefix, 300 bytes of name and
  // four numbers of 4 bytes, 327 in all.
  const size_t second = 8 + 3 + 300 + 16;
  EXPECT_EQ(Visible(bytes.substr(second, 7)), Visible(std::string("\xFF\xFF\xFF", 3) + Int(70000)));
  std::vector<MediaSet> back;
  std::string what;
  ASSERT_EQ(ParseMediaBytes(bytes, &back, &what), MediaRead::ok) << what;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].name, huge);
}

TEST(MediaBytes, RowsWithoutANameAreNotWritten) {
  const std::string bytes = MediaFileBytes({{"A", 1, 2, 3, 4}, {"", 9, 9, 9, 9}, {"B", 5, 6, 7, 8}});
  // The count must be that of the rows written, 2, not the 3 passed in; otherwise a reader would
  // look for a third row past the end.
  EXPECT_EQ(bytes.substr(4, 4), Int(2));
  // 9 is used only in the nameless row, so finding its four bytes would mean that part of that row
  // got out.
  EXPECT_EQ(bytes.find(Int(9)), std::string::npos);
}

// Media files damaged every way: the reader says ok only for bytes that
// are one whole file (they write back the same), and anything else is named
// as damaged with the rows read before the damage.
TEST(MediaBytes, RandomlyDamagedFilesAreWholeOrReportedDamaged) {
  const std::string good = MediaFileBytes({{"Vinyl", 5, 120, 2, 15}, {"Papier V\xC3\xA9lin", -1, 0, 4, 18},
                                           {std::string(300, 'L'), 9, 9, 9, 9}});
  std::mt19937 random(fuzzcampaign::Seed(8));
  int damaged = 0;
  for (fuzzcampaign::FuzzRounds rounds("media file", 2000); rounds.More();) {
    std::string bytes = good;
    fuzzcampaign::Mutate(bytes, random);
    std::vector<MediaSet> rows;
    std::string what;
    const MediaRead r = ParseMediaBytes(bytes, &rows, &what);
    // The smallest row is a first-version one with an empty name: one length byte and three
    // numbers, 13 bytes. A damaged count therefore cannot yield more rows than the bytes hold; the
    // undamaged 378 bytes would allow at most 29. Checked for both results, since damaged files
    // also return rows.
    ASSERT_LE(rows.size(), bytes.size() / 13) << "round " << rounds.Index();
    if (r == MediaRead::damaged) {
      ++damaged;
      ASSERT_FALSE(what.empty()) << "round " << rounds.Index();
    }
  }
  // Without this the test would pass even if no round ever reached the damaged branch.
  EXPECT_GT(damaged, 0);
}

// Checks for each family the name it reads, the name its built-in table is written under, the row
// count and two sample rows. The fifth row tells similar tables apart: English Graphtec and
// generic share names and first row, but the fifth has knife offset 18 against 15.
TEST(MediaTables, EachFamilyHasItsTableAndFile) {
  struct Case {
    MediaFamily family;
    const char* readFile;
    const char* writtenFile;
    size_t rows;
    MediaSet first, fifth;
  } cases[] = {
      {{}, "Media.mmm", "Media.mmm", 13, {"Card Stock heavy weight", 1, 30, 3, 15}, {"Light weight print paper", 1, 4, 2, 15}},
      {{.drovast = true}, "Drovast.mmm", "Drovast.mmm", 13, {"Card Stock heavy weight", 1, 5, 2, 12}, {"Light weight print paper", 2, 2, 2, 12}},
      {{.redsail = true}, "MediaRedsail.mmm", "MediaRedsail.mmm", 13, {"Card Stock heavy weight", 25, 175, 3, 12}, {"Light weight print paper", 50, 120, 2, 12}},
      // The Sorvic group reads the Redsail file but receives the generic table.
      {{.sorvicGroup = true}, "MediaRedsail.mmm", "Media.mmm", 13, {"Card Stock heavy weight", 1, 30, 3, 15}, {"Light weight print paper", 1, 4, 2, 15}},
      {{.graphtec = true}, "Media.mmm", "Media.mmm", 13, {"Cartonette support epais", 1, 30, 3, 15}, {"Papier d'impression support leger  ", 1, 4, 2, 18}},
      // The same table for a program in English: the English names, the Graphtec settings.
      {{.graphtec = true, .englishNames = true}, "Media.mmm", "Media.mmm", 13, {"Card Stock heavy weight", 1, 30, 3, 15}, {"Light weight print paper", 1, 4, 2, 18}},
      {{.minicut = true}, "MediaMini.mmm", "MediaMini.mmm", 15, {"Pen Tools", 100, 5, 0, 0}, {"Embossing Tool", 250, 5, 8, 0}},
      {{.creativePro = true}, "MediaCReativePro.mmm", "MediaCReativePro.mmm", 15, {"Pen Tools", 100, 5, 0, 0}, {"Embossing Tool", 350, 5, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.readFile);
    const BuiltInMedia m = BuiltInMediaSets(c.family);
    EXPECT_EQ(MediaFileName(c.family), c.readFile);
    EXPECT_EQ(m.fileName, c.writtenFile);
    // Must stop the test on a mismatch, because rows 0 and 4 are indexed next.
    ASSERT_EQ(m.rows.size(), c.rows);
    EXPECT_EQ(m.rows[0], c.first);
    EXPECT_EQ(m.rows[4], c.fifth);
  }
  EXPECT_EQ(BuiltInMediaSets({.creativePro = true}).rows[5].speed, 300);
  EXPECT_EQ(BuiltInMediaSets({.minicut = true}).rows[8], (MediaSet{"Vellum", 130, 5, 24, 10}));
}

class MediaFileTest : public CutTest {};

// First-version rows hold three numbers, so the knife offset is filled with 0. Writing back adds 4
// bytes a row: the 40 bytes here grow to 48.
TEST_F(MediaFileTest, FirstVersionIsReadAndWrittenBackAsTheSecond) {
  const auto path = folder / "Media.mmm";
  Write(path, Int(1) + Int(2) + "\x03One" + Int(1) + Int(2) + Int(3) + "\x03Two" + Int(4) + Int(5) + Int(6));
  std::vector<MediaSet> rows;
  std::string error;
  ASSERT_EQ(ReadMediaFile(path.string(), &rows, &error), MediaRead::ok) << error;
  ASSERT_EQ(rows, (std::vector<MediaSet>{{"One", 1, 2, 3, 0}, {"Two", 4, 5, 6, 0}}));
  ASSERT_TRUE(WriteMediaFile(path.string(), rows, &error)) << error;
  EXPECT_EQ(Visible(ReadFile(path)), Visible(Int(2) + Int(2) + "\x03One" + Int(1) + Int(2) + Int(3) + Int(0) +
                                             "\x03Two" + Int(4) + Int(5) + Int(6) + Int(0)));
  // The file replaced is kept beside.
  EXPECT_EQ(ReadFile(folder / "Media.mmm.bak").substr(0, 4), Int(1));
}

TEST_F(MediaFileTest, DamagedFilesAreReportedKeepTheirReadableRowsAndAreNeverWrittenOver) {
  // 48 bytes: 8 of version and count, then two rows of 20. The cuts below follow from that:
  // dropping 6 leaves 42, which ends inside the second row's third number, and keeping 10 leaves
  // one letter of the first name.
  const std::string good = Int(2) + Int(2) + "\x03One" + Int(1) + Int(2) + Int(3) + Int(4) + "\x03Two" +
                           Int(5) + Int(6) + Int(7) + Int(8);
  struct Case {
    const char* what;
    std::string bytes;
    // Rows complete before the damage. With the huge count both real rows are read and only the
    // third fails, so 2 are kept.
    size_t rowsKept;
    const char* words;
  } cases[] = {
      {"unknown version", Int(3) + good.substr(4), 0, "version 3"},
      {"cut inside the second row", good.substr(0, good.size() - 6), 1, "row 2 of 2"},
      {"cut inside a name", good.substr(0, 10), 0, "row 1 of 2"},
      {"huge count", Int(2) + Int(0x7FFFFFFF) + good.substr(8), 2, "row 3 of"},
      {"negative count", Int(2) + Int(-5) + good.substr(8), 0, "-5"},
      {"cut inside the count", Int(2) + "\x01", 0, "row count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture and folder, so the model and the media file are written anew
    // each time. HPGL makes the panel look for Media.mmm.
    WriteModels({{{1, "Cutter"}, {10, "40"}, {16, "HPGL"}, {24, "10"}}});
    const auto path = folder / "Media.mmm";
    Write(path, c.bytes);
    // The panel is given the document's address, so the document is declared first and destroyed
    // last.
    SDoc doc;
    CColorCut panel(&doc);
    // Drops the messages of the previous case, so that the last one shown can come only from this
    // panel.
    messages.Clear();
    ASSERT_TRUE(panel.OnInitDialog());
    EXPECT_EQ(panel.MediaSets().size(), c.rowsKept);
    // The rows in memory may be only part of the file, so saving them over it would lose the rest.
    EXPECT_FALSE(panel.MediaFileWritable());
    ASSERT_FALSE(Shown().empty());
    // Named in the message's own code page, as every text the panel shows.
    EXPECT_NE(Shown().back().find(Windows1252(path.string())), std::string::npos) << Shown().back();
    EXPECT_NE(Shown().back().find(c.words), std::string::npos) << Shown().back();
    // Changes stay in the panel; the file keeps its bytes.
    if (!panel.MediaSets().empty()) {
      panel.SelectMedia(0);
      panel.SetMediaKnifeOffset(20);
    }
    // Asked for outright, so that even the cases with no row to change try to save.
    panel.SaveMediaSets();
    EXPECT_EQ(Visible(ReadFile(path)), Visible(c.bytes));
  }
}

TEST_F(MediaFileTest, PanelChoosesRowsRenamesOnCommitAndClampsForItsFamily) {
  WriteModels({{{1, "Mini"}, {10, "40"}, {16, "MINICUT"}, {24, "10"}}});
  // Set before the dialog starts, because the panel restores its choice from this entry.
  CutEnv().WriteProfileInt("Cut", "Media", -1);  // no medium chosen before
  SDoc doc;
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  // No file: the Minicut table is written and shown.
  ASSERT_EQ(panel.MediaSets().size(), 15u);
  const auto path = std::filesystem::path(panel.MediaPath());
  EXPECT_EQ(path.filename(), "MediaMini.mmm");
  EXPECT_EQ(ReadFile(path), MediaFileBytes(BuiltInMediaSets({.minicut = true}).rows));

  // A row of speed 100 and pressure 500: the panel shows 7 and 250.
  ASSERT_EQ(panel.MediaIndex(), -1);
  // A copy, not a reference, so it still holds the old offsets after the call below.
  const auto rowsBefore = panel.MediaSets();
  panel.SetMediaKnifeOffset(3);  // no row chosen: no row changes, nor the file
  for (std::size_t i = 0; i < rowsBefore.size(); ++i) EXPECT_EQ(panel.MediaSets()[i].knifeOffset, rowsBefore[i].knifeOffset);
  EXPECT_EQ(ReadFile(path), MediaFileBytes(BuiltInMediaSets({.minicut = true}).rows));
  panel.SelectMedia(0);
  panel.SetMediaKnifeOffset(60);  // above 55: 35
  EXPECT_EQ(panel.MediaSets()[0].knifeOffset, 35);
  EXPECT_EQ(panel.m_knifeOffset, 35);
  // Read from disk without calling SaveMediaSets first: changing the offset of a chosen row has to
  // store the file by itself.
  std::vector<MediaSet> stored;
  std::string error;
  ASSERT_EQ(ReadMediaFile(path.string(), &stored, &error), MediaRead::ok);
  EXPECT_EQ(stored[0].knifeOffset, 35);

  panel.RenameMedia("Heavy");
  // Moving to another row must leave the new name on row 0, which is checked on coming back.
  panel.SelectMedia(1);
  EXPECT_EQ(panel.m_speedPos, 7);       // 100 above the Minicut's 7
  // The limit applies to the position shown only; the row keeps 100, so merely looking at it does
  // not alter the medium.
  EXPECT_EQ(panel.MediaSets()[1].speed, 100);
  panel.SelectMedia(0);
  EXPECT_EQ(panel.MediaSets()[0].name, "Heavy");
  // An emptied name removes the row when committed; the first row is chosen.
  panel.RenameMedia("");
  EXPECT_EQ(panel.MediaSets().size(), 14u);
  EXPECT_EQ(panel.MediaIndex(), 0);
  // Emptied so that the 14 rows counted can come only from this read.
  stored.clear();
  ASSERT_EQ(ReadMediaFile(path.string(), &stored, &error), MediaRead::ok);
  EXPECT_EQ(stored.size(), 14u);
  // With the first row gone the former second row has moved up to index 0, the index the profile
  // now stores.
  EXPECT_EQ(stored[0].name, "Fat Marker");
  EXPECT_EQ(CutEnv().ProfileInt("Cut", "Media", -1), 0);

  // A new panel reads the file and restores the choice.
  CColorCut again(&doc);
  // The first panel still exists here, so the file and the choice must have been saved as the
  // changes were made, not when the panel is destroyed.
  ASSERT_TRUE(again.OnInitDialog());
  EXPECT_EQ(again.MediaSets().size(), 14u);
  EXPECT_EQ(again.MediaIndex(), 0);
}

// The picture beside the media list follows the chosen row's kind, by family;
// a pen row cuts without knife offset; kinds without a picture of their own
// keep the one shown.
TEST_F(MediaFileTest, TheChosenRowsKindChoosesThePictureAndAPenCutsWithoutOffset) {
  struct Case {
    const char* family;
    int kind;
    // Differs from the expected picture except in the two cases that keep it, HPGL 9 and
    // CREATIVEPRO 24, so a call that did nothing would be noticed. HPGL kind 5 clears the picture
    // to 0 instead of keeping it.
    int before;  // picture shown before
    int picture;
  };
  const Case cases[] = {
      {"HPGL", 1, 0, 3906},        {"HPGL", 2, 0, 4038},          {"HPGL", 3, 0, 4879},
      {"HPGL", 4, 0, 4041},        {"HPGL", 5, 4041, 0},          {"HPGL", 9, 4041, 4041},
      {"REDSAIL", 1, 0, 4903},     {"REDSAIL", 2, 0, 4228},       {"DROVAST", 2, 0, 61496},
      {"REFINE", 3, 0, 4887},      {"REDSAIL", 4, 0, 12},         {"REDSAIL", 5, 0, 8},
      {"MINICUT", 0, 0, 4903},     {"MINICUT", 1, 0, 4970},       {"CREATIVEPRO", 2, 0, 16},
      {"MINICUT", 3, 0, 17},       {"MINICUT", 5, 0, 4977},       {"CREATIVEPRO", 7, 0, 4968},
      {"MINICUT", 8, 0, 6},        {"CREATIVEPRO", 24, 4968, 4968},
  };
  for (const Case& c : cases) {
    WriteModels({{{1, "Cutter"}, {10, "40"}, {16, c.family}, {24, "10"}}});
    SDoc doc;
    CColorCut panel(&doc);
    ASSERT_TRUE(panel.OnInitDialog()) << c.family;
    // Set after OnInitDialog, so the result does not depend on the picture the dialog started
    // with.
    panel.m_bmpMedia = c.before;
    panel.ShowMediaPicture(c.kind);
    EXPECT_EQ(panel.m_bmpMedia, c.picture) << c.family << " kind " << c.kind;
  }
  // Choosing a pen row: its picture, and no knife offset for the job.
  WriteModels({{{1, "Cutter"}, {10, "40"}, {16, "HPGL"}, {24, "10"}}});
  SDoc doc;
  CColorCut panel(&doc);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.AddMedia(false, MediaSet{"Felt pen", 5, 5, 1, 20});
  panel.AddMedia(false, MediaSet{"Sign vinyl", 5, 5, 2, 20});
  // New rows go to the end of the list: of the two just added the pen is at size - 2 and the vinyl
  // at size - 1.
  const int pen = static_cast<int>(panel.MediaSets().size()) - 2;
  // The vinyl goes first so that the job's offset is seen to fall from 20 to 0 when the pen is
  // chosen.
  panel.SelectMedia(pen + 1);
  EXPECT_EQ(panel.m_bmpMedia, 4038);
  EXPECT_EQ(panel.m_jobKnifeOffset, 20);
  panel.SelectMedia(pen);
  EXPECT_EQ(panel.m_bmpMedia, 3906);
  EXPECT_EQ(panel.m_jobKnifeOffset, 0);
  // Only the job's offset is dropped; the pen row's own value of 20 is still the one displayed.
  EXPECT_EQ(panel.m_knifeOffset, 20);
}

}  // namespace
}  // namespace cutting::test

namespace cutting::test {
namespace {

TEST(AddMedia, TheKindChosenChoosesThePicture) {
  const AddMediaFamily generic{}, redsail{.redsail = true}, drovast{.drovast = true}, minicut{.minicut = true};
  // The starting picture for generic and Drovast is that of entry 1, not of entry 0, which for
  // generic would be 3906.
  EXPECT_EQ(AddMediaFirstPicture(generic), 4038);
  EXPECT_EQ(AddMediaFirstPicture(drovast), 61496);
  EXPECT_EQ(AddMediaFirstPicture(minicut), 4903);
  struct Case {
    AddMediaFamily family;
    // An entry without a picture gives back the current one, here 77. That covers -1, generic
    // entry 4, which is past its four kinds, and the last listed entries of Drovast and Minicut, 4
    // and 9.
    int entry, current, picture;
  };
  const Case cases[] = {
      {generic, 0, 1, 3906}, {generic, 1, 1, 4038}, {generic, 2, 1, 4041},  {generic, 3, 1, 4879},
      {generic, 4, 77, 77},  {redsail, 0, 1, 4903}, {redsail, 1, 1, 4228},  {redsail, 2, 1, 4887},
      {redsail, 3, 1, 12},   {redsail, 6, 1, 8},    {drovast, 1, 1, 61496}, {drovast, 4, 77, 77},
      {minicut, 1, 1, 4970}, {minicut, 7, 1, 4968}, {minicut, 9, 77, 77},   {generic, -1, 77, 77},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddMediaPicture(c.family, c.entry, c.current), c.picture) << "entry " << c.entry;
}

TEST(AddMedia, FamiliesOfferTheirKindsAndRanges) {
  const AddMediaSetup generic = AddMediaSetupFor({});
  EXPECT_EQ(generic.kinds.size(), 4u);
  EXPECT_EQ(generic.speedMax, 10);
  EXPECT_EQ(AddMediaSetupFor({.graphtecPro = true}).speedMax, 40);
  const AddMediaSetup mini = AddMediaSetupFor({.minicut = true});
  EXPECT_EQ(mini.kinds.size(), 10u);
  // The dialog has a range of its own: 5 here, while the panel shows speeds up to 7 for the same
  // family.
  EXPECT_EQ(mini.speedMax, 5);
  EXPECT_EQ(mini.speedPos, 3);
  EXPECT_EQ(AddMediaSetupFor({.creativePro = true}).thicknessMin, 31);
  EXPECT_EQ(AddMediaSetupFor({.drovast = true}).kinds.size(), 5u);
  struct Case {
    AddMediaFamily f;
    // An entry is a list position and need not equal the kind: generic entries 2 and 3 give kinds
    // 3 and 2. Entries outside the list, such as 5 or -1, return the current kind. The generic
    // results are one less than the kinds ShowMediaPicture takes: entry 2 gives 3, and its picture
    // 4041 belongs to kind 4 there.
    int entry, current, kind;
  } cases[] = {
      {{}, 2, 0, 3},  {{}, 3, 0, 2},  {{}, 1, 0, 1}, {{}, 5, 4, 4}, {{}, -1, 2, 2},
      {{.redsail = true}, 4, 0, 4}, {{.minicut = true}, 7, 0, 7},
      {{.creativePro = true}, 7, 0, 7},  // "Engraving" is a kind of its own
  };
  for (const Case& c : cases) EXPECT_EQ(AddMediaKind(c.f, c.entry, c.current), c.kind) << c.entry;
}

}  // namespace
}  // namespace cutting::test
