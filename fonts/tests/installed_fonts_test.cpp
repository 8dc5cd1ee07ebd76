// The installed-font list, the styles of a face, matching a stored font
// description and the substitutes of missing fonts; the records byte for
// byte; the list of the fonts fontconfig really has.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "fonts/installed_fonts.h"
#include "platform/gfx/gdi.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace installed_fonts_test {

using namespace fonts;

namespace {

// A font source of a few faces that counts its enumerations and keeps the
// face names it was asked for.
class TableSource : public FontSource {
 public:
  struct Style {
    const char* face;
    const char* style;
    const char* full;
    bool bold, italic;
  };
  explicit TableSource(std::vector<Style> styles) : styles_(std::move(styles)) {}
  std::vector<ReportedFont> Enumerate(const LOGFONTA& query) override {
    ++calls;
    const std::string face(query.lfFaceName, strnlen(query.lfFaceName, 32));
    asked.push_back(face);
    std::vector<ReportedFont> out;
    std::vector<std::string> seen;
    for (const Style& s : styles_) {
      ReportedFont f;
      f.record = MakeFontRecord(s.face, s.style, s.full, s.bold, s.italic, kVariablePitch);
      if (face.empty()) {
        if (std::find(seen.begin(), seen.end(), std::string(s.face)) != seen.end()) continue;
        seen.push_back(s.face);
        out.push_back(f);
      } else if (CString(s.face).CompareNoCase(face.c_str()) == 0) {
        out.push_back(f);
      }
    }
    return out;
  }
  int calls = 0;
  std::vector<std::string> asked;

 private:
  std::vector<Style> styles_;
};

TableSource Sample() {
  return TableSource({{"Times New Roman", "Regular", "Times New Roman", false, false},
                      {"Arial", "Regular", "Arial", false, false},
                      {"Arial", "Italic", "Arial Italic", false, true},
                      {"Arial", "Bold Italic", "Arial Bold Italic", true, true},
                      {"Arial", "Bold", "Arial Bold", true, false},
                      {"@Vertical", "Regular", "@Vertical", false, false}});
}

LOGFONTA Wanted(const char* face, LONG weight, BYTE italic = 0, LONG escapement = 0) {
  LOGFONTA lf{};
  lf.lfHeight = -40;
  lf.lfWidth = 3;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = 1;
  lf.lfCharSet = 1;
  lf.lfPitchAndFamily = kVariablePitch;
  std::strncpy(lf.lfFaceName, face, 31);
  return lf;
}

}  // namespace

TEST(FontRecord, LaysOutTheRecordByteForByte) {
  const std::string face40(40, 'F'), full70(70, 'N'), style40(40, 'S');
  const ENUMLOGFONTEXA r = MakeFontRecord(face40, style40, full70, true, true, kVariablePitch);
  static_assert(sizeof r == 188);
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  std::int32_t weight = 0;
  std::memcpy(&weight, b + 16, 4);
  EXPECT_EQ(weight, 700);
  EXPECT_EQ(b[20], 1);   // italic
  EXPECT_EQ(b[23], 0);   // ANSI
  EXPECT_EQ(b[24], 3);   // output precision
  EXPECT_EQ(b[25], 2);   // clip precision
  EXPECT_EQ(b[26], 1);   // quality
  EXPECT_EQ(b[27], kVariablePitch);
  // Names cut to 31, 63 and 31 characters, each closed by a NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 28)), std::string(31, 'F'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 60)), std::string(63, 'N'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 124)), std::string(31, 'S'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 156)), "Western");
  // Names in Windows-1252, weight 400 when not bold.
  const ENUMLOGFONTEXA c = MakeFontRecord("Caf\xc3\xa9", "Regular", "Caf\xc3\xa9 Regular", false, false, 0);
  EXPECT_STREQ(c.elfLogFont.lfFaceName, "Caf\xe9");
  EXPECT_EQ(c.elfLogFont.lfWeight, 400);
  EXPECT_EQ(c.elfLogFont.lfItalic, 0);
}

TEST(FontCallbacks, AddFontProcKeepsOneEntryPerFullNameAndSkipsRasterFonts) {
  std::vector<ENUMLOGFONTEXA> list;
  ENUMLOGFONTEXA a = MakeFontRecord("A", "Regular", "A", false, false, 2);
  ENUMLOGFONTEXA b = MakeFontRecord("B", "Regular", "B", false, false, 2);
  a.elfLogFont.lfCharSet = 238;
  b.elfLogFont.lfCharSet = 161;
  struct Case {
    ENUMLOGFONTEXA font;
    int type;
    std::size_t count;
  } cases[] = {
      {a, kTrueTypeFontType, 1},
      {b, kTrueTypeFontType, 2},
      {MakeFontRecord("B", "Regular", "B", false, false, 2), kTrueTypeFontType, 2},  // B again, in ANSI
      {MakeFontRecord("R", "Regular", "R", false, false, 2), kRasterFontType, 2},
      {MakeFontRecord("V", "Regular", "V", false, false, 2), 0, 2},
      {MakeFontRecord("D", "Regular", "D", false, false, 2), kDeviceFontType, 3},
      {MakeFontRecord("D", "Regular", "D", false, false, 2), kDeviceFontType, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddFontProc(c.font, c.type, list), 1);
    EXPECT_EQ(list.size(), c.count) << c.font.elfFullName;
  }
  // The ANSI arrival of B changed B only: A keeps its own character set.
  EXPECT_EQ(list[0].elfLogFont.lfCharSet, 238);
  EXPECT_EQ(list[1].elfLogFont.lfCharSet, 0);
}

TEST(InstalledFontList, ListsFacesAndStylesSortedAndCachesEachFace) {
  TableSource source = Sample();
  InstalledFonts fonts(&source);
  ASSERT_EQ(fonts.EnumInstalledFonts(0), 3);
  EXPECT_STREQ(fonts.List()[0].elfFullName, "@Vertical");  // the at sign sorts before the letters
  EXPECT_STREQ(fonts.List()[1].elfFullName, "Arial");
  EXPECT_STREQ(fonts.List()[2].elfFullName, "Times New Roman");

  std::vector<ENUMLOGFONTEXA> styles;
  ASSERT_EQ(fonts.EnumFontFaces("arial", styles), 4);
  const char* order[] = {"Bold", "Bold Italic", "Italic", "Regular"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(styles[i].elfStyle, order[i]);

  // Every ANSI style of every face, by full name.
  ASSERT_EQ(fonts.EnumFontFaces(CString(), styles), 6);
  for (std::size_t i = 1; i < styles.size(); ++i) EXPECT_LT(CompareFontFullNames(styles[i - 1], styles[i]), 0);

  // A long face name is cut to 31 characters before it is asked for.
  source.asked.clear();
  fonts.EnumFontFaces(CString(std::string(40, 'x').c_str()), styles);
  ASSERT_EQ(source.asked.size(), 1u);
  EXPECT_EQ(source.asked[0], std::string(31, 'x'));

  // The styles of a face are asked for once.
  const int before = source.calls;
  for (int i = 0; i < 5; ++i) fonts.EnumFontFaces("arial", styles);
  EXPECT_EQ(source.calls, before);

  ENUMLOGFONTEXA got{};
  EXPECT_EQ(fonts.GetInstalledFont(2, &got), 1);
  EXPECT_STREQ(got.elfFullName, "Times New Roman");
  std::strcpy(got.elfFullName, "untouched");
  EXPECT_EQ(fonts.GetInstalledFont(3, &got), 0);
  EXPECT_EQ(fonts.GetInstalledFont(-1, &got), 0);
  EXPECT_STREQ(got.elfFullName, "untouched");

  // The list of every ANSI style.
  EXPECT_EQ(fonts.EnumInstalledFonts(1), 6);
}

TEST(InstalledFontList, MatchesStoredDescriptions) {
  TableSource source = Sample();
  InstalledFonts fonts(&source);
  fonts.EnumInstalledFonts(0);
  struct Case {
    LOGFONTA wanted;
    int result;
    const char* full;
  } cases[] = {
      {Wanted("Arial", 400), 1, "Arial"},
      {Wanted("Arial", 700), 1, "Arial Bold"},
      {Wanted("Arial", 700, 1), 1, "Arial Bold Italic"},
      {Wanted("Arial", 400, 255), 1, "Arial Italic"},          // any nonzero italic byte
      {Wanted("Arial", 400, 0, 900), 0, "@Vertical"},          // turned: nothing fits, first font
      {Wanted("Arial Bold", 400), 1, "Arial Bold"},            // a full name stored as the face
      {Wanted("Times", 400), 1, "Times New Roman"},            // the face begins with the wanted one
      {Wanted("Helvetica", 400), 0, "@Vertical"},
  };
  for (const Case& c : cases) {
    ENUMLOGFONTEXA out{};
    EXPECT_EQ(fonts.MatchInstalledFont(c.wanted, &out), c.result) << c.wanted.lfFaceName;
    EXPECT_STREQ(out.elfFullName, c.full) << c.wanted.lfFaceName;
  }
  // While the check is suspended every font counts as installed.
  fonts.FontCheckSuspended() = 1;
  ENUMLOGFONTEXA out{};
  std::strcpy(out.elfFullName, "kept");
  EXPECT_EQ(fonts.MatchInstalledFont(Wanted("Helvetica", 400), &out), 1);
  EXPECT_STREQ(out.elfFullName, "kept");
  fonts.FontCheckSuspended() = 0;

  EXPECT_EQ(fonts.FindInstalledStyle("ARIAL BOLD ITALIC", &out), 1);
  EXPECT_STREQ(out.elfFullName, "Arial Bold Italic");
  EXPECT_EQ(fonts.FindInstalledStyle("Arial Black", &out), 0);
  EXPECT_STREQ(out.elfFullName, "@Vertical");
}

TEST(InstalledFontList, EmptyListLeavesTheResultAsItWas) {
  TableSource source({});
  InstalledFonts fonts(&source);
  EXPECT_EQ(fonts.EnumInstalledFonts(0), 0);
  ENUMLOGFONTEXA out{};
  std::strcpy(out.elfFullName, "stored");
  EXPECT_EQ(fonts.MatchInstalledFont(Wanted("Arial", 400), &out), 0);
  EXPECT_EQ(fonts.FindInstalledStyle("Arial", &out), 0);
  EXPECT_STREQ(out.elfFullName, "stored");
}

TEST(InstalledFontList, RemembersOneReplacementPerMissingName) {
  InstalledFonts fonts(nullptr);
  ENUMLOGFONTEXA first = MakeFontRecord("Arial", "Regular", "Arial", false, false, 2);
  EXPECT_EQ(fonts.FindFontSubstitute("futura", &first), 1);
  ENUMLOGFONTEXA second = MakeFontRecord("Other", "Regular", "Other", false, false, 2);
  EXPECT_EQ(fonts.FindFontSubstitute("FUTURA", &second), 0);
  EXPECT_STREQ(second.elfFullName, "Arial");
  fonts.Clear();
  EXPECT_EQ(fonts.FindFontSubstitute("FUTURA", &second), 1);
}

TEST(SystemFonts, ListsTheInstalledTrueTypeFacesOfFontconfig) {
  InstalledFonts fonts;
  ASSERT_GT(fonts.EnumInstalledFonts(0), 0);
  std::vector<ENUMLOGFONTEXA> styles;
  ASSERT_EQ(fonts.EnumFontFaces("DejaVu Serif", styles), 4);
  const char* order[] = {"Bold", "Bold Italic", "Book", "Italic"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(styles[i].elfStyle, order[i]);
  EXPECT_EQ(styles[0].elfLogFont.lfWeight, 700);
  EXPECT_EQ(styles[1].elfLogFont.lfItalic, 1);
  EXPECT_EQ(styles[2].elfLogFont.lfWeight, 400);
  EXPECT_STREQ(styles[2].elfFullName, "DejaVu Serif");
  // Pitch and family from the faces' own classification: a variable-pitch
  // Roman face, a Swiss one and a fixed-pitch Modern one.
  EXPECT_EQ(styles[2].elfLogFont.lfPitchAndFamily, 0x12);
  std::vector<ENUMLOGFONTEXA> sans, mono;
  ASSERT_GT(fonts.EnumFontFaces("DejaVu Sans", sans), 0);
  EXPECT_EQ(sans[0].elfLogFont.lfPitchAndFamily, 0x22);
  ASSERT_GT(fonts.EnumFontFaces("DejaVu Sans Mono", mono), 0);
  EXPECT_EQ(mono[0].elfLogFont.lfPitchAndFamily, 0x31);
  // Faces of cubic (CFF, Type 1) outlines are not offered.
  for (const ENUMLOGFONTEXA& e : fonts.List()) EXPECT_STRNE(e.elfLogFont.lfFaceName, "Nimbus Sans");
  // The six faces of DejaVu are there, each once.
  int dejavu = 0;
  for (const ENUMLOGFONTEXA& e : fonts.List()) dejavu += std::strncmp(e.elfLogFont.lfFaceName, "DejaVu", 6) == 0;
  EXPECT_GE(dejavu, 6);
  ENUMLOGFONTEXA out{};
  LOGFONTA wanted = styles[0].elfLogFont;
  EXPECT_EQ(fonts.MatchInstalledFont(wanted, &out), 1);
  EXPECT_STREQ(out.elfFullName, "DejaVu Serif Bold");
}

// The fonts read on a thread of their own while the caller goes on: the
// first list waits for them and is the list a plain read gives, record for
// record; a reload after it reads them again the plain way.
TEST(SystemFonts, ReadOnAThreadTheyListAsReadInPlace) {
  LOGFONTA all{};
  all.lfCharSet = 1;
  FontconfigSource plain;
  const std::vector<ReportedFont> expected = plain.Enumerate(all);
  ASSERT_GT(expected.size(), 0u);
  auto same = [&expected](const std::vector<ReportedFont>& got) {
    if (got.size() != expected.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::memcmp(&got[i].record, &expected[i].record, sizeof got[i].record) != 0 ||
          got[i].fontType != expected[i].fontType)
        return false;
    return true;
  };
  FontconfigSource early;
  early.StartLoading();
  early.StartLoading();  // a second request changes nothing
  EXPECT_TRUE(same(early.Enumerate(all)));
  early.Reload();
  EXPECT_TRUE(same(early.Enumerate(all)));
  // Left to load and dropped at once: it waits for its thread.
  FontconfigSource dropped;
  dropped.StartLoading();
}

}  // namespace installed_fonts_test
