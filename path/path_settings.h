#pragma once
// Settings the path element reads.

#include <vector>

class EPath;

// Pixel tolerance of the node tools (profile "Preference", "ToleranceMovePoint",
// default 3, kept in one byte).
inline unsigned char ToleranceMovePoint = 3;

// Curve resolution of document-unit flattening (profile "Resolution",
// "Cut Resolution", default 5); the application loads it at start-up and the
// cutting code raises it to at least 1 while a job runs.
inline int CutResolution = 5;

// While the document is printed or rendered into an image
// (PrintingInProgress, elements/display_settings.h) curves are flattened with
// at least 25 samples.

// Set while a logo group file is read: paths read from it keep their bounds.
inline bool g_readingLogoGroup = false;

// Set by the reader of a drawing's element list while it reads them: a path
// read as an element of the list itself (a plain path, not a part of
// another element) is added to it instead of working out its bounds, and
// the reader works out the bounds of them all (RecalcBounds(1)) once the
// list is read, on several threads.
inline thread_local std::vector<EPath*>* g_pathsAwaitingBounds = nullptr;
