// Arcs made by the drawing tools, the node editing, the arc fit and the
// joining of paths, saved and read back: the path reopens with the nodes it
// was drawn with, and saving it again gives the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "color/tests/record_bytes.h"
#include "geometry/scalcul.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "path/path_node_move.h"
#include "path/tests/test_view.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace arc_reopen_test {

namespace {

using Points = std::vector<CPoint>;

struct Random {
    std::uint32_t seed;
    // A number in [-range/2, range/2).
    int Next(int range)
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range)) - range / 2;
    }
    CPoint Point(int range) { return CPoint(Next(range), Next(range)); }
};

int ArcCount(const EPath& p) { return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), kNodeArc)); }

// The greatest distance of a point of `made` from the point of the same index
// in `wanted` (both the same length).
double Moved(const Points& wanted, const Points& made)
{
    double most = 0;
    for (size_t i = 0; i < wanted.size() && i < made.size(); ++i)
        most = std::max(most, std::hypot(double(made[i].x - wanted[i].x), double(made[i].y - wanted[i].y)));
    return most;
}

struct Maker {
    const char* name;
    // Makes one path with at least one arc from the random numbers; false
    // when the draw gave no arc (collinear points and the like).
    std::function<bool(Random&, EPath&)> make;
};

bool Reopens(EPath& drawn, std::string* why)
{
    const auto bytes = StoreAtLevel(drawn, 107);
    EPath back;
    LoadWithSchema(back, bytes, 107);
    if (back.m_kinds != drawn.m_kinds) {
        *why = "node kinds differ";
        return false;
    }
    if (back.m_points != drawn.m_points) {
        *why = "points differ by " + std::to_string(Moved(drawn.m_points, back.m_points));
        return false;
    }
    if (StoreAtLevel(back, 107) != bytes) {
        *why = "second save differs";
        return false;
    }
    return true;
}

// A short line, then an arc bending up and on to the right, at a random
// place within `spread`: where the arc starts.
CPoint LineThenArc(Random& r, EPath& p, int spread) {
    const CPoint s = r.Point(spread);
    p.SetGeometry({0, 1}, {s + CPoint(-9000, 1234), s});
    p.AppendArc(s.x + 15000 + r.Next(9999), s.y + 15000 + r.Next(9999), s.x + 30000 + r.Next(9999),
                s.y + r.Next(9999));
    return s;
}

// Drags the path's third node (its point 4) with the node tool in six
// random steps, then drops it: where the pointer ended.
CPoint DragThirdNodeAndDrop(Random& r, EPath& p) {
    CPoint pointer = p.m_points[4];
    p.m_selNodes = {2};
    p.m_selPoints = {4};
    for (int step = 0; step < 6; ++step) {
        const CPoint by(r.Next(3000), r.Next(3000));
        pointer += by;
        MoveSelectedNodesBy(p, by, false);
    }
    MoveSelectedNodesBy(p, CPoint(0, 0));  // the drag ends
    return pointer;
}

TEST(ArcsReopen, EveryArcMakerGivesArcsThatReopenAsDrawn)
{
    TestView view(100.0, -200000, 200000);  // a hundred units a pixel
    const Maker makers[] = {
        {"arc through a point from the path's end",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1}, {s + CPoint(-5000, 3), s});
             p.AppendArc(s.x + 20000 + r.Next(30000), s.y + r.Next(60000), s.x + 40000 + r.Next(40000),
                         s.y + r.Next(40000));
             // The start may give way by a unit, the end stays.
             return ArcCount(p) == 1 && std::abs(p.m_points[1].x - s.x) <= 1 && std::abs(p.m_points[1].y - s.y) <= 1;
         }},
        {"arc bent again while the pointer moves",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1}, {s + CPoint(3, -7000), s});
             for (int move = 0; move < 5; ++move)
                 p.ContinueArc(s.x + r.Next(60000), s.y + 30000 + r.Next(30000), s.x + 50000 + r.Next(20000),
                               s.y + r.Next(20000));
             return ArcCount(p) == 1;
         }},
        {"arc closing the path",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1, 1}, {s, s + CPoint(30000 + r.Next(20000), r.Next(9999)),
                                       s + CPoint(20000 + r.Next(9999), 30000 + r.Next(20000))});
             p.CloseWithArc(s.x - 9000 + r.Next(5000), s.y + 15000 + r.Next(9999));
             return ArcCount(p) == 1 && p.m_points.back() == s;
         }},
        {"line turned into an arc by the node tool",
         [&view](Random& r, EPath& p) {
             // Short lines, so that the two pixels off the line bend them.
             const CPoint s = r.Point(150000), e = s + CPoint(2000 + r.Next(3000), r.Next(4000));
             p.SetGeometry({0, 1, 1}, {s + CPoint(-3001, 4999), s, e});
             p.RecalcBounds(1);
             const int t = 300 + r.Next(400);  // thousandths along the line
             const CPoint on(s.x + static_cast<int>((e.x - s.x) * (500 + t / 2) / 1000.0),
                             s.y + static_cast<int>((e.y - s.y) * (500 + t / 2) / 1000.0));
             const CPoint click = view.DocToDev(on.x, on.y);
             return p.MakeArcAtNode(&view, click.x, click.y) == 1 && ArcCount(p) == 1 && p.m_points.back() == e;
         }},
        {"points fitted by arcs",
         [](Random& r, EPath& p) {
             const CPoint c = r.Point(100000);
             const double radius = 15000 + r.Next(20000), from = r.Next(6000) / 1000.0;
             Points pts;
             std::vector<int> kinds;
             for (int i = 0; i < 40; ++i) {
                 const double a = from + i * 0.05;
                 pts.push_back(CPoint(c.x + static_cast<int>(std::lround(radius * std::cos(a))) + r.Next(3),
                                      c.y + static_cast<int>(std::lround(radius * std::sin(a))) + r.Next(3)));
                 kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
             }
             p.SetGeometry(kinds, pts);
             p.RecalcBounds(1);
             p.ConvertToArcs(20);
             return ArcCount(p) >= 1;
         }},
        {"path joined onto a path that starts with an arc",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000), q = s + CPoint(3 + r.Next(40), 3 + r.Next(40));
             p.SetGeometry({0, 1}, {s + CPoint(-20000, -r.Next(9999)), s});
             EPath other;
             other.SetGeometry({0}, {q});
             other.AppendArc(q.x + 20000, q.y + 15000 + r.Next(20000), q.x + 40000 + r.Next(9999), q.y + r.Next(9999));
             other.AppendLinePoint(q.x + 60000, q.y);
             return ArcCount(other) == 1 && p.Join(&other) == 1 && ArcCount(p) == 1;
         }},
        {"path closed onto itself after an arc",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1}, {s, s + CPoint(30000 + r.Next(9999), r.Next(9999))});
             p.AppendArc(s.x + 20000 + r.Next(9999), s.y + 30000 + r.Next(9999), s.x + 7 + r.Next(40),
                         s.y + 5 + r.Next(40));
             return ArcCount(p) == 1 && p.Join(&p) == 1 && p.m_points.back() == s;
         }},
        {"arc node deleted, its shape taken on to the next node",
         [](Random& r, EPath& p) {
             const CPoint s = LineThenArc(r, p, 200000);
             p.AppendLinePoint(s.x + 45000 + r.Next(9999), s.y + r.Next(9999));
             if (ArcCount(p) != 1)
                 return false;
             const CPoint end = p.m_points.back();
             p.m_selNodes = {2};
             p.m_selPoints = {4};
             p.DeleteSelectedNodes(nullptr);
             return p.m_kinds == std::vector<int>({kNodeMove, kNodeLine, kNodeArc}) && p.m_points.back() == end;
         }},
        {"path ending with an arc joined onto a path that starts with an arc",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1}, {s + CPoint(-30000, -r.Next(9999)), s + CPoint(-20000, r.Next(9999))});
             p.AppendArc(s.x - 10000 + r.Next(5000), s.y + 12000 + r.Next(9999), s.x, s.y);
             const CPoint q = p.m_points.back() + CPoint(3 + r.Next(40), 3 + r.Next(40));
             EPath other;
             other.SetGeometry({0}, {q});
             other.AppendArc(q.x + 20000, q.y + 15000 + r.Next(20000), q.x + 40000 + r.Next(9999), q.y + r.Next(9999));
             other.AppendLinePoint(q.x + 60000, q.y);
             if (ArcCount(p) != 1 || ArcCount(other) != 1)
                 return false;
             const Points drawn = p.m_points;
             const CPoint end = other.m_points[3];
             if (p.Join(&other) != 1 || ArcCount(p) != 2)
                 return false;
             // The first arc stays; the joined arc's end gives way by a unit
             // or two at most.
             EXPECT_EQ(Points(p.m_points.begin(), p.m_points.begin() + 5), drawn);
             EXPECT_LE(Moved({end}, {p.m_points[7]}), 2.9);
             return true;
         }},
        {"path of two arcs closed onto itself",
         [](Random& r, EPath& p) {
             const CPoint s = r.Point(200000);
             p.SetGeometry({0, 1}, {s, s + CPoint(30000 + r.Next(9999), r.Next(9999))});
             p.AppendArc(s.x + 40000 + r.Next(9999), s.y + 20000 + r.Next(9999), s.x + 20000 + r.Next(9999),
                         s.y + 35000 + r.Next(9999));
             p.AppendArc(s.x - 5000 + r.Next(9999), s.y + 20000 + r.Next(9999), s.x + 7 + r.Next(40),
                         s.y + 5 + r.Next(40));
             if (ArcCount(p) != 2)
                 return false;
             const Points drawn = p.m_points;
             if (p.Join(&p) != 1)
                 return false;
             // Both arcs' other ends stay; the closing point gives way by a
             // unit or two at most.
             EXPECT_EQ(Points(p.m_points.begin() + 1, p.m_points.begin() + 5), Points(drawn.begin() + 1, drawn.begin() + 5));
             EXPECT_LE(Moved({drawn.front()}, {p.m_points.front()}), 2.9);
             EXPECT_EQ(p.m_points.back(), p.m_points.front());
             return ArcCount(p) == 2;
         }},
        {"arc end dragged by the node tool",
         [](Random& r, EPath& p) {
             const CPoint s = LineThenArc(r, p, 200000);
             p.AppendLinePoint(s.x + 45000 + r.Next(9999), s.y + r.Next(9999));
             if (ArcCount(p) != 1)
                 return false;
             const Points drawn = p.m_points;
             const CPoint pointer = DragThirdNodeAndDrop(r, p);
             // The arc's start and the line after it stay; the dragged end
             // follows the pointer (it may give way by a unit or two).
             EXPECT_EQ(p.m_points[1], drawn[1]);
             EXPECT_EQ(p.m_points[5], drawn[5]);
             EXPECT_LE(Moved({pointer}, {p.m_points[4]}), 2.9);
             return ArcCount(p) == 1;
         }},
        {"node between two arcs dragged by the node tool",
         [](Random& r, EPath& p) {
             LineThenArc(r, p, 200000);
             const CPoint j = p.m_points.back();
             p.AppendArc(j.x + 15000 + r.Next(9999), j.y - 15000 + r.Next(9999), j.x + 30000 + r.Next(9999),
                         j.y + r.Next(9999));
             if (ArcCount(p) != 2)
                 return false;
             const Points drawn = p.m_points;
             const CPoint pointer = DragThirdNodeAndDrop(r, p);
             EXPECT_EQ(p.m_points[1], drawn[1]);
             EXPECT_EQ(p.m_points[7], drawn[7]);
             EXPECT_LE(Moved({pointer}, {p.m_points[4]}), 2.9);
             return ArcCount(p) == 2;
         }},
        {"arc of a path sized in proportion",
         [](Random& r, EPath& p) {
             LineThenArc(r, p, 150000);
             p.RecalcBounds(1);
             CRect b;
             p.GetBounds(&b, 0);
             // A width typed in the transformation panel: a factor between
             // 0.5 and 2.5, about the lower left corner.
             const double f = 1.5 + r.Next(2000) / 1000.0;
             p.SetScaledBounds(ElemLeft(b), ElemBottom(b), ElemLeft(b) + static_cast<int>(b.Width() * f),
                               ElemBottom(b) + static_cast<int>(b.Height() * f), f, f, 0);
             return ArcCount(p) == 1;
         }},
        {"arc of a path scaled about a corner",
         [](Random& r, EPath& p) {
             LineThenArc(r, p, 150000);
             p.RecalcBounds(1);
             CRect b;
             p.GetBounds(&b, 0);
             // The factor of a width typed in the transformation panel.
             p.Scale(ElemLeft(b), ElemBottom(b), 1.5 + r.Next(2000) / 1000.0, 1);
             return ArcCount(p) == 1;
         }},
        {"stretch after an arc replaced by an arc through a point",
         [&view](Random& r, EPath& p) {
             LineThenArc(r, p, 150000);
             const CPoint j = p.m_points.back();
             p.AppendLinePoint(j.x + 10000 + r.Next(5000), j.y - 8000 + r.Next(5000));
             p.AppendLinePoint(j.x + 30000 + r.Next(9999), j.y + r.Next(9999));
             p.RecalcBounds(1);
             if (ArcCount(p) != 1)
                 return false;
             const Points drawn = p.m_points;
             const CPoint from = view.DocToDev(j.x, j.y), to = view.DocToDev(p.m_points[6].x, p.m_points[6].y);
             const CPoint through = view.DocToDev(j.x + 15000 + r.Next(9999), j.y + 12000 + r.Next(9999));
             EPath other;
             std::unique_ptr<EPath> out(p.ReplaceByArc(&view, from.x, from.y, through.x, through.y, to.x, to.y, &other));
             if (!out || ArcCount(*out) != 2)
                 return false;
             p.CopyFrom(out.get());
             // The arc before the stretch and its end stay; the new arc's
             // end, which nothing follows, may give way by a unit or two.
             EXPECT_EQ(Points(p.m_points.begin(), p.m_points.begin() + 5), Points(drawn.begin(), drawn.begin() + 5));
             EXPECT_LE(Moved({drawn.back()}, {p.m_points.back()}), 2.9);
             return true;
         }},
    };
    for (const Maker& m : makers) {
        Random r{2024u + static_cast<std::uint32_t>(m.name[0]) * 7u};
        int made = 0, failed = 0;
        std::string first;
        for (int round = 0; round < 300; ++round) {
            EPath p;
            if (!m.make(r, p))
                continue;
            p.RecalcBounds(1);
            ++made;
            std::string why;
            if (!Reopens(p, &why)) {
                if (failed++ == 0)
                    first = "round " + std::to_string(round) + ": " + why;
            }
        }
        EXPECT_GE(made, 200) << m.name;
        EXPECT_EQ(failed, 0) << m.name << " (" << made << " made); first: " << first;
    }
}

// Refitting a centre for the reading keeps the end, the direction and the
// arc's old middle within a few units of the circle. A start that ends a
// line may give way by the unit reading would move it; a start that must
// stay keeps its place, and reading moves it only when no whole-unit centre
// near the arc agrees with it (a few in a hundred: large bends over chords
// near an axis).
TEST(ArcsReopen, RefittedCentreStaysNearAndKeepsTheArc)
{
    Random r{77u};
    int changed = 0, unmended = 0;
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        const CPoint s = r.Point(100000), e = s + CPoint(30000 + r.Next(9999), r.Next(30000));
        const CPoint m((s.x + e.x) / 2 + r.Next(9999), (s.y + e.y) / 2 + 12000 + r.Next(9999));
        int failed = 0;
        CPoint centre;
        SCalcul::GetCircleCenter(&centre, s.x, s.y, m.x, m.y, e.x, e.y, &failed);
        ASSERT_EQ(failed, 0);
        const int direction = SCalcul::IsClockwiseTurnInt(s.x, s.y, m.x, m.y, e.x, e.y) ? 1 : 0;
        CPoint read = s;
        const bool pushedBefore = PushArcStartOntoCircle(centre, e, read);
        for (const bool mayMove : {false, true}) {
            CPoint kept = centre, start = s;
            KeepRefittedArcOnReading(start, mayMove, kept, direction, e);
            if (!mayMove) {
                EXPECT_EQ(start, s);
            }
            EXPECT_LE(std::hypot(double(start.x - s.x), double(start.y - s.y)), 1.5);
            read = start;
            const bool pushed = PushArcStartOntoCircle(kept, e, read);
            if (mayMove)
                EXPECT_FALSE(pushed) << "reading moves the start";
            else
                unmended += pushed;
            // The old middle stays within five units of the circle.
            double mx = 0, my = 0;
            SCalcul::GetArcMidPointD(centre.x, centre.y, s.x, s.y, &mx, &my, e.x, e.y, direction);
            EXPECT_LE(std::fabs(std::hypot(kept.x - mx, kept.y - my) -
                                std::hypot(double(kept.x - e.x), double(kept.y - e.y))),
                      5.5);
            if (!pushedBefore) {
                EXPECT_EQ(kept, centre) << "a centre the reading keeps is left alone";
            }
            changed += !mayMove && kept != centre;
        }
    }
    EXPECT_GT(changed, 100) << "many rounded centres move the start on reading";
    EXPECT_LE(unmended, 25);
}

}  // namespace

// Sizing at the edges: factors below one, below zero and zero, a path that
// starts with its arc, one that an arc closes, and two outlines in one path.
// What reopened before still reopens, ends that met still meet and the nodes
// are still there.
TEST(ArcsReopen, PathsSizedAtTheEdgesReopenAsSized)
{
    struct Case {
        const char* name;
        // Makes the path; false when the draw gave no arc.
        std::function<bool(Random&, EPath&)> make;
        // Sizes it, given its bounds.
        std::function<void(Random&, EPath&, const CRect&)> size;
        // Sized to nothing or nearly: nodes of no length are dropped.
        bool shrunk = false;
    };
    const auto lineThenArc = [](Random& r, EPath& p) {
        LineThenArc(r, p, 150000);
        return ArcCount(p) == 1;
    };
    const auto arcFirst = [](Random& r, EPath& p) {
        const CPoint s = r.Point(150000);
        p.SetGeometry({0}, {s});
        p.AppendArc(s.x + 15000 + r.Next(9999), s.y + 15000 + r.Next(9999), s.x + 30000 + r.Next(9999),
                    s.y + r.Next(9999));
        p.AppendLinePoint(s.x + 40000 + r.Next(9999), s.y - 9000 + r.Next(9999));
        return ArcCount(p) == 1;
    };
    const auto closedByArc = [](Random& r, EPath& p) {
        const CPoint s = r.Point(150000);
        p.SetGeometry({0, 1, 1}, {s, s + CPoint(30000 + r.Next(20000), r.Next(9999)),
                                  s + CPoint(20000 + r.Next(9999), 30000 + r.Next(20000))});
        p.CloseWithArc(s.x - 9000 + r.Next(5000), s.y + 15000 + r.Next(9999));
        return ArcCount(p) == 1 && p.m_closed;
    };
    // The same outline, its ends meeting without the path being closed (as
    // some imported outlines come).
    const auto meetingByArc = [closedByArc](Random& r, EPath& p) {
        if (!closedByArc(r, p))
            return false;
        p.m_closed = 0;
        return true;
    };
    const auto twoOutlines = [](Random& r, EPath& p) {
        const CPoint s = r.Point(150000), t = s + CPoint(60000, r.Next(9999));
        p.SetGeometry({0, 1}, {s + CPoint(-9000, 1234), s});
        p.AppendArc(s.x + 15000 + r.Next(9999), s.y + 15000 + r.Next(9999), s.x + 30000 + r.Next(9999),
                    s.y + r.Next(9999));
        EPath second;
        second.SetGeometry({0}, {t});
        second.AppendArc(t.x + 15000 + r.Next(9999), t.y - 15000 + r.Next(9999), t.x + 30000 + r.Next(9999),
                         t.y + r.Next(9999));
        second.AppendLinePoint(t.x + 40000, t.y + 5000);
        p.m_kinds.insert(p.m_kinds.end(), second.m_kinds.begin(), second.m_kinds.end());
        p.m_points.insert(p.m_points.end(), second.m_points.begin(), second.m_points.end());
        return ArcCount(p) == 2;
    };
    const auto scaled = [](double low, double high) {
        return [low, high](Random& r, EPath& p, const CRect& b) {
            p.Scale(ElemLeft(b), ElemBottom(b), low + (high - low) * (r.Next(2000) + 1000) / 2000.0, 1);
        };
    };
    const auto sized = [](double sx, double sy) {
        return [sx, sy](Random&, EPath& p, const CRect& b) {
            p.SetScaledBounds(ElemLeft(b), ElemBottom(b), ElemLeft(b) + static_cast<int>(b.Width() * sx),
                              ElemBottom(b) + static_cast<int>(b.Height() * sy), sx, sy, 0);
        };
    };
    const Case cases[] = {
        {"scaled down to a tenth", lineThenArc, scaled(0.05, 0.15)},
        {"scaled down to some tens of units", lineThenArc, scaled(0.002, 0.004), true},
        {"scaled by a negative factor", lineThenArc, scaled(-2.5, -0.5)},
        {"scaled by nothing", lineThenArc, scaled(0, 0), true},
        {"sized mirrored across", lineThenArc, sized(-1.37, 1.37)},
        {"sized mirrored both ways", lineThenArc, sized(-0.73, -0.73)},
        {"sized flat", lineThenArc, sized(0, 1.2), true},
        {"arc at the start, scaled", arcFirst, scaled(0.5, 2.5)},
        {"arc at the start, sized mirrored", arcFirst, sized(1.37, -1.37)},
        {"closed by an arc, scaled", closedByArc, scaled(0.5, 2.5)},
        {"closed by an arc, sized", closedByArc, sized(1.73, 0.61)},
        {"ends meeting by an arc, scaled", meetingByArc, scaled(0.5, 2.5)},
        {"ends meeting by an arc, sized", meetingByArc, sized(1.73, 0.61)},
        {"two outlines, scaled", twoOutlines, scaled(0.5, 2.5)},
    };
    for (const Case& c : cases) {
        Random r{99u + static_cast<std::uint32_t>(c.name[0]) * 13u + static_cast<std::uint32_t>(std::string(c.name).size())};
        int made = 0, failed = 0;
        std::string first;
        for (int round = 0; round < 150; ++round) {
            EPath p;
            if (!c.make(r, p))
                continue;
            p.RecalcBounds(1);
            std::string why;
            if (!Reopens(p, &why))
                continue;  // only what reopened before it was sized
            ++made;
            const std::vector<int> kinds = p.m_kinds;
            const bool endsMet = p.m_points.front() == p.m_points.back();
            CRect b;
            p.GetBounds(&b, 0);
            c.size(r, p, b);
            p.RecalcBounds(1);
            if (!c.shrunk && p.m_kinds != kinds)
                why = "node kinds changed";
            else if (endsMet && p.m_points.front() != p.m_points.back())
                why = "the ends of the path part";
            else
                Reopens(p, &why);
            if (!why.empty() && failed++ == 0)
                first = "round " + std::to_string(round) + ": " + why;
        }
        EXPECT_GE(made, 100) << c.name;
        EXPECT_EQ(failed, 0) << c.name << " (" << made << " made); first: " << first;
    }
}

// Outlines that end with an arc after an arc, back on their first point
// (open as some imported outlines come, or closed), sized by thousands of
// random factors: the ends still meet, within a unit or two of where the
// sizing takes the first point, and the path reopens as sized.
TEST(ArcsReopen, OutlinesEndingArcAfterArcOnTheirStartStayJoinedWhenSized)
{
    struct Case {
        const char* name;
        bool closed;
        // Sizes the path by `f` about the lower left corner of its bounds
        // `b`: where the first point `s` should go.
        std::function<CPoint(EPath&, const CRect& b, double f, CPoint s)> size;
    };
    const auto scaled = [](EPath& p, const CRect& b, double f, CPoint s) {
        p.Scale(ElemLeft(b), ElemBottom(b), f, 1);
        return CPoint(static_cast<int>(std::lround(ElemLeft(b) + f * (s.x - ElemLeft(b)))),
                      static_cast<int>(std::lround(ElemBottom(b) + f * (s.y - ElemBottom(b)))));
    };
    const auto sized = [](EPath& p, const CRect& b, double f, CPoint s) {
        const int top = ElemBottom(b) + static_cast<int>(b.Height() * f);
        p.SetScaledBounds(ElemLeft(b), ElemBottom(b), ElemLeft(b) + static_cast<int>(b.Width() * f), top, f, f, 0);
        return CPoint(static_cast<int>(ElemLeft(b) + f * (s.x - ElemLeft(b))),
                      static_cast<int>(top + f * (s.y - ElemTop(b))));
    };
    const Case cases[] = {
        {"open, scaled", false, scaled},
        {"open, sized", false, sized},
        {"closed, scaled", true, scaled},
        {"closed, sized", true, sized},
    };
    for (const Case& c : cases) {
        Random r{501u + static_cast<std::uint32_t>(std::string(c.name).size()) * 31u + (c.closed ? 7u : 0u)};
        int made = 0, failed = 0;
        std::string first;
        for (int round = 0; round < 3000; ++round) {
            // A line, an arc, and an arc back to the start.
            const CPoint s = r.Point(150000), a = s + r.Point(60000), m1 = s + r.Point(60000),
                         e = s + r.Point(60000), m2 = s + r.Point(60000);
            EPath p;
            p.SetGeometry({0, 1}, {s, a});
            p.AppendArc(m1.x, m1.y, e.x, e.y);
            p.AppendArc(m2.x, m2.y, s.x, s.y);
            p.m_closed = c.closed;
            p.RecalcBounds(1);
            std::string why;
            if (ArcCount(p) != 2 || p.m_points.back() != s || !Reopens(p, &why))
                continue;
            ++made;
            CRect b;
            p.GetBounds(&b, 0);
            const double f = 0.5 + (r.Next(2000) + 1000) / 1000.0;
            const CPoint wanted = c.size(p, b, f, s);
            p.RecalcBounds(1);
            if (ArcCount(p) != 2)
                why = "an arc was lost";
            else if (p.m_points.front() != p.m_points.back())
                why = "the ends come apart by " + std::to_string(Moved({p.m_points.front()}, {p.m_points.back()}));
            else if (Moved({wanted}, {p.m_points.back()}) > 2.9)
                why = "the ends moved " + std::to_string(Moved({wanted}, {p.m_points.back()})) + " from the sized start";
            else
                Reopens(p, &why);
            if (!why.empty() && failed++ == 0)
                first = "round " + std::to_string(round) + ": " + why;
        }
        EXPECT_GE(made, 2900) << c.name;
        EXPECT_EQ(failed, 0) << c.name << " (" << made << " made); first: " << first;
    }
}

}  // namespace arc_reopen_test
