/*
 * Measures how alike two closed outlines are by comparing their directions of travel leg by leg,
 * keeping the smallest difference over all start shifts and rotations. NormalisePaths rescales and
 * may drop entries of m_shapes, so it has to run before PrepareShapes, which builds m_shapeReps
 * and m_outer in the same order as that list. Scoring then turns each candidate contour into the
 * shared m_query and sweeps it with the shared heap, so one object handles one comparison at a
 * time. The glyph half decodes a vector font file into the same point and count arrays that
 * scoring takes.
 */
#include "fonts/outline_matching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "document/fonts.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "text/vlm_font.h"

namespace fonts {

// Slot 0 of the heap stays unused, so that the parent of slot k is k / 2; hence one entry beyond
// the capacity.
MatchingPolygone::MatchingPolygone() : m_heap(kHeapCapacity + 1) {
  m_query.legs.resize(kMaxLegs);
}

MatchingPolygone::~MatchingPolygone() = default;

double MatchingPolygone::Turn(double a, double ref) {
  while (a - ref < -M_PI) a += kTwoPi;
  while (a - ref >= M_PI) a -= kTwoPi;
  return a;
}

// Fills rep with one leg per distinct step of the closed run, the last point joined back to the
// first. The run must lie inside points and have at most kMaxLegs points, otherwise rep is left
// with no legs.
bool MatchingPolygone::PolygonToTurnRep(const std::vector<CPoint>& points, int first, int count, turnrep& rep) {
  rep.n = 0;
  rep.totalLength = 0;
  if (count > kMaxLegs || first < 0 || count < 0 || static_cast<std::size_t>(first) + count > points.size())
    return false;
  if (rep.legs.size() < static_cast<std::size_t>(kMaxLegs)) rep.legs.resize(kMaxLegs);
  // The turning function of a closed outline gains a full turn per round
  // only when it runs counterclockwise: a clockwise contour (a hole) is
  // walked the other way.
  double twiceArea = 0;
  // Shoelace sum: its sign gives the sense of the contour, negative for clockwise, and its size is
  // not used.
  for (int k = 0; k < count; ++k) {
    const CPoint& a = points[static_cast<std::size_t>(first + k)];
    const CPoint& b = points[static_cast<std::size_t>(first + (k + 1) % count)];
    twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  const bool reverse = twiceArea < 0;
  auto at = [&](int k) -> const CPoint& {
    return points[static_cast<std::size_t>(first + (reverse ? (count - 1 - k) : k))];
  };
  double previous = 0;
  int n = 0;
  for (int k = 0; k < count; ++k) {
    const CPoint& a = at(k);
    const CPoint& b = at((k + 1) % count);
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    // A repeated point (a contour closed on its own start) has no direction:
    // it makes no leg.
    if (dx == 0 && dy == 0) continue;
    Leg& leg = rep.legs[static_cast<std::size_t>(n++)];
    // Each direction is unwrapped against the leg before, so theta builds up along the contour
    // instead of jumping at pi. LegAngle relies on this when it adds a full turn per round.
    leg.theta = Turn(std::atan2(dy, dx), previous);
    previous = leg.theta;
    leg.length = std::sqrt(dx * dx + dy * dy);
    rep.totalLength += leg.length;
  }
  rep.n = n;
  // The starts need the complete length, so they take a second pass. Legs of 30, 10 and 60 units
  // start at 0, 0.3 and 0.4.
  double run = 0;
  for (int k = 0; k < n; ++k) {
    Leg& leg = rep.legs[static_cast<std::size_t>(k)];
    leg.s = rep.totalLength > 0 ? run / rep.totalLength : 0;
    run += leg.length;
  }
  return true;
}

// Leg numbers run on past the end of the outline: the integer quotient counts whole rounds and the
// remainder picks the leg. With four legs, leg 6 starts at 1 plus the start of leg 2. An empty
// outline answers a huge start.
double MatchingPolygone::LegStart(const turnrep& r, int i) const {
  if (r.n <= 0) return 999999999;
  return i / r.n + r.legs[static_cast<std::size_t>(i % r.n)].s;
}

double MatchingPolygone::LegAngle(const turnrep& r, int i) const {
  return kTwoPi * (i / r.n) + r.legs[static_cast<std::size_t>(i % r.n)].theta;
}

// Walks the leg starts of both outlines in merged order over one round, at shift 0. With d the
// angle of g minus that of f, ht0 becomes the integral of d squared, alpha the integral of d, and
// slope the rate at which ht0 changes as the start of f moves on.
void MatchingPolygone::InitValues(double& ht0, double& slope, double& alpha) {
  const turnrep& f = *m_f;
  const turnrep& g = *m_g;
  auto Sf = [&](int i) { return LegStart(f, i); };
  auto Sg = [&](int j) { return LegStart(g, j); };
  auto Tf = [&](int i) { return LegAngle(f, i); };
  auto Tg = [&](int j) { return LegAngle(g, j); };
  const double d0 = Tg(0) - Tf(0);
  // Both outlines start at 0, so the first strip begins on a start of g once f moves. It shrinks
  // with the shift if a leg start of f ends it, and keeps its width if one of g does.
  slope = Sf(1) <= Sg(1) ? -(d0 * d0) : 0;
  ht0 = 0;
  alpha = 0;
  double last = 0;
  int i = 1, j = 1;
  // There are f.n + g.n leg starts in (0, 1], but both outlines end at 1, so the last strip would
  // have no width and is left out.
  for (int step = 0; step < f.n + g.n - 1; ++step) {
    const double d = Tg(j - 1) - Tf(i - 1);
    if (Sg(j) >= Sf(i)) {
      const double len = Sf(i) - last;
      ht0 += len * d * d;
      alpha += len * d;
      // A strip that begins on a start of f and ends on one of g widens as f slides back, so its
      // squared difference adds to the slope. The mirrored case below narrows and subtracts;
      // strips bounded twice by the same outline keep their width.
      if (Sg(j) < Sf(i + 1)) {
        const double e = Tf(i) - Tg(j - 1);
        slope += e * e;
      }
      last = Sf(i);
      ++i;
    } else {
      const double len = Sg(j) - last;
      ht0 += len * d * d;
      alpha += len * d;
      if (Sf(i) <= Sg(j + 1)) {
        const double e = Tg(j) - Tf(i - 1);
        slope -= e * e;
      }
      last = Sg(j);
      ++j;
    }
  }
}

// Queues the shift t at which leg start i of f meets leg start j of g. Shifts beyond 1 are
// dropped, since one full round brings back the starting position.
void MatchingPolygone::AddEvent(int i, int j) {
  const double t = LegStart(*m_f, i) - LegStart(*m_g, j);
  if (t > 1) return;
  // The heap holds one event per leg of the shape; a full heap takes no more.
  if (m_heapSize >= kHeapCapacity) return;
  // Sift-up: later parents move down a level until the slot for t is found, which keeps the
  // earliest event in slot 1.
  int k = ++m_heapSize;
  while (k > 1 && t < m_heap[static_cast<std::size_t>(k / 2)].t) {
    m_heap[static_cast<std::size_t>(k)] = m_heap[static_cast<std::size_t>(k / 2)];
    k /= 2;
  }
  m_heap[static_cast<std::size_t>(k)] = Event{t, i, j};
}

// Takes the earliest event and sifts the last one down from the root into the gap. The heap must
// not be empty; the sweep tests this before each call.
MatchingPolygone::Event MatchingPolygone::NextEvent() {
  const Event top = m_heap[1];
  const Event last = m_heap[static_cast<std::size_t>(m_heapSize)];
  --m_heapSize;
  int k = 1;
  int child = 2;
  while (child <= m_heapSize) {
    if (child + 1 <= m_heapSize && m_heap[static_cast<std::size_t>(child + 1)].t < m_heap[static_cast<std::size_t>(child)].t)
      ++child;
    if (!(m_heap[static_cast<std::size_t>(child)].t < last.t)) break;
    m_heap[static_cast<std::size_t>(k)] = m_heap[static_cast<std::size_t>(child)];
    k = child;
    child = 2 * k;
  }
  if (m_heapSize >= 1) m_heap[static_cast<std::size_t>(k)] = last;
  return top;
}

// Pairs each leg start of g with the first leg start of f strictly beyond it, so every queued
// shift is positive. The index i carries on from one j to the next because the starts of g do not
// decrease.
void MatchingPolygone::InitEvents() {
  m_heapSize = 0;
  int i = 1;
  for (int j = 1; j <= m_g->n; ++j) {
    while (LegStart(*m_g, j) >= LegStart(*m_f, i)) ++i;
    AddEvent(i, j);
  }
}

// For a given shift the best rotation is the mean difference, which takes its square off the
// integral. Between two events hc0 is linear, and a linear function less a square is concave, so
// the minimum lies at an event or at shift 0 and no shift in between needs testing.
double MatchingPolygone::MinimiseOverShifts(double hc0, double slope, double alpha) {
  double minimum = hc0 - alpha * alpha;
  double last = 0;
  while (m_heapSize > 0) {
    const Event e = NextEvent();
    hc0 += (e.t - last) * slope;
    // Moving the start of f by t raises its mean angle by a full turn times t, so the mean
    // difference falls by as much.
    const double theta = alpha - kTwoPi * e.t;
    const double h = hc0 - theta * theta;
    if (h < minimum) minimum = h;
    // The two starts have just crossed, so the strip between them changes its pair of angles. The
    // slope is corrected by twice the product of the two turns, after hc0 has been advanced with
    // the old slope.
    slope += 2 * (LegAngle(*m_f, e.fi - 1) - LegAngle(*m_f, e.fi)) * (LegAngle(*m_g, e.gi - 1) - LegAngle(*m_g, e.gi));
    last = e.t;
    // The same start of g next meets the following start of f. Each event is thus replaced by at
    // most one, and the heap does not outgrow the leg count of g.
    AddEvent(e.fi + 1, e.gi);
  }
  return minimum;
}

double MatchingPolygone::DistanceBetween(const turnrep& f, const turnrep& g) {
  if (f.n <= 0 || g.n <= 0) return kNoPair;
  m_f = &f;
  m_g = &g;
  double ht0 = 0, slope = 0, alpha = 0;
  InitValues(ht0, slope, alpha);
  InitEvents();
  // Rounding can leave the minimum for equal outlines slightly below zero, which the square root
  // would turn into NaN.
  return std::sqrt(std::fabs(MinimiseOverShifts(ht0, slope, alpha)));
}

// With reuseQuery the points are ignored and the outline left in m_query by an earlier call is
// compared again. The refusal values lie far above real distances, so they lose against any usable
// contour. The shape number must be one prepared by PrepareShapes.
double MatchingPolygone::CompareContour(int shape, const std::vector<CPoint>& points, int first, int count,
                                        bool reuseQuery) {
  if (count > 7999) return kTooManyPoints;
  const turnrep& reference = m_shapeReps.at(static_cast<std::size_t>(shape));
  if (!reuseQuery && !PolygonToTurnRep(points, first, count, m_query)) return kTooManyPoints;
  if (m_query.totalLength < 100) return kTooShort;
  return DistanceBetween(m_query, reference);
}

// Pairs greedily: each shape in turn takes the nearest contour still free, of its own kind when
// kinds are given, so the order of the shapes can affect the result. Two shapes paired at 0.4 and
// 0.8 with two contours score 0.6. A shape left without a contour makes the whole score kNoPair.
double MatchingPolygone::Score(const std::vector<CPoint>& points, const std::vector<int>& counts, int contours,
                               const std::vector<std::uint8_t>* kinds) {
  contours = std::min<int>(contours, static_cast<int>(counts.size()));
  if (contours <= 0) return kNoPair;
  if (m_used.size() < static_cast<std::size_t>(contours)) m_used.resize(static_cast<std::size_t>(contours));
  std::fill(m_used.begin(), m_used.begin() + contours, 0);
  double sum = 0;
  for (std::size_t p = 0; p < m_shapeReps.size(); ++p) {
    double best = 0;
    int chosen = -1;
    int first = 0;
    for (int j = 0; j < contours; ++j) {
      const int count = counts[static_cast<std::size_t>(j)];
      const bool eligible = !m_used[static_cast<std::size_t>(j)] &&
                            (!kinds || (static_cast<std::size_t>(j) < kinds->size() && p < m_outer.size() &&
                                        (*kinds)[static_cast<std::size_t>(j)] == m_outer[p]));
      if (eligible && count >= 0 && static_cast<std::size_t>(first) + count <= points.size()) {
        const double d = CompareContour(static_cast<int>(p), points, first, count, false);
        if (chosen < 0 || d < best) {
          best = d;
          chosen = j;
        }
      }
      // The offset moves on for skipped contours too, because the points of all contours lie one
      // after the other.
      first += std::max(count, 0);
    }
    if (chosen < 0) return kNoPair;
    sum += best;
    m_used[static_cast<std::size_t>(chosen)] = 1;
  }
  return sum / contours;
}

double MatchingPolygone::ScoreContours(const std::vector<CPoint>& points, const std::vector<int>& counts,
                                       int contours) {
  return Score(points, counts, contours, nullptr);
}

double MatchingPolygone::ScoreContoursByKind(const std::vector<CPoint>& points, const std::vector<int>& counts,
                                             int contours, const std::vector<std::uint8_t>& kinds) {
  return Score(points, counts, contours, &kinds);
}

double MatchingPolygone::ScorePolygon(int contours, const std::vector<CPoint>& points, const std::vector<int>& counts) {
  if (points.empty()) return kNoCandidate;
  return ScoreContours(points, counts, contours);
}

int MatchingPolygone::CountTurnReversals() const {
  const turnrep& r = m_shapeReps.at(0);
  if (r.n < 2) return 0;
  int count = 0;
  double previous = r.legs[0].theta;
  bool rising = r.legs[0].theta < r.legs[1].theta;
  for (int k = 2; k < r.n; ++k) {
    const double c = r.legs[static_cast<std::size_t>(k)].theta;
    if (rising && c < previous && std::fabs(c - previous) > 0.01) {
      rising = false;
      ++count;
    } else if (!rising && c > previous && std::fabs(c - previous) > 0.01) {
      rising = true;
      ++count;
    }
    previous = c;
  }
  return count;
}

void MatchingPolygone::PrepareShapes() {
  m_areaTotal = -1;
  m_outer.clear();
  m_allClosed = 1;
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    m_shapes[i]->SnapStartToEnd();
    m_outer.push_back(m_shapes[i]->IsOuterContour(m_shapes, static_cast<int>(i)) ? 1 : 0);
  }
  // Assigning fresh entries discards the results of an earlier preparation and keeps one
  // representation per shape, even for a shape that yields no legs.
  m_shapeReps.assign(m_shapes.size(), turnrep{});
  for (std::size_t i = 0; i < m_shapes.size(); ++i) {
    EPath poly;
    // The flattening and the change of direction are done on a copy, so the shape keeps its
    // curves.
    poly.CopyFrom(m_shapes[i]);
    poly.ConvertToPolyline(1.0);
    poly.SetDirection(0);
    std::vector<CPoint> points = poly.m_points;
    // A closed polyline repeats its start at its end: one leg less.
    if (points.size() > 1 && points.front() == points.back()) points.pop_back();
    turnrep& rep = m_shapeReps[i];
    rep.legs.resize(kMaxLegs);
    if (!PolygonToTurnRep(points, 0, static_cast<int>(std::min<std::size_t>(points.size(), kMaxLegs)), rep)) rep.n = 0;
    double perimeter = 0;
    for (std::size_t k = 1; k < poly.m_points.size(); ++k) {
      const double dx = static_cast<double>(poly.m_points[k].x) - poly.m_points[k - 1].x;
      const double dy = static_cast<double>(poly.m_points[k].y) - poly.m_points[k - 1].y;
      perimeter += std::sqrt(dx * dx + dy * dy);
    }
    if (perimeter > 100) {
      if (!poly.EndsMeet()) m_allClosed = 0;
      // The area at a perimeter of 30 inches, in ten-thousandths of a square inch.
      const double f = 300000.0 / perimeter;
      double twice = 0;
      const std::size_t n = poly.m_points.size();
      for (std::size_t k = 0; k < n; ++k) {
        const CPoint& a = poly.m_points[k];
        const CPoint& b = poly.m_points[(k + 1) % n];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
      }
      const double area = std::fabs(twice) / 2 * f * f / 1e8;
      // The total stays at -1 as long as no shape has a perimeter above 100, which sets "no area
      // known" apart from a real area of 0.
      if (m_areaTotal < 0) m_areaTotal = 0;
      m_areaTotal += static_cast<int>(area * 10000);
    }
  }
  m_used.assign(m_shapes.size(), 0);
  m_areaTolerance = m_areaTotal * 0.18;
  m_scoredCount = 0;
}

// Scales each path on its own so that its larger side becomes 10000 units: 500 by 2000 gets the
// factor 5 and ends as 2500 by 10000. Paths of at most 100 units both ways leave the list. The
// return value is 1.0 in every case.
double MatchingPolygone::NormalisePaths() {
  // Runs from the end, so that erasing an entry does not move those still to be visited.
  for (std::size_t k = m_shapes.size(); k-- > 0;) {
    EPath* p = m_shapes[k];
    CRect b;
    p->GetBounds(&b, FALSE);
    const int height = std::abs(b.bottom - b.top), width = b.right - b.left;
    if (height <= 100 && width <= 100) {
      m_shapes.erase(m_shapes.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    const double factor = height > width ? 10000.0 / height : 10000.0 / width;
    p->Scale(b.left, std::min(b.top, b.bottom), factor, FALSE);
    p->RemoveShortSteps(55);
    p->RecalcBounds(1);
    p->GetBounds(&b, FALSE);
    // Dropping short steps can shrink a path, so its size is tested again on fresh bounds.
    if (std::abs(b.bottom - b.top) <= 100 && b.right - b.left <= 100)
      m_shapes.erase(m_shapes.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return 1.0;
}

CString MatchingPolygone::GetIndexFileName(const CString& fontPath) { return vlm::IndexPath(fontPath); }

// Loads the whole font and its index of glyph starts, counted in 16-bit words. The font begins
// with two little-endian words, whose absolute values are the first and last character codes.
// m_count stays 0 until everything has been read, so after a failure no code counts as present.
bool MatchingPolygone::OpenVlmFont(const CString& path) {
  m_fontBytes.clear();
  m_count = 0;
  std::error_code ec;
  const std::filesystem::path p = CDocFonts::VectorFontFile(path);
  const auto size = std::filesystem::file_size(p, ec);
  if (ec || size < 4 || size > vlm::kMaxFontBytes) return false;
  std::ifstream in(p, std::ios::binary);
  m_fontBytes.resize(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(m_fontBytes.data()), static_cast<std::streamsize>(size))) return false;
  auto word = [&](std::size_t at) { return static_cast<std::int16_t>(m_fontBytes[at] | (m_fontBytes[at + 1] << 8)); };
  m_first = std::abs(static_cast<int>(word(0)));
  // The last code is taken as at least 154, so a font starting at 32 needs no fewer than 123 index
  // entries.
  m_last = std::max(std::abs(static_cast<int>(word(2))), 154);
  const int count = m_last - m_first + 1;
  // The index holds 250 entries: a wider font is refused.
  if (count <= 0 || count > kIndexEntries) return false;
  std::ifstream index(CDocFonts::VectorFontFile(GetIndexFileName(path)), std::ios::binary);
  if (!index) return false;
  std::fill(m_index.begin(), m_index.end(), -1);
  for (int i = 0; i < count; ++i) {
    std::int32_t v;
    if (!index.read(reinterpret_cast<char*>(&v), 4)) return false;
    m_index[static_cast<std::size_t>(i)] = v;
  }
  m_count = count;
  return true;
}

// Fonts reaching code 156 or more take the character code as it is. Others go through the table
// and then a range check: with a last code of 154, 233 becomes 130, while 186 becomes 167, lies
// outside and ends as 32, for which ReadVlmGlyph gives no outline.
int MatchingPolygone::MapCharCode(int code) const {
  if (m_last >= 156) return code;
  static const int table[][2] = {
      {95, 167},  {186, 167}, {131, 159}, {132, 159}, {162, 152}, {255, 152}, {164, 142}, {196, 142}, {170, 166},
      {191, 168}, {192, 153}, {214, 153}, {197, 143}, {198, 146}, {202, 146}, {199, 128}, {200, 145}, {230, 145},
      {201, 144}, {207, 139}, {239, 139}, {209, 165}, {210, 149}, {242, 149}, {243, 149}, {212, 147}, {244, 147},
      {215, 158}, {216, 157}, {220, 154}, {224, 133}, {225, 160}, {226, 131}, {228, 132}, {229, 134}, {250, 134},
      {231, 135}, {232, 138}, {233, 130}, {234, 136}, {235, 137}, {236, 141}, {238, 140}, {241, 164}, {246, 148},
      {248, 155}, {249, 151}, {251, 150}, {252, 129}};
  int mapped = code;
  for (const auto& row : table)
    if (row[0] == code) {
      mapped = row[1];
      break;
    }
  if (mapped > m_last || mapped < m_first) return 32;
  return mapped;
}

int MatchingPolygone::GetGlyphOffset(int code) const {
  const int i = code - m_first;
  if (i < 0 || i >= m_count) return 0;
  const int v = m_index[static_cast<std::size_t>(i)];
  // A negative entry marks a character without its own start; the first glyph's offset stands in
  // for it.
  return v < 0 ? m_index[0] : v;
}

// Samples a curve of k control points and appends those more than 20 units from the last kept one,
// measured as the sum of both axis distances. lastKept and count are updated for the caller.
void MatchingPolygone::Flatten(const CPoint* ctrl, int k, CPoint& lastKept, std::vector<CPoint>& points, int& count) {
  int e1 = 0, e2 = 0, e3 = 0, l1 = 0, l2 = 0, l3 = 0;
  const int split = SCalcul::FindBezierSplit(ctrl, k, &e1, &e2, &e3, &l1, &l2, &l3, 1.0);
  // A split value of 40 gives 30 steps and one of 200 is held at 100, which keeps the samples
  // within the array.
  int steps = split < 0 ? 4 : static_cast<int>(split * 0.75);
  steps = std::clamp(steps, 4, 100);
  CPoint samples[105];
  SCalcul::EvalBezierPoints(ctrl, k, samples, steps);
  for (int s = 1; s < steps; ++s) {
    if (std::abs(samples[s].x - lastKept.x) + std::abs(samples[s].y - lastKept.y) > 20) {
      points.emplace_back(static_cast<std::int16_t>(samples[s].x), static_cast<std::int16_t>(samples[s].y));
      lastKept = samples[s];
      ++count;
    }
  }
}

// Reads the glyph as a stream of command words followed by coordinates: a move or a line takes 3
// words, a cubic curve 7 and the three-point curve 5. An unknown word is skipped alone, and
// coordinates past the end read as 0.
void MatchingPolygone::DecodeGlyph(int n, std::vector<CPoint>& points, std::vector<int>& counts) {
  CPoint current(0, 0);
  int count = 0;
  bool firstContour = true;
  auto at = [&](int i) { return i < n ? static_cast<int>(m_words[static_cast<std::size_t>(i)]) : 0; };
  for (int i = 0; i < n;) {
    const int w = m_words[static_cast<std::size_t>(i)];
    if (w == 29999 || w == 30000 || w == 30002) {
      // A contour's count is known when the next one starts, so it is stored at the following
      // move; the last one is stored after the loop.
      if (!firstContour) counts.push_back(count);
      count = 1;
      current = CPoint(at(i + 1), at(i + 2));
      points.push_back(current);
      firstContour = false;
      i += 3;
    } else if (w == 31000 || w == 31001 || w == 31003) {
      current = CPoint(at(i + 1), at(i + 2));
      points.push_back(current);
      ++count;
      i += 3;
    } else if (w == 32000 || w == 32001 || w == 28000) {
      const int k = w == 28000 ? 3 : 4;
      CPoint ctrl[4] = {current};
      for (int c = 1; c < k; ++c) ctrl[c] = CPoint(at(i + 2 * c - 1), at(i + 2 * c));
      CPoint kept = current;
      Flatten(ctrl, k, kept, points, count);
      current = ctrl[k - 1];
      i += 2 * k - 1;
    } else {
      ++i;
    }
  }
  counts.push_back(count);
}

void MatchingPolygone::ReadVlmGlyph(std::vector<CPoint>& points, std::vector<int>& counts, const CString& fontPath,
                                    unsigned char character) {
  // The arrays may already hold other outlines, so growth, not emptiness, shows whether a glyph
  // was found.
  const std::size_t before = points.size();
  if (OpenVlmFont(fontPath)) {
    const int code = MapCharCode(character);
    if (code == 32) return;
    const int i = code - m_first;
    long long n = 0;
    const long long fileWords = static_cast<long long>(m_fontBytes.size() / 2);
    if (i >= 0 && i < m_count) {
      const long long start = m_index[static_cast<std::size_t>(i)];
      // A glyph ends where the next one starts: entries 100 and 180 give 80 words. The last one
      // has no successor and runs to the end of the file.
      if (code == m_last || i + 1 >= m_count)
        n = fileWords > start ? fileWords - start : 0;
      else
        n = static_cast<long long>(m_index[static_cast<std::size_t>(i) + 1]) - start;
    }
    const long long offset = GetGlyphOffset(code);
    // Only words that lie in the file are read.
    if (n > 0 && n < 2000 && offset >= 0 && offset + n <= fileWords) {
      std::memcpy(m_words.data(), &m_fontBytes[static_cast<std::size_t>(2 * offset)], static_cast<std::size_t>(2 * n));
      DecodeGlyph(static_cast<int>(n), points, counts);
    }
  }
  if (points.size() == before) {
    for (const CPoint& p : {CPoint(0, 0), CPoint(0, 1000), CPoint(1000, 1000), CPoint(1000, 0), CPoint(0, 0)})
      points.push_back(p);
    counts.push_back(5);
  }
  m_fontBytes.clear();
}

}  // namespace fonts
