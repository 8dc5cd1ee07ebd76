#pragma once
// SSort: orders a list of elements so that every element precedes the elements
// lying inside its bounds, and gives an element nested in one of the same fill
// colour another colour, so that nested outlines show as holes.

#include <memory>
#include <vector>

#include "platform/types.h"

class SElem;

class SSort {
public:
    struct Chain;
    struct Node {
        Node* left = nullptr;   // first node of the elements inside this one
        Node* right = nullptr;  // next node on the same level
        SElem* element = nullptr;
        CRect bounds;  // the element's bounds without the pen, taken once
        std::unique_ptr<Chain> leftChain;  // index of the level that starts at left
        Node();
        ~Node();
    };
    // One level of the tree (a node and its right siblings) in order, with the
    // union of the bounds of each block of consecutive nodes, so that an
    // insertion skips the blocks that cannot hold a container or a content.
    struct Chain {
        static constexpr size_t kBlock = 32;
        std::vector<Node*> nodes;
        std::vector<CRect> blockBounds;
        void Append(Node* node);
        void RebuildBlock(size_t block);
        void Truncate(size_t count);
    };

    SSort() = default;
    virtual ~SSort() = default;

    // Reorders the list in place; erased elements go to the tail unchanged.
    void SortList(std::vector<SElem*>& list, COLORREF color);

    // Any list with the framework's list interface (GetHeadPosition, GetNext,
    // RemoveAll, AddTail).
    template <class List>
    void SortFrameworkList(List& list, COLORREF color)
    {
        std::vector<SElem*> items;
        for (auto pos = list.GetHeadPosition(); pos;) items.push_back(list.GetNext(pos));
        SortList(items, color);
        list.RemoveAll();
        for (SElem* e : items) list.AddTail(e);
    }

    // Plain walk of one insertion from a node (the reference form of the
    // indexed insertion that SortList uses; both build the same tree).
    void Insert(Node* node, SElem* element);
    void Collect(Node* node, std::vector<SElem*>& list);
    void Recolor(Node* node, COLORREF color);

private:
    void InsertIndexed(Chain* chain, SElem* element);
};
