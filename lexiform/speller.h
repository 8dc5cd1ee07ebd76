// The spell checker: Hunspell's dictionary of the program's language plus
// the words the user added, kept one a line (UTF-8) in a plain list in the
// dictionary folder. Texts come and go in Windows-1252, as the program keeps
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
  // Hunspell folders (or `dictionaries` when given) and the user's list in
  // `folder`. False when no dictionary of that language is found.
  bool Open(const std::string& language, const std::filesystem::path& folder,
            const std::filesystem::path& dictionaries = {});
  bool IsOpen() const { return m_hunspell != nullptr; }
  void SetNotice(Notice notice) { m_notice = std::move(notice); }

  // A word (Windows-1252) the dictionary or the user's list accepts.
  bool Check(const CString& word) const;
  // Hunspell's suggestions that Windows-1252 can hold, in its order.
  std::vector<CString> Suggest(const CString& word) const;
  // Adds the word to the user's list and writes the list (atomically).
  // False when the list could not be written (the word is still accepted in
  // this session).
  bool AddUserWord(const CString& word);
  const std::set<std::string>& UserWords() const { return m_userWords; }
  std::filesystem::path UserWordsPath() const { return m_folder / kUserWordsFile; }

 private:
  bool CheckUtf8(const std::string& word) const;
  // The word in the dictionary's own encoding, false when it cannot hold it.
  bool ToDictionary(const std::string& utf8, std::string* out) const;
  // A word Hunspell gave back, in UTF-8; false when it is not well formed.
  bool FromDictionary(const std::string& word, std::string* utf8) const;
  void AddToDictionary(const std::string& utf8);
  void LoadUserWords();
  bool SaveUserWords() const;

  std::unique_ptr<Hunspell> m_hunspell;
  std::string m_encoding;  // the dictionary's, for iconv; empty for UTF-8
  std::filesystem::path m_folder;
  std::set<std::string> m_userWords;  // UTF-8
  Notice m_notice;
};

// The folders searched for Hunspell dictionaries.
std::vector<std::filesystem::path> DictionaryFolders();
// The .aff/.dic base path of the language's dictionary, empty when absent.
std::filesystem::path FindDictionary(const std::string& language,
                                     const std::filesystem::path& dictionaries = {});

}  // namespace lexiform
