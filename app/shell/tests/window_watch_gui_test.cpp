// The helpers the window tests lean on, held to what a loaded machine does:
// a window watched for that opens behind a slow one is still answered, a
// watch whose window never comes ends (with the wrong window in its way) so
// that its test fails instead of hanging, and a command's entry greyed by an
// idle update made before the selection runs once brought up to date.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

#include "app/shell/command_router.h"
#include "app/testing/drawing_window.h"
#include "app/testing/square_path.h"
#include "document/doc.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

class ExpectedWindow : public QDialog {};
class SlowWindow : public QDialog {};

// Shows the window modally until it is answered, or rejected after
// `lastResortMs` so that a watch that failed does not hang the test.
int ShowModal(QDialog& window, int lastResortMs) {
  QTimer::singleShot(lastResortMs, &window, [&window] { window.reject(); });
  return window.exec();
}

TEST(WindowWatch, TheWindowExpectedIsAnsweredWhenItOpensBehindASlowOne) {
  App();
  bool answered = false;
  WhenModal<ExpectedWindow>([&answered](ExpectedWindow* w) {
    answered = true;
    w->accept();
  });
  // A slow window comes first and stays up a second and a half, while the
  // watch keeps looking.
  SlowWindow slow;
  EXPECT_EQ(ShowModal(slow, 1500), QDialog::Rejected) << "the slow window was closed before its time";
  ExpectedWindow expected;
  EXPECT_EQ(ShowModal(expected, 15000), QDialog::Accepted);
  EXPECT_TRUE(answered);
}

TEST(WindowWatch, AWatchWhoseWindowNeverOpensEndsAndClosesTheWindowInItsWay) {
  App();
  bool answered = false;
  WhenModal<ExpectedWindow>(
      [&answered](ExpectedWindow* w) {
        answered = true;
        w->accept();
      },
      std::chrono::milliseconds(300));
  SlowWindow wrong;
  QElapsedTimer clock;
  clock.start();
  ShowModal(wrong, 60000);
  EXPECT_LT(clock.elapsed(), 30000) << "the wrong window was left up";
  EXPECT_FALSE(answered);
  EXPECT_FALSE(wrong.isVisible());
}

TEST(WindowWatch, AStoppedWatchAnswersNoLaterWindow) {
  App();
  bool answered = false;
  ModalWatch watch = WhenModal<ExpectedWindow>([&answered](ExpectedWindow* w) {
    answered = true;
    w->accept();
  });
  watch.Stop();
  ExpectedWindow later;
  EXPECT_EQ(ShowModal(later, 500), QDialog::Rejected);
  EXPECT_FALSE(answered);
}

// Edit > Cut greyed by an update made while nothing was selected; a square
// selected since. The entry as the idle update left it ignores trigger();
// brought up to date, as opening its menu does, it cuts the square.
TEST(CommandEntries, AnEntryGreyedBeforeTheSelectionRunsOnceBroughtUpToDate) {
  DrawingWindow d("entry_up_to_date");
  d.frame->Commands().UpdateAll();
  QAction* asLeft = d.frame->Commands().Action(cmd::kEditCut);
  ASSERT_FALSE(asLeft->isEnabled()) << "nothing is selected";
  EPath* square = FilledSquare(10000, 10000, 20000, RGB(200, 0, 0));
  square->Select(1);
  d.doc->AddElement(square, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  asLeft->trigger();
  EXPECT_EQ(d.Live().size(), 1u) << "a greyed entry runs nothing";
  CommandEntry(d.frame, cmd::kEditCut)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(d.Live().empty());
}

}  // namespace
