// The text's record in OVN documents at every format level, the layouts of
// older files, damaged files, missing fonts and the attribute block.
#include <algorithm>
#include <cstring>
#include <random>

#include "color/format_level.h"
#include "document/doc.h"
#include "document/fonts.h"
#include "document/frameblock.h"
#include "elements/format_level.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "text/tests/test_support.h"
#include "platform/tests/fuzz_campaign.h"

using namespace texttest;

namespace {

// Saves the elements at the level and reads the document back.
std::unique_ptr<SDoc> RoundTrip(SDoc& doc, int level) {
  const int saved = g_formatLevel;
  g_formatLevel = level;
  doc.SetElementSchemas();
  const std::vector<std::uint8_t> bytes = doc.StoreToBytes();
  g_formatLevel = saved;
  doc.SetElementSchemas();
  auto back = std::make_unique<SDoc>();
  EXPECT_EQ(back->LoadFromBytes(bytes), SDoc::ReadResult::ok) << level;
  return back;
}

ETextLine* FirstText(SDoc& doc, int n = 0) {
  for (SElem* e : doc.m_elements)
    if (e->IsTextLine() && n-- == 0) return e->GetTextLine();
  return nullptr;
}

void AddOutline(CCaractere& c, int group) {
  auto* p = new EPath;
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeArc};
  p->m_points = {CPoint(0, 0), CPoint(500, 0), CPoint(500, 500), CPoint(250, 250), CPoint(1, 0), CPoint(0, 0)};
  p->m_pathMark = group;
  p->SetPenColor(RGB(0, 0, 255), 0);
  p->RecalcBounds(0);
  c.outlinePaths.AddOwned(p);
}

// Bytes of an old record, field by field, little-endian.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& I(std::int32_t v) { return Raw(&v, 4); }
  Bytes& D(double v) { return Raw(&v, 8); }
  Bytes& Y(std::uint8_t v) { return Raw(&v, 1); }
  Bytes& Raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
    return *this;
  }
  Bytes& S(const char* s) {  // the archive's short string form
    const auto n = static_cast<std::uint8_t>(std::strlen(s));
    Y(n);
    return Raw(s, n);
  }
};

}  // namespace

class TextIo : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    InstallTextElement();
    g_formatLevel = 107;
  }
};

TEST_F(TextIo, TextsReadBackFieldForFieldAtEveryLevel) {
  for (int level : {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107}) {
    SCOPED_TRACE(level);
    SDoc doc;
    auto vector = VectorText("AI\rO", 0.5, 1000, 2000);
    vector->Char(1).penColor = RGB(200, 10, 20);
    vector->Char(1).fillColor = RGB(1, 2, 3);
    vector->Char(1).penStyle = 0;
    vector->Char(1).penWidth = 33;
    vector->Char(1).letterSpacing = 0.5;
    vector->Char(0).contourDist1 = 12.5;
    AddOutline(vector->Char(0), 2);
    vector->m_engraveDepth = 0.25;
    vector->m_engravePasses = 3;
    vector->m_newBrushHatch = 2;
    vector->m_lineSpacing = 1.5;
    vector->m_circleRadius = 5000;
    vector->m_circleX = 300;
    vector->m_circleY = -400;
    vector->m_storedFlagB = 0;
    auto trueType = TrueTypeText("Ab", 1.0, -500, 700);
    trueType->Char(0).lf.lfItalic = 1;
    trueType->Char(0).scriptState = 1;
    ETextLine* v = vector.release();
    ETextLine* t = trueType.release();
    doc.m_elements.push_back(v);
    doc.m_elements.push_back(t);
    const std::unique_ptr<SDoc> back = RoundTrip(doc, level);
    ETextLine* v2 = FirstText(*back, 0);
    ETextLine* t2 = FirstText(*back, 1);
    ASSERT_NE(v2, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(v2->GetString(), "AI\rO");
    EXPECT_EQ(t2->GetString(), "Ab");
    ASSERT_EQ(v2->GetCount(), v->GetCount());
    // Vector-font characters keep every placement value.
    for (int i = 0; i < v->GetCount(); ++i) {
      const CCaractere& a = v->Char(i);
      const CCaractere& b = v2->Char(i);
      EXPECT_EQ(b.code, a.code);
      EXPECT_EQ(b.transform.m00, a.transform.m00);
      EXPECT_EQ(b.transform.m02, a.transform.m02);
      EXPECT_EQ(b.transform.m12, a.transform.m12);
      EXPECT_EQ(b.penColor, a.penColor);
      EXPECT_EQ(b.fillColor, a.fillColor);
      EXPECT_EQ(b.penWidth, a.penWidth);
      EXPECT_EQ(b.penStyle, a.penStyle);
      EXPECT_EQ(b.anchorX, a.anchorX);
      EXPECT_EQ(b.contourDist1, a.contourDist1);
      EXPECT_EQ(b.fontName, v->m_fontName);  // the font folder and the file name
      EXPECT_EQ(b.trueType, 0);
    }
    EXPECT_EQ(v2->Char(1).letterSpacing, level <= 102 ? v->m_letterSpacing : 0.5);
    ASSERT_EQ(v2->Char(0).outlinePaths.GetSize(), 1);
    EXPECT_EQ(v2->Char(0).outlinePaths[0].m_points, v->Char(0).outlinePaths[0].m_points);
    EXPECT_EQ(v2->Char(0).outlinePaths[0].m_kinds, v->Char(0).outlinePaths[0].m_kinds);
    EXPECT_EQ(v2->m_caret, v->m_caret);
    EXPECT_EQ(v2->m_lineSpacing, 1.5);
    EXPECT_EQ(v2->m_insertion, v->m_insertion);
    EXPECT_EQ(v2->m_engraveDepth, level >= 104 ? 0.25 : 0.0);
    EXPECT_EQ(v2->m_newBrushHatch, level >= 100 ? 2 : 4);
    EXPECT_EQ(v2->m_circleRadius, level >= 80 ? 5000.0 : 0.0);
    EXPECT_EQ(v2->m_circleY, level >= 80 ? -400.0 : 0.0);
    EXPECT_EQ(v2->m_storedFlagB, 0);
    EXPECT_EQ(v2->m_fontKind, 0);
    EXPECT_EQ(t2->m_fontKind, 1);
    EXPECT_EQ(t2->Char(0).trueType, 1);
    if (level >= 100) {
      EXPECT_EQ(t2->Char(0).lf.lfItalic, 1);
      EXPECT_EQ(t2->Char(0).scriptState, 1);
      EXPECT_EQ(t2->Char(0).transform.m00, t->Char(0).transform.m00);
      EXPECT_EQ(t2->Char(1).transform.m02, t->Char(1).transform.m02);
    } else {
      // One font for the whole text: the element's, without the italic of
      // one character. Heights go to the file in the ascent measure of the
      // old records and come back at the size they had.
      EXPECT_EQ(t2->Char(0).lf.lfItalic, 0);
      EXPECT_NEAR(t2->Char(0).transform.m00, t->Char(0).transform.m00, 1e-9);
      EXPECT_NEAR(t2->Char(1).transform.m02, t->Char(1).transform.m02, 1e-9);
      EXPECT_NEAR(t2->m_letterSpacing, t->m_letterSpacing, 1e-12);
      EXPECT_NEAR(t2->m_lineSpacing, t->m_lineSpacing, 1e-12);
    }
    EXPECT_STREQ(t2->Char(0).lf.lfFaceName, "DejaVu Sans");
  }
}

// A vector font whose file name has an accent: the name the drawing stores
// (a program text, Windows-1252) is joined to the font folder as a file name
// and read back as the same font; so is the default font of new texts.
TEST_F(TextIo, AVectorFontNamedWithAnAccentIsFoundAgainInTheFontFolder) {
  std::filesystem::copy_file(folder / "Testfont.vlm", folder / "Écriture.vlm");
  std::filesystem::copy_file(folder / "Testfontind.vlm", folder / "Écritureind.vlm");
  const CString font = CStringFromPath(folder / "Écriture.vlm");
  for (int level : {80, 100, 107}) {
    SCOPED_TRACE(level);
    SDoc doc;
    auto t = std::make_unique<ETextLine>();
    const LOGFONTA lf{};
    t->InitText("AI", 1.0, 0, 0, ScreenMeasureDC(), nullptr, font, 0, &lf, false);
    doc.m_elements.push_back(t.release());
    const std::unique_ptr<SDoc> back = RoundTrip(doc, level);
    ETextLine* t2 = FirstText(*back);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->m_fontName, font);
    ASSERT_EQ(t2->GetString(), "AI");
    EXPECT_EQ(t2->Char(0).fontName, font);
    CString open = t2->Char(0).fontName;
    EXPECT_EQ(t2->OpenVlmFont(open, TRUE), 1);
  }
  InitTextFontSettings(CString::FromUtf8("Écriture.vlm"));
  EXPECT_EQ(TextSettings().fontKind, 0);
  EXPECT_EQ(TextSettings().fontName, font);
}

// A font folder named with letters no Windows-1252 byte holds ("Шрифты",
// "Polices Łódź"): the text names its font by the file name, found again in
// the font folder; the drawing stores the same bytes as from a folder
// program text holds, and reads back a text that opens its font.
TEST_F(TextIo, AVectorFontInAFolderNamedInAnyLettersIsStoredByNameAndFoundAgain) {
  struct Case {
    const char* folder;
    bool wholePath;  // program text holds the folder: the text keeps the whole path
  } cases[] = {{"Polices", true}, {"Шрифты", false}, {"Polices Łódź", false}};
  for (int level : {80, 100, 107}) {
    SCOPED_TRACE(level);
    std::vector<std::uint8_t> plainBytes;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.folder);
      const std::filesystem::path fonts = folder / std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(c.folder)));
      std::filesystem::create_directories(fonts);
      for (const char* f : {"Testfont.vlm", "Testfontind.vlm"})
        std::filesystem::copy_file(folder / f, fonts / f, std::filesystem::copy_options::overwrite_existing);
      CDocFonts::SetVectorFontFolder(fonts);
      vlm::Close();
      vlm::ReleaseTables();
      const CString name = CDocFonts::VectorFontName(fonts / "Testfont.vlm");
      EXPECT_EQ(name, c.wholePath ? CStringFromPath(fonts / "Testfont.vlm") : CString("Testfont.vlm"));
      EXPECT_EQ(CDocFonts::VectorFontFile(name), fonts / "Testfont.vlm");
      SDoc doc;
      auto t = std::make_unique<ETextLine>();
      const LOGFONTA lf{};
      t->InitText("AI", 1.0, 0, 0, ScreenMeasureDC(), nullptr, name, 0, &lf, false);
      ASSERT_FALSE(t->Char(0).previewPaths.IsEmpty()) << "drawn from the font";
      doc.m_elements.push_back(t.release());
      const int saved = g_formatLevel;
      g_formatLevel = level;
      doc.SetElementSchemas();
      const std::vector<std::uint8_t> bytes = doc.StoreToBytes();
      g_formatLevel = saved;
      doc.SetElementSchemas();
      // The file names the font alone, wherever the folder lies.
      if (plainBytes.empty())
        plainBytes = bytes;
      else
        EXPECT_EQ(bytes, plainBytes);
      vlm::Close();
      vlm::ReleaseTables();
      SDoc back;
      ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
      ETextLine* t2 = FirstText(back);
      ASSERT_NE(t2, nullptr);
      ASSERT_EQ(t2->GetString(), "AI");
      EXPECT_EQ(t2->m_fontName, name);
      vlm::NoDialogScope quiet;
      int drawn = 0;
      for (int i = 0; i < t2->GetCount(); ++i) {
        EXPECT_EQ(t2->Char(i).fontName, name);
        if (t2->Char(i).code != 'A' && t2->Char(i).code != 'I') continue;
        t2->BuildVlmGlyphPaths(&t2->Char(i));
        EXPECT_FALSE(t2->Char(i).previewPaths.IsEmpty()) << i;
        ++drawn;
      }
      EXPECT_EQ(drawn, 2);
      EXPECT_TRUE(vlm::PendingMissingFonts().empty());
    }
  }
  CDocFonts::SetVectorFontFolder(folder);
}

TEST_F(TextIo, HeightsAreStoredAsAbsoluteValues) {
  auto t = TrueTypeText("A");
  t->m_lf.lfHeight = -240;
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    t->Serialize(ar);
    ar.Close();
  }
  // After the base element and shape (level 107) and the text's fixed head.
  ETextLine back;
  back.m_formatLevel = 107;
  const std::vector<BYTE> bytes = mem.Detach();
  CArchive ar(bytes.data(), bytes.size());
  back.Serialize(ar);
  EXPECT_EQ(back.m_lf.lfHeight, 240);
}

TEST_F(TextIo, OldLayoutsReadFromTheirBytes) {
  // A vector-font text of two characters and the placeholder at each of the
  // old levels, built field by field.
  auto charRecord = [](Bytes& r, int code, double x, bool withCount) {
    r.I(code).D(7.0).D(8.0);                 // code, origin copy
    r.I(10).I(20).I(30).I(40);               // box
    r.D(0.0).D(0.0).I(0);                    // stored doubles, flag word
    r.D(1.0).D(1.0).D(1.0).D(1.0).D(1.0).D(0.0);  // size .. range value
    r.I(0x0000FF).I(0x00FF00).I(0);          // pen, fill, brush style
    r.D(0.0).D(0.0);                         // circle value, contour distance
    r.I(5).I(0);                             // pen width, style
    r.D(0.0).D(0.3).D(1.0).D(1.0);           // contour distance, letter spacing, reserved
    r.I(0);                                  // stored int
    r.D(x).D(0.0).D(x).D(0.0).D(0.0);        // anchor, second point, arc angle
    r.I(0).I(0).I(0).I(0).D(0.0);            // stored ints, stored double
    r.D(1.0).D(0.0).D(x).D(0.0).D(1.0).D(0.0).D(0.0).D(0.0).D(1.0);  // transform
    if (withCount) r.I(-1);                  // no outline path
  };
  auto tail = [](Bytes& r, bool flagB) {
    r.I(0).I(1);                     // font kind (vector), capital height
    r.I(100).I(200);                 // insertion point
    r.D(0.25).I(33).D(1.3).I(1);     // letter spacing, view y, line spacing, caret
    r.S("Testfont.vlm");
    r.D(1.0).D(2.0).D(1.0);          // height scale, stored scale, word spacing
    if (flagB) r.Y(0);               // flag B
  };
  auto logFont = [](Bytes& r, int faceLength) {
    r.I(240).I(0).I(0).I(0).I(400);
    for (int k = 0; k < 8; ++k) r.Y(0);
    r.I(faceLength);
    char face[32] = "Arial";
    r.Raw(face, static_cast<std::size_t>(faceLength));
  };
  struct Case {
    int level;
    int textVersion;  // levels 0 and 1
  };
  for (const Case k : {Case{0, 1}, Case{1, 2}, Case{1, 3}, Case{2, 0}, Case{3, 0}, Case{4, 0}, Case{7, 0}}) {
    SCOPED_TRACE(::testing::Message() << "level " << k.level << " version " << k.textVersion);
    Bytes r;
    // The base element and the shape.
    if (k.level <= 1) {
      r.I(6);  // element version: bounds, closed, pen, brush, fill
      r.D(0.1).D(0.2).D(0.3).D(0.4).Y(1);
    } else {
      if (k.level >= 3) r.Y(1);
      r.D(0.1).D(0.2).D(0.3).D(0.4).Y(1);
    }
    LOGPEN pen{};
    LOGBRUSH brush{};
    brush.lbStyle = 0;
    r.Raw(&pen, 16).Raw(&brush, 12).I(0);
    if (k.level != 0) r.I(0);  // own gradient rectangle (not at level 0)
    if (k.level <= 1) r.I(k.textVersion);
    r.I(1).I(2).I(3).I(4);  // bounds
    logFont(r, k.level <= 3 ? 5 : 32);
    r.I(3);
    const bool withCount = !(k.level <= 1 && k.textVersion == 1);
    charRecord(r, 'A', 0, withCount);
    charRecord(r, 'I', 12000, withCount);
    charRecord(r, 1, 14000, withCount);
    tail(r, !(k.level <= 1 && k.textVersion < 3));

    ETextLine t;
    t.m_formatLevel = k.level;
    if (k.level <= 1) t.m_version = 6;
    CArchive ar(r.b.data(), r.b.size());
    t.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetString(), "AI");
    EXPECT_EQ(t.Char(1).transform.m02, 12000.0);
    EXPECT_EQ(t.Char(0).penWidth, 5);
    EXPECT_EQ(t.Char(0).fillColor, RGB(0, 255, 0));
    EXPECT_EQ(t.Char(0).trueType, 0);
    EXPECT_EQ(t.Char(0).originX, 0.0);      // working values come back as 0
    EXPECT_EQ(t.Char(2).originX, 14000.0);  // but the last record's is restored
    EXPECT_EQ(t.m_newBrushHatch, 4);
    EXPECT_EQ(t.m_circleRadius, 0.0);
    EXPECT_EQ(t.m_fontName, VectorFontPath());
    EXPECT_EQ(t.Char(0).fontName, VectorFontPath());
    EXPECT_EQ(t.m_caret, 1);
    EXPECT_DOUBLE_EQ(t.m_lineSpacing, 1.3);
    EXPECT_DOUBLE_EQ(t.Char(0).letterSpacing, 0.25);  // every character takes the element's
    if (k.level <= 1) {
      EXPECT_EQ(t.m_storedWord, k.textVersion);
    }
  }
}

TEST_F(TextIo, AFaceNameLengthOtherThan32IsADamagedFile) {
  auto t = TrueTypeText("AB");
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    t->Serialize(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes = mem.Detach();
  // Find the element's face-name length (32 followed by "DejaVu Sans").
  const char face[] = "DejaVu Sans";
  auto at = std::search(bytes.begin(), bytes.end(), face, face + 11);
  ASSERT_NE(at, bytes.end());
  const std::size_t length = static_cast<std::size_t>(at - bytes.begin()) - 4;
  std::int32_t stored;
  std::memcpy(&stored, &bytes[length], 4);
  ASSERT_EQ(stored, 32);
  const std::int32_t bad = 31;
  std::memcpy(&bytes[length], &bad, 4);
  ETextLine back;
  back.m_formatLevel = 107;
  CArchive ar(bytes.data(), bytes.size());
  EXPECT_THROW(back.Serialize(ar), CArchiveException);
}

TEST_F(TextIo, AMissingFontIsAnnouncedOnceAndEveryCharacterTakesTheSameReplacement) {
  SDoc doc;
  for (int n = 0; n < 2; ++n) {
    auto t = TrueTypeText("abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
    for (CCaractere& c : t->Chars()) {
      SetFaceName(c.lf, "Nosuchface Sans");
      c.fontName = "Nosuchface Sans";
    }
    SetFaceName(t->m_lf, "Nosuchface Sans");
    doc.m_elements.push_back(t.release());
  }
  messages.Clear();
  const std::unique_ptr<SDoc> back = RoundTrip(doc, 107);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("Nosuchface Sans"), -1);
  std::vector<ENUMLOGFONTEXA> faces;
  FontServices().EnumFontFaces(CString(), faces);
  ASSERT_FALSE(faces.empty());
  for (int n = 0; n < 2; ++n) {
    ETextLine* t = FirstText(*back, n);
    for (int i = 0; i + 1 < t->GetCount(); ++i) {
      EXPECT_EQ(t->Char(i).fontName, CString(faces.front().elfFullName));
      EXPECT_STREQ(t->Char(i).lf.lfFaceName, faces.front().elfLogFont.lfFaceName);
    }
  }
}

TEST_F(TextIo, DamagedDocumentsWithTextsNeverCrashTheReader) {
  SDoc doc;
  doc.m_elements.push_back(VectorText("AIO\rQ").release());
  auto t = TrueTypeText("Text");
  AddOutline(t->Char(1), 1);
  doc.m_elements.push_back(t.release());
  const std::vector<std::uint8_t> good = doc.StoreToBytes();
  std::mt19937 rng(77);
  // Whatever the reader keeps of a damaged document is a sound document:
  // stored again, it reads back without complaint to the same bytes.
  int readAnyway = 0;
  auto keptIsSound = [&readAnyway](const std::vector<std::uint8_t>& b, const std::string& what) {
    SDoc back;
    try {
      back.LoadFromBytes(b);
    } catch (const CException&) {
      return;
    }
    ++readAnyway;
    const std::vector<std::uint8_t> stored = back.StoreToBytes();
    SDoc again;
    EXPECT_NO_THROW(again.LoadFromBytes(stored)) << what;
    EXPECT_EQ(again.StoreToBytes(), stored) << what;
  };
  for (std::size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 150) {
    std::vector<std::uint8_t> b(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    keptIsSound(b, "cut at " + std::to_string(cut));
  }
  for (fuzzcampaign::FuzzRounds rounds("texts in documents", 150); rounds.More();) {
    std::vector<std::uint8_t> b = good;
    if (rounds.Long()) {
      std::string text(b.begin(), b.end());
      fuzzcampaign::Mutate(text, rng);
      b.assign(text.begin(), text.end());
    } else {
      for (int k = 0; k < 4; ++k) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    }
    keptIsSound(b, "damaged");
  }
  EXPECT_GT(readAnyway, 0) << "the check above had something to check";
}

TEST_F(TextIo, AttributeBlocksReadBackAtLevels90And107AndUnknownLevelsAreSkipped) {
  for (int level : {90, 107}) {
    SCOPED_TRACE(level);
    g_formatLevel = level;
    auto t = TrueTypeText("Ab\rc");
    t->Char(0).fillColor = RGB(9, 8, 7);
    AddOutline(t->Char(0), 1);
    CMemFile mem;
    t->WriteAttributeBlock(&mem, 0);
    mem.SeekToBegin();
    ETextLine back;
    int count = 0;
    back.ReadAttributeBlock(&mem, &count);
    EXPECT_EQ(mem.GetPosition(), mem.GetLength());
    ASSERT_EQ(back.GetCount(), t->GetCount());
    EXPECT_EQ(back.GetString(), "Ab\rc");
    EXPECT_EQ(back.Char(0).fillColor, RGB(9, 8, 7));
    EXPECT_EQ(back.Char(2).transform.m12, t->Char(2).transform.m12);
    ASSERT_EQ(back.Char(0).outlinePaths.GetSize(), 1);
    EXPECT_EQ(back.Char(0).outlinePaths[0].m_points, t->Char(0).outlinePaths[0].m_points);
    if (level == 107) {
      EXPECT_EQ(back.m_fontName, t->m_fontName);
    }

    // The same block under a level the reader does not know: skipped by the
    // length written in it, the text left without characters.
    std::vector<BYTE> bytes = mem.Detach();
    const char deb[] = "DEB";
    // The text's block is the last "DEB" at top level: find the block whose
    // level is the format level and that runs to the final "FIN".
    std::size_t pos = 0, textBlock = std::string::npos;
    for (std::size_t i = 0; i + 3 <= bytes.size(); ++i)
      if (std::memcmp(&bytes[i], deb, 3) == 0) {
        std::int32_t len;
        std::memcpy(&len, &bytes[i + 7], 4);
        if (len > 0 && i + 11 + static_cast<std::size_t>(len) + 3 == bytes.size()) textBlock = i;
        pos = i;
      }
    (void)pos;
    ASSERT_NE(textBlock, std::string::npos);
    const std::int32_t unknown = 55;
    std::memcpy(&bytes[textBlock + 3], &unknown, 4);
    CMemFile patched(bytes);
    ETextLine skipped;
    skipped.ReadAttributeBlock(&patched, &count);
    EXPECT_EQ(skipped.GetCount(), 0);
    EXPECT_EQ(patched.GetPosition(), patched.GetLength());
  }
  g_formatLevel = 107;
}

// Saving for an older version and reopening, again and again, never moves a
// text nor changes its size. From level 100 on, the second save stores the
// very bytes of the first; older records keep TrueType heights in another
// measure, so there only the last bits of a coefficient may move.
TEST_F(TextIo, TextsSavedAgainAndAgainKeepTheirSize) {
  for (int level : {71, 72, 80, 90, 100, 103, 107}) {
    SCOPED_TRACE(level);
    SDoc doc;
    auto vector = VectorText("AI\rO", 0.5, 1000, 2000);
    AddOutline(vector->Char(0), 2);
    auto trueType = TrueTypeText("Ab", 1.0, -500, 700);
    trueType->m_lineSpacing = 1.25;
    trueType->m_letterSpacing = 0.05;
    const std::vector<Matrice> placed = {trueType->Char(0).transform, trueType->Char(1).transform};
    doc.m_elements.push_back(vector.release());
    doc.m_elements.push_back(trueType.release());
    std::unique_ptr<SDoc> back = RoundTrip(doc, level);
    for (int cycle = 0; cycle < 5; ++cycle) back = RoundTrip(*back, level);
    ETextLine* t = FirstText(*back, 1);
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 2; ++i) {
      const Matrice& m = t->Char(i).transform;
      EXPECT_NEAR(m.m00, placed[i].m00, 1e-9) << i;
      EXPECT_NEAR(m.m11, placed[i].m11, 1e-9) << i;
      EXPECT_NEAR(m.m02, placed[i].m02, 1e-6) << i;
      EXPECT_NEAR(m.m12, placed[i].m12, 1e-6) << i;
    }
    EXPECT_NEAR(t->m_lineSpacing, 1.25, 1e-12);
    EXPECT_NEAR(t->m_letterSpacing, 0.05, 1e-12);
    if (level >= 100) {
      const std::unique_ptr<SDoc> again = RoundTrip(*back, level);
      const int saved = g_formatLevel;
      g_formatLevel = level;
      back->SetElementSchemas();
      const std::vector<std::uint8_t> first = back->StoreToBytes();
      again->SetElementSchemas();
      const std::vector<std::uint8_t> second = again->StoreToBytes();
      g_formatLevel = saved;
      EXPECT_TRUE(first == second) << "the record changes at each save";
    }
  }
}

// A drawing read back stores the bytes it was read from, vector-font and
// TrueType letters alike; a letter's font goes to the file by its file name,
// never by the folder it was found in on this machine, and a letter without
// a vector font stays without one.
TEST_F(TextIo, ADrawingReadBackStoresTheBytesItWasReadFrom) {
  for (int level : {100, 107}) {
    SCOPED_TRACE(level);
    SDoc doc;
    CChildFrameBlock::FillBuiltInPalette(doc.OwnFrameBlock().m_palette);
    doc.m_elements.push_back(VectorText("AI\rO", 0.5, 1000, 2000).release());
    doc.m_elements.push_back(TrueTypeText("Ab\rcd", 1.0, -500, 700).release());
    auto nameless = VectorText("IO", 0.5, 9000, 2000);
    for (CCaractere& c : nameless->Chars()) c.fontName.Empty();
    doc.m_elements.push_back(nameless.release());
    g_formatLevel = level;
    doc.SetElementSchemas();
    const std::vector<std::uint8_t> first = doc.StoreToBytes();
    const std::string folder = CDocFonts::VectorFontFolder().string();
    EXPECT_EQ(std::search(first.begin(), first.end(), folder.begin(), folder.end()), first.end())
        << "the font folder is written into the file";
    SDoc back;
    ASSERT_EQ(back.LoadFromBytes(first), SDoc::ReadResult::ok);
    const auto again = back.StoreToBytes();
    EXPECT_EQ(again, first);
    ETextLine* v = FirstText(back, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Char(0).fontName, VectorFontPath()) << "found again in the font folder";
    g_formatLevel = 107;
    doc.SetElementSchemas();
  }
}
