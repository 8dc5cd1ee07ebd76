// Measuring a path: perimeter and enclosed area, and the record of the
// measuring command.

#include <cmath>

#include "elements/display_settings.h"
#include "elements/elem_strings.h"
#include "elements/measure_info.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "path/path_measurement.h"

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

void AddMeasurement(const EPath& path, std::vector<CMesureInfo>& measurements)
{
    CMesureInfo m;
    if (!pathops::IsWellFormed(path.m_kinds, path.m_points)) {
        measurements.push_back(m);
        return;
    }
    const auto contours = pathops::FlattenContours(path, 1.0);
    double length = 0.0;     // document units
    double twiceArea = 0.0;  // document units squared, signed
    size_t pointCount = 0;
    for (const auto& contour : contours) {
        const size_t n = contour.size();
        pointCount += n;
        // An open contour ends where it ends; a closed one goes back to its
        // own start (a zero step when it repeats its start).
        const size_t steps = path.m_closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < steps; ++i) {
            const CPoint a = contour[i], b = contour[(i + 1) % n];
            length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
            twiceArea += double(a.x) * b.y - double(b.x) * a.y;
        }
    }
    m.length = SCalcul::DeviceToUnit(length, 10000.0, g_displayUnit);
    if (path.m_closed) {
        const double k = SCalcul::DeviceToUnit(1.0, 10000.0, g_displayUnit);
        m.surface = std::fabs(twiceArea / 2.0) * k * k;
    }
    if (contours.size() == 1 && pointCount == 3) {
        const CPoint* p = contours[0].data();
        const double turn = SCalcul::GetTurnAngle(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        m.angle = (M_PI - turn) * 180.0 / M_PI;
    }
    measurements.push_back(m);
}

void EPath::Describe(ElemView* view, std::vector<CString>* lines)
{
    if (!lines)
        return;
    lines->push_back(ElemString(m_closed ? 2425 : 2426));
    EShape::Describe(view, lines);
    CString count;
    count.Format("%s : %d", ElemString(2707).GetString(), static_cast<int>(m_kinds.size()));
    lines->push_back(count);
    lines->push_back(ElemString(IsClockwise() ? 2538 : 2554));
}
