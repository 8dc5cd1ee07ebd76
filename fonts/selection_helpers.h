// Small questions and changes over the document's element list that the
// tools and commands ask of the selection: the texts' bounds and outlines,
// the first selected element or path, a single selected picture, a circle
// made an ellipse, paths without nodes dropped, everything hidden.
#pragma once

#include <memory>
#include <vector>

#include "offset/double_chemin.h"
#include "platform/cstring.h"
#include "platform/types.h"

class SDoc;
class SElem;
class EPath;

namespace fonts {

// The union of the character boxes of the selected live texts (empty
// without any).
CRect GetSelectedTextBounds(SDoc& doc, CRect& out);
// True when a selected live text has a character outline marked unjoined.
bool HasMarkedTextOutline(SDoc& doc);
// The placed character outlines of the selected live texts, appended.
void CollectTextOutlines(SDoc& doc, EPathArray& out);
// A circle becomes an ellipse of its bounds and style, added to the
// document (the circle erased); any other element is returned as it is.
SElem* ConvertCircleToEllipse(SDoc& doc, SElem* element);
// Drops the paths without nodes, keeping the others' order.
void RemoveEmptyPaths(EPathArray& paths);
// Copies the first selected live path into destination; false when none.
bool CopyFirstSelectedPath(SDoc& doc, SElem* destination);
// Exactly one selected live element, and it is a picture.
bool IsSinglePictureSelected(SDoc& doc);
// Every element erased, also erased and locked ones.
void HideAllElements(SDoc& doc);
// A string the view hands over and nobody needs.
inline void IgnoreString(const CString&) {}

}  // namespace fonts
