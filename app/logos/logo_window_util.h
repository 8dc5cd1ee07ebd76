// Small conversions shared by the files of the logo window.
#pragma once

#include <QString>
#include <algorithm>
#include <cctype>
#include <string>

#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "platform/cstring.h"
#include "platform/qt_text.h"

namespace pavrino::app::logowin {

// Texts of the window's own buttons and labels in the string tables: the
// command that opens the window (33028) followed by three digits.
namespace wintext {
inline constexpr unsigned kOther = 33028001;         // the letter button of the other collections
inline constexpr unsigned kMenu = 33028002;
inline constexpr unsigned kPresentation = 33028003;
inline constexpr unsigned kValidation = 33028004;
inline constexpr unsigned kAdd = 33028005;
inline constexpr unsigned kInsert = 33028006;
inline constexpr unsigned kDelete = 33028007;
inline constexpr unsigned kCreate = 33028008;
inline constexpr unsigned kSearch = 33028009;
inline constexpr unsigned kDbUpdate = 33028010;
inline constexpr unsigned kCorrection = 33028011;
inline constexpr unsigned kTranslation = 33028012;
inline constexpr unsigned kDbToFile = 33028013;
inline constexpr unsigned kConversion = 33028014;
inline constexpr unsigned kChange = 33028015;
inline constexpr unsigned kAll = 33028016;
inline constexpr unsigned kCommands = 33028017;
inline constexpr unsigned kOk = 33028018;
inline constexpr unsigned kQuit = 33028019;
inline constexpr unsigned kWholeGroup = 33028020;
inline constexpr unsigned kInfo = 33028021;
inline constexpr unsigned kTotal = 33028022;
inline constexpr unsigned kReference = 33028023;
inline constexpr unsigned kExport = 33028024;
inline constexpr unsigned kViewGroup = 33028025;
inline constexpr unsigned kBuy = 33028026;
inline constexpr unsigned kGroupPrice = 33028027;    // followed by the group's price
inline constexpr unsigned kLogoPrice = 33028028;     // followed by the zoomed logo's price
inline constexpr unsigned kLibraryEntry = 33028029;  // first entry of the collection list
inline constexpr unsigned kInformation = 33028030;   // caption under each logo of a page
}  // namespace wintext

// Windows-1252 bytes of the program's strings to the widgets' text and back.
inline QString Q(const CString& s) { return ToQString(s); }
inline CString C(const QString& s) { return FromQString(s); }

// A price as the window shows it: the dollar sign and two decimals, with the
// decimal mark of the program's language ("$7,50" in French, "$7.50" in English).
inline QString PriceText(double price) { return QStringLiteral("$") + LanguageDecimals(QString::number(price, 'f', 2)); }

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
