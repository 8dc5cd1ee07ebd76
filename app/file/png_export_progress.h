#pragma once
// The progress window of a PNG export: the writer asks for one when it starts
// compressing, and its Cancel button stops the export.

namespace pavrino::app {

void InstallPngExportProgress();

}  // namespace pavrino::app
