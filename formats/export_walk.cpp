/*
 * Turns a document into a flat list of outline copies. A work list is fed with the live elements;
 * containers and groups put their contents back at its front, and paths, ellipses, circles and
 * texts leave it as flattened copies. Selection travels with each work item, so contents can count
 * through what held them. The callback hears a running node total and can end the walk early; the
 * copies already in the list still belong to the caller.
 */
#include "formats/export_walk.h"

#include <deque>

#include "document/doc.h"
#include "formats/format_services.h"
#include "path/path.h"

namespace {

// The colour has its own source because a character outline takes the pen of its text. The caller
// owns the copy; null means there was nothing to flatten.
EPath* FlattenedCopy(SElem* source, SElem* colourFrom)
{
    EPath* copy = source->CloneTransformed(0, 100);
    if (!copy)
        return nullptr;
    copy->SetPenColor(colourFrom->GetPenColor(), 0);
    return copy;
}

}  // namespace

void CollectFlattenedOutlines(SDoc& doc, int selectionOnly, std::vector<EPath*>& out,
                              const std::function<bool(long long)>& goOn)
{
    long long nodes = 0;
    // The copy joins the list before goOn is asked, so it is not lost when the answer is to stop.
    auto take = [&](EPath* copy) {
        out.push_back(copy);
        nodes += static_cast<long long>(copy->m_kinds.size());
        return !goOn || goOn(nodes);
    };
    // Work items: the element and whether it counts whatever its own
    // selection (the leaves of a selected group do).
    struct Item {
        SElem* element;
        bool inSelectedGroup;
    };
    std::deque<Item> work;
    for (SElem* e : doc.m_elements)
        if (!e->m_erased)
            work.push_back({e, false});
    while (!work.empty()) {
        const Item item = work.front();
        work.pop_front();
        SElem* e = item.element;
        // Only the top-level elements were checked on entry; parts and leaves get their check
        // here.
        if (e->m_erased)
            continue;
        const bool counts = !selectionOnly || item.inSelectedGroup || e->IsSelected();
        std::vector<SElem*> parts;
        // Containers are opened before the selection is tested, because a part may be selected
        // when its container is not. Pushing parts A, B in reverse at the front makes A the next
        // item, then B, ahead of the rest.
        if (ExportParts(e, parts)) {
            // The parts stand in the container's place and take its selection.
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                work.push_front({*it, counts});
            continue;
        }
        if (!counts)
            continue;
        if (e->IsPicture()) {
            std::vector<SElem*> leaves;
            if (GroupLeaves(e, false, leaves))
                for (auto it = leaves.rbegin(); it != leaves.rend(); ++it)
                    work.push_front({*it, true});
            continue;
        }
        if (e->IsPath() || e->IsEllipse() || e->IsCircle()) {
            if (EPath* copy = FlattenedCopy(e, e))
                if (!take(copy))
                    return;
            continue;
        }
        if (e->IsTextLine()) {
            bool stop = false;
            for (EPath* outline : TextOutlines(e)) {
                if (!stop)
                    if (EPath* copy = FlattenedCopy(outline, e))
                        stop = !take(copy);
                // The outlines are temporary, so the loop runs on after a stop just to release the
                // others.
                delete outline;
            }
            if (stop)
                return;
        }
    }
}
