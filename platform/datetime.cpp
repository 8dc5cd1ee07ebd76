/*
 * Converts the seconds a CTime holds to and from calendar fields with the C library, and saves
 * them in archives as a plain 64-bit number.
 */
#include "platform/datetime.h"

#include "platform/archive.h"

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime decide whether daylight saving applies on that date; 0 would shift summer times by
  // the offset.
  tm.tm_isdst = -1;
  m_time = static_cast<LONGLONG>(std::mktime(&tm));
}

CTime CTime::GetCurrentTime() { return CTime(static_cast<LONGLONG>(std::time(nullptr))); }

std::tm CTime::Local() const {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(m_time);
  localtime_r(&t, &tm);
  return tm;
}

namespace {
CString FormatTm(const char* format, const std::tm& tm) {
  if (!format || !*format) return CString();
  char buf[512];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &tm);
  // strftime returns 0 when the text and its terminator exceed the buffer, so such a result comes
  // back empty.
  return CString(buf, static_cast<int>(n));
}
}  // namespace

CString CTime::Format(const char* format) const { return FormatTm(format, Local()); }

CString CTime::FormatGmt(const char* format) const {
  std::tm tm{};
  const std::time_t t = static_cast<std::time_t>(m_time);
  gmtime_r(&t, &tm);
  return FormatTm(format, tm);
}

CArchive& operator<<(CArchive& ar, CTime t) { return ar << t.GetTime(); }

CArchive& operator>>(CArchive& ar, CTime& t) {
  LONGLONG v = 0;
  ar >> v;
  t = CTime(v);
  return ar;
}
