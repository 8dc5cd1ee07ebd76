// The palette window driven through its own mouse, keyboard and buttons:
// current colours, the delayed application to the selection, paging, the
// erase mode, the colour plane, typed components, tooltips, the shrinking
// groups, the palette commands and the screen pick over a drawing view.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <QApplication>

#include "color/color_plane.h"
#include "color/widgets/color_library_dialog.h"
#include "app/colour/palette_window.h"
#include "app/testing/delay_watch.h"
#include "color/widgets/pen_brush_panel.h"
#include "platform/message.h"
#include "tools/tool_color.h"
#include "view/selection_attributes.h"
#include "color/widgets/tests/widget_test_support.h"

namespace {

using namespace colortest;
using pavrino::app::testing::DelayWatch;
using pavrino::app::testing::EarliestEnd;

// Drives a real palette window with synthetic events and checks the results in the shared globals
// CurrentPen and CurrentBrush, in the shapes of a sandbox document and in the sandbox's record of
// profile values, pushes and closes. A test puts shapes and profile settings in the sandbox first,
// then calls Open, because the window takes its layout from the profile when it is created. Colour
// changes reach the selection only when the apply timer ends, so tests wait for it before looking
// at shapes. The last test builds its own sandbox and adds the pen and brush panel.
struct PaletteFixture : ::testing::Test {
  void SetUp() override { box = std::make_unique<Sandbox>(Name()); }
  // The window goes first: its destruction still writes the layout to the sandbox's profile, as
  // GroupsShrinkTheWindow checks, so the sandbox has to outlive it.
  void TearDown() override {
    window.reset();
    box.reset();
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  // The new window is constructed before the assignment destroys a previous one. A test that opens
  // twice therefore resets the window itself first, so that the old layout is saved before the new
  // window reads it. The returned reference is valid until the next reset.
  CDlgColorSetting& Open() {
    window = std::make_unique<CDlgColorSetting>();
    window->show();
    QApplication::processEvents();
    return *window;
  }
  // Both helpers give points in the window's own coordinates, which is what the mouse helpers and
  // ToolTipAt take. Slot counts from 0 within the shown group, not within the whole palette.
  QPoint Centre(int id) { return window->ControlRect(id).center(); }
  QPoint Slot(int k) { return window->SwatchSlot(k).center(); }
  std::unique_ptr<Sandbox> box;
  std::unique_ptr<CDlgColorSetting> window;
};

// Two clicks within one delay must merge: the current brush follows each click at once, while the
// shapes see only the last colour. Red is therefore never applied, and one undo brings both
// squares back to grey.
TEST_F(PaletteFixture, SwatchClickAppliesTheFillAfterTheTimerOnce) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  EPath* b = box->AddSquare(5000, 1000, 2000, true);
  CDlgColorSetting& w = Open();
  // Taken after the squares are added, so the later difference counts only what the palette did.
  const int steps = box->doc.m_undoStep;
  Click(&w, Slot(1));  // red
  Click(&w, Slot(9));  // blue, quickly after
  EXPECT_EQ(CurrentBrush.lbColor, RGB(0, 0, 128));
  EXPECT_TRUE(w.FillPending());
  EXPECT_EQ(a->GetBrushColor(), RGB(128, 128, 128)) << "nothing is applied before the timer";
  (void)QTest::qWaitFor([&] { return !w.ApplyTimerRunning(); }, 10000);
  EXPECT_FALSE(w.FillPending());
  EXPECT_EQ(a->GetBrushColor(), RGB(0, 0, 128));
  EXPECT_EQ(b->GetBrushColor(), RGB(0, 0, 128));
  EXPECT_EQ(box->doc.m_undoStep, steps + 1) << "one step: the brush style did not change";
  box->doc.Undo(&box->view->View());
  EXPECT_EQ(a->GetBrushColor(), RGB(128, 128, 128));
}

// The right button goes to the pen and must leave the fill alone, so the square's grey brush is
// checked along with its new outline.
TEST_F(PaletteFixture, RightClickOnASwatchSetsTheOutline) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  CDlgColorSetting& w = Open();
  Click(&w, Slot(8), Qt::RightButton);  // green
  EXPECT_EQ(CurrentPen.lopnColor, RGB(0, 128, 0));
  EXPECT_TRUE(w.OutlinePending());
  (void)QTest::qWaitFor([&] { return !w.ApplyTimerRunning(); }, 10000);
  EXPECT_EQ(a->GetPenColor(), RGB(0, 128, 0));
  EXPECT_EQ(a->GetBrushColor(), RGB(128, 128, 128));
}

// With this tool active a swatch click still changes the current brush, but the selected square
// must not take it, even once the delay is over.
TEST_F(PaletteFixture, ColourToolLeavesTheSelectionAlone) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  CDlgColorSetting& w = Open();
  SetCurrentTool(nullptr, nullptr, kToolCol, FALSE);
  Click(&w, Slot(1));
  EXPECT_EQ(CurrentBrush.lbColor, RGB(255, 0, 0));
  // Whatever delay the click started has run out: still grey.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.ApplyTimerRunning(); }, 10000));
  // Lets events still queued after the timer run, so a late application would show up in the next
  // check.
  QApplication::processEvents();
  EXPECT_EQ(a->GetBrushColor(), RGB(128, 128, 128));
}

// Groups hold twelve entries, so 13 entries make groups of 12 and 1, and 24 make exactly two full
// ones. SlotShown counts from the start of the shown group: in group 1, slot 0 is entry 12 and
// slot -1 would be entry 11.
TEST_F(PaletteFixture, PagingThroughThirteenAndTwentyFourEntries) {
  CDlgColorSetting& w = Open();
  ASSERT_EQ(w.Entries().size(), 13u);
  for (int k = 0; k < 12; ++k) EXPECT_TRUE(w.SlotShown(k));
  // A group has twelve slots: the thirteenth entry is the next group's.
  EXPECT_FALSE(w.SlotShown(12));
  EXPECT_TRUE(w.SwatchSlot(12).isEmpty());
  EXPECT_FALSE(w.UpEnabled());
  EXPECT_TRUE(w.DownEnabled());
  // Clicks the real button, so its connection to the paging is tested too; the later steps call
  // the handlers directly.
  static_cast<QToolButton*>(w.Control(kCtlDown))->click();
  EXPECT_EQ(w.ShownGroup(), 1);
  EXPECT_TRUE(w.SlotShown(0));
  EXPECT_FALSE(w.SlotShown(1));
  EXPECT_FALSE(w.SlotShown(-1)) << "the twelfth entry is the first group's";
  EXPECT_TRUE(w.UpEnabled());
  EXPECT_FALSE(w.DownEnabled());

  std::vector<PalInfo> many;
  for (int i = 0; i < 24; ++i) many.push_back(MakePalInfo(RGB(i, 0, 0)));
  w.SetPalette(many);
  EXPECT_EQ(w.ShownGroup(), 1) << "the shown group still exists";
  w.OnPreviousColors();
  EXPECT_EQ(w.ShownGroup(), 0);
  for (int k = 12; k < 24; ++k) EXPECT_FALSE(w.SlotShown(k)) << k;
  w.OnNextColors();
  EXPECT_EQ(w.ShownGroup(), 1);
  EXPECT_FALSE(w.DownEnabled());
  // Calling the handler directly gets past the disabled button. Entries 12 to 23 fill group 1, so
  // a further step would lead to a group starting at entry 24, which does not exist.
  w.OnNextColors();
  EXPECT_EQ(w.ShownGroup(), 1) << "24 is a multiple of 12: the second group stays";
}

// One click on the erase button allows one removal. The test also covers the removal that empties
// the last group, and the two meanings of Escape.
TEST_F(PaletteFixture, EraseModeRemovesOneSwatchThenEnds) {
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CDlgColorSetting& w = Open();
  static_cast<QToolButton*>(w.Control(kCtlErase))->click();
  ASSERT_TRUE(w.EraseMode());
  Click(&w, Slot(1));
  EXPECT_EQ(w.Entries().size(), 12u);
  // With entry 1 (red) gone the later entries move down by one, so the cyan that was entry 2 is
  // now entry 1.
  EXPECT_EQ(w.Entries()[1].color, RGB(0, 255, 255));
  EXPECT_FALSE(w.EraseMode());
  EXPECT_EQ(CurrentBrush.lbColor, RGB(0, 0, 0)) << "an erasing click sets no colour";
  EXPECT_GT(box->pushes, 0) << "the document window takes the new palette";

  // The only swatch of the last group: the group before it is shown.
  std::vector<PalInfo> thirteen(w.Entries().begin(), w.Entries().end());
  // Twelve entries are left, so this one becomes entry 12, alone in group 1. Erasing it leaves a
  // single group, and the window has to step back to group 0.
  thirteen.push_back(MakePalInfo(RGB(1, 2, 3)));
  w.SetPalette(thirteen);
  w.OnNextColors();
  ASSERT_EQ(w.ShownGroup(), 1);
  w.OnEraseMode(true);
  Click(&w, Slot(0));
  EXPECT_EQ(w.ShownGroup(), 0);

  // Escape in erase mode only ends the mode.
  w.OnEraseMode(true);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &esc);
  EXPECT_FALSE(w.EraseMode());
  EXPECT_TRUE(box->closes.empty());
  // The same key a second time: erase mode is already over, so Escape now asks for the palette to
  // be closed.
  QApplication::sendEvent(&w, &esc);
  EXPECT_EQ(box->closes, (std::vector<unsigned>{kMsgColorPalette}));
}

// A picked colour always becomes the current brush here, but it enters the palette only when no
// entry is near it. One point is chosen for each case.
TEST_F(PaletteFixture, PlanePickAddsFarColoursAtTheInsertPosition) {
  CDlgColorSetting& w = Open();
  const QRect plane = w.ControlRect(kCtlPlane);
  const RasterImage image = BuildColorPlane(false);
  // The white middle is near the built-in white: the palette keeps 13.
  const QPoint middle = plane.center();
  Click(&w, middle);
  EXPECT_EQ(w.Entries().size(), 13u);
  // The expected colour is computed from the same plane and rectangle instead of being written
  // out, so it follows the layout. Right and bottom are made from x plus width and y plus height
  // because QRect's right() and bottom() are one less.
  const COLORREF picked = PickColorPlane(image, CRect(plane.x(), plane.y(), plane.x() + plane.width(),
                                                     plane.y() + plane.height()), middle.x(), middle.y());
  EXPECT_EQ(CurrentBrush.lbColor, picked);
  EXPECT_TRUE(w.FillPending());
  // A colour far from all: inserted at position 0, then the position moves by 3.
  const QPoint orange(plane.x() + plane.width() * 62 / 100, plane.y() + plane.height() * 22 / 100);
  const COLORREF far = PickColorPlane(image, CRect(plane.x(), plane.y(), plane.x() + plane.width(),
                                                  plane.y() + plane.height()), orange.x(), orange.y());
  // Checks the test's own assumption with the palette's nearness rule. If the plane or the
  // built-in colours change and this point comes close to an entry, the test stops here with a
  // hint instead of failing later on the count.
  ColorPalette probe;
  probe.m_entries = w.Entries();
  ASSERT_FALSE(probe.HasNearColor(far)) << "pick another point of the plane";
  Click(&w, orange);
  ASSERT_EQ(w.Entries().size(), 14u);
  EXPECT_EQ(w.Entries()[0].color, far);
  EXPECT_EQ(w.Entries()[0].group, CString("Velmora"));
  EXPECT_EQ(w.InsertPosition(), 3);
}

// Each ink plus black may not exceed 255. Cyan 200 with black 100 gives 300, so cyan is cut to 155
// and black is kept. Red is then 255 - 155 - 100 = 0, and green and blue are 255 - 0 - 100 = 155.
TEST_F(PaletteFixture, TypedCmykIsNormalised) {
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  box->profile.ints[{"Settings", "SEE_WORLD_P"}] = 2;
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  CDlgColorSetting& w = Open();
  auto* c = static_cast<QLineEdit*>(w.Control(kCtlComp1));
  auto* k = static_cast<QLineEdit*>(w.Control(kCtlCompK));
  ASSERT_TRUE(k->isVisible());
  // setText does not emit textEdited, so the fields can be filled one by one without the window
  // reacting. The signal sent by hand further down stands for the typing and makes it read all of
  // them together.
  for (int id : {kCtlComp2, kCtlComp3}) static_cast<QLineEdit*>(w.Control(id))->setText("0");
  k->setText("100");
  c->setText("200");
  const auto grey = [&] { return a->GetBrushColor() == RGB(128, 128, 128); };
  // Created before the edit, so that the watch is in place when the edit starts the timer.
  DelayWatch typed(w.ApplyTimer());
  emit c->textEdited("200");
  EXPECT_EQ(CurrentBrush.lbColor, RGB(0, 155, 155));
  EXPECT_EQ(c->text(), "155");
  EXPECT_EQ(k->text(), "100");
  EXPECT_TRUE(grey()) << "typed components wait a second";
  // The condition is handed to the wait so that a shape changing too early is noticed while the
  // timer runs, not only after it.
  ASSERT_TRUE(typed.WaitForEnd(grey));
  EXPECT_FALSE(typed.ChangedWhileWaiting()) << "typed components wait a second";
  EXPECT_GE(typed.EndedAfterMs(), EarliestEnd(1000)) << "typed components wait a second";
  EXPECT_EQ(a->GetBrushColor(), RGB(0, 155, 155));
  // A value over 255 is refused with a message; nothing changes.
  ScopedMessageRecorder rec;
  c->setText("300");
  emit c->textEdited("300");
  EXPECT_EQ(rec.Count(), 1u);
  EXPECT_EQ(CurrentBrush.lbColor, RGB(0, 155, 155));
}

// Red shows the three models apart: cyan is 255 - 255 = 0, magenta and yellow are 255 - 0 = 255.
// The black part is 0 because cyan is 0, so only the visibility of the fourth edit separates the
// last two rows.
TEST_F(PaletteFixture, DisplayModesShowTheBlackEditOnlyInCmyk) {
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CDlgColorSetting& w = Open();
  CurrentBrush.lbColor = RGB(255, 0, 0);
  struct Row {
    int mode;
    bool black;
    std::array<int, 4> values;
  };
  for (const Row& r : {Row{0, false, {255, 0, 0, 0}}, Row{1, false, {0, 255, 255, 0}}, Row{2, true, {0, 255, 255, 0}}}) {
    w.SetDisplayMode(r.mode);
    EXPECT_EQ(w.Control(kCtlCompK)->isVisible(), r.black) << r.mode;
    EXPECT_EQ(w.Components(), r.values) << r.mode;
  }
}

// The switches set a null pen and a null brush, which reach the shape after the same delay as
// colours. The tooltip gives the present state of the switch, so its last word changes with the
// click.
TEST_F(PaletteFixture, OffSwitchesAndTheirTooltips) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  CDlgColorSetting& w = Open();
  EXPECT_EQ(w.ToolTipAt(Centre(kCtlOutlineOff)), QString::fromUtf8("Plume : Couleur transparente OFF"));
  Click(&w, Centre(kCtlOutlineOff));
  EXPECT_TRUE(w.OutlineOff());
  EXPECT_EQ(CurrentPen.lopnStyle, static_cast<UINT>(PS_NULL));
  EXPECT_EQ(w.ToolTipAt(Centre(kCtlOutlineOff)), QString::fromUtf8("Plume : Couleur transparente ON"));
  Click(&w, Centre(kCtlFillOff));
  EXPECT_EQ(CurrentBrush.lbStyle, static_cast<UINT>(BS_NULL));
  (void)QTest::qWaitFor([&] { return !w.ApplyTimerRunning(); }, 10000);
  EXPECT_EQ(a->GetPenStyle(), PS_NULL);
  EXPECT_EQ(a->GetBrushStyle(), BS_NULL);
  // An unnamed swatch shows its components.
  std::vector<PalInfo> entries = w.Entries();
  entries[2].name.Empty();
  w.SetPalette(entries);
  EXPECT_EQ(w.ToolTipAt(Slot(2)), "R: 0, V: 255, B: 255");
  EXPECT_EQ(w.ToolTipAt(Slot(1)), "Rouge");
  EXPECT_EQ(w.ToolTipAt(Centre(kCtlPlane)), "Plan de couleur");
}

// The letters beside the component edits, their tooltips and the text of
// an unnamed swatch speak the program's language, in each display mode
// chosen from the palette menu.
TEST_F(PaletteFixture, ComponentLettersFollowTheLanguage) {
  struct Mode {
    int command;
    const char* letters[4];  // null: the label is hidden
    const char* secondTip;   // of the second edit
  };
  struct Row {
    const char* language;
    Mode modes[3];
    const char* swatchTip;
  };
  const Row rows[] = {
      {"fr",
       {{kMenuRgb, {"R", "V", "B", nullptr}, "Vert"},
        {kMenuCmy, {"C", "M", "J", nullptr}, "Magenta"},
        {kMenuCmyk, {"C", "M", "J", "N"}, "Magenta"}},
       "R: 0, V: 255, B: 255"},
      {"en",
       {{kMenuRgb, {"R", "G", "B", nullptr}, "Green"},
        {kMenuCmy, {"C", "M", "Y", nullptr}, "Magenta"},
        {kMenuCmyk, {"C", "M", "Y", "K"}, "Magenta"}},
       "R: 0, G: 255, B: 255"},
  };
  // Restores the language from a destructor because a failed ASSERT returns from the test early,
  // and the language is global to the other tests.
  struct French {
    ~French() { SetStringLanguage("fr"); }
  } restore;
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    SetStringLanguage(row.language);
    // The old window is dropped after the language is set, and Open builds a new one, so its texts
    // are made in the language of the row.
    window.reset();
    CDlgColorSetting& w = Open();
    for (const Mode& mode : row.modes) {
      SCOPED_TRACE(mode.command);
      w.OnMenuCommand(mode.command);
      for (int i = 0; i < 4; ++i) {
        // The labels are found by their object name, "ctl" followed by the control id. The four
        // label ids must stay consecutive for this loop to reach them.
        auto* label = w.findChild<QLabel*>(QString("ctl%1").arg(kCtlLabel1 + i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->isVisibleTo(&w), mode.letters[i] != nullptr) << i;
        if (mode.letters[i]) {
          EXPECT_EQ(label->text(), QString(mode.letters[i])) << i;
        }
      }
      EXPECT_EQ(w.ToolTipAt(Centre(kCtlComp2)), mode.secondTip);
    }
    // The mode table ends in CMYK, while the expected swatch tips are written in RGB components,
    // so the mode is set back first.
    w.OnMenuCommand(kMenuRgb);
    std::vector<PalInfo> entries = w.Entries();
    entries[2].name.Empty();
    w.SetPalette(entries);
    EXPECT_EQ(w.ToolTipAt(Slot(2)), row.swatchTip);
  }
}

// In English the palette's tips read as English is written: no blank
// before a colon or a slash (the French texts keep theirs), the utility
// menu's button says what it does.
TEST_F(PaletteFixture, EnglishTipsAreWrittenTheEnglishWay) {
  struct French {
    ~French() { SetStringLanguage("fr"); }
  } restore;
  SetStringLanguage("en");
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CDlgColorSetting& w = Open();
  QWidget* utilities = w.Control(kCtlToolToggle);
  ASSERT_NE(utilities, nullptr);
  struct Case {
    QPoint at;
    const char* tip;
  };
  const Case cases[] = {
      {Centre(kCtlOutlineOff), "Pen: Null color OFF"},
      {utilities->mapTo(&w, utilities->rect().center()), "Show or hide the utility menu"},
  };
  for (const Case& c : cases) EXPECT_EQ(w.ToolTipAt(c.at).toStdString(), c.tip);
  EXPECT_TRUE(w.ToolTipAt(Centre(kCtlFillSwatch)).startsWith("Brush: ")) << w.ToolTipAt(Centre(kCtlFillSwatch)).toStdString();
  // Every tip of the window: its controls, its swatches, its buttons.
  std::vector<QPoint> places;
  for (int id : {kCtlPlane, kCtlOutlineSwatch, kCtlFillSwatch, kCtlFillBar, kCtlOutlineBar, kCtlOutlineOff, kCtlFillOff})
    places.push_back(Centre(id));
  for (int k = 0; k < 12; ++k) places.push_back(Slot(k));
  for (QWidget* child : w.findChildren<QWidget*>())
    if (child->isVisible()) places.push_back(child->mapTo(&w, child->rect().center()));
  // Matches any whitespace directly before a colon or slash: "Pen : x" is caught and "Pen: x" is
  // not.
  static const QRegularExpression blankBefore(QStringLiteral("\\s[:/]"));
  int tips = 0;
  for (QPoint p : places) {
    const QString tip = w.ToolTipAt(p);
    tips += tip.isEmpty() ? 0 : 1;
    EXPECT_FALSE(tip.contains(blankBefore)) << tip.toStdString();
  }
  // An empty tip passes the pattern check, so the count guards against a run that found nothing.
  // The seven control areas and twelve swatches give at most 19, so at least seven child widgets
  // must have a tip as well.
  EXPECT_GT(tips, 25);
}

// Checks the exact size change when groups are hidden by a toggle, and again when the window is
// opened with them hidden.
TEST_F(PaletteFixture, GroupsShrinkTheWindow) {
  box->profile.ints[{"Settings", "SEE_TOOL_P"}] = 1;
  CDlgColorSetting& full = Open();
  // The sizes are copied now because the reference to this window is dead after the reset below,
  // while the second window is still compared with them.
  const QSize normal = full.size();
  const int toolWidth = full.ControlRect(kCtlToolColumn).width();
  const int swatchHeight = full.ControlRect(kCtlSwatchGroup).height();
  full.ToggleToolColumn();
  EXPECT_EQ(full.width(), normal.width() - toolWidth - 7);
  full.ToggleSwatchGroup();
  // Hiding the swatches in an open window takes off twice the group's height plus 5, whereas
  // opening with them hidden takes off the height once. With a height of 60 that is 125 against
  // 60.
  EXPECT_EQ(full.height(), normal.height() - 2 * swatchHeight - 5);
  full.ToggleSwatchGroup();
  EXPECT_EQ(full.height(), normal.height());
  // Destroying the window is what writes the layout to the profile, so the value can only be
  // checked afterwards.
  window.reset();
  EXPECT_EQ((box->profile.ints[{"Settings", "SEE_TOOL_P"}]), 0) << "the layout is remembered";
  box->profile.ints[{"Settings", "SEE_USER_P"}] = 0;
  CDlgColorSetting& small = Open();
  EXPECT_EQ(small.height(), normal.height() - swatchHeight);
  EXPECT_EQ(small.width(), normal.width() - toolWidth - 7);
}

// A single selected shape is copied into the current pen and brush without marking anything to
// apply; otherwise selecting a shape would lead to recolouring it.
TEST_F(PaletteFixture, OneSelectedShapeShowsItsColoursTwoChangeNothing) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  a->SetPenColor(RGB(1, 2, 3), 0);
  a->SetBrushColor(RGB(4, 5, 6), 0);
  CDlgColorSetting& w = Open();
  w.ShowSelectionColors(&box->view->View());
  EXPECT_EQ(CurrentPen.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(CurrentBrush.lbColor, RGB(4, 5, 6));
  EXPECT_FALSE(w.FillPending()) << "nothing is applied";
  // This square joins the selection beside the first. With two shapes there is no single colour to
  // show, so the pen must keep the first one's and not become 9, 9, 9.
  EPath* b = box->AddSquare(5000, 1000, 1000, true);
  b->SetPenColor(RGB(9, 9, 9), 0);
  w.ShowSelectionColors(&box->view->View());
  EXPECT_EQ(CurrentPen.lopnColor, RGB(1, 2, 3));
}

// The command flips the value from 1 to 0, in the selected shape if there is one and otherwise in
// the default for new shapes.
TEST_F(PaletteFixture, PenRescaleMenuChangesTheSelectionOrTheDefault) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  a->SetPenRescale(1);
  CDlgColorSetting& w = Open();
  // The setting is a global that outlives the test, so it is saved here and put back at the end.
  const int saved = PenRescaleSetting;
  PenRescaleSetting = 1;
  delete w.BuildPaletteMenu();
  w.OnMenuCommand(kMenuPenRescale);
  EXPECT_EQ(a->GetPenRescale(), 0);
  EXPECT_EQ(PenRescaleSetting, 1) << "with a selection the default stays";
  box->doc.ClearSelection();
  // The menu is built again because the selection has changed, so that the command follows a menu
  // made for the present state. The caller owns the menu and deletes it.
  delete w.BuildPaletteMenu();
  w.OnMenuCommand(kMenuPenRescale);
  EXPECT_EQ(PenRescaleSetting, 0) << "without one it changes";
  PenRescaleSetting = saved;
}

// The menu opened from its button over a selection whose outlines do not
// rescale, then left with Escape: the default for new shapes is as it was
// (it used to take the selection's value).
TEST_F(PaletteFixture, PenRescaleDefaultStaysWhenTheMenuIsLeftWithoutAChoice) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  a->SetPenRescale(0);
  CDlgColorSetting& w = Open();
  const int saved = PenRescaleSetting;
  PenRescaleSetting = 1;
  bool shown = false;
  // Queued before the click, because the click does not return until the menu is closed; the timer
  // fires inside the menu's own event loop. The flag proves that a menu really opened, since the
  // checks after it would also hold if none had.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      shown = true;
      QTest::keyClick(popup, Qt::Key_Escape);
    }
  });
  static_cast<QToolButton*>(w.Control(kCtlMenu))->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(PenRescaleSetting, 1);
  EXPECT_EQ(a->GetPenRescale(), 0);
  PenRescaleSetting = saved;
}

// Adding skips colours the palette already has, so only the fill is appended as entry 13.
// Replacing leaves just the selection's own two colours, outline and fill.
TEST_F(PaletteFixture, SelectionColoursAddOrReplace) {
  EPath* a = box->AddSquare(1000, 1000, 2000, true);
  a->SetBrushColor(RGB(17, 34, 51), 0);
  CDlgColorSetting& w = Open();
  w.OnMenuCommand(kMenuAddSelection);
  ASSERT_EQ(w.Entries().size(), 14u) << "the fill is new; the red outline is there";
  EXPECT_EQ(w.Entries()[13].color, RGB(17, 34, 51));
  w.OnMenuCommand(kMenuReplaceBySelection);
  ASSERT_EQ(w.Entries().size(), 2u);
}

TEST_F(PaletteFixture, DropsAndDoubleClicksOfTheCurrentColours) {
  CDlgColorSetting& w = Open();
  CurrentBrush.lbColor = RGB(10, 20, 30);
  CurrentPen.lopnColor = RGB(40, 50, 60);
  // The fill swatch dropped on the outline swatch: the outline takes the fill.
  Mouse(&w, QEvent::MouseButtonPress, Centre(kCtlFillSwatch), Qt::LeftButton, Qt::LeftButton);
  // While moving, no button changes state but the left one is held, hence the two different button
  // arguments. The release below changes the left button and leaves none held.
  Mouse(&w, QEvent::MouseMove, Centre(kCtlOutlineSwatch), Qt::NoButton, Qt::LeftButton);
  Mouse(&w, QEvent::MouseButtonRelease, Centre(kCtlOutlineSwatch), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(CurrentPen.lopnColor, RGB(10, 20, 30));
  EXPECT_FALSE(w.OutlinePending()) << "a drop marks nothing";
  // Dropped on the swatches: appended after a prompt for its name.
  box->typedName = "Sable";
  Mouse(&w, QEvent::MouseButtonPress, Centre(kCtlFillSwatch), Qt::LeftButton, Qt::LeftButton);
  Mouse(&w, QEvent::MouseMove, Slot(4), Qt::NoButton, Qt::LeftButton);
  Mouse(&w, QEvent::MouseButtonRelease, Slot(4), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(w.Entries().size(), 14u);
  EXPECT_EQ(w.Entries().back().color, RGB(10, 20, 30));
  EXPECT_EQ(w.Entries().back().name, CString("Sable"));
  EXPECT_EQ(box->prompts, 1);
  // A double-click on the outline swatch adds its colour named by its components.
  CurrentPen.lopnColor = RGB(1, 1, 1);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(Centre(kCtlOutlineSwatch)),
                  QPointF(w.mapToGlobal(Centre(kCtlOutlineSwatch))), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &dbl);
  ASSERT_EQ(w.Entries().size(), 15u);
  EXPECT_EQ(w.Entries().back().name, CString("R: 1, V: 1, B: 1"));
}

// Entries are compared by colour, not by name: "Rouge vif" is the red the palette already has, so
// only the second colour is new and 13 becomes 14. The built-in name "Rouge" has to survive.
TEST_F(PaletteFixture, LoadAddsOnlyAbsentColoursAndReplaceSwaps) {
  CDlgColorSetting& w = Open();
  const std::filesystem::path file = box->dir / "two.pal";
  {
    ColorPalette p;
    p.m_entries = {MakePalInfo(RGB(255, 0, 0), "Rouge vif"), MakePalInfo(RGB(7, 7, 7), "Suie")};
    ASSERT_EQ(p.WritePalette(file), PaletteFileError::None);
  }
  ColorServices().choosePaletteFile = [&](QWidget*, bool) -> std::optional<std::filesystem::path> { return file; };
  for (int round = 0; round < 2; ++round) {
    // The handler is set up before the load because OnLoadPalette opens a modal dialog and does
    // not return until that is closed.
    WhenModal<CToolLibrairy>([](CToolLibrairy* d) {
      d->OnAddAll();
      d->accept();
    });
    w.OnLoadPalette();
    EXPECT_EQ(w.Entries().size(), 14u) << "red is there already; loading twice adds nothing";
  }
  EXPECT_EQ(w.Entries()[1].name, CString("Rouge"));
  WhenModal<CToolLibrairy>([](CToolLibrairy* d) {
    d->OnAddAll();
    d->ReplaceButton()->click();
    d->accept();
  });
  w.OnLoadPalette();
  ASSERT_EQ(w.Entries().size(), 2u);
  EXPECT_EQ(w.ShownGroup(), 0);
  EXPECT_EQ(box->pushed.size(), 2u);
  // A damaged file is reported and the dialog does not open.
  const std::filesystem::path bad = std::filesystem::path(PAVRINO_SOURCE_DIR) / "color/tests/data/int_min.pal";
  ColorServices().choosePaletteFile = [&](QWidget*, bool) -> std::optional<std::filesystem::path> { return bad; };
  ScopedMessageRecorder rec;
  // No handler is waiting this time, so a dialog opened by mistake would not be answered; the only
  // expected reaction is one message.
  w.OnLoadPalette();
  EXPECT_EQ(rec.Count(), 1u);
  EXPECT_EQ(w.Entries().size(), 2u);
}

// A saved file must read back equal to the window's entries, and an empty palette is refused with
// a message. Reset and default differ in what they store in the profile: a plain name for the
// first, the path of the file written for the second.
TEST_F(PaletteFixture, SaveResetAndDefaultPalette) {
  CDlgColorSetting& w = Open();
  const std::filesystem::path file = box->dir / "saved.pal";
  ColorServices().choosePaletteFile = [&](QWidget*, bool save) -> std::optional<std::filesystem::path> {
    EXPECT_TRUE(save);
    return file;
  };
  w.OnSavePalette();
  ColorPalette back;
  ASSERT_TRUE(back.LoadPaletteFile(file));
  EXPECT_EQ(back.m_entries, w.Entries());
  w.SetPalette({});
  {
    ScopedMessageRecorder rec;
    w.OnSavePalette();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().text, CString("La couleur n'existe pas."));
  }
  w.OnResetPalette();
  EXPECT_EQ(w.Entries().size(), 13u);
  EXPECT_EQ((box->profile.strings[{"Settings", "Palette"}]), CString("Velmora"));
  w.OnDefaultPalette();
  EXPECT_TRUE(std::filesystem::exists(box->dir / "Palette" / "DEFAULT.pal"));
  EXPECT_EQ((box->profile.strings[{"Settings", "Palette"}]),
            CString((box->dir / "Palette" / "DEFAULT.pal").string().c_str()));
}

// The current colours' boxes as drawn: the colour up to the box's edges, then
// four rings of one pixel, each in one colour along its top and left sides
// and another along its bottom and right ones (the corners top right and
// bottom left in the second). The third ring is red on the box being edited,
// light grey on the other; a swatch of the palette has the first two.
TEST_F(PaletteFixture, TheColourBoxesAndSwatchesHaveTheirRingsPixelForPixel) {
  CurrentPen.lopnColor = RGB(10, 200, 30);
  CurrentBrush.lbColor = RGB(220, 40, 150);
  CDlgColorSetting& w = Open();
  ASSERT_TRUE(w.SwatchesShown());
  const QImage shown = w.Render();
  const QRgb white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128), black = qRgb(0, 0, 0),
             light = qRgb(192, 192, 192), red = qRgb(255, 0, 0), darkRed = qRgb(128, 0, 0);
  struct Ring {
    int out;
    QRgb topLeft, bottomRight;
  };
  // Takes the box's corners, which QRect counts as inside, then walks outwards. For a box from 10
  // to 29, the ring at distance 2 has its sides at 8 and 31.
  auto check = [&](const QRect& box, QRgb inside, const std::vector<Ring>& rings) {
    for (QPoint p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(), box.center()})
      EXPECT_EQ(shown.pixel(p), inside) << "inside at " << p.x() << "," << p.y();
    for (const Ring& ring : rings) {
      SCOPED_TRACE(ring.out);
      const int l = box.left() - ring.out, t = box.top() - ring.out;
      const int r = box.right() + ring.out, b = box.bottom() + ring.out;
      const int midX = (l + r) / 2, midY = (t + b) / 2;
      // The points next to the corners, r - 1 on the top and b - 1 on the left, pin down where the
      // first colour ends; the corner pixels themselves belong to the second.
      for (QPoint p : {QPoint(l, t), QPoint(r - 1, t), QPoint(midX, t), QPoint(l, midY), QPoint(l, b - 1)})
        EXPECT_EQ(shown.pixel(p), ring.topLeft) << p.x() << "," << p.y();
      for (QPoint p : {QPoint(r, t), QPoint(r, midY), QPoint(r, b), QPoint(midX, b), QPoint(l, b)})
        EXPECT_EQ(shown.pixel(p), ring.bottomRight) << p.x() << "," << p.y();
    }
  };
  const bool outlineEdited = w.EditTarget() == 0;
  for (int id : {kCtlOutlineSwatch, kCtlFillSwatch}) {
    SCOPED_TRACE(id);
    // EditTarget 0 means the outline. Comparing the two truth values marks exactly one box as
    // edited: the outline box when the target is 0, the fill box otherwise.
    const bool edited = (id == kCtlOutlineSwatch) == outlineEdited;
    check(w.ControlRect(id), id == kCtlOutlineSwatch ? qRgb(10, 200, 30) : qRgb(220, 40, 150),
          {{1, white, grey}, {2, grey, black}, {3, edited ? red : light, edited ? darkRed : light}, {4, black, grey}});
  }
  ASSERT_TRUE(w.SlotShown(0));
  const COLORREF first = w.Entries()[static_cast<std::size_t>(12 * w.ShownGroup())].color;
  // The channels are taken apart because COLORREF keeps red in the lowest byte while QRgb keeps
  // blue there, so the raw numbers cannot be compared.
  check(w.SwatchSlot(0), qRgb(GetRValue(first), GetGValue(first), GetBValue(first)),
        {{1, white, grey}, {2, grey, black}});
}

// One key press must rebuild the plane exactly once; a second build would be wasted work, and none
// would leave the old picture on screen.
TEST_F(PaletteFixture, SpaceTurnsThePlaneDark) {
  CDlgColorSetting& w = Open();
  const int builds = w.PlaneBuilds();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(&w, &space);
  EXPECT_TRUE(w.PlaneOnWhite());
  EXPECT_EQ(w.PlaneBuilds(), builds + 1);
  const QImage shown = w.Render();
  const QRect plane = w.ControlRect(kCtlPlane);
  EXPECT_EQ(shown.pixel(plane.left() + 1, plane.top() + 1), qRgb(255, 255, 255)) << "white around the dark faces";
}

TEST_F(PaletteFixture, ScreenPickReadsTheViewUnderTheCursor) {
  box->AddSquare(0, 0, 200000, false);  // a grey page-sized square
  QWidget top;
  top.resize(700, 500);
  box->view->setParent(&top);
  box->view->setGeometry(200, 0, 400, 300);
  // The palette becomes a child of the same top-level widget as the view, so a point over the view
  // can be expressed in the palette's coordinates although it lies outside the palette.
  window = std::make_unique<CDlgColorSetting>(&top);
  window->move(0, 0);
  top.show();
  QApplication::processEvents();
  box->view->RedrawAll();
  CDlgColorSetting& w = *window;
  w.OnScreenPickMode(true);
  const QPoint overView = w.mapFrom(&top, QPoint(400, 150));
  // The view starts at x = 200 in the top widget, so the point 400, 150 there is pixel 200, 150 of
  // the view. The view was redrawn first so that its buffer holds the square.
  const QRgb rgb = box->view->BackBuffer().pixel(200, 150);
  Mouse(&w, QEvent::MouseButtonRelease, overView, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(CurrentBrush.lbColor, RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)));
  EXPECT_FALSE(w.ScreenPickMode());
  EXPECT_TRUE(w.FillPending()) << "the pick waits for the next apply";
  // Both children must leave before the local top widget is destroyed at the end of the test. Qt
  // deletes a widget's remaining children, which would delete the window a second time through its
  // unique_ptr and take the view away from the sandbox.
  window.reset();
  box->view->setParent(nullptr);
}

// ---------------------------------------------------------------- pen and brush panel with the palette open

TEST(PenBrushPanel, StyleListBothWaysAndThePaletteOutline) {
  Sandbox box(::testing::UnitTest::GetInstance()->current_test_info()->name());
  EPath* a = box.AddSquare(1000, 1000, 2000, true);
  CDlgColorSetting palette;
  CSetupPenBrush panel;
  panel.StyleList()->setCurrentRow(3);  // KissCut2
  EXPECT_EQ(CurrentPen.lopnStyle, 8u);
  EXPECT_EQ(a->GetPenStyle(), 8);
  panel.StyleList()->setCurrentRow(1);  // null pen
  EXPECT_TRUE(palette.OutlineOff());
  panel.StyleList()->setCurrentRow(0);
  EXPECT_FALSE(palette.OutlineOff());
  CurrentPen.lopnStyle = 8;
  // Tests the opposite direction: the style is set in the global, and a newly built panel has to
  // find the row for it. Style 8 belongs to row 3.
  CSetupPenBrush again;
  EXPECT_EQ(again.StyleList()->currentRow(), 3) << "reopened on the current style";
}

}  // namespace
