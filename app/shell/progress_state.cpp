#include "app/shell/progress_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace pavrino::app {

int ProgressState::SetPos(int pos) {
  const int prev = pos_;
  pos_ = pos;
  return prev;
}

int ProgressState::OffsetPos(int delta) { return SetPos(pos_ + delta); }

int ProgressState::StepIt() {
  // The bar wraps back to the lower bound when a step passes the upper one.
  const int prev = pos_;
  pos_ += step_;
  if (pos_ > upper_) pos_ = lower_;
  return prev;
}

std::int64_t ProgressState::Percent(int pos, int lower, int upper) {
  if (upper == lower) return 0;
  std::int64_t percent =
      (static_cast<std::int64_t>(pos) - lower) * 100 / (static_cast<std::int64_t>(upper) - lower);
  if (percent != 100) percent %= 100;
  return percent;
}

std::string ProgressState::PercentText(int pos, int lower, int upper) {
  return std::to_string(Percent(pos, lower, upper)) + "%";
}

namespace {

// Clock reads closer than this make the reports between them more; reads
// further apart make them fewer, in proportion.
constexpr std::int64_t kQuickLook = 250'000, kSlowLook = 1'000'000;

}  // namespace

std::int64_t EventRation::Now() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void EventRation::Taken() {
  takenAt_ = lookedAt_ = Now();
  reports_ = 0;
  taken_ = true;
}

bool EventRation::Due() {
  if (++reports_ < between_) return false;
  reports_ = 0;
  const std::int64_t now = Now();
  const std::int64_t sinceLook = now - lookedAt_;
  lookedAt_ = now;
  if (sinceLook < kQuickLook)
    between_ = std::min(between_ * 2, kMostReportsBetweenLooks);
  else if (sinceLook > kSlowLook)
    between_ = static_cast<int>(std::max<std::int64_t>(1, between_ * kSlowLook / sinceLook));
  if (taken_ && now - takenAt_ < kBetweenTakes) return false;
  takenAt_ = now;
  taken_ = true;
  return true;
}

}  // namespace pavrino::app
