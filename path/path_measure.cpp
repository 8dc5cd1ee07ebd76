// Measuring a path: perimeter and enclosed area.

#include <cmath>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// Display units per document unit (10000 document units per inch).
double DisplayUnitsPerDocUnit(int unit)
{
    double perInch = 0.0;
    switch (unit) {
    case 0: perInch = 2.54; break;   // cm
    case 1: perInch = 1.0; break;    // inch
    case 2: perInch = 72.0; break;   // point
    case 3: perInch = 6.0; break;    // pica
    case 4: perInch = 96.0; break;   // pixel
    case 5: perInch = 25.4; break;   // mm
    default: break;
    }
    return perInch / 10000.0;
}

}  // namespace

double EPath::MeasureArea(double* perimeter)
{
    if (!pathops::IsWellFormed(m_kinds, m_points))
        return 0.0;
    double twiceArea = 0.0;  // document units squared, signed
    double length = 0.0;
    for (const auto& contour : pathops::FlattenContours(*this, 1.0)) {
        const size_t n = contour.size();
        for (size_t i = 0; i < n; ++i) {
            // The contour is closed back to its own start (a closed contour
            // repeats its start: that last step is zero).
            const CPoint a = contour[i], b = contour[(i + 1) % n];
            length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            twiceArea += double(a.x) * b.y - double(b.x) * a.y;
        }
    }
    if (perimeter)
        *perimeter += length;
    const double k = DisplayUnitsPerDocUnit(g_displayUnit);
    return std::fabs(twiceArea / 2.0) * k * k;
}
