/*
 * Reads and writes ruler records through CArchive; the list and the single-ruler file share
 * ReadRecord, so both have one field order. Saving and appending both go through WriteList, which
 * builds the whole list in memory before the file is touched. A CException never leaves the
 * reading and writing functions: it becomes false or a shorter list.
 */
#include "raster/tools/scalora_rulers.h"

#include "platform/archive.h"
#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/strings.h"

namespace {

// One ruler record: the tag, then the rest only when the tag is 0.
void ReadRecord(CArchive& ar, SScalora& r) {
  ar >> r.tag;
  if (r.tag != 0) return;
  ar >> r.name >> r.length >> r.unit;
}

void WriteRecord(CArchive& ar, const SScalora& r) {
  // The tag is written as a literal 0, so callers pass only rulers whose tag is 0.
  ar << 0;
  ar << r.name << r.length << r.unit;
}

bool WriteList(const std::filesystem::path& file, const std::vector<SScalora>& rulers, const SScalora* extra) {
  try {
    CMemFile mem;
    {
      CArchive ar(&mem, CArchive::store);
      ar << static_cast<int>(rulers.size() + (extra ? 1 : 0));
      for (const SScalora& r : rulers)
        if (r.tag == 0) WriteRecord(ar, r);
      if (extra && extra->tag == 0) WriteRecord(ar, *extra);
      // The archive buffers its output, so it must be closed before Detach takes the bytes.
      ar.Close();
    }
    const std::vector<BYTE> bytes = mem.Detach();
    WriteBytesAtomically(file, bytes.data(), bytes.size());
    return true;
  } catch (const CException&) {
    return false;
  }
}

}  // namespace

std::vector<SScalora> LoadRulerList(const std::filesystem::path& file) {
  std::vector<SScalora> rulers;
  try {
    CFile f(file, CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&f, CArchive::load, 4096);
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
      SScalora r;
      ReadRecord(ar, r);
      if (r.tag == 0) rulers.push_back(r);
    }
  } catch (const CException&) {
    // Missing or short: what was read stays.
  }
  return rulers;
}

bool SaveRulerList(const std::filesystem::path& file, const std::vector<SScalora>& rulers) {
  return WriteList(file, rulers, nullptr);
}

bool AppendToRulerList(const std::filesystem::path& file, const std::vector<SScalora>& rulers,
                       const SScalora& ruler) {
  return WriteList(file, rulers, &ruler);
}

bool ReadRulerFile(const std::filesystem::path& file, SScalora* ruler) {
  try {
    CFile f(file, CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&f, CArchive::load, 4096);
    // Read into a local first, so a failure half-way leaves the caller's ruler unchanged.
    SScalora r;
    ReadRecord(ar, r);
    *ruler = r;
    return true;
  } catch (const CException&) {
    return false;
  }
}

// Lengths are compared as exact doubles, without a tolerance. An empty list makes every ruler new.
bool IsNewRuler(const std::vector<SScalora>& rulers, const SScalora& ruler) {
  for (const SScalora& r : rulers)
    if (r.name == ruler.name && r.length == ruler.length && r.unit == ruler.unit) return false;
  return true;
}

// The length is stored in inches whatever the unit: 60 cm becomes 60 / 2.54, about 23.62.
std::vector<SScalora> DefaultRulers() {
  return {{LoadStringId(kStrScaloraBlue), 24.0, kScaloraInch, 0},
          {LoadStringId(kStrScaloraRed), 60.0 / 2.54, kScaloraCm, 0}};
}

// Inches and unknown units come back unchanged; 2 feet give 24.
double LengthInInches(double value, int unit) {
  switch (unit) {
    case kScaloraFoot: return value * 12.0;
    case kScaloraCm: return value * 0.39370078740157477;
    case kScaloraMetre: return value * 39.37007874015748;
    default: return value;
  }
}
