// The import and export dialogs driven offscreen with keys and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <filesystem>

#include "formats/widgets/format_dialogs.h"
#include "platform/message.h"
#include "platform/profile.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "formats_widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        const std::filesystem::path dir = std::filesystem::path(PAVRINO_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SetProfileFolder(dir);
    }
    void TearDown() override { SetProfileFolder({}); }
};

// A click on the box itself (the check mark at the left).
void Click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST_F(Dialogs, HpglResolutionFrom10To5000)
{
    WriteProfileInt("Preference", "ImportHPGLRESOLUTION", 1016);
    WriteProfileInt("Preference", "ImportPLTORIGINE", 0);
    ScopedMessageRecorder messages;
    CDlgHpglImport dlg;
    EXPECT_EQ(dlg.ResolutionEdit()->text(), "1016");
    EXPECT_FALSE(dlg.KeepBox()->isChecked());
    struct Case {
        const char* typed;
        bool accepted;
    };
    for (const Case& c : {Case{"9", false}, Case{"5001", false}, Case{"abc", false}, Case{"10", true}}) {
        Type(dlg.ResolutionEdit(), c.typed);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(GetProfileInt("Preference", "ImportHPGLRESOLUTION", 0), c.accepted ? 10u : 1016u) << c.typed;
    }
    EXPECT_EQ(messages.Count(), 3u);
    // The box gives the keep-origin choice.
    CDlgHpglImport again;
    Click(again.KeepBox());
    Type(again.ResolutionEdit(), "5000");
    again.accept();
    EXPECT_EQ(again.KeepOrigin(), 1);
    EXPECT_EQ(again.Resolution(), 5000);
}

TEST_F(Dialogs, VectorOrBitmapButtons)
{
    CDlgWmfToVec dlg;
    QTimer::singleShot(0, [&] { Click(dlg.BitmapButton()); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    QTimer::singleShot(0, [&] { Click(dlg.VectorButton()); });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}

TEST_F(Dialogs, ImageOptionsCoupleResolutionsAndKeepThem)
{
    CExportImage jpeg(1);
    jpeg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&jpeg));
    EXPECT_TRUE(jpeg.SameBox()->isChecked());
    Type(jpeg.XEdit(), "300");
    EXPECT_EQ(jpeg.YEdit()->text(), "300");
    Click(jpeg.SameBox());
    ASSERT_FALSE(jpeg.SameBox()->isChecked());
    Type(jpeg.XEdit(), "200");
    EXPECT_EQ(jpeg.YEdit()->text(), "300");
    // Reset: 150 each, borders 75, the slider at 2.
    jpeg.Slider()->setValue(100);
    Click(jpeg.ResetButton());
    EXPECT_EQ(jpeg.XEdit()->text(), "150");
    EXPECT_EQ(jpeg.BorderXEdit()->text(), "75");
    EXPECT_EQ(jpeg.Slider()->value(), 2);
    // Cancel keeps the profile as it was; OK writes the values.
    jpeg.reject();
    EXPECT_FALSE(HasProfileEntry("Settings", "ResoX"));
    CExportImage png(3);
    png.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&png));
    Type(png.XEdit(), "600");
    Click(png.BitsButton(5));
    png.accept();
    EXPECT_EQ(png.m_bitsPerPixel, 24);
    EXPECT_EQ(png.m_alpha, 1);
    EXPECT_EQ(GetProfileInt("Settings", "ResoX", 0), 600u);
    EXPECT_EQ(GetProfileInt("Settings", "ResoY", 0), 600u);
    EXPECT_FALSE(HasProfileEntry("Settings", "Type_Comp"));
    // A BMP export: 24 bits ticked, "Info" disabled, the last button is 32 bits.
    CExportImage bmp(0);
    bmp.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bmp));
    EXPECT_TRUE(bmp.BitsButton(4)->isChecked());
    EXPECT_FALSE(bmp.InfoButton()->isEnabled());
    EXPECT_EQ(bmp.BitsButton(5)->text(), "32");
    Click(bmp.BitsButton(5));
    EXPECT_EQ(bmp.m_bitsPerPixel, 32);
    EXPECT_EQ(bmp.m_alpha, 0);
    // A JPEG's texts come from "Info".
    CExportImage withTexts(1);
    withTexts.runInfo = [](CDlgInfoImage& info) {
        info.Edit(0)->setText("Ann");
        info.Edit(2)->setText("A sign");
        return true;
    };
    Click(withTexts.InfoButton());
    EXPECT_EQ(withTexts.m_author, "Ann");
    EXPECT_EQ(withTexts.m_description, "A sign");
    withTexts.accept();
    EXPECT_EQ(GetProfileInt("Settings", "Type_Comp", 0), 2u);
}

TEST_F(Dialogs, ImageTextsShownByExportKind)
{
    // Indices: 0 author, 1 copyright, 2 description, 3 title. Kinds outside
    // 0..4 are taken as the nearest end.
    struct Case {
        int kind, taken;
        bool shown[4];
    };
    const Case cases[] = {
        {-1, 0, {true, true, true, true}}, {0, 0, {true, true, true, true}},  {1, 1, {false, false, true, false}},
        {3, 3, {true, true, true, true}},  {4, 4, {true, true, true, false}}, {7, 4, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        CDlgInfoImage dlg(c.kind);
        dlg.SetTexts("Ann", "(c) Shop", "A sign", "Front");
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.Kind(), c.taken) << c.kind;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(dlg.Edit(i)->isVisible(), c.shown[i]) << "kind " << c.kind << " field " << i;
            EXPECT_EQ(dlg.Edit(i)->isEnabled(), c.shown[i]) << "kind " << c.kind << " field " << i;
            EXPECT_EQ(dlg.Label(i)->isVisible(), c.shown[i]) << "kind " << c.kind << " field " << i;
        }
        // Typed into the description: the four texts come back.
        dlg.Edit(2)->selectAll();
        QTest::keyClicks(dlg.Edit(2), "Shop front");
        std::string author, rights, description, title;
        dlg.GetTexts(author, rights, description, title);
        EXPECT_EQ(description, "Shop front");
        EXPECT_EQ(author, "Ann");
        EXPECT_EQ(rights, "(c) Shop");
        EXPECT_EQ(title, "Front");
        EXPECT_EQ(dlg.Edit(3)->maxLength(), 4096);
    }
}

TEST_F(Dialogs, WebPageCheckBoxesAndBrowse)
{
    CDlgWebExport dlg("/home/user/Pavrino");
    EXPECT_EQ(dlg.m_pagePath, "/home/user/Pavrino/Web.html");
    EXPECT_EQ(dlg.m_imagePath, "Images/Web.jpg");
    EXPECT_FALSE(dlg.BrowseButton()->isEnabled());
    Click(dlg.CreatePageBox());
    EXPECT_TRUE(dlg.BrowseButton()->isEnabled());
    EXPECT_EQ(dlg.m_createPage, 1);
    // Not written to a file: neither the page nor "Parcourir".
    Click(dlg.WriteToFileBox());
    EXPECT_FALSE(dlg.CreatePageBox()->isEnabled());
    EXPECT_FALSE(dlg.BrowseButton()->isEnabled());
    Click(dlg.WriteToFileBox());
    EXPECT_TRUE(dlg.CreatePageBox()->isEnabled());
    EXPECT_TRUE(dlg.BrowseButton()->isEnabled());
    dlg.chooseFile = [](const std::string&) { return std::string("/srv/site/Rapport.htm"); };
    Click(dlg.BrowseButton());
    EXPECT_EQ(dlg.m_pageName, "Rapport.html");
    EXPECT_EQ(dlg.m_pagePath, "/srv/site/Rapport.html");
    EXPECT_EQ(dlg.PagePathEdit()->text(), "/srv/site/Rapport.html");
}

namespace {

void AreaMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// Three vertical bands: white, red, blue.
RasterImage Bands(int w, int h)
{
    RasterImage image;
    image.Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y, x < w / 3 ? RGB(255, 255, 255) : x < 2 * w / 3 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    return image;
}

// The middle of band k (0 to 2) on the preview area.
QPoint BandOnArea(const CDlgChoixTransparent& dlg, int k)
{
    const QRect r = dlg.Destination();
    return QPoint(r.left() + r.width() * (2 * k + 1) / 6, r.center().y());
}

}  // namespace

// The caller's colour starts the list; a press and a drag over the preview
// add the colours shown, once each, on release, and the preview then leaves
// their pixels out; Delete gives a colour back and Reset empties the list.
TEST_F(Dialogs, TransparentColoursPickedOnThePreview)
{
    CDlgChoixTransparent dlg;
    dlg.SetImage(Bands(90, 60), RGB(255, 255, 255));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_EQ(dlg.GetCount(), 1);
    EXPECT_EQ(dlg.GetColor(0), RGB(255, 255, 255));
    QWidget* area = dlg.Picture();
    // The grab holds device pixels (several to a point on a scaled screen).
    auto shownAt = [&](QPoint p) {
        const QImage shown = area->grab().toImage();
        return shown.pixel((QPointF(p) * shown.devicePixelRatio()).toPoint()) & 0xFFFFFF;
    };
    const QRgb background = area->palette().window().color().rgb() & 0xFFFFFF;
    // White is listed already: the preview leaves the white band out.
    EXPECT_EQ(shownAt(BandOnArea(dlg, 0)), background);
    EXPECT_EQ(shownAt(BandOnArea(dlg, 1)), qRgb(255, 0, 0) & 0xFFFFFF);

    // A drag from the red band across the blue one and back.
    const QPoint red = BandOnArea(dlg, 1), blue = BandOnArea(dlg, 2);
    AreaMouse(area, QEvent::MouseButtonPress, red, Qt::LeftButton);
    AreaMouse(area, QEvent::MouseMove, blue, Qt::LeftButton);
    AreaMouse(area, QEvent::MouseMove, red, Qt::LeftButton);
    EXPECT_EQ(dlg.GetCount(), 1) << "colours join the list on release";
    AreaMouse(area, QEvent::MouseButtonRelease, red, Qt::NoButton);
    ASSERT_EQ(dlg.GetCount(), 3);
    EXPECT_EQ(dlg.GetColor(1), RGB(255, 0, 0));
    EXPECT_EQ(dlg.GetColor(2), RGB(0, 0, 255));
    EXPECT_EQ(dlg.List()->count(), 3);
    EXPECT_EQ(shownAt(red), background);
    EXPECT_EQ(shownAt(blue), background);
    // Without the preview the whole picture shows.
    Click(dlg.PreviewButton());
    EXPECT_EQ(shownAt(red), qRgb(255, 0, 0) & 0xFFFFFF);
    Click(dlg.PreviewButton());

    // Red selected and deleted: it shows again.
    dlg.List()->item(1)->setSelected(true);
    QTest::keyClick(dlg.List(), Qt::Key_Delete);
    ASSERT_EQ(dlg.GetCount(), 2);
    EXPECT_EQ(dlg.GetColor(1), RGB(0, 0, 255));
    EXPECT_EQ(shownAt(red), qRgb(255, 0, 0) & 0xFFFFFF);
    // Outside the list the caller's colour answers.
    EXPECT_EQ(dlg.GetColor(7), RGB(255, 255, 255));
    Click(dlg.ResetButton());
    EXPECT_EQ(dlg.GetCount(), 0);
    EXPECT_EQ(dlg.List()->count(), 0);
    EXPECT_EQ(shownAt(BandOnArea(dlg, 0)), qRgb(255, 255, 255) & 0xFFFFFF);
}

// The zoom grows the picture by W / 2 - W f on each side; the bars pan it
// at 2x to 5x and are off at 1x, where the offsets do nothing.
TEST_F(Dialogs, TransparentColourZoomAndPanning)
{
    CDlgChoixTransparent dlg;
    dlg.SetImage(Bands(400, 200), RGB(255, 255, 255));
    dlg.show();
    const QRect base = dlg.ImageRect();
    EXPECT_EQ(dlg.Destination(), base);
    const int grows[][2] = {{0, 0}, {1, 40}, {2, 80}, {3, 120}, {4, 160}};
    for (const auto& g : grows) {
        dlg.Zoom()->setCurrentIndex(g[0]);
        EXPECT_EQ(dlg.HorizontalBar()->isEnabled(), g[0] > 0) << g[0];
        EXPECT_EQ(dlg.Destination().left(), base.left() - g[1]) << g[0];
        EXPECT_EQ(dlg.Destination().right(), base.right() + g[1]) << g[0];
        EXPECT_EQ(dlg.Destination().height(), base.height() + 2 * (100 - static_cast<int>(200 * CDlgChoixTransparent::ZoomFactor(g[0])))) << g[0];
    }
    // At 2x the bar moves the picture against the thumb.
    dlg.Zoom()->setCurrentIndex(1);
    const QRect before = dlg.Destination();
    dlg.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(dlg.HorizontalOffset(), -10);
    EXPECT_EQ(dlg.Destination(), before.translated(-10, 0));
    dlg.VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dlg.VerticalOffset(), 1);
    // Back at 1x the offsets stay but do not apply.
    dlg.Zoom()->setCurrentIndex(0);
    EXPECT_FALSE(dlg.VerticalBar()->isEnabled());
    EXPECT_EQ(dlg.HorizontalOffset(), -10);
    EXPECT_EQ(dlg.Destination(), base);
}

// The preview's picture is what the area shows, made at the area's pixels
// for the zoom, the offsets and the list: repaints reuse it, a zoom, a pan
// or a change of the list makes it again, once. A large picture costs no
// more than a small one: only the pixels shown are read, so the window
// opens at once over a 6,000 x 4,000 export.
TEST_F(Dialogs, TransparentColourPreviewIsMadeForTheAreaShown)
{
    CDlgChoixTransparent dlg;
    dlg.SetImage(Bands(3000, 1500), RGB(255, 255, 255));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QWidget* area = dlg.Picture();
    (void)area->grab();
    int built = dlg.PreviewBuilds();
    EXPECT_EQ(built, 1);
    const qint64 key = dlg.PreviewPicture().cacheKey();
    area->repaint();
    (void)area->grab();
    EXPECT_EQ(dlg.PreviewBuilds(), built) << "a repaint reuses the picture made";
    EXPECT_EQ(dlg.PreviewPicture().cacheKey(), key);
    auto fitsTheArea = [&] {
        const QImage& shown = dlg.PreviewPicture();
        EXPECT_FALSE(shown.isNull());
        EXPECT_LE(shown.width(), area->width());
        EXPECT_LE(shown.height(), area->height());
        EXPECT_EQ(dlg.PreviewPlace().size(), shown.size());
        EXPECT_TRUE(area->rect().contains(dlg.PreviewPlace()));
    };
    fitsTheArea();
    for (int zoom : {2, 4, 1}) {
        SCOPED_TRACE(zoom);
        dlg.Zoom()->setCurrentIndex(zoom);
        area->repaint();
        (void)area->grab();
        EXPECT_EQ(dlg.PreviewBuilds(), ++built);
        fitsTheArea();
    }
    dlg.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    area->repaint();
    (void)area->grab();
    EXPECT_EQ(dlg.PreviewBuilds(), ++built) << "a pan shows another part";
    // A colour taken out: made again, once, showing the white band.
    dlg.Zoom()->setCurrentIndex(0);
    (void)area->grab();
    built = dlg.PreviewBuilds();
    dlg.List()->item(0)->setSelected(true);
    QTest::keyClick(dlg.List(), Qt::Key_Delete);
    ASSERT_EQ(dlg.GetCount(), 0);
    const QPoint white = BandOnArea(dlg, 0), red = BandOnArea(dlg, 1);
    AreaMouse(area, QEvent::MouseButtonPress, red, Qt::LeftButton);
    AreaMouse(area, QEvent::MouseButtonRelease, red, Qt::NoButton);
    ASSERT_EQ(dlg.GetCount(), 1);
    const QImage shown = area->grab().toImage();
    (void)area->grab();
    EXPECT_EQ(dlg.PreviewBuilds(), built + 2) << "the press's look at the area, then the red left out";
    const QRgb background = area->palette().window().color().rgb() & 0xFFFFFF;
    EXPECT_EQ(shown.pixel((QPointF(red) * shown.devicePixelRatio()).toPoint()) & 0xFFFFFF, background);
    EXPECT_EQ(shown.pixel((QPointF(white) * shown.devicePixelRatio()).toPoint()) & 0xFFFFFF, 0xFFFFFFu);
}

// Zoomed in, the area shows the picture's own pixels where they fall: a
// picture of a pixel-wide grid keeps its lines' colours under the zoom, and
// what the area shows is what the picture holds under each point.
TEST_F(Dialogs, TransparentColourZoomedPreviewShowsThePicturesPixels)
{
    RasterImage grid;
    grid.Create(600, 400, 24);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) grid.SetPixelColor(x, y, RGB(x % 256, y % 256, (x / 256) * 64 + (y / 256) * 16));
    CDlgChoixTransparent dlg;
    dlg.SetImage(grid, RGB(1, 2, 3));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (int zoom : {0, 4}) {
        SCOPED_TRACE(zoom);
        dlg.Zoom()->setCurrentIndex(zoom);
        const QImage shown = dlg.Picture()->grab().toImage();
        const QRect d = dlg.Destination(), place = dlg.PreviewPlace();
        ASSERT_FALSE(place.isEmpty());
        // (Within the area's frame.)
        const QRect inner = place.adjusted(3, 3, -3, -3);
        for (const QPoint at : {inner.topLeft(), inner.center(), inner.bottomRight()}) {
            const int sx = static_cast<int>((at.x() - d.left() + 0.5) * 600 / d.width());
            const int sy = static_cast<int>((at.y() - d.top() + 0.5) * 400 / d.height());
            const QRgb want = qRgb(sx % 256, sy % 256, (sx / 256) * 64 + (sy / 256) * 16) & 0xFFFFFF;
            EXPECT_EQ(shown.pixel((QPointF(at) * shown.devicePixelRatio()).toPoint()) & 0xFFFFFF, want)
                << at.x() << "," << at.y();
        }
    }
}

// A picture without pixels leaves no image and an empty list; every index
// then answers white.
TEST_F(Dialogs, TransparentColourWithoutPicture)
{
    CDlgChoixTransparent dlg;
    dlg.SetImage(RasterImage(), RGB(10, 20, 30));
    EXPECT_FALSE(dlg.HasImage());
    EXPECT_EQ(dlg.GetCount(), 0);
    EXPECT_EQ(dlg.GetColor(0), RGB(255, 255, 255));
}

// The vector-or-bitmap question: Enter is the vector answer, Escape the
// bitmap one, and there is no close box.
TEST_F(Dialogs, VectorOrBitmapKeys)
{
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}};
    for (const auto& [key, result] : keys) {
        CDlgWmfToVec dlg;
        EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QTimer::singleShot(0, [&dlg, key = key] { QTest::keyClick(&dlg, key); });
        EXPECT_EQ(dlg.exec(), result) << key;
    }
}
