#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "document/tests/doc_fixtures.h"
#include "document/tests/test_support.h"
#include "elements/format_level.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace file_test {

// An element whose record cannot be written.
class FailingBox : public TestBox {
 public:
  using TestBox::TestBox;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) AfxThrowFileException(CFileException::diskFull);
    TestBox::Serialize(ar);
  }
};

namespace {

const char kToday[] = "12/31/2026";

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStringLanguage("en");
    CChildFrameBlock::s_today = [] { return CString(kToday); };
  }
  void TearDown() override { SetStringLanguage(""); }

  static std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  DocSettingsScope settings;
  ScopedMessageRecorder messages;
};

// The window block of a new document at version 10, as the table lays it out.
std::vector<std::uint8_t> EmptyWindowBlockV10() {
  std::vector<std::uint8_t> b;
  Append(b, Hex("01000000"));                          // palette flag
  Append(b, Hex("00000000 01000000 00000000 00000000"));  // -count, form, two reserved
  Append(b, Hex("0000"));                              // colour map count
  Append(b, std::vector<std::uint8_t>(16, 0));         // reserved bytes
  // customer record: address, city, postcode, comments, country, end date,
  // delivery date, fax, e-mail, transport, name, phone, start date, terms, contact
  Append(b, Hex("00 00 00 00 00"));
  b.push_back(10);
  Append(b, Ascii(kToday));
  b.push_back(10);
  Append(b, Ascii("00-00-0000"));
  Append(b, Hex("00 00 00 00 00"));
  b.push_back(10);
  Append(b, Ascii(kToday));
  Append(b, Hex("00 00"));
  Append(b, Hex("0000000000000000"));  // price 0.0
  Append(b, Hex("00000000 00"));       // reserved block: length 0, empty text
  Append(b, Hex("00000000"));          // version 9 and 10 word
  Append(b, Hex("00000000 00000000")); // guide counts
  return b;
}

std::vector<std::uint8_t> HeaderV10() {
  return Hex(
      "0A000000"            // version 10
      "00000000 00"         // reserved int and string
      "00000000"            // page format
      "FFFFFF00"            // page colour
      "0000000000002640"    // 11.0 inches
      "0000000000002140"    // 8.5 inches
      "00");                // display unit
}

TEST_F(FileTest, EmptyVersion10DocumentMatchesFixture) {
  SDoc doc;
  std::vector<std::uint8_t> expected = HeaderV10();
  Append(expected, EmptyWindowBlockV10());
  Append(expected, Hex("00000000"));  // font flag
  Append(expected, Hex("0000"));      // element count
  Append(expected, Hex("0000"));      // marker count
  Append(expected, Hex("FFFFFFFF"));  // current marker -1
  Append(expected, Hex("00000000"));  // embedded item count
  EXPECT_EQ(doc.StoreToBytes(), expected);

  SDoc back;
  EXPECT_EQ(back.LoadFromBytes(expected), SDoc::ReadResult::ok);
  EXPECT_EQ(back.m_pageWidth, 110000);
  EXPECT_EQ(back.m_pageHeight, 85000);
  EXPECT_TRUE(back.m_elements.empty());
  EXPECT_EQ(messages.Count(), 0u);
}

// Serialises one element's own record, as it follows its object tag.
std::vector<std::uint8_t> RecordOf(SElem* e) {
  CMemFile mem;
  {
    CArchive ar(&mem, CArchive::store);
    e->Serialize(ar);
    ar.Close();
  }
  return mem.Detach();
}

TEST_F(FileTest, TwoPathDocumentMatchesFixture) {
  SDoc doc;
  EPath* a = MakePath(0, 0, 10000);
  EPath* b = MakePath(20000, 5000, 5000, RGB(255, 0, 0));
  doc.AddElement(a, false);
  doc.AddElement(b, false);

  std::vector<std::uint8_t> expected = HeaderV10();
  Append(expected, EmptyWindowBlockV10());
  Append(expected, Hex("00000000"));        // font flag
  Append(expected, Hex("0200"));            // two elements
  Append(expected, Hex("FFFF 6B00 0500"));  // new class, schema 107, name length 5
  Append(expected, Ascii("EPath"));
  Append(expected, RecordOf(a));
  Append(expected, Hex("0180"));            // second object of class index 1
  Append(expected, RecordOf(b));
  Append(expected, Hex("0000 FFFFFFFF 00000000"));
  EXPECT_EQ(doc.StoreToBytes(), expected);
}

struct LevelCase {
  int level;
  int version;
  std::size_t headerSize;  // blocks 1 to 8
};

class LevelTest : public FileTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, WritesVersionBlocksAndReadsBackElementForElement) {
  const LevelCase c = GetParam();
  SDoc doc;
  FillDocument(doc, 6);
  doc.OwnFrameBlock().m_vertGuides = {{RGB(1, 2, 3), 6250}};
  doc.OwnFrameBlock().m_horzGuides = {{RGB(4, 5, 6), 1250}, {RGB(7, 8, 9), 2500}};
  g_displayUnit = 5;
  g_formatLevel = c.level;
  doc.SetElementSchemas();
  const std::vector<std::uint8_t> bytes = doc.StoreToBytes();
  g_formatLevel = 107;
  doc.SetElementSchemas();

  ASSERT_GE(bytes.size(), c.headerSize + 4);
  std::int32_t version = 0;
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, c.version);
  // The window block starts right after the header with its palette flag.
  std::int32_t paletteFlag = 0;
  std::memcpy(&paletteFlag, bytes.data() + c.headerSize, 4);
  EXPECT_EQ(paletteFlag, 1);
  EXPECT_EQ(bytes[c.headerSize - 1], 5) << "display unit is the last header byte";

  g_displayUnit = 0;
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(g_displayUnit, 5);
  EXPECT_EQ(back.m_pageWidth, 240000);
  EXPECT_EQ(back.m_pageHeight, 120000);
  EXPECT_EQ(back.m_pageColor, RGB(10, 20, 30));
  EXPECT_EQ(back.m_pageFormat, 3);
  EXPECT_EQ(back.OwnFrameBlock().m_vertGuides, doc.OwnFrameBlock().m_vertGuides);
  EXPECT_EQ(back.OwnFrameBlock().m_horzGuides, doc.OwnFrameBlock().m_horzGuides);
  if (c.version >= 7) {
    EXPECT_EQ(back.m_markers, doc.m_markers);
    EXPECT_EQ(back.m_currentMarker, 2);
  } else {
    EXPECT_TRUE(back.m_markers.empty());
    EXPECT_EQ(back.m_currentMarker, -1);
  }
  ASSERT_EQ(back.m_elements.size(), doc.m_elements.size());
  auto it = doc.m_elements.begin();
  for (SElem* e : back.m_elements) {
    auto* got = dynamic_cast<EPath*>(e);
    auto* want = dynamic_cast<EPath*>(*it++);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->m_kinds, want->m_kinds);
    EXPECT_EQ(got->m_points, want->m_points);
    EXPECT_EQ(BoundsOf(got), BoundsOf(want));
    EXPECT_EQ(got->GetPenColor(), want->GetPenColor());
    EXPECT_EQ(got->m_formatLevel, c.level);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllLevels, LevelTest,
    ::testing::Values(LevelCase{71, 6, 29}, LevelCase{72, 7, 29}, LevelCase{80, 8, 29},
                      LevelCase{90, 9, 34}, LevelCase{100, 10, 34}, LevelCase{101, 10, 34},
                      LevelCase{102, 10, 34}, LevelCase{103, 10, 34}, LevelCase{104, 10, 34},
                      LevelCase{105, 10, 34}, LevelCase{106, 10, 34}, LevelCase{107, 10, 34}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(FileTest, FontFlagOnlyFromVersion8AndErasedElementsAreNotWritten) {
  struct Case {
    int level;
    bool hasFontFlag;
  };
  for (const Case c : {Case{71, false}, Case{72, false}, Case{80, true}, Case{107, true}}) {
    SDoc doc;
    doc.AddElement(MakePath(0, 0, 10000), false);
    EPath* gone = MakePath(20000, 0, 10000);
    doc.AddElement(gone, false);
    gone->m_erased = 1;
    g_formatLevel = c.level;
    const auto bytes = doc.StoreToBytes();
    g_formatLevel = 107;
    const std::size_t header = c.level >= 90 ? 34 : 29;
    CArchive ar(bytes.data(), bytes.size());
    std::vector<std::uint8_t> skip(header);
    ar.EnsureRead(skip.data(), skip.size());
    CChildFrameBlock frame;
    frame.SetFileVersion(c.level == 71 ? 6 : c.level == 72 ? 7 : c.level == 80 ? 8 : 10);
    frame.Serialize(ar);
    if (c.hasFontFlag) {
      int flag = -1;
      ar >> flag;
      EXPECT_EQ(flag, 0) << c.level;
    }
    EXPECT_EQ(ar.ReadCount(), 1u) << "only the live path is stored, level " << c.level;
  }
}

TEST_F(FileTest, OldVersion3ReadsColourAndSizeOnly) {
  std::vector<std::uint8_t> bytes = Hex("03000000" "FF000000" "0000000000002440" "0000000000001440");
  // window block before version 6: flag, palette (older form, no entries), record
  Append(bytes, Hex("01000000" "01000000 00000000 00000000"));  // one entry, two ignored ints
  Append(bytes, Hex("FF800000 00 00"));  // colour, group, name
  Append(bytes, std::vector<std::uint8_t>(16, 0));
  Append(bytes, std::vector<std::uint8_t>(16, 0));
  Append(bytes, std::vector<std::uint8_t>(15, 0));
  Append(bytes, Hex("0000000000000000"));
  Append(bytes, Hex("0000" "00000000"));  // no elements, no embedded items
  g_displayUnit = 4;
  SDoc doc;
  doc.m_pageFormat = 7;
  ASSERT_EQ(doc.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  EXPECT_EQ(doc.m_pageColor, 0xFFu);
  EXPECT_EQ(doc.m_pageWidth, 100000);
  EXPECT_EQ(doc.m_pageHeight, 50000);
  EXPECT_EQ(doc.m_pageFormat, 7) << "no format before version 5";
  EXPECT_EQ(g_displayUnit, 4) << "no display unit before version 4";
  ASSERT_EQ(doc.OwnFrameBlock().m_palette.size(), 1u);
  EXPECT_EQ(doc.OwnFrameBlock().m_palette[0].color, 0x80FFu);
  EXPECT_EQ(doc.OwnFrameBlock().TranslateColor(0x80FF), 0x80FFu);
}

TEST_F(FileTest, PageSizeIsTruncated) {
  SDoc doc;
  auto bytes = doc.StoreToBytes();
  const double inches = 8.4999999;
  std::memcpy(bytes.data() + 25, &inches, 8);  // page height
  SDoc back;
  ASSERT_EQ(back.LoadFromBytes(bytes), SDoc::ReadResult::ok);
  EXPECT_EQ(back.m_pageHeight, 84999);
}

TEST_F(FileTest, NewerOrNegativeVersionIsNotCompatibleAndStaysClosed) {
  const auto dir = ScratchDir("newer");
  for (std::int32_t version : {11, -1}) {
    SDoc source;
    source.AddElement(MakePath(0, 0, 10000), false);
    auto bytes = source.StoreToBytes();
    std::memcpy(bytes.data(), &version, 4);
    const auto file = dir / "newer.ovn";
    WriteFile(file, bytes);
    messages.Clear();
    SDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(CString(file.string())));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, "File not compatible");
    EXPECT_TRUE(doc.GetPathName().IsEmpty()) << "never opened under the newer file's path";
    EXPECT_EQ(ReadFile(file), bytes) << "the newer file is untouched";
  }
}

TEST_F(FileTest, ExtensionDecidesAndIsCaseBlind) {
  const auto dir = ScratchDir("ext");
  SDoc source;
  source.AddElement(MakePath(0, 0, 10000), false);
  const auto bytes = source.StoreToBytes();
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case c : {Case{"a.OVN", true}, Case{"b.Rvx", true}, Case{"c.ovn2", false}, Case{"d.dxf", false}}) {
    WriteFile(dir / c.name, bytes);
    messages.Clear();
    SDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(CString((dir / c.name).string())) != 0, c.opens) << c.name;
    if (c.opens) {
      EXPECT_EQ(doc.m_elements.size(), 1u);
      EXPECT_FALSE(doc.IsModified());
    } else {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text, "Bad file format");
    }
  }
  // A drawing that is not there (moved or deleted since it was listed) is
  // not called badly formed: the message says it is missing and names it.
  messages.Clear();
  SDoc missing;
  EXPECT_FALSE(missing.OnOpenDocument(CString((dir / "missing.ovn").string())));
  ASSERT_EQ(messages.Count(), 1u);
  const std::string said = messages.Last().text.ToUtf8();
  EXPECT_NE(said.find((dir / "missing.ovn").string()), std::string::npos) << said;
  EXPECT_NE(said.find("cannot be found"), std::string::npos) << said;
}

// Drawings whose names are not plain ASCII open, save and are named in
// messages as the user wrote them.
TEST_F(FileTest, NamesWithAccentsOpenAndShowAsWritten) {
  const auto dir = ScratchDir("accents");
  SDoc source;
  source.AddElement(MakePath(0, 0, 10000), false);
  for (const char* name : {"Boulangerie \xC3\x89mile & Fils.ovn", "caf\xC3\xA9.RVX", "\xE2\x82\xAC 12.ovn"}) {
    SCOPED_TRACE(name);
    const auto file = dir / name;
    ASSERT_TRUE(source.OnSaveDocument(CString(file.string())));
    ASSERT_TRUE(std::filesystem::exists(file));
    messages.Clear();
    SDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(CString(file.string())));
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(doc.m_elements.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
    // Gone: the message shows the name's own characters.
    std::filesystem::remove(file);
    SDoc gone;
    EXPECT_FALSE(gone.OnOpenDocument(CString(file.string())));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.ToUtf8().find(name), std::string::npos) << messages.Last().text.ToUtf8();
  }
}

TEST_F(FileTest, NullObjectKeepsElementsReadSoFarButOpensUntitled) {
  const auto dir = ScratchDir("partial");
  SDoc source;
  FillDocument(source, 3);
  auto bytes = source.StoreToBytes();
  // Rebuild the stream with a count of 3 whose second object is a null tag.
  SDoc one;
  one.AddElement(MakePath(0, 0, 10000), false);
  one.m_markers = {CPoint(625, 625)};
  one.m_currentMarker = 1;
  auto oneBytes = one.StoreToBytes();
  const std::size_t countAt = 34 + EmptyWindowBlockV10().size() + 4;
  ASSERT_EQ(oneBytes[countAt], 1);
  oneBytes[countAt] = 3;
  // The markers follow the first element; put the null tag before them.
  const std::size_t tail = 2 + 8 + 4 + 4;  // marker count, one marker, current, items
  oneBytes.insert(oneBytes.end() - static_cast<std::ptrdiff_t>(tail), {0x00, 0x00});
  const auto file = dir / "damaged.ovn";
  WriteFile(file, oneBytes);

  SDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(CString(file.string())));
  ASSERT_GE(messages.Count(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, kPartialFileWarning);
  EXPECT_EQ(doc.m_elements.size(), 1u);
  EXPECT_EQ(doc.m_markers, one.m_markers) << "reading goes on with the markers";
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(doc.GetPathName().IsEmpty());
  EXPECT_TRUE(doc.SaveNeedsName());
  // Save without a name given writes nothing over the damaged file.
  EXPECT_FALSE(doc.OnFileSave());
  EXPECT_EQ(ReadFile(file), oneBytes);
  // A shell that puts the old path back and saves there is asked first.
  doc.SetPathName(CString(file.string()));
  messages.Clear();
  messages.Answer(IDNO);
  EXPECT_FALSE(doc.OnSaveDocument(CString(file.string())));
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("could not be read"), -1);
  EXPECT_EQ(messages.Last().type & MB_DEFMASK, MB_DEFBUTTON2);
  EXPECT_EQ(ReadFile(file), oneBytes);
  // Saved elsewhere, nothing is asked; confirmed, the file is replaced.
  messages.Clear();
  EXPECT_TRUE(doc.OnSaveDocument(CString((dir / "copy.ovn").string())));
  EXPECT_EQ(messages.Count(), 0u);
  SDoc again;
  ASSERT_TRUE(again.OnOpenDocument(CString(file.string())));
  messages.Clear();
  messages.Answer(IDYES);
  EXPECT_TRUE(again.OnSaveDocument(CString(file.string())));
  EXPECT_NE(ReadFile(file), oneBytes);
}

TEST_F(FileTest, ArchiveErrorAmongElementsOpensPartialAndUntitled) {
  const auto dir = ScratchDir("truncated");
  SDoc source;
  FillDocument(source, 4);
  auto bytes = source.StoreToBytes();
  bytes.resize(bytes.size() - 40);  // cut inside the last element
  const auto file = dir / "cut.ovn";
  WriteFile(file, bytes);
  SDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(doc.GetLastReadResult(), SDoc::ReadResult::partial);
  EXPECT_EQ(messages.Last().text, kPartialFileWarning);
  EXPECT_EQ(doc.m_elements.size(), 3u);
  EXPECT_TRUE(doc.GetPathName().IsEmpty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(g_oldFileFlag);
}

// Files of the other program, kept as bytes: the second of two paths holds
// a quadratic node, written as its kind with no points although the point
// count counts two for it (move (2, 0), line (3, 0), quadratic, line (3, 1)
// inch); and a lone path whose class record carries the level 95, which has
// no path layout.
std::filesystem::path Fixture(const char* name) { return std::filesystem::path(PAVRINO_TEST_DATA) / name; }

TEST_F(FileTest, QuadraticNodeInTheLastPathLoadsWhole) {
  SDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(CString(Fixture("quadratic_last_path.ovn").string())));
  EXPECT_EQ(doc.GetLastReadResult(), SDoc::ReadResult::ok);
  EXPECT_EQ(messages.Count(), 0u);
  ASSERT_EQ(doc.m_elements.size(), 2u);
  auto* path = dynamic_cast<EPath*>(doc.m_elements.back());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->m_erased, 0);
  // The quadratic node, of no length, goes with the clean-up of the read;
  // every stored point stays, the last line's included.
  EXPECT_EQ(path->m_kinds, std::vector<int>({0, 1, 1}));
  EXPECT_EQ(path->m_points, std::vector<CPoint>({{20000, 0}, {30000, 0}, {30000, 10000}}));
  EXPECT_EQ(doc.m_markers.size(), 0u);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.GetPathName().IsEmpty());
}

TEST_F(FileTest, PathAtALevelWithoutLayoutOpensPartialWithoutIt) {
  const auto file = Fixture("unknown_level_path.ovn");
  const auto before = ReadFile(file);
  SDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(doc.GetLastReadResult(), SDoc::ReadResult::partial);
  ASSERT_GE(messages.Count(), 1u);
  EXPECT_EQ(messages.Messages()[0].text, kPartialFileWarning);
  for (SElem* e : doc.m_elements) EXPECT_TRUE(e->m_erased) << "no live path without nodes";
  EXPECT_TRUE(doc.GetPathName().IsEmpty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(FileTest, UnknownOrForeignClassIsNotCompatible) {
  SDoc source;
  source.AddElement(MakePath(0, 0, 10000), false);
  const auto good = source.StoreToBytes();
  const std::vector<std::uint8_t> name = Ascii("EPath");
  auto at = std::search(good.begin(), good.end(), name.begin(), name.end());
  ASSERT_NE(at, good.end());
  struct Case {
    const char* className;  // five letters, replacing "EPath"
  };
  const auto dir = ScratchDir("class");
  // A class that exists but is no element: the gradient.
  {
    std::vector<std::uint8_t> bytes(good.begin(), at - 2);
    Append(bytes, Hex("0900"));
    Append(bytes, Ascii("SGradient"));
    bytes.insert(bytes.end(), at + 5, good.end());
    WriteFile(dir / "g.ovn", bytes);
    messages.Clear();
    SDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(CString((dir / "g.ovn").string())));
    EXPECT_EQ(messages.Last().text, "File not compatible");
    EXPECT_TRUE(doc.m_elements.empty());
  }
  for (const char* cls : {"ETxtL", "CFile", "SElex"}) {
    auto bytes = good;
    std::copy(cls, cls + 5, bytes.begin() + (at - good.begin()));
    WriteFile(dir / "x.ovn", bytes);
    messages.Clear();
    SDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(CString((dir / "x.ovn").string()))) << cls;
    EXPECT_EQ(messages.Last().text, "File not compatible") << cls;
  }
}

TEST_F(FileTest, CompoundFileGetsClearMessage) {
  const auto dir = ScratchDir("compound");
  auto bytes = Hex("D0CF11E0A1B11AE1");
  bytes.resize(512, 0);
  WriteFile(dir / "c.ovn", bytes);
  SDoc doc;
  EXPECT_FALSE(doc.OnOpenDocument(CString((dir / "c.ovn").string())));
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("compound file"), -1);
}

// A compound file, a drawing with embedded objects of other programs, and
// saving a partly read drawing over its own file: each says so in the
// user's language.
TEST_F(FileTest, CompoundEmbeddedAndReplaceMessagesAreInTheUsersLanguage) {
  const auto dir = ScratchDir("foreign_messages");
  auto compound = Hex("D0CF11E0A1B11AE1");
  compound.resize(512, 0);
  WriteFile(dir / "compound.ovn", compound);
  SDoc source;
  FillDocument(source, 2);
  auto embedded = source.StoreToBytes();
  embedded[embedded.size() - 4] = 1;  // the drawing ends with its count of embedded objects
  WriteFile(dir / "embedded.ovn", embedded);
  const auto embeddedFile = CString((dir / "embedded.ovn").string());

  struct Row {
    const char* language;
    const char* compound;
    const char* embedded;
    const char* replaceStart;
  };
  const Row rows[] = {
      {"en", "This document is stored in a compound file, which this version cannot open yet.",
       "This document holds embedded objects of other programs, which this version cannot open yet.",
       "Some of this document could not be read when it was opened.\nSaving it under the same name"},
      {"fr", "Ce document est enregistré dans un fichier composé, que cette version ne sait pas encore ouvrir.",
       "Ce document contient des objets incorporés d'autres programmes, que cette version ne sait pas encore "
       "ouvrir.",
       "Une partie de ce document n'a pas pu être lue à son ouverture.\nL'enregistrer sous le même nom"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    SetStringLanguage(row.language);
    messages.Clear();
    SDoc compoundDoc;
    EXPECT_FALSE(compoundDoc.OnOpenDocument(CString((dir / "compound.ovn").string())));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), row.compound);

    messages.Clear();
    SDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(embeddedFile));
    EXPECT_EQ(doc.GetLastReadResult(), SDoc::ReadResult::partial);
    EXPECT_EQ(doc.m_elements.size(), 2u) << "the drawing itself is kept";
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), row.embedded);

    messages.Clear();
    messages.Answer(IDNO);
    EXPECT_FALSE(doc.OnSaveDocument(embeddedFile));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8().rfind(row.replaceStart, 0), 0u) << messages.Last().text.ToUtf8();
    EXPECT_EQ(messages.Last().type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_EQ(ReadFile(dir / "embedded.ovn"), embedded) << "No keeps the file";
  }
}

TEST_F(FileTest, SaveReplacesTargetOnlyWhenComplete) {
  const auto dir = ScratchDir("save");
  const auto file = dir / "doc.ovn";
  SDoc doc;
  FillDocument(doc, 3);
  ASSERT_TRUE(doc.OnSaveDocument(CString(file.string())));
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(ReadFile(file), doc.StoreToBytes());
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

  // A save that fails half-way (an element that cannot be written) leaves
  // the old file as it was and no temporary file behind.
  const auto before = ReadFile(file);
  doc.AddElement(MakePath(50000, 0, 10000), false);
  auto* bad = new FailingBox(0, 0, 10000, 10000);
  doc.AddElement(bad, false);
  messages.Clear();
  EXPECT_FALSE(doc.OnSaveDocument(CString(file.string())));
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(FileTest, EmptyDocumentAsksBeforeSaving) {
  const auto dir = ScratchDir("empty");
  const auto file = dir / "e.ovn";
  SDoc doc;
  EPath* p = MakePath(0, 0, 10000);
  doc.AddElement(p, false);
  p->m_erased = 1;
  messages.Answer(IDNO);
  EXPECT_FALSE(doc.OnSaveDocument(CString(file.string())));
  EXPECT_EQ(messages.Last().text, "Your document is empty. Do you really want to save?");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(doc.IsModified());
  messages.Answer(IDYES);
  EXPECT_TRUE(doc.OnSaveDocument(CString(file.string())));
  SDoc back;
  ASSERT_TRUE(back.OnOpenDocument(CString(file.string())));
  EXPECT_TRUE(back.m_elements.empty());
}

TEST_F(FileTest, InsertingADocumentAddsOneStepPerElementAndKeepsUnit) {
  const auto dir = ScratchDir("insert");
  const auto file = dir / "three.ovn";
  {
    SDoc source;
    FillDocument(source, 3);
    g_displayUnit = 3;
    ASSERT_TRUE(source.OnSaveDocument(CString(file.string())));
  }
  g_displayUnit = 1;
  SDoc doc;
  doc.AddElement(MakePath(0, 50000, 10000), false);
  const CRect r = doc.InsertDocumentFile(CString(file.string()));
  EXPECT_EQ(g_displayUnit, 1);
  EXPECT_EQ(doc.m_elements.size(), 4u);
  EXPECT_EQ(doc.m_undoStep, 3);
  EXPECT_EQ(doc.m_undoLabels, (std::vector<UINT>(3, IDS_UNDO_INSERT)));
  EXPECT_FALSE(r.IsRectNull());
  EXPECT_LE(r.left, r.right);
  EXPECT_LE(r.top, r.bottom);
  FakeView view;
  for (int i = 0; i < 3; ++i) doc.Undo(&view);
  EXPECT_EQ(std::count_if(doc.m_elements.begin(), doc.m_elements.end(), [](SElem* e) { return !e->m_erased; }), 1);

  messages.Clear();
  const auto missing = dir / "nothing.ovn";
  bool told = false;
  const CRect none = doc.InsertDocumentFile(CString(missing.string()), &told);
  EXPECT_TRUE(none.IsRectNull());
  EXPECT_TRUE(told);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(),
            "The file " + missing.string() + " cannot be found: it may have been moved or deleted.");
}

TEST_F(FileTest, HoldAndMergePutOldElementsUnderNewOnes) {
  SDoc doc;
  EPath* old1 = MakePath(0, 0, 10000);
  EPath* old2 = MakePath(20000, 0, 10000);
  doc.AddElement(old1, false);
  doc.AddElement(old2, false);
  old1->Select(TRUE);
  doc.HoldElements();
  EXPECT_TRUE(doc.m_elements.empty());
  EXPECT_EQ(doc.m_holdList.size(), 2u);
  EPath* fresh = MakePath(50000, 25000, 10000);
  doc.AppendElement(fresh);
  const CRect bounds = BoundsOf(fresh, false);
  const CRect r = doc.MergeHeldElements(1, nullptr);
  EXPECT_EQ(Order(doc.m_elements), (std::vector<SElem*>{old1, old2, fresh}));
  EXPECT_TRUE(doc.m_holdList.empty());
  EXPECT_FALSE(old1->IsSelected());
  EXPECT_TRUE(fresh->IsSelected());
  EXPECT_EQ(BoundsOf(fresh, false).left, 0);
  EXPECT_EQ(BoundsOf(fresh, false).top, 0);
  EXPECT_EQ(BoundsOf(fresh, false).Width(), bounds.Width());
  EXPECT_LT(r.left, 0) << "the result includes the pen";
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(FileTest, PageSetupComesFromProfileWithOneInchMinimum) {
  {
    SDoc plain;
    EXPECT_EQ(plain.m_pageWidth, 110000);
    EXPECT_EQ(plain.m_pageHeight, 85000);
    EXPECT_EQ(plain.m_pageColor, 0xFFFFFFu);
    EXPECT_EQ(plain.m_pageFormat, 0);
  }
  WriteProfileInt("Preference", "PageH", 5000);
  WriteProfileInt("Preference", "PageW", 200000);
  WriteProfileInt("Preference", "PageC", 0x00FF00);
  WriteProfileInt("Preference", "PageF", 4);
  SDoc doc;
  EXPECT_EQ(doc.m_pageHeight, 10000);
  EXPECT_EQ(doc.m_pageWidth, 200000);
  EXPECT_EQ(doc.m_pageColor, 0x00FF00u);
  EXPECT_EQ(doc.m_pageFormat, 4);
}

class NamingApp : public DocApp {
 public:
  CString answer;
  CString folder;
  int asked = 0;
  bool AskSaveAsPath(SDoc&, CString& path) override {
    ++asked;
    if (answer.IsEmpty()) return false;
    path = answer;
    return true;
  }
  void SetDocumentsFolder(const CString& f) override { folder = f; }
};

TEST_F(FileTest, SaveCommandsAskForNameAndFollowFolder) {
  const auto dir = ScratchDir("savecmd");
  NamingApp app;
  SetDocApp(&app);
  SDoc doc;
  doc.AddElement(MakePath(0, 0, 10000), false);
  // Untitled and cancelled: nothing written, the folder is kept.
  WriteProfileString("Settings", "DSave", "/kept");
  EXPECT_FALSE(doc.OnFileSave());
  EXPECT_EQ(app.asked, 1);
  EXPECT_EQ(GetProfileString("Settings", "DSave", "unset"), "/kept");
  app.answer = CString((dir / "named.ovn").string());
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_EQ(doc.GetPathName(), app.answer);
  EXPECT_EQ(app.folder, CString(dir.string()));
  EXPECT_EQ(GetProfileString("Settings", "DSave", ""), CString(dir.string()));
  // Titled: saved in place without asking.
  doc.AddElement(MakePath(20000, 0, 10000), false);
  EXPECT_TRUE(doc.OnFileSave());
  EXPECT_EQ(app.asked, 2);
  SDoc back;
  ASSERT_TRUE(back.OnOpenDocument(app.answer));
  EXPECT_EQ(back.m_elements.size(), 2u);
  SetDocApp(nullptr);
}

}  // namespace

// A document used again for a new drawing (File New in a window that keeps
// its document) starts as a new document does: no element, no history, no
// name, nothing to save; what was held aside for a command goes too.
TEST_F(FileTest, NewDocumentInAUsedDocumentStartsEmpty) {
  const auto dir = ScratchDir("renew");
  const auto file = dir / "used.ovn";
  SDoc fresh;
  fresh.OnNewDocument();
  const std::vector<std::uint8_t> empty = fresh.StoreToBytes();

  SDoc doc;
  doc.AddElement(MakePath(0, 0, 10000), true);
  doc.AddElement(MakePath(20000, 0, 10000), true);
  doc.SelectAll();
  doc.MoveSelection(0, 0, 500, 500, true);
  doc.Undo(nullptr);
  ASSERT_TRUE(doc.OnSaveDocument(CString(file.string())));
  doc.AddElement(MakePath(40000, 0, 10000), true);
  doc.HoldElements();
  doc.AddElement(MakePath(60000, 0, 10000), true);
  ASSERT_TRUE(doc.IsModified());

  ASSERT_TRUE(doc.OnNewDocument());
  EXPECT_TRUE(doc.m_elements.empty());
  EXPECT_TRUE(doc.m_holdList.empty());
  EXPECT_EQ(doc.m_undoStep, 0);
  EXPECT_EQ(doc.m_redoSteps, 0);
  EXPECT_TRUE(doc.m_undoLabels.empty());
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(doc.GetPathName().IsEmpty());
  EXPECT_TRUE(doc.SaveNeedsName());
  EXPECT_EQ(doc.StoreToBytes(), empty);
  // Undo and Redo find nothing of the old drawing.
  doc.Undo(nullptr);
  doc.Redo(nullptr);
  EXPECT_TRUE(doc.m_elements.empty());
  // The new drawing's first step is step 1, undone on its own.
  doc.AddElement(MakePath(0, 0, 5000), true);
  EXPECT_EQ(doc.m_undoStep, 1);
  doc.Undo(nullptr);
  ASSERT_EQ(doc.m_elements.size(), 1u);
  EXPECT_TRUE(doc.m_elements.front()->m_erased);
  // The file of the old drawing is not touched by the new one.
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(reopened.m_elements.size(), 2u);
}

namespace {

// 20,000 paths of 50 nodes (lines and curves), 1,000,000 nodes in all: a file
// of 34 MB, many times the reader's buffer, whose records straddle its edges.
void FillMillionNodes(SDoc& doc) {
  for (int i = 0; i < 20000; ++i) {
    std::vector<int> kinds{0};
    const int x0 = (i % 200) * 5000, y0 = (i / 200) * 5000;
    std::vector<CPoint> points{CPoint(x0, y0)};
    for (int n = 1; n < 50; ++n) {
      const int x = x0 + n * 80, y = y0 + (n % 2) * 900 + (i % 7);
      if (n % 3 == 0) {
        kinds.push_back(2);
        points.emplace_back(x - 50, y + 300);
        points.emplace_back(x - 20, y - 300);
      } else {
        kinds.push_back(1);
      }
      points.emplace_back(x, y);
    }
    auto* p = new EPath();
    p->SetGeometry(kinds, points);
    p->m_closed = i % 2;
    p->RecalcBounds(1);
    doc.AppendElement(p);
  }
}

}  // namespace

// Opening reads the file as it parses; a save after opening gives the same
// bytes as the same file read from memory and saved, and a drawing saved
// after opening opens and saves again to its own bytes.
TEST_F(FileTest, SavingAnOpenedDrawingGivesItsBytesBack) {
  const auto dir = ScratchDir("roundtrip");
  {
    SDoc source;
    FillMillionNodes(source);
    const auto file = dir / "million.ovn";
    ASSERT_TRUE(source.OnSaveDocument(CString(file.string())));
    const auto saved = ReadFile(file);
    ASSERT_GT(saved.size(), 30u << 20);
    SDoc fromMemory;
    ASSERT_EQ(fromMemory.LoadFromBytes(saved), SDoc::ReadResult::ok);
    const auto expected = fromMemory.StoreToBytes();
    SDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(CString(file.string())));
    EXPECT_EQ(opened.GetLastReadResult(), SDoc::ReadResult::ok);
    EXPECT_EQ(opened.m_elements.size(), 20000u);
    const auto again = dir / "again.ovn";
    ASSERT_TRUE(opened.OnSaveDocument(CString(again.string())));
    const auto savedAgain = ReadFile(again);
    EXPECT_TRUE(savedAgain == expected) << "opened from the file, saved otherwise than from memory";
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(again.string())));
    ASSERT_TRUE(reopened.OnSaveDocument(CString((dir / "third.ovn").string())));
    EXPECT_TRUE(ReadFile(dir / "third.ovn") == savedAgain) << "a save after opening changes the file";
  }
  for (const char* name : {"quadratic_last_path.ovn"}) {
    SDoc fromMemory;
    ASSERT_EQ(fromMemory.LoadFromBytes(ReadFile(Fixture(name))), SDoc::ReadResult::ok) << name;
    SDoc fromFile;
    ASSERT_TRUE(fromFile.OnOpenDocument(CString(Fixture(name).string()))) << name;
    EXPECT_EQ(fromFile.StoreToBytes(), fromMemory.StoreToBytes()) << name;
  }
  EXPECT_EQ(messages.Count(), 0u);
}

// A file cut short anywhere (in the header, among the elements, at and
// around the edges of the reader's buffer) opens as the same bytes held in
// memory read: the same outcome, message and elements; nothing is written.
TEST_F(FileTest, FileCutShortOpensAsTheSameBytesInMemory) {
  const auto dir = ScratchDir("cut");
  SDoc source;
  for (int i = 0; i < 400; ++i) source.AddElement(MakePath(i * 100, 0, 5000 + i), false);
  const std::vector<std::uint8_t> whole = source.StoreToBytes();
  ASSERT_GT(whole.size(), 20000u);
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{40}, std::size_t{300}, whole.size() / 3,
                          whole.size() / 2 + 1, whole.size() - 30, whole.size() - 1}) {
    const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto file = dir / ("cut" + std::to_string(cut) + ".ovn");
    WriteFile(file, bytes);

    messages.Clear();
    SDoc fromMemory;
    bool memoryThrew = false;
    SDoc::ReadResult memoryResult = SDoc::ReadResult::ok;
    try {
      memoryResult = fromMemory.LoadFromBytes(bytes);
    } catch (const CException&) {
      memoryThrew = true;
    }
    const std::size_t memoryMessages = messages.Count();

    messages.Clear();
    SDoc fromFile;
    const bool opened = fromFile.OnOpenDocument(CString(file.string())) != 0;
    if (memoryThrew) {
      // A damaged file: refused with its message, naming it.
      EXPECT_FALSE(opened) << cut;
      ASSERT_EQ(messages.Count(), 1u) << cut;
      EXPECT_NE(messages.Messages()[0].text.Find(CString(file.filename().string())), -1) << cut;
    } else {
      EXPECT_TRUE(opened) << cut;
      EXPECT_EQ(fromFile.GetLastReadResult(), memoryResult) << cut;
      EXPECT_EQ(messages.Count(), memoryMessages) << cut;
      EXPECT_EQ(fromFile.StoreToBytes(), fromMemory.StoreToBytes()) << cut;
    }
    EXPECT_EQ(ReadFile(file), bytes) << cut;
  }
}

}  // namespace file_test
