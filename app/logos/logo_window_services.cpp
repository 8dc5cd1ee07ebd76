// Services of the logo window shared by its commands: the group path and
// labels, which controls each view shows, the caption, the page buttons'
// state, the group media, the purchase boxes, the collections and the
// release of the group.
#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>

#include <algorithm>
#include <filesystem>

#include "app/shell/app_settings.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "logos/logo_media.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace fs = std::filesystem;

namespace pavrino::app {

using namespace logowin;

namespace {

// "The presentation of the group cannot be written to < %s >..."
constexpr unsigned kStrMediaNotWritten = 97741;

// Controls of the page view (hidden in the group list).
constexpr int kPageControls[] = {CDlgNewLogo::IDC_PREVIOUS_PAGE, CDlgNewLogo::IDC_NEXT_PAGE,
                                 CDlgNewLogo::IDC_MENU, CDlgNewLogo::IDC_LOGO_FRAME};
// Controls of the group list (hidden while a group shows).
constexpr int kShopControls[] = {CDlgNewLogo::IDC_PURCHASE_1, CDlgNewLogo::IDC_PURCHASE_2,
                                 CDlgNewLogo::IDC_PURCHASE_3, CDlgNewLogo::IDC_PURCHASE_4,
                                 CDlgNewLogo::IDC_PURCHASE_GROUP, CDlgNewLogo::IDC_PURCHASE_TOTAL,
                                 4494, 4321, CDlgNewLogo::IDC_GROUP_PRICE_LABEL, CDlgNewLogo::IDC_INFO,
                                 CDlgNewLogo::IDC_VIEW_GROUP, CDlgNewLogo::IDC_BUY,
                                 CDlgNewLogo::IDC_LOGO_PRICE_LABEL, CDlgNewLogo::IDC_GROUP_PRICE_BOX};

}  // namespace

// Drops the loaded logos, the group entries and the media lists, but leaves the list widget, the
// presentation timer and the print marks alone. The argument has no effect.
void CDlgNewLogo::FreeGroup(int) { ReleaseGroup(false); }

// Gives an empty path while no group file is set, and callers such as SaveGroupMedia test for
// that. The folder comes from the shared current logo folder, not from m_folder, so that value has
// to be set first.
std::filesystem::path CDlgNewLogo::GetGroupPath() const {
  if (m_groupFile.IsEmpty()) return {};
  std::filesystem::path folder = logos::CurrentLogoFolder();
  const std::filesystem::path& medium = logos::GuildmarkMediumFolder();
  // Only the parent changes, the folder keeps its own name: "/a/Guildmark C" with the medium at
  // "/m" becomes "/m/Guildmark C".
  if (m_guildmarkOnMedium && !medium.empty() && folder.generic_string().find("Guildmark ") != std::string::npos)
    folder = medium / folder.filename();
  return folder / PathFromCString(FileNamePart(m_groupFile));
}

// Labels are looked up in the base folder, whatever folder is current. A group without a label
// shows its file name, cut to 79 characters.
CString CDlgNewLogo::GetGroupLabel(const CString& fileName) const {
  CString label = logos::ReadGroupLabel(m_baseFolder, fileName, 79);
  return label.IsEmpty() ? fileName.Left(79) : label;
}

// m_groupPriced must be up to date before this call, since it decides whether zoom, presentation
// and validation appear. Callers that want a different set, as OnSearch does, adjust the controls
// afterwards.
void CDlgNewLogo::ShowGroupControls(bool groupView) {
  for (int id : kPageControls) ShowControl(id, groupView);
  ShowControl(IDC_ZOOM, groupView && !m_groupPriced);
  ShowControl(IDC_PRESENTATION, groupView && !m_groupPriced);
  ShowControl(IDC_VALIDATION, groupView && !m_groupPriced);
  ShowControl(IDC_CHANGE, true);
  ShowControl(IDC_GROUP_LIST, !groupView);
  ShowControl(IDC_FOLDER_LIST, !groupView);
  // Relies on the collection buttons having consecutive ids from the first to
  // IDC_COLLECTION_OTHER.
  for (int i = IDC_COLLECTION_FIRST; i <= IDC_COLLECTION_OTHER; ++i) ShowControl(i, !groupView);
  // Hidden in both views. For a priced group, SwitchShopControlsToView has to run after this to
  // bring back the ones that apply.
  for (int id : kShopControls) ShowControl(id, false);
  if (!groupView) {
    ShowControl(IDC_DB_UPDATE, m_dbUpkeep != 0);
    ShowControl(IDC_SEARCH, m_dbUpkeep != 0);
    SetChecked(IDC_ZOOM, false);
  }
}

void CDlgNewLogo::SetCaption(const CString& text) { SetCaption(Q(text)); }

// Nothing is put between the folder name and the text, so the text brings its own separator, as
// the " : " of StepSearchResult does.
void CDlgNewLogo::SetCaption(const QString& text) {
  setWindowTitle(QStringFromPath(m_velmoraFolder.filename()) + text + QStringLiteral(" ") + QText(2995));
}

void CDlgNewLogo::UpdatePageButtons() {
  const int perPage = logos::LOGOS_PER_PAGE;
  const int lastGroup = static_cast<int>(m_groups.size()) - 1;
  // Tested before the zoom because search mode also sets m_zoom. With 3 results, index 0 enables
  // only the next button and index 2 only the previous one.
  if (m_searchMode) {
    const int n = static_cast<int>(m_searchPositions.size());
    EnableControl(IDC_PREVIOUS_PAGE, m_searchResult > 0);
    EnableControl(IDC_NEXT_PAGE, m_searchResult + 1 < n);
    return;
  }
  if (m_zoom) {
    EnableControl(IDC_PREVIOUS_PAGE, m_zoomLogo > 1);
    // On the last logo the button stays enabled if another group follows. Without groups lastGroup
    // is -1, so only the logo count decides.
    EnableControl(IDC_NEXT_PAGE, m_zoomLogo < m_logoCount || m_curGroup < lastGroup);
    return;
  }
  // Rounds up: with 4 logos a page, 9 logos would give (9 + 3) / 4 = 3 pages. An empty group gives
  // 0.
  m_pageCount = (m_logoCount + perPage - 1) / perPage;
  // Past the ends of a group the buttons step to the neighbouring groups.
  EnableControl(IDC_PREVIOUS_PAGE, m_page > 1 || (!m_groupPriced && m_curGroup > 0));
  EnableControl(IDC_NEXT_PAGE, m_page < m_pageCount || !m_groupPriced);
  // A single page is the first and the last at once, so both flags and both icons are set here
  // without waiting for a page turn.
  if (m_pageCount == 1 && !m_groupPriced) {
    m_nextArmed = 1;
    m_prevArmed = 1;
    SetButtonIcon(IDC_NEXT_PAGE, 3042);
    SetButtonIcon(IDC_PREVIOUS_PAGE, 3090);
    EnableControl(IDC_PREVIOUS_PAGE, m_curGroup > 0);
  }
}

// m_logoCount must already be that of the group, as it is passed on to size the request; a
// negative count is taken as 0. The logos:: prefix is needed, since the bare name would find this
// method itself.
void CDlgNewLogo::LoadGroupMedia(const std::filesystem::path& groupPath) {
  logos::GroupMedia media;
  logos::LoadGroupMedia(groupPath, std::max(0, m_logoCount), &media);
  m_displayTimes = media.displayTimes;
  m_sounds = media.sounds;
  m_backgrounds = media.backgrounds;
  m_groupSound = media.groupSound;
  m_oneSoundForGroup = media.oneSoundForGroup;
}

// True means written or nothing to write; false comes only after the user has seen the message.
bool CDlgNewLogo::SaveGroupMedia(const std::filesystem::path& groupPath) {
  if (groupPath.empty()) return true;  // no group: nothing to keep
  logos::GroupMedia media;
  media.displayTimes = m_displayTimes;
  media.sounds = m_sounds;
  media.backgrounds = m_backgrounds;
  media.groupSound = m_groupSound;
  media.oneSoundForGroup = m_oneSoundForGroup;
  if (logos::SaveGroupMedia(groupPath, media)) return true;
  // A folder that cannot be written (read-only, a full disk): the file there
  // is left as it was, and the user hears of it.
  QString text = QText(kStrMediaNotWritten);
  // A plain replacement rather than a printf format, so a percent sign in the path stays as it is.
  text.replace(QStringLiteral("%s"), QStringFromPath(logos::MediaPathFor(groupPath)));
  AfxMessageBox(C(text), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CDlgNewLogo::InvalidateLogoArea() {
  if (QWidget* w = Control(IDC_LOGO_FRAME)) w->update();
}

// The presentation over the whole screen: the window loses its border and
// covers the screen, the logo frame leaves its page to cover the window and
// the side buttons go. Done through the window's full-screen state: changing
// the window flags of a shown dialog hides it, which would end its modal run.
void CDlgNewLogo::SetFullScreen(int mode) {
  QWidget* frame = Control(IDC_LOGO_FRAME);
  // The saved frame rectangle doubles as the state flag: null means not full screen. A second call
  // with mode 2, or mode 0 without an earlier switch, therefore only repaints.
  const bool fullScreen = !m_savedFrameRect.isNull();
  if (mode == 2 && IsChecked(IDC_PRESENTATION) && !fullScreen) {
    m_savedWindowRect = geometry();
    m_savedFrameRect = frame->geometry();
    // The frame is shown by force below, so its earlier visibility is noted for the way back.
    frame->setProperty("shownBeforeFullScreen", frame->isVisible());
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    for (auto& [id, w] : controls_)
      if (w != frame && w->isVisible()) {
        // Only controls visible now are marked, so those already hidden do not appear when full
        // screen ends.
        w->setProperty("hiddenByFullScreen", true);
        w->hide();
      }
    setWindowState(windowState() | Qt::WindowFullScreen);
    setGeometry(s);
    frame->setParent(this);
    frame->setGeometry(0, 0, s.width(), s.height());
    // Qt hides a widget when its parent changes, so the frame has to be shown again, then raised
    // above its new siblings.
    frame->show();
    frame->raise();
  } else if (mode == 0 && fullScreen) {
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    // The saved rectangle is relative to page_, so the frame returns to that parent before its
    // geometry is set.
    frame->setParent(page_);
    frame->setGeometry(m_savedFrameRect);
    frame->setVisible(frame->property("shownBeforeFullScreen").toBool());
    for (auto& [id, w] : controls_)
      if (w->property("hiddenByFullScreen").toBool()) {
        w->setProperty("hiddenByFullScreen", false);
        w->show();
      }
    setGeometry(m_savedWindowRect);
    // Cleared last, which allows the next switch to full screen.
    m_savedFrameRect = QRect();
  }
  InvalidateLogoArea();
}

// The four boxes stand for consecutive logos: firstLogo 5 sets them for logos 5 to 8.
void CDlgNewLogo::UpdatePurchaseChecks(int firstLogo) {
  const CString file = CStringFromPath(GetGroupPath().filename());
  const int boxes[] = {IDC_PURCHASE_1, IDC_PURCHASE_2, IDC_PURCHASE_3, IDC_PURCHASE_4};
  for (int i = 0; i < 4; ++i) SetChecked(boxes[i], IsInPurchaseList(file, firstLogo + i) != 0);
}

// Matches on the logo number and the file name, ignoring the purchase's folder. groupFile must
// itself be a bare name, or nothing matches.
int CDlgNewLogo::IsInPurchaseList(const CString& groupFile, int logo) const {
  for (const SAchatLogo& p : m_purchases)
    if (p.m_logo == logo && FileNamePart(p.m_groupPath).Compare(groupFile) == 0) return 1;
  return 0;
}

void CDlgNewLogo::OnFolderListSelchange() {
  KillTimer(m_blinkTimer);
  m_blinkTimer = 0;
  SetControlText(4332, QText(2995));
  auto* list = static_cast<QListWidget*>(Control(IDC_FOLDER_LIST));
  QListWidgetItem* item = list->currentItem();
  // Each entry carries its folder as item data. With no current entry, or an empty folder, the
  // base folder is used.
  std::filesystem::path folder = item ? PathFromQString(item->data(Qt::UserRole).toString()) : m_baseFolder;
  if (folder.empty()) folder = m_baseFolder;
  logos::CurrentLogoFolder() = folder;
  m_folder = folder;
  ReleaseGroup(true);
  if (m_viewingGroup) OnMenu();
  m_mediaFolder = CStringFromPath(Folders().program / "media");
  ReloadGroupList();
}

// Forgets the open group, so GetGroupPath returns an empty path until one is chosen. The current
// logo folder must be set before this call.
void CDlgNewLogo::ReloadGroupList() {
  m_page = 1;
  m_zoom = 0;
  m_zoomLogo = 1;
  m_curGroup = 0;
  m_groupFile.Empty();
  m_groupLabel.Empty();
  m_rebuildList = 1;
  if (LoadGroupList()) {
    BuildThumbnails();
  } else {
    m_rebuildList = 0;
    m_imageList.clear();
    RebuildListView();
  }
}

void CDlgNewLogo::SelectLogoFolderEntry() {
  auto* list = static_cast<QListWidget*>(Control(IDC_FOLDER_LIST));
  // Without the blocker, setting the row would emit the list's selection signals and run whatever
  // is connected to them.
  QSignalBlocker block(list);
  // The library itself is the list's first entry, whatever its text says in
  // the program's language.
  if (list->count() > 0) list->setCurrentRow(0);
}

// Hides the single-logo controls that ShowZoomedLogoShopControls shows, so it can follow a zoomed
// view.
void CDlgNewLogo::ShowPricedGroupControls() {
  for (int id : {IDC_DELETE, IDC_CREATE, IDC_VIEW_GROUP, IDC_BUY, 4667, IDC_LOGO_PRICE_LABEL, IDC_GROUP_PRICE_BOX,
                 IDC_INFO, IDC_EXPORT, IDC_GROUP_PRICE_EDIT})
    ShowControl(id, false);
  for (int id : {IDC_PURCHASE_1, IDC_PURCHASE_2, IDC_PURCHASE_3, IDC_PURCHASE_4, IDC_PURCHASE_TOTAL, 4494, 4321,
                 IDC_GROUP_PRICE_LABEL, IDC_PURCHASE_GROUP})
    ShowControl(id, true);
}

void CDlgNewLogo::ShowZoomedLogoShopControls() {
  if (!m_pLogo) return;
  for (int id : {IDC_PURCHASE_GROUP, IDC_EXPORT, IDC_GROUP_PRICE_LABEL}) ShowControl(id, false);
  for (int id : {IDC_VIEW_GROUP, IDC_BUY, IDC_LOGO_PRICE_LABEL, IDC_GROUP_PRICE_BOX}) ShowControl(id, true);
  // Two decimals, as every other price ("$12,50" in French).
  SetControlText(IDC_GROUP_PRICE_BOX, QText(wintext::kGroupPrice) + PriceText(m_pLogo->m_groupPrice));
  m_pLogo->CollectPrices();
  // Logo numbers start at 1 and prices at 0, so logo 3 reads index 2. A number below 1 reads the
  // first price, and one past the end counts as 0.0.
  const std::size_t i = static_cast<std::size_t>(std::max(0, m_zoomLogo - 1));
  const double price = i < m_pLogo->m_prices.size() ? m_pLogo->m_prices[i] : 0.0;
  if (price > 0.0) {
    SetControlText(IDC_LOGO_PRICE_LABEL, QText(wintext::kLogoPrice) + QStringLiteral(" ") + PriceText(price));
  } else if (m_searchMode) {
    // A search result without a price offers nothing to buy, so the buying controls shown above
    // are hidden again.
    for (int id : {4350, 4667, IDC_BUY, IDC_PURCHASE_GROUP}) ShowControl(id, false);
  }
}

void CDlgNewLogo::SwitchShopControlsToView() {
  // Only a loaded priced group has shop controls; loading switches them too.
  if (!m_pLogo || !m_groupPriced) return;
  if (m_zoom) {
    ShowZoomedLogoShopControls();
  } else {
    ShowPricedGroupControls();
  }
}

// Takes a number from 1, while GetLogoKeywords counts from 0. The keywords are joined into one
// list row, and without a loaded group the list is shown empty.
void CDlgNewLogo::ShowLogoKeywords(int logo) {
  auto* list = static_cast<QListWidget*>(Control(IDC_KEYWORD_LIST));
  list->clear();
  if (m_pLogo) {
    std::vector<CString> words;
    m_pLogo->GetLogoKeywords(logo - 1, &words);
    CString line;
    for (const CString& w : words) {
      line += w;
      line += "       ";
    }
    list->addItem(Q(line));
  }
  list->show();
}

void CDlgNewLogo::OpenCollectionFolder() {
  if (m_viewingGroup) OnMenu();
  ReleaseGroup(true);
  m_folder = logos::CurrentLogoFolder();
  m_pageCount = 0;
  // ReleaseGroup does not touch the counts, the group sound or its flag, so they are reset here
  // and do not carry over into the new folder.
  m_logoCount = 0;
  m_displayTimes.clear();
  m_sounds.clear();
  m_backgrounds.clear();
  m_groupSound.Empty();
  m_oneSoundForGroup = 0;
  ReloadGroupList();
}

// Indexes 0 to 25 give the letters A to Z, so 2 opens "Guildmark C"; 26 is the "Autre" folder. The
// name keeps the "Guildmark " that GetGroupPath looks for.
void CDlgNewLogo::OnCollectionButton(int index) {
  if (index < 0 || index > 26) return;
  const std::string name = index < 26 ? std::string("Guildmark ") + static_cast<char>('A' + index)
                                      : std::string("Guildmark Autre");
  logos::CurrentLogoFolder() = m_guildmarkFolder / name;
  OpenCollectionFolder();
}

// Returns 0 for file names starting with "zodo" in either case, and 1 for the others, including
// names under four characters.
int CDlgNewLogo::IsLockableGroup(const std::filesystem::path& path) {
  const CString name = CStringFromPath(path.filename());
  return name.GetLength() >= 4 && name.Left(4).CompareNoCase("zodo") == 0 ? 0 : 1;
}

// The window owns the loaded group and the thumbnails through raw pointers, and both are freed
// here whatever the argument. resetModes also stops a running presentation, drops the print marks
// while validation is on, and empties the list widget.
void CDlgNewLogo::ReleaseGroup(bool resetModes) {
  delete m_pLogo;
  m_pLogo = nullptr;
  if (resetModes) {
    if (IsChecked(IDC_PRESENTATION)) {
      KillTimer(m_presentationTimer);
      m_presentationTimer = 0;
    }
    if (IsChecked(IDC_VALIDATION)) {
      m_printMarks.clear();
      m_copies.clear();
    }
    // Clearing the list would otherwise signal a selection change while the group is half
    // released.
    QSignalBlocker block(GroupList());
    GroupList()->clear();
  }
  for (SInfoLogo& g : m_groups) {
    // Must come before m_groups is cleared, which would lose the pointers without freeing the
    // pictures.
    delete g.thumbnail;
    g.thumbnail = nullptr;
  }
  m_groups.clear();
  m_imageList.clear();
  m_sounds.clear();
  m_displayTimes.clear();
  m_backgrounds.clear();
}

void CDlgNewLogo::OnDisplaySwitch() {
  logos::LogoDisplaySwitch() = logos::LogoDisplaySwitch() ? 0 : 1;
  // The box is set from the shared switch rather than read, so the two agree after the toggle.
  SetChecked(IDC_DISPLAY_SWITCH, logos::LogoDisplaySwitch() != 0);
  InvalidateLogoArea();
}

}  // namespace pavrino::app
