// CTime: a point in time as 64-bit seconds since 1970 (UTC), shown in local
// time. Archives store it as those 64 bits.
#pragma once

#include <ctime>

#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;

// A signed length of time in seconds, as produced by subtracting two CTime values.
class CTimeSpan {
 public:
  constexpr CTimeSpan() = default;
  constexpr explicit CTimeSpan(LONGLONG seconds) : m_span(seconds) {}
  // Days are widened first so the products are computed in 64 bits. One day, 2 hours, 3 minutes
  // and 4 seconds give ((24 + 2) * 60 + 3) * 60 + 4 = 93784. Fields may be negative or exceed
  // their usual range.
  constexpr CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_span(((static_cast<LONGLONG>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}
  constexpr LONGLONG GetTotalSeconds() const { return m_span; }
  // The getters convert the whole span, not a remainder, and round toward zero: 93784 seconds are
  // 26 total hours, and -90 seconds are -1 minute.
  constexpr LONGLONG GetTotalMinutes() const { return m_span / 60; }
  constexpr LONGLONG GetTotalHours() const { return m_span / 3600; }
  constexpr LONGLONG GetDays() const { return m_span / 86400; }
  constexpr auto operator<=>(const CTimeSpan&) const = default;

 private:
  LONGLONG m_span = 0;
};

class CTime {
 public:
  constexpr CTime() = default;
  constexpr explicit CTime(LONGLONG seconds) : m_time(seconds) {}
  // Local date and time; fields out of range are normalised like mktime does.
  CTime(int year, int month, int day, int hour, int minute, int second);
  static CTime GetCurrentTime();

  constexpr LONGLONG GetTime() const { return m_time; }
  // Each field getter runs its own local-time conversion, and the results depend on the process's
  // time zone.
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  int GetDayOfWeek() const { return Local().tm_wday + 1; }  // 1 = Sunday
  // strftime formatting in local time.
  CString Format(const char* format) const;
  CString FormatGmt(const char* format) const;

  constexpr CTimeSpan operator-(CTime o) const { return CTimeSpan(m_time - o.m_time); }
  // Works on elapsed seconds, so adding one day adds 86400 and the local hour can shift across a
  // daylight saving change.
  constexpr CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTotalSeconds()); }
  constexpr CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTotalSeconds()); }
  constexpr auto operator<=>(const CTime&) const = default;

 private:
  std::tm Local() const;
  LONGLONG m_time = 0;
};

CArchive& operator<<(CArchive& ar, CTime t);
CArchive& operator>>(CArchive& ar, CTime& t);
