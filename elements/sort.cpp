#include "elements/sort.h"

#include <utility>

#include "elements/elem.h"

namespace {

// First rectangle inside the second, edges may touch (element rectangles,
// normalised).
bool RectInsideRect(const CRect& a, const CRect& b)
{
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

CRect BoundsOf(SElem* e)
{
    CRect r;
    e->GetBounds(&r, 0);
    return r;
}

}  // namespace

// Subtrees are deleted without recursion along the chains, so that long
// lists of side-by-side elements cannot exhaust the stack.
SSort::Node::~Node()
{
    std::vector<Node*> pending;
    if (left) pending.push_back(left);
    if (right) pending.push_back(right);
    left = right = nullptr;
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (n->left) pending.push_back(n->left);
        if (n->right) pending.push_back(n->right);
        n->left = n->right = nullptr;
        delete n;
    }
}

void SSort::SortList(std::vector<SElem*>& list, COLORREF color)
{
    if (list.empty()) return;
    Node root;
    std::vector<SElem*> held;
    for (SElem* e : list) {
        if (e->m_erased)
            held.push_back(e);
        else
            Insert(&root, e);
    }
    Recolor(&root, color);
    list.clear();
    Collect(&root, list);
    list.insert(list.end(), held.begin(), held.end());
}

void SSort::Insert(Node* node, SElem* e)
{
    // Walks down and along the tree iteratively.
    const CRect eb = BoundsOf(e);
    while (true) {
        if (!node->element) {
            node->element = e;
            node->bounds = eb;
            return;
        }
        const CRect& nb = node->bounds;
        if (RectInsideRect(eb, nb)) {
            if (!node->left) node->left = new Node;
            node = node->left;
        } else if (RectInsideRect(nb, eb)) {
            Node* moved = new Node;
            moved->element = node->element;
            moved->bounds = node->bounds;
            moved->left = node->left;
            moved->right = node->right;
            node->left = moved;
            node->right = nullptr;
            node->element = e;
            node->bounds = eb;
            return;
        } else {
            if (!node->right) node->right = new Node;
            node = node->right;
        }
    }
}

void SSort::Collect(Node* node, std::vector<SElem*>& list)
{
    // Pre-order: element, contained elements, then the next on the level.
    std::vector<Node*> stack;
    if (node) stack.push_back(node);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->element) list.push_back(n->element);
        if (n->right) stack.push_back(n->right);
        if (n->left) stack.push_back(n->left);
    }
}

void SSort::Recolor(Node* node, COLORREF c)
{
    std::vector<std::pair<Node*, COLORREF>> stack;
    if (node) stack.emplace_back(node, c);
    while (!stack.empty()) {
        auto [n, color] = stack.back();
        stack.pop_back();
        if (n->right) stack.emplace_back(n->right, color);
        if (n->left && n->element && n->left->element) {
            SElem* inner = n->left->element;
            if (n->element->GetBrushColor() == inner->GetBrushColor()) inner->SetBrushColor(color, 0);
            stack.emplace_back(n->left, n->element->GetBrushColor());
        } else if (n->left) {
            stack.emplace_back(n->left, n->element ? n->element->GetBrushColor() : color);
        }
    }
}
