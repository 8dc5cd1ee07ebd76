// Mutation loops of the hostile-file tests, with a long mode run by hand.
//
// Normally each loop runs its own short, fixed number of rounds. With
// PAVRINO_FUZZ_SECONDS set (say 300), every loop that uses FuzzRounds goes
// on after those rounds until that many seconds have passed, feeding the
// reader inputs from Mutate, and prints how many inputs it tried:
//
//   PAVRINO_FUZZ_SECONDS=300 build/formats/formats_fuzz_tests --gtest_filter=ReaderFuzz.Dxf
//
// PAVRINO_FUZZ_SEED changes the random sequence of the long mode, so that
// runs side by side try different inputs.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace fuzzcampaign {

inline double BudgetSeconds() {
  const char* v = std::getenv("PAVRINO_FUZZ_SECONDS");
  if (!v || !*v) return 0;
  const double s = std::atof(v);
  return s > 0 ? s : 0;
}

inline std::uint32_t Seed(std::uint32_t fallback) {
  const char* v = std::getenv("PAVRINO_FUZZ_SEED");
  return v && *v ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) ^ fallback : fallback;
}

// for (FuzzRounds r("dxf", 300); r.More();) { ... r.Long() ... }
// Long() is true for the rounds beyond the fixed count.
class FuzzRounds {
 public:
  FuzzRounds(const char* name, int rounds)
      : m_name(name), m_rounds(rounds), m_budget(BudgetSeconds()), m_start(std::chrono::steady_clock::now()) {}
  ~FuzzRounds() {
    if (m_budget > 0) std::fprintf(stderr, "campaign %s: %ld inputs in %.0f s\n", m_name, m_done, Elapsed());
  }
  FuzzRounds(const FuzzRounds&) = delete;
  FuzzRounds& operator=(const FuzzRounds&) = delete;

  bool More() {
    if (m_next < m_rounds || (m_budget > 0 && ((m_next & 15) != 0 || Elapsed() < m_budget))) {
      ++m_next;
      ++m_done;
      return true;
    }
    return false;
  }
  int Index() const { return m_next - 1; }
  bool Long() const { return m_next > m_rounds; }

 private:
  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  }
  const char* m_name;
  int m_rounds;
  int m_next = 0;
  long m_done = 0;
  double m_budget;
  std::chrono::steady_clock::time_point m_start;
};

// One to eight damages of the bytes: changed and flipped bits, words set to
// huge, negative or zero counts, numbers and NaN text put in, spans cut out
// or repeated many times (deep nesting, long runs), the end cut off.
inline void Mutate(std::string& bytes, std::mt19937& random) {
  static const char* const texts[] = {"99999999999999999999", "-2147483649", "2147483648", "-1", "nan", "NaN",
                                      "inf",  "-inf", "1e308", "-1e308", "1e-320", "0", "-0", "4294967295",
                                      "((((((((", "{{{{{{{{", "[[[[[[[[", "\n0\n", "\xff\xfe", ";"};
  static const std::uint32_t words[] = {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 0u, 0xFFFFu, 0x10000u, 0x7FFFu};
  const int changes = 1 + static_cast<int>(random() % 8);
  for (int c = 0; c < changes; ++c) {
    if (bytes.empty()) {
      bytes.push_back(static_cast<char>(random()));
      continue;
    }
    const std::size_t at = random() % bytes.size();
    switch (random() % 9) {
      case 0: bytes[at] = static_cast<char>(random()); break;
      case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
      case 2: {
        const std::uint32_t w = words[random() % (sizeof words / sizeof words[0])];
        for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(w >> (8 * k));
        break;
      }
      case 3: {
        const std::uint16_t w = random() % 2 ? 0xFFFF : 0x8000;
        for (std::size_t k = 0; k < 2 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(w >> (8 * k));
        break;
      }
      case 4: bytes.insert(at, texts[random() % (sizeof texts / sizeof texts[0])]); break;
      case 5: bytes.erase(at, std::min<std::size_t>(bytes.size() - at, 1 + random() % 32)); break;
      case 6: {
        const std::size_t len = std::min<std::size_t>(bytes.size() - at, 1 + random() % 64);
        const std::string span = bytes.substr(at, len);
        const int times = 1 + static_cast<int>(random() % 200);
        std::string run;
        for (int t = 0; t < times && run.size() < 20000; ++t) run += span;
        bytes.insert(at, run);
        break;
      }
      case 7: {
        const std::size_t from = random() % bytes.size();
        const std::size_t len = std::min<std::size_t>(bytes.size() - from, 1 + random() % 64);
        bytes.insert(at, bytes.substr(from, len));
        break;
      }
      default: bytes.resize(at); break;
    }
  }
}

}  // namespace fuzzcampaign
