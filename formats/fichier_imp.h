#pragma once
// CFichierImp: the base of the line- and character-oriented file readers and
// writers (HPGL/PLT, text, LUN, point lists, DXF, the PostScript print-file
// reader and the EPS/AI writer).  It owns one text file, opened for reading
// or for writing when the object is built, a small progress window shown
// while a file is processed, and the scratch state the readers share; it
// supplies the number scanner's character classes and the 16-pen table.
//
// Text mode: a CR LF pair read is one line feed, a line feed written becomes
// CR LF.  A file opened for writing is written to a temporary file in the
// same folder and takes the target's name only when CommitFile succeeds, so
// a failed export never leaves a half-written file in place of a good one.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/types.h"

class EPath;
class SElem;
class SDoc;
class OperationProgress;
class CharSource;

// The feedback window shown while a file is read or written ("En travail
// ... ..."); the application installs a factory, tests may count calls.
class FileProgressWindow {
public:
    virtual ~FileProgressWindow() = default;
};
using FileProgressFactory = std::function<std::unique_ptr<FileProgressWindow>(void* parent)>;
void SetFileProgressFactory(FileProgressFactory factory);

// The progress window with Cancel a long write shows in place of the
// working window; the application installs it (none: the write runs to
// its end behind the working window).
using FileStepsFactory = std::function<std::unique_ptr<OperationProgress>()>;
void SetFileStepsFactory(FileStepsFactory factory);
// That window, for another long write (a picture's); null when none is installed.
std::unique_ptr<OperationProgress> MakeFileSteps();
// Runs work on a thread of its own and, on this thread, poll every 10 ms
// until work has ended (a progress window takes its events there); what
// work threw is thrown here once it has ended.
void RunAside(const std::function<void()>& work, const std::function<void()>& poll);
// The size of a drawing for its long writes: a path's nodes, one for any
// other element; of its live elements, or of the selected ones only.
long long DrawingNodes(SDoc& doc, bool selectedOnly);

// The elements one import of a drawing file (HPGL, LUN, DXF) may make: a
// file that draws more stops there, and says so.
inline constexpr std::size_t kMaxImportElements = 200'000;

class CFichierImp {
public:
    CFichierImp();
    // Opens the file: for reading with a non-zero read flag, else created
    // for writing.  A file that cannot be opened is reported (one message
    // box with the system's description, one error-log line) and leaves
    // IsOpen() false; every entry operation then does nothing.
    CFichierImp(const CString& path, int read);
    // The same for a file named as the file system names it (any letters,
    // where a CString path holds only those of Windows-1252).
    CFichierImp(const std::filesystem::path& path, int read);
    virtual ~CFichierImp();
    CFichierImp(const CFichierImp&) = delete;
    CFichierImp& operator=(const CFichierImp&) = delete;

    // Case-sensitive comparison, as strcmp.
    virtual int CompareToken(CString a, CString b);
    // 1 for a character that may be part of a number (',' '-' '.' '0'..'9').
    virtual int IsNumberChar(char c);

    void ShowProgress(void* parent = nullptr);
    void CloseProgress();
    bool ProgressShown() const { return m_progress != nullptr; }

    // A long write (or read) in steps: from `steps` on, the working window
    // gives way to the progress window with Cancel, captioned by the string
    // id, over `total` steps. GoOn(done) moves it on (the program takes its
    // events now and then) and is false once the user cancelled: the file
    // being written is then dropped, the target left as it was (a reader
    // drops what it read). A shorter one keeps the working window and is
    // never cancelled.
    void BeginSteps(unsigned captionId, long long total, long long steps);
    bool GoOn(long long done);
    // The write turned out `more` steps longer than its start said (a part
    // whose size shows only as it is written): the progress window shows
    // from now on if the write now reaches the steps given to BeginSteps.
    void GrowSteps(long long more);
    void EndSteps();
    bool Cancelled() const { return m_cancelled; }

    // A long read: a file of `shownFrom` bytes or more is read under the
    // progress window with Cancel, captioned by the string id; `in` lets the
    // program take its events as it reads each block of the file, and ends
    // there once the user cancelled (Cancelled(): the reader drops what it
    // read).
    void ReadInSteps(CharSource& in, unsigned captionId, long long shownFrom = kReadStepsShown);
    static constexpr long long kReadStepsShown = 1 << 20;

    // The plotter-style writers' walk (CollectFlattenedOutlines): each node
    // of each flattened outline in turn, its path, kind and point given to
    // `node`, in steps as above (half flattening the outlines, half writing
    // them; from `steps` nodes of the drawing on, the progress window).
    // False once the user cancelled, the file being written dropped.
    bool WriteOutlineNodes(SDoc& doc, int selectionOnly, unsigned captionId, long long steps,
                           const std::function<void(EPath& path, int kind, const CPoint& at)>& node);

    // 0 for the stop characters "P", "C", ";" and "S", else 1.
    int IsNotStopChar(const CString& token);
    // The point, whatever the rectangle.
    CPoint PointFrom(RECT bounds, int x, int y);
    // The colour of plotter pen 1 to 16 (black for any other number), and
    // the pen of a colour of the table (0 outside it).
    static COLORREF PenColorFromIndex(int pen);
    static int PenIndexFromColor(COLORREF color);
    static CString TrimLeading(CString s);

    // ---- reading ----
    // One character (a line end reads as one line feed); false at the end.
    bool ReadChar(char& c);
    // The number scanner shared by the character readers: reads until a
    // stop character (left in c, done set) or the end of the file; every
    // number read goes to onNumber as its text.  more is cleared at the end.
    void ScanNumbers(bool& more, char& c, const std::function<void(const std::string&)>& onNumber);

    // ---- writing ----
    // Appends text to a file opened for writing (line feeds become CR LF).
    void WriteString(const CString& text);
    void WriteString(const char* text);
    // Writes everything out and gives the file its name; false (reported,
    // the target untouched) when that fails. The progress window of a long
    // write keeps taking the events meanwhile, and closes.
    bool CommitFile();
    // Drops a file being written; the target stays as it was.
    void AbortFile();

    bool IsOpen() const { return m_fileOpen != 0; }
    const CString& Path() const { return m_path; }
    // The description of the last failure to open, write or commit.
    const CString& LastError() const { return m_lastError; }

    // ---- members ----
    CStdioFile m_file;                          // reading
    std::unique_ptr<FileProgressWindow> m_progress;
    std::unique_ptr<OperationProgress> m_steps;
    long long m_stepsTotal = 0;
    long long m_stepsFrom = 1LL << 62;  // the size from which the progress window shows
    unsigned m_stepsCaption = 0;
    int m_stepsShown = -1;
    bool m_cancelled = false;
    int m_fileOpen = 0;
    RECT m_bounds{};
    EPath* m_currentPath = nullptr;
    SElem* m_currentShape = nullptr;

protected:
    // Reports a failure of the file (message box and error log).
    void ReportFileError(const CString& description);
    // The progress window of the write in steps, in place of the working window.
    void OpenSteps();

    CString m_path;                   // for messages and the error log
    std::filesystem::path m_filePath;  // the file itself
    CString m_lastError;
    std::unique_ptr<AtomicFileWriter> m_writer;  // writing
    std::string m_writeBuffer;
    bool m_writing = false;
};
