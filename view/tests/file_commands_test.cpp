// The file commands of the drawing window: the import frame (one group, one
// undo step, the drawing whole after a failure, nothing changed when nothing
// was read), the vector-or-bitmap question once per dialog run, exports by
// extension and format level, images and metafiles written for their
// peers, the fitted print and the open-path walk.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/doc.h"
#include "document/services.h"
#include "elements/format_level.h"
#include "formats/format_services.h"
#include "formats/metafile.h"
#include "formats/plt.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "platform/tests/peer_paths.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "formats/web_page.h"
#include "view/file_commands.h"
#include "view/tests/view_test_support.h"

namespace fs = std::filesystem;

namespace {

// Creates the output folder itself but no folder inside it, so a name such as "sane/dll.conf"
// needs its own create_directories first. Files stay there after a test, and a test that must not
// meet an old one removes it.
std::string Scratch(const std::string& name)
{
    fs::create_directories(PAVRINO_TEST_OUTPUT);
    return (fs::path(PAVRINO_TEST_OUTPUT) / name).string();
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = Scratch(name);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is handed to a reader.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened gives an empty string and no error, so callers check the size or
// the content.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns what the command writes to standard output; error output comes along only where the
// command redirects it with 2>&1. If the pipe cannot be opened, status keeps its old value, which
// is why callers start it at 1. A command ended by a signal reports -1.
std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> b{};
    std::size_t n;
    // The output is read to its end before pclose. Closing early could stop a command that is
    // still writing and change its exit status.
    while ((n = std::fread(b.data(), 1, b.size(), pipe)) > 0)
        out.append(b.data(), n);
    const int rc = pclose(pipe);
    if (status)
        *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The peer programs are optional: where one is not installed, the check that needs it is left out.
bool Have(const std::string& program)
{
    int status = 1;
    Shell("command -v " + program + " >/dev/null 2>&1", &status);
    return status == 0;
}

// The dialogs, answered from a script; every question counted.
class ScriptedUi : public filecmd::FileCommandUi {
public:
    // Answers a test sets before the command runs. An empty files, exportPath or pdf stands for a
    // dialog the user cancelled.
    std::vector<std::string> files;
    int filterIndex = 1;
    bool vectors = true;
    int keepOrigin = 0, resolution = 1000;
    std::string exportPath;
    int exportIndex = 1;
    filecmd::ImageOptions image;
    bool imageOk = true;
    std::vector<COLORREF> transparent;
    std::string pdf;
    // The counters grow with each call, so a test can tell a question asked once from one asked
    // for every file.
    int vectorQuestions = 0, hpglQuestions = 0, importDialogs = 0;
    filecmd::ImportDialogRequest lastImport;
    filecmd::ExportDialogRequest lastExport;

    bool ChooseImportFiles(const filecmd::ImportDialogRequest& r, std::vector<std::string>& f, int& index) override
    {
        ++importDialogs;
        // The request is stored before the answer, so a test can look at the filters and the
        // folder even when the dialog is cancelled.
        lastImport = r;
        f = files;
        index = filterIndex;
        return !files.empty();
    }
    bool AskVectors() override
    {
        ++vectorQuestions;
        return vectors;
    }
    bool AskHpglOptions(int& keep, int& res) override
    {
        ++hpglQuestions;
        keep = keepOrigin;
        res = resolution;
        return true;
    }
    bool ChooseExportFile(const filecmd::ExportDialogRequest& r, std::string& path, int& index) override
    {
        lastExport = r;
        path = exportPath;
        index = exportIndex;
        return !path.empty();
    }
    bool AskImageOptions(filecmd::ImageOptions& o) override
    {
        // The type belongs to the export under way and not to the script, so it is kept while the
        // other options are overwritten.
        const int type = o.type;
        o = image;
        o.type = type;
        return imageOk;
    }
    bool AskTransparentColours(const RasterImage&, COLORREF, std::vector<COLORREF>& colours) override
    {
        colours = transparent;
        return true;
    }
    bool ChoosePrinter(PrinterSetup& setup) override
    {
        if (pdf.empty())
            return false;
        // A PDF file takes the place of a printer, at 300 dots an inch.
        setup.pdfFile = pdf;
        setup.dpi = 300;
        return true;
    }
};

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallRasterServices();
        fs::create_directories(Scratch("profile"));
        // Commands store answers and extensions in the profile, so it is redirected to keep them
        // away from the user's real settings.
        SetProfileFolder(Scratch("profile"));
        SetMapping(view, 10.0, 0, 0);
        view.SetDocument(&doc);
        // The folders are global to the file commands. They are named here and not created, so a
        // command that opens a dialog in one has to create it.
        filecmd::FileFolders() = filecmd::Folders{Scratch("program"), Scratch("dxf"), Scratch("plt"), Scratch("prn"),
                                                  Scratch("images"), Scratch("eps"), Scratch("export")};
    }
    void TearDown() override
    {
        SetProfileFolder({});
        // The test deletes the elements itself and then empties the list, so that the document is
        // not left holding pointers to deleted objects when it is destroyed.
        for (SElem* e : doc.m_elements)
            delete e;
        doc.m_elements.clear();
    }

    // The drawing before an import: one square, saved.
    void Existing()
    {
        doc.AddElement(MakeSquare(50000, 50000, 10000), true);
        // With the flag cleared, a later IsModified tells of the import alone.
        doc.SetModifiedFlag(FALSE);
    }

    RecordingHost host;
    // The view takes the addresses of doc and host, so both are declared before it and outlive it.
    SDoc doc;
    SView view{&doc, &host};
    ScriptedUi ui;
};

}  // namespace

TEST_F(FileCommands, AnImportArrivesAsOneGroupWithOneUndoStepAtTheOrigin)
{
    Existing();
    const int stepBefore = doc.m_undoStep;
    // Two pen-up moves start two strokes, hence the two elements in the group. Their lowest
    // corner, 1000, 1000 in the file, must end up at 0, 0.
    const std::string plt = WriteFile("two.plt", "SP2;PU1000,1000;PD2000,1000;PU3000,3000;PD4000,3000;PD4000,4000;");
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, plt, "", vectorise, ask);
    ASSERT_EQ(LiveCount(doc), 2);
    SElem* held = doc.m_elements.front();
    SElem* group = doc.m_elements.back();
    // The import leaves just the new group selected, so that the next command acts on it and not
    // on the earlier drawing.
    EXPECT_FALSE(held->IsSelected());
    ASSERT_TRUE(group->IsPicture());
    EXPECT_TRUE(group->IsSelected());
    EXPECT_EQ(static_cast<EPicture*>(group)->GetCount(), 2);
    CRect b;
    group->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 0);
    EXPECT_EQ(ElemBottom(b), 0);
    EXPECT_EQ(doc.m_undoStep, stepBefore + 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ui.hpglQuestions, 1);
    // One undo takes the whole import away.
    doc.Undo(&view);
    EXPECT_EQ(LiveCount(doc), 1);
    EXPECT_EQ(doc.m_undoStep, stepBefore);
}

TEST_F(FileCommands, HpglKeepsItsPositionWhenAsked)
{
    ui.keepOrigin = 1;
    ui.resolution = 500;
    const std::string plt = WriteFile("keep.plt", "PU1000,1000;PD2000,1000;");
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, plt, "PLT", vectorise, ask);
    ASSERT_EQ(LiveCount(doc), 1);
    CRect b;
    doc.m_elements.back()->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 20000);  // 1000 units at 500 an inch
    // The answer about the position is remembered in the profile. The default of 7 is no valid
    // answer, so an entry that was not written cannot pass for 1.
    EXPECT_EQ(GetProfileInt("Preference", "ImportPLTORIGINE", 7), 1u);
}

TEST_F(FileCommands, AReaderFailureLeavesTheDrawingWholeAndSaysWhy)
{
    Existing();
    ScopedMessageRecorder messages;
    // The LINE in the file is read before the TEXT, whose service throws, so the failure comes in
    // the middle of an import that has already produced something.
    GetFormatElementServices().makeText = [](const CString&, double, int, int, const FormatTextFont&, bool) -> SElem* {
        throw std::runtime_error("no font for this text");
    };
    const std::string dxf = WriteFile("fails.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nTEXT\n1\nA\n40\n1\n0\nENDSEC\n0\nEOF\n");
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, dxf, "DXF", vectorise, ask);
    // The service is global and is reset before the checks, since a failed ASSERT leaves the test
    // at once and later tests would get the throwing one.
    GetFormatElementServices().makeText = nullptr;
    // The drawing is back in front; the message says why the rest is missing.
    ASSERT_GE(LiveCount(doc), 1);
    // The earlier square has to be first in the list again, with nothing left behind in
    // m_holdList.
    EXPECT_EQ(doc.m_elements.front()->IsPath(), TRUE);
    EXPECT_TRUE(doc.m_holdList.empty());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.str().find("no font for this text"), std::string::npos);
}

TEST_F(FileCommands, NothingReadChangesNothing)
{
    Existing();
    ScopedMessageRecorder messages;
    const int step = doc.m_undoStep;
    // The file is valid HP-GL: it initialises and selects a pen but draws no stroke, so there is
    // no syntax error to report.
    const std::string plt = WriteFile("empty.plt", "IN;SP1;");
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, plt, "", vectorise, ask);
    EXPECT_EQ(LiveCount(doc), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_undoStep, step);
    // and says so.
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(FileCommands, TheVectorQuestionIsAskedOncePerDialogRun)
{
    ScopedMessageRecorder messages;
    // A metafile and two Illustrator files of one run.
    MetafileServices none;
    // The first 20 bytes of a placeable metafile header: the key, a handle, a box of 1440 by 1440
    // and 1440 units to the inch, which makes the picture one inch wide.
    std::vector<std::uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xA0, 0x05, 0xA0, 0x05, 0, 0, 0, 0};
    std::uint16_t sum = 0;
    // The checksum is the exclusive or of the ten 16-bit words before it, read low byte first. A
    // reader may refuse the file if it does not match.
    for (std::size_t i = 0; i < 20; i += 2)
        sum ^= static_cast<std::uint16_t>(wmf[i] | (wmf[i + 1] << 8));
    wmf.push_back(static_cast<std::uint8_t>(sum));
    wmf.push_back(static_cast<std::uint8_t>(sum >> 8));
    for (int v : {1, 9, 0x0300, 0, 0, 1, 0, 0, 0, 0})  // header: type, size, version, (words), objects, largest...
        wmf.push_back(static_cast<std::uint8_t>(v)), wmf.push_back(static_cast<std::uint8_t>(v >> 8));
    // The loop above wrote ten words, but a metafile header has nine, so the last is cut off: 22
    // bytes of placeable header and 18 of plain header. Two bytes more would shift the records.
    // The polyline that follows is 8 words long: two for the size, one for the function, one for
    // the count and four for the points.
    wmf.resize(22 + 18);
    // POLYLINE of two points, then the end.
    for (int v : {8, 0, 0x0325, 2, 0, 0, 1440, 0, 3, 0, 0})
        wmf.push_back(static_cast<std::uint8_t>(v)), wmf.push_back(static_cast<std::uint8_t>(v >> 8));
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%BoundingBox: 0 0 100 100\n"
                            "%%EndComments\n%%BeginSetup\n%%EndSetup\n0 0 m 72 0 l 72 72 l f\n%%EOF\n";
    // The first file already brings up the question, and the metafile and the second illustration
    // have to use the same answer.
    ui.files = {WriteFile("a.eps", eps), WriteFile("b.wmf", std::string(wmf.begin(), wmf.end())), WriteFile("c.ai", eps)};
    ui.vectors = true;
    EXPECT_TRUE(filecmd::ImportWithDialog(view, doc, ui, "ALL"));
    EXPECT_EQ(ui.vectorQuestions, 1);
    EXPECT_EQ(LiveCount(doc), 3);
    // Last is called only when there is a message, since the text after << would otherwise ask an
    // empty recorder for one.
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.str() : "");
    // The kinds "ALL" and "Image" give no filter list; "DXF" starts on entry 5.
    EXPECT_TRUE(ui.lastImport.filters.empty());
    ui.files.clear();
    EXPECT_FALSE(filecmd::ImportWithDialog(view, doc, ui, "DXF"));
    // Entry numbers count from 1, as in the Windows file dialogs, so entry 32 below is
    // filters[31].
    EXPECT_EQ(ui.lastImport.initialIndex, 5);
    EXPECT_EQ(ui.lastImport.filters.size(), 32u);
    EXPECT_EQ(ui.lastImport.folder, filecmd::FileFolders().dxf);
    EXPECT_TRUE(fs::exists(filecmd::FileFolders().dxf));
    // "LUN" starts on the last entry, its own type, in the same folder.
    EXPECT_FALSE(filecmd::ImportWithDialog(view, doc, ui, "LUN"));
    // An ASSERT, because the next line indexes the list of filters by this position.
    ASSERT_EQ(ui.lastImport.initialIndex, 32);
    EXPECT_EQ(ui.lastImport.filters[31].second, "*.lun");
    EXPECT_EQ(ui.lastImport.folder, filecmd::FileFolders().dxf);
}

// The pieces of an illustration keep the line ends and corners the file
// gave them when the import is undone and redone: the group that holds them
// passes its own on to them whenever it is copied.
TEST_F(FileCommands, UndoAndRedoOfAnIllustrationGiveItBackByteForByte)
{
    Existing();
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(TM) 5.0\n%%BoundingBox: 0 0 100 100\n"
                            "%%EndComments\n%%BeginSetup\n%%EndSetup\n0 0 m 72 0 l 72 72 l f\n0 0 m 36 0 l 36 36 l f\n%%EOF\n";
    // With vectors chosen, the two filled triangles arrive as two paths in one group and not as
    // one picture.
    ui.vectors = true;
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, WriteFile("logo.eps", eps), "", vectorise, ask);
    ASSERT_EQ(LiveCount(doc), 2);
    auto* group = dynamic_cast<EPicture*>(doc.m_elements.back());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    // Both values are read before the undo, since the group and its pieces may be replaced by
    // copies afterwards.
    const int cap = group->GetAt(0)->GetLineCap(), join = group->GetAt(0)->GetLineJoin();
    const std::vector<std::uint8_t> imported = doc.StoreToBytes();
    doc.Undo(&view);
    doc.Redo(&view);
    EXPECT_EQ(doc.StoreToBytes(), imported);
    // The group is looked up again because the earlier pointer may belong to an object that undo
    // has deleted.
    group = dynamic_cast<EPicture*>(doc.m_elements.back());
    ASSERT_NE(group, nullptr);
    // The byte comparison covers the whole document; this loop names the piece that lost its line
    // ends or corners.
    for (int i = 0; i < group->GetCount(); ++i) {
        EXPECT_EQ(group->GetAt(i)->GetLineCap(), cap) << i;
        EXPECT_EQ(group->GetAt(i)->GetLineJoin(), join) << i;
    }
}

TEST_F(FileCommands, FilesThatAreNoImageSayBadFormatAndChangeNothing)
{
    Existing();
    ScopedMessageRecorder messages;
    int vectorise = 0, ask = 1;
    // The extension promises a JPEG but the content is plain text, so the failure comes from
    // decoding and not from choosing a reader.
    filecmd::ImportFile(&view, doc, ui, WriteFile("junk.jpg", "not a picture at all"), "", vectorise, ask);
    ASSERT_EQ(messages.Count(), 1u);
    // Compared with the loaded string and not a literal, so the check holds in whatever language
    // is set.
    EXPECT_EQ(messages.Last().text.str(), LoadStringId(2467).str());
    EXPECT_EQ(LiveCount(doc), 1);
    EXPECT_FALSE(doc.IsModified());
    // An EPS that is neither drawing nor picture: the reader's one message.
    messages.Clear();
    ui.vectors = true;
    // The flag is passed to the import as a variable, so it is set again to have the second file
    // start like a first one.
    ask = 1;
    filecmd::ImportFile(&view, doc, ui, WriteFile("junk.eps", "%!PS\nthis draws nothing\n"), "", vectorise, ask);
    // One message and not two: the reader's own must not be followed by another for an import that
    // brought nothing.
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(LiveCount(doc), 1);
}

TEST_F(FileCommands, PicturesArriveAsOneImage)
{
    RasterImage picture;
    picture.Create(600, 300, 24);
    picture.Fill(RGB(0, 128, 255));
    // At 300 dots an inch 600 by 300 pixels are 2 by 1 inches, and at 10000 units an inch that
    // gives the 20000 by 10000 expected below.
    picture.SetResolution(300, 300);
    const std::string png = Scratch("picture.png");
    ASSERT_EQ(imaging::SaveImage(png, picture, imaging::ImageFormat::Png), imaging::CodecError::None);
    int vectorise = 0, ask = 1;
    filecmd::ImportFile(&view, doc, ui, png, "", vectorise, ask);
    ASSERT_EQ(LiveCount(doc), 1);
    SElem* e = doc.m_elements.front();
    ASSERT_TRUE(e->IsBitmap());
    CRect b;
    e->GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 20000, 10000));
    auto* image = static_cast<EBitmap*>(e);
    // Entry 4 of the corners holds the centre of the image, half of 20000 by 10000.
    EXPECT_EQ(image->m_corners[4], CPoint(10000, 5000));
    EXPECT_EQ(doc.m_undoStep, 1);
}

TEST_F(FileCommands, ExportFiltersLevelsAndRememberedExtension)
{
    // The tests below pass filter numbers as plain integers, such as 7 for PLT, 9 for TIF and 10
    // for WMF, so an entry inserted in the middle of the list shifts them.
    EXPECT_EQ(filecmd::ExportFilters().size(), 23u);
    EXPECT_EQ(filecmd::InitialExportFilter("jpg"), 5);
    EXPECT_EQ(filecmd::InitialExportFilter("ovn"), 20);
    EXPECT_EQ(filecmd::InitialExportFilter("rvx"), 19);
    // An extension without an entry gives 0, which is no valid position since the entries count
    // from 1.
    EXPECT_EQ(filecmd::InitialExportFilter("xyz"), 0);
    // Several entries write the native format, each at its own level, and 11 and 12 share level
    // 71. Entry 10 is the WMF one, so its level is 0 for none.
    const std::pair<int, int> levels[] = {{11, 71}, {12, 71}, {13, 72}, {16, 80}, {17, 90}, {20, 100}, {22, 103}, {23, 104}, {10, 0}};
    for (const auto& [index, level] : levels)
        EXPECT_EQ(filecmd::ExportFormatLevel(index), level) << index;
    // An export remembers its extension, and the next dialog starts there.
    doc.AddElement(MakeSquare(0, 0, 10000), true);
    ui.exportPath = Scratch("remember.plt");
    filecmd::Export(&view, doc, ui);
    EXPECT_TRUE(fs::exists(ui.exportPath));
    // The second dialog is cancelled by the empty path; its request still shows the filter and
    // extension the first export left behind.
    ui.exportPath.clear();
    filecmd::Export(&view, doc, ui);
    EXPECT_EQ(ui.lastExport.initialIndex, 7);
    EXPECT_EQ(ui.lastExport.defaultExtension, "plt");
}

TEST_F(FileCommands, NativeExportsWriteACopyAtTheChosenLevel)
{
    doc.AddElement(MakeSquare(0, 0, 10000), true);
    // An export is not a save: the document must keep its own path and its modified flag, or the
    // next save would go to the copy or not be offered.
    doc.SetPathName("/drawings/own.ovn");
    doc.SetModifiedFlag(TRUE);
    const int level = g_formatLevel;
    // A native name while the WMF entry is chosen: the level stays.
    const std::string copy = Scratch("copy.ovn");
    // The extension decides the format here and not the chosen entry. Entry 10 brings no level of
    // its own, so the current one is used.
    filecmd::ExportTo(&view, doc, ui, copy, 10);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(g_formatLevel, level);
    EXPECT_EQ(doc.GetPathName().str(), "/drawings/own.ovn");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(LiveCount(doc), 1);
    // Level 9.0 reads back in another document.
    const std::string old = Scratch("old.ovn");
    // Entry 18 has to produce a file that an ordinary open accepts, which the second document
    // shows by reading one element back.
    filecmd::ExportTo(&view, doc, ui, old, 18);
    SDoc back;
    EXPECT_TRUE(back.OnOpenDocument(CString(old)));
    EXPECT_EQ(LiveCount(back), 1);
    // The length of 4 is given because the text contains zero bytes, at which a plain literal
    // would end.
    EXPECT_EQ(Read(old).substr(0, 4), std::string("\x09\0\0\0", 4));  // the 9.0 layout's version word
}

TEST_F(FileCommands, VectorExportsWriteTheSelectionOnlyWhenThereIsOne)
{
    EPath* a = MakeSquare(0, 0, 10000);
    EPath* b = MakeSquare(30000, 0, 10000);
    doc.AddElement(a, true);
    doc.AddElement(b, true);
    const std::string all = Scratch("all.plt");
    filecmd::ExportTo(&view, doc, ui, all, 7);
    // The first export ran with nothing selected and wrote both squares; from here on just the
    // second one is selected.
    b->Select(TRUE);
    const std::string one = Scratch("one.plt");
    filecmd::ExportTo(&view, doc, ui, one, 7);
    // Counts the pen-up moves. A square is drawn in one stroke, so it has one, and the count
    // equals the number of shapes in the file.
    auto count = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("PU "); at != std::string::npos; at = text.find("PU ", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(Read(all)), 2u);
    EXPECT_EQ(count(Read(one)), 1u);
    // The plotter file has 1000 units to the inch, so x 30000 becomes 3000. The selected square
    // keeps its place and is not moved to the origin.
    EXPECT_NE(Read(one).find("PU 3000 0;"), std::string::npos);
    // An unknown extension writes nothing and says so.
    ScopedMessageRecorder messages;
    filecmd::ExportTo(&view, doc, ui, Scratch("drawing.xyz"), 1);
    EXPECT_FALSE(fs::exists(Scratch("drawing.xyz")));
    EXPECT_EQ(messages.Count(), 1u);
}

TEST_F(FileCommands, RasterExportsHaveTheirSizeTextsAndTransparency)
{
    // Two inches wide at 300 dots an inch with a 10-pixel border: 620 pixels.
    filecmd::ImageOptions o;
    // The border is added on both sides and after scaling: 2 inches at 300 are 600 pixels plus
    // twice 10, and 1 inch high gives 320.
    o.xResolution = o.yResolution = 300;
    o.borderX = o.borderY = 10;
    int w = 0, h = 0;
    filecmd::ExportImageSize(ElemRect(0, 0, 20000, 10000), o, w, h);
    EXPECT_EQ(w, 620);
    EXPECT_EQ(h, 320);
    // 1 inch: 2540 hundredths of a millimetre.
    EXPECT_EQ(filecmd::MetafileFrame(ElemRect(0, 0, 10000, 5000)), CRect(0, 0, 2540, 1270));

    EPath* square = MakeSquare(0, 0, 20000);
    square->SetBrushColor(RGB(255, 0, 0), 0);
    square->SetBrushStyle(0, 0);
    doc.AddElement(square, true);
    // Two inches at 50 dots are 100 pixels, and 5 pixels of border on either side make the width
    // of 110 checked below.
    ui.image.xResolution = ui.image.yResolution = 50;
    ui.image.borderX = ui.image.borderY = 5;
    ui.image.author = "Ann";
    ui.image.description = "A red square";
    // Nothing selected: everything is selected, and stays so.
    const int level = g_formatLevel;
    // The level appears in the file's software text, where 104 is written as 10.40. It is global,
    // so it is put back right after the export.
    g_formatLevel = 104;
    const std::string tif = Scratch("square.tif");
    filecmd::ExportTo(&view, doc, ui, tif, 9);
    g_formatLevel = level;
    // The export selected the square itself, as nothing was selected before it, and does not undo
    // that.
    EXPECT_TRUE(square->IsSelected());
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(tif, back), imaging::CodecError::None);
    EXPECT_EQ(back.Width(), 110);
    if (Have("tiffinfo")) {
        const std::string info = Shell("tiffinfo " + ShellWord(tif) + " 2>&1");
        EXPECT_NE(info.find("PavrinoCraft PRO ver: 10.40"), std::string::npos) << info;
        EXPECT_NE(info.find("Ann"), std::string::npos) << info;
    }
    if (Have("exiftool")) {
        const std::string info = Shell("exiftool -Software -ImageDescription " + ShellWord(tif));
        EXPECT_NE(info.find("10.40"), std::string::npos) << info;
        EXPECT_NE(info.find("A red square"), std::string::npos) << info;
    }
    // PNG with alpha: the page colour made transparent.
    ui.image.alpha = 1;
    // The drawing's background has the page colour, so naming that colour makes what lies around
    // the square transparent.
    ui.transparent = {doc.m_pageColor};
    const std::string png = Scratch("square.png");
    filecmd::ExportTo(&view, doc, ui, png, 8);
    ASSERT_TRUE(fs::exists(png));
    if (Have("pngcheck")) {
        int status = 1;
        const std::string check = Shell("pngcheck -v " + ShellWord(png) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
        EXPECT_NE(check.find("RGB+alpha"), std::string::npos) << check;
    }
    // Cancel in the options writes nothing.
    ui.imageOk = false;
    // The file is not written, yet the profile below holds its name: a BMP export stores the name
    // even when the options are cancelled.
    filecmd::ExportTo(&view, doc, ui, Scratch("cancelled.bmp"), 2);
    EXPECT_FALSE(fs::exists(Scratch("cancelled.bmp")));
    // The name a BMP export leaves for the web pictures is held as every
    // path in a CString: Windows-1252, even in a folder with an accent.
    EXPECT_EQ(PathFromCString(GetProfileString("Preference", "LastExportName", "")), fs::path(Scratch("cancelled.bmp")));
}

// An export that cannot be written tells the user in the program's language;
// the file's name and the cause go to the error log only.
TEST_F(FileCommands, AnExportThatCannotBeWrittenSaysSoInTheProgramsLanguage)
{
    // Receives the log lines in place of the program, so that the user's message and the log entry
    // can be checked apart.
    struct Log : DocApp {
        std::vector<std::string> lines;
        void LogError(const CString& message) override { lines.push_back(message.str()); }
    } log;
    SetDocApp(&log);
    // A failed ASSERT returns early, so a destructor does the clean-up. It is declared after log
    // and therefore runs first, which keeps the program from holding a pointer to a destroyed
    // object.
    struct Restore {
        ~Restore()
        {
            SetDocApp(nullptr);
            SetStringLanguage("fr");
        }
    } restore;
    doc.AddElement(MakeSquare(0, 0, 20000), true);
    // The target's folder is a file: nothing can be written there.
    const std::string blocker = Scratch("blocker");
    // A path below an ordinary file cannot be created whatever rights the user has, so the failure
    // does not depend on who runs the tests.
    std::ofstream(blocker) << "not a folder";
    struct Case {
        const char* language;
        const char* shown;
        const char* logged;
    };
    const Case cases[] = {{"fr", "Opération non-réussie.", "Erreur lors de l'exportation TIF du fichier "},
                          {"en", "Operation has failed.", "Error exporting the TIF file "}};
    for (const Case& c : cases) {
        SetStringLanguage(c.language);
        ScopedMessageRecorder messages;
        log.lines.clear();
        filecmd::ExportTo(&view, doc, ui, blocker + "/drawing.tif", 9);
        ASSERT_EQ(messages.Count(), 1u) << c.language;
        // The shown text is compared in full, so a file name or an error code added to it would
        // fail here.
        EXPECT_EQ(messages.Last().text, CString::FromUtf8(c.shown)) << c.language;
        ASSERT_EQ(log.lines.size(), 1u) << c.language;
        // A test for a prefix: the number after "Code " depends on the cause and is left open.
        EXPECT_EQ(log.lines[0].rfind(c.logged + blocker + "/drawing.tif. Code ", 0), 0u) << log.lines[0];
    }
    // The log holds Windows-1252 text, as the program's other texts: a file
    // named with accents is logged with them, whatever the export, in the
    // program's language.
    struct Named {
        const char* language;
        const char* file;  // UTF-8, as the file window gives it
        const char* logged;  // the start of the log line, Windows-1252
        int filter;          // of the export window
    };
    // The bytes C3 A9 are one accented letter in UTF-8 and become the single byte E9 in
    // Windows-1252. TIF and WMF are both listed so that the conversion is checked for a picture
    // and for a metafile.
    const Named named[] = {
        {"fr", "/enseigne caf\xC3\xA9.tif", "Erreur lors de l'exportation TIF du fichier ", 9},
        {"fr", "/enseigne caf\xC3\xA9.wmf", "Erreur lors de l'exportation WMF du fichier ", 10},
        {"en", "/enseigne caf\xC3\xA9.tif", "Error exporting the TIF file ", 9},
        {"en", "/enseigne caf\xC3\xA9.wmf", "Error exporting the WMF file ", 10},
    };
    for (const Named& n : named) {
        SetStringLanguage(n.language);
        ScopedMessageRecorder messages;
        log.lines.clear();
        filecmd::ExportTo(&view, doc, ui, blocker + n.file, n.filter);
        ASSERT_EQ(log.lines.size(), 1u) << n.file;
        // Converted in the same way as the program's texts, so the comparison is made on
        // Windows-1252 bytes.
        const std::string file = CString::FromUtf8(blocker + n.file).str();
        EXPECT_EQ(log.lines[0].rfind(std::string(n.logged) + file + ". ", 0), 0u) << log.lines[0];
        EXPECT_EQ(messages.Count(), 1u) << n.file;
    }
}

TEST_F(FileCommands, MetafileExportsReadBackAndDrawInLibwmf)
{
    EPath* square = MakeSquare(10000, 10000, 20000);
    square->SetPenColor(RGB(0, 0, 255), 0);
    square->SetBrushColor(RGB(255, 255, 0), 0);
    square->SetBrushStyle(0, 0);
    doc.AddElement(square, true);
    doc.AddElement(MakePolyline({CPoint(0, 0), CPoint(40000, 5000)}), true);
    const std::string wmf = Scratch("drawing.wmf");
    filecmd::ExportTo(&view, doc, ui, wmf, 10);
    const std::string bytes = Read(wmf);
    // The two headers take 22 and 18 bytes, so a file of more than 40 holds at least something
    // beyond them.
    ASSERT_GT(bytes.size(), 40u);
    // A placeable Windows metafile, not an enhanced one.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xD7);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x9A);
    MetafileResult back = ReadMetafile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), MetafileServices{});
    EXPECT_EQ(back.kind, MetafileResult::Kind::placeableWmf);
    EXPECT_FALSE(back.damaged);
    ASSERT_EQ(back.elements.size(), 2u);
    CRect b;
    back.elements[0]->GetBounds(&b, 0);
    // Metafile coordinates are whole numbers on their own grid, so the width may differ a little
    // from the 20000 drawn.
    EXPECT_NEAR(ElemRight(b) - ElemLeft(b), 20000, 20);
    EXPECT_EQ(back.elements[0]->GetPenColor(), RGB(0, 0, 255));
    // The reader hands its elements over to the caller, so they are deleted here; no document owns
    // them.
    for (SElem* e : back.elements)
        delete e;
    if (Have("wmf2svg")) {
        int status = 1;
        const std::string svg = Shell("wmf2svg " + ShellWord(wmf) + " 2>&1", &status);
        EXPECT_EQ(status, 0);
        EXPECT_NE(svg.find("<svg"), std::string::npos);
        EXPECT_NE(svg.find("polygon"), std::string::npos);
    }
}

TEST_F(FileCommands, TheOpenPathWalk)
{
    doc.AddElement(MakePolyline({CPoint(0, 0), CPoint(1000, 0)}), true);
    // The closed square stands between the open paths to show that the walk steps over it.
    doc.AddElement(MakeSquare(5000, 5000, 1000), true);
    doc.AddElement(MakePolyline({CPoint(2000, 2000), CPoint(3000, 0)}), true);
    doc.AddElement(MakePolyline({CPoint(7000, 0), CPoint(8000, 0)}), true);
    // The walk carries its position from one call to the next, so the same object has to be passed
    // each time; a fresh one begins at the front.
    filecmd::OpenPathWalk walk;
    std::vector<CPoint> shown;
    for (int use = 0; use < 5; ++use) {
        ASSERT_TRUE(filecmd::ShowNextOpenPath(view, doc, walk)) << use;
        shown.push_back(walk.last);
        int selected = 0;
        for (SElem* e : doc.m_elements)
            selected += e->IsSelected() ? 1 : 0;
        // Exactly one selected element means that showing the next path also clears the selection
        // of the one before.
        EXPECT_EQ(selected, 1) << use;
    }
    // Three open paths, then the last again, then the first.
    EXPECT_EQ(shown[0], CPoint(0, 0));
    EXPECT_EQ(shown[1], CPoint(2000, 2000));
    EXPECT_EQ(shown[2], CPoint(7000, 0));
    EXPECT_EQ(shown[3], CPoint(7000, 0));
    EXPECT_EQ(shown[4], CPoint(0, 0));
    // A drawing of closed paths only: "Aucun point ouvert" every time.
    SDoc closed;
    closed.AddElement(MakeSquare(0, 0, 1000), true);
    SView other(&closed, &host);
    ScopedMessageRecorder messages;
    filecmd::OpenPathWalk w2;
    EXPECT_FALSE(filecmd::ShowNextOpenPath(other, closed, w2));
    EXPECT_FALSE(filecmd::ShowNextOpenPath(other, closed, w2));
    EXPECT_EQ(messages.Count(), 2u);
    // This document is local to the test, so the fixture's clean-up does not reach its element.
    for (SElem* e : closed.m_elements)
        delete e;
    closed.m_elements.clear();
}

TEST_F(FileCommands, AFittedPrintIsOnePage)
{
    // A drawing far larger than the paper.
    doc.AddElement(MakeSquare(0, 0, 600000), true);
    doc.AddElement(MakePolyline({CPoint(0, 0), CPoint(600000, 600000)}), true);
    ui.pdf = Scratch("fitted.pdf");
    // A file left by an earlier run would otherwise be read as the result if nothing were printed
    // now.
    fs::remove(ui.pdf);
    ASSERT_TRUE(filecmd::FitPrint(&view, doc, ui, true));
    const std::string pdf = Read(ui.pdf);
    ASSERT_FALSE(pdf.empty());
    std::size_t pages = 0;
    // "/Type /Page" is also the beginning of "/Type /Pages", the node that lists the pages in a
    // PDF, so matches that go on with an s are not counted.
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 1u);
    // Cancelled: nothing printed.
    ui.pdf.clear();
    EXPECT_FALSE(filecmd::FitPrint(&view, doc, ui, false));
}

// SANE's test backend stands in for a scanner, through a configuration of
// our own; without any backend there is no scanner.
TEST_F(FileCommands, AScanGivesOneImageWithOneUndoStep)
{
    const std::string config = Scratch("sane");
    fs::create_directories(config);
    // dll.conf lists the backends SANE loads, here the test one alone, so a real scanner on the
    // machine is not touched.
    WriteFile("sane/dll.conf", "test\n");
    WriteFile("sane/test.conf", "number_of_devices 1\nmode Color\ndepth 8\nresolution 75\n"
                                "test-picture \"Color pattern\"\ntl_x 0\ntl_y 0\nbr_x 20\nbr_y 10\n");
    // The variable must be set before the scan, as SANE reads it to find its configuration.
    setenv("SANE_CONFIG_DIR", config.c_str(), 1);
    ScopedMessageRecorder messages;
    ASSERT_TRUE(filecmd::Scan(&view, doc, "", 30));
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(LiveCount(doc), 1);
    SElem* e = doc.m_elements.front();
    ASSERT_TRUE(e->IsBitmap());
    // Unlike an imported file, a scanned image is left unselected.
    EXPECT_FALSE(e->IsSelected());
    EXPECT_EQ(doc.m_undoStep, 1);
    auto* image = static_cast<EBitmap*>(e);
    const RasterImage& picture = image->m_pImage->m_bitmap;
    EXPECT_EQ(picture.XResolution(), 75);
    // 20 mm at 75 dots an inch are about 59 pixels.
    EXPECT_NEAR(picture.Width(), 20 / 25.4 * 75, 2);
    // Its size on the drawing follows the resolution: 20 mm wide.
    CRect b;
    e->GetBounds(&b, 0);
    // 20 mm are about 7874 units. One pixel at 75 dots an inch is 133 units, so the tolerance
    // allows for roughly one pixel of rounding.
    EXPECT_NEAR(ElemRight(b) - ElemLeft(b), 20 / 25.4 * 10000, 150);
    // No backend at all: no scanner.
    WriteFile("sane/dll.conf", "\n");
    EXPECT_FALSE(filecmd::Scan(&view, doc, "", 30));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(filecmd::kStrNoScanner));
    EXPECT_EQ(LiveCount(doc), 1);
    unsetenv("SANE_CONFIG_DIR");
}

TEST_F(FileCommands, WebPageOfAnExportedImage)
{
    // The page's lines, with the colour as HTML reads it and the date of the day.
    std::tm day{};
    // The tm fields count years from 1900 and months from 0, so month 2 is March. Noon keeps the
    // date the same should daylight saving time move the hour.
    day.tm_year = 2008 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 3;
    day.tm_hour = 12;
    const std::time_t when = std::mktime(&day);
    const std::string golden = Scratch("golden.html");
    ASSERT_TRUE(WriteWebPage(golden, "Images\\Web.jpg", 120, 200, 4, 6, RGB(255, 0, 0), 104, when));
    // The page is compared byte for byte, line ends included. The backslash of the image path
    // becomes a slash, and height comes before width in the call as in the tag.
    EXPECT_EQ(Read(golden), "<HTML>\r\n<HEAD>\r\n<TITLE>Web1</TITLE>\r\n<META NAME=Generator CONTENT=Ostravine_10>\r\n"
                            "<META NAME=Date CONTENT=3/3/2008>\r\n</HEAD>\r\n<BODY BGCOLOR=#FF0000>\r\n"
                            "<IMG SRC= Images/Web.jpg HEIGHT=120 WIDTH=200 ALIGN=TOP BORDER=0 HSPACE=4 VSPACE=6>\r\n"
                            "</TR>\r\n</BODY>\r\n</HTML>\r\n");
    EXPECT_EQ(HtmlColour(RGB(255, 255, 255)), "#FFFFFF");
    EXPECT_EQ(HtmlColour(0), "#000000");
    // A COLORREF keeps red in its lowest byte while HTML writes red first; three different values
    // would show a swapped order, which white and black cannot.
    EXPECT_EQ(HtmlColour(RGB(0x12, 0x34, 0x56)), "#123456");

    // The image the export writes, shown by a browser on the page colour.
    EPath* square = MakeSquare(0, 0, 10000);
    square->SetBrushColor(RGB(255, 0, 0), 0);
    square->SetBrushStyle(0, 0);
    square->SetPenColor(RGB(255, 0, 0), 0);
    doc.AddElement(square, true);
    // One inch at 100 dots without a border gives an image of 100 by 100 pixels, the size the red
    // count below relies on.
    ui.image.xResolution = ui.image.yResolution = 100;
    ui.image.borderX = ui.image.borderY = 0;
    const fs::path site = Scratch("site");
    fs::create_directories(site / "Images");
    filecmd::ExportTo(&view, doc, ui, (site / "Images" / "Web.jpg").string(), 5);
    RasterImage picture;
    ASSERT_EQ(imaging::LoadImage(site / "Images" / "Web.jpg", picture), imaging::CodecError::None);
    const std::string page = (site / "Web.html").string();
    ASSERT_TRUE(WriteWebPage(page, "Images\\Web.jpg", picture.Height(), picture.Width(), 0, 0, RGB(0, 0, 255), 104, when));
    // The text of the page has been checked by now, so skipping here gives up just the view in a
    // browser.
    if (!Have("chromium"))
        GTEST_SKIP() << "chromium is not installed: the page is not shown";
    const std::string shot = Scratch("page.png");
    const std::string profile = Scratch("chromium-profile");
    // The profile and the old screenshot are removed so that neither can influence or replace the
    // result of this run.
    fs::remove_all(profile);
    fs::remove(shot);
    int status = 1;
    Shell("timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-background-networking "
          "--disable-component-update --disable-sync --no-first-run --user-data-dir=" + ShellWord(profile) +
              " --window-size=400,300 --screenshot=" + ShellWord(shot) + " " + ShellWord(FileUrl(page)) + " >/dev/null 2>&1",
          &status);
    RasterImage screen;
    ASSERT_EQ(imaging::LoadImage(shot, screen), imaging::CodecError::None) << "chromium status " << status;
    // The page colour around the image, the red square in it.
    auto near = [](COLORREF c, int r, int g, int b) {
        return std::abs(GetRValue(c) - r) < 40 && std::abs(GetGValue(c) - g) < 40 && std::abs(GetBValue(c) - b) < 40;
    };
    // This point lies well outside the 100 by 100 image, so it shows the background of the page.
    EXPECT_TRUE(near(screen.GetPixelColor(350, 250), 0, 0, 255));
    int red = 0;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x)
            red += near(screen.GetPixelColor(x, y), 255, 0, 0) ? 1 : 0;
    // The image has up to 10000 red pixels; a quarter of them is enough, which leaves room for the
    // browser's margin and blurred edges.
    EXPECT_GT(red, 50 * 50);
}
