#pragma once
// A view that maps a document rectangle into a device rectangle, fitted and
// centred with the same scale on both axes (document y upward, device y
// downward). The logo drawings place each logo with it.

#include <algorithm>
#include <cmath>

#include "elements/elem.h"
#include "elements/services.h"

namespace logos {

// Normalised document bounds of an element: left, bottom, right, top in the
// slots left, top, right, bottom (bottom <= top).
inline CRect DocBoundsOf(SElem* e) {
  CRect b;
  e->GetBounds(&b, TRUE);
  return CRect(std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
               std::max(b.top, b.bottom));
}

class FitView : public ElemView {
 public:
  // doc: left, bottom, right, top in the slots left, top, right, bottom.
  // scale: device pixels per document unit (<= 0: fit doc into device).
  FitView(const CRect& doc, const CRect& device, double scale = 0.0) : m_device(device) {
    const double dw = std::max(1, doc.right - doc.left);
    const double dh = std::max(1, doc.bottom - doc.top);
    const double cw = std::max(1, device.right - device.left);
    const double ch = std::max(1, device.bottom - device.top);
    m_scale = scale > 0.0 ? scale : std::min(cw / dw, ch / dh);
    m_docCx = (doc.left + doc.right) / 2.0;
    m_docCy = (doc.top + doc.bottom) / 2.0;
    m_devCx = (device.left + device.right) / 2.0;
    m_devCy = (device.top + device.bottom) / 2.0;
  }
  // Places the document point (x, y) at the device point (px, py).
  void Anchor(double x, double y, double px, double py) {
    m_docCx = x;
    m_docCy = y;
    m_devCx = px;
    m_devCy = py;
  }
  double Scale() const { return m_scale; }

  CPoint DocToDev(int x, int y) const override {
    return CPoint(static_cast<int>(std::lround(m_devCx + (x - m_docCx) * m_scale)),
                  static_cast<int>(std::lround(m_devCy - (y - m_docCy) * m_scale)));
  }
  CRect DocToDevRect(int l, int b, int r, int t) const override {
    const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
    return CRect(a.x, a.y, c.x, c.y);
  }
  void InvalidateArea(const CRect*, BOOL) override {}
  double ToDisplayUnit(double d) const override { return d / 10000.0; }
  double DocUnitsPerPixel() const override { return 1.0 / m_scale; }
  CRect VisibleDeviceArea() const override { return m_device; }
  void DocToDevAffine(double m[6]) const override {
    m[0] = m_scale;
    m[1] = 0.0;
    m[2] = 0.0;
    m[3] = -m_scale;
    m[4] = m_devCx - m_docCx * m_scale;
    m[5] = m_devCy + m_docCy * m_scale;
  }
  CPoint DevToDocPoint(int x, int y) const override {
    return CPoint(static_cast<int>(std::lround(m_docCx + (x - m_devCx) / m_scale)),
                  static_cast<int>(std::lround(m_docCy - (y - m_devCy) / m_scale)));
  }
  CSize ClientSize() const override { return CSize(m_device.right, m_device.bottom); }
  bool NodeMarkersShown() const override { return false; }

 private:
  CRect m_device;
  double m_scale = 1.0;
  double m_docCx = 0.0, m_docCy = 0.0, m_devCx = 0.0, m_devCy = 0.0;
};

// Draws the element fitted and centred in the device rectangle (clipped to
// it); returns the scale used, 0 when nothing was drawn.
double DrawFitted(SElem* e, CDC* dc, const CRect& device);

}  // namespace logos
