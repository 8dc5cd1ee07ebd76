// Program-wide constants and settings of the geometry helpers.
#pragma once

// pi and the values derived from it once at start-up. PI is writable, as the
// rest of the program has always treated it; the derived values are not
// recomputed when it changes.
extern double PI;
extern const double TWO_PI;
extern const double HALF_PI;
extern const double DEG_PER_RAD;  // 180 / pi

// Curve fitting settings, shared by the whole program and never saved.
extern double BezierFitTolerance;   // largest distance of a point from the fitted curve
extern int BezierFitIterations;     // reparameterisation rounds before a range is split
extern double BezierFitScale;       // straightness threshold is BezierFitScale / 5000
extern double BezierSegmentLength;  // kept and shown by the resolution settings
extern double BezierMaxAngle;       // kept and shown by the resolution settings

// Horizontal pixels per inch of the main window, used by the pixel display
// unit. The application installs its own query; without one 96 is used.
using PixelsPerInchQuery = int (*)();
void SetPixelsPerInchQuery(PixelsPerInchQuery query);
int CurrentPixelsPerInch();
