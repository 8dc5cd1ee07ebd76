/*
 * Reads plain text files in two ways: as lines that become text elements stacked down the drawing,
 * and as pairs of numbers in inches that become one outline. Both take their characters through
 * TextBytes, which sits on a CharSource over the importer and settles the encoding from the file's
 * first bytes. The text import gathers and checks all lines before it makes an element, while the
 * pairs are parsed as they come. Both do nothing without an open file being read and a document,
 * and both close the progress display and abort the file when they are through.
 */
#include "formats/txt.h"

#include <memory>
#include <string>
#include <vector>

#include "document/doc.h"
#include "formats/char_source.h"
#include "formats/file_numbers.h"
#include "formats/format_services.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/utf8.h"

namespace {

// The characters of a text file as UTF-8 bytes (or the file's own bytes
// when it names no encoding): a UTF-8 byte-order mark is passed over, and a
// file that opens with a UTF-16 one (Notepad's "Unicode") is read two bytes
// a character.
class TextBytes {
public:
    explicit TextBytes(CharSource& in) : m_in(in) {}

    // The next byte as 0..255, or -1 at the end of the file.
    int Get()
    {
        if (m_hasPeek) {
            m_hasPeek = false;
            return m_peek;
        }
        if (!m_started)
            Start();
        // Left over here are the bytes of a character already encoded, or first bytes that turned
        // out to be no mark. They go out before more is read.
        if (m_at < m_pending.size())
            return static_cast<unsigned char>(m_pending[m_at++]);
        if (m_mode == Mode::Bytes)
            return m_in.Get();
        m_pending.clear();
        m_at = 0;
        unsigned cp = 0;
        const int unit = Unit();
        if (unit < 0)
            return -1;
        cp = static_cast<unsigned>(unit);
        // Two surrogates make one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A
        // surrogate without its partner becomes U+FFFD, so that the output stays valid UTF-8.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int low = Unit();
            if (low >= 0xDC00 && low <= 0xDFFF)
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned>(low) - 0xDC00);
            else
                cp = 0xFFFD;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        Encode(cp);
        return static_cast<unsigned char>(m_pending[m_at++]);
    }

    // The next byte without taking it.
    int Peek()
    {
        if (!m_hasPeek) {
            // The end of the file is kept like a byte, so peeking again reads nothing more.
            m_peek = Get();
            m_hasPeek = true;
        }
        return m_peek;
    }

private:
    enum class Mode { Bytes, Utf16Le, Utf16Be };

    void Start()
    {
        m_started = true;
        const int b0 = m_in.Get();
        if (b0 < 0)
            return;
        // A further byte is read only while a mark is still possible. -2 stands for not read and
        // -1 for the end, and neither is put back below.
        const int b1 = b0 == 0xEF || b0 == 0xFF || b0 == 0xFE ? m_in.Get() : -2;
        if (b0 == 0xFF && b1 == 0xFE) {
            m_mode = Mode::Utf16Le;
            return;
        }
        if (b0 == 0xFE && b1 == 0xFF) {
            m_mode = Mode::Utf16Be;
            return;
        }
        const int b2 = b0 == 0xEF && b1 == 0xBB ? m_in.Get() : -2;
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF)
            return;
        // No mark: the bytes read stay the file's first.
        for (int b : {b0, b1, b2})
            if (b >= 0)
                m_pending.push_back(static_cast<char>(b));
    }

    // An odd byte at the end of the file is no character and counts as the end.
    int Unit()
    {
        const int a = m_in.Get();
        const int b = a < 0 ? -1 : m_in.Get();
        if (b < 0)
            return -1;
        return m_mode == Mode::Utf16Le ? a | (b << 8) : (a << 8) | b;
    }

    // U+00E9, for example, becomes C3 A9. Surrogates do not get here, since Get has replaced them.
    void Encode(unsigned cp)
    {
        if (cp < 0x80) {
            m_pending.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            m_pending.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            m_pending.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            m_pending.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            m_pending.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            m_pending.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            m_pending.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            m_pending.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            m_pending.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            m_pending.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    CharSource& m_in;
    Mode m_mode = Mode::Bytes;
    bool m_started = false;
    std::string m_pending;
    std::size_t m_at = 0;
    int m_peek = -1;
    bool m_hasPeek = false;
};

}  // namespace

CTxt::CTxt(const CString& path, int read) : CFichierImp(path, read) {}
CTxt::CTxt(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}
CTxt::~CTxt() = default;

void CTxt::Import(SDoc* doc)
{
    // Cleared before the checks, so that an import that does not run leaves no counts of an
    // earlier one.
    m_report = ReadReport{};
    if (!m_fileOpen || m_writing || !doc)
        return;
    ShowProgress(nullptr);
    // The lines first, within the bounds: a file beyond them is refused
    // before any element is made.
    std::vector<std::string> lines;
    {
        CharSource file(*this);
        TextBytes in(file);
        std::string line;
        long long chars = 0;
        bool more = true;
        while (more && !m_report.tooLarge) {
            line.clear();
            int c = in.Get();
            more = c >= 0;
            for (; c >= 0 && c != '\n'; c = in.Get()) {
                // The bound holds for the trimmed text, so some room is left for blanks around it,
                // while a file without line ends still cannot fill the memory.
                if (line.size() > static_cast<std::size_t>(kMaxLineChars) + 64) {
                    m_report.tooLarge = true;  // far beyond the bound, blanks or not
                    break;
                }
                line.push_back(static_cast<char>(c));
            }
            if (m_report.tooLarge || (!more && line.empty()))
                break;
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto first = line.find_first_not_of(" \t");
            // Blank lines are dropped altogether: they make no element, leave no gap and do not
            // count towards kMaxLines.
            if (first == std::string::npos)
                continue;
            const auto last = line.find_last_not_of(" \t");
            std::string text = line.substr(first, last - first + 1);
            // Lengths are counted in bytes, so an accented letter in UTF-8 counts as two.
            chars += static_cast<long long>(text.size());
            if (static_cast<int>(lines.size()) >= kMaxLines || text.size() > static_cast<std::size_t>(kMaxLineChars) ||
                chars > kMaxChars) {
                m_report.tooLarge = true;
                break;
            }
            lines.push_back(std::move(text));
        }
    }
    if (m_report.tooLarge) {
        CloseProgress();
        m_file.Abort();
        return;
    }
    const FormatTextFont font = CurrentTextFont();
    int offset = 0;  // at most kMaxLines times 1.2 inch: well within an int
    for (const std::string& text : lines) {
        const CString chars = IsUtf8BeyondAscii(text) ? CString::FromUtf8(text) : CString(text);
        std::unique_ptr<SElem> element(MakeTextElement(chars, 1.0, 0, 0, font, true));
        if (!element)
            break;  // no text element in this program
        // The first line stays at its place, the second goes down by 12000 units, the third by
        // 24000.
        offset += 12000;
        if (offset > 12000)
            element->Move(0, 0, 0, -(offset - 12000));
        SElem* made = element.release();
        doc->AppendElement(made);
        made->Select(1);
        doc->AddSelectionKind(made);
        ++m_report.lines;
    }
    CloseProgress();
    m_file.Abort();
}

CPointxy::CPointxy(const CString& path, int read) : CFichierImp(path, read) {}
CPointxy::CPointxy(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}
CPointxy::~CPointxy() = default;

// A plus sign, a comma or an exponent letter ends a number: "1,5" is read as two.
int CPointxy::IsNumberChar(char c)
{
    const signed char s = static_cast<signed char>(c);
    return s == '-' || s == '.' || (s >= '0' && s <= '9') ? 1 : 0;
}

// Inches become document units, 1.5 giving 15000. On false, out is left as it was.
bool CPointxy::ToDocUnits(double x, double y, CPoint& out)
{
    int ix = 0, iy = 0;
    if (!DocUnitsTrunc(x * 10000.0, ix) || !DocUnitsTrunc(y * 10000.0, iy))
        return false;
    out = CPoint(ix, iy);
    return true;
}

int CPointxy::Import(SDoc* doc)
{
    if (!m_fileOpen || m_writing || !doc)
        return 1;
    ShowProgress(nullptr);
    auto path = std::make_unique<EPath>();
    CharSource file(*this);
    TextBytes in(file);
    double pair[2];
    bool pairOk = true;
    int have = 0;
    for (int c = in.Get(); c >= 0; c = in.Get()) {
        // In "1.5,2;3;" the first two make the point (15000, 20000), and the 3 is dropped at the
        // second semicolon.
        if (c == 'P' || c == 'C' || c == 'S' || c == ';') {
            have = 0;  // a run ends: a number without its partner is dropped
            pairOk = true;
            continue;
        }
        if (!IsNumberChar(static_cast<char>(c)))
            continue;
        std::string text(1, static_cast<char>(c));
        bool tooLong = false;
        // An overlong number is still read to its end, or its tail would count as the next number.
        for (int d = in.Peek(); d >= 0 && IsNumberChar(static_cast<char>(d)); d = in.Peek()) {
            in.Get();
            if (text.size() < 64)
                text.push_back(static_cast<char>(d));
            else
                tooLong = true;
        }
        bool ok = !tooLong;
        const double value = ok ? ParseDoublePrefix(text, &ok) : 0.0;
        pairOk = pairOk && ok;
        // A bad number keeps its place in the pair, so that the following ones do not change from
        // x to y.
        pair[have++] = value;
        if (have < 2)
            continue;
        have = 0;
        CPoint p;
        if (pairOk && ToDocUnits(pair[0], pair[1], p)) {
            path->m_kinds.push_back(path->m_kinds.empty() ? kNodeMove : kNodeLine);
            path->m_points.push_back(p);
        }
        pairOk = true;
    }
    CloseProgress();
    m_file.Abort();
    // A single point makes no element, and the path is then freed here.
    if (path->m_kinds.size() > 1) {
        const CPoint first = path->m_points.front();
        CPoint& last = path->m_points.back();
        // Ends closer than 10 units, a thousandth of an inch, count as one point. The last is set
        // exactly on the first before the path is marked closed.
        if (SCalcul::Distance(first.x, first.y, last.x, last.y) < 10.0) {
            last = first;
            path->m_closed = 1;
        }
        path->RecalcBounds(1);
        doc->AppendElement(path.release());
    }
    return 1;
}
