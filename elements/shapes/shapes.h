#pragma once
// The shape element classes as a whole: their registration for reading by
// class name, and the older form they take in files of levels that have no
// record for them.

#include "elements/elem.h"

// Makes every shape class known by its name (the document calls it once).
void RegisterShapeClasses();

// The elements that stand for an element in a file of the given format
// level when its own class has no record there (a compound path below level
// 100 is saved as its path and its text, a shadow as its source, a
// registration mark as its paths, a drill point as the figure it shows, a
// dimension below 80 as its lines and label, a template below 72 as its
// content).  Appends new elements (owned by the caller) to out and answers
// true when the element is replaced; false when it is saved as it is.
bool AppendOlderForm(SElem* element, int level, SElemList& out);
