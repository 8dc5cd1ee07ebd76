// The document operations behind the colour and pen panels: the current pen
// and brush settings applied to the selected elements of a view's document,
// each operation one undo step under its own label, and the queries of the
// palette window (the selection's colours, the pen-rescale flag).
//
// Targets: live elements that are not images and are selected, or are the
// text being edited while the text tool is current.
#pragma once

#include <vector>

#include "platform/types.h"

class SView;

class SelectionAttributes {
 public:
  virtual ~SelectionAttributes() = default;
  // The current fill colour (label 2626); repaints the changed area.
  virtual void ApplyBrushColor(SView& view);
  // The current pen colour (label 2626); repaints the changed area.
  virtual void ApplyPenColor(SView& view);
  // The current pen style (label 2632); the changed area in document units
  // (element layout), not repainted.
  virtual CRect SetPenStyle(SView& view);
  // The current fill colour and a brush style together, as one step (label
  // 2626): a fill picked for a shape that had none is one action for the
  // user; repaints the changed area.
  virtual void ApplyBrushColorAndStyle(SView& view, int style);
  // A brush style (label 2633); the changed area, not repainted.
  virtual CRect ApplyBrushStyle(SView& view, int style);
  // The current pen width (label 2634); the area before and after the change.
  virtual CRect ApplyPenWidth(SView& view);
  // The current hatch (label 2633), line cap, line join and miter limit
  // (label 2632); the union of the changed elements with their pens.
  virtual CRect ApplyBrushHatch(SView& view);
  virtual CRect ApplyLineCap(SView& view);
  virtual CRect ApplyLineJoin(SView& view);
  virtual CRect ApplyMiterLimit(SView& view);
  // The outline takes the fill colour (or the reverse) where it differs from
  // the page colour (label 2626); repaints.
  virtual void FillColorToPenColor(SView& view);
  virtual void PenColorToFillColor(SView& view);
  // The distinct fill colours (elements with a fill) and outline colours
  // (elements with a pen) of the selection; groups give their members'.
  virtual std::vector<COLORREF> CollectSelectionColors(SView& view, bool fills, bool outlines);
  // The pen-rescale flag of the selection (the default when nothing is
  // selected); count: elements examined.
  virtual int GetPenRescale(SView& view, int* count);
  virtual void SetPenRescale(SView& view, int flag);
  // The page colour of the view and its document.
  virtual void SetPageColor(SView& view, COLORREF color);
};

SelectionAttributes& GetSelectionAttributes();
// Replaces the operations (not owned; null restores the built-in ones).
void SetSelectionAttributes(SelectionAttributes* attributes);

// String ids of the undo labels.
enum : UINT {
  IDS_UNDO_COLOR = 2626,
  IDS_UNDO_PEN_STYLE = 2632,
  IDS_UNDO_BRUSH_STYLE = 2633,
  IDS_UNDO_PEN_WIDTH = 2634,
};
