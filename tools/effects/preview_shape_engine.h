// The offset engine's turn of outlines in space, installed under the preview
// shapes (PictureDouble) of the effect tools.
#pragma once

// Installs the engine once; later calls do nothing.
void InstallPreviewShapeEngine();
