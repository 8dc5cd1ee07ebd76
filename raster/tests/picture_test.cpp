// The group element: children, bounds, its form in documents at every level,
// clipboard blocks, the element interface and the collectors.
#include <cstring>
#include <functional>
#include <string>

#include "color/gradient.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/format_level.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_test {

namespace {

const int kLevels[] = {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107};

// A shape that no coded form names (as shadows and compound paths are not
// named below level 100): its outline is a rectangle path.
class OutlineShape : public EShape {
public:
    OutlineShape(int l, int b, int r, int t) : EShape(l, b, r, t) {}
    SElem* Clone() override
    {
        auto* c = new OutlineShape(ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds), ElemTop(m_bounds));
        return c;
    }
    EPath* CloneTransformed(int, int) override
    {
        return MakeRectPath(ElemLeft(m_bounds), ElemBottom(m_bounds), ElemRight(m_bounds), ElemTop(m_bounds)).release();
    }
};

// [red square, 8-bit image, compound group [blue square]].
std::unique_ptr<EPicture> MixedGroup()
{
    auto g = std::make_unique<EPicture>(0);
    auto a = MakeRectPath(0, 0, 1000, 1000, RGB(255, 0, 0));
    a->m_pen.lopnStyle = PS_SOLID;
    a->m_pen.lopnWidth.x = 20;
    g->AddElement(a.get(), nullptr);
    auto img = MakeBitmap(MakePicture(8, 6, 4));
    img->Move(0, 0, 2000, 0);
    g->AddElement(img.get(), nullptr);
    auto inner = std::make_unique<EPicture>(1);
    auto c = MakeRectPath(500, 500, 1500, 3000, RGB(0, 0, 255));
    inner->AddElement(c.get(), nullptr);
    inner->RecalcBounds(1);
    g->AddElement(inner.get(), nullptr);
    g->RecalcBounds(1);
    return g;
}

EPicture* AsPicture(const std::unique_ptr<SElem>& e) { return dynamic_cast<EPicture*>(e.get()); }

// Little-endian ints.
void PutInt(std::vector<BYTE>& b, int v)
{
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<BYTE>((static_cast<unsigned>(v) >> (8 * k)) & 0xFF));
}

}  // namespace

class PictureTest : public ::testing::Test {
protected:
    LevelScope scope;
    ScopedMessageRecorder messages;
};

TEST_F(PictureTest, BoundsAndChildren)
{
    EPicture empty;
    EXPECT_EQ(empty.CountLeaves(), 0);
    CRect r;
    empty.GetBounds(&r, 1);
    EXPECT_TRUE(r.IsRectEmpty());
    EXPECT_TRUE(empty.GetSmallestLeafBounds().IsRectEmpty());
    empty.RecalcBounds(1);
    empty.GetBounds(&r, 0);
    EXPECT_TRUE(r.IsRectEmpty());
    EXPECT_EQ(empty.GetBrushHatch(), 3);
    EXPECT_EQ(empty.GetBrushStyle(), 0);

    auto g = MixedGroup();
    EXPECT_EQ(g->CountLeaves(), 3);
    g->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 2600, 3000));
    // The solid 20-unit pen widens the extent with content; a nested group
    // without children adds nothing.
    g->AdoptElement(new EPicture(0));
    g->GetBounds(&r, 1);
    EXPECT_EQ(r, ElemRect(-20, -20, 2600, 3000));
    static_cast<EPath*>(g->GetAt(0))->m_pen.lopnStyle = PS_DASH;
    g->GetBounds(&r, 1);
    EXPECT_EQ(r, ElemRect(0, 0, 2600, 3000));
    EXPECT_EQ(g->GetSmallestLeafBounds(), ElemRect(2000, 0, 2600, 400));
    EXPECT_EQ(g->GetAt(99), nullptr);
    EXPECT_THROW(g->GetAt(-1), CException);
    // The copy is what the group keeps.
    auto p = MakeRectPath(0, 0, 10, 10);
    p->Select(1);
    g->AddElement(p.get(), nullptr);
    EXPECT_NE(g->GetLast(), p.get());
    EXPECT_FALSE(g->GetLast()->IsSelected());
    std::unique_ptr<SElem> taken(g->TakeChildAt(0));
    EXPECT_TRUE(taken->IsPath());
    EXPECT_EQ(g->GetCount(), 4);
}

TEST_F(PictureTest, KindsChangeOnlyOnCompoundGroups)
{
    EPicture plain(0), compound(1);
    plain.SetKind(2);
    compound.SetKind(0);
    EXPECT_EQ(plain.m_kind, 0);
    EXPECT_EQ(compound.m_kind, 0);
}

// Write, read, write: the same bytes at every level, with the children and
// kinds; the descriptive strings from level 103, never the four unstored ones.
TEST_F(PictureTest, EveryLevelRoundTrips)
{
    for (int level : kLevels) {
        SCOPED_TRACE(level);
        auto g = MixedGroup();
        g->m_price = 12.5;
        g->m_desc1 = "Logo 42";
        g->m_desc7 = "Paris";
        g->m_desc12 = "twelve";
        g->m_desc13 = "not stored";
        g->m_sourceName = "/tmp/import.eps";
        const std::vector<BYTE> first = StoreObject(*g, level);
        auto loaded = LoadObject(first);
        EPicture* back = AsPicture(loaded);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetCount(), 3);
        EXPECT_TRUE(back->GetAt(0)->IsPath());
        EXPECT_TRUE(back->GetAt(1)->IsBitmap());
        ASSERT_TRUE(back->GetAt(2)->IsPicture());
        EXPECT_EQ(static_cast<EPicture*>(back->GetAt(2))->m_kind, 1);
        ExpectSamePicture(static_cast<EBitmap*>(back->GetAt(1))->m_pImage->m_bitmap,
                          static_cast<EBitmap*>(g->GetAt(1))->m_pImage->m_bitmap);
        CRect a, b;
        g->GetBounds(&a, 0);
        back->GetBounds(&b, 0);
        EXPECT_EQ(a, b);
        EXPECT_EQ(StoreObject(*back, level), first);
        if (level >= 103) {
            EXPECT_DOUBLE_EQ(back->m_price, 12.5);
            EXPECT_EQ(back->m_desc1, CString("Logo 42"));
            EXPECT_EQ(back->m_desc12, CString("twelve"));
            EXPECT_EQ(back->m_sourceName, CString("/tmp/import.eps"));
        } else {
            EXPECT_EQ(back->m_desc1, CString("UNKNOW"));
        }
        EXPECT_TRUE(back->m_desc13.IsEmpty());
    }
}

// A child no coded form names is written as its outline path, so that the
// stream stays readable and the shape is not read back as an image.
TEST_F(PictureTest, UncodedChildrenGoAsTheirOutlines)
{
    for (int level : {71, 80, 90}) {
        EPicture g(0);
        g.AdoptElement(new OutlineShape(100, 100, 900, 500));
        g.RecalcBounds(1);
        auto loaded = LoadObject(StoreObject(g, level));
        EPicture* back = AsPicture(loaded);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->GetCount(), 1);
        ASSERT_TRUE(back->GetAt(0)->IsPath()) << level;
        CRect r;
        back->GetAt(0)->GetBounds(&r, 0);
        EXPECT_EQ(r, ElemRect(100, 100, 900, 500));
    }
}

// A level-80 list with an unknown code skips it and reads on; an image that
// did not load is left out of the group.
TEST_F(PictureTest, UnknownCodesAndUnloadedImagesInLists)
{
    auto path = MakeRectPath(0, 0, 100, 100);
    const std::vector<BYTE> pathRecord = StoreRecord(*path, 80);
    EBitmap dead;
    dead.m_imageState = 0;
    const std::vector<BYTE> deadRecord = StoreRecord(dead, 80);
    std::vector<BYTE> rec;
    PutInt(rec, 0);  // kind
    PutInt(rec, 4);  // children
    PutInt(rec, 9);
    PutInt(rec, 1);
    rec.insert(rec.end(), pathRecord.begin(), pathRecord.end());
    PutInt(rec, 0);
    rec.insert(rec.end(), deadRecord.begin(), deadRecord.end());
    PutInt(rec, 1);
    rec.insert(rec.end(), pathRecord.begin(), pathRecord.end());
    EPicture g(0);
    const std::vector<BYTE> base = StoreRecord(g, 80);  // an empty group's record: its base part follows its list
    rec.insert(rec.end(), base.begin() + 8, base.end());
    g.m_formatLevel = 80;
    CArchive in(rec.data(), rec.size());
    g.Serialize(in);
    EXPECT_EQ(in.BytesRemaining(), 0u);
    EXPECT_EQ(g.GetCount(), 2);
}

// Masks made by the mask command survive saving and loading.
TEST_F(PictureTest, MaskedGroupsSurviveSaving)
{
    for (int level : {105, 106, 107}) {
        EPicture g(0);
        auto mask = MakeRectPath(0, 0, 500, 500);
        auto art = MakeRectPath(0, 0, 1000, 1000, RGB(0, 255, 0));
        g.AddElement(mask.get(), nullptr);
        g.AddElement(art.get(), nullptr);
        EXPECT_FALSE(g.HasMaskedChild());
        g.MarkChildrenAsMask();
        static_cast<EShape*>(g.GetAt(1))->m_mask = 0;
        static_cast<EShape*>(g.GetAt(1))->m_content = 0;
        EXPECT_TRUE(g.HasMaskedChild());
        g.RecalcBounds(1);
        auto loaded = LoadObject(StoreObject(g, level));
        EPicture* back = AsPicture(loaded);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(static_cast<EShape*>(back->GetAt(0))->m_mask, 1) << level;
        EXPECT_EQ(static_cast<EShape*>(back->GetAt(1))->m_mask, 0);
        EXPECT_TRUE(back->HasMaskedChild());
    }
}

TEST_F(PictureTest, ClipboardBlocks)
{
    for (int level : {90, 100, 107}) {
        SCOPED_TRACE(level);
        auto g = MixedGroup();
        EPicture back(0);
        LoadBlocks(back, StoreBlocks(*g, level));
        ASSERT_EQ(back.GetCount(), 3);
        EXPECT_TRUE(back.GetAt(1)->IsBitmap());
        ASSERT_TRUE(back.GetAt(2)->IsPicture());
        EXPECT_EQ(static_cast<EPicture*>(back.GetAt(2))->m_kind, 1);
        EXPECT_EQ(static_cast<EPicture*>(back.GetAt(2))->GetCount(), 1);
        ExpectSamePicture(static_cast<EBitmap*>(back.GetAt(1))->m_pImage->m_bitmap,
                          static_cast<EBitmap*>(g->GetAt(1))->m_pImage->m_bitmap);
    }
    // Level 80 writes only the end mark; nothing comes back.
    auto g = MixedGroup();
    EPicture none(0);
    LoadBlocks(none, StoreBlocks(*g, 80));
    EXPECT_EQ(none.GetCount(), 0);
    // An unknown code, or the code of a class this program lacks, fails the
    // paste instead of reading on out of step.
    std::vector<BYTE> blocks = StoreBlocks(*g, 107);
    const std::vector<BYTE> codeImage = {0, 0, 0, 0};
    auto bad = blocks;
    // The first child code (a path, 1) follows "DEB", 107, 0, kind, count.
    const BYTE head[] = {'D', 'E', 'B', 107, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    auto at = std::search(bad.begin(), bad.end(), head, head + sizeof head);
    ASSERT_NE(at, bad.end());
    at[19] = 12;
    EPicture broken(0);
    CMemFile f(bad);
    EXPECT_THROW(broken.ReadAttributeBlock(&f, nullptr), CArchiveException);
    bad = blocks;
    at = std::search(bad.begin(), bad.end(), head, head + sizeof head);
    at[19] = 2;  // a text line: not in this program yet
    CMemFile f2(bad);
    EPicture broken2(0);
    EXPECT_THROW(broken2.ReadAttributeBlock(&f2, nullptr), CArchiveException);
}

TEST_F(PictureTest, SelectionAndCopies)
{
    RasterTestView view;  // 100 units per pixel
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 1000, 1000);
    auto b = MakeRectPath(2000, 0, 3000, 1000);
    auto c = MakeRectPath(4000, 0, 5000, 1000);
    g.AddElement(a.get(), nullptr);
    g.AddElement(b.get(), nullptr);
    g.AddElement(c.get(), nullptr);
    g.RecalcBounds(1);
    EXPECT_TRUE(g.SelectIfHit(&view, 45, 595, 0));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(g.GetAt(i)->IsSelected());
    EXPECT_FALSE(g.SelectIfHit(&view, 35, 595, 0));
    EXPECT_FALSE(g.IsSelected());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(g.GetAt(i)->IsSelected());
    // The right edge of the selection rectangle is outside it.
    EXPECT_FALSE(g.SelectIfInside(&view, CRect(-1, 580, 50, 601)));
    EXPECT_TRUE(g.SelectIfInside(&view, CRect(-1, 580, 51, 601)));
    // A clone keeps some of the descriptive members only.
    g.m_price = 3.0;
    g.m_desc1 = "a";
    g.m_desc7 = "seven";
    g.m_desc8 = "eight";
    g.m_descInt2 = 5;
    g.m_descInt3 = 9;
    g.m_sourceName = "src";
    std::unique_ptr<SElem> clone(g.Clone());
    auto* cg = static_cast<EPicture*>(clone.get());
    EXPECT_EQ(cg->GetCount(), 3);
    EXPECT_NE(cg->GetAt(0), g.GetAt(0));
    EXPECT_DOUBLE_EQ(cg->m_price, 3.0);
    EXPECT_EQ(cg->m_desc7, CString("seven"));
    EXPECT_EQ(cg->m_descInt2, 5);
    EXPECT_EQ(cg->m_sourceName, CString("src"));
    EXPECT_TRUE(cg->m_desc8.IsEmpty());
    EXPECT_EQ(cg->m_descInt3, 0);
    EXPECT_FALSE(cg->IsSelected());
    // CopyFrom leaves the price and descriptions as they were.
    EPicture target(0);
    target.m_price = 99;
    target.m_desc1 = "mine";
    target.CopyFrom(&g);
    EXPECT_DOUBLE_EQ(target.m_price, 99);
    EXPECT_EQ(target.m_desc1, CString("mine"));
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.m_sourceName, CString("src"));
}

TEST_F(PictureTest, GeometryStyleAndGradients)
{
    // Moving a group with empty stored bounds moves only the children.
    EPicture g(0);
    auto a = MakeRectPath(0, 0, 100, 100);
    g.AddElement(a.get(), nullptr);
    g.Move(0, 0, 50, 50);
    CRect r;
    g.GetBounds(&r, 0);
    EXPECT_TRUE(r.IsRectEmpty());
    g.GetAt(0)->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(50, 50, 150, 150));
    // Pen style 7 is refused with a message.
    g.SetPenStyle(7, 0);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2515));
    EXPECT_EQ(g.GetAt(0)->GetPenStyle(), PS_NULL);
    // One gradient spread over nested groups, each over its own group first,
    // then over the outermost bounds after a recalculation.
    EPicture outer(0);
    auto inner = std::make_unique<EPicture>(0);
    auto small = MakeRectPath(0, 0, 100, 100);
    inner->AddElement(small.get(), nullptr);
    inner->RecalcBounds(1);
    auto big = MakeRectPath(0, 0, 1000, 500);
    outer.AddElement(big.get(), nullptr);
    outer.AddElement(inner.get(), nullptr);
    outer.RecalcBounds(1);
    SGradient grad;
    outer.SetGradient(&grad);
    auto* leaf = static_cast<EShape*>(static_cast<EPicture*>(outer.GetAt(1))->GetAt(0));
    EXPECT_EQ(leaf->m_fillMode, 1);
    EXPECT_EQ(leaf->m_ownGradientRect, 1);
    ASSERT_NE(leaf->m_gradient, nullptr);
    EXPECT_NE(leaf->m_gradient, static_cast<EShape*>(outer.GetAt(0))->m_gradient);
    EXPECT_EQ(leaf->m_gradientRect, ElemRect(0, 0, 100, 100));
    outer.RecalcBounds(1);
    EXPECT_EQ(leaf->m_gradientRect, ElemRect(0, 0, 1000, 500));
    // Information lines.
    std::vector<CString> lines;
    RasterTestView view;
    EPicture three(0);
    for (int i = 0; i < 3; ++i) three.AddElement(a.get(), nullptr);
    three.Describe(&view, &lines);
    EXPECT_EQ(lines.front(), LoadStringId(2407));
    EXPECT_EQ(lines.back(), LoadStringId(2408) + "3");
}

TEST_F(PictureTest, Collectors)
{
    // [red path, kind-1 group [path], kind-2 group [path], plain [kind-1 [path]]]
    EPicture g(0);
    auto red = MakeRectPath(0, 0, 10, 10, RGB(255, 0, 0));
    red->m_pen.lopnStyle = PS_SOLID;
    red->m_pen.lopnColor = RGB(255, 0, 0);
    g.AddElement(red.get(), nullptr);
    for (int kind : {1, 2}) {
        EPicture k(kind);
        auto p = MakeRectPath(0, 0, 10, 10, kind == 1 ? RGB(0, 0, 255) : RGB(0, 255, 0));
        k.AddElement(p.get(), nullptr);
        g.AddElement(&k, nullptr);
    }
    {
        EPicture plain(0), k(1);
        auto p = MakeRectPath(0, 0, 10, 10, RGB(0, 0, 255));
        k.AddElement(p.get(), nullptr);
        plain.AddElement(&k, nullptr);
        g.AddElement(&plain, nullptr);
    }
    SElemList kids;
    g.CollectChildren(kids, TRUE);
    ASSERT_EQ(kids.size(), 4u);
    auto it = kids.begin();
    EXPECT_TRUE((*it++)->IsPath());
    EXPECT_TRUE((*it++)->IsPath()) << "a kind-1 group is broken into its leaves";
    EXPECT_TRUE((*it++)->IsPicture()) << "a kind-2 group stays whole";
    EXPECT_TRUE((*it++)->IsPath()) << "deeper groups are broken";
    SElemList copies;
    g.CollectCopies(copies, TRUE);
    ASSERT_EQ(copies.size(), 4u);
    it = copies.begin();
    ++it;
    EXPECT_TRUE((*it++)->IsPicture());
    EXPECT_TRUE((*it++)->IsPicture());
    EXPECT_TRUE((*it++)->IsPath()) << "a compound group under a plain one is broken";
    for (SElem* e : copies) delete e;
    // Colours in order of first appearance; pen-less fills give their fill.
    std::vector<COLORREF> colours;
    g.CollectColors(colours);
    EXPECT_EQ(colours, (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)}));
    // Copies by colour: a pen-less blue fill comes with a blue pen.
    SElemList blue;
    g.CollectCopiesByColor(blue, RGB(0, 0, 255));
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(blue.front()->GetPenStyle(), PS_SOLID);
    EXPECT_EQ(blue.front()->GetPenColor(), RGB(0, 0, 255));
    for (SElem* e : blue) delete e;
    // Restyling for colour cutting.
    g.PrepareColorCut();
    SElemList leaves;
    g.CollectChildren(leaves, FALSE);
    for (SElem* e : leaves) {
        EXPECT_EQ(e->GetPenStyle(), PS_SOLID);
        EXPECT_EQ(e->GetPenWidth(), 1);
    }
    EXPECT_EQ(leaves.back()->GetPenColor(), RGB(0, 0, 255));
    // Empty groups go, in place.
    EPicture holder(0);
    auto p1 = MakeRectPath(0, 0, 1, 1);
    holder.AddElement(p1.get(), nullptr);
    holder.AdoptElement(new EPicture(0));
    holder.AddElement(p1.get(), nullptr);
    EXPECT_EQ(holder.RemoveEmptyGroups(), 2);
    EXPECT_TRUE(holder.GetAt(0)->IsPath());
    EXPECT_TRUE(holder.GetAt(1)->IsPath());
    // Merging: only into a compound group, only a flat one.
    EPicture compound(1), flat(0);
    compound.AddElement(p1.get(), nullptr);
    flat.AddElement(p1.get(), nullptr);
    EXPECT_FALSE(holder.MergeFlatGroup(&flat));
    EXPECT_TRUE(compound.MergeFlatGroup(&flat));
    EXPECT_EQ(compound.GetCount(), 2);
    EXPECT_FALSE(compound.MergeFlatGroup(&g));
}

// A child of a class this program lacks (a text line, before the text
// element exists) fails the read as an unknown class: the document then
// says "File not compatible" instead of reading on out of step.
TEST_F(PictureTest, ChildrenOfClassesNotInTheProgramFailTheRead)
{
    EPicture empty(0);
    const std::vector<BYTE> base = StoreRecord(empty, 90);  // reserved, kind, count, then the base part
    std::vector<BYTE> rec;
    PutInt(rec, 0);
    PutInt(rec, 0);
    PutInt(rec, 1);
    PutInt(rec, 2);  // a text line
    rec.insert(rec.end(), base.begin() + 12, base.end());
    EPicture g(0);
    g.m_formatLevel = 90;
    CArchive in(rec.data(), rec.size());
    try {
        g.Serialize(in);
        ADD_FAILURE() << "read on";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

// A group holds an ellipse or a circle as its outline path. That path must
// already be what reading gives back, so that the group saves the same bytes
// before and after it is reopened.
TEST_F(PictureTest, OutlinesOfEllipsesAndCirclesReopenToTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SElem>()> make;
    };
    const Case cases[] = {
        {"ellipse", [] { return std::make_unique<EEllipse>(1000, 2000, 7000, 5000); }},
        {"tall ellipse", [] { return std::make_unique<EEllipse>(-3000, -9000, -2000, 4000); }},
        {"small ellipse", [] { return std::make_unique<EEllipse>(0, 0, 90, 60); }},
        {"circle", [] { return std::make_unique<ECircle>(0, 0, 5000, 5000); }},
    };
    for (const Case& c : cases) {
        for (int level : {80, 100, 107}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(level));
            auto g = std::make_unique<EPicture>(0);
            auto shape = c.make();
            g->AddElement(shape.get(), nullptr);
            g->RecalcBounds(1);
            const auto first = StoreObject(*g, level);
            auto loaded = LoadObject(first);
            ASSERT_NE(AsPicture(loaded), nullptr);
            ASSERT_EQ(AsPicture(loaded)->GetCount(), 1);
            const auto* before = static_cast<EPath*>(g->GetAt(0));
            const auto* after = static_cast<EPath*>(AsPicture(loaded)->GetAt(0));
            EXPECT_EQ(after->m_kinds, before->m_kinds);
            EXPECT_TRUE(StoreObject(*loaded, level) == first);
        }
    }
}

// A frame with a hole whose paths keep their own caps, joins and miter
// limits (as an EPS brings them): the copy kept for undo and the one redo
// brings back store the same bytes as the group itself.
TEST_F(PictureTest, CopiesKeepTheLineStyleOfEachChild)
{
    auto g = std::make_unique<EPicture>(2);
    auto outline = MakeRectPath(0, 0, 7200, 7200);
    auto hole = MakeRectPath(1800, 1800, 5400, 5400);
    outline->SetLineCap(512);  // square ends
    outline->SetLineJoin(4096);  // bevelled corners
    outline->SetMiterLimit(4.0f);
    hole->SetLineJoin(8192);  // mitred corners
    g->AddElement(outline.get(), nullptr);
    g->AddElement(hole.get(), nullptr);
    g->RecalcBounds(1);
    for (int level : {80, 100, 107}) {
        SCOPED_TRACE(level);
        const auto stored = StoreObject(*g, level);
        std::unique_ptr<SElem> clone(g->Clone());
        EXPECT_TRUE(StoreObject(*clone, level) == stored) << "clone";
        EPicture copy(0);
        copy.CopyFrom(g.get());
        EXPECT_TRUE(StoreObject(copy, level) == stored) << "copy";
        auto loaded = LoadObject(stored);
        ASSERT_NE(AsPicture(loaded), nullptr);
        EXPECT_EQ(AsPicture(loaded)->GetAt(0)->GetLineCap(), level >= 100 ? 512 : 0);
        EXPECT_TRUE(StoreObject(*loaded, level) == stored) << "reopened";
    }
}

}  // namespace picture_test
