// Palette files: the stored forms read byte for byte, the writer's exact
// layout, round trips, and damaged files refused whole.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "color/palette_file.h"
#include "platform/strings.h"
#include "platform/tests/fuzz_campaign.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace palette_file_test {

namespace {

namespace fs = std::filesystem;

// A path that cannot be opened gives an empty vector and no error. Binary mode matters, since the
// tests compare and cut these bytes by position.
std::vector<std::uint8_t> FileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path Fixture(const char* name) { return fs::path(PAVRINO_TEST_DATA) / name; }

// Sets three members and leaves the others, rect among them, as a default PalInfo has them.
PalInfo Entry(COLORREF c, const char* name, const char* group)
{
    PalInfo p;
    p.color = c;
    p.name = name;
    p.group = group;
    return p;
}

// EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
// returns one. After a failed read the caller still gets d, which is why the tests check the entry
// count before they index.
PaletteFileData Read(const char* fixture)
{
    PaletteFileData d;
    EXPECT_EQ(ReadPaletteFile(Fixture(fixture), d), PaletteFileError::None) << fixture;
    return d;
}

TEST(PaletteFile, CurrentFormGivesEntriesAndMap)
{
    const PaletteFileData d = Read("new_form.pal");
    // The sign of the stored count marks the form and its magnitude counts the entries: -2 is the
    // current form with two of them.
    EXPECT_EQ(d.countRead, -2);
    EXPECT_EQ(d.formatVersion, 2);
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.entries[0], Entry(RGB(255, 0, 0), "Rouge vif", "Velmora"));
    EXPECT_EQ(d.entries[1], Entry(RGB(0, 0, 255), "", ""));
    EXPECT_TRUE(d.entries[0].rect.IsRectNull());
    // The pairs are compared in the map's own order, not in entry order. A COLORREF keeps blue in
    // its third byte, so RGB(0, 0, 255) is 0xFF0000 and its pair comes before that of red,
    // 0x0000FF.
    EXPECT_EQ(d.map, (ColorMapPairs{{RGB(0, 0, 255), RGB(0, 0, 255)}, {RGB(255, 0, 0), RGB(0, 255, 0)}}));
}

TEST(PaletteFile, OlderFormHasEntriesOnly)
{
    const PaletteFileData d = Read("old_form.pal");
    EXPECT_FALSE(d.CurrentForm());
    ASSERT_EQ(d.entries.size(), 2u);
    // The literal is split after \xE9 because a hex escape takes every hex digit that follows it,
    // and the f and a of "faut" are hex digits.
    EXPECT_EQ(d.entries[0], Entry(RGB(255, 255, 0), "Jaune", "D\xE9" "faut"));
    EXPECT_EQ(d.entries[1].name, CString("Gris"));
    EXPECT_TRUE(d.map.empty());
}

TEST(PaletteFile, CountZeroReadsAsAnEmptyOlderForm)
{
    const PaletteFileData d = Read("count0.pal");
    // Zero carries no sign, so it cannot mark the current form, and the reader stops there without
    // looking for a version or a map.
    EXPECT_EQ(d.countRead, 0);
    EXPECT_EQ(d.formatVersion, 0) << "the version after a zero count is not read";
    EXPECT_TRUE(d.entries.empty());
    EXPECT_TRUE(d.map.empty());
}

TEST(PaletteFile, RepeatedColourKeepsBothEntriesAndOnePair)
{
    const PaletteFileData d = Read("repeated.pal");
    ASSERT_EQ(d.entries.size(), 2u);
    EXPECT_EQ(d.entries[0].name, CString("A"));
    EXPECT_EQ(d.entries[1].name, CString("B"));
    // Entries are a list and may repeat a colour, while the map is keyed by colour and holds it
    // once.
    EXPECT_EQ(d.map.size(), 1u);
}

TEST(PaletteFile, Utf16NameComesBackInTheProgramsCodePage)
{
    const PaletteFileData d = Read("utf16_name.pal");
    ASSERT_EQ(d.entries.size(), 1u);
    // The stored UTF-16 name arrives as one-byte text, with the accented e as the single byte
    // 0xE9.
    EXPECT_EQ(d.entries[0].name, CString("Ros\xE9"));
    EXPECT_EQ(d.entries[0].group, CString("Velmora"));
}

TEST(PaletteFile, WriterLayoutIsByteExact)
{
    // Two entries of one colour and one other: -3, version 2, the entries,
    // then one pair per distinct colour in the map's own order (bucket of
    // 0xFF0000 is 0, of 0x0000FF is 15).
    const std::vector<PalInfo> entries = {Entry(RGB(255, 0, 0), "Rouge", "Velmora"),
                                          Entry(RGB(0, 0, 255), "", ""), Entry(RGB(255, 0, 0), "R2", "")};
    ColorMapPairs map;
    // The third entry has the colour of the first, so its call sets the same key again: three
    // entries leave two pairs.
    for (const PalInfo& p : entries) SetColorMapping(map, p.color, p.color);
    // Numbers are little-endian, so FD FF FF FF is -3. A colour takes four bytes, red first. Each
    // string is a length byte and its characters, an empty one a lone 0. The map follows as a
    // 16-bit pair count, then key and value of each pair.
    const std::vector<std::uint8_t> want = {
        0xFD, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,                                //
        0xFF, 0x00, 0x00, 0x00, 5, 'R', 'o', 'u', 'g', 'e', 7, 'V', 'e', 'l', 'm', 'o', 'r', 'a',  //
        0x00, 0x00, 0xFF, 0x00, 0, 0,                                                  //
        0xFF, 0x00, 0x00, 0x00, 2, 'R', '2', 0,                                        //
        0x02, 0x00,                                                                    //
        0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,                                //
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
    EXPECT_EQ(PaletteFileBytes(entries, map, 2), want);
}

TEST(PaletteFile, EmptyListWritesCountZeroVersionAndEmptyMap)
{
    // Ten bytes: a four-byte count of 0, a four-byte version of 2 and a two-byte pair count of 0.
    // With no entries there is no negative count to mark the current form.
    EXPECT_EQ(PaletteFileBytes({}, {}, 2), (std::vector<std::uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 0, 0}));
}

TEST(PaletteFile, RoundTripKeepsEntriesMapAndLongNames)
{
    std::vector<PalInfo> entries;
    // The index is spread over red and green so that all 300 colours differ: entry 299 gets
    // RGB(43, 1, 7).
    for (int i = 0; i < 300; ++i) entries.push_back(Entry(RGB(i % 256, i / 256, 7), "", "G"));
    entries[5].name = CString(std::string(300, 'x').c_str());  // a long name takes the 0xFF + word prefix
    // Key and value differ, so swapping them on the way out or in would show. The key is the
    // colour of entry 1; the other entries have no pair, and the map must come back without any
    // added for them.
    ColorMapPairs map = {{RGB(1, 0, 7), RGB(9, 9, 9)}};
    const auto bytes = PaletteFileBytes(entries, map, 2);
    PaletteFileData back;
    ASSERT_TRUE(ParsePaletteBytes(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.entries, entries);
    EXPECT_EQ(back.map, map);
    EXPECT_EQ(back.formatVersion, 2);
}

TEST(PaletteFile, TrailingBytesAfterTheMapAreIgnored)
{
    auto bytes = FileBytes(Fixture("new_form.pal"));
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    PaletteFileData d;
    ASSERT_TRUE(ParsePaletteBytes(bytes.data(), bytes.size(), d));
    EXPECT_EQ(d.entries.size(), 2u);
}

TEST(PaletteFile, EveryTruncationIsRefusedAndLeavesTheDataAlone)
{
    for (const char* name : {"new_form.pal", "old_form.pal", "repeated.pal", "utf16_name.pal"}) {
        const auto bytes = FileBytes(Fixture(name));
        // Stops one short of the full size, so each proper prefix is tried, from no byte at all to
        // all but the last. This needs fixtures that end exactly with their last field. A file
        // with count zero would not fit here, because the reader is done once it has the count.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            PaletteFileData d;
            // An entry put in beforehand shows whether a refused parse has cleared or partly
            // filled the caller's data.
            d.entries.push_back(Entry(1, "keep", ""));
            EXPECT_FALSE(ParsePaletteBytes(bytes.data(), n, d)) << name << " cut at " << n;
            ASSERT_EQ(d.entries.size(), 1u);
            EXPECT_EQ(d.entries[0].name, CString("keep"));
        }
    }
}

TEST(PaletteFile, HugeCountsAreRefusedBeforeAllocating)
{
    PaletteFileData d;
    EXPECT_EQ(ReadPaletteFile(Fixture("int_min.pal"), d), PaletteFileError::Damaged);
    // A positive count far beyond the bytes.
    const std::vector<std::uint8_t> big = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    // The count reads as 2147483647 with four bytes left, so it has to be checked against the
    // remaining size before room is made for entries.
    EXPECT_FALSE(ParsePaletteBytes(big.data(), big.size(), d));
    // A map count beyond the bytes.
    std::vector<std::uint8_t> map = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Count -1, version 2 and one entry with two empty strings are all sound. The six 0xFF bytes
    // stand where the map's count belongs, and no pair follows them.
    EXPECT_FALSE(ParsePaletteBytes(map.data(), map.size(), d));
}

TEST(PaletteFile, RandomFlipsNeverCrashAndGiveWholeResults)
{
    const auto original = FileBytes(Fixture("new_form.pal"));
    std::mt19937 rng(fuzzcampaign::Seed(22));
    int accepted = 0, refused = 0;
    for (fuzzcampaign::FuzzRounds rounds("palette", 1500); rounds.More();) {
        // Each round starts from the intact file, so damage does not pile up from one round to the
        // next.
        auto bytes = original;
        if (rounds.Long()) {
            // Mutate works on a std::string, so the bytes are copied into one and back.
            std::string text(bytes.begin(), bytes.end());
            fuzzcampaign::Mutate(text, rng);
            bytes.assign(text.begin(), text.end());
        } else {
            const int flips = 1 + static_cast<int>(rng() % 4);
            // Flips one bit of one byte and keeps the length. Two flips can hit the same bit and
            // cancel out, so a round may parse the original file.
            for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        PaletteFileData d;
        if (ParsePaletteBytes(bytes.data(), bytes.size(), d)) {
            ++accepted;
            // What is accepted is complete: the count read names every entry.
            const std::int64_t n = d.countRead < 0 ? -static_cast<std::int64_t>(d.countRead) : d.countRead;
            // The count is widened to 64 bits before its sign is changed, because the smallest
            // 32-bit integer has no positive counterpart.
            EXPECT_EQ(static_cast<std::int64_t>(d.entries.size()), n);
        } else {
            ++refused;
            EXPECT_TRUE(d.entries.empty());
        }
    }
    // Both outcomes must occur, or one branch of the loop would have checked nothing. A flip in a
    // colour byte leaves a well-formed file, while one in the high bits of the count asks for far
    // more entries than there are.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

TEST(PaletteFile, MissingFileCannotBeOpened)
{
    PaletteFileData d;
    EXPECT_EQ(ReadPaletteFile(Fixture("no_such.pal"), d), PaletteFileError::CannotOpen);
}

// A file of no byte holds no colour, and its message says so, naming it,
// in the program's language.
TEST(PaletteFile, AFileOfNoByteIsEmptyAndSaidSo)
{
    const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "palette_empty";
    fs::create_directories(dir);
    // Opening for output creates or truncates the file and the temporary stream closes at once, so
    // it has no bytes even if an earlier run left something there.
    const fs::path file = dir / "nothing.pal";
    { std::ofstream(file, std::ios::binary); }
    PaletteFileData d;
    d.entries.push_back(Entry(1, "keep", ""));
    EXPECT_EQ(ReadPaletteFile(file, d), PaletteFileError::Empty);
    ASSERT_EQ(d.entries.size(), 1u) << "untouched";
    struct Row {
        const char* language;
        const char* text;
    };
    const Row rows[] = {
        {"fr", "Le fichier de palette < %s > ne contient aucune couleur ; la palette n'a pas chang\xE9."},
        {"en", "The palette file < %s > holds no color; the palette has not changed."},
    };
    for (const Row& r : rows) {
        SetStringLanguage(r.language);
        std::string expected = r.text;
        // Swaps the two characters %s for the path, which gives the text the formatted message
        // must match.
        expected.replace(expected.find("%s"), 2, file.string());
        EXPECT_EQ(std::string(PaletteFileErrorText(PaletteFileError::Empty, file).GetString()), expected) << r.language;
    }
    // The language outlives the test, and other tests expect French texts without setting it
    // themselves.
    SetStringLanguage("fr");
}

// A write that fails half-way (the file-size limit) leaves the old file.
TEST(PaletteFile, FailedWriteKeepsTheOldFile)
{
    const fs::path dir = fs::path(PAVRINO_TEST_OUTPUT) / "palette_write";
    fs::create_directories(dir);
    const fs::path target = dir / "keep.pal";
    std::vector<PalInfo> small = {Entry(RGB(1, 2, 3), "old", "")};
    ASSERT_EQ(WritePaletteFile(target, small, {}, 2), PaletteFileError::None);
    const auto before = FileBytes(target);

    // An entry takes 4 + 1 + 25 + 1 + 7 = 38 bytes, so the 200 of them need 7600, far past the
    // 64-byte limit set below. The small palette comes to 19 bytes.
    std::vector<PalInfo> big(200, Entry(RGB(4, 5, 6), "a rather long colour name", "Velmora"));
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error that the writer can report.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Lowers the soft limit and leaves the hard one, so that the process may raise it again
    // without privileges.
    tight.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &tight);
    const PaletteFileError error = WritePaletteFile(target, big, {}, 2);
    // The limit covers every file the process writes, so it is lifted before the checks, whose
    // failure reports may themselves go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(error, PaletteFileError::CannotWrite);
    EXPECT_EQ(FileBytes(target), before);
    // A shorter palette written over a longer file leaves nothing of it behind.
    ASSERT_EQ(WritePaletteFile(target, big, {}, 2), PaletteFileError::None);
    ASSERT_EQ(WritePaletteFile(target, small, {}, 2), PaletteFileError::None);
    // The same input must give the same bytes as the first write, with no tail left from the
    // longer palette.
    EXPECT_EQ(FileBytes(target), before);
}

}  // namespace

}  // namespace palette_file_test
