// The document's drawing passes: cull margin, erased elements, order,
// numbering, pass kinds, marker colours, the printable pass, the selection
// rendered into an image, and a picture of a small document compared with a
// stored reference.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "color/gradient.h"
#include "document/doc.h"
#include "document/draw_pass.h"
#include "document/draw_pass_hooks.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"
#include "platform/strings.h"

namespace {

// 10 document units per pixel, origin 0, client 800 x 600, y flipped.
class PassView : public DocView {
public:
    // Document units per device pixel. DocToDev divides by it and DevToDoc multiplies by it, so a
    // test can change it freely before drawing.
    double scale = 10.0;
    int width = 800, height = 600;
    bool numbers = false;

    CPoint DocToDev(int x, int y) const override
    {
        // Floor, not a plain cast, so that coordinates left of the origin round down: x = -1 gives
        // pixel -1, where a cast would give 0. The height turns y over: y = 5100 gives 600 - 510 =
        // 90.
        return CPoint(static_cast<int>(std::floor(x / scale)), height - static_cast<int>(std::floor(y / scale)));
    }
    CRect DocToDevRect(int l, int b, int r, int t) const override
    {
        // The lower left document corner goes into left/top and the upper right one into
        // right/bottom. As y is flipped, the result has top greater than bottom: document y
        // 5000..6000 becomes top 100, bottom 0.
        const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
        return CRect(a.x, a.y, c.x, c.y);
    }
    void InvalidateArea(const CRect*, BOOL) override {}
    double ToDisplayUnit(double d) const override { return d; }
    CPoint DevToDoc(int x, int y) const override
    {
        // The inverse of DocToDev up to rounding: pixel (0, 100) is document (0, 5000) at the
        // default size and scale.
        return CPoint(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor((height - y) * scale)));
    }
    CRect DevToDocRect(const CRect& d) const override
    {
        // The device bottom is the document's lower edge, so the corners are picked crosswise.
        // Client (0, 0)-(100, 100) comes out as x 0..1000, y 5000..6000, the area the culling test
        // relies on.
        const CPoint a = DevToDoc(d.left, d.bottom), c = DevToDoc(d.right, d.top);
        return ElemRect(a.x, a.y, c.x, c.y);
    }
    CRect GetVisibleArea() const override { return CRect(0, 0, width, height); }
    double DocUnitsPerPixel() const override { return scale; }
    CRect VisibleDeviceArea() const override { return GetVisibleArea(); }
    void DocToDevAffine(double m[6]) const override
    {
        // The same mapping as DocToDev but without the floor: x is scaled by 1/scale, y by
        // -1/scale and then moved down by the height. The two must stay in step, or shapes drawn
        // through the matrix would shift against points mapped one by one.
        m[0] = 1.0 / scale;
        m[1] = m[2] = 0.0;
        m[3] = -1.0 / scale;
        m[4] = 0.0;
        m[5] = height;
    }
    CSize ClientSize() const override { return CSize(width, height); }
    bool StartNumbersShown() const override { return numbers; }
};

// An element that logs what is asked of it.
class Probe : public SElem {
public:
    // The log is borrowed, not owned, and several probes write to the same one, so its lines show
    // the order of the calls across elements.
    Probe(std::string name, int l, int b, int r, int t, std::vector<std::string>* log)
        : SElem(l, b, r, t), m_name(std::move(name)), m_log(log)
    {
    }
    void Draw(ElemView*, CDC* dc, int, int, int, int, int rop) override
    {
        // Logs the raster operation twice, first as set in the context and then as passed in the
        // argument. A line ending in 13/13 shows that the pass both selected R2_COPYPEN and handed
        // it on.
        m_log->push_back("draw " + m_name + " rop=" + std::to_string(dc->GetROP2()) + "/" + std::to_string(rop));
    }
    void DrawPrintable(CDC*, double scale, CRect) override
    {
        // The scale is cut to a whole number to keep the expected text simple, so tests should use
        // whole scales.
        m_log->push_back("print " + m_name + " scale=" + std::to_string(static_cast<int>(scale)));
    }
    BOOL DrawInBitmapDC(SRenderRecord rec) override
    {
        // PrintingInProgress is read at the moment of the call. This is how a test sees that the
        // flag was up while drawing even if it is down again afterwards.
        m_log->push_back("bitmap " + m_name + " hq=" + std::to_string(PrintingInProgress ? 1 : 0) +
                         " rect=" + std::to_string(rec.left) + "," + std::to_string(rec.top) + "," +
                         std::to_string(rec.right) + "," + std::to_string(rec.bottom) +
                         (rec.dc ? " dc" : " nodc"));
        return 1;
    }
    // The lower left corner of the bounds. The start number test expects its labels at this point.
    CPoint GetStartPoint() override { return CPoint(ElemLeft(m_bounds), ElemBottom(m_bounds)); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Holds a document whose elements are probes. Members are destroyed in reverse order, so the
// probes go before the log they point to, and the document goes last.
struct Fixture : public ::testing::Test {
    void TearDown() override
    {
        // Must happen before the members are destroyed: the document outlives the probes by its
        // place in the class and would otherwise still list freed elements.
        doc.m_elements.clear();  // the probes below live in the fixture
        // The flag, the parts rule and the context opener are global. Resetting them here keeps a
        // test that changed them, or stopped early at an ASSERT, from affecting the next one.
        PrintingInProgress = false;
        SetRenderPartsRule(nullptr);
        SetExportDcOpener(nullptr);
    }
    // Appends, so the order of the calls is the drawing order. The returned pointer lets a test
    // set flags such as m_erased on the same line.
    Probe* Add(const std::string& name, int l, int b, int r, int t)
    {
        // Each probe is allocated on its own, so the raw pointers in the document stay valid when
        // this vector grows.
        probes.push_back(std::make_unique<Probe>(name, l, b, r, t, &log));
        doc.m_elements.push_back(probes.back().get());
        return probes.back().get();
    }
    SDoc doc;
    PassView view;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Probe>> probes;
};

// A progress bar that counts its steps and can cancel after a chosen number of them.
class Progress : public RenderProgress {
public:
    // Negative means no cancel. With 1 the first step passes and the second reads as cancelled,
    // because Cancelled compares steps > cancelAfter.
    int cancelAfter = -1;
    int steps = 0;
    int high = 0;
    void SetRange(int, int h) override { high = h; }
    void StepIt() override { ++steps; }
    bool Cancelled() const override { return cancelAfter >= 0 && steps > cancelAfter; }
};

// Collects the logged errors so that a test can compare their text.
class RecordingApp : public DocApp {
public:
    std::vector<std::string> errors;
    void LogError(const CString& message) override { errors.push_back(message.GetString()); }
};

}  // namespace

// ---------------------------------------------------------------------------
// The screen pass

TEST_F(Fixture, CullMarginOrderAndErasedElements)
{
    // Painted area: client (0, 0)-(100, 100) is document x 0..1000, y 5000..6000.
    Add("inside", 100, 5100, 200, 5200);
    Add("oneUnitLeft", -300, 5100, -1, 5200);       // 1 unit outside: drawn
    // Together with the element one unit out, this pins the cull margin from both sides: a gap of
    // 1 unit is still painted, a gap of 3 is not.
    Add("threeUnitsLeft", -300, 5100, -3, 5200);    // 3 units outside: culled
    Add("erased", 100, 5100, 200, 5200)->m_erased = 1;
    Add("oneUnitAbove", 100, 6001, 200, 6100);
    Add("last", 900, 5900, 1200, 6200);
    CRecordingDC dc;
    // Set to something other than the R2_COPYPEN passed below. If both were the same, a pass that
    // forgot to restore the context's mode would go unnoticed.
    dc.SetROP2(R2_NOTXORPEN);
    // The answer is 0 because the count covers start numbers, which are switched off here, and not
    // drawn elements: four are drawn.
    EXPECT_EQ(DrawElementRange(doc, nullptr, nullptr, &view, &dc, CRect(0, 0, 100, 100), doc.m_elements, R2_COPYPEN),
              0);
    EXPECT_EQ(log, (std::vector<std::string>{"draw inside rop=13/13", "draw oneUnitLeft rop=13/13",
                                             "draw oneUnitAbove rop=13/13", "draw last rop=13/13"}));
    EXPECT_EQ(dc.GetROP2(), R2_NOTXORPEN);  // restored
}

TEST_F(Fixture, WalkBoundsFromFirstAndBeforeStop)
{
    // The three probes share one place inside the painted area, so culling plays no part and the
    // outcome depends on the bounds of the walk alone.
    Probe* a = Add("a", 10, 5010, 20, 5020);
    Probe* b = Add("b", 10, 5010, 20, 5020);
    Probe* c = Add("c", 10, 5010, 20, 5020);
    // Never added to the document. It stands for a bound that is not in the list, which has to
    // leave the walk unbounded.
    Probe stranger("x", 0, 0, 1, 1, &log);
    struct Case {
        // Drawing begins with this element, itself included; null begins at the front of the list.
        SElem* first;
        // Without a first element, drawing ends before this one, so stopping at a draws nothing.
        // With both bounds given, as in the case a and c, the stop has no effect and c is drawn as
        // well.
        SElem* stop;
        std::vector<std::string> drawn;
    } cases[] = {
        {b, nullptr, {"b", "c"}}, {nullptr, b, {"a"}},        {a, c, {"a", "b", "c"}},
        {&stranger, nullptr, {"a", "b", "c"}}, {nullptr, &stranger, {"a", "b", "c"}}, {nullptr, a, {}},
    };
    for (const Case& k : cases) {
        log.clear();
        CRecordingDC dc;
        DrawElementRange(doc, k.first, k.stop, &view, &dc, CRect(0, 0, 100, 100), doc.m_elements, R2_COPYPEN);
        std::vector<std::string> names;
        // A log line reads "draw b rop=...", so the one-letter name is the character after the
        // five of "draw ".
        for (const std::string& l : log) names.push_back(l.substr(5, 1));
        EXPECT_EQ(names, k.drawn);
    }
}

TEST_F(Fixture, StartNumbersInListOrder)
{
    view.numbers = true;
    Add("a", 100, 1000, 200, 1100);
    // An erased element uses up no number: the next live one is labelled 2, not 3.
    Add("gone", 300, 1000, 400, 1100)->m_erased = 1;
    Add("b", 500, 2000, 600, 2100);
    Add("far", 50000, 50000, 50100, 50100);  // numbered though not drawn
    CRecordingDC dc;
    // The rectangle covers document x 0..1000 and y 0..6000, so a and b are inside it and far is
    // not.
    const int n = DrawElementRange(doc, nullptr, nullptr, &view, &dc, CRect(0, 0, 100, 600), doc.m_elements,
                                   R2_COPYPEN);
    EXPECT_EQ(n, 3);
    ASSERT_EQ(doc.m_workPoints.size(), 3u);
    const auto texts = dc.CallsNamed("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    // The label sits at the element's start point: document (100, 1000) is pixel x 10, y 600 - 100
    // = 500.
    EXPECT_EQ(texts[0].str(), "TextOut(10,500,\"1\")");
    EXPECT_EQ(texts[1].str(), "TextOut(50,400,\"2\")");
    // The text alone is compared, as this label lands far off the client area, at pixel (5000,
    // -4400) by the view's mapping.
    EXPECT_EQ(texts[2].text, "3");
}

TEST_F(Fixture, NullContextCollectsNothing)
{
    view.numbers = true;
    Add("a", 100, 1000, 200, 1100);
    // A leftover point from an earlier pass. It has to be gone afterwards even though there is no
    // context to draw on, otherwise stale numbers could be used later.
    doc.m_workPoints = {CPoint(1, 1)};
    EXPECT_EQ(DrawElementRange(doc, nullptr, nullptr, &view, nullptr, CRect(0, 0, 100, 100), doc.m_elements, 13), 0);
    EXPECT_EQ(DrawListRange(doc, 2, nullptr, nullptr, &view, nullptr, CRect(0, 0, 100, 100), doc.m_elements, 13), 0);
    EXPECT_TRUE(doc.m_workPoints.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, PassKinds)
{
    Add("a", 10, 5010, 20, 5020);
    // The one selected element, in the middle of the list. It divides the list into the part below
    // the selection and the part from the selection upwards.
    Add("b", 10, 5010, 20, 5020)->m_selected = 1;
    Add("c", 10, 5010, 20, 5020);
    struct Case {
        int kind;
        // Kind 2 draws from the first selected element to the end, so c comes along though it is
        // not selected: it lies above b and has to be repainted over it. Kind 1 draws what lies
        // before b. Kind 0 and the unknown kind 7 draw the whole list.
        std::vector<std::string> drawn;
    } cases[] = {{2, {"b", "c"}}, {1, {"a"}}, {0, {"a", "b", "c"}}, {7, {"a", "b", "c"}}};
    for (const Case& k : cases) {
        log.clear();
        CRecordingDC dc;
        DrawListRange(doc, k.kind, nullptr, nullptr, &view, &dc, CRect(0, 0, 100, 100), doc.m_elements, R2_COPYPEN);
        std::vector<std::string> names;
        for (const std::string& l : log) names.push_back(l.substr(5, 1));
        EXPECT_EQ(names, k.drawn) << k.kind;
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    }
    // Nothing selected: pass kind 2 draws nothing.
    doc.m_elements.front()->m_selected = 0;
    // With no selection there is no element for kind 2 to start from, which must mean an empty
    // pass and not a full one.
    for (SElem* e : doc.m_elements) e->m_selected = 0;
    log.clear();
    CRecordingDC dc;
    DrawListRange(doc, 2, nullptr, nullptr, &view, &dc, CRect(0, 0, 100, 100), doc.m_elements, R2_COPYPEN);
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, MarkerColours)
{
    doc.m_markers = {CPoint(1000, 1000), CPoint(2000, 2000), CPoint(3000, 3000)};
    struct Case {
        // The current marker counts from one: 1 highlights index 0 and 3 highlights index 2. With
        // 0 the highlight goes to the last marker, and with -1 no marker has it.
        int current;
        int highlighted;
    } cases[] = {{0, 2}, {1, 0}, {3, 2}, {-1, -1}};
    for (const Case& k : cases) {
        doc.m_currentMarker = k.current;
        CRecordingDC dc;
        // The rectangle is empty and the three markers are drawn all the same, so this pass does
        // not cull by it.
        DrawMarkers(doc, &view, &dc, CRect(), R2_COPYPEN);
        std::vector<std::string> pens;
        for (const DCCall& c : dc.CallsNamed("SelectObject"))
            if (c.text.rfind("pen", 0) == 0 && c.text.find("width=1") != std::string::npos) pens.push_back(c.text);
        ASSERT_EQ(pens.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            // The colour 0x80 is dark red, since the low byte of a COLORREF is red. It must be
            // followed by a blank or end the text, so that a longer value that merely begins with
            // 0x80 does not count.
            const bool red = pens[i].find("color=0x80 ") != std::string::npos ||
                             pens[i].substr(pens[i].size() - 4) == "0x80";
            EXPECT_EQ(red, i == k.highlighted) << k.current << " " << pens[i];
        }
        const auto ellipses = dc.CallsNamed("Ellipse");
        ASSERT_EQ(ellipses.size(), 3u);
        // The first marker at document (1000, 1000) is pixel (100, 500), and the circle reaches 5
        // pixels to each side.
        EXPECT_EQ(ellipses[0].args, (std::vector<long long>{95, 495, 105, 505}));
        // Two lines for each of the three markers.
        EXPECT_EQ(dc.Count("LineTo"), 6u);
    }
}

// ---------------------------------------------------------------------------
// Printing and bitmaps

TEST_F(Fixture, PrintablePassSkipsErasedAndUnprintable)
{
    const double saved = g_drawScale;
    // A global that the printable pass hands to the elements as their scale. It is saved and put
    // back, because later tests in the same program would see it too.
    g_drawScale = 25.0;
    Add("in", 100, 100, 200, 200);
    Add("unprintable", 100, 100, 200, 200)->m_printable = 0;
    Add("erased", 100, 100, 200, 200)->m_erased = 1;
    Add("outside", 5000, 5000, 6000, 6000);
    CRecordingDC dc;
    // Of the four elements one is live, printable and within the rectangle. The second call,
    // without a context, must add nothing to the log.
    DrawElementsInRect(doc, &dc, ElemRect(0, 0, 1000, 1000));
    DrawElementsInRect(doc, nullptr, ElemRect(0, 0, 1000, 1000));
    EXPECT_EQ(log, (std::vector<std::string>{"print in scale=25"}));
    g_drawScale = saved;
}

TEST_F(Fixture, SelectionRendering)
{
    RasterImage img;
    ASSERT_TRUE(img.Create(50, 50, 24));
    // Nothing selected, not printing: nothing to draw.
    Add("a", 0, 0, 100, 100);
    Add("b", 0, 0, 100, 100)->m_selected = 1;
    Add("c", 0, 0, 100, 100)->m_selected = 1;
    doc.m_elements.back()->m_erased = 1;
    // Of the two selected elements one is erased, so b alone is drawn. The log shows hq=1 although
    // the flag was down before the call: rendering raises PrintingInProgress for its duration and
    // lowers it again.
    EXPECT_EQ(RenderSelectionBitmap(doc, nullptr, &img, 0, 0, 1000, 1000, 0, 0), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"bitmap b hq=1 rect=0,0,1000,1000 dc"}));
    EXPECT_FALSE(PrintingInProgress);

    // During printing every live element is drawn and the flag stays set.
    log.clear();
    PrintingInProgress = true;
    // While printing, the selection no longer matters: a and b are drawn, and the erased c is
    // still left out. A flag that was already up has to stay up, since the caller's print job is
    // still running.
    EXPECT_EQ(RenderSelectionBitmap(doc, nullptr, &img, 0, 0, 1000, 1000, 0, 0), 1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(PrintingInProgress);
    PrintingInProgress = false;

    // No pixels, nothing selected.
    RasterImage none;
    // This image was never created. Element b is still selected, so the 0 comes from the missing
    // pixels and not from an empty selection.
    EXPECT_EQ(RenderSelectionBitmap(doc, nullptr, &none, 0, 0, 1, 1, 0, 0), 0);
    for (SElem* e : doc.m_elements) e->m_selected = 0;
    log.clear();
    EXPECT_EQ(RenderSelectionBitmap(doc, nullptr, &img, 0, 0, 1000, 1000, 0, 0), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(Fixture, SelectionRenderingPartsAndCancel)
{
    RasterImage img;
    ASSERT_TRUE(img.Create(10, 10, 24));
    Add("compound", 0, 0, 10, 10)->m_selected = 1;
    Add("plain", 0, 0, 10, 10)->m_selected = 1;
    Probe text("text", 0, 0, 10, 10, &log), path("path", 0, 0, 10, 10, &log);
    // The rule is asked about an element and may put parts in its place: true means draw what is
    // in the list, false means draw the element itself. Both parts live on this test's stack, so
    // the rule must not be called after the test; TearDown removes it.
    SetRenderPartsRule([&](SElem* e, std::vector<SElem*>& out) {
        if (e != doc.m_elements.front()) return false;
        out.push_back(&text);
        out.push_back(&path);
        return true;
    });
    Progress progress;
    EXPECT_EQ(RenderSelectionBitmap(doc, &progress, &img, 0, 0, 10, 10, 0, 0), 1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].substr(0, 11), "bitmap text");
    EXPECT_EQ(log[1].substr(0, 11), "bitmap path");
    EXPECT_EQ(log[2].substr(0, 12), "bitmap plain");
    // The range counts the entries after the split: two parts of the compound and the plain
    // element.
    EXPECT_EQ(progress.high, 3);

    log.clear();
    Progress cancel;
    cancel.cancelAfter = 1;  // the second entry reads the cancel
    // The first entry makes step 1, which is not above cancelAfter, and is drawn. The second makes
    // step 2, reads the cancel and ends the call with 0, leaving one line in the log.
    EXPECT_EQ(RenderSelectionBitmap(doc, &cancel, &img, 0, 0, 10, 10, 0, 0), 0);
    EXPECT_EQ(log.size(), 1u);
}

// The failure is logged in the program's language.
TEST_F(Fixture, NoDeviceContextIsAFailure)
{
    const CString was = GetStringLanguage();
    Add("a", 0, 0, 10, 10)->m_selected = 1;
    // An opener that returns an empty pointer imitates a context that could not be created.
    SetExportDcOpener([](RasterImage&) { return std::unique_ptr<CImageDC>(); });
    // The French literal is split after \xE9 because a hex escape takes in as many hex digits as
    // follow: the "a" of the next letters would become part of the character.
    for (const auto& [language, logged] :
         {std::pair{"fr", "Erreur de cr\xE9" "ation du HDC lors de l'exportation de l'image"},
          std::pair{"en", "Error creating the drawing surface while exporting the image"}}) {
        SCOPED_TRACE(language);
        SetStringLanguage(language);
        RecordingApp app;
        SetDocApp(&app);
        RasterImage img;
        ASSERT_TRUE(img.Create(10, 10, 24));
        // A known colour, so that the check at the end can tell that the failed call left the
        // pixels alone.
        img.Fill(RGB(1, 2, 3));
        EXPECT_EQ(RenderSelectionBitmap(doc, nullptr, &img, 0, 0, 10, 10, 0, 0), 0);
        EXPECT_TRUE(log.empty());
        ASSERT_EQ(app.errors.size(), 1u);
        EXPECT_EQ(app.errors[0], logged);
        EXPECT_EQ(img.GetPixelColor(5, 5), RGB(1, 2, 3));
        // The application object lives for one turn of the loop, so the document code must let go
        // of it before it is destroyed.
        SetDocApp(nullptr);
    }
    SetStringLanguage(was);
}

// ---------------------------------------------------------------------------
// A picture of a small document

namespace {

std::unique_ptr<EPath> PicturePath(std::vector<int> kinds, std::vector<CPoint> pts, bool closed, int penStyle,
                                   int width, COLORREF pen, int brushStyle, COLORREF brush)
{
    // The caller owns the path. A document gets just the raw pointer and has to drop it before the
    // path is destroyed.
    auto p = std::make_unique<EPath>();
    p->SetGeometry(kinds, pts);
    p->m_closed = closed;
    p->m_pen.lopnStyle = penStyle;
    p->m_pen.lopnWidth.x = width;
    p->m_pen.lopnColor = pen;
    p->m_brush.lbStyle = brushStyle;
    p->m_brush.lbColor = brush;
    p->m_lineCap = 0;
    p->m_lineJoin = 8192;
    p->m_fillMode = 0;
    p->RecalcBounds(0);
    return p;
}

// scale: document units per pixel; selected: the square is selected, so
// that its node markers are drawn in XOR over the picture.
QImage RenderPicture(double scale = 10.0, bool selected = false)
{
    // Owns the paths for the whole function; the document further down borrows them.
    std::vector<std::unique_ptr<EPath>> paths;
    // A red square with a thick blue outline.
    paths.push_back(PicturePath({0, 1, 1, 1, 1}, {{200, 200}, {1200, 200}, {1200, 1200}, {200, 1200}, {200, 200}},
                                true, 0, 60, RGB(0, 0, 200), BS_SOLID, RGB(220, 30, 30)));
    // A green outlined triangle without fill.
    paths.push_back(PicturePath({0, 1, 1, 1}, {{1400, 200}, {2400, 200}, {1900, 1300}, {1400, 200}}, true, 0, 40,
                                RGB(0, 150, 0), BS_HOLLOW, 0));
    // A yellow drop of cubic curves with a thin black outline.
    paths.push_back(PicturePath({0, 2, 2}, {{2800, 300}, {3600, 300}, {3600, 1400}, {3200, 1400},
                                            {2800, 1400}, {2800, 300}, {2800, 300}},
                                true, 0, 10, RGB(0, 0, 0), BS_SOLID, RGB(240, 200, 0)));
    // A dashed open zigzag.
    paths.push_back(PicturePath({0, 1, 1, 1}, {{200, 1500}, {1000, 1900}, {1800, 1500}, {2600, 1900}}, false, 1, 10,
                                RGB(90, 0, 120), BS_SOLID, 0));
    // A rectangle filled with a linear gradient at 30 degrees, no pen.
    auto g = PicturePath({0, 1, 1, 1, 1}, {{2800, 1500}, {3100, 1500}, {3100, 1900}, {2800, 1900}, {2800, 1500}},
                         true, 5, 0, 0, BS_SOLID, 0);
    auto* grad = new SGradient;
    grad->m_colors = {{0.0, RGB(255, 120, 0), 0}, {100.0, RGB(0, 80, 255), 0}};
    grad->m_angle = 30;
    g->SetGradient(grad);
    // PicturePath leaves the fill mode at 0, so it is changed here, after that call, for the one
    // path with a gradient.
    g->m_fillMode = 1;
    paths.push_back(std::move(g));

    if (selected) paths[0]->m_selected = 1;
    SDoc doc;
    for (auto& p : paths) doc.m_elements.push_back(p.get());
    PassView view;
    view.scale = scale;
    // The scene is 4000 by 2200 document units: 400 x 220 pixels at scale 10 and 1000 x 550 at
    // scale 4. Rounding guards against a quotient that falls just short of a whole number.
    view.width = static_cast<int>(std::lround(4000 / scale));
    view.height = static_cast<int>(std::lround(2200 / scale));
    QImage img(view.width, view.height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so without this fill the background would differ from
    // run to run.
    img.fill(qRgb(255, 255, 255));
    CSurface surface;
    SetSurfaceImage(surface, &img);
    {
        // The inner block ends the context's life before the image is taken away from the surface
        // it draws on.
        CClientDC dc(&surface);
        DrawElementRange(doc, nullptr, nullptr, &view, &dc, CRect(0, 0, view.width, view.height), doc.m_elements,
                         R2_COPYPEN);
    }
    SetSurfaceImage(surface, nullptr);
    // The paths belong to the vector above, so the list is emptied before the document is
    // destroyed.
    doc.m_elements.clear();
    return img;
}

}  // namespace

TEST(DrawPicture, SmallDocumentMatchesTheReference)
{
    const QImage img = RenderPicture();
    // The picture is written out before it is compared, so a failing run leaves something to look
    // at.
    const std::filesystem::path out = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "draw_pass";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(img.save(QString::fromStdString((out / "small_document.png").string()), "PNG"));

    const std::string refPath = std::string(PAVRINO_TEST_DATA) + "/draw_reference.png";
    // Setting the variable to whatever value overwrites the reference before it is loaded. Such a
    // run compares the picture with itself, so look at the new reference before keeping it.
    if (std::getenv("PAVRINO_UPDATE_REFERENCE")) img.save(QString::fromStdString(refPath), "PNG");
    QImage ref(QString::fromStdString(refPath));
    ASSERT_FALSE(ref.isNull()) << "missing " << refPath;
    // The stored file may load in another pixel format; bringing it to the format of the rendered
    // picture puts both on the same footing.
    ref = ref.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(ref.size(), img.size());
    int off = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = ref.pixel(x, y);
            // The largest difference among the three channels counts. Up to 12 is taken as the
            // same colour; above that the pixel is counted, and 400 * 220 / 500 = 176 such pixels
            // are allowed.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 12) ++off;
        }
    // Anti-aliasing may differ by a shade along edges; shapes may not move.
    EXPECT_LE(off, img.width() * img.height() / 500) << off << " pixels differ";

    // Spot checks that do not depend on the reference.
    auto px = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    // Pixel (70, 150) is document (700, 700), as y = (220 - 150) * 10. That is the middle of the
    // square, far from its thick outline.
    EXPECT_EQ(px(70, 150), RGB(220, 30, 30));   // inside the square
    EXPECT_EQ(px(190, 180), RGB(255, 255, 255));  // inside the unfilled triangle
    EXPECT_EQ(px(320, 150), RGB(240, 200, 0));  // inside the drop
    EXPECT_EQ(px(5, 5), RGB(255, 255, 255));
}

// The passes paint their paths in bands of rows on several threads: the
// picture (wide pens, dashes, a gradient, node markers drawn in XOR) has the
// bytes of one thread, whether the paths' coverage is traced again or kept.
TEST(DrawPicture, BandsOnSeveralThreadsPaintTheBytesOfOneThread)
{
    // The thread count is global and is put back after the runs.
    const int saved = DrawingThreads();
    struct Run {
        int threads;
        // Whether traced coverage may be kept. False gives the cache a budget of 0, true one of 64
        // MB.
        bool keep;
    } runs[] = {{1, false}, {2, false}, {5, false}, {8, true}, {3, true}};
    std::vector<QImage> pictures;
    for (const Run& r : runs) {
        SetDrawingThreads(r.threads);
        SetDrawingCacheBudget(r.keep ? std::size_t(64) << 20 : 0);
        pictures.push_back(RenderPicture(4.0, true));
        // A second picture under the same settings, drawn when the first has had the chance to
        // fill the cache. That makes seven pictures from five runs.
        if (r.keep) pictures.push_back(RenderPicture(4.0, true));
    }
    SetDrawingThreads(saved);
    SetDrawingCacheBudget(std::size_t(256) << 20);
    ASSERT_EQ(pictures[0].size(), QSize(1000, 550));
    // The first picture comes from one thread with nothing kept and is the standard for the
    // others. The comparison is exact, with no tolerance for edges.
    for (size_t i = 1; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == pictures[0]) << "picture " << i;
    // The markers are there.
    EXPECT_FALSE(RenderPicture(4.0, false) == pictures[0]);
}
