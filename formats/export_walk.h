#pragma once
// The outlines a plotter-style vector writer (HPGL, LUN) sends: the live
// elements of the document in drawing order, only the selected ones when
// selectionOnly is set.  Containers give their parts (a shadow its shadowed
// element, a compound path its text then its path), groups their leaves in
// place; each path, ellipse and circle becomes a flattened copy (one move
// node per contour, then lines) and each text one flattened copy per
// character outline, every copy carrying its source's pen colour.  Other
// elements (images, marks) give nothing.  The caller owns the copies.
// `goOn`, when given, is told the nodes flattened so far after each copy
// made, and stops the walk when it answers false.

#include <functional>
#include <vector>

class SDoc;
class EPath;

void CollectFlattenedOutlines(SDoc& doc, int selectionOnly, std::vector<EPath*>& out,
                              const std::function<bool(long long)>& goOn = {});
