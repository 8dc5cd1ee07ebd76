// interim: replaced by its owner
#include "app/logo_window.h"

namespace pavrino::app {

// Gives the logo window's timer, presentation, validation, print and music handlers empty bodies;
// OnDisplayTimeSpin ignores its arguments and returns 0, so calling them changes nothing.
void CDlgNewLogo::OnTimer(int) {}
void CDlgNewLogo::OnPresentation() {}
void CDlgNewLogo::OnValidation() {}
void CDlgNewLogo::OnTogglePrintSelection() {}
int CDlgNewLogo::OnDisplayTimeSpin(int, int) { return 0; }
void CDlgNewLogo::OnCopiesChange() {}
void CDlgNewLogo::OnResetValidation() {}
void CDlgNewLogo::OnShowPrintPage() {}
void CDlgNewLogo::OnCenterOnPage() {}
void CDlgNewLogo::OnChooseMusic() {}
void CDlgNewLogo::PumpMessages() {}

}  // namespace pavrino::app
