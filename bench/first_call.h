// The first call of a case in a fresh process: what a user meets, before
// any buffer has grown or any page has been touched. A benchmark asks for
// it with FirstCallMs(name); this program is started again with only that
// benchmark selected and PAVRINO_FIRST_CALL set, the benchmark sees
// InFirstCallRun(), times its first call and hands the time back with
// ReportFirstCall (which ends the child).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

inline bool InFirstCallRun() { return std::getenv("PAVRINO_FIRST_CALL") != nullptr; }

[[noreturn]] inline void ReportFirstCall(double ms) {
  std::printf("\nPAVRINO_FIRST_CALL_MS %.3f\n", ms);
  std::fflush(stdout);
  _exit(0);
}

// `name`: the benchmark's full name as the filter must match it (a regular
// expression, anchored here). -1 when the child gave no time.
inline double FirstCallMs(const std::string& name) {
  const std::string cmd = "PAVRINO_FIRST_CALL=1 /proc/" + std::to_string(getpid()) +
                          "/exe --benchmark_filter='^" + name + "$' 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return -1;
  double ms = -1;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    const char* at = std::strstr(line, "PAVRINO_FIRST_CALL_MS ");
    if (at) ms = std::atof(at + std::strlen("PAVRINO_FIRST_CALL_MS "));
  }
  pclose(f);
  return ms;
}
