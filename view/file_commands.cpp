#include "view/file_commands.h"
#include "view/print_job.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string_view>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "elements/display_settings.h"
#include "elements/format_level.h"
#include "formats/dxf.h"
#include "formats/fichier_imp.h"
#include "formats/join_paths.h"
#include "formats/lun.h"
#include "formats/metafile.h"
#include "formats/plt.h"
#include "formats/postscript/prn.h"
#include "formats/txt.h"
#include "path/path_booleans.h"
#include "platform/atomic_write.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/gfx/metafile_dc.h"
#include "platform/gfx/raster_image.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/raster_ops.h"
#include "platform/imaging/scanner.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "tools/tool.h"
#include "view/view.h"

namespace fs = std::filesystem;

namespace filecmd {

namespace {

std::time_t (*g_clock)() = [] { return std::time(nullptr); };

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FolderOf(const std::string& path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Makes the folder exist (created when missing).
void EnsureDirectory(const std::string& folder)
{
    if (folder.empty())
        return;
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
}

CString Text(UINT id, const char* fallback)
{
    CString t = LoadStringId(id);
    return t.IsEmpty() ? CString(fallback) : t;
}

// Replaces the "%s" and "%d" markers in order.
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

// ---- the import frame ----

// The undo counters of the document, to make one step of one import.
struct UndoMark {
    int step;
    std::vector<UINT> labels;
};

UndoMark MarkUndo(const SDoc& doc) { return {doc.m_undoStep, doc.m_undoLabels}; }

// The elements the reader added lose their own insertion records; the
// counters go back to the mark.
void ForgetInsertions(SDoc& doc, const UndoMark& mark)
{
    for (SElem* e : doc.m_elements) {
        for (SElem* clone : e->m_undoList)
            delete clone;
        e->m_undoList.clear();
    }
    doc.m_undoStep = mark.step;
    doc.m_undoLabels = mark.labels;
}

// Gathers the new elements into one group added with one undo step. The
// elements move into the group (ellipses and circles as outline paths); at
// every moment each is owned by the list or by the group, so that a failure
// part way loses nothing twice.
void GroupNewElements(SDoc& doc, const UndoMark& mark, const CString& source = CString())
{
    ForgetInsertions(doc, mark);
    if (doc.m_elements.empty())
        return;
    auto group = std::make_unique<EPicture>(0);
    if (!source.IsEmpty())
        group->m_desc11 = source;
    while (!doc.m_elements.empty()) {
        SElem* e = doc.m_elements.front();
        if (e->IsEllipse() || e->IsCircle()) {
            group->AddElement(e, nullptr);
            doc.m_elements.pop_front();
            delete e;
            continue;
        }
        e->Select(0);
        doc.m_elements.pop_front();
        group->AdoptElement(e);
    }
    doc.m_selectionKinds = 0;
    if (group->GetCount() == 0)
        return;
    // A copy of a group passes the group's line ends, corners and mitre
    // limit on to its pieces (undo and redo copy it): when the pieces share
    // theirs, the group takes them, so that copies keep what the file said.
    SElem* first = group->GetAt(0);
    const int cap = first->GetLineCap(), join = first->GetLineJoin();
    const float miter = first->GetMiterLimit();
    bool shared = true;
    for (int i = 1; i < group->GetCount() && shared; ++i) {
        SElem* c = group->GetAt(i);
        shared = c->GetLineCap() == cap && c->GetLineJoin() == join && c->GetMiterLimit() == miter;
    }
    if (shared) {
        group->SetLineCap(cap);
        group->SetLineJoin(join);
        group->SetMiterLimit(miter);
    }
    group->RecalcBounds(1);
    doc.AddElement(group.release(), true);
}

// The new elements as one undo step, as they are (no group).
void OneStep(SDoc& doc, const UndoMark& mark)
{
    ForgetInsertions(doc, mark);
    if (doc.m_elements.empty())
        return;
    SElemList list;
    list.swap(doc.m_elements);
    doc.AddElementList(list, true);
}

struct Frame {
    SView* view;
    SDoc& doc;
    UndoMark mark;
    BOOL wasModified;
    bool failed = false;
    bool merged = false;
    CString why;

    Frame(SView* v, SDoc& d) : view(v), doc(d), mark(MarkUndo(d)), wasModified(d.IsModified())
    {
        doc.DeselectAll(view);
        doc.HoldElements();
    }

    // Left without its merge (the import failed on its way, out of memory
    // most likely): what it had made goes, freeing its memory, and the
    // drawing is put back as it was.
    ~Frame()
    {
        if (merged)
            return;
        for (SElem* e : doc.m_elements)
            delete e;
        doc.m_elements.clear();
        doc.m_selectionKinds = 0;
        doc.m_undoStep = mark.step;
        doc.m_undoLabels = mark.labels;
        doc.MergeHeldElements(0, nullptr);
        doc.SetModifiedFlag(wasModified);
    }

    // Runs the reader; a failure keeps what was read and is told after the
    // drawing is whole again. Memory running out is not such a failure: it
    // goes on to the import's caller, which drops what was read.
    template <class Fn>
    void Read(Fn&& reader)
    {
        try {
            reader();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const CMemoryException&) {
            throw;
        } catch (const CException& e) {
            failed = true;
            why = e.GetErrorMessage();
        } catch (const std::exception& e) {
            failed = true;
            why = CString(e.what());
        }
    }

    // Puts the held drawing back; returns the new elements' bounds.
    CRect Merge(int toOrigin)
    {
        const bool added = !doc.m_elements.empty();
        if (!added) {
            doc.m_undoStep = mark.step;
            doc.m_undoLabels = mark.labels;
        }
        merged = true;
        CRect r = doc.MergeHeldElements(toOrigin, nullptr);
        if (added)
            doc.ClearRedoHistories();
        else
            doc.SetModifiedFlag(wasModified);  // nothing was added: nothing changed
        if (view) {
            std::unique_ptr<CDC> dc = view->CreateClientDC();
            SetCurrentTool(view, dc.get(), kToolMan, TRUE);
            SetCurrentTool(view, dc.get(), kToolSel, TRUE);
            view->RebuildTracker();
        }
        if (failed)
            AfxMessageBox(Fill(Text(IDS_READ_STOPPED, "The file could not be read to its end (%s). What was read was added to the drawing."),
                               {why.str()}),
                          MB_OK | MB_ICONEXCLAMATION);
        return r;
    }
};

// The wait cursor of one import, ended however the import ends.
struct Wait {
    FileCommandUi& ui;
    explicit Wait(FileCommandUi& u) : ui(u) { ui.BeginWait(); }
    ~Wait() { ui.EndWait(); }
};

// Runs one import; memory running out on its way (or any other failure
// that escaped the reader) is told, and the drawing stays as it was (the
// import frame puts it back).
template <class Fn>
void Guarded(Fn&& import)
{
    try {
        import();
    } catch (const std::bad_alloc&) {
        AfxMessageBox(Text(IDS_IMPORT_NO_MEMORY, "There is not enough memory to import this file: nothing was imported."),
                      MB_OK | MB_ICONEXCLAMATION);
    } catch (const CMemoryException&) {
        AfxMessageBox(Text(IDS_IMPORT_NO_MEMORY, "There is not enough memory to import this file: nothing was imported."),
                      MB_OK | MB_ICONEXCLAMATION);
    } catch (const CException& e) {
        AfxMessageBox(Fill(Text(IDS_IMPORT_FAILED, "The file could not be imported (%s): nothing was imported."),
                           {e.GetErrorMessage().str()}),
                      MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::exception& e) {
        AfxMessageBox(Fill(Text(IDS_IMPORT_FAILED, "The file could not be imported (%s): nothing was imported."),
                           {std::string(e.what())}),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// Tells the first line, then the HPGL commands the reader passed over (on a
// line of their own); nothing when there is neither.
void TellWithPassedOver(std::string text, const std::vector<std::string>& passedOver)
{
    if (!passedOver.empty()) {
        std::string names;
        for (const std::string& n : passedOver)
            names += (names.empty() ? "" : ", ") + n;
        if (!text.empty())
            text += "\n";
        text += Fill(Text(IDS_HPGL_PASSED_OVER, "HP-GL commands passed over: %s. The size or the content of the drawing may differ from the plot."),
                     {names}).str();
    }
    if (!text.empty())
        AfxMessageBox(CString(text), MB_OK | MB_ICONEXCLAMATION);
}

// "Nothing was imported", and the HPGL commands the reader passed over.
void TellNothingRead(bool nothing, const std::vector<std::string>& passedOver = {})
{
    std::string text;
    if (nothing)
        text = Text(IDS_IMPORT_NOTHING, "No drawing could be read from this file: nothing was imported.").str();
    TellWithPassedOver(text, passedOver);
}

// A file that holds more than the import's budget: the reading stopped at
// the budget. The text names the file's kind and the budget (once or
// twice); a plot's commands passed over until then are told after it.
void TellFileBeyondBudget(unsigned id, const char* text, const std::vector<std::string>& passedOver = {})
{
    const std::string budget = std::to_string(kMaxImportElements);
    TellWithPassedOver(Fill(Text(id, text), {budget, budget}).str(), passedOver);
}

void Finish(SView* view)
{
    if (!view)
        return;
    view->RebuildTracker();
    view->OnZoomAll();
}

// Selects the drawing's last element after a file of a dialog run.
void SelectLast(SDoc& doc)
{
    for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
        if ((*it)->m_erased)
            continue;
        (*it)->Select(TRUE);
        doc.AddSelectionKind(*it);
        return;
    }
}

// A metafile larger than the program reads: the file is not said to be
// bad, only too large, and nothing is imported.
void TellMetafileTooLarge()
{
    AfxMessageBox(Fill(Text(IDS_METAFILE_TOO_LARGE,
                            "This metafile is larger than %d MB, the largest the program reads: nothing was imported."),
                       {std::to_string(kMaxMetafileBytes / (1024 * 1024))}),
                  MB_OK | MB_ICONEXCLAMATION);
}

// A damaged metafile: what came before the damage was imported (or
// pasted), or nothing could be read from it.
void TellMetafileDamaged(bool nothing, bool pasted = false)
{
    static const struct {
        UINT id;
        const char* english;
    } told[2][2] = {
        {{IDS_METAFILE_DAMAGED, "This metafile is damaged: only the drawing before the damage was imported."},
         {IDS_METAFILE_DAMAGED_NOTHING, "This metafile is damaged: nothing could be read from it, nothing was imported."}},
        {{IDS_METAFILE_DAMAGED_PASTED, "This metafile is damaged: only the drawing before the damage was pasted."},
         {IDS_METAFILE_DAMAGED_NOTHING_PASTED, "This metafile is damaged: nothing could be read from it, nothing was pasted."}},
    };
    const auto& message = told[pasted ? 1 : 0][nothing ? 1 : 0];
    AfxMessageBox(Text(message.id, message.english), MB_OK | MB_ICONEXCLAMATION);
}

// A raster image file (or a metafile taken as an image) as one element.
// *tooLarge (when given) tells a picture beyond what the program holds from
// a file it cannot read; *cutShort a picture whose file stops before its
// data is all there.
bool LoadRaster(SView* view, SDoc& doc, const std::string& path, bool* tooLarge = nullptr,
                MetafileResult* metafile = nullptr, bool* cutShort = nullptr)
{
    auto image = std::make_unique<EBitmap>();
    if (!image->LoadImageFile(fs::path(path), 24, tooLarge, metafile, cutShort))
        return false;
    FileFolders().image = FolderOf(path);
    Frame frame(view, doc);
    doc.AddElement(image.release(), true);
    frame.Merge(1);
    return true;
}

// A picture file the import could not take: one too large for the program
// is told so by its name; any other is a bad file format.
void TellRasterNotTaken(SView* view, SDoc& doc, const std::string& path)
{
    bool tooLarge = false, cutShort = false;
    MetafileResult metafile;
    if (LoadRaster(view, doc, path, &tooLarge, &metafile, &cutShort)) {
        // A metafile taken as a picture is told damaged or cut short as it
        // is when taken as vectors: the picture shows what was read.
        if (metafile.damaged || metafile.budgetHit)
            TellMetafileDamaged(false);
        else if (metafile.cutShort)
            AfxMessageBox(Text(IDS_CUT_SHORT, "This file stops before its end: some part of the drawing can be missing. What was read was imported."),
                          MB_OK | MB_ICONEXCLAMATION);
        else if (cutShort)
            AfxMessageBox(Text(IDS_PICTURE_CUT_SHORT, "This picture stops before its end: some of it is missing (grey "
                                                      "or blurred). What was read was imported."),
                          MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (metafile.tooLarge) {
        TellMetafileTooLarge();
        return;
    }
    if (metafile.damaged) {
        TellMetafileDamaged(true);
        return;
    }
    if (!tooLarge) {
        AfxMessageBox(IDS_BAD_FORMAT, MB_OK);
        return;
    }
    AfxMessageBox(EBitmap::LoadFailureText(imaging::CodecError::TooLarge, fs::path(path)), MB_OK | MB_ICONEXCLAMATION);
}

// The EPS, AI and PS files: vectors or a picture.
void ImportPostScript(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, int& vectorise, int& ask)
{
    if (ask == 1 && ui.AskVectors())
        vectorise = 1;
    ask = 0;
    if (vectorise == 0 && LoadRaster(view, doc, path))
        return;
    FileFolders().eps = FolderOf(path);
    WriteProfileString("Preference", "ImportEps", FileFolders().eps.c_str());
    bool nothing = false, told = false, cancelled = false;
    PsImportReport report;
    {
        Wait wait(ui);
        Frame frame(view, doc);
        frame.Read([&] {
            CPrn prn(fs::path(path), 1);
            prn.HoldMessages = true;
            prn.Import(&doc, view);
            report = prn.LastReport();
            // A file that did not open was told so as the reader was made.
            told = !prn.IsOpen();
            cancelled = prn.Cancelled();
        });
        JoinPathEnds(doc);
        GroupNewElements(doc, frame.mark, CString::FromUtf8(path));
        nothing = doc.m_elements.empty();
        frame.Merge(1);
    }
    if (cancelled)
        return;  // the user stopped it: nothing added, nothing told
    // What the reader could not read is told once it is known that the file
    // is not a picture under a PostScript name, which would then be told as
    // not imported while it is.
    if (!nothing) {
        CPrn::TellImportProblems(report);
        return;
    }
    // No vectors: the file may be a picture after all.
    if (LoadRaster(view, doc, path) || told)
        return;
    if (report.opened || report.readError)
        CPrn::TellImportProblems(report);
    else
        AfxMessageBox(IDS_BAD_FORMAT, MB_OK);
}

// Whether a file given as a plot (or as a LUN file) begins as a file of
// another kind: PostScript (an EPS, or a drawing plotted to a file through
// a PostScript driver), PDF, a picture, a metafile or an archive. Whatever
// its name, such a file holds no pen moves: its bytes would be read as
// commands, and the letters met in them told as plot commands passed over.
bool BeginsAsAnotherKind(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[44] = {};
    in.read(head, sizeof head);
    const std::size_t n = in ? sizeof head : static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount()));
    auto starts = [&](std::string_view sign, std::size_t at = 0) {
        return n >= at + sign.size() && std::string_view(head + at, sign.size()) == sign;
    };
    using namespace std::string_view_literals;
    return starts("%!"sv) || starts("%PDF"sv) || starts("\xC5\xD0\xD3\xC6"sv) || starts("\x89PNG"sv) ||
           starts("\xFF\xD8\xFF"sv) || starts("GIF8"sv) || starts("II*\0"sv) || starts("MM\0*"sv) ||
           starts("PK\x03\x04"sv) || starts("\xD7\xCD\xC6\x9A"sv) || starts(" EMF"sv, 40);
}

// The dispatcher by extension (upper case), inside the guard of ImportFile.
void ImportByExtension(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, const std::string& ext,
                       int& vectorise, int& ask)
{
    // The readers open the file by its own name; the drawing's functions
    // take a path as its UTF-8 bytes.
    const fs::path file(path);
    const CString cpath(path);
    if (ext == "TXT") {
        Frame frame(view, doc);
        bool opened = false;
        CTxt::ReadReport report;
        frame.Read([&] {
            CTxt reader(file, 1);
            opened = reader.IsOpen();
            reader.Import(&doc);
            report = reader.Report();
        });
        GroupNewElements(doc, frame.mark);
        const bool nothing = doc.m_elements.empty();
        frame.Merge(1);
        if (!opened || frame.failed)
            return;  // already told
        if (report.tooLarge)
            AfxMessageBox(Fill(Text(IDS_TEXT_TOO_LARGE, "This text file holds more than %d lines, a line of more than %d characters or more than %d characters in all, more than a text import takes: nothing was imported."),
                               {std::to_string(CTxt::kMaxLines), std::to_string(CTxt::kMaxLineChars),
                                std::to_string(CTxt::kMaxChars)}),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            TellNothingRead(nothing);
    } else if ((ext == "PLT" || ext == "DPF" || ext == "LUN") && BeginsAsAnotherKind(file)) {
        // Neither asked about nor read: the drawing stays as it was.
        AfxMessageBox(IDS_BAD_FORMAT, MB_OK);
    } else if (ext == "PLT" || ext == "DPF") {
        int keepOrigin = static_cast<int>(GetProfileInt("Preference", "ImportPLTORIGINE", 1));
        int resolution = static_cast<int>(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 1000));
        // Cancel in the options leaves the drawing as it was (the file is
        // not read at all).
        if (!ui.AskHpglOptions(keepOrigin, resolution))
            return;
        WriteProfileInt("Preference", "ImportPLTORIGINE", keepOrigin ? 1 : 0);
        FileFolders().plt = FolderOf(path);
        Wait wait(ui);
        Frame frame(view, doc);
        bool opened = false, limit = false, cancelled = false;
        std::vector<std::string> passedOver;
        frame.Read([&] {
            CPlt reader(file, 1);
            opened = reader.IsOpen();
            reader.m_resolution = std::clamp(resolution, 10, 5000);
            reader.Import(&doc);
            passedOver = reader.PassedOver();
            limit = reader.LimitReached();
            cancelled = reader.Cancelled();
        });
        JoinPathEnds(doc);
        GroupNewElements(doc, frame.mark);
        const bool nothing = doc.m_elements.empty();
        frame.Merge(keepOrigin ? 0 : 1);
        if (!opened || frame.failed || cancelled)
            return;  // already told, or the user stopped it
        if (limit)
            TellFileBeyondBudget(IDS_PLOT_TOO_LARGE,
                                 "This plot draws more than %d elements, more than an import takes: only the first %d were imported.",
                                 passedOver);
        else
            TellNothingRead(nothing, passedOver);
    } else if (ext == "LUN") {
        FileFolders().dxf = FolderOf(path);
        Wait wait(ui);
        Frame frame(view, doc);
        bool opened = false, limit = false, cancelled = false;
        frame.Read([&] {
            CLun reader(file, 1);
            opened = reader.IsOpen();
            reader.Import(&doc);
            limit = reader.LimitReached();
            cancelled = reader.Cancelled();
        });
        JoinPathEnds(doc);
        GroupNewElements(doc, frame.mark);
        const bool nothing = doc.m_elements.empty();
        frame.Merge(1);
        if (!opened || frame.failed || cancelled)
            return;  // already told, or the user stopped it
        if (limit)
            TellFileBeyondBudget(IDS_LUN_TOO_LARGE, "This LUN file draws more than %d elements, more than an import takes: only the first %d were imported.");
        else
            TellNothingRead(nothing);
    } else if (ext == "DXF") {
        FileFolders().dxf = FolderOf(path);
        Wait wait(ui);
        Frame frame(view, doc);
        bool opened = false, binary = false, limit = false, ended = false, cancelled = false;
        frame.Read([&] {
            CDxf reader(file, 1);
            opened = reader.IsOpen();
            reader.Import(&doc);
            binary = reader.Report().binary;
            limit = reader.Report().limitReached;
            ended = reader.Report().endOfFile;
            cancelled = reader.Cancelled();
        });
        const bool added = !doc.m_elements.empty();
        OneStep(doc, frame.mark);
        frame.Merge(1);
        if (!opened || frame.failed || cancelled) {
            // Already told (the file did not open, or its reading failed),
            // or the user stopped it.
        } else if (binary) {
            AfxMessageBox(IDS_BAD_FORMAT, MB_OK);
        } else if (limit) {
            if (added)
                TellFileBeyondBudget(IDS_DXF_TOO_LARGE, "This DXF drawing holds more than %d elements, more than an import takes: only the elements read before that limit were imported.");
            else
                TellFileBeyondBudget(IDS_DXF_TOO_LARGE_NOTHING, "This DXF drawing holds more than %d elements, more than an import takes: nothing was imported.");
        } else if (!added) {
            AfxMessageBox(Text(IDS_DXF_NOTHING, "No drawing could be read from this DXF file: nothing was imported."),
                          MB_OK | MB_ICONEXCLAMATION);
        } else if (!ended) {
            AfxMessageBox(Text(IDS_DXF_CUT_SHORT, "This DXF file stops before its end: only the drawing read before the break was imported."),
                          MB_OK | MB_ICONEXCLAMATION);
        }
    } else if (ext == "PRN") {
        FileFolders().prn = FolderOf(path);
        Wait wait(ui);
        Frame frame(view, doc);
        frame.Read([&] {
            CPrn reader(file, 1);
            reader.Import(&doc, view);
        });
        JoinPathEnds(doc);
        GroupNewElements(doc, frame.mark);
        frame.Merge(1);
    } else if (ext == "EPS" || ext == ".AI" || ext == ".PS" || ext == "AI" || ext == "PS") {
        ImportPostScript(view, doc, ui, path, vectorise, ask);
    } else if (ext == "OVN" || ext == "RVX") {
        Wait wait(ui);
        Frame frame(view, doc);
        if (Lower(ext) == "rvx")
            g_importLevelFlag = false;
        bool told = false;
        frame.Read([&] { doc.InsertDocumentFile(cpath, &told); });
        const bool nothing = doc.m_elements.empty();
        OneStep(doc, frame.mark);
        frame.Merge(1);
        if (!told && !frame.failed)
            TellNothingRead(nothing);
    } else if (ext == "WMF" || ext == "EMF") {
        if (ask == 1 && ui.AskVectors())
            vectorise = 1;
        ask = 0;
        if (vectorise == 1) {
            FileFolders().image = FolderOf(path);
            Frame frame(view, doc);
            MetafileResult report;
            frame.Read([&] { EBitmap::ImportMetafile(doc, file, &report); });
            const bool nothing = doc.m_elements.empty();
            frame.Merge(1);
            if (frame.failed)
                return;  // already told
            if (report.unreadable) {
                // Taken away, locked or a folder since it was chosen: not a
                // bad file, one that could not be opened.
                CString line;
                line.Format(LoadStringId(IDS_LOG_OPEN_FAILED).GetString(), CStringFromPath(file).GetString(),
                            report.openError);
                GetDocApp().LogError(line);
                AfxMessageBox(IDS_OPERATION_FAILED, MB_OK);
            } else if (report.tooLarge)
                TellMetafileTooLarge();
            else if (report.kind == MetafileResult::Kind::none)
                AfxMessageBox(IDS_BAD_FORMAT, MB_OK);
            else if (report.damaged || report.budgetHit)
                TellMetafileDamaged(nothing);
            else if (report.cutShort)
                AfxMessageBox(Text(IDS_CUT_SHORT, "This file stops before its end: some part of the drawing can be missing. What was read was imported."),
                              MB_OK | MB_ICONEXCLAMATION);
            else
                TellNothingRead(nothing);
        } else {
            TellRasterNotTaken(view, doc, path);
        }
    } else {
        TellRasterNotTaken(view, doc, path);
    }
}

}  // namespace

Folders& FileFolders()
{
    static Folders folders;
    return folders;
}

void SetFileCommandClock(std::time_t (*clock)()) { g_clock = clock ? clock : [] { return std::time(nullptr); }; }

const std::vector<std::pair<std::string, std::string>>& ImportFilters()
{
    static const std::vector<std::pair<std::string, std::string>> filters = {
        {"(*.*)", "*.ai;*.cal;*.tif;*.dpf;*.dxf;*.eps;*.ps;*.gem;*.jff;*.jpg;*.jtf;*.cmp;*.pic;*.mac;*.pct;*.msp;*.bmp;*.pcx;*.plt;*.prn;*.ras;*.tga;*.png;*.txt;*.wmf;*.wpg;*.ovn;*.rvx"},
        {"CALS (*.cal)", "*.cal"},
        {"CCITT 1,G3 1D,G3 2D,G4 (*.tif)", "*.tif"},
        {"DPF (*.dpf)", "*.dpf"},
        {"DXF (*.dxf)", "*.dxf"},
        {"AI, EPS, PS (*.ai, *.eps, *.ps)", "*.ai;*.eps;*.ps;"},
        {"GEM (*.img)", "*.img"},
        {"JFIF 4:1:1 (*.jff)", "*.jff"},
        {"JFIF 4:4:4 (*.jpg)", "*.jpg"},
        {"JTIF 4:1:1 (*.jtf)", "*.jtf"},
        {"LEAD,LEAD 1 bit (*.cmp)", "*.cmp"},
        {"PIC (*.pic)", "*.pic"},
        {"Mac paint (*.mac)", "*.mac"},
        {"Mac picture 1,4,8,24 (*.pct)", "*.pct"},
        {"Microsoft paint (*.msp)", "*.msp"},
        {"OS/2 BMP 1,4,8,24 (*.bmp)", "*.bmp"},
        {"PCX 1,4,8,24 (*.pcx)", "*.pcx"},
        {"PLT (HPGL) (*.plt)", "*.plt"},
        {"PRN (*.prn)", "*.prn"},
        {"Sun rater 1,4,8,24,32 (*.ras)", "*.ras"},
        {"TGA 8,16,24,32 (*.tga)", "*.tga"},
        {"TIF 1,4,8,16,24;LZW 1,4,8,16,24 (*.tif)", "*.tif"},
        {"Txt (*.txt)", "*.txt"},
        {"Windows BMP 1,4,8,16,24,32 (*.bmp)", "*.bmp"},
        {"WMF 8,24 (*.wmf)", "*.wmf"},
        {"WordPerfect 1,4,8 (*.wpg)", "*.wpg"},
        {"OVN, RVX (*.ovn) (*.rvx)", "*.ovn;*.rvx"},
        {"OVN, RVX 9.0 (*.ovn) (*.rvx)", "*.ovn;*.rvx"},
        {"PNG (*.png)", "*.png"},
        {"OVN12.0 (*.OVN)", "*.OVN"},
        {"(x,y) (*.*)", "*.*"},
        // Past the entries above, whose places the imports rely on: the
        // type of the LUN command, which none of them lists.
        {"LUN (*.lun)", "*.lun"},
    };
    return filters;
}

bool ImportWithDialog(SView& view, SDoc& doc, FileCommandUi& ui, const std::string& kind)
{
    ImportDialogRequest request;
    request.title = LoadStringId(IDS_IMPORT_TITLE).ToUtf8();
    const std::string k = Upper(kind);
    const Folders& f = FileFolders();
    struct Row {
        const char* kind;
        bool list;
        int index;
        const std::string* folder;
    };
    const std::string none;
    const Row rows[] = {
        {"ALL", false, 0, &f.program},   {"TXT", true, 23, &f.program}, {"PAVRINOCRAFT", true, 27, &f.program},
        {"IMAGE", false, 0, &f.image},   {"DXF", true, 5, &f.dxf},      {"EPS", true, 6, &f.eps},
        {"PLT", true, 18, &f.plt},       {"PRN", true, 19, &f.prn},
        // LUN files are kept with the DXF drawings (an import of either
        // remembers its folder there), and shown by their own type.
        {"LUN", true, 32, &f.dxf},
    };
    Row chosen{"", true, 0, &none};
    for (const Row& r : rows)
        if (k == r.kind) {
            chosen = r;
            break;
        }
    if (chosen.list)
        request.filters = ImportFilters();
    request.initialIndex = chosen.index;
    request.folder = *chosen.folder;
    EnsureDirectory(request.folder);
    int vectorise = 0, ask = 1;
    std::vector<std::string> files;
    int filterIndex = 0;
    if (!ui.ChooseImportFiles(request, files, filterIndex) || files.empty())
        return false;
    // Documents of the 9.0 layout keep their images' older form; the 12.0
    // variant reads its elements at the stored level.
    g_importCompressionRule = filterIndex == 28;
    if (filterIndex == 30)
        g_importLevelFlag = true;
    for (const std::string& file : files) {
        // The dispatcher sees the last three characters of the name.
        const std::string ext = file.size() >= 3 ? file.substr(file.size() - 3) : file;
        ImportFile(&view, doc, ui, file, ext, vectorise, ask);
        if (!doc.m_elements.empty())
            SelectLast(doc);
    }
    g_importCompressionRule = false;
    return true;
}

void ImportFile(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, std::string ext, int& vectorise,
                int& ask)
{
    if (view)
        view->RemoveTracker();
    if (ext.empty()) {
        const auto dot = path.find_last_of('.');
        const auto slash = path.find_last_of("/\\");
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            ext = path.substr(dot + 1);
    }
    ext = Upper(ext);
    Guarded([&] { ImportByExtension(view, doc, ui, path, ext, vectorise, ask); });
    Finish(view);
}

bool ImportPoints(SView* view, SDoc& doc, FileCommandUi& ui)
{
    ImportDialogRequest request;
    request.title = LoadStringId(IDS_IMPORT_TITLE).ToUtf8();
    request.filters = {{"(x,y) (*.*)", "*.*"}};
    request.initialIndex = 1;
    request.folder = FileFolders().program;
    std::vector<std::string> files;
    int index = 0;
    if (!ui.ChooseImportFiles(request, files, index) || files.empty())
        return false;
    Guarded([&] {
        Frame frame(view, doc);
        bool opened = false;
        frame.Read([&] {
            CPointxy reader(fs::path(files.front()), 1);
            opened = reader.IsOpen();
            reader.Import(&doc);
        });
        OneStep(doc, frame.mark);
        const bool nothing = doc.m_elements.empty();
        frame.Merge(0);
        if (opened && !frame.failed)
            TellNothingRead(nothing);
    });
    Finish(view);
    return true;
}

bool PasteMetafileBytes(SView* view, SDoc& doc, const std::vector<BYTE>& bytes)
{
    int added = 0;
    Guarded([&] {
        Frame frame(view, doc);
        MetafileResult report;
        frame.Read([&] { added = EBitmap::PasteMetafile(doc, bytes, &report); });
        // Placed where a paste puts what it brings, as File > Import places
        // the same drawing.
        frame.Merge(1);
        if (!frame.failed && report.kind == MetafileResult::Kind::none)
            AfxMessageBox(IDS_BAD_FORMAT, MB_OK);  // not a metafile at all
        else if (!frame.failed && (report.damaged || report.budgetHit))
            TellMetafileDamaged(added == 0, true);
    });
    Finish(view);
    return added > 0;
}

// ---------------------------------------------------------------------------
// Export

const std::vector<std::pair<std::string, std::string>>& ExportFilters()
{
    static const std::vector<std::pair<std::string, std::string>> filters = {
        {"AI (*.ai) ", "*.ai"},           {"BMP (*.bmp) ", "*.bmp"},         {"DXF (*.dxf) ", "*.dxf"},
        {"EPS (*.eps) ", "*.eps"},        {"JPG (*.jpg) ", "*.jpg"},         {"LUN (*.lun) ", "*.lun"},
        {"PLT (*.plt) ", "*.plt"},        {"PNG (*.png) ", "*.png"},         {"TIF RGB (*.tif) ", "*.tif"},
        {"WMF (*.wmf) ", "*.wmf"},        {"RVX 7.1 (*.rvx) ", "*.rvx"},     {"OVN 7.1 (*.ovn) ", "*.ovn"},
        {"RVX 7.2 (*.rvx) ", "*.rvx"},    {"OVN 7.2 (*.ovn) ", "*.ovn"},     {"RVX 8.0 (*.rvx) ", "*.rvx"},
        {"OVN 8.0 (*.ovn) ", "*.ovn"},    {"RVX 9.0 (*.rvx) ", "*.rvx"},     {"OVN 9.0 (*.ovn) ", "*.ovn"},
        {"RVX 10.0 (*.rvx) ", "*.rvx"},   {"OVN 10.0 (*.ovn) ", "*.ovn"},    {"OVN 11.0 (*.ovn) ", "*.ovn"},
        {"OVN 12.0 (*.ovn) ", "*.ovn"},   {"OVN 14.0 (*.ovn) ", "*.ovn"},
    };
    return filters;
}

int InitialExportFilter(const std::string& extension)
{
    static const std::pair<const char*, int> table[] = {{"ai", 1},  {"bmp", 2}, {"dxf", 3}, {"eps", 4},
                                                         {"jpg", 5}, {"lun", 6}, {"plt", 7}, {"png", 8},
                                                         {"tif", 9}, {"wmf", 10}, {"rvx", 19}, {"ovn", 20}};
    for (const auto& [ext, index] : table)
        if (extension == ext)
            return index;
    return 0;
}

int ExportFormatLevel(int filterIndex)
{
    switch (filterIndex) {
    case 11: case 12: return 71;
    case 13: case 14: return 72;
    case 15: case 16: return 80;
    case 17: case 18: return 90;
    case 19: case 20: return 100;
    case 21: case 22: return 103;
    case 23: return 104;
    default: return 0;
    }
}

void ExportImageSize(const CRect& b, const ImageOptions& o, int& width, int& height)
{
    const double w = 2.0 * o.borderX + o.xResolution * (static_cast<double>(ElemRight(b)) - ElemLeft(b)) / 10000.0;
    const double h = 2.0 * o.borderY + o.yResolution * (static_cast<double>(ElemTop(b)) - ElemBottom(b)) / 10000.0;
    width = w < 2e9 ? static_cast<int>(std::floor(w + 0.5)) : -1;
    height = h < 2e9 ? static_cast<int>(std::floor(h + 0.5)) : -1;
}

CRect MetafileFrame(const CRect& b)
{
    auto mm100 = [](int v) { return static_cast<int>(static_cast<long long>(v) * 2540 / 10000); };
    CRect f(mm100(ElemLeft(b)), mm100(ElemTop(b)), mm100(ElemRight(b)), mm100(ElemBottom(b)));
    if (f.left > f.right)
        std::swap(f.left, f.right);
    if (f.top > f.bottom)
        std::swap(f.top, f.bottom);
    return f;
}

namespace {

bool EmptyBounds(const CRect& r)
{
    return r.IsRectNull() || ElemLeft(r) == ElemRight(r) || ElemBottom(r) == ElemTop(r);
}

int SelectionOnly(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsSelected())
            return 1;
    return 0;
}

void ReportExportFailure(const CString& logLine)
{
    GetDocApp().LogError(logLine);
    AfxMessageBox(IDS_OPERATION_FAILED, MB_OK);
}

// Whether an element draws something besides pictures (a group: one of its
// pieces does).
bool HasOutline(SElem* e)
{
    if (auto* group = dynamic_cast<EPicture*>(e)) {
        for (int i = 0; i < group->GetCount(); ++i)
            if (SElem* child = group->GetAt(i); child && HasOutline(child))
                return true;
        return false;
    }
    return !e->IsBitmap();
}

// The selected flags of the elements, to be put back.
std::vector<std::pair<SElem*, bool>> SelectionFlags(SDoc& doc)
{
    std::vector<std::pair<SElem*, bool>> flags;
    for (SElem* e : doc.m_elements)
        flags.emplace_back(e, e->IsSelected() != 0);
    return flags;
}

// The caption of the progress window of a long picture export.
constexpr UINT kStrWritingPicture = 94500;
// From this many nodes of the drawing, or pixels of the image, on a picture
// export shows its progress, and Cancel.
constexpr long long kPictureStepsShown = 20'000;
constexpr long long kPicturePixelsShown = 8'000'000;

// A picture export of a large drawing or a large image in steps: the
// progress window with Cancel shows, the image is made and encoded on a
// thread of its own while the window takes its events, and the drawing is
// drawn into it element by element, the window taking its events now and
// then. A smaller export runs in one go, as before.
class PictureExportSteps : public RenderProgress {
public:
    explicit PictureExportSteps(bool shown) : shown_(shown) { Open(); }
    ~PictureExportSteps() override { Close(); }
    PictureExportSteps(const PictureExportSteps&) = delete;
    PictureExportSteps& operator=(const PictureExportSteps&) = delete;

    void Close()
    {
        if (steps_)
            steps_->Close();
        steps_.reset();
    }
    // The window again after another window came between (a long export
    // only).
    void Open()
    {
        if (!shown_ || steps_)
            return;
        steps_ = MakeFileSteps();
        if (steps_ && !steps_->Open(kStrWritingPicture, 0, 100))
            steps_.reset();
    }
    bool Shown() const { return steps_ != nullptr; }
    // The part of the bar the next stage fills.
    void Stage(int from, int to)
    {
        from_ = from;
        to_ = to;
        Take(from);
    }
    // Runs the work (which must not touch the window) and returns once it
    // has ended; false once the user cancelled. A Cancel pressed meanwhile
    // is heard as the work ends.
    bool Aside(const std::function<void()>& work)
    {
        if (!steps_) {
            work();
            return true;
        }
        asideDone_ = 0;
        RunAside(work, [this] { Take(from_ + (to_ - from_) * asideDone_ / 100); });
        return !cancelled_;
    }
    // How far the work aside has gone (in percent of its stage); false once
    // the user cancelled. Called from the work's own thread.
    bool AsideAt(int percent)
    {
        asideDone_ = std::clamp(percent, 0, 100);
        return !cancelled_;
    }

    // The drawing drawn: a step at each element.
    void SetRange(int low, int high) override
    {
        count_ = std::max(1, high - low);
        drawn_ = 0;
    }
    // The element about to be drawn.
    void StepIt() override
    {
        ++drawn_;
        if (std::chrono::steady_clock::now() - taken_ >= kBetweenTakes)
            Take(Drawn());
    }
    bool Cancelled() const override { return cancelled_; }
    void PixelsAside(const std::function<void()>& work) override
    {
        if (!steps_) {
            work();
            return;
        }
        const int at = Drawn();
        RunAside(work, [this, at] { Take(at); });
    }

private:
    static constexpr std::chrono::milliseconds kBetweenTakes{25};
    // The part of the bar of the elements drawn so far.
    int Drawn() const
    {
        return from_ + static_cast<int>(static_cast<long long>(to_ - from_) * std::max(0, drawn_ - 1) / count_);
    }
    void Take(int percent)
    {
        taken_ = std::chrono::steady_clock::now();
        if (!steps_ || cancelled_)
            return;
        steps_->SetPos(percent);
        if (steps_->PollCancel())
            cancelled_ = true;
    }

    std::unique_ptr<OperationProgress> steps_;
    std::chrono::steady_clock::time_point taken_ = std::chrono::steady_clock::now();
    bool shown_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> asideDone_{0};
    int from_ = 0, to_ = 100;
    int count_ = 1, drawn_ = 0;
};

void ExportRaster(SDoc& doc, FileCommandUi& ui, const std::string& path, const std::string& ext)
{
    const bool hasSelection = !EmptyBounds(doc.GetSelectionBounds(true, 0, false));
    // Nothing selected: everything is, and stays so; nothing at all to
    // draw: nothing is asked.
    if (!hasSelection) {
        doc.SelectAll();
        if (EmptyBounds(doc.GetSelectionBounds(true, 0, false)))
            return;
    }
    ImageOptions o;
    o.type = ext == "bmp" ? 0 : ext == "jpg" ? 1 : ext == "png" ? 3 : 4;
    o.offerScope = true;
    o.hasSelection = hasSelection;
    // The web pictures are named after it: a path held as Windows-1252, as
    // the selection's image export writes and reads it.
    if (ext == "bmp")
        WriteProfileString("Preference", "LastExportName", CStringFromPath(fs::path(path)).GetString());
    if (!ui.AskImageOptions(o))
        return;
    // The whole drawing unless the window says the selection: the drawing
    // is drawn selected, and the user's selection comes back afterwards.
    std::vector<std::pair<SElem*, bool>> userSelection;
    if (hasSelection && !o.selectionOnly) {
        userSelection = SelectionFlags(doc);
        doc.SelectAll();
    }
    struct Restore {
        SDoc& doc;
        std::vector<std::pair<SElem*, bool>>& flags;
        ~Restore()
        {
            if (flags.empty())
                return;
            for (const auto& [e, selected] : flags)
                e->Select(selected ? TRUE : FALSE);
            doc.RebuildSelectionKindMask(doc.m_elements);
        }
    } restore{doc, userSelection};
    const CRect b = doc.GetSelectionBounds(true, 0, false);
    if (EmptyBounds(b))
        return;
    int w = 0, h = 0;
    ExportImageSize(b, o, w, h);
    RasterImage image;
    const bool fits = w >= 1 && h >= 1 && w <= imaging::kMaxSide && h <= imaging::kMaxSide &&
                      static_cast<long long>(w) * h <= imaging::kMaxResultPixels;
    PictureExportSteps steps(fits && (DrawingNodes(doc, true) >= kPictureStepsShown ||
                                      static_cast<long long>(w) * h >= kPicturePixelsShown));
    bool made = false;
    steps.Stage(0, 10);
    if (fits && !steps.Aside([&] {
            made = image.Create(w, h, 24);
            if (made) {
                image.SetResolution(o.xResolution, o.yResolution);
                image.Fill(doc.m_pageColor);
            }
        }))
        return;  // cancelled: nothing written
    if (!made) {
        steps.Close();
        AfxMessageBox(Fill(Text(IDS_IMAGE_TOO_LARGE, "An image of %d by %d pixels cannot be made: lower the resolution or the borders."),
                           {std::to_string(w), std::to_string(h)}),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    ui.BeginWait();
    steps.Stage(10, 60);
    const int drawn = RenderSelectionBitmap(doc, &steps, &image, ElemLeft(b), ElemBottom(b), ElemRight(b), ElemTop(b),
                                            o.borderX, o.borderY);
    ui.EndWait();
    if (steps.Cancelled())
        return;  // nothing written
    if (!drawn) {
        steps.Close();
        AfxMessageBox(Text(IDS_IMAGE_NOT_DRAWN, "The drawing could not be drawn into the image."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The colours lowered as the window's choice asks, aside as the
    // picture is encoded.
    std::function<void()> lower = [&] {
        if (o.bitsPerPixel < 16 && o.bitsPerPixel > 0)
            image.ChangeColorResolution(o.bitsPerPixel, [&steps](int percent) { return steps.AsideAt(percent); });
    };
    const fs::path target(path);
    imaging::ImageComments comments;
    imaging::ImageFormat format = imaging::ImageFormat::Bmp;
    const char* name = "BMP";
    int quality = -1;
    if (ext == "jpg") {
        format = imaging::ImageFormat::Jpeg;
        name = "JPG";
        comments.description = CString::FromUtf8(o.description).str();
        // The compression factor: 2 keeps the most, 255 the least.
        quality = std::clamp(100 - (std::clamp(o.compression, 2, 255) - 2) * 99 / 253, 1, 100);
        if (o.bitsPerPixel == 8) {
            lower = [&] {
                RasterImage grey;
                if (imaging::ToGrey8(image, grey))
                    image = std::move(grey);
            };
        }
    } else if (ext == "bmp") {
        // The colours lowered only.
    } else if (ext == "png") {
        format = imaging::ImageFormat::Png;
        name = "PNG";
        if (o.alpha) {
            steps.Close();
            std::vector<COLORREF> clear;
            if (!ui.AskTransparentColours(image, doc.m_pageColor, clear))
                return;
            // Opaque but for the pixels of the chosen colours.
            steps.Open();
            steps.Stage(60, 80);
            RasterImage mask;
            if (!steps.Aside([&] {
                    mask.Create(image.Width(), image.Height(), 8);
                    for (int y = 0; y < image.Height() && steps.AsideAt(y * 100 / image.Height()); ++y) {
                        BYTE* m = mask.ScanLine(y);
                        for (int x = 0; x < image.Width(); ++x)
                            m[x] = std::find(clear.begin(), clear.end(), image.GetPixelColor(x, y)) != clear.end() ? 0 : 255;
                    }
                }))
                return;  // cancelled: nothing written
            const CString texts[4] = {CString::FromUtf8(o.title), CString::FromUtf8(o.author),
                                      CString::FromUtf8(o.description), CString::FromUtf8(o.rights)};
            steps.Stage(80, 100);
            CString failure;
            bool failed = false;
            steps.Aside([&] {
                EBitmap writer;
                try {
                    // A short write shows the writer's own window, as it always has.
                    std::function<bool(int)> goOn;
                    if (steps.Shown())
                        goOn = [&steps](int percent) { return steps.AsideAt(percent); };
                    writer.ExportPng(target, &image, 24, 1, &mask, texts, goOn);
                } catch (const CString& reason) {
                    failure = reason;
                    failed = true;
                }
            });
            steps.Close();
            if (steps.Cancelled())
                return;  // the older file as it was
            if (failed)
                ReportExportFailure(failure);
            return;
        }
    } else {
        format = imaging::ImageFormat::Tiff;
        name = "TIF";
        char software[64];
        std::snprintf(software, sizeof software, "PavrinoCraft PRO ver: %.2f", g_formatLevel / 10.0);
        comments.software = software;
        for (char& c : comments.software)
            if (c == ',')
                c = '.';  // whatever the locale
        comments.author = CString::FromUtf8(o.author).str();
        comments.rights = CString::FromUtf8(o.rights).str();
        comments.description = CString::FromUtf8(o.description).str();
    }
    steps.Stage(60, 75);
    if (!steps.Aside(lower))
        return;  // cancelled: nothing written
    steps.Stage(75, 100);
    imaging::CodecError e = imaging::CodecError::None;
    bool written = false;
    steps.Aside([&] {
        std::vector<std::uint8_t> bytes;
        e = imaging::SaveImage(image, format, quality, comments, bytes);
        if (e != imaging::CodecError::None || steps.Cancelled())
            return;
        try {
            WriteBytesAtomically(target, bytes.data(), bytes.size());
            written = true;
        } catch (const CException&) {
            e = imaging::CodecError::WriteFailed;
        }
    });
    steps.Close();
    if (!written && steps.Cancelled())
        return;  // the older file as it was
    if (e != imaging::CodecError::None) {
        CString line;
        line.Format(LoadStringId(IDS_LOG_EXPORT_FAILED).GetString(), name, CString::FromUtf8(path).GetString(),
                    static_cast<int>(e));
        ReportExportFailure(line);
    }
}

// The selected elements drawn into an image with an inch of margin all
// round, at the resolution last chosen for picture exports (lower for a
// drawing so large that the image would pass the print's page image
// pixels), in force as the page image while the export draws; the page's
// origin is the exported area's lower-left corner.
class ExportPageImage {
public:
    ExportPageImage(SDoc& doc, RasterImage& image, const CRect& area) : image_(PrintPageImage)
    {
        std::copy(std::begin(PrintPageRect), std::end(PrintPageRect), rect_);
        CRect a = area;
        a.NormalizeRect();
        const double w = (ElemRight(a) - ElemLeft(a)) / 10000.0, h = (ElemTop(a) - ElemBottom(a)) / 10000.0;
        double res = std::clamp<int>(GetProfileInt("Settings", "ResoX", 150), 1, 2400);
        if ((w + 2) * (h + 2) * res * res > printing::kPageImagePixels)
            res = std::floor(std::sqrt(printing::kPageImagePixels / ((w + 2) * (h + 2))));
        const int dpi = std::max(1, static_cast<int>(res));
        const int pw = static_cast<int>(std::ceil(w * dpi)) + 2 * dpi, ph = static_cast<int>(std::ceil(h * dpi)) + 2 * dpi;
        if (!image.Create(pw, ph, 24)) return;
        image.ChangeViewPerspective(VIEW_TOP_LEFT);
        image.SetResolution(dpi, dpi);
        image.Fill(doc.m_pageColor);
        const double u = 10000.0 / dpi;
        const int left = ElemLeft(a) - 10000, bottom = ElemBottom(a) - 10000;
        RenderSelectionBitmap(doc, nullptr, &image, left, bottom, left + static_cast<int>(std::lround(pw * u)),
                              bottom + static_cast<int>(std::lround(ph * u)), 0, 0, 0);
        PrintPageImage = &image;
        PrintPageRect[0] = ElemLeft(a);
        PrintPageRect[1] = ElemBottom(a);
        PrintPageRect[2] = ElemRight(a);
        PrintPageRect[3] = ElemTop(a);
    }
    ~ExportPageImage()
    {
        PrintPageImage = image_;
        std::copy(std::begin(rect_), std::end(rect_), PrintPageRect);
    }
    ExportPageImage(const ExportPageImage&) = delete;
    ExportPageImage& operator=(const ExportPageImage&) = delete;

private:
    RasterImage* image_;
    int rect_[4];
};

void ExportMetafile(SView* view, SDoc& doc, const std::string& path)
{
    CRect b = doc.GetSelectionBounds(true, 0, false);
    if (b.IsRectNull()) {
        doc.SelectAll();
        b = doc.GetSelectionBounds(true, 0, false);
    }
    if (EmptyBounds(b))
        return;
    CMetaFileDC dc;
    dc.SetMapMode(MM_HIENGLISH);
    // A shadow is written as the picture of its area: the exported elements
    // are drawn into an image as the print draws its page image, and it
    // stands for the page while they draw. The shadow may stand in a group
    // (at any depth) or in a template as well as on its own.
    RasterImage page;
    std::unique_ptr<ExportPageImage> inForce;
    if (doc.HasEffectElements())
        inForce = std::make_unique<ExportPageImage>(doc, page, b);
    for (SElem* e : doc.m_elements)
        if (!e->m_erased && e->IsSelected())
            e->DrawForExport(view, &dc, 0, 0, 0, 0, 13);
    inForce.reset();
    std::string error;
    if (!dc.Close(path, &error)) {
        CString line;
        line.Format(LoadStringId(IDS_LOG_METAFILE_EXPORT_FAILED).GetString(), CString::FromUtf8(path).GetString(),
                    error.c_str());
        ReportExportFailure(line);
    }
}

}  // namespace

// The name of a drawing never saved and never named, as its window's title
// reads.
constexpr UINT kUntitledName = 90008;

void Export(SView* view, SDoc& doc, FileCommandUi& ui)
{
    Folders& f = FileFolders();
    EnsureDirectory(f.exportFolder);
    const std::string last = GetProfileString("Preference", "Export", "bmp").str();
    ExportDialogRequest request;
    request.title = LoadStringId(kExport).ToUtf8();
    const auto cut = request.title.find('\n');
    if (cut != std::string::npos)
        request.title = request.title.substr(0, cut);
    request.filters = ExportFilters();
    request.initialIndex = std::max(1, InitialExportFilter(last));
    request.defaultExtension = last;
    // The drawing's own name, with the type of the last export, in the
    // drawing's folder when it still exists, else in the folder of the last
    // export; a drawing never saved goes by the name its window shows.
    const fs::path drawing(doc.GetPathName().str());
    std::error_code ec;
    const bool saved = !drawing.empty() && fs::is_directory(drawing.parent_path(), ec);
    const CString title = doc.GetTitle();
    const std::string name = !drawing.empty() ? drawing.stem().string()
                             : !title.IsEmpty() ? title.ToUtf8()
                                                : Text(kUntitledName, "Import").ToUtf8();
    request.proposedName = name + "." + last;
    request.folder = saved ? drawing.parent_path().string() : f.exportFolder;
    std::string path;
    int index = request.initialIndex;
    if (!ui.ChooseExportFile(request, path, index) || path.empty())
        return;
    ExportTo(view, doc, ui, path, index);
}

void ExportTo(SView* view, SDoc& doc, FileCommandUi& ui, const std::string& path, int filterIndex)
{
    const std::string name = fs::path(path).filename().string();
    const auto dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
    // The next export proposes this type again, so only a type it writes:
    // a name mistyped with another ending must not make every later export
    // propose that ending.
    if (InitialExportFilter(ext) > 0)
        WriteProfileString("Preference", "Export", ext.c_str());
    FileFolders().exportFolder = FolderOf(path);
    const fs::path file(path);
    const CString cpath(path);  // the drawing's functions take a path as its UTF-8 bytes
    const int selectionOnly = SelectionOnly(doc);
    if (ext == "ovn" || ext == "rvx") {
        const int kept = g_formatLevel;
        if (const int level = ExportFormatLevel(filterIndex))
            g_formatLevel = level;
        doc.SaveListForExport(g_formatLevel, selectionOnly);
        doc.SetElementSchemas();
        doc.SaveCopyTo(cpath);
        g_formatLevel = kept;
        doc.SetElementSchemas();
        doc.RestoreSavedList();
        // Written over the drawing's own file (its selection, or an older
        // level): the file no longer holds the drawing as it stands, so
        // closing it must ask to save it again.
        std::error_code ec;
        if (!doc.GetPathName().IsEmpty() && fs::equivalent(file, PathFromCString(doc.GetPathName()), ec))
            doc.SetModifiedFlag(TRUE);
    } else if (ext == "plt" || ext == "lun" || ext == "dxf" || ext == "ai") {
        doc.SaveListForExport(90, selectionOnly);
        // These types hold outlines only: pictures are left out of them.
        const bool outlines = std::any_of(doc.m_elements.begin(), doc.m_elements.end(),
                                          [](SElem* e) { return !e->m_erased && HasOutline(e); });
        bool failed = false;
        bool cancelled = false;  // by the user: nothing written, nothing to tell
        CString failure;
        ui.BeginWait();
        try {
            if (ext == "plt") {
                CPlt writer(file, 0);
                writer.Export(view, &doc, selectionOnly);
                cancelled = writer.Cancelled();
            } else if (ext == "lun") {
                CLun writer(file, 0);
                writer.Export(view, &doc, selectionOnly);
                cancelled = writer.Cancelled();
            } else if (ext == "dxf") {
                CDxf writer(file, 0);
                writer.Export(view, &doc, selectionOnly);
                cancelled = writer.Cancelled();
            } else {
                CPrn writer(file, 0);
                writer.ExportAi(view, &doc, selectionOnly);
                cancelled = writer.Cancelled();
            }
        } catch (const CException& e) {
            failed = true;
            failure = e.GetErrorMessage();
        }
        ui.EndWait();
        if (failed)
            ReportExportFailure(failure);
        doc.RestoreSavedList();
        if (!outlines && !failed && !cancelled)
            AfxMessageBox(Text(IDS_EXPORT_PICTURES_ONLY, "The file holds no outline: the drawing's pictures are not written in this type of file. Trace them first, or export as EPS or as an image."),
                          MB_OK | MB_ICONEXCLAMATION);
    } else if (ext == "eps") {
        CPrn writer(file, 0);
        ui.BeginWait();
        writer.ExportEps(view, &doc, selectionOnly);
        ui.EndWait();
    } else if (ext == "jpg" || ext == "bmp" || ext == "png" || ext == "tif") {
        ExportRaster(doc, ui, path, ext);
    } else if (ext == "wmf") {
        ExportMetafile(view, doc, path);
    } else {
        AfxMessageBox(Fill(Text(IDS_EXPORT_UNKNOWN, "Nothing was written: files ending in \"%s\" are not among the export types."),
                           {ext}),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

// ---------------------------------------------------------------------------
// Scanner

bool Scan(SView* view, SDoc& doc, const std::string& device, int stallSeconds, FileCommandUi* ui)
{
    RasterImage picture;
    std::string why;
    scanning::ScanError e = scanning::ScanError::Failed;
    scanning::ScanControl control;
    // The scanner works on a thread of its own: a flatbed at a high
    // resolution may take minutes, during which the window keeps answering
    // and Cancel stops the scanner.
    auto work = [&] { e = scanning::Acquire(device, picture, &why, stallSeconds, &control); };
    if (ui) {
        ui->BeginWait();
        ui->RunWithProgress(kScanAcquire, work, [&control] { return control.Percent(); },
                            [&control] { control.Cancel(); });
        ui->EndWait();
    } else {
        work();
    }
    if (e == scanning::ScanError::NoScanner) {
        AfxMessageBox(LoadStringId(kStrNoScanner), MB_OK);
        return false;
    }
    if (e != scanning::ScanError::None) {
        CString entry;
        entry.Format(LoadStringId(kStrScannerLogEntry).GetString(), why.c_str());
        GetDocApp().LogError(entry);
        AfxMessageBox(LoadStringId(kStrScannerError), MB_OK);
        return false;
    }
    EBitmap image;
    image.m_pImage->m_bitmap = std::move(picture);
    if (!image.SetupAfterLoad())
        return false;
    SElem* copy = image.Clone();
    if (!copy)
        return false;
    copy->Select(FALSE);
    doc.AddElement(copy, true);
    if (view) {
        CRect b;
        copy->GetBounds(&b, 0);
        doc.InvalidateDocRect(view, ElemLeft(b), ElemTop(b), ElemRight(b), ElemBottom(b));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Printing fitted to one page, open paths

bool PrintFitted(SDoc& doc, const PrinterSetup& setup, bool refreshBounds)
{
    return PrintFittedPages(doc, setup, refreshBounds) == 1;
}

int PrintFittedPages(SDoc& doc, const PrinterSetup& setup, bool refreshBounds,
                     const std::function<void()>& effectsLeftOut)
{
    const int savedMode = RescalePrintMode;
    if (refreshBounds) {
        RescalePrintMode = 1;
        doc.RefreshStoredBounds();
    }
    // The whole drawing scaled and centred on one page, through the page's
    // transform: the elements stay where they are.
    int printed = 0;
    if (!doc.GetDocumentBounds(true, false).IsRectNull()) {
        printing::PrintOptions options;
        options.fitToPage = true;
        options.effectsLeftOut = effectsLeftOut;
        printed = printing::PrintDocument(doc, setup, options);
    }
    RescalePrintMode = savedMode;
    return printed;
}

bool FitPrint(SView*, SDoc& doc, FileCommandUi& ui, bool refreshBounds)
{
    PrinterSetup setup;
    if (!ui.ChoosePrinter(setup))
        return false;
    bool effectsLeftOut = false;
    const int printed = PrintFittedPages(doc, setup, refreshBounds, [&effectsLeftOut] { effectsLeftOut = true; });
    if (printed < 0)
        ui.PrintFailed(setup);
    else if (effectsLeftOut)
        ui.EffectsLeftOut();
    return printed == 1;
}

bool ShowNextOpenPath(SView& view, SDoc& doc, OpenPathWalk& walk)
{
    CPoint p;
    if (!doc.FindNextOpenPath(&view, p, &walk.last, walk.restart, &walk.counter)) {
        AfxMessageBox(IDS_NO_OPEN_PATH, MB_OK);
        walk.counter = 0;
        walk.restart = true;
        return false;
    }
    view.SetViewArea(ElemRect(p.x, p.y, p.x + 10000, p.y + 10000), true);
    view.m_oneShotMarker = view.DocToDev(p.x, p.y);
    view.RebuildTracker();
    view.InvalidateArea(nullptr, TRUE);
    walk.restart = false;
    return true;
}

}  // namespace filecmd
