// The full-screen preview: real sizes, the picture cut out along its
// region, small pictures centred on black, Tab cycles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "document/doc.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/widgets/image_preview.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace preview_test {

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
        // The topmost image first, each at its size in the drawing.
        EXPECT_EQ(d.CurrentIndex(), 0);
        EXPECT_EQ(d.Viewer()->Canvas()->size(), QSize(50, 50));
        Tab(&d);
        EXPECT_EQ(d.CurrentIndex(), 1);
        EXPECT_EQ(d.Viewer()->Canvas()->size(), QSize(600, 300));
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

namespace {

// An outline path of document points, left open (no point repeats the first).
EPath* OpenOutline(std::vector<CPoint> points)
{
    auto* p = new EPath;
    p->m_kinds.assign(points.size(), kNodeLine);
    p->m_kinds[0] = kNodeMove;
    p->m_points = std::move(points);
    p->RecalcBounds(1);
    return p;
}

void GiveRegion(EBitmap& b, const std::vector<std::vector<CPoint>>& outlines)
{
    auto mask = std::make_unique<EPicture>(0);
    for (const auto& o : outlines) mask->AddElement(OpenOutline(o), nullptr);
    b.m_pClipMask = mask.release();
    b.m_hasClipMask = 1;
}

}  // namespace

// The picture is cut out along its region: inside the outlines it shows,
// outside it is black; open outlines are closed; overlapping outlines leave
// holes; a region of two points or fewer cuts nothing.
TEST(ImagePreview, TheRegionCutsThePictureOut)
{
    App();
    const QColor yellow(255, 255, 0), black(0, 0, 0);
    // 100 x 50 pixels at 100 dpi: 10000 x 5000 units, one pixel 100 units;
    // document y runs up, pixel rows down.
    const std::vector<CPoint> triangle = {CPoint(0, 0), CPoint(5000, 0), CPoint(5000, 5000)};
    const std::vector<CPoint> square = {CPoint(6000, 500), CPoint(9500, 500), CPoint(9500, 4500), CPoint(6000, 4500)};
    const std::vector<CPoint> hole = {CPoint(7000, 1500), CPoint(8500, 1500), CPoint(8500, 3500), CPoint(7000, 3500)};
    struct Case {
        const char* what;
        std::vector<std::vector<CPoint>> outlines;
        std::vector<std::pair<QPoint, QColor>> expected;
    } cases[] = {
        {"one open triangle", {triangle}, {{QPoint(40, 40), yellow}, {QPoint(10, 10), black}, {QPoint(70, 10), black}}},
        {"a square with a hole",
         {triangle, square, hole},
         {{QPoint(40, 40), yellow}, {QPoint(62, 25), yellow}, {QPoint(77, 25), black}, {QPoint(97, 25), black}}},
        {"two points", {{CPoint(0, 0), CPoint(5000, 5000)}}, {{QPoint(10, 10), yellow}, {QPoint(90, 40), yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<EBitmap> b(Image(100, 50, 100, RGB(255, 255, 0)));
        GiveRegion(*b, c.outlines);
        CPreviewImage d(PreviewItemFor(*b), nullptr);
        d.show();
        QApplication::processEvents();
        const QImage shot = d.Viewer()->Canvas()->grab().toImage();
        for (const auto& [at, colour] : c.expected)
            EXPECT_EQ(shot.pixelColor(at), colour) << at.x() << "," << at.y();
    }
}

// A picture smaller than the window sits in its middle on black and no
// scroll bar moves it; a larger one scrolls.
TEST(ImagePreview, ASmallPictureIsCentredOnBlackAndALargeOneScrolls)
{
    App();
    std::unique_ptr<EBitmap> small(Image(40, 20, 100, RGB(0, 0, 255)));
    CPreviewImage d(PreviewItemFor(*small), nullptr);
    d.resize(400, 300);
    d.show();
    QApplication::processEvents();
    d.resize(400, 300);
    QApplication::processEvents();
    QWidget* viewport = d.Viewer()->Scroller()->viewport();
    const QImage shot = viewport->grab().toImage();
    const QPoint middle(viewport->width() / 2, viewport->height() / 2);
    EXPECT_EQ(shot.pixelColor(middle), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(shot.pixelColor(viewport->width() - 5, viewport->height() - 5), QColor(0, 0, 0));
    EXPECT_EQ(d.Viewer()->Scroller()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(d.Viewer()->Scroller()->verticalScrollBar()->maximum(), 0);

    std::unique_ptr<EBitmap> large(Image(1000, 800, 100, RGB(0, 255, 0)));
    d.AddImage(PreviewItemFor(*large));
    Tab(&d);
    QApplication::processEvents();
    EXPECT_EQ(d.Viewer()->Scroller()->horizontalScrollBar()->maximum(), 1000 - viewport->width());
    EXPECT_EQ(d.Viewer()->Scroller()->verticalScrollBar()->maximum(), 800 - viewport->height());
}

}  // namespace preview_test
