// Tracing an image from the main window: Contour Cut from the tools palette
// makes the vectorising tool current with its panel, a click on a colour
// region of an inserted image adds that region's outline, Ctrl+Z takes it
// away, and the outline survives a save and reopen; the panel's sliders
// trace again and move the outline inward or outward.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractScrollArea>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/tests/readable_window.h"
#include "app/bitmap/edition_panel.h"
#include "app/bitmap/image_commands.h"
#include "app/text/font_commands.h"
#include "app/text/font_identification.h"
#include "app/bitmap/magic_contour_panel.h"
#include "app/bitmap/trace_commands.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tests/drawn_back.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "raster/widgets/insert_image_dialog.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kRed = RGB(210, 40, 30);
constexpr COLORREF kBlue = RGB(40, 60, 190);

// A 40 x 30 picture at 100 pixels per inch (100 units a pixel): red in
// columns 0..19, blue in 20..39.
std::filesystem::path TwoColourPicture(const std::filesystem::path& dir)
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(40, 30, 24);
    img.Fill(kBlue);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x) img.SetPixelColor(x, y, kRed);
    const auto file = dir / "two.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}


struct TraceWindow : EditingWindow {
    explicit TraceWindow(const char* name) : EditingWindow(name)
    {
        image = InsertPictureFromMenu(*this, TwoColourPicture(box.dir));
    }
    ~TraceWindow()
    {
        if (MagicContour* panel = ContourCutPanelWindow()) delete panel;
    }
    // Upper-left corner of the image and the client point of a pixel's centre.
    CPoint UpperLeft() const { return CPoint(image->m_placement.left, image->m_placement.bottom); }
    QPoint PixelCentre(int column, int row)
    {
        const CPoint ul = UpperLeft();
        return Dev(CPoint(ul.x + column * 100 + 50, ul.y - row * 100 - 50));
    }
    ScopedMessageRecorder messages;
    EBitmap* image = nullptr;
};

}  // namespace

TEST(TraceGui, ContourCutClickTracesTheRegionWithUndoAndSave)
{
    TraceWindow w("trace_main_road");
    ASSERT_NE(w.image, nullptr);
    ASSERT_EQ(w.image->m_pImage->m_bitmap.Width(), 40);
    // The picture is 4000 x 3000 units: 100 units a pixel.
    ASSERT_EQ(w.image->m_placement.Width(), 4000);

    QAction* contourCut = w.BarButton(Bar::kToolsPalette, cmd::kContourCut);
    ASSERT_NE(contourCut, nullptr);
    ASSERT_TRUE(contourCut->isEnabled());
    contourCut->trigger();
    QApplication::processEvents();
    MagicContour* panel = ContourCutPanelWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
    EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kMedium);

    w.Click(w.PixelCentre(6, 12));
    auto paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 1u);
    EPath* outline = paths[0];
    // The red half (20 x 30 pixels) walked round along its pixels' outer
    // edges, a point on each of the 100 pixel corners of its border and back
    // to the start, on the image.
    EXPECT_EQ(outline->m_points.size(), 101u);
    EXPECT_TRUE(outline->m_closed);
    const CPoint ul = w.UpperLeft();
    const CRect b = EditingWindow::Box(outline);
    EXPECT_EQ(b.left, ul.x);
    EXPECT_EQ(b.right, ul.x + 20 * 100);
    EXPECT_EQ(ElemTop(b), ul.y);
    EXPECT_EQ(ElemBottom(b), ul.y - 30 * 100);
    EXPECT_EQ(outline->GetBrushColor(), kRed);
    EXPECT_EQ(panel->m_traced, outline);
    EXPECT_TRUE(w.messages.Count() <= 1u);  // at most the camera question of the insert dialog

    // Undo takes the outline away, Redo brings it back.
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.LivePaths().empty());
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(w.LivePaths().size(), 1u);

    SDoc reopened;
    EPath* back = w.SaveAndReopenPath("traced.ovn", reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_points, w.LivePaths()[0]->m_points);
    EXPECT_TRUE(back->m_closed);
}

// The panel: the tolerance slider traces the last click again, replacing
// the outline; the inline / outline slider puts a contour in its place and
// a second move replaces that contour; "Ajout chemin" keeps the outline and
// the next pick starts a new one; a photo-cut choice leaves the tool's
// magic contour and hides the panel.
TEST(TraceGui, PanelSlidersTraceAgainAndMoveTheOutline)
{
    TraceWindow w("trace_panel");
    ASSERT_NE(w.image, nullptr);
    // Blue shades near the boundary: a wide tolerance takes columns 20..23
    // into the red region.
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 24; ++x) w.image->m_pImage->m_bitmap.SetPixelColor(x, y, RGB(200, 50, 40));
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    MagicContour* panel = ContourCutPanelWindow();
    ASSERT_NE(panel, nullptr);
    // Moves before any pick trace nothing and ask nothing.
    const std::size_t messages = w.messages.Count();
    panel->Slider(MagicContour::kOffset)->setValue(260);
    panel->Slider(MagicContour::kSmoothing)->setValue(3);
    panel->Slider(MagicContour::kSmoothing)->setValue(1);
    EXPECT_TRUE(w.LivePaths().empty());
    EXPECT_EQ(w.messages.Count(), messages);

    panel->Slider(MagicContour::kTolerance)->setValue(10);
    w.Click(w.PixelCentre(6, 12));
    ASSERT_EQ(w.LivePaths().size(), 1u);
    const CPoint ul = w.UpperLeft();
    EXPECT_EQ(EditingWindow::Box(w.LivePaths()[0]).right, ul.x + 20 * 100);
    panel->Slider(MagicContour::kTolerance)->setValue(40);
    auto paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(EditingWindow::Box(paths[0]).right, ul.x + 24 * 100);
    EPath* traced = paths[0];
    const CRect tracedBox = EditingWindow::Box(traced);

    panel->Slider(MagicContour::kOffset)->setValue(300);  // 100 units outward
    paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_NE(paths[0], traced);
    CRect out = EditingWindow::Box(paths[0]);
    EXPECT_NEAR(out.left, tracedBox.left - 100, 2);
    EXPECT_NEAR(out.right, tracedBox.right + 100, 2);
    // Something drawn meanwhile is no contour of the panel's: the next move
    // leaves it (and the contour before it) and adds the new contour last.
    EPath* other = w.DrawRectangle(QPoint(5, 5), QPoint(40, 30));
    ASSERT_NE(other, nullptr);
    panel->Slider(MagicContour::kOffset)->setValue(120);  // 80 units inward
    EXPECT_FALSE(other->m_erased);
    paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[1], other);
    out = EditingWindow::Box(paths[2]);
    EXPECT_NEAR(out.left, tracedBox.left + 80, 2);
    EXPECT_NEAR(out.right, tracedBox.right - 80, 2);

    // Kept: the next pick (on the blue) adds an outline of its own.
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    paths[2]->Select(TRUE);
    panel->AddPathButton()->click();
    EXPECT_FALSE(paths[2]->IsSelected());
    w.Click(w.PixelCentre(35, 12));
    EXPECT_EQ(w.LivePaths().size(), 4u);

    // Photo cut from the Bitmap menu: tool 22 in the cut mode, its check on,
    // and the panel hidden when the tool was switched.
    w.Choose(cmd::kPhotoCut);
    EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kCut);
    EXPECT_TRUE(w.MenuAction(cmd::kPhotoCut)->isChecked());
    EXPECT_FALSE(w.MenuAction(cmd::kCentreLine)->isChecked());
    // A click on the colour picture: photo cut asks for a grey one.
    const std::size_t before = w.LivePaths().size();
    w.Click(w.PixelCentre(6, 12));
    ASSERT_GE(w.messages.Count(), 1u);
    EXPECT_EQ(w.messages.Last().text, LoadStringId(2706));
    EXPECT_EQ(w.LivePaths().size(), before);
    w.Choose(cmd::kCentreLine);
    EXPECT_TRUE(w.MenuAction(cmd::kCentreLine)->isChecked());
    EXPECT_FALSE(w.MenuAction(cmd::kPhotoCut)->isChecked());
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    EXPECT_TRUE(panel->isVisible());
    w.frame->Commands().UpdateAll();
    SetCurrentTool(&w.view->View(), nullptr, kToolSel, TRUE);
    EXPECT_FALSE(panel->isVisible());
}

// The inline / outline slider shows one preview at a time, selected, in
// place of the traced outline: a move discards the previous preview, the
// centre shows the outline itself, and the preview kept with "Ajout chemin"
// is what the saved drawing holds.
TEST(TraceGui, OutlineSliderPreviewsOneSelectedContourAtATime)
{
    TraceWindow w("trace_preview");
    ASSERT_NE(w.image, nullptr);
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    MagicContour* panel = ContourCutPanelWindow();
    ASSERT_NE(panel, nullptr);
    w.Click(w.PixelCentre(6, 12));
    ASSERT_EQ(w.LivePaths().size(), 1u);
    EPath* traced = w.LivePaths()[0];
    const CRect box = EditingWindow::Box(traced);

    struct Step {
        int position;
        int grow;  // document units outward (negative: inward)
    };
    EPath* previous = nullptr;
    for (const Step& s : {Step{250, 50}, Step{150, -50}, Step{200, 0}, Step{260, 60}}) {
        panel->Slider(MagicContour::kOffset)->setValue(s.position);
        const auto paths = w.LivePaths();
        ASSERT_EQ(paths.size(), 1u) << s.position;
        EPath* preview = paths[0];
        EXPECT_NE(preview, traced);
        EXPECT_TRUE(traced->m_erased);
        EXPECT_TRUE(preview->IsSelected()) << s.position;
        if (previous) {
            EXPECT_TRUE(previous->m_erased) << s.position;
            EXPECT_FALSE(previous->IsSelected()) << s.position;
        }
        const CRect b = EditingWindow::Box(preview);
        EXPECT_NEAR(b.left, box.left - s.grow, 2) << s.position;
        EXPECT_NEAR(b.right, box.right + s.grow, 2) << s.position;
        EXPECT_NEAR(ElemTop(b), ElemTop(box) + s.grow, 2) << s.position;
        if (s.grow == 0) {
          EXPECT_EQ(preview->m_points, traced->m_points);
        }
        previous = preview;
    }
    panel->AddPathButton()->click();
    EXPECT_FALSE(previous->IsSelected());
    SDoc reopened;
    EPath* back = w.SaveAndReopenPath("preview.ovn", reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_points, previous->m_points);
    int live = 0;
    for (SElem* e : reopened.m_elements) live += e->m_erased || !e->IsPath() ? 0 : 1;
    EXPECT_EQ(live, 1);
}

// With the font identification window open, a pick is thinned to fewer
// points (straight runs merged) than the same pick without it.
TEST(TraceGui, FontIdentificationWindowThinsThePick)
{
    TraceWindow w("trace_font_identification");
    ASSERT_NE(w.image, nullptr);
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    w.Click(w.PixelCentre(6, 12));
    ASSERT_EQ(w.LivePaths().size(), 1u);
    const std::size_t plain = w.LivePaths()[0]->m_points.size();
    EXPECT_TRUE(Router().Execute(cmd::kFontIdentification));
    QApplication::processEvents();
    ASSERT_NE(RecherchePolice::Instance(), nullptr);
    w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
    w.Click(w.PixelCentre(6, 12));
    const auto paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_LT(paths[1]->m_points.size(), plain / 4);
    EXPECT_TRUE(paths[1]->m_closed);
    EXPECT_TRUE(Router().Execute(cmd::kFontIdentification));
    QApplication::processEvents();
}

// The font identification window's trace button makes the vectorising tool
// current for letters (medium mode, tolerance 30, one region per click), so a
// click on the picture then traces the letter's outline.
TEST(TraceGui, FontIdentificationTraceButtonSetsUpTheToolForALetter)
{
    TraceWindow w("trace_font_identification_button");
    ASSERT_NE(w.image, nullptr);
    TakeColBmpTool().m_wholeImage = 1;  // as the automatic vectorisation leaves it
    EXPECT_TRUE(Router().Execute(cmd::kFontIdentification));
    QApplication::processEvents();
    RecherchePolice* window = RecherchePolice::Instance();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->TraceButton(), nullptr);
    EXPECT_FALSE(window->TraceButton()->icon().isNull());
    EXPECT_FALSE(window->TraceButton()->toolTip().isEmpty());
    QTest::mouseClick(window->TraceButton(), Qt::LeftButton);
    EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
    EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kMedium);
    EXPECT_DOUBLE_EQ(TakeColBmpTool().m_tolerance, 30.0);
    EXPECT_EQ(TakeColBmpTool().m_wholeImage, 0);
    w.Click(w.PixelCentre(6, 12));
    const auto paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0]->m_closed);
    EXPECT_TRUE(Router().Execute(cmd::kFontIdentification));
    QApplication::processEvents();
}

namespace {

// A 50 x 40 picture at 100 pixels per inch: white with a blue square over
// columns 12 to 31 and rows 9 to 28, away from every side.
std::filesystem::path SquarePicture(const std::filesystem::path& dir)
{
    RasterImage img;
    img.SetResolution(100, 100);
    img.Create(50, 40, 24);
    img.Fill(RGB(255, 255, 255));
    for (int y = 9; y <= 28; ++y)
        for (int x = 12; x <= 31; ++x) img.SetPixelColor(x, y, kBlue);
    const auto file = dir / "square.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

}  // namespace

// A click traces the whole region under it: the outline runs along the
// outer edges of the region's pixels, its last column and last row
// included, whether the pick takes colours near the clicked one (Contour
// Cut) or exactly that colour (the edition panel's flat tracing).
TEST(TraceGui, ClickedRegionIsOutlinedAlongItsPixelEdges)
{
    struct Case {
        const char* name;
        bool contourCut;
    };
    for (const Case& c : {Case{"contour cut", true}, Case{"flat tracing of the edition panel", false}}) {
        SCOPED_TRACE(c.name);
        EditingWindow w("trace_pixel_edges");
        ScopedMessageRecorder messages;
        EBitmap* image = InsertPictureFromMenu(w, SquarePicture(w.box.dir));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->m_placement.Width(), 5000);  // 100 units a pixel
        if (c.contourCut) {
            w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
            QApplication::processEvents();
            ASSERT_NE(ContourCutPanelWindow(), nullptr);
        } else {
            w.Choose(cmd::kBitmapEdit);
            CEditionBitmap* panel = EditionPanel();
            ASSERT_NE(panel, nullptr);
            panel->Button(CEditionBitmap::kVectorButton)->click();
            QComboBox* modes = panel->List(CEditionBitmap::kModeList);
            CString flat = LoadStringId(2413);
            flat.MakeUpper();
            const int target = modes->findText(QString::fromStdString(flat.ToUtf8()));
            ASSERT_GE(target, 0);
            for (int guard = 0; modes->currentIndex() != target && guard < 10; ++guard)
                QTest::keyClick(modes, modes->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kFlat);
        }
        ASSERT_EQ(GetCurrentToolId(), kToolColBmp);
        const int left = image->m_placement.left, top = image->m_placement.bottom;
        // Contour Cut puts the outline on the picture; the flat tracing
        // where the tool's placement says, over it or one width beside.
        const int shift = c.contourCut || TakeColBmpTool().m_placeOnImage ? 0 : 5000;
        w.Click(w.Dev(CPoint(left + 2150, top - 1850)));  // pixel (21, 18)
        const auto paths = w.LivePaths();
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(paths[0]->m_closed);
        EXPECT_EQ(paths[0]->GetBrushColor(), kBlue);
        const CRect b = EditingWindow::Box(paths[0]);
        EXPECT_EQ(b.left, left + 1200 + shift);
        EXPECT_EQ(b.right, left + 3200 + shift);
        EXPECT_EQ(ElemTop(b), top - 900);
        EXPECT_EQ(ElemBottom(b), top - 2900);
        if (c.contourCut) delete ContourCutPanelWindow();
        else CloseEditionPanel();
    }
}

namespace {

// A 1-bit scan of w x h pixels: paper with, in ink, a square over columns
// w/2 .. 5w/6 - 1 and rows h/8 .. 5h/8 - 1, a disc of radius h/4 round
// (w/4, h/2) and a slanted triangle low on the right; a pixel is ink when
// its centre lies in a shape.  One byte a pixel, 1 for ink.
std::vector<std::uint8_t> ScanInk(int w, int h)
{
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(w) * h, 0);
    const double ax = 0.55 * w, ay = 0.72 * h, bx = 0.95 * w, by = 0.68 * h, cx = 0.70 * w, cy = 0.97 * h;
    const auto side = [](double px, double py, double qx, double qy, double x, double y) {
        return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const bool square = x >= w / 2 && x < 5 * w / 6 && y >= h / 8 && y < 5 * h / 8;
            const bool disc = std::hypot(px - w / 4.0, py - h / 2.0) <= h / 4.0;
            const double s1 = side(ax, ay, bx, by, px, py), s2 = side(bx, by, cx, cy, px, py),
                         s3 = side(cx, cy, ax, ay, px, py);
            const bool triangle = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
            ink[static_cast<std::size_t>(y) * w + x] = square || disc || triangle;
        }
    return ink;
}

std::filesystem::path ScanPicture(const std::filesystem::path& dir, int w, int h, int dpi,
                                  const std::vector<std::uint8_t>& ink)
{
    RasterImage img;
    std::vector<RGBQUAD> palette{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    img.Create(w, h, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &palette);
    img.SetResolution(dpi, dpi);
    img.Fill(RGB(255, 255, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[static_cast<std::size_t>(y) * w + x]) img.SetPixelColor(x, y, RGB(0, 0, 0));
    const auto file = dir / "scan.png";
    EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    return file;
}

}  // namespace

// Bitmap > Vectorisation with corner detection, then a click on a 1-bit
// scan: its whole picture is traced into lines and arcs that keep to the
// pixels' edges as closely as the batch pass's outlines do on the same
// picture: the square's sides on its pixel edges, the disc's area that of
// its pixels, and, filled back, no more pixels off the scan than the batch
// pass leaves.  A scan smaller than 4 inches is traced enlarged, and keeps
// to its own pixels all the same.
TEST(TraceGui, WholePictureClickKeepsToThePixelEdges)
{
    struct Case {
        const char* name;
        int w, h, dpi;
    };
    for (const Case& c : {Case{"8 inches high, traced as it is", 2400, 1600, 200},
                          Case{"1.6 inches high, traced enlarged", 240, 160, 100}}) {
        SCOPED_TRACE(c.name);
        EditingWindow w("trace_whole_picture");
        ScopedMessageRecorder messages;
        const std::vector<std::uint8_t> ink = ScanInk(c.w, c.h);
        EBitmap* image = InsertPictureFromMenu(w, ScanPicture(w.box.dir, c.w, c.h, c.dpi, ink));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 1);
        const int unit = 10000 / c.dpi;  // document units a pixel
        ASSERT_EQ(image->m_placement.Width(), c.w * unit);

        w.Choose(cmd::kVectorizeCorners);
        ASSERT_NE(g_pVectorizationPanel, nullptr);
        ASSERT_EQ(GetCurrentToolId(), kToolColBmp);
        ASSERT_EQ(TakeColBmpTool().m_bezier, 0);
        w.frame->activateWindow();
        w.view->setFocus();
        w.Click(w.Dev(image->m_placement.CenterPoint()));
        EXPECT_EQ(GetCurrentToolId(), kToolSel);
        const std::vector<EPath*> clicked = w.LivePaths();
        // The paper reaching every side is left out: the three shapes, in
        // the order the scan meets their top rows.
        ASSERT_EQ(clicked.size(), 3u);
        for (EPath* p : clicked) {
            EXPECT_TRUE(p->m_closed);
            EXPECT_EQ(p->GetBrushColor(), RGB(0, 0, 0));
            EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeBezier), 0);
        }
        // Beside the picture unless the profile puts them on it.
        const int shift = TakeColBmpTool().m_placeOnImage ? 0 : image->m_placement.Width();
        const int left = image->m_placement.left + shift, top = image->m_placement.bottom;
        const CRect square = EditingWindow::Box(clicked[0]);
        EXPECT_EQ(square.left, left + c.w / 2 * unit);
        EXPECT_EQ(square.right, left + 5 * c.w / 6 * unit);
        EXPECT_EQ(ElemTop(square), top - c.h / 8 * unit);
        EXPECT_EQ(ElemBottom(square), top - 5 * c.h / 8 * unit);
        // The disc's pixels (those left of the square's columns) against
        // the area inside its outline, which keeps within half a pixel of
        // the pixels' border all round.
        double discPixels = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w / 2; ++x) discPixels += ink[static_cast<std::size_t>(y) * c.w + x];
        double area = 0, perimeter = 0;
        clicked[1]->MeasureArea(area, perimeter);
        EXPECT_NEAR(std::abs(area) / (static_cast<double>(unit) * unit), discPixels, 0.5 * M_PI * c.h / 2);

        const drawn_back::Grid grid{c.w, c.h, static_cast<double>(left), static_cast<double>(top),
                                    static_cast<double>(unit)};
        const std::int64_t clickOff = drawn_back::Differing(drawn_back::DrawnBack(clicked, grid), ink);
        std::vector<std::vector<int>> clickedKinds;
        for (EPath* p : clicked) clickedKinds.push_back(p->m_kinds);

        // The batch pass over the same picture, its outlines on it.
        w.frame->activateWindow();
        w.view->setFocus();
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(w.LivePaths().empty());
        const int savedPlacement = TakeColBmpTool().m_placeOnImage;
        TakeColBmpTool().m_placeOnImage = 1;
        TakeColBmpTool().VectorizeBitmap(false, &w.view->View(), image);
        TakeColBmpTool().m_placeOnImage = savedPlacement;
        const std::vector<EPath*> batch = w.LivePaths();
        ASSERT_EQ(batch.size(), 3u);
        const drawn_back::Grid onPicture{c.w, c.h, static_cast<double>(image->m_placement.left),
                                         static_cast<double>(top), static_cast<double>(unit)};
        const std::int64_t batchOff = drawn_back::Differing(drawn_back::DrawnBack(batch, onPicture), ink);
        EXPECT_GT(batchOff, 0);
        EXPECT_LE(clickOff, batchOff + batchOff / 20) << "batch pass: " << batchOff;
        // Fitted alike: the same lines and arcs in the same order.
        for (std::size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(clickedKinds[i], batch[i]->m_kinds) << i;
        EXPECT_EQ(messages.Count(), 0u);
        delete g_pVectorizationPanel;
    }
}

// The panel's texts show whole in French and in English, in the program's
// font, and none of its controls lies over another.
TEST(TraceGui, PanelTextsShowWholeAndItsModeHoldsInBothLanguages)
{
    struct Case {
        const char* language;
        const char* addPath;
        const char* smoothing;  // the caption over the second slider
    };
    for (const Case& c : {Case{"fr", "Ajout chemin", "Smoot"}, Case{"en", "Add path", "Smoothing"}}) {
        SetStringLanguage(c.language);
        TraceWindow w("trace_texts");
        w.BarButton(Bar::kToolsPalette, cmd::kContourCut)->trigger();
        QApplication::processEvents();
        MagicContour* panel = ContourCutPanelWindow();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->AddPathButton()->text(), c.addPath);
        bool captioned = false;
        for (QLabel* l : panel->findChildren<QLabel*>()) captioned = captioned || l->text() == c.smoothing;
        EXPECT_TRUE(captioned) << c.language;
        EXPECT_EQ(readable::UnreadableText(panel), "") << c.language;
        // The pick traces in the medium mode whatever the language.
        EXPECT_EQ(TakeColBmpTool().m_mode, SToolTakeColBmp::kMedium) << c.language;
    }
    SetStringLanguage("fr");
}

// A whole picture traced with a click leaves the selection tool current on
// the outlines: its bar shows at once, as when the user chooses the tool,
// and the next click on the tools palette's selection button keeps it.
TEST(TraceGui, WholePictureClickShowsTheSelectionBar)
{
    constexpr CommandId kSelectionTool = 33089;  // the tools palette's arrow
    EditingWindow w("trace_selection_bar");
    ScopedMessageRecorder messages;
    EBitmap* image = InsertPictureFromMenu(w, ScanPicture(w.box.dir, 240, 160, 100, ScanInk(240, 160)));
    ASSERT_NE(image, nullptr);
    w.frame->ShowControlBar(Bar::kSelection, false);
    w.Choose(cmd::kVectorizeCorners);
    ASSERT_EQ(GetCurrentToolId(), kToolColBmp);
    ASSERT_FALSE(w.frame->IsBarVisible(Bar::kSelection));
    w.frame->activateWindow();
    w.view->setFocus();
    w.Click(w.Dev(image->m_placement.CenterPoint()));
    ASSERT_EQ(GetCurrentToolId(), kToolSel);
    ASSERT_FALSE(w.LivePaths().empty());
    EXPECT_TRUE(w.frame->IsBarVisible(Bar::kSelection));

    w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(w.frame->IsBarVisible(Bar::kSelection));
    delete g_pVectorizationPanel;
}
