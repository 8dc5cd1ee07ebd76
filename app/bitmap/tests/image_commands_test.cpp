// Images from the main window: a picture file opened as a drawing, the Image
// menu's insert dialog and full-screen preview, image files taken into the
// drawing, the comment badge under the selection tool (its sound played,
// stopped when the drawing closes), and the drawing saved and opened again
// with its images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdlib>
#include <fstream>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/raster_tool_commands.h"
#include "app/bitmap/retouch_commands.h"
#include "app/draw/shape_commands.h"
#include "app/shell/main_frame.h"
#include "app/bitmap/merge_commands.h"
#include "app/logos/music_box.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/logo_edit_support.h"
#include "app/testing/opened_picture.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/widgets/image_preview.h"
#include "raster/widgets/insert_image_dialog.h"
#include "tools/tool.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace image_commands_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

RasterImage Picture(int w, int h, COLORREF fill, int dpi = 100)
{
    RasterImage img;
    img.SetResolution(dpi, dpi);
    img.Create(w, h, 24);
    img.Fill(fill);
    return img;
}

SDoc& DrawingOf(CChildFrame* child) { return static_cast<SDocDocument&>(child->Document()).Doc(); }

std::vector<EBitmap*> Images(SDoc& doc)
{
    std::vector<EBitmap*> out;
    for (SElem* e : doc.m_elements)
        if (e->IsBitmap() && !e->m_erased) out.push_back(static_cast<EBitmap*>(e));
    return out;
}

}  // namespace

TEST(ImageCommands, APictureFromOpenThroughTheImageMenuToDisk)
{
    Sandbox box("images");
    ScopedMessageRecorder messages;
    const auto bmp = box.dir / "photo.bmp";
    ASSERT_EQ(imaging::SaveImage(bmp, Picture(200, 100, RGB(200, 30, 30)), imaging::ImageFormat::Bmp),
              imaging::CodecError::None);
    const auto png = box.dir / "logo.png";
    ASSERT_EQ(imaging::SaveImage(png, Picture(40, 40, RGB(30, 30, 200)), imaging::ImageFormat::Png),
              imaging::CodecError::None);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));

    // File Open of a .bmp file: a new drawing holding the picture, modified.
    CChildFrame* child = app.OpenDocumentFile(bmp);
    ASSERT_NE(child, nullptr);

    // The drawing's Bitmap menu with the image commands, the mirrors and the
    // slant of the picture tools, retouch and soften (and the template puzzle
    // of the shapes).
    QMenu* menu = nullptr;
    for (QAction* a : app.MainFrame()->menuBar()->actions())
        if (a->text() == QString::fromStdString(LoadStringId(91007).ToUtf8())) menu = a->menu();
    ASSERT_NE(menu, nullptr);
    std::vector<unsigned> ids;
    // Its own entries (the popups in it, such as the vectorisation one, aside).
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu()) ids.push_back(a->data().toUInt());
    constexpr unsigned kColorCalibration = 33124, kReduceResolution = 33219, kConvertToImage = 33118,
                       kJoinSelection = 33119;
    EXPECT_EQ(ids, (std::vector<unsigned>{cmd::kInsertImage, cmd::kExportImagePng, kConvertToImage, kJoinSelection,
                                          cmd::kMirrorImageTopBottom, cmd::kMirrorImageLeftRight, cmd::kSlantImage,
                                          kReduceResolution,
                                          kColorCalibration, cmd::kImageRetouch, cmd::kImageSoften,
                                          cmd::kTemplatePuzzle, cmd::kShowImagesOnScreen}));
    SDoc& doc = DrawingOf(child);
    ASSERT_EQ(Images(doc).size(), 1u);
    EXPECT_TRUE(child->Document().IsModified());

    // Another picture file goes into the open drawing.
    EXPECT_EQ(app.OpenDocumentFile(png), nullptr);
    ASSERT_EQ(Images(doc).size(), 2u);
    EXPECT_EQ(app.MainFrame()->Children().size(), 1u);

    // Insert image: the dialog loads a file and its crop goes into the drawing.
    WhenModal<CDlgInsertImage>([&](CDlgInsertImage* d) {
        d->SetFileChooser([&](QWidget*) { return std::optional<std::filesystem::path>(png); });
        d->Button(CDlgInsertImage::kOpen)->click();
        d->Button(CDlgInsertImage::kOk)->click();
    });
    EXPECT_TRUE(Router().Execute(cmd::kInsertImage));
    const auto images = Images(doc);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_TRUE(images.back()->IsSelected());
    EXPECT_EQ(images.back()->m_pImage->m_bitmap.Width(), 40);
    EXPECT_TRUE(Router().Update(cmd::kShowImagesOnScreen).enabled);

    // Shown on screen: Tab walks through the selected images.
    images.front()->Select(TRUE);
    int shown = 0;
    WhenModal<CPreviewImage>([&](CPreviewImage* d) {
        shown = d->Count();
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(d, &tab);
        EXPECT_EQ(d->CurrentIndex(), 1);
        d->reject();
    });
    EXPECT_TRUE(Router().Execute(cmd::kShowImagesOnScreen));
    EXPECT_EQ(shown, 2);

    // Saved: the picture file is never written over; a name is asked.
    const auto ovn = box.dir / "sign.ovn";
    app.SetFileNameProvider([&](bool) { return std::optional<std::filesystem::path>(ovn); });
    ASSERT_TRUE(app.SaveDocument(child, false));
    EXPECT_TRUE(std::filesystem::exists(ovn));
    RasterImage stillBmp;
    ASSERT_EQ(imaging::LoadImage(bmp, stillBmp), imaging::CodecError::None);
    EXPECT_EQ(stillBmp.Width(), 200);
    app.CloseDocument(child);
    CChildFrame* again = app.OpenDocumentFile(ovn);
    ASSERT_NE(again, nullptr);
    const auto reopened = Images(DrawingOf(again));
    // Nothing was asked on the way: no camera question for a picture taken
    // from a file.
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(reopened.size(), 3u);
    EXPECT_EQ(reopened.front()->m_pImage->m_bitmap.GetPixelColor(5, 5), RGB(200, 30, 30));
    again->Document().SetModified(false);
    app.MainFrame()->close();
}

// A click on an image's comment badge is the badge's: a missing comment file
// is reported and the selection stays as it was.
TEST(ImageCommands, CommentBadgeTakesTheClick)
{
    Sandbox box("badge");
    ScopedMessageRecorder messages;
    OpenedPicture w(box.dir / "badge.bmp", Picture(300, 200, RGB(10, 200, 10), 50));
    ASSERT_NE(w.image, nullptr);
    SViewWidget* widget = w.widget;
    EBitmap* image = w.image;
    image->m_pImage->m_commentFile = CStringFromPath(box.dir / "gone.wav");
    image->Select(FALSE);
    widget->RedrawAll();
    // The badge is the selection tool's; another tool would take the click.
    ASSERT_EQ(GetCurrentToolId(), kToolSel);
    const CRect badge = image->CommentBadgeRect(&widget->View());
    ASSERT_FALSE(badge.IsRectEmpty());
    const QPointF at(badge.left + badge.Width() / 2, badge.top + badge.Height() / 2);
    messages.Clear();
    w.Click(at);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.Find("gone.wav"), -1) << messages.Last().text.GetString();
    EXPECT_FALSE(image->IsSelected());
    w.child->Document().SetModified(false);
    w.app.MainFrame()->close();
}

// A sound comment heard from the window: attached through its command, the
// comment mark appears on the image; a click on it starts the player on the
// copy in the Media folder without touching the selection, a copy that has
// gone is reported instead, and closing the drawing stops the sound.
TEST(ImageCommands, CommentBadgePlaysTheSoundUntilTheDrawingCloses)
{
    Sandbox box("badge_sound");
    ScopedMessageRecorder messages;
    const auto log = box.dir / "played.txt";
    const auto player = MakeScript(box.dir / "player.sh", "echo \"$$ $@\" >> '" + log.string() + "'\nexec sleep 30");
    struct Programs {
        Programs(const QString& p) { SoundPlayer::Instance().SetPrograms(p, {}); }
        ~Programs() {
            SoundPlayer::Instance().Stop();
            SoundPlayer::Instance().SetPrograms({}, {});
        }
    } programs(QString::fromStdString(player.string()));
    const auto wave = box.dir / "greeting.wav";
    MakeWave(wave, 1, 8000, 8, 16000);
    OpenedPicture w(box.dir / "shop.bmp", Picture(300, 200, RGB(10, 200, 10), 50));
    ASSERT_NE(w.image, nullptr);
    SViewWidget* widget = w.widget;
    EBitmap* image = w.image;
    image->Select(TRUE);
    ASSERT_EQ(GetCurrentToolId(), kToolSel) << "the badge is the selection tool's";
    const CRect badge = image->CommentBadgeRect(&widget->View());
    ASSERT_FALSE(badge.IsRectEmpty());
    // The mark's frame: black pixels along the row above the badge.
    auto frameDots = [&] {
        widget->RedrawAll();
        widget->repaint();
        QApplication::processEvents();
        const QImage shown = widget->grab().toImage();
        int n = 0;
        for (int x = badge.left - 3; x < badge.right + 3; ++x) n += (shown.pixel(x, badge.top - 3) & 0xFFFFFF) == 0;
        return n;
    };
    EXPECT_LT(frameDots(), 5);

    WhenModal<QFileDialog>([&](QFileDialog* dlg) { TypeFileNameInto(dlg, wave); });
    w.app.MainFrame()->Commands().UpdateAll();
    CommandEntry(w.app.MainFrame(), cmd::kAttachComment)->trigger();
    QApplication::processEvents();
    const CString attached = image->m_pImage->m_commentFile;
    ASSERT_FALSE(attached.IsEmpty());
    const std::filesystem::path copy = PathFromCString(attached);
    ASSERT_EQ(copy.parent_path(), box.dir / "data" / "Media");
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_GE(frameDots(), badge.Width()) << badge.Width();

    CRect before;
    image->GetBounds(&before, FALSE);
    auto clickBadge = [&] {
        const QPointF at(badge.CenterPoint().x, badge.CenterPoint().y);
        w.Click(at);
        QApplication::processEvents();
    };
    messages.Clear();
    clickBadge();
    (void)QTest::qWaitFor([&] { return ReadText(log).find('\n') != std::string::npos; }, 10000);
    const std::string line = ReadText(log);
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_EQ(line.substr(space + 1), "-q -- " + copy.string() + "\n");
    const int pid = std::stoi(line.substr(0, space));
    EXPECT_TRUE(SoundPlayer::Instance().Playing());
    EXPECT_EQ(SoundPlayer::Instance().PlayingFile().toStdString(), copy.string());
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_TRUE(image->IsSelected());
    CRect after;
    image->GetBounds(&after, FALSE);
    EXPECT_EQ(after, before);

    // The copy gone: the message names it and no player starts.
    const auto aside = box.dir / "aside.wav";
    std::filesystem::rename(copy, aside);
    clickBadge();
    (void)QTest::qWaitFor([&] { return messages.Count() > 0; }, 10000);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.Find(attached), -1) << messages.Last().text.GetString();
    EXPECT_EQ(ReadText(log), line);
    std::filesystem::rename(aside, copy);

    // File > Close: the image goes, and its sound and its copy with it.
    w.child->Document().SetModified(false);
    w.app.MainFrame()->Commands().UpdateAll();
    QAction* close = FindMenuAction(w.app.MainFrame()->menuBar(), cmd::kFileClose);
    ASSERT_NE(close, nullptr);
    close->trigger();
    (void)QTest::qWaitFor([&] { return !SoundPlayer::Instance().Playing(); }, 10000);
    EXPECT_FALSE(SoundPlayer::Instance().Playing());
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "the player still runs";
    EXPECT_FALSE(std::filesystem::exists(copy));
    w.app.MainFrame()->close();
}

// Bitmap > Insert image: each button of the window shows its picture or its
// name, whole, and none a stand-in name such as "Button1", in either
// language.
TEST(ImageCommands, TheInsertWindowsButtonsShowTheirPictureOrTheirNameWhole)
{
    for (const char* language : {"fr", "en"}) {
        SCOPED_TRACE(language);
        SetStringLanguage(language);
        {
            DrawingWindow w("insert_buttons");
            bool shown = false;
            WhenModal<CDlgInsertImage>([&shown](CDlgInsertImage* d) {
                shown = true;
                static const QRegularExpression standIn(QStringLiteral("^\\s*Button\\s*\\d*\\s*$"),
                                                        QRegularExpression::CaseInsensitiveOption);
                const auto buttons = d->findChildren<QPushButton*>();
                EXPECT_GE(buttons.size(), 10);
                for (QPushButton* b : buttons) {
                    const std::string name = b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
                    EXPECT_FALSE(b->text().contains(standIn)) << name;
                    EXPECT_FALSE(b->toolTip().contains(standIn)) << name << " tip \"" << b->toolTip().toStdString() << "\"";
                    EXPECT_TRUE(!b->text().trimmed().isEmpty() || !b->icon().isNull()) << name << " shows nothing";
                    // The name and the picture fit the button.
                    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + icon, b->width()) << name;
                }
                d->reject();
            });
            w.Choose(cmd::kInsertImage);
            EXPECT_TRUE(shown);
        }
        SetStringLanguage("fr");
    }
}

// Bitmap > Insert image, a JPEG file opened in its window: one that stops
// halfway through its rows (a download that stopped) is said so by its name
// and shown with what it holds; one with every row and only its end marker
// missing, as many cameras write them, is taken without a word. Either goes
// into the drawing whole.
TEST(ImageCommands, TheInsertWindowTellsAJpegThatStopsBeforeItsEnd)
{
    RasterImage noise;
    ASSERT_TRUE(noise.Create(240, 320, 24));
    std::srand(5);
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < 3 * noise.Width(); ++x)
            noise.ScanLine(y)[x] = static_cast<BYTE>(std::rand() % 256);
    std::vector<std::uint8_t> whole;
    ASSERT_EQ(imaging::SaveImage(noise, imaging::ImageFormat::Jpeg, 90, whole), imaging::CodecError::None);
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    const struct Case {
        const char* name;
        std::size_t kept;     // bytes of the file kept
        const char* message;  // a fragment of the one message shown; null: none
    } cases[] = {
        {"half.jpg", whole.size() / 2, "half.jpg > s'arrête avant sa fin"},
        {"no_end_marker.jpg", whole.size() - 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawingWindow w("insert_cut_jpeg");
        const auto file = w.box.dir / c.name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()),
                                                    static_cast<std::streamsize>(c.kept));
        ScopedMessageRecorder messages;
        WhenModal<CDlgInsertImage>([&](CDlgInsertImage* d) {
            d->SetFileChooser([&](QWidget*) { return std::optional<std::filesystem::path>(file); });
            d->Button(CDlgInsertImage::kOpen)->click();
            d->Button(CDlgInsertImage::kOk)->click();
        });
        w.Choose(cmd::kInsertImage);
        if (c.message) {
            ASSERT_EQ(messages.Count(), 1u);
            EXPECT_NE(messages.Last().text.ToUtf8().find(c.message), std::string::npos) << messages.Last().text.ToUtf8();
        } else {
            EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
        }
        const auto images = Images(*w.doc);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images.back()->m_pImage->m_bitmap.Width(), 240);
        EXPECT_EQ(images.back()->m_pImage->m_bitmap.Height(), 320);
    }
}

}  // namespace image_commands_test
