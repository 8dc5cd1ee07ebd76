// Turning the selected elements into a new image element, or into an image
// file.
#pragma once

#include <functional>

#include "platform/cstring.h"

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

// ---- selection written as an image file


// What a written selection image is made with.
struct SelectionExportSettings {
  CString fileName;
  int xResolution = 100, yResolution = 100;  // pixels per inch
  int borderX = 10, borderY = 10;            // empty pixels on each side
  int bitsPerPixel = 24;                     // below 16 the image is reduced to it
  int compression = 0;                       // quality factor of formats that take one
};

// The pixel size of the file written for a selection of the given width and
// height in document units: selection inches times the resolution plus both
// borders, cut to whole pixels.
void ExportImageSize(int docWidth, int docHeight, const SelectionExportSettings& settings, int* width, int* height);

// Renders the selection on the page colour at the settings and saves it
// under the file name in the format its extension names (BMP when it names
// none). A failed save is logged ("Erreur lors de l'exportation BMP du
// fichier ...") and reported by message 2715. True when the file was saved.
bool WriteSelectionImage(SDoc& doc, const SelectionExportSettings& settings);

// The settings remembered in the profile (resolutions, borders and depth of
// the last export) with a file name and a compression.
SelectionExportSettings RememberedExportSettings(const CString& fileName, int compression);

// Writes the selection, or the whole drawing (selected for it) when nothing
// is selected, under the file name. Without ask the remembered settings are
// used; with it, ask chooses them (false: cancelled, nothing written) and
// they are remembered with the file name as "LastExportName". False when
// nothing was written.
bool ExportSelectionImage(SDoc& doc, const CString& fileName, int compression,
                          const std::function<bool(SelectionExportSettings&)>& ask = {});

// The files of the web images: base_Big.bmp and base_Small.bmp after the
// base of the last export's name (the text before its first dot); empty
// names when it has no dot.
struct WebImageNames {
  CString big, small;
};
WebImageNames WebImageFileNames();

// Writes the selection as two pictures for a web page: drawn so that its
// longer side is about eight inches (scaled by a whole factor when smaller),
// made a 100 dpi picture, its pixel grid halved for the large file and then
// divided by four for the small one, each written with the remembered
// settings. The work is done on a copy: the drawing, its selection and its
// history are left as they were. The names written to (empty when none).
WebImageNames WriteWebImages(SDoc& doc);
