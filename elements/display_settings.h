#pragma once
// Display and output states that the elements and the document read.  The
// view (and, for printing, the print code) sets them; everything below the
// view only reads them.  They live here, the lowest folder that reads them,
// so that the element, path and document libraries need no view library.

#include "color/device_map.h"

class ElemView;
class RasterImage;

// Wireframe display: shapes draw with 1-pixel pens and no fill, the pen does
// not widen their bounds, and a filled path's inside is no hit.
inline bool WireframeMode = false;

// Display unit (stored in documents): 0 cm, 1 inch, 2 point, 3 pica, 4 pixel, 5 mm.
inline int g_displayUnit = 0;

// Number of decimals shown in information lines.
inline int DisplayDecimals = 3;

// Size of the node handles in pixels (a byte setting).
inline unsigned char HandleSize = 3;

// "Construction" display preference: selected shapes show centre and point handles.
inline int ConstructionDisplay = 0;

// Paths, ellipses and circles draw their direction marks.
inline bool ShowDirections = false;

// Set while the view prints and while the document renders an output image.
inline bool PrintingInProgress = false;

// PrintPreviewInProgress (set for the duration of a print-preview page) is
// defined with the gradient's device map, which reads it.

// 1 while the drawing prints with its measures (line measures, size labels).
inline int RescalePrintMode = 0;

// The page image rendered before printing and exporting (null when none),
// and the page rectangle in document units (left, bottom, right, top) whose
// left and bottom are that image's origin.
inline RasterImage* PrintPageImage = nullptr;
inline int PrintPageRect[4] = {0, 0, 0, 0};

// Document units per printer pixel of the print device context.
inline double PrinterUnitsPerPixel = 1.0;

// Magic-ruler scale (0 when off) and its unit (0 inch, 1 foot, 2 cm, 3 metre).
inline double MagicRulerScale = 0.0;
inline int MagicRulerUnit = 0;

// The template design mode, flipped by the Scroll Lock key in the view (off
// at start): template frames can then be moved, resized and restyled, take
// part in selections and whole-document moves, and ignore their protection.
inline bool g_templateMode = false;

// The performance mode (command 33012), off at start-up and not saved: the
// pages of a poster print from copies of their elements moved onto the
// first page's place.
inline bool PerformanceMode = false;

// Document units per device pixel of the last prepared device context.
inline double g_drawScale = 1.0;

// Anti-aliased outlines (the font panel toggles it).
inline int SmoothingSetting = 1;

// Id of the current tool (2 the node editor, 30 and 31 the segment and arc
// tools); node markers of unselected paths show only with those tools.
inline int g_currentToolId = 1;

// Set while the modeless cutting panel is open: shadows then draw no raster
// image.
inline bool CutPanelOpen = false;

// The active view of the main window, or null.
inline ElemView* ActiveElemView = nullptr;
