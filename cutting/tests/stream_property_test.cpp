// Seeded random cubic paths cut on the HP-GL and DM/PL families, read back by
// small interpreters of the command languages: every pen-down list is closed,
// the tool ends each path where the path ends and starts the next one where
// that one starts, and the cut line follows the true curve within 0.125 mm.
#include <cmath>
#include <cstdint>
#include <random>

#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::stream_property_test {
namespace {

// 40 steps per millimetre: 0.125 mm is 5 steps.
constexpr double kStepsPerMm = 40.0;
constexpr double kTolerance = 0.125 * kStepsPerMm;

struct Pt {
  double x, y;
};

// One stretch of the tool: a pen-up move to start, then pen-down vertices.
struct Stroke {
  CPoint start;
  std::vector<CPoint> down;
};

struct Reading {
  std::vector<Stroke> strokes;
  CPoint end;
  std::string error;  // first syntax fault, empty when none
};

// "x,y,x,y": true and the pairs when the text is only whole numbers, an even
// count of them, separated by single commas.
bool ParsePairs(const std::string& text, std::vector<CPoint>* pairs) {
  std::vector<long> values;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    if (j < text.size() && text[j] == '-') ++j;
    const size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == digits) return false;
    values.push_back(std::stol(text.substr(i, j - i)));
    if (j == text.size()) break;
    if (text[j] != ',' || j + 1 == text.size()) return false;  // dangling separator
    i = j + 1;
  }
  if (values.empty() || values.size() % 2 != 0) return false;
  for (size_t k = 0; k < values.size(); k += 2)
    pairs->emplace_back(static_cast<int>(values[k]), static_cast<int>(values[k + 1]));
  return true;
}

// The tool's walk through the commands, from a known position.
class Walker {
 public:
  explicit Walker(CPoint from) : m_pos(from) {}
  void Up() { m_down = false; }
  void Down() {
    if (!m_down) {
      m_down = true;
      if (m_reading.strokes.empty() || !m_reading.strokes.back().down.empty() || m_fresh)
        m_reading.strokes.push_back(Stroke{m_pos, {}});
      m_fresh = false;
    }
  }
  // Relative steps, or absolute points when `absolute`.
  void Moves(const std::vector<CPoint>& steps, bool absolute = false) {
    for (const CPoint& s : steps) {
      m_pos = absolute ? s : CPoint(m_pos.x + s.x, m_pos.y + s.y);
      if (m_down) {
        m_reading.strokes.back().down.push_back(m_pos);
      } else {
        m_fresh = true;
      }
    }
  }
  void Fault(const std::string& what) {
    if (m_reading.error.empty()) m_reading.error = what;
  }
  Reading Done() {
    m_reading.end = m_pos;
    return m_reading;
  }

 private:
  CPoint m_pos;
  bool m_down = false;
  bool m_fresh = true;
  Reading m_reading;
};

// HP-GL with relative pairs: "PU;PRx,y;" moves, "PDx,y,x,y;" cuts.
Reading ReadHpglRelative(const std::string& text, CPoint from) {
  Walker w(from);
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(';', i);
    if (j == std::string::npos) j = text.size();
    const std::string c = text.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == "IN" || c[0] == '!') continue;
    std::vector<CPoint> pairs;
    const std::string head = c.substr(0, 2), tail = c.substr(2);
    if (head == "PU" || head == "PD") {
      if (head == "PU") w.Up();
      if (tail.empty()) continue;
      if (!ParsePairs(tail, &pairs)) {
        w.Fault("unterminated or broken list: " + c);
        continue;
      }
      if (head == "PD") w.Down();
      w.Moves(pairs);
    } else if (head == "PR") {
      if (!ParsePairs(tail, &pairs)) {
        w.Fault("unterminated or broken list: " + c);
        continue;
      }
      w.Moves(pairs);
    } else {
      w.Fault("unknown command: " + c);
    }
  }
  return w.Done();
}

// DM/PL: blank-separated "Ux,y" moves and "Dx,y,x,y" cuts, absolute points
// after "A" and relative steps after "R" (and before either); the other
// words (set-up, feed, speed) do not move the tool.
Reading ReadDmpl(const std::string& text, CPoint from) {
  Walker w(from);
  bool absolute = false;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    const std::string c = text.substr(i, j - i);
    i = j;
    if (c.empty()) continue;
    if (c == "A" || c == "R") absolute = c == "A";
    if (c[0] != 'U' && c[0] != 'D') continue;
    if (c[0] == 'U') w.Up();
    if (c.size() == 1) continue;
    std::vector<CPoint> pairs;
    if (!ParsePairs(c.substr(1), &pairs)) {
      w.Fault("unterminated or broken list: " + c);
      continue;
    }
    if (c[0] == 'D') w.Down();
    w.Moves(pairs, absolute);
  }
  return w.Done();
}

struct FamilyCase {
  const char* family;
  bool hpgl;
  int xSign;  // MINICUT runs X the other way
};

void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.family; }

Pt Bezier(const Pt c[4], double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
  return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
          a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

double SegmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// How far the cut polyline strays from the true curve (both in steps): the
// largest distance from a point of the curve to the polyline or from a
// vertex to the curve. Each search starts where the last one ended, as both
// run along the curve in the same order, and stops at the first distance
// within kTolerance: the result is exact only when it exceeds kTolerance.
double Deviation(const Pt curve[4], const std::vector<Pt>& line) {
  double length = 0;
  for (int i = 0; i < 3; ++i) length += std::hypot(curve[i + 1].x - curve[i].x, curve[i + 1].y - curve[i].y);
  const int n = std::clamp(static_cast<int>(length), 64, 20000);
  std::vector<Pt> dense(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) dense[static_cast<size_t>(k)] = Bezier(curve, static_cast<double>(k) / n);
  double worst = 0;
  // Curve to polyline.
  if (line.size() == 1) {
    for (const Pt& p : dense) worst = std::max(worst, std::hypot(p.x - line[0].x, p.y - line[0].y));
    return worst;
  }
  const long segments = static_cast<long>(line.size()) - 1;
  long hint = 0;
  for (const Pt& p : dense) {
    double best = 1e300;
    long bestSeg = hint;
    for (long r = 0; r <= segments && best > kTolerance; ++r) {
      for (long s : {hint + r, hint - r}) {
        if (s < 0 || s >= segments) continue;
        const double d = SegmentDistance(p, line[static_cast<size_t>(s)], line[static_cast<size_t>(s) + 1]);
        if (d < best) {
          best = d;
          bestSeg = s;
        }
      }
    }
    hint = bestSeg;
    worst = std::max(worst, best);
  }
  // Vertices to curve.
  long at = 0;
  for (const Pt& v : line) {
    double best = 1e300;
    long bestAt = at;
    for (long r = 0; r <= n && best > kTolerance; ++r) {
      for (long s : {at + r, at - r}) {
        if (s < 0 || s > n) continue;
        const Pt& q = dense[static_cast<size_t>(s)];
        const double d = std::hypot(v.x - q.x, v.y - q.y);
        if (d < best) {
          best = d;
          bestAt = s;
        }
      }
    }
    at = bestAt;
    worst = std::max(worst, best);
  }
  return worst;
}

class StreamProperty : public CutTest, public ::testing::WithParamInterface<FamilyCase> {
 protected:
  // A started job of the family, written into memory.
  std::unique_ptr<NDecoupe> StartJob() {
    WriteModels({{{1, "Cutter"}, {10, "40"}, {11, "40"}, {16, GetParam().family}, {24, "10"},
                  {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}}});
    settings = PlainSettings();
    auto job = std::make_unique<NDecoupe>(&settings, 10000, 1, 1, 0, 0);
    EXPECT_EQ(job->BeginFileJob((folder / "job.cut").string(), &settings, 10000), 1);
    // The stream's coordinate mode, as its start string declares it.
    const std::string& init = job->m_initString;
    mode = init.find(" A ") != std::string::npos ? " A " : init.find(" R ") != std::string::npos ? " R " : "";
    out = AttachMemoryOutput(*job);
    return job;
  }

  CPoint Steps(const NDecoupe& job, CPoint p) const {
    const int x = static_cast<int>(p.x * job.m_scaleX + (p.x >= 0 ? 1e-7 : -1e-7));
    const int y = static_cast<int>(p.y * job.m_scaleY + (p.y >= 0 ? 1e-7 : -1e-7));
    return CPoint(GetParam().xSign * x, y);
  }

  // The text read in the mode the job's start set (DM/PL's "A" or "R").
  Reading Read(const std::string& text, CPoint from) const {
    return GetParam().hpgl ? ReadHpglRelative(text, from) : ReadDmpl(mode + text, from);
  }

  std::string mode;

  CCutInfo settings;
  MemoryDevice* out = nullptr;
};

// Random cubic paths of three sizes (0.08, 0.8 and 3 inches): control points
// anywhere in the box, so loops, cusps and hairpins are common.
std::vector<std::array<CPoint, 4>> RandomCubics(std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  const int sizes[] = {800, 8000, 30000};
  std::vector<std::array<CPoint, 4>> curves;
  while (static_cast<int>(curves.size()) < count) {
    const int s = sizes[rng() % 3];
    std::array<CPoint, 4> c;
    for (CPoint& p : c) p = CPoint(1000 + static_cast<int>(rng() % static_cast<unsigned>(s)),
                                   1000 + static_cast<int>(rng() % static_cast<unsigned>(s)));
    // Paths under 5 units both ways are not cut at all.
    int lx = c[0].x, hx = lx, ly = c[0].y, hy = ly;
    for (const CPoint& p : c) {
      lx = std::min(lx, p.x);
      hx = std::max(hx, p.x);
      ly = std::min(ly, p.y);
      hy = std::max(hy, p.y);
    }
    if (hx - lx < 100 && hy - ly < 100) continue;
    curves.push_back(c);
  }
  return curves;
}

// An open hook cut after each curve: where its pen-up lands shows where the
// cutter believes the tool is.
cutting::CutPath Marker() { return Polyline({{50000, 50000}, {52000, 50000}, {52000, 52000}}); }

TEST_P(StreamProperty, EveryCurveIsClosedAndFollowsTheTrueCurve) {
  const auto curves = RandomCubics(20240613u, 1500);
  auto job = StartJob();
  int failures = 0;
  for (size_t i = 0; i < curves.size() && failures < 5; ++i) {
    auto c = curves[i];
    const CPoint from = job->m_current;
    out->bytes.clear();
    auto path = cutting::CutPath::FromArrays(
        {cutting::CutPath::kMove, cutting::CutPath::kCubic}, {c[0], c[1], c[2], c[3]}, false);
    job->CutPath(&path);
    // A path whose end lies within 19 units of its start is closed first:
    // its start moves onto its end.
    if (std::abs(c[3].x - c[0].x) + std::abs(c[3].y - c[0].y) <= 19) c[0] = c[3];
    auto marker = Marker();
    job->CutPath(&marker);
    const Reading r = Read(out->bytes, from);
    const std::string where = "curve " + std::to_string(i) + " (" + std::to_string(c[0].x) + "," +
                              std::to_string(c[0].y) + " " + std::to_string(c[1].x) + "," +
                              std::to_string(c[1].y) + " " + std::to_string(c[2].x) + "," +
                              std::to_string(c[2].y) + " " + std::to_string(c[3].x) + "," +
                              std::to_string(c[3].y) + "): " + Visible(out->bytes);
    bool ok = r.error.empty();
    EXPECT_TRUE(r.error.empty()) << r.error << "\n" << where;
    // The curve's stroke, then the marker's.
    if (ok && (r.strokes.size() != 2 || r.strokes[0].start != Steps(*job, c[0]))) {
      ok = false;
      ADD_FAILURE() << "the curve does not start where it should\n" << where;
    }
    if (ok) {
      const Stroke& curve = r.strokes[0];
      const CPoint curveEnd = curve.down.empty() ? curve.start : curve.down.back();
      EXPECT_EQ(curveEnd, Steps(*job, c[3])) << "the curve does not end on its end point\n" << where;
      EXPECT_EQ(r.strokes[1].start, Steps(*job, CPoint(50000, 50000)))
          << "the next path does not start where it should\n" << where;
      EXPECT_EQ(r.end, Steps(*job, CPoint(52000, 52000))) << where;
      if (curveEnd != Steps(*job, c[3]) || r.strokes[1].start != Steps(*job, CPoint(50000, 50000)))
        ok = false;
      Pt truth[4];
      for (int k = 0; k < 4; ++k)
        truth[k] = {GetParam().xSign * c[static_cast<size_t>(k)].x * job->m_scaleX,
                    c[static_cast<size_t>(k)].y * job->m_scaleY};
      std::vector<Pt> line{{static_cast<double>(curve.start.x), static_cast<double>(curve.start.y)}};
      for (const CPoint& p : curve.down) line.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
      const double d = Deviation(truth, line);
      if (d > kTolerance) {
        ok = false;
        ADD_FAILURE() << "the cut is " << d / kStepsPerMm << " mm off the curve\n" << where;
      }
    }
    if (!ok) ++failures;
  }
}

// Many paths in one job, read as one stream from the start: a path left open
// would shift every path after it.
TEST_P(StreamProperty, LongJobKeepsEveryPathInPlace) {
  const auto curves = RandomCubics(77u, 60);
  auto job = StartJob();
  const CPoint from = job->m_current;
  out->bytes.clear();
  std::vector<CPoint> starts, ends;
  for (auto c : curves) {
    if (std::abs(c[3].x + 3 - c[0].x) + std::abs(c[3].y - c[0].y) <= 19) c[0] = CPoint(c[3].x + 3, c[3].y);
    auto path = cutting::CutPath::FromArrays(
        {cutting::CutPath::kMove, cutting::CutPath::kCubic, cutting::CutPath::kLine},
        {c[0], c[1], c[2], c[3], CPoint(c[3].x + 3, c[3].y)}, false);
    job->CutPath(&path);
    starts.push_back(Steps(*job, c[0]));
    ends.push_back(Steps(*job, CPoint(c[3].x + 3, c[3].y)));
  }
  const Reading r = Read(out->bytes, from);
  EXPECT_EQ(r.error, "");
  ASSERT_EQ(r.strokes.size(), curves.size());
  for (size_t i = 0; i < curves.size(); ++i) {
    const Stroke& s = r.strokes[i];
    EXPECT_EQ(s.start, starts[i]) << "path " << i;
    EXPECT_EQ(s.down.empty() ? s.start : s.down.back(), ends[i]) << "path " << i;
  }
  EXPECT_EQ(r.end, ends.back());
}

INSTANTIATE_TEST_SUITE_P(Families, StreamProperty,
                         ::testing::Values(FamilyCase{"ROLAND", true, 1}, FamilyCase{"DIKA", false, 1},
                                           FamilyCase{"RAVEN", false, 1},
                                           FamilyCase{"MINICUT", false, -1}),
                         [](const auto& info) { return std::string(info.param.family); });

}  // namespace
}  // namespace cutting::test::stream_property_test
