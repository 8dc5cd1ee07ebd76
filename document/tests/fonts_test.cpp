/*
 * Checks how a drawing carries vector fonts, each a font file with an index file beside it, and
 * TrueType fonts, and what loading it installs. The fixture points the static CDocFonts at a
 * scratch folder and an in-memory font system, so both must be set before a test saves or loads. A
 * typical test writes small files of one repeated byte, stores a block through Store, removes or
 * changes the files, loads the block and compares the folder's bytes. Others build the block by
 * hand from four-byte little-endian numbers and strings with a one-byte length, which pins the
 * stored layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <sys/resource.h>

#include "document/fonts.h"
#include "document/tests/doc_fixtures.h"
#include "document/tests/test_support.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace fonts_test {

namespace fs = std::filesystem;

namespace {

// Answers from memory, so results do not depend on the fonts of the machine. Lookups use the exact
// face name: "ARIAL" is not found where data holds "Arial", so a test that expects the two to be
// merged is checking CDocFonts and not this class.
class FakeFonts : public IFontSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> data;  // by face name
  std::set<std::string> restricted;
  std::set<std::string> installed;
  std::vector<fs::path> added;
  // Counted rather than flagged, so that a second refresh during one load makes a test fail.
  int refreshes = 0;

  bool MayEmbed(const LOGFONTA& f) override { return !restricted.count(f.lfFaceName); }
  // An unknown face returns false and leaves the output as it was; the TrueType test relies on
  // this for the face "Gone", which is stored with length zero.
  bool GetFontData(const LOGFONTA& f, std::vector<std::uint8_t>& out) override {
    auto it = data.find(f.lfFaceName);
    if (it == data.end()) return false;
    out = it->second;
    return true;
  }
  bool IsInstalled(const CString& name) override { return installed.count(name.str()) != 0; }
  // Reports success without opening the file, so two arbitrary bytes can pass for a font and the
  // test can look at the recorded path.
  bool AddApplicationFont(const fs::path& file) override {
    added.push_back(file);
    return true;
  }
  void RefreshFontList() override { ++refreshes; }
};

// trueType keeps its default, by which SaveVectorFonts takes the entry and SaveTrueTypeFonts
// passes it over.
FontUse Vector(const char* name) {
  FontUse u;
  u.name = name;
  return u;
}

FontUse TrueType(const char* face) {
  FontUse u;
  u.name = face;
  u.trueType = true;
  // The fake looks fonts up by the face name in logFont, so it has to be filled besides name.
  // snprintf cuts a longer name to the array and still terminates it.
  std::snprintf(u.logFont.lfFaceName, sizeof u.logFont.lfFaceName, "%s", face);
  return u;
}

void WriteBytes(const fs::path& p, std::size_t size, std::uint8_t fill) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  const std::vector<char> bytes(size, static_cast<char>(fill));
  out.write(bytes.data(), static_cast<std::streamsize>(size));
}

// A missing file reads as an empty vector, so comparing with non-empty bytes also proves that the
// file exists.
std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The install question is compared with its English text, so the language is fixed first.
    SetStringLanguage("en");
    // Each test gets a folder of its own, one level below its scratch directory, which leaves
    // parents where a wrongly placed file can be looked for.
    folder = ScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) / "VLM";
    fs::create_directories(folder);
    CDocFonts::SetVectorFontFolder(folder);
    CDocFonts::SetFontSystem(&fonts);
  }
  void TearDown() override {
    // The fake is a member of the fixture and dies with it, so the static pointer must be dropped
    // here.
    CDocFonts::SetFontSystem(nullptr);
    SetStringLanguage("");
  }

  template <class Fn>
  std::vector<std::uint8_t> Store(Fn fn) {
    // The archive is closed and destroyed before Detach, so that whatever it still buffers has
    // reached the memory file when the bytes are taken.
    CMemFile mem;
    {
      CArchive ar(&mem, CArchive::store);
      fn(ar);
      ar.Close();
    }
    return mem.Detach();
  }

  DocSettingsScope settings;
  ScopedMessageRecorder messages;
  FakeFonts fonts;
  fs::path folder;
};

// The part after the last slash or backslash is kept, and only if it has a stem and the extension
// .vlm in either case. "..\\..\\..\\etc\\passwd" comes down to "passwd", which lacks the
// extension, so the result is empty, meaning refused. A control character or a colon refuses the
// name too.
TEST_F(FontsTest, StoredNamesNeverLeaveTheFontFolder) {
  struct Case {
    const char* stored;
    const char* safe;
  };
  const Case cases[] = {
      {"Helve.vlm", "Helve.vlm"},
      {"C:\\Program\\VLM\\Arial.VLM", "Arial.VLM"},
      {"../../outside.vlm", "outside.vlm"},
      {"..\\..\\..\\etc\\passwd", ""},
      {"/abs/path/font.vlm", "font.vlm"},
      {"..", ""},
      {".vlm", ""},
      {"a.ttf", ""},
      {"bad\x01name.vlm", ""},
      {"c:x.vlm", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CDocFonts::SafeFontFileName(c.stored), c.safe) << c.stored;
  EXPECT_EQ(CDocFonts::IndexFileName("Helve.vlm"), "Helveind.vlm");
}

// Four uses give two names: the path and the upper-case spelling are the same font, and the
// TrueType entry does not belong in this block. A font counts as present only together with its
// index; otherwise a zero flag is all that is written, without a name.
TEST_F(FontsTest, VectorFontBlockLayout) {
  WriteBytes(folder / "Helve.vlm", 5, 0xAB);
  WriteBytes(folder / "Helveind.vlm", 3, 0xCD);
  WriteBytes(folder / "Lonely.vlm", 4, 0x11);  // no index file
  CDocFonts::SetDisplayName("Helve.vlm", "Helvetica Vector");
  const auto bytes = Store([&](CArchive& ar) {
    CDocFonts::SaveVectorFonts({Vector("C:\\VLM\\Helve.vlm"), Vector("HELVE.VLM"), Vector("Lonely.vlm"),
                                TrueType("Arial")},
                               ar);
  });
  std::vector<std::uint8_t> expected = Hex("02000000 01000000");  // two names; the first is present
  expected.push_back(9);
  Append(expected, Ascii("Helve.vlm"));
  expected.push_back(16);
  Append(expected, Ascii("Helvetica Vector"));
  // Each file is its length followed by its contents, the font before the index.
  Append(expected, Hex("05000000 ABABABABAB 03000000 CDCDCD"));
  Append(expected, Hex("00000000"));  // the lonely font is not present
  EXPECT_EQ(bytes, expected);
}

// Sizes alone decide, against a carried font of 5 bytes and an index of 3. Local files of 5 and 3
// bytes are kept although their contents differ; if both sizes differ they are kept as well,
// without a question. With only the index size different the user is asked, and if either file is
// missing the pair is installed unasked.
TEST_F(FontsTest, VectorFontInstallDecisions) {
  struct Case {
    const char* name;
    int localFont;   // -1 missing, else size
    int localIndex;
    int answer;      // 0 no question expected
    bool installed;
  };
  const Case cases[] = {
      {"SameSame", 5, 3, 0, false},
      {"BothDiffer", 6, 4, 0, false},
      {"IndexDiffersYes", 5, 4, IDYES, true},
      {"IndexDiffersNo", 5, 4, IDNO, false},
      {"NoIndex", 5, -1, 0, true},
      {"NoFont", -1, 3, 0, true},
      {"Neither", -1, -1, 0, true},
  };
  for (const Case& c : cases) {
    const CString file = CString(c.name) + ".vlm";
    const CString index = CDocFonts::IndexFileName(file);
    WriteBytes(folder / "src.vlm", 5, 0x01);
    WriteBytes(folder / "srcind.vlm", 3, 0x02);
    CDocFonts::SetDisplayName("src.vlm", CString("Shown ") + c.name);
    auto bytes = Store([&](CArchive& ar) { CDocFonts::SaveVectorFonts({Vector("src.vlm")}, ar); });
    // Rename the entry to the case's font name (same length prefix rules: one byte).
    std::vector<std::uint8_t> renamed(bytes.begin(), bytes.begin() + 8);
    renamed.push_back(static_cast<std::uint8_t>(file.GetLength()));
    Append(renamed, Ascii(file.str()));
    // Skips the 8 header bytes, the length byte and the 7 letters of "src.vlm"; another source
    // name needs another number here.
    renamed.insert(renamed.end(), bytes.begin() + 8 + 1 + 7, bytes.end());
    // With the sources gone, the block is the only place the carried bytes can come from.
    fs::remove(folder / "src.vlm");
    fs::remove(folder / "srcind.vlm");
    // The fill 0x77 differs from the carried 0x01 and 0x02, so the contents show later whether the
    // local file was replaced, even where the sizes are equal.
    if (c.localFont >= 0) WriteBytes(folder / file.str(), static_cast<std::size_t>(c.localFont), 0x77);
    if (c.localIndex >= 0) WriteBytes(folder / index.str(), static_cast<std::size_t>(c.localIndex), 0x77);
    messages.Clear();
    // The answer has to be queued before the load, which asks its question while it runs.
    if (c.answer) messages.Answer(c.answer);
    CArchive ar(renamed.data(), renamed.size());
    CDocFonts::LoadVectorFonts(ar);
    EXPECT_EQ(messages.Count(), c.answer ? 1u : 0u) << c.name;
    if (c.answer) {
      EXPECT_NE(messages.Last().text.Find("Font with same name already exists."), -1);
    }
    EXPECT_EQ(ReadBytes(folder / file.str()) == std::vector<std::uint8_t>(5, 0x01), c.installed) << c.name;
    if (c.installed) {
      EXPECT_EQ(ReadBytes(folder / index.str()), std::vector<std::uint8_t>(3, 0x02)) << c.name;
      // The display name was set for "src.vlm" only, so under the new name it can have come only
      // from the block.
      EXPECT_EQ(CDocFonts::DisplayName(file), CString("Shown ") + c.name);
    }
  }
}

// A font the user agreed to replace, whose new bytes cannot all be written
// (here past the size a file may grow to): the installed font keeps its own
// bytes instead of being left cut short, and no temporary stays beside it.
TEST_F(FontsTest, AReplacedFontThatCannotBeWrittenWholeKeepsItsOldBytes) {
  WriteBytes(folder / "src.vlm", 4096, 0x01);
  WriteBytes(folder / "srcind.vlm", 3, 0x02);
  const auto bytes = Store([&](CArchive& ar) { CDocFonts::SaveVectorFonts({Vector("src.vlm")}, ar); });
  // The same name installed with another font (the index of the same size):
  // the user is asked, and says yes.
  WriteBytes(folder / "src.vlm", 5, 0x77);
  WriteBytes(folder / "srcind.vlm", 3, 0x77);
  // Here the font size differs and the index size matches, the reverse of the IndexDiffers cases,
  // and this also leads to a question.
  messages.Answer(IDYES);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // 1024 lies between the small files, which can still be written, and the 4096 bytes of the new
  // font, which cannot. Only the soft limit is lowered, so that it can be raised again.
  small.rlim_cur = 1024;
  // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error instead.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  CArchive ar(bytes.data(), bytes.size());
  CDocFonts::LoadVectorFonts(ar);
  // The limit is lifted before the checks, so that it cannot disturb what the test program itself
  // writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_EQ(ReadBytes(folder / "src.vlm"), std::vector<std::uint8_t>(5, 0x77));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A vector font whose name has an accent ("Écriture.vlm", Windows-1252 in
// the drawing) is found in the font folder under its UTF-8 name when a
// drawing carries it, and installed there under that name when a drawing
// brings it.
TEST_F(FontsTest, AFontNamedWithAnAccentIsCarriedAndInstalledUnderItsOwnName) {
  const fs::path font = folder / fs::path(u8"Écriture.vlm"), index = folder / fs::path(u8"Écritureind.vlm");
  WriteBytes(font, 5, 0x01);
  WriteBytes(index, 3, 0x02);
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // the "c" of "criture" would become part of the escape.
  const auto bytes = Store([&](CArchive& ar) { CDocFonts::SaveVectorFonts({Vector("\xC9" "criture.vlm")}, ar); });
  // The font and its index went into the drawing.
  const std::vector<std::uint8_t> carried = Hex("05000000 0101010101 03000000 020202");
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), carried.begin(), carried.end()), bytes.end());
  fs::remove(font);
  fs::remove(index);
  CArchive ar(bytes.data(), bytes.size());
  CDocFonts::LoadVectorFonts(ar);
  EXPECT_EQ(ReadBytes(font), std::vector<std::uint8_t>(5, 0x01));
  EXPECT_EQ(ReadBytes(index), std::vector<std::uint8_t>(3, 0x02));
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path name = entry.path().filename();
    // WinFile.NAM is the list of display names kept in the same folder. A font written under
    // wrongly converted letters would turn up as a further name and fail here.
    EXPECT_TRUE(name == "WinFile.NAM" || name == font.filename() || name == index.filename()) << name;
  }
}

TEST_F(FontsTest, CraftedNamesAreWrittenInsideTheFolderOnly) {
  const std::string evil = "../../escape.vlm";
  const std::string shown = "Shown\r\n[Evil]\r\nkey=value";
  std::vector<std::uint8_t> crafted = Hex("01000000 01000000");
  crafted.push_back(static_cast<std::uint8_t>(evil.size()));
  Append(crafted, Ascii(evil));
  crafted.push_back(static_cast<std::uint8_t>(shown.size()));
  Append(crafted, Ascii(shown));
  Append(crafted, Hex("02000000 0506 02000000 0708"));
  CArchive ar(crafted.data(), crafted.size());
  CDocFonts::LoadVectorFonts(ar);
  EXPECT_EQ(ReadBytes(folder / "escape.vlm"), (std::vector<std::uint8_t>{5, 6}));
  EXPECT_EQ(ReadBytes(folder / "escapeind.vlm"), (std::vector<std::uint8_t>{7, 8}));
  // This is where the raw name would lead: two levels up from the font folder.
  EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escape.vlm"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.vlm"));
  // The display name stays one line of the list: no section can be slipped in.
  std::ifstream list(folder / "WinFile.NAM");
  std::string line;
  int sections = 0;
  while (std::getline(list, line)) sections += !line.empty() && line[0] == '[';
  // The one section is the list's own; with its line breaks kept, the name would put "[Evil]" at
  // the start of a line and make it two.
  EXPECT_EQ(sections, 1);
  EXPECT_EQ(CDocFonts::DisplayName("escape.vlm"), "Shown[Evil]key=value");
}

// "ARIAL" merges with "Arial" and the restricted face is left out altogether, but a face without
// data still counts, so the block starts with 2.
TEST_F(FontsTest, TrueTypeBlockDropsRestrictedAndDuplicates) {
  fonts.data["Arial"] = {1, 2, 3};
  fonts.data["Locked"] = {9};
  fonts.restricted.insert("Locked");
  const auto bytes = Store([&](CArchive& ar) {
    CDocFonts::SaveTrueTypeFonts({TrueType("Arial"), TrueType("ARIAL"), TrueType("Locked"), TrueType("Gone"),
                                  Vector("Helve.vlm")},
                                 ar);
  });
  std::vector<std::uint8_t> expected = Hex("02000000");
  expected.push_back(5);
  Append(expected, Ascii("Arial"));
  Append(expected, Hex("03000000 010203"));
  expected.push_back(4);
  Append(expected, Ascii("Gone"));
  Append(expected, Hex("00000000"));  // the system had no data: stored empty
  EXPECT_EQ(bytes, expected);
}

// Names 1 and 2 are taken, so the first new file is wvlm3.ttf. "Known" is already installed and
// gets no file, yet its data byte must be read past to reach the next entry; "Empty" has nothing
// to write.
TEST_F(FontsTest, TrueTypeFontsBecomeApplicationFontsWithFreeNames) {
  WriteBytes(folder / "wvlm1.ttf", 1, 0);
  WriteBytes(folder / "wvlm2.ttf", 1, 0);
  fonts.installed.insert("Known");
  std::vector<std::uint8_t> bytes = Hex("03000000");
  bytes.push_back(5);
  Append(bytes, Ascii("Fresh"));
  Append(bytes, Hex("02000000 AABB"));
  bytes.push_back(5);
  Append(bytes, Ascii("Known"));
  Append(bytes, Hex("01000000 CC"));
  bytes.push_back(5);
  Append(bytes, Ascii("Empty"));
  Append(bytes, Hex("00000000"));
  CArchive ar(bytes.data(), bytes.size());
  CDocFonts::LoadTrueTypeFonts(ar);
  ASSERT_EQ(fonts.added.size(), 1u);
  EXPECT_EQ(fonts.added[0], folder / "wvlm3.ttf");
  EXPECT_EQ(ReadBytes(folder / "wvlm3.ttf"), (std::vector<std::uint8_t>{0xAA, 0xBB}));
  EXPECT_FALSE(fs::exists(folder / "wvlm4.ttf"));
}

TEST_F(FontsTest, DocumentCarriesFontsWhenAsked) {
  fonts.data["Arial"] = {4, 5, 6, 7};
  WriteBytes(folder / "Helve.vlm", 6, 0x42);
  WriteBytes(folder / "Helveind.vlm", 2, 0x43);
  // The static collector reports the fonts of an element; replacing it lets a plain path carry
  // both kinds. It is cleared again below, because it would outlive this test.
  SDoc::s_fontCollector = [](SElem*, std::vector<FontUse>& uses) {
    uses.push_back(TrueType("Arial"));
    uses.push_back(Vector("Helve.vlm"));
  };
  SDoc doc;
  doc.AddElement(MakePath(0, 0, 10000), false);
  g_embedFonts = 1;
  const auto bytes = doc.StoreToBytes();
  g_embedFonts = 0;
  const auto plain = doc.StoreToBytes();
  SDoc::s_fontCollector = nullptr;
  // The font contents alone are 4, 6 and 2 bytes; lengths and names must bring the difference
  // above 16.
  EXPECT_GT(bytes.size(), plain.size() + 4 + 6 + 2 + 4);

  fs::remove(folder / "Helve.vlm");
  fs::remove(folder / "Helveind.vlm");
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  EXPECT_EQ(back.m_elements.size(), 1u);
  EXPECT_EQ(ReadBytes(folder / "Helve.vlm"), std::vector<std::uint8_t>(6, 0x42));
  ASSERT_EQ(fonts.added.size(), 1u);
  EXPECT_EQ(ReadBytes(fonts.added[0]), (std::vector<std::uint8_t>{4, 5, 6, 7}));
  EXPECT_EQ(fonts.refreshes, 1);
}

TEST_F(FontsTest, FontBlockSizesAreCheckedAgainstTheStream) {
  // The font "a.vlm" claims 0x7FFFFFFF bytes with none behind it, and the second block claims as
  // many fonts with one byte left. Both must end in an archive exception.
  const std::vector<std::uint8_t> bytes = Hex("01000000 01000000 05 612E766C6D 00 FFFFFF7F");
  CArchive ar(bytes.data(), bytes.size());
  EXPECT_THROW(CDocFonts::LoadVectorFonts(ar), CArchiveException);
  const std::vector<std::uint8_t> tt = Hex("FFFFFF7F 01");
  CArchive ar2(tt.data(), tt.size());
  EXPECT_THROW(CDocFonts::LoadTrueTypeFonts(ar2), CArchiveException);
}

}  // namespace

// The font folder named with letters no Windows-1252 byte holds: a vector
// font that texts name by its file name is carried in the drawing and comes
// back into the folder; a carried TrueType font becomes an application font
// from there; and fontconfig takes a font file of such a folder (its paths
// are the file system's UTF-8).
TEST_F(FontsTest, FontsOfAFolderNamedInAnyLettersAreCarriedAndInstalled) {
  const fs::path named = folder.parent_path() / fs::path(u8"Шрифты Łódź");
  // Leftovers of an earlier run would take the name wvlm1.ttf expected below and would make
  // copy_file throw, since it does not overwrite.
  fs::remove_all(named);
  fs::create_directories(named);
  CDocFonts::SetVectorFontFolder(named);
  WriteBytes(named / "Script.vlm", 5, 0x01);
  WriteBytes(named / "Scriptind.vlm", 3, 0x02);
  FontUse use;
  use.name = CDocFonts::VectorFontName(named / "Script.vlm");
  EXPECT_EQ(use.name, CString("Script.vlm"));
  const auto bytes = Store([&](CArchive& ar) { CDocFonts::SaveVectorFonts({use}, ar); });
  const std::vector<std::uint8_t> carried = Hex("05000000 0101010101 03000000 020202");
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), carried.begin(), carried.end()), bytes.end());
  fs::remove(named / "Script.vlm");
  fs::remove(named / "Scriptind.vlm");
  {
    CArchive ar(bytes.data(), bytes.size());
    CDocFonts::LoadVectorFonts(ar);
  }
  EXPECT_EQ(ReadBytes(named / "Script.vlm"), std::vector<std::uint8_t>(5, 0x01));
  EXPECT_EQ(ReadBytes(named / "Scriptind.vlm"), std::vector<std::uint8_t>(3, 0x02));

  std::vector<std::uint8_t> trueType = Hex("01000000");
  trueType.push_back(5);
  Append(trueType, Ascii("Fresh"));
  Append(trueType, Hex("02000000 AABB"));
  {
    CArchive ar(trueType.data(), trueType.size());
    CDocFonts::LoadTrueTypeFonts(ar);
  }
  ASSERT_EQ(fonts.added.size(), 1u);
  EXPECT_EQ(fonts.added[0], named / "wvlm1.ttf");
  EXPECT_EQ(ReadBytes(named / "wvlm1.ttf"), (std::vector<std::uint8_t>{0xAA, 0xBB}));

  const fs::path face = named / fs::path(u8"Математика.ttf");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf", face);
  // This goes to the real font system and not to the fake, which is why a genuine font file is
  // copied instead of a few made-up bytes.
  EXPECT_TRUE(DefaultFontSystem().AddApplicationFont(face));
  CDocFonts::SetVectorFontFolder(folder);
}

}  // namespace fonts_test
