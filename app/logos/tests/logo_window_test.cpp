// The logo library window opened from the main window: the group list, the
// pages and the zoom, the mouse and the keys, the insertion into the drawing
// and what the command puts back after the window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>
#include <fstream>
#include <iterator>

#include "app/logos/logo_commands.h"
#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_order.h"
#include "app/logos/logo_question.h"
#include "app/logos/send_progress_dialog.h"
#include "app/shell/texts.h"
#include "app/testing/local_http_server.h"
#include "app/testing/logo_window_fixture.h"
#include "app/testing/window_texts.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "document/services.h"
#include "elements/display_settings.h"
#include "tools/tool.h"
#include "view/view.h"

namespace pavrino::app::testing {
namespace {

using W = CDlgNewLogo;

// The elements of the drawing not erased that carry the colour of a logo.
std::vector<int> InsertedLogos(const std::vector<SElem*>& live, int maxLogo = 20) {
  std::vector<int> out;
  for (SElem* e : live)
    for (int n = 1; n <= maxLogo; ++n)
      if (e->GetBrushColor() == LogoWindowFixture::LogoColor(n)) out.push_back(n);
  return out;
}

// Pixels of the colour of logo n inside a rectangle of the frame picture.
int InkOf(const QImage& picture, int n, QRect where) {
  const COLORREF c = LogoWindowFixture::LogoColor(n);
  const QRgb want = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  int count = 0;
  for (int y = where.top(); y <= where.bottom(); ++y)
    for (int x = where.left(); x <= where.right(); ++x)
      if (picture.valid(x, y) && (picture.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++count;
  return count;
}

// Answers the next logo-number question with a value.
void AnswerNumber(int value) {
  WhenModal<Question>([value](Question* q) {
    q->Edit()->setText(QString::number(value));
    q->accept();
  });
}

TEST(LogoWindow, FileMenuOpensTheGroupsSortedByLabelWithoutCase) {
  LogoWindowFixture w("logo_sorted");
  w.MakeThreeGroups();
  std::vector<std::string> labels;
  QString caption;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    labels = LogoWindowFixture::Labels(d);
    // A group selected says how many logos it holds; every entry has its picture.
    d.GroupList()->setCurrentRow(1);
    caption = d.windowTitle();
    for (int i = 0; i < d.GroupList()->count(); ++i) EXPECT_FALSE(d.GroupList()->item(i)->icon().isNull()) << i;
    EXPECT_EQ(d.m_groupFile, CString("SPic2.pic"));
  });
  EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_TRUE(caption.contains("--> 5 logo(s)")) << caption.toStdString();
}

// The controls of the right-hand column shown in each state of the window: on
// the page that holds them, and none over another; OK and Quitter, below
// the page, in the window.
std::vector<std::string> ColumnFaults(CDlgNewLogo& d, const char* state) {
  QWidget* page = d.Control(W::IDC_LOGO_FRAME)->parentWidget();
  std::vector<QWidget*> shown;
  for (QWidget* c : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (c->isVisible() && c->geometry().left() > d.LogoFrame().right()) shown.push_back(c);
  std::vector<std::string> faults;
  if (shown.size() < 10) faults.push_back(std::string(state) + ": " + std::to_string(shown.size()) + " controls");
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string a = shown[i]->objectName().toStdString();
    if (!page->rect().contains(shown[i]->geometry())) faults.push_back(std::string(state) + ": " + a + " leaves the page");
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      if (shown[i]->geometry().intersects(shown[j]->geometry()))
        faults.push_back(std::string(state) + ": " + a + " over " + shown[j]->objectName().toStdString());
  }
  for (int id : {W::IDC_OK, W::IDC_QUIT}) {
    QWidget* b = d.Control(id);
    if (!b->isVisible() || !d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())))
      faults.push_back(std::string(state) + ": " + b->objectName().toStdString() + " out of the window");
  }
  return faults;
}

TEST(LogoWindow, EveryControlOfTheColumnIsInTheWindowAndClearOfTheOthersInEachState) {
  LogoWindowFixture w("logo_column");
  w.MakeThreeGroups();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    std::vector<std::string> faults = ColumnFaults(d, "groups");
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    for (const std::string& f : ColumnFaults(d, "page")) faults.push_back(f);
    LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
    ASSERT_EQ(d.m_zoom, 1);
    for (const std::string& f : ColumnFaults(d, "zoom")) faults.push_back(f);
    LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
    ASSERT_EQ(d.m_zoom, 0);
    PressButton(d, W::IDC_PRESENTATION);
    for (const std::string& f : ColumnFaults(d, "presentation")) faults.push_back(f);
    PressButton(d, W::IDC_PRESENTATION);
    PressButton(d, W::IDC_VALIDATION);
    for (const std::string& f : ColumnFaults(d, "validation")) faults.push_back(f);
    PressButton(d, W::IDC_VALIDATION);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  });
}

// Where the user reaches the window's buttons, on a screen of `room`
// (frame and title not counted): the window fits it, OK and Quitter show
// whole in it, and every other button shown shows whole in the scrolling
// page once scrolled to. Each fault as "where: what".
std::vector<std::string> ReachFaults(CDlgNewLogo& d, QSize room, const std::string& where) {
  std::vector<std::string> faults;
  const std::string big = TooBigFor(&d, room);
  if (!big.empty()) faults.push_back(where + ": " + big);
  for (const std::string& b : UnreachableButtons(&d)) faults.push_back(where + ": out of reach: " + b);
  for (int id : {W::IDC_OK, W::IDC_QUIT}) {
    QWidget* b = d.Control(id);
    if (!b->isVisible() || !d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())))
      faults.push_back(where + ": " + b->objectName().toStdString() + " not in view");
  }
  QScrollArea* area = d.ControlsArea();
  int buttons = 0;
  for (QAbstractButton* b : d.Page()->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(&d)) continue;
    ++buttons;
    area->ensureWidgetVisible(b, 0, 0);
    QApplication::processEvents();
    if (!area->viewport()->rect().contains(QRect(b->mapTo(area->viewport(), QPoint(0, 0)), b->size())))
      faults.push_back(where + ": " + b->objectName().toStdString() + " not reached by scrolling");
  }
  if (buttons < 10) faults.push_back(where + ": only " + std::to_string(buttons) + " buttons on the page");
  return faults;
}

// On a laptop's screen (1366 x 700 once the desktop's panel and the title
// took theirs) and a netbook's (1024 x 560), the window opened from the main
// window fits the screen, OK and Quitter in view and every other button
// within reach of the scroll bar, on the group list, a page and the zoom;
// where the screen has the room it shows whole at 1000 x 766, OK and
// Quitter under the column, without a scroll bar. The page, scrolled, still
// shows and takes its logos.
TEST(LogoWindow, OnALaptopsScreenEveryButtonIsInReach) {
  LogoWindowFixture w("logo_laptop");
  w.MakeThreeGroups();
  const QSize tall(1600, 1000), laptop(1366, 700), netbook(1024, 560);
  std::vector<std::string> faults;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    // As opened, within the room of its own screen.
    const QSize screen = d.screen()->availableGeometry().size() - QSize(0, 32);
    for (const std::string& f : ReachFaults(d, screen, "as opened")) faults.push_back(f);
    auto everyRoom = [&](const char* state) {
      for (const QSize room : {tall, laptop, netbook, tall}) {
        const std::string where =
            std::string(state) + ", " + std::to_string(room.width()) + " x " + std::to_string(room.height());
        d.FitInto(room);
        // Made larger than it needs, nothing scrolls.
        if (room == tall) {
          d.resize(d.minimumSize() + QSize(20, 20));
          QApplication::processEvents();
          EXPECT_FALSE(d.ControlsArea()->verticalScrollBar()->isVisible()) << where;
          EXPECT_FALSE(d.ControlsArea()->horizontalScrollBar()->isVisible()) << where;
        }
        // Shown on a screen that large, the window takes the size it asks
        // for within the room.
        d.resize(d.sizeHint().boundedTo(room).expandedTo(d.minimumSize()));
        QApplication::processEvents();
        for (const std::string& f : ReachFaults(d, room, where)) faults.push_back(f);
        QScrollArea* area = d.ControlsArea();
        if (room == tall) {
          EXPECT_EQ(d.size(), QSize(1000, 766)) << where;
          EXPECT_EQ(d.Control(W::IDC_OK)->mapTo(&d, QPoint(0, 0)), QPoint(870, 726)) << where;
          EXPECT_EQ(d.Control(W::IDC_QUIT)->mapTo(&d, QPoint(0, 0)), QPoint(914, 726)) << where;
          EXPECT_EQ(d.LogoFrame(), QRect(210, 44, 650, 566)) << where;
          EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << where;
          EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << where;
        } else {
          EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << where;
        }
      }
    };
    everyRoom("groups");
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    everyRoom("page");
    // Scrolled to the bottom of a netbook's room, the page still shows its
    // four logos in their cells, and a right click zooms on the one clicked.
    d.FitInto(netbook);
    QApplication::processEvents();
    d.ControlsArea()->verticalScrollBar()->setValue(d.ControlsArea()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_GT(d.ControlsArea()->verticalScrollBar()->value(), 0);
    const QImage page = LogoWindowFixture::FramePicture(d);
    EXPECT_GT(InkOf(page, 1, QRect(0, 0, page.width() / 2, page.height() / 2)), 50);
    EXPECT_GT(InkOf(page, 4, QRect(page.width() / 2, page.height() / 2, page.width() / 2, page.height() / 2)), 50);
    LogoWindowFixture::ClickCell(d, 3, Qt::RightButton);
    EXPECT_EQ(d.m_zoom, 1);
    EXPECT_EQ(d.m_zoomLogo, 3);
    everyRoom("zoom");
    // Tab goes from control to control, never stopping on the scrolling
    // area; each control it reaches on the page, from Quitter below it too,
    // is scrolled into view.
    d.FitInto(netbook);
    QApplication::processEvents();
    QApplication::setActiveWindow(&d);
    d.ControlsArea()->verticalScrollBar()->setValue(d.ControlsArea()->verticalScrollBar()->maximum());
    d.Control(W::IDC_QUIT)->setFocus();
    QApplication::processEvents();
    int reached = 0;
    for (int i = 0; i < 40; ++i) {
      QWidget* at = QApplication::focusWidget();
      ASSERT_NE(at, nullptr);
      EXPECT_NE(at, d.ControlsArea());
      if (d.Page()->isAncestorOf(at)) {
        ++reached;
        QWidget* viewport = d.ControlsArea()->viewport();
        EXPECT_TRUE(viewport->rect().intersects(QRect(at->mapTo(viewport, QPoint(0, 0)), at->size())))
            << at->objectName().toStdString();
      }
      QTest::keyClick(at, Qt::Key_Tab);
    }
    EXPECT_GT(reached, 10);
  });
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(LogoWindow, CtrlLOpensTheWindowOnTheDrawing) {
  LogoWindowFixture w("logo_ctrl_l");
  w.MakeThreeGroups();
  bool opened = false;
  WhenModal<CDlgNewLogo>([&](CDlgNewLogo* d) {
    opened = true;
    EXPECT_EQ(d->m_pView, &w.view->View());
    LogoWindowFixture::RunWhenReady(d, [](CDlgNewLogo&) {}, &opened);
  });
  QTest::keyClick(w.view, Qt::Key_L, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(opened);
}

TEST(LogoWindow, DoubleClickOpensTheGroupAndThePageShowsItsFourLogosInTheirCells) {
  LogoWindowFixture w("logo_page");
  w.MakeThreeGroups();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    EXPECT_EQ(d.m_logoCount, 12);
    EXPECT_EQ(d.m_page, 1);
    EXPECT_FALSE(d.GroupList()->isVisible());
    EXPECT_TRUE(d.Control(W::IDC_LOGO_FRAME)->isVisible());
    const QImage page = LogoWindowFixture::FramePicture(d);
    ASSERT_NE(d.m_pLogo, nullptr);
    const int w2 = page.width() / 2, h2 = page.height() / 2;
    const QRect cells[4] = {QRect(0, 0, w2, h2), QRect(w2, 0, w2, h2), QRect(0, h2, w2, h2), QRect(w2, h2, w2, h2)};
    // Logo n of page 1 lies in cell n, and in no other cell.
    for (int n = 1; n <= 4; ++n)
      for (int c = 1; c <= 4; ++c) {
        if (c == n)
          EXPECT_GT(InkOf(page, n, cells[c - 1]), 50) << "logo " << n;
        else
          EXPECT_EQ(InkOf(page, n, cells[c - 1]), 0) << "logo " << n << " in cell " << c;
      }
    // Page Down shows page 2: logos 5 to 8.
    LogoWindowFixture::Key(d, Qt::Key_PageDown);
    EXPECT_EQ(d.m_page, 2);
    const QImage second = LogoWindowFixture::FramePicture(d);
    EXPECT_GT(InkOf(second, 5, cells[0]), 50);
    EXPECT_GT(InkOf(second, 8, cells[3]), 50);
    EXPECT_EQ(InkOf(second, 1, second.rect()), 0);
  });
}

TEST(LogoWindow, ClickOnLogoTwoOfPageThreeInsertsLogoTenAndTheWindowStays) {
  LogoWindowFixture w("logo_click");
  w.MakeThreeGroups();
  const std::size_t before = w.Live().size();
  std::vector<int> inserted;
  bool stillOpen = false;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_page, 3);
    LogoWindowFixture::ClickCell(d, 2, Qt::LeftButton);
    inserted = InsertedLogos(w.Live());
    stillOpen = d.isVisible() && d.m_viewingGroup == 1;
    // A click in the zoom of logo 6 inserts logo 6, whatever page it came from.
    LogoWindowFixture::ClickCell(d, 1, Qt::RightButton);  // zoom on logo 9
    ASSERT_EQ(d.m_zoom, 1);
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    ASSERT_EQ(d.m_zoomLogo, 6);
    LogoWindowFixture::ClickCell(d, 4, Qt::LeftButton);
  });
  EXPECT_EQ(inserted, (std::vector<int>{10}));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(InsertedLogos(w.Live()), (std::vector<int>{10, 6}));
  EXPECT_EQ(w.Live().size(), before + 2);
}

TEST(LogoWindow, KeyBOnPageThreeClosesAndTheDrawingGetsLogoTenSelectedAtTheOriginAndSaved) {
  LogoWindowFixture w("logo_key_b");
  w.MakeThreeGroups();
  // Something already drawn stays, behind the logo, and is no longer selected.
  SElem* old = LogoWindowFixture::Square(50000, 50000, 5000, RGB(1, 2, 3));
  old->Select(TRUE);
  w.doc->AddElement(old, true);
  int result = -1;
  WhenModal<CDlgNewLogo>([&](CDlgNewLogo* d) {
    LogoWindowFixture::RunWhenReady(d, [&](CDlgNewLogo& dlg) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(dlg, "Alpha"));
      LogoWindowFixture::Key(dlg, Qt::Key_PageDown);
      LogoWindowFixture::Key(dlg, Qt::Key_PageDown);
      ASSERT_EQ(dlg.m_page, 3);
      LogoWindowFixture::Key(dlg, Qt::Key_B);
      result = dlg.result();
      EXPECT_FALSE(dlg.isVisible());
    }, new bool(false));
  });
  w.Choose(33028);
  EXPECT_EQ(result, QDialog::Accepted);
  const std::vector<SElem*> live = w.Live();
  ASSERT_EQ(InsertedLogos(live), (std::vector<int>{10}));
  SElem* logo = nullptr;
  for (SElem* e : live)
    if (e->GetBrushColor() == LogoWindowFixture::LogoColor(10)) logo = e;
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->IsSelected());
  EXPECT_FALSE(old->IsSelected());
  CRect b;
  logo->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);  // lower edge (y up): the lower-left corner lies on the origin
  EXPECT_EQ(GetCurrentToolId(), kToolSel);

  // Saved in the drawing file and read back.
  const auto file = w.box.dir / "with_logo.ovn";
  ASSERT_TRUE(w.doc->OnSaveDocument(CString(file.string())));
  SDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(CString(file.string())));
  std::vector<SElem*> back;
  for (SElem* e : reread.m_elements)
    if (!e->m_erased) back.push_back(e);
  EXPECT_EQ(InsertedLogos(back), (std::vector<int>{10}));
}

TEST(LogoWindow, TheCommandPutsBackConstructionPointsAndTheLogoFolderWhateverTheWindowDid) {
  LogoWindowFixture w("logo_restore");
  w.MakeThreeGroups();
  w.MakeGroup("G1.pic", "guild", 2, w.pic / "Guildmark A");
  SView& view = w.view->View();
  const std::filesystem::path folder = logos::CurrentLogoFolder();
  struct Case {
    int construction, page;
    bool insert;
  };
  for (const Case& c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    view.m_showConstruction = c.construction;
    view.m_showPage = c.page;
    view.m_showDirections = 1;
    WireframeMode = true;
    g_embedFonts = 1;
    int seenConstruction = -1, seenDirections = -1, seenEmbed = -1;
    bool seenWireframe = true;
    std::filesystem::path seenFolder;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      seenConstruction = view.m_showConstruction;
      seenDirections = view.m_showDirections;
      seenEmbed = g_embedFonts;
      seenWireframe = WireframeMode;
      // Another collection opened in the window.
      QTest::mouseClick(static_cast<QAbstractButton*>(d.Control(W::IDC_COLLECTION_FIRST)), Qt::LeftButton);
      QApplication::processEvents();
      seenFolder = logos::CurrentLogoFolder();
      EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"guild"}));
      if (c.insert) {
        ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "guild"));
        LogoWindowFixture::Key(d, Qt::Key_A);
      }
    });
    EXPECT_EQ(seenConstruction, 0);
    EXPECT_EQ(seenDirections, 0);
    EXPECT_EQ(seenEmbed, 0);
    EXPECT_FALSE(seenWireframe);
    EXPECT_TRUE(WireframeMode);
    EXPECT_EQ(g_embedFonts, 1);
    WireframeMode = false;
    g_embedFonts = 0;
    EXPECT_NE(seenFolder, folder);
    EXPECT_EQ(view.m_showConstruction, c.construction);
    EXPECT_EQ(view.m_showPage, c.page);
    EXPECT_EQ(view.m_showDirections, 1);
    EXPECT_EQ(logos::CurrentLogoFolder(), folder);
  }
  EXPECT_EQ(InsertedLogos(w.Live()), (std::vector<int>{1, 1}));
}

TEST(LogoWindow, RightClickZoomsOnTheLogoAndRightClickInTheZoomReturnsToItsPage) {
  LogoWindowFixture w("logo_zoom_mouse");
  w.MakeThreeGroups();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_page, 2);
    LogoWindowFixture::ClickCell(d, 3, Qt::RightButton);
    EXPECT_EQ(d.m_zoom, 1);
    EXPECT_EQ(d.m_zoomLogo, 7);
    EXPECT_TRUE(d.IsChecked(W::IDC_ZOOM));
    EXPECT_FALSE(d.Control(W::IDC_MENU)->isVisible());
    // The zoom draws logo 7 alone, large.
    const QImage zoom = LogoWindowFixture::FramePicture(d);
    EXPECT_GT(InkOf(zoom, 7, zoom.rect()), zoom.width() * zoom.height() / 10);
    EXPECT_EQ(InkOf(zoom, 8, zoom.rect()), 0);
    LogoWindowFixture::ClickCell(d, 1, Qt::RightButton);
    EXPECT_EQ(d.m_zoom, 0);
    EXPECT_EQ(d.m_page, 2);
    EXPECT_FALSE(d.IsChecked(W::IDC_ZOOM));
    EXPECT_TRUE(d.Control(W::IDC_MENU)->isVisible());
  });
}

TEST(LogoWindow, ZoomBoxTakesTheNumberWithinTheGroupAndLeavingItShowsThePageOfTheLogo) {
  LogoWindowFixture w("logo_zoom_box");
  w.MakeThreeGroups();
  struct Case {
    int typed, zoomed, page;
  };
  const Case cases[] = {{0, 1, 1}, {6, 6, 2}, {8, 8, 2}, {9, 9, 3}, {99, 12, 3}};
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    for (const Case& c : cases) {
      AnswerNumber(c.typed);
      LogoWindowFixture::Press(d, W::IDC_ZOOM);
      EXPECT_EQ(d.m_zoom, 1) << c.typed;
      EXPECT_EQ(d.m_zoomLogo, c.zoomed) << c.typed;
      LogoWindowFixture::Press(d, W::IDC_ZOOM);
      EXPECT_EQ(d.m_zoom, 0) << c.typed;
      EXPECT_EQ(d.m_page, c.page) << c.typed;
    }
    // A cancelled question leaves the page view.
    WhenModal<Question>([](Question* q) { q->reject(); });
    LogoWindowFixture::Press(d, W::IDC_ZOOM);
    EXPECT_EQ(d.m_zoom, 0);
    EXPECT_FALSE(d.IsChecked(W::IDC_ZOOM));
  });
}

TEST(LogoWindow, PageButtonsStepToTheNeighbourGroupsInTwoPresses) {
  LogoWindowFixture w("logo_steps");
  w.MakeThreeGroups();  // Alpha 12 logos, beta 5, gamma 3
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    // First page of the first group: nothing before it.
    EXPECT_FALSE(d.Control(W::IDC_PREVIOUS_PAGE)->isEnabled());
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_page, 3);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);  // past the end: armed
    EXPECT_EQ(d.m_groupLabel, CString("Alpha"));
    EXPECT_EQ(d.ButtonIconId(W::IDC_NEXT_PAGE), 3042);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);  // moves on
    EXPECT_EQ(d.m_groupLabel, CString("beta"));
    EXPECT_EQ(d.m_page, 1);
    EXPECT_EQ(d.m_logoCount, 5);
    EXPECT_EQ(d.ButtonIconId(W::IDC_NEXT_PAGE), 2087);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_page, 2);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_groupLabel, CString("gamma"));
    // gamma holds one page: a press arms, the next finds no group and disables.
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_groupLabel, CString("gamma"));
    EXPECT_FALSE(d.Control(W::IDC_NEXT_PAGE)->isEnabled());
    // Back: the first press on the first page arms, the second goes back.
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    EXPECT_EQ(d.m_groupLabel, CString("gamma"));
    EXPECT_EQ(d.ButtonIconId(W::IDC_PREVIOUS_PAGE), 3090);
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    EXPECT_EQ(d.m_groupLabel, CString("beta"));
    EXPECT_EQ(d.m_page, 1);
    EXPECT_EQ(d.ButtonIconId(W::IDC_NEXT_PAGE), 2087);
  });
}

TEST(LogoWindow, ZoomNextOnTheLastLogoOpensTheFollowingGroupAtItsFirstLogo) {
  LogoWindowFixture w("logo_zoom_next");
  w.MakeThreeGroups();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "beta"));
    AnswerNumber(5);
    LogoWindowFixture::Press(d, W::IDC_ZOOM);
    ASSERT_EQ(d.m_zoomLogo, 5);
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_groupLabel, CString("gamma"));
    EXPECT_EQ(d.m_zoom, 1);
    EXPECT_EQ(d.m_zoomLogo, 1);
    const QImage zoom = LogoWindowFixture::FramePicture(d);
    EXPECT_EQ(d.m_logoCount, 3);
    EXPECT_GT(InkOf(zoom, 1, zoom.rect()), 100);
    // In zoom the previous button stops at logo 1.
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_zoomLogo, 2);
    LogoWindowFixture::Press(d, W::IDC_PREVIOUS_PAGE);
    EXPECT_EQ(d.m_zoomLogo, 1);
    EXPECT_FALSE(d.Control(W::IDC_PREVIOUS_PAGE)->isEnabled());
  });
}

TEST(LogoWindow, OnlyLettersOfLogosOnThePageChooseOne) {
  LogoWindowFixture w("logo_letters");
  w.MakeGroup("Ten.pic", "ten", 10);
  struct Case {
    Qt::Key key;
    int page;
    bool closes;
  };
  const Case cases[] = {{Qt::Key_E, 1, false}, {Qt::Key_T, 1, false}, {Qt::Key_C, 3, false},
                        {Qt::Key_B, 3, true},  {Qt::Key_D, 1, true}};
  for (const Case& c : cases) {
    bool open = true;
    int chosen = 0;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "ten"));
      while (d.m_page < c.page) LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
      LogoWindowFixture::Key(d, c.key);
      open = d.isVisible();
      chosen = d.m_chosenLogo;
    });
    EXPECT_EQ(open, !c.closes) << c.key;
    if (c.closes) {
      EXPECT_EQ(chosen, c.key - Qt::Key_A + 1);
    }
  }
  // 'B' on page 3 gave logo 10, 'D' on page 1 logo 4.
  EXPECT_EQ(InsertedLogos(w.Live()), (std::vector<int>{10, 4}));
}

TEST(LogoWindow, GroupsWithTheSameLabelAndGroupsThatCannotOpen) {
  LogoWindowFixture w("logo_same_label");
  w.MakeGroup("A1.pic", "twin", 2);
  w.MakeGroup("A2.pic", "twin", 6);
  w.MakeGroup("B0.pic", "zero", 0);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"twin", "twin", "zero"}));
    // Selecting either entry takes the first of that label.
    d.GroupList()->setCurrentRow(1);
    EXPECT_EQ(d.m_groupFile, CString("A1.pic"));
    // A group without logos does not open.
    EXPECT_FALSE(LogoWindowFixture::OpenGroup(d, "zero"));
    EXPECT_TRUE(d.GroupList()->isVisible());
  });
}

TEST(LogoWindow, GroupPicturesOfUnreadableFilesAreTheDefaultOne) {
  LogoWindowFixture w("logo_thumbs");
  w.MakeGroup("Good.pic", "good", 2);
  // A file of an older format (header word 2004) and a zero-length file.
  {
    std::ofstream old(w.pic / "Old.pic", std::ios::binary);
    const int words[] = {2004, 3, 1, 1, 48, 48, 24, 0, 0};
    old.write(reinterpret_cast<const char*>(words), sizeof words);
  }
  std::ofstream(w.pic / "Empty.pic", std::ios::binary).close();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    QImage out;
    EXPECT_EQ(d.ReadGroupThumbnail("Good.pic", &out), 1);
    EXPECT_EQ(out.size(), QSize(48, 48));
    EXPECT_EQ(d.ReadGroupThumbnail("Old.pic", &out), 0);
    EXPECT_EQ(d.ReadGroupThumbnail("Empty.pic", &out), 0);
    EXPECT_FALSE(d.IsLockedGroupFile(w.pic / "Old.pic"));
    // The older file shows the default picture in the list.
    for (std::size_t i = 0; i < d.m_groups.size(); ++i)
      if (d.m_groups[i].file == CString("Old.pic")) {
        ASSERT_NE(d.m_groups[i].thumbnail, nullptr);
        EXPECT_EQ(*d.m_groups[i].thumbnail, d.m_defaultThumbnail);
      }
  });
}

// The purchase list of a priced group: a click in the zoom puts the logo on
// the list and in the drawing; OK orders it and keeps the window open.
TEST(LogoWindow, PricedGroupOrderedByInternetKeepsTheWindowOpenThenOkClosesWithoutLogo) {
  LogoWindowFixture w("logo_shop");
  w.MakeGroup("Apriced.pic", "shop", 6, {}, 2.5);
  ScopedMessageRecorder messages;
  QString message;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "shop"));
    (void)LogoWindowFixture::FramePicture(d);  // the paint loads the group
    ASSERT_EQ(d.m_groupPriced, 1);
    EXPECT_TRUE(d.Control(W::IDC_PURCHASE_1)->isVisible());
    EXPECT_EQ(d.ControlText(W::IDC_GROUP_PRICE_LABEL), QStringLiteral("Prix groupe:$0,00"));
    // A click in the page does nothing in a priced group.
    LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
    EXPECT_TRUE(d.m_purchases.empty());
    // In the zoom of logo 2 it buys it (once) and inserts it.
    LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
    ASSERT_EQ(d.m_zoomLogo, 2);
    LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
    LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
    ASSERT_EQ(d.m_purchases.size(), 1u);
    EXPECT_EQ(d.m_purchases[0].m_logo, 2);
    EXPECT_DOUBLE_EQ(d.m_purchases[0].m_logoPrice, 5.0);
    EXPECT_DOUBLE_EQ(d.m_purchaseTotal, 5.0);
    EXPECT_EQ(d.m_purchases[0].m_reference, CString("REF-1"));
    EXPECT_EQ(d.IsInPurchaseList("Apriced.pic", 2), 1);
    EXPECT_EQ(d.IsInPurchaseList("apriced.pic", 2), 0);

    // OK: ordered by Internet, the list emptied, the window still open on the groups.
    WhenModal<CModeAchat>([](CModeAchat* m) {
      m->InternetButton()->setChecked(true);
      m->accept();
    });
    d.OnOK();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.m_purchases.empty());
    EXPECT_EQ(d.m_viewingGroup, 0);
    const std::filesystem::path order = PathFromCString(d.LastOrderFile());
    ASSERT_TRUE(std::filesystem::exists(order));
    EXPECT_EQ(order.parent_path().filename(), "Order");
    // The order file holds the list: 10, one item, tag 0, the group, the price, logo 2.
    CFile f(order, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    int version = 0, count = 0, tag = -1, logo = 0;
    CString path;
    double price = 0;
    ar >> version >> count >> tag >> path >> price >> logo;
    EXPECT_EQ(version, 10);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(PathFromCString(path).filename(), "Apriced.pic");
    EXPECT_DOUBLE_EQ(price, 5.0);
    EXPECT_EQ(logo, 2);
    // The user is told that the order was saved but not sent.
    ASSERT_GT(messages.Count(), 0u);
    message = QString::fromStdString(messages.Last().text.ToUtf8());
    // A second OK closes the window.
    d.OnOK();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.m_chosenLogo, -1);
  });
  EXPECT_TRUE(message.contains("Order")) << message.toStdString();
  // Only the logo clicked in the zoom reached the drawing.
  EXPECT_EQ(InsertedLogos(w.Live()), (std::vector<int>{2, 2}));
}

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text of a message up to its first "%s": what every message of that
// kind starts with.
std::string Opening(unsigned id) {
  const std::string t = AppText(id);
  return t.substr(0, t.find("%s"));
}

// With an order server set, OK sends the order file, as saved, to the server
// with a window that shows the sending and can stop it. A server that
// refuses it, one that cannot be reached and a stopped sending each say so,
// and the order file stays in the "Order" folder as it was written.
TEST(LogoWindow, OrdersAreSentToTheOrderServerAndKeptWhateverHappens) {
  using Server = LocalHttpServer;
  struct Case {
    const char* name;
    Server::Answer answer;
    bool reachable;
    bool stop;         // the user stops the sending in its window
    unsigned message;  // what the user is told
  };
  const Case cases[] = {
      {"stored", Server::Answer::Store, true, false, 96909},
      {"refused", Server::Answer::Refuse, true, false, 96913},
      {"unreachable", Server::Answer::Store, false, false, 96913},
      {"stopped", Server::Answer::Silent, true, true, 96914},
  };
  LogoWindowFixture w("logo_order_sent");
  w.MakeGroup("Apriced.pic", "shop", 6, {}, 2.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server server(c.answer);
    ASSERT_GT(server.Port(), 0);
    ProgramProfile().WriteString("Preference", "OrderServer",
                                 c.reachable ? server.Url() : std::string("http://127.0.0.1:1/orders/"));
    ScopedMessageRecorder messages({IDYES});  // "Stop?" is answered yes
    // The user presses Stop as soon as the sending window shows.
    bool sawWindow = false, pressed = false;
    QString caption;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dlg = dynamic_cast<CDlgMessage*>(top);
        if (!dlg || !dlg->isVisible()) continue;
        sawWindow = true;
        caption = dlg->windowTitle();
        if (c.stop && !pressed && server.Heads() > 0) {
          pressed = true;
          dlg->StopButton()->click();
        }
      }
    });
    user.start();
    std::filesystem::path order;
    const auto started = std::chrono::steady_clock::now();
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "shop"));
      (void)LogoWindowFixture::FramePicture(d);
      LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
      LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
      ASSERT_EQ(d.m_purchases.size(), 1u);
      WhenModal<CModeAchat>([](CModeAchat* m) {
        m->InternetButton()->setChecked(true);
        m->accept();
      });
      d.OnOK();
      EXPECT_TRUE(d.m_purchases.empty());
      order = PathFromCString(d.LastOrderFile());
    });
    user.stop();
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 15);
    // The order file is kept, whole.
    ASSERT_FALSE(order.empty());
    ASSERT_TRUE(std::filesystem::exists(order));
    const std::string saved = FileBytes(order);
    ASSERT_GT(saved.size(), 8u);
    EXPECT_EQ(saved.substr(0, 4), std::string("\x0a\0\0\0", 4));  // the list's version, 10
    // What the server holds.
    const auto requests = server.Requests();
    if (c.answer == Server::Answer::Silent || !c.reachable) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].method, "PUT");
      EXPECT_EQ(requests[0].path, "/orders/" + order.filename().string());
      EXPECT_EQ(requests[0].body, saved);
    }
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(caption.toStdString(), AppText(96915));
    EXPECT_EQ(pressed, c.stop);
    ASSERT_FALSE(messages.Messages().empty());
    const std::string told = messages.Last().text.ToUtf8();
    EXPECT_EQ(told.rfind(Opening(c.message), 0), 0u) << told;
    EXPECT_NE(told.find(order.filename().string()), std::string::npos) << told;
    if (c.message == 96913) {
      EXPECT_GT(told.size(), AppText(96913).size()) << "the reason is given";
    }
  }
  // No sending window is left behind.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<CDlgMessage*>(top), nullptr);
}

// Whether a button shows its whole text: a push button's text (and icon)
// fit inside its frame, a check box's size hint fits its place.
std::string Clipped(QAbstractButton* b) {
  auto* push = qobject_cast<QPushButton*>(b);
  if (!push) {
    const int need = b->sizeHint().width();
    return need <= b->width() ? std::string() : std::to_string(need) + " > " + std::to_string(b->width());
  }
  QStyleOptionButton option;
  option.initFrom(push);
  option.text = push->text();
  option.icon = push->icon();
  option.iconSize = push->iconSize();
  option.features = push->autoDefault() || push->isDefault() ? QStyleOptionButton::AutoDefaultButton
                                                             : QStyleOptionButton::None;
  const int room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).width();
  int need = push->fontMetrics().size(Qt::TextShowMnemonic, push->text()).width();
  if (!push->icon().isNull()) need += push->iconSize().width() + 4;
  return need <= room ? std::string() : std::to_string(need) + " > " + std::to_string(room);
}

// Every button and box of the window shows its whole text, in French and in
// English.
TEST(LogoWindow, ButtonTextsFitTheirButtonsInBothLanguages) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LogoWindowFixture w((std::string("logo_button_texts_") + language).c_str());
    w.MakeGroup("SPic1.pic", "Alpha", 2);
    SetStringLanguage(language);
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      int checked = 0;
      for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        if (b->text().isEmpty() || b->window() != &d) continue;
        ++checked;
        EXPECT_EQ(Clipped(b), "") << b->text().toStdString();
      }
      EXPECT_GT(checked, 20);
    });
    SetStringLanguage("fr");
  }
}

using Language = LanguageForScope;  // the language for a test, French again after

// The window's own texts, in French and in English.
struct WindowText {
  int id;
  const char* fr;
  const char* en;
};
const WindowText kWindowTexts[] = {
    {W::IDC_MENU, "&Menu", "&Menu"},
    {W::IDC_ZOOM, "Zoom", "Zoom"},
    {W::IDC_PRESENTATION, "Présentation", "Display"},
    {W::IDC_VALIDATION, "Validation", "Validation"},
    {W::IDC_ADD, "&Ajouter", "&Add"},
    {W::IDC_INSERT, "&Insérer", "&Insert"},
    {W::IDC_DELETE, "&Effacer", "&Erase"},
    {W::IDC_CREATE, "Création", "Create"},
    {W::IDC_SEARCH, "Recherche", "Search"},
    {W::IDC_DB_UPDATE, "Mise à jour", "Update"},
    {W::IDC_CORRECTION, "Correction", "Correction"},
    {W::IDC_TRANSLATION, "TRADUCTION", "TRANSLATION"},
    {W::IDC_DB_TO_FILE, "Database to File", "Database to File"},
    {W::IDC_CONVERSION, "Conversion", "Conversion"},
    {W::IDC_CHANGE, "Changer", "Change"},
    {W::IDC_ALL, "Tous", "All"},
    {W::IDC_COMMANDS, "Commandes", "Orders"},
    {W::IDC_OK, "OK", "OK"},
    {W::IDC_QUIT, "&Quitter", "&Quit"},
    {W::IDC_COLLECTION_OTHER, "Autre", "Other"},
    {W::IDC_PURCHASE_GROUP, "Groupe", "Group"},
    {W::IDC_INFO, "Info", "Info"},
    {4494, "Total", "Total"},
    {4272, "Réf.", "Ref."},
    {W::IDC_EXPORT, "Export", "Export"},
    {W::IDC_VIEW_GROUP, "Voir le groupe", "See the group"},
    {W::IDC_BUY, "Achat", "Buy"},
};

// Opened from the File menu in French and in English, the window's buttons
// and labels read in the program's language; the groups' labels and the
// collection folders' names, which are the library's own, stay as they are.
TEST(LogoWindow, ButtonsAndLabelsReadInTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    const bool french = std::string(language) == "fr";
    LogoWindowFixture w((std::string("logo_window_texts_") + language).c_str());
    w.MakeGroup("SPic1.pic", "Panneaux", 2);
    std::filesystem::create_directories(w.pic / "Fleurs");
    Language shown(language);
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      for (const WindowText& t : kWindowTexts)
        EXPECT_EQ(d.ControlText(t.id).toStdString(), french ? t.fr : t.en) << t.id;
      // The first collection is the library itself, and is the one chosen.
      auto* folders = qobject_cast<QListWidget*>(d.Control(W::IDC_FOLDER_LIST));
      ASSERT_NE(folders, nullptr);
      ASSERT_GE(folders->count(), 2);
      EXPECT_EQ(folders->item(0)->text().toStdString(), french ? "Logo Velmora" : "Velmora logos");
      // The title: the French keep their colon; English has nothing to follow a colon with.
      EXPECT_EQ(d.windowTitle().toStdString(), french ? "Logos Velmora : " : "Velmora logos");
      EXPECT_EQ(folders->findItems(QStringLiteral("Fleurs"), Qt::MatchExactly).size(), 1);
      EXPECT_EQ(folders->currentRow(), 0);
      EXPECT_EQ(LogoWindowFixture::Labels(d), std::vector<std::string>{"Panneaux"});
    });
  }
}

// The prices of a priced group's zoomed logo and of its whole group, the
// purchase total and the list read out for an order by telephone, in French
// (with the decimal comma: "$5.00" showed) and in English, each with two
// decimals (the group's price showed none: "$12").
TEST(LogoWindow, PricesOfTheZoomedLogoReadInTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* logoPrice;
    const char* groupPrice;
    const char* total;
    const char* orderedPrice;  // in the telephone list, the logo's line and the total's
  };
  for (const Case& c : {Case{"fr", "Prix de ce Logo $5,00", "Prix du groupe $12,50", "5,00", "\t$5,00\n"},
                        Case{"en", "Price of this logo $5.00", "Group price $12.50", "5.00", "\t$5.00\n"}}) {
    SCOPED_TRACE(c.language);
    LogoWindowFixture w((std::string("logo_price_texts_") + c.language).c_str());
    w.MakeGroup("Apriced.pic", "shop", 6, {}, 2.5, 12.5);
    Language shown(c.language);
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "shop"));
      (void)LogoWindowFixture::FramePicture(d);
      LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
      ASSERT_EQ(d.m_zoomLogo, 2);
      (void)LogoWindowFixture::FramePicture(d);
      EXPECT_EQ(d.ControlText(W::IDC_LOGO_PRICE_LABEL).toStdString(), c.logoPrice);
      EXPECT_EQ(d.ControlText(W::IDC_GROUP_PRICE_BOX).toStdString(), c.groupPrice);
      // Bought: the total in the language's decimals, and read back alike.
      LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
      ASSERT_EQ(d.m_purchases.size(), 1u);
      EXPECT_EQ(d.ControlText(W::IDC_PURCHASE_TOTAL).toStdString(), c.total);
      d.UpdateData(true);
      EXPECT_DOUBLE_EQ(d.m_purchaseTotal, 5.0);
      // Ordered by telephone: the list to read out.
      QString said;
      WhenModal<CModeAchat>([](CModeAchat* m) {
        m->TelephoneButton()->setChecked(true);
        m->accept();
      });
      WhenModal<CTelephoneOrder>([&](CTelephoneOrder* t) {
        said = t->Text();
        t->accept();
      });
      d.OnOK();
      EXPECT_EQ(said.count(QString::fromUtf8(c.orderedPrice)), 2) << said.toStdString();
      d.OnOK();
    });
  }
}

// A priced group shown as a page, then zoomed on a logo: the shop controls
// switch to the zoomed logo's (its price, "buy") as they do when the group is
// loaded in the zoom, follow the logo stepped to, and switch back to the page's
// purchase boxes when the zoom is left.
TEST(LogoWindow, ZoomingFromThePageOfAPricedGroupShowsTheLogosPrice) {
  LogoWindowFixture w("logo_shop_zoom_price");
  w.MakeGroup("Apriced.pic", "shop", 6, {}, 2.5);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "shop"));
    (void)LogoWindowFixture::FramePicture(d);  // the paint loads the group
    ASSERT_EQ(d.m_groupPriced, 1);
    ASSERT_EQ(d.m_zoom, 0);
    EXPECT_TRUE(d.Control(W::IDC_PURCHASE_1)->isVisible());
    EXPECT_FALSE(d.Control(W::IDC_LOGO_PRICE_LABEL)->isVisible());

    LogoWindowFixture::ClickCell(d, 2, Qt::RightButton);
    ASSERT_EQ(d.m_zoom, 1);
    ASSERT_EQ(d.m_zoomLogo, 2);
    (void)LogoWindowFixture::FramePicture(d);
    for (int id : {W::IDC_LOGO_PRICE_LABEL, W::IDC_BUY, W::IDC_VIEW_GROUP, W::IDC_GROUP_PRICE_BOX})
      EXPECT_TRUE(d.Control(id)->isVisible()) << id;
    for (int id : {W::IDC_PURCHASE_GROUP, W::IDC_GROUP_PRICE_LABEL, W::IDC_PURCHASE_1})
      EXPECT_FALSE(d.Control(id)->isVisible()) << id;
    EXPECT_EQ(d.ControlText(W::IDC_LOGO_PRICE_LABEL), QStringLiteral("Prix de ce Logo $5,00"));
    EXPECT_TRUE(d.ControlText(W::IDC_GROUP_PRICE_BOX).startsWith(QStringLiteral("Prix du groupe ")));

    // The next logo shows its own price.
    LogoWindowFixture::Press(d, W::IDC_NEXT_PAGE);
    ASSERT_EQ(d.m_zoomLogo, 3);
    EXPECT_EQ(d.ControlText(W::IDC_LOGO_PRICE_LABEL), QStringLiteral("Prix de ce Logo $7,50"));

    // Back to the page: its purchase boxes, not the logo's price.
    LogoWindowFixture::ClickCell(d, 1, Qt::RightButton);
    ASSERT_EQ(d.m_zoom, 0);
    (void)LogoWindowFixture::FramePicture(d);
    EXPECT_TRUE(d.Control(W::IDC_PURCHASE_1)->isVisible());
    EXPECT_TRUE(d.Control(W::IDC_GROUP_PRICE_LABEL)->isVisible());
    EXPECT_FALSE(d.Control(W::IDC_LOGO_PRICE_LABEL)->isVisible());
    EXPECT_FALSE(d.Control(W::IDC_BUY)->isVisible());
  });
}

// A priced group clicked in its page before the window has painted it: the
// group loaded by the click is known as priced, so the click buys and inserts
// nothing (before, the logo shown in the zoom, logo 1, was bought instead of
// the one clicked).
TEST(LogoWindow, AClickInThePageOfAPricedGroupNotYetPaintedBuysNothing) {
  LogoWindowFixture w("logo_shop_first_click");
  w.MakeGroup("Apriced.pic", "shop", 6, {}, 2.5);
  const std::size_t before = w.Live().size();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    // Opened by a double-click; the click comes before any paint.
    QListWidget* list = d.GroupList();
    ASSERT_EQ(list->count(), 1);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(d.m_viewingGroup, 1);
    ASSERT_EQ(d.m_pLogo, nullptr);
    ASSERT_EQ(d.m_groupPriced, 0);  // the list was not read as a priced collection
    LogoWindowFixture::ClickCell(d, 3, Qt::LeftButton);
    EXPECT_EQ(d.m_groupPriced, 1);
    EXPECT_TRUE(d.m_purchases.empty());
    EXPECT_DOUBLE_EQ(d.m_purchaseTotal, 0.0);
    EXPECT_EQ(d.m_viewingGroup, 1);
    // From the zoom of logo 3 the click buys logo 3 at its own price.
    LogoWindowFixture::ClickCell(d, 3, Qt::RightButton);
    ASSERT_EQ(d.m_zoomLogo, 3);
    LogoWindowFixture::ClickCell(d, 1, Qt::LeftButton);
    ASSERT_EQ(d.m_purchases.size(), 1u);
    EXPECT_EQ(d.m_purchases[0].m_logo, 3);
    EXPECT_DOUBLE_EQ(d.m_purchases[0].m_logoPrice, 7.5);
    EXPECT_DOUBLE_EQ(d.m_purchaseTotal, 7.5);
  });
  EXPECT_EQ(InsertedLogos(w.Live()), (std::vector<int>{3}));
  EXPECT_EQ(w.Live().size(), before + 1);
}

TEST(LogoWindow, CancelWithPurchasesAndTheQuestionCancelledClosesWithoutOrder) {
  LogoWindowFixture w("logo_cancel_order");
  w.MakeThreeGroups();
  bool closed = false;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    SAchatLogo item;
    item.m_logo = 1;
    item.m_groupPath = CStringFromPath(w.pic / "SPic1.pic");
    d.m_purchases.push_back(item);
    WhenModal<CModeAchat>([](CModeAchat* m) { m->reject(); });
    LogoWindowFixture::Press(d, W::IDC_QUIT);
    closed = !d.isVisible();
    EXPECT_TRUE(d.LastOrderFile().IsEmpty());
  });
  EXPECT_TRUE(closed);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(Folders().program / "Order", ec) &&
               !std::filesystem::is_empty(Folders().program / "Order", ec));
}

TEST(LogoWindow, PurchaseListIsStoredWithItsTags) {
  LogoWindowFixture w("logo_serialize");
  ScopedMessageRecorder messages;  // the empty logo folder says so
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    SAchatLogo logo, group, listed;
    logo.m_logo = 3;
    logo.m_groupPath = "a/one.pic";
    logo.m_logoPrice = 1.5;
    group.m_wholeGroup = true;
    group.m_groupPath = "a/two.pic";
    group.m_groupPrice = 20.0;
    listed.m_listed = true;
    listed.m_wholeGroup = true;
    listed.m_groupPath = "a/three.pic";
    listed.m_groupPrice = 7.0;
    d.m_purchases = {logo, group, listed};
    CMemFile mem;
    {
      CArchive ar(&mem, CArchive::store);
      d.Serialize(ar);
      ar.Close();
    }
    mem.SeekToBegin();
    CArchive in(&mem, CArchive::load);
    int version, count, tag, n;
    CString path;
    double price;
    in >> version >> count;
    EXPECT_EQ(version, 10);
    EXPECT_EQ(count, 3);
    in >> tag >> path >> price >> n;
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(path, CString("a/one.pic"));
    EXPECT_DOUBLE_EQ(price, 1.5);
    EXPECT_EQ(n, 3);
    in >> tag >> path >> price;
    EXPECT_EQ(tag, 1);
    EXPECT_DOUBLE_EQ(price, 20.0);
    in >> tag >> path >> price;
    EXPECT_EQ(tag, 2);
    EXPECT_EQ(path, CString("a/three.pic"));
  });
}

TEST(LogoWindow, TemplateFrameTakesTheLogoChosenInTheWindow) {
  LogoWindowFixture w("logo_template");
  w.MakeThreeGroups();
  bool ran = false;
  WhenModal<CDlgNewLogo>([&](CDlgNewLogo* d) {
    LogoWindowFixture::RunWhenReady(d, [](CDlgNewLogo& dlg) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(dlg, "gamma"));
      LogoWindowFixture::Key(dlg, Qt::Key_C);
    }, &ran);
  });
  std::unique_ptr<SElem> logo(ChooseLogoFromLibrary(&w.view->View()));
  EXPECT_TRUE(ran);
  ASSERT_NE(logo, nullptr);
  // The logo of the group: its picture element holding the square of logo 3.
  ASSERT_TRUE(logo->IsPicture());
  auto* picture = static_cast<EPicture*>(logo.get());
  ASSERT_EQ(picture->GetCount(), 1);
  EXPECT_EQ(InsertedLogos({picture->GetAt(0)}), (std::vector<int>{3}));
  // Cancelled: no logo.
  WhenModal<CDlgNewLogo>([&](CDlgNewLogo* d) {
    LogoWindowFixture::RunWhenReady(d, [](CDlgNewLogo& dlg) { dlg.OnCancel(); }, &ran);
  });
  EXPECT_EQ(ChooseLogoFromLibrary(&w.view->View()), nullptr);
}

TEST(LogoWindow, FolderWithoutGroupSaysSoAndShowsAnEmptyList) {
  LogoWindowFixture w("logo_none");
  ScopedMessageRecorder messages;
  w.OpenLogoWindow([&](CDlgNewLogo& d) { EXPECT_EQ(d.GroupList()->count(), 0); });
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.ToUtf8().find("Logo non trouv"), std::string::npos);
}

TEST(LogoWindow, LogoSearchCommandOpensTheWindowOnTheKeywordSearch) {
  LogoWindowFixture w("logo_search_command");
  w.MakeThreeGroups();
  int searches = 0;
  // The search opens once the window has built its group pictures, which
  // takes seconds on a loaded machine: the watch lasts as long as the
  // window's own.
  WhenModal<CDlgKeyWord>(
      [&](CDlgKeyWord* k) {
        ++searches;
        k->reject();
      },
      std::chrono::seconds(30));
  int openSearch = -1;
  w.OpenLogoWindow([&](CDlgNewLogo& d) { openSearch = d.m_openSearch; }, 33364);
  EXPECT_EQ(openSearch, 1);
  EXPECT_EQ(searches, 1);
  // File > Logo Velmora opens no search.
  w.OpenLogoWindow([&](CDlgNewLogo& d) { openSearch = d.m_openSearch; }, 33028);
  EXPECT_EQ(openSearch, 0);
  EXPECT_EQ(searches, 1);
}

// A user whose program folder lies under a folder with accented letters
// (a home such as /home/rené, a library in "Logos été"), and a collection
// folder of the library with such a letter too: the window lists the groups,
// shows their logos and places them, and reaches the collection.
TEST(LogoWindow, FoldersWithAccentedLettersListShowAndPlaceTheirGroups) {
  LogoWindowFixture w("Logos été/logo_accents");
  ASSERT_NE(w.pic.u8string().find(u8"été"), std::u8string::npos);
  w.MakeThreeGroups();
  const std::filesystem::path collection = w.pic / std::filesystem::path(u8"Société Ça");
  w.MakeGroup("SPic1.pic", "delta", 6, collection);
  const std::size_t before = w.Live().size();
  ScopedMessageRecorder messages;
  std::vector<std::string> labels, collectionLabels;
  std::vector<int> inserted;
  int page1Ink = 0;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    labels = LogoWindowFixture::Labels(d);
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    EXPECT_EQ(d.m_logoCount, 12);
    const QImage page = LogoWindowFixture::FramePicture(d);
    page1Ink = InkOf(page, 1, QRect(0, 0, page.width() / 2, page.height() / 2));
    LogoWindowFixture::ClickCell(d, 2, Qt::LeftButton);
    inserted = InsertedLogos(w.Live());
    // Back to the list, then the collection of its own folder.
    LogoWindowFixture::Press(d, W::IDC_MENU);
    auto* folders = static_cast<QListWidget*>(d.Control(W::IDC_FOLDER_LIST));
    for (int i = 0; i < folders->count(); ++i)
      if (folders->item(i)->text() == QString::fromUtf8(u8"Société Ça")) folders->setCurrentRow(i);
    QApplication::processEvents();
    collectionLabels = LogoWindowFixture::Labels(d);
    if (collectionLabels.size() == 1) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "delta"));
      EXPECT_EQ(d.m_logoCount, 6);
    }
  });
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : std::string());
  EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_GT(page1Ink, 50);
  EXPECT_EQ(inserted, (std::vector<int>{2}));
  EXPECT_EQ(w.Live().size(), before + 1);
  EXPECT_EQ(collectionLabels, (std::vector<std::string>{"delta"}));
}

// Letters no Windows-1252 character holds: a library in "Logos Łódź" or in
// "Логотипы", a collection folder "Λογότυπα Ωμέγα". The window lists the
// groups of both folders, shows their logos and places them; the folder
// names reach the list as they are written on the disk.
TEST(LogoWindow, FoldersWithLettersBeyondWindows1252ListShowAndPlaceTheirGroups) {
  struct Library {
    const char* folder;
    const char8_t* collection;
  };
  const Library libraries[] = {{"Logos Łódź/logo_polish", u8"Λογότυπα Ωμέγα"},
                               {"Логотипы/logo_cyrillic", u8"Łąka Ściana"}};
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.folder);
    LogoWindowFixture w(library.folder);
    const std::string top(library.folder, std::strchr(library.folder, '/'));
    ASSERT_NE(w.pic.string().find(top), std::string::npos);
    w.MakeThreeGroups();
    const std::filesystem::path collection = w.pic / std::filesystem::path(library.collection);
    w.MakeGroup("SPic1.pic", "delta", 6, collection);
    const QString collectionName = QString::fromStdU16String(std::filesystem::path(library.collection).u16string());
    const std::size_t before = w.Live().size();
    ScopedMessageRecorder messages;
    std::vector<std::string> labels, collectionLabels;
    std::vector<int> inserted;
    int page1Ink = 0, collectionInk = 0;
    bool collectionListed = false;
    QString caption;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      labels = LogoWindowFixture::Labels(d);
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
      EXPECT_EQ(d.m_logoCount, 12);
      const QImage page = LogoWindowFixture::FramePicture(d);
      page1Ink = InkOf(page, 1, QRect(0, 0, page.width() / 2, page.height() / 2));
      // The caption names the group file with its folder as written on the disk.
      caption = d.windowTitle();
      LogoWindowFixture::ClickCell(d, 2, Qt::LeftButton);
      inserted = InsertedLogos(w.Live());
      LogoWindowFixture::Press(d, W::IDC_MENU);
      auto* folders = static_cast<QListWidget*>(d.Control(W::IDC_FOLDER_LIST));
      for (int i = 0; i < folders->count(); ++i) {
        if (folders->item(i)->text() != collectionName) continue;
        collectionListed = true;
        folders->setCurrentRow(i);
      }
      QApplication::processEvents();
      collectionLabels = LogoWindowFixture::Labels(d);
      if (collectionLabels.size() == 1) {
        ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "delta"));
        EXPECT_EQ(d.m_logoCount, 6);
        const QImage shown = LogoWindowFixture::FramePicture(d);
        collectionInk = InkOf(shown, 1, QRect(0, 0, shown.width() / 2, shown.height() / 2));
      }
    });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : std::string());
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_GT(page1Ink, 50);
    EXPECT_EQ(inserted, (std::vector<int>{2}));
    EXPECT_EQ(w.Live().size(), before + 1);
    EXPECT_TRUE(collectionListed);
    EXPECT_EQ(collectionLabels, (std::vector<std::string>{"delta"}));
    EXPECT_GT(collectionInk, 50);
    EXPECT_TRUE(caption.contains(QString::fromStdString((w.pic / "SPic1.pic").string()))) << caption.toStdString();
  }
}

TEST(LogoWindow, GroupListTakesTheFirstFileAlwaysAndSkipsEmptyAndSpicdFiles) {
  LogoWindowFixture w("logo_list_files");
  ScopedMessageRecorder messages;
  struct File {
    const char* name;
    bool empty;
    bool listed;
  };
  // In name order: the first file is taken even empty.
  const File files[] = {{"Aempty.pic", true, true},   {"SPICD2.pic", false, false}, {"good.pic", false, true},
                        {"spicd1.pic", false, false}, {"Zempty.pic", true, false},  {"notes.txt", false, false}};
  std::vector<std::string> expected;
  for (const File& f : files) {
    if (f.empty) {
      std::ofstream(w.pic / f.name, std::ios::binary).close();
    } else if (std::string(f.name).find(".pic") != std::string::npos) {
      w.MakeGroup(f.name, "", 1);
    } else {
      std::ofstream(w.pic / f.name) << "text";
    }
    if (f.listed) expected.push_back(f.name);
  }
  std::vector<std::string> labels;
  w.OpenLogoWindow([&](CDlgNewLogo& d) { labels = LogoWindowFixture::Labels(d); });
  EXPECT_EQ(labels, expected);
}

}  // namespace
}  // namespace pavrino::app::testing
