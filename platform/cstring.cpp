/*
 * Works on 8-bit text held in one std::string, reading the bytes as Windows-1252 where their
 * meaning matters. Positions are int at the interface and size_t inside, so indexes are clamped or
 * rejected before the cast, and npos comes back as -1. A null text argument counts as empty text.
 * Case folding and the UTF conversions go through the cp1252 functions byte by byte, while
 * searching, trimming and replacing compare raw bytes. Code that writes through GetBuffer must
 * call ReleaseBuffer afterwards to bring the stored length back in line.
 */
#include "platform/cstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/exceptions.h"

namespace cp1252 {
namespace {
// Unicode of the bytes 0x80..0x9F. The five bytes the code page leaves
// unassigned keep their C1 control code so conversions stay lossless.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}  // namespace

// Outside 0x80..0x9F the byte value is already the code point, so only that block needs the table:
// 0x80 gives U+20AC, 0xE9 stays U+00E9.
char32_t ToUnicode(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

unsigned char FromUnicode(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
  // Only code points outside the two identity ranges reach this search. U+0081 is found at index 1
  // and returns 0x81, but U+0080 is not in the table and becomes '?'.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == ch) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

unsigned char ToUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  // Upper and lower case lie 0x20 apart here too, except that 0xF7 is the division sign and must
  // not turn into 0xD7, the multiplication sign. Sharp s, 0xDF, has no capital in the code page
  // and stays as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
  // These letters break the 0x20 rule: three pairs sit 0x10 apart in the high block, and 0xFF has
  // its capital down at 0x9F.
  switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
  }
}

// Exact mirror of ToUpper. A pair added to one must be added to the other, or folding back and
// forth would lose letters.
unsigned char ToLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}
}  // namespace cp1252

namespace {
// The no-break space, 0xA0, is not in this set, so the plain Trim calls keep it.
constexpr const char* kWhite = " \t\n\v\f\r";

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
}  // namespace

// Copies exactly length bytes, zero bytes included, so s needs no terminator but must be readable
// for that many. Null or a length of zero or less gives an empty string.
CString::CString(const char* s, int length) {
  if (s && length > 0) m_s.assign(s, static_cast<std::size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) m_s.assign(static_cast<std::size_t>(repeat), ch);
}

char CString::GetAt(int i) const {
  // The index equal to the length is refused as well, so the terminator can't be read here or
  // overwritten through SetAt.
  if (i < 0 || i >= GetLength()) throw CInvalidArgException("String index out of range.");
  return m_s[static_cast<std::size_t>(i)];
}

void CString::SetAt(int i, char ch) {
  if (i < 0 || i >= GetLength()) throw CInvalidArgException("String index out of range.");
  m_s[static_cast<std::size_t>(i)] = ch;
}

// strcmp stops at the first zero byte, so text after an embedded zero is ignored, unlike in the
// comparison operators between two CStrings. The result is reduced to -1, 0 or 1.
int CString::Compare(const char* s) const {
  const int r = std::strcmp(m_s.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Folding to lower case decides the order of the signs between the two alphabets: '_' (0x5F) sorts
// before "A" here, because 'a' is 0x61, but after it in Compare. Unsigned bytes put accented
// letters after ASCII.
int CString::CompareNoCase(const char* s) const {
  const auto* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const auto* b = reinterpret_cast<const unsigned char*>(s ? s : "");
  for (;; ++a, ++b) {
    const unsigned char ca = cp1252::ToLower(*a);
    const unsigned char cb = cp1252::ToLower(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal at this point, so a zero means both strings ended together. If only one
    // had ended, its zero would already have differed and sorted the shorter string first.
    if (ca == 0) return 0;
  }
}

CString CString::Left(int count) const {
  count = Clamp(count, 0, GetLength());
  return CString(m_s.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return CString(m_s.substr(static_cast<std::size_t>(GetLength() - count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The start is clamped first because the limit for count depends on it. On "abcde", Mid(3, 9)
// keeps first at 3 and cuts count to 2, giving "de". Without the clamp, a start past the end would
// make substr throw.
CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(m_s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const {
  const std::size_t n = m_s.find_first_not_of(set ? set : "");
  // When every byte belongs to the set, n is npos and substr takes the whole string. An empty set
  // gives an empty result here, but the whole string in SpanExcluding.
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  const std::size_t n = m_s.find_first_of(set ? set : "");
  return CString(m_s.substr(0, n));
}

// Callers begin with start at 0 and pass the same variable back until it is -1. Runs of delimiters
// are skipped, so no empty tokens appear between them. For "a,,b" with ",", the calls return "a"
// (start 2), "b" (start 4), then an empty string with start -1.
CString CString::Tokenize(const char* delims, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  const std::string d = delims ? delims : "";
  const std::size_t b = m_s.find_first_not_of(d, static_cast<std::size_t>(start));
  if (b == std::string::npos) {
    start = -1;
    return CString();
  }
  std::size_t e = m_s.find_first_of(d, b);
  if (e == std::string::npos) e = m_s.size();
  // Steps over the delimiter that ended the token, but not past the length. The last token thus
  // still leaves start non-negative, and only the following call reports the end, so test start
  // after the call and before using the token.
  start = static_cast<int>(std::min(e + 1, m_s.size()));
  return CString(m_s.substr(b, e - b));
}

int CString::Find(char ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  const std::size_t p = m_s.find(ch, static_cast<std::size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
  if (start < 0) start = 0;
  // A start equal to the length is allowed, unlike in the character search, because empty text is
  // found there. An empty sub returns start itself.
  if (start > GetLength()) return -1;
  const std::size_t p = m_s.find(sub ? sub : "", static_cast<std::size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  const std::size_t p = m_s.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
  const std::size_t p = m_s.find_first_of(set ? set : "");
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = static_cast<char>(cp1252::ToUpper(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = static_cast<char>(cp1252::ToLower(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

// Cutting the right end first leaves fewer bytes for the left trim to shift. The other two
// overloads do the same.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeft(kWhite); }
CString& CString::TrimRight() { return TrimRight(kWhite); }
CString& CString::TrimLeft(char ch) {
  // The set is passed as a zero-terminated string, so a ch of zero makes it empty and nothing is
  // trimmed.
  const char set[2] = {ch, 0};
  return TrimLeft(set);
}
CString& CString::TrimRight(char ch) {
  const char set[2] = {ch, 0};
  return TrimRight(set);
}
CString& CString::TrimLeft(const char* set) {
  const std::size_t p = m_s.find_first_not_of(set ? set : "");
  // With npos every byte is in the set, or the string is already empty, and all of it goes. An
  // empty set finds position 0 and removes nothing.
  m_s.erase(0, p == std::string::npos ? m_s.size() : p);
  return *this;
}
CString& CString::TrimRight(const char* set) {
  const std::size_t p = m_s.find_last_not_of(set ? set : "");
  m_s.erase(p == std::string::npos ? 0 : p + 1);
  return *this;
}

int CString::Replace(char oldCh, char newCh) {
  int n = 0;
  for (char& c : m_s)
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  return n;
}

// Matches are taken from left to right in the unchanged m_s and the result grows separately, so
// inserted text is not searched again. Replacing "aa" by "a" in "aaa" gives "aa" and returns 1.
int CString::Replace(const char* oldText, const char* newText) {
  const std::string from = oldText ? oldText : "";
  const std::string to = newText ? newText : "";
  // Empty text would match at every position without moving pos forward, and the loop would not
  // end.
  if (from.empty()) return 0;
  int n = 0;
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    ++n;
  }
  if (n) {
    out.append(m_s, pos, std::string::npos);
    m_s = std::move(out);
  }
  return n;
}

int CString::Remove(char ch) {
  const auto before = m_s.size();
  // std::remove only moves the kept bytes to the front; the erase then drops the leftover tail.
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) {
  index = Clamp(index, 0, GetLength());
  m_s.insert(static_cast<std::size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  index = Clamp(index, 0, GetLength());
  m_s.insert(static_cast<std::size_t>(index), s ? s : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  // A negative index becomes 0 without shortening count, so Delete(-2, 3) removes the first three
  // bytes. An index at or past the end changes nothing.
  index = std::max(index, 0);
  if (index < GetLength() && count > 0) {
    count = std::min(count, GetLength() - index);
    m_s.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  }
  return GetLength();
}

namespace {
std::string VFormat(const char* format, va_list args) {
  if (!format) return {};
  char small[256];
  va_list copy;
  // vsnprintf uses up the list it is given, so the first pass runs on a copy and leaves args
  // intact for a possible second pass.
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // n excludes the terminator: 255 characters still fit in small, 256 need the second pass.
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n), '\0');
  // The extra byte in the size lets vsnprintf write its terminator over the one std::string
  // already keeps; with out.size() alone the last character would be cut off.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}
}  // namespace

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is complete before m_s is assigned, so an argument may point into this same string.
  // A null format or a formatting error leaves the string empty.
  m_s = VFormat(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  m_s += VFormat(format, args);
  va_end(args);
}

char* CString::GetBuffer(int minLength) {
  // Grows with zero bytes but does not shrink. GetLength then reports the padded length until
  // ReleaseBuffer is called, and the pointer holds only until the string is next changed.
  if (minLength > GetLength()) m_s.resize(static_cast<std::size_t>(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(static_cast<std::size_t>(std::max(length, 0)));
  return m_s.data();
}

// Can only shorten: an explicit length is capped at the current one, so room must be requested
// from GetBuffer before writing.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    m_s.resize(std::strlen(m_s.c_str()));
  else
    m_s.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
}

CString CString::FromUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  const std::size_t n = in.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes. A lower result is an overlong form and
    // is rejected below.
    char32_t min = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
    else { out.push_back('?'); ++i; continue; }
    if (i + static_cast<std::size_t>(extra) >= n) {  // sequence cut short
      out.push_back('?');
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC, which FromUnicode
      // turns into byte 0x80.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back('?');
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(cp1252::FromUnicode(cp)));
    i += static_cast<std::size_t>(extra) + 1;
  }
  return CString(std::move(out));
}

std::string CString::ToUtf8() const {
  std::string out;
  out.reserve(m_s.size() + m_s.size() / 4);
  for (char ch : m_s) {
    const char32_t cp = cp1252::ToUnicode(static_cast<unsigned char>(ch));
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      // Three bytes are enough, since the highest code point in the table is U+2122. U+20AC
      // becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

CString CString::FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a character beyond the basic plane: never in the code page
      out.push_back('?');
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner uses up one unit, so the unit after it is still read
      // normally.
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(cp1252::FromUnicode(u)));
    }
  }
  return CString(std::move(out));
}

std::u16string CString::ToUtf16() const {
  std::u16string out;
  out.reserve(m_s.size());
  // Every code point of the code page fits one UTF-16 unit, so the result has as many units as the
  // string has bytes.
  for (char ch : m_s) out.push_back(static_cast<char16_t>(cp1252::ToUnicode(static_cast<unsigned char>(ch))));
  return out;
}
