// The font maker: a font made from the template, its index, the names and
// characters it proposes and accepts, and a drawn letter stored and read back
// by the text element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "document/doc.h"
#include "fonts/font_maker.h"
#include "fonts/shipped_fonts.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "text/text_line.h"
#include "text/text_records.h"
#include "text/vlm_font.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace font_maker_test {

using namespace fonts;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Words are stored low byte first and read as signed 16-bit values, so FF FF gives -1 and 30 75
// gives 30000. The index counts words, not bytes, and at() throws past the end instead of reading
// stray memory.
int Word(const Bytes& b, std::size_t word) {
  return static_cast<std::int16_t>(b.at(2 * word) | (b.at(2 * word + 1) << 8));
}

// Index entries are 32-bit and counted in entries, so entry 3 starts at byte 12. The copy goes
// through memcpy because the byte buffer promises no alignment for a 32-bit read.
std::int32_t Long(const Bytes& b, std::size_t entry) {
  std::int32_t v;
  std::memcpy(&v, &b.at(4 * entry), 4);
  return v;
}

// A file that cannot be opened gives an empty vector rather than an error, so the tests check the
// size before looking at words.
Bytes Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Appends each value low byte first, the order Word reads back: 500 becomes F4 01.
void PutWords(Bytes& b, std::initializer_list<int> words) {
  for (int w : words) {
    b.push_back(static_cast<std::uint8_t>(w & 0xFF));
    b.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
  }
}

// A template of codes first..last: widths 500 + i, kerning 7, three glyph words.
Bytes SmallTemplate(int first = 33, int last = 155) {
  Bytes t;
  PutWords(t, {first, last});
  // The count last - 32 is the number of codes only when first is 33: 155 - 32 = 123 widths. The
  // glyph words then start at word 2 + 123 + 3364 = 3489.
  for (int i = 0; i < last - 32; ++i) PutWords(t, {500 + i});
  for (int i = 0; i < 58 * 58; ++i) PutWords(t, {7});
  PutWords(t, {30000, 4064, 5473});
  return t;
}

}  // namespace

TEST(FontMaker, ANewFontIsTheTemplateWithPlaceholdersAndNoKerning) {
  const Bytes t = SmallTemplate();
  const Bytes f = MakeFontFromTemplate(t);
  // Word offsets of the three parts of the new font: two code words, 223 widths for codes 33 to
  // 255, then 58 x 58 = 3364 kerning words. The glyphs therefore start at word 3589, 100 later
  // than in the template.
  const std::size_t widths = 2, kerning = widths + 223, glyphs = kerning + 3364;
  ASSERT_EQ(f.size(), 2 * (glyphs + 3 + 101 * 6));
  EXPECT_EQ(Word(f, 0), 33);
  EXPECT_EQ(Word(f, 1), 255);
  EXPECT_EQ(Word(f, widths), 500);
  EXPECT_EQ(Word(f, widths + 122), 622);
  // The template covers the first 123 widths, up to code 155; the 100 codes from 156 to 255 have
  // no width there and get 1000.
  for (std::size_t i = widths + 123; i < kerning; ++i) ASSERT_EQ(Word(f, i), 1000) << i;
  // The template's kerning is 7 throughout, so zeros here show that the table is cleared and not
  // copied.
  for (std::size_t i = kerning; i < glyphs; ++i) ASSERT_EQ(Word(f, i), 0) << i;
  EXPECT_EQ(Word(f, glyphs), 30000);
  // There are 101 placeholders of six words, one more than the 100 added codes. They follow
  // straight after the template's own three glyph words.
  for (int p = 0; p < 101; ++p) {
    const std::size_t at = glyphs + 3 + 6 * static_cast<std::size_t>(p);
    const int expected[6] = {30000, 4064, 5473, 31000, 4064, 6473};
    for (std::size_t k = 0; k < 6; ++k) ASSERT_EQ(Word(f, at + k), expected[k]) << p;
  }
  // Only a font of codes 33 to 155 serves as template.
  for (const Bytes& bad : {SmallTemplate(33, 154), SmallTemplate(32, 155), Bytes{1, 2, 3}, Bytes{}})
    EXPECT_TRUE(MakeFontFromTemplate(bad).empty());
}

TEST(FontMaker, TheNewIndexPointsPastTheWiderTableAndAtThePlaceholders) {
  Bytes index;
  // Offsets as a template's index holds them, in words from the start of the font: 3489 is where
  // the glyphs begin after 2 + 123 + 3364 words.
  for (std::int32_t v : {3489, 3500, 3520}) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    index.insert(index.end(), p, p + 4);
  }
  // The second argument is the template font's size in bytes, here 3600 words. The new index needs
  // it to know where the placeholders start.
  const Bytes out = MakeIndexFromTemplate(index, 2 * 3600);
  ASSERT_EQ(out.size(), 4u * (3 + 1 + 100));
  // Old offsets grow by 100, one word for each width added ahead of the glyphs: 3489 becomes 3589
  // and 3520 becomes 3620.
  EXPECT_EQ(Long(out, 0), 3589);
  EXPECT_EQ(Long(out, 2), 3620);
  // The first placeholder follows the whole template: 3600 words plus the 100 added widths. The
  // next ones come six words apart, so the last of the 101 is at 3700 + 6 x 100 = 4300.
  EXPECT_EQ(Long(out, 3), 3700);
  EXPECT_EQ(Long(out, 4), 3706);
  EXPECT_EQ(Long(out, 103), 3700 + 600);
}

TEST(FontMaker, ProposesTheNextCharacterAndShowsItsCode) {
  struct Case {
    const char* last;
    const char* next;
    const char* code;
  };
  // The edges matter most here: no previous character proposes A, and after \xFF, the last code of
  // a font, the proposal wraps to code 33. Codes above 127 must show as positive numbers, 233 and
  // not -23.
  const Case cases[] = {{"A", "B", "66"}, {"\xE8", "\xE9", "233"}, {"", "A", "65"}, {"\xFF", "!", "33"}};
  for (const Case& c : cases) {
    EXPECT_EQ(NextCharacter(c.last), CString(c.next)) << c.last;
    EXPECT_EQ(CharacterCode(NextCharacter(c.last)), CString(c.code)) << c.last;
  }
  EXPECT_EQ(CharacterCode(""), CString("0"));
}

// The name becomes part of a file name, so separators, a drive colon, wildcards, quotes, angle
// brackets, bars and control characters are refused, as is an empty name. Spaces, hyphens and
// parentheses pass.
TEST(FontMaker, FontNamesStayInsideTheFontFolder) {
  struct Case {
    const char* name;
    bool ok;
  };
  // A device name counts whatever its case, and with spaces after it or before the extension. \xB9
  // and \xB3 are the superscript 1 and 3 of Windows-1252, which count as digits after COM and LPT.
  // Longer words that merely begin or end with a device name are accepted.
  for (const Case& c : {Case{"Mine", true}, Case{"Ma police", true}, Case{"", false}, Case{"../x", false},
                        Case{"..", false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"a\tb", false},
                        Case{"C:x", false}, Case{"a*b", false}, Case{"\"Bis\"", false}, Case{"<x", false},
                        Case{"x>", false}, Case{"a|b", false}, Case{"Dit-Bis (2)", true},
                        // Names Windows keeps for its devices, with or without an extension.
                        Case{"CON", false}, Case{"Aux", false}, Case{"nul.txt", false}, Case{"prn.a.b", false},
                        Case{"Com1", false}, Case{"LPT9", false}, Case{"Nul ", false}, Case{"AUX .x", false},
                        Case{"COM\xB9", false}, Case{"lpt\xB3", false}, Case{"COM0", true}, Case{"LPT10", true},
                        Case{"Console", true}, Case{"Auxerre", true}, Case{"Prn2", true}, Case{"Mon NUL", true}})
    EXPECT_EQ(IsAcceptableFontName(c.name), c.ok) << c.name;
}

// Gives each test an empty output folder, a document, the state remembered between two letters and
// a recorder for the messages shown. The document holds raw pointers: the tests delete the
// elements and clear the list themselves.
class FontMakerStore : public ::testing::Test {
 protected:
  // Empties the folder left by an earlier run, since the tests judge by which files exist.
  // RefusalsWriteNothing also calls it by hand between its cases.
  void SetUp() override {
    folder = fs::path(PAVRINO_TEST_OUTPUT) / "maker";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { vlm::Close(); vlm::ReleaseTables(); }

  // A selected closed path: a rectangle from (x, y), w x h.
  EPath* AddRectangle(int x, int y, int w, int h, bool select = true) {
    auto* p = new EPath(CRect(x, y, x + w, y + h));
    p->Select(select ? TRUE : FALSE);
    doc.m_elements.push_back(p);
    return p;
  }

  // Builds the reply to the font maker's question. The question is copied to seen before it is
  // overwritten, so seen holds what was proposed and not what was answered. Returning true
  // accepts; the pointers are kept as they are, so pass string literals.
  AskFontCharacter Answer(const char* character, const char* name, FontCharacterQuestion* seen = nullptr) {
    return [=](FontCharacterQuestion& q) {
      if (seen) *seen = q;
      q.character = character;
      q.fontName = name;
      return true;
    };
  }

  fs::path folder;
  SDoc doc;
  FontMakerState state;
  ScopedMessageRecorder messages;
};

TEST_F(FontMakerStore, ADrawnLetterBecomesACharacterThatTheTextElementReadsBack) {
  // 10000 drawing units make an inch, so this letter is one inch wide and two high, with a corner
  // on the drawing's origin.
  AddRectangle(0, 0, 10000, 20000);
  AddRectangle(50000, 0, 1000, 1000, false);  // not selected: not part of the letter
  FontCharacterQuestion seen;
  // The state starts with A as its last character, which is why B is proposed. Only an accepted
  // letter moves the state on.
  ASSERT_EQ(StoreFontCharacter(doc, folder, state, Answer("B", "Mine", &seen)), StoreResult::kStored);
  EXPECT_EQ(seen.character, CString("B"));
  EXPECT_EQ(seen.code, CString("66"));
  EXPECT_EQ(state.fontName, CString("Mine"));
  EXPECT_EQ(state.lastChar, CString("B"));
  EXPECT_EQ(messages.Count(), 0u);

  const Bytes font = Read(folder / "Mine.Vlm");
  const Bytes index = Read(folder / "Mineind.Vlm");
  ASSERT_GT(font.size(), 4u);
  EXPECT_EQ(Word(font, 0), 33);
  EXPECT_EQ(Word(font, 1), 255);
  EXPECT_EQ(index.size(), 4u * 224);
  // Its width: one inch of drawing is 1219.6 font units.
  EXPECT_NEAR(Word(font, 2 + 'B' - 33), 1220, 1);
  // Its words: the corner at the origin lands on the glyph origin.
  const std::size_t at = static_cast<std::size_t>(Long(index, 'B' - 33));
  EXPECT_EQ(Word(font, at), 30000);
  bool originSeen = false;
  // An index entry gives the first word of a glyph and the next entry its end, so the search stays
  // inside B's own words.
  for (std::size_t w = at; w + 2 < static_cast<std::size_t>(Long(index, 'B' - 33 + 1)); ++w)
    if (Word(font, w) == 4064 && Word(font, w + 1) == 5473) originSeen = true;
  EXPECT_TRUE(originSeen);
  // The kerning of a new font is zero.
  for (std::size_t k = 2 + 223; k < 2 + 223 + 3364; ++k) ASSERT_EQ(Word(font, k), 0);

  // Read back through the text element: the rectangle, 1000 x 2000 glyph units.
  ETextLine text;
  // With trueType 0 and the path of the .Vlm file as font name, the text element reads the stored
  // glyph; it finds the index, Mineind.Vlm, from the same name.
  CCaractere c;
  c.trueType = 0;
  c.code = 'B';
  c.fontName = CString::FromUtf8((folder / "Mine.Vlm").string());
  std::vector<CPoint> points;
  std::vector<int> kinds;
  text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
  ASSERT_GE(points.size(), 4u);
  int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const CPoint& p : points) {
    minX = std::min<int>(minX, p.x), maxX = std::max<int>(maxX, p.x);
    minY = std::min<int>(minY, p.y), maxY = std::max<int>(maxY, p.y);
  }
  // The tolerances cover rounding to whole font units: 10000 drawing units are stored as about
  // 1220 and read back as 1000, so one font unit is worth about 0.8 here.
  EXPECT_NEAR(minX, 0, 1);
  EXPECT_NEAR(minY, 0, 1);
  EXPECT_NEAR(maxX, 1000, 2);
  EXPECT_NEAR(maxY, 2000, 3);

  // A second letter into the same font only replaces its glyph.
  doc.m_elements.front()->Select(FALSE);
  // Half an inch wide, so its stored width is half of 1219.6, about 610. The first rectangle was
  // deselected so that it does not become part of C.
  AddRectangle(0, 0, 5000, 5000);
  ASSERT_EQ(StoreFontCharacter(doc, folder, state, Answer("C", "Mine", &seen)), StoreResult::kStored);
  EXPECT_EQ(seen.character, CString("C"));
  EXPECT_EQ(seen.fontName, CString("Mine"));
  const Bytes after = Read(folder / "Mine.Vlm");
  // B keeps its width, which shows that the existing font was updated and not made again from the
  // template.
  EXPECT_EQ(Word(after, 2 + 'B' - 33), Word(font, 2 + 'B' - 33));
  EXPECT_NEAR(Word(after, 2 + 'C' - 33), 610, 1);
  for (auto& e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST_F(FontMakerStore, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    int x;
    bool select;
    const char* name;
    bool cancel;
    StoreResult result;
  };
  // The last case fails on range: glyphs keep their place relative to the drawing's origin, and
  // 400000 units are 40 inches, about 48784 font units, more than the 32767 a signed word can
  // hold.
  const Case cases[] = {
      {"nothing selected", 0, false, "Mine", false, StoreResult::kNothingSelected},
      {"cancelled", 0, true, "Mine", true, StoreResult::kCancelled},
      {"a name leaving the folder", 0, true, "../Mine", false, StoreResult::kRefused},
      {"far from the origin", 400000, true, "Mine", false, StoreResult::kRefused},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty folder, one fresh rectangle, a known state and no messages,
    // so that nothing from the case before can decide the result.
    SetUp();
    for (auto& e : doc.m_elements) delete e;
    doc.m_elements.clear();
    AddRectangle(c.x, 0, 1000, 1000, c.select);
    FontMakerState before;
    before.fontName = "Old";
    state = before;
    messages.Clear();
    const StoreResult r = StoreFontCharacter(doc, folder, state, [&](FontCharacterQuestion& q) {
      q.fontName = c.name;
      return !c.cancel;
    });
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(state.fontName, before.fontName) << c.what;
    EXPECT_EQ(state.lastChar, before.lastChar) << c.what;
    EXPECT_TRUE(fs::is_empty(folder)) << c.what;
    // With "../Mine" the font would land one folder up, where the check of the folder itself would
    // not see it.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "Mine.Vlm")) << c.what;
    // Cancelling is the user's own choice and stays silent; the other refusals each show one
    // message.
    EXPECT_EQ(messages.Count(), c.cancel ? 0u : 1u) << c.what;
  }
  for (auto& e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST_F(FontMakerStore, TheLetterComesToTheOriginWithoutMovingOtherElements) {
  // Two paths whose union box is (1200, -300)-(5000, 7000).
  EPath* a = AddRectangle(1200, -300, 1000, 1000);
  EPath* b = AddRectangle(3000, 2000, 2000, 5000);
  struct Case {
    int keepX, keepY, dx, dy;
  };
  // The shift is the union box's corner negated, dx = -1200 and dy = 300, and a keep flag of 1
  // cancels it on its axis. Both paths take the same shift: with no flag, b's far point goes from
  // (5000, 7000) to (3800, 7300).
  for (const Case& c : {Case{0, 0, -1200, 300}, Case{1, 0, 0, 300}, Case{0, 1, -1200, 0}}) {
    // The move changes the points, so the geometry is set again for each case. Bounds and
    // selection kinds must follow in that order before the move, as the points are replaced
    // directly.
    a->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                   {{1200, -300}, {2200, -300}, {2200, 700}, {1200, 700}, {1200, -300}});
    a->RecalcBounds(1);
    b->SetGeometry({kNodeMove, kNodeLine}, {{3000, 2000}, {5000, 7000}});
    b->RecalcBounds(1);
    doc.RecomputeSelectionKinds(doc.m_elements);
    MoveSelectionToZero(doc, nullptr, c.keepX, c.keepY);
    EXPECT_EQ(a->m_points[0], CPoint(1200 + c.dx, -300 + c.dy)) << c.keepX << c.keepY;
    EXPECT_EQ(b->m_points[1], CPoint(5000 + c.dx, 7000 + c.dy)) << c.keepX << c.keepY;
  }
  for (auto& e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST(FontMakerTemplate, TheBuiltTemplateIsAFontOfCodes33To155WithRealLetters) {
  ASSERT_FALSE(TemplateFolders().empty());
  const fs::path folder = TemplateFolders().front();
  const Bytes font = Read(folder / kTemplateFont);
  const Bytes index = Read(folder / kTemplateIndex);
  // More than 2 + 123 + 3364 words means that glyph words follow the tables.
  ASSERT_GT(font.size(), 2u * (2 + 123 + 3364));
  EXPECT_EQ(Word(font, 0), 33);
  EXPECT_EQ(Word(font, 1), 155);
  ASSERT_EQ(index.size(), 4u * 123);
  EXPECT_FALSE(MakeFontFromTemplate(font).empty());
  // The letter H stands 1000 font units high on the base line; I is narrower.
  ETextLine text;
  CCaractere c;
  c.trueType = 0;
  // Read as a font of its own (the text element takes the index's name from
  // the font's).
  const fs::path copies = fs::path(PAVRINO_TEST_OUTPUT) / "template";
  fs::create_directories(copies);
  fs::copy_file(folder / kTemplateFont, copies / "T.Vlm", fs::copy_options::overwrite_existing);
  fs::copy_file(folder / kTemplateIndex, copies / "Tind.Vlm", fs::copy_options::overwrite_existing);
  c.fontName = CString::FromUtf8((copies / "T.Vlm").string());
  // Measures one letter, or gives an empty box when it has no points. y grows upwards in glyph
  // coordinates, so top is the lowest point of the letter and bottom the highest.
  auto box = [&](int code) {
    c.code = code;
    std::vector<CPoint> points;
    std::vector<int> kinds;
    text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
    CRect r(0, 0, 0, 0);
    if (points.empty()) return r;
    r = CRect(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const CPoint& p : points) {
      r.left = std::min<int>(r.left, p.x), r.right = std::max<int>(r.right, p.x);
      r.top = std::min<int>(r.top, p.y), r.bottom = std::max<int>(r.bottom, p.y);
    }
    return r;
  };
  const CRect h = box('H');
  EXPECT_NEAR(h.top, 0, 1);
  EXPECT_NEAR(h.bottom, 10000, 2);  // an inch at the unit size
  EXPECT_LT(box('I').Width(), h.Width());
  EXPECT_LT(box('g').top, -50);  // a descender below the base line
  // This test does not use the fixture, so it closes the font and releases the tables itself.
  vlm::Close();
  vlm::ReleaseTables();
}

TEST_F(FontMakerStore, ATemplateWithoutItsIndexMakesNoFont) {
  // TemplateFolders gives a reference to a list shared by the whole program. It is saved here and
  // put back before the last checks, or later tests would look for the template in the lone
  // folder.
  const std::vector<fs::path> saved = TemplateFolders();
  const fs::path lone = folder.parent_path() / "lone_template";
  fs::remove_all(lone);
  fs::create_directories(lone);
  fs::copy_file(saved.front() / kTemplateFont, lone / kTemplateFont);
  TemplateFolders() = {lone};
  AddRectangle(0, 0, 1000, 1000);
  EXPECT_EQ(StoreFontCharacter(doc, folder, state, Answer("B", "Mine")), StoreResult::kRefused);
  TemplateFolders() = saved;
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(messages.Count(), 1u);
  // B was accepted in the answer, yet the state keeps its starting A: a failed store does not move
  // it on.
  EXPECT_EQ(state.lastChar, CString("A"));
  for (auto& e : doc.m_elements) delete e;
  doc.m_elements.clear();
}

TEST(StandardFont, TheFontFolderGetsTheProgramsStandardFontWithoutLosingItsOwnFiles) {
  ASSERT_FALSE(TemplateFolders().empty());
  const fs::path shipped = ShippedFontFolder();
  ASSERT_TRUE(fs::exists(shipped / "Helve.vlm"));
  const fs::path base = fs::path(PAVRINO_TEST_OUTPUT) / "standard_font";
  fs::remove_all(base);
  auto write = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(p, std::ios::binary) << text;
  };
  auto text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto files = [](const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(out.begin(), out.end());
    return out;
  };

  // An empty folder: the font and its index arrive whole, listed as "Helve";
  // a second call changes nothing.
  const fs::path empty = base / "empty";
  fs::create_directories(empty);
  auto font = InstallStandardFont(empty);
  ASSERT_TRUE(font);
  EXPECT_EQ(*font, empty / "Helve.vlm");
  EXPECT_EQ(Read(empty / "Helve.vlm"), Read(shipped / "Helve.vlm"));
  EXPECT_EQ(Read(empty / "Helveind.vlm"), Read(shipped / "Helveind.vlm"));
  // The default is an empty string, so a missing entry in the list cannot pass for Helve.
  EXPECT_EQ(GetPrivateProfileString("FILE", "Helve.vlm", "", empty / "WinFile.NAM"), CString("Helve"));
  EXPECT_EQ(files(empty), (std::vector<std::string>{"Helve.vlm", "Helveind.vlm", "WinFile.NAM"}));
  EXPECT_EQ(InstallStandardFont(empty), font);
  EXPECT_EQ(files(empty), (std::vector<std::string>{"Helve.vlm", "Helveind.vlm", "WinFile.NAM"}));

  // A folder holding its own font of that name in capitals and a list: its
  // files stay, only the missing index comes, and the list keeps its names.
  const fs::path own = base / "own";
  write(own / "HELVE.VLM", "mine");
  write(own / "WinFile.NAM", "[FILE]\r\nScript.vlm=Script\r\n");
  font = InstallStandardFont(own);
  ASSERT_TRUE(font);
  // The font is found whatever its case, and the path returned keeps the spelling on disk. A
  // comparison by exact case would have put a second Helve.vlm beside it.
  EXPECT_EQ(*font, own / "HELVE.VLM");
  EXPECT_EQ(text(own / "HELVE.VLM"), "mine");
  EXPECT_EQ(Read(own / "Helveind.vlm"), Read(shipped / "Helveind.vlm"));
  EXPECT_EQ(GetPrivateProfileString("FILE", "Script.vlm", "", own / "WinFile.NAM"), CString("Script"));
  EXPECT_EQ(GetPrivateProfileString("FILE", "HELVE.VLM", "", own / "WinFile.NAM"), CString("Helve"));

  // Without the program's own fonts: nothing is written.
  const std::vector<fs::path> saved = TemplateFolders();
  // The folder exists but holds no fonts, so the font folder must stay without even a WinFile.NAM.
  TemplateFolders() = {base / "nowhere"};
  fs::create_directories(base / "nowhere");
  const fs::path bare = base / "bare";
  fs::create_directories(bare);
  EXPECT_FALSE(InstallStandardFont(bare));
  TemplateFolders() = saved;
  EXPECT_TRUE(files(bare).empty());
}

}  // namespace font_maker_test
