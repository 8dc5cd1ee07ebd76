/*
 * Holds an ordered list of paths in memory; Load and Save copy it from and to numbered profile
 * entries, so what Add and Remove change reaches the profile at the next Save.
 */
#include "app/file/recent_files.h"

#include <algorithm>
#include <system_error>

namespace pavrino::app {

namespace {
const char* kSection = "Recent File List";

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}
}  // namespace

void RecentFiles::Load(ProfileStore& profile) {
  files_.clear();
  for (std::size_t i = 1; i <= size_; ++i) {
    const std::string f = profile.GetString(kSection, "File" + std::to_string(i), "");
    if (!f.empty()) files_.emplace_back(f);
  }
}

void RecentFiles::Save(ProfileStore& profile) const {
  // The unused slots are written empty, which Load skips: with two files and a size of five, File3
  // to File5 lose what a longer list had left there.
  for (std::size_t i = 1; i <= size_; ++i)
    profile.WriteString(kSection, "File" + std::to_string(i),
                        i <= files_.size() ? files_[i - 1].string() : std::string());
}

void RecentFiles::Add(const std::filesystem::path& file) {
  // Removing first lets a file already listed, even under another spelling of its path, move to
  // the front without a second entry.
  Remove(file);
  files_.insert(files_.begin(), file);
  if (files_.size() > size_) files_.resize(size_);
}

void RecentFiles::Remove(const std::filesystem::path& file) {
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [&](const std::filesystem::path& f) { return SameFile(f, file); }),
               files_.end());
}

std::string RecentFiles::Label(std::size_t i) const {
  if (i >= files_.size()) return {};
  std::string name = files_[i].filename().string();
  // A literal '&' in a file name must not become a mnemonic.
  std::string escaped;
  for (char c : name) {
    if (c == '&') escaped += '&';
    escaped += c;
  }
  // Entry 0 named "a&b.ovn" gives "&1 a&&b.ovn".
  return "&" + std::to_string(i + 1) + " " + escaped;
}

}  // namespace pavrino::app
