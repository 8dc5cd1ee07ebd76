/*
 * Carries text-file reading and writing for the format classes, with their progress windows and
 * error reports. A writer collects text in a buffer that goes to an atomic writer in large chunks;
 * only a commit puts the result in the target's place, while a cancel, a failure or destruction
 * drops it. Long work calls BeginSteps, then GoOn repeatedly, then EndSteps; a Cancel seen by GoOn
 * also aborts the file, and the flag stays set until the next BeginSteps. Readers take single
 * characters, from which the number scanner builds its texts.
 */
#include "formats/fichier_imp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <thread>

#include "document/doc.h"
#include "document/services.h"
#include "formats/char_source.h"
#include "formats/export_walk.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "platform/message.h"
#include "platform/strings.h"

namespace {

// The factory lives in a function so that it is built at first use, whenever the application
// installs its own. Left empty, no working window is shown.
FileProgressFactory& ProgressFactory()
{
    static FileProgressFactory factory;
    return factory;
}

FileStepsFactory& StepsFactory()
{
    static FileStepsFactory factory;
    return factory;
}

struct PenEntry {
    int pen;
    COLORREF color;
};

// The colours are all different, so the table can be searched both ways. Pens start at 1, which
// leaves 0 free to mean a colour outside the table; colour 0, however, is also the black of pen
// 13.
constexpr PenEntry kPens[16] = {
    {1, RGB(128, 0, 0)},   {2, RGB(255, 0, 0)},     {3, RGB(0, 128, 0)},     {4, RGB(0, 255, 0)},
    {5, RGB(0, 0, 128)},   {6, RGB(0, 0, 255)},     {7, RGB(128, 128, 0)},   {8, RGB(255, 255, 0)},
    {9, RGB(0, 128, 128)}, {10, RGB(0, 255, 255)},  {11, RGB(128, 0, 128)},  {12, RGB(255, 0, 255)},
    {13, RGB(0, 0, 0)},    {14, RGB(128, 128, 128)}, {15, RGB(192, 192, 192)}, {16, RGB(255, 255, 255)},
};

// The buffer is checked after a whole text has been added, so a chunk can be larger than this by
// the length of that text.
constexpr std::size_t kWriteChunk = 64 * 1024;

}  // namespace

void SetFileProgressFactory(FileProgressFactory factory) { ProgressFactory() = std::move(factory); }
void SetFileStepsFactory(FileStepsFactory factory) { StepsFactory() = std::move(factory); }

std::unique_ptr<OperationProgress> MakeFileSteps() { return StepsFactory() ? StepsFactory()() : nullptr; }

// Work runs beside poll, so neither may touch what the other is changing. The wait comes before
// each poll, so short work may end without poll being called at all.
void RunAside(const std::function<void()>& work, const std::function<void()>& poll)
{
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set last, after any exception is stored, so the waiting thread can read failure once it
        // has seen done and joined.
        done = true;
    });
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        poll();
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

long long DrawingNodes(SDoc& doc, bool selectedOnly)
{
    long long n = 0;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && (!selectedOnly || e->IsSelected()))
            n += e->IsPath() ? static_cast<long long>(static_cast<EPath*>(e)->m_kinds.size()) : 1;
    return n;
}

CFichierImp::CFichierImp() = default;

CFichierImp::CFichierImp(const CString& path, int read) : CFichierImp(PathFromCString(path), read) {}

// Sets m_fileOpen only once the file is really open, and m_writing only for a writer; the other
// operations rely on these two flags. A failure is reported here and does not leave the
// constructor as an exception.
CFichierImp::CFichierImp(const std::filesystem::path& path, int read)
    : m_path(CStringFromPath(path)), m_filePath(path)
{
    if (read != 0) {
        CFileException error;
        if (m_file.Open(path, CFile::modeRead | CFile::typeText, &error)) {
            m_fileOpen = 1;
            return;
        }
        ReportFileError(error.GetErrorMessage().IsEmpty() ? CString(CFileException::CauseName(error.m_cause))
                                                          : error.GetErrorMessage());
        return;
    }
    try {
        m_writer = std::make_unique<AtomicFileWriter>(path);
        m_fileOpen = 1;
        m_writing = true;
    } catch (const CFileException& e) {
        ReportFileError(e.GetErrorMessage().IsEmpty() ? CString(CFileException::CauseName(e.m_cause))
                                                      : e.GetErrorMessage());
    }
}

CFichierImp::~CFichierImp()
{
    EndSteps();
    m_progress.reset();
    if (m_file.IsOpen())
        m_file.Abort();
    // A file still being written was never completed: the target is kept.
    m_writer.reset();
}

// Keeps at most 255 characters of the description, for LastError, the log and the message box
// alike.
void CFichierImp::ReportFileError(const CString& description)
{
    m_lastError = description.Left(255);
    // The work has stopped: the working window does not stand with the box.
    m_progress.reset();
    CString line;
    // The log's line in the program's language.
    constexpr UINT kStrCannotOpenLog = 29119;
    line.Format(LoadStringId(kStrCannotOpenLog).GetString(), m_path.GetString(), m_lastError.GetString());
    GetDocApp().LogError(line);
    AfxMessageBox(m_lastError, MB_OK);
}

int CFichierImp::CompareToken(CString a, CString b) { return a.Compare(b); }

// The comma counts as part of a number, so a pair such as 10,20 reaches the reader as one text.
int CFichierImp::IsNumberChar(char c)
{
    const signed char s = static_cast<signed char>(c);
    return s == ',' || s == '-' || s == '.' || (s >= '0' && s <= '9') ? 1 : 0;
}

void CFichierImp::ShowProgress(void* parent)
{
    if (ProgressFactory())
        m_progress = ProgressFactory()(parent);
}

void CFichierImp::CloseProgress() { m_progress.reset(); }

// At least one step is kept as the total, because GoOn divides by it. The shown percent starts at
// -1 so that the first call sets the position even at 0.
void CFichierImp::BeginSteps(unsigned captionId, long long total, long long steps)
{
    m_cancelled = false;
    m_stepsTotal = std::max(1LL, total);
    m_stepsFrom = steps;
    m_stepsCaption = captionId;
    m_stepsShown = -1;
    if (total >= steps)
        OpenSteps();
}

// With 15000 steps announced and a limit of 20000, growing by 6000 makes 21000 and opens the
// window. After a Cancel it stays closed.
void CFichierImp::GrowSteps(long long more)
{
    m_stepsTotal = std::max(1LL, m_stepsTotal + more);
    if (!m_steps && !m_cancelled && m_stepsTotal >= m_stepsFrom)
        OpenSteps();
}

// Without a factory, or a window from it, the working window stays and the work cannot be
// cancelled. It is closed before the new one opens, so when Open fails neither is left.
void CFichierImp::OpenSteps()
{
    if (!StepsFactory())
        return;
    m_steps = StepsFactory()();
    if (!m_steps)
        return;
    // One window at a time: the progress window tells the work from now on.
    m_progress.reset();
    if (!m_steps->Open(m_stepsCaption, 0, 100))
        m_steps.reset();
}

// Done is the total so far, not an increase: 5000 of 20000 shows 25 percent. Values beyond the
// total are held at 100.
bool CFichierImp::GoOn(long long done)
{
    if (m_cancelled)
        return false;
    if (!m_steps)
        return true;
    const int percent = static_cast<int>(std::clamp(done * 100 / m_stepsTotal, 0LL, 100LL));
    // The position is sent only when the percent changes, while Cancel is polled at each call.
    if (percent != m_stepsShown) {
        m_stepsShown = percent;
        m_steps->SetPos(percent);
    }
    if (!m_steps->PollCancel())
        return true;
    // The flag outlives the window: later calls answer false at once, and Cancelled() still tells
    // the caller why the work ended after EndSteps.
    m_cancelled = true;
    AbortFile();
    EndSteps();
    return false;
}

void CFichierImp::ReadInSteps(CharSource& in, unsigned captionId, long long shownFrom)
{
    BeginSteps(captionId, static_cast<long long>(m_file.GetLength()), shownFrom);
    // The callback holds this object, so it must exist for as long as the source reads blocks.
    in.OnBlock([this](unsigned long long read) { return GoOn(static_cast<long long>(read)); });
}

bool CFichierImp::WriteOutlineNodes(SDoc& doc, int selectionOnly, unsigned captionId, long long steps,
                                    const std::function<void(EPath&, int, const CPoint&)>& node)
{
    // The drawing's size before its outlines are flattened.
    const long long size = std::max(1LL, DrawingNodes(doc, false));
    // Both numbers are doubled because the work has two halves: the window thus opens when the
    // drawing itself has at least the given number of nodes. Size counts the whole drawing, even
    // for a selected export.
    BeginSteps(captionId, 2 * size, 2 * steps);
    std::vector<EPath*> outlines;
    CollectFlattenedOutlines(doc, selectionOnly, outlines,
                             [&](long long flattened) { return GoOn(std::min(flattened, size)); });
    // Flattening changes the number of nodes, so the second half is scaled to the real count. With
    // a size of 1000 and 4000 flattened nodes, 2000 written give 1000 + 500 of 2000 steps, or 75
    // percent.
    long long total = 0;
    for (const EPath* p : outlines)
        total += static_cast<long long>(p->m_kinds.size());
    total = std::max(1LL, total);
    long long written = 0;
    for (EPath*& p : outlines) {
        if (Cancelled())
            break;
        std::size_t point = 0;
        for (int kind : p->m_kinds) {
            if (point >= p->m_points.size())
                break;
            // The program takes its events now and then; Cancel drops the file.
            if ((++written & 255) == 0 && !GoOn(size + written * size / total))
                break;
            node(*p, kind, p->m_points[point]);
            // Each node is given its first point, then the walk moves past all the points of its
            // kind, and by at least one.
            point += static_cast<std::size_t>(std::max(1, NodePointCount(kind)));
        }
        // A Cancel leaves only the inner loop, so the path in hand is released here. The null
        // pointer keeps the last loop from deleting it again.
        delete p;
        p = nullptr;
    }
    for (EPath* p : outlines)
        delete p;  // those a Cancel left unwritten
    EndSteps();
    return !Cancelled();
}

void CFichierImp::EndSteps()
{
    if (!m_steps)
        return;
    m_steps->Close();
    m_steps.reset();
}

// Goes through the virtual CompareToken, so a class that overrides the comparison also changes
// which characters stop the number scanner.
int CFichierImp::IsNotStopChar(const CString& token)
{
    for (const char* stop : {"P", "C", ";", "S"})
        if (CompareToken(token, stop) == 0)
            return 0;
    return 1;
}

CPoint CFichierImp::PointFrom(RECT, int x, int y) { return CPoint(x, y); }

COLORREF CFichierImp::PenColorFromIndex(int pen)
{
    for (const PenEntry& e : kPens)
        if (e.pen == pen)
            return e.color;
    return 0;
}

int CFichierImp::PenIndexFromColor(COLORREF color)
{
    for (const PenEntry& e : kPens)
        if (e.color == color)
            return e.pen;
    return 0;
}

CString CFichierImp::TrimLeading(CString s)
{
    s.TrimLeft();
    return s;
}

bool CFichierImp::ReadChar(char& c)
{
    if (!m_fileOpen || m_writing || !m_file.IsOpen())
        return false;
    return m_file.Read(&c, 1) == 1;
}

// Reading "12 -7;" calls onNumber with "12" and "-7" and leaves ';' in c. A character that ends a
// number without being a stop is consumed and lost, so "12A5" gives "12" and "5".
void CFichierImp::ScanNumbers(bool& more, char& c, const std::function<void(const std::string&)>& onNumber)
{
    bool done = false;
    while (more && !done) {
        if (!ReadChar(c)) {
            more = false;
            break;
        }
        if (!IsNotStopChar(CString(c, 1))) {
            done = true;
            continue;
        }
        if (!IsNumberChar(c))
            continue;  // blanks, line ends and other letters separate numbers
        std::string number(1, c);
        for (;;) {
            if (!ReadChar(c)) {
                more = false;
                break;
            }
            if (!IsNotStopChar(CString(c, 1))) {
                done = true;
                break;
            }
            if (!IsNumberChar(c))
                break;
            number.push_back(c);
        }
        // Reached after a stop or the end of the file as well, so a number standing right before
        // either is still delivered.
        onNumber(number);
    }
}

// Does nothing once the file was aborted, committed or has failed, so callers can go on writing
// without a check after each string; CommitFile gives the result.
void CFichierImp::WriteString(const char* text)
{
    if (!m_writing || !m_writer || !text)
        return;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            m_writeBuffer.push_back('\r');
        m_writeBuffer.push_back(*p);
    }
    if (m_writeBuffer.size() >= kWriteChunk) {
        try {
            m_writer->File().Write(m_writeBuffer.data(), static_cast<UINT>(m_writeBuffer.size()));
            m_writeBuffer.clear();
        } catch (const CFileException& e) {
            // A disk that fills up: told once, as a failed commit is; the
            // rest is not written and the target stays as it was.
            m_writeBuffer.clear();
            m_writer.reset();
            m_writing = false;
            ReportFileError(e.GetErrorMessage().IsEmpty() ? CString(CFileException::CauseName(e.m_cause))
                                                          : e.GetErrorMessage());
        }
    }
}

void CFichierImp::WriteString(const CString& text) { WriteString(text.GetString()); }

bool CFichierImp::CommitFile()
{
    if (!m_writing || !m_writer)
        return false;
    try {
        // The rest of the buffer must be written before Commit gives the file its name. In a long
        // write this runs on the worker thread, so nothing may be added to the buffer meanwhile.
        auto commit = [this] {
            if (!m_writeBuffer.empty()) {
                m_writer->File().Write(m_writeBuffer.data(), static_cast<UINT>(m_writeBuffer.size()));
                m_writeBuffer.clear();
            }
            m_writer->Commit();
        };
        if (m_steps) {
            // A long write: the file goes to the disk on a thread of its own
            // while the progress window takes the events. The file is whole
            // by now: a Cancel no longer stops it.
            try {
                // PollCancel is called only to take the events; its answer is ignored.
                RunAside(commit, [this] { m_steps->PollCancel(); });
            } catch (...) {
                // The window is closed before the exception goes on to the handler below, which
                // shows the message box.
                EndSteps();
                throw;
            }
            EndSteps();
        } else {
            commit();
        }
    } catch (const CFileException& e) {
        m_writer.reset();
        m_writing = false;
        ReportFileError(e.GetErrorMessage().IsEmpty() ? CString(CFileException::CauseName(e.m_cause))
                                                      : e.GetErrorMessage());
        return false;
    }
    // Dropping the writer after success makes later writes and a second commit do nothing.
    m_writer.reset();
    m_writing = false;
    return true;
}

// Leaves m_fileOpen set: IsOpen still tells that the file was opened, while m_writing tells
// whether text is still accepted.
void CFichierImp::AbortFile()
{
    m_writeBuffer.clear();
    m_writer.reset();
    m_writing = false;
}
