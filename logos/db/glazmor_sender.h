#pragma once
// Sending new patterns to the collection's server: the server keeps a list
// "ListLogo.ini" (section "ListLogo": "NbLogo", then "L<n>Name" and
// "L<n>Date" for n from 1) of the pattern files it holds. The group files
// of the pattern folder that the list lacks, or lists with another date, are
// uploaded, then the updated list.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cstring.h"

namespace logos {

struct ServerLogo {
  CString name;
  CString date;  // "YYYY-MM-DD HH:MM:SS", UTC
};

// Reads the list; entries past "NbLogo" or missing are ignored, so a damaged
// list never makes more entries than its lines hold.
std::vector<ServerLogo> ParseListLogo(std::string_view text);
std::string FormatListLogo(const std::vector<ServerLogo>& logos);

// Where the files go.
class LogoTransfer {
 public:
  virtual ~LogoTransfer() = default;
  // The named file of the server; *missing is set (and true returned) when
  // the server has no such file.
  virtual bool Get(const std::string& name, std::string* data, bool* missing, CString* error) = 0;
  virtual bool Put(const std::string& name, const std::string& data, CString* error) = 0;
};

// Transfers through libcurl to a base URL ("ftp://host/folder/", or any
// scheme libcurl knows; without one, ftp:// is assumed). An HTTP server's
// refusal (status 400 or above) is a failure; a server that sends or takes
// nothing for a minute ends the transfer with an error.
class CurlTransfer : public LogoTransfer {
 public:
  CurlTransfer(std::string baseUrl, std::string user = {}, std::string password = {});
  bool Get(const std::string& name, std::string* data, bool* missing, CString* error) override;
  bool Put(const std::string& name, const std::string& data, CString* error) override;
  const std::string& BaseUrl() const { return m_base; }

  // Told of an upload as it goes (bytes sent, bytes to send), several times
  // a second even while the server is silent; returning true stops the
  // transfer, which then fails with Stopped() true.
  using Progress = std::function<bool(std::int64_t sent, std::int64_t total)>;
  void SetProgress(Progress progress) { m_progress = std::move(progress); }
  bool Stopped() const { return m_stopped; }

 private:
  std::string Url(const std::string& name) const;
  // A libcurl handle for the file with the address, the connection time
  // limit and the login set; null (and the error) when libcurl gives none.
  void* Open(const std::string& name, CString* error) const;
  std::string m_base, m_user, m_password;
  Progress m_progress;
  bool m_stopped = false;
};

struct SendResult {
  bool ok = true;
  bool stopped = false;       // the user stopped the sending between two files
  std::vector<CString> sent;  // file names, in the order sent
  CString error;
};

// Told of the sending as it goes; may stop it between two files.
class SendProgress {
 public:
  virtual ~SendProgress() = default;
  // The number of files about to be sent (before the first).
  virtual void Starting(int /*fileCount*/) {}
  virtual void Sending(const CString& /*name*/) {}
  virtual void Sent(const CString& /*name*/) {}
  // Asked before each file; true stops the sending there (the list then
  // records the files sent before).
  virtual bool StopRequested() { return false; }
};

// The date a pattern file is listed with.
CString ServerDateOf(const std::filesystem::path& file);

// Sends the new or changed "*.pic" files of the folder, then the updated
// list (only when something was sent). A failed upload stops the sending;
// the list then records the files sent before it.
SendResult SendNewLogos(const std::filesystem::path& folder, LogoTransfer& transfer,
                        SendProgress* progress = nullptr);

}  // namespace logos
