// The document's contours: outlines at a distance around the selected
// elements, shown as construction paths while the user adjusts them and
// added to the drawing, welded ring by ring, in one undo step.
#pragma once

#include <vector>

#include "document/doc.h"
#include "offset/double_chemin.h"

class CDC;

struct ContourSettings {
  double thickness = 1000;  // document units between the element and its first contour
  int count = 1;            // contours at thickness, 2 thickness, ...
  bool outside = true;
  bool inside = false;
  bool contourOnly = false;
  double cornerLimit = 10500;  // miter corners: how far beyond the thickness a corner may reach
  int cornerType = 0;          // 0 miter, 1 round, 2 bevel
  COLORREF colour = RGB(255, 0, 0);
  // Contours along a gradient: the selection's colours, then the gradient's
  // ramp. Contour k takes entry (k - 1) x (size / (count - 1)), the last one
  // at most, instead of `colour`; empty: every contour in `colour`.
  std::vector<COLORREF> colours;
};

// The colour of contour k (1 for the nearest) under the settings.
COLORREF ContourColour(const ContourSettings& settings, int k);

// Contour number `index` of every selected live element (paths, circles,
// ellipses, the outlines of texts, the frames of pictures, the parts of
// containers) at index x distance outside and/or inside, in the colour, with the group key
// index; appended to target. Nothing when the distance is below 0.001.
// `covered` grows by the bounds of what was built.
void BuildContour(SDoc& doc, double distance, double cornerLimit, bool outside, bool inside, int cornerType,
                  COLORREF colour, int index, CDC* dc, CRect& covered, EPathArray& target);

// The caption of the progress window while the contours are built.
enum : unsigned { IDS_PROGRESS_CONTOUR = 93800 };

// One contour pass. A preview leaves the contours in previewPaths (the
// view's construction paths, emptied first); the final pass adds them to the
// document, selected, in one undo step "Contour": outside contours welded
// ring by ring, inside ones as they are. Returns the area covered (document
// units, normalised). Given a progress window, the pass shows in it as it
// builds (and the final one as it welds) the contours; Cancel there leaves
// the document and its history as they were (a preview stops with only
// some of its contours made), and sets `cancelled`.
CRect ApplyContour(SDoc& doc, DocView* view, CDC* dc, const ContourSettings& settings, bool final,
                   EPathArray& previewPaths, OperationProgress* progress = nullptr, bool* cancelled = nullptr);
