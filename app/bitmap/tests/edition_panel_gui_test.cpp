// The picture edition panel from the main window: Bitmap > Vectorisation >
// Edition opens it with the paint tool current; its buttons and lists pick
// the paint, tracing and colour replacement tools and their modes, the
// tolerance box and arrows feed the two tools that compare colours; the
// changes made through it are undone with Ctrl+Z and kept on disk.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "app/bitmap/edition_panel.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/magic_contour_panel.h"
#include "app/bitmap/trace_commands.h"
#include "color/pen_defaults.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_col_bmp.h"
#include "raster/tools/tool_fill_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

using Rows = PictureRows;
// Four bands of 20 columns: red, blue, a red 35 away from the first, a red
// 60 away from it.
constexpr COLORREF kRed = RGB(200, 30, 30), kBlue = RGB(20, 20, 220);
constexpr COLORREF kNear = RGB(235, 30, 30), kFar = RGB(200, 30, 90);
constexpr COLORREF kBands[] = {kRed, kBlue, kNear, kFar};
constexpr COLORREF kGreen = RGB(0, 200, 0), kBlack = RGB(0, 0, 0);

std::string Upper(UINT id) {
  CString s = LoadStringId(id);
  s.MakeUpper();
  return s.ToUtf8();
}

std::vector<std::string> Items(QComboBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

using Language = LanguageForScope;  // the language for a test, French again after

// The four bands, 80 x 40 pixels.
PictureRows Bands() {
  PictureRows rows(40, std::vector<COLORREF>(80));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) rows[y][x] = kBands[x / 20];
  return rows;
}

struct EditionWindow : PictureWindow {
  explicit EditionWindow(const char* name) : PictureWindow(name, Bands()) {
    start = PixelsOf(image);
    savedPen = CurrentPen;
    savedBrush = CurrentBrush;
    CurrentPen.lopnStyle = PS_SOLID;
    CurrentPen.lopnWidth.x = 0;
    CurrentPen.lopnColor = kBlack;
    CurrentBrush.lbStyle = BS_SOLID;
    CurrentBrush.lbColor = kGreen;
  }
  ~EditionWindow() {
    CurrentPen = savedPen;
    CurrentBrush = savedBrush;
    CloseEditionPanel();
    if (MagicContour* panel = ContourCutPanelWindow()) delete panel;
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
    ColorReplaceTool().SetMode("", 1.0);
  }
  // The client point of a pixel's centre.
  QPoint Pixel(int column, int row) {
    const RasterImage& img = TopmostLiveImage(*doc)->m_pImage->m_bitmap;
    CRect b;
    TopmostLiveImage(*doc)->GetBounds(&b, FALSE);
    const double fx = (column + 0.5) / img.Width(), fy = (row + 0.5) / img.Height();
    const CPoint p = view->View().DocToDev(static_cast<int>(b.left + fx * (b.right - b.left)),
                                           static_cast<int>(b.bottom - fy * (b.bottom - b.top)));
    return QPoint(p.x, p.y);
  }
  CEditionBitmap* Open() {
    Choose(cmd::kBitmapEdit);
    return EditionPanel();
  }
  // A list item picked with the arrow keys, as a user does.
  static void Pick(QComboBox* list, const std::string& text) {
    const int target = list->findText(QString::fromStdString(text));
    ASSERT_GE(target, 0) << text;
    for (int guard = 0; list->currentIndex() != target && guard < 10; ++guard)
      QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex(), target);
  }
  static void Leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w, &out);
  }
  static void Type(QLineEdit* box, const char* text) {
    box->selectAll();
    QTest::keyClicks(box, text);
    Leave(box);
  }
  Rows start;
  LOGPEN savedPen{};
  LOGBRUSH savedBrush{};
};

class EditionPanelWindows : public ::testing::Test {};

TEST_F(EditionPanelWindows, OpensWithSortedListsTolerance30AndThePaintTool) {
  EditionWindow d("edition_open");
  EXPECT_FALSE(d.MenuAction(cmd::kBitmapEdit)->isChecked());
  SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
  CEditionBitmap* panel = d.Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(d.MenuAction(cmd::kBitmapEdit)->isChecked());

  // Each list holds its tool's mode names upper-cased and in order, the first shown.
  struct Row {
    int list;
    std::vector<UINT> names;
    const CString& (CEditionBitmap::*stored)() const;
  };
  const Row rows[] = {
      {CEditionBitmap::kShapeList, {kStrPaintPolygon, kStrPaintPoint, kStrPaintLine, kStrPaintRectangle},
       &CEditionBitmap::ShapeName},
      {CEditionBitmap::kZoneList, {kStrModeAll, 2417}, &CEditionBitmap::ZoneName},
      {CEditionBitmap::kModeList, {2413, 2414, 2704}, &CEditionBitmap::ModeName},
  };
  for (const Row& r : rows) {
    std::vector<std::string> expected;
    for (UINT id : r.names) expected.push_back(Upper(id));
    std::sort(expected.begin(), expected.end());
    QComboBox* list = panel->List(r.list);
    ASSERT_NE(list, nullptr) << r.list;
    EXPECT_EQ(Items(list), expected) << r.list;
    EXPECT_EQ(list->currentText().toStdString(), expected.front()) << r.list;
    EXPECT_EQ((panel->*r.stored)().ToUtf8(), expected.front()) << r.list;
  }
  EXPECT_EQ(panel->Tolerance(), 30.0);
  EXPECT_EQ(panel->ToleranceBox()->text().toStdString(), "30");
  // The paint tool is current in the mode of the first shape ("Line" in both tables).
  EXPECT_EQ(GetCurrentToolId(), kToolPaintBmp);
  EXPECT_EQ(PaintTool().Mode(), SToolFillBmp::kLine);
  EXPECT_TRUE(panel->Button(CEditionBitmap::kPaintButton)->isChecked());
  EXPECT_FALSE(panel->Button(CEditionBitmap::kColourButton)->isChecked());
  EXPECT_FALSE(panel->Button(CEditionBitmap::kVectorButton)->isChecked());
  for (int id : {CEditionBitmap::kPaintButton, CEditionBitmap::kColourButton, CEditionBitmap::kVectorButton})
    EXPECT_FALSE(panel->Button(id)->icon().isNull()) << id;

  // The tracing tool: current, tracing the clicked region only, with the
  // list's mode and the tolerance.
  panel->Button(CEditionBitmap::kVectorButton)->click();
  EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
  EXPECT_FALSE(panel->Button(CEditionBitmap::kPaintButton)->isChecked());
  EXPECT_TRUE(panel->Button(CEditionBitmap::kVectorButton)->isChecked());
  EXPECT_EQ(TakeColBmpTool().m_wholeImage, 0);
  EXPECT_EQ(TakeColBmpTool().m_tolerance, 30.0);
  SToolTakeColBmp probe;
  probe.SetModeByName(panel->ModeName(), 0.0);
  EXPECT_EQ(TakeColBmpTool().m_mode, probe.m_mode);

  // Choosing the command again changes nothing.
  d.Choose(cmd::kBitmapEdit);
  EXPECT_EQ(EditionPanel(), panel);
  EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
  EXPECT_TRUE(panel->Button(CEditionBitmap::kVectorButton)->isChecked());
}

TEST_F(EditionPanelWindows, PaintsAPolygonAndReplacesNearColoursEverywhereWithUndoAndSave) {
  EditionWindow d("edition_main_road");
  CEditionBitmap* panel = d.Open();
  ASSERT_NE(panel, nullptr);
  // Polygon painting: three corners in the blue band, the last a double-click.
  EditionWindow::Pick(panel->List(CEditionBitmap::kShapeList), Upper(kStrPaintPolygon));
  EXPECT_EQ(PaintTool().Mode(), SToolFillBmp::kPolygon);
  EXPECT_EQ(GetCurrentToolId(), kToolPaintBmp);
  const int steps = d.doc->m_undoStep;
  d.Click(d.Pixel(22, 2));
  d.Click(d.Pixel(37, 2));
  const QPoint last = d.Pixel(37, 37);
  d.Click(last);
  d.Mouse(QEvent::MouseButtonDblClick, last, Qt::LeftButton);
  d.Mouse(QEvent::MouseButtonRelease, last, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const Rows painted = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_EQ(painted[10][33], kGreen);  // inside the triangle
  EXPECT_EQ(painted[30][24], kBlue);   // below its long side
  for (int x : {0, 19, 40, 60, 79}) EXPECT_EQ(painted[20][x], d.start[20][x]) << x;

  // Colour replacement over the whole picture with a tolerance of 40.
  panel->Button(CEditionBitmap::kColourButton)->click();
  EXPECT_EQ(GetCurrentToolId(), kToolColorReplace);
  EditionWindow::Pick(panel->List(CEditionBitmap::kZoneList), Upper(kStrModeAll));
  EditionWindow::Type(panel->ToleranceBox(), "40");
  EXPECT_EQ(ColorReplaceTool().Mode(), 0);
  EXPECT_EQ(ColorReplaceTool().Tolerance(), 40.0);
  CurrentBrush.lbColor = RGB(250, 250, 0);
  d.Click(d.Pixel(5, 20));
  const Rows replaced = PixelsOf(TopmostLiveImage(*d.doc));
  Rows expected = painted;
  for (auto& row : expected)
    for (COLORREF& c : row)
      if (c == kRed || c == kNear) c = RGB(250, 250, 0);  // 0 and 35 away; the far red is 60 away
  EXPECT_EQ(replaced, expected);
  EXPECT_EQ(replaced[20][70], kFar);
  {
    d.view->RedrawAll();
    const QRgb shown = d.view->BackBuffer().pixel(d.Pixel(50, 20));
    EXPECT_EQ(RGB(qRed(shown), qGreen(shown), qBlue(shown)), RGB(250, 250, 0));
  }

  d.frame->activateWindow();
  d.view->setFocus();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(*d.doc)), painted);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(*d.doc)), replaced);

  const auto file = d.box.dir / "edited.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_NE(TopmostLiveImage(reopened), nullptr);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(reopened)), replaced);
}

TEST_F(EditionPanelWindows, ListsPassTheirModeWithoutChangingTheCurrentTool) {
  EditionWindow d("edition_lists");
  CEditionBitmap* panel = d.Open();
  ASSERT_NE(panel, nullptr);
  panel->Button(CEditionBitmap::kVectorButton)->click();
  ASSERT_EQ(GetCurrentToolId(), kToolColBmp);
  // Region first, then "Tout": the tool follows, the tracing tool stays current.
  EditionWindow::Pick(panel->List(CEditionBitmap::kZoneList), Upper(2417));
  EXPECT_EQ(ColorReplaceTool().Mode(), 1);
  EditionWindow::Pick(panel->List(CEditionBitmap::kZoneList), Upper(kStrModeAll));
  EditionWindow::Leave(panel->List(CEditionBitmap::kZoneList));
  EXPECT_EQ(ColorReplaceTool().Mode(), 0);
  EXPECT_EQ(panel->ZoneName().ToUtf8(), Upper(kStrModeAll));
  EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
  EditionWindow::Pick(panel->List(CEditionBitmap::kShapeList), Upper(kStrPaintRectangle));
  EXPECT_EQ(PaintTool().Mode(), SToolFillBmp::kRectangle);
  EXPECT_EQ(GetCurrentToolId(), kToolColBmp);

  // The flat mode traces the clicked band only into one outline.
  EditionWindow::Pick(panel->List(CEditionBitmap::kModeList), Upper(2413));
  EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kFlat);
  const size_t before = d.LivePaths().size();
  d.Click(d.Pixel(30, 20));
  const auto paths = d.LivePaths();
  ASSERT_EQ(paths.size(), before + 1);
  CRect traced, picture;
  paths.back()->GetBounds(&traced, FALSE);
  TopmostLiveImage(*d.doc)->GetBounds(&picture, FALSE);
  // The outline lies over the picture or one picture width to its right.
  const int width = picture.right - picture.left, quarter = width / 4;
  const int shift = TakeColBmpTool().m_placeOnImage ? 0 : width;
  EXPECT_NEAR(traced.left - shift, picture.left + quarter, quarter / 10);
  EXPECT_NEAR(traced.right - shift, picture.left + 2 * quarter, quarter / 10);
}

TEST_F(EditionPanelWindows, ToleranceFromTheArrowsAndTheBox) {
  EditionWindow d("edition_tolerance");
  CEditionBitmap* panel = d.Open();
  ASSERT_NE(panel, nullptr);
  QLineEdit* box = panel->ToleranceBox();
  // The arrows show position + step; the spin wraps at its ends.
  struct Step {
    const char* typed;  // null: nothing typed before
    bool up;
    const char* shown;
  };
  const Step steps[] = {
      {nullptr, true, "31"}, {nullptr, false, "30"}, {"500", true, "501"}, {nullptr, true, "1"},
      {"0", false, "-1"},    {nullptr, false, "499"}, {"45", true, "46"},
  };
  for (const Step& s : steps) {
    if (s.typed) EditionWindow::Type(box, s.typed);
    panel->SpinArrow(s.up)->click();
    EXPECT_EQ(box->text().toStdString(), s.shown) << (s.typed ? s.typed : "") << " " << s.up;
  }
  // The arrows alone do not reach the tools; leaving the box does.
  const double before = ColorReplaceTool().Tolerance();
  panel->SpinArrow(true)->click();
  EXPECT_EQ(ColorReplaceTool().Tolerance(), before);
  struct Typed {
    const char* text;
    double passed;
  };
  for (const Typed& t : {Typed{"45", 45.0}, Typed{"12.5", 12.5}, Typed{"7,5", 7.5}, Typed{"abc", 7.5}, Typed{"-3", 7.5}}) {
    EditionWindow::Type(box, t.text);
    EXPECT_EQ(panel->Tolerance(), t.passed) << t.text;
    EXPECT_EQ(ColorReplaceTool().Tolerance(), t.passed) << t.text;
    EXPECT_EQ(TakeColBmpTool().m_tolerance, t.passed) << t.text;
    bool read = false;
    EXPECT_EQ(TypedNumber(box->text(), &read), t.passed) << t.text;
    EXPECT_TRUE(read) << box->text().toStdString();
  }
  // A French window writes the decimal comma back.
  EXPECT_EQ(box->text().toStdString(), "7,5");
  // The arrow key in the box moves the spin too.
  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(box->text().toStdString(), "8");
}

TEST_F(EditionPanelWindows, QuitAndEscapeCloseItAndTheContourCutPanelTakesTurns) {
  EditionWindow d("edition_close");
  // "< QUITTER >", Escape and the window's close box.
  for (int way : {0, 1, 2}) {
    CEditionBitmap* panel = d.Open();
    ASSERT_NE(panel, nullptr);
    panel->Button(CEditionBitmap::kColourButton)->click();
    EditionWindow::Type(panel->ToleranceBox(), "77");
    if (way == 0) panel->QuitButton()->click();
    if (way == 1) QTest::keyClick(panel, Qt::Key_Escape);
    if (way == 2) panel->close();
    EXPECT_EQ(GetCurrentToolId(), kToolSel) << way;
    QApplication::processEvents();
    EXPECT_EQ(EditionPanel(), nullptr) << way;
    EXPECT_FALSE(d.MenuAction(cmd::kBitmapEdit)->isChecked()) << way;
  }
  // A fresh panel: nothing of the last one kept.
  CEditionBitmap* panel = d.Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Tolerance(), 30.0);
  EXPECT_EQ(GetCurrentToolId(), kToolPaintBmp);

  // Contour Cut hides the panel; the command shows it again as it was.
  panel->Button(CEditionBitmap::kColourButton)->click();
  d.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
  QApplication::processEvents();
  ASSERT_NE(ContourCutPanelWindow(), nullptr);
  EXPECT_TRUE(ContourCutPanelWindow()->isVisible());
  EXPECT_FALSE(panel->isVisible());
  d.Choose(cmd::kBitmapEdit);
  EXPECT_EQ(EditionPanel(), panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(ContourCutPanelWindow()->isVisible());
  EXPECT_TRUE(panel->Button(CEditionBitmap::kColourButton)->isChecked());
}

// The panel speaks the program's language: its title, its button and the
// mode names of its lists, which its tools understand in that language.
TEST_F(EditionPanelWindows, TextsAndModeNamesFollowTheLanguage) {
  struct Item {
    const char* text;
    int mode;
  };
  struct Case {
    const char* language;
    const char* title;
    const char* quit;
    std::vector<Item> shapes, zones, modes;  // in the lists' order
  };
  const Case cases[] = {
      {"fr",
       "Édition",
       "< QUITTER >",
       {{"LIGNE", SToolFillBmp::kLine},
        {"POINT", SToolFillBmp::kPoint},
        {"POLYGONE", SToolFillBmp::kPolygon},
        {"RECTANGLE", SToolFillBmp::kRectangle}},
       {{"REGION", 1}, {"TOUT", 0}},
       {{"COUPE", SToolTakeColBmp::kCut}, {"MOYENNE", SToolTakeColBmp::kMedium}, {"PLANE", SToolTakeColBmp::kFlat}}},
      {"en",
       "Edition",
       "< QUIT >",
       {{"LINE", SToolFillBmp::kLine},
        {"POINT", SToolFillBmp::kPoint},
        {"POLYGON", SToolFillBmp::kPolygon},
        {"RECTANGLE", SToolFillBmp::kRectangle}},
       {{"ALL", 0}, {"REGION", 1}},
       {{"AVERAGE", SToolTakeColBmp::kMedium}, {"CUT", SToolTakeColBmp::kCut}, {"PLANE", SToolTakeColBmp::kFlat}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Language language(c.language);
    EditionWindow d("edition_texts");
    CEditionBitmap* panel = d.Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle().toStdString(), c.title);
    ASSERT_NE(panel->QuitButton(), nullptr);
    EXPECT_EQ(panel->QuitButton()->text().toStdString(), c.quit);

    const struct {
      int list;
      const std::vector<Item>& items;
      std::function<int()> mode;
    } lists[] = {
        {CEditionBitmap::kShapeList, c.shapes, [] { return PaintTool().Mode(); }},
        {CEditionBitmap::kZoneList, c.zones, [] { return ColorReplaceTool().Mode(); }},
        {CEditionBitmap::kModeList, c.modes, [] { return TakeColBmpTool().m_mode; }},
    };
    for (const auto& l : lists) {
      QComboBox* list = panel->List(l.list);
      ASSERT_NE(list, nullptr) << l.list;
      std::vector<std::string> expected;
      for (const Item& i : l.items) expected.push_back(i.text);
      EXPECT_EQ(Items(list), expected) << l.list;
      // Each name chosen gives its tool the mode it names; the last item
      // first, so that every choice is a change.
      for (auto i = l.items.rbegin(); i != l.items.rend(); ++i) {
        EditionWindow::Pick(list, i->text);
        EXPECT_EQ(l.mode(), i->mode) << i->text;
      }
    }
  }
}

}  // namespace
