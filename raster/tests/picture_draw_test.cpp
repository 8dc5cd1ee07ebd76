// Groups drawn on screen and into images: masks clip what follows them,
// compound groups fill by their rule, hit tests, the EPS and Illustrator
// bodies and the size label.
#include "elements/display_settings.h"
#include "platform/gfx/recording_dc.h"
#include "raster/raster_settings.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_draw_test {

namespace {

class TextSink : public ElemTextOutput {
public:
    std::string text;
    void WriteString(const CString& s) override { text += s.str(); }
};

// A screen of 800 x 600 pixels at 100 units per pixel, white.
struct Screen {
    RasterTestView view;
    RasterImage image;
    Screen()
    {
        image.Create(800, 600, 24);
        image.Fill(RGB(255, 255, 255));
    }
    void Draw(SElem& e)
    {
        auto dc = image.CreateDC();
        e.Draw(&view, dc.get(), 0, 0, 800, 600, R2_COPYPEN);
    }
    // Colour at document point (x, y).
    COLORREF At(int x, int y)
    {
        const CPoint d = view.DocToDev(x, y);
        return image.GetPixelColor(d.x, d.y);
    }
};

void SetMask(EPicture& g, int index)
{
    auto* s = static_cast<EShape*>(g.GetAt(index));
    s->m_mask = 1;
}

}  // namespace

// [mask, A, B]: what follows the mask is clipped to it; the mask is not drawn.
TEST(PictureDraw, MasksClipTheFollowingChildren)
{
    EPicture g(0);
    auto mask = MakeRectPath(0, 0, 20000, 20000, RGB(255, 0, 255));
    auto a = MakeRectPath(0, 0, 40000, 10000, RGB(255, 0, 0));
    auto img = MakeBitmap(MakePicture(24, 40, 10, 10, 10));  // 4 x 1 inch
    img->m_pImage->m_bitmap.Fill(RGB(0, 0, 255));
    img->Move(0, 0, 0, 30000);
    g.AddElement(mask.get(), nullptr);
    g.AddElement(a.get(), nullptr);
    g.AddElement(img.get(), nullptr);
    SetMask(g, 0);
    g.RecalcBounds(1);
    Screen s;
    s.Draw(g);
    EXPECT_EQ(s.At(5000, 5000), RGB(255, 0, 0)) << "inside the mask";
    EXPECT_EQ(s.At(30000, 5000), RGB(255, 255, 255)) << "outside the mask";
    EXPECT_EQ(s.At(5000, 15000), RGB(255, 255, 255)) << "the mask itself is not drawn";
    EXPECT_EQ(s.At(10000, 35000), RGB(255, 255, 255)) << "the image is clipped too";
    // No child keeps a pointer to the call's clip.
    for (int i = 0; i < g.GetCount(); ++i) EXPECT_EQ(g.GetAt(i)->m_clipRegion, nullptr);

    // A mask followed by a non-path leaves the area unclipped.
    EPicture h(0);
    h.AddElement(mask.get(), nullptr);
    h.AddElement(img.get(), nullptr);
    h.AddElement(a.get(), nullptr);
    SetMask(h, 0);
    Screen s2;
    s2.Draw(h);
    EXPECT_EQ(s2.At(30000, 5000), RGB(255, 0, 0));
    EXPECT_EQ(s2.At(30000, 35000), RGB(0, 0, 255));
    // A mask as the last child: nothing drawn of it.
    EPicture last(0);
    last.AddElement(a.get(), nullptr);
    last.AddElement(mask.get(), nullptr);
    SetMask(last, 1);
    Screen s3;
    s3.Draw(last);
    EXPECT_EQ(s3.At(30000, 5000), RGB(255, 0, 0));
    EXPECT_EQ(s3.At(5000, 15000), RGB(255, 255, 255));
}

// Two overlapping squares: the even-odd group leaves a hole, the winding
// group fills it; on screen and in a silhouette.
TEST(PictureDraw, CompoundGroupsFillByTheirRule)
{
    for (int kind : {1, 2}) {
        EPicture g(kind);
        auto outer = MakeRectPath(0, 0, 30000, 30000, RGB(0, 128, 0));
        auto inner = MakeRectPath(10000, 10000, 20000, 20000, RGB(0, 128, 0));
        g.AddElement(outer.get(), nullptr);
        g.AddElement(inner.get(), nullptr);
        g.RecalcBounds(1);
        Screen s;
        s.Draw(g);
        EXPECT_EQ(s.At(5000, 5000), RGB(0, 128, 0)) << kind;
        EXPECT_EQ(s.At(15000, 15000), kind == 1 ? RGB(255, 255, 255) : RGB(0, 128, 0)) << kind;
        // Hit test follows the same rule.
        const CPoint hole = s.view.DocToDev(15000, 15000);
        EXPECT_EQ(g.HitTest(&s.view, hole.x, hole.y, 0) != 0, kind == 2);
        const CPoint ring = s.view.DocToDev(5000, 5000);
        EXPECT_TRUE(g.HitTest(&s.view, ring.x, ring.y, 0));
        if (kind == 1) {
            RasterImage sil;
            ASSERT_TRUE(g.RenderToBitmap(&sil, RGB(255, 255, 255), 0, 0, 30, 30, 0, 0, 30, 30, 0, 0, 0, nullptr));
            EXPECT_EQ(sil.GetPixelColor(3, 15), RGB(255, 255, 255));
            EXPECT_EQ(sil.GetPixelColor(15, 15), RGB(0, 0, 0)) << "the silhouette has a hole";
        }
    }
}

TEST(PictureDraw, HitOutsideTheStoredBoundsIsNoHit)
{
    RasterTestView view;
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 10000, 10000);
    g.AddElement(a.get(), nullptr);
    g.RecalcBounds(1);
    const CPoint in = view.DocToDev(5000, 5000);
    EXPECT_TRUE(g.HitTest(&view, in.x, in.y, 0));
    const CPoint out = view.DocToDev(10500, 5000);  // within the child's own margin
    EXPECT_FALSE(g.HitTest(&view, out.x, out.y, 0));
}

// Drawing into an image leaves the group as it was, empty groups included.
TEST(PictureDraw, RenderingIntoAnImageChangesNothing)
{
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 1000, 1000, RGB(255, 0, 0));
    g.AddElement(a.get(), nullptr);
    g.AdoptElement(new EPicture(0));
    g.RecalcBounds(1);
    RasterImage page;
    page.SetResolution(100, 100);
    page.Create(20, 20, 24);
    page.Fill(RGB(255, 255, 255));
    SRenderRecord rec;
    rec.bitmap = &page;
    rec.left = 0;
    rec.top = 0;
    rec.right = 2000;
    rec.bottom = 2000;
    EXPECT_TRUE(g.DrawInBitmapDC(rec));
    EXPECT_EQ(g.GetCount(), 2);
    EXPECT_EQ(page.GetPixelColor(5, 15), RGB(255, 0, 0));
    EXPECT_EQ(page.GetPixelColor(15, 5), RGB(255, 255, 255));
}

TEST(PictureDraw, PostScriptBodies)
{
    // The group's markers round the path's own Illustrator body.
    struct Case {
        int kind;
        const char* open;
        const char* close;
    };
    const Case cases[] = {{0, "u\n", "U\n"}, {1, "1 XR\n*u\n", "*U\n"}, {2, "0 XR\n*u\n", "*U\n"}};
    for (const Case& c : cases) {
        EPicture g(c.kind);
        auto p = MakeRectPath(0, 0, 10, 10);
        TextSink body;
        p->WriteAI(&body, nullptr);
        ASSERT_NE(body.text.find(" m\n"), std::string::npos);
        g.AddElement(p.get(), nullptr);
        TextSink ai;
        g.WriteAI(&ai, nullptr);
        EXPECT_EQ(ai.text, std::string(c.open) + body.text + c.close) << c.kind;
    }
    // A kind-1 group of three paths: "n", two paths unpainted, the last
    // painted with the even-odd rule. Images in groups write their image.
    EPicture g(1);
    auto p = MakeRectPath(0, 0, 10, 10);
    for (int i = 0; i < 3; ++i) g.AddElement(p.get(), nullptr);
    TextSink eps;
    g.WriteEPS(&eps, 1);
    EXPECT_EQ(eps.text.substr(0, 2), "n\n");
    EPicture withImage(0);
    auto img = MakeBitmap(MakePicture(24, 2, 2));
    withImage.AddElement(img.get(), nullptr);
    TextSink eps2;
    withImage.WriteEPS(&eps2, 1);
    EXPECT_NE(eps2.text.find("colorimage"), std::string::npos);
}

TEST(PictureDraw, SizeLabelUnderThePrintedGroup)
{
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 25400, 10000);
    g.AddElement(a.get(), nullptr);
    g.RecalcBounds(1);
    g.m_secondRect = ElemRect(0, 0, 25400, 10000);
    const int unit = g_displayUnit;
    g_displayUnit = 0;  // cm
    const double factor = PrinterUnitsPerPixel;
    PrinterUnitsPerPixel = 10.0;
    g_printSizeLabels = true;
    CRecordingDC dc;
    dc.SetPrinting(true);
    g.DrawPrintable(&dc, 10.0, ElemRect(0, 0, 100000, 100000));
    g_printSizeLabels = false;
    PrinterUnitsPerPixel = factor;
    g_displayUnit = unit;
    const auto texts = dc.CallsNamed("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, std::string("( X: 0.00 , Y: 0.00 ) ") + LoadStringId(2699).str() + "cm <-- " +
                                 LoadStringId(2461).str() + "6.45  -->");
    EXPECT_EQ(texts[0].args[0], 0);
    EXPECT_EQ(texts[0].args[1], -10);
}

// A plain group's silhouette is the union of its children's.
TEST(PictureDraw, PlainGroupSilhouetteUnitesItsChildren)
{
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 10000, 10000);
    auto b = MakeRectPath(20000, 0, 30000, 10000);
    g.AddElement(a.get(), nullptr);
    g.AddElement(b.get(), nullptr);
    g.RecalcBounds(1);
    RasterImage sil;
    ASSERT_TRUE(g.RenderToBitmap(&sil, RGB(255, 255, 255), 0, 0, 30, 10, 0, 0, 30, 10, 0, 0, 0, nullptr));
    EXPECT_EQ(sil.GetPixelColor(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(sil.GetPixelColor(25, 5), RGB(255, 255, 255));
    EXPECT_EQ(sil.GetPixelColor(15, 5), RGB(0, 0, 0));
}

// The distortion edit keeps a copy of the group and puts it back on reset.
TEST(PictureDraw, DistortionBeginAndReset)
{
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 1000, 1000);
    g.AddElement(a.get(), nullptr);
    g.RecalcBounds(1);
    g.BeginDistortion(0, 0, 0);
    ASSERT_EQ(g.m_distortionResults.size(), 1u);
    EXPECT_TRUE(g.IsSelected());
    EXPECT_TRUE(g.GetAt(0)->m_erased);
    g.ResetDistortion();
    EXPECT_TRUE(g.m_distortionResults.empty());
    ASSERT_EQ(g.GetCount(), 1);
    EXPECT_FALSE(g.GetAt(0)->m_erased);
    CRect r;
    g.GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 1000, 1000));
}

}  // namespace picture_draw_test
