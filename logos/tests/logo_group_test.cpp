// The group object: its file round trip, header variants, the kind word,
// refused and damaged files, thumbnails, keywords, deletion, iteration and
// the insertion of a logo into a drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "document/doc.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "logo_support.h"
#include "path/path_settings.h"
#include "platform/message.h"
#include "platform/tests/fuzz_campaign.h"
#include "raster/raster_settings.h"

namespace fs = std::filesystem;
using namespace logotest;

namespace {

// Raster services are installed before each test, and each test names a folder of its own through
// Dir so that files of one cannot disturb another.
class LogoGroup : public ::testing::Test {
 protected:
  void SetUp() override { InstallRasterServices(); }
  fs::path Dir(const std::string& name) { return TestDir("logos_group_" + name); }
};

// The bytes of a logo as the archive writes it.
std::vector<BYTE> LogoBytes(SElem* logo) { return StoreObject(*logo, 107); }

// A group with every kind of content: a plain logo, one with two children
// (one a nested group), one holding a picture, and keywords, texts and a price.
std::unique_ptr<CLogo> RichGroup() {
  // The two plain logos carry the prices 1.0 and 2.0, which the round trip test expects back; the
  // three added below have none.
  auto g = MakeGroup(2);
  auto* two = new EPicture(0);
  auto a = MakeRectPath(0, 0, 10000, 10000, RGB(10, 20, 30));
  auto inner = std::make_unique<EPicture>(1);
  auto b = MakeRectPath(2000, 2000, 6000, 6000, RGB(40, 50, 60));
  // Bounds are worked out from the inside outwards: inner gets its own before it joins the outer
  // group, whose bounds are recalculated once both children are in.
  inner->AddElement(b.get(), nullptr);
  inner->RecalcBounds(1);
  two->AddElement(a.get(), nullptr);
  two->AddElement(inner.get(), nullptr);
  two->RecalcBounds(1);
  two->m_desc2 = "REF-3";
  g->AppendLogo(two);
  auto* pic = new EPicture(0);
  auto bmp = MakeBitmap(MakePicture(24, 12, 9));
  pic->AddElement(bmp.get(), nullptr);
  pic->RecalcBounds(1);
  g->AppendLogo(pic);
  // Negative coordinates and a zero price make the fifth logo differ from the others in what the
  // file must carry.
  g->AppendLogo(RectLogo(RGB(1, 2, 3), -5000, -5000, 0, 0, 0.0));
  // The counts add up to 2 + 0 + 1 + 3 + 0 = 6, the number of words stored next. A mismatch would
  // make the load ask about a repair. Words belong to logos by position alone, so the fourth logo
  // owns the last three.
  for (int c : {2, 0, 1, 3, 0}) g->InsertKeywordCount(-1, c);
  g->InsertKeywords(-1, {"chat", "noir", "chien", "rouge", "bleu", "vert"});
  return g;
}

}  // namespace

// Saves the rich group, loads it back whole, then with a limit, then through CLogoLoadAll,
// comparing each result with the group still in memory.
TEST_F(LogoGroup, AGroupOfSeveralLogosComesBackWhole) {
  LevelScope level;
  ScratchMedia media("round");
  const fs::path file = Dir("round") / "g.pic";
  auto g = RichGroup();
  g->m_groupText1 = "Animaux";
  g->m_groupText2 = "Domestiques";
  g->m_groupPrice = 49.5;
  ASSERT_TRUE(g->SaveGroupFile(file, true));

  CLogo r;
  // Starting at -1 shows whether the load really sets both results.
  int ok = -1, pages = -1;
  r.CLogoLoad(file, &ok, &pages, -1);
  ASSERT_EQ(ok, 1);
  // Five logos at four a page need a second page.
  EXPECT_EQ(pages, 2);
  ASSERT_EQ(r.GetLogoCount(), 5);
  EXPECT_EQ(r.m_headerWord, 3);
  EXPECT_EQ(r.m_groupText1, CString("Animaux"));
  EXPECT_EQ(r.m_groupText2, CString("Domestiques"));
  EXPECT_DOUBLE_EQ(r.m_groupPrice, 49.5);
  EXPECT_EQ(r.m_fileSize, static_cast<long long>(fs::file_size(file)));
  EXPECT_EQ(r.m_path, file);
  // Comparing the archived bytes covers nested children and pictures too, without a comparison
  // operator for each element type.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(LogoBytes(r.GetLogoAt(i)), LogoBytes(g->GetLogoAt(i))) << "logo " << i;
  EXPECT_EQ(r.KeywordCounts(), std::vector<int>({2, 0, 1, 3, 0}));
  std::vector<CString> words;
  // The keyword index counts logos from 0, while GetLogoAt counts from 1. Index 3 is the fourth
  // logo; the 2 + 0 + 1 = 3 words before it are skipped.
  r.GetLogoKeywords(3, &words);
  EXPECT_EQ(words, std::vector<CString>({"rouge", "bleu", "vert"}));
  // Prices and references come from the logos.
  EXPECT_EQ(r.m_prices, std::vector<double>({1.0, 2.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(r.m_priced, 1);
  EXPECT_EQ(r.m_references[2], CString("REF-3"));
  EXPECT_TRUE(r.Thumbnail().IsAllocated());

  // A limit loads the first logos only; the keyword index stays whole.
  CLogo part;
  part.CLogoLoad(file, &ok, &pages, 2);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(part.GetLogoCount(), 2);
  EXPECT_EQ(pages, 1);
  // The counts still describe five logos although only two were loaded, so the two sizes may
  // differ after a limited load.
  EXPECT_EQ(part.KeywordCounts().size(), 5u);
  EXPECT_EQ(LogoBytes(part.GetLogoAt(2)), LogoBytes(g->GetLogoAt(2)));

  // The loader returns a raw pointer that the caller owns, or null when the file cannot be loaded.
  std::unique_ptr<CLogo> all(CLogo::CLogoLoadAll(file));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->GetLogoCount(), 5);
  // find takes a page and a place, both from 1: page 2, place 1 is logo (2 - 1) * 4 + 1 = 5. Page
  // 1, place 5 would come to the same number, so the place has to be checked against the page size
  // and not just the final number against the count.
  EXPECT_EQ(all->find(2, 1), all->GetLogoAt(5));
  EXPECT_EQ(all->find(2, 2), nullptr);
  EXPECT_EQ(all->find(0, 1), nullptr);
  EXPECT_EQ(all->find(1, 5), nullptr);
  EXPECT_EQ(CLogo::CLogoLoadAll(file.parent_path() / "none.pic"), nullptr);
  EXPECT_FALSE(g_readingLogoGroup) << "the reading flag is cleared after the load";
}

TEST_F(LogoGroup, HeaderWordFollowsThePriceAndTexts) {
  const fs::path dir = Dir("header");
  // Each of the two texts and the price is enough by itself to turn the header word from 2 to 3;
  // only a group with none of them keeps 2.
  struct Case {
    const char* text1;
    const char* text2;
    double price;
    int word;
  } cases[] = {{"", "", 0.0, 2}, {"", "", 12.0, 3}, {"A", "", 0.0, 3}, {"", "B", 0.0, 3}, {"A", "B", 3.5, 3}};
  int n = 0;
  for (const Case& c : cases) {
    auto g = MakeGroup(3);
    g->m_groupText1 = c.text1;
    g->m_groupText2 = c.text2;
    g->m_groupPrice = c.price;
    const fs::path file = dir / ("h" + std::to_string(n++) + ".pic");
    ASSERT_TRUE(g->SaveGroupFile(file, true));
    const std::vector<BYTE> bytes = FileBytes(file);
    // The header starts with three four-byte ints: the header word at 0, the kind at 4 and the
    // logo count at 8. The other tests patch these same offsets.
    EXPECT_EQ(IntAt(bytes, 0), c.word) << c.text1 << c.text2 << c.price;
    EXPECT_EQ(IntAt(bytes, 8), 3) << "logo count";
    CLogo h;
    // ReadGroupHeader returns the logo count and fills the texts and price. A file with word 2
    // must give empty texts and a price of 0.
    EXPECT_EQ(h.ReadGroupHeader(file), 3);
    EXPECT_EQ(h.m_groupText1, CString(c.text1));
    EXPECT_EQ(h.m_groupText2, CString(c.text2));
    EXPECT_DOUBLE_EQ(h.m_groupPrice, c.price);
    EXPECT_EQ(h.GetLogoCount(), 0) << "the header alone loads no logo";
  }
}

TEST_F(LogoGroup, KindWordSitsAtOffsetFourAndLocksWithThree) {
  const fs::path file = Dir("kind") / "k.pic";
  auto g = MakeGroup(2);
  ASSERT_TRUE(g->SaveGroupFile(file, true));
  const std::vector<BYTE> before = FileBytes(file);
  EXPECT_EQ(CLogo::ReadGroupKind(file), 0);
  // The rows run in turn on one file, so each starts from the kind the row before left. Locking
  // stores 3 whatever kind is passed, as with 5, and an unlocked write replaces an earlier lock,
  // as 7 does after the first row.
  struct Case {
    int kind;
    bool locked;
    int expected;
  } cases[] = {{0, true, 3}, {7, false, 7}, {5, true, 3}, {0, false, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(CLogo::WriteGroupKind(file, c.kind, c.locked), 1);
    EXPECT_EQ(CLogo::ReadGroupKind(file), c.expected);
    std::vector<BYTE> now = FileBytes(file);
    EXPECT_EQ(IntAt(now, 4), c.expected);
    // Putting the old kind back lets the whole file be compared at once: any other byte the write
    // had touched would show.
    std::memcpy(now.data() + 4, before.data() + 4, 4);
    EXPECT_EQ(now, before) << "only the kind word changes";
  }
  // The last row left the file unlocked, so it is locked again before the load.
  ASSERT_EQ(CLogo::WriteGroupKind(file, 0, true), 1);
  CLogo r;
  int ok = 0, pages = 0;
  r.CLogoLoad(file, &ok, &pages, -1);
  ASSERT_EQ(ok, 1) << "a locked group still loads";
  EXPECT_EQ(r.m_kind, 3);
  // Writing the kind must not create a file that was not there.
  EXPECT_EQ(CLogo::WriteGroupKind(file.parent_path() / "none.pic", 0, true), 0);
  EXPECT_FALSE(fs::exists(file.parent_path() / "none.pic"));
}

// The three old format numbers can still be written as empty files, but each reading entry point
// refuses them. Any other number, such as 0, gives a current file that loads.
TEST_F(LogoGroup, OlderHeaderWordsAreRefused) {
  const fs::path dir = Dir("refused");
  for (int format : {2003, 2004, 2005}) {
    const fs::path file = dir / ("old" + std::to_string(format) + ".pic");
    ASSERT_EQ(CLogo::CreateEmptyGroupFile(file, format, true), 1);
    EXPECT_EQ(IntAt(FileBytes(file), 0), format);
    CLogo r;
    // Both start at 1, so the refusal has to set them to 0 itself.
    int ok = 1, pages = 1;
    r.CLogoLoad(file, &ok, &pages, -1);
    EXPECT_EQ(ok, 0) << format;
    EXPECT_EQ(pages, 0);
    // Kind 1 sets a refused header apart from a missing or empty file, which reads as 0.
    EXPECT_EQ(CLogo::ReadGroupKind(file), 1) << "a refused header reads as kind 1";
    EXPECT_EQ(r.ReadGroupHeader(file), 0);
    RasterImage thumb;
    EXPECT_FALSE(CLogo::ReadThumbnail(file, &thumb));
    // The list is filled beforehand to prove that a failed index read empties the counts and does
    // not leave the caller with old ones.
    std::vector<int> counts{1};
    std::vector<CString> words{"x"};
    EXPECT_FALSE(CLogo::ReadGroupIndex(file, &counts, &words));
    EXPECT_TRUE(counts.empty());
  }
  // Any other format writes the current one: an empty group with its picture.
  const fs::path file = dir / "new.pic";
  ASSERT_EQ(CLogo::CreateEmptyGroupFile(file, 0, true), 1);
  EXPECT_EQ(IntAt(FileBytes(file), 0), 2);
  CLogo r;
  // An empty group is a successful load with 0 pages, so the 5 must be overwritten.
  int ok = 0, pages = 5;
  r.CLogoLoad(file, &ok, &pages, -1);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(r.GetLogoCount(), 0);
  RasterImage thumb;
  ASSERT_TRUE(CLogo::ReadThumbnail(file, &thumb));
  EXPECT_EQ(thumb.Width(), 48);
  EXPECT_EQ(thumb.Height(), 48);
  // A group file cannot be made where there is no folder.
  EXPECT_EQ(CLogo::CreateEmptyGroupFile(dir / "no" / "x.pic", 0, true), 0);
  EXPECT_FALSE(fs::exists(dir / "no" / "x.pic"));
}

TEST_F(LogoGroup, MissingAndEmptyFilesReadAsNothing) {
  const fs::path dir = Dir("missing");
  WriteBytes(dir / "empty.pic", {});
  for (const char* name : {"empty.pic", "none.pic"}) {
    const fs::path path = dir / name;
    CLogo r;
    int ok = 1, pages = 1;
    // A file of zero bytes and one that does not exist must give the same answers from every
    // reader called here.
    r.CLogoLoad(path, &ok, &pages, -1);
    EXPECT_EQ(ok, 0) << name;
    EXPECT_EQ(r.ReadGroupHeader(path), 0) << name;
    EXPECT_EQ(CLogo::ReadGroupKind(path), 0) << name;
    RasterImage thumb;
    EXPECT_FALSE(CLogo::ReadThumbnail(path, &thumb)) << name;
  }
}

TEST_F(LogoGroup, ThumbnailShowsTheFirstLogoWhenRefreshed) {
  const fs::path dir = Dir("thumb");
  auto g = MakeGroup(3);  // first logo red
  ASSERT_TRUE(g->SaveGroupFile(dir / "t.pic", true));
  RasterImage thumb;
  ASSERT_TRUE(CLogo::ReadThumbnail(dir / "t.pic", &thumb));
  ASSERT_EQ(thumb.Width(), 48);
  // The centre pixel lies on the logo and the corner pixel on the white margin, so one shows the
  // logo's colour and the other the background.
  EXPECT_EQ(thumb.GetPixelColor(24, 24), RGB(255, 0, 0));
  EXPECT_EQ(thumb.GetPixelColor(0, 0), RGB(255, 255, 255));

  // Without refreshing, the picture read stays; with it, it follows the logos.
  std::unique_ptr<CLogo> r(CLogo::CLogoLoadAll(dir / "t.pic"));
  ASSERT_NE(r, nullptr);
  r->DeleteLogos(1, true);  // the green one comes first
  // With false the stored picture is kept: it still shows red although the first logo is now the
  // green one. The save with true below draws it anew from the logos.
  ASSERT_TRUE(r->SaveGroupFile(dir / "t.pic", false));
  ASSERT_TRUE(CLogo::ReadThumbnail(dir / "t.pic", &thumb));
  EXPECT_EQ(thumb.GetPixelColor(24, 24), RGB(255, 0, 0));
  ASSERT_TRUE(r->SaveGroupFile(dir / "t.pic", true));
  ASSERT_TRUE(CLogo::ReadThumbnail(dir / "t.pic", &thumb));
  EXPECT_EQ(thumb.GetPixelColor(24, 24), RGB(0, 160, 0));
}

// Damages a good file in three ways: cut short, with one absurd number, and with the wrong kind of
// object. Each must end in a plain failure.
TEST_F(LogoGroup, TruncatedAndAbsurdFilesGiveNotLoaded) {
  const fs::path dir = Dir("damaged");
  auto g = MakeGroup(2);
  g->InsertKeywordCount(-1, 1);
  g->InsertKeywordCount(-1, 0);
  g->InsertKeywords(-1, {"un"});
  ASSERT_TRUE(g->SaveGroupFile(dir / "whole.pic", true));
  const std::vector<BYTE> whole = FileBytes(dir / "whole.pic");
  const fs::path cutFile = dir / "cut.pic";
  // 12 header bytes, 8 for the price, 24 ahead of the pixels and 48 * 48 * 3 = 6912 pixel bytes
  // put the end of the thumbnail at 6956.
  const std::size_t thumbEnd = 12 + 8 + 24 + 48 * 48 * 3;
  // The file is cut at each length, except well inside the thumbnail, where the step is 37.
  // Lengths 61 to 6895 then take 185 loads in place of 6835, while both ends of the picture are
  // still tried byte by byte.
  for (std::size_t cut = 0; cut < whole.size(); cut += (cut > 60 && cut + 60 < thumbEnd) ? 37 : 1) {
    WriteBytes(cutFile, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    CLogo r;
    int ok = 1, pages = 1;
    r.CLogoLoad(cutFile, &ok, &pages, -1);
    ASSERT_EQ(ok, 0) << "cut at " << cut;
    EXPECT_EQ(r.GetLogoCount(), 0);
    RasterImage thumb;
    // The results of this call and of the index read are not checked, since a cut far enough into
    // the file leaves those parts whole. They only have to return without crashing.
    CLogo::ReadThumbnail(cutFile, &thumb);
    std::vector<int> counts;
    std::vector<CString> words;
    CLogo::ReadGroupIndex(cutFile, &counts, &words);
  }
  // Absurd values where counts and sizes are.
  const std::size_t thumbAt = 12 + 8;  // header (3 ints), price
  struct Patch {
    std::size_t offset;
    int value;
    const char* what;
  } patches[] = {{8, 0x7FFFFFFF, "logo count"}, {8, -1, "negative logo count"}, {thumbAt + 4, 100000, "width"},
                 {thumbAt + 8, -48, "height"},  {thumbAt + 12, 13, "bits"},        {0, 7, "header word"}};
  for (const Patch& p : patches) {
    // Each patch starts from the good bytes, so a failure comes from that one value.
    std::vector<BYTE> bad = whole;
    std::memcpy(bad.data() + p.offset, &p.value, 4);
    WriteBytes(cutFile, bad);
    CLogo r;
    int ok = 1, pages = 1;
    r.CLogoLoad(cutFile, &ok, &pages, -1);
    EXPECT_EQ(ok, 0) << p.what;
  }
  CLogo r;
  int ok = 0, pages = 0;
  // The same file without a patch must load, otherwise the failures above would prove nothing.
  r.CLogoLoad(dir / "whole.pic", &ok, &pages, -1);
  EXPECT_EQ(ok, 1) << "the untouched file loads";
  // A logo that is not a group element is refused: the last logo's bytes
  // are replaced by a path's.
  const std::vector<BYTE> last = StoreObject(*g->GetLogoAt(2), 107);
  const std::vector<BYTE> first = StoreObject(*g->GetLogoAt(1), 107);
  // Guards the iterator subtraction below, which would otherwise run before the start of the
  // buffer.
  ASSERT_GT(whole.size(), last.size() + first.size());
  auto path = MakeRectPath(0, 0, 100, 100);
  std::vector<BYTE> bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(last.size() + first.size()));
  const std::vector<BYTE> pathBytes = StoreObject(*path, 107);
  bytes.insert(bytes.end(), pathBytes.begin(), pathBytes.end());
  // The path goes in twice because the header still announces two logos.
  bytes.insert(bytes.end(), pathBytes.begin(), pathBytes.end());
  WriteBytes(cutFile, bytes);
  // r still holds the group loaded above and ok is still 1, so this also checks that a failed load
  // into a used object resets the result.
  r.CLogoLoad(cutFile, &ok, &pages, -1);
  EXPECT_EQ(ok, 0) << "a path where a logo should be";
}

// A logo that refers back to the logo read before it would be held twice
// and freed twice: the group does not load. The first logo is object 2 of
// the file (its class is 1).
TEST_F(LogoGroup, ALogoReferringToTheOneBeforeIsRefused) {
  const fs::path dir = Dir("reference");
  ASSERT_TRUE(MakeGroup(1)->SaveGroupFile(dir / "one.pic", true));
  std::vector<BYTE> bytes = FileBytes(dir / "one.pic");
  const int two = 2;
  // The header now promises two logos while the file holds one. The two bytes appended next stand
  // where the second logo would be read.
  std::memcpy(bytes.data() + 8, &two, 4);  // the logo count
  // The bytes 2 and 0 form the little-endian word 2, a reference to object 2, which is the first
  // logo.
  bytes.push_back(2);
  bytes.push_back(0);
  WriteBytes(dir / "twice.pic", bytes);
  ScopedMessageRecorder messages;
  CLogo r;
  int ok = 1, pages = 1;
  r.CLogoLoad(dir / "twice.pic", &ok, &pages, -1);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(r.GetLogoCount(), 0);
}

// The No answer is tried first because Yes rewrites the file. The last block then reads the index
// from disk and must find it already repaired, with no further question.
TEST_F(LogoGroup, ADamagedKeywordListIsOfferedForRepair) {
  const fs::path dir = Dir("keywords");
  auto g = MakeGroup(3);
  for (int c : {2, 5, 1}) g->InsertKeywordCount(-1, c);  // 8 counted, 4 stored
  g->InsertKeywords(-1, {"a", "b", "c", "d"});
  ASSERT_TRUE(g->SaveGroupFile(dir / "k.pic", true));
  const std::vector<BYTE> damaged = FileBytes(dir / "k.pic");
  {
    ScopedMessageRecorder messages({IDNO});
    CLogo r;
    int ok = 0, pages = 0;
    r.CLogoLoad(dir / "k.pic", &ok, &pages, -1);
    EXPECT_EQ(ok, 1);
    ASSERT_EQ(messages.Count(), 1u);
    // The mask drops the icon and default button flags, leaving just the set of buttons to
    // compare.
    EXPECT_EQ(messages.Last().type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(FileBytes(dir / "k.pic"), damaged) << "refused: the file is not touched";
  }
  {
    ScopedMessageRecorder messages({IDYES});
    CLogo r;
    int ok = 0, pages = 0;
    r.CLogoLoad(dir / "k.pic", &ok, &pages, -1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(messages.Count(), 1u);
    // The repair hands out the four stored words in order: the first logo keeps its 2, the second
    // asks for 5 and gets the 2 that remain, and the third gets none.
    EXPECT_EQ(r.KeywordCounts(), std::vector<int>({2, 2, 0}));
  }
  {
    ScopedMessageRecorder messages;
    std::vector<int> counts;
    std::vector<CString> words;
    ASSERT_TRUE(CLogo::ReadGroupIndex(dir / "k.pic", &counts, &words));
    EXPECT_EQ(counts, std::vector<int>({2, 2, 0})) << "the repair was written back";
    EXPECT_EQ(words.size(), 4u);
    EXPECT_EQ(messages.Count(), 0u);
  }
}

TEST_F(LogoGroup, DeletingALogoOrAPage) {
  // Ten logos; logo i has i % 3 keywords named "k<i>".
  auto build = [] {
    // MakeGroup prices each logo with its number from 1, so a price tells which logo survived a
    // deletion.
    auto g = MakeGroup(10);
    for (int i = 0; i < 10; ++i) {
      g->InsertKeywordCount(-1, i % 3);
      std::vector<CString> w;
      for (int k = 0; k < i % 3; ++k) w.push_back(CString(("k" + std::to_string(i)).c_str()));
      g->InsertKeywords(-1, w);
    }
    g->CollectPrices();
    return g;
  };
  // With single set, n is a logo number from 1; otherwise it is a page number from 1. Page 3 of
  // ten logos holds just 9 and 10, and page 4 does not exist, so nothing is deleted.
  struct Case {
    int n;
    bool single;
    int result;
    std::vector<int> left;  // prices (= logo number) of the logos left
  } cases[] = {
      {1, true, 1, {2, 3, 4, 5, 6, 7, 8, 9, 10}},  {10, true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {5, true, 1, {1, 2, 3, 4, 6, 7, 8, 9, 10}},  {11, true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {-1, true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {1, false, 1, {5, 6, 7, 8, 9, 10}},          {2, false, 1, {1, 2, 3, 4, 9, 10}},
      {3, false, 1, {1, 2, 3, 4, 5, 6, 7, 8}},     {4, false, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {0, false, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    auto g = build();
    // Only zero against non-zero is compared, so the exact value returned for success is not fixed
    // here.
    EXPECT_EQ(g->DeleteLogos(c.n, c.single) != 0, c.result != 0) << c.n << (c.single ? " single" : " page");
    ASSERT_EQ(g->GetLogoCount(), static_cast<int>(c.left.size())) << c.n;
    std::vector<CString> expectedWords;
    std::vector<int> expectedCounts;
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      // left holds numbers from 1, while build named its keywords from 0. After logo 1 is deleted
      // the first survivor is number 2, so original is 1 and it must own the single word "k1".
      const int original = c.left[i] - 1;
      EXPECT_EQ(static_cast<EPicture*>(g->GetLogoAt(static_cast<int>(i) + 1))->m_price, c.left[i]);
      expectedCounts.push_back(original % 3);
      for (int k = 0; k < original % 3; ++k) expectedWords.push_back(CString(("k" + std::to_string(original)).c_str()));
      std::vector<CString> words;
      g->GetLogoKeywords(static_cast<int>(i), &words);
      EXPECT_EQ(words.size(), static_cast<std::size_t>(original % 3));
    }
    // Counts and words must shrink together with the logos. If they did not, the words of all
    // later logos would shift to the wrong owner.
    EXPECT_EQ(g->KeywordCounts(), expectedCounts) << c.n;
    EXPECT_EQ(g->Keywords(), expectedWords) << c.n;
    EXPECT_EQ(g->m_prices.size(), c.left.size());
  }
}

// Page 3, place 2 is logo (3 - 1) * 4 + 2 = 10. Place 3 is logo 11, which is given a second child
// to show the other outcome, where the whole group is inserted.
TEST_F(LogoGroup, InsertingLogoTenFromPageThreePlaceTwo) {
  auto g = MakeGroup(12);
  // Logo 11 has two children: its clone is the whole group.
  auto extra = MakeRectPath(200000, 200000, 210000, 210000, RGB(9, 9, 9));
  static_cast<EPicture*>(g->GetLogoAt(11))->AddElement(extra.get(), nullptr);
  static_cast<EPicture*>(g->GetLogoAt(11))->RecalcBounds(1);
  SDoc doc;
  ASSERT_TRUE(g->InsertLogoIntoDocument(3, 2, &doc));
  ASSERT_EQ(doc.m_elements.size(), 1u);
  SElem* added = doc.m_elements.back();
  auto* path = dynamic_cast<EPath*>(added);
  ASSERT_NE(path, nullptr) << "a logo of one element gives that element";
  // LogoColour counts from 0, so logo 10 has colour 9.
  EXPECT_EQ(path->m_brush.lbColor, LogoColour(9)) << "logo 10 is the tenth colour";
  CRect b;
  added->GetBounds(&b, FALSE);
  // The smaller of each pair is taken because the rectangle may have its top and bottom, or left
  // and right, in either order.
  EXPECT_EQ(std::min(b.left, b.right), 0);
  EXPECT_EQ(std::min(b.top, b.bottom), 0) << "lower left corner at the origin";
  EXPECT_TRUE(added->IsSelected());
  // A shared pointer would leave both the document and the group holding the same element, so the
  // addresses must differ.
  EXPECT_NE(added, static_cast<EPicture*>(g->GetLogoAt(10))->GetAt(0)) << "a clone, not the group's own";
  EXPECT_TRUE(g->GetLogoAt(10)->IsSelected());

  ASSERT_TRUE(g->InsertLogoIntoDocument(3, 3, &doc));
  ASSERT_EQ(doc.m_elements.size(), 2u);
  auto* group = dynamic_cast<EPicture*>(doc.m_elements.back());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetCount(), 2);

  // {4, 1} and {3, 5} both come to logo 13 of 12; the others have a page or a place below 1.
  struct Miss {
    int page, index;
  } misses[] = {{4, 1}, {3, 5}, {0, 1}, {1, 0}, {-1, 2}};
  for (const Miss& m : misses) EXPECT_FALSE(g->InsertLogoIntoDocument(m.page, m.index, &doc)) << m.page << "," << m.index;
  // A refused insertion must leave the drawing as it was, with the two elements from above.
  EXPECT_EQ(doc.m_elements.size(), 2u);
}

TEST_F(LogoGroup, KeywordIndexEdits) {
  CLogo g;
  // Position -1 and any position past the end append. The list goes from 2, to 2 1, to 3 2 1 after
  // the insertion at the front.
  g.InsertKeywordCount(-1, 2);
  g.InsertKeywordCount(5, 1);   // past the end: appended
  g.InsertKeywordCount(0, 3);   // at the front
  EXPECT_EQ(g.KeywordCounts(), std::vector<int>({3, 2, 1}));
  g.InsertKeywords(-1, {"a", "b", "c"});
  // The position here counts words, not logos: 0 puts "x" before all words and 99 appends.
  g.InsertKeywords(0, {"x"});
  g.InsertKeywords(99, {"z", "y"});
  EXPECT_EQ(g.Keywords(), std::vector<CString>({"x", "a", "b", "c", "z", "y"}));
  // With counts 3, 2 and 1, logo 0 takes words 0 to 2, logo 1 takes words 3 and 4, and logo 2
  // takes word 5. Index 3 and index -1 name no logo and give nothing.
  struct Case {
    int logo, count;
    std::vector<CString> words;
  } cases[] = {{0, 3, {"x", "a", "b"}}, {1, 2, {"c", "z"}}, {2, 1, {"y"}}, {3, 0, {}}, {-1, 0, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(g.GetKeywordCount(c.logo), c.count) << c.logo;
    EXPECT_EQ(g.HasKeywords(c.logo), c.count > 0) << c.logo;
    // The stale word must be gone afterwards, also for an index that names no logo.
    std::vector<CString> words{"stale"};
    g.GetLogoKeywords(c.logo, &words);
    EXPECT_EQ(words, c.words) << c.logo;
  }
}

TEST_F(LogoGroup, WalkingAndInsertingLogos) {
  CLogo g;
  EXPECT_EQ(g.GetFirstLogoPosition(), -1);
  int pos = -1;
  // An empty group has no first position, and stepping from -1 throws rather than returning null.
  EXPECT_THROW(g.GetNextLogo(pos), std::invalid_argument);
  // AppendLogo returns the position from 0, the numbering InsertLogoBefore uses too, while
  // GetLogoAt counts from 1.
  EXPECT_EQ(g.AppendLogo(RectLogo(RGB(1, 0, 0), 0, 0, 10, 10, 1)), 0);
  EXPECT_EQ(g.AppendLogo(RectLogo(RGB(3, 0, 0), 0, 0, 10, 10, 3)), 1);
  g.InsertLogoBefore(1, RectLogo(RGB(2, 0, 0), 0, 0, 10, 10, 2));
  // Position -1 appends, so the colours and prices end up in the order 1, 2, 3, 4.
  g.InsertLogoBefore(-1, RectLogo(RGB(4, 0, 0), 0, 0, 10, 10, 4));
  std::vector<double> seen;
  // GetNextLogo moves pos on by reference and leaves it negative after the last logo, which is why
  // the loop has no step of its own.
  for (pos = g.GetFirstLogoPosition(); pos >= 0;) seen.push_back(g.GetNextLogo(pos)->m_price);
  EXPECT_EQ(seen, std::vector<double>({1, 2, 3, 4}));
  // The first logo has no reference yet, so the group's is empty; once the logo gets one, the
  // group reports it.
  EXPECT_EQ(g.GetReference(), CString());
  static_cast<EPicture*>(g.GetLogoAt(1))->m_desc2 = "R-1";
  EXPECT_EQ(g.GetReference(), CString("R-1"));
  EXPECT_EQ(g.GetLogoAt(0), nullptr);
  EXPECT_EQ(g.GetLogoAt(5), nullptr);
}

TEST_F(LogoGroup, SavingLeavesTheOldFileWhenTheWriteFails) {
  const fs::path dir = Dir("atomic");
  auto g = MakeGroup(4);
  ASSERT_TRUE(g->SaveGroupFile(dir / "a.pic", true));
  const std::vector<BYTE> before = FileBytes(dir / "a.pic");
  EXPECT_FALSE(g->SaveGroupFile(dir / "none" / "a.pic", true));
  // A logo whose writing throws stops the save halfway.
  struct Throwing : EPicture {
    void Serialize(CArchive&) override { throw CArchiveException(CArchiveException::genericException); }
  };
  auto other = MakeGroup(1);
  // The throwing logo comes second, after a good one, so the error arises when part of the group
  // has already been written.
  other->AppendLogo(new Throwing);
  EXPECT_FALSE(other->SaveGroupFile(dir / "a.pic", false));
  EXPECT_EQ(FileBytes(dir / "a.pic"), before) << "the old file is kept";
  // The folder should hold just a.pic; a leftover from the failed save would make the count 2.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary file is left";
}

TEST_F(LogoGroup, IndexIsReadWithoutTheLogos) {
  const fs::path dir = Dir("index");
  auto g = MakeGroup(3);
  for (int c : {1, 2, 0}) g->InsertKeywordCount(-1, c);
  g->InsertKeywords(-1, {"2003", "Ford", "Mustang"});
  ASSERT_TRUE(g->SaveGroupFile(dir / "i.pic", true));
  // The logos are cut off: the index is still whole.
  std::vector<BYTE> bytes = FileBytes(dir / "i.pic");
  CLogo probe;
  ASSERT_EQ(probe.ReadGroupHeader(dir / "i.pic"), 3);
  // Dropping the last 40 bytes damages the logos alone, because the keyword index is stored ahead
  // of them.
  bytes.resize(bytes.size() - 40);
  WriteBytes(dir / "i.pic", bytes);
  std::vector<int> counts;
  std::vector<CString> words;
  ASSERT_TRUE(CLogo::ReadGroupIndex(dir / "i.pic", &counts, &words));
  EXPECT_EQ(counts, std::vector<int>({1, 2, 0}));
  EXPECT_EQ(words, std::vector<CString>({"2003", "Ford", "Mustang"}));
  int ok = 1, pages = 0;
  CLogo r;
  // ok starts at 1, so the load has to report the failure itself even though the header and the
  // index could be read.
  r.CLogoLoad(dir / "i.pic", &ok, &pages, -1);
  EXPECT_EQ(ok, 0) << "while the group itself does not load";
}

// Loads thousands of altered copies of one file. Whether a copy loads is left open, but the result
// must be consistent: either a full set of logos with the right page count, or none at all.
TEST_F(LogoGroup, BytesChangedAnywhereNeverCrashTheLoader) {
  ScratchMedia media("flipped");
  const fs::path dir = Dir("flipped");
  auto g = RichGroup();
  g->m_groupText1 = "T";
  ASSERT_TRUE(g->SaveGroupFile(dir / "whole.pic", true));
  const std::vector<BYTE> whole = FileBytes(dir / "whole.pic");
  ScopedMessageRecorder messages;  // a damaged keyword list asks; the answer is no
  // The fixed seed repeats the same short rounds on each run, so a failing round can be found
  // again by its number. The unsigned arithmetic wraps by definition.
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  int loaded = 0;
  std::mt19937 random(fuzzcampaign::Seed(12345));
  for (fuzzcampaign::FuzzRounds rounds("logo group", 4500); rounds.More();) {
    std::vector<BYTE> bytes = whole;
    if (rounds.Long()) {
      std::string text(bytes.begin(), bytes.end());
      fuzzcampaign::Mutate(text, random);
      bytes.assign(text.begin(), text.end());
    } else {
      // Three bytes change in each short round. The right side of an assignment is evaluated first
      // since C++17, so the new value is drawn before the position; swapping the draws would
      // change what each round number produces.
      for (int k = 0; k < 3; ++k) bytes[next() % bytes.size()] = static_cast<BYTE>(next());
    }
    WriteBytes(dir / "flipped.pic", bytes);
    CLogo r;
    int ok = 0, pages = 0;
    r.CLogoLoad(dir / "flipped.pic", &ok, &pages, -1);
    if (ok) {
      ++loaded;
      // Rounds up to whole pages: five logos give (5 + 3) / 4 = 2, and none give 0.
      EXPECT_EQ(pages, (r.GetLogoCount() + 3) / 4);
      for (int i = 1; i <= r.GetLogoCount(); ++i) EXPECT_NE(r.GetLogoAt(i), nullptr);
    } else {
      // A load that fails partway must not leave the logos it had already read.
      EXPECT_EQ(r.GetLogoCount(), 0);
    }
  }
  // Round 4411 gives a picture's sound file a name starting with a zero
  // byte, which once made the loader look for a free name forever.
  // Most changes land in the picture or in values and still load.
  EXPECT_GT(loaded, 0);
  // Many of the rounds may end in the middle of a load, so this also covers clearing the flag on
  // the failure path.
  EXPECT_FALSE(g_readingLogoGroup);
}
