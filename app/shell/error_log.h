// The program's error log ("Sysop.dat" in the program folder). Every entry is
// four encoded lines: date, program version, the message, a separator. The
// log is emptied before an entry when it has grown beyond 1 MiB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pavrino::app {

inline constexpr std::uint64_t kErrorLogLimit = 1048576;
inline constexpr int kCurrentFormatLevel = 107;

struct LogTime {
  int month = 0, day = 0, year = 0;  // 0 when the local time is unknown
  int hour = -1, minute = -1, second = -1;
  static LogTime Now();
};

// One encoded line: int32 length N, N int32 codes (N + signed byte - index), 0x0A.
std::vector<std::uint8_t> EncodeLogLine(std::string_view bytes);
// The inverse (used by tests and by anyone inspecting a log); false on a malformed line.
bool DecodeLogLine(const std::vector<std::uint8_t>& data, std::size_t& offset, std::string& out);

std::string FormatDateLine(const LogTime& t);
std::string FormatVersionLine(int formatLevel);
std::string SeparatorLine();

// All four lines of one entry.
std::vector<std::uint8_t> EncodeLogEntry(const LogTime& t, int formatLevel, std::string_view message);

// Appends one entry to the log file, creating it when missing and emptying it
// first when it is longer than the limit. Never throws; false when the file
// could not be opened or written (the entry is then lost, as callers expect).
bool AppendErrorLog(const std::filesystem::path& file, std::string_view message, int formatLevel,
                    const LogTime& when);

// The program-wide log, set up at start-up.
class ErrorLog {
 public:
  static void SetFile(std::filesystem::path file);
  static const std::filesystem::path& File();
  static void SetFormatLevel(int level);
  // Appends the message (Windows-1252 bytes, as the rest of the program's texts).
  static bool LogError(std::string_view message);
};

}  // namespace pavrino::app
