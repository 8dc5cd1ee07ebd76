// Dimension lines: creation, the measure and its label, the matrix
// operations, the hit test, the information lines, the stored forms and the
// parts as paths.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <list>
#include <memory>

#include "elements/shapes/dimension.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/profile.h"

namespace {

// Builds a horizontal dimension from (0, 0) to (length, 0) whose side lines run down to y = -1000.
// At 10000 units the measure is one inch, so the defaults label it 1.000 with the inch sign.
std::unique_ptr<CLignesCotes> Horizontal(int length, int unit = 1, int decimals = 3)
{
    auto d = std::make_unique<CLignesCotes>();
    d->SetLinear(0, 0, 0, -1000, length, 0, length, -1000, unit, 1, decimals, 1);
    return d;
}

// Builds a right angle at the vertex (0, 0): the arc ends lie 1000 units out on the two axes, the
// anchors 2000 out. Direction 0 measures the quarter between them, direction 1 the other 270
// degrees.
std::unique_ptr<CLignesCotes> Angular(int arcDirection)
{
    auto d = std::make_unique<CLignesCotes>();
    d->SetAngular(0, 0, 1000, 0, 2000, 0, 0, 1000, 0, 2000, 1, 1, 3, 1, arcDirection);
    return d;
}

// Reads the text held by the label object itself. The cast is unchecked, so the dimension must
// already have a label, which needs a text service at the time it is set up.
CString Label(const CLignesCotes& d) { return static_cast<ETextLine*>(d.m_label)->m_text; }

TEST(Dimension, PlainNewDimensionAnswersWithoutALabel)
{
    CLignesCotes d;
    EXPECT_EQ(d.GetTextLine(), nullptr);
    EXPECT_EQ(d.GetPenColor(), 0u);
    EXPECT_EQ(d.GetBrushColor(), 0u);
    EXPECT_EQ(d.GetPenStyle(), 0);
    EXPECT_EQ(d.HasNoPen(), 0);
    EXPECT_EQ(d.HasNoFill(), 0);
    EXPECT_EQ(d.GetPenWidth(), 1);
    // There is no result to compare here: the call passes if it returns without touching the
    // absent label.
    d.SetPenColor(RGB(1, 2, 3), 0);  // nothing to forward to
}

TEST(Dimension, LinearMeasureAndLabelPosition)
{
    // The scope has to exist before SetLinear, because the label is made there with the help of
    // the text service.
    ShapeServicesScope scope;
    CLignesCotes d;
    d.SetLinear(0, 0, 0, -1000, 10001, 0, 10001, -1000, 1, 1, 3, 1);
    EXPECT_DOUBLE_EQ(d.m_measure, 10001.0);
    // Half of 10001 is 5000.5, and the label position drops the fraction.
    EXPECT_EQ(d.m_labelPos, CPoint(5000, 0));
    ASSERT_NE(d.m_label, nullptr);
    CRect lb;
    d.m_label->GetBounds(&lb, 0);
    EXPECT_EQ((ElemLeft(lb) + ElemRight(lb)) / 2, 5000) << "the label is centred on its position";
}

TEST(Dimension, LabelTextsByUnitScaleAndKind)
{
    ShapeServicesScope scope;
    // A scale of 0.0 leaves the measure unscaled. The rows show unit 5 as millimetres, 1 as inches
    // and 0 as centimetres; the third one also shows rounding to the decimals asked for, 2.54
    // becoming 2.5.
    const struct {
        int length, unit, decimals;
        double scale;
        int scaleUnit;
        int formatLevel;
        const char* label;
    } cases[] = {
        {10000, 5, 2, 0.0, 0, 107, "25.40  mm"},
        {10000, 1, 3, 0.0, 0, 107, "1.000  \""},
        {10000, 0, 1, 0.0, 0, 107, "2.5  cm"},
        {10000, 1, 3, 2.0, 2, 107, "5.080  cm"},  // 2 x 1 inch in centimetres
        {10000, 1, 3, 2.0, 2, 102, "2.000  \""},  // old levels: the unit, no conversion
    };
    for (const auto& c : cases) {
        MagicRulerScale = c.scale;
        MagicRulerUnit = c.scaleUnit;
        g_formatLevel = c.formatLevel;
        // The label text is composed during this call, so the ruler scale, its unit and the format
        // level must be set before it. They can be reset before the comparison because the
        // finished text no longer depends on them.
        auto d = Horizontal(c.length, c.unit, c.decimals);
        g_formatLevel = 107;
        MagicRulerScale = 0.0;
        EXPECT_EQ(Label(*d), CString(c.label)) << c.label;
    }
}

TEST(Dimension, AngularMeasureFollowsTheArcDirection)
{
    ShapeServicesScope scope;
    auto d0 = Angular(0);
    EXPECT_NEAR(d0->m_measure, 90.0, 1e-9);
    auto d1 = Angular(1);
    EXPECT_NEAR(d1->m_measure, 270.0, 1e-9);
    // A TrueType label shows the degree sign, a cutting font a blank.
    d0->m_isTrueType = 1;
    // The label is read only after RecalcBounds has run with the new font. Both expected texts
    // have the same length: the third blank of the cutting font stands where the degree sign was.
    d0->SetLabelFont(1, "Arial", nullptr);
    d0->RecalcBounds(1);
    EXPECT_EQ(Label(*d0), CString::FromUtf8("90.000  °"));
    d0->SetLabelFont(0, "/fonts/block.vlm", nullptr);
    d0->RecalcBounds(1);
    EXPECT_EQ(Label(*d0), CString("90.000   "));
}

TEST(Dimension, AngularLabelSitsAtTheMiddleOfTheArcOrOnTheBisector)
{
    ShapeServicesScope scope;
    auto d = Angular(0);
    // Point 10 of the 20-point arc: 90 degrees x 10 / 19.
    const double a = M_PI / 2 * 10 / 19;
    // Twenty points make 19 steps, so point 10 lies at about 47.4 degrees and not at 45. The label
    // is expected near (677, 736), within a unit for the cut to whole coordinates.
    EXPECT_NEAR(d->m_labelPos.x, 1000 * std::cos(a), 1);
    EXPECT_NEAR(d->m_labelPos.y, 1000 * std::sin(a), 1);
    CLignesCotes flat;
    // The arc ends (1000, 0) and (1003, 2) are only a few units apart, too close for a real arc,
    // so the label falls back to the first of them.
    flat.SetAngular(0, 0, 1000, 0, 2000, 0, 1003, 2, 2000, 5, 1, 1, 3, 1, 0);
    EXPECT_EQ(flat.m_labelPos, CPoint(1000, 0)) << "a negligible arc: its points are the start";
}

TEST(Dimension, NonDynamicDimensionsKeepAnEditedLabel)
{
    ShapeServicesScope scope;
    auto d = Horizontal(10000);
    d->m_dynamicMeasure = 0;
    // The text is changed in the label object directly, as an edit would leave it. A label rebuilt
    // from the measure would read 1.000 with the inch sign again, and the checks after the move
    // would fail.
    static_cast<ETextLine*>(d->m_label)->m_text = "Edited";
    const double before = d->m_measure;
    d->Move(0, 0, 5000, 0);
    EXPECT_EQ(Label(*d), CString("Edited"));
    EXPECT_EQ(d->LabelText(), CString("Edited"));
    EXPECT_DOUBLE_EQ(d->m_measure, before);
}

TEST(Dimension, BoundsOfCoincidentPointsAreOneUnitWide)
{
    CLignesCotes d;  // no text service: no label
    d.SetLinear(500, 500, 500, 500, 500, 500, 500, 500, 1, 1, 3, 1);
    // With all four points equal the box would have no extent; one unit is added on each axis so
    // that it is not empty.
    CRect b;
    d.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(500, 500, 501, 501));
}

TEST(Dimension, MatrixOperations)
{
    CLignesCotes d;
    d.SetLinear(130, 0, 130, -10, 200, 0, 200, -10, 1, 1, 3, 1);
    // The axis is the vertical x = 100, so 130 goes to 2 x 100 - 130 = 70. A reflection also
    // reverses the turning sense, hence the flipped arc direction; the second mirror must undo
    // both.
    d.Mirror(100, 0, 100, 50, 0, 0);
    EXPECT_EQ(d.Transformed(CPoint(130, 0)).x, 70);
    EXPECT_EQ(d.m_arcDirection, 1);
    d.Mirror(100, 0, 100, 50, 0, 0);
    EXPECT_EQ(d.Transformed(CPoint(130, 0)), CPoint(130, 0));
    EXPECT_EQ(d.m_arcDirection, 0);

    CLignesCotes r;
    r.SetLinear(1000, 0, 1000, -10, 2000, 0, 2000, -10, 1, 1, 3, 1);
    // A positive quarter turn takes the x axis to the positive y axis. The tolerance of one unit
    // allows for a result such as 999.99 being cut to 999.
    r.Rotate(0, 0, M_PI / 2);
    const CPoint p = r.Transformed(CPoint(1000, 0));
    EXPECT_NEAR(p.x, 0, 1);
    EXPECT_NEAR(p.y, 1000, 1);
}

// A damaged matrix (a pasted record with huge or missing factors) still
// gives coordinates: held where two of them can be subtracted, 0 for a value
// that is not a number; ordinary ones are cut toward zero as before.
TEST(Dimension, ReferencePointsThroughADamagedMatrixStayCoordinates)
{
    // Half the largest int is 1073741823. The widest difference of two held values is then
    // 2147483646, which still fits in an int.
    constexpr int kHeld = std::numeric_limits<int>::max() / 2;
    // Each scale is applied to (3, -3). With 2.5 the products are 7.5 and -7.5, and the expected
    // -7 tells cutting toward zero from rounding down, which would give -8.
    const struct {
        double scale;
        CPoint expected;
    } cases[] = {
        {2.5, CPoint(7, -7)},
        {1e30, CPoint(kHeld, -kHeld)},
        {-1e30, CPoint(-kHeld, kHeld)},
        {HUGE_VAL, CPoint(kHeld, -kHeld)},
        {std::nan(""), CPoint(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        CLignesCotes d;
        // The factors are put straight into the matrix, past the mirror and rotate operations, so
        // that Transformed alone has to cope with them.
        d.m_matrix.SetScale(c.scale, c.scale);
        EXPECT_EQ(d.Transformed(CPoint(3, -3)), c.expected);
    }
}

TEST(Dimension, MirrorAcrossASlantedAxisReflects)
{
    CLignesCotes d;
    d.SetLinear(1000, 0, 1000, -10, 2000, 0, 2000, -10, 1, 1, 3, 1);
    // The diagonal y = x exchanges the coordinates.
    d.Mirror(0, 0, 1000, 1000, 0, 0);
    for (const auto& [from, to] : std::vector<std::pair<CPoint, CPoint>>{{CPoint(1000, 0), CPoint(0, 1000)},
                                                                         {CPoint(2000, 0), CPoint(0, 2000)}}) {
        const CPoint p = d.Transformed(from);
        EXPECT_NEAR(p.x, to.x, 1);
        EXPECT_NEAR(p.y, to.y, 1);
    }
    EXPECT_EQ(d.m_arcDirection, 1);
    EXPECT_NEAR(d.m_measure, 1000.0, 1e-6) << "the measure is the same after a reflection";
}

TEST(Dimension, HitTestIsStrictAtTheSnapTolerance)
{
    const auto folder = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "dimension_profile";
    std::filesystem::create_directories(folder);
    // The profile is redirected to the test output before the tolerance is written, so that
    // HitTest reads the 5 set here and not a user's own preference.
    SetProfileFolder(folder);
    WriteProfileInt("Preference", "Snap Tol", 5);
    TestView view;
    CLignesCotes d;
    d.SetLinear(0, 0, 0, -100, 500, 0, 500, -100, 1, 1, 3, 1);
    const CPoint on = view.DocToDev(250, 0);
    EXPECT_EQ(d.HitTest(&view, on.x, on.y, 0), 1);
    // The offsets are added after the conversion to device coordinates, so the tolerance counts in
    // device pixels: 4 away is a hit, 5 is not.
    EXPECT_EQ(d.HitTest(&view, on.x, on.y - 4, 0), 1);
    EXPECT_EQ(d.HitTest(&view, on.x, on.y - 5, 0), 0) << "exactly the tolerance away";
}

TEST(Dimension, DescribesKindFontAndDistance)
{
    ShapeServicesScope scope;
    const auto vlm = std::filesystem::path(PAVRINO_TEST_OUTPUT) / "dimension_vlm";
    std::filesystem::create_directories(vlm);
    {
        // The inner block closes the stream, so the name list is completely written before
        // Describe looks a font up in it.
        std::ofstream f(vlm / "WinFile.NAM");
        f << "[FILE]\nabc.vlm=Block Letters.vlm\nnodot.vlm=Plain\n";
    }
    const std::filesystem::path savedFolder = DimensionFontFolder();
    DimensionFontFolder() = vlm;
    TestView view;
    DisplayDecimals = 3;
    auto d = Horizontal(10000, 5, 3);
    // The folder in this path does not matter: the name abc.vlm alone finds its entry in the list,
    // and the shown name is that entry up to the dot.
    d->SetLabelFont(0, "/somewhere/abc.vlm", nullptr);
    std::vector<CString> lines;
    d->Describe(&view, &lines);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], CString("Ligne-cote horizontale"));
    EXPECT_EQ(lines[1], CString::FromUtf8("Police de découpe"));
    EXPECT_EQ(lines[2], CString("Nom de la police : Block Letters"));
    EXPECT_EQ(lines.back(), CString("Distance : 25.400  mm"));
    d->SetLabelFont(0, "nodot.vlm", nullptr);
    lines.clear();
    d->Describe(&view, &lines);
    EXPECT_EQ(lines[2], CString("Nom de la police : ")) << "a name without a dot shows nothing";
    DimensionFontFolder() = savedFolder;
}

TEST(Dimension, RecordRoundTripsByLevelWithItsLabel)
{
    ShapeServicesScope scope;
    auto d = Angular(1);
    d->m_scaleUnit = 2;
    d->m_fontName = "/old/folder/fonts/xyz.vlm";
    // The levels lie on both sides of the two changes checked below: the label text is there from
    // 100, the arc direction and the scale unit from 103. Older records fall back to direction 0
    // and to the dimension's own unit.
    for (int level : {80, 90, 100, 102, 103, 107}) {
        const auto bytes = StoreRecord(*d, level);
        CLignesCotes back;
        EXPECT_EQ(LoadRecord(back, bytes, level), 0u) << level;
        EXPECT_EQ(back.m_kind, 3);
        EXPECT_EQ(back.m_lineEnd, CPoint(0, 1000));
        EXPECT_EQ(back.m_arcDirection, level >= 103 ? 1 : 0) << level;
        EXPECT_EQ(back.m_scaleUnit, level >= 103 ? 2 : back.m_unit) << level;
        ASSERT_NE(back.m_label, nullptr);
        EXPECT_EQ(back.m_refreshPending, 1);
        if (level < 100) {
            EXPECT_TRUE(back.LabelText().IsEmpty());
            // anchorStart (2000, 0) turned by half the measure (270 / 2).
            EXPECT_NEAR(back.m_labelPos.x, -1414, 1) << level;
            EXPECT_NEAR(back.m_labelPos.y, 1414, 1) << level;
        }
    }
    EXPECT_TRUE(StoreRecord(*d, 79).empty());
    // Level 85 holds nothing beyond the base class bytes, although 80 and 90 on either side of it
    // carry the dimension's own fields. Below 80 nothing is written at all.
    EXPECT_EQ(StoreRecord(*d, 85), BaseBytes(*d, 85));
}

TEST(Dimension, StoredFontFolderIsReplacedAndLongFaceNamesAreCut)
{
    ShapeServicesScope scope;
    auto d = Horizontal(10000);
    d->m_fontName = "C:\\fonts\\xyz.vlm";
    auto bytes = StoreRecord(*d, 107);
    CLignesCotes back;
    LoadRecord(back, bytes, 107);
    // The text service answers the label's first character: its font wins.
    EXPECT_EQ(back.m_fontName, static_cast<ETextLine*>(back.m_label)->m_font);
    // Without a text service no label font can override the loaded name, so the replaced folder
    // itself becomes visible in m_fontName.
    SetElemTextService(nullptr);
    CLignesCotes bare;
    LoadRecord(bare, bytes, 107);
    EXPECT_EQ(bare.m_fontName, CStringFromPath(DimensionFontFolder() / "xyz.vlm"));
    // A font folder named with letters program text cannot hold: the file
    // name alone, which the font reader finds again in the font folder.
    const std::filesystem::path savedFolder = DimensionFontFolder();
    DimensionFontFolder() = std::filesystem::path(u8"/home/андрей/VLM");
    CLignesCotes named;
    LoadRecord(named, bytes, 107);
    EXPECT_EQ(named.m_fontName, CString("xyz.vlm"));
    DimensionFontFolder() = savedFolder;
    // The service must be back before the next loads, since they expect a label again.
    SetElemTextService(&scope.text);

    // A face name of 40 bytes: 32 kept, the rest skipped, the label still read.
    const std::size_t at = [&] {
        const std::vector<BYTE> tag = {32, 0, 0, 0};
        // Searches backwards for the last 32 stored as a four-byte little-endian number, the
        // length in front of the face name. Starting four bytes before the end keeps the
        // comparison inside the buffer, and 0 means not found.
        for (std::size_t i = bytes.size() - 4; i > 0; --i)
            if (std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<long>(i))) return i;
        return std::size_t{0};
    }();
    ASSERT_GT(at, 0u);
    bytes[at] = 40;
    // The eight extra bytes go right behind the four length bytes and the 32 name bytes, so the
    // stream agrees with the new length of 40. Without them the reader would take the first bytes
    // of the following data as part of the name.
    bytes.insert(bytes.begin() + static_cast<long>(at + 4 + 32), 8, 'Z');
    CLignesCotes longName;
    EXPECT_EQ(LoadRecord(longName, bytes, 107), 0u);
    ASSERT_NE(longName.m_label, nullptr);
    bytes[at] = 200;  // more than the stream holds
    CLignesCotes damaged;
    EXPECT_THROW(LoadRecord(damaged, bytes, 107), CArchiveException);
}

TEST(Dimension, AttributeBlocksByLevel)
{
    ShapeServicesScope scope;
    auto d = Angular(1);
    d->m_scaleUnit = 3;
    d->m_labelText = "custom ";
    // The qualified call writes the base class block alone, at level 95, as the known front part
    // of the expected bytes. The level is put back before the block is returned.
    const auto base95 = [&] {
        g_formatLevel = 95;
        CMemFile f;
        d->SElem::WriteAttributeBlock(&f, 0);
        g_formatLevel = 107;
        return f.Data();
    }();
    Bytes want95;
    // At level 95 the dimension adds only an empty frame: the opening tag, the level, a zero and
    // the closing tag.
    want95.Append(base95).Text("DEB").Put(95).Put(0).Text("FIN");
    EXPECT_EQ(WriteBlocks(*d, 95), want95.b);
    for (int level : {90, 101, 107}) {
        CLignesCotes back;
        ReadBlocks(back, WriteBlocks(*d, level));
        EXPECT_EQ(back.m_kind, 3) << level;
        EXPECT_EQ(back.m_vertex, CPoint(0, 0)) << level;
        EXPECT_EQ(back.m_lineStart, CPoint(1000, 0)) << level;
        EXPECT_EQ(back.m_arcDirection, level >= 103 ? 1 : 0) << level;
        // Blocks older than 103 take the display unit in force, whereas the record loader falls
        // back to the dimension's own unit.
        EXPECT_EQ(back.m_scaleUnit, level >= 103 ? 3 : g_displayUnit) << level;
        ASSERT_NE(back.m_label, nullptr) << "rebuilt from the settings";
    }
}

TEST(Dimension, PartsAsPathsAndCutOrder)
{
    ShapeServicesScope scope;
    auto h = Horizontal(10000);
    std::list<SElem*> parts;
    h->ToPaths(&parts);
    ASSERT_EQ(parts.size(), 2u);
    auto* lines = static_cast<EPath*>(parts.front());
    // The lines form one open path that starts at the second anchor, runs along the dimension line
    // from its end to its start and finishes at the first anchor.
    EXPECT_EQ(lines->m_points,
              (std::vector<CPoint>{CPoint(10000, -1000), CPoint(10000, 0), CPoint(0, 0), CPoint(0, -1000)}));
    EXPECT_EQ(lines->GetPenColor(), RGB(0, 0, 128));
    EXPECT_TRUE(parts.back()->IsTextLine());
    h->SendToCutter(nullptr, 0, 0, nullptr);
    // Only the lines reach the cutter as a path, with 0 marking the move and 1 each drawn node.
    // The label does its own cutting, counted in m_cuts.
    EXPECT_EQ(scope.cut.calls,
              (std::vector<std::string>{"path 0:(10000,-1000) 1:(10000,0) 1:(0,0) 1:(0,-1000)"}));
    EXPECT_EQ(static_cast<ETextLine*>(h->m_label)->m_cuts, 1) << "then the label";

    auto a = Angular(1);
    parts.clear();
    a->ToPaths(&parts);
    ASSERT_EQ(parts.size(), 3u);
    auto* arc = static_cast<EPath*>(*std::next(parts.begin()));
    EXPECT_EQ(arc->m_kinds, (std::vector<int>{kNodeMove, kNodeArc}));
    // Two nodes use four points: the move takes the arc's start, and the arc node takes three,
    // beginning with the vertex as centre and ending with the arc's end.
    EXPECT_EQ(arc->m_points, (std::vector<CPoint>{CPoint(1000, 0), CPoint(0, 0), CPoint(1, 0), CPoint(0, 1000)}));
    EXPECT_EQ(arc->GetPenColor(), RGB(128, 0, 0));
}

}  // namespace
