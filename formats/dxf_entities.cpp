// The DXF entity readers.
#include <algorithm>
#include <array>
#include <cmath>

#include "formats/dxf_read.h"
#include "formats/file_numbers.h"
#include "formats/format_services.h"
#include "geometry/scalcul.h"
#include "path/path.h"

using namespace dxf;

namespace {

constexpr double kPi = 3.14159265358979323846;

COLORREF Colour(int number) { return CFichierImp::PenColorFromIndex(number); }

// Converts to whole document units but hands the result back as a double, the type pieces store.
// False means the value does not fit, and out is then left untouched.
bool Trunc(double v, double& out)
{
    int i = 0;
    if (!DocUnitsTrunc(v, i))
        return false;
    out = i;
    return true;
}

bool Round(double v, double& out)
{
    int i = 0;
    if (!DocUnitsRound(v, i))
        return false;
    out = i;
    return true;
}

// A circle as a closed piece of two half arcs (exact as arcs).
void CirclePiece(Piece& p, double cx, double cy, double r)
{
    // Starts at the rightmost point, runs to the leftmost and back. One arc would not do, as its
    // start and end would be the same point and leave the sweep undefined.
    p.MoveTo(cx + r, cy);
    p.ArcTo(cx, cy, false, cx - r, cy);
    p.ArcTo(cx, cy, false, cx + r, cy);
    p.closed = true;
}

// The arc of a bulge from (x1, y1) to (x2, y2), both in document units:
// counter-clockwise for a positive bulge.  Nothing for a chord of 10 units
// or less (the outline then goes on from the earlier vertex).
bool AppendBulge(Piece& p, double x1, double y1, double x2, double y2, double bulge)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double d = std::hypot(dx, dy);
    // False tells PolylinePiece that nothing was added, so it must not advance its last point.
    if (d <= 10.0 || bulge == 0.0)
        return false;
    // Distance from the chord's middle to the centre, to its left.
    const double h = d * (1.0 - bulge * bulge) / (4.0 * bulge);
    // A bulge is the tangent of a quarter of the arc's angle. With a chord of 100 and a bulge of
    // 0.5, h is 37.5 and the radius 62.5; with a bulge of 1, h is 0 and the arc is a half circle
    // about the chord's middle. A negative bulge of the same size puts the centre on the other
    // side.
    const double cx = (x1 + x2) / 2 - dy / d * h;
    const double cy = (y1 + y2) / 2 + dx / d * h;
    double tcx = 0, tcy = 0;
    if (!Trunc(cx, tcx) || !Trunc(cy, tcy))
        return false;
    // The centre is cut to whole units, while the end point is passed as given so that the next
    // segment joins exactly.
    p.ArcTo(tcx, tcy, bulge < 0, x2, y2);
    return true;
}

struct Vertex {
    // The bulge belongs to the segment that leaves this vertex, not to the one that arrives.
    double x = 0, y = 0, bulge = 0;
};

// A polyline's piece from its vertices (document units, already rounded).
void PolylinePiece(Piece& p, const std::vector<Vertex>& v, bool closed)
{
    if (v.empty())
        return;
    p.MoveTo(v[0].x, v[0].y);
    double lastX = v[0].x, lastY = v[0].y;
    double lastBulge = v[0].bulge;
    // Each step draws the segment into vertex i with the bulge of the vertex before it, then keeps
    // the bulge of i for the next step.
    for (std::size_t i = 1; i < v.size(); ++i) {
        if (lastBulge != 0.0) {
            if (AppendBulge(p, lastX, lastY, v[i].x, v[i].y, lastBulge)) {
                lastX = v[i].x;
                lastY = v[i].y;
            }
        } else {
            p.LineTo(v[i].x, v[i].y);
            lastX = v[i].x;
            lastY = v[i].y;
        }
        lastBulge = v[i].bulge;
    }
    if (!closed)
        return;
    // In a closed outline the last vertex's bulge shapes the segment back to the first one.
    if (lastBulge != 0.0 && AppendBulge(p, lastX, lastY, v[0].x, v[0].y, lastBulge)) {
        lastX = v[0].x;
        lastY = v[0].y;
    }
    // When the closing arc was drawn, the last point equals the first and no line is added. A gap
    // of more than one unit gets a straight line; a smaller one is left to the closed flag.
    if (std::fabs(lastX - v[0].x) + std::fabs(lastY - v[0].y) > 1.0)
        p.LineTo(v[0].x, v[0].y);
    // A lone start point encloses nothing and stays open.
    p.closed = p.nodes.size() > 1;
}

// For an extrusion direction pointing down (a negative code 230) DXF reverses the X axis of the
// entity's plane, so negating x brings its points into world coordinates.
void MirrorX(Piece& p)
{
    Affine m;
    m.a = -1;
    TransformPiece(p, m);
}

// ---- splines ----

struct Pt {
    // In Blossom's input x and y are already multiplied by the weight w. Where a Pt serves as a
    // plain vector, w stays 1 and is ignored.
    double x = 0, y = 0, w = 1;
};

// The blossom of the span [knots[k], knots[k+1]] at the arguments (de Boor
// with one argument per level), in homogeneous coordinates.
Pt Blossom(int degree, int k, const std::vector<double>& knots, const std::vector<Pt>& ctrl, const double* args)
{
    // Holds degree + 1 points, which is why SplinePiece limits the degree to 15.
    std::array<Pt, 16> d;
    for (int j = 0; j <= degree; ++j)
        d[static_cast<std::size_t>(j)] = ctrl[static_cast<std::size_t>(j + k - degree)];
    for (int r = 1; r <= degree; ++r) {
        // Runs downwards so that d[j - 1] still holds the previous level's value when d[j] is
        // blended with it.
        for (int j = degree; j >= r; --j) {
            const double lo = knots[static_cast<std::size_t>(j + k - degree)];
            const double hi = knots[static_cast<std::size_t>(j + 1 + k - r)];
            // Repeated knots give an interval of no length; alpha 0 avoids dividing by it. For
            // degree 1 on a span 0..1, the argument 0.25 gives three quarters of the first point
            // and one quarter of the second.
            const double alpha = hi > lo ? (args[r - 1] - lo) / (hi - lo) : 0.0;
            Pt& a = d[static_cast<std::size_t>(j)];
            const Pt& b = d[static_cast<std::size_t>(j - 1)];
            a.x = (1 - alpha) * b.x + alpha * a.x;
            a.y = (1 - alpha) * b.y + alpha * a.y;
            a.w = (1 - alpha) * b.w + alpha * a.w;
        }
    }
    return d[static_cast<std::size_t>(degree)];
}

// The B-spline as Bezier pieces: exact for polynomial splines of degree 1 to
// 3 (lines, quadratics raised to cubics, cubics); rational splines and
// higher degrees are followed by short lines.
void SplinePiece(Piece& p, int degree, std::vector<double> knots, const std::vector<Pt>& ctrl)
{
    const int n = static_cast<int>(ctrl.size());
    if (n < 2)
        return;
    // A degree needs at least degree + 1 control points: three points with degree 3 are drawn with
    // degree 2. A knot list made for the old degree then has the wrong length and is replaced
    // below.
    degree = std::clamp(degree, 1, std::min(n - 1, 15));
    // Knots are used if there are exactly n + degree + 1 of them and they never decrease; Blossom
    // indexes them without checks of its own.
    bool valid = static_cast<int>(knots.size()) == n + degree + 1;
    for (std::size_t i = 1; valid && i < knots.size(); ++i)
        if (!(knots[i] >= knots[i - 1]) || !std::isfinite(knots[i]))
            valid = false;
    // The curve exists between knots[degree] and knots[n]; if that range is empty, no span would
    // be drawn at all.
    if (valid && !(knots[static_cast<std::size_t>(n)] > knots[static_cast<std::size_t>(degree)]))
        valid = false;
    if (!valid) {
        // Clamped and uniform.
        knots.clear();
        for (int i = 0; i <= degree; ++i)
            knots.push_back(0);
        for (int i = 1; i < n - degree; ++i)
            knots.push_back(i);
        for (int i = 0; i <= degree; ++i)
            knots.push_back(n - degree);
    }
    bool rational = false;
    for (const Pt& c : ctrl)
        if (std::fabs(c.w - ctrl[0].w) > 1e-12)
            rational = true;
    std::vector<Pt> h = ctrl;
    for (Pt& c : h) {
        c.x *= c.w;
        c.y *= c.w;
    }
    bool first = true;
    // The first point opens the piece. After that the piece already stands at the start of each
    // span, so a point passed with line false adds nothing.
    auto emitPoint = [&](const Pt& q, bool line) {
        const double x = q.w != 0 ? q.x / q.w : q.x, y = q.w != 0 ? q.y / q.w : q.y;
        if (first) {
            p.MoveTo(x, y);
            first = false;
        } else if (line) {
            p.LineTo(x, y);
        }
    };
    // Each k is one knot span, shaped by control points k - degree to k. Spans of no length, from
    // repeated knots, are skipped.
    for (int k = degree; k < n; ++k) {
        const double t0 = knots[static_cast<std::size_t>(k)], t1 = knots[static_cast<std::size_t>(k + 1)];
        if (!(t1 > t0))
            continue;
        if (rational || degree > 3) {
            // Lines short enough to follow the curve within a fraction of a
            // unit: one step for each 40 units along the span's control
            // points, 16 to 256, and no more than 65536 lines for the whole
            // spline beyond 16 a span.
            double along = 0;
            for (int j = k - degree; j < k; ++j)
                along += std::hypot(ctrl[static_cast<std::size_t>(j + 1)].x - ctrl[static_cast<std::size_t>(j)].x,
                                    ctrl[static_cast<std::size_t>(j + 1)].y - ctrl[static_cast<std::size_t>(j)].y);
            // With 100 spans the limit is 256 steps each; with 10000 spans 65536 / n falls to
            // about 6 and the floor of 16 applies.
            const double most = std::clamp(65536.0 / (n - degree), 16.0, 256.0);
            // A control polygon 4000 units long gives 100 steps. A length that is not finite falls
            // back to 16, as casting it to int would be undefined.
            const int steps = std::isfinite(along) ? static_cast<int>(std::clamp(std::ceil(along / 40.0), 16.0, most)) : 16;
            // Later spans begin at step 1, since step 0 repeats the end of the span before.
            for (int s = first ? 0 : 1; s <= steps; ++s) {
                const double t = t0 + (t1 - t0) * s / steps;
                double args[16];
                // With all arguments equal, the blossom is the curve point at t.
                for (int a = 0; a < degree; ++a)
                    args[a] = t;
                emitPoint(Blossom(degree, k, knots, h, args), true);
            }
            continue;
        }
        std::array<Pt, 4> b;
        // Bezier control point j is the blossom with degree - j arguments at the span's start and
        // j at its end; for a cubic, point 1 uses t0, t0, t1.
        for (int j = 0; j <= degree; ++j) {
            double args[3];
            for (int a = 0; a < degree; ++a)
                args[a] = a < degree - j ? t0 : t1;
            b[static_cast<std::size_t>(j)] = Blossom(degree, k, knots, h, args);
        }
        emitPoint(b[0], false);
        if (degree == 1) {
            p.LineTo(b[1].x, b[1].y);
        } else if (degree == 2) {
            // Raises the quadratic to a cubic by going two thirds of the way from each end to the
            // middle point: (0,0), (30,60), (60,0) gives the handles (20,40) and (40,40).
            p.CurveTo(b[0].x + 2.0 / 3 * (b[1].x - b[0].x), b[0].y + 2.0 / 3 * (b[1].y - b[0].y),
                      b[2].x + 2.0 / 3 * (b[1].x - b[2].x), b[2].y + 2.0 / 3 * (b[1].y - b[2].y), b[2].x, b[2].y);
        } else {
            p.CurveTo(b[1].x, b[1].y, b[2].x, b[2].y, b[3].x, b[3].y);
        }
    }
}

// The direction at each end of a curve through the points when the file
// gives none: from the chords about the end point, those beyond the ends
// extended straight (Akima's five-point estimate).
// Answers a unit vector, or (0, 0) when the points give no direction.
Pt EndDirection(const std::vector<Pt>& f, bool atEnd)
{
    // Needs at least three points, as q[2] and q[n - 1] must be real chords; FitPiece calls it
    // just in that case.
    const std::size_t n = f.size() - 1;  // chords q[1] .. q[n]
    std::vector<Pt> q(n + 3);
    for (std::size_t k = 1; k <= n; ++k)
        q[k] = Pt{f[k].x - f[k - 1].x, f[k].y - f[k - 1].y, 1};
    // Continues the chord sequence in a straight line: after b and then a comes 2a - b.
    auto extend = [](const Pt& a, const Pt& b) { return Pt{2 * a.x - b.x, 2 * a.y - b.y, 1}; };
    q[0] = extend(q[1], q[2]);
    q[n + 1] = extend(q[n], q[n - 1]);
    q[n + 2] = extend(q[n + 1], q[n]);
    auto cross = [](const Pt& a, const Pt& b) { return std::fabs(a.x * b.y - a.y * b.x); };
    // Weights of the chords on either side of the end point.
    const std::size_t k = atEnd ? n : 0;
    // Each weight is the area spanned by two neighbouring chords, which is 0 when they are
    // parallel.
    const double v1 = cross(atEnd ? q[k - 1] : extend(q[0], q[1]), q[k]);
    const double v2 = cross(q[k + 1], q[k + 2]);
    // For the points (0,0), (10,0), (10,10) the start chords are (20,-10) and (10,0), both weights
    // are 100, and the blend (15,-5) becomes the direction (0.949, -0.316). Collinear points have
    // no weights and take the plain middle.
    const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    Pt t{(1 - alpha) * q[k].x + alpha * q[k + 1].x, (1 - alpha) * q[k].y + alpha * q[k + 1].y, 1};
    const double len = std::hypot(t.x, t.y);
    if (!(len > 0) || !std::isfinite(len))
        return Pt{0, 0, 1};
    return Pt{t.x / len, t.y / len, 1};
}

// A spline given by its fit points only: the cubic through the points with
// its parameter running along the chords between them and the given end
// directions (unit vectors, estimated when (0, 0)), as CAD programs draw it;
// one cubic segment from each point to the next.
void FitPiece(Piece& p, std::vector<Pt> f, Pt startDir, Pt endDir)
{
    // Points repeated one after the other give no chord.
    f.erase(std::unique(f.begin(), f.end(), [](const Pt& a, const Pt& b) { return a.x == b.x && a.y == b.y; }),
            f.end());
    // Fewer than two distinct points draw nothing, and the piece stays without nodes.
    if (f.size() < 2)
        return;
    p.MoveTo(f[0].x, f[0].y);
    const std::size_t n = f.size() - 1;
    // Two points and no direction define just a straight line.
    if (n == 1 && startDir.x == 0 && startDir.y == 0 && endDir.x == 0 && endDir.y == 0) {
        p.LineTo(f[1].x, f[1].y);
        return;
    }
    auto unit = [](Pt d) {
        const double len = std::hypot(d.x, d.y);
        return len > 0 && std::isfinite(len) ? Pt{d.x / len, d.y / len, 1} : Pt{0, 0, 1};
    };
    startDir = unit(startDir);
    endDir = unit(endDir);
    // The estimate needs two chords or more; with a single chord, or an estimate that gave
    // nothing, the chord's own direction is used further down.
    if (n >= 2 && startDir.x == 0 && startDir.y == 0)
        startDir = EndDirection(f, false);
    if (n >= 2 && endDir.x == 0 && endDir.y == 0)
        endDir = EndDirection(f, true);
    auto chordDir = [&](std::size_t i) { return unit(Pt{f[i + 1].x - f[i].x, f[i + 1].y - f[i].y, 1}); };
    if (startDir.x == 0 && startDir.y == 0)
        startDir = chordDir(0);
    if (endDir.x == 0 && endDir.y == 0)
        endDir = chordDir(n - 1);
    // The chord lengths are all above 0 because repeated points were removed; the system below
    // divides by them.
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i)
        h[i] = std::hypot(f[i + 1].x - f[i].x, f[i + 1].y - f[i].y);
    // The derivatives at the points (per unit of chord length): the ends
    // given, the others from the continuity of the second derivative, a
    // tridiagonal system solved from the first point on.
    std::vector<Pt> d(n + 1);
    d[0] = startDir;
    d[n] = endDir;
    if (n >= 2) {
        const std::size_t m = n - 1;  // unknowns d[1] .. d[n - 1]
        std::vector<double> diag(m), upper(m), lower(m);
        std::vector<Pt> rhs(m);
        // Row j states, for inner point i = j + 1: h[i] * d[i-1] + 2 * (h[i-1] + h[i]) * d[i] +
        // h[i-1] * d[i+1] = rhs. On a straight line with chords of 10 both sides come to 60 along
        // the line.
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = j + 1;
            lower[j] = h[i];
            diag[j] = 2 * (h[i - 1] + h[i]);
            upper[j] = h[i - 1];
            const double a = h[i] / h[i - 1], b = h[i - 1] / h[i];
            rhs[j] = Pt{3 * (a * (f[i].x - f[i - 1].x) + b * (f[i + 1].x - f[i].x)),
                        3 * (a * (f[i].y - f[i - 1].y) + b * (f[i + 1].y - f[i].y)), 1};
        }
        // The end derivatives are known, so their terms move to the right-hand side, leaving just
        // the inner points unknown. With one inner point both corrections fall on the same row.
        rhs[0].x -= lower[0] * d[0].x;
        rhs[0].y -= lower[0] * d[0].y;
        rhs[m - 1].x -= upper[m - 1] * d[n].x;
        rhs[m - 1].y -= upper[m - 1] * d[n].y;
        // Forward elimination without exchanging rows: each diagonal entry is twice the sum of its
        // neighbours, so no pivot reaches 0.
        for (std::size_t j = 1; j < m; ++j) {
            const double w = lower[j] / diag[j - 1];
            diag[j] -= w * upper[j - 1];
            rhs[j].x -= w * rhs[j - 1].x;
            rhs[j].y -= w * rhs[j - 1].y;
        }
        // Back substitution from the last row; d[j + 2] was solved in the step before.
        for (std::size_t j = m; j-- > 0;) {
            Pt v = rhs[j];
            if (j + 1 < m) {
                v.x -= upper[j] * d[j + 2].x;
                v.y -= upper[j] * d[j + 2].y;
            }
            d[j + 1] = Pt{v.x / diag[j], v.y / diag[j], 1};
        }
    }
    // A cubic's handles lie a third of the chord length along the derivative at each end: with a
    // chord of 30 and the direction (1, 0), 10 units to the right of the start.
    for (std::size_t i = 0; i < n; ++i)
        p.CurveTo(f[i].x + h[i] / 3 * d[i].x, f[i].y + h[i] / 3 * d[i].y, f[i + 1].x - h[i] / 3 * d[i + 1].x,
                  f[i + 1].y - h[i] / 3 * d[i + 1].y, f[i + 1].x, f[i + 1].y);
}

// Appends the code point to Windows-1252 text ('?' when it has none).
void AppendCodePoint(std::string& out, unsigned cp)
{
    // Encodes the code point as UTF-8 and leaves the mapping to the code page to CString: U+00E9
    // becomes C3 A9 and then one byte.
    std::string utf8;
    if (cp < 0x80) {
        utf8.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back('?');
        return;
    }
    out += CString::FromUtf8(utf8).str();
}

// The text of a TEXT or MTEXT value: control codes (%%d, %%p, %%c, %%%,
// %%nnn, \U+XXXX) made characters; UTF-8 (files of 2007 and later) or the
// Windows code page otherwise.
std::string DecodeText(const std::string& raw, bool utf8)
{
    // UTF-8 is converted first, so the loop works on single bytes and the characters it adds, such
    // as 0xB0 for the degree sign, are in the same code page.
    const std::string base = utf8 ? CString::FromUtf8(raw).str() : raw;
    std::string out;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const char c = base[i];
        // A "%%" at the very end has no letter after it and is copied as it stands.
        if (c == '%' && i + 2 < base.size() && base[i + 1] == '%') {
            const char k = base[i + 2];
            switch (k) {
            case 'd':
            case 'D':
                out.push_back(static_cast<char>(0xB0));
                i += 2;
                continue;
            case 'p':
            case 'P':
                out.push_back(static_cast<char>(0xB1));
                i += 2;
                continue;
            case 'c':
            case 'C':
                out.push_back(static_cast<char>(0xD8));
                i += 2;
                continue;
            case '%':
                out.push_back('%');
                i += 2;
                continue;
            case 'u':
            case 'U':
            case 'o':
            case 'O':
                i += 2;  // underline and overline switches
                continue;
            default:
                if (k >= '0' && k <= '9') {
                    int value = 0, digits = 0;
                    std::size_t j = i + 2;
                    // Takes up to three digits, so "%%065" gives the character 65, "A". Afterwards
                    // i stays on the last digit because the for loop steps past it.
                    while (j < base.size() && digits < 3 && base[j] >= '0' && base[j] <= '9') {
                        value = value * 10 + (base[j] - '0');
                        ++j;
                        ++digits;
                    }
                    out.push_back(static_cast<char>(value & 0xFF));
                    i = j - 1;
                    continue;
                }
                // An unknown letter is no control code: the first percent sign is copied and the
                // rest is read as plain text.
                break;
            }
        }
        // The sequence is seven characters long, "\U+" and four hex digits. If one of those is not
        // a hex digit, the backslash is copied and the text stays as written.
        if (c == '\\' && i + 7 <= base.size() && base.compare(i, 3, "\\U+") == 0) {
            unsigned cp = 0;
            bool hex = true;
            for (std::size_t j = i + 3; j < i + 7; ++j) {
                const char h = base[j];
                cp <<= 4;
                if (h >= '0' && h <= '9')
                    cp |= static_cast<unsigned>(h - '0');
                else if (h >= 'a' && h <= 'f')
                    cp |= static_cast<unsigned>(h - 'a' + 10);
                else if (h >= 'A' && h <= 'F')
                    cp |= static_cast<unsigned>(h - 'A' + 10);
                else
                    hex = false;
            }
            if (hex) {
                AppendCodePoint(out, cp);
                i += 6;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// The paragraphs of an MTEXT value without its formatting codes.
std::vector<std::string> MTextParagraphs(const std::string& raw)
{
    // Starts with one empty paragraph, so lines.back() is valid from the first character on.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '{' || c == '}')
            continue;
        // A backslash that ends the text has no code after it and is kept as a character.
        if (c != '\\' || i + 1 >= raw.size()) {
            lines.back().push_back(c);
            continue;
        }
        const char k = raw[++i];
        switch (k) {
        case 'P':
            lines.emplace_back();
            break;
        case '\\':
        case '{':
        case '}':
            lines.back().push_back(k);
            break;
        case '~':
            lines.back().push_back(' ');
            break;
        case 'U':
            // The backslash was consumed above; putting it back lets DecodeText recognise \U+XXXX
            // later.
            lines.back() += "\\U";  // left for the character decoding
            break;
        // These switches take no argument. Without their own case, the default branch would drop
        // the text up to the next ';'.
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k':
            break;
        default: {
            // A formatting code with an argument up to ';'.
            const auto end = raw.find(';', i);
            if (end == std::string::npos)
                i = raw.size();
            else
                i = end;
            break;
        }
        }
    }
    return lines;
}

}  // namespace

CString CDxf::Reader::TextValue() const { return CString(DecodeText(value, utf8)); }

std::unique_ptr<Piece> CDxf::Reader::ReadLine()
{
    auto p = std::make_unique<Piece>();
    // A borrowed pointer to the piece under construction; ownership passes to the caller on
    // return.
    currentPiece = p.get();
    int colour = 0;
    double v[4] = {0, 0, 0, 0};
    bool have[4] = {false, false, false, false};
    bool mirror = false;
    // Stops on the 0 pair that opens the next entity. That pair stays current, so the caller must
    // act on it before calling Next() again; the other readers here do the same.
    while (Next() && code != 0) {
        switch (code) {
        case 62: colour = Int(); break;
        case 10: v[0] = Real(); have[0] = true; break;
        case 20: v[1] = Real(); have[1] = true; break;
        case 11: v[2] = Real(); have[2] = true; break;
        case 21: v[3] = Real(); have[3] = true; break;
        case 230: mirror = Real() < 0; break;
        default: break;
        }
    }
    (void)mirror;  // a line's points are in world coordinates
    double q[4];
    // A missing coordinate is not taken as 0: the line comes back as a piece without nodes, as it
    // does when a value is out of range.
    for (int i = 0; i < 4; ++i)
        if (!have[i] || !Trunc(v[i] * scale, q[i]))
            return p;
    p->SetPen(Colour(colour));
    p->MoveTo(q[0], q[1]);
    p->LineTo(q[2], q[3]);
    return p;
}

std::unique_ptr<Piece> CDxf::Reader::ReadArc(Group& group)
{
    auto p = std::make_unique<Piece>();
    currentPiece = p.get();
    // Kept apart from the piece's pen because a full turn builds a separate piece that needs the
    // colour again.
    int lastColour = 1;
    double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0;
    bool haveA0 = false, haveA1 = false, mirror = false;
    while (Next() && code != 0) {
        switch (code) {
        case 62:
            lastColour = Int();
            p->SetPen(Colour(lastColour));
            break;
        case 10: cx = Real(); break;
        case 20: cy = Real(); break;
        case 40: r = Real(); break;
        case 50: a0 = Real(); haveA0 = true; break;
        case 51: a1 = Real(); haveA1 = true; break;
        case 230: mirror = Real() < 0; break;
        default: break;
        }
    }
    if (!haveA0 || !haveA1 || !(r > 0))
        return p;
    double sweep = a1 - a0;
    // Brings a negative sweep into a positive turn: from 350 to 10 degrees, -340 becomes 20.
    if (sweep < 0)
        sweep += 360.0 * std::ceil(-sweep / 360.0);
    const double scx = cx * scale, scy = cy * scale, sr = r * scale;
    // Written as a negated comparison so that a radius that is not a number is refused too.
    if (!std::isfinite(scx) || !std::isfinite(scy) || !(std::fabs(sr) <= kMaxDocCoordinate))
        return p;
    // A full turn has the same start and end point and cannot be one arc. The circle goes to the
    // group and is counted here, and the returned piece stays empty.
    if (sweep >= 360.0) {
        double l, b, rt, t;
        if (!Round((cx - r) * scale, l) || !Round((cx + r) * scale, rt) || !Round((cy - r) * scale, b) ||
            !Round((cy + r) * scale, t))
            return p;
        auto circle = std::make_unique<Piece>();
        circle->SetPen(Colour(lastColour));
        CirclePiece(*circle, (l + rt) / 2, (b + t) / 2, (rt - l) / 2);
        if (mirror)
            MirrorX(*circle);
        group.AddPiece(std::move(circle));
        ++dxf.m_report.entities;
        return p;
    }
    const double s = SCalcul::DegToRad(a0), e = SCalcul::DegToRad(a0 + sweep), m = (s + e) / 2;
    const double sx = scx + sr * std::cos(s), sy = scy + sr * std::sin(s);
    const double mx = scx + sr * std::cos(m), my = scy + sr * std::sin(m);
    const double ex = scx + sr * std::cos(e), ey = scy + sr * std::sin(e);
    // Ends within 10 units of each other give no arc; equal start and end angles fall under this
    // as well.
    if (SCalcul::DistanceD(sx, sy, ex, ey) <= 10.0)
        return p;
    double tsx, tsy, tcx, tcy, tex, tey;
    if (!Trunc(sx, tsx) || !Trunc(sy, tsy) || !Trunc(scx, tcx) || !Trunc(scy, tcy) || !Trunc(ex, tex) ||
        !Trunc(ey, tey))
        return p;
    p->MoveTo(tsx, tsy);
    // The direction is worked out from the start, middle and end points before they are cut to
    // whole units, as the cutting could distort a small arc.
    p->ArcTo(tcx, tcy, SCalcul::IsClockwiseTurn(sx, sy, mx, my, ex, ey) != 0, tex, tey);
    if (mirror)
        MirrorX(*p);
    return p;
}

void CDxf::Reader::ReadCircle(Group& group)
{
    int colour = 1;
    double cx = 0, cy = 0, r = 0;
    bool mirror = false;
    while (Next() && code != 0) {
        switch (code) {
        case 62: colour = Int(); break;
        case 10: cx = Real(); break;
        case 20: cy = Real(); break;
        case 40: r = Real(); break;
        case 230: mirror = Real() < 0; break;
        default: break;
        }
    }
    // Negated so that a radius that is not a number is refused along with 0 and negative ones.
    if (!(r > 0))
        return;
    double l, b, rt, t;
    // The four edges are rounded, and the centre and radius derived from them: edges at 0 and 5001
    // give a centre and radius of 2500.5, so the circle's extent stays on whole units.
    if (!Round((cx - r) * scale, l) || !Round((cx + r) * scale, rt) || !Round((cy - r) * scale, b) ||
        !Round((cy + r) * scale, t))
        return;
    auto circle = std::make_unique<Piece>();
    circle->SetPen(Colour(colour));
    CirclePiece(*circle, (std::min(l, rt) + std::max(l, rt)) / 2, (std::min(b, t) + std::max(b, t)) / 2,
                std::fabs(rt - l) / 2);
    if (mirror)
        MirrorX(*circle);
    group.AddPiece(std::move(circle));
    ++dxf.m_report.entities;
}

std::unique_ptr<Piece> CDxf::Reader::ReadPolyline()
{
    auto p = std::make_unique<Piece>();
    currentPiece = p.get();
    int flags = 0;
    bool mirror = false;
    // The header, up to the first entity (normally a VERTEX).
    while (Next() && code != 0) {
        if (code == 62)
            p->SetPen(Colour(Int()));
        else if (code == 70)
            flags = Int();
        else if (code == 230)
            mirror = Real() < 0;
    }
    // Meshes and polyface meshes hold no outline.
    const bool mesh = (flags & (16 | 64)) != 0;
    std::vector<Vertex> vertices;
    // Declared outside the loop, so a vertex that omits a coordinate keeps the previous vertex's
    // value, while bulge and flags start afresh.
    double x = 0, y = 0;
    // Each pass ends on the next 0 pair; any entity other than a VERTEX, normally SEQEND, ends the
    // outline and is left for the caller.
    while (IsCode0("VERTEX")) {
        double bulge = 0;
        int vflags = 0;
        bool good = true;
        while (Next() && code != 0) {
            switch (code) {
            case 62:
                // A piece has one pen, so a vertex's colour recolours the whole outline and the
                // last one given wins.
                if (currentPiece)
                    currentPiece->SetPen(Colour(Int()));
                break;
            case 10: x = Real(); break;
            case 20: y = Real(); break;
            case 42: bulge = Real(); break;
            case 70: vflags = Int(); break;
            default: break;
            }
        }
        // The vertices of a mesh are still read through, so that the caller does not meet them as
        // entities of their own.
        if (mesh || (vflags & 16))
            continue;  // spline frame points are not on the outline
        Vertex v;
        good = Round(x * scale, v.x) && Round(y * scale, v.y);
        v.bulge = bulge;
        // A vertex out of range is left out, and the outline runs on between its neighbours.
        if (good)
            vertices.push_back(v);
    }
    PolylinePiece(*p, vertices, (flags & 1) != 0);
    if (mirror)
        MirrorX(*p);
    return p;
}

std::unique_ptr<Piece> CDxf::Reader::ReadLwPolyline()
{
    auto p = std::make_unique<Piece>();
    currentPiece = p.get();
    int flags = 0;
    bool mirror = false;
    std::vector<Vertex> vertices;
    // Runs parallel to vertices and marks those whose x and y both fit; they are filtered after
    // reading so that codes 20 and 42 still reach the vertex they belong to.
    std::vector<bool> good;
    while (Next() && code != 0) {
        switch (code) {
        case 62: p->SetPen(Colour(Int())); break;
        case 70: flags = Int(); break;
        case 230: mirror = Real() < 0; break;
        // Vertices are not separate entities here: code 10 opens a new one, and the 20 and 42 that
        // follow fill in the latest.
        case 10: {
            Vertex v;
            good.push_back(Round(Real() * scale, v.x));
            vertices.push_back(v);
            break;
        }
        case 20:
            if (!vertices.empty() && !Round(Real() * scale, vertices.back().y))
                good.back() = false;
            break;
        case 42:
            if (!vertices.empty())
                vertices.back().bulge = Real();
            break;
        default: break;
        }
    }
    std::vector<Vertex> kept;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (good[i])
            kept.push_back(vertices[i]);
    PolylinePiece(*p, kept, (flags & 1) != 0);
    if (mirror)
        MirrorX(*p);
    return p;
}

std::unique_ptr<Piece> CDxf::Reader::ReadSpline()
{
    auto p = std::make_unique<Piece>();
    currentPiece = p.get();
    int flags = 0, degree = 3;
    std::vector<double> knots, weights;
    std::vector<Pt> control, fit;
    Pt startDir{0, 0, 1}, endDir{0, 0, 1};
    // One control or fit point out of range refuses the whole spline, as leaving a point out would
    // bend the curve elsewhere and upset the knot count.
    bool controlOk = true;
    while (Next() && code != 0) {
        switch (code) {
        case 62: p->SetPen(Colour(Int())); break;
        case 70: flags = Int(); break;
        case 71: degree = Int(); break;
        case 40:
            // The limits of a million bound the memory a damaged file can claim.
            if (knots.size() < 1'000'000)
                knots.push_back(Real());
            break;
        case 41:
            if (weights.size() < 1'000'000)
                weights.push_back(Real());
            break;
        case 10: {
            Pt c;
            // The conversion stands before && so that it runs, and stores its result, even after
            // an earlier failure.
            controlOk = Trunc(Real() * scale, c.x) && controlOk;
            if (control.size() < 1'000'000)
                control.push_back(c);
            break;
        }
        case 20:
            if (!control.empty())
                controlOk = Trunc(Real() * scale, control.back().y) && controlOk;
            break;
        case 11: {
            Pt f;
            controlOk = Round(Real() * scale, f.x) && controlOk;
            if (fit.size() < 1'000'000)
                fit.push_back(f);
            break;
        }
        case 21:
            if (!fit.empty())
                controlOk = Round(Real() * scale, fit.back().y) && controlOk;
            break;
        // The directions at the ends of a curve through fit points.
        case 12: startDir.x = Real(); break;
        // The end directions are not scaled, because FitPiece reduces them to unit vectors.
        case 22: startDir.y = Real(); break;
        case 13: endDir.x = Real(); break;
        case 23: endDir.y = Real(); break;
        default: break;
        }
    }
    if (!controlOk)
        return p;
    // Weights count when there is one for each control point; otherwise all keep the default 1. A
    // weight of 0 or less, or one that is not finite, becomes 1.
    if (weights.size() == control.size())
        for (std::size_t i = 0; i < control.size(); ++i)
            control[i].w = weights[i] > 0 && std::isfinite(weights[i]) ? weights[i] : 1.0;
    // Control points take precedence, being the exact curve; fit points serve when fewer than two
    // control points are given.
    if (control.size() >= 2)
        SplinePiece(*p, degree, knots, control);
    else
        FitPiece(*p, fit, startDir, endDir);
    // The closed flag is honoured when the ends really meet, within one unit in x and in y.
    if ((flags & 1) && p->nodes.size() > 1 && std::fabs(p->FirstX() - p->LastX()) <= 1 &&
        std::fabs(p->FirstY() - p->LastY()) <= 1)
        p->closed = true;
    return p;
}

std::unique_ptr<Piece> CDxf::Reader::ReadEllipse()
{
    auto p = std::make_unique<Piece>();
    currentPiece = p.get();
    // The major axis is a vector from the centre, and the default parameters 0 to 2 pi describe
    // the whole ellipse.
    double cx = 0, cy = 0, mx = 0, my = 0, ratio = 1, t0 = 0, t1 = 2 * kPi;
    bool down = false;
    while (Next() && code != 0) {
        switch (code) {
        case 62: p->SetPen(Colour(Int())); break;
        case 10: cx = Real(); break;
        case 20: cy = Real(); break;
        case 11: mx = Real(); break;
        case 21: my = Real(); break;
        case 40: ratio = Real(); break;
        case 41: t0 = Real(); break;
        case 42: t1 = Real(); break;
        case 230: down = Real() < 0; break;
        default: break;
        }
    }
    cx *= scale;
    cy *= scale;
    mx *= scale;
    my *= scale;
    const double length = std::hypot(mx, my);
    if (!(length > 0) || !(ratio > 0) || length > kMaxDocCoordinate || std::fabs(cx) > kMaxDocCoordinate ||
        std::fabs(cy) > kMaxDocCoordinate || ratio > 1e6 || std::fabs(t0) > 1e6 || std::fabs(t1) > 1e6)
        return p;
    // The minor axis, a quarter turn from the major one about the extrusion.
    const double nx = down ? my * ratio : -my * ratio;
    const double ny = down ? -mx * ratio : mx * ratio;
    double sweep = t1 - t0;
    if (sweep <= 0)
        sweep += 2 * kPi * std::ceil((-sweep + 1e-12) / (2 * kPi));
    const bool whole = sweep >= 2 * kPi - 1e-9;
    if (whole)
        sweep = 2 * kPi;
    // Pieces span at most an eighth of a turn, 8 for the whole ellipse. The small deduction keeps
    // rounding error from adding a ninth.
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 4) - 1e-9)));
    const double step = sweep / pieces;
    // Handle length for an arc of one step on the unit circle, about 0.265 for 45 degrees.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    // Carries a point of the unit circle onto the ellipse through its two axis vectors. Bezier
    // curves keep their shape under such a map, so the handles can be computed on the circle.
    auto map = [&](double u, double v, double& x, double& y) {
        x = cx + u * mx + v * nx;
        y = cy + u * my + v * ny;
    };
    double x, y;
    map(std::cos(t0), std::sin(t0), x, y);
    p->MoveTo(x, y);
    for (int i = 0; i < pieces; ++i) {
        const double a = t0 + step * i, b = a + step;
        double x1, y1, x2, y2, x3, y3;
        map(std::cos(a) - k * std::sin(a), std::sin(a) + k * std::cos(a), x1, y1);
        map(std::cos(b) + k * std::sin(b), std::sin(b) - k * std::cos(b), x2, y2);
        map(std::cos(b), std::sin(b), x3, y3);
        p->CurveTo(x1, y1, x2, y2, x3, y3);
    }
    if (whole) {
        // Sets the last end point exactly onto the first, removing the rounding left by the sines
        // and cosines.
        p->nodes.back().x[2] = p->FirstX();
        p->nodes.back().y[2] = p->FirstY();
        p->closed = true;
    }
    return p;
}

// Serves TEXT, MTEXT (multiline) and ATTRIB (attribute). Several group codes mean different things
// in each, so the two switches decide how codes 11, 21, 70, 71, 73 and 74 are taken.
void CDxf::Reader::ReadText(Group& group, bool multiline, bool attribute)
{
    std::string raw, chunks;
    int colour = 1, flags = 0, halign = 0, valign = 0, attach = 1;
    bool hidden = false;
    double x = 0, y = 0, ax = 0, ay = 0, height = 0, rotation = 0, width = 1.0, oblique = 0;
    double dirX = 0, dirY = 0;
    bool haveAlign = false;
    while (Next() && code != 0) {
        switch (code) {
        case 1: raw = value; break;
        case 3:
            if (chunks.size() < 1'000'000)
                chunks += value;
            break;
        case 62: colour = Int(); break;
        case 10: x = Real(); break;
        case 20: y = Real(); break;
        case 11:
            if (multiline)
                dirX = Real();
            else {
                ax = Real();
                haveAlign = true;
            }
            break;
        case 21:
            if (multiline)
                dirY = Real();
            else
                ay = Real();
            break;
        case 40: height = Real(); break;
        case 50: rotation = Real(); break;
        case 41:
            if (!multiline)
                width = Real();
            break;
        case 51: oblique = Real(); break;
        case 71:
            if (multiline)
                attach = Int();
            else
                flags = Int();
            break;
        case 72:
            if (!multiline)
                halign = Int();
            break;
        // An attribute's vertical alignment is code 74 (its 73 is the
        // length of its field), and bit 1 of its code 70 hides it.
        case 73:
            if (!multiline && !attribute)
                valign = Int();
            break;
        case 74:
            if (attribute)
                valign = Int();
            break;
        case 70:
            if (attribute)
                hidden = (Int() & 1) != 0;
            break;
        default: break;
        }
    }
    if (multiline)
        raw = chunks + raw;
    if (raw.empty() || hidden)
        return;
    // The text height in inches, at 10000 document units to the inch: a height of 0.2 at a scale
    // of 10000 gives 0.2.
    const double sizeInches = height * scale / 10000.0;
    if (!(sizeInches >= 0) || sizeInches > 10000)
        return;
    double px = 0, py = 0;
    if (!Trunc(x * scale, px) || !Trunc(y * scale, py))
        return;
    double anchorX = px, anchorY = py;
    // Aligned texts (other than left on the base line) hang from their
    // alignment point.
    const bool aligned = !multiline && haveAlign && (halign != 0 || valign != 0) && halign != 3 && halign != 5;
    // Alignments 3 and 5 run between two points and stay at the insertion point, so the second
    // point is not needed for them.
    if (aligned && (!Trunc(ax * scale, anchorX) || !Trunc(ay * scale, anchorY)))
        return;
    // A direction vector takes the place of the rotation angle in MTEXT.
    if (multiline && (dirX != 0 || dirY != 0))
        rotation = SCalcul::RadToDeg(std::atan2(dirY, dirX));
    const std::vector<std::string> lines =
        multiline ? MTextParagraphs(raw) : std::vector<std::string>{raw};
    const FormatTextFont font = CurrentTextFont();
    const double lineStep = 1.667 * height * scale;
    // Horizontal and vertical placement: 0 left / base, 1 centre / middle,
    // 2 right / top, as fractions of the box.
    int hpos = 0, vpos = 0;
    if (multiline) {
        // Attachment points count 1 to 9 by rows from the top left: 5 gives the centre in both
        // directions, 8 the bottom centre.
        hpos = (attach - 1) % 3;
        vpos = attach <= 3 ? 2 : attach <= 6 ? 1 : 0;
    } else if (aligned) {
        hpos = halign == 1 || halign == 4 ? 1 : halign == 2 ? 2 : 0;
        vpos = halign == 4 || valign == 2 ? 1 : valign == 3 ? 2 : 0;
    }
    const double totalHeight = multiline ? lineStep * (static_cast<double>(lines.size()) - 1) : 0.0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Decoded after the split into paragraphs, so a brace that comes from a character code is
        // not taken for formatting.
        const CString chars(DecodeText(lines[i], utf8));
        // An empty paragraph makes no element but still takes up its line, as the position below
        // depends on i.
        if (chars.IsEmpty())
            continue;
        SElem* text = MakeTextElement(chars, sizeInches, 0, 0, font, true);
        if (!text)
            return;  // no text element in this program
        // Frees the element on an early return; the group takes it over at the end of the loop.
        std::unique_ptr<SElem> owned(text);
        text->SetPenColor(Colour(colour), 0);
        CRect b;
        text->GetBounds(&b, 0);
        int l = std::min(ElemLeft(b), ElemRight(b));
        int bo = std::min(ElemBottom(b), ElemTop(b));
        // The width factor stretches from the left edge: 100..300 with a factor of 1.5 becomes
        // 100..400. The bounds are read again because the placement needs the new size.
        if (width != 1.0 && width > 0 && width < 1000) {
            const int r = std::max(ElemLeft(b), ElemRight(b)), t = std::max(ElemBottom(b), ElemTop(b));
            int nr = 0;
            if (!DocUnitsTrunc(l + (static_cast<double>(r) - l) * width, nr))
                return;
            text->SetScaledBounds(l, bo, nr, t, width, 1.0, 0);
            text->GetBounds(&b, 0);
            l = std::min(ElemLeft(b), ElemRight(b));
            bo = std::min(ElemBottom(b), ElemTop(b));
        }
        const int w = std::abs(ElemRight(b) - ElemLeft(b)), h = std::abs(ElemTop(b) - ElemBottom(b));
        // hpos counts half widths: a right-aligned text 400 wide starts 400 left of its anchor.
        double tx = anchorX - hpos * w / 2.0;
        double ty = anchorY - vpos * h / 2.0;
        // Three lines with a step of 1000 and a height of 600, centred on the anchor, have their
        // bottoms at 700, -300 and -1300, so the block reaches from 1300 to -1300. Hung from the
        // top the first bottom is at -600; standing on the anchor the last is at 0.
        if (multiline)
            ty = anchorY - lineStep * static_cast<double>(i) + (vpos == 2 ? -h : vpos == 1 ? totalHeight / 2 - h / 2.0
                                                                                            : totalHeight);
        text->Move(l, bo, static_cast<int>(tx), static_cast<int>(ty));
        text->GetBounds(&b, 0);
        if (flags == 2) {
            const int mid = (ElemLeft(b) + ElemRight(b)) / 2;
            text->Mirror(mid, ElemBottom(b), mid, ElemTop(b), 1, 0);
        } else if (flags == 4) {
            MirrorTextChars(text);
        }
        if (oblique != 0 && std::isfinite(oblique)) {
            text->GetBounds(&b, 0);
            RotateTextChars(text, std::min(ElemLeft(b), ElemRight(b)), std::max(ElemBottom(b), ElemTop(b)),
                            SCalcul::DegToRad(oblique));
        }
        // Turns about the anchor after placement, so all lines of a paragraph text turn together
        // as one block.
        if (rotation != 0 && std::isfinite(rotation) && std::fabs(rotation) < 1e6)
            text->Rotate(static_cast<int>(anchorX), static_cast<int>(anchorY), SCalcul::DegToRad(rotation));
        text->RecalcBounds(1);
        group.AddElement(owned.release());
    }
    // Counts the text once, however many lines it made.
    ++dxf.m_report.entities;
}

void CDxf::Reader::ReadInsert(Group& group)
{
    auto ref = std::make_unique<PendingInsert>();
    double x = 0, y = 0, sx = 1, sy = 1, rot = 0, colStep = 0, rowStep = 0;
    int cols = 1, rows = 1;
    bool mirror = false;
    while (Next() && code != 0) {
        switch (code) {
        // The upper-case form of the name, so that letter case does not matter when the block is
        // looked up.
        case 2: ref->name = upper; break;
        case 10: x = Real(); break;
        case 20: y = Real(); break;
        case 41: sx = Real(); break;
        case 42: sy = Real(); break;
        case 50: rot = Real(); break;
        case 70: cols = Int(); break;
        case 71: rows = Int(); break;
        case 44: colStep = Real(); break;
        case 45: rowStep = Real(); break;
        case 230: mirror = Real() < 0; break;
        default: break;
        }
    }
    if (ref->name.empty())
        return;
    double px = 0, py = 0;
    // Limits written as negated comparisons also refuse values that are not numbers. A scale of 0
    // would flatten the block to nothing.
    if (!Trunc(x * scale, px) || !Trunc(y * scale, py) || !(std::fabs(sx) < 1e6) || !(std::fabs(sy) < 1e6) ||
        !(std::fabs(rot) < 1e9) || sx == 0 || sy == 0)
        return;
    ref->place.px = px;
    ref->place.py = py;
    ref->place.sx = sx;
    ref->place.sy = sy;
    ref->place.angle = SCalcul::DegToRad(rot);
    ref->place.mirrorX = mirror;
    // A count of 0 or less still places one copy, and the upper limit bounds a damaged file.
    ref->columns = std::clamp(cols, 1, 10000);
    ref->rows = std::clamp(rows, 1, 10000);
    // An unusable step becomes 0, which puts the copies on top of one another rather than dropping
    // the insert.
    ref->columnStep = std::isfinite(colStep * scale) && std::fabs(colStep * scale) < kMaxDocCoordinate ? colStep * scale : 0;
    ref->rowStep = std::isfinite(rowStep * scale) && std::fabs(rowStep * scale) < kMaxDocCoordinate ? rowStep * scale : 0;
    // The reference alone is stored, with its placement and grid; the block's content is not
    // touched here, so this reader does not need the block to be known.
    Group::Child child;
    child.insert = std::move(ref);
    group.children.push_back(std::move(child));
    ++dxf.m_report.entities;
}
