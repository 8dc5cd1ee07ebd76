// Lettering on a circle edited with the text tool through the main window:
// the letters that typing, overwriting, deleting, cutting and pasting or a
// new face move along the circle stay on it and turn with it, so that each
// still stands square to the circle where it arrives, and round after round
// they come back where they stood.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <cmath>
#include <functional>
#include <vector>

#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/lettering.h"
#include "app/text/font_chooser.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "fonts/font_maker.h"
#include "fonts/shipped_fonts.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/effects/tool_tex.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kTextToolButton = 33077, kCircleToolButton = 33062, kSelectionToolButton = 33089,
                    kSelectAllCommand = 33090;

// An angle brought into (-180, 180].
double Wrapped(double degrees) {
  while (degrees > 180.0) degrees -= 360.0;
  while (degrees <= -180.0) degrees += 360.0;
  return degrees;
}

// The way a letter's baseline runs, in degrees.
double Baseline(const CCaractere& c) { return std::atan2(c.transform.m10, c.transform.m00) * 180.0 / M_PI; }

// How a letter's baseline turns from the line through the circle's centre
// and its origin: the same for every letter of one width standing square to
// the circle, wherever it stands on it.
double TiltToRadius(const ETextLine& t, const CCaractere& c) {
  const double polar = std::atan2(c.transform.m12 - t.m_circleY, c.transform.m02 - t.m_circleX) * 180.0 / M_PI;
  return Wrapped(Baseline(c) - polar);
}

struct CircleLettering : ::testing::Test {
  DrawingWindow w{"circle_lettering"};

  void Click(QPoint at) { w.Click(at); }
  void Drag(QPoint from, QPoint to) { w.Drag(from, to); }
  ETextLine* Text() {
    for (SElem* e : w.Live())
      if (e->GetTextLine()) return e->GetTextLine();
    return nullptr;
  }
  // The selection tool, Edition > Tout sélectionner, then Texte > Écrire en
  // cercle answered with a placement.
  void WriteOnCircle(int placement) {
    CommandEntry(w.frame, kSelectionToolButton)->trigger();
    w.Choose(kSelectAllCommand);
    ScopedMessageRecorder quiet;
    WhenModal<DDEcritureEnCercle>([placement](DDEcritureEnCercle* dlg) {
      dlg->Placement(placement)->click();
      dlg->accept();
    });
    w.Choose(cmd::kWriteOnCircle);
    for (const auto& m : quiet.Messages()) ADD_FAILURE() << m.text.GetString();
  }
  // "OOOOOO" typed with the text tool, a circle drawn beside it, and the
  // text written on the circle with the placement: the text, or null.
  ETextLine* OsWrittenOnACircle(int placement) {
    CommandEntry(w.frame, kTextToolButton)->trigger();
    Click(QPoint(40, 120));
    QTest::keyClicks(w.view, "OOOOOO");
    QApplication::processEvents();
    CommandEntry(w.frame, kCircleToolButton)->trigger();
    Drag(QPoint(600, 420), QPoint(750, 420));
    WriteOnCircle(placement);
    return Text();
  }
};

}  // namespace

// "OOOOOO" written on a circle (outside and above, inside and below), in the
// standard vector font and in a TrueType font; a V typed with the text tool
// after the second O: every O, the ones the V pushed on included, still
// stands square to the circle, and the V stands turned between its
// neighbours. Backspace brings the O's back as they were, and writing the
// text on the circle again lays the O's as the first time.
TEST_F(CircleLettering, LettersTypedAmongLettersOnACircleTurnWithTheCircle) {
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  const auto standard = fonts::FindFileAnyCase(fonts::ShippedFontFolder(), "Helve.vlm");
  ASSERT_TRUE(standard.has_value());
  struct Lettering {
    const char* what;
    std::function<void()> choose;
  };
  const Lettering fonts[] = {
      {"vector font",
       [&] {
         ResetTextSettings();
         lettering.fontKind = 0;
         lettering.fontName = CString::FromUtf8(standard->string());
         lettering.height = 0.5;
       }},
      {"TrueType font", [&] { UseDejaVuSansLettering(0.5); }},
  };
  struct Placement {
    const char* what;
    int id;
  };
  const Placement placements[] = {{"outside, above", 3271}, {"inside, below", 3270}};
  for (const Lettering& f : fonts) {
    for (const Placement& p : placements) {
      SCOPED_TRACE(::testing::Message() << f.what << ", " << p.what);
      for (SElem* e : w.Live()) e->m_erased = TRUE;
      f.choose();
      ETextLine* text = OsWrittenOnACircle(p.id);
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(text->GetString(), "OOOOOO");
      ASSERT_NE(text->m_circleRadius, 0.0);
      const double square = TiltToRadius(*text, text->Char(0));
      // The O's turn round the circle, each as much to it as the first.
      ASSERT_GT(std::fabs(Wrapped(Baseline(text->Char(5)) - Baseline(text->Char(0)))), 5.0);
      for (int i = 0; i < 6; ++i) ASSERT_NEAR(TiltToRadius(*text, text->Char(i)), square, 0.3) << i;
      const double before1 = Baseline(text->Char(1)), before2 = Baseline(text->Char(2));

      // The text tool, a click where the third O starts, V typed.
      CommandEntry(w.frame, kTextToolButton)->trigger();
      const CPoint at = w.view->View().DocToDev(static_cast<int>(text->Char(2).transform.m02),
                                                static_cast<int>(text->Char(2).transform.m12));
      Click(QPoint(at.x, at.y));
      ASSERT_EQ(text->m_caret, 2);
      QTest::keyClicks(w.view, "V");
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "OOVOOOO");
      for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), square, 0.3) << "letter " << i;
      // The V turns from the O before it towards the O after it.
      const double toV = Wrapped(Baseline(text->Char(2)) - Baseline(text->Char(1)));
      const double toNext = Wrapped(Baseline(text->Char(3)) - Baseline(text->Char(2)));
      EXPECT_NE(toV, 0.0);
      EXPECT_GT(toV * toNext, 0.0) << toV << " then " << toNext;
      // The O's after the V turned on by the V's share of the circle.
      EXPECT_GT(std::fabs(Wrapped(Baseline(text->Char(3)) - before2)), 1.0);
      EXPECT_NEAR(Baseline(text->Char(1)), before1, 0.01);

      // Backspace: the O's back as they stood.
      QTest::keyClick(w.view, Qt::Key_Backspace);
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "OOOOOO");
      EXPECT_NEAR(Wrapped(Baseline(text->Char(2)) - before2), 0.0, 0.05);
      for (int i = 0; i < 6; ++i) EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), square, 0.3) << "letter " << i;

      // An O typed at the end after a V typed and taken away again stands
      // square to the circle like the others.
      QTest::keyClicks(w.view, "V");
      QTest::keyClick(w.view, Qt::Key_Backspace);
      QTest::keyClick(w.view, Qt::Key_End);
      QTest::keyClicks(w.view, "O");
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "OOOOOOO");
      EXPECT_NEAR(TiltToRadius(*text, text->Char(6)), square, 0.3);
      QTest::keyClick(w.view, Qt::Key_Backspace);
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "OOOOOO");
      const CPoint third = w.view->View().DocToDev(static_cast<int>(text->Char(2).transform.m02),
                                                   static_cast<int>(text->Char(2).transform.m12));
      Click(QPoint(third.x, third.y));
      ASSERT_EQ(text->m_caret, 2);

      // V again, then the text written on the circle once more: taken off
      // the circle and laid on it again, every O stands square to it.
      QTest::keyClicks(w.view, "V");
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "OOVOOOO");
      WriteOnCircle(p.id);
      text = Text();
      ASSERT_NE(text, nullptr);
      ASSERT_EQ(text->GetString(), "OOVOOOO");
      for (int i : {0, 1})
        EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), TiltToRadius(*text, text->Char(0)), 0.3) << "letter " << i;
      for (int i : {4, 5, 6})
        EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), TiltToRadius(*text, text->Char(3)), 0.3) << "letter " << i;
      EXPECT_NEAR(TiltToRadius(*text, text->Char(3)), TiltToRadius(*text, text->Char(0)), 0.3);
    }
  }
  CommandEntry(w.frame, kSelectionToolButton)->trigger();
  lettering = kept;
}

// With the Insert key pressed (typing overwrites), an O of "OOOOOO" on a
// circle overwritten with a narrower I: the letters after it close up along
// the circle, each still on it and square to it, rather than sliding off it
// along their own baselines.
TEST_F(CircleLettering, ALetterOverwrittenOnACircleLeavesTheOthersOnTheCircle) {
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  UseDejaVuSansLettering(0.5);
  ETextLine* text = OsWrittenOnACircle(3271);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->m_circleRadius, 0.0);
  auto fromCentre = [&](int i) {
    return std::hypot(text->Char(i).transform.m02 - text->m_circleX, text->Char(i).transform.m12 - text->m_circleY);
  };
  const double square = TiltToRadius(*text, text->Char(0));
  const double away = fromCentre(3);
  const double before3 = Baseline(text->Char(3));

  CommandEntry(w.frame, kTextToolButton)->trigger();
  const CPoint at = w.view->View().DocToDev(static_cast<int>(text->Char(2).transform.m02),
                                            static_cast<int>(text->Char(2).transform.m12));
  Click(QPoint(at.x, at.y));
  ASSERT_EQ(text->m_caret, 2);
  QTest::keyClick(w.view, Qt::Key_Insert);
  ASSERT_FALSE(InsertModeOn);
  QTest::keyClicks(w.view, "I");
  QApplication::processEvents();
  QTest::keyClick(w.view, Qt::Key_Insert);
  ASSERT_TRUE(InsertModeOn);
  ASSERT_EQ(text->GetString(), "OOIOOO");
  for (int i : {3, 4, 5}) {
    EXPECT_NEAR(fromCentre(i), away, 3.0) << "letter " << i;
    EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), square, 0.3) << "letter " << i;
  }
  // Closed up: turned back towards the I, which turns from the O before it
  // towards the O after it.
  EXPECT_GT(std::fabs(Wrapped(Baseline(text->Char(3)) - before3)), 1.0);
  const double toI = Wrapped(Baseline(text->Char(2)) - Baseline(text->Char(1)));
  const double toNext = Wrapped(Baseline(text->Char(3)) - Baseline(text->Char(2)));
  EXPECT_GT(toI * toNext, 0.0) << toI << " then " << toNext;
  CommandEntry(w.frame, kSelectionToolButton)->trigger();
  lettering = kept;
}

// The third and fourth O's of "OOOOOO" on a circle selected with the text tool and given
// another face in the font chooser (Ctrl+F): the letters after them close
// up or open out along the circle, each still on it and square to it.
TEST_F(CircleLettering, ANewFaceForSelectedLettersOnACircleLeavesTheOthersOnTheCircle) {
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  UseDejaVuSansLettering(0.5);
  ETextLine* text = OsWrittenOnACircle(3271);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->m_circleRadius, 0.0);
  auto fromCentre = [&](int i) {
    return std::hypot(text->Char(i).transform.m02 - text->m_circleX, text->Char(i).transform.m12 - text->m_circleY);
  };
  const double square = TiltToRadius(*text, text->Char(0));
  const double away = fromCentre(4);
  const std::vector<CCaractere> before(text->Chars().begin(), text->Chars().end());

  // The text tool, a drag from the third O to the top right of the fourth.
  CommandEntry(w.frame, kTextToolButton)->trigger();
  const CPoint at = w.view->View().DocToDev(static_cast<int>(text->Char(2).transform.m02),
                                            static_cast<int>(text->Char(2).transform.m12));
  Click(QPoint(at.x, at.y));
  SToolTex& tool = TextToolObject();
  tool.RebuildCharacterRecords(text);
  const CRect fourth = tool.CellOf(&w.view->View(), 3);
  Drag(QPoint(at.x, at.y), QPoint(fourth.right - 1, fourth.top + 1));
  ASSERT_EQ(tool.EditedText(), text);
  ASSERT_EQ(tool.FirstSelected(), 2);
  ASSERT_EQ(tool.LastSelected(), 3);
  WhenModal<CDlgPolice>([](CDlgPolice* dlg) {
    const QList<QListWidgetItem*> serif = dlg->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    dlg->FaceList()->setCurrentItem(serif.front());
    dlg->accept();
  });
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_F, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(text->GetString(), "OOOOOO");
  ASSERT_EQ(std::string(text->Char(2).lf.lfFaceName), "DejaVu Serif");
  ASSERT_EQ(std::string(text->Char(3).lf.lfFaceName), "DejaVu Serif");
  ASSERT_EQ(std::string(text->Char(4).lf.lfFaceName), "DejaVu Sans");
  // The serif O's are not as wide: the O's after them moved.
  EXPECT_GT(std::fabs(Wrapped(Baseline(text->Char(4)) - Baseline(before[4]))), 0.2);
  for (int i : {0, 1, 2}) EXPECT_NEAR(Wrapped(Baseline(text->Char(i)) - Baseline(before[i])), 0.0, 0.01) << i;
  for (int i : {4, 5}) {
    EXPECT_NEAR(fromCentre(i), away, 3.0) << "letter " << i;
    EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), square, 0.3) << "letter " << i;
  }
  CommandEntry(w.frame, kSelectionToolButton)->trigger();
  lettering = kept;
}

// The third and fourth O's of "OOOOOO" on a circle cut with Ctrl+X and
// pasted back with Ctrl+V, three times: the O's after them close up onto
// their places, and the pasted O's push them back round as far as the first
// time, never further, each turned as it was laid.
TEST_F(CircleLettering, LettersCutAndPastedBackOnACircleDoNotCreep) {
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  UseDejaVuSansLettering(0.5);
  ETextLine* text = OsWrittenOnACircle(3271);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->m_circleRadius, 0.0);
  const std::vector<CCaractere> laid(text->Chars().begin(), text->Chars().end());
  auto expectAt = [&](int i, const CCaractere& as, double within) {
    EXPECT_NEAR(text->Char(i).transform.m02, as.transform.m02, within) << i;
    EXPECT_NEAR(text->Char(i).transform.m12, as.transform.m12, within) << i;
    EXPECT_NEAR(TiltToRadius(*text, text->Char(i)), TiltToRadius(*text, as), 0.05) << i;
  };
  CommandEntry(w.frame, kTextToolButton)->trigger();
  std::vector<CCaractere> pasted;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const CPoint at = w.view->View().DocToDev(static_cast<int>(text->Char(2).transform.m02),
                                              static_cast<int>(text->Char(2).transform.m12));
    Click(QPoint(at.x, at.y));
    SToolTex& tool = TextToolObject();
    tool.RebuildCharacterRecords(text);
    const CRect fourth = tool.CellOf(&w.view->View(), 3);
    Drag(QPoint(at.x, at.y), QPoint(fourth.right - 1, fourth.top + 1));
    ASSERT_EQ(tool.FirstSelected(), 2);
    ASSERT_EQ(tool.LastSelected(), 3);
    w.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_X, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(text->GetString(), "OOOO");
    for (int i = 0; i < 4; ++i) expectAt(i, laid[i], 3.0);
    QTest::keyClick(w.view, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(text->GetString(), "OOOOOO");
    if (pasted.empty()) pasted.assign(text->Chars().begin(), text->Chars().end());
    for (int i = 0; i < 6; ++i) expectAt(i, pasted[i], 3.0);
    // Hardly off the places the O's were laid at.
    for (int i = 0; i < 6; ++i) expectAt(i, laid[i], 20.0);
  }
  CommandEntry(w.frame, kSelectionToolButton)->trigger();
  lettering = kept;
}
