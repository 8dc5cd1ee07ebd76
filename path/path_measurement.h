// The record a path gives the measuring command of the document.
#pragma once

#include <vector>

class EPath;
struct CMesureInfo;

// Appends the path's record, in display units: the length of its flattened
// outline contour by contour (no jump between contours; a closed contour
// goes back to its own start), the surface of a closed path, and for a
// three-point polyline the inner angle at its middle point in degrees
// (0 otherwise).  A malformed path gives a record of zeros.
void AddMeasurement(const EPath& path, std::vector<CMesureInfo>& measurements);
