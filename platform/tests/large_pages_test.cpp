// Reserving large working arrays: the room is there, what the vector held
// stays, and advice over odd ranges is harmless.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/large_pages.h"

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
