#pragma once
// A group being built by the PostScript interpreter: children in order, each
// a finished element or a nested group, a kind (0 plain, above 0 compound)
// and the nesting level at which it was opened.  It becomes a group element
// of the drawing (through the installed group maker) when it is handed over.

#include <functional>
#include <memory>
#include <vector>

#include "platform/types.h"

class SElem;

class PsGroup {
public:
    explicit PsGroup(int kind) : m_kind(kind) {}
    ~PsGroup();
    PsGroup(const PsGroup&) = delete;
    PsGroup& operator=(const PsGroup&) = delete;

    struct Child {
        std::unique_ptr<SElem> element;
        std::unique_ptr<PsGroup> group;
    };

    int Kind() const { return m_kind; }
    bool IsCompound() const { return m_kind > 0; }
    // Replaces the kind only when it is not 0.
    void SetKind(int kind)
    {
        if (m_kind != 0)
            m_kind = kind;
    }
    int m_level = 0;

    // Appends a deselected clone of the element; returns the clone.
    SElem* AddElement(SElem* element);
    // Appends a new empty group of the kind and returns it.
    PsGroup* AddGroup(int kind);
    // Removes (and deletes) the child group; false when it is not a child.
    bool RemoveChildGroup(const PsGroup* child);
    // When this group's kind is 1 or 2, it has children and the other has
    // no child groups: appends clones of the other's children; true then.
    bool MergeChildren(const PsGroup& other);

    int Count() const { return static_cast<int>(m_children.size()); }
    bool HasChildGroups() const;
    const std::vector<Child>& Children() const { return m_children; }
    PsGroup* Parent() const { return m_parent; }
    // Depth of this group below the outermost one (0 for the outermost).
    int Depth() const;

    // Every element of the group and its nested groups, in order.
    void ForEachLeaf(const std::function<void(SElem*)>& fn) const;
    // The pen and brush setters pass the value to every element.
    void SetPenStyle(int style);
    void SetPenWidth(int width);
    void SetPenColor(COLORREF color);
    void SetBrushStyle(int style);
    void SetBrushColor(COLORREF color);
    // Union of the children's bounds without pen (left, bottom, right, top);
    // false for a group without elements.
    bool GetBounds(int& left, int& bottom, int& right, int& top) const;
    // Number of elements in the group and its nested groups.
    int LeafCount() const;

    // The group as drawing elements, handed over to out: one group element
    // when a group maker is installed; otherwise a compound group becomes
    // one path of all its outlines (its holes stay holes) and a plain
    // group hands over its children one by one.
    void Build(std::vector<SElem*>& out);

private:
    int m_kind = 0;
    PsGroup* m_parent = nullptr;
    std::vector<Child> m_children;
};
