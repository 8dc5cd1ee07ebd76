/*
 * Connects the selection commands of a drawing window to operations on its document and view.
 * DeclareSelectionCommands makes the ids known to the router; InstallSelectionCommands gives one
 * window a handler and an update callback for each id. Handlers that edit elements go through
 * OnDrawing, which looks up document and view, runs the operation and rebuilds the tracker.
 * Inverse and similar selections go through Reselect, which leaves the selection tool during the
 * change. The reference-point functions share the document's m_markers and m_currentMarker, the
 * index of the next point to visit.
 */
#include "app/edit/selection_commands.h"

#include <QApplication>
#include <string>

#include "app/shell/child_drawing.h"
#include "app/shell/child_frame.h"
#include "document/doc.h"
#include "document/doc_cleanup.h"
#include "elements/shapes/template.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "tools/tool.h"
#include "tools/tool_sel.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

namespace {

constexpr UINT kNoDuplicatePath = 48;
constexpr UINT kDuplicatePathsErased = 49;
constexpr UINT kUndoAssociate = 92990;
constexpr UINT kUndoDissociate = 2878;

bool HasSelection(CChildFrame* child) {
  SDoc* doc = DocumentOf(child);
  return doc && doc->HasSelection();
}

// Gives null when FindTool returns null or a tool of another type, so callers test the result.
SToolSel* SelectionTool() { return dynamic_cast<SToolSel*>(FindTool(kToolSel)); }

// Runs the operation on the drawing's view and document; the selection
// tool's tracker follows the new selection.
template <typename Fn>
void OnDrawing(CChildFrame* child, Fn fn) {
  SView* view = ViewOf(child);
  SDoc* doc = DocumentOf(child);
  if (view == nullptr || doc == nullptr) return;
  fn(*doc, *view);
  // Because this runs after fn, an operation may remove the tracker and leave it to be rebuilt
  // here. With another tool active none is rebuilt.
  if (GetCurrentToolId() == kToolSel) view->RebuildTracker();
}

// Inverse and similar selections: the tracker is let go by leaving the
// selection tool, the selection changes, and the selection tool comes back
// as its own command brings it.
template <typename Fn>
void Reselect(CChildFrame* child, Fn change) {
  SView* view = ViewOf(child);
  SDoc* doc = DocumentOf(child);
  if (view == nullptr || doc == nullptr) return;
  SetCurrentTool(view, nullptr, kToolSeg, TRUE);
  change(*doc);
  // Recomputed before 33089 runs, so that the selection tool comes back to kinds that match the
  // new selection.
  doc->RecomputeSelectionKinds(doc->m_elements);
  Router().Execute(33089);
  view->InvalidateArea(nullptr, TRUE);
}

void RepaintMarkers(SView& view) {
  if (view.m_showReferencePoints) view.InvalidateArea(nullptr, TRUE);
}

void AddMarker(SDoc& doc, SView& view) {
  CRect box = doc.GetSelectionBounds(false, 0, false);
  // Makes left <= right and top <= bottom: a box with left 500, right 200, top 900 and bottom 300
  // gives the point (200, 300).
  box.NormalizeRect();
  doc.m_markers.push_back(CPoint(box.left, box.top));  // smallest x and y
  // GoToMarker does nothing while the index is negative, so an index of -1 has to become 0 once
  // there is a point to go to.
  if (doc.m_currentMarker == -1) doc.m_currentMarker = 0;
  doc.SetModified(TRUE);  // the points are kept in the drawing's file
  RepaintMarkers(view);
}

// Visits the points in turn. With two points and index 0, two calls go to points 0 and 1 and leave
// the index at 2, one past the end; the next call wraps it to 0. Between calls the index may
// therefore equal the number of points.
void GoToMarker(SDoc& doc, SView& view) {
  if (doc.m_currentMarker < 0 || doc.m_markers.empty()) return;
  if (doc.m_currentMarker >= static_cast<int>(doc.m_markers.size())) doc.m_currentMarker = 0;
  const CPoint p = doc.m_markers[static_cast<std::size_t>(doc.m_currentMarker)];
  ++doc.m_currentMarker;
  doc.MoveSelectionTo(&view, p.x, p.y, true);
  RepaintMarkers(view);
}

// Removes the point at the index, or the last one when the index is -1 or past the end. With three
// points and index 3, as after visiting the last, the third point goes and the index becomes 2,
// again one past the end, so GoToMarker then wraps to the first.
void RemoveMarker(SDoc& doc, SView& view) {
  auto& m = doc.m_markers;
  if (m.empty()) return;
  const int count = static_cast<int>(m.size());
  if (doc.m_currentMarker == -1) {
    m.pop_back();
    // Gives -1 again when the point removed was the only one.
    doc.m_currentMarker = static_cast<int>(m.size()) - 1;
  } else {
    if (doc.m_currentMarker >= count)
      m.pop_back();
    else
      m.erase(m.begin() + doc.m_currentMarker);
    --doc.m_currentMarker;
  }
  doc.SetModified(TRUE);
  RepaintMarkers(view);
}


// Template frames take the topmost selected bitmap, text or group of their
// kind (image, text, drawing) as content, in one undo step. Frames of
// another kind are left as they are.
void Associate(SDoc& doc, SView& view) {
  SElem* content = nullptr;
  // Runs from the back of the list and stops at the first match, which is the topmost one. Frames
  // are excluded, so a selected frame is not taken as content for another.
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend() && !content; ++it) {
    SElem* e = *it;
    if (!e->m_erased && e->IsSelected() && !e->IsTemplate() && (e->IsBitmap() || e->IsTextLine() || e->IsPicture()))
      content = e;
  }
  if (content == nullptr) return;
  view.RemoveTracker();
  // True until a frame has taken the content. It tells SaveElementForUndo which call is the first
  // of the step, and after the loop whether anything changed: two fitting frames pass true, then
  // false.
  bool first = true;
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->IsSelected() || !e->IsTemplate()) continue;
    auto* frame = static_cast<CTemplate*>(e);
    const bool fits = (frame->m_kind == CTemplate::kImage && content->IsBitmap()) ||
                      (frame->m_kind == CTemplate::kText && content->IsTextLine()) ||
                      (frame->m_kind == CTemplate::kDrawing && content->IsPicture());
    if (!fits) continue;
    // Saved before CopyFrom, so that the step holds the frame with its former content.
    doc.SaveElementForUndo(frame, false, kUndoAssociate, first);
    first = false;
    frame->Select(FALSE);
    frame->CopyFrom(content);  // the frame's own way of taking content
    CRect b;
    frame->GetBounds(&b, TRUE);
    b.NormalizeRect();
    doc.InvalidateDocRect(&view, b.left, b.top, b.right, b.bottom);
  }
  if (!first) doc.SetModified(TRUE);
  doc.RecomputeSelectionKinds(doc.m_elements);
}

// The content of each selected frame becomes an element of its own just
// after the frame, selected; the frame is emptied. One undo step (2878):
// Undo gives the frame its content back and takes the element away.
void Dissociate(SDoc& doc, SView& view) {
  bool first = true;
  view.RemoveTracker();
  for (auto it = doc.m_elements.begin(); it != doc.m_elements.end(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->IsSelected() || !e->IsTemplate()) continue;
    auto* frame = static_cast<CTemplate*>(e);
    if (!frame->HasContent()) continue;
    // The frame must be saved while it still has its content, since the lines below empty it.
    doc.SaveElementForUndo(frame, false, kUndoDissociate, first);
    SElem* content = nullptr;
    if (frame->m_kind == CTemplate::kText) {
      content = frame->SyncContent(FALSE);
    } else {
      // The pointer is moved out of the frame, not copied: the element is about to enter the
      // document's list and must not be held in both places.
      content = frame->m_content;
      frame->m_content = nullptr;
    }
    frame->m_text.Empty();
    frame->Select(FALSE);
    if (first) doc.SetModified(TRUE);
    first = false;
    // The frame is already saved and emptied by now, so only the insertion is skipped.
    if (content == nullptr) continue;
    content->Select(TRUE);
    doc.InsertElementAfter(it, content, false);
    // Without this the loop would go on to test the new element, which is selected, as if it had
    // been part of the original selection.
    ++it;  // past the element just inserted
  }
  if (!first) {
    doc.RecomputeSelectionKinds(doc.m_elements);
    view.InvalidateArea(nullptr, TRUE);
  }
}
}  // namespace

// A new command needs its id in this list as well as its callbacks in InstallSelectionCommands.
void DeclareSelectionCommands() {
  for (CommandId id : {cmd::kSelectNext, cmd::kSelectPrevious, cmd::kSelectByColour, cmd::kSelectByColourMenu,
                       cmd::kDuplicate, cmd::kDeleteSelection, cmd::kLock, cmd::kUnlock, cmd::kAddMarker,
                       cmd::kGoToMarker, cmd::kRemoveMarker, cmd::kInvertSelection, cmd::kSelectSimilar,
                       cmd::kEraseDuplicatePaths, cmd::kEraseSmallerPaths, cmd::kAssociate, cmd::kDissociate})
    Router().Declare(id);
}

// The callbacks that need the window keep the child pointer and look up its document and view each
// time they run, so a window without a drawing is handled at that moment. They do not own the
// child, which must outlive them.
void InstallSelectionCommands(CChildFrame* child) {
  auto selection = [child](CmdUI& ui) { ui.Enable(HasSelection(child)); };

  // ---- stepping through the drawing ----
  child->OnCommand(cmd::kSelectNext, [child] {
    OnDrawing(child, [](SDoc& d, SView& v) { d.SelectNextElement(&v); });
  });
  child->OnUpdate(cmd::kSelectNext, [child](CmdUI& ui) { ui.Enable(DocumentOf(child) != nullptr); });
  child->OnCommand(cmd::kSelectPrevious, [child] {
    OnDrawing(child, [](SDoc& d, SView& v) { d.SelectPreviousElement(&v); });
  });
  child->OnUpdate(cmd::kSelectPrevious, [child](CmdUI& ui) { ui.Enable(DocumentOf(child) != nullptr); });

  // ---- select by colour: the selection tool in its colour mode ----
  for (CommandId id : {cmd::kSelectByColour, cmd::kSelectByColourMenu}) {
    child->OnCommand(id, [child] {
      SView* view = ViewOf(child);
      if (view == nullptr) return;
      if (GetCurrentToolId() != kToolSel) SetCurrentTool(view, nullptr, kToolSel, TRUE);
      // The mode is kept on the tool, not on the window, so the two ids flip one value: 0 becomes
      // 1, anything else becomes 0.
      if (SToolSel* sel = SelectionTool()) sel->SetSelectByColor(sel->SelectByColor() ? 0 : 1);
    });
    child->OnUpdate(id, [](CmdUI& ui) {
      SToolSel* sel = SelectionTool();
      // The mode can be read off the tool even when another tool is active, so the check also
      // requires the selection tool to be current.
      ui.SetCheck(sel && sel->SelectByColor() && GetCurrentToolId() == kToolSel);
    });
  }

  // ---- inverse and similar selections ----
  child->OnCommand(cmd::kInvertSelection, [child] { Reselect(child, [](SDoc& d) { d.InvertSelection(); }); });
  // Needs a drawing but no selection, since an empty selection has an inverse too.
  child->OnUpdate(cmd::kInvertSelection, [child](CmdUI& ui) { ui.Enable(DocumentOf(child) != nullptr); });
  child->OnCommand(cmd::kSelectSimilar, [child] { Reselect(child, [](SDoc& d) { d.SelectSimilar(); }); });
  child->OnUpdate(cmd::kSelectSimilar, [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->CountSelected() > 0);
  });

  // ---- duplicate, delete ----
  child->OnCommand(cmd::kDuplicate, [child] {
    // Qt stacks override cursors, so each set needs its restore. OnDrawing returning early for
    // want of a drawing still reaches the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OnDrawing(child, [](SDoc& d, SView& v) {
      d.SetModified(TRUE);
      v.RemoveTracker();
      d.DuplicateSelection(IDS_UNDO_INSERT);
    });
    QApplication::restoreOverrideCursor();
  });
  child->OnUpdate(cmd::kDuplicate, selection);
  child->OnCommand(cmd::kDeleteSelection, [child] {
    OnDrawing(child, [](SDoc& d, SView& v) { d.DeleteSelection(&v); });
  });
  child->OnUpdate(cmd::kDeleteSelection, selection);

  // ---- lock, unlock ----
  // Both change what the file keeps, so the drawing is marked modified.
  child->OnCommand(cmd::kLock, [child] {
    OnDrawing(child, [](SDoc& d, SView& v) {
      v.RemoveTracker();
      // Done before LockSelection, while the elements to be locked are still the selection whose
      // area is repainted.
      d.InvalidateSelectionArea(&v);  // the handles go
      d.LockSelection();
      d.RecomputeSelectionKinds(d.m_elements);
      d.SetModified(TRUE);
    });
  });
  child->OnUpdate(cmd::kLock, [child](CmdUI& ui) {
    ui.Enable(HasSelection(child));
    ui.SetCheck(false);
  });
  child->OnCommand(cmd::kUnlock, [child] {
    OnDrawing(child, [](SDoc& d, SView&) {
      d.UnlockAll();
      d.SetModified(TRUE);
    });
  });
  child->OnUpdate(cmd::kUnlock, [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    // Depends on locked elements, not on the selection, because the command unlocks all of them at
    // once.
    ui.Enable(doc && doc->HasLockedElements());
  });

  // ---- reference points ----
  child->OnCommand(cmd::kAddMarker, [child] { OnDrawing(child, AddMarker); });
  child->OnUpdate(cmd::kAddMarker, selection);
  child->OnCommand(cmd::kGoToMarker, [child] { OnDrawing(child, GoToMarker); });
  child->OnCommand(cmd::kRemoveMarker, [child] { OnDrawing(child, RemoveMarker); });
  for (CommandId id : {cmd::kGoToMarker, cmd::kRemoveMarker})
    child->OnUpdate(id, [child](CmdUI& ui) {
      SDoc* doc = DocumentOf(child);
      ui.Enable(doc && !doc->m_markers.empty());
    });

  // ---- template frames ----
  child->OnCommand(cmd::kAssociate, [child] { OnDrawing(child, Associate); });
  // Any selection enables the entry; Associate itself does nothing when no content or no fitting
  // frame is selected.
  child->OnUpdate(cmd::kAssociate, [child](CmdUI& ui) { ui.Enable(HasSelection(child)); });
  child->OnCommand(cmd::kDissociate, [child] { OnDrawing(child, Dissociate); });
  child->OnUpdate(cmd::kDissociate, [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->IsTemplateSelected());
  });

  // ---- path clean-up ----
  child->OnCommand(cmd::kEraseDuplicatePaths, [child] {
    // Stays 0 when OnDrawing finds no drawing, which then shows the same message as finding no
    // duplicates.
    int erased = 0;
    OnDrawing(child, [&erased](SDoc& d, SView& v) { erased = RemoveDuplicatePaths(d, &v); });
    if (erased == 0) {
      AfxMessageBox(kNoDuplicatePath);
    } else {
      // The count goes in the text's "%d" (the table is not a format string).
      std::string text = LoadStringId(kDuplicatePathsErased).ToUtf8();
      // The search is for plain ASCII, which in UTF-8 cannot match inside a multibyte character. A
      // text without "%d" is shown unchanged; otherwise the first one is replaced, so 3 erased
      // paths put "3" in its place.
      const auto at = text.find("%d");
      if (at != std::string::npos) text.replace(at, 2, std::to_string(erased));
      AfxMessageBox(CString::FromUtf8(text));
    }
  });
  child->OnUpdate(cmd::kEraseDuplicatePaths, [child](CmdUI& ui) {
    ui.Enable(DocumentOf(child) != nullptr);
    ui.SetCheck(false);
  });
  child->OnCommand(cmd::kEraseSmallerPaths, [child] {
    OnDrawing(child, [](SDoc& d, SView& v) {
      // Repaints the whole view only when at least one path was erased; unlike the duplicates
      // command, no count is shown.
      if (EraseSmallerPaths(d, &v) > 0) v.InvalidateArea(nullptr, TRUE);
    });
  });
  child->OnUpdate(cmd::kEraseSmallerPaths, [child](CmdUI& ui) {
    SDoc* doc = DocumentOf(child);
    ui.Enable(doc && doc->IsPathSelected());
  });
}

}  // namespace pavrino::app
