// Command strings: escape decoding, template splitting and the pressure,
// speed and router placeholders.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"

using namespace cutting;

// A format that is not exactly "%.Nf" counts as N = 0: "%.2f" turns 12.5 into "12.50", while
// "%5.1f" turns 12.7 into "13". Infinity and NaN fail the quick path's size test and take the
// general conversion.
std::string cutting::FormatWith(const std::string& format, double value) {
  // Whole numbers in the default format are by far the most common: print
  // them without going through the general conversion (same text, "-0"
  // included).
  if (format.size() == 4 && format[2] == '0' && format == "%.0f" && std::fabs(value) < 1e15 &&
      value == std::trunc(value)) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
    if (ec == std::errc()) {
      // The cast to an integer loses the sign of zero, so it is read from the double itself.
      if (value == 0 && std::signbit(value)) return "-0";
      return std::string(digits, end);
    }
  }
  // Only "%.Nf" formats are used; anything else falls back to whole numbers.
  // The text is printf's in the C locale whatever the user's locale: a
  // cutter reads a decimal point, never a decimal comma.
  const bool ok = format.size() == 4 && format[0] == '%' && format[1] == '.' &&
                  format[2] >= '0' && format[2] <= '9' && format[3] == 'f';
  const int decimals = ok ? format[2] - '0' : 0;
  // The longest finite double has 309 digits before the point; with sign, point and nine decimals
  // that makes 320 characters, which fit.
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return std::string();
  return std::string(buf, end);
}

std::string NDecoupe::DecodeEscapes(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) continue;
    const char c = text[i + 1];
    switch (c) {
      case 'a':
        text.replace(i, 2, "\n");
        break;
      case 'n':
        text.replace(i, 2, "\r\n");
        break;
      case 'r':
        text.replace(i, 2, "\r");
        break;
      case 's':
        // Everything from the backslash on becomes one space: "AB\sCD" gives "AB ".
        text.replace(i, std::string::npos, " ");
        break;
      case 'x': {
        // The digits are decimal, and whatever follows them is dropped with them: "A\x27;" gives
        // "A" and byte 27.
        const char code = static_cast<char>(std::atoi(text.c_str() + i + 2));
        text.replace(i, std::string::npos, 1, code);
        break;
      }
      case 'o': {
        const char code = static_cast<char>(text.size() > 2 ? std::atoi(text.c_str() + 2) : 0);
        text.assign(1, code);
        break;
      }
      case 'z': {
        const char code = static_cast<char>(std::atoi(text.c_str() + i + 2));
        // With the escape at the start, one digit is the code and the text from the fourth
        // character on is kept: "\z5AB" gives byte 5, then "AB". The rest must be copied before
        // assign() overwrites the text.
        std::string rest = text.size() > 3 ? text.substr(3) : std::string();
        text.assign(1, code);
        text += rest;
        break;
      }
      default:
        // An unknown escape loses its backslash only at the start. The loop then steps past the
        // character that moved to index 0, so a doubled backslash there leaves one that is not
        // decoded again.
        if (i == 0) text.erase(0, 1);
        break;
    }
  }
  return text;
}

// Only the token's first two characters are compared, and the last match wins: "%p" in "%p,%p" is
// found at 3.
int NDecoupe::FindLast2(const std::string& text, const std::string& token) {
  if (token.size() < 2 || text.size() < 2) return -1;
  int found = -1;
  for (size_t i = 0; i + 2 <= text.size(); ++i)
    if (text[i] == token[0] && text[i + 1] == token[1]) found = static_cast<int>(i);
  return found;
}

int NDecoupe::FindLast3(const std::string& text, const std::string& token) {
  if (token.size() < 3 || text.size() < 3) return -1;
  int found = -1;
  for (size_t i = 0; i + 3 <= text.size(); ++i)
    if (text[i] == token[0] && text[i + 1] == token[1] && text[i + 2] == token[2])
      found = static_cast<int>(i);
  return found;
}

namespace {
// Everything from the first % to the character after the last one is cut out: "PU%d,%d;" gives
// "PU" and ";". Without a % the user gets a message and both outputs stay as they were.
bool SplitTemplate(const std::string& t, std::string* prefix, std::string* suffix) {
  const auto first = t.find('%');
  if (first == std::string::npos) {
    CutEnv().Message(CutString(2484));
    return false;
  }
  const auto last = t.rfind('%');
  *prefix = t.substr(0, first);
  *suffix = last + 2 <= t.size() ? t.substr(last + 2) : std::string();
  return true;
}
}  // namespace

// The placeholders must be expanded before the split, which would otherwise take their % signs for
// those of the coordinates. The expansion edits m_moveTemplate itself, so the pressure printed
// there stays in the stored template.
bool NDecoupe::SplitMoveTemplate() {
  ExpandPressure(m_moveTemplate);
  ExpandZPlaceholders(m_moveTemplate);
  return SplitTemplate(m_moveTemplate, &m_movePrefix, &m_moveSuffix);
}

bool NDecoupe::SplitDrawTemplate() {
  ExpandPressure(m_drawTemplate);
  return SplitTemplate(m_drawTemplate, &m_drawPrefix, &m_drawSuffix);
}

bool NDecoupe::SplitPressureTemplate(const std::string& t) {
  if (CutEnv().cutStationMode) return false;
  const auto first = t.find('%');
  if (first == std::string::npos) return false;
  m_pressurePrefix = t.substr(0, first);
  const auto last = t.rfind('%');
  // A % as the last character has no format letter after it, and substr(last + 2) would throw.
  if (last + 1 == t.size()) {
    CutEnv().Message(CutString(2485));
    return false;
  }
  m_pressureSuffix = t.substr(last + 2);
  // The test must come before decoding, which can remove the backslash it looks for: a suffix "\a"
  // ends up as a line feed and byte 3.
  if (m_pressureSuffix.find('\\') != std::string::npos) m_pressureSuffix += '\x03';
  m_pressureSuffix = DecodeEscapes(m_pressureSuffix);
  return true;
}

// Only the last "%p" is replaced. With prefix "FS", pressure 12 and suffix ";", "A%pB" becomes
// "AFS12;B".
void NDecoupe::ExpandPressure(std::string& text) const {
  if (!m_hasPressureTemplate) return;
  const int pos = FindLast2(text, "%p");
  if (pos < 0) return;
  const auto p = static_cast<size_t>(pos);
  text = text.substr(0, p) + m_pressurePrefix + std::to_string(m_pressure) + m_pressureSuffix +
         text.substr(p + 2);
}

// The caller's value goes in without m_pressurePrefix but with the suffix. For "M16" the caller's
// text is itself decoded first, so the position found belongs to the decoded text.
void NDecoupe::ExpandPressureWith(std::string* text, const std::string& value,
                                  std::string* result) const {
  if (m_model == "M16") *text = DecodeEscapes(*text);
  const int pos = FindLast2(*text, "%p");
  if (pos < 0) {
    *result = *text;
    return;
  }
  const auto p = static_cast<size_t>(pos);
  *result = text->substr(0, p) + value + m_pressureSuffix + text->substr(p + 2);
}

void NDecoupe::ExpandZPlaceholders(std::string& text) const {
  const CutEnvironment& env = CutEnv();
  const int zstep = env.ProfileInt("ROUTER", "ZStep", m_isBrontel ? 500 : 100);
  int pos = FindLast3(text, "%ZD");
  if (pos >= 0) {
    const auto p = static_cast<size_t>(pos);
    // The depth grows with the pass: ZStep 100, depth 3 and pass 2 give 600. The lift further down
    // does not depend on the pass.
    text = text.substr(0, p) + m_pressurePrefix +
           FormatWith(m_numberFormat, zstep * env.routerDepth * env.currentPass) +
           m_pressureSuffix + text.substr(p + 3);
  }
  pos = FindLast3(text, "%ZU");
  if (pos >= 0) {
    const auto p = static_cast<size_t>(pos);
    text = text.substr(0, p) + m_pressurePrefix +
           FormatWith(m_numberFormat, zstep * env.routerLift) + m_pressureSuffix +
           text.substr(p + 3);
  }
}

namespace {
// One call replaces one "%z", the first; a false result means that none was left and the text is
// unchanged.
bool ExpandFirstZ(std::string& text, const std::string& value) {
  const auto pos = text.find("%z");
  if (pos == std::string::npos) return false;
  text.replace(pos, 2, value);
  return true;
}
}  // namespace

// A G-code program reads Z in the unit of its X and Y (the cutter's steps
// divided by the model's divisor: inches for "GCODE", whose start says
// G20), whatever the display unit; Z steps a unit would send it hundreds
// of inches up and down.
std::string NDecoupe::ZText(double length) const {
  if (IsGcode()) {
    // m_resolutionX counts steps per millimetre: 40 makes 1016 steps an inch, so half an inch is
    // 508 steps, and a divisor of 1016 turns that back into 0.5.
    const double stepsPerInch = m_resolutionX * 25.4;
    return FormatWith(m_numberFormat, InchesFromDisplayUnit(length) * stepsPerInch / m_coordDivisor);
  }
  const int zstep = CutEnv().ProfileInt("ROUTER", "ZStep", 100);
  return FormatWith(m_numberFormat, zstep * length);
}

bool NDecoupe::ExpandZLift(std::string& text) const {
  const CutEnvironment& env = CutEnv();
  return ExpandFirstZ(text, ZText(env.routerLift * env.currentPass));
}

// The templates put the sign: a depth typed below zero is as far below the
// surface as one typed above it.
bool NDecoupe::ExpandZDepth(std::string& text) const {
  const CutEnvironment& env = CutEnv();
  return ExpandFirstZ(text, ZText(std::fabs(env.routerDepth) * env.currentPass));
}

// The depth given is already the total, so it is not multiplied by the current pass.
bool NDecoupe::ExpandZDepthTo(std::string& text, double depth) const {
  return ExpandFirstZ(text, ZText(std::fabs(depth)));
}

bool NDecoupe::SendPressureAndSpeed() {
  const bool scaled = m_model.compare(0, 7, "NEWSTAR") == 0 ||
                      m_model.find("DGI OMEGA") != std::string::npos || m_family == "DGI";
  // Pressures up to 30 become 0, 31 to 34 become 1, 35 becomes 2 and 50 becomes 5. The result
  // replaces m_pressure, so later readers see the scaled number.
  if (scaled) m_pressure = m_pressure <= 30 ? 0 : (m_pressure - 30) / 5 + 1;
  const std::string number = std::to_string(m_pressure);
  const std::string command = m_pressurePrefix + number + m_pressureSuffix;
  m_lineState = 0;
  // With neither prefix nor suffix there is no pressure command, and a bare number is not sent.
  if (command != number) WriteData(command, 1);
  if (m_isDgi) {
    if (m_speed < 3) m_speed = 3;
    WriteData("VS" + std::to_string(m_speed) + ";", 1);
  }
  return true;
}

