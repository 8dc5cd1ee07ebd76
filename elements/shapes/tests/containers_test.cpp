// Shadows and compound paths: the elements that own others.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/path_measure.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/superpath.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "path/path.h"
#include "platform/exceptions.h"

namespace {

// Tests two elements that hold others: a shadow, which keeps its own copy of a source and an
// offset, and a compound path made of an outline, a text fitted along it and a source text. The
// tests act on the whole and then look at the parts through its members. Stored bytes depend on
// the global g_formatLevel, so a test that sets it directly puts it back to 107. The last test
// measures points along a plain path.
EPath* Square(int l, int b, int r, int t)
{
    auto* p = new EPath();
    p->SetGeometry({0, 1, 1, 1, 1}, {CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t), CPoint(l, b)});
    p->m_closed = 1;
    p->RecalcBounds(1);
    return p;
}

// ---------------------------------------------------------------------------
// Shadows

TEST(Shadow, RectangleAndBoundsFollowTheOffset)
{
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 200, -300, RGB(0, 0, 0));
    // The rectangle is the source's moved by (200, -300); the bounds are the union of both, from
    // (0, -300) to (1200, 1000).
    EXPECT_EQ(s.m_shadowRect, ElemRect(200, -300, 1200, 700));
    CRect b;
    s.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, -300, 1200, 1000));
    ASSERT_NE(s.m_source, nullptr);
    EXPECT_NE(s.m_source, &source) << "the shadow holds its own copy";
}

TEST(Shadow, DraggingTheShadowMovesTheOffsetAndDraggingTheSourceMovesBoth)
{
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 500, 500, 0);
    s.SElem::Select(1);  // the shadow itself, not its source
    // With the source unselected the move is added to the offset: 500 + 100 and 500 + 50.
    s.Move(0, 0, 100, 50);
    EXPECT_EQ(s.m_offsetX, 600);
    EXPECT_EQ(s.m_offsetY, 550);
    CRect src;
    s.m_source->GetBounds(&src, 0);
    EXPECT_EQ(src, ElemRect(0, 0, 1000, 1000));
    // Select on the shadow takes in the source too, so the same move now shifts the source and
    // leaves the offset at (600, 550); the rectangle follows to 100 + 600 = 700 and 50 + 550 =
    // 600.
    s.Select(1);
    s.Move(0, 0, 100, 50);
    s.m_source->GetBounds(&src, 0);
    EXPECT_EQ(src, ElemRect(100, 50, 1100, 1050));
    EXPECT_EQ(s.m_offsetX, 600);
    EXPECT_EQ(s.m_shadowRect, ElemRect(700, 600, 1700, 1600));
}

TEST(Shadow, RectangleSelectionCases)
{
    TestView view;  // one unit per pixel, y flipped about 1000
    EEllipse source(0, 0, 100, 100);
    CShadow s(&source, 300, 0, 0);
    // The view flips y, so the converted rectangle has to be normalized; a margin of one pixel is
    // then added on each side.
    auto dev = [&](int l, int b, int r, int t) {
        CRect d = view.DocToDevRect(l, b, r, t);
        d.NormalizeRect();
        d.InflateRect(1, 1);
        return d;
    };
    EXPECT_EQ(s.SelectIfInside(&view, dev(290, -10, 410, 110)), 1) << "only the shadow shape";
    EXPECT_TRUE(s.IsSelected());
    EXPECT_FALSE(s.m_source->IsSelected());
    EXPECT_EQ(s.SelectIfInside(&view, dev(-10, -10, 110, 110)), 1) << "the source";
    EXPECT_TRUE(s.m_source->IsSelected());
    EXPECT_EQ(s.SelectIfInside(&view, dev(5000, 5000, 6000, 6000)), 0);
    EXPECT_FALSE(s.IsSelected());
}

TEST(Shadow, HitsTheSourceOrTheDisplacedShape)
{
    TestView view;
    EEllipse source(0, 0, 100, 100);
    // A solid brush makes the interior count as a hit. The third point, at x = 200, is inside the
    // overall bounds but in the gap between 100 and 300.
    source.m_brush.lbStyle = 0;
    CShadow s(&source, 300, 0, 0);
    const CPoint onSource = view.DocToDev(50, 50), onShadow = view.DocToDev(350, 50), between = view.DocToDev(200, 50);
    EXPECT_EQ(s.HitTest(&view, onSource.x, onSource.y, 0), 1);
    EXPECT_EQ(s.HitTest(&view, onShadow.x, onShadow.y, 0), 1);
    EXPECT_EQ(s.HitTest(&view, between.x, between.y, 0), 0);
}

TEST(Shadow, RecordAt103AndNothingAt90)
{
    ShapeServicesScope scope;
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 200, -300, RGB(10, 20, 30));
    EXPECT_TRUE(StoreRecord(s, 90).empty());
    for (int level : {100, 103, 107}) {
        // The save sets every class's schema to the level (the source's too).
        s.SetRuntimeSchema(static_cast<UINT>(level) | VERSIONABLE_SCHEMA);
        const auto bytes = StoreRecord(s, level);
        // The schema goes back to 107 before loading, so the older record is read under the
        // current one.
        s.SetRuntimeSchema(107 | VERSIONABLE_SCHEMA);
        CShadow back;
        EXPECT_EQ(LoadRecord(back, bytes, level), 0u) << level;
        EXPECT_EQ(back.m_offsetX, 200);
        EXPECT_EQ(back.m_offsetY, -300);
        EXPECT_EQ(back.m_shadowColor, RGB(10, 20, 30));
        EXPECT_EQ(back.m_shadowRect, ElemRect(200, -300, 1200, 700));
        ASSERT_NE(back.m_source, nullptr);
        EXPECT_TRUE(back.m_source->IsEllipse());
    }
}

TEST(Shadow, ASourceOfAClassThatCannotBeShadowedIsABadClass)
{
    ShapeServicesScope scope;
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 100, 100, 0);
    // Swap the source for a registration mark, which no shadow carries.
    delete s.m_source;
    // The shadow owns its source, so the old one is deleted first and the new one passes to it.
    // Storing accepts the mark; the refusal is expected on loading.
    s.m_source = new CRegistre();
    const auto bytes = StoreRecord(s, 107);
    CShadow back;
    // Caught by hand and not with EXPECT_THROW, because the cause has to be checked too.
    try {
        LoadRecord(back, bytes, 107);
        FAIL() << "a registration mark is no source";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(Shadow, AttributeBlockCarriesZeroImagesAndTheSourceBack)
{
    ShapeServicesScope scope;
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 200, -300, RGB(10, 20, 30));
    // This is the base class's own block at level 99, with the level put back before anything else
    // is written. The shadow is expected to add only FIN to it.
    const auto shape99 = [&] {
        g_formatLevel = 99;
        CMemFile f;
        s.EShape::WriteAttributeBlock(&f, 0);
        g_formatLevel = 107;
        return f.Data();
    }();
    Bytes want99;
    want99.Append(shape99).Text("FIN");
    EXPECT_EQ(WriteBlocks(s, 99), want99.b);

    const auto bytes = WriteBlocks(s, 107);
    CShadow back;
    ReadBlocks(back, bytes);
    ASSERT_NE(back.m_source, nullptr);
    EXPECT_TRUE(back.m_source->IsEllipse());
    EXPECT_EQ(back.m_offsetX, 200);
    EXPECT_EQ(back.m_shadowRect, ElemRect(200, -300, 1200, 700));
    // The two image records are zeros.
    const auto shape107 = [&] {
        CMemFile f;
        s.EShape::WriteAttributeBlock(&f, 0);
        return f.Data();
    }();
    // The zeros start 3 + 8 bytes after the shape's own block and run for 328 bytes; the loop
    // stops at the first byte that differs.
    const std::size_t images = shape107.size() + 3 + 8;
    for (std::size_t i = images; i < images + 328; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(Shadow, ADimensionSourceIsReadBackFromItsBlock)
{
    ShapeServicesScope scope;
    CLignesCotes dim;
    dim.SetLinear(0, 0, 0, -500, 10000, 0, 10000, -500, 1, 1, 3, 1);
    CShadow s(&dim, 300, 300, 0);
    const auto bytes = WriteBlocks(s, 107);
    CShadow back;
    ReadBlocks(back, bytes);
    ASSERT_NE(back.m_source, nullptr);
    ASSERT_TRUE(back.m_source->IsDimensionLines());
    auto* d = static_cast<CLignesCotes*>(back.m_source);
    EXPECT_EQ(d->m_lineEnd, CPoint(10000, 0));
}

TEST(Shadow, DescribesItsColourAndAngle)
{
    TestView view;
    EEllipse source(-500, -500, 500, 500);
    CShadow s(&source, 1000, 1000, RGB(1, 2, 3));
    std::vector<CString> lines;
    // Two decimals are needed for the text 45.00, the angle of the equal offsets 1000 and 1000.
    // The setting is global and goes back to 3 at the end.
    DisplayDecimals = 2;
    s.Describe(&view, &lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), CString("Angle : 45.00 "));
    DisplayDecimals = 3;
}

TEST(Shadow, TransformAndRotateTurnAnEllipseSourceIntoAPath)
{
    EEllipse source(0, 0, 1000, 500);
    CShadow rotated(&source, 100, 100, 0);
    // An ellipse is given by an upright rectangle, which cannot express a turn of 0.5 radian, so
    // the source becomes a path. A mirror in a vertical line keeps it upright, and a circle looks
    // the same at any angle.
    rotated.Rotate(0, 0, 0.5);
    EXPECT_TRUE(rotated.m_source->IsPath());
    CShadow mirrored(&source, 100, 100, 0);
    mirrored.Mirror(0, 0, 0, 10, 0, 0);
    EXPECT_TRUE(mirrored.m_source->IsEllipse());
    ECircle circle(0, 0, 1000, 1000);
    CShadow turnedCircle(&circle, 100, 100, 0);
    turnedCircle.Rotate(0, 0, 0.5);
    EXPECT_TRUE(turnedCircle.m_source->IsCircle());
}

TEST(Shadow, MiterLimitOutOfRangeBecomesOne)
{
    CShadow s;
    for (float v : {30000.0f, -1.0f}) {
        s.m_miterLimit = v;
        EXPECT_FLOAT_EQ(s.GetMiterLimit(), 1.0f);
    }
}

TEST(Shadow, CutsWhatItsSourceCuts)
{
    ShapeServicesScope scope;
    EEllipse source(0, 0, 1000, 1000);
    CShadow s(&source, 100, 100, 0);
    s.SendToCutter(nullptr, 0, 0, nullptr);
    // There is one call: the source is cut as a whole ellipse, starting and ending at three
    // o'clock, and the displaced shape adds nothing.
    EXPECT_EQ(scope.cut.calls, (std::vector<std::string>{"ellipse 1000,500 1000,500 depth 0.000"}));
}

// ---------------------------------------------------------------------------
// Compound paths

std::unique_ptr<CSuperPath> MakeCompound()
{
    // The outline is 30000 long, counter-clockwise from (0, 0). The source text lies far off at
    // (-50000, -50000), so a test can tell whether it was moved. The compound path takes over all
    // three parts.
    auto c = std::make_unique<CSuperPath>();
    auto* fitted = new ETextLine("ABC");
    auto* source = new ETextLine("ABC");
    source->m_origin = CPoint(-50000, -50000);
    source->RecalcBounds(1);
    c->SetParts(Square(0, 0, 10000, 5000), fitted, source);
    return c;
}

TEST(SuperPath, ErasingOnePartLeavesTheOtherInTheDrawing)
{
    for (bool textSelected : {true, false}) {
        ShapeServicesScope scope;
        auto c = MakeCompound();
        (textSelected ? c->m_fittedText : static_cast<SElem*>(c->m_pathPart))->Select(1);
        // IsSelectedIn does more than answer: with one part selected it returns 1 and puts the
        // other part in the document. The scope is made anew in each pass, so the count of one
        // belongs to that pass alone.
        EXPECT_EQ(c->IsSelectedIn(nullptr), 1);
        ASSERT_EQ(scope.document.elements.size(), 1u);
        EXPECT_EQ(scope.document.elements.front()->IsPath() != 0, textSelected);
        EXPECT_EQ(scope.document.elements.front()->IsTextLine() != 0, !textSelected);
    }
    ShapeServicesScope scope;
    auto c = MakeCompound();
    EXPECT_EQ(c->IsSelectedIn(nullptr), 0);
    c->Select(1);
    EXPECT_EQ(c->IsSelectedIn(nullptr), 1);
    EXPECT_TRUE(scope.document.elements.empty());
}

TEST(SuperPath, StyleSettersChangeTheSelectedPartsOnly)
{
    auto c = MakeCompound();
    c->m_pathPart->SetBrushHatch(2, 0);
    // With the fitted text selected the setter reaches the source text as well, so the two stay
    // alike; the path part keeps its 2.
    c->m_fittedText->Select(1);
    c->SetBrushHatch(5, 0);
    EXPECT_EQ(c->m_fittedText->GetBrushHatch(), 5);
    EXPECT_EQ(c->m_sourceText->GetBrushHatch(), 5);
    EXPECT_EQ(c->GetBrushHatch(), 5);
    EXPECT_EQ(c->m_pathPart->GetBrushHatch(), 2);
}

TEST(SuperPath, RecordHasNoFormBelow100AndItsPartsInOrderAbove)
{
    ShapeServicesScope scope;
    auto c = MakeCompound();
    EXPECT_TRUE(StoreRecord(*c, 90).empty());
    g_formatLevel = 104;
    Bytes want;
    want.Append(ShapeBytes(*c, 104));
    for (SElem* part : {c->m_fittedText, static_cast<SElem*>(c->m_pathPart), c->m_sourceText}) {
        g_formatLevel = 104;
        CMemFile f;
        {
            CArchive ar(&f, CArchive::store);
            part->Serialize(ar);
            // The archive buffers its output, so it has to be closed before the file's bytes are
            // taken.
            ar.Close();
        }
        want.Append(f.Data());
    }
    g_formatLevel = 107;
    EXPECT_EQ(StoreRecord(*c, 104), want.b);
    CSuperPath back;
    EXPECT_EQ(LoadRecord(back, want.b, 104), 0u);
    ASSERT_NE(back.m_pathPart, nullptr);
    EXPECT_EQ(back.m_pathPart->m_points, c->m_pathPart->m_points);
    EXPECT_EQ(static_cast<ETextLine*>(back.m_sourceText)->m_origin, CPoint(-50000, -50000));
    Bytes fin;
    fin.Text("FIN");
    const auto blocks80 = WriteBlocks(*c, 80);
    EXPECT_EQ(std::vector<BYTE>(blocks80.end() - 3, blocks80.end()), fin.b);
    EXPECT_EQ(std::vector<BYTE>(blocks80.end() - 6, blocks80.end() - 3), fin.b) << "its own block is FIN alone";
}

TEST(SuperPath, MoveLeavesTheSourceTextAndCloneKeepsThePen)
{
    auto c = MakeCompound();
    c->m_pen.lopnColor = RGB(255, 0, 0);
    c->Move(0, 0, 1000, 0);
    EXPECT_EQ(static_cast<ETextLine*>(c->m_sourceText)->m_origin, CPoint(-50000, -50000));
    EXPECT_EQ(c->m_pathPart->m_points.front(), CPoint(1000, 0));
    std::unique_ptr<SElem> copy(c->Clone());
    // A compound path is cut on the layer of its own pen colour, so a clone that lost the colour
    // would not be cut with the original.
    EXPECT_EQ(copy->GetPenColor(), RGB(255, 0, 0)) << "the copy is cut with the same layer";
    c->Mirror(0, 0, 0, 10, 0, 0);
    EXPECT_EQ(c->m_pathPart->m_points.front(), CPoint(1000, 0)) << "a compound path is not mirrored";
}

TEST(SuperPath, RelayoutPlacesTheCharactersAlongThePath)
{
    ShapeServicesScope scope;
    auto c = MakeCompound();
    c->RefitText(nullptr, 0);
    auto* fitted = static_cast<ETextLine*>(c->m_fittedText);
    ASSERT_EQ(fitted->m_placed.size(), 3u);
    // The path is 30000 long; the text (3000 wide) is centred on its middle
    // (the top-right corner): the characters' centres lie 14000, 15000 and
    // 16000 along it, each character's origin half a character before.
    EXPECT_EQ(fitted->m_placed[0], CPoint(9500, 4000));
    EXPECT_EQ(fitted->m_placed[1], CPoint(9500, 5000));
    EXPECT_EQ(fitted->m_placed[2], CPoint(8500, 5000));
}

TEST(SuperPath, CutsBothPartsOnItsLayer)
{
    ShapeServicesScope scope;
    auto c = MakeCompound();
    c->m_pen.lopnColor = RGB(0, 0, 255);
    // A layer of another colour must cut nothing. Once the colours agree, the path makes the one
    // recorded call and the text counts its cut in m_cuts.
    scope.cut.layer.color = RGB(255, 0, 0);
    c->SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(scope.cut.calls.empty());
    scope.cut.layer.color = RGB(0, 0, 255);
    c->SendToCutter(nullptr, 0, 0, nullptr);
    ASSERT_EQ(scope.cut.calls.size(), 1u);
    EXPECT_EQ(static_cast<ETextLine*>(c->m_fittedText)->m_cuts, 1);
}

}  // namespace

// Without an installed service, a text along a path measures the flattened
// outline: points round to the nearest unit as the installed service's do,
// and an open path goes on along its last leg, however far.
TEST(SuperPath, PlainMeasurePointsRoundAndGoOnPastTheEnd)
{
    auto* line = new EPath();
    line->SetGeometry({0, 1, 1}, {CPoint(0, 0), CPoint(3, 4), CPoint(3, 14)});
    line->RecalcBounds(0);
    std::unique_ptr<EPath> path(line);
    // The legs are 5 and 10 long, so a distance below 5 has the first leg's angle and a greater
    // one points straight up. For 7.5 that is 2.5 up the second leg, y = 6.5, rounded to 7.
    const double up = std::atan2(10.0, 0.0), slope = std::atan2(4.0, 3.0);
    struct Case {
        double distance, offset;
        CPoint point;
        double angle;
    };
    const Case cases[] = {
        {2.5, 0.0, CPoint(2, 2), slope},        // (1.5, 2) along the first leg
        {1.0, 1.5, CPoint(2, 2), slope},        // the offset adds to the distance
        {-5.0, 0.0, CPoint(-3, -4), slope},     // before the start, along the first leg
        {7.5, 0.0, CPoint(3, 7), up},           // (3, 6.5) along the second leg
        {25.0, 0.0, CPoint(3, 24), up},         // past the end, along the last leg
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance + c.offset);
        double angle = 0.0;
        CPoint p;
        shapes::PathOps().PointAtDistance(path.get(), c.distance, &angle, &p, c.offset);
        EXPECT_EQ(p, c.point);
        EXPECT_DOUBLE_EQ(angle, c.angle);
    }
    // A start far beyond the range of a coordinate still follows the last leg.
    for (double far : {1e12, 1e30, -1e300}) {
        // Only the direction is checked here, since these distances lead to points that no integer
        // coordinate can hold.
        double angle = 0.0;
        CPoint p;
        shapes::PathOps().PointAtDistance(path.get(), 0.0, &angle, &p, far);
        EXPECT_DOUBLE_EQ(angle, far > 0 ? up : slope) << far;
    }
}
