#include "logos/logo_group.h"

#include "raster/picture.h"

CLogo::CLogo() = default;
CLogo::~CLogo() { Clear(); }
void CLogo::Clear() {
  for (EPicture* p : m_logos) delete p;
  m_logos.clear();
}
SElem* CLogo::find(int, int) const { return nullptr; }
SElem* CLogo::GetLogoAt(int) const { return nullptr; }
int CLogo::AppendLogo(EPicture*) { return -1; }
EPicture* CLogo::GetNextLogo(int& pos) const {
  if (pos < 0) throw std::invalid_argument("logo position");
  return nullptr;
}
void CLogo::InsertLogoBefore(int, EPicture*) {}
int CLogo::DeleteLogos(int, bool) { return 0; }
bool CLogo::InsertLogoIntoDocument(int, int, SDoc*) { return false; }
void CLogo::CollectPrices() {}
bool CLogo::HasKeywords(int) const { return false; }
CString CLogo::GetReference() const { return CString(); }
void CLogo::InsertKeywordCount(int, int) {}
void CLogo::InsertKeywords(int, const std::vector<CString>&) {}
int CLogo::GetKeywordCount(int) const { return 0; }
void CLogo::GetLogoKeywords(int, std::vector<CString>* out) const { out->clear(); }
void CLogo::RefreshThumbnail() {}
int CLogo::KeyToLogoPosition(int) { return -1; }
