// The selection as a picture for the web: drawn at twice the screen size,
// then halved, so that edges come out smooth at the screen's resolution.
#pragma once

#include <filesystem>

#include "platform/types.h"

class RasterImage;
class RenderProgress;
class SDoc;

struct WebImageOptions {
  int dpi = 96;                 // the screen's pixels per inch
  int borderX = 0, borderY = 0; // empty pixels on each side of the result
};

// The pixel size drawn before halving for a selection of the given width and
// height in document units: inches x dpi x 2 plus twice each border (once on
// each side of the doubled drawing), rounded halves up.
void WebImageRenderSize(int docWidth, int docHeight, const WebImageOptions& options, int* width, int* height);

// Draws the selection (templates included, without pen widths in the
// measure) on the page colour at twice the size, then halves the picture into
// image (24 bits, both resolutions dpi). selection receives the measured
// rectangle, normalised. The document is not changed. False, with image left
// as it was, when nothing is selected, the size is refused or the drawing
// fails or is cancelled.
bool RenderWebImage(SDoc& doc, const WebImageOptions& options, RasterImage& image, CRect* selection,
                    RenderProgress* progress = nullptr);

// The image file for a relative image path under the web folder, only when
// it names a file inside the folder's "Images" subfolder; empty otherwise
// (absolute paths, "..", other folders).
std::filesystem::path WebImageFile(const std::filesystem::path& webFolder, const std::filesystem::path& imagePath);
