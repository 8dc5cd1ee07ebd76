// Opening the logo window for the editing tests: like the fixture's
// OpenLogoWindow, but the test's steps wait until the window has built its
// group list (the pictures are built after the window comes up, with a
// progress window that runs events of its own).
#pragma once

#include <QTimer>
#include <functional>

#include "logo_window_fixture.h"

namespace pavrino::app::testing {

inline void RunWhenListReady(CDlgNewLogo* d, std::function<void(CDlgNewLogo&)> body, bool* ran, int tries = 300) {
  QTimer::singleShot(10, d, [d, body, ran, tries] {
    const bool ready = !d->m_rebuildList && d->GroupList()->count() == d->m_groupCount;
    if (!ready && tries > 0) {
      RunWhenListReady(d, body, ran, tries - 1);
      return;
    }
    body(*d);
    *ran = true;
    if (d->isVisible()) d->OnCancel();
  });
}

inline void OpenLogoWindowReady(LogoWindowFixture& w, std::function<void(CDlgNewLogo&)> body) {
  bool ran = false;
  WhenModal<CDlgNewLogo>([&ran, body](CDlgNewLogo* d) { RunWhenListReady(d, body, &ran); });
  w.Choose(33028);
  EXPECT_TRUE(ran) << "the logo window did not open";
}

}  // namespace pavrino::app::testing
