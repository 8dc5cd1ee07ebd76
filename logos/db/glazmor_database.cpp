#include "logos/db/glazmor_database.h"
namespace logos {
CString GlazmorPatternFolder(const CString& lib) { return lib + "/Glazmor/"; }
int GlazmorTypeCode(const CString&) { return -1; }
GlazmorDataBase::GlazmorDataBase(const CString& f) : m_folder(f) {}
GlazmorDataBase::~GlazmorDataBase() = default;
CString GlazmorDataBase::DatabasePath() const { return m_folder + kGlazmorDatabaseFile; }
bool GlazmorDataBase::Open() { return false; }
bool GlazmorDataBase::IsOpen() const { return false; }
bool GlazmorDataBase::Requery() { return false; }
void GlazmorDataBase::Close() {}
bool GlazmorDataBase::Delete() { return false; }
CString GlazmorDataBase::FilterText() const { return CString(); }
bool GlazmorDataBase::GetYears(std::vector<CString>*) { return false; }
bool GlazmorDataBase::GetMakes(std::vector<CString>*) { return false; }
bool GlazmorDataBase::GetAllModels(std::vector<CString>*) { return false; }
int GlazmorDataBase::FindPattern(const CString&, const CString&, const CString&, CString*, int*, CString*, CString*, int*) { return 0; }
int GlazmorDataBase::ReplaceWithNewDatabase(const std::vector<CString>&, const std::vector<CString>&, const std::vector<CString>&, const std::vector<CString>&, const std::vector<int>&, const std::vector<int>&, const std::vector<CString>&, const std::vector<CString>&) { return 0; }
bool GlazmorDataBase::AddRow(const GlazmorRow&) { return false; }
bool GlazmorDataBase::OpenConnection() { return false; }
bool GlazmorDataBase::Distinct(const char*, std::vector<CString>*) { return false; }
}  // namespace logos
