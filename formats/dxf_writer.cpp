// The DXF writer: LINE, ARC and CIRCLE entities in inches.
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>

#include "document/doc.h"
#include "formats/dxf.h"
#include "formats/file_numbers.h"
#include "formats/format_services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/file.h"

namespace {

// The caption of the progress window of a long write.
constexpr unsigned kStrWritingDxf = 94100;
// From this many nodes on a write shows its progress, and Cancel.
constexpr long long kStepsShown = 20'000;

struct WriterSettings {
    std::string programFolder;
    int cutResolution = 5;
};

// One set of values serves every CDxf object in the process. It is built at the first call, so the
// setters may run before a writer exists; until they do, the folder is empty and the resolution is
// 5.
WriterSettings& Settings()
{
    static WriterSettings settings;
    return settings;
}

}  // namespace

void CDxf::SetProgramFolder(const std::string& folder) { Settings().programFolder = folder; }
void CDxf::SetCutResolution(int resolution) { Settings().cutResolution = resolution; }

// The value is already in inches here; callers divide element coordinates by 10000.0, a double, so
// the fraction survives: 12500 is written as 1.250000 and a blank.
void CDxf::WriteReal(double value)
{
    // Six decimals and one blank, with a full stop whatever the locale.
    WriteString((FormatFixedC(value, 6) + " \n").c_str());
}

// The header ends on the group code 0 and leaves its value open: the next string written, an
// entity's name or ENDSEC, completes the pair. Each entity ends the same way, so they can follow
// one another in any number, even none.
void CDxf::WriteDefaultHeader()
{
    WriteString("0\n");
    WriteString("SECTION\n");
    WriteString("   2\n");
    WriteString("ENTITIES\n");
    WriteString("   0\n");
}

// The name answers the 0 that the header or the previous entity left behind. Then come layer 0
// (group 8), the pen's number as the colour (group 62) and the line type (group 6). A colour
// outside the 16-pen table gives 0.
void CDxf::WriteEntityHead(const char* name, COLORREF pen)
{
    WriteString((std::string(name) + "\n").c_str());
    WriteString("   8\n");
    WriteString("0\n");
    WriteString("   62\n");
    WriteString((std::to_string(PenIndexFromColor(pen)) + "\n").c_str());
    WriteString("   6\n");
    WriteString("CONTINUOUS\n");
}

// Groups 10 and 20 hold the start, 11 and 21 the end. The closing 0 announces the next entity or
// the end of the section, so it must stay the last string.
void CDxf::WriteLine(COLORREF pen, int x1, int y1, int x2, int y2)
{
    WriteEntityHead("LINE", pen);
    WriteString("   10\n");
    WriteReal(x1 / 10000.0);
    WriteString("   20\n");
    WriteReal(y1 / 10000.0);
    WriteString("   11\n");
    WriteReal(x2 / 10000.0);
    WriteString("   21\n");
    WriteReal(y2 / 10000.0);
    WriteString("   0\n");
}

// The curve goes out as a chain of separate LINE entities, each starting at the exact point where
// the one before it ended.
void CDxf::WriteBezier(COLORREF pen, CPoint p0, CPoint p1, CPoint p2, CPoint p3)
{
    const CPoint ctrl[4] = {p0, p1, p2, p3};
    // The cut resolution scales the step count's argument: the default 5 passes 50. The result is
    // used as a number of points, so 8 points give 7 lines; the minimum of 2 keeps at least one
    // line from the first point to the last.
    const int n = SCalcul::GetBezierStepCount(ctrl, 4, 10, 10 * Settings().cutResolution, 1.0);
    std::vector<CPoint> points(static_cast<std::size_t>(std::max(n, 2)));
    SCalcul::EvalBezierPoints(ctrl, 4, points.data(), static_cast<int>(points.size()));
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        WriteLine(pen, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}

// The ARC entity has no field for a direction, so it serves only to work out the two angles. They
// come back in radians, while groups 50 and 51 take degrees.
void CDxf::WriteArc(COLORREF pen, CPoint centre, CPoint start, int direction, CPoint end)
{
    double radius = 0, a1 = 0, a2 = 0;
    SCalcul::GetArcAngles(centre.x, centre.y, start.x, start.y, end.x, end.y, direction, &radius, &a1, &a2);
    WriteEntityHead("ARC", pen);
    WriteString("   10\n");
    WriteReal(centre.x / 10000.0);
    WriteString("   20\n");
    WriteReal(centre.y / 10000.0);
    WriteString("   40\n");
    WriteReal(radius / 10000.0);
    WriteString("   50\n");
    WriteReal(SCalcul::RadToDeg(a1));
    WriteString("   51\n");
    WriteReal(SCalcul::RadToDeg(a2));
    WriteString("   0\n");
}

void CDxf::WriteCircleHead(COLORREF pen) { WriteEntityHead("CIRCLE", pen); }

// Walks the node kinds and the points side by side: i is the index of the current point, where the
// last node ended, and each kind moves it on by the points it uses. A node whose points would run
// past the end, or an unknown kind, ends the path there; what was already written stays.
void CDxf::WritePath(EPath& path)
{
    const COLORREF pen = path.GetPenColor();
    const auto& pts = path.m_points;
    const std::size_t count = pts.size();
    std::size_t i = 0;
    // Node 0 only sets the starting point, which is pts[0], so the walk begins at node 1. The
    // count of nodes runs on across paths, so a drawing of many short paths still reaches GoOn
    // once in 256 nodes.
    for (std::size_t node = 1; node < path.m_kinds.size(); ++node) {
        // The program takes its events now and then; Cancel drops the file.
        if ((++m_nodesWritten & 255) == 0 && !GoOn(m_nodesWritten))
            return;
        const int kind = path.m_kinds[node];
        switch (kind) {
        case kNodeLine:
            if (i + 1 >= count)
                return;
            WriteLine(pen, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
            i += 1;
            break;
        case kNodeBezier:
            if (i + 3 >= count)
                return;
            WriteBezier(pen, pts[i], pts[i + 1], pts[i + 2], pts[i + 3]);
            i += 3;
            break;
        case kNodeArc:
            if (i + 3 >= count)
                return;
            // After the current point, an arc node holds the centre, then a point whose x is the
            // direction and not a coordinate, then the end.
            WriteArc(pen, pts[i + 1], pts[i], pts[i + 2].x, pts[i + 3]);
            i += 3;
            break;
        case kNodeQuadratic: {
            // A quadratic is the cubic of the same curve.
            if (i + 2 >= count)
                return;
            const CPoint a = pts[i], q = pts[i + 1], b = pts[i + 2];
            // Each inner control point of the cubic lies two thirds of the way from an end to the
            // quadratic's control point: from 600 towards 300 it gives 600 + 2 * (-300) / 3 = 400.
            // The long long arithmetic keeps the doubled difference from overflowing an int.
            auto third = [](int from, int to) {
                return static_cast<int>(from + (2LL * (static_cast<long long>(to) - from)) / 3);
            };
            const CPoint c1(third(a.x, q.x), third(a.y, q.y));
            const CPoint c2(third(b.x, q.x), third(b.y, q.y));
            WriteBezier(pen, a, c1, c2, b);
            i += 2;
            break;
        }
        case kNodeMove:
            i += 1;  // a new contour: nothing joins it to the last one
            break;
        default:
            return;
        }
    }
}

// Works in three stages: copy the elements, reduce the copies to paths and circles, then write
// those. The whole list is known before the first entity goes out, which gives the progress window
// its total. Answers FALSE when nothing was open for writing, on a Cancel and on a failed write.
BOOL CDxf::Export(DocView*, SDoc* doc, int selectionOnly)
{
    if (!m_fileOpen || !m_writing || !doc)
        return FALSE;
    // Working copies: shadows and compound paths give their parts, each
    // with the selection of the element it stands for.
    std::deque<std::unique_ptr<SElem>> work;
    // Recursive, as a part may itself be a container. A part counts as selected if its container
    // or the part itself is, so a selected container brings all its parts along.
    std::function<void(SElem*, bool)> addWork = [&](SElem* e, bool selected) {
        std::vector<SElem*> parts;
        if (ExportParts(e, parts)) {
            for (SElem* part : parts)
                addWork(part, selected || part->IsSelected());
            return;
        }
        SElem* copy = e->Clone();
        if (!copy)
            return;
        copy->Select(selected ? 1 : 0);
        if (selected && !copy->IsSelected())
            copy->m_selected = 1;  // a locked element keeps its place in a selected export
        work.emplace_back(copy);
    };
    for (SElem* e : doc->m_elements)
        if (!e->m_erased)
            addWork(e, e->IsSelected() != 0);

    ShowProgress(nullptr);
    std::vector<std::unique_ptr<SElem>> items;  // paths and circles, in order
    // The loop goes by index and reads the size afresh each time because groups append their
    // leaves to work while it runs. The element e points to stays put, since the deque holds only
    // the pointers.
    for (std::size_t k = 0; k < work.size(); ++k) {
        SElem* e = work[k].get();
        if (e->m_erased || (selectionOnly && !e->IsSelected()))
            continue;
        if (e->IsPath()) {
            items.emplace_back(e->Clone());
        } else if (e->IsEllipse()) {
            // Ellipses are not written as an entity of their own: they become an outline path for
            // WritePath, which needs the pen colour set again from the ellipse.
            EPath* outline = e->CloneOutline(100);
            if (outline) {
                outline->RemoveShortSteps(25);
                outline->SetPenColor(e->GetPenColor(), 0);
                items.emplace_back(outline);
            }
        } else if (e->IsCircle()) {
            items.emplace_back(e->Clone());
        } else if (e->IsTextLine()) {
            // The outlines belong to this function once returned; putting them in items takes over
            // their release.
            for (EPath* outline : TextOutlines(e)) {
                outline->SetPenColor(e->GetPenColor(), 0);
                items.emplace_back(outline);
            }
        } else if (e->IsPicture()) {
            // The group's leaves, each a copy carrying the group's selection,
            // are visited after everything before them.
            std::vector<SElem*> leaves;
            if (GroupLeaves(e, true, leaves))
                for (SElem* leaf : leaves) {
                    if (e->IsSelected())
                        leaf->m_selected = 1;
                    work.emplace_back(leaf);
                }
        }
    }
    // The items are clones or outlines of their own, so the working copies can go before the
    // writing starts.
    work.clear();

    // Opening lines: the program folder's EnDxf.lst, else the built-in ones.
    bool opened = false;
    if (!Settings().programFolder.empty()) {
        CStdioFile list;
        if (list.Open(std::filesystem::path(Settings().programFolder) / "EnDxf.lst", CFile::modeRead | CFile::typeText)) {
            CString line;
            // The list replaces the built-in header as a whole, even when it has no lines. An
            // entity name or ENDSEC follows its last line directly, so that line has to be the
            // group code 0, as in WriteDefaultHeader.
            while (list.ReadString(line))
                WriteString((line.str() + "\n").c_str());
            opened = true;
        }
    }
    if (!opened)
        WriteDefaultHeader();
    // The total uses the unit GoOn is told later: nodes for a path, one for a circle. A path
    // counts its first node too, which WritePath passes over, so the last percent may not be
    // reached.
    long long total = 0;
    for (const auto& item : items)
        total += item->IsPath() ? static_cast<long long>(static_cast<EPath*>(item.get())->m_kinds.size()) : 1;
    m_nodesWritten = 0;
    BeginSteps(kStrWritingDxf, total, kStepsShown);
    for (auto& item : items) {
        // WritePath returns nothing, so a Cancel inside it shows only here, before the next item.
        if (Cancelled())
            break;
        if (item->IsPath()) {
            WritePath(*static_cast<EPath*>(item.get()));
        } else if (item->IsCircle()) {
            // Centre and radius come from the bounds: a left of 10000 and a right of 30000 give a
            // centre of 20000 and a radius of 10000, written as 2.000000 and 1.000000.
            CRect b;
            item->GetBounds(&b, 0);
            const int cx = (ElemLeft(b) + ElemRight(b)) / 2;
            const int cy = (ElemBottom(b) + ElemTop(b)) / 2;
            WriteCircleHead(item->GetPenColor());
            WriteString("   10\n");
            WriteReal(cx / 10000.0);
            WriteString("   20\n");
            WriteReal(cy / 10000.0);
            WriteString("   40\n");
            WriteReal(std::abs(ElemLeft(b) - cx) / 10000.0);
            WriteString("   0\n");
            if (!GoOn(++m_nodesWritten))
                break;
        }
    }
    items.clear();
    EndSteps();
    if (Cancelled()) {
        CloseProgress();
        return FALSE;  // nothing written: the file being written is dropped
    }
    // ENDSEC is the value of the 0 left by the last entity, or by the header when there was none.
    WriteString("ENDSEC\n");
    WriteString("0\n");
    WriteString("EOF\n");
    CloseProgress();
    // If an earlier write failed, WriteString has already reported it and dropped the writer;
    // CommitFile then answers false without a second message.
    return CommitFile() ? TRUE : FALSE;
}
