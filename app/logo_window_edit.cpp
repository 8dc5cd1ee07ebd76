// interim: replaced by its owner
#include "app/logo_window.h"

namespace pavrino::app {

// Gives the logo window's add, insert and delete handlers empty bodies; the functions that add a
// selection just return 0.
void CDlgNewLogo::OnAddLogo() {}
int CDlgNewLogo::AddSelectionToGroup(const std::vector<CString>&, int) { return 0; }
void CDlgNewLogo::OnInsertLogo() {}
void CDlgNewLogo::OnDeleteLogo() {}
int CDlgNewLogo::AddSelectionToGlazmorGroup() { return 0; }
int CDlgNewLogo::AddSelectionWithKeywords(const std::vector<CString>&, int) { return 0; }

}  // namespace pavrino::app
