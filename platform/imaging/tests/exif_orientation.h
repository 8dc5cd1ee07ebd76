// The tests' own reading of the EXIF and TIFF Orientation values: where a
// stored pixel shows once the picture is turned as the value says.
#pragma once

#include <utility>

namespace pavrino::imaging::testing {

// Where stored pixel (sx, sy) of a w x h picture shows once the picture is
// turned as its Orientation value says, as the EXIF and TIFF standards word
// it: the side the stored first row and first column show on.
inline std::pair<int, int> ShownAt(int orientation, int sx, int sy, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1 - sx, sy};          // row 0 top, column 0 right
    case 3: return {w - 1 - sx, h - 1 - sy};  // row 0 bottom, column 0 right
    case 4: return {sx, h - 1 - sy};          // row 0 bottom, column 0 left
    case 5: return {sy, sx};                  // row 0 left, column 0 top
    case 6: return {h - 1 - sy, sx};          // row 0 right, column 0 top
    case 7: return {h - 1 - sy, w - 1 - sx};  // row 0 right, column 0 bottom
    case 8: return {sy, w - 1 - sx};          // row 0 left, column 0 bottom
    default: return {sx, sy};
  }
}

}  // namespace pavrino::imaging::testing
