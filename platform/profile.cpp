#include "platform/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  return CString(a).CompareNoCase(CString(b).GetString()) == 0;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

// ---------------------------------------------------------------- IniFile

IniFile::Section* IniFile::Find(std::string_view section) {
  for (auto& s : m_sections)
    if (SameNoCase(s.name, section)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  for (const auto& s : m_sections)
    if (SameNoCase(s.name, section)) return &s;
  return nullptr;
}

bool IniFile::Load() {
  m_sections.clear();
  std::error_code ec;
  if (!fs::exists(m_path, ec)) return !ec;
  std::ifstream in(m_path, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  Parse(buf.str());
  return true;
}

void IniFile::Parse(std::string_view text) {
  m_sections.clear();
  Section* current = nullptr;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimView(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      const std::string_view name = TrimView(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      current = Find(name);
      if (!current) {
        m_sections.push_back({std::string(name), {}});
        current = &m_sections.back();
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || !current) continue;  // not an entry: ignored, as Windows does
    const std::string_view key = TrimView(line.substr(0, eq));
    const std::string_view value = TrimView(line.substr(eq + 1));
    bool seen = false;
    for (const auto& e : current->entries)
      if (SameNoCase(e.key, key)) seen = true;  // the first of duplicate keys wins
    if (!seen && !key.empty()) current->entries.push_back({std::string(key), std::string(value)});
  }
}

std::string IniFile::Text() const {
  std::string out = m_header.empty() ? std::string() : m_header + "\n";
  for (const auto& s : m_sections) {
    out += "[" + s.name + "]\n";
    for (const auto& e : s.entries) out += e.key + "=" + e.value + "\n";
    out += "\n";
  }
  return out;
}

bool IniFile::Save() const {
  try {
    std::error_code ec;
    if (m_path.has_parent_path()) fs::create_directories(m_path.parent_path(), ec);
    const std::string text = Text();
    WriteFileAtomically(m_path, [&](CFile& f) { f.Write(text.data(), static_cast<UINT>(text.size())); });
    return true;
  } catch (const CException&) {
    return false;
  }
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  for (const auto& e : s->entries)
    if (SameNoCase(e.key, key)) return e.value;
  return std::nullopt;
}

namespace {
// Line breaks would start new entries (or sections) when the file is read
// again; '=' in a key and ']' in a section name would cut them. Such
// characters become spaces.
std::string OneLine(std::string_view text, std::string_view banned) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || banned.find(c) != std::string_view::npos) c = ' ';
  return std::string(TrimView(out));
}
}  // namespace

void IniFile::Set(std::string_view rawSection, std::string_view rawKey, std::string_view rawValue) {
  const std::string section = OneLine(rawSection, "]");
  std::string key = OneLine(rawKey, "=");
  if (!key.empty() && (key.front() == '[' || key.front() == ';' || key.front() == '#')) key.insert(0, "_");
  const std::string value = OneLine(rawValue, "");
  Section* s = Find(section);
  if (!s) {
    m_sections.push_back({std::string(section), {}});
    s = &m_sections.back();
  }
  for (auto& e : s->entries)
    if (SameNoCase(e.key, key)) {
      e.value = std::string(value);
      return;
    }
  s->entries.push_back({std::string(key), std::string(value)});
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return false;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
    if (SameNoCase(it->key, key)) {
      s->entries.erase(it);
      return true;
    }
  return false;
}

bool IniFile::RemoveSection(std::string_view section) {
  for (auto it = m_sections.begin(); it != m_sections.end(); ++it)
    if (SameNoCase(it->name, section)) {
      m_sections.erase(it);
      return true;
    }
  return false;
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const auto& s : m_sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = Find(section))
    for (const auto& e : s->entries) out.push_back(e.key);
  return out;
}

// ---------------------------------------------------------------- the program's profile

namespace {
// Values are typed as in the registry: integers "dword:0000002a", binary
// "hex:01,ff", strings in double quotes with backslash escapes, UTF-8.
// Callers hand strings over either in Windows-1252 (the program's texts) or
// already in UTF-8 (file names, texts from the interface). Windows-1252 text
// is converted; UTF-8 text is kept as it is and marked "utf8:", so that the
// file reads right and the caller gets its very bytes back.
constexpr std::string_view kUtf8Mark = "utf8:";

std::string Escape(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out.push_back(c);
    }
  }
  return out + "\"";
}

std::string QuoteString(const CString& s) {
  const std::string_view bytes(s.GetString(), static_cast<std::size_t>(s.GetLength()));
  if (IsUtf8BeyondAscii(bytes)) return std::string(kUtf8Mark) + Escape(bytes);
  return Escape(s.ToUtf8());
}

std::optional<CString> UnquoteString(std::string_view v) {
  const bool asIs = v.substr(0, kUtf8Mark.size()) == kUtf8Mark;
  if (asIs) v.remove_prefix(kUtf8Mark.size());
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    char c = v[i];
    if (c == '\\' && i + 2 < v.size()) {
      const char n = v[++i];
      c = n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
    }
    out.push_back(c);
  }
  // Unmarked strings are Windows-1252 text stored as UTF-8 (files written
  // before the mark existed read back as they always did).
  return asIs ? CString(std::move(out)) : CString::FromUtf8(out);
}

std::optional<DWORD> ParseDword(std::string_view v) {
  if (v.substr(0, 6) != "dword:" || v.size() == 6 || v.size() > 14) return std::nullopt;
  DWORD r = 0;
  for (char c : v.substr(6)) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    r = (r << 4) | static_cast<DWORD>(d);
  }
  return r;
}

std::optional<std::vector<BYTE>> ParseHex(std::string_view v) {
  if (v.substr(0, 4) != "hex:") return std::nullopt;
  std::vector<BYTE> out;
  v.remove_prefix(4);
  while (!v.empty()) {
    if (v.size() < 2) return std::nullopt;
    unsigned x = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = v[static_cast<std::size_t>(k)];
      const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      x = x * 16 + static_cast<unsigned>(d);
    }
    out.push_back(static_cast<BYTE>(x));
    v.remove_prefix(2);
    if (!v.empty()) {
      if (v.front() != ',') return std::nullopt;
      v.remove_prefix(1);
    }
  }
  return out;
}

constexpr const char* kHeader = "; Pavrino settings (VELMORA\\PRO\\2007E)";

struct Profile {
  std::mutex lock;
  fs::path folderOverride;
  IniFile ini;
  fs::path loadedPath;
  struct timespec loadedTime {};
  off_t loadedSize = -1;
  bool loaded = false;
  struct timespec checkedAt {};  // when the file was last looked at
  // Writes held back while a ProfileWriteBatch lives, and whether writing
  // them failed since the outermost batch began.
  int batchDepth = 0;
  bool pending = false;
  bool batchFailed = false;
  // Who is told of a write that did not reach the file, whether the present
  // run of failed writes was told already, and the file of a failure not
  // told yet (told once the lock is let go).
  std::function<void(const fs::path&)> onFailure;
  bool failureTold = false;
  std::optional<fs::path> untold;
  // Values written outside a batch that did not reach the file.
  bool unsaved = false;

  fs::path FilePath() const {
    if (!folderOverride.empty()) return folderOverride / "profile.ini";
    const char* env = std::getenv("PAVRINO_PROFILE_DIR");
    if (env && *env) return fs::path(env) / "profile.ini";
    return UserConfigDir() / "profile.ini";
  }

  // What FilePath() depends on, as last seen by Current(), and its result:
  // most reads come one after the other with nothing of it changed, and
  // building the path again for each was most of a read's work.
  struct PathInputs {
    std::string folder, profileDir, configHome, home, tmp;
  };
  PathInputs pathInputs;
  fs::path currentPath;
  bool pathKnown = false;

  static bool Same(const std::string& kept, const char* now) { return now ? kept == now : kept.empty(); }
  static std::string Text(const char* v) { return v ? v : ""; }

  // The file's path; *moved when it differs from the one last loaded.
  const fs::path& CurrentPath(bool* moved) {
    const char* profileDir = std::getenv("PAVRINO_PROFILE_DIR");
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    const char* tmp = std::getenv("TMPDIR");  // the home of last resort
    if (!pathKnown || pathInputs.folder != folderOverride.native() || !Same(pathInputs.profileDir, profileDir) ||
        !Same(pathInputs.configHome, configHome) || !Same(pathInputs.home, home) || !Same(pathInputs.tmp, tmp)) {
      pathInputs = {folderOverride.native(), Text(profileDir), Text(configHome), Text(home), Text(tmp)};
      currentPath = FilePath();
      pathKnown = true;
      *moved = currentPath != loadedPath;
    } else {
      *moved = false;  // loadedPath was taken from currentPath
    }
    return currentPath;
  }

  // Reads the file again when another process changed it. The file is
  // looked at once per tick of the system's coarse clock at most (the many
  // reads of a start come within a few ticks): the file's own times have no
  // finer grain, so a change from another process within a tick could not be
  // told from them anyway; it is seen at the first read of a later tick.
  // This process's writes and a change of folder are seen at once.
  IniFile& Current() {
    bool moved = false;
    const fs::path& p = CurrentPath(&moved);
    if (pending || unsaved) {
      if (!moved) return ini;  // this process's writes, not in the file yet, win
      // Into the file they were made for (a failure there is a batch's own
      // only for what the batch wrote).
      if (pending) WritePending();
      else Save();
      unsaved = false;
    }
    if (moved) failureTold = false;  // another file: its failures are news
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    if (loaded && !moved && now.tv_sec == checkedAt.tv_sec && now.tv_nsec == checkedAt.tv_nsec) return ini;
    checkedAt = now;
    struct stat st {};
    const bool exists = ::stat(p.c_str(), &st) == 0;
    const bool changed = !loaded || moved || (exists ? (st.st_size != loadedSize ||
                                                                  st.st_mtim.tv_sec != loadedTime.tv_sec ||
                                                                  st.st_mtim.tv_nsec != loadedTime.tv_nsec)
                                                               : loadedSize != -1);
    if (changed) {
      ini = IniFile(p);
      ini.Load();
      loadedPath = p;
      loadedSize = exists ? st.st_size : -1;
      loadedTime = exists ? st.st_mtim : timespec{};
      loaded = true;
    }
    return ini;
  }

  bool Store() {
    if (batchDepth > 0) {
      pending = true;
      return true;
    }
    if (Save()) return true;
    // The values stay what this run reads (and go with the next write that
    // reaches the file): the user's choice holds while the program runs,
    // and the user is told that it is not in the file.
    unsaved = true;
    if (!failureTold) {
      failureTold = true;
      untold = ini.Path();
    }
    return false;
  }

  bool WritePending() {
    pending = false;
    const bool ok = Save();
    if (!ok) batchFailed = failureTold = true;  // the batch's owner tells it
    return ok;
  }

  bool Save() {
    ini.SetHeader(kHeader);
    const bool ok = ini.Save();
    loaded = false;  // re-stat on the next read
    if (ok) failureTold = unsaved = false;
    return ok;
  }
};

// Tells the failure Store() kept, once the profile's lock is let go (the
// one told may show a message and read settings meanwhile).
BOOL Told(Profile& p, std::unique_lock<std::mutex>& lock, bool ok) {
  if (p.untold) {
    const fs::path file = std::move(*p.untold);
    p.untold.reset();
    std::function<void(const fs::path&)> tell = p.onFailure;
    lock.unlock();
    if (tell) tell(file);
  }
  return ok ? TRUE : FALSE;
}

Profile& TheProfile() {
  static Profile p;
  return p;
}
}  // namespace

ProfileWriteBatch::ProfileWriteBatch() {
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  if (p.batchDepth++ == 0) p.batchFailed = false;
}

ProfileWriteBatch::~ProfileWriteBatch() { End(); }

bool ProfileWriteBatch::End() {
  if (m_ended) return m_ok;
  m_ended = true;
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  if (--p.batchDepth == 0 && p.pending) p.WritePending();
  m_ok = !p.batchFailed;
  return m_ok;
}

void SetProfileWriteFailureHandler(std::function<void(const std::filesystem::path&)> handler) {
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  p.onFailure = std::move(handler);
  p.failureTold = false;
}

void SetProfileFolder(const std::filesystem::path& folder) {
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  p.folderOverride = folder;
  p.loaded = false;
}

std::filesystem::path ProfileFilePath() {
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  return p.FilePath();
}

UINT GetProfileInt(const char* section, const char* entry, int defaultValue) {
  if (!section || !entry) return static_cast<UINT>(defaultValue);
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  const auto v = p.Current().Get(CString(section).ToUtf8(), CString(entry).ToUtf8());
  if (!v) return static_cast<UINT>(defaultValue);
  if (const auto d = ParseDword(*v)) return *d;
  // A hand-written plain number is accepted too.
  std::string_view s = *v;
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string_view::npos)
    return static_cast<UINT>(defaultValue);
  const unsigned long long n = std::strtoull(std::string(s).c_str(), nullptr, 10);
  if (n > 0xFFFFFFFFull) return static_cast<UINT>(defaultValue);
  return neg ? static_cast<UINT>(0u - static_cast<UINT>(n)) : static_cast<UINT>(n);
}

CString GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  const CString def(defaultValue);
  if (!section || !entry) return def;
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  const auto v = p.Current().Get(CString(section).ToUtf8(), CString(entry).ToUtf8());
  if (!v) return def;
  if (auto s = UnquoteString(*v)) return *s;
  if (ParseDword(*v) || ParseHex(*v)) return def;  // another kind of value
  return CString::FromUtf8(*v);
}

BOOL WriteProfileInt(const char* section, const char* entry, int value) {
  if (!section || !entry) return FALSE;
  Profile& p = TheProfile();
  std::unique_lock<std::mutex> lock(p.lock);
  char buf[16];
  std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<unsigned>(value));
  IniFile& ini = p.Current();
  const std::string s = CString(section).ToUtf8(), k = CString(entry).ToUtf8();
  // The file already says so: nothing to write (the program writes many
  // settings it did not change, at every close).
  if (const auto old = ini.Get(s, k); old && *old == buf) return TRUE;
  ini.Set(s, k, buf);
  return Told(p, lock, p.Store());
}

BOOL WriteProfileString(const char* section, const char* entry, const char* value) {
  if (!section) return FALSE;
  Profile& p = TheProfile();
  std::unique_lock<std::mutex> lock(p.lock);
  IniFile& ini = p.Current();
  if (!entry) {
    if (!ini.RemoveSection(CString(section).ToUtf8())) return TRUE;
  } else if (!value) {
    if (!ini.Remove(CString(section).ToUtf8(), CString(entry).ToUtf8())) return TRUE;
  } else {
    const std::string s = CString(section).ToUtf8(), k = CString(entry).ToUtf8();
    const std::string quoted = QuoteString(CString(value));
    if (const auto old = ini.Get(s, k); old && *old == quoted) return TRUE;
    ini.Set(s, k, quoted);
  }
  return Told(p, lock, p.Store());
}

BOOL HasProfileEntry(const char* section, const char* entry) {
  if (!section || !entry) return FALSE;
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  return p.Current().Get(CString(section).ToUtf8(), CString(entry).ToUtf8()) ? TRUE : FALSE;
}

BOOL GetProfileBinary(const char* section, const char* entry, std::vector<BYTE>& data) {
  data.clear();
  if (!section || !entry) return FALSE;
  Profile& p = TheProfile();
  std::lock_guard<std::mutex> lock(p.lock);
  const auto v = p.Current().Get(CString(section).ToUtf8(), CString(entry).ToUtf8());
  if (!v) return FALSE;
  auto bytes = ParseHex(*v);
  if (!bytes) return FALSE;
  data = std::move(*bytes);
  return TRUE;
}

BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT size) {
  if (!section || !entry || (!data && size)) return FALSE;
  Profile& p = TheProfile();
  std::unique_lock<std::mutex> lock(p.lock);
  std::string v = "hex:";
  char buf[4];
  for (UINT i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
    v += buf;
  }
  p.Current().Set(CString(section).ToUtf8(), CString(entry).ToUtf8(), v);
  return Told(p, lock, p.Store());
}

// ---------------------------------------------------------------- private profile files

CString GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                const std::filesystem::path& file) {
  IniFile ini(file);
  ini.Load();
  if (!section || !key) return CString(defaultValue);
  const auto v = ini.Get(section, key);
  if (!v) return CString(defaultValue);
  std::string_view s = *v;
  // Windows drops one pair of surrounding quotes.
  if (s.size() >= 2 && ((s.front() == '"' && s.back() == '"') || (s.front() == '\'' && s.back() == '\''))) {
    s.remove_prefix(1);
    s.remove_suffix(1);
  }
  return CString(std::string(s));
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const std::filesystem::path& file) {
  IniFile ini(file);
  ini.Load();
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const auto v = ini.Get(section, key);
  if (!v || v->empty()) return static_cast<UINT>(defaultValue);
  // Leading digits as Windows reads them; no digits gives 0.
  return static_cast<UINT>(std::strtol(v->c_str(), nullptr, 10));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::filesystem::path& file) {
  if (!section) return FALSE;
  IniFile ini(file);
  if (!ini.Load()) return FALSE;
  if (!key) ini.RemoveSection(section);
  else if (!value) ini.Remove(section, key);
  else ini.Set(section, key, value);
  return ini.Save() ? TRUE : FALSE;
}
