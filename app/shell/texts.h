// Texts of the shell from the string tables, as UTF-8 for the widgets.
#pragma once

#include <initializer_list>
#include <string>

namespace pavrino::app {

// The string-table text of the id in UTF-8; "" when no table has it.
std::string AppText(unsigned int id);
// The menu item text of a command (string kMenuTextBase + id).
std::string MenuText(unsigned int commandId);
// The text's "%s" placeholders filled in order with the values.
std::string FillText(std::string text, std::initializer_list<std::string> values);
// The standard range message ("Entrez un nombre entre %s et %s.") with
// its two bounds as written.
std::string EnterNumberBetween(const std::string& low, const std::string& high);
// Windows-1252 bytes (files, profile) to UTF-8 and back.
std::string FromWindows1252(const std::string& bytes);
std::string ToWindows1252(const std::string& utf8);

// Texts the shell adds to the tables.
inline constexpr unsigned int kStrNoTipInFile = 90001;   // tips file without a tip line
inline constexpr unsigned int kStrAskSaveModified = 90002;  // "Save the changes to %s?"
inline constexpr unsigned int kStrMainWindowFailed = 90003;
inline constexpr unsigned int kStrOpenFailed = 90004;
inline constexpr unsigned int kStrSaveFailed = 90005;
inline constexpr unsigned int kStrNoDocumentSupport = 90006;
inline constexpr unsigned int kStrFileFilter = 90007;
inline constexpr unsigned int kStrUntitled = 90008;
inline constexpr unsigned int kStrEnterNumber = 90009;
inline constexpr unsigned int kStrRangeMessage = 90010;
inline constexpr unsigned int kStrAllFiles = 90011;
inline constexpr unsigned int kStrSettingsNotWritten = 90012;  // "... written to %s ..."
inline constexpr unsigned int kStrAskReplaceFile = 90013;  // "The file %s already exists. Replace it?"
inline constexpr unsigned int kStrDrawingOpenElsewhere = 90014;  // "The drawing %s is open in another window..."

}  // namespace pavrino::app
