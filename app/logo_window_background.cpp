// interim: replaced by its owner
#include "app/logo_window.h"

namespace pavrino::app {

void CDlgNewLogo::OnBackground() {}

}  // namespace pavrino::app
