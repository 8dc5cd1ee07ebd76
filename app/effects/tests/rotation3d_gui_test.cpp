// Lettering of two colours turned in space from the main window: typed with
// the text tool, one letter coloured from the palette, the 3-D rotation
// page's slider and OK; the result shows and cuts in both colours, is one
// undo step and reads back from its file as it was written.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "app/shell/app_settings.h"
#include "app/colour/color_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/effects/property_sheet.h"
#include "app/effects/rotation3d_panel.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/testing/effect_window.h"
#include "app/testing/lettering.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "text/text_line.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace rotation3d_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kRotation3d = 33343;
constexpr CommandId kGroup = 33146;

void Flush() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

void Click(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton) {
  Send(w, QEvent::MouseButtonPress, p, b, b);
  Send(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}

struct TurnWindow : EffectWindow {
  explicit TurnWindow(const char* name) : EffectWindow(name) {}
  // A marquee of the selection tool over the whole view.
  void SelectEverything() {
    Run(kSelectionTool);
    const QPoint a(3, 3), b(view->width() - 3, view->height() - 3);
    Send(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) Send(view, QEvent::MouseMove, a + (b - a) * k / 3, Qt::NoButton, Qt::LeftButton);
    Send(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  // Pixels of the view's picture, drawn afresh, of exactly the colour.
  int PixelsOf(COLORREF c) {
    view->RedrawAll();
    return EffectWindow::PixelsOf(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
  }
  std::vector<EPicture*> Groups() {
    std::vector<EPicture*> out;
    for (SElem* e : Live())
      if (e->IsPicture()) out.push_back(static_cast<EPicture*>(e));
    return out;
  }
};

// The tab's note on what is not turned.
QLabel* NoteOf(CRotation3dPage* page) { return page->findChild<QLabel*>("leftAsIsNote"); }

// The fill colours of the paths inside a group, all levels.
void Fills(EPicture* g, std::multiset<COLORREF>& out) {
  for (int i = 0; i < g->GetCount(); ++i) {
    SElem* c = g->GetAt(i);
    if (c->IsPicture())
      Fills(static_cast<EPicture*>(c), out);
    else
      out.insert(c->GetBrushColor());
  }
}

}  // namespace

TEST(Rotation3dWindow, TwoColourLetteringTurnsShowsUndoesSavesAndCutsInBothColours) {
  TurnWindow w("rotation3d_lettering");
  UseDejaVuSansLettering(1.0);
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  ASSERT_GE(palette->Entries().size(), 9u);
  const COLORREF red = palette->Entries()[1].color, green = palette->Entries()[8].color;
  ASSERT_NE(red, green);

  // "HI" typed with the text tool, green, then the I in red: each swatch
  // clicked with the left button (the fill) and the right (the outline).
  w.Run(kTextTool);
  Click(w.view, QPoint(150, 250));
  Click(palette, palette->SwatchSlot(8).center());
  Click(palette, palette->SwatchSlot(8).center(), Qt::RightButton);
  (void)QTest::qWaitFor([&] { return !palette->ApplyTimerRunning(); }, 10000);
  QTest::keyClicks(w.view, "H");
  Click(palette, palette->SwatchSlot(1).center());
  Click(palette, palette->SwatchSlot(1).center(), Qt::RightButton);
  (void)QTest::qWaitFor([&] { return !palette->ApplyTimerRunning(); }, 10000);
  QTest::keyClicks(w.view, "I");
  QApplication::processEvents();
  w.SelectEverything();
  ASSERT_EQ(w.Live().size(), 1u);
  ETextLine* text = w.Live()[0]->GetTextLine();
  ASSERT_NE(text, nullptr);
  ASSERT_STREQ(text->GetString().GetString(), "HI");
  ASSERT_GE(text->GetCount(), 2);
  ASSERT_EQ(text->Char(0).fillColor, green);
  ASSERT_EQ(text->Char(1).fillColor, red);
  ASSERT_EQ(text->Char(0).penColor, green);
  ASSERT_EQ(text->Char(1).penColor, red);
  ASSERT_TRUE(w.Live()[0]->IsSelected());
  const int greenShown = w.PixelsOf(green), redShown = w.PixelsOf(red);
  ASSERT_GT(greenShown, 300);
  ASSERT_GT(redShown, 100);
  CRect letters;
  w.Live()[0]->GetBounds(&letters, FALSE);
  letters.NormalizeRect();
  const auto before = w.doc->StoreToBytes();
  const int steps = w.doc->m_undoStep;

  // The page, a slider, OK.
  w.Run(kRotation3d);
  ASSERT_EQ(GetCurrentToolId(), kToolRotation3d);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CRotation3dPage* page = sheet->Rotation();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Rotation3dTool().m_shapes.size(), 2u) << "one shape per letter";
  page->Slider(1)->setValue(35);  // about Y
  QApplication::processEvents();
  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();

  // One group of the two turned letters, each in its colour, on screen too.
  auto groups = w.Groups();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(w.Live().size(), 1u) << "the lettering gave way to its turned shapes";
  std::multiset<COLORREF> fills;
  Fills(groups[0], fills);
  EXPECT_EQ(fills.count(green), 1u);
  EXPECT_EQ(fills.count(red), 1u);
  // Turned about the vertical axis, the H comes towards the eye and grows,
  // the I goes away and shrinks; the whole is narrower.
  const int greenTurned = w.PixelsOf(green), redTurned = w.PixelsOf(red);
  EXPECT_GT(greenTurned, greenShown);
  EXPECT_LT(redTurned, redShown);
  EXPECT_GT(redTurned, 100);
  CRect turnedBox;
  groups[0]->GetBounds(&turnedBox, FALSE);
  turnedBox.NormalizeRect();
  EXPECT_LT(turnedBox.Width(), letters.Width());
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "Annule rotation 3d");

  // One undo gives the lettering back, redo the turned shapes.
  const auto applied = w.doc->StoreToBytes();
  w.Run(cmd::kEditUndo);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  EXPECT_EQ(w.PixelsOf(green), greenShown);
  w.Run(cmd::kEditRedo);
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  // Saved and opened again: the same drawing.
  SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
  w.SaveAndReopen("turned_letters.ovn");
  EXPECT_EQ(w.doc->StoreToBytes(), applied);

  // The cutting panel offers both colours as layers.
  InstallHpglCutter();
  w.Run(cmd::kCutPanel);
  Flush();
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(panel, nullptr);
  const std::vector<COLORREF> layers = panel->Panel().LayerColors();
  EXPECT_NE(std::find(layers.begin(), layers.end(), green), layers.end());
  const auto redLayer = std::find(layers.begin(), layers.end(), red);
  ASSERT_NE(redLayer, layers.end());
  // The red layer alone: the turned I's outline, ready for the cutter.
  const RECT r = panel->Panel().SwatchRect(static_cast<int>(redLayer - layers.begin()) - panel->Panel().SwatchFirst());
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  const auto layer = w.Live();
  ASSERT_FALSE(layer.empty());
  for (SElem* e : layer) {
    EXPECT_TRUE(e->IsPath());
    EXPECT_EQ(e->GetPenColor(), red);
  }
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// Each angle slider of the 3-D rotation tab is named by its axis, beside it,
// in the program's language; the name goes with the slider it names.
TEST(Rotation3dWindow, AngleSlidersShowTheirAxes) {
  FrenchAfter restore;
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    TurnWindow w((std::string("turn_axes_") + language).c_str());
    w.AddSquare(20000, 20000, 10000);
    w.Run(kRotation3d);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->ActivePage(), CMyPropertySheet::kRotationPage);
    CRotation3dPage* page = sheet->Rotation();
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
      QLabel* label = page->AxisLabel(i);
      ASSERT_NE(label, nullptr) << i;
      EXPECT_TRUE(label->isVisible()) << i;
      EXPECT_EQ(label->text().toStdString(), axes[i]);
      EXPECT_EQ(label->buddy(), page->Slider(i));
      // On the slider's row, beside it and clear of it.
      const QRect l(label->mapTo(page, QPoint(0, 0)), label->size());
      const QRect sl(page->Slider(i)->mapTo(page, QPoint(0, 0)), page->Slider(i)->size());
      EXPECT_LT(l.right(), sl.left()) << i;
      EXPECT_LE(l.top(), sl.center().y()) << i;
      EXPECT_GE(l.bottom(), sl.center().y()) << i;
      EXPECT_GT(label->fontMetrics().horizontalAdvance(label->text()), 0);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << i;
    }
  }
}

// The sliders of the 3-D rotation tab show the turn the tool makes. A new
// rotation started by "Activer" starts flat: the sliders go back to rest
// with it, so that the next slider moved turns by what the sliders show,
// and OK makes what they show.
TEST(Rotation3dWindow, ActivatingPutsTheSlidersBackAtRest) {
  TurnWindow w("rotation3d_activate");
  w.AddSquare(20000, 20000, 10000);
  w.Run(kRotation3d);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CRotation3dPage* page = sheet->Rotation();
  SToolRotation3d& tool = Rotation3dTool();
  // 60 degrees about X (the slider dragged there) and the eye brought
  // closer from the keyboard.
  page->Slider(0)->setSliderPosition(60);
  page->Slider(3)->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(page->Slider(3), Qt::Key_Up);
  ASSERT_EQ(page->Slider(0)->value(), 60);
  ASSERT_EQ(page->Degrees(0)->text(), "60");
  ASSERT_NEAR(tool.m_alpha, std::numbers::pi / 3, 1e-12);
  ASSERT_EQ(page->Slider(3)->value(), 55);
  ASSERT_NE(tool.m_distance, -10000.0);

  QTest::mouseClick(page->ActivateButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_TRUE(tool.Previewing());
  EXPECT_EQ(tool.m_alpha, 0);
  EXPECT_EQ(tool.m_distance, -10000.0);
  // At rest, as the new rotation starts.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page->Slider(i)->value(), 0) << i;
    EXPECT_EQ(page->Degrees(i)->text(), "0") << i;
  }
  EXPECT_EQ(page->Slider(3)->value(), 50);

  // Ten degrees about Y: the tool turns by that alone.
  page->Slider(1)->setFocus();
  for (int i = 0; i < 10; ++i) QTest::keyClick(page->Slider(1), Qt::Key_Right);
  ASSERT_TRUE(tool.Previewing());
  EXPECT_EQ(page->Slider(1)->value(), 10);
  EXPECT_EQ(page->Degrees(1)->text(), "10");
  EXPECT_EQ(tool.m_alpha, 0);
  EXPECT_NEAR(tool.m_beta, std::numbers::pi / 18, 1e-12);
  EXPECT_EQ(tool.m_gamma, 0);
  EXPECT_EQ(tool.m_distance, -10000.0);
  // OK: what the sliders show. Turned about Y alone, the square narrows
  // and its near side grows a little.
  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  auto groups = w.Groups();
  ASSERT_EQ(groups.size(), 1u);
  const CRect b = Bounds(groups[0]);
  EXPECT_LT(b.Width(), 10000);
  EXPECT_GT(b.Width(), 9500);
  EXPECT_GE(b.Height(), 10000);
  EXPECT_LT(b.Height(), 11000);

  // Leaving the tab puts the sliders back at rest; the degrees beside them
  // say so too when the tab comes back.
  sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kContourPage);
  sheet->Tabs()->setCurrentIndex(CMyPropertySheet::kRotationPage);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page->Slider(i)->value(), 0) << i;
    EXPECT_EQ(page->Degrees(i)->text(), "0") << i;
  }
}

// A bitmap is not turned in space, nor the group that holds it: it stays as
// it is, on view, and the tab says why, in the program's language. OK with
// nothing else selected leaves the drawing and its history as they were (no
// empty Undo step); beside a square, the square alone is turned, in one step.
TEST(Rotation3dWindow, AGroupHoldingAPictureStaysAsItIsAndTheTabSaysWhy) {
  FrenchAfter restore;
  std::set<std::string> notes;
  for (const char* language : {"fr", "en"})
    for (const bool withSquare : {false, true}) {
      SCOPED_TRACE(std::string(language) + (withSquare ? " group and square" : " group alone"));
      SetStringLanguage(language);
      TurnWindow w("rotation3d_group");
      auto* picture = new EBitmap();
      picture->m_pImage->m_bitmap.Create(8, 4, 24);
      picture->SetupAfterLoad();
      picture->SetPlacement(CRect(35000, 20000, 43000, 24000));
      w.doc->AddElement(picture, false);
      w.AddSquare(20000, 20000, 10000);
      w.SelectEverything();
      w.Run(kGroup);
      auto groups = w.Groups();
      ASSERT_EQ(groups.size(), 1u);
      EPicture* group = groups[0];
      const CRect groupBox = Bounds(group);
      if (withSquare) {
        w.AddSquare(20000, 40000, 10000);
        group->Select(TRUE);
      }
      const auto before = w.doc->StoreToBytes();
      const int steps = w.doc->m_undoStep;
      const std::string undo = w.doc->GetUndoMenuText().GetString();
      w.Run(kRotation3d);
      CRotation3dPage* page = PropertySheet(w.frame)->Rotation();
      ASSERT_NE(page, nullptr);
      EXPECT_FALSE(group->m_erased);  // not hidden under a preview
      EXPECT_EQ(Rotation3dTool().Previewing(), withSquare);
      // Told why the group does not turn.
      QLabel* noteLabel = NoteOf(page);
      ASSERT_NE(noteLabel, nullptr);
      EXPECT_TRUE(noteLabel->isVisible());
      QApplication::processEvents();
      // Within the floating frame, whole, its lines not cut.
      const QRect shown(noteLabel->mapTo(noteLabel->window(), QPoint(0, 0)), noteLabel->size());
      EXPECT_TRUE(noteLabel->window()->rect().contains(shown)) << shown.x() << "," << shown.y() << " "
                                                               << shown.width() << "x" << shown.height();
      EXPECT_GE(noteLabel->height(), noteLabel->heightForWidth(noteLabel->width()));
      const std::string note = noteLabel->text().toStdString();
      EXPECT_NE(note.find("3D"), std::string::npos) << note;
      notes.insert(note);
      page->Slider(1)->setSliderPosition(40);
      QTest::mouseClick(page->OkButton(), Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_FALSE(group->m_erased);
      EXPECT_EQ(Bounds(group), groupBox);
      if (!withSquare) {
        EXPECT_EQ(w.doc->StoreToBytes(), before);
        EXPECT_EQ(w.doc->m_undoStep, steps);
        EXPECT_EQ(w.doc->GetUndoMenuText().GetString(), undo);
      } else {
        EXPECT_EQ(w.doc->m_undoStep, steps + 1);
        EXPECT_EQ(w.Groups().size(), 2u);  // the group and the turned square
        w.Run(cmd::kEditUndo);
        EXPECT_EQ(w.doc->StoreToBytes(), before);
      }
    }
  EXPECT_EQ(notes.size(), 2u) << "one note in French, another in English";
}

// What a 3-D rotation made (a group of turned shapes), and a group the user
// made, are turned again when selected: by "Activer" as by a slider. The
// sources hide under the preview; OK replaces them by their turned shapes
// in one undo step, and the tab says nothing is left behind.
TEST(Rotation3dWindow, ATurnedResultAndAGroupTurnAgain) {
  struct Case {
    const char* name;
    bool turnedFirst;  // the group is what a first rotation made
    bool byActivate;   // started by "Activer", else by a slider
  };
  for (const Case c : {Case{"turned, Activer", true, true}, Case{"turned, slider", true, false},
                       Case{"grouped, slider", false, false}}) {
    SCOPED_TRACE(c.name);
    TurnWindow w("rotation3d_again");
    w.AddSquare(20000, 20000, 10000);
    w.AddSquare(35000, 20000, 5000);
    SToolRotation3d& tool = Rotation3dTool();
    CRotation3dPage* page = nullptr;
    if (c.turnedFirst) {
      w.Run(kRotation3d);
      page = PropertySheet(w.frame)->Rotation();
      page->Slider(1)->setFocus();
      for (int i = 0; i < 30; ++i) QTest::keyClick(page->Slider(1), Qt::Key_Right);
      QTest::mouseClick(page->OkButton(), Qt::LeftButton);
      QApplication::processEvents();
    } else {
      w.Run(kGroup);
    }
    auto groups = w.Groups();
    ASSERT_EQ(groups.size(), 1u);
    EPicture* group = groups[0];
    ASSERT_EQ(group->GetCount(), 2);
    const CRect first = Bounds(group);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;

    // Selected afresh with the mouse, as a user does.
    w.SelectEverything();
    ASSERT_TRUE(group->IsSelected());
    if (!page) {
      w.Run(kRotation3d);
      page = PropertySheet(w.frame)->Rotation();
    }
    ASSERT_NE(page, nullptr);
    if (c.byActivate) QTest::mouseClick(page->ActivateButton(), Qt::LeftButton);
    page->Slider(1)->setFocus();
    for (int i = 0; i < 40; ++i) QTest::keyClick(page->Slider(1), Qt::Key_Right);
    QApplication::processEvents();
    ASSERT_TRUE(tool.Previewing()) << "the group gives its shapes";
    EXPECT_EQ(tool.m_shapes.size(), 2u) << "one shape per member";
    EXPECT_TRUE(group->m_erased) << "hidden under the preview";
    EXPECT_TRUE(NoteOf(page) == nullptr || !NoteOf(page)->isVisible()) << "nothing is left as it is";
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();

    groups = w.Groups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_NE(groups[0], group);
    EXPECT_EQ(groups[0]->GetCount(), 2) << "one turned shape per member";
    EXPECT_EQ(w.Live().size(), 1u);
    // Turned further about the vertical axis, the whole is narrower, as
    // tall as it was give or take the perspective.
    const CRect second = Bounds(groups[0]);
    EXPECT_LT(second.Width(), first.Width() * 9 / 10);
    EXPECT_GT(second.Height(), first.Height() * 8 / 10);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "Annule rotation 3d");
    w.Run(cmd::kEditUndo);
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

// After OK the sliders go back to rest with the degrees beside them: the
// next slider moved turns what OK left by what the sliders then show, no
// more.
TEST(Rotation3dWindow, AfterOkTheTabShowsWhatTheNextRotationStartsFrom) {
  TurnWindow w("rotation3d_after_ok");
  w.AddSquare(20000, 20000, 10000);
  w.Run(kRotation3d);
  CRotation3dPage* page = PropertySheet(w.frame)->Rotation();
  SToolRotation3d& tool = Rotation3dTool();
  page->Slider(0)->setSliderPosition(50);
  page->Slider(3)->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(page->Slider(3), Qt::Key_Down);
  ASSERT_EQ(page->Degrees(0)->text(), "50");
  QTest::mouseClick(page->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(w.Groups().size(), 1u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page->Slider(i)->value(), 0) << i;
    EXPECT_EQ(page->Degrees(i)->text(), "0") << i;
  }
  EXPECT_EQ(page->Slider(3)->value(), 50);

  // Ten degrees about Z: the tool turns the result by that alone.
  page->Slider(2)->setFocus();
  for (int i = 0; i < 10; ++i) QTest::keyClick(page->Slider(2), Qt::Key_Right);
  ASSERT_TRUE(tool.Previewing());
  EXPECT_EQ(tool.m_alpha, 0);
  EXPECT_EQ(tool.m_beta, 0);
  EXPECT_NEAR(tool.m_gamma, std::numbers::pi / 18, 1e-12);
  EXPECT_EQ(tool.m_distance, -static_cast<double>(tool.m_bounds.Width()));
  EXPECT_EQ(page->Degrees(2)->text(), "10");
}

}  // namespace rotation3d_gui_test

namespace rotation3d_gui_test {

// A rotation undone, its source then deleted, or undone and redone: what it
// hid stays gone when something else is turned, left without OK or applied,
// and that rotation's Undo gives back only what it turned.
TEST(Rotation3dWindow, WhatAnEarlierRotationHidStaysGoneWhenSomethingElseTurns) {
  struct Case {
    const char* name;
    bool redone;  // else undone and the source deleted
    bool ok;      // the second rotation applied, else dropped
  };
  const Case cases[] = {{"undone, deleted, second left", false, false},
                        {"undone, deleted, second applied", false, true},
                        {"redone, second left", true, false},
                        {"redone, second applied", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TurnWindow w("rotation3d_earlier_sources");
    EPath* first = w.AddSquare(20000, 20000, 10000);
    EPath* second = w.AddSquare(35000, 20000, 5000);
    second->Select(FALSE);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.Run(kRotation3d);
    CRotation3dPage* page = PropertySheet(w.frame)->Rotation();
    ASSERT_NE(page, nullptr);
    auto turn = [&] {
      page->Slider(1)->setFocus();
      for (int i = 0; i < 30; ++i) QTest::keyClick(page->Slider(1), Qt::Key_Right);
      QApplication::processEvents();
    };
    turn();
    QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(first->m_erased);
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_FALSE(first->m_erased);
    ASSERT_TRUE(first->IsSelected());
    if (c.redone) {
      QTest::keyClick(w.view, Qt::Key_Y, Qt::ControlModifier);
    } else {
      QTest::keyClick(w.view, Qt::Key_Delete);
    }
    QApplication::processEvents();
    ASSERT_TRUE(first->m_erased);
    const size_t live = w.Live().size();
    ASSERT_EQ(live, c.redone ? 2u : 1u);
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;

    // The second square alone, picked with the mouse, turned in its turn.
    w.Run(kSelectionTool);
    const CPoint centre = w.view->View().DocToDev(37500, 22500);
    Click(w.view, QPoint(centre.x, centre.y));
    QApplication::processEvents();
    ASSERT_TRUE(second->IsSelected());
    QTest::mouseClick(page->ActivateButton(), Qt::LeftButton);
    turn();
    ASSERT_TRUE(Rotation3dTool().Previewing());
    if (c.ok) QTest::mouseClick(page->OkButton(), Qt::LeftButton);
    else w.Run(kSelectionTool);  // another tool taken: the rotation is dropped
    QApplication::processEvents();
    EXPECT_TRUE(first->m_erased) << "what the first rotation hid stays gone";
    EXPECT_EQ(w.Live().size(), live);
    EXPECT_EQ(second->m_erased != 0, c.ok);
    EXPECT_EQ(w.doc->m_undoStep, steps + (c.ok ? 1 : 0));
    if (c.ok) {
      w.Run(cmd::kEditUndo);
      EXPECT_TRUE(first->m_erased);
      EXPECT_FALSE(second->m_erased);
    }
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

}  // namespace rotation3d_gui_test
