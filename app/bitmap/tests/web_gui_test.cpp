// The selection as a web picture and the screen capture, from the main
// window: Bitmap > Internet > "Création" answered in its dialog writes a JPEG
// under the "Images" folder (with its page when asked, asking before
// replacing, refusing to write outside), or puts the picture on the
// clipboard; File > "Capture d'écran" and Alt+C put the window's picture on
// the clipboard and bring the window back maximised.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <fstream>
#include <sstream>

#include "app/shell/error_log.h"
#include "app/bitmap/web_commands.h"
#include "app/testing/editing_window.h"
#include "app/testing/file_windows.h"
#include "app/testing/program_language.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "view/tests/view_test_support.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kInk = RGB(200, 30, 40);

bool Near(COLORREF c, COLORREF want, int tolerance = 24) {
  return std::abs(GetRValue(c) - GetRValue(want)) <= tolerance &&
         std::abs(GetGValue(c) - GetGValue(want)) <= tolerance && std::abs(GetBValue(c) - GetBValue(want)) <= tolerance;
}

// A selected red filled square without outline.
EPath* AddSelectedSquare(SDoc& doc, int x, int y, int side) {
  EPath* p = MakeSquare(x, y, side);
  p->SetBrushStyle(BS_SOLID, 0);
  p->SetBrushColor(kInk, 0);
  p->SetPenColor(kInk, 0);
  p->SetPenWidth(0, 0);
  doc.AddElement(p, false);
  p->Select(TRUE);
  doc.RecomputeSelectionKinds(doc.m_elements);
  return p;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Answers the web dialog: the borders, the page box and the file box.
void AnswerWebDialog(bool* asked, int borderX, int borderY, bool page, bool toFile) {
  WhenModal<CDlgWebExport>([=](CDlgWebExport* dlg) {
    *asked = true;
    dlg->findChild<QLineEdit*>("edit4099")->setText(QString::number(borderX));
    dlg->findChild<QLineEdit*>("edit4061")->setText(QString::number(borderY));
    if (page != dlg->CreatePageBox()->isChecked()) dlg->CreatePageBox()->click();
    if (toFile != dlg->WriteToFileBox()->isChecked()) dlg->WriteToFileBox()->click();
    dlg->accept();
  });
}

}  // namespace

TEST(WebImageInTheWindow, CreationWritesTheJpegAndItsPageUnderTheProgramFolder) {
  EditingWindow d("web_create");
  AddSelectedSquare(*d.doc, 10000, 10000, 10000);  // one inch
  const auto before = d.doc->StoreToBytes();
  const std::filesystem::path site = Folders().program;
  ASSERT_FALSE(site.empty());
  std::filesystem::remove_all(site / "Images");
  std::filesystem::remove(site / "Web.html");

  ASSERT_NE(d.MenuAction(cmd::kCreateWebImage), nullptr);
  EXPECT_TRUE(d.MenuAction(cmd::kCreateWebImage)->isEnabled());
  bool asked = false;
  AnswerWebDialog(&asked, 3, 2, true, true);
  d.Choose(cmd::kCreateWebImage);
  ASSERT_TRUE(asked);

  const int dpi = d.view->logicalDpiX();
  const auto jpeg = site / "Images" / "Web.jpg";
  imaging::ImageFileInfo info;
  ASSERT_EQ(imaging::ReadImageInfo(jpeg, info), imaging::CodecError::None);
  EXPECT_EQ(info.format, imaging::ImageFormat::Jpeg);
  RasterImage picture;
  ASSERT_EQ(imaging::LoadImage(jpeg, picture), imaging::CodecError::None);
  EXPECT_EQ(picture.Width(), dpi + 3);   // (2 dpi + 2 x 3) / 2
  EXPECT_EQ(picture.Height(), dpi + 2);  // (2 dpi + 2 x 2) / 2
  EXPECT_TRUE(Near(picture.GetPixelColor(picture.Width() / 2, picture.Height() / 2), kInk));
  EXPECT_TRUE(Near(picture.GetPixelColor(0, 0), d.doc->m_pageColor));
  EXPECT_TRUE(Near(picture.GetPixelColor(picture.Width() - 1, picture.Height() - 1), d.doc->m_pageColor));
  // The page names the picture relatively, with its size and place.
  const std::string page = Read(site / "Web.html");
  const std::string img = "<IMG SRC= Images/Web.jpg HEIGHT=" + std::to_string(picture.Height()) +
                          " WIDTH=" + std::to_string(picture.Width()) + " ALIGN=TOP BORDER=0 HSPACE=" +
                          std::to_string(dpi) + " VSPACE=" + std::to_string(dpi) + ">";
  EXPECT_NE(page.find(img), std::string::npos) << page;
  // Nothing was added to the drawing and nothing moved.
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // Again: the existing picture is only replaced when the user says so.
  {
    ScopedMessageRecorder messages({IDNO});
    const auto stamp = std::filesystem::last_write_time(jpeg);
    AnswerWebDialog(&asked, 10, 10, false, true);
    d.Choose(cmd::kCreateWebImage);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_GE(messages.Last().text.Find(CStringFromPath(jpeg)), 0);  // the whole name, whatever its letters
    EXPECT_EQ(std::filesystem::last_write_time(jpeg), stamp);
    ASSERT_EQ(imaging::LoadImage(jpeg, picture), imaging::CodecError::None);
    EXPECT_EQ(picture.Width(), dpi + 3);
  }
  {
    ScopedMessageRecorder messages({IDYES});
    AnswerWebDialog(&asked, 10, 10, false, true);
    d.Choose(cmd::kCreateWebImage);
    EXPECT_EQ(messages.Count(), 1u);
    ASSERT_EQ(imaging::LoadImage(jpeg, picture), imaging::CodecError::None);
    EXPECT_EQ(picture.Width(), dpi + 10);
  }

  // With nothing selected the command is greyed.
  d.doc->DeselectAll(&d.view->View());
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  EXPECT_FALSE(d.MenuAction(cmd::kCreateWebImage)->isEnabled());
}

// The page put in a folder of the user's own with "Parcourir", both named
// with accents, blanks and an apostrophe: the page is written there under
// the name chosen (its ending made ".html"), and the picture it names,
// read from the page as a browser reads it, is there beside it, a JPEG of
// the size the page gives.
TEST(WebImageInTheWindow, APageInAFolderChosenWithAccentsNamesAPictureThatIsThere) {
  EditingWindow d("web_chosen_folder");
  AddSelectedSquare(*d.doc, 10000, 10000, 10000);
  const std::filesystem::path site = d.box.dir / "Mon site d'été";
  std::filesystem::create_directories(site);
  const std::filesystem::path chosen = site / "Vitrine à Noël.htm";
  bool asked = false;
  FileWindowSeen seen;
  WhenModal<CDlgWebExport>([&](CDlgWebExport* dlg) {
    asked = true;
    if (!dlg->CreatePageBox()->isChecked()) dlg->CreatePageBox()->click();
    ASSERT_TRUE(dlg->BrowseButton()->isEnabled());
    NextFileWindow(seen, chosen);
    QTest::mouseClick(dlg->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(dlg->PagePathEdit()->text().toStdString(), (site / "Vitrine à Noël.html").string());
    dlg->accept();
  });
  d.Choose(cmd::kCreateWebImage);
  ASSERT_TRUE(asked);
  const std::filesystem::path page = site / "Vitrine à Noël.html";
  ASSERT_TRUE(std::filesystem::exists(page));
  const std::string html = Read(page);
  // The picture's name as the page gives it, relative to the page.
  const std::string tag = "<IMG SRC=";
  const std::size_t at = html.find(tag);
  ASSERT_NE(at, std::string::npos) << html;
  std::size_t from = html.find_first_not_of(' ', at + tag.size());
  const std::size_t to = html.find_first_of(" >", from);
  const std::string source = html.substr(from, to - from);
  const std::filesystem::path picture = page.parent_path() / std::filesystem::path(source);
  ASSERT_TRUE(std::filesystem::exists(picture)) << source;
  imaging::ImageFileInfo info;
  ASSERT_EQ(imaging::ReadImageInfo(picture, info), imaging::CodecError::None);
  EXPECT_EQ(info.format, imaging::ImageFormat::Jpeg);
  EXPECT_NE(html.find("WIDTH=" + std::to_string(info.width) + " "), std::string::npos) << html;
  EXPECT_NE(html.find("HEIGHT=" + std::to_string(info.height) + " "), std::string::npos) << html;
}

TEST(WebImageInTheWindow, WithoutFileThePictureGoesToTheClipboardAndNoFolderIsMade) {
  EditingWindow d("web_clipboard");
  AddSelectedSquare(*d.doc, 0, 0, 20000);  // two inches
  const std::filesystem::path site = Folders().program;
  std::filesystem::remove_all(site / "Images");
  QGuiApplication::clipboard()->clear();
  bool asked = false;
  AnswerWebDialog(&asked, 0, 0, false, false);
  d.Choose(cmd::kCreateWebImage);
  ASSERT_TRUE(asked);
  const QImage held = QGuiApplication::clipboard()->image();
  const int dpi = d.view->logicalDpiX();
  ASSERT_FALSE(held.isNull());
  EXPECT_EQ(held.width(), 2 * dpi);
  EXPECT_EQ(held.height(), 2 * dpi);
  const QColor centre = held.pixelColor(dpi, dpi);
  EXPECT_TRUE(Near(RGB(centre.red(), centre.green(), centre.blue()), kInk, 2));
  EXPECT_FALSE(std::filesystem::exists(site / "Images"));

  // Edit > Paste makes it an image of the drawing, at its size.
  const size_t before = d.doc->m_elements.size();
  d.Choose(cmd::kEditPaste);
  ASSERT_EQ(d.doc->m_elements.size(), before + 1);
  auto* pasted = dynamic_cast<EBitmap*>(d.doc->m_elements.back());
  ASSERT_NE(pasted, nullptr);
  EXPECT_TRUE(pasted->IsSelected());
  EXPECT_EQ(pasted->m_pImage->m_bitmap.Width(), 2 * dpi);
  EXPECT_EQ(pasted->m_pImage->m_bitmap.GetPixelColor(dpi, dpi), RGB(centre.red(), centre.green(), centre.blue()));
  CRect b;
  pasted->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EXPECT_NEAR(b.Width(), 20000, 150);  // two inches, as drawn
  // One undo step takes it away.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(d.doc->m_elements.size() == before || d.doc->m_elements.back()->m_erased);
}

// The log is Windows-1252 text as the program's other texts are: a program
// folder whose name has accents (the user's home, "Hélène") is logged with
// them, not as the bytes of another encoding. The line is in the program's
// language (it was French for an English user too).
TEST(WebImageInTheWindow, AWriteRefusedIsLoggedWithTheFileAndReported) {
  struct Case {
    const char* name;
    const char* language;
    const char* logged;  // the line's words before the file's name
  };
  const Case cases[] = {{"web_refused", "fr", "Erreur d'enregistrement fichier "},
                        {"web_refused_H\xC3\xA9l\xC3\xA8ne", "fr", "Erreur d'enregistrement fichier "},
                        {"web_refused_en", "en", "Error saving the file "},
                        {"web_refused_en_H\xC3\xA9l\xC3\xA8ne", "en", "Error saving the file "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InLanguage language(c.language);
    EditingWindow d(c.name);
    AddSelectedSquare(*d.doc, 0, 0, 10000);
    const std::filesystem::path site = Folders().program;
    std::filesystem::remove_all(site / "Images");
    std::ofstream(site / "Images") << "a file where the folder should be";
    const auto log = d.box.dir / "errors.log";
    ErrorLog::SetFile(log);
    ScopedMessageRecorder messages;
    bool asked = false;
    AnswerWebDialog(&asked, 0, 0, false, true);
    d.Choose(cmd::kCreateWebImage);
    ErrorLog::SetFile({});
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringIdIn(2715, c.language));
    const std::string raw = Read(log);
    const std::vector<std::uint8_t> bytes(raw.begin(), raw.end());
    std::string logged, line;
    for (std::size_t at = 0; at < bytes.size() && DecodeLogLine(bytes, at, line);) logged += line + "\n";
    const std::string file = CString::FromUtf8((site / "Images" / "Web.jpg").string()).GetString();
    EXPECT_NE(logged.find(c.logged + file + ". Web code "), std::string::npos) << logged;
    std::filesystem::remove(site / "Images");
  }
}

// A picture that cannot be made (borders that leave nothing to draw or
// make it larger than any picture, a selection without height) is reported
// with the command's failure message; nothing is written, no folder made, the
// drawing unchanged.
TEST(WebImageInTheWindow, APictureThatCannotBeMadeIsReportedAndNothingIsWritten) {
  struct Case {
    const char* what;
    bool line;  // a horizontal line instead of a square
    int borderX, borderY;
  };
  const Case cases[] = {
      {"negative borders", false, -1000, -1000},
      {"borders too large", false, 40000, 10},
      {"a horizontal line", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditingWindow d("web_not_made");
    if (c.line) {
      EPath* line = MakePolyline({CPoint(0, 5000), CPoint(20000, 5000)});
      d.doc->AddElement(line, false);
      line->Select(TRUE);
      d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    } else {
      AddSelectedSquare(*d.doc, 0, 0, 10000);
    }
    const auto before = d.doc->StoreToBytes();
    const std::filesystem::path site = Folders().program;
    std::filesystem::remove_all(site / "Images");
    std::filesystem::remove(site / "Web.html");
    ScopedMessageRecorder messages;
    bool asked = false;
    AnswerWebDialog(&asked, c.borderX, c.borderY, true, true);
    d.Choose(cmd::kCreateWebImage);
    ASSERT_TRUE(asked);
    ASSERT_EQ(messages.Count(), 1u) << "the command ended without a word";
    EXPECT_EQ(messages.Last().text, LoadStringId(2715));
    EXPECT_FALSE(std::filesystem::exists(site / "Images"));
    EXPECT_FALSE(std::filesystem::exists(site / "Web.html"));
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

TEST(WebImageInTheWindow, RequestsLeavingTheImagesFolderWriteNothing) {
  EditingWindow d("web_escape");
  AddSelectedSquare(*d.doc, 0, 0, 10000);
  const auto site = d.box.dir / "site";
  std::filesystem::create_directories(site);
  for (const char* image : {"Images/../Web.jpg", "../outside.jpg", "Images/../../outside.jpg"}) {
    ScopedMessageRecorder messages;
    WebImageRequest r;
    r.folder = site;
    r.imagePath = image;
    EXPECT_EQ(DeliverWebImage(*d.doc, r), WebImageResult::Failed) << image;
    EXPECT_EQ(messages.Count(), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(site / "Web.jpg"));
  EXPECT_FALSE(std::filesystem::exists(d.box.dir / "outside.jpg"));
}

TEST(ScreenCaptureInTheWindow, AltCPutsTheWindowOnTheClipboardAndMaximisesIt) {
  EditingWindow d("web_capture");
  AddSelectedSquare(*d.doc, 10000, 10000, 30000);
  d.view->RedrawAll();
  d.frame->showNormal();
  QApplication::processEvents();
  ASSERT_FALSE(d.frame->isMaximized());
  EXPECT_EQ(GetProfileInt("Preference", "TimerCap", -1), static_cast<UINT>(-1));
  QGuiApplication::clipboard()->clear();
  QElapsedTimer clock;
  clock.start();
  d.Key(Qt::Key_C, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_GE(clock.elapsed(), 500);
  EXPECT_EQ(GetProfileInt("Preference", "TimerCap", 0), 500u);
  EXPECT_TRUE(d.frame->isMaximized());
  const QImage shot = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(shot.isNull());
  QScreen* screen = d.frame->screen();
  EXPECT_EQ(shot.size(), screen->geometry().size());
  // The red square the view shows is in the picture, where the view is.
  const CPoint middle = d.view->View().DocToDev(25000, 25000);
  const QPoint at = d.view->mapTo(d.frame, QPoint(middle.x, middle.y)) + d.frame->geometry().topLeft();
  const QColor c = shot.pixelColor(at);
  EXPECT_TRUE(Near(RGB(c.red(), c.green(), c.blue()), kInk, 8)) << c.name().toStdString();

  // Pasted, the capture is an image of the drawing.
  const size_t count = d.doc->m_elements.size();
  d.Key(Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(d.doc->m_elements.size(), count + 1);
  auto* pasted = dynamic_cast<EBitmap*>(d.doc->m_elements.back());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->m_pImage->m_bitmap.Width(), shot.width());
  EXPECT_EQ(pasted->m_pImage->m_bitmap.Height(), shot.height());

  // From the File menu too; a stored delay is kept.
  WriteProfileInt("Preference", "TimerCap", 50);
  EXPECT_EQ(ScreenCaptureDelay(), 50);
  QGuiApplication::clipboard()->clear();
  d.Choose(cmd::kScreenCapture);
  EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
  EXPECT_EQ(GetProfileInt("Preference", "TimerCap", 0), 50u);
}
