// A library loaded on demand by the tests of platform/on_demand.h.
extern "C" int pavrino_fake_twice(int x) { return 2 * x; }
extern "C" int pavrino_fake_negate(int x) { return -x; }
