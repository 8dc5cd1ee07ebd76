// Moving in the logo window: the zoom box, the next and previous page
// buttons (which step to the neighbouring group in two presses at the ends of
// a group) and, in zoom, from logo to logo.
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "app/logos/logo_question.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"

namespace pavrino::app {

using namespace logowin;

namespace {

constexpr unsigned kStrLogoNumber = 96910;
// The expression m_page * kPerPage - 3 below gives the first logo of a page only with four logos
// per page; another size needs another offset.
constexpr int kPerPage = logos::LOGOS_PER_PAGE;

}  // namespace

void CDlgNewLogo::OnZoom() {
  // The results of a search are only shown one at a time: leaving them by
  // the zoom box goes back to the folder's groups as "&Menu" does (the
  // group object holds the results, not a group file).
  if (m_searchMode) {
    OnMenu();
    return;
  }
  if (IsChecked(IDC_ZOOM)) {
    int value = m_zoomLogo;
    if (AskLogoNumber(this, static_cast<int>(kStrLogoNumber), &value)) {
      // A number out of range goes to the nearest end: in a group of 12, 0 becomes 1 and 99
      // becomes 12. The inner maximum keeps the range valid for an empty group.
      m_zoomLogo = std::clamp(value, 1, std::max(1, m_logoCount));
      m_zoom = 1;
      UpdatePageButtons();
      InvalidateLogoArea();
      ShowControl(IDC_MENU, false);
      ShowControl(IDC_PRESENTATION, false);
      SwitchShopControlsToView();
    } else {
      // The click has already checked the box, so a cancelled question must uncheck it to match
      // the page view that remains.
      SetChecked(IDC_ZOOM, false);
    }
    return;
  }
  // Rounds up to the page that holds the logo: logo 6 gives (6 + 3) / 4 = 2. It must come before
  // m_zoomLogo goes back to 1.
  m_page = (m_zoomLogo + kPerPage - 1) / kPerPage;
  if (m_page < 1) m_page = 1;
  ShowControl(IDC_PRESENTATION, !m_groupPriced);
  m_zoomLogo = 1;
  m_zoom = 0;
  SetChecked(IDC_ZOOM, false);
  UpdatePageButtons();
  ShowControl(IDC_MENU, true);
  SwitchShopControlsToView();
  InvalidateLogoArea();
}

// Validation shows the copies, the reference and the price of the logo reached.
static void ShowValidationValues(CDlgNewLogo* w) {
  if (!w->IsChecked(CDlgNewLogo::IDC_VALIDATION) || !w->m_pLogo) return;
  const std::size_t i = static_cast<std::size_t>(std::max(0, w->m_zoomLogo - 1));
  if (i < w->m_copies.size()) w->SetControlText(CDlgNewLogo::IDC_COPIES, QString::number(w->m_copies[i]));
  if (!w->m_pLogo->m_references.empty()) {
    if (i < w->m_pLogo->m_references.size()) w->m_logoRefText = w->m_pLogo->m_references[i];
    if (i < w->m_pLogo->m_prices.size()) w->m_logoPriceText = C(PriceText(w->m_pLogo->m_prices[i]));
  }
  w->UpdateData(false);
}

// Must run before m_zoomLogo changes, so that the number typed goes to the logo being left and not
// to the one reached.
static void StoreTypedCopies(CDlgNewLogo* w) {
  if (!w->IsChecked(CDlgNewLogo::IDC_VALIDATION)) return;
  const std::size_t i = static_cast<std::size_t>(std::max(0, w->m_zoomLogo - 1));
  if (i < w->m_copies.size()) w->m_copies[i] = TypedCopies(w->ControlText(CDlgNewLogo::IDC_COPIES));
}

// In page view it turns a page, and at the last page needs a second press to go on to the next
// group; m_nextArmed remembers the first. In zoom it goes logo by logo and enters the next group
// at once from the last logo.
void CDlgNewLogo::OnNextPage() {
  ShowControl(4379, false);
  m_prevArmed = 0;
  if (!m_zoom) {
    EnableControl(IDC_PREVIOUS_PAGE, true);
    SetButtonIcon(IDC_PREVIOUS_PAGE, 2088);
    const int old = m_page;
    m_page += 1;
    if (m_page <= m_pageCount) {
      if (m_groupPriced) UpdatePurchaseChecks(m_page * kPerPage - 3);
      if (old == 1) EnableControl(IDC_PREVIOUS_PAGE, true);
      InvalidateLogoArea();
      m_nextArmed = 0;
      return;
    }
    const int oldCount = m_pageCount;
    if (old == 1 && m_pageCount > 1) EnableControl(IDC_PREVIOUS_PAGE, true);
    // The step went past the end, so the last page is taken again: with 3 pages, page 4 returns to
    // 3. An empty group stays on page 1.
    m_page = std::max(1, m_pageCount);
    if (m_groupPriced) UpdatePurchaseChecks(m_page * kPerPage - 3);
    Control(IDC_PREVIOUS_PAGE)->setFocus();
    if (m_nextArmed) {
      GroupList()->clearSelection();
      if (StepToNeighbourGroup(+1)) {
        m_nextArmed = 0;
        SetButtonIcon(IDC_NEXT_PAGE, 2087);
        InvalidateLogoArea();
      } else {
        EnableControl(IDC_NEXT_PAGE, false);
      }
    } else {
      // First press at the end: only the picture changes, to tell that the next press leaves the
      // group.
      SetButtonIcon(IDC_NEXT_PAGE, 3042);
    }
    m_nextArmed = 1;
    if (old < oldCount) InvalidateLogoArea();
    return;
  }
  if (IsChecked(IDC_PRESENTATION)) return;
  StoreTypedCopies(this);
  if (m_searchMode) {
    if (StepSearchResult(+1)) InvalidateLogoArea();
    return;
  }
  if (m_zoomLogo >= m_logoCount) {
    const int before = m_curGroup;
    // Both tests are needed: zoom is set up again only if the group index has really changed.
    if (StepToNeighbourGroup(+1) && m_curGroup != before) {
      // StepToNeighbourGroup opened the group in page view: back to zoom.
      delete m_pLogo;
      m_pLogo = nullptr;
      m_zoom = 1;
      m_zoomLogo = 1;
      m_nextArmed = 0;
      SetChecked(IDC_ZOOM, true);
      ShowControl(IDC_MENU, false);
      ShowControl(IDC_PRESENTATION, false);
      UpdatePageButtons();
      InvalidateLogoArea();
    } else {
      m_nextArmed = 1;
    }
  } else {
    m_zoomLogo += 1;
    UpdatePageButtons();
    InvalidateLogoArea();
    if (m_pLogo) ShowLogoKeywords(m_zoomLogo);
    SwitchShopControlsToView();
  }
  ShowValidationValues(this);
}

// The way back differs at the ends. Reaching page 1 from page 2 already arms the step to the
// previous group, so one more press leaves. In zoom it stops at logo 1 and does not change group.
void CDlgNewLogo::OnPreviousPage() {
  ShowControl(4379, false);
  SetButtonIcon(IDC_NEXT_PAGE, 2087);
  m_nextArmed = 0;
  if (!m_zoom) {
    const int old = m_page;
    m_page -= 1;
    if (m_page >= 2) {
      if (m_groupPriced) UpdatePurchaseChecks(m_page * kPerPage - 3);
      if (old == m_pageCount) EnableControl(IDC_NEXT_PAGE, true);
      InvalidateLogoArea();
      m_prevArmed = 0;
      return;
    }
    if (m_groupPriced) UpdatePurchaseChecks(1);
    if (old == m_pageCount && m_pageCount > 1) EnableControl(IDC_NEXT_PAGE, true);
    m_page = 1;
    // A priced group is not left by this button; only other groups step to the one before.
    if (!m_groupPriced) {
      if (m_curGroup > 0 && m_prevArmed) {
        StepToNeighbourGroup(-1);
        InvalidateLogoArea();
        EnableControl(IDC_PREVIOUS_PAGE, true);
      } else if (m_curGroup > 0) {
        EnableControl(IDC_PREVIOUS_PAGE, true);
        SetButtonIcon(IDC_PREVIOUS_PAGE, 3090);
      } else {
        EnableControl(IDC_PREVIOUS_PAGE, false);
      }
      m_prevArmed = 1;
    }
    if (old > 1) InvalidateLogoArea();
    Control(IDC_NEXT_PAGE)->setFocus();
    return;
  }
  if (IsChecked(IDC_PRESENTATION)) return;
  StoreTypedCopies(this);
  if (m_searchMode) {
    if (StepSearchResult(-1)) InvalidateLogoArea();
    return;
  }
  if (m_zoomLogo > 1) {
    m_zoomLogo -= 1;
    // Off the last logo there is again one to go forward to, so the other button is usable.
    if (m_zoomLogo < m_logoCount) EnableControl(IDC_NEXT_PAGE, true);
    if (m_zoomLogo == 1) {
      // The focus moves on because a disabled button cannot take the next key press.
      EnableControl(IDC_PREVIOUS_PAGE, false);
      Control(IDC_NEXT_PAGE)->setFocus();
    }
    InvalidateLogoArea();
    if (m_pLogo) ShowLogoKeywords(m_zoomLogo);
    SwitchShopControlsToView();
  }
  ShowValidationValues(this);
}

}  // namespace pavrino::app
