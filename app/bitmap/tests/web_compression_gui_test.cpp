// Bitmap > Internet > "Compression d'un image " from the main window: the
// selected picture compressed in each web format, shown decoded beside the
// original, saved and read back by Debian's own decoders; a selection
// without a picture goes through a picture made for the occasion that the
// drawing never keeps; closing, a failed write and nothing selected.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/shell/progress_dialog.h"
#include "app/shell/texts.h"
#include "app/bitmap/web_compression_dialog.h"
#include "app/testing/editing_window.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/gui_support.h"
#include "platform/gfx/qt_surface.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/commands/selection_image.h"
#include "raster/widgets/image_place.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;
using kit::web::Format;

namespace {

constexpr unsigned kWebCompression = 33423;
constexpr CommandId kSelectAll = 33090;

// Gradients with a fine texture: what JPEG loses shows.
RasterImage Photo(int w, int h) {
  // Red rises with x and green with y, so at 120 by 90 no two of the 10800 pixels share a colour,
  // and neither a GIF nor a 256 colour PNG can hold them all. Blue jumps by 29 from one pixel to
  // the next, wrapped at 97: the top row begins 80, 109, 138, 167, 99. It stays between 80 and
  // 176, within a byte.
  RasterImage img;
  img.Create(w, h, 24);
  img.SetResolution(72, 72);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixelColor(x, y, RGB((x * 255) / w, (y * 255) / h, ((x * 29 + y * 17) % 97) + 80));
  return img;
}

// Writes the picture as photo.png in the window's own folder, imports that file and returns the
// element made in the document, or null after a failed import, so callers check it before use. A
// second call on the same window would write over the same file.
EBitmap* ImportSelected(EditingWindow& w, const RasterImage& picture) {
  const auto file = w.box.dir / "photo.png";
  EXPECT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  auto* image = ImportImageFile(*w.doc, file, &error);
  EXPECT_NE(image, nullptr) << error.GetString();
  if (!image) return nullptr;
  // Selected by hand only when the import has not left a picture selected. The selection kinds are
  // recomputed after the direct Select, before GetSelectedBitmap is asked again below.
  if (!w.doc->GetSelectedBitmap()) {
    image->Select(TRUE);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  }
  EXPECT_EQ(w.doc->GetSelectedBitmap(), image);
  return image;
}

// A file that cannot be opened gives an empty vector and no failure, so a caller who must tell a
// missing file from an empty one checks that it exists first.
std::vector<std::uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a Debian tool and returns what it printed; *status its exit status.
std::string Shell(const std::string& command, int* status) {
  // Only standard output is read, so callers add 2>&1 to see error messages too. *status is -1
  // when the command cannot be started, else what pclose returns: 0 for a clean exit, 256 for exit
  // code 1. In a pipeline it is the status of the last command, which is why the tests also look
  // at the text.
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  // The output is taken in blocks by their length, so zero bytes in it are kept; the loop ends
  // when fread returns 0.
  char buf[256];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  *status = pclose(p);
  return out;
}

// Enters the full path in the chooser's name field and accepts it with Return, as a user would. It
// returns void because ASSERT_NE can only leave a void function.
void TypeName(QFileDialog* d, const fs::path& file) {
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

// QImage's comparison fails on images of different formats, so both sides are brought to RGB32
// before they are compared.
QImage Shown(QLabel* label) { return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// One window serves all five rounds, since each must open with what the round before it saved. A
// round picks the format in the dialog, keeps copies of the bytes and the decoded picture, saves,
// and then compares the file with those copies and with an outside decoder's answer.
TEST(WebCompressionWindow, SelectedPictureInEachFormatIsShownSavedAndReadByDebianDecoders) {
  EditingWindow w("web-compression-formats");
  const RasterImage photo = Photo(120, 90);
  EBitmap* image = ImportSelected(w, photo);
  ASSERT_NE(image, nullptr);
  const auto drawingBefore = w.doc->StoreToBytes();

  struct Case {
    Format format;
    const char* typed;     // the name typed in the file chooser
    const char* written;   // the file that must appear
    const char* check;     // the Debian decoder's command, %s the file
    const char* expected;  // the start of what it prints
  };
  // A name without an extension gets the format's own ("few" becomes few.png), while "grey.jpeg"
  // keeps the one typed. djpeg writes a header of P6 for colour and P5 for grey; the first 12
  // bytes are that mark, the size, and the first two digits of the maximum value 255.
  const Case cases[] = {
      {Format::Jpeg, "colour", "colour.jpg", "djpeg -pnm '%s' | head -c 12", "P6\n120 90\n25"},
      {Format::GreyJpeg, "grey.jpeg", "grey.jpeg", "djpeg -pnm '%s' | head -c 12", "P5\n120 90\n25"},
      {Format::Png, "true.png", "true.png", "pngcheck '%s'", "OK: "},
      {Format::Png256, "few", "few.png", "pngcheck '%s'", "OK: "},
      {Format::Gif, "web", "web.gif", "giftext '%s' | grep -m1 'Screen Size'",
       "\tScreen Size - Width = 120, Height = 90."},
  };
  // Points at the case saved last, null in the first round, and tells the next round which format
  // the dialog should open with.
  const Case* previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::vector<std::uint8_t> shownBytes;
    RasterImage decoded;
    bool opened = false;
    WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
      opened = true;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      ASSERT_EQ(d->FormatBox()->count(), 5);
      // It opens with the format and quality of the last file saved.
      EXPECT_EQ(d->CurrentFormat(), previous ? previous->format : Format::Jpeg);
      // The first round leaves the quality at 12, typed further down. The same 12 is expected
      // after the PNG rounds too, although their quality box is disabled, so the formats without a
      // quality must not reset it.
      EXPECT_EQ(d->QualityBox()->value(), previous ? 12 : kit::web::kDefaultQuality);
      // Looked up by the format's value, not by position, so the order of the list does not
      // matter. A format not on offer gives index -1, which the check below catches.
      d->FormatBox()->setCurrentIndex(d->FormatBox()->findData(static_cast<int>(c.format)));
      ASSERT_EQ(d->CurrentFormat(), c.format);
      EXPECT_FALSE(d->OriginalView()->pixmap().isNull());
      EXPECT_TRUE(d->ResultView()->isVisible());
      EXPECT_TRUE(d->SizeLabel()->isVisible());
      // The original as it is, the result as decoded again.
      EXPECT_EQ(Shown(d->OriginalView()), ToQImage(photo).convertToFormat(QImage::Format_RGB32));
      // Equality also requires that the panes open at the picture's own size, as a scaled pixmap
      // would have other dimensions.
      EXPECT_EQ(Shown(d->ResultView()), ToQImage(d->Decoded()).convertToFormat(QImage::Format_RGB32));
      EXPECT_EQ(d->Decoded().Width(), 120);
      EXPECT_EQ(d->Decoded().Height(), 90);
      if (kit::web::HasQuality(c.format)) {
        ASSERT_TRUE(d->QualityBox()->isEnabled());
        // The compressed size is read straight after the change, so the dialog has to compress
        // again before setValue returns, not later from a timer.
        d->QualityBox()->setValue(92);
        const std::size_t fine = d->Compressed().size();
        const QString fineText = d->SizeLabel()->text();
        EXPECT_TRUE(fineText.contains(QString::number(fine))) << fineText.toStdString();
        // With the old value selected, the typed digits replace it; otherwise they would be
        // inserted beside the 92. Typing, unlike setValue, also exercises the path a user takes
        // from the box to the slider.
        d->QualityBox()->selectAll();
        QTest::keyClicks(d->QualityBox(), "12");
        EXPECT_EQ(d->QualitySlider()->value(), 12);
        const std::size_t coarse = d->Compressed().size();
        EXPECT_LT(coarse, fine);
        EXPECT_NE(d->SizeLabel()->text(), fineText);
        EXPECT_TRUE(d->SizeLabel()->text().contains(QString::number(coarse)));
        // The losses show in the result pane, not in the original's.
        EXPECT_NE(Shown(d->ResultView()), Shown(d->OriginalView()));
      } else {
        EXPECT_FALSE(d->QualityBox()->isEnabled());
        EXPECT_TRUE(d->SizeLabel()->text().contains(QString::number(d->Compressed().size())));
        // PNG loses nothing, so its two panes match exactly. The two formats of 256 colours must
        // differ, as the photo has far more colours than that.
        if (c.format == Format::Png) EXPECT_EQ(Shown(d->ResultView()), Shown(d->OriginalView()));
        else EXPECT_NE(Shown(d->ResultView()), Shown(d->OriginalView()));
      }
      // Four times larger, whole pixels, both panes.
      d->ZoomBox()->setCurrentIndex(d->ZoomBox()->findData(4));
      // 120 pixels wide times 4 is 480, and 90 high times 4 is 360; one dimension is checked in
      // each pane.
      EXPECT_EQ(d->OriginalView()->pixmap().width(), 480);
      EXPECT_EQ(d->ResultView()->pixmap().height(), 360);
      // Copied before the save, because the dialog is finished afterwards and the checks on the
      // file run outside this handler.
      shownBytes = d->Compressed();
      decoded = d->Decoded();
      // The handler for the file chooser is set before the click: by the time click returns, the
      // chooser has been answered and the file written.
      WhenModal<QFileDialog>([&](QFileDialog* fd) { TypeName(fd, w.box.dir / c.typed); });
      d->SaveButton()->click();
      EXPECT_FALSE(d->isVisible());  // written: the dialog is done
    });
    // The handler above runs during this call. An ASSERT that fails inside it leaves only the
    // handler, so the flag below tells whether the dialog came up at all.
    w.Choose(kWebCompression);
    ASSERT_TRUE(opened);
    const fs::path file = w.box.dir / c.written;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadAll(file), shownBytes);
    RasterImage back;
    // The file is compared with the decoded result and not with the original photo, so the match
    // can be exact even for JPEG.
    ASSERT_EQ(imaging::LoadImage(file, back), imaging::CodecError::None);
    EXPECT_TRUE(back == decoded);
    char command[512];
    // The case's command is the format string and its %s takes the path, quoted for the shell.
    // Command and path together must fit in 511 characters, or snprintf cuts them.
    std::snprintf(command, sizeof command, c.check, file.string().c_str());
    int status = 0;
    const std::string said = Shell(std::string(command) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    // rfind from position 0 gives 0 only when the output begins with the expected text, so
    // whatever the tool prints after it does not matter.
    EXPECT_EQ(said.rfind(c.expected, 0), 0u) << said;
    previous = &c;
  }
  // The picture and the drawing are as they were.
  EXPECT_TRUE(image->m_pImage->m_bitmap == photo);
  EXPECT_EQ(w.doc->StoreToBytes(), drawingBefore);
}

// The size line writes its decimals as the program's language does: "0,7 Ko"
// in French, "0.7 KB" in English (the share of the image too).
TEST(WebCompressionWindow, SizeLineWritesDecimalsAsTheProgramsLanguageDoes) {
  EditingWindow w("web-compression-decimals");
  ASSERT_NE(ImportSelected(w, Photo(60, 40)), nullptr);
  struct Case {
    const char* language;
    const char* unit;
    char point, other;
  };
  // The third column is the decimal sign the line must use, the fourth the one that must not stand
  // between two digits anywhere in it.
  const Case cases[] = {{"fr", " Ko)", ',', '.'}, {"en", " KB)", '.', ','}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    QString text;
    std::size_t bytes = 0;
    WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
      text = d->SizeLabel()->text();
      bytes = d->Compressed().size();
      d->reject();
    });
    // The language is changed only while the dialog is open and set back to French at once, since
    // the test of the failed write expects a French sentence and chooses no language itself.
    SetStringLanguage(c.language);
    w.Choose(kWebCompression);
    SetStringLanguage("fr");
    ASSERT_GT(bytes, 0u);
    // QString::number writes a point whatever the language, so the expected text is made by
    // replacing it: 1536 bytes give "1.5", then "1,5" in French.
    QString kb = QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1);
    kb.replace(QLatin1Char('.'), QLatin1Char(c.point));
    EXPECT_TRUE(text.contains("(" + kb + c.unit)) << text.toStdString();
    // The sign is escaped in the pattern because a bare point would match any character, so that
    // "123" would count as a decimal.
    const QString otherDecimal = QStringLiteral("\\d\\%1\\d").arg(QChar(c.other));
    EXPECT_FALSE(text.contains(QRegularExpression(otherDecimal))) << text.toStdString();
  }
}

// Leaves the dialog in two ways, by its close button after a refused write and by rejecting it
// after a change of format, and compares picture, drawing, modified flag and folder with what they
// were before.
TEST(WebCompressionWindow, ClosingOrAFailedWriteLeavesEverythingAsItWas) {
  EditingWindow w("web-compression-close");
  const RasterImage photo = Photo(60, 40);
  EBitmap* image = ImportSelected(w, photo);
  ASSERT_NE(image, nullptr);
  const auto drawingBefore = w.doc->StoreToBytes();
  const BOOL modifiedBefore = w.doc->IsModified();
  // Counted after the import, so photo.png is included; a partial or temporary file left in the
  // folder would change the count.
  const auto filesBefore = std::distance(fs::directory_iterator(w.box.dir), fs::directory_iterator());

  ScopedMessageRecorder messages;
  bool stillOpen = false;
  WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
    d->FormatBox()->setCurrentIndex(d->FormatBox()->findData(static_cast<int>(Format::Jpeg)));
    d->QualityBox()->setValue(30);
    // Nobody may create files there: the reason is told, the dialog stays.
    WhenModal<QFileDialog>([&](QFileDialog* fd) { TypeName(fd, "/proc/pavrino-web"); });
    d->SaveButton()->click();
    stillOpen = d->isVisible();
    // Closes the dialog that the failed write left open, so that Choose can return. Had the save
    // gone through, stillOpen would be false and the test would fail below.
    d->findChild<QPushButton*>("close")->click();
  });
  w.Choose(kWebCompression);
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(messages.Count(), 1u);
  const std::string text = messages.Last().text.ToUtf8();
  // The name typed had no extension, so the message must show the path with .jpg added, the one
  // the write was tried on.
  EXPECT_EQ(text.rfind("Impossible d'écrire le fichier /proc/pavrino-web.jpg : ", 0), 0u) << text;
  // The text must go on after the colon, so that the reason of the failure is really given.
  EXPECT_GT(text.size(), std::string("Impossible d'écrire le fichier /proc/pavrino-web.jpg : ").size());
  EXPECT_FALSE(fs::exists("/proc/pavrino-web.jpg"));

  // Closed at once, after a change of format.
  WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
    d->FormatBox()->setCurrentIndex(d->FormatBox()->findData(static_cast<int>(Format::Png256)));
    d->reject();
  });
  w.Choose(kWebCompression);

  // Still the one message of the failed write: closing the dialog adds none.
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_TRUE(image->m_pImage->m_bitmap == photo);
  EXPECT_EQ(w.doc->StoreToBytes(), drawingBefore);
  EXPECT_EQ(w.doc->IsModified(), modifiedBefore);
  EXPECT_EQ(std::distance(fs::directory_iterator(w.box.dir), fs::directory_iterator()), filesBefore);
}

// A name typed without the format's extension: the file chooser asked about
// that name, not about the file the extension makes of it, so replacing a
// file of that name is asked before it is written over.
TEST(WebCompressionWindow, FileNamedOnlyThroughTheAddedExtensionIsReplacedOnlyWhenTheUserSaysSo) {
  EditingWindow w("web-compression-replace");
  EBitmap* image = ImportSelected(w, Photo(60, 40));
  ASSERT_NE(image, nullptr);
  const fs::path file = w.box.dir / "sign.jpg";
  const std::vector<std::uint8_t> earlier = {'k', 'e', 'e', 'p'};
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(earlier.data()), static_cast<std::streamsize>(earlier.size()));
  }
  // The answers are given in order: No to the first question, Yes to the second.
  ScopedMessageRecorder messages{IDNO, IDYES};
  // Both flags start at the opposite of what is expected, so the test also fails if the handler
  // does not run.
  bool openAfterNo = false, openAfterYes = true;
  std::vector<std::uint8_t> compressed;
  WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
    d->FormatBox()->setCurrentIndex(d->FormatBox()->findData(static_cast<int>(Format::Jpeg)));
    compressed = d->Compressed();
    WhenModal<QFileDialog>([&](QFileDialog* fd) { TypeName(fd, w.box.dir / "sign"); });
    d->SaveButton()->click();
    // After No the dialog must still be open, which lets the same name be typed again and the
    // question come a second time.
    openAfterNo = d->isVisible();
    WhenModal<QFileDialog>([&](QFileDialog* fd) { TypeName(fd, w.box.dir / "sign"); });
    d->SaveButton()->click();
    openAfterYes = d->isVisible();
    if (openAfterYes) d->reject();
  });
  w.Choose(kWebCompression);
  ASSERT_EQ(messages.Count(), 2u);
  const std::string question = AppText(93561);
  const std::string asked = messages.Messages()[0].text.ToUtf8();
  // The expected question is the program's own text with its %1 replaced by the full path of
  // sign.jpg, so it must name the file that would be replaced, not the "sign" that was typed.
  EXPECT_EQ(asked, question.substr(0, question.find("%1")) + file.string() + question.substr(question.find("%1") + 2));
  EXPECT_EQ(messages.Messages()[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
  EXPECT_TRUE(openAfterNo);
  EXPECT_FALSE(openAfterYes);
  EXPECT_EQ(ReadAll(file), compressed);
  EXPECT_FALSE(fs::exists(w.box.dir / "sign"));
}

// Without a selected picture the command first asks for picture options in CExportImage and then
// opens the web dialog on the picture rendered from the selection. The size of that picture is
// worked out beforehand and compared with the one shown.
TEST(WebCompressionWindow, SelectionWithoutPictureIsCompressedThroughAPictureTheDrawingDoesNotKeep) {
  EditingWindow w("web-compression-selection");
  ASSERT_NE(w.DrawRectangle(QPoint(60, 200), QPoint(160, 260)), nullptr);
  ASSERT_NE(w.DrawRectangle(QPoint(260, 80), QPoint(420, 120)), nullptr);
  w.Choose(kSelectAll);
  const auto live = w.Live();
  ASSERT_EQ(live.size(), 2u);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), nullptr);
  CRect sel = w.doc->GetSelectionBounds(true, 1, true);
  // Bounds may come with their corners swapped; normalised, they give a width and height that are
  // not negative.
  sel.NormalizeRect();
  // These must stay the same numbers as those typed into the options dialog below, or the expected
  // size no longer belongs to the picture rendered.
  SelectionImageOptions o{40, 40, 3, 3, 24};
  int width = 0, height = 0;
  SelectionImageSize(sel.Width(), sel.Height(), o, &width, &height);
  ASSERT_GT(width, 10);
  const auto drawingBefore = w.doc->StoreToBytes();
  const BOOL modifiedBefore = w.doc->IsModified();

  bool asked = false;
  int shownWidth = 0, shownHeight = 0, inkPixels = 0;
  const fs::path file = w.box.dir / "selection.png";
  WhenModal<CExportImage>([&](CExportImage* options) {
    asked = true;
    options->SameBox()->setChecked(false);
    options->XEdit()->setText("40");
    options->YEdit()->setText("40");
    options->BorderXEdit()->setText("3");
    options->BorderYEdit()->setText("3");
    options->BitsButton(4)->click();  // 24 bits
    // Set from within the options handler, before accept, since the web dialog follows the
    // accepted options in the same command.
    WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) {
      d->FormatBox()->setCurrentIndex(d->FormatBox()->findData(static_cast<int>(Format::Png)));
      shownWidth = d->Decoded().Width();
      shownHeight = d->Decoded().Height();
      // Each pixel that differs from the page colour adds one, so an empty render would count 0.
      for (int y = 0; y < shownHeight; ++y)
        for (int x = 0; x < shownWidth; ++x) inkPixels += d->Decoded().GetPixelColor(x, y) != w.doc->m_pageColor;
      WhenModal<QFileDialog>([&](QFileDialog* fd) { TypeName(fd, file); });
      d->SaveButton()->click();
    });
    options->accept();
  });
  w.Choose(kWebCompression);
  ASSERT_TRUE(asked);
  EXPECT_EQ(shownWidth, width);
  EXPECT_EQ(shownHeight, height);
  EXPECT_GT(inkPixels, 20);  // the rectangles' outlines are in the picture
  int status = 0;
  const std::string said = Shell("pngcheck '" + file.string() + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << said;
  EXPECT_NE(said.find(std::to_string(width) + "x" + std::to_string(height)), std::string::npos) << said;

  // The drawing holds the two rectangles only, byte for byte as before.
  EXPECT_EQ(w.Live(), live);
  EXPECT_EQ(w.doc->StoreToBytes(), drawingBefore);
  EXPECT_EQ(w.doc->IsModified(), modifiedBefore);
}

// The window that follows the selection's render is the program's progress
// window: its caption and its Cancel button in the program's language, in
// French and in English (it had no caption at all).
TEST(WebCompressionWindow, RenderOfTheSelectionOffersCancelInTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    // Set before the window is created and undone after it is destroyed, so the window lives
    // wholly in one language.
    LanguageForScope scope(language);
    const std::string name = std::string("web-compression-progress-") + language;
    EditingWindow w(name.c_str());
    ASSERT_NE(w.DrawRectangle(QPoint(60, 200), QPoint(160, 260)), nullptr);
    ASSERT_NE(w.DrawRectangle(QPoint(260, 80), QPoint(420, 120)), nullptr);
    w.Choose(kSelectAll);
    // The render lets events through between elements: its window is looked
    // at then.
    QStringList cancelTexts, captions;
    // The timer only collects texts; they are checked after the command, once the progress window
    // is gone.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = dynamic_cast<CProgressDlg*>(widget); progress && progress->isVisible()) {
          captions << progress->windowTitle();
          cancelTexts << progress->CancelButton()->text();
        }
    });
    WhenModal<CExportImage>([&](CExportImage* options) {
      WhenModal<CWebCompressionDialog>([&](CWebCompressionDialog* d) { d->reject(); });
      // Started just before accept with no delay, so it fires at each pass of the event loop while
      // the render runs.
      watch.start(0);
      options->accept();
    });
    w.Choose(kWebCompression);
    watch.stop();
    // Captions and button texts are added together, so this also proves that the caption loop
    // below has something to check.
    ASSERT_FALSE(cancelTexts.isEmpty()) << language;
    for (const QString& text : cancelTexts) EXPECT_EQ(text.toStdString(), AppText(90205)) << language;
    for (const QString& text : captions) EXPECT_EQ(text.toStdString(), AppText(2026)) << language;
  }
}

// One recorder covers both halves: the message for an empty selection makes the count 1, and
// cancelling the options must leave it at 1.
TEST(WebCompressionWindow, NothingToCompressSaysSoAndCancelledOptionsSayNothing) {
  EditingWindow w("web-compression-none");
  ScopedMessageRecorder messages;
  // Any web dialog that opens is noted and closed.
  bool webOpened = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Closing the dialog here keeps a wrongly opened one from blocking the test in its modal loop;
    // the flag then makes the test fail.
    if (auto* d = dynamic_cast<CWebCompressionDialog*>(QApplication::activeModalWidget())) {
      webOpened = true;
      d->reject();
    }
  });
  watch.start(5);
  // Nothing selected: "Sélectionnez une image."
  w.Choose(kWebCompression);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(2557));
  EXPECT_FALSE(webOpened);

  // A rectangle selected, its picture options cancelled: no picture, no word.
  ASSERT_NE(w.DrawRectangle(QPoint(60, 200), QPoint(160, 260)), nullptr);
  w.Choose(kSelectAll);
  const auto drawingBefore = w.doc->StoreToBytes();
  bool asked = false;
  WhenModal<CExportImage>([&](CExportImage* options) {
    asked = true;
    options->reject();
  });
  w.Choose(kWebCompression);
  EXPECT_TRUE(asked);
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_FALSE(webOpened);
  watch.stop();
  EXPECT_EQ(w.doc->StoreToBytes(), drawingBefore);
}

// The dialog is built directly on a record, without a main window, and is not shown.
TEST(WebCompressionWindow, OptionWordDecidesWhatTheDialogOffersAndShows) {
  Sandbox box("web-compression-options");
  RasterImage photo = Photo(40, 30);
  struct Case {
    std::int32_t options;
    int formats;
    bool result, sizes, save;
  };
  // The last row offers no format: the panes and the size line stay, but there is nothing
  // compressed and nothing to save.
  const Case cases[] = {
      {kit::web::kCommandOptions, 5, true, true, true},
      {kit::web::kOfferPng | kit::web::kShowSizes, 1, false, true, true},
      {kit::web::kOfferJpeg | kit::web::kShowResult, 1, true, false, true},
      {kit::web::kOfferGif | kit::web::kShowResult | kit::web::kShowSizes, 1, true, true, true},
      {kit::web::kShowResult | kit::web::kShowSizes, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    kit::Record record = kit::web::Open(photo);
    // The word is set before the dialog is built from the record. The record is declared first, so
    // it outlives the dialog that was given its address.
    record.at(kit::web::kOptionsWord) = c.options;
    CWebCompressionDialog d(nullptr, &record);
    EXPECT_EQ(d.FormatBox()->count(), c.formats);
    // isVisible would be false for every widget of a dialog not shown; isHidden tells which were
    // hidden on purpose. The result pane counts as shown only if its surrounding area is not
    // hidden either.
    EXPECT_EQ(!d.ResultView()->isHidden() && !d.findChild<QWidget*>("resultArea")->isHidden(), c.result);
    EXPECT_EQ(!d.SizeLabel()->isHidden(), c.sizes);
    EXPECT_EQ(d.SaveButton()->isEnabled(), c.save);
    EXPECT_EQ(d.Compressed().empty(), !c.save);
    // Closing writes nothing into the record.
    d.reject();
    EXPECT_EQ(record.at(kit::web::kSavedWord), 0);
    EXPECT_EQ(record.at(kit::web::kFormatWord), 0);
  }
}

// A zoom that would make the shown picture too large to hold (over 2^26
// pixels, or a side over 32767) is not offered: stepping through the zooms
// from the keyboard passes over it.
TEST(WebCompressionWindow, ZoomsTooLargeForThePictureAreNotOffered) {
  Sandbox box("web-compression-zooms");
  struct Case {
    int width, height;
    std::vector<int> offered;  // the zoom factors offered after Fit
  };
  // 9000 wide fits at 2 (18000) but not at 4 (36000, over 32767), and 20000 fails already at 2.
  // For 2100 by 4100 the area decides: 34440000 pixels at 2 are under 2^26 (67108864), 137760000
  // at 4 are over.
  const Case cases[] = {
      {300, 200, {1, 2, 4}},
      {9000, 8, {1, 2}},
      {20000, 6, {1}},
      {2100, 4100, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    RasterImage picture;
    ASSERT_TRUE(picture.Create(c.width, c.height, 24));
    picture.Fill(RGB(200, 120, 40));
    kit::Record record = kit::web::Open(picture);
    record.at(kit::web::kFormatWord) = static_cast<int>(Format::Png);
    CWebCompressionDialog d(nullptr, &record);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QComboBox* zoom = d.ZoomBox();
    zoom->setFocus();
    std::vector<int> reached;
    // Four presses are more than the three factors at most on offer. At the end of the list Down
    // changes nothing, so a repeated factor is not recorded again.
    for (int step = 0; step < 4; ++step) {
      QTest::keyClick(zoom, Qt::Key_Down);
      const int z = zoom->currentData().toInt();
      if (reached.empty() || reached.back() != z) reached.push_back(z);
      // Checked at each stop, so a factor that is offered must also yield pixmaps of the full
      // size; a null pixmap would have width 0.
      EXPECT_EQ(d.OriginalView()->pixmap().width(), c.width * z);
      EXPECT_EQ(d.ResultView()->pixmap().height(), c.height * z);
    }
    EXPECT_EQ(reached, c.offered);
    d.reject();
  }
}

