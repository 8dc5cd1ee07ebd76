// The insert-image dialog driven with the mouse and its buttons, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>

#include "elements/elem.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/widgets/insert_image_dialog.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace insert_image_test {

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "raster_widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// 400 x 200, every pixel its own colour.
RasterImage Picture()
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(400, 200, 24);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) img.SetPixelColor(x, y, RGB(x % 256, y, x / 256 * 100));
    return img;
}

void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF p(x, y);
    QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseButtonRelease ? Qt::LeftButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, CPoint from, CPoint to)
{
    Mouse(w, QEvent::MouseButtonPress, from.x, from.y);
    Mouse(w, QEvent::MouseMove, (from.x + to.x) / 2, (from.y + to.y) / 2);
    Mouse(w, QEvent::MouseMove, to.x, to.y);
    Mouse(w, QEvent::MouseButtonRelease, to.x, to.y);
}

}  // namespace

// A frame twice as wide as high, a 400 x 200 picture: fit, corner drag with
// the frame's proportions, a move stopped at the edge, zoom, mirror, accept.
TEST(InsertImage, CropsA400By200Picture)
{
    App();
    ScopedMessageRecorder answers({IDNO});  // no camera
    CDlgInsertImage dlg(nullptr, ElemRect(0, 0, 20000, 10000));
    dlg.SetImage(Picture());
    dlg.show();
    QApplication::processEvents();
    // Nothing is asked about a camera until "Cam" is pressed; answered No,
    // the button goes off.
    EXPECT_EQ(answers.Count(), 0u);
    ASSERT_TRUE(dlg.Button(CDlgInsertImage::kCam)->isEnabled());
    dlg.Button(CDlgInsertImage::kCam)->click();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().text, LoadStringId(2742));
    EXPECT_FALSE(dlg.Button(CDlgInsertImage::kCam)->isEnabled());
    InsertImageModel& m = dlg.Model();
    EXPECT_EQ(m.Fitted(), CRect(10, 85, 310, 235)) << "300 x 150, centred vertically";
    EXPECT_EQ(m.Crop(), m.Fitted());
    // "Zoom +" with the crop on the whole picture changes nothing.
    dlg.Button(CDlgInsertImage::kZoomIn)->click();
    EXPECT_FALSE(m.Zoomed());
    // The top-left corner: the crop keeps half its width as height.
    Drag(dlg.Area(), CPoint(10, 85), CPoint(110, 40));
    EXPECT_EQ(m.Crop(), CRect(110, 135, 310, 235));
    // Moved right it stops at the picture's edge; then left.
    Drag(dlg.Area(), CPoint(200, 180), CPoint(300, 180));
    EXPECT_EQ(m.Crop(), CRect(110, 135, 310, 235));
    Drag(dlg.Area(), CPoint(200, 180), CPoint(150, 180));
    EXPECT_EQ(m.Crop(), CRect(60, 135, 260, 235));
    EXPECT_EQ(m.MapCropToImage(true), CRect(66, 66, 333, 200));
    dlg.Button(CDlgInsertImage::kZoomIn)->click();
    EXPECT_TRUE(m.Zoomed());
    EXPECT_EQ(m.Source(), CRect(66, 66, 333, 200));
    EXPECT_EQ(m.Crop(), m.Fitted());
    // The mirror keeps the crop on screen and reflects the shown part.
    dlg.Button(CDlgInsertImage::kMirror)->click();
    EXPECT_EQ(m.Source(), CRect(67, 66, 334, 200));
    dlg.FixedSizeBox()->setChecked(true);
    dlg.Button(CDlgInsertImage::kOk)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(m.HasImage());
    EXPECT_TRUE(m.FixedSize());
    const RasterImage& out = m.Image();
    EXPECT_EQ(out.Width(), 267);
    EXPECT_EQ(out.Height(), 134);
    const RasterImage original = Picture();
    EXPECT_EQ(out.GetPixelColor(0, 0), original.GetPixelColor(399 - 67, 66));
    EXPECT_EQ(out.GetPixelColor(266, 133), original.GetPixelColor(399 - 333, 199));
    EXPECT_EQ(out.XResolution(), 100);
}

TEST(InsertImage, TurnsZoomOutAcceptAndCancel)
{
    App();
    ScopedMessageRecorder answers({IDYES});
    CDlgInsertImage dlg(nullptr);
    dlg.SetImage(Picture());
    dlg.show();
    QApplication::processEvents();
    // A camera said to be connected keeps "Cam" on.
    dlg.Button(CDlgInsertImage::kCam)->click();
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().text, LoadStringId(2742));
    EXPECT_TRUE(dlg.Button(CDlgInsertImage::kCam)->isEnabled());
    InsertImageModel& m = dlg.Model();
    dlg.Button(CDlgInsertImage::kQuarter)->click();
    EXPECT_EQ(m.Image().Width(), 200);
    EXPECT_EQ(m.Fitted(), CRect(85, 10, 235, 310));
    // Without a frame the crop keeps the shown part's proportions.
    Drag(dlg.Area(), CPoint(235, 310), CPoint(185, 400));
    EXPECT_EQ(m.Crop(), CRect(85, 10, 185, 210));
    dlg.Button(CDlgInsertImage::kZoomIn)->click();
    dlg.Button(CDlgInsertImage::kZoomOut)->click();
    EXPECT_FALSE(m.Zoomed());
    EXPECT_EQ(m.Source(), CRect(0, 0, 200, 400));
    // Accept without a crop keeps the picture whole.
    dlg.Button(CDlgInsertImage::kOk)->click();
    EXPECT_EQ(m.Image().Width(), 200);
    EXPECT_EQ(m.Image().Height(), 400);
    CDlgInsertImage other(nullptr);
    other.SetImage(Picture());
    other.show();
    other.Button(CDlgInsertImage::kCancel)->click();
    EXPECT_FALSE(other.Model().HasImage());
}

TEST(InsertImage, OpensFilesAndSaysWhyOneCannotBeRead)
{
    App();
    ScopedMessageRecorder answers({IDNO});
    const auto dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "insert";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(imaging::SaveImage(dir / "logo.png", Picture(), imaging::ImageFormat::Png), imaging::CodecError::None);
    {
        std::FILE* f = std::fopen((dir / "old.pcx").string().c_str(), "wb");
        std::fputs("\x0A\x05 not a picture", f);
        std::fclose(f);
    }
    CDlgInsertImage dlg(nullptr);
    std::filesystem::path next = dir / "logo.png";
    dlg.SetFileChooser([&](QWidget*) { return std::optional<std::filesystem::path>(next); });
    dlg.show();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.Model().HasImage());
    dlg.Button(CDlgInsertImage::kOpen)->click();
    ASSERT_TRUE(dlg.Model().HasImage());
    EXPECT_TRUE(dlg.Model().LoadedFromFile());
    EXPECT_EQ(dlg.Model().Fitted(), CRect(10, 85, 310, 235));
    EXPECT_EQ(LastImageFolder(), dir);
    next = dir / "old.pcx";
    dlg.Button(CDlgInsertImage::kOpen)->click();
    EXPECT_EQ(dlg.Model().Image().Width(), 400) << "a file that cannot be read changes nothing";
    ASSERT_EQ(answers.Count(), 1u) << "only the unreadable file is spoken of";
    EXPECT_NE(answers.Last().text.Find("old.pcx"), -1);
    dlg.reject();
}

}  // namespace insert_image_test
