// CString: the program's 8-bit text type. It holds Windows-1252 bytes, as the
// documents, fonts and the text element's character codes do; UTF-8 appears
// only at the edges (user interface, resource files) through FromUtf8/ToUtf8.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}  // NOLINT: implicit like the framework's
  CString(const char* s, int length);
  CString(char ch, int repeat = 1);
  CString(const std::string& s) : m_s(s) {}  // NOLINT: raw bytes, no conversion
  CString(std::string&& s) : m_s(std::move(s)) {}  // NOLINT
  explicit CString(std::string_view s) : m_s(s) {}
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
  CString& operator=(char ch) { m_s.assign(1, ch); return *this; }

  // Size and access.
  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int i) const;        // throws CInvalidArgException outside 0..len-1
  void SetAt(int i, char ch);     // likewise
  template <class I>
    requires std::is_integral_v<I>
  char operator[](I i) const { return GetAt(static_cast<int>(i)); }
  const char* GetString() const { return m_s.c_str(); }
  operator const char*() const { return m_s.c_str(); }  // NOLINT: LPCTSTR-style
  const std::string& str() const { return m_s; }
  std::string& raw() { return m_s; }

  // Comparison: Compare is byte-wise; CompareNoCase folds Windows-1252 letters.
  int Compare(const char* s) const;
  int CompareNoCase(const char* s) const;
  int Collate(const char* s) const { return Compare(s); }
  int CollateNoCase(const char* s) const { return CompareNoCase(s); }

  // Extraction. Out-of-range counts and starts are clamped as the framework does.
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;
  // Next token after 'start' delimited by any of 'delims'; start becomes -1 at the end.
  CString Tokenize(const char* delims, int& start) const;

  // Search; -1 when not found.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;

  // Changes in place.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);
  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);

  // printf-style formatting; CString arguments must be passed as GetString()
  // (or cast to const char*).
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Append(const char* s) { if (s) m_s += s; }
  void Append(const char* s, int n) { if (s && n > 0) m_s.append(s, static_cast<std::size_t>(n)); }
  void AppendChar(char ch) { m_s.push_back(ch); }

  // Direct buffer access: the buffer holds at least minLength characters plus a
  // terminator; ReleaseBuffer(-1) takes the length up to the first zero byte.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Loads the text of a string-table id; false (and empty) when missing.
  BOOL LoadString(UINT id);

  // Code-page conversion. UTF-8 characters that Windows-1252 lacks become '?';
  // the five bytes 1252 leaves unassigned map to and from U+0081 etc., so
  // ToUtf8 followed by FromUtf8 returns the same bytes.
  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  static CString FromUtf16(std::u16string_view text);
  std::u16string ToUtf16() const;

  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  CString& operator+=(const char* s) { if (s) m_s += s; return *this; }
  CString& operator+=(char ch) { m_s.push_back(ch); return *this; }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char b) { CString r(a); r.m_s.push_back(b); return r; }
  friend CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.m_s); }

  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_s != b.m_s; }
  friend bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
  friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
  friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
  friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }
  friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
  friend bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }

 private:
  std::string m_s;
};

// Windows-1252 helpers used by CString and by readers of 8-bit text.
namespace cp1252 {
char32_t ToUnicode(unsigned char byte);
// The byte for a Unicode character, or '?' when the code page lacks it.
unsigned char FromUnicode(char32_t ch);
unsigned char ToUpper(unsigned char byte);
unsigned char ToLower(unsigned char byte);
}  // namespace cp1252

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
