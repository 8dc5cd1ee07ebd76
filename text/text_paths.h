// What the text's path conversions hand to subsystems above the text.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "elements/elem.h"

class CCaractere;
class EPath;
class SDoc;

// One character's outline paths of one group, flattened in document units,
// with the style of the first of them (the font maker's preview shapes).
struct TextCharPicture {
  std::vector<std::vector<std::pair<double, double>>> outlines;
  SElemAttributes attributes;
};

// Operations the text needs of higher subsystems, installed by them.
struct TextPathHookSet {
  // A picture group holding copies of the contours, styled like the
  // character (null: the contours become one compound path).
  std::function<SElem*(std::vector<EPath*>& contours, const CCaractere& style)> makePicture;
  // Circles scattered along a path into the document (the special pen).
  std::function<void(EPath& path, SDoc* doc, int length1, int length2, int count)> scatterCircles;
};
TextPathHookSet& TextPathHooks();

// A picture of the contours (or a compound path without the picture element).
SElem* MakeTextPicture(std::vector<EPath*>& contours, const CCaractere& style);


