// Ordering the drawing for filling.
#pragma once

class SDoc;
class DocView;

// Orders the drawing's live elements for filling (SSort), as SDoc::SortByColor
// does. With newStep the change is an undo step of its own; without, it joins
// the step being recorded: elements that step already records (new results
// of the command) are reordered themselves, the others are kept for Undo and
// replaced by copies in the new order. Copies keep their originals'
// selection. Nothing is recorded when the order and fills stay as they are.
void SortDrawingForFilling(SDoc& doc, DocView* view, bool newStep);
