#include "app/shell/progress_state.h"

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

std::string ProgressState::PercentText(int pos, int lower, int upper) {
  if (upper == lower) return "0%";
  std::int64_t percent =
      (static_cast<std::int64_t>(pos) - lower) * 100 / (static_cast<std::int64_t>(upper) - lower);
  if (percent != 100) percent %= 100;
  return std::to_string(percent) + "%";
}

}  // namespace pavrino::app
