/*
 * Appends entries to a binary log, each made of four coded lines: date, version, message and
 * separator. A coded line is its byte count, one 32-bit number per byte shifted by the count and
 * the byte's position, and a closing 0x0A; decoding reverses this. ErrorLog holds the path and
 * format level for the whole process, and the path must be set before LogError can write. The file
 * lock is taken before the size is read and held until the entry is written.
 */
#include "app/shell/error_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace pavrino::app {

namespace {

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Low byte first whatever the machine's own order: 1000 is written as E8 03 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

bool GetInt32(const std::vector<std::uint8_t>& in, std::size_t& off, std::int32_t& v) {
  // The size is tested first because size() - 4 would wrap round on a shorter buffer.
  if (in.size() < 4 || off > in.size() - 4) return false;
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[off + i]) << (8 * i);
  off += 4;
  v = static_cast<std::int32_t>(u);
  return true;
}

std::filesystem::path g_file;
int g_level = kCurrentFormatLevel;

}  // namespace

LogTime LogTime::Now() {
  LogTime t;
  std::time_t now = std::time(nullptr);
  std::tm tmv{};
  if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &tmv)) {
    t.month = tmv.tm_mon + 1;
    t.day = tmv.tm_mday;
    t.year = tmv.tm_year + 1900;
    t.hour = tmv.tm_hour;
    t.minute = tmv.tm_min;
    t.second = tmv.tm_sec;
  }
  return t;
}

std::vector<std::uint8_t> EncodeLogLine(std::string_view bytes) {
  std::vector<std::uint8_t> out;
  const auto n = static_cast<std::int32_t>(bytes.size());
  out.reserve(4 + 4 * bytes.size() + 1);
  PutInt32(out, n);
  for (std::int32_t i = 0; i < n; ++i) {
    // Bytes from 0x80 up count as negative even where plain char is unsigned: 0xE9 gives -23. The
    // decoder's range of -128 to 127 relies on this.
    const int c = static_cast<signed char>(bytes[static_cast<std::size_t>(i)]);
    // For "AB" the count is 2 and both numbers are 67: 2 + 65 - 0 and 2 + 66 - 1. The line takes 4
    // + 8 + 1 = 13 bytes.
    PutInt32(out, n + c - i);
  }
  // A 0x0A can also occur inside the coded numbers, so a reader must find the end by the count and
  // not by searching for this byte.
  out.push_back(0x0A);
  return out;
}

bool DecodeLogLine(const std::vector<std::uint8_t>& data, std::size_t& offset, std::string& out) {
  // Works on a copy: offset and out change only once the whole line has proved valid.
  std::size_t off = offset;
  std::int32_t n = 0;
  if (!GetInt32(data, off, n) || n < 0) return false;
  // Check the count against what remains before reserving anything.
  if (static_cast<std::uint64_t>(n) * 4 + 1 > data.size() - off) return false;
  std::string s;
  s.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t code = 0;
    // Cannot fail, since the count check has covered these bytes and the closing one read after
    // the loop.
    GetInt32(data, off, code);
    const int c = code - n + i;
    if (c < -128 || c > 127) return false;
    s.push_back(static_cast<char>(static_cast<signed char>(c)));
  }
  if (data[off] != 0x0A) return false;
  offset = off + 1;
  out = std::move(s);
  return true;
}

std::string FormatDateLine(const LogTime& t) {
  char buf[128];
  // Month first and no padding: five past nine shows as 9:5:0.
  std::snprintf(buf, sizeof buf, "--- Date du message : %d/%d/%d --- Heure : %d:%d:%d ---", t.month,
                t.day, t.year, t.hour, t.minute, t.second);
  return buf;
}

std::string FormatVersionLine(int formatLevel) {
  return "--- Version du logiciel Ostravine: " + std::to_string(formatLevel);
}

std::string SeparatorLine() { return std::string(57, '-'); }

std::vector<std::uint8_t> EncodeLogEntry(const LogTime& t, int formatLevel,
                                         std::string_view message) {
  std::vector<std::uint8_t> out;
  for (const std::string& line :
       {FormatDateLine(t), FormatVersionLine(formatLevel), std::string(message), SeparatorLine()}) {
    auto enc = EncodeLogLine(line);
    out.insert(out.end(), enc.begin(), enc.end());
  }
  return out;
}

bool AppendErrorLog(const std::filesystem::path& file, std::string_view message, int formatLevel,
                    const LogTime& when) {
  // Opened without O_TRUNC, because the file may only be emptied once the lock is held.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Another writer holding the log: the entry is dropped rather than mixed in.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0) ok = false;
  if (ok) {
    // The size is tested before writing, so one entry may carry the file past the limit; the next
    // call then drops the whole old log.
    if (static_cast<std::uint64_t>(st.st_size) > kErrorLogLimit) {
      ok = ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    } else {
      ok = ::lseek(fd, 0, SEEK_END) >= 0;
    }
  }
  if (ok) {
    const auto entry = EncodeLogEntry(when, formatLevel, message);
    std::size_t done = 0;
    while (done < entry.size()) {
      // A write may take only part of the entry, and the loop goes on from there. After an error,
      // the part already written stays in the file.
      const ssize_t w = ::write(fd, entry.data() + done, entry.size() - done);
      if (w <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(w);
    }
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}

void ErrorLog::SetFile(std::filesystem::path file) { g_file = std::move(file); }
const std::filesystem::path& ErrorLog::File() { return g_file; }
void ErrorLog::SetFormatLevel(int level) { g_level = level; }

bool ErrorLog::LogError(std::string_view message) {
  if (g_file.empty()) return false;
  return AppendErrorLog(g_file, message, g_level, LogTime::Now());
}

}  // namespace pavrino::app
