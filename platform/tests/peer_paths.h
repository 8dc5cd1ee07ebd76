// Paths handed to other programs by the tests that check the program's
// files with them: as one word of a shell command, and as a file URL (a
// browser, libcurl), so that a folder with an accent, a space or a quote
// stays one name.
#pragma once

#include <cctype>
#include <string>

// A file name as one word of a shell command, whatever spaces or quotes it holds.
inline std::string ShellWord(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The file URL of a path: its UTF-8 bytes, those a URL cannot hold escaped.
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
