// Contours of lettering for cutting: every character of a text gets the
// offset outlines of its glyph, kept with the character (so they follow the
// text and save with it) until the text's outline conversion takes them out
// as paths of their own.
#pragma once

#include <functional>

#include "offset/contour.h"
#include "offset/double_chemin.h"
#include "platform/types.h"

class CDC;
class EPath;
class ETextLine;

namespace fonts {

// What one ring of contours around a text is made of.
struct TextCutContour {
  int mark = 0;             // carried by every contour made
  double distance = 0;      // document units from the glyph outline
  bool outward = true;      // outside the letters (into the counters for a hole)
  bool inward = false;      // inside the letters
  bool outerOnly = false;   // only outer outlines, outward: the counters get nothing
  int attribute = 1;        // the ring's number, kept in both group fields of the contours
  COLORREF colour = RGB(255, 0, 0);
  ContourOptions options;
  // Asked before each character when set: false stops the ring there (the
  // characters before it keep theirs).
  std::function<bool()> goOn;
};

// The contours of one closed path at the distance on the sides asked,
// appended to out. The inner side of an outline narrower or lower than twice
// the distance gives nothing (it would vanish or turn inside out). isHole:
// the outline is a counter; its contours run the other way round. Returns
// how many were appended.
int OffsetPathForCutting(const EPath& path, bool isHole, double distance, bool outward, bool inward,
                         const ContourOptions& options, EPathArray& out);

// Builds ring `c` around every drawable character of the text and keeps the
// contours in the characters (glyph space, after those already there). An
// outline is a counter when an odd number of the character's other outlines
// hold it; a counter's sides swap (outward into the counter). Each
// character remembers the signed distance (+ outward, − inward only). A
// distance below 0.001 does nothing. Returns the number of contours made.
// Stopped by c.goOn, it returns -1.
int ConvertTextForCutting(ETextLine& text, CDC* dc, const TextCutContour& c);

}  // namespace fonts
