// The file commands through the main window: the Import submenu and Export
// in the File menu, an HPGL file imported through its dialogs into one
// group, and the drawing exported as DXF, as a user does it.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "document/doc.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/gui_support.h"
#include "platform/profile.h"
#include "raster/picture.h"
#include "text/text_line.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace file_commands_app_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

QAction* FindAction(QMenu* menu, CommandId id, std::string* path)
{
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            std::string sub = *path + CommandBinder::SplitMenuText(a->text()).first.remove('&').toStdString() + ">";
            if (QAction* found = FindAction(a->menu(), id, &sub)) {
                *path = sub;
                return found;
            }
        } else if (a->data().toUInt() == id && a->isVisible()) {
            *path += CommandBinder::SplitMenuText(a->text()).first.remove('&').toStdString();
            return a;
        }
    }
    return nullptr;
}

// The entry of a command in the menu bar, and its path ("Fichier>...").
QAction* MenuEntry(CMainFrame* f, CommandId id, std::string* path)
{
    f->Commands().UpdateAll();
    for (QAction* top : f->menuBar()->actions()) {
        if (!top->menu())
            continue;
        emit top->menu()->aboutToShow();
        std::string p = top->text().remove('&').toStdString() + ">";
        if (QAction* a = FindAction(top->menu(), id, &p)) {
            *path = p;
            return a;
        }
    }
    return nullptr;
}

// Types the full name into the file dialog's name box and presses Return.
void TypeFileName(QFileDialog* d, const fs::path& file)
{
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(file.string()));
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

TEST(FileCommandsInTheWindow, ImportAnHpglPlotThenExportItAsDxf)
{
    Sandbox box("file_commands");
    SetProfileFolder(box.dir / "profile");
    COstravineApp app;
    StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    o.maximize = false;
    ASSERT_TRUE(app.InitInstance(o));
    CMainFrame* f = app.MainFrame();
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    QApplication::processEvents();
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    SDoc& doc = static_cast<SDocDocument&>(child->Document()).Doc();

    // The entries the user finds in the File menu.
    const std::pair<CommandId, const char*> entries[] = {
        {33167, "Fichier>Importer>Importer un document"},
        {33032, "Fichier>Importer>DXF"},
        {33034, "Fichier>Importer>PLT, DPF (HPGL)"},
        {33039, "Fichier>Importer>LUN (Dadiriv)"},
        {33403, "Fichier>Importer>(x1,y1 x2,y2 ...) Points"},
        {33027, "Fichier>Exporter"},
        {33026, "Fichier>Numériser l'image"},
        {33030, "Fichier>Rééchelle et imprime"},
    };
    for (const auto& [id, expected] : entries) {
        std::string path;
        ASSERT_NE(MenuEntry(f, id, &path), nullptr) << id;
        EXPECT_EQ(path, expected) << id;
    }
    std::string path;
    // Nothing to export in an empty drawing.
    EXPECT_FALSE(MenuEntry(f, 33027, &path)->isEnabled());

    // PLT, DPF (HPGL): the file, then the HPGL options.
    const fs::path plot = box.dir / "sign.plt";
    std::ofstream(plot) << "IN;SP2;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU2032,0;PD3048,0;";
    WhenModal<QFileDialog>([plot](QFileDialog* d) {
        WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
            h->ResolutionEdit()->selectAll();
            QTest::keyClicks(h->ResolutionEdit(), "1016");
            h->accept();
        });
        TypeFileName(d, plot);
    });
    MenuEntry(f, 33034, &path)->trigger();
    std::vector<SElem*> live;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            live.push_back(e);
    ASSERT_EQ(live.size(), 1u);
    ASSERT_TRUE(live[0]->IsPicture());
    EXPECT_EQ(static_cast<EPicture*>(live[0])->GetCount(), 2);
    CRect b;
    live[0]->GetBounds(&b, 0);
    EXPECT_EQ(ElemRight(b) - ElemLeft(b), 30000);
    EXPECT_EQ(doc.m_undoStep, 1);
    EXPECT_EQ(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 0), 1016u);

    // The same plot again, the options cancelled (after a change typed and
    // the keep-origin box unticked): nothing is imported and nothing kept.
    WhenModal<QFileDialog>([plot](QFileDialog* d) {
        WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) {
            h->ResolutionEdit()->selectAll();
            QTest::keyClicks(h->ResolutionEdit(), "40");
            if (h->KeepBox()->isChecked())
                h->KeepBox()->click();
            h->reject();
        });
        TypeFileName(d, plot);
    });
    MenuEntry(f, 33034, &path)->trigger();
    int liveAfterCancel = 0;
    for (SElem* e : doc.m_elements)
        liveAfterCancel += e->m_erased ? 0 : 1;
    EXPECT_EQ(liveAfterCancel, 1);
    EXPECT_EQ(doc.m_undoStep, 1);
    EXPECT_EQ(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 0), 1016u);
    EXPECT_EQ(GetProfileInt("Preference", "ImportPLTORIGINE", 7), 1u);

    // Export: the DXF writer takes the name's extension.
    const fs::path out = box.dir / "sign.dxf";
    ASSERT_TRUE(MenuEntry(f, 33027, &path)->isEnabled());
    WhenModal<QFileDialog>([out](QFileDialog* d) {
        TypeFileName(d, out);
    });
    MenuEntry(f, 33027, &path)->trigger();
    std::ifstream in(out);
    const std::string dxf((std::istreambuf_iterator<char>(in)), {});
    // The opening lines shipped with the program: a header in inches, then
    // the entities.
    const std::string opening = "0\r\nSECTION\r\n   2\r\nHEADER\r\n   9\r\n$INSUNITS\r\n   70\r\n1\r\n";
    EXPECT_EQ(dxf.substr(0, opening.size()), opening);
    EXPECT_NE(dxf.find("   0\r\nSECTION\r\n   2\r\nENTITIES\r\n   0\r\nLINE\r\n"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = dxf.find("LINE\r\n"); at != std::string::npos; at = dxf.find("LINE\r\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(GetProfileString("Preference", "Export", "").str(), "dxf");

    child->Document().SetModified(false);
    f->close();
    SetProfileFolder({});
}

namespace {

void Put32(std::string& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i)));
}

// An enhanced metafile of one polyline, as another program puts it on the
// clipboard.
std::string OnePolylineEmf()
{
    std::string b;
    Put32(b, 1);
    Put32(b, 108);
    for (int v : {0, 0, -1, -1, 0, 0, 2540, 2540})
        Put32(b, static_cast<std::uint32_t>(v));
    Put32(b, 0x464D4520);
    Put32(b, 0x10000);
    Put32(b, 0);
    Put32(b, 3);
    Put32(b, 1);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (int v : {1024, 768, 320, 240})
        Put32(b, static_cast<std::uint32_t>(v));
    b.resize(108, '\0');
    // POLYLINE16: bounds, count, points (0, 0) (96, 0) (96, 48).
    Put32(b, 87);
    Put32(b, 8 + 16 + 4 + 12);
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);
    Put32(b, 3);
    for (int v : {0, 0, 96, 0, 96, 48}) {
        b.push_back(static_cast<char>(v));
        b.push_back(static_cast<char>(v >> 8));
    }
    Put32(b, 14);
    Put32(b, 20);
    Put32(b, 0);
    Put32(b, 16);
    Put32(b, 20);
    const std::uint32_t size = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[48 + i] = static_cast<char>(size >> (8 * i));
    return b;
}

}  // namespace

TEST(FileCommandsInTheWindow, AMetafileOnTheClipboardPastesAsOneGroup)
{
    Sandbox box("paste_metafile");
    COstravineApp app;
    StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    o.maximize = false;
    ASSERT_TRUE(app.InitInstance(o));
    CMainFrame* f = app.MainFrame();
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    QApplication::processEvents();
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    SDoc& doc = static_cast<SDocDocument&>(child->Document()).Doc();
    const std::string emf = OnePolylineEmf();
    auto* data = new QMimeData;
    data->setData("image/emf", QByteArray(emf.data(), static_cast<qsizetype>(emf.size())));
    QApplication::clipboard()->setMimeData(data);
    std::string path;
    QAction* paste = MenuEntry(f, cmd::kEditPaste, &path);
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    ASSERT_EQ(doc.m_elements.size(), 1u);
    SElem* group = doc.m_elements.front();
    ASSERT_TRUE(group->IsPicture());
    CRect b;
    group->GetBounds(&b, 0);
    // 96 screen pixels: one inch.
    EXPECT_EQ(ElemRight(b) - ElemLeft(b), 10000);
    EXPECT_EQ(doc.m_undoStep, 1);
    child->Document().SetModified(false);
    f->close();
}

// A DXF drawing with a text and a circle imported from the File menu: the
// text arrives as a text element in its own case (not as nothing), the
// import is one group and one undo step, and the group with its text is kept
// by the drawing's own file.
TEST(FileCommandsInTheWindow, ADxfTextArrivesAsATextElementAndIsSaved)
{
    Sandbox box("import_dxf_text");
    COstravineApp app;
    StartOptions o;
    o.newDocument = false;
    o.showTips = false;
    o.maximize = false;
    ASSERT_TRUE(app.InitInstance(o));
    CMainFrame* f = app.MainFrame();
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app.OnNewDrawing();
    QApplication::processEvents();
    CChildFrame* child = f->ActiveChild();
    ASSERT_NE(child, nullptr);
    SDoc& doc = static_cast<SDocDocument&>(child->Document()).Doc();

    const fs::path file = box.dir / "sign.dxf";
    std::ofstream(file) << "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\nSign Shop\n10\n1\n20\n1\n40\n0.5\n"
                           "0\nCIRCLE\n10\n2\n20\n3\n40\n1\n0\nENDSEC\n0\nEOF\n";
    WhenModal<QFileDialog>([file](QFileDialog* d) { TypeFileName(d, file); });
    std::string path;
    MenuEntry(f, 33032, &path)->trigger();

    auto texts = [](SDoc& d) {
        std::vector<std::string> found;
        for (SElem* e : d.m_elements) {
            if (e->m_erased || !e->IsPicture())
                continue;
            SElemList leaves;
            static_cast<EPicture*>(e)->CollectChildren(leaves, FALSE);
            for (SElem* leaf : leaves)
                if (auto* t = dynamic_cast<ETextLine*>(leaf))
                    found.push_back(t->GetString().str());
        }
        return found;
    };
    std::vector<SElem*> live;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            live.push_back(e);
    ASSERT_EQ(live.size(), 1u);
    ASSERT_TRUE(live[0]->IsPicture());
    EXPECT_EQ(static_cast<EPicture*>(live[0])->GetCount(), 2);
    EXPECT_EQ(texts(doc), std::vector<std::string>{"Sign Shop"});
    EXPECT_EQ(doc.m_undoStep, 1);

    // The drawing's own file keeps the group and its text.
    const std::vector<std::uint8_t> bytes = doc.StoreToBytes();
    SDoc reopened;
    ASSERT_EQ(reopened.LoadFromBytes(bytes), SDoc::ReadResult::ok);
    EXPECT_EQ(texts(reopened), std::vector<std::string>{"Sign Shop"});
    for (SElem* e : reopened.m_elements)
        delete e;
    reopened.m_elements.clear();

    // One undo takes the whole import away.
    std::string undoPath;
    QAction* undo = MenuEntry(f, cmd::kEditUndo, &undoPath);
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    std::size_t left = 0;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            ++left;
    EXPECT_EQ(left, 0u);

    child->Document().SetModified(false);
    f->close();
}

}  // namespace file_commands_app_test
