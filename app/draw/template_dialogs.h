// The application's side of filling template frames: messages, the image
// and text dialogs and the in-place editor over a frame.
#pragma once

#include <functional>

class CDlgInsertImage;

namespace pavrino::app {

// Runs the image frames' insert-image dialog: exec when empty; tests put
// their own in.
std::function<int(CDlgInsertImage&)>& ImageDialogRunner();

// Installs them as the elements' template dialogs (once, at start-up).
void InstallTemplateDialogs();

}  // namespace pavrino::app
