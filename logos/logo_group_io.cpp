#include "logos/logo_group.h"

#include "platform/archive.h"

void CLogo::CLogoLoad(const CString&, int* ok, int* pages, int) {
  if (ok) *ok = 0;
  if (pages) *pages = 0;
}
CLogo* CLogo::CLogoLoadAll(const CString&) { return nullptr; }
int CLogo::ReadGroupHeader(const CString&) { return 0; }
int CLogo::ReadGroupKind(const CString&) { return 0; }
bool CLogo::ReadGroupIndex(const CString&, std::vector<int>*, std::vector<CString>*) { return false; }
int CLogo::IsReadableHeader(int*, CArchive&) { return 0; }
bool CLogo::ReadThumbnail(const CString&, RasterImage*) { return false; }
int CLogo::CreateEmptyGroupFile(const CString&, int, bool) { return 0; }
int CLogo::WriteGroupKind(const CString&, int, bool) { return 0; }
bool CLogo::WriteGroup(CArchive&, bool) { return false; }
bool CLogo::SaveGroupFile(const CString&, bool) { return false; }
bool CLogo::ReadFrom(CArchive&, int, bool) { return false; }
