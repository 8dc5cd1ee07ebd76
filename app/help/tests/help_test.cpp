// The Help menu through the main window: the about box and its link, the
// help page and the web pages, caught at the desktop's URL opener (no
// browser, no network).
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <fstream>

#include "app/shell/app_settings.h"
#include "app/cutting/cutting_commands.h"
#include "app/help/help_commands.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/testing/drawing_window.h"
#include "platform/paths.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

// Takes the place of the desktop for three URL schemes and records what would have been opened. Qt
// calls Open by its name through the meta-object, hence Q_OBJECT, Q_INVOKABLE and the moc include
// at the end. The registration is global per scheme, so the destructor must undo it before the
// object goes, and a second catcher alive at the same time would take over the first one's
// schemes.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~UrlCatcher() override {
    for (const char* scheme : {"http", "https", "file"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void Open(const QUrl& url) { urls.push_back(url); }
  std::vector<QUrl> urls;
};

// The help page an opened address names, checked to be our local page at
// the context given; its text.
std::string HelpPage(const QUrl& help, int context) {
  // These are EXPECT checks because gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(help.isLocalFile());
  EXPECT_EQ(help.fragment(), QString("context-%1").arg(context));
  // A page that cannot be read gives an empty string, so the callers' searches for its text fail.
  std::ifstream page(help.toLocalFile().toStdString());
  return std::string((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
}

TEST(HelpMenu, AboutBoxLinkHoversAndOpensTheMakersPage) {
  DrawingWindow d("help_about");
  UrlCatcher catcher;
  std::vector<bool> hover;
  std::vector<QColor> colours;
  bool noticeTakesNoFocus = false;
  QString linkText;
  // Armed before the command is chosen, because the about box is modal and Choose returns only
  // after it closes. The lambda copies what it sees into locals, which are checked once the dialog
  // is gone.
  WhenModal<CAboutDlg>([&](CAboutDlg* dlg) {
    QLabel* link = dlg->Link();
    linkText = link->text();
    auto colour = [&] { colours.push_back(link->palette().color(QPalette::WindowText)); };
    colour();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    hover.push_back(dlg->LinkHover());
    colour();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    hover.push_back(dlg->LinkHover());
    // The link is lit again first, so that the false recorded after the click shows that the click
    // itself turned the highlight off, and not the earlier leave.
    QApplication::sendEvent(link, &enter);
    QTest::mouseClick(link, Qt::LeftButton);
    hover.push_back(dlg->LinkHover());
    colour();
    noticeTakesNoFocus = dlg->Notice()->focusPolicy() == Qt::NoFocus && dlg->Notice()->isReadOnly();
    dlg->findChild<QPushButton*>("ok")->click();
  });
  d.Choose(cmd::kAppAbout);
  EXPECT_EQ(linkText, "www.velmora.example");
  // In order: after entering, after leaving, after the click. The colours have no entry for the
  // leave: they are taken at rest, while hovered and after the click.
  EXPECT_EQ(hover, (std::vector<bool>{true, false, false}));
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_EQ(colours[0], QColor(0, 0, 128));
  EXPECT_EQ(colours[1], QColor(0, 128, 0));
  EXPECT_EQ(colours[2], QColor(0, 0, 128));
  EXPECT_TRUE(noticeTakesNoFocus);
  ASSERT_EQ(catcher.urls.size(), 1u);
  EXPECT_EQ(catcher.urls[0].toString(), "https://www.velmora.example/index.html");
}

TEST(HelpMenu, HelpTopicsAndWebPagesOpenThroughTheDesktop) {
  DrawingWindow d("help_pages");
  UrlCatcher catcher;
  d.Choose(cmd::kHelpTopics);
  d.Choose(cmd::kWebHome);
  d.Choose(cmd::kWebSuggestion);
  d.Choose(cmd::kWebProducts);
  d.Choose(cmd::kWebForum);
  // The list keeps the order of the commands above, so index 0 is the help page and 1 to 4 are the
  // web pages. The count also shows that no command opened a second address.
  ASSERT_EQ(catcher.urls.size(), 5u);
  const std::string html = HelpPage(catcher.urls[0], 143);
  EXPECT_NE(html.find("id=\"context-143\""), std::string::npos);
  EXPECT_NE(html.find("Bienvenue"), std::string::npos);  // both languages
  EXPECT_NE(html.find("Welcome"), std::string::npos);
  EXPECT_EQ(catcher.urls[1].toString(), "https://www.velmora.example/Francais/index.html");
  EXPECT_EQ(catcher.urls[2].toString(), "https://www.pavrino.example/Contact_Us/Contact_Us.aspx?Lang=Fra");
  EXPECT_EQ(catcher.urls[3].toString(), "https://www.pavrino.example/frproducts.html");
  EXPECT_EQ(catcher.urls[4].toString(), "https://www.pavrino.example/forum/");
}

// F1 over the drawing is the help key: the same page as Help topics.
TEST(HelpMenu, F1OverTheDrawingOpensTheHelpPage) {
  DrawingWindow d("help_f1");
  UrlCatcher catcher;
  // The key is sent to the drawing view and not to the main window, so this covers the path from
  // the view to the help command.
  QTest::keyClick(d.view, Qt::Key_F1);
  ASSERT_EQ(catcher.urls.size(), 1u);
  EXPECT_NE(HelpPage(catcher.urls[0], 143).find("id=\"context-143\""), std::string::npos);
}

// The cutting panel's "Aide" button: the same page, at the panel's part.
TEST(HelpMenu, TheCuttingPanelsHelpButtonOpensThePageAtThePanelsPart) {
  DrawingWindow d("help_cutting_panel");
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the table is on disk before
  // the panel opens.
  std::ofstream(dir / "plotters.cfg") << "[HP-GL]\n1=HP-GL\n10=40\n11=40\n16=HPGL\n25=COM1\n";
  d.Choose(cmd::kCutPanel);
  // The cast gives null both for an absent panel and for one of another type; the ASSERT below
  // stops the test before it is used.
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(d.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->helpButton->isVisible());
  EXPECT_EQ(panel->helpButton->text(), "Aide");
  // Created only now, so that the single address expected can come from the button alone.
  UrlCatcher catcher;
  QTest::mouseClick(panel->helpButton, Qt::LeftButton);
  ASSERT_EQ(catcher.urls.size(), 1u);
  const std::string html = HelpPage(catcher.urls[0], 1);
  EXPECT_NE(html.find("id=\"context-1\">Le panneau de découpe"), std::string::npos);
  EXPECT_NE(html.find("The cutting panel"), std::string::npos);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  QApplication::processEvents();
}

// Both entries of the links file carry a scheme other than http or https, and each command, with
// id 0 for the about box's link, must then yield an empty URL.
TEST(HelpMenu, AddressesOtherThanWebHostsAreNeverOpened) {
  Sandbox box("help_bad_links");
  const auto dir = box.dir / "data_dir";
  std::filesystem::create_directories(dir / "help");
  std::ofstream(dir / "help" / "links.cfg") << "maker=javascript:alert(1)\nproduct=file:///etc/passwd\n";
  // The variable belongs to the whole process, so its value is kept and put back for the tests
  // that follow.
  const QByteArray saved = qgetenv("PAVRINO_DATA_DIR");
  qputenv("PAVRINO_DATA_DIR", QByteArray::fromStdString(dir.string()));
  for (CommandId id : {CommandId(0), cmd::kWebHome, cmd::kWebProducts, cmd::kWebSuggestion, cmd::kWebUpdates,
                      cmd::kWebForum, cmd::kWebDrovast})
    EXPECT_TRUE(WebAddress(id).isEmpty()) << id;
  // ShowHelp is used and not OpenHelp, which would also put up a message about the missing page.
  EXPECT_FALSE(ShowHelp());  // no help page there
  // An unset variable reads back as empty; it is removed again and not set to an empty value.
  if (saved.isEmpty())
    qunsetenv("PAVRINO_DATA_DIR");
  else
    qputenv("PAVRINO_DATA_DIR", saved);
}

// In English the help page opens at its English part: Help topics at the
// English welcome, the cutting panel's "Help" at the English part about the
// panel (the French parts come first on the page).
TEST(HelpMenu, InEnglishTheHelpOpensAtTheEnglishPart) {
  // Set before the window is built, so that its texts are created in English. The inner block
  // destroys the window before French, which other tests here expect, is put back.
  SetStringLanguage("en");
  {
    DrawingWindow d("help_english");
    const auto dir = Folders().program / "cutting";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "plotters.cfg") << "[HP-GL]\n1=HP-GL\n10=40\n11=40\n16=HPGL\n25=COM1\n";
    UrlCatcher catcher;
    d.Choose(cmd::kHelpTopics);
    d.Choose(cmd::kCutPanel);
    auto* panel = dynamic_cast<cutting::CColorCutDialog*>(d.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->helpButton->text(), "Help");
    QTest::mouseClick(panel->helpButton, Qt::LeftButton);
    // Two addresses, one from Help topics and one from the button: opening the panel must not open
    // a page. Their order matches the cases below.
    ASSERT_EQ(catcher.urls.size(), 2u);
    struct Case {
      const char* what;
      const char* heading;  // the English heading the part opens on
    };
    const Case cases[] = {{"Help topics", "Welcome"}, {"the cutting panel's Help", "The cutting panel"}};
    for (std::size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(cases[i].what);
      const QUrl& url = catcher.urls[i];
      ASSERT_TRUE(url.isLocalFile());
      std::ifstream page(url.toLocalFile().toStdString());
      // The extra parentheses keep this from being parsed as a function declaration.
      const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
      // Finds the element the fragment names. The check against the English marker allows 40
      // characters of slack, as the place may stand just ahead of it. If the marker were missing,
      // npos - 40 would be a huge number and the check would fail.
      const auto at = html.find("id=\"" + url.fragment().toStdString() + "\"");
      ASSERT_NE(at, std::string::npos) << url.fragment().toStdString() << " is no place of the page";
      // The place lies in the English half, just before its heading.
      EXPECT_GT(at, html.find("id=\"en\"") - 40);
      // Searched from the place onwards, so an earlier occurrence cannot count; the heading must
      // begin fewer than 80 characters after it.
      const auto heading = html.find(cases[i].heading, at);
      ASSERT_NE(heading, std::string::npos);
      EXPECT_LT(heading - at, 80u) << url.fragment().toStdString();
    }
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

#include "help_test.moc"
