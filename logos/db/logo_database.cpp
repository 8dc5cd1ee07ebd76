#include "logos/db/logo_database.h"
namespace logos {
CString LogoDatabasePath(const CString& folder) { return folder + "/" + kLogoDatabaseFile; }
bool EnsureLogoDatabase(const CString&, CString*) { return false; }
bool IsGlazmorFolder(const CString&) { return false; }
int AddLogoToDatabase(const CString&, const CString&, int, const std::vector<CString>&, bool) { return -1; }
int AddLogoToDatabase(const CString&, const CString&, int, const std::vector<CString>&, bool, CString*) { return -1; }
int DeleteLogoRecords(const CString&, const CString&, int) { return -1; }
int DeleteLogoRecords(const CString&, const CString&, int, CString*) { return -1; }
int DeleteGroupRecords(const CString&, const CString&) { return -1; }
int DeleteGroupRecords(const CString&, const CString&, CString*) { return -1; }
CRSKeyWord::CRSKeyWord(const CString& folder) : m_folder(folder) {}
CRSKeyWord::~CRSKeyWord() = default;
bool CRSKeyWord::Open() { return false; }
bool CRSKeyWord::IsOpen() const { return false; }
void CRSKeyWord::Close() {}
int CRSKeyWord::SearchKeywords(std::vector<CString>*, const std::vector<CString>&, std::vector<unsigned>*, bool, const std::vector<CString>&) { return -1; }
int CRSKeyWord::FindLogoNumbers(const std::vector<CString>&, std::vector<unsigned>*, bool, const std::vector<CString>&, bool) { return -1; }
int CRSKeyWord::SearchFolders(std::vector<CString>*, std::vector<unsigned>*, const std::vector<CString>&) { return -1; }
int CRSKeyWord::Fail(const CString& text) { m_lastError = text; return -1; }
CRSDKeyWord::CRSDKeyWord(const CString&) {}
CRSDKeyWord::~CRSDKeyWord() = default;
bool CRSDKeyWord::IsOpen() const { return false; }
void CRSDKeyWord::Close() {}
int CRSDKeyWord::Fetch(int, std::vector<CString>*) { return 0; }
CRSLogoDef::CRSLogoDef(const CString&) {}
CRSLogoDef::~CRSLogoDef() = default;
bool CRSLogoDef::IsOpen() const { return false; }
void CRSLogoDef::Close() {}
int CRSLogoDef::QueryByNumbers(const std::vector<int>&, std::vector<unsigned>*, std::vector<CString>*) { return 0; }
}  // namespace logos
