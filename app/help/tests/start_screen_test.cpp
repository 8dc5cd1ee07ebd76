// The start-up screen: its zones and highlight, the choice it hands to the
// program, the resolution warning, and that a file named on the command line
// opens without the screen.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/help/start_screen.h"
#include "app/testing/drawing_window.h"
#include "platform/message.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

QPoint Inside(OuvertureLogiciel::Zone z) { return OuvertureLogiciel::ZoneRect(z).center(); }

struct HelpCounter {
  int opened = 0;
  std::function<void()> saved = OuvertureLogiciel::HelpOpener();
  HelpCounter() { OuvertureLogiciel::HelpOpener() = [this] { ++opened; }; }
  ~HelpCounter() { OuvertureLogiciel::HelpOpener() = saved; }
};

}  // namespace

TEST(StartScreen, ZonesHighlightWhereThePointerIsAndClicksChoose) {
  Sandbox box("start_zones");
  HelpCounter help;
  OuvertureLogiciel screen(nullptr, 96);
  screen.show();
  QApplication::processEvents();
  struct Step {
    QPoint at;
    OuvertureLogiciel::Zone zone;
    int choice;
  };
  const QRect newZone = OuvertureLogiciel::ZoneRect(OuvertureLogiciel::kZoneNew);
  const QRect openZone = OuvertureLogiciel::ZoneRect(OuvertureLogiciel::kZoneOpen);
  for (const Step& s : {Step{QPoint(5, 5), OuvertureLogiciel::kZoneNone, 0},
                        Step{newZone.topLeft() - QPoint(8, 8), OuvertureLogiciel::kZoneNew, 1},  // 10 px around
                        Step{Inside(OuvertureLogiciel::kZoneOpen), OuvertureLogiciel::kZoneOpen, 2},
                        Step{openZone.topLeft() - QPoint(3, 3), OuvertureLogiciel::kZoneNone, 2},  // not around open
                        Step{Inside(OuvertureLogiciel::kZoneHelp), OuvertureLogiciel::kZoneHelp, 2}}) {
    QTest::mouseMove(&screen, s.at);
    QApplication::processEvents();
    EXPECT_EQ(screen.HighlightedZone(), s.zone) << s.at.x() << "," << s.at.y();
    EXPECT_EQ(screen.Highlight(), OuvertureLogiciel::ZoneRect(s.zone));
    EXPECT_EQ(screen.m_choice, s.choice);
  }
  // The highlight is drawn: a dark frame on the zone's edge.
  const QImage picture = screen.grab().toImage();
  const QRect h = OuvertureLogiciel::ZoneRect(OuvertureLogiciel::kZoneHelp);
  EXPECT_EQ(picture.pixelColor(h.center().x(), h.top()), QColor(45, 45, 45));
  // Between the zones and on the help zone the screen stays; help opens.
  QTest::mouseClick(&screen, Qt::LeftButton, {}, QPoint(185, 195));
  QTest::mouseClick(&screen, Qt::LeftButton, {}, Inside(OuvertureLogiciel::kZoneHelp));
  EXPECT_TRUE(screen.isVisible());
  EXPECT_EQ(help.opened, 1);
  QTest::mouseClick(&screen, Qt::LeftButton, {}, Inside(OuvertureLogiciel::kZoneNew));
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(screen.m_choice, 1);
}

TEST(StartScreen, TheResolutionWarningComesOnlyAwayFrom96DpiUntilSuppressed) {
  Sandbox box("start_dpi");
  int warnings = 0;
  auto saved = OuvertureLogiciel::ResolutionWarning();
  OuvertureLogiciel::ResolutionWarning() = [&] { ++warnings; };
  for (const auto& [dpi, suppressed, expected] : {std::tuple{96, false, 0}, std::tuple{120, false, 1}, std::tuple{120, true, 0}}) {
    warnings = 0;
    box.profile.WriteInt("Message", "1", suppressed ? 0 : 1);
    OuvertureLogiciel screen(nullptr, dpi);
    screen.show();
    QApplication::processEvents();
    screen.hide();
    screen.show();  // once per screen
    EXPECT_EQ(warnings, expected) << dpi << " " << suppressed;
  }
  OuvertureLogiciel::ResolutionWarning() = saved;
}

TEST(StartScreen, TheProgramCarriesOutTheChoiceAndNamedFilesSkipTheScreen) {
  {
    Sandbox box("start_open");
    COstravineApp app;
    int asked = 0;
    app.SetFileNameProvider([&](bool save) -> std::optional<std::filesystem::path> {
      if (!save) ++asked;
      return std::nullopt;
    });
    // A click on the open zone (pointing and Return is the new-drawing case
    // below): a click carries its own position, where a pointer move sent
    // while the screen is still settling could be passed over, leaving the
    // screen's default choice, a new drawing, whose dialog nobody answers.
    WhenModal<OuvertureLogiciel>([](OuvertureLogiciel* s) {
      QTest::mouseClick(s, Qt::LeftButton, {}, Inside(OuvertureLogiciel::kZoneOpen));
    });
    StartOptions o = Quiet();
    o.showStartScreen = true;
    o.newDocument = true;
    ASSERT_TRUE(app.InitInstance(o));
    EXPECT_EQ(asked, 1);  // File Open
    EXPECT_EQ(app.MainFrame()->ActiveChild(), nullptr);
    app.MainFrame()->close();
  }
  {
    Sandbox box("start_new");
    COstravineApp app;
    WhenModal<OuvertureLogiciel>([](OuvertureLogiciel* s) {
      QTest::mouseMove(s, Inside(OuvertureLogiciel::kZoneNew));
      WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
      QTest::keyClick(s, Qt::Key_Return);
    });
    StartOptions o = Quiet();
    o.showStartScreen = true;
    o.newDocument = true;
    ASSERT_TRUE(app.InitInstance(o));
    ASSERT_NE(app.MainFrame()->ActiveChild(), nullptr);  // a new drawing
    app.MainFrame()->ActiveChild()->Document().SetModified(false);
    app.MainFrame()->close();
  }
  {
    // A drawing named on the command line opens; the screen, whose choice
    // would have dropped it, does not come up.
    Sandbox box("start_file");
    const auto file = box.dir / "named.ovn";
    bool shown = false;
    ModalWatch screen = WhenModal<OuvertureLogiciel>([&](OuvertureLogiciel* s) {
      shown = true;
      s->reject();
    });
    ScopedMessageRecorder messages;
    COstravineApp app;
    StartOptions o = Quiet();
    o.showStartScreen = true;
    o.files = {file.string()};
    ASSERT_TRUE(app.InitInstance(o));
    QTest::qWait(100);
    screen.Stop();
    EXPECT_FALSE(shown);
    EXPECT_EQ(messages.Count(), 1u);  // the named file was tried: it cannot be read
    EXPECT_EQ(app.MainFrame()->ActiveChild(), nullptr);
    app.MainFrame()->close();
  }
}
