// How long the window stood still while a command ran: a 10 ms timer beats
// meanwhile, and the longest time between two beats (or between the last
// beat and the command's return) is the longest the window took no event.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <functional>

namespace pavrino::app::testing {

struct EventBeat {
  qint64 longestGap = 0;  // milliseconds
  qint64 took = 0;        // the whole command, milliseconds
  int ticks = 0;
  // Runs `command` with the beat going; `onBeat` sees each beat, with the
  // time since the start and the beat's number (from 1).
  void Measure(const std::function<void()>& command, const std::function<void(qint64, int)>& onBeat = {}) {
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longestGap = std::max(longestGap, now - last);
      last = now;
      ++ticks;
      if (onBeat) onBeat(now, ticks);
    });
    clock.start();
    beat.start();
    command();
    took = clock.elapsed();
    longestGap = std::max(longestGap, took - last);
    beat.stop();
  }
};

}  // namespace pavrino::app::testing
