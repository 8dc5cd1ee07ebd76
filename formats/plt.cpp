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

// The caption of the progress window of a long write.
constexpr unsigned kStrWritingPlt = 94150;
// From this many nodes on a write shows its progress, and Cancel.
constexpr long long kPltStepsShown = 20'000;
// The caption of the progress window of a long read.
constexpr unsigned kStrReadingPlt = 95200;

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
    bool terminatorPrinted = false;  // DT's mode 0: the terminator is a character of the label

    // What moves the pen through a label, as the plotter keeps it. The
    // characters' size is relative (percent of the P1-P2 frame, SR) or
    // absolute (centimetres, SI); the plotter's own frame is that of an A4
    // sheet until IP sets another. A character moves the pen by 1.5 times
    // its width, a line by twice its height, in the label's direction (DI,
    // DR); ES adds space; LO places the label about the pen.
    static constexpr double kFrameWidth = 10000.0, kFrameHeight = 7200.0;
    bool sizeRelative = true;
    double sizeWidth = 0.75, sizeHeight = 1.5;
    double frameWidth = kFrameWidth, frameHeight = kFrameHeight;
    double extraSpace = 0.0, extraLine = 0.0;
    bool directionRelative = false;
    double run = 1.0, rise = 0.0;
    int labelOrigin = 1;
    // The carriage-return point: where the pen last moved to by a command
    // other than a label or a character plot; a carriage return in a label
    // goes back to it, a line feed (of a label or of CP alone) moves it
    // down a line.
    double returnX = 0.0, returnY = 0.0;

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
        returnX = x;
        returnY = y;
        current = nullptr;
    }

    void LineTo(double x, double y)
    {
        CPoint from, to;
        const bool fromOk = plt.ToDocUnits(plt.m_penX, plt.m_penY, from);
        const bool toOk = plt.ToDocUnits(x, y, to);
        plt.m_penX = x;
        plt.m_penY = y;
        returnX = x;
        returnY = y;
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

    // Up to max numbers of the command, the rest of it passed over; the count
    // read, or -1 when one of them is refused (then none counts). Sizes,
    // spaces and frames beyond a billion are refused too.
    int Numbers(double* values, int max)
    {
        int n = 0;
        bool allOk = true;
        double v;
        bool ok;
        while (NextNumber(v, ok)) {
            if (n >= max)
                continue;
            allOk = allOk && ok && std::isfinite(v) && std::fabs(v) <= 1e9;
            values[n++] = v;
        }
        return allOk ? n : -1;
    }

    // SI and SR: the characters' width and height (SI in centimetres, SR in
    // percent of the frame); alone, the plotter's defaults.
    void CharacterSize(bool isRelative)
    {
        double v[2];
        const int n = Numbers(v, 2);
        if (n == 0) {
            sizeRelative = isRelative;
            sizeWidth = isRelative ? 0.75 : 0.187;
            sizeHeight = isRelative ? 1.5 : 0.269;
        } else if (n == 2) {
            sizeRelative = isRelative;
            sizeWidth = v[0];
            sizeHeight = v[1];
        }
    }

    // DI and DR: the direction of labels (DR in percent of the frame).
    void Direction(bool isRelative)
    {
        double v[2];
        const int n = Numbers(v, 2);
        if (n == 0) {
            directionRelative = false;
            run = 1.0;
            rise = 0.0;
        } else if (n == 2 && (v[0] != 0.0 || v[1] != 0.0)) {
            directionRelative = isRelative;
            run = v[0];
            rise = v[1];
        }
    }

    // IP: P1 and P2, whose distance is the frame of relative sizes; with P1
    // alone P2 follows it, alone the frame is the plotter's again.
    void ScalingPoints()
    {
        double v[4];
        const int n = Numbers(v, 4);
        if (n == 0) {
            frameWidth = kFrameWidth;
            frameHeight = kFrameHeight;
        } else if (n == 4) {
            frameWidth = v[2] - v[0];
            frameHeight = v[3] - v[1];
        }
    }

    void ExtraSpace()
    {
        double v[2] = {0.0, 0.0};
        const int n = Numbers(v, 2);
        if (n >= 0) {
            extraSpace = v[0];
            extraLine = n == 2 ? v[1] : 0.0;
        }
    }

    void LabelOrigin()
    {
        double v[1];
        const int n = Numbers(v, 1);
        if (n == 0)
            labelOrigin = 1;
        else if (n == 1)
            labelOrigin = static_cast<int>(v[0]);
    }

    // IN and DF: the label settings as the plotter starts, the terminator
    // ETX again, not printed (IN also gives the plotter's frame back).
    void LabelDefaults(bool frame)
    {
        sizeRelative = true;
        sizeWidth = 0.75;
        sizeHeight = 1.5;
        extraSpace = extraLine = 0.0;
        directionRelative = false;
        run = 1.0;
        rise = 0.0;
        labelOrigin = 1;
        terminator = 3;
        terminatorPrinted = false;
        if (frame) {
            frameWidth = kFrameWidth;
            frameHeight = kFrameHeight;
        }
    }

    // One character cell as the label settings make it: the move of a
    // character (advance) along the label's direction (dx, dy, of length
    // one) and of a line (feed) down from it (downX, downY).
    struct Cell {
        double advance, feed, dx, dy, downX, downY;
    };

    Cell CharacterCell() const
    {
        const double cm = plt.m_resolution / 2.54;
        const double width = sizeRelative ? sizeWidth / 100.0 * frameWidth : sizeWidth * cm;
        const double height = sizeRelative ? sizeHeight / 100.0 * frameHeight : sizeHeight * cm;
        Cell cell{};
        cell.advance = 1.5 * width * (1.0 + extraSpace);
        cell.feed = 2.0 * height * (1.0 + extraLine);
        double dx = directionRelative ? run / 100.0 * frameWidth : run;
        double dy = directionRelative ? rise / 100.0 * frameHeight : rise;
        const double length = std::hypot(dx, dy);
        if (length > 0.0 && std::isfinite(length)) {
            dx /= length;
            dy /= length;
        } else {
            dx = 1.0;
            dy = 0.0;
        }
        cell.dx = dx;
        cell.dy = dy;
        // Down a line: a quarter turn clockwise from the label's direction.
        cell.downX = dy;
        cell.downY = -dx;
        return cell;
    }

    // CP: the pen moves, up, by character cells as it would through a
    // label: CP spaces,lines moves it that many characters along the
    // label's direction and that many lines up from it (fractions and
    // negative counts too), leaving the carriage-return point where it
    // was; CP alone is a carriage return and a line feed. A line drawn
    // after it starts at the new place; one number alone moves nothing.
    void CharacterPlot()
    {
        double v[2];
        const int n = Numbers(v, 2);
        if (n != 0 && n != 2)
            return;
        const Cell cell = CharacterCell();
        if (n == 0) {
            const double x = returnX + cell.downX * cell.feed, y = returnY + cell.downY * cell.feed;
            if (!std::isfinite(x) || !std::isfinite(y))
                return;
            returnX = plt.m_penX = x;
            returnY = plt.m_penY = y;
        } else {
            const double x = plt.m_penX + cell.dx * cell.advance * v[0] - cell.downX * cell.feed * v[1];
            const double y = plt.m_penY + cell.dy * cell.advance * v[0] - cell.downY * cell.feed * v[1];
            if (!std::isfinite(x) || !std::isfinite(y))
                return;
            plt.m_penX = x;
            plt.m_penY = y;
        }
        current = nullptr;  // the pen went up for the move
    }

    // LB: the text is not drawn, but the pen moves through it as the
    // plotter's does, and ends after its last character: a character (a
    // space too) moves it one character cell along the label, a backspace
    // one back, a tab half a cell back; a carriage return takes it back to
    // the return point, a line feed (a vertical tab) one line down (up)
    // with the return point; the shift characters and NUL do not move it.
    // A label centred or ended on the pen (LO 4 to 9) ends that much
    // earlier: the pen stops where the text stops. A terminator printed
    // (DT mode 0) is the label's last character: it moves the pen as any
    // other, a control character doing what it does in the text.
    void Label()
    {
        const Cell cell = CharacterCell();
        const double advance = cell.advance, feed = cell.feed;
        const double dx = cell.dx, dy = cell.dy, downX = cell.downX, downY = cell.downY;
        double x = plt.m_penX, y = plt.m_penY;
        double lineX = x, lineY = y;  // where the line being written began
        for (int c = in.Get(); c >= 0; c = in.Get()) {
            const bool last = c == terminator;
            if (last && !terminatorPrinted)
                break;
            switch (c) {
            case 0x00:
            case 0x0E:
            case 0x0F:
                break;
            case 0x08:
                x -= dx * advance;
                y -= dy * advance;
                break;
            case 0x09:
                x -= dx * advance / 2.0;
                y -= dy * advance / 2.0;
                break;
            case 0x0A:
            case 0x0B: {
                const double k = c == 0x0A ? feed : -feed;
                x += downX * k;
                y += downY * k;
                returnX += downX * k;
                returnY += downY * k;
                break;
            }
            case 0x0D:
                x = lineX = returnX;
                y = lineY = returnY;
                break;
            default:
                x += dx * advance;
                y += dy * advance;
                break;
            }
            if (last)
                break;
        }
        // LO 1 to 3 start the text at the pen, 4 to 6 centre it, 7 to 9 end
        // it there (and 11 to 19 alike, a half character away).
        const int place = ((labelOrigin % 10) + 9) % 10;  // 0 to 8 for 1 to 9
        if (labelOrigin > 0 && labelOrigin < 30 && labelOrigin % 10 != 0) {
            const double share = (place / 3) / 2.0;  // 0, 0.5 or 1
            const double written = (x - lineX) * dx + (y - lineY) * dy;
            x -= dx * written * share;
            y -= dy * written * share;
        }
        if (std::isfinite(x) && std::isfinite(y)) {
            plt.m_penX = x;
            plt.m_penY = y;
        }
        current = nullptr;  // the label is not part of a line drawn after it
    }

    // DT t,mode: the character that ends labels, and whether it is printed
    // (mode 0) or not (1, as without a mode); DT alone gives ETX back, not
    // printed. The mode is a number after the character, a comma or blanks
    // between them or not; any mode but 0 is taken as 1.
    void LabelTerminator()
    {
        const int t = in.Get();
        terminatorPrinted = false;
        if (t < 0 || t == ';') {
            terminator = 3;
            return;
        }
        terminator = t;
        double mode = 1.0;
        bool ok = true;
        if (NextNumber(mode, ok)) {
            terminatorPrinted = ok && std::trunc(mode) == 0.0;
            SkipParameters();
        }
    }

    // A command that draws or places what this reader does not read.
    void NotePassedOver(int a, int b)
    {
        static const char* const kDrawing[] = {"IP", "SC", "IW", "RO", "AA", "AR", "AT", "BZ", "BR", "EA", "ER",
                                               "EP", "EW", "FP", "RA", "RR", "WG", "SM", "LB", "PE", "PB"};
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
                Label();
            } else if (a == 'C' && b == 'P') {
                CharacterPlot();
            } else if (a == 'S' && (b == 'I' || b == 'R')) {
                CharacterSize(b == 'R');
            } else if (a == 'D' && (b == 'I' || b == 'R')) {
                Direction(b == 'R');
            } else if (a == 'E' && b == 'S') {
                ExtraSpace();
            } else if (a == 'L' && b == 'O') {
                LabelOrigin();
            } else if (a == 'I' && b == 'P') {
                NotePassedOver(a, b);
                ScalingPoints();
            } else if ((a == 'B' && b == 'L') || (a == 'W' && b == 'D')) {
                SkipTo(terminator);  // a label kept for later, text for the plotter's display
            } else if (a == 'D' && b == 'T') {
                LabelTerminator();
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
                LabelDefaults(a == 'I');
            } else {
                // Any other command: its parameters are passed over by the
                // loop; those that draw or place are told.
                NotePassedOver(a, b);
            }
        }
    }
};

CPlt::CPlt(const CString& path, int read) : CFichierImp(path, read) {}
CPlt::CPlt(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}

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
    // The plotter takes the bytes as they come: a carriage return in a
    // label is one of its own, not half of a line end.
    m_file.SetTextMode(false);
    ShowProgress(nullptr);
    Reader reader(*this, doc);
    ReadInSteps(reader.in, kStrReadingPlt);
    // All paths, then all circles; paths of fewer than two nodes are dropped.
    // Cancelled, the reading adds nothing.
    auto hand = [&] {
        EndSteps();
        CloseProgress();
        if (Cancelled()) {
            reader.paths.clear();
            reader.circles.clear();
        }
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
    // The working window, as the other writers show it while they write.
    ShowProgress(nullptr);
    auto coord = [this](int v) {
        const double plotter = v / 10000.0 * m_resolution;
        return std::to_string(static_cast<long long>(std::trunc(plotter)));
    };
    const bool whole = WriteOutlineNodes(*doc, selectionOnly, kStrWritingPlt, kPltStepsShown,
                                         [&](EPath& p, int kind, const CPoint& pt) {
        if (kind == kNodeMove) {
            WriteString(("PU " + coord(pt.x) + " " + coord(pt.y) + ";\n").c_str());
            WriteString(("SP " + std::to_string(PenIndexFromColor(p.GetPenColor())) + ";\n").c_str());
        } else if (kind == kNodeLine) {
            WriteString(("PD " + coord(pt.x) + " " + coord(pt.y) + ";\n").c_str());
        }
    });
    if (!whole) {
        CloseProgress();
        return FALSE;  // nothing written: the file being written is dropped
    }
    WriteString("\n");
    CloseProgress();
    return CommitFile() ? TRUE : FALSE;
}
