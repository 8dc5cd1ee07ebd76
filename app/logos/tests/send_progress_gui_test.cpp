// The window of a transfer to the server: its stop question, its two bars
// and its two sizes.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QtTest/QTest>

#include "app/logos/send_progress_dialog.h"
#include "app/testing/gui_support.h"
#include "platform/message.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

TEST(SendProgressWindow, StopEscAndTheCloseBoxAskAndOnlyYesStopsOnce) {
  App();
  CDlgMessage dlg;
  dlg.Create();
  EXPECT_EQ(dlg.FirstLine()->text(), "Connections  au serveur");
  EXPECT_EQ(dlg.windowTitle(), "Message");
  ScopedMessageRecorder messages({IDNO, IDYES, IDYES, IDYES});
  struct Case {
    const char* how;
    std::function<void()> ask;
    bool stops;
  };
  const Case cases[] = {
      {"Stop, No", [&] { QTest::mouseClick(dlg.StopButton(), Qt::LeftButton); }, false},
      {"Stop, Yes", [&] { QTest::mouseClick(dlg.StopButton(), Qt::LeftButton); }, true},
      {"Esc, Yes", [&] { QTest::keyClick(&dlg, Qt::Key_Escape); }, true},
      {"close box, Yes", [&] { dlg.close(); }, true},
  };
  std::size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.ask();
    ASSERT_EQ(messages.Count(), ++asked);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "Voulez-vous arr\xC3\xAAter l'envoie de fichier?");
    EXPECT_TRUE(dlg.isVisible());  // the transfer decides when the window goes
    EXPECT_EQ(dlg.PollStop(), c.stops);
    EXPECT_FALSE(dlg.PollStop());  // handed over once
  }
}

TEST(SendProgressWindow, BarsCountStepStartOverAndTheShortWindowHidesTheLowerBar) {
  App();
  CDlgMessage dlg;
  dlg.Create();
  const QSize full = dlg.size();
  EXPECT_EQ(dlg.FullSize(), full);
  dlg.move(40, 30);
  dlg.ResetBars(false, 3);
  EXPECT_EQ(dlg.size(), QSize(full.width(), full.height() - dlg.LowerBar()->height() - 1));
  EXPECT_LE(dlg.height(), dlg.LowerBar()->geometry().top());  // the lower bar is cut off
  EXPECT_EQ(dlg.pos(), QPoint(40, 30));
  EXPECT_EQ(dlg.UpperBar()->maximum(), 3);
  dlg.SetStep(2);
  dlg.SetRange(10);
  struct Step {
    std::function<void()> act;
    int upper, lower;
  };
  const Step steps[] = {
      {[&] { dlg.StepBoth(); }, 2, 2},
      {[&] { dlg.StepBoth(); }, 1, 4},  // past 3 the upper bar starts over
      {[&] { dlg.SetPos(9); }, 1, 9},
      {[&] { dlg.DeltaPos(5); }, 3, 10},  // held within the ranges
      {[&] { dlg.DeltaPos(-20); }, 0, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(dlg.UpperBar()->value(), s.upper);
    EXPECT_EQ(dlg.LowerBar()->value(), s.lower);
  }
  // A bar without range stays empty whatever its position.
  dlg.SetRange(0);
  dlg.SetPos(7);
  EXPECT_EQ(dlg.LowerBar()->value(), dlg.LowerBar()->minimum());
  EXPECT_LT(dlg.LowerBar()->minimum(), dlg.LowerBar()->maximum());  // not a busy bar
  dlg.ResetBars(true, 4);
  EXPECT_EQ(dlg.size(), full);
  EXPECT_EQ(dlg.pos(), QPoint(40, 30));
  EXPECT_EQ(dlg.UpperBar()->value(), 0);
}
