#pragma once
// Joins the open paths of a document whose ends lie on the same point into
// continuous paths (what an import does with plotter files, whose lines
// come one pen stroke at a time).  Each chain keeps the attributes of its
// first path and is closed when it comes back to its start.  Linear in the
// number of paths and nodes.

class SDoc;

// The number of joins made.
int JoinPathEnds(SDoc& doc);
