/*
 * Turns Unicode text into Windows-1252 bytes with CR as the line break. ToWindows1252 composes the
 * text, walks its code points and asks Windows1252Byte for the byte of each one that is not a
 * break; those without a byte go on to the decomposition fallback and are counted.
 */
#include "view/text_input.h"

#include <QVector>

namespace {

// The code points of bytes 0x80 to 0x9F; 0 where the byte holds nothing.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

int Windows1252Byte(char32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  // U+0080 to U+009F are not accepted as themselves: they fall through to the table and end at -1.
  if (code >= 0xA0 && code <= 0xFF) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == code) return 0x80 + i;
  return -1;
}

std::string ToWindows1252(const QString& text, int* replaced) {
  int count = 0;
  std::string out;
  // An e followed by U+0301 becomes one code point and the byte 0xE9; left uncomposed, the accent
  // would turn into a '?'.
  const QString nfc = text.normalized(QString::NormalizationForm_C);
  const QList<uint> codes = nfc.toUcs4();
  out.reserve(codes.size());
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (c == '\r') {
      out.push_back('\r');
      if (i + 1 < codes.size() && codes[i + 1] == '\n') ++i;
      continue;
    }
    if (c == '\n') {
      out.push_back('\r');
      continue;
    }
    const int b = Windows1252Byte(c);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    ++count;
    // The base letter of a decomposition (ő → o), when 1252 holds it.
    const QString one = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    const QList<uint> parts = one.toUcs4();
    const int base = parts.isEmpty() ? -1 : Windows1252Byte(parts.front());
    // Only the first part is kept, so U+FB01 yields f; a base that is a space gives '?' instead,
    // as for U+2003.
    if (!parts.isEmpty() && parts.front() != c && base > 0x20) {
      out.push_back(static_cast<char>(base));
    } else {
      out.push_back('?');
    }
  }
  if (replaced) *replaced = count;
  return out;
}
