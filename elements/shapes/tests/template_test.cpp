// Template frames: design-mode gating, records by level, attribute blocks,
// fitting contents, filling in, twins, and template files.
#include <gtest/gtest.h>

#include <memory>

#include "elements/shapes/template.h"
#include "elements/shapes/template_file.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "elements/text_style.h"
#include "path/path.h"
#include "platform/exceptions.h"
#include "platform/file.h"

namespace {

// A drawing of the logo library: a group of known size.
class EPicture : public EShape {
    DECLARE_SERIAL(EPicture)

public:
    EPicture() = default;
    EPicture(int l, int b, int r, int t) : EShape(l, b, r, t) {}
    BOOL IsPicture() override { return 1; }
    // Copies the bounds alone, which is what the fitting test measures; pen, brush and selection
    // keep their defaults.
    SElem* Clone() override
    {
        auto* c = new EPicture;
        c->m_bounds = m_bounds;
        return c;
    }
};

}  // namespace

// The archive's reading operator of this test-only class goes unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
IMPLEMENT_SERIAL(EPicture, EShape, 107 | VERSIONABLE_SCHEMA)
#pragma GCC diagnostic pop

namespace {

TEST(Template, NewFrameTakesTheCurrentTextStyle)
{
    ShapeServicesScope scope;
    // Must be set before the frame is constructed, since the constructor takes its font size from
    // here.
    CurrentTextStyle.logFont.lfHeight = 24;
    // The literal types pick the constructor. Both take inches at 10000 units each, so the int
    // 10000 becomes 100000000 units, while the double 0.5 further down becomes 5000.
    CTemplate t(0, 0, 10000, 10000);
    EXPECT_EQ(t.m_kind, -1);
    EXPECT_FALSE(t.HasContent());
    EXPECT_EQ(t.m_lineSpacing, 160);
    EXPECT_EQ(t.m_fontSize, 24);
    EXPECT_EQ(t.m_trueType, 1);
    CRect b;
    t.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 100000000, 100000000)) << "int corners are inches";
    CTemplate d(0.5, 1.0, 2.0, 3.0);
    d.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(5000, 10000, 20000, 30000));
}

TEST(Template, DesignModeGatesMovingScalingAndSelecting)
{
    ShapeServicesScope scope;
    CTemplate t(0.0, 0.0, 1.0, 1.0);
    t.m_kind = CTemplate::kChoice;
    // Ticking gives the frame content, so together with the protection set next it counts as
    // protected and filled.
    t.ToggleChoice(nullptr);
    t.m_protection = 1;
    CRect b;
    // Outside design mode both calls must leave the bounds as they were.
    t.Move(0, 0, 5000, 0);
    t.Scale(0, 0, 2.0, 0);
    t.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 10000, 10000));
    t.Select(1);
    EXPECT_FALSE(t.IsSelected()) << "protected and filled";
    // This way of moving is not gated. The shift of 5000 units must also reach the corners kept in
    // inches, where the left one goes from 0 to 0.5.
    t.MoveWithContent(0, 0, 5000, 0);
    t.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(5000, 0, 15000, 10000));
    EXPECT_DOUBLE_EQ(t.m_corners[0], 0.5);
    g_templateMode = true;
    t.Select(1);
    EXPECT_TRUE(t.IsSelected());
    // In design mode the frame doubles about (5000,0): the left side stays, the right one goes
    // from 15000 to 5000 + 2 * 10000 = 25000 and the top from 10000 to 20000.
    t.Scale(5000, 0, 2.0, 0);
    t.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(5000, 0, 25000, 20000));
    CTemplate empty(0.0, 0.0, 1.0, 1.0);
    empty.m_protection = 1;
    // Design mode is switched off again, so that this selection succeeds because the frame is
    // empty and not because of the mode.
    g_templateMode = false;
    empty.Select(1);
    EXPECT_TRUE(empty.IsSelected()) << "a protected empty frame is selected normally";
}

TEST(Template, ContentIsFittedAndCentredInTheFrame)
{
    const struct {
        CRect picture;
    } cases[] = {{ElemRect(0, 0, 2000, 1000)}, {ElemRect(0, 0, 1000, 2000)}};
    for (const auto& c : cases) {
        // The frame is 1000 units square. A 2000x1000 picture is halved to 1000x500 and a
        // 1000x2000 one to 500x1000, so the longer side fills the frame, the proportions stay, and
        // the centre lands on (500,500).
        CTemplate t(0.0, 0.0, 0.1, 0.1);
        t.m_kind = CTemplate::kDrawing;
        EPicture picture(c.picture.left, c.picture.top, c.picture.right, c.picture.bottom);
        t.CopyFrom(&picture);
        ASSERT_NE(t.m_content, nullptr);
        CRect b;
        t.m_content->GetBounds(&b, 0);
        EXPECT_EQ(b.Width(), c.picture.Width() / 2);
        EXPECT_EQ(b.Height(), c.picture.Height() / 2);
        EXPECT_EQ((ElemLeft(b) + ElemRight(b)) / 2, 500);
        EXPECT_EQ((ElemBottom(b) + ElemTop(b)) / 2, 500);
    }
}

TEST(Template, RecordsByLevel)
{
    ShapeServicesScope scope;
    CTemplate t(0.25, 0.5, 1.25, 1.5);
    t.m_kind = CTemplate::kText;
    t.m_text = "Hello";
    t.m_alignment = 2;
    t.m_fontSize = 36;
    t.m_lineSpacing = 140;
    t.m_idCode = "A1";
    t.m_protection = 1;
    t.m_textColor = RGB(1, 2, 3);
    t.m_faceName = "Verdana";
    struct Case {
        int level;
        int lineSpacing;
        CString idCode;
        int protection;
        int alignment;
    };
    // The expected values show what each level can carry. The stored line spacing of 140 returns
    // from level 103 on, while 102 yields 120 and the two lower levels 160. Level 100 also loses
    // the identification code and the alignment.
    const Case cases[] = {
        {107, 140, "A1", 1, 2}, {103, 140, "A1", 1, 2}, {102, 120, "A1", 1, 2},
        {101, 160, "A1", 1, 2}, {100, 160, "", 1, 0},
    };
    // As a save does: every class's schema (the content's too) at the level.
    auto store = [&](int level) {
        t.SetRuntimeSchema(static_cast<UINT>(level) | VERSIONABLE_SCHEMA);
        const auto bytes = StoreRecord(t, level);
        // Back to the current schema, so that the next store does not start from an old one.
        t.SetRuntimeSchema(107 | VERSIONABLE_SCHEMA);
        return bytes;
    };
    for (const auto& c : cases) {
        CTemplate back;
        // Zero bytes left over shows that reading takes up exactly what writing produced at that
        // level.
        EXPECT_EQ(LoadRecord(back, store(c.level), c.level), 0u) << c.level;
        EXPECT_EQ(back.m_kind, CTemplate::kText) << c.level;
        EXPECT_EQ(back.m_text, CString("Hello")) << c.level;
        EXPECT_EQ(back.m_lineSpacing, c.lineSpacing) << c.level;
        EXPECT_EQ(back.m_idCode, c.idCode) << c.level;
        EXPECT_EQ(back.m_protection, c.protection) << c.level;
        EXPECT_EQ(back.m_alignment, c.alignment) << c.level;
        // Level 100 does not bring the font size back, and the frame ends up with 10.
        EXPECT_EQ(back.m_fontSize, c.level >= 101 ? 36 : 10) << c.level;
        EXPECT_DOUBLE_EQ(back.m_corners[2], 1.25) << c.level;
    }
    // A text frame stores no content element from level 103, its text line
    // at level 100.
    const auto b105 = store(105);
    // With no content behind it, the flag is the last int of the record, hence the four bytes from
    // the end.
    EXPECT_EQ(*reinterpret_cast<const int*>(b105.data() + b105.size() - 4), 0) << "content flag 0";
    CTemplate t100;
    LoadRecord(t100, store(100), 100);
    EXPECT_EQ(t100.m_text, CString("Hello")) << "taken back from the stored text line";
    // The text line was just the carrier of the string at this level; after loading, the frame
    // keeps the text itself and no element.
    EXPECT_EQ(t100.m_content, nullptr);
}

TEST(Template, Level101AlignmentFromItsFirstCharacter)
{
    ShapeServicesScope scope;
    // The string carries the alignment in its first character: "2" gives 2, while "7" is not taken
    // over and the result is 1, the value the frame held before loading.
    for (const auto& [text, alignment] : std::vector<std::pair<const char*, int>>{{"2", 2}, {"7", 1}, {"", 1}}) {
        Bytes b;
        CTemplate base(0.0, 0.0, 1.0, 1.0);
        // The record is put together by hand after the base part. The 12 is the font size checked
        // at the end, followed by the string under test.
        b.Append(BaseBytes(base, 101)).Put(12).Str(text).Str("");
        // The kind is followed by the four corners in inches, stored as doubles: left, bottom,
        // right, top.
        b.Put(0).Put(0).Put(CTemplate::kImage).Put(0.0).Put(0.0).Put(1.0).Put(1.0).Put(0);
        CTemplate back;
        back.m_alignment = 1;
        EXPECT_EQ(LoadRecord(back, b.b, 101), 0u);
        EXPECT_EQ(back.m_alignment, alignment) << text;
        EXPECT_EQ(back.m_fontSize, 12);
    }
}

TEST(Template, OldLevelsReadBackTheTickOfAChoiceFrame)
{
    ShapeServicesScope scope;
    // The tick comes back at each of these levels, but the identification code and protection set
    // on the frame do not: they load as empty and 0, and the font size as 10.
    for (int level : {72, 80, 90}) {
        CTemplate t(0.0, 0.0, 1.0, 1.0);
        t.m_kind = CTemplate::kChoice;
        t.ToggleChoice(nullptr);
        t.m_idCode = "X";
        t.m_protection = 1;
        CTemplate back;
        EXPECT_EQ(LoadRecord(back, StoreRecord(t, level), level), 0u) << level;
        ASSERT_NE(back.m_content, nullptr) << level;
        EXPECT_TRUE(back.m_content->IsPath());
        EXPECT_EQ(back.m_protection, 0);
        EXPECT_TRUE(back.m_idCode.IsEmpty());
        EXPECT_EQ(back.m_fontSize, 10);
    }
    CTemplate t(0.0, 0.0, 1.0, 1.0);
    // At level 71 the frame writes nothing at all, not even its base part.
    EXPECT_TRUE(StoreRecord(t, 71).empty());
    // At level 85 an empty frame adds nothing to the base part.
    EXPECT_EQ(StoreRecord(t, 85), BaseBytes(t, 85));
}

TEST(Template, ContentOfAClassNoFrameHoldsIsABadClass)
{
    ShapeServicesScope scope;
    CTemplate t(0.0, 0.0, 1.0, 1.0);
    t.m_kind = CTemplate::kImage;
    // Set directly on the member, so that the record holds a content class the reader must refuse.
    t.m_content = new CTemplate(0.0, 0.0, 1.0, 1.0);  // a frame in a frame
    const auto bytes = StoreRecord(t, 107);
    CTemplate back;
    // Caught by hand instead of with EXPECT_THROW because the cause is checked too. FAIL covers
    // the case where loading returns normally.
    try {
        LoadRecord(back, bytes, 107);
        FAIL();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(Template, AttributeBlocksRoundTripFrom102)
{
    ShapeServicesScope scope;
    CTemplate t(0.25, 0.5, 1.25, 1.5);
    t.m_kind = CTemplate::kChoice;
    t.ToggleChoice(nullptr);
    t.m_idCode = "Twin";
    t.m_text = "kept";
    t.m_framePen.lopnColor = RGB(4, 5, 6);
    // Both levels carry the identification code, the kind and the tick. The text and the frame pen
    // join from 103, so reading a 102 block leaves the text empty and the pen colour 0.
    for (int level : {102, 107}) {
        CTemplate back;
        ReadBlocks(back, WriteBlocks(t, level));
        EXPECT_EQ(back.m_idCode, CString("Twin")) << level;
        EXPECT_EQ(back.m_kind, CTemplate::kChoice);
        ASSERT_NE(back.m_content, nullptr);
        EXPECT_TRUE(back.m_content->IsPath());
        EXPECT_EQ(back.m_text, CString(level >= 103 ? "kept" : "")) << level;
        EXPECT_EQ(back.m_framePen.lopnColor, level >= 103 ? RGB(4, 5, 6) : 0u) << level;
    }
    const auto b101 = WriteBlocks(t, 101);
    Bytes fin;
    fin.Text("FIN");
    // At level 101 the block has the letters FIN near its end, with three more bytes after them.
    EXPECT_EQ(std::vector<BYTE>(b101.end() - 6, b101.end() - 3), fin.b);
}

TEST(Template, TickShapeAndToggling)
{
    ShapeServicesScope scope;
    CTemplate t(0.0, 0.0, 0.1, 0.1);
    t.m_kind = CTemplate::kChoice;
    t.OnDoubleClick(&scope.document, nullptr);
    ASSERT_NE(t.m_content, nullptr);
    // The static cast relies on a choice frame's content being a path.
    auto* tick = static_cast<EPath*>(t.m_content);
    // In a frame of 1000 units the outline runs from the upper right corner to the middle of the
    // bottom side, the middle of the left side, an inner point at (500,250) and back to the start.
    // Repeating the first point closes it.
    EXPECT_EQ(tick->m_points, (std::vector<CPoint>{CPoint(1000, 1000), CPoint(500, 0), CPoint(0, 500),
                                                   CPoint(500, 250), CPoint(1000, 1000)}));
    EXPECT_EQ(tick->GetBrushColor(), RGB(128, 0, 0));
    EXPECT_EQ(scope.document.modified, 1);
    // A second double click takes the tick away again, and it counts as a change of the document
    // just like the first.
    t.OnDoubleClick(&scope.document, nullptr);
    EXPECT_EQ(t.m_content, nullptr);
    EXPECT_EQ(scope.document.modified, 2);
    std::vector<CString> lines;
    t.Describe(nullptr, &lines);
    // The protection state is the last line of the description and the kind the line before it.
    // The wording is French because the scope selects that language.
    EXPECT_EQ(lines.back(), CString::FromUtf8("La protection est désactivée."));
    t.ToggleChoice(nullptr);
    lines.clear();
    t.Describe(nullptr, &lines);
    EXPECT_EQ(lines[lines.size() - 2], CString(" Type : Choix ON"));
}

TEST(Template, ProtectedFilledFramesAreNotFilledOutsideDesignMode)
{
    ShapeServicesScope scope;
    CTemplate t(0.0, 0.0, 0.1, 0.1);
    t.m_kind = CTemplate::kChoice;
    t.ToggleChoice(nullptr);
    t.m_protection = 1;
    // The frame is both protected and filled, so outside design mode the click must not remove the
    // tick.
    t.OnDoubleClick(&scope.document, nullptr);
    EXPECT_NE(t.m_content, nullptr) << "left as it is";
    g_templateMode = true;
    // The same click in design mode ignores the protection and clears the frame.
    t.OnDoubleClick(&scope.document, nullptr);
    EXPECT_EQ(t.m_content, nullptr);
}

TEST(Template, TwinsAreFilledUnlessProtectedAndFilled)
{
    ShapeServicesScope scope;
    // Each frame goes into the document's list, which deletes it when the scope ends, so the test
    // must not delete any. A text frame counts as filled through its text, without a content
    // element.
    auto make = [&](const char* code, int protection, bool filled) {
        auto* t = new CTemplate(0.0, 0.0, 0.1, 0.1);
        t->m_kind = CTemplate::kText;
        t->m_idCode = code;
        t->m_protection = protection;
        if (filled) t->m_text = "old";
        scope.document.elements.push_back(t);
        return t;
    };
    // Frames sharing the code "T" are twins. The plain one and the protected empty one take the
    // new text, the protected filled one keeps "old", and the frame coded "U" is not touched.
    CTemplate* source = make("T", 0, false);
    CTemplate* twin = make("T", 0, false);
    CTemplate* guarded = make("T", 1, true);
    CTemplate* emptyGuarded = make("T", 1, false);
    CTemplate* other = make("U", 0, false);
    source->m_text = "new";
    // Changed along with the text, to show that the format reaches the twins too.
    source->m_fontSize = 40;
    source->PropagateToTwins(&scope.document, nullptr);
    EXPECT_EQ(twin->m_text, CString("new"));
    EXPECT_EQ(twin->m_fontSize, 40);
    EXPECT_EQ(guarded->m_text, CString("old"));
    EXPECT_EQ(emptyGuarded->m_text, CString("new"));
    EXPECT_TRUE(other->m_text.IsEmpty());
}

TEST(Template, InPlaceEditorLinesBecomeTheText)
{
    // Blanks and carriage returns at the end of a line are dropped, and lines are joined by a
    // newline. An empty line between two others adds no second newline, whereas an empty first
    // line keeps its break, so "" and "x" give "\nx".
    const struct {
        std::vector<CString> lines;
        const char* text;
    } cases[] = {
        {{"ab ", "", "c"}, "ab\nc"},
        {{"one\r", "two  "}, "one\ntwo"},
        {{"", "x"}, "\nx"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CTemplate::TextFromEditorLines(c.lines), CString(c.text)) << c.text;
}

// ---------------------------------------------------------------------------
// Template files

std::vector<BYTE> WriteFile(const TemplateFile& f)
{
    CMemFile mem;
    {
        CArchive ar(&mem, CArchive::store);
        WriteTemplateFile(ar, f);
        // The archive is closed before the bytes are taken, as its buffer must first reach the
        // memory file.
        ar.Close();
    }
    return mem.Data();
}

TemplateFile ReadBytes(const std::vector<BYTE>& bytes)
{
    CArchive ar(bytes.data(), bytes.size());
    return ReadTemplateFile(ar);
}

TEST(TemplateFile, WritesTheSelectedBitmapAsAnImageFrame)
{
    // A local class is enough here, because the file builder has just to recognise the element as
    // a bitmap and take its bounds.
    class EBitmapFake : public EShape {
    public:
        using EShape::EShape;
        BOOL IsBitmap() override { return 1; }
    };
    SElemList list;
    EBitmapFake bitmap(10000, 20000, 30000, 50000);
    bitmap.Select(1);
    // The list holds the address of a local object; unlike the fake document, it does not own its
    // elements.
    list.push_back(&bitmap);
    const TemplateFile f = BuildTemplateFile(list, 100000, 200000, nullptr);
    Bytes want;
    // The expected bytes are version 4, a page of 10 by 20 inches, one item of kind 0, then left
    // 1, bottom 2, width 2 and height 3, no protection and an empty code. The width is (30000 -
    // 10000) / 10000.
    want.Put(4).Put(10.0).Put(20.0).Put(1).Put(0).Put(1.0).Put(2.0).Put(2.0).Put(3.0).Put(0).Put(BYTE{0});
    EXPECT_EQ(WriteFile(f), want.b);

    const TemplateFile back = ReadBytes(want.b);
    std::vector<CTemplate*> frames = MakeTemplates(back);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->m_kind, CTemplate::kImage);
    EXPECT_DOUBLE_EQ(frames[0]->m_corners[1], 2.0);
    // The file holds a height but the frame a top corner: 2.0 + 3.0 = 5.0.
    EXPECT_DOUBLE_EQ(frames[0]->m_corners[3], 5.0);
    CRect b;
    frames[0]->GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(10000, 20000, 30000, 50000));
    // The frames returned belong to the caller.
    for (CTemplate* t : frames) delete t;
}

TEST(TemplateFile, OlderVersionsMeasureFromTheTopAndLackFields)
{
    // Version 3: y from the top of a 10-inch page to the frame's top side.
    Bytes v3;
    // The item starts 1 inch below the top and is 2 inches high. On the 10-inch page its top is
    // therefore at 9 inches (90000 units) and its bottom at 7 (70000). Protection and code follow
    // the geometry.
    v3.Put(3).Put(8.0).Put(10.0).Put(1).Put(0).Put(1.0).Put(1.0).Put(2.0).Put(2.0).Put(1).Str("code");
    TemplateFile f3 = ReadBytes(v3.b);
    std::vector<CTemplate*> frames = MakeTemplates(f3);
    ASSERT_EQ(frames.size(), 1u);
    CRect b;
    frames[0]->GetBounds(&b, 0);
    EXPECT_EQ(ElemBottom(b), 70000);
    EXPECT_EQ(ElemTop(b), 90000);
    EXPECT_EQ(frames[0]->m_idCode, CString("code"));
    EXPECT_EQ(frames[0]->m_protection, 1);
    delete frames[0];
    // Version 1: a text item without size, protection or code; the size is
    // the font's height in points.
    Bytes v1;
    v1.Put(1).Put(8.0).Put(10.0).Put(1).Put(1).Put(0.0).Put(0.0).Put(1.0).Put(1.0);
    // After the TrueType flag and font name come the font record's ints: height 36, width 0,
    // escapement 0, orientation 450 and weight 400. The height supplies the font size, as this
    // version has no size field.
    v1.Put(1).Str("Arial").Put(36).Put(0).Put(0).Put(450).Put(400);
    for (int i = 0; i < 8; ++i) v1.Put(BYTE{0});
    // The face name is preceded by its length, here 6 because the closing zero byte is counted.
    v1.Put(6).Text("Arial").Put(BYTE{0});
    // Alignment, text and colour end the item; no protection or code follows, so the frame gets
    // protection 0.
    v1.Put(1).Str("Hi").Put(static_cast<int>(RGB(5, 6, 7)));
    TemplateFile f1 = ReadBytes(v1.b);
    frames = MakeTemplates(f1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->m_kind, CTemplate::kText);
    EXPECT_EQ(frames[0]->m_fontSize, 36);
    EXPECT_EQ(frames[0]->m_text, CString("Hi"));
    EXPECT_EQ(frames[0]->m_alignment, 1);
    EXPECT_EQ(frames[0]->m_textColor, RGB(5, 6, 7));
    EXPECT_EQ(frames[0]->m_logFont.lfOrientation, 0) << "a positive orientation is cleared";
    EXPECT_EQ(frames[0]->m_protection, 0);
    delete frames[0];
}

TEST(TemplateFile, TextWithoutFontFieldsGetsTheFallbackFontAndItsText)
{
    ShapeServicesScope scope;
    // The hook is a program-wide setting reached by reference. It must stay in place until the
    // frames are made, and it is cleared right after so that later tests do not run with it.
    CTemplate::TrueTypeFallback() = [](LOGFONTA* lf, CString* name) {
        lf->lfWeight = 700;
        *name = "ARIAL Bold";
        return true;
    };
    TemplateFile f;
    TemplateFileItem item;
    item.kind = 1;
    // The size is in inches, and 0.5 * 72 gives the 36 points expected below.
    item.size = 0.5;
    // A text that is neither TrueType nor has a font name takes its face and weight from the hook.
    item.trueType = 0;
    item.text = "Texte";
    item.font.lfOrientation = -450;
    f.items.push_back(item);
    const auto bytes = WriteFile(f);
    const std::vector<CTemplate*> frames = MakeTemplates(ReadBytes(bytes));
    CTemplate::TrueTypeFallback() = nullptr;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0]->m_faceName, CString("ARIAL Bold"));
    EXPECT_EQ(frames[0]->m_logFont.lfWeight, 700);
    EXPECT_EQ(frames[0]->m_text, CString("Texte"));
    EXPECT_EQ(frames[0]->m_fontSize, 36);
    delete frames[0];

    // A TrueType text keeps a negative orientation.
    TemplateFile g;
    // The same item again, now with its own TrueType font, so it does not depend on the hook. Its
    // orientation of -450 survives, unlike the positive one in the version 1 file.
    item.trueType = 1;
    item.fontName = "Arial";
    g.items.push_back(item);
    const std::vector<CTemplate*> kept = MakeTemplates(ReadBytes(WriteFile(g)));
    EXPECT_EQ(kept[0]->m_logFont.lfOrientation, -450);
    delete kept[0];
}

TEST(TemplateFile, DamagedFilesFailWithoutAnswer)
{
    Bytes unknownKind;
    // Apart from the kind 9 the item is complete, so the failure comes from the kind and not from
    // data running out.
    unknownKind.Put(4).Put(8.0).Put(10.0).Put(1).Put(9).Put(0.0).Put(0.0).Put(1.0).Put(1.0).Put(0).Put(BYTE{0});
    EXPECT_THROW(ReadBytes(unknownKind.b), CArchiveException);
    Bytes tooMany;
    // The header announces a million items, but no item data follows.
    tooMany.Put(4).Put(8.0).Put(10.0).Put(1000000);
    EXPECT_THROW(ReadBytes(tooMany.b), CArchiveException);
    Bytes longFace;
    longFace.Put(4).Put(8.0).Put(10.0).Put(1).Put(1).Put(0.0).Put(0.0).Put(1.0).Put(1.0).Put(0.5).Put(1).Str("A");
    longFace.Put(0).Put(0).Put(0).Put(0).Put(0);
    for (int i = 0; i < 8; ++i) longFace.Put(BYTE{0});
    // Forty bytes do not fit the 32 characters a LOGFONTA face name can hold. They are all
    // present, and so are the fields after them, so it is the length that makes reading fail.
    longFace.Put(40).Zeros(40).Put(0).Str("").Put(0).Put(0).Put(BYTE{0});
    EXPECT_THROW(ReadBytes(longFace.b), CArchiveException) << "a face name longer than the record";
    Bytes future;
    // A version the reader does not know is no error: it returns an empty list instead of
    // throwing.
    future.Put(9).Put(8.0).Put(10.0);
    EXPECT_TRUE(ReadBytes(future.b).items.empty()) << "an unknown version reads no items";
}

}  // namespace
