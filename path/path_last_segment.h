// The feedback of the path tools while a path is being drawn: the segment of
// its last node, drawn as the node tools draw a segment (the path's own pen,
// one pixel wide in XOR, the node's marker at its end) with the given raster
// operation, so that an XOR band drawn twice leaves the screen as it was.
#pragma once

class CDC;
class ElemView;
class EPath;

void DrawLastSegment(EPath& path, ElemView* view, CDC* dc, int rop);
