// The photo-cut settings: the dialog's fields, defaults and truncation, and
// the Bitmap menu's command that opens it on a drawing window.
#include <gtest/gtest.h>

#include <algorithm>

#include <QStatusBar>
#include <QtTest/QTest>

#include "app/path/bez_config_dialog.h"
#include "app/bitmap/photo_cut_commands.h"
#include "app/path/offset_dialogs.h"
#include "app/bitmap/photo_cut_dialog.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "geometry/scalcul.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/vectorize/centre_lines.h"
#include "raster/vectorize/photo_cut.h"
#include "tools/tool.h"
#include "tools/tool_shape.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace photo_cut_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

int Key(const char* key) { return static_cast<int>(GetProfileInt("Preference", key, -12345)); }

// Types the text over the field's contents, as a user would.
void Replace(QLineEdit* edit, const char* text) {
  edit->setFocus();
  edit->selectAll();
  if (*text)
    QTest::keyClicks(edit, text);
  else
    QTest::keyClick(edit, Qt::Key_Delete);
}

// The rectangle tool of the Tools menu.
constexpr unsigned kDrawRectangle = 33058;

const char* const kKeys[] = {"NbLine_PC", "MinWhite", "MinBlack", "OffSide", "SideCut"};

}  // namespace

TEST(PhotoCutDialog, DefaultsShowInTheDisplayUnitAndComeBackUnchanged) {
  // Opened on an empty profile and accepted as shown, the dialog writes the
  // defaults: also where the unit conversion is not exact.
  for (int unit = 0; unit <= 5; ++unit) {
    SCOPED_TRACE(::testing::Message() << "unit " << unit);
    Sandbox box("photocut_defaults");
    CDlgPhotoCut dlg(unit);
    EXPECT_EQ(dlg.Unit(), unit);
    EXPECT_EQ(dlg.LinesEdit()->text(), "60");
    EXPECT_EQ(dlg.LineCount(), 60);
    EXPECT_DOUBLE_EQ(dlg.WhiteDistance(), SCalcul::DeviceToUnit(0.01, 1, unit));
    EXPECT_DOUBLE_EQ(dlg.BlackDistance(), SCalcul::DeviceToUnit(0.01, 1, unit));
    EXPECT_DOUBLE_EQ(dlg.Thickness(), SCalcul::DeviceToUnit(0.5, 1, unit));
    EXPECT_DOUBLE_EQ(dlg.WhiteEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), dlg.WhiteDistance());
    EXPECT_DOUBLE_EQ(dlg.ThicknessEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), dlg.Thickness());
    EXPECT_TRUE(dlg.AttachButton(0)->isChecked());
    EXPECT_FALSE(dlg.AttachButton(1)->isChecked());
    EXPECT_EQ(dlg.Attachment(), 0);
    for (const char* k : kKeys) EXPECT_FALSE(HasProfileEntry("Preference", k)) << k;
    dlg.show();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Key("NbLine_PC"), 60);
    EXPECT_EQ(Key("MinWhite"), 10);
    EXPECT_EQ(Key("MinBlack"), 10);
    EXPECT_EQ(Key("OffSide"), 500);
    EXPECT_EQ(Key("SideCut"), 1);
  }
}

TEST(PhotoCutDialog, StoredValuesSurviveBeingShownAndAcceptedInEveryUnit) {
  // 21 thousandths show as 0.05334 cm and 1001 as 1.001 inch; read back and
  // multiplied they give 20.999... and 1000.999...: truncated plainly they
  // would lose one each time the dialog is confirmed.
  for (int unit : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE(::testing::Message() << "unit " << unit);
    Sandbox box("photocut_roundtrip");
    WriteProfileInt("Preference", "MinWhite", 21);
    WriteProfileInt("Preference", "MinBlack", 1003);
    WriteProfileInt("Preference", "OffSide", 1001);
    CDlgPhotoCut dlg(unit);
    dlg.show();
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    EXPECT_EQ(Key("MinWhite"), 21);
    EXPECT_EQ(Key("MinBlack"), 1003);
    EXPECT_EQ(Key("OffSide"), 1001);
  }
}

TEST(PhotoCutDialog, TypedValuesAreStoredInThousandthsOfAnInchTruncated) {
  struct Case {
    int unit;
    const char *lines, *white, *black, *thickness;
    int attach;
    int wantLines, wantWhite, wantBlack, wantOffSide, wantSideCut;
  };
  const Case cases[] = {
      // 0.0125 inch is 12.5 thousandths: 12, not 13.
      {1, "45", "0.0125", "0.0199", "0.25", 0, 45, 12, 19, 250, 1},
      // Centimetres: 0.0508 cm = 0.02 inch; 1 cm = 393.7 thousandths.
      {0, "10", "0.0508", "1", "2.54", 1, 10, 20, 393, 1000, 0},
      // Millimetres and a negative distance, truncated toward zero.
      {5, "0", "-0.0508", "0.254", "12.7", 1, 0, -2, 10, 500, 0},
      // Points: 72 to the inch.
      {2, "7", "0.9", "36", "0", 0, 7, 12, 500, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " white " << c.white);
    Sandbox box("photocut_typed");
    CDlgPhotoCut dlg(c.unit);
    dlg.show();
    Replace(dlg.LinesEdit(), c.lines);
    Replace(dlg.WhiteEdit(), c.white);
    Replace(dlg.BlackEdit(), c.black);
    Replace(dlg.ThicknessEdit(), c.thickness);
    QTest::mouseClick(dlg.AttachButton(c.attach), Qt::LeftButton);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Key("NbLine_PC"), c.wantLines);
    EXPECT_EQ(Key("MinWhite"), c.wantWhite);
    EXPECT_EQ(Key("MinBlack"), c.wantBlack);
    EXPECT_EQ(Key("OffSide"), c.wantOffSide);
    EXPECT_EQ(Key("SideCut"), c.wantSideCut);
    // The tool's arguments follow: the offset is negated when the first
    // attachment button (on the left) is chosen.
    const photo_cut::Arguments a = photo_cut::ReadArguments();
    EXPECT_EQ(a.lines, c.wantLines);
    EXPECT_DOUBLE_EQ(a.minWhite, c.wantWhite / 1000.0);
    EXPECT_DOUBLE_EQ(a.offset, (c.wantSideCut ? -1 : 1) * c.wantOffSide / 1000.0);
    // Opened again, the dialog shows the stored values.
    CDlgPhotoCut again(c.unit);
    EXPECT_EQ(again.LineCount(), c.wantLines);
    EXPECT_EQ(again.Attachment(), c.attach);
    EXPECT_DOUBLE_EQ(again.WhiteDistance(), SCalcul::DeviceToUnit(c.wantWhite / 1000.0, 1, c.unit));
  }
}

TEST(PhotoCutDialog, BadTextKeepsTheDialogOpenAndCancelWritesNothing) {
  Sandbox box("photocut_bad");
  ScopedMessageRecorder rec;
  CDlgPhotoCut dlg(1);
  dlg.show();
  struct Case {
    QLineEdit* edit;
    const char* text;
    unsigned message;
  };
  const Case cases[] = {
      {dlg.LinesEdit(), "4.5", kStrEnterInteger},
      {dlg.BlackEdit(), "noir", kStrEnterNumber},
      {dlg.ThicknessEdit(), "", kStrEnterNumber},
      {dlg.WhiteEdit(), "0,5,1", kStrEnterNumber},
  };
  std::size_t shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString good = c.edit->text();
    Replace(c.edit, c.text);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    ASSERT_EQ(rec.Count(), ++shown);
    EXPECT_EQ(rec.Last().text.ToUtf8(), AppText(c.message));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), c.edit);
    c.edit->setText(good);
  }
  for (const char* k : kKeys) EXPECT_FALSE(HasProfileEntry("Preference", k)) << k;
  Replace(dlg.LinesEdit(), "99");
  QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  for (const char* k : kKeys) EXPECT_FALSE(HasProfileEntry("Preference", k)) << k;
}

TEST(PhotoCutDialog, BitmapMenuOpensTheSettingsAndLeavesTheToolAlone) {
  DrawingWindow w("photocut_menu");
  EXPECT_EQ(MenuText(cmd::kPhotoCutSettings), "Congiguration PhotoCut");
  // A drawing tool is current: the settings do not change it.
  w.Choose(kDrawRectangle);
  ASSERT_EQ(GetCurrentToolId(), kToolRec);
  bool seen = false;
  WhenModal<CDlgPhotoCut>([&](CDlgPhotoCut* d) {
    seen = true;
    EXPECT_EQ(d->parentWidget(), nullptr);
    EXPECT_EQ(d->Unit(), CChildFrame::DisplayUnit());
    EXPECT_EQ(d->LinesEdit()->text(), "60");
    Replace(d->LinesEdit(), "24");
    QTest::mouseClick(d->AttachButton(1), Qt::LeftButton);
    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
  });
  w.Choose(cmd::kPhotoCutSettings);
  EXPECT_TRUE(seen);
  EXPECT_EQ(Key("NbLine_PC"), 24);
  EXPECT_EQ(Key("SideCut"), 0);
  EXPECT_EQ(Key("MinWhite"), 10);
  EXPECT_EQ(GetCurrentToolId(), kToolRec);

  // Opened again from the menu, it shows what was stored; Cancel keeps it.
  WhenModal<CDlgPhotoCut>([&](CDlgPhotoCut* d) {
    EXPECT_EQ(d->LinesEdit()->text(), "24");
    EXPECT_TRUE(d->AttachButton(1)->isChecked());
    Replace(d->LinesEdit(), "3");
    QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
  });
  w.Choose(cmd::kPhotoCutSettings);
  EXPECT_EQ(Key("NbLine_PC"), 24);
  EXPECT_EQ(GetCurrentToolId(), kToolRec);
}

TEST(PhotoCutDialog, CentreLinesShowInTheWindowWithTheirPromptsAndCursor) {
  DrawingWindow w("centre_lines_window");
  // A 2 x 1 inch picture of a stroke 9 pixels thick, as the tool hands it
  // over: an image of the drawing.
  RasterImage picture;
  picture.Create(200, 100, 24);
  picture.SetResolution(100, 100);
  picture.Fill(RGB(255, 255, 255));
  for (int y = 46; y <= 54; ++y)
    for (int x = 30; x < 170; ++x) picture.SetPixelColor(x, y, RGB(0, 0, 0));
  auto* image = new EBitmap;
  image->m_pImage->m_bitmap = picture;
  image->SetupAfterLoad();
  image->Move(0, 0, 10000, 10000);
  w.doc->AddElement(image, true);
  const auto yellowPixels = [&] {
    w.view->RedrawAll();
    const QImage shot = w.Picture();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        n += c.red() > 200 && c.green() > 200 && c.blue() < 80;
      }
    return n;
  };
  ASSERT_EQ(yellowPixels(), 0);

  std::vector<QString> prompts;
  bool waited = false;
  CenterLineFeedback& hooks = CenterLineFeedbackHooks();
  const CenterLineFeedback installed = hooks;
  ASSERT_TRUE(installed.prompt && installed.wait);
  hooks.prompt = [&](unsigned id) {
    installed.prompt(id);
    prompts.push_back(w.frame->statusBar()->currentMessage());
  };
  hooks.wait = [&](bool on) {
    installed.wait(on);
    if (on) waited = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  };
  EXPECT_TRUE(image->VectorizeCenterLines(*w.doc, 1));
  hooks = installed;
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0].toStdString(), AppText(2717));
  EXPECT_EQ(prompts[1].toStdString(), AppText(57345));
  EXPECT_TRUE(waited);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  std::vector<SElem*> paths;
  for (SElem* e : w.Live())
    if (e->IsPath()) paths.push_back(e);
  ASSERT_EQ(paths.size(), 1u);
  // The yellow stroke shows over the image, which kept only its last pixel.
  EXPECT_GT(yellowPixels(), 20);
  w.doc->Undo(&w.view->View());
  w.view->RedrawAll();
  EXPECT_EQ(yellowPixels(), 0);
}

TEST(PhotoCutDialog, HatchOfAGreyImageShowsInTheWindowWithTheStoredSettings) {
  DrawingWindow w("photo_cut_window");
  // Three bands, attachment on the right, as the dialog stores them.
  WhenModal<CDlgPhotoCut>([](CDlgPhotoCut* d) {
    Replace(d->LinesEdit(), "3");
    QTest::mouseClick(d->AttachButton(1), Qt::LeftButton);
    QTest::mouseClick(d->OkButton(), Qt::LeftButton);
  });
  w.Choose(cmd::kPhotoCutSettings);
  RasterImage picture;
  picture.Create(120, 60, 8);
  picture.SetResolution(60, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x) picture.ScanLine(y)[x] = static_cast<BYTE>(x * 2);
  auto* image = new EBitmap;
  image->m_pImage->m_bitmap = picture;
  image->SetupAfterLoad();
  image->Move(0, 0, 10000, 10000);
  w.doc->AddElement(image, true);

  const photo_cut::Arguments a = photo_cut::ReadArguments();
  ASSERT_EQ(a.lines, 3);
  ASSERT_GT(a.offset, 0.0);
  QtOperationProgress progress(w.frame);
  auto* hatch = new EPath;
  ASSERT_TRUE(image->BuildPhotoCutPath(hatch, a.lines, a.minWhite, a.minBlack, a.offset, &progress));
  w.doc->AddElement(hatch, true);
  EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 24);
  // The line starts on the right: its lead-in lies right of the image.
  CRect ib;
  image->GetBounds(&ib, 0);
  EXPECT_GT(hatch->m_points.front().x, ElemRight(ib));
  // No progress window is left, and the line is drawn in the pen colour.
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<CProgressDlg*>(top) && top->isVisible());
  w.view->RedrawAll();
  const QImage shot = w.Picture();
  const QColor pen(GetRValue(hatch->m_pen.lopnColor), GetGValue(hatch->m_pen.lopnColor),
                   GetBValue(hatch->m_pen.lopnColor));
  const CPoint leadPixel = w.view->View().DocToDev(hatch->m_points.front().x, hatch->m_points.front().y);
  const QPoint lead(leadPixel.x, leadPixel.y);
  // The path is hollow, as new shapes are at start-up: what shows is the
  // smoothed line itself, each of its dots close to the pen colour.
  auto nearPen = [&](QColor c) {
    return std::max({std::abs(c.red() - pen.red()), std::abs(c.green() - pen.green()),
                     std::abs(c.blue() - pen.blue())}) <= 0x60;
  };
  int near = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -12; dx <= 0; ++dx) near += nearPen(shot.pixelColor(lead + QPoint(dx, dy)));
  EXPECT_GT(near, 3);
}

}  // namespace photo_cut_gui_test
