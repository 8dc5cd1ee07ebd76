// Small conversions shared by the files of the logo window.
#pragma once

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/cstring.h"
#include "platform/qt_text.h"

namespace pavrino::app::logowin {

// Windows-1252 bytes of the program's strings to the widgets' text and back.
inline QString Q(const CString& s) { return ToQString(s); }
inline CString C(const QString& s) { return FromQString(s); }
inline std::filesystem::path PathOf(const CString& s) { return std::filesystem::path(s.str()); }

// The file name part of a path (after the last '/' or '\').
inline CString FileNamePart(const CString& path) {
  const std::string& s = path.str();
  const auto pos = s.find_last_of("/\\");
  return pos == std::string::npos ? path : CString(s.substr(pos + 1));
}

// The number a box's text starts with (after blanks), 0 when none; bounded
// so that a long row of digits cannot overflow.
inline int LeadingNumber(const QString& text) {
  const std::string s = text.toStdString();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  long long v = 0;
  bool any = false;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    any = true;
    v = std::min<long long>(v * 10 + (s[i] - '0'), 1000000000LL);
  }
  return any ? static_cast<int>(v) : 0;
}

// The most copies of one logo the validation prints: as many as the copies
// box of the multiple-copies dialog accepts (each copy is at least one page).
inline constexpr int kMostCopies = 9999;

// The copies typed in the copies box: its leading number, at most kMostCopies.
inline int TypedCopies(const QString& text) { return std::min(LeadingNumber(text), kMostCopies); }

}  // namespace pavrino::app::logowin
