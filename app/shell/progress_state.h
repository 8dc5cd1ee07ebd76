// What the progress window shows and the cancel request, without the window.
#pragma once

#include <cstdint>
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
  // The number of that text.
  static std::int64_t Percent(int pos, int lower, int upper);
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

// When a window at work takes the events in. Works report at each item,
// some at each pixel: taking the events in at every report held them for
// minutes, taking them in too seldom left the window dead and its Cancel
// unheard. The events are due at a report when 20 ms have gone by since
// they were last taken in. Reading the clock costs as much as a pixel of
// the finest works: while reports come by the hundred in a quarter of a
// millisecond the clock is read at every few of them only (16 at most), and
// at every one again as soon as they slow down.
class EventRation {
 public:
  using Clock = std::int64_t (*)();  // nanoseconds, never going back
  static constexpr std::int64_t kBetweenTakes = 20'000'000;
  static constexpr int kMostReportsBetweenLooks = 16;

  explicit EventRation(Clock clock = nullptr) : clock_(clock) {}
  // At each report: true when the events are due (they count as taken).
  bool Due();
  // The events were taken in now, whatever the ration said.
  void Taken();

 private:
  std::int64_t Now() const;
  Clock clock_;
  std::int64_t lookedAt_ = 0, takenAt_ = 0;
  int between_ = 1, reports_ = 0;
  bool taken_ = false;
};

}  // namespace pavrino::app
