// Clean-up of the drawing's paths: the paths drawn twice over and the paths
// smaller than the selected one are erased, each in one undo step.
#pragma once

class DocView;
class SDoc;

// Every live path that has the bounds of another live path, and whose last
// point lies within 12 units of that path's first point, is erased; one of
// each identical group stays. One undo step (2406) for all of them and the
// area they covered repainted. The number erased.
int RemoveDuplicatePaths(SDoc& doc, DocView* view);

// Every live path whose area is strictly smaller than the first selected
// live path's is erased, in one undo step (2406); nothing without a selected
// path. The number erased.
int EraseSmallerPaths(SDoc& doc, DocView* view);
