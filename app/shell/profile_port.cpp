/*
 * Keeps settings in a map from section and key to text; integers are stored as decimal text too,
 * so a value written by one type's method can be read by the other's.
 */
#include "app/shell/profile_port.h"

#include <cstdlib>

namespace pavrino::app {

int MemoryProfile::GetInt(const std::string& section, const std::string& key, int def) {
  auto it = values_.find({section, key});
  if (it == values_.end()) return def;
  char* end = nullptr;
  long v = std::strtol(it->second.c_str(), &end, 10);
  // No digits at the start means the default: "abc" gives def, while "12px" gives 12.
  if (end == it->second.c_str()) return def;
  return static_cast<int>(v);
}

std::string MemoryProfile::GetString(const std::string& section, const std::string& key,
                                     const std::string& def) {
  auto it = values_.find({section, key});
  return it == values_.end() ? def : it->second;
}

void MemoryProfile::WriteInt(const std::string& section, const std::string& key, int value) {
  values_[{section, key}] = std::to_string(value);
  // Counts calls, so writing an unchanged value still adds one.
  ++writes_;
}

void MemoryProfile::WriteString(const std::string& section, const std::string& key,
                                const std::string& value) {
  values_[{section, key}] = value;
  ++writes_;
}

bool MemoryProfile::Has(const std::string& section, const std::string& key) {
  return values_.count({section, key}) != 0;
}

}  // namespace pavrino::app
