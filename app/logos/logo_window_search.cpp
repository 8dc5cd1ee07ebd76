// The keyword search of the logo window: the search dialog, its results shown
// one at a time as a group of their own (search mode), the way back to the
// folder's groups, and the upkeep of the logo database of the folder
// ("Mise à jour" rebuilds it, "Correction" corrects keywords in every group).
#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <map>
#include <memory>

#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_keyword_upkeep.h"
#include "app/logos/logo_order.h"
#include "app/logos/logo_search_options.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "app/shell/progress_dialog.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "path/path_settings.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"

namespace pavrino::app {

using namespace logowin;

namespace {

constexpr unsigned kStrCorrecting = 97317;
constexpr unsigned kStrRebuilding = 97318;
constexpr unsigned kStrRebuildNeeded = 97319;
constexpr unsigned kStrSearchResult = 97342;
constexpr unsigned kStrNoDatabase = 97343;

// What the window was showing before the search results took its place.
struct SearchState {
  CString groupFile, groupLabel;
  int logoCount = 0;
  int curGroup = 0;
  int page = 1;
  int zoom = 0;
  int zoomLogo = 1;
  int viewingGroup = 0;
};

// The folder the window lists (the current logo folder before it lists
// one), without a trailing '/'.
std::filesystem::path SearchedFolder(const std::filesystem::path& windowFolder) {
  std::string f = (windowFolder.empty() ? logos::CurrentLogoFolder() : windowFolder).generic_string();
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return std::filesystem::path(f);
}

// Runs an upkeep step under a progress window; false when it was cancelled.
template <class Work>
auto WithProgress(QWidget* owner, unsigned caption, Work work) {
  CProgressDlg progress(caption);
  progress.Create(owner);
  progress.SetRange(0, 100);
  auto result = work([&progress](int done, int total) {
    progress.SetPos(total > 0 ? done * 100 / total : 100);
    progress.PumpMessages();
    return !progress.PollCancel();
  });
  progress.DestroyWindow();
  return result;
}

}  // namespace

void CDlgNewLogo::OnSearch() {
  const std::filesystem::path folder = SearchedFolder(m_folder);
  CDlgKeyWord dlg(this);
  dlg.m_dbFolder = folder;
  dlg.m_byOptions = 0;
  dlg.m_purchaseList = m_purchases;
  const int answer = dlg.exec();
  m_purchases = dlg.m_purchaseList;
  m_purchaseTotal = PurchaseTotal(m_purchases);
  UpdateData(false);
  m_needsRebuild = dlg.m_needsRebuild;
  if (m_needsRebuild) {
    // The database named a logo that its group no longer holds.
    AfxMessageBox(kStrRebuildNeeded, MB_OK | MB_ICONINFORMATION);
    OnUpdateDatabase();
    return;
  }
  if (answer != QDialog::Accepted) return;

  std::vector<CString> files;
  std::vector<unsigned> positions;
  dlg.GetResults(&files, &positions);
  // The logos found, copied in the order of the results, with their keywords.
  auto results = std::make_unique<CLogo>();
  std::map<std::string, std::unique_ptr<CLogo>> groups;
  std::vector<std::filesystem::path> paths;
  std::vector<unsigned> found;
  g_readingLogoGroup = true;
  for (std::size_t i = 0; i < files.size() && i < positions.size(); ++i) {
    const std::filesystem::path path = dlg.ResultGroupPath(files[i]);
    auto& group = groups[path.string()];
    if (!group) group.reset(CLogo::CLogoLoadAll(path));
    const int position = static_cast<int>(positions[i]);
    SElem* logo = group ? group->GetLogoAt(position) : nullptr;
    auto* copy = logo ? dynamic_cast<EPicture*>(logo->Clone()) : nullptr;
    if (copy == nullptr) {
      m_needsRebuild = 1;
      continue;
    }
    results->AppendLogo(copy);
    std::vector<CString> words;
    group->GetLogoKeywords(position - 1, &words);
    results->InsertKeywordCount(-1, static_cast<int>(words.size()));
    if (!words.empty()) results->InsertKeywords(-1, words);
    results->m_prices.push_back(copy->m_price);
    results->m_references.push_back(group->GetReference());
    paths.push_back(path);
    found.push_back(positions[i]);
  }
  g_readingLogoGroup = false;
  if (results->GetLogoCount() == 0) {
    if (m_needsRebuild) {
      AfxMessageBox(kStrRebuildNeeded, MB_OK | MB_ICONINFORMATION);
      OnUpdateDatabase();
    }
    return;
  }

  // Keep what the window showed, unless it already shows results.
  if (!m_searchMode) {
    auto state = std::make_shared<SearchState>();
    state->groupFile = m_groupFile;
    state->groupLabel = m_groupLabel;
    state->logoCount = m_logoCount;
    state->curGroup = m_curGroup;
    state->page = m_page;
    state->zoom = m_zoom;
    state->zoomLogo = m_zoomLogo;
    state->viewingGroup = m_viewingGroup;
    m_searchState = state;
  }
  delete m_pLogo;
  m_pLogo = results.release();
  m_searchMode = 1;
  m_searchFiles = paths;
  m_searchPositions = found;
  m_searchResult = 0;
  m_logoCount = m_pLogo->GetLogoCount();
  m_groupPriced = 0;
  m_viewingGroup = 1;
  m_zoom = 1;
  m_zoomLogo = 1;
  m_page = 1;
  m_chosenLogo = -1;
  m_displayTimes.assign(static_cast<std::size_t>(m_logoCount), 4000);
  m_sounds.assign(static_cast<std::size_t>(m_logoCount), CString());
  m_backgrounds.assign(static_cast<std::size_t>(m_logoCount), logos::Def_BackGround::Default());
  m_copies.assign(static_cast<std::size_t>(m_logoCount), 0);
  ShowGroupControls(true);
  SetChecked(IDC_ZOOM, true);
  ShowControl(IDC_MENU, true);
  ShowControl(IDC_PRESENTATION, false);
  ShowControl(IDC_EXPORT, false);
  EnableControl(IDC_GROUP_LIST, false);
  StepSearchResult(0);
  InvalidateLogoArea();
}

int CDlgNewLogo::StepSearchResult(int step) {
  if (!m_searchMode || m_pLogo == nullptr) return 0;
  const int count = std::min(m_pLogo->GetLogoCount(), static_cast<int>(m_searchFiles.size()));
  const int next = m_searchResult + step;
  if (count == 0 || next < 0 || next >= count) return 0;
  m_searchResult = next;
  m_zoomLogo = next + 1;
  m_page = (m_zoomLogo + logos::LOGOS_PER_PAGE - 1) / logos::LOGOS_PER_PAGE;
  UpdatePageButtons();
  ShowLogoKeywords(m_zoomLogo);
  // The caption names the search, the result and the group it comes from.
  const std::filesystem::path& file = m_searchFiles[static_cast<std::size_t>(next)];
  CString caption;
  caption.Format(" : %s %d / %d  --> ", LoadStringId(kStrSearchResult).GetString(), next + 1, count);
  caption += GetGroupLabel(CStringFromPath(file.filename()));
  CString position;
  position.Format(" (%u)", m_searchPositions[static_cast<std::size_t>(next)]);
  SetCaption(caption + position);
  return 1;
}

void CDlgNewLogo::RestoreFolderList() {
  m_searchFiles.clear();
  m_searchPositions.clear();
  m_searchResult = 0;
  SetChecked(IDC_ZOOM, false);
  auto state = std::static_pointer_cast<SearchState>(m_searchState);
  m_searchState.reset();
  if (!state) return;
  m_groupFile = state->groupFile;
  m_groupLabel = state->groupLabel;
  m_logoCount = state->logoCount;
  m_curGroup = state->curGroup;
  m_page = state->page;
  // Back to the groups of the folder: the list view shows them again.
  const int row = m_curGroup >= 0 && m_curGroup < GroupList()->count() ? m_curGroup : -1;
  GroupList()->setCurrentRow(row);
}

void CDlgNewLogo::OnUpdateDatabase() {
  const std::filesystem::path folder = SearchedFolder(m_folder);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const RebuildResult r = WithProgress(this, kStrRebuilding, [&](const UpkeepProgress& progress) {
    return RebuildLogoDatabase(folder, progress);
  });
  QApplication::restoreOverrideCursor();
  m_needsRebuild = r.ok ? 0 : 1;
  if (!r.ok) AfxMessageBox(LoadStringId(kStrNoDatabase) + "\n" + r.error, MB_OK | MB_ICONEXCLAMATION);
  // Whoever keeps the database up to date also gets the keyword corrections,
  // beside the database buttons of the group list.
  if (!m_viewingGroup) ShowControl(IDC_CORRECTION, m_dbUpkeep != 0);
}

void CDlgNewLogo::CorrectKeywords() {
  CTraduction dlg(this);
  if (dlg.exec() != QDialog::Accepted) return;
  KeywordCorrections c;
  c.corrections = dlg.Corrections();
  c.keywordToAdd = dlg.m_keywordToAdd;
  if (c.IsEmpty()) return;
  const std::filesystem::path folder = SearchedFolder(m_folder);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  WithProgress(this, kStrCorrecting, [&](const UpkeepProgress& progress) {
    return CorrectFolderKeywords(folder, c, progress);
  });
  QApplication::restoreOverrideCursor();
  // The group shown is read again with its new keywords.
  if (m_viewingGroup && !m_searchMode) {
    delete m_pLogo;
    m_pLogo = nullptr;
    LoadCurrentGroup();
    if (m_zoom) ShowLogoKeywords(m_zoomLogo);
    InvalidateLogoArea();
  }
  // The database follows the group files.
  OnUpdateDatabase();
}

}  // namespace pavrino::app
