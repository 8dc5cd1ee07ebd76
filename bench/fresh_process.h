// The first call of a case in a fresh process, which is what a user meets:
// a bench registers its cases here, and each benchmark reports the time of
// its case run once in a new copy of the bench program beside its warm mean.
// A bench that includes this file gets its main() from FIRST_CALL_MAIN().
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace first_call {

struct Case {
  std::function<void()> prepare;  // not timed: what the process has before (an application, its fonts…)
  std::function<void()> work;     // timed
};

inline std::map<std::string, Case>& Cases() {
  static std::map<std::string, Case> cases;
  return cases;
}

inline bool Register(const std::string& name, Case c) {
  Cases()[name] = std::move(c);
  return true;
}

// The case run once in a fresh copy of this program: its time in ms (-1 when
// it could not run).
inline double Milliseconds(const std::string& name) {
  const std::string cmd = "PAVRINO_BENCH_FIRST='" + name + "' /proc/" + std::to_string(getpid()) + "/exe";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return -1;
  double ms = -1;
  if (std::fscanf(f, "%lf", &ms) != 1) ms = -1;
  pclose(f);
  return ms;
}

// The median of `runs` fresh copies.
inline double MedianMilliseconds(const std::string& name, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) t.push_back(Milliseconds(name));
  std::sort(t.begin(), t.end());
  return t.empty() ? -1 : t[t.size() / 2];
}

// In a fresh copy: the case named in the environment, its time on the
// standard output. Returns -1 when no case is asked for.
inline int RunAskedCase() {
  const char* name = std::getenv("PAVRINO_BENCH_FIRST");
  if (!name) return -1;
  const auto it = Cases().find(name);
  if (it == Cases().end()) return 2;
  if (it->second.prepare) it->second.prepare();
  const auto t0 = std::chrono::steady_clock::now();
  it->second.work();
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("%.3f\n", std::chrono::duration<double, std::milli>(t1 - t0).count());
  std::fflush(stdout);
  // Leave without tearing down the windows and the application.
  std::_Exit(0);
}

}  // namespace first_call

#define FIRST_CALL_MAIN()                                                  \
  int main(int argc, char** argv) {                                        \
    if (const int rc = first_call::RunAskedCase(); rc >= 0) return rc;     \
    benchmark::Initialize(&argc, argv);                                    \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;      \
    benchmark::RunSpecifiedBenchmarks();                                   \
    benchmark::Shutdown();                                                 \
    return 0;                                                              \
  }
