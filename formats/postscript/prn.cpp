#include "formats/postscript/prn.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "document/doc.h"
#include "formats/postscript/ps_numbers.h"
#include "formats/postscript/ps_reader.h"
#include "path/path.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {

enum : UINT {
    IDS_PS_LIMIT = 29102,
    IDS_PS_NOTHING = 29103,
    IDS_PS_NO_HEADER_END = 29104,
    IDS_PS_READ_ERROR = 29105,
    IDS_PS_PART_MISSING = 29106,
    IDS_PS_CUT_SHORT = 98852,
    IDS_PS_END_MISSING = 98877,
    IDS_PS_LIMIT_FIRST = 29110,  // one name per PsLimit, in its order (to the dictionary's)
    kStrLimitCrossings = 95203,  // that of the crossings
    // The same texts when one element was imported.
    IDS_PS_LIMIT_ONE = 29107,
    IDS_PS_READ_ERROR_ONE = 29108,
    IDS_PS_PART_MISSING_ONE = 29109,
    IDS_PS_CUT_SHORT_ONE = 98853,
    IDS_PS_END_MISSING_ONE = 98883,
    // The captions of the progress window of a long write.
    IDS_WRITING_EPS = 94200,
    IDS_WRITING_AI = 94201,
    // The caption of the progress window of a long read.
    IDS_READING_POSTSCRIPT = 95204,
};

// From this many nodes on a write shows its progress, and Cancel.
constexpr long long kStepsShown = 20'000;
// The program takes its events every so many lines written.
constexpr long long kLinesBetweenEvents = 64;
// About the characters of the line of one node.
constexpr long long kCharactersPerNode = 24;

std::function<std::time_t()>& Clock()
{
    static std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    return clock;
}

// Document units as points: x 0.0072, "%f".
std::string Pt(double units) { return PsFormatReal(units * 0.0072); }

CString TextOf(UINT id, const char* fallback)
{
    CString text = LoadStringId(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

// Replaces the first "%s" and then "%d" markers in order with the values.
CString Fill(CString format, std::initializer_list<std::string> values)
{
    std::string s = format.str();
    for (const std::string& v : values) {
        std::size_t at = s.find('%');
        while (at != std::string::npos && at + 1 < s.size() && s[at + 1] != 's' && s[at + 1] != 'd')
            at = s.find('%', at + 1);
        if (at == std::string::npos || at + 1 >= s.size())
            break;
        s.replace(at, 2, v);
    }
    return CString(s);
}

}  // namespace

CPrn::CPrn(const CString& path, int read) : CFichierImp(path, read) {}
CPrn::CPrn(const std::filesystem::path& path, int read) : CFichierImp(path, read) {}

CPrn::~CPrn() = default;

// ---------------------------------------------------------------------------
// Reading

BOOL CPrn::ReadLine(PsByteReader& file, std::string& line)
{
    line.clear();
    int c = file.Get();
    while (c == '\r' || c == '\n')
        c = file.Get();
    while (c >= 0) {
        if (c == '\r' || c == '\n')
            return TRUE;
        if (line.size() < 64 * 1024)
            line.push_back(static_cast<char>(c));
        c = file.Get();
    }
    return FALSE;
}

BOOL CPrn::DetectCreator(PsByteReader& file, bool& adobe, bool& own)
{
    adobe = false;
    std::string line;
    while (ReadLine(file, line)) {
        if (line.find("%%Creator") == std::string::npos)
            continue;
        if (line.find("Adobe") != std::string::npos) {
            adobe = true;
            return FALSE;
        }
        if (line.find("CorelDRAW") != std::string::npos) {
            adobe = false;
            return TRUE;
        }
        // The program's own files, by either name of its family.
        if (line.find("OSTRAVINE") != std::string::npos || line.find("PavrinoCraft") != std::string::npos) {
            own = true;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CPrn::Import(SDoc* doc, DocView* view)
{
    m_report = PsImportReport{};
    if (!m_fileOpen || m_writing)
        return TRUE;  // the opening failure was reported when the reader was built
    m_typeWord = "AI";
    bool adobe = false, own = false;
    BOOL corel = FALSE;
    {
        PsByteReader scan;
        if (!scan.Open(m_filePath))
            return TRUE;
        try {
            scan.SkipBinaryHeader();
            corel = DetectCreator(scan, adobe, own);
        } catch (const CFileException& e) {
            m_report.readError = true;
            m_report.error = e.GetErrorMessage();
            ShowImportMessages();
            return TRUE;
        }
    }
    if (corel) {
        m_typeWord = "Eps";
        if (adobe || own)
            m_typeWord = "AI";
    }
    m_file.Abort();
    CImportEpsCorel importer;
    importer.Limits = Limits;
    // A large file is read under the progress window with Cancel; the
    // program takes its events as each block of the file is read.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(m_filePath, sizeError);
    BeginSteps(IDS_READING_POSTSCRIPT, sizeError ? 0 : static_cast<long long>(size), kReadStepsShown);
    importer.OnBlock = [this](std::size_t read) { return GoOn(static_cast<long long>(read)); };
    const std::size_t before = doc ? doc->m_elements.size() : 0;
    CString title;
    const BOOL result = importer.Import(m_filePath, doc, view, m_typeWord, &title, &m_importFlag);
    EndSteps();
    if (Cancelled()) {
        // Cancelled: what was read goes, and nothing is told.
        while (doc && doc->m_elements.size() > before) {
            delete doc->m_elements.back();
            doc->m_elements.pop_back();
        }
        m_report = PsImportReport{};
        return TRUE;
    }
    m_report = importer.Report();
    ShowImportMessages();
    return result;
}

void CPrn::TellImportProblems(const PsImportReport& r)
{
    if (!r.opened && !r.readError)
        return;
    if (r.readError) {
        AfxMessageBox(Fill(r.elements == 1 ? TextOf(IDS_PS_READ_ERROR_ONE, "The file could not be read to its end (%s). %d element was imported.")
                                : TextOf(IDS_PS_READ_ERROR, "The file could not be read to its end (%s). %d elements were imported."),
                           {r.error.str(), PsFormatInt(r.elements)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (r.limitReached) {
        const UINT nameId = r.limit == PsLimit::crossings ? kStrLimitCrossings
                                                          : IDS_PS_LIMIT_FIRST + static_cast<UINT>(r.limit);
        const CString name = TextOf(nameId, PsLimitName(r.limit));
        AfxMessageBox(Fill(r.elements == 1 ? TextOf(IDS_PS_LIMIT_ONE, "The import stopped: the file goes beyond a limit (%s). %d element was imported.")
                                : TextOf(IDS_PS_LIMIT, "The import stopped: the file goes beyond a limit (%s). %d elements were imported."),
                           {name.str(), PsFormatInt(r.elements)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!r.headerEnded) {
        AfxMessageBox(TextOf(IDS_PS_NO_HEADER_END, "The file's header never ends (it lacks the \"%%EndSetup\" of Illustrator and CorelDRAW files, which this import reads): nothing was imported. Save the drawing as DXF in the program that made it, then import that DXF."),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A file cut in the middle of its first path says so: what it lacks is
    // its end, not operators this import understands.
    if (r.cutShort) {
        AfxMessageBox(Fill(r.elements == 1 ? TextOf(IDS_PS_CUT_SHORT_ONE, "This file stops before its end, in the middle of a path: the drawing after the break is missing. %d element was imported.")
                                : TextOf(IDS_PS_CUT_SHORT, "This file stops before its end, in the middle of a path: the drawing after the break is missing. %d elements were imported."),
                           {PsFormatInt(r.elements)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (r.elements == 0) {
        AfxMessageBox(Fill(TextOf(IDS_PS_NOTHING, "No drawing could be read from this file: %d of its %d operators were not understood."),
                           {PsFormatInt(r.unhandled), PsFormatInt(r.tokens)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (r.endMissing) {
        AfxMessageBox(Fill(r.elements == 1 ? TextOf(IDS_PS_END_MISSING_ONE, "This file stops before its end: some part of the drawing can be missing. %d element was imported.")
                                : TextOf(IDS_PS_END_MISSING, "This file stops before its end: some part of the drawing can be missing. %d elements were imported."),
                           {PsFormatInt(r.elements)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (r.skippedDrawing > 0) {
        AfxMessageBox(Fill(r.elements == 1 ? TextOf(IDS_PS_PART_MISSING_ONE, "Part of this drawing could not be read: the file uses operators this import does not run (%s). %d element was imported.")
                                : TextOf(IDS_PS_PART_MISSING, "Part of this drawing could not be read: the file uses operators this import does not run (%s). %d elements were imported."),
                           {r.skippedNames.str(), PsFormatInt(r.elements)}),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---------------------------------------------------------------------------
// Writing

void CPrn::SetClock(std::function<std::time_t()> clock)
{
    Clock() = clock ? std::move(clock) : [] { return std::time(nullptr); };
}

std::string CPrn::FormatCreationDate(std::time_t when)
{
    static const char* const kDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    std::tm local{};
    localtime_r(&when, &local);
    char day[8];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    return std::string(kDays[local.tm_wday % 7]) + ", " + kMonths[local.tm_mon % 12] + " " + day + ", " +
           PsFormatInt(local.tm_year + 1900);
}

void CPrn::WriteEpsHeader(int left, int bottom, int right, int top, const std::string& title)
{
    // One line of text: no line breaks nor other control characters.
    std::string shown = title.empty() ? std::string("UNTITLED") : title.substr(0, 200);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    Write("%!PS-Adobe-2.0 EPSF-1.2\n");
    Write("%%Creator: PavrinoCraft 10 PLUS\n");
    Write("%%Creator: PavrinoCraft 10\n");
    Write("%%Title: " + shown + "\n");
    Write("%%CreationDate: " + FormatCreationDate(Clock()()) + "\n");
    Write("%%BoundingBox: " + Pt(left) + " " + Pt(bottom) + " " + Pt(right) + " " + Pt(top) + "\n");
    Write("%%EndComments\n");
    Write("%%BeginProlog\n");
    Write("/VIZODict dup 21 dict def load begin\n");
    Write("/bdef {bind def} bind def\n");
    Write("/l    /lineto load def\n");
    Write("/m    /moveto load def\n");
    Write("/s    /stroke load def\n");
    // An open outline is stroked without being closed.
    Write("/S    {stroke} bdef\n");
    Write("/f    /fill load def\n");
    Write("/c    /curveto load def\n");
    Write("/n    /newpath load def\n");
    Write("/cp   /closepath load def\n");
    Write("/slc  /setlinecap load def\n");
    Write("/slj  /setlinejoin load def\n");
    Write("/gs   /gsave load def\n");
    Write("/gr   /grestore load def\n");
    // "g" opens a saved state that "gr" closes, as "gs" does.
    Write("/g   /gsave load def\n");
    Write("/k    /setcmykcolor load def\n");
    Write("/w   /setlinewidth load def\n");
    // The line width of the gradient bands.
    Write("/@w  /setlinewidth load def\n");
    Write("end\n");
    Write("%%EndProlog\n");
    Write("%%BeginSetup\n");
    Write("%%EndSetup\n");
    Write("VIZODict begin\n");
}

void CPrn::WriteAiHeader(int left, int bottom, int right, int top)
{
    const std::string box = Pt(left) + " " + Pt(bottom) + " " + Pt(right) + " " + Pt(top) + "\n";
    Write("%!PS-Adobe-3.0\n");
    Write("%%Creator: Velmora PavrinoCraft 11\n");
    Write("%%Title: PavrinoCraft  Logo\n");
    Write("%%CreationDate: " + FormatCreationDate(Clock()()) + "\n");
    Write("%%BoundingBox: " + box);
    Write("%%AI3_TemplateBox: " + box);
    Write("%AI5_FileFormat 2.0\n");
    Write("%AI3_ColorUsage: Color\n");
    Write("%AI3_DocumentPreview: None\n");
    Write("%%EndComments\n");
    Write("%%BeginProlog\n");
    Write("%%IncludeResource: procset Adobe_level2_AI5 1.2 0\n");
    Write("%%IncludeResource: procset Adobe_Illustrator_AI5 1.0 0\n");
    Write("%%EndProlog\n");
    Write("%%BeginSetup\n");
    Write("Adobe_level2_AI5 /initialize get exec\n");
    Write("Adobe_ColorImage_AI6 /initialize get exec\n");
    Write("Adobe_Illustrator_AI5 /initialize get exec\n");
    Write("%%EndSetup\n");
}

namespace {

// The bounds to export: the selection's or the whole drawing's (bitmaps
// counted), normalised (left, bottom, right, top). The outlines' widths
// are counted: the box a file declares holds all its ink, and the programs
// that place an EPS cut what lies outside it.
void ExportBounds(SDoc& doc, int selectionOnly, int& l, int& b, int& r, int& t)
{
    const CRect rect = selectionOnly ? doc.GetSelectionBounds(false, 0, true) : doc.GetDocumentBounds(true, true);
    l = std::min(ElemLeft(rect), ElemRight(rect));
    r = std::max(ElemLeft(rect), ElemRight(rect));
    b = std::min(ElemBottom(rect), ElemTop(rect));
    t = std::max(ElemBottom(rect), ElemTop(rect));
}

}  // namespace

void CPrn::WriteString(const CString& text)
{
    CFichierImp::WriteString(text);
    // Cancel drops the file: what the element still writes goes nowhere.
    if (m_stepping && (++m_elementLines % kLinesBetweenEvents) == 0)
        GoOn(m_weightWritten + std::min(m_elementDone + m_elementLines * m_lineWeight, m_elementWeight));
}

void CPrn::WeighRows(long long rows, long long charactersPerRow)
{
    if (!m_stepping || rows <= 0)
        return;
    // A line of a path's node holds a few tens of characters: a row weighs
    // as many nodes as it would take lines.
    m_elementDone += m_elementLines * m_lineWeight;
    m_elementLines = 0;
    m_lineWeight = std::max(1LL, charactersPerRow / kCharactersPerNode);
    const long long more = rows * m_lineWeight;
    m_elementWeight += more;
    GrowSteps(more);
}

void CPrn::WriteImageHex1(const RasterImage& image)
{
    WeighRows(image.Height(), 2LL * ((image.Width() + 7) / 8));
    ElemTextOutput::WriteImageHex1(image);
}

void CPrn::WriteRowsHex8(int width, int height, const std::function<const BYTE*(int)>& row)
{
    WeighRows(height, 2LL * width);
    ElemTextOutput::WriteRowsHex8(width, height, row);
}

void CPrn::WriteImageHex24(const RasterImage& image)
{
    WeighRows(image.Height(), 6LL * image.Width());
    ElemTextOutput::WriteImageHex24(image);
}

bool CPrn::WriteElementsInSteps(SDoc& doc, int selectionOnly, unsigned captionId,
                                const std::function<void(SElem&)>& write)
{
    auto weight = [](SElem* e) {
        return e->IsPath() ? std::max(1LL, static_cast<long long>(static_cast<EPath*>(e)->m_kinds.size())) : 1LL;
    };
    std::vector<SElem*> chosen;
    long long total = 0;
    for (SElem* e : doc.m_elements) {
        if (e->m_erased || (selectionOnly && !e->IsSelected()))
            continue;
        chosen.push_back(e);
        total += weight(e);
    }
    BeginSteps(captionId, total, kStepsShown);
    m_weightWritten = 0;
    m_stepping = true;
    struct Stop {
        bool& stepping;
        ~Stop() { stepping = false; }
    } stop{m_stepping};
    for (SElem* e : chosen) {
        m_elementWeight = weight(e);
        m_elementLines = 0;
        m_elementDone = 0;
        m_lineWeight = 1;
        write(*e);
        m_weightWritten += m_elementWeight;
        if (!GoOn(m_weightWritten))
            break;
    }
    // The progress window stays while the file goes to the disk (CommitFile).
    return !Cancelled();
}

BOOL CPrn::ExportEps(DocView*, SDoc* doc, int selectionOnly)
{
    if (!m_fileOpen || !m_writing || !doc)
        return FALSE;
    // The working window, as the other writers show it while they write.
    ShowProgress(nullptr);
    try {
        int l, b, r, t;
        ExportBounds(*doc, selectionOnly, l, b, r, t);
        // The drawing's name: its file's name without the folder and type.
        std::string title = doc->GetPathName().str();
        if (const auto slash = title.find_last_of("/\\"); slash != std::string::npos)
            title.erase(0, slash + 1);
        if (const auto dot = title.find_last_of('.'); dot != std::string::npos && dot > 0)
            title.resize(dot);
        WriteEpsHeader(l, b, r, t, title);
        if (!WriteElementsInSteps(*doc, selectionOnly, IDS_WRITING_EPS, [this](SElem& e) { e.WriteEPS(this, 1); })) {
            CloseProgress();
            return FALSE;  // nothing written: the file being written is dropped
        }
        Write("end\n");
        Write("showpage\n");
    } catch (const CFileException& e) {
        EndSteps();
        CloseProgress();
        AbortFile();
        ReportFileError(e.GetErrorMessage());
        return FALSE;
    }
    CloseProgress();
    return CommitFile() ? TRUE : FALSE;
}

BOOL CPrn::ExportAi(void* target, SDoc* doc, int selectionOnly)
{
    if (!m_fileOpen || !m_writing || !doc)
        return FALSE;
    ShowProgress(nullptr);
    try {
        int l, b, r, t;
        ExportBounds(*doc, selectionOnly, l, b, r, t);
        WriteAiHeader(l, b, r, t);
        if (!WriteElementsInSteps(*doc, selectionOnly, IDS_WRITING_AI,
                                  [this, target](SElem& e) { e.WriteAI(this, target); })) {
            CloseProgress();
            return FALSE;  // nothing written: the file being written is dropped
        }
        Write("%%PageTrailer\n");
        Write("gsave annotatepage grestore showpage\n");
        Write("Adobe_Illustrator_AI5 /terminate get exec\n");
        Write("Adobe_ColorImage_AI6 /terminate get exec\n");
        Write("Adobe_level2_AI5 /terminate get exec\n");
        Write("%%EOF\n");
    } catch (const CFileException& e) {
        EndSteps();
        CloseProgress();
        AbortFile();
        ReportFileError(e.GetErrorMessage());
        return FALSE;
    }
    CloseProgress();
    return CommitFile() ? TRUE : FALSE;
}
