/*
 * Builds, feeds and prints documents for the PostScript tests. Text goes in token by token through
 * RunTokens or whole through ImportText, and what results comes back as plain strings or as a list
 * of paths that a test can compare. PsTestGroup stands in for grouped elements once a
 * ScopedGroupMaker has installed its maker, so one must be alive before an import that is to yield
 * such groups. In the other direction, MakePath builds a path and the two WritePath functions turn
 * it into page-body text. Loading the program also registers a test environment that redirects the
 * settings folder.
 */
#include "formats/tests/ps_support.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "color/gradient.h"
#include "elements/services.h"
#include "path/path.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

PsTestGroup::~PsTestGroup()
{
    for (SElem* c : m_children)
        delete c;
}

// Deep copy: every child is cloned and belongs to the new group, so both groups can be deleted
// independently.
SElem* PsTestGroup::Clone()
{
    auto* g = new PsTestGroup(m_kind);
    for (SElem* c : m_children)
        g->m_children.push_back(c->Clone());
    g->m_selected = m_selected;
    // The stored bounds are copied as they stand, not worked out again from the cloned children.
    g->SetBounds(m_bounds);
    return g;
}

// The group holds no coordinates of its own beyond its bounds, so these are rebuilt after the
// children have moved.
void PsTestGroup::Move(int fromX, int fromY, int toX, int toY)
{
    for (SElem* c : m_children)
        c->Move(fromX, fromY, toX, toY);
    RecalcBounds(1);
}

// This and the four setters below only pass the value on. The group keeps no pen or brush itself,
// which is why DumpElement prints none for it.
void PsTestGroup::SetPenStyle(int style, int a)
{
    for (SElem* c : m_children)
        c->SetPenStyle(style, a);
}
void PsTestGroup::SetPenWidth(int width, int a)
{
    for (SElem* c : m_children)
        c->SetPenWidth(width, a);
}
void PsTestGroup::SetPenColor(COLORREF color, int a)
{
    for (SElem* c : m_children)
        c->SetPenColor(color, a);
}
void PsTestGroup::SetBrushStyle(int style, int a)
{
    for (SElem* c : m_children)
        c->SetBrushStyle(style, a);
}
void PsTestGroup::SetBrushColor(COLORREF color, int a)
{
    for (SElem* c : m_children)
        c->SetBrushColor(color, a);
}

// Union of the children's bounds, with the argument ignored. The children are asked for their
// bounds but not told to recalculate them, so they must be up to date first. An empty group gets
// the rectangle 0, 0, 0, 0.
void PsTestGroup::RecalcBounds(int)
{
    bool any = false;
    int l = 0, b = 0, r = 0, t = 0;
    for (SElem* c : m_children) {
        CRect cr;
        c->GetBounds(&cr, FALSE);
        // The first child sets the start values; otherwise the zeros would pull the union to the
        // origin. Children spanning 10..20 and 15..40 give 10..40, not 0..40.
        if (!any) {
            l = ElemLeft(cr), b = ElemBottom(cr), r = ElemRight(cr), t = ElemTop(cr);
            any = true;
        } else {
            l = std::min(l, ElemLeft(cr));
            b = std::min(b, ElemBottom(cr));
            r = std::max(r, ElemRight(cr));
            t = std::max(t, ElemTop(cr));
        }
    }
    SetBounds(ElemRect(l, b, r, t));
}

BOOL PsTestGroup::DrawInBitmapDC(SRenderRecord record)
{
    for (SElem* c : m_children)
        c->DrawInBitmapDC(record);
    return TRUE;
}

namespace {

// Takes over the children: the caller's list is left empty, so no element has two owners. The
// bounds can only be computed once the children are in place.
SElem* MakeTestGroup(int kind, std::vector<SElem*>& children)
{
    auto* g = new PsTestGroup(kind);
    g->m_children = std::move(children);
    children.clear();
    g->RecalcBounds(1);
    return g;
}

// Red comes first in the text although COLORREF keeps it in the low byte: RGB(255, 128, 0) is
// 0x0080FF and prints as ff8000. The buffer has room for the six digits and the terminating zero.
std::string Hex(COLORREF c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}

}  // namespace

// The hook is shared by the whole program. The destructor sets it to null and does not bring back
// an earlier maker, so the lifetimes of two of these must not overlap.
ScopedGroupMaker::ScopedGroupMaker() { SetElemGroupMaker(&MakeTestGroup); }
ScopedGroupMaker::~ScopedGroupMaker() { SetElemGroupMaker(nullptr); }

std::string DumpElement(SElem* e, int indent)
{
    std::ostringstream out;
    const std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    if (auto* g = dynamic_cast<PsTestGroup*>(e)) {
        out << pad << "group kind=" << g->m_kind << " n=" << g->m_children.size() << "\n";
        for (SElem* c : g->m_children)
            out << DumpElement(c, indent + 1);
        return out.str();
    }
    if (auto* p = dynamic_cast<EPath*>(e)) {
        out << pad << "path n=" << p->m_kinds.size() << " closed=" << p->m_closed << " pen=" << p->GetPenStyle();
        if (p->GetPenStyle() != 5)
            out << "/" << p->GetPenWidth() << "/" << Hex(p->GetPenColor());
        out << " brush=" << p->GetBrushStyle();
        if (p->GetBrushStyle() == 0)
            out << "/" << Hex(p->GetBrushColor());
        if (p->m_gradient)
            out << " grad=" << p->m_gradient->m_kind;
        out << "\n" << pad << " ";
        std::size_t i = 0;
        for (int kind : p->m_kinds) {
            out << " " << kind << ":";
            // Points are taken in order, as many as each node kind needs. The second condition
            // keeps a path with too few points printable: its last nodes just show fewer pairs.
            for (int k = 0; k < NodePointCount(kind) && i < p->m_points.size(); ++k, ++i)
                out << "(" << p->m_points[i].x << "," << p->m_points[i].y << ")";
        }
        out << "\n";
        return out.str();
    }
    out << pad << "element\n";
    return out.str();
}

std::string DumpDocument(SDoc& doc)
{
    std::string text;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            text += DumpElement(e);
    return text;
}

namespace {

// Walks depth first, so paths come out in element order. Elements that are neither group nor path
// are passed over.
void CollectPaths(SElem* e, std::vector<EPath*>& out)
{
    if (auto* g = dynamic_cast<PsTestGroup*>(e)) {
        for (SElem* c : g->m_children)
            CollectPaths(c, out);
    } else if (auto* p = dynamic_cast<EPath*>(e)) {
        out.push_back(p);
    }
}

}  // namespace

// The pointers still belong to the document and must not be deleted by the caller. Erased elements
// are skipped at the top level only; the flag is not looked at inside groups.
std::vector<EPath*> PathsOf(SDoc& doc)
{
    std::vector<EPath*> out;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            CollectPaths(e, out);
    return out;
}

std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++i;
            continue;
        }
        // Only brackets of the opening kind are counted, so "(a (b) c)" stays one token, while
        // "[(])]" splits into "[(]" and ")]". A backslash does not protect a bracket. A bracket
        // inside a word opens nothing: "/F(a b)" gives "/F(a" and "b)".
        if (c == '(' || c == '[') {
            const char open = c, close = c == '(' ? ')' : ']';
            int depth = 0;
            std::size_t j = i;
            for (; j < text.size(); ++j) {
                if (text[j] == open)
                    ++depth;
                else if (text[j] == close && --depth == 0)
                    break;
            }
            // Without a closing bracket j ends at text.size(); substr then stops at the end of the
            // text and the loop finishes.
            out.push_back(text.substr(i, j - i + 1));
            i = j + 1;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\n' && text[j] != '\r' && text[j] != '\t')
            ++j;
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

void RunTokens(CPile& pile, Dialect dialect, const std::string& text)
{
    for (const std::string& t : Tokens(text)) {
        switch (dialect) {
        case Dialect::corel: pile.ExecCorel(t); break;
        case Dialect::variant: pile.ExecVariant(t); break;
        case Dialect::flash: pile.ExecFlash(t); break;
        case Dialect::illustrator: pile.ExecIllustrator(t); break;
        }
    }
}

std::string StackText(const CPile& pile)
{
    std::string s;
    for (std::size_t i = 0; i < pile.OperandStack.size(); ++i) {
        if (i)
            s += " | ";
        s += pile.OperandStack[i];
    }
    return s;
}

// Each call uses a fresh importer, so nothing carries over between imports except what is in the
// document. The title is received and dropped.
PsImportReport ImportText(SDoc& doc, const std::string& text, const char* name, const char* type,
                          const PsLimits* limits)
{
    CImportEpsCorel importer;
    // Limits have to be in place before ImportBytes runs; a null pointer leaves the importer's
    // own.
    if (limits)
        importer.Limits = *limits;
    CString title;
    importer.ImportBytes(std::vector<BYTE>(text.begin(), text.end()), name, &doc, nullptr, type, &title);
    return importer.Report();
}

void WritePathBody(ElemTextOutput& out, EPath& p, int mode)
{
    std::size_t i = 0;
    for (int kind : p.m_kinds) {
        switch (kind) {
        case kNodeMove:
            // std::to_string prints six decimals, so a pen width of 100 becomes "0.720000 w". It
            // is repeated for every subpath.
            out.WriteString(CString((std::to_string(p.GetPenWidth() * 0.0072) + " w\n").c_str()));
            out.WriteMoveLineTo(p.m_points[i].x, p.m_points[i].y, TRUE);
            break;
        case kNodeLine:
            out.WriteMoveLineTo(p.m_points[i].x, p.m_points[i].y, FALSE);
            break;
        case kNodeBezier:
            out.WriteCurveTo(p.m_points[i].x, p.m_points[i].y, p.m_points[i + 1].x, p.m_points[i + 1].y,
                             p.m_points[i + 2].x, p.m_points[i + 2].y);
            break;
        case kNodeArc:
            // An arc starts at the last point of the node before it, hence i - 1, so it can never
            // be the first node. After a move at index 0 the arc has i = 1 and reads points 0 to
            // 3.
            out.WriteArc(p.m_points[i - 1].x, p.m_points[i - 1].y, p.m_points[i].x, p.m_points[i].y,
                         p.m_points[i + 1].x, p.m_points[i + 1].y, p.m_points[i + 2].x, p.m_points[i + 2].y);
            break;
        }
        i += static_cast<std::size_t>(NodePointCount(kind));
    }
    if (p.m_closed)
        out.WriteString("cp\n");
    out.WriteString("1 slc\n1 slj\n");
    // Fill mode 1 takes the gradient branch whatever the brush, and even for an open path. In the
    // other modes an open path gets no fill at all.
    if (p.m_closed && p.GetBrushStyle() == 0 && p.m_fillMode != 1) {
        out.WriteString("gs\n");
        out.WriteRgbColor(p.GetBrushColor(), TRUE);
        out.WriteString(mode == 1 ? "f\ngr\n" : "eofill\ngr\n");
    } else if (p.m_fillMode == 1) {
        CRect r;
        p.GetBounds(&r, FALSE);
        out.WriteString("gs\nclip\n");
        out.WriteFillByKind(ElemLeft(r), ElemBottom(r), ElemRight(r), ElemTop(r), p.m_gradient);
        out.WriteString("gr\n");
    }
    // Pen style 5 means no pen. The pen comes last so that it lies on top of the fill.
    if (p.GetPenStyle() != 5) {
        out.WriteRgbColor(p.GetPenColor(), TRUE);
        out.WriteString(p.m_closed ? "s\n" : "S\n");
    }
    out.WriteString("n\n");
}

void WritePathIllustrator(ElemTextOutput& out, EPath& p)
{
    // The conversion rewrites nodes and points, so it works on a copy and the caller's path keeps
    // its arcs. Pen, brush and closed flag are still read from p.
    std::unique_ptr<EPath> copy(static_cast<EPath*>(p.Clone()));
    copy->m_kinds = p.m_kinds;
    copy->m_points = p.m_points;
    copy->ConvertArcsToBeziers();
    std::size_t i = 0;
    for (int kind : copy->m_kinds) {
        const auto& q = copy->m_points;
        if (kind == kNodeMove) {
            out.WriteString(CString((std::to_string(p.GetPenWidth() * 0.0072) + " w\n").c_str()));
            out.WriteMoveLineTo(q[i].x, q[i].y, TRUE);
        } else if (kind == kNodeLine) {
            out.WriteMoveLineTo(q[i].x, q[i].y, FALSE);
        } else if (kind == kNodeBezier) {
            out.WriteCurveTo(q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, q[i + 2].x, q[i + 2].y);
        }
        i += static_cast<std::size_t>(NodePointCount(kind));
    }
    const bool closed = p.m_closed != 0;
    // Three cases: solid brush with pen, hollow brush, and solid brush without pen. A lower-case
    // operator also closes the path, an upper-case one leaves it open. Gradient and fill mode play
    // no part here.
    if (p.GetBrushStyle() == 0 && p.GetPenStyle() != 5) {
        p.WriteAIColor(&out, p.GetBrushColor(), 1);
        p.WriteAIColor(&out, p.GetPenColor(), 0);
        out.WriteString(closed ? "b\n" : "B\n");
    } else if (p.GetBrushStyle() != 0) {
        p.WriteAIColor(&out, p.GetPenColor(), 0);
        out.WriteString(closed ? "s\n" : "S\n");
    } else {
        p.WriteAIColor(&out, p.GetBrushColor(), 1);
        out.WriteString(closed ? "f\n" : "F\n");
    }
}

// The caller owns the result. Points must match what the kinds need, since the writers above index
// them without a check. A width of zero or less gives pen style 5, and the pen colour is then
// ignored.
EPath* MakePath(std::vector<int> kinds, std::vector<CPoint> points, bool closed, COLORREF brush, int penWidth,
                COLORREF pen)
{
    auto* p = new EPath;
    p->m_kinds = std::move(kinds);
    p->m_points = std::move(points);
    p->m_closed = closed;
    p->SetLineCap(0);  // round caps and joins, as the body writes them
    p->SetLineJoin(0);
    p->SetBrushStyle(brush == kNoColour ? 1 : 0, 0);
    if (brush != kNoColour)
        p->SetBrushColor(brush, 0);
    if (penWidth > 0) {
        p->SetPenColor(pen, 0);
        p->SetPenStyle(0, 0);
        p->SetPenWidth(penWidth, 0);
    } else {
        p->SetPenStyle(5, 0);
    }
    // Needed after the points are set: the gradient branch of WritePathBody takes its rectangle
    // from the bounds.
    p->RecalcBounds(1);
    // DumpDocument and PathsOf would skip the path if this were set.
    p->m_erased = 0;
    return p;
}

// Binary mode keeps line ends and zero bytes as they are in the file. A file that can't be opened
// gives an empty string, not an error.
std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string DataPath(const char* name) { return std::string(PAVRINO_TEST_DATA) + "/" + name; }
std::string OutputPath(const char* name) { return std::string(PAVRINO_TEST_OUTPUT) + "/" + name; }

namespace {

// The tests read and write their settings in their own folder.
class ProfileEnvironment : public ::testing::Environment {
public:
    void SetUp() override { SetProfileFolder(std::filesystem::path(PAVRINO_TEST_OUTPUT) / "profile"); }
    void TearDown() override { SetProfileFolder({}); }
};

// The variable exists only so that the call runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
const auto* const kProfileEnvironment = ::testing::AddGlobalTestEnvironment(new ProfileEnvironment);

}  // namespace
