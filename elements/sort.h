#pragma once
// SSort: orders a list of elements so that every element precedes the elements
// lying inside its bounds, and gives an element nested in one of the same fill
// colour another colour, so that nested outlines show as holes.

#include <vector>

#include "platform/types.h"

class SElem;

class SSort {
public:
    struct Node {
        Node* left = nullptr;   // first node of the elements inside this one
        Node* right = nullptr;  // next node on the same level
        SElem* element = nullptr;
        CRect bounds;  // the element's bounds without the pen, taken once
        ~Node();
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

    void Insert(Node* node, SElem* element);
    void Collect(Node* node, std::vector<SElem*>& list);
    void Recolor(Node* node, COLORREF color);
};
