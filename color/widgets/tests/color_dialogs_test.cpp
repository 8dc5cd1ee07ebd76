// The gradient editor, the pen and brush panel, the colour read-out, the
// colour order dialog, the colour library dialog and the background preview,
// driven through their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>

#include "color/widgets/background_preview.h"
#include "color/widgets/color_library_dialog.h"
#include "color/widgets/color_list_widgets.h"
#include "color/widgets/color_readout_window.h"
#include "color/widgets/gradient_editor.h"
#include "color/widgets/pen_brush_panel.h"
#include "document/services.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "tools/tool_color.h"
#include "widget_test_support.h"

namespace {

using namespace colortest;

// GoogleTest returns null for the current test outside a running one, so this may only be called
// from a test body. Each test here passes the name to its Sandbox before it builds any control.
std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// ---------------------------------------------------------------- gradient editor

QPoint BarPoint(CColor& d, double position, int dy = 0) {
  // The point lies on the second-last pixel row of the bar: a bar with top 100 and height 20 ends
  // at row 119 and gives y = 118. The x comes from the stops' own scale, so tests can speak in
  // positions from 0 to 100.
  const QRect bar = d.StopBarRect();
  return QPoint(d.Stops().StopX(position), bar.top() + bar.height() - 2 + dy);
}

TEST(GradientEditor, StopsAreAddedMovedCopiedAndDeletedWithTheMouse) {
  Sandbox box(TestName());
  // The fill has to be set before the editor is built, because the constructor takes the middle
  // stop's colour from it.
  CurrentBrush.lbColor = RGB(0, 0, 255);
  CColor d;
  d.show();
  ASSERT_EQ(d.Stops().m_stops.size(), 3u);
  EXPECT_EQ(d.Stops().m_stops[1].m_color, RGB(0, 0, 255)) << "the middle stop is the current fill";
  // A click on the bar between 50 and 100 adds a stop there.
  Click(&d, BarPoint(d, 75));
  ASSERT_EQ(d.Stops().m_stops.size(), 4u);
  EXPECT_EQ(d.CountEdit()->text(), "4");
  // Stops stay in order of position, so the one added at 75 gets index 2, between 50 and 100. The
  // tolerance of 1 allows for the bar's pixels being coarser than its positions.
  EXPECT_NEAR(d.Stops().m_stops[2].m_position, 75, 1);
  // Shift-drag of the new stop to 90 leaves a copy at 75.
  const QPoint from = BarPoint(d, d.Stops().m_stops[2].m_position);
  // The drag starts from the position the stop really got, which may be a little off 75, so that
  // the press hits it. Shift is passed with the press only.
  Mouse(&d, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(&d, QEvent::MouseMove, BarPoint(d, 90), Qt::NoButton, Qt::LeftButton);
  Mouse(&d, QEvent::MouseButtonRelease, BarPoint(d, 90), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(d.Stops().m_stops.size(), 5u);
  // The copy left near 75 keeps index 2, so the dragged stop is now at index 3, and the total goes
  // from 4 to 5.
  EXPECT_NEAR(d.Stops().m_stops[3].m_position, 90, 1);
  // Dragged above the bar and released over it: deleted.
  Mouse(&d, QEvent::MouseButtonPress, BarPoint(d, d.Stops().m_stops[3].m_position), Qt::LeftButton, Qt::LeftButton);
  // Twenty pixels above the top of the bar is far enough out for the release to remove the stop
  // instead of moving it.
  const QPoint above(BarPoint(d, 90).x(), d.StopBarRect().top() - 20);
  Mouse(&d, QEvent::MouseMove, above, Qt::NoButton, Qt::LeftButton);
  Mouse(&d, QEvent::MouseButtonRelease, above, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(d.Stops().m_stops.size(), 4u);
  // A double-click recolours a stop through the colour dialog.
  WhenModal<QColorDialog>([](QColorDialog* c) {
    c->setCurrentColor(QColor(12, 34, 56));
    c->accept();
  });
  // The handler above must be in place first: the colour dialog opens and closes inside sendEvent,
  // and the new colour is checked as soon as that returns.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(BarPoint(d, 50)), QPointF(d.mapToGlobal(BarPoint(d, 50))),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&d, &dbl);
  EXPECT_EQ(d.Stops().m_stops[1].m_color, RGB(12, 34, 56));
}

// A double click as the user makes it: press, release, double click, release.
void DoubleClick(CColor& d, QPoint at) {
  // Qt sends a double-click event in place of the second press. On an empty spot this first click
  // adds the stop, which the double click then recolours.
  Click(&d, at);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(d.mapToGlobal(at)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(&d, &dbl);
  // The closing release matters: it lets go of the stop, so that the next click is not taken as
  // work on one still held.
  Mouse(&d, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The ends of the gradient take their colours from double clicks at the ends
// of the bar: each puts a stop there and recolours it, and leaves nothing
// picked, so the next double click works the same way.
TEST(GradientEditor, DoubleClicksAtTheBarsEndsColourTheGradientsEnds) {
  Sandbox box(TestName());
  CurrentBrush.lbColor = RGB(0, 0, 255);
  CColor d;
  d.show();
  QApplication::processEvents();
  const QRect bar = d.StopBarRect();
  struct Row {
    int x;
    QColor chosen;
  };
  // QRect::right() is the last column inside the rectangle, so both points still lie on the bar.
  // They share the height BarPoint gives.
  const QPoint left(bar.left(), BarPoint(d, 0).y()), right(bar.right(), BarPoint(d, 0).y());
  for (const Row& row : {Row{left.x(), QColor(200, 0, 0)}, Row{right.x(), QColor(0, 160, 0)}}) {
    const std::size_t count = d.Stops().m_stops.size();
    int asked = 0;
    WhenModal<QColorDialog>([&](QColorDialog* c) {
      ++asked;
      c->setCurrentColor(row.chosen);
      c->accept();
    });
    DoubleClick(d, QPoint(row.x, left.y()));
    // Exactly one dialog must open per double click; the plain click at its start must not ask for
    // a colour as well.
    EXPECT_EQ(asked, 1) << row.x;
    // The count is taken anew for each end, so a double click that added two stops, or none, would
    // show up here.
    EXPECT_EQ(d.Stops().m_stops.size(), count + 1) << row.x;
  }
  // The preview runs from the one colour to the other.
  d.repaint();
  const QImage shown = d.grab().toImage();
  const QRect preview = d.PreviewRect();
  // The samples are taken slightly inside the preview's edges, where the colour is already a
  // little mixed. The limits therefore leave 50 levels of slack: red 200 must exceed 150, and
  // green 160 must exceed 110.
  const QColor start = shown.pixelColor(preview.left() + 1, preview.center().y());
  const QColor end = shown.pixelColor(preview.right() - 3, preview.center().y());
  EXPECT_GT(start.red(), 150);
  EXPECT_LT(start.green() + start.blue(), 60);
  EXPECT_GT(end.green(), 110);
  EXPECT_LT(end.red() + end.blue(), 60);
  // Nothing is left picked: a click on the bar adds a stop.
  const std::size_t count = d.Stops().m_stops.size();
  Click(&d, BarPoint(d, 30));
  EXPECT_EQ(d.Stops().m_stops.size(), count + 1);
}

TEST(GradientEditor, AngleCountKindAndResult) {
  Sandbox box(TestName());
  CColor d;
  d.show();
  struct Row {
    const char* typed;
    const char* shown;
  };
  // Angles outside 0 to 360 wrap by a full turn: 361 - 360 = 1 and -5 + 360 = 355, while 360
  // itself stays as typed. The field's own text is rewritten, not just the stored value.
  for (const Row& r : {Row{"360", "360"}, Row{"361", "1"}, Row{"-5", "355"}}) {
    d.AngleEdit()->setText(r.typed);
    EXPECT_EQ(d.AngleEdit()->text(), r.shown);
  }
  // This step starts from the 355 that the last row left behind, and the 356 is checked again in
  // the finished gradient below.
  d.StepAngle(1);
  EXPECT_EQ(d.Angle(), 356);
  // Each count step adds or removes one stop; the ends stay.
  d.StepCount(1);
  EXPECT_EQ(d.Stops().m_stops.size(), 4u);
  d.StepCount(-1);
  // The first step down goes from 4 stops to 3; this second one has to be ignored.
  d.StepCount(-1);
  EXPECT_EQ(d.Stops().m_stops.size(), 3u) << "the count spin stops at 3";
  // The kind list: circular disables the angle.
  d.SetKindIndex(2);
  EXPECT_FALSE(d.AngleEdit()->isEnabled());
  d.SetKindIndex(1);
  EXPECT_TRUE(d.AngleEdit()->isEnabled());
  d.LevelSlider()->setValue(20);
  (void)d.RenderPreview();
  // The list index and the kind are different numberings: index 1 stands for kind 4, and in the
  // next test index 3 leads to kind 5. Code that reads the kind straight after SetKindIndex,
  // before a paint, may still get the old one.
  EXPECT_EQ(d.Kind(), 4) << "the kind follows the list at the next paint";
  const std::unique_ptr<SGradient> g = d.MakeGradient();
  EXPECT_EQ(g->m_kind, 4);
  EXPECT_EQ(g->m_angle, 356);
  EXPECT_EQ(g->m_level, 20);
  EXPECT_EQ(g->m_colors.size(), 3u);
  d.OnReset();
  // A reset does not bring back the state of a newly opened editor: it leaves 4 stops, where this
  // one started with 3.
  EXPECT_EQ(d.Stops().m_stops.size(), 4u);
  EXPECT_EQ(d.AngleEdit()->text(), "0");
  EXPECT_EQ(d.KindIndex(), 0);
}

TEST(GradientEditor, ImageKindWithoutATextureImportsOrFallsBack) {
  Sandbox box(TestName());
  CColor d;
  d.show();
  int asked = 0;
  // An empty optional stands for a cancelled file choice. The counter is captured by reference, so
  // this stub must not be called once the test's locals are gone.
  ColorServices().chooseTextureFile = [&](QWidget*, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
    ++asked;
    return std::nullopt;
  };
  d.SetKindIndex(3);
  (void)d.RenderPreview();
  QApplication::processEvents();
  // One question only: painting again while the image kind is chosen must not ask for the file a
  // second time.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(d.KindIndex(), 0) << "a cancelled import goes back to linear";
  EXPECT_FALSE(d.AngleEdit()->isEnabled()) << "the angle stays as the image kind left it";
  // A texture needs a view; with one it loads and the kind becomes the image.
  RasterImage img;
  ASSERT_TRUE(img.Create(4, 2, 24));
  img.Fill(RGB(9, 99, 199));
  const std::filesystem::path file = box.dir / "texture.bmp";
  ASSERT_TRUE(img.Save(file.string(), "BMP"));
  // The file is valid, so the missing view is the only reason for the refusal; the same file loads
  // once a view is attached.
  EXPECT_FALSE(d.LoadImageFile(file)) << "no view attached";
  d.AttachView(&box.view->View());
  ColorServices().chooseTextureFile = [&](QWidget*, const std::filesystem::path&) -> std::optional<std::filesystem::path> {
    return file;
  };
  d.SetKindIndex(3);
  d.OnImport();
  EXPECT_TRUE(d.ImageLoaded());
  // After an import the kind is 5 without the test rendering the preview first, unlike a kind
  // picked from the list.
  EXPECT_EQ(d.Kind(), 5);
  EXPECT_EQ(d.ImageFolder(), box.dir);
  const std::unique_ptr<SGradient> g = d.MakeGradient();
  ASSERT_TRUE(g->m_image.allocated);
  EXPECT_EQ(g->m_image.width, 4);
}

TEST(GradientEditor, ToolEditsThroughTheDialog) {
  Sandbox box(TestName());
  InstallGradientEditor();
  // The cast is unchecked, so the tool registered under this id must really be an
  // SToolColGradient.
  auto* tool = static_cast<SToolColGradient*>(FindTool(kToolColGradient));
  // Starting without a gradient proves that the one found afterwards was made by the dialog.
  tool->SetGradient(nullptr);
  WhenModal<CColor>([](CColor* d) {
    d->AngleEdit()->setText("45");
    d->accept();
  });
  // EditGradient returns only when the dialog has closed, so the handler is set up before it. The
  // result is 1 for an accepted edit and 2 for a cancelled one, which leaves the tool's gradient
  // as it was.
  EXPECT_EQ(tool->EditGradient(&box.view->View()), 1);
  ASSERT_NE(tool->Gradient(), nullptr);
  EXPECT_EQ(tool->Gradient()->m_angle, 45);
  WhenModal<CColor>([](CColor* d) {
    EXPECT_EQ(d->Angle(), 45) << "the editor opens on the tool's gradient";
    d->reject();
  });
  EXPECT_EQ(tool->EditGradient(&box.view->View()), 2);
  EXPECT_EQ(tool->Gradient()->m_angle, 45);
  // The installed editor is shared by the whole program, so it is taken out again before the next
  // test.
  SetGradientEditor(nullptr);
}

// Every text of the editor shows whole in both languages, in the program's
// font, and no two of its controls (nor a control and a frame's title) lie
// over each other.
TEST(GradientEditor, EveryTextShowsWholeInBothLanguages) {
  Sandbox box(TestName());
  struct Case {
    const char* language;
    const char* title;
  };
  for (const Case& c : {Case{"fr", "Dégradé de couleur"}, Case{"en", "Colour gradient"}}) {
    SetStringLanguage(c.language);
    CColor d;
    d.show();
    // Pending layout and paint events must run first, or the sizes measured below would not be the
    // final ones.
    QApplication::processEvents();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_TRUE(UnreadableParts(&d).empty()) << c.language << Lines(UnreadableParts(&d));
  }
  // The language is global, and other tests rely on French texts such as "Normale" and "Bleu :".
  SetStringLanguage("fr");
}

// ---------------------------------------------------------------- pen and brush panel

TEST(PenBrushPanel, TypedWidthsApplyASecondLater) {
  Sandbox box(TestName());
  EPath* a = box.AddSquare(1000, 1000, 2000, true);
  // The unit decides how typed widths are read. At 10000 units to the inch, 2.54 mm becomes 2.54 /
  // 25.4 * 10000 = 1000 units.
  g_displayUnit = 5;  // mm
  CSetupPenBrush panel;
  const int steps = box.doc.m_undoStep;
  panel.WidthEdit()->setText("2.54");
  // QLineEdit::setText does not emit textEdited, which Qt keeps for the user's typing, so the test
  // emits it by hand.
  emit panel.WidthEdit()->textEdited("2.54");
  Wait(500);
  panel.MiterEdit()->setText("4");
  emit panel.MiterEdit()->textEdited("4");
  Wait(600);
  // This is about 1100 ms after the width was typed but only 600 ms after the miter limit. Without
  // the restart the width would have been applied at 1000 ms, and the square would no longer have
  // its 30 units.
  EXPECT_EQ(a->GetPenWidth(), 30) << "the second edit restarted the one timer";
  Wait(600);
  EXPECT_EQ(a->GetPenWidth(), 1000);
  EXPECT_FLOAT_EQ(a->GetMiterLimit(), 4.0f);
  EXPECT_EQ(box.doc.m_undoStep, steps + 2) << "the width and the miter limit are one undo step each";
  // "Normale" shows 0,0762 mm and sets 30 units.
  panel.StyleList()->setCurrentRow(2);
  QPushButton* normal = nullptr;
  // The panel has no accessor for this button, so it is found by its French caption.
  for (QPushButton* b : panel.findChildren<QPushButton*>())
    if (b->text() == "Normale") normal = b;
  ASSERT_NE(normal, nullptr);
  normal->click();
  EXPECT_EQ(panel.WidthEdit()->text(), "0,0762");
  EXPECT_EQ(CurrentPen.lopnWidth.x, 30);
  EXPECT_EQ(a->GetPenWidth(), 30);
  EXPECT_EQ(panel.StyleList()->currentRow(), 0);
  // The display unit is global and would change how later tests read their widths.
  g_displayUnit = 0;
}

TEST(PenBrushPanel, ApplyWithoutADocumentWritesNoProfile) {
  Sandbox box(TestName());
  // The view lookup is replaced before the panel is built, so the panel finds no active view at
  // any time.
  ColorServices().activeView = [] { return static_cast<SView*>(nullptr); };
  CSetupPenBrush panel;
  panel.WidthEdit()->setText("0.5");
  panel.MiterEdit()->setText("7");
  panel.OnApply();
  // 0.5 / 2.54 * 10000 = 1968.5, and the fraction is dropped. The current pen and the miter limit
  // change even with no selection to apply them to.
  EXPECT_EQ(CurrentPen.lopnWidth.x, 1968);  // 0.5 cm
  EXPECT_FLOAT_EQ(PenPanelMiterLimit, 7.0f);
  EXPECT_EQ(box.profile.ints.count({"Preference", "DefaultPenSize"}), 0u);
  // The miter limit is a global that outlives the panel, so it is put back for later tests.
  PenPanelMiterLimit = 10.0f;
}

TEST(PenBrushPanel, HatchesFollowTheBrushType) {
  Sandbox box(TestName());
  EPath* a = box.AddSquare(1000, 1000, 2000, true);
  CSetupPenBrush panel;
  panel.show();
  panel.Tabs()->setCurrentIndex(1);
  EXPECT_FALSE(panel.HatchRadio(0)->isEnabled()) << "a solid brush keeps them off";
  panel.BrushTypeRadio(1)->click();
  EXPECT_TRUE(panel.HatchRadio(0)->isEnabled());
  EXPECT_EQ(a->GetBrushStyle(), BS_HATCHED);
  panel.HatchRadio(2)->click();  // vertical
  // The order of the radio buttons is not that of the Windows hatch values: button 2 stands for
  // HS_VERTICAL, which is 1. The panel has to translate both ways, as the reopened one shows by
  // checking button 2 again.
  EXPECT_EQ(CurrentBrush.lbHatch, 1u);
  EXPECT_EQ(a->GetBrushHatch(), 1);
  // Reopened with a hatched brush: the hatches are on at once.
  CSetupPenBrush again;
  again.show();
  again.Tabs()->setCurrentIndex(1);
  EXPECT_TRUE(again.HatchRadio(2)->isEnabled());
  EXPECT_TRUE(again.HatchRadio(2)->isChecked());
  // Escape ends the panel through the main window and keeps its place.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&again, &esc);
  // Comparing the whole list also proves that closing is reported once, not once for the key and
  // again for the close.
  EXPECT_EQ(box.closes, (std::vector<unsigned>{kMsgPenBrush}));
  EXPECT_EQ(box.profile.ints.count({"Settings", "SEE_X_PB"}), 1u);
}

// ---------------------------------------------------------------- read-out

TEST(ColorReadout, ReadsTheViewContextAroundThePoint) {
  Sandbox box(TestName());
  // The sample size is read from the profile, so it is set before the read-out opens; 0 makes a
  // reading take the single pixel.
  box.profile.ints[{"Preference", "ReadPix"}] = 0;
  CSeeCmyk readout;
  readout.Open();
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(qRgb(128, 128, 128));
  image.setPixel(5, 5, qRgb(255, 0, 0));
  std::unique_ptr<CDC> dc = CreateImageDC(&image);
  readout.ReadAt(dc.get(), 5, 5);
  // Values run from 0 to 255, not in percent. Pure red has no cyan and full magenta and yellow;
  // black is the part common to all three, here 0.
  EXPECT_EQ(readout.Values(), (ReadoutValues{0, 255, 255, 0}));
  EXPECT_EQ(readout.ValueText(1), "255");
  readout.OnRgb();
  EXPECT_EQ(readout.RowLabel(0), "Bleu :");
  EXPECT_FALSE(readout.BlackShown());
  EXPECT_EQ(readout.ValueText(1), "255") << "the values change at the next reading";
  readout.ReadAt(dc.get(), 10, 10);
  EXPECT_EQ(readout.Values().first, 128);
  readout.OnSampleSize(2);
  // The choice is stored at once, without closing the window, which is how the second read-out
  // below finds it.
  EXPECT_EQ((box.profile.ints[{"Preference", "ReadPix"}]), 2);
  readout.OnCmyk();
  readout.ReadAt(dc.get(), 5, 5);  // one red pixel among eight grey ones
  // Each grey pixel of 128 gives 255 - 128 = 127 of black and the red one gives 0, so the mean is
  // 1016 / 9 = 112 in whole numbers.
  EXPECT_EQ(readout.Values().black, (8 * 127 + 0) / 9);
  // The view feeds it on every mouse move.
  box.view->show();
  QApplication::processEvents();
  box.view->View().OnMouseMove(0, 10, 10);
  // The back buffer holds an image only after the view has been painted, hence the show and
  // processEvents before it.
  const QRgb under = box.view->BackBuffer().pixel(10, 10);
  const int c = 255 - qRed(under);
  // Black has been taken out of the cyan, so adding it back gives the full complement of red. The
  // reading averages several pixels while this is one, so they agree only where the surroundings
  // have the same colour.
  EXPECT_EQ(readout.Values().first + readout.Values().black, c);
  CSeeCmyk second;
  second.Open();
  EXPECT_EQ(second.SampleSize(), 2) << "the sample size is kept";
  EXPECT_TRUE(second.CmykShown());
}

// ---------------------------------------------------------------- colour order

TEST(ColorOrderDialog, MovesResetAndCancel) {
  Sandbox box(TestName());
  CColorListDlg d;
  d.SetColors({RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)});
  ASSERT_EQ(d.List()->count(), 3);
  d.List()->setCurrentRow(2);
  d.OnUp();
  // The selection moves with the colour, so pressing the button repeatedly keeps moving the same
  // one.
  EXPECT_EQ(d.List()->currentRow(), 1);
  EXPECT_EQ(d.List()->ColorAt(1), RGB(0, 0, 255));
  d.OnReset();
  // Reset brings back the order given to SetColors, so the move below starts from white, red,
  // blue.
  EXPECT_EQ(d.List()->ColorAt(1), RGB(255, 0, 0));
  d.List()->setCurrentRow(0);
  d.OnDown();
  d.accept();
  EXPECT_EQ(d.Colors(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 255, 255), RGB(0, 0, 255)}));
  CColorListDlg c;
  c.SetColors({1, 2});
  c.reject();
  // After a cancel the result is empty, not the original order; a caller must take an empty list
  // as "change nothing".
  EXPECT_TRUE(c.Colors().empty());
  // White is shown as a black diagonal hatch, never as a white swatch.
  QImage item(30, 15, QImage::Format_RGB32);
  // The red ground makes sure that every black pixel counted below was drawn by PaintColorItem.
  item.fill(Qt::red);
  QPainter p(&item);
  PaintColorItem(p, item.rect(), RGB(255, 255, 255), false);
  p.end();
  int black = 0;
  // Two pixels are left out on each side, so a black frame cannot pass for the hatch. That leaves
  // 26 x 11 = 286 pixels, of which more than 20 must be black.
  for (int y = 2; y < 13; ++y)
    for (int x = 2; x < 28; ++x) black += item.pixel(x, y) == qRgb(0, 0, 0);
  EXPECT_GT(black, 20);
}

TEST(ColorLists, PaletteListKeepsCopies) {
  Sandbox box(TestName());
  QWidget host;
  // The list is declared after its parent so that it is destroyed first; the other way round, the
  // parent would delete an object that lives on the stack.
  CListColorPal list(&host);
  PalInfo e = MakePalInfo(RGB(1, 2, 3), "Bleu nuit", "Velmora");
  list.AddEntry(e);
  // Changing the caller's entry after it was added shows that the list does not point at it.
  e.name = "autre";
  ASSERT_NE(list.EntryAt(0), nullptr);
  EXPECT_EQ(list.EntryAt(0)->name, CString("Bleu nuit"));
  EXPECT_EQ(list.EntryAt(0)->color, RGB(1, 2, 3));
}

// ---------------------------------------------------------------- colour library

TEST(ColorLibraryDialog, ArrowsAddAndRemoveTheSelection) {
  Sandbox box(TestName());
  ColorLibrary writer;
  const char* names[] = {"ROUGE FONCE", "Rouge", "Bleu", "Vert", "Jaune", "Gris", "Blanc"};
  for (int i = 0; i < 7; ++i) writer.AddColor(MakePalInfo(RGB(i, i, i), names[i]), RGB(i, i, i));
  const std::filesystem::path file = box.dir / "lib.pal";
  ASSERT_EQ(writer.Save(file), PaletteFileError::None);
  CToolLibrairy d;
  ASSERT_TRUE(d.OpenForReading(file));
  d.show();
  QApplication::processEvents();
  ASSERT_EQ(d.PaletteList()->count(), 7);
  d.PaletteList()->item(0)->setSelected(true);
  d.PaletteList()->item(1)->setSelected(true);
  // The click is sent to the dialog at the arrow's position, not to the arrow itself, so the
  // dialog must have been laid out before.
  Click(&d, d.AddArrow()->geometry().center());
  // The comparison ignores case and looks only at the beginning of names already in the working
  // list, so the order of adding matters.
  EXPECT_EQ(d.WorkingList()->count(), 1) << "Rouge begins ROUGE FONCE: not added";
  d.OnAddAll();
  // Adding everything skips that name test, so "Rouge" gets in this time, and "ROUGE FONCE",
  // already there, is not doubled: 7 entries, not 8.
  ASSERT_EQ(d.WorkingList()->count(), 7);
  // Rows 2, 5 and 6 are Bleu, Gris and Blanc. Rows move up as others are removed, so a wrong order
  // of removal would take other colours; with the right three gone, Vert moves from row 3 to row
  // 2.
  for (int i : {2, 5, 6}) d.WorkingList()->item(i)->setSelected(true);
  Click(&d, d.RemoveArrow()->geometry().center());
  ASSERT_EQ(d.WorkingList()->count(), 4);
  EXPECT_EQ(d.WorkingList()->item(2)->text(), "Vert");
  d.ReplaceButton()->click();
  d.accept();
  EXPECT_TRUE(d.Library().IsReplacePalette());
  EXPECT_EQ(d.Library().GetCount(), 4);
}

// ---------------------------------------------------------------- background preview

TEST(BackgroundPreview, DefaultsUntilTheSheetSetsItsParameters) {
  Sandbox box(TestName());
  CPreviewBkg pane;
  pane.resize(50, 50);
  EXPECT_EQ(pane.Params().pattern, 1002);
  EXPECT_EQ(pane.Params().effect, 8003);
  QImage shown = pane.Render();
  EXPECT_EQ(shown.pixel(25, 0), qRgb(255, 255, 255));
  // The pane is 50 pixels high, so row 49 is its last; the default runs from pure white on the
  // first row to pure black on this one.
  EXPECT_EQ(shown.pixel(25, 49), qRgb(0, 0, 0));
  pane.SetParameters(0, RGB(10, 20, 30), 0, 256, 1000, 2, 10, 1, 1, 0, 0xFFFFFF, 1, 128, 0xCC0020);
  shown = pane.Render();
  // RGB() and qRgb() pack their bytes in different orders, so the expected colour is built with
  // qRgb to match the image's pixels.
  EXPECT_EQ(shown.pixel(25, 25), qRgb(10, 20, 30));
}

}  // namespace
