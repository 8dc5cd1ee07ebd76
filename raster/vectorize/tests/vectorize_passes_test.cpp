// The whole-image passes: the batch pass over a 1-bit and a colour picture,
// its cancel, and the outlining of the dark strokes of an 8-bit bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace vectorize_passes_test {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(200, 30, 30);
constexpr COLORREF kBlue = RGB(30, 40, 200);

struct PassScene {
    PassScene()
    {
        EnsureToolsRegistered();
        view = std::make_unique<SView>(&doc, &host);
        SetMapping(*view, 10.0, 0, 0, 1000, 500);
        tool.m_placeOnImage = 1;
    }
    // A picture of 40 x 40 pixels of 100 units on (1000, 1000)-(5000, 5000).
    EBitmap* AddImage(int bpp)
    {
        auto* image = new EBitmap;
        RasterImage& img = image->m_pImage->m_bitmap;
        std::vector<RGBQUAD> pal;
        if (bpp == 1) pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
        EXPECT_TRUE(img.Create(40, 40, bpp, ColorOrder::BGR, VIEW_TOP_LEFT, pal.empty() ? nullptr : &pal));
        img.SetResolution(100, 100);
        img.Fill(kWhite);
        image->SetPlacement(ElemRect(1000, 1000, 5000, 5000));
        doc.AddElement(image, false);
        return image;
    }
    static void Paint(EBitmap* image, int x0, int x1, int y0, int y1, COLORREF c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) image->m_pImage->m_bitmap.SetPixelColor(x, y, c);
    }
    std::vector<EPath*> Paths() const
    {
        std::vector<EPath*> out;
        for (SElem* e : doc.m_elements)
            if (!e->m_erased && e->IsPath()) out.push_back(static_cast<EPath*>(e));
        return out;
    }
    SDoc doc;
    RecordingHost host;
    std::unique_ptr<SView> view;
    SToolTakeColBmp tool;  // a tool object of the test's own (not the registered one)
};

CRect Box(SElem* e)
{
    CRect b;
    e->GetBounds(&b, FALSE);
    return b;
}

// Left and upper edges of pixel (column, row) over the image.
int DocX(int column) { return 1000 + column * 100; }
int DocY(int row) { return 5000 - row * 100; }

class CancelAt : public CProgressSink {
public:
    explicit CancelAt(int poll) : m_left(poll) {}
    void SetRange(int, int) override {}
    void StepIt() override {}
    bool PollCancel() override { return --m_left <= 0; }

private:
    int m_left;
};

}  // namespace

// A black square with a white hole on a 1-bit picture: the background goes,
// the square gives a black-pen outline filled black, the hole a later one
// filled white; one undo step; the image is left as it was.
TEST(VectorizePasses, BatchOverABiLevelPicture)
{
    PassScene s;
    EBitmap* image = s.AddImage(1);
    PassScene::Paint(image, 10, 29, 10, 29, kBlack);
    PassScene::Paint(image, 16, 23, 16, 23, kWhite);
    const RasterImage before = image->m_pImage->m_bitmap;
    const int steps = s.doc.m_undoStep;
    s.tool.VectorizeBitmap(true, s.view.get(), image);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetBrushColor(), kBlack);
    EXPECT_EQ(paths[0]->GetPenColor(), kBlack);
    EXPECT_EQ(paths[1]->GetBrushColor(), kWhite);
    for (EPath* p : paths) {
        EXPECT_TRUE(p->m_closed);
        EXPECT_TRUE(p->IsSelected());
    }
    // Along the outer edges of the border pixels.
    const CRect square = Box(paths[0]);
    EXPECT_NEAR(square.left, DocX(10), 1);
    EXPECT_NEAR(square.right, DocX(30), 1);
    EXPECT_NEAR(ElemTop(square), DocY(10), 1);
    EXPECT_NEAR(ElemBottom(square), DocY(30), 1);
    const CRect hole = Box(paths[1]);
    EXPECT_NEAR(hole.left, DocX(16), 1);
    EXPECT_NEAR(hole.right, DocX(24), 1);
    EXPECT_EQ(s.doc.m_undoStep, steps + 1);
    EXPECT_EQ(s.doc.GetUndoMenuText(), LoadStringId(2438));
    EXPECT_TRUE(image->m_pImage->m_bitmap == before);
    s.doc.Undo(s.view.get());
    EXPECT_TRUE(s.Paths().empty());
}

// Colour regions: borderless outlines filled with each colour, in the order
// the scan meets them; a region of the marker colour is taken as done.
TEST(VectorizePasses, BatchOverAColourPicture)
{
    PassScene s;
    EBitmap* image = s.AddImage(24);
    PassScene::Paint(image, 5, 14, 5, 24, kRed);
    PassScene::Paint(image, 20, 34, 10, 30, kBlue);
    PassScene::Paint(image, 5, 14, 28, 36, RGB(1, 0, 0));
    s.tool.VectorizeBitmap(false, s.view.get(), image);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetBrushColor(), kRed);
    EXPECT_EQ(paths[1]->GetBrushColor(), kBlue);
    for (EPath* p : paths) {
        EXPECT_EQ(p->GetPenStyle(), 5);
        EXPECT_EQ(p->GetBrushStyle(), 0);
        EXPECT_FALSE(p->IsSelected());
    }
    const CRect blue = Box(paths[1]);
    EXPECT_NEAR(blue.left, DocX(20), 1);
    EXPECT_NEAR(blue.right, DocX(35), 1);
    EXPECT_NEAR(ElemBottom(blue), DocY(31), 1);
    EXPECT_EQ(s.tool.m_cancel, 0);
}

// A rendered shape comes with a fringe of part-covered pixels along its
// sides: a grey strip one pixel thick beside each side of the red square.
// Such a strip has no body to cut and gives no outline; a grey bar two
// pixels thick is a shape of its own and keeps its outline.
TEST(VectorizePasses, BatchLeavesOutStripsOnePixelThick)
{
    constexpr COLORREF kGrey = RGB(128, 128, 128);
    PassScene s;
    EBitmap* image = s.AddImage(24);
    PassScene::Paint(image, 10, 29, 10, 29, kRed);
    PassScene::Paint(image, 10, 29, 9, 9, kGrey);    // above
    PassScene::Paint(image, 10, 29, 30, 30, kGrey);  // below
    PassScene::Paint(image, 9, 9, 10, 29, kGrey);    // left
    PassScene::Paint(image, 30, 30, 10, 29, kGrey);  // right
    PassScene::Paint(image, 5, 34, 34, 35, kGrey);   // a bar two pixels thick
    s.tool.VectorizeBitmap(false, s.view.get(), image);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetBrushColor(), kRed);
    const CRect square = Box(paths[0]);
    EXPECT_NEAR(square.left, DocX(10), 1);
    EXPECT_NEAR(square.right, DocX(30), 1);
    EXPECT_NEAR(ElemTop(square), DocY(10), 1);
    EXPECT_NEAR(ElemBottom(square), DocY(30), 1);
    EXPECT_EQ(paths[1]->GetBrushColor(), kGrey);
    const CRect bar = Box(paths[1]);
    EXPECT_NEAR(ElemTop(bar), DocY(34), 1);
    EXPECT_NEAR(ElemBottom(bar), DocY(36), 1);
}

// Cancelled from the progress window: nothing added, no undo step, and the
// cancel flag is cleared for the next pass.
TEST(VectorizePasses, CancelAddsNothing)
{
    for (int poll : {1, 3, 40}) {
        SCOPED_TRACE(poll);
        PassScene s;
        EBitmap* image = s.AddImage(24);
        PassScene::Paint(image, 5, 14, 5, 24, kRed);
        PassScene::Paint(image, 20, 34, 10, 30, kBlue);
        auto& progress = rastertool::GetHooks().progress;
        const auto saved = progress;
        progress = [poll](SView*, UINT) -> std::unique_ptr<CProgressSink> { return std::make_unique<CancelAt>(poll); };
        const int steps = s.doc.m_undoStep;
        s.tool.VectorizeBitmap(false, s.view.get(), image);
        progress = saved;
        EXPECT_TRUE(s.Paths().empty());
        EXPECT_EQ(s.doc.m_undoStep, steps);
        EXPECT_EQ(s.tool.m_cancel, 0);
    }
}

// A one-pixel diagonal stroke of an 8-bit bitmap: one yellow hollow open
// outline over its pixel corners; the stroke is whitened but for its last
// pixel, where the walk ended.
TEST(VectorizePasses, BlackStrokesBecomeYellowOutlines)
{
    PassScene s;
    RasterImage bmp;
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i) grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    ASSERT_TRUE(bmp.Create(30, 30, 8, ColorOrder::BGR, VIEW_TOP_LEFT, &grey));
    bmp.SetResolution(100, 100);
    bmp.Fill(kWhite);
    for (int i = 5; i <= 20; ++i) bmp.SetPixelColor(i, i, kBlack);
    s.tool.m_placeOnImage = 0;
    const CRect all = s.tool.OutlineBlackShapes(s.view.get(), bmp, 30, 30, 0, 0, 3000, 3000);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EPath* p = paths[0];
    EXPECT_EQ(p->GetPenColor(), RGB(255, 255, 0));
    EXPECT_EQ(p->GetBrushStyle(), 1);
    EXPECT_FALSE(p->m_closed);
    // Corners (6, 5) to (21, 20), beside the picture: x = 3000 + 100 column,
    // y = 3000 - 100 row (the union of the outlines as traced); the fitted
    // outline keeps within it, its staircase ends smoothed by at most a
    // pixel and a half.
    EXPECT_EQ(all.left, 3600);
    EXPECT_EQ(all.right, 5100);
    EXPECT_EQ(ElemBottom(all), 1000);
    EXPECT_EQ(ElemTop(all), 2500);
    const CRect b = Box(p);
    for (auto [got, traced] : {std::pair{b.left, all.left}, std::pair{b.right, all.right},
                               std::pair{ElemBottom(b), ElemBottom(all)}, std::pair{ElemTop(b), ElemTop(all)}})
        EXPECT_NEAR(got, traced, 150);
    for (int i = 5; i < 20; ++i) EXPECT_EQ(bmp.GetPixelColor(i, i) & 0xFFFFFF, kWhite) << i;
    EXPECT_EQ(bmp.GetPixelColor(20, 20) & 0xFFFFFF, kBlack);
}

// The whole-image click on a 1-bit picture: the outlines come from a copy
// enlarged four times (0.4 inch becomes 1.6) and keep their raw contour;
// the selection tool is current afterwards.  The white frame joins the
// background, which reaches every side and is left out: only the square
// and its hole are outlined.
TEST(VectorizePasses, WholeImageClickKeepsEveryRegion)
{
    PassScene s;
    EBitmap* image = s.AddImage(1);
    PassScene::Paint(image, 10, 29, 10, 29, kBlack);
    PassScene::Paint(image, 16, 23, 16, 23, kWhite);
    SToolTakeColBmp& tool = *static_cast<SToolTakeColBmp*>(FindTool(kToolColBmp));
    SetCurrentTool(s.view.get(), nullptr, kToolColBmp, FALSE);
    tool.m_wholeImage = 1;
    const CPoint p = s.view->DocToDev(2000, 2000);
    s.view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
    tool.m_wholeImage = 0;
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    const auto paths = s.Paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->GetBrushColor(), kBlack);
    EXPECT_EQ(paths[1]->GetBrushColor(), kWhite);
    for (EPath* path : paths) EXPECT_FALSE(path->m_tracedPoints.empty());
    EXPECT_NEAR(Box(paths[1]).left, DocX(16) + 4000, 30);
    // Beside the image (the profile's "VecOn" is 0): the square's left edge
    // is one image width to the right of its place, in quarter pixels.
    const CRect square = Box(paths[0]);
    EXPECT_NEAR(square.left, DocX(10) + 4000, 30);
    EXPECT_NEAR(square.right, DocX(30) + 4000, 30);
    EXPECT_NEAR(ElemTop(square), DocY(10), 30);
}

// The whole-image click beside every picture says that a click on a picture
// is wanted and leaves the tool waiting for one; the click on the picture
// then traces it (the new outlines selected, alone), makes the selection
// tool current and gives the status bar its idle prompt back.  A colour picture whose corner region is a shape,
// not a background reaching every side, keeps that shape.
TEST(VectorizePasses, WholeImageClickBesideThePictureWaitsForOne)
{
    PassScene s;
    EBitmap* image = s.AddImage(24);
    PassScene::Paint(image, 1, 12, 1, 12, kRed);  // holds pixel (1, 1)
    PassScene::Paint(image, 20, 34, 10, 30, kBlue);
    SToolTakeColBmp& tool = *static_cast<SToolTakeColBmp*>(FindTool(kToolColBmp));
    std::vector<UINT> prompts;
    rastertool::Hooks& hooks = rastertool::GetHooks();
    const auto savedPrompt = hooks.statusPrompt;
    hooks.statusPrompt = [&](UINT id) { prompts.push_back(id); };
    SetCurrentTool(s.view.get(), nullptr, kToolColBmp, FALSE);
    tool.m_wholeImage = 1;
    tool.ShowPrompt();
    ScopedMessageRecorder messages;
    const CPoint beside = s.view->DocToDev(7000, 2000);
    s.view->OnLButtonDown(MK_LBUTTON, beside.x, beside.y);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2682));
    EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
    EXPECT_TRUE(s.Paths().empty());

    SToolTakeColBmp::s_reduceColours = [](SView*, RasterImage&) { return true; };
    image->Select(1);
    const CPoint on = s.view->DocToDev(2000, 2000);
    s.view->OnLButtonDown(MK_LBUTTON, on.x, on.y);
    SToolTakeColBmp::s_reduceColours = nullptr;
    tool.m_wholeImage = 0;
    hooks.statusPrompt = savedPrompt;
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(GetCurrentToolId(), kToolSel);
    EXPECT_EQ(prompts, (std::vector<UINT>{2682, 57345}));
    // The red block holding the corner pixel is a shape, not a background:
    // it is outlined, and so is the blue one.
    std::set<COLORREF> fills;
    for (EPath* p : s.Paths()) fills.insert(p->GetBrushColor());
    // The outlines come selected, alone.
    for (EPath* p : s.Paths()) EXPECT_TRUE(p->IsSelected());
    EXPECT_FALSE(image->IsSelected());
    EXPECT_TRUE(fills.count(kRed));
    EXPECT_TRUE(fills.count(kBlue));
}

// A picture of more than two colours is traced only once a colour count was
// chosen; then every region but the background (met first, reaching every
// side) gets an outline with a pen of 30 units and a solid fill, and the
// yellow frame none.
TEST(VectorizePasses, WholeImageClickOnColoursWaitsForAColourCount)
{
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        PassScene s;
        EBitmap* image = s.AddImage(24);
        image->m_pImage->m_bitmap.SetResolution(10, 10);  // 4 inches: traced as it is
        PassScene::Paint(image, 5, 14, 5, 24, kRed);
        PassScene::Paint(image, 20, 34, 10, 30, kBlue);
        int asked = 0;
        SToolTakeColBmp::s_reduceColours = [&](SView*, RasterImage& img) {
            ++asked;
            EXPECT_EQ(img.Width(), 40);
            return chosen;
        };
        s.tool.VectorizeClickedBitmap(s.view.get(), s.view->DocToDev(2000, 2000).x, s.view->DocToDev(2000, 2000).y);
        SToolTakeColBmp::s_reduceColours = nullptr;
        EXPECT_EQ(asked, 1);
        const auto paths = s.Paths();
        if (!chosen) {
            EXPECT_TRUE(paths.empty());
            continue;
        }
        ASSERT_EQ(paths.size(), 2u);
        EXPECT_EQ(paths[0]->GetBrushColor(), kRed);
        EXPECT_EQ(paths[1]->GetBrushColor(), kBlue);
        EXPECT_EQ(paths[0]->GetPenWidth(), 30);
        EXPECT_EQ(paths[0]->GetBrushStyle(), 0);
    }
}

// A two-colour picture of any depth is traced as black and white: its
// darker colour becomes the shapes whatever the two colours are, so that
// two light colours (or two dark ones) stay apart.
TEST(VectorizePasses, WholeImageClickKeepsTwoColoursApart)
{
    struct Case {
        const char* name;
        COLORREF ground, shape;
    };
    const Case cases[] = {
        {"black on white", kWhite, kBlack},
        {"yellow on white", kWhite, RGB(255, 230, 0)},
        {"navy on blue", RGB(40, 40, 255), RGB(0, 0, 110)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassScene s;
        SToolTakeColBmp& tool = *static_cast<SToolTakeColBmp*>(FindTool(kToolColBmp));
        EBitmap* image = s.AddImage(24);
        image->m_pImage->m_bitmap.Fill(c.ground);
        PassScene::Paint(image, 10, 29, 10, 29, c.shape);
        SetCurrentTool(s.view.get(), nullptr, kToolColBmp, FALSE);
        tool.m_wholeImage = 1;
        const CPoint p = s.view->DocToDev(2000, 2000);
        s.view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
        tool.m_wholeImage = 0;
        const auto paths = s.Paths();
        ASSERT_EQ(paths.size(), 1u);
        const CRect square = Box(paths[0]);
        EXPECT_NEAR(square.left, DocX(10) + 4000, 30);
        EXPECT_NEAR(square.right, DocX(30) + 4000, 30);
        EXPECT_NEAR(ElemTop(square), DocY(10), 30);
        EXPECT_NEAR(ElemBottom(square), DocY(30) + 25, 30);
    }
}

namespace {

// The three whole-image passes over a 1-bit picture: the batch pass on the
// image, the click (outlines beside the picture, traced four times larger)
// fitting arcs, and the click fitting Bezier curves.
enum class Pass { Batch, Click, ClickBezier };

std::vector<EPath*> RunPass(PassScene& s, EBitmap* image, Pass pass)
{
    if (pass == Pass::Batch) {
        s.tool.VectorizeBitmap(false, s.view.get(), image);
    } else {
        SToolTakeColBmp& tool = *static_cast<SToolTakeColBmp*>(FindTool(kToolColBmp));
        SetCurrentTool(s.view.get(), nullptr, kToolColBmp, FALSE);
        tool.m_wholeImage = 1;
        tool.m_bezier = pass == Pass::ClickBezier ? 1 : 0;
        const CPoint p = s.view->DocToDev(2000, 2000);
        s.view->OnLButtonDown(MK_LBUTTON, p.x, p.y);
        tool.m_wholeImage = 0;
        tool.m_bezier = 0;
    }
    std::vector<EPath*> black;
    for (EPath* path : s.Paths())
        if (path->GetBrushColor() == kBlack) black.push_back(path);
    return black;
}

// Where the batch pass puts its outlines (on the picture) and where the
// click puts them (one picture width to the right).
int Shift(Pass pass) { return pass == Pass::Batch ? 0 : 4000; }

}  // namespace

// A square over pixel columns 7..26 and rows 12..31 covers the picture from
// the left edge of column 7 to the right edge of column 26 (the left edge
// of column 27), and likewise down to the lower edge of row 31: the passes
// fitting lines and arcs outline it along those pixel edges, to the unit;
// Bezier curves swing out a little at the corners, within a pixel.
TEST(VectorizePasses, OutlinesFollowPixelEdges)
{
    for (Pass pass : {Pass::Batch, Pass::Click, Pass::ClickBezier}) {
        SCOPED_TRACE(static_cast<int>(pass));
        PassScene s;
        EBitmap* image = s.AddImage(1);
        PassScene::Paint(image, 7, 26, 12, 31, kBlack);
        const auto black = RunPass(s, image, pass);
        ASSERT_EQ(black.size(), 1u);
        const int slack = pass == Pass::ClickBezier ? 100 : 0;
        const CRect box = Box(black[0]);
        EXPECT_NEAR(box.left, DocX(7) + Shift(pass), slack);
        EXPECT_NEAR(box.right, DocX(27) + Shift(pass), slack);
        EXPECT_NEAR(ElemTop(box), DocY(12), slack);
        EXPECT_NEAR(ElemBottom(box), DocY(32), slack);
        const double square = 20.0 * 100 * 20 * 100;
        double area = 0, perimeter = 0;
        black[0]->MeasureArea(area, perimeter);
        EXPECT_NEAR(std::abs(area), square, square * (pass == Pass::ClickBezier ? 0.05 : 0.001));
    }
}

// Two triangles of 120 pixels each that meet only at one pixel corner (the
// crossing of a star's edges): each pass keeps both, each with its own
// area (the fitted slope cuts or adds a little of each step, and the sharp
// tips are blunted).
TEST(VectorizePasses, RegionsMeetingAtACornerAreBothKept)
{
    const double pixels = 120.0 * 100 * 100;
    for (Pass pass : {Pass::Batch, Pass::Click, Pass::ClickBezier}) {
        SCOPED_TRACE(static_cast<int>(pass));
        PassScene s;
        EBitmap* image = s.AddImage(1);
        for (int y = 5; y <= 19; ++y) PassScene::Paint(image, y, 19, y, y, kBlack);
        for (int y = 20; y <= 34; ++y) PassScene::Paint(image, 20, y, y, y, kBlack);
        const auto black = RunPass(s, image, pass);
        ASSERT_EQ(black.size(), 2u);
        for (EPath* path : black) {
            double area = 0, perimeter = 0;
            path->MeasureArea(area, perimeter);
            EXPECT_NEAR(std::abs(area), pixels, pixels * 0.1);
        }
        // The upper triangle on the left, its square corner at the top
        // right; the lower one on the right, its square corner at the
        // bottom left (Bezier curves within a pixel).
        const int slack = pass == Pass::ClickBezier ? 100 : 10;
        EXPECT_NEAR(Box(black[0]).right, DocX(20) + Shift(pass), slack);
        EXPECT_NEAR(ElemTop(Box(black[0])), DocY(5), slack);
        EXPECT_NEAR(Box(black[1]).left, DocX(20) + Shift(pass), slack);
        EXPECT_NEAR(ElemBottom(Box(black[1])), DocY(35), slack);
        EXPECT_LE(Box(black[0]).left, DocX(6) + Shift(pass));
        EXPECT_GE(Box(black[1]).right, DocX(34) + Shift(pass));
    }
}

// A shape against the picture's upper left corner, the picture traced
// enlarged a little (its first row and column then lie wholly under the
// scan's frame) or four times (partly): the shape is outlined either way,
// within a pixel of its own edges, its square corner kept; the paper, no
// background since the shape holds the corner, is outlined over the whole
// picture, the frame it joins included.
TEST(VectorizePasses, WholeImageClickOutlinesAShapeAgainstTheCorner)
{
    for (int dpi : {12, 100}) {
        SCOPED_TRACE(dpi);
        PassScene s;
        EBitmap* image = s.AddImage(1);
        image->m_pImage->m_bitmap.SetResolution(dpi, dpi);
        PassScene::Paint(image, 0, 19, 0, 14, kBlack);
        const auto black = RunPass(s, image, Pass::Click);
        ASSERT_EQ(black.size(), 1u);
        const CRect box = Box(black[0]);
        EXPECT_NEAR(box.left, DocX(0) + 4000, 100);
        EXPECT_NEAR(box.right, DocX(20) + 4000, 100);
        EXPECT_NEAR(ElemTop(box), DocY(0), 100);
        EXPECT_NEAR(ElemBottom(box), DocY(15), 100);
        // The lower right corner square: the outline passes through it.
        bool corner = false;
        for (CPoint p : black[0]->m_points) corner = corner || (p.x == DocX(20) + 4000 && p.y == DocY(15));
        EXPECT_TRUE(corner);
        std::vector<EPath*> paper;
        for (EPath* p : s.Paths())
            if (p->GetBrushColor() == kWhite) paper.push_back(p);
        ASSERT_EQ(paper.size(), 1u);
        const CRect all = Box(paper[0]);
        EXPECT_NEAR(all.left, DocX(0) + 4000, 100);
        EXPECT_NEAR(all.right, DocX(40) + 4000, 100);
        EXPECT_NEAR(ElemTop(all), DocY(0), 100);
        EXPECT_NEAR(ElemBottom(all), DocY(40), 100);
    }
}

}  // namespace vectorize_passes_test
