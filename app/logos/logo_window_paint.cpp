// The drawing side of the logo window: loading the group shown, drawing a
// page of four logos or one zoomed logo in the logo frame with the prices and
// marks, and the mouse (insert a logo, enter and leave the zoom).
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/shell/command_pictures.h"
#include "app/logos/music_box.h"
#include "app/logos/logo_question.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "app/shell/profile_port.h"
#include "app/shell/progress_dialog.h"
#include "document/doc.h"
#include "logos/logo_background.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "path/path_settings.h"
#include "platform/file.h"
#include "platform/gfx/qt_surface.h"
#include "platform/message.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace pavrino::app {

using namespace logowin;

namespace {

// "Le fichier de logos « %s » ne peut pas être lu." (the logo picker's text).
constexpr unsigned kStrGroupUnreadable = 962003;

constexpr unsigned kStrLogoNumber = 96910;  // question of the logo number to zoom

// Runs a nested event loop, so paints, timers and clicks are handled during the wait. A caller
// must first put the window in a state that bears this.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The error code form keeps a bad path from throwing; an error, like a folder, counts as no file.
bool FileExists(const CString& path) {
  std::error_code ec;
  return !path.IsEmpty() && fs::is_regular_file(PathFromCString(path), ec);
}

}  // namespace

void CDlgNewLogo::OnPaint() {
  if (m_rebuildList) {
    // Put off until the paint is over. The flag is read again when the call runs, since several
    // paints may have queued it and an earlier call may have done the work.
    QTimer::singleShot(0, this, [this] {
      if (m_rebuildList) BuildThumbnails();
    });
  }
  if (m_viewingGroup && !m_pLogo) LoadCurrentGroup();
}

// Replaces the group object, which the window owns, by one read from the group's file. On success
// it sets the counts, controls and caption; on failure m_pLogo is null, the counts keep their
// former values and false tells the caller not to draw.
bool CDlgNewLogo::LoadCurrentGroup() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ProgramProfile().WriteInt("Preference", "Debug", 0);
  // Holds only during CLogoLoad; it must be cleared right after, before the result is looked at.
  g_readingLogoGroup = true;
  int ok = 0, pages = 0;
  delete m_pLogo;
  m_pLogo = new CLogo();
  m_pLogo->CLogoLoad(GetGroupPath(), &ok, &pages, -1);
  g_readingLogoGroup = false;
  if (ok) {
    m_pageCount = pages;
    m_logoCount = m_pLogo->GetLogoCount();
  }
  m_groupPriced = ok ? m_pLogo->m_priced : m_groupPriced;
  if (ok) {
    if (m_groupPriced) {
      ShowPricedGroupControls();
    } else {
      ShowControl(IDC_EXPORT, !m_searchMode && IsLockedGroupFile(GetGroupPath()));
    }
    if (m_zoom && m_groupPriced) ShowZoomedLogoShopControls();
    CString count;
    count.Format(" (  %d Logos )    ", m_pLogo->GetLogoCount());
    SetCaption(Q(GetGroupLabel(CStringFromPath(GetGroupPath().filename())) + count) + QStringFromPath(GetGroupPath()));
  }
  // Pairs with setOverrideCursor above. Qt stacks these cursors, so a return added between the two
  // would leave the wait cursor on.
  QApplication::restoreOverrideCursor();
  if (ok) {
    m_groupPriceEdit = m_pLogo->m_groupPrice;
    // A price outside 0 to 1000, such as -1 or 1500, is shown as 10. Only the edited value is
    // replaced; the group object keeps its own, and purchases take that one.
    if (m_groupPriceEdit < 0.0 || m_groupPriceEdit > 1000.0) m_groupPriceEdit = 10.0;
    SetControlText(IDC_GROUP_PRICE_LABEL, QText(3004) + PriceText(m_groupPriceEdit));
    return true;
  }
  // A group that cannot be read (a file cut short, damaged) returns the
  // window to the group list and says which file it is; the file is left as
  // it is. The paint may come again before that: the first return tells.
  delete m_pLogo;
  m_pLogo = nullptr;
  QTimer::singleShot(0, this, [this] {
    if (!m_viewingGroup || m_pLogo) return;
    // Taken before OnMenu leaves the group, so that the message names the file that failed.
    const fs::path path = GetGroupPath();
    OnMenu();
    QString text = QText(kStrGroupUnreadable);
    text.replace(QStringLiteral("%s"), QStringFromPath(path.filename()));
    AfxMessageBox(C(text), MB_OK | MB_ICONEXCLAMATION);
  });
  return false;
}

// Draws the group into the window's image, loading it first if needed. In presentation it also
// drives the show: the first paint of a logo starts its sound and timer, and OnTimer then moves to
// the next and asks for a new paint.
void CDlgNewLogo::PaintLogoFrame(QImage* client) {
  if (!m_viewingGroup) return;
  if (!m_pLogo && !LoadCurrentGroup()) return;
  ++paintCount_;
  std::unique_ptr<CDC> dc = CreateImageDC(client);
  if (!dc) return;
  const QRect f = LogoFrame();
  // QRect's right and bottom name the last pixel inside, CRect's the first one outside, hence the
  // + 1: left 10 with width 100 gives 109 in one and 110 in the other.
  CRect frame(f.left(), f.top(), f.right() + 1, f.bottom() + 1);
  const int notPresentation = IsChecked(IDC_PRESENTATION) ? 0 : 1;
  const int notPriced = m_groupPriced ? 0 : 1;

  if (!m_zoom) {
    CRect r(frame.left + 12, frame.top, frame.right + 8, frame.bottom);
    r.NormalizeRect();
    m_pLogo->DrawPage(&m_drawState, 0, m_infoTabs, notPresentation, 1, r, dc.get(), m_pView, m_page, 1, 0, 1);
    if (m_groupPriced) {
      ShowControl(IDC_NEXT_PAGE, true);
      // Number of the fourth place on this page. On page 2 of a group of 6 it is 8: 7 and 6 hide
      // the boxes of places 4 and 3, while 5 leaves place 2 for logo 6.
      const int last = m_page * logos::LOGOS_PER_PAGE;
      if (last > m_logoCount) {
        if (last - 1 >= m_logoCount) ShowControl(IDC_PURCHASE_4, false);
        if (last - 2 >= m_logoCount) ShowControl(IDC_PURCHASE_3, false);
        if (last - 3 >= m_logoCount) ShowControl(IDC_PURCHASE_2, false);
      } else {
        for (int id : {IDC_PURCHASE_4, IDC_PURCHASE_3, IDC_PURCHASE_2, IDC_PURCHASE_1}) ShowControl(id, true);
        ShowControl(IDC_INFO, true);
        ShowControl(IDC_PURCHASE_GROUP, !m_searchMode);
        ShowControl(IDC_GROUP_PRICE_LABEL, !m_searchMode);
        ShowControl(4274, false);
        ShowControl(4328, false);
      }
    }
    return;
  }

  // Zoom view.
  for (int id : {IDC_PURCHASE_1, IDC_PURCHASE_2, IDC_PURCHASE_3, IDC_PURCHASE_4, 4332, IDC_FOLDER_LIST, 4350})
    ShowControl(id, false);
  const std::size_t zi = static_cast<std::size_t>(std::max(0, m_zoomLogo - 1));
  if (IsChecked(IDC_SHOW_PRINT_PAGE)) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Without a default printer there is no page size to show, so the frame gets no logo.
    if (info.isNull()) return;
    QPrinter printer(info, QPrinter::HighResolution);
    const int xres = printer.logicalDpiX(), yres = printer.logicalDpiY();
    if (xres <= 0 || yres <= 0) return;
    const QPageLayout layout = printer.pageLayout();
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    // Millimetres become ten-thousandths of an inch: a printable width of 190 mm gives about
    // 74803. The resolution cancels out in the next line, so all these values share one unit.
    const double W = printable.width() / 25.4 * 10000.0, H = printable.height() / 25.4 * 10000.0;
    const double P = full.width() / 25.4 * xres * 10000.0 / xres, Q2 = full.height() / 25.4 * yres * 10000.0 / yres;
    const double X = printable.left() / 25.4 * 10000.0, Y = printable.top() / 25.4 * 10000.0;
    CRect page(static_cast<int>(X - W - P), static_cast<int>(Y - H - Q2), 0, 0);
    // Right and bottom are counted from left and top, so the rectangle has the size of the
    // printable area wherever it starts.
    page.right = page.left + static_cast<int>(W);
    page.bottom = page.top + static_cast<int>(H);
    page.NormalizeRect();
    m_pLogo->DrawOnPrinterPage(m_infoTabs, 0, m_groupPriced, frame, dc.get(), m_pView, m_zoomLogo, 1, page,
                               IsChecked(IDC_CENTER_ON_PAGE));
  } else {
    const bool background =
        !m_searchMode && zi < m_backgrounds.size() && m_backgrounds[zi].v[0] != 0;
    // Set for this drawing only and cleared after it; a return added in between would leave it set
    // for later drawings.
    if (m_singleGroup) m_pLogo->m_singleGroupDrawing = 1;
    if (IsChecked(IDC_PRESENTATION) && background) {
      PaintLogoBackground(client, f, m_backgrounds[zi]);
      // The first flag would erase the frame to white: the background stays.
      m_pLogo->DrawPage(&m_drawState, 1, m_infoTabs, 0, notPriced, frame, dc.get(), m_pView, m_zoomLogo, 0, 1, 0);
    } else {
      CRect r(frame.left + 16, frame.top + 5, frame.right - 10, frame.bottom - 5);
      r.NormalizeRect();
      m_pLogo->DrawPage(&m_drawState, 1, m_infoTabs, notPresentation, notPriced, r, dc.get(), m_pView, m_zoomLogo,
                        1, 1, 1);
    }
    if (m_singleGroup) m_pLogo->m_singleGroupDrawing = 0;
  }
  // The context is given up before a QPainter opens on the same image, as Qt allows one active
  // painter on an image at a time.
  dc.reset();

  if (IsChecked(IDC_VALIDATION)) {
    if (m_groupPriced) {
      // Fills m_prices, so it must come before the price of the logo shown is read.
      m_pLogo->CollectPrices();
      if (zi < m_pLogo->m_prices.size()) m_logoPriceText = C(PriceText(m_pLogo->m_prices[zi]));
    }
    ShowControl(IDC_EXPORT, false);
    if (!m_pLogo->m_references.empty() && zi < m_pLogo->m_references.size()) m_logoRefText = m_pLogo->m_references[zi];
    UpdateData(false);
    QPainter p(client);
    auto icon = [&p](int id, int x, int y) { p.drawImage(x, y, RenderCommandPicture(static_cast<CommandId>(id), QSize(32, 32))); };
    if (m_pLogo->HasKeywords(m_zoomLogo - 1)) icon(2189, frame.right - 37, frame.bottom - 32);
    if (zi < m_printMarks.size() && m_printMarks[zi]) icon(2102, frame.left + 5, frame.top + 5);
    const bool background = zi < m_backgrounds.size() && m_backgrounds[zi].v[0] != 0;
    // The group's sound comes before the logo's own. A logo past the end of the list has none, and
    // then only the background can have a picture.
    const CString sound = m_oneSoundForGroup ? m_groupSound : (zi < m_sounds.size() ? m_sounds[zi] : CString());
    if (!sound.IsEmpty()) {
      const CString name = FileNamePart(sound);
      p.setPen(Qt::black);
      // The name ends near the picture, counting 8 pixels a character and 32 for the picture: 10
      // characters start 112 pixels from the right edge.
      p.drawText(frame.right - 8 * name.GetLength() - 32, 7 + p.fontMetrics().ascent(), Q(name));
      if (FileExists(sound)) {
        // One picture tells both facts: a sound for the group or for the logo, with or without a
        // background. Those with a background stand 15 pixels further left.
        if (m_oneSoundForGroup)
          background ? icon(2193, frame.right - 47, frame.top + 5) : icon(2091, frame.right - 32, frame.top + 5);
        else
          background ? icon(2192, frame.right - 47, frame.top + 5) : icon(2089, frame.right - 32, frame.top + 5);
      } else {
        // A sound is set but its file is not there; the name stays visible so the user can see
        // which one.
        icon(2090, frame.right - 32, frame.top + 5);
      }
    } else if (background) {
      icon(2191, frame.right - 47, frame.top + 5);
    }
  } else if (IsChecked(IDC_PRESENTATION)) {
    if (zi < m_displayTimes.size() && m_zoomLogo >= 1) {
      // A repaint of the logo shown starts neither its sound nor its time again.
      if (m_zoomLogo == m_presentedLogo) return;
      m_presentedLogo = m_zoomLogo;
      int time = m_displayTimes[zi];
      if (!m_oneSoundForGroup && m_logoCount > 1 && zi < m_sounds.size() && FileExists(m_sounds[zi])) {
        const int length = PlayLogoSound(m_sounds[zi]);
        // A sound longer than the display time keeps its logo until one second after its end: 7200
        // ms against 5000 gives 8200, shown as 8.
        if (length > time) time = length + 1000;
      }
      if (m_logoCount > 1) {
        SetControlText(IDC_DISPLAY_TIME, QString::number(time / 1000));
        // The timer is set anew for the logo just reached, since the times may differ. Without the
        // kill, the former period could go on beside it.
        KillTimer(m_presentationTimer);
        m_presentationTimer = SetTimer(1, time);
      }
    } else {
      // A logo without a display time stops the show; clearing m_presentedLogo lets a later paint
      // start it as new.
      KillTimer(m_presentationTimer);
      m_presentationTimer = 0;
      m_presentedLogo = 0;
    }
  }
}

// Inserts the logo pressed into the document and, in a priced group, first adds it to the
// purchases. A press in page view picks one of four places; in zoom it takes the logo shown.
void CDlgNewLogo::OnLButtonDown(QPoint client) {
  if (!m_viewingGroup || IsChecked(IDC_VALIDATION) || IsChecked(IDC_PRESENTATION)) return;
  // The group is loaded first: whether it is priced is known only then.
  if (!m_pLogo && !LoadCurrentGroup()) return;
  // In the page view of a priced group a logo is bought from its zoom only.
  if (!m_zoom && m_groupPriced) return;
  const QRect f = LogoFrame();
  // Only a press inside the frame picks a logo.
  if (!f.contains(client)) return;
  if (m_zoom) {
    // Zoom has only the logo's number, while the insertion wants page and place: logo 7 gives page
    // 2 and place 7 - 4 = 3.
    m_page = (m_zoomLogo + logos::LOGOS_PER_PAGE - 1) / logos::LOGOS_PER_PAGE;
    m_chosenLogo = m_zoomLogo - (m_page - 1) * logos::LOGOS_PER_PAGE;
  } else {
    m_chosenLogo = logos::HitQuadrant(client.x(), client.y(), f.left(), f.top(), f.right() + 1, f.bottom() + 1);
  }
  const int number = (m_page - 1) * logos::LOGOS_PER_PAGE + m_chosenLogo;
  // On a last page that is not full, a press on an empty place does nothing.
  if (number > m_logoCount) return;
  // The waits below handle events. While this is 0 the paint and both mouse handlers return at
  // once, so a second press cannot insert again or replace the group object in use.
  m_viewingGroup = 0;
  if (m_groupPriced) {
    // The logo bought is the one inserted.
    m_pLogo->CollectPrices();
    const std::size_t i = static_cast<std::size_t>(number - 1);
    // A logo without an entry in the price list is taken at 0.
    const double price = i < m_pLogo->m_prices.size() ? m_pLogo->m_prices[i] : 0.0;
    if (!IsInPurchaseList(CStringFromPath(GetGroupPath().filename()), number)) {
      SAchatLogo item;
      item.m_logo = number;
      item.m_groupPath = CStringFromPath(GetGroupPath());
      item.m_logoPrice = price;
      item.m_groupPrice = m_pLogo->m_groupPrice;
      item.m_reference = m_pLogo->GetReference();
      m_purchases.push_back(item);
      // The total follows the list: a logo already listed is not counted twice.
      m_purchaseTotal += price;
      UpdateData(false);
    }
  }
  CProgressDlg progress(3048);
  progress.Create(this);
  progress.SetRange(0, 30);
  progress.SetStep(1);
  // The bar runs on time alone, about 0.3 second for 30 steps of 10 ms; the insertion starts only
  // after it is full.
  for (int i = 0; i < 30; ++i) {
    progress.StepIt();
    Wait(10);
  }
  SDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (doc) {
    m_pLogo->InsertLogoIntoDocument(m_page, m_chosenLogo, doc);
    m_pView->InvalidateArea(nullptr, TRUE);
  }
  // Must be set again on the way out, or the window would neither draw the group nor take presses.
  m_viewingGroup = 1;
  Wait(1000);
  progress.DestroyWindow();
  InvalidateLogoArea();
}

// Switches between the two views: on a page it zooms the logo pressed, in zoom it goes back to the
// page of that logo. During validation it asks for a number instead and stays in zoom.
void CDlgNewLogo::OnRButtonDown(QPoint client) {
  if (!m_viewingGroup) return;
  const QRect f = LogoFrame();
  if (!m_zoom) {
    ShowControl(IDC_KEYWORD_LIST, true);
    if (!f.contains(client)) return;
    const int p = logos::HitQuadrant(client.x(), client.y(), f.left(), f.top(), f.right() + 1, f.bottom() + 1);
    const int count = m_pLogo ? m_pLogo->GetLogoCount() : m_logoCount;
    // An empty place has no logo to zoom; the loaded group's count is preferred to the stored one.
    if ((m_page - 1) * logos::LOGOS_PER_PAGE + p > count) return;
    m_zoom = 1;
    ShowControl(IDC_MENU, false);
    SetChecked(IDC_ZOOM, true);
    m_zoomLogo = (m_page - 1) * logos::LOGOS_PER_PAGE + p;
    ShowLogoKeywords(m_zoomLogo);
    UpdatePageButtons();
    ShowControl(IDC_PRESENTATION, false);
    SwitchShopControlsToView();
    InvalidateLogoArea();
    return;
  }
  if (IsChecked(IDC_VALIDATION)) {
    int value = m_zoomLogo;
    if (AskLogoNumber(this, static_cast<int>(kStrLogoNumber), &value)) {
      m_zoomLogo = std::clamp(value, 1, std::max(1, m_logoCount));
      InvalidateLogoArea();
      UpdatePageButtons();
    }
    return;
  }
  if (IsChecked(IDC_PRESENTATION)) return;
  ShowControl(IDC_KEYWORD_LIST, false);
  ShowControl(IDC_GROUP_BOX_LIST, false);
  // Worked out before m_zoomLogo is reset, so the user returns to the page of the logo just seen:
  // logo 9 gives (9 + 3) / 4 = 3.
  m_page = (m_zoomLogo + logos::LOGOS_PER_PAGE - 1) / logos::LOGOS_PER_PAGE;
  ShowControl(IDC_PRESENTATION, !m_groupPriced);
  SetChecked(IDC_ZOOM, false);
  m_zoomLogo = 1;
  m_zoom = 0;
  UpdatePageButtons();
  ShowControl(IDC_MENU, true);
  SwitchShopControlsToView();
  InvalidateLogoArea();
}

// Opens its own context on the image and passes the frame with outside edges, as PaintLogoFrame
// does, so the background covers the last row and column too.
void CDlgNewLogo::PaintLogoBackground(QImage* client, QRect frame, const Def_BackGround& def) {
  std::unique_ptr<CDC> dc = CreateImageDC(client);
  if (!dc) return;
  logos::PaintLogoBackground(dc.get(), CRect(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1), def);
}

// Plays the sound once and returns its length in milliseconds, which the paint compares with the
// display time: 3.25 seconds gives 3250.
int CDlgNewLogo::PlayLogoSound(const CString& path) {
  const std::filesystem::path file = PathFromCString(path);
  const int length = static_cast<int>(WaveSeconds(file) * 1000.0);
  SoundPlayer::Instance().Play(Q(path), false);
  return length;
}

}  // namespace pavrino::app
