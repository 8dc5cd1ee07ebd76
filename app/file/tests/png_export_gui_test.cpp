// The Bitmap menu's PNG export from the main window: the image picked with
// the mouse, the file named in the file dialog, the progress window up while
// the file is compressed, and the file read back with the right pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>
#include <iterator>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/bitmap/image_commands.h"
#include "app/shell/main_frame.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "app/testing/gui_support.h"
#include "app/testing/opened_picture.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace png_export_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

TEST(PngExportInTheWindow, BitmapMenuWritesThePictureWithItsOwnEncoder)
{
    Sandbox box("png_export");
    ScopedMessageRecorder messages;
    // Every pixel its own colour, and an odd width.
    RasterImage picture;
    picture.SetResolution(50, 50);
    picture.Create(61, 37, 24);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61; ++x) picture.SetPixelColor(x, y, RGB(x * 4, y * 6, (x * 7 + y * 3) & 0xFF));

    OpenedPicture window(box.dir / "shop.bmp", picture);
    ASSERT_NE(window.image, nullptr);
    COstravineApp& app = window.app;
    EBitmap* image = window.image;

    // Nothing selected: the command is greyed. A click on the picture picks it.
    image->Select(FALSE);
    window.widget->RedrawAll();
    QAction* exportPng = FindMenuAction(app.MainFrame()->menuBar(), cmd::kExportImagePng);
    ASSERT_NE(exportPng, nullptr);
    EXPECT_FALSE(exportPng->isEnabled());
    window.ClickOnImage();
    ASSERT_TRUE(image->IsSelected());
    exportPng = FindMenuAction(app.MainFrame()->menuBar(), cmd::kExportImagePng);
    ASSERT_TRUE(exportPng->isEnabled());

    const auto target = box.dir / "shop.png";
    WhenModal<QFileDialog>(
        [&](QFileDialog* d) {
            auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(target.string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    // While the file is compressed the progress window is up.
    bool progressSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<CProgressDlg*>(w) && w->isVisible()) progressSeen = true;
    });
    watch.start(0);
    exportPng->trigger();
    watch.stop();
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");

    // libpng reads the file back: colour type 2, the picture's pixels.
    RasterImage back;
    ASSERT_EQ(imaging::LoadImage(target, back), imaging::CodecError::None);
    ASSERT_EQ(back.Width(), 61);
    ASSERT_EQ(back.Height(), 37);
    int wrong = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 61; ++x) wrong += back.GetPixelColor(x, y) != picture.GetPixelColor(x, y);
    EXPECT_EQ(wrong, 0);
    // No progress window is left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(dynamic_cast<CProgressDlg*>(w) && w->isVisible());

    window.child->Document().SetModified(false);
    app.MainFrame()->close();
}

// Cancel in the progress window stops the export: the reason is shown, in
// the program's language, no file is left, and an earlier file of that
// name is kept.
TEST(PngExportInTheWindow, CancelInTheProgressWindowLeavesNoFile)
{
    struct Case {
        const char* language;
        const char* reason;
    };
    const Case cases[] = {
        {"fr", "Exportation PNG annulé par l'usager"},
        {"en", "PNG export cancelled by the user"},
    };
    FrenchAfter restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetStringLanguage(c.language);
        Sandbox box(std::string("png_cancel_") + c.language);
        ScopedMessageRecorder messages;
        RasterImage picture;
        picture.SetResolution(100, 100);
        picture.Create(700, 500, 24);
        std::uint32_t seed = 77;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x) {
                seed = seed * 1664525u + 1013904223u;
                picture.SetPixelColor(x, y, RGB(seed >> 24, seed >> 16, seed >> 8));
            }
        const auto target = box.dir / "noise.png";
        {
            std::ofstream earlier(target, std::ios::binary);
            earlier << "earlier file";
        }

        OpenedPicture window(box.dir / "noise.bmp", picture);
        ASSERT_NE(window.image, nullptr);
        COstravineApp& app = window.app;
        EBitmap* image = window.image;
        image->Select(FALSE);
        window.ClickOnImage();
        ASSERT_TRUE(image->IsSelected());

        WhenModal<QFileDialog>(
            [&](QFileDialog* d) {
                auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::fromStdString(target.string()));
                QTest::keyClick(edit, Qt::Key_Return);
            });
        // "Yes, overwrite" if the dialog asks about the earlier file.
        QTimer confirm;
        QObject::connect(&confirm, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
        });
        confirm.start(5);
        bool cancelled = false;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<CProgressDlg*>(w); p && p->isVisible() && !cancelled) {
                    QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
                    cancelled = true;
                }
        });
        press.start(0);
        FindMenuAction(app.MainFrame()->menuBar(), cmd::kExportImagePng)->trigger();
        press.stop();
        confirm.stop();
        EXPECT_TRUE(cancelled);
        ASSERT_GE(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, CString::FromUtf8(c.reason));
        std::ifstream kept(target, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "earlier file");
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(box.dir)) files += e.is_regular_file();
        EXPECT_EQ(files, 2);  // the picture and the earlier file, no partial one

        window.child->Document().SetModified(false);
        app.MainFrame()->close();
    }
}

}  // namespace png_export_gui_test
