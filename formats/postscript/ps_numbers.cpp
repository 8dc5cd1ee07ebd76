/*
 * Converts between PostScript number text and C++ values through from_chars and to_chars, which
 * ignore the locale. PsAtof and PsAtoi skip blanks, read as far as the text is numeric and ignore
 * the rest, so "12abc" reads as 12. Both answer a refused value with 0 and set the optional flag
 * but never clear it, so the caller must start it at false.
 */
#include "formats/postscript/ps_numbers.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double PsAtof(std::string_view text, bool* refused)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        // A plus is dropped because from_chars does not accept one.
        if (text[i] == '-')
            number.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        number.push_back(text[i++]);
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            number.push_back(text[i++]);
            digits = true;
        }
    }
    // A lone sign or point reads as 0 without setting the flag.
    if (!digits)
        return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is collected apart and joined only if it has a digit, so "2e" and "2e+"
        // both read as 2. It is written with a small e, which the search after the conversion
        // relies on.
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            if (text[j] == '-')
                exponent.push_back('-');
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exponent.push_back(text[j++]);
            number += exponent;
        }
    }
    double value = 0.0;
    if (number[0] == '.')
        number = "0" + number;  // from_chars wants a digit before the point
    else if (number[0] == '-' && number.size() > 1 && number[1] == '.')
        number = "-0" + number.substr(1);
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // An underflow reads as 0 like atof; an overflow is refused.
        const std::size_t e = number.find('e');
        if (e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-')
            return 0.0;
        if (refused)
            *refused = true;
        return 0.0;
    }
    // The limit itself passes: 1e15 is returned, 2e15 is refused.
    if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > kPsMaxNumber) {
        if (refused)
            *refused = true;
        return 0.0;
    }
    return value;
}

int PsAtoi(std::string_view text, bool* refused)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    bool overflow = false;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX is let through so that -2147483648 can be read. Stopping at the
        // first larger value also keeps long digit runs from overflowing the long long.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            overflow = true;
            break;
        }
        ++i;
    }
    if (negative)
        value = -value;
    if (overflow || value > INT_MAX || value < INT_MIN) {
        if (refused)
            *refused = true;
        return 0;
    }
    return static_cast<int>(value);
}

std::string PsFormatReal(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The longest fixed output has 317 characters: a sign, 309 digits, the point and six decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    std::string text(buffer, result.ptr);
    if (text == "-0.000000")
        return "-0.000000";  // as printf writes a negative value that rounds to zero
    return text;
}

std::string PsFormatInt(long long value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool PsTruncToInt(double value, int& out)
{
    // The limits are open and one beyond the int range, so 2147483647.9 still gives 2147483647.
    // NaN fails the comparisons and is refused by the negation; out is then left untouched.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return false;
    out = static_cast<int>(value);
    return true;
}
