// Logo window: making new, empty groups (button "Création" and the callers
// that need a group file), the purchase group, and renaming a group by
// editing its label in the group list.
#include <QFile>
#include <QListWidget>
#include <algorithm>
#include <filesystem>

#include "app/shell/error_log.h"
#include "app/logos/logo_edit_helpers.h"
#include "app/logos/logo_window.h"
#include "app/shell/profile_port.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"

namespace pavrino::app {

using namespace logo_edit;

namespace {

// The error log's line, in the program's language.
constexpr UINT kNotCreatedLog = 96763;

bool Readable(const std::filesystem::path& path) { return QFile(QStringFromPath(path)).open(QIODevice::ReadOnly); }

void EnsureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
}

void SortGroups(CDlgNewLogo& w) {
  std::stable_sort(w.m_groups.begin(), w.m_groups.end(), &CDlgNewLogo::CompareGroupLabels);
}

void ReportNotCreated() {
  ErrorLog::LogError(LoadStringId(kNotCreatedLog).GetString());
  AfxMessageBox(static_cast<UINT>(kGroupNotCreated), MB_OK);
}

}  // namespace

void CDlgNewLogo::OnCreateGroup() {
  CString name("SPic");
  CreateGroup(name, 1, true);
  if (name == "ERROR") return;
  // The new group is the one chosen, as a click on it chooses it: "&Ajouter"
  // fills it next.
  const CString file = FileNameOf(name);
  QListWidget* list = GroupList();
  for (int i = 0; list && i < list->count() && i < static_cast<int>(m_groups.size()); ++i) {
    if (m_groups[static_cast<std::size_t>(i)].file.CompareNoCase(file.str().c_str()) != 0) continue;
    list->setCurrentRow(i);
    list->scrollToItem(list->item(i));
    break;
  }
}

void CDlgNewLogo::CreateGroup(CString& name, int format, bool numbered) {
  m_searchMode = 0;
  const std::filesystem::path folder = logos::CurrentLogoFolder();
  EnsureFolder(folder);

  const CString stem = name;
  int number = 1;
  auto fileFor = [&](int n, bool withNumber) {
    CString f = stem;
    if (withNumber) f += CString(std::to_string(n));
    return f + CString(".pic");
  };
  CString file = fileFor(number, numbered);
  std::filesystem::path path = folder / PathFromCString(file);
  // A name is taken also by a file named in other letter cases (a library
  // copied from a system that does not tell them apart): both would share
  // one label in NomLogo.ini.
  while (Readable(path) || FindPathNoCase(path)) {
    ++number;
    file = fileFor(number, true);
    path = folder / PathFromCString(file);
  }
  if (!numbered) ProgramProfile().WriteString("NomGroupePic", "Dir", file.str());

  name = "ERROR";
  if (!CLogo::CreateEmptyGroupFile(path, format, false)) {
    ReportNotCreated();
    return;
  }
  name = CStringFromPath(path);
  logos::WriteGroupLabel(folder, file, file.str().c_str());
  ProgramProfile().WriteString("Description", "LastGroupe", file.str());
  if (numbered) {
    SInfoLogo entry;
    entry.label = file;
    entry.file = file;
    entry.thumbnail = new QImage(m_defaultThumbnail);
    m_groups.push_back(entry);
    SortGroups(*this);
    ++m_groupCount;
    RebuildGroupListView(*this);
  }
}

int CDlgNewLogo::EnsurePurchaseGroup(const std::filesystem::path& path) {
  m_searchMode = 0;
  EnsureFolder(m_baseFolder);
  if (Readable(path)) return 1;
  if (!CLogo::CreateEmptyGroupFile(path, 0, false)) {
    ReportNotCreated();
    return 0;
  }
  // The purchase group is always labelled under the shop's own name.
  logos::WriteGroupLabel(m_baseFolder, CString("Aspic1.pic"), "Aspic1.pic");
  CLogo::WriteGroupKind(path, 1, false);
  return 1;
}

int CDlgNewLogo::OnBeginlabeleditGroupList(int item) {
  m_editedItem = item;
  return 0;
}

int CDlgNewLogo::OnEndlabeleditGroupList(int item, const CString* newText) {
  if (!newText || newText->IsEmpty()) return 0;
  QListWidget* list = GroupList();
  if (!list || item < 0 || item >= list->count()) return 0;
  const CString current = COf(list->item(item)->text());
  auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const SInfoLogo& g) { return g.label == current; });
  if (it == m_groups.end()) return 0;
  it->label = *newText;
  const CString file = it->file;
  SortGroups(*this);
  logos::WriteGroupLabel(m_folder, file, newText->str().c_str());
  RebuildGroupListView(*this);
  return 0;
}

}  // namespace pavrino::app
