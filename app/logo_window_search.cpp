// interim: replaced by its owner
#include "app/logo_window.h"

namespace pavrino::app {

void CDlgNewLogo::OnSearch() {}
int CDlgNewLogo::StepSearchResult(int) { return 0; }
void CDlgNewLogo::RestoreFolderList() {}
void CDlgNewLogo::CorrectKeywords() {}
void CDlgNewLogo::OnUpdateDatabase() {}

}  // namespace pavrino::app
