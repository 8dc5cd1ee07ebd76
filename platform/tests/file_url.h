// The file URL of a path, for tests that hand files to programs that take
// URLs (a browser, libcurl): its UTF-8 bytes, those a URL cannot hold
// escaped, so that a folder with an accent or a space stays one URL.
#pragma once

#include <cctype>
#include <string>

inline std::string FileUrl(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
