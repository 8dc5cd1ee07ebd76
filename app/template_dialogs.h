// The application's side of filling template frames: messages, the image
// and text dialogs and the in-place editor over a frame.
#pragma once

namespace pavrino::app {

// Installs them as the elements' template dialogs (once, at start-up).
void InstallTemplateDialogs();

}  // namespace pavrino::app
