#include "lexiform/speller.h"

#include <hunspell.hxx>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace lexiform {

namespace {

// "The list of added words %1 is damaged ...", "... could not be written",
// "... cannot be read" (on opening) and "... cannot be read: the word is not
// written to it" (on adding).
constexpr UINT kStrUserWordsDamaged = 27900;
constexpr UINT kStrUserWordsNotWritten = 27901;
constexpr UINT kStrUserWordsUnreadable = 27916;
constexpr UINT kStrUserWordsNotWrittenOver = 27917;

int g_dictionaryReads = 0;

bool IsLetter(unsigned char byte) {
  const char32_t u = cp1252::ToUnicode(byte);
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
  return u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7;
}
bool IsDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool IsApostrophe(unsigned char byte) { return byte == '\'' || byte == 0x92; }

// Decodes UTF-8; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::u32string* out) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) { cp = c; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return false;
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    if (out) out->push_back(cp);
    i += 1 + extra;
  }
  return true;
}

// Converts between two encodings iconv knows; false when a character has no
// place in the target or the input is not well formed.
bool Convert(const std::string& in, const char* to, const char* from, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  std::string input(in);
  char* src = input.data();
  std::size_t left = input.size();
  char buffer[256];
  bool ok = true;
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(cd, &src, &left, &dst, &room);
    result.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      ok = false;
      break;
    }
  }
  iconv_close(cd);
  if (ok) *out = std::move(result);
  return ok;
}

// The name iconv knows for the encoding a dictionary's SET line gives;
// empty for UTF-8.
std::string IconvName(std::string encoding) {
  for (char& c : encoding) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (encoding == "UTF-8" || encoding == "UTF8") return {};
  if (encoding.rfind("MICROSOFT-", 0) == 0) encoding.erase(0, 10);
  return encoding;
}

// The bytes of a file; false when it cannot be read through (nor when it
// is no plain file: a folder in its place).
bool ReadWhole(const std::filesystem::path& path, std::string* out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  *out = buffer.str();
  return !in.bad();
}

// The words of a list's content, one a line; false when a line is no word
// (not UTF-8, outside Windows-1252, or holding a space or a control).
bool ParseWords(std::string content, std::set<std::string>* words) {
  // A list saved by an editor that marks UTF-8 files: the mark is no word.
  if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);
  bool whole = true;
  std::stringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    bool ok = DecodeUtf8(line, nullptr) && FitsWindows1252(line);
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == ' ') ok = false;
    if (!ok) {
      whole = false;
      continue;
    }
    words->insert(line);
  }
  return whole;
}

// Which dictionary files these are, and their size and time: a dictionary
// open is kept while this stays the same.
std::string StampOf(const std::filesystem::path& base) {
  std::string stamp = base.string();
  for (const char* ext : {".aff", ".dic"}) {
    std::filesystem::path file = base;
    file += ext;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const auto time = std::filesystem::last_write_time(file, ec);
    stamp += '|' + std::to_string(ec ? 0 : size) + ':' + std::to_string(time.time_since_epoch().count());
  }
  return stamp;
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

// The word for Hunspell: UTF-8, typographic apostrophes made plain.
std::string ForHunspell(const CString& word) {
  CString w(word);
  w.Replace('\x92', '\'');
  return w.ToUtf8();
}

CString WithArgs(UINT id, const std::string& a, const std::string& b = {}) {
  CString text = LoadStringId(id);
  text.Replace("%1", CString::FromUtf8(a).GetString());
  text.Replace("%2", CString::FromUtf8(b).GetString());
  return text;
}

}  // namespace

std::vector<WordSpan> WordsOf(const CString& text) {
  std::vector<WordSpan> out;
  const std::string s(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  const int n = static_cast<int>(s.size());
  int i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!IsLetter(c) && !IsDigit(c)) {
      ++i;
      continue;
    }
    const int start = i;
    bool digit = false;
    while (i < n) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (IsLetter(b)) {
        ++i;
      } else if (IsDigit(b)) {
        digit = true;
        ++i;
      } else if (IsApostrophe(b) && i + 1 < n && IsLetter(static_cast<unsigned char>(s[i + 1]))) {
        ++i;
      } else {
        break;
      }
    }
    if (!digit) out.push_back({start, i - start});
  }
  return out;
}

bool FitsWindows1252(const std::string& utf8) {
  std::u32string chars;
  if (!DecodeUtf8(utf8, &chars)) return false;
  for (char32_t c : chars)
    if (c != U'?' && cp1252::FromUnicode(c) == '?') return false;
  return true;
}

namespace {
std::vector<std::filesystem::path>& FoldersInstead() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}

// The word's capitals laid on a suggestion: all of it for a word in
// capitals, the first letter for a capitalised one; any other word's
// suggestions stay as they are.
enum class Capitals { kAsIs, kFirst, kAll };
Capitals CapitalsOf(const CString& word) {
  int letters = 0, upper = 0;
  bool firstUpper = false;
  for (int i = 0; i < word.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (cp1252::ToUpper(c) == cp1252::ToLower(c)) continue;  // no letter with two cases
    const bool up = cp1252::ToUpper(c) == c;
    if (letters == 0) firstUpper = up;
    ++letters;
    upper += up ? 1 : 0;
  }
  if (letters > 1 && upper == letters) return Capitals::kAll;
  if (firstUpper && upper == 1) return Capitals::kFirst;
  return Capitals::kAsIs;
}
CString WithCapitals(CString s, Capitals capitals) {
  if (capitals == Capitals::kAll) return s.MakeUpper();
  if (capitals == Capitals::kAsIs) return s;
  for (int i = 0; i < s.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (cp1252::ToUpper(c) == cp1252::ToLower(c)) continue;  // no letter with two cases
    s.SetAt(i, static_cast<char>(cp1252::ToUpper(c)));
    break;
  }
  return s;
}
}  // namespace

void SetDictionaryFolders(std::vector<std::filesystem::path> folders) { FoldersInstead() = std::move(folders); }

bool DictionaryLooksWhole(const std::filesystem::path& base) {
  std::error_code ec;
  for (const char* ext : {".aff", ".dic"}) {
    const std::filesystem::path file = base.string() + ext;
    if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0 || ec) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    if (std::string(ext) == ".aff") continue;
    // The first line of the word list is how many words it holds.
    std::string first;
    std::getline(in, first);
    if (first.rfind("\xEF\xBB\xBF", 0) == 0) first.erase(0, 3);
    while (!first.empty() && (first.back() == '\r' || first.back() == ' ' || first.back() == '\t')) first.pop_back();
    if (first.empty() || first.size() > 9) return false;
    for (char c : first)
      if (c < '0' || c > '9') return false;
    if (std::stol(first) <= 0) return false;
  }
  return true;
}

std::vector<std::filesystem::path> DictionaryFolders() {
  if (!FoldersInstead().empty()) return FoldersInstead();
  std::vector<std::filesystem::path> out;
  if (const char* env = std::getenv("DICPATH"); env && *env) {
    std::stringstream ss(env);
    std::string part;
    while (std::getline(ss, part, ':'))
      if (!part.empty()) out.emplace_back(part);
  }
  out.emplace_back("/usr/share/hunspell");
  out.emplace_back("/usr/share/myspell/dicts");
  out.emplace_back("/usr/share/myspell");
  return out;
}

std::filesystem::path FindDictionary(const std::string& language, const std::filesystem::path& dictionaries) {
  const std::vector<std::string> names =
      language == "fr" ? std::vector<std::string>{"fr_FR", "fr", "fr_BE", "fr_CA", "fr_CH"}
                       : std::vector<std::string>{"en_US", "en_GB", "en"};
  std::vector<std::filesystem::path> folders;
  if (!dictionaries.empty()) folders.push_back(dictionaries);
  else folders = DictionaryFolders();
  std::error_code ec;
  for (const auto& folder : folders)
    for (const auto& name : names) {
      const auto base = folder / name;
      if (std::filesystem::exists(base.string() + ".aff", ec) && std::filesystem::exists(base.string() + ".dic", ec))
        return base;
    }
  return {};
}

Speller::Speller() = default;
Speller::~Speller() = default;

int Speller::DictionaryReads() { return g_dictionaryReads; }

std::filesystem::path Speller::PrivateWordsPath() const { return m_privateList.path; }

bool Speller::Open(const std::string& language, const std::filesystem::path& folder,
                   const std::filesystem::path& dictionaries, const std::filesystem::path& userFolder) {
  m_folder = folder;
  m_userWords.clear();
  m_added.clear();
  m_folderList = WordList{folder / kUserWordsFile, {}, false};
  m_privateList = WordList{};
  m_fault = Fault::kNone;
  m_damaged.clear();
  if (!userFolder.empty() && !SameFolder(userFolder, folder)) m_privateList.path = userFolder / kUserWordsFile;
  const auto base = FindDictionary(language, dictionaries);
  const bool damaged = !base.empty() && !DictionaryLooksWhole(base);
  if (base.empty() || damaged) {
    m_fault = damaged ? Fault::kDamaged : Fault::kMissing;
    if (damaged) m_damaged = base;
    m_hunspell.reset();
    m_encoding.clear();
    m_dictionaryStamp.clear();
    m_inDictionary.clear();
    return false;
  }
  LoadUserWords(&m_folderList);
  if (!m_privateList.path.empty()) LoadUserWords(&m_privateList);
  // A word taken out of the lists since is taken out of the dictionary by
  // reading it again (Hunspell can only forbid a word, not forget it).
  bool stale = !m_hunspell || StampOf(base) != m_dictionaryStamp;
  for (const std::string& w : m_inDictionary)
    if (!m_userWords.count(w)) stale = true;
  if (stale) {
    m_hunspell = std::make_unique<Hunspell>((base.string() + ".aff").c_str(), (base.string() + ".dic").c_str());
    ++g_dictionaryReads;
    m_encoding = IconvName(m_hunspell->get_dict_encoding());
    m_dictionaryStamp = StampOf(base);
    m_inDictionary.clear();
  }
  for (const std::string& w : m_userWords) AddToDictionary(w);
  return true;
}

bool Speller::ToDictionary(const std::string& utf8, std::string* out) const {
  if (m_encoding.empty()) {
    *out = utf8;
    return true;
  }
  return Convert(utf8, m_encoding.c_str(), "UTF-8", out);
}

bool Speller::FromDictionary(const std::string& word, std::string* utf8) const {
  if (m_encoding.empty()) {
    *utf8 = word;
    return true;
  }
  return Convert(word, "UTF-8", m_encoding.c_str(), utf8);
}

void Speller::AddToDictionary(const std::string& utf8) {
  if (!m_hunspell || !m_inDictionary.insert(utf8).second) return;
  std::string word;
  if (ToDictionary(utf8, &word)) m_hunspell->add(word);
}

bool Speller::CheckUtf8(const std::string& word) const {
  if (m_userWords.count(word)) return true;
  // A word the dictionary's encoding cannot hold is not in the dictionary.
  std::string own;
  return m_hunspell && ToDictionary(word, &own) && m_hunspell->spell(own);
}

bool Speller::Check(const CString& word) const {
  if (word.IsEmpty()) return true;
  const std::string w = ForHunspell(word);
  if (CheckUtf8(w)) return true;
  // A word the user added in lower case is accepted capitalised too.
  CString lower(word);
  for (int i = 0; i < lower.GetLength(); ++i)
    lower.SetAt(i, static_cast<char>(cp1252::ToLower(static_cast<unsigned char>(lower[i]))));
  if (m_userWords.count(ForHunspell(lower))) return true;
  // An elided article or pronoun before the word ("l'", "qu'", "jusqu'").
  const auto apostrophe = w.find('\'');
  if (apostrophe != std::string::npos && apostrophe + 1 < w.size()) {
    const std::string head = w.substr(0, apostrophe + 1), tail = w.substr(apostrophe + 1);
    if (CheckUtf8(tail) && (apostrophe <= 2 || CheckUtf8(head))) return true;
  }
  return false;
}

std::vector<CString> Speller::Suggest(const CString& word) const {
  std::vector<CString> out;
  if (!m_hunspell) return out;
  std::string own;
  if (!ToDictionary(ForHunspell(word), &own)) return out;
  const Capitals capitals = CapitalsOf(word);
  std::vector<std::string> suggested = m_hunspell->suggest(own);
  // Hunspell finds fewer words for a capitalised or capital word than for
  // the same word in small letters ("Patiserie" gets nothing where
  // "patiserie" gets "pâtisserie"): those of the small word come after.
  if (capitals != Capitals::kAsIs) {
    CString lower(word);
    lower.MakeLower();
    std::string ownLower;
    if (ToDictionary(ForHunspell(lower), &ownLower))
      for (std::string& s : m_hunspell->suggest(ownLower)) suggested.push_back(std::move(s));
  }
  for (const std::string& one : suggested) {
    std::string s;
    if (!FromDictionary(one, &s) || !FitsWindows1252(s)) continue;
    CString c = WithCapitals(CString::FromUtf8(s), capitals);
    if (word.Find('\x92') >= 0) c.Replace('\'', '\x92');  // keep the text's own apostrophe
    if (c == word || std::find(out.begin(), out.end(), c) != out.end()) continue;
    out.push_back(c);
  }
  return out;
}

void Speller::Tell(const CString& text) const {
  if (m_notice) m_notice(text);
  else AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void Speller::LoadUserWords(WordList* list) {
  const auto& path = list->path;
  list->words.clear();
  list->unreadable = false;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  std::string content;
  if (!ReadWhole(path, &content)) {
    // Its words are not known: it is never written over (see Save).
    list->unreadable = true;
    Tell(WithArgs(kStrUserWordsUnreadable, path.string()));
    return;
  }
  const bool damaged = !ParseWords(content, &list->words);
  m_userWords.insert(list->words.begin(), list->words.end());
  if (!damaged) return;
  // The file as found is kept beside the list before the list is ever
  // written again, so no word the user had is lost. The list is opened
  // again for every text checked: a copy that holds the same bytes already
  // is the one kept.
  auto keep = path;
  keep += ".damaged";
  std::string kept;
  for (int i = 2; std::filesystem::exists(keep, ec) && !(ReadWhole(keep, &kept) && kept == content); ++i) {
    keep = path;
    keep += ".damaged-" + std::to_string(i);
  }
  if (!std::filesystem::exists(keep, ec)) std::filesystem::copy_file(path, keep, ec);
  Tell(WithArgs(kStrUserWordsDamaged, path.string(), ec ? std::string() : keep.string()));
}

Speller::Saved Speller::SaveUserWords(WordList* list) const {
  std::error_code ec;
  // A list whose words could not be read would lose them all.
  if (list->unreadable) return Saved::kUnreadable;
  std::set<std::string> words = list->words;
  if (std::filesystem::exists(list->path, ec)) {
    std::string content;
    if (!ReadWhole(list->path, &content)) return Saved::kUnreadable;
    // Words another session wrote since are kept.
    ParseWords(content, &words);
  }
  words.insert(m_added.begin(), m_added.end());
  try {
    std::filesystem::create_directories(list->path.parent_path(), ec);
    WriteFileAtomically(list->path, [&words](CFile& file) {
      for (const std::string& w : words) {
        const std::string line = w + "\n";
        file.Write(line.data(), static_cast<UINT>(line.size()));
      }
    });
  } catch (...) {
    return Saved::kNotWritten;
  }
  list->words = std::move(words);
  return Saved::kWritten;
}

bool Speller::AddUserWord(const CString& word) {
  const std::string w = ForHunspell(word);
  if (w.empty()) return true;
  m_userWords.insert(w);
  m_added.insert(w);
  AddToDictionary(w);
  WordList* list = &m_folderList;
  Saved saved = SaveUserWords(list);
  // A folder the user cannot write to (the program's own, installed read
  // only): the word goes to the user's own list.
  if (saved == Saved::kNotWritten && !m_privateList.path.empty()) {
    list = &m_privateList;
    saved = SaveUserWords(list);
  }
  if (saved == Saved::kWritten) return true;
  Tell(WithArgs(saved == Saved::kUnreadable ? kStrUserWordsNotWrittenOver : kStrUserWordsNotWritten,
                list->path.string()));
  return false;
}

}  // namespace lexiform
