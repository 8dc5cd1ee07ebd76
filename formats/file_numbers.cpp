/*
 * Turns text from outside files into numbers, fits numbers into document coordinates, and writes
 * numbers back as text. Both parsers walk an index past blanks and one sign, then take the longest
 * run that reads as a number and ignore what follows. Text without digits gives 0 with ok still
 * true; ok turns false only for a number out of range. The two coordinate conversions test one
 * shared limit before casting to int.
 */
#include "formats/file_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double ParseDoublePrefix(std::string_view text, bool* ok)
{
    if (ok)
        *ok = true;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits, an optional point and digits, an optional exponent: the prefix
    // strtod would take (no hexadecimal forms, no "inf" or "nan" words: the
    // files we read never mean them).
    const std::size_t start = i;
    std::size_t end = i;
    bool digits = false;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
            digits = true;
        }
    }
    // A lone sign, a lone point or a word ends here with ok still true, so ok does not tell this 0
    // from a written one.
    if (!digits)
        return 0.0;
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        // The exponent counts only with a digit behind it: "12e+" reads as 12, "12e3x" as 12000.
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            end = e;
        }
    }
    std::string number(text.substr(start, end - start));
    if (!number.empty() && number[0] == '.')
        number.insert(number.begin(), '0');
    if (!number.empty() && number.back() == '.')
        number.push_back('0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports overflow and underflow alike, so the exponent's sign tells them apart:
    // "1e400" clears ok, "1e-400" gives 0 and leaves ok true.
    if (result.ec == std::errc::result_out_of_range) {
        // Tiny values read as 0; huge ones are refused.
        bool huge = false;
        for (std::size_t k = 0; k < number.size(); ++k)
            if ((number[k] == 'e' || number[k] == 'E') && k + 1 < number.size() && number[k + 1] != '-')
                huge = true;
        if (huge || number.find_first_of("eE") == std::string::npos) {
            if (ok)
                *ok = false;
            return 0.0;
        }
        return 0.0;
    }
    if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 1e300) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    return negative ? -value : value;
}

int ParseIntPrefix(std::string_view text, bool* ok)
{
    if (ok)
        *ok = true;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    bool any = false;
    while (i < text.size() && IsDigit(text[i])) {
        any = true;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the run is.
        // The limit is one above the largest int to let "-2147483648" through; the same digits
        // without the minus fail the range test below.
        if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) {
            if (ok)
                *ok = false;
            return 0;
        }
        ++i;
    }
    if (!any)
        return 0;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        if (ok)
            *ok = false;
        return 0;
    }
    return static_cast<int>(value);
}

bool DocUnitsTrunc(double value, int& out)
{
    // Must precede the cast, which is undefined for a double outside the int range.
    if (!std::isfinite(value) || std::fabs(value) > kMaxDocCoordinate)
        return false;
    out = static_cast<int>(std::trunc(value));
    return true;
}

bool DocUnitsRound(double value, int& out)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxDocCoordinate)
        return false;
    // Halves go up: 2.5 gives 3, -2.5 gives -2.
    out = static_cast<int>(std::floor(value + 0.5));
    return true;
}

std::string FormatFixedC(double value, int decimals)
{
    // A double has at most 309 digits before the point, so 400 characters also hold a sign, the
    // point and 89 decimals; a longer result fails and gives "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}
