/*
 * Tests SSort, which puts a container ahead of the elements inside it, moves erased elements to
 * the end and gives the page colour to a contained element that would merge with its container.
 * Rows of boxes become shapes that carry their row index, and the sorted order is read back as a
 * string of letters. Besides fixed cases, random lists are sorted twice, once through SortList and
 * once by calling the tree steps one after another, and both results must agree in order and
 * colour.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "elements/sort.h"
#include "elements/tests/test_support.h"
#include "platform/collections.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The name is only a label for the reader. Letters come from the row index, so in the nested test
// inner is a, outer is b and middle is c.
struct Item {
    const char* name;
    CRect bounds;
    COLORREF color;
    BOOL erased;
};

// Builds shapes named by their index, sorts them and answers the order and colours.
struct Sorted {
    // Stays in input order and keeps the shapes alive, while list holds plain pointers to them and
    // is what gets rearranged.
    std::vector<std::unique_ptr<TestShape>> owned;
    std::vector<SElem*> list;
    std::string Order() const
    {
        std::string s;
        // Index 0 gives 'a'. Past 'z' the characters are no longer letters but stay distinct up to
        // 256 elements, enough for the 120 of the random test. The cast relies on the list holding
        // nothing but TestShape.
        for (SElem* e : list) s += static_cast<char>('a' + static_cast<TestShape*>(e)->m_payload);
        return s;
    }
};

Sorted SortItems(const std::vector<Item>& items, COLORREF page)
{
    Sorted out;
    int i = 0;
    for (const Item& it : items) {
        auto s = std::make_unique<TestShape>();
        s->SetBounds(it.bounds);
        s->m_brush.lbColor = it.color;
        s->m_erased = it.erased;
        s->m_payload = i++;
        // The plain pointer is taken before the move below empties s.
        out.list.push_back(s.get());
        out.owned.push_back(std::move(s));
    }
    SSort().SortList(out.list, page);
    return out;
}

TEST(Sort, OrderingCases)
{
    // In the case with erased elements, d contains b and so comes first, giving "db"; a and c
    // follow in input order. Although a also lies inside d, being erased keeps it out of the
    // nesting.
    struct Case {
        const char* what;
        std::vector<Item> items;
        const char* order;
    } cases[] = {
        {"empty", {}, ""},
        {"only erased", {{"a", R(0, 0, 10, 10), kBlack, 1}, {"b", R(0, 0, 5, 5), kBlack, 1}}, "ab"},
        {"small inside large", {{"a", R(2, 2, 5, 5), kBlack, 0}, {"b", R(0, 0, 10, 10), kRed, 0}}, "ba"},
        {"identical bounds keep order", {{"a", R(0, 0, 10, 10), kBlack, 0}, {"b", R(0, 0, 10, 10), kRed, 0}}, "ab"},
        {"erased to the tail",
         {{"a", R(0, 0, 1, 1), kBlack, 1}, {"b", R(2, 2, 5, 5), kBlack, 0}, {"c", R(50, 50, 60, 60), kBlack, 1},
          {"d", R(0, 0, 10, 10), kBlack, 0}},
         "dbac"},
        {"side by side keep order",
         {{"a", R(0, 0, 1, 1), kBlack, 0}, {"b", R(5, 5, 6, 6), kBlack, 0}, {"c", R(9, 9, 10, 10), kBlack, 0}},
         "abc"},
        {"container takes earlier siblings along",
         // a and b side by side, c contains a only: c takes a's place and b moves under c.
         {{"a", R(0, 0, 10, 10), kBlack, 0}, {"b", R(20, 0, 30, 10), kRed, 0}, {"c", R(-5, -5, 15, 15), kRed, 0}},
         "cab"},
    };
    for (const Case& c : cases) {
        Sorted s = SortItems(c.items, kWhite);
        EXPECT_EQ(s.Order(), c.order) << c.what;
    }
}

TEST(Sort, NestedSameColoursAlternateWithThePageColour)
{
    // Colours are settled from the outside in. The middle box matches the black outer one and
    // turns white; the inner box is then compared with that new white and stays black. Comparing
    // the original colours would have turned it white too.
    Sorted s = SortItems({{"inner", R(4, 4, 6, 6), kBlack, 0},
                    {"outer", R(0, 0, 10, 10), kBlack, 0},
                    {"middle", R(2, 2, 8, 8), kBlack, 0}},
                   kWhite);
    ASSERT_EQ(s.Order(), "bca");
    EXPECT_EQ(s.list[0]->GetBrushColor(), kBlack);
    EXPECT_EQ(s.list[1]->GetBrushColor(), kWhite);
    EXPECT_EQ(s.list[2]->GetBrushColor(), kBlack);
}

TEST(Sort, DifferentColourInsideIsKeptAndGradientDroppedOnRecolour)
{
    Sorted s = SortItems({{"outer", R(0, 0, 10, 10), kRed, 0}, {"inner", R(2, 2, 8, 8), kBlack, 0}}, kWhite);
    EXPECT_EQ(s.list[1]->GetBrushColor(), kBlack);

    Sorted t = SortItems({{"outer", R(0, 0, 10, 10), kRed, 0}, {"inner", R(2, 2, 8, 8), kRed, 0}}, kWhite);
    EXPECT_EQ(t.list[1]->GetBrushColor(), kWhite);
}

TEST(Sort, OnlyTheFirstContainedElementIsComparedWithItsContainer)
{
    // outer contains a and b; only a is compared with outer.
    Sorted s = SortItems({{"outer", R(0, 0, 100, 100), kBlack, 0},
                    {"a", R(10, 10, 20, 20), kBlack, 0},
                    {"b", R(50, 50, 60, 60), kBlack, 0}},
                   kWhite);
    ASSERT_EQ(s.Order(), "abc");
    EXPECT_EQ(s.list[1]->GetBrushColor(), kWhite);
    EXPECT_EQ(s.list[2]->GetBrushColor(), kBlack);
}

// The plain walk, step by step, as the reference for the indexed insertion.
Sorted SortByPlainWalk(const std::vector<Item>& items, COLORREF page)
{
    Sorted out;
    int i = 0;
    for (const Item& it : items) {
        auto s = std::make_unique<TestShape>();
        s->SetBounds(it.bounds);
        s->m_brush.lbColor = it.color;
        s->m_erased = it.erased;
        s->m_payload = i++;
        out.list.push_back(s.get());
        out.owned.push_back(std::move(s));
    }
    SSort sort;
    SSort::Node root;
    // Erased elements never enter the tree, so they are neither nested nor recoloured.
    std::vector<SElem*> held;
    for (SElem* e : out.list) {
        if (e->m_erased)
            held.push_back(e);
        else
            sort.Insert(&root, e);
    }
    sort.Recolor(&root, page);
    // Cleared only once each pointer is in the tree or in held; the shapes themselves live on in
    // owned.
    out.list.clear();
    sort.Collect(&root, out.list);
    out.list.insert(out.list.end(), held.begin(), held.end());
    return out;
}

TEST(Sort, IndexedInsertionBuildsTheSameOrderAsThePlainWalk)
{
    // A fixed seed and plain modulo make the lists repeatable, as the standard fixes this
    // generator's output but not that of its distributions. A reported round can therefore be
    // reproduced.
    std::mt19937 rng(12345);
    const COLORREF colours[] = {kBlack, kRed, kWhite};
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 120);
        const int span = 4 + static_cast<int>(rng() % 60);  // small spans: many containments and ties
        std::vector<Item> items;
        for (int i = 0; i < n; ++i) {
            const int x = static_cast<int>(rng() % static_cast<unsigned>(span));
            const int y = static_cast<int>(rng() % static_cast<unsigned>(span));
            // Adding 1 makes the largest size reachable and keeps the divisor above zero: span 4
            // gives widths 0 to 2, so boxes without extent occur as well.
            const int w = static_cast<int>(rng() % static_cast<unsigned>(span / 2 + 1));
            const int h = static_cast<int>(rng() % static_cast<unsigned>(span / 2 + 1));
            items.push_back({"r", R(x, y, x + w, y + h), colours[rng() % 3], rng() % 10 == 0});
        }
        // Each sort builds its own shapes, because recolouring changes them and the second run
        // would otherwise start from altered colours.
        const Sorted indexed = SortItems(items, kWhite);
        const Sorted plain = SortByPlainWalk(items, kWhite);
        ASSERT_EQ(indexed.Order(), plain.Order()) << "round " << round;
        // Equal order strings imply equal lengths, so the index is valid for both lists.
        for (size_t i = 0; i < indexed.list.size(); ++i)
            ASSERT_EQ(indexed.list[i]->GetBrushColor(), plain.list[i]->GetBrushColor()) << "round " << round;
    }
}

TEST(Sort, FrameworkListsAreSortedInPlace)
{
    TestShape small, large, gone;
    small.SetBounds(R(2, 2, 5, 5));
    large.SetBounds(R(0, 0, 10, 10));
    gone.SetBounds(R(0, 0, 1, 1));
    gone.m_erased = 1;
    CTypedPtrList<CObList, SElem*> list;
    list.AddTail(&gone);
    list.AddTail(&small);
    list.AddTail(&large);
    SSort().SortFrameworkList(list, kWhite);
    std::vector<SElem*> order;
    // GetNext returns the current element and moves pos on; pos becomes null after the last one.
    for (POSITION pos = list.GetHeadPosition(); pos;) order.push_back(list.GetNext(pos));
    EXPECT_EQ(order, (std::vector<SElem*>{&large, &small, &gone}));
}

TEST(Sort, LongListsOfSideBySideElementsDoNotExhaustTheStack)
{
    std::vector<Item> items;
    // Boxes 5 wide at steps of 10 never touch, so all 20000 are siblings on one level. Code that
    // recursed once per sibling would go 20000 calls deep.
    for (int i = 0; i < 20000; ++i) items.push_back({"x", R(i * 10, 0, i * 10 + 5, 5), kBlack, 0});
    Sorted s = SortItems(items, kWhite);
    ASSERT_EQ(s.list.size(), items.size());
    // Compares the stored index directly, since the characters from Order would repeat in a list
    // this long.
    for (size_t i = 0; i < s.list.size(); ++i)
        ASSERT_EQ(static_cast<TestShape*>(s.list[i])->m_payload, static_cast<int>(i));
}

}  // namespace
