// The full-screen preview: real sizes, the mask drawn over, Tab cycles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "document/doc.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/widgets/image_preview.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "raster_widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? qApp : new QApplication(argc, argv);
    return *static_cast<QApplication*>(app);
}

EBitmap* Image(int w, int h, int dpi, COLORREF fill)
{
    auto* b = new EBitmap;
    b->m_pImage->m_bitmap.SetResolution(dpi, dpi);
    b->m_pImage->m_bitmap.Create(w, h, 24);
    b->m_pImage->m_bitmap.SetResolution(dpi, dpi);
    b->m_pImage->m_bitmap.Fill(fill);
    b->SetupAfterLoad();
    return b;
}

void Tab(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace

TEST(ImagePreview, RealSizeAndTabCycles)
{
    App();
    SDoc doc;
    EBitmap* a = Image(600, 300, 300, RGB(255, 0, 0));  // 2 x 1 inch
    EBitmap* b = Image(50, 50, 100, RGB(0, 0, 255));
    EBitmap* unselected = Image(10, 10, 10, 0);
    a->Scale(0, 0, 1.0, 0);
    doc.AddElement(a, false);
    doc.AddElement(unselected, false);
    doc.AddElement(b, false);
    a->Select(TRUE);
    b->Select(TRUE);
    int seen = 0;
    EXPECT_TRUE(ShowSelectedImages(doc, nullptr, [&](CPreviewImage& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.Count(), 2);
        EXPECT_EQ(d.CurrentIndex(), 0);
        EXPECT_EQ(d.Viewer()->Canvas()->size(), QSize(600, 300));
        Tab(&d);
        EXPECT_EQ(d.CurrentIndex(), 1);
        EXPECT_EQ(d.Viewer()->Canvas()->size(), QSize(50, 50));
        Tab(&d);
        EXPECT_EQ(d.CurrentIndex(), 0);
        ++seen;
        d.reject();
    }));
    EXPECT_EQ(seen, 1);
    b->Select(FALSE);
    EXPECT_TRUE(ShowSelectedImages(doc, nullptr, [&](CPreviewImage& d) {
        Tab(&d);
        EXPECT_EQ(d.CurrentIndex(), 0) << "one image: Tab does nothing";
        d.reject();
    }));
    a->Select(FALSE);
    EXPECT_FALSE(ShowSelectedImages(doc, nullptr, [&](CPreviewImage&) { ADD_FAILURE() << "nothing selected"; }));
}

TEST(ImagePreview, MaskOutlinesInThePicturesPixels)
{
    App();
    EBitmap* b = Image(100, 50, 100, RGB(255, 255, 0));  // 10000 x 5000 units
    auto mask = std::make_unique<EPicture>(0);
    EPath p;
    p.m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine};
    p.m_points = {CPoint(0, 0), CPoint(5000, 0), CPoint(5000, 5000), CPoint(0, 0)};
    p.RecalcBounds(1);
    mask->AddElement(&p, nullptr);
    b->m_pClipMask = mask.release();
    b->m_hasClipMask = 1;
    const PreviewItem item = PreviewItemFor(*b);
    ASSERT_EQ(item.outlines.size(), 1u);
    EXPECT_EQ(item.outlines[0][1], CPoint(50, 50));
    EXPECT_EQ(item.outlines[0][2], CPoint(50, 0));
    CPreviewImage d(item, nullptr);
    d.show();
    QApplication::processEvents();
    const QImage shot = d.Viewer()->Canvas()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(70, 10), QColor(255, 255, 0));
    delete b;
}
