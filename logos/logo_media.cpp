// Media file layout (archive): int version (3); count of backgrounds, each
// fifteen ints; int one-sound-for-the-group flag; string group sound; count
// of the non-empty logo sounds, each int index and string file; count of
// display times, each int (milliseconds).
#include "logos/logo_media.h"

#include <algorithm>
#include <cstring>

#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"

namespace logos {

Def_BackGround Def_BackGround::Default() {
  return Def_BackGround{{0, 1002, 0xFFFFFF, 0, 256, 1000, 150, 10, 1, 1, 0, 0xFFFFFF, 1, 128, 0xCC0020}};
}

bool Def_BackGround::operator==(const Def_BackGround& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }

std::filesystem::path MediaPathFor(const std::filesystem::path& groupPath) {
  std::filesystem::path media = groupPath;
  media.replace_extension(".msc");
  // A library copied from a system that does not tell letter cases apart
  // may hold it as "G.MSC": that file is the group's own.
  std::error_code ec;
  if (!std::filesystem::exists(media, ec))
    if (auto found = FindPathNoCase(media)) return *found;
  return media;
}

namespace {

void SizeToCount(GroupMedia* m, int count) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, count));
  m->displayTimes.resize(n, kDefaultDisplayTime);
  m->sounds.resize(n);
  m->backgrounds.resize(n, Def_BackGround::Default());
}

void Read(CArchive& ar, int logoCount, GroupMedia* m) {
  int version = 0;
  ar >> version;
  if (version != kGroupMediaVersion) throw CArchiveException(CArchiveException::badSchema);
  ULONGLONG n = ar.ReadCount();
  ar.CheckCount(n, sizeof(Def_BackGround));
  m->backgrounds.resize(static_cast<std::size_t>(n));
  for (auto& b : m->backgrounds)
    for (int& v : b.v) ar >> v;
  ar >> m->oneSoundForGroup;
  ar >> m->groupSound;
  n = ar.ReadCount();
  ar.CheckCount(n, 5);
  for (ULONGLONG i = 0; i < n; ++i) {
    int index = 0;
    CString file;
    ar >> index >> file;
    // A sound of a logo the group does not hold is dropped.
    if (index < 0 || index >= logoCount) continue;
    if (static_cast<std::size_t>(index) >= m->sounds.size()) m->sounds.resize(static_cast<std::size_t>(index) + 1);
    m->sounds[static_cast<std::size_t>(index)] = file;
  }
  n = ar.ReadCount();
  ar.CheckCount(n, sizeof(int));
  m->displayTimes.resize(static_cast<std::size_t>(n));
  for (int& t : m->displayTimes) ar >> t;
}

}  // namespace

bool LoadGroupMedia(const std::filesystem::path& groupPath, int logoCount, GroupMedia* out) {
  if (!out) return false;
  *out = GroupMedia();
  bool ok = false;
  try {
    CFile file;
    if (file.Open(MediaPathFor(groupPath), CFile::modeRead | CFile::typeBinary) && file.GetLength() > 0) {
      CArchive ar(&file, CArchive::load);
      GroupMedia read;
      Read(ar, logoCount, &read);
      *out = std::move(read);
      ok = true;
    }
  } catch (const CException&) {
    *out = GroupMedia();
  }
  // Lists longer than the group are cut, shorter ones completed.
  out->displayTimes.resize(std::min<std::size_t>(out->displayTimes.size(), std::max(0, logoCount)));
  out->sounds.resize(std::min<std::size_t>(out->sounds.size(), std::max(0, logoCount)));
  out->backgrounds.resize(std::min<std::size_t>(out->backgrounds.size(), std::max(0, logoCount)));
  SizeToCount(out, logoCount);
  return ok;
}

bool SaveGroupMedia(const std::filesystem::path& groupPath, const GroupMedia& m) {
  try {
    WriteFileAtomically(MediaPathFor(groupPath), [&](CFile& file) {
      CArchive ar(&file, CArchive::store);
      ar << kGroupMediaVersion;
      ar.WriteCount(m.backgrounds.size());
      for (const auto& b : m.backgrounds)
        for (int v : b.v) ar << v;
      ar << m.oneSoundForGroup;
      ar << m.groupSound;
      std::size_t sounds = 0;
      for (const auto& s : m.sounds) sounds += s.IsEmpty() ? 0 : 1;
      ar.WriteCount(sounds);
      for (std::size_t i = 0; i < m.sounds.size(); ++i)
        if (!m.sounds[i].IsEmpty()) ar << static_cast<int>(i) << m.sounds[i];
      ar.WriteCount(m.displayTimes.size());
      for (int t : m.displayTimes) ar << t;
      ar.Close();
    });
    return true;
  } catch (const CException&) {
    return false;
  }
}

}  // namespace logos
