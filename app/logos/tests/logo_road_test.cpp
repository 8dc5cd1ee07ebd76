// The logo library as a sign maker goes through it from the main window:
// an empty picture folder, a group created, filled from the drawing, shown,
// zoomed, edited, searched by keyword, a logo put into the drawing, saved,
// read back and gathered by the cutting panel; and the presentation's full
// screen.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>
#include <set>
#include <QTimer>

#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_keyword_pick.h"
#include "app/logos/logo_question.h"
#include "cutting/panel/color_cut.h"
#include "app/testing/logo_edit_support.h"
#include "app/testing/logo_window_fixture.h"
#include "logos/logo_media.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace pavrino::app::testing {
namespace {

namespace fs = std::filesystem;

const COLORREF kRed = RGB(240, 20, 20), kBlue = RGB(20, 20, 240);

// Opens the logo window with Ctrl+L in the drawing.
void OpenWithCtrlL(LogoWindowFixture& w, const std::function<void(CDlgNewLogo&)>& body) {
  bool ran = false;
  WhenModal<CDlgNewLogo>([&ran, body](CDlgNewLogo* d) { LogoWindowFixture::RunWhenReady(d, body, &ran); });
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_L, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(ran) << "Ctrl+L opened no logo window";
}

void AnswerNumber(const char* text) {
  WhenModal<Question>([text](Question* q) {
    q->Edit()->setText(QString::fromLatin1(text));
    q->accept();
  });
}

// A square drawn with the pen and fill of one colour.
SElem* Drawn(int x, COLORREF c) {
  EPath* p = LogoWindowFixture::Square(x, 100000, 30000, c);
  p->SetPenColor(c, 0);
  return p;
}

void SelectOnly(SDoc* doc, std::initializer_list<SElem*> chosen) {
  doc->DeselectAll(nullptr);
  for (SElem* e : chosen) e->Select(TRUE);
}

bool Near(QRgb p, COLORREF c) {
  return std::abs(qRed(p) - GetRValue(c)) < 8 && std::abs(qGreen(p) - GetGValue(c)) < 8 &&
         std::abs(qBlue(p) - GetBValue(c)) < 8;
}

int Count(const QImage& img, COLORREF c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += Near(img.pixel(x, y), c) ? 1 : 0;
  return n;
}

// What the logo frame shows after a repaint.
QImage Frame(CDlgNewLogo& d) {
  d.InvalidateLogoArea();
  QApplication::processEvents();
  return LogoWindowFixture::FramePicture(d);
}

// The pen colours of the logos of a group file, logo by logo.
std::vector<std::vector<COLORREF>> GroupColours(const fs::path& file) {
  std::vector<std::vector<COLORREF>> out;
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(file));
  if (!g) return out;
  for (int n = 1; n <= g->GetLogoCount(); ++n) {
    std::vector<COLORREF> colours;
    if (auto* logo = dynamic_cast<EPicture*>(g->GetLogoAt(n)))
      for (int i = 0; i < logo->GetCount(); ++i) colours.push_back(logo->GetAt(i)->GetPenColor());
    out.push_back(colours);
  }
  return out;
}

using Colours = std::vector<std::vector<COLORREF>>;

}  // namespace

TEST(LogoLibraryRoad, AGroupIsMadeFilledSearchedAndItsLogoDrawnSavedAndGatheredForCutting) {
  LogoWindowFixture w("logo_road");
  ASSERT_TRUE(fs::is_empty(w.pic));

  // An empty picture folder: the window says so, opens, and makes a group.
  {
    ScopedMessageRecorder messages;
    OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
      EXPECT_EQ(d.GroupList()->count(), 0);
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_CREATE);
      EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"SPic1.pic"}));
    });
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.str(), LoadStringId(2503).str());
  }
  const fs::path group = w.pic / "SPic1.pic";
  ASSERT_TRUE(fs::exists(group));

  SElem* red = Drawn(100000, kRed);
  SElem* blue = Drawn(200000, kBlue);
  w.doc->AddElement(red, true);
  w.doc->AddElement(blue, true);

  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    // The new group, still empty, is chosen in the list; "&Ajouter" twice.
    QListWidget* list = d.GroupList();
    ASSERT_EQ(list->count(), 1);
    const auto thumb = [&] { return list->item(0)->icon().pixmap(48, 48).toImage(); };
    EXPECT_EQ(Count(thumb(), kRed), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    SelectOnly(w.doc, {red});
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ADD);
    SelectOnly(w.doc, {blue});
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ADD);
    EXPECT_EQ(GroupColours(group), (Colours{{kRed}, {kBlue}}));
    // The list shows the group's first logo, not the default picture.
    EXPECT_GT(Count(thumb(), kRed), 50);

    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "SPic1.pic"));
    EXPECT_EQ(d.m_logoCount, 2);
    EXPECT_TRUE(d.windowTitle().contains("SPic1.pic")) << d.windowTitle().toStdString();
    QImage page = Frame(d);
    EXPECT_GT(Count(page, kRed), 200);
    EXPECT_GT(Count(page, kBlue), 200);

    // Zoom on logo 2, then both squares inserted as logo 1 with a keyword.
    AnswerNumber("2");
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ZOOM);
    ASSERT_EQ(d.m_zoom, 1);
    ASSERT_EQ(d.m_zoomLogo, 2);
    SelectOnly(w.doc, {red, blue});
    AnswerNumber("1");
    WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) {
      k->NewWords()->setText("enseigne");
      k->accept();
    });
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_INSERT);
    EXPECT_EQ(GroupColours(group), (Colours{{kRed, kBlue}, {kRed}, {kBlue}}));
    // The window follows the file: three logos, and logo 2 is now the red one.
    EXPECT_EQ(d.m_logoCount, 3);
    EXPECT_EQ(d.m_sounds.size(), 3u);
    QImage zoomed = Frame(d);
    EXPECT_GT(Count(zoomed, kRed), 500);
    EXPECT_EQ(Count(zoomed, kBlue), 0);

    // "&Effacer" on logo 3 (the blue one): the inserted logo stays.
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_zoomLogo, 3);
    {
      ScopedMessageRecorder yes({IDYES});
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DELETE);
    }
    EXPECT_EQ(GroupColours(group), (Colours{{kRed, kBlue}, {kRed}}));
    EXPECT_EQ(d.m_logoCount, 2);
    EXPECT_EQ(d.m_zoomLogo, 2);
    logos::GroupMedia media;
    logos::LoadGroupMedia(group, 2, &media);
    EXPECT_EQ(media.displayTimes.size(), 2u);

    // The keyword finds the inserted logo; it is shown as the search result.
    bool searched = false;
    WhenModal<CDlgKeyWord>([&](CDlgKeyWord* k) {
      auto* edit = static_cast<QLineEdit*>(k->Control(CDlgKeyWord::kKeyword));
      QTest::keyClicks(edit, "enseigne");
      QTest::keyClick(edit, Qt::Key_Return);
      ButtonsUp(k);  // the default button is pressed with a short animation
      const QString line = static_cast<QLabel*>(k->Control(CDlgKeyWord::kCriteria))->text();
      EXPECT_TRUE(line.endsWith("----> 1")) << line.toStdString();
      QTest::mouseClick(k->Control(CDlgKeyWord::kShowResult), Qt::LeftButton);
      searched = true;
    });
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_SEARCH);
    ASSERT_TRUE(searched);
    ASSERT_EQ(d.m_searchMode, 1);
    EXPECT_EQ(d.m_logoCount, 1);
    QImage found = Frame(d);
    EXPECT_GT(Count(found, kRed), 200);
    EXPECT_GT(Count(found, kBlue), 200);

    // Erasing while results are shown never writes the results over the
    // group that was open before the search.
    const std::string bytes = ReadText(group);
    {
      ScopedMessageRecorder yes({IDYES, IDYES});
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DELETE);
    }
    EXPECT_TRUE(ReadText(group) == bytes) << "the group file was written";

    // Leaving the results by the zoom box gives the folder's groups back.
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ZOOM);
    EXPECT_EQ(d.m_searchMode, 0);
    EXPECT_EQ(d.m_viewingGroup, 0);
    EXPECT_TRUE(d.m_searchFiles.empty());
    EXPECT_TRUE(d.GroupList()->isEnabled());
    EXPECT_TRUE(d.GroupList()->isVisible());
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"SPic1.pic"}));

    // The group opened again, 'A' puts logo 1 into the drawing.
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "SPic1.pic"));
    LogoWindowFixture::Key(d, Qt::Key_A);
    EXPECT_FALSE(d.isVisible());
  });

  // The drawing holds the logo; saved, read back, and the cutting panel
  // gathers its two squares in their colours.
  const std::size_t drawn = w.Live().size();
  ASSERT_EQ(drawn, 3u);
  const fs::path file = w.box.dir / "road.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
  SDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(CString(file.string())));
  reread.DeselectAll(nullptr);
  std::vector<SElem*> live;
  for (SElem* e : reread.m_elements)
    if (!e->m_erased) live.push_back(e);
  ASSERT_EQ(live.size(), 3u);
  auto* logo = dynamic_cast<EPicture*>(live.back());
  ASSERT_NE(logo, nullptr);
  ASSERT_EQ(logo->GetCount(), 2);
  // Only the logo goes to the cutter: the two drawn squares are erased.
  live[0]->m_erased = 1;
  live[1]->m_erased = 1;
  cutting::CColorCut panel(&reread);
  ASSERT_TRUE(panel.OnInitDialog());
  panel.OpenPanel();
  std::vector<COLORREF> layers = panel.LayerColors();
  std::sort(layers.begin(), layers.end());
  std::vector<COLORREF> expected{kRed, kBlue};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(layers, expected);
  int squares = 0;
  for (SElem* e : reread.m_elements) {
    auto* p = dynamic_cast<EPath*>(e);
    if (!p || e->m_erased) continue;
    CRect b;
    p->GetBounds(&b, 0);
    b.NormalizeRect();
    EXPECT_NEAR(b.Width(), 30000, 200);
    EXPECT_NEAR(b.Height(), 30000, 200);
    ++squares;
  }
  EXPECT_EQ(squares, 2);
  panel.OnCancel();
}

// Runs f once the window has built its list and no window of its own stands
// over it, and leaves the window open afterwards.
void WhenReady(CDlgNewLogo* d, std::function<void(CDlgNewLogo&)> f) {
  QWidget* modal = QApplication::activeModalWidget();
  if (d->Busy() || d->m_rebuildList || (modal && modal != d)) {
    QTimer::singleShot(10, d, [d, f] { WhenReady(d, f); });
    return;
  }
  f(*d);
}

TEST(LogoLibraryRoad, PlusAndMinusTakeThePresentationToTheWholeScreenAndBack) {
  LogoWindowFixture w("logo_full_screen");
  const fs::path gamma = w.MakeGroup("SPic3.pic", "gamma", 3);
  // Short display times, so the presentation moves on while the test waits.
  logos::GroupMedia media;
  logos::LoadGroupMedia(gamma, 3, &media);
  media.displayTimes = {60, 60, 60};
  ASSERT_TRUE(logos::SaveGroupMedia(gamma, media));

  const int sideButtons[] = {CDlgNewLogo::IDC_PRESENTATION, CDlgNewLogo::IDC_QUIT, CDlgNewLogo::IDC_OK,
                             CDlgNewLogo::IDC_ADD, CDlgNewLogo::IDC_SEARCH};
  QRect window, framed;
  std::vector<int> shown;
  bool finished = false;
  // The second half runs from the window's own event loop: the window must
  // still be up and running once '+' has been handled.
  const auto secondHalf = [&](CDlgNewLogo& d) {
    QWidget* frame = d.Control(CDlgNewLogo::IDC_LOGO_FRAME);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &d);
    // The logos go on being shown over the whole screen; no button comes back.
    std::set<int> logosShown;
    (void)QTest::qWaitFor(
        [&] {
          logosShown.insert(d.m_zoomLogo);
          return logosShown.size() >= 3;
        },
        10000);
    EXPECT_EQ(logosShown, (std::set<int>{1, 2, 3}));
    for (int id : sideButtons) EXPECT_FALSE(d.Control(id)->isVisible()) << id;
    const QImage big = LogoWindowFixture::FramePicture(d);
    EXPECT_EQ(big.size(), d.size());
    int logoPixels = 0;
    for (int n = 1; n <= 3; ++n) logoPixels += Count(big, LogoWindowFixture::LogoColor(n));
    EXPECT_GT(logoPixels, 1000);

    // '-' gives the window, the frame and the buttons back.
    LogoWindowFixture::Key(d, Qt::Key_Minus);
    EXPECT_EQ(d.geometry(), window);
    EXPECT_EQ(frame->geometry(), framed);
    for (int id : shown) EXPECT_TRUE(d.Control(id)->isVisible()) << id;
    EXPECT_FALSE(d.isFullScreen());
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_PRESENTATION);
    d.OnCancel();
    finished = true;
  };
  WhenModal<CDlgNewLogo>([&](CDlgNewLogo* dialog) {
    WhenReady(dialog, [&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
      QWidget* frame = d.Control(CDlgNewLogo::IDC_LOGO_FRAME);
      window = d.geometry();
      framed = frame->geometry();
      // '+' does nothing before the presentation runs.
      LogoWindowFixture::Key(d, Qt::Key_Plus);
      EXPECT_EQ(d.geometry(), window);

      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_PRESENTATION);
      ASSERT_TRUE(d.IsChecked(CDlgNewLogo::IDC_PRESENTATION));
      for (int id : sideButtons)
        if (d.Control(id)->isVisible()) shown.push_back(id);
      ASSERT_FALSE(shown.empty());

      LogoWindowFixture::Key(d, Qt::Key_Plus);
      const QRect screen = d.screen()->geometry();
      EXPECT_TRUE(d.geometry().contains(screen)) << d.geometry().width() << "x" << d.geometry().height();
      EXPECT_EQ(frame->geometry(), d.rect());
      QTimer::singleShot(0, &d, [&d, secondHalf] { secondHalf(d); });
    });
  });
  w.Choose(33028);
  EXPECT_TRUE(finished) << "the window closed after '+'";
}

}  // namespace pavrino::app::testing
