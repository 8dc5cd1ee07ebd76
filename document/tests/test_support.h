// Test doubles for the document tests: a rectangle element with simple,
// exactly predictable geometry, a view with a fixed scale and a recording
// application.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "document/doc.h"
#include "elements/shape.h"

// A filled rectangle shape. Its geometry is its bounds.
class TestBox : public EShape {
  DECLARE_SERIAL(TestBox)

 public:
  TestBox() = default;
  TestBox(int left, int bottom, int right, int top);

  void Serialize(CArchive& ar) override;
  SElem* Clone() override;
  void CopyFrom(SElem* other) override;
  void Move(int fromX, int fromY, int toX, int toY) override;
  void Scale(int x0, int y0, double factor, BOOL scalePen) override;
  void SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy,
                       BOOL scalePen) override;
  void Mirror(int x1, int y1, int x2, int y2, int dx, int dy) override;
  void Rotate(int cx, int cy, double angle) override;
  void Transform(int referenceY, int a, double slant, int b, int c) override;
  BOOL HitTest(ElemView* view, int x, int y, int mode) override;
  BOOL ContainsPoint(ElemView* view, int x, int y) override;
  BOOL NodeOperation(ElemView* view, int x, int y, CRect rect) override;
  BOOL HitNode(ElemView* view, int x, int y, BYTE flag) override;
  BOOL IsSameClassAs(SElem* other) override;
  void ConvertArcsToBeziers() override { ++m_arcConversions; }
  SEngraveDepth GetEngraveDepth() override { return {m_engraveDepth, m_engravePasses}; }

  int m_id = 0;          // stored with the element
  int m_arcConversions = 0;
  double m_lastSlant = 0.0;
  int m_lastSlantY = 0;
};

// A second element class, to tell classes apart.
class TestDot : public TestBox {
  DECLARE_SERIAL(TestDot)

 public:
  TestDot() = default;
  TestDot(int x, int y) : TestBox(x - 50, y - 50, x + 50, y + 50) {}
  SElem* Clone() override;
  BOOL IsSameClassAs(SElem* other) override;
};

// A box that answers the type tests named by its kind bits.
class KindBox : public TestBox {
 public:
  KindBox(int l, int b, int r, int t, int kinds) : TestBox(l, b, r, t), m_kinds(kinds) {}
  BOOL IsBitmap() override { return (m_kinds & 1) != 0; }
  BOOL IsTextLine() override { return (m_kinds & 2) != 0; }
  BOOL IsPath() override { return (m_kinds & 4) != 0; }
  BOOL IsCircle() override { return (m_kinds & 8) != 0; }
  BOOL IsEllipse() override { return (m_kinds & 16) != 0; }
  BOOL IsPicture() override { return (m_kinds & 32) != 0; }
  BOOL IsDimensionLines() override { return (m_kinds & 64) != 0; }
  BOOL IsTemplate() override { return (m_kinds & 128) != 0; }
  BOOL IsSuperPath() override { return (m_kinds & 256) != 0; }
  BOOL IsShadow() override { return (m_kinds & 512) != 0; }
  BOOL IsRegistre() override { return (m_kinds & 1024) != 0; }
  BOOL IsPointDrille() override { return (m_kinds & 4096) != 0; }
  SElem* Clone() override {
    auto* c = new KindBox(0, 0, 0, 0, m_kinds);
    c->CopyFrom(this);
    return c;
  }
  int m_kinds;
};

// 10 document units per pixel, client area 2000 by 1000 pixels, origin 0.
class FakeView : public DocView {
 public:
  double scale = 10.0;
  int clientHeight = 1000;
  int clientWidth = 2000;
  int toolId = 1;
  bool full = false;
  std::vector<CRect> invalidated;
  int wholeInvalidations = 0;
  int trackerDiscards = 0;
  int markInvalidations = 0;
  int textLeaves = 0;

  CPoint DocToDev(int x, int y) const override;
  CRect DocToDevRect(int left, int bottom, int right, int top) const override;
  void InvalidateArea(const CRect* deviceRect, BOOL erase) override;
  double ToDisplayUnit(double docLength) const override { return docLength / 10000.0; }
  CPoint DevToDoc(int x, int y) const override;
  CRect DevToDocRect(const CRect& device) const override;
  CRect GetVisibleArea() const override { return CRect(0, 0, clientWidth, clientHeight); }
  bool FullInvalidate() const override { return full; }
  void DiscardTracker() override { ++trackerDiscards; }
  void InvalidateSelectionMarks() override { ++markInvalidations; }
  int CurrentToolId() const override { return toolId; }
  void LeaveTextEditing() override { ++textLeaves; }
};

// Element rectangle (left, bottom, right, top).
inline CRect Box(int l, int b, int r, int t) { return ElemRect(l, b, r, t); }
CRect BoundsOf(SElem* e, bool withPen = false);

// The elements of a list as raw pointers, bottom first.
std::vector<SElem*> Order(const SElemList& list);

// A fresh scratch folder for one test.
std::filesystem::path ScratchDir(const std::string& name);

// Sets the settings the document reads to their start-up values and back.
class DocSettingsScope {
 public:
  DocSettingsScope();
  ~DocSettingsScope();

 private:
  int m_level, m_unit, m_embed, m_limit, m_image;
  bool m_template;
};
