// The recent-file list of the File menu: newest first, five at most, kept in
// the profile section "Recent File List" as File1 to File5.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/profile_port.h"

namespace pavrino::app {

class RecentFiles {
 public:
  explicit RecentFiles(std::size_t size = 5) : size_(size) {}

  void Load(ProfileStore& profile);
  void Save(ProfileStore& profile) const;
  // Puts the file first (once); the oldest falls off the end.
  void Add(const std::filesystem::path& file);
  void Remove(const std::filesystem::path& file);
  const std::vector<std::filesystem::path>& Files() const { return files_; }
  // Menu label of entry i: "&1 name".
  std::string Label(std::size_t i) const;

 private:
  std::size_t size_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace pavrino::app
