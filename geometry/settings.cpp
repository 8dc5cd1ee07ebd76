/*
 * Defines the pi constants and the writable curve fitting defaults, and reads the pixel density
 * through a replaceable function pointer.
 */
#include "geometry/settings.h"

double PI = 3.141592653589793;
const double TWO_PI = 2.0 * 3.141592653589793;
const double HALF_PI = 3.141592653589793 / 2.0;
const double DEG_PER_RAD = 180.0 / 3.141592653589793;

double BezierFitTolerance = 105.0;
int BezierFitIterations = 8;
double BezierFitScale = 100.0;
double BezierSegmentLength = 100.0;
double BezierMaxAngle = 3.141592653589793 / 10.0;

namespace {
PixelsPerInchQuery g_pixelsPerInch = nullptr;
}

// Passing null removes an installed query, which brings back 96.
void SetPixelsPerInchQuery(PixelsPerInchQuery query) { g_pixelsPerInch = query; }

int CurrentPixelsPerInch() { return g_pixelsPerInch ? g_pixelsPerInch() : 96; }
