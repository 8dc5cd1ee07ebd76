// Follows a change that a window hands to the drawing once a delay has run
// out (a swatch clicked, a width typed), without reading the clock against
// a fixed time: a loaded machine can only make the change come later.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

namespace pavrino::app::testing {

// Made just before the gesture, on the window's delay. The time it gives
// for the end of the delay runs from before the gesture, so it is never
// shorter than the wait the user really had; and at every look while the
// delay still runs, the drawing must be as it was.
class DelayWatch {
 public:
  explicit DelayWatch(const QTimer* delay) : delay_(delay) {
    clock_.start();
    QObject::connect(delay, &QTimer::timeout, &context_, [this] {
      if (endedAfterMs_ < 0) endedAfterMs_ = clock_.elapsed();
    });
  }
  // Waits for the end of the delay; false if it did not come. `unchanged`
  // tells whether the drawing is still as before the gesture.
  bool WaitForEnd(const std::function<bool()>& unchanged, int timeoutMs = 10000) {
    const bool ended = QTest::qWaitFor(
        [&] {
          if (!delay_->isActive()) return true;
          if (!unchanged()) changedWhileWaiting_ = true;
          return false;
        },
        timeoutMs);
    return ended && endedAfterMs_ >= 0;
  }
  // When the delay ran out, from before the gesture; -1 before.
  qint64 EndedAfterMs() const { return endedAfterMs_; }
  // Whether the drawing changed while the delay was still running.
  bool ChangedWhileWaiting() const { return changedWhileWaiting_; }

 private:
  const QTimer* delay_;
  QObject context_;
  QElapsedTimer clock_;
  qint64 endedAfterMs_ = -1;
  bool changedWhileWaiting_ = false;
};

// What a coarse timer of `ms` may round off: it ends no sooner than this.
constexpr qint64 EarliestEnd(qint64 ms) { return ms - ms / 10; }

}  // namespace pavrino::app::testing
