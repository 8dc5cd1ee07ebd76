// Tip of the day: reads tips one after the other from "tips.txt" and keeps
// its place and the show-at-start-up choice in the profile section "Tip".
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/shell/profile_port.h"

namespace pavrino::app {

// Reads tip lines from an open text file: a line that is empty or begins with
// a blank, a tab or ';' is skipped; at most 999 characters form one tip (the
// rest of a longer line is read as the next line); after the last line the
// file is read again from its start. A file without any tip line gives none.
class TipReader {
 public:
  explicit TipReader(std::FILE* file) : file_(file) {}
  enum class Result { kTip, kNoTip, kSeekFailed };
  Result Next(std::string& tip);

 private:
  std::FILE* file_;
};

// The tips file of the program's language in the folder: "tips.txt" holds
// the French tips, "tips.en.txt" the English ones. A folder without the
// English file gives "tips.txt" in English too.
std::filesystem::path TipsFile(const std::filesystem::path& folder);

// The state behind the tip dialog.
class TipOfTheDay {
 public:
  // Opens the tips file of the folder (TipsFile); the first tip (or a
  // message) is in Text().
  TipOfTheDay(const std::filesystem::path& folder, ProfileStore& profile);
  ~TipOfTheDay();
  TipOfTheDay(const TipOfTheDay&) = delete;
  TipOfTheDay& operator=(const TipOfTheDay&) = delete;

  const std::string& Text() const { return text_; }  // UTF-8 for display
  bool ShowAtStartup() const { return showAtStartup_; }
  void SetShowAtStartup(bool on) { showAtStartup_ = on; }
  bool HasFile() const { return file_ != nullptr; }
  // An error to show in a message box (seek failure), empty when none.
  const std::string& Error() const { return error_; }

  void NextTip();
  // Closing with the close button stores the start-up choice.
  void CloseAccepted();

  // The file's change time as ctime text without trailing white space.
  static std::string FileTimeStamp(const std::filesystem::path& file);

 private:
  void Read();
  ProfileStore& profile_;
  std::FILE* file_ = nullptr;
  std::string text_;
  std::string error_;
  bool showAtStartup_ = true;
};

}  // namespace pavrino::app
