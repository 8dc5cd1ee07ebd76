/*
 * Brings a server up to date with the .pic files of a local folder. SendNewLogos fetches the
 * server's list through a LogoTransfer, compares each file's date with it, uploads the files that
 * differ and lastly the amended list. CurlTransfer carries this out with libcurl, whose functions
 * are looked up at run time and reached through the one table EnsureCurl returns. Get and Put each
 * take a fresh handle from Open and free it after the transfer, so between calls an object keeps
 * only its address, login, progress callback and stop flag.
 */
#include "logos/db/glazmor_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <sys/stat.h>

#include "platform/file.h"
#include "platform/on_demand.h"
#include "platform/profile.h"

namespace logos {

namespace fs = std::filesystem;

namespace {

constexpr const char* kListName = "ListLogo.ini";
constexpr const char* kSection = "ListLogo";

bool IsPic(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".pic";
}

// May be called many times for one download, so it appends. libcurl takes a returned count other
// than the one it passed as a write error and ends the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct Source {
  const std::string* data;
  std::size_t at = 0;
};

// Copies what fits and moves the position on: 10 bytes with room for 4 go out as 4, 4 and 2. A
// return of 0 tells libcurl the data has ended.
size_t Supply(char* buffer, size_t size, size_t count, void* in) {
  auto* s = static_cast<Source*>(in);
  const std::size_t n = std::min(size * count, s->data->size() - s->at);
  std::copy_n(s->data->data() + s->at, n, buffer);
  s->at += n;
  return n;
}

// libcurl is loaded the first time a transfer needs it: linked with the
// program, it and the libraries it draws in (TLS, LDAP, SSH, ...) would be
// loaded and bound at every start for a command seldom used.
struct Curl {
  CURLcode (*globalInit)(long) = nullptr;
  void (*globalCleanup)() = nullptr;
  CURL* (*easyInit)() = nullptr;
  CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easyPerform)(CURL*) = nullptr;
  void (*easyCleanup)(CURL*) = nullptr;
  const char* (*easyStrerror)(CURLcode) = nullptr;
  char* (*easyEscape)(CURL*, const char*, int) = nullptr;
  void (*release)(void*) = nullptr;
  bool ok = false;

  Curl() {
    void* lib = platform::on_demand::Open("libcurl.so.4");
    if (!lib) return;
    bool all = true;
    // Gives each pointer the type of the field it fills. One name not found clears "all", so ok
    // stays false and EnsureCurl returns null rather than a partly filled table.
    auto get = [&](auto& fn, const char* name) {
      fn = platform::on_demand::Function<std::remove_reference_t<decltype(fn)>>(lib, name);
      all = all && fn != nullptr;
    };
    get(globalInit, "curl_global_init");
    get(globalCleanup, "curl_global_cleanup");
    get(easyInit, "curl_easy_init");
    get(easySetopt, "curl_easy_setopt");
    get(easyPerform, "curl_easy_perform");
    get(easyCleanup, "curl_easy_cleanup");
    get(easyStrerror, "curl_easy_strerror");
    get(easyEscape, "curl_easy_escape");
    get(release, "curl_free");
    ok = all && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  }
  ~Curl() {
    if (ok) globalCleanup();
  }
};

// The loaded library, or null when it cannot be loaded.
const Curl* EnsureCurl() {
  // Built on the first call and kept until the program ends, so a failed load is not tried again
  // in the same run.
  static Curl curl;
  return curl.ok ? &curl : nullptr;
}

}  // namespace

std::vector<ServerLogo> ParseListLogo(std::string_view text) {
  IniFile ini;
  ini.Parse(text);
  std::vector<ServerLogo> out;
  const auto count = ini.Get(kSection, "NbLogo");
  if (!count) return out;
  const long n = std::strtol(count->c_str(), nullptr, 10);
  const std::size_t keys = ini.Keys(kSection).size();
  // Each complete entry has at least a name key, so the key count can bound the loop:
  // NbLogo=1000000 with five keys stops after L5. A count that is negative or not a number gives
  // no entries.
  for (long i = 1; i <= n && static_cast<std::size_t>(i) <= keys; ++i) {
    const auto name = ini.Get(kSection, "L" + std::to_string(i) + "Name");
    if (!name || name->empty()) continue;
    const auto date = ini.Get(kSection, "L" + std::to_string(i) + "Date");
    // An entry without a date is kept with an empty one, which matches no date read from a file,
    // so that file is sent again.
    out.push_back({CString(*name), CString(date ? *date : std::string())});
  }
  return out;
}

std::string FormatListLogo(const std::vector<ServerLogo>& logos) {
  IniFile ini;
  ini.Set(kSection, "NbLogo", std::to_string(logos.size()));
  for (std::size_t i = 0; i < logos.size(); ++i) {
    // Numbers run from 1 without gaps, even if the list that was read had some.
    ini.Set(kSection, "L" + std::to_string(i + 1) + "Name", logos[i].name.str());
    ini.Set(kSection, "L" + std::to_string(i + 1) + "Date", logos[i].date.str());
  }
  return ini.Text();
}

CurlTransfer::CurlTransfer(std::string baseUrl, std::string user, std::string password)
    : m_base(std::move(baseUrl)), m_user(std::move(user)), m_password(std::move(password)) {
  if (m_base.find("://") == std::string::npos) m_base = "ftp://" + m_base;
  if (!m_base.empty() && m_base.back() != '/') m_base += '/';
}

std::string CurlTransfer::Url(const std::string& name) const {
  const Curl* api = EnsureCurl();
  // The name is escaped as a single path part, so "a b.pic" becomes "a%20b.pic". The result
  // belongs to libcurl and must go back through its own free function.
  char* escaped = api ? api->easyEscape(nullptr, name.c_str(), static_cast<int>(name.size())) : nullptr;
  std::string url = m_base + (escaped ? escaped : "");
  if (escaped) api->release(escaped);
  return url;
}

void* CurlTransfer::Open(const std::string& name, CString* error) const {
  const Curl* api = EnsureCurl();
  CURL* curl = api ? api->easyInit() : nullptr;
  if (!curl) {
    if (error) *error = "libcurl";
    return nullptr;
  }
  const std::string url = Url(name);
  // libcurl copies string options, so the local url may go out of scope before the transfer runs.
  api->easySetopt(curl, CURLOPT_URL, url.c_str());
  // easySetopt is variadic and converts nothing: numeric options must be passed as long, hence the
  // L suffixes.
  api->easySetopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  api->easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api->easySetopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  if (!m_user.empty()) {
    api->easySetopt(curl, CURLOPT_USERNAME, m_user.c_str());
    api->easySetopt(curl, CURLOPT_PASSWORD, m_password.c_str());
  }
  return curl;
}

bool CurlTransfer::Get(const std::string& name, std::string* data, bool* missing, CString* error) {
  if (missing) *missing = false;
  CURL* curl = static_cast<CURL*>(Open(name, error));
  if (!curl) return false;
  const Curl* api = EnsureCurl();  // loaded: Open gave a handle
  // Gathered apart from *data, so a failed transfer leaves the caller's string untouched.
  std::string body;
  api->easySetopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  api->easySetopt(curl, CURLOPT_WRITEDATA, &body);
  api->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
  const CURLcode rc = api->easyPerform(curl);
  api->easyCleanup(curl);
  if (rc == CURLE_OK) {
    if (data) *data = std::move(body);
    return true;
  }
  if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FILE_COULDNT_READ_FILE) {
    if (missing) *missing = true;
    if (data) data->clear();
    return true;
  }
  if (error) *error = CString(api->easyStrerror(rc));
  return false;
}

namespace {

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which Put turns into
// m_stopped.
int UploadProgress(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
  auto* progress = static_cast<CurlTransfer::Progress*>(self);
  return (*progress)(sent, total) ? 1 : 0;
}

}  // namespace

bool CurlTransfer::Put(const std::string& name, const std::string& data, CString* error) {
  // Cleared before Open, so a failure to get a handle does not show the stop of an earlier upload.
  m_stopped = false;
  CURL* curl = static_cast<CURL*>(Open(name, error));
  if (!curl) return false;
  const Curl* api = EnsureCurl();  // loaded: Open gave a handle
  Source source{&data};
  api->easySetopt(curl, CURLOPT_UPLOAD, 1L);
  api->easySetopt(curl, CURLOPT_READFUNCTION, Supply);
  api->easySetopt(curl, CURLOPT_READDATA, &source);
  api->easySetopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
  api->easySetopt(curl, CURLOPT_FAILONERROR, 1L);
  if (m_progress) {
    // libcurl calls the progress function only when NOPROGRESS is switched off.
    api->easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easySetopt(curl, CURLOPT_XFERINFOFUNCTION, UploadProgress);
    api->easySetopt(curl, CURLOPT_XFERINFODATA, &m_progress);
  }
  const CURLcode rc = api->easyPerform(curl);
  api->easyCleanup(curl);
  m_stopped = rc == CURLE_ABORTED_BY_CALLBACK;
  if (rc != CURLE_OK && error) *error = CString(api->easyStrerror(rc));
  return rc == CURLE_OK;
}

// Uses UTC, so the text does not change with the computer's time zone; a modification time of 0
// gives "1970-01-01 00:00:00". SendNewLogos compares these texts for equality, so the layout must
// stay that of the lists already on servers.
CString ServerDateOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return CString();
  std::tm tm{};
  gmtime_r(&st.st_mtime, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return CString(text);
}

SendResult SendNewLogos(const fs::path& folder, LogoTransfer& transfer, SendProgress* progress) {
  SendResult result;
  std::string listText;
  bool missing = false;
  if (!transfer.Get(kListName, &listText, &missing, &result.error)) {
    result.ok = false;
    return result;
  }
  std::vector<ServerLogo> list = ParseListLogo(listText);
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && IsPic(it->path())) files.push_back(it->path());
  // Directory order is unspecified; sorting makes the sending order repeatable.
  std::sort(files.begin(), files.end());
  // The files the list lacks or lists with another date.
  struct Pending {
    fs::path file;
    CString name, date;
  };
  std::vector<Pending> pending;
  for (const fs::path& file : files) {
    const CString name = CStringFromPath(file.filename());
    const CString date = ServerDateOf(file);
    auto entry = std::find_if(list.begin(), list.end(),
                              [&](const ServerLogo& l) { return l.name.CompareNoCase(name) == 0; });
    // The date is taken before the upload and is the one listed later, so a file changed in
    // between is sent again next time. A local file older than its entry also counts as different.
    if (entry == list.end() || entry->date != date) pending.push_back({file, name, date});
  }
  if (progress) progress->Starting(static_cast<int>(pending.size()));
  for (const Pending& p : pending) {
    if (progress && progress->StopRequested()) {
      result.stopped = true;
      break;
    }
    if (progress) progress->Sending(p.name);
    std::ifstream in(p.file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!in || !transfer.Put(p.file.filename().string(), bytes.str(), &result.error)) {
      if (result.error.IsEmpty()) result.error = CString("cannot read ") + p.name;
      result.ok = false;
      break;
    }
    // Searched afresh, because entries added for earlier files may have moved the vector's storage
    // and made older iterators invalid.
    auto entry = std::find_if(list.begin(), list.end(),
                              [&](const ServerLogo& l) { return l.name.CompareNoCase(p.name) == 0; });
    if (entry != list.end()) {
      entry->name = p.name;
      entry->date = p.date;
    } else {
      list.push_back({p.name, p.date});
    }
    result.sent.push_back(p.name);
    if (progress) progress->Sent(p.name);
  }
  // Reached after a stop or a failed upload too, so files already sent are recorded. If the list
  // itself cannot be sent, the server's old one still differs and the next run sends those files
  // again.
  if (!result.sent.empty()) {
    CString error;
    if (!transfer.Put(kListName, FormatListLogo(list), &error)) {
      // Keeps the error of the failed file, if there was one, over that of the list.
      if (result.ok) result.error = error;
      result.ok = false;
    }
  }
  return result;
}

}  // namespace logos
