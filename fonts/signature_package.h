// Signature packages: one file holding the signatures of many fonts, each
// stored whole as a record behind a table of record offsets, opened for
// reading while the object lives. Font identification reads a letter of
// every record; the maintenance operations add, remove, rename and reorder
// records, each rewriting the package beside itself and renaming the new
// file over it when it is complete.
//
// Layout (little-endian): kind byte ('1'), record count (int32), the record
// offsets from the start of the file (int32 each), the records one after
// another from 5 + 4 x count.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cstring.h"

namespace fonts {

// Messages of the signature writers and of package maintenance; "%1" stands
// for the file or font name.
inline constexpr unsigned kStrTooManySignaturePoints = 91801;  // "Trop de point dans ce fichier ajouter un tarite"
inline constexpr unsigned kStrSignatureNotWritten = 91802;     // "Impossible de creer le fichier de fonte Optimiser"
inline constexpr unsigned kStrFileNotAdded = 91803;            // "Le fichier %1 n'a pu être ajouté, ..."
inline constexpr unsigned kStrReplaceSignature = 91804;        // "Voulez vous remplacer le fichier %1?"
inline constexpr unsigned kStrSignatureNotAdded = 91805;       // "Le fichier %1 n'a pas pu être ajouté, ..."
inline constexpr unsigned kStrFontNameTaken = 91806;           // "Le nom que vous tentez d'assigner est déjà utilisé."

// One identification result: the font, its score (smaller is closer) and
// the offset of its record in the package.
struct ListeFonte {
  ListeFonte() = default;
  ListeFonte(CString n, double s, int o) : name(std::move(n)), score(s), offset(o) {}
  ListeFonte(const ListeFonte&) = default;
  ListeFonte& operator=(const ListeFonte&) = default;
  virtual ~ListeFonte() = default;
  CString name;
  double score = 0;
  int offset = 0;
};

class CListeFontFile {
 public:
  struct Entry {
    int id = 0;      // position of the record in the offset table
    int offset = 0;  // from the start of the file
    int size = 0;    // bytes
    CString name;    // the font name of the record
  };

  CListeFontFile() = default;
  virtual ~CListeFontFile();
  CListeFontFile(const CListeFontFile&) = delete;
  CListeFontFile& operator=(const CListeFontFile&) = delete;

  // Opens the package; one that does not exist is created empty. A package
  // whose table does not fit its file is read as empty and left as it is
  // (IsDamaged). Always true.
  bool Open(const std::filesystem::path& path);
  bool Reopen(const std::filesystem::path& path);

  std::uint8_t GetKind() const { return m_kind; }
  int GetCount() const { return m_count; }
  CString GetPath() const { return CString::FromUtf8(m_path.string()); }
  const std::filesystem::path& Path() const { return m_path; }
  int GetPackageLength() const { return m_length; }
  int GetRecordOffset(int position) const;
  int GetRecordSize(int position) const;
  const std::vector<Entry>& Entries() const { return m_entries; }
  bool IsEmpty() const { return m_empty != 0; }
  bool IsDamaged() const { return m_damaged; }

  int FindByName(const CString& name) const;
  bool Contains(const CString& name) const { return FindByName(name) != -1; }
  // The font names of the index, in index order; false (and nothing) for an
  // empty package.
  bool ListNames(std::vector<CString>& names) const;
  bool ReadRecordHeader(int position, std::int16_t& length, CString& characters, CString& text,
                        std::vector<std::uint32_t>& offsets);

  // Maintenance.
  bool AddSignature(const std::filesystem::path& path);
  bool AddSignatures(const std::vector<std::filesystem::path>& paths);
  bool RemoveRecord(int position);
  // False (after its message) when another record already has the name.
  bool EditRecordText(int position, const CString& name, const CString& seller, const CString& web,
                      const CString& price);
  void SortBySize();
  void RewriteInEntryOrder();
  void RebuildIndex(const std::vector<int>& ids);
  void LoadNames();

  // The open package, for the readers of records.
  std::istream& File() { return m_file; }

  // The parts of a signature file's head: L, the characters, the text.
  struct SignatureHead {
    std::int16_t length = 0;
    std::string characters;
    std::string text;
    bool ok = false;
  };
  static SignatureHead ReadSignatureHead(std::istream& in, int minLength, int maxLength, int minText, int maxText);

 private:
  void Close();
  // The records' bytes in offset-table order.
  std::vector<std::string> ReadRecords();
  // Writes kind, count, offsets and records beside the package and renames
  // the result over it, then opens it again. False when nothing changed.
  bool Replace(const std::vector<std::string>& records);
  std::string RecordBytes(int id);
  bool ReadTable(std::vector<std::int32_t>& offsets);

  std::filesystem::path m_path;
  std::uint8_t m_empty = 1;
  int m_count = 0;
  std::vector<Entry> m_entries;
  std::uint8_t m_kind = '1';
  std::ifstream m_file;
  int m_length = 0;
  bool m_damaged = false;
};

}  // namespace fonts
