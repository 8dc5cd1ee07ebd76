// A drawing lettered on one computer and opened on another that lacks its
// fonts: a TrueType face and a vector font, both named with accents and
// spaces, in a folder named the same way. The user is told, in French and in
// English, the letters show in the replacements and are cut in them, and the
// drawing saved there still names its own fonts, so that it comes back in
// them on the first computer; the missing vector font window closed loses
// nothing either. Letters the sign maker gives the replacement in the font
// window are in it from then on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/testing/road_window.h"
#include "app/text/font_chooser.h"
#include "app/text/font_missing.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "platform/tests/readable_window.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include "tools/effects/tool_tex.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace missing_fonts_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// The vector font of the first computer, a copy of the standard one under a
// name of its own, in the program's characters and on the disc.
const char kVectorFont[] = "B\xE2ton No\xEB" "l.vlm";
const char kVectorFontUtf8[] = "Bâton Noël.vlm";
const char kVectorIndexUtf8[] = "Bâton Noëlind.vlm";
// The TrueType face of the first computer, as the file names it.
const char kTrueTypeFace[] = "Enseigne Dor\xE9" "e";

std::size_t Count(const std::string& bytes, const char* name) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1)) ++n;
  return n;
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TwoFontsWindow : RoadWindow {
  explicit TwoFontsWindow(const char* name) : RoadWindow(name) {
    ResetTextSettings();
    vlm::ResetMissingFontState();
    folder = CDocFonts::VectorFontFolder();
    fs::create_directories(folder);
    for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
      fs::copy_file(fonts::ShippedFontFolder() / f, folder / f, fs::copy_options::overwrite_existing);
    fs::copy_file(fonts::ShippedFontFolder() / "Helve.vlm", folder / fs::path(u8"Bâton Noël.vlm"),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fonts::ShippedFontFolder() / "Helveind.vlm", folder / fs::path(u8"Bâton Noëlind.vlm"),
                  fs::copy_options::overwrite_existing);
  }
  ~TwoFontsWindow() {
    vlm::Close();
    vlm::ReleaseTables();
    vlm::ResetMissingFontState();
  }
  // The drawing saved as `file` and opened again in its window.
  void SaveAs(const fs::path& file) {
    app.SetFileNameProvider([file](bool) { return std::optional<fs::path>(file); });
    ASSERT_TRUE(app.SaveDocument(child, true));
  }
  void Open(const fs::path& file) {
    app.CloseDocument(child);
    child = app.OpenDocumentFile(file);
    ASSERT_NE(child, nullptr);
    view = child->DrawingView();
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    QApplication::processEvents();
  }
  ETextLine* Text(const char* typed) const {
    for (SElem* e : Live())
      if (e->GetTextLine() && e->GetTextLine()->GetString() == typed) return e->GetTextLine();
    return nullptr;
  }
  // The vector font taken away, as on a computer that never had it.
  void VectorFontGone() {
    vlm::Close();
    vlm::ReleaseTables();
    vlm::ResetMissingFontState();
    // In whatever case another walk left it: the reader finds it in any.
    std::vector<fs::path> gone;
    for (const auto& e : fs::directory_iterator(folder)) {
      const CString name = CString::FromUtf8(e.path().filename().string());
      if (name.CompareNoCase(CString::FromUtf8(kVectorFontUtf8)) == 0 ||
          name.CompareNoCase(CString::FromUtf8(kVectorIndexUtf8)) == 0)
        gone.push_back(e.path());
    }
    for (const fs::path& p : gone) fs::remove(p);
  }
  void VectorFontBack() {
    fs::copy_file(fonts::ShippedFontFolder() / "Helve.vlm", folder / fs::path(kVectorFontUtf8),
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fonts::ShippedFontFolder() / "Helveind.vlm", folder / fs::path(kVectorIndexUtf8),
                  fs::copy_options::overwrite_existing);
    vlm::Close();
    vlm::ReleaseTables();
    vlm::ResetMissingFontState();
  }
  fs::path folder;
};

}  // namespace

// Lettered in DejaVu Sans and in the vector font, the TrueType letters
// saved under a face this computer has not got; opened here with the vector
// font gone too: one message for the face, the missing vector font window
// answered with the standard font, the letters in the replacements. Saved
// again there, the file still names both fonts of the first computer, and
// back there the drawing opens in them without a word.
TEST(MissingFontsWalk, ADrawingSavedWhereItsFontsAreMissingStillNamesThem) {
  struct Case {
    const char* language;
    const char* message;
    QStringList window;  // the missing vector font window: caption, label and buttons
  };
  const Case cases[] = {
      {"fr",
       "La police n'existe pas sur votre ordinateur.\nPavrino remplace votre police Enseigne Dor\xE9" "e par ",
       {"Avertissement", "Impossible de trouver cette fonte--->", "Rechercher", "Verifier sur le CD PavrinoCraft",
        "Remplacer par  Helvetica medium"}},
      {"en",
       "This font is not present in your computer.\nPavrino will replace the Enseigne Dor\xE9" "e font by ",
       {"Warning", "Cannot find this font--->", "Browse", "Look on the PavrinoCraft disc",
        "Replace by  Helvetica medium"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    TwoFontsWindow w("missing_fonts_walk");
    const fs::path drawings = w.box.dir / fs::path(u8"Mes dessins à l'été");
    fs::create_directories(drawings);

    w.ChooseFont(true, "DejaVu Sans", "20");
    ETextLine* trueType = w.TypeText(w.Dev(CPoint(2000, 6000)), "CAFE");
    ASSERT_NE(trueType, nullptr);
    w.ChooseFont(false, QString::fromUtf8(kVectorFontUtf8), "20");
    ETextLine* vector = w.TypeText(w.Dev(CPoint(2000, 2000)), "NOEL");
    ASSERT_NE(vector, nullptr);
    ASSERT_FALSE(vector->IsTrueTypeChar(0));
    EXPECT_EQ(CDocFonts::FileNamePart(vector->Char(0).fontName), CString(kVectorFont));
    // The TrueType letters as the first computer's face names them.
    for (int i = 0; i < trueType->GetCount(); ++i) {
      std::strcpy(trueType->Char(i).lf.lfFaceName, kTrueTypeFace);
      trueType->Char(i).fontName = kTrueTypeFace;
    }
    const fs::path first = drawings / fs::path(u8"Enseigne du café.ovn");
    {
      ScopedMessageRecorder quiet;
      w.SaveAs(first);
    }
    const std::string firstBytes = FileBytes(first);
    ASSERT_NE(firstBytes.find(kTrueTypeFace), std::string::npos);
    ASSERT_NE(firstBytes.find(kVectorFont), std::string::npos);

    // The other computer.
    w.VectorFontGone();
    ScopedMessageRecorder messages;
    QString asked;
    QStringList shown;
    std::vector<std::string> unreadable;
    bool answered = false;
    WhenModal<CFontMissing>(
        [&](CFontMissing* d) {
          asked = d->NameLabel()->text();
          shown << d->windowTitle();
          for (QLabel* l : d->findChildren<QLabel*>())
            if (l != d->NameLabel()) shown << l->text();
          for (QPushButton* b : {d->BrowseButton(), d->DiscButton(), d->StandardButton()}) shown << b->text();
          unreadable = readable::UnreadableParts(d);
          d->StandardButton()->click();
          answered = true;
        });
    w.Open(first);
    (void)QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
    w.Picture();
    EXPECT_TRUE(answered) << "the missing vector font window";
    EXPECT_EQ(asked, QString::fromUtf8(kVectorFontUtf8));
    EXPECT_EQ(shown, c.window);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
    trueType = w.Text("CAFE");
    vector = w.Text("NOEL");
    ASSERT_NE(trueType, nullptr);
    ASSERT_NE(vector, nullptr);
    ASSERT_GE(messages.Count(), 1u);
    const std::string replacement = trueType->Char(0).fontName.GetString();
    EXPECT_EQ(std::string(messages.Messages().front().text.GetString()), c.message + replacement);
    EXPECT_NE(replacement, kTrueTypeFace);
    // The letters show in the replacements.
    EXPECT_GT(w.Ink(w.DeviceBox(w.Live().front())), 50);
    EXPECT_GT(w.Ink(w.DeviceBox(w.Live().back())), 50);

    // Saved on the other computer, in the same folder.
    const fs::path second = drawings / fs::path(u8"Enseigne du café (chez le client).ovn");
    w.SaveAs(second);
    const std::string secondBytes = FileBytes(second);
    // Each letter still names its own font, as in the first file.
    EXPECT_EQ(Count(secondBytes, kTrueTypeFace), Count(firstBytes, kTrueTypeFace)) << "the TrueType face is lost";
    EXPECT_EQ(Count(secondBytes, kVectorFont), Count(firstBytes, kVectorFont)) << "the vector font is lost";

    // Back on the first computer: the vector font is there again and the
    // drawing opens in it without a question.
    w.VectorFontBack();
    int windows = 0;
    ModalWatch missing = WhenModal<CFontMissing>([&](CFontMissing* d) {
      ++windows;
      d->reject();
    });
    w.Open(second);
    w.Picture();
    QTest::qWait(800);  // time for a window to come, were it to
    missing.Stop();
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(vlm::PendingMissingFonts().empty());
    vector = w.Text("NOEL");
    trueType = w.Text("CAFE");
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(trueType, nullptr);
    for (int i = 0; i < vector->GetCount(); ++i)
      EXPECT_EQ(CDocFonts::FileNamePart(vector->Char(i).fontName), CString(kVectorFont)) << i;
    // The face is not on this computer either: the same replacement, and
    // the face named again in the next save.
    for (int i = 0; i < trueType->GetCount(); ++i)
      EXPECT_EQ(std::string(trueType->Char(i).fontName.GetString()), replacement) << i;
    const fs::path third = drawings / fs::path(u8"Enseigne du café (retour).ovn");
    w.SaveAs(third);
    EXPECT_EQ(Count(FileBytes(third), kTrueTypeFace), Count(firstBytes, kTrueTypeFace));
    EXPECT_EQ(Count(FileBytes(third), kVectorFont), Count(firstBytes, kVectorFont));
  }
}

// Font files copied from a disk that ignores case keep whatever case they
// had: a drawing naming "Bâton Noël.vlm" opens without a question where the
// files are "BÂTON NOËL.VLM" and "BÂTON NOËLIND.VLM", its letters drawn in
// that font, and saved again it still names the font as it did.
TEST(MissingFontsWalk, ADrawingOpensInItsFontCopiedUnderCapitals) {
  TwoFontsWindow w("missing_fonts_walk");
  w.ChooseFont(false, QString::fromUtf8(kVectorFontUtf8), "20");
  ETextLine* vector = w.TypeText(w.Dev(CPoint(2000, 2000)), "NOEL");
  ASSERT_NE(vector, nullptr);
  ASSERT_FALSE(vector->IsTrueTypeChar(0));
  const fs::path first = w.box.dir / "enseigne.ovn";
  {
    ScopedMessageRecorder quiet;
    w.SaveAs(first);
  }
  w.VectorFontGone();
  fs::copy_file(fonts::ShippedFontFolder() / "Helve.vlm", w.folder / fs::path(u8"BÂTON NOËL.VLM"));
  fs::copy_file(fonts::ShippedFontFolder() / "Helveind.vlm", w.folder / fs::path(u8"BÂTON NOËLIND.VLM"));
  int windows = 0;
  ModalWatch missing = WhenModal<CFontMissing>([&](CFontMissing* d) {
    ++windows;
    d->StandardButton()->click();
  });
  w.Open(first);
  w.Picture();
  QTest::qWait(800);  // time for a window to come, were it to
  missing.Stop();
  EXPECT_EQ(windows, 0) << "the missing vector font window";
  EXPECT_TRUE(vlm::PendingMissingFonts().empty());
  vector = w.Text("NOEL");
  ASSERT_NE(vector, nullptr);
  EXPECT_GT(w.Ink(w.DeviceBox(w.Live().front())), 50);
  for (int i = 0; i < vector->GetCount(); ++i)
    EXPECT_EQ(CDocFonts::FileNamePart(vector->Char(i).fontName), CString(kVectorFont)) << i;
  const fs::path second = w.box.dir / "enseigne 2.ovn";
  w.SaveAs(second);
  EXPECT_EQ(Count(FileBytes(second), kVectorFont), Count(FileBytes(first), kVectorFont));
}

// The missing vector font window closed (its close box, or Escape):
// the letters of that font are not drawn here, and the drawing saved here
// gives them back on the first computer as they were, at their place and
// size, in their own font.
TEST(MissingFontsWalk, CancellingTheMissingVectorFontWindowLosesNothing) {
  const std::function<void(CFontMissing*)> ways[] = {
      [](CFontMissing* d) { d->close(); },  // the close box
      [](CFontMissing* d) { QTest::keyClick(d, Qt::Key_Escape); },
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(n);
    TwoFontsWindow w("missing_fonts_cancel");
    w.ChooseFont(false, QString::fromUtf8(kVectorFontUtf8), "20");
    ETextLine* vector = w.TypeText(w.Dev(CPoint(2000, 2000)), "NOEL");
    ASSERT_NE(vector, nullptr);
    std::vector<Matrice> placed;
    std::vector<CRect> boxes;
    for (int i = 0; i < vector->GetCount(); ++i) {
      placed.push_back(vector->Char(i).transform);
      boxes.push_back(vector->Char(i).box);
    }
    const fs::path first = w.box.dir / fs::path(u8"Noël " + std::u8string(1, char8_t('0' + n)) + u8".ovn");
    const fs::path second = w.box.dir / fs::path(u8"Noël ailleurs " + std::u8string(1, char8_t('0' + n)) + u8".ovn");
    ++n;
    w.SaveAs(first);
    w.VectorFontGone();
    bool answered = false;
    WhenModal<CFontMissing>(
        [&](CFontMissing* d) {
          way(d);
          answered = true;
        });
    w.Open(first);
    (void)QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
    w.Picture();
    ASSERT_TRUE(answered);
    w.SaveAs(second);
    EXPECT_EQ(Count(FileBytes(second), kVectorFont), Count(FileBytes(first), kVectorFont));

    w.VectorFontBack();
    w.Open(second);
    w.Picture();
    vector = w.Text("NOEL");
    ASSERT_NE(vector, nullptr);
    ASSERT_EQ(vector->GetCount(), static_cast<int>(placed.size()));
    for (int i = 0; i < vector->GetCount(); ++i) {
      EXPECT_EQ(CDocFonts::FileNamePart(vector->Char(i).fontName), CString(kVectorFont)) << i;
      EXPECT_NEAR(vector->Char(i).transform.m02, placed[i].m02, 1) << i;
      EXPECT_NEAR(vector->Char(i).transform.m12, placed[i].m12, 1) << i;
      EXPECT_NEAR(vector->Char(i).transform.m00, placed[i].m00, 1e-9) << i;
      EXPECT_EQ(vector->Char(i).box, boxes[i]) << i;
    }
    EXPECT_GT(w.Ink(w.DeviceBox(w.Live().front())), 50) << "the letters show again";
  }
}

// On the other computer the sign maker gives the letters the replacement
// by choice, in the font window: from then on they are in that font, and
// the drawing saved names it, not the missing one.
TEST(MissingFontsWalk, TheReplacementChosenInTheFontWindowIsTheLettersFontFromThenOn) {
  TwoFontsWindow w("missing_fonts_chosen");
  w.ChooseFont(true, "DejaVu Sans", "20");
  ETextLine* trueType = w.TypeText(w.Dev(CPoint(2000, 6000)), "CAFE");
  ASSERT_NE(trueType, nullptr);
  for (int i = 0; i < trueType->GetCount(); ++i) {
    std::strcpy(trueType->Char(i).lf.lfFaceName, kTrueTypeFace);
    trueType->Char(i).fontName = kTrueTypeFace;
  }
  const fs::path file = w.box.dir / fs::path(u8"Café.ovn");
  w.SaveAs(file);
  {
    ScopedMessageRecorder messages;
    w.Open(file);
    EXPECT_EQ(messages.Count(), 1u);
  }
  trueType = w.Text("CAFE");
  ASSERT_NE(trueType, nullptr);
  const std::string replacement = trueType->Char(0).fontName.GetString();
  ASSERT_EQ(replacement.rfind("DejaVu Sans", 0), 0u) << replacement << ": the first installed font of the test machine";
  CRect c(trueType->Char(0).box);
  c.NormalizeRect();
  w.ClickOn(c.CenterPoint());
  ASSERT_EQ(w.Selected().size(), 1u);
  w.ChooseFont(true, "DejaVu Sans");
  trueType = w.Text("CAFE");
  ASSERT_NE(trueType, nullptr);
  ASSERT_EQ(std::string(trueType->Char(0).fontName.GetString()), replacement) << "the replacement itself chosen";
  const fs::path again = w.box.dir / fs::path(u8"Café choisie.ovn");
  w.SaveAs(again);
  EXPECT_EQ(Count(FileBytes(again), kTrueTypeFace), 0u);
  w.Open(again);
  trueType = w.Text("CAFE");
  ASSERT_NE(trueType, nullptr);
  for (int i = 0; i < trueType->GetCount(); ++i)
    EXPECT_EQ(std::string(trueType->Char(i).lf.lfFaceName), "DejaVu Sans") << i;
}

// The same choice for two letters highlighted with the text tool: those two
// are in the replacement from then on, the others keep their own font.
TEST(MissingFontsWalk, TheReplacementChosenForHighlightedLettersIsTheirFontFromThenOn) {
  TwoFontsWindow w("missing_fonts_highlighted");
  w.ChooseFont(true, "DejaVu Sans", "20");
  ETextLine* trueType = w.TypeText(w.Dev(CPoint(2000, 6000)), "CAFE");
  ASSERT_NE(trueType, nullptr);
  for (int i = 0; i < trueType->GetCount(); ++i) {
    std::strcpy(trueType->Char(i).lf.lfFaceName, kTrueTypeFace);
    trueType->Char(i).fontName = kTrueTypeFace;
  }
  const fs::path file = w.box.dir / fs::path(u8"Café.ovn");
  w.SaveAs(file);
  const std::size_t named = Count(FileBytes(file), kTrueTypeFace);
  {
    ScopedMessageRecorder messages;
    w.Open(file);
  }
  trueType = w.Text("CAFE");
  ASSERT_NE(trueType, nullptr);
  // "AF" dragged over with the text tool, then Ctrl+F.
  w.BarButton(Bar::kToolsPalette, kTextTool)->trigger();
  const CRect a = trueType->Char(1).box, f = trueType->Char(2).box;
  const CPoint from = w.view->View().DocToDev(std::min(a.left, a.right) + 30, (a.top + a.bottom) / 2);
  const CPoint to = w.view->View().DocToDev(std::max(f.left, f.right) - 30, (f.top + f.bottom) / 2);
  w.Drag(QPoint(from.x, from.y), QPoint(to.x, to.y));
  ASSERT_EQ(TextToolObject().FirstSelected(), 1);
  ASSERT_EQ(TextToolObject().LastSelected(), 2);
  const CString replacement = trueType->Char(0).fontName;
  w.ChooseFont(true, "DejaVu Sans");
  trueType = w.Text("CAFE");
  ASSERT_NE(trueType, nullptr);
  for (int i = 1; i <= 2; ++i) ASSERT_EQ(trueType->Char(i).fontName, replacement) << "the replacement itself chosen";
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  const fs::path again = w.box.dir / fs::path(u8"Café en partie.ovn");
  w.SaveAs(again);
  // Each letter names its font twice (face and full name).
  EXPECT_EQ(Count(FileBytes(again), kTrueTypeFace), named - 4);
}

// Opened where both fonts are missing, the standard font taken for the
// vector one: "Fichier > Découpe" cuts the letters as the screen shows
// them, in the replacements, every letter within its text.
TEST(MissingFontsWalk, TheLettersAreCutInTheReplacementsTheScreenShows) {
  TwoFontsWindow w("missing_fonts_cut");
  w.ChooseFont(true, "DejaVu Sans", "20");
  ETextLine* trueType = w.TypeText(w.Dev(CPoint(2000, 6000)), "CAFE");
  ASSERT_NE(trueType, nullptr);
  w.ChooseFont(false, QString::fromUtf8(kVectorFontUtf8), "20");
  ASSERT_NE(w.TypeText(w.Dev(CPoint(2000, 2000)), "NOEL"), nullptr);
  for (int i = 0; i < trueType->GetCount(); ++i) {
    std::strcpy(trueType->Char(i).lf.lfFaceName, kTrueTypeFace);
    trueType->Char(i).fontName = kTrueTypeFace;
  }
  const fs::path file = w.box.dir / fs::path(u8"Café Noël.ovn");
  {
    ScopedMessageRecorder quiet;
    w.SaveAs(file);
  }
  w.VectorFontGone();
  ScopedMessageRecorder messages;
  bool answered = false;
  WhenModal<CFontMissing>(
      [&](CFontMissing* d) {
        d->StandardButton()->click();
        answered = true;
      });
  w.Open(file);
  (void)QTest::qWaitFor([&] { return answered && !QApplication::activeModalWidget(); }, 10000);
  w.Picture();
  ASSERT_TRUE(answered);
  ASSERT_EQ(messages.Count(), 1u);
  ETextLine* cafe = w.Text("CAFE");
  ETextLine* noel = w.Text("NOEL");
  ASSERT_NE(cafe, nullptr);
  ASSERT_NE(noel, nullptr);
  EXPECT_EQ(CDocFonts::FileNamePart(noel->Char(0).fontName), CString("Helve.vlm")) << "shown in the standard font";
  struct Shown {
    const char* text;
    CRect box;
    int letters;
    int closed = 0;
  } shown[] = {{"CAFE", w.Box(w.Live().front()), 4}, {"NOEL", w.Box(w.Live().back()), 4}};
  if (w.Live().front()->GetTextLine() != cafe) std::swap(shown[0].box, shown[1].box);
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  if (cut->weed->isChecked()) QTest::mouseClick(cut->weed, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->weed->height() / 2));
  const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, w.box.dir / "cafe_noel.plt"));
  ASSERT_FALSE(strokes.empty());
  for (const Stroke& st : strokes) {
    const CRect b = BoxOf(st);
    bool inside = false;
    for (Shown& s : shown) {
      const CPoint low = Steps(CPoint(s.box.left, s.box.top)), high = Steps(CPoint(s.box.right, s.box.bottom));
      if (b.left >= low.x - 3 && b.top >= low.y - 3 && b.right <= high.x + 3 && b.bottom <= high.y + 3) {
        inside = true;
        s.closed += st.front() == st.back() ? 1 : 0;
      }
    }
    EXPECT_TRUE(inside) << "a stroke outside the letters: " << b.left << "," << b.top << " " << b.right << ","
                        << b.bottom;
  }
  for (const Shown& s : shown) EXPECT_GE(s.closed, s.letters) << s.text << ": each letter cut round";
  EXPECT_EQ(messages.Count(), 1u) << "the cut asks nothing more";
}

}  // namespace missing_fonts_walk_gui_test
