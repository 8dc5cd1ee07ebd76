// Logo window: the presentation (a timed show of the group's logos with
// their sounds) and the validation (logos marked for printing with their
// copies), the window's timers, the display-time spin, the sound chooser of a
// logo or a group, and the reset of the per-logo settings.
#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <algorithm>
#include <cctype>

#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "app/logos/music_box.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "logos/logo_group.h"
#include "logos/logo_media.h"
#include "platform/file.h"

namespace pavrino::app {

using namespace logo_edit;
using logowin::TypedCopies;

namespace {

// PaintLogoFrame starts the same timer again with a literal 1, so the two values must stay equal.
constexpr int kPresentationTimer = 1;
constexpr int kBlinkTimer = 12;
constexpr int kKeywordsList = 4382;
constexpr int kGroupBoxList = 4608;
// Upper end of the display time in seconds; the spin runs from 1 to this value and wraps at both
// ends.
constexpr int kSpinMax = 15;

bool SoundFileExists(const CString& file) { return !file.IsEmpty() && QFileInfo(QOf(file)).isFile(); }

void Play(const CString& file, bool loop) { SoundPlayer::Instance().Play(QOf(file), loop); }

// Logo numbers count from 1 while m_sounds counts from 0. A number of 0, or one past the end of a
// list shorter than the group, gives an empty string, which SoundFileExists then refuses.
CString SoundOf(const CDlgNewLogo& w, int logo) {
  return logo >= 1 && logo <= static_cast<int>(w.m_sounds.size()) ? w.m_sounds[logo - 1] : CString();
}

}  // namespace

// An id other than kBlinkTimer counts as the presentation's, so a new timer needs its own test
// before the logo is advanced.
void CDlgNewLogo::OnTimer(int id) {
  if (id == kBlinkTimer) {
    update(QRect(QPoint(35, 12), QPoint(132, 35)));
    return;
  }
  // The remainder gives 0 after the last logo and the next line turns it into 1: with 3 logos the
  // show runs 1, 2, 3, 1. An empty group stays on 1.
  m_zoomLogo = (m_zoomLogo + 1) % (m_logoCount + 1);
  if (m_zoomLogo == 0) m_zoomLogo = 1;
  // Only the number changes here. The repaint sees that it differs from m_presentedLogo, then
  // starts the new logo's sound and sets the timer to that logo's own time.
  InvalidateLogoArea();
}

// Runs after the check box has changed: unchecked ends the show and returns to page view, checked
// starts it at logo 1. The default times are filled in first because both branches need them, one
// to save and the other to show.
void CDlgNewLogo::OnPresentation() {
  if (m_displayTimes.empty()) m_displayTimes.assign(std::max(0, m_logoCount), logos::kDefaultDisplayTime);
  if (!IsChecked(IDC_PRESENTATION)) {
    ShowControl(IDC_ALL, false);
    // A group of one logo never gets a timer at the start below, so there is none to stop.
    if (m_logoCount > 1 && m_presentationTimer) {
      KillTimer(m_presentationTimer);
      m_presentationTimer = 0;
    }
    SoundPlayer::Instance().Stop();
    // Saved once the show is still: a file that cannot be written is told
    // over a quiet window, and the times shown go back to the stored ones.
    SaveMediaOrReadBack(*this, GetGroupPath(), m_logoCount);
    m_presentedLogo = 0;
    for (int id : {IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_MENU}) ShowControl(id, true);
    if (!m_groupPriced) {
      ShowControl(IDC_VALIDATION, true);
      ShowControl(IDC_ZOOM, true);
      ShowControl(IDC_DELETE, true);
    } else {
      ShowControl(IDC_DELETE, false);
    }
    SetChecked(IDC_ZOOM, false);
    ShowControl(IDC_DISPLAY_TIME, false);
    ShowControl(IDC_DISPLAY_SPIN, false);
    SetControlText(IDC_ZOOM, QText(kZoomText));
    m_zoomLogo = 1;
    m_zoom = 0;
    InvalidateLogoArea();
    return;
  }

  m_zoomLogo = 1;
  m_zoom = 1;
  // The first logo's sound and time are started here, not by its paint.
  m_presentedLogo = 1;
  ShowControl(IDC_ALL, true);
  // With this box checked, a turn of the spin sets the time of the whole group; the user unchecks
  // it to time one logo alone.
  SetChecked(IDC_ALL, true);
  const CString firstSound = SoundOf(*this, 1);
  // A single logo has no timer to move the show on, so its sound loops. The group's sound comes
  // before the logo's own if its file exists.
  if (m_logoCount == 1) {
    if (m_oneSoundForGroup && SoundFileExists(m_groupSound))
      Play(m_groupSound, true);
    else if (SoundFileExists(firstSound))
      Play(firstSound, true);
  } else if (m_logoCount > 1) {
    int t = m_displayTimes.empty() ? logos::kDefaultDisplayTime : m_displayTimes.front();
    // The group's sound is started once, in a loop, and plays on across the logos; PlayLogoSound
    // is not called while m_oneSoundForGroup is set.
    if (m_oneSoundForGroup) {
      if (SoundFileExists(m_groupSound)) Play(m_groupSound, true);
    } else if (SoundFileExists(firstSound)) {
      // A sound longer than the display time keeps its logo on screen.
      t = FirstShowPeriod(t, WaveSeconds(PathFromCString(firstSound)));
      Play(firstSound, false);
    }
    if (m_presentationTimer) KillTimer(m_presentationTimer);
    m_presentationTimer = SetTimer(kPresentationTimer, t);
  }
  for (int id : {IDC_MENU, IDC_DELETE, IDC_ZOOM, IDC_PREVIOUS_PAGE, IDC_NEXT_PAGE, IDC_VALIDATION, IDC_EXPORT})
    ShowControl(id, false);
  ShowControl(IDC_DISPLAY_TIME, true);
  ShowControl(IDC_DISPLAY_SPIN, true);
  // Times are kept in milliseconds and shown in whole seconds, so 2500 shows as 2. The stored time
  // is shown, not a period lengthened by the sound.
  const int first = m_displayTimes.empty() ? logos::kDefaultDisplayTime : m_displayTimes.front();
  SetControlText(IDC_DISPLAY_TIME, QString::number(first / 1000));
  InvalidateLogoArea();
}

// Position and result are seconds: 15 with +1 becomes 1, and 1 with -1 becomes 15. The running
// timer starts again, so the logo on screen gets the full new period.
int CDlgNewLogo::OnDisplayTimeSpin(int position, int delta) {
  int n = position + delta;
  if (n > kSpinMax) n = 1;
  if (n < 1) n = kSpinMax;
  if (m_logoCount > 1) {
    if (m_presentationTimer) KillTimer(m_presentationTimer);
    m_presentationTimer = SetTimer(kPresentationTimer, n * 1000);
  }
  SetControlText(IDC_DISPLAY_TIME, QString::number(n));
  if (IsChecked(IDC_ALL)) {
    for (int& t : m_displayTimes) t = n * 1000;
  } else if (m_zoomLogo >= 1) {
    // The list may be shorter than the logo shown; the entries added before it get the default
    // time.
    if (static_cast<int>(m_displayTimes.size()) < m_zoomLogo)
      m_displayTimes.resize(m_zoomLogo, logos::kDefaultDisplayTime);
    m_displayTimes[m_zoomLogo - 1] = n * 1000;
  }
  return 0;
}

// Serves two views. Inside a group it sets the sound of the logo m_zoomLogo; from the group list
// it sets one sound for the whole group, after reading that group's stored settings.
void CDlgNewLogo::OnChooseMusic() {
  if (m_groups.empty()) return;
  CMusicBox box(this);
  if (!m_mediaFolder.IsEmpty()) box.m_browseFolder = m_mediaFolder;
  const std::filesystem::path path = GetGroupPath();
  if (m_viewingGroup) {
    box.m_soundPath = SoundOf(*this, m_zoomLogo);
    if (box.exec() == QDialog::Accepted) {
      // A sound of its own for one logo ends the common sound, which would otherwise be preferred
      // when painting and playing.
      m_oneSoundForGroup = 0;
      if (static_cast<int>(m_sounds.size()) < std::max(m_logoCount, m_zoomLogo))
        m_sounds.resize(std::max(m_logoCount, m_zoomLogo));
      // A path that does not lead to a file is stored as no sound, so accepting the box with an
      // empty path removes the sound.
      if (m_zoomLogo >= 1) m_sounds[m_zoomLogo - 1] = box.FileExists() ? box.m_soundPath : CString();
      SaveMediaOrReadBack(*this, path, m_logoCount);
      m_mediaFolder = box.m_browseFolder;
    }
    InvalidateLogoArea();
    return;
  }
  CLogo header;
  const int logos = path.empty() ? 0 : header.ReadGroupHeader(path);
  if (logos > 0) {
    // Emptied before loading, so that sounds left from another group cannot mix with those of this
    // one.
    m_oneSoundForGroup = 0;
    m_groupSound.Empty();
    m_sounds.clear();
    LoadMediaInto(*this, path, logos);
  }
  box.m_soundPath = m_groupSound;
  if (box.exec() == QDialog::Accepted) {
    if (box.FileExists()) {
      m_oneSoundForGroup = 1;
      m_groupSound = box.m_soundPath;
    } else {
      m_oneSoundForGroup = 0;
      m_groupSound.Empty();
    }
    if (!path.empty()) SaveMediaOrReadBack(*this, path, logos);
    m_mediaFolder = box.m_browseFolder;
  }
  if (QWidget* list = Control(IDC_GROUP_LIST)) list->setFocus();
}

void CDlgNewLogo::OnValidation() {
  if (IsChecked(IDC_VALIDATION)) {
    ShowControl(kKeywordsList, false);
    ShowControl(kGroupBoxList, false);
    m_printMarks.assign(std::max(0, m_logoCount), 0);
    if (m_pLogo) m_pLogo->m_prices.resize(std::max(0, m_logoCount));
    m_copies.assign(std::max(0, m_logoCount), m_copiesValue);
    // Coming from page view, validation opens on the first logo of the page: page 2 gives 2 * 4 -
    // 3 = 5. If a logo is already zoomed, it stays.
    if (!m_zoom) m_zoomLogo = std::max(1, m_page * 4 - 3);
    m_zoom = 1;
    UpdatePageButtons();
    ShowControl(IDC_PRINT_MARK, true);
    ShowControl(IDC_COPIES, true);
    ShowControl(IDC_PRINT, !m_groupPriced);
    ShowControl(IDC_RESET, true);
    ShowControl(IDC_SHOW_PRINT_PAGE, true);
    ShowControl(IDC_MUSIC, false);
    ShowControl(IDC_KEYWORDS, m_dbUpkeep != 0);
    if (!m_dbUpkeep) EnableControl(IDC_KEYWORDS, false);
    ShowControl(IDC_CENTER_ON_PAGE, true);
    ShowControl(IDC_BACKGROUND, true);
    SetControlText(IDC_COPIES, QString::number(m_copiesValue));
    for (int id : {IDC_MENU, IDC_DELETE, IDC_ZOOM, IDC_PRESENTATION, IDC_SEARCH}) ShowControl(id, false);
    InvalidateLogoArea();
    return;
  }
  // Leaving validation is what saves the sounds, times and backgrounds changed meanwhile,
  // including a reset. The marks and copies are dropped below and do not outlive this mode.
  SaveMediaOrReadBack(*this, GetGroupPath(), m_logoCount);
  ShowControl(IDC_MENU, true);
  if (!m_groupPriced)
    for (int id : {IDC_DELETE, IDC_PRESENTATION, IDC_ZOOM}) ShowControl(id, true);
  for (int id : std::initializer_list<int>{IDC_LOGO_PRICE_TEXT, 4272, IDC_LOGO_REF_TEXT, 4274, IDC_PURCHASE_1, IDC_PURCHASE_2, IDC_PURCHASE_3,
                 IDC_PURCHASE_4, IDC_INFO})
    ShowControl(id, false);
  for (int id : {IDC_ZOOM, IDC_SHOW_PRINT_PAGE, IDC_CENTER_ON_PAGE}) SetChecked(id, false);
  // OnShowPrintPage disables printing while its box is checked; that box has just been cleared, so
  // the button must be usable at the next validation.
  EnableControl(IDC_PRINT, true);
  m_printMarks.clear();
  m_copies.clear();
  for (int id : {IDC_PRINT_MARK, IDC_COPIES, IDC_PRINT, IDC_RESET, IDC_SHOW_PRINT_PAGE, IDC_MUSIC, IDC_KEYWORDS,
                 IDC_CENTER_ON_PAGE, IDC_BACKGROUND})
    ShowControl(id, false);
  SetControlText(IDC_ZOOM, QText(kZoomText));
  m_zoomLogo = 1;
  m_copiesValue = 1;
  m_zoom = 0;
  UpdatePageButtons();
  InvalidateLogoArea();
}

// Flips the mark of the logo shown and gives it the current number of copies, whichever way the
// mark goes. Both lists grow if they are too short.
void CDlgNewLogo::OnTogglePrintSelection() {
  const int i = m_zoomLogo - 1;
  if (i < 0) return;
  if (static_cast<int>(m_printMarks.size()) <= i) m_printMarks.resize(i + 1, 0);
  if (static_cast<int>(m_copies.size()) <= i) m_copies.resize(i + 1, 1);
  m_printMarks[i] = m_printMarks[i] ? 0 : 1;
  m_copies[i] = m_copiesValue;
  const QRect frame = LogoFrame();
  // The mark is a 32 pixel picture drawn 5 pixels inside the frame's corner, so repainting 64 by
  // 64 covers it without drawing the whole logo again.
  update(QRect(frame.topLeft(), QSize(64, 64)));
  if (QWidget* f = Control(IDC_LOGO_FRAME)) f->update(QRect(0, 0, 64, 64));
}

void CDlgNewLogo::OnCopiesChange() { m_copiesValue = TypedCopies(ControlText(IDC_COPIES)); }

// Works in memory only; the files change when validation is left and saves. Prices are resized,
// not cleared, so those already read stay.
void CDlgNewLogo::OnResetValidation() {
  const int n = std::max(0, m_logoCount);
  m_printMarks.assign(n, 0);
  if (m_pLogo) m_pLogo->m_prices.resize(n);
  m_copiesValue = 1;
  m_copies.assign(n, 1);
  m_displayTimes.assign(n, logos::kDefaultDisplayTime);
  // The drawing code takes a first value of 0 as no background; the other values are left as they
  // are.
  for (auto& b : m_backgrounds) b.v[0] = 0;
  SetControlText(IDC_COPIES, QString::number(m_copiesValue));
  m_oneSoundForGroup = 0;
  m_groupSound.Empty();
  m_sounds.assign(n, CString());
  InvalidateLogoArea();
}

void CDlgNewLogo::OnShowPrintPage() {
  EnableControl(IDC_PRINT, !IsChecked(IDC_SHOW_PRINT_PAGE));
  InvalidateLogoArea();
}

void CDlgNewLogo::OnCenterOnPage() {
  if (IsChecked(IDC_CENTER_ON_PAGE)) InvalidateLogoArea();
}

// Handlers of waiting events run inside this call, so a caller must expect the window's state to
// have changed on return.
void CDlgNewLogo::PumpMessages() { QCoreApplication::processEvents(); }

}  // namespace pavrino::app
