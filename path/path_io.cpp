// EPath: the path record of the document archive and the path's attribute
// block.  Coordinates are stored as inches (document units / 10000.0) and read
// back by truncation toward zero.

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "color/block_io.h"
#include "elements/format_level.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_nodes.h"
#include "path/path_settings.h"
#include "platform/archive.h"
#include "platform/exceptions.h"

namespace {

constexpr double kScale = 10000.0;

int FromInches(double v)
{
    const double d = v * kScale;
    // Values outside the int range cannot be document coordinates.
    if (!(d > -2147483648.0 && d < 2147483648.0))
        AfxThrowArchiveException(CArchiveException::badIndex);
    return StoredUnitsToInt(d);
}

int ToIntUnscaled(double v)
{
    if (!(v > -2147483648.0 && v < 2147483648.0))
        AfxThrowArchiveException(CArchiveException::badIndex);
    return static_cast<int>(v);
}

// A count read from the stream must fit in what is left of it.
void CheckCount(CArchive& ar, int count, std::uint64_t bytesEach)
{
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    ar.CheckCount(static_cast<ULONGLONG>(count), static_cast<std::size_t>(bytesEach));
}

void CheckCount(BlockReader& r, int count, std::uint64_t bytesEach)
{
    if (count < 0 || static_cast<std::uint64_t>(count) * bytesEach > r.Remaining())
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void WriteInches(CArchive& ar, CPoint p)
{
    ar << p.x / kScale << p.y / kScale;
}

CPoint ReadInches(CArchive& ar)
{
    double x, y;
    ar >> x >> y;
    return CPoint(FromInches(x), FromInches(y));
}

bool IsPlainLevel(int level)
{
    return (level >= 2 && level <= 7) || level == 71 || level == 72 || level == 80;
}

bool HasNodeData(int level)
{
    return level == 71 || level == 72 || level == 80 || level == 90 || (level >= 100 && level <= 107);
}

}  // namespace

void EPath::Serialize(CArchive& ar)
{
    EShape::Serialize(ar);
    if (ar.IsStoring())
        StoreRecord(ar);
    else
        LoadRecord(ar);
}

// The record has no form for quadratic curves or unknown kinds: a quadratic
// is stored as the equivalent cubic and unknown kinds are left out, so that
// every stored kind is followed by its points.
void EPath::StoreRecord(CArchive& ar)
{
    const int level = g_formatLevel;
    if (level >= 104 && level <= 107) {
        ar << m_engraveDepth << static_cast<int>(m_engravePasses);
        for (double v : m_effectParams.first)
            ar << v;
        ar << static_cast<int>(m_effectParams.flag ? 1 : 0);
        for (double v : m_effectParams.second)
            ar << v;
    }
    if (level >= 103 && level <= 107)
        ar << static_cast<int>(m_classWord);
    if (level == 90 || (level >= 100 && level <= 107))
        ar << static_cast<int>(0);
    if (!HasNodeData(level))
        return;

    std::vector<int> kinds;
    std::vector<CPoint> points;
    kinds.reserve(m_kinds.size());
    points.reserve(m_points.size());
    const int count = static_cast<int>(m_points.size());
    int idx = 0;
    for (int kind : m_kinds) {
        const int used = NodePointCount(kind);
        if (used == 0 || idx + used > count)
            continue;
        if (kind == kNodeQuadratic) {
            const CPoint start = idx > 0 ? m_points[idx - 1] : m_points[idx];
            const CPoint q = m_points[idx], end = m_points[idx + 1];
            CPoint c1 = q, c2 = q;
            SCalcul::ExtendSegment(start.x, start.y, &c1, -SCalcul::Distance(start.x, start.y, q.x, q.y) / 3.0);
            SCalcul::ExtendSegment(end.x, end.y, &c2, -SCalcul::Distance(end.x, end.y, q.x, q.y) / 3.0);
            kinds.push_back(kNodeBezier);
            points.push_back(c1);
            points.push_back(c2);
            points.push_back(end);
        } else {
            kinds.push_back(kind);
            points.insert(points.end(), m_points.begin() + idx, m_points.begin() + idx + used);
        }
        idx += used;
    }

    ar << static_cast<int>(kinds.size());
    for (int k : kinds)
        ar << k;
    ar << static_cast<int>(points.size());
    size_t c = 0;
    for (int k : kinds) {
        if (k == kNodeArc) {
            WriteInches(ar, points[c]);
            ar << static_cast<double>(points[c + 1].x) << static_cast<double>(points[c + 1].y);
            WriteInches(ar, points[c + 2]);
            c += 3;
        } else {
            for (int j = 0; j < NodePointCount(k); ++j)
                WriteInches(ar, points[c + j]);
            c += NodePointCount(k);
        }
    }
}

void EPath::LoadRecord(CArchive& ar)
{
    const int level = m_formatLevel;
    if (level >= 104 && level <= 107) {
        int passes = 0, flag = 0;
        ar >> m_engraveDepth >> passes;
        m_engravePasses = passes;
        for (double& v : m_effectParams.first)
            ar >> v;
        ar >> flag;
        m_effectParams.flag = flag == 1 ? 1 : 0;
        for (double& v : m_effectParams.second)
            ar >> v;
    }
    if (level >= 103 && level <= 107) {
        int word = 0;
        ar >> word;
        m_classWord = word;
    }
    if (level == 90 || (level >= 100 && level <= 107)) {
        int reserved = 0;
        ar >> reserved;
    }
    if (HasNodeData(level) || IsPlainLevel(level)) {
        LoadPlainLayout(ar);
    } else if (level == 0 || level == 1) {
        LoadOldLayout(ar);
    } else {
        // No layout at this level: nothing of the path is read, and the path
        // without nodes is erased. How long the record is cannot be known, so
        // nothing after it can be read either: the file is damaged.
        m_kinds.clear();
        m_points.clear();
        if (!g_readingLogoGroup)
            RecalcBounds(1);
        m_erased = 1;
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    if (g_readingLogoGroup)
        return;
    // Nothing reads the bounds of an element of the list before the list
    // is read (the last thing done here, the same work later).
    if (g_pathsAwaitingBounds && typeid(*this) == typeid(EPath) && ar.ReadingOutermostObject(this))
        g_pathsAwaitingBounds->push_back(this);
    else
        RecalcBounds(1);
}

namespace {

// Reads the kinds (n, then n ints) into kinds.
void ReadKinds(CArchive& ar, std::vector<int>& kinds)
{
    int n = 0;
    ar >> n;
    CheckCount(ar, n, 4);
    kinds.assign(static_cast<size_t>(n), 0);
    for (int& k : kinds)
        ar >> k;
}

// Reads the point count and the points of the nodes.  The count m counts
// the two points of a quadratic node, but the record holds none for it (it
// has no form for them): its two slots take the node's start point, a curve
// of no length, so that the nodes after it keep their own points.  Only the
// bytes the nodes' stored points need are checked against the stream.  With
// repair, an arc whose start does not lie on the circle of its end gets its
// start pushed onto it.  Returns the index of the point of the last move
// node, or -1.
int ReadPoints(CArchive& ar, const std::vector<int>& kinds, std::vector<CPoint>& points, bool repair)
{
    int m = 0;
    ar >> m;
    if (m < 0)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::uint64_t stored = 0;  // points in the record
    std::uint64_t slots = 0;   // points of the nodes in memory
    for (int kind : kinds) {
        switch (kind) {
        case kNodeMove:
            stored += 1;  // read even when m is 0
            slots += m > 0 ? 1 : 0;
            break;
        case kNodeLine:
            stored += 1;
            slots += 1;
            break;
        case kNodeBezier:
        case kNodeArc:
            stored += 3;
            slots += 3;
            break;
        case kNodeQuadratic:
            slots += 2;
            break;
        default:
            break;  // no point form
        }
    }
    ar.CheckCount(static_cast<ULONGLONG>(stored), 16);
    // A node whose points do not fit in the announced count is a broken record.
    if (slots > static_cast<std::uint64_t>(m))
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Points announced but used by no node are not kept: the point count
    // always matches the nodes.
    points.assign(static_cast<size_t>(slots), CPoint(0, 0));
    size_t c = 0;
    int lastMove = -1;
    for (int kind : kinds) {
        switch (kind) {
        case kNodeMove: {
            const CPoint p = ReadInches(ar);
            if (m > 0) {
                points[c] = p;
                lastMove = static_cast<int>(c);
                ++c;
            }
            break;
        }
        case kNodeLine:
            points[c] = ReadInches(ar);
            c += 1;
            break;
        case kNodeBezier:
            for (size_t j = 0; j < 3; ++j)
                points[c + j] = ReadInches(ar);
            c += 3;
            break;
        case kNodeArc: {
            points[c] = ReadInches(ar);
            double sx, sy;
            ar >> sx >> sy;
            points[c + 1] = CPoint(ToIntUnscaled(sx), ToIntUnscaled(sy));
            points[c + 2] = ReadInches(ar);
            if (repair && c >= 1)
                PushArcStartOntoCircle(points[c], points[c + 2], points[c - 1]);
            c += 3;
            break;
        }
        case kNodeQuadratic: {
            const CPoint start = c > 0 ? points[c - 1] : CPoint(0, 0);
            points[c] = start;
            points[c + 1] = start;
            c += 2;
            break;
        }
        default:
            break;  // no point form
        }
    }
    return lastMove;
}

// A record whose nodes are not a path (a kind that is none, a first node
// that is not a move) is a damaged file: the archive refuses it. A path
// whose points were all left out (a point count of 0) is an empty path,
// which the bounds erase.
void RefuseBrokenNodes(const std::vector<int>& kinds, const std::vector<CPoint>& points)
{
    if (points.empty())
        return;
    if (!PathNodesHold(kinds, points.size()))
        AfxThrowArchiveException(CArchiveException::badIndex);
}

}  // namespace

void EPath::LoadPlainLayout(CArchive& ar)
{
    ReadKinds(ar, m_kinds);
    const int lastMove = ReadPoints(ar, m_kinds, m_points, true);
    RefuseBrokenNodes(m_kinds, m_points);
    if (!m_points.empty() && lastMove >= 0) {
        const CPoint last = m_points.back();
        const CPoint start = m_points[lastMove];
        if (m_closed || SCalcul::Distance(last.x, last.y, start.x, start.y) < 5.0)
            m_points[lastMove] = last;
    }
}

void EPath::LoadOldLayout(CArchive& ar)
{
    m_kinds.clear();
    m_points.clear();
    if (m_version >= 5)
        ReadKinds(ar, m_kinds);
    if (m_version >= 6) {
        ReadPoints(ar, m_kinds, m_points, false);
        RefuseBrokenNodes(m_kinds, m_points);
    }
    m_version = 7;
}

// ---------------------------------------------------------------------------
// Attribute blocks

void EPath::WriteAttributeBlock(CFile* file, int flag)
{
    EShape::WriteAttributeBlock(file, flag);
    const int level = g_formatLevel;
    BlockWriter w(file);
    w.BeginBlock(level);
    if (level >= 103 && level <= 107)
        w.Int(m_orientation);
    if (level == 90 || (level >= 100 && level <= 107)) {
        w.Int(static_cast<int>(m_kinds.size()));
        for (int k : m_kinds)
            w.Int(k);
        w.Int(static_cast<int>(m_points.size()));
        for (const CPoint& p : m_points) {
            w.Int(p.x);
            w.Int(p.y);
        }
    }
    w.EndBlock();
}

void EPath::ReadAttributeBlock(CFile* file, int* count)
{
    EShape::ReadAttributeBlock(file, count);
    BlockReader r(file);
    bool readSomething = false;
    while (r.NextBlock()) {
        const int level = r.Level();
        if (level >= 104 && level <= 107) {
            m_engraveDepth = 0.0;
            m_engravePasses = 1;
            m_effectParams = SEffectParams();
        }
        if (level >= 103 && level <= 107)
            m_orientation = r.Int();
        if (level == 90 || (level >= 100 && level <= 107)) {
            const int n = r.Int();
            CheckCount(r, n, 4);
            std::vector<int> kinds(static_cast<size_t>(n));
            for (int& k : kinds)
                k = r.Int();
            const int m = r.Int();
            CheckCount(r, m, 8);
            std::vector<CPoint> points(static_cast<size_t>(m));
            for (CPoint& p : points) {
                p.x = r.Int();
                p.y = r.Int();
            }
            // The nodes of a record from outside (the clipboard) must be
            // a path.
            if (!PathNodesHold(kinds, points.size()))
                AfxThrowArchiveException(CArchiveException::badIndex);
            m_kinds.swap(kinds);
            m_points.swap(points);
            readSomething = true;
        } else if (!(level >= 103 && level <= 107)) {
            r.SkipBlockBody();
        }
    }
    if (count && readSomething)
        *count = r.LastCount();
}
