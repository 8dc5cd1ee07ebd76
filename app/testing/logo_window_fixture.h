// The logo window opened from the main window: a drawing window, a logo
// folder (the program's "PIC" folder of the test) holding group files made
// through CLogo with their labels in NomLogo.ini, and OpenLogoWindow(), which
// opens the window through the File menu's "Logo Velmora" entry (33028) and
// runs the test's steps while it is up.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>
#include <string>

#include "app/shell/app_settings.h"
#include "app/logos/logo_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/square_path.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "path/path.h"
#include "raster/picture.h"

namespace pavrino::app::testing {

// Presses a shown button of the window through its click (disabled buttons
// ignore it, as they ignore the mouse).
inline void PressButton(CDlgNewLogo& d, int id) {
  auto* b = qobject_cast<QAbstractButton*>(d.Control(id));
  ASSERT_NE(b, nullptr) << id;
  EXPECT_TRUE(b->isVisible()) << id;
  b->click();
  QApplication::processEvents();
}

struct LogoWindowFixture : DrawingWindow {
  explicit LogoWindowFixture(const char* name) : DrawingWindow(name) {
    pic = Folders().pictures;
    std::filesystem::create_directories(pic);
    logos::InitLogoLibrary(pic);
  }

  // Presses a key in the window as the user does.
  static void Key(CDlgNewLogo& w, Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &w) target = &w;
    QTest::keyClick(target, key);
    QApplication::processEvents();
  }
  // A press of a mouse button in cell `position` of the logo frame.
  static void ClickCell(CDlgNewLogo& w, int position, Qt::MouseButton button) {
    QTest::mouseClick(w.Control(CDlgNewLogo::IDC_LOGO_FRAME), button, {}, CellCentre(w, position));
    QApplication::processEvents();
  }
  // A click on a button of the window.
  static void Press(CDlgNewLogo& w, int id) {
    auto* b = qobject_cast<QAbstractButton*>(w.Control(id));
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }

  // The colour of logo n (from 1) of the groups made here: tells which logo
  // reached the drawing.
  static COLORREF LogoColor(int n) { return RGB(200, (n * 37) % 256, (n * 11) % 256); }

  // A closed filled square path (document units).
  static EPath* Square(int x, int y, int side, COLORREF fill) { return FilledSquare(x, y, side, fill); }

  // One logo: a picture element holding a square of the logo's colour.
  static EPicture* SquareLogo(int n, double price = 0.0) {
    auto* logo = new EPicture(0);
    logo->m_price = price;
    if (price > 0.0) logo->m_desc2 = CString("REF-" + std::to_string(n));
    SElem* square = Square(10000, 10000, 20000 + 1000 * n, LogoColor(n));
    logo->AddElement(square, nullptr);
    delete square;
    logo->RecalcBounds(1);
    return logo;
  }

  // Writes a group file of `count` square logos into `folder` (the PIC
  // folder when empty) and gives it `label` in NomLogo.ini (none when empty).
  // With a price, logo n costs price * n (a priced group of the shop); the
  // whole group costs `groupPrice`.
  std::filesystem::path MakeGroup(const std::string& file, const std::string& label, int count,
                                  std::filesystem::path folder = {}, double price = 0.0, double groupPrice = 0.0) {
    if (folder.empty()) folder = pic;
    std::filesystem::create_directories(folder);
    CLogo group;
    group.m_groupPrice = groupPrice;
    for (int n = 1; n <= count; ++n) {
      group.AppendLogo(SquareLogo(n, price * n));
      group.InsertKeywordCount(-1, 0);
    }
    const std::filesystem::path path = folder / file;
    EXPECT_TRUE(group.SaveGroupFile(path, true)) << path;
    if (!label.empty()) {
      EXPECT_TRUE(logos::WriteGroupLabel(folder, CString(file), label.c_str()));
    }
    return path;
  }

  // The three groups most tests use: "beta" (5 logos), "Alpha" (12 logos)
  // and "gamma" (3 logos), made in that order.
  void MakeThreeGroups() {
    MakeGroup("SPic2.pic", "beta", 5);
    MakeGroup("SPic1.pic", "Alpha", 12);
    MakeGroup("SPic3.pic", "gamma", 3);
  }

  // Opens the logo window through File > "Logo Velmora" and runs body while
  // it is up; a window the body leaves open is cancelled after it (its
  // purchase list dropped first, so no ordering question comes).
  void OpenLogoWindow(const std::function<void(CDlgNewLogo&)>& body, unsigned command = 33028) {
    bool ran = false;
    // The window builds its group pictures before it shows, behind a
    // progress window: on a loaded machine that takes seconds.
    WhenModal<CDlgNewLogo>([&ran, body](CDlgNewLogo* d) { RunWhenReady(d, body, &ran); }, std::chrono::seconds(30));
    Choose(command);
    EXPECT_TRUE(ran) << "the logo window did not open";
  }
  // Runs body once the window has built its group pictures and no window of
  // its own (progress, search) stands over it: the body must not run inside
  // their event loops.
  static void RunWhenReady(CDlgNewLogo* d, std::function<void(CDlgNewLogo&)> body, bool* ran) {
    QWidget* modal = QApplication::activeModalWidget();
    if (d->Busy() || d->m_rebuildList || (modal && modal != d)) {
      QTimer::singleShot(10, d, [d, body, ran] { RunWhenReady(d, body, ran); });
      return;
    }
    body(*d);
    *ran = true;
    if (d->isVisible()) {
      d->m_purchases.clear();  // no ordering question on the way out
      d->OnCancel();
    }
  }

  // The list view's labels in their order.
  static std::vector<std::string> Labels(CDlgNewLogo& w) {
    std::vector<std::string> out;
    QListWidget* list = w.GroupList();
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }

  // Selects the group of that label and double-clicks it, as the user does.
  static bool OpenGroup(CDlgNewLogo& w, const std::string& label) {
    QListWidget* list = w.GroupList();
    for (int i = 0; i < list->count(); ++i) {
      if (list->item(i)->text().toStdString() != label) continue;
      const QRect r = list->visualItemRect(list->item(i));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
      QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
      QApplication::processEvents();
      return w.m_viewingGroup == 1;
    }
    ADD_FAILURE() << "no group " << label;
    return false;
  }

  // The centre of cell `position` (1..4) of the logo frame, in the frame
  // widget's coordinates.
  static QPoint CellCentre(CDlgNewLogo& w, int position) {
    const QRect f = w.LogoFrame();
    const int x = (position == 1 || position == 3) ? f.width() / 4 : 3 * f.width() / 4;
    const int y = position <= 2 ? f.height() / 4 : 3 * f.height() / 4;
    return QPoint(x, y);
  }

  // What the logo frame shows now.
  static QImage FramePicture(CDlgNewLogo& w) {
    QWidget* frame = w.Control(CDlgNewLogo::IDC_LOGO_FRAME);
    return frame->grab().toImage();
  }

  std::filesystem::path pic;
};

}  // namespace pavrino::app::testing
