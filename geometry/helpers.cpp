#include "geometry/helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "geometry/file_match.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/cstring.h"
#include "platform/message.h"

namespace fs = std::filesystem;

int IsPointNearSegment(int px, int py, int ax, int ay, int bx, int by, int t) {
  const long long x = px, y = py;
  if ((x + t < ax && x + t < bx) || (ax < x - t && bx < x - t)) return 0;
  if ((y + t < ay && y + t < by) || (ay < y - t && by < y - t)) return 0;
  const double ab = SCalcul::Distance(ax, ay, bx, by);
  const double pa = SCalcul::Distance(px, py, ax, ay);
  const double pb = SCalcul::Distance(px, py, bx, by);
  // The detour test alone grows with the segment's length: on a long
  // diagonal a point tens of pixels off still passes it.  The point must
  // also lie within the tolerance of the segment itself.
  if (std::fabs(ab - pa - pb) >= t) return 0;
  const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
  const double len2 = dx * dx + dy * dy;
  double u = len2 > 0 ? ((px - static_cast<double>(ax)) * dx + (py - static_cast<double>(ay)) * dy) / len2 : 0.0;
  u = std::clamp(u, 0.0, 1.0);
  if (std::hypot(px - (ax + u * dx), py - (ay + u * dy)) > t) return 0;
  return pa < pb ? 1 : 2;
}

int IsPointNearPolyline(int px, int py, const CPoint* points, int count, int t) {
  for (int i = 1; i < count; ++i)
    if (IsPointNearSegment(px, py, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, t)) return 1;
  return 0;
}

int IsPointNearPointArray(const CPointArray& points, int px, int py, int t) {
  return IsPointNearPolyline(px, py, points.data(), static_cast<int>(points.size()), t);
}

int IsPointNearBezier(int px, int py, const CPoint* ctrl, int t) {
  CPoint s[20];
  SCalcul::EvalBezierPoints(ctrl, 4, s, 20);
  return IsPointNearPolyline(px, py, s, 20, t);
}

int IsPointNearArc(int px, int py, int cx, int cy, int sx, int sy, int ex, int ey, int direction, int t) {
  CPointArray pts;
  SCalcul::FlattenArcByCount(cx, cy, sx, sy, ex, ey, direction, pts, 50);
  return IsPointNearPointArray(pts, px, py, t);
}

int IsNearEllipseOutline(int px, int py, int x0, int y0, int x1, int y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  CPointArray pts;
  const int my = (y0 + y1) / 2;
  FlattenEllipseArcByCount(x0, y0, x1, y1, x1, my, x1, my, 1, pts, 50);
  return IsPointNearPointArray(pts, px, py, 3);
}

int IsPointInCircle(int cx, int cy, int radius, int x, int y) {
  // The elliptic region inscribed in (cx - r, cy - r)..(cx + r, cy + r), right
  // and bottom edges excluded, tested at the centre of the point's pixel.
  if (radius <= 0) return 0;
  const double dx = (x + 0.5) - cx, dy = (y + 0.5) - cy;
  return dx * dx + dy * dy <= static_cast<double>(radius) * radius ? 1 : 0;
}

int IsPointWithinSegmentBox(int px, int py, int ax, int ay, int bx, int by, int t) {
  auto off = [](long long p, long long a, long long b) { return std::llabs(std::llabs(a - b) - std::llabs(p - a) - std::llabs(p - b)); };
  return (off(px, ax, bx) < t && off(py, ay, by) < t) ? 1 : 0;
}

double DistancePointToSegment(int px, int py, int ax, int ay, int bx, int by) {
  if ((px == ax && py == ay) || (px == bx && py == by)) return 0.0;
  double m1 = 0, k1 = 0, m2 = 0, k2 = 0;
  const int t1 = SCalcul::LineFromPointsInt(ax, ay, bx, by, &m1, &k1);
  const int t2 = SCalcul::PerpendicularThroughInt(ax, ay, bx, by, px, py, &m2, &k2);
  CPoint f;
  if (SCalcul::IntersectLinesInt(m1, k1, t1, m2, k2, t2, &f) != 1) return SCalcul::Distance(px, py, ax, ay);
  if (!IsPointWithinSegmentBox(f.x, f.y, ax, ay, bx, by, 5))
    return std::min(static_cast<int>(SCalcul::Distance(px, py, ax, ay)), static_cast<int>(SCalcul::Distance(px, py, bx, by)));
  return SCalcul::Distance(px, py, f.x, f.y);
}

double DistancePointToArc(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3) {
  CPointArray pts;
  SCalcul::FlattenArcThroughByCount(x1, y1, x2, y2, x3, y3, pts, 10);
  if (pts.size() < 2) return 2147483647.0;
  double best = 2147483647.0;
  for (size_t i = 1; i < pts.size(); ++i)
    best = std::min(best, DistancePointToSegment(px, py, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
  return best;
}

bool IsAngleNearVertical(int ax, int ay, int bx, int by) {
  const double a = SCalcul::GetAngleInt(ax, ay, bx, by);
  return (PI / 4 < a && a < 3 * PI / 4) || (5 * PI / 4 < a && a < 7 * PI / 4);
}

bool IsReversalAngle(int ax, int ay, int bx, int by, int cx, int cy, int dx, int dy) {
  const double d = std::fabs(SCalcul::GetAngleInt(ax, ay, bx, by) - SCalcul::GetAngleInt(cx, cy, dx, dy));
  return PI - PI / 7 < d && d < PI + PI / 7;
}

bool IsSharpAngleD(double ax, double ay, double cx, double cy, double ex, double ey, double* difference) {
  const double d = std::fabs(SCalcul::GetAngle(cx, cy, ax, ay) - SCalcul::GetAngle(cx, cy, ex, ey));
  if (difference) *difference = d;
  return d < 0.9 * PI || d > 1.1 * PI;
}

bool IsSharpAngle(int ax, int ay, int cx, int cy, int ex, int ey, double* difference) {
  return IsSharpAngleD(ax, ay, cx, cy, ex, ey, difference);
}

namespace {
// An ellipse too small to be flattened is drawn as the box of its outline,
// about its true middle and as wide on both sides: its rectangle itself. A
// middle cut down to a whole unit, with the radii cut down too, would leave
// an odd-sized box a unit short of one side, the right one above nought and
// the left one below.
void BoxOutline(int x0, int y0, int x1, int y1, CPointArray& points) {
  const int l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
  points.push_back(CPoint(l, t));
  points.push_back(CPoint(r, t));
  points.push_back(CPoint(r, b));
  points.push_back(CPoint(l, b));
  points.push_back(CPoint(l, t));
}
}  // namespace

int FlattenEllipseArc(int x0, int y0, int x1, int y1, int sx, int sy, int ex, int ey, int clockwise,
                      double resolution, CPointArray& points) {
  const double rx = std::abs(x1 - x0) * 0.5, ry = std::abs(y1 - y0) * 0.5;
  if (x1 - x0 < 5 || y1 - y0 < 5) {
    BoxOutline(x0, y0, x1, y1, points);
    return 5;
  }
  const size_t before = points.size();
  // The points about the exact middle of the rectangle, each to the nearest
  // unit, the last as the others: a middle cut down to a whole unit would
  // shift an odd-sized outline half a unit to one side, and units cut
  // towards nought on the outline's negative side would leave it a unit
  // wider there and its closing point a unit off its first.
  const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
  double a0 = SCalcul::GetAngleScaled(mx, my, sx, sy, rx, ry);
  double a1 = SCalcul::GetAngleScaled(mx, my, ex, ey, rx, ry);
  const double step = 1.0 / resolution;
  auto at = [&](double phi) {
    return CPoint(static_cast<int>(std::lround(mx + std::cos(phi) * rx)),
                  static_cast<int>(std::lround(my + std::sin(phi) * ry)));
  };
  // Either way the start keeps its angle and the end goes round by whole
  // turns: a start moved by a turn would land a unit off where its sine or
  // cosine is nought (the start of a whole circle), and the outline would
  // miss the pixel it starts from.
  if (clockwise != 1) {
    while (a1 <= a0) a1 += TWO_PI;
    for (double phi = a0; phi < a1; phi += step) points.push_back(at(phi));
  } else {
    while (a1 >= a0) a1 -= TWO_PI;
    for (double phi = a0; phi > a1; phi -= step) points.push_back(at(phi));
  }
  points.push_back(at(a1));
  if (sx != ex || sy != ey) {
    // A pie starts and ends on its start point itself, not on the outline's
    // unit nearest its angle, which can lie a unit beside it: the outline
    // would close on a stub and, drawn as a band, would miss the start under
    // the handle.
    points[before] = CPoint(sx, sy);
    points.push_back(CPoint((x0 + x1) / 2, (y0 + y1) / 2));
    points.push_back(CPoint(sx, sy));
  }
  return static_cast<int>(points.size() - before);
}

void FlattenEllipseArcByCount(int x0, int y0, int x1, int y1, int sx, int sy, int ex, int ey, int clockwise,
                              CPointArray& points, int n) {
  if (x1 - x0 < 5 || y1 - y0 < 5) {
    BoxOutline(x0, y0, x1, y1, points);
    return;
  }
  if (n <= 0) return;
  // As FlattenEllipseArc: about the exact middle, each point to the nearest
  // unit, the start keeping its angle and the end going round by turns.
  const double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
  const double rx = std::abs(x1 - x0) * 0.5, ry = std::abs(y1 - y0) * 0.5;
  const double a0 = SCalcul::GetAngleScaled(mx, my, sx, sy, rx, ry);
  double a1 = SCalcul::GetAngleScaled(mx, my, ex, ey, rx, ry);
  auto at = [&](double phi) {
    return CPoint(static_cast<int>(std::lround(mx + std::cos(phi) * rx)),
                  static_cast<int>(std::lround(my + std::sin(phi) * ry)));
  };
  if (n == 1) {
    points.push_back(at(a0));
    return;
  }
  if (clockwise == 1) {
    while (a1 >= a0) a1 -= TWO_PI;
  } else {
    while (a1 <= a0) a1 += TWO_PI;
  }
  for (int k = 0; k < n; ++k) points.push_back(at(a0 + k * (a1 - a0) / (n - 1)));
}

double EllipsePerimeter(int x0, int y0, int x1, int y1) {
  const double rx = std::abs(x1 - x0) / 2.0, ry = std::abs(y1 - y0) / 2.0;
  double sum = 0, px = rx, py = 0;
  for (int k = 1;; ++k) {
    const double phi = k / 300.0;
    if (!(phi < HALF_PI)) break;
    const double x = rx * std::cos(phi), y = ry * std::sin(phi);
    sum += SCalcul::DistanceD(px, py, x, y);
    px = x;
    py = y;
  }
  return 4 * sum;
}

CPoint EllipsePointAtLength(CPoint* out, double length, int x0, int y0, int x1, int y1, double startAngle,
                            double period) {
  if (length == 0) {
    out->SetPoint(0, 0);
    return *out;
  }
  if (period > 0) {
    if (length > 0) {
      while (length > period) length -= period;
    } else {
      while (std::fabs(length) > period) length += period;
    }
  }
  const double rx = std::abs(x1 - x0) / 2.0, ry = std::abs(y1 - y0) / 2.0;
  const double target = std::fabs(length);
  const double dir = length > 0 ? -1.0 : 1.0;
  double px = rx * std::cos(startAngle), py = ry * std::sin(startAngle), sum = 0;
  for (int k = 1;; ++k) {
    const double phi = startAngle + dir * 0.01 * k;
    if (dir < 0 ? !(phi > startAngle - TWO_PI) : !(phi < startAngle + TWO_PI)) break;
    const double x = rx * std::cos(phi), y = ry * std::sin(phi);
    sum += SCalcul::DistanceD(px, py, x, y);
    px = x;
    py = y;
    if (sum >= target) break;
  }
  // About the exact middle, each coordinate to the nearest unit: a middle
  // cut down to a whole unit and a point cut towards nought would set it up
  // to a unit and a half off the outline, on the other side of it where the
  // page's coordinates are negative.
  out->SetPoint(static_cast<int>(std::lround((x0 + x1) * 0.5 + px)),
                static_cast<int>(std::lround((y0 + y1) * 0.5 + py)));
  return *out;
}

CPoint EllipsePointAtAngle(CPoint* out, int x0, int y0, int x1, int y1, double angle) {
  const double rx = std::abs(x1 - x0) / 2.0, ry = std::abs(y1 - y0) / 2.0;
  // As EllipsePointAtLength: about the exact middle, to the nearest unit.
  out->SetPoint(static_cast<int>(std::lround((x0 + x1) * 0.5 + std::cos(angle) * rx)),
                static_cast<int>(std::lround((y0 + y1) * 0.5 + std::sin(angle) * ry)));
  return *out;
}

namespace {
void RefitThrough(CPoint a, CPoint m, CPoint c, CPoint& centre, CPoint& direction) {
  int flag = 0;
  SCalcul::GetCircleCenter(&centre, a.x, a.y, m.x, m.y, c.x, c.y, &flag);
  direction.x = SCalcul::IsClockwiseTurnInt(a.x, a.y, m.x, m.y, c.x, c.y);
}
}  // namespace

void RecomputeArcCenter(CPoint a, CPoint& centre, CPoint& direction, CPoint b, CPoint c) {
  if (a == c) return;
  double mx, my;
  SCalcul::GetArcMidPointD(centre.x, centre.y, a.x, a.y, &mx, &my, b.x, b.y, direction.x);
  RefitThrough(a, CPoint(static_cast<int>(mx), static_cast<int>(my)), c, centre, direction);
}

void RecomputeArcCenterAt(CPoint a, CPoint b, CPoint& centre, CPoint& direction, CPoint c) {
  if (a == c) return;
  double mx, my;
  SCalcul::GetArcMidPointD(centre.x, centre.y, b.x, b.y, &mx, &my, c.x, c.y, direction.x);
  RefitThrough(a, CPoint(static_cast<int>(mx), static_cast<int>(my)), c, centre, direction);
}

int ArcCenterThroughPoints(CPoint& centre, CPoint& direction, CPoint a, CPoint b, CPoint c) {
  if (a == b) return 0;
  int flag = 0;
  CPoint found;
  SCalcul::GetCircleCenter(&found, a.x, a.y, b.x, b.y, c.x, c.y, &flag);
  if (flag) return 0;
  centre = found;
  direction.x = SCalcul::IsClockwiseTurnInt(a.x, a.y, b.x, b.y, c.x, c.y);
  return 1;
}

void RemoveConsecutiveDuplicates(CPointArray& points) {
  points.erase(std::unique(points.begin(), points.end()), points.end());
  points.shrink_to_fit();
}

void RemoveNearPoints(CPointArray& points, int t) {
  if (points.empty()) return;
  size_t w = 1;
  for (size_t i = 1; i < points.size(); ++i) {
    const CPoint& prev = points[w - 1];
    const long long d = std::llabs(static_cast<long long>(points[i].x) - prev.x) +
                        std::llabs(static_cast<long long>(points[i].y) - prev.y);
    if (d < t) continue;
    points[w++] = points[i];
  }
  points.resize(w);
  points.shrink_to_fit();
}

namespace {
constexpr int kLo = -32768, kHi = 32767;
bool InRange(int v) { return v >= kLo && v <= kHi; }

// Moves p along the line towards the fixed end q until it enters the range;
// the part of the line that never enters is clamped per coordinate.
void ClampEnd(CPoint& p, const CPoint& q, int xmin, int ymin, int xmax, int ymax) {
  while (!InRange(p.x) || !InRange(p.y)) {
    if (p.x == q.x) {
      if (p.y < kLo) p.y = ymin;
      else if (p.y > kHi) p.y = ymax;
      if (p.x < kLo) p.x = xmin;
      else if (p.x > kHi) p.x = xmax;
    } else if (p.y != q.y) {
      if (SCalcul::Distance(q.x, q.y, p.x, p.y) >= 1000 && SCalcul::ExtendSegment(q.x, q.y, &p, -1000)) continue;
      // Within 1000 units of the other end: step to where the line enters the range.
      const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
      double t = 0;
      auto need = [](double v, double d) {
        if (v < kLo) return d > 0 ? (kLo - v) / d : 2.0;
        if (v > kHi) return d < 0 ? (kHi - v) / d : 2.0;
        return 0.0;
      };
      t = std::max(need(p.x, dx), need(p.y, dy));
      if (t <= 1.0) {
        const double nx = p.x + dx * t, ny = p.y + dy * t;
        p.SetPoint(static_cast<int>(std::clamp(std::round(nx), double(kLo), double(kHi))),
                   static_cast<int>(std::clamp(std::round(ny), double(kLo), double(kHi))));
      }
      if (p.x < kLo) p.x = xmin;
      else if (p.x > kHi) p.x = xmax;
      if (p.y < kLo) p.y = ymin;
      else if (p.y > kHi) p.y = ymax;
    } else {
      if (p.x < kLo) p.x = xmin;
      else if (p.x > kHi) p.x = xmax;
      if (p.y < kLo) p.y = ymin;
      else if (p.y > kHi) p.y = ymax;
    }
    // Caller limits outside the range would never settle: take the range's edge.
    if (!InRange(p.x)) p.x = std::clamp(p.x, kLo, kHi);
    if (!InRange(p.y)) p.y = std::clamp(p.y, kLo, kHi);
  }
}
}  // namespace

void ClampSegmentTo16Bit(CPoint& p, CPoint& q, int xmin, int ymin, int xmax, int ymax) {
  ClampEnd(p, q, xmin, ymin, xmax, ymax);
  ClampEnd(q, p, xmin, ymin, xmax, ymax);
}

void SwapIntValues(int& a, int& b) { std::swap(a, b); }
void SwapInt(int& a, int& b) { std::swap(a, b); }
void SwapDouble(double& a, double& b) { std::swap(a, b); }
void SwapPoints(CPoint& a, CPoint& b) { std::swap(a, b); }
void SwapRects(int* a, int* b) {
  for (int i = 0; i < 4; ++i) std::swap(a[i], b[i]);
}

CString GetFileNamePart(CString path) {
  const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
  return slash < 0 ? path : path.Mid(slash + 1);
}

int EnsureDirectory(CString path) {
  const fs::path p = NativePath(path);
  if (::chdir(p.c_str()) != 0) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (::chdir(p.c_str()) != 0) {
      // Stays where it was; callers go on with the current directory.
    }
  }
  return 0;
}

namespace {
bool ApplyAttribute(const fs::path& p, BYTE attribute) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return false;
  const auto write = fs::perms::owner_write | fs::perms::group_write;
  if (attribute & 1) fs::permissions(p, write | fs::perms::others_write, fs::perm_options::remove, ec);
  else fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}
}  // namespace

int SetFilesAttribute(CString folder, CString name, CString extension, BYTE attribute) {
  // An empty folder is the current one (never the root).
  if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
  if (!name.IsEmpty()) {
    CString file;
    file.Format("%s%s.%s", folder.GetString(), name.GetString(), extension.GetString());
    return ApplyAttribute(NativePath(file), attribute) ? 1 : 0;
  }
  CString pattern;
  pattern.Format("%s*.%s", folder.GetString(), extension.GetString());
  const auto matches = MatchFiles(pattern);
  for (const auto& m : matches) ApplyAttribute(m, attribute);
  return matches.empty() ? 0 : 1;
}

void ListSubdirectories(CString folder, std::vector<CString>& names) {
  std::error_code ec;
  std::vector<CString> found;
  fs::directory_iterator it(NativePath(folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.empty() || n[0] == '.' || (n.size() > 1 && n[1] == '.')) continue;
    if (n.find('.') != std::string::npos) continue;  // only names without an extension
    std::error_code ec2;
    if (!it->is_directory(ec2) || it->is_symlink(ec2)) continue;
    found.push_back(CString::FromUtf8(n));
  }
  std::sort(found.begin(), found.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
  names.insert(names.end(), found.begin(), found.end());
}

CString GroupThousands(CString text) {
  const std::string s = text.str();
  const size_t dot = s.find('.');
  const size_t i = dot == std::string::npos ? s.size() : dot;
  std::string head;
  int copied = 0;
  for (size_t k = i; k-- > 0;) {
    head.insert(head.begin(), s[k]);
    ++copied;
    if (copied % 3 == 0 && k > 0) head.insert(head.begin(), ' ');
  }
  return CString(head + s.substr(i));
}

namespace {
int ShowWithCaption(const CString& text, const CString& caption, UINT type) {
  MessageService* service = GetMessageService();
  if (!service) return DefaultMessageAnswer(type);
  return service->Show(text, caption, type);
}
}  // namespace

int MessageBoxInt(int value, CString caption, UINT type, void*) {
  CString text;
  text.Format("%d", value);
  return ShowWithCaption(text, caption, type);
}

int MessageBoxDouble(double value, CString caption, UINT type, void*) {
  CString text;
  SCalcul::FormatFixed6(text, value);
  return ShowWithCaption(text, caption, type);
}
