#include "platform/on_demand.h"

#include <gtest/gtest.h>

// The functions of the fake library (tests/on_demand_fake.cpp), and one it
// does not have.
extern "C" int pavrino_fake_twice(int);
extern "C" int pavrino_fake_negate(int);
extern "C" int pavrino_fake_absent(int);

namespace on_demand_test {
namespace {

#define PAVRINO_FAKE_WHOLE(F) F(pavrino_fake_twice) F(pavrino_fake_negate)
#define PAVRINO_FAKE_WANTING(F) F(pavrino_fake_twice) F(pavrino_fake_absent) F(pavrino_fake_negate)
PAVRINO_ON_DEMAND_TABLE(Whole, PAVRINO_FAKE_WHOLE);
PAVRINO_ON_DEMAND_TABLE(Wanting, PAVRINO_FAKE_WANTING);

bool Loaded(const char* soname) {
  void* h = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (h) ::dlclose(h);
  return h != nullptr;
}

// A library that lacks one of the functions asked for counts as absent (and
// is closed again), as one that cannot be loaded: no caller is handed a
// table with a missing function. With all there, each is the library's own.
TEST(OnDemand, ALibraryLackingAFunctionCountsAsAbsent) {
  const char* fake = PAVRINO_ON_DEMAND_FAKE;
  ASSERT_FALSE(Loaded(fake));
  EXPECT_EQ(platform::on_demand::Load<Wanting>(fake), nullptr);
  EXPECT_FALSE(Loaded(fake));
  EXPECT_EQ(platform::on_demand::Load<Whole>("libpavrino-no-such-library.so.0"), nullptr);

  const Whole* whole = platform::on_demand::Load<Whole>(fake);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->pavrino_fake_twice(21), 42);
  EXPECT_EQ(whole->pavrino_fake_negate(5), -5);
  EXPECT_TRUE(Loaded(fake));
}

}  // namespace
}  // namespace on_demand_test
