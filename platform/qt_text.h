// The one crossing between the program's 8-bit text and the widgets' text.
// A CString holds Windows-1252 bytes (string tables, documents, fonts); a
// QString is Unicode. Widgets take program text only through these, so a
// text is never read as UTF-8 when it is Windows-1252 or the other way round.
// Only code that links Qt includes this header.
#pragma once

#include <QString>

#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/cstring.h"
#include "platform/strings.h"
#include "platform/whole_parts.h"

// Windows-1252 bytes to widget text.
inline QString ToQString(const CString& text) { return QString::fromStdU16String(text.ToUtf16()); }
// Widget text to Windows-1252 bytes; characters the code page lacks become '?'.
inline CString FromQString(const QString& text) { return CString::FromUtf16(text.toStdU16String()); }
// The string-table text of the id for a widget; empty when no table has it.
inline QString StringIdText(UINT id) { return ToQString(LoadStringId(id)); }
// The colon after a label in the program's language: French sets a blank
// before it (" :"), English does not (":").
inline QString LanguageColon() { return GetStringLanguage() == CString("fr") ? QStringLiteral(" :") : QStringLiteral(":"); }
// A number written with the point, as the user reads it in the program's
// language: the decimal comma in French ("2,5"), the point in English. The
// fields read either mark back (TypedNumber); files and profiles keep the point.
inline QString LanguageDecimals(QString withPoint) {
  if (GetStringLanguage() == CString("fr")) withPoint.replace(QLatin1Char('.'), QLatin1Char(','));
  return withPoint;
}
// A number for a field or a message: at most `digits` significant figures,
// no trailing zeros, in the program's language's mark ("0,254" in French).
// Every window writes its numbers through this one, and reads them back
// with TypedNumber.
inline QString LanguageNumber(double value, int digits) {
  return LanguageDecimals(QString::number(value, 'g', digits));
}

// The text the user typed into a field with the decimal comma a French
// user writes turned into the point: "2,5" is two and a half. One comma and
// no point beside it; anything else stays as it stands ("1,2,3" and "1.2,3"
// are no numbers).
inline QString TypedNumberText(QString text) {
  if (text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.')))
    text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text;
}
// The number typed (blanks round it allowed), read as above; the value and
// *ok as QString::toDouble gives them.
inline double TypedNumber(const QString& text, bool* ok) { return TypedNumberText(text.trimmed()).toDouble(ok); }
// The number typed into a field as above; nothing when the text is no
// number or no finite one ("1,2,3", "1.2,3", "inf" are refused).
inline std::optional<double> TypedNumber(const QString& text) {
  bool ok = false;
  const double v = TypedNumber(text, &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}
// A number typed, in whole parts of `scale` with any finer part dropped
// (towards zero), as the settings keep it: 0.57 typed is 5700 ten
// thousandths, not the 5699 its scaled double (5699.999...) would give.
inline int TypedInWholeParts(double typed, double scale) { return WholePartsOf(typed * scale); }
// The whole number typed into a field (blanks round it and a sign allowed);
// nothing when the text is no whole number of int range ("1,5", "1e2" and
// "2147483648" are refused).
inline std::optional<int> TypedInteger(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// A file-system path to widget text and back, every letter kept (a folder
// named "Logos Łódź" or "Логотипы" has letters no Windows-1252 byte holds).
// The file system's names are UTF-8.
inline QString QStringFromPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.generic_string());
}
inline std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(text.toStdString());
}
