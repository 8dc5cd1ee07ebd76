// interim: replaced by its owner
#include "app/logo_window.h"

namespace pavrino::app {

// Group handlers without real work: CreateGroup sets name to "ERROR", OnBeginlabeleditGroupList
// returns 1, and the other int functions return 0.
void CDlgNewLogo::OnCreateGroup() {}
void CDlgNewLogo::CreateGroup(CString& name, int, bool) { name = "ERROR"; }
int CDlgNewLogo::EnsurePurchaseGroup(const CString&) { return 0; }
int CDlgNewLogo::OnBeginlabeleditGroupList(int) { return 1; }
int CDlgNewLogo::OnEndlabeleditGroupList(int, const CString*) { return 0; }

}  // namespace pavrino::app
