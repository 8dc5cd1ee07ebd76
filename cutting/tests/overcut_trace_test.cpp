// What the knife actually traces when the job reworks an outline: the start
// chosen by direction, the loops round sharp corners, the run past the start
// of a closed outline and past the end of an open path. Whatever the rework, the pen-down strokes must still cover the
// whole outline, stay near it, and add no more than the loops and the run-on.
#include <algorithm>
#include <cmath>
#include <memory>
#include <cctype>

#include "cutting/tests/test_support.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::overcut_trace_test {
namespace {

struct Stroke {
  std::vector<CPoint> points;  // the first one is where the pen went down
};

// Pen-up and pen-down moves as strokes: "PU" and "PD" set the pen, every
// pair of numbers after them is a point (chained pairs, and a "PD" inside a
// chain, allowed).
std::vector<Stroke> Strokes(const std::string& bytes) {
  std::vector<Stroke> strokes;
  bool down = false;
  std::vector<long> numbers;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes.compare(i, 2, "PU") == 0 || bytes.compare(i, 2, "PD") == 0) {
      down = bytes[i + 1] == 'D';
      i += 2;
      continue;
    }
    if (bytes[i] == '-' || std::isdigit(static_cast<unsigned char>(bytes[i]))) {
      size_t used = 0;
      numbers.push_back(std::stol(bytes.substr(i), &used));
      i += used;
      if (numbers.size() == 2) {
        const CPoint p(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
        numbers.clear();
        if (!down || strokes.empty()) strokes.push_back({{p}});
        else strokes.back().points.push_back(p);
      }
      continue;
    }
    ++i;
  }
  std::erase_if(strokes, [](const Stroke& s) { return s.points.size() < 2; });
  return strokes;
}

double SegmentDistance(double px, double py, CPoint a, CPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - a.x - t * dx, py - a.y - t * dy);
}

// Polylines as lists of points; distance of a point to the nearest of them.
double DistanceTo(const std::vector<std::vector<CPoint>>& lines, double x, double y) {
  double best = 1e300;
  for (const auto& line : lines)
    for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, SegmentDistance(x, y, line[i], line[i + 1]));
  return best;
}

double Length(const std::vector<CPoint>& line) {
  double s = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) s += std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
  return s;
}

// The largest distance from points every 25 units along the lines a to the
// lines b.
double Farthest(const std::vector<std::vector<CPoint>>& a, const std::vector<std::vector<CPoint>>& b) {
  double worst = 0;
  for (const auto& line : a) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const double len = std::hypot(line[i + 1].x - line[i].x, line[i + 1].y - line[i].y);
      const int steps = std::max(1, static_cast<int>(len / 25));
      for (int k = 0; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        worst = std::max(worst, DistanceTo(b, line[i].x + t * (line[i + 1].x - line[i].x),
                                           line[i].y + t * (line[i + 1].y - line[i].y)));
      }
    }
  }
  return worst;
}

// The outline of the path, finely flattened, one polyline per contour.
std::vector<std::vector<CPoint>> Outline(const cutting::CutPath& path) {
  EPath element;
  path.ToElement(&element);
  std::vector<CPoint> flat;
  std::vector<int> starts;
  element.FlattenAll(flat, &starts, 1.0);
  std::vector<std::vector<CPoint>> contours;
  for (size_t c = 0; c < starts.size(); ++c) {
    const size_t from = static_cast<size_t>(starts[c]);
    const size_t to = c + 1 < starts.size() ? static_cast<size_t>(starts[c + 1]) : flat.size();
    contours.emplace_back(flat.begin() + static_cast<long>(from), flat.begin() + static_cast<long>(to));
  }
  return contours;
}

// Where a drag knife's blade goes when its holder follows the stroke: it
// trails the holder by the offset, pulled along the line joining them (a
// tractrix), starting behind the holder along the first move.
std::vector<CPoint> Blade(const std::vector<CPoint>& holder, double offset) {
  std::vector<CPoint> out;
  if (holder.size() < 2) return out;
  double hx = holder[0].x, hy = holder[0].y;
  const double d0 = std::hypot(holder[1].x - hx, holder[1].y - hy);
  double bx = hx - offset * (holder[1].x - hx) / d0, by = hy - offset * (holder[1].y - hy) / d0;
  out.push_back(CPoint(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))));
  for (size_t i = 1; i < holder.size(); ++i) {
    const double tx = holder[i].x, ty = holder[i].y;
    const int steps = std::max(1, static_cast<int>(std::hypot(tx - hx, ty - hy) / 2));
    const double sx = (tx - hx) / steps, sy = (ty - hy) / steps;
    for (int k = 0; k < steps; ++k) {
      hx += sx;
      hy += sy;
      const double gap = std::hypot(hx - bx, hy - by);
      if (gap > offset) {
        bx = hx - offset * (hx - bx) / gap;
        by = hy - offset * (hy - by) / gap;
      }
      out.push_back(CPoint(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by))));
    }
    hx = tx;
    hy = ty;
  }
  return out;
}

struct OutlineCase {
  const char* name;
  std::vector<int> kinds;
  std::vector<CPoint> points;
  int sharpCorners;  // where the rework may add a loop
  bool closed = true;
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

const OutlineCase kOutlines[] = {
    {"SquareFromACorner", {0, 1, 1, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}}, 4},
    {"SquareFromMidSide",
     {0, 1, 1, 1, 1, 1},
     {{5000, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}, {5000, 0}},
     4},
    // A shield: two straight sides, a round bottom (arc) smooth with them and
    // a curved top meeting them at two sharp corners.
    {"ShieldOfLinesArcAndCurve",
     {0, 1, 3, 1, 2},
     {{0, 8000}, {0, 4000}, {4000, 4000}, {0, 0}, {8000, 4000}, {8000, 8000}, {5000, 9000}, {3000, 9000},
      {0, 8000}},
     2},
    // A frame: the outline and its counter as one path.
    {"FrameOfTwoContours",
     {0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
     {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}, {3000, 3000}, {3000, 7000}, {7000, 7000},
      {7000, 3000}, {3000, 3000}},
     8},
    // Open paths: the holder runs on past the end so that the blade reaches it.
    {"OpenHook", {0, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}}, 1, false},
    {"OpenZigzag", {0, 1, 1, 1}, {{0, 0}, {5000, 0}, {2000, 4000}, {7000, 6000}}, 2, false},
    // Open paths ending on a half circle and on a curve: the run-on follows
    // the tangent at the end.
    {"OpenEndingOnAnArc", {0, 1, 3}, {{0, 0}, {5000, 0}, {5000, 3000}, {0, 0}, {5000, 6000}}, 0, false},
    {"OpenEndingOnACurve", {0, 1, 2}, {{0, 0}, {5000, 0}, {8000, 0}, {10000, 2000}, {10000, 6000}}, 0, false},
};

// The outline away from the origin: loops reaching below zero would make the
// job move the whole path (tested with the golden streams).
cutting::CutPath Placed(const OutlineCase& c) {
  std::vector<CPoint> points = c.points;
  for (size_t i = 0, k = 0; i < c.kinds.size(); ++i)
    for (int j = 0; j < cutting::CutPath::PointsOf(c.kinds[i]); ++j, ++k)
      if (!(c.kinds[i] == cutting::CutPath::kArc && j == 1)) points[k] += CPoint(20000, 20000);
  return cutting::CutPath::FromArrays(c.kinds, points, c.closed);
}

class OvercutTrace : public MemoryJobTest, public ::testing::WithParamInterface<OutlineCase> {
 protected:
  std::vector<Stroke> Cut(bool overcut, bool startByDirection, int knifeOffset = 10) {
    job->m_addSpace = overcut ? 1 : 0;
    job->m_addSpaceGap = knifeOffset;  // loops and run-on of ten times as many units
    job->m_penDownPending = startByDirection ? 1 : 0;
    job->m_jobStart = 0;
    auto path = Placed(GetParam());
    out->bytes.clear();
    job->CutPath(&path);
    return Strokes(out->bytes);
  }
};

constexpr double kFlatten = 25;  // curves flattened by the reference and by the job

TEST_P(OvercutTrace, CutCoversTheWholeOutlineAndStaysNearIt) {
  const auto& c = GetParam();
  const auto outline = Outline(Placed(c));
  double outlineLength = 0;
  for (const auto& contour : outline) outlineLength += Length(contour);
  struct Run {
    bool startByDirection;
    int knifeOffset;
  };
  // A start chosen by direction lies 200 units before a corner: an offset
  // of 250 needs a longer first piece for the loop round that corner.
  for (const Run run : {Run{false, 10}, Run{true, 10}, Run{false, 25}, Run{true, 25}}) {
    const bool startByDirection = run.startByDirection;
    const double kLoop = run.knifeOffset * 10.0;
    SCOPED_TRACE(std::string(startByDirection ? "start by direction" : "start as drawn") + ", offset " +
                 std::to_string(run.knifeOffset));
    // Without overcut the strokes are the outline itself, each closed.
    const auto plain = Cut(false, startByDirection, run.knifeOffset);
    ASSERT_EQ(plain.size(), outline.size()) << out->bytes;
    std::vector<std::vector<CPoint>> plainLines;
    double plainLength = 0;
    for (const Stroke& s : plain) {
      if (c.closed) { EXPECT_EQ(s.points.front(), s.points.back()) << "an open stroke: " << out->bytes; }
      plainLines.push_back(s.points);
      plainLength += Length(s.points);
    }
    EXPECT_LE(Farthest(outline, plainLines), kFlatten) << out->bytes;
    EXPECT_LE(Farthest(plainLines, outline), kFlatten) << out->bytes;
    EXPECT_NEAR(plainLength, outlineLength, outlineLength * 0.002);

    // With overcut the strokes are the path of a drag knife's holder: the
    // blade trails it by the offset (here the loop radius), so each run
    // overshoots a corner by the offset and swings round it, and the blade
    // pivots on the corner. What the blade cuts must be the outline: every
    // point of the outline cut, nothing cut off it but the short lead-in on
    // the first side's line behind the start, and the run-on bringing the
    // blade back onto its start.
    const auto strokes = Cut(true, startByDirection, run.knifeOffset);
    ASSERT_EQ(strokes.size(), outline.size()) << out->bytes;
    std::vector<std::vector<CPoint>> blade;
    double length = 0;
    for (const Stroke& s : strokes) {
      blade.push_back(Blade(s.points, kLoop));
      length += Length(s.points);
    }
    EXPECT_LE(Farthest(outline, blade), kFlatten) << out->bytes;
    for (size_t i = 0; i < strokes.size(); ++i) {
      const CPoint start = strokes[i].points.front();
      for (const CPoint& q : blade[i]) {
        if (std::hypot(q.x - start.x, q.y - start.y) <= 1.7 * kLoop + kFlatten) continue;  // the lead-in
        EXPECT_LE(DistanceTo(outline, q.x, q.y), kFlatten)
            << "stroke " << i << ": the blade cuts off the outline at (" << q.x << ", " << q.y << ") "
            << out->bytes;
      }
    }
    // The holder adds no more than a lead-in, a run-on and a swing round
    // each sharp corner.
    EXPECT_LE(length, outlineLength + c.sharpCorners * (M_PI / 2 + 1) * kLoop + 3 * kLoop) << out->bytes;
  }
}

INSTANTIATE_TEST_SUITE_P(Outlines, OvercutTrace, ::testing::ValuesIn(kOutlines),
                         [](const auto& info) { return std::string(info.param.name); });

// The start the direction rule picks survives the overcut: the stroke begins
// a lead-in away from that point, on the line of the side it chose. With a
// loop radius above 200 the start first slides back along that side, by as
// much as the first piece lacks for a full loop (60 units at 250).
TEST_F(MemoryJobTest, OvercutKeepsTheStartChosenByDirection) {
  const std::vector<CPoint> square{{20000, 20000}, {30000, 20000}, {30000, 30000}, {20000, 30000}, {20000, 20000}};
  EPath chosen;
  Polyline(square, true).ToElement(&chosen);
  ASSERT_GT(chosen.SetStartByAngle(0.0, true), 0);
  const CPoint start = chosen.m_points.front();
  for (const int gap : {10, 25}) {
    SCOPED_TRACE(gap);
    const int slide = std::max(0, gap * 10 + 10 - 200);
    job->m_addSpace = 1;
    job->m_addSpaceGap = gap;
    job->m_penDownPending = 1;
    job->m_jobStart = 0;
    out->bytes.clear();
    auto path = Polyline(square, true);
    job->CutPath(&path);
    const auto strokes = Strokes(out->bytes);
    ASSERT_EQ(strokes.size(), 1u) << out->bytes;
    const CPoint first = strokes[0].points.front();
    EXPECT_EQ(first.y, start.y) << out->bytes;
    EXPECT_LE(std::abs(first.x - start.x), gap * 10 + slide) << out->bytes;
  }
}

}  // namespace
}  // namespace cutting::test::overcut_trace_test
