// The spell checker: Hunspell's dictionary of the program's language plus
// the words the user added, kept one a line (UTF-8) in a plain list in the
// dictionary folder (or in the user's own folder when that one cannot be
// written). Texts come and go in Windows-1252, as the program keeps
// them; Hunspell is spoken to in its dictionary's own encoding.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cstring.h"

class Hunspell;

namespace lexiform {

// A word of a text: its first byte and its length, in the Windows-1252 text.
struct WordSpan {
  int start = 0;
  int length = 0;
};

// The words of a text to check: runs of letters, an apostrophe (' or the
// typographic one) between two letters kept inside the word ("l'orthographe").
// Runs holding a digit ("A4", "3e") are passed over.
std::vector<WordSpan> WordsOf(const CString& text);

// Whether each character of the UTF-8 text has a Windows-1252 byte.
bool FitsWindows1252(const std::string& utf8);

// The name of the user's own word list in the dictionary folder.
inline constexpr const char* kUserWordsFile = "mots-ajoutes.txt";

class Speller {
 public:
  // Says something to the user (the damaged word list); defaults to a
  // message box.
  using Notice = std::function<void(const CString&)>;

  Speller();
  ~Speller();
  Speller(const Speller&) = delete;
  Speller& operator=(const Speller&) = delete;

  // Opens the dictionary of the language ("fr" or "en") from the system's
  // Hunspell folders (or `dictionaries` when given) and the user's lists: the
  // one in `folder` and, when `userFolder` is given, the user's own one
  // there, whose words join the folder's. False when no dictionary of that
  // language is found. A dictionary already open is kept while its files are
  // the same ones, unchanged: only the lists are read again.
  bool Open(const std::string& language, const std::filesystem::path& folder,
            const std::filesystem::path& dictionaries = {}, const std::filesystem::path& userFolder = {});
  // Why the last Open failed, and the dictionary it found damaged.
  enum class Fault { kNone, kMissing, kDamaged };
  Fault LastFault() const { return m_fault; }
  const std::filesystem::path& DamagedDictionary() const { return m_damaged; }
  void SetNotice(Notice notice) { m_notice = std::move(notice); }

  // A word (Windows-1252) the dictionary or the user's lists accept.
  bool Check(const CString& word) const;
  // Hunspell's suggestions that Windows-1252 can hold, in its order, written
  // in the word's capitals: a sign lettered all in capitals or with a
  // capital first letter gets its suggestions so.
  std::vector<CString> Suggest(const CString& word) const;
  // Adds the word to the user's list and writes the list (atomically): the
  // folder's list, or the one of the user's folder when the folder's cannot
  // be written. A list that is there but cannot be read is never written
  // over. False when the word could not be written (it is still accepted in
  // this session).
  bool AddUserWord(const CString& word);
  std::filesystem::path UserWordsPath() const { return m_folder / kUserWordsFile; }
  // The list of the user's folder; empty when none was given.
  std::filesystem::path PrivateWordsPath() const;

  // How many times a dictionary was read from its files, over all spellers.
  static int DictionaryReads();

 private:
  // One list of added words and what was read from it.
  struct WordList {
    std::filesystem::path path;
    std::set<std::string> words;  // UTF-8, as read or last written
    bool unreadable = false;
  };

  bool CheckUtf8(const std::string& word) const;
  // The word in the dictionary's own encoding, false when it cannot hold it.
  bool ToDictionary(const std::string& utf8, std::string* out) const;
  // A word Hunspell gave back, in UTF-8; false when it is not well formed.
  bool FromDictionary(const std::string& word, std::string* utf8) const;
  void AddToDictionary(const std::string& utf8);
  enum class Saved { kWritten, kNotWritten, kUnreadable };
  void LoadUserWords(WordList* list);
  Saved SaveUserWords(WordList* list) const;
  void Tell(const CString& text) const;

  std::unique_ptr<Hunspell> m_hunspell;
  std::string m_encoding;  // the dictionary's, for iconv; empty for UTF-8
  std::string m_dictionaryStamp;  // which files the open dictionary came from, and when
  std::filesystem::path m_folder;
  WordList m_folderList, m_privateList;
  std::set<std::string> m_userWords;  // UTF-8: both lists and the words added
  std::set<std::string> m_added;  // the words added since the lists were read
  std::set<std::string> m_inDictionary;  // the list words given to this Hunspell
  Notice m_notice;
  Fault m_fault = Fault::kNone;
  std::filesystem::path m_damaged;
};

// The folders searched for Hunspell dictionaries.
std::vector<std::filesystem::path> DictionaryFolders();
// Folders searched in place of the system's (tests); none gives the
// system's back.
void SetDictionaryFolders(std::vector<std::filesystem::path> folders);
// Whether the .aff and .dic of a dictionary can be read and the word list
// starts with its count: Hunspell reads a damaged one without a word and
// then knows no word at all.
bool DictionaryLooksWhole(const std::filesystem::path& base);
// The .aff/.dic base path of the language's dictionary, empty when absent.
std::filesystem::path FindDictionary(const std::string& language,
                                     const std::filesystem::path& dictionaries = {});

}  // namespace lexiform
