/*
 * Reorders elements by building a tree of nested rectangles, where left leads to the level inside
 * a node and right to the next node on the same level. SortList inserts the live elements through
 * InsertIndexed, then Recolor adjusts fills from the outside inwards and Collect writes the tree
 * back in pre-order. Nodes own their left and right subtrees, while a Chain merely points at the
 * nodes of one level and keeps block bounds for quick rejection. A change to a level therefore has
 * to keep the links and the Chain in step.
 */
#include "elements/sort.h"

#include <algorithm>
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

// Closed overlap: containment either way implies it.
bool Touches(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CRect Union(const CRect& a, const CRect& b)
{
    CRect r;
    r.left = std::min(a.left, b.left);
    r.top = std::min(a.top, b.top);
    r.right = std::max(a.right, b.right);
    r.bottom = std::max(a.bottom, b.bottom);
    return r;
}

}  // namespace

// Defined here because Chain is still incomplete where the header declares Node, and the
// unique_ptr member needs the full type for its cleanup.
SSort::Node::Node() = default;

void SSort::Chain::Append(Node* node)
{
    if (nodes.size() % kBlock == 0)
        blockBounds.push_back(node->bounds);
    else
        blockBounds.back() = Union(blockBounds.back(), node->bounds);
    nodes.push_back(node);
}

void SSort::Chain::RebuildBlock(size_t block)
{
    const size_t first = block * kBlock;
    const size_t last = std::min(nodes.size(), first + kBlock);
    CRect r = nodes[first]->bounds;
    for (size_t i = first + 1; i < last; ++i) r = Union(r, nodes[i]->bounds);
    blockBounds[block] = r;
}

void SSort::Chain::Truncate(size_t count)
{
    nodes.resize(count);
    // Rounds up to whole blocks: 41 nodes give (41 + 31) / 32 = 2 blocks. The last one is rebuilt
    // because it may have lost nodes or, after InsertIndexed, hold a node with new bounds.
    blockBounds.resize((count + kBlock - 1) / kBlock);
    if (count) RebuildBlock((count - 1) / kBlock);
}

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
        // Cleared before the delete, so that the nested destructor call finds no children and
        // returns at once.
        n->left = n->right = nullptr;
        delete n;
    }
}

void SSort::SortList(std::vector<SElem*>& list, COLORREF color)
{
    if (list.empty()) return;
    Node root;
    Chain rootChain;
    std::vector<SElem*> held;
    for (SElem* e : list) {
        if (e->m_erased) {
            // Erased elements stay out of the tree, so they are neither recoloured nor used as
            // containers.
            held.push_back(e);
        } else if (!root.element) {
            root.element = e;
            root.bounds = BoundsOf(e);
            rootChain.Append(&root);
        } else {
            InsertIndexed(&rootChain, e);
        }
    }
    Recolor(&root, color);
    list.clear();
    Collect(&root, list);
    list.insert(list.end(), held.begin(), held.end());
}

// Leaves leftChain unset, so a tree grown here cannot be continued with InsertIndexed, which
// expects a chain wherever left is set.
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
        // Tested first, so of two elements with equal bounds the later one goes inside the earlier
        // one. InsertIndexed keeps the same order of tests.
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

void SSort::InsertIndexed(Chain* chain, SElem* e)
{
    const CRect eb = BoundsOf(e);
    while (true) {
        // The first node of the level that contains e or that e contains.
        Node* found = nullptr;
        size_t at = 0;
        bool inside = false;
        for (size_t b = 0; b < chain->blockBounds.size() && !found; ++b) {
            // A container or content of e overlaps e, and so does the union of its block; a block
            // that does not touch e can be passed over without losing a match.
            if (!Touches(chain->blockBounds[b], eb)) continue;
            const size_t last = std::min(chain->nodes.size(), (b + 1) * Chain::kBlock);
            for (size_t i = b * Chain::kBlock; i < last; ++i) {
                Node* n = chain->nodes[i];
                if (RectInsideRect(eb, n->bounds)) {
                    found = n;
                    at = i;
                    inside = true;
                    break;
                }
                if (RectInsideRect(n->bounds, eb)) {
                    found = n;
                    at = i;
                    break;
                }
            }
        }

        if (!found) {
            // Next on this level.
            Node* n = new Node;
            n->element = e;
            n->bounds = eb;
            // A chain is never empty here: SortList appends the root first, and a new level gets
            // its first node on creation.
            chain->nodes.back()->right = n;
            chain->Append(n);
            return;
        }
        if (inside) {
            if (!found->left) {
                Node* n = new Node;
                n->element = e;
                n->bounds = eb;
                found->left = n;
                found->leftChain = std::make_unique<Chain>();
                found->leftChain->Append(n);
                return;
            }
            chain = found->leftChain.get();
            continue;
        }
        // e takes the node's place; the node and the rest of its level move
        // under e.
        Node* moved = new Node;
        moved->element = found->element;
        moved->bounds = found->bounds;
        moved->left = found->left;
        moved->right = found->right;
        moved->leftChain = std::move(found->leftChain);
        auto level = std::make_unique<Chain>();
        level->Append(moved);
        // The right links of these nodes already follow on from moved, so just the index has to be
        // built anew.
        for (size_t i = at + 1; i < chain->nodes.size(); ++i) level->Append(chain->nodes[i]);
        found->left = moved;
        found->right = nullptr;
        found->element = e;
        found->bounds = eb;
        found->leftChain = std::move(level);
        chain->Truncate(at + 1);
        return;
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
        // Pushed last and so popped first, which puts the contents ahead of the next sibling.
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
            // The inner element takes the colour handed down from outside n. With white passed in,
            // red in red turns white, and a white element inside that one then turns red.
            if (n->element->GetBrushColor() == inner->GetBrushColor()) inner->SetBrushColor(color, 0);
            stack.emplace_back(n->left, n->element->GetBrushColor());
        } else if (n->left) {
            stack.emplace_back(n->left, n->element ? n->element->GetBrushColor() : color);
        }
    }
}
