/*
 * Implements rectangle elements whose geometry is plain arithmetic on m_bounds, so that a test can
 * work out each result by hand. Copying goes through CopyState, the reshaping methods hand a new
 * rectangle to SetBounds, and the node and point tests all end in HitTest. The view converts
 * between document units, where y grows upwards, and pixels, where y grows downwards. The settings
 * scope saves the document's globals, sets fixed values and creates its empty folders through
 * ScratchDir.
 */
#include "document/tests/test_support.h"

#include <unistd.h>

#include <cmath>

#include "elements/format_level.h"
#include "platform/archive.h"
#include "platform/profile.h"

IMPLEMENT_SERIAL(TestBox, EShape, 107 | VERSIONABLE_SCHEMA)
IMPLEMENT_SERIAL(TestDot, TestBox, 107 | VERSIONABLE_SCHEMA)

namespace {

// The recorders m_arcConversions, m_lastSlant and m_lastSlantY are left out: a clone starts with
// them at zero, and CopyFrom keeps the target's own values.
void CopyState(TestBox& to, const TestBox& from) {
  to.m_bounds = from.m_bounds;
  to.m_selected = from.m_selected;
  to.m_locked = from.m_locked;
  to.m_erased = from.m_erased;
  to.m_stepNumber = from.m_stepNumber;
  to.m_labelId = from.m_labelId;
  to.m_pen = from.m_pen;
  to.m_brush = from.m_brush;
  to.m_classIndices[0] = from.m_classIndices[0];
  to.m_classIndices[1] = from.m_classIndices[1];
  to.m_pathMark = from.m_pathMark;
  to.m_printable = from.m_printable;
  to.m_closed = from.m_closed;
  to.m_engraveDepth = from.m_engraveDepth;
  to.m_penRescale = from.m_penRescale;
  to.m_id = from.m_id;
}

// Gives null for a view that is no DocView, which HitTest answers as a miss.
DocView* AsDocView(ElemView* view) { return dynamic_cast<DocView*>(view); }

}  // namespace

// The pen width of 20 is the base of the tests' pen checks; brush style 0 makes the whole inside
// count as a hit.
TestBox::TestBox(int left, int bottom, int right, int top) : EShape(left, bottom, right, top) {
  m_pen.lopnStyle = 0;
  m_pen.lopnWidth.x = 20;
  m_brush.lbStyle = 0;
}

void TestBox::Serialize(CArchive& ar) {
  EShape::Serialize(ar);
  if (ar.IsStoring())
    ar << m_id;
  else
    ar >> m_id;
}

SElem* TestBox::Clone() {
  auto* copy = new TestBox;
  CopyState(*copy, *this);
  return copy;
}

// Derived boxes are accepted too; an element of another class, or null, leaves this one unchanged.
void TestBox::CopyFrom(SElem* other) {
  if (auto* box = dynamic_cast<TestBox*>(other)) CopyState(*this, *box);
}

void TestBox::Move(int fromX, int fromY, int toX, int toY) {
  m_bounds.OffsetRect(toX - fromX, toY - fromY);
}

// Each edge keeps its distance from (x0, y0) times f, cut towards zero: with x0 = 1000 and f = 2,
// an edge at 3000 goes to 5000.
void TestBox::Scale(int x0, int y0, double f, BOOL scalePen) {
  const CRect b = m_bounds;
  SetBounds(ElemRect(x0 + static_cast<int>((b.left - x0) * f), y0 + static_cast<int>((b.top - y0) * f),
                     x0 + static_cast<int>((b.right - x0) * f), y0 + static_cast<int>((b.bottom - y0) * f)));
  // A negative factor must not make the width negative, hence fabs.
  if (scalePen) m_pen.lopnWidth.x = static_cast<LONG>(m_pen.lopnWidth.x * std::fabs(f));
}

// The pen takes the mean of both factors: a width of 20 with 2.0 and 0.5 becomes 25.
void TestBox::SetScaledBounds(int left, int bottom, int right, int top, double sx, double sy, BOOL scalePen) {
  SetBounds(ElemRect(left, bottom, right, top));
  if (scalePen) m_pen.lopnWidth.x = static_cast<LONG>(m_pen.lopnWidth.x * (std::fabs(sx) + std::fabs(sy)) / 2);
}

// Only vertical and horizontal lines reflect; for a slanting one just the shift by dx, dy is
// applied. Reflection exchanges the order of the two edges: 0 and 1000 about x = 3000 become 6000
// and 5000.
void TestBox::Mirror(int x1, int y1, int x2, int y2, int dx, int dy) {
  CRect b = m_bounds;
  if (x1 == x2) {  // vertical line
    b.left = 2 * x1 - b.left;
    b.right = 2 * x1 - b.right;
  } else if (y1 == y2) {
    b.top = 2 * y1 - b.top;
    b.bottom = 2 * y1 - b.bottom;
  }
  b.OffsetRect(dx, dy);
  SetBounds(b);
}

void TestBox::Rotate(int cx, int cy, double angle) {
  // Rotates the corners and keeps their bounding box.
  const CRect b = m_bounds;
  const int xs[2] = {b.left, b.right};
  const int ys[2] = {b.top, b.bottom};
  CRect r;
  bool first = true;
  for (int x : xs) {
    for (int y : ys) {
      const double dx = x - cx, dy = y - cy;
      // Rounding matters because the cosine of a quarter turn is not exactly zero in floating
      // point, and cutting off could lose a unit.
      const int rx = cx + static_cast<int>(std::lround(dx * std::cos(angle) - dy * std::sin(angle)));
      const int ry = cy + static_cast<int>(std::lround(dx * std::sin(angle) + dy * std::cos(angle)));
      // The first corner seeds the rectangle, so that its starting value takes no part in the
      // minimum and maximum.
      if (first) {
        r = CRect(rx, ry, rx, ry);
        first = false;
      } else {
        r = CRect(std::min<int>(r.left, rx), std::min<int>(r.top, ry), std::max<int>(r.right, rx),
                  std::max<int>(r.bottom, ry));
      }
    }
  }
  SetBounds(r);
}

void TestBox::Transform(int referenceY, int, double slant, int, int) {
  m_lastSlant = slant;
  m_lastSlantY = referenceY;
}

// Takes client pixels, and edges count as inside. The bounds are normalized in a copy, so the test
// works for reversed edges without changing the element.
BOOL TestBox::HitTest(ElemView* view, int x, int y, int mode) {
  DocView* v = AsDocView(view);
  if (!v || m_locked) return 0;
  const CPoint p = v->DevToDoc(x, y);
  CRect b = m_bounds;
  b.NormalizeRect();
  const bool inside = p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
  if (!inside) return 0;
  if (mode == 1 || m_brush.lbStyle == 0) return 1;
  // An unfilled box is hit on its outline only (within 3 pixels).
  const int tol = static_cast<int>(3 * 10);
  // The tolerance is 30 document units, which is 3 pixels at FakeView's default scale of 10.
  return (p.x - b.left <= tol || b.right - p.x <= tol || p.y - b.top <= tol || b.bottom - p.y <= tol) ? 1 : 0;
}

BOOL TestBox::ContainsPoint(ElemView* view, int x, int y) { return HitTest(view, x, y, 1); }
BOOL TestBox::NodeOperation(ElemView* view, int x, int y, CRect) { return HitTest(view, x, y, 1); }
BOOL TestBox::HitNode(ElemView* view, int x, int y, BYTE) { return HitTest(view, x, y, 1); }
// A KindBox counts as a TestBox here, because only TestDot is excluded.
BOOL TestBox::IsSameClassAs(SElem* other) {
  return dynamic_cast<TestBox*>(other) && !dynamic_cast<TestDot*>(other);
}

SElem* TestDot::Clone() {
  auto* copy = new TestDot;
  CopyState(*copy, *this);
  return copy;
}

BOOL TestDot::IsSameClassAs(SElem* other) { return dynamic_cast<TestDot*>(other) != nullptr; }

// Floor rounds negative coordinates the same way as positive ones. Point (1000, 2000) gives pixel
// (100, 800).
CPoint FakeView::DocToDev(int x, int y) const {
  return CPoint(static_cast<int>(std::floor(x / scale)), static_cast<int>(std::floor(clientHeight - y / scale)));
}

// The result is not normalized: since y is flipped, its top, taken from the document bottom, is
// the larger number.
CRect FakeView::DocToDevRect(int left, int bottom, int right, int top) const {
  const CPoint a = DocToDev(left, bottom);
  const CPoint b = DocToDev(right, top);
  return CRect(a.x, a.y, b.x, b.y);
}

void FakeView::InvalidateArea(const CRect* deviceRect, BOOL) {
  if (deviceRect)
    invalidated.push_back(*deviceRect);
  else
    ++wholeInvalidations;
}

// Undoes DocToDev only to the pixel: x = 1003 becomes pixel 100 and comes back as 1000.
CPoint FakeView::DevToDoc(int x, int y) const {
  return CPoint(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor((clientHeight - y) * scale)));
}

CRect FakeView::DevToDocRect(const CRect& device) const {
  return ElemRect(DevToDoc(device.left, 0).x, DevToDoc(0, device.bottom).y, DevToDoc(device.right, 0).x,
                  DevToDoc(0, device.top).y);
}

CRect BoundsOf(SElem* e, bool withPen) {
  CRect r;
  e->GetBounds(&r, withPen ? TRUE : FALSE);
  return r;
}

std::vector<SElem*> Order(const SElemList& list) { return {list.begin(), list.end()}; }

namespace {

// One folder per test process, so that test programs run side by side never
// share scratch files; it is removed when the process ends.
struct ProcessScratch {
  std::filesystem::path root = std::filesystem::path(PAVRINO_TEST_OUTPUT) /
                               ("document-" + std::to_string(static_cast<long>(getpid())));
  // The error_code form keeps a failed removal from throwing out of the destructor at process end.
  ~ProcessScratch() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

const std::filesystem::path& ScratchRoot() {
  static ProcessScratch scratch;
  return scratch.root;
}

}  // namespace

// Asking again for the same name empties the folder, so a test must not expect earlier files in
// it.
std::filesystem::path ScratchDir(const std::string& name) {
  const std::filesystem::path dir = ScratchRoot() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

DocSettingsScope::DocSettingsScope()
    : m_level(g_formatLevel), m_unit(g_displayUnit), m_embed(g_embedFonts), m_limit(g_undoLimit),
      m_image(g_nbImageUndo), m_template(g_templateMode) {
  g_formatLevel = 107;
  g_displayUnit = 0;
  g_embedFonts = 0;
  g_undoLimit = 40;
  g_nbImageUndo = 1;
  g_templateMode = false;
  g_oldFileFlag = false;
  // An empty profile: page defaults, no user settings.
  SetProfileFolder(ScratchDir("profile"));
  CDocFonts::SetVectorFontFolder(ScratchDir("VLM"));
}

// The two folders are cleared and g_oldFileFlag is set to false, not put back to earlier values;
// the other settings return to what the constructor found.
DocSettingsScope::~DocSettingsScope() {
  g_formatLevel = m_level;
  g_displayUnit = m_unit;
  g_embedFonts = m_embed;
  g_undoLimit = m_limit;
  g_nbImageUndo = m_image;
  g_templateMode = m_template;
  g_oldFileFlag = false;
  SetProfileFolder({});
  CDocFonts::SetVectorFontFolder({});
}
