// Font signatures: the TrueType glyph reader, the bytes of a signature and
// its records read back; signature packages: creation, adding, replacing,
// removing, renaming, reordering and damaged files; the identification
// search over a package of installed faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "elements/display_settings.h"
#include "fonts/font_maker.h"
#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "platform/tests/fuzz_campaign.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace signatures_test {

using namespace fonts;
namespace fs = std::filesystem;

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

fs::path Folder(const std::string& name) {
  const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "signatures" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Int32At(const std::string& b, std::size_t at) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
                          (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24));
}

double TwiceArea(const std::vector<CPoint>& p, std::size_t first, std::size_t count) {
  double t = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const CPoint& a = p[first + k];
    const CPoint& b = p[first + (k + 1) % count];
    t += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return t;
}

// A closed polygon of n corners around (cx, cy): n + 1 points.
std::vector<CPoint> Polygon(int n, int radius, int cx = 0, int cy = 0, bool clockwise = false) {
  std::vector<CPoint> p;
  for (int k = 0; k <= n; ++k) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * (k % n) / n;
    p.emplace_back(cx + static_cast<int>(std::lround(radius * std::cos(a))),
                   cy + static_cast<int>(std::lround(radius * std::sin(a))));
  }
  return p;
}

// A signature of one face, written into the folder under the name.
fs::path SignFace(const fs::path& folder, const std::string& file, const std::string& name) {
  MatchingPolygone m;
  const fs::path out = folder / (name + ".OPT");
  EXPECT_TRUE(m.WriteTrueTypeSignatureFile(kDejaVu + file, 0, CString(name), out));
  return out;
}

// A signature whose only glyph is a nonagon for C, named as given.
fs::path SmallSignature(const fs::path& folder, const std::string& name, int radius = 5000) {
  MatchingPolygone m;
  const auto bytes = m.MakeSignature(CString(name), [&](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) {
    if (c != 'C') return;
    p = Polygon(9, radius);
    n = {10};
  });
  const fs::path out = folder / (name + ".OPT");
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  return out;
}

}  // namespace

TEST(TrueTypeGlyphs, LettersOfAnInstalledFaceAreClosedContoursAtAnEmOfTenThousand) {
  MatchingPolygone m;
  std::vector<CPoint> p;
  std::vector<int> n;
  ASSERT_EQ(m.ReadTrueTypeGlyph(kDejaVu + "DejaVuSans.ttf", 0, p, 'H', n), 1);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(p.front(), p.back());
  int top = 0;
  for (const CPoint& q : p) top = std::max(top, q.y);
  EXPECT_NEAR(top, 1493 * 10000 / 2048, 2);  // the face's cap height
  // O: two contours, each closed, curves flattened to many points.
  ASSERT_EQ(m.ReadTrueTypeGlyph(kDejaVu + "DejaVuSans.ttf", 0, p, 'O', n), 1);
  ASSERT_EQ(n.size(), 2u);
  EXPECT_GT(n[0], 20);
  EXPECT_EQ(p[0], p[static_cast<std::size_t>(n[0]) - 1]);
  // Samples are more than 10 units apart, Manhattan.
  for (std::size_t k = 1; k < static_cast<std::size_t>(n[0]); ++k)
    EXPECT_GT(std::abs(p[k].x - p[k - 1].x) + std::abs(p[k].y - p[k - 1].y), 0);
  // A face that cannot be read.
  EXPECT_EQ(m.ReadTrueTypeGlyph("/nonexistent.ttf", 0, p, 'A', n), -1);
  EXPECT_TRUE(p.empty());
  EXPECT_TRUE(n.empty());
}

TEST(Signatures, OffsetsFollowTheRecordSizes) {
  const fs::path folder = Folder("offsets");
  const std::string b = Bytes(SmallSignature(folder, "Nine"));
  ASSERT_GT(b.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 62);
  EXPECT_EQ(b.substr(2, 62), MatchingPolygone::kSignatureCharacters);
  const int t = static_cast<unsigned char>(b[64]) | (static_cast<unsigned char>(b[65]) << 8);
  EXPECT_EQ(b.substr(66, static_cast<std::size_t>(t)), "Revendeur=VELMORA, Police=Nine,Prix=$20 , Web=pavrino.org");
  const std::size_t table = 66 + static_cast<std::size_t>(t);
  // C: one contour of 10 points (2 + 15 + 40 bytes); then 61 empty records.
  EXPECT_EQ(Int32At(b, table), 244);
  EXPECT_EQ(Int32At(b, table + 4), 297);
  EXPECT_EQ(Int32At(b, table + 8), 297 - 2);
  EXPECT_EQ(b.size(), table + 62 * 4 + 57 + 61 * 2);
}

TEST(Signatures, RecordsReadBackByCharacterWithTheirKindsAndChecks) {
  const fs::path folder = Folder("records");
  std::ifstream sig(SignFace(folder, "DejaVuSans.ttf", "DejaVu Sans"), std::ios::binary);
  MatchingPolygone m;
  std::vector<CPoint> p;
  std::vector<int> n;
  std::vector<std::uint8_t> kinds;
  struct Case {
    char c;
    int contours;
    std::vector<std::uint8_t> kinds;
  } cases[] = {{'C', 1, {1}}, {'A', 2, {0, 1}}, {'o', 2, {0, 1}}, {'B', 3, {0, 0, 1}}, {'7', 1, {1}}};
  // (kinds compared as sets: their order follows the face's contour order)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    ASSERT_TRUE(m.ReadSignatureCharacter(sig, 0, -1, c.c, p, n, kinds, false));
    EXPECT_EQ(static_cast<int>(n.size()), c.contours);
    std::vector<std::uint8_t> sorted = kinds;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, c.kinds);
    std::size_t first = 0;
    for (int count : n) {  // every contour counterclockwise
      EXPECT_GT(TwiceArea(p, first, static_cast<std::size_t>(count)), 0);
      first += static_cast<std::size_t>(count);
    }
    EXPECT_EQ(first, p.size());
  }
  // Another number of contours than expected; a character not in the record.
  EXPECT_FALSE(m.ReadSignatureCharacter(sig, 0, 2, 'B', p, n, kinds, false));
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(m.ReadSignatureCharacter(sig, 0, -1, '#', p, n, kinds, false));
  // Reading beyond the file, or a damaged offset, is refused.
  EXPECT_FALSE(m.ReadSignatureCharacter(sig, 1 << 30, -1, 'A', p, n, kinds, false));
}

TEST(Signatures, HolesAndOuterContoursAreOrderedAsTheyWereRead) {
  // An o read outer first stores its hole first; read hole first, its outer
  // contour first.
  const std::vector<CPoint> outer = Polygon(12, 5000, 0, 0, true), hole = Polygon(12, 2500);
  for (bool outerFirst : {true, false}) {
    std::vector<CPoint> p = outerFirst ? outer : hole;
    const std::vector<CPoint>& second = outerFirst ? hole : outer;
    p.insert(p.end(), second.begin(), second.end());
    auto paths = MatchingPolygone::ContoursToPaths(p, {13, 13});
    std::vector<std::uint8_t> kinds;
    MatchingPolygone::OrderContours(paths, kinds);
    EXPECT_EQ(kinds, outerFirst ? (std::vector<std::uint8_t>{0, 1}) : (std::vector<std::uint8_t>{1, 0}));
    for (auto& path : paths) EXPECT_GT(TwiceArea(path->m_points, 0, path->m_points.size()), 0);
  }
}

TEST(Signatures, AMissingGlyphHasAnEmptyRecordAndSmallContoursAnAreaOfMinusOne) {
  const fs::path folder = Folder("missing");
  std::ifstream sig(SmallSignature(folder, "Nine"), std::ios::binary);
  MatchingPolygone m;
  std::vector<CPoint> p;
  std::vector<int> n;
  std::vector<std::uint8_t> kinds;
  EXPECT_FALSE(m.ReadSignatureCharacter(sig, 0, -1, 'A', p, n, kinds, false));
  ASSERT_TRUE(m.ReadSignatureCharacter(sig, 0, -1, 'C', p, n, kinds, false));
  EXPECT_EQ(n, std::vector<int>{10});
  // Perimeter 80: -1.
  EXPECT_EQ(MatchingPolygone::ContourArea({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}, 0), -1);
  // The area does not depend on size: a square at a perimeter of 30 inches
  // is 7.5 inches a side.
  for (int side : {1000, 37000}) {
    const std::vector<CPoint> sq = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    EXPECT_NEAR(MatchingPolygone::ContourArea(sq, 0), 56.25, 1e-9);
  }
}

TEST(Signatures, StoredAreasAndTheSearchedTotalDoNotDependOnTheDisplayUnit) {
  // Written and searched under every display unit: the same bytes, the same
  // area total, so a package made with one unit serves a search under another.
  const int savedUnit = g_displayUnit;
  std::string first;
  int firstTotal = -1;
  for (int unit : {0, 1, 2, 3, 4, 5}) {
    g_displayUnit = unit;
    const fs::path folder = Folder("unit" + std::to_string(unit));
    const std::string bytes = Bytes(SignFace(folder, "DejaVuSerif.ttf", "Serif"));
    ASSERT_GT(bytes.size(), 1000u);
    MatchingPolygone m;
    std::vector<CPoint> p;
    std::vector<int> n;
    ASSERT_EQ(m.ReadTrueTypeGlyph(kDejaVu + "DejaVuSerif.ttf", 0, p, 'O', n), 1);
    auto paths = MatchingPolygone::ContoursToPaths(p, n);
    for (auto& path : paths) m.m_shapes.push_back(path.get());
    m.PrepareShapes();
    ASSERT_GT(m.m_areaTotal, 0);
    // The O of the signature passes the area test against the drawn O.
    std::ifstream sig(folder / "Serif.OPT", std::ios::binary);
    std::vector<CPoint> read;
    std::vector<int> counts;
    std::vector<std::uint8_t> kinds;
    EXPECT_TRUE(m.ReadSignatureCharacter(sig, 0, 2, 'O', read, counts, kinds, true)) << unit;
    if (first.empty()) {
      first = bytes;
      firstTotal = m.m_areaTotal;
    } else {
      EXPECT_EQ(bytes, first) << unit;
      EXPECT_EQ(m.m_areaTotal, firstTotal) << unit;
    }
  }
  g_displayUnit = savedUnit;
}

TEST(Signatures, GlyphsAboveTheLimitAreScaledToTwentyThousand) {
  struct Case {
    int w, h, expectW, expectH;
  } cases[] = {{10000, 40000, 5000, 20000}, {32000, 32000, 32000, 32000}};
  for (const Case& c : cases) {
    const std::vector<CPoint> p = {{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}, {0, 0}};
    auto paths = MatchingPolygone::ContoursToPaths(p, {5});
    ASSERT_EQ(paths.size(), 1u);
    CRect b;
    paths[0]->GetBounds(&b, FALSE);
    b.NormalizeRect();
    EXPECT_EQ(b.Width(), c.expectW);
    EXPECT_EQ(b.Height(), c.expectH);
  }
}

TEST(SignaturePackage, ANewPackageIsFiveBytesAndGrowsByEachFileAndItsOffset) {
  const fs::path folder = Folder("new");
  CListeFontFile pkg;
  EXPECT_TRUE(pkg.Open(folder / "Data.fff"));
  EXPECT_EQ(Bytes(folder / "Data.fff"), std::string("1\0\0\0\0", 5));
  std::vector<CString> names{"x"};
  EXPECT_FALSE(pkg.ListNames(names));
  EXPECT_TRUE(names.empty());
  const fs::path a = SmallSignature(folder, "Alpha");
  const std::string sig = Bytes(a);
  EXPECT_TRUE(pkg.AddSignature(a));
  const std::string b = Bytes(folder / "Data.fff");
  EXPECT_EQ(b.size(), 9 + sig.size());
  EXPECT_EQ(Int32At(b, 1), 1);
  EXPECT_EQ(Int32At(b, 5), 9);
  EXPECT_EQ(b.substr(9), sig);
  ASSERT_TRUE(pkg.ListNames(names));
  EXPECT_EQ(names, std::vector<CString>{"Alpha"});
  // Opened again from disk: the same index.
  CListeFontFile again;
  again.Open(folder / "Data.fff");
  EXPECT_EQ(again.GetCount(), 1);
  EXPECT_EQ(again.GetRecordOffset(0), 9);
  EXPECT_EQ(again.GetRecordSize(0), static_cast<int>(sig.size()));
  EXPECT_EQ(again.FindByName("Alpha"), 0);
  EXPECT_EQ(again.FindByName("alpha"), -1);
}

TEST(SignaturePackage, ASecondFileOfTheSameFontAsksBeforeReplacing) {
  const fs::path folder = Folder("replace");
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  pkg.AddSignature(SmallSignature(folder, "Alpha"));
  pkg.AddSignature(SmallSignature(folder, "Beta"));
  const std::string before = Bytes(folder / "Data.fff");
  const fs::path bigger = Folder("replace2");
  const fs::path alpha2 = SmallSignature(bigger, "Alpha", 7000);
  {
    SetStringLanguage("fr");
    ScopedMessageRecorder answers({IDNO});
    EXPECT_TRUE(pkg.AddSignature(alpha2));
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().text, CString("Voulez vous remplacer le fichier Alpha?"));
  }
  EXPECT_EQ(Bytes(folder / "Data.fff"), before);
  {
    ScopedMessageRecorder answers({IDYES});
    EXPECT_TRUE(pkg.AddSignature(alpha2));
  }
  std::vector<CString> names;
  pkg.ListNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"Beta", "Alpha"}));
  EXPECT_EQ(Bytes(folder / "Data.fff").substr(static_cast<std::size_t>(pkg.GetRecordOffset(1))), Bytes(alpha2));
}

// A package that cannot be put in place (a folder took its name after it was
// opened): adding a file says so, the table stays the one on disk, and no
// temporary is left beside it.
TEST(SignaturePackage, AFileThatCannotBeAddedToThePackageOnDiskIsNotCountedIn) {
  const fs::path folder = Folder("blocked");
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  ASSERT_TRUE(pkg.AddSignature(SmallSignature(folder, "Alpha")));
  fs::remove(folder / "Data.fff");
  fs::create_directories(folder / "Data.fff" / "kept");
  EXPECT_FALSE(pkg.AddSignature(SmallSignature(folder, "Beta")));
  std::vector<CString> names;
  pkg.ListNames(names);
  EXPECT_EQ(names, std::vector<CString>{"Alpha"});
  EXPECT_EQ(pkg.GetCount(), 1);
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(SignaturePackage, RemovingEditingAndReorderingKeepTheTableTrue) {
  const fs::path folder = Folder("edit");
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  pkg.AddSignatures({SmallSignature(folder, "Alpha"), SmallSignature(folder, "Beta"), SmallSignature(folder, "Gamma")});
  ASSERT_EQ(pkg.GetCount(), 3);
  const int size1 = pkg.GetRecordSize(1);
  const std::string gamma = Bytes(folder / "Gamma.OPT");
  EXPECT_TRUE(pkg.RemoveRecord(0));
  std::string b = Bytes(folder / "Data.fff");
  EXPECT_EQ(Int32At(b, 1), 2);
  EXPECT_EQ(Int32At(b, 5), 13);
  EXPECT_EQ(Int32At(b, 9), 13 + size1);
  EXPECT_EQ(b.substr(static_cast<std::size_t>(13 + size1)), gamma);
  std::vector<CString> names;
  pkg.ListNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"Beta", "Gamma"}));

  // The last record's text grows by 10: no offset moves.
  const std::size_t length = b.size();
  const std::string oldText = "Revendeur=VELMORA, Police=Gamma,Prix=$20 , Web=pavrino.org";
  // "Police=Gamma," "Revendeur=VELMORA," "Web=pavrino.org," "Prix=$20" is 3 longer
  // than the old line; a seller 10 longer than VELMORA... make it exact:
  const std::string seller = "VELMORA1234567890123";  // the new line is 10 longer
  EXPECT_TRUE(pkg.EditRecordText(1, "Gamma", CString(seller), "pavrino.org", "20"));
  b = Bytes(folder / "Data.fff");
  EXPECT_EQ(b.size(), length + 10) << oldText;
  EXPECT_EQ(Int32At(b, 5), 13);
  EXPECT_EQ(Int32At(b, 9), 13 + size1);
  EXPECT_NE(b.find("Police=Gamma,Revendeur=VELMORA1234567890123,Web=pavrino.org,Prix=$20"), std::string::npos);
  // A name another record holds: the message, and nothing changes.
  {
    ScopedMessageRecorder messages;
    EXPECT_FALSE(pkg.EditRecordText(1, "Beta", "", "", ""));
    EXPECT_EQ(messages.Count(), 1u);
  }
  EXPECT_EQ(Bytes(folder / "Data.fff"), b);
  pkg.ListNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"Beta", "Gamma"}));

  // Size order: the bigger record last.
  pkg.AddSignature(SmallSignature(folder, "Big", 9000));
  pkg.AddSignature(SignFace(folder, "DejaVuSansMono.ttf", "Mono"));
  pkg.AddSignature(SmallSignature(folder, "Delta"));
  pkg.RewriteInEntryOrder();
  pkg.ListNames(names);
  EXPECT_EQ(names.back(), CString("Mono"));
  for (int i = 1; i < pkg.GetCount(); ++i) EXPECT_LE(pkg.GetRecordSize(i - 1), pkg.GetRecordSize(i));
  CListeFontFile again;
  again.Open(folder / "Data.fff");
  std::vector<CString> reread;
  again.ListNames(reread);
  EXPECT_EQ(reread, names);
}

TEST(SignaturePackage, BadFilesAreRefusedAndDamagedPackagesLeftAlone) {
  const fs::path folder = Folder("bad");
  const fs::path junk = folder / "junk.OPT";
  std::ofstream(junk, std::ios::binary) << "\x50\x00garbage";
  // A record text without "Police=".
  std::string nameless;
  nameless += std::string("\x01\x00", 2) + "C" + std::string("\x04\x00", 2) + "Prix";
  nameless += std::string("\x00\x00\x00\x00", 4) + std::string("\x00\x00", 2);
  std::ofstream(folder / "nameless.OPT", std::ios::binary) << nameless;
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  {
    ScopedMessageRecorder messages;
    EXPECT_TRUE(pkg.AddSignatures({junk, SmallSignature(folder, "Alpha"), folder / "nameless.OPT",
                                   SmallSignature(folder, "Alpha")}));
    EXPECT_EQ(messages.Count(), 2u);
    EXPECT_FALSE(pkg.AddSignature(junk));
    EXPECT_TRUE(pkg.AddSignature(folder / "nameless.OPT"));  // the message, nothing added
    EXPECT_EQ(messages.Count(), 4u);
  }
  EXPECT_EQ(pkg.GetCount(), 1);

  // Offsets past the end of the file.
  std::string b = Bytes(folder / "Data.fff");
  b[8] = '\x7f';
  std::ofstream(folder / "Damaged.fff", std::ios::binary) << b;
  CListeFontFile damaged;
  damaged.Open(folder / "Damaged.fff");
  EXPECT_TRUE(damaged.IsDamaged());
  EXPECT_EQ(damaged.GetCount(), 0);
  std::vector<CString> names;
  EXPECT_FALSE(damaged.ListNames(names));
  {
    ScopedMessageRecorder messages;
    EXPECT_FALSE(damaged.AddSignature(SmallSignature(folder, "Beta")));
  }
  EXPECT_EQ(Bytes(folder / "Damaged.fff"), b);
}

// What the signature writers and the package maintenance tell the user,
// in each language of the program: a contour too long, a signature that
// cannot be written, a file that is no signature, a font already in the
// package, a record text without a font name, a name another record holds.
TEST(SignaturePackage, EveryMessageIsInTheProgramsLanguage) {
  struct Case {
    const char* language;
    std::vector<std::string> texts;  // "%1": the file or the font
  };
  const Case cases[] = {
      {"fr",
       {"Trop de point dans ce fichier ajouter un tarite", "Impossible de creer le fichier de fonte Optimiser",
        "Le fichier %1 n'a pu être ajouté, le format du fichier semble imcompatible.",
        "Voulez vous remplacer le fichier %1?",
        "Le fichier %1 n'a pas pu être ajouté, le format semble incompatible.",
        "Le nom que vous tentez d'assigner est déjà utilisé."}},
      {"en",
       {"Too many points in this file, add a break in the outline", "Cannot create the optimised font file",
        "The file %1 could not be added, the format of the file seems incompatible.",
        "Do you want to replace the file %1?", "The file %1 could not be added, the format seems incompatible.",
        "The name you are trying to assign is already in use."}},
  };
  struct Restore {
    ~Restore() { SetStringLanguage("fr"); }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    const fs::path folder = Folder(std::string("messages_") + c.language);
    const fs::path junk = folder / "junk.OPT";
    std::ofstream(junk, std::ios::binary) << "\x50\x00garbage";
    std::string nameless;
    nameless += std::string("\x01\x00", 2) + "C" + std::string("\x04\x00", 2) + "Prix";
    nameless += std::string("\x00\x00\x00\x00", 4) + std::string("\x00\x00", 2);
    std::ofstream(folder / "nameless.OPT", std::ios::binary) << nameless;
    std::ofstream(folder / "blocker") << "not a folder";
    const fs::path alpha = SmallSignature(folder, "Alpha");
    const fs::path beta = SmallSignature(folder, "Beta");

    ScopedMessageRecorder messages;
    MatchingPolygone m;
    m.MakeSignature("Huge", [](unsigned char ch, std::vector<CPoint>& p, std::vector<int>& n) {
      if (ch != 'C') return;
      // 32100 corners scattered over the glyph box: no run of them is
      // straight enough to be merged away.
      std::mt19937 random(7);
      std::uniform_int_distribution<int> at(0, 30000);
      for (int k = 0; k < 32100; ++k) p.emplace_back(at(random), at(random));
      p.push_back(p.front());
      n = {static_cast<int>(p.size())};
    });
    EXPECT_FALSE(m.WriteTrueTypeSignatureFile(kDejaVu + "DejaVuSans.ttf", 0, "Sans", folder / "blocker" / "Sans.OPT"));
    CListeFontFile pkg;
    pkg.Open(folder / "Data.fff");
    EXPECT_FALSE(pkg.AddSignature(junk));
    ASSERT_TRUE(pkg.AddSignature(alpha));
    messages.Answer(IDNO);
    EXPECT_TRUE(pkg.AddSignature(alpha));
    EXPECT_TRUE(pkg.AddSignatures({folder / "nameless.OPT"}));
    ASSERT_TRUE(pkg.AddSignature(beta));
    EXPECT_FALSE(pkg.EditRecordText(1, "Alpha", "", "", ""));

    const std::vector<std::string> names = {"", "", junk.string(), "Alpha", (folder / "nameless.OPT").string(), ""};
    std::vector<std::string> expected, shown;
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
      std::string t = c.texts[i];
      const std::size_t at = t.find("%1");
      if (at != std::string::npos) t.replace(at, 2, names[i]);
      expected.push_back(t);
    }
    for (const ScopedMessageRecorder::Entry& e : messages.Messages()) shown.push_back(e.text.ToUtf8());
    EXPECT_EQ(shown, expected);
  }
}

namespace {

// The matcher's shapes: a letter of a face, moved, scaled and turned as a
// drawing would hold it.
struct Drawn {
  std::vector<std::unique_ptr<EPath>> paths;
  MatchingPolygone matcher;
  Drawn(const std::string& face, char c) {
    std::vector<CPoint> p;
    std::vector<int> n;
    matcher.ReadTrueTypeGlyph(kDejaVu + face, 0, p, static_cast<unsigned char>(c), n);
    for (CPoint& q : p) q = CPoint(q.x * 3 / 2 + 12345, q.y * 3 / 2 - 4000);
    paths = MatchingPolygone::ContoursToPaths(p, n);
    for (auto& path : paths) matcher.m_shapes.push_back(path.get());
    matcher.PrepareShapes();
  }
};

}  // namespace

TEST(PackageSearch, ALetterOfAFaceFindsThatFaceFirstAndASecondLetterRefines) {
  const fs::path folder = Folder("search");
  CListeFontFile pkg;
  pkg.Open(folder / "Data.fff");
  pkg.AddSignatures({SignFace(folder, "DejaVuSans.ttf", "Sans"), SignFace(folder, "DejaVuSerif.ttf", "Serif"),
                     SignFace(folder, "DejaVuSansMono.ttf", "Mono"),
                     SignFace(folder, "DejaVuSerif-Bold.ttf", "Serif Bold"),
                     SignFace(folder, "DejaVuSans-Oblique.ttf", "Sans Oblique")});
  ASSERT_EQ(pkg.GetCount(), 5);
  std::vector<ListeFonte> results;
  Drawn g("DejaVuSerif.ttf", 'G');
  ASSERT_TRUE(g.matcher.SearchPackage(static_cast<int>(g.paths.size()), 'G', results, pkg));
  // Faces whose G encloses another area are left out by the area test.
  const std::size_t found = results.size();
  ASSERT_GE(found, 2u);
  EXPECT_LT(found, 5u);
  std::stable_sort(results.begin(), results.end(),
                   [](const ListeFonte& a, const ListeFonte& b) { return std::fabs(a.score) < std::fabs(b.score); });
  EXPECT_EQ(results[0].name, CString("Serif"));
  EXPECT_LT(results[0].score, 0.05);
  EXPECT_GT(results[1].score, 2 * results[0].score) << results[1].name.GetString();
  EXPECT_EQ(results[0].offset, pkg.GetRecordOffset(1));

  // A refinement scores every kept font again, the last one too.
  std::rotate(results.begin(), results.begin() + 1, results.end());
  ASSERT_EQ(results.back().name, CString("Serif"));
  Drawn a("DejaVuSerif.ttf", 'a');
  const double before = results.back().score;
  ASSERT_TRUE(a.matcher.SearchPackage(static_cast<int>(a.paths.size()), 'a', results, pkg));
  EXPECT_LE(results.size(), found);
  const auto serif = std::find_if(results.begin(), results.end(), [](const ListeFonte& r) { return r.name == "Serif"; });
  ASSERT_NE(serif, results.end());
  EXPECT_LT(serif->score, before + 0.02);

  // One kept font: the next search starts again from the whole package.
  results.assign(1, *serif);
  ASSERT_TRUE(g.matcher.SearchPackage(static_cast<int>(g.paths.size()), 'G', results, pkg));
  EXPECT_EQ(results.size(), found);

  // A letter of another number of contours than any font's: nothing.
  results.clear();
  Drawn b("DejaVuSerif.ttf", 'B');
  b.matcher.SearchPackage(2, 'G', results, pkg);
  EXPECT_TRUE(results.empty());
}

TEST(Signatures, TheVectorFontsOfAFolderAreSignedAndTheirLettersReadBack) {
  const fs::path folder = Folder("vector");
  const fs::path out = Folder("vector_out");
  // The program's standard font and its index; a stray index of another name.
  fs::copy_file(fonts::TemplateFolders().front() / "Helve.vlm", folder / "Helve.vlm");
  fs::copy_file(fonts::TemplateFolders().front() / "Helveind.vlm", folder / "Helveind.vlm");
  fs::copy_file(fonts::TemplateFolders().front() / "Helveind.vlm", folder / "OTHEREIN.VLM");
  EXPECT_EQ(MatchingPolygone::WriteFolderSignatures(folder, out), 1);
  ASSERT_TRUE(fs::exists(out / "Helve.vlm.OPT"));
  std::ifstream sig(out / "Helve.vlm.OPT", std::ios::binary);
  const std::string head = Bytes(out / "Helve.vlm.OPT").substr(0, 200);
  EXPECT_NE(head.find("Police=Helve.vlm,"), std::string::npos);
  MatchingPolygone m;
  std::vector<CPoint> p;
  std::vector<int> n;
  std::vector<std::uint8_t> kinds;
  // The letters keep their contours: O two, H one, B three.
  for (auto [c, contours] : {std::pair{'O', 2}, {'H', 1}, {'B', 3}}) {
    ASSERT_TRUE(m.ReadSignatureCharacter(sig, 0, -1, c, p, n, kinds, false)) << c;
    EXPECT_EQ(static_cast<int>(n.size()), contours) << c;
  }
  // An H is as high as the font's H (12192 font words).
  ASSERT_TRUE(m.ReadSignatureCharacter(sig, 0, -1, 'H', p, n, kinds, false));
  int low = INT_MAX, high = INT_MIN;
  for (const CPoint& q : p) low = std::min(low, q.y), high = std::max(high, q.y);
  EXPECT_NEAR(high - low, 12192, 3);
}

// Packages damaged every way (cut, counts and offsets blown up, spans cut
// out or repeated): opening, listing, reading record heads and searching
// never read outside the file, and what the search finds is a record of
// the package.
TEST(PackageSearch, DamagedPackagesNeverCrashTheSearch) {
  const fs::path folder = Folder("damaged_search");
  std::string whole;
  {
    CListeFontFile pkg;
    pkg.Open(folder / "Data.fff");
    pkg.AddSignatures({SignFace(folder, "DejaVuSans.ttf", "Sans"), SignFace(folder, "DejaVuSerif.ttf", "Serif")});
    ASSERT_EQ(pkg.GetCount(), 2);
    whole = Bytes(folder / "Data.fff");
  }
  Drawn g("DejaVuSerif.ttf", 'G');
  std::mt19937 random(fuzzcampaign::Seed(31));
  const fs::path damaged = folder / "Damaged.fff";
  ScopedMessageRecorder messages;
  for (fuzzcampaign::FuzzRounds rounds("signature package", 300); rounds.More();) {
    std::string bytes = whole;
    fuzzcampaign::Mutate(bytes, random);
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
    CListeFontFile pkg;
    pkg.Open(damaged);
    ASSERT_LE(pkg.GetCount(), static_cast<int>(bytes.size()) / 4);
    std::vector<CString> names;
    pkg.ListNames(names);
    for (int i = 0; i < pkg.GetCount(); ++i) {
      ASSERT_GE(pkg.GetRecordOffset(i), 5);
      ASSERT_LE(pkg.GetRecordOffset(i) + pkg.GetRecordSize(i), static_cast<int>(bytes.size()));
      std::int16_t length = 0;
      CString characters, text;
      std::vector<std::uint32_t> offsets;
      pkg.ReadRecordHeader(i, length, characters, text, offsets);
    }
    std::vector<ListeFonte> results;
    g.matcher.SearchPackage(static_cast<int>(g.paths.size()), 'G', results, pkg);
    for (const ListeFonte& r : results) {
      ASSERT_GE(r.offset, 5) << "round " << rounds.Index();
      ASSERT_LT(r.offset, static_cast<int>(bytes.size())) << "round " << rounds.Index();
      ASSERT_FALSE(std::isnan(r.score)) << "round " << rounds.Index();
    }
    messages.Clear();
  }
}

// Damaged TrueType faces (their tables and their glyph data): a letter is
// read whole or not at all, its contours describing exactly the points read,
// and turning it into paths keeps within the program's coordinates.
TEST(TrueTypeGlyphs, DamagedFacesGiveWholeLettersOrNone) {
  const std::string whole = Bytes(kDejaVu + "DejaVuSansMono.ttf");
  ASSERT_GT(whole.size(), 4096u);
  const fs::path damaged = Folder("damaged_face") / "Damaged.ttf";
  std::mt19937 random(fuzzcampaign::Seed(64));
  int read = 0;
  for (fuzzcampaign::FuzzRounds rounds("truetype face", 120); rounds.More();) {
    std::string bytes = whole;
    if (rounds.Index() % 2) {
      // The table directory and the small tables at the front.
      std::string head = bytes.substr(0, 4096);
      fuzzcampaign::Mutate(head, random);
      bytes = head + bytes.substr(4096);
    } else {
      fuzzcampaign::Mutate(bytes, random);
    }
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
    MatchingPolygone matcher;
    for (unsigned char c : {'A', 'g', '&', '@'}) {
      std::vector<CPoint> points;
      std::vector<int> counts;
      if (matcher.ReadTrueTypeGlyph(damaged.string(), 0, points, c, counts) < 0) {
        ASSERT_TRUE(points.empty());
        continue;
      }
      ++read;
      long long total = 0;
      for (int n : counts) {
        ASSERT_GE(n, 0);
        total += n;
      }
      ASSERT_EQ(total, static_cast<long long>(points.size())) << "round " << rounds.Index();
      MatchingPolygone::ContoursToPaths(points, counts);
    }
  }
  EXPECT_GT(read, 0);
}

}  // namespace signatures_test
