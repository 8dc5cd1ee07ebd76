// Changing the pixel grid of the selected pictures by a factor the user
// types: enlarged in place, enlarged copies, reduced copies.  The picture's
// rectangle changes with its pixel grid, so its resolution stays.
#pragma once

#include "platform/types.h"

class SDoc;
class SView;

namespace resample {

enum : UINT {
  kStrResampleCaption = 2546,  // caption of the factor prompt
  kStrUndoResample = 2418,     // undo label of a picture enlarged in place
  kStrUndoInsert = 2438,       // undo label of the copies
  kStrGroupRefused = 2515,     // shown once when a group is selected
};

// Asks for the factor (initial 2); false on Cancel or when the drawing is
// empty.  A factor below 1 counts as 1.
bool AskFactor(SView* view, SDoc* doc, double* factor);

// Enlarges every selected live picture in place by the factor, its region
// with it.  One undo step (when the image-undo setting allows) and the
// drawing marked changed; a picture the resize fails on is left as it was.
// The number of pictures changed.
int InterpolateInPlace(SDoc* doc, SView* view, double factor);

// Adds an enlarged copy of every selected live picture (not selected, over
// its source, sharing its lower-left corner); the copies make one undo step
// when the image-undo setting allows.  Pictures that would have fewer than 2
// pixels a side are skipped; a selected group gives message 2515 once.  The
// number of copies.
int AddEnlargedCopies(SDoc* doc, SView* view, double factor);

// The same with reduced copies.  With hideSources the sources are hidden in
// the same undo step and the copies selected.
int ReduceImageResolution(SDoc* doc, SView* view, double factor, bool hideSources);

}  // namespace resample
