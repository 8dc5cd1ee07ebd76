// What the progress window shows and the cancel request, without the window.
#pragma once

#include <string>

namespace pavrino::app {

class ProgressState {
 public:
  void SetRange(int lower, int upper) { lower_ = lower, upper_ = upper; }
  void SetStep(int step) { step_ = step; }
  int lower() const { return lower_; }
  int upper() const { return upper_; }
  int step() const { return step_; }
  int pos() const { return pos_; }

  // Each returns the previous position.
  int SetPos(int pos);
  int OffsetPos(int delta);
  int StepIt();

  // "42%": (pos - lower) * 100 / (upper - lower), truncated; anything but
  // exactly 100 is taken modulo 100. An empty range shows "0%".
  static std::string PercentText(int pos, int lower, int upper);
  std::string PercentText() const { return PercentText(pos_, lower_, upper_); }

  // The Cancel button sets the request; each poll sees it once.
  void RequestCancel() { cancel_ = true; }
  bool PollCancel() {
    const bool c = cancel_;
    cancel_ = false;
    return c;
  }

 private:
  int lower_ = 0, upper_ = 100, step_ = 1, pos_ = 0;
  bool cancel_ = false;
};

}  // namespace pavrino::app
