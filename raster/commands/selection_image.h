// Turning the selected elements into a new image element.
#pragma once

class RenderProgress;
class SDoc;
class SElem;
class SView;

struct SelectionImageOptions {
  int xResolution = 150, yResolution = 150;  // pixels per inch
  int borderX = 10, borderY = 10;            // empty pixels on each side
  int bitsPerPixel = 24;                     // below 16 the render is reduced to it
};

// Renders the selection (pen widths and templates included) into a new
// image placed a tenth of an inch right of it, top edges level, selected and
// titled "Rip". With add the image joins the document (one undo step) and
// the result is null; without, the document is left alone and a copy of the
// image is returned, owned by the caller. Null as well when the selection is
// empty, the image cannot be made or the render fails or is cancelled.
// The five values are kept as the next conversion's defaults once the
// image's pixels exist.
SElem* ConvertSelectionToBitmap(SDoc* doc, SView* view, bool add, const SelectionImageOptions& options,
                                bool deselect, RenderProgress* progress = nullptr);

// The pixel size of the image made for a selection of the given width and
// height in document units: selection inches times the resolution plus both
// borders, rounded halves up.
void SelectionImageSize(int docWidth, int docHeight, const SelectionImageOptions& options, int* width, int* height);
