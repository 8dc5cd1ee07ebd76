// Small conversions shared by the files of the logo window.
#pragma once

#include <QString>
#include <filesystem>
#include <string>

#include "app/texts.h"
#include "platform/cstring.h"

namespace pavrino::app::logowin {

// Windows-1252 bytes of the program's strings to the widgets' text and back.
inline QString Q(const CString& s) { return QString::fromStdString(FromWindows1252(s.str())); }
inline CString C(const QString& s) { return CString(ToWindows1252(s.toStdString())); }
// The string-table text of an id.
inline QString T(unsigned id) { return QString::fromStdString(AppText(id)); }
inline std::filesystem::path PathOf(const CString& s) { return std::filesystem::path(s.str()); }

// The file name part of a path (after the last '/' or '\').
inline CString FileNamePart(const CString& path) {
  const std::string& s = path.str();
  const auto pos = s.find_last_of("/\\");
  return pos == std::string::npos ? path : CString(s.substr(pos + 1));
}

}  // namespace pavrino::app::logowin
