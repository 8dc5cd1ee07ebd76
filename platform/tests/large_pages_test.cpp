// Reserving large working arrays: the room is there, what the vector held
// stays, and advice over odd ranges is harmless; the heap grown on large pages
// ahead of many small blocks; room made ready for writing before it is filled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/large_pages.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace large_pages_test {

TEST(LargePages, ReserveKeepsContentsAndGivesTheRoom) {
  struct Case {
    std::size_t before;  // elements already held
    std::size_t want;
  };
  for (const Case c : {Case{0, 10}, Case{0, 3000000}, Case{5, 3000000}, Case{100, 50}}) {
    std::vector<std::int64_t> v;
    for (std::size_t i = 0; i < c.before; ++i) v.push_back(static_cast<std::int64_t>(i * 7));
    platform::ReserveLarge(v, c.want);
    EXPECT_GE(v.capacity(), c.want);
    ASSERT_EQ(v.size(), c.before);
    for (std::size_t i = 0; i < c.before; ++i) EXPECT_EQ(v[i], static_cast<std::int64_t>(i * 7));
    // The room is usable to its end.
    v.resize(c.want > c.before ? c.want : c.before, -1);
    EXPECT_EQ(v.back(), c.want > c.before ? -1 : static_cast<std::int64_t>((c.before - 1) * 7));
  }
  platform::AdviseLargePages(nullptr, 1u << 30);
  char small[64] = {};
  platform::AdviseLargePages(small, sizeof small);
  EXPECT_EQ(small[0], 0);
}

namespace {
// The mapping of the process's memory that holds address p: its VmFlags line
// from /proc/self/smaps ("" when not found).
std::string VmFlagsOf(const void* p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = at >= from && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

bool LargePagesOnRequest() {
  std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string mode;
  std::getline(f, mode);
  return mode.find("[always]") != std::string::npos || mode.find("[madvise]") != std::string::npos;
}
}  // namespace

// Many small blocks allocated after the heap was grown for them lie on
// memory that asks for large pages.
TEST(LargePages, SmallBlocksAfterAReservationLieOnLargePages) {
  if (!LargePagesOnRequest()) GTEST_SKIP() << "this system gives no large pages on request";
  platform::KeepFreedMemoryForReuse();
  platform::ReserveHeapOnLargePages(std::size_t{64} << 20);
  std::vector<void*> blocks;
  int advised = 0;
  for (int i = 0; i < 20000; ++i) {  // about 20 MB in blocks of an element's size
    void* p = std::malloc(1000);
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[0] = 1;
    blocks.push_back(p);
  }
  // The first blocks may come from room the heap already had (what earlier
  // tests of this program freed): the second half is sampled.
  for (std::size_t i = blocks.size() / 2; i < blocks.size(); i += 250)
    if (VmFlagsOf(blocks[i]).find(" hg") != std::string::npos) ++advised;
  for (void* p : blocks) std::free(p);
  EXPECT_GE(advised, 38) << "of 40 blocks sampled";
  // Less than a few megabytes asks for nothing, and an empty request is harmless.
  platform::ReserveHeapOnLargePages(0);
  platform::ReserveHeapOnLargePages(1000);
}

namespace {
long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4096;
}
}  // namespace

// The part of the room asked to be made ready becomes resident without
// anything being written to it (on a thread of its own: waited for here). In
// a fresh process of its own, whose heap holds no resident room yet.
TEST(LargePagesChild, RoomMadeReadyIsResidentWithoutBeingWritten) {
  if (!std::getenv("PAVRINO_LARGE_PAGES_CHILD")) GTEST_SKIP() << "runs as the child of RoomMadeReadyIsResident...";
  platform::KeepFreedMemoryForReuse();
  const long before = ResidentBytes();
  platform::ReserveHeapOnLargePages(std::size_t{48} << 20, std::size_t{24} << 20);
  long grown = 0;
  for (int wait = 0; wait < 500 && grown < (20l << 20); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    grown = ResidentBytes() - before;
  }
  EXPECT_GE(grown, 20l << 20) << "bytes made resident";
  // The room is still there to allocate from.
  void* p = std::malloc(1000);
  ASSERT_NE(p, nullptr);
  std::free(p);
}

TEST(LargePages, RoomMadeReadyIsResidentWithoutBeingWritten) {
  const std::string run = "PAVRINO_LARGE_PAGES_CHILD=1 /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_filter=LargePagesChild.RoomMadeReadyIsResidentWithoutBeingWritten > /dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0);
}

// Room reserved to be filled: the room is there, what the vector held stays,
// enough room is left as it is, and the part to be filled is usable.
TEST(PrepareForWriting, ReserveToFillKeepsContentsAndGivesTheRoom) {
  struct Case {
    std::size_t before;  // elements already held
    std::size_t want;
    std::size_t filled;
  };
  for (const Case c : {Case{0, 10, 10}, Case{0, 300000, 200000}, Case{7, 300000, 300000}, Case{100, 50, 50},
                       Case{3, 100000, 0}, Case{0, 5000, 90000}}) {
    std::vector<std::int32_t> v;
    for (std::size_t i = 0; i < c.before; ++i) v.push_back(static_cast<std::int32_t>(i * 3));
    const std::size_t capacity = v.capacity();
    const std::int32_t* data = v.data();
    platform::ReserveToFill(v, c.want, c.filled);
    EXPECT_GE(v.capacity(), c.want);
    if (capacity >= c.want) {
      EXPECT_EQ(v.data(), data) << "room enough already";
    }
    ASSERT_EQ(v.size(), c.before);
    for (std::size_t i = 0; i < c.before; ++i) ASSERT_EQ(v[i], static_cast<std::int32_t>(i * 3));
    while (v.size() < std::max(c.want, c.before)) v.push_back(-5);
    EXPECT_EQ(v.back(), c.want > c.before ? -5 : static_cast<std::int32_t>((c.before - 1) * 3));
  }
}

// The whole pages of the range become resident, their contents unchanged
// (fresh pages read as zeros); odd ranges are harmless.
TEST(PrepareForWriting, PagesBecomeResidentUnchanged) {
  const long page = sysconf(_SC_PAGESIZE);
  const std::size_t bytes = static_cast<std::size_t>(page) * 32;
  void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(room, MAP_FAILED);
  auto* bytesAt = static_cast<unsigned char*>(room);
  bytesAt[5 * page] = 42;  // one page written before
  std::vector<unsigned char> resident(32);
  auto residentPages = [&] {
    EXPECT_EQ(mincore(room, bytes, resident.data()), 0);
    int n = 0;
    for (unsigned char r : resident) n += r & 1;
    return n;
  };
  EXPECT_LE(residentPages(), 1);
  // From the middle of the first page to the middle of the last: the 30
  // whole pages between.
  platform::PrepareForWriting(bytesAt + page / 2, bytes - static_cast<std::size_t>(page));
#ifdef MADV_POPULATE_WRITE
  if (madvise(room, static_cast<std::size_t>(page), MADV_POPULATE_WRITE) == 0) {
    EXPECT_EQ(residentPages(), 31);
    EXPECT_FALSE(resident[31] & 1) << "the last page, not whole in the range";
  }
#endif
  EXPECT_EQ(bytesAt[5 * page], 42);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (i != static_cast<std::size_t>(5 * page)) {
      ASSERT_EQ(bytesAt[i], 0) << i;
    }
  }
  platform::PrepareForWriting(nullptr, bytes);
  platform::PrepareForWriting(bytesAt, 10);
  munmap(room, bytes);
}

}  // namespace large_pages_test
