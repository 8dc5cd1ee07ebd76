// The program's vector fonts: file and index rules, code mappings, glyph
// decoding, damaged files, and the writes of the font maker.
#include <cstring>
#include <random>

#include "path/path.h"
#include "platform/file.h"
#include "platform/gfx/recording_dc.h"
#include "text/tests/test_support.h"
#include "platform/tests/fuzz_campaign.h"

using namespace texttest;

namespace {

// Writes a font file and its index: the header words, widths of 1000, an
// empty kerning table and the glyphs in code order.
struct VlmBuilder {
  // The defaults span codes 33 to 154, which makes 154 - 33 + 1 = 122 width words and as many
  // index entries.
  int firstWord = 33, lastWord = 154;
  std::map<int, std::vector<std::int16_t>> glyphs;
  std::map<int, std::int32_t> forcedEntries;

  // Takes the size of the header word and replaces anything outside 33..255 with 33, so -65 gives
  // 65 and 20 gives 33. The tables must be laid out from this value, not from the raw word, or
  // every later offset would disagree with the reader.
  int First() const {
    const int v = std::abs(firstWord);
    return (v < 33 || v > 255) ? 33 : v;
  }
  // The lower limit here is 151, not the first code: 150 and 41 both become 154, as does 300,
  // while -200 becomes 200.
  int Last() const {
    const int v = std::abs(lastWord);
    return (v < 151 || v > 255) ? 154 : v;
  }
  void Write(const std::filesystem::path& font) const {
    // The count is zero or negative when the first code lies beyond the last, for example 200 and
    // 151. The std::max calls below then give empty tables instead of a huge unsigned size.
    const int first = First(), count = Last() - First() + 1;
    std::vector<std::int16_t> words = {static_cast<std::int16_t>(firstWord), static_cast<std::int16_t>(lastWord)};
    for (int i = 0; i < std::max(count, 0); ++i) words.push_back(1000);
    // The kerning table is 3364 zero words, 6728 bytes, whatever the number of codes. With the
    // defaults the glyphs therefore start at word 2 + 122 + 3364 = 3488.
    words.resize(words.size() + 3364, 0);
    std::vector<std::int32_t> index(static_cast<std::size_t>(std::max(count, 0)), 0);
    for (int i = 0; i < count; ++i) {
      // An entry is an offset in 16-bit words from the start of the file, taken before the glyph
      // is appended. A code without a glyph adds no words, so it shares its offset with the next
      // code and its size comes out as zero.
      index[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(words.size());
      auto g = glyphs.find(first + i);
      if (g != glyphs.end()) words.insert(words.end(), g->second.begin(), g->second.end());
    }
    // Forced entries go in last and override the computed offsets, while the font words stay as
    // they are. The code must lie between First() and Last(), since the subscript is not checked.
    for (auto [code, v] : forcedEntries) index[static_cast<std::size_t>(code - first)] = v;
    std::vector<std::uint8_t> fb(words.size() * 2), ib(index.size() * 4);
    std::memcpy(fb.data(), words.data(), fb.size());
    std::memcpy(ib.data(), index.data(), ib.size());
    WriteBytes(font, fb);
    // The index name comes from the same function the reader uses, so the two files always pair
    // up.
    WriteBytes(PathFromCString(ETextLine::GetVlmIndexPath(CStringFromPath(font))), ib);
  }
};

// Takes the place of the question to the user. It records each request, and an empty answer counts
// as a refusal because the method then returns false.
class AnsweringServices : public TextFontServices {
 public:
  bool AskMissingVectorFont(const CString& fileName, const CString&, const std::filesystem::path&,
                            CString* replacement) override {
    asked.push_back(fileName);
    *replacement = answer;
    return !answer.IsEmpty();
  }
  std::vector<CString> asked;
  CString answer;
};

}  // namespace

class Vlm : public TextTest {
 protected:
  // Only builds the name; the file need not exist, and the missing-font tests depend on that.
  CString Path(const char* name) const { return CString::FromUtf8((folder / name).string()); }
  ETextLine text;
};

TEST_F(Vlm, HeaderCodesFollowTheReaderRules) {
  struct Case {
    int firstWord, lastWord;
    int opened, first, last;
  };
  // 145..154 holds ten codes and opens, while 146..154 holds nine and is refused. The refused
  // header still leaves its codes in vlm::Font(), so the range is checked for every case. In the
  // last case 41 is below 151 and becomes 154, so the range is not too short.
  const Case cases[] = {
      {20, 154, 1, 33, 154},   {33, 300, 1, 33, 154}, {33, 150, 1, 33, 154}, {-65, 154, 1, 65, 154},
      {146, 154, 0, 146, 154}, {145, 154, 1, 145, 154}, {33, 151, 1, 33, 151}, {40, 255, 1, 40, 255},
      {-33, -200, 1, 33, 200}, {33, 41, 1, 33, 154},
  };
  int n = 0;
  for (const Case& c : cases) {
    VlmBuilder b;
    b.firstWord = c.firstWord;
    b.lastWord = c.lastWord;
    // Each case needs a name of its own, because opening the font that is already open does not
    // read the file again.
    const std::string name = "h" + std::to_string(n++) + ".vlm";
    b.Write(folder / name);
    // OpenVlmFont may rewrite the name it is given, so it gets a named variable and not a
    // temporary.
    CString path = Path(name.c_str());
    EXPECT_EQ(text.OpenVlmFont(path, TRUE), c.opened) << c.firstWord << " " << c.lastWord;
    EXPECT_EQ(vlm::Font().firstCode, c.first) << c.firstWord;
    EXPECT_EQ(vlm::Font().lastCode, c.last) << c.lastWord;
  }
}

TEST_F(Vlm, TheIndexPathPutsIndBeforeTheExtension) {
  // Only "ind" is inserted before the extension; the folder, the separators and the case of the
  // name stay as they are.
  EXPECT_EQ(ETextLine::GetVlmIndexPath("D:\\F\\ARIAL.Vlm"), "D:\\F\\ARIALind.Vlm");
  EXPECT_EQ(ETextLine::GetVlmIndexPath("C:\\P\\VLM\\HELVE.Vlm"), "C:\\P\\VLM\\HELVEind.Vlm");
  EXPECT_EQ(ETextLine::GetVlmIndexPath("/home/u/.local/VLM/Helve.vlm"), "/home/u/.local/VLM/Helveind.vlm");
}

TEST_F(Vlm, CodesMapToTheDosLayoutOfOldFonts) {
  CString path = VectorFontPath();
  ASSERT_EQ(text.OpenVlmFont(path, TRUE), 1);
  // MapToVlmCode is static and works from the font opened last. The table below holds for a font
  // ending at 154, so this has to be settled first.
  ASSERT_EQ(vlm::Font().lastCode, 154);
  struct Case {
    unsigned code, mapped;
  };
  // Codes below the printable range and the no-break space 160 all end as the blank, 32. The
  // largest unsigned value does too, so a negative code turned unsigned cannot index past the
  // tables.
  for (const Case c : {Case{233, 130}, Case{95, 167}, Case{160, 32}, Case{65, 65}, Case{196, 142}, Case{252, 129},
                       Case{20, 32}, Case{0xFFFFFFFFu, 32}}) {
    EXPECT_EQ(ETextLine::MapToVlmCode(c.code), c.mapped) << c.code;
  }
  VlmBuilder wide;
  // With a last code of 255 the mapping is switched off: codes pass through unchanged, even 300,
  // which lies beyond the font.
  wide.lastWord = 255;
  wide.Write(folder / "wide.vlm");
  CString widePath = Path("wide.vlm");
  ASSERT_EQ(text.OpenVlmFont(widePath, TRUE), 1);
  for (unsigned code : {233u, 95u, 160u, 300u}) EXPECT_EQ(ETextLine::MapToVlmCode(code), code);
  // Folding works on codes held as signed bytes. -23 is the byte 233, e with an acute accent, and
  // gives 'e' (101); -60 is 196, A with a diaeresis, and gives 'A' (65). The positive 233 is left
  // alone.
  EXPECT_EQ(ETextLine::FoldAccentedCode(-23), 101);
  EXPECT_EQ(ETextLine::FoldAccentedCode(233), 233);
  EXPECT_EQ(ETextLine::FoldAccentedCode(-60), 65);
}

TEST_F(Vlm, GlyphSizesAndOffsetsFollowTheIndex) {
  CString path = VectorFontPath();
  ASSERT_EQ(text.OpenVlmFont(path, TRUE), 1);
  const std::vector<std::uint8_t> index = ReadBytes(folder / "Testfontind.vlm");
  // Reads an entry straight from the index file, to compare the reader's offsets with the stored
  // ones. It assumes the font starts at code 33.
  auto entry = [&](int code) {
    std::int32_t v;
    std::memcpy(&v, &index[4 * static_cast<std::size_t>(code - 33)], 4);
    return v;
  };
  // The size is counted in words, not bytes or points: 12 words are four commands of three words
  // each.
  EXPECT_EQ(ETextLine::GetVlmGlyphSize('A'), 12);
  EXPECT_EQ(ETextLine::GetVlmGlyphOffset('A'), entry('A'));
  EXPECT_EQ(ETextLine::GetVlmGlyphSize('B'), 0);  // no glyph of its own
  // The blank lies below the first code, so it has no index entry and its size must be zero
  // without a lookup.
  EXPECT_EQ(ETextLine::GetVlmGlyphSize(32), 0);
  EXPECT_EQ(entry(150), -1);
  // An entry of -1 is not used as an offset; the code falls back to the offset of the first code,
  // 33.
  EXPECT_EQ(ETextLine::GetVlmGlyphOffset(150), entry(33));
  // The last code's glyph runs to the end of the file: here it is empty.
  EXPECT_EQ(ETextLine::GetVlmGlyphSize(154), 0);
  // A file shorter than the last code's offset gives it nothing.
  VlmBuilder b;
  b.glyphs[154] = {30000, 1, 2, 31000, 3, 4};
  // The file ends at word 3488 + 6 = 3494, so end minus offset would be 3494 - 100000, a negative
  // size. The reader must give zero.
  b.forcedEntries[154] = 100000;
  b.Write(folder / "short.vlm");
  CString shortPath = Path("short.vlm");
  ASSERT_EQ(text.OpenVlmFont(shortPath, TRUE), 1);
  EXPECT_EQ(ETextLine::GetVlmGlyphSize(154), 0);
}

TEST_F(Vlm, TheOpenFontIsReadOnceUntilItsTablesAreReleased) {
  CString path = VectorFontPath();
  // The counter belongs to the shared font state, so the test measures from its present value and
  // not from zero.
  const int before = vlm::Font().openCount;
  ASSERT_EQ(text.OpenVlmFont(path, TRUE), 1);
  ASSERT_EQ(text.OpenVlmFont(path, TRUE), 1);
  EXPECT_EQ(vlm::Font().openCount, before + 1);
  // Releasing the tables makes the next open of the same path read the file again, which raises
  // the count to two.
  ETextLine::ReleaseVectorFontTables();
  ASSERT_EQ(text.OpenVlmFont(path, TRUE), 1);
  EXPECT_EQ(vlm::Font().openCount, before + 2);
  EXPECT_EQ(text.m_openGlyphCount, 122);
}

TEST_F(Vlm, AMissingFontIsAskedForOnceOutsideThePaintAndThenReplacedSilently) {
  AnsweringServices services;
  services.answer = VectorFontPath();
  SetFontServices(&services);
  CString missing = Path("Gone.vlm");
  {
    // While this scope lives no question may be put. A missing font makes the open return 0 and is
    // noted for later.
    vlm::NoDialogScope painting;
    CString p = missing;
    EXPECT_EQ(text.OpenVlmFont(p, TRUE), 0);
    EXPECT_TRUE(services.asked.empty());
    // A second open of the same name inside the scope must not add a second entry, hence the
    // single pending font checked below.
    CString again = missing;
    text.OpenVlmFont(again, TRUE);
  }
  ASSERT_EQ(vlm::PendingMissingFonts().size(), 1u);
  EXPECT_TRUE(vlm::AskPendingMissingFonts());
  ASSERT_EQ(services.asked.size(), 1u);
  // The user is asked with the bare file name, although the open was given a full path.
  EXPECT_EQ(services.asked[0], "Gone.vlm");
  CString p = missing;
  // The answer is remembered under the missing name, so this open succeeds without another
  // question and the count of requests stays at one.
  EXPECT_EQ(text.OpenVlmFont(p, TRUE), 1);
  EXPECT_EQ(p, VectorFontPath());  // the caller's name follows the replacement
  EXPECT_EQ(services.asked.size(), 1u);
  // The services object lives on this stack frame, so the pointer to it is cleared before the test
  // returns.
  SetFontServices(nullptr);
}

TEST_F(Vlm, AFontMissingHereIsTakenFromTheSourceFolder) {
  std::filesystem::create_directories(folder / "source");
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "source" / "Other.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", folder / "source" / "Otherind.vlm");
  // Names a file in the font folder that is not there yet; the open has to bring it in from the
  // source folder.
  CString p = Path("Other.vlm");
  EXPECT_EQ(text.OpenVlmFont(p, TRUE), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "Otherind.vlm"));
  // A drawing naming the font in capitals reads the one now here, whatever
  // its case: no second copy.
  CString upper = Path("OTHER.VLM");
  EXPECT_EQ(text.OpenVlmFont(upper, TRUE), 1);
  // These checks only make sense on a file system that tells upper case from lower case.
  EXPECT_FALSE(std::filesystem::exists(folder / "OTHER.VLM"));
  EXPECT_FALSE(std::filesystem::exists(folder / "OTHERind.VLM"));
  // A font found only in the source folder, named in capitals: the index
  // arrives under the name the reader asks for.
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "source" / "Third.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", folder / "source" / "Thirdind.vlm");
  CString third = Path("THIRD.VLM");
  EXPECT_EQ(text.OpenVlmFont(third, TRUE), 1);
  EXPECT_TRUE(std::filesystem::exists(folder / "THIRD.VLM"));
  // The source index is called Thirdind.vlm, but the reader derives THIRDind.VLM from the
  // requested name, so the copy has to take that spelling.
  EXPECT_TRUE(std::filesystem::exists(folder / "THIRDind.VLM"));
}

// Font names are program texts (Windows-1252), the source folder's entries
// are file names (UTF-8): a name with an accent is found and copied in under
// its own name, its index beside it.
TEST_F(Vlm, AFontWithAnAccentedNameIsTakenFromTheSourceFolder) {
  const std::filesystem::path source = folder / "source";
  std::filesystem::create_directories(source);
  std::filesystem::copy_file(folder / "Testfont.vlm", source / "Café.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", source / "Caféind.vlm");
  CString p = Path("Café.vlm");
  EXPECT_EQ(text.OpenVlmFont(p, TRUE), 1);
  EXPECT_EQ(p, Path("Café.vlm"));  // the font itself, not a substitute
  EXPECT_TRUE(std::filesystem::exists(folder / "Café.vlm"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Caféind.vlm"));
  // Not under the Windows-1252 bytes of the name.
  EXPECT_FALSE(std::filesystem::exists(folder / std::string("Caf\xE9.vlm")));
  // The accented letter is the single byte E9 in Windows-1252 but two bytes in UTF-8, so a copy
  // made under the wrong encoding would show up as a separate file.
  EXPECT_FALSE(std::filesystem::exists(folder / std::string("Caf\xE9ind.vlm")));
}

// The source folder holds the font, but the font folder cannot take it (a
// plain file stands where it would be made): the user is asked for another
// font instead of the copy being taken for done.
TEST_F(Vlm, AFontTheSourceFolderCannotCopyInIsAskedFor) {
  std::filesystem::create_directories(folder / "source");
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "source" / "Other.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", folder / "source" / "Otherind.vlm");
  std::ofstream(folder / "blocked") << "a file, not a folder";
  // The font folder is set beneath a plain file, so it cannot be created and the copy from the
  // source folder has to fail.
  CDocFonts::SetVectorFontFolder(folder / "blocked" / "VLM");
  AnsweringServices services;
  services.answer = VectorFontPath();
  SetFontServices(&services);
  CString p = Path("Other.vlm");
  EXPECT_EQ(text.OpenVlmFont(p, TRUE), 1);
  ASSERT_EQ(services.asked.size(), 1u);
  EXPECT_EQ(services.asked[0], "Other.vlm");
  EXPECT_EQ(p, VectorFontPath());
  SetFontServices(nullptr);
}

TEST_F(Vlm, AMissingIndexIsReportedAndTheFontIsNotOpened) {
  // The font is copied without its index on purpose; the open must return 0 and give exactly one
  // message naming the index file.
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "Lone.vlm");
  CString p = Path("Lone.vlm");
  EXPECT_EQ(text.OpenVlmFont(p, TRUE), 0);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("Loneind.vlm  >>   is missing please reinstall the font"), -1);
}

namespace {
std::vector<int> KindsOf(const std::vector<int>& k) { return k; }
}  // namespace

TEST_F(Vlm, GlyphWordsDecodeByTheCommandTable) {
  // The words of the example: a move and three lines.
  VlmBuilder b;
  // Each command word is followed by its operands: 30000 with x and y moves, 31000 with x and y
  // draws a line. They read back as kinds 0 and 1.
  b.glyphs['A'] = {30000, 5000, 5000, 31000, 6000, 5000, 31000, 6000, 6000, 31000, 5000, 5000};
  b.Write(folder / "Ex.vlm");
  CCaractere c;
  c.trueType = 0;
  c.code = 'A';
  c.fontName = Path("Ex.vlm");
  std::vector<CPoint> points;
  std::vector<int> kinds;
  text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
  ASSERT_EQ(KindsOf(kinds), (std::vector<int>{0, 1, 1, 1}));
  ASSERT_EQ(points.size(), 4u);
  // With TRUE as the last argument the points are converted: the words 5000, 5000 become (767,
  // -387). With FALSE, the replacement test below gets back the very points it wrote.
  EXPECT_EQ(points[0], CPoint(767, -387));

  // Kind 2 is a cubic curve and kind 4 a quadratic one. The two lists differ for 'R' alone, since
  // the point list and the preview paths treat command 28001 differently.
  struct Case {
    int code;
    std::vector<int> pointList;  // GetGlyphPoints
    std::vector<int> preview;    // the preview path's kinds
  };
  const Case cases[] = {
      {'S', {0, 1, 1, 1}, {0, 1, 1, 1}},   // lone non-command words are skipped
      {'R', {0, 1}, {0, 4, 1}},            // 28001: a curve only in the preview paths
      {'Q', {0, 4, 1}, {0, 4, 1}},         // 28000: a quadratic curve everywhere
      {'C', {0, 2, 1}, {0, 2, 1}},         // cubic
      {'T', {0, 1, 1, 1}, {0, 1, 1, 1}},   // a line before the first move is dropped
      {'U', {0, 1, 1, 1}, {0, 1, 1, 1}},   // operands past the glyph are not read
  };
  for (const Case& k : cases) {
    CCaractere ch;
    ch.trueType = 0;
    ch.code = k.code;
    ch.fontName = VectorFontPath();
    // Both vectors are shared by all cases and still hold the glyph before, so they are emptied
    // first.
    points.clear();
    kinds.clear();
    text.GetGlyphPoints(points, kinds, &ch, nullptr, FALSE);
    EXPECT_EQ(kinds, k.pointList) << static_cast<char>(k.code);
    text.BuildVlmGlyphPaths(&ch);
    // This has to be an assertion that stops the test, because the next check indexes the first
    // path.
    ASSERT_EQ(ch.previewPaths.GetSize(), 1) << static_cast<char>(k.code);
    EXPECT_EQ(ch.previewPaths[0].m_kinds, k.preview) << static_cast<char>(k.code);
  }
  // 'O' has two contours; the preview paths are in glyph units, closed.
  CCaractere o;
  o.trueType = 0;
  o.code = 'O';
  o.fontName = VectorFontPath();
  text.BuildVlmGlyphPaths(&o);
  ASSERT_EQ(o.previewPaths.GetSize(), 2);
  EXPECT_EQ(o.previewPaths[0].m_points[0], CPoint(0, 0));
  EXPECT_EQ(o.previewPaths[0].m_points[2], CPoint(10000, 10000));
  EXPECT_TRUE(o.previewPaths[1].m_closed);
}

TEST_F(Vlm, DrawingFillsClosedGlyphsAndOutlinesOpenOnes) {
  View view(10.0, 0, 0, 4000, 4000);
  struct Case {
    int code;
    const char* call;
  };
  for (const Case k : {Case{'A', "Polygon"}, Case{'O', "PolyPolygon"}, Case{'!', "LineTo"}}) {
    // A new recording context for each character keeps the counts to the calls of that glyph
    // alone.
    CRecordingDC dc;
    CCaractere c;
    c.trueType = 0;
    c.code = k.code;
    c.brushStyle = 0;
    c.fontName = VectorFontPath();
    const CRect box = text.DrawVlmChar(TRUE, &view, &dc, k.code, 1.0, &c, -1, FALSE, nullptr, FALSE, CRect(0, 0, 100, 100));
    EXPECT_EQ(dc.Count(k.call), 1u) << static_cast<char>(k.code);
    if (k.code == 'A') {
      // The box is in glyph units and comes from the outline; the 100 by 100 rectangle passed in
      // does not limit it.
      EXPECT_EQ(box, CRect(0, 0, 10000, 10000));
      EXPECT_EQ(dc.Count("Polyline"), 0u);
    }
    if (k.code == '!') {
      // Zero width: the box is 30 units wide.
      EXPECT_EQ(box.Width(), 30);
      EXPECT_EQ(text.m_closed, 0);
    }
  }
}

TEST_F(Vlm, KerningFoldsAccentedLettersAndIgnoresOtherCodes) {
  CDC* dc = ScreenMeasureDC();
  CCaractere a, b;
  a.trueType = b.trueType = 0;
  a.fontName = b.fontName = VectorFontPath();
  struct Case {
    int first, second;
    int kerning;
  };
  // Font words over the divisor, truncated: -1219 / 1.2192 = -999.8.
  for (const Case k : {Case{'A', 'V', -999}, Case{'V', 'A', -500}, Case{0xC9, 'v', 1999}, Case{'A', '1', 0},
                       Case{'A', 'A', 0}}) {
    a.code = k.first;
    b.code = k.second;
    EXPECT_EQ(text.GetPairKerning(a, b, dc), k.kerning) << k.first << " " << k.second;
  }
}

TEST_F(Vlm, DamagedFontsGiveNoGlyphRatherThanAReadOutsideTheFile) {
  std::mt19937 rng(fuzzcampaign::Seed(1234));
  const std::vector<std::uint8_t> font = ReadBytes(folder / "Testfont.vlm");
  const std::vector<std::uint8_t> index = ReadBytes(folder / "Testfontind.vlm");
  for (fuzzcampaign::FuzzRounds rounds("vlm font", 60); rounds.More();) {
    const int round = rounds.Index();
    std::vector<std::uint8_t> f = font, ix = index;
    if (rounds.Long()) {
      // Either file or both damaged every way, under one name: the tables
      // of the round before are let go first.
      ETextLine::ReleaseVectorFontTables();
      std::string a(f.begin(), f.end()), b(ix.begin(), ix.end());
      // By round modulo 3, round 0 damages the font, round 1 the index and round 2 both. Mutate
      // works on strings, which is why the bytes are copied there and back.
      if (round % 3 != 1) fuzzcampaign::Mutate(a, rng);
      if (round % 3 != 0) fuzzcampaign::Mutate(b, rng);
      f.assign(a.begin(), a.end());
      ix.assign(b.begin(), b.end());
    } else {
      // Round 0 cuts the font short, round 1 the index, and round 2 keeps both lengths. The new
      // length may be 0, so the loop below tests for empty before taking a remainder by the size.
      if (round % 3 == 0) f.resize(rng() % f.size());
      if (round % 3 == 1) ix.resize(rng() % ix.size());
      for (int k = 0; k < 8; ++k) {
        if (!ix.empty()) ix[rng() % ix.size()] = static_cast<std::uint8_t>(rng());
        if (!f.empty()) f[rng() % f.size()] = static_cast<std::uint8_t>(rng());
      }
    }
    // Short rounds get a file name each, so tables of an earlier round cannot be reused. Long
    // rounds share one name and rely on the release above instead.
    const std::string stem = rounds.Long() ? std::string("long") : "d" + std::to_string(round);
    const std::string name = stem + ".vlm";
    WriteBytes(folder / name, f);
    WriteBytes(folder / (stem + "ind.vlm"), ix);
    // The range runs past 154, the last code of the undamaged font, so codes without an index
    // entry are tried as well.
    for (int code = 33; code <= 160; ++code) {
      CCaractere c;
      c.trueType = 0;
      c.code = code;
      c.fontName = Path(name.c_str());
      std::vector<CPoint> points;
      std::vector<int> kinds;
      text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
      text.BuildVlmGlyphPaths(&c);
      CRecordingDC dc;
      View view;
      // The returned box is not checked; the call has to come through damaged words without
      // reading outside the file.
      text.DrawVlmChar(TRUE, &view, &dc, code, 1.0, &c, -1, FALSE, nullptr, FALSE, CRect(0, 0, 100, 100));
      // Every point comes from the glyph words: within the range of words.
      for (const CPoint& p : points) {
        // A signed 16-bit word reaches at most 32768 in size, so 40000 leaves some room while
        // still catching values that did not come from the glyph.
        EXPECT_LE(std::abs(p.x), 40000);
        EXPECT_LE(std::abs(p.y), 40000);
      }
    }
  }
}

// ---------------------------------------------------------------- writing

namespace {

// Takes a position in the index, which is the code minus 33, not the code itself. The caller must
// keep it within the table.
std::int32_t Entry(const std::vector<std::uint8_t>& index, int i) {
  std::int32_t v;
  std::memcpy(&v, &index[4 * static_cast<std::size_t>(i)], 4);
  return v;
}

// A closed square letter of the given number of line nodes.
PathArray Letter(int lines, int size = 3000) {
  PathArray paths;
  auto* p = new EPath;
  p->m_kinds = {kNodeMove};
  p->m_points = {CPoint(5000, 6000)};
  for (int i = 0; i < lines; ++i) {
    p->m_kinds.push_back(kNodeLine);
    // x alternates between 5000 and 8000 and y changes every second node: (5000,6000),
    // (8000,6001), (5000,9002), (8000,9003). Adding i keeps later nodes distinct, so a lost or
    // swapped one shows when the glyph is read back.
    p->m_points.push_back(CPoint(5000 + (i % 2 ? size : 0), 6000 + ((i / 2) % 2 ? size : 0) + i));
  }
  // The bounds must be computed after the last point, because their width is later compared with
  // the width stored in the font. AddOwned then hands the path over to the array.
  p->RecalcBounds(0);
  paths.AddOwned(p);
  return paths;
}

}  // namespace

TEST_F(Vlm, AReplacedGlyphReadsBackAndLaterGlyphsMove) {
  struct Case {
    int code;
    int lines;  // words = 3 (move) + 3 per line
  };
  // 'A' had 12 words: a larger, then a smaller replacement; the last code;
  // 'B' had an empty glyph.
  for (const Case k : {Case{'A', 12}, Case{'A', 2}, Case{154, 4}, Case{'B', 5}}) {
    SCOPED_TRACE(k.code);
    // Each case starts from the original test data again, since the case before has rewritten
    // W.vlm and its index.
    std::filesystem::copy_file(std::filesystem::path(PAVRINO_TEST_DATA) / "Testfont.vlm", folder / "W.vlm",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(std::filesystem::path(PAVRINO_TEST_DATA) / "Testfontind.vlm", folder / "Wind.vlm",
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<std::uint8_t> oldFont = ReadBytes(folder / "W.vlm");
    const std::vector<std::uint8_t> oldIndex = ReadBytes(folder / "Wind.vlm");
    const PathArray letter = Letter(k.lines);
    const int newWords = 3 + 3 * k.lines;
    ASSERT_EQ(text.ReplaceVlmGlyph(Path("W.vlm"), static_cast<BYTE>(k.code), &letter), 1);
    const std::vector<std::uint8_t> font = ReadBytes(folder / "W.vlm");
    const std::vector<std::uint8_t> index = ReadBytes(folder / "Wind.vlm");
    const int i = k.code - 33;
    const std::int32_t B = Entry(oldIndex, i);
    // A glyph ends where the next code's begins; the last code has no next entry, so its end is
    // the file size in words.
    const std::int32_t end = k.code == 154 ? static_cast<std::int32_t>(oldFont.size() / 2) : Entry(oldIndex, i + 1);
    // For 'A' with 12 lines the new glyph has 39 words against 12, so delta is 27; with 2 lines it
    // has 9 and delta is -3.
    const int delta = static_cast<int>(B) + newWords - end;
    EXPECT_EQ(static_cast<long long>(font.size()), static_cast<long long>(oldFont.size()) + 2LL * (newWords - (end - B)));
    // Bytes before the glyph (the width entry of the code aside) and after it
    // are those of the old font.
    for (std::size_t b = 0; b < 2 * static_cast<std::size_t>(B); ++b) {
      // Skips the two bytes of the width word, which the replacement changes. For 'A', i is 32 and
      // these are bytes 68 and 69.
      if (b == 4 + 2 * static_cast<std::size_t>(i) || b == 5 + 2 * static_cast<std::size_t>(i)) continue;
      ASSERT_EQ(font[b], oldFont[b]) << b;
    }
    // A negative delta wraps when cast to std::size_t, but the unsigned sum wraps back, so the
    // index is right for smaller glyphs too.
    for (std::size_t b = 2 * static_cast<std::size_t>(end); b < oldFont.size(); ++b)
      ASSERT_EQ(font[b + 2 * static_cast<std::size_t>(delta)], oldFont[b]) << b;
    std::int16_t width;
    std::memcpy(&width, &font[4 + 2 * static_cast<std::size_t>(i)], 2);
    EXPECT_EQ(width, letter[0].m_bounds.Width());
    for (int e = 0; e < 122; ++e) {
      const std::int32_t v = Entry(oldIndex, e);
      // Offsets beyond the glyph move by delta. An offset equal to B moves only for a later code:
      // 'B' was empty and shares its offset with 'C', so 'C' moves while 'B' stays. Entries of -1
      // are markers and never move.
      const std::int32_t expected = (v > B || (e > i && v >= 0 && v == B)) ? v + delta : v;
      EXPECT_EQ(Entry(index, e), expected) << e;
    }
    // The glyph reads back as written.
    CCaractere c;
    c.trueType = 0;
    c.code = k.code;
    c.fontName = Path("W.vlm");
    std::vector<CPoint> points;
    std::vector<int> kinds;
    text.GetGlyphPoints(points, kinds, &c, nullptr, FALSE);
    EXPECT_EQ(points, letter[0].m_points);
    EXPECT_EQ(kinds, letter[0].m_kinds);
    // After a successful write no temporary file may be left beside the font.
    EXPECT_FALSE(std::filesystem::exists(folder / "W.vlm.tmp"));
  }
}

TEST_F(Vlm, AReplacementThatCannotBeWrittenKeepsTheOldFont) {
  std::filesystem::create_directories(folder / "ro");
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "ro" / "R.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", folder / "ro" / "Rind.vlm");
  const std::vector<std::uint8_t> before = ReadBytes(folder / "ro" / "R.vlm");
  // The folder can still be searched and read, but no new file can be made in it. R.vlm keeps its
  // own permissions, so it is the folder that refuses the write.
  std::filesystem::permissions(folder / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const PathArray letter = Letter(4);
  const int result = text.ReplaceVlmGlyph(CString::FromUtf8((folder / "ro" / "R.vlm").string()), 'A', &letter);
  // Permissions come back before any check or skip can leave the test, so the folder can be
  // removed afterwards.
  std::filesystem::permissions(folder / "ro", std::filesystem::perms::owner_all);
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(folder / "ro" / "R.vlm"), before);
  ASSERT_GE(messages.Count(), 1u);
}

TEST_F(Vlm, ClearingKerningChangesOnlyTheKerningTable) {
  const std::vector<std::uint8_t> before = ReadBytes(folder / "Testfont.vlm");
  text.ClearVlmKerning(VectorFontPath());
  const std::vector<std::uint8_t> after = ReadBytes(folder / "Testfont.vlm");
  ASSERT_EQ(after.size(), before.size());
  // The table starts after the two header words and 122 widths, at byte 248, and its 3364 words
  // end at byte 6976.
  const std::size_t start = 4 + 2 * 122, stop = start + 6728;
  for (std::size_t b = 0; b < after.size(); ++b) {
    if (b >= start && b < stop)
      ASSERT_EQ(after[b], 0) << b;
    else
      ASSERT_EQ(after[b], before[b]) << b;
  }
  EXPECT_EQ(text.m_openGlyphCount, 122);
}

TEST_F(Vlm, SetKerningStoresThePairAsPlacedAndOnlyForTwoLetters) {
  auto t = VectorText("AV");
  CDC* dc = ScreenMeasureDC();
  // Place the V 800 units closer than its advance.
  const double advance = t->GetAdvanceWithTabs('A', dc, t->Char(0), TRUE, TRUE);
  // Moves the V to 800 units short of where the A's advance would put it; SetVlmKerning works from
  // these positions.
  t->Char(1).transform.m02 = t->Char(0).transform.m02 + advance - 800;
  t->SetVlmKerning(dc);
  const std::vector<std::uint8_t> font = ReadBytes(folder / "Testfont.vlm");
  std::int16_t v;
  // 'A' is the first row of the table and V comes 21 letters after A, so the pair is word 21 of
  // the table, byte 290 of the file. Closer pairs are stored as positive words: 800 * 1.2192 is
  // about 975.
  std::memcpy(&v, &font[4 + 2 * 122 + 2 * 21], 2);
  // The present kerning (-999 glyph units, the V further away) is replaced
  // by the placement: 800 units closer, in font words.
  EXPECT_NEAR(v, 800 * 1.2192, 2);
  // Taken after the first store, so it already holds the new pair; the two calls that follow must
  // leave every byte of it alone.
  const std::vector<std::uint8_t> before = ReadBytes(folder / "Testfont.vlm");
  auto digits = VectorText("A1");
  digits->SetVlmKerning(dc);
  EXPECT_EQ(ReadBytes(folder / "Testfont.vlm"), before);
  auto turned = VectorText("AV");
  // Turning one letter means the distance between the two no longer describes kerning along a
  // line, and the pair is not stored.
  turned->RotateCharAbout(1, 10, 0, 0);
  turned->SetVlmKerning(dc);
  EXPECT_EQ(ReadBytes(folder / "Testfont.vlm"), before);
}
