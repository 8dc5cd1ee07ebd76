#pragma once
// The small "En travail  ...  ..." window the file readers and writers show
// while they go through a plotter, LUN, text, DXF or PostScript file: a
// centred pop-up without caption, over the main window, taken down with the
// reader.  The readers take in no events while they read, so the window is
// painted as soon as it is shown.

namespace pavrino::app {

// Gives the file readers and writers this window from now on, and the
// progress window with Cancel for their long writes.
void InstallFileProgressWindow();

}  // namespace pavrino::app
