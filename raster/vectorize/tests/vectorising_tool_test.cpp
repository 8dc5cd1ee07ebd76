// The vectorising tool on a view: a click on an image traces the region
// under the pointer into a closed path, beside the image or on it, with
// undo; the Contour Cut panel's picks replace each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace vectorising_tool_test {

namespace {

constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kPink = RGB(230, 45, 40);  // within 20 of red
constexpr COLORREF kBlue = RGB(30, 40, 200);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The image: 24 x 14 pixels of 100 units each on (1000, 1000)-(3400, 2400);
// a red block at columns 2..9, rows 2..8, a pink one at 10..12 on the same
// rows, and a blue block at 15..21, rows 3..11.  On the view 10 units make
// a pixel: an image pixel is 10 x 10 client pixels.
struct Scene {
    Scene()
    {
        EnsureToolsRegistered();
        TakeColBmpTool();
        view = std::make_unique<SView>(&doc, &host);
        SetMapping(*view, 10.0, 0, 0, 1000, 500);
        image = new EBitmap;
        RasterImage& img = image->m_pImage->m_bitmap;
        EXPECT_TRUE(img.Create(24, 14, 24));
        img.Fill(kWhite);
        Paint(2, 9, 2, 8, kRed);
        Paint(10, 12, 2, 8, kPink);
        Paint(15, 21, 3, 11, kBlue);
        image->SetPlacement(ElemRect(1000, 1000, 3400, 2400));
        doc.AddElement(image, false);
        doc.ClearSelection();
        SetCurrentTool(view.get(), nullptr, kToolColBmp, FALSE);
        tool = static_cast<SToolTakeColBmp*>(FindTool(kToolColBmp));
        saved = *tool;
        savedPen = CurrentPen;
    }
    ~Scene()
    {
        SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
        tool->m_mode = saved.mode;
        tool->m_tolerance = saved.tolerance;
        tool->m_placeOnImage = saved.place;
        tool->m_cancel = 0;
        CurrentPen = savedPen;
    }
    void Paint(int x0, int x1, int y0, int y1, COLORREF c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) image->m_pImage->m_bitmap.SetPixelColor(x, y, c);
    }
    // The client point at the centre of image pixel (column, row).
    CPoint At(int column, int row) const
    {
        return view->DocToDev(1000 + column * 100 + 50, 2400 - row * 100 - 50);
    }
    void Click(int column, int row)
    {
        const CPoint p = At(column, row);
        view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
        view->OnLButtonUp(0, p.x, p.y);
    }
    std::vector<EPath*> Paths() const
    {
        std::vector<EPath*> out;
        for (SElem* e : doc.m_elements)
            if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
        return out;
    }
    struct Saved {
        int mode;
        double tolerance;
        int place;
        explicit Saved(const SToolTakeColBmp& t = TakeColBmpTool())
            : mode(t.m_mode), tolerance(t.m_tolerance), place(t.m_placeOnImage) {}
        Saved& operator=(const SToolTakeColBmp& t)
        {
            *this = Saved(t);
            return *this;
        }
    } saved;
    SDoc doc;
    RecordingHost host;
    std::unique_ptr<SView> view;
    EBitmap* image = nullptr;
    SToolTakeColBmp* tool = nullptr;
    LOGPEN savedPen{};
};

// The document point of a pixel corner (column, row) over the image.
CPoint Corner(int column, int row) { return CPoint(1000 + column * 100, 2400 - row * 100); }

CRect BoundsOf(EPath* p)
{
    CRect r;
    p->GetBounds(&r, FALSE);
    return r;
}

// A stand-in for the panel: visible until hidden.
struct FakePanel : ContourCutPanel {
    bool visible = true;
    int offset = -1;
    bool IsPanelVisible() const override { return visible; }
    void HidePanel() override { visible = false; }
    void SetOffsetPosition(int position) override { offset = position; }
};

}  // namespace

TEST(VectorisingTool, PixelToDocPointCountsFromTheRightEdgeAndTheHeight)
{
    struct Case {
        int px, py, w, h;
        CPoint expected;
    } cases[] = {
        {0, 0, 24, 14, {3400, 1400}},   // one width right of the left edge, full height
        {24, 14, 24, 14, {5800, 0}},
        {3, 5, 24, 14, {3700, 900}},
        {1, 1, 1, 14, {0, 0}},          // one pixel wide
        {1, 1, 24, 1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SToolTakeColBmp::PixelToDocPoint(c.px, c.py, 1000, 1000, 3400, 2400, c.w, c.h), c.expected)
            << c.px << "," << c.py;
}

// The names are those of the language's table: the French ones mean
// nothing to the English table.
TEST(VectorisingTool, ModeByNameIgnoresCase)
{
    SToolTakeColBmp& tool = TakeColBmpTool();
    const int mode = tool.m_mode;
    const double tolerance = tool.m_tolerance;
    struct Case {
        const char* language;
        CString name;
        int mode;
    } cases[] = {
        {"fr", "Plane", 0}, {"fr", "MOYENNE", 1}, {"fr", "coupe", 3}, {"fr", "Automatique", 0}, {"fr", "", 0},
        {"en", "plane", 0}, {"en", "AVERAGE", 1}, {"en", "cut", 3},   {"en", "MOYENNE", 0},     {"en", "Coupe", 0},
    };
    for (const Case& c : cases) {
        SetStringLanguage(c.language);
        tool.m_mode = 2;
        tool.SetModeByName(c.name, 12.5);
        EXPECT_EQ(tool.m_mode, c.mode) << c.language << " " << c.name.GetString();
        EXPECT_EQ(tool.m_tolerance, 12.5);
    }
    SetStringLanguage("fr");
    tool.m_mode = mode;
    tool.m_tolerance = tolerance;
}

// A click on the red block traces it exactly: along the outer edges of its
// pixels, one node on each pixel corner of its border and the closing
// point, beside the image or on it; the brush takes the red, the pen the
// current pen colour; Undo takes it away.
TEST(VectorisingTool, ExactPickTracesTheClickedRegion)
{
    for (int placeOnImage : {0, 1}) {
        SCOPED_TRACE(placeOnImage);
        Scene s;
        s.tool->m_mode = SToolTakeColBmp::kFlat;
        s.tool->m_placeOnImage = placeOnImage;
        CurrentPen.lopnColor = RGB(0, 128, 0);
        const int steps = s.doc.m_undoStep;
        s.Click(4, 5);
        const auto paths = s.Paths();
        ASSERT_EQ(paths.size(), 1u);
        EPath* p = paths[0];
        const int shift = placeOnImage ? 0 : 2400;
        // The red block is 8 x 7 pixels: 30 pixel edges round it.
        EXPECT_EQ(p->m_points.size(), 31u);
        EXPECT_EQ(p->m_kinds.front(), 0);
        EXPECT_TRUE(std::all_of(p->m_kinds.begin() + 1, p->m_kinds.end(), [](int k) { return k == 1; }));
        // Started on the block's right edge on the clicked row.
        EXPECT_EQ(p->m_points.front(), Corner(10, 5) + CPoint(shift, 0));
        EXPECT_EQ(p->m_points.front(), p->m_points.back());
        EXPECT_TRUE(p->m_closed);
        const CRect b = BoundsOf(p);
        EXPECT_EQ(b.left, Corner(2, 0).x + shift);
        EXPECT_EQ(b.right, Corner(10, 0).x + shift);
        EXPECT_EQ(ElemBottom(b), Corner(0, 9).y);
        EXPECT_EQ(ElemTop(b), Corner(0, 2).y);
        EXPECT_EQ(p->GetBrushColor(), kRed);
        EXPECT_EQ(p->GetPenColor(), RGB(0, 128, 0));
        EXPECT_TRUE(s.image->m_contour.empty());
        EXPECT_EQ(s.doc.m_undoStep, steps + 1);
        EXPECT_EQ(s.doc.GetUndoMenuText(), LoadStringId(2438));
        s.doc.Undo(s.view.get());
        EXPECT_TRUE(s.Paths().empty());
    }
}

// The magic contour takes the near pink into the red region; with a small
// tolerance it does not.  The pick starts on the right edge of the run of
// near colours on the clicked row.
TEST(VectorisingTool, MagicContourFollowsTheTolerance)
{
    struct Case {
        double tolerance;
        int rightEdge;  // the corner column of the region's right side
    } cases[] = {{30.0, 13}, {5.0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        Scene s;
        s.tool->m_mode = SToolTakeColBmp::kMedium;
        s.tool->m_tolerance = c.tolerance;
        s.tool->m_placeOnImage = 1;
        s.Click(3, 4);
        const auto paths = s.Paths();
        ASSERT_EQ(paths.size(), 1u);
        const CRect b = BoundsOf(paths[0]);
        EXPECT_EQ(b.left, Corner(2, 0).x);
        EXPECT_EQ(b.right, Corner(c.rightEdge, 0).x);
        EXPECT_EQ(ElemTop(b), Corner(0, 2).y);
        EXPECT_EQ(ElemBottom(b), Corner(0, 9).y);
        EXPECT_EQ(paths[0]->m_points.front(), Corner(c.rightEdge, 4));
        EXPECT_EQ(paths[0]->GetBrushColor(), kRed);
        EXPECT_TRUE(paths[0]->m_closed);
    }
}

// Clicks that trace nothing: outside any image (message 2682), in the
// automatic mode, on a region too small to give an outline, on a group that
// holds a picture with no picture of its own under the pointer (message
// 2515: breaking the group frees the picture), on a group without pictures
// (message 2682 again: no command would help there).
TEST(VectorisingTool, ClicksThatAddNothing)
{
    Scene s;
    ScopedMessageRecorder messages;
    s.tool->m_mode = SToolTakeColBmp::kFlat;
    const CPoint outside = s.view->DocToDev(6500, 4000);
    s.view->OnLButtonDown(MK_LBUTTON, outside.x, outside.y);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2682));
    s.tool->m_mode = SToolTakeColBmp::kAutomatic;
    s.Click(4, 4);
    s.tool->m_mode = SToolTakeColBmp::kFlat;
    s.Paint(5, 5, 12, 12, kBlue);  // one lone pixel
    s.Click(5, 12);
    EXPECT_TRUE(s.Paths().empty());
    EXPECT_EQ(messages.Count(), 1u);

    struct Case {
        const char* name;
        bool holdsPicture;
        UINT message;
    };
    for (const Case& c : {Case{"group of a picture", true, 2515}, Case{"group of a path", false, 2682}}) {
        SCOPED_TRACE(c.name);
        auto* group = new EPicture(0);
        if (c.holdsPicture) {
            auto* inner = static_cast<EBitmap*>(s.image->Clone());
            inner->Move(0, 0, 5000, 2500);  // (6000, 3500)-(8400, 4900)
            group->AdoptElement(inner);
        } else {
            group->AdoptElement(MakeSquare(6000, 3500, 1500));
        }
        group->RecalcBounds(1);
        s.doc.AddElement(group, false);
        messages.Clear();
        s.view->OnLButtonDown(MK_LBUTTON, outside.x, outside.y);
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text, LoadStringId(c.message));
        EXPECT_TRUE(s.Paths().empty());
        group->m_erased = 1;
    }
}

// A click where a group lies over the picture traces the picture under the
// pointer, as the other picture tools take the topmost picture there.
TEST(VectorisingTool, ClickThroughAGroupTracesThePictureUnderIt)
{
    Scene s;
    ScopedMessageRecorder messages;
    s.tool->m_mode = SToolTakeColBmp::kFlat;
    s.tool->m_placeOnImage = 1;
    auto* group = new EPicture(1);
    group->AdoptElement(MakeSquare(1000, 1000, 1500));
    group->RecalcBounds(1);
    s.doc.AddElement(group, false);
    s.Click(4, 4);
    EXPECT_EQ(messages.Count(), 0u);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->GetBrushColor(), kRed);
    const CRect b = BoundsOf(paths[0]);
    EXPECT_EQ(b.left, Corner(2, 0).x);
    EXPECT_EQ(b.right, Corner(10, 0).x);
    EXPECT_EQ(ElemTop(b), Corner(0, 2).y);
    EXPECT_EQ(ElemBottom(b), Corner(0, 9).y);
}

// With the panel shown: every click is a magic-contour pick on the panel's
// tolerance, on the image, whatever mode and placement were set; the panel
// learns the click and the outline; a second click replaces the first
// outline; leaving the tool hides the panel; Esc raises the cancel flag.
TEST(VectorisingTool, PanelDrivenPicksReplaceEachOther)
{
    Scene s;
    FakePanel panel;
    panel.m_tolerance = 30;
    panel.m_lastPosition = 77;
    g_pContourCutPanel = &panel;
    s.tool->m_mode = SToolTakeColBmp::kFlat;
    s.tool->m_placeOnImage = 0;
    s.Click(3, 4);
    auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(s.tool->m_mode, SToolTakeColBmp::kMedium);
    EXPECT_EQ(s.tool->m_placeOnImage, 0);  // given back after the click
    EXPECT_EQ(s.tool->m_tolerance, 30.0);
    EXPECT_EQ(BoundsOf(paths[0]).right, Corner(13, 0).x);  // on the image, pink taken in
    EXPECT_EQ(panel.m_traced, paths[0]);
    EXPECT_EQ(panel.m_clickPoint, s.At(3, 4));
    EXPECT_EQ(panel.m_lastPosition, 0);
    EXPECT_EQ(panel.offset, 200);
    EXPECT_TRUE(paths[0]->IsSelected());
    EXPECT_EQ(paths[0]->GetBrushStyle(), 1);
    EXPECT_EQ(s.image->m_pImage->m_bitmap.GetPixelColor(3, 4), kRed);  // traced on a copy

    panel.m_tolerance = 5;
    s.Click(3, 4);
    paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(BoundsOf(paths[0]).right, Corner(10, 0).x);
    EXPECT_EQ(panel.m_traced, paths[0]);
    // Undo brings the first outline back.
    s.doc.Undo(s.view.get());
    s.doc.Undo(s.view.get());
    paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(BoundsOf(paths[0]).right, Corner(13, 0).x);

    s.view->OnKeyUp(VK_ESCAPE, 1, 0);
    EXPECT_EQ(s.tool->m_cancel, 1);
    SetCurrentTool(s.view.get(), nullptr, kToolSel, TRUE);
    EXPECT_FALSE(panel.visible);
    g_pContourCutPanel = nullptr;
}


// Photo cut: a colour picture is refused with message 2706; a grey one gets
// one hatch line, which one Undo ("Photo cut") takes away; the image stays.
TEST(VectorisingTool, PhotoCutHatchesGreyPicturesOnly)
{
    Scene s;
    ScopedMessageRecorder messages;
    s.tool->m_mode = SToolTakeColBmp::kCut;
    s.Click(4, 5);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2706));
    EXPECT_TRUE(s.Paths().empty());

    RasterImage& img = s.image->m_pImage->m_bitmap;
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    ASSERT_TRUE(img.Create(24, 14, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &grey));
    img.SetResolution(10, 10);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) img.SetPixelColor(x, y, x < 12 ? RGB(30, 30, 30) : RGB(220, 220, 220));
    const RasterImage before = img;
    s.Click(4, 5);
    EXPECT_EQ(messages.Count(), 1u);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_GT(paths[0]->m_points.size(), 10u);
    EXPECT_EQ(s.doc.GetUndoMenuText(), LoadStringId(2705));
    EXPECT_TRUE(s.image->m_pImage->m_bitmap == before);
    s.doc.Undo(s.view.get());
    EXPECT_TRUE(s.Paths().empty());
    EXPECT_FALSE(s.image->m_erased);
}

// Centre lines: a thick black stroke on a 1-bit picture gives yellow open
// centre lines beside the image; the image is left as it was.
TEST(VectorisingTool, CentreLinesOfABlackStroke)
{
    Scene s;
    RasterImage& img = s.image->m_pImage->m_bitmap;
    std::vector<RGBQUAD> pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    ASSERT_TRUE(img.Create(24, 14, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &pal));
    img.Fill(RGB(255, 255, 255));
    for (int y = 5; y <= 8; ++y)
        for (int x = 2; x <= 21; ++x) img.SetPixelColor(x, y, RGB(0, 0, 0));
    const RasterImage before = img;
    s.tool->m_mode = SToolTakeColBmp::kCentreLine;
    s.tool->m_placeOnImage = 0;
    s.Click(10, 6);
    const auto paths = s.Paths();
    ASSERT_FALSE(paths.empty());
    for (EPath* p : paths) {
        EXPECT_EQ(p->GetPenColor(), RGB(255, 255, 0));
        EXPECT_GE(BoundsOf(p).left, 3400 - 100);  // beside the image
    }
    EXPECT_TRUE(s.image->m_pImage->m_bitmap == before);
}

// The outlines that follow the centre lines walk the dark pixels the tracing
// left, never the light ones: on a picture of one thick stroke the click
// gives its centre line and the walk looks at a handful of pixels only.
TEST(VectorisingTool, CentreLinesThenOutlinesWalkOnlyTheDarkPixelsLeft)
{
    for (int depth : {1, 24}) {
        SCOPED_TRACE(depth);
        Scene s;
        RasterImage& img = s.image->m_pImage->m_bitmap;
        std::vector<RGBQUAD> pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        ASSERT_TRUE(img.Create(96, 56, depth, ColorOrder::BGR, VIEW_TOP_LEFT, depth == 1 ? &pal : nullptr));
        img.Fill(RGB(255, 255, 255));
        for (int y = 20; y <= 25; ++y)
            for (int x = 10; x <= 80; ++x) img.SetPixelColor(x, y, RGB(0, 0, 0));
        static int looks = 0;
        looks = 0;
        const auto saved = EBitmap::s_escapePressed;
        EBitmap::s_escapePressed = [] {
            ++looks;
            return false;
        };
        s.tool->m_mode = SToolTakeColBmp::kCentreLine;
        s.tool->m_placeOnImage = 1;
        s.Click(2, 5);
        EBitmap::s_escapePressed = saved;
        // The line's last pixel is all that is left dark: one short walk.
        EXPECT_LT(looks, 50);
        const auto paths = s.Paths();
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_TRUE(paths[0]->IsOpenPath());
        // Along the stroke's middle (rows 22 and 23 of the 56, 25 units each).
        const CRect b = BoundsOf(paths[0]);
        EXPECT_GE(ElemBottom(b), 2400 - 24 * 25);
        EXPECT_LE(ElemTop(b), 2400 - 22 * 25);
        EXPECT_GE(b.right - b.left, 50 * 25);
    }
}

}  // namespace vectorising_tool_test
