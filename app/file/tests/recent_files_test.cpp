#include <gtest/gtest.h>

#include "app/file/recent_files.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace recent_files_test {

using namespace pavrino::app;

TEST(RecentFiles, NewestFirstOnceAndAtMostFive) {
  RecentFiles r;
  for (const char* f : {"/d/a.ovn", "/d/b.ovn", "/d/c.ovn", "/d/a.ovn", "/d/e.ovn", "/d/f.ovn", "/d/g.ovn"})
    r.Add(f);
  ASSERT_EQ(r.Files().size(), 5u);
  EXPECT_EQ(r.Files()[0], "/d/g.ovn");
  EXPECT_EQ(r.Files()[3], "/d/a.ovn");  // moved up when opened again
  EXPECT_EQ(r.Files()[4], "/d/c.ovn");  // b fell off
  EXPECT_EQ(r.Label(0), "&1 g.ovn");
  EXPECT_EQ(r.Label(7), "");
  r.Add("/d/x/../a.ovn");  // the same file by another spelling
  EXPECT_EQ(r.Files().size(), 5u);
  EXPECT_EQ(r.Files()[0], "/d/x/../a.ovn");
  r.Remove("/d/g.ovn");
  EXPECT_EQ(r.Files().size(), 4u);
}

TEST(RecentFiles, KeptInTheProfile) {
  MemoryProfile p;
  RecentFiles r;
  r.Add("/d/one.ovn");
  r.Add("/d/R&D.ovn");
  r.Save(p);
  EXPECT_EQ(p.GetString("Recent File List", "File1", ""), "/d/R&D.ovn");
  EXPECT_EQ(p.GetString("Recent File List", "File2", ""), "/d/one.ovn");
  EXPECT_EQ(p.GetString("Recent File List", "File3", "x"), "");
  RecentFiles back;
  back.Load(p);
  EXPECT_EQ(back.Files(), r.Files());
  EXPECT_EQ(back.Label(0), "&1 R&&D.ovn");
}

}  // namespace recent_files_test
