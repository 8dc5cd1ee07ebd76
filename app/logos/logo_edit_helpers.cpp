/*
 * Small shared steps for the logo window's commands, working directly on the public members of
 * CDlgNewLogo. They compare and shorten group paths, decide whether a group is locked, build a
 * logo from the selected elements, and keep the group list and the media lists in step with the
 * window's data. Functions that refill the list widget block its signals, so a rebuild does not
 * count as a choice by the user.
 */
#include "app/logos/logo_edit_helpers.h"

#include <QListWidget>
#include <algorithm>

#include "app/logos/logo_window.h"
#include "document/doc.h"
#include "elements/shape.h"
#include "fonts/selection_helpers.h"
#include "logos/logo_group.h"
#include "logos/logo_media.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "raster/picture.h"

namespace pavrino::app::logo_edit {

QString QOf(const CString& s) { return ToQString(s); }
CString COf(const QString& s) { return FromQString(s); }

// Cuts after the last separator of either kind: "Pic\a/b.x" gives "b.x", and a path ending in a
// separator gives an empty string.
CString FileNameOf(const CString& path) {
  const std::string s = path.str();
  const auto cut = s.find_last_of("/\\");
  return cut == std::string::npos ? path : CString(s.substr(cut + 1));
}

// Compares byte by byte. The casts to unsigned char are needed because tolower is undefined for
// negative char values, which accented letters can give.
bool StartsWithNoCase(const CString& text, const char* prefix) {
  const std::string t = text.str(), p = prefix;
  if (t.size() < p.size()) return false;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(t[i])) != std::tolower(static_cast<unsigned char>(p[i]))) return false;
  return true;
}

// An empty part matches nothing here, although find would report it at position 0.
bool ContainsText(const CString& text, const CString& part) {
  return !part.IsEmpty() && text.str().find(part.str()) != std::string::npos;
}

// The comparison is purely textual and does not touch the disk. With base "/pic", "/pic/a/b.x"
// gives "a/b.x", while "/other/b.x" gives "../other/b.x" and falls back to the group file name.
CString DatabaseName(const CDlgNewLogo& w, const std::filesystem::path& path) {
  if (!w.m_baseFolder.empty()) {
    const std::filesystem::path relative = path.lexically_relative(w.m_baseFolder);
    if (!relative.empty() && relative != "." && *relative.begin() != "..")
      return CStringFromPath(relative.generic_string());
  }
  return w.m_groupFile;
}

// The medium folder is searched for anywhere in the path. The empty test matters, since an empty
// string would be found in every path.
bool LockedOnMedium(const CDlgNewLogo& w, const std::filesystem::path& path) {
  const std::string medium = w.m_guildmarkFolder.generic_string();
  return w.m_guildmarkOnMedium && !medium.empty() && path.generic_string().find(medium) != std::string::npos;
}

// The kind is read from the group only when its path is of a lockable sort.
bool LockedByKind(const std::filesystem::path& path) {
  return CDlgNewLogo::IsLockableGroup(path) != 0 && CLogo::ReadGroupKind(path) != 0;
}

void ShowLocked() { AfxMessageBox(static_cast<UINT>(kLockedMessage), MB_OK); }

// The caller owns the result. Erased elements may still carry the selected flag, so both flags are
// tested.
EPicture* LogoFromSelection(SDoc* doc) {
  if (!doc) return nullptr;
  EPicture* logo = nullptr;
  if (fonts::IsSinglePictureSelected(*doc)) {
    for (SElem* e : doc->m_elements) {
      if (e->m_selected && !e->m_erased) {
        logo = dynamic_cast<EPicture*>(e->Clone());
        break;
      }
    }
  } else {
    logo = new EPicture(0);
    for (SElem* e : doc->m_elements)
      if (e->m_selected && !e->m_erased) logo->AddElement(e, nullptr);
  }
  if (logo && logo->GetCount() == 0) {
    delete logo;
    return nullptr;
  }
  return logo;
}

// The second recalculation is needed because clearing m_ownGradientRect comes after the first.
// Nested pictures and bitmaps are left as they are.
void FinishLogo(EPicture* logo) {
  logo->RecalcBounds(0);
  for (int i = 0; i < logo->GetCount(); ++i) {
    SElem* child = logo->GetAt(i);
    if (child->IsBitmap() || child->IsPicture()) continue;
    if (auto* shape = dynamic_cast<EShape*>(child)) shape->m_ownGradientRect = 0;
  }
  logo->RecalcBounds(0);
}

// m_imageList gets one picture per group, but items are made for at most m_groupCount of them, so
// row i, image i and group i stay aligned.
void RebuildGroupListView(CDlgNewLogo& w) {
  QListWidget* list = w.GroupList();
  if (!list) return;
  w.m_imageList.clear();
  for (const auto& g : w.m_groups) w.m_imageList.push_back(g.thumbnail ? *g.thumbnail : w.m_defaultThumbnail);
  const QSignalBlocker block(list);
  list->clear();
  const int shown = std::min<int>(w.m_groupCount, static_cast<int>(w.m_groups.size()));
  for (int i = 0; i < shown; ++i) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(w.m_imageList[i])), QOf(w.m_groups[i].label), list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  // The group the commands work on stays the one the list shows chosen,
  // wherever the sort put it.
  ShowCurrentGroupChosen(w);
}

// File names are compared without case. When no shown row matches, the selection and m_curGroup
// stay unchanged.
void ShowCurrentGroupChosen(CDlgNewLogo& w) {
  QListWidget* list = w.GroupList();
  if (!list || w.m_groupFile.IsEmpty()) return;
  const int shown = std::min<int>(list->count(), static_cast<int>(w.m_groups.size()));
  for (int i = 0; i < shown; ++i) {
    if (w.m_groups[static_cast<std::size_t>(i)].file.CompareNoCase(w.m_groupFile.str().c_str()) != 0) continue;
    const QSignalBlocker block(list);
    list->setCurrentRow(i);
    list->scrollToItem(list->item(i));
    w.m_curGroup = i;
    return;
  }
}

// A negative count is read as 0 logos.
void LoadMediaInto(CDlgNewLogo& w, const std::filesystem::path& groupPath, int logos) {
  logos::GroupMedia m;
  logos::LoadGroupMedia(groupPath, std::max(0, logos), &m);
  w.m_displayTimes = m.displayTimes;
  w.m_sounds = m.sounds;
  w.m_backgrounds = m.backgrounds;
  w.m_groupSound = m.groupSound;
  w.m_oneSoundForGroup = m.oneSoundForGroup;
}

bool SaveMediaOrReadBack(CDlgNewLogo& w, const std::filesystem::path& groupPath, int logos) {
  if (w.SaveGroupMedia(groupPath)) return true;
  LoadMediaInto(w, groupPath, logos);
  return false;
}

// With a sound of 2.5 seconds, a display time of 2000 becomes 2600, while 2500 or 3000 is kept.
int FirstShowPeriod(int displayTime, double soundSeconds) {
  const int s = static_cast<int>(soundSeconds * 1000.0);
  return displayTime < s ? s + 100 : displayTime;
}

}  // namespace pavrino::app::logo_edit
