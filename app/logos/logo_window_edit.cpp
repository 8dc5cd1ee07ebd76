// Logo window: the drawing's selection added as the last logo of the current
// group ("&Ajouter") or inserted at a typed position ("&Insérer"), and the
// current logo, page or group erased ("&Effacer"). The group file, its media
// file and, while the database upkeep is on, the logo database stay in step.
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <algorithm>
#include <filesystem>

#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_keyword_pick.h"
#include "app/logos/logo_question.h"
#include "app/logos/logo_window.h"
#include "app/logos/logo_window_util.h"
#include "app/shell/qtext.h"
#include "document/doc.h"
#include "logos/db/logo_database.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "logos/logo_media.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "raster/picture.h"
#include "view/view.h"

namespace pavrino::app {

using namespace logo_edit;

namespace {

// "The group of logos cannot be saved to < %s >..."
constexpr unsigned kStrGroupNotWritten = 97742;

SDoc* DocumentOf(SView* view) { return view ? view->GetDocument() : nullptr; }

void AppendDefaultMedia(CDlgNewLogo& w) {
  w.m_sounds.emplace_back();
  w.m_displayTimes.push_back(logos::kDefaultDisplayTime);
  w.m_backgrounds.push_back(logos::Def_BackGround::Default());
}

void InsertDefaultMedia(CDlgNewLogo& w, int index) {
  auto at = [index](auto& v) { return v.begin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(v.size())); };
  w.m_sounds.insert(at(w.m_sounds), CString());
  w.m_displayTimes.insert(at(w.m_displayTimes), logos::kDefaultDisplayTime);
  w.m_backgrounds.insert(at(w.m_backgrounds), logos::Def_BackGround::Default());
}

template <class V>
void EraseAt(V& v, int index) {
  if (index >= 0 && index < static_cast<int>(v.size())) v.erase(v.begin() + index);
}

// The group list's picture of the group at `path` read again from its file
// (the default picture when the file has none).
void ShowGroupPicture(CDlgNewLogo& w, const std::filesystem::path& path) {
  const CString file = CStringFromPath(path.filename());
  for (std::size_t i = 0; i < w.m_groups.size(); ++i) {
    CDlgNewLogo::SInfoLogo& g = w.m_groups[i];
    if (g.file.CompareNoCase(file.str().c_str()) != 0) continue;
    QImage picture;
    if (!w.ReadGroupThumbnail(g.file, &picture)) picture = w.m_defaultThumbnail;
    if (g.thumbnail)
      *g.thumbnail = picture;
    else
      g.thumbnail = new QImage(picture);
    if (i < w.m_imageList.size()) w.m_imageList[i] = picture;
    if (QListWidgetItem* item = w.GroupList()->item(static_cast<int>(i)))
      item->setIcon(QIcon(QPixmap::fromImage(picture)));
    return;
  }
}

// Writes the group back; when its first logo changed, the group's picture is
// made again from it and the list shows it (an empty group's first logo
// would otherwise keep the default picture for ever). A file that cannot be
// written (a read-only folder, a full disk) keeps its logos and the user is
// told, naming it; false then.
bool WriteGroup(CDlgNewLogo& w, CLogo& group, const std::filesystem::path& path, bool firstLogoChanged) {
  if (!group.SaveGroupFile(path, firstLogoChanged)) {
    QString text = QText(kStrGroupNotWritten);
    text.replace(QStringLiteral("%s"), QStringFromPath(path));
    AfxMessageBox(logowin::C(text), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (firstLogoChanged) ShowGroupPicture(w, path);
  return true;
}

// After adding or inserting (done on a group object of their own), the group
// the window shows is read again at the next paint, so that the window shows
// what the file holds and a later erasing does not write back the old logos.
void FollowGroupFile(CDlgNewLogo& w, int logoCount, int insertedAt) {
  if (!w.m_viewingGroup || w.m_searchMode) return;
  delete w.m_pLogo;
  w.m_pLogo = nullptr;
  w.m_logoCount = logoCount;
  if (!w.m_copies.empty()) {
    const auto at = std::min<std::size_t>(static_cast<std::size_t>(insertedAt), w.m_copies.size());
    w.m_copies.insert(w.m_copies.begin() + static_cast<std::ptrdiff_t>(at), 0);
  }
  w.UpdatePageButtons();
  w.InvalidateLogoArea();
}

CString KeywordText(const std::vector<CString>& words) {
  CString text;
  for (const CString& w : words) text += w + CString(",");
  return text;
}

}  // namespace

void CDlgNewLogo::OnAddLogo() { AddSelectionToGroup({}, 0); }

int CDlgNewLogo::AddSelectionToGroup(const std::vector<CString>& keywords, int askKeywords) {
  const std::filesystem::path path = GetGroupPath();
  if (path.empty()) return 0;
  const CString dbName = DatabaseName(*this, path);
  if (LockedOnMedium(*this, path) || LockedByKind(path)) {
    ShowLocked();
    return 0;
  }
  CLogo group;
  int ok = 0, pages = 0;
  group.CLogoLoad(path, &ok, &pages, -1);
  if (!ok) return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  const int readSize = ec ? static_cast<int>(group.m_fileSize) : static_cast<int>(size);

  EPicture* logo = LogoFromSelection(DocumentOf(m_pView));
  if (!logo) return readSize;

  const int before = group.GetLogoCount();
  std::vector<CString> words = keywords;
  int k = 0;
  if ((askKeywords & 0xFF) == 0) {
    k = static_cast<int>(words.size());
  } else if (m_dbUpkeep) {
    k = AskLogoKeywords(this, logos::CurrentLogoFolder(), &words);
  }
  group.InsertKeywordCount(-1, k);
  if (k > 0) {
    group.InsertKeywords(-1, std::vector<CString>(words.begin(), words.begin() + std::min<int>(k, static_cast<int>(words.size()))));
    if (m_dbUpkeep) logos::AddLogoToDatabase(logos::CurrentLogoFolder(), dbName, before + 1, words, false);
  }

  FinishLogo(logo);
  group.AppendLogo(logo);
  // The presentation gains the logo's entries once the group file holds it.
  LoadMediaInto(*this, path, before);
  if (WriteGroup(*this, group, path, before == 0)) {
    AppendDefaultMedia(*this);
    SaveMediaOrReadBack(*this, path, before + 1);
    FollowGroupFile(*this, group.GetLogoCount(), before);
  }
  return readSize;
}

void CDlgNewLogo::OnInsertLogo() {
  const std::filesystem::path path = GetGroupPath();
  const CString dbName = DatabaseName(*this, path);
  if (LockedOnMedium(*this, path)) {
    ShowLocked();
    return;
  }
  if (path.empty()) return;
  if (LockedByKind(path)) {
    ShowLocked();
    return;
  }
  int n = 1;
  if (!AskLogoNumber(this, kAskPosition, &n) || n <= 0) return;

  CLogo group;
  int ok = 0, pages = 0;
  group.CLogoLoad(path, &ok, &pages, -1);
  if (!ok) return;
  const int count = group.GetLogoCount();
  const bool append = count < n;

  EPicture* logo = LogoFromSelection(DocumentOf(m_pView));
  if (!logo) return;

  std::vector<CString> words;
  int k = 0;
  if (m_dbUpkeep) {
    k = AskLogoKeywords(this, m_baseFolder, &words);
    logo->m_desc3 = KeywordText(words);
  }

  if (append) {
    group.InsertKeywordCount(-1, k);
    if (k > 0 && m_dbUpkeep) {
      group.InsertKeywords(-1, words);
      logos::AddLogoToDatabase(m_baseFolder, dbName, count + 1, words, false);
    }
  } else {
    group.InsertKeywordCount(n - 1, k);
    if (m_dbUpkeep) {
      if (k > 0) {
        int at = 0;
        for (int i = 0; i < n - 1; ++i) at += group.GetKeywordCount(i);
        group.InsertKeywords(at, words);
      }
      logos::AddLogoToDatabase(m_baseFolder, dbName, n, k > 0 ? words : std::vector<CString>{}, true);
    }
  }

  FinishLogo(logo);
  if (append) {
    group.AppendLogo(logo);
  } else {
    int pos = group.GetFirstLogoPosition();
    for (int i = 0; i < n - 1 && pos >= 0; ++i) group.GetNextLogo(pos);
    group.InsertLogoBefore(pos < 0 ? count : pos, logo);
  }
  // The presentation gains the logo's entries once the group file holds it:
  // a group left as it was keeps its presentation in step with its logos.
  LoadMediaInto(*this, path, count);
  if (!WriteGroup(*this, group, path, count == 0 || n == 1)) return;
  if (append)
    AppendDefaultMedia(*this);
  else
    InsertDefaultMedia(*this, n - 1);
  SaveMediaOrReadBack(*this, path, count + 1);
  FollowGroupFile(*this, group.GetLogoCount(), append ? count : n - 1);
}

void CDlgNewLogo::OnDeleteLogo() {
  const std::filesystem::path path = GetGroupPath();
  if (path.empty()) return;
  const CString dbName = DatabaseName(*this, path);
  if (LockedOnMedium(*this, path)) {
    ShowLocked();
    return;
  }
  if (LockedByKind(path)) {
    std::error_code ec;
    const bool empty = std::filesystem::file_size(path, ec) == 0 && !ec;
    if (!empty && !m_silent) {
      ShowLocked();
      return;
    }
  }

  if (m_viewingGroup) {
    // Search results are copies gathered from several groups, not the
    // group file: erasing there would write them over it.
    if (m_searchMode) return;
    if (!m_silent) {
      const int ask = m_zoom ? kAskEraseLogo : kAskErasePage;
      if (AfxMessageBox(static_cast<UINT>(ask), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    if (!m_pLogo) LoadCurrentGroup();
    if (m_zoom) {
      EraseAt(m_sounds, m_zoomLogo - 1);
      EraseAt(m_displayTimes, m_zoomLogo - 1);
      EraseAt(m_backgrounds, m_zoomLogo - 1);
      if (m_dbUpkeep) logos::DeleteLogoRecords(m_baseFolder, dbName, m_zoomLogo);
    } else {
      const int first = (m_page - 1) * logos::LOGOS_PER_PAGE;
      // Every logo of the page loses its own records; the positions after
      // the page are put right by the database rebuild.
      for (int i = 0; i < logos::LOGOS_PER_PAGE && first < m_logoCount; ++i) {
        if (m_dbUpkeep) logos::DeleteLogoRecords(m_baseFolder, dbName, first + 1 + i);
        EraseAt(m_sounds, first);
        EraseAt(m_displayTimes, first);
        EraseAt(m_backgrounds, first);
        --m_logoCount;
      }
    }
    const bool firstLogoGoes = m_zoom ? m_zoomLogo == 1 : m_page == 1;
    if (!m_pLogo || !m_pLogo->DeleteLogos(m_zoom ? m_zoomLogo : m_page, m_zoom != 0)) {
      SaveMediaOrReadBack(*this, path, static_cast<int>(m_displayTimes.size()));
      return;
    }
    // The presentation follows the logos only once the group file holds
    // them: a group that cannot be written keeps its logos, and the window
    // shows them again with the presentation the file still holds.
    if (!WriteGroup(*this, *m_pLogo, path, firstLogoGoes)) {
      LoadCurrentGroup();
      LoadMediaInto(*this, path, m_logoCount);
      UpdatePageButtons();
      InvalidateLogoArea();
      return;
    }
    SaveMediaOrReadBack(*this, path, m_pLogo->GetLogoCount());
    if (m_zoom) {
      --m_logoCount;
      if (m_logoCount < m_zoomLogo) --m_zoomLogo;
    } else {
      m_logoCount = m_pLogo->GetLogoCount();
      const int pages = std::max(1, m_logoCount / logos::LOGOS_PER_PAGE);
      if (pages < m_page) m_page = pages;
    }
    UpdatePageButtons();
    InvalidateLogoArea();
    if (m_logoCount == 0) OnMenu();
    return;
  }

  if (m_groupFile.IsEmpty()) return;
  const int answer = AfxMessageBox(static_cast<UINT>(kAskEraseGroup), MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES && !m_silent) return;
  auto it = std::find_if(m_groups.begin(), m_groups.end(),
                         [&](const SInfoLogo& g) { return g.file.CompareNoCase(m_groupFile.str().c_str()) == 0; });
  if (it == m_groups.end()) return;
  const std::filesystem::path groupPath = logos::CurrentLogoFolder() / PathFromCString(m_groupFile);
  if (m_dbUpkeep) logos::DeleteGroupRecords(m_baseFolder, dbName);
  std::error_code ec;
  std::filesystem::remove(groupPath, ec);
  std::filesystem::remove(logos::MediaPathFor(groupPath), ec);
  logos::WriteGroupLabel(m_folder, m_groupFile, nullptr);
  delete it->thumbnail;
  m_groups.erase(it);
  --m_groupCount;
  // The group is gone: none is chosen until the user chooses one.
  m_groupFile.Empty();
  m_groupLabel.Empty();
  m_curGroup = 0;
  SetCaption(CString());
  RebuildGroupListView(*this);
}

int CDlgNewLogo::AddSelectionToGlazmorGroup() { return 0; }

int CDlgNewLogo::AddSelectionWithKeywords(const std::vector<CString>& keywords, int kind) {
  return AddSelectionToGroup(keywords, kind);
}

}  // namespace pavrino::app
