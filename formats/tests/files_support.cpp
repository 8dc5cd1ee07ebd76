/*
 * Gives the format tests their file access, their shell commands and the means to compare
 * drawings. For a comparison, a document is reduced to its live leaf elements, those to paths, and
 * each path to an outline of straight pieces, whose distance from a list of points is then
 * counted; NodeText gives exact nodes as text instead. The element pointers handed out still
 * belong to the document and dangle once ClearDocument has run. Nothing is kept between calls
 * except the files in the scratch folder.
 */
#include "formats/tests/files_support.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <climits>
#include <map>
#include <sstream>

#include "formats/format_services.h"

namespace fs = std::filesystem;

// Creates the output folder on each call, which does nothing if it exists, so a caller can write
// at once. Folders inside the name are not created.
std::string ScratchPath(const std::string& name)
{
    fs::create_directories(PAVRINO_TEST_OUTPUT);
    return (fs::path(PAVRINO_TEST_OUTPUT) / name).string();
}

std::string TestDataPath(const std::string& name) { return (fs::path(PAVRINO_TEST_DATA) / name).string(); }

// Overwrites a file of the same name. The stream closes on return, so the bytes are on file before
// the caller hands the path to a reader.
std::string WriteScratch(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchPath(name);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Walks kinds and points side by side: a move or line uses one point, a Bezier or arc three. A
// move to (0, 10000) and a clockwise arc round (0, 0) to (10000, 0) give "M0,10000
// A(0,0,cw)10000,0". The points must suffice for the kinds, as the index is not checked.
std::string NodeText(const EPath& p)
{
    std::string out;
    std::size_t i = 0;
    for (int kind : p.m_kinds) {
        if (!out.empty())
            out += ' ';
        auto pt = [&](std::size_t k) {
            return std::to_string(p.m_points[k].x) + "," + std::to_string(p.m_points[k].y);
        };
        switch (kind) {
        case kNodeMove: out += "M" + pt(i); i += 1; break;
        case kNodeLine: out += "L" + pt(i); i += 1; break;
        case kNodeBezier: out += "C" + pt(i) + "/" + pt(i + 1) + "/" + pt(i + 2); i += 3; break;
        case kNodeArc:
            out += "A(" + pt(i) + (p.m_points[i + 1].x ? ",cw)" : ",ccw)") + pt(i + 2);
            i += 3;
            break;
        // An unknown kind uses up no points, so the nodes after it are read from the same
        // position.
        default: out += "?"; break;
        }
    }
    return out;
}

namespace {

void CollectLeaves(SElem* e, std::vector<SElem*>& out)
{
    std::vector<SElem*> leaves;
    // A picture that GroupLeaves declines is kept as a leaf itself, so it does not vanish from the
    // result.
    if (e->IsPicture() && GroupLeaves(e, false, leaves)) {
        out.insert(out.end(), leaves.begin(), leaves.end());
        return;
    }
    out.push_back(e);
}

}  // namespace

std::vector<SElem*> Leaves(SDoc& doc)
{
    std::vector<SElem*> out;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            CollectLeaves(e, out);
    return out;
}

std::vector<EPath*> LeafPaths(SDoc& doc)
{
    std::vector<EPath*> out;
    for (SElem* e : Leaves(doc))
        if (e->IsPath())
            out.push_back(static_cast<EPath*>(e));
    return out;
}

// FlattenAll returns one run of points and the indices where contours start; this cuts the run
// there. Seven points with starts 0 and 4 become contours of four and three points. The starts
// have to rise, as they are matched in a single pass.
Outline Flatten(const EPath& p)
{
    Outline o;
    std::vector<CPoint> pts;
    std::vector<int> starts;
    p.FlattenAll(pts, &starts, 0.05);
    std::size_t s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (s < starts.size() && static_cast<int>(i) == starts[s]) {
            o.contours.emplace_back();
            ++s;
        }
        // Points ahead of the first start still need a contour to go into, since back() on an
        // empty list is undefined.
        if (o.contours.empty())
            o.contours.emplace_back();
        o.contours.back().push_back(pts[i]);
    }
    return o;
}

// A point exactly tol away counts as near. With an empty outline every point is counted as far.
int CountFartherThan(const std::vector<std::vector<double>>& points, const Outline& outline, double tol)
{
    struct Seg {
        double ax, ay, bx, by;
    };
    std::vector<Seg> segs;
    for (const auto& c : outline.contours) {
        // A contour of one point becomes a segment of no length, so that points can still be near
        // it.
        if (c.size() == 1)
            segs.push_back({double(c[0].x), double(c[0].y), double(c[0].x), double(c[0].y)});
        for (std::size_t i = 0; i + 1 < c.size(); ++i)
            segs.push_back({double(c[i].x), double(c[i].y), double(c[i + 1].x), double(c[i + 1].y)});
    }
    // The lower bound keeps the division in key() valid when tol is 0.
    const double cell = std::max(tol * 4, 1.0);
    std::map<std::pair<long long, long long>, std::vector<std::size_t>> grid;
    auto key = [cell](double x, double y) {
        // Rounding down, not towards zero, keeps cells equally wide across the axes: -0.5 belongs
        // to cell -1, not to cell 0.
        return std::make_pair(static_cast<long long>(std::floor(x / cell)), static_cast<long long>(std::floor(y / cell)));
    };
    // Each segment goes into the cells along it and their neighbours, so a
    // point's own cell lists every segment within tol of it.
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const Seg& s = segs[k];
        const double len = std::hypot(s.bx - s.ax, s.by - s.ay);
        // Samples lie at most half a cell apart. With tol 10 a cell is 40 and the spacing at most
        // 20, so a point within 10 of the segment is within 20 of a sample, hence in that sample's
        // cell or a neighbour. A length of 100 takes 5 steps.
        const long long steps = std::max(1LL, static_cast<long long>(std::ceil(len / (cell / 2))));
        std::pair<long long, long long> last{LLONG_MIN, LLONG_MIN};
        for (long long i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const auto c = key(s.ax + t * (s.bx - s.ax), s.ay + t * (s.by - s.ay));
            if (c == last)
                continue;
            last = c;
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy) {
                    auto& list = grid[{c.first + dx, c.second + dy}];
                    // Segments are entered in rising order, so looking at the last entry is enough
                    // to keep each one once per cell.
                    if (list.empty() || list.back() != k)
                        list.push_back(k);
                }
        }
    }
    int far = 0;
    for (const auto& q : points) {
        bool near = false;
        const auto it = grid.find(key(q[0], q[1]));
        if (it != grid.end()) {
            for (std::size_t k : it->second) {
                const Seg& s = segs[k];
                const double dx = s.bx - s.ax, dy = s.by - s.ay;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((q[0] - s.ax) * dx + (q[1] - s.ay) * dy) / len2 : 0;
                // Holds the foot of the perpendicular between the ends, so a point beyond an end
                // is measured to that end and not to the endless line.
                t = std::clamp(t, 0.0, 1.0);
                if (std::hypot(q[0] - (s.ax + t * dx), q[1] - (s.ay + t * dy)) <= tol) {
                    near = true;
                    break;
                }
            }
        }
        if (!near)
            ++far;
    }
    return far;
}

// Only standard output is captured unless the command redirects more. What was printed is returned
// even when the command exits with an error, so callers judge by status; it is -1 if the pipe
// could not be opened or a signal ended the shell.
std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    std::array<char, 4096> buffer{};
    std::size_t n;
    // Reads to the end before pclose, so a command with much output is not cut off while still
    // writing.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The name goes into the shell line as it stands, so it must be a plain word.
bool HaveProgram(const std::string& name)
{
    int status = 0;
    RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

// Deletes the elements first and then empties the list that held them; the undo step and labels
// are reset with it, so the document can be used again.
void ClearDocument(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        delete e;
    doc.m_elements.clear();
    doc.m_undoStep = 0;
    doc.m_undoLabels.clear();
}
