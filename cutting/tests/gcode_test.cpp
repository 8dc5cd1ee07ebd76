// G-code for routers: curves go out as G02/G03 arcs that follow them, the
// numbers are in inches with three decimals whatever the user's locale, and
// a relative job's moves add up to where the tool really is.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::gcode_test {
namespace {

Record Gcode(bool absolute) {
  Record r{{1, "GCODE"},          {10, "40"},           {11, "40"},  {14, "TRUE"},
           {16, "GCODE"},         {24, "10"},           {40, "G00X%xY%y\\a"},
           {41, "G01X%xY%y\\a"},  {42, "M2\\a"}};
  if (absolute) {
    r[5] = "YES";
    r[43] = "G90\\a";
  } else {
    r[43] = "G91\\a";
  }
  return r;
}

// A number of the stream in thousandths of an inch, exactly.
long Thousandths(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const size_t dot = text.find('.');
  EXPECT_NE(dot, std::string::npos) << text;
  EXPECT_EQ(text.size() - dot, 4u) << "three decimals: " << text;
  const long whole = std::stol(text.substr(negative ? 1 : 0, dot - (negative ? 1 : 0)));
  const long v = whole * 1000 + std::stol(text.substr(dot + 1));
  return negative ? -v : v;
}

struct Command {
  int g = -1;  // 0, 1, 2, 3; -1 for other lines
  std::map<char, long> v;  // X, Y, I, J in thousandths
};

std::vector<Command> Commands(const std::string& stream) {
  std::vector<Command> out;
  size_t i = 0;
  while (i < stream.size()) {
    size_t j = stream.find('\n', i);
    if (j == std::string::npos) j = stream.size();
    const std::string line = stream.substr(i, j - i);
    i = j + 1;
    Command c;
    if (line.size() >= 3 && line[0] == 'G' && line[1] == '0' && line[2] >= '0' && line[2] <= '3') {
      c.g = line[2] - '0';
      size_t k = 3;
      while (k < line.size()) {
        const char letter = line[k++];
        size_t e = k;
        while (e < line.size() && (line[e] == '-' || line[e] == '.' || (line[e] >= '0' && line[e] <= '9'))) ++e;
        c.v[letter] = Thousandths(line.substr(k, e - k));
        k = e;
      }
    }
    out.push_back(c);
  }
  return out;
}

struct Pt {
  double x, y;
};

// The polyline of the tool's cutting moves in thousandths of an inch, from
// the last rapid move on, arcs traced every 0.5 degree; every arc's end must
// lie on the circle of its start.
std::vector<Pt> Trace(const std::vector<Command>& commands, bool absolute, Pt* at) {
  std::vector<Pt> path;
  for (const Command& c : commands) {
    if (c.g < 0) continue;
    const Pt from = *at;
    const Pt to = absolute ? Pt{static_cast<double>(c.v.at('X')), static_cast<double>(c.v.at('Y'))}
                           : Pt{from.x + c.v.at('X'), from.y + c.v.at('Y')};
    if (c.g == 0) {
      if (path.size() < 2) path = {to};
    } else if (c.g == 1) {
      path.push_back(to);
    } else {
      const Pt centre{from.x + c.v.at('I'), from.y + c.v.at('J')};
      const double r0 = std::hypot(from.x - centre.x, from.y - centre.y);
      const double r1 = std::hypot(to.x - centre.x, to.y - centre.y);
      EXPECT_LE(std::fabs(r0 - r1), 2.0) << "arc radius " << r0 << " then " << r1;
      const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
      double sweep = std::atan2(to.y - centre.y, to.x - centre.x) - a0;
      if (c.g == 2) {
        while (sweep >= 0) sweep -= 2 * M_PI;
      } else {
        while (sweep <= 0) sweep += 2 * M_PI;
      }
      const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (M_PI / 360)));
      for (int s = 1; s <= steps; ++s) {
        const double a = a0 + sweep * s / steps;
        path.push_back({centre.x + r0 * std::cos(a), centre.y + r0 * std::sin(a)});
      }
    }
    *at = to;
  }
  return path;
}

struct CurveCase {
  const char* name;
  std::array<CPoint, 4> c;
};

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class GcodeCurves : public CutTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(GcodeCurves, CurvesAreCutAsArcsThatFollowThem) {
  const auto& c = GetParam().c;
  const std::string stream = FileJob(Gcode(true), [&](NDecoupe& j) {
    auto p = cutting::CutPath::FromArrays({cutting::CutPath::kMove, cutting::CutPath::kCubic},
                                          {c[0], c[1], c[2], c[3]}, false);
    j.CutPath(&p);
  });
  const auto commands = Commands(stream);
  int arcs = 0;
  for (const Command& k : commands) arcs += k.g == 2 || k.g == 3;
  EXPECT_GT(arcs, 0) << stream;
  // The first command moves to the start: the job begins there.
  Pt at{0, 0};
  const std::vector<Pt> cut = Trace(commands, true, &at);
  ASSERT_GE(cut.size(), 2u) << stream;
  // Document units are tenths of a thousandth of an inch.
  const Pt end{c[3].x / 10.0, c[3].y / 10.0};
  EXPECT_LE(std::hypot(cut.back().x - end.x, cut.back().y - end.y), 1.5) << stream;
  // Every point of the curve within 0.125 mm (4.9 thousandths) of the cut.
  double worst = 0;
  for (int k = 0; k <= 400; ++k) {
    const double t = k / 400.0, u = 1 - t;
    const double x = (u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x) / 10;
    const double y = (u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y) / 10;
    double best = 1e300;
    for (size_t i = 0; i + 1 < cut.size(); ++i) {
      const Pt a = cut[i], b = cut[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double s = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - a.x - s * dx, y - a.y - s * dy));
    }
    worst = std::max(worst, best);
  }
  EXPECT_LE(worst, 4.9) << stream;
  // And the cut never leaves the curve by more: an arc fitted across the
  // hairpin's tip ran nearly the whole way round a circle 26 inches across.
  std::vector<Pt> curve;
  for (int k = 0; k <= 400; ++k) {
    const double t = k / 400.0, u = 1 - t;
    curve.push_back({(u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x) / 10,
                     (u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y) / 10});
  }
  double away = 0;
  for (const Pt& p : cut) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < curve.size(); ++i) {
      const Pt a = curve[i], b = curve[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      const double s = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(p.x - a.x - s * dx, p.y - a.y - s * dy));
    }
    away = std::max(away, best);
  }
  EXPECT_LE(away, 4.9) << stream;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, GcodeCurves,
    ::testing::Values(
        CurveCase{"QuarterCircle", {{{10000, 10000}, {10000, 15523}, {14477, 20000}, {20000, 20000}}}},
        CurveCase{"SCurve", {{{10000, 10000}, {20000, 30000}, {20000, -10000}, {30000, 10000}}}},
        // A hairpin whose tip falls between the twenty samples of one fit.
        CurveCase{"Hairpin", {{{13164, 22429}, {20490, 24037}, {18846, 23082}, {5655, 21898}}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SmallArcCase {
  const char* name;
  std::vector<int> kinds;
  std::vector<CPoint> points;
};

void PrintTo(const SmallArcCase& c, std::ostream* os) { *os << c.name; }

class GcodeSmallArcs : public CutTest, public ::testing::WithParamInterface<SmallArcCase> {};

// Arcs whose start, end and centre the thousandths of an inch cannot hold
// apart go out as lines: a radius under ten thousandths, or an end that
// prints as the start, which a controller reads as a whole turn.
TEST_P(GcodeSmallArcs, AreCutAsLines) {
  const SmallArcCase& c = GetParam();
  const std::string stream = FileJob(Gcode(true), [&](NDecoupe& j) {
    auto p = cutting::CutPath::FromArrays(c.kinds, c.points, false);
    j.CutPath(&p);
  });
  EXPECT_EQ(stream.find("G02"), std::string::npos) << stream;
  EXPECT_EQ(stream.find("G03"), std::string::npos) << stream;
  Pt at{0, 0};
  const auto cut = Trace(Commands(stream), true, &at);
  ASSERT_GE(cut.size(), 2u) << stream;
  EXPECT_LE(std::hypot(cut.back().x - c.points.back().x / 10.0, cut.back().y - c.points.back().y / 10.0), 1.5)
      << stream;
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, GcodeSmallArcs,
    ::testing::Values(
        // A half circle of radius 4 thousandths.
        SmallArcCase{"SmallRadius", {0, 3}, {{10040, 10000}, {10000, 10000}, {1, 0}, {9960, 10000}}},
        // An arc of radius 1 inch whose end lies 3 units from its start.
        SmallArcCase{"EndPrintsAsStart", {0, 1, 3}, {{5000, 0}, {10000, 0}, {0, 0}, {0, 0}, {10000, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CutTest, RelativeGcodeJobReturnsExactlyToItsStart) {
  // Many curves and short lines in relative output: each number is rounded
  // to a thousandth of an inch, and the rounding must not add up.
  std::mt19937 rng(11);
  const std::string stream = FileJob(Gcode(false), [&](NDecoupe& j) {
    for (int i = 0; i < 80; ++i) {
      std::vector<CPoint> pts;
      for (int k = 0; k < 4; ++k)
        pts.push_back(CPoint(1000 + static_cast<int>(rng() % 30000), 1000 + static_cast<int>(rng() % 30000)));
      pts.push_back(CPoint(pts.back().x + 7, pts.back().y + 13));
      auto p = cutting::CutPath::FromArrays(
          {cutting::CutPath::kMove, cutting::CutPath::kCubic, cutting::CutPath::kLine}, pts, false);
      j.CutPath(&p);
    }
  });
  const auto commands = Commands(stream);
  int arcs = 0, moves = 0;
  for (const Command& c : commands) {
    arcs += c.g == 2 || c.g == 3;
    moves += c.g >= 0;
  }
  EXPECT_GT(arcs, 200);
  EXPECT_GT(moves, 400);
  // The job ends with the return to its start: every move added up, arcs
  // included, comes back to 0 (and every arc ends on its circle).
  Pt at{0, 0};
  Trace(commands, false, &at);
  EXPECT_EQ(at.x, 0) << "thousandths of an inch away from the start";
  EXPECT_EQ(at.y, 0);
}

// Switches LC_NUMERIC to a locale built on the spot whose decimal separator
// is a comma, as in a French desktop session; false when it cannot be built.
bool UseCommaLocale(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder / "locale");
  std::ofstream(folder / "comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\n"
                                         "grouping -1\nEND LC_NUMERIC\n";
  std::ofstream(folder / "comma.cm") << "<code_set_name> COMMA\n<mb_cur_max> 1\n<mb_cur_min> 1\n"
                                        "CHARMAP\n<U002C> /x2c COMMA\n<U002E> /x2e FULL STOP\n"
                                        "END CHARMAP\n";
  const std::string command = "localedef -c -i '" + (folder / "comma.src").string() + "' -f '" +
                              (folder / "comma.cm").string() + "' '" +
                              (folder / "locale" / "comma").string() + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  setenv("LOCPATH", (folder / "locale").c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  unsetenv("LOCPATH");
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  return ok && std::string(buf) == "1,5";
}

TEST_F(CutTest, NumbersUseADecimalPointInEveryLocale) {
  if (!UseCommaLocale(folder / "comma")) {
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma could be made";
  }
  const std::string stream = FileJob(Gcode(true), [](NDecoupe& j) {
    j.MoveTo(12345, 0);
    j.LineTo(20000, 5000);
  });
  // The model record's resolution is read with its decimal point too.
  Record tangential = Gcode(true);
  tangential[10] = tangential[11] = "19.685";
  WriteModels({tangential});
  CCutInfo settings = PlainSettings();
  NDecoupe job(&settings, 10000, 1, 1, 0, 0);
  job.LoadCutterConfig();
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(stream, "G90\nG00X1.234Y0.000\nG01X2.000Y0.500\nG00X0.000Y0.000\nM2\n");
  EXPECT_EQ(job.m_resolutionX, 19.685);
}

}  // namespace
}  // namespace cutting::test::gcode_test
