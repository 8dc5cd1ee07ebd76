#include "formats/lun.h"

#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "formats/char_source.h"
#include "formats/export_walk.h"
#include "formats/file_numbers.h"
#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// The caption of the progress window of a long write.
constexpr unsigned kStrWritingLun = 94151;
// From this many nodes on a write shows its progress, and Cancel.
constexpr long long kLunStepsShown = 20'000;
// The caption of the progress window of a long read.
constexpr unsigned kStrReadingLun = 95201;

}  // namespace

struct CLun::Reader {
    CLun& lun;
    CharSource in;
    std::vector<std::unique_ptr<EPath>> paths;
    EPath* current = nullptr;
    bool relative = false;

    explicit Reader(CLun& l) : lun(l), in(l) {}

    // The next number of the command; false at a letter or ';' (left for
    // the main loop) or at the end of the file.
    bool NextNumber(double& value, bool& ok)
    {
        for (;;) {
            const int c = in.Get();
            if (c < 0)
                return false;
            if (c == ';' || IsLetter(c)) {
                in.Unget();
                return false;
            }
            if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9')) {
                std::string text(1, static_cast<char>(c));
                bool tooLong = false;
                for (int d = in.Peek(); d == '.' || (d >= '0' && d <= '9'); d = in.Peek()) {
                    in.Get();
                    if (text.size() < 64)
                        text.push_back(static_cast<char>(d));
                    else
                        tooLong = true;
                }
                value = tooLong ? 0.0 : ParseDoublePrefix(text, &ok);
                if (tooLong)
                    ok = false;
                return true;
            }
        }
    }

    // Reads a pair; false when the command ends first (a lone number is dropped).
    bool NextPair(double& x, double& y, bool& ok)
    {
        bool okX = true, okY = true;
        if (!NextNumber(x, okX) || !NextNumber(y, okY))
            return false;
        ok = okX && okY;
        return true;
    }

    void Place(double x, double y)
    {
        lun.m_lastX = x;
        lun.m_lastY = y;
        if (relative) {
            lun.m_penX += x;
            lun.m_penY += y;
        } else {
            lun.m_penX = x;
            lun.m_penY = y;
        }
    }

    // Whether every path the budget allows is made and drew something.
    bool Full() const
    {
        return paths.size() >= kMaxImportElements && paths.back()->m_kinds.size() >= 2;
    }

    // A new path for the pen; the last one again when it drew nothing (a
    // file of moves alone makes no paths). False at the budget: the file
    // draws more than an import takes.
    bool StartPath()
    {
        if (!paths.empty() && paths.back()->m_kinds.size() < 2) {
            paths.back()->m_kinds.clear();
            paths.back()->m_points.clear();
            current = paths.back().get();
            return true;
        }
        if (Full()) {
            lun.m_limitReached = true;
            current = nullptr;
            return false;
        }
        paths.push_back(std::make_unique<EPath>());
        current = paths.back().get();
        return true;
    }

    void PenUp()
    {
        // At the budget a move still moves the pen; only a line after it
        // goes beyond (the closing "PU 0,0" of a full file draws nothing).
        const bool full = Full();
        if (full)
            current = nullptr;
        else if (!StartPath())
            return;
        double x, y;
        bool ok = true;
        if (!NextPair(x, y, ok) || !ok)
            return;
        Place(x, y);
        CPoint p;
        if (!full && ToDocUnits(lun.m_penX, lun.m_penY, p)) {
            current->m_kinds.push_back(kNodeMove);
            current->m_points.push_back(p);
        }
    }

    void PenDown()
    {
        double x, y;
        bool ok = true;
        while (NextPair(x, y, ok)) {
            if (!ok)
                continue;
            CPoint from;
            const bool fromOk = ToDocUnits(lun.m_penX, lun.m_penY, from);
            Place(x, y);
            CPoint to;
            if (!ToDocUnits(lun.m_penX, lun.m_penY, to)) {
                current = nullptr;
                continue;
            }
            if (!current || current->m_kinds.empty()) {
                if (!fromOk)
                    continue;
                if (!current && !StartPath())
                    return;
                current->m_kinds.push_back(kNodeMove);
                current->m_points.push_back(from);
            }
            current->m_kinds.push_back(kNodeLine);
            current->m_points.push_back(to);
        }
    }

    void Run()
    {
        for (int c = in.Get(); c >= 0 && !lun.m_limitReached; c = in.Get()) {
            if (Upper(c) != 'P')
                continue;
            const int c2 = Upper(in.Get());
            if (c2 == 'A') {
                relative = false;
                // The numbers that may follow are passed over.
                double v;
                bool ok;
                while (NextNumber(v, ok)) {
                }
            } else if (c2 == 'R') {
                relative = true;
                PenUp();
            } else if (c2 == 'U') {
                PenUp();
            } else if (c2 == 'D') {
                PenDown();
            } else if (c2 >= 0) {
                in.Unget();  // examined as the start of the next command
            }
        }
    }
};

CLun::CLun(const CString& path, int read) : CFichierImp(path, read) {}
CLun::CLun(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}

CLun::~CLun() = default;

int CLun::IsNumberChar(char c)
{
    const signed char s = static_cast<signed char>(c);
    return s == '-' || s == '.' || (s >= '0' && s <= '9') ? 1 : 0;
}

bool CLun::ToDocUnits(double mmX, double mmY, CPoint& out)
{
    int x = 0, y = 0;
    if (!DocUnitsTrunc(mmX * 10000.0 / 25.4, x) || !DocUnitsTrunc(mmY * 10000.0 / 25.4, y))
        return false;
    out = CPoint(x, y);
    return true;
}

void CLun::Import(SDoc* doc)
{
    m_limitReached = false;
    if (!m_fileOpen || m_writing || !doc)
        return;
    ShowProgress(nullptr);
    Reader reader(*this);
    ReadInSteps(reader.in, kStrReadingLun);
    // Cancelled, the reading adds nothing.
    auto hand = [&] {
        EndSteps();
        CloseProgress();
        if (Cancelled())
            reader.paths.clear();
        for (auto& p : reader.paths) {
            if (p->m_kinds.size() < 2)
                continue;
            const CPoint first = p->m_points.front();
            CPoint& last = p->m_points.back();
            if (SCalcul::Distance(first.x, first.y, last.x, last.y) < 10.0) {
                last = first;
                p->m_closed = 1;
            }
            p->RecalcBounds(1);
            doc->AppendElement(p.release());
        }
        reader.paths.clear();
        m_file.Abort();
    };
    try {
        reader.Run();
    } catch (...) {
        hand();
        throw;
    }
    hand();
}

BOOL CLun::Export(DocView*, SDoc* doc, int selectionOnly)
{
    if (!m_fileOpen || !m_writing || !doc)
        return FALSE;
    // The working window, as the other writers show it while they write.
    ShowProgress(nullptr);
    // Two decimals of a millimetre, each followed by one blank.
    auto mm = [](int v) { return FormatFixedC(v / 10000.0 * 25.4, 2) + " "; };
    const bool whole = WriteOutlineNodes(*doc, selectionOnly, kStrWritingLun, kLunStepsShown,
                                         [&](EPath&, int kind, const CPoint& pt) {
        if (kind == kNodeMove)
            WriteString(("PU " + mm(pt.x) + "," + mm(pt.y) + "\n").c_str());
        else if (kind == kNodeLine)
            WriteString(("PD " + mm(pt.x) + "," + mm(pt.y) + "\n").c_str());
    });
    if (!whole) {
        CloseProgress();
        return FALSE;  // nothing written: the file being written is dropped
    }
    WriteString("PU 0,0\n");
    CloseProgress();
    return CommitFile() ? TRUE : FALSE;
}
