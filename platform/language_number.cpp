/*
 * Formats a number for the user by working out its decimals, letting std::to_chars round it, then
 * trimming the text.
 */
#include "platform/language_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/strings.h"

CString LanguageNumberText(double value, int digits, int maxDecimals) {
  if (!std::isfinite(value)) return CString();
  digits = std::max(1, digits);
  // The decimals the significant figures leave after the whole part.
  const double size = value == 0.0 ? 0.0 : std::floor(std::log10(std::fabs(value)));
  // With digits 3, 0.012 has size -2 and gets 4 decimals, while 1234.6 gives -1, raised to 0, and
  // reads 1235.
  const int decimals = std::clamp(digits - 1 - static_cast<int>(size), 0, std::clamp(maxDecimals, 0, 15));
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return CString();
  std::string text(buf, end);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // With two decimals, -0.001 is written -0.00, which the trimming leaves as -0.
  if (text == "-0") text = "0";
  if (GetStringLanguage() == CString("fr")) std::replace(text.begin(), text.end(), '.', ',');
  return CString(std::move(text));
}
