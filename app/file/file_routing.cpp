/*
 * Sorts a named file by its extension into drawing or import, and works out a printer's page.
 * ComputePrinterPage brings dots and millimetres to document units, and PrintableArea turns its
 * result into a rectangle of whole numbers.
 */
#include "app/file/file_routing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "app/shell/units.h"

namespace pavrino::app {

OpenRoute RouteForPath(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".OVN" || ext == ".RVX" ? OpenRoute::kDocument : OpenRoute::kImport;
}

PrinterPage ComputePrinterPage(const PrinterMetrics& m) {
  PrinterPage p;
  const double s = kUnitsPerInch;
  double rx = m.logPixelsX, ry = m.logPixelsY;
  // PrinterMetrics starts out with 0 here, so this test also keeps the offset below from being
  // divided by zero.
  if (rx < 4) {
    rx = 72;
    p.physicalWidth = 1;
  } else {
    p.physicalWidth = m.physicalWidth / rx * s;
  }
  if (ry < 4) {
    ry = 72;
    p.physicalHeight = 1;
  } else {
    p.physicalHeight = m.physicalHeight / ry * s;
  }
  p.offsetX = m.offsetX / rx * s;
  p.offsetY = m.offsetY / ry * s;
  p.printableWidth = m.horzSizeMm / 25.4 * s;
  p.printableHeight = m.vertSizeMm / 25.4 * s;
  return p;
}

CRect PrintableArea(const PrinterPage& p) {
  auto t = [](double v) { return static_cast<LONG>(std::trunc(v)); };
  CRect r;
  r.left = t(p.offsetX);
  r.right = t(p.offsetX + p.printableWidth);
  r.top = t(p.physicalHeight - (p.offsetY + p.printableHeight));  // bottom edge, y up
  r.bottom = t(p.physicalHeight - p.offsetY);                      // top edge
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace pavrino::app
