/*
 * Turns a program path into a native one and lists the folder entries that fit its last part.
 * MatchFiles splits off the name and tests each entry with WildcardMatchNoCase; a folder that
 * cannot be opened gives an empty list.
 */
#include "geometry/file_match.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/cstring.h"

namespace fs = std::filesystem;

fs::path NativePath(const CString& path) {
  std::string s = path.ToUtf8();
  std::replace(s.begin(), s.end(), '\\', '/');
  return fs::path(s);
}

// On a mismatch the last star takes one more character and matching resumes behind it: *ab against
// aab fails at the second a, then succeeds from there.
bool WildcardMatchNoCase(const char* p, const char* n) {
  // Iterative match with back-tracking to the last star.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*p == '?' || (*p != '*' && *p && std::tolower(static_cast<unsigned char>(*p)) ==
                                              std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (*p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

std::vector<fs::path> MatchFiles(const CString& pattern) {
  std::vector<fs::path> out;
  const fs::path p = NativePath(pattern);
  const std::string name = p.filename().string();
  if (name.empty()) return out;
  fs::path dir = p.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (name.find_first_of("*?") == std::string::npos) {
    // A name in another letter case falls through to the folder scan, so plan.txt still finds
    // PLAN.TXT.
    if (fs::exists(p, ec)) {
      out.push_back(p);
      return out;
    }
  }
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (WildcardMatchNoCase(name.c_str(), entry.c_str())) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}
