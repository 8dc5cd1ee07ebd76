#include "app/help/tips.h"

#include <sys/stat.h>

#include <ctime>

#include "app/shell/texts.h"
#include "platform/strings.h"

namespace pavrino::app {

namespace {
bool IsSkipped(const char* line) {
  const char c = line[0];
  return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';';
}
}  // namespace

TipReader::Result TipReader::Next(std::string& tip) {
  char buf[1000];
  // Two passes at most: the rest of the file, then the whole file again.
  bool rewound = false;
  for (;;) {
    if (std::fgets(buf, sizeof buf, file_)) {
      if (IsSkipped(buf)) continue;
      tip = buf;
      return Result::kTip;
    }
    if (rewound) return Result::kNoTip;
    if (std::fseek(file_, 0, SEEK_SET) != 0) return Result::kSeekFailed;
    std::clearerr(file_);
    rewound = true;
  }
}

std::string TipOfTheDay::FileTimeStamp(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  char buf[64];
  std::tm tmv{};
  const std::time_t t = st.st_ctime;
  if (!localtime_r(&t, &tmv) || !std::strftime(buf, sizeof buf, "%a %b %d %H:%M:%S %Y", &tmv))
    return {};
  std::string s = buf;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.pop_back();
  return s;
}

std::filesystem::path TipsFile(const std::filesystem::path& folder) {
  const std::filesystem::path french = folder / "tips.txt";
  if (GetStringLanguage() == "fr") return french;
  const std::filesystem::path english = folder / "tips.en.txt";
  std::error_code ec;
  return std::filesystem::exists(english, ec) ? english : french;
}

TipOfTheDay::TipOfTheDay(const std::filesystem::path& folder, ProfileStore& profile)
    : profile_(profile) {
  showAtStartup_ = profile_.GetInt("Tip", "StartUp", 0) == 0;
  long offset = profile_.GetInt("Tip", "FilePos", 0);
  const auto path = TipsFile(folder);
  file_ = std::fopen(path.c_str(), "r");
  if (!file_) {
    text_ = AppText(2022);
    return;
  }
  // The place kept is a place in one file: the stamp of the English file
  // names it, so that a change of language starts the other file afresh
  // even when both files were written in the same second.
  std::string stamp = FileTimeStamp(path);
  if (path.filename() != "tips.txt") stamp += " " + path.filename().string();
  if (stamp != profile_.GetString("Tip", "TimeStamp", "")) {
    offset = 0;
    profile_.WriteString("Tip", "TimeStamp", stamp);
  }
  if (offset < 0 || std::fseek(file_, offset, SEEK_SET) != 0) {
    error_ = AppText(2023);
    return;
  }
  Read();
}

TipOfTheDay::~TipOfTheDay() {
  if (!file_) return;
  const long pos = std::ftell(file_);
  if (pos >= 0) profile_.WriteInt("Tip", "FilePos", static_cast<int>(pos));
  std::fclose(file_);
}

void TipOfTheDay::Read() {
  TipReader reader(file_);
  std::string tip;
  switch (reader.Next(tip)) {
    case TipReader::Result::kTip:
      // Tips files are Windows-1252 text.
      text_ = FromWindows1252(tip);
      break;
    case TipReader::Result::kNoTip:
      text_ = AppText(kStrNoTipInFile);
      break;
    case TipReader::Result::kSeekFailed:
      error_ = AppText(2023);
      break;
  }
}

void TipOfTheDay::NextTip() {
  error_.clear();
  if (file_) Read();
}

void TipOfTheDay::CloseAccepted() { profile_.WriteInt("Tip", "StartUp", showAtStartup_ ? 0 : 1); }

}  // namespace pavrino::app
