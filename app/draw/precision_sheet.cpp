/*
 * Draws shapes from typed measurements: a modal sheet with one tab each for segments, rectangles,
 * arcs, circles, diamond grids and drill points. An Add button reads its page's fields in order
 * and stops at the first refused one, converts the values from the display unit to document units,
 * puts the resulting elements into the view's document and repaints. The segment page can instead
 * rework a segment selected before the sheet opened, and the drill-point page also lists, deletes
 * and changes existing points. The commands at the end open the sheet and go back to the selection
 * tool once it closes.
 */
#include "app/shell/prompt_parts.h"
#include "app/draw/precision_sheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "tools/tool.h"
#include "view/view_widget.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/qtext.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/drill_point.h"
#include "fonts/diamond_grid.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/message.h"
#include "app/shell/profile_port.h"
#include "view/view.h"
#include "platform/qt_text.h"

namespace pavrino::app {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Labels of the pages (the sheet's own table).
namespace text_id {
constexpr unsigned kSegment = 92850, kRectangle = 92851, kArc = 92852, kCircle = 92853;
constexpr unsigned kX = 92854, kY = 92855, kAdd = 92856, kClose = 92857;
// The rectangle's corner, written "X :" and "Y :" in French.
constexpr unsigned kCornerX = 92858, kCornerY = 92859;
constexpr unsigned kSegmentStart = 92860, kSegmentEnd = 92861, kDivisions = 92862, kSpacing = 92863;
constexpr unsigned kLowerLeft = 92864, kHeight = 92865, kLength = 92866;
constexpr unsigned kFirst = 92867, kSecond = 92868, kThird = 92869, kPieces = 92870, kCut = 92871;
constexpr unsigned kCentre = 92872, kRadius = 92873, kSection = 92874, kSectionGap = 92875, kSectionCount = 92876,
                   kCloseSections = 92877;
constexpr unsigned kDiamond = 92880, kDiamondHeight = 92881, kDiamondWidth = 92882, kAcross = 92883, kDown = 92884,
                   kDx = 92885;
constexpr unsigned kPoint = 92886, kDepth = 92887, kPointAdd = 92888, kPointDelete = 92889, kPointModify = 92890,
                   kPointDeleteAll = 92891, kPointAllDepths = 92892;
}  // namespace text_id

// Both bounds are inclusive. Give the two together or neither, because the refusal message prints
// both of them whichever one was passed.
std::optional<double> ReadValue(QLineEdit* e, std::optional<double> low = {}, std::optional<double> high = {}) {
  const auto v = TypedNumber(e->text());
  if (!v) {
    RefuseField(e, AppText(kStrEnterNumber));
    return std::nullopt;
  }
  if ((low && *v < *low) || (high && *v > *high)) {
    RefuseField(e, EnterNumberBetween(FormatGeneral(*low).toStdString(), FormatGeneral(*high).toStdString()));
    return std::nullopt;
  }
  return v;
}

// Accepts whole numbers from 1 to high. The range is checked first, then the fraction: 2.5 lies in
// range but is refused because truncating it gives 2, while 3.0 passes as 3.
std::optional<int> ReadCount(QLineEdit* e, double high = 99999) {
  const auto v = ReadValue(e, 1, high);
  if (!v) return std::nullopt;
  if (*v != std::trunc(*v)) {
    RefuseField(e, AppText(kStrEnterNumber));
    return std::nullopt;
  }
  return static_cast<int>(*v);
}

// Reads every field of a page in order; false at the first refusal.
bool ReadAll(std::initializer_list<std::pair<QLineEdit*, double*>> fields) {
  // Values read before a refused field have already been written out, so a caller must drop them
  // all when this returns false.
  for (const auto& [edit, out] : fields) {
    const auto v = ReadValue(edit);
    if (!v) return false;
    *out = *v;
  }
  return true;
}

// Document units are ten-thousandths of an inch: with inches as the display unit, 0.5 becomes 5000
// and FromUnits turns it back into 0.5. The result is still fractional; callers round it with
// Nearest when they need a coordinate.
double ToUnits(double v) { return SCalcul::UnitToDevice(v, 10000.0, g_displayUnit); }
double FromUnits(double v) { return SCalcul::DeviceToUnit(v, 10000.0, g_displayUnit); }
// A length in document units, to the nearest unit: 4.4834 in is 44834
// units, where truncating the binary fraction would give 44833. The points
// the pages work out themselves land the same way (a point worked out at
// 4999.9999999 is 5000).
int Nearest(double v) { return static_cast<int>(std::lround(v)); }

// Returns a heap path that no document knows yet; the caller hands it on to AddElement or
// InsertElementAfterElement. Bounds are computed for the points given here, so a caller that
// appends more must recompute them.
EPath* NewPath(const std::vector<int>& kinds, const std::vector<CPoint>& points, bool closed = false) {
  auto* p = new EPath();
  p->m_kinds = kinds;
  p->m_points = points;
  p->m_closed = closed ? 1 : 0;
  p->RecalcBounds(1);
  return p;
}

// The point at a distance from a along the line from a to b.
CPoint Along(CPoint a, CPoint b, double distance) {
  CPoint p = b;
  SCalcul::ExtendSegment(a.x, a.y, &p, distance - SCalcul::Distance(a.x, a.y, b.x, b.y));
  return p;
}

QGroupBox* PairGroup(QWidget* parent, unsigned title, QLineEdit* x, QLineEdit* y, unsigned xLabel = text_id::kX,
                     unsigned yLabel = text_id::kY) {
  // The fields arrive as children of the page; adding them to this layout makes the group box
  // their parent.
  auto* g = new QGroupBox(QText(title), parent);
  auto* l = new QGridLayout(g);
  l->addWidget(new QLabel(QText(xLabel), g), 0, 0);
  l->addWidget(x, 0, 1);
  l->addWidget(new QLabel(QText(yLabel), g), 1, 0);
  l->addWidget(y, 1, 1);
  return g;
}

void Repaint(SView* view) {
  if (view) view->InvalidateArea(nullptr, TRUE);
}

}  // namespace

// The base class paints first so that the frame lies on top of the background. A page that wants
// no frame overrides this, as the drill-point page does.
void CPrecisionPage::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  QPainter p(this);
  CDialog3d::PaintFrame(p, rect(), 8, 3);
}

QLineEdit* CPrecisionPage::Field(const char* name, const QString& text) {
  auto* e = new QLineEdit(text, this);
  // The object name lets a field be found from outside the page through findChild, so changing one
  // breaks such lookups.
  e->setObjectName(name);
  return e;
}

// ------------------------------------------------------------------ segment

CSegmentPrecision::CSegmentPrecision(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CSegmentPrecision");
  auto* grid = new QGridLayout(this);
  x0_ = Field("edit3375"), y0_ = Field("edit3376"), x1_ = Field("edit3232"), y1_ = Field("edit3237");
  grid->addWidget(PairGroup(this, text_id::kSegmentStart, x0_, y0_), 0, 0);
  grid->addWidget(PairGroup(this, text_id::kSegmentEnd, x1_, y1_), 0, 1);
  auto* divisions = new QGroupBox(QText(text_id::kDivisions), this);
  auto* dl = new QGridLayout(divisions);
  count_ = Field("edit3378", "1");
  dl->addWidget(count_, 0, 0, 1, 2);
  dl->addWidget(new QLabel(QText(text_id::kSpacing), divisions), 1, 0);
  spacing_ = Field("edit3609");
  dl->addWidget(spacing_, 1, 1);
  grid->addWidget(divisions, 1, 0);
  add_ = new QPushButton(QText(text_id::kAdd), this);
  add_->setObjectName("button3377");
  grid->addWidget(add_, 1, 1);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
}

void CSegmentPrecision::showEvent(QShowEvent* e) {
  CPrecisionPage::showEvent(e);
  // The search runs at the first showing only. Coming back to the tab later keeps what was typed,
  // and does not pick up a target again after an edit has used it.
  if (!looked_) {
    looked_ = true;
    FindEditTarget();
  }
}

// Looks for a segment to edit: the first live path with selected nodes, its first selected node,
// and a neighbour of that node. When one is found, the fields show both ends and target_ is set,
// which turns the next Add into an edit. In the other cases target_ stays null and Add makes
// something new.
void CSegmentPrecision::FindEditTarget() {
  SDoc* doc = view_ ? view_->GetDocument() : nullptr;
  if (!doc) return;
  EPath* path = nullptr;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsPath() && e->HasSelectedNodes()) {
      path = static_cast<EPath*>(e);
      break;
    }
  if (!path || path->m_selNodes.empty() || path->m_selPoints.empty()) return;
  // Nodes and points are indexed separately, so each index is checked against its own array before
  // use.
  const int k = path->m_selNodes.front(), p = path->m_selPoints.front();
  const int nodes = static_cast<int>(path->m_kinds.size()), points = static_cast<int>(path->m_points.size());
  if (k < 0 || k >= nodes || p < 0 || p >= points) return;
  if (path->m_kinds[k] != kNodeMove && path->m_kinds[k] != kNodeLine) return;
  x0_->setText(FormatGeneral(FromUnits(path->m_points[p].x)));
  y0_->setText(FormatGeneral(FromUnits(path->m_points[p].y)));
  // The segment after the node is preferred, the one before it is the fallback. The nodes accepted
  // here take one point each, so one step in nodes is also one step in points. In a path of move,
  // line, line, selecting node 0 gives dir 1 and the segment 0-1; selecting node 2 gives dir -1
  // and the segment 1-2.
  int dir = 0;
  if (k + 1 < nodes && path->m_kinds[k + 1] == kNodeLine && p + 1 < points)
    dir = 1;
  else if (k > 0 && (path->m_kinds[k - 1] == kNodeMove || path->m_kinds[k - 1] == kNodeLine) && p > 0)
    dir = -1;
  if (dir == 0) {
    // With no usable neighbour the start fields, filled above, go back to zero.
    x0_->setText("0");
    y0_->setText("0");
    return;
  }
  x1_->setText(FormatGeneral(FromUnits(path->m_points[p + dir].x)));
  y1_->setText(FormatGeneral(FromUnits(path->m_points[p + dir].y)));
  // The first pair of indices is the selected node, shown in the start fields; the second is its
  // neighbour, shown in the end fields. The neighbour may come earlier in the path, which Edit has
  // to allow for.
  target_ = path, node_ = k, point_ = p, otherNode_ = k + dir, otherPoint_ = p + dir;
}

void CSegmentPrecision::OnAdd() {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, s = 0;
  if (!ReadAll({{x0_, &x0}, {y0_, &y0}, {x1_, &x1}, {y1_, &y1}})) return;
  const auto n = ReadCount(count_);
  if (!n) return;
  if (!ReadAll({{spacing_, &s}})) return;
  // Two identical ends give the line no direction to divide along, so nothing is drawn and no
  // message appears.
  if (x0 == x1 && y0 == y1) return;
  if (target_)
    Edit(x0, y0, x1, y1, *n, s);
  else
    AddNew(x0, y0, x1, y1, *n, s);
}

void CSegmentPrecision::AddNew(double x0, double y0, double x1, double y1, int n, double s) {
  SDoc* doc = view_->GetDocument();
  const CPoint a(Nearest(ToUnits(x0)), Nearest(ToUnits(y0))), b(Nearest(ToUnits(x1)), Nearest(ToUnits(y1)));
  const double spacing = ToUnits(s);
  const double L = SCalcul::Distance(a.x, a.y, b.x, b.y), step = L / n;
  // Three results are possible: one plain segment, for which the spacing is ignored; one open path
  // with n line nodes when there is no spacing; or n separate dashes with gaps between them.
  if (n == 1) {
    doc->AddSegment(view_, a.x, a.y, b.x, b.y);
  } else if (spacing <= 0) {
    std::vector<int> kinds{kNodeMove};
    std::vector<CPoint> points{a};
    for (int i = 1; i <= n; ++i) {
      kinds.push_back(kNodeLine);
      // The last point is the typed end itself, not a computed one, so rounding along the way
      // cannot shift it.
      points.push_back(i == n ? b : Along(a, b, i * step));
    }
    doc->AddElement(NewPath(kinds, points), true);
  } else {
    // Requiring a step longer than the gap keeps the dash length positive: it is then more than
    // spacing / n.
    if (step <= spacing) return;
    // The n - 1 gaps are taken off the length and the rest is shared out. For L = 10000, n = 3 and
    // a spacing of 500, d = (10000 - 1000) / 3 = 3000, and the dashes run 0 to 3000, 3500 to 6500
    // and 7000 to 10000.
    const double d = (L - (n - 1) * spacing) / n;
    for (int i = 0; i < n; ++i) {
      const double from = i * (d + spacing);
      const CPoint p = Along(a, b, from), q = i == n - 1 ? b : Along(a, b, from + d);
      doc->AddElement(NewPath({kNodeMove, kNodeLine}, {p, q}), i == 0);
    }
  }
  Repaint(view_);
}

void CSegmentPrecision::Edit(double x0, double y0, double x1, double y1, int n, double s) {
  SDoc* doc = view_->GetDocument();
  EPath* path = target_;
  CPoint a(Nearest(ToUnits(x0)), Nearest(ToUnits(y0))), b(Nearest(ToUnits(x1)), Nearest(ToUnits(y1)));
  const double spacing = ToUnits(s);
  const double L = SCalcul::Distance(a.x, a.y, b.x, b.y), step = L / n;
  // Point a belongs to the selected node and b to its neighbour, whatever their order in the path.
  // This flag records when that order is the reverse of the path's, and the smaller indices mark
  // where the path is opened.
  const bool selectedIsLater = otherNode_ < node_;
  const int earlierNode = std::min(node_, otherNode_), earlierPoint = std::min(point_, otherPoint_);
  // This check comes before the undo save and before any change, so after the message the path and
  // target_ are as they were and the user can try other values.
  if (n >= 2 && spacing > 0) {
    const double d = (L - (n - 1) * spacing) / n;
    if (step <= spacing || std::round(n * d + (n - 1) * spacing) > std::round(L)) {
      AfxMessageBox(precision_text::kTooSmall, MB_OK | MB_ICONSTOP);
      return;
    }
  }
  // The path must be saved while it still has its old nodes; everything below alters it in place.
  doc->SaveElementForUndo(path, false, precision_text::kUndoLabel, true);
  if (n == 1) {
    path->m_points[point_] = a;
    path->m_points[otherPoint_] = b;
  } else if (spacing <= 0) {
    std::vector<CPoint> cuts;
    for (int i = 1; i < n; ++i) cuts.push_back(Along(a, b, i * step));
    // The cuts were measured from a, but the path stores its points from the earlier node on. For
    // a length of 3000 in three parts they lie 1000 and 2000 from a; when a is the later node they
    // have to go in as 2000, then 1000.
    if (selectedIsLater) std::reverse(cuts.begin(), cuts.end());
    path->m_kinds.insert(path->m_kinds.begin() + earlierNode + 1, cuts.size(), kNodeLine);
    path->m_points.insert(path->m_points.begin() + earlierPoint + 1, cuts.begin(), cuts.end());
  } else {
    // From here on a is the earlier end in path order, so the first dash joins what precedes the
    // segment and the last one what follows it.
    if (selectedIsLater) std::swap(a, b);
    const double d = (L - (n - 1) * spacing) / n;
    std::vector<std::pair<CPoint, CPoint>> dashes;
    for (int i = 0; i < n; ++i) {
      const double from = i * (d + spacing);
      dashes.emplace_back(i == 0 ? a : Along(a, b, from), i == n - 1 ? b : Along(a, b, from + d));
    }
    // Sets aside what follows the segment before the arrays are cut; the + 2 steps over its two
    // end nodes. With five nodes and earlierNode 1, node 0 stays in place, nodes 1 and 2 give way
    // to the first dash, and nodes 3 and 4 move to the last dash's path.
    const std::vector<int> tailKinds(path->m_kinds.begin() + earlierNode + 2, path->m_kinds.end());
    const std::vector<CPoint> tailPoints(path->m_points.begin() + earlierPoint + 2, path->m_points.end());
    path->m_kinds.resize(earlierNode);
    path->m_points.resize(earlierPoint);
    path->m_kinds.push_back(earlierNode == 0 ? kNodeMove : kNodeLine);
    path->m_points.push_back(dashes.front().first);
    path->m_kinds.push_back(kNodeLine);
    path->m_points.push_back(dashes.front().second);
    // The path now stops at the end of the first dash, so it can no longer be closed.
    path->m_closed = 0;
    SElem* after = path;
    // The remaining dashes become paths of their own with the original's style. Each goes in right
    // after the one before, so their order in the document follows the line. At least two dashes
    // exist in this branch, so the saved tail always finds a last piece to go to.
    for (int i = 1; i < n; ++i) {
      std::vector<int> kinds{kNodeMove, kNodeLine};
      std::vector<CPoint> points{dashes[i].first, dashes[i].second};
      if (i == n - 1) {
        kinds.insert(kinds.end(), tailKinds.begin(), tailKinds.end());
        points.insert(points.end(), tailPoints.begin(), tailPoints.end());
      }
      EPath* piece = NewPath(kinds, points);
      piece->CopyStyleFrom(path);
      doc->InsertElementAfterElement(after, piece, false);
      after = piece;
    }
  }
  // The selection lists hold indices into the arrays just rebuilt, so they are emptied rather than
  // left pointing at other nodes.
  path->m_selNodes.clear();
  path->m_selPoints.clear();
  path->RecalcBounds(1);
  doc->SetModified(TRUE);
  // The node indices no longer name the segment: later adds make new ones.
  target_ = nullptr;
  Repaint(view_);
}

// ---------------------------------------------------------------- rectangle

CRectPrecision::CRectPrecision(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CRectPrecision");
  auto* grid = new QGridLayout(this);
  x_ = Field("edit3379"), y_ = Field("edit3380"), height_ = Field("edit3321"), length_ = Field("edit3322");
  grid->addWidget(PairGroup(this, text_id::kLowerLeft, x_, y_, text_id::kCornerX, text_id::kCornerY), 0, 0, 2, 1);
  auto* h = new QGroupBox(QText(text_id::kHeight), this);
  (new QVBoxLayout(h))->addWidget(height_);
  auto* w = new QGroupBox(QText(text_id::kLength), this);
  (new QVBoxLayout(w))->addWidget(length_);
  grid->addWidget(h, 0, 1);
  grid->addWidget(w, 1, 1);
  add_ = new QPushButton(QText(text_id::kAdd), this);
  add_->setObjectName("button3377");
  grid->addWidget(add_, 2, 1);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
}

void CRectPrecision::OnAdd() {
  double x = 0, y = 0, h = 0, w = 0;
  if (!ReadAll({{x_, &x}, {y_, &y}, {height_, &h}, {length_, &w}})) return;
  // A zero or negative side ends the command quietly, without a message.
  if (!(h > 0 && w > 0)) return;
  const int x0 = Nearest(ToUnits(x)), y0 = Nearest(ToUnits(y));
  const double hu = ToUnits(h), wu = ToUnits(w);
  const int y1 = Nearest(y0 + hu), x2 = Nearest(x0 + wu), y1b = Nearest(y1 - hu);
  // The outline climbs the left side first, and its fifth point repeats the first besides the
  // closed flag. With inches, corner (1, 1), height 2 and length 3, it runs (10000, 10000),
  // (10000, 30000), (40000, 30000), (40000, 10000) and back.
  EPath* p = NewPath({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                     {CPoint(x0, y0), CPoint(x0, y1), CPoint(x2, y1), CPoint(x2, y1b), CPoint(x0, y0)}, true);
  view_->GetDocument()->AddElement(p, true);
  Repaint(view_);
}

// ---------------------------------------------------------------------- arc

CArcPrecision::CArcPrecision(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CArcPrecision");
  auto* grid = new QGridLayout(this);
  x1_ = Field("edit3383"), y1_ = Field("edit3382"), x2_ = Field("edit3226"), y2_ = Field("edit3233");
  x3_ = Field("edit3238"), y3_ = Field("edit3241");
  grid->addWidget(PairGroup(this, text_id::kFirst, x1_, y1_), 0, 0);
  grid->addWidget(PairGroup(this, text_id::kSecond, x2_, y2_), 0, 1);
  grid->addWidget(PairGroup(this, text_id::kThird, x3_, y3_), 0, 2);
  grid->addWidget(new QLabel(QText(text_id::kPieces), this), 1, 0);
  count_ = Field("edit3244", "1");
  grid->addWidget(count_, 1, 1);
  grid->addWidget(new QLabel(QText(text_id::kCut), this), 2, 0);
  cut_ = Field("edit3243");
  grid->addWidget(cut_, 2, 1);
  add_ = new QPushButton(QText(text_id::kAdd), this);
  add_->setObjectName("button3381");
  grid->addWidget(add_, 2, 2);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
}

void CArcPrecision::OnAdd() {
  double v[6] = {};
  if (!ReadAll({{x1_, &v[0]}, {y1_, &v[1]}, {x2_, &v[2]}, {y2_, &v[3]}, {x3_, &v[4]}, {y3_, &v[5]}})) return;
  const auto n = ReadCount(count_);
  if (!n) return;
  const auto cutValue = ReadValue(cut_, 0, 99999);
  if (!cutValue) return;
  const CPoint p1(Nearest(ToUnits(v[0])), Nearest(ToUnits(v[1]))), p2(Nearest(ToUnits(v[2])), Nearest(ToUnits(v[3]))),
      p3(Nearest(ToUnits(v[4])), Nearest(ToUnits(v[5])));
  // Points that nearly coincide would not fix a circle reliably, so all three pairs are tested,
  // with a tolerance of 6.
  if (SCalcul::PointsNear(p1.x, p1.y, p2.x, p2.y, 6) || SCalcul::PointsNear(p2.x, p2.y, p3.x, p3.y, 6) ||
      SCalcul::PointsNear(p1.x, p1.y, p3.x, p3.y, 6))
    return;
  // Three points on one line have no circle through them.
  const double cross = static_cast<double>(p2.x - p1.x) * (p3.y - p1.y) - static_cast<double>(p2.y - p1.y) * (p3.x - p1.x);
  if (cross == 0) return;
  double cx = 0, cy = 0;
  if (!SCalcul::GetCircleCenterD(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, &cx, &cy)) return;
  // The centre and radius stay fractional; rounding is left to the points computed from them.
  const double r = SCalcul::DistanceD(cx, cy, p1.x, p1.y);
  const bool clockwise = SCalcul::IsClockwiseTurnInt(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y) != 0;
  double a1 = std::atan2(p1.y - cy, p1.x - cx), a3 = std::atan2(p3.y - cy, p3.x - cx);
  // Turns the gap from a length along the arc into an angle: 1000 units on a radius of 10000 are
  // 0.1 radian.
  double g = *cutValue > 0 ? ToUnits(*cutValue) / r : 0.0;
  double sweep = 0;
  // atan2 answers between -pi and pi, so the end angle can fall on the wrong side of the start.
  // Whole turns are added until the sweep is positive in the direction of travel.
  // Counter-clockwise from 3 to -3, a3 becomes about 3.283 and the sweep 0.283 rather than -6.
  if (clockwise) {
    while (a3 >= a1) a1 += 2 * kPi;
    sweep = a1 - a3;
  } else {
    while (a3 <= a1) a3 += 2 * kPi;
    sweep = a3 - a1;
  }
  // A gap longer than the whole arc is dropped, and the arc is then drawn uncut.
  if (g > sweep) g = 0;
  const double u = sweep / *n, sign = clockwise ? -1.0 : 1.0;
  auto at = [&](double t) { return CPoint(Nearest(cx + r * std::cos(t)), Nearest(cy + r * std::sin(t))); };
  SDoc* doc = view_->GetDocument();
  doc->DeselectAll(view_);
  // The inside point: the piece's end moved back toward its start by (u - g) / 2.
  auto append = [&](EPath* path, double end, bool last) {
    // The arc continues from the path's last point through the inside point to e. A middle piece
    // spans u - g, so this is its exact middle; the first and last pieces of several are g / 2
    // longer, and the point still falls within them. The final end is the typed third point, free
    // of rounding.
    const CPoint inside = at(end - sign * (u - g) / 2), e = last ? p3 : at(end);
    path->AppendArc(inside.x, inside.y, e.x, e.y);
  };
  // Without a gap the pieces are joined arcs in a single path, each starting where the previous
  // one ended.
  if (g <= 0) {
    EPath* path = NewPath({kNodeMove}, {p1});
    doc->AddElement(path, true);
    for (int i = 1; i <= *n; ++i) append(path, a1 + sign * i * u, i == *n);
    path->RecalcBounds(1);
  } else {
    for (int i = 0; i < *n; ++i) {
      // Half the gap is taken from each side of an inner cut, while the outer ends keep their full
      // reach. For a sweep of 3, three pieces and g = 0.2, u is 1 and the pieces run 0 to 0.9, 1.1
      // to 1.9 and 2.1 to 3.
      const double start = a1 + sign * (i * u + (i == 0 ? 0 : g / 2));
      const double end = a1 + sign * ((i + 1) * u - (i == *n - 1 ? 0 : g / 2));
      EPath* path = NewPath({kNodeMove}, {i == 0 ? p1 : at(start)});
      doc->AddElement(path, i == 0);
      append(path, end, i == *n - 1);
      // NewPath measured the starting point alone, so the bounds are computed again now that the
      // arc is there.
      path->RecalcBounds(1);
    }
  }
  doc->SetModified(TRUE);
  Repaint(view_);
}

// ------------------------------------------------------------------- circle

CCerclePrecision::CCerclePrecision(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CCerclePrecision");
  auto* grid = new QGridLayout(this);
  x_ = Field("edit3383"), y_ = Field("edit3382"), radius_ = Field("edit3384");
  grid->addWidget(PairGroup(this, text_id::kCentre, x_, y_), 0, 0);
  auto* r = new QGroupBox(QText(text_id::kRadius), this);
  (new QVBoxLayout(r))->addWidget(radius_);
  grid->addWidget(r, 0, 1);
  auto* section = new QGroupBox(QText(text_id::kSection), this);
  auto* sl = new QGridLayout(section);
  close_ = new QCheckBox(QText(text_id::kCloseSections), section);
  close_->setObjectName("check3841");
  sl->addWidget(close_, 0, 0, 1, 2);
  sl->addWidget(new QLabel(QText(text_id::kSectionGap), section), 1, 0);
  spacing_ = Field("edit3220");
  sl->addWidget(spacing_, 1, 1);
  sl->addWidget(new QLabel(QText(text_id::kSectionCount), section), 2, 0);
  count_ = Field("edit3839", "1");
  sl->addWidget(count_, 2, 1);
  grid->addWidget(section, 1, 0);
  add_ = new QPushButton(QText(text_id::kAdd), this);
  add_->setObjectName("button3381");
  grid->addWidget(add_, 1, 1);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
}

void CCerclePrecision::OnAdd() {
  double x = 0, y = 0, radius = 0, gap = 0;
  if (!ReadAll({{x_, &x}, {y_, &y}, {radius_, &radius}, {spacing_, &gap}})) return;
  const auto n = ReadCount(count_);
  if (!n) return;
  if (!(radius > 0)) return;
  const double r = ToUnits(radius);
  const double cx = ToUnits(x), cy = ToUnits(y);
  // The side is one rounded radius doubled and serves both directions, so the box is exactly
  // square; rounding its four edges separately could make it a unit wider than high. For a centre
  // at 5000 and r = 1000.4, left is 4000 and D is 2000.
  const int left = Nearest(cx - r), bottom = Nearest(cy - r), D = 2 * Nearest(r);
  SDoc* doc = view_->GetDocument();
  auto* circle = new ECircle(left, bottom, left + D, bottom + D);
  doc->DeselectAll(view_);
  doc->SetModified(TRUE);
  if (*n != 1) {
    // The sections are one undo step of their own: they are cut from the
    // circle in place, and the circle then leaves the drawing and its step.
    doc->AddElement(circle, true);
    if (circle->BreakCircle(doc, view_, *n, ToUnits(gap), close_->isChecked() ? 1 : 0)) {
      // The circle leaves the element list before it is freed, since the list holds bare pointers.
      // Its undo entries are freed by hand and the list of them emptied before the circle itself
      // goes.
      doc->m_elements.remove(circle);
      for (SElem* u : circle->m_undoList) delete u;
      circle->m_undoList.clear();
      delete circle;
      doc->RecomputeSelectionKinds(doc->m_elements);
      Repaint(view_);
      return;
    }
    // When the circle could not be cut it stays in the drawing whole and selected, as it does for
    // a single section.
    circle->Select(TRUE);
    doc->RecomputeSelectionKinds(doc->m_elements);
    Repaint(view_);
    return;
  }
  circle->Select(TRUE);
  doc->AddElement(circle, true);
  Repaint(view_);
}

// ------------------------------------------------------------------ diamond

namespace {

constexpr const char* kPreference = "Preference";

// A few diamonds of the grid, beside the fields.
class DiamondPicture : public QWidget {
 public:
  explicit DiamondPicture(QWidget* parent) : QWidget(parent) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    // x, y is the top corner of a diamond 20 wide and 16 high.
    auto diamond = [&p](double x, double y) {
      QPainterPath d;
      d.moveTo(x, y);
      d.lineTo(x + 10, y + 8);
      d.lineTo(x, y + 16);
      d.lineTo(x - 10, y + 8);
      d.closeSubpath();
      p.drawPath(d);
    };
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) diamond(14 + col * 22, 6 + row * 22);
    // The four inner diamonds sit half a pitch of 22 further right and down, in the gaps between
    // the outer nine: 14 + 11 = 25 and 6 + 11 = 17.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) diamond(25 + col * 22, 17 + row * 22);
  }
};

}  // namespace

CPageDiamand::CPageDiamand(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CPageDiamand");
  auto* grid = new QGridLayout(this);
  height_ = Field("edit3321", "1"), width_ = Field("edit4644", "1");
  across_ = Field("edit4348", "1"), down_ = Field("edit4347", "1"), spacing_ = Field("edit4349", "0.25");
  const std::pair<unsigned, QLineEdit*> rows[] = {{text_id::kDiamondHeight, height_},
                                                 {text_id::kDiamondWidth, width_},
                                                 {text_id::kAcross, across_},
                                                 {text_id::kDown, down_},
                                                 {text_id::kDx, spacing_}};
  int row = 0;
  for (const auto& [text, edit] : rows) {
    grid->addWidget(new QLabel(QText(text), this), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  grid->addWidget(new DiamondPicture(this), 0, 2, 3, 1);
  add_ = new QPushButton(QText(text_id::kAdd), this);
  add_->setObjectName("button3381");
  grid->addWidget(add_, row, 2);
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  // Replaces the starting texts given above with the values of the last grid, or with the
  // profile's defaults.
  Load();
}

void CPageDiamand::Load() {
  ProfileStore& p = ProgramProfile();
  // Sizes are stored as whole ten-thousandths of the number typed, with no unit conversion in
  // either direction: 1.5 is written as 15000 and read back as 1.5. The counts are stored as they
  // are.
  height_->setText(FormatGeneral(p.GetInt(kPreference, "DiamandHauteur", 10000) / 10000.0));
  width_->setText(FormatGeneral(p.GetInt(kPreference, "DiamandLargeur", 10000) / 10000.0));
  across_->setText(QString::number(p.GetInt(kPreference, "DiamandNbHori", 1)));
  down_->setText(QString::number(p.GetInt(kPreference, "DiamandNbCopiVert", 1)));
  spacing_->setText(FormatGeneral(p.GetInt(kPreference, "DiamandDX", 10000) / 10000.0));
}

void CPageDiamand::OnAdd() {
  double height = 0, width = 0;
  if (!ReadAll({{height_, &height}, {width_, &width}})) return;
  // At most a thousand diamonds each way.
  const auto across = ReadCount(across_, 1000);
  if (!across) return;
  const auto down = ReadCount(down_, 1000);
  if (!down) return;
  double spacing = 0;
  if (!ReadAll({{spacing_, &spacing}})) return;
  SDoc* doc = view_->GetDocument();
  doc->DeselectAll(view_);
  // The typed sizes are those of one whole diamond.
  fonts::AddDiamondGrid(*doc, *across, *down, ToUnits(width) / 2, ToUnits(height) / 2, Nearest(ToUnits(spacing)));
  doc->RecomputeSelectionKinds(doc->m_elements);
  Repaint(view_);
  // The values are remembered only after the grid has been added, so a refused entry leaves the
  // stored ones alone.
  ProfileStore& p = ProgramProfile();
  p.WriteInt(kPreference, "DiamandLargeur", Nearest(width * 10000.0));
  p.WriteInt(kPreference, "DiamandHauteur", Nearest(height * 10000.0));
  p.WriteInt(kPreference, "DiamandNbHori", *across);
  p.WriteInt(kPreference, "DiamandNbCopiVert", *down);
  p.WriteInt(kPreference, "DiamandDX", Nearest(spacing * 10000.0));
}

// -------------------------------------------------------------- drill point

namespace {

// Depths are kept in inches.
double DepthToInches(double v) { return SCalcul::UnitToDevice(v, 1.0, g_displayUnit); }
// The scale is 1.0 here, not the 10000 used for coordinates, so a depth of half an inch is held as
// 0.5.
double DepthFromInches(double v) { return SCalcul::DeviceToUnit(v, 1.0, g_displayUnit); }

}  // namespace

CPointPresicion::CPointPresicion(SView* view, QWidget* parent) : CPrecisionPage(view, parent) {
  setObjectName("CPointPresicion");
  auto* grid = new QGridLayout(this);
  x_ = Field("edit4622"), y_ = Field("edit4621"), depth_ = Field("edit3291");
  const std::pair<unsigned, QLineEdit*> rows[] = {{text_id::kX, x_}, {text_id::kY, y_}, {text_id::kDepth, depth_}};
  int row = 0;
  for (const auto& [text, edit] : rows) {
    grid->addWidget(new QLabel(QText(text), this), row, 0);
    grid->addWidget(edit, row++, 1);
  }
  list_ = new QListWidget(this);
  list_->setObjectName("list4619");
  grid->addWidget(list_, 0, 2, 6, 1);
  // The helper captures the row counter by reference and goes on from the rows of the fields, so
  // the order of the calls below is the order of the buttons.
  auto button = [&](unsigned text, const char* name, void (CPointPresicion::*slot)()) {
    auto* b = new QPushButton(QText(text), this);
    b->setObjectName(name);
    grid->addWidget(b, row++, 0, 1, 2);
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    return b;
  };
  add_ = button(text_id::kPointAdd, "button4620", &CPointPresicion::OnAdd);
  button(text_id::kPointDelete, "button4664", &CPointPresicion::OnDelete);
  button(text_id::kPointModify, "button4665", &CPointPresicion::OnModify);
  button(text_id::kPointDeleteAll, "button4668", &CPointPresicion::OnDeleteAll);
  button(text_id::kPointAllDepths, "button4666", &CPointPresicion::OnChangeAllDepths);
}

void CPointPresicion::paintEvent(QPaintEvent* e) { QWidget::paintEvent(e); }  // no frame on this page

QString CPointPresicion::Line(const CPointDrille* p) const {
  return LanguageDecimals(QString::asprintf("%.2fx%.2fx%.2f", FromUnits(p->m_drillX), FromUnits(p->m_drillY),
                                            DepthFromInches(p->m_engraveDepth)));
}

void CPointPresicion::showEvent(QShowEvent* e) {
  CPrecisionPage::showEvent(e);
  // The points are collected once, at the first showing; after that the page keeps points_ and the
  // list in step itself. Row n of the list stands for the n-th point of points_ that is not
  // erased, and the handlers below rely on this.
  if (filled_) return;
  filled_ = true;
  if (SDoc* doc = view_ ? view_->GetDocument() : nullptr)
    for (SElem* el : doc->m_elements)
      if (!el->m_erased && el->IsPointDrille()) points_.push_back(static_cast<CPointDrille*>(el));
  for (const CPointDrille* p : points_) list_->addItem(Line(p));
}

// Turns a list row into a point by counting live points only. If points_ holds A, an erased B, and
// C, row 1 passes A, skips B without counting it and returns C. A negative row or one past the end
// gives null.
CPointDrille* CPointPresicion::FindLivePoint(int n) const {
  if (n < 0) return nullptr;
  for (CPointDrille* p : points_)
    if (!p->m_erased && n-- == 0) return p;
  return nullptr;
}

void CPointPresicion::EraseLivePoint(int n) {
  // Removing a drill point is an undo step of its own.
  if (CPointDrille* p = FindLivePoint(n)) {
    SDoc* doc = view_->GetDocument();
    // The point is not taken out of points_; lookups pass over it through its erased flag.
    doc->SaveElementForUndo(p, true, IDS_UNDO_ERASE, true);
    doc->SetModified(TRUE);
  }
}

void CPointPresicion::OnAdd() {
  double x = 0, y = 0, depth = 0;
  if (!ReadAll({{x_, &x}, {y_, &y}, {depth_, &depth}})) return;
  auto* p = new CPointDrille();
  p->Set(Nearest(ToUnits(x)), Nearest(ToUnits(y)), DepthToInches(depth));
  p->m_engravePasses = 1;
  // The point goes to the end of points_ and its text to the end of the list, which keeps rows and
  // live points matched.
  points_.push_back(p);
  view_->GetDocument()->AddElement(p, true);
  Repaint(view_);
  list_->addItem(LanguageDecimals(QString::asprintf("%.2fx%.2fx%.2f", x, y, depth)));
}

void CPointPresicion::OnDelete() {
  const int n = list_->currentRow();
  if (n < 0) return;
  EraseLivePoint(n);
  // takeItem hands the row over to the caller, so it has to be deleted here.
  delete list_->takeItem(n);
  Repaint(view_);
}

// Modifying means taking the point out and putting its values back in the fields; it returns to
// the drawing when the user presses Add, as a new point at the end of the list. The fields are
// filled before the point is erased.
void CPointPresicion::OnModify() {
  const int n = list_->currentRow();
  if (n < 0) return;
  CPointDrille* p = FindLivePoint(n);
  if (!p) return;
  x_->setText(FormatGeneral(FromUnits(p->m_drillX)));
  y_->setText(FormatGeneral(FromUnits(p->m_drillY)));
  depth_->setText(FormatGeneral(DepthFromInches(p->m_engraveDepth)));
  EraseLivePoint(n);
  delete list_->takeItem(n);
  Repaint(view_);
}

void CPointPresicion::OnDeleteAll() {
  SDoc* doc = view_->GetDocument();
  bool first = true;
  for (CPointDrille* p : points_) {
    if (p->m_erased) continue;
    // The flag is true for the first live point alone, so the whole deletion forms one undo step.
    // If it is still true after the loop, nothing was erased and the document is not marked as
    // modified.
    doc->SaveElementForUndo(p, true, IDS_UNDO_ERASE, first);
    first = false;
  }
  if (!first) doc->SetModified(TRUE);
  list_->clear();
  Repaint(view_);
}

void CPointPresicion::OnChangeAllDepths() {
  double depth = 0;
  if (!ReadAll({{depth_, &depth}})) return;
  SDoc* doc = view_->GetDocument();
  bool first = true;
  for (CPointDrille* p : points_) {
    if (p->m_erased) continue;
    // Each point is saved before its depth is overwritten, so that undo has the old depth to
    // restore.
    doc->SaveElementForUndo(p, false, IDS_UNDO_TRANSFORM, first);
    first = false;
    p->m_engraveDepth = DepthToInches(depth);
  }
  if (first) return;
  doc->SetModified(TRUE);
  // Every row shows a depth, so the list is rebuilt from the live points, in the order
  // FindLivePoint counts them.
  list_->clear();
  for (const CPointDrille* p : points_)
    if (!p->m_erased) list_->addItem(Line(p));
}

// -------------------------------------------------------------------- sheet

CPrecisionSheet::CPrecisionSheet(SView* view, QWidget* parent) : QDialog(parent) {
  setObjectName("CPrecisionSheet");
  setWindowTitle(QText(precision_text::kCaption));
  tabs_ = new QTabWidget(this);
  // The six pages' titles show whole, with no scroll arrows: the sheet grows
  // to its tabs' width in the program's font.
  tabs_->setUsesScrollButtons(false);
  // The order of the pages must agree with the captions below and with kDrillPointPage, by which
  // the drill-point command picks its tab.
  pages_ = {new CSegmentPrecision(view, tabs_), new CRectPrecision(view, tabs_), new CArcPrecision(view, tabs_),
            new CCerclePrecision(view, tabs_),    new CPageDiamand(view, tabs_),   new CPointPresicion(view, tabs_)};
  const unsigned captions[] = {text_id::kSegment, text_id::kRectangle, text_id::kArc,
                               text_id::kCircle,  text_id::kDiamond,   text_id::kPoint};
  for (int i = 0; i < 6; ++i) tabs_->addTab(pages_[i], QText(captions[i]));
  auto* col = new QVBoxLayout(this);
  col->addWidget(tabs_);
  auto* close = new QPushButton(QText(text_id::kClose), this);
  close->setObjectName("close");
  col->addWidget(close, 0, Qt::AlignRight);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void DeclarePrecisionCommand() {
  Router().Declare(kPrecisionToolsCommand);
  Router().Declare(kDrillPointsCommand);
}

void InstallPrecisionCommand(CChildFrame* child) {
  auto run = [child](int page) {
    SViewWidget* w = child->DrawingView();
    if (!w) return;
    // The sheet lives on the stack and exec returns when it is closed. The pages go with it, and
    // so do the bare pointers they keep to paths and drill points.
    CPrecisionSheet sheet(&w->View(), child->window());
    // A page of -1 leaves the sheet on its first tab.
    if (page >= 0) sheet.Tabs()->setCurrentIndex(page);
    sheet.exec();
    SetCurrentTool(&w->View(), nullptr, kToolSel, TRUE);
  };
  child->OnCommand(kPrecisionToolsCommand, [run] { run(-1); });
  child->OnUpdate(kPrecisionToolsCommand, [child](CmdUI& ui) { ui.Enable(child->DrawingView() != nullptr); });
  child->OnCommand(kDrillPointsCommand, [run] { run(CPrecisionSheet::kDrillPointPage); });
  // Like the other engraving commands: with a path selected.
  child->OnUpdate(kDrillPointsCommand, [child](CmdUI& ui) {
    SViewWidget* w = child->DrawingView();
    SDoc* doc = w ? w->View().GetDocument() : nullptr;
    // One live selected path is enough, so the search stops at the first; without a view or a
    // document the command is disabled.
    bool path = false;
    if (doc)
      for (SElem* e : doc->m_elements)
        if (!e->m_erased && e->IsSelected() && e->IsPath()) {
          path = true;
          break;
        }
    ui.Enable(path);
  });
}

}  // namespace pavrino::app
