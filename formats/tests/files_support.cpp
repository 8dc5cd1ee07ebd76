#include "formats/tests/files_support.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "formats/format_services.h"

namespace fs = std::filesystem;

std::string ScratchPath(const std::string& name)
{
    fs::create_directories(PAVRINO_TEST_OUTPUT);
    return (fs::path(PAVRINO_TEST_OUTPUT) / name).string();
}

std::string TestDataPath(const std::string& name) { return (fs::path(PAVRINO_TEST_DATA) / name).string(); }

std::string WriteScratch(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchPath(name);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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
        default: out += "?"; break;
        }
    }
    return out;
}

namespace {

void CollectLeaves(SElem* e, std::vector<SElem*>& out)
{
    std::vector<SElem*> leaves;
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
        if (o.contours.empty())
            o.contours.emplace_back();
        o.contours.back().push_back(pts[i]);
    }
    return o;
}

double FarthestFrom(const std::vector<std::vector<double>>& points, const Outline& outline)
{
    double worst = 0;
    for (const auto& q : points) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& c : outline.contours) {
            for (std::size_t i = 0; i + 1 < c.size() || (c.size() == 1 && i == 0); ++i) {
                const double ax = c[i].x, ay = c[i].y;
                const double bx = c.size() > 1 ? c[i + 1].x : ax, by = c.size() > 1 ? c[i + 1].y : ay;
                const double dx = bx - ax, dy = by - ay;
                const double len2 = dx * dx + dy * dy;
                double t = len2 > 0 ? ((q[0] - ax) * dx + (q[1] - ay) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                best = std::min(best, std::hypot(q[0] - (ax + t * dx), q[1] - (ay + t * dy)));
                if (c.size() == 1)
                    break;
            }
        }
        worst = std::max(worst, best);
    }
    return worst;
}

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
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool HaveProgram(const std::string& name)
{
    int status = 0;
    RunCommand("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

void ClearDocument(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        delete e;
    doc.m_elements.clear();
    doc.m_undoStep = 0;
    doc.m_undoLabels.clear();
}
