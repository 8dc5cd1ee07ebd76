// The helpers the window tests lean on, held to what a loaded machine does:
// a window watched for that opens behind a slow one is still answered, a
// watch whose window never comes ends (with the wrong window in its way) so
// that its test fails instead of hanging, and a command's entry greyed by an
// idle update made before the selection runs once brought up to date.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <thread>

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

// The failures reported while `body` runs (given them as they come), kept
// from the test so that the test can check them.
template <class Body>
std::vector<std::string> WatchFailures(Body body) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    body(results);
  }
  std::vector<std::string> failures;
  for (int i = 0; i < results.size(); ++i) failures.push_back(results.GetTestPartResult(i).message());
  return failures;
}

TEST(WindowWatch, AWatchWhoseWindowNeverOpensEndsAndClosesTheWindowInItsWay) {
  App();
  bool answered = false;
  QElapsedTimer clock;
  SlowWindow wrong;
  const std::vector<std::string> failures = WatchFailures([&](const ::testing::TestPartResultArray&) {
    WhenModal<ExpectedWindow>(
        [&answered](ExpectedWindow* w) {
          answered = true;
          w->accept();
        },
        std::chrono::milliseconds(300));
    clock.start();
    ShowModal(wrong, 60000);
  });
  EXPECT_LT(clock.elapsed(), 30000) << "the wrong window was left up";
  EXPECT_FALSE(answered);
  EXPECT_FALSE(wrong.isVisible());
  // The test that waited is told which window never came, and which stood in its way.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("ExpectedWindow"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("SlowWindow"), std::string::npos) << failures[0];
}

// A watch that gave up fails its test at once, and keeps closing every modal
// window that opens after it until its test ends: the window it waited for,
// come too late, as well as any other. None is left up with nobody to close it.
class LateWindow : public ::testing::TestWithParam<bool> {};

TEST_P(LateWindow, OpenedAfterTheWatchGaveUpIsClosed) {
  App();
  const bool theWindowWaitedFor = GetParam();
  bool answered = false;
  const std::vector<std::string> failures = WatchFailures([&](const ::testing::TestPartResultArray& results) {
    WhenModal<ExpectedWindow>(
        [&answered](ExpectedWindow* w) {
          answered = true;
          w->accept();
        },
        std::chrono::milliseconds(200));
    const bool failed = QTest::qWaitFor([&results] { return results.size() > 0; }, 5000);
    (void)failed;  // checked below, once the failures are the test's again
  });
  EXPECT_EQ(failures.size(), 1u) << "the watch that gave up did not fail its test";
  std::unique_ptr<QDialog> late;
  if (theWindowWaitedFor)
    late = std::make_unique<ExpectedWindow>();
  else
    late = std::make_unique<SlowWindow>();
  QElapsedTimer clock;
  clock.start();
  ShowModal(*late, 60000);
  EXPECT_LT(clock.elapsed(), 30000) << "the late window was left up";
  EXPECT_FALSE(answered);
  EXPECT_FALSE(late->isVisible());
}

INSTANTIATE_TEST_SUITE_P(WindowWatch, LateWindow, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "TheWindowWaitedFor" : "AnotherWindow");
});

// The watch hands its window over once the user can type into it: the
// window is the active modal window and the keys sent to the keyboard's
// widget reach its line. Its first look is due before the window opens, as
// on a loaded machine, where it comes before the window has the keyboard.
TEST(WindowWatch, TheWindowIsHandedOverOnceItHasTheKeyboard) {
  App();
  bool active = false;
  QString typed;
  WhenModal<ExpectedWindow>([&](ExpectedWindow* w) {
    active = QApplication::activeWindow() == w && QApplication::activeModalWidget() == w;
    if (QWidget* keyboard = QApplication::focusWidget()) QTest::keyClicks(keyboard, "abc");
    typed = w->findChild<QLineEdit*>()->text();
    w->accept();
  });
  ExpectedWindow window;
  new QLineEdit(&window);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ShowModal(window, 15000), QDialog::Accepted);
  EXPECT_TRUE(active);
  EXPECT_EQ(typed, "abc");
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
