// The machine's serial line of the window tests: a pseudo-terminal whose
// waits for a quiet line turn the event loop, so that the program goes on
// sending while the test waits.
#pragma once

#include "cutting/tests/serial_pty.h"
#include "app/testing/road_window.h"

namespace pavrino::app::testing {

struct Pty : ::cutting::test::SerialPty {
  Pty() : SerialPty(Wait, 300) {}
};

}  // namespace pavrino::app::testing
