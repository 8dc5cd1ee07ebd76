#include "formats/plt.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "document/doc.h"
#include "formats/char_source.h"
#include "formats/export_walk.h"
#include "formats/file_numbers.h"
#include "formats/format_services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/exceptions.h"

namespace {

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Closes a path whose ends lie less than 10 units apart; the last point
// then lies on the first.
void CloseIfEndsMeet(EPath& p)
{
    if (p.m_points.size() < 2)
        return;
    const CPoint first = p.m_points.front();
    CPoint& last = p.m_points.back();
    if (SCalcul::Distance(first.x, first.y, last.x, last.y) < 10.0) {
        last = first;
        p.m_closed = 1;
    }
}

}  // namespace

// The command reader: parameters of one command, then the next command.
struct CPlt::Reader {
    CPlt& plt;
    SDoc* doc;
    CharSource in;
    std::vector<std::unique_ptr<EPath>> paths;
    std::vector<std::unique_ptr<SElem>> circles;
    EPath* current = nullptr;  // the path the pen draws, null after a move
    bool penDown = false;
    bool relative = false;
    int terminator = 3;        // label terminator (DT)

    Reader(CPlt& p, SDoc* d) : plt(p), doc(d), in(p) {}

    // The next number of the command; false at its end (a ';' is consumed,
    // a letter is left for the next command).  A number that is not finite
    // or out of range reads as refused (ok cleared) and is passed over.
    bool NextNumber(double& value, bool& ok)
    {
        for (;;) {
            const int c = in.Get();
            if (c < 0)
                return false;
            if (c == ';')
                return false;
            if (IsLetter(c)) {
                in.Unget();
                return false;
            }
            if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
                std::string text(1, static_cast<char>(c));
                for (int d = in.Peek(); d == '.' || (d >= '0' && d <= '9'); d = in.Peek()) {
                    in.Get();
                    if (text.size() < 64)
                        text.push_back(static_cast<char>(d));
                    else
                        text = "x";  // too long to be a coordinate: refused below
                }
                ok = text != "x";
                value = ok ? ParseDoublePrefix(text, &ok) : 0.0;
                return true;
            }
            // Blanks, commas, line ends and anything else separate numbers.
        }
    }

    // Skips what is left of the command's parameters.
    void SkipParameters()
    {
        double v;
        bool ok;
        while (NextNumber(v, ok)) {
        }
    }

    void SkipTo(int stop)
    {
        for (int c = in.Get(); c >= 0 && c != stop; c = in.Get()) {
        }
    }

    // A quoted string (of CO, BP...), its opening quote read; a quote
    // inside it is written twice.
    void SkipQuoted()
    {
        do
            SkipTo('"');
        while (in.Peek() == '"' && in.Get() == '"');
    }

    // Whether one more element may be made; at the budget the reading stops.
    bool Room()
    {
        if (paths.size() + circles.size() < kMaxImportElements)
            return true;
        plt.m_limitReached = true;
        return false;
    }

    EPath* NewPath()
    {
        auto p = std::make_unique<EPath>();
        if (plt.m_penChosen)
            p->SetPenColor(plt.m_penColor, 0);
        paths.push_back(std::move(p));
        return paths.back().get();
    }

    void MoveTo(double x, double y)
    {
        plt.m_penX = x;
        plt.m_penY = y;
        current = nullptr;
    }

    void LineTo(double x, double y)
    {
        CPoint from, to;
        const bool fromOk = plt.ToDocUnits(plt.m_penX, plt.m_penY, from);
        const bool toOk = plt.ToDocUnits(x, y, to);
        plt.m_penX = x;
        plt.m_penY = y;
        if (!fromOk || !toOk) {
            current = nullptr;  // a point beyond the drawing breaks the line
            return;
        }
        if (!current) {
            if (!Room())
                return;
            current = NewPath();
            current->m_kinds.push_back(kNodeMove);
            current->m_points.push_back(from);
        }
        current->m_kinds.push_back(kNodeLine);
        current->m_points.push_back(to);
    }

    // PA, PR, PU and PD: pairs move or draw from the pen.
    void Pairs()
    {
        double v[2];
        int n = 0;
        bool allOk = true;
        double value;
        bool ok;
        while (NextNumber(value, ok)) {
            allOk = allOk && ok;
            v[n++] = value;
            if (n < 2)
                continue;
            n = 0;
            if (!allOk) {
                allOk = true;
                continue;  // a refused number drops its pair
            }
            plt.m_lastX = v[0];
            plt.m_lastY = v[1];
            const double x = relative ? plt.m_penX + v[0] : v[0];
            const double y = relative ? plt.m_penY + v[1] : v[1];
            if (penDown)
                LineTo(x, y);
            else
                MoveTo(x, y);
        }
    }

    void Circle()
    {
        double r = 0.0;
        bool ok = true;
        if (!NextNumber(r, ok))
            return;
        SkipParameters();  // the chord angle
        r = std::fabs(r);
        CPoint lo, hi;
        if (!ok || r <= 0.0 || !plt.ToDocUnits(plt.m_penX - r, plt.m_penY - r, lo) ||
            !plt.ToDocUnits(plt.m_penX + r, plt.m_penY + r, hi))
            return;
        if (!Room())
            return;
        SElem* circle = MakeCircleElement(lo.x, lo.y, hi.x, hi.y);
        if (!circle)
            return;
        if (plt.m_penChosen)
            circle->SetPenColor(plt.m_penColor, 0);
        circles.emplace_back(circle);
    }

    void SelectPen()
    {
        double n = 0;
        bool ok = true;
        if (!NextNumber(n, ok))
            return;  // SP alone: the pen stays as it was
        SkipParameters();
        if (!ok)
            return;
        const int pen = std::fabs(n) < 1e6 ? static_cast<int>(n) : 0;
        const COLORREF colour = CFichierImp::PenColorFromIndex(pen);
        if (current && plt.m_penChosen && colour != plt.m_penColor)
            current = nullptr;  // the rest of the line is drawn by the new pen
        plt.m_penColor = colour;
        plt.m_penChosen = true;
    }

    // A command that draws or places what this reader does not read.
    void NotePassedOver(int a, int b)
    {
        static const char* const kDrawing[] = {"IP", "SC", "IW", "RO", "AA", "AR", "AT", "BZ", "BR", "EA", "ER",
                                               "EP", "EW", "FP", "RA", "RR", "WG", "SM", "LB", "PE", "CP", "PB"};
        const char name[3] = {static_cast<char>(a), static_cast<char>(b), 0};
        for (const char* d : kDrawing) {
            if (name[0] != d[0] || name[1] != d[1])
                continue;
            auto& seen = plt.m_passedOver;
            if (std::find(seen.begin(), seen.end(), name) == seen.end())
                seen.emplace_back(name);
            return;
        }
    }

    void Run()
    {
        for (int c = in.Get(); c >= 0 && !plt.m_limitReached; c = in.Get()) {
            if (c == '"') {
                SkipQuoted();
                continue;
            }
            if (!IsLetter(c))
                continue;
            const int c2 = in.Get();
            if (c2 < 0)
                break;
            if (!IsLetter(c2)) {
                in.Unget();
                continue;
            }
            const int a = Upper(c), b = Upper(c2);
            if (a == 'P' && b == 'A') {
                relative = false;
                Pairs();
            } else if (a == 'P' && b == 'R') {
                relative = true;
                Pairs();
            } else if (a == 'P' && b == 'U') {
                penDown = false;
                current = nullptr;
                Pairs();
            } else if (a == 'P' && b == 'D') {
                penDown = true;
                Pairs();
            } else if (a == 'C' && b == 'I') {
                Circle();
            } else if (a == 'S' && b == 'P') {
                SelectPen();
            } else if (a == 'L' && b == 'B') {
                NotePassedOver(a, b);
                SkipTo(terminator);
            } else if ((a == 'B' && b == 'L') || (a == 'W' && b == 'D')) {
                SkipTo(terminator);  // a label kept for later, text for the plotter's display
            } else if (a == 'D' && b == 'T') {
                const int t = in.Get();
                if (t < 0 || t == ';') {
                    terminator = 3;  // DT alone: labels end at ETX again
                } else {
                    terminator = t;
                    const int after = in.Get();
                    if (after >= 0 && after != ';')
                        in.Unget();
                }
            } else if (a == 'S' && b == 'M') {
                // SM and the one character drawn at each point; SM alone
                // (or SM;) draws none.
                const int symbol = in.Get();
                if (symbol >= 0 && symbol != ';') {
                    NotePassedOver(a, b);
                    if (in.Peek() == ';')
                        in.Get();
                }
            } else if (a == 'P' && b == 'E') {
                NotePassedOver(a, b);
                SkipTo(';');
            } else if ((a == 'I' && b == 'N') || (a == 'D' && b == 'F')) {
                penDown = false;
                relative = false;
                current = nullptr;
            } else {
                // Any other command: its parameters are passed over by the
                // loop; those that draw or place are told.
                NotePassedOver(a, b);
            }
        }
    }
};

CPlt::CPlt(const CString& path, int read) : CFichierImp(path, read) {}

CPlt::~CPlt() = default;

int CPlt::IsNumberChar(char c)
{
    const signed char s = static_cast<signed char>(c);
    return s == '-' || s == '.' || (s >= '0' && s <= '9') ? 1 : 0;
}

bool CPlt::ToDocUnits(double x, double y, CPoint& out) const
{
    if (!(m_resolution > 0.0))
        return false;
    int ix = 0, iy = 0;
    if (!DocUnitsTrunc(x / m_resolution * 10000.0, ix) || !DocUnitsTrunc(y / m_resolution * 10000.0, iy))
        return false;
    out = CPoint(ix, iy);
    return true;
}

int CPlt::Import(SDoc* doc)
{
    m_passedOver.clear();
    m_limitReached = false;
    if (!m_fileOpen || m_writing || !doc)
        return 1;
    ShowProgress(nullptr);
    Reader reader(*this, doc);
    // All paths, then all circles; paths of fewer than two nodes are dropped.
    auto hand = [&] {
        CloseProgress();
        for (auto& p : reader.paths) {
            if (p->m_kinds.size() < 2)
                continue;
            CloseIfEndsMeet(*p);
            p->RecalcBounds(1);
            doc->AppendElement(p.release());
        }
        for (auto& c : reader.circles) {
            c->RecalcBounds(1);
            doc->AppendElement(c.release());
        }
        reader.paths.clear();
        reader.circles.clear();
        m_file.Abort();
    };
    try {
        reader.Run();
    } catch (...) {
        hand();  // what was read stays read; the caller tells why the rest is missing
        throw;
    }
    hand();
    return 1;
}

BOOL CPlt::Export(DocView*, SDoc* doc, int selectionOnly)
{
    if (!m_fileOpen || !m_writing || !doc)
        return FALSE;
    std::vector<EPath*> outlines;
    CollectFlattenedOutlines(*doc, selectionOnly, outlines);
    auto coord = [this](int v) {
        const double plotter = v / 10000.0 * m_resolution;
        return std::to_string(static_cast<long long>(std::trunc(plotter)));
    };
    for (EPath* p : outlines) {
        const int pen = PenIndexFromColor(p->GetPenColor());
        std::size_t point = 0;
        for (int kind : p->m_kinds) {
            if (point >= p->m_points.size())
                break;
            const CPoint pt = p->m_points[point];
            if (kind == kNodeMove) {
                WriteString(("PU " + coord(pt.x) + " " + coord(pt.y) + ";\n").c_str());
                WriteString(("SP " + std::to_string(pen) + ";\n").c_str());
            } else if (kind == kNodeLine) {
                WriteString(("PD " + coord(pt.x) + " " + coord(pt.y) + ";\n").c_str());
            }
            point += static_cast<std::size_t>(std::max(1, NodePointCount(kind)));
        }
        delete p;
    }
    WriteString("\n");
    return CommitFile() ? TRUE : FALSE;
}
