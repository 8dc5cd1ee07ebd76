// Decisions of the application's file commands that need no window: whether a
// named file opens as a drawing or is imported into the open one, and the page
// and printable area that follow the printer after print set-up.
#pragma once

#include <filesystem>

#include "platform/types.h"

namespace pavrino::app {

enum class OpenRoute { kDocument, kImport };
// Drawings are recognised by their extension (.ovn or .rvx, any case); a
// folder name that happens to contain those letters does not count.
OpenRoute RouteForPath(const std::filesystem::path& path);

struct PrinterMetrics {
  int logPixelsX = 0, logPixelsY = 0;        // dots per inch
  int physicalWidth = 0, physicalHeight = 0; // dots
  int offsetX = 0, offsetY = 0;              // dots
  int horzSizeMm = 0, vertSizeMm = 0;        // printable area in mm
};

struct PrinterPage {
  double physicalWidth = 0, physicalHeight = 0;  // document units
  double offsetX = 0, offsetY = 0;
  double printableWidth = 0, printableHeight = 0;
};

// Everything in document units (10000 per inch). A resolution below 4 is
// taken as 72 and that axis's physical size as 1 unit.
PrinterPage ComputePrinterPage(const PrinterMetrics& m);
// The printable area with y growing upward (left, bottom, right, top in the
// slots left, top, right, bottom), normalised.
CRect PrintableArea(const PrinterPage& p);

}  // namespace pavrino::app
