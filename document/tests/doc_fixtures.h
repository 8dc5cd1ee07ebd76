// Documents of paths for the file tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/doc.h"
#include "path/path.h"

// A closed path of lines and one cubic curve. Coordinates are multiples of
// 625 units (1/16 inch) so that they survive the inch form of old levels.
inline EPath* MakePath(int x, int y, int size, COLORREF pen = 0) {
  auto* p = new EPath();
  const int s = size;
  p->SetGeometry({0, 1, 2, 1, 1},
                 {CPoint(x, y), CPoint(x + s, y), CPoint(x + s + 625, y + s / 4),
                  CPoint(x + s + 625, y + 3 * s / 4), CPoint(x + s, y + s), CPoint(x, y + s),
                  CPoint(x, y)});
  p->m_pen.lopnColor = pen;
  p->m_pen.lopnWidth.x = 625;
  p->RecalcBounds(1);
  return p;
}

// A document holding n paths, markers and some window data.
inline void FillDocument(SDoc& doc, int n) {
  for (int i = 0; i < n; ++i)
    doc.AddElement(MakePath(i * 12500, (i % 3) * 6250, 10000, RGB(i * 20, 0, 255 - i)), false);
  doc.m_markers = {CPoint(625, 1250), CPoint(-1875, 2500)};
  doc.m_currentMarker = 2;
  doc.m_pageWidth = 240000;
  doc.m_pageHeight = 120000;
  doc.m_pageColor = RGB(10, 20, 30);
  doc.m_pageFormat = 3;
}

inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  int nibble = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

inline std::vector<std::uint8_t> Ascii(const std::string& s) { return {s.begin(), s.end()}; }

inline void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}
