// Drawing the selection into an image from the main window: a filled square
// selected over an image and Alt+S, the pixels under it changed, Ctrl+Z and
// Ctrl+Y, kept through a save and reopen; Bitmap > "Joindre la sélection"
// and a click on the image; the selection turned into a new image through
// Bitmap > "Convertir en image"; the ruler scale made active from the
// context menu; the Scalora tool started by its command and a picture
// calibrated with the ruler chosen in its dialog; sound comments attached through the file dialog, saved,
// reopened and removed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>

#include "app/bitmap/merge_commands.h"
#include "app/shell/progress_dialog.h"
#include "app/settings/scalora_dialog.h"
#include "app/testing/editing_window.h"
#include "elements/display_settings.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "raster/commands/merge_tool.h"
#include "raster/raster_settings.h"
#include "raster/tools/tool_scalora.h"
#include "view/tests/view_test_support.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kSky = RGB(90, 160, 220), kInk = RGB(200, 30, 40);

std::vector<EBitmap*> Images(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

// A sky-blue picture of 80 x 40 pixels at 20 pixels an inch (500 units a
// pixel), put into the drawing through File > Open.
EBitmap* OpenSky(EditingWindow& d) {
  RasterImage img;
  img.Create(80, 40, 24);
  img.SetResolution(20, 20);
  img.Fill(kSky);
  const auto png = d.box.dir / "sky.png";
  EXPECT_EQ(imaging::SaveImage(png, img, imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  const auto images = Images(*d.doc);
  return images.empty() ? nullptr : images.front();
}

// A red filled square without outline, unselected, on top of the drawing.
EPath* AddSquare(SDoc& doc, int x, int y, int side) {
  EPath* p = MakeSquare(x, y, side);
  p->SetBrushStyle(BS_SOLID, 0);
  p->SetBrushColor(kInk, 0);
  p->SetPenColor(kInk, 0);
  p->SetPenWidth(0, 0);
  doc.AddElement(p, false);
  return p;
}

int InkPixels(EBitmap* image) {
  const RasterImage& px = image->m_pImage->m_bitmap;
  int n = 0;
  for (int y = 0; y < px.Height(); ++y)
    for (int x = 0; x < px.Width(); ++x) n += px.GetPixelColor(x, y) == kInk;
  return n;
}

void TypeFileName(QFileDialog* dlg, const std::filesystem::path& file) {
  auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

TEST(MergeInTheWindow, AltSDrawsTheSelectedSquareIntoTheImageUndoablyAndIsSaved) {
  EditingWindow d("merge_alt_s");
  EBitmap* image = OpenSky(d);
  ASSERT_NE(image, nullptr);
  CRect b;
  image->GetBounds(&b, FALSE);
  b.NormalizeRect();
  // A square of 10 x 10 pixels from pixel (20, 10) of the picture.
  const int left = b.left + 20 * 500, top = b.bottom - 10 * 500;
  EPath* square = AddSquare(*d.doc, left, top - 5000, 5000);
  d.view->RedrawAll();
  // Selected with a rubber band around it, drawn from above the picture (a
  // press on the picture would take the picture; it is larger than the band:
  // left alone).
  const CPoint from = d.view->View().DocToDev(left - 1000, b.bottom + 2000);
  const CPoint to = d.view->View().DocToDev(left + 6000, top - 6000);
  d.Drag(QPoint(from.x, from.y), QPoint(to.x, to.y));
  ASSERT_TRUE(square->IsSelected());
  ASSERT_FALSE(image->IsSelected());

  const auto before = d.doc->StoreToBytes();
  d.Key(Qt::Key_S, Qt::AltModifier);
  image = Images(*d.doc).front();
  const RasterImage& px = image->m_pImage->m_bitmap;
  EXPECT_EQ(px.GetPixelColor(25, 15), kInk);   // inside the square
  EXPECT_EQ(px.GetPixelColor(10, 15), kSky);   // left of it
  EXPECT_EQ(px.GetPixelColor(25, 30), kSky);   // below it
  EXPECT_EQ(px.GetPixelColor(25, 5), kSky);    // above it
  const int inked = InkPixels(image);
  EXPECT_GE(inked, 64);
  EXPECT_LE(inked, 144);
  // The square stays in the drawing, selected.
  EXPECT_FALSE(square->m_erased);
  EXPECT_TRUE(square->IsSelected());
  EXPECT_GE(d.doc->GetUndoMenuText().Find("Transformation"), 0) << d.doc->GetUndoMenuText().GetString();

  // Ctrl+Z gives the image back; Ctrl+Y the merge again.
  d.frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  const auto merged = d.doc->StoreToBytes();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(InkPixels(Images(*d.doc).front()), 0);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), merged);

  // Saved and opened again: the merged pixels stay.
  const auto file = d.box.dir / "merged.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_EQ(Images(reopened).size(), 1u);
  EXPECT_EQ(InkPixels(Images(reopened).front()), inked);
  EXPECT_EQ(Images(reopened).front()->m_pImage->m_bitmap.GetPixelColor(25, 15), kInk);
}

TEST(MergeInTheWindow, TheMenuToolMergesIntoTheImageClickedAndSecondChoiceBringsBackTheBar) {
  EditingWindow d("merge_tool");
  EBitmap* image = OpenSky(d);
  ASSERT_NE(image, nullptr);
  CRect b;
  image->GetBounds(&b, FALSE);
  b.NormalizeRect();
  EPath* square = AddSquare(*d.doc, b.left + 2000, b.top + 2000, 3000);
  square->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  // The button of the Bitmap bar is the menu's command.
  ASSERT_NE(d.BarButton(Bar::kBitmapTools, cmd::kJoinSelectionTool), nullptr);

  d.Choose(cmd::kJoinSelectionTool);
  EXPECT_EQ(GetCurrentToolId(), kToolMerge);
  EXPECT_TRUE(d.MenuAction(cmd::kJoinSelectionTool)->isChecked());
  // Released beside the image: the message, nothing drawn.
  ScopedMessageRecorder messages;
  const CPoint outside = d.view->View().DocToDev(b.right + 3000, b.bottom - 3000);
  d.Click(QPoint(outside.x, outside.y));
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(InkPixels(image), 0);
  // Released on the image: the square goes into it.
  const CPoint on = d.view->View().DocToDev(b.right - 3000, b.bottom - 3000);
  d.Click(QPoint(on.x, on.y));
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_GT(InkPixels(Images(*d.doc).front()), 20);

  d.frame->ShowControlBar(Bar::kBitmapTools, false);
  ASSERT_FALSE(d.frame->ToolBar(Bar::kBitmapTools)->isVisible());
  d.Choose(cmd::kJoinSelectionTool);
  EXPECT_EQ(GetCurrentToolId(), kToolMerge);
  EXPECT_TRUE(d.frame->ToolBar(Bar::kBitmapTools)->isVisible());
}

TEST(MergeInTheWindow, ConvertToImageAddsARenderedImageBesideTheSelection) {
  EditingWindow d("merge_convert");
  EPath* square = AddSquare(*d.doc, 10000, 10000, 10000);  // one inch
  square->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  bool asked = false;
  WhenModal<CExportImage>([&](CExportImage* dlg) {
    asked = true;
    dlg->SameBox()->setChecked(false);
    dlg->XEdit()->setText("40");
    dlg->YEdit()->setText("40");
    dlg->BorderXEdit()->setText("4");
    dlg->BorderYEdit()->setText("4");
    dlg->BitsButton(4)->click();  // 24 bits
    dlg->accept();
  });
  d.Choose(cmd::kConvertToImage);
  ASSERT_TRUE(asked);
  const auto images = Images(*d.doc);
  ASSERT_EQ(images.size(), 1u);
  const RasterImage& px = images.front()->m_pImage->m_bitmap;
  EXPECT_EQ(px.Width(), 48);
  EXPECT_EQ(px.Height(), 48);
  EXPECT_EQ(px.GetPixelColor(24, 24), kInk);
  EXPECT_EQ(px.GetPixelColor(1, 1), d.doc->m_pageColor);
  EXPECT_TRUE(images.front()->IsSelected());
  EXPECT_TRUE(square->IsSelected());
  CRect ib;
  images.front()->GetBounds(&ib, FALSE);
  ib.NormalizeRect();
  EXPECT_EQ(ib.left, 20000 + 1000 + 1000);  // right of the bordered square
}

// A selection of ten thousand squares turned into an image: the render's
// progress window takes the events in now and then, not twice at each
// square, and its Cancel leaves the drawing as it was.
TEST(MergeInTheWindow, ConvertToImageOfTenThousandSquaresDoesNotHoldTheProgram) {
  EditingWindow d("merge_convert_large");
  for (int i = 0; i < 10000; ++i) AddSquare(*d.doc, (i % 100) * 300, (i / 100) * 300, 200)->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto answer = [](CExportImage* dlg) {
    dlg->SameBox()->setChecked(false);
    dlg->XEdit()->setText("20");
    dlg->YEdit()->setText("20");
    dlg->BitsButton(4)->click();  // 24 bits
    dlg->accept();
  };

  // Cancel pressed as soon as the window takes events in, with its window
  // shown at once.
  const std::size_t elements = d.doc->m_elements.size();
  bool cancelled = false;
  WhenModal<CExportImage>([&](CExportImage* dlg) {
    answer(dlg);
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) {
          QTest::keyClick(progress, Qt::Key_Escape);
          cancelled = true;
        }
    });
  });
  d.Choose(cmd::kConvertToImage);
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(Images(*d.doc).empty());
  EXPECT_EQ(d.doc->m_elements.size(), elements);

  // A timer of no delay counts the passes of the event loop.
  int passes = 0;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
  WhenModal<CExportImage>([&](CExportImage* dlg) {
    answer(dlg);
    counter.start();
  });
  d.Choose(cmd::kConvertToImage);
  counter.stop();
  EXPECT_EQ(Images(*d.doc).size(), 1u);
  EXPECT_GT(passes, 0);
  // Twice a square made 20000.
  EXPECT_LT(passes, 2000);
}

// The image options that Convert to image asks for name the resolution's
// two fields as each language writes a colon: "X :" and "Y :" in French,
// "X:" and "Y:" in English (where they stood beside "Border X:").
TEST(MergeInTheWindow, ConvertToImageOptionsWriteTheColonAsTheirLanguageDoes) {
  struct Case {
    const char* language;
    const char* x;
    const char* y;
  };
  for (const Case& c : {Case{"fr", "X :", "Y :"}, Case{"en", "X:", "Y:"}}) {
    SCOPED_TRACE(c.language);
    FrenchAfter restore;
    App();  // the application first: it starts in French
    SetStringLanguage(c.language);
    EditingWindow d((std::string("merge_convert_colon_") + c.language).c_str());
    EPath* square = AddSquare(*d.doc, 10000, 10000, 10000);
    square->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    QStringList labels;
    WhenModal<CExportImage>([&](CExportImage* dlg) {
      for (QLabel* l : dlg->findChildren<QLabel*>())
        if (l->isVisibleTo(dlg)) labels << l->text();
      dlg->reject();
    });
    d.Choose(cmd::kConvertToImage);
    EXPECT_TRUE(labels.contains(c.x)) << labels.join(" | ").toStdString();
    EXPECT_TRUE(labels.contains(c.y)) << labels.join(" | ").toStdString();
  }
}

TEST(MergeInTheWindow, RulerScaleAndSoundCommentsFromTheWindow) {
  EditingWindow d("merge_notes");
  const std::filesystem::path savedMedia = RasterMediaFolder();
  SetRasterMediaFolder(d.box.dir / "Media");
  EBitmap* image = OpenSky(d);
  ASSERT_NE(image, nullptr);
  image->m_pImage->m_rulerScale = 4.0;
  image->m_pImage->m_rulerUnit = 2;
  image->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);

  // Context menu > "Mode Ligne-cote": the image's scale is the active one.
  MagicRulerScale = 0.0;
  d.ChooseInContext(2179, cmd::kDimensionLineMode);
  EXPECT_EQ(MagicRulerScale, 4.0);
  EXPECT_EQ(MagicRulerUnit, 2);

  // A wave file from elsewhere, attached through the file dialog.
  const auto wave = d.box.dir / "hello.wav";
  std::ofstream(wave, std::ios::binary) << "RIFF....WAVE";
  WhenModal<QFileDialog>([&](QFileDialog* dlg) { TypeFileName(dlg, wave); });
  CommandEntry(d.frame, cmd::kAttachComment)->trigger();
  QApplication::processEvents();
  const CString attached = Images(*d.doc).front()->m_pImage->m_commentFile;
  ASSERT_FALSE(attached.IsEmpty());
  EXPECT_EQ(PathFromCString(attached).parent_path(), d.box.dir / "Media");

  // Saved and opened again, the comment is still there.
  const auto file = d.box.dir / "noted.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  {
    SDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
    ASSERT_EQ(Images(reopened).size(), 1u);
    EXPECT_FALSE(Images(reopened).front()->m_pImage->m_commentFile.IsEmpty());
  }
  // Removed: the command greys once nothing is selected.
  d.frame->Commands().UpdateAll();
  ASSERT_TRUE(CommandEntry(d.frame, cmd::kRemoveComments)->isEnabled());
  CommandEntry(d.frame, cmd::kRemoveComments)->trigger();
  EXPECT_TRUE(Images(*d.doc).front()->m_pImage->m_commentFile.IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(PathFromCString(attached)));
  CommandEntry(d.frame, cmd::kRemoveMagicRuler)->trigger();
  EXPECT_EQ(Images(*d.doc).front()->m_pImage->m_rulerScale, 0.0);
  d.ChooseInContext(2179, cmd::kDimensionLineMode);
  EXPECT_EQ(MagicRulerScale, 0.0);
  d.doc->DeselectAll(&d.view->View());
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(CommandEntry(d.frame, cmd::kRemoveComments)->isEnabled());
  SetRasterMediaFolder(savedMedia);
}

// The ruler scale made active from the context menu is the one the
// measuring tool (Tools > Measure) reads: a drag shows the real distance in
// the ruler's unit in the status bar; with the scale taken away again the
// same drag reads in the display unit.
TEST(MergeInTheWindow, TheMeasuringToolReadsTheRulerScaleMadeActiveFromTheContextMenu) {
  constexpr CommandId kMeasureTool = 33094;
  EditingWindow d("ruler_measure");
  EBitmap* image = OpenSky(d);
  ASSERT_NE(image, nullptr);
  image->m_pImage->m_rulerScale = 4.0;  // four inches a drawn inch
  image->m_pImage->m_rulerUnit = 2;     // in centimetres
  image->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  MagicRulerScale = 0.0;
  MagicRulerUnit = 0;
  d.ChooseInContext(2179, cmd::kDimensionLineMode);

  QAction* measure = d.MenuAction(kMeasureTool);
  ASSERT_NE(measure, nullptr);
  measure->trigger();
  const QPoint a = d.Dev(CPoint(30000, 20000)), z = d.Dev(CPoint(40000, 20000));
  const CPoint da = d.view->View().DevToDoc(a.x(), a.y()), dz = d.view->View().DevToDoc(z.x(), z.y());
  const double inches = std::hypot(double(dz.x - da.x), double(dz.y - da.y)) / 10000.0;
  ASSERT_NEAR(inches, 1.0, 0.05);
  auto measured = [&] {
    d.Drag(a, z);
    return d.frame->PaneText(kPanePosition).toStdString();
  };
  char scaled[64];
  std::snprintf(scaled, sizeof scaled, "Dist. -> %.3f  cm", 4.0 * inches * 2.54);
  EXPECT_EQ(measured(), scaled);

  // Nothing selected: the mode goes off and the drag reads in the display unit.
  d.doc->DeselectAll(&d.view->View());
  d.ChooseInContext(2179, cmd::kDimensionLineMode);
  EXPECT_EQ(MagicRulerScale, 0.0);
  measure->trigger();
  const std::string plain = measured();
  EXPECT_EQ(plain.rfind("Dist. -> ", 0), 0u) << plain;
  EXPECT_NE(plain, scaled);
  SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
}

// The ruler command makes the Scalora tool current and starts it afresh;
// then a press on the picture (yes to the question) and two clicks on the
// ruler's ends, with the ruler chosen in the dialog, give the picture its
// scale as one undo step.
TEST(MergeInTheWindow, TheRulerCommandStartsTheScaloraToolThatCalibratesThePicture) {
  struct Case {
    const char* how;
    std::function<void(CDlgScalora*)> choose;
    double inches;
    int unit;
    const char* language = "fr";
  };
  // The custom length typed as a user of each language may write it, and
  // Return pressed in the field: the length typed, not the one the field
  // had; the field shows the language's decimal mark.
  const auto typed = [](const char* keys, const char* before, const char* after) {
    return [=](CDlgScalora* dlg) {
      dlg->Custom()->setChecked(true);
      dlg->CustomUnit()->setCurrentIndex(2);
      CEditFloat* length = dlg->CustomLength();
      EXPECT_EQ(length->text().toStdString(), before);
      length->setFocus();
      length->selectAll();
      QTest::keyClicks(length, keys);
      EXPECT_EQ(length->text().toStdString(), after);
      QTest::keyClick(length, Qt::Key_Return);
    };
  };
  // A length pasted that is no number ("1,2,3", "1.2,3") is refused with
  // the language's "Entrez un nombre." and the window stays, the field as
  // pasted (it read as 1); the length typed afterwards is taken.
  const auto refused = [](const char* pasted, const char* told) {
    return [=](CDlgScalora* dlg) {
      dlg->Custom()->setChecked(true);
      dlg->CustomUnit()->setCurrentIndex(2);
      CEditFloat* length = dlg->CustomLength();
      length->setFocus();
      length->selectAll();
      QApplication::clipboard()->setText(pasted);
      QTest::keyClick(length, Qt::Key_V, Qt::ControlModifier);
      ScopedMessageRecorder messages;
      QTest::keyClick(length, Qt::Key_Return);
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), told);
      EXPECT_TRUE(dlg->isVisible());
      EXPECT_EQ(length->text().toStdString(), pasted);
      length->selectAll();
      QTest::keyClicks(length, "2,5");
      QTest::keyClick(length, Qt::Key_Return);
      EXPECT_EQ(messages.Count(), 1u);
    };
  };
  const Case cases[] = {
      {"custom 1,2,3 pasted in French", refused("1,2,3", "Entrez un nombre."), 2.5 / 2.54, 2},
      {"custom 1.2,3 pasted in French", refused("1.2,3", "Entrez un nombre."), 2.5 / 2.54, 2},
      {"custom 1,2,3 pasted in English", refused("1,2,3", "Please enter a number."), 2.5 / 2.54, 2, "en"},
      {"custom 1.2,3 pasted in English", refused("1.2,3", "Please enter a number."), 2.5 / 2.54, 2, "en"},
      {"blue default", [](CDlgScalora* dlg) { dlg->List()->setCurrentRow(0); }, 24.0, 0},
      {"red default", [](CDlgScalora* dlg) { dlg->List()->setCurrentRow(1); }, 60.0 / 2.54, 2},
      {"custom 2 feet",
       [](CDlgScalora* dlg) {
         dlg->Custom()->setChecked(true);
         dlg->CustomLength()->SetValue(2.0);
         dlg->CustomUnit()->setCurrentIndex(1);
       },
       24.0, 1},
      {"custom 2,5 cm typed", typed("2,5", "1,000", "2,5"), 2.5 / 2.54, 2},
      {"custom 2.5 cm typed on the keypad in French", typed("2.5", "1,000", "2,5"), 2.5 / 2.54, 2},
      {"custom 2.5 cm typed in English", typed("2.5", "1.000", "2.5"), 2.5 / 2.54, 2, "en"},
      {"custom 2,5 cm typed in English", typed("2,5", "1.000", "2.5"), 2.5 / 2.54, 2, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    LanguageForScope language(c.language);
    EditingWindow d("scalora");
    EBitmap* image = OpenSky(d);
    ASSERT_NE(image, nullptr);
    // Left half-way with another ruler before.
    ScaloraTool().m_state = SToolScalora::kWaitSecond;
    ScaloraTool().m_rulerLength = 5;
    QAction* ruler = d.frame->Commands().Action(cmd::kMagicRulerTool);
    d.frame->Commands().UpdateAll();
    ASSERT_TRUE(ruler->isEnabled());
    EXPECT_FALSE(ruler->isChecked());
    ruler->trigger();
    EXPECT_EQ(GetCurrentToolId(), kToolScalora);
    EXPECT_EQ(ScaloraTool().m_state, SToolScalora::kIdle);
    EXPECT_EQ(ScaloraTool().m_rulerLength, 240000.0);
    d.frame->Commands().UpdateAll();
    EXPECT_TRUE(ruler->isChecked());

    CRect b;
    image->GetBounds(&b, FALSE);
    b.NormalizeRect();
    const QPoint a = d.Dev(CPoint(b.left + 5000, b.top + 10000));
    const QPoint z = d.Dev(CPoint(b.left + 35000, b.top + 10000));
    const CPoint da = d.view->View().DevToDoc(a.x(), a.y()), dz = d.view->View().DevToDoc(z.x(), z.y());
    const double clicked = std::hypot(double(dz.x - da.x), double(dz.y - da.y));
    const auto before = d.doc->StoreToBytes();
    {
      ScopedMessageRecorder yes({IDYES});
      d.Click(a);
      ASSERT_EQ(yes.Count(), 1u);
    }
    d.Click(a);
    bool asked = false;
    WhenModal<CDlgScalora>([&](CDlgScalora* dlg) {
      asked = true;
      c.choose(dlg);
      if (dlg->isVisible()) QTest::mouseClick(dlg->OkButton(), Qt::LeftButton);
    });
    d.Click(z);
    ASSERT_TRUE(asked);
    EXPECT_NEAR(image->m_pImage->m_rulerScale, c.inches * 10000.0 / clicked, 1e-9);
    EXPECT_EQ(image->m_pImage->m_rulerUnit, c.unit);
    d.UndoRedoUndo(before, "calibration");
    EXPECT_EQ(Images(*d.doc).front()->m_pImage->m_rulerScale, 0.0);
    SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
  }
}

// The dialog's list: a ".DSC" file installed twice is listed once and kept
// in the program folder's list; a removal leaves no line chosen, and OK then
// gives the custom ruler of one inch.
TEST(MergeInTheWindow, TheScaloraDialogInstallsAndRemovesRulers) {
  Sandbox box("scalora_list");
  const auto dsc = box.dir / "metre.dsc";
  {
    std::ofstream out(dsc, std::ios::binary);
    const unsigned char bytes[] = {0, 0, 0, 0, 5, 'M', 'e', 't', 'r', 'e', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 3, 0, 0, 0};
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  {
    CDlgScalora dlg(box.dir);
    ASSERT_EQ(dlg.List()->count(), 2);  // the two defaults
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    EXPECT_FALSE(dlg.CustomLength()->isEnabled());
    dlg.InstallRulerFile(dsc);
    dlg.InstallRulerFile(dsc);
    EXPECT_EQ(dlg.List()->count(), 3);
  }
  CDlgScalora dlg(box.dir);
  ASSERT_EQ(dlg.List()->count(), 3);
  EXPECT_EQ(dlg.List()->item(2)->text(), "Metre");
  dlg.List()->setCurrentRow(0);
  QTest::mouseClick(dlg.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.List()->count(), 2);
  EXPECT_TRUE(dlg.List()->selectedItems().isEmpty());
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.GetLength(), 1.0);
  EXPECT_EQ(dlg.GetUnit(), 0);
  CDlgScalora again(box.dir);
  EXPECT_EQ(again.List()->count(), 2);
  EXPECT_EQ(again.List()->item(1)->text(), "Metre");
}
