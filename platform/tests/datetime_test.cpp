#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/archive.h"
#include "platform/file.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace datetime_test {

namespace {

TEST(CTimeTest, LocalFieldsFormatAndArithmetic) {
  const CTime t(2007, 3, 14, 15, 9, 26);
  EXPECT_EQ(t.GetYear(), 2007);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 14);
  EXPECT_EQ(t.GetHour(), 15);
  EXPECT_EQ(t.GetMinute(), 9);
  EXPECT_EQ(t.GetSecond(), 26);
  EXPECT_EQ(t.GetDayOfWeek(), 4);  // a Wednesday; Sunday is 1
  EXPECT_EQ(t.Format("%d/%m/%Y %H:%M"), "14/03/2007 15:09");
  const CTime later = t + CTimeSpan(1, 2, 0, 4);
  EXPECT_EQ((later - t).GetTotalSeconds(), 86400 + 7200 + 4);
  EXPECT_EQ(later.GetDay(), 15);
  EXPECT_LT(t, later);
  EXPECT_EQ(CTime(0).FormatGmt("%Y-%m-%d %H:%M:%S"), "1970-01-01 00:00:00");
  EXPECT_EQ(CTime(2007, 1, 32, 0, 0, 0).GetMonth(), 2);  // normalised
  const CTime now = CTime::GetCurrentTime();
  EXPECT_GT(now.GetYear(), 2020);
}

TEST(CTimeTest, ArchiveFormIsSixtyFourBitSeconds) {
  CMemFile mf;
  {
    CArchive ar(&mf, CArchive::store);
    ar << CTime(0x0102030405LL);
    ar.Close();
  }
  EXPECT_EQ(mf.Data(), (std::vector<BYTE>{0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0}));
  CArchive in(mf.Data().data(), mf.Data().size());
  CTime back;
  in >> back;
  EXPECT_EQ(back.GetTime(), 0x0102030405LL);
}

}  // namespace

}  // namespace datetime_test
