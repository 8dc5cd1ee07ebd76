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

class DocView;
class PictureDouble;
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
// The work mark of the sources that BuildSelectionPictures hid.
inline constexpr int kTurnedSourceMark = 500;
// The selection made ready to be turned in space: one picture per drawable
// character of each selected text (with that character's colours; the texts'
// outline groups too), per path, ellipse and circle, and for a text along a
// path its path and its text. A group gives the pictures of its members, a
// compound group (as the turned shapes are kept) one picture of all its
// contours, so that what was turned can be turned again. Those sources are
// hidden (erased) and carry the work mark; every other element's mark is
// cleared. Bitmaps, frames, dimensions, registration marks, transparent
// shadows, drill points (whatever is not a path, a shape or a text), clipped
// groups and the groups that hold any of them give no picture and stay
// shown, as they are; leftAsIs, when given, gets how many selected elements were so
// left. box gets the union of the bounds of every selected live element
// (those left too), fill the brush colour of the last of them (0 when it has
// no fill). With recordUndo the selection is first recorded as a step of its
// own ("Annule rotation 3d").
void BuildSelectionPictures(SDoc& doc, DocView* view, std::vector<PictureDouble>& pictures, CRect& box,
                            COLORREF& fill, bool recordUndo, int* leftAsIs = nullptr);
// A string the view hands over and nobody needs.
inline void IgnoreString(const CString&) {}

}  // namespace fonts
