// Commands that draw the selection into an image and trace the image back
// into paths: the cut conversion (pen widths, crossings and text become the
// plain outlines of what is seen) and the double line (every stroke becomes
// the outline of its inked area, a line on each side).
#pragma once

class RenderProgress;
class SDoc;
class SView;

// The side, in document units, that the larger side of the selection is
// scaled to before it is drawn, for a cut-conversion quality of 1 (low), 2
// (medium) or 3 (high): 8, 16 or 24 inches.
int CutConversionSide(int quality);

// The scale factor of the cut conversion for a selection of that width and
// height: the quality's side over the larger of the two (a side of 0 counts
// as 1).
double CutConversionFactor(int quality, int width, int height);

// The cut conversion of the selection, once the user chose the quality: the
// selection, enlarged to the quality's side, is drawn at 300 pixels per inch
// and traced into filled outlines that come selected one inch right of it,
// bottom edges level; with superposition a traced outline lying inside
// another of the same fill gets a solid pen of that colour. Then the elements
// the user had selected (tagged beforehand with SDoc::TagSelection) are
// selected again, at their former size, and every tag is cleared. The view's
// drawing is suspended meanwhile and the whole view repainted after.
// False when the selection has no extent (nothing is done, the tags stay).
bool ConvertSelectionForCut(SDoc& doc, SView* view, int quality, bool superposition,
                            RenderProgress* progress = nullptr);

// Superposition on the selected traced outlines: each selected live path
// lying inside another selected live path (bounds inside, then its first
// point inside) takes the one enclosing it, the smaller one when several do;
// when the first enclosing path found had the same fill colour, the path gets
// a solid pen of the chosen one's fill colour.
void ApplySuperposition(SDoc& doc);

// The margin, in pixels, the double line leaves round the selection: the
// widest selected pen in inches times the resolution, plus 12.
int DoubleLineMargin(int widestPen, int resolution);

// The double line of the selection at a resolution in pixels per inch: the
// selection with its pens is drawn into a one-bit image that a working image
// element takes, a tenth of an inch right of the selection grown by the
// margin, top edges level; the vectorising tool (mode 2) traces it into
// outlines added to the document in one undo step. The working image never
// joins the document. False when the selection has no extent or the image
// could not be made or drawn.
bool MakeDoubleLine(SDoc& doc, SView* view, int resolution, RenderProgress* progress = nullptr);
