// The DXF reader: pairs, sections, blocks and insertions, chaining.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "document/doc.h"
#include "elements/services.h"
#include "formats/dxf_read.h"
#include "formats/file_numbers.h"
#include "path/arc_start.h"
#include "path/path.h"

namespace dxf {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two points meet when both coordinate differences are at most this.
constexpr double kMeet = 25.0;

bool Meets(double x1, double y1, double x2, double y2)
{
    return std::fabs(x1 - x2) <= kMeet && std::fabs(y1 - y2) <= kMeet;
}

int RoundUnit(double v)
{
    int out = 0;
    return DocUnitsRound(v, out) ? out : (v < 0 ? -static_cast<int>(kMaxDocCoordinate) : static_cast<int>(kMaxDocCoordinate));
}

}  // namespace

void Piece::MoveTo(double x, double y)
{
    Node n;
    n.kind = kNodeMove;
    n.x[0] = x;
    n.y[0] = y;
    nodes.push_back(n);
}

void Piece::LineTo(double x, double y)
{
    Node n;
    n.kind = kNodeLine;
    n.x[0] = x;
    n.y[0] = y;
    nodes.push_back(n);
}

void Piece::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    Node n;
    n.kind = kNodeBezier;
    n.x[0] = x1;
    n.y[0] = y1;
    n.x[1] = x2;
    n.y[1] = y2;
    n.x[2] = x3;
    n.y[2] = y3;
    nodes.push_back(n);
}

void Piece::ArcTo(double cx, double cy, bool cw, double ex, double ey)
{
    Node n;
    n.kind = kNodeArc;
    n.x[0] = cx;
    n.y[0] = cy;
    n.cw = cw;
    n.x[2] = ex;
    n.y[2] = ey;
    nodes.push_back(n);
}

void Piece::Reverse()
{
    if (nodes.empty())
        return;
    std::deque<Node> out;
    Node start;
    start.kind = kNodeMove;
    start.x[0] = LastX();
    start.y[0] = LastY();
    out.push_back(start);
    for (std::size_t i = nodes.size() - 1; i >= 1; --i) {
        const Node& n = nodes[i];
        const double px = nodes[i - 1].EndX(), py = nodes[i - 1].EndY();
        Node r = n;
        switch (n.kind) {
        case kNodeLine:
        case kNodeMove:
            r.x[0] = px;
            r.y[0] = py;
            break;
        case kNodeBezier:
            r.x[0] = n.x[1];
            r.y[0] = n.y[1];
            r.x[1] = n.x[0];
            r.y[1] = n.y[0];
            r.x[2] = px;
            r.y[2] = py;
            break;
        case kNodeArc:
            r.cw = !n.cw;
            r.x[2] = px;
            r.y[2] = py;
            break;
        default:
            break;
        }
        out.push_back(r);
    }
    nodes.swap(out);
}

void Piece::ArcsToCurves()
{
    std::deque<Node> out;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.kind != kNodeArc || i == 0) {
            out.push_back(n);
            continue;
        }
        const double sx = nodes[i - 1].EndX(), sy = nodes[i - 1].EndY();
        const double cx = n.x[0], cy = n.y[0], ex = n.x[2], ey = n.y[2];
        const double r0 = std::hypot(sx - cx, sy - cy), r1 = std::hypot(ex - cx, ey - cy);
        if (r0 <= 0 || r1 <= 0) {
            Node l;
            l.kind = kNodeLine;
            l.x[0] = ex;
            l.y[0] = ey;
            out.push_back(l);
            continue;
        }
        const double a0 = std::atan2(sy - cy, sx - cx);
        double a1 = std::atan2(ey - cy, ex - cx);
        if (!n.cw) {
            while (a1 <= a0 + 1e-12)
                a1 += 2 * kPi;
        } else {
            while (a1 >= a0 - 1e-12)
                a1 -= 2 * kPi;
        }
        const double sweep = a1 - a0;
        const int count = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 4) - 1e-9)));
        const double step = sweep / count;
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        for (int j = 0; j < count; ++j) {
            const double t0 = a0 + step * j, t1 = t0 + step;
            const double ra = r0 + (r1 - r0) * j / count, rb = r0 + (r1 - r0) * (j + 1) / count;
            Node c;
            c.kind = kNodeBezier;
            c.x[0] = cx + ra * (std::cos(t0) - k * std::sin(t0));
            c.y[0] = cy + ra * (std::sin(t0) + k * std::cos(t0));
            c.x[1] = cx + rb * (std::cos(t1) + k * std::sin(t1));
            c.y[1] = cy + rb * (std::sin(t1) - k * std::cos(t1));
            c.x[2] = j + 1 == count ? ex : cx + rb * std::cos(t1);
            c.y[2] = j + 1 == count ? ey : cy + rb * std::sin(t1);
            out.push_back(c);
        }
    }
    nodes.swap(out);
}

EPath* Piece::Materialize() const
{
    auto* p = new EPath();
    if (hasPen)
        p->SetPenColor(pen, 0);
    p->m_kinds.reserve(nodes.size());
    p->m_points.reserve(nodes.size() * 2);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        p->m_kinds.push_back(n.kind);
        switch (n.kind) {
        case kNodeMove:
        case kNodeLine:
            p->m_points.emplace_back(RoundUnit(n.x[0]), RoundUnit(n.y[0]));
            break;
        case kNodeBezier:
            for (int i = 0; i < 3; ++i)
                p->m_points.emplace_back(RoundUnit(n.x[i]), RoundUnit(n.y[i]));
            break;
        case kNodeArc: {
            CPoint centre(RoundUnit(n.x[0]), RoundUnit(n.y[0]));
            CPoint end(RoundUnit(n.x[2]), RoundUnit(n.y[2]));
            // A half turn (the halves of a circle): its end is the start
            // mirrored through the whole-unit centre, so that both lie on
            // one circle whatever half unit the centre was rounded from.
            // Rounded on their own, a circle of an odd number of units
            // across ended a unit off its start, and reading the saved
            // drawing pushed the second half's start out by that unit.
            if (i > 0 && !p->m_points.empty()) {
                const double sx = nodes[i - 1].EndX(), sy = nodes[i - 1].EndY();
                const double r = std::hypot(sx - n.x[0], sy - n.y[0]);
                if (r > 0 && std::hypot(sx + n.x[2] - 2 * n.x[0], sy + n.y[2] - 2 * n.y[0]) <= 1e-9 * r + 1e-6) {
                    const CPoint start = p->m_points.back();
                    const CPoint mirrored(2 * centre.x - start.x, 2 * centre.y - start.y);
                    if (std::abs(mirrored.x - end.x) <= 2 && std::abs(mirrored.y - end.y) <= 2)
                        end = mirrored;
                }
            }
            // A whole-unit centre that leaves the start where it is when the
            // drawing is saved and read again; a start that ends a line may
            // move now instead.
            if (!p->m_points.empty()) {
                const int before = p->m_kinds.size() >= 2 ? p->m_kinds[p->m_kinds.size() - 2] : kNodeMove;
                KeepRefittedArcOnReading(p->m_points.back(), before == kNodeLine || before == kNodeMove, centre,
                                         n.cw ? 1 : 0, end);
            }
            p->m_points.push_back(centre);
            p->m_points.emplace_back(n.cw ? 1 : 0, 0);
            p->m_points.push_back(end);
            break;
        }
        default:
            break;
        }
    }
    p->m_closed = closed ? 1 : 0;
    p->RecalcBounds(1);
    return p;
}

bool Affine::IsSimilarity() const
{
    const double n1 = a * a + b * b, n2 = c * c + d * d, dot = a * c + b * d;
    const double tol = 1e-9 * std::max(1.0, std::max(n1, n2));
    return std::fabs(n1 - n2) <= tol && std::fabs(dot) <= tol;
}

Affine Affine::Then(const Affine& first) const
{
    Affine r;
    r.a = a * first.a + c * first.b;
    r.b = b * first.a + d * first.b;
    r.c = a * first.c + c * first.d;
    r.d = b * first.c + d * first.d;
    r.e = a * first.e + c * first.f + e;
    r.f = b * first.e + d * first.f + f;
    return r;
}

void TransformPiece(Piece& piece, const Affine& m)
{
    if (!m.IsSimilarity())
        piece.ArcsToCurves();
    const bool flip = m.Det() < 0;
    for (Node& n : piece.nodes) {
        switch (n.kind) {
        case kNodeMove:
        case kNodeLine:
            m.Apply(n.x[0], n.y[0]);
            break;
        case kNodeBezier:
            for (int i = 0; i < 3; ++i)
                m.Apply(n.x[i], n.y[i]);
            break;
        case kNodeArc:
            m.Apply(n.x[0], n.y[0]);
            m.Apply(n.x[2], n.y[2]);
            if (flip)
                n.cw = !n.cw;
            break;
        default:
            break;
        }
    }
}

Affine Placement::ToAffine() const
{
    const double cs = std::cos(angle), sn = std::sin(angle);
    Affine m;
    m.a = cs * sx;
    m.b = sn * sx;
    m.c = -sn * sy;
    m.d = cs * sy;
    m.e = px - (m.a * bx + m.c * by);
    m.f = py - (m.b * bx + m.d * by);
    if (mirrorX) {
        m.a = -m.a;
        m.c = -m.c;
        m.e = -m.e;
    }
    return m;
}

void Group::AddPiece(std::unique_ptr<Piece> p)
{
    Child c;
    c.piece = std::move(p);
    children.push_back(std::move(c));
}

void Group::AddElement(SElem* e)
{
    Child c;
    c.element.reset(e);
    children.push_back(std::move(c));
}

std::unique_ptr<Group> Group::Clone() const
{
    auto g = std::make_unique<Group>();
    for (const Child& c : children) {
        Child n;
        if (c.piece) {
            n.piece = std::make_unique<Piece>();
            n.piece->pen = c.piece->pen;
            n.piece->hasPen = c.piece->hasPen;
            n.piece->nodes = c.piece->nodes;
            n.piece->closed = c.piece->closed;
        } else if (c.element) {
            n.element.reset(c.element->Clone());
            if (!n.element)
                continue;
        } else if (c.group) {
            n.group = c.group->Clone();
        } else if (c.insert) {
            n.insert = std::make_unique<PendingInsert>(*c.insert);
        }
        g->children.push_back(std::move(n));
    }
    return g;
}

long long Group::Weight() const
{
    long long weight = 1;
    for (const Child& c : children) {
        if (c.piece || c.element)
            ++weight;
        else if (c.group)
            weight += c.group->Weight();
    }
    return weight;
}

void Group::ForEachLeaf(const std::function<void(Piece*, SElem*)>& fn)
{
    for (Child& c : children) {
        if (c.piece)
            fn(c.piece.get(), nullptr);
        else if (c.element)
            fn(nullptr, c.element.get());
        else if (c.group)
            c.group->ForEachLeaf(fn);
    }
}

void Group::Build(std::vector<SElem*>& out)
{
    std::vector<SElem*> made;
    for (Child& c : children) {
        if (c.piece) {
            if (!c.piece->Empty())
                made.push_back(c.piece->Materialize());
        } else if (c.element) {
            c.element->Select(0);
            made.push_back(c.element.release());
        } else if (c.group) {
            c.group->Build(made);
        }
    }
    children.clear();
    if (made.empty())
        return;
    ElemGroupMaker maker = GetElemGroupMaker();
    if (!maker) {
        out.insert(out.end(), made.begin(), made.end());
        return;
    }
    if (SElem* group = maker(0, made))
        out.push_back(group);
    for (SElem* left : made)
        delete left;  // a maker that took nothing
}

void PlaceGroup(Group& group, const Placement& place)
{
    const Affine m = place.ToAffine();
    group.ForEachLeaf([&](Piece* piece, SElem* element) {
        if (piece) {
            TransformPiece(*piece, m);
            return;
        }
        if (!element)
            return;
        // Other elements (texts) through their own operations: scaled from
        // the lower-left corner of their box, carried to where the map puts
        // that corner, turned about it.
        CRect b;
        element->GetBounds(&b, 0);
        const int l = std::min(ElemLeft(b), ElemRight(b)), r = std::max(ElemLeft(b), ElemRight(b));
        const int bo = std::min(ElemBottom(b), ElemTop(b)), t = std::max(ElemBottom(b), ElemTop(b));
        const double fx = std::fabs(place.sx), fy = std::fabs(place.sy);
        if (fx != 1.0 || fy != 1.0) {
            const int nr = RoundUnit(l + (r - l) * fx), nt = RoundUnit(bo + (t - bo) * fy);
            element->SetScaledBounds(l, bo, nr, nt, fx, fy, 0);
        }
        double kx = l, ky = bo;
        m.Apply(kx, ky);
        const int tx = RoundUnit(kx), ty = RoundUnit(ky);
        element->Move(l, bo, tx, ty);
        const double angle = place.mirrorX ? kPi - place.angle : place.angle;
        if (angle != 0.0 && std::isfinite(angle))
            element->Rotate(tx, ty, std::fmod(angle + 4 * kPi, 2 * kPi));
    });
}

}  // namespace dxf

using namespace dxf;

// ---------------------------------------------------------------------------
// Pairs

bool CDxf::Reader::Next()
{
    auto readLine = [this](std::string& line) {
        line.clear();
        int c = in.Get();
        if (c < 0)
            return false;
        while (c >= 0 && c != '\n') {
            if (line.size() < 65536)
                line.push_back(static_cast<char>(c));
            c = in.Get();
        }
        return true;
    };
    auto trim = [](std::string& s) {
        std::size_t a = 0, b = s.size();
        while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r'))
            ++a;
        while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
            --b;
        s = s.substr(a, b - a);
    };
    std::string codeLine;
    if (!readLine(codeLine) || !readLine(value)) {
        ok = false;
        code = -1;
        value.clear();
        upper.clear();
        return false;
    }
    trim(codeLine);
    trim(value);
    bool numeric = !codeLine.empty();
    for (std::size_t i = 0; i < codeLine.size(); ++i)
        if (!(codeLine[i] >= '0' && codeLine[i] <= '9') && !(i == 0 && codeLine[i] == '-'))
            numeric = false;
    bool okCode = true;
    code = numeric ? ParseIntPrefix(codeLine, &okCode) : -1;
    if (!okCode)
        code = -1;
    upper = value;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    if ((code == 67 || code == 60) && value == "1")
        paperSpace = true;
    else if (code == 8)
        layer = upper;
    ok = true;
    ++dxf.m_report.pairs;
    return true;
}

double CDxf::Reader::Real()
{
    bool good = true;
    const double v = ParseDoublePrefix(value, &good);
    if (!good) {
        ++dxf.m_report.refusedNumbers;
        return 0.0;
    }
    return v;
}

int CDxf::Reader::Int()
{
    bool good = true;
    const int v = ParseIntPrefix(value, &good);
    if (!good)
        ++dxf.m_report.refusedNumbers;
    return v;
}

void CDxf::Reader::Skip()
{
    ++dxf.m_report.skipped;
    while (Next()) {
        if (code == 0 && (CDxf::IsEntityKeyword(upper) || upper == "EOF"))
            return;
    }
}

// ---------------------------------------------------------------------------
// The walk

namespace {

// The caption of the progress window of a long read.
constexpr unsigned kStrReadingDxf = 95202;

// Inches per drawing unit of $INSUNITS (0 when the code names no length).
double InchesPerUnit(int units)
{
    switch (units) {
    case 1: return 1.0;
    case 2: return 12.0;
    case 3: return 63360.0;
    case 4: return 1.0 / 25.4;
    case 5: return 1.0 / 2.54;
    case 6: return 1000.0 / 25.4;
    case 7: return 1000000.0 / 25.4;
    case 8: return 1e-6;
    case 9: return 1e-3;
    case 10: return 36.0;
    case 11: return 1e-7 / 25.4;
    case 12: return 1e-6 / 25.4;
    case 13: return 1e-3 / 25.4;
    case 14: return 100.0 / 25.4;
    case 15: return 10000.0 / 25.4;
    case 16: return 100000.0 / 25.4;
    default: return 0.0;
    }
}

}  // namespace

void CDxf::Reader::ReadHeader()
{
    std::string variable;
    // A drawing that names no unit ($INSUNITS absent or 0) but says it is
    // metric ($MEASUREMENT 1) is in millimetres, as CAD programs that leave
    // the unit unnamed draw it; otherwise in inches.
    bool unitNamed = false, metric = false;
    Next();
    while (ok && !IsCode0("ENDSEC") && !IsCode0("EOF")) {
        if (code == 9) {
            variable = upper;
        } else if (variable == "$INSUNITS" && code == 70) {
            const double inches = InchesPerUnit(Int());
            unitNamed = inches > 0;
            scale = inches > 0 ? 10000.0 * inches : 10000.0;
        } else if (variable == "$MEASUREMENT" && code == 70) {
            metric = Int() == 1;
        } else if (variable == "$ACADVER" && code == 1) {
            // AC1021 (2007) and later keep their texts in UTF-8.
            utf8 = upper.size() >= 6 && upper.compare(0, 2, "AC") == 0 && upper.substr(2) >= "1021";
        }
        Next();
    }
    if (!unitNamed)
        scale = metric ? 10000.0 / 25.4 : 10000.0;
    dxf.m_report.unitScale = scale;
}

void CDxf::Reader::ReadTables()
{
    Next();
    while (ok && !IsCode0("ENDSEC") && !IsCode0("EOF")) {
        if (!IsCode0("LAYER")) {
            Next();
            continue;
        }
        std::string name;
        int flags = 0, colour = 7;
        while (Next() && code != 0) {
            if (code == 2)
                name = upper;
            else if (code == 70)
                flags = Int();
            else if (code == 62)
                colour = Int();
        }
        // Frozen (flag 1) or turned off (a negative colour number).
        if (!name.empty() && ((flags & 1) != 0 || colour < 0) && hiddenLayers.size() < 100000)
            hiddenLayers.insert(name);
    }
}

void CDxf::Reader::Walk()
{
    Next();
    while (ok) {
        if (IsCode0("EOF")) {
            dxf.m_report.endOfFile = true;
            break;
        }
        if (code == 2 && upper == "HEADER") {
            ReadHeader();
            continue;
        }
        if (code == 2 && upper == "TABLES") {
            ReadTables();
            continue;
        }
        if (code == 2 && upper == "BLOCKS") {
            ReadBlocks();
            if (ok && !IsCode0("EOF"))
                Next();
            continue;
        }
        if (code == 2 && upper == "ENTITIES") {
            Next();
            ReadEntities(*topGroup, "ENDSEC");
            if (ok && !IsCode0("EOF"))
                Next();
            continue;
        }
        Next();
    }
}

void CDxf::Reader::ReadBlocks()
{
    Next();
    while (ok && !IsCode0("ENDSEC") && !IsCode0("EOF")) {
        if (IsCode0("BLOCK")) {
            ReadBlock();
            continue;
        }
        Next();
    }
}

void CDxf::Reader::ReadBlock()
{
    Block block;
    block.group = std::make_unique<Group>();
    Next();
    // The block's own pairs, up to its first entity.
    while (ok && code != 0) {
        if (code == 2)
            block.name = upper;
        else if (code == 10)
            block.bx = Real();
        else if (code == 20)
            block.by = Real();
        Next();
    }
    ReadEntities(*block.group, "ENDBLK");
    // The pairs of ENDBLK itself.
    if (IsCode0("ENDBLK"))
        Next();
    while (ok && code != 0)
        Next();
    if (block.group->Empty() || block.name.empty())
        return;
    int bx = 0, by = 0;
    if (!DocUnitsTrunc(block.bx * scale, bx) || !DocUnitsTrunc(block.by * scale, by))
        return;
    block.bx = bx;
    block.by = by;
    blocks.push_back(std::move(block));
}

void CDxf::Reader::ReadEntities(Group& group, const char* endWord)
{
    std::unique_ptr<Piece> running;
    auto finish = [&group](std::unique_ptr<Piece>& p) {
        if (!p || p->nodes.size() < 2) {
            p.reset();
            return;
        }
        if (p->nodes.size() > 2 && Meets(p->FirstX(), p->FirstY(), p->LastX(), p->LastY())) {
            if (p->FirstX() != p->LastX() || p->FirstY() != p->LastY())
                p->LineTo(p->FirstX(), p->FirstY());
            p->closed = true;
        }
        group.AddPiece(std::move(p));
    };
    auto chain = [&](std::unique_ptr<Piece> n) {
        if (!n || n->Empty())
            return;
        ++dxf.m_report.entities;
        if (n->closed) {
            // A closed outline stays whole: nothing is chained to it.
            group.AddPiece(std::move(n));
            return;
        }
        if (!running) {
            running = std::move(n);
            return;
        }
        Piece& a = *running;
        if (Meets(a.LastX(), a.LastY(), n->FirstX(), n->FirstY())) {
            n->nodes.pop_front();
            a.nodes.insert(a.nodes.end(), n->nodes.begin(), n->nodes.end());
        } else if (Meets(a.LastX(), a.LastY(), n->LastX(), n->LastY())) {
            n->Reverse();
            n->nodes.pop_front();
            a.nodes.insert(a.nodes.end(), n->nodes.begin(), n->nodes.end());
        } else if (Meets(a.FirstX(), a.FirstY(), n->FirstX(), n->FirstY())) {
            n->Reverse();
            a.nodes.pop_front();
            for (auto it = n->nodes.rbegin(); it != n->nodes.rend(); ++it)
                a.nodes.push_front(*it);
            std::swap(a.pen, n->pen);
            std::swap(a.hasPen, n->hasPen);
        } else if (Meets(a.FirstX(), a.FirstY(), n->LastX(), n->LastY())) {
            a.nodes.pop_front();
            for (auto it = n->nodes.rbegin(); it != n->nodes.rend(); ++it)
                a.nodes.push_front(*it);
            std::swap(a.pen, n->pen);
            std::swap(a.hasPen, n->hasPen);
        } else {
            finish(running);
            running = std::move(n);
        }
    };
    while (ok && !IsCode0(endWord) && !IsCode0("EOF")) {
        if (code != 0) {
            Next();
            continue;
        }
        if (upper == "ENDSEC" || upper == "ENDBLK")
            break;  // the end of another part: the caller goes on from it
        // Only what an entity makes spends the budget, one for each element
        // (each line of a text of many): kinds not read, and entities that
        // make nothing (a line without its end, a text of no characters),
        // are passed over for free. At the budget an
        // entity is still read, into a group thrown away, to know whether
        // it would have made something: only then is the drawing beyond it
        // (and once it is, the rest is passed over unread).
        const bool full = leafBudget <= 0;
        if (full && budgetHit) {
            Skip();
            continue;
        }
        Group spare;
        Group& into = full ? spare : group;
        const std::size_t childrenBefore = into.children.size();
        const int entitiesBefore = dxf.m_report.entities;
        std::unique_ptr<Piece> piece;
        currentPiece = nullptr;
        paperSpace = false;
        layer = "0";
        const std::string word = upper;
        if (word == "LINE") {
            piece = ReadLine();
        } else if (word == "ARC") {
            piece = ReadArc(into);
        } else if (word == "POLYLINE") {
            piece = ReadPolyline();
        } else if (word == "LWPOLYLINE") {
            piece = ReadLwPolyline();
        } else if (word == "SPLINE") {
            piece = ReadSpline();
        } else if (word == "ELLIPSE") {
            piece = ReadEllipse();
        } else if (word == "CIRCLE") {
            ReadCircle(into);
        } else if (word == "TEXT") {
            ReadText(into, false);
        } else if (word == "MTEXT") {
            ReadText(into, true);
        } else if (word == "ATTRIB") {
            ReadText(into, false, true);
        } else if (word == "INSERT") {
            ReadInsert(into);
        } else {
            Skip();
        }
        currentPiece = nullptr;
        // Inside a block, what lies on layer 0 shows as the placed block
        // does: the layer of the placing decides.
        const bool hiddenLayer = hiddenLayers.count(layer) != 0 && !(layer == "0" && std::string(endWord) == "ENDBLK");
        if (paperSpace || hiddenLayer) {
            // The sheet's frame and title block around the drawing's views,
            // what is drawn invisible or on a layer turned off or frozen:
            // not what the drawing shows, so what the entity made is dropped.
            piece.reset();
            into.children.erase(into.children.begin() + static_cast<std::ptrdiff_t>(childrenBefore), into.children.end());
            dxf.m_report.entities = entitiesBefore;
            continue;
        }
        const long long made = (piece && !piece->Empty() ? 1 : 0) +
                               static_cast<long long>(into.children.size() - childrenBefore);
        if (full) {
            dxf.m_report.entities = entitiesBefore;  // nothing of it is kept
            budgetHit = budgetHit || made > 0;
            continue;
        }
        chain(std::move(piece));
        leafBudget -= made;
    }
    finish(running);
}

// ---------------------------------------------------------------------------
// Blocks placed

void CDxf::Reader::ExpandPending(Group& group, int depth)
{
    std::vector<Group::Child> out;
    for (Group::Child& c : group.children) {
        if (!c.insert) {
            if (c.group)
                ExpandPending(*c.group, depth);
            out.push_back(std::move(c));
            continue;
        }
        Group cells;
        Instantiate(*c.insert, cells, depth);
        for (Group::Child& cell : cells.children)
            out.push_back(std::move(cell));
    }
    group.children.swap(out);
}

bool CDxf::Reader::Instantiate(const PendingInsert& ref, Group& target, int depth)
{
    if (depth > 32)
        return false;  // a block that inserts itself, or nesting without end
    // Every insertion counts, whatever it makes: blocks placing others
    // twice would otherwise double the work at each level of nesting, with
    // or without a drawing of their own. They have a budget of their own,
    // so that the elements' budget is spent on elements alone.
    if (leafBudget <= 0 || insertBudget <= 0) {
        budgetHit = true;
        return false;
    }
    --insertBudget;
    const Block* block = nullptr;
    for (const Block& b : blocks)
        if (b.name == ref.name) {
            block = &b;
            break;
        }
    if (!block)
        return false;
    // A block that inserts itself, directly or through others, is a damaged
    // file: those insertions are left out.
    if (std::find(placing.begin(), placing.end(), ref.name) != placing.end())
        return false;
    // One template with its own insertions expanded, then one copy per cell.
    std::unique_ptr<Group> model = block->group->Clone();
    placing.push_back(ref.name);
    struct Placed {
        std::vector<std::string>& names;
        ~Placed() { names.pop_back(); }
    } placed{placing};
    // The model is a pattern, never itself drawn: what its own
    // placings spent comes back once it is whole, and only its copies are
    // counted, so that a line placed through many levels counts once. A
    // model the budget could not finish keeps the budget spent.
    const long long budgetBefore = leafBudget;
    ExpandPending(*model, depth + 1);
    if (leafBudget > 0 || !budgetHit)
        leafBudget = budgetBefore;
    long long leaves = 0;
    model->ForEachLeaf([&leaves](Piece*, SElem*) { ++leaves; });
    if (leaves == 0)
        return false;
    // Each cell of the placing becomes a group of the model's elements:
    // what the whole placing makes is counted before anything is copied, and
    // a placing beyond what is left of the budget is refused whole, at once.
    const long long weight = model->Weight();
    const long long cells = static_cast<long long>(ref.rows) * ref.columns;
    if (weight > leafBudget || cells > leafBudget / weight) {
        leafBudget = 0;
        budgetHit = true;
        return false;
    }
    const double cs = std::cos(ref.place.angle), sn = std::sin(ref.place.angle);
    for (int row = 0; row < ref.rows; ++row) {
        for (int col = 0; col < ref.columns; ++col) {
            leafBudget -= weight;
            std::unique_ptr<Group> copy = model->Clone();
            Placement place = ref.place;
            place.bx = block->bx;
            place.by = block->by;
            const double ox = col * ref.columnStep, oy = row * ref.rowStep;
            place.px += ox * cs - oy * sn;
            place.py += ox * sn + oy * cs;
            PlaceGroup(*copy, place);
            Group::Child child;
            child.group = std::move(copy);
            target.children.push_back(std::move(child));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------

CDxf::CDxf(const CString& path, int read) : CFichierImp(path, read) {}
CDxf::CDxf(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}

CDxf::~CDxf() = default;

int CDxf::CompareToken(CString a, CString b) { return CFichierImp::CompareToken(TrimLeading(a), b); }

bool CDxf::IsEntityKeyword(const std::string& value)
{
    std::string v = value;
    const auto first = v.find_first_not_of(" \t");
    v = first == std::string::npos ? std::string() : v.substr(first);
    for (char& c : v)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    static const char* const kWords[] = {"LINE",   "ARC",  "CIRCLE", "POLYLINE", "INSERT",     "BLOCK",
                                         "ENDBLK", "ENDSEC", "TEXT", "SPLINE",   "LWPOLYLINE", "ELLIPSE",
                                         "MTEXT",  "ATTRIB"};
    for (const char* w : kWords)
        if (v == w)
            return true;
    return false;
}

void CDxf::Import(SDoc* doc)
{
    m_report = ReadReport{};
    if (!m_fileOpen || m_writing || !doc)
        return;
    Reader reader(*this, doc);
    // A binary DXF begins with its sentinel line; it is not read.
    {
        const int c = reader.in.Peek();
        if (c == 'A') {
            std::string head;
            for (int i = 0; i < 18; ++i) {
                const int d = reader.in.Get();
                if (d < 0)
                    break;
                head.push_back(static_cast<char>(d));
            }
            if (head == "AutoCAD Binary DXF") {
                m_report.binary = true;
                m_file.Abort();
                return;
            }
            // Not binary: start again from the beginning.
            m_file.SeekToBegin();
            reader.in.Reset();
        }
    }
    ShowProgress(nullptr);
    ReadInSteps(reader.in, kStrReadingDxf);
    reader.topGroup = std::make_unique<Group>();
    auto hand = [&] {
        EndSteps();
        CloseProgress();
        if (Cancelled()) {
            // Nothing is built of what was read.
            reader.topGroup.reset();
            reader.blocks.clear();
            m_file.Abort();
            return;
        }
        reader.ExpandPending(*reader.topGroup, 0);
        std::vector<SElem*> made;
        reader.topGroup->Build(made);
        // The whole drawing is one step of the history: a step per element
        // would also make the history's trim walk the document once for
        // each of them, beyond the limit of steps.
        SElemList list;
        for (SElem* e : made) {
            e->RecalcBounds(1);
            list.push_back(e);
        }
        if (!list.empty())
            doc->AddElementList(list, true);
        reader.blocks.clear();
        m_report.limitReached = reader.budgetHit;
        m_file.Abort();
    };
    try {
        reader.Walk();
    } catch (const std::bad_alloc&) {
        // Out of memory: what was read goes, rather than being built.
        CloseProgress();
        reader.topGroup.reset();
        reader.blocks.clear();
        m_file.Abort();
        throw;
    } catch (...) {
        hand();
        throw;
    }
    hand();
}
