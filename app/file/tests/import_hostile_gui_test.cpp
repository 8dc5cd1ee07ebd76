// Hostile, damaged and odd files brought in with File > Import of the main
// window, as a user would: each says what happened in the program's words,
// adds nothing to the drawing when nothing could be read, ends in a few
// seconds and keeps the program's memory low. Plotter files that draw
// nothing, or that scale, turn, label or draw arcs, say so too.

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QFileDialog>
#include <QImage>
#include <QImageWriter>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <regex>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/command_router.h"
#include "app/text/font_missing.h"
#include "app/shell/main_frame.h"
#include "app/edit/program_clipboard.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "document/doc.h"
#include "document/doc_clipboard.h"
#include "document/fonts.h"
#include "elements/shapes/dimension.h"
#include "formats/fichier_imp.h"
#include "formats/format_services.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/hp2xx_box.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "path/path_nodes.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "app/testing/square_path.h"
#include "text/vlm_font.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kImportAll = 33167, kImportDxf = 33032, kImportEps = 33033, kImportPlt = 33034,
                   kImportTxt = 33036, kImportOvn = 33037;

fs::path Hostile(const char* name) { return fs::path(PAVRINO_SOURCE_DIR) / "formats/tests/data/hostile" / name; }

double PeakMegabytes()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_maxrss / 1024.0;
}

// The main window with one drawing that already holds a square.
struct Window {
    explicit Window(const char* name) : box(name)
    {
        SetProfileFolder(box.dir / "profile");
        EXPECT_TRUE(app.InitInstance(Quiet()));
        frame = app.MainFrame();
        WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
        app.OnNewDrawing();
        QApplication::processEvents();
        child = frame->ActiveChild();
        if (child)
            doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    }
    ~Window()
    {
        if (child)
            child->Document().SetModified(false);
        frame->close();
        SetProfileFolder({});
    }

    std::size_t Live() const
    {
        std::size_t n = 0;
        for (SElem* e : doc->m_elements)
            n += e->m_erased ? 0 : 1;
        return n;
    }

    // The import command of the menu, answered with the file (and the
    // HPGL options and the vectors-or-picture question when they come;
    // whileAsked runs while the HPGL options are asked, before the file is
    // read).
    void Import(unsigned command, const fs::path& file, std::function<void()> whileAsked = {})
    {
        QAction* entry = FindMenuAction(frame->menuBar(), command);
        ASSERT_NE(entry, nullptr) << command;
        const std::string ext = file.extension().string();
        const bool plot = ext == ".plt";
        const bool vectors = ext == ".eps" || ext == ".emf" || ext == ".wmf";
        WhenModal<QFileDialog>([file, plot, vectors, whileAsked](QFileDialog* d) {
            if (plot)
                WhenModal<CDlgHpglImport>([whileAsked](CDlgHpglImport* h) {
                    if (whileAsked)
                        whileAsked();
                    h->accept();
                });
            if (vectors)
                WhenModal<CDlgWmfToVec>([whileAsked](CDlgWmfToVec* v) {
                    if (whileAsked)
                        whileAsked();
                    v->VectorButton()->click();
                });
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(file.string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        entry->trigger();
        QApplication::processEvents();
    }

    Sandbox box;
    COstravineApp app;
    CMainFrame* frame = nullptr;
    CChildFrame* child = nullptr;
    SDoc* doc = nullptr;
};

fs::path Write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// A drawing whose second path's node kinds read [-65536, 32767, 1, 1, 1].
std::string BrokenKindsDrawing()
{
    SDoc source;
    source.AddElement(FilledSquare(0, 0, 10000, RGB(255, 0, 0)), false);
    auto* path = new EPath();
    path->SetGeometry({0, 1, 1, 1, 1}, {CPoint(20000, 0), CPoint(30000, 0), CPoint(30000, 10000),
                                        CPoint(20000, 10000), CPoint(20000, 0)});
    path->RecalcBounds(1);
    source.AddElement(path, false);
    auto bytes = source.StoreToBytes();
    // The square's kinds come first; the second run of five kinds is the path's.
    const std::int32_t stored[] = {5, 0, 1, 1, 1, 1};
    const std::string pattern(reinterpret_cast<const char*>(stored), sizeof stored);
    std::string text(bytes.begin(), bytes.end());
    const auto first = text.find(pattern);
    const auto at = first == std::string::npos ? first : text.find(pattern, first + 1);
    if (at == std::string::npos)
        return std::string();
    const std::int32_t broken[] = {5, -65536, 32767, 1, 1, 1};
    text.replace(at, sizeof broken, std::string(reinterpret_cast<const char*>(broken), sizeof broken));
    return text;
}

bool PathsHold(SElem* e)
{
    if (auto* p = dynamic_cast<EPath*>(e))
        return PathNodesHold(p->m_kinds, p->m_points.size());
    if (auto* g = dynamic_cast<EPicture*>(e)) {
        for (int i = 0; i < g->GetCount(); ++i)
            if (!PathsHold(g->GetAt(i)))
                return false;
    }
    return true;
}

// The width and height of the points of the paths a group holds.
void PathExtent(EPicture* group, int& width, int& height)
{
    int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = 0; i < group->GetCount(); ++i) {
        auto* p = dynamic_cast<EPath*>(group->GetAt(i));
        if (!p)
            continue;
        for (const CPoint& q : p->m_points) {
            box[0] = std::min(box[0], q.x);
            box[1] = std::min(box[1], q.y);
            box[2] = std::max(box[2], q.x);
            box[3] = std::max(box[3], q.y);
        }
    }
    width = box[2] - box[0];
    height = box[3] - box[1];
}

// An Illustrator file whose body is `body` after a path of `segments`
// random segments across the page, closed and made the clip.
std::string TangledClip(int segments, const std::string& body)
{
    std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n"
                      "%%BoundingBox: 0 0 1000 1000\n%%EndComments\n%%BeginProlog\n%%EndProlog\n"
                      "%%BeginSetup\n%%EndSetup\n500 500 m\n";
    std::srand(7);
    for (int i = 0; i < segments; ++i)
        eps += std::to_string(std::rand() % 1000) + " " + std::to_string(std::rand() % 1000) + " l\n";
    return eps + "h W n\n" + body + "%%Trailer\n";
}

// A photograph-like JPEG of 240 by 320 pixels (noise, so that its rows take
// bytes all along the file), of which only the first `keep` of the bytes
// are kept: a download or a copy that stopped. A progressive one is written
// in passes over the whole picture, each finer than the last.
std::string CutJpeg(double keep, bool progressive = false)
{
    QImage picture(240, 320, QImage::Format_RGB32);
    std::srand(11);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(std::rand() % 256, std::rand() % 256, std::rand() % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        return std::string();
    const auto kept = static_cast<std::size_t>(bytes.size() * keep);
    return std::string(bytes.constData(), kept);
}

}  // namespace

// Each hostile file through its import command: the message shown (a
// fragment of the French text, and only one message), what was added, and
// the time and memory it took.
TEST(ImportHostileFiles, EachIsToldAndAddsOnlyWhatWasRead)
{
    Window w("import_hostile");
    ASSERT_NE(w.doc, nullptr);
    w.doc->AddElement(FilledSquare(0, 0, 10000, RGB(0, 0, 255)), true);
    const fs::path dir = w.box.dir;
    std::string manyLines;
    for (int i = 0; i < 300'000; ++i)
        manyLines += "ab\n";
    std::string strokes = "IN;SP1;";
    for (int i = 0; i < 120'000; ++i)
        strokes += "PU0,0;PD0,1000;";
    const std::string broken = BrokenKindsDrawing();
    ASSERT_FALSE(broken.empty());
    const std::string halfJpeg = CutJpeg(0.5), halfProgressiveJpeg = CutJpeg(0.5, true);
    ASSERT_FALSE(halfJpeg.empty());
    ASSERT_FALSE(halfProgressiveJpeg.empty());
    // Every row, only the end marker missing, as many cameras write them.
    std::string noEndJpeg = CutJpeg(1.0);
    ASSERT_EQ(noEndJpeg.substr(noEndJpeg.size() - 2), "\xFF\xD9");
    noEndJpeg.resize(noEndJpeg.size() - 2);

    const struct Case {
        const char* what;
        unsigned command;
        fs::path file;
        const char* message;  // a fragment of the one message shown; null: none
        int groupsAdded;      // new elements (each file's drawing is one group)
        int children;         // children of the new group (-1: not checked)
    } cases[] = {
        {"a DXF grid of 32767 by 32767 cells", kImportDxf, Hostile("grid.dxf"),
         "Ce dessin DXF contient plus de 200000 éléments, plus qu'une importation n'en prend : rien n'a été importé.",
         0, -1},
        {"300,000 lines of text", kImportTxt, Write(dir / "lines.txt", manyLines), "plus de 5000 lignes", 0, -1},
        {"one line of 2,000,000 characters", kImportTxt, Write(dir / "line.txt", std::string(2'000'000, 'x')),
         "plus de 5000 lignes", 0, -1},
        {"120,000 copies of one stroke", kImportPlt, Write(dir / "strokes.plt", strokes), nullptr, 1, 60'000},
        {"an Illustrator file cut at two thirds", kImportEps, Hostile("cut_two_thirds.eps"),
         "une partie du dessin peut manquer. 27 éléments", 1, 27},
        {"the same file whole", kImportEps, Hostile("whole_41_paths.eps"), nullptr, 1, 41},
        {"an enhanced metafile cut at a record", kImportAll, Hostile("cut_at_record.emf"),
         "une partie du dessin peut manquer", 1, 1},
        {"the same metafile whole", kImportAll, Hostile("whole.emf"), nullptr, 1, 3},
        {"a Windows metafile without its end record", kImportAll, Hostile("no_end_record.wmf"),
         "une partie du dessin peut manquer", 1, 2},
        {"a Windows metafile with half its end record", kImportAll, Hostile("end_record_cut.wmf"),
         "une partie du dessin peut manquer", 1, 2},
        {"a drawing whose path has kinds that are none", kImportOvn, Write(dir / "kinds.ovn", broken),
         "some part of your file can be missing", -1, -1},
        {"a JPEG that stops halfway through its rows", kImportAll, Write(dir / "half.jpg", halfJpeg),
         "Cette image s'arrête avant sa fin", 1, -1},
        {"a progressive JPEG that stops halfway through its passes", kImportAll,
         Write(dir / "half_progressive.jpg", halfProgressiveJpeg), "Cette image s'arrête avant sa fin", 1, -1},
        {"a JPEG whose rows are all there but not its end marker", kImportAll, Write(dir / "no_end.jpg", noEndJpeg),
         nullptr, 1, -1},
        {"a square filled within a clip of 8,000 random segments", kImportEps,
         Write(dir / "tangled_clip.eps", TangledClip(8000, "0 0 0 1 k\n100 100 m 900 100 l 900 900 l 100 900 l F\n")),
         "le fichier dépasse une limite (des contours qui se croisent trop de fois", 0, -1},
        {"a round clip within a clip of 8,000 random segments", kImportEps,
         Write(dir / "tangled_clips.eps",
               TangledClip(8000, "500 100 m 900 500 l 500 900 l 100 500 l h W n\n"
                                 "0 0 0 1 k\n0 0 m 1000 0 l 1000 1000 l 0 1000 l F\n")),
         "le fichier dépasse une limite (des contours qui se croisent trop de fois", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live();
        const int step = w.doc->m_undoStep;
        const auto start = std::chrono::steady_clock::now();
        w.Import(c.command, c.file);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10.0);
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_NE(messages.Last().text.ToUtf8().find(c.message), std::string::npos) << messages.Last().text.ToUtf8();
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
        if (c.groupsAdded >= 0) {
            ASSERT_EQ(w.Live(), before + static_cast<std::size_t>(c.groupsAdded));
            EXPECT_EQ(w.doc->m_undoStep, step + (c.groupsAdded > 0 ? 1 : 0));
        }
        if (c.children >= 0) {
            auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->GetCount(), c.children);
        }
        for (SElem* e : w.doc->m_elements)
            EXPECT_TRUE(e->m_erased || PathsHold(e));
        // What one import adds is undone in one step, whatever it was.
        if (c.groupsAdded > 0) {
            w.doc->Undo(nullptr);
            EXPECT_EQ(w.Live(), before);
        }
    }
    EXPECT_LT(PeakMegabytes(), 1024.0);
}

// Memory running out in the middle of an import (here, while the lines of
// a text file are set) is told; the drawing stays as it was, and the
// program goes on.
TEST(ImportHostileFiles, MemoryRunningOutIsToldAndLeavesTheDrawingAsItWas)
{
    Window w("import_no_memory");
    ASSERT_NE(w.doc, nullptr);
    w.doc->AddElement(FilledSquare(0, 0, 10000, RGB(0, 0, 255)), true);
    w.doc->SetModifiedFlag(FALSE);
    const fs::path text = Write(w.box.dir / "sign.txt", "Open\nEvery day\nFrom 9 to 5\n");
    auto& services = GetFormatElementServices();
    const auto saved = services.makeText;
    int made = 0;
    services.makeText = [&made, saved](const CString& chars, double size, int x, int y, const FormatTextFont& font,
                                       bool scale) -> SElem* {
        if (++made == 3)
            throw std::bad_alloc();
        return saved ? saved(chars, size, x, y, font, scale) : nullptr;
    };
    ScopedMessageRecorder messages;
    w.Import(kImportTxt, text);
    services.makeText = saved;
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "La mémoire ne suffit pas pour importer ce fichier : rien n'a été importé.");
    ASSERT_EQ(w.Live(), 1u);
    EXPECT_TRUE(w.doc->m_elements.front()->IsPath());
    EXPECT_EQ(w.doc->m_undoStep, 1);
    EXPECT_FALSE(w.doc->IsModified());
    EXPECT_TRUE(w.doc->m_holdList.empty());
    // The program goes on: the same file imports once memory is there.
    messages.Clear();
    w.Import(kImportTxt, text);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(w.Live(), 2u);
    auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 3);
}

// Plotter files through File > Import > PLT: the element count and the
// message (nothing imported; the commands passed over, each once). hp2xx
// reads each plot, and draws the arc and the squares at the size the plot
// asks (the scaled square four times larger than its numbers).
TEST(ImportHostileFiles, PlotsThatDrawNothingOrMoreThanIsReadSaySo)
{
    Window w("import_plots");
    ASSERT_NE(w.doc, nullptr);
    const fs::path dir = w.box.dir;
    const struct Case {
        const char* what;
        std::string plot;
        int groupsAdded;
        int children;
        int width;           // of the paths added, in drawing units
        double peerWidth;    // of hp2xx's strokes, in plotter units; 0: not checked
        const char* message;  // the whole message, null: none
    } cases[] = {
        {"labels only", "IN;SP1;PU100,100;LBOpen\x03;PU100,600;LBClosed\x03;", 0, 0, 0, 0,
         "Aucun dessin n'a pu être lu dans ce fichier : rien n'a été importé.\n"
         "Commandes HP-GL ignorées : LB. La taille ou le contenu du dessin peuvent différer du tracé."},
        {"a square scaled by IP and SC", "IN;IP0,0,4000,4000;SC0,100,0,100;SP1;PU0,0;PD100,0,100,100,0,100,0,0;", 1,
         1, 1000, 4000, "Commandes HP-GL ignorées : IP, SC. La taille ou le contenu du dessin peuvent différer du tracé."},
        // A quarter circle about 100,100 from 0,0 to 200,0, and back, the
        // pen down.
        {"an arc", "IN;SP1;PU0,0;PD;AA100,100,90;AA100,100,-90;PU;", 0, 0, 0, 200,
         "Aucun dessin n'a pu être lu dans ce fichier : rien n'a été importé.\n"
         "Commandes HP-GL ignorées : AA. La taille ou le contenu du dessin peuvent différer du tracé."},
        {"a plain square", "IN;SP1;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PU;", 1, 1, 10000, 1000, nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(dir / ("plot" + std::to_string(index++) + ".plt"), c.plot);
        double peer[4];
        if (HaveHp2xx()) {
            ASSERT_TRUE(Hp2xxBox(file, peer));  // hp2xx reads it and draws something
            if (c.peerWidth > 0) {
                EXPECT_NEAR(peer[2] - peer[0], c.peerWidth, 2.0);
            }
        }
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live();
        w.Import(kImportPlt, file);
        ASSERT_EQ(w.Live(), before + static_cast<std::size_t>(c.groupsAdded));
        if (c.groupsAdded > 0) {
            auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->GetCount(), c.children);
            int width = 0, height = 0;
            PathExtent(group, width, height);
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.width);
        }
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
    }
}

// The same messages in English when the program speaks English.
TEST(ImportHostileFiles, PlotMessagesSpeakEnglish)
{
    Window w("import_plots_en");
    ASSERT_NE(w.doc, nullptr);
    LanguageForScope english("en");
    const struct Case {
        const char* what;
        unsigned command;
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"labels only", kImportPlt, "labels.plt", "IN;SP1;PU100,100;LBOpen\x03;",
         "No drawing could be read from this file: nothing was imported.\n"
         "HP-GL commands passed over: LB. The size or the content of the drawing may differ from the plot."},
        {"a square scaled by IP and SC", kImportPlt, "scaled.plt",
         "IN;IP0,0,4000,4000;SC0,100,0,100;SP1;PU0,0;PD100,0,100,100,0,100,0,0;",
         "HP-GL commands passed over: IP, SC. The size or the content of the drawing may differ from the plot."},
        {"a text file of blank lines", kImportTxt, "blank.txt", "\n \n",
         "No drawing could be read from this file: nothing was imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageRecorder messages;
        w.Import(c.command, Write(w.box.dir / c.name, c.bytes));
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
    }
}

// A plot or an EPS drawing that cannot be opened once chosen (taken away
// while its options were asked: a USB key pulled out, a folder left in its
// place) is told in the program's language, with its name, and adds nothing.
TEST(ImportHostileFiles, AFileThatCannotBeOpenedIsToldInTheProgramsLanguage)
{
    struct Case {
        const char* language;
        unsigned command;
        const char* name;
        const char* bytes;
    };
    const char* const eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: CorelDRAW\n%%EndComments\n0 0 m 72 0 l 72 72 l f\n";
    for (const Case& c : {Case{"fr", kImportPlt, "Enseigne.plt", "IN;SP1;PU0,0;PD100,0,100,100;"},
                          Case{"en", kImportPlt, "Enseigne.plt", "IN;SP1;PU0,0;PD100,0,100,100;"},
                          Case{"fr", kImportEps, "Enseigne.eps", eps}, Case{"en", kImportEps, "Enseigne.eps", eps}}) {
        const char* language = c.language;
        SCOPED_TRACE(std::string(language) + " " + c.name);
        SetStringLanguage(language);
        {
            Window w("import_unreadable");
            ASSERT_NE(w.doc, nullptr);
            const std::size_t before = w.Live();
            const fs::path file = Write(w.box.dir / c.name, c.bytes);
            ScopedMessageRecorder messages;
            // The options window comes before the file is read.
            w.Import(c.command, file, [file] {
                fs::remove(file);
                fs::create_directory(file);
            });
            ASSERT_GE(messages.Count(), 1u);
            const std::string told = messages.Messages()[0].text.ToUtf8();
            EXPECT_NE(told.find(c.name), std::string::npos) << told;
            EXPECT_NE(told.find(std::string(language) == "fr" ? "accès refusé" : "access denied"),
                      std::string::npos)
                << told;
            EXPECT_EQ(w.Live(), before);
        }
    }
    SetStringLanguage("fr");
}

// A plot, a LUN file and a DXF drawing one element beyond what an import
// takes, brought into a drawing that already holds a square: each says in
// its own words (a plot or a LUN file draws, a DXF drawing holds) and in
// the program's language that the file is beyond the budget, never that
// the user's drawing is (a plot still names the commands passed over); the
// square stays, what was read up to the budget arrives as one group, and
// one undo takes it away again. A DXF drawing whose one placing goes beyond
// the budget adds nothing and says so.
TEST(ImportHostileFiles, FilesBeyondTheElementBudgetSaySoAndKeepTheDrawing)
{
    Window w("import_files_budget");
    ASSERT_NE(w.doc, nullptr);
    SElem* square = FilledSquare(0, 0, 10000, RGB(0, 0, 255));
    w.doc->AddElement(square, true);
    const int budget = static_cast<int>(kMaxImportElements);
    std::string plot = "IN;IP0,0,4000,4000;SP1;", lun, dxf = "0\nSECTION\n2\nENTITIES\n";
    plot.reserve(static_cast<std::size_t>(budget) * 24);
    lun.reserve(static_cast<std::size_t>(budget) * 20);
    dxf.reserve(static_cast<std::size_t>(budget) * 48);
    for (int i = 0; i <= budget; ++i) {
        const std::string x = std::to_string(i % 1000);
        plot += "PU" + x + ",0;PD" + x + ",1000;PU0,0;";
        lun += "PU " + x + ",0\nPD " + x + ",10\n";
        dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n0\n11\n" + x + "\n21\n10\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    const fs::path plotFile = Write(w.box.dir / "beyond.plt", plot);
    const fs::path lunFile = Write(w.box.dir / "beyond.lun", lun);
    const fs::path dxfFile = Write(w.box.dir / "beyond.dxf", dxf);
    const struct Row {
        const char* what;
        unsigned command;
        fs::path file;
        const char* language;
        const char* message;
        bool added = true;  // a group of what was read arrives
    } rows[] = {
        {"PLT", kImportPlt, plotFile, "fr",
         "Ce tracé dessine plus de 200000 éléments, plus qu'une importation n'en prend : seuls les 200000 premiers "
         "ont été importés.\n"
         "Commandes HP-GL ignorées : IP. La taille ou le contenu du dessin peuvent différer du tracé."},
        {"PLT", kImportPlt, plotFile, "en",
         "This plot draws more than 200000 elements, more than an import takes: only the first 200000 were "
         "imported.\n"
         "HP-GL commands passed over: IP. The size or the content of the drawing may differ from the plot."},
        {"LUN", 33039, lunFile, "fr",
         "Ce fichier LUN dessine plus de 200000 éléments, plus qu'une importation n'en prend : seuls les 200000 "
         "premiers ont été importés."},
        {"LUN", 33039, lunFile, "en",
         "This LUN file draws more than 200000 elements, more than an import takes: only the first 200000 were "
         "imported."},
        {"DXF", kImportDxf, dxfFile, "fr",
         "Ce dessin DXF contient plus de 200000 éléments, plus qu'une importation n'en prend : seuls les éléments "
         "lus avant cette limite ont été importés."},
        {"DXF", kImportDxf, dxfFile, "en",
         "This DXF drawing holds more than 200000 elements, more than an import takes: only the elements read "
         "before that limit were imported."},
        {"DXF grid", kImportDxf, Hostile("grid.dxf"), "en",
         "This DXF drawing holds more than 200000 elements, more than an import takes: nothing was imported.", false},
    };
    FrenchAfter restore;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " " + row.language);
        SetStringLanguage(row.language);
        ScopedMessageRecorder messages;
        const int step = w.doc->m_undoStep;
        w.Import(row.command, row.file);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.ToUtf8(), row.message);
        EXPECT_EQ(w.doc->m_elements.front(), square);
        EXPECT_FALSE(square->m_erased);
        if (!row.added) {
            EXPECT_EQ(w.Live(), 1u);
            EXPECT_EQ(w.doc->m_undoStep, step);
            continue;
        }
        ASSERT_EQ(w.Live(), 2u);
        auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
        ASSERT_NE(group, nullptr);
        EXPECT_GT(group->GetCount(), 0);
        EXPECT_LE(group->GetCount(), budget);
        EXPECT_EQ(w.doc->m_undoStep, step + 1);
        w.doc->Undo(nullptr);
        EXPECT_EQ(w.Live(), 1u);
        EXPECT_FALSE(square->m_erased);
    }
}

// A DXF drawing of more entities than an import takes, most of them of
// kinds the reader does not read (hatches, dimensions, viewports, points)
// or lines without an end, between lines that are imported: only what is
// imported counts toward the budget, so the lines all arrive, as one
// group, and nothing is said. One line more than the budget is beyond it
// again, the unread kinds between them or not.
TEST(ImportHostileFiles, DxfEntitiesNotImportedDoNotCountTowardTheBudget)
{
    Window w("import_dxf_unread");
    ASSERT_NE(w.doc, nullptr);
    const int budget = static_cast<int>(kMaxImportElements);
    const char* const unread[] = {
        "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n0\n",
        "0\nDIMENSION\n8\n0\n2\n*D1\n10\n0\n20\n0\n",
        "0\nVIEWPORT\n8\n0\n10\n0\n20\n0\n40\n1\n41\n1\n",
        "0\nPOINT\n8\n0\n10\n0\n20\n0\n",
        "0\nLINE\n8\n0\n10\n5\n20\n5\n",  // without its end: makes nothing
    };
    auto drawing = [&](int lines) {
        std::string dxf = "0\nSECTION\n2\nENTITIES\n";
        dxf.reserve(static_cast<std::size_t>(lines) * 100);
        for (int i = 0; i < lines; ++i) {
            const std::string x = std::to_string(i % 1000);
            dxf += "0\nLINE\n8\n0\n10\n" + x + "\n20\n0\n11\n" + x + "\n21\n10\n";
            dxf += unread[i % std::size(unread)];
        }
        return dxf + "0\nENDSEC\n0\nEOF\n";
    };
    const struct Row {
        const char* what;
        int lines;
        const char* message;  // null: none
    } rows[] = {
        {"two thirds of the budget in lines, twice that in entities", budget / 3 * 2, nullptr},
        {"the budget in lines", budget, nullptr},
        {"one line beyond", budget + 1,
         "This DXF drawing holds more than 200000 elements, more than an import takes: only the elements read "
         "before that limit were imported."},
    };
    FrenchAfter restore;
    SetStringLanguage("en");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScopedMessageRecorder messages;
        const int step = w.doc->m_undoStep;
        w.Import(kImportDxf, Write(w.box.dir / "unread.dxf", drawing(row.lines)));
        if (row.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().text.ToUtf8(), row.message);
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
        ASSERT_EQ(w.Live(), 1u);
        auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetCount(), std::min(row.lines, budget));
        EXPECT_EQ(w.doc->m_undoStep, step + 1);
        w.doc->Undo(nullptr);
        EXPECT_EQ(w.Live(), 0u);
    }
}

// A LUN file, a text file and a list of points that hold nothing to draw
// say that nothing was imported.
TEST(ImportHostileFiles, LunTextAndPointFilesThatHoldNothingSaySo)
{
    Window w("import_nothing");
    ASSERT_NE(w.doc, nullptr);
    const fs::path dir = w.box.dir;
    const struct Case {
        const char* what;
        unsigned command;
        fs::path file;
    } cases[] = {
        {"a LUN file of one pen-up", 33039, Write(dir / "empty.lun", "PU 0,0\n")},
        {"a text file of blank lines", kImportTxt, Write(dir / "blank.txt", "\n  \n\t\n")},
        {"a list of one point", 33403, Write(dir / "one.xy", "(1.5,2)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageRecorder messages;
        w.Import(c.command, c.file);
        EXPECT_EQ(w.Live(), 0u);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.ToUtf8(), "Aucun dessin n'a pu être lu dans ce fichier : rien n'a été importé.");
    }
}

// A drawing file that holds no element, opened by File > Import as OVN or
// RVX, says that nothing was imported; one that holds a square adds it and
// says nothing. A damaged drawing file or one of a newer version says so
// once, in its own words, and adds nothing.
TEST(ImportHostileFiles, AnEmptyDrawingFileSaysNothingWasImported)
{
    Window w("import_empty_drawing");
    ASSERT_NE(w.doc, nullptr);
    const fs::path dir = w.box.dir;
    auto save = [](const fs::path& file, bool square) {
        ScopedMessageRecorder yes({IDYES});  // "Your document is empty. Do you really want to save?"
        SDoc d;
        if (square)
            d.AddElement(FilledSquare(0, 0, 10000, RGB(0, 0, 255)), true);
        EXPECT_TRUE(d.OnSaveDocument(CString(file.string())));
        return file;
    };
    auto bytesOf = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string square = bytesOf(save(dir / "square.ovn", true));
    const char* const kNothing = "Aucun dessin n'a pu être lu dans ce fichier : rien n'a été importé.";
    const fs::path headCut = Write(dir / "head_cut.ovn", square.substr(0, 6));
    const std::string damaged =
        "Le fichier " + headCut.string() + " est endommagé ou incomplet : il n'a pas pu être ouvert.";
    const struct Case {
        const char* what;
        fs::path file;
        std::size_t added;
        std::string message;  // the only message, empty: none
    } cases[] = {
        {"an empty OVN drawing", save(dir / "empty.ovn", false), 0, kNothing},
        {"an empty RVX drawing", save(dir / "empty.rvx", false), 0, kNothing},
        {"an OVN drawing of one square", dir / "square.ovn", 1, ""},
        {"an OVN drawing cut in its head", headCut, 0, damaged},
        {"an OVN drawing cut in its square", Write(dir / "square_cut.ovn", square.substr(0, square.size() / 2)), 0,
         kPartialFileWarning},
        {"an OVN drawing of a newer version", Write(dir / "newer.ovn", std::string("\x64\0\0\0", 4) + square.substr(4)),
         0, "Fichier non compatible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live();
        w.Import(kImportOvn, c.file);
        EXPECT_EQ(w.Live(), before + c.added);
        if (c.message.empty()) {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        } else {
            ASSERT_GE(messages.Count(), 1u);
            EXPECT_EQ(messages.Messages()[0].text.ToUtf8(), c.message);
            EXPECT_EQ(messages.Count(), 1u) << messages.Last().text.ToUtf8();
        }
    }
}

// Label text, comments and symbols hold letters that look like commands:
// each plot below draws one square of 1000 plotter units (one inch, 10000
// drawing units) and words that would draw a line to 5000,5000 if they
// were read as commands. hp2xx draws the square and not the line.
TEST(ImportHostileFiles, TextAndSymbolsOfPlotsAreNotReadAsCommands)
{
    Window w("import_plot_text");
    ASSERT_NE(w.doc, nullptr);
    const fs::path dir = w.box.dir;
    const std::string square = "PU0,0;PD1000,0,1000,1000,0,1000,0,0;";
    const char* const kLabels = "Commandes HP-GL ignorées : LB. La taille ou le contenu du dessin peuvent différer du tracé.";
    const struct Case {
        const char* what;
        std::string plot;
        const char* message;  // the whole message, null: none
    } cases[] = {
        {"a label ended by ETX", "IN;SP1;LBPD0,0,5000,5000\x03" + square, kLabels},
        {"a label ended by the terminator DT set", "IN;SP1;DT#;LBPD0,0,5000,5000\x03PD0,0,5000,5000#;" + square, kLabels},
        {"a label after DT; set the terminator back to ETX",
         "IN;SP1;DT#;LBA#;DT;LBPD0,0,5000,5000\x03;" + square, kLabels},
        {"a label kept for later by BL", "IN;SP1;BLPD0,0,5000,5000\x03;" + square, nullptr},
        {"text written to the plotter's display", "IN;SP1;WDPD0,0,5000,5000\x03;" + square, nullptr},
        {"a comment", "IN;SP1;CO\"PD0,0,5000,5000\";" + square, nullptr},
        {"a symbol followed by its ';'", "IN;SP1;PU0,0;SMP;PD1000,0,1000,1000,0,1000,0,0;SM;",
         "Commandes HP-GL ignorées : SM. La taille ou le contenu du dessin peuvent différer du tracé."},
        {"a symbol followed by the next command", "IN;SP1;PU0,0;SMPPD1000,0,1000,1000,0,1000,0,0;SM;",
         "Commandes HP-GL ignorées : SM. La taille ou le contenu du dessin peuvent différer du tracé."},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(dir / ("text" + std::to_string(index++) + ".plt"), c.plot);
        double peer[4];
        if (Hp2xxBox(file, peer)) {
            // hp2xx drew the square (its far side at 1000 units, within a
            // step) and no stroke up to 5000,5000 (the text it writes in
            // one line at the pen stays low).
            EXPECT_NEAR(peer[0], 0.0, 2.0);
            EXPECT_GE(peer[2], 999.0);
            EXPECT_GE(peer[3], 999.0);
            EXPECT_LT(peer[3], 2000.0);
        }
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live();
        w.Import(kImportPlt, file);
        EXPECT_EQ(w.Live(), before + 1);
        if (w.Live() != before + 1)
            continue;
        auto* group = dynamic_cast<EPicture*>(w.doc->m_elements.back());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetCount(), 1);
        int width = 0, height = 0;
        PathExtent(group, width, height);
        EXPECT_EQ(width, 10000);
        EXPECT_EQ(height, 10000);
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_EQ(messages.Last().text.ToUtf8(), c.message);
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
    }
}

// A picture saved under a PostScript name (a PNG named .eps or .ai), brought
// in with File > Import > EPS, AI and "Vectoriel" answered: it arrives as
// a picture at its size, one step, and no message says that nothing was
// imported. A text under the same names still says why it was not read,
// once, and adds nothing.
TEST(ImportHostileFiles, APictureUnderAPostScriptNameArrivesWithoutSayingNothingWasImported)
{
    Window w("import_picture_named_eps");
    ASSERT_NE(w.doc, nullptr);
    w.doc->AddElement(FilledSquare(0, 0, 10000, RGB(0, 0, 255)), true);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setDotsPerMeterX(3937);  // 100 an inch
    picture.setDotsPerMeterY(3937);
    for (const char* name : {"logo.eps", "logo.ai"})
        ASSERT_TRUE(picture.save(QString::fromStdString((w.box.dir / name).string()), "PNG"));
    Write(w.box.dir / "notes.eps", "Lettrage vitrine, rouge et blanc\n");
    const struct Case {
        const char* file;
        bool picture;
        const char* message;  // a fragment of the one message; null: none
    } cases[] = {
        {"logo.eps", true, nullptr},
        {"logo.ai", true, nullptr},
        {"notes.eps", false, "rien n'a été importé"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScopedMessageRecorder messages;
        const std::size_t before = w.Live();
        const int step = w.doc->m_undoStep;
        bool asked = false;
        WhenModal<QFileDialog>([&](QFileDialog* d) {
            WhenModal<CDlgWmfToVec>([&asked](CDlgWmfToVec* v) {
                asked = true;
                v->VectorButton()->click();
            });
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString((w.box.dir / c.file).string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        FindMenuAction(w.frame->menuBar(), kImportEps)->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(asked);
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_NE(messages.Last().text.ToUtf8().find(c.message), std::string::npos) << messages.Last().text.ToUtf8();
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
        ASSERT_EQ(w.Live(), before + (c.picture ? 1 : 0));
        EXPECT_EQ(w.doc->m_undoStep, step + (c.picture ? 1 : 0));
        if (c.picture) {
            SElem* added = w.doc->m_elements.back();
            EXPECT_TRUE(added->IsBitmap());
            EXPECT_TRUE(added->IsSelected());
            CRect b;
            added->GetBounds(&b, FALSE);
            b.NormalizeRect();
            EXPECT_EQ(b.Width(), 20000);
            EXPECT_EQ(b.Height(), 10000);
            w.doc->Undo(nullptr);
            EXPECT_EQ(w.Live(), before);
        }
    }
}

// A Windows metafile read as vectors that draws nothing says that nothing
// was imported, as the other imports do.
TEST(ImportHostileFiles, AMetafileThatDrawsNothingSaysSo)
{
    Window w("import_empty_metafile");
    ASSERT_NE(w.doc, nullptr);
    // Header (9 words, 17 words in all), the window extent, the end record.
    const unsigned char bytes[] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0c, 0x02,
                                   0xe8, 0x03, 0xe8, 0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
    const fs::path file = Write(w.box.dir / "empty.wmf", std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    ScopedMessageRecorder messages;
    w.Import(kImportAll, file);
    EXPECT_EQ(w.Live(), 0u);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "Aucun dessin n'a pu être lu dans ce fichier : rien n'a été importé.");
}

// A drawing from the clipboard whose dimension line is labelled in a vector
// font this computer lacks: Edit > Paste opens no window in the middle of
// the paste; the line arrives labelled in the standard font, and one
// message says so.
TEST(ImportHostileFiles, APasteAsksNothingAndTellsOfAMissingFontOnce)
{
    Window w("paste_missing_font");
    ASSERT_NE(w.doc, nullptr);
    const fs::path folder = w.box.dir / "vlm";
    fs::create_directories(folder);
    const fs::path savedFolder = CDocFonts::VectorFontFolder();
    CDocFonts::SetVectorFontFolder(folder);
    vlm::ResetMissingFontState();
    const CString missing = CString::FromUtf8((folder / "SIGNPRO.VLM").string());
    SElemList lines;
    {
        vlm::NoDialogScope quiet;  // making the record asks nothing either
        for (int i = 0; i < 2; ++i) {
            auto* line = new CLignesCotes(i * 20000, 0, i * 20000 + 15000, 5000);
            const LOGFONTA lf{};
            line->SetLabelFont(0, missing, &lf);
            line->RecalcBounds(1);
            lines.push_back(line);
        }
    }
    ClipboardRecord record;
    ASSERT_TRUE(WriteClipboardRecord(lines, record));
    SDoc::DeleteListObjects(lines);
    vlm::ResetMissingFontState();
    auto* data = new QMimeData;
    data->setData(kClipboardMime, QByteArray(reinterpret_cast<const char*>(record.bytes.data()),
                                             static_cast<qsizetype>(record.bytes.size())));
    QApplication::clipboard()->setMimeData(data);

    bool asked = false;
    ModalWatch fontWindow = WhenModal<CFontMissing>([&asked](CFontMissing* d) {
        asked = true;
        d->reject();
    });
    ScopedMessageRecorder messages;
    QAction* paste = FindMenuAction(w.frame->menuBar(), cmd::kEditPaste);
    ASSERT_NE(paste, nullptr);
    w.frame->Commands().UpdateAll();
    paste->trigger();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();  // the paint that follows asks nothing either
    QTest::qWait(600);                   // time for a window to come, were it to
    fontWindow.Stop();
    EXPECT_FALSE(asked);
    EXPECT_EQ(w.Live(), 2u);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(),
              "La police vectorielle SIGNPRO.VLM est absente : le dessin collé emploie la police standard à sa place.");
    EXPECT_TRUE(vlm::PendingMissingFonts().empty());
    // A second paste of the same drawing says nothing more.
    messages.Clear();
    w.frame->Commands().UpdateAll();
    paste->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.Live(), 4u);
    EXPECT_EQ(messages.Count(), 0u);
    vlm::ResetMissingFontState();
    CDocFonts::SetVectorFontFolder(savedFolder);
}
