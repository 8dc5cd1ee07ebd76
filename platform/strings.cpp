/*
 * Finds the program's texts by number and language in tab-separated UTF-8 tables, and decides
 * which language applies. A lookup takes the lock, works out the language afresh, lists the table
 * folder if that is due, and reads a language's files on first use. Most lookups fall back to
 * English for each missing text. A new folder or a reload request only clears a flag; the next
 * table access drops what was read. The parser, the locale functions and the UTF-8 check use none
 * of this shared state.
 */
#include "platform/strings.h"
#include "platform/strings_ahead.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/utf8.h"

namespace {
// Guards the variables below. It is not recursive: helpers named ...Locked expect it held, and
// calling a public lookup from under it would deadlock.
std::mutex g_lock;
CString g_forcedLang;
std::filesystem::path g_folderOverride;
bool g_listed = false;
// The table files of each language, in name order; a language's files are
// read the first time one of its texts is asked for.
std::map<std::string, std::vector<std::filesystem::path>> g_files;
// lang -> id -> text, for the languages read so far
std::map<std::string, std::unordered_map<UINT, CString>> g_tables;

std::filesystem::path Folder() {
  if (!g_folderOverride.empty()) return g_folderOverride;
  return ProgramDataDir() / "strings";
}

// Works left to right, so an escaped backslash followed by n gives a backslash and an n, not a
// line break. An unknown escape or a lone backslash at the end stays as written.
CString Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n') { out.push_back('\n'); ++i; continue; }
      if (n == 't') { out.push_back('\t'); ++i; continue; }
      if (n == 'r') { out.push_back('\r'); ++i; continue; }
      if (n == '\\') { out.push_back('\\'); ++i; continue; }
    }
    out.push_back(s[i]);
  }
  return CString::FromUtf8(out);
}

void ListLocked() {
  if (g_listed) return;
  // Set before the folder is read, so a missing folder is not tried again at every lookup, only
  // after the flag is cleared.
  g_listed = true;
  g_files.clear();
  g_tables.clear();
  std::error_code ec;
  const std::filesystem::path folder = Folder();
  std::vector<std::filesystem::path> files;
  // The error_code forms keep a missing or unreadable folder from throwing; the list is then just
  // shorter or empty.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".tsv") files.push_back(it->path());
  std::sort(files.begin(), files.end());  // a stable order when two files share an id
  for (const auto& file : files) {
    // name = <area>.<lang>.tsv
    const std::string stem = file.stem().string();
    // For "main.fr.tsv" the stem is "main.fr" and the language "fr"; a name without that inner dot
    // is skipped.
    const std::size_t dot = stem.rfind('.');
    if (dot == std::string::npos) continue;
    g_files[stem.substr(dot + 1)].push_back(file);
  }
}

// The texts of one language (null when it has no table), read on first use.
const std::unordered_map<UINT, CString>* TableLocked(const std::string& lang) {
  ListLocked();
  if (auto t = g_tables.find(lang); t != g_tables.end()) return &t->second;
  const auto files = g_files.find(lang);
  if (files == g_files.end()) return nullptr;
  auto& table = g_tables[lang];
  for (const auto& file : files->second) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    // emplace keeps the text already there, so for a repeated id the first line of the first file
    // in name order wins.
    for (auto& e : ParseStringTable(buf.str())) table.emplace(e.id, std::move(e.text));
  }
  return &table;
}

// Order of choice: forced language, environment variable, profile, system locale. Only the profile
// value is trimmed and lowercased; the first two must match the language part of the file names
// exactly.
CString LanguageLocked() {
  if (!g_forcedLang.IsEmpty()) return g_forcedLang;
  const char* env = std::getenv("PAVRINO_LANG");
  if (env && *env) return CString(env);
  CString lang = GetProfileString("Settings", "Language", "");
  lang.Trim();
  lang.MakeLower();
  if (!lang.IsEmpty()) return lang;
  return SystemLanguage();
}
}  // namespace

// Looks at two letters only: "fr_CA.UTF-8" gives "fr", while "C", "de_DE" or null give "en".
CString LanguageOfLocale(const char* locale) {
  if (locale && (locale[0] == 'f' || locale[0] == 'F') && (locale[1] == 'r' || locale[1] == 'R'))
    return CString("fr");
  return CString("en");
}

CString SystemLanguage() {
  // The locale's message language: LC_ALL wins over LC_MESSAGES, which wins
  // over LANG; an empty variable counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return LanguageOfLocale(v);
  }
  return CString("en");
}

// Blank lines and # lines are skipped without counting as bad; a malformed line is counted and the
// rest still read.
std::vector<StringTableEntry> ParseStringTable(std::string_view text, int* badLines) {
  std::vector<StringTableEntry> out;
  int bad = 0;
  std::size_t pos = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // byte-order mark
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    // An id has one to ten digits, as many as 4294967295, the largest accepted; 4294967296 is
    // refused by the range check below.
    if (tab == std::string_view::npos || tab == 0 || tab > 10) { ++bad; continue; }
    unsigned long id = 0;
    bool ok = true;
    for (char c : line.substr(0, tab)) {
      if (c < '0' || c > '9') { ok = false; break; }
      id = id * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!ok || id > 0xFFFFFFFFul) { ++bad; continue; }
    out.push_back({static_cast<UINT>(id), Unescape(line.substr(tab + 1))});
  }
  if (badLines) *badLines = bad;
  return out;
}

namespace {
// The text of the id in the chosen language, else in English; the lock is held.
const CString* FindLocked(UINT id) {
  const std::string lang = LanguageLocked().str();
  for (const std::string& l : {lang, std::string("en")}) {
    const auto* table = TableLocked(l);
    if (!table) continue;
    auto e = table->find(id);
    if (e != table->end()) return &e->second;
  }
  return nullptr;
}
}  // namespace

CString LoadStringId(UINT id) {
  std::lock_guard<std::mutex> lock(g_lock);
  const CString* text = FindLocked(id);
  return text ? *text : CString();
}

// Unlike LoadStringId, does not fall back to English.
CString LoadStringIdIn(UINT id, const char* lang) {
  std::lock_guard<std::mutex> lock(g_lock);
  const auto* table = TableLocked(lang ? lang : "");
  if (!table) return CString();
  const auto e = table->find(id);
  return e != table->end() ? e->second : CString();
}

bool HasStringId(UINT id) {
  std::lock_guard<std::mutex> lock(g_lock);
  return FindLocked(id) != nullptr;
}

// An empty value hands the choice back to the environment, profile and locale. Tables already read
// stay valid, being kept by language.
void SetStringLanguage(const CString& lang) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_forcedLang = lang;
}

CString GetStringLanguage() {
  std::lock_guard<std::mutex> lock(g_lock);
  return LanguageLocked();
}

void SetStringTableFolder(const std::filesystem::path& folder) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_folderOverride = folder;
  g_listed = false;
}

void ReloadStringTables() {
  std::lock_guard<std::mutex> lock(g_lock);
  g_listed = false;
}

// Reads only the chosen language; English, if different, still waits for the first text missing
// there.
void ReadStringTablesAhead() {
  std::lock_guard<std::mutex> lock(g_lock);
  TableLocked(LanguageLocked().str());
}

// The result tells a missing id from an entry whose text is empty, which LoadStringId cannot.
BOOL CString::LoadString(UINT id) {
  std::lock_guard<std::mutex> lock(g_lock);
  const CString* text = FindLocked(id);
  if (!text) {
    Empty();
    return FALSE;
  }
  *this = *text;
  return TRUE;
}

// True only for wholly valid UTF-8 with at least one multi-byte character; plain ASCII and empty
// text give false.
bool IsUtf8BeyondAscii(std::string_view s) {
  bool high = false;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    high = true;
    std::size_t n;
    unsigned cp;
    // n is the number of continuation bytes. C3 A9 starts with cp = 3 and ends as 0xE9. C0 and C1
    // could only begin overlong forms, so they are refused here.
    if (b >= 0xC2 && b <= 0xDF) n = 1, cp = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF) n = 2, cp = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4) n = 3, cp = b & 0x07u;
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Refuses overlong forms (E0 80 80 would give 0), surrogates, and values above 0x10FFFF.
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += n + 1;
  }
  return high;
}
